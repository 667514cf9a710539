//-------------------------------------------------------------
// DID_BIC_FX: bicubic stretch of the virtual screen.
//
// The quad carries eight texture coordinates: the texels 1.5 and 0.5 to
// the left of the pixel's sample point, each at 1.5 and 0.5 above and 0.5
// and 1.5 below it. The two columns to the right are reached by stepping
// d2u.x (two texels) from them, so 16 point-sampled taps cover the 4 x 4
// neighbourhood. The weights are Catmull-Rom's, from the sample point's
// place between the texel centres. ("cubic" after the GLSL block's
// function names that filter, so that a device may work the pixels out
// otherwise.)
//-------------------------------------------------------------
float4 vSize;  // texture size in texels (width, height, 0, 0)
float4 d2u;    // two texels across (2 / width, 0, 0, 0)

sampler Source : register(s0);

struct PS_INPUT
{
    float2 T0 : TEXCOORD0;
    float2 T1 : TEXCOORD1;
    float2 T2 : TEXCOORD2;
    float2 T3 : TEXCOORD3;
    float2 T4 : TEXCOORD4;
    float2 T5 : TEXCOORD5;
    float2 T6 : TEXCOORD6;
    float2 T7 : TEXCOORD7;
};

float4 CubicWeights(float t)
{
    float t2 = t * t;
    float t3 = t2 * t;
    return float4(-0.5 * t3 + t2 - 0.5 * t,
                  1.5 * t3 - 2.5 * t2 + 1.0,
                  -1.5 * t3 + 2.0 * t2 + 0.5 * t,
                  0.5 * t3 - 0.5 * t2);
}

float4 CubicRow(float2 left, float2 nearLeft, float4 w)
{
    float2 across = float2(d2u.x, 0.0);
    return w.x * tex2D(Source, left) + w.y * tex2D(Source, nearLeft)
         + w.z * tex2D(Source, left + across) + w.w * tex2D(Source, nearLeft + across);
}

float4 BicubicPS(PS_INPUT input) : COLOR0
{
    float2 at = input.T5 + 0.5 / vSize.xy;
    float2 f = frac(at * vSize.xy - 0.5);
    float4 wx = CubicWeights(f.x);
    float4 wy = CubicWeights(f.y);
    float4 c = wy.x * CubicRow(input.T0, input.T4, wx)
             + wy.y * CubicRow(input.T1, input.T5, wx)
             + wy.z * CubicRow(input.T2, input.T6, wx)
             + wy.w * CubicRow(input.T3, input.T7, wx);
    return saturate(c);
}

technique TShader
{
    pass P0
    {
        PixelShader = compile ps_2_0 BicubicPS();
    }
}

/*@glsl
@fragment BicubicPS cubic
vec4 CubicWeights(float t)
{
    float t2 = t * t;
    float t3 = t2 * t;
    return vec4(-0.5 * t3 + t2 - 0.5 * t,
                1.5 * t3 - 2.5 * t2 + 1.0,
                -1.5 * t3 + 2.0 * t2 + 0.5 * t,
                0.5 * t3 - 0.5 * t2);
}

vec4 CubicRow(vec2 left, vec2 nearLeft, vec4 w)
{
    vec2 across = vec2(d2u.x, 0.0);
    return w.x * texture(Source, left) + w.y * texture(Source, nearLeft)
         + w.z * texture(Source, left + across) + w.w * texture(Source, nearLeft + across);
}

void main()
{
    vec2 at = v_tex5.xy + 0.5 / vSize.xy;
    vec2 f = fract(at * vSize.xy - 0.5);
    vec4 wx = CubicWeights(f.x);
    vec4 wy = CubicWeights(f.y);
    vec4 c = wy.x * CubicRow(v_tex0.xy, v_tex4.xy, wx)
           + wy.y * CubicRow(v_tex1.xy, v_tex5.xy, wx)
           + wy.z * CubicRow(v_tex2.xy, v_tex6.xy, wx)
           + wy.w * CubicRow(v_tex3.xy, v_tex7.xy, wx);
    o_color = clamp(c, 0.0, 1.0);
}
@*/
