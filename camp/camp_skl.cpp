// The skill slots page.
#include "camp/camp_skl.h"

#include <cstring>

#include "app/rend.h"
#include "app/spr.h"
#include "app/tate_bar.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "camp/camp_common.h"
#include "camp/camp_cost.h"
#include "camp/camp_links.h"
#include "camp/camp_pages.h"
#include "camp/camp_rows.h"
#include "camp/camp_sheet.h"
#include "camp/camp_shell.h"
#include "flow/chr_prog.h"
#include "flow/gameflag_rec.h"
#include "flow/hensei.h"
#include "flow/menu_shell.h"
#include "flow/para2.h"
#include "flow/save.h"
#include "flow/waza_text.h"
#include "menus/detail_win.h"
#include "menus/menu_common.h"
#include "platform/input_words.h"

namespace {

// Runs the page that lists a character's learned skills and lets the player equip, remove or raise
// them. camp_skl_list_set picks the character, copies the record into the shared row model and
// chooses the visible window; camp_skl_row_set then draws sprites for that window, so it has to
// run second. Levels are raised as pending values in the model and reach the record through
// camp_skl_cost_chk, the cost dialog and camp_skl_level_apply, in that order. Equipping changes
// the record at once. camp_skl_main handles at most one action a frame.
constexpr int CMD_CONFIRM = 16, CMD_CLEAR = 17, CMD_UNEQUIP = 19;
constexpr int ID_CONFIRM = 1, ID_CLEAR = 2;

// State kept between frames. shown_row[k] maps line k of the sheet to a model row, while the
// sprite arrays are indexed by sheet line and reused as the list scrolls.
struct skl_page_t {
    int step;
    int count;               // rows in the model
    int first;               // first shown row
    int shown;               // shown rows
    int shown_row[CAMP_SHEET_ROWS];
    spr_entry* type[CAMP_SHEET_ROWS];
    spr_entry* lv_label[CAMP_SHEET_ROWS][2];
    spr_entry* digits[CAMP_SHEET_ROWS][4];
    tex_slot* type_tex;      // CID_CHRSEL_VIEW_WAZA_TYPE
    tex_slot* lv_tex;        // CID_CHRSEL_STAT_COM_WAZA_LV
};
skl_page_t pg;

// Needs camp_work to be set; callers test it, or a record that depends on it, before reading rows.
camp_rows_t& model() { return camp_work->rows; }

chr_rec* chosen_rec() { return camp_work ? chr_rec_get(camp_work->selected) : nullptr; }

// Folds the display category into one of six picture rows. Category 21 gives row 4, which
// camp_skl_row_set turns into a texture offset of 18 * 4 = 72.
int type_row(int cat)
{
    if (cat <= 0)
        return 0;
    if (cat <= 18)
        return 1;
    if (cat == 19)
        return 2;
    if (cat == 20)
        return 3;
    if (cat <= 22)
        return 4;
    return 5;
}

// The figure a row shows: (d232 x d230) / 100 of the master row at the
// level the row would reach.
int row_value(int waza_id, int level)
{
    if (level < 0 || level >= PARA2_LEVELS)
        return 0;
    // The master row is read as raw 32-bit words, 192 words to a level, so word 230 of level 1 is
    // word 422, at byte 1688. memcpy avoids alignment and aliasing trouble.
    const auto* raw = reinterpret_cast<const uint8_t*>(&para2_waza_get(waza_id));
    int32_t d230 = 0, d232 = 0;
    std::memcpy(&d230, raw + 4 * (192 * level + 230), 4);
    std::memcpy(&d232, raw + 4 * (192 * level + 232), 4);
    // Multiplied in 64 bits because the product can pass the int range; the division drops the
    // fraction. 250 and 150 give 375.
    return int((int64_t(d232) * d230) / 100);
}

void text_row(rend_obj* o, const char* text, int x, int y, int chars, spr_rgba colour)
{
    camp_text_run(o, text, x, y, {chars, 19, 20, 95, colour.r, colour.g, colour.b, 255, vg_font20 ? vg_font20 : vg_font16});
}

// Redraws the sheet's text from the record and the window that shown_build left in pg, so a change
// of equipment shows once the text object is marked dirty.
void row_draw_cb(rend_obj* o)
{
    if (!camp_text_clear(o))
        return;
    const chr_rec* rec = chosen_rec();
    if (!rec)
        return;
    // The same test as in camp_skl_bar_set: with a scroll bar the equipped mark gets two character
    // cells instead of three.
    const bool bar = pg.count >= CAMP_SHEET_ROWS;
    for (int k = 0; k < pg.shown; ++k) {
        const int id = model().id[pg.shown_row[k]];
        const bool on = waza_equip_chk(rec, id) != 0;
        const spr_rgba colour = on ? spr_rgba{255, 255, 64, 255} : spr_rgba{255, 255, 255, 255};
        text_row(o, para2_waza_get(id).name, 25, 20 * k, 11, colour);
        if (on)
            text_row(o, "装備中", 524, 20 * k, bar ? 2 : 3, colour);
    }
}

// Picks the model rows from pg.first on that fit the sheet, then rebuilds the hit rows and text
// for them. It stops at the first empty skill id, as model_build does.
void shown_build()
{
    const chr_rec* rec = chosen_rec();
    pg.shown = 0;
    for (int r = pg.first; r < pg.count && pg.shown < CAMP_SHEET_ROWS; ++r) {
        if (!rec || rec->waza_id[r] == 0)
            break;
        pg.shown_row[pg.shown++] = r;
    }
    int ids[CAMP_SHEET_ROWS];
    // The hit id carries the model row, not the sheet line: scrolled down by 5, the top line has
    // id 49 + 5 = 54. Toggle and help subtract the base again.
    for (int k = 0; k < pg.shown; ++k)
        ids[k] = CAMP_SKL_ROW_ID + pg.shown_row[k];
    camp_sheet_rows_build(ids, pg.shown);
    if (camp_sheet.text) {
        camp_sheet.text->owner = &pg;
        camp_sheet.text->draw_cb = row_draw_cb;
        camp_sheet.text->dirty = 1;
    }
}

// Refills the model from the record, which throws away pending increases. Without a record the
// list stays empty.
void model_build()
{
    camp_rows_t& m = model();
    m = camp_rows_t{};
    const chr_rec* rec = chosen_rec();
    pg.count = 0;
    for (int j = 0; j < CAMP_ROWS_MAX; ++j)
        m.max[j] = 10;
    if (!rec)
        return;
    // A negative or too large count in the record is brought into 0..CAMP_SKL_LIST_MAX before it
    // bounds the loop.
    const int learned = rec->waza_cnt < 0 ? 0 : rec->waza_cnt > CAMP_SKL_LIST_MAX ? CAMP_SKL_LIST_MAX : rec->waza_cnt;
    for (int j = 0; j < learned; ++j) {
        const int id = rec->waza_id[j];
        if (id == 0)
            break;
        m.id[j] = id;
        m.cur[j] = rec->waza_level[j];
        m.pend[j] = 0;
        m.max[j] = rec->cap_lv;
        // Listing a skill is enough to mark it as seen; the range test keeps the write inside the
        // array.
        if (save_rec && id > 0 && id < int(sizeof save_rec->waza_seen))
            save_rec->waza_seen[id] = 1;
        pg.count = j + 1;
    }
    m.count = pg.count;
}

// Rebuilds the shown rows with keep 1, so equipping a skill does not lose levels waiting for
// confirmation.
void refresh_after_change()
{
    camp_skl_list_set(camp_work->selected, 1);
    camp_chr_view();
    camp_skl_row_set();
    camp_se(0);
}

}  // namespace

int camp_skl_count() { return pg.count; }
int camp_skl_first() { return pg.first; }
int camp_skl_shown() { return pg.shown; }
int camp_skl_step() { return pg.step; }

void camp_skl_list_set(int chr_id, int keep)
{
    camp_work_t* w = camp_work;
    if (!w)
        return;
    w->selected = chr_id;
    w->chosen = chr_id;
    camp_grid_mark(chr_id);
    // A new list takes up the character's remembered scroll position. With 30 rows the last start
    // is 8; a stored 10 goes back to 0, not to 8.
    if (!keep) {
        model_build();
        pg.first = chr_id >= 0 && chr_id < 256 ? w->scroll_pos[chr_id] : 0;
        const int last = pg.count - 22 > 0 ? pg.count - 22 : 0;
        if (pg.first > last || pg.first < 0)
            pg.first = 0;
    }
    shown_build();
    camp_chr_view();
}

void camp_skl_row_set()
{
    const chr_rec* rec = chosen_rec();
    const camp_rows_t& m = model();
    for (int k = 0; k < CAMP_SHEET_ROWS; ++k) {
        if (k >= pg.shown || !rec) {
            menu_hide(pg.type[k]);
            for (spr_entry* s : pg.lv_label[k])
                menu_hide(s);
            for (spr_entry* s : pg.digits[k])
                menu_hide(s);
            continue;
        }
        const int r = pg.shown_row[k];
        const para2_waza& mw = para2_waza_get(m.id[r]);
        const int x = CAMP_SHEET_ROW_X, y = CAMP_SHEET_ROW_Y + CAMP_SHEET_ROW_H * k;
        // Sprites are made when a line is first used and then only hidden, so scrolling makes no
        // new ones.
        if (!pg.type[k])
            pg.type[k] = spr_new();
        if (spr_entry* s = pg.type[k]) {
            spr_set(s, pg.type_tex, x, y + 2, 0, 18 * type_row(mw.disp_cat), 32, 16, 13);
            s->visible = 1;
        }
        for (int i = 0; i < 2; ++i) {
            if (!pg.lv_label[k][i])
                pg.lv_label[k][i] = spr_new();
            if (spr_entry* s = pg.lv_label[k][i]) {
                spr_set(s, pg.lv_tex, x + 250 + 36 * i, y, 0, i == 0 ? 20 * mw.icon_row : 200, 32, 20, 13);
                s->visible = 1;
            }
        }
        for (spr_entry*& d : pg.digits[k])
            if (!d)
                d = spr_new();
        // Shows the figure for the current plus pending level, a preview of what confirming would
        // give.
        camp_digits_v(pg.digits[k], 4, camp_sheet.kaz_tex, row_value(m.id[r], m.cur[r] + m.pend[r]), x + 334, y, 0,
                      24, 12, 20, 12, 13);
        camp_sheet_pips(k, x + 354, y, m.cur[r], m.pend[r], m.max[r]);
    }
    camp_sheet_pips_hide_from(pg.shown);
}

void camp_skl_help_set(int id)
{
    // Ids 1 and 2 lie below the row base of 49, so they cannot be mistaken for rows.
    if (id == ID_CONFIRM) {
        camp_help_set("変更値決定");
        return;
    }
    if (id == ID_CLEAR) {
        camp_help_set("変更値クリア");
        return;
    }
    const int r = id - CAMP_SKL_ROW_ID;
    if (id < CAMP_SKL_ROW_ID || r >= pg.count || !camp_work) {
        camp_help_hide();
        return;
    }
    const camp_rows_t& m = model();
    camp_help_set(waza_setu_text(m.id[r], m.cur[r] + m.pend[r]));
}

int camp_skl_toggle(int id)
{
    chr_rec* rec = chosen_rec();
    const int r = id - CAMP_SKL_ROW_ID;
    if (!rec || r < 0 || r >= pg.count)
        return 0;
    const int waza = model().id[r];
    if (waza_equip_chk(rec, waza))
        return waza_equip_del(rec, waza);
    return waza_equip_add(rec, waza);
}

void camp_skl_pending_clear()
{
    if (!camp_work)
        return;
    for (int32_t& p : model().pend)
        p = 0;
    camp_skl_row_set();
    // The help text depends on the pending level, so the hovered row's line is set again.
    camp_skl_help_set(camp_sheet.hover_row);
    camp_se(0);
}

bool camp_skl_cost_chk()
{
    chr_rec* rec = chosen_rec();
    if (!rec) {
        camp_se(2);
        return false;
    }
    // Prices the increases by difference: the shown rows' raised levels go into a scratch copy,
    // and its total minus the record's is the need. The record itself is left alone.
    static chr_rec copy;
    copy = *rec;
    const camp_rows_t& m = model();
    for (int k = 0; k < pg.shown; ++k) {
        const int r = pg.shown_row[k];
        copy.waza_level[r] = m.cur[r] + m.pend[r];
    }
    const int need = waza_cost_total(&copy) - waza_cost_total(rec);
    if (need == 0) {
        camp_se(2);
        return false;
    }
    const int have = rec->pt;
    // The dialog fields are filled even when the price is then refused. Having 500 and needing 120
    // leaves 380 in cost[2].
    camp_work->cost[0] = have;
    camp_work->cost[1] = need;
    camp_work->cost[2] = have - need;
    if (have - need < 0) {
        camp_se(2);
        return false;
    }
    camp_se(0);
    // Step 1 hands the next frames to camp_sheet_cost_step at the top of camp_skl_main.
    pg.step = 1;
    return true;
}

// Writes the same shown rows that camp_skl_cost_chk priced, so the window must not move in
// between. The remaining points come from cost[2] and are not worked out again.
void camp_skl_level_apply()
{
    chr_rec* rec = chosen_rec();
    if (!rec || !camp_work)
        return;
    camp_rows_t& m = model();
    for (int k = 0; k < pg.shown; ++k) {
        const int r = pg.shown_row[k];
        m.cur[r] += m.pend[r];
        m.pend[r] = 0;
        rec->waza_level[r] = m.cur[r];
    }
    rec->pt = camp_work->cost[2];
}

void camp_skl_bar_set()
{
    camp_work_t* w = camp_work;
    if (!w)
        return;
    if (pg.count >= CAMP_SHEET_ROWS) {
        const int id = w->selected;
        menu_list.x = 1077;
        menu_list.y = 88;
        menu_list.height = 464;
        menu_list.visible = 22;
        menu_list.total = pg.count - 22;
        menu_list.pos = pg.first;
        menu_list.priority = 15;
        // Remembers the position per character, for ids 0..255, so that coming back to one
        // restores it.
        if (id >= 0 && id < 256)
            w->scroll_pos[id] = pg.first;
    } else {
        menu_list.total = -1;
    }
    menu_scroll_bar_set();
}

void camp_skl_init()
{
    camp_work_t* w = camp_work;
    if (!w || !save_rec)
        return;
    // Forgets the old sprite and texture pointers without freeing them; camp_skl_exit must have
    // run since the last init.
    pg = skl_page_t{};
    camp_cost_close();
    // Without a selection the character last chosen is used, and failing that the save's lead.
    if (w->selected < 1)
        w->selected = w->chosen > 0 ? w->chosen : save_rec->lead;
    pg.type_tex = tex_load("CID_CHRSEL_VIEW_WAZA_TYPE");
    pg.lv_tex = tex_load("CID_CHRSEL_STAT_COM_WAZA_LV");
    camp_sheet_owned_fill();
    const int cmds[] = {CMD_UNEQUIP};
    camp_sheet_build(cmds, 1);
    camp_skl_list_set(w->selected, 0);
    camp_skl_row_set();
    camp_skl_bar_set();
}

void camp_skl_main()
{
    camp_work_t* w = camp_work;
    if (!w || !save_rec)
        return;
    // While the cost dialog has the frame, the page reads no other input.
    if (camp_sheet_cost_step(pg.step, w->selected, camp_skl_level_apply, camp_skl_row_set))
        return;

    if (menu_list.total > 0 && menu_bar_cur) {
        const int answer = tate_bar_ctrl_cur();
        if (answer == TATE_BAR_MOVED && menu_bar_cur->pos != pg.first) {
            if (camp_scroll_sound_step(g_BtnHold))
                camp_se(0);
            const int id = w->selected;
            pg.first = menu_bar_cur->pos;
            menu_list.pos = pg.first;
            if (id >= 0 && id < 256)
                w->scroll_pos[id] = pg.first;
            // keep 1 moves the window but leaves pending levels in the model.
            camp_skl_list_set(id, 1);
            camp_skl_row_set();
            camp_skl_help_set(camp_sheet_row_hover());
            return;
        }
        if (answer == TATE_BAR_DRAGGING)
            return;
    }
    if (g_BtnTrigger & BTN_CANCEL) {
        camp_leave();
        return;
    }
    // Read before the grid step, so that the help line can be set again for the same hit id after
    // a change of character.
    const int row = camp_sheet_row_hover();
    if (const int chr = camp_sheet_grid_step(); chr > 0) {
        camp_skl_list_set(chr, 0);
        camp_skl_row_set();
        camp_skl_bar_set();
        camp_skl_help_set(row);
        return;
    }
    const int cmd = camp_sheet_cmd_hover();
    if ((g_BtnTrigger & BTN_DECIDE) && cmd >= 0) {
        if (cmd == CMD_CONFIRM) {
            camp_skl_cost_chk();
        } else if (cmd == CMD_CLEAR) {
            camp_skl_pending_clear();
        } else if (cmd == CMD_UNEQUIP) {
            waza_equip_clear(chosen_rec());
            refresh_after_change();
        }
        return;
    }
    camp_sheet_cmd_hover_step(cmd);
    if ((g_BtnTrigger & BTN_DECIDE) && row >= 0) {
        if (row == ID_CONFIRM) {
            camp_skl_cost_chk();
        } else if (row == ID_CLEAR) {
            // A row id that is neither confirm nor clear is a skill. A refused toggle gives sound
            // 2, a done one sound 0 through refresh_after_change.
            camp_skl_pending_clear();
        } else if (!camp_skl_toggle(row)) {
            camp_se(2);
        } else {
            refresh_after_change();
        }
        return;
    }
    if (camp_sheet_row_hover_step())
        camp_skl_help_set(row);
}

void camp_skl_exit()
{
    camp_cost_close();
    // The sprites and textures have to go before pg is reset, since pg holds the pointers to them.
    for (int k = 0; k < CAMP_SHEET_ROWS; ++k) {
        spr_clear(pg.type[k]);
        for (spr_entry*& s : pg.lv_label[k])
            spr_clear(s);
        for (spr_entry*& s : pg.digits[k])
            spr_clear(s);
    }
    tex_free(pg.type_tex);
    tex_free(pg.lv_tex);
    pg = skl_page_t{};
    menu_list.total = -1;
    menu_scroll_bar_set();
    camp_help_hide();
    chr_view_close_all();
    camp_sheet_free();
}
