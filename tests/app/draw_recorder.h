// A draw link that records what the screen services hand to the engine:
// sprite quads, primitive vertices, blend and fog switches, and fake
// textures with a size, so that the passes can be checked without a device.
#pragma once

#include "app/draw_link.h"

#include <string>
#include <vector>

struct fake_texture {
    int width, height;
    int refs;
};

struct draw_record {
    std::vector<sprite_draw> quads;
    std::vector<std::vector<prim_vertex>> prim_pushes;
    std::vector<std::string> calls;  // "blend 1", "fog on", "capture", "render", ...
    std::vector<fake_texture*> textures;
    int back_w = 1280, back_h = 720;
    int live_textures = 0;
    int prim_renders = 0;
    bool opaque_copies = false;  // what texture_opaque answers for a back-buffer copy
};

// Installs the recorder into draw_link; uninstall restores the no-op link
// and frees the fake textures.
draw_record& draw_recorder_install();
void draw_recorder_uninstall();
CTexture* fake_texture_make(int width, int height);
