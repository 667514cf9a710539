/*
 * Looks up teams, seats, members and skills in the referee's record, and switches the dora flags
 * on its table. The fixture creates the record, fills in two teams and plants three skills, and
 * releases it after each test. The cases then follow keys and team pointers to the exact entries,
 * and check which ones answer null, including with the referee released.
 */
#include "match/ser_lookup.h"

#include <gtest/gtest.h>

namespace {

struct SerLookup : ::testing::Test {
    void SetUp() override
    {
        ser_mng_init();
        g_ser_game->team_cnt = 2;
        for (int t = 0; t < 2; ++t) {
            mjbtlteam& team = g_ser_game->team[t];
            team.team_id = 3911 + t;
            // Seats are crossed, team 0 on seat 1 and team 1 on seat 0, so a lookup that used the
            // team index as the seat would fail.
            team.seat_no = 1 - t;
            for (int m = 0; m < TEAM_MEMBER_SLOTS; ++m) {
                // Member 2 of team index 1 gets 100 * 2 + 2 = 202, the id the skills planted below
                // carry.
                team.member[m].member_id = 100 * (t + 1) + m;
                team.member[m].team_id = static_cast<int32_t>(team.team_id);
            }
        }
        waza_rec& w = g_ser_game->team[1].member[2].waza[5];
        w.member_id = 202;
        w.team_id = 3912;
        w.uniq_id = 0x60000 + 202;
        waza_rec& x = g_ser_game->team[1].member[3].waza_ex[1];
        x.member_id = 203;
        x.team_id = 3912;
        x.uniq_id = 0x6F0000 + 203;
        // Filled in as completely as the two before it, so a null answer for its key can only come
        // from where the search stops.
        waza_rec& third = g_ser_game->team[1].member[3].waza_ex[2];
        third.member_id = 203;
        third.team_id = 3912;
        third.uniq_id = 0x790000 + 203;
    }
    void TearDown() override { ser_mng_free(); }
};

TEST_F(SerLookup, FindsTeamsSeatsMembersAndSkills)
{
    mjbtlteam* a = &g_ser_game->team[0];
    mjbtlteam* b = &g_ser_game->team[1];
    EXPECT_EQ(ser_seat_get(a), &g_ser_game->sys.seat[1]);
    EXPECT_EQ(ser_seat_get(b), &g_ser_game->sys.seat[0]);
    EXPECT_EQ(ser_team_other(a), b);
    EXPECT_EQ(ser_team_other(b), a);

    // Both halves of a key must match: 101 exists in team 3911, so 101 with 3912 finds nothing.
    struct {
        member_key key;
        mjbtlteam* team;
    } const members[] = {
        {{101, 3911}, a}, {{206, 3912}, b}, {{207, 3912}, nullptr},  // the holder is not searched
        {{101, 3912}, nullptr}, {{0, 0}, nullptr},
    };
    for (const auto& c : members)
        EXPECT_EQ(ser_team_by_member(&c.key), c.team) << c.key.member_id << "/" << c.key.team_id;

    struct {
        waza_key key;
        waza_rec* entry;
        btl_member* owner;
    } const skills[] = {
        {{0, 202, 3912, 0x60000 + 202}, &b->member[2].waza[5], &b->member[2]},
        {{0, 203, 3912, 0x6F0000 + 203}, &b->member[3].waza_ex[1], &b->member[3]},
        {{0, 203, 3912, 0x790000 + 203}, nullptr, nullptr},  // the third extra entry is not searched
        {{0, 202, 3911, 0x60000 + 202}, nullptr, nullptr},
        {{0, 0, 0, 0}, nullptr, nullptr},  // a cleared request names no skill
    };
    for (const auto& c : skills) {
        EXPECT_EQ(ser_waza_find(&c.key), c.entry) << std::hex << c.key.uniq_id;
        EXPECT_EQ(ser_member_by_waza(&c.key), c.owner) << std::hex << c.key.uniq_id;
    }
}

TEST_F(SerLookup, BadSeatWordAndNoRefereeAnswerNull)
{
    mjbtlteam* a = &g_ser_game->team[0];
    a->seat_no = 7;
    EXPECT_EQ(ser_seat_get(a), nullptr);
    // The release takes the team record with it, so the later call needs a copy that outlives it.
    mjbtlteam copy = *a;
    ser_mng_free();
    EXPECT_EQ(ser_team_other(&copy), nullptr);
    member_key k{101, 3911};
    EXPECT_EQ(ser_team_by_member(&k), nullptr);
    ser_dora_hide_on();  // nothing to change, nothing to crash
    ser_mng_init();
}

TEST_F(SerLookup, DoraSwitchesWorkOnTheServerTable)
{
    // With another table pushed as the current one, a switch that wrote through the current
    // pointer would show up in client.
    ru3_sys client{};
    ASSERT_TRUE(ru3_sys_push(&client));
    ser_dora_hide_on();
    ser_dora_hide_fix_on();
    EXPECT_EQ(g_ser_game->sys.dora_hide, 1);
    EXPECT_EQ(g_ser_game->sys.dora_hide_fix, 1);
    ser_dora_hide_off();
    EXPECT_EQ(g_ser_game->sys.dora_hide, 0);
    EXPECT_EQ(client.dora_hide, 0);
    EXPECT_EQ(ru3_sys_cur, &client);
    ru3_sys_pop();
}

}  // namespace
