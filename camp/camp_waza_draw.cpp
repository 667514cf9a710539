// The abilities page's pictures: the row texts, buttons and pips, the
// character card, the name plate and variant tab, the currency labels, the
// allocation points, and the hero's panel.
#include "camp/camp_waza_draw.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "camp/camp_common.h"
#include "camp/camp_cost.h"
#include "camp/camp_rows.h"
#include "camp/camp_shell.h"
#include "camp/camp_waza.h"
#include "flow/chr_prog.h"
#include "flow/chr_rec.h"
#include "flow/item.h"
#include "flow/save.h"
#include "menus/progress.h"

namespace {

// The text target covers the rows' part of the screen from x 256.
constexpr int TEXT_X = 256, TEXT_W = 1024, TEXT_H = 1024;
// Also the cap on what is drawn: row_pics shows ten pips for a row whose maximum is higher, while
// the pending level itself is not limited here.
constexpr int PIPS = 10;

// Everything the page's pictures own, one instance for the page. The drawing calls keep their
// sprites here and hide and reuse them on the next call, so each one starts by hiding what it may
// not draw again.
struct waza_draw_t {
    tex_slot* name_tex;     // CID_ABI_NAKAMA_NAME
    tex_slot* pb_tex;       // CID_ABI_NAKAMA_PB
    tex_slot* pa_tex;       // CID_ABI_NAKAMA_PA
    tex_slot* kaz_tex;      // CID_ABI_ITA_NAKAMA_KAZ
    tex_slot* frame_tex[7]; // card frames A1 B1 C1 OFF A2 B2 C2
    tex_slot* stand_tex;    // the card's stand picture
    tex_slot* bg2_tex;      // the hero's second background
    rend_obj* text;
    spr_entry* text_spr;
    spr_entry* minus[CAMP_ROWS_MAX];
    spr_entry* plus[CAMP_ROWS_MAX];
    spr_entry* pip[CAMP_ROWS_MAX][PIPS];
    spr_entry* strip[CAMP_ROWS_MAX];  // the hero's job rows' grounds
    spr_entry* card[3];
    spr_entry* stone[16];
    spr_entry* clear[4];
    spr_entry* name;
    spr_entry* tab;
    spr_entry* label[3];
    spr_entry* unit[3];
    spr_entry* alloc[8];
    spr_entry* plate[3];
    spr_entry* caption[3];
    spr_entry* bg2;
    spr_entry* values[5][7];
    spr_entry* values_icon;
    spr_entry* values_plate;
    spr_entry* job_hi;
    spr_entry* button_hi;
    spr_entry* row_hi;
};
waza_draw_t dr;

// The order is relied on by camp_waza_card_draw: frame kind k takes entry k for the first frame
// picture and entry 4 + k for the second. Kind 1 uses B1 (1) and B2 (5); kind 3, OFF, has no
// second picture.
const char* const frame_labels[7] = {"CID_CHR_WAKU_TATE_A1", "CID_CHR_WAKU_TATE_B1", "CID_CHR_WAKU_TATE_C1",
                                     "CID_CHR_WAKU_TATE_OFF", "CID_CHR_WAKU_TATE_A2", "CID_CHR_WAKU_TATE_B2",
                                     "CID_CHR_WAKU_TATE_C2"};

bool wide() { return camp_wide != 0; }

// The screen place of a row (wide layouts move parameters 1..5; the hero's
// rows move up with the second area).
void row_place(int row_id, int& x, int& y)
{
    // Both row_pics and waza_row_texts take their place from here, so a row's buttons, pips and
    // text shift together.
    const para_row_pos pos = para_row_tbl(row_id);
    x = pos.x + (wide() && row_id >= 13 && row_id <= 17 ? 17 : 0);
    y = pos.y - (row_id >= 29 && camp_v2 ? 23 : 0);
}

// Reads a 32-bit value at a byte offset of the record. memcpy keeps this free of alignment and
// aliasing trouble; the offset must leave four bytes inside chr_rec.
int disp_value(const chr_rec& a, int byte)
{
    int32_t v = 0;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&a) + byte, sizeof v);
    return v;
}

// The texts of one row (all from the after copy; n the level with the
// pending steps), at the row's screen place (x, y).
void row_text(std::vector<waza_row_text>& out, int row_id, int p, int n, int x, int y)
{
    const chr_rec& a = camp_rec_after;
    char t[128] = "";
    // The buffer t is refilled between calls (see the loop for parameter 2), so each entry needs
    // its own copy of the text.
    const auto put = [&](const char* text, int tx, int ty) { out.push_back({text, tx, ty, 75}); };
    // Hero job rows return before the switch, whatever p is. The price is spelled out in the
    // offer's text, so a change of JOB_PRICE has to be made there as well.
    if (row_id >= 29) {
        // The job's name heads its row, as the purchase dialog names it,
        // at full size: it is what the row is about.
        out.push_back({camp_item_name(camp_row_job(row_id)), x, y + 4, 100});
        // The offer at the name's size: at the small scale its glyphs stood
        // apart on the row's dark ground and read as loose marks.
        if (!abi_bought_chk(p))
            out.push_back({"　５００ＱＰで購入する", x + 152, y + 4, 100});
        return;
    }
    switch (p) {
    case 1:
        fullwidth_num_cat(t, a.base[0], 6);
        std::strcat(t, "点");
        put(t, x + 102, y + 3);
        return;
    case 2:
        // Ranks count from 1 while levels count from 0: with n = 3 the row reads rank 4. n
        // includes the pending steps, so the rank moves before anything is paid.
        std::strcpy(t, "　ランク");
        fullwidth_num_cat(t, n + 1, 2);
        std::strcat(t, "　");
        put(t, x + 102, y + 3);
        // Four more values stand under the rank, 25 apart: at y + 28, 53, 78 and 103. The number
        // is appended to t, so t must be emptied on each turn or the values would run together.
        for (int i = 1; i <= 4; ++i) {
            t[0] = 0;
            fullwidth_num_cat(t, a.base[i], 6);
            std::strcat(t, "　");
            put(t, x + 102, y + 3 + 25 * i);
        }
        return;
    case 3:
    case 4:
    case 5:
    case 6:
        // Parameters 3 and 4 read base[14] and base[13], in that crossed order. Parameter 5 counts
        // from 1 and parameter 6 from 0: with n = 2 they show 3 and 2.
        fullwidth_num_cat(t, p == 3 ? a.base[14] : p == 4 ? a.base[13] : p == 5 ? n + 1 : n, 6);
        std::strcat(t, "　");
        put(t, x + 102, y + 3);
        return;
    default:
        break;
    }
    if (p >= 7 && p <= 10) {
        // Four consecutive 32-bit values: parameter 7 reads byte 53900, parameter 10 byte 53912.
        // These offsets are tied to the layout of chr_rec, so moving its fields breaks them
        // without a compile error.
        fullwidth_num_cat(t, disp_value(a, 53900 + 4 * (p - 7)), 4);
        std::strcat(t, "　");
        put(t, x + 112, y + 4);
    } else if (p >= 11 && p <= 13) {
        // Three more values in the same way, bytes 53852, 53856 and 53860 for parameters 11 to 13.
        // A parameter outside 1..16 adds no text.
        fullwidth_num_cat(t, disp_value(a, 53852 + 4 * (p - 11)), 4);
        std::strcat(t, "枚");
        put(t, x + 112, y + 4);
    } else if (p >= 14 && p <= 16) {
        chr_para_text(&a, p, t);
        put(t, x + 80, y + 4);
    }
}

// Draw callback of the text target, set in waza_draw_init. It rebuilds the texts from the current
// rows on each run, so setting dirty is enough to refresh them.
void rows_text_cb(rend_obj* o)
{
    // camp_text_clear runs first, even when camp_work is null.
    if (!camp_text_clear(o) || !camp_work)
        return;
    const camp_rows_t& r = camp_work->rows;
    // Row texts carry screen places, and the target starts at screen x 256, so TEXT_X is taken
    // off: a text at x 358 lands at 102. The y needs no shift, as the target starts at the top.
    for (int i = 0; i < r.count && i < CAMP_ROWS_MAX; ++i)
        for (const waza_row_text& t : waza_row_texts(r.id[i]))
            camp_text_run(o, t.text.c_str(), t.x - TEXT_X, t.y, {20, 16, 16, t.scale});
}

// The row's text is not touched here; it lives in the text target and changes when that is
// redrawn.
void row_hide(int i)
{
    menu_hide(dr.strip[i]);
    menu_hide(dr.minus[i]);
    menu_hide(dr.plus[i]);
    camp_hide_all(dr.pip[i]);
}

// Buttons and pips of row i: starting-value pips, owned, pending (another
// cell on allocation rows), then empty ones up to the maximum.
void row_pics(int i)
{
    const camp_rows_t& r = camp_work->rows;
    const int id = r.id[i];
    const int s = para_row_tbl(id).slot;
    // Hiding first lets the early returns below, and a smaller maximum, leave no pictures of the
    // row that stood at this index before.
    row_hide(i);
    // A negative slot has no entry in the rows' arrays, so it must be caught before r.para[s] is
    // read. Row 18 gets no buttons or pips either way.
    if (s < 0 || id == 18)
        return;
    const int p = r.para[s];
    int x = 0, y = 0;
    row_place(id, x, y);
    if (id >= 29) {
        // A job row lies on a dark ground as wide as its hit row, so the
        // list reads as one whatever the backgrounds under it.
        const bool narrow = camp_v2 != 0 || wide();
        // Both widths end at the same right edge: 436 + 412 and 390 + 458 are 848. A job not yet
        // bought keeps this ground but gets no buttons or pips.
        camp_quad(dr.strip[i], narrow ? 436 : 390, y, narrow ? 412 : 458, 24, 24, 28, 48, 208, 10);
        if (!abi_bought_chk(p))
            return;
    }
    const bool alloc = id >= 19 && id <= 28;
    const int bx = alloc ? 261 : 216;
    camp_put(dr.minus[i], dr.kaz_tex, x + bx, y + 2, 0, 0, 14, 19, 13);
    camp_put(dr.plus[i], dr.kaz_tex, x + bx + 16, y + 2, 16, 0, 14, 19, 13);
    // On allocation rows the paid value is the starting value.
    const int cur = r.cur[s], n = cur + r.pend[s];
    // On allocation rows with parameters up to 13 the paid pips take the starting-value cell.
    // Allocation rows with a higher parameter show them as owned, but still use the allocation
    // cell for pending ones.
    const int start = alloc && p <= 13 ? cur : 0;
    const int top = r.max[s] < PIPS ? r.max[s] : PIPS;
    // With cur 3, pend 2 and max 10, an allocation row of parameter 8 gets pips 0..2 from u 48,
    // 3..4 from u 64 and 5..9 from u 0. A plain row with the same numbers uses 16, 32 and 0.
    for (int k = 0; k < top; ++k) {
        int u = 0;
        if (k < start)
            u = 48;
        else if (k < cur)
            u = 16;
        else if (k < n)
            u = alloc ? 64 : 32;
        camp_put(dr.pip[i][k], dr.kaz_tex, x + bx + 32 + 9 * k, y + 2, u, 32, 8, 19, 13);
    }
}

// The hero's base[0] to base[4] as right-hand digit lines, 18 apart. The place depends on camp_v2,
// and the plate is drawn only with it.
void hero_values(const chr_rec& a)
{
    const bool ext = camp_v2 != 0;
    const int ones = ext ? 985 : 510, y0 = ext ? 618 : 558;
    for (int i = 0; i < 5; ++i) {
        // These sprites are made here on first use, before camp_digits_v is handed the line of
        // seven.
        for (spr_entry*& s : dr.values[i])
            if (!s)
                s = spr_new();
        camp_digits_v(dr.values[i], 7, camp_work->pt_tex, a.base[i], ones, y0 + 18 * i, 32, 24, 16, 22, 12, 13);
    }
    camp_put(dr.values_icon, camp_work->pt_tex, ones + 12, y0, 32, 240, 24, 22, 13);
    if (ext)
        camp_put(dr.values_plate, camp_work->pt_tex, 866, 611, 64, 0, 180, 120, 12);
}

void values_hide()
{
    for (auto& line : dr.values)
        camp_hide_all(line);
    menu_hide(dr.values_icon);
    menu_hide(dr.values_plate);
}

}  // namespace

// Works from camp_work and camp_rec_after at the time of the call, so the list is already out of
// date after the next step. Rows 1 and 2, rows without a slot and a page without work data give an
// empty list.
std::vector<waza_row_text> waza_row_texts(int row_id)
{
    std::vector<waza_row_text> out;
    const int s = para_row_tbl(row_id).slot;
    if (!camp_work || s < 0 || row_id <= 2)
        return out;
    const camp_rows_t& r = camp_work->rows;
    int x = 0, y = 0;
    row_place(row_id, x, y);
    row_text(out, row_id, r.para[s], r.cur[s] + r.pend[s], x, y);
    return out;
}

void waza_draw_init()
{
    // Overwrites the old pointers without releasing them, so waza_draw_free must come before a
    // second init.
    dr = waza_draw_t{};
    dr.name_tex = tex_load("CID_ABI_NAKAMA_NAME");
    dr.pb_tex = tex_load("CID_ABI_NAKAMA_PB");
    dr.pa_tex = tex_load("CID_ABI_NAKAMA_PA");
    dr.kaz_tex = tex_load("CID_ABI_ITA_NAKAMA_KAZ");
    for (int k = 0; k < 7; ++k)
        dr.frame_tex[k] = tex_load(frame_labels[k]);
    // Chosen once, with the wide layout taking precedence over camp_v2. A change of either while
    // the page is open does not change this picture.
    dr.bg2_tex = tex_load(wide() ? "CID_MENU_BG_DW2" : camp_v2 ? "CID_MENU_BG_DV2" : "CID_MENU_BG_D2");
    dr.text = rend_new(TEXT_W, TEXT_H, "rabi");
    // The target may be missing; the sprite is then put with a null texture and later refreshes
    // skip the text.
    if (dr.text) {
        dr.text->owner = &dr;
        dr.text->draw_cb = rows_text_cb;
        dr.text->dirty = 1;
    }
    // The target is 1024 high but the sprite shows its upper 720.
    camp_put(dr.text_spr, dr.text ? dr.text->slot : nullptr, TEXT_X, 0, 0, 0, TEXT_W, 720, 12);
}

void waza_rows_draw()
{
    if (!camp_work)
        return;
    const camp_rows_t& r = camp_work->rows;
    // Runs over every possible row, not just r.count, so rows left from a longer list are hidden.
    for (int i = 0; i < CAMP_ROWS_MAX; ++i) {
        if (i < r.count)
            row_pics(i);
        else
            row_hide(i);
    }
    // The texts show pending levels and the after copy, so they must be redrawn along with the
    // pips. Call this after either changes.
    if (dr.text)
        dr.text->dirty = 1;
}

// Draws the card of character c, or just clears it when c is 0 or less. The marks and stones come
// from camp_rec_after, not from c, so that copy must already hold c's record.
void camp_waza_card_draw(int c)
{
    for (spr_entry* s : dr.card)
        menu_hide(s);
    camp_hide_all(dr.stone);
    camp_hide_all(dr.clear);
    // The stand picture is the one texture here that changes with the character. Its sprite is
    // hidden above before the old texture goes.
    tex_free(dr.stand_tex);
    dr.stand_tex = nullptr;
    if (c <= 0 || !camp_work)
        return;
    const bool hero = hero_id_chk(c);
    if (hero) {
        // The hero's stand picture stands on its own at (430, 40).
        dr.stand_tex = camp_chr_pic_load("CID_CHR_STAND_", c);
        if (spr_entry* s = camp_put(dr.card[1], dr.stand_tex, 430, 40, 0, 0, 0, 0, 7))
            spr_tex_fit(s);
        return;
    }
    const int x = wide() ? 422 : 376, y = 102;
    // An unknown kind falls back to 0, which keeps both frame_tex indexes, kind and 4 + kind,
    // inside the seven entries.
    int kind = camp_frame_kind(c);
    if (kind < 0 || kind > 3)
        kind = 0;
    camp_put(dr.card[0], dr.frame_tex[kind], x, y, 0, 0, 256, 512, 9);
    dr.stand_tex = camp_chr_pic_load("CID_CHR_TATE_", c);
    camp_put(dr.card[1], dr.stand_tex, x, y, 0, 0, 256, 512, 9);
    if (kind < 3)
        camp_put(dr.card[2], dr.frame_tex[4 + kind], x, y, 0, 0, 256, 512, 9);
    // The clear marks by difficulty (the fourth once EXPERT is open).
    const int marks = expert_chk() ? 4 : 3;
    // The marks are cap_bytes 6 to 9, one byte per difficulty; any value but zero picks the second
    // cell. Three marks stand 24 apart from x + 58, four stand 20 apart from x + 56.
    const uint8_t* mark = camp_rec_after.cap_bytes + 6;
    for (int d = 0; d < marks; ++d)
        camp_put(dr.clear[d], camp_work->kizuna_tex, x + (marks == 4 ? 56 + 20 * d : 58 + 24 * d), y + 288, 0,
                 mark[d] ? 88 : 64, 24, 24, 10);
    camp_stone st[16];
    const int n = camp_stones(int(camp_rec_after.bond_lv), 10, x + 46, y + 323, st);
    for (int i = 0; i < n && i < 16; ++i)
        if (spr_entry* s = camp_put(dr.stone[i], camp_work->kizuna_tex, st[i].x, st[i].y, st[i].u, st[i].v,
                                    st[i].w, st[i].h, 10)) {
            // st[i].w and h choose the texture cell; the size on screen is set afterwards, as it
            // may differ from the cell.
            s->w = st[i].size;
            s->h = st[i].size;
        }
}

// For a hero the five values take the place of the name and tab. Both sets are hidden first, so
// switching between a hero and a companion leaves neither behind.
void waza_name_draw(int c)
{
    menu_hide(dr.name);
    menu_hide(dr.tab);
    values_hide();
    if (c <= 0 || !camp_work)
        return;
    if (hero_id_chk(c)) {
        hero_values(camp_rec_after);
        return;
    }
    int u = 0, v = 0;
    if (camp_name_cell(c, 256, 24, u, v))
        camp_put(dr.name, dr.name_tex, wide() ? 417 : 371, 360, u, v, 180, 23, 11);
    const chr_rec* rec = chr_rec_get(c);
    // A character without a record is shown as variant 0. Variants 0..3 use the cells at v 288,
    // 320, 352 and 384; another number leaves the tab hidden.
    const int variant = rec ? int(rec->job_idx) : 0;
    if (variant >= 0 && variant <= 3)
        camp_put(dr.tab, dr.pb_tex, 911, 119, 0, 32 * (variant + 9), 450, 32, 11);
}

void waza_labels_draw(int c, int x, int y0)
{
    for (int k = 0; k < 3; ++k) {
        menu_hide(dr.label[k]);
        menu_hide(dr.unit[k]);
        menu_hide(dr.plate[k]);
        menu_hide(dr.caption[k]);
    }
    camp_hide_all(dr.alloc);
    menu_hide(dr.bg2);
    if (c <= 0 || !camp_work)
        return;
    const bool hero = hero_id_chk(c);
    if (hero)
        camp_put(dr.bg2, dr.bg2_tex, 0, 0, 0, 0, 1024, 576, 1);
    for (int k = 0; k < 3; ++k) {
        const int y = y0 + 24 * k;
        camp_put(dr.label[k], dr.pb_tex, x, y, 0, 160 + 32 * k, 106, 24, 16);
        camp_put(dr.unit[k], dr.pb_tex, x + 132, y, hero ? 224 : 176, 128, 44, 24, 16);
    }
    // The pay, clear and reset plates with their captions.
    const bool w = wide();
    const bool ext = camp_v2 != 0;
    struct place {
        int x, y;
    };
    // The order of the entries picks the captions below (v 48, 96, 144): pay, clear, reset. A hero
    // fills two of the three, so the reset plate stays hidden.
    place at[3];
    int n = 0;
    if (hero) {
        at[n++] = {ext ? (w ? 712 : 704) : (w ? 728 : 720), ext ? 633 : 403};
        at[n++] = {ext ? (w ? 712 : 704) : (w ? 728 : 720), ext ? 674 : 444};
    } else {
        at[n++] = {w ? 760 : 752, 381};
        at[n++] = {w ? 760 : 752, 422};
        at[n++] = {1120, 414};
    }
    for (int k = 0; k < n; ++k) {
        camp_put(dr.plate[k], dr.pa_tex, at[k].x, at[k].y, 0, 0, 186, 46, 12);
        camp_put(dr.caption[k], dr.pa_tex, at[k].x, at[k].y, 0, 48 * (k + 1), 186, 46, 13);
    }
    if (hero)
        return;
    // The allocation points: label, used, a slash and the points there are.
    const chr_rec& a = camp_rec_after;
    // The eight sprites are just enough: one label, three digits, the slash and three digits. This
    // rests on the clamp to 999 in number.
    camp_put(dr.alloc[0], dr.pb_tex, 932, 420, 176, 96, 32, 24, 16);
    int cx = 964;
    // Moves cx and slot on as it goes, so the next call continues where this one ended. Used 12 of
    // 40 puts digits at 964 and 976, the slash at 988 and digits at 1000 and 1012.
    auto number = [&](int value, int& slot) {
        char digits[12];
        std::snprintf(digits, sizeof digits, "%d", value < 0 ? 0 : value > 999 ? 999 : value);
        for (const char* d = digits; *d && slot < 8; ++d, cx += 12)
            camp_put(dr.alloc[slot++], dr.pb_tex, cx, 420, 16 * (*d - '0'), 96, 16, 24, 16);
    };
    int slot = 1;
    number(int(a.job_pt_used), slot);
    if (slot < 8) {
        camp_put(dr.alloc[slot++], dr.pb_tex, cx, 420, 16 * 13, 96, 16, 24, 16);
        cx += 12;
    }
    number(int(a.job_pt_total), slot);
}

// A width of 0 or less only removes the highlight. Otherwise the 114 by 32 cell is stretched to w
// by h.
void waza_job_hilite(int x, int y, int w, int h)
{
    menu_hide(dr.job_hi);
    if (w > 0 && camp_work)
        if (spr_entry* s = camp_put(dr.job_hi, camp_work->hit_tex, x, y, 0, 160, 114, 32, 11)) {
            s->w = w;
            s->h = h;
        }
}

// Ids 15..17 and 40..43 have cells of different sizes; another id just clears the highlight.
void waza_button_hilite(int id, int x, int y)
{
    menu_hide(dr.button_hi);
    if (!camp_work)
        return;
    if (id >= 15 && id <= 17)
        camp_put(dr.button_hi, camp_work->hit_tex, x, y, 0, 48, 150, 32, 18);
    else if (id >= 40 && id <= 43)
        camp_put(dr.button_hi, camp_work->hit_tex, x, y, 0, 160, 80, 26, 18);
}

void waza_row_hilite(int kind, int x, int y, int w, int h)
{
    menu_hide(dr.row_hi);
    if (kind == 1 || kind == 2) {
        // Kinds 1 and 2 share this sprite with kind 10, which tints it red, so the colour must be
        // set back to white.
        if (spr_entry* s = camp_put(dr.row_hi, dr.kaz_tex, x, y, kind == 1 ? 32 : 48, 0, 16, 24, 18))
            s->colour = {255, 255, 255, 255};
    } else if (kind == 10) {
        // Kind 10 is a plain red block without a texture, and the only kind that uses w and h.
        if (spr_entry* s = camp_put(dr.row_hi, nullptr, x, y, 0, 0, w, h, 18))
            s->colour = {255, 0, 0, 192};
    }
}

// Drops the sprites before freeing the textures they show. Safe to call init again afterwards, as
// nothing is left held in dr.
void waza_draw_free()
{
    for (spr_entry*& s : dr.strip)
        menu_spr_drop(s);
    for (spr_entry*& s : dr.minus)
        menu_spr_drop(s);
    for (spr_entry*& s : dr.plus)
        menu_spr_drop(s);
    for (auto& line : dr.pip)
        for (spr_entry*& s : line)
            menu_spr_drop(s);
    for (auto& line : dr.values)
        for (spr_entry*& s : line)
            menu_spr_drop(s);
    for (auto* arr : {&dr.card, &dr.label, &dr.unit, &dr.plate, &dr.caption})
        for (spr_entry*& s : *arr)
            menu_spr_drop(s);
    for (spr_entry*& s : dr.stone)
        menu_spr_drop(s);
    for (spr_entry*& s : dr.clear)
        menu_spr_drop(s);
    for (spr_entry*& s : dr.alloc)
        menu_spr_drop(s);
    for (spr_entry** s : {&dr.text_spr, &dr.name, &dr.tab, &dr.bg2, &dr.values_icon, &dr.values_plate, &dr.job_hi,
                          &dr.button_hi, &dr.row_hi})
        menu_spr_drop(*s);
    // The target is not deleted here, only marked for release.
    if (dr.text)
        dr.text->release = 2;
    // Only textures loaded by this code are freed. The pt, kizuna and hit textures belong to
    // camp_work and are left alone.
    for (tex_slot* t : {dr.name_tex, dr.pb_tex, dr.pa_tex, dr.kaz_tex, dr.stand_tex, dr.bg2_tex})
        tex_free(t);
    for (tex_slot* t : dr.frame_tex)
        tex_free(t);
    // Clears the pointers, so none of the dropped sprites or freed textures can be reached through
    // dr.
    dr = waza_draw_t{};
}
