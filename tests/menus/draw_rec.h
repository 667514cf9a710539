// What the text pass draws into the text objects, caught through the
// device's sprite call: the pictures (by slot name) and plain rectangles
// that draw callbacks put into their objects.
#pragma once

#include "app/draw_link.h"
#include "app/rend.h"
#include "app/tex.h"

#include <cstring>
#include <vector>

struct drawn_quad {
    const tex_slot* tex;  // the slot of the quad's texture, when it has one
    bool plain;           // no texture: a plain rectangle
    int x, y, u, v, w, h;
    uint32_t argb;
    const CTexture* target;  // the texture drawn into
    int uw, vh;              // the source rectangle's size
};

inline std::vector<drawn_quad>& drawn()
{
    static std::vector<drawn_quad> log;
    return log;
}

inline CTexture*& draw_rec_target()
{
    static CTexture* target;
    return target;
}

// Records the quads drawn while a text object's texture is the target.
// The rig's TearDown resets the device table.
inline void draw_rec_install()
{
    drawn().clear();
    draw_rec_target() = nullptr;
    draw_link.set_render_target = [](CTexture* t) { draw_rec_target() = t; };
    draw_link.set_render_target_back_buffer = []() { draw_rec_target() = nullptr; };
    draw_link.draw_sprite = [](const sprite_draw& q) {
        if (!draw_rec_target())
            return;
        const tex_slot* slot = nullptr;
        for (const tex_slot& t : tex_slots)
            if (t.in_use && q.texture && t.texture == q.texture)
                slot = &t;
        drawn().push_back({slot, q.texture == nullptr, int(q.x), int(q.y), int(q.u), int(q.v), int(q.w), int(q.h),
                           q.colour[0], draw_rec_target(), int(q.uw), int(q.vh)});
    };
}

// One text pass, recorded afresh.
inline void draw_rec_pass()
{
    drawn().clear();
    rend_ctrl();
}

// The recorded quads of one picture.
inline std::vector<drawn_quad> drawn_of(const char* label)
{
    std::vector<drawn_quad> out;
    for (const drawn_quad& q : drawn())
        if (q.tex && std::strcmp(q.tex->name, label) == 0)
            out.push_back(q);
    return out;
}

// The recorded plain rectangles.
inline std::vector<drawn_quad> drawn_plain()
{
    std::vector<drawn_quad> out;
    for (const drawn_quad& q : drawn())
        if (q.plain)
            out.push_back(q);
    return out;
}
