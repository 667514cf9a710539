// The presentation state shared by the table's draw-state presentations
// (one presentation runs at a time), the announcer voices of the table, and
// the handlers built on them.
#pragma once

#include <cstddef>
#include <cstdint>

struct mjbtlteam;
struct mjgamechr;
struct waza_rec;

struct present_state {
    int32_t step;      // step of the running handler; -1 finishes on the next call
    int32_t step2;     // step of the skill speech and the call-avoided notice
    int32_t timer;     // units of 1/960 s, lowered by the frame's tick, held at 0
    int32_t voice_on;  // the handler's announcement voice was started
    int32_t seat_i;    // seat loop of the exhaustive draw
    int32_t tile_i;    // tile loop of the hand-change animations
    waza_rec* waza_cur;    // the skill in play, taken by the skill handlers at init
    int32_t result_shown;  // the skill display has shown its battle-log line
    // The match's winning and losing table teams, noted when a drawn hand
    // knocks the far seat out (read by the after-win reward checks).
    mjbtlteam* win_team;
    mjbtlteam* lose_team;
};
extern present_state g_present;

// Lowers the timer by the frame's tick while it is not negative, held at 0.
void present_timer_tick();
// Clears the presentation state (match set-up and exit).
void present_reset();

// Table voices of the drawn hand: its call and the two verdicts.
constexpr int32_t VOICE_DRAWN_HAND = 73;
constexpr int32_t VOICE_TENPAI = 71;
constexpr int32_t VOICE_NOTEN = 70;
// The number of table-voice sets (the system file's choice 0..3).
constexpr uint32_t MJ_VOICE_SETS = 4;

// The table voice label "VID_MJ_SYS_<set>_<no>" for a table-voice choice
// (0 female A, 1 female B, 2 male A, 3 male B; the set is the choice + 1).
void mj_voice_label(char* out, int out_cap, uint32_t choice, int32_t no);
// Plays table voice no in the system file's table-voice set: 1 when it played.
int32_t mj_voice(int32_t no);

// The round announcement of a hand: voice number, round-name plate cell and
// whether the last-hand sound plays, from the round wind (0 east .. 3 north),
// the hand number in the round and the seats in play.
struct koyku_announce {
    int32_t voice;
    int32_t plate;
    int32_t last_hand;
};
koyku_announce koyku_announce_of(int32_t bakaze, int32_t hand_no, int32_t seat_num);

// The round-name plate in front of one actor's seat (cell n of the name
// sheet), through the actor's own plate sprites; off hides them.
void rname_chr_on(mjgamechr* a, int32_t n);
void rname_chr_off(mjgamechr* a);

// The shown score of a seat moved 100 points toward target, never past it.
int32_t ten_step_toward(int32_t shown, int32_t target);

// Redraws the table: hands, rivers, every seat panel, the HUD and the dora
// indicators.
void present_table_redraw();

// The call-avoided notice: the opponent's first member's name, "達はCR"
// (two or more members) or "はCR", then what was avoided by the draw
// state (274 chi, 300 pon, 326 kan, 355 ron, else "？？？").
void naki_kaihi_text(char* out, size_t cap, const mjbtlteam* opponent, int32_t state);

// The skill display's result line in the info window: 0 when the window
// opened with its time (units), 1 when there is nothing to show (or the
// automatic skill-result wait is 0) and the window is closed.
int32_t kouka_result_open();
