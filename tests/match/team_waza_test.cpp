// Finding a team's skill entry and the level of its chosen deal skill.
#include "match/team_waza.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The chosen deal skill sits in the second member's fifth entry. Its first sub line carries
// another code, so the level must come from searching the lines rather than from reading the
// first.
std::unique_ptr<mjbtlteam> deal_team(int type, int sub_code, int sub_val)
{
    auto t = std::make_unique<mjbtlteam>();
    t->member_count = 2;
    waza_rec& w = t->member[1].waza[4];
    w.in_use = 1;
    w.uniq_id = 77;
    w.kouka_type = static_cast<int16_t>(type);
    w.sub_num = 2;
    w.sub[0] = {3, 0, 9, 0, 0};
    w.sub[1] = {sub_code, 0, sub_val, 0, 0};
    t->deal_waza_uid = 77;
    return t;
}

}  // namespace

TEST(TeamWazaTest, FindsTheThirdExtraEntryFirstAndOnlyAmongMembers)
{
    auto t = std::make_unique<mjbtlteam>();
    t->member_count = 2;
    t->member[1].waza[3].uniq_id = 9;
    t->member[1].waza_ex[2].uniq_id = 9;
    t->member[1].waza_ex[0].uniq_id = 10;
    t->member[2].waza[0].uniq_id = 11;  // beyond the member count
    EXPECT_EQ(team_waza_find(t.get(), 9), &t->member[1].waza_ex[2]);
    EXPECT_EQ(team_waza_find(t.get(), 10), &t->member[1].waza_ex[0]);
    EXPECT_EQ(team_waza_find(t.get(), 11), nullptr);
    // Id 0 has to be refused before the search, or the first empty entry would match.
    EXPECT_EQ(team_waza_find(t.get(), 0), nullptr);  // empty entries hold id 0
    EXPECT_EQ(team_waza_find(nullptr, 9), nullptr);
}

TEST(TeamWazaTest, DealSkillLevelFromItsSubLine)
{
    // For type 12, a code 87 line gives 40 or 41 by its value, and without that line the level is
    // 42. Type 15 fits 42 plus the value, with negatives counted as 0: 5 gives 47 and -2 gives 42.
    // Types 53, 7 and 19 give 0.
    const struct {
        int type, code, val, level;
    } cases[] = {
        {12, 87, 10, 41}, {12, 87, 7, 40},  {12, 87, 6, 40}, {12, 3, 7, 42},  {18, 87, 1, 43},
        {15, 87, 5, 47},  {15, 87, 0, 42},  {15, 87, -2, 42}, {53, 87, 1, 0}, {7, 87, 1, 0},
        {19, 87, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(syo_waza_kind(deal_team(c.type, c.code, c.val).get()), c.level)
            << c.type << " " << c.val;
    auto t = deal_team(12, 87, 10);
    t->deal_waza_uid = 0;
    EXPECT_EQ(syo_waza_kind(t.get()), 0);
    t->deal_waza_uid = 78;  // no such skill
    EXPECT_EQ(syo_waza_kind(t.get()), 0);
    EXPECT_EQ(syo_waza_kind(nullptr), 0);
}
