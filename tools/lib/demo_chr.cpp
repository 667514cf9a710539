// Character and item rows of the demo master file.
#include "tools/lib/demo_chr.h"

#include "flow/content.h"
#include "tools/lib/demo_camp.h"
#include "tools/lib/demo_camp2.h"

#include <algorithm>

namespace {

struct demo_chr {
    int id;
    int level_bias;  // strength step of an opponent
    int ex_ability;  // its own EX ability (21..60)
    int teki_item;
};

const demo_chr demo_cast[] = {
    {40, 0, 0, 0},  {39, 0, 0, 0},  {DEMO_PARTNER, 0, 21, 0},
    {38, 1, 22, 1}, {3, 1, 24, DEMO_ITEM_HAT},  {16, 2, 26, DEMO_ITEM_CHARM},
    {28, 2, 28, 1}, {34, 3, 30, DEMO_ITEM_HAT}, {37, 3, 32, DEMO_ITEM_CHARM},
};

void cast_rows(para2_writer& w)
{
    for (const demo_chr& c : demo_cast) {
        para2_chr_builder row = w.chr(c.id);
        for (int d = 0; d < 8; ++d) {
            row.reward_base(d, demo_reward_base(d));
            row.cpu_vals(d, 2 + c.level_bias + d, 1 + d, 25000);
        }
        row.teki_item(c.teki_item).ex_ability(c.ex_ability);
        for (int s = 0; s < 7; ++s)
            row.stat_weight(s, 10 + s);
        row.job(0, 8000 + 500 * c.level_bias, 400);
        for (int s = 1; s < 5; ++s)
            row.job(s, 10 + 2 * s + c.level_bias, 2);
        for (int i = 0; i < 3; ++i)
            row.base_a(i, 1 + (c.id + i) % 3);
        for (int i = 0; i < 4; ++i)
            row.base_b(i, 1 + (c.id + i) % 4);
        row.charge_base(10 + c.level_bias).rec_w(0, 100).add_stats(0, 0, 0, 0);
    }
}

void item_rows(para2_writer& w)
{
    w.item(1).name("木の杖").desc("ありふれた杖").type(2).icon(2).rank(1).kind(2).stat(4, 500);
    w.item(DEMO_ITEM_HAT).name("革の帽子").desc("軽い帽子").type(15).icon(15).rank(1).kind(8).stat(1, 3);
    w.item(DEMO_ITEM_CHARM).name("お守り").desc("小さなお守り").type(18).icon(18).rank(2).kind(12).stat(0, 2).extra(1, 5);
}

}  // namespace

const std::vector<int>& demo_picture_cast()
{
    static const std::vector<int> ids = [] {
        std::vector<int> out;
        for (const demo_chr& c : demo_cast)
            out.push_back(c.id);
        // Then the rest of set A: the wars draw its opponents from all of
        // it, and each one beaten may join.
        for (int id = 1; id <= 38; ++id)
            if (std::find(out.begin(), out.end(), id) == out.end())
                out.push_back(id);
        // Then the guests of the other cast who stand in the special-match
        // units set A offers (its two lists and the third list's first
        // five): the demo installs set A alone, but these come on screen.
        for (int unit = 80; unit <= 164; unit = unit == 107 ? 160 : unit + 1)
            if (const int* members = sp_member_get(unit))
                for (int k = 0; k < 4; ++k)
                    if (members[k] >= 128 && std::find(out.begin(), out.end(), members[k]) == out.end())
                        out.push_back(members[k]);
        return out;
    }();
    return ids;
}

void demo_para2_more_rows(para2_writer& w)
{
    cast_rows(w);
    item_rows(w);
    demo_camp_rows(w);
    demo_camp2_rows(w);
}
