// D3DX effects on the stand-in: creation from our effect files, parameters
// by name, techniques and passes, and the pass the device draws with.
#include "test_paths.h"
#include <d3dx9effect.h>

#include "d3d9_shim.h"
#include "d3dx/effect_pass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace sd = shim::d3d9;

namespace {

// A file that cannot be opened gives an empty string, not an error, so a caller must check what it
// makes of the text. Binary mode keeps the bytes as they are on disk.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Owns the device for one test. The effects are raw pointers, so a test has to release its own
// before this object goes out of scope; the destructor demands that the device's last reference is
// the one held here.
struct Device {
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* dev = nullptr;
    Device()
    {
        // The backend is picked before Direct3DCreate9, and the choice is not tied to an object,
        // so the destructor clears it for whatever runs next.
        sd::SetBackend(sd::Backend::Null);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 64;
        pp.BackBufferHeight = 32;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.Windowed = TRUE;
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and does not
        // compile in a constructor.
        EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_MIXED_VERTEXPROCESSING, &pp, &dev), D3D_OK);
    }
    ~Device()
    {
        EXPECT_EQ(dev->Release(), 0u) << "the effect gave its device reference back";
        d3d->Release();
        sd::ClearBackendChoice();
    }
};

// One parameter of each shape the tests set. Pass A of First compiles PS, and the @fragment block
// of the same name holds the GLSL that the pass is expected to carry. Passes B and Only name no
// shader.
const char* kEffect = R"(
float4 vSize;
float4 d2u;
float4x4 mTransform;
float Weights[3];
bool Flags[2];
float4 Colors[2];
sampler Source : register(s0);
float4 PS(float2 uv : TEXCOORD0) : COLOR0 { return tex2D(Source, uv) * vSize; }
technique First { pass A { PixelShader = compile ps_2_0 PS(); } pass B { } }
technique Second { pass Only { } }
/*@glsl
@fragment PS
void main() { o_color = texture(Source, v_tex0.xy) * vSize; }
@*/
)";

// Returns the effect, which the caller releases, or null on failure. The errors string is left
// alone when creation yields no message buffer.
ID3DXEffect* make(IDirect3DDevice9* dev, const std::string& text, std::string* errors = nullptr,
                  HRESULT* hr_out = nullptr)
{
    ID3DXEffect* fx = nullptr;
    ID3DXBuffer* messages = nullptr;
    // The length is passed explicitly, so a text with zero bytes inside arrives whole.
    HRESULT hr = D3DXCreateEffect(dev, text.data(), static_cast<UINT>(text.size()), nullptr, nullptr,
                                  D3DXSHADER_DEBUG, nullptr, &fx, &messages);
    if (hr_out)
        *hr_out = hr;
    if (messages) {
        // The text is copied before the buffer is released, since the pointer belongs to the
        // buffer.
        if (errors)
            *errors = static_cast<const char*>(messages->GetBufferPointer());
        messages->Release();
    }
    return fx;
}

}  // namespace

TEST(D3DXEffect, ParametersByNameAndUndeclaredOnesFailSilently)
{
    Device d;
    ID3DXEffect* fx = make(d.dev, kEffect);
    ASSERT_NE(fx, nullptr);
    const D3DXVECTOR4 size(1280.0f, 720.0f, 0, 0);
    EXPECT_EQ(fx->SetVector("vSize", &size), D3D_OK);
    D3DXVECTOR4 got;
    EXPECT_EQ(fx->GetVector("vSize", &got), D3D_OK);
    EXPECT_EQ(got.x, 1280.0f);
    EXPECT_EQ(got.y, 720.0f);
    // A handle from GetParameterByName and the name itself reach the same parameter.
    D3DXHANDLE h = fx->GetParameterByName(nullptr, "d2u");
    ASSERT_NE(h, nullptr);
    const D3DXVECTOR4 step(1.0f / 640.0f, 0, 0, 0);
    EXPECT_EQ(fx->SetVector(h, &step), D3D_OK);
    EXPECT_EQ(fx->GetVector("d2u", &got), D3D_OK);
    EXPECT_EQ(got.x, 1.0f / 640.0f);

    // What the effect does not declare, or declares otherwise, is refused and changes nothing.
    D3DXMATRIX m;
    m._11 = 2;
    EXPECT_EQ(fx->SetVector("mWorld", &size), D3DERR_INVALIDCALL);
    EXPECT_EQ(fx->SetMatrix("vSize", &m), D3DERR_INVALIDCALL);
    EXPECT_EQ(fx->SetTexture("vSize", nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(fx->SetFloat(nullptr, 1.0f), D3DERR_INVALIDCALL);
    EXPECT_EQ(fx->GetParameterByName(nullptr, "mWorld"), nullptr);
    // Reads vSize after the refusals above: the 1280 set at the start must have survived the
    // matrix and texture calls made on the same name.
    EXPECT_EQ(fx->GetVector("vSize", &got), D3D_OK);
    EXPECT_EQ(got.x, 1280.0f);

    // Arrays, matrices (transposed or not), truth values.
    const float weights[5] = {1, 2, 3, 4, 5};
    // Weights is declared with three elements and five are offered, so 1, 2, 3 are stored and the
    // call still succeeds.
    EXPECT_EQ(fx->SetFloatArray("Weights", weights, 5), D3D_OK) << "extra values are dropped";
    float back[3] = {};
    fx->GetFloatArray("Weights", back, 3);
    EXPECT_EQ(back[2], 3.0f);
    // _12 lies at flat index 1. Transposed it moves to row 2, column 1, which is index 1 * 4 + 0 =
    // 4, while _11 stays at index 0.
    m._12 = 5;
    EXPECT_EQ(fx->SetMatrixTranspose("mTransform", &m), D3D_OK);
    float mt[16] = {};
    fx->GetFloatArray("mTransform", mt, 16);
    EXPECT_EQ(mt[0], 2.0f);
    EXPECT_EQ(mt[4], 5.0f) << "row 2, column 1 holds m._12";
    // A BOOL is an int, so 7 is true without being equal to TRUE; such a value must be accepted
    // too.
    const BOOL flags[2] = {TRUE, 7};
    EXPECT_EQ(fx->SetBoolArray("Flags", flags, 2), D3D_OK);
    const D3DXVECTOR4 colours[2] = {{1, 0, 0, 1}, {0, 1, 0, 1}};
    EXPECT_EQ(fx->SetVectorArray("Colors", colours, 2), D3D_OK);
    float cs[8] = {};
    fx->GetFloatArray("Colors", cs, 8);
    // Index 5 is 1 * 4 + 1, the second component of the second colour {0, 1, 0, 1}.
    EXPECT_EQ(cs[5], 1.0f);
    EXPECT_EQ(fx->Release(), 0u);
}

// Walks the order the calls must keep: Begin, then BeginPass and EndPass for one pass at a time,
// then End. Calls out of that order return D3DERR_INVALIDCALL, and DevicePass shows after each
// step whether the device has a pass to draw with.
TEST(D3DXEffect, TechniquesPassesAndTheDevicePass)
{
    Device d;
    ID3DXEffect* fx = make(d.dev, kEffect);
    ASSERT_NE(fx, nullptr);
    EXPECT_STREQ(fx->GetCurrentTechnique(), "First") << "the first technique is current";
    D3DXHANDLE second = fx->GetTechniqueByName("Second");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(fx->GetTechniqueByName("Third"), nullptr);
    EXPECT_EQ(fx->SetTechnique("Third"), D3DERR_INVALIDCALL);
    EXPECT_EQ(fx->BeginPass(0), D3DERR_INVALIDCALL) << "not begun";

    EXPECT_EQ(fx->SetTechnique(fx->GetTechniqueByName("First")), D3D_OK);
    UINT passes = 0;
    ASSERT_EQ(fx->Begin(&passes, 0), D3D_OK);
    EXPECT_EQ(passes, 2u);
    EXPECT_EQ(fx->SetTechnique(second), D3DERR_INVALIDCALL) << "not while begun";
    // Begin alone gives the device no pass; that takes BeginPass.
    EXPECT_EQ(shim::fx::DevicePass(d.dev), nullptr);
    ASSERT_EQ(fx->BeginPass(0), D3D_OK);
    const shim::fx::EffectPass* pass = shim::fx::DevicePass(d.dev);
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->technique, "First");
    EXPECT_EQ(pass->pass, "A");
    // The searched text occurs only in the GLSL block, as the HLSL says tex2D(Source, so a match
    // proves which body was taken.
    EXPECT_NE(pass->fragmentCode.find("texture(Source"), std::string::npos);
    EXPECT_EQ(pass->vertexCode, "");
    // The float4 of the effect reaches the GLSL as a vec4 uniform under the same name.
    EXPECT_NE(pass->declarations.find("uniform vec4 vSize;"), std::string::npos);
    // The refusal leaves pass A open, which is why CommitChanges and EndPass below still succeed.
    EXPECT_EQ(fx->BeginPass(1), D3DERR_INVALIDCALL) << "one pass at a time";
    EXPECT_EQ(fx->CommitChanges(), D3D_OK);
    EXPECT_EQ(fx->EndPass(), D3D_OK);
    EXPECT_EQ(shim::fx::DevicePass(d.dev), nullptr);
    ASSERT_EQ(fx->BeginPass(1), D3D_OK);
    EXPECT_EQ(shim::fx::DevicePass(d.dev)->fragmentCode, "") << "a pass without shaders keeps the fixed function";
    // Refused on two counts: the technique has only passes 0 and 1, and pass 1 is still open.
    EXPECT_EQ(fx->BeginPass(2), D3DERR_INVALIDCALL);
    EXPECT_EQ(fx->End(), D3D_OK) << "End also ends the open pass";
    EXPECT_EQ(shim::fx::DevicePass(d.dev), nullptr);
    EXPECT_EQ(fx->End(), D3DERR_INVALIDCALL);
    EXPECT_EQ(fx->OnLostDevice(), D3D_OK);
    EXPECT_EQ(fx->OnResetDevice(), D3D_OK);
    EXPECT_EQ(fx->Release(), 0u);
}

TEST(D3DXEffect, CreationFailuresComeWithTheCompilerText)
{
    Device d;
    struct Case {
        std::string text;
        const char* message;
    } cases[] = {
        {"float4 a\n", "(2): error: expected ','"},
        {"", "the effect is empty"},
        {std::string("float4 a;\0\x01\x02", 12), "compiled effect images are not read"},
        {"float4 a;\n", "no technique"},
    };
    for (const Case& c : cases) {
        std::string errors;
        HRESULT hr = D3D_OK;
        ID3DXEffect* fx = make(d.dev, c.text, &errors, &hr);
        EXPECT_EQ(fx, nullptr);
        EXPECT_EQ(hr, D3DXERR_INVALIDDATA);
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
    // A file image with its terminating zero reads as its text.
    std::string bicubic = read_file((std::string(TAV_SOURCE_DIR) + "/resources/DID_BIC_FX.fx"));
    // One zero at the very end is accepted, unlike the zero followed by more bytes in the cases
    // above.
    bicubic.push_back('\0');
    ID3DXEffect* fx = make(d.dev, bicubic);
    ASSERT_NE(fx, nullptr);
    EXPECT_NE(fx->GetTechniqueByName("TShader"), nullptr);
    fx->Release();
}

TEST(D3DXEffect, DrawsRecordTheirPassAndTheEffectHoldsItsTextures)
{
    Device d;
    ID3DXEffect* fx = make(d.dev, kEffect);
    ASSERT_NE(fx, nullptr);
    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(d.dev->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
    ASSERT_EQ(fx->SetTexture("Source", tex), D3D_OK);
    // The texture starts with one reference and SetTexture adds another, so releasing ours leaves
    // 1. From here on the texture lives only as long as the effect holds it.
    EXPECT_EQ(tex->Release(), 1u) << "the effect keeps the texture alive";

    // Four floats in the order D3DFVF_XYZRHW prescribes; sizeof(V) is the stride of the draws.
    struct V {
        float x, y, z, rhw;
    } tri[3] = {{0, 0, 0, 1}, {4, 0, 0, 1}, {0, 4, 0, 1}};
    d.dev->SetFVF(D3DFVF_XYZRHW);
    UINT passes = 0;
    ASSERT_EQ(fx->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(fx->BeginPass(0), D3D_OK);
    ASSERT_EQ(d.dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(V)), D3D_OK);
    ASSERT_EQ(fx->EndPass(), D3D_OK);
    ASSERT_EQ(fx->BeginPass(1), D3D_OK);
    ASSERT_EQ(d.dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(V)), D3D_OK);
    // Ends pass B as well, so the third draw is made with no effect pass.
    ASSERT_EQ(fx->End(), D3D_OK);
    ASSERT_EQ(d.dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(V)), D3D_OK);

    const auto& draws = sd::Draws(d.dev);
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].technique, "First");
    EXPECT_EQ(draws[0].pass, "A");
    // An effectPass of 0 stands for no pass, and passes A and B must carry different non-zero
    // values.
    EXPECT_NE(draws[0].effectPass, 0u);
    EXPECT_EQ(draws[1].pass, "B");
    EXPECT_NE(draws[1].effectPass, draws[0].effectPass);
    EXPECT_EQ(draws[2].effectPass, 0u) << "after the pass: the fixed function";
    EXPECT_EQ(draws[2].technique, "");
    EXPECT_EQ(fx->Release(), 0u) << "and gives the texture back";
}
