// Where every tile is: counts each of the 136 codes over the places a tile
// can be (hidden wall, shown indicator, hand, meld, river, removed from play).
#pragma once

#include "mahjong/ru3_sys.h"

#include <string>

// Returns an empty string when every code 1..136 is in exactly one place and
// no other byte is found anywhere, else a description of the first fault.
inline std::string tile_places_fault(const ru3_sys* t)
{
    int seen[256] = {};
    std::string where[256];
    auto put = [&](hai_code c, const char* place) {
        ++seen[c];
        if (!where[c].empty())
            where[c] += ",";
        where[c] += place;
    };
    for (int p = 0; p < 136; ++p) {
        const yama_ent& e = t->yama[p];
        if (e.state == YAMA_HIDDEN)
            put(e.hai, "wall");
        else if (e.state == YAMA_TAKEN && e.owner == YAMA_OWNER_WALL)
            put(e.hai, "indicator");
    }
    for (int r = 0; r < t->seat_num; ++r) {
        const seat_rec& s = t->seat[r];
        for (int i = 0; i < 16; ++i)
            if (s.hai[i])
                put(s.hai[i], "hand");
        for (int m = 0; m < s.naki_cnt; ++m) {
            int n = s.naki[m].type == NAKI_CHI || s.naki[m].type == NAKI_PON ? 3 : 4;
            for (int j = 0; j < n; ++j)
                put(s.naki[m].tiles[j], "meld");
        }
    }
    for (int i = 0; i < t->sute_cnt; ++i) {
        const sute_ent& e = t->sute_log[i];
        if (e.kind == SUTE_NORMAL || e.kind == SUTE_RITI)
            put(e.hai, "river");
    }
    for (int i = 0; i < t->jogai_cnt; ++i)
        put(t->jogai[i], "removed");
    for (int c = 0; c < 256; ++c) {
        bool tile = hai_valid(static_cast<hai_code>(c));
        if (tile && seen[c] != 1)
            return std::string("code ") + std::to_string(c) + " found " + std::to_string(seen[c]) +
                   " times (" + where[c] + ")";
        if (!tile && seen[c])
            return std::string("stray byte ") + std::to_string(c) + " in " + where[c];
    }
    return {};
}
