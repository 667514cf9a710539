// The parameter panel, the character detail windows and the item detail
// window.
#include "menus/detail_win.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include <cstdio>

#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "flow/chr_prog.h"
#include "flow/chr_rec.h"
#include "flow/content.h"
#include "flow/item.h"
#include "flow/menu_shell.h"
#include "flow/para2.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "menus/win_frame.h"
#include "platform/log.h"

// Each pointer is either null or aimed at its static block below, so a non-null pointer doubles as
// the test for an open view.
para_view_t* para_view;
chr_view_t* chr_view[CHR_VIEWS];
item_view_t* item_view;

namespace {

// These blocks are wiped with memset on open and again on close, so their structs must stay plain
// data without constructors or owning members.
para_view_t para_block;
chr_view_t chr_blocks[CHR_VIEWS];
item_view_t item_block;

bool unit_id(int id) { return (id >= 80 && id <= 107) || (id >= 129 && id <= 156) || (id >= 160 && id <= 173); }

// menu_shell's pictures the windows read.
enum shell_pic : int {
    PIC_KIZUNA = 0,      // "CID_KIZUNA_ISI": marks
    PIC_CHR_NAME = 9,    // "CID_CHRSEL_STAT_CHR_NAME": a name per 24-pixel row
    PIC_ITEM_MARK = 13,  // "CID_TEX_ITEM_MARK": item icons
    PIC_STAT_KAZ = 23,   // "CID_CHRSEL_STAT_KAZ": digits, glyphs, marks and grade marks
    PIC_WAZA_TYPE = 27,  // "CID_CHRSEL_VIEW_WAZA_TYPE": skill-kind icons
};
// Null until menu_shell exists. Callers fetch the slot anew at each use instead of keeping it.
tex_slot* shell_pic(int k) { return menu_shell ? menu_shell->pic[k] : nullptr; }

constexpr spr_rgba WHITE{255, 255, 255, 255};

// Whether the panel's id counts as beaten at the current rank.
bool beaten_now(int id)
{
    if (!save_rec)
        return false;
    // The rank indexes the beaten tables, so a stored difficulty outside 0..7 is pulled into range
    // first.
    const int rank = std::clamp(save_rec->difficulty, 0, 7);
    // These ids read slot 2 at every difficulty, and they need only save_v2 itself, not
    // save_v2_on().
    if (id >= 160 && id <= 173)
        return save_v2 && save_v2->beaten[id][2] != 0;
    if (save_v2_on())
        return save_v2 && id >= 0 && id < 256 && save_v2->beaten[id][rank] != 0;
    // The older table is consulted only for ids below 128. Higher ids count as not beaten when the
    // v2 save is off.
    return id >= 0 && id < 128 && save_rec->beaten[id][rank] != 0;
}

// The name strip's column and row of an id; false when it has none.
bool name_row(int id, int& column, int& row)
{
    // The ranges inside 0..127 must be tested before the general id < 128 case. Id 85 gives column
    // 0, row 5; id 130 gives column 320, row 1; id 200 gives column 320, row 20.
    column = 0;
    if (id >= 80 && id <= 107)
        row = id - 80;
    else if (id >= 129 && id <= 156)
        column = 320, row = id - 129;
    else if (id >= 160 && id <= 173)
        row = add_ab_chk() || !(save_rec && save_rec->content_b) ? id - 160 : id - 165;
    else if (id < 128)
        row = id;
    else
        column = 320, row = id - 180;
    // A negative row means no name. Ids 128, 157 to 159 and 174 to 179 reach the last branch and
    // go below zero, as do 160 to 164 when the numbering starts at 165.
    return row >= 0;
}

}  // namespace

// --- parameter panel --------------------------------------------------------

int para_view_x(int id)
{
    // Must come before the split at 128, because the unit ranges lie on both sides of it.
    if (unit_id(id))
        return 480;
    return id < 128 ? 612 : 348;
}

namespace {

// The view's pictures in the order they are loaded: its ground, the names
// of the variant, the points, the strength marks and the win mark.
struct para_view_pics {
    const char* label[5];
};
// Shared by para_view_build and para_view_ahead, so the pictures asked for ahead are the same ones
// the build loads.
para_view_pics para_view_pics_of(int variant)
{
    return {{"CID_VS_INFO_BG",
             variant == 0   ? "CID_CHRSEL_VIEW_PARA_NAME_V2"
             : variant == 3 ? "CID_CHRSEL_VIEW_PARA_NAME_UP"
                            : "CID_CHRSEL_VIEW_PARA_NAME_SP",
             "CID_CHRSEL_VIEW_PARA_TEN", "CID_CHRSEL_VIEW_PARA_TUYOSA", "CID_CHRSEL_WIN_MARK"}};
}

}  // namespace

// Does nothing while a panel exists, even for a different variant; call para_view_free first to
// switch.
void para_view_build(int variant)
{
    if (para_view)
        return;
    std::memset(&para_block, 0, sizeof para_block);
    para_view = &para_block;
    para_view_t& p = para_block;
    menu_ledger& l = p.ledger;
    p.variant = variant;
    p.id = -1;
    // Every sprite and picture is taken through the ledger, because hiding and freeing the panel
    // hand over nothing but the ledger. A resource obtained another way would be missed by both.
    p.bg = ledger_spr(l);
    p.name = ledger_spr(l);
    p.mark = ledger_spr(l);
    for (spr_entry*& s : p.digit)
        s = ledger_spr(l);
    for (spr_entry*& s : p.star)
        s = ledger_spr(l);
    for (spr_entry*& s : p.tag)
        s = ledger_spr(l);
    const para_view_pics pics = para_view_pics_of(variant);
    tex_slot** const into[] = {&p.bg_tex, &p.name_tex, &p.ten_tex, &p.tuyosa_tex, &p.win_mark_tex};
    // This checks only that the counts agree. The order of into must be matched by hand to the
    // label order, or pictures land in the wrong slots.
    static_assert(std::size(into) == std::size(pics.label));
    for (size_t i = 0; i < std::size(pics.label); ++i)
        *into[i] = ledger_tex(l, pics.label[i]);
}

void para_view_ahead(int variant)
{
    if (para_view)
        return;
    for (const char* label : para_view_pics_of(variant).label)
        tex_ahead(label);
}

void para_view_free()
{
    if (!para_view)
        return;
    // The ledger lives inside para_block, so it has to be freed before the memset erases its
    // entries.
    ledger_free(para_block.ledger);
    std::memset(&para_block, 0, sizeof para_block);
    para_view = nullptr;
}

void para_view_hide()
{
    if (para_view)
        ledger_hide(para_block.ledger);
}

void para_view_show(int id)
{
    if (!para_view)
        return;
    para_view_t& p = para_block;
    // Hiding everything first lets the rest show only what this id needs. Going from eight stars
    // to three would otherwise leave five old ones on screen.
    ledger_hide(p.ledger);
    p.id = -1;
    // An id outside 0..255 leaves the panel built but hidden, with p.id at -1.
    if (id < 0 || id > 255)
        return;
    p.id = id;
    const int x = para_view_x(id);
    p.x = x;
    menu_show(p.bg, p.bg_tex, x, 497, 0, 0, 426, 114, 8);
    // The mark stands for an id not yet beaten. Without a save beaten_now answers false, so the
    // mark appears then too.
    if (!beaten_now(id))
        menu_show(p.mark, shell_pic(PIC_KIZUNA), x + 270, 545, 288, 64, 48, 24, 10);
    if (int column, row; name_row(id, column, row))
        menu_show(p.name, p.name_tex, x - 7, 499, column, 25 * row, 320, 25, 10);
    const int rank = save_rec ? std::clamp(save_rec->difficulty, 0, 7) : 0;
    const teki_para_row* r = teki_para_row_get(id, rank);
    // A missing row gives no stars and 0 points. The upper limit also keeps the loop below inside
    // p.star.
    const int stars = r ? std::clamp(r->stars, 0, PARA_STARS) : 0;
    const int points = r ? std::max(r->points, 0) : 0;
    menu_show(p.tag[0], p.ten_tex, x + 22, 529, 32, 64, 48, 26, 10);
    // The step shrinks so that a long row takes no more room: eight stars at 24 end at x + 280,
    // nine at 20 end at x + 272, and ten at 18 end at x + 274.
    const int dx = stars > 9 ? 18 : stars > 8 ? 20 : 24;
    for (int i = 0; i < stars; ++i)
        menu_show(p.star[i], p.ten_tex, x + 88 + dx * i, 530, 32, 96, 24, 24, 10);
    menu_show(p.tag[1], p.ten_tex, x + 22, 554, 32, 32, 48, 26, 10);
    // Nine digit sprites for the figure, the tenth for the unit mark.
    const menu_glyphs digits{p.ten_tex, 0, 0, 0, 24, 20, 22};
    menu_digits_put(p.digit, PARA_DIGITS - 1, digits, uint32_t(points), x + 214 - 20, 557, 20, 10);
    menu_show(p.digit[PARA_DIGITS - 1], p.ten_tex, x + 214, 554, 32, 0, 26, 26, 10);
}

// --- character detail windows -------------------------------------------------

int chr_view_aff(int lead, int chr_id) { return chr_aff_get(lead, chr_id); }

// Adds the lead's stored value for the character, capped at 100, to the pair's affinity, so the
// sum can pass 100: a stored 120 with an affinity of 30 gives 130. Without a save or with an id
// out of range, only the affinity counts.
int chr_view_friend(int lead, int chr_id)
{
    if (chr_id == lead)
        return 100;
    int own = 0;
    if (save_rec && lead >= 0 && lead < CHR_REC_COUNT && chr_id >= 0 && chr_id < 256)
        own = save_rec->chr[lead].aff[chr_id];
    return std::min(own, 100) + chr_view_aff(lead, chr_id);
}

void chr_view_close(int n)
{
    if (n < 0 || n >= CHR_VIEWS || !chr_view[n])
        return;
    chr_view_t& v = chr_blocks[n];
    // Sprites go before the textures they display.
    for (spr_entry* s : {v.frame, v.name, v.text_spr, v.sd})
        spr_clear(s);
    for (spr_entry* s : v.value)
        spr_clear(s);
    tex_free(v.frame_tex);
    tex_free(v.sd_tex);
    // The text object is only flagged for release here, and its owner still points at this static
    // block. After the memset chr_id is 0, which makes chr_view_draw return at once if it is
    // called on the closed window.
    if (v.text)
        v.text->release = 2;
    std::free(v.copy);
    std::memset(&v, 0, sizeof v);
    chr_view[n] = nullptr;
}

void chr_view_close_all()
{
    for (int n = 0; n < CHR_VIEWS; ++n)
        chr_view_close(n);
}

namespace {

constexpr spr_rgba TINT_UP{255, 255, 64, 255};
constexpr spr_rgba TINT_DOWN{0, 0, 255, 255};
constexpr spr_rgba TINT_LEAD{128, 240, 255, 255};

// The sprite after the last value sprite taken.
struct value_cursor {
    // Hands out the window's value sprites in order, so numbers and marks of varying length share
    // one pool without fixed places.
    chr_view_t& v;
    int used = 0;
    // Answers null once the pool is used up, which is why number() tests the sprite before tinting
    // it.
    spr_entry* next() { return used < CHR_VIEW_VALUES ? v.value[used++] : nullptr; }
    // A right-aligned number whose units digit ends at x; answers nothing.
    void number(uint32_t value, int x, int y, int priority, spr_rgba tint)
    {
        const menu_glyphs sheet{shell_pic(PIC_STAT_KAZ), 0, 0, 0, 24, 12, 20};
        int digits[10];
        const int n = menu_digits_of(value, digits, 10);
        // Glyphs are 12 pixels apart and run left to right: 345 at x 182 puts its digits at 146,
        // 158 and 170.
        for (int i = 0; i < n; ++i) {
            spr_entry* s = next();
            menu_glyph_put(s, sheet, digits[i], x - 12 * (n - i), y, priority);
            if (s)
                s->colour = tint;
        }
    }
    void mark(int u, int v_, int w, int h, int x, int y, int priority)
    {
        menu_show(next(), shell_pic(PIC_STAT_KAZ), x, y, u, v_, w, h, priority);
    }
};

// The total of a record's win counters as the window shows it.
int win_total(const chr_rec& r, int chr_id)
{
    // Summed in 64 bits so that the many counters can't overflow before the clamp.
    int64_t sum = 0;
    if (save_v2_on()) {
        // With the v2 save on, the old per-id wins are ignored. A character without a v2 record
        // still gets the party and extra wins added below.
        if (const chr_rec_v2* v2 = chr_rec_v2_get(chr_id))
            for (const auto& row : v2->wins)
                for (uint16_t w : row)
                    sum += w;
    } else {
        // Starts at id 1, so row 0 of the wins table is left out of the total.
        for (int id = 1; id < CHR_TEKI_BASE; ++id)
            for (int d = 0; d < CHR_DIFFS; ++d)
                sum += r.wins[id][d];
    }
    sum += r.party_win;
    for (int32_t w : r.win_extra)
        sum += w;
    // The cap keeps the figure to four digits, which fits the sprite budget of the window.
    return int(std::clamp<int64_t>(sum, 0, 9999));
}

}  // namespace

chr_view_t* chr_view_open(int n, int c, int x, int y, int priority, int layout, const chr_rec* copy)
{
    if (n < 0 || n >= CHR_VIEWS)
        return nullptr;
    // Window n is closed before c is examined, so a call with a negative c, or with one that has
    // no record, still closes whatever was open there.
    chr_view_close(n);
    if (c < 0)
        return nullptr;
    if (c >= CHR_REC_COUNT || !save_rec) {
        LogTxtPrintf("chr_view_open: character %d has no record; no window\n", c);
        return nullptr;
    }
    chr_view_t& v = chr_blocks[n];
    std::memset(&v, 0, sizeof v);
    chr_view[n] = &v;
    v.chr_id = c;
    v.layout = layout;
    v.x = x, v.y = y, v.priority = priority;
    if (copy) {
        // The window keeps its own copy, so the caller's record need not outlive the call. If the
        // allocation fails, the window opens without a comparison, since compare stays 0 and
        // v.copy stays null.
        v.copy = static_cast<chr_rec*>(std::malloc(sizeof(chr_rec)));
        if (v.copy) {
            std::memcpy(v.copy, copy, sizeof(chr_rec));
            v.compare = 1;
        }
    }
    v.text = rend_new(256, 512, "r_chr");
    v.frame_tex = win_frame_make(256, layout == 2 ? 168 : 464, 0, 0, 0, 0);
    // The chosen card's header: the window picture's rows above its frame
    // (the frame's corner starts at row WIN_FRAME_SRC_Y, and its rims would
    // cross the card as stray lines).
    if (layout == 1 && v.frame_tex && menu_shell)
        tga_copy_rect(menu_shell->gamewin, v.frame_tex, 88, 0, 80, 4, 400, WIN_FRAME_SRC_Y - 4);
    // Has to follow the header copy above, which changes the picture's pixels, so that the
    // uploaded frame includes the header.
    win_frame_upload(v.frame_tex);
    v.frame = spr_new();
    if (v.frame) {
        menu_show(v.frame, v.frame_tex, x, y, 0, 0, 256, layout == 2 ? 168 : 464, priority);
        v.frame->colour = layout == 1 ? spr_rgba{255, 192, 192, 224} : spr_rgba{255, 255, 255, 224};
    }
    const char* code = chr_code_get(c);
    if (code && code[0]) {
        char label[64];
        // Character 250 switches to a second picture, its label ending in 2, once the progress
        // flag is set.
        const bool linked = c == 250 && save_rec->prog_flag[PROG_LINKED_SUB];
        std::snprintf(label, sizeof label, linked ? "CID_CHR_S_SD_00_%s2" : "CID_CHR_S_SD_00_%s", code);
        v.sd_tex = tex_load(label);
    }
    // Character 0 gets a bare frame: no name, numbers or draw callback. The window still counts as
    // open and must be closed like the others.
    if (c == 0)
        return &v;
    if (v.text) {
        v.text->draw_cb = chr_view_draw;
        // The owner is the static block, so the pointer stays valid between calls; chr_view_draw
        // casts it back to chr_view_t.
        v.text->owner = &v;
        v.text->dirty = 1;
    }
    v.text_spr = spr_new();
    menu_show(v.text_spr, v.text ? v.text->slot : nullptr, x, y, 0, 0, 256, 512, priority + 1);
    v.name = spr_new();
    menu_show(v.name, shell_pic(PIC_CHR_NAME), x + 4, y + 3, 0, 24 * c, 248, 22, priority + 2);
    v.sd = spr_new();
    menu_show(v.sd, v.sd_tex, x + 4, y + 21, 20, 0, 108, 128, priority + 1);
    if (v.sd && layout == 2)
        v.sd->visible = 0;

    // All 60 sprites are taken up front. The fullest layout needs 58: seven six-digit values and a
    // mark (43), a three-digit friendship figure (46), six digits and a mark (53), four digits and
    // a mark (58).
    for (spr_entry*& s : v.value)
        s = spr_new();
    const chr_rec& rec = save_rec->chr[c];
    // rec is the live record and shown is what the window presents. They are the same object when
    // no copy was given, so no difference is marked.
    const chr_rec& shown = v.copy ? *v.copy : rec;
    value_cursor out{v};
    // These numbers sit beside the labels that chart_rows draws into the text object, so both must
    // keep the 18-pixel step. In the tall layouts both start at 172; in layout 2 the numbers start
    // at 32 and the labels at 34.
    const int row0 = layout == 2 ? y + 32 : y + 172;
    for (int k = 0; k < 7; ++k) {
        const int value = shown.base[k];
        spr_rgba tint = WHITE;
        if (v.copy && value > rec.base[k])
            tint = TINT_UP;
        else if (v.copy && value < rec.base[k])
            tint = TINT_DOWN;
        out.number(uint32_t(std::clamp(value, 0, 999999)), x + 182, row0 + 18 * k, priority + 1, tint);
        if (k == 0)
            out.mark(32, 240, 20, 20, x + 182, row0 - 2, 16);
    }
    // Layout 2 uses the 168-pixel frame, which has no room for these figures.
    if (layout != 2) {
        const int lead = save_rec->lead;
        // The tint looks at the lead's stored value alone, so a sum that reaches 100 only through
        // affinity stays white.
        const bool own = lead >= 0 && lead < CHR_REC_COUNT && save_rec->chr[lead].aff[c] >= 100;
        // This is the raw sum, while the text object draws the rescaled figure from
        // chr_view_friendship. The floor at 0 matters because a negative sum would become a huge
        // unsigned number.
        out.number(uint32_t(std::max(chr_view_friend(lead, c), 0)), x + 182, y + 154, priority + 1,
                   c == lead || own ? TINT_LEAD : WHITE);
        // These figures come from the live record even when a copy is being compared.
        out.number(uint32_t(std::clamp(rec.pt, 0, 999999)), x + 221, y + 127, priority + 1, WHITE);
        out.mark(32, 264, 24, 24, x + 223, y + 126, priority + 1);
        out.number(uint32_t(win_total(rec, c)), x + 125, y + 127, priority + 1, WHITE);
        out.mark(32, 360, 24, 24, x + 127, y + 126, priority + 1);
    }
    return &v;
}

namespace {

// The order must follow both base[0..6], drawn as sprites, and chr_value[0..6], drawn as grades.
const char* const chart_labels[7] = {"点数", "ハイパイ", "テンパイ", "リーチ１発", "ツモアガリ", "最大ＳＰ", "チャージ力"};

void text19(rend_obj* o, const char* text, int max_w, int x, int y, spr_rgba c)
{
    menu_text_put(o, text, 19, max_w, x, y, c.r, c.g, c.b, c.a);
}

// White when equal, cyan when the copy's value is higher, red when lower.
spr_rgba compared(int shown, int record, bool with_copy)
{
    if (!with_copy || shown == record)
        return WHITE;
    return shown > record ? spr_rgba{64, 255, 255, 255} : spr_rgba{255, 0, 0, 255};
}

void chart_rows(rend_obj* o, const chr_rec& r, int y0)
{
    for (int k = 0; k < 7; ++k) {
        const int y = y0 + 18 * k;
        text19(o, chart_labels[k], 200, 24, y, WHITE);
        // Every ten points move one 16-pixel row down the sheet: 57 gives grade 5, at row 80.
        // Negative values use grade 0.
        const int grade = std::max(r.chr_value[k], 0) / 10;
        menu_pic_put(o, shell_pic(PIC_STAT_KAZ), 204, y + 4, 64, 16 * grade, 38, 15, WHITE);
    }
}

void number_text(char* out, size_t cap, const char* label, int value)
{
    char num[64] = {};
    fullwidth_num_cat(num, value, 0);
    std::snprintf(out, cap, "%s%s", label ? label : "", num);
}

}  // namespace

int chr_view_expected_skills()
{
    if (!save_rec)
        return 5;
    const uint8_t* f = save_rec->prog_flag;
    // PROG_SPOILER_A and PROG_EQUIP3 share one place, so holding both adds one row, not two. The
    // result runs from 5 to 8.
    return 5 + (f[PROG_EQUIP1] ? 1 : 0) + (f[PROG_EQUIP2] ? 1 : 0) + (f[PROG_SPOILER_A] || f[PROG_EQUIP3] ? 1 : 0);
}

int chr_view_friendship(int lead, int chr_id)
{
    if (chr_id == lead)
        return 100;
    const int s = chr_view_friend(lead, chr_id);
    // The two slopes meet at 100, so the figure doesn't jump there: a sum of 60 gives 80, 99 gives
    // 99, 100 gives 100 and 150 gives 110.
    return s < 100 ? s / 2 + 50 : (s - 100) / 5 + 100;
}

void chr_view_draw(rend_obj* o)
{
    if (!o || !o->owner || !save_rec)
        return;
    const chr_view_t& v = *static_cast<const chr_view_t*>(o->owner);
    // Guards the index into save_rec->chr below, and also covers a block that has been zeroed by a
    // close.
    if (v.chr_id <= 0 || v.chr_id >= CHR_REC_COUNT)
        return;
    if (o->slot && o->slot->texture) {
        rend_text none{};
        rend_text_draw(o, &none, 1);
    }
    const int c = v.chr_id;
    const chr_rec& rec = save_rec->chr[c];
    const bool with_copy = v.copy != nullptr;
    const chr_rec& shown = with_copy ? *v.copy : rec;
    if (v.layout == 2) {
        chart_rows(o, shown, 34);
        return;
    }
    // Equipment.
    int rows = 0;
    for (int k = 0; k < 4; ++k) {
        // Place 1 is dropped for characters that buki_sub_ok refuses. As rows isn't advanced, the
        // later places move up and the window has three equipment rows instead of four.
        if (k == 1 && !buki_sub_ok(c))
            continue;
        const int y = 28 + 20 * rows++;
        const uint32_t item = shown.equip[k];
        // An empty place is tinted as well, so equipment that the copy removes still shows up as a
        // change.
        const spr_rgba tint = with_copy && item != rec.equip[k] ? spr_rgba{128, 255, 128, 255} : WHITE;
        const char* name = item ? item_name_get(item) : nullptr;
        if (item && name) {
            item_icon_put(o, item_icon_get(item), 88, y, tint);
            text19(o, name, 136, 106, y, tint);
        } else {
            text19(o, "－－－－－－", 136, 106, y, tint);
        }
    }
    const int Y = 104;
    // Gauge levels.
    const int gauge = shown.base[10], gauge_rec = rec.base[10];
    const int top = shown.cap_gauge, top_rec = rec.cap_gauge;
    char text[128];
    // Four equipment rows reach down to y 88, which leaves no space for the separate
    // starting-level line at y 89. Both levels then share one line as level／maximum; with three
    // rows each can have its own.
    if (rows == 4 && gauge != 0) {
        text19(o, "ゲージＬＶ", 85, 106, Y + 4, WHITE);
        number_text(text, sizeof text, nullptr, gauge);
        text19(o, text, 0, 190, Y + 4, compared(gauge, gauge_rec, with_copy));
        text19(o, "／", 0, 207, Y + 4, WHITE);
        number_text(text, sizeof text, nullptr, top);
        text19(o, text, 0, 224, Y + 4, compared(top, top_rec, with_copy));
    } else {
        number_text(text, sizeof text, "最大ゲージＬＶ", top);
        text19(o, text, 136, 106, Y + 4, compared(top, top_rec, with_copy));
        if (gauge != 0) {
            number_text(text, sizeof text, "初期ゲージＬＶ", gauge);
            text19(o, text, 136, 106, Y - 15, compared(gauge, gauge_rec, with_copy));
        }
    }
    // Friendship.
    menu_rect_put(o, 6, Y + 44, 242, 2, WHITE);
    text19(o, "友好度", 200, 24, Y + 48, WHITE);
    const int f = chr_view_friendship(save_rec->lead, c);
    const tex_slot* kaz = shell_pic(PIC_STAT_KAZ);
    auto glyph = [&](int g, int x) { menu_pic_put(o, kaz, x, 157, 104, 16 * g, 10, 15, WHITE); };
    glyph(11, 203);
    // Leading zeros are left out while the digit places stay fixed: 112 fills 209, 215 and 221,
    // and 85 fills only 215 and 221.
    if (f >= 100)
        glyph(f / 100 % 10, 209);
    if (f >= 10)
        glyph(f / 10 % 10, 215);
    glyph(f % 10, 221);
    glyph(15, 227);
    glyph(12, 233);
    // Chart.
    const int chart0 = Y + 68;
    chart_rows(o, shown, chart0);
    const int last = chart0 + 18 * 6;
    // Skills.
    menu_rect_put(o, 6, last + 22, 242, 2, WHITE);
    // equip_cnt is limited to the size of equip_waza before it is used to index it.
    const int count = std::clamp(shown.equip_cnt, 0, CHR_EQUIP_PLACES);
    const int expected = chr_view_expected_skills();
    for (int i = 0; i < std::max(count, expected); ++i) {
        const int y = last + 26 + 19 * i;
        // Rows start at y 306 and step by 19, so ten fit: the tenth ends at 496 and an eleventh
        // would end at 515.
        if (y + 19 > 512)
            break;  // the text object ends there
        if (i >= count) {
            text19(o, "－－－－－－－－", 0, 4, y, WHITE);
            continue;
        }
        const para2_waza& w = para2_waza_get(shown.equip_waza[i]);
        menu_pic_put(o, shell_pic(PIC_WAZA_TYPE), 4, y + 2, 0, 18 * waza_kind_icon_get(w.disp_cat), 32, 16, WHITE);
        text19(o, w.name, 210, 29, y, WHITE);
    }
}

// --- item detail window -----------------------------------------------------

void item_icon_put(rend_obj* o, int icon, int x, int y, spr_rgba tint)
{
    // The sheet holds eight 20-pixel icons per row, and the item icons begin at its sixth row.
    // Icon 10 is therefore at (40, 120), and a negative icon falls back to icon 0.
    const int n = std::max(icon, 0);
    menu_pic_put(o, shell_pic(PIC_ITEM_MARK), x, y, (n % 8) * 20, (n / 8 + 5) * 20, 20, 20, tint);
}

void item_view_open(int item_id, int x, int y, int priority, int placement, int lines, const void* desc20)
{
    // Comes before the id check, so a negative id simply closes the open window.
    item_view_close();
    if (item_id < 0)
        return;
    item_view_t& v = item_block;
    // This also sets owner to 0, and no parameter fills it, so the owner line is drawn only if
    // owner is set after this call.
    std::memset(&v, 0, sizeof v);
    item_view = &v;
    v.item_id = item_id;
    v.placement = placement;
    v.lines = std::max(lines, 0);
    v.x = x, v.y = y, v.priority = priority;
    if (desc20) {
        // Copies the full 20 bytes, so desc20 must point to at least that many; the caller may
        // drop them afterwards.
        std::memcpy(v.desc, desc20, sizeof v.desc);
        v.has_desc = 1;
    }
    // Each started group of seven lines adds 32 pixels to a base of 256: 0 lines give 256, 1 to 7
    // give 288 and 8 give 320.
    const int h = 32 * (8 + (v.lines + 6) / 7);
    v.frame_tex = win_frame_make(248, h, 0, 0, 0, 0);
    win_frame_upload(v.frame_tex);
    v.frame = spr_new();
    menu_show(v.frame, v.frame_tex, x, y, 0, 0, 248, h, priority);
    v.text = rend_new(256, 512, "r_chr");
    if (v.text) {
        v.text->draw_cb = item_view_draw;
        v.text->owner = &v;
        v.text->dirty = 1;
    }
    v.text_spr = spr_new();
    menu_show(v.text_spr, v.text ? v.text->slot : nullptr, x, y, 0, 0, 256, 512, priority + 1);
}

namespace {

// The item window's labels at x 4 keep clear of the values at x 74, and
// the values keep inside the 248-dot frame.
constexpr int LABEL_W = 66, VALUE_W = 166;

// The window's rows are laid out for 16 pixels a character (the owner's
// name at x 68 follows the four characters of "装備者：" from x 4).
void text16(rend_obj* o, const char* text, int max_w, int x, int y, spr_rgba c = WHITE)
{
    menu_text_put(o, text, 16, max_w, x, y, c.r, c.g, c.b, c.a, 16);
}

}  // namespace

void item_view_draw(rend_obj* o)
{
    if (!o || !o->owner)
        return;
    const item_view_t& v = *static_cast<const item_view_t*>(o->owner);
    if (o->slot && o->slot->texture) {
        rend_text none{};
        rend_text_draw(o, &none, 1);
    }
    const uint32_t id = uint32_t(v.item_id);
    const int row = item_row_get(id);
    // 1. Icon and name.
    item_icon_put(o, item_icon_get(id), 4, 4, WHITE);
    // The name is hidden only when the save can prove the item unseen. Without a save, or with a
    // row outside the table, it is shown.
    const bool unseen = v.placement == 2 && save_rec && row >= 0 && row < ITEM_ROWS && !save_rec->item_new_b[row];
    if (!unseen)
        if (const char* name = item_name_get(id))
            menu_text_put(o, name, 20, 200, 24, 4, 255, 255, 255, 255);
    // 2. Basic stats.
    text16(o, "基本性能", LABEL_W, 4, 31);
    const item_info* info = item_info_make(id);
    // At most four stats are drawn, at y 31 to 79, which keeps them above the strengthening rows
    // at 99. A null info skips the loop.
    for (int k = 0; info && k < std::min(info->stat_cnt, 4); ++k)
        text16(o, item_stat_text(info->stat[k][0], info->stat[k][1]), VALUE_W, 74, 31 + 16 * k);
    // 3. Strengthening rows: the item's own pairs, then the given entry.
    int pairs[3][2] = {};
    int n = 0, given = -1;
    for (int k = 0; info && k < std::min(info->plus_cnt, 4) && n < 3; ++k, ++n)
        pairs[n][0] = info->plus[k][0], pairs[n][1] = info->plus[k][1];
    // The given entry takes the next free row, so it is left out when the item's own pairs already
    // fill all three. With two own pairs it becomes row 2 and is the one tinted yellow below.
    if (v.has_desc && n < 3) {
        int32_t w[2];
        // Copied out rather than read through a cast pointer, since desc is a byte array with no
        // promise of int alignment.
        std::memcpy(w, v.desc, sizeof w);
        pairs[n][0] = w[0], pairs[n][1] = w[1];
        given = n++;
    }
    static const char* const row_names[3] = {"強化１", "強化２", "強化３"};
    for (int k = 0; k < 3; ++k) {
        const int y = 99 + 16 * k;
        const spr_rgba c = k == given ? spr_rgba{255, 255, 128, 255} : WHITE;
        text16(o, row_names[k], LABEL_W, 4, y, c);
        text16(o, k < n ? item_stat_text(pairs[k][0], pairs[k][1]) : "－－－－－－－－", VALUE_W, 74, y, c);
    }
    // 4. Forging: no item lists materials.
    text16(o, "錬成素材", LABEL_W, 4, 151);
    text16(o, "錬成不可能", VALUE_W, 74, 151);
    // 5. Owner.
    if (v.owner > 0) {
        // The narrower limit ends the label at x 64, clear of the name at 68.
        text16(o, "装備者：", LABEL_W - 6, 4, 187);
        const char* name = nullptr;
        // Owner 40 is shown under the name held in the save, or under a stock name when that is
        // empty or there is no save.
        if (v.owner == 40)
            name = save_rec && save_rec->hero_name[0] ? save_rec->hero_name : "マスター";
        else
            name = chr_name_get(v.owner);
        if (name)
            text16(o, name, 0, 68, 187);
    }
    // 6. Prices: no figure is drawn.
    text16(o, "買値", 0, 4, 207);
    text16(o, "売値", 0, 4, 227);
    if (item_kind_get(id) == 17) {
        text16(o, "非売品", 0, 124, 207);
        text16(o, "売れない", 0, 124, 227);
    }
    // 7. Rule.
    menu_rect_put(o, 6, 248, 236, 2, spr_rgba{192, 192, 192, 255});
}

void item_view_close()
{
    if (!item_view)
        return;
    spr_clear(item_block.frame);
    spr_clear(item_block.text_spr);
    tex_free(item_block.frame_tex);
    // As with the character windows, the text object is flagged rather than freed, and this must
    // be done before the memset drops the pointer.
    if (item_block.text)
        item_block.text->release = 2;
    std::memset(&item_block, 0, sizeof item_block);
    item_view = nullptr;
}
