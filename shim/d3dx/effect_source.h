// Shim-internal: the reader of effect files. An effect file is HLSL effect
// text (parameters, functions, techniques and passes, as D3DX reads it) with
// the same shaders in GLSL inside comment blocks:
//
//   /*@glsl
//   @common                 helpers shared by every stage (optional)
//   @vertex  FunctionName   a vertex stage: void main() writing d3d_Position
//                           (Direct3D's clip position) and v_diffuse,
//                           v_specular, v_fog, v_tex0..v_tex7
//   @fragment FunctionName  a pixel stage: void main() reading v_diffuse,
//                           v_specular, v_fog, v_tex0..v_tex7, writing o_color
//   @*/
//
// A block belongs to the HLSL function of the same name, so a pass's
// "VertexShader = compile vs_2_0 Fn();" runs the GLSL vertex block "Fn".
// The parameters are declared once, in HLSL; the loader declares their GLSL
// uniforms. GLSL inside a block must not contain the two characters that end
// a comment (use // comments there).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace shim::fx {

enum class ParamType { Float, Int, Bool, Texture, Sampler, String };

struct Parameter {
    std::string name;
    std::string semantic;
    ParamType type = ParamType::Float;
    int rows = 1;      // 1 for scalars and vectors
    int columns = 1;   // vector size, or matrix columns
    int elements = 0;  // array size; 0 for a single value
    int samplerUnit = -1;
    // A sampler whose sampler_state says "Texture = <Name>": that texture
    // parameter's name.
    std::string samplerTexture;
    // Values, rows x columns per element, row by row: floats for Float,
    // integers for Int and Bool.
    std::vector<float> floats;
    std::vector<int32_t> ints;
    std::string text;  // String parameters
    void* texture = nullptr;

    int Count() const { return elements > 0 ? elements : 1; }
    int Size() const { return rows * columns * Count(); }
};

struct Pass {
    std::string name;
    std::string vertexFunction;  // empty: fixed function
    std::string pixelFunction;
    // Other state assignments of the pass, kept as written; the runtime does
    // not apply them.
    std::vector<std::string> otherStates;
};

struct Technique {
    std::string name;
    std::vector<Pass> passes;
};

struct GlslBlock {
    enum Stage { Common, Vertex, Fragment };
    Stage stage = Common;
    std::string function;
    std::string code;
    int line = 0;  // line of the block's first code line in the file
};

struct EffectSource {
    std::vector<Parameter> parameters;
    std::vector<Technique> techniques;
    std::vector<std::string> functions;  // HLSL functions defined
    std::vector<GlslBlock> glsl;

    const GlslBlock* Stage(GlslBlock::Stage stage, const std::string& function) const;
    std::string CommonCode() const;
};

// Reads an effect file. On failure `errors` holds "(line): error: what" lines.
bool ParseEffect(std::string_view text, EffectSource& out, std::string& errors);

// The GLSL uniform declarations of the parameters (one per line).
std::string GlslUniforms(const EffectSource& source);

}  // namespace shim::fx
