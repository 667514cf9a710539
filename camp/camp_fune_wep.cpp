// The ship page's weapons.
#include "camp/camp_fune_wep.h"
#include "camp/camp_common.h"

#include <cstdio>
#include <cstring>

#include "app/hit.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "camp/camp_cost.h"
#include "camp/camp_fune.h"
#include "camp/camp_shell.h"
#include "flow/chr_prog.h"
#include "flow/gameflag_rec.h"
#include "flow/para2.h"
#include "flow/save.h"
#include "platform/input_words.h"

namespace {

// Offers the weapons of one ship and slot, each on a panel with its price, and sells them for
// embers. fune_wep_build takes the candidates from the table, draws the panels and makes a buy
// button for each unbought one while the slot is open. fune_wep_main turns a decided button into a
// purchase over several frames, and its last step calls camp_fune_ship_set, which leads back into
// fune_wep_build. The state is in wp, which the panel draw callback also reads. The price block
// functions keep no state of their own and serve the ship cards too.
constexpr int PANEL_X = 264, PANEL_Y = 142, PANEL_STEP = 72, PANEL_W = 432, PANEL_H = 70;
constexpr int BUY_X = 569, BUY_W = 112, BUY_H = 31;
constexpr spr_rgba WHITE{255, 255, 255, 255}, GREY{128, 128, 128, 255}, SHORT{255, 0, 0, 255};

// The game's own table: no ship or slot offers a weapon in this build.
const fune_wep_tbl GAME_TBL = {
    {-1}, {-1}, {-1}, {-1}, {-1}, {-1},
    {-1}, {-1}, {-1}, {-1}, {-1}, {-1},
    {-1}, {-1}, {-1}, {-1}, {-1}, {-1},
    {-1}, {-1}, {-1}, {-1}, {-1}, {-1},
};
// Only the pointer is kept, so a table put in its place must live as long as it is set. It shows
// from the next fune_wep_build on.
const fune_wep_tbl* tbl = &GAME_TBL;

struct wep_page_t {
    int ship, slot;
    int count;
    // Only the first count entries are valid.
    int row[FUNE_WEP_CANDS];
    // 0 takes input, 1 opens the cost dialog, 2 waits for its answer, 3 rebuilds the page.
    int step;
    // -1 fails row_ok, so camp_fune_wep_buy does nothing until a row has been checked.
    int buy_row = -1;
    int hover = -1;
    hit_mas* buttons;
    tex_slot* kaz_tex;   // CID_FUNE_ITA_KAZ
    tex_slot* icon_tex;  // CID_FUNE_ITA_0..5
    rend_obj* obj[FUNE_WEP_CANDS];
    spr_entry* panel[FUNE_WEP_CANDS];
    spr_entry* mark[FUNE_WEP_CANDS];  // the slot's icon
    fune_price_t price[FUNE_WEP_CANDS];
    spr_entry* cursor;
};
wep_page_t wp;

// Guards the index into the save's bought flags: 0 to 63.
bool row_ok(int row) { return row >= 0 && row < FUNE_WEP_FLAGS; }

// The flag is held per slot and not per ship, so an open slot is open on all four ships.
bool slot_open(int slot)
{
    return save_rec && slot >= 0 && slot < CAMP_SHIP_SLOTS && save_rec->ship_slot[slot] != 0;
}

void text_run(rend_obj* o, const char* text, int n, int x, int y, int chars, spr_rgba colour)
{
    if (!text)
        return;
    char buf[REND_TEXT_BYTES];
    // The precision stops the read after n bytes, so a text that fills its field without an ending
    // zero is not overrun.
    std::snprintf(buf, sizeof buf, "%.*s", n, text);
    camp_text_run(o, buf, x, y, camp_text_style{chars, 16, 16, 100, colour.r, colour.g, colour.b, colour.a});
}

// A candidate panel: the slot's icon is a sprite; the name and text here.
void panel_draw_cb(rend_obj* o)
{
    if (!o)
        return;
    rend_text none{};
    rend_text_draw(o, &none, 1);
    // The object carries only the candidate's index; the row is looked up in wp at draw time. The
    // range test covers a draw that comes after the list has shrunk.
    const int k = o->user[0];
    if (k < 0 || k >= wp.count)
        return;
    const para2_item& it = para2_item_get(wp.row[k]);
    const spr_rgba c = slot_open(wp.slot) ? WHITE : GREY;
    text_run(o, it.name, int(strnlen(it.name, sizeof it.name)), 58, 7, 20, c);
    text_run(o, it.desc, int(strnlen(it.desc, sizeof it.desc)), 58, 23, 24, c);
}

// Clears the panels a shorter list no longer uses: with two candidates, 2 to 9 go. Sprites are
// only hidden and get reused, but a render object is marked for release and its pointer forgotten,
// so a later build cannot pick it up again.
void hide_from(int k)
{
    for (int i = k; i < FUNE_WEP_CANDS; ++i) {
        menu_hide(wp.panel[i]);
        menu_hide(wp.mark[i]);
        fune_price_hide(wp.price[i]);
        if (wp.obj[i]) {
            wp.obj[i]->release = 2;
            wp.obj[i] = nullptr;
        }
    }
}

}  // namespace

void fune_price_show(fune_price_t& p, tex_slot* sheet, int x, int y, int price, spr_rgba plate, spr_rgba figures,
                     int priority)
{
    // The currency mark starts here and the digits end here. For x = 112 that is 188, with the
    // last digit at 174.
    const int right = x + 76;
    if (spr_entry* l = camp_spr_ensure(p.label)) {
        spr_set(l, sheet, x, y, 0, 32, 114, 24, priority);
        l->colour = plate;
        l->visible = 1;
    }
    for (spr_entry*& d : p.digit)
        camp_spr_ensure(d);
    const menu_glyphs digits{sheet, 0, 64, 16, 0, 14, 18};
    // A negative price is drawn as 0, because the cast would turn it into a huge number.
    const int used = menu_digits_put(p.digit, FUNE_PRICE_DIGITS, digits, uint32_t(price < 0 ? 0 : price), right - 14,
                                     y + 2, 14, priority);
    for (int d = 0; d < FUNE_PRICE_DIGITS; ++d)
        if (spr_entry* s = p.digit[d]) {
            s->colour = figures;
            // Digits beyond those used are hidden, otherwise the figures of a longer price shown
            // earlier would remain.
            s->visible = d < used ? 1 : 0;
        }
    if (spr_entry* m = camp_spr_ensure(p.mark)) {
        spr_set(m, sheet, right, y + 2, 168, 64, 32, 18, priority);
        m->colour = figures;
        m->visible = 1;
    }
    if (spr_entry* b = camp_spr_ensure(p.button)) {
        spr_set(b, sheet, x, y + 22, 0, 96, BUY_W, BUY_H, priority);
        b->colour = plate;
        b->visible = 1;
    }
}

// Keeps the sprites for the next fune_price_show; fune_price_free gives them up.
void fune_price_hide(fune_price_t& p)
{
    menu_hide(p.label);
    for (spr_entry* d : p.digit)
        menu_hide(d);
    menu_hide(p.mark);
    menu_hide(p.button);
}

void fune_price_free(fune_price_t& p)
{
    menu_spr_drop(p.label);
    for (spr_entry*& d : p.digit)
        menu_spr_drop(d);
    menu_spr_drop(p.mark);
    menu_spr_drop(p.button);
}

void fune_wep_tbl_set(const fune_wep_tbl* t) { tbl = t ? t : &GAME_TBL; }

int fune_wep_cands(int ship, int slot, int* out)
{
    if (ship < 0 || ship >= CAMP_SHIPS || slot < 0 || slot >= CAMP_SHIP_SLOTS)
        return 0;
    // Ship 2 and slot 3 give table row 2 * 6 + 3 = 15.
    const int* r = (*tbl)[ship * CAMP_SHIP_SLOTS + slot];
    int n = 0;
    // Ends at -1 or after ten entries. Rows without a bought flag are left out and the rest close
    // up: 5, 70, 9, -1 yields 5 and 9 with a count of 2.
    for (int i = 0; i < FUNE_WEP_CANDS && r[i] != -1; ++i)
        if (row_ok(r[i]))
            out[n++] = r[i];
    return n;
}

// Only the value 2 counts, unlike a ship's flag, where any nonzero value does.
bool fune_wep_bought(int row) { return save_rec && row_ok(row) && save_rec->ship_weapon[row] == 2; }

int fune_wep_price(int row)
{
    if (row < 0)
        return 1;
    return int(para2_item_get(row).price);
}

bool camp_fune_wep_buy_chk(int row)
{
    camp_work_t* w = camp_work;
    if (!w || !save_rec || !row_ok(row))
        return false;
    // Stored before the price is compared, so it is set after a refusal as well; fune_wep_main
    // goes on to the dialog only when the answer is true.
    wp.buy_row = row;
    const int64_t have = save_rec->ember, price = fune_wep_price(row);
    w->cost[0] = camp_money_clamp(have);
    w->cost[1] = int(price);
    w->cost[2] = int(have - price);
    w->item_row = row;
    return have - price >= 0;
}

void camp_fune_wep_buy()
{
    if (!save_rec || !row_ok(wp.buy_row))
        return;
    const int price = fune_wep_price(wp.buy_row);
    // The embers word is unsigned: money that fell below the price between
    // the question and the answer buys nothing.
    if (price < 0 || save_rec->ember < uint32_t(price))
        return;
    save_rec->ember -= uint32_t(price);
    save_rec->ship_weapon[wp.buy_row] = 2;
}

hit_mas* fune_wep_buttons() { return wp.buttons; }
int fune_wep_count() { return wp.count; }
int fune_wep_row(int k) { return k >= 0 && k < wp.count ? wp.row[k] : -1; }
int fune_wep_step() { return wp.step; }

void fune_wep_build(int ship, int slot)
{
    // The old buttons go first, because the function returns early when nothing can be bought.
    camp_group_free(wp.buttons);
    wp.ship = ship;
    wp.slot = slot;
    // The old hover index belongs to the freed buttons; -1 lets the next hover count as new.
    wp.hover = -1;
    if (wp.cursor)
        wp.cursor->visible = 0;
    tex_free(wp.icon_tex);
    char name[32];
    std::snprintf(name, sizeof name, "CID_FUNE_ITA_%d", slot);
    wp.icon_tex = tex_load(name);
    if (!wp.kaz_tex)
        wp.kaz_tex = tex_load("CID_FUNE_ITA_KAZ");
    wp.count = fune_wep_cands(ship, slot, wp.row);
    const bool open = slot_open(slot);
    const int64_t have = save_rec ? int64_t(save_rec->ember) : 0;
    for (int k = 0; k < wp.count; ++k) {
        const int row = wp.row[k];
        // Tops of the panel and of its buy button: candidate 1 has 214 and 243.
        const int py = PANEL_Y + PANEL_STEP * k, y = 171 + PANEL_STEP * k;
        if (rend_obj* o = camp_rend_ensure(wp.obj[k], 512, 128, "r_fune", &wp, panel_draw_cb))
            o->user[0] = k;
        if (spr_entry* p = camp_spr_ensure(wp.panel[k])) {
            spr_set(p, wp.obj[k] ? wp.obj[k]->slot : nullptr, PANEL_X, py, 0, 0, PANEL_W, PANEL_H, 12);
            p->visible = 1;
        }
        if (spr_entry* ic = camp_spr_ensure(wp.mark[k])) {
            spr_set(ic, wp.icon_tex, PANEL_X, py, 0, 0, 48, 48, 13);
            ic->colour = open ? WHITE : GREY;
            ic->visible = 1;
        }
        const int price = fune_wep_price(row);
        if (fune_wep_bought(row))
            fune_price_hide(wp.price[k]);
        else
            fune_price_show(wp.price[k], wp.kaz_tex, BUY_X, y - 22, price, open ? WHITE : GREY,
                            !open ? GREY : have < int64_t(price) ? SHORT : WHITE, 13);
    }
    // Has to follow the loop, which shows only the first count panels.
    hide_from(wp.count);
    // The buy buttons of the unbought candidates while the slot is open.
    int buttons = 0;
    // Counted beforehand because the hit group is created with its size. A closed slot gives 0 and
    // returns, which is why the loop below need not test open again.
    for (int k = 0; k < wp.count; ++k)
        buttons += open && !fune_wep_bought(wp.row[k]) ? 1 : 0;
    if (buttons == 0)
        return;
    wp.buttons = hit_new(buttons, nullptr);
    if (!wp.buttons)
        return;
    hit_grid_set(wp.buttons, buttons, 1, buttons, 0, 0, "SCK");
    int i = 0;
    for (int k = 0; k < wp.count; ++k) {
        if (fune_wep_bought(wp.row[k]))
            continue;
        char hname[HIT_NAME];
        std::snprintf(hname, sizeof hname, "SCKW_%d", k);
        // Id and position follow the candidate, but the grid row counts buttons only, so key
        // movement meets no gap: with candidate 1 of three bought, 0 and 2 keep their places and
        // get rows 0 and 1.
        if (hit_data* item = hit_add(wp.buttons, nullptr, uint32_t(k), BUY_X, 171 + PANEL_STEP * k, BUY_W, BUY_H, hname,
                                     0, 0, 0, 0, uint32_t(wp.row[k]), 0, 0, 0)) {
            item->column = 0;
            item->row = i++;
        }
        ++wp.buttons->grid_items;
    }
    hit_grid_link(wp.buttons);
    wp.buttons->active = 1;
}

void fune_wep_free()
{
    // The dialog is open in step 2 only.
    if (wp.step == 2)
        camp_cost_close();
    camp_group_free(wp.buttons);
    hide_from(0);
    for (int k = 0; k < FUNE_WEP_CANDS; ++k) {
        spr_clear(wp.panel[k]);
        spr_clear(wp.mark[k]);
        fune_price_free(wp.price[k]);
    }
    spr_clear(wp.cursor);
    tex_free(wp.kaz_tex);
    tex_free(wp.icon_tex);
    // Puts the -1 defaults back and sets count to 0, so a late call of the draw callback would
    // find no candidate.
    wp = wep_page_t{};
}

bool fune_wep_main()
{
    if (!save_rec)
        return false;
    switch (wp.step) {
    case 1:
        camp_cost_open(2);
        wp.step = 2;
        return true;
    case 2: {
        const int a = camp_cost_poll();
        if (a == 0)
            return true;
        camp_cost_close();
        if (a > 0)
            camp_fune_wep_buy();
        // Yes and no both lead to the rebuild.
        wp.step = 3;
        return true;
    }
    case 3:
        hensei_calc(save_rec->lead);
        // Goes through camp_fune_slot_set into fune_wep_build, which hides the price of a weapon
        // just bought and leaves out its button. The build does not touch the step, so it is
        // cleared afterwards.
        camp_fune_ship_set(camp_fune_ship());
        camp_money_draw();
        wp.step = 0;
        return true;
    default:
        break;
    }
    const hit_data* b = wp.buttons ? hit_click_cur(wp.buttons) : nullptr;
    if ((g_BtnTrigger & BTN_DECIDE) && b) {
        // value[0] holds the item row, not the candidate index.
        if (!camp_fune_wep_buy_chk(int(b->value[0]))) {
            camp_se(2);
            return true;
        }
        camp_se(0);
        wp.step = 1;
        return true;
    }
    camp_hover_cursor(wp.buttons, wp.hover, wp.cursor, wp.kaz_tex, 128, 0, 112, 32, 15);
    return false;
}
