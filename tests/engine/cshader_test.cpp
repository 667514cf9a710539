// Generated effects compiled on the in-memory device: the parameter groups
// they declare, values set through the shader reaching the effect, passes,
// compile failures and their log, effect files, and the empty shader.
#include "test_paths.h"
#include "engine/cshader.h"

#include "d3dx/effect_pass.h"
#include "engine/ctexture.h"
#include "platform/game3d_fixture.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace game3d_test;

namespace {

// Drives CShader through its three ways of creating an effect and checks the outcome from two
// sides. Values are read back either from the effect's own getters, through floats_of, or from the
// pass the device holds, through pass_parameter, which finds something only between BeginPass and
// EndPass. The fixture starts and stops the game around each test, so g_pDevice and g_pTextureMgr
// exist in the bodies. Ownership is checked by comparing COM reference counts with a baseline
// taken earlier in the same test, and failure messages by pointing g_pHtmlLog at a temporary file.
struct ShaderTest : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(start()); }
    void TearDown() override { stop(); }
};

// The HTML log into a temporary file for as long as it lives.
struct HtmlCapture {
    // Replaces the global log pointer, and the destructor sets it to null rather than to its
    // former value, so two captures must not overlap. A file from tmpfile is deleted when it is
    // closed.
    HtmlCapture() { g_pHtmlLog = std::tmpfile(); }
    ~HtmlCapture()
    {
        if (g_pHtmlLog) std::fclose(g_pHtmlLog);
        g_pHtmlLog = nullptr;
    }
    // May be called while logging goes on: the rewind is the repositioning that C requires between
    // writing and reading a stream, and reading up to EOF leaves the position at the end, where
    // later messages are appended.
    std::string text()
    {
        std::string out;
        std::rewind(g_pHtmlLog);
        // c is an int so that a 0xFF byte in the log is not taken for EOF.
        for (int c; (c = std::fgetc(g_pHtmlLog)) != EOF;) out.push_back(static_cast<char>(c));
        return out;
    }
};

// Release returns the count that remains, so the AddRef and Release pair reads the count and
// leaves it unchanged.
ULONG device_refs()
{
    g_pDevice->AddRef();
    return g_pDevice->Release();
}

// Sixteen consecutive values, so a swapped or shifted element shows up. With first = 100, row 1
// column 2 holds 106 and row 2 column 1 holds 109.
D3DXMATRIX numbered(float first)
{
    D3DXMATRIX m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m[r][c] = first + static_cast<float>(r * 4 + c);
    return m;
}

// The buffer starts at -1, so elements the effect leaves unwritten differ from the expected
// values. A failing getter is reported with the parameter's name, and the test goes on.
std::vector<float> floats_of(CShader* s, const char* name, UINT count)
{
    std::vector<float> out(count, -1.0f);
    EXPECT_EQ(s->effect->GetFloatArray(name, out.data(), count), D3D_OK) << name;
    return out;
}

// Flattens in the row order that GetFloatArray results are compared in. With transpose set,
// element (r, c) is taken from (c, r), which gives the rows of the transposed matrix.
std::vector<float> rows_of(const D3DXMATRIX& m, bool transpose = false)
{
    std::vector<float> out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.push_back(transpose ? m.m[c][r] : m.m[r][c]);
    return out;
}

// The effect's parameter as the device sees it during a pass.
const shim::fx::Parameter* pass_parameter(const char* name)
{
    // Null means either that no pass is active or that the pass has no such name, so callers
    // assert on the result before they first dereference it.
    const shim::fx::EffectPass* pass = shim::fx::DevicePass(g_pDevice);
    if (!pass || !pass->parameters) return nullptr;
    for (const auto& p : *pass->parameters)
        if (p.name == name) return &p;
    return nullptr;
}

}  // namespace

TEST_F(ShaderTest, GeneratedEffectsDeclareTheReportedGroups)
{
    using F = ShaderFlags;
    // The rows also pin which flag wins: plain or morph combined with skinning declares no bone
    // matrices, nor does skinning with 0 influences. The mask follows the declarations: 0x08E1 for
    // the bare effect, 0x08 more when mBoneMatrixArray appears, 0x100 more with MorphWeight, and
    // 0x14 more for reflect or screen UVs with lights.
    struct Case {
        uint32_t flags, influences, bones, mask;
        std::vector<const char*> declared, absent;
    } cases[] = {
        {0, 0, 0, 0x08E1, {"mTransform", "FogParameter", "SlideTextureU", "MaterialDiffuse"},
         {"mWorldView", "MorphWeight", "LightColor", "mBoneMatrixArray"}},
        {F::VertexPlain | F::VertexSkinned, 2, 20, 0x08E1, {"mTransform"}, {"mBoneMatrixArray"}},
        {F::VertexMorph | F::VertexSkinned, 2, 20, 0x09E1, {"MorphWeight"}, {"mBoneMatrixArray"}},
        {F::VertexSkinned, 2, 20, 0x08E9, {"mBoneMatrixArray"}, {"MorphWeight"}},
        {F::VertexSkinned, 0, 20, 0x08E1, {}, {"mBoneMatrixArray"}},
        {F::UvToon | F::Lights4, 0, 0, 0x08F1, {"LightParameter"}, {"LightColor", "LightIsUse", "LightAmbient"}},
        {F::UvReflect | F::Lights2, 0, 0, 0x08F5, {"mWorldView", "LightColor", "LightIsUse", "LightAttenuation"}, {}},
        {F::UvScreen | F::Lights1 | F::Lights3, 0, 0, 0x08F5, {"mWorldView", "LightAmbient"}, {}},
    };
    for (const Case& c : cases) {
        // A new shader per row, so declarations from the previous row cannot satisfy this one.
        CShader* s = new CShader;
        uint32_t mask = 0;
        ASSERT_TRUE(s->GenerateSource(c.flags, c.influences, c.bones, &mask)) << std::hex << c.flags;
        EXPECT_EQ(mask, c.mask) << std::hex << c.flags;
        for (const char* name : c.declared) EXPECT_NE(s->GetParameterByName(name), nullptr) << name;
        for (const char* name : c.absent) EXPECT_EQ(s->GetParameterByName(name), nullptr) << name;
        s->Release();
    }
}

TEST_F(ShaderTest, ValuesSetThroughTheShaderReachTheEffect)
{
    CShader* s = new CShader;
    uint32_t mask = 0;
    ASSERT_TRUE(s->GenerateSource(ShaderFlags::VertexSkinned | ShaderFlags::UvReflect | ShaderFlags::Lights4, 4, 20,
                                  &mask));
    // 0x08E1 for the bare effect, plus 0x08 for the bones and 0x14 for reflection with lights,
    // gives 0x08FD.
    EXPECT_EQ(mask, 0x08FDu);

    // The ranges 1 to 16, 100 to 115 and -50 to -35 do not overlap, so a value written from the
    // wrong matrix is recognised.
    const D3DXMATRIX a = numbered(1.0f), b = numbered(100.0f), c = numbered(-50.0f);
    s->SetMatrix("mTransform", &a);
    s->SetMatrixTranspose("mWorldView", &b);
    const D3DXMATRIX bones[2] = {b, c};
    // Sets two of the 20 bones the effect was generated for; the read back covers 2 * 16 = 32
    // floats.
    s->SetMatrixArray("mBoneMatrixArray", bones, 2);
    EXPECT_EQ(floats_of(s, "mTransform", 16), rows_of(a));
    EXPECT_EQ(floats_of(s, "mWorldView", 16), rows_of(b, true));
    std::vector<float> both = rows_of(b);
    for (float f : rows_of(c)) both.push_back(f);
    EXPECT_EQ(floats_of(s, "mBoneMatrixArray", 32), both);
    // Goes through a parameter handle instead of a name and overwrites the array set above. The
    // transposition applies within each matrix: the bones keep their order.
    s->SetMatrixTransposeArray(s->GetParameterByName("mBoneMatrixArray"), bones, 2);
    both = rows_of(b, true);
    for (float f : rows_of(c, true)) both.push_back(f);
    EXPECT_EQ(floats_of(s, "mBoneMatrixArray", 32), both);

    const D3DXVECTOR4 diffuse(0.25f, 0.5f, 0.75f, 1.0f);
    s->SetVector("MaterialDiffuse", &diffuse);
    D3DXVECTOR4 back(0, 0, 0, 0);
    ASSERT_EQ(s->effect->GetVector("MaterialDiffuse", &back), D3D_OK);
    EXPECT_EQ(std::vector<float>({back.x, back.y, back.z, back.w}), std::vector<float>({0.25f, 0.5f, 0.75f, 1.0f}));
    const D3DXVECTOR4 lights[4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    s->SetVectorArray("LightParameter", lights, 4);
    EXPECT_EQ(floats_of(s, "LightParameter", 16), std::vector<float>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                                                                       15, 16}));
    // The floats in this test are exactly representable in binary, which is why they can be
    // compared for equality.
    s->SetFloat("VertexExtrusion", 0.125f);
    const float fog[2] = {-0.5f, 2.0f};
    s->SetFloatArray("FogParameter", fog, 2);
    EXPECT_EQ(floats_of(s, "VertexExtrusion", 1), std::vector<float>({0.125f}));
    EXPECT_EQ(floats_of(s, "FogParameter", 2), std::vector<float>({-0.5f, 2.0f}));
    const BOOL use[4] = {TRUE, FALSE, TRUE, FALSE};
    s->SetBoolArray("LightIsUse", use, 4);
    // One value for a parameter that turns out to hold four: the pass below shows {1, 0, 0, 0}, so
    // the first element alone is set.
    s->SetBool("LightIsDirectional", TRUE);
    // A parameter this effect does not declare is ignored.
    s->SetFloat("MorphWeight", 0.5f);
    s->SetVector("vCameraPos", &diffuse);
    // Setting an undeclared name must not create it either.
    EXPECT_EQ(s->GetParameterByName("MorphWeight"), nullptr);

    // The pass hands the same values to the device.
    UINT passes = 0;
    // BeginPass is valid only after a successful Begin, hence the assert. The flag tells D3DX not
    // to save and restore the shader state around the effect.
    ASSERT_TRUE(s->Begin(&passes, D3DXFX_DONOTSAVESHADERSTATE));
    EXPECT_EQ(passes, 1u);
    s->BeginPass(0);
    const shim::fx::EffectPass* pass = shim::fx::DevicePass(g_pDevice);
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->technique, "Technique00");
    EXPECT_EQ(pass->pass, "Pass00");
    EXPECT_FALSE(pass->vertexCode.empty());
    ASSERT_NE(pass_parameter("LightIsUse"), nullptr);
    EXPECT_EQ(pass_parameter("LightIsUse")->ints, std::vector<int32_t>({1, 0, 1, 0}));
    EXPECT_EQ(pass_parameter("LightIsDirectional")->ints, std::vector<int32_t>({1, 0, 0, 0}));
    // D3DX needs this call for values changed inside an active pass; nothing has changed since
    // BeginPass here, so it just has to be accepted.
    s->CommitChanges();
    s->EndPass();
    // EndPass, not End, takes the pass off the device.
    EXPECT_EQ(shim::fx::DevicePass(g_pDevice), nullptr);
    s->End();
    s->Release();
}

TEST_F(ShaderTest, EffectFilesStringsIntsAndTextures)
{
    CShader* s = new CShader;
    ASSERT_TRUE(s->CreateFromFile((std::string(TAV_SOURCE_DIR) + "/resources/DID_BIC_FX.fx").c_str()));
    EXPECT_NE(s->GetParameterByName("vSize"), nullptr);
    EXPECT_NE(s->GetParameterByName("d2u"), nullptr);

    CTexture* texture = g_pTextureMgr->CreateOffscreen(8, 8, FORMAT_KIND_TEXTURE32);
    ASSERT_NE(texture, nullptr);
    // The count is measured rather than assumed, so the checks below depend on the change alone.
    texture->texture->AddRef();
    const ULONG refs = texture->texture->Release();
    UINT passes = 0;
    ASSERT_TRUE(s->Begin(&passes, 0));
    s->BeginPass(0);
    // Set while the pass is active and without CommitChanges; the pass's parameter list shows the
    // new texture at once.
    s->SetTexture("Source", texture);
    ASSERT_NE(pass_parameter("Source"), nullptr);
    EXPECT_EQ(pass_parameter("Source")->texture, static_cast<IDirect3DBaseTexture9*>(texture->texture));
    texture->texture->AddRef();
    EXPECT_EQ(texture->texture->Release(), refs + 1) << "the effect holds the texture while it is set";
    s->SetTexture("Source", nullptr);
    EXPECT_EQ(pass_parameter("Source")->texture, nullptr);
    texture->texture->AddRef();
    EXPECT_EQ(texture->texture->Release(), refs) << "and gives it back when it is cleared";
    s->EndPass();
    s->End();
    // Comes after the parameter was cleared and the pass ended, so the effect no longer holds a
    // reference to this texture.
    ReleaseTexture(texture);

    // Text, integers and booleans by name, in an effect of our own.
    const std::string text =
        "string Label;\nint Count;\nint Steps[3];\nbool Flag;\n"
        "technique T\n{\n    pass P\n    {\n    }\n}\n";
    // Reuses the shader, whose file effect is replaced by this one. The size leaves out the
    // terminating zero.
    ASSERT_TRUE(s->CreateFromMemory(text.c_str(), static_cast<uint32_t>(text.size())));
    s->SetString("Label", "abc");
    s->SetInt("Count", 7);
    const INT steps[3] = {3, -2, 9};
    s->SetIntArray("Steps", steps, 3);
    s->SetBool("Flag", TRUE);
    ASSERT_TRUE(s->Begin(&passes, 0));
    s->BeginPass(0);
    ASSERT_NE(pass_parameter("Label"), nullptr);
    EXPECT_EQ(pass_parameter("Label")->text, "abc");
    EXPECT_EQ(pass_parameter("Count")->ints, std::vector<int32_t>({7}));
    EXPECT_EQ(pass_parameter("Steps")->ints, std::vector<int32_t>({3, -2, 9}));
    EXPECT_EQ(pass_parameter("Flag")->ints, std::vector<int32_t>({1}));
    s->EndPass();
    s->End();
    s->Release();

    // A file that cannot be read.
    HtmlCapture log;
    CShader* missing = new CShader;
    // The capture above has to exist before this call, because the message is written during the
    // failing load.
    EXPECT_FALSE(missing->CreateFromFile("no_such_effect.fx"));
    EXPECT_EQ(missing->effect, nullptr);
    EXPECT_NE(log.text().find("エフェクトファイルの読み込みに失敗しました [ no_such_effect.fx ]"), std::string::npos)
        << log.text();
    // A shader that never got an effect is released like any other.
    missing->Release();
}

TEST_F(ShaderTest, CompileFailureLeavesTheShaderEmptyAndLogsTheCompilerText)
{
    const ULONG base = device_refs();
    CShader* s = new CShader;
    // The mask pointer may be null when the caller does not need the mask.
    ASSERT_TRUE(s->GenerateSource(0, 0, 0, nullptr));
    EXPECT_EQ(device_refs(), base + 1) << "the effect holds the device";
    // A second creation replaces the first effect rather than leaking it.
    ASSERT_TRUE(s->GenerateSource(ShaderFlags::UvToon, 0, 0, nullptr));
    // Had the first effect been kept alive, the count would be base + 2.
    EXPECT_EQ(device_refs(), base + 1);

    HtmlCapture log;
    // The source names an undefined function and stops before its closing braces. sizeof counts
    // the terminating zero, so it is passed along as part of the text.
    const char broken[] = "float4 x;\ntechnique T\n{\n    pass P\n    {\n        VertexShader = compile vs_2_0 Nowhere();";
    EXPECT_FALSE(s->CreateFromMemory(broken, sizeof broken));
    EXPECT_EQ(s->effect, nullptr);
    // Back to the baseline: the failed creation has also dropped the effect that worked before it.
    EXPECT_EQ(device_refs(), base);
    const std::string text = log.text();
    const size_t failed = text.find("<FONT color=\"RED\">エフェクトの読み込みに失敗しました。</FONT></B><BR>");
    const size_t detail = text.find("<FONT color=\"RED\">  -> Shader Compile Error [ (");
    EXPECT_NE(failed, std::string::npos) << text;
    EXPECT_NE(detail, std::string::npos) << text;
    // The general message has to come before the compiler's detail.
    EXPECT_LT(failed, detail);
    // The search is case sensitive, so the "Error" in the detail heading does not satisfy it; the
    // compiler's own text must.
    EXPECT_NE(text.find("error"), std::string::npos) << text;

    // Every operation on the empty shader is harmless.
    UINT passes = 99;
    EXPECT_FALSE(s->Begin(&passes, 0));
    EXPECT_EQ(s->GetParameterByName("mTransform"), nullptr);
    EXPECT_EQ(s->GetParameterBySemantic("WORLDVIEWPROJECTION"), nullptr);
    const D3DXMATRIX m = numbered(0.0f);
    const D3DXVECTOR4 v(1, 2, 3, 4);
    s->SetMatrix("mTransform", &m);
    s->SetVector("MaterialDiffuse", &v);
    s->SetTexture("Source", nullptr);
    // The pass calls run although Begin returned false, which a caller that ignores the result
    // would do.
    s->BeginPass(0);
    s->CommitChanges();
    s->EndPass();
    s->End();
    s->OnLostDevice();
    s->OnResetDevice();
    // None of the calls above may have put a pass on the device.
    EXPECT_EQ(shim::fx::DevicePass(g_pDevice), nullptr);
    s->Release();
}
