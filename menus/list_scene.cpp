// The pieces the special-match and partner scenes share.
#include "menus/list_scene.h"

#include <cstdio>

#include "app/hit.h"
#include "app/spr.h"
#include "app/tex.h"
#include "flow/menu_modes.h"
#include "flow/menu_shell.h"
#include "menus/menu_common.h"
#include "menus/sel_scene.h"
#include "menus/yesno.h"
#include "platform/log.h"

// Builds, updates and releases the common parts of a scene, all held in one list_scene_t. The
// caller fills count, id, x and y before list_cells_build, because the hotspots are laid out from
// them; list_hover then follows the group's current item and moves the highlight. list_release
// undoes the set-up, hiding or dropping sprites before the pictures they show, and the pointers it
// drops become null. The background sprite belongs to the menu shell, so it is hidden and detached
// rather than dropped.
void list_cells_free(list_scene_t& w)
{
    for (list_cell& c : w.cell) {
        menu_spr_drop(c.icon);
        menu_spr_drop(c.frame);
        menu_spr_drop(c.mark);
    }
    hit_free(w.hit);
    w.hit = nullptr;
}

void list_cells_build(list_scene_t& w, const char* name, int columns, int rows, int cw, int ch)
{
    // The wide layout starts at 18 entries, so 17 still use the normal one. The shell's copy of
    // the flag outlives the cells until list_release clears it.
    w.wide = w.count >= 18;
    // The shell draws the talk plate where this layout leaves it room.
    if (menu_shell)
        menu_shell->wide = w.wide ? 1 : 0;
    // An empty list still asks for a capacity of one, while the grid below is told the true count
    // of 0.
    w.hit = hit_new(w.count > 0 ? w.count : 1, nullptr);
    if (w.hit)
        hit_grid_set(w.hit, w.count, columns, rows, 0, 0, name);
    for (int i = 0; i < w.count; ++i) {
        list_cell& c = w.cell[i];
        c.icon = spr_new();
        c.frame = spr_new();
        c.mark = spr_new();
        // The sprites are taken before this test, so the cells can still be drawn when no hotspot
        // group was free.
        if (!w.hit)
            continue;
        char item[HIT_NAME];
        std::snprintf(item, sizeof item, "%s_%d_%d", name, 0, w.id[i]);
        if (hit_data* it = hit_add(w.hit, nullptr, uint32_t(w.id[i]), w.x[i], w.y[i], cw, ch, item, 0, 0, 0, 0,
                                   uint32_t(w.id[i]), 0, 0, 0)) {
            // Entries fill the grid row by row: with 6 columns, entry 8 lands in column 2, row 1.
            // The item's own hover sound is set to -1 and list_hover plays the change sound
            // itself.
            it->column = i % columns;
            it->row = i / columns;
            it->hover_sound = -1;
            ++w.hit->grid_items;
        }
    }
    if (w.hit) {
        // Linking comes after the loop because key navigation depends on the column and row given
        // to the items there.
        hit_grid_link(w.hit);
        hit_spr_off(w.hit);
        w.hit->active = 1;
    }
}

void list_skip_log(const char* scene, int id)
{
    LogTxtPrintf("%s: id %d is in no table of the scene; skipped\n", scene, id);
}

void list_bg(list_scene_t& w, const char* label)
{
    w.bg_pic = tex_load(label);
    if (menu_shell && menu_shell->bg && w.bg_pic) {
        spr_set(menu_shell->bg, w.bg_pic, 0, 0, 0, 0, int(w.bg_pic->width), int(w.bg_pic->height), 0);
        menu_shell->bg->visible = 1;
    }
}

void list_band(list_scene_t& w, int y, int h)
{
    // The caller must have put the band's picture in band_pic beforehand; it is not loaded here,
    // though list_release drops it.
    w.band = spr_new();
    if (w.band) {
        spr_set(w.band, w.band_pic, 0, y, 0, 0, 1280, h, 4);
        w.band->visible = 1;
    }
    w.shade = spr_new();
    if (w.shade) {
        // With no picture the sprite is a plain rectangle, here translucent black. It ignores y
        // and h: 597 + 123 = 720 takes it to the bottom of the screen, and priority 5 puts it next
        // to the band's 4.
        spr_set(w.shade, nullptr, 0, 597, 0, 0, 1280, 123, 5);
        w.shade->colour = {0, 0, 0, 192};
        w.shade->visible = 1;
    }
}

void list_title(list_scene_t& w, int x, int y)
{
    w.info_pic[0] = tex_load("CID_CHRSEL_INFO_BG");
    w.info_pic[1] = tex_load("CID_CHRSEL_INFO_NAME");
    w.title_bg = spr_new();
    w.title = spr_new();
    if (w.title_bg) {
        spr_set(w.title_bg, w.info_pic[0], x, y, 0, 0, 368, 26, 10);
        w.title_bg->visible = 1;
    }
    if (w.title) {
        spr_set(w.title, w.info_pic[1], x, y, 0, 0, 368, 24, 11);
        w.title->visible = 1;
    }
}

void list_stands_free(list_scene_t& w)
{
    for (int k = 0; k < 4; ++k) {
        menu_hide(w.stand_spr[k]);
        menu_tex_drop(w.stand[k]);
    }
}

void list_stand_show(list_scene_t& w, int k, int id, int x, int priority)
{
    if (k < 0 || k > 3)
        return;
    // The sprite is made on first use and kept, so showing another id in the same place exchanges
    // the picture alone.
    if (!w.stand_spr[k])
        w.stand_spr[k] = spr_new();
    menu_tex_drop(w.stand[k]);
    w.stand[k] = sel_chr_pic("CID_CHR_STAND_%s", id);
    if (w.stand_spr[k] && w.stand[k]) {
        spr_set(w.stand_spr[k], w.stand[k], x, 0, 0, 0, 1000, 576, priority);
        w.stand_spr[k]->visible = 1;
    }
}

void list_cursor_rect(list_scene_t& w, int x, int y, int cw, int ch)
{
    if (!w.cursor)
        w.cursor = spr_new();
    if (!w.cursor)
        return;
    spr_set(w.cursor, nullptr, x, y, 0, 0, cw, ch, 14);
    w.cursor->colour = {0, 255, 255, 128};
    w.cursor->visible = 1;
}

bool list_hover(list_scene_t& w, int cw, int ch)
{
    const hit_data* it = hit_cur_get(w.hit);
    int cand = -1;
    // The unsigned hit id is read as signed, so an item carrying 0xFFFFFFFF counts as -1, the same
    // as no item.
    if (it && int(it->hit_id) >= 0) {
        cand = int(it->hit_id);
        // Staying on one entry neither replays the sound nor moves the highlight. Leaving sets
        // hovered to -1, so returning to the same entry counts as a change and shows the highlight
        // again.
        if (cand != w.hovered) {
            menu_se(1);
            list_cursor_rect(w, it->x, it->y, cw, ch);
        }
    } else {
        menu_hide(w.cursor);
    }
    if (cand == w.hovered)
        return false;
    w.hovered = cand;
    mes_info_close();
    return true;
}

void list_hide_all(list_scene_t& w)
{
    menu_party_win_off();
    menu_rank_sel_off();
    menu_money_off();
    // This clears visibility and keeps the sprites, so the scene can show them again later. The
    // stand pictures are left as they are.
    for (spr_entry* s : {w.band, w.shade, w.title_bg, w.title, w.cursor, w.plate, w.member[0], w.member[1],
                         w.member[2], w.member[3]})
        menu_hide(s);
    for (int i = 0; i < w.count; ++i)
        for (spr_entry* s : {w.cell[i].icon, w.cell[i].frame, w.cell[i].mark})
            menu_hide(s);
}

void list_release(list_scene_t& w)
{
    list_cells_free(w);
    if (menu_shell)
        menu_shell->wide = 0;
    list_stands_free(w);
    for (spr_entry*& s : w.stand_spr)
        menu_spr_drop(s);
    for (spr_entry** s : {&w.cursor, &w.band, &w.shade, &w.title_bg, &w.title})
        menu_spr_drop(*s);
    if (menu_shell && menu_shell->bg) {
        menu_shell->bg->visible = 0;
        // The shell's sprite is detached only while it still holds this scene's picture, so one
        // set by another screen survives. This has to come before bg_pic is dropped below, or the
        // sprite would keep a freed picture.
        if (menu_shell->bg->tex == w.bg_pic)
            spr_tex_set(menu_shell->bg, nullptr);
    }
    for (tex_slot** t : {&w.bg_pic, &w.band_pic, &w.info_pic[0], &w.info_pic[1], &w.mark_pic})
        menu_tex_drop(*t);
}
