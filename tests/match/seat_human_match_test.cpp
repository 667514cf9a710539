// Whole seeded matches with the player's team answered by a scripted
// player through the table's windows: every decision the referee asks of
// the player's seat opens its window or cursor and the match plays to its
// end without the computer deciding for the player.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/hit.h"
#include "match/scripted_player.h"
#include "mahjong/cpu_sute.h"
#include "match/mj_main.h"
#include "match/mjgamechr.h"
#include "match/seat_human.h"
#include "match/ser_mng.h"
#include "platform/input_words.h"
#include "table/selwin.h"
#include "flow/para2.h"
#include "match/team_rec.h"
#include "tools/lib/demo_skills.h"
#include "tools/lib/mjsim.h"

namespace {

struct PlayedMatch : ::testing::TestWithParam<int> {
    void SetUp() override
    {
        if (!hit_pool)
            hit_init();
        g_KeyInputMode = 0;
    }
    void TearDown() override
    {
        g_BtnTrigger = g_BtnRepeat = 0;
        selwin_end();
    }
};

TEST_P(PlayedMatch, ThePlayerAnswersEveryDecisionToTheEnd)
{
    const int seats = GetParam();
    mjsim_opts o;
    o.frame_max = 200000;
    std::string error;
    ASSERT_TRUE(mjsim_teams(o, seats, error)) << error;
    g_mj_setting.cpu_only = 0;
    g_mj_team[0].cpu_flag = 0;
    for (int t = 1; t < 4; ++t)
        g_mj_team[t].cpu_flag = 1;
    for (mjbtlteam& t : g_mj_team)
        t.points = 12000;  // short matches

    scripted_player player;
    std::set<int> states;
    bool computer_decided_for_player = false;
    mjsim_hooks hooks;
    hooks.each_frame = [&](int64_t) {
        if (g_ser_game)
            states.insert(g_ser_game->mst);
        for (int i = 0; i < g_mjgamechr_cnt; ++i) {
            const mjgamechr* a = g_mjgamechr[i];
            if (a && a->team && a->team->cpu_flag == 0 && !seat_is_human(a))
                computer_decided_for_player = true;
        }
        player.act();
    };
    // a seed whose match reaches every decision below at its layout
    const mjsim_match m = mjsim_play(o, seats, seats == 2 ? 11 : 1, &hooks);
    EXPECT_TRUE(m.ok) << m.error;
    EXPECT_TRUE(m.end_state == 421 || m.end_state == 422) << m.end_state;
    EXPECT_FALSE(computer_decided_for_player);
    EXPECT_GT(player.decisions, 0);
    // the seed reaches each of these
    for (int kind : {SELWIN_K_HAIPAI, SELWIN_K_TURN, SELWIN_K_RON, SELWIN_K_NAKI})
        EXPECT_TRUE(player.kinds_seen.count(kind)) << "window kind " << kind;
    for (int id : {MJCOM_HAIPAI, MJCOM_RITI, MJCOM_TUMO})
        EXPECT_TRUE(player.chosen.count(id)) << "command " << id;
    EXPECT_TRUE(player.chosen.count(MJCOM_CHI) || player.chosen.count(MJCOM_PON)) << "a call";
    EXPECT_TRUE(states.count(421) || states.count(422)) << "the match end";
}

INSTANTIATE_TEST_SUITE_P(Seats, PlayedMatch, ::testing::Values(2, 4));

// The demo teams with their skills: at its first turn window the player
// uses "選択ツモ" (a chosen draw, used with a discard) and at the team's next
// draw the draw-choice window opens, where the player picks a tile; the
// choice is spent.
TEST_F(PlayedMatch, ThePlayersChosenDrawOpensTheDrawChoice)
{
    constexpr int CHOSEN_DRAW = 2;
    const bytes_t image = demo_para2_image();
    std::string error;
    ASSERT_TRUE(para2_load_buffer(image.data(), image.size(), error)) << error;
    mjsim_opts o;
    o.skills = true;
    o.frame_max = 200000;
    o.points = 12000;
    ASSERT_TRUE(mjsim_teams(o, 2, error)) << error;
    g_mj_setting.cpu_only = 0;
    g_mj_team[0].cpu_flag = 0;
    g_mj_team[1].cpu_flag = 1;
    // The opponent's counter would roll the hand back before the draw.
    for (btl_member& m : g_mj_team[1].member)
        for (waza_rec& w : m.waza)
            if (w.waza_id == 11)
                w.timing = 0;

    scripted_player player;
    bool used = false, offered = false;
    int32_t count_at_choice = -1, count_after = -1;
    mjgamechr* own = nullptr;
    mjsim_hooks hooks;
    hooks.each_frame = [&](int64_t) {
        for (int i = 0; i < g_mjgamechr_cnt; ++i)
            if (g_mjgamechr[i] && g_mjgamechr[i]->team && g_mjgamechr[i]->team->cpu_flag == 0)
                own = g_mjgamechr[i];
        if (own && offered && count_after < 0 && g_ser_game && g_ser_game->mst != 134)
            count_after = own->team->tumo_sel[TUMO_SEL_COUNT];
        g_BtnTrigger = g_BtnRepeat = 0;
        if (!g_selwin && !used && own && own->pks_view == 145 && own->sute_sel >= 0) {
            g_BtnTrigger = BTN_CANCEL;  // the hand cursor opens the turn window
            return;
        }
        if (g_selwin && g_selwin->kind == SELWIN_K_TURN && !used) {
            for (int i = 0; i < g_selwin->cnt; ++i) {
                const selwin_item& it = g_selwin->item[i];
                if (it.cls == SELWIN_WAZA && it.waza && it.waza->waza_id == CHOSEN_DRAW &&
                    it.state == SELWIN_ST_OK) {
                    used = true;
                    selwin_hover_set(g_selwin, i);
                    g_BtnTrigger = BTN_DECIDE;
                    return;
                }
            }
        }
        if (g_selwin && g_selwin->kind == SELWIN_K_TUMO && !offered) {
            offered = true;
            count_at_choice = own ? own->team->tumo_sel[TUMO_SEL_COUNT] : -1;
            selwin_hover_set(g_selwin, g_selwin->cnt - 1);
            g_BtnTrigger = BTN_DECIDE;
            return;
        }
        player.act();
    };
    const mjsim_match m = mjsim_play(o, 2, 11, &hooks);
    para2_unload();
    EXPECT_TRUE(m.ok) << m.error;
    ASSERT_TRUE(used) << "the skill was never usable at a turn window";
    ASSERT_TRUE(offered) << "the draw choice never opened";
    EXPECT_EQ(count_at_choice, 1);
    EXPECT_EQ(count_after, 0) << "the choice is spent";
}

}  // namespace
