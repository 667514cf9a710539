// Whole seeded matches with the player's team answered by a scripted
// player through the table's windows: every decision the referee asks of
// the player's seat opens its window or cursor and the match plays to its
// end without the computer deciding for the player.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/hit.h"
#include "mahjong/cpu_sute.h"
#include "match/mj_main.h"
#include "match/mjgamechr.h"
#include "match/seat_human.h"
#include "match/ser_mng.h"
#include "platform/input_words.h"
#include "table/selwin.h"
#include "tools/lib/mjsim.h"

namespace {

// The scripted player: wins when it may, declares riichi, calls what it is
// offered, and otherwise discards the drawn tile.
struct scripted_player {
    std::set<int> kinds_seen;
    std::set<int> chosen;  // the commands chosen
    int decisions = 0;
    int calls_left = 2;    // calls spoil riichi: only the first few

    static int item_of(int id)
    {
        for (int i = 0; i < g_selwin->cnt; ++i)
            if (g_selwin->item[i].cls == SELWIN_COM && g_selwin->item[i].id == id &&
                g_selwin->item[i].state == SELWIN_ST_OK)
                return i;
        return -1;
    }

    // Sets this frame's input words for the next frame of the match.
    void act()
    {
        g_BtnTrigger = 0;
        g_BtnRepeat = 0;
        if (!g_selwin) {
            // the draw prompt and the hand cursor: the computer's pick of
            // the discard, so that the hand gets somewhere
            for (int i = 0; i < g_mjgamechr_cnt; ++i) {
                mjgamechr* a = g_mjgamechr[i];
                if (a && a->team && a->team->cpu_flag == 0 && a->team->pks == 145 && a->sute_sel >= 0 &&
                    a->seat && !a->seat->riti_req) {
                    const int slot = cpu_sute(a);
                    if (slot >= 0)
                        a->sute_sel = slot;
                }
            }
            g_BtnTrigger = BTN_DECIDE;
            return;
        }
        ++decisions;
        kinds_seen.insert(g_selwin->kind);
        int pick = -1;
        switch (g_selwin->kind) {
        case SELWIN_K_HAIPAI: pick = item_of(MJCOM_HAIPAI); break;
        case SELWIN_K_TURN:
            for (int id : {MJCOM_TUMO, MJCOM_KAN, MJCOM_RITI})
                if (pick < 0)
                    pick = item_of(id);
            break;
        case SELWIN_K_RON:
            pick = item_of(MJCOM_RON);
            for (int id : {MJCOM_PON, MJCOM_CHI, MJCOM_KAN})
                if (pick < 0 && calls_left > 0)
                    pick = item_of(id);
            if (pick >= 0 && g_selwin->item[pick].id != MJCOM_RON)
                --calls_left;
            break;
        case SELWIN_K_TYANKAN: pick = item_of(MJCOM_TYANKAN); break;
        case SELWIN_K_NAKI:
            if (g_selwin->naki_hit && g_selwin->naki_hit->count > 0) {
                g_selwin->naki_hit->current = 0;
                g_BtnTrigger = BTN_DECIDE;
                return;
            }
            break;
        default: break;
        }
        if (pick < 0) {
            g_BtnTrigger = BTN_CANCEL;
            return;
        }
        chosen.insert(g_selwin->item[pick].id);
        selwin_hover_set(g_selwin, pick);
        g_BtnTrigger = BTN_DECIDE;
    }
};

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
    const mjsim_match m = mjsim_play(o, seats, 11, &hooks);
    EXPECT_TRUE(m.ok) << m.error;
    EXPECT_TRUE(m.end_state == 421 || m.end_state == 422) << m.end_state;
    EXPECT_FALSE(computer_decided_for_player);
    EXPECT_GT(player.decisions, 0);
    // this seed reaches each of these at both tables
    for (int kind : {SELWIN_K_HAIPAI, SELWIN_K_TURN, SELWIN_K_RON, SELWIN_K_NAKI})
        EXPECT_TRUE(player.kinds_seen.count(kind)) << "window kind " << kind;
    for (int id : {MJCOM_HAIPAI, MJCOM_RITI, MJCOM_TUMO})
        EXPECT_TRUE(player.chosen.count(id)) << "command " << id;
    EXPECT_TRUE(player.chosen.count(MJCOM_CHI) || player.chosen.count(MJCOM_PON)) << "a call";
    EXPECT_TRUE(states.count(421) || states.count(422)) << "the match end";
}

INSTANTIATE_TEST_SUITE_P(Seats, PlayedMatch, ::testing::Values(2, 4));

}  // namespace
