// The match history page.
#include "camp/camp_hist.h"

#include <algorithm>

#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "camp/camp_common.h"
#include "camp/camp_links.h"
#include "camp/camp_shell.h"
#include "flow/gameflag_rec.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "menus/detail_win.h"
#include "platform/input_words.h"

namespace {

constexpr int PANEL_X = 496, PANEL_W = 602;

struct his_page_t {
    tex_slot* bg_tex;     // CID_CHRSEL_STAT_HIS_BG / _BG2
    tex_slot* title_tex;  // CID_CHRSEL_STAT_HIS_NAME2
    tex_slot* rank_tex;   // CID_CHRSEL_RANK_CHR (completion)
    spr_entry* bg[CAMP_HIS_PANELS_MAX];
    spr_entry* title[CAMP_HIS_PANELS_MAX];
    spr_entry* done[CAMP_HIS_PANELS_MAX];
    int hover_chr;
};
his_page_t pg;

bool in_list(const int* list, int n, int id) { return std::find(list, list + n, id) != list + n; }

int shown_chr()
{
    if (!camp_work)
        return 0;
    return pg.hover_chr > 0 ? pg.hover_chr : camp_work->chosen;
}

int beaten(int c, int id, int k)
{
    if (!camp_v2)
        return teki_win_count(c, id, k);
    const int n = teki_win_count_v2(c, id, k);
    return n != 0 || id >= 128 ? n : teki_win_count(c, id, k);
}

}  // namespace

int camp_his_mode()
{
    if (!save_rec)
        return 1;
    if (save_rec->prog_flag[PROG_TIER3])
        return 3;
    return save_rec->prog_flag[PROG_TIER2] ? 2 : 1;
}

int camp_his_panel_count() { return camp_his_mode() == 3 ? 4 : 3; }

int camp_his_panel_calc(int k, int c, camp_his_cell* out, bool* complete)
{
    const int mode = camp_his_mode();
    int ids[CAMP_HIS_CELLS_MAX + 1] = {};
    int n = mode == 1 ? chr_list_get2(ids) : chr_list_get_all(ids);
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
        if (!cell.dark) {
            ++counted;
            marked += cell.beaten;
        }
    }
    if (complete)
        *complete = counted > 0 && marked == counted;
    return n;
}

bool camp_his_complete_shown(int k)
{
    return k >= 0 && k < CAMP_HIS_PANELS_MAX && pg.done[k] && pg.done[k]->visible;
}

void camp_his_panel_set()
{
    const int n = camp_his_panel_count();
    const int h = n == 4 ? 120 : 160;
    static camp_his_cell cells[CAMP_HIS_CELLS_MAX];
    for (int k = 0; k < CAMP_HIS_PANELS_MAX; ++k) {
        if (k >= n) {
            camp_hide(pg.bg[k]);
            camp_hide(pg.title[k]);
            camp_hide(pg.done[k]);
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
        camp_his_panel_calc(k, shown_chr(), cells, &complete);
        if (!complete) {
            camp_hide(pg.done[k]);
        } else if (spr_entry* s = camp_spr_ensure(pg.done[k])) {
            spr_set(s, pg.rank_tex, PANEL_X + 520, y + 30, 0, 416, 64, 64, 17);
            s->visible = 1;
        }
    }
}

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
    int list[CAMP_LIST_MAX + 1];
    const int n = camp_v2 ? nakama_join_list_get_v2(list) : nakama_join_list_get(list);
    w->chr_count = 0;
    for (int i = 0; i < n && w->chr_count < CAMP_LIST_MAX; ++i)
        w->chr_list[w->chr_count++] = list[i];
    if (!in_list(w->chr_list, w->chr_count, w->chosen) && !in_list(w->chr_list, w->chr_count, w->hover_chr)) {
        w->chosen = save_rec->lead;
        w->hover_chr = -1;
    }
    camp_grid_build(w->chr_list, w->chr_count, 268, 14, camp_cell{48, 48, 3});
    camp_his_chr_set(w->chosen);
}

void camp_hist_main()
{
    if (!camp_work || !save_rec)
        return;
    if (g_BtnTrigger & BTN_CANCEL) {
        camp_leave();
        return;
    }
    const int chr = camp_grid_hover();
    if ((g_BtnTrigger & BTN_DECIDE) && chr > 0) {
        camp_se(0);
        camp_his_chr_set(chr);
        return;
    }
    if (camp_grid_hover_changed(chr, pg.hover_chr)) {
        camp_his_panel_set();
        camp_chr_view();
    }
}

void camp_hist_exit()
{
    for (int k = 0; k < CAMP_HIS_PANELS_MAX; ++k) {
        spr_clear(pg.bg[k]);
        spr_clear(pg.title[k]);
        spr_clear(pg.done[k]);
    }
    for (tex_slot* t : {pg.bg_tex, pg.title_tex, pg.rank_tex})
        tex_free(t);
    pg = his_page_t{};
    chr_view_close_all();
    camp_grid_hide();
}
