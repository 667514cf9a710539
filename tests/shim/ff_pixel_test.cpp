// The fixed-function pixel pipeline in GLSL, drawn on the GPU: stage
// operations and arguments, unbound textures, specular, fog and the alpha test.
#include "d3d9/ff_pixel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

using shim::d3d9::MakePixelPipelineKey;
using shim::d3d9::PixelProbe;
using shim::d3d9::ProbeFixedFunction;

namespace {

// Channels are floats in 0..1, so an expected colour can be worked out with the same arithmetic as
// the stage operations. A sum may pass 1 here, since only pack() clamps.
struct Rgba {
    float r, g, b, a;
};

Rgba rgba(uint32_t argb)
{
    // Words are 0xAARRGGBB. Alpha needs no mask because the shift of an unsigned word leaves only
    // its top byte.
    return {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
            (argb >> 24) / 255.0f};
}

uint32_t pack(Rgba c)
{
    // The clamp must come before the shifts. In the ADD case alpha is 0x80 + 0x80 = 256/255, which
    // would round to 256 and be shifted out of the word, leaving alpha 0 instead of 0xFF.
    auto ch = [](float v) { return static_cast<uint32_t>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f)); };
    return ch(c.a) << 24 | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}

// The game's device stages: stage 0 MODULATE(TEXTURE, CURRENT) for colour and
// alpha, stages 1 on DISABLE.
struct States {
    // Indexed by the Direct3D 9 render state numbers: 15 and 25 are the alpha test's switch and
    // function, 28 enables fog and 29 specular.
    uint32_t render[210] = {};
    // First index the stage, second the Direct3D 9 texture stage state number: 1 to 3 are the
    // colour operation and its two arguments, 4 to 6 the same for alpha, 26 the third colour
    // argument and 28 the result register.
    uint32_t stage[8][33] = {};
    bool bound[8] = {};
    States()
    {
        for (int s = 0; s < 8; ++s) {
            // Operation 4 is MODULATE and 1 is DISABLE, so a case that uses stage 1 has to turn it
            // on itself.
            stage[s][1] = stage[s][4] = s == 0 ? 4 : 1;
            stage[s][2] = stage[s][5] = 2;
            stage[s][3] = stage[s][6] = 1;
            stage[s][11] = static_cast<uint32_t>(s);
            // Results go to CURRENT (1), which the next stage reads; the TEMP case overrides this
            // with 5.
            stage[s][28] = 1;
        }
    }
};

// Compares byte by byte and lets each channel differ by 1, as GPU rounding may: 0x7F matches 0x80,
// but 0x7E does not.
bool near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 1)
            return false;
    return true;
}

}  // namespace

TEST(FixedFunctionPixels, StagesFogAndAlphaTestOnTheGpu)
{
    // BG is what the pixel holds before the draw, so a case that expects BG expects its fragment
    // to be discarded.
    const uint32_t D = 0x80FF8040, T0 = 0x40804020, T1 = 0xC0204080, F = 0x80404040, BG = 0xFF102030;
    const Rgba d = rgba(D), t0 = rgba(T0), t1 = rgba(T1), f = rgba(F);
    // Each case edits the defaults through `set`. In the LERP case the weight is the diffuse
    // alpha, 128/255: red is about 0.502 * 0x80 + 0.498 * 0x40, or 0x60.
    struct Case {
        const char* what;
        std::function<void(States&, PixelProbe&)> set;
        uint32_t expected;
    } cases[] = {
        {"untextured MODULATE gives the vertex colour", [](States&, PixelProbe&) {}, pack({d.r, d.g, d.b, d.a})},
        {"textured MODULATE", [](States& s, PixelProbe&) { s.bound[0] = true; s.stage[0][4] = 4; },
         pack({d.r * t0.r, d.g * t0.g, d.b * t0.b, d.a * t0.a})},
        {"SELECTARG1 of the texture",
         [](States& s, PixelProbe&) { s.bound[0] = true; s.stage[0][1] = 2; s.stage[0][4] = 2; }, T0},
        {"stage 0 disabled gives the diffuse colour", [](States& s, PixelProbe&) { s.stage[0][1] = 1; }, D},
        {"ADD of the texture factor on stage 1, clamped",
         [](States& s, PixelProbe&) { s.stage[1][1] = 7; s.stage[1][2] = 3; s.stage[1][4] = 7; s.stage[1][5] = 3; },
         pack({1.0f, d.g + f.g, d.b + f.b, d.a + f.a})},
        {"COMPLEMENT and ALPHAREPLICATE modifiers",
         [](States& s, PixelProbe&) { s.bound[0] = true; s.stage[0][1] = 2; s.stage[0][2] = 2 | 0x10; s.stage[1][1] = 4; s.stage[1][2] = 2 | 0x20; s.bound[1] = true; },
         pack({(1 - t0.r) * t1.a, (1 - t0.g) * t1.a, (1 - t0.b) * t1.a, t0.a * d.a})},
        {"LERP by the diffuse alpha",
         [](States& s, PixelProbe&) { s.bound[0] = true; s.stage[0][1] = 26; s.stage[0][26] = 0 | 0x20; s.stage[0][2] = 2; s.stage[0][3] = 3; },
         pack({d.a * t0.r + (1 - d.a) * f.r, d.a * t0.g + (1 - d.a) * f.g, d.a * t0.b + (1 - d.a) * f.b, t0.a * d.a})},
        {"a stage into TEMP, read back by the next",
         [](States& s, PixelProbe&) { s.bound[0] = true; s.stage[0][1] = 2; s.stage[0][28] = 5; s.stage[1][1] = 3; s.stage[1][3] = 5; s.stage[1][4] = 3; s.stage[1][6] = 5; },
         pack({t0.r, t0.g, t0.b, t0.a * d.a})},
        {"specular added", [](States& s, PixelProbe& p) { s.render[29] = 1; p.specular = 0x00102030; },
         pack({1.0f, d.g + 0x20 / 255.0f, d.b + 0x30 / 255.0f, d.a})},
        {"fog factor 0 tints with the fog colour, alpha kept",
         [](States& s, PixelProbe& p) { s.render[28] = 1; p.fog = 0.0f; p.fogColor = 0x00336699; },
         (D & 0xFF000000) | 0x336699},
        {"alpha test GREATER 0 passes alpha 128", [](States& s, PixelProbe&) { s.render[15] = 1; s.render[25] = 5; },
         D},
        {"alpha test GREATER 0 discards alpha 0",
         [](States& s, PixelProbe& p) { s.render[15] = 1; s.render[25] = 5; p.diffuse = 0x00FFFFFF; }, BG},
        {"alpha test LESS 0x80 discards alpha 0x80",
         [](States& s, PixelProbe& p) { s.render[15] = 1; s.render[25] = 2; p.alphaRef = 0x80; }, BG},
    };
    for (const Case& c : cases) {
        // Fresh states and probe for each case, so no edit leaks into the next.
        States s;
        PixelProbe p;
        p.diffuse = D;
        p.textureFactor = F;
        // Both texels are filled in for every case, yet count only where `bound` is set: the
        // untextured case still expects plain D.
        p.texels[0] = T0;
        p.texels[1] = T1;
        p.background = BG;
        // Runs after the defaults so that a case can replace them, as the discard of alpha 0 does
        // with the diffuse colour.
        c.set(s, p);
        uint32_t got = 0;
        std::string error;
        // A probe that fails ends the whole test, while a wrong colour below is reported and the
        // remaining cases still run.
        ASSERT_TRUE(ProbeFixedFunction(MakePixelPipelineKey(s.render, s.stage, s.bound), p, got, error))
            << c.what << ": " << error;
        EXPECT_TRUE(near(got, c.expected)) << c.what << ": got " << std::hex << got << " expected " << c.expected;
    }
}

TEST(FixedFunctionPixels, KeyEndsAtTheFirstDisabledStage)
{
    States s;
    s.stage[2][1] = 4;  // after the disabled stage 1: not part of the pipeline
    auto key = MakePixelPipelineKey(s.render, s.stage, s.bound);
    EXPECT_EQ(key.stageCount, 1);
    // 8 is ALWAYS. render[25] is still 0 here, so the value comes from the test being off and not
    // from the stored function.
    EXPECT_EQ(key.alphaFunc, 8) << "the test is off";
    s.render[15] = 1;
    s.render[25] = 5;
    EXPECT_EQ(MakePixelPipelineKey(s.render, s.stage, s.bound).alphaFunc, 5);
    // `key` was taken before the alpha test went on; equality has to see that change, although the
    // stages are the same.
    EXPECT_FALSE(key == MakePixelPipelineKey(s.render, s.stage, s.bound));
}
