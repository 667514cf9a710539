// Menu modes 6, 31 and 32: the special-match selection.
#include "menus/sp_scene.h"

#include <cstdio>
#include <cstring>

#include "app/hit.h"
#include "app/spr.h"
#include "app/tex.h"
#include "flow/content.h"
#include "flow/gameflag_rec.h"
#include "flow/hensei.h"
#include "flow/match_set.h"
#include "flow/menu_modes.h"
#include "flow/menu_shell.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "menus/btn_list.h"
#include "menus/detail_win.h"
#include "menus/list_scene.h"
#include "menus/menu_common.h"
#include "menus/rank_panel.h"
#include "menus/sel_scene.h"
#include "menus/waza_info.h"
#include "menus/yesno.h"
#include "platform/input_words.h"

// Lets the player pick a special unit and sends it through its talk into a match. sp_init clears
// the one static block, sp_main passes each frame to sel_step, and sel_step calls back into the
// steps listed in sp_def. The pointer sets hovered, which view_set turns into stand pictures and
// panels; decide copies it to chosen, which talk_hide and match_set read later. sp_exit must run
// before sp_init can start the scene again.
list_scene_t* sp_work;
int sp_state;

namespace {

list_scene_t sp_block;

int lead() { return save_rec ? save_rec->lead : 40; }
int rank() { return save_rec ? save_rec->difficulty : 0; }
int own_mode() { return sp_block.variant == 2 ? MENU_SP2 : sp_block.variant == 3 ? MENU_UP : MENU_SP; }

// The tests run from the highest ids down. Ids 129 to 159 get their own sheet only when both
// content flags are set: 140 uses pic[17] then, and pic[16] otherwise.
tex_slot* frame_sheet(int id)
{
    if (!menu_shell)
        return nullptr;
    const bool both = save_rec && save_rec->content_a && save_rec->content_b;
    if (id >= 160)
        return menu_shell->pic[18];
    if (id >= 129 && both)
        return menu_shell->pic[17];
    return menu_shell->pic[16];
}

// Run again whenever the party row changes, since the party_add_chk result decides the tint. A
// refused unit has its icon and frame darkened to 64; its mark keeps its own colour.
void list_draw()
{
    list_scene_t& w = sp_block;
    for (int i = 0; i < w.count; ++i) {
        const int id = w.id[i];
        list_cell& c = w.cell[i];
        const bool ok = party_add_chk(lead(), id) != 0;
        menu_face_set(c.icon, id, w.x[i] + 2, w.y[i] + 1);
        if (c.frame) {
            spr_set(c.frame, frame_sheet(id), w.x[i], w.y[i] - 1, 0, 416, 106, 45, 9);
            c.frame->visible = 1;
        }
        const spr_rgba col = ok ? spr_rgba{255, 255, 255, 255} : spr_rgba{64, 64, 64, 255};
        for (spr_entry* s : {c.icon, c.frame})
            if (s)
                s->colour = col;
        if (c.mark) {
            spr_set(c.mark, w.mark_pic, w.x[i], w.y[i] - 1, 0, 0, 48, 48, 11);
            c.mark->visible = teki_new_chk(lead(), id) ? 1 : 0;
        }
    }
}

void list_fill()
{
    list_scene_t& w = sp_block;
    // The old cells go first, while count and the ids still describe them.
    list_cells_free(w);
    int list[256];
    const int n = sp_list_of(w.variant, rank(), list);
    w.count = 0;
    // Units without a member row are logged and left out. The layout below uses w.count, not n, so
    // they leave no gap.
    for (int i = 0; i < n && w.count < 256; ++i)
        if (sp_member_get(list[i]))
            w.id[w.count++] = list[i];
        else
            list_skip_log("sp", list[i]);
    for (int i = 0; i < w.count; ++i)
        sp_cell_at(i, w.count, w.x[i], w.y[i]);
    // The grid given to list_cells_build has to agree with sp_cell_at: 7 units make 7 columns in
    // one row, 15 make 8 columns in two rows, and an empty list still counts as one column.
    const int cols = w.count < 10 ? (w.count > 0 ? w.count : 1) : (w.count + 1) / 2;
    list_cells_build(w, "SPC", cols, w.count < 10 ? 1 : 2, 106, 45);
    list_draw();
}

// Takes down the old stands and panels before looking at hovered, so -1 leaves the view empty.
void view_set()
{
    list_scene_t& w = sp_block;
    list_stands_free(w);
    waza_info_hide();
    para_view_hide();
    if (w.hovered < 0)
        return;
    if (waza_info_win)
        waza_info_show_sel(w.hovered);
    para_view_show(w.hovered);
    int ids[4];
    const int n = sp_stand_ids(w.hovered, ids);
    for (int k = 0; k < n; ++k) {
        int x = 0, prio = 0;
        sp_stand_place(w.hovered, n, k, x, prio);
        list_stand_show(w, k, ids[k], x, prio);
    }
}

void party_set()
{
    list_scene_t& w = sp_block;
    const int cur = party_cur_index();
    if (w.plate) {
        spr_set(w.plate, w.plate_pic[cur & 3], 132, 599, 0, 0, 128, 34, 9);
        w.plate->visible = 1;
    }
    for (spr_entry* s : w.member)
        if (s)
            s->visible = 0;
    const party_rec* row = party_cur_get();
    if (!row)
        return;
    // The hero comes last, so a row with a count below 4 does not show the hero.
    const uint32_t ids[4] = {row->member[0], row->member[1], row->member[2], row->hero};
    const int count = row->count > 4 ? 4 : int(row->count);
    int drawn = 0;
    for (int m = 0; m < count; ++m) {
        const int id = int(ids[m]);
        // A skipped member does not raise drawn, so the later ones close up: if only the second is
        // missing, the third stands at 132 + 52 = 184.
        if (id < 1 || id > 255 || !w.member[m])
            continue;
        int u, v;
        sel_party_cell(id, u, v);
        // The first member loses the left 23 pixels of its 100-pixel cell, so it starts at 132 +
        // 23 = 155 and is 77 wide.
        if (m == 0)
            spr_set(w.member[m], w.sheet, 155, 623, u + 23, v, 77, 100, 11);
        else
            spr_set(w.member[m], w.sheet, 132 + 52 * drawn, 623, u, v, 100, 100, 11 + m);
        w.member[m]->visible = 1;
        ++drawn;
    }
}

void build()
{
    list_scene_t& w = sp_block;
    menu_party_mark_clear();
    waza_info_build();
    para_view_build(w.variant);
    btn_list_build(own_mode());
    list_bg(w, "CID_CHRSEL_BG_SP");
    w.mark_pic = tex_load("CID_CHRSEL_MARK");
    w.cursor = spr_new();
    // Needs mark_pic loaded, as it draws the cells, and must precede the title, which is placed
    // from the first cell's x.
    list_fill();
    w.band_pic = tex_load(w.wide ? "CID_VS_CHR_BG_B" : "CID_VS_CHR_BG_A");
    list_band(w, 590, 128);
    const int x0 = w.count ? w.x[0] : 381;
    list_title(w, x0, 600);
    char label[32];
    for (int k = 0; k < 4; ++k) {
        std::snprintf(label, sizeof label, "CID_PARTY_WAKU_SP_%d", k + 1);
        w.plate_pic[k] = tex_load(label);
    }
    w.sheet = tex_load("CID_SD_CHR_PARTY");
    w.plate = spr_new();
    for (spr_entry*& s : w.member)
        s = spr_new();
    w.hovered = -1;
    menu_money_on();
    menu_rank_sel_on();
    party_set();
}

// Expects hovered to be a unit, which input checks. A unit the party check refuses gives a warning
// and keeps the scene in its input state.
int decide()
{
    list_scene_t& w = sp_block;
    const int id = w.hovered;
    if (!party_add_chk(lead(), id)) {
        menu_se(2);
        mes_info_party_warn();
        return SEL_INPUT;
    }
    menu_se(0);
    w.chosen = id;
    if (save_rec) {
        save_rec->last_teki = id;
        // The three kind fields change together at id 128: unit 91 gives 1, 0 and 2, unit 153
        // gives 0, 1 and 4.
        const bool b = id >= 128;
        save_rec->kind_a = b ? 0 : 1;
        save_rec->kind_b = b ? 1 : 0;
        save_rec->kind_no = b ? 4 : 2;
    }
    return SEL_TALK_START;
}

int input()
{
    list_scene_t& w = sp_block;
    if (g_BtnTrigger)
        mes_info_close();
    const int button = btn_list_poll();
    if (button == BTN_ID_RANK) {
        menu_se(0);
        return SEL_RANK_OPEN;
    }
    if (button == BTN_ID_ROOT || button == BTN_ID_CAMP) {
        // The root and camp buttons record this scene in ret_mode before leaving; cancel leaves
        // ret_mode as it was.
        if (menu_shell)
            menu_shell->ret_mode = own_mode();
        menu_leave_start(button == BTN_ID_CAMP ? MENU_WAZ : MENU_ROOT);
        return SEL_LEAVE_MODE;
    }
    if (sel_cancel()) {
        menu_leave_start(MENU_ROOT);
        return SEL_LEAVE_ROOT;
    }
    // A click on a candidate chooses that one, even one the pointer reached
    // on this frame; else decide acts on the one lit before.
    if (hit_click_take(w.hit) && list_hover(w, 106, 45))
        view_set();
    if (sel_decide() && w.hovered >= 0)
        return decide();
    if (list_hover(w, 106, 45))
        view_set();
    const int mx = g_MouseX, my = g_MouseY;
    const int plate_x = w.wide ? 1164 : 944;
    if (mx >= plate_x && mx < plate_x + 164 && my >= 600 && my < 622) {
        list_cursor_rect(w, plate_x, 600, 164, 22);
        if (sel_decide()) {
            menu_se(0);
            return SEL_GTALK_OPEN;
        }
    }
    // The four party tabs are 48 pixels wide and touch without overlapping: 155 to 202, 203 to
    // 250, and so on. Deciding on the current one does nothing.
    for (int k = 0; k < 4; ++k) {
        const int x = 155 + 48 * k;
        if (mx < x || mx > x + 47 || my < 601 || my > 624)
            continue;
        list_cursor_rect(w, x, 601, 48, 24);
        if (sel_decide() && k != party_cur_index()) {
            menu_se(0);
            party_cur_set(k);
            party_set();
            list_draw();
        }
    }
    return SEL_INPUT;
}

// Besides hiding the screen, this fills sel_talk with the event for the unit decide stored in
// chosen.
void talk_hide()
{
    list_scene_t& w = sp_block;
    list_hide_all(w);
    btn_list_free();
    teki_new_clear(lead(), w.chosen);
    waza_info_hide();
    para_view_hide();
    sel_talk.event = teki_evt_get(lead(), w.chosen);
    sel_talk.met_id = 0;
}

void match_set()
{
    mj_set_vs(lead(), sp_block.chosen);
    teki_play_add(lead(), sp_block.chosen);
}

// The list depends on the difficulty, so it is built anew, and hovered is reset because the old
// unit may no longer be in it.
void rank_closed()
{
    list_fill();
    sp_block.hovered = -1;
}

void refresh()
{
    party_set();
    list_draw();
}

// Not const: sp_main writes the mode of the running variant into it on every frame.
sel_scene_def sp_def = {MENU_SP, build, input, refresh, talk_hide, "tav_menu2.ogg", match_set, rank_closed, true};

}  // namespace

// Variants 1 and 2 only ask whether the rank is non-zero, and variant 3 ignores it. An unknown
// variant answers 0 and leaves out untouched.
int sp_list_of(int variant, int r, int* out)
{
    if (variant == 1)
        return sp_list_part_a(out, r != 0);
    if (variant == 2)
        return sp_list_part_b(out, r != 0);
    if (variant == 3)
        return sp3_list_get(out);
    return 0;
}

void sp_cell_at(int i, int n, int& x, int& y)
{
    if (n < 10) {
        x = 381 + 106 * i;
        y = 629;
        return;
    }
    // Two rows, the first taking the odd unit. With n = 15, c is 8 and x0 is (1280 - 848) / 2 +
    // 112 = 328; entry 8 opens the second row at x 328 + 53 = 381, y 674, the half cell centring
    // the shorter row.
    const int c = (n + 1) / 2;
    const int x0 = (1280 - 106 * c) / 2 + 112;
    x = x0 + 106 * (i % c) + (i >= c && n % 2 ? 53 : 0);
    y = 629 + 45 * (i / c);
}

// The caller's array needs room for four. A unit without a member row stands for itself, and unit
// 152 shows just the first of its characters.
int sp_stand_ids(int unit, int* out)
{
    if (unit == 91) {
        const int ids[4] = {39, 30, 26, 22};
        std::memcpy(out, ids, sizeof ids);
        return 4;
    }
    if (unit == 153 || (unit >= 167 && unit <= 169)) {
        out[0] = unit;
        return 1;
    }
    const int* row = sp_member_get(unit);
    if (!row) {
        out[0] = unit;
        return 1;
    }
    int n = 0;
    for (int k = 0; k < 4; ++k)
        if (row[k] > 0)
            out[n++] = row[k];
    if (unit == 152 && n > 1)
        n = 1;
    return n;
}

void sp_stand_place(int unit, int n, int k, int& x, int& priority)
{
    // The row is the number of pictures and the column is the picture: for n = 3, k = 1 gives x
    // -240 and priority 3. Pairs 155 and 156 reverse the priorities, so their second picture gets
    // the higher one.
    static const int xs[5][4] = {{0}, {0}, {-140, 140}, {0, -240, 240}, {0, -140, 140, 388}};
    static const int xs_91[4] = {0, -280, 0, 248};
    const int m = n < 0 ? 0 : n > 4 ? 4 : n, j = k < 0 ? 0 : k > 3 ? 3 : k;
    x = unit == 91 ? xs_91[j] : xs[m][j];
    priority = n == 2 && (unit == 155 || unit == 156) ? 1 + k : 4 - k;
}

void sp_init(int variant)
{
    if (sp_work)
        return;
    sp_block = list_scene_t{};
    sp_block.variant = variant;
    sp_work = &sp_block;
    sp_state = SEL_BUILD;
}

void sp_main()
{
    if (!sp_work)
        return;
    sp_def.mode = own_mode();
    sp_state = sel_step(sp_def, sp_state);
}

void sp_exit()
{
    if (!sp_work)
        return;
    list_scene_t& w = sp_block;
    waza_info_free();
    para_view_free();
    btn_list_free();
    menu_rank_sel_off();
    menu_party_win_off();
    mes_info_close();
    list_release(w);
    // These pointers are nulled as they are freed, since the static block outlives the scene.
    for (spr_entry** s : {&w.plate, &w.member[0], &w.member[1], &w.member[2], &w.member[3]}) {
        spr_clear(*s);
        *s = nullptr;
    }
    for (tex_slot** t : {&w.plate_pic[0], &w.plate_pic[1], &w.plate_pic[2], &w.plate_pic[3], &w.sheet}) {
        tex_free(*t);
        *t = nullptr;
    }
    grank_exit();
    gtalk_exit();
    sp_state = SEL_BUILD;
    sp_work = nullptr;
}
