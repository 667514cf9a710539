// Skills through the real referee: two-seat matches on the scripted-seat
// harness whose teams hold every demo skill, the seats choosing skills with
// cc_set_waza at the states that ask them. The harness checks the tiles and
// the ledgered points after every step.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "flow/chr_rec.h"
#include "flow/para2.h"
#include "hand_craft.h"
#include "hand_harness.h"
#include "match/ten_ledger.h"
#include "skills/kouka.h"
#include "skills/schk.h"
#include "skills/waza_conv.h"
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
void skill_match_connect()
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
    g_mj_setting.layout = MJ_LAYOUT_TWO;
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

}  // namespace
