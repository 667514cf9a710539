// The seal slots page: the owned characters in a face grid, the five seal
// slots of the shown character with the names of their seals, and its status
// panel with the resistances; deciding a slot opens the seal choice panel.
#include "camp/camp_sirei.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "app/hit.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "camp/camp_common.h"
#include "camp/camp_links.h"
#include "camp/camp_rows.h"
#include "camp/camp_shell.h"
#include "camp/camp_sirei_tbl.h"
#include "flow/chr_make.h"
#include "flow/chr_prog.h"
#include "flow/gameflag_rec.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "flow/team_make.h"
#include "menus/detail_win.h"
#include "menus/waza_info.h"
#include "platform/input_words.h"
#include "skills/kouka_rate.h"
#include "skills/member_rec.h"

// Drives the page through a small step machine: input at step 0, then open, run and close around
// the seal choice panel. Its state sits in pg, which init and exit reset as a whole.
// camp_sirei_list_set settles which character is shown and whether the slots are locked.
// camp_sirei_row_set then writes the seal names, prepares the preview records and redraws the
// status panel from camp_rec_after. Hovering a face shows that character for the moment, while
// deciding on it makes it the selected one, whose slots can be changed.
const int sirei_resist_type[SIREI_RESISTS] = {135, 136, 137, 138, 139, 143, 144, 141, 142, 171, 128, 125};

namespace {

// Slots repeat every 120 pixels and are 112 high, leaving a gap of 8. The fifth starts at 594 and
// ends at 706.
constexpr int SLOT_W = 240, SLOT_H = 112, SLOT_Y = 114, SLOT_STEP = 120;
// The input step has to be 0, because resetting pg zeroes step and must leave the page waiting for
// input.
constexpr int STEP_INPUT = 0, STEP_OPEN = 100, STEP_RUN = 102, STEP_CLOSE = 103;
constexpr int VALUE_DIGITS = 6;
constexpr int ONES_X = 893;
// The status panel: its backdrop from (694, 69) down to the foot of the
// screen holds the four values, the bond lines and the twelve resistances.
constexpr int INFO_X = 694, INFO_Y = 69, INFO_W = 256, INFO_H = 720 - INFO_Y;
// The four value lines run from 390 to 444 and the twelve resistance lines from 500 to 698, so
// another line would run off the 720-pixel panel.
constexpr int VALUE_Y = 390, BOND_Y = 466, POINTS_Y = 482, RESIST_Y = 500, LINE_STEP = 18;
constexpr int BOND_MARK_X = 762, BOND_X = 794;

// Resetting with sirei_page_t{} nulls the pointers without freeing them, so sprites, textures and
// the slot group must be released first. The two hover fields start at -1 because 0 is a valid
// slot.
struct sirei_page_t {
    int step;
    // The character on display, which may be just a hovered face. The one a decide acts on is
    // camp_work->selected.
    int shown;
    int hover_chr = -1;
    int hover_slot = -1;
    bool locked;
    int value[4];
    int resist[SIREI_RESISTS];
    char slot_text[SEAL_SLOTS][64];
    hit_mas* slots;
    rend_obj* obj;       // the slot names
    tex_slot* btn_tex;   // CID_SIREI_BTN
    tex_slot* mask_tex;  // CID_MENU_MASK_SIRUSI
    tex_slot* info_tex;  // CID_SIREI_CHR_INFO_BG3
    tex_slot* pic_tex;   // CID_SD_CHR_INFO
    tex_slot* name_tex;  // CID_ABI_HENSEI_NAME
    tex_slot* para_tex;  // CID_ABI_HENSEI_PARA
    spr_entry* btn[SEAL_SLOTS];
    spr_entry* obj_spr;
    spr_entry* mask;
    spr_entry* slot_cursor;
    spr_entry* chr_cursor;
    spr_entry* info_bg;
    spr_entry* pic;
    spr_entry* plate;
    spr_entry* digit[4 + SIREI_RESISTS][VALUE_DIGITS];
    spr_entry* stone[10];
    spr_entry* points[CAMP_POINT_SPRITES];
};
sirei_page_t pg;

int slot_x() { return camp_wide == 0 ? 413 : 433; }

int selected() { return camp_work ? camp_work->selected : 0; }

// Match members are large: one work member for the resistances.
btl_member& work_member()
{
    // Created on the first call and then reused, so callers must clear it themselves, and a second
    // use overwrites the results of the first.
    static const std::unique_ptr<btl_member> m = std::make_unique<btl_member>();
    return *m;
}

void text_run(rend_obj* o, const char* text, int x, int y)
{
    camp_text_run(o, text, x, y, camp_text_style{13, 16, 16, 75});
}

void names_draw_cb(rend_obj* o)
{
    if (!o)
        return;
    rend_text none{};
    rend_text_draw(o, &none, 1);
    // Reads the names from pg when it draws, so a change to slot_text needs no copy here. Each
    // name sits 54 pixels below the top of its slot: the third is at 294 inside the object, which
    // itself is placed at SLOT_Y.
    for (int k = 0; k < SEAL_SLOTS; ++k)
        text_run(o, pg.slot_text[k], 11, SLOT_STEP * k + 54);
}

// Replaces the old group, so it can run on each change of character. The hit id is the slot index,
// and the group is left active; camp_sirei_list_set turns it off again when the character is
// locked.
void slots_build()
{
    camp_group_free(pg.slots);
    pg.slots = hit_new(SEAL_SLOTS, nullptr);
    if (!pg.slots)
        return;
    hit_grid_set(pg.slots, SEAL_SLOTS, 1, SEAL_SLOTS, 0, 0, "SRB");
    for (int k = 0; k < SEAL_SLOTS; ++k) {
        char name[HIT_NAME];
        std::snprintf(name, sizeof name, "SRB_%d", k);
        if (hit_data* item = hit_add(pg.slots, nullptr, uint32_t(k), slot_x(), SLOT_Y + SLOT_STEP * k, SLOT_W, SLOT_H,
                                     name, 0, 0, 0, 0, uint32_t(k), 0, 0, 0)) {
            item->column = 0;
            item->row = k;
        }
        ++pg.slots->grid_items;
    }
    hit_grid_link(pg.slots);
    pg.slots->active = 1;
}

// A number right-aligned with its ones digit at ONES_X, 15 pixels a digit.
void number(int line, int value, int y)
{
    // The digit sprites must exist before camp_digits_v is given their array.
    for (spr_entry*& s : pg.digit[line])
        camp_spr_ensure(s);
    camp_digits_v(pg.digit[line], VALUE_DIGITS, pg.para_tex, value, ONES_X, y, 0, 22, 16, 20, 15, 8);
}

void status_sprites_hide()
{
    for (spr_entry* s : {pg.info_bg, pg.pic, pg.plate})
        menu_hide(s);
    for (auto& line : pg.digit)
        for (spr_entry* s : line)
            menu_hide(s);
    for (spr_entry* s : pg.stone)
        menu_hide(s);
    for (spr_entry* s : pg.points)
        menu_hide(s);
}

void chr_cursor_step(int chr)
{
    spr_entry* c = camp_spr_ensure(pg.chr_cursor);
    if (!c)
        return;
    // Finds the face's place by searching the grid for the id. An id of -1 or one not in the grid
    // hides the cursor.
    int i = 0;
    while (i < camp_grid.count && camp_grid.ids[i] != chr)
        ++i;
    if (chr < 0 || i >= camp_grid.count) {
        c->visible = 0;
        return;
    }
    const camp_cell cell = camp_grid_cell();
    const int u = camp_wide == 0 ? 224 : camp_wide == 1 ? 224 : 320;
    const int v = camp_wide == 0 ? 0 : camp_wide == 1 ? 80 : 56;
    spr_set(c, camp_work ? camp_work->hit_tex : nullptr, camp_grid.x[i], camp_grid.y[i], u, v, cell.w, cell.h, 18);
    c->visible = 1;
}

void slot_cursor_step(int slot)
{
    spr_entry* c = camp_spr_ensure(pg.slot_cursor);
    if (!c)
        return;
    if (slot < 0) {
        c->visible = 0;
        return;
    }
    spr_set(c, camp_work ? camp_work->hit_tex : nullptr, slot_x(), SLOT_Y + SLOT_STEP * slot, 0, 160, 114, 32, 14);
    // Set after spr_set so that the 114 x 32 cell is stretched over the whole 240 x 112 slot.
    c->w = SLOT_W;
    c->h = SLOT_H;
    c->visible = 1;
}

// Runs once the choice panel has closed. The character's capacities and the lead's party are
// recomputed before the redraw, which would otherwise show values from before the choice.
void after_panel()
{
    chr_cap_calc_id(pg.shown);
    if (save_rec)
        hensei_calc(save_rec->lead);
    camp_sirei_list_set(pg.shown, 1);
    camp_sirei_row_refresh();
    waza_scroll_set();
    camp_sirei_status_hide();
    camp_money_draw();
    camp_help_hide();
}

}  // namespace

void camp_sirei_resist(const chr_rec& rec, int out[SIREI_RESISTS])
{
    btl_member& m = work_member();
    // The member is shared between calls, so values left from the previous character must be wiped
    // before it is filled.
    std::memset(&m, 0, sizeof m);
    chr_member_make(rec, m);
    for (int k = 0; k < SIREI_RESISTS; ++k) {
        const int rate = kouka_rate(nullptr, &m, sirei_resist_type[k]);
        // Turns a rate in percent into a resistance: a rate of 70 gives 30 and 100 gives 0. A rate
        // of 130 also gives 0, so a weakness is not shown as a negative number.
        out[k] = rate > 100 ? 0 : 100 - rate;
    }
}

int camp_sirei_step() { return pg.step; }
int camp_sirei_shown() { return pg.shown; }
bool camp_sirei_locked() { return pg.locked; }
hit_mas* camp_sirei_slots() { return pg.slots; }
const char* camp_sirei_slot_text(int k) { return k >= 0 && k < SEAL_SLOTS ? pg.slot_text[k] : ""; }
int camp_sirei_value(int k) { return k >= 0 && k < 4 ? pg.value[k] : 0; }
int camp_sirei_resist_shown(int k) { return k >= 0 && k < SIREI_RESISTS ? pg.resist[k] : 0; }

void camp_sirei_list_set(int chr_id, int keep)
{
    camp_work_t* w = camp_work;
    if (!w)
        return;
    // -1 stands for the selected character, which is how the page returns from a hovered face. The
    // result also goes into w->chosen, so the shell's own view follows what is shown here.
    pg.shown = chr_id == -1 ? selected() : chr_id;
    w->chosen = pg.shown;
    if (chr_rec* rec = chr_rec_get(pg.shown)) {
        // The job slot has to be set before chr_rec_calc so that the recalculation works with the
        // current job.
        rec->job_slot = rec->job_idx;
        chr_rec_calc(rec);
    }
    if (keep == 0)
        para_rows_clear();
    // Restarts the row count even when keep is 1, so the five rows are added from the start again
    // instead of after the old ones.
    w->rows.count = 0;
    for (int k = 0; k < SEAL_SLOTS; ++k) {
        const int s = para_row_add(29 + k, 935 + k, 0, 10);
        (void)s;
    }
    slots_build();
    const chr_rec* rec = chr_rec_get(pg.shown);
    pg.locked = !rec || rec->bond_lv < SIREI_BOND_OPEN;
    // An inactive group makes camp_sirei_main see no slot under the pointer, so a locked character
    // gets neither hover nor decide. A character without a record counts as locked.
    if (pg.slots)
        pg.slots->active = pg.locked ? 0 : 1;
    if (spr_entry* m = camp_spr_ensure(pg.mask)) {
        spr_set(m, pg.mask_tex, camp_wide == 0 ? 0 : 22, 0, 0, 0, 128, 128, 14);
        m->visible = pg.locked ? 1 : 0;
    }
}

void camp_sirei_row_set(int chr_id)
{
    // Any id below 1 means the character already shown.
    const int c = chr_id < 1 ? pg.shown : chr_id;
    const chr_rec* rec = chr_rec_get(c);
    for (int k = 0; k < SEAL_SLOTS; ++k) {
        const int n = rec ? rec->equip_kouka[k] : 0;
        // A seal id outside the table shows as an empty slot.
        std::snprintf(pg.slot_text[k], sizeof pg.slot_text[k], "%s", seal_name(n >= 0 && n < SEAL_COUNT ? n : 0));
        if (spr_entry* b = camp_spr_ensure(pg.btn[k])) {
            // The sheet holds separate art for each slot, stacked in steps of 120. The full step
            // is drawn, so the buttons join while their hit areas keep the gap.
            spr_set(b, pg.btn_tex, slot_x(), SLOT_Y + SLOT_STEP * k, 0, SLOT_STEP * k, SLOT_W, SLOT_STEP, 12);
            b->visible = 1;
        }
    }
    camp_rend_ensure(pg.obj, 256, 1024, "r_sirei", &pg, names_draw_cb);
    if (spr_entry* o = camp_spr_ensure(pg.obj_spr)) {
        spr_set(o, pg.obj ? pg.obj->slot : nullptr, slot_x(), SLOT_Y, 0, 0, 256, 1024, 13);
        o->visible = pg.obj ? 1 : 0;
    }
    // The copies: the EX ability cleared on both; while a slot is hovered
    // the party row the camp shows is applied for the recomputation.
    if (chr_rec* r = chr_rec_get(c))
        r->ex_ability = 0;
    // Depends on pg.hover_slot, so a caller handling a hover change must store the new slot before
    // coming here. The status refresh comes last because it reads camp_rec_after.
    camp_rec_preview(c, pg.hover_slot >= 0 ? camp_party_cur() : nullptr, 0, 0);
    camp_rec_before.ex_ability = 0;
    camp_rec_after.ex_ability = 0;
    camp_sirei_status_refresh();
}

void camp_sirei_row_refresh() { camp_sirei_row_set(pg.shown); }

void camp_sirei_status_set()
{
    const chr_rec& a = camp_rec_after;
    const int id = a.chr_id;
    if (id < 1) {
        status_sprites_hide();
        return;
    }
    if (spr_entry* b = camp_spr_ensure(pg.info_bg)) {
        spr_set(b, pg.info_tex, INFO_X, INFO_Y, 0, 0, INFO_W, INFO_H, 3);
        b->visible = 1;
    }
    // Ids below 128 start at cell 0 and ids from 180 continue at cell 40, eight cells to a row: id
    // 5 is cell 4 in the first row, and id 180 is cell 40, column 0 of row 5. Ids 128 to 139 come
    // out negative, and the picture is hidden.
    const int cell = id < 128 ? id - 1 : id - 180 + 40;
    if (spr_entry* p = camp_spr_ensure(pg.pic)) {
        spr_set(p, pg.pic_tex, 708, 101, 256 * (cell % 8), 256 * (cell / 8), 256, 256, 9);
        p->visible = cell >= 0 ? 1 : 0;
    }
    if (spr_entry* p = camp_spr_ensure(pg.plate)) {
        // The name plates stand in two columns, each row 24 high: id 5 is at u = 0, v = 120 and id
        // 182 at u = 256, v = 48.
        spr_set(p, pg.name_tex, 708, 366, id < 128 ? 0 : 256, 24 * (id < 128 ? id : id - 180), 256, 23, 9);
        p->visible = 1;
    }
    pg.value[0] = a.base[14];
    pg.value[1] = a.base[13];
    pg.value[2] = chr_para_get(id, 5) + 1;
    pg.value[3] = chr_para_get(id, 6);
    for (int k = 0; k < 4; ++k)
        number(k, pg.value[k], VALUE_Y + LINE_STEP * k);
    camp_stone st[10];
    const int n = camp_stones_row(int(a.bond_lv), BOND_MARK_X, BOND_X, BOND_Y, st);
    // Goes through all ten sprites, not just n, so that stones left from a character with more of
    // them are hidden.
    for (int i = 0; i < 10; ++i) {
        if (i >= n) {
            menu_hide(pg.stone[i]);
            continue;
        }
        if (spr_entry* s = camp_spr_ensure(pg.stone[i])) {
            spr_set(s, camp_work ? camp_work->kizuna_tex : nullptr, st[i].x, st[i].y, st[i].u, st[i].v, st[i].w,
                    st[i].h, 8);
            // Comes after spr_set so that the stone is drawn as a square of the wanted size,
            // whatever size its cell has.
            s->w = s->h = st[i].size;
            s->visible = 1;
        }
    }
    camp_bond_points_draw(pg.points, pg.para_tex, a, ONES_X, POINTS_Y, 8);
    // The results are kept in pg.resist, from where camp_sirei_resist_shown answers them.
    camp_sirei_resist(a, pg.resist);
    for (int k = 0; k < SIREI_RESISTS; ++k)
        number(4 + k, pg.resist[k], RESIST_Y + LINE_STEP * k);
    waza_info_show(id, 1, 1, nullptr);
}

void camp_sirei_status_refresh() { camp_sirei_status_set(); }

// Takes down just the help window. The status panel itself stays up, and its sprites are hidden by
// camp_sirei_status_set when the record has no valid id.
void camp_sirei_status_hide() { camp_help_hide(); }

// Order matters: the list is filled before the grid is built from it, and selected is settled
// before camp_sirei_list_set(-1, 0) takes it as the shown character.
void camp_sirei_init()
{
    camp_work_t* w = camp_work;
    if (!w || !save_rec)
        return;
    pg = sirei_page_t{};
    pg.btn_tex = tex_load("CID_SIREI_BTN");
    pg.mask_tex = tex_load("CID_MENU_MASK_SIRUSI");
    pg.info_tex = tex_load("CID_SIREI_CHR_INFO_BG3");
    pg.pic_tex = tex_load("CID_SD_CHR_INFO");
    pg.name_tex = tex_load("CID_ABI_HENSEI_NAME");
    pg.para_tex = tex_load("CID_ABI_HENSEI_PARA");
    camp_bg_set(camp_wide ? "CID_MENU_BG_GW" : "CID_MENU_BG_GX");

    int list[CAMP_LIST_MAX + 1];
    int n = 0;
    if (wars_mode_flag && save_rec->wars_chr > 0) {
        list[n++] = save_rec->wars_chr;
    } else {
        n = camp_v2 ? nakama_list_get2_v2(list) : nakama_list_get2_base(list);
    }
    // Overwrites the shell's character list with this page's own. In wars mode it holds just the
    // wars character.
    w->chr_count = 0;
    for (int i = 0; i < n && w->chr_count < CAMP_LIST_MAX; ++i)
        w->chr_list[w->chr_count++] = list[i];
    const int first = w->chr_count > 0 ? w->chr_list[0] : 0;
    auto fix = [&](int& v) {
        if (wars_mode_flag && save_rec->wars_chr > 0)
            v = save_rec->wars_chr;
        else if (v == 39 || v == 40 || v < 1)
            v = first;
    };
    fix(w->selected);
    fix(w->chosen);
    // Still below 1 only when the list came out empty, since first is 0 then.
    if (w->selected < 1)
        w->selected = 40;
    pg.shown = w->chosen;
    para_rows_clear();
    camp_grid_build(w->chr_list, w->chr_count, 8, 92);
    camp_grid_mark(w->selected);
    camp_sirei_list_set(-1, 0);
    camp_sirei_row_set(pg.shown);
    camp_sirei_status_hide();
    waza_scroll_set();
    camp_money_draw();
}

void camp_sirei_main()
{
    camp_work_t* w = camp_work;
    if (!w || !save_rec)
        return;
    // The three panel steps return before the input code, so slots, faces and cancel do not react
    // while the panel is open.
    switch (pg.step) {
    case STEP_OPEN:
        // Paired with the pop in the close step, or with the one in camp_sirei_exit if the page is
        // left while the panel is open.
        hit_all_push();
        sirusi_open();
        pg.step = STEP_RUN;
        return;
    case STEP_RUN:
        if (sirusi_main() != 0)
            pg.step = STEP_CLOSE;
        return;
    case STEP_CLOSE:
        sirusi_close();
        hit_all_pop();
        pg.step = STEP_INPUT;
        after_panel();
        return;
    default:
        break;
    }
    const hit_data* slot = pg.slots && pg.slots->active ? hit_click_cur(pg.slots) : nullptr;
    const int k = slot ? int(slot->hit_id) : -1;
    if ((g_BtnTrigger & BTN_DECIDE) && k >= 0 && k < SEAL_SLOTS) {
        // pg.locked describes the shown character, but the panel edits the selected one, so the
        // bond level is tested again on that record.
        const chr_rec* rec = chr_rec_get(w->selected);
        if (rec && rec->bond_lv >= SIREI_BOND_OPEN) {
            camp_se(0);
            sirusi_target_set(k, w->selected);
            pg.step = STEP_OPEN;
            return;
        }
        camp_se(2);
    }
    if (k != pg.hover_slot) {
        // Stored before the redraw because camp_sirei_row_set looks at it to decide whether the
        // party row is applied.
        pg.hover_slot = k;
        if (k >= 0)
            camp_se(1);
        slot_cursor_step(k);
        camp_sirei_list_set(pg.shown, 1);
        camp_sirei_row_set(pg.shown);
        camp_sirei_status_hide();
    }
    if (g_BtnTrigger & BTN_CANCEL) {
        camp_se(0);
        camp_leave();
        return;
    }
    const int chr = camp_grid_hover();
    if ((g_BtnTrigger & BTN_DECIDE) && chr > 0) {
        camp_se(0);
        // From here on the decided character is the one the slots act on, and the one shown again
        // when the pointer leaves the faces.
        w->selected = chr;
        camp_grid_mark(chr);
        camp_sirei_list_set(chr, 0);
        camp_sirei_row_refresh();
        waza_scroll_set();
        camp_sirei_status_hide();
        camp_money_draw();
        camp_help_hide();
        return;
    }
    if (camp_grid_hover_changed(chr, pg.hover_chr)) {
        chr_cursor_step(chr);
        // With no face hovered, -1 brings the selected character back. keep is 0 because the rows
        // belong to another character now.
        camp_sirei_list_set(chr > 0 ? chr : -1, 0);
        camp_sirei_row_set(pg.shown);
        camp_sirei_status_hide();
    }
}

void camp_sirei_exit()
{
    // Leaving with the choice panel still up must close it and undo its push, or the pushed state
    // would outlive the page.
    if (sirusi_is_open()) {
        sirusi_close();
        hit_all_pop();
    }
    camp_group_free(pg.slots);
    if (pg.obj)
        pg.obj->release = 2;
    for (spr_entry*& s : pg.btn)
        spr_clear(s);
    for (spr_entry** s : {&pg.obj_spr, &pg.mask, &pg.slot_cursor, &pg.chr_cursor, &pg.info_bg, &pg.pic, &pg.plate})
        spr_clear(*s);
    for (auto& line : pg.digit)
        for (spr_entry*& s : line)
            spr_clear(s);
    for (spr_entry*& s : pg.stone)
        spr_clear(s);
    for (spr_entry*& s : pg.points)
        spr_clear(s);
    // The textures go after the sprites that draw from them.
    for (tex_slot* t : {pg.btn_tex, pg.mask_tex, pg.info_tex, pg.pic_tex, pg.name_tex, pg.para_tex})
        tex_free(t);
    // waz_exit calls this even if the page has already been left, so the pointers are cleared to
    // keep the second pass from releasing them again.
    pg = sirei_page_t{};
    waza_info_hide();
    chr_view_close_all();
    camp_grid_hide();
}
