// The featured-character page.
#include "camp/camp_okn.h"

#include <cstring>

#include "app/spr.h"
#include "app/tex.h"
#include "camp/camp_common.h"
#include "camp/camp_links.h"
#include "menus/detail_win.h"
#include "menus/setu_info.h"
#include "menus/waza_info.h"
#include "camp/camp_pages.h"
#include "camp/camp_part.h"
#include "camp/camp_rows.h"
#include "camp/camp_shell.h"
#include "flow/chr_make.h"
#include "flow/menu_modes.h"
#include "flow/party_rec.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "platform/input_words.h"

namespace {

int hover_entry = -1;

}  // namespace

int okn_bond_next(int level)
{
    static const int next[15] = {5, 15, 30, 50, 75, 105, 140, 180, 225, 275, 330, 390, 455, 525, 600};
    return level >= 0 && level < 15 ? next[level] : 0;
}

void okn_info_calc()
{
    camp_work_t* w = camp_work;
    if (!w)
        return;
    int id = w->hover_chr > 0 ? w->hover_chr : -1;
    if (id < 0) {
        const party_rec* p = camp_party_cur();
        if (p && w->hover_slot >= 0 && w->hover_slot < 4)
            id = part_slot_member(*p, w->hover_slot);
        if (id <= 0)
            id = w->chosen;
    }
    camp_rec_preview(id > 0 ? id : 0, camp_party_cur(), 0, 0);
    waza_info_hide();
    if (camp_rec_after.chr_id > 0)
        waza_info_show(int(camp_rec_after.chr_id), 1, 1, nullptr);
}

void okn_chr_set(int c)
{
    camp_work_t* w = camp_work;
    if (!w)
        return;
    if (c < 0)
        c = w->selected;
    w->chosen = c;
    if (chr_rec* rec = chr_rec_get(c)) {
        rec->job_slot = rec->job_idx;
        camp_list_mark(w->selected);
        chr_rec_calc(rec);
    }
    w->rows.count = 0;
    camp_group_free(w->row_group);
    camp_group_free(w->job_group_h);
    okn_info_calc();
}

void camp_okn_init()
{
    camp_work_t* w = camp_work;
    if (!w || !save_rec)
        return;
    int list[CAMP_LIST_MAX + 1];
    const int n = camp_v2 ? nakama_list_with_hero2_v2(list) : nakama_list_with_hero2(list);
    w->chr_count = 0;
    for (int i = 0; i < n && w->chr_count < CAMP_LIST_MAX; ++i)
        w->chr_list[w->chr_count++] = list[i];
    w->selected = save_rec->partner > 0 ? save_rec->partner : 40;
    w->chosen = w->selected;
    para_rows_clear();
    w->hover_job = -1;
    w->hover_chr = -1;
    hover_entry = -1;
    camp_grid_build(w->chr_list, w->chr_count, 8, 92);
    okn_chr_set(w->chosen);
    camp_money_draw();
}

void camp_okn_main()
{
    camp_work_t* w = camp_work;
    if (!w || !save_rec)
        return;
    if (g_BtnTrigger & BTN_CANCEL) {
        camp_leave();
        return;
    }
    const int entry = camp_grid_hover();
    if (entry > 0 && (g_BtnTrigger & BTN_DECIDE)) {
        camp_se(0);
        save_rec->partner = entry;
        w->selected = entry;
        okn_chr_set(entry);
        camp_money_draw();
        camp_help_hide();
        return;
    }
    if (entry != hover_entry) {
        if (entry >= 0)
            camp_se(1);
        hover_entry = entry;
        w->hover_chr = entry;
        okn_chr_set(entry > 0 ? entry : -1);
    }
}

void camp_okn_exit()
{
    waza_info_hide();
    chr_view_close_all();
    camp_grid_hide();
    hover_entry = -1;
}
