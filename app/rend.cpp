// Text objects: the pool, the text pass, glyph-by-glyph drawing of a text
// run from a bitmap font, and direct drawing onto the back buffer.
#include "app/rend.h"

#include "app/draw_link.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "platform/sjis.h"
#include "platform/startup.h"

#include <cstring>

// Keeps a pool of text objects and draws them either into their own textures or straight onto the
// back buffer. rend_ctrl walks the pool, counts down releases and redraws dirty objects into their
// textures; rend_direct_draw draws the objects of one slot at a sprite's position. Both reach the
// callback or the glyph loop of rend_text_draw through object_draw, and both count rend_redraw_all
// down. The screen offsets are shared globals that each pass changes for its drawing and then puts
// back.
rend_obj rend_pool[REND_MAX];
int rend_redraw_all;
int rend_direct_switch;
int rend_direct_mode2;

namespace {
int rend_cursor;

// Draws an object (callback or plain text) into whatever is the target.
void object_draw(rend_obj* o)
{
    // Cleared before the drawing, so a callback that sets dirty again gets another redraw in the
    // next pass.
    o->dirty = 0;
    if (o->draw_cb)
        o->draw_cb(o);
    else if (o->text_on)
        rend_text_draw(o, &o->text, 1);
}

// The member initialisers save the offsets before the constructor body zeroes them; the destructor
// puts them back however the scope is left.
struct offsets_zeroed {
    float x = g_ScreenOffsetX, y = g_ScreenOffsetY;
    offsets_zeroed()
    {
        g_ScreenOffsetX = 0;
        g_ScreenOffsetY = 0;
    }
    ~offsets_zeroed()
    {
        g_ScreenOffsetX = x;
        g_ScreenOffsetY = y;
    }
};
}  // namespace

void sjis_copy(char* dst, const char* src, int size)
{
    if (!dst || size <= 0)
        return;
    int n = 0;
    if (src)
        while (src[n]) {
            // A lead byte right before the terminator counts as one byte, so the scan cannot step
            // over the end of the text.
            const int w = sjis_lead(uint8_t(src[n])) && src[n + 1] ? 2 : 1;
            // One byte stays reserved for the terminator: with size 512 and n at 510, a two-byte
            // character would need 512 of the 511 usable bytes and is left out whole.
            if (n + w > size - 1)
                break;
            n += w;
        }
    if (n)
        std::memcpy(dst, src, size_t(n));
    dst[n] = 0;
}

void rend_clear_all()
{
    std::memset(rend_pool, 0, sizeof rend_pool);
    rend_cursor = 0;
    rend_redraw_all = 0;
}

rend_obj* rend_new(int w, int h, const char* name)
{
    // The search goes on from the entry taken last, so a freed entry is not reused until the
    // cursor comes round. REND_MAX tries visit each entry once, entry 0 being skipped.
    for (int tries = 0; tries < REND_MAX; ++tries) {
        rend_cursor = (rend_cursor + 1) % REND_MAX;
        if (rend_cursor == 0)
            continue;
        rend_obj* o = &rend_pool[rend_cursor];
        if (o->in_use)
            continue;
        // The texture comes before any write to the entry, so a failure leaves the entry free.
        tex_slot* slot = rtex_make(w, h, name ? name : "");
        if (!slot)
            return nullptr;
        std::memset(o, 0, sizeof *o);
        o->in_use = 1;
        o->index = uint32_t(rend_cursor);
        o->slot = slot;
        return o;
    }
    return nullptr;
}

void rend_free(rend_obj* o)
{
    if (!o || !o->in_use)
        return;
    tex_free(o->slot);
    for (tex_slot* s : o->extra)
        tex_free(s);
    // This also clears in_use, so a second call for the same object returns at the top.
    std::memset(o, 0, sizeof *o);
}

void rend_text_set(rend_obj* o, vg_font_rec* font, int x, int y, int x_step, int line_step, int chars,
                   const char* text)
{
    if (!o)
        return;
    o->text = rend_text_plain(font, x, y, x_step, line_step, chars, text);
    o->text_on = 1;
}

rend_text rend_text_plain(vg_font_rec* font, int x, int y, int x_step, int line_step, int chars, const char* text,
                          spr_rgba colour)
{
    rend_text t;
    // Leaves the bytes after the text zero as well; rend_text_draw reads in pairs and stops at a
    // pair of zeros.
    std::memset(&t, 0, sizeof t);
    t.x = x;
    t.y = y;
    t.x_step = x_step;
    t.line_step = line_step;
    t.chars = chars;
    t.scale_w = t.scale_h = 100;
    sjis_copy(t.text, text, REND_TEXT_BYTES);
    // Kept as a pointer, unlike the text, which is copied: the font record must outlive the run.
    t.font = font;
    t.word0 = -1;
    t.word1 = 0;
    t.colour = colour;
    return t;
}

void rend_text_put(rend_obj* o, vg_font_rec* font, int x, int y, int x_step, int line_step, int chars,
                   const char* text, spr_rgba colour, int clear)
{
    if (!o || !font || !text)
        return;
    const rend_text run = rend_text_plain(font, x, y, x_step, line_step, chars, text, colour);
    rend_text_draw(o, &run, clear);
}

void rend_text_draw(rend_obj* o, const rend_text* run, int clear)
{
    if (!run)
        return;
    spr_entry s{};
    spr_reset(&s);
    s.in_use = 1;
    if (spr_group_cur) {
        s.group = spr_group_cur;
        s.draw_mode = SPR_MODE_GROUP;
    }
    s.no_scaling = scaled_window_mode() && !rend_direct_on();
    s.colour = run->colour;
    spr_entry* parent = o ? o->parent : nullptr;
    // The sprite carries the run's colour while its glyphs are drawn and gets its own back at the
    // end, so an early return in between would leave it recoloured.
    const bool with_parent = rend_direct_on() && parent;
    spr_rgba parent_colour{};
    if (with_parent) {
        parent_colour = parent->colour;
        parent->colour = run->colour;
        s.parent = parent;
    }
    if (clear && o && o->slot && o->slot->texture)
        draw_link.texture_clear(o->slot->texture, 0);

    const char* text = run->text;
    int at = 0;
    int y = run->y;
    // Every character is read as two bytes: 10 characters make a line of 20 bytes. A count of zero
    // or less draws nothing.
    const int line_bytes = run->chars > 0 ? run->chars * 2 : 0;
    while (at < REND_TEXT_BYTES - 1 && text[at] && line_bytes > 0) {
        int x = run->x;
        int read = 0;
        while (read < line_bytes && at + read + 1 < REND_TEXT_BYTES) {
            const uint8_t b0 = uint8_t(text[at + read]), b1 = uint8_t(text[at + read + 1]);
            if (!b0 && !b1)
                break;
            // Counted before the CR test, so the marker is consumed and the next line starts after
            // it.
            read += 2;
            if (b0 == 'C' && b1 == 'R')
                break;
            vg_glyph g;
            // The first byte goes into the low half of the code: 0x82 0xA0 is looked up as 0xA082.
            // A character without a glyph still advances x and leaves a gap.
            if (vg_font_glyph(run->font, &g, uint16_t(b0 | b1 << 8))) {
                s.tex = g.tex;
                s.origin_on = 0;
                s.x = x;
                s.y = y;
                s.u = g.x;
                s.v = g.y;
                s.uw = g.w;
                s.vh = g.h;
                s.w = g.w * run->scale_w / 100;
                s.h = g.h * run->scale_h / 100;
                s.filter = run->scale_w != 100;
                if (s.tex)
                    spr_draw(&s);
            }
            x += run->x_step;
        }
        if (!read)
            break;
        y += run->line_step;
        at += read;
    }
    if (with_parent)
        parent->colour = parent_colour;
}

void rend_ctrl()
{
    offsets_zeroed zero;
    bool drawn = false;
    for (int i = 1; i < REND_MAX; ++i) {
        rend_obj* o = &rend_pool[i];
        if (!o->in_use)
            continue;
        // An object counting down is no longer drawn here. A release of 1 frees it in this pass, a
        // release of 2 in the next.
        if (o->release > 0) {
            if (--o->release == 0)
                rend_free(o);
            continue;
        }
        if (!o->dirty && rend_redraw_all <= 0)
            continue;
        // Without a texture a redraw changes nothing (and must not fall
        // onto the back buffer).
        if (!o->slot || !o->slot->texture) {
            o->dirty = 0;
            continue;
        }
        draw_link.set_render_target(o->slot->texture);
        drawn = true;
        object_draw(o);
    }
    // The target is put back once, after the last object; if nothing was drawn it was never
    // changed.
    if (drawn)
        draw_link.set_render_target_back_buffer();
    if (rend_redraw_all > 0)
        --rend_redraw_all;
}

// Does the release countdown of rend_ctrl without any drawing. Running both in one frame would
// count every release down twice.
void rend_ctrl_free()
{
    for (int i = 1; i < REND_MAX; ++i) {
        rend_obj* o = &rend_pool[i];
        if (o->in_use && o->release > 0 && --o->release == 0)
            rend_free(o);
    }
}

void rend_direct_draw(tex_slot* slot, spr_entry* sprite)
{
    if (!slot || !sprite)
        return;
    const float ox = g_ScreenOffsetX, oy = g_ScreenOffsetY;
    float x = float(sprite->x), y = float(sprite->y);
    if (scaled_window_mode()) {
        // Sprite positions are on a 1280 by 720 screen: with a visible width of 1920, x 640
        // becomes 960.
        x = x * float(sys_file.visible_width) / 1280.0f;
        y = y * float(sys_file.visible_height) / 720.0f;
    }
    g_ScreenOffsetX = ox + x;
    g_ScreenOffsetY = oy + y;
    for (int i = 1; i < REND_MAX; ++i) {
        rend_obj* o = &rend_pool[i];
        if (!o->in_use || o->slot != slot)
            continue;
        // Set just for this draw, so that rend_text_draw finds the sprite and the pool keeps no
        // pointer to it afterwards.
        o->parent = sprite;
        object_draw(o);
        o->parent = nullptr;
    }
    if (rend_redraw_all > 0)
        --rend_redraw_all;
    g_ScreenOffsetX = ox;
    g_ScreenOffsetY = oy;
}
