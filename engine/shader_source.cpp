// The generated mesh effect: HLSL text from fixed fragments chosen by the
// shader flags, and the same shader in GLSL for the effect loader. The GLSL
// twin reads the vertex as a_pos, a_normal, a_tex0, a_pos1, a_normal1,
// a_blendweight and a_blendindices, and writes the Direct3D clip position
// d3d_Position and the outputs v_diffuse, v_tex0, v_tex1 and v_fog. mul(v, M)
// of HLSL is M * v there, since matrices are uploaded row by row as GL reads
// columns.
#include "engine/shader_source.h"

#include <cstdio>

namespace {

// Builds the text of one mesh effect from shader flags. NormaliseShaderFlags cuts a request down
// to one choice per flag group; WriteShaderSource then appends the HLSL effect and its GLSL twin
// to one Text and returns the string. WriteShaderSource uses the flags as they are given, so a
// combination has to be normalised before it gets there. Both writers take the same branches in
// the same order, and a change to the arithmetic of one needs the same change in the other.
uint32_t lowest_bit(uint32_t v)
{
    return v & (~v + 1);
}

// Each << ends the line, so an operand must be a whole line; lines made of pieces are joined with
// + or format first.
struct Text {
    std::string s;
    Text& operator<<(const char* line)
    {
        s += line;
        s += '\n';
        return *this;
    }
    Text& operator<<(const std::string& line)
    {
        s += line;
        s += '\n';
        return *this;
    }
};

// Holds one number per pattern, and cuts results at 1,023 characters. The return type copies the
// text out of scratch before the array goes away.
std::string format(const char* pattern, unsigned value)
{
    char scratch[1024];
    std::snprintf(scratch, sizeof scratch, pattern, value);
    return scratch;
}

const char* kDashes = "//-------------------------------------------------------------";

// With several light bits set, the smallest count wins.
int light_count(uint32_t flags)
{
    if (flags & ShaderFlags::Lights1)
        return 1;
    if (flags & ShaderFlags::Lights2)
        return 2;
    if (flags & ShaderFlags::Lights3)
        return 3;
    if (flags & ShaderFlags::Lights4)
        return 4;
    return 0;
}

void write_hlsl(Text& t, uint32_t flags, uint32_t influences, uint32_t bones, uint32_t& mask)
{
    const bool morph = flags & ShaderFlags::VertexMorph;
    const bool skinned = flags & ShaderFlags::VertexSkinned;
    const int lights = light_count(flags);
    const bool toon = flags & ShaderFlags::UvToon;
    const bool reflect = flags & ShaderFlags::UvReflect;
    const bool screen = flags & ShaderFlags::UvScreen;

    t << kDashes << "// VARIABLE" << kDashes;
    // Assigned, not added to, so the caller's old value is lost. These are the parameters declared
    // in every variant; each optional declaration below adds its own bit, and the two must stay in
    // step.
    mask = EffectParamMask::Transform | EffectParamMask::MaterialColour | EffectParamMask::SlideTexture |
           EffectParamMask::VertexExtrusion | EffectParamMask::Fog;
    t << "float4x4 mTransform;            // ワールド・ビュー・射影の変換行列";
    t << "float VertexExtrusion;          // 法線方向への押し出し量";
    t << "float FogParameter[2];          // フォグの傾きと切片";
    t << "float4 FogTransform;            // フォグ深度を取る変換";
    t << "float SlideTextureU;            // テクスチャのずらし量 U";
    t << "float SlideTextureV;            // テクスチャのずらし量 V";
    t << "float4 MaterialDiffuse;         // マテリアルの拡散色";
    t << "float4 MaterialAmbient;         // マテリアルの環境色";
    if (morph) {
        t << "float MorphWeight;              // モーフの重み";
        mask |= EffectParamMask::MorphWeight;
    }
    if (skinned) {
        t << format("float4x4 mBoneMatrixArray[%d];  // ボーン行列パレット", bones);
        mask |= EffectParamMask::Bones;
    }
    // Toon shading needs only LightParameter. ComputeLight would also need LightIsUse,
    // LightIsDirectional and LightColor, which this branch does not declare; that holds together
    // because NormaliseShaderFlags removes the light bits from a toon request.
    if (toon) {
        t << "float4 LightParameter[4];       // ライトの位置または向き";
        mask |= EffectParamMask::Lights;
    } else if (lights > 0) {
        t << "float4 LightAmbient;            // 環境光";
        t << "float4 LightSpecular;           // 鏡面光";
        t << "bool LightIsUse[4];             // ライトの使用";
        t << "bool LightIsDirectional[4];     // 平行光源か";
        t << "float LightAttenuation[4];      // 減衰";
        t << "float4 LightParameter[4];       // ライトの位置または向き";
        t << "float4 LightColor[4];           // ライトの色";
        mask |= EffectParamMask::Lights;
    }
    if (reflect || screen) {
        t << "float4x4 mWorldView;            // ワールド・ビュー変換行列";
        mask |= EffectParamMask::WorldView;
    }
    t << "";

    t << "struct VS_INPUT" << "{";
    t << "    float4 Position     : POSITION;" << "    float3 Normal       : NORMAL;";
    if (skinned)
        t << "    float4 BlendWeights : BLENDWEIGHT;" << "    float4 BlendIndices : BLENDINDICES;";
    else if (morph)
        t << "    float4 TPosition    : POSITION1;" << "    float3 TNormal      : NORMAL1;";
    t << "    float4 Color        : COLOR0;" << "    float2 TexUV        : TEXCOORD0;" << "};" << "";

    t << "struct VS_OUTPUT" << "{";
    t << "    float4 Position : POSITION;" << "    float4 Color    : COLOR0;" << "    float2 TexUV0   : TEXCOORD0;";
    t << "    float3 TexUV1   : TEXCOORD1;" << "    float  Fog      : FOG;" << "};" << "";

    // The vector runs from the light to the vertex, hence the minus sign: direction (0, -1, 0) on
    // normal (0, 1, 0) gives strength 1. A surface facing away gives a negative strength, which
    // max turns into black. No world matrix is applied, so LightParameter must be in the same
    // space as vPosLocal.
    if (lights > 0) {
        t << "float4 ComputeLight( int no, float3 norm, float4 pos )" << "{";
        t << "    if ( !LightIsUse[no] ) return float4( 0, 0, 0, 0 );";
        t << "    float strength;";
        t << "    if ( LightIsDirectional[no] ) strength = -dot( LightParameter[no].xyz, norm );";
        t << "    else strength = -dot( normalize( pos.xyz - LightParameter[no].xyz ), norm );";
        t << "    return max( float4( 0, 0, 0, 1 ), LightColor[no] * strength );" << "}" << "";
    }

    // The pattern yields VertexShader_00 as well, the name that the compile statement at the end
    // of the effect refers to.
    if (skinned)
        t << format("VS_OUTPUT VertexShader_%02d( const VS_INPUT Input )", 0);
    else
        t << "VS_OUTPUT VertexShader_00( const VS_INPUT Input )";
    t << "{";
    t << "    float4 vLightColor = float4( 0, 0, 0, 0 );" << "    float4 vPosLocal;" << "    float4 vPosProj;";
    t << "    float3 vNormWorld;" << "    VS_OUTPUT Output = (VS_OUTPUT)0;";
    if (skinned) {
        t << "    float LastWeight = 1.0;";
        t << "    vPosLocal = float4( 0, 0, 0, 0 );" << "    vNormWorld = float3( 0, 0, 0 );";
        t << "    int4 IndexVector = D3DCOLORtoUBYTE4( Input.BlendIndices );";
        const char* index[4] = {"x", "y", "z", "w"};
        // Weights and indices have four components, so more influences are cut to 4. With 0 the
        // loop would write nothing and leave each position at zero; NormaliseShaderFlags turns
        // such a request into the plain variant.
        const unsigned n = influences > 4 ? 4 : influences;
        for (unsigned i = 0; i < n; ++i) {
            std::string bone = std::string("mBoneMatrixArray[IndexVector.") + index[i] + "]";
            // The last bone takes what the others leave of 1.0, so the weights sum to one whatever
            // the vertex stores there. With three influences and stored weights 0.5 and 0.3, the
            // third bone gets 0.2.
            std::string weight = i + 1 < n ? std::string("Input.BlendWeights.") + index[i] : "LastWeight";
            // A single bone has weight 1, so its product is assigned directly and LastWeight is
            // not read.
            if (n == 1) {
                t << "    vPosLocal = mul( Input.Position, " + bone + " );";
                t << "    vNormWorld = mul( Input.Normal, (float3x3)" + bone + " );";
                break;
            }
            t << "    vPosLocal += mul( Input.Position, " + bone + " ) * " + weight + ";";
            t << "    vNormWorld += mul( Input.Normal, (float3x3)" + bone + " ) * " + weight + ";";
            if (i + 1 < n)
                t << "    LastWeight -= " + weight + ";";
        }
        // Extrusion comes after blending, so it follows the skinned normal. The normal has w = 0
        // and leaves the position's w alone; the projection then puts 1 in its place, while the
        // fog line below still reads vPosLocal with its own w.
        t << "    vPosLocal += float4( vNormWorld, 0 ) * VertexExtrusion;";
        t << "    vPosProj = mul( float4( vPosLocal.xyz, 1 ), mTransform );";
    } else {
        if (morph) {
            // Weight 0 gives the base vertex and 1 the target: from 2 towards 6 with weight 0.25,
            // 2 - (2 - 6) * 0.25 = 3. The normal is blended the same way and is not renormalised.
            t << "    float4 vPosMorph = Input.Position - ( Input.Position - Input.TPosition ) * MorphWeight;";
            t << "    vNormWorld = Input.Normal - ( Input.Normal - Input.TNormal ) * MorphWeight;";
            t << "    vPosLocal = vPosMorph + float4( vNormWorld, 0 ) * VertexExtrusion;";
        } else {
            t << "    vNormWorld = Input.Normal;";
            t << "    vPosLocal = Input.Position + float4( vNormWorld, 0 ) * VertexExtrusion;";
        }
        t << "    vPosProj = mul( vPosLocal, mTransform );";
    }
    t << "    Output.Position = vPosProj;";
    // Depth is the dot product with FogTransform, then slope and offset make it a factor. With
    // slope -0.02 and offset 1.2, depth 10 gives 1, depth 35 gives 0.5 and depth 60 gives 0;
    // saturate holds it there beyond.
    t << "    float FogZ = dot( vPosLocal, FogTransform );";
    t << "    Output.Fog = saturate( FogZ * FogParameter[0] + FogParameter[1] );";
    if (lights == 0) {
        t << "    vLightColor = MaterialDiffuse;";
    } else {
        for (int i = 0; i < lights; ++i)
            t << format("    vLightColor += ComputeLight( %d, vNormWorld, vPosLocal );", static_cast<unsigned>(i));
        // Ambient is a lower bound, not a term of the sum: light 0.1 with ambient 0.3 and diffuse
        // 0.8 gives 0.24. The clamp to 1 comes after the material colour, so several strong lights
        // can still saturate a dark material.
        t << "    vLightColor = max( vLightColor, LightAmbient );";
        t << "    vLightColor = min( vLightColor * MaterialDiffuse, float4( 1, 1, 1, 1 ) );";
    }
    // Alpha comes from the material alone; whatever the lights summed into the fourth component is
    // dropped.
    t << "    Output.Color = float4( vLightColor.rgb, MaterialDiffuse.a );";
    // The texture is laid over the screen: x / w from -1 to 1 becomes u from 0 to 1, and v is
    // flipped because clip y points up. The slide values scale a shift along the view-space normal
    // here instead of scrolling. TexUV1 is not written and keeps the zero from the initialiser.
    if (screen) {
        t << "    float3 vNormView = mul( Input.Normal, (float3x3)mWorldView );";
        t << "    float w = 1.0 / vPosProj.w;";
        t << "    float u = vPosProj.x * w * 0.5 + 0.5;" << "    float v = vPosProj.y * w * -0.5 + 0.5;";
        t << "    Output.TexUV0 = float2( u + vNormView.x * SlideTextureU, v + vNormView.y * SlideTextureV );";
    } else {
        t << "    Output.TexUV0 = Input.TexUV + float2( SlideTextureU, SlideTextureV );";
        // The dot product from -1 to 1 becomes a coordinate from 0 to 1, so a surface at right
        // angles to the light reads the middle, 0.5. The scalar fills all three components of
        // TexUV1.
        if (toon) {
            t << "    Output.TexUV1 = dot( LightParameter[0].xyz, vNormWorld ) * 0.5 + 0.5;";
        } else if (reflect) {
            // Works in view space, where the eye is the origin. The x and y of the reflected
            // vector are mapped to 0 to 1, so one along the view axis hits the centre of the map.
            t << "    float3 vEye = mul( vPosLocal, mWorldView ).xyz;";
            t << "    float3 vNormView = mul( vNormWorld, (float3x3)mWorldView );";
            t << "    Output.TexUV1.xy = reflect( normalize( -vEye ), vNormView ).xy * 0.5 + 0.5;";
        } else {
            t << "    Output.TexUV1.xy = Output.TexUV0;";
        }
    }
    t << "    return Output;" << "}" << "";
    t << "technique Technique00" << "{" << "    pass Pass00" << "    {";
    t << "        VertexShader = compile vs_2_0 VertexShader_00();" << "    }" << "}";
}

// The same shader in GLSL, statement for statement.
void write_glsl(Text& t, uint32_t flags, uint32_t influences)
{
    const bool morph = flags & ShaderFlags::VertexMorph;
    const bool skinned = flags & ShaderFlags::VertexSkinned;
    const int lights = light_count(flags);
    const bool toon = flags & ShaderFlags::UvToon;
    const bool reflect = flags & ShaderFlags::UvReflect;
    const bool screen = flags & ShaderFlags::UvScreen;

    // The GLSL sits in a block comment, so the HLSL compiler skips it. No line written before the
    // closing marker may contain the characters that end a comment. Parameters are used under
    // their HLSL names and are not declared here.
    t << "" << "/*@glsl";
    if (lights > 0) {
        t << "@common";
        t << "vec4 ComputeLight(int no, vec3 norm, vec4 pos)" << "{";
        t << "    if (!LightIsUse[no]) return vec4(0.0);";
        t << "    float strength;";
        t << "    if (LightIsDirectional[no]) strength = -dot(LightParameter[no].xyz, norm);";
        t << "    else strength = -dot(normalize(pos.xyz - LightParameter[no].xyz), norm);";
        t << "    return max(vec4(0.0, 0.0, 0.0, 1.0), LightColor[no] * strength);" << "}";
    }
    t << "@vertex VertexShader_00" << "void main()" << "{";
    t << "    vec4 vLightColor = vec4(0.0);" << "    vec4 vPosLocal;" << "    vec4 vPosProj;" << "    vec3 vNormWorld;";
    // These stand in for the zeroed Output of the HLSL. The screen variant leaves TexUV1 unset, so
    // the zero is what goes out.
    t << "    vec2 TexUV0 = vec2(0.0);" << "    vec3 TexUV1 = vec3(0.0);";
    if (skinned) {
        t << "    float LastWeight = 1.0;";
        t << "    vPosLocal = vec4(0.0);" << "    vNormWorld = vec3(0.0);";
        // D3DCOLORtoUBYTE4 written out: x and z change places and 0 to 1 is scaled back to 0 to
        // 255. The factor lies slightly above 255 because ivec4 truncates: index 3 arrives as 3 /
        // 255 and gives 3.00002, not 2.
        t << "    ivec4 IndexVector = ivec4(a_blendindices.zyxw * 255.001953);";
        const char* index[4] = {"x", "y", "z", "w"};
        const unsigned n = influences > 4 ? 4 : influences;
        for (unsigned i = 0; i < n; ++i) {
            std::string bone = std::string("mBoneMatrixArray[IndexVector.") + index[i] + "]";
            std::string weight = i + 1 < n ? std::string("a_blendweight.") + index[i] : "LastWeight";
            if (n == 1) {
                t << "    vPosLocal = " + bone + " * a_pos;";
                t << "    vNormWorld = mat3(" + bone + ") * a_normal;";
                break;
            }
            t << "    vPosLocal += (" + bone + " * a_pos) * " + weight + ";";
            t << "    vNormWorld += (mat3(" + bone + ") * a_normal) * " + weight + ";";
            if (i + 1 < n)
                t << "    LastWeight -= " + weight + ";";
        }
        t << "    vPosLocal += vec4(vNormWorld, 0.0) * VertexExtrusion;";
        t << "    vPosProj = mTransform * vec4(vPosLocal.xyz, 1.0);";
    } else {
        if (morph) {
            t << "    vec4 vPosMorph = a_pos - (a_pos - a_pos1) * MorphWeight;";
            t << "    vNormWorld = a_normal - (a_normal - a_normal1) * MorphWeight;";
            t << "    vPosLocal = vPosMorph + vec4(vNormWorld, 0.0) * VertexExtrusion;";
        } else {
            t << "    vNormWorld = a_normal;";
            t << "    vPosLocal = a_pos + vec4(vNormWorld, 0.0) * VertexExtrusion;";
        }
        t << "    vPosProj = mTransform * vPosLocal;";
    }
    t << "    d3d_Position = vPosProj;";
    t << "    float FogZ = dot(vPosLocal, FogTransform);";
    t << "    v_fog = clamp(FogZ * FogParameter[0] + FogParameter[1], 0.0, 1.0);";
    if (lights == 0) {
        t << "    vLightColor = MaterialDiffuse;";
    } else {
        for (int i = 0; i < lights; ++i)
            t << format("    vLightColor += ComputeLight(%d, vNormWorld, vPosLocal);", static_cast<unsigned>(i));
        t << "    vLightColor = max(vLightColor, LightAmbient);";
        t << "    vLightColor = min(vLightColor * MaterialDiffuse, vec4(1.0));";
    }
    t << "    v_diffuse = vec4(vLightColor.rgb, MaterialDiffuse.a);";
    if (screen) {
        t << "    vec3 vNormView = mat3(mWorldView) * a_normal;";
        t << "    float w = 1.0 / vPosProj.w;";
        t << "    float u = vPosProj.x * w * 0.5 + 0.5;" << "    float v = vPosProj.y * w * -0.5 + 0.5;";
        t << "    TexUV0 = vec2(u + vNormView.x * SlideTextureU, v + vNormView.y * SlideTextureV);";
    } else {
        t << "    TexUV0 = a_tex0.xy + vec2(SlideTextureU, SlideTextureV);";
        if (toon) {
            // GLSL does not widen a scalar to a vector on assignment, so the constructor is needed
            // where HLSL does without.
            t << "    TexUV1 = vec3(dot(LightParameter[0].xyz, vNormWorld) * 0.5 + 0.5);";
        } else if (reflect) {
            t << "    vec3 vEye = (mWorldView * vPosLocal).xyz;";
            t << "    vec3 vNormView = mat3(mWorldView) * vNormWorld;";
            t << "    TexUV1.xy = reflect(normalize(-vEye), vNormView).xy * 0.5 + 0.5;";
        } else {
            t << "    TexUV1.xy = TexUV0;";
        }
    }
    t << "    v_tex0 = vec4(TexUV0, 0.0, 1.0);" << "    v_tex1 = vec4(TexUV1, 1.0);";
    t << "}" << "@*/";
}

}  // namespace

// Works group by group and keeps the lowest bit of each. The texture-coordinate group has to be
// settled before the colour group is reduced, since toon changes the colour choice.
uint32_t NormaliseShaderFlags(uint32_t flags, uint32_t influences, uint32_t bones)
{
    flags &= ShaderFlags::VertexGroup | ShaderFlags::ColourGroup | ShaderFlags::UvGroup;
    // Vertex group.
    uint32_t vertex = flags & ShaderFlags::VertexGroup;
    // Skinning alone without influences or bones falls back to plain; otherwise the effect would
    // declare an empty bone array or never add up a position.
    if (vertex == 0 || (vertex == ShaderFlags::VertexSkinned && (influences == 0 || bones == 0)))
        vertex = ShaderFlags::VertexPlain;
    vertex = lowest_bit(vertex);
    // Texture-coordinate group, which may change the colour group.
    uint32_t uv = lowest_bit(flags & ShaderFlags::UvGroup);
    uint32_t colour = flags & ShaderFlags::ColourGroup;
    if (uv == 0)
        uv = ShaderFlags::UvPlain;
    // Toon takes its shade from TexUV1, so the light bits go and Unlit comes in: Lights2 with
    // UvToon ends as Unlit with UvToon.
    if (uv == ShaderFlags::UvToon)
        colour = (colour & ~static_cast<uint32_t>(ShaderFlags::Lights1 | ShaderFlags::Lights2 | ShaderFlags::Lights3 |
                                                   ShaderFlags::Lights4)) |
                 ShaderFlags::Unlit;
    // Colour group.
    colour = colour == 0 ? static_cast<uint32_t>(ShaderFlags::Unlit) : lowest_bit(colour);
    return vertex | uv | colour;
}

// The HLSL must come first, with the GLSL comment behind it. Only the HLSL pass sets mask; the
// GLSL reads the same parameters and adds none.
std::string WriteShaderSource(uint32_t flags, uint32_t influences, uint32_t bones, uint32_t& mask)
{
    Text t;
    write_hlsl(t, flags, influences, bones, mask);
    write_glsl(t, flags, influences);
    return t.s;
}
