// Self-play of computer seats on the rules alone: a thousand hands per table
// size run with every invariant checked after every step, the rates land in
// the bands a sane computer player reaches, reading other seats' waits and
// tenpai luck move the rates the right way, and a seed repeats its match.
#include "test_paths.h"
#include "mahjong/ru3_sys.h"
#include "tools/lib/json_lite.h"
#include "tools/lib/match_check.h"
#include "tools/lib/mjself.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// The list is taken by value so the program name can be put in front: the parser gets an
// argv-style array whose options start at index 1. A refusal is only an EXPECT failure, so the
// caller still receives the options and goes on.
mjself_opts opts_of(std::vector<const char*> args)
{
    args.insert(args.begin(), "mjself");
    mjself_opts o;
    std::string error;
    EXPECT_TRUE(mjself_parse(static_cast<int>(args.size()), args.data(), o, error)) << error;
    return o;
}

// Runs the options to the end and checks that as many hands were played as were asked for. Tests
// comparing raw counts of two runs rely on this, since the counts then share the same base.
mjself_result play(const mjself_opts& o)
{
    mjself_result r;
    EXPECT_TRUE(mjself_run(o, r, nullptr)) << r.error << " at hand " << r.error_hand;
    EXPECT_EQ(r.hands, o.hands);
    return r;
}

// Both counts are converted before the division, because integer division would turn 30 wins in
// 1000 hands into 0 instead of 0.03.
double rate(int64_t n, int64_t d) { return static_cast<double>(n) / static_cast<double>(d); }

// Limits as fractions of all hands played, both ends allowed. The first pair bounds the wins of
// the whole table, the other three pairs bound each seat by itself. The tests fill it by position,
// so the field order matters.
struct Band {
    double win_lo, win_hi, seat_win_lo, seat_win_hi, deal_lo, deal_hi, riichi_lo, riichi_hi;
};

void expect_bands(const mjself_result& r, int seats, const Band& b)
{
    EXPECT_GE(rate(r.wins, r.hands), b.win_lo);
    EXPECT_LE(rate(r.wins, r.hands), b.win_hi);
    // Guards the division below. On failure ASSERT leaves only this helper, which skips the seat
    // checks too, and the calling test carries on.
    ASSERT_GT(r.wins, 0);
    const double avg = static_cast<double>(r.win_value) / static_cast<double>(r.wins);
    EXPECT_GE(avg, 2000);
    EXPECT_LE(avg, 15000);
    for (int s = 0; s < seats; ++s) {
        const mjself_seat& st = r.seat[s];
        EXPECT_GE(rate(st.wins, r.hands), b.seat_win_lo) << s;
        EXPECT_LE(rate(st.wins, r.hands), b.seat_win_hi) << s;
        EXPECT_GE(rate(st.deal_ins, r.hands), b.deal_lo) << s;
        EXPECT_LE(rate(st.deal_ins, r.hands), b.deal_hi) << s;
        EXPECT_GE(rate(st.riichi_hands, r.hands), b.riichi_lo) << s;
        EXPECT_LE(rate(st.riichi_hands, r.hands), b.riichi_hi) << s;
    }
}

}  // namespace

TEST(MjSelf, FourSeatsPlayAThousandHands)
{
    const mjself_result r = play(opts_of({"--seats", "4", "--hands", "1000", "--seed", "1", "--types", "1,2,3,4"}));
    // Over 1000 hands this asks for 250 to 950 wins at the table, and for 30 to 450 wins, 10 to
    // 350 deal-ins and 30 to 750 riichi hands at each seat.
    expect_bands(r, 4, {0.25, 0.95, 0.03, 0.45, 0.01, 0.35, 0.03, 0.75});
    // Type 2 calls most readily, type 4 only when well ahead.
    EXPECT_GT(r.seat[1].call_hands, r.seat[0].call_hands);
    EXPECT_GT(r.seat[0].call_hands, r.seat[3].call_hands);
    // One match is too short for the thousand hands, so the run must have gone on into further
    // matches.
    EXPECT_GT(r.matches, 1);
}

TEST(MjSelf, TwoSeatsPlayAThousandHands)
{
    const mjself_result r = play(opts_of({"--seats", "2", "--hands", "1000", "--seed", "1", "--types", "1,2"}));
    expect_bands(r, 2, {0.10, 0.95, 0.05, 0.60, 0.01, 0.45, 0.03, 0.85});
}

TEST(MjSelf, ReadingTheWaitsLowersDealIns)
{
    const mjself_opts base = opts_of({"--hands", "500", "--seed", "1", "--types", "1,2,3,4"});
    mjself_opts reading = base;
    // The copy differs from the base in this one flag; seed, types and hand count stay equal, so a
    // change in seat 1's deal-ins comes from reading.
    reading.read[1] = true;
    const mjself_result plain = play(base);
    const mjself_result read = play(reading);
    EXPECT_LT(read.seat[1].deal_ins, plain.seat[1].deal_ins);
}

TEST(MjSelf, TenpaiLuckRaisesTheWinRate)
{
    // The default teams never call, so a tenpai hand always has a yaku to win
    // with (riichi or a concealed self-draw).
    if (!mjself_steering)
        GTEST_SKIP() << "draws are not steered by luck in this build";
    const mjself_opts base = opts_of({"--hands", "500", "--seed", "1"});
    const mjself_opts lucky = opts_of({"--hands", "500", "--seed", "1", "--luck", "0:tenpai=100"});
    const mjself_result plain = play(base);
    const mjself_result luck = play(lucky);
    // The margin is absolute: over 500 hands, 0.05 means at least 25 more wins for seat 0 than in
    // the plain run.
    EXPECT_GE(rate(luck.seat[0].wins, luck.hands) - rate(plain.seat[0].wins, plain.hands), 0.05);
}

TEST(MjSelf, SeedRepeatsItsMatches)
{
    const mjself_opts a = opts_of({"--hands", "150", "--seed", "1", "--types", "1,2,3,4"});
    const mjself_opts b = opts_of({"--hands", "150", "--seed", "2", "--types", "1,2,3,4"});
    const mjself_result first = play(a), again = play(a), other = play(b);
    // Both calls pass the same options and the same last argument, so the texts can differ only
    // through the two results.
    EXPECT_EQ(mjself_format(a, first, -1), mjself_format(a, again, -1));
    EXPECT_NE(first.log_hash, other.log_hash);
}

TEST(MjSelf, Arguments)
{
    struct Case {
        std::vector<const char*> args;
        bool ok;
    };
    // Rows leave out the program name, which the loop adds. After that args[1] is the row's first
    // option and serves as the failure label.
    const Case cases[] = {
        {{"--seats", "3"}, false},
        {{"--seats"}, false},
        {{"--hands", "0"}, false},
        {{"--hands", "12x"}, false},
        {{"--types", "1,5"}, false},
        {{"--luck", "4:tenpai=10"}, false},
        {{"--luck", "0:tenpai=101"}, false},
        {{"--luck", "0:lucky=1"}, false},
        {{"--read", "1,7"}, false},
        {{"--bogus"}, false},
        {{"--seats", "2", "--hands", "5", "--seed", "9", "--types", "2", "--luck", "1:deal=20,tenpai=30", "--read",
          "0,1", "--plain", "--no-check"},
         true},
    };
    for (const Case& c : cases) {
        std::vector<const char*> args = c.args;
        args.insert(args.begin(), "mjself");
        mjself_opts o;
        std::string error;
        EXPECT_EQ(mjself_parse(static_cast<int>(args.size()), args.data(), o, error), c.ok) << args[1];
        // These values belong to the single accepted row; a second accepted row would need its own
        // expectations. The row names just one type, yet types[3] must hold it too, even with two
        // seats. Its luck text puts deal at index 0 and tenpai at index 3.
        if (c.ok) {
            EXPECT_EQ(o.seats, 2);
            EXPECT_EQ(o.types[3], 2);
            EXPECT_EQ(o.luck[1][0], 20);
            EXPECT_EQ(o.luck[1][3], 30);
            EXPECT_TRUE(o.read[0] && o.read[1] && o.plain);
            EXPECT_FALSE(o.check);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

// The program: usage and exit 2 on bad arguments; one JSON object and a log
// line per hand otherwise.
TEST(MjSelf, CommandLine)
{
    TempDir dir;
    // Returns the exit status, or -1 when the pipe can't be opened or the program didn't exit
    // normally. Stderr is merged into the captured text, so the usage message is found on either
    // stream.
    auto run = [](const std::string& args, std::string& out) {
        const std::string cmd = std::string(TAV_BINARY_DIR) + "/mjself " + args + " 2>&1";
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p)
            return -1;
        char buf[512];
        out.clear();
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        const int st = ::pclose(p);
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    };
    std::string out;
    EXPECT_EQ(run("--seats 5", out), 2);
    EXPECT_NE(out.find("usage"), std::string::npos);

    const std::string log = dir.path() + "/hands.jsonl";
    ASSERT_EQ(run("--hands 12 --seed 3 --types 1,2,3,4 --log " + log, out), 0) << out;
    json_value v;
    std::string error;
    ASSERT_TRUE(json_parse(out, v, error)) << error << out;
    // ASSERT is needed here because the lines below dereference these lookups.
    ASSERT_TRUE(v.get("hands") && v.get("log_hash") && v.get("hands_per_second") && v.get("seats"));
    EXPECT_EQ(v.get("hands")->number, 12);
    EXPECT_EQ(v.get("seats")->items.size(), 4u);
    std::ifstream in(log);
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        json_value h;
        ASSERT_TRUE(json_parse(line, h, error)) << line;
        ASSERT_TRUE(h.get("result") && h.get("dealer") && h.get("winner"));
        // Points and yaku are read only for hands that did not end in a draw.
        if (h.get("result")->text != "draw") {
            EXPECT_GT(h.get("points")->number, 0) << line;
            EXPECT_GT(h.get("yaku")->items.size(), 0u) << line;
        }
        ++lines;
    }
    EXPECT_EQ(lines, 12);
}

// The hand-size check of every step: 13 tiles counting three per meld, 14
// for the seat between its draw and its discard.
TEST(MjSelf, HandSizeCheck)
{
    static ru3_sys t;
    std::memset(&t, 0, sizeof t);
    t.seat_num = 4;
    // The formula gives kinds 1 to 34 and never 0, the value that empties a slot further down:
    // seat 2's tile 7 gives 1 + 33 = 34, and tile 8 wraps to 1.
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < 13; ++i)
            t.seat[r].hai[i] = static_cast<uint8_t>(1 + (r * 13 + i) % 34);
    EXPECT_EQ(hand_size_fault(&t, -1), "");
    // With a fourteenth tile, seat 2 passes only when it is named as the seat between draw and
    // discard; naming no seat (-1) or seat 1 is a fault.
    t.seat[2].hai[13] = 5;
    EXPECT_NE(hand_size_fault(&t, -1), "");
    EXPECT_EQ(hand_size_fault(&t, 2), "");
    EXPECT_NE(hand_size_fault(&t, 1), "");
    // A meld stands for three tiles, a kan too.
    std::memset(t.seat[2].hai + 10, 0, 6);
    // Ten tiles remain in the hand and the meld adds three, which makes 13 again. Counting the kan
    // as four would give 14 and a fault.
    t.seat[2].naki_cnt = 1;
    t.seat[2].naki[0].type = NAKI_KAKAN;
    EXPECT_EQ(hand_size_fault(&t, -1), "");
}
