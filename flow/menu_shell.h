// The menu-mode shell: the per-frame dispatch of the menu screens (scene 29),
// the change from one mode to another with its autosave, the choice of the
// mode shown when the menus are entered (mode 10), and menu_shell, the
// sprites and pictures every menu screen shares, with the small routines
// that show and hide them.
#pragma once

#include <cstdint>

#include "match/mj_main.h"

struct spr_entry;
struct tex_slot;
struct rend_obj;
struct tate_bar;

enum menu_mode_no : int {
    MENU_VS = 0,
    MENU_P4 = 1,
    MENU_WAZ = 2,
    MENU_SETU = 3,
    MENU_RANK = 5,
    MENU_SP = 6,
    MENU_PP = 8,
    MENU_PATO = 9,
    MENU_ENTER = 10,
    MENU_NEW = 12,
    MENU_HCG = 13,
    MENU_INFO = 14,
    MENU_KEKA = 15,
    MENU_PARTY = 16,
    MENU_EVT_LIST = 20,
    MENU_EVT_STEP_A = 21,
    MENU_EVT_STEP_B = 22,
    MENU_ROOT = 23,
    MENU_WARS = 28,
    MENU_FAQ = 29,
    MENU_ST = 30,
    MENU_SP2 = 31,
    MENU_UP = 32,
    MENU_MODES = 33,
};

// One mode of the table: its sprite tag and its routines (null: none).
struct menu_mode_ent {
    int mode;
    const char* tag;
    void (*init)();
    void (*main)();
    void (*exit)();
};
extern const menu_mode_ent menu_mode_tbl[];
// The entry of a mode, or null for a mode without one.
const menu_mode_ent* menu_mode_get(int mode);

extern int menu_enter_st;
extern int menu_next_mode;
// The mode shown when the menus are entered again; -1 for the root.
extern int menu_last_mode;
// The selection scene last entered (0, 1, 6, 8, 9, 31 or 32), -1 before any.
extern int menu_sel_memory;
// p4_result_pending (match/mj_main.h): set by the match when a four-player
// match is over.

constexpr int MENU_FACES = 40;
constexpr int MENU_MONEY_DIGITS = 30;
// The money plate's window, and its ones digits' 16-dot cells: they end
// eight dots inside the window's right frame, clear of it.
constexpr int MENU_MONEY_WIN_X = 1134, MENU_MONEY_WIN_W = 88;
// The talk setting's plate (its label one above): over the party frames (9).
constexpr int MENU_TALK_PLATE_PRIO = 10;
constexpr int MENU_MONEY_ONES_X = MENU_MONEY_WIN_X + MENU_MONEY_WIN_W - 8 - 16;
constexpr int MENU_ROW_GROUPS = 5;

// The shared list values menu_scroll_bar_set reads: a negative total
// releases the bar.
struct menu_list_t {
    int32_t x, y, height;
    int32_t visible;
    int32_t total;
    int32_t pos;
    int32_t priority;
};
extern menu_list_t menu_list;

struct menu_shell_t {
    int32_t cur_mode;  // the mode whose exit runs at the next change
    int32_t req_mode;  // written by a screen before it asks for a change
    int32_t ret_mode;  // the mode the camp returns to: written by the screen that opens it
    tex_slot* gamewin;
    tex_slot* pic[40];  // the shared pictures, in the load order
    tex_slot* face[MENU_FACES + 1];  // face icons by chr_id 1..40
    spr_entry* bg;
    spr_entry* bg2;
    spr_entry* party_cell[4][3];
    spr_entry* party_win[2];
    spr_entry* money_win;
    spr_entry* money_label[2];
    spr_entry* money_digit[2][MENU_MONEY_DIGITS];
    spr_entry* money_extra[2];
    spr_entry* rank_bg;
    spr_entry* rank_label;
    spr_entry* rank_extra[3];
    spr_entry* row_head[MENU_ROW_GROUPS];
    spr_entry* row_extra;
    int32_t wide;  // the wide layout of the choice plate

    // The shared stand picture: the news and the wars clear screen show a
    // character on it (flow/info_stand.h); released with the shell.
    spr_entry* stand;
    tex_slot* stand_tex;
};
// Null while the shell is not built.
extern menu_shell_t* menu_shell;

void menu_mode_main();
void menu_mode_change(int new_mode);
// Mode 10's first step: applies the last result and chooses the next mode.
void menu_enter();
// Asks for the shell's pictures ahead (tex_ahead), for a shell set up a few
// frames later (the menus after a match).
void menu_shell_ahead();
void menu_shell_init();
void menu_shell_free();

void menu_tab_set(int mode);
void menu_tab_off(int mode);
void menu_party_win_off();
void menu_rank_sel_off();
void menu_rank_sel_on();
void menu_money_off();
void menu_money_on();
void menu_row_off();
void menu_face_set(spr_entry* sprite, int id, int x, int y);
// A run of text in the font of the size code; step: the advance a
// full-width character, 0 for the font's cell pitch.
void menu_text_put(rend_obj* object, const char* text, int size, int max_w, int x, int y, int r, int g, int b,
                   int a, int step = 0);
void menu_scroll_bar_set();
void menu_party_mark_set(spr_entry* sprite, int id, int x, int y);
void menu_party_mark_clear();
// The digits the money plate shows for an amount (at most 30; 0 shows one).
int menu_money_digits(uint32_t amount, int* out);
