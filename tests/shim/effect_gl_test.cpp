// Effects drawing on the OpenGL back end: pixel-shader passes over
// pre-transformed quads (parameters read at each draw, samplers on device
// stages, on named texture parameters, and unbound ones reading white), the
// bicubic stretch effect against Catmull-Rom computed here, a generated mesh
// effect's vertex stage, and the fixed function again after the pass.
#include "test_paths.h"
#include <d3dx9effect.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/shader_source.h"
#include "shim/gl_device.h"

namespace {

// Adds effect helpers to the GLDevice fixture. A test calls Open first, since Effect builds on the
// device that is then in dev, and afterwards draws between Begin and End and reads the result back
// pixel by pixel. Each effect belongs to the test that asked for it, which ends by expecting
// Release to return 0, so a reference left behind fails the test too.
class GLEffect : public GLDevice {
protected:
    // Compiles effect text. It returns a value, so the fatal ASSERT macros cannot be used here;
    // failures are only recorded, and the caller must check for null before it uses the effect.
    ID3DXEffect* Effect(const std::string& text)
    {
        ID3DXEffect* fx = nullptr;
        ID3DXBuffer* errors = nullptr;
        HRESULT hr = D3DXCreateEffect(dev, text.data(), static_cast<UINT>(text.size()), nullptr, nullptr, 0, nullptr,
                                      &fx, &errors);
        // Any message fails the test, even one that comes with a successful result, and the buffer
        // has to be released by hand.
        if (errors) {
            ADD_FAILURE() << static_cast<const char*>(errors->GetBufferPointer());
            errors->Release();
        }
        EXPECT_EQ(hr, D3D_OK);
        return fx;
    }
    // The pixel as (r, g, b), each 0..255.
    void Rgb(int x, int y, int out[3])
    {
        // Pixel packs the colour as 0xAARRGGBB, so 0xFF204060 comes out as 32, 64, 96. Alpha is
        // dropped.
        const uint32_t p = Pixel(x, y);
        out[0] = static_cast<int>((p >> 16) & 0xFF);
        out[1] = static_cast<int>((p >> 8) & 0xFF);
        out[2] = static_cast<int>(p & 0xFF);
    }
    // The tolerance is in steps of the 0..255 scale and applies to each channel on its own.
    void ExpectNear(int x, int y, const double expected[3], int tolerance)
    {
        int got[3];
        Rgb(x, y, got);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[c], expected[c], tolerance) << "pixel " << x << "," << y << " channel " << c;
    }
};

// A file that cannot be opened gives an empty string rather than an error, so the caller has to
// test for that. Binary mode keeps the line ends as they are on disk.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Blank sits on stage 1, where the test binds nothing: it must read as white, or the product in
// TintPS would change. LastPS takes its coordinates from the eighth pair, which the GLSL side
// calls v_tex7.
const char* kTintEffect = R"(
float4 Tint;
texture Picture;
sampler Source : register(s0);
sampler Blank : register(s1);
sampler Named = sampler_state { Texture = <Picture>; };
float4 TintPS(float2 uv : TEXCOORD0) : COLOR0 { return tex2D(Source, uv) * tex2D(Blank, uv) * Tint; }
float4 LastPS(float2 uv : TEXCOORD7) : COLOR0 { return tex2D(Named, uv); }
technique Tinted { pass P0 { PixelShader = compile ps_2_0 TintPS(); } }
technique Last { pass P0 { PixelShader = compile ps_2_0 LastPS(); } }
/*@glsl
@fragment TintPS
void main() { o_color = texture(Source, v_tex0.xy) * texture(Blank, v_tex0.xy) * Tint; }
@fragment LastPS
void main() { o_color = texture(Named, v_tex7.xy); }
@*/
)";

// Matches D3DFVF_XYZRHW | D3DFVF_TEX1: four floats of position, then one pair, 24 bytes in all.
// The size is passed as the stride, so the members must stay in this order.
struct TexVertex {
    float x, y, z, rhw, u, v;
};

// Matches D3DFVF_XYZRHW | D3DFVF_TEX8: 16 bytes of position and eight pairs of floats, 80 bytes a
// vertex.
struct Tex8Vertex {
    float x, y, z, rhw;
    float uv[8][2];
};

// A quad of eight coordinate pairs: pair k is the corner's (u, v) moved by
// (du[k], dv[k]).
void quad8(IDirect3DDevice9* dev, float x0, float y0, float x1, float y1, const float du[8], const float dv[8])
{
    Tex8Vertex v[4];
    const float corners[4][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x1, y1, 1, 1}, {x0, y1, 0, 1}};
    // The corners run clockwise from the top left, as the fan needs: its two triangles are corners
    // 0, 1, 2 and 0, 2, 3.
    for (int i = 0; i < 4; ++i) {
        v[i] = {corners[i][0], corners[i][1], 0, 1, {}};
        for (int k = 0; k < 8; ++k) {
            v[i].uv[k][0] = corners[i][2] + du[k];
            v[i].uv[k][1] = corners[i][3] + dv[k];
        }
    }
    dev->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX8);
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(Tex8Vertex)), D3D_OK);
}

// Channel 0 is red, 1 green and 2 blue, the order Rgb uses: the shifts are 16, 8 and 0, so
// 0xFF3366CC gives 51, 102 and 204.
double channel(uint32_t argb, int c)
{
    return static_cast<double>((argb >> (16 - 8 * c)) & 0xFF);
}

}  // namespace

// Splits the target into 8 x 8 quarters: the two tinted quads on top, the named sampler's picture
// at the bottom left and the fixed function at the bottom right. A state that leaks from one draw
// into the next shows up in a later quarter.
TEST_F(GLEffect, PixelShaderPassesDrawPreTransformedQuadsWithTheirParameters)
{
    Open(16, 16, D3DFMT_X8R8G8B8);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // The texels go row by row: red and green above, blue and white below. The second picture
    // shares no colour with it, so a sampler reading the wrong texture is noticed.
    const uint32_t checker[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    const uint32_t other[4] = {0xFF204060, 0xFF608020, 0xFF806040, 0xFFC0A080};
    IDirect3DTexture9* tex = Texture(2, 2, checker);
    IDirect3DTexture9* picture = Texture(2, 2, other);
    dev->SetTexture(0, tex);
    ID3DXEffect* fx = Effect(kTintEffect);
    ASSERT_NE(fx, nullptr);
    ASSERT_EQ(fx->SetTexture("Picture", picture), D3D_OK);

    // Two quads of the same pass; the tint changes between them.
    ASSERT_EQ(fx->SetTechnique("Tinted"), D3D_OK);
    UINT passes = 0;
    ASSERT_EQ(fx->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(fx->BeginPass(0), D3D_OK);
    dev->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
    const D3DXVECTOR4 tints[2] = {D3DXVECTOR4(1.0f, 0.5f, 0.25f, 1.0f), D3DXVECTOR4(0.0f, 1.0f, 0.5f, 1.0f)};
    for (int q = 0; q < 2; ++q) {
        ASSERT_EQ(fx->SetVector("Tint", &tints[q]), D3D_OK);
        // Direct3D applies a parameter changed inside an open pass only at CommitChanges; without
        // it the second quad could still be drawn with the first tint.
        ASSERT_EQ(fx->CommitChanges(), D3D_OK);
        // Direct3D 9 puts pixel centres at whole coordinates, so edges at -0.5 and 7.5 cover
        // exactly pixels 0 to 7, and the second quad, from 7.5 to 15.5, covers 8 to 15.
        const float x0 = -0.5f + 8.0f * static_cast<float>(q), x1 = x0 + 8.0f;
        const TexVertex v[4] = {{x0, -0.5f, 0, 1, 0, 0}, {x1, -0.5f, 0, 1, 1, 0}, {x1, 7.5f, 0, 1, 1, 1}, {x0, 7.5f, 0, 1, 0, 1}};
        ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TexVertex)), D3D_OK);
    }
    ASSERT_EQ(fx->EndPass(), D3D_OK);
    ASSERT_EQ(fx->End(), D3D_OK);

    // A pass reading the eighth coordinate pair through a sampler that names
    // a texture parameter (stage 0 still holds the checker).
    ASSERT_EQ(fx->SetTechnique("Last"), D3D_OK);
    ASSERT_EQ(fx->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(fx->BeginPass(0), D3D_OK);
    // Only the eighth pair is left in place. A shader reading another one would see u = 0.0625 +
    // 0.7 = 0.7625 at the leftmost pixel, which is the other column of the picture.
    const float off[8] = {0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.0f};
    quad8(dev, -0.5f, 7.5f, 7.5f, 15.5f, off, off);
    ASSERT_EQ(fx->End(), D3D_OK);

    // After the pass: the fixed function (the vertex colour, stage 0 unbound).
    dev->SetTexture(0, nullptr);
    // quad8 left its eight-pair format on the device, so the vertex format is set again before the
    // plain quad.
    dev->SetFVF(kFvf);
    Quad(7.5f, 7.5f, 15.5f, 15.5f, 0xFF10E020);

    for (int q = 0; q < 2; ++q)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // Eight pixels span two texels, so each texel covers 4 x 4 pixels: pixel (5, 2)
                // has index 0 * 2 + 1, the green one.
                const uint32_t texel = checker[(y / 4) * 2 + x / 4];
                const float t[3] = {tints[q].x, tints[q].y, tints[q].z};
                double expected[3];
                // White under the first tint gives 255, 127.5 and 63.75; the tolerance of 1 allows
                // for either way of rounding.
                for (int c = 0; c < 3; ++c) expected[c] = channel(texel, c) * t[c];
                ExpectNear(x + 8 * q, y, expected, 1);
            }
    // These texels pass through without arithmetic, so the comparison is exact, alpha included.
    // Pixel (6, 9) has index 0 * 2 + 1, that is 0xFF608020.
    for (int y = 8; y < 16; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(Pixel(x, y), other[((y - 8) / 4) * 2 + x / 4]) << x << "," << y;
    // The first and last pixel of the quarter show that the quad reaches both of its corners.
    EXPECT_EQ(Pixel(8, 8), 0xFF10E020u);
    EXPECT_EQ(Pixel(15, 15), 0xFF10E020u);
    EXPECT_EQ(fx->Release(), 0u);
    tex->Release();
    picture->Release();
}

// Enlarges a 4 x 4 picture four times each way through the effect file and compares every pixel
// with a reference worked out here in doubles.
TEST_F(GLEffect, BicubicStretchGivesCatmullRom)
{
    constexpr int kW = 4, kH = 4, kOut = 16;
    Open(kOut, kOut, D3DFMT_X8R8G8B8);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // A checker in red over gradients in green (across) and blue (down).
    uint32_t texels[kW * kH];
    // Texel (1, 2) is 0xFFFF55AA: an odd sum sets red, green is 85 * 1 and blue 85 * 2. The red
    // checker makes the curve overshoot, while the gradients show an exchange of the two axes.
    for (int j = 0; j < kH; ++j)
        for (int i = 0; i < kW; ++i)
            texels[j * kW + i] = 0xFF000000u | ((i + j) % 2 ? 0xFFu << 16 : 0u) | static_cast<uint32_t>(85 * i) << 8 |
                                 static_cast<uint32_t>(85 * j);
    IDirect3DTexture9* tex = Texture(kW, kH, texels);
    dev->SetTexture(0, tex);
    dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    // Clamping repeats the border texels beyond the edge, as the reference does with std::clamp on
    // tx and ty. Wrapping would bring in the opposite side along the borders.
    dev->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    dev->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);

    const std::string text = read_file((std::string(TAV_SOURCE_DIR) + "/resources/DID_BIC_FX.fx"));
    ASSERT_FALSE(text.empty());
    ID3DXEffect* fx = Effect(text);
    ASSERT_NE(fx, nullptr);
    // d2u is two texels as a step in u, 2 / 4 = 0.5. Added to the columns at -1.5 and -0.5 texels,
    // it reaches those at 0.5 and 1.5, so eight pairs are enough for sixteen texels.
    const D3DXVECTOR4 size(kW, kH, 0, 0), across(2.0f / kW, 0, 0, 0);
    ASSERT_EQ(fx->SetVector("vSize", &size), D3D_OK);
    ASSERT_EQ(fx->SetVector("d2u", &across), D3D_OK);
    // As the effect sprite lays them out: two columns (1.5 and 0.5 texels
    // left), each at four rows (1.5 and 0.5 above, 0.5 and 1.5 below).
    float du[8], dv[8];
    const float rows[4] = {-1.5f, -0.5f, 0.5f, 1.5f};
    // Pairs 0 to 3 are the left column and 4 to 7 the right one, in units of the whole texture.
    // Pair 6 is moved by -0.5 / 4 = -0.125 across and 0.5 / 4 = 0.125 down.
    for (int k = 0; k < 8; ++k) {
        du[k] = (k < 4 ? -1.5f : -0.5f) / kW;
        dv[k] = rows[k % 4] / kH;
    }
    UINT passes = 0;
    ASSERT_EQ(fx->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(fx->BeginPass(0), D3D_OK);
    quad8(dev, -0.5f, -0.5f, kOut - 0.5f, kOut - 0.5f, du, dv);
    ASSERT_EQ(fx->End(), D3D_OK);

    // The four weights add up to 1 for any t. At t = 0 they are 0, 1, 0, 0, the texel itself; at t
    // = 0.5 they are -0.0625, 0.5625, 0.5625, -0.0625.
    auto weights = [](double t, double w[4]) {
        w[0] = -0.5 * t * t * t + t * t - 0.5 * t;
        w[1] = 1.5 * t * t * t - 2.5 * t * t + 1.0;
        w[2] = -1.5 * t * t * t + 2.0 * t * t + 0.5 * t;
        w[3] = 0.5 * t * t * t - 0.5 * t * t;
    };
    for (int py = 0; py < kOut; ++py)
        for (int px = 0; px < kOut; ++px) {
            // The sample point in texels, and the 4 x 4 texels around it.
            const double sx = (px + 0.5) * kW / kOut - 0.5, sy = (py + 0.5) * kH / kOut - 0.5;
            // Pixel 0 samples at 0.5 * 4 / 16 - 0.5 = -0.375. The floor gives -1 and a fraction of
            // 0.625; a bare cast would round towards zero and leave a negative fraction.
            const int ix = static_cast<int>(std::floor(sx)), iy = static_cast<int>(std::floor(sy));
            double wx[4], wy[4];
            weights(sx - ix, wx);
            weights(sy - iy, wy);
            double expected[3] = {};
            for (int b = 0; b < 4; ++b)
                for (int a = 0; a < 4; ++a) {
                    // With ix = -1 the four columns are -2 to 1, which clamp to 0, 0, 0, 1.
                    const int tx = std::clamp(ix - 1 + a, 0, kW - 1), ty = std::clamp(iy - 1 + b, 0, kH - 1);
                    for (int c = 0; c < 3; ++c) expected[c] += wx[a] * wy[b] * channel(texels[ty * kW + tx], c);
                }
            // The negative outer weights push sums beyond either end of the scale, which an 8-bit
            // target cannot hold, so the reference is limited in the same way.
            for (double& e : expected) e = std::clamp(e, 0.0, 255.0);
            ExpectNear(px, py, expected, 2);
        }
    EXPECT_EQ(fx->Release(), 0u);
    tex->Release();
}

// The matrix and the colour reach a generated effect by name, and the pixels then show where the
// triangle landed. Unlit flags keep the colour flat, so it can be compared exactly.
TEST_F(GLEffect, GeneratedMeshEffectPlacesAndColoursTheTriangle)
{
    Open(16, 16, D3DFMT_X8R8G8B8);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    uint32_t mask = 0;
    const std::string text = WriteShaderSource(
        NormaliseShaderFlags(ShaderFlags::VertexPlain | ShaderFlags::Unlit | ShaderFlags::UvPlain, 0, 0), 0, 0, mask);
    ID3DXEffect* fx = Effect(text);
    ASSERT_NE(fx, nullptr);
    // Row vectors times the matrix, as Direct3D writes it: half size, moved
    // right by a quarter and down by a quarter of the clip square.
    D3DXMATRIX m;
    for (auto& row : m.m)
        for (float& e : row) e = 0.0f;
    m.m[0][0] = 0.5f;
    m.m[1][1] = 0.5f;
    m.m[2][2] = 1.0f;
    // The offsets belong in the fourth row. Read the other way round, they would end up in w and
    // skew the triangle instead of moving it.
    m.m[3][0] = 0.25f;
    m.m[3][1] = -0.25f;
    m.m[3][3] = 1.0f;
    ASSERT_EQ(fx->SetMatrix("mTransform", &m), D3D_OK);
    // Times 255 this is 51, 102 and 204, the 0xFF3366CC expected below.
    const D3DXVECTOR4 colour(0.2f, 0.4f, 0.8f, 1.0f);
    ASSERT_EQ(fx->SetVector("MaterialDiffuse", &colour), D3D_OK);

    // Laid out as the vertex format set below: position, normal, one coordinate pair, 32 bytes.
    struct MeshVertex {
        float x, y, z, nx, ny, nz, u, v;
    };
    // Clip (-0.25, 0.25), (0.75, 0.25), (-0.25, -0.75): screen (6, 6), (14, 6), (6, 14).
    const MeshVertex tri[3] = {{-1, 1, 0.5f, 0, 0, -1, 0, 0}, {1, 1, 0.5f, 0, 0, -1, 1, 0}, {-1, -1, 0.5f, 0, 0, -1, 0, 1}};
    dev->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    UINT passes = 0;
    ASSERT_EQ(fx->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(fx->BeginPass(0), D3D_OK);
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(MeshVertex)), D3D_OK);
    ASSERT_EQ(fx->EndPass(), D3D_OK);
    ASSERT_EQ(fx->End(), D3D_OK);

    // The slanted edge is x + y = 20. (9, 9) lies inside it; (14, 6) and (6, 14) lie on it and are
    // left out, since Direct3D fills pixels on top and left edges only, which is also why (6, 6)
    // is drawn.
    const int inside[][2] = {{6, 6}, {7, 7}, {12, 6}, {6, 12}, {9, 9}};
    const int outside[][2] = {{5, 6}, {6, 5}, {12, 12}, {14, 6}, {6, 14}, {2, 2}, {10, 2}};
    for (const auto& p : inside) EXPECT_EQ(Pixel(p[0], p[1]), 0xFF3366CCu) << p[0] << "," << p[1];
    for (const auto& p : outside) EXPECT_EQ(Pixel(p[0], p[1]), 0xFF000000u) << p[0] << "," << p[1];
    EXPECT_EQ(fx->Release(), 0u);
}

// Watches the device's program count over 30 effects. No pixel is read, so the matrix and colour
// are left unset.
TEST_F(GLEffect, ReleasedEffectsGiveTheirProgramsBack)
{
    Open(8, 8, D3DFMT_X8R8G8B8);
    uint32_t mask = 0;
    const std::string text = WriteShaderSource(
        NormaliseShaderFlags(ShaderFlags::VertexPlain | ShaderFlags::Unlit | ShaderFlags::UvPlain, 0, 0), 0, 0, mask);
    struct MeshVertex {
        float x, y, z, nx, ny, nz, u, v;
    };
    const MeshVertex tri[3] = {{-1, 1, 0.5f, 0, 0, -1, 0, 0}, {1, 1, 0.5f, 0, 0, -1, 1, 0}, {-1, -1, 0.5f, 0, 0, -1, 0, 1}};
    dev->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    // Each round makes a new effect, draws through it and lets it go, as a
    // model does at every change of its shader mode.
    size_t first = 0;
    for (int round = 0; round < 30; ++round) {
        ID3DXEffect* fx = Effect(text);
        ASSERT_NE(fx, nullptr);
        UINT passes = 0;
        ASSERT_EQ(fx->Begin(&passes, 0), D3D_OK);
        ASSERT_EQ(fx->BeginPass(0), D3D_OK);
        ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(MeshVertex)), D3D_OK);
        ASSERT_EQ(fx->EndPass(), D3D_OK);
        ASSERT_EQ(fx->End(), D3D_OK);
        // A draw of the back buffer's frame is made when the frame is presented.
        ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        // Counted after Present, because the program may not exist before the frame's draws are
        // carried out.
        const size_t built = sd::ProgramCount(dev);
        EXPECT_GE(built, 1u);
        EXPECT_EQ(fx->Release(), 0u);
        // The count left after the first release is the baseline, not zero, so programs the device
        // keeps for itself do not matter. Later rounds must return to it exactly.
        if (round == 0)
            first = sd::ProgramCount(dev);
        EXPECT_EQ(sd::ProgramCount(dev), first) << "round " << round;
        // Without this check, a device that never dropped a program but reused it would pass the
        // one above.
        EXPECT_LT(sd::ProgramCount(dev), built);
    }
}

// The GLSL names an undeclared variable. Creating the effect still succeeds and the failure comes
// only with drawing, so the draws must leave the target alone.
TEST_F(GLEffect, PassThatDoesNotBuildSkipsItsDraws)
{
    Open(8, 8, D3DFMT_X8R8G8B8);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456, 1.0f, 0);
    ID3DXEffect* fx = Effect(R"(
float4 PS() : COLOR0 { return 1; }
technique T { pass P { PixelShader = compile ps_2_0 PS(); } }
/*@glsl
@fragment PS
void main() { o_color = no_such_thing; }
@*/
)");
    ASSERT_NE(fx, nullptr);
    UINT passes = 0;
    ASSERT_EQ(fx->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(fx->BeginPass(0), D3D_OK);
    // Drawn twice, so that the attempt after the first failure is covered too.
    for (int i = 0; i < 2; ++i) Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF);
    ASSERT_EQ(fx->End(), D3D_OK);
    // The clear colour is still there; white would mean that the fixed function had stepped in for
    // the broken pass.
    EXPECT_EQ(Pixel(3, 3), 0xFF123456u);
    Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(3, 3), 0xFFFFFFFFu) << "the fixed function draws again";
    EXPECT_EQ(fx->Release(), 0u);
}

TEST_F(GLEffect, SkinnedMeshEffectBlendsBonesByIndexAndWeight)
{
    Open(16, 16, D3DFMT_X8R8G8B8);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    uint32_t mask = 0;
    const uint32_t flags =
        NormaliseShaderFlags(ShaderFlags::VertexSkinned | ShaderFlags::Unlit | ShaderFlags::UvPlain, 2, 4);
    // If normalising had dropped the skinning flag, the rest would test an ordinary mesh.
    ASSERT_TRUE(flags & ShaderFlags::VertexSkinned);
    ID3DXEffect* fx = Effect(WriteShaderSource(flags, 2, 4, mask));
    ASSERT_NE(fx, nullptr);
    // An identity matrix with the offset in its fourth row, for row vectors; translation(0, 0) is
    // the plain identity.
    auto translation = [](float x, float y) {
        D3DXMATRIX m;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) m.m[r][c] = r == c ? 1.0f : 0.0f;
        m.m[3][0] = x;
        m.m[3][1] = y;
        return m;
    };
    // Bones 0 and 1 throw the vertex away; 0.25 of bone 2 and 0.75 of bone 3
    // move it by (0.5, -0.25) of the clip square.
    const D3DXMATRIX bones[4] = {translation(5, 5), translation(-5, 5), translation(-1.0f, -1.75f),
                                 translation(1.0f, 0.25f)};
    ASSERT_EQ(fx->SetMatrixArray("mBoneMatrixArray", bones, 4), D3D_OK);
    const D3DXMATRIX identity = translation(0, 0);
    ASSERT_EQ(fx->SetMatrix("mTransform", &identity), D3D_OK);
    // Green is 127.5 on the 0..255 scale and is expected to round up to 0x80.
    const D3DXVECTOR4 colour(1.0f, 0.5f, 0.0f, 1.0f);
    ASSERT_EQ(fx->SetVector("MaterialDiffuse", &colour), D3D_OK);

    // The offsets 0, 12, 24, 40 and 44 in the declaration below are written by hand from this
    // layout, so the two must change together.
    struct SkinVertex {
        float pos[3], normal[3], weights[4];
        DWORD indices;  // a D3DCOLOR: bytes 0..3 in memory are the bone indices
        float uv[2];
    };
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
        {0, 24, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDWEIGHT, 0},
        {0, 40, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDINDICES, 0},
        {0, 44, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        D3DDECL_END(),
    };
    IDirect3DVertexDeclaration9* decl = nullptr;
    ASSERT_EQ(dev->CreateVertexDeclaration(elements, &decl), D3D_OK);
    ASSERT_EQ(dev->SetVertexDeclaration(decl), D3D_OK);
    // A D3DCOLOR reaches a shader as red, green, blue, alpha, which here is 0, 3, 2, 1. Unless the
    // shader swaps the first and third back, bone 0 takes the weight of 0.25 and throws the
    // triangle off the target. Only the first weight is stored; the second bone's 0.75 has to come
    // out as the remainder.
    const DWORD indices = 2u | 3u << 8 | 0u << 16 | 1u << 24;
    // Moved: clip (0, 0.25), (1, 0.25), (0, -0.75), screen (8, 6), (16, 6), (8, 14).
    const SkinVertex tri[3] = {{{-0.5f, 0.5f, 0.5f}, {0, 0, -1}, {0.25f, 0, 0, 0}, indices, {0, 0}},
                               {{0.5f, 0.5f, 0.5f}, {0, 0, -1}, {0.25f, 0, 0, 0}, indices, {1, 0}},
                               {{-0.5f, -0.5f, 0.5f}, {0, 0, -1}, {0.25f, 0, 0, 0}, indices, {0, 1}}};
    UINT passes = 0;
    ASSERT_EQ(fx->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(fx->BeginPass(0), D3D_OK);
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(SkinVertex)), D3D_OK);
    ASSERT_EQ(fx->End(), D3D_OK);

    // The slanted edge is x + y = 22, so (10, 9) is inside and (12, 11) outside. (4, 4) is where
    // the first corner would lie if no bone moved it.
    const int inside[][2] = {{8, 6}, {9, 7}, {14, 6}, {8, 12}, {10, 9}};
    const int outside[][2] = {{7, 7}, {8, 5}, {13, 12}, {4, 4}, {12, 11}};
    for (const auto& p : inside) EXPECT_EQ(Pixel(p[0], p[1]), 0xFFFF8000u) << p[0] << "," << p[1];
    for (const auto& p : outside) EXPECT_EQ(Pixel(p[0], p[1]), 0xFF000000u) << p[0] << "," << p[1];
    // The declaration is taken off the device before the test drops its own reference to it.
    dev->SetVertexDeclaration(nullptr);
    decl->Release();
    EXPECT_EQ(fx->Release(), 0u);
}
