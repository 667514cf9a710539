// The real program, headless, in the demo data set: the title road. A new
// game types a name on the kana board and takes a damaged slot after the
// overwrite question; the load road previews a started slot and a damaged
// one, refuses the damaged one and loads the other into the menus. A slot
// holding a won match plays its follow-up event, then the news, then the
// root menu. The load list and the gallery come back to the title.
#include "test_paths.h"
#include "game_folder.h"
#include "temp_dir.h"
#include "flow/gameflag_rec.h"
#include "flow/save.h"
#include "tools/lib/demodata.h"
#include "tools/lib/image_io.h"
#include "tools/lib/save_writer.h"
#include "tools/lib/tool_io.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// One demo folder for the suite (building the font pages is the slow
// part); each test starts with no slot files and no system file.
class TitleRun : public DemoFolderSuite {
protected:
    void SetUp() override
    {
        for (const char* name : {"TAV_001.SAV", "TAV_002.SAV", "TAV_003.SAV", "TAV_004.SAV", "TAV_SYS.SAV"})
            std::remove((game + "/" + name).c_str());
    }
    // Runs the game with an input script; the shots go to the temp folder.
    int run(const std::string& script, int frames, const std::vector<std::pair<int, std::string>>& shots,
            const std::string& settings = "")
    {
        dir.write("input.txt", script);
        std::string list;
        for (const auto& s : shots)
            list += (list.empty() ? "" : ",") + std::to_string(s.first) + ":" + (dir / s.second);
        const std::string command =
            game_gl_command(dir, settings + " TAV_SEED=1 TAV_FRAMES=" + std::to_string(frames) + " TAV_INPUT=" +
                                     (dir / "input.txt") + " TAV_SHOT=" + list);
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string out_text()
    {
        const std::vector<uint8_t> out = dir.read("out.txt");
        return std::string(out.begin(), out.end());
    }
    bytes_t slot(int n)
    {
        bytes_t data;
        tool_read_file(game + "/TAV_00" + std::to_string(n) + ".SAV", data);
        return data;
    }
    void shot_ok(const std::string& name)
    {
        image_rgba image;
        std::string error;
        ASSERT_TRUE(png_read(dir / name, image, error)) << name << ": " << error;
        EXPECT_EQ(image.w, 1280u);
    }
};

// The hotspots the script aims at: title rows at (128, 320 + 80 k), 384 x
// 80; kana keys at the board's origin (370, 208) plus the key's place; the
// slot rows 180 high from the top; the yes button at (690, 176 + 168).
constexpr const char* NEW_GAME_SCRIPT =
    "150 move 300 350\n152 click left\n"          // new game
    "175 move 393 314\n177 click left\n"          // あ (column 0, row 0)
    "185 move 435 314\n187 click left\n"          // い (column 1, row 0)
    "195 move 837 434\n197 click left\n"          // finish
    "210 click left\n"                            // the prompt plate
    "220 move 640 450\n224 click left\n"          // slot 3 (in use, damaged): the question
    "240 move 780 366\n244 click left\n";         // yes

// A fresh slot 1 takes the new game at once (no question).
constexpr const char* NEW_GAME_FRESH_SCRIPT =
    "150 move 300 350\n152 click left\n"          // new game
    "175 move 393 314\n177 click left\n"          // あ
    "185 move 435 314\n187 click left\n"          // い
    "195 move 837 434\n197 click left\n"          // finish
    "210 click left\n"                            // the prompt plate
    "220 move 640 90\n224 click left\n";          // slot 1 (no file)

constexpr const char* LOAD_SCRIPT =
    "150 move 300 430\n152 click left\n"          // load
    "175 move 640 630\n178 click left\n"          // slot 4: damaged, refused
    "190 move 640 270\n194 click left\n";         // slot 2: loaded

// A slot with a won match against opponent 3: the follow-up event (decide
// ends its line), three notices (decide each), the root, then its first
// plate, whose mode change writes the slot.
constexpr const char* WON_SCRIPT =
    "150 move 300 430\n152 click left\n"        // load
    "175 move 640 90\n178 click left\n"         // slot 1
    "300 down Return\n302 up Return\n"          // the event's line
    "340 down Return\n342 up Return\n"          // the notices
    "380 down Return\n382 up Return\n"
    "420 down Return\n422 up Return\n"
    "460 down Return\n462 up Return\n"
    "520 move 128 134\n524 click left\n";       // the root's first plate

// The title's roads out and back: the load list left with a right click,
// the gallery left by its exit entry (gallery buttons at (10 + 180 c, 20),
// 172 x 96: the exit in column 6).
constexpr const char* ROADS_BACK_SCRIPT =
    "150 move 300 430\n152 click left\n"        // load
    "200 click right\n"                          // back to the title
    "260 move 300 510\n262 click left\n"        // the gallery
    "360 move 1176 68\n362 click left\n";       // its exit

}  // namespace

// Every road from the title comes back to it with the pools as the title
// first had them (the run watch ends the program with 4 otherwise).
TEST_F(TitleRun, TheLoadListAndTheGalleryComeBackToTheTitleWithNothingLeftOver)
{
    const int code = run(ROADS_BACK_SCRIPT, 520, {{190, "load.png"}, {250, "back.png"}, {330, "gallery.png"},
                                                  {510, "title.png"}},
                         "TAV_WATCHDOG=1500");
    ASSERT_EQ(code, 0) << out_text();
    EXPECT_EQ(out_text().find("run watch: back at the title"), std::string::npos) << out_text();
    for (const char* s : {"load.png", "back.png", "gallery.png", "title.png"})
        shot_ok(s);
}

TEST_F(TitleRun, NewGameNamesTheHeroAndReplacesADamagedSlotAfterAsking)
{
    const bytes_t damaged(3000, 0x5A);
    ASSERT_TRUE(tool_write_file(game + "/TAV_003.SAV", damaged));
    const int code = run(NEW_GAME_SCRIPT, 330,
                         {{148, "title.png"}, {190, "name.png"}, {215, "slots.png"}, {235, "ask.png"},
                          {330, "menus.png"}});
    ASSERT_EQ(code, 0) << out_text();
    for (const char* s : {"title.png", "name.png", "slots.png", "ask.png", "menus.png"})
        shot_ok(s);
    const bytes_t made = slot(3);
    ASSERT_EQ(made.size(), GAMEFLAG_REC_SIZE) << out_text();
    const gameflag_rec& r = *reinterpret_cast<const gameflag_rec*>(made.data());
    EXPECT_STREQ(r.hero_name, "あい");
    EXPECT_EQ(r.difficulty, 1);
    EXPECT_EQ(r.started, 1u);
    EXPECT_EQ(r.v2_on, 1u);
    EXPECT_TRUE(slot(1).empty());
}

TEST_F(TitleRun, LoadPreviewsRefusesADamagedSlotAndLoadsAGoodOne)
{
    const bytes_t damaged(3000, 0x5A);
    ASSERT_TRUE(tool_write_file(game + "/TAV_004.SAV", damaged));
    save_writer started = save_writer::started("ロード", 1);
    started.play_time(2, 30, 0).money(500, 20);
    ASSERT_TRUE(tool_write_file(game + "/TAV_002.SAV", started.bytes()));
    const int code = run(LOAD_SCRIPT, 300, {{170, "load.png"}, {300, "root.png"}});
    ASSERT_EQ(code, 0) << out_text();
    shot_ok("load.png");
    shot_ok("root.png");
    {
        // The damaged row's notice is written in red (dimmed with its row).
        image_rgba image;
        std::string error;
        ASSERT_TRUE(png_read(dir / "load.png", image, error)) << error;
        int red = 0, blue = 0;
        for (uint32_t y = 3 * 180 + 12; y < 3 * 180 + 32; ++y)
            for (uint32_t x = 200; x < 440; ++x) {
                const uint8_t* p = &image.rgba[(y * image.w + x) * 4];
                red += p[0] > 90 && p[0] > p[2] + 40;
                blue += p[2] > 90 && p[2] > p[0] + 40;
            }
        EXPECT_GT(red, 50);
        EXPECT_GT(red, 4 * blue);
    }
    EXPECT_EQ(slot(4), damaged);
    const bytes_t after = slot(2);
    ASSERT_EQ(after.size(), GAMEFLAG_REC_SIZE);
    const gameflag_rec& r = *reinterpret_cast<const gameflag_rec*>(after.data());
    EXPECT_STREQ(r.hero_name, "ロード");
    EXPECT_EQ(r.qp, 500u);
    // Entering the menus autosaved the loaded game (its play time went on).
    EXPECT_NE(after, started.bytes());
}

TEST_F(TitleRun, NewGameOnAFreshSlotGoesStraightToTheMenusAndTheSlotLoads)
{
    const int code = run(NEW_GAME_FRESH_SCRIPT, 300, {{215, "slots.png"}, {300, "menus.png"}});
    ASSERT_EQ(code, 0) << out_text();
    shot_ok("slots.png");
    shot_ok("menus.png");
    // The slot passes the game's own load check and holds the typed name.
    const bytes_t made = slot(1);
    ASSERT_EQ(made.size(), GAMEFLAG_REC_SIZE) << out_text();
    const gameflag_rec& r = *reinterpret_cast<const gameflag_rec*>(made.data());
    std::string why;
    EXPECT_TRUE(save_rec_check(r, why)) << why;
    EXPECT_STREQ(r.hero_name, "あい");
    EXPECT_EQ(r.difficulty, 1);
    EXPECT_EQ(r.started, 1u);
    for (int n = 2; n <= 4; ++n)
        EXPECT_TRUE(slot(n).empty()) << n;
}

TEST_F(TitleRun, AWonMatchPlaysItsFollowUpThenTheNewsThenTheRoot)
{
    const save_writer won = save_won_preset("\x83\x7d\x83\x58\x83\x5e\x81\x5b");  // マスター
    ASSERT_TRUE(tool_write_file(game + "/TAV_001.SAV", won.bytes()));
    const int code = run(WON_SCRIPT, 600, {{250, "event.png"}, {360, "release.png"}, {400, "opponent.png"},
                                           {500, "root.png"}, {600, "next.png"}});
    ASSERT_EQ(code, 0) << out_text();
    for (const char* s : {"event.png", "release.png", "opponent.png", "root.png", "next.png"})
        shot_ok(s);
    const bytes_t after = slot(1);
    ASSERT_EQ(after.size(), GAMEFLAG_REC_SIZE) << out_text();
    const gameflag_rec& r = *reinterpret_cast<const gameflag_rec*>(after.data());
    // The match was applied and its follow-up event (row (3, 1)) played.
    EXPECT_EQ(r.evt_pending[0], 0u);
    EXPECT_EQ(r.evt_seen[404], 1);
    // The release of 3 was announced: its notice is marked done and it took
    // the free place of the party; every news slot was announced and
    // cleared.
    EXPECT_EQ(r.v2.release_info[3], 2u);
    const party_rec& party = r.party[std::min<uint32_t>(r.party_cur, 3)];
    EXPECT_TRUE(party.member[0] == 3 || party.member[1] == 3 || party.member[2] == 3);
    for (uint32_t v : r.info_slot)
        EXPECT_EQ(v, 0u);
}
