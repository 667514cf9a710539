// The camp (menu mode 2): the shell around its pages. It owns camp_work, the
// one block every page keeps its sprites, groups and values in, the tab bar
// along the top edge, the two currency counters, the switch from page to
// page with its save on every accepted tab click, the news shown before the
// first input, and the way back to the screen that opened the camp.
#pragma once

#include <cstdint>

struct spr_entry;
struct tex_slot;
struct rend_obj;
struct hit_mas;
struct party_rec;
struct chr_rec;

// The pages by id (camp_page values); 0 is the leave tab.
enum camp_page_no : int {
    CAMP_LEAVE = 0,
    CAMP_PART = 1,
    CAMP_WAZA = 2,
    CAMP_OKN = 3,
    CAMP_HIST = 4,
    CAMP_HERO = 5,
    CAMP_SIREI = 6,
    CAMP_MJ = 7,
    CAMP_ITEM = 8,
    CAMP_JIN = 12,
    CAMP_BUKI = 13,
    CAMP_SKL = 14,
    CAMP_JOB = 16,
    CAMP_FUNE = 17,
    CAMP_PAGE_IDS = 18,
};

// camp_state values.
enum camp_state_no : int {
    CAMP_ST_BUILD = 0,
    CAMP_ST_NEWS = 5,
    CAMP_ST_NEWS_RUN = 8,
    CAMP_ST_NEWS_CLOSE = 9,
    CAMP_ST_INPUT = 10,
    CAMP_ST_LEAVE = 15,
};

// One page: its sprite tag and routines (null: none).
struct camp_page_ent {
    const char* tag;
    void (*init)();
    void (*main)();
    void (*exit)();
};
// By page id 0..17; the pages of the camp's second half fill their entries
// through their own init/main/exit routines.
extern const camp_page_ent camp_page[CAMP_PAGE_IDS];

constexpr int CAMP_TABS_MAX = 8;
constexpr int CAMP_LIST_MAX = 256;
constexpr int CAMP_ROWS_MAX = 48;
constexpr int CAMP_MONEY_DIGITS = 7;  // 0..999,999 and a spare cell
constexpr int CAMP_JOBS_MAX = 20;

// The parameter rows of the page that is open (one row per raisable value).
struct camp_rows_t {
    int32_t count;
    int32_t id[CAMP_ROWS_MAX];     // para_row ids in display order
    int32_t x[CAMP_ROWS_MAX], y[CAMP_ROWS_MAX];
    int32_t para[CAMP_ROWS_MAX];   // what the row raises (by slot)
    int32_t cur[CAMP_ROWS_MAX];    // paid value (by slot)
    int32_t pend[CAMP_ROWS_MAX];   // chosen, not yet paid (by slot)
    int32_t max[CAMP_ROWS_MAX];    // highest value (by slot)
};

struct camp_work_t {
    int32_t tab_count;
    int32_t tab_id[CAMP_TABS_MAX];
    int32_t chr_count;
    int32_t chr_list[CAMP_LIST_MAX];
    int32_t page;        // current page, -1 before the first switch
    int32_t chosen;      // chosen (shown) character
    int32_t party_idx;   // party row shown, 0..3
    int32_t job_group;
    int32_t job_view;    // byte 132 of the current party row
    int32_t tab_hover;   // tab id under the pointer, -1 none
    hit_mas* tab_group;
    spr_entry* tab_hilite;
    spr_entry* tab_spr[CAMP_TABS_MAX];
    tex_slot* tab_tex;   // CID_MENU_BTN
    rend_obj* help;      // r_setu
    spr_entry* help_spr;
    int32_t cost[6];     // have / need / left of triples A and B
    tex_slot* pt_tex;    // CID_MENU_PT
    spr_entry* money_label[2];
    spr_entry* money_digit[2][CAMP_MONEY_DIGITS];
    int32_t edit_slot;   // member slot edited on the party page

    // The three groups pages keep here; the shell releases them on every
    // switch (each once; the pointers are cleared).
    hit_mas* list_group;  // the character grid "TMC"
    hit_mas* row_group;   // the row buttons "SCX"
    hit_mas* job_group_h; // the hero's job list

    // Values the pages share.
    int32_t selected;     // the character the abilities page changes
    int32_t hover_chr;    // grid character under the pointer, -1 none
    int32_t hover_slot;   // party slot under the pointer, -1 none
    int32_t hover_job;    // job under the pointer, -1 none
    int32_t ship_idx;
    int32_t exabi_slot;   // the slot the picker edits
    int32_t item_row;     // limit-break / purchase item row for the dialog
    int32_t job_count;
    int32_t job_list[CAMP_JOBS_MAX];
    camp_rows_t rows;
    int32_t scroll_pos[256];  // per character id
    tex_slot* hit_tex;    // CID_ABI_MENU_HIT
    tex_slot* sita_tex;   // CID_CHR_SITA
    tex_slot* mini_tex;   // the mini frame sheet by camp_wide
    tex_slot* kizuna_tex; // CID_KIZUNA_ISI (party badges, bond stones)
    tex_slot* face_tex[CAMP_LIST_MAX];  // 46-pixel faces by character id
    rend_obj* rchr;       // the card target (256x1024)
    spr_entry* bg;        // CID_CHRSEL_BG_STAT, or the open page's own
    tex_slot* bg_tex;
    tex_slot* page_bg_tex;  // the open page's background (camp_bg_set)
    tex_slot* panel_tex;  // the open page's window on the menu shell's panel
};

// Null while the camp is closed.
extern camp_work_t* camp_work;
// The layout variant: 0 standard, 1 wide, 2 wide with the second party set.
extern int camp_wide;
// Copy at build time of whether the v2 area is in use.
extern int camp_v2;
// The last system sound the camp played (-1 after camp_se_reset).
extern int camp_se_last;
extern int camp_se_count;

void waz_init();
void waz_main();
void waz_exit();
void camp_input();
void camp_page_set(int id);
void camp_money_draw();
party_rec* camp_party_cur();
void camp_help_set(const char* text);
void camp_help_hide();
// The open page's background in the shell's background place, at the
// picture's own size (cut to `width` when it is above 0) at `priority`; null
// puts the shell's own back. Every page switch starts from the shell's.
void camp_bg_set(const char* label, int width = 0, int priority = 0);
// The page's window picture on the menu shell's panel sprite: the label
// shown 1024 x 576 at (0, 0) at priority 6 (a label the archives lack
// leaves the panel hidden). The shell takes it down on every page switch.
void camp_panel_show(const char* label);
void camp_panel_hide();
// The character detail window of the hovered grid character, else the
// chosen one: at (0, 0), or on the protagonist and items pages right of
// the panel.
constexpr int CAMP_VIEW_RIGHT_X = 1024, CAMP_VIEW_RIGHT_Y = 60;
void camp_chr_view();
void camp_grid_mark(int chr_id);
// The page the camp opens on: the test option's page the first time it is
// set (and a page of the table), else the party page.
int camp_first_page();
// Starts leaving the camp (cancel on a page, or the leave tab).
void camp_leave();
// Cancel on the pages no tab offers: sound 0, then back to the selection
// scene entered last, or the root while none was (menu_sel_return).
void camp_sel_return();

// camp_wide from the two content sets and the count of the character list.
int camp_wide_calc(int set_a, int set_b, int count);
// The tab list for the v2 flag and the wars mode; returns the count.
int camp_tabs_build(int v2, int wars, int32_t* out);
// Plays a system sound and remembers it.
void camp_se(int no);
void camp_se_reset();
// Releases a group the camp keeps and clears the pointer.
void camp_group_free(hit_mas*& group);
// The hit id of a group's hovered item; -1 with none hovered or no group.
// On a click's frame the item under the pointer is the hovered one, so a
// page that decides on it acts on what was clicked.
int camp_hover_id(hit_mas* group);
// A group's hover step: when the hovered item's id is not `last`, remembers
// it and, with an item hovered, plays sound 1 and shows on cursor the w x h
// cell at (u, v) of tex over the item (w or h 0: the item's own size); with
// none, hides the cursor. Answers whether the hovered item changed.
bool camp_hover_cursor(hit_mas* group, int& last, spr_entry*& cursor, tex_slot* tex, int u, int v, int w, int h,
                       int priority);
// One column of n items named "<grid>_0_<id>": item i has hit id ids[i] and
// the rectangle (x[i], y[i], w[i], h[i]); linked for the keys and active.
// Null when no group could be taken.
hit_mas* camp_column_group(int n, const char* grid, const int* ids, const int* x, const int* y, const int* w,
                           const int* h);
// The currency amounts as shown: clamped to 0..999,999.
int camp_money_clamp(int64_t amount);
