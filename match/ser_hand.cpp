// The referee's hooks for the hand's states: the state's own action, the
// additions of a taken jump or default, and the draw completions' additions.
// Also the skill exchange shared by many phases.
#include "match/ser_hand.h"

#include <cstring>

#include "match/ser_act.h"
#include "match/ser_main.h"
#include "match/ser_skill_links.h"
#include "match/team_books.h"
#include "skills/waza_list.h"

void resets()
{
    slot_req_reset();
    slot_ans_reset();
}

bool jump_taken()
{
    if (game().mst_jump == 0)
        return false;
    go(game().mst_jump);
    return true;
}

void counter_apply(int32_t next)
{
    go(next);
    const waza_rec w = game().req.waza;
    if (!waza_kouka_on_b(nullptr) || !jump_taken())
        return;
    if (game().mst == MST_ROLLBACK) {
        g_ser_mng->rollback_team = w.team_id;
        g_ser_mng->rollback_waza = w.waza_id;
    }
}

void counter_declined()
{
    mjbtlteam* t = skill_target_team();
    if (!t)
        return;
    if (t->act_saved_flag) {
        t->act = t->act_saved;
        std::memset(&t->act_saved, 0, sizeof t->act_saved);
        t->act_saved_flag = 0;
    } else if (t->act.active) {
        std::memset(&t->act, 0, sizeof t->act);
    }
}

void user_ref_team(mjbtlteam* team)
{
    int32_t* a = game().sys.waza_ev.a;
    a[0] = 1;
    a[1] = team ? static_cast<int32_t>(team->team_id) : 0;
}

bool two_seats() { return game().layout == MJ_LAYOUT_VS; }

void guard_clear_two_seats()
{
    if (two_seats())
        game().guard_word = 0;
}

void skill_exchange_check(const skill_exchange& x, const seat_rec* event_seat)
{
    slot_req_reset();
    go(x.exit);
    if (skill_avail(event_seat, x.timing)) {
        waza_ev_cpu_set();
        go(x.base);
        mng_waza(x.base);
    }
}

namespace {

// The skill just applied at an exchange leaves its user's counter mark when
// it cancels the answered action. The referee reads and clears it; the
// exchange's applied exit already drops a call, a kan, a ron or a tsumo, but
// a riichi was declared before its guard: it is taken back here.
void counter_mark_take(const skill_exchange& x)
{
    mjbtlteam* user = skill_user_team();
    if (!user || !user->counter_mark)
        return;
    user->counter_mark = 0;
    if (x.timing == TIMING_RIICHI_GUARD)
        if (seat_rec* seat = ser_seat_at(game().sys.turn))
            ser_act_void([seat] { riichi_undo(seat); });
}

void exchange_apply(const skill_exchange& x)
{
    waza_kouka_run();
    counter_mark_take(x);
}

}  // namespace

bool skill_exchange_steps(const skill_exchange& x, int32_t s)
{
    const int32_t b = x.base;
    if (s == b + 1) {
        abi_sys_set(skill_user_team());
        waza_use_set();
        resets();
        go(b + 2);
    } else if (s == b + 3) {
        resets();
        if (counter_avail()) {
            waza_ev_counter_set();
            go(b + 4);
            mng_rev_waza(b + 4);
        } else {
            go(x.applied);
            if (x.guard)
                x.guard();
            exchange_apply(x);
        }
    } else if (s == b + 5) {
        counter_declined();
        go(x.applied);
        exchange_apply(x);
    } else if (s == b + 6) {
        waza_kouka_off();
        abi_sys_set(skill_target_team());
        waza_use_set();
        go(b + 7);
    } else if (s == b + 9) {
        counter_apply(x.exit);
    } else {
        return false;
    }
    return true;
}

void ser_state_action(int32_t s)
{
    if (!g_ser_game)
        return;
    if (s < 119)
        hand_start_state(s);
    else if (s < 192 || s == 255 || s == 257)
        hand_turn_state(s);
    else if (s < 376)
        hand_call_state(s);
    else
        hand_end_state(s);
}

int32_t ser_jump_enter(int32_t answer)
{
    switch (answer) {
    case 167: {
        // The riichi discard is applied in the answering step.
        phase_mark(6);
        const int r = sute_apply();
        return r == 1 ? 187 : r == 2 ? 162 : 168;
    }
    case 352:
        act_seat_keep();
        return 352;
    case 376:
        agari_tumo_ser();
        return 376;
    default:
        return answer;
    }
}

int32_t ser_default_enter(int32_t s, int32_t dflt)
{
    switch (dflt) {
    case 121:
        tumo_turn();
        team_turn_ser();
        return 121;
    case 156: {
        const int r = sute_apply();
        if (r == 0)
            return 156;
        naki_waza_use(ser_seat_at(game().sys.turn));
        return r == 2 ? 162 : 157;
    }
    default:
        (void)s;
        return dflt;
    }
}

void ser_draw_done_pre(int32_t next)
{
    switch (next) {
    case 194:
    case 224:
        naki_set_turn();
        break;
    case 348:
        kan_tumo_ser();
        break;
    default:
        break;
    }
}
