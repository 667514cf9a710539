// The party page.
#include "camp/camp_part.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "app/hit.h"
#include "app/spr.h"
#include "app/tex.h"
#include "app/voice.h"
#include "camp/camp_common.h"
#include "camp/camp_exabi.h"
#include "camp/camp_links.h"
#include "camp/camp_part_ship.h"
#include "menus/detail_win.h"
#include "menus/setu_info.h"
#include "menus/waza_info.h"
#include "camp/camp_pages.h"
#include "camp/camp_rows.h"
#include "camp/camp_shell.h"
#include "flow/chr_make.h"
#include "flow/chr_prog.h"
#include "flow/hensei.h"
#include "flow/job.h"
#include "flow/menu_modes.h"
#include "flow/party_rec.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "flow/waza_text.h"
#include "platform/input_words.h"

// Edits the four party rows: a tab picks the row, a place picks what is edited (0 to 2 the
// members, 3 the hero's job, or the ship view), and a list beside it supplies the new value.
// Choices are written straight into the current party_rec and then redrawn from it. camp_work
// carries the selection and hover ids, pg the sprites, textures and hit groups, and part_sub the
// steps of the EX ability window. part_sel_set must run before part_slot_set, since it makes the
// row current that the places, totals and info panel are drawn from.
int part_sub;

namespace {

// The page owns these handles: they are made on demand, hidden and reused while the page is open,
// and released in camp_part_exit before the struct is cleared.
struct part_page_t {
    hit_mas* tabs;   // party tabs "SMS" 0..3
    hit_mas* slots;  // member slots "SMS" 0..3
    hit_mas* ex_btn; // the hero's EX-ability button
    spr_entry* hilite;
    // Five party totals with up to seven digit sprites each.
    spr_entry* totals[5][7];
    spr_entry* totals_icon;
    tex_slot* bg_tex;
    spr_entry* bg;
    // The hover fields keep the id seen on the last pass, -1 for none, so that sounds and
    // highlights react only to a change.
    int tab_hover;
    int slot_hover;
    int job_hover;
    int ex_hover;
    int cell_hover;
    int grid_hover;
    // Pictures of the panels.
    tex_slot* chr_name_tex;   // member name plates
    tex_slot* item_name_tex;  // EX ability and job plates
    tex_slot* waku_tex;       // CID_CHR_WAKU_HENSEI_X: frames, variant strips, EX icons
    tex_slot* job_tex;        // job plates
    tex_slot* job_a_tex;      // CID_ABI_JOB_A
    tex_slot* info_bg_tex;
    tex_slot* para_tex;       // CID_ABI_HENSEI_PARA
    tex_slot* name_tex;       // CID_ABI_HENSEI_NAME
    tex_slot* info_pic_tex;   // CID_CHR_INFO_<code> of the shown character
    tex_slot* member_tex[4];  // CID_CHR_HENSEI_<code> by slot
    bool plates_v2;           // the name plates come from the second-set sheets
    spr_entry* slot_pic[4];
    spr_entry* slot_frame[4];
    spr_entry* slot_name[4];
    spr_entry* slot_plate[4];
    spr_entry* slot_strip[3];
    spr_entry* slot_icon[3];
    spr_entry* info_bg;
    spr_entry* info_pic;
    spr_entry* info_name;
    spr_entry* info_bonus;
    camp_info_panel_t info;
    spr_entry* job_plate[CAMP_JOBS_MAX];
    spr_entry* job_lock[CAMP_JOBS_MAX];
    spr_entry* job_mark[CAMP_JOBS_MAX];
    spr_entry* job_cur;
    spr_entry* slot_hi;
    spr_entry* job_hi;
    spr_entry* ex_btn_hi;
    spr_entry* cell_hi;
};
part_page_t pg;

void jobs_draw();

party_rec* row() { return camp_party_cur(); }

bool wide() { return camp_wide != 0; }

void tabs_build()
{
    camp_group_free(pg.tabs);
    int ids[4], x[4], y[4], w[4], h[4];
    for (int k = 0; k < 4; ++k) {
        ids[k] = k;
        // Tabs stand side by side without a gap: tab 2 covers x 294 to 421.
        x[k] = 38 + 128 * k;
        y[k] = 70;
        w[k] = 128;
        h[k] = 25;
    }
    pg.tabs = camp_column_group(4, "SMS", ids, x, y, w, h);
}

void slots_build()
{
    camp_group_free(pg.slots);
    int ids[4], x[4], y[4], w[4], h[4];
    for (int k = 0; k < 4; ++k) {
        ids[k] = k;
        x[k] = 24;
        // The places repeat every 126 pixels and are 120 high, leaving 6 pixels between them;
        // place 3 starts at y 484. slots_draw and the pointer tests in camp_part_main use the same
        // spacing, so all of them must change together.
        y[k] = 106 + 126 * k;
        w[k] = wide() ? 211 : 290;
        h[k] = 120;
    }
    pg.slots = camp_column_group(4, "SMS", ids, x, y, w, h);
}

void job_list_build()
{
    camp_work_t& w = *camp_work;
    camp_group_free(w.job_group_h);
    int ids[CAMP_JOBS_MAX], x[CAMP_JOBS_MAX], y[CAMP_JOBS_MAX], ww[CAMP_JOBS_MAX], hh[CAMP_JOBS_MAX];
    int n = 0;
    // The job number itself is the hit id, so camp_hover_id on this group returns a job and not a
    // row. Ten jobs are listed, or twenty with camp_v2, which CAMP_JOBS_MAX must be able to hold.
    for (int j = 2; j <= 11; ++j)
        ids[n++] = j;
    if (camp_v2)
        for (int j = 61; j <= 70; ++j)
            ids[n++] = j;
    for (int i = 0; i < n; ++i) {
        // These formulas repeat job_row_place; if they drift apart, the plates no longer lie on
        // their hit areas. With camp_v2, job 61 is row 10 and stands at y 115 + 290 = 405.
        x[i] = camp_v2 && wide() ? 300 : 323;
        y[i] = camp_v2 ? 115 + 29 * i : 111 + 59 * i;
        ww[i] = 336;
        hh[i] = camp_v2 ? 29 : 56;
    }
    w.job_group_h = camp_column_group(n, "SMS", ids, x, y, ww, hh);
    camp_group_free(pg.ex_btn);
    // The button exists only while job_waza_cnt is not zero, and its group is freed first so that
    // a rebuild does not leave an old one behind.
    if (save_rec && save_rec->job_waza_cnt != 0) {
        const int id = 0, bx = 944, by = 346, bw = 316, bh = 73;
        pg.ex_btn = camp_column_group(1, "SME", &id, &bx, &by, &bw, &bh);
    }
    jobs_draw();
}

void grid_build()
{
    int list[CAMP_LIST_MAX + 1];
    int n = 0;
    if (wars_mode_flag && save_rec) {
        // In this mode the grid offers a single character, the one stored in wars_chr.
        list[n++] = save_rec->wars_chr;
    } else {
        n = camp_v2 ? nakama_list_get2_v2(list) : nakama_list_get2_base(list);
    }
    camp_grid_build(list, n, wide() ? 278 : 325, 113);
}

void refresh()
{
    camp_work_t& w = *camp_work;
    // The row is selected first because part_slot_set draws places and totals from the current
    // row, and part_info_draw falls back to the chosen id that part_sel_set has just taken from
    // it.
    part_sel_set(w.party_idx);
    part_slot_set(w.edit_slot);
    part_info_draw();
    camp_money_draw();
}

// The place of job row i of the hero's list.
void job_row_place(int i, int& x, int& y, int& h)
{
    x = camp_v2 && wide() ? 300 : 323;
    y = camp_v2 ? 115 + 29 * i : 111 + 59 * i;
    h = camp_v2 ? 29 : 56;
}

// The plate sheet row of a job: jobs 2..11 from row 0, 61..70 from row 10.
int job_sheet_row(int job) { return job >= 61 ? job - 51 : job - 2; }

bool job_mastered(int job)
{
    // Job numbers beyond the state table count as not mastered instead of reading past it.
    if (!save_rec || job < 0 || job >= int(std::size(save_rec->job_state)))
        return false;
    const int top = job_master_lv(job);
    // The test on top matters: for a job whose master level is 0, a level of 0 would otherwise
    // pass as mastered.
    return save_rec->job_state[job] != 0 && top > 0 && int(save_rec->job_level[job]) >= top;
}

// The job list's plates, lock covers, mastered marks and the mark of the
// row's own job.
void jobs_draw()
{
    camp_work_t& w = *camp_work;
    const party_rec* p = row();
    menu_hide(pg.job_cur);
    const hit_mas* g = w.job_group_h;
    for (int i = 0; i < CAMP_JOBS_MAX; ++i) {
        // Everything is hidden before the skip below, so rows that the present list does not fill
        // lose their old plates.
        menu_hide(pg.job_plate[i]);
        menu_hide(pg.job_lock[i]);
        menu_hide(pg.job_mark[i]);
        if (!g || i >= g->count || !g->items[i].in_use)
            continue;
        const int job = int(g->items[i].hit_id);
        int x = 0, y = 0, h = 0;
        job_row_place(i, x, y, h);
        // Plates lie 32 pixels apart in the camp_v2 sheet and 64 in the other: job 61 is sheet row
        // 10 and starts at 320 there, while job 5 is row 3 and starts at 192 in the other.
        const int step = camp_v2 ? 32 : 64;
        camp_put(pg.job_plate[i], pg.job_tex, x, y, 0, step * job_sheet_row(job), 336, h, 6);
        const bool mastered = job_mastered(job);
        // A mastered job gets no lock cover even when it is not owned, though part_job_choose
        // still goes by ownership alone.
        if (!part_job_owned(job) && !mastered)
            camp_put(pg.job_lock[i], pg.job_tex, x, y, 0, 832, 336, h, 7);
        if (mastered)
            camp_put(pg.job_mark[i], pg.job_a_tex, x + 196, y + 2, 192, 192, 64, 48, 8);
        if (p && int(p->sel) == job)
            camp_put(pg.job_cur, w.sita_tex, x, y, 0, 176, 68, 22, 8);
    }
}

void jobs_hide()
{
    camp_hide_all(pg.job_plate);
    camp_hide_all(pg.job_lock);
    camp_hide_all(pg.job_mark);
    menu_hide(pg.job_cur);
    menu_hide(pg.job_hi);
    menu_hide(pg.ex_btn_hi);
}

// The plate of an EX ability or a job in the item plate sheet.
void item_plate(spr_entry*& s, int id, int x, int y)
{
    // Outside 1 to 511 there is no plate to show, and 0 is how a place without an ability arrives
    // here.
    if (id <= 0 || id >= 512) {
        menu_hide(s);
        return;
    }
    // The sheet runs down in columns of 42 plates: id 100 is column 2, row 16, so it is cut from
    // 400, 384.
    camp_put(s, pg.item_name_tex, x, y, 200 * (id / 42), 24 * (id % 42), 200, 20, 6);
}

// The four member panels: picture, class frame (class 4 for an empty
// place), name plate, the EX ability's or the job's plate, and for places
// 0..2 the variant strip and the EX icon.
void slots_draw()
{
    const party_rec* p = row();
    if (!p)
        return;
    const bool wd = wide();
    for (int k = 0; k < 4; ++k) {
        const int y = 114 + 126 * k;
        const int m = part_slot_member(*p, k);
        // The member pictures are reloaded on each draw, so the old texture is released and its
        // handle cleared first; an empty place then keeps no stale handle.
        tex_free(pg.member_tex[k]);
        pg.member_tex[k] = nullptr;
        menu_hide(pg.slot_pic[k]);
        menu_hide(pg.slot_name[k]);
        menu_hide(pg.slot_plate[k]);
        if (k < 3) {
            menu_hide(pg.slot_strip[k]);
            menu_hide(pg.slot_icon[k]);
        }
        const int kind = m > 0 ? camp_frame_kind(m) : 4;
        if (m > 0) {
            pg.member_tex[k] = camp_chr_pic_load(wd ? "CID_CHR_HENSEI_W_" : "CID_CHR_HENSEI_", m);
            camp_put(pg.slot_pic[k], pg.member_tex[k], 24, y, 0, 0, wd ? 200 : 242, 103, 4);
            int u = 0, v = 0;
            // The second-set sheet is addressed through camp_name_cell. In the older sheet the
            // names form one column at x 800, 20 pixels apart, so id 10 is cut at y 200; ids from
            // 128 on get no name plate there. The comma expression sets u and v and then yields
            // true.
            if (pg.plates_v2 ? camp_name_cell(m, 384, 20, u, v) : (m < 128 && (u = 800, v = 20 * m, true)))
                camp_put(pg.slot_name[k], pg.chr_name_tex, 30, y + 6, u, v, 178, 19, 6);
        }
        camp_put(pg.slot_frame[k], pg.waku_tex, 24, y, wd ? 256 : 0, 108 * (kind < 4 ? kind : 4), wd ? 200 : 242, 103, 5);
        // Place 3 shows the row's job instead of an ability and must leave the loop here, because
        // p->ex is read and the strip and icon arrays, with three entries, are indexed below.
        if (k == 3) {
            item_plate(pg.slot_plate[k], int(p->sel), 30, y + 76);
            continue;
        }
        // The frame is already drawn at this point, so an empty place still shows its class 4
        // frame and nothing else.
        if (m <= 0)
            continue;
        item_plate(pg.slot_plate[k], int(p->ex[k]), 30, y + 76);
        int variant = 0;
        // The variant is kept in a byte of the row at offset 68 plus the character id, so id 40
        // uses byte 108. Only the low two bits count, and the ranges have to agree with
        // camp_variant_set, which writes the same bytes. Other ids show strip 0.
        if ((m >= 1 && m <= 40) || (m >= 180 && m <= 220))
            variant = reinterpret_cast<const uint8_t*>(p)[68 + m] & 3;
        camp_put(pg.slot_strip[k], pg.waku_tex, wd ? 237 : 272, y, 32 * variant, 576, 24, 104, 6);
        camp_put(pg.slot_icon[k], pg.waku_tex, wd ? 198 : 228, 183 + 126 * k, 36 * exabi_class(int(p->ex[k])), 704,
                 36, 36, 7);
    }
}

// The info panel of the after copy: backdrop, picture, name plate, the
// thirteen values with the bond stars.
void chr_panel_draw()
{
    menu_hide(pg.info_pic);
    menu_hide(pg.info_name);
    menu_hide(pg.info_bonus);
    camp_info_panel_hide(pg.info);
    tex_free(pg.info_pic_tex);
    pg.info_pic_tex = nullptr;
    const chr_rec& a = camp_rec_after;
    camp_put(pg.info_bg, pg.info_bg_tex, 694, 69, 0, 0, 256, 512, 3);
    const int c = int(a.chr_id);
    // With no character the backdrop remains and the rest of the panel stays hidden.
    if (c <= 0)
        return;
    pg.info_pic_tex = camp_chr_pic_load("CID_CHR_INFO_", c);
    camp_put(pg.info_pic, pg.info_pic_tex, 708, 101, 0, 0, 256, 1024, 4);
    int u = 0, v = 0;
    if (camp_name_cell(c, 256, 24, u, v))
        camp_put(pg.info_name, pg.name_tex, 708, 366, u, v, 256, 23, 5);
    camp_info_panel_draw(pg.info, pg.para_tex, a, 908, CAMP_INFO_Y0, 712, 5);
    camp_bonus_text_show(pg.info_bonus, c, 708, 101, 6);
}

// A highlight cell of the hover sheet over a place.
void hilite(spr_entry*& s, int x, int y, int u, int v, int w, int h)
{
    if (!camp_work)
        return;
    camp_put(s, camp_work->hit_tex, x, y, u, v, w, h, 15);
}

}  // namespace

int part_slot_member(const party_rec& p, int slot)
{
    // An empty place and a slot outside 0 to 3 both give 0, so callers need only test for a
    // positive id.
    if (slot >= 0 && slot < 3)
        return int(p.member[slot]);
    if (slot == 3)
        return int(p.hero);
    return 0;
}

bool camp_variant_set(party_rec& p, int chr_id, int variant)
{
    if (variant < 0 || variant > 3)
        return false;
    // The id decides where the raw write below lands in the row, so ids outside these two ranges
    // are refused before it. The furthest byte reached is 68 + 220 = 288.
    if (!((chr_id >= 1 && chr_id <= 40) || (chr_id >= 180 && chr_id <= 220)))
        return false;
    reinterpret_cast<uint8_t*>(&p)[68 + chr_id] = uint8_t(variant);
    return true;
}

bool part_job_owned(int job)
{
    if (!save_rec || job < 0 || job >= 512)
        return false;
    // The job the shown row plays is the hero's whether bought or not: the
    // first job (2) comes with the game.
    const party_rec* p = row();
    return save_rec->item_count[job] != 0 || (p && int(p->sel) == job);
}

void part_sel_set(int index)
{
    camp_work_t* w = camp_work;
    if (!w)
        return;
    if (index < 0 || index > 3)
        index = 0;
    w->party_idx = index;
    // The index has to be made current before row() is called, or the old row would be read below.
    party_cur_set(index);
    party_rec* p = row();
    if (!p)
        return;
    w->ship_idx = int(p->form_idx);
    // The ship view is not a member place, so it puts the fixed id 40 into chosen. In the other
    // cases chosen follows the member of the edited place, which is why edit_slot must be set
    // before this call.
    w->chosen = w->edit_slot == PART_SHIP_VIEW ? 40 : part_slot_member(*p, w->edit_slot);
    static const char* const bg[4] = {"CID_HENSEI_CHR_SET1", "CID_HENSEI_CHR_SET2", "CID_HENSEI_CHR_SET3",
                                      "CID_HENSEI_CHR_SET4"};
    tex_free(pg.bg_tex);
    pg.bg_tex = tex_load(bg[index]);
    // The backdrop sprite is created once and kept; changing the tab only swaps its texture.
    if (!pg.bg)
        pg.bg = spr_new();
    if (pg.bg) {
        spr_set(pg.bg, pg.bg_tex, 0, 0, 0, 0, 1024, 576, 2);
        pg.bg->visible = 1;
    }
    tabs_build();
}

void part_slot_set(int slot)
{
    camp_work_t* w = camp_work;
    if (!w)
        return;
    if (slot < 0 || slot > PART_SHIP_VIEW)
        slot = 0;
    w->edit_slot = slot;
    slots_build();
    if (slot != PART_SHIP_VIEW)
        part_ship_hide();
    // One choice list is live at a time: jobs for place 3, faces for places 0 to 2, ship parts for
    // the ship view. Each branch frees the hit groups of the others, so that areas no longer shown
    // do not answer the pointer.
    if (slot == 3) {
        camp_group_free(w->list_group);
        camp_grid_hide();
        job_list_build();
    } else if (slot < 3) {
        camp_group_free(w->job_group_h);
        camp_group_free(pg.ex_btn);
        jobs_hide();
        grid_build();
    } else {
        camp_group_free(w->list_group);
        camp_grid_hide();
        camp_group_free(w->job_group_h);
        camp_group_free(pg.ex_btn);
        jobs_hide();
        part_ship_build();
    }
    slots_draw();
    part_totals_draw();
}

void part_member_set(int id)
{
    camp_work_t* w = camp_work;
    party_rec* p = row();
    if (!w || !p || w->edit_slot < 0 || w->edit_slot > 2)
        return;
    // chosen is set even when the call takes the character out, so the info panel goes on showing
    // the one just decided.
    w->chosen = id;
    const int s = w->edit_slot;
    // A character-bound ability leaves its place with the member it belongs
    // to (an empty place would otherwise keep it).
    auto vacate = [p](int k) {
        if (exabi_class(int(p->ex[k])) == 0)
            p->ex[k] = 0;
        p->member[k] = 0;
    };
    // Deciding on the member already in the place removes it; a character is otherwise moved and
    // never doubled. With members 5, 9, 12 and place 1 being edited, choosing 12 empties place 2
    // and gives 5, 12, 0.
    if (int(p->member[s]) == id) {
        vacate(s);
    } else {
        // Ids 38 and 213 exclude each other: putting in one empties any of the three places that
        // holds the other.
        const bool pair = id == 38 || id == 213;
        for (int k = 0; k < 3; ++k) {
            const int m = int(p->member[k]);
            if (m == id || (pair && (m == 38 || m == 213)))
                vacate(k);
        }
        p->member[s] = uint32_t(id);
    }
    // This runs last, on the final members, because ex[s] has not been adjusted for the newcomer
    // in the branch above.
    party_ex_fix(*p);
}

void part_info_draw()
{
    camp_work_t* w = camp_work;
    party_rec* p = row();
    if (!w || !p)
        return;
    if (w->edit_slot == PART_SHIP_VIEW) {
        // The ship's backdrop and its weapons stand where the character's
        // panel stands.
        for (spr_entry* e : {pg.info_bg, pg.info_pic, pg.info_name, pg.info_bonus})
            menu_hide(e);
        camp_info_panel_hide(pg.info);
        waza_info_hide();
        // Leaving here skips the preview, so camp_rec_after keeps the character computed last.
        return;
    }
    // A hovered face comes first, then the member of a hovered place, then the chosen character;
    // an empty place gives 0 and so falls back to the chosen one.
    int id = w->hover_chr > 0 ? w->hover_chr : -1;
    if (id < 0 && w->hover_slot >= 0 && w->hover_slot < 4)
        id = part_slot_member(*p, w->hover_slot);
    if (id <= 0)
        id = w->chosen;
    int job = 0, level = 0;
    // Pointing at a job previews the hero in that job at its stored level, the low 16 bits of
    // party_sel. In all other cases job and level stay 0, and from job 64 on no job preview is
    // made.
    if (w->edit_slot == 3 && w->hover_job > 0 && save_rec && w->hover_job < 64) {
        job = w->hover_job;
        level = int(save_rec->party_sel[job] & 0xFFFF);
    }
    camp_rec_preview(id > 0 ? id : 0, p, job, level);
    chr_panel_draw();
    waza_info_hide();
    if (camp_rec_after.chr_id > 0) {
        // The window recomputes the record: with a hovered job, under the
        // applied row the preview left (the job's skills show).
        const bool applied = job > 0 && save_rec;
        // The flag is raised for this one call only and must come down again right after it.
        if (applied)
            save_rec->fixed_party_on = 1;
        waza_info_show(int(camp_rec_after.chr_id), 1, 0, &camp_rec_after);
        if (applied)
            save_rec->fixed_party_on = 0;
    }
}

void part_totals_draw()
{
    party_rec* p = row();
    if (!p)
        return;
    chr_rec* recs[4] = {};
    for (int k = 0; k < 4; ++k) {
        const int m = part_slot_member(*p, k);
        if (m > 0)
            recs[k] = chr_rec_get(m);
    }
    // The members' records are computed before hensei_row_calc receives them; empty places are
    // passed as null.
    for (chr_rec* r : recs)
        if (r)
            chr_rec_calc(r);
    hensei_row_calc(p, recs);
    // Party totals 0..4, each right-aligned, the first with its icon.
    camp_work_t* w = camp_work;
    if (!w)
        return;
    // The x position of the ones digit: the totals are right-aligned, so longer numbers grow to
    // the left from here.
    const int ones = wide() ? 220 : 261;
    for (int k = 0; k < 5; ++k) {
        for (spr_entry*& s : pg.totals[k])
            if (!s)
                s = spr_new();
        // The sums must be read after hensei_row_calc. The lines are 18 pixels apart, so total 4
        // stands at y 623 + 72 = 695.
        camp_digits_v(pg.totals[k], 7, w->pt_tex, int(p->sums[k]), ones, 623 + 18 * k, 32, 24, 16, 22, 12, 12);
    }
    if (!pg.totals_icon)
        pg.totals_icon = spr_new();
    if (pg.totals_icon) {
        spr_set(pg.totals_icon, w->pt_tex, wide() ? 232 : 273, 623, 32, 240, 24, 22, 12);
        pg.totals_icon->visible = 1;
    }
}

void part_variant_cell(int cell)
{
    party_rec* p = row();
    if (!p || cell < 0 || cell >= 12)
        return;
    // Cells are numbered four to a place: cell 7 is place 1, variant 3. An empty place gives
    // member 0, which camp_variant_set refuses, so the row is left unchanged.
    const int m = part_slot_member(*p, cell / 4);
    camp_se(0);
    camp_variant_set(*p, m, cell % 4);
    refresh();
}

int part_job_choose(int job)
{
    party_rec* p = row();
    if (!p || !save_rec)
        return 0;
    // A job that is not owned is refused with sound 2 before anything in the row is touched.
    if (!part_job_owned(job)) {
        camp_se(2);
        return 0;
    }
    camp_se(0);
    p->sel = uint16_t(job);
    int level = 0;
    // With camp_v2 the level is the 16-bit value at byte 57608 + 4 * job of save_v2, byte 57852
    // for job 61. Otherwise it is the low half of party_sel, and a job outside 0 to 63 gets level
    // 0.
    if (camp_v2 && save_v2)
        level = int(reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(save_v2) + 57608 + 4 * job)[0]);
    else if (job >= 0 && job < 64)
        level = int(save_rec->party_sel[job] & 0xFFFF);
    // The row keeps its own copy of the level beside the job, so the two have to be written
    // together.
    p->sel_val = uint16_t(level);
    refresh();
    return 1;
}

int part_ship_choose(int ship)
{
    party_rec* p = row();
    if (!p || !save_rec || ship < 0 || ship >= PART_SHIPS || !save_rec->ship_owned[ship]) {
        camp_se(2);
        return 0;
    }
    camp_se(0);
    p->form_idx = uint32_t(ship);
    // ship_idx mirrors form_idx of the current row, as part_sel_set does when the row changes.
    // Nothing is redrawn here.
    if (camp_work)
        camp_work->ship_idx = ship;
    return 1;
}

int part_weapon_set(int slot, int weapon)
{
    party_rec* p = row();
    // Each range test stands before the lookup it guards, so the order of the conditions matters.
    // The ship number is tested too, because it is the first index of form_abi in the write below.
    if (!p || !save_rec || slot < 0 || slot >= PART_WEAPON_SLOTS || !save_rec->ship_slot[slot] || weapon < 0 ||
        weapon >= int(sizeof save_rec->ship_weapon) || !save_rec->ship_weapon[weapon] ||
        p->form_idx >= uint32_t(PART_SHIPS)) {
        camp_se(2);
        return 0;
    }
    camp_se(0);
    // Weapons are stored per ship within the row, so changing ships leaves the weapons fitted to
    // the others in place.
    p->form_abi[p->form_idx][slot] = uint32_t(weapon);
    return 1;
}

void camp_part_init()
{
    camp_work_t* w = camp_work;
    if (!w)
        return;
    part_sub = 0;
    // A character chosen earlier is kept; the lead stands in only when there is none.
    if (w->chosen <= 0 && save_rec)
        w->chosen = save_rec->lead;
    if (w->party_idx < 0 || w->party_idx > 3)
        w->party_idx = 0;
    if (w->edit_slot < 0)
        w->edit_slot = 0;
    // Hover ids are cleared before the first draw, since part_info_draw prefers them to the chosen
    // character.
    w->hover_chr = w->hover_slot = w->hover_job = -1;
    pg.tab_hover = pg.slot_hover = pg.job_hover = pg.ex_hover = pg.cell_hover = pg.grid_hover = -1;
    if (!pg.hilite)
        pg.hilite = spr_new();
    pg.chr_name_tex = tex_load("CID_HENSEI_ITEM_NAME_CHR_V2");
    // Whether the second-set sheet could be loaded decides how slots_draw cuts the name plates, so
    // the flag must always match the sheet in chr_name_tex.
    pg.plates_v2 = pg.chr_name_tex != nullptr;
    if (pg.plates_v2) {
        pg.item_name_tex = tex_load("CID_HENSEI_ITEM_NAME_ITEM_V2");
    } else {
        // Names and items share one sheet here. It is loaded once for each handle because
        // camp_part_exit frees both of them.
        pg.chr_name_tex = tex_load("CID_HENSEI_ITEM_NAME");
        pg.item_name_tex = tex_load("CID_HENSEI_ITEM_NAME");
    }
    pg.waku_tex = tex_load("CID_CHR_WAKU_HENSEI_X");
    pg.job_tex = tex_load(camp_v2 ? "CID_JOB_ITA_V2" : "CID_JOB_ITA");
    pg.job_a_tex = tex_load("CID_ABI_JOB_A");
    pg.info_bg_tex = tex_load("CID_HENSEI_CHR_INFO_BG");
    pg.para_tex = tex_load("CID_ABI_HENSEI_PARA");
    pg.name_tex = tex_load("CID_ABI_HENSEI_NAME");
    camp_bg_set(camp_wide ? "CID_MENU_BG_AW" : "CID_MENU_BG_A");
    part_sel_set(w->party_idx);
    part_slot_set(w->edit_slot);
    part_info_draw();
    camp_money_draw();
}

void camp_part_main()
{
    camp_work_t* w = camp_work;
    if (!w)
        return;
    // While part_sub is not 0 the page's own input is skipped. Step 1 saves the hit areas and
    // opens the EX ability window, step 2 runs it until it reports an end, and step 3 closes it
    // and restores the areas. Push and pop must stay paired.
    switch (part_sub) {
    case 1:
        hit_all_push();
        camp_grid_hide();
        menu_hide(pg.cell_hi);
        exabi_open();
        part_sub = 2;
        return;
    case 2:
        if (exabi_main() != 0)
            part_sub = 3;
        return;
    case 3:
        exabi_close();
        hit_all_pop();
        part_sub = 0;
        if (save_rec) {
            // The window may have changed the row's abilities, so the values are recomputed before
            // refresh draws them.
            chr_cap_calc_id(w->chosen);
            hensei_calc(save_rec->lead);
        }
        refresh();
        return;
    default:
        break;
    }
    const bool decide = (g_BtnTrigger & BTN_DECIDE) != 0;
    if (g_BtnTrigger & BTN_CANCEL) {
        camp_leave();
        return;
    }
    // Party tabs.
    const int tab = camp_hover_id(pg.tabs);
    if (tab != pg.tab_hover) {
        menu_hide(pg.hilite);
        if (tab >= 0) {
            camp_se(1);
            // The highlight reaches 4 pixels beyond the tab's left and top edges: for tab 1 it
            // starts at 162, 66.
            hilite(pg.hilite, 38 + 128 * tab - 4, 70 - 4, 128, 160, 136, 32);
        }
        pg.tab_hover = tab;
    }
    if (decide && tab >= 0 && tab != w->party_idx) {
        camp_se(0);
        part_sel_set(tab);
        // The place being edited is kept over a change of row, but its lists and pictures are
        // rebuilt from the new row.
        part_slot_set(w->edit_slot);
        part_info_draw();
        camp_money_draw();
        return;
    }
    party_rec* p = row();
    if (!p)
        return;
    // EX icons and variant cells: plain pointer tests.
    const int lx = wide() ? 198 : 228, cx = wide() ? 237 : 272;
    int ex = -1, cell = -1;
    for (int k = 0; k < 3; ++k) {
        // The icon answers only where a member stands, and its box is the 36 pixel square that
        // slots_draw fills.
        if (p->member[k] > 0 && g_MouseX >= lx && g_MouseX < lx + 36 && g_MouseY >= 183 + 126 * k &&
            g_MouseY < 219 + 126 * k)
            ex = k;
        for (int c = 0; c < 4; ++c)
            if (g_MouseX >= cx && g_MouseX < cx + 23 && g_MouseY >= 115 + 126 * k + 25 * c &&
                g_MouseY < 138 + 126 * k + 25 * c)
                cell = 4 * k + c;
    }
    pg.ex_hover = ex;
    pg.cell_hover = cell;
    menu_hide(pg.cell_hi);
    if (ex >= 0)
        camp_quad(pg.cell_hi, lx, 183 + 126 * ex, 36, 36, 0, 255, 255, 128, 15);
    else if (cell >= 0)
        camp_quad(pg.cell_hi, cx, 115 + 126 * (cell / 4) + 25 * (cell % 4), 23, 23, 0, 255, 255, 128, 15);
    // The icons lie inside the hit areas of the places, and in the narrow layout the cells do too.
    // They are therefore handled first and return, or the same press could also change the edited
    // place.
    if (decide && ex >= 0) {
        camp_se(0);
        w->exabi_slot = ex;
        part_sub = 1;
        return;
    }
    if (decide && cell >= 0) {
        part_variant_cell(cell);
        return;
    }
    // Member slots.
    const int slot = camp_hover_id(pg.slots);
    if (slot != pg.slot_hover) {
        menu_hide(pg.slot_hi);
        if (slot >= 0) {
            camp_se(1);
            hilite(pg.slot_hi, 24, 106 + 126 * slot + 8, 288, 128, wide() ? 207 : 256, 118);
        }
        pg.slot_hover = slot;
        w->hover_slot = slot;
    }
    // Pressing the place already being edited does nothing here, so the press goes on to the list
    // handling below.
    if (decide && slot >= 0 && slot != w->edit_slot) {
        camp_se(0);
        // edit_slot is written before part_sel_set, which reads it to pick the chosen character.
        w->edit_slot = slot;
        part_sel_set(w->party_idx);
        part_slot_set(slot);
        part_info_draw();
        camp_money_draw();
        return;
    }
    if (w->edit_slot == 3) {
        const int job = camp_hover_id(w->job_group_h);
        if (job != pg.job_hover) {
            menu_hide(pg.job_hi);
            if (job >= 0) {
                camp_se(1);
                // The highlight takes its box from the hit area under the pointer, so it fits
                // either row height.
                const hit_data* d = hit_click_cur(w->job_group_h);
                if (d)
                    camp_put(pg.job_hi, pg.job_tex, d->x, d->y, 0, 768, d->w, d->h, 15);
            }
            pg.job_hover = job;
            w->hover_job = job;
            // Redrawing on each change lets part_info_draw preview the job now under the pointer,
            // or drop the preview when there is none.
            part_info_draw();
        }
        if (decide && job >= 0) {
            part_job_choose(job);
            return;
        }
        const bool on_ex = camp_hover_id(pg.ex_btn) >= 0;
        menu_hide(pg.ex_btn_hi);
        if (on_ex)
            hilite(pg.ex_btn_hi, 942, 343, 544, 96, 320, 80);
        if (decide && on_ex) {
            camp_se(0);
            // Slot 3 stands for the hero; the window itself opens on the next call, in step 1.
            w->exabi_slot = 3;
            part_sub = 1;
            return;
        }
    } else if (w->edit_slot == PART_SHIP_VIEW) {
        part_ship_main(decide);
    } else if (w->edit_slot < 3) {
        const int c = camp_grid_hover();
        if (camp_grid_hover_changed(c, pg.grid_hover))
            part_info_draw();
        if (decide && c > 0) {
            camp_se(0);
            part_member_set(c);
            // The member change touches only the row, so places, grid and totals are redrawn from
            // it here.
            part_slot_set(w->edit_slot);
            waza_scroll_set();
            part_info_draw();
            camp_money_draw();
            camp_help_hide();
            // The voice plays only if the press put someone in; when it took the member out, the
            // place is now 0. An empty label plays nothing.
            if (p->member[w->edit_slot] != 0) {
                char label[256] = "";
                chr_setu_line3(c, label);
                if (label[0])
                    voice_play(label);
            }
        }
    }
}

void camp_part_exit()
{
    // The window is open only in steps 2 and 3. In step 1 nothing has been pushed yet, so a pop
    // there would have no matching push.
    if (part_sub == 2 || part_sub == 3) {
        exabi_close();
        hit_all_pop();
    }
    part_sub = 0;
    part_ship_free();
    chr_view_close_all();
    waza_info_hide();
    camp_group_free(pg.tabs);
    camp_group_free(pg.slots);
    camp_group_free(pg.ex_btn);
    spr_clear(pg.bg);
    spr_clear(pg.hilite);
    // The loop variable hides the function row() inside this loop.
    for (auto& row : pg.totals)
        for (spr_entry* t : row)
            spr_clear(t);
    spr_clear(pg.totals_icon);
    tex_free(pg.bg_tex);
    for (spr_entry** one : {&pg.info_bg, &pg.info_pic, &pg.info_name, &pg.info_bonus, &pg.job_cur, &pg.slot_hi, &pg.job_hi,
                            &pg.ex_btn_hi, &pg.cell_hi})
        menu_spr_drop(*one);
    for (auto* arr : {&pg.slot_pic, &pg.slot_frame, &pg.slot_name, &pg.slot_plate})
        for (spr_entry*& e : *arr)
            menu_spr_drop(e);
    for (auto* arr : {&pg.slot_strip, &pg.slot_icon})
        for (spr_entry*& e : *arr)
            menu_spr_drop(e);
    for (auto* arr : {&pg.job_plate, &pg.job_lock, &pg.job_mark})
        for (spr_entry*& e : *arr)
            menu_spr_drop(e);
    camp_info_panel_free(pg.info);
    // The textures go after the sprites that were drawn from them.
    for (tex_slot* t : {pg.chr_name_tex, pg.item_name_tex, pg.waku_tex, pg.job_tex, pg.job_a_tex, pg.info_bg_tex,
                        pg.para_tex, pg.name_tex, pg.info_pic_tex})
        tex_free(t);
    for (tex_slot* t : pg.member_tex)
        tex_free(t);
    camp_grid_hide();
    // This clears the last handles, so that the next camp_part_init starts with null sprites and
    // makes new ones.
    pg = part_page_t{};
}
