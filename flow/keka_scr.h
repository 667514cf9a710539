// The four-player result screen (menu mode 15): the four seats of the last
// four-player match from first to fourth place, one row at a time, each with
// its rank plate, its face in a balloon of its seat's colour and a line by
// its place with the line's voice; decide on the last row fades back to the
// menus (mode 10). keka_init, keka_main and keka_exit are the mode's
// routines (flow/menu_modes.h).
#pragma once

#include <cstdint>

struct spr_entry;
struct tex_slot;
struct rend_obj;

// Rows by place: place r at y KEKA_ROW_TOP + KEKA_ROW_STEP r, the k-th row
// shown at x 32 + 164 k. Four places of a balloon's height fit the 720 lines.
constexpr int KEKA_ROW_TOP = 80;
constexpr int KEKA_ROW_STEP = 160;

struct keka_row {
    tex_slot* face_tex;
    tex_slot* balloon_tex;
    tex_slot* hilite_tex;
    rend_obj* text;  // "r_keka", 1024x256
    spr_entry* face;
    spr_entry* balloon;
    spr_entry* hilite;
    spr_entry* text_spr;
    spr_entry* plate;
    int32_t y, x;
    int32_t rank;  // 0 first place
    int32_t chr;
    int32_t seat;  // 0..3
};

struct keka_ctx_t {
    tex_slot* rank_tex;  // "CID_MA_P4_RANK"
    int32_t next;        // the next row to show, 0..4
    int32_t voice;       // the last row's voice handle (0 without a voice)
    int32_t rows;        // rows filled (seats with a rank in 0..3)
    keka_row row[4];
};
// Null while the screen is not built.
extern keka_ctx_t* keka_ctx;
// The step: 10, 12, 20, 1000, 1001, 1002.
extern int keka_st;

// Builds and shows row k.
void keka_row_set(int k);
// Asks ahead (tex_ahead, vg_font_ahead) for what the screen will show when
// a four-player result is pending: the rank plates, each row's balloon and
// face and the glyph sheets of its line. The match asks when it ends, some
// frames before the screen is built.
void keka_ahead();
// The line type a place speaks: 29 first, 30 second and third, 32 fourth.
int keka_line_type(int rank);
