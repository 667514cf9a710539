// The life of the process: the entry point with the display check, the game
// folder, the system file and the boot choice; the boot with the single
// window and the services that live as long as it; the shutdown. Owns the
// platform's globals of the window and the screen.
#pragma once

#include <string>

#include <windows.h>

#include <cstdint>

// Optional services the engine start creates (g_SubsystemFlags).
enum SubsystemFlag : uint32_t {
    SUBSYS_INPUT = 1,
    SUBSYS_SOUND = 2,
    SUBSYS_MUSIC = 4,
    SUBSYS_MEDIA = 8,
    SUBSYS_MCI = 16,
    SUBSYS_FIBER = 32,
};

extern HINSTANCE g_hInstance;
extern HWND g_hWnd;
extern HMENU g_hMenu;
extern char g_MenuName[64];
extern char g_AppName[264];
extern char g_ModuleFolder[260];
extern char g_GameFolder[4096];
extern int32_t g_DesktopWidth, g_DesktopHeight;
extern int32_t g_ScreenWidth, g_ScreenHeight;
extern bool g_Windowed;
extern float g_ScreenScaleX, g_ScreenScaleY;
extern float g_ScreenOffsetX, g_ScreenOffsetY;
extern uint32_t g_TargetFps;
extern uint32_t g_SubsystemFlags;
extern bool g_KeepSystemCursor;
extern bool g_ShowFrameStats;
extern HANDLE g_hInstanceMutex;
// Set by the engine start, cleared by Shutdown; Shutdown does nothing without it.
extern bool g_EngineStarted;

// Pictures take blocks of up to 16 MB, and the first touch of fresh small
// pages costs several times the copy into them; the C library backs its
// blocks with huge pages when a setting asks, which it reads only when a
// program starts. So the program starts itself again with the setting, once,
// before anything else (argv as main received it). Returns when the setting
// is there already, the system has no huge pages, or the start failed.
void RestartWithHugePages(char** argv);
// The setting RestartWithHugePages starts again with: the C library's
// settings as they are (null: none) with huge pages asked for, or empty when
// no new start is wanted (the settings name huge pages already, or the
// system's huge page mode, as its file says it, is "[never]" or unknown).
std::string HugePagesTunables(const char* tunables, const char* huge_page_mode);

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);
int Boot(HINSTANCE instance);
bool InitPlatformServices();
bool RegisterMainWindowClass();
bool CreateMainWindow();
void Shutdown();
void ErrorBox(UINT type, const char* caption, const char* format, ...) __attribute__((format(printf, 3, 4)));
void MessageBoxInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The game folder rule. With an empty command line: the program's own folder
// (made the current directory, and to be stored as GAMEPATH). With a command line:
// the stored GAMEPATH, asked up to 8 times 120 ms apart while it is empty;
// a value that stays empty, or names no folder, falls back to the program's
// own folder, never to the root of the file system. False only when no
// folder at all can be found.
bool FindGameFolder(const char* command_line);
// Stores the folder found as GAMEPATH when the rule above asks for it; the
// start calls it only after the game's data has been found there.
void StoreGameFolder();
// What is wrong with the game's data in the current folder: the boot list or
// an archive it names missing, or an archive damaged; empty when the data is
// there.
std::string GameDataFault();
// The box that says the game data in the game folder is not whole, with
// the fault, and that ./run builds a game folder from the demo data.
void GameDataFaultBox(const char* fault);
// Takes the single-instance lock of that name into g_hInstanceMutex. False,
// after its box, when another copy holds it ("２重起動になります！！") or
// when the lock cannot be made at all (said as such).
bool InstanceLockTake(const char* name);

// Mesh hierarchy pool (64 entries by default). Nothing fills an entry in this
// program; the pool exists from boot to shutdown.
struct D3DXFRAME;
struct MeshPoolEntry {
    uint8_t used;
    uint32_t refCount;
    IUnknown* animController;
    D3DXFRAME* rootFrame;  // freed with D3DXFrameDestroy and a CModelAlloc
    void* block;
};
extern MeshPoolEntry* g_MeshPool;
extern uint32_t g_MeshPoolCount;
namespace MeshPool {
bool Init();
void Free();
bool Release(int index);
}  // namespace MeshPool
