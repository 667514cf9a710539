// The ship page.
#include "camp/camp_fune.h"

#include <cstdio>

#include "app/hit.h"
#include "app/spr.h"
#include "app/tex.h"
#include "camp/camp_common.h"
#include "camp/camp_cost.h"
#include "camp/camp_fune_wep.h"
#include "camp/camp_links.h"
#include "camp/camp_shell.h"
#include "flow/chr_prog.h"
#include "flow/gameflag_rec.h"
#include "flow/save.h"
#include "menus/detail_win.h"
#include "platform/input_words.h"

namespace {

// Runs a page where a ship is bought or made current and one of its weapon slots is picked.
// camp_fune_ship_set rebuilds the ship cards and then calls camp_fune_slot_set, which rebuilds the
// tabs and ends in fune_wep_build, so one call renews the whole page. camp_fune_main is the frame
// step: a running weapon purchase comes first, then the steps of a ship purchase, then plain
// input. The current ship is kept in the camp's work block, while the rest of the state sits in pg
// and cur_slot. camp_fune_init overwrites pg without releasing anything, so camp_fune_exit has to
// come between two openings.
constexpr int KIND_CARD = 0, KIND_BUY = 1;
constexpr spr_rgba WHITE{255, 255, 255, 255}, SHORT{255, 0, 0, 255};

struct fune_page_t {
    // 0 takes input, 11 opens the cost dialog, 12 waits for its answer, 13 rebuilds the page.
    int step;
    int buy_ship;
    int keep_ship;  // the current ship while the question names another
    hit_mas* ships;
    hit_mas* slots;
    tex_slot* bg_tex;
    spr_entry* bg;
    // The ship list: a card per ship, the price block of an unowned one.
    tex_slot* card_tex[CAMP_SHIPS];  // CID_FUNE_C_0..3
    tex_slot* kaz_tex;               // CID_FUNE_ITA_KAZ
    spr_entry* card[CAMP_SHIPS];
    fune_price_t price[CAMP_SHIPS];
    // The slot picture and the slot tabs' names.
    tex_slot* slot_tex;  // CID_FUNE_WEP_1..6
    tex_slot* name_tex;  // CID_FUNE_WEP_NAME
    spr_entry* slot_pic;
    spr_entry* slot_name[CAMP_SHIP_SLOTS];
    spr_entry* ship_cursor;
    spr_entry* slot_cursor;
    int hover_ship;  // hit id * 2 + kind, -1 none
    int hover_slot;
};
fune_page_t pg;
// The current ship lives in the camp's work block (ship_idx, 0 when the camp
// opens); the cost dialog's title reads it, so it names the ship under
// purchase while the question is open.
int cur_slot;
int cur_ship_get() { return camp_work ? camp_work->ship_idx : 0; }
void cur_ship_put(int ship)
{
    if (camp_work)
        camp_work->ship_idx = ship;
}

// Any nonzero value counts as owned; a purchase on this page writes 2.
bool owned(int ship)
{
    return save_rec && ship >= 0 && ship < CAMP_SHIPS && save_rec->ship_owned[ship] != 0;
}

// The cards, and the price and buy button of each ship not yet owned (the
// figures red while the embers fall short of the price).
void ships_draw()
{
    if (!pg.kaz_tex)
        pg.kaz_tex = tex_load("CID_FUNE_ITA_KAZ");
    // Without a save the price is drawn as unaffordable.
    const bool short_of = !save_rec || save_rec->ember < uint32_t(CAMP_SHIP_PRICE);
    for (int k = 0; k < CAMP_SHIPS; ++k) {
        const int y = 134 + 128 * k;
        if (!pg.card_tex[k]) {
            char name[32];
            std::snprintf(name, sizeof name, "CID_FUNE_C_%d", k);
            pg.card_tex[k] = tex_load(name);
        }
        camp_put(pg.card[k], pg.card_tex[k], 72, y, 0, 0, 160, 91, 10);
        // The block starts 35 below the card's top and its button 22 below that, which must match
        // the y + 57 of the hit area in ships_build. Ship 1 has y = 262, so the block is at 297
        // and the button at 319.
        if (owned(k))
            fune_price_hide(pg.price[k]);
        else
            fune_price_show(pg.price[k], pg.kaz_tex, 112, y + 35, CAMP_SHIP_PRICE, WHITE, short_of ? SHORT : WHITE, 11);
    }
}

// The slot picture and the six tab names, the current one in its lit form.
void slots_draw(int slot)
{
    // Each slot has its own picture sheet, so the old one goes first; the sheet of tab names
    // serves all slots and is loaded once.
    tex_free(pg.slot_tex);
    char name[32];
    std::snprintf(name, sizeof name, "CID_FUNE_WEP_%d", slot + 1);
    pg.slot_tex = tex_load(name);
    camp_put(pg.slot_pic, pg.slot_tex, 0, 0, 0, 0, 1024, 576, 3);
    if (!pg.name_tex)
        pg.name_tex = tex_load("CID_FUNE_WEP_NAME");
    for (int k = 0; k < CAMP_SHIP_SLOTS; ++k)
        camp_put(pg.slot_name[k], pg.name_tex, 250 + 120 * k, 101, k == slot ? 128 : 0, 32 * k, 126, 30, 11);
}

// Hit areas depend on ownership, so the group is rebuilt whenever the current ship is set, which
// includes the refresh after a purchase.
void ships_build()
{
    ships_draw();
    camp_group_free(pg.ships);
    pg.ships = hit_new(CAMP_SHIPS, nullptr);
    if (!pg.ships)
        return;
    hit_grid_set(pg.ships, CAMP_SHIPS, 1, CAMP_SHIPS, 0, 0, "SCF");
    for (int k = 0; k < CAMP_SHIPS; ++k) {
        const int y = 134 + 128 * k;
        const bool own = owned(k);
        char name[HIT_NAME];
        std::snprintf(name, sizeof name, "SCF_%d", k);
        const int kind = own ? KIND_CARD : KIND_BUY;
        // An owned ship can be hit on its whole card, an unowned one only on its buy button. Both
        // carry the ship as hit id, so the click handler asks owned() again to tell them apart.
        if (hit_data* item = own ? hit_add(pg.ships, nullptr, uint32_t(k), 72, y, 160, 91, name, 0, 0, 0, 0,
                                           uint32_t(k), uint32_t(kind), 0, 0)
                                 : hit_add(pg.ships, nullptr, uint32_t(k), 112, y + 57, 112, 31, name, 0, 0, 0, 0,
                                           uint32_t(k), uint32_t(kind), 0, 0)) {
            item->column = 0;
            item->row = k;
            item->value[1] = uint32_t(kind);
        }
        ++pg.ships->grid_items;
    }
    hit_grid_link(pg.ships);
    pg.ships->active = 1;
}

// Runs after either answer of the cost dialog. Setting the ship again redraws cards, tabs and
// weapon panels, so a new ship loses its price block here.
void refresh()
{
    if (save_rec)
        hensei_calc(save_rec->lead);
    camp_fune_ship_set(cur_ship_get());
    camp_money_draw();
}

}  // namespace

const char* camp_ship_name_get(int ship)
{
    static const char* const names[CAMP_SHIPS] = {"暁丸", "疾風丸", "白鯨丸", "天翔丸"};
    return ship >= 0 && ship < CAMP_SHIPS ? names[ship] : "";
}

int camp_fune_ship() { return cur_ship_get(); }
int camp_fune_slot() { return cur_slot; }
int camp_fune_step() { return pg.step; }
hit_mas* camp_fune_ships() { return pg.ships; }
hit_mas* camp_fune_slots() { return pg.slots; }

// A slot out of range falls back to 0. The ship cards are left alone.
void camp_fune_slot_set(int slot)
{
    if (slot < 0 || slot >= CAMP_SHIP_SLOTS)
        slot = 0;
    cur_slot = slot;
    slots_draw(slot);
    camp_group_free(pg.slots);
    pg.slots = hit_new(CAMP_SHIP_SLOTS, nullptr);
    if (!pg.slots)
        return;
    hit_grid_set(pg.slots, CAMP_SHIP_SLOTS, CAMP_SHIP_SLOTS, 1, 0, 0, "SCK");
    for (int k = 0; k < CAMP_SHIP_SLOTS; ++k) {
        char name[HIT_NAME];
        std::snprintf(name, sizeof name, "SCK_%d", k);
        if (hit_data* item = hit_add(pg.slots, nullptr, uint32_t(k), 256 + 120 * k, 104, 120, 29, name, 0, 0, 0, 0,
                                     uint32_t(k), 0, 0, 0)) {
            item->column = k;
            item->row = 0;
        }
        ++pg.slots->grid_items;
    }
    hit_grid_link(pg.slots);
    pg.slots->active = 1;
    // Comes last because the candidates depend on the ship as well as on the slot just stored.
    fune_wep_build(cur_ship_get(), slot);
}

// Stores the ship before anything is rebuilt, since the weapon panels read it back through
// cur_ship_get. A ship out of range becomes 0.
void camp_fune_ship_set(int ship)
{
    if (ship < 0 || ship >= CAMP_SHIPS)
        ship = 0;
    cur_ship_put(ship);
    tex_free(pg.bg_tex);
    char name[32];
    // Background names count from 1 while the card names count from 0: ship 0 uses CID_FUNE_BG_1
    // and CID_FUNE_C_0.
    std::snprintf(name, sizeof name, "CID_FUNE_BG_%d", ship + 1);
    pg.bg_tex = tex_load(name);
    if (!pg.bg)
        pg.bg = spr_new();
    if (pg.bg) {
        spr_set(pg.bg, pg.bg_tex, 0, 0, 0, 0, 1024, 576, 2);
        pg.bg->visible = pg.bg_tex ? 1 : 0;
    }
    ships_build();
    // The slot stays the same across a change of ship, but its weapons have to be looked up anew.
    camp_fune_slot_set(cur_slot);
}

bool camp_fune_ship_buy_chk(int ship)
{
    camp_work_t* w = camp_work;
    if (!w || !save_rec || ship < 0 || ship >= CAMP_SHIPS)
        return false;
    pg.buy_ship = ship;
    // Signed 64-bit, so that the remainder can fall below zero: 400 embers give cost[2] = -600 and
    // a refusal, exactly 1000 give 0 and pass.
    const int64_t have = save_rec->ember;
    w->cost[0] = camp_money_clamp(have);
    w->cost[1] = CAMP_SHIP_PRICE;
    w->cost[2] = int(have - CAMP_SHIP_PRICE);
    return have >= CAMP_SHIP_PRICE;
}

void camp_fune_init()
{
    if (!camp_work || !save_rec)
        return;
    pg = fune_page_t{};
    pg.hover_ship = pg.hover_slot = -1;
    pg.buy_ship = -1;
    pg.keep_ship = -1;
    // The ship index outlives the page, so a value left from before is kept only if it names a
    // ship.
    if (cur_ship_get() < 1 || cur_ship_get() >= CAMP_SHIPS)
        cur_ship_put(0);
    cur_slot = 0;
    camp_fune_ship_set(cur_ship_get());
    camp_money_draw();
}

void camp_fune_main()
{
    if (!camp_work || !save_rec)
        return;
    // While a weapon purchase is under way it owns the frame: cancel, cards and tabs are not read
    // until its step is back at 0.
    if (fune_wep_step() != 0) {
        fune_wep_main();
        return;
    }
    switch (pg.step) {
    case 11:
        // The real current ship has to be saved before buy_ship takes its place for the dialog's
        // title.
        pg.keep_ship = cur_ship_get();
        cur_ship_put(pg.buy_ship);
        camp_cost_open(3);
        pg.step = 12;
        return;
    case 12: {
        // 0 means no answer yet, a positive value yes, a negative one no.
        const int a = camp_cost_poll();
        if (a == 0)
            return;
        camp_cost_close();
        // Put back before the answer is looked at, so that a no leaves the current ship as it was;
        // a completed purchase then replaces it with the new ship.
        cur_ship_put(pg.keep_ship);
        const int s = pg.buy_ship;
        // The price is not re-tested at yes, but the embers word is unsigned:
        // an amount that fell below the price meanwhile buys nothing.
        if (a > 0 && s >= 0 && s < CAMP_SHIPS && save_rec->ember >= uint32_t(CAMP_SHIP_PRICE)) {
            save_rec->ember -= CAMP_SHIP_PRICE;
            save_rec->ship_owned[s] = 2;
            cur_ship_put(s);
        }
        // A refusal takes this step too.
        pg.step = 13;
        return;
    }
    case 13:
        refresh();
        pg.step = 0;
        return;
    default:
        break;
    }
    if (g_BtnTrigger & BTN_CANCEL) {
        camp_leave();
        return;
    }
    const hit_data* sh = pg.ships ? hit_click_cur(pg.ships) : nullptr;
    const hit_data* sl = pg.slots ? hit_click_cur(pg.slots) : nullptr;
    if ((g_BtnTrigger & BTN_DECIDE) && sh) {
        const int ship = int(sh->hit_id);
        if (!owned(ship)) {
            // The check also stores buy_ship and the cost figures that the dialog step needs. On
            // failure only the refusal sound plays and the step stays 0.
            if (!camp_fune_ship_buy_chk(ship)) {
                camp_se(2);
                return;
            }
            camp_se(0);
            pg.step = 11;
            return;
        }
        camp_se(0);
        camp_fune_ship_set(ship);
        // Setting the ship has freed and rebuilt the hit group, so the old item must not be used
        // below; the item is fetched again from the new group.
        sh = pg.ships ? hit_cur_get(pg.ships) : nullptr;
    }
    // Ship and kind form one number so that a change of either moves the cursor: ship 2 gives 5 as
    // a buy button and 4 once it is owned, even if the pointer rests on the same ship.
    const int hs = sh ? int(sh->hit_id) * 2 + int(sh->value[1]) : -1;
    if (hs != pg.hover_ship) {
        pg.hover_ship = hs;
        menu_hide(pg.ship_cursor);
        if (hs >= 0) {
            camp_se(1);
            // A card takes the camp's card cursor, a buy button the price
            // sheet's button cursor.
            if (int(sh->value[1]) == KIND_CARD)
                camp_put(pg.ship_cursor, camp_work->hit_tex, sh->x, sh->y, 544, 0, 160, 91, 15);
            else
                camp_put(pg.ship_cursor, pg.kaz_tex, sh->x, sh->y, 128, 0, 112, 32, 15);
        }
    }
    if ((g_BtnTrigger & BTN_DECIDE) && sl) {
        camp_se(0);
        camp_fune_slot_set(int(sl->hit_id));
    }
    camp_hover_cursor(pg.slots, pg.hover_slot, pg.slot_cursor, camp_work->hit_tex, 0, 160, 114, 32, 15);
    // A weapon buy decided here only sets that module's step to 1; from the next frame the test at
    // the top hands it control.
    fune_wep_main();
}

void camp_fune_exit()
{
    // Step 12 is the only one in which the dialog is open and ship_idx names the ship in question,
    // so leaving then must close the one and restore the other.
    if (pg.step == 12) {
        camp_cost_close();
        cur_ship_put(pg.keep_ship);
    }
    fune_wep_free();
    camp_group_free(pg.ships);
    camp_group_free(pg.slots);
    spr_clear(pg.bg);
    tex_free(pg.bg_tex);
    for (int k = 0; k < CAMP_SHIPS; ++k) {
        spr_clear(pg.card[k]);
        tex_free(pg.card_tex[k]);
        fune_price_free(pg.price[k]);
    }
    tex_free(pg.kaz_tex);
    spr_clear(pg.slot_pic);
    tex_free(pg.slot_tex);
    for (spr_entry* s : pg.slot_name)
        spr_clear(s);
    tex_free(pg.name_tex);
    spr_clear(pg.ship_cursor);
    spr_clear(pg.slot_cursor);
    // Drops the pointers just released and brings the step back to 0.
    pg = fune_page_t{};
    chr_view_close_all();
}
