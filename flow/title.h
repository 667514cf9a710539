// The title: scenes 16 and 17. The title picture and music, four rows (new
// game, load, CG gallery, end), the save/load screen for loading and for
// the slot of a new game, and the preparation of the chosen record: the
// one-time move into the v2 area and the newly installed content sets.
#pragma once

enum title_state : int {
    TITLE_BUILD = 1000,
    TITLE_MENU = 1010,
    TITLE_END = 1020,
    TITLE_END_1 = 1021,
    TITLE_END_2 = 1022,
    TITLE_TO_MENUS = 100,
    TITLE_LOAD = 2000,
    TITLE_LOAD_RUN = 2001,
    TITLE_NEW = 2100,
    TITLE_NEW_RUN = 2101,
    TITLE_NEW_MAKE = 2110,
};

constexpr int TITLE_ROWS = 4;
// The pictures of the title of the game without its added sets: the
// background and the rows.
constexpr const char* TITLE_LABEL = "CID_TITLE";
constexpr const char* TITLE_SEL_LABEL = "CID_TITLE_SEL";

extern int title_st;
extern int title_sel_st;
extern int title_choice;
extern int title_variant;
// The hero name typed for a new game (CP932).
extern char title_name[40];
extern int title_new_diff;

// Scene 16: background, music, variant, then the menu; scene 17 each frame.
void title_scene_start();
void title_bg_init();
void title_init();
void title_menu_free();
void title_free();
void title_main();
void title_sel_main();

void save_v2_migrate();
void add_content_apply();
