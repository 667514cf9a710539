// The bulk effect operations that frame a match and a hand: the members'
// permanent starting effects, the team's cleanup between hands, and the
// removal of win-bound effects after a win.
#include <cstring>

#include "mahjong/ru3_sys.h"
#include "skills/kouka.h"
#include "skills/kouka_query.h"
#include "skills/team_turn.h"

namespace {

struct start_row {
    int bonus;
    int type;
    int amount;
};
const start_row start_rows[] = {
    {18, KT_MUTEKI_KANTUU, 1}, {19, KT_JAKUTAI_MUKOU, 1}, {20, KT_KAIHI, 1},
    {21, KT_TEN_GUARD, 1},     {22, KT_HAN_GUARD, 4},     {23, KT_HAIPAI_GUARD, 4},
};

// The draw effects a hand leaves behind: zeroed on the holder and the
// members at every hand start.
void draw_effects_clear(btl_member& m)
{
    auto zero_type = [&m](int type) {
        const int n = member_kouka_limit(m);
        for (int i = 0; i < n; ++i)
            if (kouka_live(m.kouka[i]) && m.kouka[i].type == type)
                std::memset(&m.kouka[i], 0, sizeof(kouka_rec));
    };
    zero_type(KT_TUMOGIRI);
    for (int t = 93; t <= 105; ++t)
        zero_type(t);
    for (int t = 10; t <= 24; ++t)
        zero_type(t);
    for (int t = 232; t <= 234; ++t)
        zero_type(t);
}

int clamp_gauge(int v) { return v < 0 ? 0 : v > 99 ? 99 : v; }

}  // namespace

void kouka_start_set(mjbtlteam& team)
{
    const int n = team_member_limit(team);
    for (int i = 0; i < n; ++i) {
        if (i == TEAM_HOLDER_SLOT)
            continue;
        btl_member& m = team.member[i];
        for (const start_row& r : start_rows) {
            const int count = m.bonus[r.bonus] < 0 ? 0 : m.bonus[r.bonus] > MEMBER_KOUKA_MAX ? MEMBER_KOUKA_MAX : m.bonus[r.bonus];
            for (int k = 0; k < count; ++k)
                kouka_add(m, member_key_of(m), 0, r.type, KOUKA_TURN_MATCH, r.amount, 0);
        }
    }
}

void team_reset_kouka(mjbtlteam* team_p, seat_rec* seat)
{
    if (!team_p)
        return;
    mjbtlteam& team = *team_p;
    if (team.gauge_clear) {
        team.gauge_clear = 0;
        team.gauge = 0;
    }
    // The resets store only what changes: the team records are watched for
    // writes (match/rec_watch.h), so that the pages a hand leaves as they
    // were are not copied between the referee and the seats.
    for (int id = 0; id < TEAM_WAZA_IDS; ++id) {
        if (team.waza_use[id] != 0)
            team.waza_use[id] = 0;
        if (team.waza_cpu_int[id] != 0)
            team.waza_cpu_int[id] = 0;
        if (team.waza_seal[id] >= TEAM_CNT_HAND_CLEAR)
            team.waza_seal[id] = 0;
    }
    for (int i = 0; i < TEAM_CNT_MAX; ++i) {
        int32_t& c = team.team_cnt[i];
        if (c >= TEAM_CNT_HAND_CLEAR)
            c = 0;
        else if ((i == 17 || i == 21 || i == 24) && c < KOUKA_TURN_HAND)
            c = 0;
    }
    // The words skills set for one hand: the forced discards, the counter
    // and trigger marks and a destruction guard short of the match.
    for (int32_t* w : {&team.counter_mark, &team.answer_block, &team.trig_flag, &team.trig_sute,
                       &team.wrong_discard, &team.tsumogiri_cnt, &team.every2_cnt, &team.every2_own})
        if (*w != 0)
            *w = 0;
    if (team.destroy_grd != 0 && team.destroy_grd < KOUKA_TURN_MATCH)
        team.destroy_grd = 0;
    // The card hand: the charge log and its previous copy, 27 words.
    std::memset(&team.tnp_log_cnt, 0, 27 * sizeof(int32_t));

    btl_member& h = team_holder(team);
    kouka_hand_clear(h);
    draw_effects_clear(h);

    if (team.grd_cnt_add != 0 && team.grd_cnt_on) {
        if (team.grd_cnt < team.grd_cnt_max)
            team.grd_cnt += team.grd_cnt_add;
        if (team.grd_cnt > team.grd_cnt_max)
            team.grd_cnt = team.grd_cnt_max;
    }
    team.grd_cnt_add = 0;

    const int n = team_member_limit(team);
    for (int i = 0; i < n; ++i) {
        if (i == TEAM_HOLDER_SLOT)
            continue;
        btl_member& m = team.member[i];
        for (int k = 0; k < 3; ++k)
            if (m.card_num[k] != m.card_num[3 + k])
                m.card_num[k] = m.card_num[3 + k];
        if (const int32_t g = waza_sub_sum(m, KT_ST_186))
            team.gauge = clamp_gauge(team.gauge + g);
        if (m.bonus[37] != 0)
            team.gauge = clamp_gauge(team.gauge + m.bonus[37]);
        kouka_hand_clear(m);
        draw_effects_clear(m);
        const int wn = member_waza_limit(m);
        for (int k = 0; k < wn; ++k)
            if (m.waza[k].dis_turn >= TEAM_CNT_HAND_CLEAR)
                m.waza[k].dis_turn = 0;
    }

    if (seat) {
        std::memset(seat->fuin, 0, sizeof seat->fuin);
        std::memset(seat->fuin2, 0, 4);
        seat_seal_set(&team, seat);
    }
}

void agari_kouka_clear(mjbtlteam* winner, mjbtlteam* other)
{
    auto drop_first = [](btl_member& m, int type) {
        if (kouka_rec* k = kouka_find(m, type)) {
            std::memset(k, 0, sizeof *k);
            kouka_pack(m);
        }
    };
    if (winner)
        drop_first(team_holder(*winner), KT_URA_HUNTER);
    if (other) {
        drop_first(team_holder(*other), KT_PT);
        drop_first(team_holder(*other), KT_AGARI_DORA_BREAK);
    }
}
