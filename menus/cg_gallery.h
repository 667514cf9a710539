// The CG gallery's lists and pages: which pictures a (character, slot) row
// holds, whether the player has seen it, the gallery's case by installed
// content, and the page steps that wrap inside a mode. The gallery runs
// without a save record: all it reads comes from the shown-pictures list
// and the system file.
#pragma once

constexpr int CG_ROW_PICS = 16;

struct cg_list_row {
    int chr;    // -1 ends the list
    int slot;   // 0, 1, 2 or 9
    const char* pic[CG_ROW_PICS];
};

enum cg_kind : int {
    CG_EXIT = 0,
    CG_PICTURES = 1,
    CG_SCENE = 2,
    CG_MODE = 4,
    CG_ENDING_A = 5,
    CG_ENDING_B = 6,
    CG_NEXT = 7,
    CG_PREV = 8,
};

struct cg_entry {
    int index;
    int kind;
    int column, row;
    int chr, slot;
    const char* thumb;
};

struct cg_page_row {
    int first;  // table index of the page's first entry
    int count;
    const char* name;
};

// One row of the scene table: the story event a scene entry replays.
struct cg_scene_row {
    int chr;  // a negative id ends the table
    int slot;
    int event;
    int event2;
    int partner;
};

struct cg_case_t {
    int id;  // 0 set A or none, 1 set B only, 2 both
    const cg_list_row* list;
    const cg_entry* entry;
    const cg_page_row* page;
    int pages;
    int first_page[2];  // picture mode, scene mode
    int page_count[2];
    const char* music;
};

// The case chosen by cgmode_list_set (from the installed content sets), the
// current mode (0 pictures, 1 scenes), page and remembered pages.
extern const cg_case_t* cg_case;
extern int cg_mode;
extern int cg_page;
extern int cg_page_memory[2];

void cgmode_list_set();
int cg_row_count(int chr, int slot);
const char* cg_row_pic(int chr, int slot, int n);
// How many of the row's pictures the player has seen (all of them once the
// row's scene has been played); slot 9 counts as slot 0.
int cg_row_seen(int chr, int slot);
// Whether an entry can be chosen: pictures, scenes and endings once seen;
// the buttons always.
bool cg_entry_selectable(const cg_entry& e);
// The page after (dir 1) or before (dir -1) the current one, wrapping
// inside the current mode's pages.
int cg_page_step(int dir);
// Switches between picture and scene mode, each keeping its last page.
void cg_mode_switch();

// The story event of a scene entry's (character, slot), or -1 without one.
int cg_scene_event(int chr, int slot);

// ---- the gallery screen (scenes 55 to 57) ----------------------------------

// Scene 55: builds the gallery without a save record and draws the page
// last shown in picture mode.
void cgmode_init();
// Scene 56: one frame of the gallery's state machine.
void cgmode_main();
// Scene 57: releases everything, clears the message log and returns
// towards the title (scene 14).
void cgmode_exit();
// Releases the gallery's sprites, pictures, groups and viewer; does
// nothing when it is not built. Also run from the release list.
void cgmode_free();

// The gallery's state for tests: the state number, the hovered entry
// (global index, -1 none), the viewer's picture index and label, whether
// the page shows, and the background colour's red channel.
struct cg_view_info {
    int state;
    int hovered;
    int pic;
    const char* pic_label;  // the picture the viewer shows, or null
    bool page_shown;
    int back_level;
    bool kuro;  // the black layer is under the picture
};
cg_view_info cgmode_info();
// The label an entry of the current page shows (its thumbnail, or the
// off picture), by index within the page; null out of range.
const char* cgmode_entry_label(int index);
