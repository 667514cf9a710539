// Draws one pixel through a generated fixed-function fragment shader in an
// OpenGL context of its own, so the shaders can be checked without a device.
#include "d3d9/ff_pixel.h"
#include "d3d9_shim.h"

// glcorearb.h declares the gl* functions only if this is defined before it is included.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>

namespace shim::d3d9 {

namespace {

// One instance serves every probe in the process and is not torn down here. The GL names in it
// mean something only once `ready` is set, which is the last step of the setup.
struct ProbeContext {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GLuint framebuffer = 0, target = 0, vao = 0;
    GLuint textures[8] = {};
    bool ready = false;
    std::string error;
};

// Sets up on the first call only. `tried` is set before any step that can fail, so a failure is
// remembered with its message and later calls return it without trying again.
ProbeContext& context()
{
    static ProbeContext c;
    static bool tried = false;
    if (tried)
        return c;
    tried = true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        c.error = SDL_GetError();
        return c;
    }
    // SDL reads the GL attributes when the window is created, so they have to be set before it.
    SetGLWindowAttributes();
    c.window = SDL_CreateWindow("probe", 0, 0, 4, 4, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!c.window) {
        c.error = SDL_GetError();
        return c;
    }
    c.context = SDL_GL_CreateContext(c.window);
    if (!c.context) {
        c.error = SDL_GetError();
        return c;
    }
    glGenFramebuffers(1, &c.framebuffer);
    glGenTextures(1, &c.target);
    glBindTexture(GL_TEXTURE_2D, c.target);
    // BGRA with 8_8_8_8_REV keeps blue in the lowest byte of the word, which is D3DCOLOR's layout.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, c.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, c.target, 0);
    glGenVertexArrays(1, &c.vao);
    glGenTextures(8, c.textures);
    for (GLuint t : c.textures) {
        glBindTexture(GL_TEXTURE_2D, t);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    c.ready = true;
    return c;
}

// Returns 0 on failure, with the compiler's log in `error`. `body` must not carry a #version line:
// GLSL wants it first, so it is put in front here.
GLuint compile(GLenum stage, const std::string& body, std::string& error)
{
    const std::string text = "#version 330 core\n" + body;
    const char* src = text.c_str();
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &src, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// No vertex buffer: the corners come from gl_VertexID. 0, 1 and 2 give (-1, -1), (3, -1) and (-1,
// 3), one triangle that covers the whole viewport. All corners get the same values, so
// interpolation changes nothing.
const char* kVertex =
    "uniform vec4 probeDiffuse;\nuniform vec4 probeSpecular;\nuniform float probeFog;\n"
    "out vec4 fx_Diffuse;\nout vec4 fx_Specular;\nout vec4 fx_TexCoord[8];\nout float fx_Fog;\n"
    "void main()\n{\n"
    "    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));\n"
    "    gl_Position = vec4(p, 0.0, 1.0);\n"
    "    fx_Diffuse = probeDiffuse;\n    fx_Specular = probeSpecular;\n    fx_Fog = probeFog;\n"
    "    for (int i = 0; i < 8; ++i) fx_TexCoord[i] = vec4(0.5, 0.5, 0.0, 1.0);\n"
    "}\n";

}  // namespace

// Builds a program for the key, draws over the background and reads the pixel back. The program
// lasts for one call, while the context, target and textures are reused.
bool ProbeFixedFunction(const PixelPipelineKey& key, const PixelProbe& probe, uint32_t& argb, std::string& error)
{
    ProbeContext& c = context();
    if (!c.ready) {
        error = "no OpenGL context: " + c.error;
        return false;
    }
    // Another context may have become current since the last probe.
    SDL_GL_MakeCurrent(c.window, c.context);
    GLuint vs = compile(GL_VERTEX_SHADER, kVertex, error);
    if (!vs)
        return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, FixedFunctionFragmentShader(key), error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion, and go when the program is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = log;
        glDeleteProgram(program);
        return false;
    }
    glUseProgram(program);
    float v[4];
    ColorToVec4(probe.diffuse, v);
    // A uniform the key's shader does not use has location -1, which glUniform ignores, so all are
    // set whatever the key.
    glUniform4fv(glGetUniformLocation(program, "probeDiffuse"), 1, v);
    ColorToVec4(probe.specular, v);
    glUniform4fv(glGetUniformLocation(program, "probeSpecular"), 1, v);
    glUniform1f(glGetUniformLocation(program, "probeFog"), probe.fog);
    ColorToVec4(probe.textureFactor, v);
    glUniform4fv(glGetUniformLocation(program, "ff_TextureFactor"), 1, v);
    ColorToVec4(probe.fogColor, v);
    glUniform4fv(glGetUniformLocation(program, "ff_FogColor"), 1, v);
    // The shader compares on a 0 to 255 scale, so the low byte is not divided by 255.
    glUniform1f(glGetUniformLocation(program, "ff_AlphaRef"), static_cast<float>(probe.alphaRef & 0xFF));
    for (int i = 0; i < 8; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, c.textures[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &probe.texels[i]);
        const std::string name = "ff_Texture" + std::to_string(i);
        glUniform1i(glGetUniformLocation(program, name.c_str()), i);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, c.framebuffer);
    glViewport(0, 0, 1, 1);
    // With blending off, the pixel read back is the shader's own output, or the background where
    // the fragment was discarded.
    glDisable(GL_BLEND);
    ColorToVec4(probe.background, v);
    glClearColor(v[0], v[1], v[2], v[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    // A core profile draws nothing without a vertex array bound, even when no attributes are read.
    glBindVertexArray(c.vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    uint32_t pixel = 0;
    glReadPixels(0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &pixel);
    glUseProgram(0);
    glDeleteProgram(program);
    argb = pixel;
    error.clear();
    // The comma expression sets the message and yields false; `argb` has been written by then.
    return glGetError() == GL_NO_ERROR || (error = "OpenGL error", false);
}

}  // namespace shim::d3d9
