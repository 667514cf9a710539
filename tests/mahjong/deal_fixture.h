// Shared helpers of the deal and draw tests: a scripted rules deck, the
// builder tables reset as an attempt leaves them, and heap team records.
#pragma once

#include "mahjong/rand_deck.h"
#include "mahjong/yamamake.h"
#include "match/team_rec.h"

#include <cstring>
#include <initializer_list>
#include <memory>

// The next numbers of deck A are `values`, then `fill`.
inline void deck_script(std::initializer_list<int> values, int fill = 99)
{
    g_rand_deck_a.cursor = 0;
    for (int i = 0; i < 100; ++i)
        g_rand_deck_a.value[i] = fill;
    int i = 1;
    for (int v : values)
        if (i < 100)
            g_rand_deck_a.value[i++] = v;
}
// How many numbers of a scripted deck were taken.
inline int deck_taken() { return g_rand_deck_a.cursor; }

// The builder tables as an attempt starts them: nothing placed or masked.
inline void pools_clear()
{
    std::memset(yama_used, 0, sizeof yama_used);
    std::memset(yama_cnt, 0, sizeof yama_cnt);
    for (int c = 0; c < 256; ++c) {
        const int k = c & 63;
        if (k == 0 || k > HAI_KIND_MAX) {
            yama_used[c] = 1;
            yama_cnt[k] = 4;
        }
    }
    std::memset(yama_mask, 0, sizeof yama_mask);
    std::memset(hosei_bar, 0, sizeof hosei_bar);
}

inline std::unique_ptr<mjbtlteam> make_team(int team_no, int deal_luck = 0)
{
    auto t = std::make_unique<mjbtlteam>();
    t->team_no = team_no;
    t->luck[0] = deal_luck;
    return t;
}
