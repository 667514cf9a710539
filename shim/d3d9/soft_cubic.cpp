// The bicubic stretch worked out on the CPU (see soft_cubic.h).
#include "d3d9/soft_cubic.h"

#include "d3d9/d3d9_internal.h"
#include "d3d9/soft_compose.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// GCC and Clang on x86-64 offer both the per-function target attribute and __builtin_cpu_supports,
// which the AVX2 path needs. Elsewhere the macro stays undefined, #if reads it as 0, and the
// portable rows are used.
#define TAV_CUBIC_AVX2 1
#include <immintrin.h>
#endif

namespace shim::d3d9::soft {

namespace {

constexpr int32_t kMostParts = 10;  // the largest q of a place p / q

}  // namespace

// Weights of the four texels around a place p / q past the second of them, in units of 1 / (2q³):
// the Catmull-Rom cubic multiplied out so that nothing is rounded. They add to 2q³ for any p. For
// p = 1, q = 2 they are -1, 9, 9, -1, which add to 16.
void CubicWeights(int32_t p, int32_t q, int32_t weight[4])
{
    const int32_t p2 = p * p, p3 = p2 * p, q2 = q * q, q3 = q2 * q;
    weight[0] = -p3 + 2 * p2 * q - p * q2;
    weight[1] = 3 * p3 - 5 * p2 * q + 2 * q3;
    weight[2] = -3 * p3 + 4 * p2 * q + p * q2;
    weight[3] = p3 - p2 * q;
}

// Accepts the states under which a pixel is the stretched colour itself, or that colour times one
// grey factor, taking the pixel's alpha as 255. On false, `write` may already have been reset and
// partly filled, so its contents count for nothing then.
bool CubicStates(const StateSet& st, int unit, StretchWrite& write)
{
    const DWORD* rs = st.render;
    const DWORD* sp = st.sampler[unit];
    const auto addressing = [](DWORD a) { return a == D3DTADDRESS_CLAMP || a == D3DTADDRESS_WRAP; };
    if (sp[D3DSAMP_MAGFILTER] != D3DTEXF_POINT || sp[D3DSAMP_MINFILTER] != D3DTEXF_POINT ||
        !addressing(sp[D3DSAMP_ADDRESSU]) || !addressing(sp[D3DSAMP_ADDRESSV]) || sp[D3DSAMP_SRGBTEXTURE])
        return false;
    if (rs[D3DRS_FOGENABLE] || rs[D3DRS_SRGBWRITEENABLE] || (rs[D3DRS_COLORWRITEENABLE] & 7) != 7) return false;
    // The test must let alpha 255 through for every pixel; comparisons that 255 would fail against
    // this reference are refused, since dropped pixels cannot be expressed in `write`.
    if (rs[D3DRS_ALPHATESTENABLE]) {
        const DWORD ref = rs[D3DRS_ALPHAREF] & 0xFF;
        switch (rs[D3DRS_ALPHAFUNC]) {
        case D3DCMP_ALWAYS:
        case D3DCMP_GREATEREQUAL: break;
        // 255 is greater than, or different from, any reference but 255 itself.
        case D3DCMP_GREATER:
        case D3DCMP_NOTEQUAL:
            if (ref == 255) return false;
            break;
        // The mirror case: 255 equals, or is at most, the reference just when that reference is
        // 255.
        case D3DCMP_EQUAL:
        case D3DCMP_LESSEQUAL:
            if (ref != 255) return false;
            break;
        default: return false;
        }
    }
    // Reset before the first accepting return, so nothing of an earlier draw's dimming stays
    // behind.
    write = StretchWrite{};
    write.wrap[0] = sp[D3DSAMP_ADDRESSU] == D3DTADDRESS_WRAP;
    write.wrap[1] = sp[D3DSAMP_ADDRESSV] == D3DTADDRESS_WRAP;
    if (!rs[D3DRS_ALPHABLENDENABLE]) return true;
    if (rs[D3DRS_BLENDOP] != D3DBLENDOP_ADD) return false;
    const DWORD src = rs[D3DRS_SRCBLEND], dst = rs[D3DRS_DESTBLEND];
    // With alpha 255, source alpha over inverse source alpha weighs the source by one and the
    // target by nothing, the same as one and zero. BOTHSRCALPHA implies that pair whatever the
    // destination blend says.
    if (src == D3DBLEND_BOTHSRCALPHA || (src == D3DBLEND_SRCALPHA && dst == D3DBLEND_INVSRCALPHA) ||
        (src == D3DBLEND_ONE && dst == D3DBLEND_ZERO))
        return true;
    // Dimmed: the colour times a grey blend factor.
    const DWORD factor = rs[D3DRS_BLENDFACTOR];
    // Red, green and blue must carry the same factor, because CubicRows takes a single `keep` for
    // all three planes. The factor's alpha byte is not looked at.
    const DWORD grey = factor & 0xFF;
    if (src != D3DBLEND_BLENDFACTOR || dst != D3DBLEND_ZERO || (factor >> 8 & 0xFF) != grey ||
        (factor >> 16 & 0xFF) != grey)
        return false;
    // A factor of 255 leaves every level as it is, so it counts as not dimmed.
    write.dimmed = grey != 255;
    write.keep = static_cast<uint8_t>(grey);
    return true;
}

// The lowest and highest texel, both inclusive, read by the lines [lineFrom, lineTo), which must
// lie within the axis. All taps are scanned because wrapping breaks their order: taps 7, 0, 1, 2
// give 0 and 7. An empty range leaves INT32_MAX and INT32_MIN.
void CubicAxis::Reach(long lineFrom, long lineTo, int32_t& lowest, int32_t& highest) const
{
    lowest = INT32_MAX;
    highest = INT32_MIN;
    for (long line = lineFrom; line < lineTo; ++line)
        for (int j = 0; j < 4; ++j) {
            const int32_t t = texel[static_cast<size_t>(line - from) * 4 + static_cast<size_t>(j)];
            lowest = std::min(lowest, t);
            highest = std::max(highest, t);
        }
}

// Works out, for each line in [from, to), its four texels and whole-number weights; line `from`
// lies at `start`, in texels, and each further line `step` on. All lines share one denominator. It
// refuses places that are not small fractions, and `axis` is written only once every line has
// passed, so a refusal leaves it untouched.
bool CubicAxisFor(long from, long to, double start, double step, long texels, bool wrap, CubicAxis& axis)
{
    // A wrapped axis needs a power of two because the addressing below wraps with a mask.
    if (to <= from || texels <= 0 || texels > (1L << 16) || (wrap && (texels & (texels - 1))) ||
        !std::isfinite(start) || !std::isfinite(step))
        return false;
    const auto n = static_cast<size_t>(to - from);
    // Each line's texel below its place and the place past it, p / q.
    std::vector<long> below(n);
    std::vector<int32_t> part(n), parts(n);
    int32_t common = 1;
    for (size_t k = 0; k < n; ++k) {
        const double x = start + step * static_cast<double>(k);
        // Below 1e7 neighbouring doubles are about 2e-9 apart, well under the 1e-6 tolerance used
        // below, and the floor fits a 32-bit long. Written negated so that a NaN would be refused
        // too.
        if (!(std::fabs(x) < 1e7)) return false;
        const double floor = std::floor(x), t = x - floor;
        int32_t p = -1, q = 1;
        // The smallest denominator that fits is taken, so p / q comes out in lowest terms: t = 0.5
        // stops at 1 / 2 and never reaches 2 / 4.
        for (; q <= kMostParts; ++q) {
            const double scaled = t * q;
            if (std::fabs(scaled - std::round(scaled)) < 1e-6) {
                p = static_cast<int32_t>(std::lround(scaled));
                break;
            }
        }
        // p is still -1 when no denominator fitted. A place on a texel, or within the tolerance of
        // one, matches at q = 1 with p = 0 or 1 and is refused as well, so accepted places lie
        // strictly between two texels.
        if (p <= 0 || p >= q) return false;
        below[k] = static_cast<long>(floor);
        part[k] = p;
        parts[k] = q;
        // Lines may have different denominators but must share one: halves and thirds meet at 6,
        // while quarters and thirds would need 12 and are refused.
        common = std::lcm(common, q);
        if (common > kMostParts) return false;
    }
    // The mask also brings negative texels round: with 8 texels, -1 becomes 7. Clamping repeats
    // the edge texel instead.
    const auto address = [texels, wrap](long t) { return wrap ? t & (texels - 1) : std::clamp(t, 0L, texels - 1); };
    axis.from = from;
    // The sum of any line's four weights, as CubicWeights gives them for q = common; at most 2000.
    axis.denominator = 2 * common * common * common;
    axis.texel.resize(4 * n);
    axis.weight.resize(4 * n);
    for (size_t k = 0; k < n; ++k) {
        // The fraction is widened to the common denominator first, so 1 / 2 with common = 6 is
        // weighed as 3 / 6 and its weights add to the same 432 as those of the other lines.
        CubicWeights(part[k] * (common / parts[k]), common, &axis.weight[4 * k]);
        for (int j = 0; j < 4; ++j)
            axis.texel[4 * k + static_cast<size_t>(j)] = static_cast<int32_t>(address(below[k] - 1 + j));
    }
    return true;
}

// Cuts the axis down to the lines [lineFrom, lineTo) and renumbers its texels as if just those
// read were stored, packed without gaps. `runs` receives the source ranges, ends inclusive, in the
// order to lay them. Taps 7, 0, 1, 2 give runs {0, 2} and {7, 7} and become 3, 0, 1, 2. At least
// one line is needed, or Reach yields no usable range.
void CubicHeld(const CubicAxis& axis, long lineFrom, long lineTo, std::vector<std::array<int32_t, 2>>& runs,
               CubicAxis& held)
{
    const auto first = static_cast<size_t>(lineFrom - axis.from) * 4, last = static_cast<size_t>(lineTo - axis.from) * 4;
    int32_t lowest = 0, highest = -1;
    axis.Reach(lineFrom, lineTo, lowest, highest);
    // Each texel read marked, then numbered in order: its place among the
    // runs laid end to end.
    std::vector<int32_t> place(static_cast<size_t>(highest - lowest + 1), -1);
    for (size_t i = first; i < last; ++i) place[static_cast<size_t>(axis.texel[i] - lowest)] = 0;
    runs.clear();
    int32_t count = 0;
    for (int32_t t = lowest; t <= highest; ++t) {
        int32_t& at = place[static_cast<size_t>(t - lowest)];
        if (at < 0) continue;
        // The mark is replaced by the texel's packed number; unread texels keep -1 and use up no
        // number.
        at = count++;
        if (!runs.empty() && runs.back()[1] + 1 == t) runs.back()[1] = t;
        else runs.push_back({t, t});
    }
    held.from = lineFrom;
    held.denominator = axis.denominator;
    held.weight.assign(axis.weight.begin() + static_cast<std::ptrdiff_t>(first),
                       axis.weight.begin() + static_cast<std::ptrdiff_t>(last));
    held.texel.resize(last - first);
    for (size_t i = first; i < last; ++i) held.texel[i - first] = place[static_cast<size_t>(axis.texel[i] - lowest)];
}

namespace {

// floor(n / d) for 0 <= n < 256·d (d at most kCubicMostWhole): a float
// estimate, off by at most one either way (n and the product each within a
// part in 2^24 of their values, the quotient below 256), put right by the
// remainder in whole numbers. Each step is one the compiler takes eight at
// a time.
struct Divider {
    explicit Divider(uint64_t d) : whole(static_cast<int32_t>(d)), inverse(1.0f / static_cast<float>(d)) {}
    int32_t operator()(int32_t n) const
    {
        // The conversion can round up past the true quotient: with d = 4,000,000, n =
        // 1,023,999,999 becomes 1,024,000,000 as a float. Should the estimate come out as 256, the
        // remainder is -1 and q goes back to 255.
        int32_t q = static_cast<int32_t>(static_cast<float>(n) * inverse);
        const int32_t r = n - q * whole;
        q -= r < 0;
        // The remainder is not worked out again: the estimate is off by at most one, so at most
        // one of the two corrections applies.
        q += r >= whole;
        return q;
    }
    int32_t whole;
    float inverse;
};

}  // namespace

namespace {

// Looks for a stretch of columns that repeats: every `period` columns the taps move on by
// `advance` texels with the same weights. `at` and `weight` are laid out tap by tap, w columns
// each. Places 1/6, 5/6, 3/2, 13/6 and so on (a step of 2/3) give period 3 and advance 2. Without
// a repeat the result is empty, and every column is fetched singly.
CubicPhases cubic_phases(const int32_t* at, const int32_t* weight, size_t w)
{
    constexpr size_t kMostPeriod = 16, kMostAdvance = 16;
    CubicPhases ph;
    // The longest run of columns whose taps lie side by side.
    auto side_by_side = [&](size_t k) {
        // Clamped edges repeat a texel (0, 0, 1, 2) and wrapped ones jump (7, 0, 1, 2), so such
        // columns end a run.
        return at[w + k] == at[k] + 1 && at[2 * w + k] == at[k] + 2 && at[3 * w + k] == at[k] + 3;
    };
    for (size_t k = 0; k < w;) {
        size_t e = k;
        while (e < w && side_by_side(e)) ++e;
        if (e - k > ph.last - ph.first) ph.first = k, ph.last = e;
        k = e + 1;
    }
    // Shortest period first, and at least two whole periods must fit in the run.
    for (size_t period = 1; period <= kMostPeriod && ph.first + 2 * period <= ph.last; ++period) {
        const int32_t advance = at[ph.first + period] - at[ph.first];
        // No movement over a period cannot be a repeat, since the next places differ; a longer
        // period may still fit.
        if (advance < 1 || static_cast<size_t>(advance) > kMostAdvance) continue;
        bool repeats = true;
        for (size_t k = ph.first; repeats && k + period < ph.last; ++k) {
            repeats = at[k + period] == at[k] + advance;
            for (size_t j = 0; j < 4 && repeats; ++j) repeats = weight[j * w + k + period] == weight[j * w + k];
        }
        if (repeats) {
            ph.period = period;
            ph.advance = static_cast<size_t>(advance);
            ph.regular = ph.last - ph.first;
            return ph;
        }
    }
    return CubicPhases{};
}

#if TAV_CUBIC_AVX2
// Three runs of words woven into one, eight of each at a time: a[m], b[m]
// and c[m] to out[3m], out[3m + 1] and out[3m + 2], for m below n rounded
// down to eight; the number woven.
__attribute__((target("avx2"))) size_t weave_three(const uint32_t* a, const uint32_t* b, const uint32_t* c, size_t n,
                                                   uint32_t* out)
{
    // Index tables for the permutes. The zeros that no blend mask keeps are filler: in the first
    // vector 0x92 puts b at places 1, 4 and 7, and 0x24 puts c at 2 and 5, leaving a at 0, 3 and
    // 6.
    const __m256i a0 = _mm256_setr_epi32(0, 0, 0, 1, 0, 0, 2, 0), b0 = _mm256_setr_epi32(0, 0, 0, 0, 1, 0, 0, 2),
                  c0 = _mm256_setr_epi32(0, 0, 0, 0, 0, 1, 0, 0);
    const __m256i a1 = _mm256_setr_epi32(0, 3, 0, 0, 4, 0, 0, 5), b1 = _mm256_setr_epi32(0, 0, 3, 0, 0, 4, 0, 0),
                  c1 = _mm256_setr_epi32(2, 0, 0, 3, 0, 0, 4, 0);
    const __m256i a2 = _mm256_setr_epi32(0, 0, 6, 0, 0, 7, 0, 0), b2 = _mm256_setr_epi32(5, 0, 0, 6, 0, 0, 7, 0),
                  c2 = _mm256_setr_epi32(0, 5, 0, 0, 6, 0, 0, 7);
    size_t m = 0;
    // Fewer than eight left over are not woven; the caller finishes them from the returned count.
    for (; m + 8 <= n; m += 8) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + m));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + m));
        const __m256i z = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + m));
        auto* to = reinterpret_cast<__m256i*>(out + 3 * m);
        // Each word of the three vectors out from a, b or c: a at places
        // 0, 3, 6 of the first, b one on, c two on.
        _mm256_storeu_si256(to, _mm256_blend_epi32(_mm256_blend_epi32(_mm256_permutevar8x32_epi32(x, a0),
                                                                      _mm256_permutevar8x32_epi32(y, b0), 0x92),
                                                   _mm256_permutevar8x32_epi32(z, c0), 0x24));
        _mm256_storeu_si256(to + 1, _mm256_blend_epi32(_mm256_blend_epi32(_mm256_permutevar8x32_epi32(x, a1),
                                                                          _mm256_permutevar8x32_epi32(y, b1), 0x24),
                                                       _mm256_permutevar8x32_epi32(z, c1), 0x49));
        _mm256_storeu_si256(to + 2, _mm256_blend_epi32(_mm256_blend_epi32(_mm256_permutevar8x32_epi32(x, a2),
                                                                          _mm256_permutevar8x32_epi32(y, b2), 0x49),
                                                       _mm256_permutevar8x32_epi32(z, c2), 0x92));
    }
    return m;
}
#endif

// The rows; built for AVX2 and for any processor (whole-number arithmetic
// either way, so the two give the same bytes).
template <bool kAvx2>
[[gnu::always_inline]] inline void cubic_rows(const CubicAxis& xs, const CubicAxis& ys, long x0, long x1, long y0,
                                              long y1, const uint32_t* src, size_t srcStride, long sx, long sy,
                                              uint32_t* out, size_t outStride, uint8_t keep, CubicScratch& scratch)
{
    const auto w = static_cast<size_t>(x1 - x0);
    int32_t low = 0, high = -1;
    // Every source row from the lowest to the highest is mixed across, read or not, so gaps
    // between them cost time and room; an axis packed by CubicHeld has none over its full range.
    ys.Reach(y0, y1, low, high);
    const auto held = static_cast<size_t>(high - low + 1);
    // The columns' plan, made again only when the columns asked for are
    // not the last call's (the device's bands share theirs).
    const auto lines = xs.texel.begin() + (x0 - xs.from) * 4;
    const auto weights = xs.weight.begin() + (x0 - xs.from) * 4;
    // `sx` is compared as well because the planned texels are stored relative to it. The plan does
    // not depend on the source words, so it holds for any picture with the same columns.
    if (scratch.plannedFrom != sx || scratch.plannedTexel.size() != 4 * w ||
        !std::equal(scratch.plannedTexel.begin(), scratch.plannedTexel.end(), lines) ||
        !std::equal(scratch.plannedWeight.begin(), scratch.plannedWeight.end(), weights)) {
        scratch.plannedFrom = sx;
        scratch.plannedTexel.assign(lines, lines + static_cast<std::ptrdiff_t>(4 * w));
        scratch.plannedWeight.assign(weights, weights + static_cast<std::ptrdiff_t>(4 * w));
        scratch.at.resize(4 * w);
        scratch.weight.resize(4 * w);
        // One past the highest texel read, counted from `sx`; the plane split below reads no word
        // of a row beyond it.
        int32_t reach = 0;
        for (size_t k = 0; k < w; ++k)
            for (size_t j = 0; j < 4; ++j) {
                // Turned from four taps per column to one row of columns per tap. `sx` must not
                // lie above any texel read, or the index would be negative.
                scratch.at[j * w + k] = static_cast<int32_t>(scratch.plannedTexel[4 * k + j] - sx);
                scratch.weight[j * w + k] = scratch.plannedWeight[4 * k + j];
                reach = std::max(reach, scratch.at[j * w + k] + 1);
            }
        scratch.reach = reach;
        const int32_t* at = scratch.at.data();
        const int32_t* wt = scratch.weight.data();
        // The columns in the order they are worked out ("slots"): phase by
        // phase, then those fetched tap by tap; `column` names each slot's.
        const CubicPhases ph = scratch.phases = cubic_phases(at, wt, w);
        scratch.column.resize(w);
        scratch.fetched.clear();
        size_t slot = 0;
        // With first = 1, last = 8 and period 3, the slots take columns 1, 4, 7, then 2, 5, then
        // 3, 6; columns outside the run follow. The across and packing steps below count on this
        // same order.
        for (size_t phase = 0; phase < ph.period; ++phase)
            for (size_t k = ph.first + phase; k < ph.last; k += ph.period) scratch.column[slot++] = static_cast<int32_t>(k);
        for (size_t k = 0; k < w; ++k)
            if (k < ph.first || k >= ph.last || !ph.period) {
                // Each such column adds eight numbers to `fetched`, texel and weight for four
                // taps, in slot order; the loop that sums them steps by eight to match.
                scratch.column[slot++] = static_cast<int32_t>(k);
                for (size_t j = 0; j < 4; ++j) {
                    scratch.fetched.push_back(at[j * w + k]);
                    scratch.fetched.push_back(wt[j * w + k]);
                }
            }
    }
    const int32_t* at = scratch.at.data();
    const int32_t* wt = scratch.weight.data();
    const int32_t reach = scratch.reach;
    const CubicPhases& ph = scratch.phases;
    const size_t regular = ph.regular, others = w - regular;
    // A row's texels as planes, one per colour byte and place modulo the
    // advance: texel advance·n + place at n.
    const size_t advance = std::max<size_t>(ph.advance, 1);
    // Rounded up: with 7 texels in reach and advance 2, each plane has 4 places, texels 0, 2, 4, 6
    // in one and 1, 3, 5 with a zero in the other.
    const size_t planeLength = (static_cast<size_t>(reach) + advance - 1) / advance;
    if (regular) scratch.planes.resize(3 * advance * planeLength);
    // Every source row the pixel rows read, mixed across: three planes of
    // whole numbers in 1 / xs.denominator of a level, by slot.
    // (Kept at their largest: growing them fills them first.)
    if (scratch.across.size() < held * 3 * w) scratch.across.resize(held * 3 * w);
    for (size_t r = 0; r < held; ++r) {
        const uint32_t* __restrict texels = src + (static_cast<size_t>(low - sy) + r) * srcStride;
        int32_t* across = scratch.across.data() + r * 3 * w;
        if (regular) {
            uint8_t* __restrict planes = scratch.planes.data();
            const size_t whole = static_cast<size_t>(reach) / advance;  // places of every plane held
            for (size_t place = 0; place < advance; ++place) {
                uint8_t* __restrict p0 = planes + place * planeLength;
                uint8_t* __restrict p1 = p0 + advance * planeLength;
                uint8_t* __restrict p2 = p1 + advance * planeLength;
                const uint32_t* __restrict t = texels + place;
                if (advance == 2)
                    for (size_t n = 0; n < whole; ++n) {
                        const uint32_t word = t[2 * n];
                        p0[n] = static_cast<uint8_t>(word);
                        p1[n] = static_cast<uint8_t>(word >> 8);
                        p2[n] = static_cast<uint8_t>(word >> 16);
                    }
                else
                    for (size_t n = 0; n < whole; ++n) {
                        const uint32_t word = t[advance * n];
                        p0[n] = static_cast<uint8_t>(word);
                        p1[n] = static_cast<uint8_t>(word >> 8);
                        p2[n] = static_cast<uint8_t>(word >> 16);
                    }
                // The last, partial place: words past the reach become zero rather than being
                // read, as they may lie outside the row.
                for (size_t n = whole; n < planeLength; ++n) {
                    const size_t i = n * advance + place;
                    const uint32_t word = i < static_cast<size_t>(reach) ? t[advance * n] : 0;
                    p0[n] = static_cast<uint8_t>(word);
                    p1[n] = static_cast<uint8_t>(word >> 8);
                    p2[n] = static_cast<uint8_t>(word >> 16);
                }
            }
            size_t from = 0;
            for (size_t phase = 0; phase < ph.period; ++phase) {
                const size_t k = ph.first + phase;
                const size_t count = (ph.last - k + ph.period - 1) / ph.period;
                for (int c = 0; c < 3; ++c) {
                    int32_t* __restrict h = across + static_cast<size_t>(c) * w + from;
                    for (size_t j = 0; j < 4; ++j) {
                        // The phase's columns read this texel, then the ones `advance` further on
                        // each time, which are neighbouring bytes in one plane. With advance 2,
                        // texel 3 means the plane of odd texels from its byte 1, followed by
                        // texels 5 and 7. One weight thus serves a straight run of bytes.
                        const auto texel = static_cast<size_t>(at[k] + static_cast<int32_t>(j));
                        const uint8_t* __restrict q =
                            planes + (static_cast<size_t>(c) * advance + texel % advance) * planeLength + texel / advance;
                        const int32_t v = wt[j * w + k];
                        // The first tap stores rather than adds, since the buffer still holds the
                        // sums of earlier rows or calls.
                        if (j == 0)
                            for (size_t m = 0; m < count; ++m) h[m] = v * int32_t{q[m]};
                        else
                            for (size_t m = 0; m < count; ++m) h[m] += v * int32_t{q[m]};
                    }
                }
                from += count;
            }
        }
        // The columns fetched tap by tap.
        const int32_t* f = scratch.fetched.data();
        for (size_t i = 0; i < others; ++i, f += 8)
            for (int c = 0; c < 3; ++c) {
                const int shift = 8 * c;
                int32_t sum = 0;
                for (size_t j = 0; j < 4; ++j) sum += f[2 * j + 1] * static_cast<int32_t>(texels[f[2 * j]] >> shift & 0xFF);
                across[static_cast<size_t>(c) * w + regular + i] = sum;
            }
    }
    // Down: each pixel row from its four source rows, rounded to the
    // nearest level (a half up) and held to 0..255.
    const uint64_t whole = static_cast<uint64_t>(xs.denominator) * static_cast<uint64_t>(ys.denominator);
    const Divider divide(whole);
    const auto half = static_cast<int32_t>(whole / 2);
    // The largest sum that still divides to 255. The cubic overshoots at sharp edges, both above
    // 255 and below 0, and the divider needs its input within 0 and this bound.
    const auto top = static_cast<int32_t>(256 * whole - 1);
    scratch.level.resize(3 * w);
    scratch.words.resize(w);
    const int32_t* __restrict column = scratch.column.data();
    for (long y = y0; y < y1; ++y) {
        const size_t line = static_cast<size_t>(y - ys.from) * 4;
        const int32_t* rows[4];
        int32_t v[4];
        for (size_t j = 0; j < 4; ++j) {
            // Rows were mixed from `low` upward, so the tap's texel row is taken relative to it.
            rows[j] = scratch.across.data() + static_cast<size_t>(ys.texel[line + j] - low) * 3 * w;
            v[j] = ys.weight[line + j];
        }
        for (size_t c = 0; c < 3; ++c) {
            const int32_t* __restrict a = rows[0] + c * w;
            const int32_t* __restrict b = rows[1] + c * w;
            const int32_t* __restrict d = rows[2] + c * w;
            const int32_t* __restrict e = rows[3] + c * w;
            uint8_t* __restrict level = scratch.level.data() + c * w;
            for (size_t k = 0; k < w; ++k) {
                const int32_t n = std::clamp(v[0] * a[k] + v[1] * b[k] + v[2] * d[k] + v[3] * e[k] + half, 0, top);
                level[k] = static_cast<uint8_t>(divide(n));
            }
        }
        // Dimming works on the rounded 8-bit level, as the blend unit does: level 200 with keep
        // 128 gives 100. At 255 the product returns its input, so the pass is skipped.
        if (keep != 255) {
            uint8_t* __restrict level = scratch.level.data();
            for (size_t k = 0; k < 3 * w; ++k) level[k] = static_cast<uint8_t>(BlendProduct(level[k], keep));
        }
        // Packed in the order worked out, then each pixel put in its column:
        // a phase's pixels every period-th column on, the others one by one.
        uint32_t* __restrict words = scratch.words.data();
        const uint8_t* __restrict l0 = scratch.level.data();
        const uint8_t* __restrict l1 = l0 + w;
        const uint8_t* __restrict l2 = l1 + w;
        for (size_t k = 0; k < w; ++k)
            words[k] = uint32_t{l0[k]} | uint32_t{l1[k]} << 8 | uint32_t{l2[k]} << 16 | 0xFF000000u;
        uint32_t* __restrict to = out + static_cast<size_t>(y - y0) * outStride;
        size_t woven = 0;  // of every phase
#if TAV_CUBIC_AVX2
        if (kAvx2 && ph.period == 3) {
            // The words lie phase after phase, so the second and third runs start after the counts
            // before them. A span of 8 has counts 3, 3 and 2; weaving goes by the shortest, so no
            // run is read past its end.
            const size_t span = ph.last - ph.first;  // the phases' counts: (span + 2) / 3, (span + 1) / 3, span / 3
            const uint32_t* second = words + (span + 2) / 3;
            woven = weave_three(words, second, second + (span + 1) / 3, span / 3, to + ph.first);
        }
#endif
        const uint32_t* __restrict from = words;
        for (size_t phase = 0; phase < ph.period; ++phase) {
            uint32_t* __restrict line = to + ph.first + phase;
            // The same count as in the pass across, so `from` moves on exactly one phase at a
            // time, including the words already woven.
            const size_t count = (ph.last - ph.first - phase + ph.period - 1) / ph.period;
            for (size_t m = woven; m < count; ++m) line[m * ph.period] = from[m];
            from += count;
        }
        for (size_t k = regular; k < w; ++k) to[column[k]] = words[k];
    }
}

}  // namespace

#if TAV_CUBIC_AVX2
// The shared body is always inlined, so it is compiled here under the AVX2 target. It must be
// called only where the processor has AVX2, which CubicRows checks.
__attribute__((target("avx2"))) void cubic_rows_avx2(const CubicAxis& xs, const CubicAxis& ys, long x0, long x1,
                                                    long y0, long y1, const uint32_t* src, size_t srcStride, long sx,
                                                    long sy, uint32_t* out,
                                                    size_t outStride, uint8_t keep, CubicScratch& scratch)
{
    cubic_rows<true>(xs, ys, x0, x1, y0, y1, src, srcStride, sx, sy, out, outStride, keep, scratch);
}
#endif

// Draws pixels [x0, x1) by [y0, y1) to `out`, whose first word is pixel (x0, y0). `src` starts at
// texel (sx, sy), and both ranges must lie within their axes. `scratch` is written throughout, so
// calls running at the same time each need their own.
void CubicRows(const CubicAxis& xs, const CubicAxis& ys, long x0, long x1, long y0, long y1, const uint32_t* src,
               size_t srcStride, long sx, long sy, uint32_t* out, size_t outStride, uint8_t keep,
               CubicScratch& scratch)
{
#if TAV_CUBIC_AVX2
    // Asked once, on the first call; later calls reuse the answer.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        cubic_rows_avx2(xs, ys, x0, x1, y0, y1, src, srcStride, sx, sy, out, outStride, keep, scratch);
        return;
    }
#endif
    CubicRowsAnyProcessor(xs, ys, x0, x1, y0, y1, src, srcStride, sx, sy, out, outStride, keep, scratch);
}

// The same rows without the processor check. The weaving step is left out, so the loop over phases
// places every pixel itself.
void CubicRowsAnyProcessor(const CubicAxis& xs, const CubicAxis& ys, long x0, long x1, long y0, long y1,
                           const uint32_t* src, size_t srcStride, long sx, long sy, uint32_t* out, size_t outStride, uint8_t keep, CubicScratch& scratch)
{
    cubic_rows<false>(xs, ys, x0, x1, y0, y1, src, srcStride, sx, sy, out, outStride, keep, scratch);
}

}  // namespace shim::d3d9::soft
