// The engine on a chosen device back end for in-process drawing tests: a
// data archive of the test's own items opened as the game opens its files,
// a 1280 x 720 screen started the game's way with the surface, texture,
// font and primitive managers and the draw link, and a frame drawn (text
// pass, sprite pass) and read back as RGBA.
#pragma once

#include "app/draw_link.h"
#include "app/filectrl.h"
#include "app/gameflag.h"
#include "app/draw_link_engine.h"
#include "app/game_main.h"
#include "app/rend.h"
#include "app/spr.h"
#include "d3d9_shim.h"
#include "engine/cfontmgr.h"
#include "engine/cprimitive2d.h"
#include "engine/csurfacemgr.h"
#include "engine/ctexturemgr.h"
#include "platform/engine_start.h"
#include "platform/game3d.h"
#include "platform/game_quad.h"
#include "platform/startup.h"
#include "effect_archive.h"
#include "frame_golden.h"
#include "temp_dir.h"
#include "tools/lib/filectrl_writer.h"
#include "tools/lib/font_sheet.h"
#include "tools/lib/image_io.h"
#include "tools/lib/texfile_writer.h"
#include "platform/game3d_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// A picture as an archive item, in the game's texture file form.
inline void engine_picture_item(std::vector<arc_item>& items, const std::string& label, const image_rgba& image)
{
    arc_item pic;
    pic.label = label;
    std::string error;
    ASSERT_TRUE(texfile_write(image, 0, 0, true, pic.data, error)) << label << ": " << error;
    items.push_back(std::move(pic));
}

// A font page drawn with the given characters ("　" first), as its sheet
// and its list.
inline void engine_font_page_items(std::vector<arc_item>& items, const font_page_spec& page,
                                   const std::vector<std::string>& chars, int columns)
{
    image_rgba sheet;
    std::string list, error;
    ASSERT_TRUE(font_page_make(page, chars, columns, sheet, list, error)) << error;
    engine_picture_item(items, page.sheet, sheet);
    arc_item txt;
    txt.label = page.list;
    txt.data.assign(list.begin(), list.end());
    items.push_back(std::move(txt));
}

// Writes the items with the quad effect as TAV_BASE.DAT and its list
// TAV_BOOT.DAT into dir and opens them as the game's data files.
inline void engine_archive_open(const TempDir& dir, std::vector<arc_item> items)
{
    arc_item fx;
    fx.label = "DID_BIC_FX";
    const std::string text = our_effect_text();
    fx.data.assign(text.begin(), text.end());
    items.insert(items.begin(), std::move(fx));
    bytes_t archive;
    std::string list, error;
    ASSERT_TRUE(arc_write(items, archive, error)) << error;
    ASSERT_TRUE(list_write({"TAV_BASE.DAT"}, list, error)) << error;
    dir.write("TAV_BASE.DAT", archive);
    dir.write("TAV_BOOT.DAT", list);
    cls_filectrl_init();
    ASSERT_EQ(cls_filectrl_list_open("TAV_BOOT.DAT"), 0);
    fileok_init();
}

// Starts the device and the engine, on a w x h screen; false when the
// device cannot start (no OpenGL 3.3 context here), with nothing left to
// release. The data files must be open already (the quad effect is read at
// start).
inline bool engine_frame_start(shim::d3d9::Backend backend, int w = 1280, int h = 720)
{
    namespace sd = shim::d3d9;
    sd::SetBackend(backend);
    sd::ResetProfile();
    game3d_test::reset_globals(w, h);
    g_ScreenScaleX = g_ScreenScaleY = 1.0f;
    g_ScreenOffsetX = g_ScreenOffsetY = 0.0f;
    g_SpriteScaledWindow = 0;
    EXPECT_TRUE(Game3D::Init());
    if (!Game3D::Start()) {
        Game3D::Release();
        sd::ClearBackendChoice();
        sd::ResetProfile();
        return false;
    }
    EXPECT_TRUE(CreateSurfaceMgr());
    EXPECT_TRUE(CreateTextureMgr());
    EXPECT_TRUE(Game::Init());
    EXPECT_TRUE(CreateFontMgr());
    EXPECT_TRUE(CreatePrimitive2DMgr());
    sd::KeepFrontImage(g_pDevice, true);
    draw_link_connect_engine();
    return true;
}

// Releases what engine_frame_start made (the caller releases its own
// sprites, textures and text objects first).
inline void engine_frame_stop()
{
    draw_link_reset();
    Game::Release();
    ReleaseEngineManagers();
    Game3D::Release();
    shim::d3d9::ClearBackendChoice();
    shim::d3d9::ResetProfile();
}

// Draws a frame (text pass, sprite pass), presents it and reads it back.
inline image_rgba engine_frame_read()
{
    EXPECT_TRUE(draw_link.begin_frame());
    rend_ctrl();
    spr_draw_all();
    draw_link.end_frame();
    Game3D::Present();
    return front_image();
}

// A 2048 x 1024 managed picture of opaque noise from `seed`, so that every
// texel a stretch reads shows; null (a failure recorded) when it cannot be
// made. The noise covers the canvas's top left `w` x `h` (the rest zero, so
// that a texture may keep only that box), its texel (`clear`, `clear`) half
// clear unless `clear` is negative.
inline CTexture* engine_noise_picture(uint32_t seed, int w = 2048, int h = 1024, int clear = -1)
{
    CTexture* noise = g_pTextureMgr->CreateOffscreenEx(2048, 1024, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    EXPECT_NE(noise, nullptr);
    if (!noise)
        return nullptr;
    void* bits = nullptr;
    uint32_t pitch = 0;
    EXPECT_TRUE(noise->Lock(nullptr, &bits, &pitch, nullptr, nullptr, nullptr));
    if (!bits) {
        ReleaseTexture(noise);
        return nullptr;
    }
    for (uint32_t y = 0; y < 1024; ++y)
        for (uint32_t x = 0; x < 2048; ++x) {
            seed = seed * 1664525u + 1013904223u;
            uint32_t c = int(x) < w && int(y) < h ? 0xFF000000u | (seed >> 8) : 0u;
            if (int(x) == clear && int(y) == clear)
                c = 0x80000000u | (c & 0xFFFFFFu);
            std::memcpy(static_cast<uint8_t*>(bits) + y * pitch + x * 4, &c, 4);
        }
    noise->Unlock();
    return noise;
}

// The scaled presentation's quad over a back buffer w x h: the virtual
// screen's 1280 x 720 over the visible rows between the bars, its sides
// spanning the copy's power-of-two canvas.
inline void engine_presentation_quad(int w, int h, float dest[4])
{
    const auto span = [](int n) { return n <= 1024 ? 1024 : n <= 2048 ? 2048 : 4096; };
    const int visible = w * 9 / 16 < h ? w * 9 / 16 : h;
    dest[0] = 0;
    dest[1] = float((h - visible) / 2);
    dest[2] = float(w * span(w) / 1280);
    dest[3] = float(visible * span(h) / 720);
}

// Limits the drawing to `box` when it is not empty (a changed box of the
// frame); the viewport before in `whole`, to set back after the draw.
inline void engine_viewport_box(const RECT& box, D3DVIEWPORT9& whole)
{
    g_pDevice->GetViewport(&whole);
    if (box.right <= box.left)
        return;
    D3DVIEWPORT9 vp = whole;
    vp.X = DWORD(box.left);
    vp.Y = DWORD(box.top);
    vp.Width = DWORD(box.right - box.left);
    vp.Height = DWORD(box.bottom - box.top);
    g_pDevice->SetViewport(&vp);
}

// The engine on OpenGL at w x h with the scaled presentation's stretches
// worked out on the CPU (`soft`) or drawn by the renderer; false, nothing
// left started, without llvmpipe's OpenGL 3.3 context.
inline bool engine_llvmpipe_start(int w, int h, bool soft)
{
    setenv("TAV_D3D9_SOFT_STRETCH", soft ? "1" : "0", 1);
    if (!engine_frame_start(shim::d3d9::Backend::GL, w, h))
        return false;
    if (shim::d3d9::RendererText(g_pDevice).find("llvmpipe") == std::string::npos) {
        engine_frame_stop();
        return false;
    }
    return true;
}

// A scene begun on the back buffer cleared to `colour` (X8R8G8B8), set for
// pictures drawn as they are: one stage, point-sampled, blended by alpha.
inline void engine_picture_scene(uint32_t colour)
{
    g_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
    EXPECT_EQ(g_pDevice->BeginScene(), D3D_OK);
    Game3D::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    Game3D::SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    Game3D::SetTextureFilter(false);
    Game3D::SetBlendMode(0);
}

// The virtual screen as the scaled presentation copies it: in a scene begun
// here, the back buffer cleared black, `picture` drawn unfiltered at 1280 x
// 720 at its top left and copied out (its top rows when `topRows`), then
// the back buffer cleared black again for the stretch. Null, the scene
// ended, when the copy fails.
inline CTexture* engine_screen_copy(CTexture* picture, bool topRows)
{
    const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    engine_picture_scene(0xFF000000);
    const float screen[4] = {0, 0, 1280, 720};
    Game::DrawSprite(screen, 0, screen, white, &picture, 0, 0, 0);
    CTexture* copy = Game3D::CaptureBackBuffer(nullptr, topRows);
    EXPECT_NE(copy, nullptr);
    if (!copy) {
        g_pDevice->EndScene();
        return nullptr;
    }
    g_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    return copy;
}
