// The news after a match, run headless frame by frame with decide pressed
// while a message shows, under a frame watchdog: the order of the notices,
// every slot alone, refused slots, the bond notice, the difficulty
// explanation, the ending hand-over and the wars clear bonus.
#include "flow/info.h"
#include "flow/info_host.h"
#include "flow/info_stand.h"

#include "app/fade.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include <cstring>
#include "demo_save_fixture.h"
#include "flow/chr_make.h"
#include "flow/content.h"
#include "flow/match_set.h"
#include "flow/item.h"
#include "flow/menu_modes.h"
#include "flow/menu_shell.h"
#include "flow/roster.h"
#include "flow/scene.h"
#include "flow/wars_clr.h"
#include "menus/wars_state.h"
#include "platform/input_words.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Walks the ids upward from 1 and returns the lowest one para2_waza_has() accepts, so the skill
// level case names a skill the loaded master data really holds. Id 0 is not tried, which leaves 0
// free to mean that none of 1..1023 is present.
int any_waza()
{
    for (int id = 1; id < 1024; ++id)
        if (para2_waza_has(id))
            return id;
    return 0;
}

// Builds an expected number with the game's own fullwidth_num_cat(), so the comparison does not
// depend on typed digits. The buffer has to start as an empty string, because the digits are
// appended to what it holds.
std::string fw(int n)
{
    char out[64] = "";
    fullwidth_num_cat(out, n, 0);
    return out;
}

class NewsTest : public DemoSaveTest {
protected:
    // Runs before each test, and the table-driven tests also call it by hand before each case. A
    // global that a news run changes therefore has to be put back here, or one case leaks into the
    // next.
    void SetUp() override
    {
        DemoSaveTest::SetUp();
        spr_clear_all();
        tex_clear_all();
        rend_clear_all();
        sys_file_defaults_fill(sys_file);
        save_rec->content_a = 1;
        save_rec->lead = 40;
        save_rec->difficulty = 1;
        // The lead and the first party member are the same character, 40. Tests that look for a
        // grant made to the lead read chr[40].
        save_rec->party[0].hero = 40;
        info_st = 0;
        info_done = 0;
        wars_leave_flag = 0;
        menu_mode = MENU_ROOT;
        menu_last_mode = -1;
        g_BtnTrigger = 0;
    }
    // The news is released first, while the sprites and textures still exist; only then are those
    // freed, and the base fixture goes last, in the reverse of SetUp().
    void TearDown() override
    {
        info_exit();
        g_BtnTrigger = 0;
        spr_free_all();
        tex_free_all();
        DemoSaveTest::TearDown();
    }

public:
    // Takes a byte number counted from 688, the start of prog_flag: prog(694) is prog_flag[6] and
    // prog(688 + 61) is prog_flag[61]. Nothing checks the range, so a number below 688 would index
    // before the array. These two accessors are public because the case tables reach them through
    // a NewsTest&, which protected access from a derived test class would not allow.
    uint8_t& prog(int byte) { return save_rec->prog_flag[byte - 688]; }
    // Returns a reference into the save record, so an assignment raises a notice directly. A
    // notice takes neighbouring slots: the first is its flag and the following ones its arguments,
    // as 28024 is the flag and 28028 the character of a new opponent.
    uint32_t& info(int byte) { return save_rec->info_slot[info_slot_at(byte)]; }

protected:
    // One hosted run: frames until the news is done (or leaves the mode),
    // decide pressed on each frame that follows a shown message.
    struct run_t {
        // Runs parallel to shown: entry i is the first text line of shown[i], so both have the
        // same size.
        std::vector<std::string> first_lines;  // in the order shown
        std::vector<info_mes_shown_t> shown;
        int presses = 0;
        int frames = 0;
        // Stays false when the watchdog runs out, which is how a news that hangs turns into a
        // failed check instead of an endless test.
        bool done = false;
    };
    // Steps the host until it reports the end, the menu mode changes or the watchdog is used up.
    // The optional callback runs after each step that did not end the run, so it sees the state
    // the step left and may act on it before the message is recorded.
    run_t run(int watchdog = 200, const std::function<void()>& each = nullptr)
    {
        run_t r;
        int st = 0;
        const int mode = menu_mode;
        for (; r.frames < watchdog; ++r.frames) {
            // Both values are taken before the step, as a copy of the text, because the step may
            // replace the message. The comparison after the step needs the old state to tell a new
            // message from one that is still up.
            const bool showing = info_mes_shown.layout != 0;
            const std::string before = info_mes_shown.text[0];
            // Decide also cuts the ending's staff roll short (state 1011).
            g_BtnTrigger = showing || info_st == 21 || info_st == 775 || info_st == 1011 ? BTN_DECIDE : 0;
            // Counts every frame with decide down, including those pressed for states 21, 775 and
            // 1011, so it equals the number of messages only in runs that stay out of these
            // states.
            r.presses += g_BtnTrigger ? 1 : 0;
            // A false result on frame 0 is not taken as the end, so the news gets at least a
            // second step. From frame 1 on, false ends the run before the callback and the
            // recording.
            if (!info_host_step(st) && r.frames > 0) {
                r.done = true;
                break;
            }
            if (menu_mode != mode) {  // the ending left for mode 13
                r.done = true;
                break;
            }
            if (each)
                each();
            // A message counts as new when none was up before the step or when its first line
            // differs. If A gives way to B with no empty frame between, B is still recorded; two
            // neighbours with the same first line and no gap would count as one.
            if (info_mes_shown.layout && (!showing || before != info_mes_shown.text[0])) {
                r.shown.push_back(info_mes_shown);
                r.first_lines.push_back(info_mes_shown.text[0]);
            }
        }
        // Leaves no press behind for a second run or for a test that goes on to call info_main()
        // itself.
        g_BtnTrigger = 0;
        return r;
    }
};

}  // namespace


// The slots are filled in another order than the expected one: the opponent is set first, yet the
// release is announced before it. The order therefore comes from the news and not from the writing
// of the slots.
TEST_F(NewsTest, NoticesAreAnnouncedInTableOrderOnePressEach)
{
    info(28024) = 1;  // new opponent 16 (taken ninth)
    info(28028) = 16;
    info(28032) = 1;  // release of 28 (seventh)
    info(28036) = 28;
    save_rec->info_kizuna[0] = 1;  // bond of 3 (21st)
    save_rec->info_kizuna[1] = 3;
    // Five points are just enough for the step from level 0 to 1; the same bond with 4 points is
    // refused in SlotsOutsideTheirTablesAreClearedUnannounced.
    save_rec->chr[3].bond_pt = 5;
    const run_t r = run();
    ASSERT_TRUE(r.done);
    ASSERT_EQ(r.first_lines.size(), 3u);
    EXPECT_EQ(r.first_lines[0], std::string("仲間に") + chr_name_get(28) + "が追加されました！");
    EXPECT_EQ(r.first_lines[1], std::string("対戦相手に") + chr_name_get(16) + "が追加されました！");
    EXPECT_EQ(r.first_lines[2], std::string(chr_name_get(3)) + "の絆レベルが１上がりました！　０→１");
    EXPECT_EQ(r.presses, 3);
    EXPECT_EQ(info_ctx, nullptr);  // the host released the news
    // The four slots are joined with OR, so one bit left in a flag or in an argument makes the
    // check fail.
    EXPECT_EQ(info(28024) | info(28028) | info(28032) | info(28036), 0u);
    EXPECT_EQ(save_rec->info_kizuna[0], 0u);
    EXPECT_EQ(save_rec->release_info[28], 2u);
    // The released character is entered in the roster of 40, the lead from SetUp(). The met mark
    // of opponent 16 goes to sys_file instead, which is separate from the save record.
    EXPECT_EQ(save_rec->chr[40].teki_roster[28], 2);
    EXPECT_EQ(sys_file.chr_met[16], 1);
    EXPECT_EQ(save_rec->chr[3].bond_lv, 1);
}

// Raises one notice at a time and checks that it ends, clears its slot, shows the expected number
// of messages and leaves nothing pending. An end reached by clearing the slot matters: a flag left
// standing would bring the same notice back.
TEST_F(NewsTest, EverySlotAloneEnds)
{
    struct slot_case {
        const char* name;
        std::function<void(NewsTest&)> set;
        std::function<bool(NewsTest&)> cleared;
        // Includes messages of notices that the first one sets off, which is why a single progress
        // kind can stand with 2 or 3.
        int messages;  // shown before the end
    };
    // Builds the usual check from a byte number, which is captured by value because the inner
    // lambda outlives the call. It looks at the flag slot alone and not at the arguments.
    const auto flag = [](int byte) { return [byte](NewsTest& t) { return t.info(byte) == 0; }; };
    const slot_case cases[] = {
        {"new opponent", [](NewsTest& t) { t.info(28024) = 1, t.info(28028) = 16; }, flag(28024), 1},
        {"release", [](NewsTest& t) { t.info(28032) = 1, t.info(28036) = 28; }, flag(28032), 1},
        {"selectable", [](NewsTest& t) { t.info(28040) = 1, t.info(28044) = 5; }, flag(28040), 1},
        {"item gift", [](NewsTest& t) { t.info(28048) = 1, t.info(28052) = 22; }, flag(28048), 1},
        {"skill list", [](NewsTest& t) { t.info(28056) = 1; }, flag(28056), 0},
        {"new hero", [](NewsTest& t) { t.info(28064) = 1, t.info(28068) = 39; }, flag(28064), 1},
        {"event", [](NewsTest& t) { t.info(28088) = 1; }, flag(28088), 0},
        {"place", [](NewsTest& t) { t.info(28096) = 2, t.info(28100) = 60; }, flag(28096), 1},
        {"shop", [](NewsTest& t) { t.info(28104) = 1, t.info(28108) = 61; }, flag(28104), 1},
        // The chapter clear raises an item gift of row 0, which goes unannounced.
        {"chapter", [](NewsTest& t) { t.info(28112) = 1, t.info(28116) = 5; },
         [](NewsTest& t) { return t.info(28112) == 0 && t.info(28048) == 0; }, 2},
        {"CLV cap", [](NewsTest& t) { t.info(28120) = 1, t.info(28124) = 5, t.info(28128) = 7; }, flag(28120), 1},
        {"strengthening cap", [](NewsTest& t) { t.info(28132) = 1, t.info(28136) = 5, t.info(28140) = 3; },
         flag(28132), 1},
        {"all beaten", [](NewsTest& t) { t.info(28148) = 1, t.info(28152) = 5, t.info(28156) = 11; }, flag(28148),
         1},
        {"skill level",
         [](NewsTest& t) { t.info(28160) = 1, t.info(28164) = 5, t.info(28168) = uint32_t(any_waza()); },
         flag(28160), 1},
        {"final limit", [](NewsTest&) { save_rec->info_limit[0] = 1, save_rec->info_limit[1] = 5; },
         [](NewsTest&) { return save_rec->info_limit[0] == 0; }, 1},
        {"job", [](NewsTest&) { save_rec->info_job[0] = 1, save_rec->info_job[1] = 3; },
         [](NewsTest&) { return save_rec->info_job[0] == 0; }, 1},
        {"bond", [](NewsTest&) { save_rec->info_kizuna[0] = 1, save_rec->info_kizuna[1] = 3, save_rec->chr[3].bond_pt = 5; },
         [](NewsTest&) { return save_rec->info_kizuna[0] == 0; }, 1},
        {"progress kind 1", [](NewsTest& t) { t.info(28076) = 1, t.info(28080) = 1; }, flag(28076), 3},
        {"progress kind unlisted", [](NewsTest& t) { t.info(28076) = 1, t.info(28080) = 77; }, flag(28076), 3},
        {"progress kind 13", [](NewsTest& t) { t.info(28076) = 1, t.info(28080) = 13; }, flag(28076), 1},
        {"progress kind 23", [](NewsTest& t) { t.info(28076) = 1, t.info(28080) = 23; }, flag(28076), 1},
        // EXPERT open brings the release of 36 on the next pass.
        {"progress kind 1027", [](NewsTest& t) { t.info(28076) = 1, t.info(28080) = 1027; }, flag(28076), 2},
    };
    for (const slot_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp() once and will run TearDown() once more after the
        // body. Each case adds its own pair, so the news and the save start fresh every time.
        SetUp();
        c.set(*this);
        const run_t r = run();
        EXPECT_TRUE(r.done);
        EXPECT_TRUE(c.cleared(*this));
        // The text of the last message is added to a failure as a hint. The test for an empty list
        // comes first, since back() on an empty vector is undefined.
        EXPECT_EQ(int(r.shown.size()), c.messages) << (r.shown.empty() ? "" : r.first_lines.back());
        EXPECT_EQ(info_chk(), 0);
        TearDown();
    }
    // The last case ended with TearDown(), so the fixture is built once more for the TearDown()
    // the framework runs after the body.
    SetUp();
}

// Checks what a notice leaves in the save beyond its cleared slot. The check runs between the run
// and the case's TearDown(), while the record still holds the result.
TEST_F(NewsTest, GrantsAndMarksOfTheNotices)
{
    struct grant_case {
        const char* name;
        std::function<void(NewsTest&)> set;
        std::function<void(NewsTest&)> check;
    };
    const grant_case cases[] = {
        {"kind 27 writes the wars mark too", [](NewsTest& t) { t.info(28076) = 1, t.info(28080) = 27; },
         [](NewsTest& t) {
             EXPECT_EQ(save_rec->expert_a, 2u);
             EXPECT_EQ(t.prog(694), 2);
         }},
        {"kind 127 writes the wars mark too", [](NewsTest& t) { t.info(28076) = 1, t.info(28080) = 127; },
         [](NewsTest& t) {
             EXPECT_EQ(save_rec->expert_b, 2u);
             EXPECT_EQ(t.prog(694), 2);
         }},
        {"kind 1 makes the special companions", [](NewsTest& t) { t.info(28076) = 1, t.info(28080) = 1; },
         [](NewsTest& t) {
             EXPECT_EQ(t.prog(700), 2);
             EXPECT_EQ(t.prog(699), 10);
         }},
        {"kind 11 opens an airship part", [](NewsTest& t) { t.info(28076) = 1, t.info(28080) = 11; },
         [](NewsTest& t) {
             // This byte is read by its raw offset in the record and not through a field, so a
             // change to the layout in front of it would make the check look at another byte.
             EXPECT_EQ(reinterpret_cast<uint8_t*>(save_rec)[61452], 2);
             EXPECT_EQ(t.prog(709), 1);
         }},
        {"CLV cap marks the difficulty", [](NewsTest& t) { t.info(28120) = 1, t.info(28124) = 5, t.info(28128) = 8; },
         [](NewsTest&) { EXPECT_EQ(save_rec->chr[5].cap_bytes[8], 1); }},
        {"all beaten gives PT", [](NewsTest& t) { t.info(28148) = 1, t.info(28152) = 5, t.info(28156) = 12; },
         [](NewsTest&) {
             EXPECT_EQ(save_rec->chr[5].pt, 5000u);
             EXPECT_EQ(save_rec->chr[5].cap_bytes[12], 1);
         }},
        {"item gift adds a piece", [](NewsTest& t) { t.info(28048) = 1, t.info(28052) = 22; },
         [](NewsTest&) { EXPECT_EQ(save_rec->item_own[22], 1); }},
        {"shop stock announces its mark", [](NewsTest& t) { t.info(28104) = 1, t.info(28108) = 61, t.prog(688 + 61) = 1; },
         [](NewsTest& t) {
             // The slot argument 61 and prog(688 + 61) name the same mark. The case sets it to 1
             // beforehand, and the announcement must move it to 2.
             EXPECT_EQ(t.prog(688 + 61), 2);
             EXPECT_EQ(save_rec->mode_new[18], 1);
         }},
    };
    for (const grant_case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.set(*this);
        EXPECT_TRUE(run().done);
        c.check(*this);
        TearDown();
    }
    SetUp();
}

// Each case holds an argument the news cannot use. The run must still come to its end, show
// nothing and clear the flag, because a slot kept for later would be pending again on every
// following run.
TEST_F(NewsTest, SlotsOutsideTheirTablesAreClearedUnannounced)
{
    struct bad_case {
        const char* name;
        std::function<void(NewsTest&)> set;
    };
    const bad_case cases[] = {
        {"opponent past the records", [](NewsTest& t) { t.info(28024) = 1, t.info(28028) = 300; }},
        {"negative release", [](NewsTest& t) { t.info(28032) = 1, t.info(28036) = uint32_t(-4); }},
        {"item past the rows", [](NewsTest& t) { t.info(28048) = 1, t.info(28052) = 600; }},
        {"item row 0", [](NewsTest& t) { t.info(28048) = 1, t.info(28052) = 0; }},
        {"job past the jobs", [](NewsTest&) { save_rec->info_job[0] = 1, save_rec->info_job[1] = 99; }},
        {"place past the names", [](NewsTest& t) { t.info(28096) = 9, t.info(28100) = 60; }},
        {"shop mark past the marks", [](NewsTest& t) { t.info(28104) = 1, t.info(28108) = 400; }},
        {"cap index past the record", [](NewsTest& t) { t.info(28132) = 1, t.info(28136) = 5, t.info(28140) = 9999; }},
        {"bond of no one", [](NewsTest&) { save_rec->info_kizuna[0] = 1, save_rec->info_kizuna[1] = 0; }},
        {"bond short of its step", [](NewsTest&) {
             save_rec->info_kizuna[0] = 1, save_rec->info_kizuna[1] = 3, save_rec->chr[3].bond_pt = 4;
         }},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.set(*this);
        // Taken after the case is set, which changes the bond points but not the level, so any
        // difference later is the work of the run.
        const int bond_before = save_rec->chr[3].bond_lv;
        const run_t r = run();
        EXPECT_TRUE(r.done);
        EXPECT_TRUE(r.shown.empty());
        EXPECT_EQ(info_chk(), 0);
        EXPECT_EQ(save_rec->chr[3].bond_lv, bond_before);
        TearDown();
    }
    SetUp();
}

// The single step from 9 to 10 must give one message with three lines, and the bond item exactly
// once.
TEST_F(NewsTest, BondLevelTenWithV2GivesThreeLinesAndOneBondItem)
{
    save_rec->v2_on = 1;
    save_ptr_set();
    // The fields are written a second time after save_ptr_set(), so the record that save_rec names
    // from here on holds them whichever one it is. The reference b is taken only afterwards for
    // the same reason.
    save_rec->v2_on = 1;
    save_rec->content_a = 1;
    save_rec->lead = 40;
    save_rec->difficulty = 1;
    chr_rec& b = save_rec->chr[3];
    b.bond_lv = 9;
    b.bond_pt = 275;
    save_rec->info_kizuna[0] = 1;
    save_rec->info_kizuna[1] = 3;
    const int item = chr_kizuna_item_get(3);
    ASSERT_GT(item, 0);
    // Copied as a value before the run, because the grant is checked as a difference of one and
    // not as a fixed count.
    const uint32_t before = save_rec->item_count[item];
    const run_t r = run();
    ASSERT_EQ(r.shown.size(), 1u);
    const info_mes_shown_t& m = r.shown[0];
    EXPECT_EQ(m.layout, 4);
    EXPECT_EQ(std::string(m.text[0]), std::string(chr_name_get(3)) + "の絆レベルが１上がりました！　９→１０");
    EXPECT_EQ(std::string(m.text[1]), std::string("絆礼装：") + item_name_get(uint32_t(item)) + "を手に入れました！");
    EXPECT_STREQ(m.text[2], "ＢＰが１増えました！　雀牌紋章が可能になりました！");
    EXPECT_EQ(save_rec->item_count[item], before + 1);
    EXPECT_EQ(b.bond_lv, 10);
}

// Uses the same level 9 and 275 points as the test above but does not switch v2_on on. Level 10 is
// then the cap, so the first line says maximum and the third drops its second sentence.
TEST_F(NewsTest, BondAtTheCapSaysMaximum)
{
    chr_rec& b = save_rec->chr[3];
    b.bond_lv = 9;
    b.bond_pt = 275;
    save_rec->info_kizuna[0] = 1;
    save_rec->info_kizuna[1] = 3;
    const run_t r = run();
    ASSERT_EQ(r.shown.size(), 1u);
    EXPECT_EQ(std::string(r.shown[0].text[0]), std::string(chr_name_get(3)) + "の絆レベルが最大に上がりました！　９→１０");
    EXPECT_STREQ(r.shown[0].text[2], "ＢＰが１増えました！");
}

// The opened event tells which mark was taken: 760 - 556 = 204 and 757 - 556 = 201. With both
// marks at 1, the first run must open 204 only, set that mark to 100 and leave the other at 1.
TEST_F(NewsTest, TwoDifficultyMarksAreExplainedOnePerRunTheLaterFirst)
{
    prog(757) = 1;
    prog(760) = 1;
    EXPECT_EQ(info_chk(), 1);
    std::vector<uint32_t> opened;
    const auto watch = [&] {
        // State 21 can last several frames, so an event is noted only when it differs from the
        // last one noted. The comparison with a one-element vector then proves that a run opened
        // just one explanation.
        if (info_st == 21 && (opened.empty() || opened.back() != save_rec->info_setu_evt))
            opened.push_back(save_rec->info_setu_evt);
    };
    EXPECT_TRUE(run(200, watch).done);
    EXPECT_EQ(opened, std::vector<uint32_t>{204});
    EXPECT_EQ(prog(760), 100);
    EXPECT_EQ(prog(757), 1);
    EXPECT_EQ(prog(755), 1);
    // Only a new run (started by another notice) explains the next mark.
    EXPECT_EQ(info_chk(), 0);
    // The mark still waiting does not make info_chk() report anything, so another notice has to
    // start the run. Raising the shop flag is enough; its argument is not set here.
    info(28104) = 1;
    opened.clear();
    EXPECT_TRUE(run(200, watch).done);
    EXPECT_EQ(opened, std::vector<uint32_t>{201});
    EXPECT_EQ(prog(757), 100);
    EXPECT_EQ(info_chk(), 0);
}

// Drives info_init() and info_main() directly instead of through run(), because the context has to
// be looked at between the two: it exists, but without a frame and a background.
TEST_F(NewsTest, APendingEndingBuildsNoWindowAndEndsInModeThirteen)
{
    info(28072) = 1;
    info(28024) = 1;  // waits behind the ending
    info(28028) = 16;
    // An ending is reported as 10, while the difficulty marks above give 1, so a caller can tell
    // the two apart before the news is started.
    EXPECT_EQ(info_chk(), 10);
    info_init();
    ASSERT_NE(info_ctx, nullptr);
    EXPECT_EQ(info_ctx->frame, nullptr);
    EXPECT_EQ(info_ctx->bg, nullptr);
    // Twenty frames are the limit; if the mode has not changed by then, the next check fails
    // instead of the loop hanging.
    for (int i = 0; i < 20 && menu_mode != MENU_HCG; ++i) {
        g_BtnTrigger = info_st == 1011 ? BTN_DECIDE : 0;  // decide cuts the staff roll short
        info_main();
    }
    g_BtnTrigger = 0;
    EXPECT_EQ(menu_mode, MENU_HCG);
    // The test has not called info_exit() at this point, so the context was released on the way
    // into the ending's mode.
    EXPECT_EQ(info_ctx, nullptr);
    EXPECT_EQ(info(28072), 0u);
    EXPECT_EQ(prog(753), 1);
    EXPECT_EQ(prog(693), 2);
    EXPECT_EQ(save_rec->evt_pending[0], 1u);
    EXPECT_EQ(save_rec->evt_pending[1], 38u);
    EXPECT_EQ(save_rec->evt_pending[2], 2u);
    EXPECT_EQ(info(28024), 1u);  // announced on the next run
}

TEST_F(NewsTest, ModeFourteenWithNothingPendingReturnsToTheLastMode)
{
    // The mode to return to must be set before the news starts, as SetUp() leaves menu_last_mode
    // at -1. No slot is raised, so the only thing left to do is to leave.
    menu_last_mode = MENU_VS;
    menu_mode = MENU_INFO;
    info_init();
    for (int i = 0; i < 5 && menu_mode == MENU_INFO; ++i)
        info_main();
    EXPECT_EQ(menu_mode, MENU_VS);
    EXPECT_EQ(info_st, -2);  // left once; the shell's change runs info_exit
    // The change went into MENU_VS, and TearDown() closes only the news, so this mode is closed
    // here.
    vs_exit();
}

TEST_F(NewsTest, AStandWithoutItsPictureShowsNothing)
{
    // No picture is in the data: the stand's sprite must not draw a plain
    // white screen in its place.
    menu_shell_init();
    ASSERT_NE(menu_shell, nullptr);
    info_stand_show("CID_CHR_STAND_C_%s", 3, 0, 128);
    EXPECT_EQ(menu_shell->stand_tex, nullptr);
    // Two outcomes are accepted, no sprite at all or a hidden one, since either draws nothing.
    EXPECT_TRUE(!menu_shell->stand || !menu_shell->stand->visible);
    // The shell was set up by this test and TearDown() does not free it.
    menu_shell_free();
}

TEST_F(NewsTest, MessageLayoutsPlaceTheirLines)
{
    info_init();
    ASSERT_NE(info_ctx, nullptr);
    std::string forty;
    for (int i = 0; i < 40; ++i)
        forty += "あ";
    // The long line begins at the left edge, 330. The three characters below begin ten steps of 27
    // further in, at 330 + 270 = 600, so short text is moved inward and long text is not pushed
    // past the edge.
    info_mes_set(forty.c_str());
    EXPECT_EQ(info_ctx->line[0]->x, 330);
    EXPECT_EQ(info_ctx->line[0]->y, 326);
    info_mes_set2("あいう", "えお");
    EXPECT_EQ(info_ctx->line[0]->x, 330 + 10 * 27);
    EXPECT_EQ(info_ctx->line[0]->y, 329);
    EXPECT_EQ(info_ctx->line[1]->y, 351);
    info_mes_set3("あ", "", "");
    EXPECT_EQ(info_ctx->line[0]->y, 568);
    // An empty string hides its line, although the three-line layout was asked for.
    EXPECT_FALSE(info_ctx->line[1]->visible);
    info_mes_off();
    EXPECT_FALSE(info_ctx->frame->visible);
    // Layout 0 is what run() reads as no message showing, so hiding the window must reset it, or
    // decide would go on being pressed.
    EXPECT_EQ(info_mes_shown.layout, 0);
}

// ---- the wars clear bonus --------------------------------------------------

namespace {

// The first cast member whose default-skill rows 1 and 2 both hold a skill
// (0 when none has).
int chr_with_skill_rows()
{
    // The null test has to come before the first entry is read, since a character may lack a row.
    // An entry below 1 counts as no skill.
    for (int id = 1; id <= 40; ++id) {
        const int* r1 = chr_waza_def_get(id, 1);
        const int* r2 = chr_waza_def_get(id, 2);
        if (r1 && r1[0] >= 1 && r2 && r2[0] >= 1)
            return id;
    }
    return 0;
}

class WarsClearTest : public NewsTest {
protected:
    int w = 5;  // the wars character: one with both skill rows, so all bonuses are offered
    // Sets up a won wars at difficulty d as the count-th clear and raises progress kind 24, which
    // starts the bonus screen. Call it after SetUp(), which resets the save. The ASSERT in it
    // returns from this helper only, so the calling test would still go on.
    void clear_at(int d, int count, int before)
    {
        w = chr_with_skill_rows();
        ASSERT_GT(w, 0);
        save_rec->wars_head = 1;
        save_rec->wars_chr = w;
        save_rec->wars_diff = uint32_t(d);
        save_rec->chr[w].clear_cnt[d] = count;
        save_rec->chr[w].clear_aux[3] = before;
        info(28076) = 1;
        info(28080) = 24;
    }
};

}  // namespace

// Plays a first clear to its end: 9 BP at difficulty 2, then the choice of the third of three
// bonuses, then the closing of the wars.
TEST_F(WarsClearTest, FirstClearAtTwoOffersThreeBonuses)
{
    clear_at(2, 1, 0);
    save_rec->chr[w].grade_b = 1;
    int picked = 0;
    const auto pick = [&] {
        // Acts once, on the first frame on which the list is up. It confirms by calling
        // info_main() itself, in addition to the host's own step, and picked keeps later frames
        // from choosing again.
        if (const wars_clr_list_t* l = wars_clr_list(); l && wars_clr_st == 110 && !picked) {
            EXPECT_EQ(l->rows, 3);
            EXPECT_EQ(l->value[2], 2000);
            wars_clr_list_pick(2);
            g_BtnTrigger = BTN_DECIDE;
            info_main();
            picked = 1;
        }
    };
    const run_t r = run(200, pick);
    ASSERT_TRUE(r.done);
    ASSERT_EQ(r.shown.size(), 1u);
    EXPECT_EQ(std::string(r.shown[0].text[0]),
              std::string(chr_name_get(w)) + "のＢＰが" + fw(9) + "増えました！CR強化段階の最大値が１上がりました！");
    EXPECT_EQ(picked, 1);
    // The entry set in unlock2 has the index of the chosen row, here 2.
    EXPECT_EQ(save_rec->chr[w].unlock2[2], 1);
    EXPECT_EQ(save_rec->chr[w].grade_b, 2);
    EXPECT_EQ(wars_leave_flag, 1);
    EXPECT_EQ(save_rec->wars_head, 0u);
    EXPECT_EQ(save_rec->wars_cleared, 0u);
    EXPECT_EQ(save_rec->wars_chr, 0);
    EXPECT_EQ(info(28076), 0u);
}

TEST_F(WarsClearTest, ATakenBonusIsRefusedAndTheListStays)
{
    clear_at(2, 1, 0);
    save_rec->chr[w].unlock2[0] = 1;
    info_init();
    EXPECT_EQ(info_st, 770);
    // One bonus is taken but two are free, so there is still a choice to offer.
    EXPECT_EQ(wars_clr_offered(), 1);
    // Closes the BP message and stops at the list, state 110. Decide goes down only while a
    // message shows, so that no press reaches the list before a row is picked.
    for (int i = 0; i < 10 && wars_clr_st != 110; ++i) {
        g_BtnTrigger = info_mes_shown.layout ? BTN_DECIDE : 0;
        info_main();
    }
    ASSERT_EQ(wars_clr_st, 110);
    wars_clr_list_pick(0);
    g_BtnTrigger = BTN_DECIDE;
    info_main();
    EXPECT_EQ(info_st, 775);  // still choosing
    wars_clr_list_pick(1);
    // Decide is still down from the refused try, so picking a free row and stepping once is enough
    // to confirm it.
    info_main();
    EXPECT_EQ(info_st, 778);
    EXPECT_EQ(save_rec->chr[w].unlock2[1], 1);
}

TEST_F(WarsClearTest, LaterClearsGiveLessAndNoChoice)
{
    const struct {
        int count, before;
        const char* bp;  // "" for no message
    } cases[] = {{2, 1, "３"}, {10, 9, "３"}, {11, 10, ""}};
    // At difficulty 2 a first clear gives 9 BP and a later one 3. The tenth clear still pays and
    // the eleventh does not, so its run shows no message at all.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        SetUp();
        clear_at(2, c.count, c.before);
        EXPECT_EQ(wars_clr_offered(), 0);
        const run_t r = run();
        ASSERT_TRUE(r.done);
        if (c.bp[0]) {
            ASSERT_EQ(r.shown.size(), 1u);
            EXPECT_EQ(std::string(r.shown[0].text[0]), std::string(chr_name_get(w)) + "のＢＰが" + c.bp + "増えました！");
        } else {
            EXPECT_TRUE(r.shown.empty());
        }
        // The wars must be closed and left even when there was nothing to announce.
        EXPECT_EQ(wars_leave_flag, 1);
        EXPECT_EQ(save_rec->wars_head, 0u);
        TearDown();
    }
    SetUp();
}

// Every start partner can be the wars character: a won wars offers it two
// skills of its own to learn, neither already in its first row and each one
// the demo master file names (a blank plate otherwise).
TEST_F(WarsClearTest, EveryStartPartnerIsOfferedTwoSkillsOfItsOwn)
{
    for (const int id : {38, 3, 16, 34, 37, 28}) {
        int value[4] = {}, bonus[4] = {};
        // The arrays start as zeros, so a row the function failed to fill would fail the checks
        // for a value above 0.
        ASSERT_EQ(wars_clr_rows(id, 3, value, bonus), 3) << id;
        EXPECT_GT(value[0], 0) << id;
        EXPECT_GT(value[1], 0) << id;
        EXPECT_NE(value[0], value[1]) << id;
        const int* first = chr_waza_def_get(id, 0);
        ASSERT_NE(first, nullptr) << id;
        // The first row is a list ended by a negative entry, so the loop depends on that end mark
        // and has no other bound.
        for (int i = 0; first[i] >= 0; ++i)
            for (const int v : {value[0], value[1]})
                EXPECT_NE(first[i], v) << id << " already holds " << v;
        for (const int v : {value[0], value[1]})
            EXPECT_STRNE(para2_waza_get(v).name, "") << id << " skill " << v;
    }
}

TEST_F(WarsClearTest, TheListAlwaysHoldsTheRowsOfTheDifficultyWithTheirTakenMarks)
{
    // A cast member with no default-skill rows 1 and 2 (most of the demo
    // cast) and one with both.
    int bare = 0, full = 0;
    for (int id = 1; id <= 40; ++id) {
        const int* r1 = chr_waza_def_get(id, 1);
        const int* r2 = chr_waza_def_get(id, 2);
        const bool has1 = r1 && r1[0] >= 1, has2 = r2 && r2[0] >= 1;
        // A character with just one of the two rows fits neither case and is passed over.
        if (!has1 && !has2 && !bare)
            bare = id;
        if (has1 && has2 && !full)
            full = id;
    }
    ASSERT_GT(bare, 0);
    ASSERT_GT(full, 0);
    const int s1 = chr_waza_def_get(full, 1)[0], s2 = chr_waza_def_get(full, 2)[0];
    const struct {
        int chr, n;
        // A missing skill leaves its row in place with the value -1 instead of moving the others
        // up. Row 2 therefore stands for the same bonus for every character, and a list of four
        // adds 2001 behind it.
        std::vector<int> values;
    } cases[] = {
        {bare, 3, {-1, -1, 2000}},
        {bare, 4, {-1, -1, 2000, 2001}},
        {full, 3, {s1, s2, 2000}},
        {full, 4, {s1, s2, 2000, 2001}},
    };
    for (const auto& c : cases) {
        int value[4] = {}, bonus[4] = {};
        const int rows = wars_clr_rows(c.chr, c.n, value, bonus);
        // The vector is cut to the returned number of rows, so a wrong count fails here as well as
        // a wrong value.
        EXPECT_EQ(std::vector<int>(value, value + rows), c.values) << c.chr << " " << c.n;
        for (int i = 0; i < rows; ++i)
            EXPECT_EQ(bonus[i], i) << "row " << i << " spends its own bonus";
    }

    // Three rows with the phantasm bonus taken: all three stand, the third
    // with its taken mark; it cannot be taken twice, another row can.
    clear_at(2, 1, 0);
    save_rec->chr[w].unlock2[2] = 1;
    EXPECT_EQ(wars_clr_offered(), 1);
    info_init();
    for (int i = 0; i < 10 && wars_clr_st != 110; ++i) {
        g_BtnTrigger = info_mes_shown.layout ? BTN_DECIDE : 0;
        info_main();
    }
    ASSERT_EQ(wars_clr_st, 110);
    ASSERT_NE(wars_clr_list(), nullptr);
    EXPECT_EQ(wars_clr_list()->rows, 3);
    EXPECT_EQ(std::vector<int>(wars_clr_list()->taken, wars_clr_list()->taken + 3), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(info_ctx->wars_rows, 3);
    EXPECT_EQ(info_ctx->wars_row_h, 144);
    wars_clr_list_pick(2);
    g_BtnTrigger = BTN_DECIDE;
    info_main();
    EXPECT_EQ(wars_clr_st, 110) << "a taken bonus is refused and the list stays";
    wars_clr_list_pick(1);
    info_main();
    EXPECT_EQ(save_rec->chr[w].unlock2[1], 1);

    // Three of the three taken: no choice, even on a first clear.
    save_rec->wars_chr = w;  // the screen's end cleared the wars
    // Row 2 was marked at the start and row 1 was just chosen, so this mark makes all three taken.
    save_rec->chr[w].unlock2[0] = 1;
    EXPECT_EQ(wars_clr_offered(), 0);
}

// The expected values follow 3 * (d + 1) for a first clear and d + 1 for a later one: difficulty 3
// gives 12 and then 4. Difficulties -1 and 4 lie outside the range and give 0.
TEST(WarsClearBp, ByDifficultyAndCount)
{
    const struct {
        int d, count, bp;
    } cases[] = {{0, 1, 3}, {1, 1, 6}, {2, 1, 9}, {3, 1, 12}, {0, 2, 1}, {3, 10, 4}, {4, 1, 0}, {-1, 1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(wars_clr_bp(c.d, c.count), c.bp) << c.d << " " << c.count;
}

// ---- the mksave presets ------------------------------------------------------

#include "tools/lib/save_news.h"
#include "tools/lib/save_writer.h"

// Feeds each ready-made save through the same runner, so a preset the game would refuse, or one
// that hangs the news, is found here.
TEST_F(NewsTest, TheNewsPresetsPlayThrough)
{
    std::vector<std::string> names = {"news", "wars_clear", "ending1", "ending2", "p4"};
    for (int k : {1, 2, 3, 10, 13, 21, 22, 23, 24, 25, 26, 27, 125, 999, 1025, 1027, 1125, 1129})
        names.push_back("kind" + std::to_string(k));
    save_writer w;
    // Both names must be turned down: a number that is not listed, and a listed number with a
    // letter behind it, which a reader that stops at the digits would accept.
    EXPECT_FALSE(save_preset("kind7", "x", w));  // not a listed kind
    EXPECT_FALSE(save_preset("kind21x", "x", w));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(save_preset(name, "\x83\x65\x83\x58\x83\x67", w));
        std::string why;
        EXPECT_TRUE(save_rec_check(w.rec(), why)) << why;
        // Overwrites the whole record of the fixture, since SetUp() is not called between the
        // names. The mode is set again because an ending leaves it at MENU_HCG.
        std::memcpy(save_rec, w.bytes().data(), GAMEFLAG_REC_SIZE);
        menu_mode = MENU_ROOT;
        const run_t r = run(400, [] {
            // A cursor below 0 means that no row is chosen yet. The pick is made once, and run()
            // supplies the press, as it holds decide down in state 775.
            if (wars_clr_st == 110 && wars_clr_list() && wars_clr_list()->cur < 0)
                wars_clr_list_pick(0);  // no bonus is taken yet
        });
        EXPECT_TRUE(r.done);
        if (name == "news") {
            ASSERT_GE(r.first_lines.size(), 4u);
            EXPECT_EQ(r.first_lines[0], std::string("仲間に") + chr_name_get(28) + "が追加されました！");
            EXPECT_EQ(r.first_lines[1], std::string("対戦相手に") + chr_name_get(16) + "が追加されました！");
            EXPECT_EQ(r.first_lines[2], std::string(chr_name_get(3)) + "のＣＬＶの最大値が１上がりました！");
        }
        // A search limited to position 0 is a test for a prefix, so it covers ending1 and ending2.
        if (name.rfind("ending", 0) == 0) {
            EXPECT_EQ(menu_mode, MENU_HCG);
        } else if (name != "p4") {
            EXPECT_FALSE(r.shown.empty());
        }
        // A name may end in the news or in the ending's mode, so both are closed before the next
        // record is copied in.
        info_exit();
        hcg_exit();
    }
}
