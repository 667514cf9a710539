// Engine sprites on the OpenGL back end: one CSprite2D list of 1000 quads
// per frame (to set beside BM_SpriteFrame1000, 1000 Game quads), 1000
// characters of CFontSprite2D::DrawText per frame, and the font sheet build
// of 1000 distinct characters at 24 pixels.
#include "bench_text_engine.h"

#include "d3d9_shim.h"
#include "engine/cfont.h"
#include "engine/cfontmgr.h"
#include "engine/cfontsheet.h"
#include "engine/csprite2d.h"
#include "engine/ctexture.h"
#include "engine/ctexturemgr.h"
#include "platform/engine_start.h"
#include "platform/game3d.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>


namespace {

// The benchmarks open the shared engine scene first and return if that fails, then make their
// objects once, run the timed loop, and release the objects before closing the scene. The two that
// draw begin a frame with frame_states, which clears to opaque black, opens the scene and sets the
// blending; they then fill a list between Begin and End, render it and present. The font sheet
// benchmark draws nothing and times only making, building and releasing a sheet.
void frame_states()
{
    g_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    g_pDevice->BeginScene();
    Game3D::SetBlendMode(1);
    Game3D::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    Game3D::SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}

// Shift-JIS text of `count` distinct two-byte characters.
std::string distinct_text(int count)
{
    std::string text;
    // Both loops test the length, so reaching it ends both. 1000 characters use five whole lead
    // bytes of 188 trails (940) and 60 trails of the sixth. The ranges hold 24 x 188 = 4512 pairs,
    // and a larger count gets no more than that.
    for (int lead = 0x88; lead <= 0x9F && int(text.size()) < 2 * count; ++lead)
        for (int trail = 0x40; trail <= 0xFC && int(text.size()) < 2 * count; ++trail) {
            // 0x7F is not a valid second byte in Shift-JIS.
            if (trail == 0x7F)
                continue;
            text += char(lead);
            text += char(trail);
        }
    return text;
}

// One frame: 1000 textured quads pushed into one list, End, Render, present.
void BM_Sprite2DList1000(benchmark::State& state)
{
    if (!bench_engine_scene_open(state))
        return;
    CTexture* texture = g_pTextureMgr->CreateOffscreen(64, 64, FORMAT_KIND_TEXTURE32);
    CSprite2D* list = g_pSprite2DMgr->Create(6000, 1, false);
    const SpriteRect src[1] = {{0, 0, 64, 64}};
    list->AttachTexture(0, texture);
    // The fixed seed makes the series of positions the same in every run; it carries on from frame
    // to frame.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        // The low eight bits of such a generator repeat after short periods, so they are dropped.
        // The results are 0 to n - 1: with 1216 a 64-wide quad ends at 1279 at most.
        return float((seed >> 8) % n);
    };
    for (auto _ : state) {
        frame_states();
        list->Begin();
        for (int i = 0; i < 1000; ++i)
            list->Draw({next(1216), next(656), 64, 64}, 0, src, 0xFFFFFFFF, 1);
        list->End();
        list->Render();
        g_pDevice->EndScene();
        Game3D::Present();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    list->Release();
    texture->Release();
    bench_engine_scene_close();
}
BENCHMARK(BM_Sprite2DList1000)->Unit(benchmark::kMicrosecond);

// One frame of 1000 characters of text (25 lines of 40) through one sheet.
void BM_FontSpriteDrawText1000(benchmark::State& state)
{
    if (!bench_engine_scene_open(state))
        return;
    CFont* font = g_pFontMgr->Create("ＭＳ ゴシック", 24, false, false);
    const std::string chars = distinct_text(40);
    CFontSprite2D* text = font ? g_pFontSprite2DMgr->Create(chars.c_str(), 6000, font, false, false) : nullptr;
    if (!text) {
        state.SkipWithError("the text sprite could not be made");
        bench_engine_scene_close();
        return;
    }
    for (auto _ : state) {
        frame_states();
        text->Begin(0);
        // 25 lines of the same 40 characters make the 1000 items counted below.
        for (int line = 0; line < 25; ++line)
            text->DrawText(chars.c_str(), 0, line * 26, 0, 0xFFFFFFFF);
        text->End();
        text->Render();
        g_pDevice->EndScene();
        Game3D::Present();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    text->Release();
    font->Release();
    bench_engine_scene_close();
}
BENCHMARK(BM_FontSpriteDrawText1000)->Unit(benchmark::kMicrosecond);

// The sheets of 1000 distinct characters at 24 pixels.
void BM_FontSheetBuild1000(benchmark::State& state)
{
    if (!bench_engine_scene_open(state))
        return;
    CFont* font = g_pFontMgr->Create("ＭＳ ゴシック", 24, false, false);
    const std::string chars = distinct_text(1000);
    for (auto _ : state) {
        // A new sheet on each pass keeps the characters built in the last one from being reused.
        CBaseFontSheet* sheet = new CBaseFontSheet(g_pTextureMgr);
        if (!sheet->Build(chars.c_str(), font, false))
            state.SkipWithError("the build failed");
        sheet->Release();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    font->Release();
    bench_engine_scene_close();
}
BENCHMARK(BM_FontSheetBuild1000)->Unit(benchmark::kMillisecond);

}  // namespace
