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

// Lets the player point at a companion's face to preview that character and decide on one to store
// it in save_rec->partner. camp_okn_init builds the face list, loads the sheets and shows the
// stored choice; camp_okn_main then turns hovering and deciding into okn_chr_set calls. From there
// control runs through okn_info_calc, which fills camp_rec_after by camp_rec_preview, to
// info_draw, which reads that copy, so the preview has to come first. The sprites and textures sit
// in pg until camp_okn_exit drops them.
int hover_entry = -1;

struct okn_page_t {
    tex_slot* para_tex;  // CID_ABI_HENSEI_PARA
    tex_slot* bg_tex;    // CID_HENSEI_CHR_INFO_BG3
    tex_slot* name_tex;  // CID_ABI_HENSEI_NAME
    tex_slot* sd_tex;    // CID_SD_CHR_INFO
    tex_slot* stand_tex; // CID_CHR_STAND_<code> of the shown character
    spr_entry* bg;
    camp_info_panel_t info;
    spr_entry* stone[6 + 10];
    spr_entry* name;
    spr_entry* picture;
    spr_entry* bonus;
    spr_entry* stand;
    spr_entry* points[CAMP_POINT_SPRITES];
};
okn_page_t pg;

void hide_panel()
{
    camp_info_panel_hide(pg.info);
    camp_hide_all(pg.stone);
    camp_hide_all(pg.points);
    menu_hide(pg.bg);
    menu_hide(pg.name);
    menu_hide(pg.picture);
    menu_hide(pg.bonus);
    menu_hide(pg.stand);
}

// The picture object: the character's cell of the picture sheet, eight
// cells a row, the ids from 180 on from the sixth row.
void okn_para_draw(int c)
{
    const bool w = camp_wide != 0;
    int col = 0, row = 0;
    // Ids 1 to 127 count cells from the top left: id 40 gives column 7, row 4, so the cell starts
    // at 1792, 1024. Id 190 takes the second range: column 2, row 1 + 5 = 6, at 512, 1536. For
    // other ids the picture and bonus text stay hidden, since info_draw hid them first.
    if (c > 0 && c < 128) {
        col = (c - 1) % 8;
        row = (c - 1) / 8;
    } else if (c >= 180 && c <= 255) {
        col = (c - 180) % 8;
        row = (c - 180) / 8 + 5;
    } else {
        return;
    }
    camp_put(pg.picture, pg.sd_tex, w ? 424 : 378, CAMP_OKN_PIC_Y, 256 * col, 256 * row, 256, 256, 9);
    camp_bonus_text_show(pg.bonus, c, w ? 424 : 378, CAMP_OKN_PIC_Y, 9);
}

// The panel of the after copy: backdrop, picture object, name plate, stand
// picture, thirteen value lines, the bond stones (the large stone from
// level 11 on) and the bond points.
void info_draw()
{
    hide_panel();
    const chr_rec& a = camp_rec_after;
    if (int(a.chr_id) < 1 || !camp_work)
        return;
    const int c = int(a.chr_id);
    const bool w = camp_wide != 0;
    const int bg_x = w ? 410 : 364;
    camp_put(pg.bg, pg.bg_tex, bg_x, CAMP_OKN_BG_Y, 0, 0, 256, CAMP_OKN_BG_H, 3);
    okn_para_draw(c);
    int u = 0, v = 0;
    if (camp_name_cell(c, 256, 24, u, v))
        camp_put(pg.name, pg.name_tex, w ? 424 : 378, 366, u, v, 256, 23, 8);
    // The stand picture is loaded per character, so the previous texture is released before its
    // handle is overwritten. If the load gives null, the sprite stays hidden from hide_panel.
    tex_free(pg.stand_tex);
    pg.stand_tex = camp_chr_pic_load("CID_CHR_STAND_", c);
    if (pg.stand_tex)
        if (spr_entry* s = camp_put(pg.stand, pg.stand_tex, w ? 183 : 160, 82, 0, 0, 0, 0, 2))
            spr_tex_fit(s);
    camp_info_panel_draw(pg.info, pg.para_tex, a, w ? 609 : 563, CAMP_INFO_Y0, -1, 10);
    camp_stone st[16];
    const int n = camp_stones(int(a.bond_lv), 11, bg_x + CAMP_OKN_STONES_DX, CAMP_OKN_STONES_Y, st);
    // The bound of 16 matches both st and the 6 + 10 sprites of pg.stone.
    for (int i = 0; i < n && i < 16; ++i)
        if (spr_entry* s = camp_put(pg.stone[i], camp_work->kizuna_tex, st[i].x, st[i].y, st[i].u, st[i].v,
                                    st[i].w, st[i].h, 10)) {
            s->w = st[i].size;
            s->h = st[i].size;
        }
    camp_bond_points_draw(pg.points, pg.para_tex, a, bg_x + CAMP_OKN_POINTS_DX, CAMP_OKN_POINTS_Y, 10);
}

}  // namespace

int okn_bond_next(int level) { return camp_bond_next(level); }

void okn_info_calc()
{
    camp_work_t* w = camp_work;
    if (!w)
        return;
    // The first hit wins: the hovered face, then the member of the hovered party place, then the
    // chosen character. An empty place yields 0 and so falls through to the chosen one.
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
    // A negative id means the pointer left the faces: the panel returns to the featured character.
    // chosen is what is previewed, selected is what was decided.
    if (c < 0)
        c = w->selected;
    w->chosen = c;
    if (chr_rec* rec = chr_rec_get(c)) {
        rec->job_slot = rec->job_idx;
        // The mark follows selected, not c, so hovering over another face does not move it.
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
    // This only clears the handles and frees nothing, so camp_okn_exit must have run before the
    // page is opened again.
    pg = okn_page_t{};
    pg.para_tex = tex_load("CID_ABI_HENSEI_PARA");
    pg.bg_tex = tex_load("CID_HENSEI_CHR_INFO_BG3");
    pg.name_tex = tex_load("CID_ABI_HENSEI_NAME");
    pg.sd_tex = tex_load("CID_SD_CHR_INFO");
    w->selected = save_rec->partner > 0 ? save_rec->partner : 40;
    w->chosen = w->selected;
    para_rows_clear();
    // The hover ids are cleared before okn_chr_set, because okn_info_calc would prefer a leftover
    // hover_chr to the chosen character.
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
        // selected has to be set before okn_chr_set, which marks the list from it.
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
    camp_info_panel_free(pg.info);
    for (spr_entry*& s : pg.stone)
        menu_spr_drop(s);
    for (spr_entry*& s : pg.points)
        menu_spr_drop(s);
    for (spr_entry** s : {&pg.bg, &pg.name, &pg.picture, &pg.bonus, &pg.stand})
        menu_spr_drop(*s);
    for (tex_slot* t : {pg.para_tex, pg.bg_tex, pg.name_tex, pg.sd_tex, pg.stand_tex})
        tex_free(t);
    // Clearing comes after the releases, as the handles would be lost otherwise.
    pg = okn_page_t{};
    waza_info_hide();
    chr_view_close_all();
    camp_grid_hide();
    hover_entry = -1;
}
