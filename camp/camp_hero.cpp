// The protagonist page.
#include "camp/camp_hero.h"

#include <cstdio>

#include "app/hit.h"
#include "app/spr.h"
#include "app/tex.h"
#include "camp/camp_common.h"
#include "camp/camp_links.h"
#include "camp/camp_pages.h"
#include "camp/camp_rows.h"
#include "camp/camp_shell.h"
#include "flow/content.h"
#include "flow/party_rec.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "menus/detail_win.h"
#include "platform/input_words.h"

namespace {

// Lets the player choose the lead from a grid of faces. camp_hero_init builds the face list and
// shows the present character; a face decided in camp_hero_main goes through camp_hero_choose and
// camp_hero_set to hero_show. Only that path writes to the save and the party, while hero_show by
// itself just updates the display and the camp's chosen character. The selector in pg tells which
// place of the party record takes the character.
constexpr int CELL_ID = 5, CELL_X = 133, CELL_Y = 22, CELL_W = 124, CELL_H = 127;

struct hero_page_t {
    int selector;  // kept apart from the camp's party index, which page 1 reads
    hit_mas* cells;
    tex_slot* pic_tex;
    spr_entry* pic;
    int hover_chr;
    int hover_cell;
};
hero_page_t pg;

// Shows the cell and the picture of c and opens the detail window; writes
// nothing.
void hero_show(int c)
{
    camp_work_t* w = camp_work;
    if (!w)
        return;
    w->chosen = c;
    // Built on the first showing and kept until the page closes; later showings only change the
    // picture.
    if (!pg.cells) {
        pg.cells = hit_new(1, nullptr);
        if (pg.cells) {
            hit_grid_set(pg.cells, 1, 1, 1, 0, 0, "SCI");
            if (hit_data* item = hit_add(pg.cells, nullptr, CELL_ID, CELL_X, CELL_Y, CELL_W, CELL_H, "SCI_5", 0, 0,
                                         0, 0, CELL_ID, 0, 0, 0)) {
                item->column = 0;
                item->row = 0;
            }
            ++pg.cells->grid_items;
            hit_grid_link(pg.cells);
            pg.cells->active = 1;
        }
    }
    tex_free(pg.pic_tex);
    pg.pic_tex = nullptr;
    // Without a code no sheet is loaded, and the sprite is hidden further down.
    if (const char* code = chr_code_get(c); code && *code) {
        char name[64];
        std::snprintf(name, sizeof name, "CID_CHR_S_SD_00_%s", code);
        pg.pic_tex = tex_load(name);
    }
    if (!pg.pic)
        pg.pic = spr_new();
    if (pg.pic) {
        spr_set(pg.pic, pg.pic_tex, CELL_X, CELL_Y, 0, 0, 128, 127, 12);
        pg.pic->visible = pg.pic_tex ? 1 : 0;
    }
    camp_list_mark(c);
    camp_chr_view();
}

// Starts an unused party row: the members are emptied and the lead becomes its hero.
void row_setup(party_rec& p, int lead)
{
    p.count = 4;
    p.mark = 4;
    for (uint32_t& m : p.member)
        m = 0;
    p.hero = uint32_t(lead);
}

// 0 to 2 are the members and 3 is the hero; any other slot writes nothing.
void slot_write(party_rec& p, int slot, int c)
{
    if (slot >= 0 && slot < 3)
        p.member[slot] = uint32_t(c);
    else if (slot == 3)
        p.hero = uint32_t(c);
}

}  // namespace

// Maps a cell's hit id to a party place. The page's own cell 5 falls under the default, the first
// member.
int camp_hero_slot(int selector)
{
    switch (selector) {
    case 9: return 1;
    case 10: return 2;
    case 11: return 3;
    default: return 0;
    }
}

int camp_hero_selector() { return pg.selector; }
hit_mas* camp_hero_cells() { return pg.cells; }

void camp_hero_set(int c)
{
    if (party_rec* p = party_cur_get())
        slot_write(*p, camp_hero_slot(pg.selector), c);
    hero_show(c);
}

void camp_hero_choose(int c)
{
    if (!save_rec || c < 1)
        return;
    save_rec->lead = c;
    // The row must be set up before camp_hero_set, because the setup clears the members. Choosing
    // 7 for an unused row with selector 5 leaves 7 both as hero and as member 0.
    if (party_rec* p = party_cur_get(); p && p->mark == 0)
        row_setup(*p, c);
    camp_hero_set(c);
}

void camp_hero_init()
{
    camp_work_t* w = camp_work;
    if (!w || !save_rec)
        return;
    pg = hero_page_t{};
    pg.selector = CELL_ID;
    pg.hover_chr = pg.hover_cell = -1;
    // The lead only fills in when nothing was chosen before; the first member of the current
    // party, if there is one, overrides both.
    if (w->chosen < 1)
        w->chosen = save_rec->lead;
    if (const party_rec* p = party_cur_get(); p && p->member[0] > 0)
        w->chosen = int(p->member[0]);
    camp_panel_show("CID_CHRSEL_WIN_STAT_HERO");
    int list[CAMP_LIST_MAX + 1];
    const int n = camp_v2 ? nakama_join_list_get_v2(list) : nakama_join_list_get(list);
    w->chr_count = 0;
    // Copies no more than CAMP_LIST_MAX entries, whatever length the list function answers.
    for (int i = 0; i < n && w->chr_count < CAMP_LIST_MAX; ++i)
        w->chr_list[w->chr_count++] = list[i];
    para_rows_clear();
    camp_grid_build(w->chr_list, w->chr_count, 325, 113);
    // Entering shows the row as it stands: nothing is written until a face
    // is decided.
    hero_show(w->chosen);
}

void camp_hero_main()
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
        // A face comes before the cell. Deciding the cell only moves the selector and writes
        // nothing to the party.
        if (chr > 0) {
            camp_se(0);
            camp_hero_choose(chr);
            return;
        }
        if (cell >= 0) {
            pg.selector = cell;
            camp_se(0);
            return;
        }
    }
    // Leaving the grid keeps the last view, since only a hovered face renews it.
    if (camp_grid_hover_changed(chr, pg.hover_chr) && chr >= 0)
        camp_chr_view();
    if (cell != pg.hover_cell) {
        pg.hover_cell = cell;
        if (cell >= 0)
            camp_se(1);
    }
}

void camp_hero_exit()
{
    camp_group_free(pg.cells);
    spr_clear(pg.pic);
    tex_free(pg.pic_tex);
    pg = hero_page_t{};
    chr_view_close_all();
    camp_grid_hide();
}
