// The match history page.
#include "camp/camp_hist.h"

#include <algorithm>
#include <new>

#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "camp/camp_common.h"
#include "camp/camp_links.h"
#include "camp/camp_shell.h"
#include "flow/gameflag_rec.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "flow/chr_rec.h"
#include "flow/menu_shell.h"
#include "menus/detail_win.h"
#include "menus/menu_common.h"
#include "menus/rank_panel.h"
#include "menus/sel_scene.h"
#include "platform/input_words.h"

namespace {

// Draws, for one companion, panels of opponent faces by difficulty, with marks on the beaten ones.
// camp_hist_init loads the pictures, builds the companion grid and ends in camp_his_chr_set;
// camp_hist_main then answers cancel, decide and hover. Choosing and hovering both lead to
// camp_his_panel_set, which has camp_his_panel_calc work out a panel's cells and panel_cells turn
// them into sprites. All of it shares pg, which is wiped on entry and again on exit, so exit must
// release what pg holds before the wipe.
constexpr int PANEL_X = 496, PANEL_W = 602;
// The opponent cells start under the panel's title plate.
constexpr int GRID_DX = 0, GRID_DY = 24;
// Shared menu pictures: the beaten mark and the face frame sheets.
constexpr int PIC_MARK = 11, PIC_FRAME = 25;
// The window frames behind the face grid and the panels.
constexpr camp_frame_place FRAMES[2] = {{262, 8, 156, 540}, {490, 8, 614, 540}};

// Panel and frame sprites are made on first use and kept between redraws, while the face grid is
// freed and filled anew on each one.
struct his_page_t {
    tex_slot* bg_tex;     // CID_CHRSEL_STAT_HIS_BG / _BG2
    tex_slot* title_tex;  // CID_CHRSEL_STAT_HIS_NAME2
    tex_slot* rank_tex;   // CID_CHRSEL_RANK_CHR (completion)
    spr_entry* bg[CAMP_HIS_PANELS_MAX];
    spr_entry* title[CAMP_HIS_PANELS_MAX];
    spr_entry* done[CAMP_HIS_PANELS_MAX];
    tex_slot* frame_tex[2];  // the face grid's and the panels' window frames
    spr_entry* frame[2];
    tex_slot* max_tex;  // the face of an opponent not in the list (mode 1)
    // Cache by character id: a face is loaded the first time a cell needs it and kept until the
    // page closes, so a redraw does not load it again.
    tex_slot* face[CHR_REC_COUNT];
    face_grid grid;               // every panel's cells, panel by panel
    // One entry more than there are panels, so panel k spans grid_first[k] up to but not including
    // grid_first[k + 1]. Three panels of 50 cells give 0, 50, 100, 150, 150, which leaves the
    // fourth empty.
    int grid_first[CAMP_HIS_PANELS_MAX + 1];  // first entry of each panel
    int hover_chr;
};
his_page_t pg;

bool in_list(const int* list, int n, int id) { return std::find(list, list + n, id) != list + n; }

// The hovered companion wins over the chosen one, so hovering previews its history without
// changing camp_work->chosen. 0 and -1 both count as no hover.
int shown_chr()
{
    if (!camp_work)
        return 0;
    return pg.hover_chr > 0 ? pg.hover_chr : camp_work->chosen;
}

// With camp_v2 set, the v2 count is asked first and the base count only fills in when that is 0
// and the id is below 128. For ids from 128 up the v2 answer stands alone, even when it is 0.
int beaten(int c, int id, int k)
{
    if (!camp_v2)
        return teki_win_count(c, id, k);
    const int n = teki_win_count_v2(c, id, k);
    return n != 0 || id >= 128 ? n : teki_win_count(c, id, k);
}

tex_slot* shell_pic(int k) { return menu_shell ? menu_shell->pic[k] : nullptr; }

// The opponent cells of a panel whose top is at y.
void panel_cells(int y, const camp_his_cell* cells, int n)
{
    // Mode 1 uses larger cells in fewer columns: 13 * 40 = 520 pixels against 19 * 28 = 532, both
    // within PANEL_W.
    const bool big = camp_his_mode() == 1;
    const int cs = big ? 40 : 28, cols = big ? 13 : 19;
    for (int i = 0; i < n; ++i) {
        const camp_his_cell& cell = cells[i];
        face_grid_entry* e = face_grid_add(pg.grid, cell.id);
        if (!e)
            return;  // the sprite pool is full: the rest is left out (logged)
        // Cells run left to right, then down. In the 28 pixel layout cell 20 falls in column 1,
        // row 1, at x = 496 + 28 = 524 and cy = y + 24 + 28.
        const int x = PANEL_X + GRID_DX + cs * (i % cols), cy = y + GRID_DY + cs * (i / cols);
        const menu_unit_face src = menu_unit_face_at(cell.id, cs);
        // The placeholder test comes first so that such a cell, id 255 included, never reaches the
        // pg.face lookup below. A sheet number of 0 or more means the face is cut from a shared
        // sheet, and only the remaining ids need a picture of their own.
        if (cell.placeholder) {
            menu_show(e->face, pg.max_tex, x, cy, 0, 0, cs, cs, 18);
        } else if (src.sheet >= 0) {
            menu_show(e->face, shell_pic(src.sheet), x, cy, src.u, src.v, cs, cs, 18);
        } else {
            // A reference into the cache, so that the picture loaded below is stored for the next
            // redraw.
            tex_slot*& face = pg.face[cell.id];
            if (!face)
                face = sel_chr_pic(big ? "CID_CHR_FACE40_%s" : "CID_CHR_FACE28_%s", cell.id);
            menu_show(e->face, face, x, cy, 0, 0, cs, cs, 18);
        }
        menu_show(e->frame, shell_pic(PIC_FRAME), x, cy, big ? 128 : 96, 0, cs, cs, 17);
        // Face and frame of a dark cell drop to about a quarter of their brightness; alpha stays
        // 255, so the cell is dimmed and not see-through.
        const uint8_t tint = cell.dark ? 64 : 255;
        for (spr_entry* s : {e->face, e->frame})
            if (s)
                s->colour = {tint, tint, tint, 255};
        if (cell.beaten)
            menu_show(e->mark, shell_pic(PIC_MARK), x, cy, big ? 144 : 64, big ? 56 : 64, cs, cs, 19);
        else
            menu_hide(e->mark);
    }
}

}  // namespace

// An opponent can stand on every panel, so only panel k's stretch of the shared grid is searched.
// After the page closes all bounds are 0 and the answer is null.
spr_entry* camp_his_face_spr(int k, int id)
{
    if (k < 0 || k >= CAMP_HIS_PANELS_MAX)
        return nullptr;
    for (int i = pg.grid_first[k]; i < pg.grid_first[k + 1] && i < pg.grid.count; ++i)
        if (pg.grid.entry[i].id == id)
            return pg.grid.entry[i].face;
    return nullptr;
}

// PROG_TIER3 is tested first and so outranks PROG_TIER2. Without a save the answer is 1, the
// smallest mode.
int camp_his_mode()
{
    if (!save_rec)
        return 1;
    if (save_rec->prog_flag[PROG_TIER3])
        return 3;
    return save_rec->prog_flag[PROG_TIER2] ? 2 : 1;
}

int camp_his_panel_count() { return camp_his_mode() == 3 ? 4 : 3; }

// The ids come from chr_list_get2 in mode 1 and from chr_list_get_all otherwise; the opponent list
// is fetched in mode 1 alone, where it decides the placeholders. out must have room for
// CAMP_HIS_CELLS_MAX cells, and complete may be null.
int camp_his_panel_calc(int k, int c, camp_his_cell* out, bool* complete)
{
    const int mode = camp_his_mode();
    int ids[CAMP_HIS_CELLS_MAX + 1] = {};
    int n = mode == 1 ? chr_list_get2(ids) : chr_list_get_all(ids);
    // A negative count becomes an empty panel, and no more than 256 cells are written to out.
    n = std::clamp(n, 0, CAMP_HIS_CELLS_MAX);
    int teki[CAMP_HIS_CELLS_MAX + 1] = {};
    int tn = 0;
    if (mode == 1)
        tn = std::clamp(camp_v2 ? teki_list_get_v2(teki) : teki_list_get(teki), 0, CAMP_HIS_CELLS_MAX);
    int counted = 0, marked = 0;
    for (int i = 0; i < n; ++i) {
        camp_his_cell& cell = out[i];
        cell.id = ids[i];
        cell.dark = chr_differ_chk(c, cell.id) ? 0 : 1;
        cell.placeholder = cell.id == 255 || (mode == 1 && !in_list(teki, tn, cell.id)) ? 1 : 0;
        cell.beaten = beaten(c, cell.id, k) != 0 ? 1 : 0;
        // Dark cells stay out of both sums, otherwise the companion's own cell could keep a panel
        // from completing. With 5 cells, 1 dark and the other 4 beaten, 4 == 4 makes the panel
        // complete. Placeholders do count.
        if (!cell.dark) {
            ++counted;
            marked += cell.beaten;
        }
    }
    // Without the test for counted > 0, an empty or wholly dark panel would read 0 == 0 and show
    // as complete.
    if (complete)
        *complete = counted > 0 && marked == counted;
    return n;
}

// Reads the sprite as last drawn and recalculates nothing, so it reflects the latest
// camp_his_panel_set.
bool camp_his_complete_shown(int k)
{
    return k >= 0 && k < CAMP_HIS_PANELS_MAX && pg.done[k] && pg.done[k]->visible;
}

// Rebuilds all panels for shown_chr. Sprites of panels beyond the current count are hidden and not
// freed, ready for a later call that needs them.
void camp_his_panel_set()
{
    const int n = camp_his_panel_count();
    // Both layouts fill the same 480 pixels, 4 * 120 or 3 * 160, from y = 14 to 494.
    const int h = n == 4 ? 120 : 160;
    static camp_his_cell cells[CAMP_HIS_CELLS_MAX];
    face_grid_free(pg.grid);
    pg.grid.entry = new (std::nothrow) face_grid_entry[CAMP_HIS_PANELS_MAX * CAMP_HIS_CELLS_MAX];
    // If the allocation failed, cap becomes 0 along with the null entry, so the grid claims no
    // room it lacks.
    pg.grid.cap = pg.grid.entry ? CAMP_HIS_PANELS_MAX * CAMP_HIS_CELLS_MAX : 0;
    for (int k = 0; k < CAMP_HIS_PANELS_MAX; ++k) {
        // Recorded before the panel adds its cells, and for hidden panels too, whose range then
        // comes out empty.
        pg.grid_first[k] = pg.grid.count;
        if (k >= n) {
            menu_hide(pg.bg[k]);
            menu_hide(pg.title[k]);
            menu_hide(pg.done[k]);
            continue;
        }
        const int y = 14 + h * k;
        if (spr_entry* s = camp_spr_ensure(pg.bg[k])) {
            spr_set(s, pg.bg_tex, PANEL_X, y, 0, 0, PANEL_W, h, 15);
            s->visible = 1;
        }
        if (spr_entry* s = camp_spr_ensure(pg.title[k])) {
            spr_set(s, pg.title_tex, PANEL_X, y, 0, 24 * k, 256, 24, 16);
            s->visible = 1;
        }
        bool complete = false;
        // The calculation is an argument of the call, so cells and complete are filled before
        // panel_cells starts reading. The one buffer serves each panel in turn.
        panel_cells(y, cells, camp_his_panel_calc(k, shown_chr(), cells, &complete));
        if (!complete) {
            menu_hide(pg.done[k]);
        } else if (spr_entry* s = camp_spr_ensure(pg.done[k])) {
            spr_set(s, pg.rank_tex, PANEL_X + 520, y + 30, 0, 416, 64, 64, 17);
            s->visible = 1;
        }
    }
    // Closes the range of the last panel.
    pg.grid_first[CAMP_HIS_PANELS_MAX] = pg.grid.count;
}

// An id of 0 or less keeps the present choice and just redraws. The panels still follow a hovered
// companion if there is one.
void camp_his_chr_set(int chr_id)
{
    camp_work_t* w = camp_work;
    if (!w)
        return;
    if (chr_id > 0)
        w->chosen = chr_id;
    camp_grid_mark(w->chosen);
    camp_chr_view();
    camp_his_panel_set();
}

void camp_hist_init()
{
    camp_work_t* w = camp_work;
    if (!w || !save_rec)
        return;
    pg = his_page_t{};
    pg.hover_chr = -1;
    pg.bg_tex = tex_load(save_rec->prog_flag[PROG_TIER3] ? "CID_CHRSEL_STAT_HIS_BG" : "CID_CHRSEL_STAT_HIS_BG2");
    pg.title_tex = tex_load("CID_CHRSEL_STAT_HIS_NAME2");
    pg.rank_tex = tex_load("CID_CHRSEL_RANK_CHR");
    // The placeholder face must match the cell size panel_cells uses: 40 in mode 1, 28 otherwise.
    pg.max_tex = tex_load(camp_his_mode() == 1 ? "CID_CHR_FACE40_MAX" : "CID_CHR_FACE28_MAX");
    for (int k = 0; k < 2; ++k)
        camp_frame_show(pg.frame_tex[k], pg.frame[k], FRAMES[k], 6);
    int list[CAMP_LIST_MAX + 1];
    const int n = camp_v2 ? nakama_join_list_get_v2(list) : nakama_join_list_get(list);
    w->chr_count = 0;
    for (int i = 0; i < n && w->chr_count < CAMP_LIST_MAX; ++i)
        w->chr_list[w->chr_count++] = list[i];
    // The choice falls back to the save's lead only if neither the chosen nor the hovered
    // companion has joined; the hover is dropped with it.
    if (!in_list(w->chr_list, w->chr_count, w->chosen) && !in_list(w->chr_list, w->chr_count, w->hover_chr)) {
        w->chosen = save_rec->lead;
        w->hover_chr = -1;
    }
    camp_grid_build(w->chr_list, w->chr_count, 268, 14, camp_cell{48, 48, 3});
    camp_his_chr_set(w->chosen);
}

// Handles at most one of cancel, decide and hover per call, in that order.
void camp_hist_main()
{
    if (!camp_work || !save_rec)
        return;
    if (g_BtnTrigger & BTN_CANCEL) {
        camp_sel_return();
        return;
    }
    const int chr = camp_grid_hover();
    if ((g_BtnTrigger & BTN_DECIDE) && chr > 0) {
        camp_se(0);
        camp_his_chr_set(chr);
        return;
    }
    // Redraws only when the hovered companion changes, because each redraw frees and refills the
    // whole face grid.
    if (camp_grid_hover_changed(chr, pg.hover_chr)) {
        camp_his_panel_set();
        camp_chr_view();
    }
}

// Sprites go before the textures they draw from, and the wipe of pg comes last because it drops
// the pointers the steps above need.
void camp_hist_exit()
{
    for (int k = 0; k < CAMP_HIS_PANELS_MAX; ++k) {
        spr_clear(pg.bg[k]);
        spr_clear(pg.title[k]);
        spr_clear(pg.done[k]);
    }
    face_grid_free(pg.grid);
    for (int k = 0; k < 2; ++k) {
        spr_clear(pg.frame[k]);
        tex_free(pg.frame_tex[k]);
    }
    for (tex_slot* t : {pg.bg_tex, pg.title_tex, pg.rank_tex, pg.max_tex})
        tex_free(t);
    for (tex_slot* t : pg.face)
        tex_free(t);
    pg = his_page_t{};
    chr_view_close_all();
    camp_grid_hide();
}
