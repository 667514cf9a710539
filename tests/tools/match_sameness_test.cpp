// Seeded matches pinned byte for byte: the fingerprints below were taken
// from the match engine before its speed work, and every change since must
// leave them as they are (the same seed plays the same match). A match's
// fingerprint covers the referee's game record, the client table state and
// every seat's team copy at every hand start, then the match line with its
// hands, final record CRC and state-trace CRC; self-play is pinned by its
// log hash. The pinned matches are played with the seats keeping team
// copies of their own, then again with the seats on the referee's records,
// which must leave everything but the copies as it was.
//
// After a deliberate change of the game's results, run the test with
// TAV_PRINT_PINS=1: it prints the new table to paste here.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "flow/para2.h"
#include "match/mj_main.h"
#include "match/mjgamechr.h"
#include "match/mjgamepkt.h"
#include "match/ser_mng.h"
#include "tools/lib/demo_skills.h"
#include "tools/lib/mjself.h"
#include "tools/lib/mjsim.h"
#include "tools/lib/mjskill.h"

namespace {

bool print_pins() { return std::getenv("TAV_PRINT_PINS") != nullptr; }

uint32_t crc_add(uint32_t crc, const void* p, size_t n)
{
    return static_cast<uint32_t>(crc32(crc, static_cast<const Bytef*>(p), static_cast<uInt>(n)));
}

struct sim_case {
    int seats;
    uint32_t seed;
    bool skills;
    uint32_t pin;
};

// A match's fingerprint (`whole`), and the same without the seats' own
// team copies (`part`): seats on the referee's records (`share`) have no
// copies of their own, and their match must give the `part` of the match
// played with copies.
struct sim_print {
    uint32_t whole = 0, part = 0;
};

sim_print sim_fingerprint(const sim_case& c, int64_t& hands, bool share)
{
    mjgamechr_team_share(share);
    mjsim_opts o;
    o.skills = c.skills;
    o.hands = true;
    o.points = 9000;  // several hands a match
    std::string error;
    EXPECT_TRUE(mjsim_teams(o, c.seats, error)) << error;
    sim_print p;
    int32_t last = -1;
    mjsim_hooks hooks;
    hooks.each_frame = [&](int64_t) {
        if (g_ser_game->mst == MST_HAND_START && last != MST_HAND_START) {
            p.whole = crc_add(p.whole, g_ser_game, sizeof(ser_game));
            p.part = crc_add(p.part, g_ser_game, sizeof(ser_game));
            if (g_mj_client_sys) {
                p.whole = crc_add(p.whole, g_mj_client_sys, sizeof(ru3_sys));
                p.part = crc_add(p.part, g_mj_client_sys, sizeof(ru3_sys));
            }
            for (int a = 0; a < g_mjgamechr_cnt && a < MJGAMECHR_MAX; ++a)
                if (g_mjgamechr[a] && g_mjgamechr[a]->team)
                    p.whole = crc_add(p.whole, g_mjgamechr[a]->team, sizeof(mjbtlteam));
        }
        last = g_ser_game->mst;
    };
    const mjsim_match m = mjsim_play(o, c.seats, c.seed, &hooks);
    mjgamechr_team_share(true);
    EXPECT_TRUE(m.ok) << m.error;
    hands = m.hands;
    const std::string line = mjsim_line(o, m);
    p.whole = crc_add(p.whole, line.data(), line.size());
    p.part = crc_add(p.part, line.data(), line.size());
    return p;
}

// Both layouts, several seeds, with and without the demo skills.
const sim_case sim_cases[] = {
    {2, 1, false, 0x0ab94709u},  // 5 hands
    {2, 2, false, 0xc4334525u},  // 4 hands
    {2, 3, false, 0x2ef37742u},  // 3 hands
    {2, 4, false, 0x164efc81u},  // 5 hands
    {4, 1, false, 0xbc845c40u},  // 2 hands
    {4, 2, false, 0x525560eeu},  // 10 hands
    {4, 3, false, 0x861d1443u},  // 4 hands
    {4, 4, false, 0x77ed785du},  // 4 hands
    {2, 1, true, 0x7d15c3e0u},  // 6 hands
    {2, 4, true, 0xdd8e1669u},  // 8 hands
    {4, 1, true, 0x5a57e5dcu},  // 3 hands
    {4, 4, true, 0x42820c9du},  // 4 hands
};

struct self_case {
    int seats;
    uint32_t seed;
    uint64_t pin;
};

const self_case self_cases[] = {
    {4, 1, 0x4cd324ac42a367ffull},
    {4, 2, 0x801f70829a504740ull},
    {4, 3, 0xc62e0f79aa914a42ull},
    {2, 1, 0xe9ff8911d08b2571ull},
    {2, 2, 0x9168a159a9c7e22eull},
    {2, 3, 0x39b8f7eda3bf7b3full},
};

// Plays the pinned matches (only those with skills when asked) with the
// demo master file loaded, checks each against its pin and answers the
// hands played.
int64_t check_sim_pins(bool skills_only)
{
    const bytes_t image = demo_para2_image();
    std::string err;
    EXPECT_TRUE(para2_load_buffer(image.data(), image.size(), err)) << err;
    int64_t total = 0;
    for (const sim_case& c : sim_cases) {
        if (skills_only && !c.skills)
            continue;
        int64_t hands = 0;
        const sim_print copied = sim_fingerprint(c, hands, false);
        const uint32_t got = copied.whole;
        total += hands;
        int64_t again = 0;
        EXPECT_EQ(sim_fingerprint(c, again, true).part, copied.part)
            << c.seats << " seats, seed " << c.seed << (c.skills ? ", skills" : "") << ": seats on the referee's records";
        if (print_pins() && !skills_only)
            std::printf("    {%d, %u, %s, 0x%08xu},  // %lld hands\n", c.seats, c.seed, c.skills ? "true" : "false", got,
                        static_cast<long long>(hands));
        EXPECT_EQ(got, c.pin) << c.seats << " seats, seed " << c.seed << (c.skills ? ", skills" : "");
    }
    return total;
}

}  // namespace

TEST(MatchSameness, SeededRefereedMatchesKeepTheirFingerprints)
{
    EXPECT_GE(check_sim_pins(false), 20) << "the pinned matches play enough hands to mean something";
}

// A match plays the same whatever ran before it in the process: every demo
// skill run on the headless table leaves its line in the skill engine, and
// the pinned matches with skills still give their fingerprints after it.
TEST(MatchSameness, RefereedMatchesDoNotDependOnEarlierSkillRuns)
{
    std::string out, err;
    ASSERT_EQ(mjskill_run({"all", "--seeds", "1"}, out, err), 0) << err;
    EXPECT_GE(check_sim_pins(true), 4);
}

TEST(MatchSameness, SeededSelfPlayKeepsItsLogHash)
{
    for (const self_case& c : self_cases) {
        mjself_opts o;
        o.seats = c.seats;
        o.seed = c.seed;
        o.hands = 300;
        o.types_set = true;
        for (int t = 0; t < 4; ++t)
            o.types[t] = t + 1;
        mjself_result r;
        ASSERT_TRUE(mjself_run(o, r, nullptr)) << r.error;
        if (print_pins())
            std::printf("    {%d, %u, 0x%016" PRIx64 "ull},\n", c.seats, c.seed, r.log_hash);
        EXPECT_EQ(r.log_hash, c.pin) << c.seats << " seats, seed " << c.seed;
    }
}
