// The news: pending notices of the save record announced one at a time in a
// message window over the news background, each granted and cleared once
// the player presses decide, in the fixed order of the slot table; a pending
// ending outranks them all and leads through its staff roll to menu mode 13.
// It runs as menu mode 14 or inside a host screen (the root, the selection
// scenes, the wars scene and the camp): the host calls info_chk in its test
// state, info_init when it is nonzero, info_main each frame until info_done
// is set, then info_exit, and tests again.
#pragma once

#include <cstdint>

struct spr_entry;
struct tex_slot;
struct rend_obj;
struct waku;

// The news context: one static block, reached through info_ctx while built.
struct info_ctx_t {
    spr_entry* frame;     // the message window picture
    spr_entry* line[3];   // show the three text targets
    spr_entry* fifth;     // taken and released with the others; never placed
    spr_entry* bg;        // the news background
    tex_slot* window_tex; // "CID_CHRSEL_INFO_ITA2"
    tex_slot* spare_tex;  // always empty
    tex_slot* bg_tex;     // "CID_CHRSEL_BG_INFO"
    spr_entry* wars_bg;   // the wars clear screen's background
    tex_slot* wars_bg_tex;
    tex_slot* wars_row_tex;
    rend_obj* text[3];    // "r_info": 1024x256, 1024x256, 1024x128
    // Work fields of the notices.
    int32_t list_ptr, list_pos, chr, chr2, waza, list_flag, evt_no;
    // The wars clear screen.
    int32_t wars_built, wars_choice, wars_rows, wars_value[4], wars_taken[4], wars_row_h;
};
// Null while the news is not built.
extern info_ctx_t* info_ctx;
// The state of info_main: 0 re-test, 10 choose, the notice families,
// 1000..1012 the ending, 10000 and -1 leave.
extern int info_st;
// Set when the news has nothing left while it runs inside a host screen.
extern int info_done;

// The news slots: save byte 28024 + 4 i is info_slot[i] (flag word first,
// its parameter words after it).
constexpr int info_slot_at(int byte) { return (byte - 28024) / 4; }

// 10 when an ending is pending; else 1 when a difficulty explanation waits;
// else 10 when any notice waits; else 0. Refreshes the system file's two
// ending marks.
int info_chk();
void info_init();
void info_main();
void info_exit();
// Shows the news background (priority 23); nothing without the context.
void info_bg_on();

// The message window. Texts are CP932; "CR" breaks a line.
void info_mes_set(const char* text);
void info_mes_set_low(const char* text);
void info_mes_set2(const char* line1, const char* line2);
void info_mes_set2_ofs(const char* line1, const char* line2, int dy);
void info_mes_set3(const char* line1, const char* line2, const char* line3);
// Hides the frame, the three lines and the fifth sprite.
void info_mes_off();

// What the window shows now: the texts of the last message (empty when
// hidden) and the layout that placed it (0 none, 1 set, 2 low, 3 set2,
// 4 set3). Read by the tests and the shots.
struct info_mes_shown_t {
    int layout;
    char text[3][512];
};
extern info_mes_shown_t info_mes_shown;

// One step of the notice families (flow/info_notice.cpp): runs the state
// info_st names; false when no family owns that state.
bool info_notice_step();
// The place names of the exploration notice (row 0 "？？？？？？").
const char* info_place_name(int row);
constexpr int INFO_PLACE_ROWS = 8;
// The per-character bond voices: the first line of this event plays when a
// bond level is reached (table 0 at the cap, table 1 below it); 0 for none.
int kizuna_voice_evt(int table, int chr_id);
// The first state of the progress notice of kind k (605 for a kind not listed).
int info_kind_first_state(int kind);
// 1 for a progress notice kind the news announces (kind 1 or a listed one).
int info_kind_known(uint32_t kind);
