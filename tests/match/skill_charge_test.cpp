/*
 * Exercises skill charge at three levels: np_add alone for the amount a skill gains, tnp_log_add
 * alone for the five-entry card log, and tnp for a whole draw step in which charge, gauge and log
 * change together. tumo_charge and hglv_waza get one short check each. The tests work on a
 * skill_table, which makes its game the current one while it lives, so a test holds one table at a
 * time. Effects, cards and counters go onto the member before the call that reads them.
 */
#include "match/skill_charge.h"

#include <gtest/gtest.h>

#include "app/rand.h"
#include "flow/para2.h"
#include "match/mjgamechr.h"
#include "skill_table.h"
#include "skills/kouka.h"

namespace {

// A member with one NP skill (maximum level 3) and one free skill.
void np_skill(btl_member& m, int32_t np = 0)
{
    m.waza_count = 2;
    // Clearing the whole entry lets a test call this again on the same member: an earlier charge
    // and use_flag are gone afterwards.
    m.waza[0] = {};
    m.waza[0].in_use = 1;
    m.waza[0].cost_type = WAZA_COST_NP_ALL;
    m.waza[0].np_lv_max = 3;
    m.waza[0].np = np;
    m.waza[1] = {};
    m.waza[1].in_use = 1;
    m.waza[1].cost_type = WAZA_COST_FREE;
}

// np_add returns the modified amount, while the stored charge is held between 0 and 100 times
// np_lv_max. From 250 a gain of 100 still returns 100, but np ends at 300. Effect 127 and the
// multiplier are summed before they apply: 20 and 30 turn 100 into 150, where multiplying them in
// turn would give 156.
TEST(NpAdd, GainModifiersAndTheClamp)
{
    struct {
        const char* name;
        int32_t start, amount;
        int gain_up, gain_down, mul;
        int32_t gain, np;
    } const cases[] = {
        {"one level", 0, 100, 0, 0, 0, 100, 100},
        {"effect 128 of 50 halves a gain", 0, 100, 0, 50, 0, 50, 50},
        {"effect 127 and the multiplier raise it", 0, 100, 20, 0, 30, 150, 150},
        {"a loss with effect 128 of 20 takes 120 %", 200, -50, 0, 20, 0, -60, 140},
        {"a loss ignores the raise", 200, -50, 90, 0, 90, -50, 150},
        {"the charge stops at the maximum level", 250, 100, 0, 0, 0, 100, 300},
        {"and never falls below 0", 50, -100, 0, 0, 0, -100, 0},
        {"a cut beyond 100 % gains nothing", 0, 100, 0, 150, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // effect_put appends to the member's list, so a table shared between cases would carry
        // earlier effects into later ones.
        skill_table t;
        btl_member& m = t.member(0, 0);
        np_skill(m, c.start);
        if (c.gain_up)
            effect_put(m, 127, c.gain_up);
        if (c.gain_down)
            effect_put(m, 128, c.gain_down);
        m.bonus[BONUS_CHARGE_MUL] = c.mul;
        EXPECT_EQ(np_add(nullptr, m, c.amount), c.gain) << c.name;
        EXPECT_EQ(m.waza[0].np, c.np) << c.name;
        // The level is the charge in whole hundreds: 140 is level 1 and 50 is level 0.
        EXPECT_EQ(m.waza[0].np_lv, c.np / 100) << c.name;
        EXPECT_EQ(m.waza[1].np, 0) << c.name << ": a free skill holds no charge";
    }
}

TEST(NpAdd, CardsMeldsAndUsedSkills)
{
    skill_table t;
    btl_member& m = t.member(0, 0);
    seat_rec& s = t.seat(0);
    np_skill(m);
    m.card_num[0] = 1;
    m.card_num[2] = 2;
    m.equip_kouka[0] = 112;   // the three bonus counters: +30
    m.equip_kouka[1] = 500;   // no such card
    m.equip_kouka[2] = -3;
    m.bonus[BONUS_CHARGE_NAKI] = 5;
    s.naki_cnt = 2;           // +10
    // With counters 1, 0 and 2 card 112 adds 30, and the bonus of 5 for two melds adds 10, so 100
    // becomes 140. The ids 500 and -3 must be passed over without a lookup.
    EXPECT_EQ(np_add(&s, m, 100), 140);
    EXPECT_EQ(np_add(nullptr, m, 10), 13) << "without a seat the melds do not count";
    m.waza[0].use_flag = 1;
    np_add(&s, m, 100);
    // 153 is the 140 and 13 gained above; the third call leaves it as it was.
    EXPECT_EQ(m.waza[0].np, 153) << "a used skill takes no charge";
}

// The counting seals come in families of 21 by suit, as the table of seals
// names them: characters from 27, bamboos from 48, circles from 69 and
// honours from 90; the first counts the suit's tiles in the seat's river,
// the second those in its hand and melds, 10 % per tile.
TEST(NpAdd, EachSealCountsTheSuitItNames)
{
    // Every suit has five tiles split unevenly between river and hand, so a seal that read the
    // wrong place would give a different gain. Seal 27 finds four characters in the river for 140,
    // while seal 28 finds one in the hand for 110.
    skill_table t;
    seat_rec& s = t.seat(0);
    // hand: 1 character, 2 bamboos, 3 circles, 4 honours
    const hai_code hand[] = {1, 10, 11, 19, 20, 21, 28, 29, 30, 31};
    for (size_t i = 0; i < sizeof hand; ++i)
        s.hai[i] = hand[i];
    // river: 4 characters, 3 bamboos, 2 circles, 1 honour (and one of seat 1)
    const hai_code river[] = {2, 3, 4, 5, 12, 13, 14, 22, 23, 32};
    for (hai_code h : river) {
        sute_ent& e = t.g->sys.sute_log[t.g->sys.sute_cnt++];
        e.hai = h;
        e.from = 0;
        e.kind = 1;
    }
    sute_ent& other = t.g->sys.sute_log[t.g->sys.sute_cnt++];
    // Code 15 is a bamboo discarded by seat 1. If the sender were ignored, seal 48 would count
    // four tiles and return 140 instead of 130.
    other.hai = 15;
    other.from = 1;
    other.kind = 1;
    struct {
        int card;
        int32_t gain;  // of an amount of 100
    } const cases[] = {
        {27, 140}, {28, 110},  // characters
        {48, 130}, {49, 120},  // bamboos
        {69, 120}, {70, 130},  // circles
        {90, 110}, {91, 140},  // honours
    };
    for (const auto& c : cases) {
        btl_member& m = t.member(0, 0);
        np_skill(m);
        // The member is shared by the cases and np_skill leaves the cards alone, so the previous
        // seal has to be taken off here.
        for (int32_t& k : m.equip_kouka)
            k = 0;
        m.equip_kouka[0] = c.card;
        EXPECT_EQ(np_add(&s, m, 100), c.gain) << "seal " << c.card;
    }
}

// A logged card takes one off the member's counter of that kind, so five cards bring 9 down to 4.
// The log holds five entries: a sixth card pushes out the oldest and the rest move down one place.
TEST(TnpLogAdd, CardsComeFromTheCountersAndTheOldestLeaves)
{
    skill_table t;
    mjbtlteam& team = t.team(0);
    btl_member& m = t.member(0, 0);
    m.chr_id = 7;
    m.card_num[1] = 9;
    for (int i = 0; i < 5; ++i)
        tnp_log_add(team, 1, &m);
    EXPECT_EQ(team.tnp_log_cnt, 5);
    EXPECT_EQ(m.card_num[1], 4);
    btl_member& n = t.member(0, 1);
    n.chr_id = 8;
    tnp_log_add(team, 2, &n);
    EXPECT_EQ(team.tnp_log_cnt, 5);
    EXPECT_EQ(team.tnp_log[4].chr_id, 8);
    EXPECT_EQ(team.tnp_log[4].kind, 2);
    EXPECT_EQ(n.card_num[2], 0) << "an empty counter stays 0";
    // A null member adds nothing and only drops the oldest entry. The last card moves from index 4
    // to 3, and the vacated place is zeroed.
    tnp_log_add(team, 0, nullptr);
    EXPECT_EQ(team.tnp_log_cnt, 4);
    EXPECT_EQ(team.tnp_log[3].chr_id, 8);
    EXPECT_EQ(team.tnp_log[4].chr_id, 0);
    tnp_log_add(team, 3, &m);
    EXPECT_EQ(team.tnp_log_cnt, 4) << "no card kind 3";
    EXPECT_EQ(m.card_num[1], 4);
}

// Common start for the draw tests: team 0 has two members, each with an uncharged NP skill, and
// the random sequence is reset so that runs repeat.
struct TnpTest : ::testing::Test {
    skill_table t;
    mjgamechr chr{};
    void SetUp() override
    {
        rand_reset();
        chr.team = &t.team(0);
        chr.seat = &t.seat(0);
        t.member(0, 0).chr_id = 7;
        t.member(0, 1).chr_id = 8;
        np_skill(t.member(0, 0));
        np_skill(t.member(0, 1));
        // a hand of characters 1..9 and four honours at the draw position's wall
        for (int i = 0; i < 13; ++i)
            t.seat(0).hai[i] = hai_make(i < 9 ? HAI_MAN1 + i : HAI_TON + i - 9, 0);
    }
};

TEST_F(TnpTest, ChargeAndGaugeOfEachMember)
{
    // Member a gains 20 + 18 + 12 = 50. The stun on b blocks its charge and also its gauge bonus,
    // otherwise the 50 would show in the gauge.
    btl_member& a = t.member(0, 0);
    btl_member& b = t.member(0, 1);
    a.chr_param[0][7] = 20;
    a.bonus[BONUS_CHARGE_MAN] = 1;     // + 2 x 9 characters
    a.bonus[BONUS_CHARGE_HONOR] = 1;   // + 3 x 4 honours
    b.chr_param[0][7] = 10;
    effect_put(b, 138, 1);             // stunned: nothing this draw
    b.bonus[BONUS_GAUGE] = 50;
    t.team(0).gauge = 10;
    tnp(&chr);
    EXPECT_EQ(a.waza[0].np, 50);
    EXPECT_EQ(b.waza[0].np, 0);
    EXPECT_EQ(t.team(0).gauge, 11) << "one for the charging member, nothing for the stunned one";
    ASSERT_EQ(kouka_draw_count(), 1);
    EXPECT_EQ(g_kouka_draw.req[0].type, 124);
    EXPECT_EQ(g_kouka_draw.req[0].value, 50);
    tnp(&chr);
    EXPECT_EQ(kouka_draw_count(), 1) << "a second gain adds to the queued popup";
    EXPECT_EQ(g_kouka_draw.req[0].value, 100);
}

TEST_F(TnpTest, GaugeStaysWithinItsRange)
{
    struct {
        int32_t start, bonus;
        int32_t gauge;
    } const cases[] = {{90, 50, 99}, {5, -40, 0}, {98, 0, 99}, {0, 0, 1}};
    for (const auto& c : cases) {
        t.team(0).gauge = c.start;
        t.member(0, 0).bonus[BONUS_GAUGE] = c.bonus;
        t.member(0, 1).chr_id = 39;  // adds no base point
        tnp(&chr);
        EXPECT_EQ(t.team(0).gauge, c.gauge) << c.start << " + " << c.bonus;
    }
}

TEST_F(TnpTest, AFullLogDrawsOneCardAndDropsTheOldest)
{
    mjbtlteam& team = t.team(0);
    btl_member& a = t.member(0, 0);
    // Only the entries are written, not tnp_log_cnt, so the expected 5 has to come from counting
    // the filled entries.
    for (int i = 0; i < 5; ++i)
        team.tnp_log[i] = {100 + i, 0};
    // This is the only card in the team, so the drawn card is known whatever the random numbers
    // are.
    a.card_num[2] = 3;
    tnp(&chr);
    EXPECT_EQ(team.tnp_log_prev_cnt, 5) << "the log before the draw is kept";
    EXPECT_EQ(team.tnp_log_prev[0].chr_id, 100);
    EXPECT_EQ(team.tnp_log[0].chr_id, 101);
    EXPECT_EQ(team.tnp_log[4].chr_id, 7);
    EXPECT_EQ(team.tnp_log[4].kind, 2);
    EXPECT_EQ(a.card_num[2], 2);
}

TEST_F(TnpTest, EmptyLogFillsFromTheCountersOrDropsWhenNoneHold)
{
    mjbtlteam& team = t.team(0);
    // Eleven cards in all are enough for five rounds in whatever mix they are drawn.
    t.member(0, 0).card_num[0] = 2;
    t.member(0, 1).card_num[1] = 9;
    tnp(&chr);
    EXPECT_EQ(team.tnp_log_cnt, 5) << "five rounds for an empty log";
    team.tnp_log[0] = {55, 1};
    team.tnp_log[1] = {56, 1};
    for (int i = 2; i < 5; ++i)
        team.tnp_log[i] = {};
    t.member(0, 0).card_num[0] = 0;
    t.member(0, 1).card_num[1] = 0;
    tnp(&chr);
    EXPECT_EQ(team.tnp_log_cnt, 1) << "no card drawn: the oldest leaves";
    EXPECT_EQ(team.tnp_log[0].chr_id, 56);
}

TEST_F(TnpTest, ATeamWithoutMembersDrawsNoCards)
{
    // With no member to charge, neither the gauge nor the log may move.
    t.team(0).member_count = 0;
    t.team(0).gauge = 4;
    tnp(&chr);
    EXPECT_EQ(t.team(0).tnp_log_cnt, 0);
    EXPECT_EQ(t.team(0).gauge, 4);
}

TEST_F(TnpTest, TumoChargeCountsDrawsOfCode196Skills)
{
    btl_member& a = t.member(0, 0);
    // The code sits in the free skill, which shows that the draw count does not depend on an NP
    // cost.
    a.waza[1].sub_num = 1;
    a.waza[1].sub[0].code = 196;
    tumo_charge(&chr);
    tumo_charge(&chr);
    EXPECT_EQ(a.tumo_up_cnt, 2);
    EXPECT_EQ(t.member(0, 1).tumo_up_cnt, 0);
}

TEST(HglvWaza, WithoutTheMasterRowNothingChanges)
{
    // Unloading comes first because rows loaded earlier in the same run could otherwise supply a
    // match for id 3.
    para2_unload();
    waza_rec w{};
    w.cost_type = WAZA_COST_NP_ALL;
    w.waza_id = 3;
    w.np = 700;
    w.np_lv = 2;
    w.sub_num = 1;
    w.sub[0].code = 35;
    w.lv_param[0] = 9;
    hglv_waza(w);
    EXPECT_EQ(w.np_lv, 2);
    EXPECT_EQ(w.sub[0].code, 35);
    EXPECT_EQ(w.lv_param[0], 9);
    w.waza_id = -1;
    hglv_waza(w);
    EXPECT_EQ(w.sub[0].code, 35);
}

}  // namespace
