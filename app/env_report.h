// The environment: which display presets the adapter can show, the desktop's
// shape, and the support report ("環境.TXT") with its dialog.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// Adapter modes of 16 and 32 bits per pixel of each preset's back-buffer
// size (row 0 always counts one of each).
extern int disp_mode_count16[20], disp_mode_count32[20];

// 0 16:9, 3 16:10, 6 4:3 for a desktop of w x h.
uint32_t desktop_shape_of(int32_t w, int32_t h);
// Fills the support tables from the adapter's modes and stores the desktop
// shape (+0x504); the first probe of an installation also sets the preset to
// row 0.
void display_probe();

void cpu_info_get(char* name, size_t name_size, char* ident, size_t ident_size, char* mhz, size_t mhz_size);
INT_PTR kankyo_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam);
// Writes the report; 1 when the file was written, 0 when it could not be made.
int env_report_write(const char* path);
