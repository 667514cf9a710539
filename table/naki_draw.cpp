// Meld drawing of the table screen (see hand_draw.h): three columns per
// meld, a kan's fourth tile stacked over the middle column where the view
// shows it, the backs of a closed kan.
#include "match/mjgamechr.h"
#include "table/hand_draw.h"
#include "table/tile_put.h"

namespace {

// Lays out a seat's melds from one shared routine, with six thin entry points that differ in the
// view they pass. The routine hides the seat's meld sprites, then places up to four melds from the
// layout's meld origin. Bottom and top views run along x with a strip under each column; right and
// left views run along y with a single strip per meld.
enum meld_view { M2_BOTTOM, M2_TOP, M4_BOTTOM, M4_RIGHT, M4_TOP, M4_LEFT };

bool is_kan(int type) { return type == NAKI_ANKAN || type == NAKI_MINKAN || type == NAKI_KAKAN; }

void meld_draw(mjgamechr* a, int view)
{
    table_blk* pb = table_blk_of(a);
    if (!pb || !a->seat || !pb->lay)
        return;
    table_blk& b = *pb;
    // Hidden before the atlas is tested, so melds from an earlier draw do not linger when there
    // are now fewer or no atlas is set.
    for (auto& m : b.meld)
        for (spr_entry* s : m)
            tile_hide(s);
    const hai_atlas* set = b.atlas[ATLAS_USE_MELD];
    if (!set)
        return;
    const lay_rec& r = b.lay->rec[LAY_MELD];
    const int x = r.x, y = r.y, p = r.priority;
    // Held to 0..4, so a bad count cannot run past the fourth meld.
    const int count = a->seat->naki_cnt < 0 ? 0 : a->seat->naki_cnt > 4 ? 4 : a->seat->naki_cnt;
    for (int m = 0; m < count; ++m) {
        const naki_rec& nk = a->seat->naki[m];
        spr_entry* const* spr = b.meld[m];
        const bool kan = is_kan(nk.type);
        const bool closed = nk.type == NAKI_ANKAN;
        const int strip_c = closed ? 36 : 35;
        // Sprites: face j at 2j, strip j at 2j + 1, the stacked strip at 6.
        switch (view) {
        case M2_BOTTOM:
        case M2_TOP:
        case M4_BOTTOM:
        case M4_TOP: {
            const bool left = view == M2_TOP || view == M4_TOP;
            const int step = view == M2_BOTTOM || view == M2_TOP ? 148 : 100;
            const int K = view == M2_TOP ? 16 : 8;
            const int lift = view == M4_BOTTOM ? 16 : 24;
            // Melds sit at a fixed pitch whatever their tile widths: in the two-seat bottom view
            // the third starts at x + 296.
            int X = left ? x - step * m : x + step * m;
            for (int j = 0; j < 3; ++j) {
                const int face = closed ? 0 : hai_cell_tbl[nk.tiles[j]];
                // Top views grow leftwards, so the width is taken off before placing and x is the
                // right edge of the first tile; the bottom views add it afterwards.
                if (left)
                    X -= cell_w(*set, 35);
                const int fy = view == M4_TOP ? y : y + K;
                const int sy = view == M2_BOTTOM || view == M2_TOP ? y + K + cell_h(*set, face) : y + cell_h(*set, face);
                // The fourth tile takes the middle face's sprite, so the second tile's own face is
                // not drawn, though its strip still is. It is raised by lift, from y + 8 to y - 16
                // in the two-seat bottom view, and p + 2 puts it over its neighbours at p. For a
                // closed kan this is the one tile shown by its face.
                if (kan && j == 1) {
                    const int top = hai_cell_tbl[nk.tiles[3]];
                    tile_put(spr[2], *set, top, X, y + K - lift, p + 2);
                    tile_put(spr[6], *set, 35, X, y + K - lift + cell_h(*set, top), p + 2);
                } else {
                    tile_put(spr[2 * j], *set, face, X, fy, p);
                }
                tile_put(spr[2 * j + 1], *set, strip_c, X, sy, p);
                if (!left)
                    X += cell_w(*set, 35);
            }
            break;
        }
        case M4_RIGHT: {
            int Y = y - 100 * m;
            // Built upwards from the near end: the strip goes down first, then each face is moved
            // up by its own height before it is placed.
            Y -= cell_h(*set, 35);
            tile_put(spr[1], *set, 35, x, Y, p);
            for (int j = 0; j < 3; ++j) {
                const int face = hai_cell_tbl[nk.tiles[j]];
                Y -= cell_h(*set, face);
                tile_put(spr[2 * j], *set, face, x, Y, p + 1);
            }
            break;
        }
        case M4_LEFT: {
            int Y = y + 100 * m;
            for (int j = 0; j < 3; ++j) {
                const int face = closed ? 0 : hai_cell_tbl[nk.tiles[j]];
                tile_put(spr[2 * j], *set, face, x, Y, p + 1);
                // Built downwards, so Y ends just below the third face, which is where the strip
                // goes. The faces' p + 1 keeps them over the strip.
                Y += cell_h(*set, face);
            }
            tile_put(spr[1], *set, 35, x, Y, p);
            break;
        }
        default:
            break;
        }
    }
}

}  // namespace

void naki_draw_2p_bottom(mjgamechr* a) { meld_draw(a, M2_BOTTOM); }
void naki_draw_2p_top(mjgamechr* a) { meld_draw(a, M2_TOP); }
void naki_draw_4p_bottom(mjgamechr* a) { meld_draw(a, M4_BOTTOM); }
void naki_draw_4p_right(mjgamechr* a) { meld_draw(a, M4_RIGHT); }
void naki_draw_4p_top(mjgamechr* a) { meld_draw(a, M4_TOP); }
void naki_draw_4p_left(mjgamechr* a) { meld_draw(a, M4_LEFT); }
