// The Game module's quads: one dynamic vertex buffer of 256 pre-transformed
// vertices, re-filled (discarding) for every quad, and the bicubic effect
// that stretches a texture holding the virtual screen.
#include "platform/game_quad.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "app/filectrl.h"
#include "app/game_main.h"
#include "app/mem_tag.h"
#include "app/sys_file.h"
#include "engine/ctexture.h"
#include "engine/ctexturemgr.h"
#include "engine/sin_table.h"
#include "platform/engine_start.h"
#include "platform/game3d.h"
#include "platform/log.h"
#include "platform/startup.h"
#include "platform/window_proc.h"

IDirect3DVertexBuffer9* g_pQuadVB = nullptr;
ID3DXEffect* g_pQuadEffect = nullptr;
D3DXHANDLE g_hQuadTechnique = nullptr;
void* g_QuadEffectData = nullptr;
uint32_t g_QuadEffectSize = 0;

namespace {

constexpr const char* kEffectLabel = QUAD_EFFECT_LABEL;
constexpr double kTiltUnit = 2.0 * M_PI / 16384.0;

bool create_vertex_buffer()
{
    const HRESULT hr = g_pDevice->CreateVertexBuffer(QUAD_VB_BYTES, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, QUAD_FVF,
                                                     D3DPOOL_DEFAULT, &g_pQuadVB, nullptr);
    if (SUCCEEDED(hr))
        return true;
    g_pQuadVB = nullptr;
    HtmlLogRed("頂点バッファの生成に失敗 [ %s ]", Game3D::GetErrorText(hr));
    HtmlLogBreak();
    return false;
}

// The four source corners (top-left, top-right, bottom-right, bottom-left)
// of a source rectangle, inset by the texel offset, in the vertex order the
// flip code gives.
void source_corners(const float source[4], uint8_t flip, QuadVertex v[4])
{
    static const uint8_t kFlipOrder[4][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}, {3, 2, 1, 0}, {2, 3, 0, 1}};
    const float t = g_pTextureMgr ? g_pTextureMgr->texelOffset : 0.0f;
    const float u = source[0], vv = source[1], w = source[2], h = source[3];
    const float cu[4] = {u + t, u + w - t, u + w - t, u + t};
    const float cv[4] = {vv + t, vv + t, vv + h - t, vv + h - t};
    for (int i = 0; i < 4; ++i) {
        const uint8_t from = kFlipOrder[flip & 3][i];
        v[i].u = cu[from];
        v[i].v = cv[from];
    }
}

void init_vertices(QuadVertex v[4])
{
    std::memset(v, 0, 4 * sizeof(QuadVertex));
    for (int i = 0; i < 4; ++i)
        v[i].rhw = 1.0f;
}

// Turns a corner offset about a centre in the screen plane (65536 units).
void turn_flat(int32_t angle, float cx, float cy, float dx, float dy, float& x, float& y)
{
    const float s = SinOfAngle(angle), c = CosOfAngle(angle);
    x = cx + c * dx - s * dy;
    y = cy + s * dx + c * dy;
}

// The three-angle turn with a viewer 3000 pixels away (16384 units).
void turn_tilted(int32_t angle, int32_t tiltX, int32_t tiltY, float cx, float cy, float dx, float dy, float& x,
                 float& y)
{
    const double a = -static_cast<double>(angle & 0x3FFF) * kTiltUnit;
    const double ax = static_cast<double>(tiltX & 0x3FFF) * kTiltUnit;
    const double ay = static_cast<double>(tiltY & 0x3FFF) * kTiltUnit;
    const double x1 = dx * std::cos(a) - dy * std::sin(a);
    const double y1 = dx * std::sin(a) + dy * std::cos(a);
    double x2 = x1 * std::cos(ay);
    double y2 = y1 * std::cos(ax) - x1 * std::sin(ay) * std::sin(ax);
    const double z = y1 * std::sin(ax) + x1 * std::sin(ay) * std::cos(ax);
    if (z != 0.0) {
        const double depth = (3000.0 - z) / 3000.0;
        x2 *= depth;
        y2 *= depth;
    }
    x = static_cast<float>(cx + x2);
    y = static_cast<float>(cy + y2);
}

// The four corner offsets turned about (cx, cy): flat without a tilt, with
// the three-angle turn and perspective with one.
void place_corners(int32_t angle, int32_t tiltX, int32_t tiltY, float cx, float cy, const float dx[4],
                   const float dy[4], QuadVertex v[4])
{
    for (int i = 0; i < 4; ++i) {
        if (tiltX == 0 && tiltY == 0)
            turn_flat(angle, cx, cy, dx[i], dy[i], v[i].x, v[i].y);
        else
            turn_tilted(angle, tiltX, tiltY, cx, cy, dx[i], dy[i], v[i].x, v[i].y);
    }
}

void scale_for_window(QuadVertex v[4])
{
    if (!g_SpriteScaledWindow)
        return;
    const float sx = static_cast<float>(sys_file.sprite_scale_width) / 1280.0f;
    const float sy = static_cast<float>(sys_file.sprite_scale_height) / 720.0f;
    for (int i = 0; i < 4; ++i) {
        v[i].x *= sx;
        v[i].y *= sy;
    }
}

void bind_stages(CTexture** holder)
{
    Game3D::SetStageTexture(0, holder ? *holder : nullptr);
    for (uint32_t stage = 1; stage < 4; ++stage)
        Game3D::SetStageTexture(stage, nullptr);
}

// Stage 1 for a picture drawn over the one under it in one pass (`on`), or
// back to disabled: it samples the picture under (coordinate set 1) and
// mixes stage 0's colour over it by stage 0's alpha, as the blend would mix
// them on the target; the alpha is that of the picture under.
void under_stage(CTexture* under, bool on)
{
    Game3D::SetStageTexture(1, under);
    Game3D::SetTextureStageState(1, D3DTSS_COLOROP, on ? D3DTOP_BLENDCURRENTALPHA : D3DTOP_DISABLE);
    Game3D::SetTextureStageState(1, D3DTSS_COLORARG1, on ? D3DTA_CURRENT : D3DTA_TEXTURE);
    Game3D::SetTextureStageState(1, D3DTSS_COLORARG2, on ? D3DTA_TEXTURE : D3DTA_CURRENT);
    Game3D::SetTextureStageState(1, D3DTSS_ALPHAOP, on ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE);
    if (on)
        Game3D::SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
}

// The stage mixes at 8 bits a colour as the blend does on such a target; on
// one with alpha the blend would mix the alphas too, on a 16-bit one it
// would mix what the target keeps of the picture under.
bool mixes_as_blended()
{
    IDirect3DSurface9* target = nullptr;
    if (!g_pDevice || FAILED(g_pDevice->GetRenderTarget(0, &target)) || !target)
        return false;
    const bool opaque = Game3D::HasNoAlpha(target);
    target->Release();
    return opaque;
}

// What every 2D quad draws with: no depth test, no culling, and hardware
// vertex processing where the adapter has it.
void flat_states()
{
    Game3D::SetRenderState(D3DRS_ZENABLE, FALSE);
    Game3D::SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Game3D::SetVertexProcessing(0, 0);
}

// The bicubic effect's sampling grid: the texture's size and two texels across.
void set_effect_size(float width, float height)
{
    const D3DXVECTOR4 size(width, height, 0.0f, 0.0f);
    const D3DXVECTOR4 step(2.0f / width, 0.0f, 0.0f, 0.0f);
    g_pQuadEffect->SetVector("vSize", &size);
    g_pQuadEffect->SetVector("d2u", &step);
}

// The size class of a texture side for the effect's sampling.
uint32_t size_class(uint32_t side, bool withHalfClass)
{
    if (side > 2048)
        return 4096;
    if (side > 1024)
        return 2048;
    if (withHalfClass && side > 512)
        return 1024;
    return side;
}

void load_effect_image()
{
    cls_filectrl_fileid id{};
    const int found = cls_filectrl_label_get(kEffectLabel, &id);
    HtmlLogPrint("<%d %s > ", found, kEffectLabel);
    if (found) {
        g_QuadEffectData = cls_filectrl_fileload_fileid(&id, nullptr);
        if (g_QuadEffectData)
            mem_tag_rename(g_QuadEffectData, kEffectLabel);
    }
    g_QuadEffectSize = 0;
    if (g_QuadEffectData && cls_filectrl_label_get(kEffectLabel, &id))
        g_QuadEffectSize = cls_filectrl_file_size(&id);
}

}  // namespace

namespace Game {

bool Init()
{
    if (!g_pDevice)
        return false;
    if (!create_vertex_buffer()) {
        HtmlLogHeading("Gameクラスの初期化");
        return false;
    }
    if (!g_QuadEffectData)
        load_effect_image();

    ID3DXBuffer* errors = nullptr;
    const HRESULT hr = D3DXCreateEffect(g_pDevice, g_QuadEffectData, g_QuadEffectSize, nullptr, nullptr,
                                        D3DXSHADER_DEBUG, nullptr, &g_pQuadEffect, &errors);
    if (FAILED(hr) || !g_pQuadEffect) {
        g_pQuadEffect = nullptr;
        const char* text = errors ? static_cast<const char*>(errors->GetBufferPointer()) : nullptr;
        // The effect's text comes from the game data: the box names it and
        // says how a whole game folder is made.
        std::string fault = std::string(kEffectLabel) + " does not build";
        if (text && *text)
            fault += std::string(" (") + text + ")";
        while (!fault.empty() && (fault.back() == '\n' || fault.back() == ' '))
            fault.pop_back();
        GameDataFaultBox(fault.c_str());
        if (errors)
            errors->Release();
        return false;
    }
    if (errors)
        errors->Release();
    g_hQuadTechnique = g_pQuadEffect->GetTechniqueByName("TShader");
    set_effect_size(1280.0f, 720.0f);  // d2u 1/640
    return true;
}

void Reset()
{
    if (g_pDevice && !g_pQuadVB)
        create_vertex_buffer();
}

void ReleaseQuadBuffer()
{
    if (g_pQuadVB) {
        g_pQuadVB->Release();
        g_pQuadVB = nullptr;
    }
}

void Release()
{
    ReleaseQuadBuffer();
    if (g_pQuadEffect) {
        g_pQuadEffect->Release();
        g_pQuadEffect = nullptr;
    }
    g_hQuadTechnique = nullptr;
    if (g_QuadEffectData) {
        mem_tag_free(g_QuadEffectData);
        g_QuadEffectData = nullptr;
    }
    g_QuadEffectSize = 0;
}

void ConvertQuadUV(QuadVertex vertices[4], CTexture** holder)
{
    CTexture* texture = holder ? *holder : nullptr;
    for (int i = 0; i < 4; ++i) {
        vertices[i].u = texture ? texture->PixelToU(vertices[i].u) : 0.0f;
        vertices[i].v = texture ? texture->PixelToV(vertices[i].v) : 0.0f;
    }
}

void DrawQuadBuffer(CTexture** holder, CTexture** under)
{
    bind_stages(holder);
    if (under)
        under_stage(*under, true);
    flat_states();
    g_pDevice->SetStreamSource(0, g_pQuadVB, 0, sizeof(QuadVertex));
    g_pDevice->SetFVF(QUAD_FVF);
    g_pDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
    g_DrawnPrimitives2D += 2;
    if (under)
        under_stage(nullptr, false);
}

void DrawQuad(QuadVertex vertices[4], CTexture** holder, CTexture** under)
{
    if (!g_pQuadVB || !g_pDevice)
        return;
    void* bytes = nullptr;
    if (FAILED(g_pQuadVB->Lock(0, QUAD_VB_BYTES, &bytes, D3DLOCK_DISCARD)) || !bytes)
        return;
    if (holder)
        ConvertQuadUV(vertices, holder);
    for (int i = 0; under && i < 4; ++i) {
        vertices[i].unused[0] = *under ? (*under)->PixelToU(vertices[i].unused[0]) : 0.0f;
        vertices[i].unused[1] = *under ? (*under)->PixelToV(vertices[i].unused[1]) : 0.0f;
    }
    for (int i = 0; i < 4; ++i) {
        vertices[i].x = vertices[i].x * g_ScreenScaleX + g_ScreenOffsetX - 0.5f;
        vertices[i].y = vertices[i].y * g_ScreenScaleY + g_ScreenOffsetY - 0.5f;
    }
    std::memcpy(bytes, vertices, 4 * sizeof(QuadVertex));
    g_pQuadVB->Unlock();
    DrawQuadBuffer(holder, under);
}

void DrawSprite(const float dest[4], int32_t angle, const float source[4], const uint32_t colours[4],
                CTexture** holder, uint8_t flip, int32_t tiltX, int32_t tiltY)
{
    const float hw = dest[2] / 2, hh = dest[3] / 2;
    const float cx = dest[0] + hw, cy = dest[1] + hh;
    const float dx[4] = {-hw, hw, hw, -hw};
    const float dy[4] = {-hh, -hh, hh, hh};
    QuadVertex v[4];
    init_vertices(v);
    place_corners(angle, tiltX, tiltY, cx, cy, dx, dy, v);
    // Tilted past a quarter turn, the quad shows its back: the corners go
    // back into fan order and the picture is mirrored instead.
    if ((tiltY & 0x3FFF) >= 0x2000) {
        std::swap(v[0], v[1]);
        std::swap(v[2], v[3]);
        flip ^= 1;
    }
    if ((tiltX & 0x3FFF) >= 0x2000) {
        std::swap(v[0], v[3]);
        std::swap(v[1], v[2]);
        flip ^= 2;
    }
    scale_for_window(v);
    for (int i = 0; i < 4; ++i)
        v[i].colour = colours[i];
    source_corners(source, flip, v);
    DrawQuad(v, holder);
}

void DrawSpriteOver(const float dest[4], const float source[4], const uint32_t colours[4], CTexture** holder,
                    const float underSource[4], CTexture** under)
{
    if (!mixes_as_blended()) {
        const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
        DrawSprite(dest, 0, underSource, white, under, 0, 0, 0);
        DrawSprite(dest, 0, source, colours, holder, 0, 0, 0);
        return;
    }
    const float hw = dest[2] / 2, hh = dest[3] / 2;
    const float dx[4] = {-hw, hw, hw, -hw};
    const float dy[4] = {-hh, -hh, hh, hh};
    QuadVertex v[4], u[4];
    init_vertices(v);
    place_corners(0, 0, 0, dest[0] + hw, dest[1] + hh, dx, dy, v);
    scale_for_window(v);
    for (int i = 0; i < 4; ++i)
        v[i].colour = colours[i];
    source_corners(source, 0, v);
    source_corners(underSource, 0, u);
    for (int i = 0; i < 4; ++i) {
        v[i].unused[0] = u[i].u;
        v[i].unused[1] = u[i].v;
    }
    DrawQuad(v, holder, under);
}

void DrawSpriteQuad(const float source[4], uint32_t colour, CTexture** holder, uint8_t flip, int32_t x0, int32_t y0,
                    int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3)
{
    QuadVertex v[4];
    init_vertices(v);
    const int32_t xs[4] = {x0, x1, x2, x3};
    const int32_t ys[4] = {y0, y1, y2, y3};
    for (int i = 0; i < 4; ++i) {
        v[i].x = static_cast<float>(xs[i]);
        v[i].y = static_cast<float>(ys[i]);
        v[i].colour = colour;
    }
    source_corners(source, flip, v);
    DrawQuad(v, holder);
}

void DrawSpriteRotated(int32_t angle, const float source[4], uint32_t colour, CTexture** holder, uint8_t flip,
                       int32_t tiltX, int32_t tiltY, int32_t originX, int32_t originY, int32_t pivotX, int32_t pivotY,
                       int32_t x, int32_t y, int32_t w, int32_t h, int32_t scaleX, int32_t scaleY, int32_t scale)
{
    // Products of three values: 64 bits, so large offsets and scales do not
    // wrap; the division truncates as before.
    const int64_t sx = int64_t(scaleX) * scale, sy = int64_t(scaleY) * scale;
    const int64_t left = (int64_t(x) - pivotX) * sx / 10000;
    const int64_t top = (int64_t(y) - pivotY) * sy / 10000;
    const float l = static_cast<float>(left), t = static_cast<float>(top);
    const float r = static_cast<float>(left + int64_t(w) * sx / 10000);
    const float b = static_cast<float>(top + int64_t(h) * sy / 10000);
    const float dx[4] = {l, r, r, l};
    const float dy[4] = {t, t, b, b};
    const float ox = static_cast<float>(originX), oy = static_cast<float>(originY);
    QuadVertex v[4];
    init_vertices(v);
    place_corners(angle, tiltX, tiltY, ox, oy, dx, dy, v);
    for (QuadVertex& corner : v)
        corner.colour = colour;
    scale_for_window(v);
    source_corners(source, flip, v);
    DrawQuad(v, holder);
}

void DrawSpriteEffect(const float dest[4], int32_t angle, const float[4], uint32_t colour, CTexture** holder, uint8_t,
                      int32_t width, int32_t height)
{
    if (!g_pDevice)
        return;
    const float hw = dest[2] / 2, hh = dest[3] / 2;
    float x0, y0;
    turn_flat(angle, dest[0] + hw, dest[1] + hh, -hw, -hh, x0, y0);

    bind_stages(holder);
    uint32_t W = 2048, H = 2048;
    if (holder) {
        CTexture* texture = *holder;
        W = texture ? size_class(texture->Width(), false) : 0;
        H = texture ? size_class(texture->Height(), true) : 0;
    }

    flat_states();
    Game3D::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    Game3D::SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Game3D::SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    g_pDevice->SetPixelShader(nullptr);
    Game3D::SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    Game3D::SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    g_pDevice->SetFVF(BIC_FVF);

    // A holder without a texture has no size to sample by: nothing to draw.
    if (g_pQuadEffect && W > 0 && H > 0) {
        const float fw = static_cast<float>(W), fh = static_cast<float>(H);
        set_effect_size(fw, fh);

        const float right = x0 + fw * static_cast<float>(width) / 1280.0f;
        const float bottom = y0 + (static_cast<float>(height) - 2.0f * y0) * fh / 720.0f;
        const float px[4] = {x0, right, right, x0};
        const float py[4] = {y0, y0, bottom, bottom};
        const float bu[4] = {0, 1, 1, 0};
        const float bv[4] = {0, 0, 1, 1};
        const float dv[4] = {-1.5f / fh, -0.5f / fh, 0.5f / fh, 1.5f / fh};
        BicVertex v[4];
        for (int i = 0; i < 4; ++i) {
            v[i].x = px[i];
            v[i].y = py[i];
            v[i].z = 0.0f;
            v[i].rhw = 1.0f;
            for (int pair = 0; pair < 8; ++pair) {
                v[i].uv[pair][0] = bu[i] + (pair < 4 ? -1.5f / fw : -0.5f / fw);
                v[i].uv[pair][1] = bv[i] + dv[pair & 3];
            }
        }
        // The dim blend (the picture times one minus the quad's alpha,
        // nothing of what is under it) takes that alpha as a grey blend
        // factor: the effect's pixels carry no vertex colour. The factor
        // goes back to what it was after the draw: left set, it would be a
        // state of every draw of the next frame, so that in a fade each
        // frame's drawing would differ from the last one's everywhere and the
        // whole virtual screen be drawn again under the copy every frame.
        const bool dim = g_RenderStateCache[D3DRS_BLENDOP] == D3DBLENDOP_ADD &&
                         g_RenderStateCache[D3DRS_SRCBLEND] == D3DBLEND_INVSRCALPHA &&
                         g_RenderStateCache[D3DRS_DESTBLEND] == D3DBLEND_ZERO;
        const DWORD factor = g_RenderStateCache[D3DRS_BLENDFACTOR];
        if (dim) {
            Game3D::SetRenderState(D3DRS_BLENDFACTOR, 0xFF000000u | (255u - (colour >> 24)) * 0x010101u);
            Game3D::SetRenderState(D3DRS_SRCBLEND, D3DBLEND_BLENDFACTOR);
        }
        g_pQuadEffect->SetTechnique(g_hQuadTechnique);
        g_pQuadEffect->Begin(nullptr, 0);
        g_pQuadEffect->BeginPass(0);
        g_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(BicVertex));
        g_pQuadEffect->EndPass();
        g_pQuadEffect->End();
        if (dim) {
            Game3D::SetRenderState(D3DRS_SRCBLEND, D3DBLEND_INVSRCALPHA);
            Game3D::SetRenderState(D3DRS_BLENDFACTOR, factor);
        }
    }
    g_DrawnPrimitives2D += 1;
    Game3D::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    Game3D::SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

}  // namespace Game
