// Score transfer with skill modifiers (two seats).
#include "match/score_xfer.h"

#include "mahjong/ru3_sys.h"
#include "match/ser_lookup.h"
#include "match/ser_mng.h"
#include "skills/kouka_query.h"
#include "skills/kouka_type.h"

namespace {

constexpr int LIMIT_YAKUMAN = 5;          // limit levels 5 and up are yakuman
constexpr int LIMIT_COUNTED_YAKUMAN = 13;
constexpr int FIXED_PAY_DEALER = 48000;
constexpr int FIXED_PAY_OTHER = 32000;

seat_rec* winner_seat(ru3_sys& t)
{
    if (t.agari_no < 0 || t.agari_no >= SEAT_NONE)
        return nullptr;
    // The & 3 masks keep both lookups inside the four-seat tables.
    return &t.seat[t.seki_map[t.agari_no & 3] & 3];
}

// The loser's hit code: 1, or by limit level under a counted guard.
int32_t hit_code(const mjbtlteam& loser, int level)
{
    if (!loser.grd_cnt_on || level < LIMIT_YAKUMAN)
        return 1;
    // Levels 5 to 12 give codes 2 to 9, while 13 and up drop back to 2.
    return level >= LIMIT_COUNTED_YAKUMAN ? 2 : level - 3;
}

}  // namespace

// Settles a percentage p of the win from the loser's guards and effects, then rebuilds both
// ten_new values from ten_old. Steps run in order, so a later one overrides or scales what earlier
// ones left in p.
void score_xfer()
{
    ru3_sys* t = ru3_sys_cur;
    if (!t || !g_ser_game || t->mode == MJ_LAYOUT_P4)
        return;
    seat_rec* ws = winner_seat(*t);
    if (!ws || ws->seat_id >= TEAM_MAX || ws->seat_id >= g_ser_game->team_cnt)
        return;
    mjbtlteam& winner = g_ser_game->team[ws->seat_id];
    // Counted before the loser is looked up, so the win stands even when the transfer stops below.
    ++winner.win_cnt;
    mjbtlteam* lt = ser_team_other(&winner);
    seat_rec* ls = lt ? ser_seat_get(lt) : nullptr;
    if (!lt || !ls)
        return;
    mjbtlteam& loser = *lt;
    const int level = ws->agari_sel.limit_level;

    if ((loser.grd_cnt_on && loser.grd_cnt < loser.grd_cnt_max) || team_kouka_chk(loser, KT_GRD_ALL)) {
        // no points change hands; the counter and riichi sticks still move
        ws->ten_new = ws->ten_old + ws->ten_bonus;
        ls->ten_new = ls->ten_old + ls->ten_bonus;
        loser.hit_code = hit_code(loser, level);
        return;
    }

    int p = loser.team_cnt[TEAM_CNT_DAMAGE_X2] ? 200 : 100;
    bool fixed = false;
    if (level < LIMIT_YAKUMAN) {
        if (grd_normal_chk(loser)) {
            p = 0;
        } else {
            // Replaces p rather than scaling it, so a doubled 200 also becomes 50.
            if (loser.team_cnt[TEAM_CNT_HALF_NORMAL])
                p = 50;
            if (level <= 1 && grd_low_chk(loser))
                p = 0;
        }
    } else if (grd_yakuman_chk(loser)) {
        p = 0;
    } else if (loser.team_cnt[TEAM_CNT_HALF_YAKUMAN]) {
        p = 50;
    } else if (level > LIMIT_YAKUMAN && level != LIMIT_COUNTED_YAKUMAN) {
        // Levels 5 and 13 never reach the fixed payment.
        fixed = loser.team_cnt[TEAM_CNT_FIXED_PAY] != 0;
    }
    const int h = grd_han_limit(loser);
    if (h != 0 && ws->agari_sel.han <= h)
        p = 0;
    // Integer division truncates: 50 becomes 5 here, and the halving below makes that 2.
    if (team_kouka_chk(loser, KT_TEN_10PCT))
        p /= 10;
    if (team_kouka_chk(loser, KT_TEN_HALF))
        p /= 2;
    if (const int c = grd_cut_pct(loser); c != 0)
        p = (100 - c) * p / 100;

    // At a plain 100 percent, the amounts already paid stay untouched.
    if (p != 100 || fixed) {
        const int64_t base = fixed ? (ws->oya == 0 ? FIXED_PAY_DEALER : FIXED_PAY_OTHER) : ws->ten_agari;
        // Rounds down to whole hundreds: 50 percent of 3900 is 1950, so 1900 moves. A fixed
        // payment is scaled by p too.
        const int32_t a = static_cast<int32_t>(100 * ((p * base / 100) / 100));
        ls->ten_new = ls->ten_old + ls->ten_bonus - a;
        ws->ten_new = ws->ten_old + ws->ten_bonus + a;
    }
    loser.hit_code = hit_code(loser, level);
}
