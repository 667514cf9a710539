// The scene machine: the road from start-up through the logo to the title,
// the logo's timing at two frame rates, the way back to the title, play
// time and the downloadable-content test.
#include "flow/scene.h"
#include "menus/cg_gallery.h"
#include "menus/st_scene.h"
#include "menus/vs_scene.h"
#include "platform/test_options.h"

#include "app/fade.h"
#include "app/file_io.h"
#include "app/filectrl.h"
#include "app/game_main.h"
#include "app/gameflag.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "temp_dir.h"
#include "flow/mes_dat.h"
#include "flow/para2.h"
#include "flow/menu_links.h"
#include "flow/menu_shell.h"
#include "flow/save.h"
#include "flow/title.h"
#include "app/mem_tag.h"
#include "app/rand.h"
#include "match/mj_main.h"
#include "platform/log.h"
#include "platform/log_flush.h"
#include "platform/seed.h"
#include "platform/startup.h"
#include "platform/window_proc.h"
#include "tools/lib/filectrl_writer.h"
#include "tools/lib/match_check.h"
#include "tools/lib/mes_writer.h"
#include "tools/lib/para2_writer.h"
#include "tools/lib/save_writer.h"

#include <cstring>

#include "flow/demo_match.h"
#include "match/team_rec.h"
#include "platform/input_words.h"
#include "match/scripted_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {
class SceneTest : public ::testing::Test {
protected:
    TempDir dir;
    char cwd[4096] = {};
    void SetUp() override
    {
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        game_folder_set(dir.path().c_str());
        sys_file_defaults_fill(sys_file);
        spr_clear_all();
        tex_clear_all();
        archive({PARA2_LABEL});
        fade_init();
        scene_no = SCENE_BOOT;
        game_frame_fps = 60;
        game_frame_sec = 0;
        play_time_cnt = 0;
    }
    void TearDown() override
    {
        logo_free();
        fade_free();
        spr_free_all();
        tex_free_all();
        play_time_record = nullptr;
        game_frame_fps = 0;
        para2_unload();
        ASSERT_EQ(chdir(cwd), 0);
    }
    // One frame as the main loop runs it: the scene step, then the fade.
    void frame()
    {
        scene_main();
        fade_ctrl();
    }
    // Runs frames until the scene is reached; the frames it took.
    int until(int scene, int limit = 400)
    {
        int n = 0;
        while (scene_no != scene && n < limit) {
            frame();
            ++n;
        }
        return n;
    }
    // The scenes seen over a number of frames, each once in order.
    std::vector<int> road(int frames)
    {
        std::vector<int> seen{scene_no};
        for (int i = 0; i < frames; ++i) {
            frame();
            if (seen.back() != scene_no)
                seen.push_back(scene_no);
        }
        return seen;
    }
    // The two event-script files, each only the "OFF" event.
    static std::vector<arc_item> mes_items()
    {
        std::vector<arc_item> items(2);
        items[0].label = MES_LABEL_00;
        items[0].data = mes_writer().event("OFF", {"#END"}).build();
        items[1].label = MES_LABEL_01;
        items[1].data = mes_writer().event("OFF", {"#END"}).build();
        return items;
    }
    void archive(const std::vector<std::string>& labels, bool with_scripts = true)
    {
        std::vector<arc_item> items;
        if (with_scripts)
            items = mes_items();
        for (const std::string& l : labels) {
            arc_item it;
            it.label = l;
            it.data = l == PARA2_LABEL ? para2_writer(1, 1, 1).build() : bytes_t{1, 2, 3};
            items.push_back(it);
        }
        bytes_t data;
        std::string list, error;
        ASSERT_TRUE(arc_write(items, data, error)) << error;
        ASSERT_TRUE(tool_write_file(dir / "A.DAT", data));
        ASSERT_TRUE(list_write({"A.DAT"}, list, error));
        ASSERT_TRUE(tool_write_file(dir / "L.DAT", bytes_t(list.begin(), list.end())));
        cls_filectrl_init();
        ASSERT_GE(cls_filectrl_list_open("L.DAT"), 0);
    }
};
}  // namespace

TEST_F(SceneTest, StartUpRunsThroughTheLogoToTheTitle)
{
    const std::vector<int> seen = road(120);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 7, 2, 8, 2, 9, 14, 15, 16, 2, 17}));
    EXPECT_EQ(save_slot_no, -1);
    EXPECT_EQ(title_st, TITLE_MENU);  // the title menu waits for a row
    EXPECT_TRUE(file_exist(SYS_FILE_NAME));  // the slot scan writes the system file
    // The logo's sprite and texture slot went back when the logo ended.
    EXPECT_EQ(logo_state.sprite, nullptr);
}

namespace {
std::string g_fatal_text;
}

// Without its master file or its script files the game cannot run:
// start-up stops with the reason; a file that is there but damaged is
// refused the same way.
TEST_F(SceneTest, StartUpStopsWithoutAUsableMasterFile)
{
    const file_io_services saved = file_io;
    file_io.fatal = [](const char* text) { g_fatal_text = text; };
    const struct {
        const char* what;
        bytes_t data;
        const char* reason;
        bool scripts;
    } cases[] = {{"missing", {}, "no archive defines this label", true},
                 {"truncated", bytes_t(16, 0), "DID_VLT_PARA2_DAT", true},
                 {"no scripts", {}, "DID_MES_00_DAT", false},
                 {"refused script", bytes_t(8, 0), "DID_MES_00_DAT", false}};
    for (const auto& c : cases) {
        g_fatal_text.clear();
        if (c.data.empty()) {
            archive(c.scripts ? std::vector<std::string>{"CID_LOGO"} : std::vector<std::string>{PARA2_LABEL},
                    c.scripts);
        } else {
            std::vector<arc_item> items = mes_items();
            arc_item it;
            it.label = c.scripts ? PARA2_LABEL : MES_LABEL_00;
            it.data = c.data;
            if (c.scripts) {
                items.push_back(it);
            } else {
                items[0] = it;
                arc_item para2;
                para2.label = PARA2_LABEL;
                para2.data = para2_writer(1, 1, 1).build();
                items.push_back(para2);
            }
            bytes_t data;
            std::string list, error;
            ASSERT_TRUE(arc_write(items, data, error)) << error;
            ASSERT_TRUE(tool_write_file(dir / "A.DAT", data));
            ASSERT_TRUE(list_write({"A.DAT"}, list, error));
            ASSERT_TRUE(tool_write_file(dir / "L.DAT", bytes_t(list.begin(), list.end())));
            cls_filectrl_init();
            ASSERT_GE(cls_filectrl_list_open("L.DAT"), 0);
        }
        scene_no = SCENE_BOOT;
        testing::internal::CaptureStderr();
        frame();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(g_fatal_text.find(c.reason), std::string::npos) << c.what << ": " << g_fatal_text;
        EXPECT_NE(err.find(g_fatal_text), std::string::npos) << c.what;
    }
    file_io = saved;
}

// The slot scan takes each whole slot in turn; a damaged one is named and
// left alone.
TEST_F(SceneTest, SlotScanKeepsTheLastSlotItCouldLoad)
{
    frame();  // start-up
    bytes_t good(GAMEFLAG_REC_SIZE, 0);
    good[12] = 'A';
    ASSERT_TRUE(tool_write_file(dir / "TAV_002.SAV", good));
    ASSERT_TRUE(tool_write_file(dir / "TAV_003.SAV", bytes_t(1000, 0x55)));
    testing::internal::CaptureStderr();
    until(SCENE_TITLE_START);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(save_slot_no, 2);
    ASSERT_NE(save_rec, nullptr);
    EXPECT_EQ(save_rec->hero_name[0], 'A');
    EXPECT_NE(err.find("TAV_003.SAV"), std::string::npos) << err;
    EXPECT_EQ(tool_read_file(dir / "TAV_003.SAV", good), true);
    EXPECT_EQ(good, bytes_t(1000, 0x55));
    save_ptr_clear();
    save_slot_no = -1;
}

TEST_F(SceneTest, LogoStandsHalfASecondBetweenItsFades)
{
    const struct {
        int fps, stand_frames;
    } cases[] = {{60, 30}, {30, 15}, {12, 6}};
    for (const auto& c : cases) {
        scene_no = SCENE_LOGO_START;
        game_frame_fps = c.fps;
        until(SCENE_LOGO);
        ASSERT_EQ(scene_no, SCENE_LOGO);
        // A missing picture gives a sprite without texture; timing stays.
        ASSERT_NE(logo_state.sprite, nullptr);
        EXPECT_EQ(logo_state.tex, nullptr);
        EXPECT_EQ(logo_state.sprite->visible, 1);
        int n = 0;
        while (scene_no == SCENE_LOGO && n < 100) {
            frame();
            ++n;
        }
        EXPECT_EQ(n, c.stand_frames) << c.fps;
        EXPECT_EQ(scene_next, SCENE_LOGO_END);
        EXPECT_EQ(fade_state.mode, FADE_OUT);
        until(SCENE_TITLE_PREP);
        logo_free();  // a second release does nothing
        entryfree_run();
    }
}

TEST_F(SceneTest, TitleGoFadesOutAndStartsTheTitleAgain)
{
    until(SCENE_TITLE);
    const int sprites = spr_use_count;
    title_go();
    const std::vector<int> seen = road(40);
    EXPECT_EQ(seen, (std::vector<int>{10, 2, 11, 14, 15, 16, 2, 17}));
    EXPECT_EQ(spr_use_count, sprites);  // the title's sprites were given back and made again
}

TEST_F(SceneTest, MenusAndGalleryAreRealScreens)
{
    const struct {
        int entry;
        int settles;
    } cases[] = {{SCENE_MENU_ENTER, SCENE_MENU}, {SCENE_CG_START, SCENE_CG}};
    until(SCENE_TITLE);
    for (const auto& c : cases) {
        scene_no = c.entry;
        until(c.settles, 40);
        EXPECT_EQ(scene_no, c.settles);
        if (c.entry == SCENE_MENU_ENTER) {
            // Mode 10 enters the first selection (no record: no first choice
            // made) after its fade: the start partner screen.
            for (int i = 0; i < 40 && menu_mode == MENU_ENTER; ++i)
                frame();
            EXPECT_EQ(menu_mode, MENU_ST);
            EXPECT_NE(st_work, nullptr);
        }
        if (c.entry == SCENE_CG_START) {
            EXPECT_GE(cgmode_info().state, 0);  // the gallery is built (without pictures here)
        }
    }
    scene_no = SCENE_CG_END;
    frame();
    EXPECT_EQ(scene_no, SCENE_TITLE_PREP);
}

TEST_F(SceneTest, PlayTimeCountsFoldsAndSaturates)
{
    uint32_t record[3] = {0, 59, 59};
    play_time_cnt = 0;
    game_frame_sec = 1.0f / 60.0f;  // 16 units a frame
    for (int i = 0; i < 60; ++i)
        play_time_add(16);
    play_time_record = record;
    play_time_fold();
    EXPECT_EQ(record[0], 1u);
    EXPECT_EQ(record[1], 0u);
    EXPECT_EQ(record[2], 0u);
    EXPECT_EQ(play_time_cnt, 0u);

    play_time_record = nullptr;
    play_time_cnt = PLAY_TIME_CAP - 5;
    play_time_add(100);
    EXPECT_EQ(play_time_cnt, PLAY_TIME_CAP);
    play_time_add(0xffffffffu);
    EXPECT_EQ(play_time_cnt, PLAY_TIME_CAP);
    play_time_fold();  // no save record: nothing folds
    EXPECT_EQ(play_time_cnt, PLAY_TIME_CAP);

    // A frame time that truncates to 0 units counts 960 / fps instead.
    play_time_cnt = 0;
    scene_no = SCENE_TITLE;
    game_frame_sec = 0.0001f;
    game_frame_fps = 30;
    scene_main();
    EXPECT_EQ(play_time_cnt, 32u);
}

TEST_F(SceneTest, TheSecondSetsSpecialMatchListOpensOnlyWhereThatSetIsInstalled)
{
    until(SCENE_TITLE);
    const save_writer started = save_writer::started("テスト", 1);
    for (const bool set_b : {false, true}) {
        std::memcpy(gameflag, started.bytes().data(), GAMEFLAG_REC_SIZE);
        save_slot_no = 1;
        save_ptr_set();
        save_rec->content_a = 1;
        save_rec->content_b = set_b ? 1 : 0;
        g_TestOptions.menu = MENU_SP2;
        scene_no = SCENE_MENU_ENTER;
        until(SCENE_MENU, 40);
        for (int i = 0; i < 40 && menu_mode == MENU_ENTER; ++i)
            frame();
        g_TestOptions.menu = -1;
        if (set_b)
            EXPECT_EQ(menu_mode, MENU_SP2);
        else
            EXPECT_NE(menu_mode, MENU_SP2) << "a set-A save keeps the menus' own choice";
        entryfree_run();  // the menus released, as on the way to a match
        EXPECT_EQ(menu_shell, nullptr);
        scene_no = SCENE_TITLE;
    }
    save_ptr_clear();
    save_slot_no = -1;
}

TEST_F(SceneTest, TheOpponentSelectionSetsAMatchUpForTheLeadAfterTheTalk)
{
    until(SCENE_TITLE);
    // A started game in slot 1, the menus entered on the opponent selection
    // (as TAV_MENU=0 does); opponent 3 has entered and the party is empty.
    const save_writer started = save_writer::started("テスト", 1);
    std::memcpy(gameflag, started.bytes().data(), GAMEFLAG_REC_SIZE);
    save_slot_no = 1;
    save_ptr_set();
    save_rec->content_a = 1;
    save_rec->teki_known[3] = 1;
    save_v2->teki_known[3] = 1;
    for (party_rec& p : save_rec->party)
        p.member[0] = p.member[1] = p.member[2] = 0;
    g_TestOptions.menu = MENU_VS;
    scene_no = SCENE_MENU_ENTER;
    until(SCENE_MENU, 40);
    for (int i = 0; i < 40 && menu_mode == MENU_ENTER; ++i)
        frame();
    g_TestOptions.menu = -1;
    ASSERT_EQ(menu_mode, MENU_VS);
    until(SCENE_MENU, 200);  // the fade-in
    for (int i = 0; i < 20 && vs_state != SEL_INPUT; ++i)
        frame();
    ASSERT_EQ(vs_state, SEL_INPUT) << "no news waits in a started game";
    // Opponent 3 hovered (the frame reads the pointer from the window, so
    // the scene's hover is set here), then decide; the talk is read on.
    vs_work->hovered = 3;
    g_BtnTrigger = BTN_DECIDE;
    frame();
    g_BtnTrigger = 0;
    EXPECT_EQ(save_rec->last_teki, 3) << "written on decide, before the talk";
    for (int i = 0; i < 3000 && scene_next != SCENE_MATCH_ENTER; ++i) {
        g_BtnTrigger = i % 4 == 3 ? BTN_DECIDE : 0;
        frame();
    }
    g_BtnTrigger = 0;
    EXPECT_EQ(scene_next, SCENE_MATCH_ENTER);
    until(SCENE_MATCH_ENTER, 40);
    EXPECT_EQ(scene_no, SCENE_MATCH_ENTER);
    EXPECT_EQ(g_mj_setting.layout, MJ_LAYOUT_TWO);
    EXPECT_EQ(g_mj_team[0].name_chr_id, 40);  // set up by the match set-up
    EXPECT_EQ(g_mj_team[1].name_chr_id, 3);
    EXPECT_EQ(save_rec->match_kind, 1u);
    EXPECT_EQ(menu_last_mode, MENU_VS);
    frame();  // scene 30 releases the menus
    EXPECT_EQ(menu_shell, nullptr);
    save_ptr_clear();
    save_slot_no = -1;
}

TEST_F(SceneTest, WatchedDemoMatchesPlayAtTheTableAndGoBackToTheMenus)
{
    // A started game in slot 1: the menus open on the opponent selection,
    // and a watched demo match is set up from there as a match of the menus.
    const save_writer started = save_writer::started("テスト", 1);
    for (int row : {1, 3}) {
        SCOPED_TRACE(row);
        until(SCENE_TITLE);
        std::memcpy(gameflag, started.bytes().data(), GAMEFLAG_REC_SIZE);
        save_slot_no = 1;
        save_ptr_set();
        seed_set(5);
        rand_reset();
        g_TestOptions.menu = MENU_VS;
        scene_no = SCENE_MENU_ENTER;
        until(SCENE_MENU, 40);
        for (int i = 0; i < 40 && menu_mode == MENU_ENTER; ++i)
            frame();
        g_TestOptions.menu = -1;
        ASSERT_EQ(menu_mode, MENU_VS);
        until(SCENE_MENU, 40);
        const int base = spr_use_count;
        // The line log takes the match trace; the watchdog fails a match whose
        // draw or act request stands still for a minute of frames.
        std::remove((dir / "LOG.TXT").c_str());
        std::snprintf(g_GameFolder, sizeof g_GameFolder, "%s", dir.path().c_str());
        LogTxtReset();
        sys_file.log_on = 1;
        match_watchdog dog(3600, "");
        ASSERT_TRUE(demo_match_setup(row));
        menu_last_mode = MENU_VS;
        scene_next = SCENE_MATCH_ENTER;
        fade_out();
        scene_no = SCENE_FADE_WAIT;
        int most = 0;
        for (int n = 0; n < 200000 && scene_no != SCENE_MENU_ENTER; ++n) {
            ++g_FramesRun;
            frame();
            most = std::max(most, spr_use_count);
            if (g_mj.active) {
                ASSERT_TRUE(dog.step()) << dog.report();
            }
        }
        LogTxtFlush();
        sys_file.log_on = 0;
        g_GameFolder[0] = 0;
        EXPECT_EQ(scene_no, SCENE_MENU_ENTER);
        // The trace: act answers and draw acknowledgements, the final ranking last.
        std::vector<std::string> trace;
        {
            const std::vector<uint8_t> log = dir.read("LOG.TXT");
            std::istringstream in(std::string(log.begin(), log.end()));
            for (std::string line; std::getline(in, line);)
                if (line.rfind("trace ", 0) == 0)
                    trace.push_back(line);
        }
        ASSERT_GT(trace.size(), 20u);
        EXPECT_NE(trace.front().find(" draw state 26"), std::string::npos) << trace.front();
        const std::string& last = trace.back();
        EXPECT_TRUE(last.find(" draw state 421 final") != std::string::npos ||
                    last.find(" draw state 422 final") != std::string::npos)
            << last;
        EXPECT_EQ(g_mj.end_flag, MJ_END_DONE);
        EXPECT_EQ(g_mj_table_live, 1);
        // The table's blocks were built while the match ran and are gone after it.
        EXPECT_GT(most - base, 400);
        EXPECT_LE(spr_use_count, base);
        scene_no = SCENE_TITLE;
    }
    save_ptr_clear();
    save_slot_no = -1;
}

TEST_F(SceneTest, DownloadSetIsFoundByAnyOfFourLabels)
{
    const struct {
        const char* label;
        int found;
    } cases[] = {{"FID_DL", 1}, {"FID_DL_DAT", 1}, {"DID_DL", 1}, {"DID_DL_DAT", 1}, {"CID_DL", 0}};
    for (const auto& c : cases) {
        archive({"CID_LOGO", c.label});
        EXPECT_EQ(dl_chk(), c.found) << c.label;
    }
}

namespace {

TEST_F(SceneTest, MatchScenesPlayAComputerMatchAndGoBackToTheMenus)
{
    until(SCENE_TITLE);
    mj_default_set();
    g_mj_setting.cpu_only = 1;
    g_mj_setting.team_cnt = 2;
    g_mj_setting.layout = MJ_LAYOUT_TWO;
    seed_set(3);
    rand_reset();
    entryfree_run();  // the title's screen goes first (scene 30 would release it)
    const uint32_t blocks = mem_tag_count();
    scene_no = SCENE_MATCH_ENTER;
    std::vector<int> seen{scene_no};
    for (int n = 0; n < 100000 && scene_no != SCENE_MENU_ENTER; ++n) {
        frame();
        if (seen.back() != scene_no)
            seen.push_back(scene_no);
    }
    EXPECT_EQ(seen, (std::vector<int>{SCENE_MATCH_ENTER, SCENE_MATCH_START, SCENE_MATCH, SCENE_MENU_ENTER}));
    EXPECT_EQ(g_mj.active, 0);
    EXPECT_EQ(g_mj.end_flag, MJ_END_DONE);
    EXPECT_EQ(mem_tag_count(), blocks);
    entryfree_run();  // the queued exit runs again and does nothing
    EXPECT_EQ(mem_tag_count(), blocks);
}

// --- The played demo matches: the player's team answers through its windows.
TEST_F(SceneTest, PlayedDemoMatchesAskThePlayerAtTheTableAndGoBackToTheMenus)
{
    const save_writer started = save_writer::started("テスト", 1);
    if (!hit_pool)
        hit_init();  // the windows' hotspots (the game's start-up makes the pool)
    for (int row : {0, 2}) {
        SCOPED_TRACE(row);
        until(SCENE_TITLE);
        std::memcpy(gameflag, started.bytes().data(), GAMEFLAG_REC_SIZE);
        save_slot_no = 1;
        save_ptr_set();
        seed_set(5);
        rand_reset();
        scene_no = SCENE_MENU_ENTER;
        until(SCENE_MENU, 40);
        for (int i = 0; i < 40 && menu_mode == MENU_ENTER; ++i)
            frame();
        const int base = spr_use_count;
        g_TestOptions.match = row;  // TAV_MATCH: the menus start the demo row
        frame();
        ASSERT_EQ(g_TestOptions.match, -1);
        scripted_player player;
        for (int n = 0; n < 200000 && scene_no != SCENE_MENU_ENTER; ++n) {
            frame();
            player.act();
        }
        g_BtnTrigger = 0;
        EXPECT_EQ(scene_no, SCENE_MENU_ENTER);
        EXPECT_EQ(g_mj.end_flag, MJ_END_DONE);
        EXPECT_TRUE(player.kinds_seen.count(SELWIN_K_HAIPAI)) << "the deal-time window at the table";
        EXPECT_GT(player.decisions, 1);
        EXPECT_EQ(g_selwin, nullptr);
        EXPECT_LE(spr_use_count, base) << "the windows' sprites are gone with the table";
        scene_no = SCENE_TITLE;
    }
    save_ptr_clear();
    save_slot_no = -1;
}

}  // namespace
