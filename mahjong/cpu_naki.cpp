// The computer's riichi and call decisions. Owns nothing; reads the actor's
// scratch, its team copy and the settings of the match.
#include "mahjong/cpu_naki.h"

#include "app/rand.h"
#include "mahjong/cpu_sute.h"
#include "mahjong/mati_ten.h"
#include "mahjong/naki.h"
#include "mahjong/shape.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "skills/skill_links.h"
#include "table/hand_draw.h"

// Decides when a computer seat declares riichi and how it answers the last discard. cpu_riti works
// alone, picking among the discards that keep the hand tenpai. cpu_naki settles ron first, then
// the bars on calling, and only then asks cpu_naki_chk for the wanted calls and turns its flags
// into an answer. cpu_naki_chk also writes the plan in the actor's scratch, which steers its later
// runs, so asking it has effects beyond its result.
int32_t cpu_riti(mjgamechr* a)
{
    if (!a || !a->seat || !a->team)
        return 0;
    seat_rec* s = a->seat;
    if (!ritichk(s))
        return 0;
    if (a->disp_no != 0 && s->ten <= 1100)
        return 0;
    int later_riti = 0;
    // Starts at 1, so a riichi of actor 0 is not counted towards the two that hold this one back.
    for (int i = 1; i < g_mjgamechr_cnt; ++i)
        if (g_mjgamechr[i] && g_mjgamechr[i]->seat && g_mjgamechr[i]->seat->riti)
            ++later_riti;
    if (later_riti >= 2)
        return 0;

    tenpai_sute_flags(s);
    const int last = hand_last_slot(a);
    bool cand[14] = {};
    int cands[14], n = 0;
    for (int slot = 0; slot < 14; ++slot) {
        if (!s->sute_ok[slot] || (slot == last && !s->hai[slot]) || !s->hai[slot])
            continue;
        if (atarihai_chk(a, s->hai[slot]))
            continue;
        cand[slot] = true;
        cands[n++] = slot;
    }
    if (n == 0)
        return 0;
    const int chosen = cands[static_cast<int>((rand_get() & 0xFFFF) % static_cast<uint32_t>(n))];
    a->sute_sel = chosen;
    if (a->team->team_cnt[TEAM_CNT_RIICHI_PICKY] != 0) {
        // r from 0 to 4 shifts the slot by -2 to +2 around the 14 slots, and riichi stands only if
        // that slot is a candidate too. Chosen 5 with r = 0 tests slot 3; r = 2 tests the chosen
        // slot itself and passes.
        const int r = static_cast<int>((rand_get() & 0xFFFF) % 5);
        if (!cand[(chosen + 12 + r) % 14])
            return 0;
    }
    return chosen + 1;
}

uint32_t cpu_naki_chk(mjgamechr* a)
{
    if (!a || !a->seat || !a->team)
        return 0;
    seat_rec* s = a->seat;
    a->cpu.type = a->team->cpu_type;
    const hai_code tile = sute_last_hai();
    if (!tile)
        return 0;
    shape_rec shape;
    hand_shape(s, shape);
    const uint32_t given = naki_waza_chk(s, a->team);
    if (given)
        return given;
    // Hands heading for seven pairs or thirteen orphans must stay closed, so any call would spoil
    // them.
    if (shape.toitu_cnt >= 5 || shape.yaochu_var >= 10)
        return 0;

    int chance = 0;
    switch (a->cpu.type) {
    case 1: chance = 20; break;
    case 2: chance = 60; break;
    case 3: chance = 33; break;
    case 4: chance = s->ten > s->ten_start && s->ten > 50000 ? 15 : 0; break;
    default: break;
    }
    // A draw from 0 to 99 below the chance keeps it: 20 passes for 0 to 19. Types with no chance
    // draw nothing, so they leave the generator as it was.
    if (chance && static_cast<int>((rand_get() & 0xFFFF) % 100) >= chance)
        chance = 0;

    // A plan already begun ignores the chance. The all-triplets plan prefers pon to kan, the
    // value-tile plan kan to pon.
    if (a->cpu.plan >= CPU_PLAN_NAKI_TOITOI) {
        if (a->cpu.plan == CPU_PLAN_NAKI_TOITOI)
            return ponchk(s) ? CPU_FLAG_PON : minkanchk(s) ? CPU_FLAG_KAN : 0;
        if (a->cpu.plan == CPU_PLAN_NAKI_YAKUHAI) {
            if (!yakuhai_chk(s, tile))
                return 0;
            return minkanchk(s) ? CPU_FLAG_KAN : ponchk(s) ? CPU_FLAG_PON : 0;
        }
        return 0;
    }
    if (chance == 0 || a->cpu.plan != CPU_PLAN_NORMAL)
        return 0;

    if (shape.pair_cnt + shape.head_cnt + shape.triplet_cnt + shape.pon_cnt + shape.ankan_cnt + shape.minkan_cnt >= 4)
        a->cpu.plan = CPU_PLAN_NAKI_TOITOI;
    uint32_t flags = 0;
    bool value_pon = false;
    if (yakuhai_chk(s, tile)) {
        if (ponchk(s)) {
            flags |= CPU_FLAG_PON;
            value_pon = true;
        }
        if (minkanchk(s))
            flags |= CPU_FLAG_KAN;
    }
    switch (a->cpu.type) {
    case 1:
    case 2:
        if (tiichk(s))
            flags |= CPU_FLAG_CHI;
        if (ponchk(s))
            flags |= CPU_FLAG_PON;
        if (minkanchk(s))
            flags |= CPU_FLAG_KAN;
        // Comes after the block count above, so for type 1 a value pon replaces the all-triplets
        // plan.
        if (a->cpu.type == 1 && value_pon)
            a->cpu.plan = CPU_PLAN_NAKI_YAKUHAI;
        return flags;
    default:
        // Only types 3 and 4 get here, as other types have no chance. If the block count has just
        // changed the plan, only the value-tile flags go back.
        if (a->cpu.plan == CPU_PLAN_NORMAL) {
            if (ponchk(s))
                flags |= CPU_FLAG_PON;
            if (minkanchk(s))
                flags |= CPU_FLAG_KAN;
            if (flags)
                a->cpu.plan = CPU_PLAN_NAKI_TOITOI;
        }
        return flags;
    }
}

int32_t cpu_naki(mjgamechr* a, int32_t no_call)
{
    if (!a || !a->seat || !a->team)
        return 0;
    seat_rec* s = a->seat;
    // Tested before the no-call bars, which therefore never block a ron.
    if (a->team->ron_seal == 0 && ronchk(s) && !naki_off_chk(a))
        return CPU_NAKI_RON;
    if (no_call || a->team->no_calls)
        return 0;
    const int32_t mode = g_mj_setting.match_mode;
    if ((mode == 4 || mode == 12 || mode == 24 || mode == 41) && a->disp_no == 1)
        return 0;
    if (mode == 5 && (a->disp_no == 0 || a->disp_no == 1))
        return 0;
    const uint32_t flags = cpu_naki_chk(a);
    // The test is run again right before kouho[0] is read, since cpu_naki_chk may have run other
    // call tests after it. With both flags set, chi wins over pon.
    if ((flags & CPU_FLAG_CHI) && tiichk(s)) {
        s->naki_take = s->kouho[0];
        return CPU_NAKI_CHI;
    }
    if ((flags & CPU_FLAG_PON) && ponchk(s)) {
        s->naki_take = s->kouho[0];
        return CPU_NAKI_PON;
    }
    return 0;
}
