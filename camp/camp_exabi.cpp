// The EX-ability picker.
#include "camp/camp_exabi.h"

#include <cstdio>
#include <cstring>

#include "app/hit.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/tate_bar.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "camp/camp_common.h"
#include "camp/camp_shell.h"
#include "flow/chr_make.h"
#include "flow/item.h"
#include "flow/job.h"
#include "flow/para2.h"
#include "flow/party_rec.h"
#include "flow/save.h"
#include "platform/input_words.h"
#include "platform/log.h"

// Lets the player pick an EX ability for one party slot from a scrolling list with four filter
// tabs. exabi_open loads the pictures and calls exabi_filter_set, which fills exabi_list, builds
// the hotspots and pictures of the visible rows, and sets up the scroll bar, in that order,
// because each step uses the length or position the one before it left. exabi_main runs once a
// frame and answers 0 while the choice is pending, 1 after a pick and -1 on cancel or when not
// open; it does not close the picker, so exabi_close must follow. List, filter and positions live
// outside ex and outlast a close.
int exabi_list[EXABI_LIST_MAX];
int exabi_len;
// 0..2 show one class of exabi_class; 3 shows all three. This differs from exabi_class, where 3
// means an id in none of them.
int exabi_filter = 3;
// One scroll position per filter, so a tab comes back where it was left. win_build corrects a
// position that no longer fits the list.
int exabi_pos[4];

namespace {

struct exabi_t {
    bool open;
    hit_mas* rows;
    hit_mas* tabs;
    tate_bar bar;
    // Set while bar holds an initialised scroll bar; bar_set and exabi_close free the bar only
    // then.
    bool bar_on;
    spr_entry* backdrop;
    // 0 the tab cells, 1 the row plates, 2 the cursor, 3 the ground behind the tabs.
    tex_slot* pics[4];
    int row_index;  // list index under the pointer, -1 none
    int row_id;
    // The pictures of the shown rows and tabs.
    tex_slot* badge_tex[5];  // CID_ABI_ITA_BASE_0..4
    rend_obj* text;          // names and descriptions of the shown rows
    spr_entry* text_spr;
    spr_entry* plate[EXABI_ROWS];
    spr_entry* overlay[EXABI_ROWS];
    spr_entry* face[EXABI_ROWS];
    spr_entry* badge[EXABI_ROWS];
    spr_entry* tab[4];
    spr_entry* tab_bg;
    spr_entry* cursor;
};
exabi_t ex;

// Button 5 steps one tab to the left, button 6 one to the right.
constexpr uint32_t GAME_BTN_5 = 0x100000, GAME_BTN_6 = 0x200000;

// The tab order left to right.
const int tab_filter[4] = {3, 1, 2, 0};

bool bound(int id) { return (id >= 21 && id <= 60) || (id >= 130 && id <= 159); }

int owned(int id) { return save_rec && id > 0 && id < 512 ? int(save_rec->item_count[id]) : 0; }

// Slots 0..2 are the party members and 3 the hero. Any other slot gives 0, which exabi_list_build
// treats as an empty slot.
int slot_member(const party_rec& p, int slot)
{
    return slot >= 0 && slot < 3 ? int(p.member[slot]) : slot == 3 ? int(p.hero) : 0;
}

// Takes the handle by reference and nulls it, so a second call does nothing.
void free_group(hit_mas*& g)
{
    if (g)
        hit_free(g);
    g = nullptr;
}

// The badge of a skill kind (-1 none).
int badge_of_kind(int kind)
{
    switch (kind) {
    case 6:
    case 10:
        return 0;
    case 12:
    case 13:
        return 1;
    case 7:
        return 2;
    case 8:
        return 3;
    case 9:
    case 11:
        return 4;
    default:
        return -1;
    }
}

// Whether the hero has learned the ability as a skill.
bool hero_knows(int id)
{
    const chr_rec* hero = chr_rec_get(40);
    if (!hero)
        return false;
    // The count is held to 0..1024 before it bounds the walk over waza_id; a negative count reads
    // no entry.
    const int n = hero->waza_cnt < 0 ? 0 : hero->waza_cnt > 1024 ? 1024 : hero->waza_cnt;
    for (int i = 0; i < n; ++i)
        if (hero->waza_id[i] == id)
            return true;
    return false;
}

// The text of the shown rows: the name, and under it the item row's
// description.
void exabi_row_cb(rend_obj* o)
{
    if (!camp_text_clear(o))
        return;
    const int pos = exabi_pos[exabi_filter & 3];
    for (int r = 0; r < EXABI_ROWS && pos + r < exabi_len; ++r) {
        const int id = exabi_list[pos + r];
        // The text object is shown from screen y 108, so this lands on the plates, which start at
        // 140. Row 2 is at 152 here, 260 on the screen, and its plate at 140 + 120 = 260.
        const int y = 32 + 60 * r;
        if (id == 1) {
            camp_text_run(o, "なし", 14, y + 7, {20, 16, 18, 75});
            continue;
        }
        camp_text_run(o, item_name_get(uint32_t(id)), 14, y + 7, {20, 16, 18, 75});
        const int row = item_row_get(uint32_t(id));
        if (row > 0) {
            // One byte longer than the field and zero-filled, so the copy ends in a zero even when
            // the description fills its field.
            char desc[sizeof para2_item_get(row).desc + 1] = "";
            std::memcpy(desc, para2_item_get(row).desc, sizeof desc - 1);
            camp_text_run(o, desc, 14, y + 29, {24, 12, 14, 75});
        }
    }
}

// The pictures of the shown rows: plate by class, the carrying member's
// face on a tinted overlay, and the darkened badge of a skill the hero has.
void rows_draw()
{
    const bool w = camp_wide != 0;
    const int x0 = (w ? 274 : 320) + 4, y0 = 108 + 32;
    const int pos = exabi_pos[exabi_filter & 3];
    const party_rec* p = party_cur_get();
    for (int r = 0; r < EXABI_ROWS; ++r) {
        // Hidden first, since a row past the list's end, or one without a carrier or badge, sets
        // no picture of its own and would keep the one from the last build.
        menu_hide(ex.plate[r]);
        menu_hide(ex.overlay[r]);
        menu_hide(ex.face[r]);
        menu_hide(ex.badge[r]);
        if (pos + r >= exabi_len)
            continue;
        const int id = exabi_list[pos + r];
        const int x = x0, y = y0 + 60 * r;
        const int cls = id == 1 ? 3 : exabi_class(id);
        // The plate sheet has one row of cells per class, 64 apart: class 2 is at v 128. The
        // overlay below uses the class 3 cell at v 192, tinted blue.
        camp_put(ex.plate[r], ex.pics[1], x, y, 0, 64 * cls, w ? 366 : 320, 62, 21);
        // Only the three member slots are searched, not the hero's, and the first carrier found
        // ends the search, so a row shows at most one face. The none entry (id 1) is skipped.
        for (int k = 0; p && k < 3 && id > 1; ++k)
            if (int(p->ex[k]) == id && p->member[k] > 0) {
                if (spr_entry* o = camp_put(ex.overlay[r], ex.pics[1], x, y, 0, 192, w ? 366 : 320, 62, 22))
                    o->colour = {64, 64, 255, 128};
                const int m = int(p->member[k]);
                if (camp_work && m > 0 && m < CAMP_LIST_MAX)
                    camp_put(ex.face[r], camp_work->face_tex[m], x + (w ? 310 : 264), y + 8, 0, 0, 48, 48, 23);
                break;
            }
        // The ability id is used as a skill id here, so para2_waza_has is asked before the skill's
        // record is read for its kind.
        if (id > 1 && hero_knows(id) && para2_waza_has(id)) {
            const int b = badge_of_kind(int(para2_waza_get(id).kind));
            if (b >= 0)
                if (spr_entry* s = camp_put(ex.badge[r], ex.badge_tex[b], x + (w ? 318 : 272), y + 6, 0, 0, 48, 48, 23))
                    s->colour = {64, 64, 64, 255};
        }
    }
    // The names and descriptions are drawn by exabi_row_cb, which must run again whenever the
    // visible rows change.
    if (ex.text)
        ex.text->dirty = 1;
}

// The four filter tabs: the current one lit.
void tabs_draw()
{
    const bool w = camp_wide != 0;
    const int tx = w ? 307 : 322;
    camp_put(ex.tab_bg, ex.pics[3], tx - 2, 110, 0, 0, 4 * 82 + 2, 28, 24);
    for (int i = 0; i < 4; ++i) {
        const int f = tab_filter[i];
        // Column 96 holds the lit cells and column 0 the unlit ones, with the row chosen by
        // filter, not by place. With filter 1 the second tab takes the cell at (96, 32).
        camp_put(ex.tab[i], ex.pics[0], tx + 82 * i, 112, f == exabi_filter ? 96 : 0, 32 * f, 80, 24, 26);
    }
}

void win_build()
{
    // The position is corrected and stored back before anything reads it: the rows below,
    // exabi_row_cb and bar_set all index from it.
    const int pos = exabi_pos_fix(exabi_pos[exabi_filter & 3], exabi_len);
    exabi_pos[exabi_filter & 3] = pos;
    free_group(ex.rows);
    const bool w = camp_wide != 0;
    const int x0 = (w ? 274 : 320) + 4, y0 = 108 + 32;
    const int shown = exabi_len < EXABI_ROWS ? exabi_len : EXABI_ROWS;
    ex.rows = hit_new(EXABI_ROWS, nullptr);
    if (ex.rows) {
        hit_grid_set(ex.rows, shown, 1, shown, 0, 0, "SKGL");
        for (int r = 0; r < shown && pos + r < exabi_len; ++r) {
            const int id = exabi_list[pos + r];
            if (id <= 0)
                continue;
            char name[HIT_NAME];
            std::snprintf(name, sizeof name, "%s_%d_%d", "SKGL", 0, pos + r);
            // The hit id is the ability id, which exabi_main hands to exabi_choose. The list index
            // goes into value[1] and value[2], so a row can be found again after a scroll has
            // rebuilt the group.
            if (hit_data* item = hit_add(ex.rows, nullptr, uint32_t(id), x0, y0 + 60 * r, w ? 374 : 328, 60, name,
                                         0, 0, 0, 0, uint32_t(id), uint32_t(pos + r), 0, 0)) {
                item->column = 0;
                item->row = r;
                item->value[1] = uint32_t(pos + r);
                item->value[2] = uint32_t(pos + r);
            }
            ++ex.rows->grid_items;
        }
        hit_grid_link(ex.rows);
        ex.rows->active = 1;
    }
    free_group(ex.tabs);
    ex.tabs = hit_new(4, nullptr);
    if (ex.tabs) {
        hit_grid_set(ex.tabs, 4, 4, 1, 0, 0, "SKGT");
        const int tx = w ? 307 : 322;
        for (int i = 0; i < 4; ++i) {
            char name[HIT_NAME];
            std::snprintf(name, sizeof name, "%s_%d_%d", "SKGT", 0, tab_filter[i]);
            // The hit id is the filter, ready for exabi_filter_set, while the column is the place
            // from left to right.
            if (hit_data* item = hit_add(ex.tabs, nullptr, uint32_t(tab_filter[i]), tx + 82 * i, 112, 80, 24, name,
                                         0, 0, 0, 0, uint32_t(tab_filter[i]), 0, 0, 0)) {
                item->column = i;
                item->row = 0;
            }
            ++ex.tabs->grid_items;
        }
        hit_grid_link(ex.tabs);
        ex.tabs->active = 1;
    }
    rows_draw();
    tabs_draw();
}

void bar_set()
{
    // The old bar has to be freed before the memset wipes what it holds.
    if (ex.bar_on)
        tate_bar_free(&ex.bar);
    std::memset(&ex.bar, 0, sizeof ex.bar);
    // The number of scroll positions, at least one: 12 entries give 4 (0..3), 5 entries give 1.
    const int count = exabi_len - 8 > 1 ? exabi_len - 8 : 1;
    LogTxtPrintf("sklmake_coin_sel_on_list_bar a %x\n", unsigned(count));
    tate_bar_init(&ex.bar, EXABI_ROWS, count, 644, 140, 540, 25);
    ex.bar.in_use = 1;
    ex.bar.pos = exabi_pos[exabi_filter & 3];
    ex.bar_on = true;
    LogTxtPrintf("sklmake_coin_sel_on_list_bar b %d %d\n", ex.bar.pos, count);
}

}  // namespace

int exabi_class(int id)
{
    if (bound(id))
        return 0;
    if (id >= 71 && id <= 104)
        return 1;
    if (id >= 105 && id <= 121)
        return 2;
    return 3;
}

// A position exactly one past the end moves back to the last one, so a list that lost one entry
// stays at its end; anything further out starts over at 0. With 12 entries there are 4 positions:
// 3 stays, 4 becomes 3 and 7 becomes 0.
int exabi_pos_fix(int pos, int len)
{
    const int count = len - 8 > 1 ? len - 8 : 1;
    if (pos < 0)
        return 0;
    if (pos >= count)
        return pos == count ? (count - 1 > 0 ? count - 1 : 0) : 0;
    return pos;
}

int exabi_list_build(int filter, int slot)
{
    exabi_len = 0;
    // The "none" entry always comes first, so a built list is never empty.
    exabi_list[exabi_len++] = 1;
    const party_rec* p = party_cur_get();
    const int member = p ? slot_member(*p, slot) : 0;
    const int own = member > 0 ? para2_chr_get(member).ex_ability : 0;
    for (int cls = 0; cls < 3; ++cls) {
        if (filter != 3 && filter != cls)
            continue;
        // Class 0 is split over two id ranges; classes 1 and 2 overwrite the first pair and set
        // parts to 1, which leaves the second pair unread. The ranges must match those of
        // exabi_class and bound.
        int lo[2] = {21, 130}, hi[2] = {60, 159}, parts = 2;
        if (cls == 1) {
            lo[0] = 71;
            hi[0] = 104;
            parts = 1;
        } else if (cls == 2) {
            lo[0] = 105;
            hi[0] = 121;
            parts = 1;
        }
        for (int k = 0; k < parts; ++k)
            for (int id = lo[k]; id <= hi[k] && exabi_len < EXABI_LIST_MAX; ++id) {
                // A slot with a member keeps only that member's own bound
                // ability; an empty slot keeps any.
                if (cls == 0 && member > 0 && id != own)
                    continue;
                // Abilities are counted as items in the save, so without a save record only the
                // "none" entry remains.
                if (owned(id))
                    exabi_list[exabi_len++] = id;
            }
    }
    return exabi_len;
}

// Needed after win_build, which replaces the hotspot group and with it the focus. Selects by the
// list index exabi_main last stored in row_index and answers the index now focused, or -1.
int exabi_focus_restore()
{
    if (!ex.rows || ex.row_index < 0)
        return -1;
    hit_sel_val3(ex.rows, ex.row_index);
    hit_ctrl_focus(ex.rows);
    const hit_data* cur = hit_cur_get(ex.rows);
    return cur ? int(cur->value[1]) : -1;
}

// Steps by place in tab_filter, not by filter number, and does not wrap. From filter 1 a step
// right gives 2 and a step left gives 3; from filter 0, the last tab, a step right gives -1.
int exabi_tab_step(int filter, int dir)
{
    int at = -1;
    for (int i = 0; i < 4; ++i)
        if (tab_filter[i] == (filter & 3))
            at = i;
    const int to = at + (dir < 0 ? -1 : 1);
    return at < 0 || to < 0 || to > 3 ? -1 : tab_filter[to];
}

void exabi_filter_set(int filter)
{
    exabi_filter = filter & 3;
    exabi_list_build(exabi_filter, camp_work ? camp_work->exabi_slot : 0);
    win_build();
    bar_set();
}

void exabi_open()
{
    // The hero is brought up to date before the rows are drawn, since hero_knows reads the learned
    // skills from this record.
    job_waza_learn_all();
    if (chr_rec* hero = chr_rec_get(40))
        chr_rec_calc(hero);
    // Drops every handle without freeing it, so an open picker has to go through exabi_close
    // before it is opened again.
    ex = exabi_t{};
    ex.open = true;
    ex.row_index = ex.row_id = -1;
    const bool w = camp_wide != 0;
    ex.pics[0] = tex_load("CID_ABIEX_SORT");
    ex.pics[1] = tex_load(w ? "CID_ABIEX_BG_W" : "CID_ABIEX_BG");
    ex.pics[2] = tex_load(w ? "CID_ABI_ITA_BASE_ACT_W" : "CID_ABI_ITA_BASE_ACT");
    ex.pics[3] = tex_load("CID_VLT_MENU_ITEM_SORT_BG1");
    for (int k = 0; k < 5; ++k) {
        char label[32];
        std::snprintf(label, sizeof label, "CID_ABI_ITA_BASE_%d", k);
        ex.badge_tex[k] = tex_load(label);
    }
    ex.text = rend_new(512, 1024, "r_exabi");
    if (ex.text) {
        ex.text->owner = &ex;
        ex.text->draw_cb = exabi_row_cb;
        ex.text->dirty = 1;
    }
    camp_put(ex.text_spr, ex.text ? ex.text->slot : nullptr, w ? 274 : 320, 108, 0, 0, 512, 620, 24);
    ex.backdrop = spr_new();
    if (ex.backdrop) {
        // No picture, just a black quad. Its priority 19 is the lowest here: plates 21, overlays
        // and cursor 22, faces and badges 23, text and the tabs' ground 24, tabs 26.
        spr_set(ex.backdrop, nullptr, w ? 274 : 320, 110, 0, 0, w ? 390 : 344, 594, 19);
        ex.backdrop->colour = {0, 0, 0, 255};
        ex.backdrop->visible = 1;
    }
    exabi_filter_set(exabi_filter);
}

int exabi_main()
{
    if (!ex.open)
        return -1;
    if (ex.bar_on) {
        // The bar is served first, and a move or a drag ends the frame, so the same press cannot
        // also pick a row or a tab.
        const int r = tate_bar_ctrl(&ex.bar, 0, 0, 1, 0);
        if (r == TATE_BAR_MOVED) {
            if (camp_scroll_sound_step(g_BtnHold))
                camp_se(0);
            exabi_pos[exabi_filter & 3] = ex.bar.pos;
            win_build();
            // With keys in use the rebuilt rows need their focus put back; the mouse finds its row
            // by itself.
            if (g_KeyInputMode)
                exabi_focus_restore();
            return 0;
        }
        if (r == TATE_BAR_DRAGGING || ex.bar.dragging)
            return 0;
    }
    if (g_KeyInputMode && (g_BtnRepeat & (GAME_BTN_5 | GAME_BTN_6))) {
        const int to = exabi_tab_step(exabi_filter, (g_BtnRepeat & GAME_BTN_5) ? -1 : 1);
        // At either end of the tabs the step gives -1 and the frame goes on as usual, without a
        // sound.
        if (to >= 0) {
            camp_se(0);
            exabi_filter_set(to);
            exabi_focus_restore();
            return 0;
        }
    }
    const hit_data* tab = ex.tabs ? hit_click_cur(ex.tabs) : nullptr;
    if (tab && (g_BtnTrigger & BTN_DECIDE)) {
        camp_se(0);
        exabi_filter_set(int(tab->hit_id));
        return 0;
    }
    if (g_BtnTrigger & BTN_CANCEL)
        return -1;
    const hit_data* cur = ex.rows ? hit_click_cur(ex.rows) : nullptr;
    // Kept each frame, because exabi_focus_restore needs the row after the group it came from is
    // gone.
    ex.row_index = cur ? int(cur->value[1]) : -1;
    ex.row_id = cur ? int(cur->hit_id) : -1;
    menu_hide(ex.cursor);
    if (cur)
        camp_put(ex.cursor, ex.pics[2], cur->x - 4, cur->y, 0, 0, camp_wide != 0 ? 374 : 328, 60, 22);
    if (cur && (g_BtnTrigger & BTN_DECIDE)) {
        camp_se(0);
        exabi_choose(int(cur->hit_id));
        return 1;
    }
    return 0;
}

// Writes straight into the current party row; without one nothing changes. The "none" entry
// arrives as id 1 and is passed on like any other, and party_ex_fix runs on the row after the
// change.
void exabi_choose(int id)
{
    party_rec* p = party_cur_get();
    if (!p)
        return;
    const int slot = camp_work ? camp_work->exabi_slot : 0;
    party_ex_set(*p, slot, id);
    party_ex_fix(*p);
}

void exabi_close()
{
    if (!ex.open)
        return;
    for (tex_slot* t : ex.pics)
        tex_free(t);
    for (tex_slot* t : ex.badge_tex)
        tex_free(t);
    for (auto* arr : {&ex.plate, &ex.overlay, &ex.face, &ex.badge})
        for (spr_entry*& e : *arr)
            menu_spr_drop(e);
    for (spr_entry*& e : ex.tab)
        menu_spr_drop(e);
    for (spr_entry** e : {&ex.tab_bg, &ex.cursor, &ex.text_spr})
        menu_spr_drop(*e);
    // The text object is not freed here but marked for release.
    if (ex.text)
        ex.text->release = 2;
    spr_clear(ex.backdrop);
    free_group(ex.rows);
    free_group(ex.tabs);
    if (ex.bar_on)
        tate_bar_free(&ex.bar);
    // Clears the handles just given back and the open flag, so a second close returns at once and
    // exabi_main answers -1.
    ex = exabi_t{};
}
