// System messages: the queue of short notices that the table, the seat
// handlers and the event player fill line by line, the table's pacing
// words, and the two scene layouts of the message window (event and
// battle). Nothing here moves queued text into the window: callers feed
// the window themselves. Owns the `sys_mes` record.
#pragma once
#include <cstdint>

constexpr int SYS_MES_LINES = 256;
constexpr int SYS_MES_LINE_BYTES = 320;
constexpr int SYS_MES_GRID_COLS = 64;
constexpr int SYS_MES_GRID_ROWS = 8;

struct sys_mes_rec {
    char line[SYS_MES_LINES][SYS_MES_LINE_BYTES];
    int32_t count;  // queued lines; callers raise it after finishing a line
    int32_t shown;  // index of the shown line; reset by sys_mes_clear only
    int32_t open;
    int32_t cursor;
    // The table's pacing: two flags (1 after a clear) and three words (0).
    int32_t flag_a, word_a, word_b, flag_b, word_c;
    // The scene layout.
    int32_t columns, rows, rows_default;
    int32_t char_w, char_h;
    int32_t margin_x, margin_y;
    int32_t pos_x, pos_y;
    int32_t extra_a, extra_b;
    int32_t mode;  // -1, or 2 once the event position is applied
    uint16_t grid[SYS_MES_GRID_ROWS][SYS_MES_GRID_COLS];
    uint16_t line_buf[SYS_MES_GRID_COLS];
    int32_t counter[7];
};

extern sys_mes_rec sys_mes;

void sys_mes_clear();
void sys_mes_text_clear();
// Appends a text to the line at the current count, cut on a character
// boundary where it would pass 319 bytes; ignored once 256 lines are queued.
void sys_mes_cat(const char* text);
void sys_mes_open();
void sys_mes_close();
void sys_mes_cursor_off();
void sys_mes_reset();
int sys_mes_is_end();
int sys_mes_pos_evt();
void sys_mes_init_evt();
void sys_mes_init_btl();
// One notice on its own: the queue emptied, the text as its one line and
// the window opened without its page cursor.
void sys_mes_show(const char* text);
// Takes such a notice down: the window closed, the queue and text emptied.
void sys_mes_hide();
