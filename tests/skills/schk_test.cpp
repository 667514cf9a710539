// Skill state, usability rules, the usable-skill lists over the demo skills
// and the level refresh.
#include "skills/schk.h"

#include <gtest/gtest.h>

#include <set>

#include "mahjong/ru3_sys.h"
#include "skills/hglv.h"
#include "skills/kouka.h"
#include "skills/waza_list.h"
#include "skills/waza_conv.h"
#include "tools/lib/skill_fixture.h"

namespace {

// Checks which skills a member may use and when, on a fixture whose two members per team hold the
// same demo skills. Tests fetch an entry by its id, change its points, wait or surroundings, and
// ask again. The questions come in layers: schk judges the state, waza_use_chk adds the rules, and
// waza_list gathers the usable skills for a timing in a global list. The lookup returns null for
// an unknown id and the tests dereference it directly, so they must name ids the fixture really
// holds.
waza_rec* by_id(btl_member& m, int id)
{
    for (int i = 0; i < member_waza_limit(m); ++i)
        if (m.waza[i].waza_id == id)
            return &m.waza[i];
    return nullptr;
}

struct SchkTest : ::testing::Test {
    // Must stay ahead of the references below: members are initialised in order of declaration,
    // and both refer into this fixture.
    skill_fixture fx{3};
    mjbtlteam& team = fx.team(0);
    btl_member& owner = fx.member(0, 0);
    void SetUp() override { ASSERT_TRUE(fx.ok()); }
    // Collapses the list to distinct ids. The list is global and later queries refill it, so the
    // ids are copied out before returning.
    std::set<int> listed(int timing)
    {
        const int n = waza_list(timing, team, &fx.seat(0), &fx.team(1), &fx.seat(1));
        std::set<int> ids;
        for (int i = 0; i < n; ++i)
            ids.insert(g_waza_list.ent[i].waza->waza_id);
        // The set hides duplicates, so the raw count is compared with twice its size to catch a
        // skill listed by one member alone.
        EXPECT_EQ(static_cast<size_t>(n), 2 * ids.size()) << "both members list each skill";
        return ids;
    }
};

TEST_F(SchkTest, ListsByAskedTiming)
{
    const struct {
        int timing;
        std::set<int> ids;
    } rows[] = {
        {1, {1, 12, 19, 20, 21, 22}},
        {2, {2, 3, 4, 6, 7, 9, 13, 14, 15, 16, 17, 19, 25, 26, 27, 388}},
        {3, {19, 23, 26, 27}},
        {13, {28}},
        {14, {5, 28}},
        {15, {}},
        {16, {21}},
        {18, {}},  // the counter question admits no class
        {22, {29}},
        {23, {32}},
        {24, {31}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(listed(r.timing), r.ids) << "timing " << r.timing;

    fx.charge(400);  // the NP skills join
    EXPECT_EQ(listed(16), (std::set<int>{21, 30}));
    EXPECT_TRUE(listed(2).count(8) && listed(2).count(33));

    team.act.active = 1;  // a chosen skill waits: no guard lists
    EXPECT_TRUE(listed(13).empty());
    EXPECT_FALSE(listed(2).empty());
    EXPECT_EQ(grd_chk_waza(team, &fx.seat(0), nullptr, nullptr), 0);
    // The list still held the entries of timing 2 from the call before, so a count of 0 shows that
    // the refused guard query empties it.
    EXPECT_EQ(g_waza_list.count, 0);
}

TEST_F(SchkTest, StatesAndCosts)
{
    waza_rec& free_w = *by_id(owner, 3);
    EXPECT_EQ(schk(free_w, team), SCHK_OK);
    free_w.wait = 2;
    // A running wait is reported as an unpaid cost, unlike a seal, which is reported as blocked.
    EXPECT_EQ(schk(free_w, team), SCHK_COST);
    free_w.wait = 0;
    kouka_add(owner, {}, 0, KT_SKILL_SEAL, 3, 1, 0);
    EXPECT_EQ(schk(free_w, team), SCHK_BLOCKED);
    // The seal is lifted again so that it cannot mask the cost checks that follow.
    kouka_del(owner, KT_SKILL_SEAL);

    waza_rec& np1 = *by_id(owner, 8);
    np1.np = 99;
    EXPECT_EQ(schk(np1, team), SCHK_COST);
    np1.np = 100;
    EXPECT_EQ(schk(np1, team), SCHK_OK);

    waza_rec& np2 = *by_id(owner, 33);
    np2.np = 399;
    EXPECT_EQ(schk(np2, team), SCHK_COST);
    // Called for its side effect: it writes the number to display into disp.
    waza_use_chk(np2, team, &fx.seat(0), nullptr, nullptr);
    // The display shows the larger of the cost and the points held: 400 while the skill has 399,
    // and 450 once it has 450.
    EXPECT_EQ(np2.disp[3], 400);
    np2.np = 450;
    EXPECT_EQ(schk(np2, team), SCHK_OK);
    waza_use_chk(np2, team, &fx.seat(0), nullptr, nullptr);
    EXPECT_EQ(np2.disp[3], 450);

    team.waza_seal[3] = 1000;
    // A seal value of 1000 leaves the skill usable, while 999 makes it vanish with SCHK_NONE, not
    // SCHK_BLOCKED.
    EXPECT_EQ(schk(free_w, team), SCHK_OK);
    team.waza_seal[3] = 999;
    EXPECT_EQ(schk(free_w, team), SCHK_NONE);
    team.waza_seal[3] = 0;

    kouka_add(owner, {}, 0, KT_STUN_FUYO, 3, 1, 0);
    EXPECT_EQ(schk(free_w, team), SCHK_BLOCKED);
    EXPECT_EQ(member_waza_ok(owner, free_w), 0);
}

TEST_F(SchkTest, RuleModesBarTheRulesNotTheState)
{
    waza_rec& free_w = *by_id(owner, 3);
    waza_rec& np1 = *by_id(owner, 8);
    np1.np = 200;
    ru3_sys_cur->rule_mode = RULE_NO_SKILL;
    // schk does not look at the rule mode, so callers that need the rules must ask waza_use_chk
    // too.
    EXPECT_EQ(schk(free_w, team), SCHK_OK);
    EXPECT_EQ(waza_use_chk(free_w, team, &fx.seat(0), nullptr, nullptr), 0);
    // Each mode bars one kind: RULE_NO_SKILL stops the free skill but lets the NP skill through,
    // and RULE_NO_HOUGU stops the NP skill.
    EXPECT_EQ(waza_use_chk(np1, team, &fx.seat(0), nullptr, nullptr), 1);
    ru3_sys_cur->rule_mode = RULE_NO_HOUGU;
    EXPECT_EQ(waza_use_chk(np1, team, &fx.seat(0), nullptr, nullptr), 0);
    // Back to no restriction, so that the next refusal can come only from rule_cnt.
    ru3_sys_cur->rule_mode = 0;

    waza_rec& rule = *by_id(owner, 388);
    EXPECT_EQ(waza_use_chk(rule, team, &fx.seat(0), nullptr, nullptr), 1);
    ru3_sys_cur->rule_cnt = 3;
    EXPECT_EQ(waza_use_chk(rule, team, &fx.seat(0), nullptr, nullptr), 0);
}

TEST_F(SchkTest, TeamStopAndActivation)
{
    EXPECT_EQ(team_stop_chk(team), 0);
    fx.member(0, 0).stop_turn = 1;
    kouka_add(fx.member(0, 1), {}, 0, KT_KOUDOU_FUNOU, 3, 1, 0);
    // The two members are stopped by different means, one by its turn counter and one by an
    // effect, and both count.
    EXPECT_EQ(team_stop_chk(team), 1);
    team.member_count = 0;
    // A team without members counts as stopped.
    EXPECT_EQ(team_stop_chk(team), 1);
    team.member_count = 2;

    waza_rec& w = *by_id(owner, 7);
    EXPECT_STREQ(cc_set_waza(w, team, &fx.team(1), &fx.member(1, 1), 5), w.name);
    EXPECT_EQ(team.act.active, 1);
    EXPECT_EQ(team.act.arg, 5);
    // The choice is recorded by ids, so the target can be compared without holding a pointer to
    // it.
    EXPECT_EQ(team.act.tgt_team, static_cast<int32_t>(fx.team(1).team_id));
    EXPECT_EQ(team.act.tgt_member, fx.member(1, 1).member_id);
    EXPECT_EQ(team.act.waza.uniq_id, w.uniq_id);
    EXPECT_EQ(team.eff_pct_hand, 100);
}

TEST_F(SchkTest, ReadingAndSeeingThrough)
{
    // Every demo member holds the passive 189 and 190 lines.
    EXPECT_EQ(team_sub189_pct(team), 100);
    EXPECT_EQ(team_sub190_pct(team), 100);
    // A blank team has no passive lines, so whatever percentage appears below comes from the team
    // counters.
    auto blank = std::make_unique<mjbtlteam>();
    std::memset(blank.get(), 0, sizeof(mjbtlteam));
    blank->member_count = 1;
    EXPECT_EQ(team_sub189_pct(*blank), 0);
    blank->team_cnt[TEAM_CNT_PCT_B] = 3;  // a reading slot set by a skill
    // The counter works as a switch here: 3 gives the full 100, not 3 percent. The other query
    // ignores this slot and reads TEAM_CNT_PCT_A.
    EXPECT_EQ(team_sub189_pct(*blank), 100);
    EXPECT_EQ(team_sub190_pct(*blank), 0);
    blank->team_cnt[TEAM_CNT_PCT_A] = 100;
    EXPECT_EQ(team_sub190_pct(*blank), 100);

    const struct {
        // A low of 0 still gives 100 in mode 1, but a negative low gives 0.
        int mode, low, high, pct;
    } rows[] = {{1, 3, 4, 18}, {2, 2, 5, 62}, {1, 0, 1, 100}, {2, 1, 3, 100}, {3, 5, 5, 100}, {1, -1, 3, 0}};
    for (const auto& r : rows)
        EXPECT_EQ(half_rate_get(r.mode, r.low, r.high), r.pct) << r.mode << " " << r.low << " " << r.high;
}

TEST_F(SchkTest, LevelRefresh)
{
    waza_rec& w = *by_id(owner, 8);
    const struct {
        // The level is the points divided by 100, rounded down: 1599 gives 15. The line value is
        // 2000 plus 100 per level and stops growing at level 15, so level 20 still gives 3500.
        int np, lv, line_val;
    } rows[] = {{99, 0, 2000}, {100, 1, 2100}, {1599, 15, 3500}, {2000, 20, 3500}};
    for (const auto& r : rows) {
        w.np = r.np;
        hglv_waza(w);
        EXPECT_EQ(w.np_lv, r.lv) << r.np;
        EXPECT_EQ(w.sub[0].val, r.line_val) << r.np;
        // The same entry is refreshed on each pass, so a count of 1 shows that the line is
        // replaced and not appended.
        EXPECT_EQ(w.sub_num, 1);
    }
    waza_rec& w2 = *by_id(owner, 33);
    w2.np = 800;
    hglv_waza(w2);
    EXPECT_EQ(w2.np_lv, 8);
    EXPECT_EQ(w2.sub[0].val, 4000);  // fixed-cost skills keep level 0's values

    // Free skills are left alone; a team refresh reaches every member.
    waza_rec& free_w = *by_id(owner, 6);
    // A marker value that a refresh would overwrite if it touched free skills.
    free_w.sub[0].val = 1;
    fx.member(0, 1).waza[7].np = 300;
    hglv(team);
    EXPECT_EQ(free_w.sub[0].val, 1);
    EXPECT_EQ(by_id(fx.member(0, 1), 8)->np_lv, 3);
}

TEST(WazaTiming, Classes)
{
    // Codes 8 and 13 share class 12. From 9 on the class is the code minus 1, so 20 gives 19.
    const int expect[21] = {0, 1, 2, 3, 4, 5, 6, 7, 12, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    for (int code = 0; code <= 20; ++code)
        EXPECT_EQ(waza_timing_class(code), expect[code]) << code;
    EXPECT_EQ(waza_timing_class(21), 0);
    waza_rec w{};
    w.timing = 6;
    EXPECT_EQ(waza_timing_chk(12, w), 0);
    w.kind = 18;
    // Question 12 accepts this entry of timing 6 only after its kind becomes 18.
    EXPECT_EQ(waza_timing_chk(12, w), 1);
}

}  // namespace

namespace {

TEST_F(SchkTest, CommandWindowStates)
{
    waza_rec& plain = *by_id(owner, 3);
    EXPECT_EQ(mjc(2, plain), 1);
    EXPECT_EQ(mjc(13, plain), 0);          // not at this timing
    EXPECT_EQ(mjc(2, *by_id(owner, 34)), 2);  // the end-of-wall rule refuses it
    EXPECT_EQ(mjc(2, *by_id(owner, 8)), 0);   // no NP: the state refuses it
    owner.stop_turn = 1;
    EXPECT_EQ(mjc(2, plain), 0);
    // Cleared so that the last refusal can be due to the unknown id alone.
    owner.stop_turn = 0;
    waza_rec stray = plain;
    stray.uniq_id = 99999;
    // The copy equals a usable skill in all but uniq_id and is still refused, so the entry is
    // matched by that id and not judged by its contents.
    EXPECT_EQ(mjc(2, stray), 0);
}

}  // namespace
