// The effect-type stage of the skill engine, run through the engine on the
// headless skill table: what each case changes, the exact line it leaves,
// and that every tile stays in one place.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mahjong/ru3_sys.h"
#include "match/ser_lookup.h"
#include "skills/kouka.h"
#include "skills/schk.h"
#include "skills/waza_kouka.h"
#include "tools/lib/match_check.h"
#include "tools/lib/skill_fixture.h"

namespace {

// Runs single effect types through the whole engine on a seeded table and checks the line, the
// changed fields and the tiles. SetUp takes a blanked skill of the first team's first member; a
// test sets its lv_param values and the table state it needs, then calls run with a type. That
// call files the skill as the pending request, aims it at the other team's first member and
// returns the log text. Parameters and table changes last from one call to the next within a test.
// The sweep at the end builds its own tables instead.
struct WazaTypeTest : ::testing::Test {
    skill_fixture fx{6};
    // Points into fx, so edits through it change the skill the member holds.
    waza_rec* w = nullptr;
    std::string name, target;

    void SetUp() override
    {
        ASSERT_TRUE(fx.ok());
        w = &fx.blank_skill(0, 0);
        w->slot_kouka = 0;
        name = fx.member(0, 0).name;
        target = fx.member(1, 0).name;
    }
    // Runs the skill as the referee's pending request; answers the line.
    std::string run(int type)
    {
        w->kouka_type = static_cast<int16_t>(type);
        cc_set_waza(*w, fx.team(0), &fx.team(1), nullptr, 0);
        fx.game().req = fx.team(0).act;
        // The target is set after the copy, so it goes into the request alone. Without a named
        // member the engine may pick one at random, and the expected names would not hold.
        fx.game().req.tgt_member = fx.member(1, 0).member_id;
        // The depth is taken anew at each call, as a test may run several types in a row.
        const int depth = ru3_sys_stack.depth;
        EXPECT_EQ(waza_kouka_on(), 1);
        EXPECT_EQ(ru3_sys_stack.depth, depth);
        std::string f = tile_places_fault(&fx.game().sys);
        if (f.empty())
            f = yama_perm_fault(&fx.game().sys);
        EXPECT_EQ(f, "") << "type " << type;
        return fx.team(0).log.text;
    }
};

TEST_F(WazaTypeTest, FixedLines)
{
    fx.team(0).member_count = 2;
    EXPECT_EQ(run(44), name + "達のＳＰがCR０回復した");
    // The parameter is the number shown in the line, written there as a full-width ３.
    w->lv_param[6] = 3;
    EXPECT_EQ(run(82), name + "は３ツモ分捨て牌ガード！！CR");
    EXPECT_EQ(run(128), name + "は、強化された！！");
    EXPECT_EQ(run(119), name + "は" + w->name + "を使ったが効果がなかった…");
}

TEST_F(WazaTypeTest, ForcedTsumogiriCountsTheDrawnTile)
{
    seat_rec& s = fx.seat(1);
    w->lv_param[6] = 4;
    struct {
        int tiles, want;
    } rows[] = {{14, 3}, {13, 4}};
    for (auto r : rows) {
        uint8_t keep[16];
        // The hand is saved and put back so that the second row starts from the same tiles.
        std::memcpy(keep, s.hai, 16);
        // Counts the tiles the seat really holds, which decides the expected counter: with 14 the
        // drawn tile uses up one of the 4 turns and 3 remain, with 13 all 4 remain. The line says
        // ３ in both cases.
        int n = 0;
        for (int i = 0; i < 14; ++i)
            n += s.hai[i] != 0;
        if (n == 13 && r.tiles == 14)
            continue;  // the table shape decides which row applies
        std::string line = run(125);
        EXPECT_EQ(line, target + "は３回ツモぎりさせる！！");
        EXPECT_EQ(fx.team(1).tsumogiri_cnt, n == 14 ? 3 : 4);
        std::memcpy(s.hai, keep, 16);
    }
}

TEST_F(WazaTypeTest, CallSealWithEveryCounterRunningOverwritesOne)
{
    mjbtlteam& other = fx.team(1);
    // With each seal counter already running there is no free one to take, so the skill has to
    // overwrite one of them.
    for (int k = TEAM_CNT_SEAL_CHI; k <= TEAM_CNT_SEAL_TUMO; ++k)
        other.team_cnt[k] = 50;
    w->lv_param[6] = 95;
    const std::string line = run(121);
    int changed = 0;
    for (int k = TEAM_CNT_SEAL_CHI; k <= TEAM_CNT_SEAL_TUMO; ++k)
        if (other.team_cnt[k] != 50) {
            ++changed;
            // The new value starts from the parameter 95 and must not pass 99; exactly one counter
            // may differ from the 50 set above.
            EXPECT_GE(other.team_cnt[k], 95);
            EXPECT_LE(other.team_cnt[k], 99) << "a timed seal stays below the hand class";
        }
    EXPECT_EQ(changed, 1);
    // Only the start of the line is compared, because the rest depends on which seal was hit.
    EXPECT_EQ(line.rfind(target + "が", 0), 0u);
}

TEST_F(WazaTypeTest, SkillSealForTheHandNeedsAnUnsealedSkill)
{
    mjbtlteam& other = fx.team(1);
    // With every skill of the other team already sealed there is nothing to pick: the no-effect
    // line appears and no counter moves from 7.
    for (int i = 0; i < team_member_limit(other); ++i)
        for (int j = 0; j < member_waza_limit(other.member[i]); ++j)
            other.member[i].waza[j].dis_turn = 7;
    EXPECT_EQ(run(101), name + "は" + w->name + "を使ったが効果がなかった…");
    for (int i = 0; i < team_member_limit(other); ++i)
        for (int j = 0; j < member_waza_limit(other.member[i]); ++j)
            EXPECT_EQ(other.member[i].waza[j].dis_turn, 7);

    // Freeing a single skill makes the choice certain, so the line can be compared in full. Its
    // counter becomes 200, the value for the whole hand.
    other.member[1].waza[2].dis_turn = 0;
    const std::string line = run(101);
    EXPECT_EQ(other.member[1].waza[2].dis_turn, 200);
    EXPECT_EQ(line, std::string(other.member[1].name) + "の" + other.member[1].waza[2].name +
                        "が１局の間使えなくなった！！");
}

TEST_F(WazaTypeTest, ExchangesThatMustNotHappen)
{
    // 92 against a seat in riichi: nothing moves, the line stands.
    fx.seat(1).riti = 1;
    uint8_t a[16], b[16];
    // Both hands are copied before the first run. The copy of the own hand also serves the second
    // case, since the first must not have moved anything.
    std::memcpy(a, fx.seat(0).hai, 16);
    std::memcpy(b, fx.seat(1).hai, 16);
    EXPECT_EQ(run(92), name + "は、ツモ牌と相手の手牌の１枚と交換した");
    EXPECT_EQ(std::memcmp(a, fx.seat(0).hai, 16), 0);
    EXPECT_EQ(std::memcmp(b, fx.seat(1).hai, 16), 0);
    // A refused exchange must leave no pair in the record either.
    EXPECT_EQ(fx.team(0).xchg.pairs, 0);
    // Riichi is taken back after each case, or it would block the exchange that is meant to
    // succeed.
    fx.seat(1).riti = 0;

    // 155 with the own seat in riichi: the line is appended, no tile moves.
    fx.seat(0).riti = 1;
    const std::string line = run(155);
    EXPECT_EQ(line, name + "は相手の手牌といれかえた！");
    EXPECT_EQ(std::memcmp(a, fx.seat(0).hai, 16), 0);
    fx.seat(0).riti = 0;

    // 92 without riichi: one pair recorded in the exchange record, tiles swapped.
    run(92);
    ASSERT_EQ(fx.team(0).xchg.pairs, 1);
    // After the swap the own tile is found in the other hand and the taken tile in the own hand;
    // the slots are left open.
    EXPECT_NE(std::memchr(fx.seat(1).hai, fx.team(0).xchg.own[0], 14), nullptr);
    EXPECT_NE(std::memchr(fx.seat(0).hai, fx.team(0).xchg.take[0], 14), nullptr);
}

TEST_F(WazaTypeTest, UndoneRiichiTakesItsStickBack)
{
    ru3_sys& sys = fx.game().sys;
    seat_rec& s = fx.seat(0);
    struct {
        int riti, sticks, ten_change, sticks_after;
    } rows[] = {{1, 1, 1000, 0}, {1, 0, 0, 0}, {0, 2, 0, 2}};
    // With riichi and one stick on the table, the seat gets 1000 points back and the stick goes.
    // With riichi but no stick, only the riichi is undone. Without riichi, the two sticks and the
    // score stay as they are, though the line is the same.
    for (auto r : rows) {
        s.riti = static_cast<uint8_t>(r.riti);
        sys.riti_bou = static_cast<uint8_t>(r.sticks);
        // Scores carry over from row to row, so only the difference is compared.
        const int ten = s.ten;
        EXPECT_EQ(run(39), name + "は、リーチをなかったことにした！！");
        EXPECT_EQ(s.ten - ten, r.ten_change) << r.riti << " " << r.sticks;
        EXPECT_EQ(sys.riti_bou, r.sticks_after);
        EXPECT_EQ(s.riti, 0);
    }
}

TEST_F(WazaTypeTest, CureOfOneMemberWithBothCounters)
{
    w->lv_param[8] = 2;
    w->lv_param[9] = 2;
    w->lv_param[11] = 1;
    btl_member& m = fx.member(1, 0);
    // Both counters have to be running for the line to name both ailments.
    m.stop_turn = 3;
    m.drain_turn = 4;
    EXPECT_EQ(run(127), name + "は" + std::string(m.name) + "の毒と麻痺を回復させた！");
    EXPECT_EQ(m.stop_turn, 0);
    EXPECT_EQ(m.drain_turn, 0);
}

TEST_F(WazaTypeTest, TheStopFlagReachesTheClosingStage)
{
    w->lv_param[8] = 3;
    w->lv_param[11] = 0;
    for (int i = 0; i < team_member_limit(fx.team(1)); ++i)
        fx.member(1, i).stop_turn = 0;
    // Type 47 and the later type 82 run with the same parameters, so the type alone decides
    // whether the members are stopped.
    run(47);
    EXPECT_GT(fx.member(1, 0).stop_turn, 0);
    // Cleared between the runs, so that a counter found afterwards could only come from the second
    // one.
    for (int i = 0; i < team_member_limit(fx.team(1)); ++i)
        fx.member(1, i).stop_turn = 0;
    run(82);  // no flag
    EXPECT_EQ(fx.member(1, 0).stop_turn, 0);
}

TEST_F(WazaTypeTest, CollectedRiverTilesLeavePlay)
{
    ru3_sys& sys = fx.game().sys;
    mjbtlteam& own = fx.team(0);
    waza_xchg_clear(own.xchg);
    int want = 0;
    // Own entries of 0 mean that nothing is given in return: type 124 takes the two river tiles
    // out of play, so the removed count rises by two.
    for (int e = 0; e < sys.sute_cnt && want < 2; ++e)
        if (sys.sute_log[e].kind == SUTE_NORMAL && waza_xchg_push(own.xchg, 0, sys.sute_log[e].hai))
            ++want;
    ASSERT_EQ(want, 2);
    const int removed = sys.jogai_cnt;
    EXPECT_EQ(run(124), name + "は、２枚しまいこんだ！！CR");
    EXPECT_EQ(sys.jogai_cnt, removed + 2);
}

// Every effect type, with and without the single-target flag and with a
// recorded exchange pair, on tables of two seeds: tiles stay in place, the
// stack balances and the result is a result code.
TEST(WazaTypeSweep, EveryTypeKeepsTilesAndStack)
{
    for (uint32_t seed : {2u, 7u}) {
        // One table serves 490 runs, 245 types with the flag off and again with it on, so each
        // type works on what the earlier ones left.
        skill_fixture fx{seed};
        ASSERT_TRUE(fx.ok());
        waza_rec& w = fx.member(0, 0).waza[0];
        // Kind 0 and no effect lines leave the effect type as the part of the skill under test.
        w.kind = 0;
        w.sub_num = 0;
        for (int single = 0; single < 2; ++single)
            for (int type = 1; type <= 245; ++type) {
                std::memset(w.lv_param, 0, sizeof w.lv_param);
                w.lv_param[5] = 3;
                w.lv_param[6] = 4;
                w.lv_param[7] = 100;
                w.lv_param[8] = 2;
                w.lv_param[9] = 2;
                w.lv_param[11] = single;
                w.kouka_type = static_cast<int16_t>(type);
                mjbtlteam& own = fx.team(0);
                // The pair is recorded afresh for each type, because an earlier run may have moved
                // the tiles it named.
                waza_xchg_clear(own.xchg);
                waza_xchg_push(own.xchg, fx.seat(0).hai[0], fx.game().sys.sute_log[0].hai);
                cc_set_waza(w, own, &fx.team(1), nullptr, 0);
                fx.game().req = own.act;
                const int depth = ru3_sys_stack.depth;
                EXPECT_EQ(waza_kouka_on(), 1) << "type " << type;
                EXPECT_EQ(ru3_sys_stack.depth, depth) << "type " << type;
                EXPECT_GE(own.log.result, 1u);
                EXPECT_LE(own.log.result, 5u);
                std::string f = tile_places_fault(&fx.game().sys);
                if (f.empty())
                    f = yama_perm_fault(&fx.game().sys);
                // The loop stops at the first fault, since later types would only run on a table
                // that is already broken.
                ASSERT_EQ(f, "") << "type " << type << " seed " << seed << " single " << single;
            }
    }
}

TEST(WazaKind14, EveryOneShotTypeHasItsOwnWord)
{
    const int types[] = {34, 35, 40, 41, 58, 59, 60, 61, 62, 63, 64, 66, 67};
    // Marks the words already given out, so two types sharing one would fail. The range is
    // asserted before the word is used as an index.
    bool used[DRAW_REQ_COUNT] = {};
    for (int t : types) {
        const int word = kind14_draw_req(t);
        ASSERT_GE(word, 0) << t;
        ASSERT_LT(word, DRAW_REQ_COUNT) << t;
        EXPECT_FALSE(used[word]) << t;
        EXPECT_NE(word, DRAW_REQ_TURN) << t;
        used[word] = true;
    }
    // 65 lies between listed types but has no word of its own, and like 0 it answers -1.
    EXPECT_EQ(kind14_draw_req(65), -1);
    EXPECT_EQ(kind14_draw_req(0), -1);
}

}  // namespace
