// Hand drawing of the table screen: the slot drawers of every layout and
// screen position, the whole-hand wrappers and the dispatchers (see
// hand_draw.h).
#include "table/hand_draw.h"

#include <cstring>

#include "mahjong/mati_ten.h"
#include "mahjong/ru3_sys.h"
#include "match/mjgamechr.h"
#include "match/seat_human.h"
#include "skills/waza_list.h"
#include "table/bafu.h"
#include "table/tile_put.h"

// Places the sprites of the tiles in hand for two table layouts and six views, with the overlays
// that go with them. hand_wrap is the centre: it hides the slots of the actor's table block, works
// out which hints apply, calls slot_draw for each slot up to the last and finishes with the melds.
// The public hand functions only pick the kind of drawing and, for some, a fixed view. The sprites
// and flags live in the table block, so a later draw replaces an earlier one. Slot counts and
// positions rest on hand_last_slot, which other code uses too.
int hand_last_slot(const mjgamechr* a)
{
    if (!a || !a->seat)
        return 13;
    const int melds = a->seat->naki_cnt < 0 ? 0 : a->seat->naki_cnt > 4 ? 4 : a->seat->naki_cnt;
    // Each meld takes three slots out of the hand: 13 with none, 10 with one, 1 with four. Without
    // a seat the full hand's 13 is answered.
    return 13 - 3 * melds;
}

namespace {

enum seat_view : int { V2_BOTTOM, V2_TOP, V4_BOTTOM, V4_RIGHT, V4_TOP, V4_LEFT };

// Layout 1 maps positions 0 and 1 to the 2p views; other layouts map 0..3 to the 4p views. The
// result indexes cells_by_mode unchecked, so the position must fit its layout.
int view_of(const table_blk& b) { return b.layout == 1 ? V2_BOTTOM + b.pos : V4_BOTTOM + b.pos; }

// The count is cut to 16 before reading; zero or a negative count matches nothing.
bool on_list(const uint8_t* list, int count, int tile)
{
    if (count > 16)
        count = 16;
    for (int i = 0; i < count; ++i)
        if (list[i] == tile)
            return true;
    return false;
}

// Cells of the two pieces by look: {A, B}; -1 stands for the tile's cell.
struct piece_cells {
    int a, b;
};
constexpr int T = -1;
// Per view, per mode 0..4.
constexpr piece_cells cells_by_mode[6][5] = {
    {{35, T}, {35, T}, {0, 36}, {35, T}, {T, 35}},   // 2p bottom (mode 3 draws as 0)
    {{36, 0}, {36, 0}, {36, 0}, {35, T}, {T, 35}},   // 2p top
    {{35, T}, {35, T}, {0, 36}, {35, T}, {T, 35}},   // 4p bottom
    {{42, 43}, {42, 43}, {36, 0}, {42, 43}, {35, T}},  // 4p right
    {{44, 45}, {44, 45}, {0, 36}, {44, 45}, {T, 35}},  // 4p top
    {{46, 47}, {46, 47}, {36, 0}, {46, 47}, {35, T}},  // 4p left
};

// Vertical shift in pixels, negative being up. The 4p left view answers 0 for a raised tile
// because slot_draw moves it 12 sideways instead.
int raise_of(int view, int mode)
{
    if (mode == VIEW_RAISED)
        return view == V2_BOTTOM || view == V4_BOTTOM ? -16 : view == V4_LEFT ? 0 : -12;
    if (mode == VIEW_OPEN)
        return view == V2_BOTTOM ? -8 : view == V2_TOP ? 8 : 0;
    return 0;
}

// Draws one slot from two sprites, piece A and piece B, whose cells come from cells_by_mode and
// are then changed for marked tiles. An unknown mode is drawn as mode 0. It can be called alone to
// redraw a single slot over a hand already drawn.
void slot_draw(mjgamechr* a, int view, int s, int mode, int see)
{
    table_blk* pb = table_blk_of(a);
    if (!pb || !a->seat || s < 0 || s >= TABLE_HAND_SLOTS || !pb->lay)
        return;
    table_blk& b = *pb;
    const seat_rec& seat = *a->seat;
    spr_entry* sa = b.hand[s][0];
    spr_entry* sb = b.hand[s][1];
    // Hidden before any of the later returns, so a slot that has become empty does not keep its
    // old tile.
    tile_hide(sa);
    tile_hide(sb);
    if (mode < 0 || mode > 4)
        mode = 0;

    const int last = hand_last_slot(a);
    const int melds = (13 - last) / 3;
    const lay_rec& anchor = b.lay->rec[s == last ? LAY_DRAWN : LAY_HAND];
    // Melds push the hand slots along so that the end next to the drawn tile stays put: with one
    // meld slots 0..9 stand at places 3..12, just where slots 3..12 stand with none. The drawn
    // tile has its own anchor, hence place 0.
    const int n = s == last ? 0 : s + 3 * melds;
    const int x = anchor.x;
    const int y = anchor.y;
    const int p = anchor.priority;

    int t = seat.hai[s];
    if (t == 0) {
        // An empty slot stays blank, except the last slot of an opened hand, which borrows the
        // tile of the sute_last entry if there is one.
        if (mode != VIEW_OPEN || s != last)
            return;
        const sute_ent* e = ru3_sys_cur ? sute_last() : nullptr;
        if (!e || e->hai == 0)
            return;
        t = e->hai;
    }

    const bool open_set = mode == VIEW_OPEN || (mode == VIEW_BACK && view != V2_TOP);
    const hai_atlas* set = b.atlas[open_set ? ATLAS_USE_OPEN : ATLAS_USE_HAND];
    if (!set)
        return;
    const int face = hai_cell_tbl[t & 0xFF];
    piece_cells pc = cells_by_mode[view][mode];
    const bool marked = on_list(seat.mark_hai, seat.mark_cnt, t);
    const bool barred = on_list(seat.ban_hai, seat.ban_cnt, t);
    // A marked tile in the bottom view gets the fixed cells of the top view's normal look, so its
    // face is not drawn; a non-zero see keeps the face.
    if (view == V2_BOTTOM && (mode == VIEW_NORMAL || mode == VIEW_RAISED) && marked && !see)
        pc = {36, 0};
    // The reverse for the top view: a marked tile is the one whose face is shown.
    if (view == V2_TOP && (mode == VIEW_NORMAL || mode == VIEW_RAISED) && marked)
        pc = {35, T};
    const int ca = pc.a == T ? face : pc.a;
    const int cb = pc.b == T ? face : pc.b;
    const int dy = raise_of(view, mode);
    int slot_x = x;

    switch (view) {
    case V2_BOTTOM:
    case V4_BOTTOM:
        slot_x = x + n * cell_w(*set, ca);
        tile_put(sa, *set, ca, slot_x, y + dy, p);
        tile_put(sb, *set, cb, slot_x, y + dy + cell_h(*set, ca), p);
        break;
    case V2_TOP:
        // One width more than the place number, since the row runs leftwards and the anchor is the
        // right edge of its first tile.
        slot_x = x - (n + 1) * cell_w(*set, 0);
        tile_put(sa, *set, ca, slot_x, y + dy, p);
        tile_put(sb, *set, cb, slot_x, y + dy + cell_h(*set, ca), p + 1);
        break;
    case V4_TOP:
        slot_x = x - n * cell_w(*set, ca);
        tile_put(sa, *set, ca, slot_x, y + dy, p);
        tile_put(sb, *set, cb, slot_x, y + dy + cell_h(*set, ca), p);
        break;
    case V4_RIGHT: {
        const bool faces = mode == VIEW_BACK || mode == VIEW_OPEN;
        const int c = faces ? 1 : 43;
        const int d = faces ? 35 : 42;
        int yy = y + dy - n * cell_h(*set, c);
        // Leaves room for slot 0's A piece at the foot of the column. In normal mode slot 1 starts
        // one cell 43 and one cell 42 above the anchor, exactly on top of slot 0.
        if (s != 0)
            yy -= cell_h(*set, d);
        if (s == 0 || s == last) {
            tile_put(sa, *set, ca, x, yy - cell_h(*set, ca), p);
            tile_put(sb, *set, cb, x, yy - cell_h(*set, ca) - cell_h(*set, cb), p + 1);
        } else {
            // Slots between the first and the last show only piece B; piece A stays hidden from
            // the start of the call.
            tile_put(sb, *set, cb, x, yy - cell_h(*set, cb), p + 1);
        }
        break;
    }
    case V4_LEFT: {
        const int dx = mode == VIEW_RAISED ? 12 : 0;
        slot_x = x + dx;
        // The column runs downwards in steps of B's height alone, so a tile's A piece begins at
        // the height where the next slot's B does.
        const int yy = y + n * cell_h(*set, cb);
        tile_put(sb, *set, cb, slot_x, yy, p);
        tile_put(sa, *set, ca, slot_x, yy + cell_h(*set, cb), p);
        break;
    }
    default:
        break;
    }

    if (view == V2_BOTTOM) {
        if ((mode == VIEW_NORMAL || mode == VIEW_RAISED) && barred) {
            tile_grey(sa, HAI_GREY);
            tile_grey(sb, HAI_GREY);
        }
        // Not tied to a mode, unlike the grey above, so opened hands are coloured as well.
        if (hint_tile_chk(a, t)) {
            tile_colour(sa, 0, 0, 255);
            tile_colour(sb, 0, 0, 255);
        }
    }
    if (view == V2_TOP && (mode == VIEW_NORMAL || mode == VIEW_RAISED || mode == VIEW_SEE) && barred) {
        tile_grey(sa, HAI_GREY);
        tile_grey(sb, HAI_GREY);
    }

    spr_entry* arrow = b.riichi_arrow[s];
    if ((view == V2_BOTTOM || view == V4_BOTTOM) && arrow) {
        tile_hide(arrow);
        if (b.riichi_flag[s]) {
            // Cancels the lift of a raised tile: dy is -16 and r is 16, so the arrow stays where
            // it is under an unraised one.
            const int r = mode == VIEW_RAISED ? 16 : 0;
            const int ax = view == V2_BOTTOM ? slot_x + 8 : slot_x - 2;
            const int ay = y + dy + cell_h(*set, ca) + cell_h(*set, cb) + r;
            spr_set(arrow, g_table_tex[TT_RITI_YAZI], ax, ay, 0, view == V2_BOTTOM ? 0 : 8, 32, 8, p);
            arrow->visible = arrow->tex != nullptr;
        }
    }
    spr_entry* dark = b.darkness[s];
    // The cover is placed from y without dy, so it does not rise with the tile. A clear flag
    // leaves the sprite as it was; slots_hide is what takes an old cover away.
    if ((view == V2_BOTTOM || view == V2_TOP) && dark && mode != VIEW_OPEN && seat.kurayami[s]) {
        spr_set(dark, g_table_tex[TT_PAI_YAMI], slot_x - 12, y - 12, 0, 0, 0, 0, p + 1);
        spr_tex_fit(dark);
        // A VIEW_SEE draw in the top view switches the cover off again.
        dark->visible = dark->tex && (mode != VIEW_SEE || view != V2_TOP);
    }
}

void slots_hide(table_blk& b)
{
    // Runs over all slots, not just those in use: after a meld the last slot drops by three, and
    // the drawing loop would never reach the sprites above it.
    for (int s = 0; s < TABLE_HAND_SLOTS; ++s) {
        tile_hide(b.hand[s][0]);
        tile_hide(b.hand[s][1]);
        tile_hide(b.riichi_arrow[s]);
        tile_hide(b.darkness[s]);
    }
}

void naki_draw_view(mjgamechr* a, int view)
{
    switch (view) {
    case V2_BOTTOM: naki_draw_2p_bottom(a); break;
    case V2_TOP: naki_draw_2p_top(a); break;
    case V4_BOTTOM: naki_draw_4p_bottom(a); break;
    case V4_RIGHT: naki_draw_4p_right(a); break;
    case V4_TOP: naki_draw_4p_top(a); break;
    case V4_LEFT: naki_draw_4p_left(a); break;
    default: break;
    }
}

// The other team of a two- or one-actor table, or null.
const mjbtlteam* other_team(const mjgamechr* a)
{
    // With more than two actors there is no single other team, so none is answered. The limit also
    // bounds the loop below.
    if (g_mjgamechr_cnt < 1 || g_mjgamechr_cnt > 2 || !a->team)
        return nullptr;
    for (int i = 0; i < g_mjgamechr_cnt; ++i) {
        const mjgamechr* o = g_mjgamechr[i];
        if (o && o->team && o->team->team_id != a->team->team_id)
            return o->team;
    }
    return nullptr;
}

enum wrap_kind { WRAP_NORMAL, WRAP_OPEN, WRAP_BACK };

// view: the layout and position drawn, -1 the actor's own.
void hand_wrap(mjgamechr* a, wrap_kind kind, int with_drawn, int view = -1)
{
    table_blk* pb = table_blk_of(a);
    if (!pb || !a->seat)
        return;
    table_blk& b = *pb;
    if (view < 0)
        view = view_of(b);
    slots_hide(b);
    const int last = hand_last_slot(a);
    // Only an opened hand can leave out the drawn tile's slot, when with_drawn is 0; the other
    // kinds ignore that argument.
    const int end = kind == WRAP_OPEN && !with_drawn ? last - 1 : last;

    int see = 0;
    bool see_top = false;
    if (kind == WRAP_NORMAL && view == V2_BOTTOM && a->team) {
        atarihai(a);
        see = team_sub190_pct(*a->team) != 0;
        const int read = team_sub189_pct(*a->team) != 0;
        // The table is copied only while the last slot holds a tile. Otherwise the block keeps its
        // earlier copy and ata_shown_on, and hint_tile_chk goes on answering from them.
        if (read && a->seat->hai[last] != 0) {
            for (int k = 0; k < 64; ++k)
                b.ata_shown[k] = a->cpu.ata_other[k];
            b.ata_shown_on = 1;
        }
    }
    if (kind == WRAP_NORMAL && view == V2_TOP) {
        const mjbtlteam* o = other_team(a);
        see_top = o && team_sub190_pct(*o) != 0;
    }
    // Only the player's cursor lifts a tile: a computer's chosen slot is its
    // last decision, kept after the tile has left the hand, and would stand
    // raised over whatever tile moved into that slot.
    const int raised = seat_is_human(a) ? a->sute_sel : -1;
    for (int s = 0; s <= end; ++s) {
        int mode = kind == WRAP_OPEN ? VIEW_OPEN : kind == WRAP_BACK ? VIEW_BACK
                   : s == raised ? VIEW_RAISED : VIEW_NORMAL;
        slot_draw(a, view, s, mode, see);
        // Uses the same two sprites as the call before it, so the VIEW_SEE look is what remains on
        // screen.
        if (see_top)
            slot_draw(a, view, s, VIEW_SEE, 0);
    }
    naki_draw_view(a, view);
}

}  // namespace

// These fix the view whatever the actor's block says. Only the 2p bottom view reads see, so the
// others pass 0.
void hai_draw_2p_bottom(mjgamechr* a, int s, int mode, int see) { slot_draw(a, V2_BOTTOM, s, mode, see); }
void hai_draw_2p_top(mjgamechr* a, int s, int mode) { slot_draw(a, V2_TOP, s, mode, 0); }
void hai_draw_4p_bottom(mjgamechr* a, int s, int mode) { slot_draw(a, V4_BOTTOM, s, mode, 0); }
void hai_draw_4p_right(mjgamechr* a, int s, int mode) { slot_draw(a, V4_RIGHT, s, mode, 0); }
void hai_draw_4p_top(mjgamechr* a, int s, int mode) { slot_draw(a, V4_TOP, s, mode, 0); }
void hai_draw_4p_left(mjgamechr* a, int s, int mode) { slot_draw(a, V4_LEFT, s, mode, 0); }

void hand_draw_2p_bottom(mjgamechr* a) { hand_wrap(a, WRAP_NORMAL, 0, V2_BOTTOM); }
void hand_draw_2p_top(mjgamechr* a) { hand_wrap(a, WRAP_NORMAL, 0, V2_TOP); }
void hand_draw_4p_bottom(mjgamechr* a) { hand_wrap(a, WRAP_NORMAL, 0, V4_BOTTOM); }
void hand_draw_4p_right(mjgamechr* a) { hand_wrap(a, WRAP_NORMAL, 0, V4_RIGHT); }
void hand_draw_4p_top(mjgamechr* a) { hand_wrap(a, WRAP_NORMAL, 0, V4_TOP); }
void hand_draw_4p_left(mjgamechr* a) { hand_wrap(a, WRAP_NORMAL, 0, V4_LEFT); }

void hand_draw(mjgamechr* a) { hand_wrap(a, WRAP_NORMAL, 0); }
void hand_open_draw(mjgamechr* a, int with_drawn) { hand_wrap(a, WRAP_OPEN, with_drawn); }
void hand_back_draw(mjgamechr* a) { hand_wrap(a, WRAP_BACK, 0); }

void hand_draw_all()
{
    for (int i = 0; i < g_mjgamechr_cnt && i < MJGAMECHR_MAX; ++i)
        hand_draw(g_mjgamechr[i]);
}

void river_draw_all()
{
    for (int i = 0; i < g_mjgamechr_cnt && i < MJGAMECHR_MAX; ++i) {
        mjgamechr* a = g_mjgamechr[i];
        const table_blk* b = table_blk_of(a);
        if (!b)
            continue;
        switch (view_of(*b)) {
        case V2_BOTTOM: river_draw_2p_bottom(a); break;
        case V2_TOP: river_draw_2p_top(a); break;
        case V4_BOTTOM: river_draw_4p_bottom(a); break;
        case V4_RIGHT: river_draw_4p_right(a); break;
        case V4_TOP: river_draw_4p_top(a); break;
        case V4_LEFT: river_draw_4p_left(a); break;
        default: break;
        }
    }
}

int hint_tile_chk(const mjgamechr* a, int hai_code)
{
    const table_blk* b = table_blk_of(a);
    if (!b || !b->ata_shown_on)
        return 0;
    // The mask keeps the index inside the 64 entries, so codes that differ only in higher bits
    // share one: 0x45 and 0x05 both read entry 5.
    return b->ata_shown[hai_code & 63] != 0 ? 1 : 0;
}

void push_draw_on(mjgamechr* a)
{
    table_blk* b = table_blk_of(a);
    // Only position 0, the bottom of either layout, carries this sprite.
    if (!b || b->pos != 0 || !b->push || !b->lay)
        return;
    const lay_rec& r = b->lay->rec[LAY_DRAWN];
    if (b->layout == 1)
        spr_set(b->push, g_table_tex[TT_PUSH], r.x + 4, r.y + 12, 0, 0, 32, 56, 17);
    else
        spr_set(b->push, g_table_tex[TT_PUSH], r.x, r.y, 32, 0, 24, 44, 17);
    b->push->visible = b->push->tex != nullptr;
    // Set even when the texture is missing and the sprite stays invisible; push_draw_off clears
    // it.
    g_bafu.push_on = 1;
}

void push_draw_off(mjgamechr* a)
{
    table_blk* b = table_blk_of(a);
    if (b && b->pos == 0) {
        tile_hide(b->push);
        g_bafu.push_on = 0;
    }
}
