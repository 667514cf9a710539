// The guide (mode 3) and the FAQ (mode 29).
#include "menus/guide.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "app/fade.h"
#include "app/hit.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "flow/content.h"
#include "flow/item.h"
#include "flow/keka.h"
#include "flow/menu_modes.h"
#include "flow/menu_shell.h"
#include "flow/para2.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "flow/scene.h"
#include "flow/waza_text.h"
#include "menus/detail_win.h"
#include "menus/setu_info.h"
#include "menus/win_frame.h"
#include "menus/yesno.h"
#include "platform/input_words.h"
#include "platform/log.h"
#include "platform/test_options.h"

// Runs a help screen as a state machine: setu_main switches on setu_st, does the work of that
// state and moves setu_st on for the next call. What the screen holds lives in one static block;
// setu_state points at it while the screen is open and is null otherwise. Sprites, surfaces, hit
// groups and textures are created through the block's ledger, so views are closed by hiding their
// parts and setu_exit releases everything at once. The draw callbacks read the same block and run
// again when a surface is marked dirty. The FAQ is a thin shell around this: faq_init sets
// faq_state and then calls setu_init, and faq_main drives setu_main until setu_done is set.
setu_state_t* setu_state;
int setu_st;
int setu_done;
faq_state_t* faq_state;
int faq_st;
// A row ends at its first entry that is zero or below, or after all 100 entries; sets_count and
// items_open both rely on this.
int32_t setu_item_set_tbl[SETU_SETS][SETU_SET_ENTRIES];

namespace {

setu_state_t block;
faq_state_t faq_block;

// The guide hands the screen to another menu mode; the shell knows the mode
// it leaves while the change runs, and the new one after.
void menu_go(int mode)
{
    // This must come before menu_mode_change, because menu_mode is overwritten right after it.
    if (menu_shell)
        menu_shell->cur_mode = menu_mode;
    menu_mode_change(mode);
    menu_mode = mode;
    if (menu_shell)
        menu_shell->cur_mode = mode;
}

// The hundreds separate the views: below 100 the topic list and its pages, from 100 the skill
// dictionary, from 200 the item sets, from 300 the unlock questions. 100, 200 and 300 are the
// entry states, since they build the view or open the first question.
enum : int {
    ST_LIST = 0,
    ST_OPEN = 10,
    ST_PAGE = SETU_ST_PAGE,
    ST_CLOSE_A = 12,
    ST_CLOSE = 13,
    ST_DICT_BUILD = 100,
    ST_DICT = 101,
    ST_DICT_END = 102,
    ST_SETS_BUILD = 200,
    ST_SETS = 210,
    ST_ITEMS = 220,
    ST_SETS_END = 250,
    ST_UNLOCK_ASK = 300,
    ST_UNLOCK_1 = 305,
    ST_UNLOCK_2 = 310,
    ST_UNLOCK_3 = 315,
    ST_UNLOCK = 380,
    ST_UNLOCK_NO = 390,
};

enum : int {
    FAQ_ENTER = 0,
    FAQ_RUN = 10,
    FAQ_LEAVE = 15,
};

constexpr int LIST_X = 480;
constexpr int PLATE_W = 320, PLATE_H = 48;

// The 29 item categories of the item-set views.
const char* const set_names[SETU_SETS] = {
    "ダミー", "片手剣", "細剣", "短剣", "曲刀", "カタナ", "両手剣", "両手斧", "槌", "爪",
    "鞭", "弓", "主銃", "副銃", "盾", "服", "軽鎧", "重鎧", "アクセ", "素材",
    "ペンダント", "指輪", "マント", "小手", "ズボン", "シャツ", "ブーツ", "ベルト", "鉱石",
};
// The sets the set list shows, top to bottom.
const int listed_sets[17] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16, 17, 18, 19};

// A null save counts as off, so callers that got true may read save_rec without testing it again.
bool v2_on() { return save_rec && save_rec->v2_on; }

// The column of the topic-event table: 0 without the second data block,
// then set A (or none), set B, both sets.
int evt_column()
{
    if (!v2_on())
        return 0;
    // Set A alone and neither set share column 1, so only B or both lead to another column.
    const bool a = save_rec->content_a, b = save_rec->content_b;
    if (a && b)
        return 3;
    return b ? 2 : 1;
}

// Accepts null, which lets the close routines hide sprites that were not created yet or could not
// be.
void show(spr_entry* s, int on)
{
    if (s)
        s->visible = uint8_t(on);
}

void hilite_hide() { show(block.hilite, 0); }

void text_at(rend_obj* o, const char* text, int x, int y, int chars, spr_rgba colour)
{
    if (!o || !text || !text[0] || !vg_font20)
        return;
    rend_text_put(o, vg_font20, x, y, 20, 20, chars, text, colour);
}

// Wipes a surface by drawing an empty text on it. The draw callbacks call this first, so returning
// early afterwards leaves the surface blank instead of showing the old text.
void clear_text(rend_obj* o)
{
    if (o && o->slot && o->slot->texture) {
        rend_text none{};
        rend_text_draw(o, &none, 1);
    }
}

// --- skill dictionary -------------------------------------------------------

bool waza_seen(int id)
{
    return id > 0 && id < int(sizeof save_rec->waza_seen) && save_rec && save_rec->waza_seen[id];
}

void dict_draw(rend_obj* o)
{
    clear_text(o);
    // The hover id is a cell index, not a skill id. With no cell hovered, or an index past
    // dict_count, the skill id becomes 0 and nothing is written.
    const int id = block.dict_hover.id >= 0 && block.dict_hover.id < block.dict_count ? block.dict[block.dict_hover.id]
                                                                                        : 0;
    if (id <= 0 || !(waza_seen(id) || netabare_chk()))
        return;
    constexpr spr_rgba white{255, 255, 255, 255};
    text_at(o, para2_waza_get(id).name, 4, 4, 48, white);
    text_at(o, "＜無効化技＞　", 424, 4, 48, white);
    text_at(o, waza_setu_text(id, 0), 4, 26, 48, white);
}

void dict_build()
{
    setu_state_t& s = block;
    menu_ledger& l = s.ledger;
    // The entries must be fetched first: dict_count bounds the cell loop below and later the range
    // test in dict_draw.
    s.dict_count = setu_dict_entries(s.dict, SETU_DICT_CELLS);
    s.dict_frame_tex = ledger_keep(l, win_frame_make(1256, 640, 0, 1, 0, 0));
    win_frame_upload(s.dict_frame_tex);
    s.dict_frame = ledger_spr(l);
    if (s.dict_frame) {
        spr_set(s.dict_frame, s.dict_frame_tex, 10, 10, 0, 0, 1256, 712, 16);
        s.dict_frame->colour = {176, 208, 255, 224};
        s.dict_frame->visible = 1;
    }
    s.dict_rule = ledger_spr(l);
    if (s.dict_rule) {
        spr_set(s.dict_rule, menu_shell ? menu_shell->gamewin : nullptr, 22, 562, 80 + 20, 80 + 20, 1238, 2, 16);
        s.dict_rule->visible = 1;
    }
    s.dict_cursor = ledger_spr(l);
    if (s.dict_cursor) {
        spr_set(s.dict_cursor, s.sel_tex, 0, 0, 0, 0, 176, 16, 17);
        s.dict_cursor->visible = 0;
    }
    s.dict_group = ledger_hit(l, menu_hit_group(SETU_DICT_CELLS, 7, 38, 1, 1, "WAC", false));
    for (int i = 0; i < s.dict_count; ++i) {
        const int c = i % 7, r = i / 7;
        // Cells fill row by row, seven to a row. Cell 10 is column 3, row 1, so it lies at x 20 +
        // 528 = 548 and y 16 + 17 = 33.
        const int x = 20 + 176 * c, y = 16 + 17 * r;
        // The cell index is registered as the id, so the hover id can index s.dict directly.
        menu_hit_add(s.dict_group, "WAC", c, r, c, r, uint32_t(i), x, y, 176, 17, nullptr, uint32_t(i), 0);
        const int id = s.dict[i];
        spr_entry* name = s.dict_name[i] = ledger_spr(l);
        if (name) {
            // The name pictures sit in columns of 50, each 204 wide and 20 high. Skill 123 is
            // column 2, row 23, which gives source x 408 and y 460.
            spr_set(name, s.name_tex, x, y - 5, 204 * (id / 50), 20 * (id % 50), 176, 20, 18);
            // Entry 0 stands for a skill the player may not see yet. A skill that is listed only
            // because netabare_chk() passed is darkened too, as its seen flag is still unset.
            if (id == 0 || !waza_seen(id))
                name->colour = {32, 32, 32, 255};
            name->visible = 1;
        }
    }
    menu_hit_finish(s.dict_group);
    menu_act_set(s.dict_group);
    if (s.mes) {
        s.mes->draw_cb = dict_draw;
        s.mes->dirty = 1;
    }
    if (s.mes_spr) {
        spr_set(s.mes_spr, s.mes ? s.mes->slot : nullptr, 16, 562, 0, 0, 1280, 256, 17);
        s.mes_spr->visible = 1;
    }
    menu_hover_reset(s.dict_hover);
}

// Only hides the parts; they stay in the ledger until setu_exit. The test on dict_group keeps this
// harmless when the dictionary was not built.
void dict_free()
{
    setu_state_t& s = block;
    if (s.dict_group) {
        for (int i = 0; i < s.dict_count; ++i)
            show(s.dict_name[i], 0);
        show(s.dict_frame, 0);
        show(s.dict_rule, 0);
        show(s.dict_cursor, 0);
        show(s.mes_spr, 0);
    }
    // Input goes back to the topic list, which dict_build took it from.
    menu_act_set(s.group);
}

// --- item-set views ---------------------------------------------------------

// The base row of an item-set entry (0 when an upgraded item is not in the
// save's upgrade list).
int base_row(int32_t entry)
{
    const int row = entry & 0xfff;
    // Bit 28 marks an upgraded item. Without it the low 12 bits are the row itself, so 0x123 is
    // row 291; with it the whole entry is a serial to look up in the save.
    if (!(entry & (1 << 28)))
        return row;
    if (!save_rec)
        return 0;
    // The count comes from the save, so it is capped at 100 before it bounds the walk.
    const uint32_t n = std::min<uint32_t>(save_rec->item_plus_cnt, 100);
    for (uint32_t k = 0; k < n; ++k)
        if (int(save_rec->plus[k].serial) == entry)
            return int(save_rec->plus[k].row);
    return 0;
}

// Each kind needs a minimum shop level: kinds 1 to 8 need their own number, 9 to 14 need six less,
// and 15 needs level 9. Kind 12, for example, is on sale from level 6. Any other kind is not sold.
bool on_sale(int row)
{
    const int kind = item_kind_get(uint32_t(row));
    const int level = shop_level_get();
    if (kind >= 1 && kind <= 8)
        return level >= kind;
    if (kind >= 9 && kind <= 14)
        return level >= kind - 6;
    if (kind == 15)
        return level >= 9;
    return false;
}

// Refills the totals and seen counts that sets_draw prints, so it has to run before the set list
// is drawn. The counts are taken once, when the view is built.
void sets_count()
{
    setu_state_t& s = block;
    for (int set = 0; set < SETU_SETS; ++set) {
        s.set_total[set] = s.set_seen[set] = 0;
        for (int k = 0; k < SETU_SET_ENTRIES && setu_item_set_tbl[set][k] > 0; ++k) {
            const int row = base_row(setu_item_set_tbl[set][k]);
            // The same three tests stand in items_open. They must stay alike, or the printed total
            // would differ from the number of items the set opens with.
            if (row <= 0 || row >= ITEM_ROWS || item_kind_get(uint32_t(row)) == 0)
                continue;
            ++s.set_total[set];
            if (save_rec && save_rec->item_new_b[row])
                ++s.set_seen[set];
        }
    }
}

void two_digits(char* out, size_t cap, int n)
{
    char num[16] = {};
    fullwidth_num_cat(num, n, 2);
    std::snprintf(out, cap, "%s", num);
}

void sets_draw(rend_obj* o)
{
    clear_text(o);
    for (int i = 0; i < 17; ++i) {
        // The 32 pixel row step matches the plates of sets_build. The surface is shown at y 26 and
        // the first plate at y 20, so each line sits 6 pixels below the top of its plate.
        const int set = listed_sets[i], y = 32 * i;
        item_icon_put(o, set, 4, y + 1, {255, 255, 255, 255});
        menu_text_put(o, set_names[set], 19, 200, 20, y, 255, 255, 255, 255);
        char seen[16], total[16], line[48];
        two_digits(seen, sizeof seen, block.set_seen[set]);
        two_digits(total, sizeof total, block.set_total[set]);
        std::snprintf(line, sizeof line, "%s／%s", seen, total);
        menu_text_put(o, line, 19, 100, 100, y, 255, 255, 255, 255);
    }
}

void items_draw(rend_obj* o)
{
    clear_text(o);
    const setu_state_t& s = block;
    for (int i = 0; i < s.item_count; ++i) {
        const int st = s.item_state[i];
        // Items in state 0 show question marks unless netabare_chk() passes, and even then their
        // name stays almost black at 16. State 1 is full white and state 2 half grey.
        const bool hide = st == 0 && !netabare_chk();
        const int c = st == 1 ? 255 : st == 2 ? 128 : 16;
        // Twenty rows to a column. Item 45 is column 2, row 5, so its text goes to x 400, y 160;
        // with the sprite at (224, 16) that is (624, 176) on screen, just inside its plate at
        // (614, 170).
        menu_text_put(o, hide ? "？？？？？？？" : item_name_get(uint32_t(s.item_row[i])), 19, 180, (i / 20) * 200,
                      (i % 20) * 32, c, c, c, 255);
    }
}

void sets_build()
{
    setu_state_t& s = block;
    menu_ledger& l = s.ledger;
    sets_count();
    s.set_group = ledger_hit(l, menu_hit_group(17, 1, 17, 0, 1, "SEIS", false));
    for (int i = 0; i < 17; ++i) {
        const int y = 20 + 32 * i;
        // The category number is registered as the id, not the row index, so what the hover step
        // answers can be passed straight to items_open.
        menu_hit_add(s.set_group, "SEIS", 0, listed_sets[i], 0, i, uint32_t(listed_sets[i]), 10, y, 200, 32, nullptr,
                     uint32_t(listed_sets[i]), 0);
        s.set_plate[i] = ledger_spr(l);
        if (s.set_plate[i]) {
            spr_set(s.set_plate[i], s.ita_tex, 10, y, 800, 40, 200, 32, 15);
            s.set_plate[i]->visible = 1;
        }
    }
    menu_hit_finish(s.set_group);
    menu_act_set(s.set_group);
    s.set_text = ledger_rend(l, 256, 1024, "w_set_item_sel");
    if (s.set_text) {
        s.set_text->draw_cb = sets_draw;
        s.set_text->dirty = 1;
    }
    s.set_text_spr = ledger_spr(l);
    if (s.set_text_spr) {
        spr_set(s.set_text_spr, s.set_text ? s.set_text->slot : nullptr, 10, 26, 0, 0, 256, 1024, 16);
        s.set_text_spr->visible = 1;
    }
    menu_hover_reset(s.set_hover);
    s.open_set = -1;
}

// The owned cast's faces under the hovered item's window, rows of 7 from
// (1024, 272): lit for those who can wear the item in one of their four
// slots, grey for the others; row -1 hides them.
void item_faces_show(int row)
{
    setu_state_t& s = block;
    for (int i = 0; i < s.owned_count; ++i) {
        if (row < 0) {
            show(s.faces[i], 0);
            show(s.face_marks[i], 0);
            continue;
        }
        // Face sprites are created the first time an item is hovered and reused for later items,
        // so hovering along the list adds no new ones.
        if (!s.faces[i])
            s.faces[i] = ledger_spr(s.ledger);
        if (!s.face_marks[i])
            s.face_marks[i] = ledger_spr(s.ledger);
        // Face 9 is column 2, row 1, and lies at (1088, 304).
        const int x = 1024 + 32 * (i % 7), y = 272 + 32 * (i / 7);
        if (spr_entry* f = s.faces[i]) {
            spr_set(f, s.face_tex[i], x, y, 0, 0, 32, 32, 17);
            bool fits = false;
            // One fitting slot is enough, so the search stops at the first.
            for (int slot = 0; slot < 4 && !fits; ++slot)
                fits = buki_equip_ok(uint32_t(row), s.owned[i], slot) != 0;
            f->colour = fits ? spr_rgba{255, 255, 255, 255} : spr_rgba{64, 64, 64, 255};
            f->visible = 1;
        }
        menu_party_mark_set(s.face_marks[i], s.owned[i], x + 16, y + 16);
    }
}

// Closes the open set and gives input back to the set list. sets_free calls this as well, so it
// also has to work when no set was opened.
void items_close()
{
    setu_state_t& s = block;
    item_faces_show(-1);
    for (int i = 0; i < s.item_count; ++i)
        show(s.item_plate[i], 0);
    show(s.item_text_spr, 0);
    if (s.item_group)
        s.item_group->active = 0;
    // Cleared only after the plates are hidden, because the loop above needs the old count.
    s.item_count = 0;
    s.open_set = -1;
    menu_act_set(s.set_group);
}

// Fills the item arrays for one category, then shows them. Skipped entries leave no gap: item_row,
// item_state and item_plate share the same dense index, which is also the hit id. A category out
// of range gives an empty list.
void items_open(int set)
{
    setu_state_t& s = block;
    menu_ledger& l = s.ledger;
    s.item_count = 0;
    s.open_set = set;
    for (int k = 0; set >= 0 && set < SETU_SETS && k < SETU_SET_ENTRIES && setu_item_set_tbl[set][k] > 0; ++k) {
        const int row = base_row(setu_item_set_tbl[set][k]);
        if (row <= 0 || row >= ITEM_ROWS || item_kind_get(uint32_t(row)) == 0)
            continue;
        const int i = s.item_count++;
        s.item_row[i] = row;
        const bool seen = save_rec && save_rec->item_new_b[row];
        const bool owned = (save_rec && save_rec->item_new_a[row]) || on_sale(row);
        // The seen flag wins over the rest. State 2 is an item not flagged as seen that is either
        // marked in item_new_a or on sale at the current shop level; state 0 is neither.
        s.item_state[i] = seen ? 1 : owned ? 2 : 0;
    }
    // The group, the surface and its sprite are created for the first set opened and kept for the
    // next ones. The group's 5 by 20 cells match the 100 entries a set can hold.
    if (!s.item_group)
        s.item_group = ledger_hit(l, menu_hit_group(SETU_SET_ENTRIES, 5, 20, 0, 0, "SEIX", false));
    if (!s.item_text)
        s.item_text = ledger_rend(l, 1024, 1024, "w_set_item_id");
    if (!s.item_text_spr)
        s.item_text_spr = ledger_spr(l);
    if (s.item_group) {
        // The group is refilled for each set.
        s.item_group->count = 0;
        s.item_group->grid_items = 0;
        s.item_group->current = -1;
    }
    for (int i = 0; i < s.item_count; ++i) {
        const int x = 214 + 200 * (i / 20), y = 10 + 32 * (i % 20);
        menu_hit_add(s.item_group, "SEIX", i / 20, i % 20, i / 20, i % 20, uint32_t(i), x, y, 200, 32, nullptr,
                     uint32_t(i), 0);
        if (!s.item_plate[i])
            s.item_plate[i] = ledger_spr(l);
        if (s.item_plate[i]) {
            spr_set(s.item_plate[i], s.ita_tex, x, y, 800, 120, 200, 32, 15);
            s.item_plate[i]->visible = 1;
        }
    }
    menu_hit_finish(s.item_group);
    menu_act_set(s.item_group);
    if (s.item_text) {
        s.item_text->draw_cb = items_draw;
        s.item_text->dirty = 1;
    }
    if (s.item_text_spr) {
        spr_set(s.item_text_spr, s.item_text ? s.item_text->slot : nullptr, 224, 16, 0, 0, 1024, 1024, 16);
        s.item_text_spr->visible = 1;
    }
    menu_hover_reset(s.item_hover);
}

void sets_free()
{
    setu_state_t& s = block;
    // This makes the set group the active one, so it has to run before the last line hands input
    // to the topic list.
    items_close();
    for (spr_entry* p : s.set_plate)
        show(p, 0);
    show(s.set_text_spr, 0);
    if (s.set_group)
        s.set_group->active = 0;
    menu_act_set(s.group);
}

// --- states -----------------------------------------------------------------

void list_input()
{
    setu_state_t& s = block;
    // Only raises the flag and leaves setu_st alone. faq_main reads the flag to leave for the root
    // menu.
    if (g_BtnTrigger & BTN_CANCEL) {
        setu_done = 1;
        return;
    }
    const int decided = menu_hover_step(s.hover, s.group);
    if (s.hover.changed) {
        if (s.hover.id >= 0 && s.hover.item && s.hilite) {
            // The lit plates are the left half of the picture and the plain ones the right half,
            // both stacked by topic number. Topic 3 is lit from source y 144.
            spr_set(s.hilite, s.ita_tex, s.hover.item->x, s.hover.item->y, 0, PLATE_H * s.hover.id, PLATE_W, PLATE_H,
                    14);
            s.hilite->visible = 1;
        } else {
            hilite_hide();
        }
    }
    if (decided == 20) {
        menu_go(MENU_VS);
    } else if (decided >= 0) {
        setu_st = ST_OPEN;
    }
}

// The page behind the list hides under a topic's pages; the strip that
// says how to go back shows over the pages (a right click goes back to the
// list) and over the list only in the FAQ, where a right click leaves.
void page_sprite(int on)
{
    // The last plate slot holds the page picture, not a topic; setu_init fills at most the slots
    // before it.
    show(block.plate[SETU_TOPICS - 1], on);
    show(block.back_line, !on || faq_state);
}

// One step of the chain of questions: waits while the answer is negative, goes to ST_UNLOCK_NO on
// 0, and otherwise opens the next question and moves on. A null title means no question follows.
// The answered window is closed before the next opens.
void yes_no_step(int on_yes_state, const char* title, const char* text)
{
    const int r = yesno_poll();
    if (r < 0)
        return;
    menu_se(0);
    yesno_close();
    if (r == 0) {
        setu_st = ST_UNLOCK_NO;
        return;
    }
    if (title)
        yesno_open(title, text);
    setu_st = on_yes_state;
}

}  // namespace

// --- tables -----------------------------------------------------------------

int setu_topics_of(int* topics, int cap)
{
    int list[SETU_TOPICS];
    int n = 0;
    if (!v2_on()) {
        for (int t = 1; t <= 14; ++t)
            list[n++] = t;
    } else {
        // Topic 15 is placed between 10 and 11, so a row's position does not tell its topic. The
        // 17th row is 19 with both content sets, 18 with B alone, and 17 otherwise.
        for (int t : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 11, 12, 13, 14, 16})
            list[n++] = t;
        const bool a = save_rec->content_a, b = save_rec->content_b;
        list[n++] = a && b ? 19 : b ? 18 : 17;
    }
    // With a small cap the tail of the list is dropped, and the answer is the number written, not
    // the number available.
    const int out = n < cap ? n : cap;
    for (int i = 0; i < out; ++i)
        topics[i] = list[i];
    return out;
}

// Events depend on the topic and on the column from evt_column. Topic 5 is 819 in columns 0 and 1,
// 830 with set B alone and 203 with both. Topics 1 to 4 are the same everywhere, 815 to 818.
int setu_topic_evt(int topic)
{
    const int col = evt_column();
    switch (topic) {
    case 1: case 2: case 3: case 4:
        return 814 + topic;
    case 5: {
        static const int e[4] = {819, 819, 830, 203};
        return e[col];
    }
    case 6:
        return 820;
    case 7:
        return col == 3 ? 204 : 821;
    case 8:
        return 822;
    case 9:
        return 823;
    case 10:
        return col == 0 ? 824 : 831;
    case 11:
        return 825;
    case 12:
        return col == 0 ? 826 : 834;
    case 13:
        return col >= 2 ? 832 : 827;
    case 14:
        return col >= 2 ? 833 : 828;
    case 15:
        return 829;
    case 16:
        return col == 0 ? 203 : 202;
    case 17: case 18: case 19: {
        static const int e[4] = {0, 205, 200, 201};
        return e[col];
    }
    default:
        return 0;
    }
}

void setu_topic_open(int topic) { setu_info_open(setu_topic_evt(topic)); }

// Shows the plates and switches the hit group on again. The highlight stays hidden until the next
// hover change.
void setu_list_show()
{
    for (int i = 0; i < block.topic_count; ++i)
        show(block.plate[i], 1);
    if (block.group)
        block.group->active = 1;
}

void setu_list_hide()
{
    for (int i = 0; i < block.topic_count; ++i)
        show(block.plate[i], 0);
    hilite_hide();
    if (block.group)
        block.group->active = 0;
}

int setu_dict_entries(int* out, int cap)
{
    const bool second = save_rec && save_rec->prog_flag[724 - 688];
    int n = 0;
    for (int k = 0; n < cap; ++k) {
        const int v = waza_dict_tbl[k];
        // A negative value splits the table. It ends the list while the progress flag is unset;
        // with the flag set, values down to -99 are skipped and the list goes on, and anything
        // lower ends it.
        if (v < 0) {
            if (!second || v < -99)
                break;
            continue;
        }
        const bool known = (save_rec && v < int(sizeof save_rec->waza_seen) && save_rec->waza_seen[v]) ||
                           netabare_chk();
        // An unknown skill is written as 0 rather than left out, so the skills after it keep their
        // cells.
        out[n++] = known ? v : 0;
    }
    return n;
}

void setu_unlock_apply()
{
    if (!save_rec)
        return;
    // The indexes are written as numbers less the array's base: 716 is index 28, 699 is 11 and 724
    // is 36. The last of these is the flag setu_dict_entries reads to go on past the split in its
    // table.
    save_rec->prog_flag[716 - 688] = 2;
    save_rec->prog_flag[699 - 688] = 10;
    save_rec->prog_flag[724 - 688] = 1;
    // These are byte offsets turned into indexes of four-byte slots, here 16 and 17.
    save_rec->info_slot[(28088 - 28024) / 4] = 0;
    save_rec->info_slot[(28092 - 28024) / 4] = 0;
    keka_apply();
    menu_money_off();
    menu_rank_sel_off();
    menu_last_mode = 0;
    menu_go(MENU_INFO);
}

// --- the guide's routines ---------------------------------------------------

void setu_init()
{
    if (setu_state)
        return;
    // The later code counts on a zeroed block: null pointers mean not created yet, and owned_count
    // starts from 0.
    std::memset(&block, 0, sizeof block);
    setu_state = &block;
    setu_st = ST_LIST;
    setu_done = 0;
    setu_state_t& s = block;
    menu_ledger& l = s.ledger;
    const bool v2 = v2_on();
    // The page behind the list (the last plate sprite) and the background.
    tex_slot* page_tex = ledger_tex(l, v2 ? "CID_FAQ_BG3" : "CID_FAQ_BG");
    s.plate[SETU_TOPICS - 1] = ledger_spr(l);
    if (s.plate[SETU_TOPICS - 1]) {
        spr_set(s.plate[SETU_TOPICS - 1], page_tex, 0, 0, 0, 0, 1280, 720, 6);
        s.plate[SETU_TOPICS - 1]->visible = 1;
    }
    // The strip lies in the page's top-right corner, clear of the pages' text.
    s.back_line = ledger_spr(l);
    if (s.back_line) {
        spr_set(s.back_line, page_tex, GUIDE_BACK_X, GUIDE_BACK_Y, 0, GUIDE_BACK_SRC_Y, GUIDE_BACK_W, GUIDE_BACK_H,
                127);
        // At this point the list is showing, so the strip is visible only in the FAQ. faq_state
        // must therefore be set before this routine is called.
        s.back_line->visible = faq_state ? 1 : 0;
    }
    tex_slot* bg_tex = ledger_tex(l, "CID_FAQ_BG2");
    if (menu_shell && menu_shell->bg)
        menu_spr_pic(menu_shell->bg, bg_tex, 0, 0, 0, 1280, 720);

    s.ita_tex = ledger_tex(l, v2 ? "CID_CHRSEL_SETU_ITA2" : "CID_CHRSEL_SETU_ITA");
    s.sel_tex = ledger_tex(l, "CID_CHRSEL_SETU_SEL");
    s.waza_tex = ledger_tex(l, "CID_CHRSEL_SETU_WAZA");
    s.name_tex = ledger_tex(l, "CID_CHRSEL_SETU_WAZA_NAME");
    s.mes = ledger_rend(l, 2048, 512, "w_tex_setu_mes");
    s.mes_spr = ledger_spr(l);
    if (s.mes)
        s.mes->draw_cb = dict_draw;

    // One slot is held back because the last plate is already the page picture.
    s.topic_count = setu_topics_of(s.topic, SETU_TOPICS - 1);
    // The layout is chosen so the plates fit the 720 high screen. Seventeen rows from 10 in steps
    // of 41 end at 666 + 48 = 714; fourteen from 66 in steps of 42 end at 612 + 48 = 660.
    s.top = v2 ? 10 : 66;
    s.step = v2 ? 41 : 42;

    int owned[CHR_REC_COUNT + 1];
    const int n = save_rec ? (v2 ? nakama_list_get2_v2(owned) : nakama_list_get2_base(owned)) : 0;
    for (int i = 0; i < n && s.owned_count < 64; ++i) {
        const int id = owned[i];
        // These two id ranges get no face. The list also stops at 64 faces, the size of the
        // arrays.
        if ((id >= 80 && id <= 107) || (id >= 129 && id <= 173))
            continue;
        const char* code = id > 0 && id < 256 ? chr_code_get(id) : nullptr;
        if (!code || !code[0])
            continue;
        char label[64];
        std::snprintf(label, sizeof label, "CID_CHR_FACE32_%s", code);
        s.face_tex[s.owned_count] = ledger_tex(l, label);
        // The id goes in at the index its face texture just took, since item_faces_show pairs the
        // two arrays by index. Characters without a code are skipped before this, so both stay
        // dense.
        s.owned[s.owned_count++] = id;
    }

    s.group = ledger_hit(l, menu_hit_group(s.topic_count, 1, s.topic_count, 0, 1, "SETUC", false));
    for (int i = 0; i < s.topic_count; ++i) {
        const int t = s.topic[i], y = s.top + i * s.step;
        // The hit area is one step high, not the full 48 of the plate, so neighbouring rows do not
        // share pixels even though their plates overlap by a few.
        menu_hit_add(s.group, "SETUC", 0, t, 0, i, uint32_t(t), LIST_X, y, PLATE_W, s.step, nullptr, uint32_t(t), 0);
        s.plate[i] = ledger_spr(l);
        if (s.plate[i]) {
            spr_set(s.plate[i], s.ita_tex, LIST_X, y, PLATE_W, PLATE_H * t, PLATE_W, PLATE_H, 8);
            s.plate[i]->visible = 1;
        }
    }
    menu_hit_finish(s.group);
    menu_act_set(s.group);
    s.hilite = ledger_spr(l);
    if (s.hilite) {
        spr_set(s.hilite, s.ita_tex, 0, 0, 0, 0, 16, 16, 14);
        s.hilite->visible = 0;
    }
    menu_hover_reset(s.hover);
    // TAV_MENU=3,view: a view no topic opens, on the first opening only.
    if (g_TestOptions.guide_view > 0) {
        // Replaces the ST_LIST set above, after the topic list has been built, so the view can
        // return to it. 100 starts the dictionary, 200 the item sets and 300 the unlock questions.
        setu_st = g_TestOptions.guide_view;
        g_TestOptions.guide_view = -1;
    }
}

// Both tests matter: setu_exit does not reset setu_st, so after leaving from an open page it would
// still read as ST_PAGE.
bool setu_page_waits() { return setu_state && setu_st == ST_PAGE; }

void setu_main()
{
    if (!setu_state)
        return;
    setu_state_t& s = block;
    switch (setu_st) {
    case ST_LIST:
        list_input();
        break;
    case ST_OPEN:
        menu_se(0);
        setu_list_hide();
        // The hover id is still the topic list_input decided on, because the hover is not reset
        // until the page closes.
        setu_topic_open(s.hover.id);
        page_sprite(0);
        setu_st = ST_PAGE;
        break;
    case ST_PAGE:
        // Cancel is tested before decide, so pressing both closes the page rather than turning it.
        if (g_BtnTrigger & BTN_CANCEL) {
            // Cancel leaves the explanation at any page, back to the topics.
            setu_st = ST_CLOSE;
        } else if (g_BtnTrigger & BTN_DECIDE) {
            // While there is more to show, the text surface is only marked for redrawing and the
            // state stays; after the last page a decide closes like a cancel.
            if (setu_info_more()) {
                if (setu_info && setu_info->text)
                    setu_info->text->dirty = 1;
            } else {
                setu_st = ST_CLOSE;
            }
        }
        break;
    case ST_CLOSE_A:
    case ST_CLOSE:
        setu_info_close();
        show(s.dict_frame, 0);
        show(s.dict_rule, 0);
        page_sprite(1);
        setu_list_show();
        menu_hover_reset(s.hover);
        setu_st = ST_LIST;
        break;
    case ST_DICT_BUILD:
        menu_hover_reset(s.hover);
        setu_list_hide();
        dict_build();
        setu_st = ST_DICT;
        break;
    case ST_DICT: {
        if (g_BtnTrigger & (BTN_DECIDE | BTN_CANCEL)) {
            setu_st = ST_DICT_END;
            break;
        }
        menu_hover_step(s.dict_hover, s.dict_group);
        if (s.dict_hover.changed) {
            if (s.dict_hover.item && s.dict_cursor) {
                s.dict_cursor->x = s.dict_hover.item->x;
                s.dict_cursor->y = s.dict_hover.item->y;
                s.dict_cursor->visible = 1;
            } else {
                show(s.dict_cursor, 0);
            }
            // Redraws the line under the grid on every hover change, including when the pointer
            // leaves the cells, which blanks it.
            if (s.mes)
                s.mes->dirty = 1;
        }
        break;
    }
    case ST_DICT_END:
        setu_list_show();
        dict_free();
        setu_st = ST_LIST;
        break;
    case ST_SETS_BUILD:
        setu_list_hide();
        sets_build();
        setu_st = ST_SETS;
        break;
    case ST_SETS: {
        if (g_BtnTrigger & BTN_CANCEL) {
            setu_st = ST_SETS_END;
            break;
        }
        const int decided = menu_hover_step(s.set_hover, s.set_group);
        if (s.set_hover.changed) {
            if (s.set_hover.item && s.hilite) {
                // The topic list's highlight sprite is borrowed here with another source and
                // layer, which is why list_input sets it up afresh on each hover change.
                spr_set(s.hilite, s.ita_tex, s.set_hover.item->x, s.set_hover.item->y, 800, 0, 200, 32, 16);
                s.hilite->visible = 1;
            } else {
                hilite_hide();
            }
        }
        if (decided >= 0) {
            items_open(decided);
            setu_st = ST_ITEMS;
        }
        break;
    }
    case ST_ITEMS: {
        if (g_BtnTrigger & BTN_CANCEL) {
            item_view_close();
            items_close();
            setu_st = ST_SETS;
            break;
        }
        menu_hover_step(s.item_hover, s.item_group);
        if (s.item_hover.changed) {
            // The old window and faces go first, so nothing of the previous item remains when the
            // pointer moves to an empty place.
            item_view_close();
            item_faces_show(-1);
            const int i = s.item_hover.id;
            if (i >= 0 && i < s.item_count && s.item_hover.item) {
                if (s.hilite) {
                    spr_set(s.hilite, s.ita_tex, s.item_hover.item->x, s.item_hover.item->y, 800, 80, 200, 32, 16);
                    s.hilite->visible = 1;
                }
                // An item in state 0 gets no detail window unless netabare_chk() passes, just as
                // its name is masked. The faces below are shown either way.
                if (s.item_state[i] != 0 || netabare_chk())
                    item_view_open(s.item_row[i], 1014, 20, 17, 2, 0, nullptr);
                item_faces_show(s.item_row[i]);
            } else {
                hilite_hide();
            }
        }
        break;
    }
    case ST_SETS_END:
        menu_hover_reset(s.hover);
        item_view_close();
        sets_free();
        setu_list_show();
        setu_st = ST_LIST;
        break;
    case ST_UNLOCK_ASK:
        // Three questions must be answered with yes before ST_UNLOCK is reached. Each numbered
        // state polls the window opened by the one before it, and a no at any point leads back to
        // the list with the save untouched.
        yesno_open("警告", "１４巻以降のＷＥＢ版のネタバレが含みますがよろしいですか？　一部のキャラに技が追加され、"
                           "スペシャルマッチに対戦相手が追加されます。手に入るアイテムの種類は変わりません。");
        setu_st = ST_UNLOCK_1;
        break;
    case ST_UNLOCK_1:
        yes_no_step(ST_UNLOCK_2, "警告２",
                    "一度解放されたらもどりません！！　よろしいですか？　ネタバレが嫌な人は絶対にＯＫにしないで下さい！！");
        break;
    case ST_UNLOCK_2:
        yes_no_step(ST_UNLOCK_3, "最終確認", "本当によろしいですか？");
        break;
    case ST_UNLOCK_3:
        // Polls the third question; no title is passed, as nothing is left to ask.
        yes_no_step(ST_UNLOCK, nullptr, nullptr);
        break;
    case ST_UNLOCK:
        setu_unlock_apply();
        break;
    case ST_UNLOCK_NO:
        menu_hover_reset(s.hover);
        setu_list_show();
        yesno_close();
        setu_st = ST_LIST;
        break;
    default:
        break;
    }
}

void setu_exit()
{
    if (!setu_state)
        return;
    setu_info_close();
    yesno_close();
    item_view_close();
    // The background sprite belongs to the shell and outlives this screen, but its texture is held
    // in this ledger. It is detached before ledger_free, or the shell would keep a pointer to a
    // released texture.
    if (menu_shell && menu_shell->bg) {
        menu_shell->bg->visible = 0;
        menu_shell->bg->tex = nullptr;
    }
    ledger_free(block.ledger);
    // Clears the pointers to what the ledger just released, so they cannot be used again.
    std::memset(&block, 0, sizeof block);
    setu_state = nullptr;
}

// --- the FAQ ----------------------------------------------------------------

void faq_init()
{
    if (faq_state)
        return;
    faq_st = FAQ_ENTER;
    std::memset(&faq_block, 0, sizeof faq_block);
    // Set before setu_init, which reads it to decide whether the strip shows over the list.
    faq_state = &faq_block;
    setu_init();
}

void faq_main()
{
    if (!faq_state)
        return;
    if (g_BtnTrigger & (BTN_DECIDE | BTN_CANCEL))
        mes_info_close();
    switch (faq_st) {
    case FAQ_ENTER:
        menu_party_mark_clear();
        fade_in();
        // The current scene is saved as the next one before the fade wait replaces it, so the same
        // scene can resume once the fade is over. Swapping the two lines would lose it.
        scene_next = scene_no;
        scene_no = SCENE_FADE_WAIT;
        faq_st = FAQ_RUN;
        break;
    case FAQ_RUN:
        setu_main();
        // Set when the player cancels out of the topic list. From then on setu_main is no longer
        // called, and the leaving state runs menu_leave_finish on each call.
        if (setu_done) {
            menu_leave_start(MENU_ROOT);
            faq_st = FAQ_LEAVE;
        }
        break;
    case FAQ_LEAVE:
        menu_leave_finish(MENU_FAQ);
        break;
    default:
        break;
    }
}

void faq_exit()
{
    if (!faq_state)
        return;
    setu_exit();
    std::memset(&faq_block, 0, sizeof faq_block);
    // Has to be null once the FAQ is gone; otherwise a guide opened later would show the strip
    // over its list as the FAQ does.
    faq_state = nullptr;
}
