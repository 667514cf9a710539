// The weapons page.
#include "camp/camp_buki.h"

#include <cstdio>
#include <cstring>

#include "app/hit.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/tate_bar.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "camp/camp_common.h"
#include "camp/camp_links.h"
#include "camp/camp_pages.h"
#include "camp/camp_shell.h"
#include "flow/chr_make.h"
#include "flow/chr_prog.h"
#include "flow/gameflag_rec.h"
#include "flow/item.h"
#include "flow/menu_shell.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "menus/detail_win.h"
#include "platform/input_words.h"

namespace {

// Runs the camp page on which the selected character puts on and takes off items. camp_buki_init
// builds the hit groups and sprites, camp_buki_main handles one frame of input, and camp_buki_exit
// frees what the visit made. The choices in keep outlive a visit, while pg holds only the present
// one. Changes are written to keep first; camp_buki_list_set then sorts item_list_sorted and
// rebuilds the rows, and the buttons and scroll bar are set after it because they read what it
// corrected.
constexpr int ROW_X = 512, ROW_Y = 144, ROW_W = 324, ROW_H = 20;
constexpr int FACE = 48, GRID_X = 268, GRID_Y = 14;
// The compare faces stand under the item window (248 x 256 at (858, 142)),
// which would cover them at y 334.
constexpr int ITEM_WIN_X = 858, ITEM_WIN_Y = 142, ITEM_WIN_H = 256;
constexpr int CMP_X = ITEM_WIN_X, CMP_Y = ITEM_WIN_Y + ITEM_WIN_H + 10, CMP_FACE = 32, CMP_COLS = 7;
// keep.key starts at 0, which is none of these, so no sort button is lit until one has been
// chosen.
constexpr int SORT_KEYS[3] = {1, 3, 5};
constexpr int COUNT_DIGITS = 3;

// Each list opens with 0, the filter that type_ok accepts for every character and that an
// unsuitable choice falls back to.
const int FILTER0[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12};
const int FILTER1[] = {0, 1, 13, 14};
const int FILTER2[] = {0, 15, 16, 17};
const int FILTER3[] = {0, 18};
const int FILTER4[] = {0, 19};
struct filter_row {
    const int* types;
    int n;
};
// Indexed by slot. The counts are written by hand and must match the arrays above; none may exceed
// the 11 entries of pg.type_btn.
const filter_row FILTERS[5] = {{FILTER0, 11}, {FILTER1, 4}, {FILTER2, 4}, {FILTER3, 2}, {FILTER4, 2}};

const camp_frame_place FRAMES[3] = {{262, 8, 156, 540}, {490, 8, 614, 642}, {498, 10, 346, 558}};

// Kept while the camp is open; the camp's opening resets it.
struct buki_keep_t {
    int cmd = BUKI_CMD_FIRST;
    int key = 0;
    // Filter and scroll position are kept per slot, so returning to a slot finds its own again.
    // They may have gone stale by then: camp_buki_list_set checks the filter of slots 0 to 2, and
    // rows_build the position.
    int filter[5] = {};
    int first[5] = {};
};
buki_keep_t keep;

// Assigning buki_page_t{} sets the hovers to -1 and zeroes all that has no initialiser, so
// pointers start null. It frees nothing: whatever the pointers hold must be released first, as
// camp_buki_exit does.
struct buki_page_t {
    int hover_chr = -1, hover_cmd = -1, hover_sort = -1, hover_type = -1, hover_row = -1;
    // The full item id of the hovered row, 0 when there is none; buki_view compares records only
    // when it is set.
    uint32_t hover_item;
    // Rows of the sorted list now on view, from 0 to BUKI_ROWS; fewer when the list ends early.
    int shown;
    int cmp_count;
    int cmp_chr[BUKI_CMP_MAX];
    // -1 when the character cannot wear the item, 4 when the character owns the entry, else the
    // answer of buki_cmp. An arrow shows only above 0.
    int cmp_mark[BUKI_CMP_MAX];
    hit_mas* cmds;   // "MCP"
    hit_mas* sorts;  // "SMT"
    hit_mas* types;  // "SIT"
    hit_mas* rows;   // "ICP"
    rend_obj* obj;   // "r_name"
    tex_slot* frame_tex[3];
    tex_slot* icon_tex;   // CID_TEX_ICON_MARK
    tex_slot* maru_tex;   // CID_TEX_ICON_MARU
    tex_slot* setu_tex;   // CID_TEX_ICON_MARK_SETU
    tex_slot* sort_tex;   // CID_TEX_SORT_BG
    tex_slot* mark_tex;   // CID_TEX_ITEM_MARK
    tex_slot* kaz_tex;    // CID_CHRSEL_STAT_KAZ
    spr_entry* frame[3];
    spr_entry* list_bg;
    spr_entry* obj_spr;
    spr_entry* maru[BUKI_CMDS + 1];
    spr_entry* icon[BUKI_CMDS + 1];
    spr_entry* cmd_hilite[2];
    spr_entry* sort_btn[3];
    spr_entry* sort_label[3];
    spr_entry* sort_hilite;
    spr_entry* type_btn[11];
    spr_entry* type_hilite;
    spr_entry* row_cursor;
    spr_entry* row_icon[BUKI_ROWS];
    spr_entry* row_face[BUKI_ROWS];
    spr_entry* row_digit[BUKI_ROWS][COUNT_DIGITS];
    spr_entry* row_mark[BUKI_ROWS];
    spr_entry* cmp_face[BUKI_CMP_MAX];
    spr_entry* cmp_arrow[BUKI_CMP_MAX];
    spr_entry* chr_cursor;
};
buki_page_t pg;

// Does no range check: a command outside the page gives a slot below 0 or above 4, which callers
// must test or pass through cmd_index.
int slot_of(int cmd) { return cmd - BUKI_CMD_FIRST; }
// Falls back to 0 for a foreign command, so that the result can always index the five-entry arrays
// of keep.
int cmd_index(int cmd)
{
    const int s = slot_of(cmd);
    return s >= 0 && s <= 4 ? s : 0;
}
int selected() { return camp_work ? camp_work->selected : 0; }

const filter_row& filters_of(int slot) { return FILTERS[slot >= 0 && slot <= 4 ? slot : 0]; }

// Filter 0 passes for everyone. Slot 1 needs two answers, that the character may use the slot at
// all and that the type suits; the other slots ask buki_slot_type_ok.
bool type_ok(int chr, int type, int slot)
{
    if (type == 0)
        return true;
    if (slot == 1)
        return buki_sub_ok(chr) && buki_sub_type_ok(chr, type);
    return buki_slot_type_ok(chr, type, slot) != 0;
}

// The worn item of a slot compared by its forged flag and row.
uint32_t item_key(uint32_t id) { return id & (ITEM_FORGED | 0xfff); }

void text_run(rend_obj* o, const char* text, int x, int y, spr_rgba colour)
{
    camp_text_style style{11, 19, 20, 95, colour.r, colour.g, colour.b, colour.a};
    style.font = vg_font20;  // the 16-pixel font when there is none
    camp_text_run(o, text, x, y, style);
}

// The character whose items are written in green: the one under the cursor, or the selected one
// when none is.
int wearer_ref()
{
    return pg.hover_chr > 0 ? pg.hover_chr : selected();
}

// Writes the names of the visible rows into the picture. It reads item_list_sorted when it is
// called, not when the rows were built, so keep.first and pg.shown must fit the list by then;
// rows_build sees to that after each sort.
void row_draw_cb(rend_obj* o)
{
    if (!o)
        return;
    rend_text none{};
    rend_text_draw(o, &none, 1);
    const int first = keep.first[cmd_index(keep.cmd)];
    for (int k = 0; k < pg.shown; ++k) {
        const item_list_ent& e = item_list_sorted.ent[first + k];
        const char* name = item_name_get(item_key(e.item_id));
        // White for an item with no owner, green for one owned by the reference character, grey
        // for one that someone else owns.
        const spr_rgba colour = e.owner == 0               ? spr_rgba{255, 255, 255, 255}
                                : e.owner == wearer_ref() ? spr_rgba{128, 255, 128, 255}
                                                          : spr_rgba{192, 192, 192, 255};
        // The y is within the picture, whose sprite stands at ROW_Y, so row k lines up with its
        // icon at ROW_Y + 20 * k.
        text_run(o, name, 20, ROW_H * k, colour);
    }
}

void rows_draw()
{
    const int first = keep.first[cmd_index(keep.cmd)];
    for (int k = 0; k < BUKI_ROWS; ++k) {
        // Sprites are kept between lists, so rows past the end of a shorter list must be hidden or
        // they would show the previous one.
        if (k >= pg.shown) {
            menu_hide(pg.row_icon[k]);
            menu_hide(pg.row_face[k]);
            menu_hide(pg.row_mark[k]);
            for (spr_entry* d : pg.row_digit[k])
                menu_hide(d);
            continue;
        }
        const item_list_ent& e = item_list_sorted.ent[first + k];
        const int y = ROW_Y + ROW_H * k;
        const int n = item_icon_get(item_key(e.item_id));
        if (spr_entry* s = camp_spr_ensure(pg.row_icon[k])) {
            // Icons lie eight to a line from the sixth line down: n = 10 is cut from x 40, y 120.
            spr_set(s, pg.mark_tex, ROW_X, y, 20 * (n % 8), 20 * (n / 8 + 5), 20, 20, 13);
            s->visible = 1;
        }
        if (spr_entry* s = camp_spr_ensure(pg.row_face[k])) {
            const int o = e.owner;
            // The owner is checked before it indexes face_tex; owner 0 gives no texture, and the
            // sprite is hidden below.
            spr_set(s, camp_work && o > 0 && o < CAMP_LIST_MAX ? camp_work->face_tex[o] : nullptr, ROW_X + 242, y, 0,
                    0, 46, 46, 13);
            // The 46 x 46 cut of the face is shrunk to the row's height.
            s->w = s->h = 20;
            s->visible = o > 0 ? 1 : 0;
        }
        // Held to 0 to 999, since there are three digit sprites. Digits go from the units
        // leftwards.
        int v = e.count < 0 ? 0 : e.count > 999 ? 999 : e.count, x = ROW_X + 276;
        for (int d = 0; d < COUNT_DIGITS; ++d) {
            spr_entry* s = camp_spr_ensure(pg.row_digit[k][d]);
            if (!s)
                continue;
            // Hides leading zeros but never the units: 120 draws 0, 2, 1 at x 788, 776 and 764, 5
            // draws one digit, and 0 draws a single 0.
            if (d > 0 && v == 0) {
                s->visible = 0;
                continue;
            }
            spr_set(s, pg.kaz_tex, x, y, 0, 24 * (v % 10), 12, 20, 13);
            s->visible = 1;
            v /= 10;
            x -= 12;
        }
        if (spr_entry* s = camp_spr_ensure(pg.row_mark[k])) {
            spr_set(s, pg.kaz_tex, ROW_X + 288, y, 0, 336, 20, 20, 13);
            s->visible = 1;
        }
    }
    // The names are in a picture of their own, so moving the sprites does not change them; this
    // asks for a redraw.
    if (pg.obj)
        pg.obj->dirty = 1;
}

// Fits the scroll position to the sorted list, then remakes the hit group and draws the rows. It
// has to follow every sort, as the length of the list may have changed.
void rows_build()
{
    camp_group_free(pg.rows);
    const int ci = cmd_index(keep.cmd);
    const int count = item_list_sorted.count;
    int& first = keep.first[ci];
    // Keeps the last page full: a list two longer than BUKI_ROWS can start at entry 2 at most, and
    // a list shorter than BUKI_ROWS starts at 0. The reference writes the corrected value back to
    // keep.
    if (count - first < BUKI_ROWS)
        first = count - BUKI_ROWS > 0 ? count - BUKI_ROWS : 0;
    if (first < 0)
        first = 0;
    pg.shown = count - first < BUKI_ROWS ? count - first : BUKI_ROWS;
    pg.rows = hit_new(BUKI_ROWS, nullptr);
    if (pg.rows) {
        // An empty list still gets a grid of one row, though no item is added to it.
        hit_grid_set(pg.rows, pg.shown > 0 ? pg.shown : 1, 1, pg.shown > 0 ? pg.shown : 1, 0, 0, "ICP");
        for (int k = 0; k < pg.shown; ++k) {
            char name[HIT_NAME];
            std::snprintf(name, sizeof name, "ICP_%d", k);
            // The hit id is the row on the screen, not the entry in the list; camp_buki_row_item
            // adds the scroll position.
            if (hit_data* item = hit_add(pg.rows, nullptr, uint32_t(k), ROW_X, ROW_Y + ROW_H * k, ROW_W, ROW_H, name, 0,
                                         0, 0, 0, uint32_t(k), 0, 0, 0)) {
                item->column = 0;
                item->row = k;
            }
            ++pg.rows->grid_items;
        }
        hit_grid_link(pg.rows);
        pg.rows->active = 1;
    }
    rows_draw();
}

void cmp_hide()
{
    pg.cmp_count = 0;
    for (spr_entry* s : pg.cmp_face)
        menu_hide(s);
    for (spr_entry* s : pg.cmp_arrow)
        menu_hide(s);
}

void grid_build()
{
    camp_grid_build(camp_work->chr_list, camp_work->chr_count, GRID_X, GRID_Y, camp_cell{FACE, FACE, 3});
}

// After a sort or scroll the same row holds another item, so the old hover must go with its window
// and faces. With hover_row at -1, camp_buki_main takes the row under the cursor as newly hovered
// in a later frame.
void hover_clear()
{
    pg.hover_row = -1;
    pg.hover_item = 0;
    menu_hide(pg.row_cursor);
    item_view_close();
    cmp_hide();
}

// The character detail window: the hovered character (the selected one
// when none is), compared with a copy of its record that wears the hovered
// item in the current slot while a row is hovered.
void buki_view()
{
    camp_work_t* w = camp_work;
    const int slot = slot_of(keep.cmd);
    // Slot 4 has no equipment dword in the record, so there is nothing to try on; the plain
    // character view is shown, as when no row is hovered.
    if (!w || !save_rec || pg.hover_item == 0 || slot < 0 || slot > 3) {
        camp_chr_view();
        return;
    }
    const int id = w->hover_chr > 0 ? w->hover_chr : w->chosen;
    const chr_rec* rec = chr_rec_get(id);
    if (!rec) {
        camp_chr_view();
        return;
    }
    // Static, so the address passed to chr_view_open stays valid after this function returns. The
    // next call overwrites it.
    static chr_rec copy;
    copy = *rec;
    // Only the copy wears the item, and its figures are worked out anew below; the character's own
    // record keeps its equipment.
    copy.equip[slot] = item_key(pg.hover_item);
    chr_rec_calc(&copy);
    chr_cap_calc(&copy);
    hensei_calc(save_rec->lead);
    chr_view_open(0, id, 0, 0, 100, 0, &copy);
}

// The list comes first because it may reset the filter and scroll position that the buttons and
// bar show. The hover is cleared before buki_view, which would otherwise compare with the old
// item.
void rebuild_all()
{
    camp_buki_list_set(keep.cmd);
    camp_buki_btn_set();
    camp_buki_bar_set();
    hover_clear();
    buki_view();
}

}  // namespace

void camp_buki_reset() { keep = buki_keep_t{}; }

// A negative position becomes 0 here, and one too far down is pulled back by rows_build through
// camp_buki_list_set.
void camp_buki_scroll_to(int first)
{
    keep.first[cmd_index(keep.cmd)] = first < 0 ? 0 : first;
    camp_buki_list_set(keep.cmd);
    hover_clear();
    buki_view();
}

int camp_buki_cmd() { return keep.cmd; }
int camp_buki_slot() { return slot_of(keep.cmd); }
int camp_buki_key() { return keep.key; }
int camp_buki_filter() { return keep.filter[cmd_index(keep.cmd)]; }
int camp_buki_first() { return keep.first[cmd_index(keep.cmd)]; }
int camp_buki_shown() { return pg.shown; }
hit_mas* camp_buki_rows() { return pg.rows; }
hit_mas* camp_buki_cmds() { return pg.cmds; }
hit_mas* camp_buki_sorts() { return pg.sorts; }
hit_mas* camp_buki_types() { return pg.types; }
int camp_buki_cmp_mark(int i) { return i >= 0 && i < pg.cmp_count ? pg.cmp_mark[i] : 0; }
int camp_buki_cmp_chr(int i) { return i >= 0 && i < pg.cmp_count ? pg.cmp_chr[i] : 0; }

// Turns a row on the screen into its item id, or 0 for a row not on view. The id comes with all
// its bits, so callers mask it with item_key before comparing or equipping.
uint32_t camp_buki_row_item(int row)
{
    if (row < 0 || row >= pg.shown)
        return 0;
    return item_list_sorted.ent[keep.first[cmd_index(keep.cmd)] + row].item_id;
}

// Hands out a pointer to a constant table, valid for the whole run; the caller must not free it.
int camp_buki_filters(const int** types)
{
    const filter_row& f = filters_of(slot_of(keep.cmd));
    *types = f.types;
    return f.n;
}

// Selects the character and remakes the item list, but leaves the rows as they were. The callers
// here go on to camp_buki_list_set, directly or through rebuild_all, to sort and show it.
void camp_buki_chr_set(int chr)
{
    if (!camp_work)
        return;
    camp_work->selected = chr;
    camp_work->chosen = chr;
    camp_grid_mark(chr);
    item_list_make();
}

// Lights the button that matches keep.cmd, so keep.cmd must be set before the call, as
// camp_buki_list_set does.
void camp_buki_cmd_set(int cmd)
{
    const int cur = keep.cmd;
    for (int k = 0; k < BUKI_CMDS; ++k) {
        const int id = BUKI_CMD_FIRST + k, x = 502 + 72 * k, y = 16;
        const int s = id == cur ? 1 : 0;
        // The second command is dimmed for a character that buki_sub_ok turns down;
        // camp_buki_cmd_decide refuses it by the same test.
        const bool dim = id == BUKI_CMD_FIRST + 1 && !buki_sub_ok(selected());
        if (spr_entry* m = camp_spr_ensure(pg.maru[k])) {
            spr_set(m, pg.maru_tex, x + 4, y, 64 * s, 128, 64, 64, 10);
            m->visible = 1;
        }
        if (spr_entry* ic = camp_spr_ensure(pg.icon[k])) {
            // Ten icons to a line, each plain line followed by its lit one: id 12 when current is
            // cut from x 96, y 144.
            spr_set(ic, pg.icon_tex, x + 12, y + 8, 48 * (id % 10), 48 * (2 * (id / 10) + s), 48, 48, 11);
            ic->colour = dim ? spr_rgba{64, 64, 64, 255} : spr_rgba{255, 255, 255, 255};
            ic->visible = 1;
        }
    }
    (void)cmd;
}

// Makes the command current, then corrects the filter, sorts and builds the rows, in that order:
// the sort uses the filter, and the rows use the sorted list. A command whose slot is not 0 to 4
// changes nothing.
void camp_buki_list_set(int cmd)
{
    const int s = slot_of(cmd);
    if (s < 0 || s > 4)
        return;
    keep.cmd = cmd;
    const int ci = cmd_index(cmd);
    const int chr = selected();
    int& f = keep.filter[ci];
    // A filter chosen for one character may not suit the next, so it goes back to 0. Slots 3 and 4
    // keep theirs without a test.
    if (s == 0 || s == 2) {
        if (!type_ok(chr, f, s))
            f = 0;
    } else if (s == 1) {
        if (!buki_sub_ok(chr) || !buki_sub_type_ok(chr, f))
            f = 0;
    }
    item_list_sort(s, keep.key, f, chr);
    rows_build();
    camp_buki_cmd_set(cmd);
    pg.hover_row = -1;
    pg.hover_item = 0;
    cmp_hide();
}

// Rebuilds the sort and filter buttons. The old groups are freed first, since the number of
// filters changes with the slot. The hit ids are the sort key and the item type themselves, which
// camp_buki_main passes straight to the decide functions.
void camp_buki_btn_set()
{
    camp_group_free(pg.sorts);
    camp_group_free(pg.types);
    pg.sorts = hit_new(3, nullptr);
    if (pg.sorts) {
        hit_grid_set(pg.sorts, 3, 3, 1, 0, 0, "SMT");
        for (int k = 0; k < 3; ++k) {
            const int key = SORT_KEYS[k], x = 506 + 56 * k;
            char name[HIT_NAME];
            std::snprintf(name, sizeof name, "SMT_%d", k);
            if (hit_data* item = hit_add(pg.sorts, nullptr, uint32_t(key), x, 94, 56, 24, name, 0, 0, 0, 0,
                                         uint32_t(key), 0, 0, 0)) {
                item->column = k;
                item->row = 0;
            }
            ++pg.sorts->grid_items;
            const int s = key == keep.key ? 1 : 0;
            if (spr_entry* b = camp_spr_ensure(pg.sort_btn[k])) {
                spr_set(b, pg.sort_tex, x, 94, 64 * s, 0, 56, 24, 12);
                b->visible = 1;
            }
            if (spr_entry* l = camp_spr_ensure(pg.sort_label[k])) {
                // Labels are 20 apart by key, with the lit ones 64 to the right: key 3 when lit is
                // cut from x 64, y 92.
                spr_set(l, pg.sort_tex, x, 96, 64 * s, 32 + 20 * key, 56, 18, 13);
                l->visible = 1;
            }
        }
        hit_grid_link(pg.sorts);
        pg.sorts->active = 1;
    }
    const int slot = slot_of(keep.cmd);
    const filter_row& fr = filters_of(slot);
    pg.types = hit_new(fr.n, nullptr);
    if (pg.types) {
        hit_grid_set(pg.types, fr.n, fr.n, 1, 0, 0, "SIT");
        for (int k = 0; k < fr.n; ++k) {
            const int type = fr.types[k], x = 506 + 20 * k;
            char name[HIT_NAME];
            std::snprintf(name, sizeof name, "SIT_%d", k);
            if (hit_data* item = hit_add(pg.types, nullptr, uint32_t(type), x, 120, 20, 20, name, 0, 0, 0, 0,
                                         uint32_t(type), 0, 0, 0)) {
                item->column = k;
                item->row = 0;
            }
            ++pg.types->grid_items;
            const bool cur = type == keep.filter[cmd_index(keep.cmd)];
            if (spr_entry* b = camp_spr_ensure(pg.type_btn[k])) {
                // Lit icons stand five lines below the plain ones: type 12 is cut from x 80, y 20,
                // or y 120 when it is the current filter.
                spr_set(b, pg.mark_tex, x, 120, 20 * (type % 8), 20 * (type / 8 + (cur ? 5 : 0)), 20, 20, 12);
                // Unsuitable types are dimmed but can still be clicked; camp_buki_filter_decide
                // then refuses them.
                b->colour = type != 0 && !type_ok(selected(), type, slot) ? spr_rgba{64, 64, 64, 255}
                                                                           : spr_rgba{255, 255, 255, 255};
                b->visible = 1;
            }
        }
        // A slot with few types would otherwise keep showing buttons left by one with more.
        for (int k = fr.n; k < 11; ++k)
            menu_hide(pg.type_btn[k]);
        hit_grid_link(pg.types);
        pg.types->active = 1;
    }
}

// Must follow camp_buki_list_set, as it takes the length of the sorted list and the corrected
// scroll position.
void camp_buki_bar_set()
{
    const int count = item_list_sorted.count;
    menu_list.x = 815;
    menu_list.y = 142;
    menu_list.height = 488;
    menu_list.visible = BUKI_ROWS;
    // The total counts scroll positions, not items: 30 items give 7, and 24 or fewer give 1.
    menu_list.total = count - 23 > 1 ? count - 23 : 1;
    menu_list.pos = keep.first[cmd_index(keep.cmd)];
    menu_list.priority = 15;
    menu_scroll_bar_set();
}

// Takes an index into the sorted list, not a row on the screen. It hides the old faces first, so
// an index out of range leaves none showing.
void camp_buki_cmp_set(int entry)
{
    cmp_hide();
    if (entry < 0 || entry >= item_list_sorted.count || !camp_work)
        return;
    const item_list_ent& e = item_list_sorted.ent[entry];
    const uint32_t id = item_key(e.item_id);
    const int slot = slot_of(keep.cmd);
    pg.cmp_count = camp_work->chr_count < BUKI_CMP_MAX ? camp_work->chr_count : BUKI_CMP_MAX;
    for (int i = 0; i < pg.cmp_count; ++i) {
        const int c = camp_work->chr_list[i];
        pg.cmp_chr[i] = c;
        int mark = -1;
        // Owning the entry is tested before buki_cmp is asked, so that an owner gets mark 4 and
        // not a comparison.
        if (buki_equip_ok(id, c, slot))
            mark = e.owner == c ? 4 : buki_cmp(id, c, slot);
        pg.cmp_mark[i] = mark;
        // Face 9 falls in column 2 of the second line, at x 922, y 440.
        const int x = CMP_X + CMP_FACE * (i % CMP_COLS), y = CMP_Y + CMP_FACE * (i / CMP_COLS);
        if (spr_entry* f = camp_spr_ensure(pg.cmp_face[i])) {
            spr_set(f, c > 0 && c < CAMP_LIST_MAX ? camp_work->face_tex[c] : nullptr, x, y, 0, 0, 46, 46, 14);
            f->w = f->h = CMP_FACE;
            f->colour = mark < 0 ? spr_rgba{64, 64, 64, 255} : spr_rgba{255, 255, 255, 255};
            f->visible = 1;
        }
        if (spr_entry* a = camp_spr_ensure(pg.cmp_arrow[i])) {
            // Marks 1 to 4 pick arrows 16 apart, from x 160 to x 208. The bound keeps the cut in
            // range for marks of 0 or less, whose sprite is hidden.
            spr_set(a, pg.mark_tex, x, y - 6, 160 + 16 * (mark > 0 ? mark - 1 : 0), 200, 16, 32, 15);
            a->visible = mark > 0 ? 1 : 0;
        }
    }
}

// Records the hovered row and its item, then opens the item window and the faces; a negative row
// closes both. buki_view has to be called after it, since that reads pg.hover_item.
void camp_buki_row_hover(int row)
{
    pg.hover_row = row;
    pg.hover_item = row >= 0 ? camp_buki_row_item(row) : 0;
    if (row < 0) {
        item_view_close();
        cmp_hide();
        return;
    }
    item_view_open(int(item_key(pg.hover_item)), ITEM_WIN_X, ITEM_WIN_Y, 20, 0, 0, nullptr);
    camp_buki_cmp_set(keep.first[cmd_index(keep.cmd)] + row);
}

// Toggles the item of a row on the selected character and returns 0 when nothing could be done. It
// refreshes nothing on the screen: camp_buki_main remakes the list after a success.
int camp_buki_row_decide(int row)
{
    const uint32_t id = camp_buki_row_item(row);
    const int slot = slot_of(keep.cmd);
    chr_rec* rec = chr_rec_get(selected());
    // Only slots 0..3 are equipment dwords of the record.
    if (id == 0 || !rec || slot < 0 || slot > 3)
        return 0;
    const uint32_t worn = rec->equip[slot];
    // Masked keys are compared, so other bits in the stored dword cannot hide that this is the
    // item already worn. Choosing it again takes it off.
    if (worn != 0 && item_key(worn) == item_key(id)) {
        buki_unequip_all(id);
        return 1;
    }
    buki_unequip_all(id);
    return buki_equip_set(rec, slot, item_key(id));
}

// Refuses slot 4, which has no equipment dword, and slot 1 for a character without it. A refusal
// plays sound 2 and leaves keep as it was.
int camp_buki_cmd_decide(int cmd)
{
    const int s = slot_of(cmd);
    if (s < 0 || s > 3 || (s == 1 && !buki_sub_ok(selected()))) {
        camp_se(2);
        return 0;
    }
    camp_se(0);
    keep.cmd = cmd;
    rebuild_all();
    return 1;
}

// The one sort key serves all slots, unlike the filter.
void camp_buki_sort_decide(int key)
{
    camp_se(0);
    keep.key = key;
    rebuild_all();
}

// The type is tested before it is stored, so a refused filter leaves the current one in force.
int camp_buki_filter_decide(int type)
{
    const int slot = slot_of(keep.cmd);
    if (!type_ok(selected(), type, slot)) {
        camp_se(2);
        return 0;
    }
    camp_se(0);
    keep.filter[cmd_index(keep.cmd)] = type;
    rebuild_all();
    return 1;
}

// Builds the page, or does nothing without the camp's work record and a save. The order matters:
// the character list is filled before the grid is built from it, and the character is set before
// the list is sorted for them.
void camp_buki_init()
{
    camp_work_t* w = camp_work;
    if (!w || !save_rec)
        return;
    // Drops the old pointers without freeing them, so an earlier visit must have gone through
    // camp_buki_exit.
    pg = buki_page_t{};
    if (w->selected < 1)
        w->selected = save_rec->lead;
    // keep has room for slot 4 too, but the page opens only on slots that can be equipped.
    if (slot_of(keep.cmd) < 0 || slot_of(keep.cmd) > 3)
        keep.cmd = BUKI_CMD_FIRST;
    int list[CAMP_LIST_MAX + 1];
    const int n = camp_v2 ? nakama_list_get2_v2(list) : nakama_list_get(list);
    w->chr_count = 0;
    for (int i = 0; i < n && w->chr_count < CAMP_LIST_MAX; ++i)
        w->chr_list[w->chr_count++] = list[i];
    pg.icon_tex = tex_load("CID_TEX_ICON_MARK");
    pg.maru_tex = tex_load("CID_TEX_ICON_MARU");
    pg.setu_tex = tex_load("CID_TEX_ICON_MARK_SETU");
    pg.sort_tex = tex_load("CID_TEX_SORT_BG");
    pg.mark_tex = tex_load("CID_TEX_ITEM_MARK");
    pg.kaz_tex = tex_load("CID_CHRSEL_STAT_KAZ");
    for (int k = 0; k < 3; ++k)
        camp_frame_show(pg.frame_tex[k], pg.frame[k], FRAMES[k], 6 + k);
    if (spr_entry* bg = camp_spr_ensure(pg.list_bg)) {
        spr_set(bg, nullptr, 506, 142, 0, 0, 330, 488, 9);
        bg->colour = {0, 0, 0, 128};
        bg->visible = 1;
    }
    pg.cmds = hit_new(BUKI_CMDS, nullptr);
    if (pg.cmds) {
        hit_grid_set(pg.cmds, BUKI_CMDS, BUKI_CMDS, 1, 0, 0, "MCP");
        for (int k = 0; k < BUKI_CMDS; ++k) {
            const int id = BUKI_CMD_FIRST + k;
            char name[HIT_NAME];
            std::snprintf(name, sizeof name, "MCP_%d", id);
            if (hit_data* item = hit_add(pg.cmds, nullptr, uint32_t(id), 502 + 72 * k, 16, 72, 72, name, 0, 0, 0, 0,
                                         uint32_t(id), 0, 0, 0)) {
                item->column = k;
                item->row = 0;
            }
            ++pg.cmds->grid_items;
        }
        hit_grid_link(pg.cmds);
        pg.cmds->active = 1;
    }
    pg.obj = rend_new(512, 1024, "r_name");
    // Without the picture the page still works: its sprite is hidden below, and rows_draw tests
    // for null before marking it.
    if (pg.obj) {
        pg.obj->owner = &pg;
        pg.obj->draw_cb = row_draw_cb;
    }
    if (spr_entry* o = camp_spr_ensure(pg.obj_spr)) {
        spr_set(o, pg.obj ? pg.obj->slot : nullptr, ROW_X, ROW_Y, 0, 0, 512, 1024, 12);
        o->visible = pg.obj ? 1 : 0;
    }
    grid_build();
    camp_buki_chr_set(w->selected);
    camp_buki_list_set(keep.cmd);
    camp_buki_btn_set();
    camp_buki_bar_set();
    buki_view();
}

// Handles input in a fixed order: cancel, scroll bar, commands, sort keys, filters, rows,
// characters. A branch that acts returns at once, because it may have freed and remade the hit
// groups that the later tests would look at, and so one press does one thing.
void camp_buki_main()
{
    camp_work_t* w = camp_work;
    if (!w || !save_rec)
        return;
    if (g_BtnTrigger & BTN_CANCEL) {
        camp_se(0);
        camp_leave();
        return;
    }
    if (menu_list.total > 0 && menu_bar_cur) {
        const int answer = tate_bar_ctrl_cur();
        int& first = keep.first[cmd_index(keep.cmd)];
        if (answer == TATE_BAR_MOVED && menu_bar_cur->pos != first) {
            // While the bar keeps moving with a button held, camp_scroll_sound_step decides on
            // which steps the sound is heard.
            if (camp_scroll_sound_step(g_BtnHold))
                camp_se(0);
            camp_buki_scroll_to(menu_bar_cur->pos);
            return;
        }
        // A drag takes the rest of the frame, so the cursor cannot hover or choose what it passes
        // over.
        if (answer == TATE_BAR_DRAGGING)
            return;
    }
    const bool decide = (g_BtnTrigger & BTN_DECIDE) != 0;
    const hit_data* c = pg.cmds ? hit_click_cur(pg.cmds) : nullptr;
    if (decide && c) {
        camp_buki_cmd_decide(int(c->hit_id));
        return;
    }
    const int hc = c ? int(c->hit_id) : -1;
    // Acting only on a change from the last frame keeps the sound from repeating while the cursor
    // rests on a button.
    if (hc != pg.hover_cmd) {
        pg.hover_cmd = hc;
        if (hc >= 0) {
            camp_se(1);
            const int x = 502 + 72 * (hc - BUKI_CMD_FIRST);
            if (spr_entry* h = camp_spr_ensure(pg.cmd_hilite[0])) {
                spr_set(h, pg.maru_tex, x + 4, 16, 128, 0, 64, 64, 12);
                h->colour.a = 128;
                h->visible = 1;
            }
            if (spr_entry* h = camp_spr_ensure(pg.cmd_hilite[1])) {
                spr_set(h, pg.setu_tex, x + 12, 24, 48 * (hc % 10), 48 * (hc / 10), 48, 48, 13);
                h->visible = 1;
            }
        } else {
            menu_hide(pg.cmd_hilite[0]);
            menu_hide(pg.cmd_hilite[1]);
        }
    }
    const hit_data* s = pg.sorts ? hit_click_cur(pg.sorts) : nullptr;
    if (decide && s) {
        camp_buki_sort_decide(int(s->hit_id));
        return;
    }
    const int hs = s ? int(s->hit_id) : -1;
    if (hs != pg.hover_sort) {
        pg.hover_sort = hs;
        if (spr_entry* h = camp_spr_ensure(pg.sort_hilite)) {
            if (s) {
                camp_se(1);
                spr_set(h, pg.sort_tex, s->x, s->y, 140, 0, 20, 20, 14);
                // Stretches the 20 x 20 cut over the whole 56 x 24 button.
                h->w = 56;
                h->h = 24;
                h->colour.a = 128;
                h->visible = 1;
            } else {
                h->visible = 0;
            }
        }
    }
    const hit_data* t = pg.types ? hit_click_cur(pg.types) : nullptr;
    if (decide && t) {
        camp_buki_filter_decide(int(t->hit_id));
        return;
    }
    camp_hover_cursor(pg.types, pg.hover_type, pg.type_hilite, pg.mark_tex, 140, 160, 20, 20, 14);
    const hit_data* r = pg.rows ? hit_click_cur(pg.rows) : nullptr;
    if (decide && r) {
        if (!camp_buki_row_decide(int(r->hit_id))) {
            camp_se(2);
            return;
        }
        // Owners have changed, so the item list is made again before rebuild_all sorts it and
        // draws the faces and colours.
        camp_buki_chr_set(selected());
        rebuild_all();
        camp_se(0);
        return;
    }
    const int hr = r ? int(r->hit_id) : -1;
    if (hr != pg.hover_row) {
        if (spr_entry* cur = camp_spr_ensure(pg.row_cursor)) {
            if (r) {
                spr_set(cur, w->hit_tex, r->x, r->y, 0, 160, 114, 32, 11);
                cur->w = ROW_W;
                cur->h = ROW_H;
                cur->visible = 1;
            } else {
                cur->visible = 0;
            }
        }
        if (hr >= 0)
            camp_se(1);
        camp_buki_row_hover(hr);
        buki_view();
    }
    const int chr = camp_grid_hover();
    if (decide && chr > 0) {
        camp_se(0);
        camp_buki_chr_set(chr);
        camp_buki_list_set(keep.cmd);
        camp_buki_btn_set();
        camp_buki_bar_set();
        buki_view();
        return;
    }
    if (camp_grid_hover_changed(chr, pg.hover_chr)) {
        // The green names follow the hovered character through wearer_ref, so only the names need
        // drawing again; the list and its order stay the same.
        if (pg.obj)
            pg.obj->dirty = 1;
        buki_view();
    }
}

// Frees the visit's groups, sprites and textures, with sprites cleared before the textures they
// show. pg is wiped only after that, since it holds the pointers; from then on the accessors
// return null groups and no rows.
void camp_buki_exit()
{
    // A total below 1 also makes camp_buki_main's test skip the bar.
    menu_list.total = -1;
    menu_scroll_bar_set();
    for (hit_mas** g : {&pg.cmds, &pg.sorts, &pg.types, &pg.rows})
        camp_group_free(*g);
    // The picture is only marked for release here, not freed on the spot.
    if (pg.obj)
        pg.obj->release = 2;
    for (int k = 0; k < 3; ++k) {
        spr_clear(pg.frame[k]);
        tex_free(pg.frame_tex[k]);
    }
    for (spr_entry** s : {&pg.list_bg, &pg.obj_spr, &pg.sort_hilite, &pg.type_hilite, &pg.row_cursor, &pg.chr_cursor,
                          &pg.cmd_hilite[0], &pg.cmd_hilite[1]})
        spr_clear(*s);
    for (spr_entry*& s : pg.maru)
        spr_clear(s);
    for (spr_entry*& s : pg.icon)
        spr_clear(s);
    for (spr_entry*& s : pg.sort_btn)
        spr_clear(s);
    for (spr_entry*& s : pg.sort_label)
        spr_clear(s);
    for (spr_entry*& s : pg.type_btn)
        spr_clear(s);
    // Covers all BUKI_ROWS rows, not just pg.shown, because rows hidden by a shorter list may
    // still hold sprites.
    for (int k = 0; k < BUKI_ROWS; ++k) {
        spr_clear(pg.row_icon[k]);
        spr_clear(pg.row_face[k]);
        spr_clear(pg.row_mark[k]);
        for (spr_entry*& d : pg.row_digit[k])
            spr_clear(d);
    }
    for (spr_entry*& s : pg.cmp_face)
        spr_clear(s);
    for (spr_entry*& s : pg.cmp_arrow)
        spr_clear(s);
    for (tex_slot* t : {pg.icon_tex, pg.maru_tex, pg.setu_tex, pg.sort_tex, pg.mark_tex, pg.kaz_tex})
        tex_free(t);
    pg = buki_page_t{};
    item_view_close();
    chr_view_close_all();
    camp_grid_hide();
}
