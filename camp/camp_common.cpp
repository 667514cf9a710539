// Pieces the camp's pages share.
#include "camp/camp_common.h"

#include <cstdio>
#include <cstring>

#include "app/hit.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "camp/camp_shell.h"
#include "camp/camp_rows.h"
#include "flow/content.h"
#include "flow/chr_make.h"
#include "flow/chr_prog.h"
#include "flow/chr_rec.h"
#include "flow/match_set.h"
#include "flow/party_rec.h"
#include "flow/save.h"
#include "menus/win_frame.h"

// Keeps the drawing and state code that the camp's pages reuse: a grid of character faces with its
// hit boxes, digit and stone layouts, the character info panel, and small helpers that create a
// sprite on first use and then reposition it. A stat preview fills the before and after records
// below, and the bonus text callback later reads the after record, so the preview has to run
// before that text is redrawn. The face grid lives in one shared struct: building it refills the
// arrays, hovering reads them back, and freeing resets the lot.
chr_rec camp_rec_before;
chr_rec camp_rec_after;
camp_grid_t camp_grid;

// Takes one copy of the live record, recalculates that record in place, then takes the second
// copy. With a row, the calculation runs against that party row, and a job above 0 replaces the
// row's own job and level. Character 0, an unknown id or no save zeroes both copies, so readers
// see chr_id 0 rather than a stale character.
void camp_rec_preview(int chr_id, const party_rec* row, int job, int job_level)
{
    chr_rec* rec = chr_rec_get(chr_id);
    if (chr_id == 0 || !rec || !save_rec) {
        std::memset(&camp_rec_before, 0, sizeof camp_rec_before);
        std::memset(&camp_rec_after, 0, sizeof camp_rec_after);
        return;
    }
    std::memcpy(&camp_rec_before, rec, sizeof *rec);
    if (row) {
        save_rec->fixed_party = *row;
        if (job > 0) {
            save_rec->fixed_party.sel = uint16_t(job);
            save_rec->fixed_party.sel_val = uint16_t(job_level);
        }
        save_rec->fixed_party_on = 1;
    }
    chr_rec_calc(rec);
    // The override is switched off straight after the calculation, so later recalculations do not
    // keep using the previewed row.
    save_rec->fixed_party_on = 0;
    std::memcpy(&camp_rec_after, rec, sizeof *rec);
}

// The result picks a 64-pixel-wide column of the frame sheet: kind 2, for example, is cut from u =
// 128 in camp_grid_build.
int camp_frame_kind(int id)
{
    if (id < 0)
        return 4;
    switch (id) {
    case 7: case 11: case 12: case 14: case 27: case 32: case 38: case 184: case 192: case 213:
        return 1;
    case 13: case 193:
        return 2;
    case 39: case 40:
        return 3;
    default:
        return 0;
    }
}

// Narrower cells go with more columns, so the rows stay of similar width: 7 x 55 = 385, 6 x 64 =
// 384 and 5 x 68 = 340 pixels.
camp_cell camp_grid_cell()
{
    if (camp_wide == 1)
        return {55, 59, 7};
    if (camp_wide == 2)
        return {64, 70, 6};
    return {68, 74, 5};
}

void camp_grid_hide()
{
    for (int i = 0; i < CAMP_GRID_MAX; ++i) {
        if (camp_grid.face[i])
            camp_grid.face[i]->visible = 0;
        if (camp_grid.frame[i])
            camp_grid.frame[i]->visible = 0;
    }
    if (camp_grid.hilite)
        camp_grid.hilite->visible = 0;
    if (camp_grid.marker)
        camp_grid.marker->visible = 0;
    for (spr_entry* b : camp_grid.badge)
        if (b)
            b->visible = 0;
}

// Resetting the struct drops the cleared sprite pointers as well as the count and ids, so the next
// build creates new sprites instead of reusing cleared ones.
void camp_grid_free()
{
    for (int i = 0; i < CAMP_GRID_MAX; ++i) {
        spr_clear(camp_grid.face[i]);
        spr_clear(camp_grid.frame[i]);
    }
    spr_clear(camp_grid.hilite);
    spr_clear(camp_grid.marker);
    for (spr_entry* b : camp_grid.badge)
        spr_clear(b);
    camp_grid = camp_grid_t{};
}

void camp_grid_build(const int* ids, int n, int x0, int y0) { camp_grid_build(ids, n, x0, y0, camp_grid_cell()); }

// Rebuilds the hit group from nothing but reuses the face and frame sprites. Hiding everything
// first matters when the new list is shorter, since the loop only touches the first n entries and
// the old tail would otherwise stay on screen. Lists longer than CAMP_GRID_MAX are cut.
void camp_grid_build(const int* ids, int n, int x0, int y0, camp_cell c)
{
    if (!camp_work)
        return;
    camp_work_t& w = *camp_work;
    camp_group_free(w.list_group);
    camp_grid_hide();
    if (n > CAMP_GRID_MAX)
        n = CAMP_GRID_MAX;
    // Guards the modulo and division by the column count below.
    if (c.cols < 1)
        c.cols = 1;
    camp_grid.count = n;
    camp_grid.cell = c;
    // An empty list still gets a group, with room for one item.
    w.list_group = hit_new(n > 0 ? n : 1, nullptr);
    const bool rows = n > c.cols;
    if (w.list_group) {
        if (rows)
            hit_grid_set(w.list_group, n, 2, 14, 0, 0, "TMC");
        else
            hit_grid_set(w.list_group, n, n, 1, 0, 0, "TMC");
    }
    for (int i = 0; i < n; ++i) {
        const int id = ids[i];
        // Cells fill left to right, then down. With 68 x 74 cells in 5 columns, entry 7 lands in
        // column 2 of row 1, at x0 + 136, y0 + 74.
        const int x = x0 + c.w * (i % c.cols), y = y0 + c.h * (i / c.cols);
        camp_grid.ids[i] = id;
        camp_grid.x[i] = x;
        camp_grid.y[i] = y;
        if (w.list_group) {
            char name[HIT_NAME];
            std::snprintf(name, sizeof name, "%s_%d_%d", "TMC", 0, id);
            // The character id is stored as the hit id, which is what camp_grid_hover hands back.
            if (hit_data* item = hit_add(w.list_group, nullptr, uint32_t(id), x, y, c.w, c.h, name, 0, 0, 0, 0,
                                         uint32_t(id), 0, 0, 0)) {
                item->column = rows ? i % 2 : i;
                item->row = rows ? i / 2 : 0;
            }
            ++w.list_group->grid_items;
        }
        if (!camp_grid.face[i])
            camp_grid.face[i] = spr_new();
        if (!camp_grid.frame[i])
            camp_grid.frame[i] = spr_new();
        if (spr_entry* f = camp_grid.face[i]) {
            // An id outside the face table gets a null texture instead of an out-of-range read.
            spr_set(f, id > 0 && id < CAMP_LIST_MAX ? w.face_tex[id] : nullptr, x, y, 0, 0, 48, 48, 14);
            f->visible = 1;
        }
        if (spr_entry* f = camp_grid.frame[i]) {
            spr_set(f, w.mini_tex, x, y, 64 * camp_frame_kind(id), 0, 64, 70, 13);
            f->visible = 1;
        }
    }
    if (w.list_group) {
        hit_grid_link(w.list_group);
        w.list_group->active = 1;
    }
}

// Answers a character id, not a cell index; -1 means no grid or nothing hovered.
int camp_grid_hover()
{
    if (!camp_work || !camp_work->list_group)
        return -1;
    const hit_data* cur = hit_click_cur(camp_work->list_group);
    return cur ? int(cur->hit_id) : -1;
}

namespace {
int scroll_changes;
}

// Thins out the scroll sound while bit 0x100 of hold is set: successive held steps answer 1, 0, 1,
// 0. A step without the bit always answers 1 and restarts the pattern, so the next held step
// sounds too.
int camp_scroll_sound_step(uint32_t hold)
{
    if (!(hold & 0x100)) {
        scroll_changes = 0;
        return 1;
    }
    return (scroll_changes++ & 1) == 0;
}

void camp_scroll_sound_reset() { scroll_changes = 0; }

// Draws from the ones digit leftwards, 12 pixels apart, and answers how many sprite slots were
// used. For -305 the 5 sits at ones_x, the 0 at -12, the 3 at -24 and the minus, cell 10 of the
// strip, at -36, all in red: 4 used. If the slots run out, the leading digits are lost. Null slots
// are counted but skipped.
int camp_amount_draw(spr_entry** spr, int n, tex_slot* tex, int amount, int ones_x, int y, int u0, int v0,
                     int cell_w, int cell_h, int priority)
{
    const bool neg = amount < 0;
    // Widened before negating, because the lowest int has no positive counterpart in int.
    int64_t v = neg ? -int64_t(amount) : amount;
    if (v > 9999999)
        v = 9999999;
    int used = 0;
    int x = ones_x;
    // The body runs before the test so that an amount of 0 still shows one digit.
    do {
        if (used >= n)
            return used;
        spr_entry* s = spr[used++];
        if (s) {
            spr_set(s, tex, x, y, u0 + int(v % 10) * cell_w, v0, cell_w, cell_h, priority);
            s->colour = neg ? decltype(s->colour){255, 0, 0, 255} : decltype(s->colour){255, 255, 255, 255};
            s->visible = 1;
        }
        v /= 10;
        x -= 12;
    } while (v > 0);
    if (neg && used < n) {
        spr_entry* s = spr[used++];
        if (s) {
            spr_set(s, tex, x, y, u0 + 10 * cell_w, v0, cell_w, cell_h, priority);
            s->colour = {255, 0, 0, 255};
            s->visible = 1;
        }
    }
    for (int i = used; i < n; ++i)
        if (spr[i])
            spr[i]->visible = 0;
    return used;
}

// Like camp_amount_draw, but the digit cells are stacked vertically in the sheet, negatives show
// as 0 and the colour is left alone. The returned count lets a caller place something to the left
// of the number, as camp_bond_points_draw does with its slash.
int camp_digits_v(spr_entry** spr, int n, tex_slot* tex, int value, int ones_x, int y, int u0, int v_step, int w,
                  int h, int step, int priority)
{
    int64_t v = value < 0 ? 0 : value;
    int used = 0;
    do {
        if (used >= n)
            break;
        if (spr_entry* s = spr[used]) {
            spr_set(s, tex, ones_x - step * used, y, u0, v_step * int(v % 10), w, h, priority);
            s->visible = 1;
        }
        ++used;
        v /= 10;
    } while (v > 0);
    for (int i = used; i < n; ++i)
        if (spr[i])
            spr[i]->visible = 0;
    return used;
}

// Writes up to ten entries, so out needs room for ten. Below large_from it lays two rows of five,
// where stone i is lit if i < b and otherwise uses the cell at u = 320.
int camp_stones(int b, int large_from, int x0, int y0, camp_stone* out)
{
    int n = 0;
    if (b < large_from) {
        for (int i = 0; i < 10; ++i)
            out[n++] = {x0 + 18 * (i % 5), y0 + 18 * (i / 5), i < b ? 32 * i : 320, 0, 32, 32, 16};
        return n;
    }
    out[n++] = {x0, y0, 384, 0, 64, 64, 32};
    // Here the large stone accounts for the first ten, so b = 12 lights two of the five small
    // ones. They sit three above two, the lower pair shifted 9 pixels to centre it under the
    // three.
    for (int i = 0; i < 5; ++i)
        out[n++] = {x0 + (i < 3 ? 36 : 45) + 18 * (i % 3), y0 + 18 * (i / 3), i + 10 < b ? 32 * i : 320, 0, 32, 32,
                    16};
    return n;
}

// The single-row form, with the switch fixed at 11: b = 10 still shows ten lit stones, while b =
// 11 shows the large one plus one lit.
int camp_stones_row(int b, int mark_x, int x0, int y0, camp_stone* out)
{
    int n = 0;
    if (b < 11) {
        for (int i = 0; i < 10; ++i)
            out[n++] = {x0 + 16 * i, y0, i < b ? 32 * i : 320, 0, 32, 32, 16};
        return n;
    }
    out[n++] = {mark_x, y0, 384, 0, 64, 64, 32};
    for (int i = 0; i < 5; ++i)
        out[n++] = {x0 + 16 * i, y0, i + 10 < b ? 32 * i : 320, 0, 32, 32, 16};
    return n;
}

// Levels outside 0 to 14 answer 0, which also keeps the table index in range.
int camp_bond_next(int level) { return level >= 0 && level < 15 ? kizuna_step_tbl[level] : 0; }

// Lays out current points, slash and next step from right to left, because each part's place
// depends on the width of the one to its right. Slots 0 to 4 hold the points, 5 the slash, and 6
// onwards the next step. With a three-digit step the slash is at ones_x - 45 and the points end at
// ones_x - 60.
void camp_bond_points_draw(spr_entry** spr, tex_slot* sheet, const chr_rec& rec, int ones_x, int y, int priority)
{
    const int b = int(rec.bond_lv);
    int used = 4;
    // At level 15 or above, and for hero ids, there is no next step to show, so four fixed cells
    // from the sheet's u = 32 column take its place.
    if (b >= 15 || hero_id_chk(int(rec.chr_id))) {
        for (int k = 0; k < used; ++k)
            camp_put(spr[6 + k], sheet, ones_x - 15 * (used - 1 - k), y, 32, 22 * k, 16, 20, priority);
        for (int k = 6 + used; k < CAMP_POINT_SPRITES; ++k)
            menu_hide(spr[k]);
    } else {
        // camp_digits_v skips null slots and cannot create sprites, so they must exist before it
        // is called.
        for (int k = 6; k < CAMP_POINT_SPRITES; ++k)
            camp_spr_ensure(spr[k]);
        used = camp_digits_v(spr + 6, 6, sheet, camp_bond_next(b), ones_x, y, 0, 22, 16, 20, 15, priority);
    }
    const int slash_x = ones_x - 15 * used;
    camp_put(spr[5], sheet, slash_x, y, 16, 0, 16, 20, priority);
    for (int k = 0; k < 5; ++k)
        camp_spr_ensure(spr[k]);
    camp_digits_v(spr, 5, sheet, int(rec.bond_pt), slash_x - 15, y, 0, 22, 16, 20, 15, priority);
}

// The caller keeps last between calls, so the sound and the highlight update happen once per
// change. Moving off the grid (-1) hides the highlight silently.
bool camp_grid_hover_changed(int chr, int& last)
{
    if (chr == last)
        return false;
    if (chr >= 0)
        camp_se(1);
    last = chr;
    if (camp_work)
        camp_work->hover_chr = chr;
    // The highlight over the hovered cell, by layout.
    menu_hide(camp_grid.hilite);
    const camp_cell cell = camp_grid.cell;
    const int hu = camp_wide == 2 ? 320 : 224, hv = camp_wide == 1 ? 80 : camp_wide == 2 ? 56 : 0;
    for (int i = 0; i < camp_grid.count && camp_work; ++i)
        if (camp_grid.ids[i] == chr && chr > 0)
            camp_put(camp_grid.hilite, camp_work->hit_tex, camp_grid.x[i], camp_grid.y[i], hu, hv, cell.w, cell.h, 15);
    return true;
}

// A null texture leaves the sprite allocated but hidden, so callers may pass a sheet that has not
// loaded.
spr_entry* camp_put(spr_entry*& s, tex_slot* tex, int x, int y, int u, int v, int w, int h, int priority)
{
    if (!s)
        s = spr_new();
    if (!s)
        return nullptr;
    spr_set(s, tex, x, y, u, v, w, h, priority);
    s->visible = tex ? 1 : 0;
    return s;
}

spr_entry* camp_quad(spr_entry*& s, int x, int y, int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a,
                     int priority)
{
    if (!s)
        s = spr_new();
    if (!s)
        return nullptr;
    spr_set(s, nullptr, x, y, 0, 0, w, h, priority);
    s->colour = decltype(s->colour){r, g, b, a};
    s->visible = 1;
    return s;
}

spr_entry* camp_spr_ensure(spr_entry*& s)
{
    if (!s)
        s = spr_new();
    return s;
}

// Size, name, owner and callback are used only when the object is created; later calls just mark
// it for redraw.
rend_obj* camp_rend_ensure(rend_obj*& o, int w, int h, const char* name, void* owner, void (*draw_cb)(rend_obj*))
{
    if (!o) {
        o = rend_new(w, h, name);
        if (!o)
            return nullptr;
        o->owner = owner;
        o->draw_cb = draw_cb;
    }
    o->dirty = 1;
    return o;
}

void camp_frame_show(tex_slot*& tex, spr_entry*& spr, const camp_frame_place& f, int priority)
{
    tex = win_frame_make(f.w, f.h, 0, 0, 0, 0);
    win_frame_upload(tex);
    if (spr_entry* s = camp_spr_ensure(spr)) {
        spr_set(s, tex, f.x, f.y, 0, 0, f.w, f.h, priority);
        s->colour.a = 224;
        s->visible = 1;
    }
}

tex_slot* camp_chr_pic_load(const char* prefix, int chr_id)
{
    const char* code = chr_code_get(chr_id);
    if (!code || !code[0])
        return nullptr;
    char label[96];
    std::snprintf(label, sizeof label, "%s%s", prefix, code);
    return tex_load(label);
}

// Ids 1 to 127 use the left column and 180 to 255 a second one at u_high that starts again from
// the top: with a step of 20, id 184 gives v = 80. For other ids it answers false and leaves u and
// v untouched.
bool camp_name_cell(int chr_id, int u_high, int step, int& u, int& v)
{
    if (chr_id > 0 && chr_id < 128) {
        u = 0;
        v = step * chr_id;
        return true;
    }
    if (chr_id >= 180 && chr_id <= 255) {
        u = u_high;
        v = step * (chr_id - 180);
        return true;
    }
    return false;
}

void camp_info_values(const chr_rec& a, int out[CAMP_INFO_LINES])
{
    const int32_t* base = a.base;
    int32_t disp[4];
    // These four values are read at a fixed byte offset, so a change to the layout of chr_rec
    // ahead of it would silently show other data.
    std::memcpy(disp, reinterpret_cast<const uint8_t*>(&a) + 53900, sizeof disp);
    // The order here is the order of the panel's lines, which is why base[14] comes before
    // base[13].
    const int values[CAMP_INFO_LINES] = {base[0], base[1], base[2], base[3], base[4], base[14], base[13],
                                         a.para[4] + 1, a.para[5], disp[0], disp[1], disp[2], disp[3]};
    std::memcpy(out, values, sizeof values);
}

void camp_info_panel_draw(camp_info_panel_t& p, tex_slot* sheet, const chr_rec& rec, int ones_x, int y0,
                          int stars_x, int priority)
{
    int values[CAMP_INFO_LINES];
    camp_info_values(rec, values);
    for (int i = 0; i < CAMP_INFO_LINES; ++i) {
        for (spr_entry*& s : p.digit[i])
            if (!s)
                s = spr_new();
        camp_digits_v(p.digit[i], 7, sheet, values[i], ones_x, y0 + CAMP_INFO_STEP * i, 0, 22, 16, 20, 15, priority);
    }
    camp_put(p.icon, sheet, ones_x + 15, y0, 0, 220, 24, 24, priority);
    // Hidden first, because a negative stars_x or a bond of 10 or more skips the loop and would
    // leave old stars showing.
    camp_hide_all(p.star);
    const int bond = int(rec.bond_lv);
    const int stars_y = y0 + CAMP_INFO_STEP * (CAMP_INFO_LINES + CAMP_BONUS_LINES) + 8;
    if (stars_x >= 0 && bond < 10)
        for (int i = 0; i < 10; ++i)
            camp_put(p.star[i], sheet, stars_x + 16 * i, stars_y, i < bond ? 24 : 40, 220, 16, 16, priority);
}

void camp_info_panel_hide(camp_info_panel_t& p)
{
    for (auto& line : p.digit)
        camp_hide_all(line);
    menu_hide(p.icon);
    camp_hide_all(p.star);
}

void camp_info_panel_free(camp_info_panel_t& p)
{
    for (auto& line : p.digit)
        for (spr_entry*& s : line)
            menu_spr_drop(s);
    menu_spr_drop(p.icon);
    for (spr_entry*& s : p.star)
        menu_spr_drop(s);
}

// Falls back from the style's font to the 16 font, then the 20 one. With no target, text or font
// at all it draws nothing.
void camp_text_run(rend_obj* o, const char* text, int x, int y, const camp_text_style& st)
{
    vg_font_rec* font = st.font ? st.font : vg_font16 ? vg_font16 : vg_font20;
    if (!o || !text || !text[0] || !font)
        return;
    rend_text run{};
    run.x = x;
    run.y = y;
    run.chars = st.chars;
    run.x_step = st.step;
    run.line_step = st.line_step;
    run.scale_w = run.scale_h = st.scale;
    sjis_copy(run.text, text, REND_TEXT_BYTES);
    run.font = font;
    run.word0 = -1;
    run.colour = spr_rgba{st.r, st.g, st.b, st.a};
    rend_text_draw(o, &run, 0);
}

// Answers whether there is an object to draw on; true does not mean a texture was there to clear.
bool camp_text_clear(rend_obj* o)
{
    if (!o)
        return false;
    if (o->slot && o->slot->texture) {
        rend_text none{};
        rend_text_draw(o, &none, 1);
    }
    return true;
}

namespace {

void bonus_cb(rend_obj* o)
{
    if (!camp_text_clear(o))
        return;
    const chr_rec& a = camp_rec_after;
    if (int(a.chr_id) <= 0)
        return;
    for (int i = 0; i < CAMP_BONUS_LINES; ++i) {
        char t[128] = "";
        chr_para_text(&a, 11 + i, t);
        camp_text_run(o, t, 39, 527 + 18 * i, {20, 12, 16, 66});
        // Emptied so that the first text cannot be drawn twice if the second call writes nothing.
        t[0] = 0;
        chr_para_text(&a, 14 + i, t);
        // Counted in bytes, so a double-byte character counts as two. Longer texts get a tighter
        // step and a smaller scale.
        const bool long_text = std::strlen(t) > 20;
        camp_text_run(o, t, 109, 527 + 18 * i, {20, long_text ? 12 : 14, 16, long_text ? 66 : 75});
    }
}

}  // namespace

// Borrows the shared text object by swapping in its own callback, and shows only the strip from
// row 520, where bonus_cb writes. y is therefore the object's top, not the band's. chr_id only
// decides whether to show; the text itself comes from camp_rec_after.
void camp_bonus_text_show(spr_entry*& band, int chr_id, int x, int y, int priority)
{
    rend_obj* o = camp_work ? camp_work->rchr : nullptr;
    if (!o || chr_id <= 0) {
        menu_hide(band);
        return;
    }
    o->draw_cb = bonus_cb;
    o->dirty = 1;
    camp_put(band, o->slot, x, y + 520, 0, 520, 256, 64, priority);
}
