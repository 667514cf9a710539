// Voices: one spoken line at a time, played by "VID_" label from a memory
// image, with the voice switch, a per-character mute and volume factors by
// kind of line and by speaker. Three channels are used as a ring.
#pragma once

#include "platform/game_sound.h"

#include <cstdint>

constexpr int VOICE_CH_MAX = 3;
constexpr int CHR_CODE_MAX = 240;  // speaker indices 1..240
constexpr int CHR_CODE_TEXT = 17;  // a code name of up to 16 characters

// Kinds of line, from the label's prefix.
enum voice_kind : int {
    VOICE_KIND_NONE = -1,
    VOICE_KIND_MJ = 0,    // "MJ_": mahjong lines
    VOICE_KIND_VLS = 1,   // "VLS_"
    VOICE_KIND_VLH = 2,   // "VLH_"
    VOICE_KIND_VLR = 11,  // "VLR_"
    VOICE_KIND_VLW = 12,  // "VLW_"
};

struct voice_ch_t {
    SoundSlotNo sound;  // SOUND_SLOT_NONE when none
    int used;
    float vol;          // 100.0
    int playing;
    int end;            // finished
    void* mem;          // the line's image (tracked), or null
    uint32_t size;
};

extern voice_ch_t voice_ch[VOICE_CH_MAX];
extern int voice_ch_no;          // the current channel
extern voice_ch_t* voice_last;   // the channel that played last, null at start
// The speakers' code names by speaker index (entry 0 empty): game data,
// defined with the content tables (flow/content.cpp).
extern char chr_code_tbl[CHR_CODE_MAX + 1][CHR_CODE_TEXT];

void voice_init();
int chr_code_index(const char* code);
// The kind of a voice label and its speaker's code name (at most 16 characters).
int voice_label_kind(const char* label, char* code);
int voice_play(const char* label);
// Told every label asked for, before anything else (tests watch the lines
// the screens ask for); null by default.
extern void (*voice_play_hook)(const char* label);
void voice_stop();
int voice_is_end();
void voice_ctrl();
void voice_free_all();
