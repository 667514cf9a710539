// The game's Win32 dialogs and the choices they turn into settings.
#pragma once

#include <windows.h>

#include <cstdint>

// What the screenshot dialog's OK makes of its fields: the stored prefix
// (its first four bytes, cut on a character boundary, with characters that
// would leave the game folder or are not allowed in a file name made "_"),
// the file "<prefix><number, 4 digits>.png", and the number stored for the
// next shot (raised by one with automatic numbering, 9999 wrapping to 0).
struct shot_choice {
    char prefix[8];
    uint32_t number;
    uint32_t next;
    char file[32];
};
shot_choice shot_choice_make(const char* prefix_edit, uint32_t number, bool auto_number);

// The boot dialog ("VLT_KIDOU_EX", no owner): the display format and the
// start switches. kidou_accepted is 1 once OK stored the choice.
extern int kidou_accepted;
INT_PTR kidou_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam);
// The preset buttons in dialog order and the preset row each chooses.
struct kidou_button {
    int id;
    int row;
};
extern const kidou_button kidou_buttons[18];

// The configuration dialog: the variant by the installed data sets, and its
// per-character voice switches (control 2000 + n for the nth speaker index).
const char* config_dlg_template();
int config_voice_count();
int config_voice_speaker(int n);
int config_dlg_open(HWND parent);
INT_PTR config_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam);

INT_PTR shot_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam);
INT_PTR mjauto_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam);
INT_PTR version_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam);

// The confirmations; each answer word is 0 at the start and 1 on OK.
extern int title_answer, gameend_answer, giveup_answer;
int title_dlg_open(HWND parent);
int gameend_dlg_open(HWND parent);
INT_PTR giveup_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam);
