// Boxes of the back buffer composed on the CPU (see soft_compose.h): the
// layer kernels, the test of which draws are layers, and the device's box
// composer with its cache of texels read back from the GPU (owned by the
// device, bounded in bytes, keyed by a surface's version: a version names
// one picture).
#include "d3d9/soft_compose.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "d3d9/d3d9_device.h"

namespace shim::d3d9 {

namespace {

uint32_t channel(uint32_t word, int shift) { return (word >> shift) & 0xFFu; }

// Texels of row y for pixels [x, x + n): the picture's own words where it
// holds them all, else `scratch` with zero where it holds none.
const uint32_t* texel_row(const SoftTexels& t, long y, long x, long n, std::vector<uint32_t>& scratch)
{
    const long ty = y + t.dy, tx = x + t.dx;
    if (ty >= 0 && ty < t.height && tx >= 0 && tx + n <= t.width) return t.words + ty * t.pitch + tx;
    scratch.assign(static_cast<size_t>(n), 0);
    if (ty < 0 || ty >= t.height) return scratch.data();
    const long from = std::max(tx, 0L), to = std::min(tx + n, t.width);
    if (from < to) std::memcpy(scratch.data() + (from - tx), t.words + ty * t.pitch + from, static_cast<size_t>(to - from) * 4);
    return scratch.data();
}

uint32_t select(SoftArg arg, uint32_t texel, uint32_t diffuse)
{
    switch (arg) {
    case SoftArg::kTexture: return texel;
    case SoftArg::kDiffuse: return diffuse;
    default: return StageProduct(texel, diffuse);
    }
}

// The colour of texel t (and t1 under it for a mix) through the stages.
uint32_t stages(const SoftLayer& l, uint32_t t, uint32_t t1)
{
    const uint32_t d = l.diffuse;
    uint32_t rgb[3];
    for (int c = 0; c < 3; ++c) rgb[c] = select(l.colour, channel(t, 16 - 8 * c), channel(d, 16 - 8 * c));
    uint32_t a = select(l.alpha, channel(t, 24), channel(d, 24));
    if (l.mix) {
        for (int c = 0; c < 3; ++c)
            rgb[c] = std::min(255u, BlendProduct(rgb[c], a) + BlendProduct(channel(t1, 16 - 8 * c), 255 - a));
        a = channel(t1, 24);
    }
    return a << 24 | rgb[0] << 16 | rgb[1] << 8 | rgb[2];
}

// Colour s blended over o by its alpha (the alpha byte of the target stays 255).
uint32_t over(uint32_t s, uint32_t o)
{
    const uint32_t a = s >> 24;
    if (a == 255) return s | 0xFF000000u;
    if (a == 0) return o;
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        out |= std::min(255u, BlendProduct(channel(s, shift), a) + BlendProduct(channel(o, shift), 255 - a)) << shift;
    return out;
}

uint32_t dim(uint32_t s)
{
    const uint32_t keep = 255 - (s >> 24);
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) out |= BlendProduct(channel(s, shift), keep) << shift;
    return out;
}

}  // namespace

void SoftFill(const RECT& box, uint32_t* pixels, const RECT& area, uint32_t colour)
{
    const long x0 = std::max(box.left, area.left), x1 = std::min(box.right, area.right);
    const long y0 = std::max(box.top, area.top), y1 = std::min(box.bottom, area.bottom);
    const long w = box.right - box.left;
    for (long y = y0; y < y1; ++y) std::fill_n(pixels + (y - box.top) * w + (x0 - box.left), std::max(0L, x1 - x0), colour | 0xFF000000u);
}

namespace {

#if defined(__SSE2__)
// Two pixels at a time, each channel in a 16-bit lane (b, g, r, a): the same
// sums as the scalar code above, none of which passes 16 bits.
struct Lanes {
    __m128i x;  // per lane 0 where the stage takes the texel, 255 where it takes 255 instead
    __m128i y;  // per lane the vertex colour where the stage multiplies by it, else 255
    __m128i alphaLane, x255, zero;
};

inline __m128i stage_product(__m128i x, __m128i y)
{
    const __m128i p = _mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(p, _mm_srli_epi16(p, 8)), 8);
}

inline __m128i blend_product(__m128i x, __m128i y)
{
    const __m128i p = _mm_mullo_epi16(x, y);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(p, _mm_set1_epi16(128)), _mm_srli_epi16(p, 8)), 8);
}

inline __m128i alpha_everywhere(__m128i v)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF);
}

// Pixels [0, n) of a row, n even.
void draw_row(const SoftLayer& l, const Lanes& k, const uint32_t* t0, const uint32_t* t1, uint32_t* out, long n,
              uint32_t alpha0, uint32_t alpha1)
{
    const __m128i a0 = _mm_set1_epi32(static_cast<int>(alpha0)), a1 = _mm_set1_epi32(static_cast<int>(alpha1));
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i x255 = k.x255, zero = k.zero;
    for (long i = 0; i < n; i += 2) {
        const __m128i texel = t0 ? _mm_or_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(t0 + i)), a0) : _mm_set1_epi32(-1);
        __m128i c = stage_product(_mm_or_si128(_mm_unpacklo_epi8(texel, zero), k.x), k.y);
        if (l.mix) {
            const __m128i under = _mm_unpacklo_epi8(_mm_or_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(t1 + i)), a1), zero);
            const __m128i w = alpha_everywhere(c);
            const __m128i mixed = _mm_min_epi16(_mm_add_epi16(blend_product(c, w), blend_product(under, _mm_sub_epi16(x255, w))), x255);
            c = _mm_or_si128(_mm_andnot_si128(k.alphaLane, mixed), _mm_and_si128(k.alphaLane, under));
        }
        __m128i result;
        switch (l.blend) {
        case SoftBlend::kNone: result = c; break;
        case SoftBlend::kOver: {
            const __m128i w = alpha_everywhere(c);
            const __m128i o = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(out + i)), zero);
            result = _mm_min_epi16(_mm_add_epi16(blend_product(c, w), blend_product(o, _mm_sub_epi16(x255, w))), x255);
            break;
        }
        default: result = blend_product(c, _mm_sub_epi16(x255, alpha_everywhere(c))); break;
        }
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(_mm_packus_epi16(result, zero), opaque));
    }
}
#endif

}  // namespace

bool PlainTexels(const SoftLayer& l)
{
    auto plain = [&l](SoftArg a, int shift) {
        return a == SoftArg::kTexture || (a == SoftArg::kModulate && ((l.diffuse >> shift) & 0xFF) == 0xFF);
    };
    return l.textured && !l.mix && plain(l.colour, 16) && plain(l.colour, 8) && plain(l.colour, 0) && plain(l.alpha, 24);
}

void SoftDraw(const RECT& box, uint32_t* pixels, const SoftLayer& l)
{
    const long x0 = std::max(box.left, l.rect.left), x1 = std::min(box.right, l.rect.right);
    const long y0 = std::max(box.top, l.rect.top), y1 = std::min(box.bottom, l.rect.bottom);
    if (x0 >= x1 || y0 >= y1) return;
    const long w = box.right - box.left, n = x1 - x0;
    std::vector<uint32_t> scratch0, scratch1;
    const uint32_t alpha0 = l.texels[0].noAlpha ? 0xFF000000u : 0, alpha1 = l.texels[1].noAlpha ? 0xFF000000u : 0;
    // A picture as it is, over what is there: its opaque and clear runs need no arithmetic.
    const bool plain = PlainTexels(l) && l.blend != SoftBlend::kDim;
#if defined(__SSE2__)
    Lanes k;
    uint16_t x[8], y[8];
    for (int lane = 0; lane < 4; ++lane) {
        const SoftArg arg = lane == 3 ? l.alpha : l.colour;
        const uint16_t d = static_cast<uint16_t>((l.diffuse >> (8 * lane)) & 0xFF);
        x[lane] = x[lane + 4] = arg == SoftArg::kDiffuse ? 255 : 0;
        y[lane] = y[lane + 4] = arg == SoftArg::kTexture ? 255 : d;
    }
    k.x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x));
    k.y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
    k.alphaLane = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    k.x255 = _mm_set1_epi16(255);
    k.zero = _mm_setzero_si128();
#endif
    for (long y = y0; y < y1; ++y) {
        uint32_t* out = pixels + (y - box.top) * w + (x0 - box.left);
        const uint32_t* t0 = l.textured ? texel_row(l.texels[0], y, x0, n, scratch0) : nullptr;
        const uint32_t* t1 = l.mix ? texel_row(l.texels[1], y, x0, n, scratch1) : nullptr;
        long i = 0;
        while (i < n) {
            if (plain) {
                // A run of opaque texels is copied, a run of clear ones (over) or ... left.
                long j = i;
                if (l.blend == SoftBlend::kNone || alpha0) {
                    for (; j < n; ++j) out[j] = t0[j] | 0xFF000000u;
                    i = n;
                    continue;
                }
                while (j < n && (t0[j] >> 24) == 0xFF) out[j] = t0[j], ++j;
                while (j < n && (t0[j] >> 24) == 0) ++j;
                if (j > i) {
                    i = j;
                    continue;
                }
            }
            // The next run of pixels that are neither: arithmetic.
            long j = i + 1;
            if (plain)
                while (j < n && (t0[j] >> 24) != 0xFF && (t0[j] >> 24) != 0) ++j;
            else
                j = n;
#if defined(__SSE2__)
            const long even = (j - i) & ~1L;
            draw_row(l, k, t0 ? t0 + i : nullptr, t1 ? t1 + i : nullptr, out + i, even, alpha0, alpha1);
            i += even;
#endif
            for (; i < j; ++i) {
                const uint32_t s = stages(l, t0 ? t0[i] | alpha0 : 0xFFFFFFFFu, t1 ? t1[i] | alpha1 : 0);
                switch (l.blend) {
                case SoftBlend::kNone: out[i] = s | 0xFF000000u; break;
                case SoftBlend::kOver: out[i] = over(s, out[i]); break;
                case SoftBlend::kDim: out[i] = dim(s); break;
                }
            }
        }
    }
}

namespace {

// What a stage argument reads, as far as a layer can take it.
bool arg_of(DWORD arg, SoftArg& out)
{
    switch (arg) {
    case D3DTA_TEXTURE: out = SoftArg::kTexture; return true;
    case D3DTA_DIFFUSE:
    case D3DTA_CURRENT: out = SoftArg::kDiffuse; return true;  // stage 0's current is the vertex colour
    default: return false;
    }
}

bool stage0_op(DWORD op, DWORD arg1, DWORD arg2, SoftArg& out)
{
    SoftArg a = SoftArg::kDiffuse, b = SoftArg::kDiffuse;
    switch (op) {
    case D3DTOP_SELECTARG1: return arg_of(arg1, out);
    case D3DTOP_SELECTARG2: return arg_of(arg2, out);
    case D3DTOP_MODULATE:
        if (!arg_of(arg1, a) || !arg_of(arg2, b) || a == b) return false;
        out = SoftArg::kModulate;
        return true;
    default: return false;
    }
}

// Where the stage's coordinates put texel (x + dx, y + dy) under pixel (x,
// y), point-sampled at its centre: the quad's edges on pixel edges and its
// coordinates, in texels, a pixel's worth a pixel, forward.
bool texel_mapping(const DrawCall& call, int stage, const FvfLayout& f, const long edge[2][2], SoftTexels& out)
{
    const DWORD* ss = call.states->stage[stage];
    const DWORD* sp = call.states->sampler[stage];
    const Surface* t = call.textures[stage];
    const DWORD set = ss[D3DTSS_TEXCOORDINDEX];
    if (!t || (t->format != D3DFMT_A8R8G8B8 && t->format != D3DFMT_X8R8G8B8) || set >= 8 ||
        static_cast<int>(set) >= f.texCount || f.texSize[set] != 2 || ss[D3DTSS_TEXTURETRANSFORMFLAGS] != 0 ||
        sp[D3DSAMP_MINFILTER] != D3DTEXF_POINT || sp[D3DSAMP_MAGFILTER] != D3DTEXF_POINT)
        return false;
    const double size[2] = {static_cast<double>(t->width), static_cast<double>(t->height)};
    long shift[2] = {0, 0};
    for (UINT v = 0; v < call.vertexCount; ++v) {
        const uint8_t* at = call.vertices + static_cast<size_t>(v) * call.stride;
        float p[2], uv[2];
        std::memcpy(p, at, sizeof p);
        std::memcpy(uv, at + f.tex[set], sizeof uv);
        for (int c = 0; c < 2; ++c) {
            const double texel = static_cast<double>(uv[c]) * size[c];
            if (!(std::fabs(texel) < 1e7) || texel != std::floor(texel)) return false;
            const long d = static_cast<long>(texel) - static_cast<long>(static_cast<double>(p[c]) + 0.5);
            if (v > 0 && d != shift[c]) return false;
            shift[c] = d;
        }
    }
    // The texels the pixels read lie inside the picture (no addressing).
    for (int c = 0; c < 2; ++c)
        if (edge[c][0] + shift[c] < 0 || edge[c][1] + shift[c] > static_cast<long>(size[c])) return false;
    out.dx = shift[0];
    out.dy = shift[1];
    out.noAlpha = t->format == D3DFMT_X8R8G8B8;
    return true;
}

// Whether the triangles of the quad are drawn under the cull mode.
bool uncalled(const DrawCall& call)
{
    const DWORD cull = call.states->render[D3DRS_CULLMODE];
    if (cull == D3DCULL_NONE) return true;
    static const int kList[2][3] = {{0, 1, 2}, {3, 4, 5}}, kStrip[2][3] = {{0, 1, 2}, {2, 1, 3}},
                     kFan[2][3] = {{0, 1, 2}, {0, 2, 3}};
    const int(*tri)[3] = call.type == D3DPT_TRIANGLELIST ? kList : call.type == D3DPT_TRIANGLESTRIP ? kStrip : kFan;
    for (int k = 0; k < 2; ++k) {
        float p[3][2];
        for (int i = 0; i < 3; ++i) std::memcpy(p[i], call.vertices + static_cast<size_t>(tri[k][i]) * call.stride, sizeof p[i]);
        const double area = (static_cast<double>(p[1][0]) - p[0][0]) * (static_cast<double>(p[2][1]) - p[0][1]) -
                            (static_cast<double>(p[2][0]) - p[0][0]) * (static_cast<double>(p[1][1]) - p[0][1]);
        // Counter-clockwise on the target's numbers is the front.
        if (cull == D3DCULL_CCW ? !(area > 0) : !(area < 0)) return false;
    }
    return true;
}

}  // namespace

bool SoftLayerOf(const DrawCall& call, SoftLayer& layer, Surface* sources[2])
{
    sources[0] = sources[1] = nullptr;
    layer = SoftLayer{};
    const DWORD* rs = call.states->render;
    if (call.target->format != D3DFMT_X8R8G8B8 || rs[D3DRS_ALPHATESTENABLE] || rs[D3DRS_FOGENABLE] ||
        rs[D3DRS_SPECULARENABLE] || rs[D3DRS_STENCILENABLE] || rs[D3DRS_SCISSORTESTENABLE] ||
        rs[D3DRS_FILLMODE] != D3DFILL_SOLID || (rs[D3DRS_COLORWRITEENABLE] & 7) != 7)
        return false;
    float x0, y0, x1, y1;
    if (!UprightRectangle(call, x0, y0, x1, y1) || !uncalled(call)) return false;
    const FvfLayout f = DecodeFvf(call.fvf);
    if (f.stride != call.stride || f.blendWeights) return false;
    // Edges on pixel edges (a pixel's centre on whole numbers), the same w
    // at every corner and depth inside the view.
    const float gx0 = x0 + 0.5f, gx1 = x1 + 0.5f, gy0 = y0 + 0.5f, gy1 = y1 + 0.5f;
    if (gx0 != std::floor(gx0) || gx1 != std::floor(gx1) || gy0 != std::floor(gy0) || gy1 != std::floor(gy1) ||
        !(std::fabs(gx0) < 1e7f && std::fabs(gx1) < 1e7f && std::fabs(gy0) < 1e7f && std::fabs(gy1) < 1e7f))
        return false;
    float first[4];
    std::memcpy(first, call.vertices, sizeof first);
    uint32_t diffuse = 0xFFFFFFFFu;
    if (f.diffuse >= 0) std::memcpy(&diffuse, call.vertices + f.diffuse, 4);
    for (UINT v = 0; v < call.vertexCount; ++v) {
        const uint8_t* at = call.vertices + static_cast<size_t>(v) * call.stride;
        float p[4];
        std::memcpy(p, at, sizeof p);
        if (!(p[2] >= 0.0f && p[2] <= 1.0f) || p[3] != first[3] || !(p[3] > 0.0f)) return false;
        uint32_t d = 0xFFFFFFFFu;
        if (f.diffuse >= 0) std::memcpy(&d, at + f.diffuse, 4);
        if (d != diffuse) return false;
    }
    const D3DVIEWPORT9& vp = call.viewport;
    const long rect[4] = {std::max({static_cast<long>(gx0), static_cast<long>(vp.X), 0L}),
                          std::max({static_cast<long>(gy0), static_cast<long>(vp.Y), 0L}),
                          std::min({static_cast<long>(gx1), static_cast<long>(vp.X + vp.Width), static_cast<long>(call.target->width)}),
                          std::min({static_cast<long>(gy1), static_cast<long>(vp.Y + vp.Height), static_cast<long>(call.target->height)})};
    layer.rect = RECT{static_cast<LONG>(rect[0]), static_cast<LONG>(rect[1]), static_cast<LONG>(std::max(rect[0], rect[2])),
                      static_cast<LONG>(std::max(rect[1], rect[3]))};
    layer.diffuse = SwapRedBlue(diffuse);
    const long edge[2][2] = {{layer.rect.left, layer.rect.right}, {layer.rect.top, layer.rect.bottom}};
    // The stages: a picture and the vertex colour, and optionally a picture
    // under it mixed by the first one's alpha.
    const DWORD* s0 = call.states->stage[0];
    const DWORD* s1 = call.states->stage[1];
    if (s0[D3DTSS_COLOROP] == D3DTOP_DISABLE || s0[D3DTSS_RESULTARG] != D3DTA_CURRENT ||
        !stage0_op(s0[D3DTSS_COLOROP], s0[D3DTSS_COLORARG1], s0[D3DTSS_COLORARG2], layer.colour))
        return false;
    if (s0[D3DTSS_ALPHAOP] == D3DTOP_DISABLE) layer.alpha = SoftArg::kDiffuse;
    else if (!stage0_op(s0[D3DTSS_ALPHAOP], s0[D3DTSS_ALPHAARG1], s0[D3DTSS_ALPHAARG2], layer.alpha)) return false;
    layer.textured = call.textures[0] != nullptr;
    // Without a texture the stage reads white: its product is the vertex colour.
    if (!layer.textured) {
        if (layer.colour == SoftArg::kTexture || layer.alpha == SoftArg::kTexture) return false;
        layer.colour = layer.alpha = SoftArg::kDiffuse;
    }
    if (layer.textured && (layer.colour != SoftArg::kDiffuse || layer.alpha != SoftArg::kDiffuse)) {
        if (!texel_mapping(call, 0, f, edge, layer.texels[0])) return false;
        sources[0] = call.textures[0];
    } else {
        layer.textured = false;
    }
    if (s1[D3DTSS_COLOROP] != D3DTOP_DISABLE) {
        const bool alphaOfTexture = (s1[D3DTSS_ALPHAOP] == D3DTOP_SELECTARG1 && s1[D3DTSS_ALPHAARG1] == D3DTA_TEXTURE) ||
                                    (s1[D3DTSS_ALPHAOP] == D3DTOP_SELECTARG2 && s1[D3DTSS_ALPHAARG2] == D3DTA_TEXTURE);
        if (s1[D3DTSS_COLOROP] != D3DTOP_BLENDCURRENTALPHA || s1[D3DTSS_COLORARG1] != D3DTA_CURRENT ||
            s1[D3DTSS_COLORARG2] != D3DTA_TEXTURE || !alphaOfTexture || s1[D3DTSS_RESULTARG] != D3DTA_CURRENT ||
            call.states->stage[2][D3DTSS_COLOROP] != D3DTOP_DISABLE || !texel_mapping(call, 1, f, edge, layer.texels[1]))
            return false;
        layer.mix = true;
        sources[1] = call.textures[1];
    }
    if (!rs[D3DRS_ALPHABLENDENABLE]) return true;
    if (rs[D3DRS_BLENDOP] != D3DBLENDOP_ADD) return false;
    DWORD src = rs[D3DRS_SRCBLEND], dst = rs[D3DRS_DESTBLEND];
    if (src == D3DBLEND_BOTHSRCALPHA) src = D3DBLEND_SRCALPHA, dst = D3DBLEND_INVSRCALPHA;
    if (src == D3DBLEND_SRCALPHA && dst == D3DBLEND_INVSRCALPHA) layer.blend = SoftBlend::kOver;
    else if (src == D3DBLEND_INVSRCALPHA && dst == D3DBLEND_ZERO) layer.blend = SoftBlend::kDim;
    else if (!(src == D3DBLEND_ONE && dst == D3DBLEND_ZERO)) return false;
    return true;
}

// ---- the device's box composer ----

struct SoftComposer {
    bool on = false;
    int64_t minPixels = 0;
    long bandPixels = 1;
    // A band of the box's pixels: pages of their own (given back whole when let go).
    PixelBytes pixels;
    uint64_t lastBoxFrame = 0;
    // The boxes of at least minPixels of frame `largeFrame`, and those of
    // the two frames before it (none for a frame that had none).
    uint64_t largeFrame = 0;
    std::vector<RECT> large, largeBefore, largeEarlier;
    // The pictures those boxes of frame `largeFrame` read, and those of the
    // frame before it.
    std::vector<const Surface*> reads, readsBefore;
    // A step of a box: a clear of `area` or a layer.
    struct Step {
        bool clear;
        RECT area;
        uint32_t colour;
        SoftLayer layer;
        Surface* sources[2];  // whose texels the layer reads
    };
    std::vector<Step> steps;
    // Texels read back from the GPU, by the version that names them, with
    // the frame that last read them.
    struct Texels {
        uint64_t version;
        UINT surfaceWidth, surfaceHeight;
        UINT reachWidth, reachHeight;  // the part of the surface taken
        UINT width, height;
        PixelBytes words;
        uint64_t used;
        bool lasting;  // of a picture KeptForCpu
    };
    std::vector<Texels> cache;
    // The bytes held, of the pictures KeptForCpu apart from the others'.
    size_t cacheBytes = 0, lastingBytes = 0;
    size_t& BytesOf(const Texels& t) { return t.lasting ? lastingBytes : cacheBytes; }
};

SoftComposer& Device::Soft()
{
    if (!soft_) {
        soft_.reset(new SoftComposer);
        // The arithmetic is that of llvmpipe.
        soft_->on = backend_->UsesGpu() && backend_->Renderer().find("llvmpipe") != std::string::npos &&
                    !EnvSwitchOff("TAV_D3D9_SOFT_COMPOSE");
        soft_->minPixels = kSoftComposeMinPixels;
        soft_->bandPixels = kSoftBandPixels;
    }
    return *soft_;
}

void Device::SetSoftCompose(bool on, int64_t minPixels, long bandPixels)
{
    SoftComposer& soft = Soft();
    soft.on = on && backend_->UsesGpu() && backend_->Renderer().find("llvmpipe") != std::string::npos;
    soft.minPixels = minPixels;
    soft.bandPixels = std::max(1L, bandPixels);
}

void SoftComposerDelete::operator()(SoftComposer* soft) const { delete soft; }

void Device::SoftFrameDone()
{
    // What has not been read for a while goes back to the system.
    SoftComposer& soft = *soft_;
    constexpr uint64_t kIdleFrames = 30, kLastingIdleFrames = 600;
    for (size_t i = soft.cache.size(); i-- > 0;)
        if (soft.cache[i].used + (soft.cache[i].lasting ? kLastingIdleFrames : kIdleFrames) < frameSerial_) {
            soft.BytesOf(soft.cache[i]) -= soft.cache[i].words.size();
            soft.cache.erase(soft.cache.begin() + static_cast<std::ptrdiff_t>(i));
        }
    if (soft.pixels.size() && soft.lastBoxFrame + kIdleFrames < frameSerial_) soft.pixels = PixelBytes();
}

void Device::SoftLastingRelease()
{
    if (!soft_) return;
    SoftComposer& soft = *soft_;
    std::erase_if(soft.cache, [](const SoftComposer::Texels& t) { return t.lasting; });
    soft.lastingBytes = 0;
}

void Device::SoftTexelsTake(Surface& s)
{
    SoftTexels texels;
    if (Soft().on) SoftTexelsOf(s, true, s.width, s.height, texels, true);
}

bool Device::SoftTexelsOf(Surface& s, bool readBack, UINT needWidth, UINT needHeight, SoftTexels& out, bool lasting)
{
    SoftComposer& soft = Soft();
    s.SyncToGpu();
    needWidth = std::min(needWidth, s.width);
    needHeight = std::min(needHeight, s.height);
    SoftComposer::Texels* found = nullptr;
    for (SoftComposer::Texels& t : soft.cache)
        if (t.version == s.version && t.surfaceWidth == s.width && t.surfaceHeight == s.height) found = &t;
    // Texels taken of a smaller part are taken again, of both parts.
    if (found && (found->reachWidth < needWidth || found->reachHeight < needHeight)) {
        if (!readBack) return false;
        needWidth = std::max(needWidth, found->reachWidth);
        needHeight = std::max(needHeight, found->reachHeight);
        soft.BytesOf(*found) -= found->words.size();
        soft.cache.erase(soft.cache.begin() + (found - soft.cache.data()));
        found = nullptr;
    }
    if (!found && !readBack) return false;
    if (!found) {
        SoftComposer::Texels t{
            s.version, s.width, s.height, needWidth, needHeight, needWidth, needHeight, {}, frameSerial_,
            s.keptForCpu || lasting};
        // Pixels current in main memory are taken from there, else from the GPU.
        if (!s.gpuNewer && !s.fillPending && !s.MemoryDropped() && s.bytes.size() >= static_cast<size_t>(s.pitch) * s.height) {
            t.words = PixelBytes(static_cast<size_t>(t.width) * t.height * 4);
            auto* to = reinterpret_cast<uint32_t*>(t.words.data());
            for (UINT y = 0; y < t.height; ++y) {
                uint32_t* row = to + static_cast<size_t>(y) * t.width;
                std::memcpy(row, s.bytes.data() + static_cast<size_t>(y) * s.pitch, t.width * 4);
                for (UINT x = 0; x < t.width; ++x) row[x] = SwapRedBlue(row[x]);
            }
        } else {
            // Read into the pages of a picture of the same size not read for
            // a few frames (the last fade's copy of the screen) rather than
            // into fresh ones: faulting in 3.7 MB of fresh pages costs more
            // than the read itself.
            constexpr uint64_t kRecycleIdleFrames = 2;
            const size_t want = static_cast<size_t>(t.width) * t.height * 4;
            for (auto it = soft.cache.begin(); it != soft.cache.end(); ++it)
                if (it->lasting == t.lasting && it->words.size() == want && it->used + kRecycleIdleFrames <= frameSerial_) {
                    soft.BytesOf(*it) -= want;
                    t.words = std::move(it->words);
                    soft.cache.erase(it);
                    break;
                }
            if (!backend_->ReadTexels(s, t.words, t.width, t.height)) return false;
        }
        const size_t bytes = t.words.size();
        const size_t cap = t.lasting ? kSoftLastingBytes : kSoftCacheBytes;
        size_t& held = soft.BytesOf(t);
        if (bytes > cap) return false;
        // The least recently read of the same kind go first (none this frame reads).
        while (held + bytes > cap) {
            auto oldest = soft.cache.end();
            for (auto it = soft.cache.begin(); it != soft.cache.end(); ++it)
                if (it->lasting == t.lasting && it->used != frameSerial_ &&
                    (oldest == soft.cache.end() || it->used < oldest->used))
                    oldest = it;
            if (oldest == soft.cache.end()) return false;
            held -= oldest->words.size();
            soft.cache.erase(oldest);
        }
        held += bytes;
        soft.cache.push_back(std::move(t));
        found = &soft.cache.back();
    }
    found->used = frameSerial_;
    out.words = reinterpret_cast<const uint32_t*>(found->words.data());
    out.pitch = found->width;
    out.width = found->width;
    out.height = found->height;
    return true;
}

namespace {

// How far into its picture a layer reaching pixel `edge` reads (pixel x
// reads texel x + `shift`).
UINT texels_reach(long edge, long shift) { return static_cast<UINT>(std::clamp(edge + shift, 0L, long{INT32_MAX})); }

}  // namespace

bool Device::ComposeBox(const RECT& clip, size_t first, size_t end, size_t skip, bool small)
{
    SoftComposer& soft = Soft();
    const int64_t pixels = static_cast<int64_t>(clip.right - clip.left) * (clip.bottom - clip.top);
    if (!soft.on || first >= end || pixels <= 0 || pixels < soft.minPixels || backBuffer_->format != D3DFMT_X8R8G8B8)
        return false;
    // A large change that goes on frame after frame over the same part of
    // the screen (a fade, a flash, a cross-fade) may read pictures back from
    // the GPU from its third frame on; on its first two, on a change of one
    // or two frames (a screen set up, a panel opening over two) and on one
    // that moves elsewhere (a banner, a window opening) only what is at
    // hand: its pictures would be read, and their pages kept for 30 frames,
    // for a frame of use.
    if (soft.largeFrame != frameSerial_) {
        const uint64_t since = frameSerial_ - soft.largeFrame;
        soft.largeEarlier.clear();
        soft.largeBefore.swap(soft.largeEarlier);
        if (since == 1) soft.largeBefore.swap(soft.large);
        else if (since == 2) soft.largeEarlier.swap(soft.large);
        else soft.largeEarlier.clear();
        soft.large.clear();
        soft.readsBefore.clear();
        if (since == 1) soft.readsBefore.swap(soft.reads);
        soft.reads.clear();
        soft.largeFrame = frameSerial_;
    }
    soft.large.push_back(clip);
    auto goesOn = [&](const std::vector<RECT>& boxes) {
        return std::any_of(boxes.begin(), boxes.end(), [&](const RECT& r) {
            const int64_t w = std::min(r.right, clip.right) - std::max(r.left, clip.left);
            const int64_t h = std::min(r.bottom, clip.bottom) - std::max(r.top, clip.top);
            return w > 0 && h > 0 && 2 * w * h >= pixels;
        });
    };
    const bool readBack = goesOn(soft.largeBefore) && goesOn(soft.largeEarlier);
    auto inside = [&clip](const RECT& r) {
        return r.left <= clip.left && r.top <= clip.top && r.right >= clip.right && r.bottom >= clip.bottom;
    };
    auto meets = [&clip](const RECT& r) {
        return std::max(r.left, clip.left) < std::min(r.right, clip.right) &&
               std::max(r.top, clip.top) < std::min(r.bottom, clip.bottom);
    };
    // The box starts from the last command that paints over all of it, or
    // from the frame's opening clear.
    size_t from = kNoCopy;
    for (size_t i = end; i-- > first;)
        if (frame_[i].held && i != skip && inside(frame_[i].cover)) {
            from = i;
            break;
        }
    const bool covered = from != kNoCopy;
    if (!covered) {
        const FrameCommand& c = frame_[first];
        if (first != 0 || !c.held || !c.clear || !(c.clearFlags & D3DCLEAR_TARGET) || c.areaCount != 1 ||
            !inside(frameAreas_[c.areaOffset]))
            return false;
        from = first;
    }
    // The copy this frame makes of the back buffer is made after the commands before it.
    const Surface* notYet = copyAt_ != kNoCopy && end <= copyAt_ ? frame_[copyAt_].copyDst : nullptr;
    soft.steps.clear();
    uint64_t drawn = 0;
    for (size_t i = from; i < end; ++i) {
        const FrameCommand& c = frame_[i];
        if (i == skip || !c.held || !meets(c.box)) continue;
        if (c.copy || c.usesDepth) return false;
        drawn += static_cast<uint64_t>(std::min(c.box.right, clip.right) - std::max(c.box.left, clip.left)) *
                 static_cast<uint64_t>(std::min(c.box.bottom, clip.bottom) - std::max(c.box.top, clip.top));
        if (c.clear) {
            if (!(c.clearFlags & D3DCLEAR_TARGET)) continue;
            for (size_t k = 0; k < c.areaCount; ++k)
                soft.steps.push_back({true, frameAreas_[c.areaOffset + k], SwapRedBlue(c.color), {}, {}});
            continue;
        }
        DrawCall call = c.call;
        call.vertices = frameVertices_.data() + c.vertexOffset;
        call.states = &snapshots_[c.snapshot].states;
        call.transforms = snapshots_[c.snapshot].transforms;
        call.target = backBuffer_;
        SoftComposer::Step step{false, {}, 0, {}, {}};
        if (!SoftLayerOf(call, step.layer, step.sources)) return false;
        for (const Surface* source : step.sources)
            if (source) soft.reads.push_back(source);
        soft.steps.push_back(step);
    }
    // A picture alone is one pass on the GPU too: little to gain for the
    // memory of its texels read back. A dimmed copy of the screen (a fade's
    // every frame) and two pictures mixed in one quad (a cross-fade's) gain most.
    const SoftComposer::Step& only = soft.steps[0];
    if (soft.steps.size() == 1 && (only.clear || (only.layer.blend != SoftBlend::kDim && !only.layer.mix))) return false;
    // Each picture is taken as far as any layer of the box reads it (taking
    // it again further would let go of the texels a layer before holds).
    auto reach = [&soft](const Surface* source, long SoftTexels::*shift, LONG RECT::*edge) {
        UINT most = 0;
        for (const SoftComposer::Step& s : soft.steps)
            for (int k = 0; k < 2; ++k)
                if (s.sources[k] == source) most = std::max(most, texels_reach(s.layer.rect.*edge, s.layer.texels[k].*shift));
        return most;
    };
    // Only a picture the frame before read as well is read back: at a fade's
    // end the screen's own pictures take the dimmed copy's place, each read
    // for one frame (52 pictures, 9 MB on the match-choice screen) where the
    // GPU draws them at hand.
    auto readBefore = [&soft](const Surface* source) {
        return std::find(soft.readsBefore.begin(), soft.readsBefore.end(), source) != soft.readsBefore.end();
    };
    for (SoftComposer::Step& step : soft.steps)
        for (int k = 0; k < 2; ++k) {
            Surface* source = step.sources[k];
            if (!source) continue;
            const UINT w = reach(source, &SoftTexels::dx, &RECT::right), h = reach(source, &SoftTexels::dy, &RECT::bottom);
            const bool smallOne = small && int64_t{std::min(w, source->width)} * std::min(h, source->height) <= kSoftSmallTexels;
            if (source == notYet || !SoftTexelsOf(*source, (readBack && readBefore(source)) || smallOne, w, h, step.layer.texels[k]))
                return false;
        }
    // The box is worked out and sent a band of rows at a time: it takes no
    // more memory than a band's pixels however large it is (a whole screen's
    // 3.7 MB at 1280 x 720 came on top of the pictures it reads).
    const long width = clip.right - clip.left;
    const long bandRows = std::max(1L, soft.bandPixels / width);
    const size_t bandWords = static_cast<size_t>(width * std::min(bandRows, long{clip.bottom - clip.top}));
    if (soft.pixels.size() < bandWords * 4) soft.pixels = PixelBytes(bandWords * 4);
    auto* box = reinterpret_cast<uint32_t*>(soft.pixels.data());
    soft.lastBoxFrame = frameSerial_;
    // A cover blended over what is there writes every pixel as well, but
    // zero under it keeps the box a function of its commands all the same.
    const SoftComposer::Step& start = soft.steps.front();
    const bool zeroFirst = covered && (start.clear || start.layer.blend == SoftBlend::kOver);
    backBuffer_->SyncToGpu();
    for (long top = clip.top; top < clip.bottom; top += bandRows) {
        const RECT band{clip.left, static_cast<LONG>(top), clip.right,
                        static_cast<LONG>(std::min(long{clip.bottom}, top + bandRows))};
        if (zeroFirst) std::fill_n(box, width * (band.bottom - band.top), 0xFF000000u);
        for (const SoftComposer::Step& step : soft.steps) {
            if (step.clear) SoftFill(band, box, step.area, step.colour);
            else SoftDraw(band, box, step.layer);
        }
        backend_->WriteBox(*backBuffer_, band, box);
    }
    backBuffer_->MarkGpuWritten();
    softComposedPixels += static_cast<uint64_t>(pixels);
    boxPixelsDrawn += drawn;
    if (frameDebug_)
        std::fprintf(stderr, "d3d9 frame %llu: box (%ld, %ld, %ld, %ld) composed on the CPU, %zu steps\n",
                     static_cast<unsigned long long>(frameSerial_), long(clip.left), long(clip.top), long(clip.right),
                     long(clip.bottom), soft.steps.size());
    return true;
}

}  // namespace shim::d3d9
