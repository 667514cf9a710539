// engine_shot SCENE OUT.png [--size WxH]: starts the engine on the OpenGL
// back end (SDL's offscreen driver when there is no display), draws the named
// engine scene once and saves the presented frame as a PNG. Prints
// {"scene":..., "file":..., "width":..., "height":...}. Scenes: prim3d, sprites, text.
// engine_shot model FILE.x OUT.png [TIME] [MODE] [--size WxH]: an X-file
// model posed at TIME (milliseconds of its first animation set, default 0)
// in shader mode MODE (0 plain, 1 reflection, 2 lit (default), 3 lit
// reflection, 4 screen, 5 toon), its textures looked up beside it.
#include "d3d9_shim.h"
#include "platform/game3d.h"
#include "tools/lib/engine_scenes.h"
#include "tools/lib/image_io.h"
#include "tools/lib/model_scene.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const bool model = argc >= 2 && std::strcmp(argv[1], "model") == 0;
    if (argc < (model ? 4 : 3)) {
        std::fprintf(stderr, "usage: engine_shot SCENE OUT.png [--size WxH]\n"
                             "       engine_shot model FILE.x OUT.png [TIME] [MODE] [--size WxH]\n"
                             "scenes: prim3d sprites text model\n");
        return 2;
    }
    const std::string scene = argv[1];
    const char* out = model ? argv[3] : argv[2];
    int w = 320, h = 240;
    float time = 0;
    unsigned mode = 2;
    int extra = 0;  // TIME, then MODE
    for (int i = model ? 4 : 3; i < argc; ++i) {
        char* end = nullptr;
        if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc && std::sscanf(argv[i + 1], "%dx%d", &w, &h) == 2 &&
            w > 0 && h > 0 && w <= 4096 && h <= 4096) {
            ++i;
        } else if (model && extra == 0 && (time = std::strtof(argv[i], &end), end != argv[i] && !*end) &&
                   time >= 0) {
            extra = 1;
        } else if (model && extra == 1 && std::sscanf(argv[i], "%u", &mode) == 1 && mode <= 5) {
            extra = 2;
        } else {
            std::fprintf(stderr, "engine_shot: unknown argument \"%s\"\n", argv[i]);
            return 2;
        }
    }
    if (!model && !engine_scene_known(scene)) {
        std::fprintf(stderr, "engine_shot: no scene named \"%s\" (scenes: prim3d, sprites, text, model)\n",
                     scene.c_str());
        return 2;
    }
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    shim::d3d9::SetBackend(shim::d3d9::Backend::GL);
    std::string error;
    if (!engine_scene_open(w, h, error)) {
        std::fprintf(stderr, "engine_shot: %s\n", error.c_str());
        return 1;
    }
    shim::d3d9::KeepFrontImage(g_pDevice, true);
    bool drawn = false;
    if (model) {
        model_scene m;
        drawn = model_open(error) && model_make_file(m, argv[2], time, mode, error);
        if (drawn)
            model_draw(m);
        model_free(m);
        model_close();
    } else {
        drawn = engine_scene_draw(scene, error);
    }
    std::vector<uint32_t> argb;
    UINT fw = 0, fh = 0;
    const bool read = drawn && shim::d3d9::ReadFrontImage(g_pDevice, argb, fw, fh);
    engine_scene_close();
    if (!drawn || !read) {
        std::fprintf(stderr, "engine_shot: %s\n", drawn ? "no frame was presented" : error.c_str());
        return 1;
    }
    image_rgba image;
    image.w = fw;
    image.h = fh;
    image.rgba.resize(static_cast<size_t>(fw) * fh * 4);
    for (size_t i = 0; i < argb.size(); ++i) {
        image.rgba[i * 4 + 0] = static_cast<uint8_t>(argb[i] >> 16);
        image.rgba[i * 4 + 1] = static_cast<uint8_t>(argb[i] >> 8);
        image.rgba[i * 4 + 2] = static_cast<uint8_t>(argb[i]);
        image.rgba[i * 4 + 3] = 0xFF;
    }
    if (!png_write(out, image, error)) {
        std::fprintf(stderr, "engine_shot: %s\n", error.c_str());
        return 1;
    }
    std::string file;
    for (const char* c = out; *c; ++c) {
        if (*c == '"' || *c == '\\') file += '\\';
        if (static_cast<unsigned char>(*c) >= 0x20) file += *c;
    }
    std::printf("{\"scene\":\"%s\",\"file\":\"%s\",\"width\":%u,\"height\":%u}\n", scene.c_str(), file.c_str(), fw, fh);
    return 0;
}
