// Background music: one piece at a time from the folder "bgm", looping or
// once, with timed fades and a pause while the window is inactive. Three
// channels are used as a ring.
#pragma once

#include "platform/game_sound.h"

#include <cstdint>

constexpr int BGM_CH_MAX = 3;
constexpr int BGM_TBL_MAX = 19;
constexpr int BGM_NAME_MAX = 256;  // 255 characters and the terminator

// Fade modes.
enum bgm_fade : int {
    BGM_FADE_NONE = 0,
    BGM_FADE_IN = 1,
    BGM_FADE_OUT_KEEP = 2,  // fade out and keep playing silently
    BGM_FADE_OUT_STOP = 3,  // fade out and stop
    BGM_FADE_DONE = 4,
};

// Fade lengths in units of 1/960 s.
constexpr int BGM_FADEIN_TIME = 1920;
constexpr int BGM_FADEOUT_KEEP_TIME = 1440;
constexpr int BGM_FADEOUT_TIME = 1920;

struct bgm_ch_t {
    SoundSlotNo sound;  // SOUND_SLOT_NONE when none
    int playing;
    float vol;          // channel volume, 100.0
    char name[BGM_NAME_MAX];
    float fade_start;   // volume the fade starts from
    int fade_time;      // elapsed, 1/960 s
    int fade_len;       // duration, 1/960 s
    int fade_mode;      // bgm_fade
};

extern bgm_ch_t bgm_ch[BGM_CH_MAX];
extern int bgm_ch_no;           // the current channel
extern bgm_ch_t* bgm_last;      // the channel last started (null after a stop)
extern SoundSlotNo bgm_sound;   // the current music's sound slot, SOUND_SLOT_NONE when none
extern char bgm_name[BGM_NAME_MAX];       // the current music (emptied by a stop)
extern char bgm_last_name[BGM_NAME_MAX];  // the last music started (for bgm_replay)
extern char bgm_dir[BGM_NAME_MAX];        // the BGM folder
extern int bgm_vol_changed;               // set by the configuration command
extern const char* const bgm_tbl[BGM_TBL_MAX];

void bgm_init();
void bgm_dir_set(const char* dir);
void bgmset(const char* name, int once);
void bgm_play_no(int no);
int bgm_chk_name(const char* name);
void bgm_stop();
void bgm_fadein();
void bgm_fadeout_keep();
void bgm_fadeout();
void bgm_replay();
void bgm_free_all();
void bgm_ctrl();
