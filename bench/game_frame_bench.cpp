// Frames of the game main on the OpenGL back end: the CPU time of one frame
// of the sprite pass with 1000 sprites, and of the logo screen at 1280 x 720
// and letterboxed at 1920 x 1080. (The real program's start-up is timed in
// run_bench.cpp.)
#include "bench_text_engine.h"

#include "app/fade.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

// The engine on the OpenGL back end with a back buffer of w x h, the
// sprite, texture and fade services connected; false when no device.
bool frame_device_start(benchmark::State& state, int w, int h, bool bicubic)
{
    std::string error;
    if (!bench_device_start(w, h, true, error, bicubic)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    fade_init();
    return true;
}

void frame_device_stop()
{
    spr_free_all();
    fade_free();
    tex_free_all();
    bench_device_stop();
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
    for (auto _ : state)
        bench_sprite_pass_present();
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
