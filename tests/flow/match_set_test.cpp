// Match set-up from the menus and the bond routines, on a record in memory.
#include "flow/match_set.h"

#include "flow/para2.h"
#include "flow/save.h"
#include "match/team_rec.h"
#include "tools/lib/demo_chr.h"
#include "tools/lib/demo_skills.h"
#include "demo_save_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test seeds fields of the in-memory record, calls one set-up or bond routine, then reads
// back the record and the globals g_mj_setting and g_mj_team that the routine filled. Hero 40
// leads party row 0 throughout, so mj_set_vs(40, k) finds its own side ready and a test only has
// to vary the opponent and the fields it is about.
class MatchSetTest : public DemoSaveTest {
protected:
    void SetUp() override
    {
        DemoSaveTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the lines below would go on to use save_rec after a failed set-up.
        if (HasFatalFailure())
            return;
        save_rec->lead = 40;
        save_rec->party_cur = 0;
        save_rec->party[0].hero = 40;
        save_rec->party[0].mark = save_rec->party[0].count = 4;  // a set-up row
    }
};

}  // namespace

// The table sets each input on its own row. Outside wars mode the rate depends on opponent and
// difficulty: opponent 5 gives 100 at d 0 and 200 at d 1. In wars mode wars_diff decides instead:
// the row with d 3 and wars_diff 1 gives 150. For opponent 165, content_b changes the music from 4
// to 18 and leaves the rate at 400.
TEST_F(MatchSetTest, MusicAndRewardRateByOpponentAndDifficulty)
{
    const struct {
        int k, d, wars, wars_diff, wars_open, content_b;
        int bgm, rate;
    } cases[] = {
        {5, 0, 0, 0, 0, 0, 2, 100},    {5, 1, 0, 0, 0, 0, 2, 200},     {93, 0, 0, 0, 0, 0, 4, 150},
        {93, 2, 0, 0, 0, 0, 4, 250},   {80, 0, 0, 0, 0, 0, 3, 150},    {131, 0, 0, 0, 0, 0, 4, 150},
        {140, 1, 0, 0, 0, 0, 17, 250}, {142, 0, 0, 0, 0, 0, 18, 150},  {165, 0, 0, 0, 0, 1, 18, 400},
        {165, 0, 0, 0, 0, 0, 4, 400},  {200, 0, 0, 0, 0, 0, 16, 100}, {5, 0, 1, 0, 0, 0, 5, 100},
        {5, 3, 1, 1, 0, 0, 5, 150},    {5, 0, 1, 2, 1, 0, 6, 200},     {93, 0, 1, 7, 0, 0, 5, 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "opponent " << c.k << " d " << c.d << " wars " << c.wars);
        save_rec->difficulty = c.d;
        save_rec->content_b = uint32_t(c.content_b);
        save_rec->wars_diff = uint32_t(c.wars_diff);
        save_rec->wars_open = uint32_t(c.wars_open);
        wars_mode_flag = c.wars;
        mj_set_vs(40, c.k);
        EXPECT_EQ(g_mj_setting.bgm_no, c.bgm);
        EXPECT_EQ(g_mj_setting.reward_rate, c.rate);
        EXPECT_EQ(g_mj_setting.team_cnt, 2);
        EXPECT_EQ(g_mj_setting.layout, MJ_LAYOUT_TWO);
        if (c.wars) {
            EXPECT_EQ(g_mj_setting.prize_item, 0);
        }
    }
}

TEST_F(MatchSetTest, OneOnOneResetsTheOutcomeAndFillsBothTeams)
{
    // Stale outcome flags are planted first, so the zeros expected below can only come from the
    // set-up clearing them.
    save_rec->match_won = save_rec->match_lost = save_rec->result_applied = 1;
    save_rec->final_point[0] = 31000;
    save_rec->play_total = 999999;
    save_rec->party[0].member[0] = 38;
    chr_rec_get(38)->chr_id = 38;
    chr_rec_get(38)->exists = 1;
    mj_set_vs(40, 85);
    EXPECT_EQ(save_rec->match_kind, 1u);
    EXPECT_EQ(save_rec->match_won + save_rec->match_lost + save_rec->result_applied, 0u);
    for (int r : save_rec->final_rank)
        EXPECT_EQ(r, -1);
    EXPECT_EQ(save_rec->final_point[0], 31000);  // the match writes the points
    // The start counter stops at 999999; further down, the same call takes 7 to 8.
    EXPECT_EQ(save_rec->play_total, 999999u);
    const mjbtlteam& a = g_mj_team[0];
    const mjbtlteam& b = g_mj_team[1];
    EXPECT_EQ(a.in_use, 1);
    EXPECT_EQ(a.cpu_flag, 0);
    EXPECT_EQ(a.name_chr_id, 40);
    EXPECT_EQ(a.points, MJ_START_POINTS);
    EXPECT_STREQ(a.name, "チームＡ");
    EXPECT_EQ(b.in_use, 1);
    EXPECT_EQ(b.cpu_flag, 1);
    EXPECT_EQ(b.name_chr_id, 85);
    EXPECT_GT(b.points, 0);
    EXPECT_EQ(g_mj_team[2].in_use, 0);
    // The partner is taken from member[0] of the party row, set to 38 above.
    EXPECT_EQ(save_rec->pair_last, 38u);
    EXPECT_EQ(b.grd_cnt_on, 1);
    EXPECT_EQ(b.grd_cnt, 0);
    EXPECT_EQ(b.grd_cnt_max, 12);

    save_rec->play_total = 7;
    mj_set_vs(40, 5);
    EXPECT_EQ(save_rec->play_total, 8u);
    // The team still holds the guard count of opponent 85, so this also shows that a new set-up
    // switches it off.
    EXPECT_EQ(g_mj_team[1].grd_cnt_on, 0);
}

TEST_F(MatchSetTest, FourPlayerSetUpSeatsOneMemberPerTeam)
{
    // These three values are leftovers of a one-on-one match. Unlike mj_set_vs, this set-up clears
    // the final points and leaves play_total alone.
    save_rec->play_total = 3;
    save_rec->final_point[1] = 5;
    save_rec->match_kind = 1;
    mj_set_p4(40, 3, 16, 28);
    EXPECT_EQ(save_rec->play_total, 3u);  // not counted as started
    EXPECT_EQ(save_rec->match_kind, 0u);
    EXPECT_EQ(save_rec->final_point[1], 0);
    EXPECT_EQ(g_mj_setting.team_cnt, 4);
    EXPECT_EQ(g_mj_setting.layout, MJ_LAYOUT_FOUR);
    EXPECT_EQ(g_mj_setting.bgm_no, MJ_BGM_P4);
    const int ids[4] = {40, 3, 16, 28};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(save_rec->p4_chr[i], ids[i]);
        EXPECT_EQ(save_rec->final_rank[i], -1);
        const mjbtlteam& t = g_mj_team[i];
        EXPECT_EQ(t.in_use, 1);
        EXPECT_EQ(t.name_chr_id, ids[i]);
        EXPECT_EQ(t.points, MJ_START_POINTS);
        // Seat 0 is the player's; the other three are played by the CPU.
        EXPECT_EQ(t.cpu_flag, i == 0 ? 0 : 1);
        EXPECT_EQ(t.member_count, 1);
        EXPECT_EQ(t.member[0].chr_id, ids[i]);
        EXPECT_EQ(t.member[0].in_use, 1);
    }
    EXPECT_EQ(g_mj_team[0].rand_flag, 0);
}

TEST_F(MatchSetTest, BondPointsAndLevels)
{
    chr_rec* r = chr_rec_get(5);
    const struct {
        // A nonzero chr_value[35] doubles the points, so 50 becomes 100. The total is capped:
        // 999990 + 50 would be 1000040 and is stored as 999999.
        int start, points, dbl, want;
    } adds[] = {{0, 50, 0, 50}, {0, 50, 1, 100}, {999990, 50, 0, 999999}, {10, -3, 0, 7}};
    for (const auto& a : adds) {
        r->bond_pt = a.start;
        r->chr_value[35] = a.dbl;
        chr_exp_add(5, a.points);
        EXPECT_EQ(r->bond_pt, a.want) << a.start << "+" << a.points;
    }
    chr_exp_add(0, 50);  // ignored
    chr_exp_add(-1, 50);

    const struct {
        int v2, lv, pt, want_lv, want_pt;
    } steps[] = {{0, 9, 300, 10, 275}, {0, 9, 274, 9, 274}, {0, 10, 999, 10, 999},
                 {1, 10, 330, 11, 330}, {1, 15, 9999, 15, 9999}, {0, -1, 50, -1, 50}};
    for (const auto& s : steps) {
        save_rec->v2_on = uint32_t(s.v2);
        r->bond_lv = s.lv;
        r->bond_pt = s.pt;
        kizuna_lv_step(5);
        EXPECT_EQ(r->bond_lv, s.want_lv) << s.lv << "/" << s.pt;
        EXPECT_EQ(r->bond_pt, s.want_pt);
    }
}

TEST_F(MatchSetTest, PtGoesToCompanionsOfTheCastOnly)
{
    save_rec->content_a = 1;
    chr_rec_get(3)->comp_a = 1;
    // Close enough to the limit that the grant must be cut off at 999999.
    chr_rec_get(3)->pt = 995000;
    chr_rec_get(4)->comp_a = 0;
    // The companion flag alone is not enough: the character must also belong to the active cast.
    chr_rec_get(200)->comp_a = 1;  // not in set A's cast
    chr_pt_add_all();
    EXPECT_EQ(chr_rec_get(3)->pt, 999999);
    EXPECT_EQ(chr_rec_get(4)->pt, 0);
    EXPECT_EQ(chr_rec_get(200)->pt, 0);
}

TEST_F(MatchSetTest, RewardItemIsGoneOnceTaken)
{
    EXPECT_EQ(teki_item_get(3), DEMO_ITEM_HAT);
    EXPECT_EQ(chr_kizuna_item_get(3), 24);
    mj_set_vs(40, 3);
    EXPECT_EQ(g_mj_setting.prize_item, DEMO_ITEM_HAT);
    // Compared with the opponent's own team value rather than a fixed number; the check for a
    // positive result rules out a match of zero with zero.
    EXPECT_EQ(g_mj_setting.derived, g_mj_team[1].team_val[0] * g_mj_team[1].team_val[0]);
    EXPECT_GT(g_mj_setting.derived, 0);
    EXPECT_EQ(g_mj_setting.bond_pt, g_mj_team[1].team_val[3]);
    save_rec->reward[3][0][2] = 1;
    EXPECT_EQ(teki_item_get(3), 0);
    // The item is on offer again because the mark set above is in the old record, and the v2 table
    // has none yet.
    save_rec->v2_on = 1;  // the v2 reward table decides now
    EXPECT_EQ(teki_item_get(3), DEMO_ITEM_HAT);
    save_v2->reward[3][0][2] = 1;
    EXPECT_EQ(teki_item_get(3), 0);
    // Numbers outside the character range give no item instead of reading past the tables.
    EXPECT_EQ(teki_item_get(-4), 0);
    EXPECT_EQ(teki_item_get(300), 0);
    EXPECT_EQ(chr_kizuna_item_get(9999), 0);
}

// The base is divided by the wins so far plus one, by five at most, and rounded down. Three wins
// at d 2 give 2000 / 4 = 500, nine wins at d 1 give 1500 / 5 = 300, and two wins at d 0 give 1000
// / 3 = 333.
TEST_F(MatchSetTest, MoneyBonusIsTheReducedRewardBaseOfTheOpponent)
{
    // The demo rows: reward base 1000 + 500 d for every cast opponent.
    const struct {
        const char* name;
        int k, d, wins, v2, wars;
        int32_t bonus;
    } cases[] = {
        {"first win at 0", 3, 0, 0, 0, 0, 1000},
        {"second win at 0", 3, 0, 1, 0, 0, 500},
        {"fourth win at 2", 3, 2, 3, 0, 0, 500},
        {"the fifth share at most", 3, 1, 9, 0, 0, 300},
        {"wins of the v2 record", 16, 0, 2, 1, 0, 333},
        {"no master row", 99, 0, 0, 0, 0, 0},
        {"wars mode", 3, 0, 0, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        save_rec->difficulty = uint32_t(c.d);
        save_rec->v2_on = uint32_t(c.v2);
        wars_mode_flag = c.wars;
        // Both win counts are cleared and only the one selected by v2 is filled. Reading the wrong
        // record would find no wins and give 1000 instead of 333 in the v2 row.
        chr_rec_get(40)->wins[c.k][c.d] = 0;
        chr_rec_v2_get(40)->wins[c.k][c.d] = 0;
        if (c.v2)
            chr_rec_v2_get(40)->wins[c.k][c.d] = uint16_t(c.wins);
        else
            chr_rec_get(40)->wins[c.k][c.d] = c.wins;
        mj_set_vs(40, c.k);
        EXPECT_EQ(g_mj_setting.qp_bonus, c.bonus);
        EXPECT_EQ(g_mj_setting.ember_bonus, c.bonus);
        // The flag is a global, so it must not stay set after the wars row, which is the last.
        wars_mode_flag = 0;
    }
}
