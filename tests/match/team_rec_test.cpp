// Team records, match settings and the default test teams.
#include "match/team_rec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <type_traits>
#include <vector>

#include "match/record_gaps.h"
#include "match/ser_mng.h"
#include "match/ser_pkt.h"

// No padding anywhere: a copy of the struct is a copy of every byte.
static_assert(std::has_unique_object_representations_v<mjbtlteam>);
static_assert(std::has_unique_object_representations_v<mj_setting>);
static_assert(std::has_unique_object_representations_v<waza_act_rec>);
static_assert(std::has_unique_object_representations_v<waza_log_rec>);

namespace {

// Stops at the first non-zero byte; an empty range counts as zero.
bool all_zero(const void* p, size_t n)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i])
            return false;
    return true;
}

}  // namespace

TEST(TeamRec, DefaultSetFillsTheFourTestTeams)
{
    std::memset(&g_mj_setting, 0x5A, sizeof g_mj_setting);  // stale values must go
    std::memset(g_mj_team, 0x5A, sizeof g_mj_team);
    mj_default_set();

    EXPECT_EQ(g_mj_setting.team_cnt, 4);
    EXPECT_EQ(g_mj_setting.layout, MJ_LAYOUT_FOUR);
    EXPECT_EQ(g_mj_setting.skip, 0);
    // The non-zero team count lies within the first 12 bytes, so the check starts behind them.
    // Because the memory was filled with 0x5A, a setting that mj_default_set forgot would show up
    // here.
    EXPECT_TRUE(all_zero(reinterpret_cast<const uint8_t*>(&g_mj_setting) + 12,
                         sizeof g_mj_setting - 12));

    struct expect {
        int cpu_flag;
        int points;
        const char* name;
        std::vector<const char*> members;
    };
    const expect table[4] = {
        {0, 25000, "チームＡ", {"Ａ１", "Ａ２", "Ａ３", "Ａ４"}},
        {1, 30000, "チームＢ", {"Ｂ１", "Ｂ２"}},
        {1, 40000, "チームＣ", {"Ｃ１"}},
        {1, 50000, "チームＤ", {"Ｄ１"}},
    };
    for (int t = 0; t < 4; ++t) {
        SCOPED_TRACE(t);
        const mjbtlteam& team = g_mj_team[t];
        EXPECT_EQ(team.in_use, 1);
        EXPECT_EQ(team.cpu_flag, table[t].cpu_flag);
        EXPECT_EQ(team.points, table[t].points);
        EXPECT_EQ(field_text(team.name), table[t].name);
        // Must be an ASSERT: the loop below indexes the expected names by member_count and would
        // run past them if the counts differed.
        ASSERT_EQ(team.member_count, static_cast<int>(table[t].members.size()));
        for (int m = 0; m < team.member_count; ++m)
            EXPECT_EQ(field_text(team.member[m].name), table[t].members[m]);
        // Empty slots, and everything the default does not name, stay zero.
        for (int m = team.member_count; m < TEAM_MEMBER_SLOTS; ++m)
            EXPECT_TRUE(all_zero(&team.member[m], sizeof(btl_member))) << "slot " << m;
        // Blanks every field the default is expected to set in a copy and requires the rest to be
        // zero, which catches stray writes without listing each field. A field newly set by the
        // default has to be blanked here too.
        auto copy = std::make_unique<mjbtlteam>(team);
        copy->in_use = copy->cpu_flag = copy->points = copy->member_count = 0;
        std::memset(copy->name, 0, sizeof copy->name);
        for (int m = 0; m < team.member_count; ++m)
            std::memset(copy->member[m].name, 0, sizeof copy->member[m].name);
        EXPECT_TRUE(all_zero(copy.get(), sizeof(mjbtlteam)));
    }
}

TEST(TeamRec, TeamDefaultCompactsEmptyMemberNames)
{
    auto team = std::make_unique<mjbtlteam>();
    std::memset(team.get(), 0, sizeof(mjbtlteam));
    // Empty and null names are skipped and the remaining ones close up, so the names at 1 and 3
    // land in slots 0 and 1.
    const char* names[4] = {"", "Ｘ", nullptr, "Ｙ"};
    mj_team_default(*team, 1, 12000, "チームＸ", names);
    EXPECT_EQ(team->member_count, 2);
    EXPECT_EQ(field_text(team->member[0].name), "Ｘ");
    EXPECT_EQ(field_text(team->member[1].name), "Ｙ");
    EXPECT_TRUE(all_zero(&team->member[2], sizeof(btl_member)));

    // A name longer than the field is cut, never written past it.
    const std::string long_name(100, 'N');
    const char* one[4] = {long_name.c_str(), nullptr, nullptr, nullptr};
    mj_team_default(*team, 0, 0, long_name.c_str(), one);
    // One byte of the field stays reserved for the terminator, hence the length minus one.
    EXPECT_EQ(field_text(team->name).size(), static_cast<size_t>(TEAM_NAME_LEN - 1));
    EXPECT_EQ(field_text(team->member[0].name).size(), static_cast<size_t>(MEMBER_NAME_LEN - 1));
    EXPECT_EQ(team->member[0].holder_mark, 0);
}

TEST(TeamRec, PacketRoundTripIsBitIdenticalIncludingUnnamedBytes)
{
    // A seat's team update carries its whole record; the referee's copy of
    // that team must come out byte for byte, unnamed bytes included.
    ser_mng_init();
    ser_game_reset(1, 2);
    const uint32_t slot_id = 0x1234;
    g_ser_game->team[1].slot_id = slot_id;

    auto team = std::make_unique<mjbtlteam>();
    uint8_t* raw = reinterpret_cast<uint8_t*>(team.get());
    // The fixed seed gives the same bytes in every run, so a mismatch can be reproduced.
    std::mt19937 gen(7);
    for (size_t i = 0; i < sizeof(mjbtlteam); ++i)
        raw[i] = static_cast<uint8_t>(gen());
    // Set after the random fill, which would overwrite it. The referee matches the sender by this
    // id, so it must equal the one stored in team 1.
    team->slot_id = slot_id;

    std::vector<uint8_t> packet(PKT_TEAM_UPD_SIZE, 0xEE);
    auto* head = reinterpret_cast<pkt_head*>(packet.data());
    head->cmd = CMD_TEAM_UPD;
    std::memcpy(packet.data() + sizeof(pkt_head), team.get(), sizeof(mjbtlteam));
    ser_team_update(packet.data());

    EXPECT_EQ(std::memcmp(&g_ser_game->team[1], team.get(), sizeof(mjbtlteam)), 0);
    EXPECT_EQ(g_ser_game->team[0].slot_id, 0u) << "only the sender's team changes";
    // The checks above are EXPECTs and do not leave the test early, so the game is released even
    // when one fails.
    ser_mng_free();
}

TEST(TeamRec, NamedWordsSitAtTheirBytes)
{
    // Writes through the named fields land at the byte offsets that the
    // referee, the rules and the packets use.
    auto team = std::make_unique<mjbtlteam>();
    std::memset(team.get(), 0, sizeof(mjbtlteam));
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(team.get());
    struct pin {
        int32_t* field;
        size_t offset;
    };
    // Member offsets add up from the start of the member array at 256, the member size 29560 and
    // the skill size 612. Skill 2 of member 1 starts at 256 + 29560 + 1212 + 1224 = 32252, and its
    // np lies 364 further on at 32616. The holder slot at 207176 is 256 + 7 x 29560. A field
    // inserted before one of these shifts it and breaks its pin.
    const pin pins[] = {
        {&team->pks, 44},
        {&team->member[TEAM_HOLDER_SLOT].chr_id, 207176 + 48},
        {&team->member[1].waza[2].np, 256 + 29560 + 1212 + 2 * 612 + 364},
        {&team->act.waza.member_id, 59187 * 4},
        {&team->luck[4], 239944},
        {&team->waza_seal[1023], 248372 + 4 * 1023},
        {&team->team_cnt[TEAM_CNT_STOP_COUNT], 252736},
        {&team->draw_req[DRAW_REQ_SAME_KIND], 63558 * 4},
        {&team->seat_swap, 63980 * 4},
        {&team->grd_cnt_max, 66097 * 4},
        {&team->win_mark, 66098 * 4},
    };
    // Each pin gets its own value, 1001 for the first, so a word left by an earlier pin cannot
    // pass for the current one.
    int32_t v = 1000;
    for (const pin& p : pins) {
        *p.field = ++v;
        EXPECT_EQ(load_i32le(raw + p.offset), v) << "offset " << p.offset;
    }
}
