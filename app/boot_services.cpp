// Start-up services: version text, GAMEPATH, Windows version, data sets, the
// fatal error box and the boot choice. Owns the version text and the
// installed-content flags.
#include "app/boot_services.h"

#include "app/file_io.h"
#include "app/sys_file.h"
#include "platform/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/utsname.h>

// Fills start-up state from outside sources and passes it on through globals. The version text and
// content flags hold zeros until their setters run, and the configuration dialog picks its variant
// from those flags. The registry pair works on one value under a key the caller names, creating
// the key if absent. Display presets travel from a constant table into the system file.
char g_VersionText[256];
uint32_t add_flags[32];

// The row index is itself the stored preset number, and kidou_preset_apply treats rows from 9 up
// differently, so a row inserted in the middle would change what saved settings and the boot
// buttons mean.
const kidou_preset_row kidou_preset[20] = {
    {1280, 720, 0, 0, 1280, 720, 1280, 720},   {1280, 720, 1, 0, 1280, 720, 1280, 720},
    {1280, 720, 1, 1, 1280, 720, 1280, 720},   {1280, 720, 0, 0, 1280, 720, 1280, 720},
    {1280, 800, 1, 0, 1280, 720, 1280, 720},   {1280, 800, 1, 1, 1280, 720, 1280, 720},
    {1280, 1024, 0, 0, 1280, 720, 1280, 720},  {1280, 1024, 1, 0, 1280, 720, 1280, 720},
    {1280, 1024, 1, 1, 1280, 720, 1280, 720},  {1280, 720, 3, 0, 640, 360, 640, 360},
    {1280, 720, 3, 0, 800, 450, 800, 450},     {1280, 720, 3, 0, 1024, 576, 1024, 576},
    {1440, 900, 2, 0, 1440, 810, 1440, 810},   {1600, 900, 2, 0, 1600, 900, 1600, 900},
    {1600, 1200, 2, 0, 1600, 900, 1600, 900},  {1680, 1050, 2, 0, 1680, 1050, 1680, 1050},
    {1920, 1080, 2, 0, 1920, 1080, 1920, 1080}, {1920, 1200, 2, 0, 1920, 1080, 1920, 1080},
    {2560, 1440, 2, 0, 2560, 1440, 2560, 1440}, {2560, 1600, 2, 0, 2560, 1440, 2560, 1440},
};

void version_text_set()
{
    std::memset(g_VersionText, 0, sizeof g_VersionText);
    std::snprintf(g_VersionText, sizeof g_VersionText, "%s", "Ostrany麻雀 Version 2.11");
}

LONG reg_gamepath_get(const char* key, char* out, size_t out_size)
{
    if (out && out_size)
        out[0] = '\0';
    HKEY hkey = nullptr;
    DWORD disposition = 0;
    const LONG opened = RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                                        nullptr, &hkey, &disposition);
    if (opened != ERROR_SUCCESS)
        return opened;
    char name[64];
    for (DWORD i = 0;; ++i) {
        DWORD name_size = sizeof name;
        DWORD data_size = 0;
        DWORD type = 0;
        // Asks only for the name, type and data size. A name too long for 64 bytes gives an error
        // other than the end mark and is passed over.
        LONG r = RegEnumValueA(hkey, i, name, &name_size, nullptr, &type, nullptr, &data_size);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        if (r != ERROR_SUCCESS || std::strcmp(name, "GAMEPATH") != 0)
            continue;
        // A registry string may be stored without its terminator, so one zero byte is kept behind
        // the data.
        std::vector<BYTE> data(data_size + 1, 0);
        // The first call replaced name_size with the length of the name, so the full buffer size
        // is set again.
        name_size = sizeof name;
        r = RegEnumValueA(hkey, i, name, &name_size, nullptr, &type, data.data(), &data_size);
        if (r != ERROR_SUCCESS)
            break;
        // The value is taken up to 256 bytes, and never past the caller's buffer.
        if (data.size() > 257)
            data[256] = 0;
        if (out && out_size)
            std::snprintf(out, out_size, "%s", reinterpret_cast<const char*>(data.data()));
        break;
    }
    RegCloseKey(hkey);
    return ERROR_SUCCESS;
}

void reg_gamepath_set(const char* key, const char* folder)
{
    HKEY hkey = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &hkey,
                        &disposition) != ERROR_SUCCESS)
        return;
    const char* text = folder ? folder : "";
    RegSetValueExA(hkey, "GAMEPATH", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   static_cast<DWORD>(std::strlen(text)));
    RegCloseKey(hkey);
}

void win_ver_text(char* out, size_t out_size)
{
    // This system is not Windows: the kernel's name and release stand in.
    utsname u{};
    int major = 0, minor = 0, build = 0;
    // If uname fails, the zeroed struct leads to the fallback name and 0.0. A release of 5.15.0-91
    // gives 5, 15 and 0; a part that cannot be read stays 0.
    if (uname(&u) == 0)
        std::sscanf(u.release, "%d.%d.%d", &major, &minor, &build);
    std::snprintf(out, out_size, "%s Version %d.%d Build:%d", u.sysname[0] ? u.sysname : "Windows ???", major, minor,
                  build);
}

void data_set_check()
{
    std::memset(add_flags, 0, sizeof add_flags);
    // Content flag 0: data set A; flag 1: data set B.
    add_flags[0] = file_exist("TAV_ADD.DAT") && file_exist("TAV_BASE.DAT") && file_exist("TAV_SE.DAT") &&
                   file_exist("TAV_VOI.DAT") && file_exist("TAV_CG.DAT");
    add_flags[1] = file_exist("TAV_ADDB.DAT") && file_exist("TAV_BASEB.DAT") && file_exist("TAV_VOIB.DAT") &&
                   file_exist("TAV_CGB.DAT");
}

void fatal_error(const char* text)
{
    ShowCursor(TRUE);
    MessageBeep(MB_ICONEXCLAMATION);
    char caption[64];
    std::snprintf(caption, sizeof caption, "ERROR in %s", "TAV.exe");
    // The game cannot go on whatever the box answers (a box closed another
    // way, or one that could not be shown, answers other than OK).
    if (MessageBoxA(g_hWnd, text, caption, MB_ICONERROR) == IDOK)
        MessageBoxA(g_hWnd, "ゲームが出来ませんので終了します。", caption, MB_ICONERROR);
    // SendMessageA returns only after the window procedure has handled WM_DESTROY, so that work is
    // over before the process ends.
    SendMessageA(g_hWnd, WM_DESTROY, 0, 0);
    std::exit(1);
}

void kidou_preset_apply(int row)
{
    // A row of -1 or 20 takes row 0 here and in the stored number below, so the two cannot
    // disagree.
    const kidou_preset_row& p = kidou_preset[row >= 0 && row < 20 ? row : 0];
    sys_file.preset = static_cast<uint32_t>(row >= 0 && row < 20 ? row : 0);
    sys_file.screen_width = static_cast<uint32_t>(p.width);
    sys_file.screen_height = static_cast<uint32_t>(p.height);
    sys_file.window_mode = static_cast<uint32_t>(p.mode);
    sys_file.fullscreen_start = static_cast<uint32_t>(p.full_start);
    sys_file.visible_width = static_cast<uint32_t>(p.visible_w);
    sys_file.visible_height = static_cast<uint32_t>(p.visible_h);
    sys_file.sprite_scale_width = p.third_w;
    sys_file.sprite_scale_height = p.third_h;
    // Rows 9 to 11 qualify by mode 3 and by number, rows 12 to 19 (mode 2) by number alone. Rows 0
    // to 8 have modes 0 and 1 and get 0.
    sys_file.letterbox = (p.mode >= 3 || sys_file.preset >= 9) ? 1 : 0;
}
