// Engine scenes: the start of the engine for a scene and the scenes themselves.
#include "tools/lib/engine_scenes.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/game_main.h"
#include "app/sys_file.h"
#include "engine/cline2d.h"
#include "engine/cfont.h"
#include "engine/cfontmgr.h"
#include "engine/cfontsheet.h"
#include "engine/cline3d.h"
#include "engine/cprimitive3d.h"
#include "engine/csheet.h"
#include "engine/csprite2d.h"
#include "engine/csprite3d.h"
#include "engine/ctexture.h"
#include "engine/ctexturemgr.h"
#include "platform/camera.h"
#include "platform/engine_start.h"
#include "platform/file_layer.h"
#include "platform/game3d.h"
#include "platform/game_quad.h"
#include "platform/startup.h"
#include "platform/window_proc.h"

namespace {

// 128 by 76 pixels. The 2D lines in prim3d_make are placed relative to these sides, so moving the
// rectangle moves the whole clipping test with it.
constexpr int32_t kClip[4] = {24, 150, 152, 226};  // left, top, right, bottom

// Fills the camera with a left-handed view and projection for row vectors, the Direct3D layout,
// with up fixed at (0, 1, 0). The eye and the target must differ and must not lie straight above
// one another, because both axis lengths are divided by. fovY is the full vertical angle in
// radians.
void look_at(Camera& c, const float eye[3], const float at[3], float fovY, float aspect, float zn, float zf)
{
    float z[3] = {at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]};
    const float zl = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
    for (float& v : z) v /= zl;
    float x[3] = {z[2], 0.0f, -z[0]};  // (0, 1, 0) x z
    const float xl = std::sqrt(x[0] * x[0] + x[2] * x[2]);
    for (float& v : x) v /= xl;
    const float y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    auto dot = [&](const float* a) { return a[0] * eye[0] + a[1] * eye[1] + a[2] * eye[2]; };
    // The axes stand in the columns and the last row holds the eye's negated distances along them,
    // so the eye itself maps to the origin.
    const float view[16] = {x[0], y[0], z[0], 0, x[1], y[1], z[1], 0, x[2], y[2], z[2], 0, -dot(x), -dot(y), -dot(z), 1};
    const float ys = 1.0f / std::tan(fovY / 2), xs = ys / aspect;
    // Depth runs from 0 at zn to 1 at zf. With 0.5 and 50 the factors are about 1.0101 and
    // -0.50505: z = 0.5 gives 0, and z = 50 gives 50, which the division by w = 50 turns into 1.
    const float proj[16] = {xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0};
    std::memcpy(c.view.Get(), view, sizeof view);
    std::memcpy(c.projection.Get(), proj, sizeof proj);
    c.viewProjection = c.view.Multiply(c.projection);
    std::memcpy(c.position, eye, sizeof c.position);
    // The camera is written straight into its slot, so the in-use mark and the reference count are
    // set by hand.
    c.inUse = 1;
    c.refCount = 1;
}

Vertex3D v3(float x, float y, float z, uint32_t colour)
{
    Vertex3D v{};
    v.x = x;
    v.y = y;
    v.z = z;
    v.diffuse = colour;
    return v;
}

// The position is already in screen space; rhw = 1 means no perspective is applied to it.
Vertex2D v2(float x, float y, uint32_t colour)
{
    Vertex2D v{};
    v.x = x;
    v.y = y;
    v.rhw = 1.0f;
    v.diffuse = colour;
    return v;
}

}  // namespace

void engine_scene_look_at(Camera& camera, const float eye[3], const float at[3], float fovY, float aspect, float zn,
                          float zf)
{
    look_at(camera, eye, at, fovY, aspect, zn, zf);
}

// Starts the engine without a window of its own (g_hWnd is null) for a w x h target. The order
// matters: globals first, then the adapter, the device, the managers and camera pool, and last the
// lights and the quad buffer. Each failure undoes what was started before it, so a caller closes
// only after true.
bool engine_scene_open(int w, int h, std::string& error)
{
    std::memset(&g_AdapterInfo, 0, sizeof g_AdapterInfo);
    sys_file.mode16 = 0;
    sys_file.preset = 0;
    g_hWnd = nullptr;
    // Window, screen and virtual size are equal, which goes with scale 1 and offset 0 below: scene
    // coordinates are plain pixels.
    g_ScreenWidth = g_WindowWidth = g_VirtualWidth = w;
    g_ScreenHeight = g_WindowHeight = g_VirtualHeight = h;
    g_ScreenScaleX = g_ScreenScaleY = 1.0f;
    g_ScreenOffsetX = g_ScreenOffsetY = 0.0f;
    g_Windowed = true;
    g_FullScreen32Bit = true;
    g_SubsystemFlags = 0;
    g_pRenderTargetTex = nullptr;
    if (!Game3D::Init()) {
        error = "no Direct3D adapter";
        return false;
    }
    if (!Game3D::Start()) {
        Game3D::Release();
        error = "no device (an OpenGL 3.3 context is needed for the GL back end)";
        return false;
    }
    // The chain stops at the first failure, so the close call below can meet managers that were
    // not created, a camera pool that was not set up and a quad buffer that Game::Reset has not
    // prepared yet.
    if (!CreateSurfaceMgr() || !CreateTextureMgr() || !CreateSheetMgr() || !CreateFontMgr() ||
        !CreatePoint3DMgr() || !CreateLine2DMgr() || !CreateLine3DMgr() || !CreatePrimitive2DMgr() ||
        !CreatePrimitive3DMgr() || !CreateSprite2DMgr() || !CreateSprite3DMgr() || !CreateFontSprite2DMgr() ||
        !CreateFontSprite3DMgr() || !InitCameraPool()) {
        engine_scene_close();
        error = "the engine's managers did not start";
        return false;
    }
    InitLights();
    Game::Reset();  // the quad buffer sheets draw through (no effect is needed)
    return true;
}

// Takes the engine down in reverse: what was made on the device goes before Game3D releases the
// device. It also runs after a partial start in engine_scene_open.
void engine_scene_close()
{
    // No camera may stay current once the pool is gone.
    g_CurrentCamera = -1;
    Game::ReleaseQuadBuffer();
    ReleaseCameraPool();
    ReleaseEngineManagers();
    Game3D::Release();
}

// Builds the four drawables once; prim3d_draw only renders them. Needs a successful
// engine_scene_open, since it uses the managers, the camera pool and the screen size. On failure
// everything made so far is released and the scene is empty again.
bool prim3d_make(prim3d_scene& s, std::string& error)
{
    s.triangles = g_pPrimitive3DMgr->Create(48, 0);
    s.points = g_pPoint3DMgr->Create(64);
    s.axes = g_pLine3DMgr->Create(8);
    s.lines = g_pLine2DMgr->Create(32);
    if (!s.triangles || !s.points || !s.axes || !s.lines) {
        prim3d_free(s);
        error = "a drawable could not be made";
        return false;
    }

    const float eye[3] = {3.0f, 2.5f, -5.0f}, at[3] = {0.0f, 0.3f, 0.0f};
    look_at(g_Cameras[0], eye, at, 1.0f, static_cast<float>(g_ScreenWidth) / static_cast<float>(g_ScreenHeight),
            0.5f, 50.0f);
    g_CurrentCamera = 0;
    ApplyCurrentCamera();

    // A floor and a pyramid, turned a twelfth of a turn about up.
    const float a = 0.5235988f;  // 30 degrees
    // Both drawables carry their own placement and get the same turn, so the ring stays aligned
    // with the floor. For 30 degrees right is (0.866, 0, -0.5) and front is (0.5, 0, 0.866): still
    // perpendicular, with up left as it was. Update follows once the vectors are set.
    for (CStyle* style : {static_cast<CStyle*>(s.triangles), static_cast<CStyle*>(s.points)}) {
        style->right[0] = std::cos(a);
        style->right[2] = -std::sin(a);
        style->front[0] = std::sin(a);
        style->front[2] = std::cos(a);
        style->Update();
    }
    const uint32_t floorA = 0xFF406080, floorB = 0xFF80A0C0;
    const Vertex3D tris[] = {
        v3(-1.5f, 0, -1.5f, floorA), v3(-1.5f, 0, 1.5f, floorB), v3(1.5f, 0, 1.5f, floorA),
        v3(-1.5f, 0, -1.5f, floorA), v3(1.5f, 0, 1.5f, floorA),  v3(1.5f, 0, -1.5f, floorB),
        // the pyramid's four faces, apex at (0, 1.5, 0)
        v3(-0.7f, 0, -0.7f, 0xFFE04030), v3(0, 1.5f, 0, 0xFFFFE080), v3(0.7f, 0, -0.7f, 0xFFE04030),
        v3(0.7f, 0, -0.7f, 0xFF30C050),  v3(0, 1.5f, 0, 0xFFFFE080), v3(0.7f, 0, 0.7f, 0xFF30C050),
        v3(0.7f, 0, 0.7f, 0xFF3060E0),   v3(0, 1.5f, 0, 0xFFFFE080), v3(-0.7f, 0, 0.7f, 0xFF3060E0),
        v3(-0.7f, 0, 0.7f, 0xFFC040C0),  v3(0, 1.5f, 0, 0xFFFFE080), v3(-0.7f, 0, -0.7f, 0xFFC040C0),
    };
    s.triangles->Begin();
    // Push counts primitives, not vertices: 18 vertices make 6 triangles, two for the floor and
    // four for the pyramid.
    s.triangles->Push(tris, 6);
    s.triangles->End();

    // A ring of points around the floor.
    Vertex3D ring[24];
    // 24 steps of 15 degrees close the circle without repeating the first point. The radius of 2
    // passes just inside the floor's corners, which are 1.5 * sqrt(2), about 2.12, from the
    // centre; the height of 0.05 keeps the points off the floor's plane.
    for (int i = 0; i < 24; ++i)
        ring[i] = v3(2.0f * std::cos(0.2617994f * i), 0.05f, 2.0f * std::sin(0.2617994f * i), 0xFFFFFFFF);
    s.points->Begin();
    s.points->Push(ring, 24);
    s.points->End();

    // The world axes, not turned.
    const Vertex3D axes[6] = {v3(0, 0, 0, 0xFFFF0000), v3(2, 0, 0, 0xFFFF0000), v3(0, 0, 0, 0xFF00FF00),
                              v3(0, 2, 0, 0xFF00FF00), v3(0, 0, 0, 0xFF0000FF), v3(0, 0, 2, 0xFF0000FF)};
    s.axes->Begin();
    s.axes->Push(axes, 3);
    s.axes->End();

    // 2D lines: the clipping rectangle's outline, then lines through it.
    // Screen mapping moves every end half a pixel up and left, so the
    // outline's left and top sides start one pixel in.
    s.lines->SetClipRect(kClip);
    const float l = kClip[0], t = kClip[1], r = kClip[2], b = kClip[3];
    // Each pair is one line. With the clip rectangle (24, 150, 152, 226) the line through left and
    // right runs from (-16, 170) to (192, 206) and crosses the sides at y of about 176.9 and
    // 199.1. The one beside the corner runs from (-76, 100) to (224, 160): it reaches the top, y =
    // 150, only at x = 174, already right of 152, so no part of it lies inside.
    const Vertex2D lines[] = {
        v2(l + 1, t + 1, 0xFF808080), v2(r, t + 1, 0xFF808080), v2(r, t + 1, 0xFF808080), v2(r, b, 0xFF808080),
        v2(r, b, 0xFF808080), v2(l + 1, b, 0xFF808080), v2(l + 1, b, 0xFF808080), v2(l + 1, t + 1, 0xFF808080),
        v2(l - 40, t + 20, 0xFFFF4040), v2(r + 40, b - 20, 0xFF40FFFF),  // through left and right
        v2(l + 30, t - 30, 0xFFFFFF00), v2(l + 60, b + 30, 0xFFFF00FF),  // through top and bottom
        v2(l + 10, t + 40, 0xFFFFFFFF), v2(l + 90, t + 50, 0xFF00FF00),  // wholly inside
        v2(l - 100, t - 50, 0xFFFF0000), v2(l + 200, t + 10, 0xFFFF0000),  // beside the top-right corner: one point
        v2(r + 10, t + 10, 0xFFFF0000), v2(r + 60, b - 10, 0xFFFF0000),    // wholly right: dropped
    };
    s.lines->Begin();
    // Two vertices per line: the 18 entries give 9 lines, and the count follows when pairs are
    // added.
    s.lines->Push(lines, sizeof lines / sizeof lines[0] / 2);
    s.lines->End();
    return true;
}

// Renders one frame of a scene that prim3d_make has filled; the pointers are not checked here.
// Depth testing is off, so the order of the Render calls decides what covers what: triangles,
// points, axes, then the 2D lines on top.
void prim3d_draw(prim3d_scene& s)
{
    g_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF181C28, 1.0f, 0);
    g_pDevice->BeginScene();
    Game3D::SetRenderState(D3DRS_ZENABLE, FALSE);
    Game3D::SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Game3D::SetBlendMode(1);
    // No texture takes part: stage 0 below passes the vertex colour and alpha through unchanged.
    for (uint32_t stage = 0; stage < 4; ++stage) Game3D::SetStageTexture(stage, nullptr);
    Game3D::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    Game3D::SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    Game3D::SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    Game3D::SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    s.triangles->Render();
    s.points->Render();
    s.axes->Render();
    s.lines->Render();
    g_pDevice->EndScene();
    Game3D::Present();
}

// Accepts a half-built scene, as prim3d_make relies on when a Create fails. The reset to empty
// means a second call finds nothing to release.
void prim3d_free(prim3d_scene& s)
{
    if (s.triangles) s.triangles->Release();
    if (s.points) s.points->Release();
    if (s.axes) s.axes->Release();
    if (s.lines) s.lines->Release();
    s = prim3d_scene{};
}

// ---- sprites

namespace {

// A 24-bit bottom-up BMP file of a w x h picture given as ARGB pixels.
std::vector<uint8_t> bmp_of(int w, int h, uint32_t (*pixel)(int, int))
{
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16,
    // while 300 needs 900 and takes exactly that. The vector starts zeroed, so the padding and the
    // header fields not set below, such as the compression type, are 0.
    const uint32_t row = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
    const uint32_t data = row * static_cast<uint32_t>(h), size = 54 + data;
    std::vector<uint8_t> out(size, 0);
    // Writes the value low byte first, as BMP wants, whatever the byte order of the machine.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    // A positive height marks the picture as bottom-up, which the row order in the loop below must
    // match.
    put32(22, static_cast<uint32_t>(h));
    out[26] = 1;
    out[28] = 24;
    put32(34, data);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = pixel(x, y);
            // Picture row 0 lands in the last stored row. The bytes go out as blue, green, red,
            // and the alpha of the ARGB value is dropped.
            uint8_t* o = &out[54 + static_cast<size_t>(h - 1 - y) * row + static_cast<size_t>(x) * 3];
            o[0] = static_cast<uint8_t>(p);
            o[1] = static_cast<uint8_t>(p >> 8);
            o[2] = static_cast<uint8_t>(p >> 16);
        }
    return out;
}

// Bands of colour with a diagonal, so any tile out of place shows.
uint32_t sheet_pixel(int x, int y)
{
    const uint32_t bands[5] = {0xFFD04040, 0xFF40A040, 0xFF4060D0, 0xFFD0C040, 0xFFA040C0};
    // For 300 x 100 pixels x / 3 runs over the same range as y, so the white line joins opposite
    // corners.
    if (std::abs(x / 3 - y) < 2) return 0xFFFFFFFF;
    // The bands are 60 wide, and every second 25-pixel row flips one bit in each colour channel
    // but not in alpha. Pixel (70, 30) is in band 1 and an odd row: 0xFF40A040 becomes 0xFF608060.
    return bands[(x / 60) % 5] ^ static_cast<uint32_t>((y / 25) % 2 ? 0x00202020 : 0);
}

// A 64 x 64 texture: quarters of four colours, a white frame and cross.
uint32_t texture_pixel(int x, int y)
{
    if (x == 0 || y == 0 || x == 63 || y == 63 || x == y) return 0xFFFFFFFF;
    const uint32_t quarters[4] = {0xFFE05030, 0xFF30B0E0, 0xFF50D050, 0xFFE0D040};
    // Index 0 to 3 is top left, top right, bottom left, bottom right: (40, 10) gives 1. Both
    // coordinates must stay below 64, or the index leaves the table.
    return quarters[(x / 32) + 2 * (y / 32)];
}

// Clears the target, opens the scene and sets the states the sprite and text scenes share. The
// scene is left open: the caller must follow with EndScene and Present. Texture and vertex colour
// are multiplied, so a white vertex colour shows the texture unchanged.
void scene_states(uint32_t clear)
{
    g_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, clear, 1.0f, 0);
    g_pDevice->BeginScene();
    Game3D::SetRenderState(D3DRS_ZENABLE, FALSE);
    Game3D::SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Game3D::SetBlendMode(1);
    Game3D::SetTextureFilter(false);
    Game3D::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    Game3D::SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Game3D::SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    Game3D::SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    Game3D::SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    Game3D::SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

void scene_camera()
{
    const float eye[3] = {0.0f, 0.5f, -4.0f}, at[3] = {0.0f, 0.0f, 0.0f};
    look_at(g_Cameras[0], eye, at, 1.0f, static_cast<float>(g_ScreenWidth) / static_cast<float>(g_ScreenHeight),
            0.5f, 50.0f);
    g_CurrentCamera = 0;
    ApplyCurrentCamera();
}

}  // namespace

// Makes the texture, sheet and sprites, fills the texture by hand, then records every sprite
// between Begin and End, so that sprites_draw only renders. Each failure path frees what exists
// before returning.
bool sprites_make(sprites_scene& s, std::string& error)
{
    // This is shared state of the texture manager, set before anything is made and not put back by
    // sprites_free.
    g_pTextureMgr->texelOffset = 0.0f;
    s.texture = g_pTextureMgr->CreateOffscreen(64, 64, FORMAT_KIND_TEXTURE32);
    const std::vector<uint8_t> picture = bmp_of(300, 100, sheet_pixel);
    s.sheet = g_pSheetMgr->CreateFromMemory(picture.data(), static_cast<uint32_t>(picture.size()), FORMAT_KIND_TEXTURE32, 0);
    s.flat = g_pSprite2DMgr->Create(192, 1, false);
    s.world = g_pSprite3DMgr->Create(192, 1);
    if (!s.texture || !s.sheet || !s.flat || !s.world) {
        sprites_free(s);
        error = "a sprite, the sheet or the texture could not be made";
        return false;
    }
    void* bits = nullptr;
    uint32_t pitch = 0, w = 0, h = 0;
    D3DFORMAT f = D3DFMT_UNKNOWN;
    if (!s.texture->Lock(nullptr, &bits, &pitch, &w, &h, &f)) {
        sprites_free(s);
        error = "the sprite texture could not be locked";
        return false;
    }
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t p = texture_pixel(static_cast<int>(x), static_cast<int>(y));
            // Rows are pitch bytes apart, which may be more than w * 4, so the address is not
            // computed from the width.
            std::memcpy(static_cast<uint8_t*>(bits) + y * pitch + x * 4, &p, 4);
        }
    // Writing must be finished and the lock given up before the texture is updated from these
    // pixels.
    s.texture->Unlock();
    s.texture->UpdateTexture();

    scene_camera();
    const SpriteRect whole[4] = {{0, 0, 64, 64}, {0, 0, 64, 64}, {0, 0, 64, 64}, {0, 0, 64, 64}};
    // Rectangles are x, y, width and height, so this is the top right quarter of the texture, the
    // one with index 1 in texture_pixel.
    const SpriteRect quarter[1] = {{32, 0, 32, 32}};
    s.flat->AttachTexture(0, s.texture);
    s.flat->Begin();
    s.flat->Draw({12, 116, 48, 48}, 0, whole, 0xFFFFFFFF, 1);
    s.flat->DrawRotate({84, 116, 48, 48}, 0, quarter, 0xFFFFFFFF, 8192, 1, 0, 0);
    s.flat->DrawRing(200, 140, 0, whole, 28, 12, 0xFFFFFFFF, 0x80FFFFFF, 12, 1.0f, 1);
    s.flat->End();

    s.world->AttachTexture(0, s.texture);
    CStyle facing;
    facing.Update();
    s.world->Begin();
    s.world->Draw(&facing, -1.3f, -1.15f, 0, 0.6f, 0.6f, whole, 0xFFFFFFFF, 1);
    s.world->DrawRing(&facing, 0.0f, -1.15f, 0, whole, 0.35f, 0.15f, 0xFFFFFFFF, 0xFFFFFFFF, 10, 1.0f, 1);
    CStyle lying;
    // A quarter turn about the x axis: up becomes (0, 0, 1) and front (0, -1, 0). Both change
    // together so that the axes stay perpendicular and nothing is mirrored.
    lying.up[1] = 0;
    lying.up[2] = 1;
    lying.front[1] = -1;
    lying.front[2] = 0;
    lying.Update();
    s.world->DrawCylinder(&lying, 1.3f, -1.15f, 0, whole, 0.3f, 0.4f, 0xFFFFFFFF, 8, 1.0f, 1);
    s.world->End();
    return true;
}

void sprites_draw(sprites_scene& s)
{
    scene_states(0xFF202830);
    s.sheet->Draw(10, 8, 0xFFFFFFFF);
    s.flat->Render();
    s.world->Render();
    g_pDevice->EndScene();
    Game3D::Present();
}

// The sprites go before the texture attached to them. Null members are skipped, so this also
// cleans up after a failed sprites_make.
void sprites_free(sprites_scene& s)
{
    if (s.world) s.world->Release();
    if (s.flat) s.flat->Release();
    if (s.sheet) s.sheet->Release();
    if (s.texture) s.texture->Release();
    s = sprites_scene{};
}

// ---- text

bool text_make(text_scene& s, std::string& error)
{
    g_pTextureMgr->texelOffset = 0.0f;
    s.font = g_pFontMgr->Create("ＭＳ ゴシック", 24, false, false);
    // Holds each visible character that the three flat draw calls below use; keep it in step when
    // their text changes.
    const char* text = "BAあ テキスト\t漢字ABC\n0123456789";
    // Without a font neither sprite is tried and both stay null, so the single check below covers
    // all three.
    s.flat = s.font ? g_pFontSprite2DMgr->Create(text, 600, s.font, false, false) : nullptr;
    s.world = s.font ? g_pFontSprite3DMgr->Create("ＡＢＣあいう", 120, s.font, false) : nullptr;
    if (!s.font || !s.flat || !s.world) {
        text_free(s);
        error = "the font or a text sprite could not be made";
        return false;
    }
    scene_camera();
    s.flat->Begin(0);
    s.flat->DrawText("BAあ テキスト", 8, 8, 0, 0xFFFFFFFF);
    s.flat->DrawText("漢字\tABC\n0123456789", 8, 40, 0, 0xFFFFE080);
    s.flat->DrawTextProportional("BAあ テキスト ABC", 8, 100, 0, 0xFF80E0FF);
    s.flat->End();
    // Facing the camera: front toward it, so the text's own turn reads left to right.
    CStyle style;
    // Right and front are both negated, which is a half turn about up. Negating only one would
    // mirror the letters.
    style.right[0] = -1.0f;
    style.front[2] = -1.0f;
    style.position[1] = -0.9f;
    style.Update();
    s.world->Begin();
    s.world->DrawText("ＡＢＣ\nあいう", &style, 0.5f, 0xFFFFFFFF);
    s.world->End();
    return true;
}

void text_draw(text_scene& s)
{
    scene_states(0xFF102040);
    s.flat->Render();
    s.world->Render();
    g_pDevice->EndScene();
    Game3D::Present();
}

// The text sprites are released before the font they were made with.
void text_free(text_scene& s)
{
    if (s.world) s.world->Release();
    if (s.flat) s.flat->Release();
    if (s.font) s.font->Release();
    s = text_scene{};
}

// The names here must match the branches of engine_scene_draw.
bool engine_scene_known(const std::string& name) { return name == "prim3d" || name == "sprites" || name == "text"; }

// Makes, draws once and frees the named scene; the engine must already be open. The early returns
// leak nothing because each make function frees its own partial scene. An unknown name fails with
// a message and draws nothing.
bool engine_scene_draw(const std::string& name, std::string& error)
{
    if (name == "prim3d") {
        prim3d_scene s;
        if (!prim3d_make(s, error)) return false;
        prim3d_draw(s);
        prim3d_free(s);
        return true;
    }
    if (name == "sprites") {
        sprites_scene s;
        if (!sprites_make(s, error)) return false;
        sprites_draw(s);
        sprites_free(s);
        return true;
    }
    if (name == "text") {
        text_scene s;
        if (!text_make(s, error)) return false;
        text_draw(s);
        text_free(s);
        return true;
    }
    error = "no scene named " + name;
    return false;
}
