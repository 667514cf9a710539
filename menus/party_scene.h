// The party screen (menu mode 16): the four places of the current party row
// and the party's totals, in two views switched by the tabs on the left:
// the member view (the lead and three companions, picked from a face grid,
// with a card per member and the totals of the party under the pointer) and
// the formation view (menus/party_jin.cpp: a party size and its formation).
// No screen switches to it; it is reached by asking for mode 16
// (TAV_MENU=16).
//
// Places: slot 32 is the lead (save byte 428), slots 33..35 the row's member
// places 0..2; the row's fourth place keeps the hero, as everywhere else the
// row is read. The lead cannot be put into a member place (sound 2).
#pragma once

#include "app/spr.h"
#include "menus/jin_tbl.h"
#include "menus/menu_common.h"

constexpr int PARTY_TAB_MEMBERS = 30;
constexpr int PARTY_TAB_JIN = 31;
constexpr int PARTY_TAB_LEAVE = 18;
constexpr int PARTY_SLOT_LEAD = 32;
constexpr int PARTY_SLOTS = 4;
constexpr int PARTY_CAND_MAX = 128;
constexpr int PARTY_TOTALS = 7;
constexpr int PARTY_DIGITS = 48;
constexpr int PARTY_STATE_MEMBERS = 0;
constexpr int PARTY_STATE_JIN = 100;

struct party_jin_t {
    int size;         // 2, 3 or 4
    int size_hover;   // -1 none
    int n;            // formations offered for the size
    int ids[JIN_LIST_MAX];
    int cur;          // the current row's formation for the size
    int hover;        // hovered formation, -1 none
    int lines;        // lines of the description shown, 0 hidden
    char line[256];   // the description shown
    hit_mas* size_group;  // "VMC"
    hit_mas* jin_group;   // "SCI"
    tex_slot* doll_tex;
    tex_slot* para_tex;
    tex_slot* bg_tex;
    spr_entry* size_head[3];
    spr_entry* size_doll[3][4];
    spr_entry* size_hl;
    spr_entry* size_cursor;
    spr_entry* cell_doll[JIN_LIST_MAX][4];
    spr_entry* cell_hl;
    spr_entry* cell_cursor;
    spr_entry* bg;
    spr_entry* setu_spr;
    rend_obj* setu;   // "r_setu"
    menu_hover size_h, jin_h;
    menu_ledger ledger;  // everything of the view, freed by party_jin_free
};

struct party_scene_t {
    int state;  // PARTY_STATE_MEMBERS or PARTY_STATE_JIN
    int tab_n;
    int tab[3];
    int tab_cur;
    int slot_n;
    int slot[PARTY_SLOTS];
    int slot_cur;
    int cand_n;
    int cand[PARTY_CAND_MAX];
    int cand_x[PARTY_CAND_MAX], cand_y[PARTY_CAND_MAX];
    int cand_hover;  // -1 none
    int32_t total[PARTY_TOTALS];  // the lead's totals of the previewed party
    hit_mas* tab_group;   // "MCM"
    hit_mas* slot_group;  // "MCP"
    hit_mas* cand_group;  // "HENC"
    spr_entry* tab_frame[3];
    spr_entry* tab_icon[3];
    spr_entry* tab_hl;
    spr_entry* tab_hover_icon;
    spr_entry* slot_frame[PARTY_SLOTS];
    spr_entry* slot_icon[PARTY_SLOTS];
    spr_entry* slot_hl;
    spr_entry* slot_hover_icon;
    spr_entry* cand_face[PARTY_CAND_MAX];
    spr_entry* cand_frame[PARTY_CAND_MAX];
    spr_entry* cand_tag[PARTY_CAND_MAX];
    spr_entry* cand_mark[PARTY_CAND_MAX];
    spr_entry* cand_cursor;
    spr_entry* digit[PARTY_DIGITS];
    spr_entry* unit;
    spr_entry* stat_spr;
    rend_obj* stat;       // "r_hensei"
    spr_entry* main_win;
    spr_entry* member_win;
    spr_entry* stat_win;
    spr_entry* slot_win;
    tex_slot* btn_tex;    // 48 x 48 icons, ten a row; the current one a row below
    tex_slot* hover_tex;  // the hovered icons, ten a row
    tex_slot* frame_tex;  // button frames and the highlight
    menu_hover tab_h, slot_h, cand_h;
    int stat_x, digit_x;  // stats box and the digits' right end by view
    party_jin_t jin;
    menu_ledger ledger;   // the screen's own elements (the view's are in jin)
    menu_ledger cand_ledger;  // the candidate grid, rebuilt per slot
};
// Null while the screen is closed.
extern party_scene_t* party_scene;

void party_init();
void party_main();
void party_exit();
void party_member_view();
void party_slot_set(int slot_id);
int party_slot_index(int slot_id);
// Puts chr_id into slot index i of the current row (see the file comment);
// answers 1 when written, 0 when refused.
int party_member_set(int chr_id, int i);
void party_preview(int chr_id);
void party_tab_set();
void party_slot_btn_set();
void party_cand_set();
void party_stat_set();
void party_stat_label_draw(rend_obj* object);
// The current row copied into the preview row (save byte 41304), its counts
// 1 + the members; the members stay in their places, so that the preview's
// places answer the slot buttons and the cards. The current row's
// formations of sizes 1..4 are first reset to 1, 4, 9, 16 when its own size
// has none.
void party_preview_row_set();

// A window frame of w x h at (x, y) in the colour, taken into the ledger.
constexpr spr_rgba PARTY_LIGHT_BLUE{176, 208, 255, 224};
constexpr spr_rgba PARTY_LIGHT_RED{255, 192, 192, 224};
spr_entry* party_window(menu_ledger& l, int w, int h, int x, int y, spr_rgba colour, int prio);

// The formation view.
void party_jin_view();
void party_jin_size_set(int size);
void party_jin_cur_set();
int party_jin_set(int id);
void party_jin_preview(int id);
void party_jin_desc_set(int id);
void party_jin_text_put();
void party_jin_stat_set();
void party_jin_free();
void party_jin_main();
