// Menu mode 28: the wars, both faces (preparation and progress).
#include "menus/wars_scene.h"

#include <cstdio>
#include <cstring>

#include "app/bgm.h"
#include "app/fade.h"
#include "app/hit.h"
#include "app/mes_line.h"
#include "app/spr.h"
#include "app/tex.h"
#include "camp/camp_save.h"
#include "flow/chr_make.h"
#include "flow/chr_rec.h"
#include "flow/gameflag_rec.h"
#include "flow/match_set.h"
#include "flow/menu_modes.h"
#include "flow/menu_shell.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "flow/scene.h"
#include "menus/btn_list.h"
#include "menus/detail_win.h"
#include "menus/menu_common.h"
#include "menus/rank_panel.h"
#include "menus/sel_scene.h"
#include "menus/waza_info.h"
#include "menus/wars_prep.h"
#include "menus/wars_state.h"
#include "menus/win_frame.h"
#include "menus/yesno.h"
#include "platform/input_words.h"
#include "platform/log.h"
#include "table/serifu.h"

// Null while the scene is closed. wars_init points it at wars_block and wars_exit nulls it again,
// and both wars_main and wars_exit return at once on null.
wars_work_t* wars_work;
int wars_state;
chr_rec wars_chr_copy;

namespace {

wars_work_t wars_block;

// The wars lead is the save's lead; the wars rows are the party.
int lead() { return save_rec ? save_rec->lead : 40; }

// Called right after fade_in or fade_out. The current scene number has to be stored in scene_next
// before scene_no is overwritten, or the scene to come back to would be lost.
void fade_wait()
{
    scene_next = scene_no;
    scene_no = SCENE_FADE_WAIT;
}

hit_mas* group(int cap, int columns, int rows, const char* name)
{
    // The progress face can have no valid opponent left, which makes cap 0; the group is then
    // still allocated with room for one item.
    hit_mas* g = hit_new(cap > 0 ? cap : 1, nullptr);
    if (g)
        hit_grid_set(g, cap, columns, rows, 0, 0, name);
    return g;
}

void item(hit_mas* g, const char* name, int value, int x, int y, int w, int h, int column, int row)
{
    if (!g)
        return;
    char n[HIT_NAME];
    std::snprintf(n, sizeof n, "%s_%d_%d", name, 0, value);
    // The item number is clamped to 0 for an empty cell, but the raw value is passed on as well,
    // so -1 travels as 0xFFFFFFFF and hovered_value's cast turns it back into -1.
    if (hit_data* it = hit_add(g, nullptr, uint32_t(value < 0 ? 0 : value), x, y, w, h, n, 0, 0, 0, 0,
                               uint32_t(value), 0, 0, 0)) {
        it->column = column;
        it->row = row;
        it->hover_sound = -1;
        ++g->grid_items;
    }
}

// Call this after the last item has been added, because the grid links are made from the items the
// group holds then.
void finish(hit_mas* g, bool active)
{
    if (!g)
        return;
    hit_grid_link(g);
    hit_spr_off(g);
    g->active = active ? 1 : 0;
}

// The hovered user value of a group, -1 for none or an empty cell.
int hovered_value(hit_mas* g)
{
    const hit_data* it = hit_cur_get(g);
    return it ? int(int32_t(it->value[0])) : -1;
}

void chr_view(int id);

// Returns true only when the hovered value has changed, so callers rebuild pictures and skill
// windows once per change and not on each step. Value 0 counts as a hover because it is the first
// rank; only negative values hide the cursor.
bool hover_follow(hit_mas* g)
{
    wars_work_t& w = wars_block;
    const int v = hovered_value(g);
    if (v == w.hovered)
        return false;
    w.hovered = v;
    if (v >= 0) {
        menu_se(1);
        const hit_data* it = hit_cur_get(g);
        // The cursor: the grid's mask on a member, the lit rank plate on a
        // rank, the plate mask on an opponent's plate.
        tex_slot* pic = g == w.rank_hit ? w.rank_act : w.prep ? w.grid_mask : w.plate_mask;
        if (w.cursor && it) {
            if (pic) {
                menu_spr_pic(w.cursor, pic, it->x, it->y, 14, it->w, it->h);
                w.cursor->colour = {255, 255, 255, 255};
            } else {
                // Without a loaded picture the cursor becomes a half-transparent cyan box of the
                // item's size, so the selection stays visible.
                spr_set(w.cursor, nullptr, it->x, it->y, 0, 0, it->w, it->h, 14);
                w.cursor->colour = {0, 255, 255, 128};
            }
            w.cursor->visible = 1;
        }
    } else {
        menu_hide(w.cursor);
    }
    mes_info_close();
    // Only the character grid refreshes its view from here. The rank plates have none, and the
    // progress face calls hover_view itself when this function returns true.
    if (w.prep && g == w.hit)
        chr_view(v);
    return true;
}

// ---- preparation -----------------------------------------------------------

// The info line (the shell's "CID_CHRSEL_INFO_NAME") showing the row at v.
void info_line_show(int v)
{
    // v is a pixel offset into a sheet of 24-pixel rows: the character choice passes 144 (row 6)
    // and the rank choice 168 (row 7).
    wars_work_t& w = wars_block;
    if (!w.info_line)
        return;
    tex_slot* sheet = menu_shell ? menu_shell->pic[20] : nullptr;
    spr_set(w.info_line, sheet, 342, w.variant == 0 ? 679 : 691, 0, v, 512, 24, 10);
    w.info_line->visible = 1;
}

const chr_rec* clear_rec(int id) { return id > 0 ? chr_rec_get(id) : nullptr; }

// The clear stars of a grid cell: lit for each rank the character cleared.
void cell_stars(int i, int x, int y)
{
    wars_work_t& w = wars_block;
    const chr_rec* rec = clear_rec(w.id[i]);
    const int dx = w.variant == 0 ? 0 : -3, dy = w.variant == 0 ? 0 : -5;
    for (int r = 0; r < w.rank_count; ++r) {
        // The reference writes the new sprite back into w.star, so later calls reuse it and
        // release can drop it.
        spr_entry*& s = w.star[i][r];
        if (!s && !(s = spr_new()))
            return;
        // Stars are 20 wide on a 16-pixel step and stay centred in the cell. Three run from 11 to
        // 63 and four from 3 to 71, both with their middle at 37; the narrower cells shift them by
        // dx.
        const int sx = x + (w.rank_count == 3 ? 11 : 3) + 16 * r + dx;
        const bool lit = rec && rec->clear_cnt[r] > 0;
        spr_set(s, w.star_pic, sx, y + 52 + dy, 0, lit ? 48 : 0, 20, 20, 12);
        s->visible = 1;
    }
}

// The hovered character's skills, bonus choices and stand picture.
void chr_view(int id)
{
    // An id of 0 or less only clears the view, which rank_show uses by passing -1. The sprite is
    // hidden before its texture is dropped, and is then kept for the next character while the
    // texture is loaded anew.
    wars_work_t& w = wars_block;
    menu_hide(w.stand_spr);
    menu_tex_drop(w.stand);
    waza_info_hide();
    para_view_hide();
    if (id <= 0)
        return;
    if (const chr_rec* rec = chr_rec_get(id)) {
        // The work is done on a copy, so clearing the EX ability and recalculating leave the
        // character's own record untouched.
        wars_chr_copy = *rec;
        wars_chr_copy.ex_ability = 0;
        chr_rec_calc(&wars_chr_copy);
        waza_info_show(id, 0, 30, &wars_chr_copy);
        waza_bonus_show(id);
    }
    w.stand = sel_chr_pic("CID_CHR_STAND_%s", id);
    if (w.stand && (w.stand_spr || (w.stand_spr = spr_new()))) {
        const bool both = save_rec && save_rec->content_a && save_rec->content_b;
        spr_set(w.stand_spr, w.stand, both ? 137 : 92, 0, 0, 0, int(w.stand->width), int(w.stand->height), 4);
        w.stand_spr->visible = 1;
    }
}

void prep_build()
{
    wars_work_t& w = wars_block;
    w.prep = 1;
    menu_party_mark_clear();
    int list[512];
    const int n = save_v2_on() ? nakama_list_get2_v2(list) : nakama_list_get2_base(list);
    const bool both = save_rec && save_rec->content_a && save_rec->content_b;
    w.variant = wars_grid_variant(n, both);
    const int cap = wars_grid_capacity(w.variant);
    // Variant 0 is 5 by 8 cells of 75 pixels (40 places), variant 1 is 8 by 9 of 70 (72 places),
    // and variant 2 keeps 5 columns but has 9 rows, enough for its 41 to 45 candidates.
    const int columns = w.variant == 1 ? 8 : 5, rows = w.variant == 0 ? 8 : 9;
    const int pitch = w.variant == 0 ? 75 : 70;
    // The grid holds 40 or 72 cells: the list stops there.
    w.count = 0;
    for (int i = 0; i < n; ++i) {
        if (w.count >= cap) {
            LogTxtPrintf("wars: %d characters held, the grid shows the first %d\n", n, cap);
            break;
        }
        // Ids outside 1..255 are left out without using up a cell, so w.id has no gaps and w.count
        // is the number of members shown.
        if (list[i] > 0 && list[i] < 256)
            w.id[w.count++] = list[i];
    }
    w.bg_pic = tex_load("CID_CHRSEL_BG_WARS");
    if (menu_shell && menu_shell->bg && w.bg_pic) {
        spr_set(menu_shell->bg, w.bg_pic, 0, 0, 0, 0, int(w.bg_pic->width), int(w.bg_pic->height), 0);
        menu_shell->bg->visible = 1;
    }
    w.sheet = tex_load(w.variant == 0 ? "CID_SD_CHR_WARS" : "CID_SD_CHR_WARS_W");
    static const char* const rank_labels[4] = {"CID_WARS_RANK_ITA_A", "CID_WARS_RANK_ITA_B", "CID_WARS_RANK_ITA_C",
                                               "CID_WARS_RANK_ITA_D"};
    for (int r = 0; r < 4; ++r)
        w.rank_pic[r] = tex_load(rank_labels[r]);
    const int cc = wars_content_case();
    // The fourth rank needs the expert flag of each set in play: with both sets, expert_a and
    // expert_b must both be set; with one set, only its own flag counts.
    const bool expert = save_rec && (cc == 2   ? save_rec->expert_a && save_rec->expert_b
                                     : cc == 1 ? save_rec->expert_b != 0
                                               : save_rec->expert_a != 0);
    w.rank_count = expert ? 4 : 3;
    w.band = spr_new();
    if (w.band) {
        const int y = w.variant == 0 ? 666 : 686;
        spr_set(w.band, nullptr, 0, y, 0, 0, 1280, 54, 5);
        w.band->colour = {0, 0, 0, 192};
        w.band->visible = 1;
    }
    if (!waza_info_win)
        waza_info_build();
    // The variant's plate under the grid, the cursor on a member and the
    // frame of each member's cell.
    static const char* const grid_labels[3][3] = {
        {"CID_WARS_CHR_BG", "CID_WARS_CHR_ACT", "CID_WARS_CHR_ITA"},
        {"CID_WARS_CHR_BG_W", "CID_WARS_CHR_ACT_W", "CID_WARS_CHR_ITA_W"},
        {"CID_WARS_CHR_BG_W2", "CID_WARS_CHR_ACT_W", "CID_WARS_CHR_ITA_W"}};
    const char* const* grid = grid_labels[w.variant >= 0 && w.variant < 3 ? w.variant : 0];
    w.grid_plate_pic = tex_load(grid[0]);
    w.grid_mask = tex_load(grid[1]);
    w.grid_frame = tex_load(grid[2]);
    w.rank_act = tex_load("CID_WARS_RANK_ITA_ACT");
    // Depths build the grid up in layers: plate 8, frames 10, faces 11, stars 12, cursor 14. A new
    // sprite here has to fit into that order.
    if (w.grid_plate_pic && (w.grid_plate = spr_new()))
        menu_spr_pic(w.grid_plate, w.grid_plate_pic, 11, 48, 8, columns * pitch, rows * pitch);
    w.star_pic = tex_load("CID_WARS_CHR_HOSI");
    w.gauge_pic = tex_load("CID_WARS_RANK_ITA_CLR");
    // The rank group is built together with the grid but left inactive, so it does not answer
    // until rank_show swaps the two groups.
    w.rank_hit = group(w.rank_count, 1, w.rank_count, "WARRC");
    for (int r = 0; r < w.rank_count; ++r) {
        item(w.rank_hit, "WARRC", r, 14, 54 + 152 * r, 502, 140, 0, r);
        w.rank_plate[r] = spr_new();
        w.gauge[r] = spr_new();
    }
    finish(w.rank_hit, false);
    w.hit = group(cap, columns, rows, "WARSC");
    // All cap cells get an item, the unused ones with value -1, so the grid stays complete while
    // empty cells cannot be chosen. In variant 0, cell 7 is column 2, row 1 and lands at x = 11 +
    // 150 = 161, y = 48 + 75 = 123.
    for (int i = 0; i < cap; ++i) {
        const int x = 11 + pitch * (i % columns), y = 48 + pitch * (i / columns);
        item(w.hit, "WARSC", i < w.count ? w.id[i] : -1, x, y, pitch, pitch, i % columns, i / columns);
        if (i < w.count && (w.cell[i] = spr_new())) {
            const int id = w.id[i];
            int u, v;
            if (w.variant == 0) {
                // The sheet has 8 faces a row in two blocks: ids from 1 at the top, ids from 180
                // starting at row 5. On the 80-pixel sheet id 10 is at u 82, v 82 and id 181 at u
                // 82, v 402, where 402 = 5 * 80 + 2.
                u = (id < 128 ? (id - 1) % 8 : (id - 180) % 8) * 80 + 2;
                v = id < 128 ? (id - 1) / 8 * 80 + 2 : (id - 180) / 8 * 80 + 402;
                spr_set(w.cell[i], w.sheet, x + 2, y + 2, u, v, id == 17 ? 70 : 76, 76, 11);
            } else {
                u = (id < 128 ? (id - 1) % 8 : (id - 180) % 8) * 72;
                // The same layout on a 72-pixel sheet without the 2-pixel margin: id 181 is at u
                // 72, v = 5 * 72 = 360.
                v = (id < 128 ? (id - 1) / 8 : (id - 180) / 8 + 5) * 72;
                spr_set(w.cell[i], w.sheet, x, y, u, v, 72, 72, 11);
            }
            w.cell[i]->visible = 1;
            if (w.grid_frame && (w.frame[i] = spr_new()))
                menu_spr_pic(w.frame[i], w.grid_frame, x, y, 10, pitch, pitch);
            cell_stars(i, x, y);
        }
    }
    finish(w.hit, true);
    w.info_line = spr_new();
    info_line_show(144);
    w.cursor = spr_new();
    w.hovered = -1;
}

int chr_input()
{
    wars_work_t& w = wars_block;
    if (sel_cancel()) {
        menu_leave_start(MENU_ROOT);
        return SEL_LEAVE_ROOT;
    }
    // A click on an item chooses that item, even one the pointer reached on
    // this frame; else decide acts on the one lit before (the same below).
    if (hit_click_take(w.hit))
        hover_follow(w.hit);
    // Character ids start at 1, so this test rejects both an empty cell and no hover at all.
    if (sel_decide() && w.hovered >= 1) {
        menu_se(0);
        // This must come before the switch to WARS_RANK_SHOW, since rank_show finds the character
        // through save_rec->wars_chr.
        wars_chr_set(w.hovered);
        // The chosen character speaks the first line of its choice event.
        mes_line_voice_play(mes_line_get(wars_evt_sel(w.hovered), 0));
        fade_out();
        fade_wait();
        return WARS_RANK_SHOW;
    }
    hover_follow(w.hit);
    return WARS_CHR_INPUT;
}

// Runs once, behind the fade started by chr_input. The grid's sprites are only hidden here and
// stay allocated until release.
void rank_show()
{
    wars_work_t& w = wars_block;
    const chr_rec* rec = save_rec ? chr_rec_get(save_rec->wars_chr) : nullptr;
    for (int r = 0; r < 4; ++r)
        w.clear[r] = rec ? rec->clear_cnt[r] : 0;
    menu_hide(w.cursor);
    menu_hide(w.grid_plate);
    for (spr_entry* s : w.cell)
        menu_hide(s);
    for (spr_entry* s : w.frame)
        menu_hide(s);
    for (auto& cell : w.star)
        for (spr_entry* s : cell)
            menu_hide(s);
    chr_view(-1);
    if (w.hit)
        w.hit->active = 0;
    if (w.rank_hit)
        w.rank_hit->active = 1;
    for (int r = 0; r < w.rank_count; ++r) {
        if (w.rank_plate[r]) {
            spr_set(w.rank_plate[r], w.rank_pic[r], 14, 54 + 152 * r, 0, 0, 502, 140, 10);
            w.rank_plate[r]->visible = 1;
        }
        if (w.gauge[r] && w.clear[r] > 0) {
            // Clears are capped at 10 to stay on the picture, which has one 40-pixel row per
            // count: 1 clear reads v = 114, while 10 or 23 clears both read v = 474. With no
            // clears the gauge stays hidden.
            const int n = w.clear[r] > 10 ? 10 : w.clear[r];
            spr_set(w.gauge[r], w.gauge_pic, 14, 168 + 152 * r, 0, 74 + 40 * n, 330, 36, 11);
            w.gauge[r]->visible = 1;
        }
    }
    info_line_show(168);
    // Needed because hovered still holds a character id. After choosing character 2, rank 2 would
    // look unchanged to hover_follow and get no cursor, and a decide could store the id as the
    // rank.
    w.hovered = -1;
    fade_in();
    fade_wait();
}

int rank_input()
{
    wars_work_t& w = wars_block;
    if (hit_click_take(w.rank_hit))
        hover_follow(w.rank_hit);
    // Rank 0 is a valid choice, so the test is >= 0 here and not >= 1 as for characters. Cancel is
    // not read in this state; the player goes on to a rank.
    if (sel_decide() && w.hovered >= 0) {
        menu_se(0);
        if (save_rec)
            save_rec->wars_diff = uint32_t(w.hovered);
        fade_out();
        fade_wait();
        return WARS_SETUP;
    }
    hover_follow(w.rank_hit);
    return WARS_RANK_INPUT;
}

// ---- progress ----------------------------------------------------------------

int plate_y(int k) { return 40 + 79 * k; }

// The opponents' plates, faces, names and titles; a beaten one is grey.
void plate_set()
{
    wars_work_t& w = wars_block;
    for (int k = 0; k < w.count; ++k) {
        const int id = w.id[k];
        // Plates are 77 high on a step of 79. The seventh starts at 40 + 79 * 6 = 514 and ends at
        // 591, just above the band at 597.
        const int y = plate_y(k);
        const spr_rgba col = wars_id_chk(id) ? spr_rgba{64, 64, 64, 255} : spr_rgba{255, 255, 255, 255};
        if (spr_entry* s = w.plate[k]) {
            menu_spr_pic(s, w.plate_pic, 32, y, 9, 414, 77);
            s->colour = col;
            s->visible = 1;
        }
        if (spr_entry* s = w.face[k]) {
            menu_spr_pic(s, w.face_pic[k], 32, y, 10, 100, 77);
            s->colour = col;
            // The face picture is loaded per opponent and may be missing; the sprite is then
            // hidden and the bare plate remains.
            s->visible = w.face_pic[k] ? 1 : 0;
        }
        int u, v;
        if (spr_entry* s = w.cell[k]) {
            sel_chr_name_cell(id, false, u, v);
            // The second name of character 19 once the new skills are out.
            if (id == 19 && waza_new_chk() == 1)
                u = 0, v = 256;
            spr_set(s, w.name_pic, 312, y + 6, u, v, 128, 24, 10);
            s->colour = col;
            s->visible = 1;
        }
        if (spr_entry* s = w.title[k]) {
            sel_chr_name_cell(id, true, u, v);
            spr_set(s, w.name_pic, 142, y + 38, u, v, 300, 32, 10);
            s->colour = col;
            s->visible = 1;
        }
    }
}

void plates_hide()
{
    wars_work_t& w = wars_block;
    for (int k = 0; k < 8; ++k)
        for (spr_entry* s : {w.plate[k], w.face[k], w.cell[k], w.title[k]})
            menu_hide(s);
}

// The wars character's party rows (the current one lit) along the band.
void party_set()
{
    wars_work_t& w = wars_block;
    const chr_rec* rec = save_rec ? chr_rec_get(save_rec->wars_chr) : nullptr;
    sel_party_set(w.party, rec ? rec->wars_party : nullptr, party_cur_index(), 156, 240, 599);
}

// The hovered opponent's skills and stand picture.
void hover_view(int id)
{
    wars_work_t& w = wars_block;
    menu_hide(w.stand_spr);
    menu_tex_drop(w.stand);
    waza_info_hide();
    if (id <= 0)
        return;
    waza_info_show_unit(id, 100);
    w.stand = sel_chr_pic("CID_CHR_STAND_%s", id);
    if (w.stand && (w.stand_spr || (w.stand_spr = spr_new()))) {
        spr_set(w.stand_spr, w.stand, 92, 0, 0, 0, int(w.stand->width), int(w.stand->height), 4);
        w.stand_spr->visible = 1;
    }
}

void progress_build()
{
    wars_work_t& w = wars_block;
    // hover_follow reads this to choose the plate mask over the grid mask and to leave chr_view
    // out.
    w.prep = 0;
    menu_party_mark_clear();
    if (party_rec* row = party_cur_get())
        party_rec_fix(*row);
    btn_list_build(MENU_WARS);
    waza_info_build();
    para_view_build(0);
    w.bg_pic = tex_load("CID_CHRSEL_BG_WARS");
    if (menu_shell && menu_shell->bg && w.bg_pic) {
        spr_set(menu_shell->bg, w.bg_pic, 0, 0, 0, 0, int(w.bg_pic->width), int(w.bg_pic->height), 0);
        menu_shell->bg->visible = 1;
    }
    w.name_pic = tex_load("CID_CHRSEL_ST_CHRNAME");
    w.plate_pic = tex_load("CID_CHRSEL_WARS_ITA");
    // One slot serves twice: its CPU image paints the hit map below, and the uploaded texture is
    // the cursor picture.
    w.plate_mask = tga_load("CID_CHRSEL_WARS_ITA_ACT");
    if (w.plate_mask)
        tga_upload(w.plate_mask);
    w.count = 0;
    // The seventh opponent gets a plate only once wars_open is set.
    const int shown = save_rec && save_rec->wars_open ? 7 : 6;
    for (int k = 0; k < shown && save_rec; ++k) {
        const int id = save_rec->wars_teki[k];
        // The hit map holds one byte per pixel and stores the id itself, so an id must fit in
        // 1..255. A skipped place leaves no gap: if place 2 is bad, the opponent of place 3
        // becomes plate 2, so a plate index is not always an index into wars_teki.
        if (id <= 0 || id >= 256) {
            LogTxtPrintf("wars: opponent %d (place %d) is outside the tables; skipped\n", id, k);
            continue;
        }
        w.id[w.count++] = id;
    }
    w.hit = group(w.count, 1, w.count, "WARSC");
    // The map must exist before the loop below paints the plates into it.
    if (w.hit)
        hit_mpw_new(w.hit);
    for (int k = 0; k < w.count; ++k) {
        const int id = w.id[k];
        const int y = plate_y(k);
        item(w.hit, "WARSC", id, 32, y, 414, 77, 0, k);
        if (w.hit && w.plate_mask && w.plate_mask->tga) {
            hit_mpw_paint(w.plate_mask, w.hit->map, 32, y, w.hit->map_w, w.hit->map_h, uint32_t(id));
        } else if (w.hit && w.hit->map) {
            // Without its mask a plate answers over its whole rectangle.
            for (int yy = y; yy < y + 77 && yy < w.hit->map_h; ++yy)
                std::memset(w.hit->map + size_t(yy) * size_t(w.hit->map_w) + 32, id, 414);
        }
        w.face_pic[k] = sel_chr_pic("CID_CHR_FACE_ST_%s", id);
        w.plate[k] = spr_new();
        w.face[k] = spr_new();
        w.cell[k] = spr_new();
        w.title[k] = spr_new();
    }
    finish(w.hit, true);
    w.band = spr_new();
    if (w.band) {
        spr_set(w.band, nullptr, 0, 597, 0, 0, 1280, 123, 5);
        w.band->colour = {0, 0, 0, 192};
        w.band->visible = 1;
    }
    // The info plate with the first row of the shell's info lines; this
    // face shows no talk plate.
    tex_slot* info_name = menu_shell ? menu_shell->pic[20] : nullptr;
    tex_slot* info_plate = menu_shell ? menu_shell->pic[21] : nullptr;
    if ((w.info_bg = spr_new())) {
        spr_set(w.info_bg, info_plate, 342, 598, 0, 0, 368, 26, 10);
        w.info_bg->visible = 1;
    }
    if ((w.info_line = spr_new())) {
        spr_set(w.info_line, info_name, 342, 598, 0, 0, 368, 24, 11);
        w.info_line->visible = 1;
    }
    w.cursor = spr_new();
    w.stand_spr = spr_new();
    w.hovered = -1;
    sel_party_build(w.party);
    // The party frames were just created by sel_party_build; party_set and plate_set then fill the
    // sprites made above.
    menu_money_on();
    party_set();
    plate_set();
}

// The party frames along the band: hovering one shows the frame cursor,
// deciding on another row makes it current.
void party_input()
{
    if (sel_party_frames_input(wars_block.party, wars_block.cursor) >= 0)
        party_set();
}

// The order decides who gets a press: the button list first, then cancel, then the plates, then
// the party frames. Each early return keeps the same press from also choosing an opponent.
int progress_input()
{
    wars_work_t& w = wars_block;
    if (g_BtnTrigger)
        mes_info_close();
    const int button = btn_list_poll();
    if (button == BTN_ID_GIVE_UP)
        return WARS_GIVE_UP_OPEN;
    if (button == BTN_ID_ROOT || button == BTN_ID_CAMP) {
        if (menu_shell)
            menu_shell->ret_mode = MENU_WARS;
        menu_leave_start(button == BTN_ID_CAMP ? MENU_WAZ : MENU_ROOT);
        return SEL_LEAVE_MODE;
    }
    if (sel_cancel()) {
        menu_leave_start(MENU_ROOT);
        return SEL_LEAVE_ROOT;
    }
    // The view is rebuilt only if the click moved the hover; a click on the plate already lit goes
    // straight on to the decide below.
    if (hit_click_take(w.hit) && hover_follow(w.hit))
        hover_view(w.hovered);
    if (sel_decide() && w.hovered >= 0) {
        // A beaten opponent stays hoverable but cannot be fought again: the choice only plays a
        // sound and input goes on.
        if (wars_id_chk(w.hovered)) {
            menu_se(2);
            return SEL_INPUT;
        }
        menu_se(0);
        // Kept apart from hovered, because talk_hide and match_set need the opponent after input
        // has ended.
        w.chosen = w.hovered;
        if (save_rec) {
            save_rec->last_teki = w.chosen;
            save_rec->kind_a = 0;
            save_rec->kind_b = 0;
            save_rec->kind_no = 6;
        }
        return SEL_TALK_START;
    }
    if (hover_follow(w.hit))
        hover_view(w.hovered);
    party_input();
    return SEL_INPUT;
}

void talk_hide()
{
    wars_work_t& w = wars_block;
    menu_party_win_off();
    menu_money_off();
    menu_rank_sel_off();
    btn_list_free();
    sel_party_free(w.party);
    for (spr_entry* s : w.cell)
        menu_hide(s);
    plates_hide();
    menu_hide(w.band);
    menu_hide(w.info_bg);
    menu_hide(w.info_line);
    menu_hide(w.cursor);
    waza_info_hide();
    para_view_hide();
    // With wars_open set, whichever opponent is chosen speaks the last line, not just the seventh.
    const bool last = save_rec && save_rec->wars_open;
    sel_talk.event = last ? wars_evt_last(w.chosen) : wars_evt_talk(w.chosen);
    sel_talk.met_id = w.chosen;
}

void match_set()
{
    mj_set_vs(lead(), wars_block.chosen);
    teki_play_add(lead(), wars_block.chosen);
}

// Reached in two ways: wars_main calls it directly for the two preparation states, and sel_step
// calls it through wars_def for the progress face, which takes the default.
int input_any()
{
    switch (wars_state) {
    case WARS_CHR_INPUT:
        return chr_input();
    case WARS_RANK_INPUT:
        return rank_input();
    default:
        return progress_input();
    }
}

void refresh() {}

// sel_step runs the progress face from this table. The preparation states are handled in wars_main
// and do not pass through it.
const sel_scene_def wars_def = {MENU_WARS, nullptr, input_any, refresh, talk_hide, nullptr, match_set, nullptr,
                                true};

// Sprites go before the textures they show. It serves both faces, so it also walks slots that the
// current face did not fill; a new sprite or texture in wars_work_t needs its drop here.
void release()
{
    wars_work_t& w = wars_block;
    btn_list_free();
    waza_info_free();
    para_view_free();
    hit_free(w.hit);
    hit_free(w.rank_hit);
    w.hit = w.rank_hit = nullptr;
    sel_party_free(w.party);
    for (spr_entry*& s : w.cell)
        menu_spr_drop(s);
    for (spr_entry*& s : w.frame)
        menu_spr_drop(s);
    menu_spr_drop(w.grid_plate);
    for (int k = 0; k < 8; ++k) {
        for (spr_entry** s : {&w.plate[k], &w.face[k], &w.title[k]})
            menu_spr_drop(*s);
        menu_tex_drop(w.face_pic[k]);
    }
    for (spr_entry*& s : w.rank_plate)
        menu_spr_drop(s);
    for (spr_entry*& s : w.gauge)
        menu_spr_drop(s);
    for (auto& cell : w.star)
        for (spr_entry*& s : cell)
            menu_spr_drop(s);
    menu_spr_drop(w.info_line);
    menu_spr_drop(w.info_bg);
    menu_spr_drop(w.stand_spr);
    menu_tex_drop(w.stand);
    menu_tex_drop(w.star_pic);
    menu_tex_drop(w.gauge_pic);
    menu_spr_drop(w.cursor);
    menu_spr_drop(w.band);
    if (menu_shell && menu_shell->bg) {
        menu_shell->bg->visible = 0;
        // The shell's background sprite outlives this scene, so it must let go of bg_pic before
        // that is dropped below. If it already shows another picture, it is left alone.
        if (menu_shell->bg->tex == w.bg_pic)
            spr_tex_set(menu_shell->bg, nullptr);
    }
    for (tex_slot*& t : w.rank_pic)
        menu_tex_drop(t);
    for (tex_slot** t : {&w.sheet, &w.name_pic, &w.bg_pic, &w.plate_pic, &w.plate_mask, &w.grid_plate_pic,
                         &w.grid_mask, &w.grid_frame, &w.rank_act})
        menu_tex_drop(*t);
}

}  // namespace

int wars_evt_sel(int id)
{
    // The first of the three lines of the ids 180..220, in id order.
    static const int base_b[41] = {843, 851, 859, 867, 283, 875, 883, 891, 291, 899, 907, 915, 267, 275,
                                   299, 923, 931, 323, 331, 939, 947, 955, 963, 307, 971, 979, 987, 995,
                                   1003, 315, 1011, 183, 191, 339, 251, 211, 219, 227, 235, 243, 259};
    // Ids 1..40 are 8 events apart: id 1 gives 351 and id 40 gives 663. The talk and last lines
    // follow directly, so id 1 uses 351, 352 and 353.
    if (id >= 1 && id <= 40)
        return 343 + 8 * id;
    if (id >= 180 && id <= 220)
        return base_b[id - 180];
    return 0;
}
int wars_evt_talk(int id)
{
    const int e = wars_evt_sel(id);
    // The test keeps 0 as the value for no event; adding 1 blindly would turn an unknown id into
    // event 1.
    return e > 0 ? e + 1 : 0;
}
int wars_evt_last(int id)
{
    const int e = wars_evt_sel(id);
    return e > 0 ? e + 2 : 0;
}

// A second call while the scene is open changes nothing. Otherwise the whole block is zeroed, so
// no pointer from an earlier run is left when the build starts.
void wars_init()
{
    if (wars_work)
        return;
    wars_block = wars_work_t{};
    wars_work = &wars_block;
    wars_state = SEL_BUILD;
}

// Runs one step per call. The preparation goes from build to character, rank and set-up, then
// restarts the scene, which builds the progress face. States without a case of their own go to
// sel_step.
void wars_main()
{
    if (!wars_work)
        return;
    switch (wars_state) {
    case SEL_BUILD:
        // A rank above 3 also clears wars_head, so the test below falls into the preparation
        // instead of showing a wars with a bad rank.
        if (save_rec && (save_rec->wars_diff > 3)) {
            LogTxtPrintf("wars: rank %u is outside 0..3; the wars ends\n", save_rec->wars_diff);
            save_rec->wars_diff = 0;
            save_rec->wars_head = 0;
            wars_mode_flag = 0;
        }
        if (!save_rec || !save_rec->wars_head) {
            prep_build();
            // The tune is left running if it is already playing.
            if (!bgm_chk_name("tav_chrsel.ogg"))
                bgmset("tav_chrsel.ogg", 0);
            fade_in();
            fade_wait();
            wars_state = WARS_CHR_INPUT;
            return;
        }
        wars_mode_flag = 1;
        progress_build();
        wars_state = sel_step(wars_def, SEL_BUILD);
        return;
    case SEL_NEWS_NEXT:
        wars_state = sel_step(wars_def, wars_state);
        // Reaching SEL_INPUT from here means the news is done. The flag is cleared before leaving,
        // or the next wars would be left as well.
        if (wars_leave_flag && wars_state == SEL_INPUT) {
            wars_leave_flag = 0;
            wars_mode_flag = 0;
            sel_leave_quiet();
            wars_state = SEL_LEAVE_ROOT;
        }
        return;
    case WARS_CHR_INPUT:
    case WARS_RANK_INPUT:
        wars_state = input_any();
        return;
    case WARS_RANK_SHOW:
        rank_show();
        wars_state = WARS_RANK_INPUT;
        return;
    // The opponents are drawn and saved before the preparation face is torn down. wars_init then
    // sets SEL_BUILD, and the next call finds the new progress and builds the other face.
    case WARS_SETUP:
        wars_setup();
        camp_save_now();
        wars_exit();
        wars_init();
        return;
    case WARS_GIVE_UP_OPEN:
        yesno_open("", "ギブアップしてよろしいですか？");
        wars_state = WARS_GIVE_UP_POLL;
        return;
    case WARS_GIVE_UP_POLL: {
        const int a = yesno_poll();
        // A negative answer means that the player has not decided yet, so the window stays open
        // and is polled again.
        if (a < 0)
            return;
        menu_se(0);
        yesno_close();
        wars_state = SEL_INPUT;
        // Only answer 1 gives up; other answers fall back to SEL_INPUT. Clearing wars_head alone
        // ends the wars, and the next build shows the preparation.
        if (a == 1) {
            if (save_rec)
                save_rec->wars_head = 0;
            wars_mode_flag = 0;
            sel_leave_quiet();
            wars_state = SEL_LEAVE_ROOT;
        }
        return;
    }
    case SEL_LEAVE_ROOT:
    case SEL_LEAVE_MODE:
        // Leaving for the root ends wars mode, while a trip to MENU_WAZ keeps the flag set, since
        // that mode returns here through ret_mode.
        if (wars_state == SEL_LEAVE_ROOT || (menu_shell && menu_shell->req_mode != MENU_WAZ))
            wars_mode_flag = 0;
        menu_leave_finish(MENU_WARS);
        return;
    default:
        wars_state = sel_step(wars_def, wars_state);
        return;
    }
}

// wars_work is nulled last, so a repeated call stops at the test above and nothing is released
// twice.
void wars_exit()
{
    if (!wars_work)
        return;
    release();
    menu_rank_sel_off();
    menu_party_win_off();
    mes_info_close();
    yesno_close();
    grank_exit();
    gtalk_exit();
    wars_state = SEL_BUILD;
    wars_work = nullptr;
}
