// The filtered stretch of a copy of the screen over a larger target, worked
// out on the CPU with the software renderer's own fixed-point sampling: the
// pixels the GPU draw would give, byte for byte, at a fraction of the cost
// of running its general fragment code over every pixel.
//
// The sampler places each pixel at a step of 1/256 of a texel: the texel
// pair and the weight of the second come from that step, the pair is mixed
// in 8 bits across first and the two rows' results down. Which step each
// column and each row of a stretch lands on is learned from the renderer
// itself, once per size, by drawing the same quad over probe pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace shim::d3d9 {

struct StateSet;

namespace soft {

// Where one pixel samples along an axis: the first texel, the second and
// the weight of the second (0..255); weight 0 names the first texel twice.
struct Tap {
    int32_t first = 0;
    int32_t second = 0;
    uint32_t weight = 0;
    bool operator==(const Tap&) const = default;
};

// One axis of a stretch: for each line (a column for the axis across, a row
// for the axis down) in [from, from + size) what its first pixel samples,
// and the places along the line (along the other axis) from which on its
// pixels sample otherwise: the quad's two triangles each have a plane of
// their own, and a plane's step across a line need not be exactly zero.
struct StretchAxis {
    struct Change {
        int32_t at;
        Tap tap;
    };
    long from = 0;
    std::vector<Tap> tap;
    // Line k's changes, in order: changes[begin[k]] .. changes[begin[k + 1] - 1].
    std::vector<uint32_t> begin;
    std::vector<Change> changes;
    size_t size() const { return tap.size(); }
    // Whether lines [lineFrom, lineTo) are held.
    bool Holds(long lineFrom, long lineTo) const
    {
        return lineFrom >= from && lineTo <= from + static_cast<long>(size()) && lineFrom < lineTo;
    }
    // The texels lines [lineFrom, lineTo) read: [lowest, highest].
    void Reach(long lineFrom, long lineTo, int32_t& lowest, int32_t& highest) const;
};

// The probe picture that teaches the stretch's sampling: texel `k` of the
// axis being learned (every texel of a row or of a column alike). Its three
// colour bytes repeat every four texels, so that each texel pair and weight
// within two texels of any place gives a colour of its own.
uint32_t ProbeTexel(long k);

// The pair and weight that give the colour `seen` when the probe is drawn
// along an axis `texels` long (clamped to its edge, or wrapped when `wrap`, a
// power of two), `estimate` the pixel's place in 1/256 of a texel less half
// a texel: every place within a texel of the estimate is tried; false unless
// exactly one pair and weight gives it.
bool DecodeProbe(uint32_t seen, double estimate, long texels, bool wrap, Tap& tap);

// The sampler's mix of two 8-bit values by a weight of the second (0..255):
// a + ((w·(b − a) + 128) >> 8), written (a·(256 − w) + b·w + 128) >> 8, which
// stays within 16 bits, so that loops over rows mix many bytes at once.
inline uint8_t Lerp(unsigned a, unsigned b, unsigned weight)
{
    return static_cast<uint8_t>((a * (256u - weight) + b * weight + 128u) >> 8);
}

// What a draw of a copy does with the sampled colour: written as it is, or
// dimmed (the colour times `keep` / 255 in the blend).
// And how the texture is addressed past its edges: wrapped or clamped.
struct StretchWrite {
    bool dimmed = false;
    uint8_t keep = 255;
    bool wrap[2] = {false, false};
};

// Whether a draw's states make it the plain stretch: one filtered,
// clamped or wrapped stage of a texture whose sampled alpha is 1, modulated by or
// taken without a diffuse colour `diffuse` (the same at every vertex), no
// fog, alpha test that passes, written whole into a target without alpha,
// opaque or dimmed by the inverse of the diffuse alpha; with `write` set.
bool StretchStates(const StateSet& states, uint32_t diffuse, bool opaque, StretchWrite& write);

// The working rows of StretchRows, kept between calls.
struct StretchScratch {
    std::vector<uint8_t> rows;
    std::vector<uint32_t> first, second;
    std::vector<int32_t> firstAt, secondAt;  // each column's texels, from the first held
    std::vector<uint16_t> weight;
};

// Pixels [x0, x1) of rows [y0, y1) of the stretch into `out` (words of three
// colour bytes and alpha last, in either order of the colours, as `src` has
// them; `outStride` words a row): `src` holds the texels from column
// `sx` and row `sy` on, `srcStride` words a row.
void StretchRows(const StretchAxis& xs, const StretchAxis& ys, long x0, long x1, long y0, long y1, const uint32_t* src,
                 size_t srcStride, long sx, long sy, const StretchWrite& write, uint32_t* out, size_t outStride,
                 StretchScratch& scratch);
// The same rows as built for any processor: StretchRows takes its AVX2
// build where the processor has AVX2, and tests hold the two alike.
void StretchRowsAnyProcessor(const StretchAxis& xs, const StretchAxis& ys, long x0, long x1, long y0, long y1,
                             const uint32_t* src, size_t srcStride, long sx, long sy, const StretchWrite& write,
                             uint32_t* out, size_t outStride, StretchScratch& scratch);

}  // namespace soft
}  // namespace shim::d3d9
