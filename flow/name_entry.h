// The hero name entry: an on-screen kana keyboard of 66 keys on two pages
// (hiragana, katakana) with the voicing marks, the long-vowel mark, page
// change, delete and finish. It writes a name of up to six full-width
// characters into the caller's buffer. Owns the entry's one static state.
#pragma once

#include <cstdint>

constexpr int NAME_LIMIT = 6;
constexpr int NAME_BYTES = 2 * NAME_LIMIT + 2;  // the caller's buffer holds at least this
constexpr int NAME_KEYS = 66;
constexpr int KANA_VOICE_ROWS = 41;

enum name_entry_state : int {
    NAME_BUILD = 401,
    NAME_INPUT = 402,
    NAME_FINISH = 410,
};

struct name_key {
    char kana[2][8];  // hiragana, katakana; "#x" is function x
    int32_t column, row, x, y, w, h;
};
extern const name_key name_key_tbl[NAME_KEYS];
extern const char kana_voice_row[KANA_VOICE_ROWS][3][8];

struct spr_entry;
struct tex_slot;
struct rend_obj;
struct hit_mas;

struct name_entry_t {
    uint8_t name[NAME_LIMIT][2];  // lead byte first; 0 empty
    uint8_t tail[2];              // keeps the name a terminated text
    int32_t cursor;
    int32_t limit;
    int32_t ox, oy;
    char* output;
    int32_t done;   // 0 running, 1 finished
    int32_t state;
    int32_t page;   // 0 hiragana, 1 katakana
    tex_slot* page_tex[2];
    spr_entry* page_spr[2];
    tex_slot* cur_tex;
    spr_entry* key_cur;
    tex_slot* bar_tex;
    spr_entry* pos_bar;
    tex_slot* mark_tex;
    spr_entry* mark[NAME_LIMIT + 2];
    rend_obj* name_obj;
    spr_entry* name_spr;
    hit_mas* group;
    // The board holds the screen's other hotspot groups back while it is up.
    bool pushed;
};
extern name_entry_t name_entry;

void name_entry_start(char* output);
void name_entry_main();
void name_entry_end();
void name_entry_build();
void name_entry_free();
void name_kana_conv(int mode);
// A decide on key k of the table (what name_entry_main does for the hovered
// key), and the delete step (also the cancel button's).
void name_entry_press(int k);
void name_entry_delete();
// The name typed so far as a terminated text.
const char* name_entry_text();
