// Whole hands through the real referee with crafted hands and wall: each
// case asserts the states the referee passed and the scores it left.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "../mahjong/mj_fixture.h"
#include "hand_craft.h"
#include "hand_harness.h"
#include "match/chr_find.h"

namespace {

const char* const junk[4] = {"159m26p37s1234z56z", "159m26p37s1234z56z", "159m26p37s1234z56z",
                             "159m26p37s1234z56z"};

// A kan of the seat's own four tiles of the kind.
naki_rec own_kan(const seat_rec& s, uint8_t type, int kind)
{
    naki_rec n{};
    n.type = type;
    n.from = s.seat_id;
    int k = 0;
    for (int i = 0; i < 16 && k < 4; ++i)
        if (s.hai[i] && hai_kind_of(s.hai[i]) == kind)
            n.tiles[k++] = s.hai[i];
    for (int m = 0; m < s.naki_cnt && k < 4; ++m)
        for (int j = 0; j < s.naki[m].count && k < 4; ++j)
            if (hai_kind_of(s.naki[m].tiles[j]) == kind)
                n.tiles[k++] = s.naki[m].tiles[j];
    n.count = 4;
    n.hai = n.tiles[3];
    return n;
}

struct hand_case {
    const char* name;
    int layout;
    const char* hands[4];  // by seat position, dealer first
    const char* draws;     // the next live draws
    std::vector<int32_t> path;    // states passed, in order
    std::vector<int32_t> absent;  // states never reached
    int delta_sign[4];            // points after the hand vs before, by position: -1, 0, +1
    int32_t stop = 415;           // where the case ends
    // With `paid`: the dead wall's indicators and replacement draws, and the
    // points each position gained or lost, to the point.
    const char* indicators = "";
    const char* replacement = "";
    std::vector<int> paid = {};
};

int seat_count() { return g_ser_game->sys.seat_num; }
int ten_at(int pos) { return g_ser_game->sys.seat[g_ser_game->sys.seki_map[pos] & 3].ten; }
seat_rec& server_seat(int pos) { return g_ser_game->sys.seat[g_ser_game->sys.seki_map[pos] & 3]; }
int team_at(int pos) { return g_ser_game->sys.seki_map[pos] & 3; }

bool path_passed(const std::vector<int32_t>& trace, const std::vector<int32_t>& path)
{
    auto it = trace.begin();
    for (int32_t s : path)
        if ((it = std::find(it, trace.end(), s)) == trace.end())
            return false;
    return true;
}

std::string trace_text(const std::vector<int32_t>& t)
{
    std::string s;
    for (int32_t v : t)
        s += std::to_string(v) + " ";
    return s;
}

// Connects the layout, crafts the first hand, lets `setup` add the script,
// plays to the hand's end (415) and checks the path and the points.
void run_case(const hand_case& c, const std::function<void(hand_harness&)>& setup = {},
              const std::function<void()>& post = {})
{
    SCOPED_TRACE(c.name);
    match_connect(c.layout);
    hand_harness h;
    int start_ten[4] = {};
    bool crafted = false;
    h.after_deal = [&](ru3_sys& t) {
        if (crafted)
            return;
        crafted = true;
        crafter k{t};
        for (int p = 0; p < t.seat_num; ++p)
            k.hand(p, c.hands[p] ? c.hands[p] : junk[p]);
        k.draws(c.draws);
        k.dead_wall(c.indicators, c.replacement);
        for (int p = 0; p < t.seat_num; ++p)
            start_ten[p] = ten_at(p);
    };
    h.win_when_possible = true;
    if (setup)
        setup(h);
    const bool ended = h.run_to(c.stop);
    EXPECT_TRUE(ended) << h.fault << " | " << trace_text(h.trace);
    EXPECT_TRUE(path_passed(h.trace, c.path)) << trace_text(h.trace);
    for (int32_t s : c.absent)
        EXPECT_EQ(std::count(h.trace.begin(), h.trace.end(), s), 0) << s << ": " << trace_text(h.trace);
    for (int p = 0; p < seat_count(); ++p) {
        const int d = ten_at(p) - start_ten[p];
        EXPECT_EQ((d > 0) - (d < 0), c.delta_sign[p]) << "position " << p << " moved " << d;
        if (static_cast<size_t>(p) < c.paid.size()) {
            EXPECT_EQ(d, c.paid[p]) << "position " << p;
        }
    }
    if (post)
        post();
    match_release();
}

using HandScenario = ConnectedMatch;

const char* const junk2 = "159m26p378s12347z";

// Once, when the deal is done: the live wall ends after the dealer's draw.
void last_tile_after_deal(hand_harness& h)
{
    h.each_step = [done = false]() mutable {
        if (!done && g_ser_game->mst == 69) {
            done = true;
            g_ser_game->sys.tumo_max = g_ser_game->sys.tumo_cnt + 1;
        }
    };
}

// The asked seat's answer with a call taken from the last discard.
std::function<int32_t(int32_t, int)> call_script(int32_t at, int pos, uint8_t type, const char* own, int32_t answer)
{
    return [=](int32_t s, int team) -> int32_t {
        if (s != at || team != team_at(pos))
            return -1;
        seat_rec* c = hand_harness::client_seat_at(pos);
        c->naki_take = call_of(*g_mj_client_sys, *c, type, own);
        return answer;
    };
}

TEST_F(HandScenario, Tsumo)
{
    for (int layout : {1, 2})
        run_case({"tsumo", layout, {"123m456m789m123p5p"}, "5p",
                  {145, 376, 377, 378, 389, 395, 396, 397, 398, 399, 400, 401, 403, 404, 405, 406, 407, 415},
                  {156},
                  {1, -1, layout == 2 ? -1 : 0, layout == 2 ? -1 : 0}});
}

TEST_F(HandScenario, DiscardNobodyTakes)
{
    for (int layout : {1, 2})
        run_case({"no call", layout, {}, "9s", {119, 120, 121, 144, 145, 156, 255, 257, 258, 270, 122}, {259, 266, 267},
                  {0, 0, 0, 0}, 123});
}

TEST_F(HandScenario, Ron)
{
    run_case({"ron two seats", 1, {nullptr, "123m456m789m123p9s"}, "9s",
              {145, 156, 258, 266, 267, 352, 353, 354, 367, 375, 372, 373, 398, 401, 407, 415}, {259, 376},
              {-1, 1}});
    run_case({"ron four seats", 2, {nullptr, "123m456m789m123p9s"}, "9s",
              {145, 156, 258, 259, 260, 352, 353, 354, 367, 375, 372, 373, 398, 407, 415}, {266, 376},
              {-1, 1, 0, 0}});
}

TEST_F(HandScenario, ChiPonAndOpenKan)
{
    run_case({"chi", 2, {junk2, "12m456p789p1s3s5z7z9s", nullptr, junk2}, "3m",
              {258, 266, 267, 271, 272, 273, 286, 292, 293, 294, 295, 296}, {352}, {0, 0, 0, 0}, 296},
             [](hand_harness& h) { h.script = call_script(267, 1, NAKI_CHI, "12m", 271); },
             [] {
                 EXPECT_EQ(server_seat(1).naki_cnt, 1);
                 EXPECT_EQ(server_seat(1).naki[0].type, NAKI_CHI);
             });
    run_case({"pon", 1, {nullptr, "77z159m26p37s1234z"}, "7z",
              {258, 266, 267, 297, 298, 299, 312, 318, 319, 320, 321, 322}, {352}, {0, 0}, 322},
             [](hand_harness& h) { h.script = call_script(267, 1, NAKI_PON, "77z", 297); },
             [] {
                 EXPECT_EQ(server_seat(1).naki_cnt, 1);
                 EXPECT_EQ(g_ser_game->sys.turn, 1);
                 EXPECT_EQ(g_ser_game->mst, 322);
             });
    int dora_before = 0;
    run_case({"open kan", 1, {nullptr, "777z159m26p3s1234z"}, "7z",
              {258, 266, 267, 323, 324, 325, 338, 344, 345, 346, 347, 348, 349}, {352}, {0, 0}, 349},
             [&](hand_harness& h) {
                 h.script = call_script(267, 1, NAKI_MINKAN, "777z", 323);
                 h.each_step = [&] {
                     if (g_ser_game->mst == 323)
                         dora_before = g_ser_game->sys.dora_cnt;
                 };
             },
             [&] {
                 const seat_rec& s = server_seat(1);
                 EXPECT_EQ(s.naki_cnt, 1);
                 EXPECT_EQ(s.naki[0].type, NAKI_MINKAN);
                 int held = 0;
                 for (uint8_t c : s.hai)
                     held += c != 0;
                 EXPECT_EQ(held, 11);  // ten left and the replacement draw
                 EXPECT_EQ(s.rinshan, 1);
                 EXPECT_EQ(g_ser_game->sys.dora_cnt, dora_before + 1);
             });
}

std::function<int32_t(int32_t, int)> own_kan_script(int pos, uint8_t type, int kind, int32_t answer,
                                                    int32_t at_245 = -1)
{
    return [=](int32_t s, int team) -> int32_t {
        if (s == 245)
            return at_245;
        if (s != 145 || team != team_at(pos))
            return -1;
        seat_rec* c = hand_harness::client_seat_at(pos);
        int n = 0;
        for (uint8_t h : c->hai)
            n += h && hai_kind_of(h) == kind;
        for (int m = 0; m < c->naki_cnt; ++m)
            n += c->naki[m].type == NAKI_PON && hai_kind_of(c->naki[m].hai) == kind ? 3 : 0;
        if (n < 4 || (type == NAKI_ANKAN && c->naki_cnt > 0) || (type == NAKI_KAKAN && c->naki[0].type != NAKI_PON))
            return -1;
        c->naki_take = own_kan(*c, type, kind);
        return answer;
    };
}

// Position 1's three tiles of the kind become a pon taken from the dealer.
void pon_after_deal(hand_harness& h, int kind)
{
    h.each_step = [kind, done = false]() mutable {
        if (done || g_ser_game->mst != 69)
            return;
        done = true;
        seat_rec& s = server_seat(1);
        naki_rec& n = s.naki[0];
        n = naki_rec{};
        n.type = NAKI_PON;
        n.from = static_cast<uint8_t>(team_at(0));
        n.count = 3;
        int k = 0;
        for (uint8_t& c : s.hai)
            if (c && hai_kind_of(c) == kind && k < 3) {
                n.tiles[k++] = c;
                c = 0;
            }
        n.hai = n.tiles[0];
        s.naki_cnt = 1;
        hai_sort(s.hai);
    };
}

TEST_F(HandScenario, ClosedKanAddedKanAndItsRobbing)
{
    run_case({"closed kan", 1, {"111z159m26p37s234z", "159m26p378s23456z"}, "1z",
              {144, 145, 192, 193, 194, 195, 206, 212, 213, 220, 221}, {156}, {0, 0}, 221},
             [](hand_harness& h) { h.script = own_kan_script(0, NAKI_ANKAN, 28, 192); },
             [] {
                 const seat_rec& s = server_seat(0);
                 EXPECT_EQ(s.naki_cnt, 1);
                 EXPECT_EQ(s.naki[0].type, NAKI_ANKAN);
                 EXPECT_EQ(s.rinshan, 1);
                 EXPECT_EQ(g_ser_game->sys.dora_cnt, 2);
             });
    const char* pon_hand = "555p159m37s12346z";
    const char* waits_5p = "123m456m789m11p46p";
    // the dealer discards the 9s, position 1 draws the fourth 5p for its pon
    run_case({"added kan", 1, {waits_5p, pon_hand}, "9s5p",
              {145, 156, 258, 270, 122, 145, 222, 223, 224, 225, 236, 242, 243, 244, 245, 246, 248, 253, 254}, {249, 352}, {0, 0}, 254},
             [](hand_harness& h) {
                 pon_after_deal(h, 23);
                 h.script = own_kan_script(1, NAKI_KAKAN, 23, 222);
             },
             [] {
                 EXPECT_EQ(server_seat(1).naki[0].type, NAKI_KAKAN);
                 EXPECT_EQ(server_seat(1).rinshan, 1);
             });
    run_case({"robbed kan", 1, {waits_5p, pon_hand}, "9s5p",
              {145, 156, 258, 270, 122, 145, 222, 223, 224, 225, 236, 242, 243, 244, 245, 249, 250, 251, 252, 398, 401, 407, 415}, {248, 253},
              {1, -1}},
             [](hand_harness& h) {
                 pon_after_deal(h, 23);
                 h.script = own_kan_script(1, NAKI_KAKAN, 23, 222, 249);
             },
             [] { EXPECT_EQ(server_seat(1).rinshan, 0); });
}

// Wins paid apart from the plain ones, to the point. The indicators 2z and
// 3z leave every winning hand without dora; two seats: the loser pays all.
TEST_F(HandScenario, RareWinsArePaidToThePoint)
{
    using pay = std::vector<int>;
    for (int layout : {1, 2}) {
        const bool four = layout == 2;
        const int others = four ? -1 : 0;
        // A tsumo on the replacement tile after an open kan of red dragons:
        // red dragon 1 + after a kan 1 = 2 han; 20 + open honour kan 16 +
        // the terminal triplet the drawn tile completes, concealed, 8 +
        // tsumo 2 (a two-pair wait adds nothing) = 46: 50 fu, 3,200, the
        // dealer 1,600 and each other seat 800.
        run_case({"replacement tile after an open kan", layout, {nullptr, "777z123m456m99p11s"}, "7z",
                  {267, 323, 376}, {352}, {-1, 1, others, others}, 415, "2z3z", "1s",
                  four ? pay{-1600, 3200, -800, -800} : pay{-3200, 3200}},
                 [](hand_harness& h) { h.script = call_script(267, 1, NAKI_MINKAN, "777z", 323); });
        // The dealer robs the pin the pon's owner adds: straight 2 + robbing
        // 1 = 3 han; 30 + closed wait 2 = 32: 40 fu, the dealer's 7,700 from
        // the kan's owner alone.
        run_case({"robbed kan", layout, {"123m456m789m11p46p", "555p159m37s12346z"}, "9s5p", {222, 249, 398},
                  {248, 253}, {1, -1, 0, 0}, 415, "2z3z", "", pay{7700, -7700, 0, 0}},
                 [](hand_harness& h) {
                     pon_after_deal(h, 23);
                     h.script = own_kan_script(1, NAKI_KAKAN, 23, 222, 249);
                 });
        // The dealer's win on its first draw: 48,000, each other seat 16,000.
        run_case({"dealer's first draw", layout, {"123m456m789m123p5p"}, "5p", {376}, {156},
                  {1, -1, others, others}, 415, "2z", "",
                  four ? pay{48000, -16000, -16000, -16000} : pay{48000, -48000}});
        // A non-dealer's win on its first draw after the dealer's discard:
        // 32,000, the dealer 16,000 and each other seat 8,000.
        run_case({"non-dealer's first draw", layout, {nullptr, "123m456m789m123p5p"}, "9s5p", {156, 376}, {},
                  {-1, 1, others, others}, 415, "2z", "",
                  four ? pay{-16000, 32000, -8000, -8000} : pay{-32000, 32000}});
    }
}

TEST_F(HandScenario, Riichi)
{
    run_case({"riichi", 1, {"123m456m789m123p5p"}, "9s",
              {145, 168, 169, 180, 186, 190, 191, 255, 257, 258}, {156}, {-1, 0}, 258},
             [](hand_harness& h) {
                 h.script = [](int32_t s, int team) -> int32_t {
                     if (s != 145 || team != team_at(0))
                         return -1;
                     seat_rec* c = hand_harness::client_seat_at(0);
                     c->sute_hai = c->hai[hai_last_used(c)];
                     c->riti_req = 1;
                     return 167;
                 };
             },
             [] {
                 EXPECT_EQ(server_seat(0).riti, 1);
                 EXPECT_EQ(g_ser_game->sys.riti_bou, 1);
             });
}

TEST_F(HandScenario, FourSeatCallsAndRons)
{
    // position 1 could chi and ron the 3m; its chi answer at the ron stage
    // becomes position 2's ron
    run_case({"chi turned into a ron", 2, {junk2, "12m456p789p555z11s", "45m234p678p666z99s", junk2}, "3m",
              {258, 259, 260, 271, 272, 273, 352, 353, 354, 367, 375, 372, 373, 398, 415}, {286, 292},
              {-1, 0, 1, 0}},
             [](hand_harness& h) { h.script = call_script(260, 1, NAKI_CHI, "12m", 271); });
    // position 2 passes the ron with 262 and is not offered the pon
    run_case({"262 pass", 2, {nullptr, nullptr, "77z11s123m456m789m", nullptr}, "7z",
              {258, 259, 260, 262, 265, 270, 122}, {266, 267, 352}, {0, 0, 0, 0}, 122},
             [](hand_harness& h) {
                 h.script = [](int32_t s, int team) -> int32_t {
                     return s == 260 && team == team_at(2) ? 262 : -1;
                 };
             });
}

TEST_F(HandScenario, ExhaustiveDraws)
{
    run_case({"tenpai dealer", 1, {"123m456m789m123p5p"}, "9s", {145, 156, 258, 270, 408, 409, 414, 415}, {122},
              {1, -1}},
             last_tile_after_deal, [] {
                 EXPECT_EQ(g_ser_game->sys.oya_no, 0);
                 EXPECT_EQ(g_ser_game->sys.honba, 1);
             });
    run_case({"noten dealer", 1, {nullptr, "123m456m789m123p5p"}, "9s", {145, 156, 258, 270, 408, 409, 414, 415},
              {122}, {-1, 1}},
             last_tile_after_deal, [] {
                 EXPECT_EQ(g_ser_game->sys.oya_no, 1);
                 EXPECT_EQ(g_ser_game->sys.honba, 0);
             });
}

TEST_F(HandScenario, MatchEnds)
{
    // a tsumo that takes the other seat to 0 or below ends the match at 421
    run_case({"bust", 1, {"123m456m789m123p5p"}, "5p", {376, 398, 407, 415, 421}, {422}, {1, -1}, 421},
             [](hand_harness& h) {
                 h.each_step = [done = false]() mutable {
                     if (done || g_ser_game->mst != 69)
                         return;
                     done = true;
                     seat_rec& a = server_seat(0);
                     seat_rec& b = server_seat(1);
                     a.ten += b.ten - 1000;
                     b.ten = 1000;
                 };
             });
    // a drawn last hand of the last round ends it at 422
    run_case({"last round", 1, {}, "9s", {408, 409, 414, 415, 422}, {421}, {0, 0}, 422},
             [](hand_harness& h) {
                 ru3_sys_push(&g_ser_game->sys);
                 ru3_sys_cur->bakaze = 1;
                 ru3_sys_cur->oya_no = 1;
                 kyoku_init();
                 ru3_sys_pop();
                 last_tile_after_deal(h);
             });
}

}  // namespace

namespace {

TEST_F(HandScenario, AJumpTo416RollsTheHandBackToItsStart)
{
    for (int layout : {1, 2}) {
        SCOPED_TRACE(layout);
        match_connect(layout);
        hand_harness h;
        std::vector<uint8_t> start;
        bool jumped = false;
        h.each_step = [&] {
            const int32_t s = g_ser_game->mst;
            if (s == MST_DEAL_SELECT && start.empty()) {
                // the copy taken at this hand's start
                start.resize(sizeof(ser_game));
                std::memcpy(start.data(), &g_ser_mng->rollback, sizeof(ser_game));
            }
            if (s == 145 && !jumped && g_ser_game->sys.sute_cnt >= 3) {
                jumped = true;
                g_ser_game->mst_jump = MST_ROLLBACK;
            }
        };
        ASSERT_TRUE(h.run_to(420)) << h.fault;
        EXPECT_TRUE(path_passed(h.trace, {145, 144, 416, 419, 420}));
        EXPECT_GT(g_ser_game->sys.sute_cnt + g_ser_game->sys.tumo_cnt, 0);
        ASSERT_TRUE(h.step()) << h.fault;
        ASSERT_EQ(g_ser_game->mst, MST_HAND_START);
        ASSERT_TRUE(h.step()) << h.fault;  // the step at 26 applies the rollback
        ASSERT_EQ(g_ser_game->mst, MST_HAND_START);
        ASSERT_EQ(start.size(), sizeof(ser_game));
        // the restored record is the hand-start copy byte for byte, teams
        // included; the hand-start step itself only marks the phase
        std::vector<uint8_t> now(sizeof(ser_game));
        std::memcpy(now.data(), g_ser_game, sizeof(ser_game));
        reinterpret_cast<ser_game*>(now.data())->skill_phase =
            reinterpret_cast<const ser_game*>(start.data())->skill_phase;
        EXPECT_EQ(std::memcmp(now.data(), start.data(), sizeof(ser_game)), 0);
        EXPECT_EQ(std::memcmp(&g_ser_mng->rollback, start.data(), sizeof(ser_game)), 0);
        EXPECT_EQ(g_ser_mng->rollback_req, 0);
        EXPECT_EQ(std::count(h.trace.begin(), h.trace.end(), 419), 1);
        // and the hand is played again
        const size_t mark = h.trace.size();
        ASSERT_TRUE(h.run_to(145)) << h.fault;
        EXPECT_TRUE(path_passed(std::vector<int32_t>(h.trace.begin() + static_cast<long>(mark), h.trace.end()),
                                {35, 46, 66, 68, 119, 144, 145}));
        match_release();
    }
}

}  // namespace

namespace {

// A discard that ends the turn team's skill activation: the activation state
// 5 ends it with result 1, 6 with result 2.
TEST_F(HandScenario, DiscardsThatEndASkill)
{
    struct row {
        const char* name;
        bool riichi;
        int32_t act_st;
        std::vector<int32_t> path, absent;
    } rows[] = {
        {"ordinary, result 1", false, 5, {145, 157, 158, 159, 160, 161, 255, 257, 258}, {156, 162, 168}},
        // as written: result 2 of an ordinary discard takes the riichi
        // presentation path
        {"ordinary, result 2", false, 6, {145, 162, 163, 164, 165, 166, 168, 169, 180, 186, 190, 191, 255, 258},
         {156, 157}},
        // the riichi discard with result 1 goes on as the ordinary one does
        {"riichi, result 1", true, 5, {145, 187, 158, 159, 160, 161, 255, 257, 258}, {156, 168}},
        {"riichi, result 2", true, 6, {145, 162, 163, 164, 165, 166, 168, 169, 180, 190, 191, 255, 258}, {156}},
    };
    for (const row& r : rows)
        run_case({r.name, 1, {"123m456m789m123p5p"}, "9s", r.path, r.absent, {r.riichi ? -1 : 0, 0}, 258},
                 [&r](hand_harness& h) {
                     h.script = [&r](int32_t s, int team) -> int32_t {
                         if (s != 145 || team != team_at(0))
                             return -1;
                         mjbtlteam* client = mjgamechr_by_team(&g_ser_game->team[team])->team;
                         client->act_state[WAZA_ACT_ST] = r.act_st;
                         client->act.waza.team_id = static_cast<int32_t>(client->team_id);
                         seat_rec* c = hand_harness::client_seat_at(0);
                         c->sute_hai = c->hai[hai_last_used(c)];
                         c->riti_req = r.riichi ? 1 : 0;
                         return r.riichi ? 167 : 145;
                     };
                 },
                 [&r] {
                     EXPECT_EQ(server_seat(0).riti, r.riichi ? 1 : 0);
                     EXPECT_EQ(g_ser_game->sys.sute_cnt, 1);
                 });
}

}  // namespace
