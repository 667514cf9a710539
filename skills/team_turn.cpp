// Per-turn and after-discard effect steps of one team: team_turn,
// seat_seal_set, tumo_kouka_set, kurayami_set, waza_done_set and the
// stacked-deal discard swap tumikomi_sute_set.
#include "skills/team_turn.h"

#include <cstring>

#include "app/rand.h"
#include "mahjong/mati_ten.h"
#include "match/ten_ledger.h"
#include "mahjong/ru3_sys.h"
#include "mahjong/yama.h"
#include "match/ser_lookup.h"
#include "match/ser_mng.h"
#include "match/team_books.h"
#include "skills/act_jk.h"
#include "skills/kouka.h"
#include "table/kouka_draw.h"

namespace {

// Ban bytes fed by each team counter kind 1..38 (-1 ends a row), and by each
// holder seal effect.
struct ban_feed {
    int kind;
    // Unused places after the -1 are zero, which is itself a valid ban byte, so a reader must stop
    // at the -1. A row with six bytes has no -1 and ends with the array.
    int bytes[6];
};
// Row order matters where kinds share a byte: 12 and 13 both feed byte 9, and the later row wins
// when both counters run.
const ban_feed counter_feeds[] = {
    {1, {0, -1}},          {2, {1, -1}},        {3, {2, 3, -1}}, {4, {4, -1}},
    {5, {5, -1}},          {6, {7, -1}},        {7, {6, -1}},    {9, {10, -1}},
    {10, {8, -1}},         {11, {11, -1}},      {12, {9, -1}},   {13, {9, -1}},
    {25, {0, 1, 2, 3, 4, 6}}, {38, {0, 1, 3, 4, -1}},
};
struct ban_effect {
    int type;
    int bytes[2];
};
const ban_effect effect_feeds[] = {
    {KT_SEAL_CHI, {0, -1}}, {KT_SEAL_PON, {1, -1}}, {KT_SEAL_KAN, {2, 3}}, {KT_SEAL_RON, {4, -1}},
    {KT_SEAL_TUMO, {5, -1}}, {KT_SEAL_AGARI, {9, -1}}, {KT_SEAL_NAKI, {10, -1}}, {KT_SEAL_RITI, {11, -1}},
};

// Damage of burn or curse: each member's amount, raised by its amplifier,
// cut down to hundreds.
int32_t amplified_damage(const mjbtlteam& team, int type, int amp)
{
    int32_t total = 0;
    const int n = team_member_limit(team);
    for (int i = 0; i < n; ++i) {
        if (i == TEAM_HOLDER_SLOT)
            continue;
        const int32_t v = kouka_sum(team.member[i], type);
        if (v == 0)
            continue;
        const int32_t w = kouka_sum(team.member[i], amp);
        // The integer division does the rounding, member by member: amount 1000 with amplifier 50
        // gives 150 * 1000 / 10000 = 15, so 1500; amount 250 without amplifier gives 200, and an
        // amount below 100 gives 0.
        total += ((w + 100) * v / 10000) * 100;
    }
    return total;
}

}  // namespace

// Rebuilds the ban bytes from nothing, so a ban whose counter and effect are both gone disappears.
// Counters go in first and holder effects after them. With a null argument the bytes stay as they
// were.
void seat_seal_set(mjbtlteam* team, seat_rec* seat)
{
    if (!team || !seat)
        return;
    std::memset(seat->fuin, 0, sizeof seat->fuin);
    for (const ban_feed& f : counter_feeds) {
        const int32_t v = team->team_cnt[f.kind];
        if (v == 0)
            continue;
        const bool fill_only = f.kind == TEAM_CNT_BAN_CALLS_ALL || f.kind == TEAM_CNT_BAN_CALLS_ALL2;
        for (int b : f.bytes) {
            if (b < 0)
                break;
            // The kinds that ban all calls only fill bytes still at 0, so a value from a more
            // specific row survives.
            if (fill_only && seat->fuin[b] != 0)
                continue;
            seat->fuin[b] = static_cast<uint8_t>(v & 0xFF);
        }
    }
    btl_member& h = team_holder(*team);
    for (const ban_effect& e : effect_feeds) {
        if (!kouka_find(h, e.type))
            continue;
        // An effect writes 1 over whatever a counter put there: a byte holding 5 becomes 1.
        for (int b : e.bytes)
            if (b >= 0)
                seat->fuin[b] = 1;
    }
}

// Runs the per-turn steps in a fixed order, because later ones read what earlier ones leave: seals
// follow the countdown, regeneration follows the damage, and the type-51 loss is taken from the
// score after both. With a null seat the score and seal steps are skipped, but the members are
// still counted down.
void team_turn(mjbtlteam& team, seat_rec* seat)
{
    // 1. one-shot draw words, computer waits
    for (int i = 5; i <= 11; ++i)
        team.draw_req[i] = 0;
    for (int i = TUMO_SEL_PENDING; i <= TUMO_SEL_MAY; ++i)
        team.tumo_sel[i] = 0;
    if (team.cpu_rest != 0)
        --team.cpu_rest;
    for (int32_t& v : team.waza_cpu_int)
        v -= v != 0;

    // 2. counters, then the holder's countdown; the destruction guard counts
    // its turns (100 and over last the hand)
    team_count_down(&team);
    if (team.destroy_grd > 0 && team.destroy_grd < KOUKA_TURN_HAND)
        --team.destroy_grd;
    // The holder is counted down here because the member loop further down skips its slot.
    btl_member& holder = team_holder(team);
    kouka_turn(holder);

    // 3. seals into the ban bytes
    if (seat) {
        std::memset(seat->fuin, 0, sizeof seat->fuin);
        std::memset(seat->fuin2, 0, 4);
        seat_seal_set(&team, seat);
    }

    // 4..6. poison, burn, curse
    const member_key hk = member_key_of(holder);
    // The three sums are taken before the members' effects are counted down, so an effect on its
    // last turn still does its damage. Poison is a plain sum with no amplifier or rounding.
    const int32_t poison = team_kouka_sum(team, KT_DOKU_FUYO);
    if (poison != 0)
        dam_set(poison, hk, DAM_LABEL_BAD_NUM, 0, KT_DOKU_FUYO);
    const int32_t burn = amplified_damage(team, KT_YAKEDO_FUYO, KT_ENSYOU);
    if (burn != 0)
        dam_set(burn, hk, DAM_LABEL_BAD_NUM, 0, KT_YAKEDO_FUYO);
    const int32_t curse = amplified_damage(team, KT_NOROI_FUYO, KT_JUYAKU);
    if (curse != 0)
        dam_set(curse, hk, DAM_LABEL_BAD_NUM, 0, KT_NOROI_FUYO);

    const int n = team_member_limit(team);
    if (seat) {
        // 7. damage
        int32_t ten = seat->ten - curse - (poison + burn);
        ten_set(seat, ten < 0 ? 0 : ten);
        // 8. regeneration, never above the hand's starting score
        int32_t r = 0;
        for (int i = 0; i < n; ++i)
            if (i != TEAM_HOLDER_SLOT)
                r += team.member[i].bonus[34];
        // A score at or above the starting score is left alone, not cut down to it.
        if (seat->ten < seat->ten_start) {
            const int32_t old = seat->ten;
            int32_t v = old + team_kouka_sum(team, KT_TEN_SAISEI) + r;
            // From 24500 with a starting score of 25000, a regeneration of 1000 stops at 25000,
            // and the popup shows the 500 really gained.
            v = v < 0 ? 0 : v > seat->ten_start ? seat->ten_start : v;
            ten_set(seat, v);
            if (v != old)
                dam_set(v - old, hk, DAM_LABEL_GOOD_NUM, 0, KT_TEN_SAISEI);
        }
    }

    // 9. members
    int poisoned = 0;
    for (int i = 0; i < n; ++i) {
        if (i == TEAM_HOLDER_SLOT)
            continue;
        btl_member& m = team.member[i];
        m.chr_param[3][6] = 0;
        // Asked before kouka_turn, so an effect that runs out this turn still counts for the score
        // loss in step 10.
        if (kouka_find(m, KT_DOKU))
            ++poisoned;
        kouka_turn(m);
        // Drain and regain are compared with this one value, so they give a single popup of the
        // net change: a loss of 10 and a gain of 4 show as 6 lost.
        const int32_t old_sp = m.sp_val;
        if (m.drain_turn != 0) {
            m.sp_val -= 2 * m.sp_drain;
            if (m.sp_val < 0)
                m.sp_val = 0;
        }
        if (m.chr_value[22] != 0) {
            m.sp_val += m.chr_value[22];
            if (m.sp_val > m.sp_max)
                m.sp_val = m.sp_max;
        }
        // When the popup list is full the SP change still stands; only its display is dropped.
        if (m.sp_val != old_sp && kouka_draw_count() < KOUKA_DRAW_MAX) {
            if (m.sp_val < old_sp)
                kouka_draw_set(m, KT_NP_DEL, old_sp - m.sp_val, 0);
            else
                kouka_draw_set(m, KT_NP_UP, m.sp_val - old_sp, 0);
        }
        // Read after the countdown, so waits run again in the same turn in which the seal ends.
        // While it holds, the waits stand still but the disable counters go on.
        const bool sealed = kouka_free_seal_chk(m) == 1;
        const int wn = member_waza_limit(m);
        for (int w = 0; w < wn; ++w) {
            waza_rec& s = m.waza[w];
            if (team_cnt_counts_down(s.dis_turn))
                --s.dis_turn;
            if (team_cnt_counts_down(s.dis_turn_b))
                --s.dis_turn_b;
            if (!sealed && s.wait != 0)
                --s.wait;
        }
    }

    // 10. the type-51 score loss
    if (poisoned != 0 && seat) {
        // Three percent of the score for each affected member, at least 100, cut down to hundreds:
        // 24000 with two members gives 1440 and so 1400; 1000 with one gives 30 and so 100.
        int32_t d = seat->ten * poisoned * 3 / 100;
        if (d < 100)
            d = 100;
        d -= d % 100;
        const int32_t v = seat->ten - d;
        ten_set(seat, v < 0 ? 0 : v);
    }

    // 11, 12. luck, darkness
    act_jk(&team, nullptr);
    kurayami_set(&team, seat);
}

// A draw-choice effect stays on the holder: only the draw-request effects
// are used up here (the referee's list of services says every pending draw
// effect is deleted; the choice itself is spent when the player chooses).
void tumo_kouka_set(mjbtlteam& team)
{
    // Old choices and requests are cleared first, so without a pending effect none of these words
    // stays set.
    team.tumo_sel[TUMO_SEL_NATURAL] = 0;
    team.tumo_sel[TUMO_SEL_COUNT] = 0;
    team.tumo_sel[TUMO_SEL_PENDING] = 0;
    team.tumo_sel[TUMO_SEL_MAY] = 0;
    for (int i : {DRAW_REQ_SHAPE, DRAW_REQ_MAN, DRAW_REQ_PIN, DRAW_REQ_SOU, DRAW_REQ_HONOR})
        team.draw_req[i] = 0;
    btl_member& h = team_holder(team);
    kouka_rec* e = kouka_tumo_pick(h);
    if (!e)
        return;
    if (e->type == KT_TUMO_SUKI || kouka_is_tumo_choice(e->type)) {
        team.tumo_sel[TUMO_SEL_PENDING] = 1;
        team.tumo_sel[TUMO_SEL_MAY] = 1;
        team.tumo_sel[TUMO_SEL_KINDS] = 35;
        return;
    }
    switch (e->type) {
    case KT_TUMO_SOU_RAN: team.draw_req[DRAW_REQ_SOU] = 1; break;
    case KT_TUMO_PIN_RAN: team.draw_req[DRAW_REQ_PIN] = 1; break;
    case KT_TUMO_MAN_RAN: team.draw_req[DRAW_REQ_MAN] = 1; break;
    case KT_TUMO_JI_RAN: team.draw_req[DRAW_REQ_HONOR] = 1; break;
    case KT_TUMO_TENPAI: team.draw_req[DRAW_REQ_SHAPE] = 1; break;
    default: break;
    }
    // Clearing the entry and packing belong together, since the list is kept without gaps. Packing
    // may move entries, so e must not be used after it.
    std::memset(e, 0, sizeof *e);
    kouka_pack(h);
}

void kurayami_set(mjbtlteam* team, seat_rec* seat)
{
    if (!team || !seat)
        return;
    std::memset(seat->kurayami, 0, sizeof seat->kurayami);
    int dark = 0;
    const int n = team_member_limit(*team);
    for (int i = 0; i < n; ++i)
        if (i != TEAM_HOLDER_SLOT && kouka_find(team->member[i], KT_KURAYAMI))
            ++dark;
    if (dark == 0)
        return;
    const int melds = seat->naki_cnt < 0 ? 0 : seat->naki_cnt > 4 ? 4 : seat->naki_cnt;
    int m = 13 - 3 * melds;
    // Four or more affected members hide all fourteen places, whatever the number of melds.
    if (dark >= 4) {
        for (int i = 0; i <= 13; ++i)
            seat->kurayami[i] = 1;
        return;
    }
    const int k = 4 * dark;
    // Each affected member hides four tiles. When that exceeds the hand without its draw, the
    // drawn tile's place joins in: one meld leaves 10 tiles, three members ask for 12, so m
    // becomes 11 and all 11 are hidden.
    if (k > m)
        ++m;
    const int hide = k < m ? k : m;
    for (int i = 0; i < hide; ++i) {
        int r = static_cast<int>((rand_get() & 0xFFFF) % static_cast<uint32_t>(m));
        // A place already hidden passes the mark to the next free one, wrapping at m. The search
        // ends because hide is never larger than m.
        while (seat->kurayami[r])
            r = (r + 1) % m;
        seat->kurayami[r] = 1;
    }
}

// Closes a skill activation and returns 1 for end state 5, 2 for end state 6 and 0 for any other.
// The state is cleared on reading, so a second call returns 0 unless it was set again.
int waza_done_set(mjbtlteam& team, seat_rec* seat)
{
    ser_game* g = g_ser_game;
    if (g)
        g->sys.waza_ev.c[0] = 0;
    ser_team_bind();
    if (ru3_sys_cur && ru3_sys_cur->mode == MJ_LAYOUT_VS) {
        if (seat_rec* other = kouka_team_seat(kouka_team_other(&team)))
            other->ron_ban1 = 0;
    }
    const int32_t s = team.act_state[WAZA_ACT_ST];
    team.act_state[WAZA_ACT_ST] = 0;
    team.act_state[WAZA_ACT_ST2] = 0;
    if (s != 5 && s != 6)
        return 0;
    team.act_state[WAZA_DONE_FLAG] = 1;
    if (s == 5 && team.act.waza.kouka_type == 87 && seat)
        tumikomi_sute_set(*seat, team);
    // Publishes which skill ended through its team, member and unique id, and clears the pending
    // request.
    if (g) {
        const waza_rec& w = team.act.waza;
        g->sys.waza_ev.c[0] = 2;
        g->sys.waza_ev.c[1] = w.team_id;
        g->sys.waza_ev.c[2] = w.member_id;
        g->sys.waza_ev.c[3] = w.uniq_id;
        std::memset(&g->req, 0, sizeof g->req);
    }
    team.act_state[WAZA_ACT_W] = 0;
    return s == 6 ? 2 : 1;
}

// Exchanges the discarded tile for a wall tile whose kind is neither in the hand nor given points
// by mati_ten_get. If no such kind is left in the wall, nothing changes.
void tumikomi_sute_set(seat_rec& seat, mjbtlteam& team)
{
    const hai_code t = seat.sute_hai;
    int p = -1;
    for (int i = 0; i < 16; ++i)
        if (seat.hai[i] == t && t != 0)
            p = i;
    bool marked[HAI_KIND_MAX + 1] = {};
    for (int i = 0; i < 16; ++i)
        if (seat.hai[i] != 0)
            marked[hai_kind_of(seat.hai[i]) % (HAI_KIND_MAX + 1)] = true;
    uint32_t pts[MATI_TABLE] = {};
    mati_ten_get(&seat, pts);
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        if (pts[k] != 0)
            marked[k] = true;
    uint32_t r = rand_get() & 0xFFFF;
    int kind = 0;
    for (int tries = 0; tries < 256; ++tries) {
        // The first try is random and the later ones step through the following kinds: r = 300
        // gives 44, then kind 9, next 10, and after 34 it goes back to 1. The 256 tries therefore
        // pass every kind.
        int k = static_cast<int>((r % 256) % 35);
        if (k == 0)
            k = 1;
        if (k <= HAI_KIND_MAX && !marked[k] && yama_kind_count(k) != 0) {
            kind = k;
            break;
        }
        r = static_cast<uint32_t>(k + 1);
    }
    if (kind == 0)
        return;
    const hai_code u = yama_kind_find(kind);
    // Hand and discard change only when the wall swap succeeds, so the same tile cannot end up in
    // two places.
    if (yama_swap(t, u)) {
        if (p >= 0)
            seat.hai[p] = u;
        seat.sute_hai = u;
    }
    (void)team;
}
