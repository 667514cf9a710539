// Shim-internal: Direct3D 9's fixed-function pixel pipeline as GLSL. The
// texture stages, the specular sum, fog and the alpha test of a draw become a
// pipeline key; each key becomes one fragment shader, built once.
//
// The fragment shader reads what the vertex stage hands on:
//   in vec4 fx_Diffuse, fx_Specular;  in vec4 fx_TexCoord[8];  in float fx_Fog;
// (fx_Fog is Direct3D's fog factor: 1 keeps the colour, 0 is all fog) and
// writes `out vec4 fx_Color`. Its uniforms are ff_Texture0..7 (sampler2D, or
// sampler2DRect for a boxed stage), ff_TexSize[8] (a boxed stage's whole
// texture size, declared only when a stage is boxed), ff_TextureFactor, ff_StageConstant[8], ff_FogColor (vec4 each) and ff_AlphaRef
// (float, 0 to 255).
#pragma once

#include <cstdint>
#include <string>

namespace shim::d3d9 {

struct PixelStageKey {
    uint8_t colorOp = 0;  // D3DTOP; 1 (DISABLE) ends the stages
    uint8_t colorArg[3] = {};  // ARG0, ARG1, ARG2 (D3DTA with its modifier bits)
    uint8_t alphaOp = 0;
    uint8_t alphaArg[3] = {};
    uint8_t resultArg = 1;  // D3DTA_CURRENT or D3DTA_TEMP
    uint8_t texCoord = 0;   // texture coordinate set read by the stage
    uint8_t textureBound = 0;
    // A texture kept as its box (the texels that are not zero, with a zero
    // rim, in a rectangle texture; see GLBackend): kBoxed, with kBoxClampU /
    // kBoxClampV where that axis clamps (otherwise it wraps), kBoxPlainU /
    // kBoxPlainV. 0: the whole texture as a 2D texture.
    uint8_t box = 0;
};
// kBoxPlainU / kBoxPlainV: the draw's coordinates on that axis stay where
// the addressing changes nothing, so the stage leaves it out.
enum : uint8_t { kBoxed = 1, kBoxClampU = 2, kBoxClampV = 4, kBoxPlainU = 8, kBoxPlainV = 16 };

struct PixelPipelineKey {
    PixelStageKey stages[8];
    uint8_t stageCount = 0;  // stages before the first DISABLE
    uint8_t alphaFunc = 8;   // D3DCMPFUNC; 8 (ALWAYS) when the test is off
    uint8_t fog = 0;         // fog blended in
    uint8_t specular = 0;    // specular colour added

    bool operator<(const PixelPipelineKey& other) const;
    bool operator==(const PixelPipelineKey& other) const;
};

// The key of a draw, from the render states (210 entries), the stage states
// (8 x 33) and which stages have a texture bound.
PixelPipelineKey MakePixelPipelineKey(const uint32_t* renderStates, const uint32_t (*stageStates)[33],
                                      const bool textureBound[8]);

// The fragment shader's body (after the #version line) for a key.
std::string FixedFunctionFragmentShader(const PixelPipelineKey& key);
// What Direct3D 9 does to a pixel after its colour (fixed-function or a pixel
// shader) is known: the fog blend and the alpha test on `vec4 colour`, then
// the write to fx_Color. Lines of a main() body.
std::string FogAndAlphaTest(const PixelPipelineKey& key);

// The colour of a D3DCOLOR as the shader's vec4 (r, g, b, a in 0..1).
void ColorToVec4(uint32_t argb, float out[4]);

}  // namespace shim::d3d9

namespace shim::d3d9 {

// A check of the generated shaders on the GPU: one pixel drawn with a key,
// constant inputs, and 1 x 1 textures of the given colours.
struct PixelProbe {
    uint32_t diffuse = 0xFFFFFFFF;
    uint32_t specular = 0;
    uint32_t textureFactor = 0xFFFFFFFF;
    uint32_t fogColor = 0;
    float fog = 1.0f;
    uint32_t alphaRef = 0;
    uint32_t texels[8] = {};
    uint32_t background = 0;  // the pixel before the draw
};
// False when no OpenGL context can be made or the shader does not build
// (`error` says which). `argb` is the pixel after the draw.
bool ProbeFixedFunction(const PixelPipelineKey& key, const PixelProbe& probe, uint32_t& argb, std::string& error);

}  // namespace shim::d3d9
