/*
 * Fills the draw_link table with lambdas that log to one shared record instead of drawing. Texture
 * and font handles are fake_texture objects behind casts, so size queries, captures and releases
 * work on plain numbers. Install has to come first, because the lambdas and fake_texture_make
 * write through the record pointer. Uninstall resets the link and frees both record and textures,
 * which ends the life of the reference that install returned.
 */
#include "draw_recorder.h"

#include <cstdio>
#include <string>

namespace {
// Null outside install and uninstall. The lambdas capture nothing, so they reach the record
// through this pointer.
draw_record* rec;

fake_texture* fake(CTexture* t) { return reinterpret_cast<fake_texture*>(t); }

void note(const char* fmt, int v)
{
    char text[64];
    std::snprintf(text, sizeof text, fmt, v);
    rec->calls.push_back(text);
}
}  // namespace

CTexture* fake_texture_make(int width, int height)
{
    auto* t = new fake_texture{width, height, 1};
    // The list owns the memory; a release only lowers counts, so a released texture's fields stay
    // readable until uninstall.
    rec->textures.push_back(t);
    ++rec->live_textures;
    return reinterpret_cast<CTexture*>(t);
}

draw_record& draw_recorder_install()
{
    rec = new draw_record;
    draw_link.texture_from_memory = [](const void* data, uint32_t size, int) -> CTexture* {
        // A TGA header gives the size; anything else is not an image.
        const auto* b = static_cast<const uint8_t*>(data);
        // The size test comes first, so the header bytes are read only when all 18 are there.
        // Sizes are little-endian: bytes 0 and 5 give 5 << 8 = 1280.
        if (size < 18 || b[2] != 2)
            return nullptr;
        return fake_texture_make(b[12] | b[13] << 8, b[14] | b[15] << 8);
    };
    draw_link.texture_render_target = [](int w, int h, int) { return fake_texture_make(w, h); };
    draw_link.texture_offscreen = [](int w, int h, int) { return fake_texture_make(w, h); };
    draw_link.texture_release = [](CTexture* t) {
        if (t && --fake(t)->refs == 0)
            --rec->live_textures;
    };
    draw_link.texture_width = [](CTexture* t) { return fake(t)->width; };
    draw_link.texture_height = [](CTexture* t) { return fake(t)->height; };
    // A copy of the top rows of an even back buffer over 1024 rows says
    // half its height, as the device's does.
    draw_link.capture_back_buffer = [](CTexture* into, bool top_rows) {
        rec->calls.push_back(top_rows ? "capture top rows" : "capture");
        // With top_rows, 1440 rows give 720, while 720 or an odd 1081 stay whole.
        const int h = top_rows && rec->back_h > 1024 && rec->back_h % 2 == 0 ? rec->back_h / 2 : rec->back_h;
        // A texture of the right size is reused with its count unchanged; otherwise a new one with
        // its own reference comes back.
        if (into && fake(into)->width == rec->back_w && fake(into)->height == h)
            return into;
        return fake_texture_make(rec->back_w, h);
    };
    draw_link.square_textures_only = []() { return false; };
    draw_link.texture_opaque = [](CTexture* t) {
        // Doubling the texture's height, not halving the buffer's, keeps an odd buffer height from
        // matching by rounding.
        return rec->opaque_copies && t && fake(t)->width == rec->back_w &&
               (fake(t)->height == rec->back_h || fake(t)->height * 2 == rec->back_h);
    };
    draw_link.draw_sprite = [](const sprite_draw& q) { rec->quads.push_back(q); };
    draw_link.set_blend_mode = [](int m) { note("blend %d", m); };
    draw_link.set_texture_filter = [](bool linear) { note("filter %d", linear); };
    draw_link.set_fog = [](uint32_t, float, float) { rec->calls.push_back("fog colour"); };
    draw_link.fog_enable = [](bool on) { note("fog %d", on); };
    draw_link.sprite_stages = []() { rec->calls.push_back("sprite stages"); };
    draw_link.fade_stages = []() { rec->calls.push_back("fade stages"); };
    // note takes one number, so both sizes are packed: 1280x720 logs "virtual 12800720".
    draw_link.set_virtual_screen = [](int w, int h) { note("virtual %d", w * 10000 + h); };
    draw_link.set_render_target_back_buffer = []() { rec->calls.push_back("target back"); };
    draw_link.back_buffer_size = [](int* w, int* h) {
        *w = rec->back_w;
        *h = rec->back_h;
    };
    // Callers get a non-null handle that owns nothing, hence the empty release below.
    draw_link.prim_create = [](int) -> void* { return rec; };
    draw_link.prim_begin = [](void*) { rec->calls.push_back("prim begin"); };
    draw_link.prim_push = [](void*, const prim_vertex* v, int tris) {
        // Three vertices per triangle, copied as one entry per push.
        rec->prim_pushes.emplace_back(v, v + tris * 3);
    };
    draw_link.prim_end = [](void*) { rec->calls.push_back("prim end"); };
    draw_link.prim_render = [](void*) { ++rec->prim_renders; };
    draw_link.prim_release = [](void*) {};
    draw_link.set_render_target = [](CTexture* t) {
        rec->calls.push_back(t ? "target " + std::to_string(fake(t)->width) + "x" + std::to_string(fake(t)->height)
                               : std::string("target none"));
    };
    draw_link.texture_clear = [](CTexture* t, uint32_t argb) {
        // The colour is logged in decimal.
        rec->calls.push_back("clear " + std::to_string(fake(t)->width) + "x" + std::to_string(fake(t)->height) + " " +
                             std::to_string(argb));
    };
    // A font is a square fake texture, so it counts in live_textures and font_print can log its
    // size as the width.
    draw_link.font_create = [](const char*, int size) { return reinterpret_cast<CFont*>(fake_texture_make(size, size)); };
    draw_link.font_release = [](CFont* f) {
        auto* t = reinterpret_cast<fake_texture*>(f);
        if (t && --t->refs == 0)
            --rec->live_textures;
    };
    draw_link.font_print = [](CFont* f, CTexture*, int x, int y, uint32_t, const char* text) {
        rec->calls.push_back("print " + std::to_string(reinterpret_cast<fake_texture*>(f)->width) + " " +
                             std::to_string(x) + "," + std::to_string(y) + " " + text);
    };
    return *rec;
}

void draw_recorder_uninstall()
{
    // Reset comes first, so the link no longer points at lambdas using the record when it is
    // freed.
    draw_link_reset();
    if (!rec)
        return;
    for (fake_texture* t : rec->textures)
        delete t;
    delete rec;
    rec = nullptr;
}
