// The scene machine: the top-level state of the game, stepped once per
// frame by the game main, with the per-frame tail (play-time counting and
// folding), the logo screen and the test for the downloadable content set.
// Owns scene_no, scene_next, play_time_cnt and the logo.
#pragma once

#include <cstdint>

enum scene_number : int {
    SCENE_BOOT = 0,
    SCENE_BOOT_DONE = 1,
    SCENE_FADE_WAIT = 2,
    SCENE_FADE_WAIT_B = 3,
    SCENE_LOGO_START_A = 4,
    SCENE_LOGO_START = 7,
    SCENE_LOGO = 8,
    SCENE_LOGO_END = 9,
    SCENE_TITLE_BACK = 10,
    SCENE_TITLE_BACK_DONE = 11,
    SCENE_TITLE_PREP = 14,
    SCENE_SLOT_SCAN = 15,
    SCENE_TITLE_START = 16,
    SCENE_TITLE = 17,
    SCENE_MENU_ENTER = 25,
    SCENE_MENU_FREE = 26,
    SCENE_MENU_WAIT = 27,
    SCENE_MENU_START = 28,
    SCENE_MENU = 29,
    SCENE_MATCH_ENTER = 30,
    SCENE_MATCH_START = 35,
    SCENE_MATCH = 36,
    SCENE_CG_START = 55,
    SCENE_CG = 56,
    SCENE_CG_END = 57,
    SCENE_EVENT_PLAY = 60,  // the event named by TAV_EVENT (test harness)
};

extern int scene_no;
extern int scene_next;
// Play time not yet folded into the save record, in 1/960 s.
extern uint32_t play_time_cnt;
constexpr uint32_t PLAY_TIME_CAP = 0x80000000u;

// The save record's play time (hours, minutes, seconds at bytes 316, 320
// and 324 of the record); null while no save record is present.
extern uint32_t* play_time_record;
// The measured frame time of the last frame in seconds (the frame loop
// copies it in every frame).
extern float game_frame_sec;
// The menu mode and its sub-state that the menu shell starts from.
extern int menu_mode;
extern int menu_mode_sub;

void scene_main();
void menu_scene_start();
// The logo's picture.
constexpr const char* LOGO_LABEL = "CID_LOGO";
void logo_init();
void logo_main();
void logo_free();
void play_time_add(uint32_t units);
void play_time_fold();
int dl_chk();

// The logo's state (tests).
struct tex_slot;
struct spr_entry;
struct logo_state_t {
    tex_slot* tex;
    spr_entry* sprite;
    int count;
};
extern logo_state_t logo_state;
