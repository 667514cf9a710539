// The status stage of the skill engine on the headless skill table: which
// members a line reaches, the amounts and turns it gives, the points and
// gauges it moves and the fragments it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "mahjong/ru3_sys.h"
#include "match/ser_lookup.h"
#include "skills/kouka.h"
#include "skills/kouka_rate.h"
#include "skills/waza_kouka.h"
#include "tools/lib/match_check.h"
#include "tools/lib/skill_fixture.h"

namespace {

// Short line descriptions are turned into the lines of a copied skill, which then runs from the
// first member of team 0 against team 1. The tests read the outcome in three places: the number of
// text fragments returned, the text buffer, and the changed members, teams and seats. Effects and
// bonuses are emptied beforehand, so amounts follow from the lines and from what a test adds.
// Within one test the game state carries over from run to run, and a test resets the values whose
// start matters.
struct SubLine {
    int code, turn, val, pct, scope;
};

struct WazaKoukaSubTest : ::testing::Test {
    skill_fixture fx{4};
    waza_rec w{};
    char out[WAZA_LINE_CAP] = {};

    void SetUp() override
    {
        ASSERT_TRUE(fx.ok());
        fx.bind();
        // Working on a copy lets tests change id, lines and slot chance without touching the
        // member's own entry.
        w = fx.member(0, 0).waza[0];
        w.waza_id = 30;  // an id without its own rules
        w.slot_kouka = 0;
        for (int t = 0; t < 2; ++t)
            for (int i = 0; i < TEAM_MEMBER_SLOTS; ++i) {
                fx.member(t, i).kouka_count = 0;
                // Bonuses left over from the skill table would scale amounts and gauges and spoil
                // the exact numbers expected below.
                std::memset(fx.member(t, i).bonus, 0, sizeof fx.member(t, i).bonus);
            }
    }
    void lines(std::initializer_list<SubLine> l)
    {
        // Lines behind the last given one must read as zero, since the copied skill brought its
        // own.
        std::memset(w.sub, 0, sizeof w.sub);
        w.sub_num = 0;
        for (const SubLine& s : l)
            w.sub[w.sub_num++] = {s.code, s.turn, s.val, s.pct, s.scope};
    }
    int run(btl_member* target = nullptr)
    {
        ser_game& g = fx.game();
        // A null target leaves the choice of members to the scope of each line. The result counts
        // written fragments, not lines: the gauge line in a later test runs and still answers 0.
        return waza_kouka_sub_on(&w, &fx.member(0, 0), target, out, sizeof out, &g.team[0], &g.team[1],
                                 &g.sys.seat[0], &g.sys.seat[1], 0, 0);
    }
    std::string text() const { return out; }
};

TEST(KoukaTurnDerive, StaysInItsClass)
{
    struct {
        // Turns keep to the ranges 1 to 99, 100 to 199 and 200 to 255. 90 + 10 stops at 99 instead
        // of entering the next range, 5 - 9 stops at 1, and 0 stays 0 whatever is added.
        int turn, add, want;
    } rows[] = {{3, 1, 4}, {99, 1, 99}, {90, 10, 99}, {100, 12, 112}, {199, 1, 199},
                {200, 1, 201}, {255, 1, 255}, {250, 10, 255}, {0, 1, 0}, {5, -9, 1}};
    for (auto r : rows)
        EXPECT_EQ(kouka_turn_derive(r.turn, r.add), r.want) << r.turn << "+" << r.add;
}

TEST_F(WazaKoukaSubTest, HostileScopeAddsATurnAndPoisonPowerMultipliesWithinSixteenBits)
{
    btl_member& target = fx.member(1, 0);
    // A rate of 100 leaves the amount unscaled, so the differences below come from the poison
    // power alone.
    ASSERT_EQ(kouka_rate(&fx.member(0, 0), &target, KT_DOKU_FUYO), 100);
    struct {
        // Power 2 turns 300 into 1200, four times as much. At power 4 the product of 3000 no
        // longer fits in 16 signed bits and is held at 32767.
        int power, amount, want;
    } rows[] = {{0, 300, 300}, {2, 300, 1200}, {4, 3000, 32767}};
    for (auto r : rows) {
        // An entry from the previous row would otherwise be found in place of the new one.
        target.kouka_count = 0;
        fx.member(0, 0).bonus[24] = r.power;
        lines({{KT_DOKU_FUYO, 3, r.amount, 100, 8}});
        run(&target);
        const kouka_rec* k = kouka_find(target, KT_DOKU_FUYO);
        ASSERT_NE(k, nullptr) << r.power;
        EXPECT_EQ(k->val, r.want) << r.power;
        EXPECT_EQ(k->turn, 4) << "scope 8 raises the turn";
    }
}

TEST_F(WazaKoukaSubTest, ImmunityBlocksTheEffectAndIsUsedUp)
{
    btl_member& target = fx.member(1, 0);
    kouka_add(target, member_key_of(target), 0, KT_JAKUTAI_MUKOU, 3, 0, 0);
    kouka_add(target, member_key_of(target), 0, KT_JAKUTAI_MUKOU, 3, 0, 0);
    auto entries = [&] {
        int n = 0;
        for (int i = 0; i < member_kouka_limit(target); ++i)
            n += kouka_live(target.kouka[i]) && target.kouka[i].type == KT_JAKUTAI_MUKOU;
        return n;
    };
    ASSERT_EQ(entries(), 2);
    lines({{KT_DOKU_FUYO, 3, 100, 100, 8}});
    run(&target);
    EXPECT_EQ(kouka_find(target, KT_DOKU_FUYO), nullptr);
    // One blocked effect costs one of the two immunities, not both.
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(target.imm_hit_147, 0);
}

TEST_F(WazaKoukaSubTest, SlotChanceReadsZeroAsAHundred)
{
    btl_member& target = fx.member(1, 0);
    w.slot_kouka = 118;
    for (int i = 0; i < 40; ++i) {
        target.kouka_count = 0;
        // The line gives a chance of 0. Read literally it would not land at all, so forty hits in
        // a row prove that it counts as 100.
        lines({{KT_KOUDOU_FUNOU, 2, 1, 0, 8}});
        run(&target);
        ASSERT_NE(kouka_find(target, KT_KOUDOU_FUNOU), nullptr) << "roll " << i;
    }
}

TEST_F(WazaKoukaSubTest, PointsAndGauges)
{
    seat_rec& a = fx.seat(0);
    seat_rec& b = fx.seat(1);
    mjbtlteam& own = fx.team(0);
    mjbtlteam& other = fx.team(1);
    const std::string own_name = std::string(own.member[0].name) + (own.member_count >= 2 ? "達" : "");

    a.ten = 20000;
    b.ten = 25050;
    lines({{230, 0, 0, 0, 1}});
    EXPECT_EQ(run(), 1);
    // Half of 25050 is 12525, cut down to whole hundreds: 12500 moves over, leaving 20000 + 12500
    // = 32500 and 25050 - 12500 = 12550.
    EXPECT_EQ(a.ten, 32500);
    EXPECT_EQ(b.ten, 12550);
    EXPECT_EQ(text(), own_name + "の点数を５０％吸収した！CR");

    a.ten = 30000;
    b.ten = 20000;
    lines({{231, 0, 0, 0, 1}});
    run();
    // 50000 split three ways is 16666, again cut to hundreds, so both seats end with 16600.
    EXPECT_EQ(a.ten, 16600);
    EXPECT_EQ(b.ten, 16600);
    EXPECT_EQ(text(), own_name + "は点数を敵味方で３等分した！CR");

    a.ten_start = 25000;
    a.ten = 24000;
    lines({{KT_TEN_KAIFUKU, 0, 5000, 0, 1}});
    run();
    EXPECT_EQ(a.ten, 25000) << "healing stops at the starting score";
    // The text names the 1000 points really gained, not the 5000 of the line.
    EXPECT_EQ(text(), own_name + "の点数が１０００点回復！！CR");

    struct {
        // Scopes 1, 2, 4 and 7 fill the own gauge, 3, 5, 10 and 13 the other one. 98 + 5 and 97 +
        // 5 both stop at 99.
        int scope, own_before, other_before, amount, own_after, other_after;
    } gauges[] = {{3, 10, 98, 5, 10, 99}, {1, 97, 0, 5, 99, 0},  {2, 0, 0, 7, 7, 0},   {4, 90, 0, 3, 93, 0},
                  {7, 0, 0, 2, 2, 0},     {5, 0, 50, 9, 0, 59}, {13, 97, 0, 5, 97, 5}, {10, 0, 0, 7, 0, 7}};
    for (auto r : gauges) {
        own.gauge = r.own_before;
        other.gauge = r.other_before;
        lines({{113, 0, r.amount, 0, r.scope}});
        EXPECT_EQ(run(), 0) << "the gauge line writes no fragment";
        EXPECT_EQ(own.gauge, r.own_after) << "scope " << r.scope;
        EXPECT_EQ(other.gauge, r.other_after) << "scope " << r.scope;
    }
}

TEST_F(WazaKoukaSubTest, DoraLinesCountWhatTurned)
{
    ru3_sys& sys = fx.game().sys;
    fx.game().skill_phase = 0;
    sys.dora_hide = 0;
    while (sys.dora_cnt < 4)
        ser_dora_open();
    ASSERT_EQ(sys.dora_cnt, 4);
    const int counted = fx.team(0).dora_open_cnt;
    // Three indicators are asked for, but with four open just one more fits under the limit of
    // five. The team counter and the text must both say one.
    lines({{76, 0, 3, 0, 0}});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(sys.dora_cnt, 5);
    EXPECT_EQ(fx.team(0).dora_open_cnt, counted + 1);
    EXPECT_EQ(text(), "ドラ山が１枚めくれた！CR");
    EXPECT_EQ(tile_places_fault(&sys), "");

    // Both lines run in one call and in order, so the second undoes the hiding done by the first
    // and the fragments follow each other in the buffer.
    lines({{78, 0, 0, 0, 0}, {79, 0, 0, 0, 0}});
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(text(), "ドラ山を破壊した！！CRCRドラ山が復活した！！CRCR");
    EXPECT_EQ(sys.dora_hide, 0);
}

TEST_F(WazaKoukaSubTest, DrawChoiceSealAndRuleTexts)
{
    mjbtlteam& own = fx.team(0);
    mjbtlteam& other = fx.team(1);
    const std::string own_name = std::string(own.member[0].name) + (own.member_count >= 2 ? "達" : "");
    const std::string other_name = std::string(other.member[0].name) + (other.member_count >= 2 ? "達" : "");
    lines({{10, 0, 1, 0, 4}, {12, 0, 1, 0, 4}, {20, 0, 1, 0, 4}});
    EXPECT_EQ(run(), 3);
    EXPECT_EQ(text(), own_name + "の次のツモ牌が選択可能！！CR" + own_name + "の次のツモ牌が変更！！CR" + own_name +
                          "は、次のツモ牌テンパイに必要そうな牌をツモる！CR");
    EXPECT_NE(kouka_find(team_holder(own), 10), nullptr);
    // The effect sits on the team's holder, not on a member, and its turn is replaced, since the
    // line itself gives 0.
    EXPECT_EQ(kouka_find(team_holder(own), 10)->turn, KOUKA_TURN_HAND);

    for (int i = 1; i <= 13; ++i)
        other.team_cnt[i] = 0;
    lines({{174, 6, 0, 0, 3}});
    EXPECT_EQ(run(), 1);
    // Which of the three bans is set is left open, so their sum is checked; the counters were
    // cleared first to make it exact.
    const int sealed = other.team_cnt[TEAM_CNT_BAN_RITI] + other.team_cnt[TEAM_CNT_BAN_NAKI] +
                       other.team_cnt[TEAM_CNT_BAN_AGARI];
    EXPECT_EQ(sealed, 7) << "hostile scope: 6 + 1";
    EXPECT_EQ(text().rfind(other_name + "の", 0), 0u);

    w.waza_id = 388;
    fx.game().sys.rule_mode = RULE_NO_RITI;
    // Without lines the fragment can come just from the rule text that belongs to skill id 388.
    lines({});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(text(), "リーチ禁止がルールになった！！");
}

// The first skill with a cost, its charge emptied; null when the member has none.
waza_rec* np_skill(btl_member& m)
{
    for (int i = 0; i < member_waza_limit(m); ++i)
        if (m.waza[i].cost_type != WAZA_COST_FREE && m.waza[i].np_lv_max > 0) {
            // Charge and level are emptied together so that they agree. The returned pointer leads
            // to the member's live entry, where charges from a run show up.
            m.waza[i].np = 0;
            m.waza[i].np_lv = 0;
            m.waza[i].use_flag = 0;
            return &m.waza[i];
        }
    return nullptr;
}

TEST_F(WazaKoukaSubTest, NpLinesChargeTheChosenMembers)
{
    waza_rec* own = np_skill(fx.member(0, 0));
    ASSERT_NE(own, nullptr);
    lines({{124, 0, 150, 0, 1}});
    run();
    EXPECT_GT(own->np, 0);
    const int after_gain = own->np;
    lines({{125, 0, 100, 100, 1}});  // the owner rolls against itself
    run();
    // The owner's roll against itself may fail, so an unchanged charge is accepted too.
    EXPECT_LE(own->np, after_gain);
}

TEST_F(WazaKoukaSubTest, TeamGaugeChargeAndSharedNp)
{
    mjbtlteam& t = fx.team(0);
    ru3_sys& sys = fx.game().sys;
    const int shown = std::min<int>(sys.dora_cnt, 5);
    fx.member(0, 0).bonus[BONUS_GAUGE_CHARGE] = 3;
    fx.member(0, 1).bonus[BONUS_GAUGE_CHARGE] = 4;
    fx.member(0, 1).bonus[BONUS_GAUGE_DORA] = 1;
    struct {
        // Both members' charges give 3 + 4 = 7, and the indicator bonus adds 10 for each open one,
        // five at most. With five open an empty gauge rises to 57.
        int before, want;
    } rows[] = {{0, 7 + 10 * shown}, {95, 99}};
    for (auto r : rows) {
        t.gauge = r.before;
        team_gauge_charge(&t);
        EXPECT_EQ(t.gauge, std::min(99, r.want)) << r.before;
    }
    // Now -50 + 4 = -46 meets a gauge of 10, and the result is held at 0.
    fx.member(0, 0).bonus[BONUS_GAUGE_CHARGE] = -50;
    fx.member(0, 1).bonus[BONUS_GAUGE_DORA] = 0;
    t.gauge = 10;
    team_gauge_charge(&t);
    EXPECT_EQ(t.gauge, 0);
    team_gauge_charge(nullptr);

    waza_rec* a = np_skill(fx.member(0, 0));
    waza_rec* b = np_skill(fx.member(0, 1));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(team_np_add(&t, 100), 0) << "nobody carries the share flag";
    EXPECT_EQ(a->np + b->np, 0);
    // One member with the flag is enough to share the charge with the whole team, the first member
    // included.
    fx.member(0, 1).bonus[BONUS_NP_SHARE] = 1;
    EXPECT_EQ(team_np_add(&t, 100), team_member_limit(t));
    EXPECT_GT(a->np, 0);
    EXPECT_GT(b->np, 0);
    EXPECT_EQ(team_np_add(nullptr, 100), 0);
}

// Every line code on every scope, with out-of-table codes and scopes: tiles
// stay in place, gauges stay in 0..99, and each call answers at most its lines.
TEST_F(WazaKoukaSubTest, EveryCodeOnEveryScope)
{
    for (int code = -1; code <= 250; ++code) {
        // The remainder moves the scope through 0 to 13, with 0 coming from code -1. The second
        // line takes scope 14, and the third a turn from the hundreds range.
        lines({{code, 3, 2, 0, 1 + code % 13}, {code, 0, 1, 50, 14}, {code, 120, 1, 0, 8}});
        // Odd codes run with a given target and even ones without. Nothing is reset in between, so
        // later codes meet the effects piled up by earlier ones.
        const int n = run(code % 2 ? &fx.member(1, 0) : nullptr);
        ASSERT_LE(n, 3) << code;
        ASSERT_EQ(tile_places_fault(&fx.game().sys), "") << code;
        for (int t = 0; t < 2; ++t) {
            ASSERT_GE(fx.team(t).gauge, 0);
            ASSERT_LE(fx.team(t).gauge, 99);
        }
    }
}

// Skills that pick their own lines or members ask for more than exist.
TEST_F(WazaKoukaSubTest, PicksNeverExceedWhatExists)
{
    w.waza_id = 167;
    // A used level of 9 asks for more picks than the five lines can supply.
    w.np_lv_used = 9;
    lines({{113, 0, 1, 0, 1}, {113, 0, 1, 0, 1}, {113, 0, 1, 0, 1}, {113, 0, 1, 0, 1}, {113, 0, 1, 0, 1}});
    fx.team(0).gauge = 0;
    run();
    EXPECT_EQ(fx.team(0).gauge, 5) << "each of the five lines once";

    w.waza_id = 189;
    // The second member is the one with the effect, so a pick that simply took the first member
    // would leave it in place.
    btl_member& victim = fx.member(1, 1);
    kouka_add(victim, member_key_of(victim), 0, KT_KOUDOU_FUNOU, 3, 1, 0);
    lines({{221, 0, 1, 0, 3}});
    run();
    EXPECT_EQ(kouka_find(victim, KT_KOUDOU_FUNOU), nullptr) << "the one member carrying the category is cleared";
}

}  // namespace
