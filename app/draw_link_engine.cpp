// The screen services' link to the engine: textures through the texture
// manager, states through Game3D's caches, the sprite quads through the Game
// module and the fade's triangles through a 2D primitive of the engine.
#include "app/draw_link_engine.h"

#include "app/draw_link.h"
#include "app/game_main.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "engine/cfont.h"
#include "engine/cfontmgr.h"
#include "engine/cprimitive2d.h"
#include "engine/ctexture.h"
#include "engine/ctexturemgr.h"
#include "platform/engine_start.h"
#include "platform/game3d.h"
#include "platform/game_quad.h"
#include "platform/window_proc.h"

#include "d3d9_shim.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Turns the screen services' plain calls into engine and device calls. A caller goes through the
// draw_link table, whose entries are set once by draw_link_connect_engine and look up the engine's
// globals anew at each call. Sprite quads are sorted by kind into the Game module's draw
// functions, pictures and fonts come from their managers under those managers' locks, and the
// fade's triangles are widened to the engine's vertex type. The frame entries bracket all of this:
// begin_frame clears and opens the scene, end_frame closes it.
void back_size(int* w, int* h)
{
    *w = 1280;
    *h = 720;
    // Without a back buffer, or when its description cannot be read, the 1280 x 720 set above
    // stands, so the caller gets a usable size either way.
    if (!g_pBackBuffer)
        return;
    D3DSURFACE_DESC desc{};
    if (SUCCEEDED(g_pBackBuffer->GetDesc(&desc))) {
        *w = int(desc.Width);
        *h = int(desc.Height);
    }
}

// One sprite quad through the Game module's variant for its kind.
void sprite_quad(const sprite_draw& q)
{
    // The flag is a global that the Game module's draws share, so it is written for each quad, to
    // 0 as well; otherwise one scaled sprite would leave it set for the next.
    g_SpriteScaledWindow = q.scaled ? 1 : 0;
    CTexture* texture = q.texture;
    // The draw functions take the address of a texture pointer, with null meaning no texture. It
    // points at a local copy, so it holds only until this call returns.
    CTexture** holder = texture ? &texture : nullptr;
    const float dest[4] = {q.x, q.y, q.w, q.h};
    const float source[4] = {q.u, q.v, q.uw, q.vh};
    const uint8_t flip = uint8_t(q.flip);
    switch (q.kind) {
    // The four corner points replace the destination rectangle here; q.x to q.h are not read for
    // this kind.
    case SPRITE_DRAW_QUAD:
        Game::DrawSpriteQuad(source, q.colour[0], holder, flip, q.corner[0][0], q.corner[0][1], q.corner[1][0],
                             q.corner[1][1], q.corner[2][0], q.corner[2][1], q.corner[3][0], q.corner[3][1]);
        break;
    case SPRITE_DRAW_EFFECT:
        // The source size goes in twice: as floats inside the rectangle and as whole pixels, with
        // any fraction cut off.
        Game::DrawSpriteEffect(dest, q.angle, source, q.colour[0], holder, flip, int32_t(q.uw), int32_t(q.vh));
        break;
    case SPRITE_DRAW_ROTATED:
        Game::DrawSpriteRotated(q.angle, source, q.colour[0], holder, flip, q.rot_x, q.rot_y, q.xf_param[0],
                                q.xf_param[1], q.xf_param[2], q.xf_param[3], int32_t(q.x), int32_t(q.y), int32_t(q.w),
                                int32_t(q.h), q.scale_x, q.scale_y, q.xf_scale);
        break;
    default:
        // The two-picture draw gets no angle, flip or rotation, which is why a sprite may carry an
        // under picture only when it is upright and unflipped. Both pictures share dest; each has
        // its own source rectangle.
        if (q.under) {
            CTexture* under = q.under;
            Game::DrawSpriteOver(dest, source, q.colour, holder, q.under_source, &under);
            break;
        }
        Game::DrawSprite(dest, q.angle, source, q.colour, holder, flip, q.rot_x, q.rot_y);
        break;
    }
}

// The table passes primitives as void* so that its users need no engine type. The cast is right
// only for a pointer that prim_create handed out.
CPrimitive2D* prim_of(void* p) { return static_cast<CPrimitive2D*>(p); }

// A picture's rows as the device takes them, band by band; a band asked for
// again (a small picture is one band, looked at before it is sent) is not
// made again.
class row_bands final : public shim::d3d9::PictureBands {
public:
    // The row writer is kept by reference, not copied, so it must outlive this object.
    // texture_from_rows keeps to that: both live until its call ends.
    row_bands(uint32_t width, uint32_t height, const picture_rows& rows, bool for_cpu)
        : w_(width), h_(height), rows_(rows), for_cpu_(for_cpu)
    {
    }
    UINT Width() const override { return w_; }
    bool KeptForCpu() const override { return for_cpu_; }
    UINT Height() const override { return h_; }
    const uint8_t* Rows(UINT y, UINT rows, ptrdiff_t& step) override
    {
        // Rows are packed without padding at 4 bytes a pixel, so 1280 pixels give a step of 5120.
        // It is set for a repeated band too, since the caller reads it on each call.
        step = static_cast<ptrdiff_t>(w_) * 4;
        // A band counts as the same only when both its first row and its row count match. The
        // empty test covers the first call, when y_ and rows_in_ are still 0. The returned pointer
        // holds until another band is asked for, because resizing or refilling reuses the one
        // buffer.
        if (band_.empty() || y != y_ || rows != rows_in_) {
            band_.resize(static_cast<size_t>(w_) * rows * 4);
            rows_(y, rows, band_.data());
            y_ = y;
            rows_in_ = rows;
        }
        return band_.data();
    }

private:
    uint32_t w_, h_;
    const picture_rows& rows_;
    bool for_cpu_;
    std::vector<uint8_t> band_;
    UINT y_ = 0, rows_in_ = 0;
};

}  // namespace

// Replaces every entry of the table, the optional ones included, so callers that test those for
// null take the engine path from here on. The functions capture nothing and read the engine's
// globals when called, so a manager or device that is absent at that moment gives null, false or
// no action where the entry tests for it.
void draw_link_connect_engine()
{
    draw_link.texture_from_memory = [](const void* data, uint32_t size, int kind) -> CTexture* {
        return CreateTextureFromMemory(data, size, uint32_t(kind), 0, false);
    };
    draw_link.texture_from_rows = [](uint32_t w, uint32_t h, const picture_rows& rows, int kind,
                                     bool for_cpu) -> CTexture* {
        row_bands bands(w, h, rows, for_cpu);
        return CreateTextureFromBands(bands, uint32_t(kind));
    };
    draw_link.texture_render_target = [](int w, int h, int kind) -> CTexture* {
        if (!g_pTextureMgr)
            return nullptr;
        // The guard holds the texture manager's lock until the return, so the creation finishes
        // before another thread holding the same lock can touch the manager.
        CriticalSectionGuard lock(g_TextureMgrLock);
        return g_pTextureMgr->CreateRenderTarget(uint32_t(w), uint32_t(h), uint32_t(kind));
    };
    draw_link.texture_offscreen = [](int w, int h, int kind) -> CTexture* {
        if (!g_pTextureMgr)
            return nullptr;
        CriticalSectionGuard lock(g_TextureMgrLock);
        return g_pTextureMgr->CreateOffscreen(uint32_t(w), uint32_t(h), uint32_t(kind));
    };
    draw_link.texture_release = [](CTexture* t) { ReleaseTexture(t); };
    // Width and height have no null test, unlike most entries here: the caller must hold a
    // texture.
    draw_link.texture_width = [](CTexture* t) { return int(t->ImageWidth()); };
    draw_link.texture_height = [](CTexture* t) { return int(t->ImageHeight()); };
    draw_link.capture_back_buffer = [](CTexture* into, bool top_rows) {
        return Game3D::CaptureBackBuffer(into, top_rows);
    };
    draw_link.square_textures_only = []() { return g_AdapterInfo.caps.squareOnly != 0; };
    draw_link.draw_sprite = sprite_quad;
    draw_link.texture_opaque = [](CTexture* texture) {
        // Starts null so that a missing texture and a failed lookup end in the same test below,
        // which answers false: not known to be opaque. The surface comes with a reference of its
        // own, given back once the question is answered.
        IDirect3DSurface9* surface = nullptr;
        if (texture)
            texture->GetSurfaceLevel0(&surface);
        if (!surface)
            return false;
        const bool opaque = Game3D::HasNoAlpha(surface);
        surface->Release();
        return opaque;
    };
    draw_link.texture_for_cpu = [](CTexture* texture, bool any) {
        IDirect3DTexture9* t = nullptr;
        if (texture)
            texture->GetTexture(&t);
        if (t) {
            shim::d3d9::TexelsForCpu(t, any);
            t->Release();
        }
    };
    draw_link.for_cpu_release = []() { shim::d3d9::TexelsForCpuRelease(g_pDevice); };
    draw_link.texels_opaque = [](CTexture* texture, const float source[4]) {
        IDirect3DTexture9* t = nullptr;
        if (texture)
            texture->GetTexture(&t);
        if (!t)
            return false;
        D3DSURFACE_DESC desc{};
        t->GetLevelDesc(0, &desc);
        const float w = float(desc.Width), h = float(desc.Height);
        // The rectangle is rounded outwards, down at the left and top and up at the right and
        // bottom, so texels it covers only in part are tested too. Edges at 10.3 and 20.2 texels
        // give 10 to 21; rounding to the nearest would miss the last column.
        const RECT texels{LONG(std::floor(texture->PixelToU(source[0]) * w)),
                          LONG(std::floor(texture->PixelToV(source[1]) * h)),
                          LONG(std::ceil(texture->PixelToU(source[0] + source[2]) * w)),
                          LONG(std::ceil(texture->PixelToV(source[1] + source[3]) * h))};
        const bool opaque = shim::d3d9::TexelsOpaque(t, texels);
        t->Release();
        return opaque;
    };
    draw_link.set_blend_mode = [](int mode) {
        // The dimming mode is set up here by hand; other modes go to Game3D as they are. Its
        // result is source x (1 - alpha) with the destination dropped, so alpha 0 leaves the
        // source as it is, alpha 64 keeps about 75 percent of it and alpha 255 gives black.
        if (mode != SPR_BLEND_DIM) {
            Game3D::SetBlendMode(uint32_t(mode));
            return;
        }
        Game3D::SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
        Game3D::SetRenderState(D3DRS_SRCBLEND, D3DBLEND_INVSRCALPHA);
        Game3D::SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    };
    draw_link.set_texture_filter = [](bool linear) { Game3D::SetTextureFilter(linear); };
    draw_link.set_fog = [](uint32_t colour, float start, float end) { Game3D::SetFog(colour, start, end); };
    draw_link.fog_enable = [](bool on) { Game3D::SetRenderState(D3DRS_FOGENABLE, on ? TRUE : FALSE); };
    draw_link.sprite_stages = []() {
        Game3D::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        Game3D::SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    };
    draw_link.fade_stages = []() {
        // Sprites drawn earlier may have left textures bound, so the stages are emptied before the
        // fade's triangles are drawn.
        for (uint32_t stage = 0; stage < 4; ++stage)
            Game3D::SetStageTexture(stage, nullptr);
        Game3D::SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
        Game3D::SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        Game3D::SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    };
    draw_link.set_virtual_screen = [](int w, int h) {
        // Only the two globals change here; the device is not called.
        g_VirtualWidth = w;
        g_VirtualHeight = h;
    };
    draw_link.set_render_target_back_buffer = []() { Game3D::SetRenderTarget(nullptr); };
    draw_link.back_buffer_size = back_size;
    draw_link.prim_create = [](int vertices) -> void* {
        // A null answer may be passed on to the other primitive entries, which all ignore a null
        // handle.
        if (!g_pPrimitive2DMgr)
            return nullptr;
        CriticalSectionGuard lock(g_Primitive2DMgrLock);
        return g_pPrimitive2DMgr->Create(uint32_t(vertices), 0, false);
    };
    draw_link.prim_begin = [](void* p) {
        if (p)
            prim_of(p)->Begin();
    };
    draw_link.prim_push = [](void* p, const prim_vertex* v, int triangles) {
        if (!p || triangles <= 0)
            return;
        // The count is in triangles, three vertices each with none shared, so v must hold
        // triangles x 3 entries: a rectangle of 2 triangles needs 6.
        std::vector<Vertex2D> corners(size_t(triangles) * 3);
        // The engine's vertex has six more members than prim_vertex; they are filled with zero.
        for (size_t i = 0; i < corners.size(); ++i)
            corners[i] = Vertex2D{v[i].x, v[i].y, v[i].z, v[i].rhw, v[i].colour, v[i].tu, v[i].tv, 0, 0, 0, 0, 0, 0};
        prim_of(p)->Push(corners.data(), uint32_t(triangles));
    };
    draw_link.prim_end = [](void* p) {
        if (p)
            prim_of(p)->End();
    };
    draw_link.prim_render = [](void* p) {
        if (!p || !g_pDevice)
            return;
        // The triangles are flat and already in screen coordinates. With depth testing off, depth
        // values left by earlier drawing cannot hide them, and with culling off their winding does
        // not matter.
        Game3D::SetRenderState(D3DRS_ZENABLE, FALSE);
        Game3D::SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        prim_of(p)->Render();
    };
    draw_link.prim_release = [](void* p) {
        if (!p)
            return;
        CriticalSectionGuard lock(g_Primitive2DMgrLock);
        prim_of(p)->Release();
    };
    draw_link.begin_frame = []() {
        if (!g_pDevice)
            return false;
        // All of the back buffer, not only the virtual screen's viewport: a
        // scaled presentation copies the whole back buffer and its filter
        // reaches past the virtual screen, where the last frame's picture
        // would otherwise bleed into this one's edge.
        D3DVIEWPORT9 viewport{};
        g_pDevice->GetViewport(&viewport);
        IDirect3DSurface9* target = nullptr;
        g_pDevice->GetRenderTarget(0, &target);
        D3DVIEWPORT9 all = viewport;
        // The back buffer's size fits only when it is the current target. With a texture as the
        // target, the clear keeps to the viewport already set. The pointers are compared before
        // the reference from GetRenderTarget is given back.
        if (target && target == g_pBackBuffer) {
            int w = 0, h = 0;
            back_size(&w, &h);
            all.X = all.Y = 0;
            all.Width = DWORD(w);
            all.Height = DWORD(h);
        }
        if (target)
            target->Release();
        // Clear is confined to the viewport, so the viewport is widened for this one call and put
        // back before the scene begins. Left wide, it would change where later drawing lands.
        g_pDevice->SetViewport(&all);
        g_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
        g_pDevice->SetViewport(&viewport);
        return SUCCEEDED(g_pDevice->BeginScene());
    };
    draw_link.end_frame = []() {
        if (g_pDevice)
            g_pDevice->EndScene();
    };
    draw_link.abandon_frame = []() {
        if (g_pDevice)
            shim::d3d9::AbandonFrame(g_pDevice);
    };
    draw_link.set_render_target = [](CTexture* t) {
        // Null leaves the current target in place; it does not select the back buffer, which has
        // an entry of its own.
        if (t)
            Game3D::SetRenderTarget(t);
    };
    draw_link.texture_clear = [](CTexture* t, uint32_t argb) {
        if (!t)
            return;
        // The text pass clears the texture it draws into: the device clears
        // its current target without taking the picture through memory.
        if (t == g_pRenderTargetTex && g_pDevice)
            g_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, argb, 1.0f, 0);
        else
            t->Clear(argb);
    };
    draw_link.font_create = [](const char* face, int size) -> CFont* {
        if (!g_pFontMgr)
            return nullptr;
        CriticalSectionGuard lock(g_GdiFontLock);
        return g_pFontMgr->Create(face, uint32_t(size), false, false);
    };
    draw_link.font_release = [](CFont* font) {
        if (!font)
            return;
        CriticalSectionGuard lock(g_GdiFontLock);
        font->Release();
    };
    draw_link.font_print = [](CFont* font, CTexture* target, int x, int y, uint32_t argb, const char* text) {
        if (!font || !g_pFontMgr)
            return;
        // The order matters: the font needs its target before the text is drawn, and the push and
        // pop must stay paired or the font stack would grow. Clearing the target afterwards keeps
        // the font from holding on to a texture that may be freed before the font is.
        font->SetTarget(target);
        g_pFontMgr->PushFont(font, true);
        g_pFontMgr->DrawText(x, y, argb, text);
        g_pFontMgr->PopFont();
        font->SetTarget(nullptr);
    };
    draw_link.save_back_buffer = [](const char* path) {
        return g_pBackBuffer && SUCCEEDED(D3DXSaveSurfaceToFileA(path, D3DXIFF_PNG, g_pBackBuffer, nullptr, nullptr));
    };
    draw_link.save_window = [](const char* path) {
        std::vector<uint32_t> argb;
        UINT w = 0, h = 0;
        if (!g_pDevice || !shim::d3d9::ReadWindowImage(g_pDevice, argb, w, h) || w == 0 || h == 0)
            return false;
        IDirect3DSurface9* surface = nullptr;
        // A surface in system memory can be locked and written by the CPU. Its format has 32 bits
        // a pixel, the size of one word of argb, and ignores the alpha byte.
        if (FAILED(g_pDevice->CreateOffscreenPlainSurface(w, h, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &surface, nullptr)))
            return false;
        D3DLOCKED_RECT locked{};
        bool ok = SUCCEEDED(surface->LockRect(&locked, nullptr, 0));
        if (ok) {
            // Copied row by row because the surface's pitch may exceed the picture's row: 1366
            // pixels take 5464 bytes, but the next row starts wherever Pitch says.
            for (UINT y = 0; y < h; ++y)
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch),
                            &argb[size_t(y) * w], size_t(w) * 4);
            surface->UnlockRect();
            ok = SUCCEEDED(D3DXSaveSurfaceToFileA(path, D3DXIFF_PNG, surface, nullptr, nullptr));
        }
        // Reached whether or not the lock and the save succeeded, so the surface is given back on
        // each path after its creation.
        surface->Release();
        return ok;
    };
}
