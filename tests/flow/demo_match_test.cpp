// The demo matches: the teams each layout seats and the list's answers.
#include "flow/demo_match.h"

#include "flow/content.h"
#include "flow/para2.h"
#include "match/team_rec.h"
#include "platform/input_words.h"
#include "skills/member_rec.h"
#include "tools/lib/demo_skills.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

class DemoMatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const bytes_t image = demo_para2_image();
        std::string err;
        ASSERT_TRUE(para2_load_buffer(image.data(), image.size(), err)) << err;
    }
    static bool holds(const btl_member& m, int waza_id)
    {
        for (int i = 0; i < m.waza_count; ++i)
            if (m.waza[i].waza_id == waza_id)
                return true;
        return false;
    }
};

TEST_F(DemoMatchTest, EachLayoutSeatsItsCastWithSkillsAndHolders)
{
    struct want {
        int layout;
        int members[TEAM_MAX][4];  // 0 ends a team; an empty team does not sit
        int bgm;
    };
    const want cases[] = {
        {MJ_LAYOUT_TWO, {{40, 3, 16, 28}, {34, 37}, {}, {}}, DEMO_BGM_TWO},
        {MJ_LAYOUT_FOUR, {{40}, {3}, {16}, {28}}, DEMO_BGM_FOUR},
    };
    auto set = std::make_unique<mj_setting>();
    auto teams = std::make_unique<mjbtlteam[]>(TEAM_MAX);
    for (const want& w : cases) {
        SCOPED_TRACE(w.layout);
        demo_match_build(*set, teams.get(), w.layout, 1);
        EXPECT_EQ(set->layout, w.layout);
        EXPECT_EQ(set->bgm_no, w.bgm);
        EXPECT_EQ(set->cpu_only, 1);
        for (int t = 0; t < TEAM_MAX; ++t) {
            const mjbtlteam& team = teams[t];
            int n = 0;
            while (n < 4 && w.members[t][n] > 0)
                ++n;
            if (n == 0) {
                EXPECT_EQ(team.in_use, 0) << t;
                continue;
            }
            EXPECT_EQ(team.in_use, 1);
            EXPECT_EQ(team.cpu_flag, t == 0 ? 0 : 1);
            EXPECT_EQ(team.points, DEMO_TEAM_POINTS);
            EXPECT_EQ(team.name_chr_id, w.members[t][0]);
            ASSERT_EQ(team.member_count, n) << t;
            for (int k = 0; k < n; ++k) {
                const btl_member& m = team.member[k];
                EXPECT_EQ(m.chr_id, w.members[t][k]);
                EXPECT_STREQ(m.name, chr_name_tbl[m.chr_id]);
                EXPECT_GT(m.waza_count, 0) << m.chr_id;
            }
            // The holder sits in slot 7.
            EXPECT_NE(team.member[TEAM_HOLDER_SLOT].holder_mark, 0);
        }
        const btl_member& hero = teams[0].member[0];
        for (int id = 459; id <= 462; ++id)
            EXPECT_TRUE(holds(hero, id)) << id;
    }
}

TEST_F(DemoMatchTest, EachRowSetsItsMatchUpAndARowOutsideChangesNothing)
{
    g_mj_setting.layout = -7;
    ASSERT_FALSE(demo_match_setup(-1));
    ASSERT_FALSE(demo_match_setup(DEMO_MATCH_COUNT));
    EXPECT_EQ(g_mj_setting.layout, -7);
    for (int row = 0; row < DEMO_MATCH_COUNT; ++row) {
        SCOPED_TRACE(row);
        const demo_match_row* r = demo_match_row_get(row);
        ASSERT_NE(r, nullptr);
        ASSERT_TRUE(demo_match_setup(row));
        EXPECT_EQ(g_mj_setting.layout, r->layout);
        EXPECT_EQ(g_mj_setting.cpu_only, r->cpu_only);
    }
    ASSERT_TRUE(demo_match_setup(1));
    EXPECT_EQ(g_mj_setting.layout, MJ_LAYOUT_TWO);
    EXPECT_EQ(g_mj_setting.cpu_only, 1);
    EXPECT_EQ(g_mj_team[1].member_count, 2);
}

}  // namespace
