// The hand cursor of the player's discard choice (see haisel.h).
#include "table/haisel.h"

#include <cstring>

#include "app/se.h"
#include "mahjong/hai.h"
#include "mahjong/naki.h"
#include "mahjong/ru3_sys.h"
#include "mahjong/tumo.h"
#include "match/mj_main.h"
#include "match/mjgamechr.h"
#include "platform/input_words.h"
#include "app/spr.h"
#include "table/bafu.h"
#include "table/hand_draw.h"
#include "table/machi_hint.h"
#include "table/selwin.h"
#include "table/table_blk.h"
#include "table/table_lay.h"
#include "table/tile_put.h"

int g_haisel_riichi = 0;
int g_haisel_mode = HAISEL_PLAIN;
uint8_t g_haisel_mark[16] = {};
int g_haisel_suit = -1;

namespace {

// The actor whose riichi candidates carry their arrows, or null.
mjgamechr* g_arrow_actor = nullptr;

// The riichi candidates' arrows under the hand: the slots whose discard
// keeps the hand ready, while the riichi discard is chosen.
void riichi_arrows(mjgamechr* a, bool on)
{
    table_blk* b = table_blk_of(a);
    if (!b || !a->seat)
        return;
    for (int slot = 0; slot < TABLE_HAND_SLOTS; ++slot)
        b->riichi_flag[slot] = on && slot < 14 && a->seat->hai[slot] && a->seat->sute_ok[slot] ? 1 : 0;
    g_arrow_actor = on ? a : nullptr;
}

// The mouse moves the cursor: the last input came from it and the table
// screen shows the hand (a match without a screen has no pointer).
bool mouse_mode() { return !g_KeyInputMode && g_mj_table_live; }

bool marking() { return g_haisel_mode == HAISEL_NO_DRAWN || g_haisel_mode == HAISEL_MARKS; }

// The hand with the cursor's slot and the marked slots raised.
void draw(mjgamechr* a)
{
    hand_draw(a);
    if (!marking())
        return;
    const int last = hand_last_slot(a);
    for (int slot = 0; slot <= last && slot < 16; ++slot) {
        if (!g_haisel_mark[slot] || slot == a->sute_sel)
            continue;
        if (selwin_four())
            hai_draw_4p_bottom(a, slot, VIEW_RAISED);
        else
            hai_draw_2p_bottom(a, slot, VIEW_RAISED, 0);
    }
}

}  // namespace

int haisel_slot_at(const mjgamechr* a, int x, int y)
{
    // The hotspots stand where the tiles lie unraised: a lifted tile keeps
    // the pointer that lifted it.
    const table_blk* b = table_blk_of(a);
    if (!b || !b->lay || !b->atlas[ATLAS_USE_HAND])
        return -1;
    const hai_atlas& set = *b->atlas[ATLAS_USE_HAND];
    const int w = cell_w(set, 1), h = cell_h(set, 1) + cell_h(set, 35);
    const int last = hand_last_slot(a);
    const int melds = (13 - last) / 3;
    for (int slot = 0; slot <= last && slot < TABLE_HAND_SLOTS; ++slot) {
        const lay_rec& o = b->lay->rec[slot == last ? LAY_DRAWN : LAY_HAND];
        const int sx = slot == last ? o.x : o.x + (slot + 3 * melds) * w;
        if (x >= sx && x < sx + w && y >= o.y && y < o.y + h)
            return slot;
    }
    return -1;
}

bool haisel_ok(const mjgamechr* a, int slot)
{
    if (!a || !a->seat)
        return false;
    const int last = hand_last_slot(a);
    if (slot < 0 || slot > last)
        return false;
    const seat_rec* s = a->seat;
    if (s->hai[slot] == 0 || sute_ban_chk(s, s->hai[slot]))
        return false;
    if (g_haisel_riichi && !s->sute_ok[slot])
        return false;
    // without the drawn tile's slot: every slot from it on is out
    if (g_haisel_mode == HAISEL_NO_DRAWN && slot >= last)
        return false;
    if (g_haisel_suit >= 0 && hai_suit[hai_kind_of(s->hai[slot])] != g_haisel_suit)
        return false;
    return !s->riti || slot == last;
}

int haisel_first(const mjgamechr* a)
{
    for (int slot = hand_last_slot(a); slot >= 0; --slot)
        if (haisel_ok(a, slot))
            return slot;
    return -1;
}

int haisel_move(const mjgamechr* a, int cur, int dir)
{
    const int n = hand_last_slot(a) + 1;
    const int step = dir < 0 ? -1 : 1;
    int slot = cur < 0 || cur >= n ? (step > 0 ? -1 : n) : cur;
    for (int k = 0; k < n; ++k) {
        slot = (slot + step + n) % n;
        if (haisel_ok(a, slot))
            return slot;
    }
    return cur;
}

bool haisel_open_mode(mjgamechr* a, int mode, int suit)
{
    haisel_open(a, mode == HAISEL_RIICHI);
    g_haisel_mode = mode;
    g_haisel_suit = suit;
    if (!a)
        return false;
    // the cursor's first slot under the mode's own limits
    const int first = haisel_first(a);
    a->sute_sel = mouse_mode() ? -1 : first;
    draw(a);
    machi_hint_show(a, a->sute_sel);
    return first >= 0;
}

void haisel_end()
{
    if (g_arrow_actor) {
        // the actor may be gone with its match
        for (int i = 0; i < g_mjgamechr_cnt && i < MJGAMECHR_MAX; ++i)
            if (g_mjgamechr[i] == g_arrow_actor) {
                riichi_arrows(g_arrow_actor, false);
                hand_draw(g_mjgamechr[i]);
            }
        g_arrow_actor = nullptr;
    }
    g_bafu.hai_sel_on = 0;
    g_haisel_riichi = 0;
    g_haisel_mode = HAISEL_PLAIN;
    g_haisel_suit = -1;
    std::memset(g_haisel_mark, 0, sizeof g_haisel_mark);
}

int haisel_mark_toggle(mjgamechr* a, int slot, int max)
{
    if (!haisel_ok(a, slot) || slot >= 16)
        return 1;
    if (!g_haisel_mark[slot]) {
        int n = 0;
        for (uint8_t m : g_haisel_mark)
            n += m ? 1 : 0;
        if (n >= max)
            return 2;
    }
    g_haisel_mark[slot] = g_haisel_mark[slot] ? 0 : 1;
    draw(a);
    return 0;
}

int haisel_marked(const mjgamechr* a, uint8_t out[16])
{
    int n = 0;
    if (!a || !a->seat)
        return 0;
    const int last = hand_last_slot(a);
    for (int slot = 0; slot <= last && slot < 16; ++slot)
        if (g_haisel_mark[slot] && a->seat->hai[slot])
            out[n++] = a->seat->hai[slot];
    return n;
}

bool haisel_open(mjgamechr* a, int riichi)
{
    g_haisel_riichi = riichi ? 1 : 0;
    g_haisel_mode = riichi ? HAISEL_RIICHI : HAISEL_PLAIN;
    g_bafu.hai_sel_on = 1;
    g_haisel_suit = -1;
    std::memset(g_haisel_mark, 0, sizeof g_haisel_mark);
    if (!a)
        return false;
    if (riichi && a->seat)
        tenpai_sute_flags(a->seat);
    riichi_arrows(a, riichi != 0);
    // With the keys the cursor starts on the drawn tile; with the mouse
    // nothing is chosen until a tile is pointed at.
    const int first = haisel_first(a);
    a->sute_sel = mouse_mode() ? -1 : first;
    hand_draw(a);
    machi_hint_make(a);
    machi_hint_show(a, a->sute_sel);
    return first >= 0;
}

int haisel_ctrl(mjgamechr* a)
{
    if (!a || !a->seat)
        return -1;
    int dir = 0;
    if (g_BtnRepeat & HAISEL_BTN_LEFT)
        dir = -1;
    else if (g_BtnRepeat & HAISEL_BTN_RIGHT)
        dir = 1;
    int next = a->sute_sel;
    if (dir) {
        next = haisel_move(a, a->sute_sel, dir);
    } else if (mouse_mode()) {
        // the mouse: only the tile under the pointer, and only one that may go
        const int slot = haisel_slot_at(a, g_MouseX, g_MouseY);
        next = haisel_ok(a, slot) ? slot : -1;
    } else if (next < 0) {
        next = haisel_first(a);
    }
    if (next != a->sute_sel) {
        a->sute_sel = next;
        se_play("SEID_SYS_SEL", 0, SE_KIND_SE);
        draw(a);
        machi_hint_show(a, next);
    }
    if (!(g_BtnTrigger & BTN_DECIDE) || a->sute_sel < 0)
        return -1;
    if (!haisel_ok(a, a->sute_sel)) {
        // The hand changed under the cursor: take it back to a slot that may go.
        a->sute_sel = haisel_first(a);
        hand_draw(a);
        return -1;
    }
    return a->sute_sel;
}
