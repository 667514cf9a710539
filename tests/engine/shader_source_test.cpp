// The generated mesh effects: flag normalisation, declarations, masks, and
// text that the effect loader reads.
#include "engine/shader_source.h"

#include "d3dx/effect_source.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Collects the parameter names ParseEffect finds in the text, as a set, so declaration order plays
// no part in a comparison. A failed parse is recorded without stopping: the names gathered so far
// are still returned, and the message carries the loader's errors and the whole source.
std::set<std::string> parameter_names(const std::string& text)
{
    shim::fx::EffectSource fx;
    std::string errors;
    EXPECT_TRUE(shim::fx::ParseEffect(text, fx, errors)) << errors << text;
    std::set<std::string> names;
    for (const auto& p : fx.parameters)
        names.insert(p.name);
    return names;
}

}  // namespace

// When several bits of one group are set, one wins: plain over skinned, morph over skinned,
// Lights1 over Lights3, UvReflect over UvScreen, UvPlain over UvToon. An empty group falls back to
// VertexPlain, Unlit or UvPlain. Skinning also needs nonzero influences and bones, so
// VertexSkinned with 0 influences and 20 bones becomes VertexPlain.
TEST(ShaderSource, NormalisesEachGroupToOneBit)
{
    using F = ShaderFlags;
    struct Case {
        uint32_t flags, influences, bones, expected;
    } cases[] = {
        {0, 0, 0, F::VertexPlain | F::Unlit | F::UvPlain},
        {F::VertexPlain | F::VertexSkinned, 2, 20, F::VertexPlain | F::Unlit | F::UvPlain},
        {F::VertexMorph | F::VertexSkinned, 2, 20, F::VertexMorph | F::Unlit | F::UvPlain},
        {F::VertexSkinned, 0, 20, F::VertexPlain | F::Unlit | F::UvPlain},
        {F::VertexSkinned, 2, 0, F::VertexPlain | F::Unlit | F::UvPlain},
        {F::VertexSkinned | F::Lights1 | F::Lights3, 1, 8, F::VertexSkinned | F::Lights1 | F::UvPlain},
        {F::UvToon | F::Lights4, 0, 0, F::VertexPlain | F::Unlit | F::UvToon},
        {F::UvReflect | F::UvScreen | F::Lights2, 0, 0, F::VertexPlain | F::Lights2 | F::UvReflect},
        {F::UvPlain | F::UvToon | F::Lights2, 0, 0, F::VertexPlain | F::Lights2 | F::UvPlain},
        {F::UvScreen | F::Lights4 | 0x0100, 0, 0, F::VertexPlain | F::Lights4 | F::UvScreen},
    };
    // The message shows only the input flags, which the two rows of bare VertexSkinned share;
    // their influences and bones tell them apart.
    for (const Case& c : cases)
        EXPECT_EQ(NormaliseShaderFlags(c.flags, c.influences, c.bones), c.expected) << std::hex << c.flags;
}

TEST(ShaderSource, DeclaresWhatTheFlagsAskAndReportsIt)
{
    using F = ShaderFlags;
    const std::set<std::string> always = {"mTransform",    "VertexExtrusion", "FogParameter",    "FogTransform",
                                          "SlideTextureU", "SlideTextureV",   "MaterialDiffuse", "MaterialAmbient"};
    // Expected whole for the reflect and screen rows; the toon row, though it asks for Lights4,
    // expects LightParameter alone.
    const std::set<std::string> lights = {"LightAmbient",     "LightSpecular",  "LightIsUse", "LightIsDirectional",
                                          "LightAttenuation", "LightParameter", "LightColor"};
    // The masks build on the plain row's 0x08E1: morphing adds 0x0100 (0x09E1), skinning 0x0008
    // (0x08E9), toon 0x0010 (0x08F1), and the lit reflect and screen rows 0x0014 (0x08F5).
    struct Case {
        uint32_t flags, influences, bones, mask;
        std::set<std::string> extra;
    } cases[] = {
        {0, 0, 0, 0x08E1, {}},
        {F::VertexMorph, 0, 0, 0x09E1, {"MorphWeight"}},
        {F::VertexSkinned, 2, 20, 0x08E9, {"mBoneMatrixArray"}},
        {F::UvToon | F::Lights4, 0, 0, 0x08F1, {"LightParameter"}},
        {F::UvReflect | F::Lights2, 0, 0, 0x08F5, lights},
        {F::UvScreen | F::Lights1, 0, 0, 0x08F5, lights},
    };
    for (Case& c : cases) {
        uint32_t mask = 0;
        const uint32_t flags = NormaliseShaderFlags(c.flags, c.influences, c.bones);
        // Fills mask as well as returning the text, so it must run before the mask checks below.
        std::string text = WriteShaderSource(flags, c.influences, c.bones, mask);
        EXPECT_EQ(mask, c.mask) << std::hex << c.flags;
        std::set<std::string> expected = always;
        expected.insert(c.extra.begin(), c.extra.end());
        // mWorldView follows the reported mask rather than the table, which ties the mask to what
        // the text really declares.
        if (mask & EffectParamMask::WorldView)
            expected.insert("mWorldView");
        EXPECT_EQ(parameter_names(text), expected) << std::hex << c.flags;
        EXPECT_NE(text.find("technique Technique00"), std::string::npos);
        EXPECT_NE(text.find("VertexShader = compile vs_2_0 VertexShader_00();"), std::string::npos);
    }
    uint32_t mask = 0;
    std::string skinned = WriteShaderSource(F::VertexSkinned | F::Unlit | F::UvPlain, 2, 20, mask);
    EXPECT_NE(skinned.find("float4x4 mBoneMatrixArray[20];"), std::string::npos);
    // With two influences the second bone, index y, takes LastWeight, and no third index may be
    // read.
    EXPECT_NE(skinned.find("IndexVector.y] ) * LastWeight;"), std::string::npos) << "two-bone blend";
    EXPECT_EQ(skinned.find("IndexVector.z"), std::string::npos);
}

TEST(ShaderSource, EveryModeAndVertexGroupReadsAsAnEffect)
{
    using F = ShaderFlags;
    // Six modes, three vertex groups and four influence counts give 72 sources. Influences start
    // at 1 because 0 would turn the skinned group into the plain one.
    const uint32_t modes[] = {F::UvPlain | F::Unlit,   F::UvReflect | F::Unlit,  F::UvPlain | F::Lights4,
                              F::UvReflect | F::Lights4, F::UvScreen | F::Lights4, F::UvToon | F::Unlit};
    for (uint32_t mode : modes)
        for (uint32_t vertex : {uint32_t(F::VertexPlain), uint32_t(F::VertexMorph), uint32_t(F::VertexSkinned)})
            for (uint32_t influences = 1; influences <= 4; ++influences) {
                uint32_t mask = 0;
                const uint32_t flags = NormaliseShaderFlags(mode | vertex, influences, 32);
                shim::fx::EffectSource fx;
                std::string errors;
                ASSERT_TRUE(shim::fx::ParseEffect(WriteShaderSource(flags, influences, 32, mask), fx, errors))
                    << errors;
                // Parsing alone is not enough: the vertex stage must be found under the name the
                // technique compiles.
                ASSERT_NE(fx.Stage(shim::fx::GlslBlock::Vertex, "VertexShader_00"), nullptr);
            }
}
