// The bicubic stretch of a copy of the screen (Catmull-Rom over 4 x 4
// point-sampled texels) worked out on the CPU in exact integer arithmetic.
//
// A stretch by a ratio of small whole numbers samples each line at a place
// a small fraction of a texel past a texel centre; the four weights of that
// fraction p / q are whole multiples of 1 / (2·q³). So every pixel is a sum
// of whole numbers, divided once and rounded to the nearest level: the
// filter's value itself, where the renderer's single-precision sums may
// round a pixel that lies within a hair of half a level the other way.
// Each axis is worked out separately (across first, then down), each source
// row once for all the pixel rows that read it.
#pragma once

#include "d3d9/soft_stretch.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace shim::d3d9::soft {

// One axis of a cubic stretch: for each line in [from, from + size()) its
// four texels (addressed) and their weights in 1 / denominator.
struct CubicAxis {
    long from = 0;
    int32_t denominator = 0;
    std::vector<int32_t> texel;   // four a line
    std::vector<int32_t> weight;  // four a line, adding up to the denominator
    size_t size() const { return texel.size() / 4; }
    // The texels lines [lineFrom, lineTo) read: [lowest, highest].
    void Reach(long lineFrom, long lineTo, int32_t& lowest, int32_t& highest) const;
};

// The most 1 / (xs.denominator · ys.denominator) may be, so that a pixel's
// sum stays within 31 bits (the weights' magnitudes add up to 1.25 at most).
constexpr int64_t kCubicMostWhole = 4'000'000;

// Whether a draw's states let the cubic stretch through sampler `unit` be
// written as worked out: the sampler point-sampled, clamped or wrapped; no
// fog; the colour written whole (the effect's alpha is 1: a blend that then
// writes the source, or a dim by a grey blend factor, nothing of the
// target); an alpha test that 1 passes. With `write` set.
bool CubicStates(const StateSet& states, int unit, StretchWrite& write);

// Catmull-Rom's four weights of a place p / q of a texel past the second
// texel, in 1 / (2·q³): (−p³ + 2p²q − pq², 3p³ − 5p²q + 2q³,
// −3p³ + 4p²q + pq², p³ − p²q).
void CubicWeights(int32_t p, int32_t q, int32_t weight[4]);

// Lines [from, to) of an axis `texels` long (clamped to its edges, or
// wrapped when `wrap`, a power of two), line k sampling at `start` +
// `step`·(k − from) texels (its place less half a texel, so that texel n's
// centre is at n). False unless every place lies a whole fraction p / q
// (q at most 10) of a texel past a texel centre, clear of the centre itself
// (where the point-sampled taps of the renderer could fall either way).
bool CubicAxisFor(long from, long to, double start, double step, long texels, bool wrap, CubicAxis& axis);

// The texels lines [lineFrom, lineTo) of `axis` read, as runs of
// neighbours [first, last] in order, and `held`: those lines, with each
// texel named by its place among the runs laid end to end (a wrapped edge
// reads a few texels from the far side; only those are fetched).
void CubicHeld(const CubicAxis& axis, long lineFrom, long lineTo, std::vector<std::array<int32_t, 2>>& runs,
               CubicAxis& held);

// Where the columns of a stretch by a ratio of whole numbers repeat: from
// column `first` to `last` (local), each column's four texels lie side by
// side, and `period` columns on the same weights read `advance` texels on.
// Those columns are mixed phase by phase (every period-th column, whose
// texels lie `advance` apart: planes of every advance-th texel make them
// neighbours), a whole row at a time with the weights held, with no texel
// fetched one by one; the columns outside (the edges, where the taps are
// clamped or wrapped) are fetched tap by tap.
struct CubicPhases {
    size_t first = 0, last = 0, period = 0, advance = 0;
    size_t regular = 0;  // columns [first, last) counted
};

// The working rows of CubicRows, kept between calls.
struct CubicScratch {
    // The columns' plan, kept while the columns asked for stay the same:
    // the texels and weights of their lines as asked (from `plannedFrom`).
    std::vector<int32_t> plannedTexel, plannedWeight;
    long plannedFrom = 0;
    std::vector<int32_t> at, weight;  // each column's four texels (from the first held) and weights
    int32_t reach = 0;                // past the last texel the columns read
    CubicPhases phases;
    std::vector<int32_t> column;      // the column of each place the rows below are worked out in
    std::vector<int32_t> fetched;     // the columns fetched tap by tap: texel and weight of each tap
    std::vector<uint8_t> planes;      // a source row's texel bytes, a plane per colour byte and phase
    std::vector<int32_t> across;      // source rows mixed across, a plane per colour byte
    std::vector<uint8_t> level;       // a pixel row's colour bytes, a plane per colour byte
    std::vector<uint32_t> words;      // the same packed, in the order worked out
};

// Pixels [x0, x1) of rows [y0, y1) of the stretch into `out` (words of three
// colour bytes and alpha last, in either order of the colours, as `src` has
// them; `outStride` words a row; alpha written 1), each colour dimmed as
// the blend does (times `keep` / 255; 255 leaves it): `src` holds the
// texels from column `sx` and row `sy` on, `srcStride` words a row.
void CubicRows(const CubicAxis& xs, const CubicAxis& ys, long x0, long x1, long y0, long y1, const uint32_t* src,
               size_t srcStride, long sx, long sy, uint32_t* out, size_t outStride, uint8_t keep,
               CubicScratch& scratch);
// The same rows as built for any processor: CubicRows takes its AVX2 build
// where the processor has AVX2, and tests hold the two alike.
void CubicRowsAnyProcessor(const CubicAxis& xs, const CubicAxis& ys, long x0, long x1, long y0, long y1,
                           const uint32_t* src, size_t srcStride, long sx, long sy, uint32_t* out, size_t outStride,
                           uint8_t keep, CubicScratch& scratch);

}  // namespace shim::d3d9::soft
