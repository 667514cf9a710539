// River drawing of the table screen (see hand_draw.h).
#include "mahjong/ru3_sys.h"
#include "match/mjgamechr.h"
#include "table/hand_draw.h"
#include "table/tile_put.h"

namespace {

// Lays out one seat's discards, taken from the shared discard log, as pairs of sprites: a face and
// a strip. The exported functions differ just in the view they pass to river_draw, which sets the
// direction the line grows in and where the next line goes. Each draw hides the river before
// placing it again, so a discard that has left the log leaves no sprite behind.
enum river_view { R2_BOTTOM, R2_TOP, R4_BOTTOM, R4_RIGHT, R4_TOP, R4_LEFT };

void river_draw(mjgamechr* a, int view)
{
    table_blk* pb = table_blk_of(a);
    if (!pb || !a->seat || !pb->lay)
        return;
    table_blk& b = *pb;
    for (auto& t : b.river) {
        tile_hide(t[0]);
        tile_hide(t[1]);
    }
    const hai_atlas* plain = b.atlas[ATLAS_USE_RIVER];
    const hai_atlas* side = b.atlas[ATLAS_USE_RIICHI];
    const ru3_sys* sys = ru3_sys_cur;
    if (!plain || !side || !sys)
        return;
    const seat_rec& seat = *a->seat;
    const lay_rec& r = b.lay->rec[LAY_RIVER];
    const int x = r.x, y = r.y, p = r.priority;
    const bool sideways = view == R4_RIGHT || view == R4_LEFT;
    // L is the distance between lines. The side views stack their lines across the screen, so it
    // comes from the cell's width there and from its height elsewhere.
    const int L = sideways ? cell_w(*plain, 1) : cell_h(*plain, 1);
    const int per_line = view == R2_BOTTOM || view == R2_TOP ? 32 : 9;
    int X = view == R4_LEFT ? -L : 0;
    int Y = view == R4_TOP ? -L : 0;
    int i = 0;
    const int log_n = sys->sute_cnt < 0 ? 0 : sys->sute_cnt > 136 ? 136 : sys->sute_cnt;
    // The riichi discard is known by its place in the table's discard log.
    for (int e = 0; e < log_n && i < TABLE_RIVER_MAX; ++e) {
        const sute_ent& ent = sys->sute_log[e];
        if (ent.from != seat.seat_id)
            continue;
        // i counts this seat's tiles while e walks the whole log. With 9 to a line, the tile at i
        // = 9 opens the second line.
        if (i > 0 && i % per_line == 0) {
            switch (view) {
            case R2_BOTTOM:
            case R4_BOTTOM: X = 0; Y += L; break;
            case R2_TOP:
            case R4_TOP: X = 0; Y -= L; break;
            case R4_LEFT: Y = 0; X -= L; break;
            case R4_RIGHT: Y = 0; X += L; break;
            default: break;
            }
        }
        const hai_atlas& set = seat.riti && e == seat.riti_sute ? *side : *plain;
        const int face = hai_cell_tbl[ent.hai];
        spr_entry* strip_s = b.river[i][0];
        spr_entry* face_s = b.river[i][1];
        switch (view) {
        case R2_BOTTOM:
        case R4_BOTTOM:
            tile_put(face_s, set, face, x + X, y + Y, p + 1);
            tile_put(strip_s, set, 35, x + X, y + Y + cell_h(set, face), p);
            X += cell_w(set, 35);
            break;
        case R2_TOP:
        case R4_TOP:
            // The top view grows leftwards, so X moves by the tile's own width before the tile is
            // placed; the bottom view moves it afterwards.
            X -= cell_w(set, 35);
            tile_put(strip_s, set, 35, x + X, y + Y - cell_h(set, 35), p);
            tile_put(face_s, set, face, x + X, y + Y - cell_h(set, 35) - cell_h(set, face), p + 1);
            break;
        case R4_LEFT:
            tile_put(face_s, set, face, x + X - cell_w(set, face), y + Y, p + 1);
            Y += cell_h(set, face);
            tile_put(strip_s, set, 35, x + X - cell_w(set, face), y + Y, p);
            break;
        case R4_RIGHT:
            tile_put(strip_s, set, 35, x + X, y + Y, p);
            // Y moves between the two sprites, so the face ends exactly where its strip begins.
            Y -= cell_h(set, face);
            tile_put(face_s, set, face, x + X, y + Y, p + 1);
            break;
        default:
            break;
        }
        // Bit 7 is a flag beside the kind and wins over it: 129 is blackened although its kind, 1,
        // is otherwise left unshaded.
        const int kind = ent.kind & 127;
        if (ent.kind & 128) {
            tile_grey(face_s, HAI_BLACK);
            tile_grey(strip_s, HAI_BLACK);
        } else if (kind != 0 && kind != 1 && kind != 7) {
            tile_grey(face_s, HAI_DARK);
            tile_grey(strip_s, HAI_DARK);
        }
        ++i;
    }
}

}  // namespace

void river_draw_2p_bottom(mjgamechr* a) { river_draw(a, R2_BOTTOM); }
void river_draw_2p_top(mjgamechr* a) { river_draw(a, R2_TOP); }
void river_draw_4p_bottom(mjgamechr* a) { river_draw(a, R4_BOTTOM); }
void river_draw_4p_right(mjgamechr* a) { river_draw(a, R4_RIGHT); }
void river_draw_4p_top(mjgamechr* a) { river_draw(a, R4_TOP); }
void river_draw_4p_left(mjgamechr* a) { river_draw(a, R4_LEFT); }
