// The screen services' link to the engine: textures through the texture
// manager, states through Game3D's caches, and the sprite quads and the
// fade's triangles drawn on the device as pre-transformed vertices mapped
// from the virtual screen onto the back buffer.
#include "app/draw_link_engine.h"

#include "app/draw_link.h"
#include "app/game_main.h"
#include "app/sys_file.h"
#include "engine/ctexture.h"
#include "engine/ctexturemgr.h"
#include "platform/engine_start.h"
#include "platform/game3d.h"
#include "platform/window_proc.h"

#include <cmath>
#include <vector>

namespace {
struct quad_vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD QUAD_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The fade's primitive: the triangles collected since its last begin.
struct prim_list {
    std::vector<quad_vertex> collected;
    std::vector<quad_vertex> ready;
};

void back_size(int* w, int* h)
{
    *w = 1280;
    *h = 720;
    if (!g_pBackBuffer)
        return;
    D3DSURFACE_DESC desc{};
    if (SUCCEEDED(g_pBackBuffer->GetDesc(&desc))) {
        *w = int(desc.Width);
        *h = int(desc.Height);
    }
}

// Virtual-screen point to back-buffer pixels.
void to_back(float& x, float& y)
{
    int bw, bh;
    back_size(&bw, &bh);
    const float vw = g_VirtualWidth > 0 ? float(g_VirtualWidth) : 1280.0f;
    const float vh = g_VirtualHeight > 0 ? float(g_VirtualHeight) : 720.0f;
    x = x * float(bw) / vw + float(g_LetterboxX);
    y = y * float(bh) / vh + float(g_LetterboxY);
}

void draw_fan(const quad_vertex* v, CTexture* texture)
{
    if (!g_pDevice)
        return;
    Game3D::SetStageTexture(0, texture);
    Game3D::SetRenderState(D3DRS_ZENABLE, FALSE);
    Game3D::SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    g_pDevice->SetFVF(QUAD_FVF);
    g_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(quad_vertex));
    ++g_DrawnPrimitives2D;
}

void sprite_quad(const sprite_draw& q)
{
    float px[4], py[4];
    if (q.kind == SPRITE_DRAW_QUAD) {
        for (int i = 0; i < 4; ++i) {
            px[i] = float(q.corner[i][0]);
            py[i] = float(q.corner[i][1]);
        }
    } else {
        float x = q.x, y = q.y, w = q.w, h = q.h;
        if (q.kind == SPRITE_DRAW_ROTATED) {
            const int scale = q.xf_scale ? q.xf_scale : 100;
            w = q.w * float(q.scale_x) * float(scale) / 10000.0f;
            h = q.h * float(q.scale_y) * float(scale) / 10000.0f;
            x = q.x + (q.w - w) * 0.5f;
            y = q.y + (q.h - h) * 0.5f;
        }
        const float cx = x + w / 2, cy = y + h / 2;
        const float dx[4] = {-w / 2, w / 2, w / 2, -w / 2};
        const float dy[4] = {-h / 2, -h / 2, h / 2, h / 2};
        const double turn = double(q.angle & 0xffff) * 2.0 * M_PI / 65536.0;
        const float s = float(std::sin(turn)), c = float(std::cos(turn));
        for (int i = 0; i < 4; ++i) {
            px[i] = cx + c * dx[i] - s * dy[i];
            py[i] = cy + s * dx[i] + c * dy[i];
        }
    }
    // The scaled window modes: corners scaled by the preset's third size pair.
    g_SpriteScaledWindow = q.scaled ? 1 : 0;
    if (q.scaled && q.kind != SPRITE_DRAW_QUAD && sys_file.sprite_scale_width > 0 &&
        sys_file.sprite_scale_height > 0) {
        for (int i = 0; i < 4; ++i) {
            px[i] = px[i] * float(sys_file.sprite_scale_width) / 1280.0f;
            py[i] = py[i] * float(sys_file.sprite_scale_height) / 720.0f;
        }
    }
    float u0 = q.u, v0 = q.v, u1 = q.u + q.uw, v1 = q.v + q.vh;
    if (q.flip & 1)
        std::swap(u0, u1);
    if (q.flip & 2)
        std::swap(v0, v1);
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {v0, v0, v1, v1};
    const float offset = g_pTextureMgr ? g_pTextureMgr->texelOffset : 0.0f;
    quad_vertex v[4];
    for (int i = 0; i < 4; ++i) {
        float x = px[i], y = py[i];
        to_back(x, y);
        v[i].x = x - 0.5f;
        v[i].y = y - 0.5f;
        v[i].z = 0;
        v[i].rhw = 1;
        v[i].colour = q.colour[i];
        v[i].u = q.texture ? q.texture->PixelToU(us[i] + offset) : 0;
        v[i].v = q.texture ? q.texture->PixelToV(vs[i] + offset) : 0;
    }
    draw_fan(v, q.texture);
}
}  // namespace

void draw_link_connect_engine()
{
    draw_link.texture_from_memory = [](const void* data, uint32_t size, int kind) -> CTexture* {
        return CreateTextureFromMemory(data, size, uint32_t(kind), 0, false);
    };
    draw_link.texture_render_target = [](int w, int h, int kind) -> CTexture* {
        if (!g_pTextureMgr)
            return nullptr;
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
    draw_link.texture_width = [](CTexture* t) { return int(t->ImageWidth()); };
    draw_link.texture_height = [](CTexture* t) { return int(t->ImageHeight()); };
    draw_link.capture_back_buffer = []() { return Game3D::CaptureBackBuffer(); };
    draw_link.square_textures_only = []() { return g_AdapterInfo.caps.squareOnly != 0; };
    draw_link.draw_sprite = sprite_quad;
    draw_link.set_blend_mode = [](int mode) { Game3D::SetBlendMode(uint32_t(mode)); };
    draw_link.set_texture_filter = [](bool linear) { Game3D::SetTextureFilter(linear); };
    draw_link.set_fog = [](uint32_t colour, float start, float end) { Game3D::SetFog(colour, start, end); };
    draw_link.fog_enable = [](bool on) { Game3D::SetRenderState(D3DRS_FOGENABLE, on ? TRUE : FALSE); };
    draw_link.sprite_stages = []() {
        Game3D::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        Game3D::SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    };
    draw_link.fade_stages = []() {
        for (uint32_t stage = 0; stage < 4; ++stage)
            Game3D::SetStageTexture(stage, nullptr);
        Game3D::SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
        Game3D::SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        Game3D::SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    };
    draw_link.set_virtual_screen = [](int w, int h) {
        g_VirtualWidth = w;
        g_VirtualHeight = h;
    };
    draw_link.set_render_target_back_buffer = []() { Game3D::SetRenderTarget(nullptr); };
    draw_link.back_buffer_size = back_size;
    draw_link.prim_create = [](int) -> void* { return new prim_list; };
    draw_link.prim_begin = [](void* p) { static_cast<prim_list*>(p)->collected.clear(); };
    draw_link.prim_push = [](void* p, const prim_vertex* v, int triangles) {
        auto* list = static_cast<prim_list*>(p);
        for (int i = 0; i < triangles * 3; ++i)
            list->collected.push_back({v[i].x - 0.5f, v[i].y - 0.5f, v[i].z, v[i].rhw, v[i].colour, v[i].tu, v[i].tv});
    };
    draw_link.prim_end = [](void* p) {
        auto* list = static_cast<prim_list*>(p);
        list->ready = list->collected;
    };
    draw_link.prim_render = [](void* p) {
        auto* list = static_cast<prim_list*>(p);
        if (!g_pDevice || list->ready.empty())
            return;
        Game3D::SetRenderState(D3DRS_ZENABLE, FALSE);
        Game3D::SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        g_pDevice->SetFVF(QUAD_FVF);
        g_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(list->ready.size() / 3), list->ready.data(),
                                   sizeof(quad_vertex));
    };
    draw_link.prim_release = [](void* p) { delete static_cast<prim_list*>(p); };
    draw_link.begin_frame = []() {
        if (!g_pDevice)
            return false;
        g_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
        return SUCCEEDED(g_pDevice->BeginScene());
    };
    draw_link.end_frame = []() {
        if (g_pDevice)
            g_pDevice->EndScene();
    };
    draw_link.save_back_buffer = [](const char* path) {
        return g_pBackBuffer && SUCCEEDED(D3DXSaveSurfaceToFileA(path, D3DXIFF_PNG, g_pBackBuffer, nullptr, nullptr));
    };
}
