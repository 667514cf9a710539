// Hand start: the rollback point, the seats' choice to deal or wait, the
// hand preparation and the deal, and the four deal-time skill passes.
#include "match/mjgamepkt.h"
#include "match/ser_act.h"
#include "match/ser_hand.h"
#include "match/ser_main.h"
#include "match/deal_skill.h"
#include "match/ser_skill_links.h"
#include "match/team_books.h"
#include "skills/schk.h"

namespace {

// Every team of the record is at pks n (counted against the seats expected).
bool all_at(int32_t n)
{
    int count = 0;
    for (int t = 0; t < game().team_cnt && t < TEAM_MAX; ++t)
        if (game().team[t].pks == n)
            ++count;
    return count == g_ser_mng->seats_expected;
}

mjbtlteam* deal_cursor_team()
{
    const int c = game().deal_cur;
    if (c < 0 || c >= TEAM_MAX)
        return nullptr;
    const int n = game().deal_team[c];
    return n >= 0 && n < game().team_cnt && n < TEAM_MAX ? &game().team[n] : nullptr;
}

// The team at the deal cursor asks for its skill: usable → booked and
// presented, otherwise its miss line and the skip state.
void deal_use(int32_t draw, int32_t skip)
{
    mjbtlteam* team = deal_cursor_team();
    abi_sys_set(team);
    go(draw);
    if (team && schk(team->act.waza, *team) == SCHK_OK) {
        waza_use_set();
    } else {
        waza_kouka_miss();
        go(skip);
    }
}

// After the presentation: applied at once when no counter is possible,
// otherwise the target team is asked.
void deal_counter_chk(int32_t applied, int32_t ask, bool at_deal)
{
    resets();
    if (counter_avail()) {
        waza_ev_counter_set();
        go(ask);
        mng_rev_waza(ask);
        return;
    }
    go(applied);
    if (at_deal)
        waza_kouka_on();
    else
        waza_kouka_run();
}

void deal_not_countered(int32_t s, int32_t applied)
{
    counter_declined();
    resets();
    mng_waza(s);
    go(applied);
    waza_kouka_run();
}

void deal_countered(int32_t draw)
{
    waza_kouka_off();
    abi_sys_set(skill_target_team());
    waza_use_set();
    go(draw);
}

void deal_cursor_next(int32_t loop, int32_t done)
{
    resets();
    ++game().deal_cur;
    go(game().deal_cur < game().deal_cnt ? loop : done);
}

void cpu_choice(int found, int32_t none, int32_t ask)
{
    if (!found) {
        go(none);
        return;
    }
    waza_ev_cpu_set();
    go(ask);
    mng_waza(ask);
}

// The after-deal passes run in the order of their timings 4, 5 and 18; a
// pass no team acts at is passed over, and the next one is still asked.
// From the pass of `timing` on: the first state of the first pass some team
// acts at, or the first draw when none does.
int32_t after_deal_pass(int timing)
{
    if (timing <= 4 && dealskill_find(4))
        return 70;
    if (timing <= 5 && dealskill_find(5))
        return 86;
    if (dealskill_find(18))
        return 102;
    return 118;
}

}  // namespace

bool hand_start_state(int32_t s)
{
    ser_game& g = game();
    switch (s) {
    case 26:
        // the jump state, the rollback and the copy were taken by the step
        g.tumo2_flag = 0;
        g.redraw = 0;
        phase_mark(2);
        break;
    case 35:
        g.tumo2_flag = 0;
        if (all_at(MST_DEAL_GO)) {
            go(MST_DEAL_GO);
        } else if (all_at(MST_DEAL_WAIT)) {
            go(MST_DEAL_WAIT);
            resets();
            ser_to_chr_sync();
        }
        break;
    case 37:
        if (all_at(MST_DEAL_GO))
            go(MST_DEAL_GO);
        break;
    case 38: go(44); break;
    case 44:
        if (all_at(46))
            go(46);
        break;
    case 46:
        if (all_at(46)) {
            const bool skills = dealskill_find(3);
            kyoku_prep();
            go(skills ? 47 : 66);
        }
        break;
    case 47: go(53); break;
    case 48:
        abi_sys_set(&g.team[0]);
        waza_use_set();
        slot_top_reset();
        go(49);
        break;
    case 50:
        slot_top_reset();
        go(51);
        waza_kouka_on();
        break;
    case 52: go(35); break;
    case 53:
        haipai_team(3);
        resets();
        go(54);
        break;
    case 54: deal_use(55, 58); break;
    case 56: deal_counter_chk(57, 59, true); break;
    case 58: go(64); break;
    case 60: deal_not_countered(60, 57); break;
    case 61: deal_countered(62); break;
    case 63: counter_apply(64); break;
    case 64: deal_cursor_next(54, 65); break;
    case 65: go(66); break;
    case 66:
        resets();
        haipai_do();
        go(67);
        break;
    case 67:
        if (all_at(68))
            go(68);
        break;
    case 68:
        if (all_at(68)) {
            hai_sort_ser();
            go(69);
        }
        break;
    case 69: go(after_deal_pass(4)); break;
    case 70: haipai_team(4); go(71); break;
    case 71: cpu_choice(cpu_deal_waza(deal_cursor_team()), 84, 72); break;
    case 73: go(84); break;
    case 74: deal_use(75, 78); break;
    case 76: deal_counter_chk(77, 79, false); break;
    case 78: go(84); break;
    case 80: deal_not_countered(80, 77); break;
    case 81: deal_countered(82); break;
    case 83: counter_apply(84); break;
    case 84: deal_cursor_next(71, 85); break;
    case 85: go(after_deal_pass(5)); break;
    case 86: haipai_team(5); resets(); go(87); break;
    case 87: resets(); go(90); break;
    case 90: resets(); deal_use(91, 94); break;
    case 92: deal_counter_chk(93, 95, false); break;
    case 94: go(100); break;
    case 96: deal_not_countered(96, 93); break;
    case 97: deal_countered(98); break;
    case 99: counter_apply(100); break;
    case 100: deal_cursor_next(87, 101); break;
    case 101: go(after_deal_pass(18)); break;
    // the fourth pass builds its order with timing 4, as the second does
    case 102: haipai_team(4); go(103); break;
    case 103: cpu_choice(cpu_deal_waza2(deal_cursor_team()), 116, 104); break;
    case 105: go(116); break;
    case 106: deal_use(107, 110); break;
    case 108: deal_counter_chk(109, 111, false); break;
    case 110: go(116); break;
    case 112: deal_not_countered(112, 109); break;
    case 113: deal_countered(114); break;
    case 115: counter_apply(116); break;
    case 116: deal_cursor_next(103, 117); break;
    case 117: go(118); break;
    case 118: go(119); break;
    default: return false;
    }
    return true;
}
