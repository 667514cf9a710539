// The message log: every story line the main message window shows, kept as
// written (up to 1008 lines), and the full-screen view that shows six lines
// at a time, each laid out by a message window of its own, with a scroll
// bar, a highlight on the hovered line and voice replay. Owns the log
// block, its count and the view's state.
#pragma once
#include "app/act_mes.h"
#include <cstdint>

struct hit_mas;

constexpr int MES_LOG_LINES = 1008;
constexpr int MES_LOG_ROOM = 1024;  // entries allocated; the 1008 rule holds
constexpr int MES_LOG_TEXT = 1024;  // raw line and terminator
constexpr int MES_LOG_KEEP = 512;   // lines dropped at once when full
constexpr int MES_LOG_VIEW_ROWS = 6;

struct mes_log_entry {
    char text[MES_LOG_TEXT];
    uint8_t voiced;  // the line had a voice label when last laid out
    uint8_t used;
};
static_assert(sizeof(mes_log_entry) == 1026);

struct mes_log_block {
    mes_log_entry line[MES_LOG_ROOM];
    int32_t count;
};

extern mes_log_block mes_log;

// One window of the view.
struct mes_log_win {
    int32_t in_use;
    int32_t index;  // log line shown, -1 none
    act_mes win;
};

struct mes_log_view {
    int32_t open;
    mes_log_win row[MES_LOG_VIEW_ROWS];
    int32_t pos;  // index of the top line
    int32_t thumb_len, thumb_ofs;
    spr_entry* back;
    spr_entry* highlight;
    spr_entry* track;
    spr_entry* thumb_top;
    spr_entry* thumb_bottom;
    tex_slot* bar;
    hit_mas* group;  // "MCM"
    int32_t hover;   // -1 none
    int32_t drag, drag_y, drag_ofs;
    act_mes* story;  // the story window while the view is open
    int32_t story_type, story_battle, story_x, story_y;
    int32_t story_put_col, story_put_row;
};

extern mes_log_view mes_log_v;

// Empties the log: the whole block, by its size.
void mes_log_clear();
void mes_log_add(const char* line);
void mes_log_open();
void mes_log_show();
void mes_log_ctrl();
void mes_log_close();
act_mes* mes_log_find(int index);
// The thumb for a count of lines and a position: length and offset in the
// 600-pixel track.
void mes_log_thumb(int count, int pos, int* len, int* ofs);
