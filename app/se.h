// Sound effects: the system sounds by number, sounds by "SEID_" label, one
// remembered one-shot sound for the event scripts and one remembered looping
// event sound, played through the platform's sound slots from memory images.
#pragma once

#include "platform/game_sound.h"

#include <cstdint>

constexpr int SE_SLOT_MAX = 32;
constexpr int SE_PRE_MAX = 40;
constexpr int SE_SYS_MAX = 32;

// A playing sound.
struct se_slot_t {
    SoundSlotNo sound;  // SOUND_SLOT_NONE when none
    int used;
    float vol;          // relative volume, 100.0
    int playing;        // set when started
    void* mem;          // the image the slot owns (tracked), or null
    uint32_t size;
};

// A preloaded system sound.
struct se_pre_t {
    int no;
    void* mem;
    uint32_t size;
    int used;
};

// The kinds of se_play: kind 2 follows the BGM switch and volume.
enum se_kind : int {
    SE_KIND_SE = 1,
    SE_KIND_BGM = 2,
};

extern se_slot_t se_slot[SE_SLOT_MAX];
extern se_pre_t se_pre[SE_PRE_MAX];
extern se_slot_t* se_one;  // the remembered one-shot slot
extern se_slot_t* se_lp;   // the remembered looping event slot
extern const char* const se_sys_tbl[SE_SYS_MAX];
extern int se_vol_changed;  // set by the configuration command
extern char se_dir[256];

void se_init();
void se_dir_set(const char* dir);
void se_sys_preload();
void se_preload(int no, const char* label);
void se_sys_play(int no);
void se_play_mem(const void* image, uint32_t size);
se_slot_t* se_play(const char* label, int loop, int kind);
void se_play_one(const char* label);
void se_one_stop();
// Plays a label looping as an event sound (BGM switch and volume) and
// remembers it for se_lp_off.
void se_lp_on(const char* label);
void se_lp_off();
void se_slot_free(se_slot_t* slot);
void se_free_all();
void se_ctrl();
