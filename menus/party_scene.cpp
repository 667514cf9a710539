// The party screen (menu mode 16): tabs, the member view, the stats box.
#include "menus/party_scene.h"

#include <cstring>

#include "app/hit.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "flow/chr_prog.h"
#include "flow/chr_rec.h"
#include "flow/gameflag_rec.h"
#include "flow/menu_shell.h"
#include "flow/party_rec.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "flow/scene.h"
#include "menus/detail_win.h"
#include "menus/rank_panel.h"
#include "menus/win_frame.h"
#include "platform/input_words.h"
#include "platform/log.h"

// Runs the party editing screen: a face grid fills the lead and companion places, while cards and
// totals show the result before a choice is made. party_init builds the lasting sprites and enters
// the member view, party_main steps the tabs and then the view named by p.state, and party_exit
// gives the elements back. All state sits in one static block, and this pointer is non-null while
// the screen is open. Hovering works on save_rec->fixed_party as a scratch row; a choice goes into
// the current row through party_member_set.
party_scene_t* party_scene;

namespace {

party_scene_t block;

constexpr int PIC_ICON_MARK = 11;  // menu_shell's mark sheet
constexpr int PIC_DIGITS = 23;     // menu_shell's digit sheet
constexpr int PIC_FRAME = 25;      // menu_shell's frame sheet

// Same order as p.total; party_stat_label_draw uses the first five.
const char* const stat_labels[PARTY_TOTALS] = {"点数", "ハイパイ", "テンパイ", "リーチ１発", "ツモアガリ", "最大ＳＰ",
                                               "チャージ力"};

tex_slot* shell_pic(int k) { return menu_shell ? menu_shell->pic[k] : nullptr; }

int lead() { return save_rec ? save_rec->lead : 0; }

// A 48 x 48 icon of a button sheet: column n mod 10, row `row`.
void icon(spr_entry* s, tex_slot* t, int n, int row, int x, int y, int prio)
{
    menu_show(s, t, x, y, 48 * (n % 10), 48 * row, 48, 48, prio);
}

void hover_mark(spr_entry* hl, spr_entry* ic, const menu_hover& h, int hx, int hy, int ix, int iy)
{
    party_scene_t& p = block;
    // With nothing under the pointer both sprites are hidden, so the last highlight does not stay
    // behind.
    if (h.id < 0 || !h.item) {
        menu_hide(hl);
        menu_hide(ic);
        return;
    }
    const int x = h.item->x, y = h.item->y;
    menu_show(hl, p.frame_tex, x + hx, y + hy, 128, 0, 64, 64, 13);
    if (hl)
        hl->colour.a = 128;
    // The hover sheet has one row per ten ids, unlike the button sheet with its two: id 31 gives
    // column 1, row 3.
    icon(ic, p.hover_tex, h.id, h.id / 10, x + ix, y + iy, 14);
}

// Replaces all cards with those of the lead and the members in the preview row.
// party_preview_row_set must have filled that row first, or the cards show an older party.
void cards_open()
{
    party_scene_t& p = block;
    chr_view_close_all();
    if (!save_rec)
        return;
    const party_rec& row = save_rec->fixed_party;
    menu_party_preview on(row);
    const int was = save_rec->lead;
    hensei_calc(was);
    const int slot_i = party_slot_index(p.slot_cur);
    for (int i = 0; i < PARTY_SLOTS; ++i) {
        // Index 0 is the lead and 1..3 are member places 0..2. An empty place holds 0 and leaves a
        // gap, since x depends on i and not on the number of cards opened.
        const int id = i == 0 ? was : int(row.member[i - 1]);
        if (id > 0)
            chr_view_open(i, id, 128 + 256 * i, 184, 11, i == slot_i ? 1 : 0, nullptr);
    }
}

void tab_step()
{
    party_scene_t& p = block;
    const int chosen = menu_hover_step(p.tab_h, p.tab_group);
    hover_mark(p.tab_hl, p.tab_hover_icon, p.tab_h, 6, 8, 14, 16);
    // Choosing the tab already shown does nothing, not even a sound.
    if (chosen < 0 || chosen == p.tab_cur)
        return;
    menu_se(0);
    // Leaving returns before tab_cur and state change, because this tab has no view of its own.
    if (chosen == PARTY_TAB_LEAVE) {
        menu_sel_return();
        return;
    }
    p.tab_cur = chosen;
    if (chosen == PARTY_TAB_JIN) {
        p.state = PARTY_STATE_JIN;
        party_jin_view();
    } else {
        p.state = PARTY_STATE_MEMBERS;
        party_member_view();
    }
}

// Handles the place buttons first, then the face grid. A place click returns at once, because
// party_slot_set has just freed and rebuilt the grid that the rest of this step would read.
void member_step()
{
    party_scene_t& p = block;
    const int slot = menu_hover_step(p.slot_h, p.slot_group);
    hover_mark(p.slot_hl, p.slot_hover_icon, p.slot_h, 4, 0, 12, 8);
    if (slot >= 0) {
        menu_se(0);
        party_slot_set(slot);
        return;
    }
    const int chosen = menu_hover_step(p.cand_h, p.cand_group);
    // The preview recalculates the party and reopens a card, so it runs when the hovered face
    // changes and not on every frame.
    if (p.cand_h.changed) {
        p.cand_hover = p.cand_h.id;
        if (p.cand_h.id >= 0 && p.cand_h.item)
            menu_show(p.cand_cursor, p.frame_tex, p.cand_h.item->x, p.cand_h.item->y, 128, 0, 48, 48, 16);
        else
            menu_hide(p.cand_cursor);
        // The id is -1 once the pointer leaves the grid, which brings back the totals and card of
        // the party as it stands.
        party_preview(p.cand_h.id);
        party_stat_set();
    }
    if (chosen >= 0) {
        // A refusal writes nothing, so the grid and the hover preview can stay as they are.
        if (!party_member_set(chosen, party_slot_index(p.slot_cur))) {
            menu_se(2);
            return;
        }
        menu_se(0);
        // Rebuilding the grid for the same place refreshes the member tags and the lead mark after
        // the change.
        party_slot_set(p.slot_cur);
        // The totals of the party as it now stands, not of the preview
        // taken while the candidate was hovered.
        party_preview(-1);
        party_stat_set();
    }
}

}  // namespace

// The frame picture and the sprite both belong to the ledger passed in, so the caller keeps the
// returned pointer no longer than that ledger. It may be null.
spr_entry* party_window(menu_ledger& l, int w, int h, int x, int y, spr_rgba colour, int prio)
{
    tex_slot* frame = ledger_keep(l, win_frame_make(w, h, 0, 0, 0, 0));
    win_frame_upload(frame);
    spr_entry* s = ledger_spr(l);
    menu_show(s, frame, x, y, 0, 0, w, h, prio);
    if (s)
        s->colour = colour;
    return s;
}

// Turns a button id into a place index: 32 gives 0 and 35 gives 3 once party_member_view has
// filled p.slot. A closed screen or an unlisted id gives -1.
int party_slot_index(int slot_id)
{
    if (!party_scene)
        return -1;
    for (int i = 0; i < block.slot_n; ++i)
        if (block.slot[i] == slot_id)
            return i;
    return -1;
}

void party_preview_row_set()
{
    party_rec* cur = party_cur_get();
    // When the current row is the preview row itself there is nothing to copy, and memcpy must not
    // be given overlapping blocks.
    if (!save_rec || !cur || cur == &save_rec->fixed_party)
        return;
    int n = 0;
    for (uint32_t m : cur->member)
        n += m != 0;
    // This works on the current row, so it has to come before the copy that carries the result
    // over.
    jin_default(*cur, n + 1);
    party_rec& pr = save_rec->fixed_party;
    std::memcpy(&pr, cur, sizeof pr);
    // The lead counts as one: two companions give 3.
    pr.mark = pr.count = uint32_t(1 + n);
}

int party_member_set(int chr_id, int i)
{
    party_rec* cur = party_cur_get();
    if (!save_rec || !cur || i < 0 || i >= PARTY_SLOTS || chr_id <= 0)
        return 0;
    if (i > 0) {
        if (chr_id == save_rec->lead)
            return 0;  // the lead's place cannot be emptied
        uint32_t& place = cur->member[i - 1];
        // Choosing the member who already stands in this place takes them out again.
        if (place == uint32_t(chr_id))
            place = 0;
        else {
            // An id may stand in one place at a time, so it is cleared elsewhere before it is
            // written. With members 5, 7, 9, putting 7 at i = 1 gives 7, 0, 9.
            for (uint32_t& m : cur->member)
                if (m == uint32_t(chr_id))
                    m = 0;
            place = uint32_t(chr_id);
        }
    } else {
        // A companion promoted to lead gives up the member place. The former lead is not moved
        // into it and leaves the party.
        for (uint32_t& m : cur->member)
            if (m == uint32_t(chr_id))
                m = 0;
        save_rec->lead = chr_id;
    }
    // Both values are raised until they cover place i, counted from one: i = 2 with a count of 1
    // gives 3.
    if (cur->mark <= uint32_t(i))
        cur->mark = uint32_t(i + 1);
    if (cur->count <= uint32_t(i))
        cur->count = uint32_t(i + 1);
    // The cards are drawn from the preview row, so it has to follow the change before the caller
    // rebuilds them.
    party_preview_row_set();
    return 1;
}

// Shows the party as if chr_id had been chosen for the current place, or as it stands for an id of
// 0 or less. It writes the trial party into the preview row and, for the lead's place, into
// save_rec->lead, calculates, copies the totals, and then puts the real lead back.
void party_preview(int chr_id)
{
    party_scene_t& p = block;
    if (!party_scene || !save_rec)
        return;
    const int i = party_slot_index(p.slot_cur);
    // Kept because a lead preview overwrites the field in the save record itself; every path past
    // this point must reach the restore at the end.
    const int was = save_rec->lead;
    const party_rec* cur = party_cur_get();
    party_rec& pr = save_rec->fixed_party;
    {
        menu_party_preview on(pr);
        // The members as they stand, then the hovered one where the choice
        // would put it (and out of any other place, as the choice does).
        for (int k = 0; k < 3; ++k)
            pr.member[k] = cur ? cur->member[k] : 0;
        if (chr_id > 0) {
            for (uint32_t& m : pr.member)
                if (m == uint32_t(chr_id))
                    m = 0;
            if (i > 0)
                pr.member[i - 1] = uint32_t(chr_id);
            else
                save_rec->lead = chr_id;
        }
        const int l = save_rec->lead;
        hensei_calc(l);
        // The totals have to be copied here, before the closing hensei_calc works out the party
        // again with the real lead.
        if (const chr_rec* r = chr_rec_get(l))
            std::memcpy(p.total, r->party_total, sizeof p.total);
        const int shown = i > 0 ? int(pr.member[i - 1]) : l;
        // Just the card of the edited place is replaced; the others stay open.
        chr_view_close(i);
        if (shown > 0)
            chr_view_open(i, shown, 128 + 256 * i, 184, 11, 1, nullptr);
    }
    // The block above has ended the preview object, so this second calculation runs on the real
    // lead without it.
    save_rec->lead = was;
    hensei_calc(was);
}

void party_tab_set()
{
    party_scene_t& p = block;
    for (int k = 0; k < p.tab_n; ++k) {
        // These positions match the 72 x 72 hit cells set in party_init, so the two must be
        // changed together.
        const int x = 52, y = 32 + 72 * k, n = p.tab[k];
        const bool on = n == p.tab_cur;
        menu_show(p.tab_frame[k], p.frame_tex, x + 6, y + 8, on ? 64 : 0, 64, 64, 64, 11);
        // The button sheet holds two rows per ten ids, the current one below: n = 31 gives column
        // 1 and row 6, or row 7 when current.
        icon(p.tab_icon[k], p.btn_tex, n, 2 * (n / 10) + (on ? 1 : 0), x + 14, y + 16, 12);
    }
}

void party_slot_btn_set()
{
    party_scene_t& p = block;
    for (int k = 0; k < p.slot_n; ++k) {
        // The 256 step matches the hit cells in party_member_view and the spacing of the cards
        // below the buttons.
        const int x = 220 + 256 * k, y = 116, n = p.slot[k];
        const bool on = n == p.slot_cur;
        menu_show(p.slot_frame[k], p.frame_tex, x + 4, y, on ? 64 : 0, 128, 64, 64, 11);
        icon(p.slot_icon[k], p.btn_tex, n, 2 * (n / 10) + (on ? 1 : 0), x + 12, y + 8, 12);
    }
}

void party_cand_set()
{
    party_scene_t& p = block;
    const party_rec* cur = party_cur_get();
    for (int k = 0; k < p.cand_n; ++k) {
        const int id = p.cand[k], x = p.cand_x[k], y = p.cand_y[k];
        menu_face_set(p.cand_face[k], id, x, y);
        menu_show(p.cand_frame[k], shell_pic(PIC_FRAME), x, y, 128, 0, 48, 48, 11);
        menu_hide(p.cand_tag[k]);
        menu_hide(p.cand_mark[k]);
        if (id == lead())
            menu_show(p.cand_mark[k], shell_pic(PIC_ICON_MARK), x, y, 144, 0, 48, 48, 12);
        // The tag's column tells the place: member place 1 reads the sheet at x 96.
        for (int m = 0; cur && m < 3; ++m)
            if (cur->member[m] == uint32_t(id))
                menu_show(p.cand_tag[k], shell_pic(PIC_ICON_MARK), x, y + 28, 48 * (m + 1), 96, 48, 20, 12);
        const chr_rec* r = chr_rec_get(id);
        // This uses the same sprite as the lead mark and so replaces it. A value of 7 reads the
        // sheet at x 48, y 172, five values to a column.
        if (r && r->party_mark) {
            const int v = int(r->party_mark);
            menu_show(p.cand_mark[k], shell_pic(PIC_ICON_MARK), x, y, 48 * (v / 5), 128 + 22 * (v % 5), 48, 20, 12);
        }
    }
}

// Makes a place current and rebuilds the candidate grid, the cards and the button states for it.
// An unknown place id is ignored.
void party_slot_set(int slot_id)
{
    party_scene_t& p = block;
    if (!party_scene || party_slot_index(slot_id) < 0)
        return;
    p.slot_cur = slot_id;
    p.cand_hover = -1;
    menu_hover_reset(p.cand_h);
    menu_hide(p.cand_cursor);
    // The grid is rebuilt for the slot's list.
    if (p.cand_group == menu_act_hit)
        menu_act_set(nullptr);
    ledger_free(p.cand_ledger);
    p.cand_group = nullptr;
    int ids[CHR_REC_COUNT + 1];
    const bool v2 = save_v2_on();
    // The lead is picked from the join list, the companions from the other one; each has a second
    // form for save_v2_on.
    const int n = slot_id == PARTY_SLOT_LEAD ? (v2 ? nakama_join_list_get_v2(ids) : nakama_join_list_get(ids))
                                             : (v2 ? nakama_list_get2_v2(ids) : nakama_list_get(ids));
    p.cand_n = 0;
    for (int k = 0; k < n; ++k) {
        // Ids outside 1..CHR_REC_COUNT - 1 are dropped, so k in the grid need not equal k in ids.
        if (ids[k] <= 0 || ids[k] >= CHR_REC_COUNT)
            continue;
        if (p.cand_n == PARTY_CAND_MAX) {
            LogTxtPrintf("party: %d candidates, %d listed\n", n, PARTY_CAND_MAX);
            break;
        }
        p.cand[p.cand_n++] = ids[k];
    }
    menu_ledger& l = p.cand_ledger;
    // Up to 16 faces fit one row; beyond that the columns are rounded up, so 17 faces make 2 rows
    // of 9.
    const int rows = p.cand_n > 16 ? 2 : 1, cols = (p.cand_n + rows - 1) / rows;
    // An empty list still gets a 1 x 1 group without cells, which keeps the sizes above zero.
    p.cand_group = ledger_hit(l, menu_hit_group(p.cand_n > 0 ? p.cand_n : 1, cols > 0 ? cols : 1, rows, 0, 0,
                                                "HENC", false));
    for (int k = 0; k < p.cand_n; ++k) {
        const int c = k % (cols > 0 ? cols : 1), r = k / (cols > 0 ? cols : 1);
        // Centres the grid on the 1280 width: 9 columns start at 424.
        p.cand_x[k] = (1280 - 48 * cols) / 2 + 48 * c;
        p.cand_y[k] = rows == 1 ? 40 : 16 + 48 * r;
        // The cell's id is the character id, which is why member_step can hand the hover result
        // straight to party_preview and party_member_set.
        menu_hit_add(p.cand_group, "HENC", c, r, c, r, uint32_t(p.cand[k]), p.cand_x[k], p.cand_y[k], 48, 48,
                     nullptr, 0, 0);
        p.cand_face[k] = ledger_spr(l);
        p.cand_frame[k] = ledger_spr(l);
        p.cand_tag[k] = ledger_spr(l);
        p.cand_mark[k] = ledger_spr(l);
    }
    menu_hit_finish(p.cand_group);
    menu_act_set(p.cand_group);
    chr_view_close_all();
    cards_open();
    // Repeats the calculation after the preview object in cards_open has gone.
    if (save_rec)
        hensei_calc(save_rec->lead);
    // Made once from the screen's own ledger, so it outlives the grid rebuilds.
    if (!p.slot_win)
        p.slot_win = party_window(p.ledger, 856, 104, 212, 12, PARTY_LIGHT_RED, 9);
    party_slot_btn_set();
    party_cand_set();
}

// Enters the member view, both at start and when coming back from the formation view. The preview
// row and the place ids must be ready before party_slot_set, which opens cards from the one and
// looks its argument up in the other.
void party_member_view()
{
    party_scene_t& p = block;
    if (!party_scene)
        return;
    if (save_rec)
        hensei_calc(save_rec->lead);
    party_jin_free();
    party_preview_row_set();
    p.slot_n = PARTY_SLOTS;
    for (int k = 0; k < PARTY_SLOTS; ++k)
        p.slot[k] = PARTY_SLOT_LEAD + k;
    // The buttons and windows are built on the first entry; later entries reuse them and switch
    // them on again below.
    if (!p.slot_group) {
        p.slot_group = ledger_hit(p.ledger, menu_hit_group(PARTY_SLOTS, PARTY_SLOTS, 1, 0, 0, "MCP", false));
        for (int k = 0; k < PARTY_SLOTS; ++k)
            menu_hit_add(p.slot_group, "MCP", k, 0, k, 0, uint32_t(p.slot[k]), 220 + 256 * k, 116, 72, 72, nullptr,
                         0, 0);
        menu_hit_finish(p.slot_group);
        p.member_win = party_window(p.ledger, 1147, 646, 52, 6, PARTY_LIGHT_BLUE, 6);
        p.stat_win = party_window(p.ledger, 188, 108, 1077, 32, PARTY_LIGHT_RED, 9);
    }
    if (p.slot_group)
        p.slot_group->active = 1;
    for (spr_entry* s : {p.member_win, p.stat_win, p.slot_win})
        if (s)
            s->visible = 1;
    p.stat_x = 1077;
    p.digit_x = 1241;
    party_slot_set(p.slot_cur);
    party_tab_set();
    party_preview(-1);
    party_stat_set();
}

void party_stat_label_draw(rend_obj* object)
{
    for (int k = 0; k < 5; ++k)
        menu_text_put(object, stat_labels[k], 19, 200, 10, 10 + 18 * k, 255, 255, 255, 255);
}

void party_stat_set()
{
    party_scene_t& p = block;
    if (!party_scene)
        return;
    if (p.stat) {
        p.stat->draw_cb = party_stat_label_draw;
        p.stat->dirty = 1;
    }
    if (p.stat_spr && p.stat) {
        menu_show(p.stat_spr, p.stat->slot, p.stat_x, 32, 0, 0, 256, 256, 12);
    }
    // All digits are hidden first, since a shorter number would otherwise leave old ones on
    // screen.
    for (spr_entry* s : p.digit)
        menu_hide(s);
    const menu_glyphs sheet{shell_pic(PIC_DIGITS), 0, 0, 0, 24, 12, 20};
    int used = 0;
    for (int k = 0; k < 5; ++k) {
        const int32_t v = p.total[k] > 0 ? p.total[k] : 0;
        // The five numbers share one pool of digit sprites; used moves past those already taken,
        // and the space left shrinks with it.
        used += menu_digits_put(p.digit + used, PARTY_DIGITS - used, sheet, uint32_t(v), p.digit_x - 12,
                                42 + 18 * k, 12, 13);
    }
    menu_show(p.unit, shell_pic(PIC_DIGITS), p.digit_x, 40, 32, 240, 20, 20, 13);
}

void party_init()
{
    // A second call while the screen is open must not clear the block, which would lose the
    // ledgers.
    if (party_scene)
        return;
    party_scene_t& p = block;
    std::memset(static_cast<void*>(&p), 0, sizeof p);
    party_scene = &p;
    // Zeroing is not enough here, as -1 stands for no hover.
    p.cand_hover = -1;
    menu_hover_reset(p.tab_h);
    menu_hover_reset(p.slot_h);
    menu_hover_reset(p.cand_h);
    menu_hover_reset(p.jin.size_h);
    menu_hover_reset(p.jin.jin_h);
    if (menu_shell && menu_shell->party_win[0])
        menu_party_win_off();
    menu_party_mark_clear();
    menu_ledger& l = p.ledger;
    if (menu_shell && menu_shell->bg)
        menu_shell->bg->visible = 0;
    menu_spr_pic(ledger_spr(l), ledger_tex(l, "CID_CHRSEL_BG_HENSEI"), 0, 0, 0, 1280, 720);
    p.btn_tex = ledger_tex(l, "CID_MENU_ICON48");
    p.hover_tex = ledger_tex(l, "CID_MENU_ICON48_ON");
    // Borrowed from menu_shell and not entered in the ledger, so party_exit leaves it alone.
    p.frame_tex = shell_pic(PIC_FRAME);
    p.tab_n = 3;
    p.tab[0] = PARTY_TAB_MEMBERS;
    p.tab[1] = PARTY_TAB_JIN;
    p.tab[2] = PARTY_TAB_LEAVE;
    p.tab_cur = PARTY_TAB_MEMBERS;
    p.slot_cur = PARTY_SLOT_LEAD;
    p.tab_group = ledger_hit(l, menu_hit_group(3, 1, 3, 0, 0, "MCM", false));
    for (int k = 0; k < 3; ++k) {
        menu_hit_add(p.tab_group, "MCM", 0, k, 0, k, uint32_t(p.tab[k]), 52, 32 + 72 * k, 72, 72, nullptr, 0, 0);
        p.tab_frame[k] = ledger_spr(l);
        p.tab_icon[k] = ledger_spr(l);
    }
    menu_hit_finish(p.tab_group);
    p.tab_hl = ledger_spr(l);
    p.tab_hover_icon = ledger_spr(l);
    p.slot_hl = ledger_spr(l);
    p.slot_hover_icon = ledger_spr(l);
    for (int k = 0; k < PARTY_SLOTS; ++k) {
        p.slot_frame[k] = ledger_spr(l);
        p.slot_icon[k] = ledger_spr(l);
    }
    p.cand_cursor = ledger_spr(l);
    for (spr_entry*& s : p.digit)
        s = ledger_spr(l);
    p.unit = ledger_spr(l);
    p.stat = ledger_rend(l, 256, 256, "r_hensei");
    p.stat_spr = ledger_spr(l);
    p.main_win = party_window(l, 1274, 654, 2, 2, spr_rgba{255, 255, 255, 224}, 5);
    // Comes after the sprites, tab_cur and slot_cur are set, because it draws with all of them.
    party_member_view();
    menu_rank_sel_on();
}

void party_main()
{
    if (!party_scene)
        return;
    party_scene_t& p = block;
    // Cancel ends the step at once, before a tab or face can react on the same frame.
    if (g_BtnTrigger & BTN_CANCEL) {
        menu_se(0);
        menu_sel_return();
        return;
    }
    tab_step();
    if (!party_scene || menu_mode != MENU_PARTY)
        return;  // left through the tab
    if (p.state == PARTY_STATE_JIN)
        party_jin_main();
    else
        member_step();
    rank_corner_poll();
}

void party_exit()
{
    if (!party_scene)
        return;
    party_scene_t& p = block;
    party_jin_free();
    menu_party_mark_clear();
    // The active group is dropped before the ledgers that own the hit groups are freed.
    menu_act_set(nullptr);
    chr_view_close_all();
    ledger_free(p.cand_ledger);
    ledger_free(p.ledger);
    if (menu_shell && menu_shell->bg)
        menu_shell->bg->visible = 1;
    // Cleared last: party_jin_free and the ledgers are done with by then, and party_init may start
    // afresh.
    party_scene = nullptr;
}
