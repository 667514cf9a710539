// Direct3D 9's texture stages, specular sum, fog blend and alpha test written
// as a GLSL fragment shader per pipeline key. A stage whose texture is not
// bound reads white, so an untextured MODULATE stage gives the vertex colour.
#include "d3d9/ff_pixel.h"

#include <cstring>

namespace shim::d3d9 {

namespace {

// Direct3D's numbers, as the stage and render states carry them.
enum : uint32_t {
    kRsAlphaTestEnable = 15,
    kRsAlphaFunc = 25,
    kRsFogEnable = 28,
    kRsSpecularEnable = 29,

    kTssColorOp = 1,
    kTssColorArg1 = 2,
    kTssColorArg2 = 3,
    kTssAlphaOp = 4,
    kTssAlphaArg1 = 5,
    kTssAlphaArg2 = 6,
    kTssTexCoordIndex = 11,
    kTssColorArg0 = 26,
    kTssAlphaArg0 = 27,
    kTssResultArg = 28,

    kTaDiffuse = 0,
    kTaCurrent = 1,
    kTaTexture = 2,
    kTaTFactor = 3,
    kTaSpecular = 4,
    kTaTemp = 5,
    kTaConstant = 6,
    kTaSelectMask = 0x0F,
    kTaComplement = 0x10,
    kTaAlphaReplicate = 0x20,

    kOpDisable = 1,
    kOpSelectArg1 = 2,
    kOpSelectArg2 = 3,
    kOpModulate = 4,
    kOpModulate2x = 5,
    kOpModulate4x = 6,
    kOpAdd = 7,
    kOpAddSigned = 8,
    kOpAddSigned2x = 9,
    kOpSubtract = 10,
    kOpAddSmooth = 11,
    kOpBlendDiffuseAlpha = 12,
    kOpBlendTextureAlpha = 13,
    kOpBlendFactorAlpha = 14,
    kOpBlendTextureAlphaPm = 15,
    kOpBlendCurrentAlpha = 16,
    kOpPremodulate = 17,
    kOpModulateAlphaAddColor = 18,
    kOpModulateColorAddAlpha = 19,
    kOpModulateInvAlphaAddColor = 20,
    kOpModulateInvColorAddAlpha = 21,
    kOpDotProduct3 = 24,
    kOpMultiplyAdd = 25,
    kOpLerp = 26,

    kCmpNever = 1,
    kCmpLess = 2,
    kCmpEqual = 3,
    kCmpLessEqual = 4,
    kCmpGreater = 5,
    kCmpNotEqual = 6,
    kCmpGreaterEqual = 7,
    kCmpAlways = 8,
};

std::string argument(uint8_t arg, int stage)
{
    std::string value;
    switch (arg & kTaSelectMask) {
    case kTaDiffuse: value = "fx_Diffuse"; break;
    case kTaCurrent: value = "current"; break;
    case kTaTexture: value = "tex" + std::to_string(stage); break;
    case kTaTFactor: value = "ff_TextureFactor"; break;
    case kTaSpecular: value = "fx_Specular"; break;
    case kTaTemp: value = "temp"; break;
    case kTaConstant: value = "ff_StageConstant[" + std::to_string(stage) + "]"; break;
    default: value = "current"; break;
    }
    if (arg & kTaComplement)
        value = "(vec4(1.0) - " + value + ")";
    if (arg & kTaAlphaReplicate)
        value = "vec4(" + value + ".a)";
    return value;
}

// The operation on whole vec4 arguments; the caller takes .rgb or .a.
std::string operation(uint8_t op, const std::string& a0, const std::string& a1, const std::string& a2, int stage)
{
    const std::string tex = "tex" + std::to_string(stage);
    switch (op) {
    case kOpSelectArg1: return a1;
    case kOpSelectArg2: return a2;
    case kOpModulate: return a1 + " * " + a2;
    case kOpModulate2x: return a1 + " * " + a2 + " * 2.0";
    case kOpModulate4x: return a1 + " * " + a2 + " * 4.0";
    case kOpAdd: return a1 + " + " + a2;
    case kOpAddSigned: return a1 + " + " + a2 + " - vec4(0.5)";
    case kOpAddSigned2x: return "(" + a1 + " + " + a2 + " - vec4(0.5)) * 2.0";
    case kOpSubtract: return a1 + " - " + a2;
    case kOpAddSmooth: return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    case kOpBlendDiffuseAlpha: return "ff_Blend8(" + a1 + ", " + a2 + ", fx_Diffuse.a)";
    case kOpBlendTextureAlpha: return "ff_Blend8(" + a1 + ", " + a2 + ", " + tex + ".a)";
    case kOpBlendFactorAlpha: return "ff_Blend8(" + a1 + ", " + a2 + ", ff_TextureFactor.a)";
    case kOpBlendTextureAlphaPm: return a1 + " + " + a2 + " * (1.0 - " + tex + ".a)";
    case kOpBlendCurrentAlpha: return "ff_Blend8(" + a1 + ", " + a2 + ", current.a)";
    case kOpPremodulate: return a1;
    case kOpModulateAlphaAddColor: return a1 + " + vec4(" + a1 + ".a) * " + a2;
    case kOpModulateColorAddAlpha: return a1 + " * " + a2 + " + vec4(" + a1 + ".a)";
    case kOpModulateInvAlphaAddColor: return "vec4(1.0 - " + a1 + ".a) * " + a2 + " + " + a1;
    case kOpModulateInvColorAddAlpha: return "(vec4(1.0) - " + a1 + ") * " + a2 + " + vec4(" + a1 + ".a)";
    case kOpDotProduct3:
        return "vec4(clamp(dot(" + a1 + ".rgb - vec3(0.5), " + a2 + ".rgb - vec3(0.5)) * 4.0, 0.0, 1.0))";
    case kOpMultiplyAdd: return a0 + " + " + a1 + " * " + a2;
    case kOpLerp: return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
    default: return a1;  // bump mapping and unknown operations pass the first argument on
    }
}

bool blends(uint8_t op)
{
    return op == kOpBlendDiffuseAlpha || op == kOpBlendTextureAlpha || op == kOpBlendFactorAlpha ||
           op == kOpBlendCurrentAlpha;
}

// The blending stages mix as the blend unit of an 8-bit target mixes a
// source over what is there (source alpha and its inverse): each value and
// the weight taken to 8 bits, each product x * y rounded as
// (x * y + 128 + (x * y >> 8)) >> 8, the sum saturated; whole numbers below
// 2^24, so float arithmetic is exact. A picture mixed over another in one
// pass is thus, to the byte, the picture blended over the other drawn first.
// The arguments are in [0, 1] (stage results are clamped).
const char* kBlend8 =
    "vec4 ff_Blend8(vec4 over, vec4 under, float weight)\n"
    "{\n"
    "    float w = floor(weight * 255.0 + 0.5);\n"
    "    vec4 p = floor(over * 255.0 + 0.5) * w, q = floor(under * 255.0 + 0.5) * (255.0 - w);\n"
    "    vec4 r = floor((p + 128.0 + floor(p / 256.0)) / 256.0) + floor((q + 128.0 + floor(q / 256.0)) / 256.0);\n"
    "    return min(r, 255.0) / 255.0;\n"
    "}\n";

const char* comparison(uint8_t func)
{
    switch (func) {
    case kCmpNever: return "false";
    case kCmpLess: return "a < ff_AlphaRef";
    case kCmpEqual: return "a == ff_AlphaRef";
    case kCmpLessEqual: return "a <= ff_AlphaRef";
    case kCmpGreater: return "a > ff_AlphaRef";
    case kCmpNotEqual: return "a != ff_AlphaRef";
    case kCmpGreaterEqual: return "a >= ff_AlphaRef";
    default: return "true";
    }
}

// A boxed stage samples its box in texel units, which reads what the whole
// texture would: W and H are powers of two, so t = u * W is exactly the
// coordinate the sampler itself would work out, and the texel indices and
// filter weights are the same numbers. The box's texel (x, y) is the whole
// texture's (x - 1, y - 1) (the offset is added to the integer indices,
// after the weights are taken); outside the box the sampler clamps to its
// zero rim, where the whole texture holds zero too. Wrapping moves t by a
// multiple of W (exact) into [-1, W - 1): the taps around either end of
// that range lie in the zero columns W - 2, W - 1 (the box leaves at least
// two), so which side a rounded boundary falls on makes no difference.
// Clamping keeps t in [0.5, W - 0.5], where both taps of the edge texel are
// that texel, as clamped sampling reads there. An axis whose coordinates the
// draw keeps inside those ranges (kBoxPlainU/V) is sampled as it is.
std::string boxed_sample(const PixelStageKey& k, const std::string& n)
{
    const std::string t = "t" + n, size = "ff_TexSize[" + n + "]";
    std::string s = "    vec2 " + t + " = fx_TexCoord[" + std::to_string(k.texCoord) + "].xy * " + size + ";\n";
    const char* axis[2] = {".x", ".y"};
    const uint8_t clamp[2] = {kBoxClampU, kBoxClampV}, plain[2] = {kBoxPlainU, kBoxPlainV};
    for (int c = 0; c < 2; ++c) {
        const std::string v = t + axis[c], w = size + axis[c];
        if (k.box & plain[c])
            continue;
        if (k.box & clamp[c])
            s += "    " + v + " = clamp(" + v + ", 0.5, " + w + " - 0.5);\n";
        else
            s += "    " + v + " -= " + w + " * floor((" + v + " + 1.0) / " + w + ");\n";
    }
    s += "    vec4 tex" + n + " = textureOffset(ff_Texture" + n + ", " + t + ", ivec2(1));\n";
    return s;
}

}  // namespace

bool PixelPipelineKey::operator<(const PixelPipelineKey& other) const
{
    return std::memcmp(this, &other, sizeof *this) < 0;
}

bool PixelPipelineKey::operator==(const PixelPipelineKey& other) const
{
    return std::memcmp(this, &other, sizeof *this) == 0;
}

PixelPipelineKey MakePixelPipelineKey(const uint32_t* rs, const uint32_t (*ss)[33], const bool textureBound[8])
{
    PixelPipelineKey key;
    std::memset(static_cast<void*>(&key), 0, sizeof key);  // padding too, so keys compare as bytes
    for (int s = 0; s < 8; ++s) {
        const uint32_t* st = ss[s];
        if (st[kTssColorOp] == kOpDisable || st[kTssColorOp] == 0)
            break;
        PixelStageKey& k = key.stages[s];
        k.colorOp = static_cast<uint8_t>(st[kTssColorOp]);
        k.colorArg[0] = static_cast<uint8_t>(st[kTssColorArg0]);
        k.colorArg[1] = static_cast<uint8_t>(st[kTssColorArg1]);
        k.colorArg[2] = static_cast<uint8_t>(st[kTssColorArg2]);
        k.alphaOp = static_cast<uint8_t>(st[kTssAlphaOp]);
        k.alphaArg[0] = static_cast<uint8_t>(st[kTssAlphaArg0]);
        k.alphaArg[1] = static_cast<uint8_t>(st[kTssAlphaArg1]);
        k.alphaArg[2] = static_cast<uint8_t>(st[kTssAlphaArg2]);
        k.resultArg = static_cast<uint8_t>(st[kTssResultArg] == kTaTemp ? kTaTemp : kTaCurrent);
        k.texCoord = static_cast<uint8_t>(st[kTssTexCoordIndex] & 0x7);
        k.textureBound = textureBound[s] ? 1 : 0;
        key.stageCount = static_cast<uint8_t>(s + 1);
    }
    key.alphaFunc = rs[kRsAlphaTestEnable] ? static_cast<uint8_t>(rs[kRsAlphaFunc]) : static_cast<uint8_t>(kCmpAlways);
    if (key.alphaFunc < kCmpNever || key.alphaFunc > kCmpAlways)
        key.alphaFunc = kCmpAlways;
    key.fog = rs[kRsFogEnable] ? 1 : 0;
    key.specular = rs[kRsSpecularEnable] ? 1 : 0;
    return key;
}

std::string FixedFunctionFragmentShader(const PixelPipelineKey& key)
{
    std::string s;
    s += "in vec4 fx_Diffuse;\nin vec4 fx_Specular;\nin vec4 fx_TexCoord[8];\nin float fx_Fog;\n";
    s += "out vec4 fx_Color;\n";
    bool boxed = false;
    for (int i = 0; i < 8; ++i) {
        const bool box = i < key.stageCount && (key.stages[i].box & kBoxed);
        boxed = boxed || box;
        s += std::string(box ? "uniform sampler2DRect ff_Texture" : "uniform sampler2D ff_Texture") + std::to_string(i) +
             ";\n";
    }
    if (boxed) s += "uniform vec2 ff_TexSize[8];\n";
    s += "uniform vec4 ff_TextureFactor;\nuniform vec4 ff_StageConstant[8];\nuniform vec4 ff_FogColor;\n";
    s += "uniform float ff_AlphaRef;\n";
    for (int i = 0; i < key.stageCount; ++i)
        if (blends(key.stages[i].colorOp) || blends(key.stages[i].alphaOp)) {
            s += kBlend8;
            break;
        }
    s += "void main()\n{\n";
    s += "    vec4 current = fx_Diffuse;\n    vec4 temp = vec4(0.0);\n";
    for (int i = 0; i < key.stageCount; ++i) {
        const PixelStageKey& k = key.stages[i];
        const std::string n = std::to_string(i);
        if (k.textureBound && (k.box & kBoxed))
            s += boxed_sample(k, n);
        else if (k.textureBound)
            s += "    vec4 tex" + n + " = texture(ff_Texture" + n + ", fx_TexCoord[" + std::to_string(k.texCoord) +
                 "].xy);\n";
        else
            s += "    vec4 tex" + n + " = vec4(1.0);\n";
        const std::string colour = operation(k.colorOp, argument(k.colorArg[0], i), argument(k.colorArg[1], i),
                                             argument(k.colorArg[2], i), i);
        const std::string alpha = k.alphaOp == kOpDisable || k.alphaOp == 0
                                      ? std::string("current")
                                      : operation(k.alphaOp, argument(k.alphaArg[0], i), argument(k.alphaArg[1], i),
                                                  argument(k.alphaArg[2], i), i);
        const char* target = k.resultArg == kTaTemp ? "temp" : "current";
        s += "    {\n        vec3 rgb = (" + colour + ").rgb;\n        float a = (" + alpha + ").a;\n";
        s += std::string("        ") + target + " = clamp(vec4(rgb, a), 0.0, 1.0);\n    }\n";
    }
    s += "    vec4 colour = current;\n";
    if (key.specular)
        s += "    colour.rgb = clamp(colour.rgb + fx_Specular.rgb, 0.0, 1.0);\n";
    s += FogAndAlphaTest(key);
    s += "}\n";
    return s;
}

std::string FogAndAlphaTest(const PixelPipelineKey& key)
{
    std::string s;
    if (key.fog)
        s += "    colour.rgb = mix(ff_FogColor.rgb, colour.rgb, clamp(fx_Fog, 0.0, 1.0));\n";
    if (key.alphaFunc != kCmpAlways) {
        s += "    float a = floor(clamp(colour.a, 0.0, 1.0) * 255.0 + 0.5);\n";
        s += std::string("    if (!(") + comparison(key.alphaFunc) + ")) discard;\n";
    }
    s += "    fx_Color = colour;\n";
    return s;
}

void ColorToVec4(uint32_t argb, float out[4])
{
    out[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(argb & 0xFF) / 255.0f;
    out[3] = static_cast<float>(argb >> 24) / 255.0f;
}

}  // namespace shim::d3d9
