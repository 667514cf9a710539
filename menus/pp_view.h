// The partner selection's view of the hovered companion: two ability
// windows with the skills of the current rank on plates (four groups by the
// skill's kind), and the information panel (name, beaten mark, strength
// stars and points). Taken by the scene's build, released by its exit and
// before a rebuild.
#pragma once

#include <cstdint>

struct spr_entry;
struct tex_slot;
struct rend_obj;

constexpr int PP_PLATES = 16;

struct pp_plate {
    spr_entry* plate;
    spr_entry* text_spr;
    rend_obj* text;  // "w_vs_waza", 256 x 64
    int32_t waza;
    int32_t level;
};

// What the view shows now (tests).
struct pp_view_state {
    int32_t chr;             // the companion shown, -1 none
    int32_t group[4];        // skills of the groups A to D
    int32_t plates;          // plates shown
    const char* win[2];      // the two window pictures, or null
    int32_t stars;
    int32_t points;
    bool beaten_mark;        // the "not beaten yet" mark is shown
};

void pp_view_build();
void pp_view_free();
// Shows companion c (-1: hides the view).
void pp_view_set(int c);
void pp_view_hide();
pp_view_state pp_view_get();
// The plate of slot k, or null (tests).
const pp_plate* pp_view_plate(int k);

// The skill group of a kind byte: 0 A (6, 7, 10), 1 B (8), 2 C (9, 11),
// 3 D (12, 13), -1 not shown.
int pp_skill_group(int kind);
// The level a plate shows at a rank (0..4 give 2, 5, 8, 10, 11; else 0).
int pp_skill_level(int rank);
// The right window's picture for the counts of groups B, C and D, or null
// when no rule applies (the previous choice stays).
const char* pp_right_window(int b, int c, int d);
void pp_skill_plate_set(int slot, int x, int y, int waza_id);
void pp_skill_text_draw(rend_obj* object);
