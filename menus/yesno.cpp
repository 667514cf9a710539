// The yes/no box and the info box shared by the menu screens, the camp and
// the save screen.
#include "menus/yesno.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/hit.h"
#include "app/rend.h"
#include "app/se.h"
#include "app/spr.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "flow/menu_shell.h"
#include "platform/input_words.h"
#include "platform/sjis.h"

// Runs a modal yes/no question and a separate one-line warning plate, each kept in one static
// block that is reached through a pointer, null while the box is closed. The open calls go through
// lines_open, which has yesno_build create the sprites, text target and hotspots and then fills in
// the strings. yesno_draw reads those strings from the block later, when the text target calls it.
// The caller runs yesno_poll once a frame until it stops returning -1. An answer leaves the box
// open, so yesno_close has to follow.
yesno_box_t* yesno_box;
mes_info_box_t* mes_info_box;

namespace {

yesno_box_t yesno_block;
mes_info_box_t info_block;

constexpr int BOX_X = 370;
constexpr int BTN_W = 180, BTN_H = 44;

void yesno_draw(rend_obj* o)
{
    const yesno_box_t* b = yesno_box;
    if (!b || !o)
        return;
    const bool wide_style = b->style == 10 || b->style == 11;
    const int title_bytes = int(std::strlen(b->title));
    // Outside the cost styles the title is centred on x 128, counting two bytes as one 20-dot
    // character: 8 bytes are 4 characters or 80 dots, so tx is (256 - 80) / 2 = 88.
    const int tx = wide_style ? 24 : (256 - 20 * (title_bytes / 2)) / 2;
    const int ty = wide_style ? 20 : 4;
    menu_text_put(o, b->title, 21, b->row_len * 24, tx, ty, 255, 255, 255, 255);
    for (int n = 0; n < YESNO_LINES; ++n) {
        if (b->kind[n] == 0)
            continue;
        // Sixteen rows are more than a line can need: 169 bytes cut at 24 characters, at least 47
        // bytes to a full row, give at most 4.
        int start[16], len[16];
        int rows = 1;
        start[0] = 0;
        len[0] = int(std::strlen(b->line[n]));
        if (b->kind[n] == 1)
            rows = yesno_rows(b->line[n], b->row_len, start, len, 16);
        for (int k = 0; k < rows; ++k) {
            // Sized like a whole line, so an uncut single row and its terminator fit too.
            char row[YESNO_LINE_BYTES];
            std::memcpy(row, b->line[n] + start[k], size_t(len[k]));
            row[len[k]] = 0;
            menu_text_put(o, row, 21, yesno_row_room(b->style, b->line_x[n]), b->line_x[n], b->line_y[n] + 20 * k,
                          255, 255, 255, 255);
        }
    }
}

// Stores one line in the open box; with no box or an index outside 0 to 3 it does nothing. The
// kind decides whether yesno_draw wraps the line or writes it as one row.
void line_text(int n, int x, int y, const char* text, int kind)
{
    yesno_box_t* b = yesno_box;
    if (!b || n < 0 || n >= YESNO_LINES)
        return;
    sjis_copy(b->line[n], text ? text : "", YESNO_LINE_BYTES);
    b->kind[n] = kind;
    b->line_x[n] = x;
    b->line_y[n] = y;
}

void lines_open(int y, int style, const char* title, const char* text, int tx, int ty, const char* const extra[3],
                int ex, const int ey[3])
{
    // The build comes first because it zeroes the block, which would wipe a title or line stored
    // earlier.
    yesno_build(y, style);
    sjis_copy(yesno_box->title, title ? title : "", YESNO_TITLE_BYTES);
    line_text(0, tx, ty, text, 1);
    for (int i = 0; i < 3; ++i)
        if (extra && extra[i])
            yesno_line_set(i + 1, ex, ey[i], extra[i]);
}

}  // namespace

int yesno_text_width(int style) { return style == 10 || style == 11 ? 1024 : 512; }

int yesno_row_room(int style, int x)
{
    const int row_len = style == 11 ? 30 : 24;
    // Style 0 from x 6 gives min(580, 512 - 12) = 500, so the margin decides; style 11 from x 24
    // gives min(700, 1024 - 48) = 700, so the row length decides.
    return std::min((row_len + 5) * 20, yesno_text_width(style) - 2 * x);
}

int yesno_rows(const char* line, int row_chars, int* start, int* len, int max_rows)
{
    if (!line || row_chars <= 0 || max_rows <= 0)
        return 0;
    const int total = int(std::strlen(line));
    // The limit is counted in bytes, so a row of 24 holds 24 double-byte or 48 single-byte
    // characters. It is at least 2, so each pass takes at least one character and the loop ends.
    const int row_bytes = row_chars * 2;
    int rows = 0, at = 0;
    while (at < total && rows < max_rows) {
        int end = at;
        while (end < total) {
            // A lead byte that is the last byte of the string counts as one, which keeps the scan
            // from stepping over the terminator.
            const int w = sjis_lead(uint8_t(line[end])) && end + 1 < total ? 2 : 1;
            // A character that does not fit moves whole to the next row: after 47 single bytes in
            // a 48-byte row, a double-byte one ends the row at 47.
            if (end - at + w > row_bytes)
                break;
            end += w;
        }
        start[rows] = at;
        len[rows] = end - at;
        ++rows;
        at = end;
    }
    return rows;
}

void yesno_build(int y, int style)
{
    // An open box is closed first, because the memset below would lose its handles and the record
    // of whether it took the modal state.
    if (yesno_box)
        yesno_close();
    std::memset(&yesno_block, 0, sizeof yesno_block);
    yesno_box = &yesno_block;
    yesno_box_t& b = yesno_block;
    // The box is modal: while it is open only its two buttons answer the
    // pointer and the keys.
    b.pushed = hit_modal_open() ? 1 : 0;
    b.x = BOX_X;
    b.y = y;
    b.style = style;
    // The background gets 127, the text and buttons 128 and the highlight 130, so the highlight
    // ranks above the button it covers.
    b.priority = 127;
    b.row_len = style == 11 ? 30 : 24;
    b.btn_tex = tex_load("CID_YESNO_BTN");
    // The cost styles write rows of 24 or 30 characters from x 24 at the
    // 20-dot font's pitch (shrunk to fit 29 or 35 steps of 20): wider than
    // 512, so their text takes the wide target.
    const int text_w = yesno_text_width(style);
    b.text = rend_new(text_w, 256, "r_yes");
    b.text_spr = spr_new();
    b.bg = spr_new();
    b.bg_tex = tex_load(style == 10 || style == 11 ? "CID_YESNO_BG2" : "CID_YESNO_BG");
    if (b.bg) {
        spr_set(b.bg, b.bg_tex, b.x, y, 0, 0, 0, 0, b.priority);
        spr_tex_fit(b.bg);
        b.bg->visible = 1;
    }
    if (b.text) {
        // Only the callback is set here. The strings are still empty at this point and are read
        // from the block when the callback runs.
        b.text->draw_cb = yesno_draw;
        b.text->dirty = 1;
    }
    if (b.text_spr && b.text) {
        spr_set(b.text_spr, b.text->slot, b.x, y, 0, 0, text_w, 256, 128);
        b.text_spr->visible = 1;
    }
    b.btn_count = YESNO_BUTTONS;
    // Index and id run opposite ways: index 0 is yes (id 1) at x 690, index 1 is no (id 0) at x
    // 402. The id also picks the picture, 64 dots down the texture for yes and 0 for no.
    b.btn_id[0] = 1;
    b.btn_id[1] = 0;
    // The zero left by the memset would mean that no is lit, and decide would then answer it at
    // once.
    b.hovered = -1;
    b.hilite = spr_new();
    b.group = hit_new(YESNO_BUTTONS, nullptr);
    if (b.group)
        hit_grid_set(b.group, YESNO_BUTTONS, YESNO_BUTTONS, 1, 1, 0, "YMT");
    for (int i = 0; i < YESNO_BUTTONS; ++i) {
        const int id = b.btn_id[i];
        const int bx = BOX_X + (i == 0 ? 320 : 32);
        b.btn[i] = spr_new();
        if (b.btn[i]) {
            spr_set(b.btn[i], b.btn_tex, bx, y + 168, 0, 64 * id, BTN_W, BTN_H, 128);
            b.btn[i]->visible = 1;
        }
        char name[HIT_NAME];
        std::snprintf(name, sizeof name, "%s_%d_%d", "YMT", 0, id);
        if (b.group) {
            hit_data* item = hit_add(b.group, nullptr, uint32_t(id), bx, y + 168, BTN_W, BTN_H, name, 0, 0, 0, 0,
                                     uint32_t(id), 0, 0, 0);
            if (item) {
                item->column = i;
                item->row = 0;
            }
            ++b.group->grid_items;
        }
    }
    if (b.group) {
        // Linking waits until both items are in the group with their column and row set.
        hit_grid_link(b.group);
        b.group->active = 1;
        // The box holds the key focus; opened while the keys are in use, it
        // shows the cursor on no at once.
        b.group->key_priority = 1;
        if (g_KeyInputMode)
            b.group->current = 1;
    }
}

void yesno_line_set(int n, int x, int y, const char* text) { line_text(n, x, y, text, 2); }

void yesno_open(const char* title, const char* text)
{
    lines_open(245, 0, title, text, 6, 34, nullptr, 0, nullptr);
}

void yesno_open_lines(const char* title, const char* text, const char* l1, const char* l2, const char* l3)
{
    const char* const extra[3] = {l1, l2, l3};
    // The wrapped text starts at 34 with rows 20 apart, so four rows (34, 54, 74, 94) fit above
    // the first extra line at 114.
    const int ey[3] = {114, 134, 154};
    lines_open(176, 1, title, text, 8, 34, extra, 8, ey);
}

void yesno_open_cost(int wide, const char* title, const char* text, const char* l1, const char* l2,
                     const char* l3)
{
    const char* const extra[3] = {l1, l2, l3};
    // Here the text starts at 54, which leaves two rows, 54 and 74, above the first extra line at
    // 94.
    const int ey[3] = {94, 114, 134};
    lines_open(208, wide == 1 ? 11 : 10, title, text, 24, 54, extra, 24, ey);
}

namespace {

// The lit button follows the group's current item.
void hover_follow(yesno_box_t* b)
{
    const hit_data* cur = b->group ? hit_cur_get(b->group) : nullptr;
    if (cur) {
        const int id = int(cur->hit_id);
        // Acting only on a change keeps the sound from repeating on each frame the cursor rests on
        // a button.
        if (id >= 0 && id != b->hovered) {
            se_sys_play(1);
            if (b->hilite) {
                spr_set(b->hilite, b->btn_tex, cur->x, cur->y, 0, 128, BTN_W, BTN_H, 130);
                b->hilite->colour = {255, 255, 255, 128};
                b->hilite->visible = 1;
            }
            b->hovered = id;
        }
    } else {
        if (b->hilite)
            b->hilite->visible = 0;
        // Forgetting the button lets the sound play again when the cursor returns to it.
        b->hovered = -1;
    }
}

}  // namespace

int yesno_poll()
{
    yesno_box_t* b = yesno_box;
    // Cancel is tested before decide, so pressing both in one frame answers no.
    if (!b || (g_BtnTrigger & BTN_CANCEL))
        return 0;
    // A click on a button answers that button, even one the pointer reached
    // on this frame; else decide answers the button lit before.
    if (hit_click_take(b->group))
        hover_follow(b);
    if (b->hovered >= 0 && (g_BtnTrigger & BTN_DECIDE))
        return b->hovered;
    // Tab moves the cursor to the other button (onto no when none is under it).
    if ((g_BtnTrigger & BTN_TAB) && b->group && b->group->count == YESNO_BUTTONS)
        b->group->current = b->group->current == 1 ? 0 : 1;
    // Runs after the Tab step so that the highlight is matched to the cursor just moved.
    hover_follow(b);
    return -1;
}

void yesno_close()
{
    yesno_box_t* b = yesno_box;
    if (!b)
        return;
    // The text target is not freed here but flagged through its release field.
    if (b->text)
        b->text->release = 2;
    tex_free(b->bg_tex);
    spr_clear(b->bg);
    spr_clear(b->text_spr);
    tex_free(b->btn_tex);
    if (b->group)
        hit_free(b->group);
    // The remembered pushed value is handed back here, so this must come before the memset that
    // clears it.
    hit_modal_close(b->pushed != 0);
    for (spr_entry* s : b->btn)
        spr_clear(s);
    spr_clear(b->hilite);
    std::memset(&yesno_block, 0, sizeof yesno_block);
    yesno_box = nullptr;
}

void mes_info_build()
{
    // Nothing held by the block is released here, so this may be called only while no info box is
    // open; mes_info_party_warn checks that first.
    std::memset(&info_block, 0, sizeof info_block);
    mes_info_box = &info_block;
    info_block.plate = spr_new();
    info_block.text_spr = spr_new();
    info_block.plate_tex = tex_load("CID_MES_INFO_ITA");
    info_block.text = rend_new(1024, 256, "r_info");
}

void mes_info_party_warn()
{
    if (!mes_info_box)
        mes_info_build();
    mes_info_box_t& m = *mes_info_box;
    if (m.plate) {
        spr_set(m.plate, m.plate_tex, 320, 296, 0, 0, 640, 128, 63);
        // Without a texture there is nothing to fit, and the plate keeps the 640 x 128 set above.
        if (m.plate_tex)
            spr_tex_fit(m.plate);
        m.plate->visible = 1;
    }
    if (m.text) {
        // The text says that a battle is not possible when the party has companions of the same
        // character. It is set directly on the target, with no draw callback as in the yes/no box.
        rend_text_set(m.text, vg_font20, 4, 4, 20, 20, 30, "パーティに同じキャラクターの仲間がいる場合は対戦できません！");
        m.text->dirty = 1;
    }
    if (m.text_spr && m.text) {
        spr_set(m.text_spr, m.text->slot, 330, 326, 0, 0, 640, 128, 127);
        m.text_spr->visible = 1;
    }
}

void mes_info_close()
{
    if (!mes_info_box)
        return;
    spr_clear(info_block.plate);
    spr_clear(info_block.text_spr);
    tex_free(info_block.plate_tex);
    if (info_block.text)
        info_block.text->release = 2;
    std::memset(&info_block, 0, sizeof info_block);
    mes_info_box = nullptr;
}
