// Skill charge during play: np_add, the charge log (tnp_log_add), the
// per-draw charge of a seat's team (tnp, tumo_charge) and the level refresh
// of one skill (hglv_waza).
#include "match/skill_charge.h"

#include <cstdint>
#include <cstring>

#include "app/rand.h"
#include "flow/para2.h"
#include "mahjong/hai.h"
#include "mahjong/tumo.h"
#include "mahjong/tumo_luck.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "platform/log.h"
#include "skills/kouka.h"
#include "table/kouka_draw.h"

namespace {

// Effect types and skill-line codes the charge reads.
constexpr int KT_NP_GAIN_UP = 127;     // raises the gain percentage
constexpr int KT_NP_GAIN_DOWN = 128;   // lowers it
constexpr int KT_NP_TURN = 130;        // charge per draw
constexpr int KT_STAR_TURN = 115;      // gauge per draw (the holder's)
constexpr int KT_STAR_GAIN = 116;
constexpr int KT_STAR_GAIN_M = 229;
constexpr int LINE_CARD_A = 175;       // charge per log card of kind 2, 0, 1
constexpr int LINE_CARD_B = 176;
constexpr int LINE_CARD_Q = 177;
constexpr int LINE_STAR = 187;
constexpr int LINE_NP_TURN = 191;
constexpr int LINE_TUMO_UP = 196;

// Effects that keep a member from charging at a draw.
constexpr int stopped_types[] = {138, 139, 140, 142, 143, 144};

// Card ids np_add counts, with what they count: the first two seals of each
// suit's family (characters from 27, bamboos from 48, circles from 69,
// honours from 90, as the discard effects read the families too).
enum card_count : int {
    CARD_MAN_SUTE = 27, CARD_MAN_HAND = 28, CARD_SOU_SUTE = 48, CARD_SOU_HAND = 49,
    CARD_PIN_SUTE = 69, CARD_PIN_HAND = 70, CARD_JI_SUTE = 90, CARD_JI_HAND = 91,
    CARD_BONUS_SUM = 112,
};

constexpr int TNP_LOG_MAX = 5;
constexpr int CARD_KINDS = 3;
constexpr int GAUGE_MAX = 99;

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
// Saturates instead of wrapping: the charge sum in tnp is built in 64 bits, and a sum beyond the
// 32-bit range becomes INT32_MAX or INT32_MIN rather than changing sign.
int32_t clamp64(int64_t v) { return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); }

// Without a seat the suit counts are 0, while CARD_BONUS_SUM still counts, since it reads only the
// member's own counters. In tnp those counters have already been lowered by the cards logged for
// this draw.
int card_count_of(const seat_rec* seat, const btl_member& m, int card)
{
    switch (card) {
    case CARD_MAN_SUTE: return seat ? sute_suit_count(seat, SUIT_MAN) : 0;
    case CARD_MAN_HAND: return seat ? hai_suit_count(seat, SUIT_MAN) : 0;
    case CARD_PIN_SUTE: return seat ? sute_suit_count(seat, SUIT_PIN) : 0;
    case CARD_PIN_HAND: return seat ? hai_suit_count(seat, SUIT_PIN) : 0;
    case CARD_SOU_SUTE: return seat ? sute_suit_count(seat, SUIT_SOU) : 0;
    case CARD_SOU_HAND: return seat ? hai_suit_count(seat, SUIT_SOU) : 0;
    case CARD_JI_SUTE: return seat ? sute_suit_count(seat, SUIT_JI) : 0;
    case CARD_JI_HAND: return seat ? hai_suit_count(seat, SUIT_JI) : 0;
    case CARD_BONUS_SUM: return m.card_num[0] + m.card_num[1] + m.card_num[2];
    default: return 0;
    }
}

// 1 + the index of the last pair with a character id, 0 when all are empty.
int tnp_log_count(const mjbtlteam& team)
{
    // Scanning from the end means a gap still counts as occupied: entries at 0 and 2 give 3, so
    // the next card is written at 3 and the order of age holds.
    for (int i = TNP_LOG_MAX - 1; i >= 0; --i)
        if (team.tnp_log[i].chr_id != 0)
            return i + 1;
    return 0;
}

void tnp_log_shift(mjbtlteam& team)
{
    // Index 0 is the oldest entry. The freed last place must be cleared, or the newest card would
    // appear twice.
    for (int i = 0; i + 1 < TNP_LOG_MAX; ++i)
        team.tnp_log[i] = team.tnp_log[i + 1];
    team.tnp_log[TNP_LOG_MAX - 1] = {0, 0};
}

bool member_stopped(const btl_member& m)
{
    for (int t : stopped_types)
        for (int i = 0; i < member_kouka_limit(m); ++i)
            if (m.kouka[i].type == t && kouka_live(m.kouka[i]))
                return true;
    return false;
}

// The mask keeps the value within 0..65535, so the remainders taken from it are never negative and
// can serve as indices.
int rand16() { return static_cast<int>(rand_get() & 0xFFFF); }

// Step 1 of tnp: the charge cards of this draw.
void tnp_cards(mjbtlteam& team, int members)
{
    // Count and entries are saved before any card is added, so the prev fields hold the log as it
    // stood ahead of this draw.
    team.tnp_log_cnt = tnp_log_count(team);
    team.tnp_log_prev_cnt = team.tnp_log_cnt;
    std::memcpy(team.tnp_log_prev, team.tnp_log, sizeof team.tnp_log);
    // Each round can add one card: a log of 3 gets 2 rounds to fill it, and a full log gets a
    // single round, whose card pushes out the oldest.
    const int rounds = team.tnp_log_cnt >= TNP_LOG_MAX ? 1 : TNP_LOG_MAX - team.tnp_log_cnt;
    bool recorded = false;
    // A team without members has no one to draw a card from (the member
    // index is taken modulo the member count).
    for (int r = 0; r < rounds && members > 0; ++r) {
        // There is room for three kinds from each of TEAM_HOLDER_SLOT members, so the member count
        // passed in must not exceed that.
        struct cand {
            btl_member* m;
            int k;
        } cands[TEAM_HOLDER_SLOT * CARD_KINDS];
        int n = 0;
        const int first = rand16() % members;
        for (int j = 0; j < members; ++j) {
            btl_member& m = team.member[(first + j) % members];
            const int k0 = rand16() % CARD_KINDS;
            for (int c = 0; c < CARD_KINDS; ++c) {
                const int k = (k0 + c) % CARD_KINDS;
                // A kind enters once however high its counter is, so a counter of 1 weighs as much
                // as a counter of 9. The counters are read again each round because tnp_log_add
                // lowers them.
                if (m.card_num[k] != 0)
                    cands[n++] = {&m, k};
            }
        }
        if (n > 0) {
            const cand& pick = cands[rand16() % n];
            tnp_log_add(team, pick.k, pick.m);
            recorded = true;
        }
    }
    // When no round found a card, the log loses its oldest entry, once per draw and not once per
    // round.
    if (rounds > 0 && !recorded)
        tnp_log_add(team, 0, nullptr);
}

}  // namespace

// Gains and losses use different percentages. With a total of 30 and a reduction of 10, an amount
// of 50 gives 120 percent, or 60; an amount of -50 ignores the total and gives 110 percent, or
// -55.
int32_t np_add(const seat_rec* seat, btl_member& m, int32_t amount)
{
    int64_t total = m.bonus[BONUS_CHARGE_MUL] + kouka_sum(m, KT_NP_GAIN_UP);
    for (int32_t card : m.equip_kouka)
        total += 10 * card_count_of(seat, m, card);
    if (seat)
        total += static_cast<int64_t>(m.bonus[BONUS_CHARGE_NAKI]) * seat->naki_cnt;
    const int64_t r = kouka_sum(m, KT_NP_GAIN_DOWN);
    int64_t pct = amount >= 0 ? total - r + 100 : r + 100;
    // A reduction beyond the whole percentage stops the gain at zero instead of turning it into a
    // loss.
    if (pct < 0)
        pct = 0;
    // The division drops the fraction toward zero: 105 percent of 7 is 7.
    const int32_t gain = static_cast<int32_t>(pct * amount / 100);
    const int wn = member_waza_limit(m);
    for (int i = 0; i < wn; ++i) {
        waza_rec& w = m.waza[i];
        if (w.cost_type == WAZA_COST_FREE || w.use_flag != 0)
            continue;
        // A maximum level of 3 caps the charge at 300. The clamp runs even for a gain of 0, so a
        // charge above the cap is brought down to it.
        const int64_t cap = static_cast<int64_t>(w.np_lv_max < 0 ? 0 : w.np_lv_max) * 100;
        int64_t np = static_cast<int64_t>(w.np) + gain;
        np = np < 0 ? 0 : np > cap ? cap : np;
        w.np = static_cast<int32_t>(np);
        // Only the level number follows the charge here; the parameters and effect lines of that
        // level are loaded by hglv_waza.
        w.np_lv = static_cast<uint16_t>(w.np / 100);
    }
    // This is the gain before the cap, so it can be nonzero although every skill was already full.
    return gain;
}

void tnp_log_add(mjbtlteam& team, int k, btl_member* m)
{
    if (m && (k < 0 || k >= CARD_KINDS))
        return;
    // The counter stops at 0, but the card is logged either way; tnp_cards offers only kinds whose
    // counter is not 0.
    if (m && m->card_num[k] != 0)
        --m->card_num[k];
    team.tnp_log_cnt = tnp_log_count(team);
    if (!m) {
        tnp_log_shift(team);
    } else if (team.tnp_log_cnt < TNP_LOG_MAX) {
        team.tnp_log[team.tnp_log_cnt] = {m->chr_id, k};
    } else {
        tnp_log_shift(team);
        team.tnp_log[TNP_LOG_MAX - 1] = {m->chr_id, k};
    }
    team.tnp_log_cnt = tnp_log_count(team);
}

void tnp(mjgamechr* chr)
{
    if (!chr || !chr->team || !chr->seat)
        return;
    mjbtlteam& team = *chr->team;
    seat_rec* seat = chr->seat;
    const int members = team_member_limit(team);

    // The log is updated first, so cards added at this draw already count in the member loop
    // below.
    tnp_cards(team, members);

    int suit_cnt[5] = {};
    for (hai_code h : seat->hai)
        if (hai_valid(h))
            ++suit_cnt[hai_suit[hai_kind_of(h)]];
    const hai_code drawn = tumo_luck(chr);
    // An invalid tile maps to SUIT_NONE, which skips the per-suit stat below.
    const int s = hai_valid(drawn) ? static_cast<int>(hai_suit[hai_kind_of(drawn)]) : static_cast<int>(SUIT_NONE);

    // The holder's part is added once, before the loop, and counts even if every member is
    // stopped.
    int64_t g = kouka_sum(team_holder(team), KT_STAR_TURN);
    const int turns = seat->turn_cnt;
    for (int i = 0; i < members; ++i) {
        btl_member& m = team.member[i];
        // A stopped member is skipped whole: it gains no charge and adds nothing to the gauge.
        if (member_stopped(m))
            continue;
        int64_t t = m.chr_param[0][7];
        if (s < SUIT_NONE)
            t += m.stat_w[9 + s];
        // The bonus is only a switch here; the tiles set the amount. Six character tiles add 12,
        // and three honours add 9.
        if (m.bonus[BONUS_CHARGE_MAN] != 0)
            t += 2 * suit_cnt[SUIT_MAN];
        if (m.bonus[BONUS_CHARGE_SOU] != 0)
            t += 2 * suit_cnt[SUIT_SOU];
        if (m.bonus[BONUS_CHARGE_PIN] != 0)
            t += 2 * suit_cnt[SUIT_PIN];
        if (m.bonus[BONUS_CHARGE_HONOR] != 0)
            t += 3 * suit_cnt[SUIT_JI];
        t += m.bonus[BONUS_CHARGE] + waza_sub_sum(m, LINE_NP_TURN) + kouka_sum(m, KT_NP_TURN);
        if (m.bonus[BONUS_WIN_FLAG] != 0)
            t += team.win_cnt;
        // The whole log is read, not just this draw's cards, so a card pays again at each draw
        // while it stays, and a member with two entries is paid twice.
        for (const tnp_log_ent& e : team.tnp_log) {
            if (e.chr_id == 0 || e.chr_id != m.chr_id)
                continue;
            static constexpr int line_of_kind[CARD_KINDS] = {LINE_CARD_B, LINE_CARD_Q, LINE_CARD_A};
            if (e.kind >= 0 && e.kind < CARD_KINDS)
                t += waza_sub_sum(m, line_of_kind[e.kind]);
            if (m.bonus[BONUS_CHARGE_LOG] != 0)
                t += 4;
        }
        t += static_cast<int64_t>(turns) * m.bonus[BONUS_CHARGE_TURN];
        const int32_t amount = clamp64(t);
        DebugPrintf("tnp %d %d %d %d %s", i, amount, s, turns, m.name);
        const int32_t gain = np_add(seat, m, amount);
        // A full list drops only this entry; np_add has already applied the charge.
        if (gain != 0 && kouka_draw_count() < KOUKA_DRAW_MAX)
            kouka_draw_set(m, KT_NP_UP, gain, 1);
        if (m.chr_id != 39 && m.chr_id != 40)
            g += 1;
        g += waza_sub_sum(m, LINE_STAR) + m.bonus[BONUS_GAUGE] + kouka_sum(m, KT_STAR_GAIN) +
             kouka_sum(m, KT_STAR_GAIN_M);
        g += static_cast<int64_t>(turns) * m.bonus[BONUS_GAUGE_TURN];
    }
    const int64_t gauge = static_cast<int64_t>(team.gauge) + g;
    // The gauge stops at both ends: 97 plus 5 gives 99.
    team.gauge = static_cast<int32_t>(gauge < 0 ? 0 : gauge > GAUGE_MAX ? GAUGE_MAX : gauge);
}

void hglv_waza(waza_rec& w)
{
    if (w.cost_type == WAZA_COST_FREE)
        return;
    // Without a master table, or for a skill id outside it, the entry keeps
    // its level data.
    if (!para2_waza_has(w.waza_id))
        return;
    const int level = w.np / 100;
    w.np_lv = static_cast<uint16_t>(level);
    // Rows hold 16 level blocks: a higher level reads the last.
    const int block = w.cost_type == WAZA_COST_NP_400 ? 0 : clamp(level, 0, PARA2_LEVELS - 1);
    const para2_waza_lv& lv = para2_waza_get(w.waza_id).lv[block];
    std::memcpy(w.lv_param, lv.param, sizeof w.lv_param);
    int last = -1;
    for (int i = 0; i < PARA2_LINES; ++i) {
        const para2_line& l = lv.line[i];
        w.sub[i] = {l.code, l.val_a, l.val_b, l.w3, l.w4};
        if (l.code != 0)
            last = i;
    }
    if (last >= 0)
        w.sub_num = last + 1;
    DebugPrintf("#hglv <%s> %d %d %d : %d", w.name, w.np, level, block, w.sub_num);
}

void tumo_charge(mjgamechr* chr)
{
    if (!chr || !chr->team)
        return;
    mjbtlteam& team = *chr->team;
    const int members = team_member_limit(team);
    for (int i = 0; i < members; ++i) {
        btl_member& m = team.member[i];
        const int wn = member_waza_limit(m);
        int n = 0;
        for (int k = 0; k < wn; ++k)
            n += waza_sub_has(m.waza[k], LINE_TUMO_UP) != 0;
        // The counter rises by one per draw, however many of the member's skills have the line. It
        // rises even without a seat, where tnp returns at once.
        if (n != 0)
            ++m.tumo_up_cnt;
    }
    tnp(chr);
}
