// A seat's turn: the first draw, the step before a later draw in which the
// turn team may use a skill, the draw (chosen or replaced), the discard
// choice and its answers, the discard with the skills it ends, and riichi.
#include "match/chr_find.h"
#include "match/seat_human.h"
#include "match/ser_act.h"
#include "match/ser_hand.h"
#include "match/ser_lookup.h"
#include "match/ser_main.h"
#include "match/ser_skill_links.h"
#include "match/team_books.h"
#include "skills/hglv.h"
#include "skills/schk.h"
#include "skills/team_turn.h"

namespace {

constexpr skill_exchange riti_exchange = {170, 23, 180, 183, nullptr};

// Any draw-choice word of the team is set (the words skills leave for the
// turn's draw).
bool draw_choice_set(const mjbtlteam& t)
{
    return t.draw_req[DRAW_REQ_SHAPE] || t.draw_req[DRAW_REQ_MAN] || t.draw_req[DRAW_REQ_PIN] ||
           t.draw_req[DRAW_REQ_SOU] || t.draw_req[DRAW_REQ_HONOR] || t.tumo_sel[TUMO_SEL_COUNT] || t.tumo_sel[TUMO_SEL_PENDING];
}

void pre_draw_skill()
{
    go(128);
    if (wmj() == 0)
        return;
    mjbtlteam* team = turn_team();
    abi_sys_set(team);
    if (team && schk(team->act.waza, *team) == SCHK_OK) {
        hglv_waza(team->act.waza);
        abi_sys_set(team);
        waza_use_set();
        go(125);
    } else {
        waza_kouka_miss();
        go(127);
    }
}

void draw_choice()
{
    go(135);
    if (mjbtlteam* team = turn_team()) {
        // The chosen-draw count is read before tumo_kouka_set clears the
        // draw words with it: the player's own seat keeps it for the draw
        // choice, where each chosen tile spends one. The computer and a seat
        // in automatic play choose no tile; theirs goes with the other words.
        const int32_t chosen = team->tumo_sel[TUMO_SEL_COUNT];
        tumo_kouka_set(*team);
        if (chosen != 0 && seat_is_human(mjgamechr_by_team(team)))
            team->tumo_sel[TUMO_SEL_COUNT] = chosen;
        if (draw_choice_set(*team))
            go(134);
        if (team->draw_req[DRAW_REQ_TURN] && game().mst != 134) {
            team->draw_req[DRAW_REQ_TURN] = 0;
            go(134);
        }
    }
    resets();
    single(game().mst);
}

void counter_or_run(int32_t applied, int32_t ask)
{
    resets();
    if (counter_avail()) {
        waza_ev_counter_set();
        go(ask);
        mng_rev_waza(ask);
        return;
    }
    go(applied);
    waza_kouka_run();
}

void countered(int32_t draw)
{
    waza_kouka_off();
    abi_sys_set(skill_target_team());
    waza_use_set();
    go(draw);
}

// The skill the discard ended: presented, then applied.
void done_skill(int32_t draw)
{
    abi_sys_set(skill_done_team());
    waza_use_set();
    go(draw);
}

}  // namespace

bool hand_turn_state(int32_t s)
{
    ser_game& g = game();
    if (skill_exchange_step(riti_exchange, s))
        return true;
    switch (s) {
    case 119:
        phase_mark(3);
        if (g.team_cnt < 3)
            ser_team_bind_ctx();
        go(120);
        single(120);
        break;
    case 120:
    case 121: phase_mark(3); break;
    case 122:
        go(123);
        single(123);
        phase_mark(3);
        g.tumo2_flag = 1;
        break;
    case 124: pre_draw_skill(); break;
    case 126: counter_or_run(127, 129); break;
    case 128: draw_choice(); break;
    case 130: counter_declined(); go(127); waza_kouka_run(); break;
    case 131: countered(132); break;
    case 133: counter_apply(128); break;
    case 135:
        g.tumo2_flag = 0;
        if (g.redraw)
            tumo_redraw_swap();
        tumo_turn();
        team_turn_ser();
        go(136);
        break;
    case 144:
        if (jump_taken())
            break;
        phase_mark(4);
        g.tumo2_flag = 0;
        resets();
        go(145);
        single(145);
        break;
    case 146:
        abi_sys_set(turn_team());
        waza_use_set();
        resets();
        go(147);
        break;
    case 148: counter_or_run(149, 151); break;
    case 150: go(144); break;
    case 152: counter_declined(); go(149); waza_kouka_run(); break;
    case 153: countered(154); break;
    case 155: counter_apply(150); break;
    case 157:
    // A riichi discard that ended a skill with result 1 is handled as an
    // ordinary one: presented, applied, then the calls on the discard.
    case 187: done_skill(158); break;
    case 159: resets(); go(160); waza_kouka_run(); break;
    case 161: go(255); break;
    case 162:
        if (!skill_done_team()) {
            go(166);
            break;
        }
        done_skill(163);
        break;
    case 164: resets(); go(165); waza_kouka_run(); break;
    case 166: resets(); go(168); break;
    case 167:
    case 168: phase_mark(6); break;
    case 169: skill_exchange_check(riti_exchange, ser_seat_at(game().sys.turn)); break;
    case 180:
        resets();
        user_ref_team(turn_team());
        single(180);
        guard_clear_two_seats();
        go(186);
        break;
    case 184: go(185); break;
    case 185: go(191); break;
    case 186: go(190); break;
    case 189: go(255); break;
    case 191:
        if (!jump_taken())
            go(255);
        break;
    case 255:
        ser_team_bind_ctx();
        go(257);
        break;
    case 257: go(258); break;
    default: return false;
    }
    return true;
}
