// Game: the platform's drawer of textured screen quads. Callers give four
// corners on the 1280 x 720 virtual screen; Game::DrawQuad maps them onto
// the back buffer and draws them from one dynamic vertex buffer as a
// triangle fan. The sprite variants above it turn, tilt, pivot and scale a
// source rectangle onto the screen; the effect variant stretches a texture
// holding the virtual screen through the bicubic effect "DID_BIC_FX".
#pragma once

#include <d3d9.h>
#include <d3dx9.h>
#include <d3dx9effect.h>

#include <cstdint>

#include "platform/records.h"

class CTexture;

// A pre-transformed quad vertex (FVF XYZRHW | DIFFUSE | TEX4).
struct QuadVertex {
    float x, y;    // virtual-screen pixels before Game::DrawQuad, back-buffer pixels after it
    float z;       // always 0
    float rhw;     // always 1
    uint32_t colour;  // ARGB
    float u, v;       // source pixels before Game::DrawQuad, texture units after it
    float unused[6];  // texture coordinate sets 1 to 3, always 0
};
TAV_RECORD(QuadVertex, 52);

// The vertex of the effect variant (FVF XYZRHW | TEX8).
struct BicVertex {
    float x, y, z, rhw;
    float uv[8][2];
};
TAV_RECORD(BicVertex, 80);

// The label of the bicubic effect's text in the game data.
constexpr const char* QUAD_EFFECT_LABEL = "DID_BIC_FX";

constexpr DWORD QUAD_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX4;  // 0x444
constexpr DWORD BIC_FVF = D3DFVF_XYZRHW | D3DFVF_TEX8;                    // 0x804
constexpr uint32_t QUAD_VB_VERTICES = 256;
constexpr uint32_t QUAD_VB_BYTES = QUAD_VB_VERTICES * sizeof(QuadVertex);  // 13,312

extern IDirect3DVertexBuffer9* g_pQuadVB;
extern ID3DXEffect* g_pQuadEffect;
extern D3DXHANDLE g_hQuadTechnique;
extern void* g_QuadEffectData;
extern uint32_t g_QuadEffectSize;

namespace Game {

// The quad vertex buffer and the quad effect; false (after the log line or
// the compiler's message box) when either cannot be made.
bool Init();
// The vertex buffer again after a device reset.
void Reset();
// The vertex buffer goes: before a device reset (Reset makes it again) and
// at shutdown.
void ReleaseQuadBuffer();
// Everything Init made: the buffer, the effect and its file image.
void Release();

// Maps the four vertices (fan order: top-left, top-right, bottom-right,
// bottom-left) onto the back buffer in place and draws them. `holder` points
// at a field holding the texture (null: no texture on any stage; a null
// texture: stage 0 without one, texture coordinates 0).
// `under` (not null): stage 1 samples that texture at texture coordinate set
// 1 (given in its pixels, like set 0) and the quad's colour is mixed over it
// by the quad's alpha (see DrawSpriteOver).
void DrawQuad(QuadVertex vertices[4], CTexture** holder, CTexture** under = nullptr);
void ConvertQuadUV(QuadVertex vertices[4], CTexture** holder);
void DrawQuadBuffer(CTexture** holder, CTexture** under = nullptr);

// dest and source are (x, y, w, h); colours top-left, top-right,
// bottom-right, bottom-left. Without a tilt the angle counts 65536 to the
// turn; with one, all three angles count 16384.
void DrawSprite(const float dest[4], int32_t angle, const float source[4], const uint32_t colours[4],
                CTexture** holder, uint8_t flip, int32_t tiltX, int32_t tiltY);
// An upright sprite (no turn, tilt or flip) and the picture under it in one
// pass: the picture under (underSource of *under) drawn opaque and the
// sprite blended over it by its alpha give the same pixels, to the byte, as
// this one quad; the picture under must be opaque where it is read. On a
// target other than X8R8G8B8 the two are drawn one after the other.
void DrawSpriteOver(const float dest[4], const float source[4], const uint32_t colours[4], CTexture** holder,
                    const float underSource[4], CTexture** under);
void DrawSpriteQuad(const float source[4], uint32_t colour, CTexture** holder, uint8_t flip, int32_t x0, int32_t y0,
                    int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
void DrawSpriteRotated(int32_t angle, const float source[4], uint32_t colour, CTexture** holder, uint8_t flip,
                       int32_t tiltX, int32_t tiltY, int32_t originX, int32_t originY, int32_t pivotX, int32_t pivotY,
                       int32_t x, int32_t y, int32_t w, int32_t h, int32_t scaleX, int32_t scaleY, int32_t scale);
void DrawSpriteEffect(const float dest[4], int32_t angle, const float source[4], uint32_t colour, CTexture** holder,
                      uint8_t flip, int32_t width, int32_t height);

}  // namespace Game
