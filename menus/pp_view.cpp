// The partner selection's ability windows, skill plates and information
// panel.
#include "menus/pp_view.h"

#include <cstdio>
#include <cstring>

#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "flow/chr_make.h"
#include "flow/gameflag_rec.h"
#include "flow/para2.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "flow/waza_text.h"
#include "menus/menu_common.h"
#include "menus/rank_panel.h"

namespace {

// Shows what a candidate can do: skill plates in two windows, and a panel with name, stars and
// points. pp_view_build takes the sprites and pictures into one ledger, pp_view_set clears the
// view and lays it out for a character, and pp_view_free gives everything back. The skills are
// sorted into four groups, the first on the left and the other three stacked on the right. Plate
// texts are drawn later by pp_skill_text_draw, which finds its plate through the owner pointer, so
// plates live in the static v.
constexpr int STARS = 12;
constexpr int DIGITS = 8;

struct pp_view_t {
    bool built;
    menu_ledger led;
    pp_plate plate[PP_PLATES];
    int plates;
    spr_entry* win[2];
    tex_slot* win_pic[2];
    const char* win_label[2];
    // Outlives pp_view_hide, so a character without a matching right window gets the one used
    // before.
    const char* right_choice;
    spr_entry* head[4];
    tex_slot* head_pic[4];
    tex_slot* plate_pic[4];  // kinds: other, 8, 9 and 11, 12 and 13
    tex_slot* icon_pic;
    tex_slot *info_pic, *name_pic, *ten_pic, *rank_pic;
    spr_entry *info_bg, *info_mark, *info_name, *ten_label, *pts_label, *unit;
    spr_entry* star[STARS];
    spr_entry* digit[DIGITS];
    pp_view_state state;
};
pp_view_t v;

void put(spr_entry* s, tex_slot* t, int x, int y, int u, int vv, int w, int h, int prio)
{
    if (!s)
        return;
    spr_set(s, t, x, y, u, vv, w, h, prio);
    s->visible = 1;
}

int rank_now() { return save_rec ? save_rec->difficulty : 0; }

// Gives back one window's picture ahead of the rest of the ledger and hides its sprite, which
// would otherwise go on showing a freed picture.
void win_free(int k)
{
    if (v.win_pic[k])
        ledger_tex_free(v.led, v.win_pic[k]);
    v.win_pic[k] = nullptr;
    v.win_label[k] = nullptr;
    menu_hide(v.win[k]);
}

// The window pictures are loaded when needed; the earlier one in position k is released first, so
// at most two are held.
void win_show(int k, const char* label, int x)
{
    win_free(k);
    v.win_pic[k] = ledger_tex(v.led, label);
    v.win_label[k] = label;
    put(v.win[k], v.win_pic[k], x, 4, 0, 0, 1000, 576, 7);
}

void text_run(rend_obj* o, vg_font_rec* font, const char* text, int x, int y, int x_step, int line_step, int chars,
              spr_rgba colour)
{
    if (!o || !font || !text || !text[0])
        return;
    rend_text_put(o, font, x, y, x_step, line_step, chars, text, colour);
}

void info_show(int c)
{
    const int rank = rank_now();
    put(v.info_bg, v.info_pic, 978, 420, 0, 0, 426, 114, 8);
    const bool beaten = teki_beaten_any(c, rank);
    v.state.beaten_mark = !beaten;
    if (!beaten)
        put(v.info_mark, v.rank_pic, 1210, 437, 0, 106, 40, 16, 9);
    // Ids 1..40 have 32-pixel rows; the SP units 24-pixel rows at x 256.
    if (c >= 80 && c <= 107)
        put(v.info_name, v.name_pic, 978, 432, 256, 24 * (c - 80), 240, 24, 9);
    else
        put(v.info_name, v.name_pic, 978, 432, 0, 32 * c, 240, 28, 9);
    const para2_chr& m = para2_chr_get(c);
    // A rank outside 0..7 uses the first entry of the tables.
    const int r = rank >= 0 && rank < 8 ? rank : 0;
    // Held to 0..12, the number of star sprites.
    const int stars = m.cpu_val1[r] < 0 ? 0 : m.cpu_val1[r] > STARS ? STARS : m.cpu_val1[r];
    v.state.stars = stars;
    put(v.ten_label, v.ten_pic, 1000, 465, 32, 64, 48, 26, 9);
    // The stars move closer as they grow in number: 24 pixels up to 8, 20 for 9, and 18 from 10
    // on.
    const int step = stars > 9 ? 18 : stars > 8 ? 20 : 24;
    for (int i = 0; i < stars; ++i)
        put(v.star[i], v.ten_pic, 1066 + step * i, 465, 32, 96, 24, 24, 9);
    put(v.pts_label, v.ten_pic, 1000, 492, 32, 32, 48, 26, 9);
    v.state.points = m.cpu_val3[r];
    const menu_glyphs sheet{v.ten_pic, 0, 0, 0, 24, 20, 22};
    // The last digit sits at 1172, directly left of the unit at 1192. A negative value is shown as
    // 0.
    menu_digits_put(v.digit, DIGITS, sheet, uint32_t(m.cpu_val3[r] < 0 ? 0 : m.cpu_val3[r]), 1192 - 20, 495, 20, 9);
    put(v.unit, v.ten_pic, 1192, 492, 0, 240, 26, 26, 9);
}

}  // namespace

// Sorts a skill kind into window group 0..3. pp_view_set leaves out skills that get -1.
int pp_skill_group(int kind)
{
    switch (kind) {
    case 6:
    case 7:
    case 10:
        return 0;
    case 8:
        return 1;
    case 9:
    case 11:
        return 2;
    case 12:
    case 13:
        return 3;
    default:
        return -1;
    }
}

// Maps ranks 0..4 to the level whose text and numbers the plates show; other ranks give level 0.
int pp_skill_level(int rank)
{
    static const int levels[5] = {2, 5, 8, 10, 11};
    return rank >= 0 && rank < 5 ? levels[rank] : 0;
}

// Picks the right window from the sizes of groups 1, 2 and 3. Sizes 1, 2, 1 give B121; sizes 1, 1,
// 2 have no B window and fall through to A1, chosen by group 2 alone. Null means no match, and the
// caller keeps its earlier choice.
const char* pp_right_window(int b, int c, int d)
{
    if (b == 1) {
        if (c == 1 && d <= 1)
            return d == 0 ? "CID_CHRSEL_VIEW_ABI_WIN_B110" : "CID_CHRSEL_VIEW_ABI_WIN_B111";
        if (c == 2 && d <= 2)
            return d == 0 ? "CID_CHRSEL_VIEW_ABI_WIN_B120"
                 : d == 1 ? "CID_CHRSEL_VIEW_ABI_WIN_B121"
                          : "CID_CHRSEL_VIEW_ABI_WIN_B122";
    }
    if (c == 1)
        return "CID_CHRSEL_VIEW_ABI_WIN_A1";
    if (c == 2)
        return "CID_CHRSEL_VIEW_ABI_WIN_A2";
    return nullptr;
}

void pp_view_build()
{
    // Frees an earlier build first, so building twice does not lose the old ledger.
    pp_view_free();
    v.built = true;
    menu_ledger& l = v.led;
    for (pp_plate& p : v.plate) {
        p.plate = ledger_spr(l);
        p.text_spr = ledger_spr(l);
        p.text = ledger_rend(l, 256, 64, "w_vs_waza");
    }
    for (spr_entry*& s : v.win)
        s = ledger_spr(l);
    static const char* const heads[4] = {"CID_CHRSEL_VIEW_ABI_NAME_A", "CID_CHRSEL_VIEW_ABI_NAME_B",
                                         "CID_CHRSEL_VIEW_ABI_NAME_C", "CID_CHRSEL_VIEW_ABI_NAME_D"};
    static const char* const plates[4] = {"CID_ABI_ITA_VS_0", "CID_ABI_ITA_VS_3", "CID_ABI_ITA_VS_4",
                                          "CID_ABI_ITA_VS_2"};
    for (int k = 0; k < 4; ++k) {
        v.head[k] = ledger_spr(l);
        v.head_pic[k] = ledger_tex(l, heads[k]);
        v.plate_pic[k] = ledger_tex(l, plates[k]);
    }
    v.icon_pic = ledger_tex(l, "CID_ICON_SKL48");
    v.info_pic = ledger_tex(l, "CID_VS_INFO_BG");
    v.name_pic = ledger_tex(l, "CID_CHRSEL_VIEW_PARA_NAME");
    v.ten_pic = ledger_tex(l, "CID_CHRSEL_VIEW_PARA_TEN");
    v.rank_pic = ledger_tex(l, "CID_CHRSEL_VS_RANK_NAME");
    for (spr_entry** s : {&v.info_bg, &v.info_mark, &v.info_name, &v.ten_label, &v.pts_label, &v.unit})
        *s = ledger_spr(l);
    for (spr_entry*& s : v.star)
        s = ledger_spr(l);
    for (spr_entry*& s : v.digit)
        s = ledger_spr(l);
    v.right_choice = "CID_CHRSEL_VIEW_ABI_WIN_A6";
    // Marks that no character is shown.
    v.state.chr = -1;
}

void pp_view_free()
{
    if (!v.built)
        return;
    // The callbacks are detached while the text objects still exist, before the ledger frees them.
    for (pp_plate& p : v.plate)
        if (p.text)
            p.text->draw_cb = nullptr;
    ledger_free(v.led);
    v = pp_view_t{};
    v.state.chr = -1;
}

// Empties the view but keeps the sprites and shared pictures for the next character; just the two
// window pictures are released.
void pp_view_hide()
{
    if (!v.built)
        return;
    for (int k = 0; k < 2; ++k)
        win_free(k);
    for (spr_entry* s : v.head)
        menu_hide(s);
    for (pp_plate& p : v.plate) {
        menu_hide(p.plate);
        menu_hide(p.text_spr);
    }
    for (spr_entry* s : {v.info_bg, v.info_mark, v.info_name, v.ten_label, v.pts_label, v.unit})
        menu_hide(s);
    for (spr_entry* s : v.star)
        menu_hide(s);
    for (spr_entry* s : v.digit)
        menu_hide(s);
    v.plates = 0;
    const int keep_chr = -1;
    v.state = pp_view_state{};
    v.state.chr = keep_chr;
}

// Fills plate slot with a skill at the current rank's level and queues its text. Showing a skill
// also records it as seen in the save.
void pp_skill_plate_set(int slot, int x, int y, int waza_id)
{
    if (!v.built || slot < 0 || slot >= PP_PLATES)
        return;
    pp_plate& p = v.plate[slot];
    p.waza = waza_id;
    p.level = pp_skill_level(rank_now());
    // Ids past the end of waza_seen are shown but not recorded.
    if (save_rec && waza_id >= 0 && waza_id < int(sizeof save_rec->waza_seen))
        save_rec->waza_seen[waza_id] = 1;
    const int kind = para2_waza_get(waza_id).kind;
    // Follows the groups of pp_skill_group, except that kinds outside them get plate 0 instead of
    // -1.
    const int pic = kind == 8 ? 1 : kind == 9 || kind == 11 ? 2 : kind == 12 || kind == 13 ? 3 : 0;
    put(p.plate, v.plate_pic[pic], x, y, 0, 0, 213, 67, 8);
    if (p.text) {
        // The text is drawn after this call returns, so owner points at the plate in v and not at
        // a local.
        p.text->owner = &p;
        p.text->draw_cb = pp_skill_text_draw;
        p.text->dirty = 1;
        put(p.text_spr, p.text->slot, x, y, 0, 0, 256, 64, 9);
    }
}

// Draws one plate's icon, name, description and bottom line into its text object, reading the
// skill and level stored in the plate.
void pp_skill_text_draw(rend_obj* o)
{
    if (!o || !o->owner)
        return;
    const pp_plate& p = *static_cast<const pp_plate*>(o->owner);
    if (o->slot && o->slot->texture) {
        rend_text none{};
        rend_text_draw(o, &none, 1);
    }
    const para2_waza& m = para2_waza_get(p.waza);
    if (v.icon_pic) {
        spr_entry s{};
        spr_reset(&s);
        // Ten icons to a row: 23 reads x 144, y 96. A negative number takes icon 0.
        const int i = m.icon_no < 0 ? 0 : m.icon_no;
        spr_set(&s, v.icon_pic, 9, 7, 48 * (i % 10), 48 * (i / 10), 48, 48, 0);
        s.visible = 1;
        spr_draw(&s);
    }
    // Each font falls back to another one; if none is loaded, text_run skips the text.
    vg_font_rec* f12 = vg_font12w ? vg_font12w : vg_font12z;
    vg_font_rec* f10 = vg_font10 ? vg_font10 : f12;
    const spr_rgba black{0, 0, 0, 255};
    text_run(o, f12, m.name, 60, 7, 12, 12, 20, {255, 255, 255, 255});
    const char* desc = waza_setu_text(p.waza, p.level);
    text_run(o, f10, desc, 60, 23, 10, 11, 19, black);
    // The level is checked against the table size before it is used as an index.
    const int lv = p.level >= 0 && p.level < PARA2_LEVELS ? p.level : 0;
    const int interval = m.lv[lv].interval;
    char line[96];
    int x_after = 60;
    // An interval of 0 leaves out the whole entry, label included.
    if (interval != 0) {
        text_run(o, f10, "使用間隔", 60, 45, 10, 11, 24, black);
        text_run(o, f10, "：", 98, 45, 10, 11, 24, black);
        std::memset(line, 0, sizeof line);
        fullwidth_num_cat(line, interval, 0);
        // The extra one taken off leaves room for the terminator that strncat adds.
        std::strncat(line, "ターン", sizeof line - std::strlen(line) - 1);
        text_run(o, f10, line, 104, 45, 10, 11, 24, black);
        x_after = 104;
    }
    if (waza_class_get(p.waza) == 1) {
        const int x = interval != 0 ? x_after : desc && std::strlen(desc) > 76 ? 157 : 60;
        text_run(o, f10, "奥義上昇値", x, 45, 10, 11, 24, black);
        text_run(o, f10, "：", x + 48, 45, 10, 11, 24, black);
        std::memset(line, 0, sizeof line);
        // The percentage is the level plus 5, so level 8 shows 13.
        fullwidth_num_cat(line, p.level + 5, 0);
        std::strncat(line, "％", sizeof line - std::strlen(line) - 1);
        text_run(o, f10, line, x + 54, 45, 10, 11, 24, black);
    }
    if (const int turns = waza_turn_get(p.waza, p.level); turns != 0) {
        text_run(o, f10, "効果時間", 157, 45, 10, 11, 24, black);
        text_run(o, f10, "：", 195, 45, 10, 11, 24, black);
        std::memset(line, 0, sizeof line);
        fullwidth_num_cat(line, turns, 0);
        std::strncat(line, "ターン", sizeof line - std::strlen(line) - 1);
        text_run(o, f10, line, 201, 45, 10, 11, 24, black);
    }
}

// Lays out the view for character c. Everything is hidden first, so an id of 0 or less leaves it
// empty.
void pp_view_set(int c)
{
    if (!v.built)
        return;
    pp_view_hide();
    v.state.chr = c;
    if (c <= 0)
        return;
    int ids[16] = {};
    const int n = chr_waza_list_get(c, ids, rank_now());
    int group[4][16];
    int count[4] = {};
    // The groups hold 16 entries, as ids does, so this bound covers both arrays.
    for (int i = 0; i < n && i < 16; ++i) {
        const int g = pp_skill_group(para2_waza_get(ids[i]).kind);
        if (g >= 0)
            group[g][count[g]++] = ids[i];
    }
    for (int g = 0; g < 4; ++g)
        v.state.group[g] = count[g];
    // There are left windows for 1 to 6 skills. Outside that range neither window nor plates
    // appear, but the information panel below still does.
    if (count[0] >= 1 && count[0] <= 6) {
        static const char* const left[6] = {"CID_CHRSEL_VIEW_ABI_WIN_A1", "CID_CHRSEL_VIEW_ABI_WIN_A2",
                                            "CID_CHRSEL_VIEW_ABI_WIN_A3", "CID_CHRSEL_VIEW_ABI_WIN_A4",
                                            "CID_CHRSEL_VIEW_ABI_WIN_A5", "CID_CHRSEL_VIEW_ABI_WIN_A6"};
        win_show(0, left[count[0] - 1], 6);
        menu_spr_pic(v.head[0], v.head_pic[0], 6, 15, 8, 256, 20);
        int slot = 0;
        for (int k = 0; k < count[0]; ++k)
            pp_skill_plate_set(slot++, 21, 35 + 64 * k, group[0][k]);
        // Null keeps the label of an earlier character, or A6 after a build.
        if (const char* right = pp_right_window(count[1], count[2], count[3]))
            v.right_choice = right;
        win_show(1, v.right_choice, 986);
        int y = 35;
        for (int g = 1; g < 4; ++g) {
            if (count[g] == 0)
                continue;
            // The heading sits 20 pixels above its first plate. An empty group 1 leaves y at 35,
            // so group 2 then starts at the top with its heading at 15.
            menu_spr_pic(v.head[g], v.head_pic[g], 986, g == 1 ? 15 : y - 20, 8, 256, 20);
            // slot goes on from the left window, so both sides share the PP_PLATES limit.
            for (int k = 0; k < count[g] && slot < PP_PLATES; ++k) {
                pp_skill_plate_set(slot++, 1001, y, group[g][k]);
                y += 64;
            }
            // Leaves room for the next heading: one plate in group 1 ends at 99, and group 2
            // starts at 122 with its heading at 102.
            y += 23;
        }
        v.plates = slot;
    }
    // Copied after the layout, because pp_view_hide cleared the state at the start.
    v.state.plates = v.plates;
    v.state.win[0] = v.win_label[0];
    v.state.win[1] = v.win_label[1];
    info_show(c);
}

pp_view_state pp_view_get() { return v.state; }

// Null before a build or for an index out of range. The pointer leads into v, so its contents
// change with the next pp_view_set.
const pp_plate* pp_view_plate(int k) { return v.built && k >= 0 && k < PP_PLATES ? &v.plate[k] : nullptr; }
