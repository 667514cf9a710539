// Shared code of the menu and camp screens. Owns menu_act_hit and the sound
// hook.
#include "menus/menu_common.h"

#include <cstdio>
#include <cstring>

#include "app/fade.h"
#include "app/hit.h"
#include "app/rend.h"
#include "app/se.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "flow/menu_shell.h"
#include "flow/save.h"
#include "flow/scene.h"
#include "platform/input_words.h"
#include "platform/log.h"
#include "platform/sjis.h"

// Provides the helpers that menu screens use for input, drawing, leaving and clean-up. A hotspot
// group is made with menu_hit_group, filled with menu_hit_add and closed with menu_hit_finish,
// after which menu_hover_step turns its current item into a decision. Leaving with a fade takes
// two steps: menu_leave_start records the wanted mode and menu_leave_finish enters it. Elements
// taken through a ledger belong to it until they are given back early or ledger_free runs.
// menu_act_hit is shared between screens, and the ledger clears it before freeing the group it
// points to.
hit_mas* menu_act_hit;
void (*menu_se_hook)(int no);

void menu_se(int no)
{
    se_sys_play(no);
    if (menu_se_hook)
        menu_se_hook(no);
}

// --- hover rule -------------------------------------------------------------

void menu_hover_reset(menu_hover& hover)
{
    hover.id = -1;
    hover.changed = 0;
    hover.item = nullptr;
}

int menu_hover_step(menu_hover& hover, hit_mas* group)
{
    // Cleared first because it describes this step alone; the early return for a decide button
    // must not repeat the previous frame's change.
    hover.changed = 0;
    // A click on an entry decides that entry, even one the pointer reached
    // on this frame; else a decide acts on what was lit before.
    const bool clicked = hit_click_take(group);
    // With entry 3 lit, a decide button pressed as the pointer reaches entry 5 answers 3 and
    // leaves the hover alone. A click on 5 skips this branch, lights 5 with its sound and answers
    // 5.
    if (!clicked && hover.id >= 0 && (g_BtnTrigger & BTN_DECIDE))
        return hover.id;
    const hit_data* cur = group ? hit_cur_get(group) : nullptr;
    const int id = cur ? int(cur->hit_id) : -1;
    if (!cur || id < 0) {
        // Moving off an entry is reported as a change but plays no sound; staying on nothing is
        // not a change.
        hover.changed = hover.id != -1;
        hover.id = -1;
        hover.item = nullptr;
        return -1;
    }
    hover.item = cur;
    if (id != hover.id) {
        menu_se(1);
        hover.id = id;
        hover.changed = 1;
    }
    return clicked ? hover.id : -1;
}

// --- the menu active group --------------------------------------------------

void menu_act_set(hit_mas* group) { menu_act_hit = group; }

// --- hotspot groups ---------------------------------------------------------

hit_mas* menu_hit_group(int capacity, int columns, int rows, int wrap_across, int wrap_down, const char* tag,
                        bool pixel_map)
{
    hit_mas* g = hit_new(capacity, nullptr);
    if (!g)
        return nullptr;
    hit_grid_set(g, capacity, columns, rows, wrap_across, wrap_down, tag);
    if (pixel_map)
        hit_mpw_new(g);
    return g;
}

hit_data* menu_hit_add(hit_mas* group, const char* tag, int a, int b, int column, int row, uint32_t hit_id, int x,
                       int y, int w, int h, const tex_slot* mask, uint32_t v1, uint32_t v2)
{
    if (!group)
        return nullptr;
    char name[HIT_NAME];
    std::snprintf(name, sizeof name, "%s_%d_%d", tag, a, b);
    hit_data* item = hit_add(group, nullptr, hit_id, x, y, w, h, name, 0, 0, 0, 0, v1, v2, 0, 0);
    // A refused item returns before the count is raised, so grid_items covers just the items
    // really added.
    if (!item)
        return nullptr;
    item->column = column;
    item->row = row;
    ++group->grid_items;
    // Painting needs both a mask and a group made with pixel_map set; otherwise the item has its
    // rectangle alone.
    if (mask && group->map)
        hit_mpw_paint(mask, group->map, x, y, group->map_w, group->map_h, hit_id);
    return item;
}

void menu_hit_finish(hit_mas* group)
{
    if (!group)
        return;
    hit_grid_link(group);
    hit_spr_off(group);
    group->active = 1;
}

// --- sprites ----------------------------------------------------------------

void menu_show(spr_entry* sprite, tex_slot* tex, int x, int y, int u, int v, int w, int h, int priority)
{
    if (!sprite)
        return;
    spr_set(sprite, tex, x, y, u, v, w, h, priority);
    // A picture the data lacks shows as nothing, not as a plain box.
    sprite->visible = tex ? 1 : 0;
}

void menu_hide(spr_entry* sprite)
{
    if (sprite)
        sprite->visible = 0;
}

void menu_spr_drop(spr_entry*& sprite)
{
    spr_clear(sprite);
    sprite = nullptr;
}

void menu_tex_drop(tex_slot*& tex)
{
    tex_free(tex);
    tex = nullptr;
}

void menu_spr_pic(spr_entry* sprite, tex_slot* tex, int x, int y, int priority, int w, int h)
{
    if (!sprite)
        return;
    // The recorded size replaces the caller's w and h only when both sides are positive.
    if (tex && tex->pic_w > 0 && tex->pic_h > 0)
        w = tex->pic_w, h = tex->pic_h;
    spr_set(sprite, tex, x, y, 0, 0, w, h, priority);
    // Fitting must follow spr_set, which would otherwise overwrite the fitted size with w and h.
    if (tex && tex->width > 0 && tex->height > 0)
        spr_tex_fit(sprite);
    sprite->visible = tex ? 1 : 0;
}

namespace {

// Draws one rectangle immediately through a sprite on the stack. The sprite does not come from
// spr_new, so it is reset and marked in use by hand and needs no release. A null picture gives a
// plain rectangle of the colour.
void quad_put(rend_obj* object, const tex_slot* tex, int x, int y, int u, int v, int w, int h, const spr_rgba& colour)
{
    // The same temporary sprite the glyphs of a text run are drawn with.
    spr_entry s{};
    spr_reset(&s);
    s.in_use = 1;
    // While a sprite group is current, the temporary sprite joins it and takes the group draw
    // mode.
    if (spr_group_cur) {
        s.group = spr_group_cur;
        s.draw_mode = SPR_MODE_GROUP;
    }
    // Drawn into a render target, never scaled for the scaled window modes.
    s.no_scaling = scaled_window_mode() && !rend_direct_on();
    s.colour = colour;
    spr_entry* parent = object ? object->parent : nullptr;
    const bool with_parent = rend_direct_on() && parent;
    spr_rgba parent_colour{};
    if (with_parent) {
        // The parent sprite takes the tint for this one draw. Its own colour is saved here and put
        // back after spr_draw, or the tint would stay on the parent.
        parent_colour = parent->colour;
        parent->colour = colour;
        s.parent = parent;
    }
    s.tex = const_cast<tex_slot*>(tex);
    s.x = x;
    s.y = y;
    s.u = u;
    s.v = v;
    // Source and target sizes are equal, so the picture is copied without stretching.
    s.uw = w;
    s.vh = h;
    s.w = w;
    s.h = h;
    spr_draw(&s);
    if (with_parent)
        parent->colour = parent_colour;
}

}  // namespace

void menu_pic_put(rend_obj* object, const tex_slot* tex, int x, int y, int u, int v, int w, int h,
                  const spr_rgba& colour)
{
    // A missing picture must stop here, because quad_put would draw a null one as a solid
    // rectangle.
    if (w > 0 && h > 0 && tex && tex->in_use && tex->texture)
        quad_put(object, tex, x, y, u, v, w, h, colour);
}

void menu_rect_put(rend_obj* object, int x, int y, int w, int h, const spr_rgba& colour)
{
    if (w > 0 && h > 0)
        quad_put(object, nullptr, x, y, 0, 0, w, h, colour);
}

// --- digit sprites ----------------------------------------------------------

void menu_glyph_put(spr_entry* sprite, const menu_glyphs& sheet, int glyph, int x, int y, int priority)
{
    if (!sprite)
        return;
    // One step per glyph is added to the sheet's origin: with sx 10, dx 20 and dy 0, glyph 3 is
    // cut at u = 70 and v stays at sy.
    spr_set(sprite, sheet.tex, x, y, sheet.sx + sheet.dx * glyph, sheet.sy + sheet.dy * glyph, sheet.w, sheet.h,
            priority);
    sprite->visible = 1;
}

int menu_digits_of(uint32_t value, int* out, int cap)
{
    int rev[10];
    int n = 0;
    // The body runs at least once, so 0 yields one digit. The largest 32-bit value has ten digits,
    // which is what rev holds.
    do {
        rev[n++] = int(value % 10);
        value /= 10;
    } while (value && n < 10);
    const int keep = n < cap ? n : cap;
    // Keep the lowest `keep` digits, highest first.
    for (int i = 0; i < keep; ++i)
        out[i] = rev[keep - 1 - i];
    return keep;
}

int menu_digits_put(spr_entry* const* sprites, int count, const menu_glyphs& sheet, uint32_t value, int x, int y,
                    int step, int priority)
{
    if (!sprites || count <= 0)
        return 0;
    int digits[10];
    const int n = menu_digits_of(value, digits, count < 10 ? count : 10);
    // The last digit lands on x: 250 at x 100 with step 10 is drawn at 80, 90 and 100. Sprites
    // past the answered count are not touched, so the caller must hide those left from a longer
    // number.
    for (int i = 0; i < n; ++i)
        menu_glyph_put(sprites[i], sheet, digits[i], x - step * (n - 1 - i), y, priority);
    return n;
}

// --- leaving through a fade -------------------------------------------------

void menu_leave_start(int next_mode)
{
    if (next_mode < 0)
        next_mode = MENU_ROOT;
    // The mode is also kept outside the shell, because menu_leave_finish falls back to this
    // variable when there is no shell.
    menu_next_mode = next_mode;
    if (menu_shell)
        menu_shell->req_mode = next_mode;
    menu_se(0);
    fade_out();
    // The current scene has to be saved before scene_no is overwritten, so that the fade wait
    // leads back to it.
    scene_next = scene_no;
    scene_no = SCENE_FADE_WAIT;
}

int menu_leave_finish(int from_mode)
{
    int next = menu_shell ? menu_shell->req_mode : menu_next_mode;
    if (next < 0)
        next = MENU_ROOT;
    // While menu_mode_change runs, the shell still names the mode being left. The new mode is
    // written to the shell and to menu_mode once the change has returned.
    if (menu_shell)
        menu_shell->cur_mode = from_mode;
    menu_mode_change(next);
    if (menu_shell)
        menu_shell->cur_mode = next;
    menu_mode = next;
    return next;
}

// --- unit faces -------------------------------------------------------------

menu_unit_face menu_unit_face_at(int id, int size)
{
    static const struct {
        int first, last, sheet;
    } ranges[] = {{80, 107, 16}, {129, 156, 17}, {160, 173, 18}};
    for (const auto& r : ranges) {
        if (id < r.first || id > r.last)
            continue;
        // Id 84 is c = 4, the second face of the second row: size 40 gives (552, 40) and any other
        // size gives (28, 372), both on sheet 16.
        const int c = id - r.first;
        if (size == 40)
            return {r.sheet, 512 + 40 * (c % 3), 40 * (c / 3)};
        return {r.sheet, 28 * (c % 3), 344 + 28 * (c / 3)};
    }
    return {-1, 0, 0};
}

// --- preview round trips ----------------------------------------------------

void menu_sel_return()
{
    // A negative memory means no selection scene has been entered. The target goes where
    // menu_leave_finish will read it: the shell if there is one, else menu_next_mode.
    if (menu_shell)
        menu_shell->req_mode = menu_sel_memory >= 0 ? menu_sel_memory : MENU_ROOT;
    else
        menu_next_mode = menu_sel_memory >= 0 ? menu_sel_memory : MENU_ROOT;
    menu_leave_finish(menu_mode);
}

menu_party_preview::menu_party_preview(const party_rec& row)
{
    if (!save_rec)
        return;
    // The caller may pass the save's own preview row; memcpy must not be given the same block as
    // source and target.
    if (&row != &save_rec->fixed_party)
        std::memcpy(&save_rec->fixed_party, &row, sizeof row);
    save_rec->fixed_party_on = 1;
}

// Only the switch is cleared; the copied row stays in the save. Previews are not counted, so the
// first of two nested ones to end switches the preview off for both.
menu_party_preview::~menu_party_preview()
{
    if (save_rec)
        save_rec->fixed_party_on = 0;
}

menu_bonus_preview::menu_bonus_preview()
{
    if (save_rec)
        save_rec->extra_all = 1;
}

menu_bonus_preview::~menu_bonus_preview()
{
    if (save_rec)
        save_rec->extra_all = 0;
}

// --- cp932 cutting ----------------------------------------------------------

namespace {

}  // namespace

int sjis_fit(const char* text, int max_bytes)
{
    if (!text || max_bytes <= 0)
        return 0;
    int at = 0;
    while (text[at]) {
        // A lead byte directly before the terminator counts as one byte, which keeps the loop from
        // stepping past the end. With three two-byte characters and a limit of 5, the answer is 4.
        const int w = sjis_lead(uint8_t(text[at])) && text[at + 1] ? 2 : 1;
        if (at + w > max_bytes)
            break;
        at += w;
    }
    return at;
}

int sjis_cut(char* dst, size_t cap, const char* text, int max_bytes)
{
    if (!dst || cap == 0)
        return 0;
    // The tighter limit wins: cap 8 with max_bytes 20 allows 7 bytes plus the terminator. A null
    // text gives n = 0 and leaves dst empty.
    const int limit = int(cap - 1) < max_bytes ? int(cap - 1) : max_bytes;
    const int n = sjis_fit(text, limit);
    if (n > 0)
        std::memcpy(dst, text, size_t(n));
    dst[n] = 0;
    return n;
}

// --- per-screen ledger ------------------------------------------------------

namespace {

// The capacity N is deduced from the array, so the sprite, picture, text object and group lists
// are checked against their own sizes. Null comes back for a null item as well as for a full list,
// which is why callers test the item first.
template <typename T, int N>
T* ledger_put(T* (&list)[N], int32_t& n, T* item, const char* what)
{
    if (!item)
        return nullptr;
    if (n >= N) {
        LogTxtPrintf("menu ledger: no room for another %s\n", what);
        return nullptr;
    }
    list[n++] = item;
    return item;
}

}  // namespace

spr_entry* ledger_spr(menu_ledger& ledger)
{
    spr_entry* s = spr_new();
    if (s && !ledger_put(ledger.spr, ledger.n_spr, s, "sprite")) {
        spr_clear(s);
        return nullptr;
    }
    return s;
}

// Takes over the slot: when the list is full the slot is freed here, so the caller must go on with
// the answer and not with the pointer it passed in.
tex_slot* ledger_keep(menu_ledger& ledger, tex_slot* slot)
{
    if (slot && !ledger_put(ledger.tex, ledger.n_tex, slot, "picture")) {
        tex_free(slot);
        return nullptr;
    }
    return slot;
}

tex_slot* ledger_tex(menu_ledger& ledger, const char* label) { return ledger_keep(ledger, tex_load(label)); }

tex_slot* ledger_tga(menu_ledger& ledger, const char* label)
{
    return ledger_keep(ledger, tga_load_uploaded(label));
}

rend_obj* ledger_rend(menu_ledger& ledger, int w, int h, const char* name)
{
    rend_obj* o = rend_new(w, h, name);
    if (o && !ledger_put(ledger.rend, ledger.n_rend, o, "text object")) {
        // Text objects are not freed directly; they are marked for release, as in ledger_free.
        o->release = 2;
        return nullptr;
    }
    return o;
}

hit_mas* ledger_hit(menu_ledger& ledger, hit_mas* group)
{
    if (group && !ledger_put(ledger.hit, ledger.n_hit, group, "hotspot group")) {
        hit_free(group);
        return nullptr;
    }
    return group;
}

// A slot this ledger does not hold is left alone, neither freed nor reported.
void ledger_tex_free(menu_ledger& ledger, tex_slot* slot)
{
    if (!slot)
        return;
    for (int i = 0; i < ledger.n_tex; ++i)
        if (ledger.tex[i] == slot) {
            // The last entry moves into the gap, so the order of the list is not kept. If the slot
            // is itself the last entry, it is copied onto itself and then cleared.
            ledger.tex[i] = ledger.tex[--ledger.n_tex];
            ledger.tex[ledger.n_tex] = nullptr;
            tex_free(slot);
            return;
        }
}

void ledger_hit_free(menu_ledger& ledger, hit_mas* group)
{
    if (!group)
        return;
    for (int i = 0; i < ledger.n_hit; ++i)
        if (ledger.hit[i] == group) {
            ledger.hit[i] = ledger.hit[--ledger.n_hit];
            ledger.hit[ledger.n_hit] = nullptr;
            // The shared pointer is cleared before the group is freed, so that input handling is
            // not left with a freed group.
            if (menu_act_hit == group)
                menu_act_hit = nullptr;
            hit_free(group);
            return;
        }
}

void ledger_free(menu_ledger& ledger)
{
    for (int i = 0; i < ledger.n_hit; ++i) {
        if (menu_act_hit == ledger.hit[i])
            menu_act_hit = nullptr;
        hit_free(ledger.hit[i]);
    }
    // Sprites are cleared before the pictures they may still show are freed.
    for (int i = 0; i < ledger.n_spr; ++i)
        spr_clear(ledger.spr[i]);
    for (int i = 0; i < ledger.n_tex; ++i)
        tex_free(ledger.tex[i]);
    for (int i = 0; i < ledger.n_rend; ++i)
        if (ledger.rend[i]->in_use)
            ledger.rend[i]->release = 2;
    // Zeroing resets the counts too, so a second call finds nothing to free and the ledger can be
    // filled again.
    std::memset(&ledger, 0, sizeof ledger);
}

void ledger_hide(menu_ledger& ledger)
{
    for (int i = 0; i < ledger.n_spr; ++i)
        ledger.spr[i]->visible = 0;
}
