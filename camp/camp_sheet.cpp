// The layout of the skill slots and strengthening pages.
#include "camp/camp_sheet.h"

#include <cstdio>

#include "app/hit.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "camp/camp_common.h"
#include "camp/camp_cost.h"
#include "camp/camp_shell.h"
#include "flow/chr_make.h"
#include "flow/chr_prog.h"
#include "flow/hensei.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "platform/input_words.h"

// Builds, updates and frees the screen shared by the skill slot and strengthening pages: a
// character grid, a bar of commands, and rows with hit areas, text and pips. camp_sheet holds the
// sprites, textures and hover state, while the character list and the row hit group live in
// camp_work. The owned list must be filled before the build, which makes the grid from it; rows
// are added afterwards and can be rebuilt alone. The step functions then handle hovering, choosing
// a character and the cost dialog.
camp_sheet_t camp_sheet;

namespace {

constexpr int GRID_X = 268, GRID_Y = 14, FACE = 48;
constexpr int BAR_X = 502, BAR_Y = 16, BAR_W = 72, BAR_H = 64;

constexpr camp_frame_place frames[3] = {{262, 8, 156, 540}, {490, 8, 614, 552}, {262, 564, 842, 86}};

}  // namespace

// Copies the owned characters into camp_work, cut at CAMP_LIST_MAX, and returns the count.
// camp_sheet_build reads this list for the grid, so a change of ownership needs a new fill first.
int camp_sheet_owned_fill()
{
    camp_work_t* w = camp_work;
    if (!w)
        return 0;
    int list[CAMP_LIST_MAX + 1];
    const int n = camp_v2 ? nakama_list_get2_v2(list) : nakama_list_get2_base(list);
    w->chr_count = 0;
    for (int i = 0; i < n && w->chr_count < CAMP_LIST_MAX; ++i)
        w->chr_list[w->chr_count++] = list[i];
    return w->chr_count;
}

void camp_sheet_build(const int* cmds, int n)
{
    camp_work_t* w = camp_work;
    if (!w)
        return;
    camp_sheet_t& s = camp_sheet;
    // The reset drops the old pointers without freeing them, so an earlier build has to go through
    // camp_sheet_free before this.
    s = camp_sheet_t{};
    // -1 means no hover, so moving onto id 0 still counts as a change.
    s.hover_chr = s.hover_cmd = s.hover_row = -1;
    s.icon_tex = tex_load("CID_TEX_ICON_MARK");
    s.maru_tex = tex_load("CID_TEX_ICON_MARU");
    s.setu_tex = tex_load("CID_TEX_ICON_MARK_SETU");
    s.com_tex = tex_load("CID_CHRSEL_STAT_COM");
    s.pip_tex = tex_load("CID_CHRSEL_STAT_COM_PARA");
    s.waku_tex = tex_load("CID_CHRSEL_STAT_COM_WAKU");
    s.kaz_tex = tex_load("CID_CHRSEL_STAT_KAZ");

    for (int k = 0; k < 3; ++k)
        camp_frame_show(s.frame_tex[k], s.frame[k], frames[k], 6);
    if (spr_entry* bg = camp_spr_ensure(s.list_bg)) {
        spr_set(bg, nullptr, 502, 88, 0, 0, 596, 464, 7);
        bg->colour = {0, 0, 0, 128};
        bg->visible = 1;
    }

    s.cmd_count = n < 0 ? 0 : n > CAMP_SHEET_CMDS ? CAMP_SHEET_CMDS : n;
    // The group is made with room for at least one item, so an empty command list still gets a
    // valid size.
    s.cmds = hit_new(s.cmd_count > 0 ? s.cmd_count : 1, nullptr);
    if (s.cmds)
        hit_grid_set(s.cmds, s.cmd_count, s.cmd_count, 1, 0, 0, "SMS");
    for (int k = 0; k < s.cmd_count; ++k) {
        const int id = cmds[k];
        s.cmd[k] = id;
        const int x = BAR_X + BAR_W * k;
        if (s.cmds) {
            char name[HIT_NAME];
            std::snprintf(name, sizeof name, "%s_%d_%d", "SMS", 0, id);
            // The command id is the hit id and the bar position is the column, so hovering yields
            // the command itself and not its index.
            if (hit_data* d = hit_add(s.cmds, nullptr, uint32_t(id), x, BAR_Y, BAR_W, BAR_H, name, 0, 0, 0, 0,
                                      uint32_t(id), 0, 0, 0)) {
                d->column = k;
                d->row = 0;
            }
            ++s.cmds->grid_items;
        }
        if (spr_entry* m = camp_spr_ensure(s.cmd_maru[k])) {
            spr_set(m, s.maru_tex, x, BAR_Y, 0, 128, 64, 64, 10);
            m->visible = 1;
        }
        if (spr_entry* ic = camp_spr_ensure(s.cmd_icon[k])) {
            spr_set(ic, s.icon_tex, x + 8, 24, 48 * (id % 10), 96 * (id / 10), 48, 48, 11);
            ic->visible = 1;
        }
    }
    if (s.cmds) {
        // Linked once the items have their column and row, and made active last.
        hit_grid_link(s.cmds);
        s.cmds->active = 1;
    }

    // One text object covers the whole row area, starting at the origin that the row hit areas
    // use.
    s.text = rend_new(1024, 512, "r_sheet");
    if (spr_entry* t = camp_spr_ensure(s.text_spr)) {
        spr_set(t, s.text ? s.text->slot : nullptr, CAMP_SHEET_ROW_X, CAMP_SHEET_ROW_Y, 0, 0, 1024, 512, 12);
        t->visible = 1;
    }
    camp_grid_build(w->chr_list, w->chr_count, GRID_X, GRID_Y, camp_cell{FACE, FACE, 3});
}

// Gives up what the build and the row functions made, then resets the state so that no old pointer
// stays behind. The textures and sprites are reached through camp_sheet, so the reset has to come
// last.
void camp_sheet_free()
{
    camp_sheet_t& s = camp_sheet;
    camp_group_free(s.cmds);
    // The row group is kept in camp_work, so the reset below would not reach it.
    if (camp_work)
        camp_group_free(camp_work->row_group);
    for (int k = 0; k < 3; ++k) {
        spr_clear(s.frame[k]);
        tex_free(s.frame_tex[k]);
    }
    spr_clear(s.list_bg);
    for (spr_entry* sp : s.cmd_maru)
        spr_clear(sp);
    for (spr_entry* sp : s.cmd_icon)
        spr_clear(sp);
    for (spr_entry* sp : s.cmd_hilite)
        spr_clear(sp);
    spr_clear(s.row_cursor);
    for (auto& row : s.pip)
        for (spr_entry* sp : row)
            spr_clear(sp);
    for (spr_entry* sp : s.pip_frame)
        spr_clear(sp);
    spr_clear(s.text_spr);
    if (s.text)
        s.text->release = 2;
    for (tex_slot* t : {s.icon_tex, s.maru_tex, s.setu_tex, s.com_tex, s.pip_tex, s.waku_tex, s.kaz_tex})
        tex_free(t);
    s = camp_sheet_t{};
    s.hover_chr = s.hover_cmd = s.hover_row = -1;
    camp_grid_hide();
}

// Replaces the row hit areas, one below the other, and cuts the list at CAMP_SHEET_ROWS. The old
// group goes first, so a call with n of 0 simply leaves the page without rows.
void camp_sheet_rows_build(const int* hit_ids, int n, const char* grid)
{
    camp_work_t* w = camp_work;
    if (!w)
        return;
    camp_group_free(w->row_group);
    if (n > CAMP_SHEET_ROWS)
        n = CAMP_SHEET_ROWS;
    if (n <= 0)
        return;
    w->row_group = hit_new(n, nullptr);
    if (!w->row_group)
        return;
    hit_grid_set(w->row_group, n, 1, n, 0, 0, grid);
    for (int k = 0; k < n; ++k) {
        char name[HIT_NAME];
        std::snprintf(name, sizeof name, "%s_%d_%d", grid, 0, hit_ids[k]);
        // The hit id is the caller's value while the place follows k, so the ids need not run in
        // order.
        if (hit_data* d = hit_add(w->row_group, nullptr, uint32_t(hit_ids[k]), CAMP_SHEET_ROW_X,
                                  CAMP_SHEET_ROW_Y + CAMP_SHEET_ROW_H * k, CAMP_SHEET_ROW_W, CAMP_SHEET_ROW_H, name, 0,
                                  0, 0, 0, uint32_t(hit_ids[k]), 0, 0, 0)) {
            d->column = 0;
            d->row = k;
        }
        ++w->row_group->grid_items;
    }
    hit_grid_link(w->row_group);
    w->row_group->active = 1;
}

int camp_sheet_cmd_hover() { return camp_hover_id(camp_sheet.cmds); }

int camp_sheet_row_hover() { return camp_hover_id(camp_work ? camp_work->row_group : nullptr); }

// Draws one row's pips: current ones first, then pending, then empty, up to cap. With cur 3, pend
// 2 and cap 6, pips 0 to 2 are current, 3 and 4 pending, 5 empty, and the rest are hidden. Levels
// above cap are not shown.
void camp_sheet_pips(int k, int x, int y, int cur, int pend, int cap)
{
    if (k < 0 || k >= CAMP_SHEET_ROWS)
        return;
    camp_sheet_t& s = camp_sheet;
    if (cap > CAMP_SHEET_PIPS)
        cap = CAMP_SHEET_PIPS;
    if (cur < 0)
        cur = 0;
    if (pend < 0)
        pend = 0;
    for (int i = 0; i < CAMP_SHEET_PIPS; ++i) {
        if (i >= cap) {
            menu_hide(s.pip[k][i]);
            continue;
        }
        const int u = i < cur ? 32 : i < cur + pend ? 64 : 0;
        if (spr_entry* p = camp_spr_ensure(s.pip[k][i])) {
            spr_set(p, s.pip_tex, x + 16 * i, y + 2, u, 0, 32, 16, 13);
            p->visible = 1;
        }
    }
    if (cap < 1) {
        menu_hide(s.pip_frame[k]);
        return;
    }
    if (spr_entry* f = camp_spr_ensure(s.pip_frame[k])) {
        // The frame grows with the cap: 6 pips give 16 x 6 + 14 = 110.
        spr_set(f, s.waku_tex, x - 2, y, 0, 0, 16 * cap + 14, 20, 12);
        f->visible = 1;
    }
}

// Clears rows left over when a shorter list follows a longer one; a negative k clears them all.
void camp_sheet_pips_hide_from(int k)
{
    for (int r = k < 0 ? 0 : k; r < CAMP_SHEET_ROWS; ++r) {
        for (spr_entry* p : camp_sheet.pip[r])
            menu_hide(p);
        menu_hide(camp_sheet.pip_frame[r]);
    }
}

// Acts only when the hovered command changes, so the sound plays once per move and not on each
// frame.
void camp_sheet_cmd_hover_step(int cmd)
{
    camp_sheet_t& s = camp_sheet;
    if (cmd == s.hover_cmd)
        return;
    s.hover_cmd = cmd;
    const hit_data* d = s.cmds ? hit_click_cur(s.cmds) : nullptr;
    if (cmd < 0 || !d) {
        menu_hide(s.cmd_hilite[0]);
        menu_hide(s.cmd_hilite[1]);
        return;
    }
    camp_se(1);
    if (spr_entry* h = camp_spr_ensure(s.cmd_hilite[0])) {
        spr_set(h, s.maru_tex, d->x + 4, d->y, 128, 0, 64, 64, 14);
        h->colour.a = 128;
        h->visible = 1;
    }
    if (spr_entry* h = camp_spr_ensure(s.cmd_hilite[1])) {
        // Lines are 48 apart on this sheet, not 96 as on the icon sheet: command 23 reads from u
        // 144, v 96.
        spr_set(h, s.setu_tex, d->x + 12, d->y + 8, 48 * (cmd % 10), 48 * (cmd / 10), 48, 48, 15);
        h->visible = 1;
    }
}

bool camp_sheet_row_hover_step()
{
    camp_sheet_t& s = camp_sheet;
    // The hover sheet's lit row (0, 160) 114 x 32, stretched over the
    // hovered row, as the job list lights its rows.
    const bool changed = camp_hover_cursor(camp_work ? camp_work->row_group : nullptr, s.hover_row, s.row_cursor,
                                           camp_work ? camp_work->hit_tex : nullptr, 0, 160, 0, 0, 11);
    if (changed && s.row_cursor) {
        s.row_cursor->uw = 114;
        s.row_cursor->vh = 32;
    }
    return changed;
}

// Runs the cost dialog over several calls. The caller sets step to 1 to start; 1 opens the dialog,
// 2 waits for the answer, 3 recalculates and returns to 0. True means the dialog still has the
// call, false that the page is free to act.
bool camp_sheet_cost_step(int& step, int chr_id, void (*apply)(), void (*redraw)())
{
    switch (step) {
    case 1:
        camp_cost_open(0);
        step = 2;
        return true;
    case 2: {
        const int answer = camp_cost_poll();
        // 0 means no answer yet. A positive answer runs apply and a negative one skips it, but
        // both go on to step 3, so the page is redrawn after a refusal too.
        if (answer == 0)
            return true;
        if (answer > 0)
            apply();
        step = 3;
        return true;
    }
    case 3:
        step = 0;
        // The recalculation comes before redraw, so that the page shows the new values.
        chr_cap_calc(chr_rec_get(chr_id));
        if (save_rec)
            hensei_calc(save_rec->lead);
        redraw();
        return true;
    default:
        return false;
    }
}

// Returns the character decided on, or 0 for none. A decide returns before the hover check, so the
// view is not refreshed in that call.
int camp_sheet_grid_step()
{
    const int chr = camp_grid_hover();
    if ((g_BtnTrigger & BTN_DECIDE) && chr > 0) {
        camp_se(0);
        return chr;
    }
    if (camp_grid_hover_changed(chr, camp_sheet.hover_chr))
        camp_chr_view();
    return 0;
}
