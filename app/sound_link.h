// What the sound services (effects, music, voices) read from the rest of the
// application: system-file fields, resource labels of the data archives, the
// activation flag and the frame's logic time. Kept in one narrow place; the
// definitions forward to the system file, the archives and the main loop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// System-file fields the sound services read (offsets in the file).
constexpr uint32_t SYS_BGM_VOLUME = 0x008;        // u32 0..10
constexpr uint32_t SYS_VOICE_VOLUME = 0x00c;      // u32 0..10
constexpr uint32_t SYS_SE_VOLUME = 0x010;         // u32 0..10
constexpr uint32_t SYS_VOICE_ON = 0x030;          // u8
constexpr uint32_t SYS_BGM_ON = 0x031;            // u8
constexpr uint32_t SYS_SE_ON = 0x032;             // u8
constexpr uint32_t SYS_VOICE_KIND_VOLUME = 0x1bc; // u8 x4: master, kinds 1/11, kind 0, kinds 2/12
constexpr uint32_t SYS_SPEAKER_VOLUME = 0x1c0;    // u8 by speaker index
constexpr uint32_t SYS_CHR_VOICE_OFF = 0x3c4;     // u8 by speaker index
constexpr uint32_t SYS_RUN_INACTIVE = 0x4e8;      // u32

uint32_t snd_sys_u32(uint32_t offset);
uint8_t snd_sys_u8(uint32_t offset);

// A resource label: whether it exists and the byte size of its data; its data
// loaded into a caller's buffer of at least that size.
bool snd_label_find(const char* label, uint32_t* size);
bool snd_label_load(const char* label, void* buffer);

// The application's activation flag, and the logic time of the current frame
// in units of 1/960 s.
bool snd_app_active();
int snd_logic_tick();

// Debug prints (they show nothing in this program).
void snd_debug_print(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Tests: set system-file fields, define labels, drive activation and time.
void snd_sys_set_u32(uint32_t offset, uint32_t value);
void snd_sys_set_u8(uint32_t offset, uint8_t value);
void snd_label_define(const char* label, const std::vector<uint8_t>& data);
void snd_label_clear();
void snd_app_active_set(bool active);
void snd_logic_tick_set(int tick);
