// Whole-program figures of the game main: the real program's start-up to its
// first presented frame in the demo data set, and the CPU time of one frame
// of the sprite pass with 1000 sprites on the OpenGL back end.
#include "app/draw_link.h"
#include "app/draw_link_engine.h"
#include "app/fade.h"
#include "app/game_main.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "d3d9_shim.h"
#include "platform/engine_start.h"
#include "platform/file_layer.h"
#include "platform/game3d.h"
#include "platform/game_quad.h"
#include "platform/startup.h"
#include "tools/lib/demodata.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {
// The folder this benchmark program stands in, and the project's sources.
std::string own_folder()
{
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return ".";
    exe[n] = 0;
    std::string dir(exe);
    return dir.substr(0, dir.rfind('/'));
}

std::string source_folder()
{
    std::string shared = TAV_SHARED_DIR;
    return shared.substr(0, shared.rfind("/../shared"));
}

// The real program in a demo data folder, started with TAV_FRAMES=2: the
// second pass of the frame loop presents the first drawn frame, then the
// program ends. Wall time per start.
void BM_StartUpToFirstPresentedFrame(benchmark::State& state)
{
    const std::string game = "/tmp/tav_bench_game";
    demo_report report;
    std::string error;
    if (!demodata_build(game, source_folder(), report, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        std::ifstream in(own_folder() + "/../tav", std::ios::binary);
        std::ofstream out(game + "/tav", std::ios::binary);
        out << in.rdbuf();
    }
    ::chmod((game + "/tav").c_str(), 0755);
    const std::string command = "cd " + game +
                                " && env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "
                                "TAV_FRAMES=2 ./tav > /dev/null 2>&1";
    for (auto _ : state) {
        timespec start{}, end{};
        ::clock_gettime(CLOCK_MONOTONIC, &start);
        const int status = std::system(command.c_str());
        ::clock_gettime(CLOCK_MONOTONIC, &end);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program did not end with 0");
            return;
        }
        state.SetIterationTime(double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) * 1e-9);
    }
}
BENCHMARK(BM_StartUpToFirstPresentedFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// One frame of the screen passes with 1000 textured sprites over the
// whole virtual screen: clear, the sprite pass, the fade, present.
void BM_SpriteFrame1000(benchmark::State& state)
{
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
        state.SkipWithError("no OpenGL device here");
        return;
    }
    CreateSurfaceMgr();
    CreateTextureMgr();
    CreatePrimitive2DMgr();
    Game::Reset();  // the quad buffer (the sprites need no effect)
    draw_link_connect_engine();
    spr_clear_all();
    tex_clear_all();
    fade_init();

    tex_slot* tex = tga_create(64, 64);
    for (int i = 0; i < 64 * 64; ++i) {
        uint8_t* p = tga_pixels(tex->tga) + i * 4;
        p[0] = uint8_t(i * 7);
        p[1] = uint8_t(i * 3);
        p[2] = 200;
        p[3] = 255;
    }
    tga_upload(tex);
    const int count = int(state.range(0));
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int i = 0; i < count; ++i) {
        spr_entry* s = spr_new();
        spr_set(s, tex, int(next(1216)), int(next(656)), 0, 0, 64, 64, int(next(256)));
        s->layer = int(next(8));
        s->visible = 1;
    }
    for (auto _ : state) {
        if (draw_link.begin_frame()) {
            spr_draw_all();
            fade_draw();
            draw_link.end_frame();
        }
        Game3D::Present();
    }
    state.SetItemsProcessed(state.iterations() * count);
    spr_free_all();
    fade_free();
    tex_free_all();
    draw_link_reset();
    Game::Release();
    ReleaseEngineManagers();
    Game3D::Release();
    shim::d3d9::ClearBackendChoice();
}
BENCHMARK(BM_SpriteFrame1000)->Arg(1000)->Unit(benchmark::kMicrosecond);
}  // namespace
