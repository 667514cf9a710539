// The save/load screen and the item collection rate.
#include "flow/saveload.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/gameflag.h"
#include "app/hit.h"
#include "app/rend.h"
#include "app/se.h"
#include "app/spr.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "camp/camp_cost.h"
#include "flow/content.h"
#include "flow/menu_links.h"
#include "flow/menu_shell.h"
#include "flow/name_entry.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "flow/title.h"
#include "menus/menu_common.h"
#include "menus/yesno.h"
#include "platform/input_words.h"
#include "platform/log.h"
#include "table/hero_name.h"

// Runs a four-row slot screen: mode 0 picks a file to load, mode 1 takes a hero name and then
// picks a slot to save in. saveload_init reads each slot into a preview, loads the pictures and
// builds the rows; saveload_main then steps the state machine one call at a time until a result is
// set, and saveload_free drops everything. Row text is drawn by a callback that finds its preview
// through the shared pointer, which is null while the screen is closed. The screen neither loads
// nor writes a record itself: it only leaves a result and a slot number for its caller.
saveload_t* saveload;
// The step saveload_main is in: 0 choosing a row, 1 opening the overwrite question, 10 waiting for
// its answer, 100 showing the prompt, 1005 entering the name, 1010 taking the cover away.
int saveload_st;
// Stays SAVELOAD_RUNNING until a slot is chosen or the screen is cancelled; any other value makes
// saveload_main do nothing. It lies outside the block, so it can still be read after
// saveload_free.
int saveload_result_no;
// The chosen slot, 1..4. It is already set when the overwrite question opens, so it counts as a
// choice only once the result is SAVELOAD_CHOSEN.
int saveload_slot;

namespace {

// The one instance, never allocated: saveload points here while the screen is open. It is zeroed
// on opening and on closing, so a null pointer in it means that piece was not made.
saveload_t saveload_block;

constexpr int ROW_W = 1280, ROW_H = 180;
constexpr int FACE = 180;  // a party face cell
constexpr int PRIO_PLATE = 6, PRIO_PICTURE = 7, PRIO_TEXT = 8;
constexpr int DIGIT_W = 16, DIGIT_H = 20, HOUR_W = 14;

// Counts item kinds, not quantities: an id with 99 held adds 1, the same as an id with 1 held.
// Both ends of the range are included.
int count_owned(const gameflag_rec& r, int first, int last)
{
    int n = 0;
    for (int id = first; id <= last; ++id)
        n += r.item_count[id] != 0 ? 1 : 0;
    return n;
}

// Appends cells to a row's list, never past its end.
struct cell_list {
    saveload_cell* out;
    int cap;
    int n = 0;
    void add(int x, int y, int u, int v, int w, int h)
    {
        if (n < cap)
            out[n] = {int16_t(x), int16_t(y), int16_t(u), int16_t(v), int16_t(w), int16_t(h)};
        // Counts even when the cell did not fit, so n can pass cap; saveload_row_cells answers the
        // smaller of the two.
        ++n;
    }
    // A 16 x 20 digit or mark cell (w narrower for the hours' digits).
    void glyph(int x, int y, int v, int w = DIGIT_W) { add(x, y, 0, v, w, DIGIT_H); }
    void digit(int x, int y, int d, int w = DIGIT_W) { glyph(x, y, 24 * d, w); }
    // The digits of value from x to the right, at least `min_digits` of
    // them (leading zeros); answers the x after the last.
    int number(int x, int y, uint32_t value, int min_digits, int w = DIGIT_W)
    {
        // Ten digits hold the largest 32-bit value, 4294967295.
        int d[10];
        int count = menu_digits_of(value, d, 10);
        // Pads on the left with the zero glyph, which is at v 0 of the sheet: 5 with min_digits 2
        // comes out as "05", while 123 gets no padding.
        for (int i = count; i < min_digits; ++i)
            glyph(x, y, 0, w), x += w;
        for (int i = 0; i < count; ++i)
            digit(x, y, d[i], w), x += w;
        return x;
    }
    // Digits (and a point before the last when tenths) ending at `right`.
    void right_aligned(int right, int y, uint32_t value, bool tenths)
    {
        int d[10];
        const int count = menu_digits_of(value, d, 10);
        // A rate below one shows its leading zero: "0.5".
        const int shown = tenths && count < 2 ? 2 : count;
        // The point takes a full digit cell. With right 348, a rate of 5 in tenths has 2 digits
        // shown, so x starts at 348 - 32 - 16 = 300: "0" at 300, the point at 316 and "5" at 332,
        // ending at 348.
        int x = right - DIGIT_W * shown - (tenths ? DIGIT_W : 0);
        for (int i = 0; i < shown; ++i) {
            if (tenths && i == shown - 1)
                glyph(x, y, SAVELOAD_POINT_V), x += DIGIT_W;
            digit(x, y, i < shown - count ? 0 : d[i - (shown - count)]);
            x += DIGIT_W;
        }
    }
};

// The partner's picture whole at (13, 3) and the party's faces at
// (760 + 110 m, 0) of row k; a missing picture leaves its sprite out.
bool saveload_hero_id(int chr_id) { return chr_id == 39 || chr_id == 40; }

// The hero's figure in each row whose party holds the hero, named by that
// slot's hero (the sheet's cell carries no one's name): the figure's name
// band lies along its foot, 74 x 39 at (53, 140) of the cell.
void hero_figures_make(saveload_t& s)
{
    // The face sheet is loaded here only when the first row with a hero turns up, and that one
    // copy serves the remaining rows. It is separate from face_tex and is freed at the end, once
    // the figures have been cut.
    tex_slot* sheet = nullptr;
    for (int k = 0; k < SAVELOAD_SLOTS; ++k) {
        const saveload_preview& p = s.preview[k];
        if (!p.ok)
            continue;
        for (int32_t id : p.member) {
            int column = 0, row = 0;
            if (!saveload_hero_id(id) || !saveload_face_cell(id, column, row))
                continue;
            if (!sheet && !(sheet = tga_load("CID_SD_CHR_SAVE")))
                return;
            // One pixel wider on each side than the name band itself, so that its edge is covered
            // too.
            const hero_name_cell band{52, 139, 76, 41, false};
            s.hero_tex[k] = hero_name_cut(sheet, FACE * column, FACE * row, FACE, FACE, band, p.name);
            break;
        }
    }
    tex_free(sheet);
}

// Needs partner_tex, hero_tex and face_tex already loaded, so it runs from saveload_list_build,
// after saveload_init has filled them. A slot that is empty or refused gets no pictures.
void preview_pictures(saveload_t& s, int k)
{
    const saveload_preview& p = s.preview[k];
    if (!p.ok)
        return;
    if (tex_slot* t = s.partner_tex[k]) {
        // Prefers the picture's own size and falls back to the texture's when none is recorded.
        const int w = t->pic_w > 0 ? t->pic_w : int(t->width);
        const int h = t->pic_h > 0 ? t->pic_h : int(t->height);
        if ((s.partner[k] = spr_new())) {
            spr_set(s.partner[k], t, 13, ROW_H * k + 3, 0, 0, w, h, PRIO_PICTURE);
            s.partner[k]->visible = 1;
        }
    }
    if (!s.face_tex)
        return;
    for (int m = 0; m < 4; ++m) {
        int column = 0, row = 0;
        if (!saveload_face_cell(p.member[m], column, row))
            continue;
        // The named figure is a texture of a single cell, hence its source at 0, 0. If it could
        // not be made, the hero falls back to the unnamed cell of the shared sheet.
        const bool hero = s.hero_tex[k] && saveload_hero_id(p.member[m]);
        if ((s.face[k][m] = spr_new())) {
            if (hero)
                spr_set(s.face[k][m], s.hero_tex[k], 760 + 110 * m, ROW_H * k, 0, 0, FACE, FACE, PRIO_PICTURE);
            else
                spr_set(s.face[k][m], s.face_tex, 760 + 110 * m, ROW_H * k, FACE * column, FACE * row, FACE, FACE,
                        PRIO_PICTURE);
            s.face[k][m]->visible = 1;
        }
    }
}

}  // namespace

// The sheet has eight faces to a row. Ids 1..127 count from the first cell, and ids from 180 start
// again at row 5: id 39 gives n 38, so column 6, row 4; id 180 gives column 0, row 5. For 0,
// negative ids and 128..179 it answers false and leaves column and row untouched.
bool saveload_face_cell(int chr_id, int& column, int& row)
{
    if (chr_id <= 0 || (chr_id >= 128 && chr_id < 180))
        return false;
    const int n = chr_id < 128 ? chr_id - 1 : chr_id - 180;
    column = n % 8;
    row = n / 8 + (chr_id < 128 ? 0 : 5);
    return true;
}

// Answers the share of collectable items owned, in tenths of a percent rounded down. The ids that
// count depend on the record's own v2 and content marks, not on what is installed now. Without v2
// there are 10 + 38 + 51 = 99 of them, so 50 owned gives 50000 / 99 = 505, shown as 50.5. A null
// record gives 0.
int item_rate_get(const void* save)
{
    if (!save)
        return 0;
    const gameflag_rec& r = *static_cast<const gameflag_rec*>(save);
    int owned = 0, length = 0;
    const auto range = [&](int first, int last) {
        owned += count_owned(r, first, last);
        length += last - first + 1;
    };
    if (!r.v2_on) {
        range(2, 11);
        range(21, 58);
        range(71, 121);
    } else if (r.content_a && r.content_b) {
        range(2, 11);
        range(61, 70);
        range(21, 58);
        range(130, 158);
        range(71, 121);
    } else if (r.content_a) {
        range(2, 11);
        range(61, 70);
        range(21, 58);
        range(71, 121);
    } else if (r.content_b) {
        // With content_b alone, only the eleven ids listed below count out of 21..58; the full
        // range counts whenever content_a is on.
        range(2, 11);
        range(61, 70);
        range(130, 158);
        for (int id : {21, 57, 56, 22, 46, 47, 58, 36, 38, 54, 49})
            range(id, id);
        range(71, 121);
    }
    // With v2 on but neither content mark set no range was added, and the test keeps this from
    // dividing by zero.
    return length ? owned * 1000 / length : 0;
}

// Fills out from the slot's file, using image as the work buffer for the whole record, so the
// record in use is not touched. There are three outcomes: exists 0 for no file, exists without ok
// for a refused one with its reason, and ok with every shown value copied. Nothing in out points
// into image, so the caller may reuse the buffer for the next slot.
void saveload_preview_read(int slot, saveload_preview& out, uint8_t* image)
{
    std::memset(&out, 0, sizeof out);
    out.exists = save_slot_exist(slot);
    if (!out.exists || !image)
        return;
    std::string why;
    save_damage damage = SAVE_DAMAGE_NONE;
    out.ok = save_slot_peek(slot, image, why, &damage);
    out.damage = damage;
    if (!out.ok) {
        std::snprintf(out.why, sizeof out.why, "%s", why.c_str());
        return;
    }
    const gameflag_rec& r = *reinterpret_cast<const gameflag_rec*>(image);
    std::memcpy(out.name, r.hero_name, sizeof out.name);
    // The copy takes a fixed number of bytes, so the last one is forced to zero to keep the name a
    // terminated string.
    out.name[sizeof out.name - 1] = 0;
    out.hours = r.play_hours;
    out.minutes = r.play_minutes;
    out.evt_rate = evt_rate_get(&r);
    out.item_rate = item_rate_get(&r);
    out.qp = r.qp;
    out.ember = r.ember;
    out.partner = r.partner;
    const party_rec& p = r.party[std::min<uint32_t>(r.party_cur, 3)];
    // The row shows four faces: the party's three members first, and its hero as the fourth.
    const uint32_t members[4] = {p.member[0], p.member[1], p.member[2], p.hero};
    for (int m = 0; m < 4; ++m)
        out.member[m] = int32_t(members[m]);
    for (int k = 0; k < 5; ++k)
        out.sums[k] = p.sums[k];
    // Without a date from the file system the fields stay zero from the memset, and the row shows
    // 0000/00/00 0:00:00.
    if (const file_date* d = file_date_get(save_file_name(slot)))
        out.date = *d;
}

// Opens the screen; a second call while it is open changes nothing. Order matters: the previews
// come first because the hero figures and partner pictures depend on them, and all textures come
// before saveload_list_build, which hands them to sprites.
void saveload_init(int mode)
{
    if (saveload)
        return;
    saveload_st = 0;
    saveload_result_no = SAVELOAD_RUNNING;
    std::memset(&saveload_block, 0, sizeof saveload_block);
    saveload = &saveload_block;
    saveload_t& s = saveload_block;
    spr_name_on("save");
    entryfree_add(saveload_free);
    s.mode = mode;
    s.current = -1;
    s.slot_count = SAVELOAD_SLOTS;
    // One work buffer serves the four previews; only the preview fields are
    // kept while the screen is open.
    {
        // Left uninitialised on purpose, as save_slot_peek reads a file into it before anything is
        // taken out. It is freed at the end of this scope.
        const auto image = std::make_unique_for_overwrite<uint8_t[]>(GAMEFLAG_REC_SIZE);
        for (int k = 0; k < SAVELOAD_SLOTS; ++k) {
            s.slot_no[k] = k + 1;
            saveload_preview_read(k + 1, s.preview[k], image.get());
        }
    }
    s.bg_tex = tex_load(mode == 0 ? "CID_LOAD_BG" : "CID_SAVE_BG");
    s.ita_tex = tex_load("CID_SAVE_ITA");
    s.prompt_tex = tex_load("CID_SAVELOAD_INFO_BG");
    s.face_tex = tex_load("CID_SD_CHR_SAVE");
    hero_figures_make(s);
    s.para_tex = tex_load("CID_SAVE_PARA");
    for (int k = 0; k < SAVELOAD_SLOTS; ++k) {
        const saveload_preview& p = s.preview[k];
        // Only a sound record with a partner chosen has a picture to load; partner 0 means no
        // choice has been made yet.
        const char* code = p.ok && p.partner > 0 ? chr_code_get(p.partner) : nullptr;
        if (code && code[0]) {
            char label[64];
            std::snprintf(label, sizeof label, "CID_CHR_SAVE_%s", code);
            s.partner_tex[k] = tex_load(label);
        }
    }
    if ((s.bg = spr_new())) {
        spr_set(s.bg, s.bg_tex, 0, 0, 0, 0, 1280, 720, 5);
        s.bg->visible = 1;
    }
    if ((s.prompt = spr_new())) {
        spr_set(s.prompt, s.prompt_tex, 384, 326, 0, 0, 512, 128, 30);
        s.prompt->visible = mode == 1 ? 1 : 0;
    }
    for (int k = 0; k < SAVELOAD_SLOTS; ++k) {
        s.text[k] = rend_new(2048, 256, "r_saveload");
        if (s.text[k]) {
            s.text[k]->draw_cb = saveload_row_draw;
            // The callback gets only the object, so the row's index travels in user[0].
            s.text[k]->user[0] = k;
            s.text[k]->dirty = 1;
        }
    }
    saveload_list_build();
    if (mode == 1) {
        s.cover_tex = tex_load("CID_VLT_NAME_BG");
        if ((s.cover = spr_new())) {
            spr_set(s.cover, s.cover_tex, 0, 0, 0, 0, 1280, 720, 25);
            s.cover->visible = 1;
        }
        name_entry_start(s.name);
        // Save mode starts with the name rather than the slots: 1005 leads to 1010, then 100, then
        // 0. The name entry is run once here so that it has already had a step before
        // saveload_main is first called.
        saveload_st = 1005;
        name_entry_main();
    }
    spr_name_on(nullptr);
}

// Builds the pointer areas and the sprites of the rows. Each area covers one whole row, 1280 x
// 180, so the four fill the 720 lines of the screen.
void saveload_list_build()
{
    saveload_t& s = *saveload;
    s.group = hit_new(SAVELOAD_SLOTS, nullptr);
    if (s.group) {
        hit_grid_set(s.group, SAVELOAD_SLOTS, 1, SAVELOAD_SLOTS, 0, 1, "MCM");
        for (int k = 0; k < SAVELOAD_SLOTS; ++k) {
            char name[HIT_NAME];
            std::snprintf(name, sizeof name, "%s_%d_%d", "MCM", 0, s.slot_no[k]);
            // The item carries the slot number 1..4 rather than the row index 0..3;
            // saveload_follow reads it back as the item's value and compares it with 0 to tell a
            // slot from nothing.
            hit_data* item = hit_add(s.group, nullptr, uint32_t(k), 0, ROW_H * k, ROW_W, ROW_H, name, 0, 0, 0, 0,
                                     uint32_t(s.slot_no[k]), 0, 0, 0);
            if (item) {
                item->column = 0;
                item->row = k;
            }
            ++s.group->grid_items;
        }
        hit_grid_link(s.group);
        s.group->active = 1;
    }
    for (int k = 0; k < SAVELOAD_SLOTS; ++k) {
        if ((s.plate[k] = spr_new())) {
            spr_set(s.plate[k], s.ita_tex, 0, ROW_H * k, 0, 0, ROW_W, ROW_H, PRIO_PLATE);
            s.plate[k]->visible = 1;
        }
        preview_pictures(s, k);
        s.row[k] = spr_new();
    }
    // No slot has number -1, so every row starts dark. This call is also what first gives the row
    // text sprites their texture and makes them visible.
    saveload_row_set(-1);
}

// Lights the row whose slot number is current and halves the brightness of the others, 128 against
// 255. Colour is set on every part of a row separately: text, plate, partner and faces. Any of
// these may be missing.
void saveload_row_set(int current)
{
    saveload_t& s = *saveload;
    for (int k = 0; k < SAVELOAD_SLOTS; ++k) {
        const bool lit = s.slot_no[k] == current;
        const uint8_t c = lit ? 255 : 128;
        if (spr_entry* r = s.row[k]) {
            // Set before colour and visibility, and repeated on each change, so the sprite takes
            // the text object's present texture slot.
            spr_set(r, s.text[k] ? s.text[k]->slot : nullptr, 0, ROW_H * k, 0, 0, ROW_W, ROW_H, PRIO_TEXT);
            r->colour = {c, c, c, 255};
            r->visible = 1;
        }
        if (s.plate[k])
            s.plate[k]->colour = {c, c, c, 255};
        if (s.partner[k])
            s.partner[k]->colour = {c, c, c, 255};
        for (spr_entry* f : s.face[k])
            if (f)
                f->colour = {c, c, c, 255};
    }
}

// Lays out a row as sheet cells without drawing, in the row's own coordinates, and answers how
// many were stored, at most cap. An empty or damaged slot gets only its "SLOT n" label; an index
// outside the rows gets nothing.
int saveload_row_cells(int k, const saveload_preview& p, saveload_cell* out, int cap)
{
    cell_list c{out, cap};
    if (k < 0 || k >= SAVELOAD_SLOTS)
        return 0;
    c.add(16, 14, 96, 24 * k, 76, 22);  // "SLOT n"
    if (!p.exists || !p.ok)
        return std::min(c.n, cap);
    // Play time: the label, the hours in narrow digits, a colon, the minutes.
    c.add(200, 50, 192, 48, 64, 22);
    // The hours grow to the right and push the rest along: 12 hours end at 264 + 2 * 14 = 292, so
    // the colon is at 292 and the minutes start at 308.
    int x = c.number(264, 51, p.hours, 1, HOUR_W);
    c.glyph(x, 51, SAVELOAD_COLON_V);
    c.number(x + DIGIT_W, 51, p.minutes % 60, 2);
    // The four value rows, right-aligned to x 348: the two rates in tenths
    // of a percent, the QP and the embers.
    const uint32_t values[4] = {uint32_t(std::max(p.evt_rate, 0)), uint32_t(std::max(p.item_rate, 0)), p.qp, p.ember};
    for (int r = 0; r < 4; ++r) {
        const int y = 72 + 22 * r;
        c.add(200, y, 96, 96 + 24 * r, 60, 22);
        c.right_aligned(348, y + 1, values[r], r < 2);
    }
    // The party row's five values, right-aligned to x 720.
    for (int r = 2; r <= 6; ++r) {
        const int y = 22 * r + 1;
        c.add(477, y, 192, 96 + 24 * (r - 2), 80, 22);
        c.right_aligned(720, y + 1, p.sums[r - 2], false);
    }
    // The file's date and time: 2026/12/05 9:03:04.
    const file_date& d = p.date;
    // The remainders cap each field at its width, so a strange file date cannot push the later
    // parts out of place. The hour alone has no leading zero, so the minutes and seconds shift by
    // one digit from 9:59 to 10:00.
    x = c.number(496, 14, d.year % 10000, 4);
    c.glyph(x, 14, SAVELOAD_SLASH_V);
    x = c.number(x + DIGIT_W, 14, d.month % 100, 2);
    c.glyph(x, 14, SAVELOAD_SLASH_V);
    x = c.number(x + DIGIT_W, 14, d.day % 100, 2) + 12;
    x = c.number(x, 14, d.hour % 100, 1);
    c.glyph(x, 14, SAVELOAD_COLON_V);
    x = c.number(x + DIGIT_W, 14, d.minute % 100, 2);
    c.glyph(x, 14, SAVELOAD_COLON_V);
    c.number(x + DIGIT_W, 14, d.second % 100, 2);
    return std::min(c.n, cap);
}

// The draw callback of the row text objects. It returns at once when the screen is closed, because
// the preview it draws from is gone by then.
void saveload_row_draw(rend_obj* o)
{
    if (!o || !saveload)
        return;
    const int k = o->user[0];
    if (k < 0 || k >= SAVELOAD_SLOTS)
        return;
    if (o->slot && o->slot->texture && !rend_direct_on()) {
        rend_text none{};
        rend_text_draw(o, &none, 1);
    }
    const saveload_preview& p = saveload->preview[k];
    saveload_cell cells[SAVELOAD_CELLS];
    const int n = saveload_row_cells(k, p, cells, SAVELOAD_CELLS);
    if (tex_slot* sheet = saveload->para_tex) {
        // A local sprite that is never on the sprite list: it is set and drawn once per cell, so a
        // whole row of cells needs no sprites of its own.
        spr_entry s{};
        spr_reset(&s);
        s.in_use = 1;
        s.visible = 1;
        // Drawn straight to the screen, the cells take the row sprite's
        // place and brightness.
        if (rend_direct_on())
            s.parent = o->parent;
        else
            s.no_scaling = 1;  // the row's own pixels, whatever the window
        for (int i = 0; i < n; ++i) {
            const saveload_cell& c = cells[i];
            spr_set(&s, sheet, c.x, c.y, c.u, c.v, c.w, c.h, PRIO_TEXT);
            spr_draw(&s);
        }
    }
    const char* line = saveload_row_line(p);
    if (!p.exists) {
        menu_text_put(o, line, 21, 0, 200, 9, 160, 168, 192, 255);
        return;
    }
    // A damaged slot shows two lines in red tones, the general message and below it the kind of
    // damage. The detailed reason in p.why is not drawn.
    if (!p.ok) {
        menu_text_put(o, line, 21, 0, 200, 9, 255, 96, 96, 255);
        menu_text_put(o, save_damage_text(save_damage(p.damage)), 16, 1000, 200, 50, 255, 200, 200, 255);
        return;
    }
    menu_text_put(o, line, 21, 0, 200, 9, 255, 255, 255, 255);
}

// For a sound slot the answer points into p itself, so it is valid only as long as the preview is.
const char* saveload_row_line(const saveload_preview& p)
{
    if (!p.exists)
        return "データがありません";
    return p.ok ? p.name : "このデータは壊れています";
}

void saveload_ask()
{
    yesno_open_lines("", "既に使用中のＳＬＯＴですがよろしいですか？", nullptr, nullptr, nullptr);
}

void saveload_ask_close() { yesno_close(); }

namespace {

// The lit slot follows the group's current item.
void saveload_follow(saveload_t* s)
{
    // The current item's value is the slot number; no group or no current item gives -1, which
    // darkens all rows. The rows are recoloured only when the slot changes, and the sound plays
    // only on reaching a slot, not on leaving one.
    const hit_data* cur = s->group ? hit_cur_get(s->group) : nullptr;
    const int hovered = cur ? int(cur->value[0]) : -1;
    if (hovered != s->current) {
        if (hovered > 0)
            se_sys_play(1);
        s->current = hovered;
        saveload_row_set(hovered);
    }
}

}  // namespace

// One step per call. A chosen slot leaves the screen open for the caller to free, while cancelling
// frees it here; either way later calls do nothing.
void saveload_main()
{
    saveload_t* s = saveload;
    if (!s || saveload_result_no != SAVELOAD_RUNNING)
        return;
    switch (saveload_st) {
    case 0: {
        // Tested before decide, so cancel wins when both are pressed in one frame.
        if (g_BtnTrigger & BTN_CANCEL) {
            saveload_result_no = SAVELOAD_CANCELLED;
            se_sys_play(3);
            saveload_free();
            return;
        }
        // A click on a slot chooses that slot, even one the pointer reached
        // on this frame; else decide acts on the slot lit before.
        if (hit_click_take(s->group))
            saveload_follow(s);
        if ((g_BtnTrigger & BTN_DECIDE) && s->current > 0) {
            const saveload_preview& p = s->preview[s->current - 1];
            if (s->mode == 0 && (!p.exists || !p.ok)) {
                se_sys_play(2);  // an empty or damaged slot cannot be loaded
                return;
            }
            // Saving over an existing file asks first, and a damaged file counts as existing. An
            // empty slot has nothing to lose and is chosen straight away.
            if (s->mode == 1 && p.exists) {
                saveload_slot = s->current;
                se_sys_play(0);
                saveload_st = 1;
                return;
            }
            se_sys_play(0);
            saveload_slot = s->current;
            saveload_result_no = SAVELOAD_CHOSEN;
            return;
        }
        saveload_follow(s);
        break;
    }
    case 1:
        saveload_ask();
        saveload_st = 10;
        break;
    case 10: {
        // 1 is yes and keeps the slot set before the question; -1 is no and returns to choosing.
        // Any other answer means the question is still open, so the state stays.
        const int r = camp_cost_poll();
        if (r == 1)
            saveload_result_no = SAVELOAD_CHOSEN;
        else if (r == -1)
            saveload_st = 0;
        break;
    }
    case 100:
        if (g_BtnTrigger & BTN_DECIDE) {
            if (s->prompt)
                s->prompt->visible = 0;
            se_sys_play(0);
            saveload_st = 0;
        }
        break;
    case 1005:
        if (s->cover)
            s->cover->visible = 1;
        name_entry_main();
        if (name_entry.done == 1) {
            // The name goes to title_name as soon as the entry is done, since s->name is cleared
            // with the block.
            copy_text(title_name, s->name);
            saveload_st = 1010;
        }
        break;
    case 1010:
        if (s->cover)
            s->cover->visible = 0;
        saveload_st = 100;
        break;
    default:
        break;
    }
}

// Can be called twice: the second call finds the null pointer and returns. The result and the
// chosen slot survive it.
void saveload_free()
{
    if (!saveload)
        return;
    saveload_t& s = *saveload;
    // True when the name entry still writes into this block. It is ended before the buffer is
    // cleared, and what was typed so far is kept in title_name, even if the screen closes in the
    // middle of the entry.
    if (name_entry.output == s.name) {
        name_entry_end();
        copy_text(title_name, s.name);
    }
    yesno_close();
    if (s.group)
        hit_free(s.group);
    spr_clear(s.bg);
    spr_clear(s.prompt);
    spr_clear(s.cover);
    for (int k = 0; k < SAVELOAD_SLOTS; ++k) {
        spr_clear(s.row[k]);
        spr_clear(s.plate[k]);
        spr_clear(s.partner[k]);
        for (spr_entry* f : s.face[k])
            spr_clear(f);
        tex_free(s.partner_tex[k]);
        tex_free(s.hero_tex[k]);
        // The text objects are not freed here but marked for release through their own field.
        if (s.text[k])
            s.text[k]->release = 2;
    }
    tex_free(s.bg_tex);
    tex_free(s.ita_tex);
    tex_free(s.prompt_tex);
    tex_free(s.cover_tex);
    tex_free(s.face_tex);
    tex_free(s.para_tex);
    // The rows' lines loaded sheets of the bitmap fonts: leaving, release
    // them as every screen does, so the title gets back what it lent.
    vg_font_tex_free_all();
    // Comes last, because the calls above need the pointers held in the block.
    std::memset(&saveload_block, 0, sizeof saveload_block);
    saveload = nullptr;
}
