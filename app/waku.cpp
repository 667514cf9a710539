// Framed text boxes: creation and release, size, position and priority of
// every part, the hotspot grid and the list cursor, text commands and their
// rendering through a text object, titles, backgrounds and the half-width
// forms of full-width characters.
#include "app/waku.h"

#include "app/draw_link.h"
#include "app/hit.h"
#include "app/mem_tag.h"
#include "app/rend.h"
#include "app/tate_bar.h"
#include "app/tex.h"
#include "app/texfile.h"
#include "app/vg_font.h"
#include "app/waku_font.h"
#include "platform/sjis.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Boxes live in a fixed pool, and the public calls ignore a box that is null or not in use. A
// caller takes a box with waku_new, lays it out with a grid call, may add a title, a background
// and hotspots, then shows it with waku_draw_on. Layout changes funnel through waku_resize, which
// ends in waku_pos_set. Text goes one of two ways: without a text object it is printed at once
// into the box's own texture, and after waku_mes_new it is stored as commands that waku_mes_draw
// replays when the text object is drawn.
waku waku_pool[WAKU_MAX];
spr_rgba waku_text_colour = {255, 255, 255, 255};
// Copied into each command by waku_mes_add, so it has to be set before the text is added and put
// back to 0 afterwards. Zero means no limit.
int waku_width_limit;
tex_slot* waku_pic_frame;
tex_slot* waku_pic_underline;
tex_slot* waku_pic_list_cursor;
tex_slot* waku_pic_text_cursor;
// While this is null, stored text of sizes 13 to 15 is not drawn, because cmd_draw returns when
// style_of gives no font.
vg_font_rec* waku_small_font;

namespace {
constexpr spr_rgba WHITE = {255, 255, 255, 255};
constexpr int FRAME_PIC_W = 1024, FRAME_PIC_H = 512;
int grid_counter;

bool usable(const waku* b) { return b && b->in_use; }

// The smallest power of two not below n, for texture sizes: 416 gives 512, and 0 or less gives 1.
int pow2_of(int n)
{
    int p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// May return null. Boxes are kept even with sprites missing, which is why show, place and prio
// accept null.
spr_entry* hidden_sprite(tex_slot* tex)
{
    spr_entry* s = spr_new();
    if (s) {
        s->tex = tex;
        s->visible = 0;
    }
    return s;
}

void show(spr_entry* s, bool on)
{
    if (s)
        s->visible = on ? 1 : 0;
}

void place(spr_entry* s, int x, int y)
{
    if (s) {
        s->x = x;
        s->y = y;
    }
}

// The base is added at the moment of the call, so box->priority holds the relative value and the
// sprite the sum.
void prio(spr_entry* s, int p)
{
    if (s)
        s->priority = spr_prio_base + p;
}

// Every sprite a box holds outside its owned table.
template <typename F>
void each_fixed_sprite(waku* b, F f)
{
    for (spr_entry*& s : b->frame)
        f(s);
    f(b->cursor);
    f(b->layer);
    f(b->layer2);
    f(b->surface);
    f(b->grad);
    f(b->rt_bg);
    f(b->pic_bg);
    f(b->pair[0]);
    f(b->pair[1]);
}

struct size_style {
    vg_font_rec* font;
    int nominal;
    int scale_x, scale_y;
};

// Picks a font and its scale in percent for a text size. Sizes 12 and 16 have no font of their
// own: they shrink the 20 font, so the advance is 20 * 60 / 100 = 12 and 20 * 80 / 100 = 16. Sizes
// outside 12 to 21 get the 26 font with a nominal advance of 24.
size_style style_of(int size)
{
    if (size == 12)
        return {vg_font20, 20, 60, 80};
    if (size == 16)
        return {vg_font20, 20, 80, 80};
    if (size >= 13 && size <= 15)
        return {waku_small_font, 14, 100, 100};
    if (size >= 17 && size <= 21)
        return {vg_font20, 20, 100, 100};
    return {vg_font26, 24, 100, 100};
}

// Draws one stored command character by character. Position, scale and colour are worked out once,
// then each character is set and drawn through the text object's single text record.
void cmd_draw(rend_obj* text, const waku* box, const waku_cmd* cmd, const char* chars)
{
    size_style st = style_of(int(cmd->font_size));
    if (!st.font)
        return;
    const int bytes = int(std::strlen(chars));
    const int size = int(cmd->font_size);
    // Squeezes the line to the limit, counting two bytes as one character. Ten characters of size
    // 20 with a limit of 150 give 150 * 100 / 200 = 75 percent, an advance of 15. The scale never
    // rises above 100, or above 80 for size 16 and 70 for size 12; that 70 is wider than the 60
    // used when there is no limit.
    if (cmd->width_limit && size >= 12 && size <= 21) {
        const int count = bytes / 2;
        int s = 100;
        if (count > 0 && int(cmd->width_limit) < count * st.nominal)
            s = int(cmd->width_limit) * 100 / (count * st.nominal);
        st.scale_x = size == 12 ? std::min(s, 70) : size == 16 ? std::min(s, 80) : s;
    }
    int x0 = cmd->x, y0 = cmd->y, scale_y = st.scale_y;
    spr_rgba colour = cmd->colour;
    // In direct mode the box's colour and the text object's scale are worked into each character
    // here. Colours multiply as fractions of 255, so a box alpha of 128 with a command alpha of
    // 255 gives 128.
    if (rend_direct_on()) {
        colour = {uint8_t(box->colour.r * cmd->colour.r / 255), uint8_t(box->colour.g * cmd->colour.g / 255),
                  uint8_t(box->colour.b * cmd->colour.b / 255), uint8_t(box->colour.a * cmd->colour.a / 255)};
        if (text->scale_on) {
            x0 = x0 * text->scale_x / 100;
            st.scale_x = st.scale_x * text->scale_x / 100;
            y0 = y0 * text->scale_y / 100;
            scale_y = scale_y * text->scale_y / 100;
        }
    }
    int i = 0;
    for (const char* p = chars; *p; ++i) {
        // A lead byte right before the terminator counts as a single byte; taking two would step
        // over the end of the string.
        const int n = sjis_lead(uint8_t(*p)) && p[1] ? 2 : 1;
        char one[3] = {p[0], n == 2 ? p[1] : char(0), 0};
        p += n;
        // The offset is computed from the index rather than summed, so rounding does not build up
        // along the line. The index counts characters, so a one-byte character also takes a full
        // advance.
        rend_text_set(text, st.font, x0 + i * st.nominal * st.scale_x / 100, y0, 0, 0, 1, one);
        text->text.scale_w = st.scale_x;
        text->text.scale_h = scale_y;
        text->text.colour = colour;
        rend_text_draw(text, &text->text, 0);
    }
}

// Prints straight into the box's texture, in white. Pitch 0 gives every character a full cell,
// other values give half the font size per byte, and pitch 2 also swaps full-width characters for
// half-width forms where waku_han_get has one.
void str_draw_engine(waku* box, int x, int y, const char* text, int pitch)
{
    if (!box->mes_tex || !box->mes_tex->texture)
        return;
    waku_font_pick(box->font_size);
    CFont* font = waku_font_cur;
    if (font) {
        int pen = x;
        // Pitch mode 2 draws the word "ゲージ" tighter: its three advances
        // lose 4, 2 and 1 pixels.
        static const int gauge_cut[3] = {4, 2, 1};
        int gauge_at = -1;
        // The word is looked for in the original bytes, before conversion. At size 24 its
        // half-width forms would advance 24, 12 and 24; the cuts make that 20, 10 and 23. After
        // the third character the state returns to -1, so a later occurrence is tightened too.
        for (const char* p = text; *p;) {
            if (pitch == 2 && gauge_at < 0 && std::strncmp(p, "ゲージ", 6) == 0)
                gauge_at = 0;
            const int n = sjis_lead(uint8_t(*p)) && p[1] ? 2 : 1;
            char one[3] = {p[0], n == 2 ? p[1] : char(0), 0};
            p += n;
            if (pitch == 2 && n == 2)
                if (const uint16_t half = waku_han_get(uint16_t(uint8_t(one[0]) | uint8_t(one[1]) << 8))) {
                    one[0] = char(half & 0xff);
                    // A form padded with a space is cut to one byte and so advances half a cell. A
                    // kana with a separate voicing mark keeps both bytes and a full cell.
                    one[1] = char(half >> 8 == ' ' ? 0 : half >> 8);
                }
            int width = pitch == 0 ? box->font_size : int(std::strlen(one)) * box->font_size / 2;
            if (gauge_at >= 0) {
                width -= gauge_cut[gauge_at];
                gauge_at = gauge_at == 2 ? -1 : gauge_at + 1;
            }
            // Printed twice, one pixel apart, which thickens the strokes.
            draw_link.font_print(font, box->mes_tex->texture, pen + 1, y, 0xffffffff, one);
            draw_link.font_print(font, box->mes_tex->texture, pen, y, 0xffffffff, one);
            pen += width;
        }
    }
    // Also reached when no font was found, so each waku_font_pick above is followed by this
    // restore.
    waku_font_cur = waku_font_prev;
}
}  // namespace

// Zeroes both pools without releasing what their entries hold, so boxes still in use have to go
// through waku_free first. The four shared pictures are released and loaded again, which allows
// repeated calls.
void waku_init()
{
    std::memset(waku_pool, 0, sizeof waku_pool);
    std::memset(tate_bar_pool, 0, sizeof tate_bar_pool);
    waku_text_colour = WHITE;
    waku_width_limit = 0;
    for (tex_slot** pic : {&waku_pic_frame, &waku_pic_underline, &waku_pic_list_cursor, &waku_pic_text_cursor}) {
        tex_free(*pic);
        *pic = nullptr;
    }
    waku_pic_frame = tex_load(waku_pic_labels[0]);
    waku_pic_underline = tex_load(waku_pic_labels[1]);
    waku_pic_list_cursor = tex_load(waku_pic_labels[2]);
    waku_pic_text_cursor = tex_load(waku_pic_labels[3]);
}

// Takes the first unused slot, or returns null when all WAKU_MAX are taken. The box starts not
// shown, with its frame, text texture and gradient enabled, 24 pixel text and margins of 8. It has
// no size until a grid call or waku_resize works one out.
waku* waku_new()
{
    for (waku& b : waku_pool) {
        if (b.in_use)
            continue;
        // A slot emptied by waku_free is all zero, so these loops matter only when something was
        // left in an unused slot. They must run before the memset, which drops the pointers.
        for (spr_entry* s : b.own_spr)
            spr_clear(s);
        for (tex_slot* t : b.own_tex)
            tex_free(t);
        for (waku_part& p : b.parts)
            waku_part_free(&p);
        std::memset(&b, 0, sizeof b);
        b.in_use = 1;
        b.frame_on = 1;
        b.rt_on = 1;
        b.grad_on = 1;
        b.layout_mode = WAKU_LAYOUT_TEXT;
        b.font_size = 24;
        b.margin_x = b.margin_y = 8;
        b.margin2_x = b.margin2_y = 8;
        b.cur_w = b.cur_h = 24;
        b.cur_size_w = b.cur_size_h = 24;
        b.colour = WHITE;
        b.title_colour = WHITE;
        b.grad = spr_new();
        if (b.grad) {
            b.grad->w = 1280;
            b.grad->h = 720;
            b.grad->corner_on = 1;
            b.grad->corner_colour[0] = b.grad->corner_colour[1] = {42, 62, 216, 224};
            b.grad->corner_colour[2] = b.grad->corner_colour[3] = {32, 32, 32, 224};
        }
        b.mes_tex = tex_new(TEX_KIND_IMAGE);
        if (b.mes_tex)
            std::snprintf(b.mes_tex->name, sizeof b.mes_tex->name, "mes_tex");
        for (spr_entry*& q : b.frame)
            q = hidden_sprite(waku_pic_frame);
        b.surface = hidden_sprite(b.mes_tex);
        b.cursor = hidden_sprite(waku_pic_list_cursor);
        if (b.cursor) {
            b.cursor->uw = b.cursor->w = 24;
            b.cursor->vh = b.cursor->h = 24;
            // Parked off the left edge until waku_item_cb moves it onto an item.
            place(b.cursor, -48, 0);
        }
        b.layer = hidden_sprite(waku_pic_underline);
        return &b;
    }
    return nullptr;
}

// Releases everything the box owns and zeroes the slot, which makes it free for waku_new. Pointers
// kept by callers then refer to an unused slot and are ignored until the slot is handed out again.
void waku_free(waku* box)
{
    if (!usable(box))
        return;
    hit_free(box->hit);  // first: it hides its items' sprites (the cursor)
    for (spr_entry* s : box->own_spr)
        spr_clear(s);
    for (tex_slot* t : box->own_tex)
        tex_free(t);
    each_fixed_sprite(box, [](spr_entry*& s) { spr_clear(s); });
    for (waku_part& p : box->parts)
        waku_part_free(&p);
    tex_free(box->mes_tex);
    tex_free(box->rt_bg_tex);
    tex_free(box->pic_bg_tex);
    // waku_icon_slot is shared between boxes and must outlive this one; only a texture loaded by
    // waku_cur_set belongs to the box.
    if (box->cur_tex != waku_icon_slot)
        tex_free(box->cur_tex);
    // The text object is only marked for release. Should its callback still run while this slot is
    // unused, waku_mes_draw sees in_use at 0 and returns.
    if (box->text)
        box->text->release = 2;
    mem_tag_free(box->buf);
    if (box->bar) {
        box->bar->in_use = 1;
        tate_bar_free(box->bar);
    }
    std::memset(box, 0, sizeof *box);
}

// Hands out a sprite the box owns: waku_draw_on and waku_draw_off switch it, and waku_free clears
// it. Returns null when the table is full or no sprite can be had; in the second case the entry
// stays free for another try.
spr_entry* waku_spr_new(waku* box)
{
    if (!usable(box))
        return nullptr;
    for (spr_entry*& s : box->own_spr)
        if (!s) {
            s = spr_new();
            return s;
        }
    return nullptr;
}

// Lays out a box for running text at size 20. Twenty columns by three rows give 20 * 20 + 16 = 416
// by 20 * 3 + 16 = 76 pixels. margin_y goes back to 8, so waku_title_set must come after this call
// or the room for the title is lost.
void waku_text_grid_set(waku* box, int columns, int rows)
{
    if (!usable(box))
        return;
    box->layout_mode = WAKU_LAYOUT_TEXT;
    box->font_size = 20;
    box->one_cell = 1;
    box->margin_x = box->margin_y = 8;
    box->gap_x = box->gap_y = 0;
    box->item_w = 1;
    box->item_h = 1;
    box->item_count = 0;
    box->columns = box->lay_cols = columns;
    box->rows = box->lay_rows = rows;
    if (box->cursor) {
        box->cursor->tex = waku_pic_text_cursor;
        box->cursor->uw = box->cursor->w = 24;
        box->cursor->vh = box->cursor->h = 24;
    }
    waku_resize(box);
}

// Lays out a list whose cells are item_w characters wide. Size 24, two columns, item_w 5 and gap_x
// 10 give a width of (120 + 10) * 2 + 16 = 276. As with the text grid, margin_y is reset, so a
// title is set afterwards.
void waku_list_grid_set(waku* box, int font_size, int columns, int rows, int gap_x, int gap_y, int item_w)
{
    if (!usable(box))
        return;
    box->layout_mode = WAKU_LAYOUT_LIST;
    box->font_size = font_size;
    box->margin_x = box->margin_y = 8;
    box->gap_x = gap_x;
    box->gap_y = gap_y;
    box->item_w = item_w;
    box->item_h = 1;
    box->columns = box->lay_cols = columns;
    box->rows = box->lay_rows = rows;
    box->item_count = columns * rows;
    if (box->cursor) {
        box->cursor->tex = waku_pic_list_cursor;
        box->cursor->uw = box->cursor->w = 24;
        box->cursor->vh = box->cursor->h = 24;
    }
    waku_resize(box);
}

// Works out the size from the layout fields and passes it to the textures and sprites. Anything
// that changes margins, gaps, font size or layout columns has to call this for the change to show.
void waku_resize(waku* box)
{
    if (!usable(box))
        return;
    box->w = (box->item_w * box->font_size + box->gap_x) * box->lay_cols + box->margin_x + box->margin2_x;
    box->h = (box->gap_y + box->font_size) * box->lay_rows + box->margin_y + box->margin2_y;
    // A fixed size, when not zero, wins over the computed one.
    if (box->fixed_w)
        box->w = box->fixed_w;
    if (box->fixed_h)
        box->h = box->fixed_h;
    if (box->rt_on && box->mes_tex) {
        tex_make_size(box->mes_tex, pow2_of(box->w), pow2_of(box->h));
        // With a text object the surface shows that object's slot instead, so it must not be
        // pointed back at mes_tex.
        if (box->surface && !box->text) {
            box->surface->tex = box->mes_tex;
            box->surface->u = box->surface->v = 0;
        }
    }
    if (box->surface) {
        box->surface->w = box->surface->uw = box->w;
        box->surface->h = box->surface->vh = box->h;
    }
    // Four pixels smaller on each side; waku_pos_set supplies the matching offset of 4.
    if (box->grad) {
        box->grad->w = box->w - 8;
        box->grad->h = box->h - 8;
    }
    for (spr_entry* q : box->frame)
        if (q) {
            q->w = q->uw = box->w / 2;
            q->h = q->vh = box->h / 2;
        }
    if (box->pic_bg) {
        box->pic_bg->w = box->pic_bg->uw = box->w;
        box->pic_bg->h = box->pic_bg->vh = box->h;
    }
    // The text object has the size of the box, so it is replaced while the stored commands are
    // kept. box->buf is set to null first, or waku_mes_new would free the kept buffer. The buffer
    // that waku_mes_new allocates is then dropped for the old one, and the counters it zeroed are
    // put back.
    if (box->text) {
        const bool dirty = box->text->dirty;
        box->text->release = 2;
        box->text = nullptr;
        const uint32_t keep_size = box->buf_size;
        uint8_t* keep_buf = box->buf;
        const uint32_t used = box->buf_used, count = box->cmd_count;
        box->buf = nullptr;
        waku_mes_new(box, int(keep_size));
        mem_tag_free(box->buf);
        box->buf = keep_buf;
        box->buf_used = used;
        box->cmd_count = count;
        // The new texture is empty, so stored commands force a redraw even if the old object was
        // up to date.
        if (box->text)
            box->text->dirty = uint8_t(dirty || count);
    }
    // Needed even when the box has not moved, since the places and source areas of the frame
    // quarters depend on its size.
    waku_pos_set(box, box->x, box->y);
}

// Moves the box's backgrounds, frame, surface and active parts. Hotspots keep the screen position
// worked out when they were added, and sprites from waku_spr_new are left where they are.
void waku_pos_set(waku* box, int x, int y)
{
    if (!usable(box))
        return;
    box->x = x;
    box->y = y;
    const int hw = box->w / 2, hh = box->h / 2;
    place(box->pic_bg, x, y);
    place(box->rt_bg, x, y);
    place(box->grad, x + 4, y + 4);
    const int pos[4][2] = {{x, y}, {x + hw, y}, {x, y + hh}, {x + hw, y + hh}};
    // Each quarter is cut from its own corner of the frame picture, so the border is not
    // stretched. A box of 400 by 200 takes its lower right quarter from u = 1024 - 200 = 824 and v
    // = 512 - 100 = 412.
    const int src[4][2] = {{0, 0}, {FRAME_PIC_W - hw, 0}, {0, FRAME_PIC_H - hh}, {FRAME_PIC_W - hw, FRAME_PIC_H - hh}};
    for (int i = 0; i < 4; ++i)
        if (spr_entry* q = box->frame[i]) {
            place(q, pos[i][0], pos[i][1]);
            q->u = src[i][0];
            q->v = src[i][1];
        }
    place(box->surface, x, y);
    for (waku_part& p : box->parts)
        if (p.on) {
            p.x = x + p.ox;
            p.y = y + p.oy;
            place(p.sprite, p.x, p.y);
        }
}

// Sets default priorities first, then lets special cases override them, so the order of the blocks
// matters. waku_bg_set and waku_bg_rtex_set give their new sprites no priority, so call this after
// them.
void waku_prio_set(waku* box, int p)
{
    if (!usable(box))
        return;
    box->priority = p;
    prio(box->pic_bg, p);
    prio(box->rt_bg, p);
    prio(box->grad, p);
    for (spr_entry* q : box->frame)
        prio(q, p);
    prio(box->cursor, p + 1);
    prio(box->layer, p + 1);
    prio(box->layer2, p + 1);
    prio(box->surface, p + 2);
    if (box->rt_bg && box->rt_bg_on == 1) {
        prio(box->rt_bg, p + 1);
        prio(box->cursor, p + 2);
    } else if (box->rt_bg && box->rt_bg_on) {
        prio(box->rt_bg, p + 2);
        prio(box->cursor, p + 1);
    }
    // Comes after the rt_bg cases and undoes the p + 2 they may have given the cursor, keeping it
    // one step from the surface.
    if (box->cur_mode != 0 && box->cur_mode != 10) {
        prio(box->cursor, p + 1);
        prio(box->surface, p + 2);
    }
    if (box->pair_on) {
        prio(box->pair[0], p + 1);
        prio(box->pair[1], p + 1);
        prio(box->cursor, p + 2);
        prio(box->surface, p + 3);
        // With p = 10, mode 4 gives the pair 13, the cursor 14 and the surface 12. Mode 5 moves
        // only the first of the pair to 13 and leaves the second at 11.
        if (box->cur_mode == 4) {
            prio(box->pair[0], p + 3);
            prio(box->pair[1], p + 3);
            prio(box->cursor, p + 4);
            prio(box->surface, p + 2);
        } else if (box->cur_mode == 5) {
            prio(box->pair[0], p + 3);
            prio(box->cursor, p + 4);
            prio(box->surface, p + 2);
        }
    }
    for (waku_part& part : box->parts)
        prio(part.sprite, p + 1);
}

// Turns sprites on according to the box's flags, so flags changed while it was hidden take effect
// here. The text is marked dirty and gets drawn again.
void waku_draw_on(waku* box)
{
    if (!usable(box))
        return;
    box->shown = 1;
    if (box->text)
        box->text->dirty = 1;
    show(box->grad, box->grad_on);
    show(box->rt_bg, box->rt_bg_on);
    show(box->pair[0], box->pair_on);
    show(box->pair[1], box->pair_on);
    show(box->pic_bg, box->pic_bg_on);
    show(box->layer, box->layer_flags);
    show(box->layer2, box->layer_flags);
    // This flag also governs the parts, so a box without a frame does not get its title bar shown
    // here.
    if (box->frame_on) {
        for (spr_entry* q : box->frame)
            show(q, true);
        for (waku_part& p : box->parts)
            show(p.sprite, p.on);
    }
    // The cursor goes off before hit_spr_sync, so that the hit group has the last word on it.
    show(box->cursor, false);
    hit_spr_sync(box->hit);
    show(box->surface, true);
    for (spr_entry* s : box->own_spr)
        show(s, true);
}

// Hides the sprites but keeps the text, hotspots and flags, so waku_draw_on can bring the box
// back.
void waku_draw_off(waku* box)
{
    if (!usable(box))
        return;
    box->shown = 0;
    each_fixed_sprite(box, [](spr_entry*& s) { show(s, false); });
    for (waku_part& p : box->parts)
        show(p.sprite, false);
    for (spr_entry* s : box->own_spr)
        show(s, false);
    hit_spr_off(box->hit);
}

// Names the box's grid and sets it up from item_count, columns and rows, so a grid call comes
// first. Item names are built from grid_name, so items are added after this.
void waku_hit_init(waku* box, const char* grid_name)
{
    if (!usable(box))
        return;
    char name[10];
    if (grid_name) {
        std::snprintf(name, sizeof name, "%s", grid_name);
    } else {
        // Automatic names run from WAK_0000 to WAK_0999 and then start again. A name given by the
        // caller is cut to 9 characters.
        std::snprintf(name, sizeof name, "WAK_%04d", grid_counter);
        grid_counter = (grid_counter + 1) % 1000;
    }
    std::memcpy(box->grid_name, name, sizeof name);
    hit_grid_set(box->hit, box->item_count, box->columns, box->rows, 0, 1, name);
    if (box->rt_on && box->mes_tex)
        tex_make_size(box->mes_tex, pow2_of(box->w), pow2_of(box->h));
}

// Moves the box's cursor onto an item, or hides it on leaving unless keep_cur is set. It finds the
// box through item->owner, which the add functions fill in.
void waku_item_cb(hit_data* item, int entered)
{
    if (!item)
        return;
    waku* box = static_cast<waku*>(item->owner);
    if (!usable(box) || !box->cursor)
        return;
    spr_entry* c = box->cursor;
    if (!entered) {
        if (!box->keep_cur)
            c->visible = 0;
        return;
    }
    place(c, item->x + box->cur_ox, item->y + box->cur_oy);
    c->visible = 1;
    // The value of entered also selects the picture: with cur_du 64 and cur_u 0, entered 2 gives u
    // = 128, while the item's first value steps down the sheet. Mode 2 swaps the two directions.
    if (box->cur_anim == 1) {
        c->u = box->cur_du * entered + box->cur_u;
        c->v = box->cur_dv * int(item->value[0]) + box->cur_v;
        c->w = c->uw = box->cur_size_w;
        c->h = c->vh = box->cur_size_h;
    } else if (box->cur_anim == 2) {
        c->u = box->cur_du * int(item->value[0]) + box->cur_u;
        c->v = box->cur_dv * entered + box->cur_v;
        c->w = c->uw = box->cur_size_w;
        c->h = c->vh = box->cur_size_h;
    }
    // Runs after the animation step and may override its size. Mode 10 covers the whole item,
    // modes 2 and 4 to 6 take the item's width with the cursor's own height, and mode 3 uses the
    // cursor's own size.
    if (box->cur_mode == 10) {
        c->w = item->w;
        c->h = item->h;
    } else if (box->cur_mode == 2 || (box->cur_mode >= 4 && box->cur_mode <= 6)) {
        c->u = c->v = 0;
        c->w = item->w;
        c->h = box->cur_h;
    } else if (box->cur_mode == 3) {
        c->w = box->cur_w;
        c->h = box->cur_h;
    }
    // Here the cursor is cut from the background's texture, from the strip that starts cur_h down.
    // waku_bg_set sets the flag to 1, so a value of 2 has to be set after it.
    if (box->pic_bg_on == 2) {
        c->tex = box->pic_bg_tex;
        c->u = 0;
        c->v = box->cur_h;
        c->uw = box->cur_w;
        c->vh = box->cur_h;
    }
}

// Adds list entry n, counted along the rows from 0: with two columns, n = 5 is column 1, row 2.
// Needs columns above 0 and the name set by waku_hit_init.
void waku_item_add(waku* box, int n, uint32_t v1, uint32_t v2, const char* text)
{
    if (!usable(box) || box->columns <= 0)
        return;
    const int column = n % box->columns, row = n / box->columns;
    const int cell_w = box->item_w * box->font_size;
    // At size 24 with item_w 5, gap_x 10 and margin 8, column 1 starts at (10 + 120) * 1 + 8 =
    // 138.
    const int x = (box->gap_x + cell_w) * column + box->margin_x;
    const int y = (box->item_h * box->font_size + box->gap_y) * row + box->margin_y;
    // Text is placed relative to the box and one character in from the cell's left edge, while the
    // hotspot below uses screen coordinates. It is drawn first, so it appears even if no hotspot
    // can be added.
    if (text)
        waku_str_draw(box, x + box->font_size, y, text, box->pitch_mode);
    char name[HIT_NAME];
    std::snprintf(name, sizeof name, "%s_%d_%d", box->grid_name, column, row);
    // The height includes gap_y, so with item_h at 1 neighbouring rows touch and leave no dead
    // strip between them.
    hit_data* item = hit_add(box->hit, box->cursor, uint32_t(n), box->x + x, box->y + y, cell_w,
                             box->gap_y + box->font_size, name, 0, 0, 0, 0, v1, v2, 0, 0);
    if (!item)
        return;
    item->column = column;
    item->row = row;
    item->owner = box;
    ++box->hit->grid_items;
}

// Like waku_item_add, but the caller gives the area relative to the box, and no text is drawn.
// Here n only decides the item's number, name, column and row.
void waku_hit_add_ex(waku* box, int n, uint32_t v1, uint32_t v2, uint32_t v3, int, int w, int h, int ox, int oy)
{
    if (!usable(box) || box->columns <= 0)
        return;
    const int column = n % box->columns, row = n / box->columns;
    char name[HIT_NAME];
    std::snprintf(name, sizeof name, "%s_%d_%d", box->grid_name, column, row);
    hit_data* item =
        hit_add(box->hit, box->cursor, uint32_t(n), box->x + ox, box->y + oy, w, h, name, 0, 0, 0, 0, v1, v2, v3, 0);
    if (!item)
        return;
    item->column = column;
    item->row = row;
    item->owner = box;
    ++box->hit->grid_items;
}

void waku_hit_add(waku* box, int n, uint32_t value, int unused, int w, int h, int ox, int oy)
{
    waku_hit_add_ex(box, n, value, 1, 0, unused, w, h, ox, oy);
}

// With a text object the string is stored in waku_text_colour and pitch_mode has no effect.
// Otherwise it is printed at once, in white.
void waku_str_draw(waku* box, int x, int y, const char* text, int pitch_mode)
{
    if (!usable(box) || !text)
        return;
    if (box->text) {
        const spr_rgba c = waku_text_colour;
        waku_mes_add(box, x, y, c.r, c.g, c.b, c.a, text);
        return;
    }
    str_draw_engine(box, x, y, text, pitch_mode);
}

// Switches the box to stored text, dropping earlier commands. The object's size comes from the
// box, so the layout should be set by now; waku_resize rebuilds it later if needed. With a size of
// 0 or less there is no buffer and added text is dropped, but the draw hooks still run.
void waku_mes_new(waku* box, int size)
{
    if (!usable(box))
        return;
    if (box->text)
        box->text->release = 2;
    box->text = nullptr;
    mem_tag_free(box->buf);
    box->buf = size > 0 ? static_cast<uint8_t*>(mem_tag_alloc_zero(uint32_t(size), "waku_mes_buf")) : nullptr;
    box->buf_size = box->buf ? uint32_t(size) : 0;
    box->buf_used = 0;
    box->cmd_count = 0;
    box->clear_req = 1;
    box->text = rend_new(pow2_of(box->w), pow2_of(box->h), "waku_mes");
    if (box->text) {
        box->text->draw_cb = waku_mes_draw;
        box->text->owner = box;
        if (box->surface) {
            box->surface->tex = box->text->slot;
            box->surface->u = box->surface->v = 0;
        }
    }
}

void waku_mes_add(waku* box, int x, int y, int r, int g, int b, int a, const char* text)
{
    if (!usable(box) || !text)
        return;
    const uint32_t len = uint32_t(std::strlen(text));
    // Room for the header, the text and its terminator, in multiples of 4: 10 bytes of text take
    // 48. The result is at least len + 35, so waku_cmd may not grow beyond 34 bytes unless the 38
    // is raised too.
    const uint32_t size = (len + 38) & ~3u;
    const uint32_t at = box->buf_used;
    box->buf_used += size;
    // A full buffer drops the command and, keeping the excess counted,
    // every later one until the text is cleared.
    if (!box->buf || box->buf_used > box->buf_size)
        return;
    waku_cmd cmd{};
    cmd.size = size;
    cmd.font_size = uint32_t(box->font_size);
    cmd.x = x;
    cmd.y = y;
    cmd.width_limit = uint32_t(waku_width_limit);
    cmd.colour = {uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)};
    std::memcpy(box->buf + at, &cmd, sizeof cmd);
    std::memcpy(box->buf + at + sizeof cmd, text, len + 1);
    ++box->cmd_count;
    if (box->text)
        box->text->dirty = 1;
}

// Forgets the stored commands and returns the pen to the first cell. The title lives in the same
// buffer, so it has to be added again right away.
void waku_mes_clr(waku* box)
{
    if (!usable(box))
        return;
    box->buf_used = 0;
    box->cmd_count = 0;
    box->put_col = box->put_row = 0;
    box->clear_req = 1;
    if (box->text)
        box->text->dirty = 1;
    waku_title_draw(box);
}

// Lays text into the character grid, continuing where the last call stopped. It reads two bytes at
// a time, so the text must be full-width apart from the pair CR, which starts a new line; an odd
// last byte is ignored. Each character becomes a command of its own and takes 40 bytes of the
// buffer.
void waku_mes_put(waku* box, const char* text)
{
    if (!usable(box) || !text)
        return;
    const spr_rgba c = waku_text_colour;
    for (const char* p = text; p[0] && p[1];) {
        if (p[0] == 'C' && p[1] == 'R') {
            p += 2;
            box->put_col = 0;
            ++box->put_row;
            continue;
        }
        const char one[3] = {p[0], p[1], 0};
        p += 2;
        waku_mes_add(box, box->put_col * box->font_size + box->margin_x,
                     box->put_row * (box->gap_y + box->font_size) + box->margin_y, c.r, c.g, c.b, c.a, one);
        // The line breaks as soon as it is full, so a CR straight after a full line leaves an
        // empty one.
        if (++box->put_col >= box->columns) {
            box->put_col = 0;
            ++box->put_row;
        }
    }
}

// The text object's draw callback. It clears the texture on request, then draws in the order
// before_draw, stored commands, after_draw.
void waku_mes_draw(rend_obj* text)
{
    if (!text)
        return;
    waku* box = static_cast<waku*>(text->owner);
    if (!usable(box))
        return;
    if (box->clear_req && text->slot && text->slot->texture)
        draw_link.texture_clear(text->slot->texture, 0);
    if (box->before_draw)
        box->before_draw(text, box);
    // buf_used also counts dropped commands and can exceed the buffer, so the walk is held to the
    // smaller value.
    const uint32_t end = std::min(box->buf_used, box->buf_size);
    for (uint32_t at = 0; box->buf && at + sizeof(waku_cmd) <= end;) {
        waku_cmd cmd;
        std::memcpy(&cmd, box->buf + at, sizeof cmd);
        // A size of 0 would repeat the same place for ever, and one past the end would read
        // outside the stored text.
        if (cmd.size < sizeof cmd || at + cmd.size > end)
            break;
        cmd_draw(text, box, &cmd, reinterpret_cast<const char*>(box->buf + at + sizeof cmd));
        at += cmd.size;
    }
    if (box->after_draw)
        box->after_draw(text, box);
}

// Stores the title and makes room for it, but draws nothing; waku_title_draw does that, for
// instance through waku_mes_clr. It takes over parts[0] for the bar.
void waku_title_set(waku* box, const char* title)
{
    if (!usable(box))
        return;
    box->title_on = 1;
    sjis_copy(box->title, title ? title : "だみー", WAKU_TEXT_MAX);
    box->title_y = 8;
    box->title_colour = WHITE;
    // The bar uses the old margin, so it comes before the change. With size 24 and margin 8 the
    // bar lies at 35 and the content starts at 42. A second call adds the room again.
    waku_title_bar_new(box, &box->parts[0], 0, box->font_size + 3 + box->margin_y);
    box->margin_y = box->font_size + 10 + box->margin_y;
    waku_resize(box);
}

void waku_title_draw(waku* box)
{
    if (!usable(box))
        return;
    const int fs = box->font_size;
    auto draw = [&](int x, int y, const char* text) {
        if (box->text)
            waku_mes_add(box, x, y, 255, 255, 255, 255, text);
        else
            str_draw_engine(box, x, y, text, 0);
    };
    if (box->title_on) {
        const int chars = int(std::strlen(box->title)) / 2;
        // Centres by character count: width 416 and six characters of size 20 give 208 - 60 = 148.
        int x = box->w / 2 - chars * fs / 2;
        if (box->title_limit) {
            x = std::max(x, 6);
            // Reaches the command through waku_mes_add, and is zeroed after the draw so that later
            // text is not squeezed.
            waku_width_limit = box->title_limit;
        }
        box->title_x = x;
        draw(x, box->title_y, box->title);
        waku_width_limit = 0;
    }
    if (box->caption_mode && box->caption[0]) {
        const int bytes = int(std::strlen(box->caption));
        // Centred by default, counting half a character per byte. Mode 2 starts at the left
        // margin. Mode 3 is set right, half a character from the edge: 8 bytes of size 20 in a
        // width of 416 start at 326 and end at 406.
        int x = box->w / 2 - bytes * fs / 4;
        if (box->caption_mode == 2)
            x = box->margin_x;
        else if (box->caption_mode == 3)
            x = box->w - (bytes + 1) * fs / 2;
        draw(x, box->caption_y, box->caption);
    }
}

// Builds a line two pixels high in the given part, releasing what the part held. Its width is
// taken from the box now, and waku_resize does not change it.
void waku_title_bar_new(waku* box, waku_part* part, int, int y_offset)
{
    if (!usable(box) || !part)
        return;
    waku_part_free(part);
    part->on = 1;
    part->ox = 0;
    part->oy = y_offset;
    part->x = box->x;
    part->y = box->y + y_offset;
    part->w = box->w - 4;
    part->h = 2;
    part->sprite = spr_new();
    if (part->sprite) {
        part->sprite->tex = waku_pic_underline;
        place(part->sprite, part->x, part->y);
        part->sprite->w = part->sprite->uw = part->w;
        part->sprite->h = part->sprite->vh = part->h;
        prio(part->sprite, box->priority + 1);
    }
}

void waku_part_free(waku_part* part)
{
    if (!part)
        return;
    spr_clear(part->sprite);
    *part = {};
}

// Puts a picture behind the box in place of the gradient, which stays off in later waku_draw_on
// calls.
void waku_bg_set(waku* box, const char* label)
{
    if (!usable(box))
        return;
    tex_free(box->pic_bg_tex);
    box->pic_bg_tex = tex_load(label);
    if (!box->pic_bg)
        box->pic_bg = spr_new();
    if (box->pic_bg) {
        box->pic_bg->tex = box->pic_bg_tex;
        box->pic_bg->w = box->pic_bg->uw = box->w;
        box->pic_bg->h = box->pic_bg->vh = box->h;
    }
    box->pic_bg_on = 1;
    box->grad_on = 0;
    show(box->grad, false);
    waku_pos_set(box, box->x, box->y);
}

// Gives the box a render texture as background. Its size is fixed at 1024 by 576 and does not
// follow waku_resize. It stays hidden until waku_draw_on.
void waku_bg_rtex_set(waku* box)
{
    if (!usable(box))
        return;
    tex_free(box->rt_bg_tex);
    box->rt_bg_tex = rtex_make(1024, 576, "waku_bg");
    if (!box->rt_bg)
        box->rt_bg = spr_new();
    if (box->rt_bg) {
        box->rt_bg->tex = box->rt_bg_tex;
        box->rt_bg->w = box->rt_bg->uw = 1024;
        box->rt_bg->h = box->rt_bg->vh = 576;
        box->rt_bg->visible = 0;
    }
    box->rt_bg_on = 1;
    waku_pos_set(box, box->x, box->y);
}

// Gives the box a cursor picture of its own and keeps its fitted size in cur_w and cur_h, which
// waku_item_cb uses when it sizes the cursor.
void waku_cur_set(waku* box, const char* label)
{
    if (!usable(box) || !box->cursor)
        return;
    if (box->cur_tex != waku_icon_slot)
        tex_free(box->cur_tex);
    box->cur_tex = tex_load(label);
    box->cursor->tex = box->cur_tex;
    spr_tex_fit(box->cursor);
    box->cur_w = box->cursor->w;
    box->cur_h = box->cursor->h;
}

void waku_cur_icon_set(waku* box)
{
    if (!usable(box) || !box->cursor)
        return;
    if (box->cur_tex != waku_icon_slot)
        tex_free(box->cur_tex);
    // Storing the shared slot here is what lets waku_free and the cursor setters recognise it and
    // leave it alone.
    box->cur_tex = waku_icon_slot;
    box->cursor->tex = waku_icon_slot;
    box->cursor->u = box->cursor->v = 0;
    box->cursor->w = box->cursor->uw = 64;
    box->cursor->h = box->cursor->vh = 64;
    box->cur_w = box->cur_h = 64;
    box->cur_size_w = box->cur_size_h = 64;
}

// Looks up the half-width form of a two-byte character, or returns 0 if there is none. Codes hold
// the first byte in the low half, so "Ｂ" gives 0x2042, the letter B followed by a space.
uint16_t waku_han_get(uint16_t ch)
{
    // Both strings of a row run in step, two bytes per entry, so one-byte forms are padded with a
    // space. This relies on the literals being compiled as Shift-JIS; an entry added to one side
    // needs its partner at the same index.
    static const char* const rows[9][2] = {
        {"０１２３４５６７８９", "0 1 2 3 4 5 6 7 8 9 "},
        {"ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ", "A B C D E F G H I J K L M N O P Q R S T U V W X Y Z "},
        {"ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ", "a b c d e f g h i j k l m n o p q r s t u v w x y z "},
        {"アイウエオカキクケコサシスセソタチツテトナニヌネノ", "ｱ ｲ ｳ ｴ ｵ ｶ ｷ ｸ ｹ ｺ ｻ ｼ ｽ ｾ ｿ ﾀ ﾁ ﾂ ﾃ ﾄ ﾅ ﾆ ﾇ ﾈ ﾉ "},
        {"ハヒフヘホマミムメモヤユヨラリルレロワヲン", "ﾊ ﾋ ﾌ ﾍ ﾎ ﾏ ﾐ ﾑ ﾒ ﾓ ﾔ ﾕ ﾖ ﾗ ﾘ ﾙ ﾚ ﾛ ﾜ ｦ ﾝ "},
        {"ァィゥェォャュョッ", "ｧ ｨ ｩ ｪ ｫ ｬ ｭ ｮ ｯ "},
        {"－＋／（）＠「」？：；＊＃！＆＝．、・―ー", "- + / ( ) @ ｢ ｣ ? : ; * # ! & = . , ･ - - "},
        {"パピプペポバビブベボヴ", "ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞｳﾞ"},
        {"ガギグゲゴザジズゼゾダヂヅデド", "ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞ"},
    };
    for (const auto& row : rows) {
        const char* full = row[0];
        const size_t n = std::strlen(full) / 2;
        for (size_t i = 0; i < n; ++i)
            if (uint16_t(uint8_t(full[2 * i]) | uint8_t(full[2 * i + 1]) << 8) == ch)
                return uint16_t(uint8_t(row[1][2 * i]) | uint8_t(row[1][2 * i + 1]) << 8);
    }
    return 0;
}
