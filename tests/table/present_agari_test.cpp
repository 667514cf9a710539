// The win at the table: the announcer's voices of the yaku and limits, the
// hand's rewards, the yaku roll and the totals of the result window, the
// point transfer with its NP gains, the rewards paid into the save and the
// bond panel.
#include "table/agari_d.h"

#include "app/fade.h"
#include "app/game_main.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "flow/chr_rec.h"
#include "flow/gameflag_rec.h"
#include "flow/save.h"
#include "mahjong/ru3_sys.h"
#include "match/mj_main.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "platform/input_words.h"
#include "table/hud.h"
#include "table/present.h"
#include "table/serifu.h"
#include "table/table_services.h"
#include "table/table_state.h"
#include "table/talk_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

tex_slot agari_fake_tex;

TEST(AgariVoice, YakuAndLimitVoices)
{
    struct tcase {
        int32_t id, fan, voice;
    };
    // Id 36 is voiced by its fan: 61 + fan, held between 62 and 69, so fan 3 gives 64, fan 0 gives
    // 62 and fan 9 gives 69. The other rows check both sides of ids 34 and 36, where the distance
    // between id and voice changes: 33 gives 42, 35 gives 43 and 37 gives 44.
    const tcase yaku[] = {{0, 1, 0},   {1, 1, 70},  {2, 1, 71},  {3, 1, 12},  {33, 2, 42}, {34, 1, 0},
                          {35, 1, 43}, {36, 1, 62}, {36, 3, 64}, {36, 7, 68}, {36, 9, 69}, {36, 0, 62},
                          {37, 1, 44}, {54, 13, 61}, {55, 1, -1}, {-1, 1, -1}};
    for (const tcase& c : yaku)
        EXPECT_EQ(agari_yaku_voice(c.id, c.fan), c.voice) << c.id << "/" << c.fan;
    // Levels 11 and 12 share voice 10, and 13 and 20 share voice 11. Level 0 and a level past 20
    // have no voice, answered by -1.
    const int32_t limit[][2] = {{0, -1}, {1, 0}, {5, 4}, {11, 10}, {12, 10}, {13, 11}, {20, 11}, {21, -1}};
    for (const auto& c : limit)
        EXPECT_EQ(agari_limit_voice(c[0]), c[1]) << c[0];
}

// QP is the points divided by 100. Embers are the han sum, or a table entry from limit 5 on, plus
// one for each yaku. Both are then scaled by the rate in percent, where 0 counts as no scaling: at
// rate 50, 9 embers become 4. Limits 5 to 12 use eight table entries, and 13 to 20 use the same
// eight again.
TEST(AgariRewards, QpFromPointsEmbersFromHanOrLimit)
{
    struct tcase {
        int32_t points, limit, rate;
        std::vector<int32_t> fans;
        int32_t qp, embers;
    };
    const tcase cases[] = {
        {8000, 0, 0, {1, 2, 3}, 80, 9},      // han 6 + 3 yaku
        {8000, 0, 100, {1, 2, 3}, 80, 9},    // rate 100 changes nothing
        {8000, 0, 50, {1, 2, 3}, 40, 4},     // half, rounded down
        {12000, 5, 0, {3, 3}, 120, 16 + 2},  // limit 5: the table's first entry
        {36000, 12, 0, {13}, 360, 72 + 1},   // limit 12: the last entry
        {32000, 13, 0, {13}, 320, 16 + 1},   // limit 13 starts the table again
        {48000, 20, 0, {26}, 480, 72 + 1},
        {1000, 0, 200, {1}, 20, 4},
    };
    for (const tcase& c : cases) {
        agari_rec r = {};
        r.points = c.points;
        r.limit_level = c.limit;
        // The count has to match the rows filled below, since it tells the function how many yaku
        // the hand has.
        r.yaku_cnt = uint8_t(c.fans.size());
        for (size_t i = 0; i < c.fans.size(); ++i)
            r.yaku[i] = {int32_t(3 + i), c.fans[i]};
        int32_t qp = 0, embers = 0;
        agari_hand_rewards(r, c.rate, &qp, &embers);
        EXPECT_EQ(qp, c.qp) << c.points << "/" << c.limit << "/" << c.rate;
        EXPECT_EQ(embers, c.embers) << c.points << "/" << c.limit << "/" << c.rate;
    }
}

TEST(AgariRewards, NpGainOfAScoreChange)
{
    // A loss gives one NP per full 300 points to either actor: 8000 / 300 is 26. A win gives one
    // per full 1000 to the first actor and one per full 2000 to the second, so 8000 gives 8 and 4.
    const int32_t cases[][3] = {
        // d, first actor's gain, second actor's gain
        {-8000, 26, 26}, {-299, 0, 0}, {-300, 1, 1}, {8000, 8, 4}, {999, 0, 0}, {2000, 2, 1}, {0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(agari_np_gain(c[0], true), c[1]) << c[0];
        EXPECT_EQ(agari_np_gain(c[0], false), c[2]) << c[0];
    }
}

class AgariTest : public ::testing::Test {
protected:
    // The actors keep raw pointers to these teams, which is why TearDown empties the actor list
    // before the fixture goes away.
    std::unique_ptr<mjbtlteam[]> teams = std::make_unique<mjbtlteam[]>(2);
    mjgamechr actors[2] = {};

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
        // The frame counts in these tests rest on this rate: a frame is then worth 16 units of
        // waiting time.
        game_frame_fps = 60;
        g_BtnTrigger = 0;
        g_mj.set = mj_setting{};
        save_slot_no = -1;
        save_ptr_set();
        ru3_sys_alloc();
        ru3_sys_init(1);
        // The client's pointer and ru3_sys_cur name the same state, so what a test writes through
        // one is seen by code reading the other.
        g_mj_client_sys = ru3_sys_cur;
        mjgamechr_list_clear();
        for (int i = 0; i < 2; ++i) {
            std::memset(&teams[i], 0, sizeof teams[i]);
            // Set after the memset, which would wipe it.
            teams[i].team_id = uint32_t(3840 + i);
            actors[i].team = &teams[i];
            actors[i].seat = &ru3_sys_cur->seat[i];
            mjgamechr_list_add(&actors[i]);
            // Seat i maps to actor i, so a seat number can be used as an actor index throughout
            // the tests.
            g_mj_client_sys->seki_map[i] = uint8_t(i);
        }
        win_by(0);
    }
    void TearDown() override
    {
        fake_off();
        agari_d_off();
        serifu_all_off();
        mjgamechr_list_clear();
        g_BtnTrigger = 0;
        g_mj_client_sys = nullptr;
        save_ptr_clear();
        // States pushed by a test are popped first; then the one that remains is freed. The
        // client's pointer was nulled before, so it doesn't outlive the state.
        while (ru3_sys_stack.depth > 0)
            ru3_sys_pop();
        if (ru3_sys_cur)
            ru3_sys_free();
    }
    agari_rec& rec(int seat) { return ru3_sys_cur->seat[seat].agari_sel; }
    void win_by(int seat)
    {
        g_mj_client_sys->agari_no = seat;
        agari_rec& r = rec(seat);
        // Starting from an empty record also drops the limit level of an earlier case. The third
        // yaku has a fan of 1000: the window shows no han digits for it, but the embers count it
        // in full.
        r = agari_rec{};
        r.points = 8000;
        r.han = 5;
        r.fu = 30;
        r.yaku_cnt = 3;
        r.yaku[0] = {3, 1};
        r.yaku[1] = {36, 3};
        r.yaku[2] = {12, 1000};
    }
    // The window's pictures stand in with one texture (never freed).
    void fake_on()
    {
        // The window has to exist already, so fake_on comes after agari_d_init.
        ASSERT_NE(g_agari_d, nullptr);
        for (tex_slot** t : {&g_agari_d->win_tex, &g_agari_d->name_tex, &g_agari_d->ten_tex, &g_agari_d->result_tex})
            *t = &agari_fake_tex;
    }
    void fake_off()
    {
        if (!g_agari_d)
            return;
        for (tex_slot** t : {&g_agari_d->win_tex, &g_agari_d->name_tex, &g_agari_d->ten_tex, &g_agari_d->result_tex})
            if (*t == &agari_fake_tex)
                *t = nullptr;
    }
    // Finds visible sprites by their exact position. The pointers lead into the sprite pool, so
    // they are looked up again after each draw and not kept.
    static std::vector<const spr_entry*> sprites_at(int x, int y)
    {
        std::vector<const spr_entry*> out;
        for (const spr_entry& s : spr_pool)
            if (s.in_use && s.visible && s.x == x && s.y == y)
                out.push_back(&s);
        return out;
    }
};

TEST_F(AgariTest, YakuRollNineHundredUnitsApartAndDecideShowsTheRest)
{
    // frame on which each row appears, without presses
    std::vector<int> shown_at;
    int last = 0;
    int f = 1;
    for (; f < 1000; ++f) {
        const int32_t done = agari(f == 1);
        // One entry is noted per change, so two rows appearing on the same frame would give a
        // single entry. The size of 3 below thus also shows that the rows came one at a time.
        if (g_agari_d && g_agari_d->rows_shown != last) {
            last = g_agari_d->rows_shown;
            shown_at.push_back(f);
        }
        if (done)
            break;
    }
    ASSERT_EQ(shown_at.size(), 3u);
    // 900 units at 16 a frame: 57 frames of waiting, one more to go back
    EXPECT_EQ(shown_at[1] - shown_at[0], 58);
    EXPECT_EQ(shown_at[2] - shown_at[1], 58);
    ASSERT_NE(g_agari_d, nullptr);
    EXPECT_EQ(g_agari_d->totals_shown, 1);

    // decide during the first row shows the other two at once
    agari_d_off();
    present_reset();
    int first = 0;
    for (f = 1; f < 1000; ++f) {
        // first stays 0 until a row has appeared, and no press is sent before that. The press
        // comes two frames later, far inside the 58 frames before the next row, so the other rows
        // can't be there by waiting.
        g_BtnTrigger = first && f == first + 2 ? BTN_DECIDE : 0;
        agari(f == 1);
        if (!first && g_agari_d && g_agari_d->rows_shown == 1)
            first = f;
        if (first && f == first + 2)
            break;
    }
    g_BtnTrigger = 0;
    ASSERT_NE(g_agari_d, nullptr);
    EXPECT_EQ(g_agari_d->rows_shown, 3);
}

TEST_F(AgariTest, WindowRowsAndTotals)
{
    struct tcase {
        const char* name;
        int32_t limit;
        bool limit_cell, han_fu;
    };
    const tcase cases[] = {{"no limit: han and fu", 0, false, true}, {"limit 1: its name", 1, true, false},
                           {"limit 13: its name", 13, true, false}};
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        rec(0).limit_level = c.limit;
        agari_d_init();
        fake_on();
        // Setting the counters by hand skips the roll, so a single draw shows the finished window.
        // Rows are 26 pixels apart: 198, 224 and 250.
        g_agari_d->rows_shown = 3;
        g_agari_d->totals_shown = 1;
        agari_d_draw();
        // rows: names at x 336; han digits from x 504, none for a fan of 1000
        EXPECT_EQ(sprites_at(336, 198).size(), 1u);
        EXPECT_EQ(sprites_at(504, 198).size(), 1u);
        EXPECT_EQ(sprites_at(504, 224).size(), 1u);
        EXPECT_EQ(sprites_at(504, 250).size(), 0u);
        // the points: sign and four digits from x 888 at 20-pixel steps
        EXPECT_EQ(sprites_at(908, 448).size(), 1u);
        // 8000 has its digits at 888, 868, 848 and 828, with the sign at 908. Nothing at 808 shows
        // that no leading zero is drawn.
        EXPECT_EQ(sprites_at(828, 448).size(), 1u);
        EXPECT_EQ(sprites_at(808, 448).size(), 0u);
        EXPECT_EQ(sprites_at(786, 424).size(), c.limit_cell ? 1u : 0u);
        EXPECT_EQ(sprites_at(908, 424).size(), c.han_fu ? 1u : 0u);
        EXPECT_EQ(sprites_at(908, 400).size(), c.han_fu ? 1u : 0u);
        if (c.limit_cell) {
            ASSERT_EQ(sprites_at(786, 424).size(), 1u);
            // The names are 24 pixels high in the picture and start at the fifth cell: level 1 is
            // read from 120, level 13 from 408.
            EXPECT_EQ(sprites_at(786, 424)[0]->v, (c.limit + 4) * 24);
        }
        fake_off();
        agari_d_off();
    }
}

TEST_F(AgariTest, PointsCountAThousandAFrame)
{
    seat_rec* s = ru3_sys_cur->seat;
    s[0].ten = s[0].ten_old = 25000;
    s[0].ten_new = 33000;
    s[1].ten = s[1].ten_old = 25000;
    s[1].ten_new = 17000;
    agari_d_init();
    ASSERT_EQ(agari_ten(1), 0);  // no guard plate: straight to the count
    ASSERT_EQ(agari_ten(0), 0);  // the counting sound
    int frames = 0;
    // Step 10 is the count itself. Each actor moves 8000 points, up or down, at 1000 a frame, so
    // both arrive after 8 frames. The limit of 100 keeps a count that never ends from hanging the
    // test.
    while (g_present.step == 10 && frames < 100) {
        agari_ten(0);
        ++frames;
    }
    EXPECT_EQ(frames, 8);
    EXPECT_EQ(s[0].ten, 33000);
    EXPECT_EQ(s[1].ten, 17000);
}

TEST_F(AgariTest, RewardsByWhoWonAndWhetherTheMatchEnded)
{
    struct tcase {
        const char* name;
        int winner;
        int32_t opp_after;
        int mode;
        uint32_t qp, ember;
        uint32_t prize_count;
    };
    g_mj.set.qp_bonus = 500;
    g_mj.set.ember_bonus = 30;
    g_mj.set.prize_item = 7;
    g_mj.set.bond_pt = 40;
    // hand: 8000 points -> 80 QP; embers 1 + 3 + 1000 + 3 yaku
    const tcase cases[] = {
        {"a hand won", 0, 17000, 1, 80, 1007, 0},
        {"the match won", 0, 0, 2, 80 + 500, 1007 + 30, 1},
        {"the opponent's win", 1, 33000, 0, 0, 0, 0},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected totals are absolute, so each case needs a save that starts at nothing: the
        // second wants 580 QP, not the 80 of the first case on top.
        save_ptr_set();
        save_rec->last_teki = 5;
        save_rec->difficulty = 2;
        save_rec->partner = 3;
        win_by(c.winner);
        seat_rec* s = ru3_sys_cur->seat;
        const int w = c.winner, l = 1 - c.winner;
        s[w].ten = s[w].ten_old = 25000;
        s[w].ten_new = 33000;
        s[l].ten = s[l].ten_old = 25000;
        // opp_after applies when seat 0 wins. In the third case the loser is the player himself,
        // who goes down to 17000.
        s[l].ten_new = c.winner == 0 ? c.opp_after : 17000;
        teams[0].member_count = 2;
        teams[0].member[0].chr_id = 40;
        teams[0].member[1].chr_id = 3;
        agari_d_init();
        // These are set by hand because the test enters at agari_ten without running agari first.
        // The step is put back to 0 for the same reason.
        g_present.win_team = &teams[w];
        g_present.lose_team = &teams[l];
        agari_d_draw();
        g_present.step = 0;
        for (int f = 1; f < 2000 && g_present.step != 21; ++f) {
            // The first three frames run without a press; after that decide is held down to cut
            // every wait short. The loop ends at step 21, by which time the rewards have been
            // paid.
            g_BtnTrigger = f > 3 ? BTN_DECIDE : 0;
            agari_ten(f == 1);
        }
        g_BtnTrigger = 0;
        ASSERT_NE(g_agari_d, nullptr);
        EXPECT_EQ(g_agari_d->reward_mode, c.mode);
        EXPECT_EQ(save_rec->qp, c.qp);
        EXPECT_EQ(save_rec->ember, c.ember);
        EXPECT_EQ(save_rec->reward[5][2][2], c.prize_count);
        const chr_rec* member = chr_rec_get(3);
        ASSERT_NE(member, nullptr);
        // bond points: the members' reward, and 1 for the partner (member 3 too)
        EXPECT_EQ(member->bond_pt, c.mode == 2 ? 40 + 1 : 0);
        agari_d_off();
        serifu_all_off();
    }
}

TEST_F(AgariTest, ARewardRecordOutsideTheTableWritesNothing)
{
    g_mj.set.prize_item = 7;
    save_rec->last_teki = 300;
    save_rec->difficulty = 2;
    std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(save_rec->reward),
                                reinterpret_cast<uint8_t*>(save_rec->reward) + sizeof save_rec->reward);
    agari_d_init();
    // Mode 2 is the won match, the one that pays a prize, so without a range check this call would
    // write. The first call has the opponent number out of range, the second the difficulty; the
    // whole table is compared, so a write to another entry of it shows too.
    g_agari_d->reward_mode = 2;
    agari_rewards_pay();
    EXPECT_EQ(std::memcmp(before.data(), save_rec->reward, before.size()), 0);
    save_rec->last_teki = 5;
    save_rec->difficulty = 9;
    agari_rewards_pay();
    EXPECT_EQ(std::memcmp(before.data(), save_rec->reward, before.size()), 0);
}

TEST_F(AgariTest, BondPanelPlacesLevelsAndCrown)
{
    teams[0].member_count = 4;
    const int ids[4] = {3, 40, 16, 28};  // the hero is left out wherever he stands
    const int32_t levels[4] = {10, 0, 12, 4};
    for (int i = 0; i < 4; ++i) {
        teams[0].member[i].chr_id = ids[i];
        chr_rec_get(ids[i])->bond_lv = levels[i];
    }
    // Above 999 on purpose: the stored gain stays 1500, and the limit applies to the digits alone.
    g_mj.set.bond_pt = 1500;
    agari_d_init();
    fake_on();
    suka_init(&actors[0]);
    suka_draw_on();
    const suka_block& b = g_agari_d->suka;
    // Id 40 is the one left out, so the panels are ids 3, 16 and 28 in team order. That is why
    // panel 1 has level 12 and panel 2 level 4.
    ASSERT_EQ(b.count, 3);
    const int xs[3] = {384, 574, 764};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(b.m[k].x, xs[k]);
    // level 10 at the cap of 10: no gain, the crown and five empty pips
    EXPECT_EQ(b.m[0].gain, 0);
    // From level 10 on, entry 0 is the crown and entries 1 to 5 are pips for the levels above 10.
    // Below that there is no crown and entries 0 to 9 are ten pips. An empty pip is the one read
    // from u 160.
    ASSERT_NE(b.m[0].pip[0], nullptr);
    EXPECT_EQ(b.m[0].pip[0]->u, 192);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(b.m[0].pip[i]->u, 160) << i;
    // level 12: two of the five filled (a level past the cap gains nothing)
    EXPECT_NE(b.m[1].pip[1]->u, 160);
    EXPECT_NE(b.m[1].pip[2]->u, 160);
    EXPECT_EQ(b.m[1].pip[3]->u, 160);
    EXPECT_EQ(b.m[1].gain, 0);
    // level 4: four filled pips of ten; a gain above 999 shows 999, three
    // digits from x + 175 leftward
    EXPECT_NE(b.m[2].pip[3]->u, 160);
    EXPECT_EQ(b.m[2].pip[4]->u, 160);
    EXPECT_EQ(b.m[2].pip[9]->u, 160);
    EXPECT_EQ(b.m[2].gain, 1500);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(b.m[2].digit[i], nullptr);
        // Entry 0 is the rightmost digit, so the three stand at 939, 929 and 919.
        EXPECT_EQ(b.m[2].digit[i]->x, 764 + 175 - 10 * i);
        EXPECT_EQ(b.m[2].digit[i]->v, 9 * 16);
    }
    // a gain of 0: one digit at x + 155
    ASSERT_NE(b.m[0].digit[0], nullptr);
    EXPECT_EQ(b.m[0].digit[0]->x, 384 + 155);
    EXPECT_EQ(b.m[0].digit[1], nullptr);
    fake_off();
    suka_off();
    EXPECT_EQ(g_agari_d->suka.built, 0);
}

}  // namespace
