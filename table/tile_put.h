// Small helpers the tile drawers share: one atlas cell onto a sprite, a
// sprite's colour, hiding.
#pragma once

#include <cstdint>

#include "app/spr.h"
#include "table/table_blk.h"

// Sets the sprite to cell c of the atlas set in the tile sheet at (x, y)
// with priority p, white and visible; nothing for a null sprite.
inline void tile_put(spr_entry* s, const hai_atlas& set, int c, int x, int y, int p)
{
    if (!s)
        return;
    const hai_cell& k = set.cell[c >= 0 && c < HAI_ATLAS_CELLS ? c : 0];
    spr_set(s, g_table_tex[TT_PAI], x, y, k.u, k.v, k.w, k.h, p);
    s->visible = 1;
}

inline void tile_colour(spr_entry* s, uint8_t r, uint8_t g, uint8_t b)
{
    if (!s)
        return;
    s->colour.r = r;
    s->colour.g = g;
    s->colour.b = b;
}

inline void tile_grey(spr_entry* s, uint8_t v) { tile_colour(s, v, v, v); }

inline void tile_hide(spr_entry* s)
{
    if (s)
        s->visible = 0;
}

inline int cell_w(const hai_atlas& set, int c) { return set.cell[c].w; }
inline int cell_h(const hai_atlas& set, int c) { return set.cell[c].h; }
