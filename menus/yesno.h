// The yes/no box (a framed question with up to three extra lines and two
// picture buttons, polled once a frame until it answers) and the info box
// (a one-line warning plate). Owns the two static blocks and their handles.
#pragma once

#include <cstdint>

struct spr_entry;
struct tex_slot;
struct rend_obj;
struct hit_mas;

constexpr int YESNO_TITLE_BYTES = 256;  // 255 and the terminator
constexpr int YESNO_LINE_BYTES = 170;   // 169 and the terminator
constexpr int YESNO_LINES = 4;
constexpr int YESNO_BUTTONS = 2;

struct yesno_box_t {
    spr_entry* bg;
    tex_slot* bg_tex;
    tex_slot* btn_tex;
    rend_obj* text;
    spr_entry* text_spr;
    spr_entry* btn[YESNO_BUTTONS];
    spr_entry* hilite;
    hit_mas* group;
    char title[YESNO_TITLE_BYTES];
    char line[YESNO_LINES][YESNO_LINE_BYTES];
    int32_t x, y;
    int32_t kind[YESNO_LINES];  // 0 none, 1 wrapped text, 2 single row
    int32_t line_x[YESNO_LINES], line_y[YESNO_LINES];
    int32_t btn_count;
    int32_t hovered;  // -1 none
    int32_t btn_id[YESNO_BUTTONS];
    int32_t row_len;  // characters per wrapped row
    int32_t priority;
    int32_t style;
    // The box made the other hotspot groups inactive when it opened (it
    // gives them back when it closes).
    int32_t pushed;
};
// Null while no box is open.
extern yesno_box_t* yesno_box;

void yesno_open(const char* title, const char* text);
void yesno_open_lines(const char* title, const char* text, const char* l1, const char* l2, const char* l3);
void yesno_open_cost(int wide, const char* title, const char* text, const char* l1, const char* l2,
                     const char* l3);
// 0 with no box or on cancel; the hovered button's id (1 yes, 0 no) on
// decide; -1 while open.
int yesno_poll();
void yesno_close();
void yesno_build(int y, int style);
void yesno_line_set(int n, int x, int y, const char* text);

// The rows a wrapped line is cut into: at most row_chars characters each,
// never inside a double-byte character. Writes the byte offset and length
// of each row (at most max_rows) and returns the row count.
int yesno_rows(const char* line, int row_chars, int* start, int* len, int max_rows);
// The width of the box's text target by style (the cost styles' rows need
// the wide one), and the width a row written from x may take in it: the
// rows are narrowed to (row length + 5) x 20, and further to keep the same
// margin on the right as on the left, so the narrow boxes' 24-character
// rows (28 dots a character in the 20-dot font) stay inside their 512.
int yesno_text_width(int style);
int yesno_row_room(int style, int x);

struct mes_info_box_t {
    spr_entry* plate;
    spr_entry* text_spr;
    tex_slot* plate_tex;
    rend_obj* text;
};
extern mes_info_box_t* mes_info_box;

void mes_info_party_warn();
void mes_info_close();
void mes_info_build();
