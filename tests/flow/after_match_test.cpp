// The screens after a match: the four-player result's rows by place and its
// steps back to the menus, and mode 13's choice of the follow-up event by
// the talk setting and its road through an ending.
#include "flow/keka_scr.h"

#include "flow/content.h"
#include "flow/keka.h"

#include "app/bgm.h"
#include "app/fade.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "demo_save_fixture.h"
#include "flow/menu_modes.h"
#include "flow/menu_shell.h"
#include "flow/roster.h"
#include "flow/scene.h"
#include "platform/input_words.h"

#include <vector>

namespace {

class AfterMatchTest : public DemoSaveTest {
protected:
    void SetUp() override
    {
        DemoSaveTest::SetUp();
        spr_clear_all();
        tex_clear_all();
        rend_clear_all();
        fade_init();
        sys_file_defaults_fill(sys_file);
        save_rec->content_a = 1;
        save_rec->lead = 40;
        menu_mode = MENU_KEKA;
        scene_no = SCENE_MENU;
        g_BtnTrigger = 0;
    }
    void TearDown() override
    {
        keka_exit();
        hcg_exit();
        g_BtnTrigger = 0;
        fade_free();
        spr_free_all();
        tex_free_all();
        DemoSaveTest::TearDown();
    }
};

struct row_place {
    int x, y, seat, rank;
};

}  // namespace

// The talk before a rematch follows the result: after a loss the opponent
// is still unbeaten and the first talk plays again; after a win the second.
TEST_F(AfterMatchTest, ARematchTalkFollowsTheResult)
{
    const int opponent = 16, first = talk_evt_get(0, opponent), second = talk_evt_get(1, opponent);
    ASSERT_GT(first, 0);
    ASSERT_NE(first, second);
    save_rec->last_teki = opponent;
    save_rec->talk_set = 0;
    EXPECT_EQ(teki_evt_get(40, opponent), first) << "the first meeting";
    const struct {
        const char* result;
        uint32_t won, lost;
        int talk;
    } steps[] = {{"lost", 0, 1, first}, {"lost again", 0, 1, first}, {"won", 1, 0, second}, {"lost after a win", 0, 1, second}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.result);
        save_rec->match_won = s.won;
        save_rec->match_lost = s.lost;
        keka_apply();
        EXPECT_EQ(save_rec->match_won | save_rec->match_lost, 0u) << "the result is taken once";
        EXPECT_EQ(teki_evt_get(40, opponent), s.talk);
    }
}

TEST_F(AfterMatchTest, RowsStandByPlaceAndTiesFollowSeatOrder)
{
    const struct {
        const char* name;
        int rank[4];  // by seat
        std::vector<row_place> rows;
        bool no_result = false;
    } cases[] = {
        {"one seat per place", {1, 3, 0, 2}, {{32, 80, 2, 0}, {196, 240, 0, 1}, {360, 400, 3, 2}, {524, 560, 1, 3}}},
        {"two seats share second", {0, 1, 1, 3}, {{32, 80, 0, 0}, {196, 240, 1, 1}, {360, 240, 2, 1}, {524, 560, 3, 3}}},
        {"ranks outside the places", {0, 7, -1, 1}, {{32, 80, 0, 0}, {196, 240, 3, 1}}},
        // A save that never played a four-player match: no seat holds a
        // character, and no row (no face, balloon or plate) is shown.
        {"no four-player result", {0, 0, 0, 0}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int s = 0; s < 4; ++s) {
            save_rec->final_rank[s] = c.rank[s];
            save_rec->p4_chr[s] = c.no_result ? 0 : 3;
        }
        p4_result_pending = 1;
        keka_init();
        ASSERT_NE(keka_ctx, nullptr);
        EXPECT_EQ(p4_result_pending, 0);
        ASSERT_EQ(keka_ctx->rows, int(c.rows.size()));
        for (size_t k = 0; k < c.rows.size(); ++k) {
            const keka_row& r = keka_ctx->row[k];
            EXPECT_EQ(r.x, c.rows[k].x) << k;
            EXPECT_EQ(r.y, c.rows[k].y) << k;
            EXPECT_EQ(r.seat, c.rows[k].seat) << k;
            EXPECT_EQ(r.rank, c.rows[k].rank) << k;
        }
        keka_exit();
    }
}

TEST_F(AfterMatchTest, PlacesSpeakTheirLineTypes)
{
    EXPECT_EQ(keka_line_type(0), 29);
    EXPECT_EQ(keka_line_type(1), 30);
    EXPECT_EQ(keka_line_type(2), 30);  // third speaks as second
    EXPECT_EQ(keka_line_type(3), 32);
}

TEST_F(AfterMatchTest, VoicelessRowsComeOneAFrameThenDecideLeavesForModeTen)
{
    for (int s = 0; s < 4; ++s) {
        save_rec->final_rank[s] = s;
        save_rec->p4_chr[s] = 3;
    }
    sys_file.voice_on = 0;  // no row has a voice
    keka_init();
    int frames = 0;
    for (; frames < 20 && keka_st != 20; ++frames)
        keka_main();
    EXPECT_EQ(keka_ctx->next, 4);
    EXPECT_EQ(frames, 9);  // row, move on, four times; then the wait
    for (const keka_row& r : keka_ctx->row) {
        ASSERT_NE(r.plate, nullptr);
        EXPECT_EQ(r.plate->v, 128 * r.rank);
        EXPECT_FALSE(r.hilite->visible);
        // The demo save's data holds no plate, balloon or face: a missing
        // picture shows as nothing, never as a plain white square.
        EXPECT_EQ(r.plate->visible, keka_ctx->rank_tex ? 1 : 0);
        EXPECT_EQ(r.face->visible, r.face_tex ? 1 : 0);
        EXPECT_EQ(r.balloon->visible, r.balloon_tex ? 1 : 0);
    }
    keka_main();
    EXPECT_EQ(keka_st, 20);  // waits for decide
    g_BtnTrigger = BTN_DECIDE;
    keka_main();
    g_BtnTrigger = 0;
    EXPECT_EQ(keka_st, 1000);
    keka_main();
    EXPECT_EQ(scene_no, SCENE_FADE_WAIT);
    fade_state.done = 1;
    scene_no = SCENE_MENU;
    keka_main();
    EXPECT_EQ(menu_mode, MENU_ENTER);
    EXPECT_EQ(keka_ctx, nullptr);
    EXPECT_EQ(menu_enter_st, 0);
}

// What the screen shows is asked for ahead when the match ends: every
// picture its rows load (the plates, each seat's balloon and lit balloon,
// each face) is one asked for, so that the rows find them loaded; with no
// result pending nothing is asked.
TEST_F(AfterMatchTest, TheRowsPicturesAreAskedForAheadOfTheScreen)
{
    for (const bool pending : {true, false}) {
        SCOPED_TRACE(pending ? "a result pending" : "none pending");
        for (int s = 0; s < 4; ++s) {
            save_rec->final_rank[s] = 3 - s;
            save_rec->p4_chr[s] = 1 + s;
        }
        sys_file.voice_on = 0;
        tex_ahead_release();
        p4_result_pending = pending ? 1 : 0;
        keka_ahead();
        const int asked = tex_ahead_waiting();
        if (!pending) {
            EXPECT_EQ(asked, 0);
            continue;
        }
        keka_init();
        for (int frames = 0; frames < 20 && keka_st != 20; ++frames)
            keka_main();
        ASSERT_EQ(keka_ctx->rows, 4);
        // Each picture asked for was taken by the rows' loads; what stays
        // asked is the line's glyph sheets, drawn by the text pass.
        EXPECT_EQ(asked - tex_ahead_waiting(), 1 + 4 * 3);
        keka_exit();
    }
}

// ---- mode 13 ----------------------------------------------------------------

namespace {

class HcgTest : public AfterMatchTest {
protected:
    void SetUp() override
    {
        AfterMatchTest::SetUp();
        menu_mode = MENU_HCG;
        hcg_st = 0;
    }
    // Frames of mode 13 until it hands over to mode 10.
    int play(int watchdog = 200)
    {
        int frames = 0;
        for (; frames < watchdog && menu_mode == MENU_HCG; ++frames) {
            // Decide cuts a staff roll short.
            g_BtnTrigger = hcg_st == 201 || hcg_st == 221 ? BTN_DECIDE : 0;
            hcg_main();
        }
        g_BtnTrigger = 0;
        return frames;
    }
    void story(int chr, int step)
    {
        save_rec->evt_pending[0] = 1;
        save_rec->evt_pending[1] = uint32_t(chr);
        save_rec->evt_pending[2] = uint32_t(step);
    }
};

}  // namespace

TEST_F(HcgTest, TheTalkSettingChoosesTheEvent)
{
    // Row (3, 1) of the follow-up table holds the events 404 and 405.
    const struct {
        int talk;
        bool first_seen;
        int played;
    } cases[] = {{0, false, 404}, {0, true, 405}, {1, true, 404}, {2, false, 405}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.talk << " " << c.first_seen);
        std::memset(save_rec->evt_seen, 0, sizeof save_rec->evt_seen);
        std::memset(sys_file.event_seen, 0, sizeof sys_file.event_seen);
        save_rec->evt_seen[404] = c.first_seen;
        save_rec->talk_set = uint32_t(c.talk);
        story(3, 1);
        menu_mode = MENU_HCG;
        hcg_st = 0;
        hcg_main();  // the font
        hcg_main();  // the event starts, with its music
        EXPECT_STREQ(bgm_name, "tav_cgview.ogg");
        EXPECT_LT(play(), 200);
        EXPECT_EQ(menu_mode, MENU_ENTER);
        EXPECT_EQ(save_rec->evt_seen[c.played], 1);
        EXPECT_EQ(sys_file.event_seen[c.played], 1);
        EXPECT_EQ(sys_file.cg_seen[3][1], 1);
        EXPECT_EQ(save_rec->evt_pending[0], 0u);
    }
}

TEST_F(HcgTest, EachEndingPlaysItsRollThenItsFollowUp)
{
    // Ending 1 is followed by row (38, 2), ending 2 by (213, 2): always
    // their first event.
    const struct {
        int ending;
        int mark, seen, follow_up;
    } cases[] = {{1, 693, 753, 540}, {2, 766, 774, 526}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ending);
        std::memset(save_rec->evt_seen, 0, sizeof save_rec->evt_seen);
        std::memset(save_rec->prog_flag, 0, sizeof save_rec->prog_flag);
        save_rec->talk_set = 2;  // would pick the second event of a match's row
        story(3, 1);
        save_rec->info_slot[(28072 - 28024) / 4] = uint32_t(c.ending);
        menu_mode = MENU_HCG;
        hcg_st = 0;
        EXPECT_LT(play(), 200);
        EXPECT_EQ(menu_mode, MENU_ENTER);
        EXPECT_EQ(save_rec->prog_flag[c.mark - 688], 2);
        EXPECT_EQ(save_rec->prog_flag[c.seen - 688], 1);
        EXPECT_EQ(save_rec->info_slot[(28072 - 28024) / 4], 0u);
        EXPECT_EQ(save_rec->evt_pending[0], 0u);
        EXPECT_EQ(save_rec->evt_seen[405], 1);  // the match's follow-up first
        EXPECT_EQ(save_rec->evt_seen[c.follow_up], 1);
        EXPECT_EQ(save_rec->evt_seen[c.follow_up + 1], 0);
    }
}

TEST_F(HcgTest, NoRowPlaysNothingAndGoesOn)
{
    story(7, 9);
    EXPECT_LT(play(), 10);
    EXPECT_EQ(menu_mode, MENU_ENTER);
    EXPECT_EQ(save_rec->evt_pending[0], 0u);
}
