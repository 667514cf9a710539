// The formation page.
#include "camp/camp_jin.h"
#include "camp/camp_common.h"

#include <cstdio>

#include "app/hit.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "camp/camp_links.h"
#include "camp/camp_shell.h"
#include "flow/menu_shell.h"
#include "flow/party_rec.h"
#include "flow/save.h"
#include "menus/jin_tbl.h"
#include "menus/menu_common.h"
#include "platform/input_words.h"

namespace {

// Lets the player choose a party size of 2, 3 or 4 and a formation for that size, which is stored
// in the current party row. camp_jin_init builds the three size cells once and opens on size 4;
// choosing a size goes through camp_jin_count_set, which rebuilds the formation cells and the
// backdrop. Choosing a formation goes through camp_jin_set, which writes the row. Either way
// camp_jin_mark_set has to follow, because it finds the current formation among the cells just
// listed in pg.
constexpr int CUT = 88;  // bytes of the help line's first line
constexpr int COUNT_W = 178, COUNT_H = 92, CELL_W = 178, CELL_H = 106;
// The hover cursor is the whole frame of the sheet (the party screen's
// 204 x 124 cell) drawn at the item's size, so no edge of it is cut off.
constexpr int CURSOR_SRC_W = 204, CURSOR_SRC_H = 124;
constexpr int DOLL_W = 40, DOLL_H = 80;

// The initial values return with every pg = jin_page_t{}, so a reset page has size 4 and nothing
// hovered, while all other fields become zero or null.
struct jin_page_t {
    int count = 4;
    // The formation id that camp_jin_mark_set highlights.
    int cur;
    int n;
    // Formation ids by cell; the first n entries are in use.
    int ids[JIN_LIST_MAX];
    int hover_count = -1;
    int hover_cell = -1;
    char help[256];
    hit_mas* counts;  // "TMC"
    hit_mas* cells;   // "SCI"
    rend_obj* help_obj;
    tex_slot* win_tex;   // CID_CHRSEL_WIN_JIN
    tex_slot* com_tex;   // CID_CHRSEL_STAT_COM
    tex_slot* doll_tex;  // CID_CHRSEL_JIN_DOLL
    tex_slot* para_tex;  // CID_CHRSEL_STAT_JIN_PARA
    tex_slot* bg_tex;    // CID_CHRSEL_WIN_JIN_1..3
    spr_entry* win;
    spr_entry* bg;
    spr_entry* count_label[3];
    spr_entry* count_doll[3][4];
    spr_entry* cell_doll[JIN_LIST_MAX][4];
    spr_entry* mark;
    spr_entry* cursor;
    spr_entry* help_spr;
};
jin_page_t pg;

// Can be null, so each caller tests it before use.
party_rec* row() { return party_cur_get(); }

// Builds the hotspot, label and dolls of each size. Runs once per visit, since these cells stay
// the same whichever size is chosen.
void counts_build()
{
    camp_group_free(pg.counts);
    pg.counts = hit_new(3, nullptr);
    if (!pg.counts)
        return;
    hit_grid_set(pg.counts, 3, 3, 1, 0, 0, "TMC");
    for (int k = 0; k < 3; ++k) {
        // For k = 1 the size is 3, x = 130 + 178 = 308, and the label strip below starts at 280 +
        // 24 = 304.
        const int n = 2 + k, x = 130 + COUNT_W * k;
        char name[HIT_NAME];
        std::snprintf(name, sizeof name, "TMC_%d", n);
        if (hit_data* item = hit_add(pg.counts, nullptr, uint32_t(n), x, 24, COUNT_W, COUNT_H, name, 0, 0, 0, 0,
                                     uint32_t(n), 0, 0, 0)) {
            item->column = k;
            item->row = 0;
        }
        ++pg.counts->grid_items;
        if (spr_entry* l = camp_spr_ensure(pg.count_label[k])) {
            spr_set(l, pg.para_tex, x, 20, 0, 280 + 24 * k, 120, 22, 16);
            l->visible = 1;
        }
        for (int i = 0; i < 4; ++i) {
            spr_entry* d = camp_spr_ensure(pg.count_doll[k][i]);
            if (!d)
                continue;
            spr_set(d, pg.doll_tex, x + 40 * i, 36, 64 * i, 0, DOLL_W, DOLL_H, 16);
            // All four doll sprites are made for each size but only the first n are shown, so size
            // 3 leaves the fourth hidden.
            d->visible = i < n ? 1 : 0;
        }
    }
    hit_grid_link(pg.counts);
    pg.counts->active = 1;
}

// Replaces the formation cells for the size in pg.count. The group is freed and made anew, while
// doll sprites are reused.
void cells_build()
{
    camp_group_free(pg.cells);
    // Every doll is hidden first, because the new size may have fewer cells or fewer members in a
    // cell, and the loop below only shows dolls.
    for (auto& cell : pg.cell_doll)
        for (spr_entry* d : cell)
            menu_hide(d);
    pg.n = jin_list(pg.count, pg.ids);
    // Room for at least one item, so an empty list still yields a group.
    pg.cells = hit_new(pg.n > 0 ? pg.n : 1, nullptr);
    if (!pg.cells)
        return;
    // At most five columns, with a second row from the sixth formation on. With 7 formations there
    // are 5 columns and 2 rows, and cell 6 lies at x = 130 + 178 = 308, y = 125 + 106 = 231.
    const int cols = pg.n > 5 ? 5 : (pg.n > 0 ? pg.n : 1);
    hit_grid_set(pg.cells, pg.n, cols, pg.n > 5 ? 2 : 1, 0, 0, "SCI");
    for (int k = 0; k < pg.n; ++k) {
        const int f = pg.ids[k];
        const int x = 130 + CELL_W * (k % 5), y = 125 + CELL_H * (k / 5);
        char name[HIT_NAME];
        std::snprintf(name, sizeof name, "SCI_%d", f);
        if (hit_data* item =
                hit_add(pg.cells, nullptr, uint32_t(f), x, y, CELL_W, CELL_H, name, 0, 0, 0, 0, uint32_t(f), 0, 0, 0)) {
            item->column = k % 5;
            item->row = k / 5;
        }
        ++pg.cells->grid_items;
        for (int m = 0; m < pg.count && m < 4; ++m) {
            int dx = 0, dy = 0;
            const int j = jin_doll_at(f, m, &dx, &dy);
            if (spr_entry* d = camp_spr_ensure(pg.cell_doll[k][m])) {
                // jin_doll_at supplies the offset within the cell and the depth step j; a larger j
                // lowers the priority and puts the doll further back.
                spr_set(d, pg.doll_tex, x + dx, y + dy, 64 * m, 0, DOLL_W, DOLL_H, 17 - j);
                d->visible = 1;
            }
        }
    }
    hit_grid_link(pg.cells);
    pg.cells->active = 1;
}

// The picture number is one less than the size: sizes 2, 3 and 4 load _1, _2 and _3.
void bg_show()
{
    // The former backdrop is freed before the next is loaded, and the sprite is pointed at the new
    // picture right below.
    tex_free(pg.bg_tex);
    char name[32];
    std::snprintf(name, sizeof name, "CID_CHRSEL_WIN_JIN_%d", pg.count - 1);
    pg.bg_tex = tex_load(name);
    if (spr_entry* b = camp_spr_ensure(pg.bg)) {
        spr_set(b, pg.bg_tex, 0, 0, 1024, 512, 1024, 512, 3);
        // Faint on purpose of the layout: 75 of 255 is about 29 percent, one priority above the
        // window picture.
        b->colour.a = 75;
        b->visible = pg.bg_tex ? 1 : 0;
    }
}

}  // namespace

int camp_jin_count() { return pg.count; }
int camp_jin_cur() { return pg.cur; }
hit_mas* camp_jin_counts() { return pg.counts; }
hit_mas* camp_jin_cells() { return pg.cells; }
const char* camp_jin_help_text() { return pg.help; }

// The pointer leads into pg itself, so the ids behind it change with the next camp_jin_count_set.
int camp_jin_list(const int** ids)
{
    *ids = pg.ids;
    return pg.n;
}

// Takes the current formation from jin_default for the new size; without a party row the former
// one stays. The mark is not moved here, so callers go on to camp_jin_mark_set.
void camp_jin_count_set(int n)
{
    pg.count = n;
    if (party_rec* r = row())
        pg.cur = jin_default(*r, n);
    cells_build();
    bg_show();
}

void camp_jin_mark_set()
{
    spr_entry* m = camp_spr_ensure(pg.mark);
    if (!m)
        return;
    // Hidden first, so that a current formation missing from the list leaves no mark on some other
    // cell.
    m->visible = 0;
    for (int k = 0; k < pg.n; ++k)
        if (pg.ids[k] == pg.cur) {
            // Under the cell's dolls (priorities 13..17): the mark's tint
            // lies round them, never over them.
            spr_set(m, pg.para_tex, 130 + CELL_W * (k % 5), 125 + CELL_H * (k / 5), 0, 128, CELL_W, CELL_H, 12);
            m->colour.a = 160;
            m->visible = 1;
        }
}

// Answers the number of lines jin_desc_line made, or 0 for a negative id, which clears the text
// and hides the sprite.
int camp_jin_help_set(int f)
{
    if (f < 0) {
        pg.help[0] = 0;
        menu_hide(pg.help_spr);
        return 0;
    }
    const int lines = jin_desc_line(f, pg.help, sizeof pg.help, CUT);
    // One text object serves every formation; it is made at the first text and kept until the page
    // closes.
    if (!pg.help_obj)
        pg.help_obj = rend_new(1024, 64, "r_jin");
    if (pg.help_obj) {
        rend_text_set(pg.help_obj, vg_font20 ? vg_font20 : vg_font16, 0, 0, 26, 26, CUT / 2, pg.help);
        pg.help_obj->dirty = 1;
    }
    if (spr_entry* s = camp_spr_ensure(pg.help_spr)) {
        spr_set(s, pg.help_obj ? pg.help_obj->slot : nullptr, 130, 352, 0, 0, 1024, 64, 20);
        s->visible = pg.help_obj ? 1 : 0;
    }
    return lines;
}

// The size doubles as the index into form, so size 3 writes form[3]; a size outside 2..4 goes to
// form[0]. The answer is 1 even when there is no party row and only pg.cur changed.
int camp_jin_set(int f)
{
    pg.cur = f;
    if (party_rec* r = row())
        r->form[pg.count >= 2 && pg.count <= 4 ? pg.count : 0] = uint32_t(f);
    return 1;
}

void camp_jin_init()
{
    if (!camp_work || !save_rec)
        return;
    pg = jin_page_t{};
    pg.win_tex = tex_load("CID_CHRSEL_WIN_JIN");
    pg.com_tex = tex_load("CID_CHRSEL_STAT_COM");
    pg.doll_tex = tex_load("CID_CHRSEL_JIN_DOLL");
    pg.para_tex = tex_load("CID_CHRSEL_STAT_JIN_PARA");
    if (spr_entry* w = camp_spr_ensure(pg.win)) {
        spr_set(w, pg.win_tex, 0, 0, 0, 0, 1024, 576, 2);
        w->visible = pg.win_tex ? 1 : 0;
    }
    if (party_rec* r = row())
        pg.cur = int(r->form[4]);
    counts_build();
    // Fills pg.ids and pg.cur, which the mark call after it reads.
    camp_jin_count_set(4);
    camp_jin_mark_set();
}

void camp_jin_main()
{
    if (!camp_work || !save_rec)
        return;
    if (g_BtnTrigger & BTN_CANCEL) {
        camp_sel_return();
        return;
    }
    const hit_data* c = pg.counts ? hit_click_cur(pg.counts) : nullptr;
    const bool decide = (g_BtnTrigger & BTN_DECIDE) != 0;
    // Returns straight after the change, so one press cannot also pick a formation.
    if (decide && c) {
        camp_se(0);
        camp_jin_count_set(int(c->hit_id));
        camp_jin_mark_set();
        return;
    }
    const int hc = c ? int(c->hit_id) : -1;
    if (hc != pg.hover_count) {
        pg.hover_count = hc;
        if (spr_entry* s = camp_spr_ensure(pg.cursor)) {
            if (c) {
                camp_se(1);
                // The frame starts 8 pixels above the item and is 8 taller, so its lower edge
                // still meets the item's: 24 - 8 = 16 down to 16 + 100 = 116.
                spr_set(s, pg.para_tex, c->x, c->y - 8, 0, 0, CURSOR_SRC_W, CURSOR_SRC_H, 19);
                s->w = COUNT_W;
                s->h = COUNT_H + 8;
                s->colour.a = 128;
                s->visible = 1;
            } else if (pg.hover_cell < 0) {
                // Both groups share one cursor sprite, so leaving the sizes hides it only when no
                // formation is hovered.
                s->visible = 0;
            }
        }
    }
    // Looked up after the size branch, which rebuilds pg.cells and returns, so f always comes from
    // the present group.
    const hit_data* f = pg.cells ? hit_click_cur(pg.cells) : nullptr;
    if (decide && f) {
        camp_jin_set(int(f->hit_id));
        camp_se(0);
        camp_jin_mark_set();
        return;
    }
    const int hf = f ? int(f->hit_id) : -1;
    if (hf != pg.hover_cell) {
        pg.hover_cell = hf;
        if (spr_entry* s = camp_spr_ensure(pg.cursor)) {
            if (f) {
                camp_se(1);
                spr_set(s, pg.para_tex, f->x - 1, f->y - 1, 0, 0, CURSOR_SRC_W, CURSOR_SRC_H, 19);
                s->w = CELL_W;
                s->h = CELL_H;
                s->colour.a = 128;
                s->visible = 1;
            } else if (pg.hover_count < 0) {
                // Moving from a formation to a size in one step, the block above has already
                // placed the cursor on the size and set hover_count, and this test keeps it shown.
                s->visible = 0;
            }
        }
        // Runs on each change of cell; with -1 it takes the help line away.
        camp_jin_help_set(hf);
    }
}

// Both hotspot groups and all sprites are released before the textures. The text object only gets
// its release field set to 2, and the wipe of pg comes last because the steps before it read pg.
void camp_jin_exit()
{
    camp_group_free(pg.counts);
    camp_group_free(pg.cells);
    if (pg.help_obj)
        pg.help_obj->release = 2;
    for (spr_entry** s : {&pg.win, &pg.bg, &pg.mark, &pg.cursor, &pg.help_spr})
        spr_clear(*s);
    for (spr_entry*& s : pg.count_label)
        spr_clear(s);
    for (auto& k : pg.count_doll)
        for (spr_entry*& s : k)
            spr_clear(s);
    for (auto& k : pg.cell_doll)
        for (spr_entry*& s : k)
            spr_clear(s);
    for (tex_slot* t : {pg.win_tex, pg.com_tex, pg.doll_tex, pg.para_tex, pg.bg_tex})
        tex_free(t);
    pg = jin_page_t{};
}
