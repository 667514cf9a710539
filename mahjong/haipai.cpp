// Dealing toward target shapes (see haipai.h).
#include "mahjong/haipai.h"

#include "app/rand.h"
#include "mahjong/hosei.h"
#include "mahjong/rand_deck.h"
#include "mahjong/shape.h"
#include "mahjong/syo_waza.h"
#include "mahjong/tumikomi.h"
#include "mahjong/yamamake.h"
#include "match/team_waza.h"
#include "platform/log.h"
#include "table/haipai_hint.h"

#include <algorithm>
#include <cstring>

int32_t hai_order[HAI_TABLE];

namespace {

constexpr int32_t KOUKA_RUNS_DEAL = 53;

int roll() { return rand_deck_a_get(); }
uint32_t rword() { return rand_get() & 0xFFFF; }

struct builder {
    mjbtlteam* team;
    uint8_t* hand;
    uint8_t count;
    int32_t thr;

    void place(hai_code t) { yama_place(hand, count, t); }
    void place_random() { place(hosei_pick(hand, count, thr)); }
    void fill_to(int target)
    {
        while (count < target && count < HAIPAI_TILES)
            place_random();
    }
    // The first free copy among c, c+1, c+2, c+3 of the kind, c from a number.
    void place_copy(int kind)
    {
        const int c = roll() & 3;
        for (int i = 0; i < 5; ++i) {
            const hai_code code = hai_make(kind, (c + i) & 3);
            if (!yama_used[code]) {
                place(code);
                return;
            }
        }
    }
    int block_len(bool runs_skill)
    {
        if ((roll() & 1) == 1)
            return 3;
        const int d2 = roll();
        return team->luck[0] / 3 >= d2 ? 3 : 2;
    }
    void build_pair()
    {
        int i = roll() % 35;
        int kind = 0;
        for (int step = 0; step < 65 && !kind; ++step, i = (i + 1) % 35) {
            const int k = hai_order[i];
            if (i != 0 && yama_mask[k] == 0 && yama_cnt[k] <= 2)
                kind = k;
        }
        if (!kind)
            return;
        place_copy(kind);
        place_copy(kind);
    }
    void build_run(bool runs_skill)
    {
        int len = block_len(runs_skill);
        if (runs_skill)
            len = 3;
        int i = roll() % 35;
        int kind = 0;
        for (int step = 0; step < 257 && !kind; ++step, i = (i + 1) % 35) {
            const int k = hai_order[i];
            if (k < 1 || k >= HAI_TON || hai_num[k] > 7 || yama_mask[k] != 0)
                continue;
            bool ok = true;
            for (int j = 0; j < len; ++j)
                ok = ok && yama_cnt[k + j] < 4;
            if (ok)
                kind = k;
        }
        if (!kind)
            return;
        for (int j = 0; j < len; ++j)
            place_copy(kind + j);
    }
    void build_triplet()
    {
        const int len = block_len(false);
        int i = roll() % 35;
        int kind = 0;
        for (int step = 0; step < 65 && !kind; ++step, i = (i + 1) % 35) {
            const int k = hai_order[i];
            if (i != 0 && yama_mask[k] == 0 && yama_cnt[k] <= 1)
                kind = k;
        }
        if (!kind)
            return;
        for (int j = 0; j < len; ++j)
            place_copy(kind);
    }
};

}  // namespace

haipai_plan_t haipai_plan(const mjbtlteam* team)
{
    const bool player = team->team_no == 0;
    // Block count and correction threshold from the deal luck.
    const int32_t luck = team->luck[0];
    int nb = 0;
    if (luck >= 1)
        nb = roll() < luck ? 1 : 0;
    if (luck >= 10) nb = 1;
    if (luck >= 20) nb = 2;
    if (luck >= 30) nb = 3;
    if (luck >= 40) nb = 4;
    if (luck >= 80) nb = 5;
    if (luck >= 120) nb = 6;
    int32_t thr = luck >= 10 ? 6 : 5;
    for (int32_t step : {15, 20, 30, 35, 40, 45, 50})
        if (luck >= step)
            ++thr;
    if (player) {
        thr += static_cast<int32_t>(rword() & 1);
        thr += static_cast<int32_t>(rword() & 1);
        if (luck >= 50) {
            nb = 6;
            thr = 20;
        }
    } else {
        if (luck >= 38) {
            thr -= static_cast<int32_t>(rword() & 1);
            thr -= static_cast<int32_t>(rword() & 1);
        }
        if (luck >= 50 && team->tend[0] > 100)
            nb = nb * 150 / 100;
    }
    DebugPrintf("haipai chr st %d  act_haipai:%d %d t:%d k:%d j:%d", team->team_no, luck, nb, team->tend[0],
                team->tend[1], team->tend[2]);

    const int32_t pair_t = team->tend[0], trip_t = team->tend[1], run_t = team->tend[2];
    int P = 0, T = 0, R = 0;
    for (int i = 0; i < nb; ++i) {
        const int d = roll();
        if (d < pair_t)
            ++P;
        else if (trip_t > run_t) {
            if (d < trip_t)
                ++T;
            else if (roll() < run_t)
                ++R;
        } else {
            if (d < run_t)
                ++R;
            else if (roll() < trip_t)
                ++T;
        }
    }
    if (P + T + R < nb / 2) {
        R = nb / 2;
        P = nb >= 1 ? 1 : 0;
        T = 0;
    }
    P = std::min(P, 7);
    T = std::min(T, 4);
    R = std::min(R, 4);
    if (T + R >= 5)
        R /= 2;
    return {nb, thr, P, T, R};
}

void hai_order_make()
{
    bool taken[HAI_TABLE] = {};
    taken[0] = true;
    hai_order[0] = 0;
    for (int e = 1; e < HAI_TABLE; ++e) {
        int k = static_cast<int>(rword() % 35);
        // Steps of seven come back to the drawn kind after five, so more
        // tries would only go round again and end on it; the steps of one
        // find a free kind within 34 (at most 34 are taken).
        for (int tries = 0; tries < 5 && taken[k]; ++tries)
            k = (k + 7) % 35;
        for (int steps = 0; steps < 34 && taken[k]; ++steps)
            k = (k + 1) % 35;
        hai_order[e] = k;
        taken[k] = true;
    }
}

void haipai(mjbtlteam* team, uint8_t* hand, int attempt)
{
    if (!team || !hand)
        return;
    builder b{team, hand, 0, 5};
    const waza_rec* deal_waza = team->deal_waza_uid ? team_waza_find(team, team->deal_waza_uid) : nullptr;
    const bool runs_skill = deal_waza && deal_waza->kouka_type == KOUKA_RUNS_DEAL;
    const bool player = team->team_no == 0;

    hai_order_make();
    hosei_ring_reset();

    const haipai_plan_t plan = haipai_plan(team);
    int P = plan.P, T = plan.T, R = plan.R;
    const int32_t thr = plan.thr;
    b.thr = thr;

    // The chosen stack tiles, while the hand has room.
    const int chosen = std::min<int>(team->stack_cnt_list, TEAM_STACK_KINDS);
    for (int i = 0; i < chosen && b.count < HAIPAI_TILES; ++i) {
        const int k = team->stack_kind[i] & 63;
        if (k < 1 || k > HAI_KIND_MAX)
            continue;
        hai_code t = hai_pick_copy(k);
        if (!t)
            t = hosei_pick(hand, b.count, thr);
        b.place(t);
    }

    if (attempt < 10) {
        team->deal_pattern = 0;
        team->draw_mode = 0;
        if (ru3_sys_cur && ru3_sys_cur->mode == MJ_LAYOUT_VS) {
            DebugPrintf("magame_syo_waza_set set_syo;%x", team->deal_pattern);
            syo_waza_set(team);
            if (team->deal_pattern == 0)
                ext_set(team);
            DebugPrintf("magame_syo_waza_seta2 %d %x", team->deal_pattern, team->draw_mode);
        }
        const int k = tumikomi(team, hand, b.count);
        b.count = static_cast<uint8_t>(std::min(b.count + k, HAIPAI_TILES));
        if (k > 0)
            b.fill_to(std::min(3 * ((b.count + 6) / 3), 12));
    } else {
        b.fill_to(12);
    }

    int blocks = b.count / 3;
    uint8_t mask_saved[256];
    std::memcpy(mask_saved, yama_mask, sizeof mask_saved);
    if (player && syo_waza_kind(team) > 0)
        haipai_hint = 1;

    int pairs_done = 0, runs_done = 0, trips_done = 0;
    while (blocks < 4) {
        if (runs_skill) {
            P = 0;
            R = 4;
        }
        const int d = roll();
        if (d < team->luck[0] || runs_skill) {
            if (pairs_done < P) {
                ++pairs_done;
                b.build_pair();
            } else if (runs_done < R) {
                ++runs_done;
                b.build_run(runs_skill);
            } else if (trips_done < T) {
                ++trips_done;
                b.build_triplet();
            }
        }
        for (int want = 3 * blocks - b.count; want > 0 && b.count < HAIPAI_TILES; --want) {
            const hai_code t = hosei_pick(hand, b.count, thr);
            if (t)
                b.place(t);
        }
        if (b.count >= 12)
            break;
        ++blocks;
    }
    std::memcpy(yama_mask, mask_saved, sizeof mask_saved);
    b.fill_to(HAIPAI_TILES);

    // Rate the dealt hand.
    seat_rec s;
    std::memset(&s, 0, sizeof s);
    std::memcpy(s.hai, hand, HAIPAI_TILES);
    shape_rec shape;
    hand_shape(&s, shape);
    const int32_t x = shape.progress > 6 ? shape.progress - 6 : 0;
    const int32_t a = team->luck[1];
    team->deal_progress = std::max((12 - x) * a / 6, a / 5);
    DebugPrintf("haipai chk t;%d k:%d j:%d", P, T, R);
}
