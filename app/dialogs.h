// The game's Win32 dialogs and the choices they turn into settings.
#pragma once

#include <windows.h>

#include <cstddef>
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

// The debug build's tools (menu bar "MENU_SYS_DB"). The mahjong page
// ("VLT_DB_MJ") shows nothing and only closes. The voice test
// ("VLT_DBV_EX_V3") plays the label made of a speaker, a kind of line and a
// number, and edits the four kind volumes (an empty edit gives 100).
INT_PTR db_mj_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam);
INT_PTR voice_test_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam);
// The voice test's kinds of line, in list order.
constexpr int VOICE_TEST_KINDS = 5;
// The speaker of list entry n: the nth speaker index with a code name
// (entries from 0), or 0 when there is no such entry.
int voice_test_speaker(int n);
int voice_test_speaker_count();
// The label of a speaker entry, a kind entry and a number (1..999), as
// "VID_MJ_%s_%03d", "VID_VLS_%s_A_%03d", "VID_VLR_%s_A_%03d",
// "VID_VLH_%s_B_%03d" or "VID_VLW_%s_B_%03d" by kind; false (out empty)
// for an entry outside its list.
bool voice_test_label(char* out, size_t cap, int speaker_entry, int kind, uint32_t number);
