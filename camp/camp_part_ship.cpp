// The party page's ship view (see camp_part_ship.h). Owns the view's
// sprites, text objects, hotspot groups and its chosen weapon slot.
#include "camp/camp_part_ship.h"

#include <cstdio>
#include <cstring>

#include "app/hit.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "camp/camp_common.h"
#include "camp/camp_fune_wep.h"
#include "camp/camp_part.h"
#include "camp/camp_shell.h"
#include "flow/gameflag_rec.h"
#include "flow/para2.h"
#include "flow/party_rec.h"
#include "flow/save.h"
#include "menus/menu_common.h"

namespace {

// The ships two by two over the weapon rows, in the middle of the page;
// the candidates over the ship backdrop where the character panel stands.
constexpr int SHIP_X = 330, SHIP_Y = 110, SHIP_DX = 176, SHIP_DY = 97, SHIP_W = 160, SHIP_H = 91;
constexpr int ROW_X = 325, ROW_Y = 306, ROW_STEP = 50, ROW_W = 364, ROW_H = 48, ROW_TEXT_X = 130;
constexpr int CAND_X = 702, CAND_Y = 101, CAND_STEP = 46, CAND_W = 240, CAND_H = 44;
constexpr spr_rgba WHITE{255, 255, 255, 255}, GREY{128, 128, 128, 255}, DIM{96, 96, 96, 255};

// One instance holds the whole view. Sprites and textures stay from their first use until
// part_ship_free, while the hit groups and text objects are given up on each hide and made again
// by the next build. The hover fields start at -1 because 0 is a valid ship, slot and candidate
// index.
struct ship_view_t {
    bool shown;
    int slot;  // the weapon slot whose candidates are listed
    int ship_hover = -1, row_hover = -1, cand_hover = -1;
    int cands[FUNE_WEP_CANDS];
    // Entries of cands in use; those from here on may be leftovers of an earlier, longer list.
    int cand_count;
    hit_mas* ships;  // "SCS": hit id = ship
    hit_mas* rows;   // "SCK": hit id = weapon slot
    hit_mas* list;   // "SCW": hit id = candidate index
    tex_slot* card_tex[PART_SHIPS];
    tex_slot* name_tex;  // CID_FUNE_WEP_NAME
    tex_slot* bg_tex;    // CID_HENSEI_FUNE_INFO_BG
    spr_entry* card[PART_SHIPS];
    spr_entry* current;  // the frame over the current ship
    spr_entry* plate[PART_WEAPON_SLOTS];
    spr_entry* row_spr[PART_WEAPON_SLOTS];
    rend_obj* row_obj[PART_WEAPON_SLOTS];
    spr_entry* bg;
    spr_entry* cand_spr[FUNE_WEP_CANDS];
    rend_obj* cand_obj[FUNE_WEP_CANDS];
    spr_entry* ship_cursor;
    spr_entry* row_cursor;
    spr_entry* cand_cursor;
};
ship_view_t sv;

party_rec* row() { return camp_party_cur(); }

// form_idx is unsigned, so one compare bounds it for use as an index into the cards and form_abi;
// a value of 4 or more reads as ship 0.
int ship_of(const party_rec& p) { return p.form_idx < uint32_t(PART_SHIPS) ? int(p.form_idx) : 0; }

bool ship_owned(int ship) { return save_rec && ship >= 0 && ship < PART_SHIPS && save_rec->ship_owned[ship] != 0; }

// sizeof counts bytes, so this bound equals the number of weapons only while ship_weapon keeps one
// byte per weapon.
bool weapon_owned(int weapon)
{
    return save_rec && weapon >= 0 && weapon < int(sizeof save_rec->ship_weapon) && save_rec->ship_weapon[weapon] != 0;
}

// Name and text of an item row, each a text run; grey or white.
void item_runs(rend_obj* o, const char* name, size_t name_cap, const char* desc, size_t desc_cap, int x, int chars,
               bool grey)
{
    const spr_rgba c = grey ? GREY : WHITE;
    char buf[REND_TEXT_BYTES];
    // The precision keeps snprintf inside a name that fills its field without a NUL, and the
    // buffer size cuts a text that is too long.
    std::snprintf(buf, sizeof buf, "%.*s", int(strnlen(name, name_cap)), name);
    camp_text_run(o, buf, x, 2, camp_text_style{chars, 12, 14, 75, c.r, c.g, c.b, c.a});
    if (!desc)
        return;
    std::snprintf(buf, sizeof buf, "%.*s", int(strnlen(desc, desc_cap)), desc);
    camp_text_run(o, buf, x, 18, camp_text_style{chars, 12, 14, 75, c.r, c.g, c.b, c.a});
}

// The object carries its slot number in user[0]. The text is looked up when the callback runs, so
// it follows the save at that moment.
void row_draw_cb(rend_obj* o)
{
    if (!camp_text_clear(o))
        return;
    const part_weapon_text t = part_weapon_row_text(o->user[0]);
    item_runs(o, t.name, t.name_cap, t.desc, t.desc_cap, 4, 19, t.grey);
}

void cand_draw_cb(rend_obj* o)
{
    if (!camp_text_clear(o))
        return;
    // k is a position in sv.cands, not a weapon id, and the list may have been refilled since k
    // was stored. The range check keeps leftovers past cand_count from being drawn.
    const int k = o->user[0];
    if (k < 0 || k >= sv.cand_count)
        return;
    const para2_item& it = para2_item_get(sv.cands[k]);
    item_runs(o, it.name, sizeof it.name, it.desc, sizeof it.desc, 4, 19, !weapon_owned(sv.cands[k]));
}

// A text object shown at (x, y) as a w x h sprite; its first user word k.
void text_show(rend_obj*& o, spr_entry*& s, void (*cb)(rend_obj*), int k, int x, int y, int w, int h)
{
    if (camp_rend_ensure(o, 256, 64, "r_ship", &sv, cb))
        o->user[0] = k;
    if (spr_entry* e = camp_spr_ensure(s)) {
        // Without a text object the sprite gets no texture and is hidden, rather than showing a
        // bare w x h quad.
        spr_set(e, o ? o->slot : nullptr, x, y, 0, 0, w, h, 7);
        e->visible = o != nullptr;
    }
}

// The object is marked for release and the pointer cleared at once, so a later text_show asks for
// a fresh one.
void text_drop(rend_obj*& o)
{
    if (o)
        o->release = 2;
    o = nullptr;
}

// Puts the cards on a 2 x 2 grid, k % 2 being the column and k / 2 the row: ship 3 lands at x 330
// + 176 = 506, y 110 + 97 = 207. The hit group and the current ship's frame reuse the same
// positions.
void ships_draw()
{
    const party_rec* p = row();
    camp_group_free(sv.ships);
    int ids[PART_SHIPS], x[PART_SHIPS], y[PART_SHIPS], w[PART_SHIPS], h[PART_SHIPS];
    for (int k = 0; k < PART_SHIPS; ++k) {
        ids[k] = k;
        x[k] = SHIP_X + SHIP_DX * (k % 2);
        y[k] = SHIP_Y + SHIP_DY * (k / 2);
        w[k] = SHIP_W;
        h[k] = SHIP_H;
        // This runs again after each accepted choice, so a card texture already held is not loaded
        // a second time.
        if (!sv.card_tex[k]) {
            char label[32];
            std::snprintf(label, sizeof label, "CID_FUNE_C_%d", k);
            sv.card_tex[k] = tex_load(label);
        }
        if (spr_entry* c = camp_put(sv.card[k], sv.card_tex[k], x[k], y[k], 0, 0, SHIP_W, SHIP_H, 6))
            c->colour = ship_owned(k) ? WHITE : DIM;
    }
    sv.ships = camp_column_group(PART_SHIPS, "SCS", ids, x, y, w, h);
    // Hidden first, so that without a party row no ship keeps the frame.
    menu_hide(sv.current);
    if (p) {
        const int s = ship_of(*p);
        camp_quad(sv.current, x[s] - 2, y[s] - 2, SHIP_W + 4, SHIP_H + 4, 255, 224, 64, 96, 5);
    }
}

// Row k starts at y 306 + 50 x k, so slot 5 sits at 556. The plate's source column is 128 for the
// chosen slot and 0 for the others, which is why a change of sv.slot needs a redraw.
void rows_draw()
{
    camp_group_free(sv.rows);
    int ids[PART_WEAPON_SLOTS], x[PART_WEAPON_SLOTS], y[PART_WEAPON_SLOTS], w[PART_WEAPON_SLOTS], h[PART_WEAPON_SLOTS];
    for (int k = 0; k < PART_WEAPON_SLOTS; ++k) {
        ids[k] = k;
        x[k] = ROW_X;
        y[k] = ROW_Y + ROW_STEP * k;
        w[k] = ROW_W;
        h[k] = ROW_H;
        camp_put(sv.plate[k], sv.name_tex, ROW_X, y[k] + 9, k == sv.slot ? 128 : 0, 32 * k, 126, 30, 6);
        text_show(sv.row_obj[k], sv.row_spr[k], row_draw_cb, k, ROW_X + ROW_TEXT_X, y[k], ROW_W - ROW_TEXT_X, ROW_H);
    }
    sv.rows = camp_column_group(PART_WEAPON_SLOTS, "SCK", ids, x, y, w, h);
}

// Refills sv.cands for the current ship and chosen slot, then reuses a fixed set of row sprites;
// those past the count are hidden and their texts dropped. The position arrays stay unset past the
// count, so the hit group must be given cand_count, not the array size.
void cands_draw()
{
    const party_rec* p = row();
    camp_group_free(sv.list);
    camp_put(sv.bg, sv.bg_tex, 694, 69, 0, 0, 256, 512, 4);
    sv.cand_count = p ? fune_wep_cands(ship_of(*p), sv.slot, sv.cands) : 0;
    int ids[FUNE_WEP_CANDS], x[FUNE_WEP_CANDS], y[FUNE_WEP_CANDS], w[FUNE_WEP_CANDS], h[FUNE_WEP_CANDS];
    for (int k = 0; k < FUNE_WEP_CANDS; ++k) {
        if (k >= sv.cand_count) {
            menu_hide(sv.cand_spr[k]);
            text_drop(sv.cand_obj[k]);
            continue;
        }
        ids[k] = k;
        x[k] = CAND_X;
        y[k] = CAND_Y + CAND_STEP * k;
        w[k] = CAND_W;
        h[k] = CAND_H;
        text_show(sv.cand_obj[k], sv.cand_spr[k], cand_draw_cb, k, CAND_X, y[k], CAND_W, CAND_H);
    }
    if (sv.cand_count > 0)
        sv.list = camp_column_group(sv.cand_count, "SCW", ids, x, y, w, h);
}

}  // namespace

// The order of the tests decides the text: missing data gives an empty grey one, then comes the
// unusable slot, then the empty slot, then the weapon. The name and description point at literals
// or at the item's own fields, not at copies.
part_weapon_text part_weapon_row_text(int slot)
{
    part_weapon_text t{"", 0, nullptr, 0, true};
    const party_rec* p = row();
    if (!p || !save_rec || slot < 0 || slot >= PART_WEAPON_SLOTS)
        return t;
    if (save_rec->ship_slot[slot] == 0) {
        t.name = "設定不可能です";
        t.name_cap = std::strlen(t.name);
        return t;
    }
    // Weapons are stored per ship and slot, so another ship brings up its own set.
    const int weapon = int(p->form_abi[ship_of(*p)][slot]);
    if (weapon <= 0) {
        t.name = "設定されておりません";
        t.name_cap = std::strlen(t.name);
        t.grey = false;
        return t;
    }
    const para2_item& it = para2_item_get(weapon);
    t.name = it.name;
    t.name_cap = sizeof it.name;
    t.desc = it.desc;
    t.desc_cap = sizeof it.desc;
    t.grey = !weapon_owned(weapon);
    return t;
}

int part_ship_slot() { return sv.slot; }

void part_ship_build()
{
    if (!sv.name_tex)
        sv.name_tex = tex_load("CID_FUNE_WEP_NAME");
    if (!sv.bg_tex)
        sv.bg_tex = tex_load("CID_HENSEI_FUNE_INFO_BG");
    // Must come before the drawing: rows_draw lights the plate of this slot and cands_draw lists
    // the weapons for it.
    if (sv.slot < 0 || sv.slot >= PART_WEAPON_SLOTS)
        sv.slot = 0;
    sv.shown = true;
    ships_draw();
    rows_draw();
    cands_draw();
}

void part_ship_hide()
{
    // A build sets shown, so while it is false there are no groups or texts to give up.
    if (!sv.shown)
        return;
    sv.shown = false;
    for (hit_mas** g : {&sv.ships, &sv.rows, &sv.list})
        camp_group_free(*g);
    camp_hide_all(sv.card);
    camp_hide_all(sv.plate);
    camp_hide_all(sv.row_spr);
    camp_hide_all(sv.cand_spr);
    for (spr_entry* s : {sv.current, sv.bg, sv.ship_cursor, sv.row_cursor, sv.cand_cursor})
        menu_hide(s);
    for (rend_obj*& o : sv.row_obj)
        text_drop(o);
    for (rend_obj*& o : sv.cand_obj)
        text_drop(o);
    sv.ship_hover = sv.row_hover = sv.cand_hover = -1;
}

// The hide comes first because it gives up the hit groups and text objects. The reset comes last
// because it forgets the pointers; it also puts the chosen slot back to 0 and the hovers to -1.
void part_ship_free()
{
    part_ship_hide();
    const auto drop_all = [](auto& arr) {
        for (spr_entry*& e : arr)
            menu_spr_drop(e);
    };
    drop_all(sv.card);
    drop_all(sv.plate);
    drop_all(sv.row_spr);
    drop_all(sv.cand_spr);
    for (spr_entry** one : {&sv.current, &sv.bg, &sv.ship_cursor, &sv.row_cursor, &sv.cand_cursor})
        menu_spr_drop(*one);
    for (tex_slot* t : sv.card_tex)
        tex_free(t);
    tex_free(sv.name_tex);
    tex_free(sv.bg_tex);
    sv = ship_view_t{};
}

// Tries ships, weapon slots and candidates in that order and takes at most one decide per call.
// Each branch returns at once, since part_ship_build replaces the groups and the candidate list
// that the code after it reads. A refused choice returns true as well, so the decide counts as
// used.
bool part_ship_main(bool decide)
{
    camp_work_t* w = camp_work;
    if (!sv.shown || !w)
        return false;
    tex_slot* hit = w->hit_tex;
    // A click decides the item under the pointer, even one it reached on
    // this frame.
    for (hit_mas* g : {sv.ships, sv.rows, sv.list})
        hit_click_take(g);
    // Ships: an owned one becomes the row's ship (its weapons listed).
    camp_hover_cursor(sv.ships, sv.ship_hover, sv.ship_cursor, hit, 544, 0, SHIP_W, SHIP_H, 15);
    if (decide && sv.ship_hover >= 0) {
        if (part_ship_choose(sv.ship_hover))
            part_ship_build();
        return true;
    }
    // Weapon slots: the one decided lists its candidates.
    if (camp_hover_cursor(sv.rows, sv.row_hover, sv.row_cursor, hit, 288, 128, 256, ROW_H, 15))
        w->hover_job = sv.row_hover;
    // An unusable slot can be chosen too, as this only switches the list; part_weapon_set does the
    // refusing when a weapon is decided.
    if (decide && sv.row_hover >= 0) {
        camp_se(0);
        sv.slot = sv.row_hover;
        part_ship_build();
        return true;
    }
    // Candidates: an owned weapon goes into the chosen slot.
    camp_hover_cursor(sv.list, sv.cand_hover, sv.cand_cursor, hit, 288, 128, CAND_W, CAND_H, 15);
    // The hover is an index into the list, so it is bounded by the current count and turned into a
    // weapon id through cands.
    if (decide && sv.cand_hover >= 0 && sv.cand_hover < sv.cand_count) {
        if (part_weapon_set(sv.slot, sv.cands[sv.cand_hover]))
            part_ship_build();
        return true;
    }
    return false;
}
