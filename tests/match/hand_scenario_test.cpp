// Whole hands through the real referee with crafted hands and wall: each
// case asserts the states the referee passed and the scores it left.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "../mahjong/mj_fixture.h"
#include "hand_harness.h"

namespace {

// Swaps two tile codes everywhere on the table: the wall stays a
// permutation, every code stays in one place.
void relabel(ru3_sys& t, hai_code a, hai_code b)
{
    if (a == b)
        return;
    auto fix = [&](uint8_t& c) {
        if (c == a)
            c = b;
        else if (c == b)
            c = a;
    };
    for (yama_ent& e : t.yama)
        fix(e.hai);
    for (seat_rec& s : t.seat)
        for (uint8_t& c : s.hai)
            fix(c);
}

// Writes crafted hands (by seat position) and the next live draws.
struct crafter {
    ru3_sys& t;
    bool locked[256] = {};
    hai_code pick(int kind)
    {
        for (int copy = 0; copy < 4; ++copy) {
            const hai_code c = hai_make(kind, copy);
            if (!locked[c]) {
                locked[c] = true;
                return c;
            }
        }
        ADD_FAILURE() << "no copy of kind " << kind << " left";
        return 0;
    }
    void put(uint8_t& place, int kind)
    {
        const hai_code c = pick(kind);
        relabel(t, place, c);
    }
    void hand(int pos, const std::string& text)
    {
        seat_rec& s = t.seat[t.seki_map[pos] & 3];
        const std::vector<int> kinds = kinds_of(text);
        for (size_t i = 0; i < kinds.size() && i < 13; ++i)
            put(s.hai[i], kinds[i]);
        hai_sort(s.hai);
    }
    void draws(const std::string& text)
    {
        const std::vector<int> kinds = kinds_of(text);
        for (size_t i = 0; i < kinds.size(); ++i)
            put(t.yama[(t.tumo_pos + static_cast<int>(i)) % 136].hai, kinds[i]);
    }
};

const char* const junk[4] = {"159m26p37s1234z56z", "159m26p37s1234z56z", "159m26p37s1234z56z",
                             "159m26p37s1234z56z"};

// A call the seat takes from the last discard: the discard and its own
// tiles of the kinds given.
naki_rec call_of(const ru3_sys& t, const seat_rec& s, uint8_t type, const std::string& own)
{
    naki_rec n{};
    const sute_ent& e = t.sute_log[t.sute_cnt - 1];
    n.type = type;
    n.from = e.from;
    n.hai = e.hai;
    int k = 0;
    n.tiles[k++] = e.hai;
    bool used[16] = {};
    for (int kind : kinds_of(own))
        for (int i = 0; i < 16; ++i)
            if (!used[i] && s.hai[i] && hai_kind_of(s.hai[i]) == kind) {
                used[i] = true;
                n.tiles[k++] = s.hai[i];
                break;
            }
    n.count = static_cast<uint8_t>(k);
    return n;
}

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
void run_case(const hand_case& c, const std::function<void(hand_harness&)>& setup = {})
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
        for (int p = 0; p < t.seat_num; ++p)
            start_ten[p] = ten_at(p);
    };
    h.win_when_possible = true;
    if (setup)
        setup(h);
    const bool ended = h.run_to(415);
    EXPECT_TRUE(ended) << h.fault << " | " << trace_text(h.trace);
    EXPECT_TRUE(path_passed(h.trace, c.path)) << trace_text(h.trace);
    for (int32_t s : c.absent)
        EXPECT_EQ(std::count(h.trace.begin(), h.trace.end(), s), 0) << s << ": " << trace_text(h.trace);
    for (int p = 0; p < seat_count(); ++p) {
        const int d = ten_at(p) - start_ten[p];
        EXPECT_EQ((d > 0) - (d < 0), c.delta_sign[p]) << "position " << p << " moved " << d;
    }
    match_release();
}

using HandScenario = ConnectedMatch;

TEST_F(HandScenario, Tsumo)
{
    for (int layout : {1, 2})
        run_case({"tsumo", layout, {"123m456m789m123p5p"}, "5p",
                  {145, 376, 377, 378, 389, 395, 396, 397, 398, 399, 400, 401, 403, 404, 405, 406, 407, 415},
                  {156},
                  {1, -1, layout == 2 ? -1 : 0, layout == 2 ? -1 : 0}});
}

}  // namespace
