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
// The vertex stage reads the vertex as
//   vec4 a_pos, a_pos1 (POSITION0/1; w is 1 when the vertex has three),
//   vec3 a_normal, a_normal1 (NORMAL0/1), vec4 a_diffuse, a_specular
//   (COLOR0/1, 0..1), vec4 a_tex0..a_tex7 (TEXCOORD0..7), vec4 a_blendweight,
//   vec4 a_blendindices (a D3DCOLOR's bytes as 0..1 in r, g, b, a order, as
//   Direct3D hands a D3DCOLOR element to a shader; UBYTE4 as 0..255)
// and its outputs are vec4 d3d_Position, v_diffuse, v_specular,
// v_tex0..v_tex7 and float v_fog (Direct3D's fog factor: 1 keeps the colour).
// What the stage leaves unwritten is white for v_diffuse, 1 for v_fog and
// (0, 0, 0, 1) otherwise. The pixel stage's o_color is a vec4; fog and the
// alpha test of the render states still apply after it. A pass without a
// vertex stage gets the fixed-function one (pre-transformed vertices keep
// their screen places), without a pixel stage the fixed-function stages.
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
    // A fragment block may name the filter its pixels are ("cubic": the
    // Catmull-Rom stretch of the device's soft_cubic.h), so that the device
    // can work them out another way; empty: none.
    std::string filter;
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
