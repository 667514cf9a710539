// Landing chance, member value changers, the luck curve and team draw luck.
#include "skills/act_jk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "mahjong/ru3_sys.h"
#include "skills/kouka.h"
#include "skills/kouka_rate.h"

namespace {

// Feeds small, hand-filled records to the landing-chance, member-value and luck functions and
// compares the exact integers that come back. Each record is zeroed first, so a result depends
// just on the fields a test sets. Several tests go on changing the same records, which makes each
// expected number build on the lines above it. The luck tests call act_jk again after each change
// and read the rates and luck words it leaves in the team.
std::unique_ptr<btl_member> blank_member()
{
    auto m = std::make_unique<btl_member>();
    std::memset(m.get(), 0, sizeof(btl_member));
    return m;
}

TEST(KoukaRate, CasterTimesTarget)
{
    auto caster = blank_member();
    auto target = blank_member();
    EXPECT_EQ(kouka_rate(caster.get(), target.get(), KT_DOKU_FUYO), 100);
    target->bonus[3] = 30;
    target->bonus[1] = 20;
    // The two target bonuses are summed before they are taken off: 100 - 30 - 20 = 50.
    EXPECT_EQ(kouka_rate(caster.get(), target.get(), KT_DOKU_FUYO), 50);
    kouka_add(*caster, {}, 0, 170, 200, 20, 0);
    // The caster's 20 scales the target's share instead of being added to it: 50 * 120 / 100 = 60,
    // not 70.
    EXPECT_EQ(kouka_rate(caster.get(), target.get(), KT_DOKU_FUYO), 60);
    kouka_add(*target, {}, 0, 171, 200, 10, 0);  // raises the chance
    // The target's share rises to 60 first, then the caster's 120 percent applies: 60 * 120 / 100
    // = 72.
    EXPECT_EQ(kouka_rate(caster.get(), target.get(), KT_DOKU_FUYO), 72);

    auto np = blank_member();
    np->bonus[56] = 120;
    // A reduction of 120 would give -20, but the chance stops at 0. The null caster is accepted.
    EXPECT_EQ(kouka_rate(nullptr, np.get(), KT_NP_DEL), 0);
    // Both members still carry their modifiers here, yet these types stay at 100.
    for (int type : {1, 82, 230, 0, 500})
        EXPECT_EQ(kouka_rate(caster.get(), target.get(), type), 100) << type;
}

TEST(KoukaRate, ImmunityMarksTheTarget)
{
    auto target = blank_member();
    kouka_add(*target, {}, 0, KT_JAKUTAI_MUKOU, 200, 1, 0);
    EXPECT_EQ(kouka_rate(nullptr, target.get(), KT_DOKU_FUYO), 0);
    // The chance query also writes to the target, so calling it is not free of side effects.
    EXPECT_EQ(target->imm_hit_147, 1);
}

TEST(MemberValue, ClampsAndPercentCuts)
{
    auto m = blank_member();
    m->sp_max = 60;
    m->sp_val = 55;
    sp_cut(*m, 50);
    // Half of 55 is 27.5, and the member keeps the odd half: 28 remain.
    EXPECT_EQ(m->sp_val, 28);
    sp_add(*m, 100);
    EXPECT_EQ(m->sp_val, 60);
    sp_sub(*m, 100);
    EXPECT_EQ(m->sp_val, 0);
    m->stop_turn = 3;
    stop_set(*m, 2);
    // A shorter stop does not replace a longer one that is still running.
    EXPECT_EQ(m->stop_turn, 3);
    m->c_gauge = 10;
    cg_cut(*m, 150);
    EXPECT_EQ(m->c_gauge, 0);
}

TEST(JkCurve, Points)
{
    // Large inputs level off at 100 up to 100000. One step past that, or below zero, the result
    // drops to 0.
    const struct {
        int in, out;
    } rows[] = {{0, 0},   {15, 5},    {25, 12},  {100, 31}, {500, 100},
                {600, 100}, {-1, 0}, {100001, 0}, {100000, 100}};
    for (const auto& r : rows)
        EXPECT_EQ(jk_curve(r.in), r.out) << r.in;
}

struct ActJkTest : ::testing::Test {
    std::unique_ptr<mjbtlteam> team = std::make_unique<mjbtlteam>();
    void SetUp() override
    {
        std::memset(team.get(), 0, sizeof(mjbtlteam));
        team->member_count = 1;
        // Caps of 255 keep the cap from cutting the sums under test.
        for (int i = 0; i < 5; ++i)
            team->jk_cap[i] = 255;
    }
};

TEST_F(ActJkTest, MeldLinesRaiseTheFirstFourRates)
{
    seat_rec seat{};
    seat.naki_cnt = 2;
    team->jk_add[4] = 7;
    team->jk_add[5] = 9;
    // The first call gives the baseline rates. The second runs on the same inputs plus one skill
    // line, so the difference of 60 comes from that line alone.
    act_jk(team.get(), &seat);
    int32_t before[6];
    std::memcpy(before, team->jk_rate, sizeof before);
    team->member[0].waza_count = 1;
    team->member[0].waza[0].sub[0].code = KT_NAKI_UP;
    act_jk(team.get(), &seat);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(team->jk_rate[i], before[i] + 60) << i;
    EXPECT_EQ(team->jk_rate[4], 9);  // crosswise
    EXPECT_EQ(team->jk_rate[5], 7);
}

TEST_F(ActJkTest, ByteSumsWrapAndWordOneUsesRateZero)
{
    team->jk_base[0] = 200;
    team->jk_add[0] = 100;  // rate 0 = curve(0) + 100
    act_jk(team.get(), nullptr);
    EXPECT_EQ(team->luck[0], 44);  // (200 + 100) mod 256, below the cap
    team->jk_base[1] = 10;
    team->deal_progress = 50;
    team->jk_add[0] = 20;
    team->jk_add[1] = 90;  // word 1's own rate is not used
    act_jk(team.get(), nullptr);
    EXPECT_EQ(team->luck[1], 20 + 10);
    team->jk_base[1] = 100;
    team->jk_bonus[1] = 150;  // bonuses are capped at 100
    act_jk(team.get(), nullptr);
    // Rate 0's 20 falls under the same cap: 100 + min(20 + 150, 100) = 200. Added outside it, the
    // result would be 220.
    EXPECT_EQ(team->luck[1], 200);
    team->jk_extra_on = 1;
    team->jk_extra = 8;
    act_jk(team.get(), nullptr);
    // The extra is not added one for one: 8 moves the luck from 200 to 205.
    EXPECT_EQ(team->luck[1], 205);
}

}  // namespace
