// The event runner: plays one story event at a time, a few lines a frame.
// It hands each line to the parser, carries out the commands (pictures,
// music, sounds, fades, window styles, choices, flags, calls), shows story
// lines in the message window and returns a code that tells the screen
// playing the event what to do next. Never blocks and never waits on
// something nothing can end: a script fault is reported (evt_script_error)
// and the runner goes on.
//
// Owns the event state (flow/evt_state.h), the picture layers, the choice
// and caption windows and the play list.
#pragma once

#include <cstdint>

struct spr_entry;
struct tex_slot;
struct waku;

// evt_main's answers.
enum evt_code : int {
    EVT_RUNNING = 0,
    EVT_LINE = 1,
    EVT_FADE_END = 2,
    EVT_TYPE_H = 3,
    EVT_ENDING1 = 100,
    EVT_ENDING2 = 101,
    EVT_ENDING3 = 102,
    EVT_SHOP = 1500,
    EVT_ENDED = 2000,
    EVT_EXIT = 10000,
};

void evt_start(int n);
void evt_play(int n);
void evt_stop();
int evt_main();
int evt_mes_wait();
void evt_first_line();

// The timed-effect queue.
void evt_fx_step();
// Adds an entry; false (and a script error) when the queue is full.
bool evt_fx_add(int cls, int kind, int duration, const char* label);
void evt_fx_clear();

// The play list (menu modes 21 and 22).
void evt_list_init();
int evt_list_main();
// Appends an event to the play list (16 at most).
void evt_list_add(int n);
void evt_list_clear();

// The picture layers.
void evt_mes_init();
void evt_mes_free();

// A picture slot's sprites and texture.
struct evt_layer_slot {
    spr_entry* main;
    spr_entry* sub[2];
    tex_slot* tex;
    tex_slot* sub_tex[2];
};
struct evt_layers_t {
    int on;
    spr_entry* bg;
    tex_slot* bg_tex;
    spr_entry* top;
    evt_layer_slot slot[8];
};
extern evt_layers_t evt_layers;

// The CG unlocks: starting one of these events marks its CG seen.
struct evt_cg_row {
    int32_t evt_no;
    int32_t row;
    int32_t index;
};
extern const evt_cg_row evt_cg_tbl[];

// The choice window and the caption window (null while closed), for tests.
extern waku* evt_sel_win;
extern waku* evt_cap_win;
// The text of the caption lines collected.
const char* evt_cap_line(int row);
