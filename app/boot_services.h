// The start-up services around the boot: the version text, the registry value
// GAMEPATH, the Windows version text, the installed data sets, the fatal
// error box and the boot choice of display format.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

constexpr const char* GAMEPATH_KEY = "Software\\Corvale\\TAV";

extern char g_VersionText[256];
extern uint32_t add_flags[32];

void version_text_set();
// The stored GAMEPATH into out (at most out_size - 1 bytes, always
// terminated; empty when absent). Answers the registry error of opening the key.
LONG reg_gamepath_get(const char* key, char* out, size_t out_size);
void reg_gamepath_set(const char* key, const char* folder);
void win_ver_text(char* out, size_t out_size);
void data_set_check();
void fatal_error(const char* text);

// The display presets of the boot choice.
struct kidou_preset_row {
    int32_t width, height, mode, full_start, visible_w, visible_h, third_w, third_h;
};
extern const kidou_preset_row kidou_preset[20];
// Stores a display preset as the boot dialog's OK does: the preset number
// (+0x500; a row outside the table is row 0) and, from its row, the
// back-buffer, window mode, start-in-full-screen, visible and third sizes
// and the letterbox switch.
void kidou_preset_apply(int row);
