// The sprite pool: allocation, the per-frame sort into layer and priority
// buckets, drawing one sprite (origin, scale about the centre, clipping,
// fog, the draw modes) and the presentation step that fills the letterbox
// bars or redraws the frame at the window's size.
#include "app/spr.h"

#include "app/draw_link.h"
#include "app/fade.h"
#include "app/rend.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "platform/window_proc.h"

#include <cstring>

spr_entry spr_pool[SPR_MAX];
int spr_use_count;
int spr_prio_base;
spr_group_xf* spr_group_cur;
uint8_t spr_tag_mode;
char spr_tag_cur[16];
int spr_skip_frames;

namespace {
int spr_cursor;

struct bucket {
    spr_entry* head;
    spr_entry* tail;
};
bucket buckets[SPR_LAYERS][SPR_PRIORITIES];
int layer_low[SPR_LAYERS];
int layer_high[SPR_LAYERS];

// The back-buffer copy of the scaled presentation, copied again each frame,
// and whether this frame's presentation step made it.
tex_slot* present_copy;
bool present_copied;

constexpr spr_rgba WHITE = {255, 255, 255, 255};

uint32_t argb(spr_rgba c) { return uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

void defaults(spr_entry* s)
{
    s->filter = 0;
    s->blend = 1;
    s->scale_x = s->scale_y = 100;
    s->colour = WHITE;
}

int clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

// A black quad: blended by its alpha (255), or with `opaque` drawn as it is,
// blind to what is under it.
void black_bar(int x, int y, int w, int h, bool opaque = false)
{
    sprite_draw quad{};
    quad.kind = SPRITE_DRAW_PLAIN;
    quad.x = float(x);
    quad.y = float(y);
    quad.w = float(w);
    quad.h = float(h);
    for (uint32_t& c : quad.colour)
        c = 0xff000000;
    draw_link.set_blend_mode(opaque ? 0 : 1);
    draw_link.draw_sprite(quad);
}

// The presentation step at the end of the sprite pass.
void spr_present()
{
    present_copied = false;
    int bw = 1280, bh = 720;
    draw_link.back_buffer_size(&bw, &bh);
    draw_link.set_virtual_screen(bw, bh);
    draw_link.set_render_target_back_buffer();
    const bool window3 = SmallWindowShown();
    if ((!window3 && bw == 1280 && bh == 720) || (window3 && !sys_file.small_quality)) {
        draw_link.set_virtual_screen(1280, 720);
        draw_link.set_render_target_back_buffer();
        return;
    }
    const int vw = int(sys_file.visible_width);
    const int vh = int(sys_file.visible_height);
    int bar = (bh - vh) / 2;
    if (sys_file.letterbox && !window3 && fade_dim_alpha() == 255 && present_copy &&
        present_copy->texture && draw_link.texture_opaque && draw_link.texture_opaque(present_copy->texture)) {
        // Black throughout: the stretch of an opaque copy would be dimmed to
        // black over all of the screen, its bars black too; an opaque black
        // quad stands for the copy and the stretch, and whatever the frame
        // drew under it is left undrawn.
        black_bar(0, 0, bw, bh, true);
        fade_dim_done();
        draw_link.set_virtual_screen(1280, 720);
    } else if (sys_file.letterbox) {
        // The stretch reads the virtual screen's 720 rows and a few texels
        // past them: past 1024 rows the copy needs only half its canvas.
        // (The bicubic quad spans the copy's canvas, so on a canvas half as
        // high its corners move with it and each pixel samples the same
        // place; a renderer's single-precision arithmetic may round a pixel
        // of it a level the other way.)
        present_copy = tex_screen_get(present_copy, true);
        present_copied = true;
        spr_entry copy{};
        defaults(&copy);
        copy.in_use = 1;
        copy.visible = 1;
        copy.tex = present_copy;
        copy.filter = 1;
        copy.no_scaling = 1;
        copy.w = bw * pow2_span(bw) / 1280;
        copy.h = vh * pow2_span(bh) / 720;
        copy.uw = bw;
        copy.vh = bh;
        copy.y = bar;
        if (window3) {
            copy.w = vw * pow2_span(bw) / 1280;
            copy.y = 0;
            if (sys_file.bicubic) {
                copy.uw = vw;
                copy.vh = vh;
            }
        }
        const bool opaque = present_copy && present_copy->texture && draw_link.texture_opaque &&
                            draw_link.texture_opaque(present_copy->texture);
        if (sys_file.bicubic) {
            copy.filter = 0;
            copy.draw_mode = SPR_MODE_EFFECT;
            // The effect writes the copy's alpha of 1: a black fade over it
            // dims it in the same pass.
            if (const int dim = fade_dim_alpha(); dim >= 0 && opaque) {
                copy.blend = SPR_BLEND_DIM;
                copy.colour.a = uint8_t(dim);
                fade_dim_done();
            }
        } else if (opaque) {
            // The copy's alpha reads 1, so it is drawn as it is blended: an
            // opaque pass, under which nothing of the frame needs drawing
            // again. A black fade over it dims it in the same pass.
            copy.blend = 0;
            if (const int dim = fade_dim_alpha(); dim >= 0) {
                copy.blend = SPR_BLEND_DIM;
                copy.colour.a = uint8_t(dim);
                fade_dim_done();
            }
        }
        spr_draw(&copy);
        if (bw == 1680 && bh == 1050)
            black_bar(0, 1049, bw, 1);
        if (bw == 1920 && bh == 1080) {
            black_bar(0, 1079, bw, 1);
            bar = 0;
        }
        if (!window3 && bar > 0) {
            const int low = bw >= 1920 || bh >= 1024 ? bar + 1 : bar;
            black_bar(0, 0, bw, bar);
            black_bar(0, bh - low, bw, low);
        }
        draw_link.set_virtual_screen(1280, 720);
    } else if (bar != 0) {
        black_bar(0, -bar, bw, bar);
        black_bar(0, 720, bw, bar);
    }
    draw_link.set_render_target_back_buffer();
}

// A sprite drawn as it stands, a picture texel for pixel: upright,
// unscaled, unflipped, point-sampled, no fog, clip or callback.
bool plain_picture(const spr_entry* s)
{
    return !s->draw_cb && !s->parent && !s->clip && !s->fog_on && s->draw_mode == SPR_MODE_PLAIN && s->tex &&
           s->tex->in_use && s->tex->texture && !s->tex->rtex && !s->filter && s->scale_x == 100 &&
           s->scale_y == 100 && !s->angle && !s->rot_x && !s->rot_y && !s->flip && s->blend == 1 &&
           !scaled_window_mode();
}

void place(const spr_entry* s, int& x, int& y)
{
    x = s->x;
    y = s->y;
    if (s->origin_on && s->tex) {
        x += s->tex->ox;
        y += s->tex->oy;
    }
}

// The sprite the pass draws right after `under` (at layer l, priority p),
// when the two are drawn in one pass: `under` an opaque picture in plain
// white, the next one a picture in the same rectangle blended over it by an
// alpha below 255 (a cross-fade, a flash of white over a still picture).
// Null otherwise.
spr_entry* drawn_over(int l, int p, spr_entry* under)
{
    if (!draw_link.texels_opaque || !plain_picture(under) || argb(under->colour) != 0xFFFFFFFFu)
        return nullptr;
    spr_entry* over = under->next;
    while (!over || !over->in_use || !over->visible) {
        if (over) {
            over = over->next;
            continue;
        }
        if (++p > layer_high[l]) {
            while (++l < SPR_LAYERS && layer_low[l] >= SPR_PRIORITIES) {
            }
            if (l >= SPR_LAYERS)
                return nullptr;
            p = layer_low[l];
        }
        over = buckets[l][p].head;
    }
    int ux, uy, ox, oy;
    place(under, ux, uy);
    place(over, ox, oy);
    // One drawn in full over the other hides it: nothing to mix.
    if (!plain_picture(over) || over->colour.a == 255 || ux != ox || uy != oy || under->w != over->w ||
        under->h != over->h)
        return nullptr;
    // The picture under must be opaque where it is seen: drawn texel for
    // pixel, the texels of its pixels on the back buffer.
    int bw = 1280, bh = 720;
    draw_link.back_buffer_size(&bw, &bh);
    const int x0 = ux < 0 ? 0 : ux, y0 = uy < 0 ? 0 : uy;
    const int x1 = ux + under->w > bw ? bw : ux + under->w, y1 = uy + under->h > bh ? bh : uy + under->h;
    if (under->w != under->uw || under->h != under->vh || x0 >= x1 || y0 >= y1)
        return nullptr;
    const float seen[4] = {float(under->u + x0 - ux), float(under->v + y0 - uy), float(x1 - x0), float(y1 - y0)};
    return draw_link.texels_opaque(under->tex->texture, seen) ? over : nullptr;
}

// `over` and the picture under it in one quad: the same pixels as the two
// drawn one after the other.
void draw_over(const spr_entry* under, const spr_entry* over)
{
    draw_link.set_blend_mode(1);
    draw_link.set_texture_filter(false);
    sprite_draw quad{};
    quad.kind = SPRITE_DRAW_PLAIN;
    quad.texture = over->tex->texture;
    int x, y;
    place(over, x, y);
    quad.x = float(x);
    quad.y = float(y);
    quad.w = float(over->w);
    quad.h = float(over->h);
    quad.u = float(over->u);
    quad.v = float(over->v);
    quad.uw = float(over->uw);
    quad.vh = float(over->vh);
    for (uint32_t& c : quad.colour)
        c = argb(over->colour);
    quad.under = under->tex->texture;
    quad.under_source[0] = float(under->u);
    quad.under_source[1] = float(under->v);
    quad.under_source[2] = float(under->uw);
    quad.under_source[3] = float(under->vh);
    draw_link.draw_sprite(quad);
}
}  // namespace

bool spr_frame_copied() { return present_copied; }

void spr_clear_all()
{
    std::memset(spr_pool, 0, sizeof spr_pool);
    std::memset(buckets, 0, sizeof buckets);
    spr_use_count = 0;
    spr_prio_base = 0;
    spr_group_cur = nullptr;
    spr_tag_mode = 0;
    std::memset(spr_tag_cur, 0, sizeof spr_tag_cur);
    spr_skip_frames = 0;
    spr_cursor = 0;
    present_copy = nullptr;
}

spr_entry* spr_new()
{
    for (int tries = 0; tries < SPR_MAX; ++tries) {
        spr_cursor = (spr_cursor + 1) % SPR_MAX;
        spr_entry* s = &spr_pool[spr_cursor];
        if (s->in_use)
            continue;
        std::memset(s, 0, sizeof *s);
        s->in_use = 1;
        defaults(s);
        s->index = uint32_t(spr_cursor);
        if (spr_group_cur) {
            s->group = spr_group_cur;
            s->draw_mode = SPR_MODE_GROUP;
        }
        ++spr_use_count;
        if (spr_tag_mode)
            spr_name_set(s, spr_tag_cur);
        return s;
    }
    return nullptr;
}

void spr_reset(spr_entry* sprite)
{
    if (!sprite)
        return;
    const uint32_t index = sprite->index;
    const uint8_t in_use = sprite->in_use;
    std::memset(sprite, 0, sizeof *sprite);
    defaults(sprite);
    sprite->index = index;
    sprite->in_use = in_use;
}

void spr_tex_set(spr_entry* sprite, tex_slot* tex)
{
    if (!sprite)
        return;
    sprite->tex = tex;
    sprite->origin_on = tex && (tex->ox != 0 || tex->oy != 0);
}

void spr_set(spr_entry* sprite, tex_slot* tex, int x, int y, int u, int v, int w, int h, int priority)
{
    if (!sprite)
        return;
    spr_tex_set(sprite, tex);
    sprite->u = u;
    sprite->v = v;
    sprite->w = sprite->uw = w;
    sprite->h = sprite->vh = h;
    sprite->x = x;
    sprite->y = y;
    sprite->priority = spr_prio_base + priority;
    sprite->colour = WHITE;
}

void spr_tex_fit(spr_entry* sprite)
{
    if (!sprite || !sprite->tex)
        return;
    const int w = sprite->tex->width >= 2048 ? 2046 : int(sprite->tex->width);
    const int h = sprite->tex->height >= 2048 ? 2046 : int(sprite->tex->height);
    sprite->u = sprite->v = 0;
    sprite->w = sprite->uw = w;
    sprite->h = sprite->vh = h;
}

void spr_name_set(spr_entry* sprite, const char* tag)
{
    if (!sprite)
        return;
    std::memset(sprite->tag, 0, sizeof sprite->tag);
    if (tag)
        std::memcpy(sprite->tag, tag, strnlen(tag, 7));
}

void spr_name_on(const char* tag)
{
    spr_tag_mode = 1;
    std::memset(spr_tag_cur, 0, sizeof spr_tag_cur);
    if (tag)
        std::strncpy(spr_tag_cur, tag, sizeof spr_tag_cur - 1);
}

void spr_clear(spr_entry* sprite)
{
    if (!sprite || !sprite->in_use)
        return;
    const uint32_t index = sprite->index;
    std::memset(sprite, 0, sizeof *sprite);
    sprite->index = index;
    --spr_use_count;
}

void spr_free_all()
{
    for (spr_entry& s : spr_pool)
        spr_clear(&s);
    tex_free(present_copy);
    present_copy = nullptr;
}

void spr_sort()
{
    std::memset(buckets, 0, sizeof buckets);
    for (int l = 0; l < SPR_LAYERS; ++l) {
        layer_low[l] = 512;
        layer_high[l] = -1;
    }
    for (spr_entry& s : spr_pool) {
        if (!s.in_use || !s.visible)
            continue;
        s.prev = s.next = nullptr;
        // Callers are to keep layer and priority in range; one that does
        // not is drawn at the nearest bucket rather than outside the table.
        const int l = clamp(s.layer, 0, SPR_LAYERS - 1);
        const int p = clamp(s.priority, 0, SPR_PRIORITIES - 1);
        if (p < layer_low[l])
            layer_low[l] = p;
        if (p > layer_high[l])
            layer_high[l] = p;
        bucket& b = buckets[l][p];
        if (b.tail) {
            b.tail->next = &s;
            s.prev = b.tail;
        } else {
            b.head = &s;
        }
        b.tail = &s;
    }
}

spr_entry* spr_bucket(int layer, int priority)
{
    if (layer < 0 || layer >= SPR_LAYERS || priority < 0 || priority >= SPR_PRIORITIES)
        return nullptr;
    return buckets[layer][priority].head;
}

bool scaled_window_mode() { return SmallWindowShown() && sys_file.small_quality < 1; }

void spr_draw(spr_entry* s)
{
    if (!s)
        return;
    draw_link.set_blend_mode(int(s->blend));
    const bool scaled_mode = scaled_window_mode();
    draw_link.set_texture_filter(s->filter || scaled_mode);
    if (s->tex && !s->tex->in_use)
        return;
    // In the direct-text mode the text objects behind a render-target
    // sprite are drawn straight to the screen at its place.
    if (rend_direct_on() && s->tex && s->tex->rtex && !s->parent) {
        rend_direct_draw(s->tex, s);
        return;
    }

    const spr_entry* look = s->parent ? s->parent : s;
    sprite_draw quad{};
    quad.scaled = scaled_mode && !s->no_scaling && !(s->parent && s->parent->no_scaling);
    quad.texture = s->tex ? s->tex->texture : nullptr;

    int x = s->x, y = s->y;
    if (s->origin_on && s->tex) {
        x += s->tex->ox;
        y += s->tex->oy;
    }
    if (!s->clip) {
        quad.x = float(x);
        quad.y = float(y);
        quad.w = float(s->w);
        quad.h = float(s->h);
        if (s->scale_x != 100 || s->scale_y != 100) {
            const int qw = s->w * s->scale_x / 100;
            const int qh = s->h * s->scale_y / 100;
            quad.w = float(s->w) * float(s->scale_x) / 100.0f;
            quad.h = float(s->h) * float(s->scale_y) / 100.0f;
            quad.x = float(x) + float(s->w - qw) * 0.5f;
            quad.y = float(y) + float(s->h - qh) * 0.5f;
        }
        quad.u = float(s->u);
        quad.v = float(s->v);
        quad.uw = float(s->uw);
        quad.vh = float(s->vh);
    } else {
        const spr_clip& c = *s->clip;
        int w = s->w, h = s->h, u = s->u, v = s->v, uw = s->uw, vh = s->vh;
        if (y + h < c.top || y > c.bottom || x + w < c.left || x > c.right)
            return;
        if (x + w > c.right && w > 0) {
            const int cut = x + w - c.right;
            uw -= uw * cut / w;
            w -= cut;
        }
        if (x < c.left && w > 0) {
            const int cut = c.left - x;
            x += cut;
            const int removed = uw * cut / w;
            w -= cut;
            u += removed;
            uw -= removed;
        }
        if (y + h > c.bottom && h > 0) {
            const int cut = y + h - c.bottom;
            vh -= vh * cut / h;
            h -= cut;
        }
        if (y < c.top && h > 0) {
            const int cut = c.top - y;
            y += cut;
            const int removed = vh * cut / h;
            h -= cut;
            v += removed;
            vh -= removed;
        }
        quad.x = float(x);
        quad.y = float(y);
        quad.w = float(w);
        quad.h = float(h);
        quad.u = float(u);
        quad.v = float(v);
        quad.uw = float(uw);
        quad.vh = float(vh);
    }

    const bool fog = look->fog_on;
    if (fog) {
        draw_link.set_fog(argb(look->fog_colour), 0.0f, 1.0f);
        draw_link.fog_enable(true);
    }

    quad.kind = SPRITE_DRAW_PLAIN;
    quad.angle = look->angle;
    quad.rot_x = look->rot_x;
    quad.rot_y = look->rot_y;
    quad.flip = look->flip;
    for (uint32_t& c : quad.colour)
        c = argb(look->colour);
    bool draw = true;
    if (s->parent) {
        // plain quad in the parent's pose and colour
    } else if (!s->tex) {
        if (s->corner_on)
            for (int i = 0; i < 4; ++i)
                quad.colour[i] = argb(s->corner_colour[i]);
    } else {
        switch (s->draw_mode) {
        case SPR_MODE_PLAIN:
            break;
        case SPR_MODE_QUAD:
            quad.kind = SPRITE_DRAW_QUAD;
            for (int i = 0; i < 4; ++i) {
                quad.corner[i][0] = s->corner[i][0];
                quad.corner[i][1] = s->corner[i][1];
            }
            break;
        case SPR_MODE_NONE_2:
        case SPR_MODE_NONE_3:
            draw = false;
            break;
        case SPR_MODE_EFFECT:
            quad.kind = SPRITE_DRAW_EFFECT;
            break;
        case SPR_MODE_GROUP: {
            quad.kind = SPRITE_DRAW_ROTATED;
            quad.x = float(x);
            quad.y = float(y);
            quad.w = float(s->w);
            quad.h = float(s->h);
            quad.scale_x = s->scale_x;
            quad.scale_y = s->scale_y;
            quad.xf_scale = 100;
            if (const spr_group_xf* g = s->group) {
                quad.rot_x += g->rot_x;
                quad.rot_y += g->rot_y;
                quad.angle += g->angle;
                for (int i = 0; i < 4; ++i)
                    quad.xf_param[i] = g->param[i];
                quad.xf_scale = g->scale;
                const spr_rgba c = s->colour;
                const spr_rgba m = g->colour;
                const spr_rgba mixed = {uint8_t(c.r * m.r / 255), uint8_t(c.g * m.g / 255),
                                        uint8_t(c.b * m.b / 255), uint8_t(c.a * m.a / 255)};
                for (uint32_t& colour : quad.colour)
                    colour = argb(mixed);
            }
            break;
        }
        default:
            if (s->corner_on)
                for (int i = 0; i < 4; ++i)
                    quad.colour[i] = argb(s->corner_colour[i]);
            break;
        }
    }
    if (draw)
        draw_link.draw_sprite(quad);
    if (fog)
        draw_link.fog_enable(false);
}

void spr_draw_all()
{
    if (spr_skip_frames > 0) {
        --spr_skip_frames;
        return;
    }
    spr_sort();
    draw_link.sprite_stages();
    draw_link.set_texture_filter(false);
    draw_link.set_blend_mode(1);
    const spr_entry* drawn = nullptr;  // drawn already, with the picture under it
    for (int l = 0; l < SPR_LAYERS; ++l) {
        if (layer_low[l] >= SPR_PRIORITIES)
            continue;
        for (int p = layer_low[l]; p <= layer_high[l]; ++p) {
            for (spr_entry *s = buckets[l][p].head, *next; s; s = next) {
                // A draw callback may give sprites back: the link is read first.
                next = s->next;
                if (!s->in_use || !s->visible || s == drawn)
                    continue;
                if (s->draw_cb) {
                    if (!(s->tex && !s->tex->in_use))
                        s->draw_cb(s);
                } else if (const spr_entry* over = drawn_over(l, p, s)) {
                    draw_over(s, over);
                    drawn = over;
                } else {
                    spr_draw(s);
                }
            }
        }
    }
    spr_present();
}

int pow2_span(int n) { return n <= 1024 ? 1024 : n <= 2048 ? 2048 : 4096; }
