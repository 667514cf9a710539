// Start-up, boot and shutdown: the entry point, the game folder, the single
// window and the services that live as long as it. Owns the platform's
// window and screen globals and the mesh hierarchy pool.
#include "platform/startup.h"

#include "app/boot_services.h"
#include "app/dialogs.h"
#include "app/file_io.h"
#include "app/filectrl.h"
#include "app/game_main.h"
#include "app/gameflag.h"
#include "app/sys_file.h"
#include "flow/mes_dat.h"
#include "flow/para2.h"
#include "platform/anim_key.h"
#include "platform/camera.h"
#include "platform/data_needs.h"
#include "platform/engine_lock.h"
#include "platform/engine_start.h"
#include "platform/fep.h"
#include "platform/game3d_entry.h"
#include "platform/game_media.h"
#include "platform/grid_mesh.h"
#include "platform/game_quad.h"
#include "platform/game_input.h"
#include "platform/game_sound.h"
#include "platform/log.h"
#include "platform/micro_thread.h"
#include "platform/model_alloc.h"
#include "platform/socket.h"
#include "platform/test_options.h"
#include "platform/window_proc.h"

#include "shim_hooks.h"

#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kTries = 8;
constexpr DWORD kPauseMs = 120;

void format_box(char (&text)[1024], const char* format, va_list args)
{
    std::vsnprintf(text, sizeof text, format, args);  // a longer text is cut
}

// The file services report through the platform.
void services_timing_reset() { g_TimingReset = 10; }
void services_trace(const char* line) { LogTxtPrintf("%s\n", line); }
void services_message_box(const char* text, const char* caption) { MessageBoxA(g_hWnd, text, caption, MB_OK); }
void services_sleep(DWORD ms) { Sleep(ms); }

// The program's own folder into g_ModuleFolder: its file name cut at the
// last backslash (a name without one is used whole).
bool module_folder()
{
    for (int i = 0; i < kTries; ++i) {
        const DWORD n = GetModuleFileNameA(nullptr, g_ModuleFolder, sizeof g_ModuleFolder);
        if (n > 0 && n < sizeof g_ModuleFolder) {
            if (char* cut = std::strrchr(g_ModuleFolder, '\\'))
                *cut = '\0';
            if (!g_ModuleFolder[0])
                std::snprintf(g_ModuleFolder, sizeof g_ModuleFolder, "\\");
            return true;
        }
        Sleep(kPauseMs);
    }
    g_ModuleFolder[0] = '\0';
    return false;
}

bool retry_set_current(const char* folder)
{
    for (int i = 0; i < kTries; ++i) {
        if (SetCurrentDirectoryA(folder))
            return true;
        Sleep(kPauseMs);
    }
    return false;
}

bool retry_get_current(char* out, DWORD size)
{
    for (int i = 0; i < kTries; ++i) {
        const DWORD n = GetCurrentDirectoryA(size, out);
        if (n > 0 && n < size)
            return true;
        Sleep(kPauseMs);
    }
    out[0] = '\0';
    return false;
}

// Set when the folder found is to become the stored GAMEPATH; it is written
// only once the game's data has been found there (StoreGameFolder).
bool g_GameFolderToStore = false;

bool own_folder_as_game_folder(bool store)
{
    if (!module_folder() || !retry_set_current(g_ModuleFolder) ||
        !retry_get_current(g_GameFolder, sizeof g_GameFolder))
        return false;
    g_GameFolderToStore = store;
    return true;
}

}  // namespace

std::string HugePagesTunables(const char* tunables, const char* huge_page_mode)
{
    static const char kSetting[] = "glibc.malloc.hugetlb";
    if (tunables && std::strstr(tunables, kSetting))
        return {};  // set already (by us or by the user, whatever its value)
    // Nothing to gain where the system gives no huge pages.
    if (!huge_page_mode || !std::strchr(huge_page_mode, '[') || std::strstr(huge_page_mode, "[never]"))
        return {};
    std::string value = tunables && *tunables ? std::string(tunables) + ":" : std::string();
    return value + kSetting + "=1";
}

void RestartWithHugePages(char** argv)
{
    if (!argv || !argv[0])
        return;
    // Started again through /proc/self/exe (below), the process is named
    // "exe": it takes the name it was started by (at most 15 characters).
    char name[16] = {};
    if (prctl(PR_GET_NAME, name) == 0 && std::strcmp(name, "exe") == 0) {
        const char* slash = std::strrchr(argv[0], '/');
        const char* base = slash ? slash + 1 : argv[0];
        if (*base && std::strcmp(base, "exe") != 0)
            prctl(PR_SET_NAME, base);
    }
    char mode[128] = {};
    if (FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r")) {
        const size_t n = std::fread(mode, 1, sizeof mode - 1, f);
        mode[n] = '\0';
        std::fclose(f);
    }
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    const std::string before = tunables ? tunables : "";
    const std::string value = HugePagesTunables(tunables, mode);
    if (value.empty() || setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0)
        return;
    // Started again from its own file by that file's path, so that the
    // process keeps the program's name (what ps, top and pgrep show): started
    // through /proc/self/exe it would be named "exe". A file replaced or
    // removed since the start is not started: the running program's own
    // image is, and takes its name back above.
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    struct stat named{}, running{};
    if (n > 0) {
        self[n] = '\0';
        if (::stat(self, &named) == 0 && ::stat("/proc/self/exe", &running) == 0 && named.st_dev == running.st_dev &&
            named.st_ino == running.st_ino)
            execv(self, argv);
    }
    execv("/proc/self/exe", argv);
    // The same program goes on as it is when it cannot start again.
    if (tunables)
        setenv("GLIBC_TUNABLES", before.c_str(), 1);
    else
        unsetenv("GLIBC_TUNABLES");
}

bool FindGameFolder(const char* command_line)
{
    g_GameFolder[0] = '\0';
    g_ModuleFolder[0] = '\0';
    g_GameFolderToStore = false;
    if (!command_line || !*command_line) {
        if (own_folder_as_game_folder(true))
            return true;
        // No program file name: the current directory, when it holds the
        // program, else the stored value.
        if (!retry_get_current(g_GameFolder, sizeof g_GameFolder))
            return false;
        if (!file_exist("TAV.exe")) {
            char stored[4096];
            reg_gamepath_get(GAMEPATH_KEY, stored, sizeof stored);
            if (stored[0])
                std::snprintf(g_GameFolder, sizeof g_GameFolder, "%s", stored);
        }
        g_GameFolderToStore = g_GameFolder[0] != '\0';
        return g_GameFolder[0] != '\0';
    }
    // With a command line the folder is the stored one. The value is asked a
    // bounded number of times while it is empty; an empty or stale value
    // falls back to the program's own folder, never to the root.
    char stored[4096] = "";
    for (int i = 0; i < kTries; ++i) {
        reg_gamepath_get(GAMEPATH_KEY, stored, sizeof stored);
        if (stored[0])
            break;
        Sleep(kPauseMs);
    }
    if (stored[0] && SetCurrentDirectoryA(stored)) {
        std::snprintf(g_GameFolder, sizeof g_GameFolder, "%s", stored);
        return true;
    }
    LogTxtPrintf("GAMEPATH empty or missing: the program's folder is used\n");
    return own_folder_as_game_folder(false);
}

bool InstanceLockTake(const char* name)
{
    g_hInstanceMutex = CreateMutexA(nullptr, FALSE, name);
    if (!g_hInstanceMutex) {
        // The lock could not be made at all: that is no second copy.
        const DWORD error = GetLastError();
        ErrorBox(MB_ICONERROR, "ERROR", "The single-instance lock cannot be made.\nERR_ID:%d\n%s",
                 static_cast<int>(error), error_text(error).c_str());
        return false;
    }
    const DWORD waited = WaitForSingleObject(g_hInstanceMutex, 0);
    if (waited == WAIT_OBJECT_0)
        return true;
    if (waited == WAIT_FAILED) {
        ErrorBox(MB_ICONERROR, "ERROR", "The single-instance lock cannot be taken.");
    } else {
        // Said on the terminal first, in plain words, whatever the box does.
        std::string path;
        long holder = 0;
        shim_mutex_holder(g_hInstanceMutex, &path, &holder);
        if (holder > 0)
            std::fprintf(stderr, "tav: another copy of the game is running (process %ld holds the lock %s); this copy ends\n",
                         holder, path.c_str());
        else
            std::fprintf(stderr, "tav: another copy of the game is running (it holds the lock %s); this copy ends\n",
                         path.c_str());
        ErrorBox(MB_ICONERROR, "ERROR", "２重起動になります！！");
    }
    CloseHandle(g_hInstanceMutex);
    g_hInstanceMutex = nullptr;
    return false;
}

void StoreGameFolder()
{
    if (g_GameFolderToStore)
        reg_gamepath_set(GAMEPATH_KEY, g_GameFolder);
    g_GameFolderToStore = false;
}

std::string GameDataFault()
{
    // The boot list names the archives; without it nothing of the game
    // loads, and every archive it names must be there and whole, holding
    // what the start reads before the first screen (the quad effect, the
    // master parameter file and the two event-script files) and what the
    // screens need of each archive it names.
    const char* list = file_exist("TAV_BOOT_DL.DAT") ? "TAV_BOOT_DL.DAT" : "TAV_BOOT.DAT";
    if (!file_exist(list))
        return "TAV_BOOT.DAT is missing";
    if (std::string fault = cls_filectrl_list_fault(list, game_data_needs()); !fault.empty())
        return fault;
    return game_data_list_gap(list);
}

void GameDataFaultBox(const char* fault)
{
    // Said on the terminal and in the log too, whatever the box does; the
    // system file is only read for its log switch: nothing is written yet.
    const char* folder = g_GameFolder[0] ? g_GameFolder : ".";
    std::fprintf(stderr, "tav: the game data in %s is not whole: %s\n", folder, fault);
    if (file_exist(SYS_FILE_NAME) && !file_unreadable(SYS_FILE_NAME)) {
        file_load(SYS_FILE_NAME, &sys_file, SYS_FILE_SIZE);
        LogTxtPrintf("data err %s\n", fault);
    }
    ErrorBox(MB_ICONERROR, "ERROR",
             "The game data in %s is not whole: %s.\n"
             "./run builds a game folder from the demo data and starts the game there.",
             g_GameFolder[0] ? g_GameFolder : ".", fault);
}

void ErrorBox(UINT type, const char* caption, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    format_box(text, format, args);
    va_end(args);
    MessageBoxA(g_hWnd, text, caption, type);
    SendMessageA(ImmGetDefaultIMEWnd(g_hWnd), WM_CLOSE, 0, 0);
}

void MessageBoxInfo(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    format_box(text, format, args);
    va_end(args);
    MessageBoxA(g_hWnd, text, "INFO", MB_OK);
}

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int)
{
    // What the game writes is its player's: whatever the session's umask, no
    // other account may write a file or folder it makes.
    ::umask(::umask(0) | S_IWGRP | S_IWOTH);
    // An end without the exit handlers (the display gone) lets the saves in
    // flight end first: a few seconds at most, then the old files stay.
    shim_end_hook_set([] { file_save_settle(4000); });
    version_text_set();

    DEVMODEA desktop{};
    desktop.dmSize = sizeof desktop;
    if (EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &desktop) && desktop.dmBitsPerPel < 16) {
        fatal_error("High Color (16bit) 以上で起動してください。");
        return 1;
    }
    g_DesktopWidth = static_cast<int32_t>(desktop.dmPelsWidth);
    g_DesktopHeight = static_cast<int32_t>(desktop.dmPelsHeight);

    if (!FindGameFolder(command_line)) {
        MessageBoxInfo("ゲームフォルダが見つかりません。");
        return 1;
    }
    game_folder_set(g_GameFolder);
    file_io.timing_reset = services_timing_reset;
    file_io.trace = services_trace;
    file_io.message_box = services_message_box;
    file_io.fatal = fatal_error;
    file_io.sleep = services_sleep;

    // Nothing is written, and the stored folder stays as it was, until the
    // game's data is found in the folder.
    if (const std::string fault = GameDataFault(); !fault.empty()) {
        GameDataFaultBox(fault.c_str());
        return 1;
    }
    StoreGameFolder();

    // A second copy is refused before it touches the running copy's files.
    if (!InstanceLockTake(g_VersionText))
        return 1;

    // Half-written saves that a killed run left behind go first: a save only
    // ever takes its place by a rename of the whole file, so a temporary
    // file holds nothing to keep (and only the running copy writes them).
    file_temp_remove(SYS_FILE_NAME);
    file_temp_remove(FILEOK_FILE_NAME);
    for (int slot = 0; slot <= 9; ++slot) {
        char name[16];
        std::snprintf(name, sizeof name, "TAV_%03d.SAV", slot);
        file_temp_remove(name);
    }

    // A save that fails during the start is told once, by the test write's
    // box below, which also says what to do: the defaults written for a
    // missing system file and the test write show no box of their own.
    const auto save_box = file_io.message_box;
    const auto quiet_box = [](const char*, const char*) {};
    // A settings file that exists but cannot be read stops the start: the
    // test write below would replace the player's settings with defaults.
    const char* unreadable = nullptr;
    if (file_unreadable(FILEOK_FILE_NAME)) {
        unreadable = FILEOK_FILE_NAME;
    } else {
        if (!file_exist(SYS_FILE_NAME))
            file_io.message_box = quiet_box;
        if (!sys_file_load())
            unreadable = SYS_FILE_NAME;
        file_io.message_box = save_box;
    }
    if (unreadable) {
        ErrorBox(MB_ICONERROR, "ERROR", "%s\\%s cannot be read; it is left as it is.", g_GameFolder, unreadable);
        CloseHandle(g_hInstanceMutex);
        g_hInstanceMutex = nullptr;
        return 1;
    }
    sys_file.pad_input_off = 1;
    file_io.message_box = quiet_box;
    const bool writable = file_save(SYS_FILE_NAME, &sys_file, SYS_FILE_SIZE) != 0;
    const DWORD save_error = writable ? 0 : GetLastError();
    file_io.message_box = save_box;
    char os[128];
    win_ver_text(os, sizeof os);
    LogTxtPrintf("kidou %s %s\n", g_VersionText, os);
    if (!writable) {
        // Any failure ends the start: a game that cannot save loses progress.
        // What to do follows the cause: room on a full disk, else the right
        // to write in the folder.
        const std::string path = file_path_shown(SYS_FILE_NAME);
        const bool full = save_error == ERROR_DISK_FULL;
        MessageBoxInfo(full ? "システムファイルの%sがセーブできません。\nERR_ID:%d\n原因：%s\n"
                              "フォルダ %s のディスクに空きを作るか、書き込める場所にゲームフォルダを置いてください。\n"
                            : "システムファイルの%sがセーブできません。\nERR_ID:%d\n原因：%s\n"
                              "フォルダ %s に書き込めるようにするか（chmod u+w など）、"
                              "書き込める場所にゲームフォルダを置いてください。\n",
                       path.c_str(), static_cast<int>(save_error), file_save_cause(save_error).c_str(),
                       g_GameFolder);
        CloseHandle(g_hInstanceMutex);
        g_hInstanceMutex = nullptr;
        return 1;
    }

    data_set_check();
    DialogBoxParamA(instance, "VLT_KIDOU_EX", nullptr, kidou_dlg_proc, 0);
    if (!kidou_accepted) {
        LogTxtPrintf("kidou yame\n");
        CloseHandle(g_hInstanceMutex);
        g_hInstanceMutex = nullptr;
        return 0;
    }
    LogTxtPrintf("kidou end\n");
    return Boot(instance);
}

int Boot(HINSTANCE instance)
{
    LogTxtPrintf("boot start\n");
    g_hInstance = instance;
    g_ScreenOffsetX = g_ScreenOffsetY = 0.0f;
    std::snprintf(g_AppName, sizeof g_AppName, "%s", "test game directx");
    g_ScreenWidth = 1280;
    g_ScreenHeight = 720;
    g_Windowed = false;
    // The thread keeps every processor: pinning it would pin the threads the
    // libraries start later (sound, software rendering) with it.
    LogTxtPrintf("boot a0\n");
    SetThreadIdealProcessor(GetCurrentThread(), 0);
    LogTxtPrintf("boot a1\n");
    SetThreadAffinityMask(GetCurrentThread(), 1);
    LogTxtPrintf("boot a2\n");
    if (!g_ModuleFolder[0] && module_folder())
        SetCurrentDirectoryA(g_ModuleFolder);
    LogTxtPrintf("boot b\n");
    LogTxtPrintf("boot c\n");
    if (!user_init()) {
        ErrorBox(MB_ICONERROR, "ERROR", "ユーザー初期化に失敗");
        return 1;
    }
    int exit_code = 0;
    LogTxtPrintf("boot d\n");
    HtmlLogOpen();
    LogTxtPrintf("boot e\n");
    if (!Game3D::Init()) {
        ErrorBox(MB_ICONERROR, "ERROR", "３Ｄシステムの初期化に失敗");
        exit_code = 1;
    } else {
        LogTxtPrintf("boot f\n");
        // The single-instance mutex was taken before the system file was
        // written; a start without it (tests of the boot) takes it here.
        if (!g_hInstanceMutex && !InstanceLockTake(g_AppName))
            exit_code = 1;
        if (exit_code == 0) {
            LogTxtPrintf("boot g\n");
            LogTxtPrintf("boot h\n");
            CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            LogTxtPrintf("boot i\n");
            if (!InitPlatformServices()) {
                ErrorBox(MB_ICONERROR, "ERROR", "DirectXの初期化に失敗");
                exit_code = 1;
            } else {
                LogTxtPrintf("boot j\n");
                g_EngineStartFailed = false;
                game_main();
                if (g_EngineStartFailed)
                    exit_code = 1;  // the engine did not start: its box said why
                LogTxtPrintf("boot k\n");
                Shutdown();
                LogTxtPrintf("boot l\n");
                HtmlLogBreak();
                LogTxtPrintf("boot m\n");
                UnregisterClassA(g_AppName, g_hInstance);
                LogTxtPrintf("boot n\n");
                CoUninitialize();
            }
        }
    }
    LogTxtPrintf("game_exit\n");
    Game3D::Release();
    HtmlLogClose();
    if (g_hInstanceMutex)
        CloseHandle(g_hInstanceMutex);
    g_hInstanceMutex = nullptr;
    LogTxtPrintf("game_exit_end\n");
    if (g_TestOptions.watchdog != 0)
        std::fprintf(stderr, "run watch: %u frames\n", g_FramesRun);
    if (exit_code == 0 && g_TestOptions.fault_exit != 0)
        exit_code = g_TestOptions.fault_exit;  // an automated run's watch failed it
    return exit_code;
}

bool InitPlatformServices()
{
    HtmlLogBlue("Lib Ver");
    HtmlLogBreak();
    HtmlLogPrint("　　　[ %s ]", "test game directx");
    HtmlLogBreak();
    HtmlLogBreak();
    std::snprintf(g_MenuName, sizeof g_MenuName, "%s", g_TestOptions.debug_menu ? "MENU_SYS_DB" : "MENU_SYS");
    if (!RegisterMainWindowClass() || !CreateMainWindow()) {
        ErrorBox(MB_ICONERROR, "ERROR", "ウィンドウ生成に失敗");
        return false;
    }
    timeBeginPeriod(1);
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    g_CounterFrequency = frequency.QuadPart;
    if (!FepInit()) {
        ErrorBox(MB_ICONERROR, "ERROR", "ＦＥＰクラス初期化の初期化に失敗\nメモリの割り当て量が少ないかもしれません");
        return false;
    }
    if (!InitAnimKeyPool()) {
        ErrorBox(MB_ICONERROR, "ERROR", "アニメーションクラスの初期化に失敗\nメモリの割り当て量が少ないかもしれません");
        return false;
    }
    if (!SocketInit()) {
        ErrorBox(MB_ICONERROR, "ERROR", "ネットワーククラスの初期化に失敗");
        return false;
    }
    if (!MicroThread::Init()) {
        ErrorBox(MB_ICONERROR, "ERROR", "マイクロスレッドの初期化に失敗");
        return false;
    }
    if ((g_SubsystemFlags & SUBSYS_FIBER) && !GameFiber::Init()) {
        ErrorBox(MB_ICONERROR, "ERROR", "ファイバーの初期化に失敗");
        return false;
    }
    if (!InitCameraPool() || !InitLights())
        return false;
    return MeshPool::Init() && InitGridMeshPool();
}

LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

bool RegisterMainWindowClass()
{
    g_hMenu = LoadMenuA(g_hInstance, g_MenuName);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = g_hInstance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = g_AppName;
    return RegisterClassExA(&wc) != 0;
}

bool CreateMainWindow()
{
    DWORD style;
    int x, y, width, height;
    if (!g_Windowed) {
        style = WS_POPUP;
        x = y = 0;
        width = g_ScreenWidth;
        height = g_ScreenHeight;
    } else {
        style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        const RECT r = CentredWindowRect(g_ScreenWidth, g_ScreenHeight, g_hMenu != nullptr,
                                         GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        x = r.left;
        y = r.top;
        width = r.right - r.left;
        height = r.bottom - r.top;
    }
    g_hWnd = CreateWindowExA(0, g_AppName, g_AppName, style, x, y, width, height, nullptr, g_hMenu, g_hInstance,
                             nullptr);
    if (!g_hWnd) {
        LogTxtPrintf("WINDOW CREATE ERR!!\n");
        return false;
    }
    if (HANDLE small = LoadImageA(g_hInstance, "ICON_VLT", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                  GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR))
        SendMessageA(g_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    if (HANDLE big = LoadImageA(g_hInstance, "ICON_VLT", IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR))
        SendMessageA(g_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    UpdateWindow(g_hWnd);
    ShowWindow(g_hWnd, SW_SHOW);
    return true;
}

void Shutdown()
{
    if (!g_EngineStarted)
        return;
    g_EngineStarted = false;
    if (g_CursorClipped) {
        ClipCursor(nullptr);
        g_CursorClipped = false;
    }
    MicroThread::Exit();
    MicroThread::Free();
    if (g_SubsystemFlags & SUBSYS_FIBER)
        GameFiber::Release();
    if (g_SubsystemFlags & SUBSYS_MCI)
        MciClose();
    if (g_SubsystemFlags & SUBSYS_INPUT)
        GameInput::Release();
    if (g_SubsystemFlags & SUBSYS_MUSIC)
        GameMusic::Release();
    if (g_SubsystemFlags & SUBSYS_SOUND)
        GameSound::Release();
    if (g_SubsystemFlags & SUBSYS_MEDIA)
        GameMedia::Release();
    Game::Release();
    ReleaseGridMeshPool();
    ReleaseModelMgr();
    MeshPool::Free();
    ReleaseCameraPool();
    ReleaseEngineManagers();
    CloseAllSockets();
    CloseClientSocket();
    WSACleanup();
    FepRelease();
    ReleaseAnimKeyPool();
    timeEndPeriod(1);
}

namespace MeshPool {

bool Init()
{
    g_MeshPoolMatrix.Identity();
    if (g_MeshPoolCount == 0)
        g_MeshPoolCount = 64;
    {
        EngineLockGuard lock;
        g_MeshPool = static_cast<MeshPoolEntry*>(std::calloc(g_MeshPoolCount, sizeof(MeshPoolEntry)));
    }
    HtmlLogBreak();
    return g_MeshPool != nullptr;
}

bool Release(int index)
{
    if (!g_MeshPool || index < 0 || static_cast<uint32_t>(index) >= g_MeshPoolCount || !g_MeshPool[index].used)
        return false;
    MeshPoolEntry& e = g_MeshPool[index];
    if (--e.refCount > 0)
        return true;
    {
        EngineLockGuard lock;
        std::free(e.block);
    }
    if (e.rootFrame) {
        CModelAlloc alloc;
        D3DXFrameDestroy(e.rootFrame, &alloc);
    }
    if (e.animController)
        e.animController->Release();
    e = MeshPoolEntry{};
    return true;
}

void Free()
{
    if (!g_MeshPool)
        return;
    for (uint32_t i = 0; i < g_MeshPoolCount; ++i) {
        g_MeshPool[i].refCount = 1;
        Release(static_cast<int>(i));
    }
    EngineLockGuard lock;
    std::free(g_MeshPool);
    g_MeshPool = nullptr;
}

}  // namespace MeshPool
