// Menu mode 1: the four-player selection scene.
#include "menus/p4_scene.h"

#include <cstdio>
#include <cstring>

#include "app/bgm.h"
#include "app/fade.h"
#include "app/hit.h"
#include "app/spr.h"
#include "app/tex.h"
#include "flow/gameflag_rec.h"
#include "flow/match_set.h"
#include "flow/menu_modes.h"
#include "flow/menu_shell.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "flow/scene.h"
#include "match/mj_main.h"
#include "menus/menu_common.h"
#include "menus/rank_panel.h"
#include "menus/sel_scene.h"
#include "menus/yesno.h"
#include "platform/input_words.h"

// Lets the player pick four different characters from the roster and starts a match with them.
// p4_init clears the work block, and p4_main steps p4_state: build creates the grid, pictures and
// hit areas once, then input runs on each call and returns the next state. Every pick or undo goes
// through slot_set, which redraws the picture from the pick list alone. p4_exit releases what
// build and the later redraws loaded. p4_work is non-null only while the screen is open; the
// helpers use p4_block directly.
p4_work_t* p4_work;
int p4_state;

namespace {

p4_work_t p4_block;
constexpr int FACE_BG_PIC = 25;  // menu_shell's "CID_CHRSEL_FACE_BG"
constexpr int INFO_PLATE_AT = 40;  // up to this many candidates the info plate sits low

// Top left corner of candidate i. The 44 pixel cells are filled row by row and the grid is centred
// on a width of 1280: with 30 candidates there are 15 columns, x0 is (1280 - 660) / 2 = 310, and
// candidate 17 lands at x 310 + 88 = 398, y 629 + 44 = 673.
void cell_at(int i, int& x, int& y)
{
    const p4_grid_t& g = p4_block.grid;
    const int x0 = (1280 - 44 * g.columns) / 2;
    x = x0 + 44 * (i % g.columns);
    y = g.first_y - 1 + 44 * (i / g.columns);
}

// Derives the whole display from picks and pick[], so the same call serves after a pick, after an
// undo and at the end of build.
void slot_set()
{
    p4_work_t& w = p4_block;
    for (int i = 0; i < w.count; ++i) {
        // Picked candidates are darkened and the others get full colour again, which also restores
        // one whose pick was taken back.
        const spr_rgba c = p4_picked_chk(w.id[i]) ? spr_rgba{64, 64, 64, 255} : spr_rgba{255, 255, 255, 255};
        for (spr_entry* s : {w.cand_face[i], w.cand_frame[i]})
            if (s)
                s->colour = c;
    }
    // All four slots are hidden first; otherwise the slot emptied by an undo would keep its last
    // character on screen.
    for (p4_slot_spr& s : w.slot)
        for (spr_entry* e : {s.face, s.lower, s.upper, s.name})
            menu_hide(e);
    for (int k = 0; k < w.picks; ++k) {
        const int id = w.pick[k];
        // The face from an earlier call is dropped before its pointer is replaced. A slot emptied
        // by an undo keeps its texture until the slot is filled again or the screen closes.
        menu_tex_drop(w.slot_face[k]);
        w.slot_face[k] = sel_chr_pic("CID_CHR_V4_SEL_FACE_%s", id);
        p4_slot_spr& s = w.slot[k];
        const int y = 10 + 130 * k;
        tex_slot* f = w.slot_face[k];
        auto on = [](spr_entry* e, tex_slot* t, int x, int y, int u, int v, int ww, int hh, int prio) {
            if (!e)
                return;
            spr_set(e, t, x, y, u, v, ww, hh, prio);
            e->visible = 1;
        };
        on(s.face, f, 982, y, 0, 0, f ? int(f->width) : 288, f ? int(f->height) : 132, 9);
        on(s.lower, w.lower_pic, 982, y, 0, 136 * k, 288, 132, 8);
        on(s.upper, w.upper_pic, 982, y, 0, 136 * k, 288, 132, 10);
        // Names sit 24 pixels apart in two columns of one picture. Id 5 reads u 0, v 120; the
        // second column counts from 180, so id 183 reads u 128, v 72.
        if (id < 128)
            on(s.name, w.name_pic, 1134, 112 + 130 * k, 0, 24 * id, 116, 20, 11);
        else
            on(s.name, w.name_pic, 1134, 112 + 130 * k, 128, 24 * (id - 180), 116, 20, 11);
    }
    // These heights equal the info_y values in p4_grid_for and have to change together with them.
    const int iy = w.count <= INFO_PLATE_AT ? 597 : 553;
    if (w.info_bg) {
        spr_set(w.info_bg, w.info_pic[0], 466, iy, 0, 0, 368, 26, 10);
        w.info_bg->visible = 1;
    }
    if (w.info_line) {
        // Rows 1 to 4 belong to the first to fourth pick. The cap keeps the line on row 4 when all
        // four are chosen: 0 picks read v 24, 3 and 4 picks both read v 96.
        const int row = (w.picks < 3 ? w.picks : 3) + 1;
        spr_set(w.info_line, w.info_pic[1], 466, iy, 0, 24 * row, 368, 24, 11);
        w.info_line->visible = 1;
    }
}

void stand_set()
{
    p4_work_t& w = p4_block;
    // Hidden before its texture is dropped below. It also stays hidden when nothing is hovered or
    // no picture could be loaded.
    menu_hide(w.stand_spr);
    if (w.hovered < 0)
        return;
    menu_tex_drop(w.stand);
    w.stand = sel_chr_pic("CID_CHR_STAND_%s", w.hovered);
    if (w.stand_spr && w.stand) {
        spr_set(w.stand_spr, w.stand, 0, 0, 0, 0, int(w.stand->width), int(w.stand->height), 1);
        w.stand_spr->visible = 1;
    }
}

// The order matters: the candidate list decides the grid, the grid decides the cell positions, and
// slot_set at the end needs the sprites and pictures made before it.
void build()
{
    p4_work_t& w = p4_block;
    w.bg_pic = tex_load("CID_CHRSEL_BG_VS");
    if (menu_shell && menu_shell->bg && w.bg_pic) {
        spr_set(menu_shell->bg, w.bg_pic, 0, 0, 0, 0, int(w.bg_pic->width), int(w.bg_pic->height), 0);
        menu_shell->bg->visible = 1;
    }
    w.picks = 0;
    for (p4_slot_spr& s : w.slot) {
        s.face = spr_new();
        s.lower = spr_new();
        s.upper = spr_new();
        s.name = spr_new();
    }
    w.upper_pic = tex_load("CID_CHRSELV4_CHR_BG_UE");
    w.name_pic = tex_load("CID_CHRSELV4_CHR_NAME");
    w.lower_pic = tex_load("CID_CHRSELV4_CHR_BG_SITA");
    int list[512];
    const int n = save_v2_on() ? nakama_list_with_hero_v2(list) : nakama_list_with_hero(list);
    w.count = 0;
    // Ids index face[256], so only 1 to 255 are kept, and the second limit keeps id[] within its
    // 256 entries.
    for (int i = 0; i < n && w.count < 256; ++i)
        if (list[i] > 0 && list[i] < 256)
            w.id[w.count++] = list[i];
    // Faces are stored by character id, not by place in the list, so an id that is already loaded
    // is not loaded again.
    for (int i = 0; i < w.count; ++i)
        if (!w.face[w.id[i]])
            w.face[w.id[i]] = sel_chr_pic("CID_CHR_FACE42_%s", w.id[i]);
    w.grid = p4_grid_for(w.count);
    // The talk plate the rank corner redraws sits right of a grid of two or
    // three rows.
    if (menu_shell)
        menu_shell->wide = w.grid.plate_x != 944;
    // Room for at least one item is requested even when the roster is empty.
    w.hit = hit_new(w.count > 0 ? w.count : 1, nullptr);
    if (w.hit)
        hit_grid_set(w.hit, w.grid.rows * w.grid.columns, w.grid.columns, w.grid.rows, 0, 0, w.grid.name);
    w.band = spr_new();
    if (w.band) {
        // The band reaches from band_y to the bottom of the 720 pixel screen: 652 leaves 68
        // pixels, 586 leaves 134. It has no texture, just black at alpha 192.
        spr_set(w.band, nullptr, 0, w.grid.band_y, 0, 0, 1280, 720 - w.grid.band_y, 5);
        w.band->colour = {0, 0, 0, 192};
        w.band->visible = 1;
    }
    tex_slot* frame = menu_shell ? menu_shell->pic[FACE_BG_PIC] : nullptr;
    for (int i = 0; i < w.count; ++i) {
        const int id = w.id[i];
        int x, y;
        cell_at(i, x, y);
        if (w.hit) {
            char name[HIT_NAME];
            std::snprintf(name, sizeof name, "%s_%d_%d", w.grid.name, 0, id);
            if (hit_data* it = hit_add(w.hit, nullptr, uint32_t(id), x, y, 44, 44, name, 0, 0, 0, 0, uint32_t(id),
                                       0, 0, 0)) {
                // The same pair of numbers that the item name ends in: 0 and the character id.
                it->column = 0;
                it->row = id;
                // hover_follow plays the sound for a newly hovered candidate itself.
                it->hover_sound = -1;
                ++w.hit->grid_items;
            }
        }
        w.cand_frame[i] = spr_new();
        w.cand_face[i] = spr_new();
        if (spr_entry* s = w.cand_frame[i]) {
            spr_set(s, frame, x, y, 176, 0, 44, 44, 9);
            s->visible = 1;
        }
        // The face is 42 pixels wide inside a 44 pixel cell, so the offset of 1 leaves an even
        // border of the frame around it.
        if (spr_entry* s = w.cand_face[i]) {
            tex_slot* t = w.face[id];
            spr_set(s, t, x + 1, y + 1, 0, 0, t ? int(t->width) : 42, t ? int(t->height) : 42, 10);
            s->visible = 1;
        }
    }
    if (w.hit) {
        hit_grid_link(w.hit);
        hit_spr_off(w.hit);
        w.hit->active = 1;
    }
    w.info_pic[0] = tex_load("CID_CHRSEL_INFO_BG");
    w.info_pic[1] = tex_load("CID_CHRSEL_INFO_NAME");
    w.info_bg = spr_new();
    w.info_line = spr_new();
    w.stand_spr = spr_new();
    w.cursor = spr_new();
    if (w.cursor)
        spr_set(w.cursor, nullptr, 0, 0, 0, 0, 16, 16, 14);
    // The cleared block holds 0 here, while the rest of the code tests for a negative value to
    // mean that no candidate is hovered.
    w.hovered = -1;
    slot_set();
}

// The hovered candidate follows the group's current item.
void hover_follow()
{
    p4_work_t& w = p4_block;
    const hit_data* it = hit_cur_get(w.hit);
    int cand = -1;
    if (it && int(it->hit_id) >= 0) {
        cand = int(it->hit_id);
        // Sound and cursor are renewed only when the candidate changes, not on each call that
        // finds the pointer resting on it.
        if (cand != w.hovered) {
            menu_hide(w.cursor);
            menu_se(1);
            if (w.cursor) {
                spr_set(w.cursor, nullptr, it->x, it->y, 0, 0, it->w, it->h, 14);
                w.cursor->colour = {0, 255, 255, 128};
                w.cursor->visible = 1;
            }
        }
    } else {
        menu_hide(w.cursor);
    }
    if (cand != w.hovered) {
        w.hovered = cand;
        stand_set();
    }
}

// Handles one frame and returns the state for the next. Cancel is tested first, so it wins when
// decide arrives in the same frame.
int input()
{
    p4_work_t& w = p4_block;
    if (sel_decide() || sel_cancel())
        mes_info_close();
    int next = SEL_INPUT;
    if (sel_cancel()) {
        // Cancel takes back the latest pick; only with no picks left does it leave the screen.
        if (w.picks > 0) {
            menu_se(3);
            --w.picks;
            slot_set();
        } else {
            next = sel_leave_quiet();
        }
    } else {
        // A click on a candidate picks that one, even one the pointer
        // reached on this frame; else decide acts on the one lit before.
        if (hit_click_take(w.hit))
            hover_follow();
        if (sel_decide() && w.hovered >= 0) {
            if (p4_picked_chk(w.hovered)) {
                menu_se(2);
            } else {
                w.pick[w.picks++] = w.hovered;
                slot_set();
                menu_se(0);
                // hovered keeps its value, so the cursor stays hidden over the character just
                // picked until the pointer has moved to another one or off the grid.
                menu_hide(w.cursor);
                // Returning SEL_MATCH ends the input, since p4_main does nothing in that state.
                // That also keeps picks from growing past the four entries of pick[].
                if (w.picks == 4) {
                    scene_next = SCENE_MATCH_ENTER;
                    fade_out();
                    scene_no = SCENE_FADE_WAIT;
                    menu_last_mode = MENU_P4;
                    mj_set_p4(w.pick[0], w.pick[1], w.pick[2], w.pick[3]);
                    next = SEL_MATCH;
                }
            }
        } else {
            hover_follow();
        }
    }
    rank_corner_poll();
    return next;
}

}  // namespace

// Columns are rounded up so that every candidate has a cell: 21 give 2 rows of 11, 41 give 3 rows
// of 14. With none it still reports one column, because cell_at divides by the column count.
p4_grid_t p4_grid_for(int n)
{
    if (n <= 20)
        return {1, n > 0 ? n : 1, "P4C", 652, 597, 944, 597};
    if (n <= 40)
        return {2, (n + 1) / 2, "VSC", 630, 597, 1164, 597};
    return {3, (n + 2) / 3, "VSC", 586, 548, 1164, 553};
}

// Only the first picks entries count; an undo lowers picks but leaves the old id in the array
// behind it.
bool p4_picked_chk(int id)
{
    for (int k = 0; k < p4_block.picks && k < 4; ++k)
        if (p4_block.pick[k] == id)
            return true;
    return false;
}

void p4_init()
{
    if (p4_work)
        return;
    p4_result_pending = 0;
    p4_state = SEL_BUILD;
    // Clears every pointer as well, which is sound only because p4_exit has released the previous
    // set before p4_work became null.
    p4_block = p4_work_t{};
    p4_work = &p4_block;
}

void p4_main()
{
    if (!p4_work)
        return;
    switch (p4_state) {
    case SEL_BUILD:
        build();
        // A track that bgm_chk_name already reports is not set again.
        if (!bgm_chk_name("tav_chrsel.ogg"))
            bgmset("tav_chrsel.ogg", 0);
        fade_in();
        scene_next = scene_no;
        scene_no = SCENE_FADE_WAIT;
        p4_state = SEL_NEWS_START;
        break;
    case SEL_NEWS_START:
        p4_state = SEL_INPUT;
        break;
    case SEL_INPUT:
        p4_state = input();
        break;
    case SEL_LEAVE_ROOT:
        menu_leave_finish(MENU_P4);
        break;
    default:
        // The fourth pick: the match starts after the fade; no more picks.
        break;
    }
}

void p4_exit()
{
    if (!p4_work)
        return;
    p4_work_t& w = p4_block;
    hit_free(w.hit);
    w.hit = nullptr;
    if (menu_shell)
        menu_shell->wide = 0;
    if (menu_shell && menu_shell->bg) {
        menu_shell->bg->visible = 0;
        // The shell's background outlives this screen, so it must let go of bg_pic before that
        // texture is dropped below. A different picture on it is left alone.
        if (menu_shell->bg->tex == w.bg_pic)
            spr_tex_set(menu_shell->bg, nullptr);
    }
    for (int i = 0; i < w.count; ++i) {
        menu_spr_drop(w.cand_face[i]);
        menu_spr_drop(w.cand_frame[i]);
    }
    for (p4_slot_spr& s : w.slot)
        for (spr_entry** e : {&s.face, &s.lower, &s.upper, &s.name})
            menu_spr_drop(*e);
    for (spr_entry** s : {&w.band, &w.info_bg, &w.info_line, &w.stand_spr, &w.cursor})
        menu_spr_drop(*s);
    for (tex_slot*& t : w.slot_face)
        menu_tex_drop(t);
    for (tex_slot** t : {&w.lower_pic, &w.name_pic, &w.upper_pic, &w.stand, &w.bg_pic, &w.info_pic[0],
                         &w.info_pic[1]})
        menu_tex_drop(*t);
    // Runs over all 256 entries because the faces are placed by id and leave gaps.
    for (tex_slot*& t : w.face)
        menu_tex_drop(t);
    p4_work = nullptr;
}
