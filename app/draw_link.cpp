// The no-op engine link: what the screen services see before the start-up
// code connects them to the engine.
#include "app/draw_link.h"

namespace {
// Stands in for the engine with captureless functions that take their arguments and do nothing.
// Entries are matched to the fields of draw_link_services by position, so a field added or moved
// there must be added or moved here too. The back buffer reads 1280 x 720 and begin_frame answers
// true, so frame code runs its full path. Optional entries, the trailing ones included, are null.
const draw_link_services no_engine = {
    [](const void*, uint32_t, int) -> CTexture* { return nullptr; },
    [](int, int, int) -> CTexture* { return nullptr; },
    [](int, int, int) -> CTexture* { return nullptr; },
    [](CTexture*) {},
    [](CTexture*) { return 0; },
    [](CTexture*) { return 0; },
    [](CTexture*, bool) -> CTexture* { return nullptr; },
    []() { return false; },
    [](CTexture*) { return false; },
    [](const sprite_draw&) {},
    [](int) {},
    [](bool) {},
    [](uint32_t, float, float) {},
    [](bool) {},
    []() {},
    []() {},
    [](int, int) {},
    []() {},
    [](int* w, int* h) {
        *w = 1280;
        *h = 720;
    },
    [](int) -> void* { return nullptr; },
    [](void*) {},
    [](void*, const prim_vertex*, int) {},
    [](void*) {},
    [](void*) {},
    [](void*) {},
    []() { return true; },
    []() {},
    nullptr,
    [](const char*) { return false; },
    [](const char*) { return false; },
    [](CTexture*) {},
    [](CTexture*, uint32_t) {},
    [](const char*, int) -> CFont* { return nullptr; },
    [](CFont*) {},
    [](CFont*, CTexture*, int, int, uint32_t, const char*) {},
    nullptr,
};
}  // namespace

draw_link_services draw_link = no_engine;

// Copies the whole table, so optional entries a caller tests for null become null again as well.
void draw_link_reset() { draw_link = no_engine; }
