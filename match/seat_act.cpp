// The seats' act handlers other than the discard (see seat_act.h).
//
// Owns the handler state act_step and the handler table.
#include "match/seat_act.h"

#include <cstring>
#include <utility>

#include "app/rand.h"
#include "mahjong/cpu_naki.h"
#include "mahjong/naki.h"
#include "mahjong/tumo_luck.h"
#include "mahjong/yama.h"
#include "match/chr_find.h"
#include "match/mj_main.h"
#include "match/mjgamechr.h"
#include "match/seat_human.h"
#include "match/seat_words.h"
#include "match/skill_charge.h"
#include "match/team_rec.h"
#include "skills/kouka.h"
#include "skills/schk.h"
#include "skills/team_turn.h"
#include "skills/waza_cpu.h"
#include "table/paisel.h"
#include "table/table_services.h"

act_step_rec act_step;

namespace {
// The steps of the player's seat, kept apart while the other seats' handlers
// run: a computer's first call starts its steps afresh, and must not take
// the player back to the start of a decision whose window is open.
act_step_rec player_step;
}  // namespace

namespace {

// Skill timings the handlers ask the computer about.
enum seat_timing : int {
    TIMING_DEAL = 1,
    TIMING_DISCARD = 2,
    TIMING_RIICHI = 12,
    TIMING_RON_GUARD = 13,
    TIMING_CALL_GUARD = 14,
    TIMING_KAN_GUARD = 15,
    TIMING_AFTER_DEAL = 16,
    TIMING_NOW = 18,
    TIMING_TSUMO_GUARD = 22,
    TIMING_RIICHI_GUARD = 23,
    TIMING_AFTER_DEAL2 = 24,
};

constexpr int32_t ANSWER_SKILL_SET = 10000;

bool first_call(int32_t init)
{
    if (!init)
        return false;
    act_step = {};
    return true;
}

}  // namespace

// Counts the delay down; true (with the answer) once the pending answer is due.
bool pending_due(int32_t& out)
{
    if (act_step.delay > 0)
        --act_step.delay;
    if (act_step.step == -10 && act_step.delay == 0) {
        out = act_step.pending;
        return true;
    }
    return false;
}

void pend(int32_t answer)
{
    act_step.pending = answer;
    act_step.delay = ACT_ANSWER_DELAY;
    act_step.step = -10;
}

namespace {

void act_clear(mjbtlteam* team)
{
    if (team)
        std::memset(&team->act, 0, sizeof team->act);
}

void panels()
{
    para_draw_set();
    chr_para_draw_all();
}

// The computer's call-type handlers: the pending answer once due (true
// means decide now, after the panels' refresh; else `out` is the answer, 0
// while one is pending).
bool cpu_decides(int32_t& out)
{
    out = 0;
    if (pending_due(out) || act_step.step != 0)
        return false;
    panels();
    return true;
}

// The guard template: the computer's choice at the timing answers `set` or 1.
int32_t guard(mjgamechr* a, int32_t init, int timing, int32_t set)
{
    first_call(init);
    panels();
    if (seat_is_cpu(a))
        return seat_skill_choice(a, timing) ? set : 1;
    // the player's window has the timing's number as its kind
    return guard_human(a, timing, set);
}

// The after-deal timings: a chosen skill is aimed at the other actor.
int32_t after_deal(mjgamechr* a, int32_t init, int timing)
{
    first_call(init);
    panels();
    if (seat_is_human(a))
        return after_deal_human(a, timing);
    if (!seat_skill_choice(a, timing))
        return 1;
    mjgamechr* other = mjgamechr_other_get(a->team);
    if (cc_waza_set(&a->team->act.waza, a->team, a->seat, other ? other->team : nullptr,
                    other ? other->seat : nullptr, a))
        return ANSWER_SKILL_SET;
    act_clear(a->team);
    return 1;
}

// The per-draw charge of the team's draw-counting skills.
void draw_charge(mjgamechr* a) { tumo_charge(a); }

}  // namespace

bool seat_is_cpu(const mjgamechr* a) { return !seat_is_human(a); }

int seat_skill_choice(mjgamechr* a, int timing)
{
    if (!a || !a->team)
        return 0;
    chr_team_bind();
    return vlt_waza_list_set(a->team, timing);
}

int32_t haipai_sel_act(mjgamechr* a, int32_t init)
{
    if (first_call(init)) {
        act_clear(a->team);
        if (g_mj.set.cpu_only)
            a->team->cpu_flag = 1;
    }
    if (seat_is_player(a))
        return haipai_sel_human(a);
    seat_skill_choice(a, TIMING_DEAL);
    return 1;
}

int32_t haipai_wait_act(mjgamechr* a, int32_t init)
{
    first_call(init);
    if (seat_is_human(a))
        return 1;
    if (a->team->cpu_flag || !g_mj_seat_swap)
        return seat_skill_choice(a, TIMING_DEAL) ? 146 : 1;
    return 1;
}

// The counter question: the referee's counter reference stands in the
// team's activation record; the seat chooses afresh.
int32_t waza_s_act(mjgamechr* a, int32_t init)
{
    if (init)
        act_clear(a->team);
    return guard(a, init, TIMING_NOW, ANSWER_SKILL_SET);
}
int32_t waza_ron_grd_act(mjgamechr* a, int32_t init) { return guard(a, init, TIMING_RON_GUARD, 358); }
int32_t waza_tumo_grd_act(mjgamechr* a, int32_t init) { return guard(a, init, TIMING_TSUMO_GUARD, 380); }
int32_t waza_riti_grd_act(mjgamechr* a, int32_t init) { return guard(a, init, TIMING_RIICHI_GUARD, 171); }
int32_t waza_ankan_grd_act(mjgamechr* a, int32_t init)
{
    return guard(a, init, TIMING_KAN_GUARD, a->pks_view + 1);
}
int32_t waza_naki_grd_act(mjgamechr* a, int32_t init)
{
    return guard(a, init, TIMING_CALL_GUARD, a->pks_view + 1);
}
int32_t waza_kubari_act(mjgamechr* a, int32_t init) { return after_deal(a, init, TIMING_AFTER_DEAL); }
int32_t waza_kubari2_act(mjgamechr* a, int32_t init) { return after_deal(a, init, TIMING_AFTER_DEAL2); }

int32_t tumo1st_act(mjgamechr* a, int32_t init)
{
    first_call(init);
    tumo_luck(a);
    draw_charge(a);
    return 1;
}

int32_t tumo_act(mjgamechr* a, int32_t init)
{
    first_call(init);
    if (act_step.step != 0 && seat_is_human(a))
        return tumo_human(a);
    if (a->team->skip_word) {
        a->team->skip_word = 0;
        return 1;
    }
    tumo_luck(a);
    if (team_stop_chk(*a->team))
        return 1;
    if (seat_is_human(a))
        return tumo_human(a);
    draw_charge(a);
    return 1;
}

namespace {

// A hidden copy of one of the kinds the team's pending draw effects offer,
// chosen uniformly; 0 when none is left.
hai_code draw_effect_pick(mjgamechr* a)
{
    mjgamechr* other = mjgamechr_other_get(a->team);
    uint8_t mask[PAISEL_KINDS] = {};
    paisel_list(a->team, a->seat, other ? other->seat : nullptr, mask);
    hai_code copies[PAISEL_KINDS];
    int n = 0;
    for (int kind = 1; kind < PAISEL_KINDS; ++kind)
        if (mask[kind])
            if (const hai_code c = yama_copy_find(kind))
                copies[n++] = c;
    return n ? copies[rand_get() % static_cast<uint32_t>(n)] : 0;
}

}  // namespace

int32_t tumo_sel_act(mjgamechr* a, int32_t init)
{
    first_call(init);
    mjbtlteam* team = a->team;
    if (act_step.step != 0 && seat_is_human(a))
        return tumo_sel_human(a);
    tumo_luck(a);
    team->draw_req[DRAW_REQ_TURN] = 0;
    if (seat_is_human(a))
        return tumo_sel_human(a);
    tumo_kouka_set(*team);
    if (team->tumo_sel[TUMO_SEL_COUNT] != 0)
        --team->tumo_sel[TUMO_SEL_COUNT];
    // The computer takes a copy of one of the kinds its pending draw effects
    // offer; without one (and in every other draw mode) tumo_luck's tile
    // stands. Draw mode 24's raised luck has no reader here: the draw was
    // decided by tumo_luck above, which is not run a second time.
    if (team->tumo_sel[TUMO_SEL_KINDS] == DRAW_SEL_EFFECTS)
        if (const hai_code c = draw_effect_pick(a))
            yama_swap(c, yama_next_hai());
    tumo_kouka_clear(team_holder(*team));
    return 1;
}

int32_t tyankan_sel_act(mjgamechr* a, int32_t init)
{
    if (first_call(init) && answer_blocked(a->team))
        return 1;
    if (seat_is_human(a)) {
        if (act_step.step == 0)
            panels();
        return tyankan_sel_human(a);
    }
    int32_t due = 0;
    if (!cpu_decides(due))
        return due;
    if (tyankanchk(a->seat)) {
        pend(249);
        return 0;
    }
    return 1;
}

int32_t naki_sel_act(mjgamechr* a, int32_t init)
{
    if (first_call(init) && answer_blocked(a->team))
        return 1;
    if (seat_is_human(a)) {
        if (act_step.step == 0) {
            panels();
            if (team_stop_chk(*a->team))
                return 1;
        }
        return naki_sel_human(a);
    }
    int32_t due = 0;
    if (!cpu_decides(due))
        return due;
    if (team_stop_chk(*a->team))
        return 1;
    const bool ron_stage = a->pks_view == 260;
    const int32_t choice = cpu_naki(a, ron_stage ? 1 : 0);
    if (choice) {
        pend(choice);
        return 0;
    }
    if (!ron_stage)
        return 1;
    pend(263);
    return 0;
}

seat_handler seat_handler_for(int32_t pks, int32_t* counter)
{
    *counter = 0;
    switch (pks) {
    case 35: return haipai_sel_act;
    case 37: return haipai_wait_act;
    case 59: case 79: case 95: case 111: case 129: case 151: case 174: case 200:
    case 230: case 280: case 306: case 332: case 361: case 383:
        *counter = pks + 2;
        return waza_s_act;
    case 72: *counter = 74; return waza_kubari_act;
    case 104: *counter = 106; return waza_kubari2_act;
    case 357: return waza_ron_grd_act;
    case 120: return tumo1st_act;
    case 123: return tumo_act;
    case 134: return tumo_sel_act;
    case 145: return sute_act;
    case 170: return waza_riti_grd_act;
    case 196: case 226: return waza_ankan_grd_act;
    case 245: return tyankan_sel_act;
    case 260: case 267: return naki_sel_act;
    case 276: case 302: case 328: return waza_naki_grd_act;
    case 379: return waza_tumo_grd_act;
    default: return nullptr;
    }
}

void seat_act_reset()
{
    act_step = {};
    player_step = {};
}

int32_t seat_handler_call(seat_handler h, mjgamechr* a, int32_t init)
{
    const bool player = a->local && seat_is_player(a);
    if (player)
        std::swap(act_step, player_step);
    const int32_t r = h(a, init);
    if (player)
        std::swap(act_step, player_step);
    return r;
}
