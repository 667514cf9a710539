// The filtered stretch worked out on the CPU (see soft_stretch.h).
#include "d3d9/soft_stretch.h"

#include "d3d9/d3d9_internal.h"
#include "d3d9/soft_compose.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace shim::d3d9::soft {

namespace {

// The probe's colour bytes over four texels: the low two alternate full and
// empty in opposite senses (together they tell every weight between two
// neighbours), the third is empty, empty, full, full (it tells a place from
// its mirror image about a texel, which alternating bytes cannot).
constexpr uint32_t kProbe[4] = {0x0000FF00u, 0x000000FFu, 0x00FFFF00u, 0x00FF00FFu};

uint32_t mix(uint32_t a, uint32_t b, unsigned weight)
{
    uint32_t out = 0;
    for (int c = 0; c < 24; c += 8)
        out |= static_cast<uint32_t>(Lerp((a >> c) & 0xFF, (b >> c) & 0xFF, weight)) << c;
    return out;
}

}  // namespace

uint32_t ProbeTexel(long k) { return 0xFF000000u | kProbe[k & 3]; }

bool DecodeProbe(uint32_t seen, double estimate, long texels, bool wrap, Tap& tap)
{
    if (texels <= 0 || texels > (1L << 16) || (wrap && (texels & (texels - 1))) || !std::isfinite(estimate) ||
        std::fabs(estimate) > 1e8)
        return false;
    const auto address = [texels, wrap](long t) { return wrap ? t & (texels - 1) : std::clamp(t, 0L, texels - 1); };
    const long centre = std::lround(estimate);
    const uint32_t want = seen & 0xFFFFFFu;
    bool found = false;
    // Places of one colour lie two texels apart at least: within a texel of
    // the estimate at most one matches.
    for (long step = centre - 255; step <= centre + 255; ++step) {
        const long t = step >> 8;
        Tap at{static_cast<int32_t>(address(t)), static_cast<int32_t>(address(t + 1)), static_cast<uint32_t>(step & 255)};
        // Weight 0 reads the first texel alone, whichever the second.
        if (at.first == at.second) at.weight = 0;
        if (at.weight == 0) at.second = at.first;
        if ((mix(ProbeTexel(at.first), ProbeTexel(at.second), at.weight) & 0xFFFFFFu) != want) continue;
        if (found && !(at == tap)) return false;
        found = true;
        tap = at;
    }
    return found;
}

void StretchAxis::Reach(long lineFrom, long lineTo, int32_t& lowest, int32_t& highest) const
{
    lowest = INT32_MAX;
    highest = INT32_MIN;
    const auto take = [&](const Tap& t) {
        lowest = std::min({lowest, t.first, t.second});
        highest = std::max({highest, t.first, t.second});
    };
    for (long line = lineFrom; line < lineTo; ++line) {
        const auto k = static_cast<size_t>(line - from);
        take(tap[k]);
        for (uint32_t i = begin[k]; i < begin[k + 1]; ++i) take(changes[i].tap);
    }
}

bool StretchStates(const StateSet& st, uint32_t diffuse, bool opaque, StretchWrite& write)
{
    const DWORD* rs = st.render;
    const DWORD* s0 = st.stage[0];
    const DWORD* sp = st.sampler[0];
    // One stage: the texture, as it is or times the diffuse colour.
    const auto texture_arg = [](DWORD arg) { return (arg & ~DWORD{D3DTA_ALPHAREPLICATE}) == D3DTA_TEXTURE; };
    // (The first stage's current colour is the diffuse colour.)
    const auto diffuse_arg = [](DWORD arg) { return arg == D3DTA_DIFFUSE || arg == D3DTA_CURRENT; };
    const auto takes = [&](DWORD op, DWORD arg1, DWORD arg2, bool& modulated) {
        modulated = false;
        if (op == D3DTOP_SELECTARG1) return texture_arg(arg1);
        if (op == D3DTOP_SELECTARG2) return texture_arg(arg2);
        if (op != D3DTOP_MODULATE) return false;
        modulated = true;
        return (texture_arg(arg1) && diffuse_arg(arg2)) || (diffuse_arg(arg1) && texture_arg(arg2));
    };
    bool colourTimes = false, alphaTimes = false;
    if (!takes(s0[D3DTSS_COLOROP], s0[D3DTSS_COLORARG1], s0[D3DTSS_COLORARG2], colourTimes)) return false;
    if ((s0[D3DTSS_COLORARG1] | s0[D3DTSS_COLORARG2]) & D3DTA_ALPHAREPLICATE) return false;
    if (!takes(s0[D3DTSS_ALPHAOP], s0[D3DTSS_ALPHAARG1], s0[D3DTSS_ALPHAARG2], alphaTimes)) return false;
    if (s0[D3DTSS_TEXCOORDINDEX] != 0 || s0[D3DTSS_TEXTURETRANSFORMFLAGS] != 0 || s0[D3DTSS_RESULTARG] != D3DTA_CURRENT)
        return false;
    if (st.stage[1][D3DTSS_COLOROP] != D3DTOP_DISABLE) return false;
    const auto addressing = [](DWORD a) { return a == D3DTADDRESS_CLAMP || a == D3DTADDRESS_WRAP; };
    if (sp[D3DSAMP_MAGFILTER] != D3DTEXF_LINEAR || sp[D3DSAMP_MINFILTER] != D3DTEXF_LINEAR ||
        !addressing(sp[D3DSAMP_ADDRESSU]) || !addressing(sp[D3DSAMP_ADDRESSV]) || sp[D3DSAMP_SRGBTEXTURE])
        return false;
    if (rs[D3DRS_FOGENABLE] || rs[D3DRS_SPECULARENABLE] || rs[D3DRS_SRGBWRITEENABLE] ||
        (rs[D3DRS_COLORWRITEENABLE] & 7) != 7)
        return false;
    // The colour white where it multiplies; the alpha (1, or the diffuse's).
    if (colourTimes && (diffuse & 0xFFFFFFu) != 0xFFFFFFu) return false;
    const uint32_t alpha = alphaTimes ? diffuse >> 24 : 255u;
    if (rs[D3DRS_ALPHATESTENABLE]) {
        const DWORD ref = rs[D3DRS_ALPHAREF] & 0xFF;
        bool passes = false;
        switch (rs[D3DRS_ALPHAFUNC]) {
        case D3DCMP_ALWAYS: passes = true; break;
        case D3DCMP_GREATER: passes = alpha > ref; break;
        case D3DCMP_GREATEREQUAL: passes = alpha >= ref; break;
        case D3DCMP_NOTEQUAL: passes = alpha != ref; break;
        case D3DCMP_EQUAL: passes = alpha == ref; break;
        case D3DCMP_LESSEQUAL: passes = alpha <= ref; break;
        case D3DCMP_LESS: passes = alpha < ref; break;
        default: break;
        }
        if (!passes) return false;
    }
    write = StretchWrite{};
    write.wrap[0] = sp[D3DSAMP_ADDRESSU] == D3DTADDRESS_WRAP;
    write.wrap[1] = sp[D3DSAMP_ADDRESSV] == D3DTADDRESS_WRAP;
    if (opaque || !rs[D3DRS_ALPHABLENDENABLE]) return true;
    // The dimmed copy: the source times its inverse alpha, nothing of the target.
    if (rs[D3DRS_BLENDOP] == D3DBLENDOP_ADD && rs[D3DRS_SRCBLEND] == D3DBLEND_INVSRCALPHA &&
        rs[D3DRS_DESTBLEND] == D3DBLEND_ZERO) {
        write.dimmed = true;
        write.keep = static_cast<uint8_t>(255u - alpha);
        return true;
    }
    return false;
}

namespace {

// A word's four bytes spread into the four 16-bit lanes of a 64-bit number,
// and back: the mix of all four at once (for single pixels), no lane's sum
// reaching the next (a·(256 − w) + b·w + 128 < 65,536).
inline uint64_t spread(uint32_t v)
{
    const uint64_t x = v;
    return (x & 0xFFu) | (x & 0xFF00u) << 8 | (x & 0xFF0000u) << 16 | (x & 0xFF000000u) << 24;
}

inline uint32_t gather(uint64_t x)
{
    return static_cast<uint32_t>((x & 0xFFu) | (x >> 8 & 0xFF00u) | (x >> 16 & 0xFF0000u) | (x >> 24 & 0xFF000000u));
}

constexpr uint64_t kLanes = 0x00FF00FF00FF00FFull, kHalf = 0x0080008000800080ull;

// Lerp in every lane: a + ((w·(b − a) + 128) >> 8) is (a·(256 − w) + b·w + 128) >> 8.
inline uint64_t mix_lanes(uint64_t a, uint64_t b, uint32_t weight)
{
    return (a * (256u - weight) + b * weight + kHalf) >> 8 & kLanes;
}

// Product in every lane.
inline uint64_t product_lanes(uint64_t x, uint32_t y)
{
    const uint64_t m = x * y;
    return (m + kHalf + (m >> 8 & kLanes)) >> 8 & kLanes;
}

}  // namespace

namespace {

// Each column's two texels of a source row: texels[firstAt[k]] and
// texels[secondAt[k]] into first[k] and second[k].
inline void gather_pairs(const uint32_t* texels, const int32_t* __restrict firstAt, const int32_t* __restrict secondAt,
                         uint32_t* __restrict first, uint32_t* __restrict second, size_t w, size_t from = 0)
{
    for (size_t k = from; k < w; ++k) {
        first[k] = texels[firstAt[k]];
        second[k] = texels[secondAt[k]];
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TAV_STRETCH_AVX2 1
// The same, eight columns a step.
__attribute__((target("avx2"))) void gather_pairs_avx2(const uint32_t* texels, const int32_t* firstAt,
                                                      const int32_t* secondAt, uint32_t* first, uint32_t* second,
                                                      size_t w)
{
    const auto* words = reinterpret_cast<const int*>(texels);
    size_t k = 0;
    for (; k + 8 <= w; k += 8) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(firstAt + k));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(secondAt + k));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(first + k), _mm256_i32gather_epi32(words, a, 4));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(second + k), _mm256_i32gather_epi32(words, b, 4));
    }
    gather_pairs(texels, firstAt, secondAt, first, second, w, k);
}
#endif

// The stretch's rows; built for AVX2 (the row loops mix twice the bytes a
// step, the texels are gathered eight at a time) and for any processor.
template <bool kAvx2>
[[gnu::always_inline]] inline void stretch_rows(const StretchAxis& xs, const StretchAxis& ys, long x0, long x1, long y0,
                                                long y1, const uint32_t* src, size_t srcStride, long sx, long sy,
                                                const StretchWrite& write, uint32_t* out, size_t outStride,
                                                StretchScratch& scratch)
{
    const size_t w = static_cast<size_t>(x1 - x0);
    const Tap* columnTap = xs.tap.data() + (x0 - xs.from);
    // The mixes run byte by byte over whole rows (Lerp), so that the
    // compiler mixes many bytes at once.
    constexpr int kSlots = 4;
    scratch.rows.resize(kSlots * 4 * w);
    scratch.first.resize(w);
    scratch.second.resize(w);
    scratch.firstAt.resize(w);
    scratch.secondAt.resize(w);
    for (size_t k = 0; k < w; ++k) {
        scratch.firstAt[k] = static_cast<int32_t>(columnTap[k].first - sx);
        scratch.secondAt[k] = static_cast<int32_t>(columnTap[k].second - sx);
    }
    scratch.weight.resize(4 * w);
    for (size_t k = 0; k < w; ++k)
        for (int c = 0; c < 4; ++c) scratch.weight[4 * k + static_cast<size_t>(c)] = static_cast<uint16_t>(columnTap[k].weight);
    // Source rows mixed across by each column's first tap, kept while the
    // next pixel rows read them (four: a row may change its pair).
    long held[kSlots] = {-1, -1, -1, -1};
    int oldest = 0;
    const auto across = [&](long row, long keep) -> const uint8_t* {
        for (int i = 0; i < kSlots; ++i)
            if (held[i] == row) return scratch.rows.data() + static_cast<size_t>(i) * 4 * w;
        if (held[oldest] == keep) oldest = (oldest + 1) % kSlots;
        const int i = oldest;
        oldest = (oldest + 1) % kSlots;
        held[i] = row;
        uint8_t* to = scratch.rows.data() + static_cast<size_t>(i) * 4 * w;
        const uint32_t* texels = src + static_cast<size_t>(row - sy) * srcStride;
        uint32_t* first = scratch.first.data();
        uint32_t* second = scratch.second.data();
#if TAV_STRETCH_AVX2
        if constexpr (kAvx2)
            gather_pairs_avx2(texels, scratch.firstAt.data(), scratch.secondAt.data(), first, second, w);
        else
#endif
            gather_pairs(texels, scratch.firstAt.data(), scratch.secondAt.data(), first, second, w);
        const auto* a = reinterpret_cast<const uint8_t*>(first);
        const auto* b = reinterpret_cast<const uint8_t*>(second);
        const uint16_t* weight = scratch.weight.data();
        for (size_t i = 0; i < 4 * w; ++i)
            to[i] = Lerp(a[i], b[i], weight[i]);
        return to;
    };
    const auto finish_row = [&](uint32_t* line, size_t begin, size_t end) {
        auto* bytes = reinterpret_cast<uint8_t*>(line);
        if (write.dimmed) {
            const unsigned keep = write.keep;
            for (size_t i = 4 * begin; i < 4 * end; ++i) bytes[i] = static_cast<uint8_t>(BlendProduct(bytes[i], keep));
        }
        for (size_t x = begin; x < end; ++x) line[x] |= 0xFF000000u;
    };
    // One pixel from its two taps.
    const auto pixel = [&](const Tap& cx, const Tap& ry) {
        const uint32_t* upperRow = src + static_cast<size_t>(ry.first - sy) * srcStride;
        const uint32_t* lowerRow = src + static_cast<size_t>(ry.second - sy) * srcStride;
        const uint64_t upper = mix_lanes(spread(upperRow[cx.first - sx]), spread(upperRow[cx.second - sx]), cx.weight);
        const uint64_t lower = mix_lanes(spread(lowerRow[cx.first - sx]), spread(lowerRow[cx.second - sx]), cx.weight);
        const uint64_t v = mix_lanes(upper, lower, ry.weight);
        return gather(write.dimmed ? product_lanes(v, write.keep) : v) | 0xFF000000u;
    };
    // The columns whose tap changes down the rows: each with its next change.
    struct Turning {
        size_t x;
        uint32_t next, end;
        Tap now;
    };
    std::vector<Turning> turning;
    for (size_t x = 0; x < w; ++x) {
        const size_t k = static_cast<size_t>(x0 - xs.from) + x;
        if (xs.begin[k] == xs.begin[k + 1]) continue;
        Turning t{x, xs.begin[k], xs.begin[k + 1], xs.tap[k]};
        turning.push_back(t);
    }
    // A row's segments: [start, next start) with one row tap.
    struct Segment {
        size_t start;
        Tap tap;
    };
    std::vector<Segment> segments;
    for (long y = y0; y < y1; ++y) {
        const size_t k = static_cast<size_t>(y - ys.from);
        uint32_t* line = out + static_cast<size_t>(y - y0) * outStride;
        segments.clear();
        segments.push_back({0, ys.tap[k]});
        for (uint32_t i = ys.begin[k]; i < ys.begin[k + 1]; ++i) {
            const StretchAxis::Change& c = ys.changes[i];
            if (c.at <= x0) segments.back().tap = c.tap;
            else if (c.at < x1) segments.push_back({static_cast<size_t>(c.at - x0), c.tap});
        }
        for (size_t s = 0; s < segments.size(); ++s) {
            const size_t begin = segments[s].start, end = s + 1 < segments.size() ? segments[s + 1].start : w;
            const Tap& r = segments[s].tap;
            const uint8_t* top = across(r.first, -1);
            const uint8_t* bottom = across(r.second, r.first);
            auto* bytes = reinterpret_cast<uint8_t*>(line);
            const unsigned wt = r.weight;
            for (size_t i = 4 * begin; i < 4 * end; ++i)
                bytes[i] = Lerp(top[i], bottom[i], wt);
            finish_row(line, begin, end);
        }
        for (Turning& t : turning) {
            while (t.next < t.end && xs.changes[t.next].at <= y) t.now = xs.changes[t.next++].tap;
            if (t.now == columnTap[t.x]) continue;
            size_t s = segments.size() - 1;
            while (segments[s].start > t.x) --s;
            line[t.x] = pixel(t.now, segments[s].tap);
        }
    }
}

#if TAV_STRETCH_AVX2
__attribute__((target("avx2"))) void stretch_rows_avx2(const StretchAxis& xs, const StretchAxis& ys, long x0, long x1,
                                                      long y0, long y1, const uint32_t* src, size_t srcStride, long sx,
                                                      long sy, const StretchWrite& write, uint32_t* out,
                                                      size_t outStride, StretchScratch& scratch)
{
    stretch_rows<true>(xs, ys, x0, x1, y0, y1, src, srcStride, sx, sy, write, out, outStride, scratch);
}
#endif

}  // namespace

void StretchRows(const StretchAxis& xs, const StretchAxis& ys, long x0, long x1, long y0, long y1, const uint32_t* src,
                 size_t srcStride, long sx, long sy, const StretchWrite& write, uint32_t* out, size_t outStride,
                 StretchScratch& scratch)
{
#if TAV_STRETCH_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        stretch_rows_avx2(xs, ys, x0, x1, y0, y1, src, srcStride, sx, sy, write, out, outStride, scratch);
        return;
    }
#endif
    StretchRowsAnyProcessor(xs, ys, x0, x1, y0, y1, src, srcStride, sx, sy, write, out, outStride, scratch);
}

void StretchRowsAnyProcessor(const StretchAxis& xs, const StretchAxis& ys, long x0, long x1, long y0, long y1,
                             const uint32_t* src, size_t srcStride, long sx, long sy, const StretchWrite& write,
                             uint32_t* out, size_t outStride, StretchScratch& scratch)
{
    stretch_rows<false>(xs, ys, x0, x1, y0, y1, src, srcStride, sx, sy, write, out, outStride, scratch);
}

}  // namespace shim::d3d9::soft
