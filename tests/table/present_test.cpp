// The table's presentations of the referee's draw states: the round
// announcement and the announcer voices.
#include "table/present.h"

#include "app/game_main.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "app/voice.h"
#include "mahjong/ru3_sys.h"
#include "app/fade.h"
#include "match/mj_main.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "platform/input_words.h"
#include "table/hud.h"
#include "table/table_blk.h"
#include "table/table_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

class PresentTest : public ::testing::Test {
protected:
    voice_ch_t fake_voice = {};

    void SetUp() override
    {
        spr_clear_all();
        tex_clear_all();
        rend_clear_all();
        hud_reset();
        present_reset();
        std::memset(&sys_file, 0, sizeof sys_file);
        game_frame_fps = 60;
        g_BtnTrigger = 0;
        ru3_sys_alloc();
        ru3_sys_init(1);
        g_mj_client_sys = ru3_sys_cur;
    }
    void TearDown() override
    {
        rname_draw_off();
        mjgamechr_list_clear();
        g_BtnTrigger = 0;
        voice_last = nullptr;
        g_mj_client_sys = nullptr;
        while (ru3_sys_stack.depth > 0)
            ru3_sys_pop();
        if (ru3_sys_cur)
            ru3_sys_free();
    }
    // Calls the handler frame by frame (the first with the init flag) and
    // answers the frame it finished on, or -1 within limit frames; press
    // is the frame with a decide press (0 none), voice_end the frame from
    // which the announcement voice counts as started and ended (0 never).
    template <class F>
    int frames_to_end(F handler, int limit, int press = 0, int voice_end = 0)
    {
        for (int f = 1; f <= limit; ++f) {
            g_BtnTrigger = f == press ? BTN_DECIDE : 0;
            if (voice_end && f == voice_end) {
                g_present.voice_on = 1;
                fake_voice.end = 1;
                voice_last = &fake_voice;
            }
            if (handler(f == 1 ? 1 : 0))
                return f;
        }
        return -1;
    }
};

TEST(MjVoice, LabelsNameTheSetAndTheNumber)
{
    struct tcase {
        uint32_t choice;
        int32_t no;
        const char* label;
    };
    const tcase cases[] = {
        {0, 0, "VID_MJ_SYS_01_000"},
        {3, 71, "VID_MJ_SYS_04_071"},
        {1, 89, "VID_MJ_SYS_02_089"},
        {2, 72, "VID_MJ_SYS_03_072"},
    };
    for (const tcase& c : cases) {
        char out[40];
        mj_voice_label(out, int(sizeof out), c.choice, c.no);
        EXPECT_EQ(std::string(out), c.label);
    }
}

TEST(MjVoice, AMissingVoiceIsNotPlayed)
{
    std::memset(&sys_file, 0, sizeof sys_file);
    sys_file.voice_on = 1;
    EXPECT_EQ(mj_voice(9999), 0);
}

TEST(KoykuAnnounce, VoiceAndPlateByRoundAndHand)
{
    struct tcase {
        int32_t bakaze, hand, seats;
        int32_t voice, plate, last;
    };
    const tcase cases[] = {
        {0, 0, 4, 74, 14, 0},  // east 1
        {0, 3, 4, 77, 17, 0},  // east 4
        {1, 0, 4, 78, 18, 0},  // south 1
        {1, 3, 4, 72, 6, 1},   // south 4: the last hand at four seats
        {1, 1, 2, 72, 6, 1},   // south 2: the last hand at two seats
        {1, 1, 4, 79, 19, 0},  // south 2 at four seats is not the last
        {0, 1, 2, 75, 15, 0},  // east 2 at two seats
        {2, 0, 4, 82, 28, 0},  // west 1
        {3, 3, 4, 89, 35, 0},  // north 4
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.bakaze * 100 + c.hand * 10 + c.seats);
        const koyku_announce a = koyku_announce_of(c.bakaze, c.hand, c.seats);
        EXPECT_EQ(a.voice, c.voice);
        EXPECT_EQ(a.plate, c.plate);
        EXPECT_EQ(a.last_hand, c.last);
    }
}

TEST_F(PresentTest, RoundAnnouncementEndsOnTimeDecideOrVoiceEnd)
{
    struct tcase {
        const char* name;
        int press, voice_end;
        int done;  // frame the handler finishes on
    };
    // 1920 units at 16 a frame: the timer is set on frame 1 and runs out on
    // frame 121; the handler finishes on the frame after the one that ends it.
    const tcase cases[] = {
        {"timer", 0, 0, 122},
        {"decide", 5, 0, 6},
        {"decide on the first frame is not seen", 1, 0, 122},
        {"voice end", 0, 30, 31},
        {"decide before the voice ends", 10, 30, 11},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        voice_last = nullptr;
        fake_voice = {};
        EXPECT_EQ(frames_to_end(koyku_st_ctrl, 400, c.press, c.voice_end), c.done);
        EXPECT_EQ(g_hud.plate_frame_tex, nullptr);  // the plate is hidden at the end
    }
}

TEST_F(PresentTest, RoundAnnouncementShowsThePlateWhileItRuns)
{
    g_mj_client_sys->bakaze = 1;
    g_mj_client_sys->oya_no = 1;
    g_mj_client_sys->seat_num = 2;
    ASSERT_EQ(koyku_st_ctrl(1), 0);
    ASSERT_NE(g_hud.plate_cell, nullptr);
    EXPECT_TRUE(g_hud.plate_cell->visible);
    // the last-hand plate is cell 6 of the first column
    EXPECT_EQ(g_hud.plate_cell->u, 0);
    EXPECT_EQ(g_hud.plate_cell->v, 72 * 6);
    EXPECT_EQ(g_present.timer, 1920);
    g_BtnTrigger = BTN_DECIDE;
    EXPECT_EQ(koyku_st_ctrl(0), 0);
    g_BtnTrigger = 0;
    EXPECT_EQ(koyku_st_ctrl(0), 1);
}

TEST_F(PresentTest, RoundAnnouncementWithoutATableFinishesNextFrame)
{
    g_mj_client_sys = nullptr;
    EXPECT_EQ(frames_to_end(koyku_st_ctrl, 10), 2);
}

TEST(TenStep, MovesAHundredAFrameNeverPast)
{
    struct tcase {
        int32_t shown, target, next;
    };
    const tcase cases[] = {{25000, 22000, 24900}, {22000, 25000, 22100}, {22050, 22000, 22000},
                           {21950, 22000, 22000}, {22000, 22000, 22000},  {50, -1000, -50}};
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(ten_step_toward(c.shown, c.target), c.next);
    }
}

class RyuDrawTest : public PresentTest {
protected:
    std::unique_ptr<mjbtlteam[]> teams = std::make_unique<mjbtlteam[]>(2);
    mjgamechr actors[2] = {};

    void SetUp() override
    {
        PresentTest::SetUp();
        fade_init();
        mjgamechr_list_clear();
        for (int i = 0; i < 2; ++i) {
            std::memset(&teams[i], 0, sizeof teams[i]);
            actors[i].team = &teams[i];
            actors[i].seat = &ru3_sys_cur->seat[i];
            mjgamechr_list_add(&actors[i]);
        }
    }
    // Frames the handler spends in each step until it reaches stop (or 2000
    // frames); the fade counts as done at once.
    std::map<int32_t, int> steps_until(int32_t stop, int press_every = 0)
    {
        std::map<int32_t, int> spent;
        for (int f = 1; f <= 2000; ++f) {
            g_BtnTrigger = press_every && f % press_every == 0 ? BTN_DECIDE : 0;
            const int32_t before = f == 1 ? 0 : g_present.step;
            if (before == stop)
                break;
            if (before == 1001)
                fade_state.done = 1;
            ++spent[before];
            if (ryu_draw_ctrl(f == 1 ? 1 : 0)) {
                spent[-2] = f;  // the frame it finished on
                break;
            }
        }
        return spent;
    }
};

TEST_F(RyuDrawTest, ScoresCountInThirtyFramesThenWait960Units)
{
    ru3_sys_cur->seat[0].ten = 25000;
    ru3_sys_cur->seat[0].ten_new = 22000;
    ru3_sys_cur->seat[1].ten = 25000;
    ru3_sys_cur->seat[1].ten_new = 28000;
    ru3_sys_cur->seat[1].tenpai = 1;
    std::map<int32_t, int> spent = steps_until(1000);
    // the drawn-hand call: 1920 units; each seat's plate: 1920 units
    EXPECT_EQ(spent[1], 120);
    EXPECT_EQ(spent[100], 2);
    EXPECT_EQ(spent[101], 240);
    EXPECT_EQ(spent[200], 30);
    EXPECT_EQ(spent[201], 60);
    EXPECT_EQ(spent[300], 0);  // the far seat still has points
    EXPECT_EQ(ru3_sys_cur->seat[0].ten, 22000);
    EXPECT_EQ(ru3_sys_cur->seat[1].ten, 28000);
}

TEST_F(RyuDrawTest, DecideSkipsEachWaitAndAKnockoutNotesTheTeams)
{
    ru3_sys_cur->seat[0].ten = 1000;
    ru3_sys_cur->seat[0].ten_new = 1500;
    ru3_sys_cur->seat[1].ten = 500;
    ru3_sys_cur->seat[1].ten_new = 0;
    // decide on every other frame: no wait lasts longer than two frames
    std::map<int32_t, int> spent = steps_until(-99, 2);
    EXPECT_LE(spent[1], 2);
    EXPECT_LE(spent[101], 4);
    EXPECT_EQ(spent[200], 5);
    EXPECT_LE(spent[201], 2);
    EXPECT_EQ(spent[300], 1);
    EXPECT_EQ(spent[310], 1);
    EXPECT_GT(spent[-2], 0);
    EXPECT_EQ(g_present.win_team, &teams[0]);
    EXPECT_EQ(g_present.lose_team, &teams[1]);
}

TEST_F(RyuDrawTest, FourSeatsNeverNoteTeams)
{
    mjgamechr more[2] = {};
    for (int i = 0; i < 2; ++i) {
        more[i].team = &teams[i];
        more[i].seat = &ru3_sys_cur->seat[2 + i];
        mjgamechr_list_add(&more[i]);
    }
    ru3_sys_cur->seat[1].ten = 0;
    std::map<int32_t, int> spent = steps_until(-99, 2);
    EXPECT_EQ(spent[300], 0);
    EXPECT_EQ(g_present.win_team, nullptr);
    EXPECT_GT(spent[-2], 0);
}

}  // namespace

namespace {

TEST_F(PresentTest, HandStartClearsTheTableAndFinishesWithTheFade)
{
    fade_init();
    g_mj.set.bgm_no = -1;
    mjgamechr actor = {};
    actor.sute_sel = 5;
    mjgamechr_list_clear();
    mjgamechr_list_add(&actor);
    g_hud.dora_on = 1;
    g_hud.nokori_on = 1;
    ASSERT_EQ(hand_start_ctrl(1), 0);
    EXPECT_EQ(g_hud.dora_on, 0);
    EXPECT_EQ(g_hud.nokori_on, 0);
    EXPECT_EQ(actor.sute_sel, -1);
    EXPECT_EQ(serifu_busy(), 0);
    fade_state.done = 0;
    EXPECT_EQ(hand_start_ctrl(0), 0);  // still fading in
    fade_state.done = 1;
    EXPECT_EQ(hand_start_ctrl(0), 1);
}

// The round announcement after a hand's start shows its plate with nothing
// loaded in its frame: the hand's start asks for the plate's two pictures
// ahead, in the frame after the one that sets the table up.
TEST_F(PresentTest, HandStartAsksAheadForTheRoundPlate)
{
    fade_init();
    g_mj.set.bgm_no = -1;
    mjgamechr_list_clear();
    tex_ahead_release();
    ASSERT_EQ(hand_start_ctrl(1), 0);
    EXPECT_EQ(tex_ahead_waiting(), 0) << "nothing asked in the frame that sets the table up";
    fade_state.done = 0;
    ASSERT_EQ(hand_start_ctrl(0), 0);
    EXPECT_EQ(tex_ahead_waiting(), 2);
    tex_ahead_release();
}

}  // namespace

namespace {

TEST_F(PresentTest, SeatPlatesStandInFrontOfEachSeat)
{
    struct tcase {
        int layout, pos, x, y;
    };
    const tcase cases[] = {{1, 0, 457, 509}, {1, 1, 457, 109}, {2, 0, 457, 509},
                           {2, 1, 657, 309}, {2, 2, 457, 109}, {2, 3, 257, 309}};
    std::unique_ptr<mjbtlteam[]> teams = std::make_unique<mjbtlteam[]>(4);
    mjgamechr actors[4] = {};
    for (int layout : {1, 2}) {
        SCOPED_TRACE(layout);
        table_statics_reset();
        ru3_sys_init(layout);
        mjgamechr_list_clear();
        const int seats = layout == 1 ? 2 : 4;
        for (int i = 0; i < seats; ++i) {
            std::memset(&teams[i], 0, sizeof teams[i]);
            actors[i] = {};
            actors[i].team = &teams[i];
            actors[i].seat = &ru3_sys_cur->seat[i];
            actors[i].disp_no = i;
            ASSERT_TRUE(mjgamechr_list_add(&actors[i]));
        }
        table_screen_load(layout);
        for (const tcase& c : cases) {
            if (c.layout != layout)
                continue;
            SCOPED_TRACE(c.pos);
            table_blk* b = table_blk_of(&actors[c.pos]);
            ASSERT_NE(b, nullptr);
            ASSERT_NE(b->plate_frame, nullptr);
            rname_chr_on(&actors[c.pos], 1);
            EXPECT_TRUE(b->plate_frame->visible);
            EXPECT_EQ(b->plate_frame->x, c.x);
            EXPECT_EQ(b->plate_frame->y, c.y);
            EXPECT_EQ(b->plate_cell->x, c.x + 16);
            EXPECT_EQ(b->plate_cell->y, c.y + 16);
            EXPECT_EQ(b->plate_cell->v, 72);  // the tenpai cell
            rname_chr_off(&actors[c.pos]);
            EXPECT_FALSE(b->plate_frame->visible);
            EXPECT_FALSE(b->plate_cell->visible);
        }
        rname_draw_off();
        table_screen_release();
        mjgamechr_list_clear();
    }
}

}  // namespace
