// Crafted hands and wall for the scripted-seat scenarios: tile codes are
// swapped across the whole table, so the wall stays a permutation and every
// code stays in one place.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../mahjong/mj_fixture.h"
#include "mahjong/ru3_sys.h"
#include "mahjong/tumo.h"

// Swaps two tile codes everywhere on the table: the wall stays a
// permutation, every code stays in one place.
inline void relabel(ru3_sys& t, hai_code a, hai_code b)
{
    if (a == b)
        return;
    auto fix = [&](uint8_t& c) {
        if (c == a)
            c = b;
        else if (c == b)
            c = a;
    };
    for (yama_ent& e : t.yama)
        fix(e.hai);
    for (seat_rec& s : t.seat)
        for (uint8_t& c : s.hai)
            fix(c);
}

// Writes crafted hands (by seat position) and the next live draws.
struct crafter {
    ru3_sys& t;
    bool locked[256] = {};
    hai_code pick(int kind)
    {
        for (int copy = 0; copy < 4; ++copy) {
            const hai_code c = hai_make(kind, copy);
            if (!locked[c]) {
                locked[c] = true;
                return c;
            }
        }
        ADD_FAILURE() << "no copy of kind " << kind << " left";
        return 0;
    }
    void put(uint8_t& place, int kind)
    {
        const hai_code c = pick(kind);
        relabel(t, place, c);
    }
    void hand(int pos, const std::string& text)
    {
        seat_rec& s = t.seat[t.seki_map[pos] & 3];
        const std::vector<int> kinds = kinds_of(text);
        for (size_t i = 0; i < kinds.size() && i < 13; ++i)
            put(s.hai[i], kinds[i]);
        hai_sort(s.hai);
    }
    void draws(const std::string& text)
    {
        const std::vector<int> kinds = kinds_of(text);
        for (size_t i = 0; i < kinds.size(); ++i)
            put(t.yama[(t.tumo_pos + static_cast<int>(i)) % 136].hai, kinds[i]);
    }
    // The dead wall: the dora indicators (the one shown at the deal, then
    // those the kans turn) and the first kan's replacement draw.
    void dead_wall(const std::string& indicators, const std::string& replacement)
    {
        const std::vector<int> ind = kinds_of(indicators), rep = kinds_of(replacement);
        for (size_t i = 0; i < ind.size(); ++i)
            put(t.yama[(t.dead_pos + 2 * static_cast<int>(i)) % 136].hai, ind[i]);
        if (rep.empty())
            return;
        ru3_sys_push(&t);
        const int p = rinshan_pos();
        ru3_sys_pop();
        ASSERT_GE(p, 0);
        put(t.yama[p].hai, rep[0]);
    }
};

// A call the seat takes from the last discard: the discard and its own
// tiles of the kinds given.
inline naki_rec call_of(const ru3_sys& t, const seat_rec& s, uint8_t type, const std::string& own)
{
    naki_rec n{};
    const sute_ent& e = t.sute_log[t.sute_cnt - 1];
    n.type = type;
    n.from = e.from;
    n.hai = e.hai;
    int k = 0;
    n.tiles[k++] = e.hai;
    bool used[16] = {};
    for (int kind : kinds_of(own))
        for (int i = 0; i < 16; ++i)
            if (!used[i] && s.hai[i] && hai_kind_of(s.hai[i]) == kind) {
                used[i] = true;
                n.tiles[k++] = s.hai[i];
                break;
            }
    n.count = static_cast<uint8_t>(k);
    return n;
}

