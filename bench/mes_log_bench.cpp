// The message log view on the OpenGL back end with the demo data: 1000
// story lines, the view open, and one line of scrolling per frame (the
// view lays out the line that comes into sight, every window's text
// object redraws what changed, and the sprite pass draws the frame).
#include "test_paths.h"
#include "app/act_mes.h"
#include "app/draw_link.h"
#include "app/draw_link_engine.h"
#include "app/filectrl.h"
#include "app/game_main.h"
#include "app/gameflag.h"
#include "app/hit.h"
#include "app/mes_log.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "d3d9_shim.h"
#include "platform/engine_start.h"
#include "platform/file_layer.h"
#include "platform/game3d.h"
#include "platform/game_quad.h"
#include "platform/input_words.h"
#include "platform/startup.h"
#include "tools/lib/demodata.h"
#include "tools/lib/font_sheet.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <string>

namespace {
std::string source_folder()
{
    std::string shared = TAV_SHARED_DIR;
    return shared.substr(0, shared.rfind("/../shared"));
}

bool start(std::string& error)
{
    const std::string game = "/tmp/tav_bench_game";
    demo_report report;
    if (!demodata_build(game, source_folder(), report, error))
        return false;
    if (::chdir(game.c_str()) != 0) {
        error = "cannot enter the demo folder";
        return false;
    }
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    shim::d3d9::SetBackend(shim::d3d9::Backend::GL);
    sys_file_defaults_fill(sys_file);
    g_hWnd = nullptr;
    g_ScreenWidth = g_WindowWidth = 1280;
    g_ScreenHeight = g_WindowHeight = 720;
    g_VirtualWidth = 1280;
    g_VirtualHeight = 720;
    g_Windowed = true;
    g_SubsystemFlags = 0;
    SetFileBasePath("");
    if (!Game3D::Init() || !Game3D::Start()) {
        Game3D::Release();
        error = "no OpenGL device here";
        return false;
    }
    CreateSurfaceMgr();
    CreateTextureMgr();
    CreatePrimitive2DMgr();
    Game::Reset();
    draw_link_connect_engine();
    spr_clear_all();
    tex_clear_all();
    rend_clear_all();
    hit_init();
    fileok_init();
    cls_filectrl_init();
    cls_filectrl_list_open("TAV_BOOT.DAT");
    vg_font_clear();
    vg_font_init();
    return true;
}

void stop()
{
    act_mes_free();
    for (rend_obj& o : rend_pool)
        rend_free(&o);
    vg_font_free_all();
    spr_free_all();
    tex_free_all();
    draw_link_reset();
    Game::Release();
    ReleaseEngineManagers();
    Game3D::Release();
    shim::d3d9::ClearBackendChoice();
}

void BM_MesLogScrollOneLinePerFrame(benchmark::State& state)
{
    std::string error;
    if (!start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    static const std::vector<std::string> chars = jis_level1_chars();
    mes_log_clear();
    for (int i = 0; i < 1000; ++i) {
        std::string line = chars[1 + size_t(i) % 50] + chars[2 + size_t(i) % 40] + "「";
        for (int c = 0; c < 30; ++c)
            line += chars[1 + size_t(i * 7 + c * 13) % (chars.size() - 1)];
        line += "」";
        if (i % 3 == 0)
            line += "[VID_VLS_C01_A_001]";
        mes_log_add(line.c_str());
    }
    act_mes_init();
    mes_log_open();
    int dir = -1;
    auto frame = [&dir]() {
        if (mes_log_v.pos == 0)
            dir = 1;
        else if (mes_log_v.pos >= mes_log.count - 6)
            dir = -1;
        g_BtnRepeat = dir < 0 ? 0x100000 : 0x200000;  // game buttons 5 and 6
        mes_log_ctrl();
        draw_link.begin_frame();
        rend_ctrl();
        spr_draw_all();
        draw_link.end_frame();
    };
    // The first frames load the font sheets the lines need.
    for (int i = 0; i < 8; ++i)
        frame();
    for (auto _ : state)
        frame();
    g_BtnRepeat = 0;
    mes_log_close();
    stop();
}
BENCHMARK(BM_MesLogScrollOneLinePerFrame)->Unit(benchmark::kMillisecond);
}  // namespace
