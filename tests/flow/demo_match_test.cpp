// The demo matches: the teams each layout seats and the list's answers.
#include "flow/demo_match.h"

#include "flow/content.h"
#include "flow/para2.h"
#include "flow/save.h"
#include "match/team_rec.h"
#include "platform/input_words.h"
#include "skills/member_rec.h"
#include "tools/lib/demo_skills.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

namespace {

// SetUp loads the demo master image before each test; a failed load is fatal there, so gtest skips
// the test body instead of building matches without data.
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
        // Only the first waza_count entries count: an id in a later slot is not found, and a
        // member without skills gives false.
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
    // The same setting and teams serve both cases, so the second build works over the first one's
    // result: team 0 has to shrink from four members to one.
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
            // Counts up to the first 0: {34, 37} is padded with zeros and gives 2, while {40, 3,
            // 16, 28} has no end mark and stops at the bound of 4.
            while (n < 4 && w.members[t][n] > 0)
                ++n;
            if (n == 0) {
                EXPECT_EQ(team.in_use, 0) << t;
                continue;
            }
            EXPECT_EQ(team.in_use, 1);
            // Team 0 keeps cpu_flag 0 although the match was built with cpu_only 1; the setting
            // carries that choice.
            EXPECT_EQ(team.cpu_flag, t == 0 ? 0 : 1);
            EXPECT_EQ(team.points, DEMO_TEAM_POINTS);
            EXPECT_EQ(team.name_chr_id, w.members[t][0]);
            // Fatal on a mismatch, since the loop below reads n members.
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
        // Team 0 opens with 40 in both layouts, so the same four skills are looked for each time.
        const btl_member& hero = teams[0].member[0];
        for (int id = 459; id <= 462; ++id)
            EXPECT_TRUE(holds(hero, id)) << id;
    }
}

// Each row sets its match up; a four-seat row also names its seats in the
// record (the result screen's faces and lines come from there), a two-seat
// row leaves those words as they were, and without a record nothing fails.
TEST_F(DemoMatchTest, EachRowSetsItsMatchUpAndARowOutsideChangesNothing)
{
    auto rec = std::make_unique<gameflag_rec>();
    // A marker value: still -7 after both refused rows, one before the first and one past the
    // last, it shows that the layout was not written.
    g_mj_setting.layout = -7;
    ASSERT_FALSE(demo_match_setup(-1));
    ASSERT_FALSE(demo_match_setup(DEMO_MATCH_COUNT));
    EXPECT_EQ(g_mj_setting.layout, -7);
    for (gameflag_rec* record : {rec.get(), static_cast<gameflag_rec*>(nullptr)})
        for (int row = 0; row < DEMO_MATCH_COUNT; ++row) {
            SCOPED_TRACE(row);
            const demo_match_row* r = demo_match_row_get(row);
            ASSERT_NE(r, nullptr);
            std::memset(rec.get(), 0, sizeof *rec);
            // Refilled for every row, so seats named by an earlier four-seat row cannot pass for
            // this row's; a -5 still in place means not written.
            std::fill(std::begin(rec->p4_chr), std::end(rec->p4_chr), -5);
            save_rec = record;
            ASSERT_TRUE(demo_match_setup(row));
            // Cleared right after the call, so the global does not keep pointing at rec, which is
            // freed when the test ends.
            save_rec = nullptr;
            EXPECT_EQ(g_mj_setting.layout, r->layout);
            EXPECT_EQ(g_mj_setting.cpu_only, r->cpu_only);
            for (int s = 0; s < TEAM_MAX; ++s) {
                const bool named = record && r->layout == MJ_LAYOUT_FOUR;
                EXPECT_EQ(rec->p4_chr[s], named ? g_mj_team[s].member[0].chr_id : -5) << s;
                if (named) {
                    EXPECT_GT(rec->p4_chr[s], 0) << s;
                }
            }
        }
    ASSERT_TRUE(demo_match_setup(1));
    EXPECT_EQ(g_mj_setting.layout, MJ_LAYOUT_TWO);
    EXPECT_EQ(g_mj_setting.cpu_only, 1);
    EXPECT_EQ(g_mj_team[1].member_count, 2);
}

}  // namespace
