// Whole-program figures of the game main: the real program's start-up to its
// first presented frame in the demo data set, and the CPU time of one frame
// on the OpenGL back end: the sprite pass with 1000 sprites, and the logo
// screen at 1280 x 720 and letterboxed at 1920 x 1080.
#include "test_paths.h"
#include "app/draw_link.h"
#include "app/draw_link_engine.h"
#include "app/fade.h"
#include "app/game_main.h"
#include "app/mem_tag.h"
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
#include <iterator>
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

// The real program in a demo data folder, started with TAV_FRAMES=2, the
// boot dialog answered by the input script: the second pass of the frame
// loop presents the first drawn frame, then the program ends. Wall time per
// start.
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
    {
        std::ofstream script(game + "/boot_ok.txt");
        script << "dialog VLT_KIDOU_EX press 1\n";
    }
    const std::string command = "cd " + game +
                                " && env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "
                                "TAV_FRAMES=2 TAV_INPUT=boot_ok.txt ./tav > /dev/null 2>&1";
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

// The engine on the OpenGL back end with a back buffer of w x h, the
// sprite, texture and fade services connected; false when no device.
bool frame_device_start(benchmark::State& state, int w, int h, bool bicubic)
{
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    shim::d3d9::SetBackend(shim::d3d9::Backend::GL);
    sys_file_defaults_fill(sys_file);
    g_hWnd = nullptr;
    g_ScreenWidth = g_WindowWidth = w;
    g_ScreenHeight = g_WindowHeight = h;
    g_VirtualWidth = 1280;
    g_VirtualHeight = 720;
    g_Windowed = true;
    g_SubsystemFlags = 0;
    SetFileBasePath("");
    if (!Game3D::Init() || !Game3D::Start()) {
        Game3D::Release();
        shim::d3d9::ClearBackendChoice();
        state.SkipWithError("no OpenGL device here");
        return false;
    }
    CreateSurfaceMgr();
    CreateTextureMgr();
    CreatePrimitive2DMgr();
    if (bicubic) {
        // The quad effect from the project's own effect text.
        std::ifstream in(source_folder() + "/resources/DID_BIC_FX.fx", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        g_QuadEffectData = mem_tag_alloc(uint32_t(text.size()), "DID_BIC_FX");
        std::memcpy(g_QuadEffectData, text.data(), text.size());
        g_QuadEffectSize = uint32_t(text.size());
        if (!Game::Init()) {
            state.SkipWithError("the quad effect does not build");
            return false;
        }
    } else {
        Game::Reset();  // the quad buffer (plain sprites need no effect)
    }
    draw_link_connect_engine();
    spr_clear_all();
    tex_clear_all();
    fade_init();
    return true;
}

void frame_device_stop()
{
    spr_free_all();
    fade_free();
    tex_free_all();
    draw_link_reset();
    Game::Release();
    if (g_QuadEffectData) {
        mem_tag_free(g_QuadEffectData);
        g_QuadEffectData = nullptr;
        g_QuadEffectSize = 0;
    }
    ReleaseEngineManagers();
    Game3D::Release();
    shim::d3d9::ClearBackendChoice();
}

// A texture of w x h with a pattern, opaque.
tex_slot* pattern_texture(int w, int h)
{
    tex_slot* tex = tga_create(w, h);
    for (int i = 0; i < w * h; ++i) {
        uint8_t* p = tga_pixels(tex->tga) + i * 4;
        p[0] = uint8_t(i * 7);
        p[1] = uint8_t(i * 3);
        p[2] = 200;
        p[3] = 255;
    }
    tga_upload(tex);
    return tex;
}

void frame(benchmark::State& state)
{
    for (auto _ : state) {
        if (draw_link.begin_frame()) {
            spr_draw_all();
            fade_draw();
            draw_link.end_frame();
        }
        Game3D::Present();
    }
}

// One frame of the screen passes with 1000 textured sprites over the
// whole virtual screen: clear, the sprite pass, the fade, present.
void BM_SpriteFrame1000(benchmark::State& state)
{
    if (!frame_device_start(state, 1280, 720, false))
        return;
    tex_slot* tex = pattern_texture(64, 64);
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
    frame(state);
    state.SetItemsProcessed(state.iterations() * count);
    frame_device_stop();
}
BENCHMARK(BM_SpriteFrame1000)->Arg(1000)->Unit(benchmark::kMicrosecond);
}  // namespace

// One frame of the logo screen (the whole virtual screen under one picture)
// at a back buffer of w x h. Any size but 1280 x 720 is letterboxed: the
// sprite pass copies the back buffer into a texture and draws it stretched
// over the back buffer, filtered bilinearly or (third argument 1) through
// the bicubic quad effect.
void BM_LogoFrame(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const bool bicubic = state.range(2) != 0;
    if (!frame_device_start(state, w, h, bicubic))
        return;
    sys_file.window_mode = 2;
    sys_file.letterbox = w != 1280 || h != 720 ? 1 : 0;
    sys_file.visible_width = uint32_t(w);
    sys_file.visible_height = uint32_t(h);
    sys_file.bicubic = bicubic ? 1 : 0;
    tex_slot* logo = pattern_texture(1280, 720);
    spr_entry* s = spr_new();
    spr_set(s, logo, 0, 0, 0, 0, 1280, 720, 0);
    s->visible = 1;
    frame(state);
    frame_device_stop();
}
BENCHMARK(BM_LogoFrame)
    ->Args({1280, 720, 0})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Unit(benchmark::kMicrosecond);
