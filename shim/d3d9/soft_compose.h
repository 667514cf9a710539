// Shim-internal: boxes of the back buffer composed on the CPU. On a software
// rasterizer every pass over a pixel costs 10-15 ns, and a 2D screen's timed
// effects (flashes, cross-fades, fades) change every pixel every frame
// through two or three such passes. Where every command of a changed box is
// a clear or a plain layer (an upright quad whose texels fall one to a
// pixel, point-sampled, through the stage operations a 2D picture uses,
// written as it is or blended by its alpha), the box is worked out here from
// its clear colour (or the layer that paints over all of it) up, to the
// byte of what the rasterizer draws, and sent to the back buffer's texture
// in one upload. The arithmetic below is the rasterizer's own, read off it
// (tests/shim/soft_compose_test.cpp pins every case against the device).
#pragma once

#include <cstddef>
#include <cstdint>

#include "d3d9/d3d9_internal.h"

namespace shim::d3d9 {

// A product of two 8-bit values in the texture stages (floats taken back to
// 8 bits): x * y / 255, rounded.
inline uint32_t StageProduct(uint32_t x, uint32_t y)
{
    const uint32_t p = x * y + 128;
    return (p + (p >> 8)) >> 8;
}

// A product of two 8-bit values in the blend unit: (x y + 128 + (x y >> 8)) >> 8.
inline uint32_t BlendProduct(uint32_t x, uint32_t y)
{
    const uint32_t p = x * y;
    return (p + 128 + (p >> 8)) >> 8;
}

// What a stage's colour or alpha takes: its texel, the vertex colour, or
// their product.
enum class SoftArg : uint8_t { kTexture, kDiffuse, kModulate };
// How a layer meets what is there: written as it is; blended over it by its
// alpha (source alpha, inverse source alpha); or its colour weighted by one
// less its alpha with nothing of what is there (inverse source alpha, zero:
// a picture dimmed toward black).
enum class SoftBlend : uint8_t { kNone, kOver, kDim };

// Colours here are kept as the GPU stores them, bytes red, green, blue,
// alpha (words 0xAABBGGRR), so that texels are read back and boxes sent
// without a swizzle; Direct3D's 0xAARRGGBB words are turned once.
inline uint32_t SwapRedBlue(uint32_t v) { return (v & 0xFF00FF00u) | (v >> 16 & 0xFFu) | (v & 0xFFu) << 16; }

// The texels a stage reads: pixel (x, y) reads texel (x + dx, y + dy) of a
// picture of words 0xAABBGGRR `pitch` words apart, `width` x `height` of
// them held (a picture's texels past what is held are zero).
struct SoftTexels {
    const uint32_t* words = nullptr;
    ptrdiff_t pitch = 0;
    long width = 0, height = 0;
    long dx = 0, dy = 0;
    bool noAlpha = false;  // a format without alpha: read with alpha 255
};

struct SoftLayer {
    RECT rect{};  // the pixels it covers (viewport and target applied)
    uint32_t diffuse = 0xFFFFFFFF;  // 0xAABBGGRR
    SoftArg colour = SoftArg::kModulate, alpha = SoftArg::kModulate;
    bool textured = false;  // stage 0 reads texels[0] (else white)
    // Stage 1 mixes texels[1] under stage 0's result by its alpha (as the
    // blend unit would), taking the alpha of texels[1].
    bool mix = false;
    SoftTexels texels[2];
    SoftBlend blend = SoftBlend::kNone;
};

// The pixels of `box` held as rows of words 0xFFBBGGRR (a target without
// alpha: the alpha byte stays 255), top row first, box width apart.
// `area` of it filled with the clear colour `colour` (0xAABBGGRR).
void SoftFill(const RECT& box, uint32_t* pixels, const RECT& area, uint32_t colour);
// Whether the layer's stages give its texels as they are (a white vertex
// colour, no mix).
bool PlainTexels(const SoftLayer& layer);
// The layer drawn over the box's pixels.
void SoftDraw(const RECT& box, uint32_t* pixels, const SoftLayer& layer);

// Whether a draw is a plain layer on an X8R8G8B8 target: its states, its
// quad and the mapping of its texels. On true, `layer` holds all but the
// texel words, and `sources` the surfaces whose texels the stages read
// (null where none), each to be read through its whole [0, width) x
// [0, height).
bool SoftLayerOf(const DrawCall& call, SoftLayer& layer, Surface* sources[2]);

}  // namespace shim::d3d9
