// The effect text of a generated mesh shader: the bit sets that choose it
// (ShaderFlags) and report its parameter groups (EffectParamMask), and the
// writer that CShader::GenerateSource compiles. The text is HLSL effect
// source for vertex-shader model 2.0, followed by its GLSL twin in a comment
// block for the effect loader.
#pragma once

#include <cstdint>
#include <string>

struct ShaderFlags {
    enum : uint32_t {
        VertexPlain = 0x0001,
        VertexMorph = 0x0002,
        VertexSkinned = 0x0004,
        Unlit = 0x0008,
        Lights1 = 0x0010,
        Lights2 = 0x0020,
        Lights3 = 0x0040,
        Lights4 = 0x0080,
        UvPlain = 0x0200,
        UvToon = 0x0400,
        UvReflect = 0x0800,
        UvScreen = 0x1000,

        VertexGroup = 0x0007,
        ColourGroup = 0x00F8,
        UvGroup = 0x1E00,
    };
};

struct EffectParamMask {
    enum : uint32_t {
        Transform = 0x0001,
        World = 0x0002,
        WorldView = 0x0004,
        Bones = 0x0008,
        Lights = 0x0010,
        MaterialColour = 0x0020,
        SlideTexture = 0x0040,
        VertexExtrusion = 0x0080,
        MorphWeight = 0x0100,
        CameraPos = 0x0200,
        StageTextures = 0x0400,
        Fog = 0x0800,
        Edit = 0x1000,
    };
};

// Keeps one bit per group (the lowest wins; an empty group gets its default;
// a toon effect is never lit; skinning without influences or bones is plain).
uint32_t NormaliseShaderFlags(uint32_t flags, uint32_t influences, uint32_t bones);

// Writes the effect text for normalised flags; `mask` receives the groups
// of parameters it declares.
std::string WriteShaderSource(uint32_t flags, uint32_t influences, uint32_t bones, uint32_t& mask);
