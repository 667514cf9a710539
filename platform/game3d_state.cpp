// Game3D render-state caches: a copy of every render, stage and sampler state
// given to the device, so that the device is called only on a real change;
// the named state operations and render-state blocks on top of them.
#include <cstring>

#include "engine/ctexture.h"
#include "engine/ctexturemgr.h"
#include "platform/engine_start.h"
#include "platform/game3d.h"
#include "platform/startup.h"

// Filters state changes on their way to the Direct3D device. The three basic setters compare a
// value with its cache slot, and on a difference store it and pass it on; the blend, filter, alpha
// test and fog operations and ApplyRenderStates are built on them. The caches are trustworthy once
// InitDeviceState has read the device into them. A state set on the device directly, past these
// setters, leaves its cache slot stale, and a later change may then be dropped.
uint32_t g_RenderStateCache[210];
uint32_t g_SamplerStateCache[4][14];
uint32_t g_StageStateCache[4][33];
// Compared by address alone: binding the same CTexture again sends nothing, even if the Direct3D
// texture inside it has been replaced.
CTexture* g_StageTextures[4] = {};
D3DVIEWPORT9 g_Viewport = {};
float g_FogNear = 1.0f, g_FogFar = 1.0f;
RenderStateBlock g_DefaultRenderStates = {};

namespace {

uint32_t float_bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

struct BlendRow {
    uint32_t op, src, dst;
};
// The result is source x src combined with destination x dst. With source 0.8, alpha 0.25 and
// destination 0.4, row 1 gives 0.2 + 0.3 = 0.5 and row 4 gives 0.4 - 0.2 = 0.2.
const BlendRow kBlendModes[9] = {
    {D3DBLENDOP_ADD, D3DBLEND_ONE, D3DBLEND_ZERO},                // 0 opaque copy
    {D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},    // 1 alpha blending
    {D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_ONE},            // 2 additive, weighted by alpha
    {D3DBLENDOP_ADD, D3DBLEND_ONE, D3DBLEND_ONE},                 // 3 additive
    {D3DBLENDOP_REVSUBTRACT, D3DBLEND_SRCALPHA, D3DBLEND_ONE},    // 4 destination minus source x alpha
    {D3DBLENDOP_REVSUBTRACT, D3DBLEND_ONE, D3DBLEND_ONE},         // 5 destination minus source
    {D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR},           // 6 multiply
    {D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_ZERO},               // 7 zero
    {D3DBLENDOP_ADD, D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO},       // 8 source x inverted destination
};

}  // namespace

namespace Game3D {

// An out-of-range state is ignored. Without a device the value is still cached, and the device's
// return code is not looked at.
void SetRenderState(D3DRENDERSTATETYPE state, uint32_t value)
{
    if (state >= 210 || g_RenderStateCache[state] == value) return;
    g_RenderStateCache[state] = value;
    if (g_pDevice) g_pDevice->SetRenderState(state, value);
}

void SetSamplerState(uint32_t unit, D3DSAMPLERSTATETYPE type, uint32_t value)
{
    if (unit >= 4 || type >= 14 || g_SamplerStateCache[unit][type] == value) return;
    g_SamplerStateCache[unit][type] = value;
    if (g_pDevice) g_pDevice->SetSamplerState(unit, type, value);
}

void SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value)
{
    if (stage >= 4 || type >= 33 || g_StageStateCache[stage][type] == value) return;
    g_StageStateCache[stage][type] = value;
    if (g_pDevice) g_pDevice->SetTextureStageState(stage, type, value);
}

// GetTexture hands back a reference, which is released here once SetTexture has taken the device's
// own. A null texture unbinds the stage.
void SetStageTexture(uint32_t stage, CTexture* texture)
{
    if (stage >= 4 || g_StageTextures[stage] == texture) return;
    g_StageTextures[stage] = texture;
    if (!g_pDevice) return;
    IDirect3DTexture9* t = nullptr;
    if (texture) texture->GetTexture(&t);
    g_pDevice->SetTexture(stage, t);
    if (t) t->Release();
}

// A mode above 8 leaves the blending as it was. D3DRS_ALPHABLENDENABLE is not touched here;
// InitDeviceState and SetAlphaTest turn it on, and row 0 then gives an opaque copy through its
// factors.
void SetBlendMode(uint32_t mode)
{
    if (mode > 8) return;
    SetRenderState(D3DRS_BLENDOP, kBlendModes[mode].op);
    SetRenderState(D3DRS_SRCBLEND, kBlendModes[mode].src);
    SetRenderState(D3DRS_DESTBLEND, kBlendModes[mode].dst);
}

void SetTextureFilter(bool linear)
{
    if (g_pTextureMgr) g_pTextureMgr->texelOffset = linear ? 0.5f : 0.0f;
    const uint32_t f = linear ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    for (uint32_t unit = 0; unit < 4; ++unit) {
        SetSamplerState(unit, D3DSAMP_MAGFILTER, f);
        SetSamplerState(unit, D3DSAMP_MINFILTER, f);
    }
}

// Blending is turned on in both cases. With the test on, GREATER than 0 drops pixels of alpha 0
// and keeps those of alpha 1 and up.
void SetAlphaTest(bool enable)
{
    SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    if (enable) {
        SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        SetRenderState(D3DRS_ALPHAREF, 0);
    } else {
        SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    }
}

void SetFog(uint32_t colour, float nearDistance, float farDistance)
{
    SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    SetRenderState(D3DRS_FOGCOLOR, colour & 0x00FFFFFF);
    SetRenderState(D3DRS_FOGSTART, float_bits(0.0f));
    SetRenderState(D3DRS_FOGEND, float_bits(1.0f));
    g_FogNear = nearDistance;
    g_FogFar = farDistance;
}

// Right and bottom are exclusive: {100, 50, 740, 530} gives 640 x 480. They must not be less than
// left and top, as the differences are cast to unsigned.
void SetViewport(const RECT* rect)
{
    const RECT r = rect ? *rect : RECT{0, 0, g_ScreenWidth, g_ScreenHeight};
    g_Viewport.X = static_cast<DWORD>(r.left);
    g_Viewport.Y = static_cast<DWORD>(r.top);
    g_Viewport.Width = static_cast<DWORD>(r.right - r.left);
    g_Viewport.Height = static_cast<DWORD>(r.bottom - r.top);
    g_Viewport.MinZ = 0.0f;
    g_Viewport.MaxZ = 1.0f;
    if (g_pDevice) g_pDevice->SetViewport(&g_Viewport);
}

void SetVertexProcessing(uint16_t major, uint16_t minor)
{
    if (!g_pDevice) return;
    D3DCAPS9 caps{};
    g_pDevice->GetDeviceCaps(&caps);
    // Same encoding as the caps field, so the two compare as plain numbers: version 2.0 becomes
    // 0xFFFE0200.
    const uint32_t token = 0xFFFE0000u + major * 256u + minor;
    const bool hardware = g_AdapterInfo.caps.hwTransformLight && token <= caps.VertexShaderVersion;
    g_pDevice->SetSoftwareVertexProcessing(hardware ? FALSE : TRUE);
}

// The sampler loop comes last and overrides the filters chosen by SetTextureFilter, while
// texelOffset keeps following linearFilter. A block should therefore hold the same choice in
// linearFilter and in its sampler states.
void ApplyRenderStates(const RenderStateBlock& block)
{
    SetBlendMode(block.blendMode);
    SetTextureFilter(block.linearFilter != 0);
    SetAlphaTest(block.alphaTest != 0);
    SetRenderState(D3DRS_ZENABLE, block.zEnable ? 1 : 0);
    SetRenderState(D3DRS_ZWRITEENABLE, block.zWrite ? 1 : 0);
    static const D3DTEXTURESTAGESTATETYPE kStage[18] = {
        D3DTSS_COLOROP,       D3DTSS_COLORARG1,     D3DTSS_COLORARG2,     D3DTSS_ALPHAOP,       D3DTSS_ALPHAARG1,
        D3DTSS_ALPHAARG2,     D3DTSS_BUMPENVMAT00,  D3DTSS_BUMPENVMAT01,  D3DTSS_BUMPENVMAT10,  D3DTSS_BUMPENVMAT11,
        D3DTSS_TEXCOORDINDEX, D3DTSS_BUMPENVLSCALE, D3DTSS_BUMPENVLOFFSET, D3DTSS_TEXTURETRANSFORMFLAGS,
        D3DTSS_COLORARG0,     D3DTSS_ALPHAARG0,     D3DTSS_RESULTARG,     D3DTSS_CONSTANT};
    for (uint32_t unit = 0; unit < 4; ++unit) {
        for (D3DTEXTURESTAGESTATETYPE t : kStage) SetTextureStageState(unit, t, block.stageStates[unit][t]);
        for (uint32_t t = D3DSAMP_ADDRESSU; t <= D3DSAMP_DMAPOFFSET; ++t)
            SetSamplerState(unit, static_cast<D3DSAMPLERSTATETYPE>(t), block.samplerStates[unit][t]);
    }
}

}  // namespace Game3D
