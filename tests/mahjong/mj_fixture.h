// Shared helpers of the rules tests: a fresh table state per test and hands
// written in the usual short notation ("123m456p789s11z", z 1-7 = east,
// south, west, north, white, green, red).
#pragma once

#include "app/rand.h"
#include "mahjong/ru3_sys.h"
#include "mahjong/tumo.h"
#include "mahjong/yama.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Kinds in notation order.
inline std::vector<int> kinds_of(const std::string& text)
{
    std::vector<int> out, digits;
    for (char ch : text) {
        if (ch >= '0' && ch <= '9') {
            digits.push_back(ch - '0');
            continue;
        }
        int base = ch == 'm' ? 0 : ch == 's' ? 9 : ch == 'p' ? 18 : ch == 'z' ? 27 : -1;
        if (base < 0)
            continue;
        for (int d : digits)
            out.push_back(base + d);
        digits.clear();
    }
    return out;
}

// Hands out distinct copies of each kind.
struct CopyPool {
    int used[35] = {};
    hai_code take(int kind) { return hai_make(kind, used[kind]++ & 3); }
    std::vector<hai_code> codes(const std::string& text)
    {
        std::vector<hai_code> out;
        for (int k : kinds_of(text))
            out.push_back(take(k));
        return out;
    }
};

class TableTest : public ::testing::Test {
protected:
    void SetUp() override { make_table(MJ_LAYOUT_P4); }
    void TearDown() override
    {
        while (ru3_sys_stack.depth > 0)
            ru3_sys_pop();
        if (ru3_sys_cur)
            ru3_sys_free();
    }
    void make_table(int mode)
    {
        if (ru3_sys_cur)
            ru3_sys_free();
        ru3_sys_alloc();
        ru3_sys_init(mode);
        for (int r = 0; r < 4; ++r)
            ru3_sys_cur->seat[r].seat_id = static_cast<uint8_t>(r);
        seki_set(0, 1);
        pool = CopyPool{};
    }
    // A fresh wall from the first seed, dealt, its dora shown: answers the
    // seat whose turn it is.
    seat_rec* deal_and_open_dora()
    {
        rand_reset();
        yama_reset();
        haipai_kubari();
        dora_open();
        return turn_seat();
    }
    // Writes the hand (and leaves melds alone); tiles in the given order.
    seat_rec* hand(int rec, const std::string& text)
    {
        seat_rec* s = &ru3_sys_cur->seat[rec];
        std::memset(s->hai, 0, sizeof s->hai);
        int i = 0;
        for (hai_code c : pool.codes(text))
            if (i < 16)
                s->hai[i++] = c;
        return s;
    }
    // Appends a meld of the given type made of the tiles of the text.
    void meld(int rec, uint8_t type, const std::string& text, int from = 1)
    {
        seat_rec* s = &ru3_sys_cur->seat[rec];
        naki_rec& n = s->naki[s->naki_cnt++];
        std::memset(&n, 0, sizeof n);
        n.type = type;
        n.from = static_cast<uint8_t>(type == NAKI_ANKAN || type == NAKI_KAKAN ? rec : from);
        std::vector<hai_code> codes = pool.codes(text);
        n.count = static_cast<uint8_t>(codes.size());
        for (size_t j = 0; j < codes.size() && j < 4; ++j)
            n.tiles[j] = codes[j];
        n.hai = codes.empty() ? 0 : codes.back();
    }
    CopyPool pool;
};
