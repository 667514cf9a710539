// The seal choice panel of the seal slots page: the candidate seals of one
// slot in a scrolled list under five filter tabs, the embers and QP boxes
// previewing the hovered seal's price, buying through the camp's cost
// dialog, and putting a bought seal back into its slot.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/hit.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/tate_bar.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "camp/camp_common.h"
#include "camp/camp_cost.h"
#include "camp/camp_shell.h"
#include "camp/camp_sirei.h"
#include "camp/camp_sirei_tbl.h"
#include "flow/chr_make.h"
#include "flow/gameflag_rec.h"
#include "flow/job.h"
#include "flow/save.h"
#include "platform/input_words.h"

namespace {

// Runs the seal choice panel as one shared state, sp, that lives across openings. The page sets
// the target slot and character, opens the panel, and then calls the per-frame function until it
// returns -1. Candidates are filtered into a flat list, and a window of nine rows over it becomes
// hit buttons, sprites and text drawn by a render callback. A click on a bought seal equips it
// directly, while an unbought one goes through the cost dialog by way of the step counter. A
// change of filter, equipped seal or purchase rebuilds the list, rows and bar together.
constexpr int LIST_X = 4, LIST_Y = 92, ROW_W = 387, ROW_H = 60, BG_W = 370, BG_H = 62;
constexpr int TAB_X = 4, TAB_Y = 62, TAB_STEP = 79;
// Filter value of each tab from left to right: the leftmost tab is 4 (all seals), then come
// filters 0 to 3. A tab's position and its filter value therefore differ, and code that steps
// between tabs must search this table.
constexpr int TAB_VALUES[5] = {4, 0, 1, 2, 3};
constexpr int BOX_X[2] = {16, 216};
constexpr int LINE_Y[3] = {644, 668, 692};
constexpr int DIGITS = 8;
constexpr uint32_t GAME_BTN_5 = 0x100000, GAME_BTN_6 = 0x200000;  // in the repeat word

struct sirusi_t {
    bool open;
    int slot = -1;
    int chr;
    // Filter, remembered rows and cursor are not cleared on closing, so the next opening resumes
    // with them; only sirusi_reset puts them back.
    int filter = SEAL_FILTER_ALL;
    // First shown row per filter value. It is shared by all slots and characters, so a remembered
    // row can lie beyond a shorter list; first_fix corrects that.
    int remembered[5];
    // List index of the row last pointed at, not its place on the screen, so it still names the
    // same entry after a scroll. -1 before any row was pointed at.
    int cursor = -1;
    int count;
    int list[SIRUSI_LIST_MAX];
    // List index of the top row. Screen row r shows list[first + r].
    int first;
    // Seal under the pointer, whose price the money boxes preview. Both -1 and 0 mean none.
    int hover = -1;
    // 0 browsing, 1 open the cost dialog, 2 wait for its answer, 3 rebuild after it closed.
    int step;
    // Seal being bought, fixed when the player decides on it and read by steps 1 and 2.
    int pending;
    int money[2][3];
    char text[SIRUSI_ROWS][96];
    int status[SIRUSI_ROWS];

    hit_mas* rows;   // "SKGL"
    hit_mas* tabs;   // "SKGT"
    tate_bar* bar;
    rend_obj* obj;
    tex_slot* bg_tex;     // CID_MENU_BG_SIRUSI
    tex_slot* name_tex;   // CID_SIRUSI_ITA_NAME
    tex_slot* row_tex;    // CID_SIRUSI_BG
    tex_slot* act_tex;    // CID_SIRUSI_ITA_BASE_ACT
    tex_slot* sort_tex;   // CID_SIRUSI_SORT
    tex_slot* sort_act;   // CID_SIRUSI_SORT_ACT
    tex_slot* sort_bg;    // CID_VLT_MENU_ITEM_SORT_BG1
    tex_slot* pb_tex;     // CID_ABI_NAKAMA_PB
    spr_entry* bg;
    spr_entry* title;
    spr_entry* obj_spr;
    spr_entry* row_bg[SIRUSI_ROWS];
    spr_entry* cursor_spr;
    spr_entry* tab_bg;
    spr_entry* tab_pic[5];
    spr_entry* tab_cursor;
    spr_entry* label[2][3];
    spr_entry* unit[2][3];
    spr_entry* digit[2][3][DIGITS];
};
// Static storage, so the fields without an initialiser start as zero or null.
sirusi_t sp;

// Looked up on each use instead of being kept; callers must handle null.
chr_rec* edited_rec() { return chr_rec_get(sp.chr); }

// Accepts 0, although the list treats 0 as an empty entry; code that needs a real seal tests for 0
// as well.
bool seal_ok(int n) { return n >= 0 && n < SEAL_COUNT; }

// A price as five full-width digits, right-aligned, or dashes for 0.
std::string price_text(int v)
{
    static const char* const FW[10] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
    if (v <= 0)
        return "－－－－－";
    // Digits are taken from the lowest up and inserted at the front, so 120 grows as 0, 20, 120.
    // Prices above 99999 show as 99999.
    std::string digits;
    for (int x = v > 99999 ? 99999 : v; x > 0; x /= 10)
        digits.insert(0, FW[x % 10]);
    std::string out;
    for (int pad = 5 - int(digits.size() / 2); pad > 0; --pad)
        out += "　";
    return out + digits;
}

void text_run(rend_obj* o, const char* text, int x, int y, int x_step, int line_step, int chars, int scale,
              spr_rgba colour)
{
    camp_text_run(o, text, x, y,
                  camp_text_style{chars, x_step, line_step, scale, colour.r, colour.g, colour.b, colour.a});
}

// The rows' status lines and seal names, painted over the list's text.
void row_draw_cb(rend_obj* o)
{
    if (!o)
        return;
    rend_text none{};
    rend_text_draw(o, &none, 1);
    static const spr_rgba COLOUR[3] = {{0, 0, 0, 255}, {0, 255, 255, 255}, {0, 255, 0, 255}};
    for (int r = 0; r < SIRUSI_ROWS; ++r) {
        // Runs when the object is drawn, not when the list is built, so it reads the window, texts
        // and statuses left in sp. The first row without a status ends the loop.
        const int i = sp.first + r;
        if (i >= sp.count || sp.status[r] < 0)
            break;
        const int x = LIST_X, y = LIST_Y + ROW_H * r;
        text_run(o, sp.text[r], x + 10, y + 4, 13, 14, 28, 100, {0, 0, 0, 255});
        // The status doubles as the colour index: 0 black, 1 cyan, 2 green. A new status needs a
        // colour here too.
        text_run(o, sp.text[r], x + 10, y + 4, 13, 14, 28, 100, COLOUR[sp.status[r]]);
        const int n = sp.list[i];
        const int bytes = seal_name_bytes(n);
        // Longer names are squeezed to fit the row: under 50 bytes step 15 and scale 80, at 50
        // bytes step 14 and scale 75, at 52 bytes step 14 and scale 70.
        const int step = bytes < 50 ? 15 : 14;
        const int scale = bytes < 50 ? 80 : bytes == 50 ? 75 : 70;
        if (bytes < 50 || bytes == 50 || bytes == 52)
            text_run(o, seal_name(n), x + 2, y + 31, step, 16, 26, scale, {255, 255, 255, 255});
    }
}

// The shown rows' status texts.
void rows_text()
{
    const chr_rec* rec = edited_rec();
    for (int r = 0; r < SIRUSI_ROWS; ++r) {
        const int i = sp.first + r;
        // Cleared first, so rows past the end of a short list keep no text from the previous
        // window.
        sp.status[r] = -1;
        sp.text[r][0] = 0;
        if (i >= sp.count || !rec)
            continue;
        const int n = sp.list[i];
        // A nonzero answer also proves that the record exists and the slot is in range, which the
        // equip_kouka lookup below relies on.
        if (!sirusi_bought_chk(n)) {
            const seal_price p = seal_price_get(n);
            const std::string t = "必要な種火　" + price_text(p.ember) + "　　必要なＱＰ　" + price_text(p.qp);
            std::snprintf(sp.text[r], sizeof sp.text[r], "%s", t.c_str());
            sp.status[r] = 0;
        } else if (rec->equip_kouka[sp.slot] == n) {
            std::snprintf(sp.text[r], sizeof sp.text[r], "%s", "装備中");
            sp.status[r] = 1;
        } else {
            std::snprintf(sp.text[r], sizeof sp.text[r], "%s", "変更可能");
            sp.status[r] = 2;
        }
    }
}

// Number of values the top row can take, at least 1. With nine rows shown, 20 seals give 12
// positions, 0 to 11, and the last one shows entries 11 to 19.
int positions() { return sp.count - 8 > 1 ? sp.count - 8 : 1; }

// Brings the top row back into range after the list changed. With 12 positions, a first of 12
// becomes 11, while 13 or more goes back to 0. The result is stored for the current filter, so
// sp.filter and sp.count must already be up to date.
void first_fix()
{
    const int p = positions();
    if (sp.first >= p)
        sp.first = sp.first == p ? (p - 1 < 1 ? 0 : p - 1) : 0;
    sp.remembered[sp.filter] = sp.first;
}

void cursor_restore()
{
    // Only key input needs this: the rebuilt row group has lost its selection, so it is put back
    // by list index, which the rows carry as their third value.
    if (!g_KeyInputMode || !sp.rows)
        return;
    hit_sel_val3(sp.rows, sp.cursor);
    hit_ctrl_focus(sp.rows);
}

// The order matters: the list length decides the valid top row, the bar takes its length and
// position from both, and the cursor can only be set on rows that exist.
void rebuild()
{
    sirusi_cand_make();
    sirusi_list_set();
    sirusi_bar_set();
    cursor_restore();
}

void money_line(int box, int line, int amount)
{
    const int x = BOX_X[box], y = LINE_Y[line];
    sp.money[box][line] = amount;
    if (spr_entry* l = camp_spr_ensure(sp.label[box][line])) {
        spr_set(l, sp.pb_tex, x, y, 0, 160 + 32 * line, 106, 24, 21);
        l->visible = 1;
    }
    if (spr_entry* u = camp_spr_ensure(sp.unit[box][line])) {
        spr_set(u, sp.pb_tex, x + 132, y, box == 0 ? 176 : 224, 128, 44, 24, 21);
        u->visible = 1;
    }
    // Every digit sprite is prepared before the amount is drawn, because the drawing call gets the
    // whole array.
    for (spr_entry*& d : sp.digit[box][line])
        camp_spr_ensure(d);
    camp_amount_draw(sp.digit[box][line], DIGITS, sp.pb_tex, amount, x + 118, y, 0, 128, 16, 24, 22);
}

void money_box(int box)
{
    // A bought seal costs nothing to put back, so it is previewed like no seal at all.
    const int n = sp.hover > 0 && !sirusi_bought_chk(sp.hover) ? sp.hover : -1;
    const seal_price p = seal_price_get(n);
    const int64_t have = save_rec ? (box == 0 ? save_rec->ember : save_rec->qp) : 0;
    const int need = box == 0 ? p.ember : p.qp;
    money_line(box, 0, camp_money_clamp(have));
    money_line(box, 1, need);
    const int64_t left = have - need;
    money_line(box, 2, int(left < -9999999 ? -9999999 : left > 9999999 ? 9999999 : left));
}

void tab_free()
{
    camp_group_free(sp.tabs);
    for (spr_entry* s : sp.tab_pic)
        menu_hide(s);
    menu_hide(sp.tab_bg);
    menu_hide(sp.tab_cursor);
}

void list_free()
{
    camp_group_free(sp.rows);
    for (spr_entry* s : sp.row_bg)
        menu_hide(s);
    menu_hide(sp.cursor_spr);
}

void filter_take(int v)
{
    // Filter and first row must both change before the rebuild, since first_fix writes sp.first
    // into the memory of sp.filter. With the old row still in place, the new tab's remembered row
    // would be overwritten.
    sp.filter = v;
    sp.first = sp.remembered[v];
    rebuild();
}

// Carries a changed seal over to the page behind the panel: the record is recomputed first, then
// the slot names and before/after copies are made from it. Passing 1 as keep leaves the camp's row
// model alone.
void slot_rows_rebuild()
{
    camp_sirei_list_set(sp.chr, 1);
    camp_sirei_row_set(sp.chr);
    camp_money_draw();
}

}  // namespace

// Only stores the target. Nothing is redrawn, so it has to come before sirusi_open, which builds
// the candidates from the slot.
void sirusi_target_set(int slot, int chr_id)
{
    sp.slot = slot;
    sp.chr = chr_id;
}

void sirusi_reset()
{
    sp.filter = SEAL_FILTER_ALL;
    for (int& r : sp.remembered)
        r = 0;
    sp.cursor = -1;
}

bool sirusi_is_open() { return sp.open; }
int sirusi_step() { return sp.step; }
int sirusi_filter() { return sp.filter; }
int sirusi_count() { return sp.count; }
int sirusi_cand(int i) { return i >= 0 && i < sp.count ? sp.list[i] : -1; }
int sirusi_first() { return sp.first; }
int sirusi_row_status(int r) { return r >= 0 && r < SIRUSI_ROWS ? sp.status[r] : -1; }
const char* sirusi_row_text(int r) { return r >= 0 && r < SIRUSI_ROWS ? sp.text[r] : ""; }
int sirusi_money(int box, int line) { return box >= 0 && box < 2 && line >= 0 && line < 3 ? sp.money[box][line] : 0; }
hit_mas* sirusi_rows() { return sp.rows; }
hit_mas* sirusi_tabs() { return sp.tabs; }

void sirusi_scroll_to(int first)
{
    sp.first = first < 0 ? 0 : first;
    // sirusi_list_set runs first_fix, which corrects both this value and sp.first if the request
    // lies past the last position.
    sp.remembered[sp.filter] = sp.first;
    sirusi_list_set();
    if (sp.bar) {
        // The existing bar is moved instead of rebuilt, as the list length has not changed.
        sp.bar->pos = sp.first < positions() ? sp.first : positions() - 1;
        tate_bar_layout(sp.bar);
    }
    cursor_restore();
}

void sirusi_filter_set(int f)
{
    if (f < 0 || f > SEAL_FILTER_ALL)
        return;
    sp.filter = f;
    sp.first = sp.remembered[f];
    // While closed, the choice is only stored and the next opening builds the list from it.
    if (sp.open)
        rebuild();
}

int sirusi_bought_chk(int n)
{
    const chr_rec* rec = edited_rec();
    if (!rec || !seal_ok(n) || sp.slot < 0 || sp.slot >= SEAL_SLOTS)
        return 0;
    // One bit per slot: a value of 5 means bought for slots 0 and 2. The same seal in slot 1 still
    // has to be paid for.
    return (rec->seal_bought[n] >> sp.slot) & 1;
}

// Writes the slot without testing ownership or recomputing the record. Callers make sure the seal
// is bought and refresh the page afterwards.
void sirusi_equip(int n)
{
    chr_rec* rec = edited_rec();
    if (rec && seal_ok(n) && sp.slot >= 0 && sp.slot < SEAL_SLOTS)
        rec->equip_kouka[sp.slot] = n;
}

int sirusi_afford_chk(int n)
{
    if (!save_rec)
        return 0;
    const seal_price p = seal_price_get(n);
    // Both prices must be covered, and holding exactly the price is enough. Widening to 64 bits
    // avoids comparing a signed price with an unsigned amount.
    return int64_t(p.qp) <= int64_t(save_rec->qp) && int64_t(p.ember) <= int64_t(save_rec->ember) ? 1 : 0;
}

void sirusi_cand_make()
{
    if (chr_rec* r40 = chr_rec_get(40))
        chr_rec_calc(r40);
    sp.count = 0;
    const int* ids = nullptr;
    const int n = seal_cand_row(sp.slot, &ids);
    for (int i = 0; i < n && sp.count < SIRUSI_LIST_MAX; ++i) {
        const int id = ids[i];
        // Zero entries in the slot's table are gaps, not seals. The rest keep the table's order.
        if (id == 0)
            continue;
        // Filter 4 takes everything; for the others a negative group answer drops the seal.
        if (sp.filter != SEAL_FILTER_ALL && sirusi_group_chk(id, sp.filter) < 0)
            continue;
        sp.list[sp.count++] = id;
    }
}

void sirusi_tab_set()
{
    tab_free();
    sp.tabs = hit_new(5, nullptr);
    if (spr_entry* b = camp_spr_ensure(sp.tab_bg)) {
        spr_set(b, sp.sort_bg, TAB_X, TAB_Y, 0, 0, 5 * TAB_STEP, 24, 24);
        b->visible = sp.sort_bg ? 1 : 0;
    }
    if (!sp.tabs)
        return;
    hit_grid_set(sp.tabs, 5, 5, 1, 0, 0, "SKGT");
    for (int k = 0; k < 5; ++k) {
        const int v = TAB_VALUES[k], x = TAB_X + TAB_STEP * k;
        char name[HIT_NAME];
        std::snprintf(name, sizeof name, "SKGT_%d", k);
        // The hit id is the filter value, not the position, so a click can be passed straight to
        // filter_take. The column holds the position for the grid links.
        if (hit_data* item = hit_add(sp.tabs, nullptr, uint32_t(v), x, TAB_Y, 78, 24, name, 0, 0, 0, 0, uint32_t(v),
                                     0, 0, 0)) {
            item->column = k;
            item->row = 0;
        }
        ++sp.tabs->grid_items;
        if (spr_entry* p = camp_spr_ensure(sp.tab_pic[k])) {
            // The chosen tab uses the picture 96 further right in the texture, and the filter
            // value selects the row: filter 4 reads from 128. The tabs must therefore be rebuilt
            // whenever the filter changes.
            spr_set(p, sp.sort_tex, x, TAB_Y, v == sp.filter ? 96 : 0, 32 * v, 80, 24, 26);
            p->visible = 1;
        }
    }
    hit_grid_link(sp.tabs);
    sp.tabs->active = 1;
}

void sirusi_list_set()
{
    list_free();
    if (spr_entry* b = camp_spr_ensure(sp.bg)) {
        spr_set(b, sp.bg_tex, 0, 0, 0, 0, 400, 720, 19);
        b->visible = 1;
    }
    if (spr_entry* t = camp_spr_ensure(sp.title)) {
        spr_set(t, sp.name_tex, 4, 8, 0, 48 * (sp.slot < 0 ? 0 : sp.slot), 360, 48, 20);
        t->visible = 1;
    }
    sirusi_tab_set();
    // Must come before the row count below: it keeps first inside the list, so the count cannot
    // turn negative. An empty list gives 0 rows, and the grid is still set up with one.
    first_fix();
    const int shown = sp.count - sp.first < SIRUSI_ROWS ? sp.count - sp.first : SIRUSI_ROWS;
    sp.rows = hit_new(SIRUSI_ROWS, nullptr);
    if (sp.rows) {
        hit_grid_set(sp.rows, shown > 0 ? shown : 1, 1, shown > 0 ? shown : 1, 0, 0, "SKGL");
        for (int r = 0; r < shown; ++r) {
            const int i = sp.first + r, n = sp.list[i];
            if (n <= 0)
                continue;
            char name[HIT_NAME];
            std::snprintf(name, sizeof name, "SKGL_%d", r);
            // The values are the seal, 1 and the list index; sirusi_main reads the first as the
            // seal and the third as the cursor.
            if (hit_data* item = hit_add(sp.rows, nullptr, uint32_t(r), LIST_X, LIST_Y + ROW_H * r, ROW_W, ROW_H,
                                         name, 0, 0, 0, 0, uint32_t(n), 1, uint32_t(i), 0)) {
                item->column = 0;
                item->row = r;
            }
            ++sp.rows->grid_items;
            if (spr_entry* b = camp_spr_ensure(sp.row_bg[r])) {
                spr_set(b, sp.row_tex, LIST_X, LIST_Y + ROW_H * r, 0, 64 * sirusi_group_get(n), BG_W, BG_H, 21);
                b->visible = 1;
            }
        }
        hit_grid_link(sp.rows);
        sp.rows->active = 1;
    }
    // Has to follow first_fix, as the texts belong to the final window.
    rows_text();
    camp_rend_ensure(sp.obj, 512, 1024, "r_sirusi", &sp, row_draw_cb);
    if (spr_entry* o = camp_spr_ensure(sp.obj_spr)) {
        spr_set(o, sp.obj ? sp.obj->slot : nullptr, 0, 0, 0, 0, 512, 1024, 23);
        o->visible = sp.obj ? 1 : 0;
    }
}

void sirusi_bar_set()
{
    // The old bar goes back to the pool before the search, so its own entry can be taken again. If
    // every entry is in use, sp.bar stays null and the panel works without a bar.
    if (sp.bar) {
        tate_bar_free(sp.bar);
        sp.bar->in_use = 0;
        sp.bar = nullptr;
    }
    for (tate_bar& b : tate_bar_pool)
        if (!b.in_use) {
            sp.bar = &b;
            break;
        }
    if (!sp.bar)
        return;
    sp.bar->in_use = 1;
    tate_bar_init(sp.bar, SIRUSI_ROWS, positions(), 375, 92, 540, 25);
    sp.bar->pos = sp.first < positions() ? sp.first : positions() - 1;
    tate_bar_layout(sp.bar);
}

void sirusi_tanebi_show() { money_box(0); }
void sirusi_qp_show() { money_box(1); }

void sirusi_money_hide()
{
    for (int b = 0; b < 2; ++b)
        for (int l = 0; l < 3; ++l) {
            menu_hide(sp.label[b][l]);
            menu_hide(sp.unit[b][l]);
            for (spr_entry* d : sp.digit[b][l])
                menu_hide(d);
        }
}

void sirusi_open()
{
    job_waza_learn_all();
    sp.open = true;
    // The textures are loaded before the list is built, because the sprites made there point at
    // them.
    sp.bg_tex = tex_load("CID_MENU_BG_SIRUSI");
    sp.name_tex = tex_load("CID_SIRUSI_ITA_NAME");
    sp.row_tex = tex_load("CID_SIRUSI_BG");
    sp.act_tex = tex_load("CID_SIRUSI_ITA_BASE_ACT");
    sp.sort_tex = tex_load("CID_SIRUSI_SORT");
    sp.sort_act = tex_load("CID_SIRUSI_SORT_ACT");
    sp.sort_bg = tex_load("CID_VLT_MENU_ITEM_SORT_BG1");
    sp.pb_tex = tex_load("CID_ABI_NAKAMA_PB");
    sp.step = 0;
    sp.first = 0;
    sp.hover = -1;
    sp.first = sp.remembered[sp.filter];
    sirusi_cand_make();
    sirusi_list_set();
    sirusi_bar_set();
    sirusi_tanebi_show();
    sirusi_qp_show();
}

void sirusi_close()
{
    // The cost dialog is open only in step 2. Closing the panel then drops the purchase without
    // paying.
    if (sp.step == 2)
        camp_cost_close();
    sirusi_money_hide();
    list_free();
    tab_free();
    if (sp.bar) {
        tate_bar_free(sp.bar);
        sp.bar->in_use = 0;
        sp.bar = nullptr;
    }
    // The object is marked for release and the pointer dropped here, so the next opening does not
    // reuse it.
    if (sp.obj)
        sp.obj->release = 2;
    sp.obj = nullptr;
    for (spr_entry** s : {&sp.bg, &sp.title, &sp.obj_spr, &sp.cursor_spr, &sp.tab_bg, &sp.tab_cursor})
        spr_clear(*s);
    for (spr_entry*& s : sp.row_bg)
        spr_clear(s);
    for (spr_entry*& s : sp.tab_pic)
        spr_clear(s);
    for (int b = 0; b < 2; ++b)
        for (int l = 0; l < 3; ++l) {
            spr_clear(sp.label[b][l]);
            spr_clear(sp.unit[b][l]);
            for (spr_entry*& d : sp.digit[b][l])
                spr_clear(d);
        }
    // Textures go last, after the sprites that show them have been cleared.
    for (tex_slot** t : {&sp.bg_tex, &sp.name_tex, &sp.row_tex, &sp.act_tex, &sp.sort_tex, &sp.sort_act, &sp.sort_bg,
                         &sp.pb_tex}) {
        tex_free(*t);
        *t = nullptr;
    }
    sp.open = false;
    sp.step = 0;
    sp.hover = -1;
}

int sirusi_main()
{
    if (!sp.open || !save_rec)
        return -1;
    camp_work_t* w = camp_work;
    switch (sp.step) {
    case 1: {
        // Keeps clicks from reaching the tabs and rows behind the dialog. The rebuild in step 3
        // makes new, active groups, which is what turns input on again.
        if (sp.tabs)
            sp.tabs->active = 0;
        if (sp.rows)
            sp.rows->active = 0;
        const seal_price p = seal_price_get(sp.pending);
        if (w) {
            const int64_t em = save_rec->ember, qp = save_rec->qp;
            // Two groups of three for the dialog: held, price and remainder, embers first and then
            // QP.
            w->cost[0] = camp_money_clamp(em);
            w->cost[1] = p.ember;
            w->cost[2] = int(em - p.ember);
            w->cost[3] = camp_money_clamp(qp);
            w->cost[4] = p.qp;
            w->cost[5] = int(qp - p.qp);
            w->selected = sp.chr;
        }
        camp_cost_open(10);
        sp.step = 2;
        return 0;
    }
    case 2: {
        const int a = camp_cost_poll();
        // 0 means no answer yet, a positive answer buys, and any other closes the dialog without a
        // purchase.
        if (a == 0)
            return 0;
        camp_cost_close();
        const seal_price p = seal_price_get(sp.pending);
        chr_rec* rec = edited_rec();
        // The prices are not tested again here, but both words are
        // unsigned: money that fell below a price meanwhile buys nothing.
        if (a > 0 && rec && seal_ok(sp.pending) && save_rec->ember >= uint32_t(p.ember) &&
            save_rec->qp >= uint32_t(p.qp)) {
            save_rec->ember -= uint32_t(p.ember);
            save_rec->qp -= uint32_t(p.qp);
            // Adds this slot's bit and keeps the others: buying for slot 2 turns 1 into 5. The bit
            // is set before equipping, so the seal is already owned when the rows are rebuilt.
            rec->seal_bought[sp.pending] = uint8_t(rec->seal_bought[sp.pending] | (1u << sp.slot));
            sirusi_equip(sp.pending);
            slot_rows_rebuild();
        }
        // Reached after a refusal too, because the tabs and rows were switched off in step 1.
        sp.step = 3;
        return 0;
    }
    case 3:
        sp.step = 0;
        rebuild();
        // The boxes are redrawn even though the hovered seal may be the same: the amounts held
        // have changed, and a seal just bought no longer shows a price.
        sirusi_tanebi_show();
        sirusi_qp_show();
        return 0;
    default:
        break;
    }

    if (sp.bar) {
        const int answer = tate_bar_ctrl(sp.bar, 0, 0, 1, 0);
        if (answer == TATE_BAR_MOVED && sp.bar->pos != sp.first) {
            if (camp_scroll_sound_step(g_BtnHold))
                camp_se(0);
            sirusi_scroll_to(sp.bar->pos);
            // The rows were just replaced, so the frame ends here and input on the new ones starts
            // with the next.
            return 0;
        }
        // A drag that leaves the row and tab handling untouched for this frame, so the pointer
        // cannot pick something on its way.
        if (answer == TATE_BAR_DRAGGING)
            return 0;
    }
    // Keys: game buttons 5 and 6 step the filter tabs left and right.
    if (g_KeyInputMode && (g_BtnRepeat & (GAME_BTN_5 | GAME_BTN_6))) {
        int k = 0;
        while (k < 5 && TAB_VALUES[k] != sp.filter)
            ++k;
        // From filter 0, at position 1, button 5 leads to position 0, filter 4. Button 5 wins if
        // both are down, and a step past either end is ignored without wrapping.
        const int to = (g_BtnRepeat & GAME_BTN_5) ? k - 1 : k + 1;
        if (k < 5 && to >= 0 && to < 5) {
            camp_se(0);
            filter_take(TAB_VALUES[to]);
            return 0;
        }
    }
    const hit_data* tab = sp.tabs ? hit_click_cur(sp.tabs) : nullptr;
    if ((g_BtnTrigger & BTN_DECIDE) && tab) {
        camp_se(0);
        filter_take(int(tab->hit_id));
        return 0;
    }
    if (g_BtnTrigger & BTN_CANCEL)
        return -1;
    const hit_data* row = sp.rows ? hit_click_cur(sp.rows) : nullptr;
    const int n = row ? int(row->value[0]) : 0;
    // Kept when the pointer leaves the rows, so a later rebuild can return to the last one.
    if (row)
        sp.cursor = int(row->value[2]);
    if ((g_BtnTrigger & BTN_DECIDE) && n != 0 && seal_ok(n)) {
        // Ownership is tested before money, so a bought seal can be put back however little is
        // held.
        if (sirusi_bought_chk(n)) {
            camp_se(0);
            // Equip first, then rebuild: the rows read the new seal at once.
            sirusi_equip(n);
            rebuild();
            slot_rows_rebuild();
            return 0;
        }
        if (sirusi_afford_chk(n)) {
            sp.pending = n;
            camp_se(0);
            sp.step = 1;
            return 0;
        }
        camp_se(2);
    }
    if (spr_entry* c = camp_spr_ensure(sp.cursor_spr)) {
        if (row) {
            spr_set(c, sp.act_tex, row->x, row->y, 0, 0, ROW_W, ROW_H, 25);
            c->visible = 1;
        } else {
            c->visible = 0;
        }
    }
    // Compares with -1 read as 0, so the boxes are redrawn only when the hovered seal changes.
    // Leaving the rows clears the preview without a sound.
    if (n != (sp.hover < 0 ? 0 : sp.hover)) {
        sp.hover = n;
        if (n != 0)
            camp_se(1);
        sirusi_tanebi_show();
        sirusi_qp_show();
    }
    return 0;
}
