// The application's start-up callback and the game main: the start steps,
// one pass of the frame loop (pump, present, random stir, input, scene step,
// fade, then the text, sprite and fade passes between the scene's begin and
// end) and the shutdown. Owns the application globals the platform reads.
#include "app/game_main.h"

#include "app/act_mes.h"

#include "app/bgm.h"
#include "app/boot_services.h"
#include "app/dialogs.h"
#include "app/display_switch.h"
#include "app/env_report.h"
#include "app/draw_link.h"
#include "app/draw_link_engine.h"
#include "app/fade.h"
#include "app/file_io.h"
#include "app/filectrl.h"
#include "app/gameflag.h"
#include "app/hit.h"
#include "app/rand.h"
#include "app/rend.h"
#include "app/screen_shot.h"
#include "app/se.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "app/voice.h"
#include "app/waku_font.h"
#include "flow/run_watch.h"
#include "flow/scene.h"
#include "platform/engine_start.h"
#include "platform/file_layer.h"
#include "platform/game3d_entry.h"
#include "platform/game_input.h"
#include "platform/game_media.h"
#include "platform/game_sound.h"
#include "platform/input_words.h"
#include "platform/log.h"
#include "platform/micro_thread.h"
#include "platform/startup.h"
#include "platform/test_options.h"
#include "platform/window_proc.h"

#include "shim_hooks.h"

#include <cstdio>
#include <string>

int32_t g_WindowWidth = 1280, g_WindowHeight = 720;
int32_t g_VirtualWidth = 1280, g_VirtualHeight = 720;
uint8_t g_MenuBarShown = 0;
uint8_t g_MenuAttached = 0;
int32_t g_SpriteScaledWindow = 0;
int32_t g_LetterboxX = 0, g_LetterboxY = 0;
uint32_t g_AppFullScreen = 0;
int32_t g_TexSlotsUsed = 0, g_SpritesUsed = 0, g_FreeTextBoxes = 0, g_FadeTimer = 0;

namespace {
constexpr uint32_t HOTKEY_F2 = 0x200000;
// The rows of the menu bar over a full-screen picture.
constexpr int32_t FULL_SCREEN_MENU_ROWS = 20;

int g_FullScreenCountdown = 0;

// The message pump's run-when-inactive choice.
struct pump_state_t {
    int previous_active = -1;
    int state = 0;  // 1: deactivated this frame, 2: sleep while inactive
};
pump_state_t pump;

// Voice volumes: the first start's defaults, then the kind volumes that
// every start forces.
void voice_defaults()
{
    if (!sys_file.voice_first_done) {
        sys_file.voice_first_done = 1;
        sys_file.voice_first_done2 = 1;
        sys_file.voice_test_no = 1;
        sys_file.voice_test_random = 0;
        for (uint8_t& v : sys_file.speaker_volume)
            v = 100;
    }
    sys_file.voice_kind_volume[0] = 100;
    sys_file.voice_kind_volume[1] = 91;
    sys_file.voice_kind_volume[2] = 90;
    sys_file.voice_kind_volume[3] = 92;
    sys_file.speaker_volume[9] = 103;
}

void counters_publish()
{
    g_TexSlotsUsed = tex_use_count;
    g_SpritesUsed = spr_use_count;
    g_FadeTimer = fade_state.elapsed;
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
    OpenPackFile("");
    SetFileBasePath("");
    return true;
}

void menu_switch_gray_update()
{
    // The display switch cannot be used by a fixed 1280 x 720 window whose
    // full screen would change the display's mode.
    const bool gray = sys_file.window_mode == SYS_WINDOW_ONLY && g_Windowed && !sys_file.fullscreen_kind_b;
    EnableMenuItem(g_hMenu, MENU_DISPLAY_SWITCH, MF_BYCOMMAND | (gray ? MF_GRAYED | MF_DISABLED : MF_ENABLED));
}

namespace {
void ime_status_close() { SendMessageA(g_hWnd, WM_IME_NOTIFY, IMN_CLOSESTATUSWINDOW, 0); }

// The game-end question ("ゲームを本当に終了してもよろしいですか？"): true
// when the player answers yes. The menu's exit and F1 both ask it, so a
// stray key never throws away a game in progress.
bool game_end_ask(HWND hwnd)
{
    gameend_answer = 0;
    gameend_dlg_open(hwnd);
    ime_status_close();
    return gameend_answer == 1;
}
}  // namespace

int main_menu_proc(HWND hwnd, UINT msg, WPARAM wparam)
{
    if (msg == WM_SYSCOMMAND) {
        switch (wparam & 0xFFF0) {
        case SC_SCREENSAVE: case SC_MONITORPOWER: return 0;
        case SC_MINIMIZE: LogTxtPrintf("window 最小化\n"); break;
        case SC_MAXIMIZE: LogTxtPrintf("window 最大化\n"); break;
        case SC_CLOSE: LogTxtPrintf("window close\n"); break;
        default: break;
        }
        return 1;
    }
    if (msg != WM_COMMAND)
        return 1;
    g_TimingReset = 1;
    const int id = LOWORD(wparam);
    LogTxtPrintf("wm_command %d\n", id);
    switch (id) {
    case MENU_CMD_EXIT:
        LogTxtPrintf("main_id_menu_exit\n");
        if (game_end_ask(hwnd))
            DestroyWindow(hwnd);
        break;
    case MENU_CMD_TITLE:
        LogTxtPrintf("main_id_menu_title\n");
        title_dlg_open(hwnd);
        ime_status_close();
        if (title_answer == 1)
            title_go();
        break;
    case MENU_DISPLAY_SWITCH:
        LogTxtPrintf("main_id_menu_disp\n");
        display_switch();
        break;
    case MENU_CMD_MJAUTO:
        LogTxtPrintf("main_id_menu_mj\n");
        DialogBoxParamA(g_hInstance, "MJAUTO", hwnd, mjauto_dlg_proc, 0);
        break;
    case MENU_CMD_CONFIG:
        LogTxtPrintf("main_id_menu_config\n");
        config_dlg_open(hwnd);
        menu_switch_gray_update();
        if (g_Windowed) {
            SetMenu(hwnd, g_hMenu);
            DrawMenuBar(hwnd);
        }
        bgm_vol_changed = 1;
        se_vol_changed = 1;
        break;
    case MENU_CMD_SHOT:
        LogTxtPrintf("main_id_menu_cap\n");
        DialogBoxParamA(g_hInstance, "BMPGETBOX", hwnd, shot_dlg_proc, 0);
        ime_status_close();
        break;
    case MENU_CMD_INFO:
        LogTxtPrintf("main_id_menu_info\n");
        DialogBoxParamA(g_hInstance, "KANKYO", hwnd, kankyo_dlg_proc, 0);
        break;
    case MENU_CMD_VERSION:
        LogTxtPrintf("main_id_menu_ver\n");
        DialogBoxParamA(g_hInstance, "VLT_GAMEVERSION", hwnd, version_dlg_proc, 0);
        ime_status_close();
        break;
    case MENU_CMD_TEST: LogTxtPrintf("main_id_menu_test\n"); break;
    case MENU_CMD_DB_MJ:
        LogTxtPrintf("main_id_menu_db_mj\n");
        DialogBoxParamA(g_hInstance, "VLT_DB_MJ", hwnd, db_mj_dlg_proc, 0);
        ime_status_close();
        break;
    case MENU_CMD_DB_VOICE:
        LogTxtPrintf("main_id_menu_db_voice\n");
        DialogBoxParamA(g_hInstance, "VLT_DBV_EX_V3", hwnd, voice_test_dlg_proc, 0);
        ime_status_close();
        break;
    default: break;
    }
    return 1;
}

void game_start_services()
{
    spr_clear_all();
    tex_clear_all();
    rend_clear_all();
    bgm_init();
    se_init();
    voice_init();
    bgm_dir_set("bgm");
    se_dir_set("se");
    char folder[1024] = {};
    GetCurrentDirectoryA(sizeof folder, folder);
    game_folder_set(folder);
    cls_filectrl_init();
    if (file_exist("TAV_BOOT_DL.DAT"))
        cls_filectrl_list_open("TAV_BOOT_DL.DAT");
    else
        cls_filectrl_list_open("TAV_BOOT.DAT");
    cls_filectrl_list_open("TAV_BOOTB.DAT");
    hit_init();
    voice_defaults();
}

void game_start_screen()
{
    LogTxtPrintf("MSTART 1\n");
    fade_init();
    LogTxtPrintf("MSTART 2\n");
    InitInputMapping();
    LogTxtPrintf("MSTART 3\n");
    se_sys_preload();
    LogTxtPrintf("MSTART 4\n");
    if (sys_file.window_mode == SYS_WINDOW_ONLY) {
        menu_switch_gray_update();
        SetMenu(g_hWnd, g_hMenu);
        DrawMenuBar(g_hWnd);
    }
    LogTxtPrintf("MSTART 5\n");
    LogTxtPrintf("MSTART 6\n");
    scene_no = SCENE_BOOT;
    LogTxtPrintf("MSTART 7\n");
    LogTxtPrintf("MSTART 8\n");
    dbg_init();
    LogTxtPrintf("MSTART 9\n");
    waku_font_init();
    LogTxtPrintf("MSTART 10\n");
    LogTxtPrintf("MSTART 11\n");
    vg_font_clear();
    LogTxtPrintf("MSTART 12\n");
    vg_font_init();
    LogTxtPrintf("MSTART 14\n");
    rend_direct_mode2 = sys_file.direct_text;
    LogTxtPrintf("MSTART OK!\n");
    SmallWindowFit();
}

// A frame whose scene step took longer than this makes nothing ahead.
constexpr int64_t kSceneBusyUs = 8000;

bool game_frame()
{
    const int active = g_AppActive ? 1 : 0;
    LogTxtPrintf("main 1\n");
    bool running;
    if (sys_file.run_inactive == 0 && pump.previous_active >= 0 && active != pump.previous_active) {
        pump.state = active ? 0 : 1;
        LogTxtPrintf("main 2c\n");
        running = ProcessMessages(true);
        LogTxtPrintf("main 2d\n");
    } else {
        LogTxtPrintf("main 2a\n");
        running = ProcessMessages(pump.state != 2);
        LogTxtPrintf("main 2b\n");
    }
    if (pump.state == 1)
        pump.state = 2;
    pump.previous_active = active;
    if (!running) {
        LogTxtPrintf("main 3 %d\n", 0);
        return false;
    }
    if (g_HotkeyTrigger & HOTKEY_F1) {
        // Asked once per press, even while the input words stand still.
        g_HotkeyTrigger &= ~HOTKEY_F1;
        if (game_end_ask(g_hWnd)) {
            LogTxtPrintf("F1 ATK\n");
            return false;
        }
    }
    game_frame_fps = g_MeasuredFps;
    game_frame_sec = g_FrameSeconds;

    // In full screen the menu bar comes down while the mouse is in the top
    // rows, and goes as soon as it leaves them.
    LogTxtPrintf("#loop full\n");
    bool attach_menu = false;
    if (!g_Windowed) {
        // The bar comes down in the top 8 rows and stays while the mouse is
        // on it (its 20 rows), so that its items can be reached and clicked.
        if (g_MouseY < (g_MenuAttached ? FULL_SCREEN_MENU_ROWS : 8)) {
            g_MenuBarShown = 1;
            if (!g_MenuAttached) {
                g_MenuAttached = 1;
                attach_menu = true;
            }
        } else if (g_MenuAttached) {
            SetMenu(g_hWnd, nullptr);
            g_MenuAttached = 0;
            g_MenuBarShown = 0;
        }
    }
    LogTxtPrintf("main 3 %d\n", 0);
    LogTxtPrintf("#loop refresh\n");
    Game3D::Present();
    if (attach_menu) {
        SetMenu(g_hWnd, g_hMenu);
        DrawMenuBar(g_hWnd);
    }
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
    LogTxtPrintf("#loop main\n");
    const bool began_black = fade_dim_alpha() >= 255;
    const int64_t scene_start = thread_cpu_us();
    scene_main();
    // A picture and a render target a later frame will want, made in this
    // one, unless its own step took the time (a screen built); more of them
    // while the screen is black, none in the frame that set the next screen
    // up under the black and began its fade in.
    const bool busy = thread_cpu_us() - scene_start > kSceneBusyUs;
    tex_ahead_step(busy, began_black && fade_dim_alpha() >= 255, began_black);
    rtex_ahead_step(busy);
    LogTxtPrintf("#loop hit\n");
    hit_ctrl();
    LogTxtPrintf("#loop fade\n");
    fade_ctrl();
    LogTxtPrintf("#loop clear\n");
    LogTxtPrintf("#loop render\n");
    if (draw_link.begin_frame()) {
        LogTxtPrintf("#loop draw\n");
        if (rend_direct_on())
            rend_ctrl_free();
        else
            rend_ctrl();
        spr_draw_all();
        fade_draw();
        draw_link.end_frame();
    }
    shot_frame(g_FramesRun);
    // The labels of the pictures shown first, saved a few seconds after the
    // first of them (and whatever the way the game ends).
    fileok_flush_due(GetTickCount());
    // How the saves written behind the frames ended, once they have.
    file_save_poll();
    counters_publish();
    if (run_watch_frame() != 0)
        return false;  // the watch of an automated run failed it (logged)
    if (g_FullScreenCountdown && ++g_FullScreenCountdown >= 4) {
        g_FullScreenCountdown = 0;
        SendMessageA(g_hWnd, WM_COMMAND, MENU_DISPLAY_SWITCH, 0);
    }
    if (g_HotkeyTrigger & HOTKEY_F2)
        LogTxtPrintf("F2 ATK\n");
    LogTxtPrintf("#loop end\n");
    return true;
}

void game_end_steps()
{
    LogTxtPrintf("GAME END\n");
    // The frame drawn after the last present is never shown.
    if (draw_link.abandon_frame)
        draw_link.abandon_frame();
    fileok_flush();
    file_save_wait();  // every save ends whole before the program does
    act_mes_free();
    se_free_all();
    bgm_free_all();
    voice_free_all();
    spr_free_all();
    fade_free();
    tex_free_all();
    waku_font_free();
    vg_font_free_all();
}

void game_main()
{
    std::string error;
    if (!shot_list_from_env(error))
        std::fprintf(stderr, "tav: %s\n", error.c_str());
    for (const std::string& unreached : shot_list_unreached(shot_list(), g_TestOptions.frames))
        std::fprintf(stderr, "tav: %s\n", unreached.c_str());
    game_start_services();
    LogTxtPrintf("GAME START\n");
    ImmAssociateContext(g_hWnd, nullptr);
    if (StartEngine()) {
        // The optional services the engine start leaves to the game.
        if (g_SubsystemFlags & SUBSYS_MUSIC)
            GameMusic::Init();
        if (g_SubsystemFlags & SUBSYS_MEDIA)
            GameMedia::Init();
        draw_link_connect_engine();
        game_start_screen();
        while (game_frame()) {
        }
    }
    game_end_steps();
}
