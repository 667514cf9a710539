// The message window: the one story window that event scenes, menus and the
// table feed line by line. It reveals a line one character at a time into
// a text object (typewriter), honours inline sound cues and pauses, and
// has four buttons (skip, auto, voice replay, log). Owns the main window
// block, the current-window pointer (the log view switches it between its
// own windows), the window pictures and the x offset of new cells.
#pragma once
#include "app/spr.h"
#include <cstdint>

struct rend_obj;
struct tex_slot;
struct vg_font_rec;

constexpr int ACT_MES_CELLS = 512;
constexpr int ACT_MES_ROWS = 64;
constexpr int ACT_MES_COLS = 512;
constexpr int ACT_MES_TEXT = 256;  // name, voice label and a line's text, with the terminator
constexpr int ACT_MES_BUTTONS = 4;

enum act_mes_button : int32_t {
    ACT_MES_BTN_NONE = -1,
    ACT_MES_BTN_SKIP = 0,
    ACT_MES_BTN_AUTO = 1,
    ACT_MES_BTN_VOICE = 2,
    ACT_MES_BTN_LOG = 3,
};

// One character cell of the text texture.
struct act_mes_cell {
    uint16_t code;   // a Shift-JIS character or a two-letter marker, first byte low
    uint16_t x, y;   // inside the text texture
    uint16_t sound;  // system sound played on reveal, 0 none
    uint32_t wait;   // pause after the reveal (1/960 s)
    uint8_t state;   // 0 empty, 1 to be revealed, 2 shown at once
    uint8_t revealed;
    uint8_t drawn;
};

struct act_mes {
    spr_entry* win_spr;   // "mes_win"
    spr_entry* text_spr;  // "mes_mes"
    int32_t type;         // 0 wide, 1 box
    int32_t battle;       // the table's box layout
    int32_t buttons_off;
    vg_font_rec* font;    // null: by glyph size
    rend_obj* text;       // "r_cgmes", 2048 x 256
    spr_entry* btn_spr[ACT_MES_BUTTONS];
    spr_entry* cur_spr;   // the page cursor
    int32_t cur_on, cur_shown;
    int32_t btn_rect[ACT_MES_BUTTONS][4];  // x, y, w, h relative to the window
    int32_t btn_mode;     // act_mes_button: none, skip, auto, log requested
    int32_t btn_hover;    // -1 or 0-3
    int32_t cell_cur;
    act_mes_cell cells[ACT_MES_CELLS];
    act_mes_cell* grid[ACT_MES_ROWS][ACT_MES_COLS];
    int32_t w, h, x, y;
    int32_t text_x, text_y;
    int32_t cur_x, cur_y;
    int32_t glyph;
    int32_t x_step, line_step;
    int32_t priority;
    int32_t put_col, put_row;
    int32_t columns;
    char name[ACT_MES_TEXT];
    char voice[ACT_MES_TEXT];
    int32_t read_col, read_row;
    int32_t page_cnt;     // 0 while revealing, then frames since the page completed (to 20)
    int32_t shown;
    int32_t first_line;   // reveal the first row at once
    int32_t wrap_indent;
    int32_t auto_timer, auto_wait;  // 1/960 s
    int32_t clear_req;
    int32_t reveal_timer;
    int32_t voice_handle;
    int32_t log_open;
    int32_t log_win;
    int32_t rows;         // visible rows
    int32_t refill_phase, refill_cnt;
    int32_t wait;         // remaining pause (1/960 s)
    int32_t stop;
    int32_t click;
    tex_slot* image;      // the type's window picture
    spr_rgba colour;      // of the text
    int32_t row_dropped;  // a character past the last grid row was dropped (logged once a line)
    // Words the event runner keeps in the window: the system-message mode
    // (lines go to the system-message queue), the auto state (0 auto,
    // 1 waiting for a click, -1 reset), the wait for the voice to end and
    // the shown-line counters.
    int32_t sys_mode;
    int32_t auto_state;
    int32_t voice_wait;
    int32_t lines_shown;
    int32_t lines_total;
};

// The current window (null: none) and the main one.
extern act_mes* act_mes_cur;
extern act_mes* act_mes_main;
// Pictures of the window types, the buttons and the page cursor.
extern tex_slot* act_mes_tex_wide;
extern tex_slot* act_mes_tex_box;
extern tex_slot* act_mes_tex_btl;
extern tex_slot* act_mes_tex_icon;
extern tex_slot* act_mes_tex_page;
// Added to the x of every new cell.
extern int act_mes_x_ofs;
// Set by the log view while it lays a line out.
extern int act_mes_log_layout;

void act_mes_init();
void act_mes_reset(act_mes* m, int log_win);
void act_mes_type_wide();
void act_mes_type_box();
void act_mes_type_box_chk();
void act_mes_type_box_at(int code);
void act_mes_type_battle();
int act_mes_type_get();
void act_mes_layout_wide();
void act_mes_layout_box();
void act_mes_clear();
void act_mes_text_add(const char* text);
// The same for 16-bit units ended by a zero unit (markers as one unit).
void act_mes_units_add(const uint16_t* units);
void act_mes_newline();
void act_mes_line(const char* line);
void act_mes_ctrl();
void act_mes_click();
int act_mes_is_end();
void act_mes_draw_on();
void act_mes_draw_off();
int act_mes_voice_btn();
int act_mes_voice_replay();
void act_mes_sprite_free();
void act_mes_free();
// Reveals every character of the page at once (waits dropped), as the log
// view lays its lines out. Answers the characters revealed.
int act_mes_reveal_all(act_mes* m);
// 1 while waits and voices are skipped: the system file's skip switch
// without the event player's override.
int act_mes_waits_skipped();
