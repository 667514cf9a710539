// The computer's riichi and call decisions: who may declare riichi, the
// pickier riichi under team counter 20, and the answers to a discard (ron
// always, never an open kan, the seals, the match modes and the computer
// types).
#include "mahjong/cpu_naki.h"
#include "mahjong/yama.h"
#include "cpu_fixture.h"

#include <gtest/gtest.h>

namespace {

class CpuNaki : public CpuTest {
protected:
    // Record r holds a tenpai hand with 5z drawn: riichi throws the 5z.
    seat_rec* riichi_ready(int r, int32_t ten)
    {
        seat_rec* s = hand(r, "123m456p789s1122z5z");
        s->ten = ten;
        live_wall();
        return s;
    }
};

}  // namespace

TEST_F(CpuNaki, WhoMayDeclareRiichi)
{
    struct Case {
        const char* name;
        int actor;
        int32_t ten;
        int later_in_riichi;  // actors 1.. (other than the asker) already in riichi
        bool declares;
    };
    const Case cases[] = {
        {"first actor at 1100", 0, 1100, 0, true},
        {"second actor at 1100", 1, 1100, 0, false},
        {"second actor at 1101", 1, 1101, 0, true},
        {"one later actor in riichi", 0, 25000, 1, true},
        {"two later actors in riichi", 0, 25000, 2, false},
        {"below the rules' 1000", 0, 900, 0, false},
    };
    for (const Case& c : cases) {
        make_table(MJ_LAYOUT_P4);
        use_actors(4);
        seat_rec* s = riichi_ready(c.actor, c.ten);
        for (int i = 0, n = 0; i < 4 && n < c.later_in_riichi; ++i)
            if (i != 0 && i != c.actor) {
                hand(i, "19m19p19s1234567z");
                ru3_sys_cur->seat[i].riti = 1;
                ++n;
            }
        const int32_t answer = cpu_riti(&actors[c.actor]);
        if (c.declares) {
            ASSERT_EQ(answer, 14) << c.name;
            EXPECT_EQ(hai_kind_of(s->hai[answer - 1]), 32) << c.name;
            EXPECT_EQ(actors[c.actor].sute_sel, 13) << c.name;
        } else {
            EXPECT_EQ(answer, 0) << c.name;
        }
    }
}

TEST_F(CpuNaki, RiichiAvoidsAKnownWait)
{
    riichi_ready(0, 25000);
    actors[0].cpu.read_flag = 1;
    actors[0].cpu.ata_other[32] = 1;  // the only tenpai-keeping discard is unsafe
    EXPECT_EQ(cpu_riti(&actors[0]), 0);
    actors[0].cpu.read_flag = 0;
    EXPECT_EQ(cpu_riti(&actors[0]), 14);
}

// Counter 20: with one candidate slot the riichi goes ahead only when the
// slot looked at (two before to two after, at random) is that slot.
TEST_F(CpuNaki, PickierRiichiUnderCounterTwenty)
{
    riichi_ready(0, 25000);
    int declared = 0;
    for (int i = 0; i < 200; ++i) {
        rand_stir(60);
        g_mj_team[0].team_cnt[TEAM_CNT_RIICHI_PICKY] = 0;
        ASSERT_EQ(cpu_riti(&actors[0]), 14);
        g_mj_team[0].team_cnt[TEAM_CNT_RIICHI_PICKY] = 3;
        const int32_t answer = cpu_riti(&actors[0]);
        ASSERT_TRUE(answer == 0 || answer == 14);
        declared += answer != 0;
    }
    EXPECT_GT(declared, 15);
    EXPECT_LT(declared, 75);
}

TEST_F(CpuNaki, AnswersToADiscard)
{
    struct Case {
        const char* name;
        const char* hand;
        int kind;      // the discard of record 3
        int32_t type;  // computer type
        int32_t plan;
        int actor;     // record and display index of the asker
        int32_t mode;  // match mode
        int32_t ron_seal, no_calls, no_call_flag;
        bool pon_sealed;
        int32_t expect;
    };
    // 234m 55z 789p 456s 11s waits on 5z or 1s; 23m 55z ... can chi 4m.
    const char* ron_hand = "234m55z789p456s11s";
    const char* chi_hand = "23m55z789p456s119s";
    const char* kan_hand = "23m555z789p456s19s";
    const Case cases[] = {
        {"always rons", ron_hand, 32, 0, 0, 0, 0, 0, 0, 0, false, CPU_NAKI_RON},
        {"rons despite the no-call flag", ron_hand, 32, 2, 0, 0, 0, 0, 0, 1, false, CPU_NAKI_RON},
        {"sealed ron still pons", ron_hand, 32, 2, CPU_PLAN_NAKI_TOITOI, 0, 0, 1, 0, 0, false, CPU_NAKI_PON},
        {"sealed ron, no plan, type 0", ron_hand, 32, 0, 0, 0, 0, 1, 0, 0, false, 0},
        {"no-calls word bars the ron", ron_hand, 32, 2, 0, 0, 0, 0, 1, 0, false, 0},
        {"mode 4 bars display 1", ron_hand, 32, 2, 0, 1, 4, 0, 0, 0, false, 0},
        {"mode 12 bars display 1", ron_hand, 32, 2, 0, 1, 12, 0, 0, 0, false, 0},
        {"mode 24 bars display 1", ron_hand, 32, 2, 0, 1, 24, 0, 0, 0, false, 0},
        {"mode 41 bars display 1", ron_hand, 32, 2, 0, 1, 41, 0, 0, 0, false, 0},
        {"mode 4 leaves display 0", ron_hand, 32, 2, 0, 0, 4, 0, 0, 0, false, CPU_NAKI_RON},
        {"mode 5 bars display 0", ron_hand, 32, 2, 0, 0, 5, 0, 0, 0, false, 0},
        {"mode 5 bars display 1", ron_hand, 32, 2, 0, 1, 5, 0, 0, 0, false, 0},
        {"type 0 never calls", chi_hand, 4, 0, 0, 0, 0, 0, 0, 0, false, 0},
        {"called triplets pon", chi_hand, 32, 1, CPU_PLAN_NAKI_TOITOI, 0, 0, 0, 0, 0, false, CPU_NAKI_PON},
        {"called triplets do not chi", chi_hand, 4, 1, CPU_PLAN_NAKI_TOITOI, 0, 0, 0, 0, 0, false, 0},
        {"no-call flag", chi_hand, 32, 1, CPU_PLAN_NAKI_TOITOI, 0, 0, 0, 0, 1, false, 0},
        {"value honours pon the value honour", chi_hand, 32, 1, CPU_PLAN_NAKI_YAKUHAI, 0, 0, 0, 0, 0, false,
         CPU_NAKI_PON},
        {"value honours leave other pons", chi_hand, 10, 1, CPU_PLAN_NAKI_YAKUHAI, 0, 0, 0, 0, 0, false, 0},
        {"other plans from 21 up", chi_hand, 32, 1, 22, 0, 0, 0, 0, 0, false, 0},
        {"plans below 21 other than 0", chi_hand, 32, 2, CPU_PLAN_7TOITU, 0, 0, 0, 0, 0, false, 0},
        {"a kan only is never called", kan_hand, 32, 2, CPU_PLAN_NAKI_TOITOI, 0, 0, 0, 0, 0, true, 0},
    };
    for (const Case& c : cases) {
        make_table(MJ_LAYOUT_P4);
        yama_reset();  // replacement tiles for the kan test
        live_wall();
        mj_default_set();
        use_actors(4);
        g_mj_setting.match_mode = c.mode;
        mjgamechr* a = &actors[c.actor];
        a->team->cpu_type = c.type;
        a->team->ron_seal = c.ron_seal;
        a->team->no_calls = c.no_calls;
        a->cpu.plan = c.plan;
        seat_rec* s = hand(c.actor, c.hand);
        s->fuin[FUIN_PON] = c.pon_sealed ? 1 : 0;
        discard(3, c.kind);
        const int32_t answer = cpu_naki(a, c.no_call_flag);
        EXPECT_EQ(answer, c.expect) << c.name;
        if (answer == CPU_NAKI_PON || answer == CPU_NAKI_CHI) {
            EXPECT_EQ(s->naki_take.type, answer == CPU_NAKI_PON ? NAKI_PON : NAKI_CHI) << c.name;
            EXPECT_EQ(hai_kind_of(s->naki_take.hai), c.kind) << c.name;
        }
    }
}

TEST_F(CpuNaki, KanOnlyFlagIsReportedButNotCalled)
{
    yama_reset();
    live_wall();
    seat_rec* s = hand(0, "23m555z789p456s19s");
    s->fuin[FUIN_PON] = 1;
    actors[0].team->cpu_type = 2;
    actors[0].cpu.plan = CPU_PLAN_NAKI_TOITOI;
    discard(3, 32);
    EXPECT_EQ(cpu_naki_chk(&actors[0]), CPU_FLAG_KAN);
    EXPECT_EQ(cpu_naki(&actors[0], 0), 0);
}

TEST_F(CpuNaki, TypeFourCallsOnlyWhenWellAhead)
{
    // Type 4 asks for a lead over its start and more than 50000 points;
    // without them no roll can make it call.
    live_wall();
    seat_rec* s = hand(0, "23m55z789p456s119s");
    discard(3, 32);
    actors[0].team->cpu_type = 4;
    s->ten_start = 50000;
    for (int32_t ten : {30000, 50000}) {
        s->ten = ten;
        for (int i = 0; i < 30; ++i) {
            actors[0].cpu.plan = CPU_PLAN_NORMAL;
            rand_stir(60);
            EXPECT_EQ(cpu_naki_chk(&actors[0]), 0u) << ten;
        }
    }
    s->ten = 60000;
    int calls = 0;
    for (int i = 0; i < 200; ++i) {
        actors[0].cpu.plan = CPU_PLAN_NORMAL;
        rand_stir(60);
        calls += cpu_naki_chk(&actors[0]) != 0;
    }
    EXPECT_GT(calls, 5);
    EXPECT_LT(calls, 80);
}
