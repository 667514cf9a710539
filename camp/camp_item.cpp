// The items page.
#include "camp/camp_item.h"

#include <cstdio>

#include "app/hit.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "camp/camp_common.h"
#include "camp/camp_links.h"
#include "camp/camp_pages.h"
#include "camp/camp_rows.h"
#include "camp/camp_shell.h"
#include "flow/chr_prog.h"
#include "flow/gameflag_rec.h"
#include "flow/para2.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "menus/detail_win.h"
#include "menus/menu_common.h"
#include "app/vg_font.h"
#include "platform/input_words.h"

namespace {

// Shows the owned items as a grid of cells and lets the chosen character take an item or give it
// back. camp_item_init builds the character grid, then camp_item_chr_set lists the owned rows and
// camp_item_row_set draws them. On a decide, camp_item_main switches character or changes an
// item's holder in the save's table, recalculates and redraws. pg ties the steps together:
// camp_item_row_set works from the row list that cells_build left there, so the list must be built
// first.
constexpr int CELL_W = 136, CELL_H = 25, CELL_COLS = 5, CELL_X = 130, CELL_Y = 134;
// The holder's face inside a cell, and the room the name leaves it.
constexpr int FACE_DX = 112, FACE_DY = 1, FACE_SIZE = 23;
constexpr int NAME_DX = 4, NAME_DY = 3, NAME_CHARS = 6;

// row, state, plate and face are all indexed by cell, not by item row; row[i] leads from a cell to
// the table. Each has CAMP_ITEM_ROWS entries, enough for a save that owns every item.
struct item_page_t {
    int count;
    int row[CAMP_ITEM_ROWS];
    int state[CAMP_ITEM_ROWS];
    hit_mas* cells;  // "SCI"
    tex_slot* com_tex;  // CID_CHRSEL_STAT_COM
    spr_entry* plate[CAMP_ITEM_ROWS];
    spr_entry* face[CAMP_ITEM_ROWS];
    rend_obj* names;  // "r_item": every cell's item name
    spr_entry* names_spr;
    spr_entry* cursor;
    int hover_chr;
    // Holds a hotspot id, which is an item row and not a cell index; -1 means none.
    int hover_cell;
};
item_page_t pg;

// The one way into the item table here. It answers null without a save or for a row outside
// 0..230, so callers test the pointer.
item_tbl_row* item_row(int n)
{
    if (!save_rec || n < 0 || n >= CAMP_ITEM_ROWS)
        return nullptr;
    return &save_rec->item_tbl[n];
}

void cells_free()
{
    camp_group_free(pg.cells);
}

// The cell list: every owned row of the item table, in table order.
void cells_build()
{
    // The list is rebuilt whenever the character changes, so the former group has to go first.
    cells_free();
    pg.count = 0;
    // Packs the owned rows together: if rows 0, 3 and 7 are owned, row[] starts 0, 3, 7 and count
    // is 3.
    for (int n = 0; n < CAMP_ITEM_ROWS; ++n)
        if (const item_tbl_row* r = item_row(n); r && r->owned != 0)
            pg.row[pg.count++] = n;
    // Asks for at least one place, so a save without items still gets a group, just with no cells
    // in it.
    pg.cells = hit_new(pg.count > 0 ? pg.count : 1, nullptr);
    if (!pg.cells)
        return;
    // Rounds up to whole rows: 11 items give (11 + 4) / 5 = 3, and none give 0.
    const int rows = (pg.count + CELL_COLS - 1) / CELL_COLS;
    hit_grid_set(pg.cells, pg.count, CELL_COLS, rows, 0, 0, "SCI");
    for (int i = 0; i < pg.count; ++i) {
        char name[HIT_NAME];
        std::snprintf(name, sizeof name, "SCI_%d", pg.row[i]);
        // Cell 7 is column 2, row 1, so x = 130 + 272 = 402 and y = 134 + 25 = 159.
        // camp_item_row_set repeats this sum for plates and faces, so the two must change
        // together.
        const int x = CELL_X + CELL_W * (i % CELL_COLS), y = CELL_Y + CELL_H * (i / CELL_COLS);
        if (hit_data* item = hit_add(pg.cells, nullptr, uint32_t(pg.row[i]), x, y, CELL_W, CELL_H, name, 0, 0, 0,
                                     0, uint32_t(pg.row[i]), 0, 0, 0)) {
            item->column = i % CELL_COLS;
            item->row = i / CELL_COLS;
        }
        ++pg.cells->grid_items;
    }
    hit_grid_link(pg.cells);
    pg.cells->active = 1;
}

// The names of the listed items, each in its cell, from the cells' origin.
void names_draw_cb(rend_obj* o)
{
    if (!camp_text_clear(o))
        return;
    camp_text_style style{NAME_CHARS, 17, 20, 90};
    style.font = vg_font20;
    // Positions leave out CELL_X and CELL_Y because camp_item_row_set places the whole text sprite
    // there.
    for (int i = 0; i < pg.count; ++i)
        camp_text_run(o, camp_item_cell_name(i), CELL_W * (i % CELL_COLS) + NAME_DX,
                      CELL_H * (i / CELL_COLS) + NAME_DY, style);
}

void view_twice()
{
    camp_chr_view();
    camp_chr_view();
}

// Recalculates the character first and then runs hensei_calc for the save's lead, whichever
// character was changed.
void recalc(int chr_id)
{
    chr_cap_calc_id(chr_id);
    if (save_rec)
        hensei_calc(save_rec->lead);
}

}  // namespace

// Scans the whole table on each call, as no count is stored. Asked for 0, it counts the owned
// items that have no holder.
int camp_item_held_count(int c)
{
    int n = 0;
    for (int i = 0; i < CAMP_ITEM_ROWS; ++i)
        if (const item_tbl_row* r = item_row(i); r && r->owned != 0 && r->chr_id == c)
            ++n;
    return n;
}

// An item held by someone else passes straight to the chosen character, since the new holder
// overwrites the old one. Only the table changes here; the caller recalculates and redraws.
int camp_item_toggle(int n)
{
    item_tbl_row* r = item_row(n);
    if (!r || r->owned == 0 || !camp_work)
        return 0;
    const int c = camp_work->chosen;
    if (c < 1)
        return 0;
    // Taking back is tested before the limit, so a character already holding three items can still
    // give one up.
    if (r->chr_id == c) {
        r->chr_id = 0;
        return 1;
    }
    if (camp_item_held_count(c) >= CAMP_ITEM_PER_CHR)
        return 0;
    r->chr_id = c;
    return 1;
}

int camp_item_cell_count() { return pg.count; }
hit_mas* camp_item_cells() { return pg.cells; }
int camp_item_cell_row(int i) { return i >= 0 && i < pg.count ? pg.row[i] : -1; }
int camp_item_cell_state(int i) { return i >= 0 && i < pg.count ? pg.state[i] : -1; }

// The text lives in one static buffer that the next call overwrites, so use or copy it before
// asking for another cell.
const char* camp_item_cell_name(int i)
{
    // The item table's row n is the master file's item row n.
    static char name[sizeof para2_item::name + 1];
    name[0] = 0;
    if (i >= 0 && i < pg.count) {
        const para2_item& r = para2_item_get(pg.row[i]);
        // The precision stops the copy at the field's size even if the name fills it without a
        // terminator; the buffer is one byte longer to hold the end mark.
        std::snprintf(name, sizeof name, "%.*s", int(sizeof r.name), r.name);
    }
    return name;
}

spr_entry* camp_item_cell_face(int i) { return i >= 0 && i < pg.count ? pg.face[i] : nullptr; }

void camp_item_row_set()
{
    const int c = camp_work ? camp_work->chosen : 0;
    for (int i = 0; i < pg.count; ++i) {
        const item_tbl_row* r = item_row(pg.row[i]);
        // With no character chosen c is 0, the same value as an item without a holder; the test
        // for c > 0 keeps such items from showing as held.
        pg.state[i] = !r || r->owned == 0 ? 0 : (c > 0 && r->chr_id == c ? 2 : 1);
        if (!pg.plate[i])
            pg.plate[i] = spr_new();
        if (spr_entry* s = pg.plate[i]) {
            // The state picks the strip of the sheet: state 2 starts at 25 * 2 = 50.
            spr_set(s, pg.com_tex, CELL_X + CELL_W * (i % CELL_COLS), CELL_Y + CELL_H * (i / CELL_COLS), 0,
                    CELL_H * pg.state[i], CELL_W, CELL_H, 12);
            s->visible = 1;
        }
        const int holder = r ? int(r->chr_id) : 0;
        // The holder's id indexes face_tex, so it must lie below CAMP_LIST_MAX; for any other
        // value the cell shows no face.
        if (holder > 0 && holder < CAMP_LIST_MAX && camp_work) {
            if (spr_entry* f = camp_spr_ensure(pg.face[i])) {
                spr_set(f, camp_work->face_tex[holder], CELL_X + CELL_W * (i % CELL_COLS) + FACE_DX,
                        CELL_Y + CELL_H * (i / CELL_COLS) + FACE_DY, 0, 0, 46, 46, 13);
                // The full 46 x 46 face is the source, and the sprite is then drawn at half that
                // size.
                f->w = f->h = FACE_SIZE;
                f->visible = 1;
            }
        } else {
            // Removes the face left from an earlier holder.
            menu_hide(pg.face[i]);
        }
    }
    // Hides sprites left over from a longer list.
    for (int i = pg.count; i < CAMP_ITEM_ROWS; ++i) {
        menu_hide(pg.plate[i]);
        menu_hide(pg.face[i]);
    }
    camp_rend_ensure(pg.names, 1024, 1024, "r_item", &pg, names_draw_cb);
    if (spr_entry* s = camp_spr_ensure(pg.names_spr)) {
        spr_set(s, pg.names ? pg.names->slot : nullptr, CELL_X, CELL_Y, 0, 0, 1024, 1024, 13);
        s->visible = pg.names && pg.count > 0 ? 1 : 0;
    }
}

// Rebuilds the cells but does not redraw plates, faces or names, so its callers follow it with
// camp_item_row_set.
void camp_item_chr_set(int c)
{
    camp_work_t* w = camp_work;
    if (!w)
        return;
    w->chosen = c;
    w->selected = c;
    camp_list_mark(c);
    camp_party_badge_set();
    cells_build();
    camp_chr_view();
}

void camp_item_init()
{
    camp_work_t* w = camp_work;
    if (!w || !save_rec)
        return;
    pg = item_page_t{};
    pg.hover_chr = pg.hover_cell = -1;
    camp_panel_show("CID_CHRSEL_WIN_STAT_WAZA");
    // Something must be chosen before the cells are drawn, so a missing choice becomes the save's
    // lead.
    if (w->chosen < 1)
        w->chosen = save_rec->lead;
    pg.com_tex = tex_load("CID_CHRSEL_STAT_COM");
    int list[CAMP_LIST_MAX + 1];
    const int n = camp_v2 ? nakama_list_get2_v2(list) : nakama_list_get2_base(list);
    w->chr_count = 0;
    for (int i = 0; i < n && w->chr_count < CAMP_LIST_MAX; ++i)
        w->chr_list[w->chr_count++] = list[i];
    para_rows_clear();
    camp_grid_build(w->chr_list, w->chr_count, 133, 24);
    camp_item_chr_set(w->chosen);
    camp_item_row_set();
}

void camp_item_main()
{
    camp_work_t* w = camp_work;
    if (!w || !save_rec)
        return;
    if (g_BtnTrigger & BTN_CANCEL) {
        camp_sel_return();
        return;
    }
    const int chr = camp_grid_hover();
    const int cell = camp_hover_id(pg.cells);
    if (g_BtnTrigger & BTN_DECIDE) {
        if (chr > 0) {
            camp_se(0);
            // Must run before the switch, while w->chosen is still the character being left.
            recalc(w->chosen);
            camp_item_chr_set(chr);
            camp_item_row_set();
            view_twice();
            return;
        }
        if (cell >= 0) {
            // cell is the item row itself and goes to the table unconverted. A refusal plays its
            // sound and leaves the page as it was.
            if (!camp_item_toggle(cell)) {
                camp_se(2);
                return;
            }
            recalc(w->chosen);
            camp_item_row_set();
            view_twice();
            camp_se(0);
            return;
        }
    }
    if (camp_grid_hover_changed(chr, pg.hover_chr) && chr >= 0)
        camp_chr_view();
    // Sounds and help react only to a change of cell, so resting on one does not repeat them.
    if (cell != pg.hover_cell) {
        pg.hover_cell = cell;
        if (cell >= 0)
            camp_se(1);
        else
            camp_help_hide();
    }
}

// The names object is not deleted here; its release field is set to 2 and the wipe of pg then
// drops the pointer.
void camp_item_exit()
{
    cells_free();
    for (spr_entry*& s : pg.plate)
        spr_clear(s);
    for (spr_entry*& s : pg.face)
        spr_clear(s);
    spr_clear(pg.names_spr);
    if (pg.names)
        pg.names->release = 2;
    tex_free(pg.com_tex);
    pg = item_page_t{};
    chr_view_close_all();
    camp_grid_hide();
}
