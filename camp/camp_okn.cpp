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

struct okn_page_t {
    tex_slot* para_tex;  // CID_ABI_HENSEI_PARA
    tex_slot* bg_tex;    // CID_HENSEI_CHR_INFO_BG3
    spr_entry* bg;
    spr_entry* digit[13][7];
    spr_entry* icon;
    spr_entry* stone[6 + 10];
};
okn_page_t pg;

void hide_panel()
{
    for (auto& line : pg.digit)
        for (spr_entry* s : line)
            if (s)
                s->visible = 0;
    for (spr_entry* s : pg.stone)
        if (s)
            s->visible = 0;
    if (pg.icon)
        pg.icon->visible = 0;
    if (pg.bg)
        pg.bg->visible = 0;
}

// The panel of the after copy: backdrop, thirteen value lines and the bond
// stones (the large stone from level 11 on).
void info_draw()
{
    hide_panel();
    const chr_rec& a = camp_rec_after;
    if (int(a.chr_id) < 1 || !camp_work)
        return;
    const bool w = camp_wide != 0;
    if (!pg.bg)
        pg.bg = spr_new();
    if (pg.bg) {
        spr_set(pg.bg, pg.bg_tex, w ? 410 : 364, 69, 0, 0, 256, 512, 3);
        pg.bg->visible = 1;
    }
    const int32_t* base = reinterpret_cast<const int32_t*>(reinterpret_cast<const uint8_t*>(&a) + 21424);
    const int32_t* disp = reinterpret_cast<const int32_t*>(reinterpret_cast<const uint8_t*>(&a) + 53900);
    const int values[13] = {base[0], base[1], base[2], base[3], base[4], base[14], base[13],
                            a.para[4] + 1, a.para[5], disp[0], disp[1], disp[2], disp[3]};
    for (int i = 0; i < 13; ++i) {
        for (spr_entry*& s : pg.digit[i])
            if (!s)
                s = spr_new();
        camp_digits_v(pg.digit[i], 7, pg.para_tex, values[i], w ? 609 : 563, 390 + 18 * i, 0, 22, 16, 20, 15, 10);
    }
    if (!pg.icon)
        pg.icon = spr_new();
    if (pg.icon) {
        spr_set(pg.icon, pg.para_tex, w ? 624 : 578, 390, 0, 220, 24, 24, 10);
        pg.icon->visible = 1;
    }
    camp_stone st[16];
    const int n = camp_stones(int(a.bond_lv), 11, w ? 424 : 378, 390 + 18 * 13 + 4, st);
    for (int i = 0; i < n && i < 16; ++i) {
        if (!pg.stone[i])
            pg.stone[i] = spr_new();
        if (spr_entry* s = pg.stone[i]) {
            spr_set(s, camp_work->kizuna_tex, st[i].x, st[i].y, st[i].u, st[i].v, st[i].w, st[i].h, 10);
            s->w = st[i].size;
            s->h = st[i].size;
            s->visible = 1;
        }
    }
}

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
    info_draw();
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
    pg = okn_page_t{};
    pg.para_tex = tex_load("CID_ABI_HENSEI_PARA");
    pg.bg_tex = tex_load("CID_HENSEI_CHR_INFO_BG3");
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
    if (camp_grid_hover_changed(entry, hover_entry))
        okn_chr_set(entry > 0 ? entry : -1);
}

void camp_okn_exit()
{
    for (auto& line : pg.digit)
        for (spr_entry* s : line)
            spr_clear(s);
    for (spr_entry* s : pg.stone)
        spr_clear(s);
    spr_clear(pg.icon);
    spr_clear(pg.bg);
    tex_free(pg.para_tex);
    tex_free(pg.bg_tex);
    pg = okn_page_t{};
    waza_info_hide();
    chr_view_close_all();
    camp_grid_hide();
    hover_entry = -1;
}
