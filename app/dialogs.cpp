// The game's Win32 dialogs and the choices they turn into settings.
#include "app/dialogs.h"

#include "app/bgm.h"
#include "app/boot_services.h"
#include "app/env_report.h"
#include "app/rand.h"
#include "app/sys_file.h"
#include "app/voice.h"
#include "flow/content.h"
#include "platform/game3d.h"
#include "platform/sjis.h"
#include "platform/startup.h"

#include <d3dx9tex.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

}  // namespace

// Moves settings between the system file and dialog controls. A settings dialog fills its controls
// from sys_file on WM_INITDIALOG; OK reads them back and saves the file, while Cancel closes
// without saving. The confirmations touch no settings and leave their result in a global answer
// word instead. The configuration dialog depends on the content flags, so data_set_check has to
// run before it is opened. Screenshot naming and voice labels are built by plain functions without
// a window, which the dialog procedures call with the values they read.
shot_choice shot_choice_make(const char* prefix_edit, uint32_t number, bool auto_number)
{
    // The zeroed struct terminates the prefix: at most 4 of its 8 bytes are written below.
    shot_choice c{};
    const char* in = prefix_edit ? prefix_edit : "";
    size_t n = 0;
    while (in[n] && n < 4) {
        const unsigned char b = static_cast<unsigned char>(in[n]);
        // With three bytes taken, a double-byte character would need bytes 4 and 5, so "abc"
        // followed by one stops at "abc". A lead byte at the very end of the text is dropped too.
        if (sjis_lead(b)) {
            // A double-byte character is kept whole or not at all; its second
            // byte may look like '\' or '|' and is left alone.
            if (n + 2 > 4 || !in[n + 1])
                break;
            c.prefix[n] = in[n];
            c.prefix[n + 1] = in[n + 1];
            n += 2;
            continue;
        }
        // The loop has already ruled out b == 0, which strchr would find as the end of its list. A
        // dot is refused only in first place: ".x" becomes "_x", while "a.b" stays.
        const bool bad = std::strchr("\\/:*?\"<>|", b) != nullptr || b < 0x20 || (n == 0 && b == '.');
        c.prefix[n] = bad ? '_' : in[n];
        n += 1;
    }
    // The remainder keeps the number to four digits, so the name never needs more than 13 bytes
    // with its terminator. 12345 is saved as 2345, and with automatic numbering 2346 is next.
    c.number = number % 10000;
    c.next = auto_number ? (c.number + 1) % 10000 : c.number;
    std::snprintf(c.file, sizeof c.file, "%s%04u.png", c.prefix, unsigned(c.number));
    return c;
}

// ---- the procedures ---------------------------------------------------------------

int kidou_accepted;
int title_answer, gameend_answer, giveup_answer;

// Rows 3 and 6 of the preset table have no button. The first entry doubles as the fallback choice
// in kidou_open.
const kidou_button kidou_buttons[18] = {
    {1039, 0},  {1033, 1},  {1034, 2},  {1040, 4},  {1041, 5},  {1037, 7},  {1038, 8},  {1042, 9},  {1043, 10},
    {1044, 11}, {1045, 12}, {1046, 13}, {1048, 14}, {1050, 15}, {1047, 16}, {1049, 17}, {1052, 18}, {1053, 19},
};

namespace {

bool checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }
void check(HWND dlg, int id, bool on) { CheckDlgButton(dlg, id, on ? BST_CHECKED : BST_UNCHECKED); }

// Whether the adapter can show a row's back-buffer size at 32 bits.
bool row_supported(int row) { return disp_mode_count32[row] > 0; }

void kidou_open(HWND dlg)
{
    // Comes ahead of every read of the desktop size, its shape and the display mode counts below.
    display_probe();
    kidou_accepted = 0;
    check(dlg, 1051, sys_file.fullscreen_forced != 0);
    check(dlg, 1077, sys_file.mode16 != 0);
    check(dlg, 1078, sys_file.direct_text != 0);
    check(dlg, 1079, sys_file.log_on != 0);
    check(dlg, 1080, sys_file.small_quality != 0);
    // CheckRadioButton clears every other button with an id from 1110 to 1114, which takes in 1112
    // and 1113. The second group must therefore be set afterwards, or its mark would be lost.
    CheckRadioButton(dlg, 1110, 1114, sys_file.fullscreen_kind_b ? 1114 : 1110);
    CheckRadioButton(dlg, 1112, 1113, sys_file.bicubic ? 1113 : 1112);
    static const char* const kShapes[] = {
        "現在の解像度は、%d x %d です。４：３のスクエア型のモニターみたいです。",
        "現在の解像度は、%d x %d です。１６：９のワイド型のモニターみたいです",
        "現在の解像度は、%d x %d です。１６：１０のワイド型のモニターみたいです",
        "現在の解像度は、%d x %d です。予想外のモニターみたいです",
    };
    const uint32_t shape = sys_file.desktop_shape;
    // Each sentence takes the same two integers, width and height, so any of them can serve as the
    // format.
    const char* format = shape == 6 ? kShapes[0] : shape == 0 ? kShapes[1] : shape == 3 ? kShapes[2] : kShapes[3];
    char text[256];
    std::snprintf(text, sizeof text, format, static_cast<int>(g_DesktopWidth), static_cast<int>(g_DesktopHeight));
    SetDlgItemTextA(dlg, 1036, text);
    // Rows from 9 up are offered on any adapter; the lower ones need a 32-bit mode of their size.
    // This has to come before the next loop, which asks whether a button is enabled.
    for (const kidou_button& b : kidou_buttons)
        EnableWindow(GetDlgItem(dlg, b.id), b.row >= 9 || row_supported(b.row));
    // The stored preset's button when it can be chosen, else the first; a
    // preset number outside the table (a damaged file) chooses the first.
    int chosen = kidou_buttons[0].id;
    // A stored preset of 3 or 6 matches no button, so the first one, 1039, stays chosen.
    for (const kidou_button& b : kidou_buttons)
        if (sys_file.preset < 20 && b.row == static_cast<int>(sys_file.preset) && IsWindowEnabled(GetDlgItem(dlg, b.id)))
            chosen = b.id;
    for (const kidou_button& b : kidou_buttons)
        check(dlg, b.id, b.id == chosen);
}

void kidou_ok(HWND dlg)
{
    // Row 0 stands if no button is marked.
    int row = 0;
    for (const kidou_button& b : kidou_buttons)
        if (checked(dlg, b.id))
            row = b.row;
    sys_file.preset = static_cast<uint32_t>(row);
    sys_file.fullscreen_forced = checked(dlg, 1051);
    sys_file.mode16 = checked(dlg, 1077);
    sys_file.direct_text = checked(dlg, 1078);
    sys_file.log_on = checked(dlg, 1079);
    sys_file.small_quality = checked(dlg, 1080);
    sys_file.fullscreen_kind_b = checked(dlg, 1114);
    sys_file.bicubic = checked(dlg, 1113);
    // Writes fullscreen_start from the table, so the override below has to follow it.
    kidou_preset_apply(row);
    // The table holds 0 for start in full screen in all rows from 9 up. With row 13 (1600 x 900)
    // and box 1051 ticked, the start becomes full screen only if the adapter lists a 32-bit mode
    // for that row.
    if (row >= 9 && sys_file.fullscreen_forced)
        sys_file.fullscreen_start = row_supported(row) ? 1 : 0;
    sys_file_save();
    kidou_accepted = 1;
}

}  // namespace

INT_PTR kidou_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG: kidou_open(dlg); return TRUE;
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK) {
            kidou_ok(dlg);
            EndDialog(dlg, IDOK);
        } else if (LOWORD(wparam) == IDCANCEL) {
            kidou_accepted = 0;
            EndDialog(dlg, IDCANCEL);
        }
        return TRUE;
    default: return FALSE;
    }
}

// ---- configuration ------------------------------------------------------------------

const char* config_dlg_template()
{
    // Data set A alone changes nothing here: without set B the plain template is used.
    // config_voice_count makes the same tests, so the templates go with 40, 52 and 80 voice boxes;
    // change both functions together.
    if (!add_flags[1])
        return "VLT_CONFIG_EX";
    return add_flags[0] ? "VLT_CONFIG_EX_V3" : "VLT_CONFIG_EX_V2";
}

int config_voice_count()
{
    if (!add_flags[1])
        return 40;
    return add_flags[0] ? 80 : 52;
}

// The speakers listed, in order: speaker indices 1..n of the cast.
int config_voice_speaker(int n) { return n + 1; }

namespace {

// Pairs a slider with its setting through a member pointer, so that opening and OK walk one list
// and cannot get out of step.
struct slider_field {
    int id;
    uint32_t sys_file_t::*field;
};
constexpr slider_field kSliders[] = {
    {1006, &sys_file_t::voice_volume}, {1008, &sys_file_t::bgm_volume},   {1010, &sys_file_t::se_volume},
    {1017, &sys_file_t::mes_speed},    {1012, &sys_file_t::mes_auto_speed},
};
// The position in this list is the stored value of yaku_voice.
constexpr int kYakuRadios[4] = {1011, 1013, 1014, 1015};
// These three lists run in parallel: entry i of each belongs to disp_time[i] and disp_time_on[i].
constexpr int kTimeEdits[3] = {1064, 1065, 1068};
constexpr int kTimeSpins[3] = {1066, 1067, 1069};
constexpr int kTimeChecks[3] = {1059, 1060, 1061};

void config_open(HWND dlg)
{
    for (const slider_field& s : kSliders) {
        // A trackbar keeps its position within its range, so a stored value above 10 shows as 10
        // and is stored as 10 on OK.
        SendDlgItemMessageA(dlg, s.id, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
        SendDlgItemMessageA(dlg, s.id, TBM_SETPOS, TRUE, static_cast<LPARAM>(sys_file.*s.field));
    }
    // Box 2000 is speaker 1, box 2001 speaker 2, and so on; config_ok uses the same mapping in
    // reverse.
    for (int n = 0; n < config_voice_count(); ++n) {
        const int speaker = config_voice_speaker(n);
        const char* name = speaker < CHR_ID_COUNT ? chr_name_tbl[speaker] : nullptr;
        // A character not met yet is shown as question marks, as is one without a name, but the
        // voice switch works all the same.
        SetDlgItemTextA(dlg, 2000 + n, sys_file.chr_met[speaker] && name && *name ? name : "？？？？");
        // The sense is turned round: a tick means the voice is heard, while the file stores "off".
        // config_ok turns it back.
        check(dlg, 2000 + n, sys_file.chr_voice_off[speaker] == 0);
    }
    for (int i = 0; i < 3; ++i) {
        SetDlgItemInt(dlg, kTimeEdits[i], sys_file.disp_time[i], FALSE);
        SendDlgItemMessageA(dlg, kTimeSpins[i], UDM_SETRANGE, 0, MAKELPARAM(0, 9999));
        check(dlg, kTimeChecks[i], sys_file.disp_time_on[i] != 0);
    }
    // These three boxes mean "off", so a tick stands for a 0 in the file.
    check(dlg, 1005, !sys_file.voice_on);
    check(dlg, 1007, !sys_file.bgm_on);
    check(dlg, 1009, !sys_file.se_on);
    check(dlg, 1016, sys_file.mes_instant != 0);
    // A stored value above 3 marks no button; config_ok then finds none checked and leaves the
    // value alone.
    for (int i = 0; i < 4; ++i)
        check(dlg, kYakuRadios[i], sys_file.yaku_voice == static_cast<uint32_t>(i));
    check(dlg, 1073, sys_file.run_inactive != 0);
    check(dlg, 1074, sys_file.waza_old != 0);
    // Same order as in kidou_open: the wide id range first, since it also clears 1112 and 1113.
    CheckRadioButton(dlg, 1110, 1114, sys_file.fullscreen_kind_b ? 1114 : 1110);
    CheckRadioButton(dlg, 1112, 1113, sys_file.bicubic ? 1113 : 1112);
}

void config_ok(HWND dlg)
{
    sys_file.mes_instant = checked(dlg, 1016);
    sys_file.voice_on = !checked(dlg, 1005);
    if (!checked(dlg, 1007)) {
        // The old state is kept before it is overwritten, so the music restarts only on a change
        // from off to on. If it was on already, pressing OK leaves the playing piece alone.
        const bool was_off = !sys_file.bgm_on;
        sys_file.bgm_on = 1;
        if (was_off)
            bgm_replay();
    } else if (sys_file.bgm_on) {
        bgm_stop();  // the piece's name stays for a later replay
        sys_file.bgm_on = 0;
    }
    sys_file.se_on = !checked(dlg, 1009);
    for (const slider_field& s : kSliders)
        sys_file.*s.field = static_cast<uint32_t>(SendDlgItemMessageA(dlg, s.id, TBM_GETPOS, 0, 0));
    sys_file.fullscreen_kind_b = checked(dlg, 1114);
    sys_file.bicubic = checked(dlg, 1113);
    for (int i = 0; i < 4; ++i)
        if (checked(dlg, kYakuRadios[i]))
            sys_file.yaku_voice = static_cast<uint32_t>(i);
    // No control here stands for these two; each OK sets them to 0.
    sys_file.replay_option[0] = 0;
    sys_file.replay_option[1] = 0;
    sys_file.run_inactive = checked(dlg, 1073);
    sys_file.waza_old = checked(dlg, 1074);
    for (int i = 0; i < 3; ++i)
        sys_file.disp_time_on[i] = checked(dlg, kTimeChecks[i]);
    for (int n = 0; n < config_voice_count(); ++n)
        sys_file.chr_voice_off[config_voice_speaker(n)] = checked(dlg, 2000 + n) ? 0 : 1;
    for (int i = 0; i < 3; ++i) {
        BOOL valid = FALSE;
        // An empty edit, or text that is not an unsigned number, leaves valid at FALSE, and the
        // earlier time is kept.
        const UINT v = GetDlgItemInt(dlg, kTimeEdits[i], &valid, FALSE);
        // A time the check of the file would refuse is no valid number.
        if (valid && v <= SYS_DISP_TIME_MAX)
            sys_file.disp_time[i] = v;
    }
    sys_file_save();
}

}  // namespace

INT_PTR config_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG: config_open(dlg); return TRUE;
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK) {
            // EndDialog only marks the dialog for closing; the window is destroyed after this
            // procedure returns, so config_ok can still read the controls.
            EndDialog(dlg, IDOK);
            config_ok(dlg);
        } else if (LOWORD(wparam) == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
        }
        return TRUE;
    default: return FALSE;
    }
}

int config_dlg_open(HWND parent)
{
    // A null module means the resources of the running executable. The result is IDOK or IDCANCEL
    // from EndDialog, or -1 if the dialog could not be made.
    return static_cast<int>(DialogBoxParamA(nullptr, config_dlg_template(), parent, config_dlg_proc, 0));
}

// ---- screenshot, automation, version --------------------------------------------------

INT_PTR shot_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG: {
        // One byte longer than the stored field, so a prefix that fills the field without a
        // terminator still ends properly.
        char prefix[sizeof sys_file.shot_prefix + 1] = {};
        std::memcpy(prefix, sys_file.shot_prefix, sizeof sys_file.shot_prefix);
        SetDlgItemTextA(dlg, 1027, prefix);
        SetDlgItemInt(dlg, 1028, sys_file.shot_number, FALSE);
        check(dlg, 1029, sys_file.shot_auto_number != 0);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK) {
            char edit[64] = {};
            GetDlgItemTextA(dlg, 1027, edit, sizeof edit);
            // Text that is no number gives 0, so the shot is then named with 0000.
            const uint32_t number = GetDlgItemInt(dlg, 1028, nullptr, FALSE);
            const bool auto_number = checked(dlg, 1029);
            EndDialog(dlg, IDOK);
            const shot_choice c = shot_choice_make(edit, number, auto_number);
            // Without a back buffer no picture is written, but the prefix and the next number are
            // still stored.
            if (g_pBackBuffer)
                D3DXSaveSurfaceToFileA(c.file, D3DXIFF_PNG, g_pBackBuffer, nullptr, nullptr);
            // Cleared first, so that no tail of a longer old prefix remains; the smaller of the
            // two sizes bounds the copy.
            std::memset(sys_file.shot_prefix, 0, sizeof sys_file.shot_prefix);
            std::memcpy(sys_file.shot_prefix, c.prefix, std::min(sizeof sys_file.shot_prefix, sizeof c.prefix));
            sys_file.shot_auto_number = auto_number;
            sys_file.shot_number = c.next;
            sys_file_save();
        } else if (LOWORD(wparam) == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
        }
        return TRUE;
    default: return FALSE;
    }
}

namespace {
constexpr int kAutoBoxes[8] = {1030, 1287, 1019, 1289, 1290, 1020, 1291, 1292};
// Maps box i to its setting by reference, for reading and writing alike: 0 is the riichi switch, 1
// to 3 are menu_auto_self[0..2], 4 to 7 are menu_auto_call[0..3]. Box 6, for example, is
// menu_auto_call[2]. The order must match kAutoBoxes.
uint8_t& auto_field(int i)
{
    if (i == 0)
        return sys_file.riichi_auto_discard;
    if (i < 4)
        return sys_file.menu_auto_self[i - 1];
    return sys_file.menu_auto_call[i - 4];
}
}  // namespace

INT_PTR mjauto_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        for (int i = 0; i < 8; ++i)
            check(dlg, kAutoBoxes[i], auto_field(i) != 0);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK) {
            for (int i = 0; i < 8; ++i)
                auto_field(i) = checked(dlg, kAutoBoxes[i]);
            sys_file_save();
            EndDialog(dlg, IDOK);
        } else if (LOWORD(wparam) == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
        }
        return TRUE;
    default: return FALSE;
    }
}

namespace {
// A page that only shows: OK or Cancel closes it.
INT_PTR close_proc(HWND dlg, UINT msg, WPARAM wparam)
{
    // Both callers answer WM_INITDIALOG themselves before passing the rest on here.
    if (msg != WM_COMMAND)
        return FALSE;
    if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)
        EndDialog(dlg, LOWORD(wparam));
    return TRUE;
}
}  // namespace

INT_PTR version_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM)
{
    if (msg == WM_INITDIALOG) {
        SetDlgItemTextA(dlg, 1000, g_VersionText);
        return TRUE;
    }
    return close_proc(dlg, msg, wparam);
}

// ---- the debug tools -------------------------------------------------------------------

INT_PTR db_mj_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM)
{
    // It has nothing to do; closing is all it answers, so it cannot hold
    // the game in a page that never ends.
    return msg == WM_INITDIALOG ? TRUE : close_proc(dlg, msg, wparam);
}

// Counts by the same test voice_test_speaker uses, so entries 0 to count - 1 are exactly those
// that find a speaker.
int voice_test_speaker_count()
{
    int n = 0;
    for (int i = 1; i <= CHR_CODE_MAX; ++i)
        n += chr_code_tbl[i][0] != '\0';
    return n;
}

int voice_test_speaker(int n)
{
    // n goes down only at an index that has a code, because the test before && skips the
    // decrement. With codes at 1, 3 and 4, entry 1 passes index 1, skips 2 and returns 3. The
    // search starts at 1, which leaves 0 free to mean "none"; a negative n ends it at once.
    for (int i = 1; i <= CHR_CODE_MAX && n >= 0; ++i)
        if (chr_code_tbl[i][0] && n-- == 0)
            return i;
    return 0;
}

bool voice_test_label(char* out, size_t cap, int speaker_entry, int kind, uint32_t number)
{
    // The order of these forms is the kind number and must match the names in voice_test_names. A
    // code "ABC" with kind 1 and number 7 gives "VID_VLS_ABC_A_007".
    static const char* const forms[VOICE_TEST_KINDS] = {"VID_MJ_%.16s_%03u", "VID_VLS_%.16s_A_%03u",
                                                        "VID_VLR_%.16s_A_%03u", "VID_VLH_%.16s_B_%03u",
                                                        "VID_VLW_%.16s_B_%03u"};
    // Emptied before the checks, since voice_test_play goes by an empty label and not by the
    // returned value.
    if (cap)
        out[0] = '\0';
    const int speaker = voice_test_speaker(speaker_entry);
    if (!speaker || kind < 0 || kind >= VOICE_TEST_KINDS || !cap)
        return false;
    // At most 16 characters of the code are used and the number is cut to three digits, 1234
    // becoming 234, so a label never exceeds 30 characters.
    std::snprintf(out, cap, forms[kind], chr_code_tbl[speaker], unsigned(number % 1000));
    return true;
}

namespace {

constexpr int kVoiceSpeaker = 1201, kVoiceSpeakerName = 1202, kVoiceKind = 1203, kVoiceKindName = 1204;
constexpr int kVoiceNumber = 1205, kVoiceRandom = 1206, kVoicePlay = 1207, kVoiceLabel = 1208;
constexpr int kVoiceVolumes[4] = {1210, 1211, 1212, 1213};

// The chosen entries shown beside their sliders.
void voice_test_names(HWND dlg)
{
    const int speaker = voice_test_speaker(int(SendDlgItemMessageA(dlg, kVoiceSpeaker, TBM_GETPOS, 0, 0)));
    char text[64];
    std::snprintf(text, sizeof text, "%d %.16s", speaker, speaker ? chr_code_tbl[speaker] : "");
    SetDlgItemTextA(dlg, kVoiceSpeakerName, text);
    static const char* const kinds[VOICE_TEST_KINDS] = {"MJ", "VLS", "VLR", "VLH", "VLW"};
    const int kind = int(SendDlgItemMessageA(dlg, kVoiceKind, TBM_GETPOS, 0, 0));
    SetDlgItemTextA(dlg, kVoiceKindName, kind >= 0 && kind < VOICE_TEST_KINDS ? kinds[kind] : "");
}

// The test fields from the controls (the number drawn anew when random).
void voice_test_take(HWND dlg)
{
    // This is the slider's list entry, not the speaker index; voice_test_speaker translates it
    // when a label is made.
    sys_file.voice_test_list[0] = uint32_t(SendDlgItemMessageA(dlg, kVoiceSpeaker, TBM_GETPOS, 0, 0));
    sys_file.voice_test_list[1] = uint32_t(SendDlgItemMessageA(dlg, kVoiceKind, TBM_GETPOS, 0, 0));
    sys_file.voice_test_random = checked(dlg, kVoiceRandom);
    BOOL valid = FALSE;
    const UINT number = GetDlgItemInt(dlg, kVoiceNumber, &valid, FALSE);
    if (valid)
        sys_file.voice_test_no = number;
}

void voice_test_open(HWND dlg)
{
    const int speakers = voice_test_speaker_count();
    // With 30 speakers the slider runs from 0 to 29; with none it stays at 0 rather than going to
    // -1.
    SendDlgItemMessageA(dlg, kVoiceSpeaker, TBM_SETRANGE, TRUE, MAKELPARAM(0, speakers > 0 ? speakers - 1 : 0));
    SendDlgItemMessageA(dlg, kVoiceSpeaker, TBM_SETPOS, TRUE, LPARAM(sys_file.voice_test_list[0]));
    SendDlgItemMessageA(dlg, kVoiceKind, TBM_SETRANGE, TRUE, MAKELPARAM(0, VOICE_TEST_KINDS - 1));
    SendDlgItemMessageA(dlg, kVoiceKind, TBM_SETPOS, TRUE, LPARAM(sys_file.voice_test_list[1]));
    SetDlgItemInt(dlg, kVoiceNumber, sys_file.voice_test_no, FALSE);
    check(dlg, kVoiceRandom, sys_file.voice_test_random != 0);
    for (int i = 0; i < 4; ++i)
        SetDlgItemInt(dlg, kVoiceVolumes[i], sys_file.voice_kind_volume[i], FALSE);
    // Reads the sliders back, so it has to come after their positions are set.
    voice_test_names(dlg);
}

void voice_test_play(HWND dlg)
{
    voice_test_take(dlg);
    uint32_t number = sys_file.voice_test_no;
    // The draw gives 1 to 9: a random value of 20 leaves 2 and becomes 3. It is used for this
    // label only; the number in the edit and in the file stays as it was.
    if (sys_file.voice_test_random)
        number = rand_get() % 9 + 1;
    char label[64];
    voice_test_label(label, sizeof label, int(sys_file.voice_test_list[0]), int(sys_file.voice_test_list[1]), number);
    voice_test_names(dlg);
    SetDlgItemTextA(dlg, kVoiceLabel, label);
    if (label[0])
        voice_play(label);
}

void voice_test_ok(HWND dlg)
{
    voice_test_take(dlg);
    for (int i = 0; i < 4; ++i) {
        BOOL valid = FALSE;
        const UINT v = GetDlgItemInt(dlg, kVoiceVolumes[i], &valid, FALSE);
        // Limited before the cast to a byte: 300 becomes 255, where the bare cast would give 44.
        sys_file.voice_kind_volume[i] = uint8_t(valid ? std::min(v, 255u) : 100u);
    }
    sys_file_save();
}

}  // namespace

INT_PTR voice_test_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG: voice_test_open(dlg); return TRUE;
    case WM_COMMAND:
        if (LOWORD(wparam) == kVoicePlay) {
            // Playing leaves the dialog open and the file unsaved, though the fields taken for the
            // test already stand in sys_file.
            voice_test_play(dlg);
        } else if (LOWORD(wparam) == IDOK) {
            voice_test_ok(dlg);
            EndDialog(dlg, IDOK);
        } else if (LOWORD(wparam) == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
        }
        return TRUE;
    default: return FALSE;
    }
}

// ---- the confirmations -----------------------------------------------------------------

namespace {
// One shape for the three: the answer word is 0 at the start, 1 on OK.
INT_PTR answer_proc(int& answer, HWND dlg, UINT msg, WPARAM wparam)
{
    switch (msg) {
    // Resets the word at each opening, so an OK from an earlier time is not taken for a new one.
    case WM_INITDIALOG: answer = 0; return TRUE;
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK) {
            answer = 1;
            EndDialog(dlg, IDOK);
        } else if (LOWORD(wparam) == IDCANCEL) {
            answer = 0;
            EndDialog(dlg, IDCANCEL);
        }
        return TRUE;
    default: return FALSE;
    }
}
// A dialog procedure has a fixed signature with no place for the answer word, so each confirmation
// binds its own in a thin wrapper.
INT_PTR title_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM) { return answer_proc(title_answer, dlg, msg, wparam); }
INT_PTR gameend_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM)
{
    return answer_proc(gameend_answer, dlg, msg, wparam);
}
}  // namespace

INT_PTR giveup_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM) { return answer_proc(giveup_answer, dlg, msg, wparam); }

int title_dlg_open(HWND parent)
{
    // The answer is left in title_answer as well. If the dialog cannot be made, its procedure
    // never runs and that word keeps its earlier value, while the result here is -1.
    return static_cast<int>(DialogBoxParamA(nullptr, "TITLE", parent, title_dlg_proc, 0));
}

int gameend_dlg_open(HWND parent)
{
    return static_cast<int>(DialogBoxParamA(nullptr, "VLT_GAMEEND", parent, gameend_dlg_proc, 0));
}
