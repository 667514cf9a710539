#include "tools/lib/match_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match/ser_main.h"
#include "match/match_fixture.h"
#include "temp_dir.h"
#include "tools/lib/mjsim.h"
#include "tools/lib/tool_io.h"

namespace {

TEST(PointsCheck, ScoresPlusSticksMustAddUp)
{
    ru3_sys t{};
    t.seat_num = 2;
    t.seat[0].ten = 24000;
    t.seat[1].ten = 25000;
    t.riti_bou = 1;
    EXPECT_EQ(points_fault(&t, 50000), "");
    t.riti_bou = 0;
    EXPECT_NE(points_fault(&t, 50000), "");
    EXPECT_NE(points_fault(nullptr, 0), "");
}

// Every tile in exactly one place: a tile twice, a tile nowhere and a byte
// that is no tile are named with the places they were found in.
TEST(TilesCheck, EveryTileInOnePlaceOrTheFaultNamesItsPlaces)
{
    ru3_sys t{};
    t.seat_num = 2;
    for (int p = 0; p < 136; ++p) {
        t.yama[p].hai = hai_make(1 + p % 34, p / 34);
        t.yama[p].state = YAMA_HIDDEN;
    }
    EXPECT_EQ(tile_places_fault(&t), "");
    const hai_code c = t.yama[5].hai;
    t.seat[1].hai[0] = c;
    EXPECT_EQ(tile_places_fault(&t), "code " + std::to_string(c) + " found 2 times (wall,hand)");
    t.seat[1].hai[0] = 0;
    t.yama[5].state = YAMA_TAKEN;
    t.yama[5].owner = 0;
    EXPECT_EQ(tile_places_fault(&t), "code " + std::to_string(c) + " found 0 times ()");
    t.yama[5].state = YAMA_HIDDEN;
    t.seat[0].hai[3] = 35;
    t.seat[1].hai[2] = 35;
    EXPECT_EQ(tile_places_fault(&t), "stray byte 35 in hand,hand");
}

// mjsim passes over the tile and points checks while the bytes they read
// stay the same: every byte of tables taken from a real match is changed in
// turn, and wherever the tables still count as the same, both checks must
// answer as on the table unchanged. Most bytes (the rest of the table) must
// count as the same, or nothing would be passed over.
TEST(TilesCheck, TablesTheSameInWhatTheChecksReadPassThemAlike)
{
    mjsim_opts o;
    std::string error;
    ASSERT_TRUE(mjsim_teams(o, 4, error)) << error;
    std::vector<ru3_sys> tables;
    mjsim_hooks hooks;
    hooks.each_frame = [&](int64_t frame) {
        if (g_ser_game && frame % 230 == 0 && tables.size() < 16)
            tables.push_back(g_ser_game->sys);
    };
    const mjsim_match m = mjsim_play(o, 4, 3, &hooks);
    ASSERT_TRUE(m.ok) << m.error;
    ASSERT_GE(tables.size(), 3u);
    for (const ru3_sys& t : tables) {
        const std::string tiles = tile_places_fault(&t);
        int64_t total = 1000LL * t.riti_bou;
        for (int r = 0; r < 4; ++r)
            total += t.seat[r].ten;
        int same = 0;
        for (size_t i = 0; i < sizeof(ru3_sys); ++i)
            for (uint8_t flip : {uint8_t{0x01}, uint8_t{0x80}}) {
                ru3_sys u = t;
                reinterpret_cast<uint8_t*>(&u)[i] ^= flip;
                if (!checked_fields_same(t, u))
                    continue;
                ++same;
                ASSERT_EQ(tile_places_fault(&u), tiles) << "byte " << i;
                ASSERT_EQ(points_fault(&u, total), points_fault(&t, total)) << "byte " << i;
            }
        EXPECT_GT(same, static_cast<int>(sizeof(ru3_sys)));
    }
}

struct Watchdog : ConnectedMatch {};

TEST_F(Watchdog, AnUnansweredActStateTripsAndWritesTheDump)
{
    TempDir dir;
    const std::string dump = dir.path() + "/ser_game.bin";
    match_connect(1);
    g_ser_game->mst = 59;
    g_ser_game->team[0].pks = PKS_NONE;
    g_ser_game->team[1].pks = 59;
    match_watchdog dog(50, dump);
    int steps = 0;
    while (dog.step() && steps < 1000) {
        mj_connect_pump();
        ++steps;
    }
    ASSERT_TRUE(dog.tripped());
    EXPECT_LT(steps, 60);
    EXPECT_NE(dog.report().find("mst 59"), std::string::npos);
    EXPECT_NE(dog.report().find("team 1 pks 59"), std::string::npos);
    EXPECT_NE(dog.report().find("request 31"), std::string::npos);
    bytes_t bytes;
    ASSERT_TRUE(tool_read_file(dump, bytes));
    ASSERT_EQ(bytes.size(), sizeof(ser_game));
    EXPECT_EQ(std::memcmp(bytes.data(), g_ser_game, sizeof(ser_game)), 0);
}

TEST_F(Watchdog, AnAdvancingMatchDoesNotTrip)
{
    match_connect(1);
    match_watchdog dog(5, "");
    g_ser_game->mst = 59;
    for (int i = 0; i < 40; ++i) {
        g_ser_game->team[1].pks = 59 + (i % 2);
        ASSERT_TRUE(dog.step()) << i;
    }
}

}  // namespace
