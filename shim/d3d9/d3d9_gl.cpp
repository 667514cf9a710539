// The OpenGL 3.3 core back end of the Direct3D 9 stand-in, through SDL2.
//
// Conventions that make OpenGL draw what Direct3D 9 draws:
// - Every GL texture holds its rows top first, like Direct3D memory; targets
//   are framebuffer objects drawn without a flip, so GL's y equals Direct3D's
//   row. The back buffer is such a target, blitted flipped to the window at
//   Present.
// - Direct3D 9 puts pixel centres on integer coordinates, GL at +0.5: a
//   pre-transformed vertex (x, y) lands at GL window (x + 0.5, y + 0.5).
// - Pre-transformed draws use the whole target as GL viewport and clip to the
//   Direct3D viewport with the scissor; Clear fills the viewport rectangle.
// - The fixed-function texture stages, alpha test, fog and specular sum are
//   GLSL generated per pipeline key (d3d9/ff_pixel.h) and cached with the
//   vertex stage of the draw's layout; blending, colour mask, culling and
//   the depth test are GL state. Depth surfaces are GL depth textures,
//   attached to the target's framebuffer while z is on.
// - An effect pass replaces the vertex stage, the pixel stage or both with
//   its GLSL blocks (conventions in d3dx/effect_source.h), glued to the
//   fixed-function names; its parameters are uniforms sent at every draw.
// - Consecutive triangle draws without an effect that read the same state
//   (layout, target, viewport, transforms, textures, every render, stage and
//   sampler state) are gathered into one GL draw of a triangle list. Every
//   other entry point draws the gathered triangles first, so nothing can
//   see them late. Vertices stream into one buffer, written unsynchronised
//   and re-allocated when full, so a draw never waits for the ones before it.
#include <SDL2/SDL.h>
#include <GL/glcorearb.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "d3d9/d3d9_device.h"
#include "d3d9/ff_pixel.h"
#include "d3d9/x11_present.h"
#include "d3d9/soft_cubic.h"
#include "d3d9/soft_compose.h"
#include "d3d9/soft_stretch.h"
#include "d3dx/effect_pass.h"
#include "shim_hooks.h"
#include "win32/dialog_model.h"
#include "win32/sdl_window_link.h"

namespace shim::d3d9 {

namespace {

#define TAV_GL_FUNCTIONS(X)                                                                 \
    X(PFNGLGENTEXTURESPROC, glGenTextures)                                                  \
    X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                                            \
    X(PFNGLBINDTEXTUREPROC, glBindTexture)                                                  \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                                                    \
    X(PFNGLTEXSUBIMAGE2DPROC, glTexSubImage2D)                                              \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                                              \
    X(PFNGLTEXPARAMETERFVPROC, glTexParameterfv)                                            \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                                              \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                                          \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                                    \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                                          \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                                \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)                            \
    X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)                                          \
    X(PFNGLREADPIXELSPROC, glReadPixels)                                                    \
    X(PFNGLPIXELSTOREIPROC, glPixelStorei)                                                  \
    X(PFNGLVIEWPORTPROC, glViewport)                                                        \
    X(PFNGLSCISSORPROC, glScissor)                                                          \
    X(PFNGLENABLEPROC, glEnable)                                                            \
    X(PFNGLDISABLEPROC, glDisable)                                                          \
    X(PFNGLCLEARCOLORPROC, glClearColor)                                                    \
    X(PFNGLCLEARPROC, glClear)                                                              \
    X(PFNGLCOLORMASKPROC, glColorMask)                                                      \
    X(PFNGLBLENDEQUATIONSEPARATEPROC, glBlendEquationSeparate)                              \
    X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)                                      \
    X(PFNGLBLENDCOLORPROC, glBlendColor)                                                    \
    X(PFNGLCULLFACEPROC, glCullFace)                                                        \
    X(PFNGLFRONTFACEPROC, glFrontFace)                                                      \
    X(PFNGLCREATESHADERPROC, glCreateShader)                                                \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                                                \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                                              \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                                  \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                                        \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                                                \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                              \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                                                \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                                  \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                                \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                                      \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                              \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                                    \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                                    \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                                      \
    X(PFNGLUNIFORM1FPROC, glUniform1f)                                                      \
    X(PFNGLUNIFORM2FPROC, glUniform2f)                                                      \
    X(PFNGLUNIFORM3FPROC, glUniform3f)                                                      \
    X(PFNGLUNIFORM4FPROC, glUniform4f)                                                      \
    X(PFNGLUNIFORM4FVPROC, glUniform4fv)                                                    \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                                        \
    X(PFNGLUNIFORM1FVPROC, glUniform1fv)                                                    \
    X(PFNGLUNIFORM2FVPROC, glUniform2fv)                                                    \
    X(PFNGLUNIFORM3FVPROC, glUniform3fv)                                                    \
    X(PFNGLUNIFORM1IVPROC, glUniform1iv)                                                    \
    X(PFNGLUNIFORM2IVPROC, glUniform2iv)                                                    \
    X(PFNGLUNIFORM3IVPROC, glUniform3iv)                                                    \
    X(PFNGLUNIFORM4IVPROC, glUniform4iv)                                                    \
    X(PFNGLUNIFORMMATRIX2FVPROC, glUniformMatrix2fv)                                        \
    X(PFNGLUNIFORMMATRIX3FVPROC, glUniformMatrix3fv)                                        \
    X(PFNGLUNIFORMMATRIX2X3FVPROC, glUniformMatrix2x3fv)                                    \
    X(PFNGLUNIFORMMATRIX3X2FVPROC, glUniformMatrix3x2fv)                                    \
    X(PFNGLUNIFORMMATRIX2X4FVPROC, glUniformMatrix2x4fv)                                    \
    X(PFNGLUNIFORMMATRIX4X2FVPROC, glUniformMatrix4x2fv)                                    \
    X(PFNGLUNIFORMMATRIX3X4FVPROC, glUniformMatrix3x4fv)                                    \
    X(PFNGLUNIFORMMATRIX4X3FVPROC, glUniformMatrix4x3fv)                                    \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                                          \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)                                    \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                                          \
    X(PFNGLFLUSHPROC, glFlush)                                                              \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                                                    \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                                              \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                                                    \
    X(PFNGLBUFFERDATAPROC, glBufferData)                                                    \
    X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                                              \
    X(PFNGLMAPBUFFERRANGEPROC, glMapBufferRange)                                            \
    X(PFNGLUNMAPBUFFERPROC, glUnmapBuffer)                                                  \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                                  \
    X(PFNGLVERTEXATTRIBIPOINTERPROC, glVertexAttribIPointer)                                \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)                          \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray)                        \
    X(PFNGLVERTEXATTRIB4FPROC, glVertexAttrib4f)                                            \
    X(PFNGLDRAWARRAYSPROC, glDrawArrays)                                                    \
    X(PFNGLGETSTRINGPROC, glGetString)                                                      \
    X(PFNGLGETINTEGERVPROC, glGetIntegerv)                                                  \
    X(PFNGLGETERRORPROC, glGetError)                                                        \
    X(PFNGLDEPTHMASKPROC, glDepthMask)                                                      \
    X(PFNGLDEPTHFUNCPROC, glDepthFunc)                                                      \
    X(PFNGLCLEARDEPTHPROC, glClearDepth)                                                    \
    X(PFNGLDRAWBUFFERPROC, glDrawBuffer)                                                    \
    X(PFNGLREADBUFFERPROC, glReadBuffer)                                                    \
    X(PFNGLFENCESYNCPROC, glFenceSync)                                                      \
    X(PFNGLCLIENTWAITSYNCPROC, glClientWaitSync)                                            \
    X(PFNGLDELETESYNCPROC, glDeleteSync)

struct GL {
#define TAV_GL_MEMBER(type, name) type name = nullptr;
    TAV_GL_FUNCTIONS(TAV_GL_MEMBER)
#undef TAV_GL_MEMBER
    bool Load()
    {
#define TAV_GL_LOAD(type, name)                                                 \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));                \
    if (!name) {                                                                \
        std::fprintf(stderr, "d3d9 (OpenGL): no entry point %s\n", #name);      \
        return false;                                                           \
    }
        TAV_GL_FUNCTIONS(TAV_GL_LOAD)
#undef TAV_GL_LOAD
        return true;
    }
};

// Vertex attribute locations shared by every generated program.
enum {
    kPos = 0,
    kNormal = 1,
    kDiffuse = 2,
    kSpecular = 3,
    kTex0 = 4,  // to 11
    kPos1 = 12,
    kNormal1 = 13,
    kBlendWeight = 14,
    kBlendIndices = 15,
    kAttribCount = 16
};

struct Attrib {
    int location;
    GLint size;
    GLenum type;
    GLboolean normalized;
    UINT offset;
};

// A draw's vertex attributes, held in place: working one out, copying it
// and keeping it allocate nothing.
struct Layout {
    bool valid = false;
    bool rhw = false;
    int count = 0;
    Attrib attribs[kAttribCount] = {};
    // A second element for a location replaces the first (as a second
    // pointer for the same GL attribute would).
    void add(const Attrib& a)
    {
        for (int i = 0; i < count; ++i)
            if (attribs[i].location == a.location) {
                attribs[i] = a;
                return;
            }
        if (count < kAttribCount) attribs[count++] = a;
    }
    const Attrib* begin() const { return attribs; }
    const Attrib* end() const { return attribs + count; }
};

Layout layout_of(const DrawCall& call)
{
    Layout l;
    if (call.decl) {
        for (const D3DVERTEXELEMENT9& e : call.decl->elements) {
            if (e.Stream == 0xFF) break;
            if (e.Stream != 0) continue;
            int loc = -1;
            switch (e.Usage) {
            case D3DDECLUSAGE_POSITION: if (e.UsageIndex == 0) loc = kPos; if (e.UsageIndex == 1) loc = kPos1; break;
            case D3DDECLUSAGE_POSITIONT: loc = kPos; l.rhw = true; break;
            case D3DDECLUSAGE_NORMAL: if (e.UsageIndex == 0) loc = kNormal; if (e.UsageIndex == 1) loc = kNormal1; break;
            case D3DDECLUSAGE_BLENDWEIGHT: if (e.UsageIndex == 0) loc = kBlendWeight; break;
            case D3DDECLUSAGE_BLENDINDICES: if (e.UsageIndex == 0) loc = kBlendIndices; break;
            case D3DDECLUSAGE_COLOR:
                if (e.UsageIndex == 0) loc = kDiffuse;
                if (e.UsageIndex == 1) loc = kSpecular;
                break;
            case D3DDECLUSAGE_TEXCOORD: if (e.UsageIndex < 8) loc = kTex0 + e.UsageIndex; break;
            default: break;
            }
            if (loc < 0) continue;
            Attrib a{loc, 4, GL_FLOAT, GL_FALSE, e.Offset};
            switch (e.Type) {
            case D3DDECLTYPE_FLOAT1: a.size = 1; break;
            case D3DDECLTYPE_FLOAT2: a.size = 2; break;
            case D3DDECLTYPE_FLOAT3: a.size = 3; break;
            case D3DDECLTYPE_FLOAT4: a.size = 4; break;
            case D3DDECLTYPE_D3DCOLOR: a.size = GL_BGRA; a.type = GL_UNSIGNED_BYTE; a.normalized = GL_TRUE; break;
            case D3DDECLTYPE_UBYTE4: a.type = GL_UNSIGNED_BYTE; break;
            case D3DDECLTYPE_UBYTE4N: a.type = GL_UNSIGNED_BYTE; a.normalized = GL_TRUE; break;
            case D3DDECLTYPE_SHORT2: a.size = 2; a.type = GL_SHORT; break;
            case D3DDECLTYPE_SHORT4: a.type = GL_SHORT; break;
            default: continue;
            }
            l.add(a);
        }
        l.valid = true;
        return l;
    }
    const FvfLayout f = DecodeFvf(call.fvf);
    if (f.position < 0) return l;
    l.valid = true;
    l.rhw = f.rhw;
    l.add({kPos, f.rhw ? 4 : 3, GL_FLOAT, GL_FALSE, static_cast<UINT>(f.position)});
    if (f.blendWeights > 0) {
        // XYZB1..5: the weights follow the position; with a LASTBETA flag the
        // last of them holds the four bone indices.
        int weights = f.blendWeights;
        const UINT at = static_cast<UINT>(f.position) + 12;
        if (call.fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) {
            --weights;
            const UINT indices = at + 4 * static_cast<UINT>(weights);
            if (call.fvf & D3DFVF_LASTBETA_D3DCOLOR)
                l.add({kBlendIndices, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, indices});
            else
                l.add({kBlendIndices, 4, GL_UNSIGNED_BYTE, GL_FALSE, indices});
        }
        if (weights > 0) l.add({kBlendWeight, std::min(weights, 4), GL_FLOAT, GL_FALSE, at});
    }
    if (f.normal >= 0) l.add({kNormal, 3, GL_FLOAT, GL_FALSE, static_cast<UINT>(f.normal)});
    if (f.diffuse >= 0) l.add({kDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, static_cast<UINT>(f.diffuse)});
    if (f.specular >= 0)
        l.add({kSpecular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, static_cast<UINT>(f.specular)});
    for (int i = 0; i < f.texCount; ++i)
        l.add({kTex0 + i, f.texSize[i], GL_FLOAT, GL_FALSE, static_cast<UINT>(f.tex[i])});
    return l;
}

GLenum blend_factor(DWORD b)
{
    switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
    }
}

GLenum blend_op(DWORD op)
{
    switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

GLenum depth_func(DWORD f)
{
    switch (f) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

GLint wrap_mode(DWORD a)
{
    switch (a) {
    case D3DTADDRESS_MIRROR:
    case D3DTADDRESS_MIRRORONCE: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
    }
}

// A built program; id 0 when it did not build (its draws are skipped).
struct Program {
    GLuint id = 0;
    GLint rt = -1, vp = -1, depth = -1, world = -1, view = -1, proj = -1, fog = -1, fogColor = -1, alphaRef = -1,
          tfactor = -1, constant = -1, texSize = -1;
    bool effectPixels = false;   // the fragment stage is the effect's
    std::vector<GLint> params;   // effect programs: the uniform of each parameter
};

// The sampling state last given to a GL texture.
struct SamplerKey {
    DWORD mag = ~0u, min = ~0u, u = ~0u, v = ~0u, border = 0;
    bool operator==(const SamplerKey&) const = default;
};

class GLBackend final : public BackendImpl {
public:
    ~GLBackend() override;
    bool Open(HWND window, const D3DPRESENT_PARAMETERS& params) override;
    bool UsesGpu() const override { return true; }
    void Upload(Surface& s) override;
    void UploadRows(Surface& s, PictureBands& bands) override;
    void Download(Surface& s) override;
    void Forget(Surface& s) override;
    bool Clear(Surface& target, const RECT& rect, D3DCOLOR color) override;
    bool ClearWhole(Surface& target, D3DCOLOR color) override;
    bool ClearDepth(Surface& depth, const RECT& rect, float z) override;
    void Draw(const DrawCall& call) override;
    bool Stretch(Surface& src, const RECT& from, Surface& dst, const RECT& to, bool linear) override;
    void Present(Surface& backBuffer, const RECT& src, const RECT& dst, bool unchanged,
                 const std::vector<RECT>* damage) override;
    void Clip(const RECT* r) override;
    // The window's menu bar (pixels top row first) over its top bar_px rows.
    void DrawBarStrip(const std::vector<uint32_t>& argb, int w, int h, int ww, int wh, int bar_px);
    GLuint barTexture_ = 0, barFbo_ = 0;
    // Where Compose draws: the window (0), or while a window nobody sees is
    // read, a framebuffer of the window's size (a headless window's own
    // surface keeps the size it was made at).
    GLuint composeTarget_ = 0;
    GLuint windowTexture_ = 0, windowFbo_ = 0;
    int windowFboW_ = 0, windowFboH_ = 0;
    void UseWindowFbo(int ww, int wh);
    // The last frame again, dimmed, with a picture (a dialog) over it at
    // (x, y) of the window; presented at once.
    bool ShowOverlay(const uint32_t* argb, int w, int h, int x, int y);
    bool WindowImage(std::vector<uint32_t>& argb, int& width, int& height) override;
    std::string Renderer() const override { return renderer_; }
    bool ReadTexels(Surface& s, PixelBytes& rgba, UINT& width, UINT& height) override;
    void WriteBox(Surface& target, const RECT& box, const uint32_t* rgba) override;
    GLuint texelFbo_ = 0;  // the framebuffer a texture is read from (ReadingTexture)
    // Runs `use` with the surface's texture as the framebuffer read from (a
    // box's is a rectangle texture, its texels inside a one-texel rim); the
    // framebuffer read from before is bound again after.
    template <class Use>
    void ReadingTexture(const Surface& s, Use&& use);
    void ForgetPass(uint64_t id) override;
    size_t ProgramCount() const override { return programs_.size(); }
    uint64_t TargetChanges() const override { return targetChanges_; }
    uint64_t WindowBoxesPut() const override { return boxesPut_; }
    uint64_t StretchesOnCpu() const override { return cpuStretches_; }
    uint64_t PicturesCopied() const override { return picturesCopied_; }

private:
    void MakeCurrent();
    // False for a window of our own (never shown), a hidden or minimised one
    // and any window of a display that shows nothing (offscreen, dummy).
    bool WindowShown() const;
    // The frame in framebuffer `fbo` (0: none, black) onto the window's back
    // buffer as Present shows it, with the menu bar; not yet swapped.
    void Compose(GLuint fbo, const RECT& src, const RECT& dst);
    // Where Compose puts the picture src in a window of ww x wh drawable
    // pixels under a menu bar bar_px high (over the picture when bar_over).
    RECT Placement(const RECT& src, const RECT& dst, int ww, int wh, int bar_px, bool bar_over) const;
    // The window's back buffer to the screen: swapped, or where the window
    // system can show a part of it, copied as it is (it then stays what the
    // window shows).
    void ShowWindow(int ww, int wh);
    // Only the boxes of `damage` composed again and shown; false (nothing
    // done) when the picture is scaled or lies under the menu bar.
    bool ShowDamage(GLuint fbo, const RECT& src, const RECT& dst, int ww, int wh, int bar_px, bool bar_over,
                    const std::vector<RECT>& damage);
    // The menu bar's height in drawable pixels of a window wh of them high.
    int BarPixels(bool has_bar, int bar_h, int wh) const;
    // On a software rasterizer a swap sends the whole window's pixels to the
    // window system, and a changed frame changes little of them. Where GLX
    // can show a rectangle of the back buffer (GLX_MESA_copy_sub_buffer), a
    // frame shows only its changed boxes and the back buffer keeps the rest.
    void FindSubBufferCopy();
    bool SoftwareRenderer() const;
    using GlxCopySubBuffer = void (*)(void* display, unsigned long drawable, int x, int y, int w, int h);
    using GlxCurrentDisplay = void* (*)();
    using GlxCurrentDrawable = unsigned long (*)();
    GlxCopySubBuffer copySubBuffer_ = nullptr;
    GlxCurrentDisplay glxDisplay_ = nullptr;
    GlxCurrentDrawable glxDrawable_ = nullptr;
    // Changed boxes read back from the frame and put into the X11 window by
    // us (x11_present.h) instead of drawn into the window's back buffer and
    // copied from there; made at the first frame shown. While x11Stale_, the
    // window shows pixels the back buffer has not got: it is composed whole
    // again before it is read or shown.
    //
    // The whole window composed so, where the picture is not scaled and the
    // menu bar, if any, lies above it in a strip of as many pixels as it
    // covers (else false: drawn).
    bool ComposeX11(GLuint fbo, const RECT& src, const RECT& dst, int ww, int wh, const std::vector<uint32_t>& bar,
                    int bar_w, int bar_h, int bar_px, bool bar_over);
    // The canvas for a band of rows of a window of ww x wh (null: frames
    // are not shown so).
    uint32_t* X11Canvas(int ww, int wh);
    // Boxes `from` of the framebuffer read into the canvas at `shown` (as
    // far as they lie in the window) and put into the window a band of
    // kBandRows rows at a time: the canvas is a band, not the window (8 MB
    // at 1920 x 1080). With `whole`, every band is put whole: black where
    // no box lies, the bar's top bar_px rows over it. False (and the X
    // window let go of) after an X error.
    bool PutX11(GLuint fbo, const std::vector<RECT>& from, const std::vector<RECT>& shown, int ww, int wh,
                bool whole, const std::vector<uint32_t>& bar = {}, int bar_px = 0);
    std::unique_ptr<X11Window> x11_;
    bool x11Tried_ = false, x11Stale_ = false;
    uint64_t boxesPut_ = 0;
    // The last frame composed again and read back, top row first.
    bool ReadComposed(std::vector<uint32_t>& argb, int& ww, int& wh);
    // The window's back buffer, bottom row first.
    void ReadWindow(std::vector<uint32_t>& rows, int ww, int wh);
    // TAV_D3D9_FRAME_CHECK: the window after ShowDamage against the whole
    // frame composed again; a difference is reported on stderr.
    void CheckWindow(GLuint fbo, const RECT& src, const RECT& dst, int ww, int wh);
    bool windowCheck_ = false;
    // A filtered stretch of a copy worked out on the CPU (software renderer).
    bool softStretch_ = false;
    bool StretchOnCpu(const DrawCall& call, const Layout& layout);
    bool CubicOnCpu(const DrawCall& call, const Layout& layout);
    // The sampler unit of a cubic filter's one sampler (-1: none, or more
    // than one), and the texture it reads in a draw.
    static int CubicUnit(const fx::EffectPass& pass);
    static const Surface* CubicSource(const DrawCall& call);
    // What the renderer's sampling does along each axis of a stretch, learned
    // with probe pictures the second time a quad is drawn (its vertices but
    // their colour, the texture's and the target's sizes, the addressing);
    // `ok` false before, or when it could not be learned: the stretch is left
    // to the renderer.
    struct LearnedStretch {
        std::vector<uint8_t> key;
        bool tried = false;
        bool ok = false;
        soft::StretchAxis x, y;
    };
    const LearnedStretch& LearnStretch(const DrawCall& call, const Layout& layout, const soft::StretchWrite& write,
                                       const double edge[2][2], const double coord[2][2]);
    std::vector<LearnedStretch> learned_;
    bool probing_ = false;
    std::vector<uint32_t> stretchIn_, stretchOut_;
    soft::StretchScratch stretchMix_;
    soft::CubicScratch cubicMix_;
    uint64_t cpuStretches_ = 0;
    // An opaque picture laid one texel to a pixel over a large area, copied
    // into the target instead of drawn (software renderer): its shading
    // costs some 10 ns a pixel there, the copy a fraction of that.
    bool pictureCopy_ = false;
    bool CopyPicture(const DrawCall& call, const Layout& layout);
    uint64_t picturesCopied_ = 0;
    // Texel storage: a picture whose every texel is grey keeps grey and
    // alpha (two bytes a texel), one that is white throughout keeps alpha
    // alone (one byte), each swizzled back so that sampling reads exactly
    // what the four bytes would give. Only an uploaded picture is kept so;
    // anything drawn into or copied out of a texture first makes it RGBA8
    // again (Unpack).
    enum Packing : uint8_t { kRgba = 0, kGreyAlpha = 1, kWhiteAlpha = 2 };
    // How an A8R8G8B8 picture of `rows` rows, `step` bytes apart, can be kept.
    static Packing PackingOf(const uint8_t* top, ptrdiff_t step, UINT width, UINT rows);
    // The texture (made with `packing` storage if it is made here).
    void EnsureTexture(Surface& s, Packing packing = kRgba);
    // Gives the texture bound to `target` storage in `packing` of the
    // surface's size (its box's with the rim for a rectangle texture).
    void TextureStorage(const Surface& s, Packing packing, GLenum target = GL_TEXTURE_2D);
    // Boxes (Surface::glBoxed). Most pictures sit at the origin of a canvas
    // of powers of two with zero texels around them, and a software
    // rasterizer keeps (and zeroes) every texel of a texture's storage: such
    // a picture keeps only its box. The fixed-function stages sample it as
    // they would the whole texture (ff_pixel.cpp, boxed_sample); any other
    // use makes it whole first (Unbox).
    // The box [0, cw) x [0, ch) outside which the picture's words are zero;
    // false when keeping it would not pay or cannot be sampled so (a size
    // that is no power of two, fewer than two zero columns or rows left).
    // One look at the picture's bands before any texel is sent: how it can
    // be kept (PackingOf over all its rows) and whether it keeps a box (true,
    // with the box in cw, ch). Stops reading as soon as neither can change.
    static bool Survey(const Surface& s, PictureBands& bands, Packing& packing, UINT& cw, UINT& ch);
    void UploadBoxed(Surface& s, PictureBands& bands, Packing packing, UINT cw, UINT ch);
    void Unbox(Surface& s);
    // Whether a stage with these sampler states can sample a box.
    static bool BoxSamples(const DWORD* samplerStates);
    // Deletes the surface's texture and framebuffer.
    void DropTexture(Surface& s);
    std::vector<uint32_t> zeros_, boxRows_;
    // A framebuffer to draw into: the texture stored as RGBA8.
    void EnsureFramebuffer(Surface& s);
    // A framebuffer on the texture as it is stored (to read it back).
    void AttachFramebuffer(Surface& s);
    // Moves a packed texture's texels into RGBA8 storage.
    void Unpack(Surface& s);
    // The rows of a picture UploadRows chose to keep packed.
    void UploadPacked(Surface& s, PictureBands& bands);
    // Rows y..y+rows-1 of the bound read framebuffer, `width` texels wide
    // from column x and stored as `packing` says, as A8R8G8B8 words (`argb`
    // holds width x rows of them).
    void ReadRows(UINT width, Packing packing, UINT y, UINT rows, uint32_t* argb, UINT x = 0);
    // Words packed over themselves from the front as `packing` stores them.
    static void PackWords(uint32_t* words, size_t count, Packing packing);
    void EnsureDepth(Surface& s);
    void AttachDepth(Surface& target, Surface* depth);
    // `opaque`: the draw's alpha is 1 everywhere (OpaqueDraw), so an alpha
    // test that 1 passes is left out of its program.
    const Program* ProgramFor(const DrawCall& call, const Layout& layout, bool opaque);
    // Whether every pixel of a fixed-function draw leaves the texture stages
    // with alpha 1 and its blend then writes the source unchanged: such a
    // draw is drawn with blending off, which gives the same pixels and lets
    // a software rasterizer take its fast path for plain textured quads.
    // With `texelsOpaque`, the texels the stages read are taken as opaque
    // (the caller has made sure for the pixels it draws so).
    bool OpaqueDraw(const DrawCall& call, const Layout& layout, bool texelsOpaque = false) const;
    bool DrawsOpaque(const DrawCall& call) override { return OpaqueDraw(call, LayoutFor(call)); }
    RECT InkBox(const DrawCall& call, const RECT& box) override;
    // A pre-transformed upright rectangle whose one texture stage's
    // coordinates follow its corners: its edges on the target (edge[axis][0
    // low, 1 high]) and the coordinates there (coord, the same).
    // `set`: the texture coordinate set mapped (-1: stage 0's).
    bool QuadMapping(const DrawCall& call, const Layout& layout, double edge[2][2], double coord[2][2],
                     int set = -1) const;
    bool TexelsOpaque(const Surface& s, const RECT& texels) const override;
    // Whether a blended draw leaves the target as it was where its texels
    // have alpha 0 (a stage alpha that is the texel's alpha times the rest,
    // a source-alpha blend).
    bool ClearSkips(const DrawCall& call) const;
    // A large picture on a pre-transformed axis-aligned rectangle with one
    // texture stage: its pixels in parts (runs of cells of a grid on the
    // target) that read opaque texels alone (drawn unblended when `opaque`),
    // clear texels alone (left out when `skip`) and the rest (blended).
    // False when nothing is to be gained.
    struct Run {
        RECT rect;
        bool opaque;
    };
    bool PlanRect(const DrawCall& call, const Layout& layout, bool opaque, bool skip, std::vector<Run>& runs) const;
    std::vector<Run> runs_;
    // Whether every texel stage `stage` can read for the draw (from the
    // range of its texture coordinates, its filter and addressing) has
    // alpha 255.
    bool SampledOpaque(const DrawCall& call, const Layout& layout, int stage) const;
    bool PointOneToOne(const DrawCall& call, const Layout& layout, int stage, const double lo[2],
                       const double hi[2], long seen[2][2]) const;
    // The range of the stage's coordinates over the draw's vertices; false
    // when it cannot be known.
    bool CoordRange(const DrawCall& call, const Layout& layout, int stage, double lo[2], double hi[2]) const;
    // How the stage samples its texture's box (PixelStageKey::box; 0: none).
    uint8_t BoxAddressing(const DrawCall& call, const Layout& layout, int stage) const;
    // What a draw, a clear or a copy into a surface does to what is known of
    // its alpha.
    void Written(const Surface& s);
    // A draw into `target`: the blocks it can reach become mixed when its
    // pixels are known (positions on the target), else all is forgotten.
    void WrittenBy(const DrawCall& call, const Layout& layout);
    // The draw's layout, worked out once per vertex declaration or FVF.
    const Layout& LayoutFor(const DrawCall& call);
    GLuint Compile(GLenum type, const std::string& text, bool report);
    Program Build(const std::string& vs, const std::string& fs, const fx::EffectPass* pass);
    void UploadParameters(const Program& p, const fx::EffectPass& pass);
    void BindSampler(int unit, Surface* texture, const DWORD* samplerStates);
    GLuint WhiteTexture();
    void Forgotten(GLuint texture)
    {
        samplerOf_.erase(texture);
        opaque_.erase(texture);
        filled_.erase(texture);
    }
    // Of each render target filled whole since anything but a draw of known
    // place wrote it: the colour, and the box the draws since have reached
    // (outside it every pixel is still that colour), so that filling it
    // whole again with the same colour need only fill the box.
    struct Filled {
        D3DCOLOR color;
        RECT drawn;
    };
    std::unordered_map<GLuint, Filled> filled_;
    // Vertices into the stream buffer; the offset they start at.
    GLintptr Stream(const uint8_t* bytes, GLsizeiptr size);
    void BindVertices(const Layout& layout, UINT stride, GLintptr base);
    void AttribDefault(int loc);
    uint32_t arraysOn_ = 0;  // the vertex arrays switched on, by location
    bool attribDefaults_ = false;
    // Batching: consecutive triangle draws with the same state become one.
    void BatchKey(const DrawCall& call, std::vector<uint8_t>& key) const;
    void AppendTriangles(const DrawCall& call);
    void Flush();

    GL gl_;
    SDL_Window* window_ = nullptr;
    bool ownWindow_ = false;
    bool initedVideo_ = false;
    SDL_GLContext context_ = nullptr;
    GLuint vao_ = 0, vbo_ = 0;
    GLsizeiptr streamSize_ = 0, streamUsed_ = 0;
    std::unordered_map<std::string, Program> programs_;
    std::unordered_map<GLuint, SamplerKey> samplerOf_;
    // Of each texture with an alpha channel (as uploaded or cleared), which
    // blocks of kAlphaBlock x kAlphaBlock texels have alpha 255 throughout;
    // let go of once anything draws into the texture.
    static constexpr UINT kAlphaBlock = 16;
    enum : uint8_t { kMixed = 0, kOpaque = 1, kClear = 2 };
    struct AlphaMap {
        UINT width = 0, height = 0, columns = 0;
        // Texels right of boxW or below boxH are all clear (a boxed picture's
        // zero rim), and the blocks speak only of the texels inside, so that
        // a picture's own edge inside a block does not make the block mixed.
        UINT boxW = 0, boxH = 0;
        std::vector<uint8_t> opaque;  // kOpaque, kClear (alpha 0) or kMixed per block, rows top first
        // The first and last texel of each axis in blocks that are not
        // clear (last -1: none), worked out when first asked for.
        long ink[2][2] = {};
        bool inkKnown = false;
        void Fill(UINT w, UINT h, uint8_t value)
        {
            inkKnown = false;
            width = boxW = w;
            height = boxH = h;
            columns = (w + kAlphaBlock - 1) / kAlphaBlock;
            opaque.assign(static_cast<size_t>(columns) * ((h + kAlphaBlock - 1) / kAlphaBlock), value);
        }
        // What the texels of an inclusive texel rectangle hold alike, as far
        // as the blocks tell (kMixed when they differ).
        uint8_t Of(long x0, long y0, long x1, long y1) const;
    };
    std::unordered_map<GLuint, AlphaMap> opaque_;
    using AlphaNode = std::unordered_map<GLuint, AlphaMap>::node_type;
    // The surface's texture `old` (and its framebuffer) deleted for its new
    // one, which keeps what was known of the old one's alpha.
    void Replaced(const Surface& s, GLuint old, GLuint oldFbo, AlphaNode alphaMap);
    // Rows top..top+rows-1 of an upload (`argb` holds those rows alone, in
    // A8R8G8B8 words, `step` bytes apart) into the surface's alpha map,
    // which the upload has filled first.
    void MapAlpha(const Surface& s, const uint8_t* argb, ptrdiff_t step, UINT top, UINT rows);
    // Uploads and read-backs go by bands of rows of at most about 256 KiB,
    // so that a large picture needs no copy of its own size on the side.
    static UINT BandRows(UINT width)
    {
        const UINT rows = (256u << 10) / (std::max(width, 1u) * 4u) / kAlphaBlock * kAlphaBlock;
        return std::max(rows, kAlphaBlock);
    }
    // The batch being gathered: its state is the GL state set by its first
    // draw; its vertices are triangles, waiting for Flush.
    std::vector<uint8_t> pending_, pendingKey_, keyScratch_;
    UINT pendingCount_ = 0, pendingStride_ = 0;
    Layout pendingLayout_;
    // Layouts already worked out. A declaration's entry keeps a copy of its
    // elements, so a new declaration at a freed one's address is not taken
    // for it.
    struct DeclLayout {
        const VertexDeclaration* decl;
        std::vector<D3DVERTEXELEMENT9> elements;
        Layout layout;
    };
    std::vector<DeclLayout> declLayouts_;
    std::vector<std::pair<DWORD, Layout>> fvfLayouts_;
    std::string programKey_;  // ProgramFor's key, its storage kept between draws
    std::unordered_set<uint64_t> reportedPasses_;  // effect passes whose error was printed
    GLuint white_ = 0;
    GLuint depthFbo_ = 0;  // holds a depth texture alone, for its clears
    // Colour textures (with their framebuffers) of surfaces that were let
    // go, kept for the next surface of the same size: a screen copied into
    // a new texture every frame then costs no texture storage made anew.
    struct Spare {
        UINT width, height;
        GLuint texture, framebuffer;
        Packing packing;
    };
    std::vector<Spare> spares_;
    static constexpr size_t kSpareCount = 4;
    uint64_t nextDepthSerial_ = 1;
    std::string renderer_;
    std::vector<uint32_t> scratch_;
    // The last presented frame's framebuffer and rectangles (for an overlay).
    GLuint lastFbo_ = 0;
    RECT lastSrc_{}, lastDst_{};
    // Marks the end of the last presented frame's commands. A software
    // rasterizer works behind the program on threads of its own, and every
    // batch of commands it has not drawn yet holds its vertices, uniforms,
    // bins and the textures and buffers it reads (let go ones too): a frame
    // that costs the program little (a fade) but the rasterizer much then
    // queues up scores of them. Present waits for the frame before the one
    // it sends, so at most two are ever queued; on a software rasterizer it
    // waits for the frame it sends (see settleScenes_).
    GLsync frameFence_ = nullptr;
    void PaceFrames();
    // On a software rasterizer, each batch of commands (everything between
    // two changes of the target drawn into) is a scene of its own, and a
    // scene keeps its bins and the textures it read (deleted ones too)
    // until it is used again; a new one is made whenever all are busy, and
    // the first idle one is the one used again. Scenes made while one was
    // still being drawn then hold tens of MB of let-go pictures for as long
    // as the program runs. So the program waits for the rasterizer before
    // it draws into another target and after each frame: only one scene
    // is ever made, and its threads still share every scene's tiles.
    bool settleScenes_ = false;
    void Settle();
    uint64_t targetChanges_ = 0;
    // Texture storage let go since the heap last gave its free pages back.
    // A software rasterizer keeps texels in the heap, where pictures of a
    // screen come and go in sizes of MB: what they leave between live blocks
    // stays resident, and whether the next large picture finds room there
    // or grows the heap depends on the order they came in (16 MB from one
    // run to the next). Once a screen's worth is let go, after the frame the
    // free pages go back to the system (on llvmpipe). The next screen's
    // pictures then fault their pages in again: a two-seat match's set-up
    // takes about 40 ms more, and the playthrough's peaks are 15-20 MB lower
    // and no longer move with the order pictures came and went in.
    uint64_t droppedBytes_ = 0;
    static constexpr uint64_t kTrimBytes = 8u << 20;
    // A software rasterizer's textures, scenes and read-backs are blocks of
    // hundreds of KB to MB, made and let go as screens come and go. The C
    // library raises the size from which a block has pages of its own each
    // time such a block is let go (up to 32 MB), after which they all come
    // from the heap, whose free pages stay resident between live blocks
    // (in huge pages, 2 MB at a time) until a trim: a played match's peak
    // stood 10-15 MB above what it held. From the first trim on (the first
    // screen's worth let go), blocks of 128 KB and more keep pages of their
    // own, given back when let go, and the heap's top is given back past
    // 1 MB. Not from the start: its picture check and the logo's frames
    // would fault in fresh pages for every block and cost a fifth more CPU.
    // (The rasterizer's bins, blocks of 64 KB, fault in some of their pages
    // again in a frame that draws much: a hand's end grows the top by
    // 12-16 MB of fresh huge pages and gives them back at its end, 12-25 ms
    // of the frame's thread where the kernel clears them slowly. A top kept
    // up to 8 MB spared some of that but left the 1920 x 1080 peaks 4-6 MB
    // higher; kept up to 32 MB between trims, the peaks rose 1-5 MB and the
    // bicubic window's passed 256 MB.)
    static void KeepLargeBlocksApart();
    void BindFramebuffer(GLenum target, GLuint fbo);
    // What the window shows came from lastFbo_ as composed last (false:
    // something else was drawn over it, or it was exposed or resized).
    bool composed_ = false;
    int composedW_ = 0, composedH_ = 0;
    // The window size the software GLX drawable was last swapped at (see
    // TakeWindowSize).
    int swappedW_ = 0, swappedH_ = 0;
    void TakeWindowSize(int ww, int wh);
    ShimMenuStripState composedBar_;  // the menu bar the window shows
    static int WatchWindow(void* self, SDL_Event* e);
    // The scissor every clear and draw keeps to as well.
    bool clipOn_ = false;
    RECT clip_{};
    RECT Clipped(RECT r) const
    {
        if (!clipOn_) return r;
        return RECT{std::max(r.left, clip_.left), std::max(r.top, clip_.top), std::min(r.right, clip_.right),
                    std::min(r.bottom, clip_.bottom)};
    }
    std::vector<uint32_t> overlayPixels_, overlayRow_;
};

SDL_GLContext g_current = nullptr;

}  // namespace

void SetGLWindowAttributes()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

namespace {

GLBackend::~GLBackend()
{
    x11_.reset();  // its requests need the window's display, which goes with the window
    if (window_) SDL_DelEventWatch(&GLBackend::WatchWindow, this);
    if (context_) {
        MakeCurrent();
        for (auto& p : programs_)
            if (p.second.id) gl_.glDeleteProgram(p.second.id);
        if (white_) gl_.glDeleteTextures(1, &white_);
        for (const Spare& spare : spares_) {
            if (spare.framebuffer) gl_.glDeleteFramebuffers(1, &spare.framebuffer);
            gl_.glDeleteTextures(1, &spare.texture);
        }
        if (depthFbo_) gl_.glDeleteFramebuffers(1, &depthFbo_);
        if (barFbo_) gl_.glDeleteFramebuffers(1, &barFbo_);
        if (texelFbo_) gl_.glDeleteFramebuffers(1, &texelFbo_);
        if (barTexture_) gl_.glDeleteTextures(1, &barTexture_);
        if (windowFbo_) gl_.glDeleteFramebuffers(1, &windowFbo_);
        if (windowTexture_) gl_.glDeleteTextures(1, &windowTexture_);
        if (vbo_) gl_.glDeleteBuffers(1, &vbo_);
        if (vao_) gl_.glDeleteVertexArrays(1, &vao_);
        if (frameFence_) gl_.glDeleteSync(frameFence_);
        SDL_GL_MakeCurrent(window_, nullptr);
        g_current = nullptr;
        SDL_GL_DeleteContext(context_);
    }
    if (!ownWindow_ && window_) shim_window_overlay_set(window_, nullptr);
    if (ownWindow_ && window_) SDL_DestroyWindow(window_);
    else if (window_) shim_sdl_window_release(window_);
    if (initedVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool GLBackend::Open(HWND window, const D3DPRESENT_PARAMETERS& params)
{
    window_ = shim_sdl_window_of(window);
    // A window made while the in-memory device was chosen has no OpenGL: the
    // drawing then goes to a hidden window of our own.
    if (window_ && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_OPENGL)) window_ = nullptr;
    // The context outlives a close of the window: the window is kept (hidden)
    // until this back end lets it go.
    if (window_) shim_sdl_window_hold(window_);
    if (!window_) {
        // No window behind the handle: draw into a hidden window of our own.
        if (!SDL_WasInit(SDL_INIT_VIDEO)) {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
                SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
                if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
                    std::fprintf(stderr, "d3d9 (OpenGL): no video: %s\n", SDL_GetError());
                    return false;
                }
            }
            initedVideo_ = true;
        }
    }
    SetGLWindowAttributes();
    if (!window_) {
        window_ = SDL_CreateWindow("d3d9", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   static_cast<int>(params.BackBufferWidth), static_cast<int>(params.BackBufferHeight),
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) {
            std::fprintf(stderr, "d3d9 (OpenGL): no window: %s\n", SDL_GetError());
            return false;
        }
        ownWindow_ = true;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        std::fprintf(stderr, "d3d9 (OpenGL): no 3.3 core context: %s\n", SDL_GetError());
        return false;
    }
    g_current = context_;
    if (!gl_.Load()) return false;
    SDL_GL_SetSwapInterval(params.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    const GLubyte* r = gl_.glGetString(GL_RENDERER);
    renderer_ = r ? reinterpret_cast<const char*>(r) : "";
    settleScenes_ = SoftwareRenderer();
    FindSubBufferCopy();
    windowCheck_ = EnvSwitch("TAV_D3D9_FRAME_CHECK");
    // On the software renderer unless asked not to (TAV_D3D9_SOFT_STRETCH=0).
    softStretch_ = SoftwareRenderer() && !EnvSwitchOff("TAV_D3D9_SOFT_STRETCH");
    pictureCopy_ = SoftwareRenderer() && !EnvSwitchOff("TAV_D3D9_PICTURE_COPY");
    gl_.glGenVertexArrays(1, &vao_);
    gl_.glGenBuffers(1, &vbo_);
    gl_.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    SDL_AddEventWatch(&GLBackend::WatchWindow, this);
    if (!ownWindow_)
        shim_window_overlay_set(window_, [this](const uint32_t* argb, int w, int h, int x, int y) {
            return ShowOverlay(argb, w, h, x, y);
        });
    return true;
}

bool GLBackend::WindowShown() const
{
    if (ownWindow_ || shim_headless()) return false;
    return !(SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
}

void GLBackend::MakeCurrent()
{
    if (g_current != context_) {
        SDL_GL_MakeCurrent(window_, context_);
        g_current = context_;
    }
}

void GLBackend::EnsureTexture(Surface& s, Packing packing)
{
    if (s.glTexture) return;
    MakeCurrent();  // the texture's name is this context's
    Flush();
    for (auto spare = spares_.begin(); spare != spares_.end(); ++spare) {
        if (spare->width != s.width || spare->height != s.height || spare->packing != packing) continue;
        s.glTexture = spare->texture;
        s.glFramebuffer = spare->framebuffer;
        s.glAttachedDepth = 0;
        s.glPacking = packing;
        spares_.erase(spare);
        Forgotten(s.glTexture);
        gl_.glBindTexture(GL_TEXTURE_2D, s.glTexture);
        if (packing == kRgba)
            gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, HasAlpha(s.format) ? GL_ALPHA : GL_ONE);
        return;
    }
    gl_.glGenTextures(1, &s.glTexture);
    Forgotten(s.glTexture);
    gl_.glBindTexture(GL_TEXTURE_2D, s.glTexture);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    TextureStorage(s, packing);
    s.glPacking = packing;
}

constexpr GLenum kLayout[] = {GL_BGRA, GL_RG, GL_RED};

void GLBackend::TextureStorage(const Surface& s, Packing packing, GLenum target)
{
    static constexpr GLint kFormat[] = {GL_RGBA8, GL_RG8, GL_R8};
    const bool box = target == GL_TEXTURE_RECTANGLE;
    gl_.glTexImage2D(target, 0, kFormat[packing], static_cast<GLsizei>(box ? s.glBoxW + 2 : s.width),
                     static_cast<GLsizei>(box ? s.glBoxH + 2 : s.height), 0, kLayout[packing], GL_UNSIGNED_BYTE, nullptr);
    // Formats without alpha are sampled with alpha 1, whatever was stored.
    const GLint alpha = HasAlpha(s.format) ? GL_ALPHA : GL_ONE;
    const GLint swizzle[3][4] = {{GL_RED, GL_GREEN, GL_BLUE, alpha},
                                 {GL_RED, GL_RED, GL_RED, GL_GREEN},
                                 {GL_ONE, GL_ONE, GL_ONE, GL_RED}};
    static constexpr GLenum kSwizzle[] = {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B,
                                          GL_TEXTURE_SWIZZLE_A};
    for (int c = 0; c < 4; ++c) gl_.glTexParameteri(target, kSwizzle[c], swizzle[packing][c]);
}

GLBackend::Packing GLBackend::PackingOf(const uint8_t* top, ptrdiff_t step, UINT width, UINT rows)
{
    bool white = true;
    for (UINT y = 0; y < rows; ++y) {
        const uint8_t* bgra = top + static_cast<ptrdiff_t>(y) * step;
        unsigned notGrey = 0, notWhite = 0;
        for (UINT x = 0; x < width; ++x, bgra += 4) {
            notGrey |= (bgra[0] ^ bgra[1]) | (bgra[0] ^ bgra[2]);
            notWhite |= bgra[0] ^ 0xFFu;
        }
        if (notGrey) return kRgba;
        white = white && notWhite == 0;
    }
    return white ? kWhiteAlpha : kGreyAlpha;
}

// Depth surfaces live on the GPU only, as depth textures.
void GLBackend::EnsureDepth(Surface& s)
{
    if (s.glTexture) return;
    Flush();
    gl_.glGenTextures(1, &s.glTexture);
    Forgotten(s.glTexture);
    gl_.glBindTexture(GL_TEXTURE_2D, s.glTexture);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(s.width),
                     static_cast<GLsizei>(s.height), 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, nullptr);
    s.glDepthSerial = nextDepthSerial_++;
    // A new depth buffer holds the far plane until it is cleared (all of it,
    // whatever the clip).
    RECT all{0, 0, static_cast<LONG>(s.width), static_cast<LONG>(s.height)};
    const bool clipped = clipOn_;
    clipOn_ = false;
    ClearDepth(s, all, 1.0f);
    clipOn_ = clipped;
}

// Puts the depth surface (or none) on the bound framebuffer of the target.
// The serial tells a depth texture made anew under a reused name apart.
void GLBackend::AttachDepth(Surface& target, Surface* depth)
{
    const uint64_t serial = depth ? depth->glDepthSerial : 0;
    if (target.glAttachedDepth == serial) return;
    gl_.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depth ? depth->glTexture : 0, 0);
    target.glAttachedDepth = serial;
}

bool GLBackend::ClearDepth(Surface& depth, const RECT& r, float z)
{
    MakeCurrent();
    Flush();
    EnsureDepth(depth);
    if (!depthFbo_) {
        gl_.glGenFramebuffers(1, &depthFbo_);
        BindFramebuffer(GL_FRAMEBUFFER, depthFbo_);
        gl_.glDrawBuffer(GL_NONE);
        gl_.glReadBuffer(GL_NONE);
    }
    BindFramebuffer(GL_FRAMEBUFFER, depthFbo_);
    gl_.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depth.glTexture, 0);
    const RECT c = Clipped(r);
    if (c.left >= c.right || c.top >= c.bottom) return true;
    gl_.glEnable(GL_SCISSOR_TEST);
    gl_.glScissor(c.left, c.top, c.right - c.left, c.bottom - c.top);
    gl_.glDepthMask(GL_TRUE);
    gl_.glClearDepth(std::clamp(z, 0.0f, 1.0f));
    gl_.glClear(GL_DEPTH_BUFFER_BIT);
    // Let go of it, so deleting the texture leaves nothing behind here.
    gl_.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    return true;
}

void GLBackend::EnsureFramebuffer(Surface& s)
{
    Unbox(s);
    EnsureTexture(s);
    Unpack(s);
    AttachFramebuffer(s);
}

void GLBackend::AttachFramebuffer(Surface& s)
{
    Unbox(s);
    if (s.glFramebuffer) return;
    Flush();
    s.glAttachedDepth = 0;
    gl_.glGenFramebuffers(1, &s.glFramebuffer);
    BindFramebuffer(GL_FRAMEBUFFER, s.glFramebuffer);
    gl_.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.glTexture, 0);
    if (gl_.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        std::fprintf(stderr, "d3d9 (OpenGL): incomplete framebuffer %ux%u\n", s.width, s.height);
}

void GLBackend::Upload(Surface& s)
{
    if (IsDepthFormat(s.format)) return;
    MakeCurrent();
    Flush();
    if (s.glTexture) filled_.erase(s.glTexture);
    if (s.blank) {
        // Zero pixels: cleared where they live (all of them, whatever the
        // clip), nothing to send.
        if (s.glBoxed) DropTexture(s);
        ClearWhole(s, 0);
        return;
    }
    RowsInPlace rows(s.bytes.data(), static_cast<ptrdiff_t>(s.width) * BytesPerPixel(s.format), s.width, s.height);
    UploadRows(s, rows);
}

void GLBackend::UploadRows(Surface& s, PictureBands& bands)
{
    MakeCurrent();
    Flush();
    if (s.glTexture) filled_.erase(s.glTexture);
    // A picture that is no target may be kept packed or boxed (a target is
    // drawn into, which needs all four bytes and the whole canvas).
    Packing packing = kRgba;
    UINT cw = 0, ch = 0;
    if (s.format == D3DFMT_A8R8G8B8 && !s.IsRenderTarget() && Survey(s, bands, packing, cw, ch)) {
        UploadBoxed(s, bands, packing, cw, ch);
        return;
    }
    if (s.glBoxed) DropTexture(s);
    EnsureTexture(s, packing);
    gl_.glBindTexture(GL_TEXTURE_2D, s.glTexture);
    if (s.glPacking != packing) {
        if (s.glFramebuffer == lastFbo_) lastFbo_ = 0;
        if (s.glFramebuffer) gl_.glDeleteFramebuffers(1, &s.glFramebuffer);
        s.glFramebuffer = 0;
        s.glAttachedDepth = 0;
        TextureStorage(s, packing);
        s.glPacking = packing;
    }
    const bool alpha = HasAlpha(s.format);
    if (alpha) opaque_[s.glTexture].Fill(s.width, s.height, kOpaque | kClear);  // both until a texel says otherwise
    if (packing != kRgba) {
        UploadPacked(s, bands);
        return;
    }
    for (UINT y = 0; y < s.height;) {
        const UINT rows = std::min(s.height - y, BandRows(s.width));
        ptrdiff_t step = 0;
        const uint8_t* top = bands.Rows(y, rows, step);
        // Words in the pictures' own layout go as they are, rows `step` apart.
        const bool direct = s.format == D3DFMT_A8R8G8B8 && step >= static_cast<ptrdiff_t>(s.width) * 4 &&
                            step % 4 == 0 && reinterpret_cast<uintptr_t>(top) % alignof(uint32_t) == 0;
        const UINT rowWords = direct ? static_cast<UINT>(step / 4) : s.width;
        const uint32_t* argb = reinterpret_cast<const uint32_t*>(top);
        if (!direct) {
            scratch_.resize(static_cast<size_t>(s.width) * rows);
            for (UINT r = 0; r < rows; ++r)
                ToArgb(s.format, top + static_cast<ptrdiff_t>(r) * step, scratch_.data() + static_cast<size_t>(r) * s.width,
                       s.width);
            argb = scratch_.data();
        }
        if (alpha) MapAlpha(s, reinterpret_cast<const uint8_t*>(argb), static_cast<ptrdiff_t>(rowWords) * 4, y, rows);
        if (rowWords != s.width) gl_.glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(rowWords));
        gl_.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, static_cast<GLint>(y), static_cast<GLsizei>(s.width),
                            static_cast<GLsizei>(rows), GL_BGRA, GL_UNSIGNED_BYTE, argb);
        if (rowWords != s.width) gl_.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        y += rows;
    }
}

void GLBackend::UploadPacked(Surface& s, PictureBands& bands)
{
    const bool grey = s.glPacking == kGreyAlpha;
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (UINT y = 0; y < s.height;) {
        // The band's rows as words (whatever their order and alignment in
        // the picture), then packed over themselves from the front.
        const UINT rows = std::min(s.height - y, BandRows(s.width));
        const size_t count = static_cast<size_t>(s.width) * rows;
        ptrdiff_t step = 0;
        const uint8_t* top = bands.Rows(y, rows, step);
        scratch_.resize(count);
        for (UINT r = 0; r < rows; ++r)
            std::memcpy(scratch_.data() + static_cast<size_t>(r) * s.width, top + static_cast<ptrdiff_t>(r) * step,
                        static_cast<size_t>(s.width) * 4);
        MapAlpha(s, reinterpret_cast<const uint8_t*>(scratch_.data()), static_cast<ptrdiff_t>(s.width) * 4, y, rows);
        PackWords(scratch_.data(), count, static_cast<Packing>(s.glPacking));
        gl_.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, static_cast<GLint>(y), static_cast<GLsizei>(s.width),
                            static_cast<GLsizei>(rows), grey ? GL_RG : GL_RED, GL_UNSIGNED_BYTE, scratch_.data());
        y += rows;
    }
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// TAV_D3D9_WHOLE_TEXTURES=1 keeps every texture whole (SetTextureBoxes).
int g_boxes = -1;

bool boxes_on()
{
    if (g_boxes < 0) g_boxes = EnvSwitch("TAV_D3D9_WHOLE_TEXTURES") ? 0 : 1;
    return g_boxes != 0;
}

// One past the last word of [from, to) of a row that is not zero (`from`
// when all are).
UINT last_word(const uint8_t* row, UINT from, UINT to)
{
    constexpr UINT kRun = 16;
    while (to > from) {
        const UINT start = to - std::min(kRun, to - from);
        uint64_t any = 0;
        for (UINT x = start; x < to; ++x) {
            uint32_t v;
            std::memcpy(&v, row + 4 * static_cast<size_t>(x), sizeof v);
            any |= v;
        }
        if (any) {
            for (UINT x = to; x > start; --x) {
                uint32_t v;
                std::memcpy(&v, row + 4 * static_cast<size_t>(x - 1), sizeof v);
                if (v) return x;
            }
        }
        to = start;
    }
    return from;
}

bool GLBackend::Survey(const Surface& s, PictureBands& bands, Packing& packing, UINT& cw, UINT& ch)
{
    const UINT w = s.width, h = s.height;
    // A box that saves less than 64 KiB is not worth a program of its own.
    const bool boxable = boxes_on() && !(w & (w - 1)) && !(h & (h - 1)) && static_cast<uint64_t>(w) * h >= 128u * 128u;
    bool grey = true, white = true;
    // The box: one past the last column and the last row with a word that
    // is not zero (it needs two zero columns and rows left for its rim).
    cw = ch = 0;
    for (UINT y = 0; y < h && (grey || (boxable && cw + 2 <= w));) {
        const UINT rows = std::min(h - y, BandRows(w));
        ptrdiff_t step = 0;
        const uint8_t* top = bands.Rows(y, rows, step);
        if (grey) {
            const Packing band = PackingOf(top, step, w, rows);
            grey = band != kRgba;
            white = white && band == kWhiteAlpha;
        }
        for (UINT r = 0; boxable && r < rows && cw + 2 <= w; ++r) {
            const uint8_t* row = top + static_cast<ptrdiff_t>(r) * step;
            const UINT right = last_word(row, cw, w);
            if (right > cw || (cw && last_word(row, 0, cw) != 0)) ch = y + r + 1;
            cw = right;
        }
        y += rows;
    }
    packing = grey ? (white ? kWhiteAlpha : kGreyAlpha) : kRgba;
    if (!boxable || cw + 2 > w || ch + 2 > h) return false;
    const uint64_t whole = static_cast<uint64_t>(w) * h, box = static_cast<uint64_t>(cw + 2) * (ch + 2);
    return box * 8 <= whole * 7 && whole - box >= 16384;
}

void GLBackend::UploadBoxed(Surface& s, PictureBands& bands, Packing packing, UINT cw, UINT ch)
{
    const UINT bw = cw + 2, bh = ch + 2;
    if (s.glTexture && !(s.glBoxed && s.glBoxW == cw && s.glBoxH == ch && s.glPacking == packing)) DropTexture(s);
    if (!s.glTexture) {
        gl_.glGenTextures(1, &s.glTexture);
        Forgotten(s.glTexture);
        gl_.glBindTexture(GL_TEXTURE_RECTANGLE, s.glTexture);
        gl_.glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl_.glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl_.glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl_.glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        s.glBoxed = true;
        s.glBoxW = cw;
        s.glBoxH = ch;
        s.glPacking = packing;
        TextureStorage(s, packing, GL_TEXTURE_RECTANGLE);
    }
    gl_.glBindTexture(GL_TEXTURE_RECTANGLE, s.glTexture);
    // What is known of the alpha: clear outside the box, then the picture's
    // rows band by band below.
    AlphaMap& map = opaque_[s.glTexture];
    map.Fill(s.width, s.height, kOpaque | kClear);
    map.boxW = cw;
    map.boxH = ch;
    zeros_.assign(std::max(s.width, bh), 0);
    // The rim, then the box's rows band by band, stored as the whole
    // picture would be.
    const GLenum layout = kLayout[packing];
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const auto put = [&](UINT x, UINT y, UINT w, UINT h, const void* texels) {
        gl_.glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, static_cast<GLint>(x), static_cast<GLint>(y),
                            static_cast<GLsizei>(w), static_cast<GLsizei>(h), layout, GL_UNSIGNED_BYTE, texels);
    };
    put(0, 0, bw, 1, zeros_.data());
    put(0, bh - 1, bw, 1, zeros_.data());
    put(0, 1, 1, ch, zeros_.data());
    put(bw - 1, 1, 1, ch, zeros_.data());
    for (UINT y = 0; y < ch;) {
        const UINT rows = std::min(ch - y, BandRows(s.width));
        ptrdiff_t step = 0;
        const uint8_t* top = bands.Rows(y, rows, step);
        MapAlpha(s, top, step, y, rows);
        if (cw) {
            scratch_.resize(static_cast<size_t>(cw) * rows);
            for (UINT r = 0; r < rows; ++r)
                std::memcpy(scratch_.data() + static_cast<size_t>(r) * cw, top + static_cast<ptrdiff_t>(r) * step,
                            static_cast<size_t>(cw) * 4);
            PackWords(scratch_.data(), scratch_.size(), packing);
            put(1, 1 + y, cw, rows, scratch_.data());
        }
        y += rows;
    }
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// The box read back and written into a whole RGBA8 texture, zero around it.
void GLBackend::Unbox(Surface& s)
{
    if (!s.glBoxed) return;
    Flush();
    const GLuint box = s.glTexture;
    const auto packing = static_cast<Packing>(s.glPacking);
    const UINT cw = s.glBoxW, ch = s.glBoxH;
    GLuint fbo = 0;
    gl_.glGenFramebuffers(1, &fbo);
    BindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    gl_.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_RECTANGLE, box, 0);
    auto alphaMap = opaque_.extract(box);
    s.glTexture = 0;
    s.glBoxed = false;
    s.glBoxW = s.glBoxH = 0;
    s.glPacking = kRgba;
    EnsureTexture(s);
    gl_.glBindTexture(GL_TEXTURE_2D, s.glTexture);
    for (UINT y = 0; y < s.height;) {
        const UINT rows = std::min(s.height - y, BandRows(s.width));
        scratch_.assign(static_cast<size_t>(s.width) * rows, 0);
        const UINT boxRows = y < ch ? std::min(rows, ch - y) : 0;
        if (boxRows && cw) {
            boxRows_.resize(static_cast<size_t>(cw) * boxRows);
            ReadRows(cw, packing, 1 + y, boxRows, boxRows_.data(), 1);
            for (UINT r = 0; r < boxRows; ++r)
                std::memcpy(scratch_.data() + static_cast<size_t>(r) * s.width, boxRows_.data() + static_cast<size_t>(r) * cw,
                            static_cast<size_t>(cw) * 4);
        }
        gl_.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, static_cast<GLint>(y), static_cast<GLsizei>(s.width),
                            static_cast<GLsizei>(rows), GL_BGRA, GL_UNSIGNED_BYTE, scratch_.data());
        y += rows;
    }
    Replaced(s, box, fbo, std::move(alphaMap));
}

void GLBackend::Replaced(const Surface& s, GLuint old, GLuint oldFbo, AlphaNode alphaMap)
{
    gl_.glDeleteFramebuffers(1, &oldFbo);
    Forgotten(old);
    gl_.glDeleteTextures(1, &old);
    if (!alphaMap.empty()) {
        alphaMap.key() = s.glTexture;
        opaque_.insert(std::move(alphaMap));
    }
}

void GLBackend::PackWords(uint32_t* words, size_t count, Packing packing)
{
    uint8_t* out = reinterpret_cast<uint8_t*>(words);
    for (size_t i = 0; i < count; ++i) {
        uint32_t v;
        std::memcpy(&v, out + 4 * i, sizeof v);
        if (packing == kGreyAlpha) {
            out[2 * i] = static_cast<uint8_t>(v);
            out[2 * i + 1] = static_cast<uint8_t>(v >> 24);
        } else if (packing == kWhiteAlpha) {
            out[i] = static_cast<uint8_t>(v >> 24);
        }
    }
}

void GLBackend::ReadRows(UINT width, Packing packing, UINT y, UINT rows, uint32_t* argb, UINT x)
{
    const size_t count = static_cast<size_t>(width) * rows;
    if (packing == kRgba) {
        gl_.glReadPixels(static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(width), static_cast<GLsizei>(rows), GL_BGRA,
                         GL_UNSIGNED_BYTE, argb);
        return;
    }
    // The stored bytes land at the start of `argb` and are spread out into
    // words from the last one back, so none is overwritten before it is read.
    const bool grey = packing == kGreyAlpha;
    gl_.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl_.glReadPixels(static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(width),
                     static_cast<GLsizei>(rows), grey ? GL_RG : GL_RED, GL_UNSIGNED_BYTE, argb);
    gl_.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    const uint8_t* in = reinterpret_cast<const uint8_t*>(argb);
    for (size_t i = count; i-- > 0;) {
        uint32_t v;
        if (grey) {
            const uint32_t g = in[2 * i], a = in[2 * i + 1];
            v = a << 24 | g << 16 | g << 8 | g;
        } else {
            v = static_cast<uint32_t>(in[i]) << 24 | 0xFFFFFFu;
        }
        std::memcpy(argb + i, &v, sizeof v);
    }
}

void GLBackend::Download(Surface& s)
{
    if (!s.glTexture || IsDepthFormat(s.format)) return;
    MakeCurrent();
    Flush();
    AttachFramebuffer(s);
    BindFramebuffer(GL_READ_FRAMEBUFFER, s.glFramebuffer);
    const size_t rowBytes = static_cast<size_t>(s.width) * BytesPerPixel(s.format);
    for (UINT y = 0; y < s.height;) {
        const UINT rows = std::min(s.height - y, BandRows(s.width));
        scratch_.resize(static_cast<size_t>(s.width) * rows);
        ReadRows(s.width, static_cast<Packing>(s.glPacking), y, rows, scratch_.data());
        FromArgb(s.format, scratch_.data(), s.bytes.data() + y * rowBytes, s.width * rows);
        y += rows;
    }
}

bool GLBackend::ReadTexels(Surface& s, PixelBytes& rgba, UINT& width, UINT& height)
{
    if (!s.glTexture || IsDepthFormat(s.format)) return false;
    MakeCurrent();
    Flush();
    // A box is read where the rectangle texture holds it (inside its rim).
    const bool box = s.glBoxed;
    width = std::min(width, box ? s.glBoxW : s.width);
    height = std::min(height, box ? s.glBoxH : s.height);
    // Into the store given when it is of the size (its pages already there).
    if (rgba.size() != static_cast<size_t>(width) * height * 4) rgba = PixelBytes(static_cast<size_t>(width) * height * 4);
    ReadingTexture(s, [&] {
        // Read in the order the texels are stored (a grey one reads the same either way).
        const GLint at = box ? 1 : 0;
        if (width && height && s.glPacking == kRgba)
            gl_.glReadPixels(at, at, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA,
                             GL_UNSIGNED_BYTE, rgba.data());
        else if (width && height)
            ReadRows(width, static_cast<Packing>(s.glPacking), at, height, reinterpret_cast<uint32_t*>(rgba.data()), at);
    });
    return true;
}

template <class Use>
void GLBackend::ReadingTexture(const Surface& s, Use&& use)
{
    GLint reading = 0;
    gl_.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &reading);
    if (!texelFbo_) gl_.glGenFramebuffers(1, &texelFbo_);
    gl_.glBindFramebuffer(GL_READ_FRAMEBUFFER, texelFbo_);
    const GLenum kind = s.glBoxed ? GL_TEXTURE_RECTANGLE : GL_TEXTURE_2D;
    gl_.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, kind, s.glTexture, 0);
    use();
    gl_.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, kind, 0, 0);
    gl_.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(reading));
}

void GLBackend::WriteBox(Surface& target, const RECT& box, const uint32_t* rgba)
{
    MakeCurrent();
    Flush();
    EnsureFramebuffer(target);
    Written(target);
    gl_.glBindTexture(GL_TEXTURE_2D, target.glTexture);
    gl_.glTexSubImage2D(GL_TEXTURE_2D, 0, box.left, box.top, box.right - box.left, box.bottom - box.top, GL_RGBA,
                        GL_UNSIGNED_BYTE, rgba);
    gl_.glBindTexture(GL_TEXTURE_2D, 0);
}

void GLBackend::Unpack(Surface& s)
{
    if (s.glPacking == kRgba) return;
    Flush();
    AttachFramebuffer(s);
    const GLuint packed = s.glTexture, packedFbo = s.glFramebuffer;
    const auto packing = static_cast<Packing>(s.glPacking);
    // What is known of its alpha holds for the new storage too.
    auto alphaMap = opaque_.extract(packed);
    s.glTexture = s.glFramebuffer = 0;
    s.glAttachedDepth = 0;
    s.glPacking = kRgba;
    EnsureTexture(s);
    gl_.glBindTexture(GL_TEXTURE_2D, s.glTexture);
    BindFramebuffer(GL_READ_FRAMEBUFFER, packedFbo);
    for (UINT y = 0; y < s.height;) {
        const UINT rows = std::min(s.height - y, BandRows(s.width));
        scratch_.resize(static_cast<size_t>(s.width) * rows);
        ReadRows(s.width, packing, y, rows, scratch_.data());
        gl_.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, static_cast<GLint>(y), static_cast<GLsizei>(s.width),
                            static_cast<GLsizei>(rows), GL_BGRA, GL_UNSIGNED_BYTE, scratch_.data());
        y += rows;
    }
    Replaced(s, packed, packedFbo, std::move(alphaMap));
}

void GLBackend::Forget(Surface& s)
{
    if (!s.glTexture && !s.glFramebuffer) return;
    if (s.glFramebuffer && s.glFramebuffer == lastFbo_) lastFbo_ = 0;
    MakeCurrent();
    Flush();
    const bool large = static_cast<uint64_t>(s.width) * s.height >= 256u * 256u;
    if (s.glTexture && !IsDepthFormat(s.format) && large && !s.glBoxed) {
        if (s.glFramebuffer && s.glAttachedDepth) {
            BindFramebuffer(GL_FRAMEBUFFER, s.glFramebuffer);
            gl_.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        }
        if (spares_.size() == kSpareCount) {
            const Spare& oldest = spares_.front();
            if (oldest.framebuffer) gl_.glDeleteFramebuffers(1, &oldest.framebuffer);
            gl_.glDeleteTextures(1, &oldest.texture);
            spares_.erase(spares_.begin());
        }
        Forgotten(s.glTexture);
        spares_.push_back({s.width, s.height, s.glTexture, s.glFramebuffer, static_cast<Packing>(s.glPacking)});
        s.glFramebuffer = s.glTexture = 0;
    }
    DropTexture(s);
    s.glDepthSerial = 0;
}

void GLBackend::DropTexture(Surface& s)
{
    if (s.glFramebuffer) {
        if (s.glFramebuffer == lastFbo_) lastFbo_ = 0;
        gl_.glDeleteFramebuffers(1, &s.glFramebuffer);
    }
    if (s.glTexture) {
        Forgotten(s.glTexture);
        gl_.glDeleteTextures(1, &s.glTexture);
        static constexpr uint64_t kTexelBytes[] = {4, 2, 1};
        droppedBytes_ += (s.glBoxed ? static_cast<uint64_t>(s.glBoxW + 2) * (s.glBoxH + 2)
                                    : static_cast<uint64_t>(s.width) * s.height) *
                         kTexelBytes[s.glPacking];
    }
    s.glFramebuffer = s.glTexture = 0;
    s.glAttachedDepth = 0;
    s.glPacking = kRgba;
    s.glBoxed = false;
    s.glBoxW = s.glBoxH = 0;
}

bool GLBackend::Clear(Surface& target, const RECT& whole_r, D3DCOLOR color)
{
    MakeCurrent();
    Flush();
    RECT r = Clipped(whole_r);
    if (r.left >= r.right || r.top >= r.bottom) return true;
    EnsureFramebuffer(target);
    const bool whole = r.left <= 0 && r.top <= 0 && r.right >= static_cast<LONG>(target.width) &&
                       r.bottom >= static_cast<LONG>(target.height);
    // A target filled whole with this colour before, drawn into since only
    // in a known box, needs only that box filled again.
    const bool refill = whole && !target.isBackBuffer;
    if (refill) {
        const auto fill = filled_.find(target.glTexture);
        if (fill != filled_.end() && fill->second.color == color) {
            r = fill->second.drawn;
            fill->second.drawn = RECT{0, 0, 0, 0};
            if (r.left >= r.right || r.top >= r.bottom) return true;
        } else {
            filled_[target.glTexture] = Filled{color, RECT{0, 0, 0, 0}};
        }
    }
    BindFramebuffer(GL_FRAMEBUFFER, target.glFramebuffer);
    gl_.glEnable(GL_SCISSOR_TEST);
    gl_.glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
    gl_.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // A target without alpha keeps alpha 1 in its GPU copy, so that blending
    // with the destination's alpha and copies out of it read 1.
    const float alpha = HasAlpha(target.format) ? static_cast<float>(color >> 24) / 255.0f : 1.0f;
    if (whole && ((color >> 24) == 0xFF || (color >> 24) == 0) && HasAlpha(target.format)) {
        opaque_[target.glTexture].Fill(target.width, target.height, (color >> 24) ? kOpaque : kClear);
    } else if (!whole) {
        Written(target);
    } else if (HasAlpha(target.format)) {
        opaque_.erase(target.glTexture);
    }
    gl_.glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f, alpha);
    gl_.glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

bool GLBackend::ClearWhole(Surface& target, D3DCOLOR color)
{
    const bool clipped = clipOn_;
    clipOn_ = false;
    Clear(target, RECT{0, 0, static_cast<LONG>(target.width), static_cast<LONG>(target.height)}, color);
    clipOn_ = clipped;
    return true;
}

bool GLBackend::Stretch(Surface& src, const RECT& from, Surface& dst, const RECT& to, bool linear)
{
    // A fill left for later is drawn before the copy reads or writes over it.
    src.FillPendingNow();
    dst.FillPendingNow();
    MakeCurrent();
    Flush();
    EnsureFramebuffer(src);
    EnsureFramebuffer(dst);
    Written(dst);
    // Both are stored top row first, so the copy needs no flip.
    BindFramebuffer(GL_READ_FRAMEBUFFER, src.glFramebuffer);
    BindFramebuffer(GL_DRAW_FRAMEBUFFER, dst.glFramebuffer);
    gl_.glDisable(GL_SCISSOR_TEST);
    gl_.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl_.glBlitFramebuffer(from.left, from.top, from.right, from.bottom, to.left, to.top, to.right, to.bottom,
                          GL_COLOR_BUFFER_BIT, linear ? GL_LINEAR : GL_NEAREST);
    if (!HasAlpha(dst.format) && HasAlpha(src.format)) {
        // The copied alpha has no place in the destination: back to 1.
        BindFramebuffer(GL_FRAMEBUFFER, dst.glFramebuffer);
        gl_.glEnable(GL_SCISSOR_TEST);
        gl_.glScissor(to.left, to.top, to.right - to.left, to.bottom - to.top);
        gl_.glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
        gl_.glClearColor(0, 0, 0, 1);
        gl_.glClear(GL_COLOR_BUFFER_BIT);
    }
    return true;
}

GLuint GLBackend::Compile(GLenum type, const std::string& text, bool report)
{
    GLuint sh = gl_.glCreateShader(type);
    const char* src = text.c_str();
    gl_.glShaderSource(sh, 1, &src, nullptr);
    gl_.glCompileShader(sh);
    GLint ok = 0;
    gl_.glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (ok) return sh;
    if (report) {
        char log[4096];
        gl_.glGetShaderInfoLog(sh, sizeof log, nullptr, log);
        std::fprintf(stderr, "d3d9 (OpenGL): %s shader error: %s\n%s\n",
                     type == GL_VERTEX_SHADER ? "vertex" : "fragment", log, src);
    }
    gl_.glDeleteShader(sh);
    return 0;
}

// The inputs, outputs and uniforms of every generated vertex stage, and the
// mapping of a Direct3D clip position to GL's (the viewport, the depth range
// and the half-pixel offset of Direct3D 9's pixel centres).
const char* const kVertexHeader =
    "#version 330 core\n"
    "layout(location=0) in vec4 a_pos;\n"
    "layout(location=1) in vec3 a_normal;\n"
    "layout(location=2) in vec4 a_diffuse;\n"
    "layout(location=3) in vec4 a_specular;\n"
    "layout(location=4) in vec4 a_tex0;\n"
    "layout(location=5) in vec4 a_tex1;\n"
    "layout(location=6) in vec4 a_tex2;\n"
    "layout(location=7) in vec4 a_tex3;\n"
    "layout(location=8) in vec4 a_tex4;\n"
    "layout(location=9) in vec4 a_tex5;\n"
    "layout(location=10) in vec4 a_tex6;\n"
    "layout(location=11) in vec4 a_tex7;\n"
    "layout(location=12) in vec4 a_pos1;\n"
    "layout(location=13) in vec3 a_normal1;\n"
    "layout(location=14) in vec4 a_blendweight;\n"
    "layout(location=15) in vec4 a_blendindices;\n"
    "out vec4 fx_Diffuse;\nout vec4 fx_Specular;\nout vec4 fx_TexCoord[8];\nout float fx_Fog;\n"
    "uniform vec2 u_rt;\nuniform vec4 u_vp;\nuniform vec2 u_depth;\nuniform mat4 u_world;\nuniform mat4 u_view;\n"
    "uniform mat4 u_proj;\nuniform vec3 u_fog;\n"
    "vec4 fx_FromDirect3D(vec4 c)\n{\n"
    "  float x = (u_vp.x + 0.5) * c.w + (c.x + c.w) * 0.5 * u_vp.z;\n"
    "  float y = (u_vp.y + 0.5) * c.w + (c.w - c.y) * 0.5 * u_vp.w;\n"
    "  float z = u_depth.x * c.w + c.z * (u_depth.y - u_depth.x);\n"
    "  return vec4(2.0 * x / u_rt.x - c.w, 2.0 * y / u_rt.y - c.w, 2.0 * z - c.w, c.w);\n"
    "}\n";

const char* const kEffectVaryings =
    "vec4 v_diffuse;\nvec4 v_specular;\nfloat v_fog;\nvec4 v_tex0;\nvec4 v_tex1;\nvec4 v_tex2;\nvec4 v_tex3;\n"
    "vec4 v_tex4;\nvec4 v_tex5;\nvec4 v_tex6;\nvec4 v_tex7;\n";

// The effect's own main() is renamed, so the glue's main can run it between
// setting its inputs and reading its outputs.
std::string effect_stage(const fx::EffectPass& pass, const std::string& code)
{
    return pass.declarations + "\n#define main fx_EffectMain\n" + code + "\n#undef main\n";
}

std::string fixed_vertex_shader(bool pretransformed)
{
    std::string vs = kVertexHeader;
    vs += "void main()\n{\n";
    if (pretransformed) {
        vs += "  float w = a_pos.w == 0.0 ? 1.0 : 1.0 / a_pos.w;\n"
              "  vec2 ndc = 2.0 * (a_pos.xy + 0.5) / u_rt - 1.0;\n"
              "  gl_Position = vec4(ndc * w, (2.0 * a_pos.z - 1.0) * w, w);\n"
              "  fx_Fog = a_specular.a;\n";
    } else {
        vs += "  vec4 viewPos = u_view * (u_world * vec4(a_pos.xyz, 1.0));\n"
              "  gl_Position = fx_FromDirect3D(u_proj * viewPos);\n"
              "  float d = abs(viewPos.z);\n"
              "  fx_Fog = u_fog.y == u_fog.x ? 1.0 : clamp((u_fog.y - d) / (u_fog.y - u_fog.x), 0.0, 1.0);\n";
    }
    vs += "  fx_Diffuse = a_diffuse;\n  fx_Specular = a_specular;\n";
    for (int i = 0; i < 8; ++i) vs += "  fx_TexCoord[" + std::to_string(i) + "] = a_tex" + std::to_string(i) + ";\n";
    vs += "}\n";
    return vs;
}

std::string effect_vertex_shader(const fx::EffectPass& pass)
{
    std::string vs = kVertexHeader;
    vs += "vec4 d3d_Position;\n";
    vs += kEffectVaryings;
    vs += effect_stage(pass, pass.vertexCode);
    vs += "void main()\n{\n"
          "  d3d_Position = vec4(0.0, 0.0, 0.0, 1.0);\n"
          "  v_diffuse = vec4(1.0);\n  v_specular = vec4(0.0);\n  v_fog = 1.0;\n";
    for (int i = 0; i < 8; ++i) vs += "  v_tex" + std::to_string(i) + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
    vs += "  fx_EffectMain();\n"
          "  gl_Position = fx_FromDirect3D(d3d_Position);\n"
          "  fx_Diffuse = v_diffuse;\n  fx_Specular = v_specular;\n  fx_Fog = v_fog;\n";
    for (int i = 0; i < 8; ++i) vs += "  fx_TexCoord[" + std::to_string(i) + "] = v_tex" + std::to_string(i) + ";\n";
    vs += "}\n";
    return vs;
}

// The effect's pixel stage, then what Direct3D 9 still does after a pixel
// shader: fog blending and the alpha test.
std::string effect_fragment_shader(const fx::EffectPass& pass, const PixelPipelineKey& pixel)
{
    std::string fs = "#version 330 core\n"
                     "in vec4 fx_Diffuse;\nin vec4 fx_Specular;\nin vec4 fx_TexCoord[8];\nin float fx_Fog;\n"
                     "out vec4 fx_Color;\n"
                     "uniform vec4 ff_FogColor;\nuniform float ff_AlphaRef;\n";
    fs += kEffectVaryings;
    fs += "vec4 o_color;\n";
    fs += effect_stage(pass, pass.fragmentCode);
    fs += "void main()\n{\n"
          "  v_diffuse = fx_Diffuse;\n  v_specular = fx_Specular;\n  v_fog = fx_Fog;\n";
    for (int i = 0; i < 8; ++i) fs += "  v_tex" + std::to_string(i) + " = fx_TexCoord[" + std::to_string(i) + "];\n";
    fs += "  o_color = vec4(0.0, 0.0, 0.0, 1.0);\n"
          "  fx_EffectMain();\n"
          "  vec4 colour = o_color;\n";
    fs += FogAndAlphaTest(pixel);
    fs += "}\n";
    return fs;
}

Program GLBackend::Build(const std::string& vs, const std::string& fs, const fx::EffectPass* pass)
{
    // An effect's error is printed once; a fixed-function one for each key.
    const bool report = !pass || reportedPasses_.insert(pass->id).second;
    Program p;
    GLuint v = Compile(GL_VERTEX_SHADER, vs, report);
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, report);
    if (!v || !f) {
        if (v) gl_.glDeleteShader(v);
        if (f) gl_.glDeleteShader(f);
        if (report && pass)
            std::fprintf(stderr, "d3d9 (OpenGL): effect pass %s/%s does not build; its draws are skipped\n",
                         pass->technique.c_str(), pass->pass.c_str());
        return p;
    }
    p.id = gl_.glCreateProgram();
    gl_.glAttachShader(p.id, v);
    gl_.glAttachShader(p.id, f);
    gl_.glLinkProgram(p.id);
    gl_.glDeleteShader(v);
    gl_.glDeleteShader(f);
    GLint ok = 0;
    gl_.glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        if (report) {
            char log[4096];
            gl_.glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
            std::fprintf(stderr, "d3d9 (OpenGL): link error: %s\n", log);
            if (pass)
                std::fprintf(stderr, "d3d9 (OpenGL): effect pass %s/%s does not build; its draws are skipped\n",
                             pass->technique.c_str(), pass->pass.c_str());
        }
        gl_.glDeleteProgram(p.id);
        p.id = 0;
        return p;
    }
    gl_.glUseProgram(p.id);
    for (int i = 0; i < 8; ++i)
        gl_.glUniform1i(gl_.glGetUniformLocation(p.id, ("ff_Texture" + std::to_string(i)).c_str()), i);
    p.rt = gl_.glGetUniformLocation(p.id, "u_rt");
    p.vp = gl_.glGetUniformLocation(p.id, "u_vp");
    p.depth = gl_.glGetUniformLocation(p.id, "u_depth");
    p.world = gl_.glGetUniformLocation(p.id, "u_world");
    p.view = gl_.glGetUniformLocation(p.id, "u_view");
    p.proj = gl_.glGetUniformLocation(p.id, "u_proj");
    p.fog = gl_.glGetUniformLocation(p.id, "u_fog");
    p.fogColor = gl_.glGetUniformLocation(p.id, "ff_FogColor");
    p.alphaRef = gl_.glGetUniformLocation(p.id, "ff_AlphaRef");
    p.tfactor = gl_.glGetUniformLocation(p.id, "ff_TextureFactor");
    p.constant = gl_.glGetUniformLocation(p.id, "ff_StageConstant");
    p.texSize = gl_.glGetUniformLocation(p.id, "ff_TexSize");
    if (pass && pass->parameters)
        for (const fx::Parameter& param : *pass->parameters)
            p.params.push_back(gl_.glGetUniformLocation(p.id, param.name.c_str()));
    return p;
}

const Program* GLBackend::ProgramFor(const DrawCall& call, const Layout& layout, bool opaque)
{
    const StateSet& st = *call.states;
    bool bound[8];
    for (int i = 0; i < 8; ++i) bound[i] = call.textures[i] != nullptr;
    PixelPipelineKey pixel = MakePixelPipelineKey(st.render, st.stage, bound);
    if (opaque) pixel.alphaFunc = D3DCMP_ALWAYS;
    for (int i = 0; i < pixel.stageCount; ++i) pixel.stages[i].box = BoxAddressing(call, layout, i);
    // A pass without shaders draws with the fixed-function programs.
    const fx::EffectPass* pass = call.pass;
    if (pass && pass->vertexCode.empty() && pass->fragmentCode.empty()) pass = nullptr;
    const bool effectVertex = pass && !pass->vertexCode.empty();
    const bool effectPixels = pass && !pass->fragmentCode.empty();
    // The key: the effect pass (if any), the vertex layout, and of the
    // fixed-function pixel key what the fragment stage uses (an effect's pixel
    // stage keeps only the fog and the alpha test).
    if (effectPixels) {
        PixelPipelineKey kept;
        std::memset(static_cast<void*>(&kept), 0, sizeof kept);
        kept.alphaFunc = pixel.alphaFunc;
        kept.fog = pixel.fog;
        pixel = kept;
    }
    std::string& key = programKey_;
    key.assign(1, layout.rhw ? 'T' : 'X');
    if (pass) {
        key += 'E';
        key.append(reinterpret_cast<const char*>(&pass->id), sizeof pass->id);
    }
    key.append(reinterpret_cast<const char*>(&pixel), sizeof pixel);
    auto found = programs_.find(key);
    if (found != programs_.end()) return &found->second;

    Flush();
    const std::string vs = effectVertex ? effect_vertex_shader(*pass) : fixed_vertex_shader(layout.rhw);
    const std::string fs = effectPixels ? effect_fragment_shader(*pass, pixel)
                                        : "#version 330 core\n" + FixedFunctionFragmentShader(pixel);
    Program p = Build(vs, fs, pass);
    p.effectPixels = effectPixels;
    return &programs_.emplace(key, std::move(p)).first->second;
}

// The effect's parameters as uniforms. Matrices go up row by row as GL reads
// columns, so HLSL's mul(v, M) is M * v in the GLSL blocks.
void GLBackend::UploadParameters(const Program& p, const fx::EffectPass& pass)
{
    const std::vector<fx::Parameter>& params = *pass.parameters;
    for (size_t i = 0; i < params.size() && i < p.params.size(); ++i) {
        const GLint loc = p.params[i];
        if (loc < 0) continue;
        const fx::Parameter& param = params[i];
        const GLsizei count = param.Count();
        const size_t need = static_cast<size_t>(param.Size());
        switch (param.type) {
        case fx::ParamType::Float: {
            if (param.floats.size() < need) break;
            const float* v = param.floats.data();
            const int r = param.rows, c = param.columns;
            if (r == 1 || c == 1) {
                switch (r * c) {
                case 1: gl_.glUniform1fv(loc, count, v); break;
                case 2: gl_.glUniform2fv(loc, count, v); break;
                case 3: gl_.glUniform3fv(loc, count, v); break;
                case 4: gl_.glUniform4fv(loc, count, v); break;
                default: break;
                }
                break;
            }
            // HLSL RxC is GLSL matRxC: R columns of C.
            using Upload = PFNGLUNIFORMMATRIX4FVPROC;
            const Upload uploads[3][3] = {
                {gl_.glUniformMatrix2fv, gl_.glUniformMatrix2x3fv, gl_.glUniformMatrix2x4fv},
                {gl_.glUniformMatrix3x2fv, gl_.glUniformMatrix3fv, gl_.glUniformMatrix3x4fv},
                {gl_.glUniformMatrix4x2fv, gl_.glUniformMatrix4x3fv, gl_.glUniformMatrix4fv},
            };
            if (r >= 2 && r <= 4 && c >= 2 && c <= 4) uploads[r - 2][c - 2](loc, count, GL_FALSE, v);
            break;
        }
        case fx::ParamType::Int:
        case fx::ParamType::Bool: {
            if (param.ints.size() < need) break;
            const GLint* v = param.ints.data();
            switch (param.rows * param.columns) {
            case 1: gl_.glUniform1iv(loc, count, v); break;
            case 2: gl_.glUniform2iv(loc, count, v); break;
            case 3: gl_.glUniform3iv(loc, count, v); break;
            case 4: gl_.glUniform4iv(loc, count, v); break;
            default: break;
            }
            break;
        }
        case fx::ParamType::Sampler:
            gl_.glUniform1i(loc, param.samplerUnit);
            break;
        case fx::ParamType::Texture:
        case fx::ParamType::String:
            break;
        }
    }
}

GLuint GLBackend::WhiteTexture()
{
    if (white_) return white_;
    Flush();
    const uint32_t white = 0xFFFFFFFFu;
    gl_.glGenTextures(1, &white_);
    Forgotten(white_);
    gl_.glBindTexture(GL_TEXTURE_2D, white_);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
    return white_;
}

// Binds a texture (null: white) to a unit with the filters and addressing of
// the device's sampler states of that unit.
void GLBackend::BindSampler(int unit, Surface* t, const DWORD* sp)
{
    gl_.glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    // A box is sampled in texel units, clamped to its zero rim; the stage's
    // program does the addressing.
    const bool box = t && t->glBoxed;
    const GLenum target = box ? GL_TEXTURE_RECTANGLE : GL_TEXTURE_2D;
    if (t) {
        EnsureTexture(*t);
        gl_.glBindTexture(target, t->glTexture);
    } else {
        gl_.glBindTexture(GL_TEXTURE_2D, WhiteTexture());
    }
    // Sampling state lives in the GL texture: it is set only when it changes
    // (a change makes the driver revalidate the texture).
    const SamplerKey want{sp[D3DSAMP_MAGFILTER], sp[D3DSAMP_MINFILTER], box ? DWORD{D3DTADDRESS_CLAMP} : sp[D3DSAMP_ADDRESSU],
                          box ? DWORD{D3DTADDRESS_CLAMP} : sp[D3DSAMP_ADDRESSV], box ? 0 : sp[D3DSAMP_BORDERCOLOR]};
    SamplerKey& have = samplerOf_[t ? t->glTexture : white_];
    if (have == want) return;
    have = want;
    gl_.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, want.mag == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR);
    gl_.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, want.min == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR);
    gl_.glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap_mode(want.u));
    gl_.glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap_mode(want.v));
    float border[4];
    ColorToVec4(want.border, border);
    gl_.glTexParameterfv(target, GL_TEXTURE_BORDER_COLOR, border);
}

bool GLBackend::BoxSamples(const DWORD* sp)
{
    // The same filter either way: no level of detail picks between them (the
    // wrapped coordinate jumps by W at the seam, which would change it).
    const bool samePoint = (sp[D3DSAMP_MAGFILTER] == D3DTEXF_POINT) == (sp[D3DSAMP_MINFILTER] == D3DTEXF_POINT);
    const GLint u = wrap_mode(sp[D3DSAMP_ADDRESSU]), v = wrap_mode(sp[D3DSAMP_ADDRESSV]);
    return samePoint && (u == GL_REPEAT || u == GL_CLAMP_TO_EDGE) && (v == GL_REPEAT || v == GL_CLAMP_TO_EDGE);
}

const Layout& GLBackend::LayoutFor(const DrawCall& call)
{
    // A handful of layouts are in use at a time; past 64 the cache starts over.
    constexpr size_t kKept = 64;
    if (call.decl) {
        const std::vector<D3DVERTEXELEMENT9>& e = call.decl->elements;
        for (DeclLayout& d : declLayouts_)
            if (d.decl == call.decl) {
                if (d.elements.size() != e.size() ||
                    std::memcmp(d.elements.data(), e.data(), e.size() * sizeof e[0]) != 0) {
                    d.elements = e;
                    d.layout = layout_of(call);
                }
                return d.layout;
            }
        if (declLayouts_.size() >= kKept) declLayouts_.clear();
        declLayouts_.push_back({call.decl, e, layout_of(call)});
        return declLayouts_.back().layout;
    }
    for (auto& f : fvfLayouts_)
        if (f.first == call.fvf) return f.second;
    if (fvfLayouts_.size() >= kKept) fvfLayouts_.clear();
    fvfLayouts_.emplace_back(call.fvf, layout_of(call));
    return fvfLayouts_.back().second;
}

void GLBackend::MapAlpha(const Surface& s, const uint8_t* argb, ptrdiff_t step, UINT top, UINT rows)
{
    AlphaMap& map = opaque_[s.glTexture];
    map.inkKnown = false;
    for (UINT y = top; y < top + rows && y < map.boxH; ++y) {
        uint8_t* blocks = &map.opaque[static_cast<size_t>(y / kAlphaBlock) * map.columns];
        const uint8_t* row = argb + static_cast<ptrdiff_t>(y - top) * step;
        for (UINT bx = 0; bx * kAlphaBlock < map.boxW; ++bx) {
            const UINT x0 = bx * kAlphaBlock, x1 = std::min(map.boxW, x0 + kAlphaBlock);
            uint32_t all = ~0u, any = 0;
            for (UINT x = x0; x < x1; ++x) {
                uint32_t v;
                std::memcpy(&v, row + 4 * static_cast<size_t>(x), sizeof v);
                all &= v;
                any |= v;
            }
            if ((all >> 24) != 0xFF) blocks[bx] &= static_cast<uint8_t>(~kOpaque);
            if ((any >> 24) != 0) blocks[bx] &= static_cast<uint8_t>(~kClear);
        }
    }
}

uint8_t GLBackend::AlphaMap::Of(long x0, long y0, long x1, long y1) const
{
    uint8_t all = kOpaque | kClear;
    if (x1 >= static_cast<long>(boxW) || y1 >= static_cast<long>(boxH)) {
        all = kClear;
        x1 = std::min(x1, static_cast<long>(boxW) - 1);
        y1 = std::min(y1, static_cast<long>(boxH) - 1);
        if (x0 > x1 || y0 > y1) return all;
    }
    for (long by = y0 / kAlphaBlock; by <= y1 / static_cast<long>(kAlphaBlock); ++by)
        for (long bx = x0 / kAlphaBlock; bx <= x1 / static_cast<long>(kAlphaBlock); ++bx) {
            all &= opaque[static_cast<size_t>(by) * columns + static_cast<size_t>(bx)];
            if (!all) return kMixed;
        }
    return all == (kOpaque | kClear) ? static_cast<uint8_t>(kMixed) : all;
}

bool GLBackend::CoordRange(const DrawCall& call, const Layout& layout, int stage, double lo[2], double hi[2]) const
{
    // The range of the stage's coordinates over the vertices (a triangle's
    // texels lie within its corners' range, perspective or not).
    const UINT set = call.states->stage[stage][D3DTSS_TEXCOORDINDEX] & 7;
    lo[0] = lo[1] = hi[0] = hi[1] = 0;
    for (const Attrib& a : layout) {
        if (a.location != kTex0 + static_cast<int>(set)) continue;
        if (a.type != GL_FLOAT || a.size < 2 || call.vertexCount == 0) return false;
        for (UINT v = 0; v < call.vertexCount; ++v) {
            float uv[2];
            std::memcpy(uv, call.vertices + static_cast<size_t>(v) * call.stride + a.offset, sizeof uv);
            for (int c = 0; c < 2; ++c) {
                if (!(uv[c] > -1e6f && uv[c] < 1e6f)) return false;
                if (v == 0 || uv[c] < lo[c]) lo[c] = uv[c];
                if (v == 0 || uv[c] > hi[c]) hi[c] = uv[c];
            }
        }
    }
    return true;
}

uint8_t GLBackend::BoxAddressing(const DrawCall& call, const Layout& layout, int stage) const
{
    const Surface* t = call.textures[stage];
    if (!t || !t->glBoxed) return 0;
    const DWORD* sp = call.states->sampler[stage];
    const bool clamp[2] = {wrap_mode(sp[D3DSAMP_ADDRESSU]) == GL_CLAMP_TO_EDGE,
                           wrap_mode(sp[D3DSAMP_ADDRESSV]) == GL_CLAMP_TO_EDGE};
    uint8_t box = static_cast<uint8_t>(kBoxed | (clamp[0] ? kBoxClampU : 0) | (clamp[1] ? kBoxClampV : 0));
    // Where every texel coordinate t the draw can give stays where wrapping
    // leaves it as it is ([-1, W - 1), with half a texel to spare) or
    // clamping does ([0.5, W - 0.5]), the stage samples t as it is.
    double lo[2], hi[2];
    if (!CoordRange(call, layout, stage, lo, hi)) return box;
    const double size[2] = {static_cast<double>(t->width), static_cast<double>(t->height)};
    const uint8_t plain[2] = {kBoxPlainU, kBoxPlainV};
    for (int c = 0; c < 2; ++c) {
        const double first = clamp[c] ? 0.5 : -0.5, last = clamp[c] ? size[c] - 0.5 : size[c] - 1.5;
        if (lo[c] * size[c] >= first && hi[c] * size[c] <= last) box |= plain[c];
    }
    return box;
}

// A quad of screen positions on pixel edges whose texels of `stage` map one
// to a pixel, sampled nearest: each pixel reads the texel whose centre is
// its own, so the texels read are those of the pixels inside the viewport,
// `seen` (first and last texel, each axis).
bool GLBackend::PointOneToOne(const DrawCall& call, const Layout& layout, int stage, const double lo[2],
                              const double hi[2], long seen[2][2]) const
{
    const DWORD* sp = call.states->sampler[stage];
    const Surface* t = call.textures[stage];
    if (!layout.rhw || !t || sp[D3DSAMP_MINFILTER] != D3DTEXF_POINT || sp[D3DSAMP_MAGFILTER] != D3DTEXF_POINT ||
        call.states->stage[stage][D3DTSS_TEXTURETRANSFORMFLAGS] != 0)
        return false;
    const Attrib* pos = nullptr;
    const Attrib* tex = nullptr;
    const UINT set = call.states->stage[stage][D3DTSS_TEXCOORDINDEX] & 7;
    for (const Attrib& a : layout) {
        if (a.location == kPos) pos = &a;
        if (a.location == kTex0 + static_cast<int>(set)) tex = &a;
    }
    if (!pos || !tex || tex->type != GL_FLOAT || tex->size < 2 || call.vertexCount < 3) return false;
    const double size[2] = {static_cast<double>(t->width), static_cast<double>(t->height)};
    auto whole = [](double v) { return std::fabs(v - std::round(v)) < 1e-3; };
    double p0[2] = {1e30, 1e30};
    for (UINT v = 0; v < call.vertexCount; ++v) {
        float p[2];
        std::memcpy(p, call.vertices + static_cast<size_t>(v) * call.stride + pos->offset, sizeof p);
        for (int c = 0; c < 2; ++c) p0[c] = std::min(p0[c], static_cast<double>(p[c]));
    }
    for (int c = 0; c < 2; ++c)
        if (!whole(p0[c] + 0.5) || !whole(lo[c] * size[c]) || !whole(hi[c] * size[c])) return false;
    // Each vertex a texel from its corner's texel for each pixel from the
    // corner, forward or mirrored.
    int way[2] = {0, 0};
    for (UINT v = 0; v < call.vertexCount; ++v) {
        float p[2], uv[2];
        std::memcpy(p, call.vertices + static_cast<size_t>(v) * call.stride + pos->offset, sizeof p);
        std::memcpy(uv, call.vertices + static_cast<size_t>(v) * call.stride + tex->offset, sizeof uv);
        for (int c = 0; c < 2; ++c) {
            const double d = p[c] - p0[c], fwd = (uv[c] - lo[c]) * size[c], back = (hi[c] - uv[c]) * size[c];
            const bool f = std::fabs(d - fwd) < 1e-3, b = std::fabs(d - back) < 1e-3;
            if (!f && !b) return false;
            const int w = f && b ? 0 : f ? 1 : 2;
            if (w && way[c] && w != way[c]) return false;
            if (w) way[c] = w;
        }
    }
    const double vp0[2] = {static_cast<double>(call.viewport.X), static_cast<double>(call.viewport.Y)};
    const double vp1[2] = {vp0[0] + call.viewport.Width, vp0[1] + call.viewport.Height};
    for (int c = 0; c < 2; ++c) {
        // Pixels k from the quad's first whole pixel; texel lo + k forward,
        // hi - 1 - k mirrored.
        const long start = std::lround(p0[c] + 0.5), count = std::lround((hi[c] - lo[c]) * size[c]);
        const long k0 = std::max(0L, static_cast<long>(vp0[c]) - start);
        const long k1 = std::min(count, static_cast<long>(vp1[c]) - start) - 1;
        const long base = std::lround(lo[c] * size[c]), top = std::lround(hi[c] * size[c]) - 1;
        seen[c][0] = way[c] == 2 ? top - k1 : base + k0;
        seen[c][1] = way[c] == 2 ? top - k0 : base + k1;
    }
    return true;
}

bool GLBackend::SampledOpaque(const DrawCall& call, const Layout& layout, int stage) const
{
    const Surface* t = call.textures[stage];
    if (!t) return true;  // reads white
    if (!HasAlpha(t->format)) return true;  // sampled with alpha 1
    if (!t->glTexture) return false;
    const auto found = opaque_.find(t->glTexture);
    if (found == opaque_.end()) return false;
    const AlphaMap& map = found->second;
    if (map.width != t->width || map.height != t->height || map.width == 0 || map.height == 0) return false;
    double lo[2], hi[2];
    if (!CoordRange(call, layout, stage, lo, hi)) return false;
    // The texels those coordinates can read, a texel wider on each side than
    // nearest or bilinear sampling needs, so rounding cannot reach past them.
    const DWORD* sp = call.states->sampler[stage];
    const DWORD address[2] = {sp[D3DSAMP_ADDRESSU], sp[D3DSAMP_ADDRESSV]};
    const UINT size[2] = {map.width, map.height};
    long first[2], last[2];
    long seen[2][2];
    const bool exact = PointOneToOne(call, layout, stage, lo, hi, seen);
    for (int c = 0; c < 2; ++c) {
        first[c] = static_cast<long>(std::floor(lo[c] * size[c] - 0.5)) - 1;
        last[c] = static_cast<long>(std::floor(hi[c] * size[c] + 0.5)) + 1;
        if (exact) {
            // Pixel centres fall on texel centres: exactly the texels of the
            // pixels inside the viewport.
            first[c] = seen[c][0];
            last[c] = seen[c][1];
            if (first[c] > last[c]) return false;
        }
        if (first[c] < 0 || last[c] >= static_cast<long>(size[c])) {
            // Past an edge: clamping reads the edge texels again; any other
            // addressing may read the whole texture (or its border colour).
            if (address[c] == D3DTADDRESS_CLAMP) {
                first[c] = std::max(first[c], 0L);
                last[c] = std::min(last[c], static_cast<long>(size[c]) - 1);
            } else if (address[c] == D3DTADDRESS_BORDER) {
                return false;
            } else {
                first[c] = 0;
                last[c] = static_cast<long>(size[c]) - 1;
            }
        }
    }
    return map.Of(first[0], first[1], last[0], last[1]) == kOpaque;
}

bool GLBackend::TexelsOpaque(const Surface& s, const RECT& texels) const
{
    if (!HasAlpha(s.format)) return true;
    if (!s.glTexture) return false;
    const auto found = opaque_.find(s.glTexture);
    if (found == opaque_.end()) return false;
    const AlphaMap& map = found->second;
    if (map.width != s.width || map.height != s.height) return false;
    return map.Of(texels.left, texels.top, texels.right - 1, texels.bottom - 1) == kOpaque;
}

void GLBackend::Written(const Surface& s)
{
    if (s.glTexture && HasAlpha(s.format)) opaque_.erase(s.glTexture);
    if (s.glTexture) filled_.erase(s.glTexture);
}

void GLBackend::WrittenBy(const DrawCall& call, const Layout& layout)
{
    const Surface& t = *call.target;
    if (!t.glTexture) return;
    const auto found = opaque_.find(t.glTexture);
    const auto fill = filled_.find(t.glTexture);
    const bool mapped = found != opaque_.end() && HasAlpha(t.format);
    if (!mapped && fill == filled_.end()) return;
    // The pixels the draw can reach: its vertices' box on the target, a
    // pixel's worth and more on each side for pixel centres and lines.
    const Attrib* pos = nullptr;
    for (const Attrib& a : layout)
        if (a.location == kPos) pos = &a;
    // (An effect's own vertex stage may put a vertex anywhere; a point may be large.)
    bool known = layout.rhw && pos && pos->type == GL_FLOAT && pos->size >= 2 && call.vertexCount > 0 &&
                 !(call.pass && !call.pass->vertexCode.empty()) && call.type != D3DPT_POINTLIST;
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (UINT v = 0; known && v < call.vertexCount; ++v) {
        float p[2];
        std::memcpy(p, call.vertices + static_cast<size_t>(v) * call.stride + pos->offset, sizeof p);
        known = std::isfinite(p[0]) && std::isfinite(p[1]) && std::fabs(p[0]) < 1e7f && std::fabs(p[1]) < 1e7f;
        x0 = std::min(x0, p[0]);
        y0 = std::min(y0, p[1]);
        x1 = std::max(x1, p[0]);
        y1 = std::max(y1, p[1]);
    }
    if (!known) {
        if (mapped) opaque_.erase(found);
        if (fill != filled_.end()) filled_.erase(fill);
        return;
    }
    const long left = std::max(0L, static_cast<long>(std::floor(x0)) - 2);
    const long top = std::max(0L, static_cast<long>(std::floor(y0)) - 2);
    const long right = std::min(static_cast<long>(t.width), static_cast<long>(std::ceil(x1)) + 3);
    const long bottom = std::min(static_cast<long>(t.height), static_cast<long>(std::ceil(y1)) + 3);
    if (left >= right || top >= bottom) return;
    if (fill != filled_.end()) {
        RECT& d = fill->second.drawn;
        const RECT box{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right), static_cast<LONG>(bottom)};
        d = d.left >= d.right || d.top >= d.bottom
                ? box
                : RECT{std::min(d.left, box.left), std::min(d.top, box.top), std::max(d.right, box.right), std::max(d.bottom, box.bottom)};
    }
    if (!mapped) return;
    AlphaMap& map = found->second;
    if (map.width != t.width || map.height != t.height) {
        opaque_.erase(found);
        return;
    }
    map.inkKnown = false;
    for (long by = top / kAlphaBlock; by <= (bottom - 1) / static_cast<long>(kAlphaBlock); ++by)
        for (long bx = left / kAlphaBlock; bx <= (right - 1) / static_cast<long>(kAlphaBlock); ++bx)
            map.opaque[static_cast<size_t>(by) * map.columns + static_cast<size_t>(bx)] = kMixed;
}

// Alpha 1 at the blend needs: a blend that writes the source when its alpha
// is 1; stages whose alpha is a selection or a product of arguments that are
// all 1 (a diffuse colour whose every vertex has alpha 255, an opaque or no
// texture, a factor or constant of alpha 255); and an alpha test that 255
// passes.
bool GLBackend::OpaqueDraw(const DrawCall& call, const Layout& layout, bool texelsOpaque) const
{
    // Of the effects, the cubic filter of a texture without alpha: its
    // alpha is 1 (its weights add up to 1).
    if (call.pass) {
        const Surface* source = call.pass->cubicFilter ? CubicSource(call) : nullptr;
        if (!source || HasAlpha(source->format)) return false;
    }
    const StateSet& st = *call.states;
    const DWORD* rs = st.render;
    if (!rs[D3DRS_ALPHABLENDENABLE]) return false;
    auto writes_source = [](DWORD src, DWORD dst, DWORD op) {
        if (op != D3DBLENDOP_ADD) return false;
        return src == D3DBLEND_BOTHSRCALPHA || (src == D3DBLEND_SRCALPHA && dst == D3DBLEND_INVSRCALPHA) ||
               (src == D3DBLEND_ONE && dst == D3DBLEND_ZERO);
    };
    if (!writes_source(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], rs[D3DRS_BLENDOP])) return false;
    if (rs[D3DRS_SRCBLEND] != D3DBLEND_BOTHSRCALPHA && rs[D3DRS_SEPARATEALPHABLENDENABLE] &&
        !writes_source(rs[D3DRS_SRCBLENDALPHA], rs[D3DRS_DESTBLENDALPHA], rs[D3DRS_BLENDOPALPHA]))
        return false;
    if (rs[D3DRS_ALPHATESTENABLE]) {
        const DWORD ref = rs[D3DRS_ALPHAREF] & 0xFF;
        bool passes = false;
        switch (rs[D3DRS_ALPHAFUNC]) {
        case D3DCMP_EQUAL: passes = ref == 255; break;
        case D3DCMP_LESSEQUAL: passes = ref >= 255; break;
        case D3DCMP_GREATER: passes = ref < 255; break;
        case D3DCMP_NOTEQUAL: passes = ref != 255; break;
        case D3DCMP_GREATEREQUAL:
        case D3DCMP_ALWAYS: passes = true; break;
        default: break;
        }
        if (!passes) return false;
    }
    if (call.pass) return true;
    bool diffuse = true;  // no diffuse colour in the vertices reads white
    for (const Attrib& a : layout) {
        if (a.location != kDiffuse) continue;
        if (a.size != GL_BGRA || a.type != GL_UNSIGNED_BYTE) return false;
        for (UINT v = 0; v < call.vertexCount; ++v)
            if (call.vertices[static_cast<size_t>(v) * call.stride + a.offset + 3] != 0xFF) diffuse = false;
    }
    bool current = diffuse;
    for (int i = 0; i < 8; ++i) {
        const DWORD* ss = st.stage[i];
        if (ss[D3DTSS_COLOROP] == D3DTOP_DISABLE || ss[D3DTSS_COLOROP] == 0) break;
        if (ss[D3DTSS_RESULTARG] == D3DTA_TEMP) return false;
        auto one = [&](DWORD arg) {
            if (arg & D3DTA_COMPLEMENT) return false;
            switch (arg & D3DTA_SELECTMASK) {
            case D3DTA_DIFFUSE: return diffuse;
            case D3DTA_CURRENT: return current;
            case D3DTA_TEXTURE: return texelsOpaque || SampledOpaque(call, layout, i);
            case D3DTA_TFACTOR: return (rs[D3DRS_TEXTUREFACTOR] >> 24) == 0xFF;
            case D3DTA_CONSTANT: return (ss[D3DTSS_CONSTANT] >> 24) == 0xFF;
            default: return false;
            }
        };
        switch (ss[D3DTSS_ALPHAOP]) {
        case 0:
        case D3DTOP_DISABLE: break;
        case D3DTOP_SELECTARG1: current = one(ss[D3DTSS_ALPHAARG1]); break;
        case D3DTOP_SELECTARG2: current = one(ss[D3DTSS_ALPHAARG2]); break;
        case D3DTOP_MODULATE: current = one(ss[D3DTSS_ALPHAARG1]) && one(ss[D3DTSS_ALPHAARG2]); break;
        default: return false;
        }
        // A later stage may still select an opaque argument (a picture
        // mixed over one under it keeps the alpha of the one under).
    }
    return current;
}

bool GLBackend::ClearSkips(const DrawCall& call) const
{
    const DWORD* rs = call.states->render;
    const DWORD* ss = call.states->stage[0];
    if (!rs[D3DRS_ALPHABLENDENABLE] || rs[D3DRS_BLENDOP] != D3DBLENDOP_ADD) return false;
    const bool over = rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHSRCALPHA ||
                      (rs[D3DRS_SRCBLEND] == D3DBLEND_SRCALPHA && rs[D3DRS_DESTBLEND] == D3DBLEND_INVSRCALPHA);
    if (!over) return false;
    if (rs[D3DRS_SRCBLEND] != D3DBLEND_BOTHSRCALPHA && rs[D3DRS_SEPARATEALPHABLENDENABLE] &&
        !(rs[D3DRS_SRCBLENDALPHA] == D3DBLEND_SRCALPHA && rs[D3DRS_DESTBLENDALPHA] == D3DBLEND_INVSRCALPHA &&
          rs[D3DRS_BLENDOPALPHA] == D3DBLENDOP_ADD))
        return false;
    if (call.states->stage[1][D3DTSS_COLOROP] != D3DTOP_DISABLE && call.states->stage[1][D3DTSS_COLOROP] != 0)
        return false;
    if (ss[D3DTSS_COLOROP] == D3DTOP_DISABLE || ss[D3DTSS_COLOROP] == 0 || ss[D3DTSS_RESULTARG] == D3DTA_TEMP)
        return false;
    const DWORD a1 = ss[D3DTSS_ALPHAARG1], a2 = ss[D3DTSS_ALPHAARG2];
    switch (ss[D3DTSS_ALPHAOP]) {
    case D3DTOP_SELECTARG1: return a1 == D3DTA_TEXTURE;
    case D3DTOP_SELECTARG2: return a2 == D3DTA_TEXTURE;
    case D3DTOP_MODULATE: return a1 == D3DTA_TEXTURE || a2 == D3DTA_TEXTURE;
    default: return false;
    }
}

bool GLBackend::QuadMapping(const DrawCall& call, const Layout& layout, double edge[2][2], double coord[2][2],
                            int set) const
{
    if (!layout.rhw || call.vertexCount < 3 || call.vertexCount > 6) return false;
    const Attrib* pos = nullptr;
    const Attrib* tex = nullptr;
    if (set < 0) set = static_cast<int>(call.states->stage[0][D3DTSS_TEXCOORDINDEX] & 7);
    for (const Attrib& a : layout) {
        if (a.location == kPos) pos = &a;
        if (a.location == static_cast<int>(kTex0) + set) tex = &a;
    }
    if (!pos || !tex || pos->type != GL_FLOAT || pos->size < 2 || tex->type != GL_FLOAT || tex->size < 2) return false;
    float xy[6][2] = {}, uv[6][2] = {};
    for (UINT v = 0; v < call.vertexCount; ++v) {
        const uint8_t* at = call.vertices + static_cast<size_t>(v) * call.stride;
        std::memcpy(xy[v], at + pos->offset, sizeof xy[v]);
        std::memcpy(uv[v], at + tex->offset, sizeof uv[v]);
    }
    // The rectangle's edges and the coordinates there; every vertex on a
    // corner, its coordinates those of its edges.
    for (int c = 0; c < 2; ++c) {
        edge[c][0] = edge[c][1] = xy[0][c];
        coord[c][0] = coord[c][1] = uv[0][c];
        for (UINT v = 1; v < call.vertexCount; ++v) {
            if (xy[v][c] < edge[c][0]) { edge[c][0] = xy[v][c]; coord[c][0] = uv[v][c]; }
            if (xy[v][c] > edge[c][1]) { edge[c][1] = xy[v][c]; coord[c][1] = uv[v][c]; }
        }
        if (!(edge[c][1] > edge[c][0]) || !(std::fabs(edge[c][0]) < 1e6 && std::fabs(edge[c][1]) < 1e6) ||
            !(std::fabs(coord[c][0]) < 1e6 && std::fabs(coord[c][1]) < 1e6))
            return false;
    }
    for (UINT v = 0; v < call.vertexCount; ++v)
        for (int c = 0; c < 2; ++c) {
            const int side = xy[v][c] == edge[c][0] ? 0 : xy[v][c] == edge[c][1] ? 1 : -1;
            if (side < 0 || uv[v][c] != coord[c][side]) return false;
        }
    return true;
}

RECT GLBackend::InkBox(const DrawCall& call, const RECT& box)
{
    if (call.pass || box.left >= box.right || box.top >= box.bottom || !ClearSkips(call)) return box;
    // (A fill left for later or pixels newer in memory are not in the map yet.)
    const Surface* t = call.textures[0];
    if (!t || !t->glTexture || t->fillPending || t->memoryNewer) return box;
    for (int i = 1; i < 8; ++i)
        if (call.textures[i]) return box;
    const auto found = opaque_.find(t->glTexture);
    if (found == opaque_.end()) return box;
    AlphaMap& map = found->second;
    if (map.width != t->width || map.height != t->height || map.width == 0 || map.height == 0) return box;
    const Layout& layout = LayoutFor(call);
    double edge[2][2], coord[2][2];
    if (!QuadMapping(call, layout, edge, coord)) return box;
    // The texels that are not clear: whole blocks of them, inside the box.
    if (!map.inkKnown) {
        map.ink[0][0] = map.ink[1][0] = LONG_MAX;
        map.ink[0][1] = map.ink[1][1] = -1;
        for (UINT by = 0; by * kAlphaBlock < map.boxH; ++by)
            for (UINT bx = 0; bx * kAlphaBlock < map.boxW; ++bx)
                if (map.opaque[static_cast<size_t>(by) * map.columns + bx] != kClear) {
                    map.ink[0][0] = std::min<long>(map.ink[0][0], bx * kAlphaBlock);
                    map.ink[0][1] = std::max<long>(map.ink[0][1], std::min(map.boxW, (bx + 1) * kAlphaBlock) - 1);
                    map.ink[1][0] = std::min<long>(map.ink[1][0], by * kAlphaBlock);
                    map.ink[1][1] = std::max<long>(map.ink[1][1], std::min(map.boxH, (by + 1) * kAlphaBlock) - 1);
                }
        map.inkKnown = true;
    }
    const long(&ink)[2][2] = map.ink;
    if (ink[0][1] < 0) return RECT{box.left, box.top, box.left, box.top};  // clear throughout: changes nothing
    // Pixel i samples at coordinate u(i) = coord0 + (i - edge0) k (pixel
    // centres on integers), nearest texel floor(u size), bilinear that less
    // a half and the next. The rectangle's pixels (those whose centres it
    // holds) may read at most a texel past an edge, and then only where the
    // addressing brings no ink there: clamping repeats the edge texel, which
    // the pixels beside it read anyway; wrapping brings the far edge, which
    // must be clear. The pixels that can read an ink texel, with a texel and
    // two pixels to spare, are the ink's box.
    const double size[2] = {static_cast<double>(map.width), static_cast<double>(map.height)};
    const LONG lo[2] = {box.left, box.top}, hi[2] = {box.right, box.bottom};
    const DWORD address[2] = {call.states->sampler[0][D3DSAMP_ADDRESSU], call.states->sampler[0][D3DSAMP_ADDRESSV]};
    LONG out[2][2];
    for (int c = 0; c < 2; ++c) {
        const double k = (coord[c][1] - coord[c][0]) / (edge[c][1] - edge[c][0]);
        const double first = std::max<double>(lo[c], std::ceil(edge[c][0])), last = std::min<double>(hi[c] - 1, std::ceil(edge[c][1]) - 1);
        if (first > last || !(std::fabs(k) > 1e-9)) return box;
        const double u0 = (coord[c][0] + (first - edge[c][0]) * k) * size[c], u1 = (coord[c][0] + (last - edge[c][0]) * k) * size[c];
        const double umin = std::min(u0, u1), umax = std::max(u0, u1);
        const bool below = !(umin >= 0.499), above = !(umax <= size[c] - 0.499);
        if (!(umin >= -1.0) || !(umax <= size[c] + 1.0)) return box;
        if ((below || above) && address[c] != D3DTADDRESS_CLAMP && address[c] != D3DTADDRESS_WRAP) return box;
        if (address[c] == D3DTADDRESS_WRAP && ((below && ink[c][1] >= size[c] - 2) || (above && ink[c][0] <= 1))) return box;
        const double t0 = (ink[c][0] - 1.0) / size[c], t1 = (ink[c][1] + 2.0) / size[c];
        const double p0 = edge[c][0] + (t0 - coord[c][0]) / k, p1 = edge[c][0] + (t1 - coord[c][0]) / k;
        const double spare = 2.0 + 1.0 / (std::fabs(k) * size[c]);
        out[c][0] = std::max(lo[c], static_cast<LONG>(std::floor(std::min(p0, p1) - spare)));
        out[c][1] = std::min(hi[c], static_cast<LONG>(std::ceil(std::max(p0, p1) + spare)) + 1);
        if (out[c][0] >= out[c][1]) return RECT{box.left, box.top, box.left, box.top};
    }
    return RECT{out[0][0], out[1][0], out[0][1], out[1][1]};
}

bool GLBackend::PlanRect(const DrawCall& call, const Layout& layout, bool opaque, bool skip,
                         std::vector<Run>& runs) const
{
    const StateSet& st = *call.states;
    if ((!opaque && !skip) || !layout.rhw || call.vertexCount < 3 || call.vertexCount > 6) return false;
    const Surface* t = call.textures[0];
    if (!t || !t->glTexture) return false;
    for (int i = 1; i < 8; ++i)
        if (call.textures[i]) return false;
    const auto found = opaque_.find(t->glTexture);
    if (found == opaque_.end()) return false;
    const AlphaMap& map = found->second;
    if (map.width != t->width || map.height != t->height || map.width == 0 || map.height == 0) return false;
    double edge[2][2], coord[2][2];
    if (!QuadMapping(call, layout, edge, coord)) return false;
    // The pixels the rectangle may cover, inside the viewport and target.
    const long view[2][2] = {
        {static_cast<long>(call.viewport.X),
         std::min<long>(static_cast<long>(call.viewport.X) + call.viewport.Width, call.target->width)},
        {static_cast<long>(call.viewport.Y),
         std::min<long>(static_cast<long>(call.viewport.Y) + call.viewport.Height, call.target->height)}};
    long from[2], to[2];  // pixels [from, to)
    for (int c = 0; c < 2; ++c) {
        from[c] = std::max<long>(view[c][0], static_cast<long>(std::floor(edge[c][0])) - 1);
        to[c] = std::min<long>(view[c][1], static_cast<long>(std::ceil(edge[c][1])) + 1);
    }
    constexpr long kCell = 32;
    if ((to[0] - from[0]) * (to[1] - from[1]) < 4 * kCell * kCell) return false;  // too small to be worth it
    // Pixel i samples at coordinate u(i) (pixel centres lie on integers):
    // nearest reads texel floor(u * size), bilinear floor(u * size - 0.5) and
    // the next. The interpolated coordinate may be off by a little (kSlack
    // texels). A cell that can read past an edge, where addressing would
    // read the far side or the border, counts as mixed.
    constexpr double kSlack = 0.05;
    const DWORD* sp = st.sampler[0];
    const double shift = sp[D3DSAMP_MAGFILTER] == D3DTEXF_POINT && sp[D3DSAMP_MINFILTER] == D3DTEXF_POINT ? 0.0 : 0.5;
    const long extra = shift > 0 ? 1 : 0;  // the second texel of a bilinear read
    const UINT size[2] = {map.width, map.height};
    double k[2];
    for (int c = 0; c < 2; ++c) k[c] = (coord[c][1] - coord[c][0]) / (edge[c][1] - edge[c][0]);
    // The texels pixels [a, b) read along an axis; false past an edge.
    auto texels = [&](int c, long a, long b, long& t0, long& t1) {
        const double ua = coord[c][0] + (a - edge[c][0]) * k[c], ub = coord[c][0] + (b - 1 - edge[c][0]) * k[c];
        t0 = static_cast<long>(std::floor(std::min(ua, ub) * size[c] - shift - kSlack));
        t1 = static_cast<long>(std::floor(std::max(ua, ub) * size[c] - shift + kSlack)) + extra;
        return t0 >= 0 && t1 < static_cast<long>(size[c]);
    };
    runs.clear();
    bool gained = false;
    for (long y = from[1]; y < to[1]; y += kCell) {
        const long y1 = std::min(to[1], y + kCell);
        long ty0 = 0, ty1 = 0;
        const bool rowInside = texels(1, y, y1, ty0, ty1);
        for (long x = from[0]; x < to[0];) {
            // A run of cells of one kind.
            uint8_t kind = kMixed;
            long x1 = x;
            while (x1 < to[0]) {
                const long next = std::min(to[0], x1 + kCell);
                long tx0 = 0, tx1 = 0;
                uint8_t cell = kMixed;
                if (rowInside && texels(0, x1, next, tx0, tx1)) cell = map.Of(tx0, ty0, tx1, ty1);
                if (cell == kOpaque && !opaque) cell = kMixed;
                if (cell == kClear && !skip) cell = kMixed;
                if (x1 == x) kind = cell;
                else if (cell != kind) break;
                x1 = next;
            }
            if (kind != kMixed) gained = true;
            if (kind != kClear) {
                const RECT r{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x1), static_cast<LONG>(y1)};
                // A run under the one before it, of its kind and width, joins it.
                if (!runs.empty() && runs.back().opaque == (kind == kOpaque) && runs.back().rect.left == r.left &&
                    runs.back().rect.right == r.right && runs.back().rect.bottom == r.top)
                    runs.back().rect.bottom = r.bottom;
                else
                    runs.push_back({r, kind == kOpaque});
            }
            x = x1;
        }
    }
    // Each part past the first is a draw of its own, which costs about what
    // kPixelsPerPart pixels of shading cost (llvmpipe stores its whole
    // fragment state again for each, some tens of KB): a picture cut into
    // many small parts (a figure's outline) costs more than it saves.
    constexpr int64_t kPixelsPerPart = 16384;
    int64_t drawn = 0, unblended = 0;
    for (const Run& run : runs) {
        const int64_t pixels = int64_t(run.rect.right - run.rect.left) * (run.rect.bottom - run.rect.top);
        drawn += pixels;
        unblended += run.opaque ? pixels : 0;
    }
    const int64_t saved = (to[0] - from[0]) * (to[1] - from[1]) - drawn + unblended / 4;
    if (runs.size() > 1 && saved < static_cast<int64_t>(runs.size() - 1) * kPixelsPerPart) return false;
    return gained;
}

// Learns where a stretch samples: the same quad drawn by the renderer over a
// probe picture whose colours vary along one axis, then along the other,
// each pixel's colour telling its texel pair and weight. The probe is drawn
// with the draw's own vertices, program and sampling into the target itself
// when the draw covers every pixel the quad can reach anyway, into a target
// of the same size otherwise; a dimmed draw's probe writes its colour as it
// is. Every pixel of a column must give the same answer, and of a row.
const GLBackend::LearnedStretch& GLBackend::LearnStretch(const DrawCall& call, const Layout& layout,
                                                         const soft::StretchWrite& write, const double edge[2][2],
                                                         const double coord[2][2])
{
    Surface* tex = call.textures[0];
    Surface& target = *call.target;
    // The quad but its colours: the same place and texels for every fade.
    std::vector<uint8_t> key(8 * sizeof(UINT));
    const UINT sizes[8] = {tex->width, tex->height, target.width, target.height, write.wrap[0], write.wrap[1],
                           static_cast<UINT>(call.type), call.vertexCount};
    std::memcpy(key.data(), sizes, sizeof sizes);
    const size_t head = key.size();
    key.insert(key.end(), call.vertices, call.vertices + static_cast<size_t>(call.vertexCount) * call.stride);
    for (const Attrib& a : layout)
        if (a.location == kDiffuse)
            for (UINT v = 0; v < call.vertexCount; ++v)
                std::memset(key.data() + head + static_cast<size_t>(v) * call.stride + a.offset, 0, 4);
    // A quad drawn once is left to the renderer: the probes cost three of
    // its passes. The last few quads are kept, the one used last at the end.
    const auto known = std::find_if(learned_.begin(), learned_.end(), [&](const LearnedStretch& l) { return l.key == key; });
    if (known == learned_.end()) {
        if (learned_.size() >= 4) learned_.erase(learned_.begin());
        learned_.push_back(LearnedStretch{});
        learned_.back().key = std::move(key);
        return learned_.back();
    }
    std::rotate(known, known + 1, learned_.end());
    LearnedStretch& learned = learned_.back();
    if (learned.tried) return learned;
    learned.tried = true;

    // Every pixel the quad reaches on the target.
    const auto place = [](double e, long low, long high) {
        return static_cast<LONG>(std::clamp(static_cast<long>(std::ceil(e)), low, high));
    };
    const RECT box{place(edge[0][0], 0, target.width), place(edge[1][0], 0, target.height),
                   place(edge[0][1], 0, target.width), place(edge[1][1], 0, target.height)};
    if (box.left >= box.right || box.top >= box.bottom) return learned;
    const UINT w = static_cast<UINT>(box.right - box.left), h = static_cast<UINT>(box.bottom - box.top);
    // Each pixel's place estimated (in 1/256 of a texel, less half a texel),
    // and the texels the probe must hold around those places.
    const long texels[2] = {static_cast<long>(tex->width), static_cast<long>(tex->height)};
    double at[2], per[2];
    long lo[2], hi[2];
    for (int c = 0; c < 2; ++c) {
        const double scale = static_cast<double>(texels[c]) * 256.0;
        per[c] = (coord[c][1] - coord[c][0]) / (edge[c][1] - edge[c][0]) * scale;
        const long from = c == 0 ? box.left : box.top;
        at[c] = (coord[c][0] + (static_cast<double>(from) - edge[c][0]) / (edge[c][1] - edge[c][0]) *
                                   (coord[c][1] - coord[c][0])) * scale - 128.0;
        const double last = at[c] + per[c] * static_cast<double>((c == 0 ? w : h) - 1);
        lo[c] = static_cast<long>(std::floor(std::min(at[c], last) / 256.0)) - 2;
        hi[c] = static_cast<long>(std::floor(std::max(at[c], last) / 256.0)) + 3;
        if (!std::isfinite(at[c]) || !std::isfinite(last)) return learned;
        if (lo[c] < 0 || hi[c] >= texels[c]) {
            if (write.wrap[c]) {
                lo[c] = 0;
                hi[c] = texels[c] - 1;
            }
            lo[c] = std::max(lo[c], 0L);
            hi[c] = std::min(hi[c], texels[c] - 1);
        }
    }
    if (lo[0] > hi[0] || lo[1] > hi[1]) return learned;
    Flush();
    // The probe's texture: the copy's size, sampled with alpha 1 as the copy is.
    GLuint probe = 0;
    gl_.glGenTextures(1, &probe);
    Forgotten(probe);
    gl_.glBindTexture(GL_TEXTURE_2D, probe);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    TextureStorage(*tex, kRgba);
    // Where it is drawn.
    const RECT reach = Clipped(ViewportBox(call));
    const bool inPlace = reach.left <= box.left && reach.top <= box.top && reach.right >= box.right &&
                         reach.bottom >= box.bottom;
    GLuint scratch = 0, scratchFbo = 0;
    if (!inPlace) {
        gl_.glGenTextures(1, &scratch);
        Forgotten(scratch);
        gl_.glBindTexture(GL_TEXTURE_2D, scratch);
        gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        TextureStorage(target, kRgba);
        gl_.glGenFramebuffers(1, &scratchFbo);
        BindFramebuffer(GL_FRAMEBUFFER, scratchFbo);
        gl_.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scratch, 0);
    }
    StateSet states = *call.states;
    if (write.dimmed) {
        states.render[D3DRS_SRCBLEND] = D3DBLEND_ONE;
        states.render[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    }
    DrawCall probeCall = call;
    probeCall.states = &states;
    probeCall.viewport.X = 0;
    probeCall.viewport.Y = 0;
    probeCall.viewport.Width = target.width;
    probeCall.viewport.Height = target.height;
    const UINT spanW = static_cast<UINT>(hi[0] - lo[0] + 1), spanH = static_cast<UINT>(hi[1] - lo[1] + 1);
    std::vector<uint32_t> rows;
    bool ok = true;
    for (int c = 0; c < 2 && ok; ++c) {
        // The probe along this axis, band by band.
        gl_.glBindTexture(GL_TEXTURE_2D, probe);
        const UINT band = BandRows(spanW);
        for (UINT y = 0; y < spanH; y += band) {
            const UINT n = std::min(band, spanH - y);
            rows.resize(static_cast<size_t>(spanW) * n);
            for (UINT r = 0; r < n; ++r)
                for (UINT x = 0; x < spanW; ++x)
                    rows[static_cast<size_t>(r) * spanW + x] =
                        soft::ProbeTexel(c == 0 ? lo[0] + static_cast<long>(x) : lo[1] + static_cast<long>(y + r));
            gl_.glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(lo[0]), static_cast<GLint>(lo[1] + y),
                                static_cast<GLsizei>(spanW), static_cast<GLsizei>(n), GL_BGRA, GL_UNSIGNED_BYTE,
                                rows.data());
        }
        // Black first, which no probe colour is (its low two bytes always
        // add up to 254 or 255): a pixel the quad does not reach is no match.
        if (inPlace) EnsureFramebuffer(target);
        BindFramebuffer(GL_FRAMEBUFFER, inPlace ? target.glFramebuffer : scratchFbo);
        gl_.glEnable(GL_SCISSOR_TEST);
        gl_.glScissor(box.left, box.top, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
        gl_.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl_.glClearColor(0, 0, 0, 1);
        gl_.glClear(GL_COLOR_BUFFER_BIT);
        // Drawn as the stretch is, the copy's texture and the target's
        // storage standing in.
        const GLuint texName = tex->glTexture, targetName = target.glTexture, targetFbo = target.glFramebuffer,
                     targetDepth = target.glAttachedDepth;
        const bool clipped = clipOn_;
        tex->glTexture = probe;
        if (!inPlace) {
            target.glTexture = scratch;
            target.glFramebuffer = scratchFbo;
            target.glAttachedDepth = 0;
        }
        clipOn_ = false;
        probing_ = true;
        Draw(probeCall);
        Flush();
        probing_ = false;
        clipOn_ = clipped;
        tex->glTexture = texName;
        if (!inPlace) {
            target.glTexture = targetName;
            target.glFramebuffer = targetFbo;
            target.glAttachedDepth = targetDepth;
        }
        samplerOf_.erase(probe);
        // Read back: each pixel tells its tap along this axis; a line keeps
        // its first pixel's and the places where its pixels' change.
        BindFramebuffer(GL_READ_FRAMEBUFFER, inPlace ? target.glFramebuffer : scratchFbo);
        const size_t lines = c == 0 ? w : h;
        struct Seen {
            uint32_t line;
            int32_t at;
            uint32_t colour;
        };
        // Each line's first colour; along a row, each column's colour so far.
        std::vector<uint32_t> first(lines), now;
        std::vector<Seen> seen;
        const UINT readBand = BandRows(w);
        for (UINT y = 0; y < h && ok; y += readBand) {
            const UINT n = std::min(readBand, h - y);
            rows.resize(static_cast<size_t>(w) * n);
            ReadRows(w, kRgba, static_cast<UINT>(box.top) + y, n, rows.data(), static_cast<UINT>(box.left));
            for (UINT r = 0; r < n && ok; ++r) {
                const uint32_t* row = rows.data() + static_cast<size_t>(r) * w;
                const auto at = static_cast<int32_t>(box.top + static_cast<long>(y + r));
                if (c == 0) {
                    if (y + r == 0) {
                        std::copy(row, row + w, first.begin());
                        now = first;
                        continue;
                    }
                    if (std::equal(row, row + w, now.begin())) continue;
                    for (UINT x = 0; x < w; ++x)
                        if (row[x] != now[x]) seen.push_back({x, at, now[x] = row[x]});
                } else {
                    first[y + r] = row[0];
                    for (UINT x = 1; x < w; ++x)
                        if (row[x] != row[x - 1])
                            seen.push_back({y + r, static_cast<int32_t>(box.left + static_cast<long>(x)), row[x]});
                }
                // A picture that changes all over is no stretch learned.
                ok = seen.size() <= 4 * lines;
            }
        }
        std::stable_sort(seen.begin(), seen.end(), [](const Seen& p, const Seen& q) { return p.line < q.line; });
        soft::StretchAxis& axis = c == 0 ? learned.x : learned.y;
        axis.from = c == 0 ? box.left : box.top;
        axis.tap.assign(lines, soft::Tap{});
        axis.begin.assign(lines + 1, 0);
        axis.changes.assign(seen.size(), soft::StretchAxis::Change{});
        size_t next = 0;
        for (size_t k = 0; k < lines && ok; ++k) {
            const double estimate = at[c] + per[c] * static_cast<double>(k);
            ok = soft::DecodeProbe(first[k], estimate, texels[c], write.wrap[c], axis.tap[k]);
            axis.begin[k] = static_cast<uint32_t>(next);
            for (; ok && next < seen.size() && seen[next].line == k; ++next) {
                axis.changes[next].at = seen[next].at;
                ok = soft::DecodeProbe(seen[next].colour, estimate, texels[c], write.wrap[c], axis.changes[next].tap);
            }
        }
        axis.begin[lines] = static_cast<uint32_t>(next);
    }
    gl_.glDeleteTextures(1, &probe);
    if (scratch) {
        gl_.glDeleteFramebuffers(1, &scratchFbo);
        gl_.glDeleteTextures(1, &scratch);
    }
    learned.ok = ok;
    return learned;
}

// A filtered stretch of a copy over a target without alpha (the scaled
// presentation): on a software renderer its pixels are worked out here with
// the renderer's own sampling arithmetic and written into the target, band
// by band, instead of running the general fragment code over each of them.
bool GLBackend::StretchOnCpu(const DrawCall& call, const Layout& layout)
{
    Surface* tex = call.textures[0];
    Surface& target = *call.target;
    if (call.pass || call.type < D3DPT_TRIANGLELIST || !tex || tex == &target || !tex->glTexture || tex->glBoxed ||
        tex->glPacking != kRgba || IsDepthFormat(tex->format) || !target.glTexture || target.glBoxed ||
        target.glPacking != kRgba || HasAlpha(target.format) || BytesPerPixel(target.format) != 4 ||
        (call.depth && call.states->render[D3DRS_ZENABLE] != D3DZB_FALSE))
        return false;
    double edge[2][2], coord[2][2];
    if (!QuadMapping(call, layout, edge, coord)) return false;
    const Attrib* pos = nullptr;
    const Attrib* diffuse = nullptr;
    for (const Attrib& a : layout) {
        if (a.location == kPos) pos = &a;
        if (a.location == kDiffuse) diffuse = &a;
    }
    if (!pos || pos->size != 4 || !diffuse || diffuse->type != GL_UNSIGNED_BYTE) return false;
    uint32_t colour = 0;
    for (UINT v = 0; v < call.vertexCount; ++v) {
        const uint8_t* at = call.vertices + static_cast<size_t>(v) * call.stride;
        float xyzw[4];
        uint32_t c;
        std::memcpy(xyzw, at + pos->offset, sizeof xyzw);
        std::memcpy(&c, at + diffuse->offset, sizeof c);
        if (xyzw[3] != 1.0f || (v && c != colour)) return false;
        colour = c;
    }
    soft::StretchWrite write;
    if (!soft::StretchStates(*call.states, colour, OpaqueDraw(call, layout), write)) return false;
    // Alpha 1 from the texture (the probe pictures are sampled the same way).
    if (HasAlpha(tex->format)) return false;
    // The pixels drawn: the viewport and clip, inside the quad's pixel centres.
    RECT box = Clipped(ViewportBox(call));
    box.left = std::max(box.left, static_cast<LONG>(std::ceil(edge[0][0])));
    box.top = std::max(box.top, static_cast<LONG>(std::ceil(edge[1][0])));
    box.right = std::min(box.right, static_cast<LONG>(std::ceil(edge[0][1])));
    box.bottom = std::min(box.bottom, static_cast<LONG>(std::ceil(edge[1][1])));
    Flush();
    if (box.left >= box.right || box.top >= box.bottom) return true;
    const LearnedStretch& learned = LearnStretch(call, layout, write, edge, coord);
    if (!learned.ok || !learned.x.Holds(box.left, box.right) || !learned.y.Holds(box.top, box.bottom)) return false;
    const soft::StretchAxis& xs = learned.x;
    const soft::StretchAxis& ys = learned.y;
    int32_t lowX = 0, highX = -1;
    xs.Reach(box.left, box.right, lowX, highX);
    WrittenBy(call, layout);
    AttachFramebuffer(*tex);
    BindFramebuffer(GL_READ_FRAMEBUFFER, tex->glFramebuffer);
    gl_.glActiveTexture(GL_TEXTURE0);
    gl_.glBindTexture(GL_TEXTURE_2D, target.glTexture);
    const UINT w = static_cast<UINT>(box.right - box.left);
    const UINT texelsW = static_cast<UINT>(highX - lowX + 1);
    const UINT band = std::max<UINT>(8, BandRows(std::max(w, texelsW)));
    for (LONG y = box.top; y < box.bottom;) {
        const LONG y1 = std::min<LONG>(box.bottom, y + static_cast<LONG>(band));
        int32_t low = 0, high = -1;
        ys.Reach(y, y1, low, high);
        const UINT rows = static_cast<UINT>(high - low + 1);
        stretchIn_.resize(static_cast<size_t>(texelsW) * rows);
        // Read and written in the order the texels are stored, so the
        // renderer copies them as they are rather than swapping red and blue
        // of each both ways; the mix treats the colour bytes alike and keeps
        // the alpha byte where it is in either order.
        gl_.glReadPixels(lowX, low, static_cast<GLsizei>(texelsW), static_cast<GLsizei>(rows), GL_RGBA, GL_UNSIGNED_BYTE,
                         stretchIn_.data());
        stretchOut_.resize(static_cast<size_t>(w) * static_cast<size_t>(y1 - y));
        soft::StretchRows(xs, ys, box.left, box.right, y, y1, stretchIn_.data(), texelsW, lowX, low, write,
                          stretchOut_.data(), w, stretchMix_);
        gl_.glTexSubImage2D(GL_TEXTURE_2D, 0, box.left, y, static_cast<GLsizei>(w), static_cast<GLsizei>(y1 - y), GL_RGBA,
                            GL_UNSIGNED_BYTE, stretchOut_.data());
        y = y1;
    }
    ++cpuStretches_;
    return true;
}

int GLBackend::CubicUnit(const fx::EffectPass& pass)
{
    int unit = -1;
    if (pass.parameters)
        for (const fx::Parameter& param : *pass.parameters)
            if (param.type == fx::ParamType::Sampler) {
                if (unit >= 0 || param.samplerUnit < 0 || param.samplerUnit >= 16) return -1;
                unit = param.samplerUnit;
            }
    return unit;
}

const Surface* GLBackend::CubicSource(const DrawCall& call)
{
    const int unit = call.pass ? CubicUnit(*call.pass) : -1;
    return unit < 0 ? nullptr : call.samplers[unit];
}

// An effect pass whose fragment is the cubic filter, drawing one upright
// quad of a copy over a target without alpha (the scaled presentation's
// bicubic stretch): on a software renderer its pixels are worked out here,
// each the filter's exact value (soft_cubic.h), band by band.
bool GLBackend::CubicOnCpu(const DrawCall& call, const Layout& layout)
{
    const fx::EffectPass* pass = call.pass;
    if (!pass || !pass->cubicFilter || !pass->vertexCode.empty() || !pass->parameters ||
        call.type < D3DPT_TRIANGLELIST || (call.depth && call.states->render[D3DRS_ZENABLE] != D3DZB_FALSE))
        return false;
    // One sampler; the texture's size and two texels across as the effect's
    // sampling grid.
    const int unit = CubicUnit(*pass);
    const float* size = nullptr;
    const float* across = nullptr;
    for (const fx::Parameter& param : *pass->parameters)
        if (param.type == fx::ParamType::Float && param.floats.size() >= 2) {
            if (param.name == "vSize") size = param.floats.data();
            if (param.name == "d2u") across = param.floats.data();
        }
    if (unit < 0 || !size || !across) return false;
    Surface* tex = call.samplers[unit];
    Surface& target = *call.target;
    if (!tex || tex == &target || !tex->glTexture || tex->glBoxed || tex->glPacking != kRgba ||
        IsDepthFormat(tex->format) || HasAlpha(tex->format) || !target.glTexture || target.glBoxed ||
        target.glPacking != kRgba || HasAlpha(target.format) || BytesPerPixel(target.format) != 4)
        return false;
    const long texels[2] = {static_cast<long>(tex->width), static_cast<long>(tex->height)};
    if (size[0] != static_cast<float>(texels[0]) || size[1] != static_cast<float>(texels[1]) ||
        across[0] != 2.0f / static_cast<float>(texels[0]) || across[1] != 0.0f)
        return false;
    soft::StretchWrite write;
    if (!soft::CubicStates(*call.states, unit, write)) return false;
    // The sample point is set 5 and half a texel; the taps' sets lie a
    // whole texel left (sets 0 to 3) and -1, 0, 1, 2 texels down from it.
    double edge[2][2], coord[8][2][2];
    for (int set = 0; set < 8; ++set) {
        double e[2][2];
        if (!QuadMapping(call, layout, set == 0 ? edge : e, coord[set], set)) return false;
        if (set && std::memcmp(e, edge, sizeof e) != 0) return false;
    }
    for (int set = 0; set < 8; ++set) {
        const double off[2] = {set < 4 ? -1.0 : 0.0, static_cast<double>((set & 3) - 1)};
        for (int c = 0; c < 2; ++c)
            for (int side = 0; side < 2; ++side)
                if (std::fabs((coord[set][c][side] - coord[5][c][side]) * static_cast<double>(texels[c]) - off[c]) > 1e-4)
                    return false;
    }
    RECT box = Clipped(ViewportBox(call));
    box.left = std::max(box.left, static_cast<LONG>(std::ceil(edge[0][0])));
    box.top = std::max(box.top, static_cast<LONG>(std::ceil(edge[1][0])));
    box.right = std::min(box.right, static_cast<LONG>(std::ceil(edge[0][1])));
    box.bottom = std::min(box.bottom, static_cast<LONG>(std::ceil(edge[1][1])));
    if (box.left >= box.right || box.top >= box.bottom) {
        Flush();
        return true;
    }
    // Each line's place in texels (a pixel centre of Direct3D lies on a whole coordinate).
    soft::CubicAxis axes[2];
    const long lines[2][2] = {{box.left, box.right}, {box.top, box.bottom}};
    for (int c = 0; c < 2; ++c) {
        const double step = (coord[5][c][1] - coord[5][c][0]) / (edge[c][1] - edge[c][0]);
        const double start = (coord[5][c][0] + (static_cast<double>(lines[c][0]) - edge[c][0]) * step) *
                             static_cast<double>(texels[c]);
        if (!soft::CubicAxisFor(lines[c][0], lines[c][1], start, step * static_cast<double>(texels[c]), texels[c],
                                write.wrap[c], axes[c]))
            return false;
    }
    if (static_cast<int64_t>(axes[0].denominator) * axes[1].denominator > soft::kCubicMostWhole) return false;
    Flush();
    WrittenBy(call, layout);
    const UINT w = static_cast<UINT>(box.right - box.left);
    AttachFramebuffer(*tex);
    BindFramebuffer(GL_READ_FRAMEBUFFER, tex->glFramebuffer);
    gl_.glActiveTexture(GL_TEXTURE0);
    gl_.glBindTexture(GL_TEXTURE_2D, target.glTexture);
    // The columns read, fetched side by side; then each band's rows.
    std::vector<std::array<int32_t, 2>> columnRuns, rowRuns;
    soft::CubicAxis xs, ys;
    soft::CubicHeld(axes[0], box.left, box.right, columnRuns, xs);
    UINT heldW = 0;
    for (const auto& run : columnRuns) heldW += static_cast<UINT>(run[1] - run[0] + 1);
    const UINT band = std::max<UINT>(8, BandRows(std::max(w, heldW)));
    gl_.glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(heldW));
    for (LONG y = box.top; y < box.bottom;) {
        const LONG y1 = std::min<LONG>(box.bottom, y + static_cast<LONG>(band));
        soft::CubicHeld(axes[1], y, y1, rowRuns, ys);
        UINT heldH = 0;
        for (const auto& run : rowRuns) heldH += static_cast<UINT>(run[1] - run[0] + 1);
        stretchIn_.resize(static_cast<size_t>(heldW) * heldH);
        // Read in the order the texels are stored (see StretchOnCpu).
        UINT row = 0;
        for (const auto& rows : rowRuns) {
            UINT column = 0;
            for (const auto& columns : columnRuns) {
                gl_.glReadPixels(columns[0], rows[0], columns[1] - columns[0] + 1, rows[1] - rows[0] + 1, GL_RGBA,
                                 GL_UNSIGNED_BYTE, stretchIn_.data() + static_cast<size_t>(row) * heldW + column);
                column += static_cast<UINT>(columns[1] - columns[0] + 1);
            }
            row += static_cast<UINT>(rows[1] - rows[0] + 1);
        }
        const size_t n = static_cast<size_t>(w) * static_cast<size_t>(y1 - y);
        stretchOut_.resize(n);
        soft::CubicRows(xs, ys, box.left, box.right, y, y1, stretchIn_.data(), heldW, 0, 0, stretchOut_.data(), w,
                        write.dimmed ? write.keep : uint8_t{255}, cubicMix_);
        gl_.glTexSubImage2D(GL_TEXTURE_2D, 0, box.left, y, static_cast<GLsizei>(w), static_cast<GLsizei>(y1 - y), GL_RGBA,
                            GL_UNSIGNED_BYTE, stretchOut_.data());
        y = y1;
    }
    gl_.glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    ++cpuStretches_;
    return true;
}

void GLBackend::Draw(const DrawCall& call)
{
    const Layout& layout = LayoutFor(call);
    if (!layout.valid) return;
    MakeCurrent();
    if (softStretch_ && !probing_ && (call.pass ? CubicOnCpu(call, layout) : StretchOnCpu(call, layout))) return;
    if (pictureCopy_ && !probing_ && CopyPicture(call, layout)) return;
    // Triangles drawn without an effect join the batch of the draws before
    // them when everything they read is the same.
    const bool opaque = OpaqueDraw(call, layout);
    // A large picture drawn in parts: unblended where it reads opaque texels
    // alone, not at all where it reads clear ones.
    const bool split = !opaque && !call.pass &&
                       PlanRect(call, layout, OpaqueDraw(call, layout, true), ClearSkips(call), runs_);
    const bool batchable =
        !call.pass && !split && call.type >= D3DPT_TRIANGLELIST && call.type <= D3DPT_TRIANGLEFAN;
    if (batchable) {
        BatchKey(call, keyScratch_);
        keyScratch_.push_back(opaque ? 1 : 0);
        // The batch draws with its first draw's program, whose boxed stages
        // may leave out the addressing that only these vertices need not.
        for (int i = 0; i < 8; ++i)
            if (call.textures[i] && call.textures[i]->glBoxed) keyScratch_.push_back(BoxAddressing(call, layout, i));
        if (pendingCount_ && keyScratch_ == pendingKey_) {
            WrittenBy(call, layout);
            AppendTriangles(call);
            return;
        }
    }
    Flush();
    // Boxes that this draw cannot sample as boxes are made whole first.
    const bool effectPixels = call.pass && !call.pass->fragmentCode.empty();
    for (int i = 0; i < 16; ++i) {
        Surface* t = i < 8 && !effectPixels ? call.textures[i] : effectPixels ? call.samplers[i] : nullptr;
        if (t && t->glBoxed && (effectPixels || !BoxSamples(call.states->sampler[i]))) Unbox(*t);
    }
    Surface& target = *call.target;
    EnsureFramebuffer(target);
    WrittenBy(call, layout);
    // The depth test, when the draw has a depth surface and z is on.
    if (call.depth && call.states->render[D3DRS_ZENABLE] != D3DZB_FALSE) {
        EnsureDepth(*call.depth);  // before binding the target: a new one is cleared on its own framebuffer
        BindFramebuffer(GL_FRAMEBUFFER, target.glFramebuffer);
        AttachDepth(target, call.depth);
        gl_.glEnable(GL_DEPTH_TEST);
        gl_.glDepthFunc(depth_func(call.states->render[D3DRS_ZFUNC]));
        gl_.glDepthMask(call.states->render[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    } else {
        BindFramebuffer(GL_FRAMEBUFFER, target.glFramebuffer);
        AttachDepth(target, nullptr);
        gl_.glDisable(GL_DEPTH_TEST);
    }
    gl_.glViewport(0, 0, static_cast<GLsizei>(target.width), static_cast<GLsizei>(target.height));
    const RECT vp = Clipped(ViewportBox(call));
    if (vp.left >= vp.right || vp.top >= vp.bottom) return;
    gl_.glEnable(GL_SCISSOR_TEST);
    gl_.glScissor(vp.left, vp.top, vp.right - vp.left, vp.bottom - vp.top);

    const StateSet& st = *call.states;
    const Program* p = ProgramFor(call, layout, opaque);
    if (!p->id) return;
    gl_.glUseProgram(p->id);
    if (call.pass && call.pass->parameters && !p->params.empty()) UploadParameters(*p, *call.pass);
    gl_.glUniform2f(p->rt, static_cast<float>(target.width), static_cast<float>(target.height));
    gl_.glUniform4f(p->vp, static_cast<float>(call.viewport.X), static_cast<float>(call.viewport.Y),
                    static_cast<float>(call.viewport.Width), static_cast<float>(call.viewport.Height));
    gl_.glUniform2f(p->depth, call.viewport.MinZ, call.viewport.MaxZ);
    gl_.glUniformMatrix4fv(p->world, 1, GL_FALSE, &call.transforms[0].m[0][0]);
    gl_.glUniformMatrix4fv(p->view, 1, GL_FALSE, &call.transforms[1].m[0][0]);
    gl_.glUniformMatrix4fv(p->proj, 1, GL_FALSE, &call.transforms[2].m[0][0]);
    gl_.glUniform3f(p->fog, StateFloat(st.render[D3DRS_FOGSTART]), StateFloat(st.render[D3DRS_FOGEND]),
                    StateFloat(st.render[D3DRS_FOGDENSITY]));
    float c[4];
    ColorToVec4(st.render[D3DRS_FOGCOLOR], c);
    gl_.glUniform4f(p->fogColor, c[0], c[1], c[2], 1.0f);
    gl_.glUniform1f(p->alphaRef, static_cast<float>(st.render[D3DRS_ALPHAREF] & 0xFF));
    ColorToVec4(st.render[D3DRS_TEXTUREFACTOR], c);
    gl_.glUniform4f(p->tfactor, c[0], c[1], c[2], c[3]);
    float consts[32];
    for (int i = 0; i < 8; ++i) ColorToVec4(st.stage[i][D3DTSS_CONSTANT], consts + 4 * i);
    gl_.glUniform4fv(p->constant, 8, consts);

    if (p->effectPixels) {
        if (call.pass->parameters)
            for (const fx::Parameter& param : *call.pass->parameters)
                if (param.type == fx::ParamType::Sampler && param.samplerUnit >= 0 && param.samplerUnit < 16)
                    BindSampler(param.samplerUnit, call.samplers[param.samplerUnit], st.sampler[param.samplerUnit]);
    } else {
        for (int i = 0; i < 8; ++i) {
            Surface* t = call.textures[i];
            if (!t || st.stage[i][D3DTSS_COLOROP] == D3DTOP_DISABLE) continue;
            BindSampler(i, t, st.sampler[i]);
        }
        if (p->texSize >= 0) {
            float sizes[16] = {};
            for (int i = 0; i < 8; ++i)
                if (call.textures[i] && call.textures[i]->glBoxed) {
                    sizes[2 * i] = static_cast<float>(call.textures[i]->width);
                    sizes[2 * i + 1] = static_cast<float>(call.textures[i]->height);
                }
            gl_.glUniform2fv(p->texSize, 8, sizes);
        }
    }
    gl_.glActiveTexture(GL_TEXTURE0);

    if (st.render[D3DRS_ALPHABLENDENABLE] && !opaque) {
        gl_.glEnable(GL_BLEND);
        DWORD src = st.render[D3DRS_SRCBLEND], dst = st.render[D3DRS_DESTBLEND];
        if (src == D3DBLEND_BOTHSRCALPHA) { src = D3DBLEND_SRCALPHA; dst = D3DBLEND_INVSRCALPHA; }
        if (src == D3DBLEND_BOTHINVSRCALPHA) { src = D3DBLEND_INVSRCALPHA; dst = D3DBLEND_SRCALPHA; }
        DWORD srcA = src, dstA = dst, opA = st.render[D3DRS_BLENDOP];
        if (st.render[D3DRS_SEPARATEALPHABLENDENABLE]) {
            srcA = st.render[D3DRS_SRCBLENDALPHA];
            dstA = st.render[D3DRS_DESTBLENDALPHA];
            opA = st.render[D3DRS_BLENDOPALPHA];
        }
        gl_.glBlendEquationSeparate(blend_op(st.render[D3DRS_BLENDOP]), blend_op(opA));
        gl_.glBlendFuncSeparate(blend_factor(src), blend_factor(dst), blend_factor(srcA), blend_factor(dstA));
        ColorToVec4(st.render[D3DRS_BLENDFACTOR], c);
        gl_.glBlendColor(c[0], c[1], c[2], c[3]);
    } else {
        gl_.glDisable(GL_BLEND);
    }
    // A target without alpha keeps the alpha 1 of its clears.
    const DWORD mask = st.render[D3DRS_COLORWRITEENABLE];
    gl_.glColorMask(mask & 4 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 1 ? GL_TRUE : GL_FALSE,
                    (mask & 8) && HasAlpha(target.format) ? GL_TRUE : GL_FALSE);
    // Rows are stored top first, so Direct3D's screen winding equals GL's
    // counter-clockwise on the same numbers.
    const DWORD cull = st.render[D3DRS_CULLMODE];
    if (cull == D3DCULL_NONE || call.type < D3DPT_TRIANGLELIST) {
        gl_.glDisable(GL_CULL_FACE);
    } else {
        gl_.glEnable(GL_CULL_FACE);
        gl_.glFrontFace(GL_CCW);
        gl_.glCullFace(cull == D3DCULL_CCW ? GL_BACK : GL_FRONT);
    }

    if (batchable) {
        pendingKey_.swap(keyScratch_);
        pendingLayout_ = layout;
        pendingStride_ = call.stride;
        AppendTriangles(call);
        return;
    }
    const GLintptr base = Stream(call.vertices, static_cast<GLsizeiptr>(call.vertexCount) * call.stride);
    BindVertices(layout, call.stride, base);
    GLenum mode = GL_TRIANGLES;
    switch (call.type) {
    case D3DPT_POINTLIST: mode = GL_POINTS; break;
    case D3DPT_LINELIST: mode = GL_LINES; break;
    case D3DPT_LINESTRIP: mode = GL_LINE_STRIP; break;
    case D3DPT_TRIANGLESTRIP: mode = GL_TRIANGLE_STRIP; break;
    case D3DPT_TRIANGLEFAN: mode = GL_TRIANGLE_FAN; break;
    default: break;
    }
    if (!split) {
        gl_.glDrawArrays(mode, 0, static_cast<GLsizei>(call.vertexCount));
        return;
    }
    // Each part once, clipped to it and the viewport: every pixel drawn at
    // most once, none drawn that the whole draw would not draw. The parts do
    // not overlap, so the opaque ones go first and the blended ones after:
    // the blending changes once, not at every other part (llvmpipe stores
    // the whole fragment state again at each change, some tens of KB).
    bool blending = true;
    for (const bool opaquePart : {true, false})
        for (const Run& run : runs_) {
            const RECT r{std::max(run.rect.left, vp.left), std::max(run.rect.top, vp.top),
                         std::min(run.rect.right, vp.right), std::min(run.rect.bottom, vp.bottom)};
            if (run.opaque != opaquePart || r.right <= r.left || r.bottom <= r.top) continue;
            if (blending == run.opaque) {
                blending = !run.opaque;
                if (blending) gl_.glEnable(GL_BLEND);
                else gl_.glDisable(GL_BLEND);
            }
            gl_.glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
            gl_.glDrawArrays(mode, 0, static_cast<GLsizei>(call.vertexCount));
        }
    if (!blending) gl_.glEnable(GL_BLEND);
}

GLintptr GLBackend::Stream(const uint8_t* bytes, GLsizeiptr size)
{
    gl_.glBindVertexArray(vao_);
    gl_.glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    if (streamUsed_ + size > streamSize_) {
        // A fresh store: the draws in flight keep the old one.
        streamSize_ = std::max<GLsizeiptr>(streamSize_, std::max<GLsizeiptr>(size, GLsizeiptr(4) << 20));
        gl_.glBufferData(GL_ARRAY_BUFFER, streamSize_, nullptr, GL_STREAM_DRAW);
        streamUsed_ = 0;
    }
    const GLintptr base = streamUsed_;
    // Written unsynchronised: no draw in flight reads this part of the store,
    // so the driver need not finish them first.
    if (void* to = gl_.glMapBufferRange(GL_ARRAY_BUFFER, base, size,
                                        GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT)) {
        std::memcpy(to, bytes, static_cast<size_t>(size));
        gl_.glUnmapBuffer(GL_ARRAY_BUFFER);
    } else {
        gl_.glBufferSubData(GL_ARRAY_BUFFER, base, size, bytes);
    }
    streamUsed_ += (size + 63) & ~GLsizeiptr(63);
    return base;
}

// What a vertex attribute reads when the layout has no element for it.
void GLBackend::AttribDefault(int loc)
{
    if (loc == kDiffuse) gl_.glVertexAttrib4f(kDiffuse, 1, 1, 1, 1);
    else if ((loc >= kTex0 && loc < kTex0 + 8) || loc == kPos1) gl_.glVertexAttrib4f(static_cast<GLuint>(loc), 0, 0, 0, 1);
    else if (loc == kSpecular || loc == kNormal || loc == kNormal1 || loc == kBlendWeight || loc == kBlendIndices)
        gl_.glVertexAttrib4f(static_cast<GLuint>(loc), 0, 0, 0, 0);
}

// Only the arrays that change between layouts are switched; an attribute
// whose array was on gets its default value again (a draw leaves the
// current value of an array's attribute undefined).
void GLBackend::BindVertices(const Layout& layout, UINT stride, GLintptr base)
{
    uint32_t want = 0;
    for (const Attrib& a : layout) want |= 1u << a.location;
    for (int loc = 0; loc < kAttribCount; ++loc) {
        const uint32_t bit = 1u << loc;
        if (!attribDefaults_ || ((arraysOn_ & bit) && !(want & bit))) {
            if (arraysOn_ & bit) gl_.glDisableVertexAttribArray(static_cast<GLuint>(loc));
            AttribDefault(loc);
        }
        if ((want & bit) && !(arraysOn_ & bit)) gl_.glEnableVertexAttribArray(static_cast<GLuint>(loc));
    }
    attribDefaults_ = true;
    arraysOn_ = want;
    for (const Attrib& a : layout) {
        gl_.glVertexAttribPointer(static_cast<GLuint>(a.location), a.size, a.type, a.normalized,
                                  static_cast<GLsizei>(stride),
                                  reinterpret_cast<const void*>(static_cast<uintptr_t>(base + a.offset)));
    }
}

// Everything a triangle draw without an effect reads, as bytes: the vertex
// layout, the target and depth surfaces, the viewport, the transforms, the
// textures of the stages and every render, stage and sampler state.
void GLBackend::BatchKey(const DrawCall& call, std::vector<uint8_t>& key) const
{
    key.clear();
    auto put = [&key](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        key.insert(key.end(), b, b + n);
    };
    put(&call.fvf, sizeof call.fvf);
    put(&call.decl, sizeof call.decl);
    put(&call.stride, sizeof call.stride);
    put(&call.target, sizeof call.target);
    put(&call.depth, sizeof call.depth);
    put(&call.viewport, sizeof call.viewport);
    put(call.transforms, 3 * sizeof(D3DMATRIX));
    put(call.textures, sizeof call.textures);
    const StateSet& st = *call.states;
    put(st.render, sizeof st.render);
    put(st.stage, sizeof st.stage);
    put(st.sampler, 8 * sizeof st.sampler[0]);
}

// The draw's triangles, as a list, onto the batch.
void GLBackend::AppendTriangles(const DrawCall& call)
{
    const UINT stride = call.stride;
    auto vertex = [&](UINT i) {
        const uint8_t* v = call.vertices + static_cast<size_t>(i) * stride;
        pending_.insert(pending_.end(), v, v + stride);
    };
    const UINT n = call.vertexCount;
    switch (call.type) {
    case D3DPT_TRIANGLEFAN:
        for (UINT i = 1; i + 1 < n; ++i) {
            vertex(0);
            vertex(i);
            vertex(i + 1);
        }
        pendingCount_ += n >= 3 ? (n - 2) * 3 : 0;
        break;
    case D3DPT_TRIANGLESTRIP:
        // Every other triangle is wound the other way round in a strip.
        for (UINT i = 0; i + 2 < n; ++i) {
            vertex(i & 1 ? i + 1 : i);
            vertex(i & 1 ? i : i + 1);
            vertex(i + 2);
        }
        pendingCount_ += n >= 3 ? (n - 2) * 3 : 0;
        break;
    default: {
        const UINT whole = n - n % 3;
        pending_.insert(pending_.end(), call.vertices, call.vertices + static_cast<size_t>(whole) * stride);
        pendingCount_ += whole;
        break;
    }
    }
}

// Draws the batch with the state its first draw set.
// Programs of an effect pass have keys "T" or "X", then 'E' and the id.
void GLBackend::ForgetPass(uint64_t id)
{
    if (!context_)
        return;
    Flush();
    MakeCurrent();
    for (auto it = programs_.begin(); it != programs_.end();) {
        const std::string& key = it->first;
        if (key.size() >= 2 + sizeof id && key[1] == 'E' && std::memcmp(key.data() + 2, &id, sizeof id) == 0) {
            if (it->second.id) gl_.glDeleteProgram(it->second.id);
            it = programs_.erase(it);
        } else {
            ++it;
        }
    }
    reportedPasses_.erase(id);
}

void GLBackend::Flush()
{
    if (!pendingCount_) {
        pending_.clear();
        return;
    }
    // The batch belongs to this device's context, whichever another device
    // made current since it was begun.
    MakeCurrent();
    const GLintptr base = Stream(pending_.data(), static_cast<GLsizeiptr>(pending_.size()));
    BindVertices(pendingLayout_, pendingStride_, base);
    gl_.glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(pendingCount_));
    pending_.clear();
    pendingCount_ = 0;
}

void GLBackend::DrawBarStrip(const std::vector<uint32_t>& argb, int w, int h, int ww, int wh, int bar_px)
{
    if (argb.size() < static_cast<size_t>(w) * h || w <= 0 || h <= 0)
        return;
    if (!barTexture_) {
        gl_.glGenTextures(1, &barTexture_);
        gl_.glGenFramebuffers(1, &barFbo_);
    }
    gl_.glBindTexture(GL_TEXTURE_2D, barTexture_);
    gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb.data());
    BindFramebuffer(GL_READ_FRAMEBUFFER, barFbo_);
    gl_.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, barTexture_, 0);
    BindFramebuffer(GL_DRAW_FRAMEBUFFER, composeTarget_);
    // Row 0 of the texture is the bar's top row: flip it onto the window's top.
    gl_.glBlitFramebuffer(0, 0, w, h, 0, wh, ww, wh - bar_px, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    gl_.glBindTexture(GL_TEXTURE_2D, 0);
}

void GLBackend::Clip(const RECT* r)
{
    Flush();
    clipOn_ = r != nullptr;
    if (r) clip_ = *r;
}

int GLBackend::WatchWindow(void* self, SDL_Event* e)
{
    auto* b = static_cast<GLBackend*>(self);
    if (e->type == SDL_WINDOWEVENT && b->window_ && e->window.windowID == SDL_GetWindowID(b->window_) &&
        e->window.event != SDL_WINDOWEVENT_MOVED && e->window.event != SDL_WINDOWEVENT_ENTER &&
        e->window.event != SDL_WINDOWEVENT_LEAVE && e->window.event != SDL_WINDOWEVENT_FOCUS_GAINED &&
        e->window.event != SDL_WINDOWEVENT_FOCUS_LOST)
        b->composed_ = false;
    return 0;
}

void GLBackend::Present(Surface& bb, const RECT& src, const RECT& dst, bool unchanged,
                        const std::vector<RECT>* damage)
{
    MakeCurrent();
    Flush();
    bb.SyncToGpu();
    EnsureFramebuffer(bb);
    const bool sameSource = lastFbo_ == bb.glFramebuffer && std::memcmp(&lastSrc_, &src, sizeof src) == 0 &&
                            std::memcmp(&lastDst_, &dst, sizeof dst) == 0;
    const bool same = unchanged && sameSource;
    lastFbo_ = bb.glFramebuffer;
    lastSrc_ = src;
    lastDst_ = dst;
    // A window nobody can see is composed only when it is read
    // (ReadComposed): composing is a full-window pass, which on a software
    // rasterizer costs as much as a screen-filling picture. A shown window
    // that would get the picture it shows, at its size, under the same
    // menu bar, is left as it is.
    if (!WindowShown()) {
        composed_ = false;
        if (!same) SDL_GL_SwapWindow(window_);
        else gl_.glFlush();  // what the frame did (uploads, deletes) still gets done and let go of
        PaceFrames();
        return;
    }
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(window_, &ww, &wh);
    TakeWindowSize(ww, wh);
    // The menu bar is drawn only when what it shows changed: a still frame
    // compares its state, not its pixels.
    const ShimMenuStripState barState = shim_menu_strip_state(window_);
    const bool sameWindow = composed_ && ww == composedW_ && wh == composedH_ && barState == composedBar_;
    if (same && sameWindow) {
        gl_.glFlush();
        PaceFrames();
        return;
    }
    const int bar_px = BarPixels(barState.shown, barState.height, wh);
    const bool bar_over = barState.shown && barState.over;
    if (sameWindow && sameSource && damage &&
        ShowDamage(bb.glFramebuffer, src, dst, ww, wh, bar_px, bar_over, *damage)) {
        if (windowCheck_) CheckWindow(bb.glFramebuffer, src, dst, ww, wh);
        PaceFrames();
        return;
    }
    std::vector<uint32_t> bar;
    int bar_w = 0, bar_h = 0;
    bool over = false;
    if (!barState.shown || !shim_menu_strip(window_, bar, bar_w, bar_h, over)) bar.clear();
    if (ComposeX11(bb.glFramebuffer, src, dst, ww, wh, bar, bar_w, bar_h, bar_px, bar_over)) {
        if (windowCheck_) CheckWindow(bb.glFramebuffer, src, dst, ww, wh);
    } else {
        Compose(bb.glFramebuffer, src, dst);
        ShowWindow(ww, wh);
    }
    PaceFrames();
    composed_ = true;
    composedW_ = ww;
    composedH_ = wh;
    composedBar_ = barState;
}

bool GLBackend::CopyPicture(const DrawCall& call, const Layout& layout)
{
    // Below this many pixels the draw costs little, and a copy ends the
    // rasterizer's batch of drawing (it waits for what is drawn before it).
    constexpr int64_t kCopyPixels = 65536;
    Surface& target = *call.target;
    if (call.pass || (call.depth && call.states->render[D3DRS_ZENABLE] != D3DZB_FALSE) || target.glBoxed ||
        target.glPacking != kRgba)
        return false;
    // A plain layer (its texels as they are, point-sampled one to a pixel,
    // no test, fog or stage after the first) that writes them unchanged
    // (OpaqueDraw: every texel it reads is opaque, blended over by its alpha).
    SoftLayer layer;
    Surface* sources[2];
    if (!SoftLayerOf(call, layer, sources) || !PlainTexels(layer) || !sources[0] || !OpaqueDraw(call, layout)) return false;
    Surface& src = *sources[0];
    const RECT to = Clipped(layer.rect);
    if (&src == &target || src.format != D3DFMT_A8R8G8B8 || src.glPacking != kRgba || !src.glTexture ||
        int64_t(to.right - to.left) * (to.bottom - to.top) < kCopyPixels || to.right <= to.left || to.bottom <= to.top)
        return false;
    // The texels read, where the texture holds them (a box, inside its rim).
    const LONG dx = layer.texels[0].dx, dy = layer.texels[0].dy, at = src.glBoxed ? 1 : 0;
    if (src.glBoxed && (to.right + dx > static_cast<LONG>(src.glBoxW) || to.bottom + dy > static_cast<LONG>(src.glBoxH)))
        return false;
    Flush();
    EnsureFramebuffer(target);
    WrittenBy(call, layout);
    BindFramebuffer(GL_DRAW_FRAMEBUFFER, target.glFramebuffer);
    ReadingTexture(src, [&] {
        gl_.glDisable(GL_SCISSOR_TEST);
        // The texels' alpha is 255: a target without alpha keeps the 1 it holds.
        gl_.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl_.glBlitFramebuffer(to.left + dx + at, to.top + dy + at, to.right + dx + at, to.bottom + dy + at, to.left,
                              to.top, to.right, to.bottom, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    });
    ++picturesCopied_;
    return true;
}

bool GLBackend::SoftwareRenderer() const
{
    return renderer_.find("llvmpipe") != std::string::npos || renderer_.find("softpipe") != std::string::npos ||
           renderer_.find("swrast") != std::string::npos;
}

void GLBackend::Settle()
{
    GLsync done = gl_.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    gl_.glClientWaitSync(done, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(1000000000));
    gl_.glDeleteSync(done);
}

void GLBackend::BindFramebuffer(GLenum target, GLuint fbo)
{
    if (target != GL_READ_FRAMEBUFFER) {
        GLint bound = 0;
        gl_.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
        if (static_cast<GLuint>(bound) != fbo) {
            ++targetChanges_;
            if (settleScenes_) Settle();
        }
    }
    gl_.glBindFramebuffer(target, fbo);
}

void GLBackend::FindSubBufferCopy()
{
    copySubBuffer_ = nullptr;
    const char* video = SDL_GetCurrentVideoDriver();
    if (!SoftwareRenderer() || !video || std::strcmp(video, "x11") != 0 || EnvSwitch("TAV_D3D9_WHOLE_SWAP")) return;
    using QueryExtensions = const char* (*)(void* display, int screen);
    using CurrentContext = void* (*)();
    using QueryContext = int (*)(void* display, void* context, int attribute, int* value);
    const auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    const auto context = reinterpret_cast<CurrentContext>(SDL_GL_GetProcAddress("glXGetCurrentContext"));
    const auto queryContext = reinterpret_cast<QueryContext>(SDL_GL_GetProcAddress("glXQueryContext"));
    glxDisplay_ = reinterpret_cast<GlxCurrentDisplay>(SDL_GL_GetProcAddress("glXGetCurrentDisplay"));
    glxDrawable_ = reinterpret_cast<GlxCurrentDrawable>(SDL_GL_GetProcAddress("glXGetCurrentDrawable"));
    if (!query || !context || !queryContext || !glxDisplay_ || !glxDrawable_) return;
    void* display = glxDisplay_();
    void* current = context();
    if (!display || !current || !glxDrawable_()) return;  // not a GLX context (EGL)
    constexpr int kGlxScreen = 0x800C;
    int screen = 0;
    if (queryContext(display, current, kGlxScreen, &screen) != 0) return;
    const char* extensions = query(display, screen);
    if (!extensions) return;
    const std::string list = std::string(" ") + extensions + " ";
    if (list.find(" GLX_MESA_copy_sub_buffer ") == std::string::npos) return;
    copySubBuffer_ = reinterpret_cast<GlxCopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
}

int GLBackend::BarPixels(bool has_bar, int bar_h, int wh) const
{
    int win_w = 0, win_h = 0;
    if (has_bar) SDL_GetWindowSize(window_, &win_w, &win_h);
    return has_bar && win_h > 0 ? bar_h * wh / win_h : 0;
}

void GLBackend::UseWindowFbo(int ww, int wh)
{
    if (!windowFbo_) {
        gl_.glGenTextures(1, &windowTexture_);
        gl_.glGenFramebuffers(1, &windowFbo_);
    }
    if (ww == windowFboW_ && wh == windowFboH_) return;
    gl_.glBindTexture(GL_TEXTURE_2D, windowTexture_);
    gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, ww, wh, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    gl_.glBindTexture(GL_TEXTURE_2D, 0);
    BindFramebuffer(GL_DRAW_FRAMEBUFFER, windowFbo_);
    gl_.glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, windowTexture_, 0);
    windowFboW_ = ww;
    windowFboH_ = wh;
}

void GLBackend::TakeWindowSize(int ww, int wh)
{
    // A software GLX drawable shown by copying boxes learns of a new window
    // size only at a swap: until then it draws into a buffer of the old
    // size, and copying a box of the new one fails (an X error that ends the
    // program). One swap when the size has changed lets it take the new size
    // before the frame is drawn.
    if (!copySubBuffer_ || (ww == swappedW_ && wh == swappedH_)) return;
    SDL_GL_SwapWindow(window_);
    swappedW_ = ww;
    swappedH_ = wh;
    composed_ = false;
}

void GLBackend::ShowWindow(int ww, int wh)
{
    if (copySubBuffer_) copySubBuffer_(glxDisplay_(), glxDrawable_(), 0, 0, ww, wh);
    else SDL_GL_SwapWindow(window_);
}

bool GLBackend::ShowDamage(GLuint fbo, const RECT& src, const RECT& dst, int ww, int wh, int bar_px, bool bar_over,
                           const std::vector<RECT>& damage)
{
    if (!copySubBuffer_ || !fbo || bar_over) return false;
    const RECT d = Placement(src, dst, ww, wh, bar_px, bar_over);
    if (d.right - d.left != src.right - src.left || d.bottom - d.top != src.bottom - src.top) return false;
    std::vector<RECT> from, shown;
    for (const RECT& box : damage) {
        const RECT r{std::max(box.left, src.left), std::max(box.top, src.top), std::min(box.right, src.right),
                     std::min(box.bottom, src.bottom)};
        if (r.left >= r.right || r.top >= r.bottom) continue;
        // The same pixels the whole blit would put there: one to one.
        const LONG left = d.left + (r.left - src.left), top = d.top + (r.top - src.top);
        from.push_back(r);
        shown.push_back(RECT{left, top, left + (r.right - r.left), top + (r.bottom - r.top)});
    }
    if (PutX11(fbo, from, shown, ww, wh, false)) return true;
    BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    BindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    gl_.glDisable(GL_SCISSOR_TEST);
    gl_.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    for (size_t i = 0; i < from.size(); ++i) {
        const RECT& r = from[i];
        const RECT& w = shown[i];
        gl_.glBlitFramebuffer(r.left, r.top, r.right, r.bottom, w.left, wh - w.top, w.right, wh - w.bottom,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    void* display = glxDisplay_();
    const unsigned long drawable = glxDrawable_();
    for (const RECT& r : shown)
        copySubBuffer_(display, drawable, static_cast<int>(r.left), static_cast<int>(wh - r.bottom),
                       static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top));
    return true;
}

uint32_t* GLBackend::X11Canvas(int ww, int wh)
{
    if (!x11Tried_) {
        x11Tried_ = true;
        if (!EnvSwitch("TAV_D3D9_NO_X11_PUT")) x11_ = X11Window::Open(window_);
    }
    uint32_t* canvas = x11_ ? x11_->Canvas(ww, std::min(wh, X11Window::kBandRows)) : nullptr;
    if (!canvas) x11_.reset();
    return canvas;
}

bool GLBackend::PutX11(GLuint fbo, const std::vector<RECT>& from, const std::vector<RECT>& shown, int ww, int wh,
                       bool whole, const std::vector<uint32_t>& bar, int bar_px)
{
    uint32_t* canvas = X11Canvas(ww, wh);
    if (!canvas) return false;
    // The frame's rows are stored top first, as the window's are.
    BindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    gl_.glPixelStorei(GL_PACK_ROW_LENGTH, ww);
    bool ok = true;
    std::vector<X11Box> boxes;
    for (int top = 0; top < wh && ok; top += X11Window::kBandRows) {
        const int rows = std::min(X11Window::kBandRows, wh - top);
        if (whole) std::fill(canvas, canvas + static_cast<size_t>(ww) * rows, 0u);
        boxes.clear();
        for (size_t i = 0; i < from.size(); ++i) {
            const LONG left = std::max<LONG>(shown[i].left, 0), right = std::min<LONG>(shown[i].right, ww);
            const LONG y0 = std::max<LONG>(shown[i].top, top), y1 = std::min<LONG>(shown[i].bottom, top + rows);
            if (left >= right || y0 >= y1) continue;
            const X11Box b{static_cast<int>(left), static_cast<int>(y0 - top), static_cast<int>(right - left),
                           static_cast<int>(y1 - y0)};
            gl_.glReadPixels(from[i].left + (left - shown[i].left), from[i].top + (y0 - shown[i].top), b.w, b.h,
                             GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, canvas + static_cast<size_t>(b.y) * ww + b.x);
            boxes.push_back(b);
        }
        if (whole) {
            const int barRows = std::clamp(bar_px - top, 0, rows);
            if (barRows && bar.size() >= static_cast<size_t>(ww) * bar_px)
                std::memcpy(canvas, bar.data() + static_cast<size_t>(top) * ww, static_cast<size_t>(ww) * barRows * 4);
            boxes.assign(1, X11Box{0, 0, ww, rows});
        }
        if (boxes.empty()) continue;
        ok = x11_->Put(boxes, top);
        if (ok) {
            boxesPut_ += boxes.size();
            x11Stale_ = true;
        }
    }
    gl_.glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (!ok) x11_.reset();
    return ok;
}

bool GLBackend::ComposeX11(GLuint fbo, const RECT& src, const RECT& dst, int ww, int wh,
                           const std::vector<uint32_t>& bar, int bar_w, int bar_h, int bar_px, bool bar_over)
{
    // A bar over the picture (full screen) stays drawn.
    if (!copySubBuffer_ || !fbo || bar_over) return false;
    const RECT d = Placement(src, dst, ww, wh, bar_px, bar_over);
    if (d.right - d.left != src.right - src.left || d.bottom - d.top != src.bottom - src.top) return false;
    if (!bar.empty() && (bar_w != ww || bar_h != bar_px || bar.size() < static_cast<size_t>(bar_w) * bar_h))
        return false;
    // As Compose draws it: black, the picture one to one, the bar above it.
    return PutX11(fbo, {src}, {d}, ww, wh, true, bar, bar.empty() ? 0 : bar_px);
}

void GLBackend::KeepLargeBlocksApart()
{
#ifdef M_TRIM_THRESHOLD
    static const bool kept = mallopt(M_MMAP_THRESHOLD, 128 << 10) && mallopt(M_TRIM_THRESHOLD, 1 << 20);
    (void)kept;
#endif
}

void GLBackend::PaceFrames()
{
    if (frameFence_) {
        // A second at most: a stuck driver slows the program, never stops it.
        gl_.glClientWaitSync(frameFence_, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(1000000000));
        gl_.glDeleteSync(frameFence_);
    }
    frameFence_ = gl_.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (settleScenes_) gl_.glClientWaitSync(frameFence_, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(1000000000));
#ifdef M_TRIM_THRESHOLD
    // The rasterizer has let go of what the frame's scene read.
    if (settleScenes_ && droppedBytes_ >= kTrimBytes) {
        malloc_trim(0);
        KeepLargeBlocksApart();
    }
#endif
    if (droppedBytes_ >= kTrimBytes) droppedBytes_ = 0;
}

RECT GLBackend::Placement(const RECT& src, const RECT& dst, int ww, int wh, int bar_px, bool bar_over) const
{
    // A menu bar above the client area moves the picture below it; in full
    // screen the bar lies over the picture.
    const LONG top = bar_over ? 0 : bar_px;
    if (dst.right >= 0 && !bar_over) return RECT{dst.left, dst.top + top, dst.right, dst.bottom + top};
    if (dst.right >= 0) {
        // Full screen with the bar down: the client area lies below the bar
        // (as Windows lays a menu out) and is fitted into the screen below
        // the bar, as the pointer is; the program's box lies in it where the
        // program put it. Without a known client area the box is the area.
        int cw = 0, ch = 0;
        RECT box = dst;
        if (!shim_full_screen_client(window_, cw, ch)) {
            cw = dst.right - dst.left;
            ch = dst.bottom - dst.top;
            box = RECT{0, 0, cw, ch};
        }
        const int room = wh - bar_px;
        if (cw <= 0 || ch <= 0 || room <= 0) return RECT{0, bar_px, ww, wh};
        const double scale = std::min(static_cast<double>(ww) / cw, static_cast<double>(room) / ch);
        const double x0 = (ww - cw * scale) / 2.0, y0 = bar_px + (room - ch * scale) / 2.0;
        auto at = [scale](double origin, LONG v) { return static_cast<LONG>(std::lround(origin + v * scale)); };
        return RECT{at(x0, box.left), at(y0, box.top), at(x0, box.right), at(y0, box.bottom)};
    }
    // The whole picture onto the whole window, its shape kept: a window of
    // another shape (full screen on a wider desktop) gets bars.
    const int sw = src.right - src.left, sh = src.bottom - src.top, room = wh - top;
    RECT d{0, top, ww, wh};
    if (sw > 0 && sh > 0 && room > 0 && static_cast<int64_t>(ww) * sh != static_cast<int64_t>(room) * sw) {
        const double scale = std::min(static_cast<double>(ww) / sw, static_cast<double>(room) / sh);
        const int fw = static_cast<int>(sw * scale + 0.5), fh = static_cast<int>(sh * scale + 0.5);
        d.left = (ww - fw) / 2;
        d.top = top + (room - fh) / 2;
        d.right = d.left + fw;
        d.bottom = d.top + fh;
    }
    return d;
}

void GLBackend::Compose(GLuint fbo, const RECT& src, const RECT& dst)
{
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(window_, &ww, &wh);
    std::vector<uint32_t> bar;
    int bar_w = 0, bar_h = 0;
    bool bar_over = false;
    const bool has_bar = shim_menu_strip(window_, bar, bar_w, bar_h, bar_over);
    const int bar_px = BarPixels(has_bar, bar_h, wh);
    const RECT d = Placement(src, dst, ww, wh, bar_px, has_bar && bar_over);
    BindFramebuffer(GL_DRAW_FRAMEBUFFER, composeTarget_);
    if (composeTarget_ == 0) x11Stale_ = false;
    gl_.glDisable(GL_SCISSOR_TEST);
    gl_.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl_.glClearColor(0, 0, 0, 1);
    gl_.glClear(GL_COLOR_BUFFER_BIT);
    if (fbo) {
        BindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        const bool same =
            (src.right - src.left) == (d.right - d.left) && (src.bottom - src.top) == (d.bottom - d.top);
        gl_.glBlitFramebuffer(src.left, src.top, src.right, src.bottom, d.left, wh - d.top, d.right, wh - d.bottom,
                              GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
    }
    if (has_bar)
        DrawBarStrip(bar, bar_w, bar_h, ww, wh, bar_px);
}

bool GLBackend::ReadComposed(std::vector<uint32_t>& argb, int& ww, int& wh)
{
    if (!context_ || !window_)
        return false;
    MakeCurrent();
    Flush();
    SDL_GL_GetDrawableSize(window_, &ww, &wh);
    if (ww <= 0 || wh <= 0)
        return false;
    TakeWindowSize(ww, wh);
    const bool unseen = !WindowShown();
    if (unseen) {
        UseWindowFbo(ww, wh);
        composeTarget_ = windowFbo_;
        composed_ = false;
    }
    // A back buffer that is only ever copied to the window is what it shows.
    if (!copySubBuffer_ || !composed_ || x11Stale_ || ww != composedW_ || wh != composedH_) {
        // Boxes put into the window straight left it showing the last frame:
        // composed again, the back buffer is what it shows.
        composed_ = composed_ && x11Stale_ && ww == composedW_ && wh == composedH_;
        Compose(lastFbo_, lastSrc_, lastDst_);
    }
    ReadWindow(overlayRow_, ww, wh);
    if (unseen) {
        composeTarget_ = 0;
        composed_ = false;
    }
    argb.resize(overlayRow_.size());
    for (int row = 0; row < wh; ++row)
        std::memcpy(&argb[static_cast<size_t>(row) * ww], &overlayRow_[static_cast<size_t>(wh - 1 - row) * ww],
                    static_cast<size_t>(ww) * 4);
    return true;
}

void GLBackend::ReadWindow(std::vector<uint32_t>& rows, int ww, int wh)
{
    rows.resize(static_cast<size_t>(ww) * wh);
    BindFramebuffer(GL_READ_FRAMEBUFFER, composeTarget_);
    gl_.glReadPixels(0, 0, ww, wh, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
}

void GLBackend::CheckWindow(GLuint fbo, const RECT& src, const RECT& dst, int ww, int wh)
{
    std::vector<uint32_t> shown, whole;
    // Boxes put into the X window straight are in the server alone: read
    // from there (rows turned bottom first, as ReadWindow gives them; the
    // window keeps no alpha).
    uint32_t mask = 0xFFFFFFFFu;
    if (x11Stale_ && x11_) {
        int xw = 0, xh = 0;
        if (!x11_->Read(shown, xw, xh) || xw != ww || xh != wh) {
            std::fprintf(stderr,
                         "d3d9 frame check: the window (%d x %d) cannot be read from the X server (%d x %d read): "
                         "not checked\n",
                         ww, wh, xw, xh);
            return;
        }
        for (int top = 0, bottom = wh - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(shown.begin() + static_cast<ptrdiff_t>(top) * ww,
                             shown.begin() + static_cast<ptrdiff_t>(top + 1) * ww,
                             shown.begin() + static_cast<ptrdiff_t>(bottom) * ww);
        mask = 0xFFFFFFu;
    } else {
        ReadWindow(shown, ww, wh);
    }
    Compose(fbo, src, dst);
    ReadWindow(whole, ww, wh);
    for (size_t i = 0; i < shown.size(); ++i)
        if ((shown[i] ^ whole[i]) & mask) {
            std::fprintf(stderr, "d3d9 frame check: the window differs from the whole window at (%zu, %zu)\n",
                         i % static_cast<size_t>(ww), static_cast<size_t>(wh) - 1 - i / static_cast<size_t>(ww));
            return;
        }
}

bool GLBackend::WindowImage(std::vector<uint32_t>& argb, int& width, int& height)
{
    if (!ReadComposed(argb, width, height))
        return false;
    for (uint32_t& p : argb)
        p |= 0xFF000000u;
    return true;
}

bool GLBackend::ShowOverlay(const uint32_t* argb, int w, int h, int x, int y)
{
    // The composed frame back, dimmed to half, the picture over it at its
    // place in drawable pixels.
    int ww = 0, wh = 0, win_w = 0, win_h = 0;
    if (!ReadComposed(overlayPixels_, ww, wh))
        return false;
    SDL_GetWindowSize(window_, &win_w, &win_h);
    for (uint32_t& p : overlayPixels_)
        p = ((p >> 1) & 0x7F7F7Fu) | 0xFF000000u;
    const int px = win_w > 0 ? x * ww / win_w : x, py = win_h > 0 ? y * wh / win_h : y;
    if (argb)
        for (int row = 0; row < h; ++row) {
            const int ty = py + row;
            if (ty < 0 || ty >= wh)
                continue;
            for (int i = 0; i < w; ++i) {
                const int tx = px + i;
                if (tx >= 0 && tx < ww)
                    overlayPixels_[static_cast<size_t>(ty) * ww + tx] = argb[static_cast<size_t>(row) * w + i];
            }
        }
    DrawBarStrip(overlayPixels_, ww, wh, ww, wh, wh);
    composed_ = false;
    ShowWindow(ww, wh);
    return true;
}

}  // namespace

std::unique_ptr<BackendImpl> MakeGLBackend() { return std::make_unique<GLBackend>(); }

void SetTextureBoxes(bool on) { g_boxes = on ? 1 : 0; }

}  // namespace shim::d3d9
