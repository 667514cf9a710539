// engine_shot SCENE OUT.png [--size WxH]: starts the engine on the OpenGL
// back end (SDL's offscreen driver when there is no display), draws the named
// engine scene once and saves the presented frame as a PNG. Prints
// {"scene":..., "file":..., "width":..., "height":...}. Scenes: prim3d, sprites, text.
#include "d3d9_shim.h"
#include "platform/game3d.h"
#include "tools/lib/engine_scenes.h"
#include "tools/lib/image_io.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: engine_shot SCENE OUT.png [--size WxH]\nscenes: prim3d sprites text\n");
        return 2;
    }
    const std::string scene = argv[1];
    int w = 320, h = 240;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc && std::sscanf(argv[i + 1], "%dx%d", &w, &h) == 2 &&
            w > 0 && h > 0 && w <= 4096 && h <= 4096) {
            ++i;
        } else {
            std::fprintf(stderr, "engine_shot: unknown argument \"%s\"\n", argv[i]);
            return 2;
        }
    }
    if (!engine_scene_known(scene)) {
        std::fprintf(stderr, "engine_shot: no scene named \"%s\" (scenes: prim3d, sprites, text)\n", scene.c_str());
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
    const bool drawn = engine_scene_draw(scene, error);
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
    if (!png_write(argv[2], image, error)) {
        std::fprintf(stderr, "engine_shot: %s\n", error.c_str());
        return 1;
    }
    std::string file;
    for (const char* c = argv[2]; *c; ++c) {
        if (*c == '"' || *c == '\\') file += '\\';
        if (static_cast<unsigned char>(*c) >= 0x20) file += *c;
    }
    std::printf("{\"scene\":\"%s\",\"file\":\"%s\",\"width\":%u,\"height\":%u}\n", scene.c_str(), file.c_str(), fw, fh);
    return 0;
}
