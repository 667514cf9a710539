// The system file: every option, volume, window setting, key map and seen
// flag of the installation, one static block saved raw as "TAV_SYS.SAV"
// (42,192 bytes, no header, version or checksum). This header is the one
// place that says where each field lives; the offsets are those of the file.
#pragma once

#include "platform/records.h"

#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint32_t SYS_FILE_SIZE = 42192;
constexpr const char* SYS_FILE_NAME = "TAV_SYS.SAV";

// The ranges of the options the check holds a file to (sys_file_check):
// a screen side, a display time (1/60 s), the referee's fast steps a frame,
// the display presets.
constexpr uint32_t SYS_SIDE_MIN = 64;
constexpr uint32_t SYS_SIDE_MAX = 16384;
constexpr uint32_t SYS_DISP_TIME_MAX = 6000;
constexpr uint32_t SYS_REFEREE_STEPS_MAX = 1000;
constexpr uint32_t SYS_PRESET_COUNT = 20;

// Voice that reads out the yaku (+0x02c).
enum sys_yaku_voice : uint32_t {
    SYS_YAKU_VOICE_FEMALE_A = 0,
    SYS_YAKU_VOICE_FEMALE_B = 1,
    SYS_YAKU_VOICE_MALE_A = 2,
    SYS_YAKU_VOICE_MALE_B = 3,
};

// Window mode of the display preset (+0x50c).
enum sys_window_mode : uint32_t {
    SYS_WINDOW_ONLY = 0,
    SYS_WINDOW_FULLSCREEN_SWITCH = 1,
    SYS_WINDOW_LARGE = 2,
    SYS_WINDOW_SCALED = 3,
};

struct sys_file_t {
    uint32_t valid;                 // +0x000 1 once the defaults were written
    uint32_t last_slot;             // +0x004 last save slot used
    uint32_t bgm_volume;            // +0x008 0..10
    uint32_t voice_volume;          // +0x00c 0..10
    uint32_t se_volume;             // +0x010 0..10
    char shot_prefix[8];            // +0x014 screenshot file prefix
    uint32_t shot_auto_number;      // +0x01c screenshot automatic numbering on
    uint32_t shot_number;           // +0x020 next screenshot number
    uint32_t mes_speed;             // +0x024 message speed 0..10
    uint32_t mes_auto_speed;        // +0x028 automatic message speed 0..10
    uint32_t yaku_voice;            // +0x02c sys_yaku_voice
    uint8_t voice_on;               // +0x030
    uint8_t bgm_on;                 // +0x031
    uint8_t se_on;                  // +0x032
    uint8_t mes_instant;            // +0x033 messages appear at once
    uint8_t riichi_auto_discard;    // +0x034 after riichi, discard the drawn tile
    uint8_t menu_auto_self[3];      // +0x035 riichi, tsumo, closed kan
    uint8_t menu_auto_call[4];      // +0x038 ron, chi, pon, kan (two-seat table)
    uint8_t replay_option[2];       // +0x03c scene-replay options; +0x03d is also the
                                    //        follow-up story event seen option
    uint8_t mode16;                 // +0x03e 16-bit drawing mode
    uint8_t direct_text;            // +0x03f display mode 2 (text straight to the screen)
    uint8_t reserved_040[0x48];     // +0x040
    uint32_t script_skip;           // +0x088 read by the event-script player
    uint8_t pad_slots[8];           // +0x08c pad-button slots of the key configuration
    uint8_t pad_reserved[8];        // +0x094
    uint8_t keys[16];               // +0x09c configured keys (virtual-key codes)
    uint8_t pad_slots_set;          // +0x0ac
    uint8_t keys_set;               // +0x0ad
    uint8_t input_more[2];          // +0x0ae two further key bytes
    // +0x0b0 is described as a u32 but +0x0b3..+0x0b5 are bytes of their own;
    // the skill code and the menus read it as the byte 176.
    uint8_t waza_old;               // +0x0b0 keep one character's skill in its older form
    uint8_t reserved_0b1[2];        // +0x0b1
    uint8_t voice_test_random;      // +0x0b3 voice test: random voice number
    uint8_t voice_first_done;       // +0x0b4 first-start voice defaults written
    uint8_t voice_first_done2;      // +0x0b5 set with +0x0b4; not read
    uint8_t reserved_0b6[0xfa];     // +0x0b6
    uint32_t voice_test_no;         // +0x1b0 voice test: voice number
    uint32_t voice_test_list[2];    // +0x1b4 voice test: chosen list entries
    uint8_t voice_kind_volume[4];   // +0x1bc master, story, mahjong, kinds 2 and 12 (%)
    uint8_t speaker_volume[240];    // +0x1c0 by speaker index (%)
    uint8_t reserved_2b0[4];        // +0x2b0
    // +0x2b4 is described as a u32 but +0x2b5..+0x2b7 are bytes of their own:
    // the flag is its low byte.
    uint8_t disp_time_init;         // +0x2b4 display-time block initialised
    uint8_t disp_time_on[3];        // +0x2b5 fixed display time: calls, talk, skill results
    uint32_t disp_time[3];          // +0x2b8 those display times in 1/60 s
    uint8_t chr_met[256];           // +0x2c4 character met, by speaker index
    uint8_t chr_voice_off[256];     // +0x3c4 character's voice off, by speaker index
    uint32_t fullscreen_kind_b;     // +0x4c4 full screen at the desktop resolution
    uint32_t bicubic;               // +0x4c8 bicubic scaling; 0 = bilinear
    uint32_t return_width;          // +0x4cc window size to return to
    uint32_t return_height;         // +0x4d0
    uint32_t pad_input_off;         // +0x4d4 set to 1 at every start
    uint32_t log_on;                // +0x4d8 operation log LOG.TXT
    uint32_t log_input;             // +0x4dc input words logged each frame
    uint32_t referee_fast;          // +0x4e0 referee fast mode
    uint32_t referee_fast_steps;    // +0x4e4 its steps per frame
    uint32_t run_inactive;          // +0x4e8 keep running while the window is inactive
    uint32_t mes_wait_skip;         // +0x4ec message waits skipped
    int32_t small_quality;          // +0x4f0 below 1280x720 prefer quality to speed
    int32_t sprite_scale_width;     // +0x4f4 third size pair of the display preset
    int32_t sprite_scale_height;    // +0x4f8
    uint32_t desktop_probed;        // +0x4fc desktop shape probed once
    uint32_t preset;                // +0x500 display preset number
    uint32_t desktop_shape;         // +0x504 0 16:9, 3 16:10, 6 4:3
    uint32_t fullscreen_forced;     // +0x508 start in full screen forced
    uint32_t window_mode;           // +0x50c sys_window_mode
    uint32_t screen_width;          // +0x510 back-buffer size
    uint32_t screen_height;         // +0x514
    uint32_t fullscreen_start;      // +0x518 start in full screen (one-shot)
    uint32_t visible_width;         // +0x51c visible size
    uint32_t visible_height;        // +0x520
    uint32_t letterbox;             // +0x524 letterbox on
    uint8_t reserved_528[0x4c4];    // +0x528
    // The hero name; other Parts read two words at +0x9f0 and +0x9f2, inside
    // this span.
    char hero_name[36];             // +0x9ec
    uint8_t reserved_a10[0x48dc];   // +0xa10
    uint8_t cg_seen[512][16];       // +0x52ec gallery: 16 bytes per row
    uint8_t event_seen[0x151c];     // +0x72ec event-seen flags, by event
    uint8_t caps_digest[184];       // +0x8808 copy of the device capabilities
    uint8_t adapter_report[7184];   // +0x88c0 copy of the adapter report
};
TAV_RECORD(sys_file_t, SYS_FILE_SIZE);
TAV_OFFSET(sys_file_t, shot_prefix, 0x014);
TAV_OFFSET(sys_file_t, voice_on, 0x030);
TAV_OFFSET(sys_file_t, menu_auto_call, 0x038);
TAV_OFFSET(sys_file_t, direct_text, 0x03f);
TAV_OFFSET(sys_file_t, script_skip, 0x088);
TAV_OFFSET(sys_file_t, keys, 0x09c);
TAV_OFFSET(sys_file_t, pad_slots_set, 0x0ac);
TAV_OFFSET(sys_file_t, waza_old, 0x0b0);
TAV_OFFSET(sys_file_t, voice_test_random, 0x0b3);
TAV_OFFSET(sys_file_t, voice_test_no, 0x1b0);
TAV_OFFSET(sys_file_t, voice_kind_volume, 0x1bc);
TAV_OFFSET(sys_file_t, speaker_volume, 0x1c0);
TAV_OFFSET(sys_file_t, disp_time_init, 0x2b4);
TAV_OFFSET(sys_file_t, disp_time, 0x2b8);
TAV_OFFSET(sys_file_t, chr_met, 0x2c4);
TAV_OFFSET(sys_file_t, chr_voice_off, 0x3c4);
TAV_OFFSET(sys_file_t, fullscreen_kind_b, 0x4c4);
TAV_OFFSET(sys_file_t, pad_input_off, 0x4d4);
TAV_OFFSET(sys_file_t, mes_wait_skip, 0x4ec);
TAV_OFFSET(sys_file_t, small_quality, 0x4f0);
TAV_OFFSET(sys_file_t, preset, 0x500);
TAV_OFFSET(sys_file_t, window_mode, 0x50c);
TAV_OFFSET(sys_file_t, screen_width, 0x510);
TAV_OFFSET(sys_file_t, fullscreen_start, 0x518);
TAV_OFFSET(sys_file_t, letterbox, 0x524);
TAV_OFFSET(sys_file_t, hero_name, 0x9ec);
TAV_OFFSET(sys_file_t, cg_seen, 0x52ec);
TAV_OFFSET(sys_file_t, event_seen, 0x72ec);
TAV_OFFSET(sys_file_t, caps_digest, 0x8808);
TAV_OFFSET(sys_file_t, adapter_report, 0x88c0);

// The block, for the whole run.
extern sys_file_t sys_file;

// Writes the defaults into a block: all zero, then the values of a new
// installation. Pure: no file is touched (sys_file_default saves).
void sys_file_defaults_fill(sys_file_t& block);
// When valid is 0: zero the block, write the defaults and save the file.
void sys_file_default();
// Creates "TAV_SYS.SAV" with the defaults when it does not exist, reads it
// whole into the block, then initialises the display times once. A file of
// another size or with values no option can take (sys_file_check) is
// refused: it is renamed aside (file_set_aside), the player is told in a box,
// and the block holds the defaults. False when the file exists but can be
// neither read nor set aside: the block then holds the defaults, and the
// player's file must not be written over.
bool sys_file_load();
// Whether size bytes make a system file the game can use: the whole size,
// the valid mark and every option within its range. why says what is wrong
// (in Japanese: the player reads it in the box).
bool sys_file_check(const uint8_t* data, size_t size, std::string& why);
// Saves the block whole; 1 when written.
int sys_file_save();
