// The arithmetic the CPU's stretch copies from the software renderer, read
// off the renderer over every case: its 8-bit mix of two texels by every
// weight, across and down, and the dim blend's product; the probe
// picture's colours, which must tell every texel pair and weight apart; and
// the stretch's two builds (AVX2 and any processor), which must agree.
#include "d3d9/soft_compose.h"
#include "d3d9/soft_stretch.h"
#include "gl_device.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

namespace soft = shim::d3d9::soft;

// Every pair of 8-bit values (a, b), three to a texel pair (one in each
// colour byte): pair `i` of the 65,536.
uint32_t PairTexel(size_t i, bool second)
{
    uint32_t word = 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
        const size_t pair = (3 * i + size_t(c)) & 0xFFFF;
        word |= uint32_t(second ? pair & 0xFF : pair >> 8) << (8 * c);
    }
    return word;
}

class SoftStretchMix : public GLDevice {
protected:
    // Pairs of texels mixed by every weight along one axis: 256 pixels along
    // it, each at a weight of its own (its coordinate a whole 1/256 of a
    // texel past the first texel's centre), and 1024 lines across it, each
    // at a texel's centre (weight 0 the other way). `down`: the pairs stand
    // in a column, the weights go down the rows.
    long Mix(bool down)
    {
        const int lines = 1024, w = down ? lines : 256, h = down ? 256 : lines;
        Open(UINT(w), UINT(h), D3DFMT_X8R8G8B8);
        if (!dev)
            return -1;
        dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        dev->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        dev->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        // Along the weights: two texels, pixel p at 1/4 + p/512 (step p of
        // the first texel); across: texel k's centre at pixel k.
        const float along[2] = {0.25f - 0.5f / 512, 0.25f + 255.5f / 512};
        const float across[2] = {0, 1};
        long differ = 0;
        std::vector<uint32_t> texels(2 * size_t(lines));
        for (size_t first = 0; first < 65536; first += 3 * size_t(lines)) {
            for (size_t k = 0; k < size_t(lines); ++k)
                for (int s = 0; s < 2; ++s)
                    texels[down ? size_t(s) * lines + k : 2 * k + size_t(s)] = PairTexel(first / 3 + k, s == 1);
            IDirect3DTexture9* t = Texture(down ? lines : 2, down ? 2 : lines, texels.data());
            dev->SetTexture(0, t);
            dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
            const float u0 = down ? across[0] : along[0], u1 = down ? across[1] : along[1];
            const float v0 = down ? along[0] : across[0], v1 = down ? along[1] : across[1];
            const float x1 = float(w) - 0.5f, y1 = float(h) - 0.5f;
            const Vertex v[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, u0, v0}, {x1, -0.5f, 0, 1, 0xFFFFFFFF, u1, v0},
                                 {x1, y1, 0, 1, 0xFFFFFFFF, u1, v1}, {-0.5f, y1, 0, 1, 0xFFFFFFFF, u0, v1}};
            EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(Vertex)), D3D_OK);
            const std::vector<uint32_t> got = BackBufferWords(dev, w, h);
            t->Release();
            for (int line = 0; line < lines; ++line)
                for (unsigned weight = 0; weight < 256; ++weight) {
                    const size_t at = down ? size_t(weight) * size_t(w) + size_t(line) : size_t(line) * size_t(w) + weight;
                    const uint32_t a = PairTexel(first / 3 + size_t(line), false);
                    const uint32_t b = PairTexel(first / 3 + size_t(line), true);
                    uint32_t want = 0;
                    for (int c = 0; c < 24; c += 8)
                        want |= uint32_t(soft::Lerp((a >> c) & 0xFF, (b >> c) & 0xFF, weight)) << c;
                    if ((got[at] & 0xFFFFFFu) != want && differ++ < 4)
                        ADD_FAILURE() << (down ? "down" : "across") << " weight " << weight << " texels " << std::hex
                                      << a << ", " << b << ": " << got[at] << " against " << want;
                }
        }
        return differ;
    }
};

TEST_F(SoftStretchMix, TheSamplersMixOfTwoTexelsIsTheLerpForEveryPairAndWeightAcross)
{
    const long differ = Mix(false);
    if (differ < 0)
        GTEST_SKIP() << "no OpenGL 3.3 context here";
    EXPECT_EQ(differ, 0);
}

TEST_F(SoftStretchMix, TheSamplersMixOfTwoTexelsIsTheLerpForEveryPairAndWeightDown)
{
    const long differ = Mix(true);
    if (differ < 0)
        GTEST_SKIP() << "no OpenGL 3.3 context here";
    EXPECT_EQ(differ, 0);
}

// The dimmed copy: the colour times the inverse of the diffuse alpha in the
// blend, nothing of the target; every colour byte at every alpha.
TEST_F(SoftStretchMix, TheDimBlendIsTheProductForEveryValueAndAlpha)
{
    Open(256, 256, D3DFMT_X8R8G8B8);
    if (!dev)
        GTEST_SKIP() << "no OpenGL 3.3 context here";
    std::vector<uint32_t> ramp(256);
    for (uint32_t x = 0; x < 256; ++x)
        ramp[x] = 0xFF000000u | x << 16 | (255 - x) << 8 | ((x * 7) & 255);
    IDirect3DTexture9* t = Texture(256, 1, ramp.data());
    dev->SetTexture(0, t);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080, 1.0f, 0);
    for (int a = 0; a < 256; ++a)
        Quad(-0.5f, float(a) - 0.5f, 255.5f, float(a) + 0.5f, D3DCOLOR(a) << 24 | 0xFFFFFF);
    const std::vector<uint32_t> got = BackBufferWords(dev, 256, 256);
    t->Release();
    long differ = 0;
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t x = 0; x < 256; ++x) {
            uint32_t want = 0;
            for (int c = 0; c < 24; c += 8)
                want |= uint32_t(shim::d3d9::BlendProduct((ramp[x] >> c) & 0xFF, 255 - a)) << c;
            if ((got[a * 256 + x] & 0xFFFFFFu) != want && differ++ < 4)
                ADD_FAILURE() << "alpha " << a << " texel " << std::hex << ramp[x] << ": " << got[a * 256 + x]
                              << " against " << want;
        }
    EXPECT_EQ(differ, 0);
}

// Every texel pair and weight of a probe, clamped or wrapped, with the
// estimate of its place off by up to half a texel either way, decodes to
// itself and nothing else.
TEST(SoftStretchProbe, EveryPlaceWithinHalfATexelOfItsEstimateDecodesToItsOwnPairAndWeight)
{
    const long texels = 64;
    long wrong = 0;
    for (int wrap = 0; wrap < 2; ++wrap)
        for (long step = -3 * 256; step < (texels + 3) * 256; ++step) {
            const auto address = [&](long t) { return wrap ? t & (texels - 1) : std::clamp(t, 0L, texels - 1); };
            soft::Tap want{int32_t(address(step >> 8)), int32_t(address((step >> 8) + 1)), uint32_t(step & 255)};
            if (want.first == want.second)
                want.weight = 0;
            if (want.weight == 0)
                want.second = want.first;
            const uint32_t a = soft::ProbeTexel(want.first), b = soft::ProbeTexel(want.second);
            uint32_t seen = 0xFF000000u;
            for (int c = 0; c < 24; c += 8)
                seen |= uint32_t(soft::Lerp((a >> c) & 0xFF, (b >> c) & 0xFF, want.weight)) << c;
            for (const double off : {-127.9, -64.0, -1.5, 0.0, 0.49, 3.0, 100.0, 127.9}) {
                soft::Tap got{};
                if (!soft::DecodeProbe(seen, double(step) + off, texels, wrap != 0, got) || !(got == want)) {
                    if (wrong++ < 4)
                        ADD_FAILURE() << "step " << step << (wrap ? " wrapped" : " clamped") << " off by " << off
                                      << ": " << got.first << ", " << got.second << ", " << got.weight;
                }
            }
        }
    EXPECT_EQ(wrong, 0);
    // No probe colour is black, which the probe's target is cleared to.
    soft::Tap none{};
    EXPECT_FALSE(soft::DecodeProbe(0xFF000000u, 300.0, texels, false, none));
}

// A stretch of one and a half over noise, with columns and rows whose taps
// change part way (as the quad's two triangles make them), plain and
// dimmed, in bands: the build that StretchRows takes here (AVX2 where the
// processor has it) and the one for any processor give the same pixels.
TEST(SoftStretchRows, EveryProcessorsBuildGivesTheSameRows)
{
    constexpr long kSrcW = 300, kSrcH = 200, kW = 450, kH = 300;
    std::vector<uint32_t> src(size_t(kSrcW) * kSrcH);
    uint32_t seed = 12345;
    for (uint32_t& v : src) {
        seed = seed * 1103515245u + 12345u;
        v = seed ^ (seed >> 15);
    }
    const auto axis = [](long lines, long texels, long along, uint32_t salt) {
        soft::StretchAxis a;
        a.from = 0;
        for (long k = 0; k < lines; ++k) {
            const int32_t first = int32_t(std::min(k * 2 / 3, texels - 1));
            const uint32_t weight = uint32_t(k * 171 + salt) & 255;
            a.tap.push_back({first, weight ? int32_t(std::min<long>(first + 1, texels - 1)) : first, weight});
        }
        // Every seventh line changes its tap a third of the way along.
        for (long k = 0; k < lines; ++k) {
            a.begin.push_back(uint32_t(a.changes.size()));
            if (k % 7 == 3) {
                soft::Tap t = a.tap[size_t(k)];
                t.weight = (t.weight + 97) & 255;
                if (t.weight && t.second == t.first) t.second = int32_t(std::min<long>(t.first + 1, texels - 1));
                a.changes.push_back({int32_t(along / 3 + k % 5), t});
            }
        }
        a.begin.push_back(uint32_t(a.changes.size()));
        return a;
    };
    const soft::StretchAxis xs = axis(kW, kSrcW, kH, 5), ys = axis(kH, kSrcH, kW, 11);
    for (const bool dimmed : {false, true}) {
        soft::StretchWrite write;
        write.dimmed = dimmed;
        write.keep = 150;
        std::vector<uint32_t> a(size_t(kW) * kH, 0), b(size_t(kW) * kH, 1);
        soft::StretchScratch sa, sb;
        for (long y = 2; y < kH - 3; y += 37) {
            const long y1 = std::min(y + 37, kH - 3);
            soft::StretchRows(xs, ys, 3, kW - 2, y, y1, src.data(), size_t(kSrcW), 0, 0, write,
                              a.data() + size_t(y) * kW + 3, size_t(kW), sa);
            soft::StretchRowsAnyProcessor(xs, ys, 3, kW - 2, y, y1, src.data(), size_t(kSrcW), 0, 0, write,
                                          b.data() + size_t(y) * kW + 3, size_t(kW), sb);
        }
        long differ = 0;
        for (long y = 2; y < kH - 3; ++y)
            for (long x = 3; x < kW - 2; ++x)
                if (a[size_t(y * kW + x)] != b[size_t(y * kW + x)] && differ++ < 4)
                    ADD_FAILURE() << (dimmed ? "dimmed " : "") << "(" << x << ", " << y << "): " << std::hex
                                  << a[size_t(y * kW + x)] << " against " << b[size_t(y * kW + x)];
        EXPECT_EQ(differ, 0);
    }
}

}  // namespace
