// The wait hint of the hand cursor (see machi_hint.h).
//
// Owns the records and the panel's sprites.
#include "table/machi_hint.h"

#include <cstring>

#include "app/spr.h"
#include "mahjong/hai.h"
#include "mahjong/mati_ten.h"
#include "mahjong/naki.h"
#include "mahjong/ru3_sys.h"
#include "mahjong/yama.h"
#include "match/mjgamechr.h"
#include "skills/waza_list.h"
#include "table/hand_draw.h"
#include "table/table_blk.h"
#include "table/table_lay.h"
#include "table/tile_put.h"

// Works in two stages that share the records, indexed by hand slot. The first tries the discards
// that keep the hand ready and stores their waits, copies left and points; the second turns one
// slot's record into a panel of sprites above the hand. The records must therefore be built before
// a slot is shown, and rebuilt when the hand changes. Showing a slot first takes down the previous
// panel, and hiding gives the sprites back.
machi_rec g_machi[MACHI_SLOTS];

namespace {

// The panel: two frame pieces, then per wait a best mark, the tile's edge
// and face, and the copies-left digit.
constexpr int PIECES = 2;
constexpr int PER_WAIT = 4;
spr_entry* g_spr[PIECES + PER_WAIT * MACHI_SHOWN];
int g_shown = -1;

spr_entry* take(int i)
{
    // Sprites are created on first use and kept in the slot until the panel is hidden.
    if (!g_spr[i])
        g_spr[i] = spr_new();
    return g_spr[i];
}

}  // namespace

void machi_hint_make(mjgamechr* a)
{
    // Cleared before the guards, so an early return leaves no waits of an earlier hand behind.
    std::memset(g_machi, 0, sizeof g_machi);
    // the copies seen are counted on the table's state
    if (!a || !a->seat || !ru3_sys_cur)
        return;
    seat_rec* s = a->seat;
    if (tenpai_sute_flags(s) == 0)
        return;
    uint8_t seen[HAI_TABLE] = {};
    hai_seen_count(seen, s, a->team && team_sub190_pct(*a->team) != 0 ? 1 : 0);
    int32_t best_all = 0;
    const int last = hand_last_slot(a);
    for (int slot = 0; slot <= last && slot < 14; ++slot) {
        if (!s->sute_ok[slot])
            continue;
        uint32_t table[MATI_TABLE] = {};
        mati_ten_sute(s, table, slot);
        machi_rec& r = g_machi[slot];
        int32_t best = 0, lowest = 0;
        for (int k = 1; k < HAI_TABLE && r.count < MACHI_WAITS; ++k) {
            // A nonzero entry is a wait on tile kind k and holds its points.
            if (!table[k])
                continue;
            const int n = r.count++;
            r.tiles[n] = static_cast<uint8_t>(k);
            // Clamped before the cast: three copies seen leave 1, while a count above four gives 0
            // instead of wrapping round in the unsigned byte.
            r.left[n] = static_cast<uint8_t>(seen[k] >= 4 ? 0 : 4 - seen[k]);
            r.points[n] = static_cast<int32_t>(table[k]);
            if (n == 0 || r.points[n] > best)
                best = r.points[n];
            if (n == 0 || r.points[n] < lowest)
                lowest = r.points[n];
        }
        // A slot whose waits all pay the same gets no mark of its own: 8000 and 3900 mark the
        // first, 8000 twice marks neither.
        if (r.count > 0 && lowest != best)
            for (int n = 0; n < r.count; ++n)
                if (r.points[n] == best)
                    r.mark[n] = 1;
        if (best > best_all)
            best_all = best;
    }
    // Needs a second pass because the overall best is known once every slot has been tried. It
    // overwrites mark 1, and also reaches slots with equal waits that the step above left
    // unmarked.
    if (best_all > 0)
        for (machi_rec& r : g_machi)
            for (int n = 0; n < r.count; ++n)
                if (r.points[n] == best_all)
                    r.mark[n] = 2;
}

void machi_hint_show(mjgamechr* a, int slot)
{
    // Runs before the tests, so a slot without waits simply takes the old panel down.
    machi_hint_hide();
    if (slot < 0 || slot >= MACHI_SLOTS || g_machi[slot].count == 0)
        return;
    const table_blk* b = table_blk_of(a);
    if (!b || !b->lay || !b->atlas[ATLAS_USE_HAND] || slot >= TABLE_HAND_SLOTS)
        return;
    const machi_rec& r = g_machi[slot];
    const hai_atlas& set = *b->atlas[ATLAS_USE_HAND];
    const int n = r.count < MACHI_SHOWN ? r.count : MACHI_SHOWN;
    const int w = cell_w(set, 1) > 0 ? cell_w(set, 1) : 36;
    // Anchored on the slot's place in the hand, not on its raised tile: the
    // drawn tile's own place, or the hand origin moved by the slot's column.
    const int last = hand_last_slot(a);
    const lay_rec& o = b->lay->rec[slot == last ? LAY_DRAWN : LAY_HAND];
    // A shorter hand starts further right, three columns for every three tiles gone: with last at
    // 13 the shift is 0, with last at 10 slot 0 stands in column 3.
    const int ax = slot == last ? o.x : o.x + (slot + 3 * ((13 - last) / 3)) * w;
    const int left = ax - 8 - n * w / 2;
    const int y = o.y - 88;
    tex_slot* frame = g_table_tex[TT_MATI_WAKU];
    tex_slot* digits = g_table_tex[TT_MATI_KAZ];
    // The two pieces together span n * w + 42. For three waits of width 36 the left is 72 and the
    // right 78, and the right piece is cut from the picture's right end (from 178 on) so that its
    // border survives at any width.
    const int lw = w * (n / 2) + 36, rw = (n - n / 2) * w + 6;
    if (spr_entry* s = take(0)) {
        spr_set(s, frame, left, y, 0, 0, lw, 64, 86);
        s->visible = frame != nullptr;
    }
    if (spr_entry* s = take(1)) {
        spr_set(s, frame, left + lw, y, 256 - rw, 0, rw, 64, 86);
        s->visible = frame != nullptr;
    }
    for (int k = 0; k < n; ++k) {
        const int x = left + 36 + k * w;
        spr_entry* mark = take(PIECES + PER_WAIT * k);
        spr_entry* edge = take(PIECES + PER_WAIT * k + 1);
        spr_entry* face = take(PIECES + PER_WAIT * k + 2);
        spr_entry* digit = take(PIECES + PER_WAIT * k + 3);
        // Mark 1 takes the row at 0 and mark 2 the row at 20; an unmarked wait leaves its sprite
        // unset.
        if (mark && r.mark[k]) {
            spr_set(mark, digits, x - 1, y + 7, 20, (r.mark[k] - 1) * 20, 32, 20, 89);
            mark->visible = digits != nullptr;
        }
        const int c = hai_cell_tbl[hai_make(r.tiles[k], 0)];
        tile_put(face, set, c, x, y + 5, 88);
        tile_put(edge, set, 35, x, y + 5 + cell_h(set, c), 87);
        // A wait with no copies left stays in the panel, greyed, with the digit 0.
        if (r.left[k] == 0) {
            tile_grey(face, 128);
            tile_grey(edge, 128);
        }
        if (digit) {
            spr_set(digit, digits, x + 16, y - 15 + cell_h(set, c) + 5, 0, r.left[k] * 20, 14, 20, 89);
            digit->visible = digits != nullptr;
        }
    }
    g_shown = slot;
}

void machi_hint_hide()
{
    for (spr_entry*& s : g_spr)
        if (s) {
            // The pointer is nulled with the release, so the next panel takes a new sprite instead
            // of reusing a released one.
            spr_clear(s);
            s = nullptr;
        }
    g_shown = -1;
}

int machi_hint_shown() { return g_shown; }
