// The effect file reader: parameters, techniques, passes and GLSL blocks.
#include "test_paths.h"
#include "d3dx/effect_source.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using shim::fx::EffectSource;
using shim::fx::GlslBlock;
using shim::fx::ParamType;
using shim::fx::ParseEffect;

namespace {

// A file that cannot be opened gives an empty string; the calling test then fails at its first
// assertions, as an empty text holds no technique.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Returns a pointer into fx.parameters, good only while fx lives and its list is unchanged, or
// null when no parameter has the name.
const shim::fx::Parameter* find(const EffectSource& fx, const char* name)
{
    for (const auto& p : fx.parameters)
        if (p.name == name)
            return &p;
    return nullptr;
}

}  // namespace

// Reads the effect file that the drawing tests use as well, and pins the names and types they rely
// on.
TEST(EffectSource, ReadsTheBicubicEffect)
{
    EffectSource fx;
    std::string errors;
    ASSERT_TRUE(ParseEffect(read_file((std::string(TAV_SOURCE_DIR) + "/resources/DID_BIC_FX.fx")), fx, errors)) << errors;
    ASSERT_EQ(fx.techniques.size(), 1u);
    EXPECT_EQ(fx.techniques[0].name, "TShader");
    ASSERT_EQ(fx.techniques[0].passes.size(), 1u);
    EXPECT_EQ(fx.techniques[0].passes[0].pixelFunction, "BicubicPS");
    // An empty name means that the pass sets no vertex shader.
    EXPECT_EQ(fx.techniques[0].passes[0].vertexFunction, "");
    const auto* size = find(fx, "vSize");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->type, ParamType::Float);
    // A float4 counts as one row of four columns.
    EXPECT_EQ(size->columns, 4);
    ASSERT_NE(find(fx, "d2u"), nullptr);
    const auto* source = find(fx, "Source");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->type, ParamType::Sampler);
    EXPECT_EQ(source->samplerUnit, 0);
    // Blocks are looked up by stage and function name together, so the name must match the one the
    // pass compiles.
    const GlslBlock* pixels = fx.Stage(GlslBlock::Fragment, "BicubicPS");
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->filter, "cubic") << "the device may work the stretch out itself";
    EXPECT_EQ(shim::fx::GlslUniforms(fx), "uniform vec4 vSize;\nuniform vec4 d2u;\nuniform sampler2D Source;\n");
}

// One text holds each form of declaration once, so a form that is misread also disturbs those
// after it. The brace in its first comment must not be taken for the start of a block.
TEST(EffectSource, ReadsDeclarationsOfEveryShape)
{
    const char* text = R"(
// a comment { with braces
float4x4 mTransform;
float FogParameter[2] = {0.5, -1.25};
bool LightIsUse[4];
static float hidden = 3;
uniform float4 MaterialDiffuse : DIFFUSE = float4(1, 0.5, 0, 1);
int a, b = 7;
float3x4 odd;
texture Tex;
sampler S1 : register(s2);
sampler S2 = sampler_state { Texture = <Tex>; MinFilter = POINT; };
string Title = "hello";
struct VS_OUTPUT { float4 Position : POSITION; };
VS_OUTPUT VS(float4 p : POSITION) { VS_OUTPUT o = (VS_OUTPUT)0; o.Position = mul(p, mTransform); return o; }
technique T1 { pass P0 { VertexShader = compile vs_2_0 VS(); ZEnable = false; } pass P1 { VertexShader = NULL; } }
/*@glsl
@common
float twice(float x) { return 2.0 * x; }
@vertex VS
void main() { d3d_Position = mTransform * a_Position; }
@*/
)";
    EffectSource fx;
    std::string errors;
    ASSERT_TRUE(ParseEffect(text, fx, errors)) << errors;
    // Elements is 0 for anything that is not an array, which keeps a plain float apart from an
    // array of one. Types without a shape of their own count as 1 x 1.
    struct Shape {
        const char* name;
        ParamType type;
        int rows, columns, elements;
    } shapes[] = {
        {"mTransform", ParamType::Float, 4, 4, 0}, {"FogParameter", ParamType::Float, 1, 1, 2},
        {"LightIsUse", ParamType::Bool, 1, 1, 4},   {"MaterialDiffuse", ParamType::Float, 1, 4, 0},
        {"a", ParamType::Int, 1, 1, 0},             {"b", ParamType::Int, 1, 1, 0},
        {"odd", ParamType::Float, 3, 4, 0},         {"Tex", ParamType::Texture, 1, 1, 0},
        {"S1", ParamType::Sampler, 1, 1, 0},        {"S2", ParamType::Sampler, 1, 1, 0},
        {"Title", ParamType::String, 1, 1, 0},
    };
    // The count catches extra entries that the loop below cannot see, such as the static variable
    // or the struct's member.
    EXPECT_EQ(fx.parameters.size(), std::size(shapes)) << "the static variable is no parameter";
    for (const Shape& s : shapes) {
        const auto* p = find(fx, s.name);
        // This has to be fatal: the checks after the loop use the result of find without testing
        // it for null.
        ASSERT_NE(p, nullptr) << s.name;
        EXPECT_EQ(p->type, s.type) << s.name;
        EXPECT_EQ(p->rows, s.rows) << s.name;
        EXPECT_EQ(p->columns, s.columns) << s.name;
        EXPECT_EQ(p->elements, s.elements) << s.name;
    }
    EXPECT_EQ(find(fx, "FogParameter")->floats, (std::vector<float>{0.5f, -1.25f}));
    EXPECT_EQ(find(fx, "MaterialDiffuse")->floats, (std::vector<float>{1, 0.5f, 0, 1}));
    EXPECT_EQ(find(fx, "MaterialDiffuse")->semantic, "DIFFUSE");
    // In "int a, b = 7" the value belongs to b alone.
    EXPECT_EQ(find(fx, "b")->ints, std::vector<int32_t>{7});
    EXPECT_EQ(find(fx, "Title")->text, "hello");
    EXPECT_EQ(find(fx, "S1")->samplerUnit, 2);
    EXPECT_EQ(find(fx, "S2")->samplerUnit, 0) << "the first free unit";
    EXPECT_EQ(find(fx, "S2")->samplerTexture, "Tex");
    EXPECT_EQ(find(fx, "S1")->samplerTexture, "");
    ASSERT_EQ(fx.techniques.size(), 1u);
    ASSERT_EQ(fx.techniques[0].passes.size(), 2u);
    EXPECT_EQ(fx.techniques[0].passes[0].vertexFunction, "VS");
    // A state other than the shaders is kept as text, without its semicolon.
    EXPECT_EQ(fx.techniques[0].passes[0].otherStates, std::vector<std::string>{"ZEnable = false"});
    // VertexShader = NULL reads the same as no vertex shader at all.
    EXPECT_EQ(fx.techniques[0].passes[1].vertexFunction, "");
    EXPECT_NE(fx.CommonCode().find("twice"), std::string::npos);
    const GlslBlock* vs = fx.Stage(GlslBlock::Vertex, "VS");
    ASSERT_NE(vs, nullptr);
    EXPECT_EQ(vs->code, "void main() { d3d_Position = mTransform * a_Position; }\n");
    EXPECT_EQ(vs->line, 21);
}

TEST(EffectSource, RefusesBrokenFilesWithTheLine)
{
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"float4 a;\nfloat4 a;\n", "(2): error: a second parameter named a"},
        {"float4 a\nfloat4 b;\n", "(2): error: expected ','"},
        {"\n\nwibble x;\n", "(3): error: unknown type 'wibble'"},
        {"technique T { pass P { PixelShader = compile ps_2_0 Missing(); } }\n", "Missing, which is not defined"},
        {"float4 PS() : COLOR { return 0; }\ntechnique T { pass P { PixelShader = compile ps_2_0 PS(); } }\n",
         "no GLSL fragment block for PS"},
        {"float4 a[0];\n", "array size out of range"},
        {"/* never closed\n", "(1): error: comment without an end"},
        {"technique T { pass P {\n", "(2): error: expected a pass state before the end of the file"},
        {"/*@glsl\nvoid main() {}\n@*/\n", "GLSL text before the first"},
        {"/*@glsl\n@vertex\n@*/\n", "@vertex needs the name"},
        {"/*@glsl\n@fragment PS linear\n@*/\n", "(2): error: unknown filter 'linear' after @fragment PS"},
        {"/*@glsl\n@vertex VS cubic\n@*/\n", "(2): error: unknown filter 'cubic' after @vertex VS"},
        {"int n = 11111111134;\n", "(1): error: the initial value of n is out of the range of an int"},
        {"dword4 g_mElp = 61(11111111134 g_rm f", "the initial value of g_mElp is out of the range of an int"},
        {"int4 m = {1, -2147483649, 3, 4};\n", "the initial value of m is out of the range of an int"},
        {"int n = -2147483648; uint u = 4294967295; bool b = true;\n", nullptr},
        {"float f(float x) { return x; }\n", nullptr},
    };
    for (const Case& c : cases) {
        EffectSource fx;
        std::string errors;
        bool ok = ParseEffect(c.text, fx, errors);
        // Accepted texts leave the loop here, because find must not be given a null pointer.
        if (!c.error) {
            EXPECT_TRUE(ok) << c.text << errors;
            continue;
        }
        EXPECT_FALSE(ok) << c.text;
        // Only part of the message is compared, so a case need not spell out what surrounds it.
        EXPECT_NE(errors.find(c.error), std::string::npos) << c.text << " gave " << errors;
    }
}
