// Skills through the real referee: two-seat matches on the scripted-seat
// harness whose teams hold every demo skill, the seats choosing skills with
// cc_set_waza at the states that ask them. The harness checks the tiles and
// the ledgered points after every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "flow/chr_rec.h"
#include "flow/para2.h"
#include "hand_craft.h"
#include "hand_harness.h"
#include "match/ten_ledger.h"
#include "skills/kouka.h"
#include "skills/schk.h"
#include "skills/waza_conv.h"
#include "skills/waza_list.h"
#include "tools/lib/demo_skills.h"

namespace {

// Demo skills used by the scripts.
constexpr int SKILL_NOW = 4;        // a free skill of the turn (class 6)
constexpr int SKILL_DEAL = 20;      // class 3: the first deal-time pass
constexpr int SKILL_AFTER = 21;     // class 4: listed at timing 16
constexpr int SKILL_LATE = 22;      // class 5: the third pass
constexpr int SKILL_LATE2 = 31;     // class 18: listed at timing 24
constexpr int SKILL_CALL_GRD = 5;   // class 10: answers a call
constexpr int SKILL_RON_GRD = 28;   // class 15: answers a call or a ron
constexpr int SKILL_TUMO_GRD = 29;  // class 16: answers a tsumo

// Connects a two-seat match whose members hold every demo skill.
void skill_match_connect(int layout = MJ_LAYOUT_TWO)
{
    const bytes_t image = demo_para2_image();
    std::string err;
    ASSERT_TRUE(para2_load_buffer(image.data(), image.size(), err)) << err;
    seed_set(7);
    match_teams_default();
    auto chr = std::make_unique<chr_rec>();
    std::memset(chr.get(), 0, sizeof(chr_rec));
    for (int t = 0; t < TEAM_MAX; ++t) {
        mjbtlteam& team = g_mj_team[t];
        for (int i = 0; i < team.member_count; ++i) {
            btl_member& m = team.member[i];
            m.waza_count = 0;
            std::memset(m.waza, 0, sizeof m.waza);
            m.sp_max = m.sp_val = 100;
            for (const demo_skill_info& d : demo_skill_list()) {
                waza_rec* w = waza_conv(m, *chr, d.id, 0);
                if (!w)
                    break;
                if (w->cost_type != WAZA_COST_FREE)
                    w->np_lv_max = 15;
            }
        }
    }
    g_mj_setting.layout = layout;
    mj_main_connect(g_mj_setting);
    g_kari_mas = new kari_mastert{};
}

struct HandSkill : ::testing::Test {
    hand_harness h;
    void SetUp() override
    {
        skill_match_connect();
        h.seat_draws = true;
    }
    void TearDown() override
    {
        match_release();
        para2_unload();
    }

    static mjbtlteam& client_team(int t) { return *hand_harness::actor_of(t)->team; }
    static mjbtlteam& server_team(int t) { return g_ser_game->team[t]; }

    // The skill entry of the team's first member with the demo id.
    static waza_rec* skill_of(mjbtlteam& team, int id)
    {
        btl_member& m = team.member[0];
        for (int k = 0; k < member_waza_limit(m); ++k)
            if (m.waza[k].waza_id == id)
                return &m.waza[k];
        return nullptr;
    }
    // The seat of team t chooses the skill on its team copy.
    static void choose(int t, int id, int type = -1)
    {
        mjbtlteam& team = client_team(t);
        waza_rec* w = skill_of(team, id);
        ASSERT_NE(w, nullptr) << id;
        cc_set_waza(*w, team, &client_team(1 - t), nullptr, 0);
        if (type >= 0)
            team.act.waza.kouka_type = static_cast<int16_t>(type);
    }
    std::string trace() const
    {
        std::string s;
        for (int32_t v : h.trace)
            s += std::to_string(v) + " ";
        return s;
    }
    int count(int32_t s) const { return static_cast<int>(std::count(h.trace.begin(), h.trace.end(), s)); }
};

TEST_F(HandSkill, ASkillAtTheDiscardChoiceReturnsToIt)
{
    bool used = false;
    h.script = [&](int32_t s, int team) -> int32_t {
        if (s == 145 && team == 0 && !used) {
            used = true;
            choose(0, SKILL_NOW);
            return 146;
        }
        return -1;
    };
    ASSERT_TRUE(h.run_to(156)) << h.fault << " | " << trace();
    EXPECT_TRUE(h.passed({144, 145, 146, 147, 148, 149, 150, 144, 145, 156})) << trace();
    const waza_rec* w = skill_of(server_team(0), SKILL_NOW);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(server_team(0).waza_use[SKILL_NOW], 1);
    EXPECT_EQ(w->use_cnt, 1);
}

bool passed_in_order(const std::vector<int32_t>& trace, const std::vector<int32_t>& path)
{
    auto it = trace.begin();
    for (int32_t s : path)
        if ((it = std::find(it, trace.end(), s)) == trace.end())
            return false;
    return true;
}

// Crafted first hand: hands by seat position and the next live draws.
void craft(hand_harness& h, const char* dealer, const char* other, const char* draws)
{
    h.after_deal = [=, done = false](ru3_sys& t) mutable {
        if (done)
            return;
        done = true;
        crafter k{t};
        k.hand(0, dealer ? dealer : "159m26p37s1234z56z");
        k.hand(1, other ? other : "159m26p37s1234z56z");
        k.draws(draws);
    };
}

TEST_F(HandSkill, GuardsBlockATsumoARonAndAChi)
{
    struct row {
        const char* name;
        const char* dealer;
        const char* other;
        const char* draws;
        int32_t ask;    // the exchange's question to the guarding team
        int guard_team;
        int skill;
        int call_at;    // the seat's call answered at 267 (chi), or 0
        std::vector<int32_t> path;
        std::vector<int32_t> absent;
    } const rows[] = {
        {"tsumo", "123m456m789m123p5p", nullptr, "5p", 379, 1, SKILL_TUMO_GRD, 0,
         {376, 378, 379, 380, 381, 382, 392, 393, 394}, {398, 401}},
        {"ron", nullptr, "123m456m789m123p9s", "9s", 357, 0, SKILL_RON_GRD, 0,
         {352, 354, 357, 358, 359, 360, 370, 371}, {398, 401}},
        {"chi", "159m26p378s12347z", "12m456p789p1s3s5z7z9s", "3m", 276, 0, SKILL_CALL_GRD, 267,
         {267, 271, 273, 276, 277, 278, 279, 289, 290, 291, 269}, {294, 295}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        if (&r != &rows[0]) {
            match_release();
            para2_unload();
            skill_match_connect();
            h = hand_harness{};
            h.seat_draws = true;
        }
        craft(h, r.dealer, r.other, r.draws);
        h.win_when_possible = r.call_at == 0;
        bool asked = false;
        h.script = [&](int32_t s, int team) -> int32_t {
            if (s == r.ask && team == r.guard_team && !asked) {
                asked = true;
                choose(team, r.skill);
                return r.ask + 1;
            }
            if (r.call_at != 0 && s == r.call_at && team == 1) {
                seat_rec* c = hand_harness::client_seat_at(1);
                c->naki_take = call_of(*g_mj_client_sys, *c, NAKI_CHI, "12m");
                return 271;
            }
            return -1;
        };
        // The tsumo's team holds a full gauge, so its ura chance moves tiles.
        std::vector<hai_code> wall_before, wall_scored;
        auto wall = [] {
            std::vector<hai_code> w;
            for (const yama_ent& e : g_ser_game->sys.yama)
                w.push_back(e.hai);
            return w;
        };
        if (r.ask == 379)
            h.each_step = [&] {
                const int32_t mst = g_ser_game->mst;
                if (mst == 145 && wall_scored.empty()) {
                    client_team(0).gauge = server_team(0).gauge = 99;
                    wall_before = wall();
                } else if (mst == 378 && wall_scored.empty()) {
                    wall_scored = wall();
                }
            };
        const int32_t stop = r.path.back();
        EXPECT_TRUE(h.run_to(stop)) << h.fault << " | " << trace();
        EXPECT_TRUE(passed_in_order(h.trace, r.path))
            << trace();
        for (int32_t a : r.absent)
            EXPECT_EQ(count(a), 0) << a << ": " << trace();
        EXPECT_TRUE(asked) << trace();
        EXPECT_EQ(server_team(r.guard_team).waza_use[r.skill], 1);
        if (r.ask == 379) {
            // The tsumo was valued when it was declared; once it is called off
            // and the seat goes back to its discard, no winner stands and the
            // ura indicators lie face down again; the gauge that bought the
            // ura chance is not emptied at the next hand.
            ASSERT_TRUE(h.run_to(145)) << h.fault << " | " << trace();
            const ru3_sys& t = g_ser_game->sys;
            EXPECT_EQ(t.agari_no, SEAT_NONE);
            for (int k = 0; k < 5; ++k)
                EXPECT_EQ(t.ura_open[k], 0) << k;
            EXPECT_EQ(server_team(0).gauge_clear, 0);
            ASSERT_FALSE(wall_scored.empty());
            EXPECT_NE(wall_scored, wall_before) << "the ura chance moved no tile";
            EXPECT_EQ(wall(), wall_before) << "the called-off win left its ura tiles moved";
            h.each_step = nullptr;
        }
    }
}

TEST_F(HandSkill, ASkillWriting416RollsBackTheRecordWithGaugeUsesAndLedger)
{
    std::vector<uint8_t> start;
    int64_t ledger_start = 0;
    bool used = false, jumped = false, poisoned = false;
    h.each_step = [&] {
        const int32_t s = g_ser_game->mst;
        if (s == MST_DEAL_SELECT && start.empty()) {
            start.resize(sizeof(ser_game));
            std::memcpy(start.data(), &g_ser_mng->rollback, sizeof(ser_game));
            ledger_start = ten_ledger();
        }
        if (s == 69 && !poisoned) {
            // team 1 is poisoned for the hand on both copies: its seat loses
            // points at each of its turns, outside settlement
            poisoned = true;
            for (mjbtlteam* team : {&server_team(1), &client_team(1)}) {
                kouka_rec& k = team->member[0].kouka[team->member[0].kouka_count++];
                k = {};
                k.type = 135;
                k.val = 300;
                k.turn = 150;
                k.on = 1;
            }
        }
        // the skill applied at the discard choice sends the match to 416
        if (s == 149 && used && !jumped) {
            jumped = true;
            g_ser_game->mst_jump = MST_ROLLBACK;
        }
    };
    h.script = [&](int32_t s, int team) -> int32_t {
        if (s == 145 && team == 0 && g_ser_game->sys.sute_cnt >= 4 && !used) {
            used = true;
            choose(0, SKILL_NOW);
            return 146;
        }
        return -1;
    };
    ASSERT_TRUE(h.run_to(420)) << h.fault << " | " << trace();
    EXPECT_TRUE(h.passed({146, 149, 150, 144, 416, 419, 420})) << trace();
    EXPECT_NE(ten_ledger(), ledger_start) << "the poison moved points outside settlement";
    EXPECT_EQ(server_team(0).waza_use[SKILL_NOW], 1);
    const ser_game& first = *reinterpret_cast<const ser_game*>(start.data());
    EXPECT_NE(server_team(0).gauge, first.team[0].gauge) << "the draws charged the gauge";
    ASSERT_TRUE(h.step()) << h.fault;
    ASSERT_EQ(g_ser_game->mst, MST_HAND_START);
    ASSERT_TRUE(h.step()) << h.fault;  // the step at 26 applies the rollback
    ASSERT_EQ(start.size(), sizeof(ser_game));
    std::vector<uint8_t> now(sizeof(ser_game));
    std::memcpy(now.data(), g_ser_game, sizeof(ser_game));
    reinterpret_cast<ser_game*>(now.data())->skill_phase = first.skill_phase;
    EXPECT_EQ(std::memcmp(now.data(), start.data(), sizeof(ser_game)), 0);
    EXPECT_EQ(server_team(0).gauge, first.team[0].gauge);
    EXPECT_EQ(server_team(0).waza_use[SKILL_NOW], 0);
    EXPECT_EQ(ten_ledger(), ledger_start) << "the ledger is back at its hand-start value";
    ASSERT_TRUE(h.run_to(145)) << h.fault << " | " << trace();
}

// The counter question, which play never asks, turned on for one test.
struct counter_question_on {
    counter_question_on() { g_counter_question = true; }
    ~counter_question_on() { g_counter_question = false; }
};

// The other team answers a skill of the turn with the counter (demo skill
// 11): the skill is cancelled, the counter applies through the short
// variant, whose jump rolls the hand back to the copy taken at its start;
// the counter stays spent in the hand played again.
TEST_F(HandSkill, ACounterRollsTheHandBack)
{
    const counter_question_on asked;
    constexpr int COUNTER = 11;
    std::vector<uint8_t> start;
    h.each_step = [&] {
        if (g_ser_game->mst == MST_DEAL_SELECT && start.empty()) {
            start.resize(sizeof(ser_game));
            std::memcpy(start.data(), &g_ser_mng->rollback, sizeof(ser_game));
        }
    };
    bool used = false, countered = false;
    h.script = [&](int32_t s, int team) -> int32_t {
        if (s == 145 && team == 0 && g_ser_game->sys.sute_cnt >= 4 && !used) {
            used = true;
            choose(0, SKILL_NOW);
            return 146;
        }
        if (s == 151 && team == 1 && !countered) {
            countered = true;
            choose(1, COUNTER);
            return 153;
        }
        return -1;
    };
    ASSERT_TRUE(h.run_to(420)) << h.fault << " | " << trace();
    EXPECT_TRUE(h.passed({146, 148, 151, 153, 154, 155, MST_ROLLBACK, 419, 420})) << trace();
    EXPECT_EQ(count(150), 0) << "the countered skill never applied: " << trace();
    EXPECT_EQ(server_team(1).waza_use[COUNTER], 1);
    ASSERT_TRUE(h.step()) << h.fault;
    ASSERT_EQ(g_ser_game->mst, MST_HAND_START);
    ASSERT_TRUE(h.step()) << h.fault;  // the step at 26 applies the rollback
    const ser_game& first = *reinterpret_cast<const ser_game*>(start.data());
    EXPECT_EQ(std::memcmp(&g_ser_game->sys, &first.sys, sizeof first.sys), 0) << "the table is back";
    EXPECT_EQ(server_team(0).waza_use[SKILL_NOW], 0);
    EXPECT_EQ(server_team(1).waza_use[COUNTER], 0);
    EXPECT_GT(server_team(1).waza_seal[COUNTER], 0) << "the counter is spent for the hand played again";
    EXPECT_EQ(server_team(1).waza_seal[COUNTER], g_ser_mng->rollback.team[1].waza_seal[COUNTER]);
    ASSERT_TRUE(h.run_to(145)) << h.fault << " | " << trace();
}

// Deal-time skills in each of the four passes: the seats' own choices at the
// deal select (timings 3 and 5), the computer questions at 72 and 104
// answered with a skill. Every member holds the counter, but play never
// asks the counter question: each skill applies unanswered.
TEST_F(HandSkill, DealTimeSkillsInEachPass)
{
    int hands = 0;
    h.at_deal_select = [&](int team) {
        if (hands++ < 2)
            choose(team, team == 0 ? SKILL_DEAL : SKILL_LATE);
    };
    int late2_team = -1;
    h.script = [&](int32_t s, int team) -> int32_t {
        if (s == 72 && team == 0) {
            choose(0, SKILL_AFTER);
            return 74;
        }
        if (s == 104 && late2_team < 0) {
            late2_team = team;
            choose(team, SKILL_LATE2);
            return 106;
        }
        return -1;
    };
    ASSERT_TRUE(h.run_to(119)) << h.fault << " | " << trace();
    EXPECT_TRUE(passed_in_order(h.trace, {46, 47, 53, 54, 55, 56, 57, 58, 64, 65, 66, 69, 70, 71, 72, 74, 75, 76, 77,
                                          78, 84, 85, 86, 87, 90, 91, 92, 93, 94, 100, 101, 102, 103, 104, 106, 107,
                                          108, 109, 110, 116, 117, 118}))
        << trace();
    for (int32_t counter_ask : {59, 79, 95, 111})
        EXPECT_EQ(count(counter_ask), 0) << counter_ask << ": " << trace();
    EXPECT_EQ(count(MST_ROLLBACK), 0) << trace();
    EXPECT_EQ(server_team(0).waza_use[SKILL_DEAL], 1);
    EXPECT_EQ(server_team(0).waza_use[SKILL_AFTER], 1);
    EXPECT_EQ(server_team(1).waza_use[SKILL_LATE], 1);
    ASSERT_GE(late2_team, 0);
    EXPECT_EQ(server_team(late2_team).waza_use[SKILL_LATE2], 1);
}

// A pass no team acts at is passed over and the later passes still run: both
// teams chose a third-pass skill at the deal select, so the second pass has
// nobody (an active choice of another timing answers for its team there).
TEST_F(HandSkill, AnEmptyAfterDealPassLeavesTheLaterOnes)
{
    int hands = 0;
    h.at_deal_select = [&](int team) {
        if (hands++ < 2)
            choose(team, SKILL_LATE);
    };
    ASSERT_TRUE(h.run_to(119)) << h.fault << " | " << trace();
    EXPECT_TRUE(passed_in_order(h.trace, {66, 69, 86, 87, 90, 100, 118, 119})) << trace();
    for (int32_t second_pass : {70, 71, 85})
        EXPECT_EQ(count(second_pass), 0) << second_pass << ": " << trace();
    EXPECT_EQ(server_team(0).waza_use[SKILL_LATE], 1);
    EXPECT_EQ(server_team(1).waza_use[SKILL_LATE], 1);
}

// A deal skip (type 126) puts its team first and cancels the other team's
// pending deal skill for the hand.
TEST_F(HandSkill, ADealSkipGoesFirstAndCancelsTheOther)
{
    int hands = 0;
    h.at_deal_select = [&](int team) {
        if (hands++ >= 2)
            return;
        client_team(team).luck[0] = team == 0 ? 4000 : 0;  // team 0 would win the order roll
        choose(team, SKILL_DEAL, team == 1 ? 126 : -1);
    };
    h.each_step = [&] {
        if (g_ser_game->mst == 54) {
            EXPECT_EQ(g_ser_game->deal_cnt, 1);
            EXPECT_EQ(g_ser_game->deal_team[0], 1);
            EXPECT_EQ(server_team(0).act.active, 0);
            EXPECT_EQ(server_team(0).no_waza, 1);
        }
    };
    ASSERT_TRUE(h.run_to(66)) << h.fault << " | " << trace();
    EXPECT_TRUE(passed_in_order(h.trace, {46, 53, 54, 55, 56, 57, 58, 64, 65, 66})) << trace();
    EXPECT_EQ(count(54), 1) << trace();
    EXPECT_EQ(server_team(1).waza_use[SKILL_DEAL], 1);
    EXPECT_EQ(server_team(0).waza_use[SKILL_DEAL], 0);
}

// At four seats the computer is never asked for a deal-time skill: its lists
// aimed at another team answer nothing.
TEST(HandSkillFourSeats, NoComputerDealSkill)
{
    skill_match_connect(MJ_LAYOUT_P4);
    hand_harness h;
    h.seat_draws = true;
    EXPECT_TRUE(h.run_to(145)) << h.fault;
    for (int32_t s : {70, 71, 72, 102, 103, 104})
        EXPECT_EQ(std::count(h.trace.begin(), h.trace.end(), s), 0) << s;
    EXPECT_TRUE(passed_in_order(h.trace, {66, 69, 118, 119, 145}));
    match_release();
    para2_unload();
}

// At four seats the second pass never has a team, so a seat's own choice of
// a third-pass skill at the deal select is applied only because the empty
// pass is passed over.
TEST(HandSkillFourSeats, ASeatsThirdPassSkillIsApplied)
{
    skill_match_connect(MJ_LAYOUT_P4);
    hand_harness h;
    h.seat_draws = true;
    int hands = 0;
    h.at_deal_select = [&](int team) {
        if (team != 0 || hands++ > 0)
            return;
        mjbtlteam& own = *hand_harness::actor_of(0)->team;
        const waza_rec* w = HandSkill::skill_of(own, SKILL_LATE);
        ASSERT_NE(w, nullptr);
        cc_set_waza(*w, own, hand_harness::actor_of(1)->team, nullptr, 0);
    };
    EXPECT_TRUE(h.run_to(119)) << h.fault;
    EXPECT_TRUE(passed_in_order(h.trace, {66, 69, 86, 87, 90, 100, 118, 119}));
    EXPECT_EQ(g_ser_game->team[0].waza_use[SKILL_LATE], 1);
    match_release();
    para2_unload();
}

}  // namespace
