// Skill entries from master rows, the team-wide holder, pool B, the effect
// display queue and the close of an activation after the discard.
#include "skills/waza_conv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>

#include "flow/chr_rec.h"
#include "flow/para2.h"
#include "flow/rand_deck_b.h"
#include "app/rand.h"
#include "skills/kouka.h"
#include "skills/team_turn.h"
#include "table/kouka_draw.h"
#include "tools/lib/para2_writer.h"
#include "tools/lib/skill_fixture.h"

namespace {

// Master rows are written into an in-memory image, loaded before each fixture test and unloaded
// after it, and converted into a zeroed member and character, so an expected value traces back to
// a row or to a field the test sets. The later suites work without that image. They share global
// state instead, the percentage deck, the effect queue and the popup pool, which they reset before
// use. The last suite closes an activation on the headless skill table and follows the traces left
// in team, seats and event record.
struct WazaConvTest : ::testing::Test {
    std::unique_ptr<chr_rec> chr = std::make_unique<chr_rec>();
    std::unique_ptr<btl_member> m = std::make_unique<btl_member>();
    void SetUp() override
    {
        std::memset(chr.get(), 0, sizeof(chr_rec));
        std::memset(m.get(), 0, sizeof(btl_member));
        para2_writer w(4, 8, 1);
        w.waza(2).name("毒霧").kind(0).type(3).timing(8).prio(-9).use_pct(70, 40, 20);
        w.waza(2).level(0).line(0, 135, 5, 300, 0, 3).line(2, 16, 0, 1).param(5, 7).lv_val(50);
        w.waza(3).name("癒し").kind(3).type(3).timing(6);
        w.waza(3).level(2).line(0, 35, 0, 2000);
        const bytes_t image = w.build();
        std::string err;
        ASSERT_TRUE(para2_load_buffer(image.data(), image.size(), err)) << err;
    }
    void TearDown() override { para2_unload(); }
};

TEST_F(WazaConvTest, FreeSkillFromItsRow)
{
    chr->waza_rate[2] = 2;  // lowers each turn by 5 - 2
    chr->waza_wait[2] = 4;
    m->chr_value[9] = -15;
    // Row 2 is converted for member slot 0. Kind and timing are not plain copies: the row's 0 and
    // 8 come out as 3 and 12.
    waza_rec* w = waza_conv(*m, *chr, 2, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(m->waza_count, 1);
    EXPECT_STREQ(w->name, "毒霧");
    EXPECT_EQ(w->kind, 3);
    EXPECT_EQ(w->timing, 12);
    // The row's 5 turns lose 5 - 2 = 3 and leave 2, while the amount of 300 stays untouched.
    EXPECT_EQ(w->sub[0].turn, 2);
    EXPECT_EQ(w->sub[0].val, 300);
    EXPECT_EQ(w->sub_num, 3);
    EXPECT_EQ(w->lv_param[5], 7);
    EXPECT_EQ(w->lv_val, 50);
    EXPECT_EQ(w->wait_init, 4);
    // The member's -15 comes out as positive 15, whereas the row's priority of -9 in the next
    // check keeps its sign.
    EXPECT_EQ(w->disp_b, 15);
    EXPECT_EQ(w->prio_src, -9);
    EXPECT_EQ(w->use_pct[2], 20);
    EXPECT_EQ(w->cost_type, WAZA_COST_FREE);
}

TEST_F(WazaConvTest, NpSkillTakesItsLevelAndCapacity)
{
    chr->base[13] = 250;  // NP
    chr->para[5] = 15;    // highest level
    waza_rec* w = waza_conv(*m, *chr, 3, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->cost_type, WAZA_COST_NP_ALL);
    EXPECT_EQ(w->np, 250);
    // A charge of 250 gives level 2, the one level for which row 3 has a line.
    EXPECT_EQ(w->np_lv, 2);
    EXPECT_EQ(w->sub[0].val, 2000);  // the level refresh took block 2
    // The count alone marks the member as full; the conversion has to answer null instead of
    // writing behind the last entry.
    m->waza_count = MEMBER_WAZA_MAX;
    EXPECT_EQ(waza_conv(*m, *chr, 3, 0), nullptr);
}

TEST(TeamHolder, NamedAfterTheFirstMember)
{
    auto team = std::make_unique<mjbtlteam>();
    std::memset(team.get(), 0, sizeof(mjbtlteam));
    std::strcpy(team->member[0].name, "アリス");
    team->member_count = 1;
    team_holder_make(*team);
    EXPECT_STREQ(team->member[TEAM_HOLDER_SLOT].name, "アリス");
    EXPECT_EQ(team->member[TEAM_HOLDER_SLOT].holder_mark, 1);
    EXPECT_EQ(team->member[TEAM_HOLDER_SLOT].chr_id, 1);
    EXPECT_EQ(team->member[TEAM_HOLDER_SLOT].in_use, 0);
    team->member_count = 2;
    // A second call on the same slot rebuilds the name from member 0, so the plural suffix appears
    // once.
    team_holder_make(*team);
    EXPECT_STREQ(team->member[TEAM_HOLDER_SLOT].name, "アリス達");
}

TEST(RandDeckB, DeckOfAHundredThenANewOne)
{
    rand_reset();
    // A cursor left over from another test would spread the 100 draws over two decks, and numbers
    // could repeat.
    g_rand_deck_b.cursor = 0;
    std::set<int> seen;
    std::set<int> decades;
    for (int i = 0; i < 100; ++i) {
        const int v = rand_deck_b_get();
        // The first ten draws must fall into ten different blocks of ten, which a plain shuffle
        // would rarely give.
        if (i < 10)
            decades.insert(v / 10);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 100u);
    EXPECT_EQ(decades.size(), 10u);
    EXPECT_EQ(g_rand_deck_b.cursor, 100);
    rand_deck_b_get();
    EXPECT_EQ(g_rand_deck_b.cursor, 1);  // a new deck
}

TEST(KoukaDraw, ChargeChangesAddUpAndTheQueueStaysBounded)
{
    auto m = std::make_unique<btl_member>();
    std::memset(m.get(), 0, sizeof(btl_member));
    kouka_draw_clear();
    kouka_draw_set(*m, 124, 5, 0);
    kouka_draw_set(*m, 124, 7, 0);
    kouka_draw_set(*m, 135, 1, 0);
    kouka_draw_set(*m, 135, 1, 0);
    // The two changes of type 124 merge into one request of 5 + 7 = 12, while the equal requests
    // of type 135 stay apart, which makes 3.
    EXPECT_EQ(kouka_draw_count(), 3);
    EXPECT_EQ(g_kouka_draw.req[0].value, 12);
    for (int i = 0; i < 300; ++i)
        kouka_draw_set(*m, 1, i, 0);
    EXPECT_EQ(kouka_draw_count(), KOUKA_DRAW_MAX);

    dam_clear_all();
    // Even slots get type 2 and odd ones type 16, so slots 0 and 1 show the single and the grouped
    // lifetime below.
    for (int i = 0; i < DAM_POPUP_MAX; ++i)
        ASSERT_NE(dam_set(i, {1, 2}, i % 2 ? 16 : 2, 0, 0), nullptr);
    EXPECT_EQ(dam_set(1, {1, 2}, 2, 0, 0), nullptr);
    EXPECT_EQ(g_dam_popup[0].life, DAM_LIFE);
    EXPECT_EQ(g_dam_popup[1].group, 2);
    EXPECT_EQ(g_dam_popup[1].life, DAM_LIFE_GROUP);
    dam_clear_all();
}

TEST(WazaDone, ClosesTheActivationAndReportsTheSkill)
{
    skill_fixture fx(2);
    ASSERT_TRUE(fx.ok());
    mjbtlteam& team = fx.team(0);
    team.act.waza = fx.member(0, 0).waza[2];
    // State 3 closes without a report; state 6 further down answers 2, fills the event record and
    // lifts the other seat's ban.
    team.act_state[WAZA_ACT_ST] = 3;
    EXPECT_EQ(waza_done_set(team, &fx.seat(0)), 0);
    EXPECT_EQ(team.act_state[WAZA_ACT_ST], 0);
    EXPECT_EQ(fx.game().sys.waza_ev.c[0], 0);

    fx.seat(1).ron_ban1 = 1;
    fx.game().req.active = 1;
    team.act_state[WAZA_ACT_ST] = 6;
    EXPECT_EQ(waza_done_set(team, &fx.seat(0)), 2);
    EXPECT_EQ(team.act_state[WAZA_DONE_FLAG], 1);
    EXPECT_EQ(fx.game().sys.waza_ev.c[0], 2);
    EXPECT_EQ(fx.game().sys.waza_ev.c[3], team.act.waza.uniq_id);
    EXPECT_EQ(fx.game().req.active, 0);
    EXPECT_EQ(fx.seat(1).ron_ban1, 0);
}

}  // namespace
