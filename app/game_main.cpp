// The application's start-up callback and game main as far as the game
// exists: the platform frame (messages, pacing, presentation, input words)
// runs each pass. The services, the scene machine and the drawing passes of
// the main loop join this loop where the tags of its steps stand. Owns the
// application globals the platform reads.
#include "app/game_main.h"

#include "app/bgm.h"
#include "app/boot_services.h"
#include "app/rand.h"
#include "app/se.h"
#include "app/sys_file.h"
#include "app/voice.h"
#include "platform/game3d_entry.h"
#include "platform/game_media.h"
#include "platform/game_input.h"
#include "platform/game_sound.h"
#include "platform/input_words.h"
#include "platform/log.h"
#include "platform/micro_thread.h"
#include "platform/startup.h"
#include "platform/window_proc.h"

#include "shim_hooks.h"

#include <cstdio>

int32_t g_WindowWidth = 1280, g_WindowHeight = 720;
int32_t g_VirtualWidth = 1280, g_VirtualHeight = 720;
uint8_t g_MenuBarShown = 0;
int32_t g_SpriteScaledWindow = 0;
int32_t g_LetterboxX = 0, g_LetterboxY = 0;
uint32_t g_AppFullScreen = 0;
int32_t g_TexSlotsUsed = 0, g_SpritesUsed = 0, g_FreeTextBoxes = 0, g_FadeTimer = 0;

namespace {
int g_FullScreenCountdown = 0;

// The engine start as far as it exists: the device, input and the main
// micro-thread, each step tagged in the line log.
bool start_engine()
{
    LogTxtPrintf("START 1\n");
    g_EngineStarted = true;
    g_ElapsedSeconds = 0;
    if (!Game3D::Start()) {
        ErrorBox(MB_ICONERROR, "ERROR", "ＤＩＲＥＣＴ３Ｄの起動に失敗しました");
        return false;
    }
    if ((g_SubsystemFlags & SUBSYS_MEDIA) && !GameMedia::Init())
        return false;
    if (g_SubsystemFlags & SUBSYS_SOUND)
        GameSound::Init();  // without sound the game goes on silent
    if ((g_SubsystemFlags & SUBSYS_MUSIC) && !GameMusic::Init())
        return false;
    LogTxtPrintf("START 21\n");
    if ((g_SubsystemFlags & SUBSYS_INPUT) && !GameInput::Init())
        return false;
    LogTxtPrintf("START 24\n");
    MicroThread::StartMain();
    LogTxtPrintf("START 26\n");
    g_LastFrameStamp = QueryCounter();
    return true;
}
}  // namespace

bool user_init()
{
    version_text_set();
    std::snprintf(g_AppName, sizeof g_AppName, "%s", g_VersionText);
    const int32_t w = static_cast<int32_t>(sys_file.screen_width ? sys_file.screen_width : 1280);
    const int32_t h = static_cast<int32_t>(sys_file.screen_height ? sys_file.screen_height : 720);
    g_ScreenWidth = g_WindowWidth = w;
    g_ScreenHeight = g_WindowHeight = h;
    g_VirtualWidth = 1280;
    g_VirtualHeight = 720;
    g_ScreenScaleX = g_ScreenScaleY = 1.0f;
    g_Windowed = true;
    g_FullScreenCountdown = sys_file.fullscreen_start ? 1 : 0;
    sys_file.fullscreen_start = 0;
    sys_file.return_width = static_cast<uint32_t>(w);
    sys_file.return_height = static_cast<uint32_t>(h);
    if (sys_file.letterbox) {
        g_LetterboxY = (h - static_cast<int32_t>(sys_file.visible_height)) / 2;
    } else if (h != 720) {
        g_LetterboxY = (h - 720) / 2;
        g_ScreenOffsetY = static_cast<float>(h - 720) * 0.5f;
    }
    g_TargetFps = 60;
    g_ShowFrameStats = false;
    g_KeepSystemCursor = true;
    g_SubsystemFlags = SUBSYS_INPUT | SUBSYS_SOUND;
    return true;
}

int main_menu_proc(HWND, UINT msg, WPARAM)
{
    // The menu commands are carried out by the menu code; the frame timing
    // restarts after any of them.
    if (msg == WM_COMMAND)
        g_TimingReset = 1;
    return 1;
}

void game_main()
{
    bgm_init();
    se_init();
    voice_init();
    bgm_dir_set("bgm");
    se_dir_set("se");
    LogTxtPrintf("GAME START\n");
    ImmAssociateContext(g_hWnd, nullptr);
    if (start_engine()) {
        LogTxtPrintf("MSTART 2\n");
        InitInputMapping();
        LogTxtPrintf("MSTART 3\n");
        se_sys_preload();
        LogTxtPrintf("MSTART OK!\n");
        int previous_active = -1;
        int pump_state = 0;
        for (;;) {
            const int active = g_AppActive ? 1 : 0;
            bool run_when_inactive;
            if (sys_file.run_inactive == 0 && previous_active >= 0 && active != previous_active) {
                pump_state = active ? 0 : 1;
                run_when_inactive = true;
            } else {
                run_when_inactive = pump_state != 2;
            }
            LogTxtPrintf("main 1\n");
            const bool running = ProcessMessages(run_when_inactive || sys_file.run_inactive != 0);
            if (pump_state == 1)
                pump_state = 2;
            previous_active = active;
            if (!running) {
                LogTxtPrintf("main 3 %d\n", 0);
                break;
            }
            if (g_HotkeyTrigger & HOTKEY_F1) {
                LogTxtPrintf("F1 ATK\n");
                break;
            }
            LogTxtPrintf("#loop refresh\n");
            if (Game3D::Linked())
                Game3D::Present();
            else
                shim_window_clear(g_hWnd);
            LogTxtPrintf("#loop rand\n");
            rand_stir(g_MeasuredFps);
            LogTxtPrintf("#loop key\n");
            if (g_AppActive)
                UpdateInputWords();
            LogTxtPrintf("#loop se\n");
            se_ctrl();
            LogTxtPrintf("#loop bgm\n");
            bgm_ctrl();
            LogTxtPrintf("#loop voice\n");
            voice_ctrl();
            LogTxtPrintf("#loop end\n");
        }
    }
    LogTxtPrintf("GAME END\n");
    se_free_all();
    bgm_free_all();
    voice_free_all();
}
