// The skill info window.
#include "menus/waza_info.h"

#include <cstring>
#include <initializer_list>

#include <algorithm>
#include <iterator>

#include "app/rend.h"
#include "app/vg_font.h"
#include "camp/camp_shell.h"
#include "flow/chr_make.h"
#include "flow/chr_rec.h"
#include "flow/content.h"
#include "flow/hensei.h"
#include "flow/menu_shell.h"
#include "flow/para2.h"
#include "flow/save.h"
#include "flow/waza_text.h"
#include "menus/menu_common.h"
#include "menus/progress.h"
#include "app/spr.h"
#include "app/tex.h"

// Fills, measures, places and draws the framed skill panels of one window, whose state sits in the
// static block below. A show routine hides what was up, fills panels from a skill list, measures
// them, gives each a position and hands it to waza_panel_show, which sets the sprites and leaves
// the text to waza_panel_draw through the text object's callback. Measuring has to come before
// placing, since positions follow from heights. The bonus panel shares the block but has its own
// show call, which must come after the skill panels' one, because their hide step covers it too.
waza_info_t* waza_info_win;

namespace {

waza_info_t block;

const int long_waza[] = {184, 185, 294, 488, 508, 590, 628, 629, 639, 640, 648, 649, 653, 660, 661, 715, 737};

// The window's pictures (its frame, the bonus panel's) and its text targets.
const char* const frame_pic = "CID_WAZA_INFO_BG";
const char* const bonus_pic = "CID_WAZA_BB_BG";
constexpr int kTextW = 512, kBonusTextH = 128;
// Slot 11's text object is twice as tall as the others; build and ahead both ask here, so their
// sizes agree.
int text_height(int panel) { return panel == WAZA_TALL_SLOT ? 512 : 256; }

}  // namespace

// Listed skills get 14 more pixels, one description line, in each height measure, whatever the
// real length of their text.
int waza_long_chk(int waza_id)
{
    for (int id : long_waza)
        if (id == waza_id)
            return 1;
    return 0;
}

int waza_panel_add(waza_panel& panel, int waza_id, int level, int dim, int mark)
{
    // A full panel stays unchanged, so a ninth skill is simply left off and the arrays are not
    // overrun.
    if (panel.count < 0 || panel.count >= WAZA_PANEL_ROWS)
        return 0;
    const int i = panel.count++;
    panel.waza[i] = waza_id;
    panel.level[i] = level;
    panel.dim[i] = dim;
    panel.mark[i] = mark;
    return 1;
}

void waza_info_build()
{
    // The pointer doubles as the built flag: a second call returns before it could overwrite the
    // handles in block and lose what they refer to.
    if (waza_info_win)
        return;
    std::memset(&block, 0, sizeof block);
    waza_info_win = &block;
    block.frame_tex = tex_load(frame_pic);
    block.bonus_tex = tex_load(bonus_pic);
    for (int i = 0; i < WAZA_PANELS; ++i) {
        block.frame_a[i] = spr_new();
        block.frame_b[i] = spr_new();
        block.text_spr[i] = spr_new();
        block.text[i] = rend_new(kTextW, text_height(i), "w_cv_waza");
    }
    block.bonus[0] = spr_new();
    block.bonus[1] = spr_new();
    block.bonus_text = rend_new(kTextW, kBonusTextH, "w_bb_waza");
}

void waza_info_ahead()
{
    if (waza_info_win)
        return;
    tex_ahead(frame_pic);
    tex_ahead(bonus_pic);
    for (int i = 0; i < WAZA_PANELS; ++i)
        rtex_ahead(kTextW, text_height(i));
    rtex_ahead(kTextW, kBonusTextH);
}

void waza_info_free()
{
    if (!waza_info_win)
        return;
    for (int i = 0; i < WAZA_PANELS; ++i) {
        spr_clear(block.frame_a[i]);
        spr_clear(block.frame_b[i]);
        spr_clear(block.text_spr[i]);
        if (block.text[i])
            block.text[i]->release = 2;
    }
    spr_clear(block.bonus[0]);
    spr_clear(block.bonus[1]);
    if (block.bonus_text)
        block.bonus_text->release = 2;
    tex_free(block.frame_tex);
    tex_free(block.bonus_tex);
    // Zeroing drops the stale handles, and the null pointer makes the show and hide calls return
    // early until the next build.
    std::memset(&block, 0, sizeof block);
    waza_info_win = nullptr;
}

void waza_info_hide()
{
    if (!waza_info_win)
        return;
    for (int i = 0; i < WAZA_PANELS; ++i)
        for (spr_entry* s : {block.frame_a[i], block.frame_b[i], block.text_spr[i]})
            if (s)
                s->visible = 0;
    for (spr_entry* s : block.bonus)
        if (s)
            s->visible = 0;
    block.shown = 0;
}

// --- height measures --------------------------------------------------------

namespace {

// Counts bytes, not characters: the wrap measure's limits take two bytes a character. A skill
// without text counts as 0.
int desc_bytes(const waza_panel& p, int i)
{
    const char* t = waza_setu_text(p.waza[i], p.level[i]);
    return t ? int(std::strlen(t)) : 0;
}

// How far a row's text reaches below the row's y (exclusive): the name's
// 12-dot glyphs with their shadows from r - 1 to r + 13, and the
// description's lines at the panel's row length, from r + 16, 14 dots
// apart.
int row_text_depth(const waza_panel& p, int i)
{
    if (desc_bytes(p, i) == 0)
        return 14;
    // Wraps at the same length as waza_panel_draw, so the counted lines are the drawn ones.
    const int lines = waza_setu_lines(p.waza[i], p.level[i], p.row_len ? p.row_len : 24, nullptr, nullptr, nullptr,
                                      nullptr);
    // The limit of 4 matches the four line buffers of the drawing. Three lines give 14 + 42 = 56:
    // the third starts at r + 44 and is 12 high.
    return 14 + 14 * std::clamp(lines, 1, 4);
}

// Each measure ends here: the rows keep the places the measure gave them
// unless a row's text would run into the next row's name (then that row and
// those under it move down), and the panel reaches 4 dots below its lowest
// text, so that a description longer than the measure allows for stays on
// the panel.
void panel_fit(waza_panel& p)
{
    if (p.count <= 0)
        return;
    // shift carries the total push on to the rows below, and bottom is where the last placed text
    // ends. Take two kind-2 rows at 38 and 84, the first with three lines: bottom is 94, and 83 is
    // under 96, so the second row moves by 13 to 97.
    int shift = 0, bottom = 0;
    for (int i = 0; i < p.count && i < WAZA_PANEL_ROWS; ++i) {
        p.row_y[i] += shift;
        if (i > 0 && p.row_y[i] - 1 < bottom + 2) {
            const int d = bottom + 2 - (p.row_y[i] - 1);
            p.row_y[i] += d;
            shift += d;
        }
        bottom = p.row_y[i] + row_text_depth(p, i);
    }
    // If the second of those rows has one line, 116 + 13 and 125 + 4 both give 129.
    p.height = std::max(p.height + shift, bottom + 4);
}

}  // namespace

// Places rows by a fixed allowance for the kind, not by text length. Two ordinary kind-2 rows
// stand at 38 and 84 and end at 112, for a height of 116 before fitting; an empty panel is 26
// high.
void waza_panel_height(waza_panel& p)
{
    int y = 22;
    for (int i = 0; i < p.count && i < WAZA_PANEL_ROWS; ++i) {
        y += i == 0 ? 16 : 18;
        p.row_y[i] = y;
        y += p.kind == 3 || p.kind == 4 ? 42 : 28;
        if (waza_long_chk(p.waza[i]))
            y += 14;
    }
    p.height = p.count > 0 ? y + 4 : 26;
    panel_fit(p);
}

// Keeps the regular measure if it comes out below 249. Otherwise it lays the rows out again with
// smaller allowances for short descriptions, such as 21 instead of 28 for a kind-2 text of at most
// 24 bytes.
void waza_panel_height_short(waza_panel& p)
{
    waza_panel_height(p);
    if (p.height < 249)
        return;
    int y = 22;
    for (int i = 0; i < p.count && i < WAZA_PANEL_ROWS; ++i) {
        y += (i == 0 ? 0 : 2) + 16;
        p.row_y[i] = y;
        const int d = desc_bytes(p, i);
        if (p.kind == 1)
            y += 28;
        else if (p.kind == 2 || p.kind == 5)
            y += d <= 24 ? 21 : 28;
        else
            y += d <= 48 ? 35 : 42;
        if (waza_long_chk(p.waza[i]))
            y += 14;
    }
    // Caps the estimate, not the final result: panel_fit can raise it again when the text needs
    // more.
    p.height = std::min(y + 4, 248);
    panel_fit(p);
}

// Sizes each row by the lines its text would take at n characters of two bytes. With n 24, a
// kind-3 text of 100 bytes is past 96 but within 144, so it gets 44. n sets just these limits;
// panel_fit and the drawing wrap at row_len, so both lengths should agree.
void waza_panel_height_wrap(waza_panel& p, int n)
{
    int y = 22;
    for (int i = 0; i < p.count && i < WAZA_PANEL_ROWS; ++i) {
        y += (i == 0 ? 0 : 2) + 16;
        p.row_y[i] = y;
        const int d = desc_bytes(p, i);
        if (p.kind == 1)
            y += 28;
        else if (p.kind == 2)
            y += d <= 2 * n ? 16 : 28;
        else if (p.kind == 5)
            y += d <= 2 * n ? 16 : d <= 4 * n ? 30 : 42;
        else
            y += d <= 2 * n ? 16 : d <= 4 * n ? 30 : d <= 6 * n ? 44 : 58;
        if (waza_long_chk(p.waza[i]))
            y += 14;
    }
    p.height = y + 4;
    panel_fit(p);
}

// --- panels -----------------------------------------------------------------

void waza_panel_show(int slot, waza_panel& p)
{
    // p must outlive the call: the text object keeps a pointer to it, and waza_panel_draw reads
    // the rows through that. The show routines pass panels inside block, which stays in place.
    if (!waza_info_win || slot < 0 || slot >= WAZA_PANELS)
        return;
    waza_info_t& w = block;
    // The frame is two cuts of a 256-pixel picture, one from its top and one from its bottom, so
    // both borders show. For height 116 each cut is 58 high, and the lower one starts at v 198.
    const int half = p.height / 2;
    const int top_v = p.row_len ? 256 : 0;
    const int scale = p.small ? 75 : 100;
    // Sprites scale about their centre: a small panel's pieces are moved so
    // that each keeps its top-left corner where the panel puts it, and the
    // text stays on its frame (the columns of the small layout are 225
    // pixels wide from their left edges).
    const auto corner = [&](spr_entry* s) {
        s->scale_x = s->scale_y = scale;
        // At 75 % a 300-pixel piece covers 225, so its left edge sits 37 pixels in, and the shift
        // undoes that. It is relative to the position spr_set has just given, so corner must run
        // after it, or repeated shows would move the sprite further.
        s->x -= (s->w - s->w * scale / 100) / 2;
        s->y -= (s->h - s->h * scale / 100) / 2;
    };
    const auto sized = [&](spr_entry* s, int y, int v, int h) {
        if (!s)
            return;
        spr_set(s, w.frame_tex, p.x, y, 0, v, 300, h, 8);
        corner(s);
        s->visible = 1;
    };
    sized(w.frame_a[slot], p.y, top_v, half);
    sized(w.frame_b[slot], p.y + half * scale / 100, top_v + 256 - half, half);
    // A panel taller than its text object (many rows, long descriptions)
    // gets a tall object in its place, kept until the window is freed.
    if (rend_obj*& o = w.text[slot]; o && o->slot && int(o->slot->height) < p.height)
        if (rend_obj* tall = rend_new(512, 512, "w_cv_waza")) {
            // The new object is already in hand here; when none can be had, the old one stays in
            // use and is not released.
            o->release = 2;
            o = tall;
        }
    if (rend_obj* o = w.text[slot]) {
        o->draw_cb = waza_panel_draw;
        o->owner = &p;
        // Set on every show, because the panel behind the same pointer may hold other rows now.
        o->dirty = 1;
        // Goes by the object's real height, as the slot may hold a tall replacement by now.
        const int object_h = o->slot && o->slot->height ? int(o->slot->height) : slot == WAZA_TALL_SLOT ? 512 : 256;
        if (spr_entry* s = w.text_spr[slot]) {
            spr_set(s, o->slot, p.x, p.y, 0, 0, 512, object_h, 9);
            corner(s);
            s->visible = 1;
        }
    }
}

namespace {

void text12(rend_obj* o, const char* text, int x, int y, int step, int chars, spr_rgba colour)
{
    // vg_font16 stands in when vg_font12z is null, still at size 12. Empty strings are skipped, so
    // callers can pass unused line buffers and missing names as they are.
    vg_font_rec* font = vg_font12z ? vg_font12z : vg_font16;
    if (!o || !text || !text[0] || !font)
        return;
    rend_text_put(o, font, x, y, step, 12, chars, text, colour);
}

}  // namespace

void waza_panel_draw(rend_obj* o)
{
    if (!o || !o->owner)
        return;
    // Rows are drawn at the row_y the measure left, so a panel has to be measured before it is
    // drawn.
    const waza_panel& p = *static_cast<const waza_panel*>(o->owner);
    if (o->slot && o->slot->texture) {
        rend_text none{};
        rend_text_draw(o, &none, 1);
    }
    const int n = p.row_len ? p.row_len : 24;
    const tex_slot* bg = waza_info_win ? block.frame_tex : nullptr;
    const tex_slot* isi = menu_shell ? menu_shell->pic[0] : nullptr;  // "CID_KIZUNA_ISI"
    constexpr spr_rgba white{255, 255, 255, 255};
    // The kind picks the header strip, 16 pixels apart in the picture: kind 3 reads from 48.
    menu_pic_put(o, bg, 8, 1, 352, 16 * p.kind, 48, 15, white);
    for (int i = 0; i < p.count && i < WAZA_PANEL_ROWS; ++i) {
        const int r = p.row_y[i];
        const para2_waza& m = para2_waza_get(p.waza[i]);
        const int chars = int(std::strlen(m.name)) / 2;
        int step = 12;
        // A marked name is squeezed to end before the mark at x 142: 12 characters at step 11 run
        // from 4 to 136, and 13 at step 10 to 134.
        if (p.mark[i])
            step = chars >= 14 ? 9 : chars == 13 ? 10 : chars == 12 ? 11 : 12;
        if (p.waza[i] == 819)
            step = 9;
        // The two black copies go down first, so that the coloured name lies over them.
        text12(o, m.name, 5, r + 1, step, 30, {0, 0, 0, 255});
        text12(o, m.name, 3, r - 1, step, 30, {0, 0, 0, 255});
        text12(o, m.name, 4, r, step, 30, p.dim[i] ? spr_rgba{0, 80, 80, 255} : spr_rgba{32, 255, 255, 255});
        if (p.mark[i])
            menu_pic_put(o, isi, 142, r, 128, 64, 64, 16, white);
        // A dimmed row gets this picture in place of the label and number below; it sits further
        // left on a kind-5 panel with its own row length.
        if (p.dim[i] && (p.kind == 2 || p.kind == 3 || p.kind == 4 || p.kind == 5))
            menu_pic_put(o, isi, p.kind == 5 && p.row_len ? 140 : 186, r, 128, 96, 128, 16, white);
        if (!p.dim[i] && (p.kind == 2 || p.kind == 3 || p.kind == 4)) {
            menu_pic_put(o, bg, p.kind == 2 ? 202 : 204, r, 416, p.kind == 2 ? 0 : 16, 68, 15, white);
            char num[32] = {};
            // For kind 2 the level is an index, and the number shown is that level's interval; an
            // index outside the table is shown as it is. For the other kinds here the level itself
            // is the number.
            const int value = p.kind == 2 && p.level[i] >= 0 && p.level[i] < PARA2_LEVELS ? m.lv[p.level[i]].interval
                                                                                          : p.level[i];
            fullwidth_num_cat(num, value, 0);
            text12(o, num, 270, r, 12, 8, p.kind == 2 ? spr_rgba{192, 255, 192, 255} : spr_rgba{192, 192, 255, 255});
        }
        // Cleared for each row, so a short description leaves its remaining lines empty and text12
        // skips them.
        char l[4][64] = {};
        waza_setu_lines(p.waza[i], p.level[i], n, l[0], l[1], l[2], l[3]);
        for (int k = 0; k < 4; ++k)
            text12(o, l[k], 6, r + 16 + 14 * k, 12, n,
                   p.dim[i] ? spr_rgba{112, 112, 112, 255} : spr_rgba{255, 255, 255, 255});
    }
}

void waza_bonus_draw(rend_obj* o)
{
    if (!o)
        return;
    if (o->slot && o->slot->texture) {
        rend_text none{};
        rend_text_draw(o, &none, 1);
    }
    // The character comes from the block rather than from the object's owner, so one object serves
    // whichever character was set last.
    const int c = block.bonus_chr;
    const waza_up_row* up = waza_up_get(c);
    const int rows = expert_chk() ? 4 : 3;
    // Four rows run from 21 to 69 in steps of 16, three from 23 to 63 in steps of 20, so either
    // set fits the 96-pixel frame.
    const int y0 = rows == 4 ? 21 : 23, dy = rows == 4 ? 16 : 20;
    for (int k = 0; k < rows; ++k) {
        // The first two choices are skills from the character's upgrade row and stay blank when
        // the row or the skill is missing.
        const char* text = k < 2 ? (up && up->bonus[k] > 0 ? para2_waza_get(up->bonus[k]).name : "")
                           : k == 2 ? "宝具レベルを１増やす"
                                    : "ステータスを強化する";
        // The range check comes before the array access; without a save record the rows are all
        // drawn grey.
        const bool on = save_rec && c > 0 && c < CHR_REC_COUNT && save_rec->chr[c].bonus[k] != 0;
        text12(o, text, 16, y0 + dy * k, 12, 40, on ? spr_rgba{255, 255, 192, 255} : spr_rgba{128, 128, 128, 255});
    }
}

void waza_bonus_show(int chr_id)
{
    if (!waza_info_win)
        return;
    waza_info_t& w = block;
    // Stored before the object is marked dirty, because waza_bonus_draw reads it from the block.
    w.bonus_chr = chr_id;
    if (w.bonus[0]) {
        spr_set(w.bonus[0], w.bonus_tex, 976, 578, 0, 0, 300, 96, 8);
        w.bonus[0]->visible = 1;
    }
    if (w.bonus_text) {
        w.bonus_text->draw_cb = waza_bonus_draw;
        w.bonus_text->dirty = 1;
    }
    if (w.bonus[1]) {
        spr_set(w.bonus[1], w.bonus_text ? w.bonus_text->slot : nullptr, 976, 578, 0, 0, 512, 128, 9);
        w.bonus[1]->visible = 1;
    }
}

// --- show routines ----------------------------------------------------------

namespace {

// The panel kind of a skill's type byte (0: not listed).
int panel_kind(int waza_id)
{
    // Types 3 and 4 share one panel; a result of 0 makes waza_info_show leave the skill out.
    const int t = para2_waza_get(waza_id).kind;
    return t == 1 ? 1 : t == 2 ? 2 : t == 3 || t == 4 ? 3 : t == 5 ? 5 : 0;
}

// The panels of one owner from its grade list: kinds 2, 3 (types 3 and 4)
// and 5 at the given levels; each measured with the wrap measure at 24.
void fill_from_grade(waza_panel* p3, int owner, int grade, int lv2, int lv3)
{
    for (int k = 0; k < 3; ++k) {
        // Clearing the panel also resets its position, row length and small flag. The height is
        // still 0 when this function returns, so the caller has to measure.
        std::memset(&p3[k], 0, sizeof p3[k]);
        p3[k].owner = owner;
        p3[k].kind = k == 0 ? 2 : k == 1 ? 3 : 5;
    }
    int ids[16];
    const int n = chr_waza_list_get(owner, ids, grade);
    for (int i = 0; i < n; ++i) {
        const int t = para2_waza_get(ids[i]).kind;
        if (t == 2)
            waza_panel_add(p3[0], ids[i], lv2, 0, 0);
        else if (t == 3)
            waza_panel_add(p3[1], ids[i], lv3, 0, 0);
        else if (t == 4)
            waza_panel_add(p3[1], ids[i], 4, 0, 0);
        else if (t == 5)
            waza_panel_add(p3[2], ids[i], 0, 0, 0);
    }
}

// Heights are measured at full size, so the height on the screen has to be worked out: 200 becomes
// 150 on a small panel.
int scaled(const waza_panel& p) { return p.small ? p.height * 75 / 100 : p.height; }

}  // namespace

int waza_up_mark_chk(int c, int waza_id, const chr_rec& rec)
{
    const waza_up_row* up = waza_up_get(c);
    if (!up || rec.row2_flag != 0 || rec.bond_lv >= 5 || waza_id <= 0)
        return 0;
    // A pair of 10 and 12 marks skill 10; a pair of 10 and 10, or of 10 and 0, does not, and the
    // search goes on.
    for (const auto& pair : up->pair) {
        if (pair[0] < 1)
            break;  // the first pair below 1 ends them
        if (pair[0] == waza_id && pair[1] > 0 && pair[1] != waza_id)
            return 1;
    }
    return 0;
}

void waza_info_show(int c, int mode, int layout, const chr_rec* record)
{
    if (!waza_info_win || !save_rec || c <= 0 || c >= CHR_REC_COUNT)
        return;
    waza_info_hide();
    waza_info_t& w = block;
    // work supplies the skills to list, and compared tells which of them are already held, so that
    // the rest are dimmed. Both are copies, so the given record is not written to.
    static chr_rec work, compared;
    const chr_rec& given = record ? *record : save_rec->chr[c];
    const bool mode10 = mode == 10;
    // Mode 10 differs in how the two copies are made; its panels are laid out as in mode 0.
    if (mode10)
        mode = 0;
    {
        // The preview object lives to the end of this block, so work is calculated while it
        // exists.
        menu_bonus_preview preview;
        std::memcpy(&work, &given, sizeof work);
        work.ex_ability = 0;
        if (layout == 30) {
            std::memcpy(&compared, &given, sizeof compared);
            chr_rec_calc(&work);
        } else {
            chr_rec_calc(&work);
            if (layout != 0 && layout != 2)
                if (const party_rec* cur = party_cur_get()) {
                    // hensei_set gets a local copy of the party row, not the current party's own.
                    party_rec row = *cur;
                    hensei_set(&row, &work);
                }
            std::memcpy(&compared, &given, sizeof compared);
        }
        if (mode10) {
            // Both copies hold the same bytes at this point. work is then calculated inside the
            // block and compared after it, so they differ by what the preview changes.
            std::memcpy(&compared, &work, sizeof compared);
            chr_rec_calc(&work);
        }
    }
    if (mode10)
        chr_rec_calc(&compared);
    waza_panel* panels[6] = {};
    // Clears the entries used by the other show routines too, so no old count, mark or small flag
    // remains.
    for (waza_panel& p : w.panel)
        std::memset(&p, 0, sizeof p);
    // The kind-1 panel sits in entry 3 and is shown in slot 3, clear of slots 0 to 2, which the
    // others may take.
    waza_panel& p1 = w.panel[3];
    waza_panel& p2 = w.panel[0];
    waza_panel& p3 = w.panel[1];
    waza_panel& p5 = w.panel[2];
    p1.kind = 1, p2.kind = 2, p3.kind = 3, p5.kind = 5;
    for (waza_panel* p : {&p1, &p2, &p3, &p5})
        p->owner = c;
    const int count = std::clamp(work.waza_cnt, 0, CHR_WAZA_MAX);
    const int held_count = std::clamp(compared.waza_cnt, 0, CHR_WAZA_MAX);
    for (int i = 0; i < count; ++i) {
        const int id = work.waza_id[i];
        if (id <= 0)
            continue;
        bool held = false;
        for (int k = 0; k < held_count && !held; ++k)
            held = compared.waza_id[k] == id;
        const bool mark = waza_up_mark_chk(c, id, work);
        const int kind = panel_kind(id);
        // panel_kind merges types 3 and 4, so the raw type is looked up again to give type 4 its
        // fixed level.
        const int t = para2_waza_get(id).kind;
        if (kind == 2)
            waza_panel_add(p2, id, work.para[4], !held, mark);
        else if (kind == 3)
            waza_panel_add(p3, id, t == 4 ? 4 : work.para[5], !held, mark);
        else if (kind == 5)
            waza_panel_add(p5, id, 0, !held, mark);
        else if (kind == 1 && mode == 1)
            waza_panel_add(p1, id, 0, !held, mark);
    }
    // The extra skill comes after the listed ones and is neither dimmed nor marked.
    if (mode == 1)
        if (const int extra = chr_extra_waza_get(c); extra > 0)
            waza_panel_add(p1, extra, 0, 0, 0);
    // Row length 20 also selects the frame 256 pixels further down the picture.
    if (mode == 2 && camp_wide != 0)
        p5.row_len = 20;
    int n = 0;
    if (mode == 1)
        panels[n++] = &p1;
    panels[n++] = &p2;
    panels[n++] = &p3;
    panels[n++] = &p5;
    if (mode == 2) {
        for (int i = 0; i < n; ++i)
            waza_panel_height_short(*panels[i]);
        if (p5.height >= 244)
            waza_panel_height_wrap(p5, p5.row_len ? p5.row_len : 24);
    } else {
        for (int i = 0; i < n; ++i)
            waza_panel_height(*panels[i]);
        // The column starts at y 85 in mode 1 and at 8 otherwise, so these limits put its end at
        // 719 and 598.
        const int gap = mode == 1 ? 3 : 4, limit = mode == 1 ? 634 : 590;
        auto total = [&] {
            int t = 0;
            for (int i = 0; i < n; ++i)
                if (panels[i]->count)
                    t += panels[i]->height + gap;
            return t;
        };
        // Space is taken from the kind-5 panel first, and from the kind-3 one if that is not
        // enough; kind 2 keeps its height.
        if (total() > limit) {
            waza_panel_height_wrap(p5, p5.row_len ? p5.row_len : 24);
            if (total() > limit)
                waza_panel_height_wrap(p3, p3.row_len ? p3.row_len : 24);
        }
    }
    // Place and show.
    int y = mode == 1 ? 85 : 8, x = camp_wide != 0 ? 418 : 372;
    int y2 = 472;
    if (mode == 2 && layout == 2) {
        x = camp_v2 ? 866 : 561;
        y2 = camp_v2 ? 439 : 504;
    }
    const int gap = mode == 1 ? 3 : 4;
    // Side by side in mode 2 while the row fits the screen's width; the
    // hero's row starts far to the right, and there the panels stand one
    // under the other at the row's x instead, the column lifted to end
    // where the row's tallest panel would have ended (what lies under the
    // row stays clear).
    bool column = false;
    if (mode == 2) {
        int shown = 0, tall = 0, tallest = 0;
        for (int i = 0; i < n; ++i)
            if (panels[i]->count) {
                tall += (shown ? gap : 0) + panels[i]->height;
                tallest = std::max(tallest, panels[i]->height);
                ++shown;
            }
        // Panels stand 302 pixels apart and are 300 wide. Three from x 372 end at 1276 and fit;
        // from 418 they would end at 1322, so they form a column.
        column = shown > 0 && x + 302 * (shown - 1) + 300 > 1280;
        // With heights 116, 144 and 116 and gaps of 4, tall is 384: a row at 439 would end at 583,
        // so the column starts at 199.
        if (column)
            y2 = std::max(0, y2 + tallest - tall);
    }
    int slot = 0;
    for (int i = 0; i < n; ++i) {
        waza_panel& p = *panels[i];
        if (!p.count)
            continue;
        if (column) {
            p.x = x;
            p.y = y2;
            y2 += p.height + gap;
        } else if (mode == 2) {
            p.x = x;
            p.y = y2;
            x += 302;
        } else {
            p.x = 976;
            p.y = y;
            y += p.height + gap;
        }
        waza_panel_show(&p == &p1 ? 3 : slot, p);
        if (&p != &p1)
            ++slot;
        ++w.shown;
    }
}

void waza_info_show_unit(int id, int layout)
{
    if (!waza_info_win || !save_rec)
        return;
    waza_info_hide();
    waza_info_t& w = block;
    if (layout == 100)
        layout = 0;
    // Wars stages have their own strength rows; elsewhere the id's row at
    // the current rank.
    const teki_para_row* row = nullptr;
    // In wars mode the id plays no part in the choice: wars_diff 3 with wars_open set gives row 7.
    if (wars_mode_flag)
        row = teki_wars_row_get(2 * int(save_rec->wars_diff) + (save_rec->wars_open ? 1 : 0));
    else
        row = teki_para_row_get(id, std::clamp(save_rec->difficulty, 0, 7));
    // Without a strength row the unit gets grade 0, level 1 for kind 3 and index 0 for kind 2.
    const int grade = row ? std::clamp(row->grade, 0, 4) : 0;
    const int lv3 = row ? row->np_lv : 1;
    const int lv2 = row ? std::max(0, row->lv_next - 1) : 0;
    fill_from_grade(w.panel, id, grade, lv2, lv3);
    int total = 0;
    for (int k = 0; k < 3; ++k) {
        waza_panel_height(w.panel[k]);
        // Empty panels count here as well, each with its 26 pixels and the gap.
        total += w.panel[k].height + 4;
    }
    if (total > 590) {
        waza_panel_height_wrap(w.panel[2], 24);
        waza_panel_height_wrap(w.panel[1], 24);
    }
    const int x = id >= 128 && !wars_mode_flag ? 4 : 976;
    int y = 8, slot = 0;
    for (int k = 0; k < 3; ++k) {
        waza_panel& p = w.panel[k];
        if (!p.count)
            continue;
        // Side by side, the shown panels run from the column toward the
        // middle of the screen: leftward from 976, rightward from 4.
        p.x = layout != 1 ? x : x == 4 ? x + 302 * slot : x - 302 * slot;
        // Side by side the panels share y 8 and stand 302 apart: 976, 674 and 372, or 4, 306 and
        // 608.
        p.y = layout == 1 ? 8 : y;
        y += p.height + 4;
        waza_panel_show(slot++, p);
        ++w.shown;
    }
}

namespace {

// The special-match units whose second member's kind-3 (k 1) or kind-5
// (k 2) panel, when it runs to the foot, skips one more column.
bool sel_skips_a_column(int unit, int k)
{
    static const int kind3[] = {143, 144, 145, 151, 161, 166};
    static const int kind5[] = {87,  88,  92,  94,  95,  96,  99,  100, 102, 103, 104, 105, 106, 145,
                                146, 147, 148, 149, 150, 154, 162, 163, 164, 165, 170, 171, 172};
    if (k == 1)
        return std::find(std::begin(kind3), std::end(kind3), unit) != std::end(kind3);
    if (k == 2)
        return std::find(std::begin(kind5), std::end(kind5), unit) != std::end(kind5);
    return false;
}

}  // namespace

void waza_sel_place(int unit, int m, waza_panel* panels)
{
    m = std::clamp(m, 0, 4);
    const bool forced = unit == 107 || (m == 2 && ((unit >= 143 && unit <= 156) || (unit >= 160 && unit <= 173)));
    const bool small = forced || m >= 3;
    // Set before the placing, since scaled reads the flag.
    for (int i = 0; i < 3 * m; ++i)
        panels[i].small = small;
    if (!small) {
        // Each member in its own column from y 6. A kind-5 panel that would
        // reach y 596 moves up beside: to 976 after a lone member; with two,
        // 976 is the second member's, so both go to the middle column.
        int middle_y = 6;
        for (int i = 0; i < m; ++i) {
            int y = 6;
            for (int k = 0; k < 3; ++k) {
                waza_panel& p = panels[3 * i + k];
                if (!p.count)
                    continue;
                // After panels of 300 and 200, y is 514; a kind-5 panel of 100 would reach 614, so
                // it moves.
                if (k == 2 && y + p.height >= 596) {
                    p.x = m == 1 ? 976 : 676;
                    p.y = m == 1 ? 6 : middle_y;
                    // Keeps the second member's moved panel below the first member's in the middle
                    // column.
                    middle_y += m == 1 ? 0 : p.height + 4;
                    continue;
                }
                p.x = i == 0 ? 4 : 976;
                p.y = y;
                y += p.height + 4;
            }
        }
        return;
    }
    // At 75 %, running down the columns from member to member.
    static const int cols_small[4] = {4, 232, 1052, 824};
    // Column 2 is at the right edge and column 3 to the left of it, so a member that starts at the
    // right runs on toward the middle.
    static const int cols_four[4] = {4, 232, 1052, 820};
    const bool four = m == 4;
    const int* cols = four ? cols_four : cols_small;
    const int gap = four ? 4 : 3;
    int col = 0, y = 6;
    for (int i = 0; i < m; ++i) {
        // Sends the second member of a forced unit to the right side, and the third member too if
        // the first two have not reached it.
        if ((i == 1 && forced) || (i == 2 && col < 2)) {
            col = 2;
            y = 6;
        }
        for (int k = 0; k < 3; ++k) {
            waza_panel& p = panels[3 * i + k];
            if (!p.count)
                continue;
            const int h = scaled(p);
            // The last column takes what is left rather than wrap over the first.
            if (y + h >= 596 && col < 3) {
                const int skip = !four && i == 1 && sel_skips_a_column(unit, k) ? 1 : 0;
                // A skip leads from column 0 to 2 instead of 1; the limit keeps col inside the
                // four entries.
                col = std::min(col + 1 + skip, 3);
                y = 6;
            }
            p.x = cols[col];
            p.y = y;
            y += h + (!four && i == 2 && k == 2 ? 0 : gap);
        }
    }
}

void waza_info_show_sel(int id)
{
    if (!waza_info_win || !save_rec)
        return;
    waza_info_hide();
    waza_info_t& w = block;
    int members[4];
    int m = 0;
    // An id without a member list is shown as a single member. Entries not above 0 are dropped, so
    // members has no holes.
    if (const int* unit = sp_member_get(id)) {
        for (int k = 0; k < 4; ++k)
            if (unit[k] > 0)
                members[m++] = unit[k];
    } else if (id > 0) {
        members[m++] = id;
    }
    if (m == 0)
        return;
    const int rank = std::clamp(save_rec->difficulty, 0, 7);
    // The row is looked up by the entry's id, so its members share one grade and one pair of
    // levels.
    const unit_para_row* row = unit_para_get(id, rank);
    const int grade = row ? std::clamp(row->grade, 0, 4) : 0;
    const int lv3 = row ? row->np_lv : 1;
    const int lv2 = row ? std::max(0, row->lv_next - 1) : 0;
    // Up to four members of three panels each: 12 panels.
    for (int i = 0; i < m; ++i) {
        fill_from_grade(&w.panel[3 * i], members[i], grade, lv2, lv3);
        // Has to run before waza_sel_place, which works from the heights.
        for (int k = 0; k < 3; ++k)
            waza_panel_height_wrap(w.panel[3 * i + k], 24);
    }
    waza_sel_place(id, m, w.panel);
    int slot = 0;
    for (int i = 0; i < m; ++i)
        for (int k = 0; k < 3; ++k) {
            waza_panel& p = w.panel[3 * i + k];
            if (!p.count)
                continue;
            // Member 36's kind-2 panel takes the tall text object and the
            // others count on from 0 without it: eleven at most then, on the
            // eleven short objects. Without member 36, a twelfth panel takes
            // the tall one.
            if (members[i] == 36 && k == 0)
                waza_panel_show(WAZA_TALL_SLOT, p);
            else if (slot < WAZA_PANELS)
                waza_panel_show(slot++, p);
            ++w.shown;
        }
}
