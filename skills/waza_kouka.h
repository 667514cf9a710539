// Carrying out a skill the referee accepted: the engine (waza_kouka_run,
// waza_kouka_on, waza_kouka_on_b), the outcomes of a skill that does not take
// effect, the percentage test on pool B, the team effect slots, the bonus and
// stat-cut texts, the team gauge, the hand-lock watch and the parameter fill,
// and the hand, river and barred-tile routines the engine calls.
//
// The engine works on the referee's game record (g_ser_game): its team copies
// and its server table, made current through the table-state stack for every
// tile move. Each move keeps every tile code in exactly one place; a tile
// leaves play only onto the table's removed-tile list.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mahjong/ru3_sys.h"
#include "match/team_rec.h"
#include "skills/member_rec.h"

// Capacities of the two text buffers of a run.
constexpr size_t WAZA_LINE_CAP = 1024;
constexpr size_t WAZA_BONUS_CAP = 512;

// The engine words of one run. Only kouka_watch outlives a run.
struct waza_eng_words {
    int32_t stat_cut;     // the closing stage applies the C-gauge and SP cuts
    int32_t stop;         // the closing stage applies the stop turns
    int32_t bonus_state;  // 0 no bonus owed, 1 the closing stage adds them, 2 added
    int32_t dora_done;    // a stage revealed dora
    int32_t run_sub;      // the status stage is still to run
    int32_t power;        // waza_power of the run
    int32_t kouka_watch;  // hand-lock watch word
};
extern waza_eng_words g_waza_eng;

// --- texts (bounded Shift-JIS appends) ---

// Appends s to the zero-terminated text in buf (cap bytes with the zero),
// whole characters only: a double-byte character that does not fit is left
// out with everything after it. Answers the bytes appended.
size_t sj_cat(char* buf, size_t cap, const char* s);
// Appends n in full-width digits (a minus sign "－" first when negative).
size_t sj_num_cat(char* buf, size_t cap, int n);
// "はCR" for a team of fewer than two members, else "達はCR".
void team_ha_cat(char* buf, size_t cap, const mjbtlteam* team);
// The skill's bonus parts; may add the bonuses to the team. Answers the parts.
int waza_bonus_text(const waza_rec* w, char* out, size_t cap, mjbtlteam* team, seat_rec* seat, int power,
                    int no_dora);
// The bonus and stat-cut text; answers 0..3.
int waza_cut_text(const waza_rec* w, const btl_member* target, char* out, size_t cap);
// Adds the skill's four bonus values x power to the team's bonus words.
void waza_bonus_add(const waza_rec& w, mjbtlteam* team, int power);
// waza_power: the skill's power clamped to 1..10.
int waza_power_get(const waza_rec& w);
// The name of the action a cancelling skill answers, by the referee's skill
// phase ("ＸＸＸ" for a phase that names none).
const char* action_name(int phase);

// --- outcomes, rate test, slots, gauges, watch ---

int waza_kouka_miss();
int waza_kouka_off();
int ron_grd_on();
int naki_grd_on();
int tumo_grd_on();
int waza_rate_chk(int pct);
void waza_seal_sync(mjbtlteam* team, const waza_rec* w);
// The slot of an effect type, or -1.
int kouka_slot_of(int kouka_type);
void kouka_slot_set(mjbtlteam* team, const waza_rec* w, int value);
int kouka_slot_break(mjbtlteam* team);
void team_gauge_add(mjbtlteam* team, int n);
// After a discard: the members' gauge charges (and 10 per shown dora
// indicator for each member with the dora flag) go into the gauge, 0..99.
void team_gauge_charge(mjbtlteam* team);
// NP gain shared across the team: when a member carries the NP-share flag,
// every member is charged the amount. Answers the members charged.
int team_np_add(mjbtlteam* team, int amount);
void kouka_watch_save(mjbtlteam* team);
void kouka_watch_chk(mjbtlteam* team, seat_rec* seat);
void waza_count_set(seat_rec* own, mjbtlteam* team, waza_rec* w);

// --- hand, river and barred-tile routines ---

void ser_river_clear();
void ser_hai_list_flip(seat_rec* seat);
void seat_bomb_set(seat_rec* seat, hai_code c);
void seat_bar_clear(seat_rec* seat);
void seat_bar_set(seat_rec* seat, hai_code c, int turns);
void seat_bar_add(seat_rec* seat, hai_code c, int turns);
int ser_phase_start_chk();
int hand_redeal(seat_rec* seat);
int hand_wreck(seat_rec* seat);
void naki_vanish(seat_rec* seat);
void kan_undo(seat_rec* seat);
// A riichi never happened: the seat's stick comes back from the server
// table (without a stick on the table none is given).
void riichi_undo(seat_rec* s);
// Puts a tile onto the current table's removed-tile list (false when full or listed).
bool jogai_push(hai_code c);
// True when the code lies hidden in the live wall of the current table.
bool yama_live_chk(hai_code c);

// --- the engine ---

// The draw-request word (draw_req index) that a kind-14 skill of this effect
// type sets, or -1.
int kind14_draw_req(int kouka_type);

// What the stages of one run work on.
struct waza_run_ctx {
    waza_rec* w;          // the run's private copy of the skill
    btl_member* owner;
    btl_member* target;   // may be null
    mjbtlteam* own;
    mjbtlteam* other;     // may be null
    seat_rec* own_seat;
    seat_rec* other_seat;
    char* line;           // the run's line (WAZA_LINE_CAP)
    size_t line_cap;
    char* bonus;          // the run's bonus text (WAZA_BONUS_CAP)
    size_t bonus_cap;
};
// The effect-type stage: the case of the skill's effect type, if any, changes
// the table, a team or a member and writes or appends its line; it may set
// the closing stage's stat-cut and stop flags.
void waza_type_stage(const waza_run_ctx& c);

void waza_kouka_run();
int waza_kouka_on();
int waza_kouka_on_b(const waza_rec* w);
// Sets the engine back as a new process holds it: the engine words and the
// run's line and bonus buffers, whose bytes past the text's end reach the
// team's log record. Run at the start of every match, so that a match plays
// the same whatever ran before it.
void waza_kouka_reset();
// The stat changes of a skill that hits a team (the values of a skill's
// lv_param words, or a counter-trigger record): C-gauge cut (14), SP cut
// (15), SP damage (17) and stop turns (8), on the first member alone when
// word 11 is set, else on the whole team.
void waza_stat_hit(mjbtlteam& team, const int32_t* lv);
// Tile destruction of kinds 9 and 10: writes the line; a guarded attempt
// sets the record's result to 5.
void waza_hakai(const waza_rec& w, btl_member* owner, btl_member* target, mjbtlteam* own, mjbtlteam* other,
                seat_rec* own_seat, seat_rec* other_seat, waza_log_rec& log, char* line, size_t cap, int power);
// A derived number of turns (base + add) kept in the class of base: timed
// effects (1..99) stay at most 99, hand effects (100..199) below 200, match
// effects at most 255. A base of 0 or below is answered unchanged.
int kouka_turn_derive(int turn, int add);
// The status, seal, draw and point stage of a skill's effect lines: writes
// its text into out and answers nonzero when it did something.
int waza_kouka_sub_on(waza_rec* w, btl_member* owner, btl_member* target, char* out, size_t cap, mjbtlteam* own,
                      mjbtlteam* other, seat_rec* own_seat, seat_rec* other_seat, int unused, int call_flag);
