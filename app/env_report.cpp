// The environment: the display probe of the boot dialog, the environment
// dialog and the support report "環境.TXT".
#include "app/env_report.h"

#include "app/boot_services.h"
#include "app/file_io.h"
#include "app/sys_file.h"
#include "flow/save.h"
#include "platform/game3d.h"
#include "platform/game_sound.h"
#include "platform/log.h"
#include "platform/startup.h"

#include <cstdio>
#include <cstring>

// Gathers facts about the machine and hands them on. display_probe tallies the adapter's modes
// into the two tables here and stores the desktop's shape in sys_file; env_report_write puts
// system, processor, memory, adapter, sound and save details into a text file; kankyo_dlg_proc
// shows a few of the same figures and starts the report. Report and dialog share the small text
// helpers and read globals such as g_AdapterInfo, g_TexMemAtStart and g_GameFolder, which have to
// be filled beforehand. Writing the report also saves the system file, because the outcome is part
// of its text.
int disp_mode_count16[20], disp_mode_count32[20];

// Compares the sides by whole-number division, so near ratios count as exact: 1366 x 768 gives 85
// on both sides of the 16:9 test and returns 0. Later tests override earlier ones.
uint32_t desktop_shape_of(int32_t w, int32_t h)
{
    const int32_t a = w / 16;
    int32_t s = a == h / 9 ? 0 : (w / 4 == h / 3 ? 6 : -1);
    // Comes after the 16:9 test and wins when both hold. 1920 x 1200 gives 120 = 120 and so 3,
    // while 1080 lines give 108 and stay at 0.
    if (a == h / 10)
        s = 3;
    // These sizes are set to 6 whatever the ratio tests found.
    if ((w == 640 && h == 480) || (w == 800 && h == 600) || (w == 1024 && h == 768) || (w == 1200 && h == 1024) ||
        (w == 1600 && h == 1200))
        s = 6;
    // No ratio matched: r is the height in sixteenths of the width, and the nearest shape is
    // taken. 1280 x 1024 gives 1024 / 80 = 12 and so 6; 2560 x 1080 gives 1080 / 160 = 6 and so 0.
    if (s == -1) {
        // A width under 16 makes a zero, which must not become the divisor.
        const int32_t r = a ? h / a : 0;
        s = r > 11 ? 6 : (r == 10 || r == 11) ? 3 : 0;
    }
    return static_cast<uint32_t>(s);
}

// Rebuilds both tables from nothing, so it may be called again. The stored shape is refreshed on
// each call, but the preset is touched only while desktop_probed is still 0, which keeps a later
// choice of the player.
void display_probe()
{
    // Row 0 starts at one in both tables, so it counts as available even if the adapter lists no
    // mode of its size.
    for (int i = 0; i < 20; ++i)
        disp_mode_count16[i] = disp_mode_count32[i] = i == 0 ? 1 : 0;
    DEVMODEA mode{};
    // Windows requires the structure's size to be set before the modes are enumerated.
    mode.dmSize = sizeof mode;
    // The same size is listed again for each refresh rate, so the tables hold counts and not
    // flags. The row loop has no early exit: presets that share a size are all counted.
    for (DWORD n = 0; EnumDisplaySettingsA(nullptr, n, &mode); ++n)
        for (int row = 0; row < 20; ++row)
            if (static_cast<int32_t>(mode.dmPelsWidth) == kidou_preset[row].width &&
                static_cast<int32_t>(mode.dmPelsHeight) == kidou_preset[row].height) {
                if (mode.dmBitsPerPel == 32)
                    ++disp_mode_count32[row];
                else if (mode.dmBitsPerPel == 16)
                    ++disp_mode_count16[row];
            }
    const uint32_t shape = desktop_shape_of(g_DesktopWidth, g_DesktopHeight);
    sys_file.desktop_shape = shape;
    if (!sys_file.desktop_probed) {
        sys_file.desktop_probed = 1;
        sys_file.preset = 0;
    }
}

// Reads the first processor's registry values by walking through them and picking three by name.
// Each buffer needs room for at least the terminator; a text that is too long is cut to fit.
void cpu_info_get(char* name, size_t name_size, char* ident, size_t ident_size, char* mhz, size_t mhz_size)
{
    // Emptied first, so that a missing key or value leaves a printable empty text.
    name[0] = ident[0] = mhz[0] = '\0';
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return;
    for (DWORD i = 0;; ++i) {
        char value_name[256];
        // Both sizes are in-out arguments that the call overwrites, so they have to be set anew on
        // each turn.
        DWORD value_name_size = sizeof value_name;
        BYTE data[512];
        // One byte is held back for the terminator added below, since registry text need not be
        // stored with one.
        DWORD data_size = sizeof data - 1;
        DWORD type = 0;
        // Any result but success ends the walk, be it the end of the list or an entry too large
        // for the buffers.
        if (RegEnumValueA(key, i, value_name, &value_name_size, nullptr, &type, data, &data_size) != ERROR_SUCCESS)
            break;
        data[data_size < sizeof data ? data_size : sizeof data - 1] = 0;
        const char* text = reinterpret_cast<const char*>(data);
        if (!std::strcmp(value_name, "ProcessorNameString"))
            std::snprintf(name, name_size, "%s", text);
        else if (!std::strcmp(value_name, "Identifier"))
            std::snprintf(ident, ident_size, "%s", text);
        else if (!std::strcmp(value_name, "~MHz") && type == REG_DWORD && data_size == 4) {
            DWORD v = 0;
            std::memcpy(&v, data, 4);
            std::snprintf(mhz, mhz_size, "%d", static_cast<int>(v));
        }
    }
    RegCloseKey(key);
}

namespace {

// Formats bytes as megabytes with two decimals, cut and not rounded. The format must take exactly
// two ints, whole part and hundredths: 1,600,000 bytes give 152 hundredths and print as 1 and 52.
void mb_text(char* out, size_t size, const char* format, uint64_t bytes)
{
    // Multiplied before dividing, or the fraction would be lost.
    const uint64_t hundredths = bytes * 100 / (1024 * 1024);
    std::snprintf(out, size, format, static_cast<int>(hundredths / 100), static_cast<int>(hundredths % 100));
}

// Gives 0 while there is no Direct3D device, so the report and the dialog work without one.
uint32_t tex_mem_now() { return g_pDevice ? g_pDevice->GetAvailableTextureMem() : 0; }

const char* ok(bool yes) { return yes ? "OK" : "ERR"; }

// A capability's caption padded with full-width spaces (two bytes each) to
// the column where its value stands, with at least one space.
void cap_caption(FILE* f, const char* caption)
{
    std::fputs(caption, f);
    size_t n = std::strlen(caption);
    // "DITHER" has 6 bytes and gets 11 spaces to reach 28. A caption of odd length ends one column
    // further: "PURE DEVICE" goes from 11 to 29.
    do {
        std::fputs("　", f);
        n += 2;
    } while (n < 28);
}

// One yes/no capability: the caption, then "[ OK  ]" or "[ ERR ]".
void cap_line(FILE* f, const char* caption, bool yes)
{
    cap_caption(f, caption);
    std::fprintf(f, "[ %-3s ]\n", ok(yes));
}

// One number of the capabilities: the caption, then the value in the
// format given ("[ %u ]", "[ %u.%u ]", "[ %lf ]", "[ %.3lf ]").
template <typename... Values>
void cap_value(FILE* f, const char* caption, const char* format, Values... values)
{
    cap_caption(f, caption);
    // The values pass unchecked into a C format, so their number and types must match it.
    std::fprintf(f, format, values...);
    std::fputc('\n', f);
}

void mode_line(FILE* f, const D3DDISPLAYMODE& m)
{
    std::fprintf(f, "%4u x %4u %3dHz %s\n", m.Width, m.Height, static_cast<int>(m.RefreshRate),
                 Game3D::GetFormatName(m.Format));
}

}  // namespace

// Writes the sections in a fixed order. Only a failed open returns early; a section whose data
// can't be read prints empty or zero values, and stream errors are gathered for the result at the
// end.
int env_report_write(const char* path)
{
    FILE* f = open_game_path(path, "wb");
    if (!f)
        return 0;
    // Scratch text, used again by the later sections; each use must be written out before the next
    // one.
    char line[1024];
    win_ver_text(line, sizeof line);
    std::fprintf(f, "■ＯＳ\n%s\n\n", line);

    char cpu_name[256], cpu_ident[256], cpu_mhz[32];
    cpu_info_get(cpu_name, sizeof cpu_name, cpu_ident, sizeof cpu_ident, cpu_mhz, sizeof cpu_mhz);
    std::fprintf(f, "■ＣＰＵ\n%s\n%s\n%sMHz\n\n", cpu_name, cpu_ident, cpu_mhz);

    MEMORYSTATUSEX mem{};
    // The call fails unless the length is set beforehand.
    mem.dwLength = sizeof mem;
    GlobalMemoryStatusEx(&mem);
    std::fprintf(f, "■メモリ情報\n");
    mb_text(line, sizeof line, "物理メモリの搭載容量 %5d.%02d MB\n", mem.ullTotalPhys);
    std::fputs(line, f);
    mb_text(line, sizeof line, "物理メモリの使用容量 %5d.%02d MB\n", mem.ullTotalPhys - mem.ullAvailPhys);
    std::fputs(line, f);
    mb_text(line, sizeof line, "物理メモリの空き容量 %5d.%02d MB\n\n", mem.ullAvailPhys);
    std::fputs(line, f);

    mb_text(line, sizeof line, "%4d.%02d MB \n\n", g_TexMemAtStart);
    std::fprintf(f, "■起動時の空きＶＲＡＭサイズ\n%s", line);
    mb_text(line, sizeof line, "%4d.%02d MB \n\n", tex_mem_now());
    std::fprintf(f, "■現在の空きＶＲＡＭサイズ\n%s", line);
    if (sys_file.mode16)
        std::fprintf(f, "■１６ＢＩＴモードＯＮ\n\n");

    std::fprintf(f, "■起動時の画面情報\n");
    mode_line(f, g_AdapterInfo.desktopMode);
    std::fprintf(f, "\n■現在の画面情報\n");
    mode_line(f, g_AdapterInfo.currentMode);
    std::fprintf(f, "\n■ゲームのウインドウサイズ\n%4u x %4u \n\n", sys_file.visible_width, sys_file.visible_height);

    // The adapter's own identity: device name, product, driver version and
    // certification level as the adapter reports them now.
    D3DADAPTER_IDENTIFIER9 id{};
    // On failure the identifier is cleared, so the lines below print empty text, zero versions and
    // the "not certified" level.
    if (!g_pD3D || FAILED(g_pD3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &id)))
        id = D3DADAPTER_IDENTIFIER9{};
    // Four 16-bit numbers are packed in two words: a high part of 0x001B0015 prints product 27 and
    // a version beginning with 21.
    const uint32_t hi = static_cast<uint32_t>(id.DriverVersion.HighPart), lo = id.DriverVersion.LowPart;
    std::fprintf(f, "■アダプター情報\nName 　　[ %s ]\nDevice 　[ %s ]\nDriver 　[ %s ]\n", g_AdapterInfo.description,
                 id.DeviceName, g_AdapterInfo.driver);
    std::fprintf(f, "Product　[ %u ]\nVersion　[ %u.%u.%u ]\n", hi >> 16, hi & 0xFFFF, lo >> 16, lo & 0xFFFF);
    std::fprintf(f, "Windows Hardware Quality Lab (WHQL) 認証レベル\n");
    // 0 and 1 are special levels; other values hold a date as year, month and day. 0x07D60A1F
    // prints as 2006.10.31.
    if (id.WHQLLevel == 0)
        std::fprintf(f, " [ 認証されていない。]\n\n");
    else if (id.WHQLLevel == 1)
        std::fprintf(f, " [ WHQL の認証は受けているが、利用できる日付情報はない。] \n\n");
    else
        std::fprintf(f, " [ %u.%u.%u ]\n\n", static_cast<unsigned>(id.WHQLLevel >> 16),
                     static_cast<unsigned>((id.WHQLLevel >> 8) & 0xFF), static_cast<unsigned>(id.WHQLLevel & 0xFF));

    std::fprintf(f, "■使用可能な画面モード\n");
    const AdapterFormatReport& fr = g_AdapterInfo.formats;
    // Goes through the whole mode list once per format, which groups the lines by format. The
    // index also stops at 256, whatever modeCount says.
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5}) {
        std::fprintf(f, "＜Display Format [ %s ]＞\n", Game3D::GetFormatName(format));
        for (uint32_t i = 0; i < fr.modeCount && i < 256; ++i)
            if (fr.modes[i].format == static_cast<uint32_t>(format))
                std::fprintf(f, "　%4u x %4u %3uHz\n", fr.modes[i].width, fr.modes[i].height, fr.modes[i].refreshRate);
    }
    // A depth counts as supported when its full-screen mode has a width other than 0.
    std::fprintf(f, "\n■ディスプレイフォーマット\n16BitColor [ %s ]\n32BitColor [ %s ]\n\n",
                 ok(g_AdapterInfo.fullScreenMode16.Width != 0), ok(g_AdapterInfo.fullScreenMode32.Width != 0));
    // An empty list still prints its title and the blank line after it.
    auto format_list = [&](const char* title, uint32_t count, const uint32_t* formats) {
        std::fprintf(f, "%s\n", title);
        for (uint32_t i = 0; i < count && i < 256; ++i)
            std::fprintf(f, "[ %s ]\n", Game3D::GetFormatName(static_cast<D3DFORMAT>(formats[i])));
        std::fprintf(f, "\n");
    };
    format_list("■使用可能なテクスチャフォーマット", fr.textureFormatCount, fr.textureFormats);
    format_list("■使用可能なレンダリングターゲットテクスチャフォーマット", fr.renderTargetFormatCount,
                fr.renderTargetFormats);
    format_list("■使用可能な深度バッファフォーマット", fr.depthFormatCount, fr.depthFormats);

    const DeviceCapsDigest& c = g_AdapterInfo.caps;
    std::fprintf(f, "■デバイス能力\n");
    cap_line(f, "PURE DEVICE", c.pureDevice);
    cap_line(f, "HW T&L", c.hwTransformLight);
    cap_line(f, "HW RASTERIZATION", c.hwRasterization);
    cap_line(f, "MINF ANISOTROPIC", c.minfAnisotropic);
    cap_line(f, "MAGF ANISOTROPIC", c.magfAnisotropic);
    cap_line(f, "DITHER", c.dither);
    cap_line(f, "DEPTH BIAS", c.depthBias);
    cap_line(f, "W BUFFER", c.wBuffer);
    cap_line(f, "AUTOGEN MIPMAP", c.autoGenMipmap);
    std::fprintf(f, "\n■テクスチャフィルタ能力\n");
    // Labels and capability arrays are matched by position alone, here and in the tables below:
    // reordering one side means reordering the other.
    static const char* const kFilters[] = {"POINT", "LINEAR", "ANISOTROPIC", "PYRAMIDALQUAD", "GAUSSIANQUAD"};
    for (int i = 0; i < 5; ++i) {
        std::snprintf(line, sizeof line, "MAGF%s", kFilters[i]);
        cap_line(f, line, c.magFilter[i]);
    }
    for (int i = 0; i < 5; ++i) {
        std::snprintf(line, sizeof line, "MINF%s", kFilters[i]);
        cap_line(f, line, c.minFilter[i]);
    }
    cap_line(f, "MIPFPOINT", c.mipFilter[0]);
    cap_line(f, "MIPFLINEAR", c.mipFilter[1]);
    static const char* const kStretch[] = {"Stretch_MINFPOINT", "Stretch_MAGFPOINT", "Stretch_MINFLINEAR",
                                           "Stretch_MAGFLINEAR"};
    for (int i = 0; i < 4; ++i)
        cap_line(f, kStretch[i], c.stretchRect[i]);
    std::fprintf(f, "\n■深度テスト能力\n");
    static const char* const kCompare[] = {"ALWAYS", "EQUAL",      "GREATER", "GREATER EQUA",
                                           "LESS",   "LESS EQUAL", "NEVER",   "NOT EQUAL"};
    for (int i = 0; i < 8; ++i)
        cap_line(f, kCompare[i], c.zCompare[i]);
    // One label table serves both the source and the destination blend arrays, so these two must
    // keep the same order.
    static const char* const kBlend[] = {"BLEND FACTOR",   "BOTH INVSRC",   "BOTH SRC",  "DEST ALPHA",
                                         "DEST COLOR",     "INV DEST ALPHA", "INV DEST COLOR",
                                         "INV SRC ALPHA",  "INV SRC COLOR", "ONE",       "SRC ALPHA",
                                         "SRC ALPHA SAT",  "SRC COLOR",     "ZERO"};
    std::fprintf(f, "\n■ソースブレンド能力\n");
    for (int i = 0; i < 14; ++i)
        cap_line(f, kBlend[i], c.srcBlend[i]);
    std::fprintf(f, "\n■テストブレンド能力\n");
    for (int i = 0; i < 14; ++i)
        cap_line(f, kBlend[i], c.destBlend[i]);
    std::fprintf(f, "\n■テクスチャ能力\n");
    cap_line(f, "CUBEMAP", c.cubeMap);
    cap_line(f, "MIPMAP", c.mipMap);
    cap_line(f, "PERSPECTIVE", c.perspective);
    // pow2 and squareOnly are restrictions, so they are inverted to read as abilities: "OK" means
    // the restriction is absent.
    cap_line(f, "NONPOW2", !c.pow2);
    cap_line(f, "NONSQUARE", !c.squareOnly);
    static const char* const kAddress[] = {"BORDER", "CLAMP", "INDEPENDENT", "MIRROR", "MIRROR RONCE", "WRAP"};
    for (int i = 0; i < 6; ++i)
        cap_line(f, kAddress[i], c.address[i]);
    cap_value(f, "MaxTextureWidth", "[ %u ]", c.maxTextureWidth);
    cap_value(f, "MaxTextureHeight", "[ %u ]", c.maxTextureHeight);
    cap_value(f, "MaxTextureRepeat", "[ %u ]", c.maxTextureRepeat);
    cap_value(f, "MaxTextureAspectRatio", "[ %u ]", c.maxTextureAspectRatio);
    cap_value(f, "MaxAnisotropy", "[ %u ]", c.maxAnisotropy);
    std::fprintf(f, "\n■ステンシル能力\n");
    static const char* const kStencil[] = {"KEEP", "ZERO", "REPLACE", "INCRSAT", "DECRSAT",
                                           "INVERT", "INCR", "DECR", "TWO SIDED"};
    for (int i = 0; i < 9; ++i)
        cap_line(f, kStencil[i], c.stencil[i]);
    std::fprintf(f, "\n■デバイス情報\n");
    cap_value(f, "MaxPrimitiveCount", "[ %u ]", c.maxPrimitiveCount);
    cap_value(f, "MaxVertexIndex", "[ %u ]", c.maxVertexIndex);
    cap_value(f, "MaxTextureBlendStages", "[ %u ]", c.maxTextureBlendStages);
    cap_value(f, "MaxSimultaneousTextures", "[ %u ]", c.maxSimultaneousTextures);
    cap_value(f, "MaxActiveLights", "[ %u ]", c.maxActiveLights);
    cap_value(f, "MaxVertexBlendMatrices", "[ %u ]", c.maxVertexBlendMatrices);
    cap_value(f, "MaxVertexBlendMatrixIndex", "[ %u ]", c.maxVertexBlendMatrixIndex);
    cap_value(f, "MaxVertexShaderConst", "[ %u ]", c.maxVertexShaderConst);
    // The major version is in the second byte and the minor in the lowest; the upper half is
    // masked away. 0xFFFE0300 prints as 3.0.
    cap_value(f, "VertexShaderVersion", "[ %u.%u ]", (c.vertexShaderVersion >> 8) & 0xFF, c.vertexShaderVersion & 0xFF);
    cap_value(f, "PixelShaderVersion", "[ %u.%u ]", (c.pixelShaderVersion >> 8) & 0xFF, c.pixelShaderVersion & 0xFF);
    cap_value(f, "DynamicFlowControlDepth", "[ %u ]", c.dynamicFlowControlDepth);
    cap_value(f, "StaticFlowControlDepth", "[ %u ]", c.staticFlowControlDepth);
    cap_value(f, "MaxVertexW", "[ %lf ]", static_cast<double>(c.maxVertexW));
    static const char* const kGuard[] = {"GuardBandLeft", "GuardBandTop", "GuardBandRight", "GuardBandBottom"};
    for (int i = 0; i < 4; ++i)
        cap_value(f, kGuard[i], "[ %.3lf ]", static_cast<double>(c.guardBand[i]));
    cap_value(f, "MaxPointSize", "[ %.3lf ]", static_cast<double>(c.maxPointSize));
    std::fprintf(f, "\n");

    GameSound::WriteCapsReport(f);
    std::fprintf(f, "\n");

    std::fprintf(f, "SAVE_ID:%d\nSYSTEM_SAVE_NAME:%s\nGAME_SAVE_NAME:%s\n", save_slot_no, save_name_sys,
                 save_name_game);
    char sys_path[4200];
    std::snprintf(sys_path, sizeof sys_path, "%s\\%s", g_GameFolder, SYS_FILE_NAME);
    // A real save, made to learn whether it works: creating a report writes the current settings
    // to disk.
    const int saved = sys_file_save();
    // Read straight after the save, before another call can replace the error code.
    const DWORD error = saved ? 0 : GetLastError();
    // Both texts take a single %s, so the one argument fits either.
    std::fprintf(f, saved ? "システムファイルの%sのセーブに成功しました。\n" : "システムファイルの%sのセーブに失敗しました。\n",
                 sys_path);
    if (!saved && error != ERROR_FILE_NOT_FOUND)
        std::fprintf(f, "ERR:%d:%s\n", static_cast<int>(error), error_text(error).c_str());

    char install[260] = {};
    reg_gamepath_get(GAMEPATH_KEY, install, sizeof install);
    char current[1024] = {};
    GetCurrentDirectoryA(sizeof current, current);
    // NowDir is the game folder held by the program, GetDir the process's current directory;
    // printing both with the install path shows where they differ.
    std::fprintf(f, "InstallPath:%s\nNowDir:%s\nGetDir:%s\n", install, g_GameFolder, current);
    // Checked before closing, as the stream is gone afterwards. fclose stands first in the
    // condition below so that it runs even after a write error, and its own result catches a
    // failed final flush.
    const bool written = std::ferror(f) == 0;
    return std::fclose(f) == 0 && written ? 1 : 0;
}

// Fills the fields once when the dialog opens; the figures are not refreshed while it stays open.
// It ends with the pressed button's number: 3 after a report, else IDOK or IDCANCEL.
INT_PTR kankyo_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG: {
        char text[256];
        mb_text(text, sizeof text, "%5d.%02d MB\n", g_TexMemAtStart);
        SetDlgItemTextA(dlg, 1078, text);
        mb_text(text, sizeof text, "%5d.%02d MB\n", tex_mem_now());
        SetDlgItemTextA(dlg, 1079, text);
        MEMORYSTATUSEX mem{};
        mem.dwLength = sizeof mem;
        GlobalMemoryStatusEx(&mem);
        mb_text(text, sizeof text, "%5d.%02d MB\n", mem.ullTotalPhys - mem.ullAvailPhys);
        SetDlgItemTextA(dlg, 1080, text);
        SetDlgItemTextA(dlg, 1081, g_GameFolder);
        SetDlgItemTextA(dlg, 1082, save_name_sys);
        SetDlgItemTextA(dlg, 1083, save_name_game);
        // TRUE lets Windows give the focus to the default control.
        return TRUE;
    }
    case WM_COMMAND:
        // Button 3 writes the report into the game folder. The dialog closes with 3 whether or not
        // that worked; only the message tells the outcome.
        if (LOWORD(wparam) == 3) {
            char path[4200];
            std::snprintf(path, sizeof path, "%s\\%s", g_GameFolder, "環境.TXT");
            if (env_report_write(path))
                MessageBoxInfo("%sを出力しました。", path);
            else
                MessageBoxInfo("%sが出力できませんでした！！", path);
            EndDialog(dlg, 3);
        } else if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
            EndDialog(dlg, LOWORD(wparam));
        }
        // Commands from other controls also count as handled and change nothing.
        return TRUE;
    default: return FALSE;
    }
}
