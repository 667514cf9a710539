// The party screen's formation view: the party size, its formations with
// their dolls, the description line and the totals with the hovered
// formation.
#include <cstdio>
#include <cstring>

#include "app/hit.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "flow/chr_prog.h"
#include "flow/chr_rec.h"
#include "flow/gameflag_rec.h"
#include "flow/menu_shell.h"
#include "flow/party_rec.h"
#include "flow/save.h"
#include "menus/detail_win.h"
#include "menus/party_scene.h"
#include "menus/win_frame.h"

namespace {

// Shows the formations for a party size of two, three or four and lets the player try and choose
// one. party_jin_view builds the view, party_jin_size_set refills the cells whenever the size
// changes, and party_jin_main handles both pointer groups on each call. Hovering runs a trial
// calculation through party_jin_preview; only a decided formation is written to the party by
// party_jin_set. All state sits in party_scene->jin, so callers check party_scene before they use
// view().
party_jin_t& view() { return party_scene->jin; }

// Drawing order (higher on top): the dolls of a cell at DOLL_PRIORITY less
// their entry number (entry 0 on top), and under every doll the current
// formation's highlight and the hover cursor; the size buttons' dolls over
// their highlight and cursor alike.
constexpr int DOLL_PRIORITY = 19, CELL_CURSOR_PRIORITY = 15, CELL_HL_PRIORITY = 14;
constexpr int SIZE_DOLL_PRIORITY = 19, SIZE_HEAD_PRIORITY = 18, SIZE_CURSOR_PRIORITY = 17, SIZE_HL_PRIORITY = 16;

// Cells are 204 by 124 pixels, five to a row: cell 7 is the third one of the second row, at x 136
// + 408 = 544 and y 155 + 124 = 279.
int cell_x(int k) { return 136 + 204 * (k % 5); }
int cell_y(int k) { return 155 + 124 * (k / 5); }

// The member view's elements stay but are hidden while this view is up.
void member_view_hide(bool hidden)
{
    party_scene_t& p = *party_scene;
    for (int k = 0; k < p.cand_n; ++k)
        for (spr_entry* s : {p.cand_face[k], p.cand_frame[k], p.cand_tag[k], p.cand_mark[k]})
            if (hidden)
                menu_hide(s);
    // The view's own stats box stands left of the member view's.
    for (spr_entry* s : {p.cand_cursor, p.slot_hl, p.slot_hover_icon, p.member_win, p.slot_win, p.stat_win})
        if (hidden)
            menu_hide(s);
    // The slot frames and icons are hidden for either value of the argument, unlike the elements
    // above.
    for (int k = 0; k < PARTY_SLOTS; ++k) {
        menu_hide(p.slot_frame[k]);
        menu_hide(p.slot_icon[k]);
    }
    // Hiding sprites does not switch off their hit areas, so the two groups are turned off
    // separately.
    if (p.slot_group)
        p.slot_group->active = hidden ? 0 : 1;
    if (p.cand_group)
        p.cand_group->active = hidden ? 0 : 1;
    chr_view_close_all();
}

}  // namespace

// Safe order for taking the view down: the active group is let go first if it is one of this
// view's, then the ledger frees everything, and only then is the struct holding that ledger
// cleared. The hover values go back to -1 because 0 and above count as a hovered item.
void party_jin_free()
{
    if (!party_scene)
        return;
    party_jin_t& j = view();
    if (menu_act_hit && (menu_act_hit == j.size_group || menu_act_hit == j.jin_group))
        menu_act_set(nullptr);
    ledger_free(j.ledger);
    std::memset(static_cast<void*>(&j), 0, sizeof j);
    j.size_hover = j.hover = -1;
    menu_hover_reset(j.size_h);
    menu_hover_reset(j.jin_h);
}

void party_jin_view()
{
    if (!party_scene || !save_rec)
        return;
    party_scene_t& p = *party_scene;
    hensei_calc(save_rec->lead);
    // Releases an earlier build, so the view can be opened again while it is already up.
    party_jin_free();
    party_jin_t& j = view();
    menu_ledger& l = j.ledger;
    j.setu = ledger_rend(l, 1024, 256, "r_setu");
    j.setu_spr = ledger_spr(l);
    j.size = 4;
    j.doll_tex = ledger_tex(l, "CID_CHRSEL_JIN_DOLL");
    j.para_tex = ledger_tex(l, "CID_CHRSEL_STAT_JIN_PARA");
    for (int k = 0; k < 3; ++k) {
        j.size_head[k] = ledger_spr(l);
        for (spr_entry*& s : j.size_doll[k])
            s = ledger_spr(l);
    }
    for (auto& cell : j.cell_doll)
        for (spr_entry*& s : cell)
            s = ledger_spr(l);
    j.size_hl = ledger_spr(l);
    j.size_cursor = ledger_spr(l);
    j.cell_hl = ledger_spr(l);
    j.cell_cursor = ledger_spr(l);
    j.bg = ledger_spr(l);
    member_view_hide(true);
    party_window(l, 1147, 646, 52, 6, PARTY_LIGHT_BLUE, 6);
    party_window(l, 188, 108, 949, 32, PARTY_LIGHT_RED, 9);
    party_window(l, 1024, 64, 130, 411, PARTY_LIGHT_RED, 9);
    // The item id is the party size itself, 2 to 4, so the value that party_jin_main gets for a
    // decided button can go to party_jin_size_set unchanged.
    j.size_group = ledger_hit(l, menu_hit_group(3, 3, 1, 0, 0, "VMC", false));
    for (int k = 0; k < 3; ++k) {
        const int x = 136 + 204 * k, size = k + 2;
        menu_hit_add(j.size_group, "VMC", k, 0, k, 0, uint32_t(size), x, 31, 204, 124, nullptr, 0, 0);
        menu_show(j.size_head[k], j.para_tex, x + 6, 31, 0, 280 + 24 * k, 120, 22, SIZE_HEAD_PRIORITY);
        // Each button shows as many dolls as its size, 40 pixels apart: the button for 3 has them
        // at x + 10, x + 50 and x + 90.
        for (int d = 0; d < size; ++d)
            menu_show(j.size_doll[k][d], j.doll_tex, x + 10 + 40 * d, 49, 64 * d, 0, 40, 80, SIZE_DOLL_PRIORITY);
    }
    menu_hit_finish(j.size_group);
    // A row never set up takes the lead alone before its preview.
    party_rec* cur = party_cur_get();
    if (cur && cur->count == 0) {
        cur->mark = cur->count = 4;
        std::memset(cur->member, 0, sizeof cur->member);
    }
    party_preview_row_set();
    hensei_calc(save_rec->lead);
    p.stat_x = 949;
    p.digit_x = 1113;
    // The size call fills the cells and picks j.cur, the next call marks that cell, and the
    // preview then calculates with it.
    party_jin_size_set(j.size);
    party_jin_cur_set();
    party_jin_preview(j.cur);
    party_tab_set();
}

// Refills the cells for a size; anything outside 2 to 4 is ignored. The choice is kept in the view
// only, as the party row is read here but not written.
void party_jin_size_set(int size)
{
    if (!party_scene || size < 2 || size > 4)
        return;
    party_jin_t& j = view();
    party_rec* cur = party_cur_get();
    // The previous size may have used more cells or more dolls per cell, so all of them are hidden
    // before the new ones are shown.
    for (auto& cell : j.cell_doll)
        for (spr_entry* s : cell)
            menu_hide(s);
    menu_hide(j.cell_hl);
    menu_hide(j.cell_cursor);
    j.size = size;
    menu_show(j.size_hl, j.para_tex, 136 + 204 * (size - 2), 31, 0, 128, 204, 112, SIZE_HL_PRIORITY);
    // The starting formation comes from the current party row, or is 0 when there is no row.
    j.cur = cur ? jin_default(*cur, size) : 0;
    j.n = jin_list(size, j.ids);
    ledger_hit_free(j.ledger, j.jin_group);
    // Up to five formations make a single row of that many columns; from six on there are two rows
    // of five. Seven thus fill one row and put two in the second, which matches cell_x and cell_y.
    const int rows = j.n < 6 ? 1 : 2, cols = rows == 1 ? j.n : 5;
    j.jin_group = ledger_hit(j.ledger, menu_hit_group(j.n, cols, rows, 0, 0, "SCI", false));
    for (int k = 0; k < j.n; ++k) {
        const int x = cell_x(k), y = cell_y(k), id = j.ids[k];
        menu_hit_add(j.jin_group, "SCI", k % 5, k / 5, k % 5, k / 5, uint32_t(id), x, y, 204, 124, nullptr, 0, 0);
        for (int d = 0; d < size; ++d) {
            int dx, dy;
            // The returned entry number lowers the priority: entry 0 draws at 19 and entry 3 at
            // 16, still above the cell cursor at 15.
            const int e = jin_doll_at(id, d, &dx, &dy);
            menu_show(j.cell_doll[k][d], j.doll_tex, x + dx, y + dy, 64 * d, 0, 40, 80, DOLL_PRIORITY - e);
        }
    }
    menu_hit_finish(j.jin_group);
    menu_act_set(j.jin_group);
    // Each size has its own background, such as CID_CHRSEL_JIN_BG_3, so the old one is given back
    // to the ledger before the next is loaded.
    if (j.bg_tex)
        ledger_tex_free(j.ledger, j.bg_tex);
    char label[32];
    std::snprintf(label, sizeof label, "CID_CHRSEL_JIN_BG_%d", size);
    j.bg_tex = ledger_tex(j.ledger, label);
    menu_show(j.bg, j.bg_tex, 130, 24, 0, 0, 1050, 400, 7);
    if (j.bg)
        j.bg->colour = PARTY_LIGHT_RED;
}

// Finds the cell by formation id. If the list for this size does not contain j.cur, no cell is
// highlighted.
void party_jin_cur_set()
{
    if (!party_scene)
        return;
    party_jin_t& j = view();
    menu_hide(j.cell_hl);
    for (int k = 0; k < j.n; ++k)
        if (j.ids[k] == j.cur)
            menu_show(j.cell_hl, j.para_tex, cell_x(k), cell_y(k), 0, 128, 204, 124, CELL_HL_PRIORITY);
}

// The party row keeps one formation per size, so choosing one for size 3 leaves those for 2 and 4
// as they were. The result is 1 even without a current row, since j.cur has changed by then.
int party_jin_set(int id)
{
    if (!party_scene)
        return 0;
    party_jin_t& j = view();
    j.cur = id;
    if (party_rec* cur = party_cur_get())
        cur->form[j.size] = uint32_t(id);
    return 1;
}

// Calculates the totals as if the given formation were in use; a negative id means the chosen one,
// j.cur. The trial is made on fixed_party, so the current party row is not written here.
void party_jin_preview(int id)
{
    if (!party_scene || !save_rec)
        return;
    party_scene_t& p = *party_scene;
    party_jin_t& j = view();
    const int was = save_rec->lead;
    party_rec& pr = save_rec->fixed_party;
    {
        // The preview object lives only inside these braces. The totals are copied out while it
        // exists, because the calculation is run again after the block.
        menu_party_preview on(pr);
        pr.form[j.size] = uint32_t(id >= 0 ? id : j.cur);
        hensei_calc(was);
        if (const chr_rec* r = chr_rec_get(was))
            std::memcpy(p.total, r->party_total, sizeof p.total);
        chr_view_close_all();
        for (int i = 0; i < PARTY_SLOTS; ++i) {
            // Slot 0 is the lead, and the members follow shifted by one, so slot 2 shows member[1]
            // at x 642. Slots without a positive id stay empty.
            const int c = i == 0 ? was : int(pr.member[i - 1]);
            if (c > 0)
                chr_view_open(i, c, 130 + 256 * i, 477, 11, 2, nullptr);
        }
    }
    save_rec->lead = was;
    hensei_calc(was);
    party_jin_stat_set();
}

void party_jin_text_put()
{
    if (!party_scene)
        return;
    party_jin_t& j = view();
    if (j.setu) {
        rend_text_set(j.setu, vg_font20, 0, 0, 20, 20, JIN_LINE_BYTES / 2, j.line);
        j.setu->dirty = 1;
        menu_show(j.setu_spr, j.setu->slot, 136, 417, 0, 0, 1020, 64, 12);
    }
}

// Fills the description line and draws it; a negative id empties the line and hides its sprite.
void party_jin_desc_set(int id)
{
    if (!party_scene)
        return;
    party_jin_t& j = view();
    if (id < 0) {
        j.lines = 0;
        j.line[0] = 0;
        menu_hide(j.setu_spr);
        return;
    }
    j.lines = jin_desc_line(id, j.line, sizeof j.line);
    party_jin_text_put();
}

void party_jin_stat_set() { party_stat_set(); }

void party_jin_main()
{
    if (!party_scene)
        return;
    party_jin_t& j = view();
    const int size = menu_hover_step(j.size_h, j.size_group);
    if (j.size_h.changed) {
        if (j.size_h.id >= 0 && j.size_h.item && j.size_cursor) {
            // The whole 204 x 124 frame, drawn at the item's width by its
            // height less 12, so its bottom edge shows.
            menu_show(j.size_cursor, j.para_tex, j.size_h.item->x, j.size_h.item->y, 0, 0, 204, 124,
                      SIZE_CURSOR_PRIORITY);
            j.size_cursor->w = j.size_h.item->w;
            j.size_cursor->h = j.size_h.item->h - 12;
        } else {
            menu_hide(j.size_cursor);
        }
    }
    if (size >= 0) {
        menu_se(0);
        party_jin_size_set(size);
        party_jin_cur_set();
        // The formation group has just been rebuilt, so it is first stepped on the next call.
        return;
    }
    const int chosen = menu_hover_step(j.jin_h, j.jin_group);
    if (j.jin_h.changed) {
        j.hover = j.jin_h.id;
        if (j.hover >= 0 && j.jin_h.item)
            menu_show(j.cell_cursor, j.para_tex, j.jin_h.item->x, j.jin_h.item->y, 0, 0, 204, 124, CELL_CURSOR_PRIORITY);
        else
            menu_hide(j.cell_cursor);
        // When the pointer leaves the cells, hover is negative: the preview falls back to the
        // chosen formation and the description disappears.
        party_jin_preview(j.hover);
        party_jin_desc_set(j.hover);
    }
    if (chosen >= 0) {
        // Has to come before party_jin_cur_set, which places the highlight from the j.cur stored
        // here.
        party_jin_set(chosen);
        menu_se(0);
        party_jin_cur_set();
    }
}
