// The table's presentations of a hand in play: the deal, draws, discards and
// riichi, the call-avoided notice, the skill displays (their final hands
// against the shared state-changing step, the battle-log line shown once, the
// short display of every kind) and the way out of a win.
#include "table/present.h"

#include "app/fade.h"
#include "app/game_main.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/sys_mes.h"
#include "app/tex.h"
#include "mahjong/ru3_sys.h"
#include "match/mj_main.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "platform/input_words.h"
#include "table/hud.h"
#include "table/serifu.h"
#include "table/table_services.h"
#include "table/table_state.h"
#include "table/talk_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

// Team i gets the id TEAM_ID0 + i. The event words name a team by this id and not by its index.
constexpr int32_t TEAM_ID0 = 3840;

class HandPresentTest : public ::testing::Test {
protected:
    // Room for four, although SetUp seats two: the skill display test seats two and then four.
    std::unique_ptr<mjbtlteam[]> teams = std::make_unique<mjbtlteam[]>(4);
    mjgamechr actors[4] = {};
    int open_count = 0;  // times the info window opened

    void SetUp() override
    {
        spr_clear_all();
        tex_clear_all();
        rend_clear_all();
        hud_reset();
        present_reset();
        table_talk_reset();
        talk_info_reset();
        fade_init();
        std::memset(&sys_file, 0, sizeof sys_file);
        // At this rate a frame is worth 16 units of waiting time, which the expected frame counts
        // below are worked out from.
        game_frame_fps = 60;
        g_BtnTrigger = 0;
        g_mj.set = mj_setting{};
        ru3_sys_alloc();
        ru3_sys_init(1);
        g_mj_client_sys = ru3_sys_cur;
        // Seated last, since the actors point into the seats of the state created above.
        seat_up(2);
    }
    void TearDown() override
    {
        talk_info_draw_off();
        serifu_all_off();
        // The list goes before the state, because its actors hold pointers to the seats that are
        // freed with it.
        mjgamechr_list_clear();
        g_BtnTrigger = 0;
        g_mj_client_sys = nullptr;
        while (ru3_sys_stack.depth > 0)
            ru3_sys_pop();
        if (ru3_sys_cur)
            ru3_sys_free();
    }
    // n actors, each a team of one member owning one skill.
    void seat_up(int n)
    {
        // The list is emptied first so that a test can call this again with another number of
        // seats. The teams are zeroed too, so the skill and the battle-log line have to be set
        // again afterwards.
        mjgamechr_list_clear();
        for (int i = 0; i < n; ++i) {
            std::memset(&teams[i], 0, sizeof teams[i]);
            teams[i].team_id = uint32_t(TEAM_ID0 + i);
            teams[i].member_count = 1;
            btl_member& m = teams[i].member[0];
            // Member, team and skill ids differ from actor to actor, and the skill carries the ids
            // of its owner. A reference made of these three numbers therefore fits one skill only.
            m.member_id = 100 + i;
            m.chr_id = 40;
            std::snprintf(m.name, sizeof m.name, "%s", i == 0 ? "Aoi" : "Ben");
            m.waza[0].in_use = 1;
            m.waza[0].member_id = m.member_id;
            m.waza[0].team_id = TEAM_ID0 + i;
            m.waza[0].uniq_id = 500 + i;
            actors[i] = {};
            actors[i].team = &teams[i];
            actors[i].seat = &ru3_sys_cur->seat[i];
            ASSERT_TRUE(mjgamechr_list_add(&actors[i]));
        }
    }
    waza_rec& skill(int i) { return teams[i].member[0].waza[0]; }
    // The skill of actor i in play (and its battle-log outcome, 0 none).
    void in_play(int i, int16_t kind, int16_t type, uint32_t outcome, const char* line = "")
    {
        // An outcome of 0 leaves the log marked as not shown, but the text is written in either
        // case.
        skill(i).kind = kind;
        skill(i).kouka_type = type;
        teams[i].log.shown = outcome ? 1 : 0;
        teams[i].log.result = outcome;
        std::snprintf(teams[i].log.text, sizeof teams[i].log.text, "%s", line);
        // The reference is a flag followed by team, member and skill id. The flag at 0 means that
        // no skill is in play, which a later test uses.
        int32_t* ref = g_mj_client_sys->waza_ev.a;
        ref[0] = 1;
        ref[1] = TEAM_ID0 + i;
        ref[2] = skill(i).member_id;
        ref[3] = skill(i).uniq_id;
    }
    // Frames until the handler finishes (decide pressed every press_every
    // frames, 0 never), -1 past limit; counts the info window's openings.
    int run(const std::function<int32_t(int32_t)>& handler, int limit, int press_every = 0)
    {
        open_count = 0;
        // Starts from the present state, so a window already open isn't counted; what counts is
        // the change from closed to open.
        int was_open = g_talk_info.open;
        for (int f = 1; f <= limit; ++f) {
            g_BtnTrigger = press_every && f % press_every == 0 ? BTN_DECIDE : 0;
            // Set again before every call, so a handler that waits for a fade never stays in it. A
            // test about the fade has to call its handler directly.
            fade_state.done = 1;
            const int32_t done = handler(f == 1 ? 1 : 0);
            // Checked before the return, so a window opened on the last frame is still counted.
            if (g_talk_info.open && !was_open)
                ++open_count;
            was_open = g_talk_info.open;
            if (done)
                return f;
        }
        return -1;
    }
};

// --- the skill displays ------------------------------------------------------

const uint8_t before_a[14] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 11, 12, 13, 14, 15};
// The four sets of tiles differ in nearly every slot, so the final hand tells which of them a
// display copied. The last slot is 15, 35, 25 or 7 depending on the source.
const uint8_t before_c[14] = {29, 28, 27, 26, 25, 24, 23, 22, 21, 31, 32, 33, 34, 35};
const uint8_t after_c[14] = {19, 18, 17, 16, 15, 14, 13, 12, 11, 21, 22, 23, 24, 25};
const uint8_t start_hand[14] = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7};

struct kouka_case {
    int16_t kind, type;
    uint32_t outcome;
};
// A kind appears again with other outcomes because a guarded or nullified skill may leave other
// hands than one that worked. The type is given for kind 1 and is 0 for the rest.
const kouka_case kouka_cases[] = {
    {12, 0, 0}, {13, 0, 0}, {8, 0, WAZA_LOG_APPLIED}, {8, 0, WAZA_LOG_NULLIFIED}, {9, 0, 0},
    {9, 0, WAZA_LOG_GUARDED}, {9, 0, WAZA_LOG_NULLIFIED}, {10, 0, WAZA_LOG_GUARDED}, {10, 0, WAZA_LOG_NULLIFIED},
    {27, 0, 0}, {1, 89, 0}, {1, 155, 0}, {1, 90, 0}, {1, 65, 0}, {1, 65, WAZA_LOG_NO_EFFECT}, {1, 71, 0},
    {1, 160, 0}, {1, 160, WAZA_LOG_NULLIFIED}, {12, 0, WAZA_LOG_UNUSABLE}, {1, 3, 0}, {17, 0, 0},
};

class KoukaTest : public HandPresentTest {
protected:
    void hands_set()
    {
        for (int i = 0; i < g_mjgamechr_cnt; ++i) {
            seat_rec* s = actors[i].seat;
            // The whole array is cleared, not just the 14 tiles, since the test compares 16 bytes.
            std::memset(s->hai, 0, sizeof s->hai);
            std::memcpy(s->hai, start_hand, 14);
            std::memcpy(s->hai_sub, before_a, 14);
            std::memcpy(s->reserved172, before_c, 14);
            std::memcpy(s->hai_after, after_c, 14);
            std::memset(s->slot_mark, 0, sizeof s->slot_mark);
            // Two marked slots out of fourteen let a display that changes marked tiles be told
            // from one that changes the whole hand.
            s->slot_mark[2] = s->slot_mark[5] = 1;
        }
    }
};

TEST_F(KoukaTest, TheDisplayLeavesTheHandsTheHeadlessStepWrites)
{
    for (int seats : {2, 4}) {
        for (const kouka_case& c : kouka_cases) {
            SCOPED_TRACE(std::to_string(seats) + " seats, kind " + std::to_string(c.kind) + " type " +
                         std::to_string(c.type) + " outcome " + std::to_string(c.outcome));
            seat_up(seats);
            // Has to follow seat_up, which zeroes the teams and with them the skill's kind and the
            // log line.
            in_play(0, c.kind, c.type, c.outcome, "The line");
            hands_set();
            // The headless step supplies the expected hands, so the table of cases needs none
            // written out. The hands are set again afterwards so that the display starts from the
            // same tiles.
            waza_kouka_apply();
            uint8_t want[4][16];
            for (int i = 0; i < seats; ++i)
                std::memcpy(want[i], actors[i].seat->hai, 16);
            hands_set();
            present_reset();
            // Decide on every third frame cuts the waits short; the hands have to come out right
            // even so.
            EXPECT_GT(run(waza_kouka_mng_draw, 2000, 3), 0);
            for (int i = 0; i < seats; ++i)
                EXPECT_EQ(std::memcmp(want[i], actors[i].seat->hai, 16), 0) << "seat " << i;
            EXPECT_EQ(open_count, 1);  // the battle-log line, once
            EXPECT_FALSE(g_talk_info.open);
            EXPECT_EQ(serifu_busy(), 0);
        }
    }
}

TEST_F(KoukaTest, TheLineWaitsItsTimeOrTheAutomaticWait)
{
    struct tcase {
        const char* name;
        uint8_t auto_on;
        uint32_t wait;  // 1/60 s
        int done;       // frame the display finishes on
        int opened;
    };
    // frame 1 picks the branch, frame 2 opens the line: 2880 units are 180
    // frames, the handler finishes the frame after the one that closes it.
    const tcase cases[] = {
        {"own time", 0, 0, 2 + 180 + 1, 1},
        {"automatic wait of 30", 1, 30, 2 + 30 + 1, 1},
        {"automatic wait of 0", 1, 0, 3, 0},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        // With the switch off the time is not used and the line keeps its own 2880 units. With it
        // on, 30 closes the line after 30 frames, finishing on frame 33, and 0 means that it isn't
        // opened at all.
        sys_file.disp_time_on[2] = c.auto_on;
        sys_file.disp_time[2] = c.wait;
        in_play(0, 1, 3, WAZA_LOG_APPLIED, "The line");
        EXPECT_EQ(run(waza_kouka_mng_draw, 1000), c.done);
        EXPECT_EQ(open_count, c.opened);
    }
}

TEST_F(KoukaTest, AnEmptyLineOrNoSkillFinishesWithoutWaiting)
{
    // The skill worked, but without text there is nothing to open.
    in_play(0, 1, 3, WAZA_LOG_APPLIED, "");
    EXPECT_LE(run(waza_kouka_mng_draw, 10), 3);
    EXPECT_EQ(open_count, 0);
    // Clearing the flag alone is enough to take the skill out of play; the ids behind it stay as
    // they were.
    g_mj_client_sys->waza_ev.a[0] = 0;
    EXPECT_LE(run(waza_kouka_mng_draw, 10), 3);
    EXPECT_EQ(run(waza_kouka_mng_draw2, 10), 2);
    EXPECT_EQ(open_count, 0);
}

TEST_F(KoukaTest, OtherHandEmptiesTileByTileLeavingSlotThirteen)
{
    in_play(0, 9, 0, WAZA_LOG_APPLIED, "The line");
    hands_set();
    // Every slot of the opponent is marked, so the whole hand is due to go and the thirteenth slot
    // stays by the display's own rule, not for want of a mark.
    std::memset(actors[1].seat->slot_mark, 1, 14);
    ASSERT_EQ(waza_kouka_mng_draw(1), 0);
    int f = 0;
    // The loop counts the calls after the first one until the display moves on to step 410. The
    // limit of 200 stops a display that never gets there.
    while (g_present.step != 410 && ++f < 200)
        waza_kouka_mng_draw(0);
    EXPECT_EQ(f, 1 + 13 * 2);  // the before-copy, then two frames a tile
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(actors[1].seat->hai[i], 0) << i;
    // 15 comes from before_a; the starting hand had 7 there. So the earlier hand was copied in
    // before the tiles began to go.
    EXPECT_EQ(actors[1].seat->hai[13], before_a[13]);
}

TEST_F(KoukaTest, ShortDisplayShowsTheLineForEveryKind)
{
    // the hand-changing kinds have no display of their own in the short form:
    // their line is shown and the display finishes, the hands untouched
    for (int16_t kind : {6, 8, 9, 10, 12, 27, 1}) {
        SCOPED_TRACE(kind);
        in_play(0, kind, 0, WAZA_LOG_APPLIED, "The line");
        hands_set();
        // Decide on every second frame ends the line early, so the loop over seven kinds stays
        // well within its limit.
        EXPECT_GT(run(waza_kouka_mng_draw2, 500, 2), 0);
        EXPECT_EQ(open_count, 1);
        EXPECT_EQ(std::memcmp(actors[0].seat->hai, start_hand, 14), 0);
        EXPECT_EQ(std::memcmp(actors[1].seat->hai, start_hand, 14), 0);
    }
}

TEST_F(KoukaTest, AStruckSeatSpeaksItsHitLine)
{
    // The struck seat is read from agari_no and turned into an actor through seki_map. The skill
    // belongs to actor 0, so a line from actor 1 shows that the one who is hit speaks, not the
    // user.
    g_mj_client_sys->agari_no = 1;
    g_mj_client_sys->seki_map[1] = 1;
    in_play(0, 17, 0, WAZA_LOG_APPLIED, "");
    ASSERT_EQ(waza_kouka_mng_draw(1), 0);
    ASSERT_EQ(waza_kouka_mng_draw(0), 0);
    ASSERT_NE(g_serifu_cur, nullptr);
    EXPECT_EQ(g_serifu_cur->owner, &actors[1]);
    EXPECT_EQ(g_serifu_cur->type, SERIFU_TYPE_HIT);
}

// --- the deal, draws and discards --------------------------------------------

TEST_F(HandPresentTest, DealShowsTheHandsThenFaceDownThenSorted)
{
    // Thirteen different values out of order, so an unsorted hand can't pass the check below by
    // chance.
    const uint8_t dealt[13] = {9, 3, 7, 1, 5, 2, 8, 4, 6, 13, 12, 11, 10};
    for (int i = 0; i < 2; ++i)
        std::memcpy(actors[i].seat->hai, dealt, 13);
    // two pauses of 320 units (20 frames each), then the dora, then done
    EXPECT_EQ(run(kubari_st_ctrl, 200), 1 + 20 + 20 + 2);
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 12; ++k)
            EXPECT_LE(actors[i].seat->hai[k], actors[i].seat->hai[k + 1]);
    // SetUp resets the HUD, so both displays were switched on by the deal.
    EXPECT_EQ(g_hud.dora_on, 1);
    EXPECT_EQ(g_hud.nokori_on, 1);
}

TEST_F(HandPresentTest, DrawFinishesNextFrameAndClosesTheEndedEffectsNotice)
{
    EXPECT_EQ(run(tumo_draw_ctrl, 10), 2);
    // With ended effects on the team and their notice open, the draw takes one frame more and
    // closes the notice itself.
    teams[0].member[0].kouka_end_count = 2;
    sys_mes_open();
    EXPECT_EQ(run(tumo_draw_ctrl, 10), 3);
    EXPECT_EQ(sys_mes.open, 0);
}

TEST_F(HandPresentTest, DiscardFinishesAtOnceUnlessSomethingIsShown)
{
    // The second argument tells the discards apart: 0 is a plain one, 1 the riichi declaration and
    // 2 the reaction to it.
    EXPECT_EQ(run([](int32_t i) { return sute_draw_ctrl(i, 0); }, 100), 1);
    // a resolved skill: done on the second frame, no pause
    int32_t* done = g_mj_client_sys->waza_ev.c;
    done[0] = 1;
    // The resolved skill is named by the same four words as the one in play, in a reference of its
    // own.
    done[1] = TEAM_ID0;
    done[2] = skill(0).member_id;
    done[3] = skill(0).uniq_id;
    EXPECT_EQ(run([](int32_t i) { return sute_draw_ctrl(i, 0); }, 100), 2);
    // Cleared so that the next case is decided by the match mode alone.
    done[0] = 0;
    // the guarding match: the message for 640 units, left open
    g_mj.set.match_mode = 5;
    // 640 units at 16 a frame are 40 frames, with one frame to open the message and one to finish.
    EXPECT_EQ(run([](int32_t i) { return sute_draw_ctrl(i, 0); }, 100), 1 + 40 + 1);
    EXPECT_EQ(sys_mes.open, 1);
    // The handler leaves the message open and TearDown doesn't close it, so the test does.
    sys_mes_close();
}

TEST_F(HandPresentTest, RiichiReactionLineByTheDeclarersTurn)
{
    struct tcase {
        int turn_cnt, type;
    };
    // The change lies between a turn count of 6 and 7. Actor 0 is the declarer through turn and
    // seki_map, and the reaction comes from the other actor.
    const tcase cases[] = {{0, 13}, {6, 13}, {7, 14}, {12, 14}};
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.turn_cnt);
        g_mj_client_sys->turn = 0;
        g_mj_client_sys->seki_map[0] = 0;
        actors[0].seat->turn_cnt = uint8_t(c.turn_cnt);
        ASSERT_EQ(sute_draw_ctrl(1, 2), 0);
        ASSERT_NE(g_serifu_cur, nullptr);
        EXPECT_EQ(g_serifu_cur->owner, &actors[1]);
        EXPECT_EQ(g_serifu_cur->type, c.type);
        // Removes the line so that the next case can't pass on the one still showing.
        serifu_all_off();
    }
    // the declaration itself: the declarer's type 0 line
    ASSERT_EQ(sute_draw_ctrl(1, 1), 0);
    ASSERT_NE(g_serifu_cur, nullptr);
    EXPECT_EQ(g_serifu_cur->owner, &actors[0]);
    EXPECT_EQ(g_serifu_cur->type, 0);
}

TEST(TumoWinLine, TheIppatsuLineNeedsTheFirstDrawAndTheIppatsuStanding)
{
    struct tcase {
        int riti_turn, turn_cnt, ippatsu, type;
    };
    // The turn count has to be exactly the riichi turn plus one: 3 and 4 fit, 3 and 5 are too
    // late, and 3 and 3 is the riichi turn itself. Either condition failing gives the ordinary
    // line, type 5, and so does a missing seat.
    const tcase cases[] = {
        {3, 4, 1, 1},  // the draw right after the riichi
        {3, 4, 0, 5},  // a call in between ended the ippatsu
        {3, 5, 1, 5},  // a later draw
        {3, 3, 1, 5},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.turn_cnt * 10 + c.ippatsu);
        seat_rec w{};
        w.riti = 1;
        w.riti_turn = int8_t(c.riti_turn);
        w.turn_cnt = uint8_t(c.turn_cnt);
        w.ippatsu = uint8_t(c.ippatsu);
        EXPECT_EQ(tumo_win_line(&w), c.type);
    }
    EXPECT_EQ(tumo_win_line(nullptr), 5);
}

// --- the call-avoided notice ----------------------------------------------------

TEST_F(HandPresentTest, CallAvoidedTextNamesTheOpponentAndTheCall)
{
    struct tcase {
        int members;
        int32_t state;
        const char* text;
    };
    // The name is that of the team's first member, and 達 is added when the team has more than one.
    // A state that matches none of the calls is still given a text, with ？？？ in place of the call.
    const tcase cases[] = {
        {1, 274, "BenはCRチーを回避した！！"},  {2, 300, "Ben達はCRポンを回避した！！"},
        {1, 326, "BenはCRカンを回避した！！"},  {1, 355, "BenはCRロンを回避した！！"},
        {1, 999, "BenはCR？？？を回避した！！"},
    };
    for (const tcase& c : cases) {
        teams[1].member_count = c.members;
        char out[512];
        naki_kaihi_text(out, sizeof out, &teams[1], c.state);
        EXPECT_EQ(std::string(out), c.text);
    }
}

TEST_F(HandPresentTest, CallAvoidedNoticeWaitsForDecideWhateverTheOptions)
{
    // The automatic wait is on with a time of 0, which keeps a skill's line from opening at all.
    // The notice has to ignore it and stay for all 3000 frames.
    sys_file.disp_time_on[2] = 1;
    sys_file.menu_auto_call[0] = 1;
    g_mj_client_sys->waza_ev.d[0] = 1;
    g_mj_client_sys->waza_ev.d[1] = TEAM_ID0;
    auto handler = [](int32_t i) { return naki_kaihi_ctrl(i, 300); };
    EXPECT_EQ(run(handler, 3000), -1);
    present_reset();
    // The unfinished run left the window open, and run counts changes from closed to open, so it
    // is closed before the second run.
    talk_info_draw_off();
    // The first press comes on frame 50 and the handler finishes on the frame after it.
    EXPECT_EQ(run(handler, 3000, 50), 51);
    EXPECT_EQ(open_count, 1);
    EXPECT_FALSE(g_talk_info.open);
}

// --- short handlers ---------------------------------------------------------------

TEST_F(HandPresentTest, ShortHandlersEndWhenTheirWaitEnds)
{
    EXPECT_EQ(run(end_dead_draw_ctrl, 10), 2);
    EXPECT_EQ(run(waza_serifu_ctrl, 10), 2);  // no skill in play
    // Without a speaker there is nothing to wait for, so it ends on its first frame.
    EXPECT_EQ(run([](int32_t i) { return seat_serifu_ctrl(i, nullptr, 4); }, 10), 1);
    // the way out of a win waits for its fade
    ASSERT_EQ(agari_exit_ctrl(1), 0);
    // Called directly and not through run, which would mark the fade as done on every frame. Once
    // the fade is done the handler takes one more frame before it reports the end.
    fade_state.done = 0;
    EXPECT_EQ(agari_exit_ctrl(0), 0);
    fade_state.done = 1;
    EXPECT_EQ(agari_exit_ctrl(0), 0);
    EXPECT_EQ(agari_exit_ctrl(0), 1);
}

}  // namespace
