// The random player: its scripts, the game's own watch over automated runs,
// and short runs of the real game from every save preset (the soak's quick
// form; scripts/soak.sh runs the long one).
#include "demo_cache.h"
#include "temp_dir.h"
#include "test_paths.h"

#include "app/hit.h"
#include "app/spr.h"
#include "flow/evt_state.h"
#include "flow/info.h"
#include "flow/run_watch.h"
#include "flow/scene.h"
#include "flow/title.h"
#include "match/mj_main.h"
#include "menus/guide.h"
#include "platform/input_words.h"
#include "platform/test_options.h"
#include "table/bafu.h"
#include "tools/lib/monkey.h"
#include "tools/lib/tool_io.h"

#include "shim_hooks.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>

namespace {

// The key presses of a script by key name.
std::map<std::string, int> presses(const std::string& script)
{
    std::map<std::string, int> out;
    std::istringstream in(script);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string frame, action, key;
        if (words >> frame >> action >> key && (action == "press" || action == "down"))
            ++out[key];
    }
    return out;
}

}  // namespace

TEST(MonkeyScript, SeededPerPresetLoadableAndWeightedTowardsDecideCancelAndArrows)
{
    for (monkey_preset p : monkey_presets()) {
        SCOPED_TRACE(monkey_preset_name(p));
        const std::string a = monkey_script(7, p, 6000);
        EXPECT_EQ(a, monkey_script(7, p, 6000));
        EXPECT_NE(a, monkey_script(8, p, 6000));
        std::string error;
        EXPECT_TRUE(shim_input_script_load_text(a, &error)) << error;
        // Every preset but the title loads slot 1 from the title first.
        EXPECT_EQ(a.find("150 move 300 430\n152 click left\n") != std::string::npos, p != monkey_preset::title);
        const std::map<std::string, int> keys = presses(a);
        EXPECT_EQ(keys.count("F1"), 0u) << "F1 ends the game at once";
        int total = 0, steering = 0;
        for (const auto& [key, n] : keys) {
            total += n;
            if (key == "Return" || key == "Z" || key == "Escape" || key == "X" || key == "Up" || key == "Down" ||
                key == "Left" || key == "Right")
                steering += n;
        }
        EXPECT_GT(total, 100);
        EXPECT_GT(steering * 10, total * 6);
    }
    shim_input_script_clear();
}

class RunWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_options = g_TestOptions;
        g_TestOptions.watchdog = 50;
        g_TestOptions.fault_exit = 0;
        run_watch_reset();
        scene_no = SCENE_MENU;
        g_BtnTrigger = 0;
    }
    void TearDown() override
    {
        g_TestOptions = saved_options;
        run_watch_reset();
        g_BtnTrigger = 0;
        scene_no = 0;
    }
    // Runs frames; the first nonzero answer of the watch, or 0.
    int frames(int n, bool input)
    {
        for (int i = 0; i < n; ++i) {
            g_BtnTrigger = input ? BTN_DECIDE : 0;
            if (const int code = run_watch_frame())
                return code;
        }
        return 0;
    }
    TestOptions saved_options;
};

TEST_F(RunWatchTest, StandingStillTripsOnlyWhileInputArrives)
{
    EXPECT_EQ(frames(200, false), 0) << "a screen waiting alone is not stuck";
    EXPECT_EQ(frames(40, true), 0);
    EXPECT_EQ(frames(9, false), 0);  // a short pause in the input still counts
    scene_no = SCENE_MENU + 1;  // a change starts the count again
    EXPECT_EQ(frames(50, true), 0);
    EXPECT_EQ(frames(1, true), RUN_WATCH_STALLED);
    EXPECT_EQ(g_TestOptions.fault_exit, RUN_WATCH_STALLED);

    run_watch_reset();
    g_TestOptions.watchdog = 0;
    EXPECT_EQ(frames(500, true), 0) << "no watch without TAV_WATCHDOG";
}

TEST_F(RunWatchTest, AScreenOfferingAChoiceWaitsAsLongAsItLikes)
{
    // The root menu after a match: Return and Escape choose nothing there,
    // and the screen rightly stands; its plates are a choice on offer.
    hit_init();
    hit_mas* plates = hit_new(2, nullptr);
    ASSERT_NE(plates, nullptr);
    hit_add(plates, nullptr, 0, 0, 0, 100, 40, "P_0_0", 0, 0, 0, 0, 0, 0, 0, 0);
    hit_add(plates, nullptr, 1, 0, 40, 100, 40, "P_0_1", 0, 0, 0, 0, 1, 0, 0, 0);
    plates->active = 1;
    EXPECT_EQ(frames(500, true), 0) << "waiting for a choice is not stuck";
    // The same screen with its choices switched off (a window over it that
    // answers nothing) is.
    plates->active = 0;
    EXPECT_EQ(frames(50, true), RUN_WATCH_STALLED);
    hit_free(plates);
}

// The table's two waits for the player that take no hotspot group: the hand
// cursor of the discard (Return with no tile pointed at chooses nothing; the
// menus preset of seed 9001 reached it) and the draw prompt beside the hand,
// which waits for Return or a click (soak seeds 455102, 455115 and 455131
// reached it). Keys that choose nothing leave the table rightly standing.
TEST_F(RunWatchTest, TheTablesWaitsForThePlayerAreChoicesOnOffer)
{
    const struct {
        int32_t* flag;
        const char* what;
    } waits[] = {{&g_bafu.hai_sel_on, "the discard's hand cursor"}, {&g_bafu.push_on, "the draw prompt"}};
    for (const auto& w : waits) {
        SCOPED_TRACE(w.what);
        run_watch_reset();
        g_TestOptions.fault_exit = 0;
        g_mj_table_live = 1;
        *w.flag = 1;
        EXPECT_EQ(frames(500, true), 0) << "a table waiting for the player is not stuck";
        // The wait over, a live table that stands while input arrives is.
        *w.flag = 0;
        EXPECT_EQ(frames(50, true), RUN_WATCH_STALLED);
        // A flag left over once the table is gone offers nothing.
        run_watch_reset();
        g_TestOptions.fault_exit = 0;
        g_mj_table_live = 0;
        *w.flag = 1;
        EXPECT_EQ(frames(51, true), RUN_WATCH_STALLED);
        *w.flag = 0;
    }
}

// A page of the guide or the FAQ waits for a decide (the next page, or back
// to the topics) or a cancel and offers no hotspot group: soak seed 462437
// (title preset) stood on the FAQ's last page after the click that turned
// to it, and the input paused for 573 frames.
TEST_F(RunWatchTest, AGuidePageIsAChoiceOnOffer)
{
    setu_state_t guide{};
    setu_state = &guide;
    setu_st = SETU_ST_PAGE;
    EXPECT_EQ(frames(500, true), 0) << "a page waiting for the player is not stuck";
    setu_st = SETU_ST_PAGE + 1;  // the page closing
    EXPECT_EQ(frames(50, true), RUN_WATCH_STALLED);
    setu_state = nullptr;
    setu_st = 0;
}

// A notice of the news waits for a decide and offers no hotspot group, and
// notices in a row stand on one menu mode: soak seed 463203 (menus preset)
// showed 「４人打ちが解放されました！」 through Escape and Right for 533 frames,
// and the click that turned it to the next notice was no step for the watch.
TEST_F(RunWatchTest, ANoticeOnShowIsAChoiceAndEachNoticeAStep)
{
    info_st = 615;
    std::strcpy(info_mes_shown.text[0], "notice");
    info_mes_shown.layout = 1;
    EXPECT_EQ(frames(500, true), 0) << "a notice waiting for a decide is not stuck";
    info_mes_shown = {};  // the message gone while the family moves on
    EXPECT_EQ(frames(40, true), 0);
    info_st = 620;  // the next notice's state: a step
    EXPECT_EQ(frames(40, true), 0);
    EXPECT_EQ(frames(20, true), RUN_WATCH_STALLED) << "with no message on show, standing still is";
    info_st = 0;
}

// Hiding the story's window (cancel) and showing it again are steps: soak
// seed 463201 (ending preset) waited on a line through arrow keys, then an
// Escape hid the window, and the watch counted on from the line's start.
TEST_F(RunWatchTest, HidingTheStoryWindowIsAStep)
{
    EXPECT_EQ(frames(40, true), 0);
    evt.view_state = 1;
    EXPECT_EQ(frames(40, true), 0);
    evt.view_state = 0;
    EXPECT_EQ(frames(40, true), 0);
    EXPECT_EQ(frames(20, true), RUN_WATCH_STALLED);
}

// A story line shown whole waits for a decide and takes no hotspot group; it
// says so itself in each frame it waits: soak seeds 466340, 466385 and
// 466410 (ending preset) stood on event 540's fourth line while the random
// input paused. What was said holds for its frame only.
TEST_F(RunWatchTest, AWaitThePlayerSaysHoldsForItsFrame)
{
    for (int i = 0; i < 500; ++i) {
        run_watch_player_waits();
        g_BtnTrigger = BTN_DECIDE;
        ASSERT_EQ(run_watch_frame(), 0) << "a line waiting for the player is not stuck (frame " << i << ")";
    }
    EXPECT_EQ(frames(50, true), RUN_WATCH_STALLED) << "once the wait is no longer said, standing still is";
}

TEST_F(RunWatchTest, PoolsMustBeBackWhenTheGameIsAtTheTitleAgain)
{
    scene_no = SCENE_TITLE;
    title_st = TITLE_MENU;
    EXPECT_EQ(frames(3, false), 0);  // the first title: the baseline
    // A new game: the slot screen holds sprites, and the title scene fades
    // out and comes back to make the game; that is no return to the title.
    title_st = TITLE_NEW_RUN;
    ++spr_use_count;
    EXPECT_EQ(frames(2, false), 0);
    scene_no = SCENE_FADE_WAIT;
    EXPECT_EQ(frames(2, false), 0);
    scene_no = SCENE_TITLE;
    title_st = TITLE_NEW_MAKE;
    EXPECT_EQ(frames(1, false), 0);
    --spr_use_count;
    title_st = TITLE_MENU;
    scene_no = SCENE_MENU;
    ++spr_use_count;  // a screen takes a sprite...
    EXPECT_EQ(frames(3, false), 0);
    --spr_use_count;  // ...and gives it back
    scene_no = SCENE_TITLE;
    EXPECT_EQ(frames(3, false), 0);
    scene_no = SCENE_MENU;
    EXPECT_EQ(frames(1, false), 0);
    ++spr_use_count;  // kept this time
    scene_no = SCENE_TITLE;
    EXPECT_EQ(frames(1, false), RUN_WATCH_POOLS);
    --spr_use_count;
}

// Short runs of the real program, on the build tree's cached demo folder.
class MonkeyRun : public ::testing::Test {
protected:
    static TempDir* shared;
    static std::string data;
    static void SetUpTestSuite()
    {
        shared = new TempDir;
        std::string error;
        ASSERT_TRUE(demo_cache_folder(data, error)) << error;
    }
    static void TearDownTestSuite()
    {
        delete shared;
        shared = nullptr;
    }
    monkey_run_spec spec(monkey_preset p, uint64_t seed, uint32_t frames)
    {
        monkey_run_spec s;
        s.seed = seed;
        s.preset = p;
        s.frames = frames;
        s.tav = std::string(TAV_BINARY_DIR) + "/tav";
        s.data_dir = data;
        s.run_dir = *shared / (std::string("run_") + monkey_preset_name(p) + "_" + std::to_string(seed));
        return s;
    }
};
TempDir* MonkeyRun::shared = nullptr;
std::string MonkeyRun::data;

TEST_F(MonkeyRun, ShortRunsFromThePresetsEndCleanly)
{
    for (monkey_preset p : {monkey_preset::title, monkey_preset::camp, monkey_preset::match}) {
        const monkey_run_spec s = spec(p, 11, 1500);
        const monkey_result r = monkey_run(s);
        EXPECT_TRUE(r.ok) << monkey_result_json(s, r);
        EXPECT_EQ(r.frames, 1500u) << monkey_result_json(s, r);
    }
}

TEST_F(MonkeyRun, AFailedRunKeepsWhatRepeatsItAndRepeatsTheSame)
{
    // A watch of 30 frames trips on a line of the ending preset's story: it
    // waits for a decide and offers no hotspot, and random keys other than
    // decide leave it standing.
    monkey_run_spec s = spec(monkey_preset::ending, 3, 600);
    s.watchdog = 30;
    const monkey_result r = monkey_run(s);
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.exit_code, RUN_WATCH_STALLED);
    EXPECT_NE(r.why.find("nothing moved for 30 frames while input arrived"), std::string::npos) << r.why;
    struct stat st;
    for (const char* name : {"run.json", "input.txt", "out.txt", "last_shot.png"})
        EXPECT_EQ(::stat((s.run_dir + "/" + name).c_str(), &st), 0) << name;

    monkey_run_spec again;
    std::string error;
    ASSERT_TRUE(monkey_spec_read(s.run_dir + "/run.json", again, error)) << error;
    again.run_dir = s.run_dir + "/replay";
    again.script = s.run_dir + "/input.txt";
    again.picture = false;  // the first run's picture is checked above
    const monkey_result twice = monkey_run(again);
    EXPECT_FALSE(twice.ok);
    EXPECT_EQ(twice.why, r.why);
}

// The data folder a run is given is its input: a program file and a
// picture the game may write in it (the README's game folder holds the
// program) are linked into the run folder, and the run replaces its own
// copies, never writing through the links: every file of the folder is as
// it was, byte for byte, and the program beside the data is not the build's.
TEST_F(MonkeyRun, TheDataFolderIsLeftAsItWas)
{
    TempDir mine;
    std::string error;
    ASSERT_TRUE(demo_cache_copy(mine / "data", error)) << error;
    const std::string own_program = "#!/bin/sh\n# the player's own copy of the game\nexit 0\n";
    ASSERT_TRUE(tool_write_file(mine / "data/tav", bytes_t(own_program.begin(), own_program.end())));
    ::chmod((mine / "data/tav").c_str(), 0755);
    const std::string before = demo_cache_detail::files_signs(mine / "data");
    monkey_run_spec s = spec(monkey_preset::title, 5, 300);
    s.data_dir = mine / "data";
    s.picture = false;
    const monkey_result r = monkey_run(s);
    EXPECT_TRUE(r.ok) << monkey_result_json(s, r);
    EXPECT_EQ(demo_cache_detail::files_signs(mine / "data"), before);
    bytes_t program;
    ASSERT_TRUE(tool_read_file(mine / "data/tav", program));
    EXPECT_EQ(std::string(program.begin(), program.end()), own_program);
}
