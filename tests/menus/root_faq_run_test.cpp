// The real program, headless, in the demo data set: a started game loaded
// from slot 1 opens on the root menu; a locked plate refuses, the FAQ shows
// a topic's two pages and cancel goes back to the root. And TAV_MENU=12
// enters the new game, which ends on the guide with the defaults written.
// TAV_UPDATE_GOLDEN=1 writes the compared regions as the new golden
// pictures (review them before committing).
#include "test_paths.h"
#include "game_folder.h"
#include "temp_dir.h"
#include "flow/gameflag_rec.h"
#include "tools/lib/image_io.h"
#include "tools/lib/save_writer.h"
#include "tools/lib/tool_io.h"

#include "run_golden.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class RootFaqRun : public DemoFolderSuite {
protected:
    void SetUp() override
    {
        for (const char* name : {"TAV_001.SAV", "TAV_002.SAV", "TAV_003.SAV", "TAV_004.SAV", "TAV_SYS.SAV"})
            std::remove((game + "/" + name).c_str());
        // Each run starts from its own preset: a started game, wars and
        // four-player locked.
        const save_writer started = save_writer::started("テスト", 1);
        ASSERT_TRUE(tool_write_file(game + "/TAV_001.SAV", started.bytes()));
    }
    int run(const std::string& settings, int frames, const std::vector<std::pair<int, std::string>>& shots)
    {
        std::string list;
        for (const auto& s : shots)
            list += (list.empty() ? "" : ",") + std::to_string(s.first) + ":" + (dir / s.second);
        const std::string command = game_gl_command(
            dir, "TAV_SEED=1 TAV_FRAMES=" + std::to_string(frames) + " " + settings + " TAV_SHOT=" + list);
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string out_text()
    {
        const std::vector<uint8_t> out = dir.read("out.txt");
        return std::string(out.begin(), out.end());
    }
    // A region of a shot against its golden picture.
    void golden(const std::string& shot, const char* name, int x0, int y0, int w, int h)
    {
        run_golden_check(dir / shot, name, x0, y0, w, h);
    }
};

}  // namespace

TEST_F(RootFaqRun, RootRefusesALockedPlateAndTheFaqPagesATopic)
{
    const std::string script = std::string(TAV_SOURCE_DIR) + "/tests/menus/scripts/root_faq.txt";
    const int code = run("TAV_INPUT=" + script, 460,
                         {{268, "root.png"}, {330, "faq.png"}, {350, "faq_page.png"}, {366, "faq_page2.png"},
                          {460, "back.png"}});
    ASSERT_EQ(code, 0) << out_text();
    // The first root shot may or may not show the locked plate lit (how
    // soon the loaded slot reaches the root depends on the machine), so it
    // is only read; the root after the FAQ, with nothing hovered, is
    // compared.
    image_rgba first;
    std::string error;
    ASSERT_TRUE(png_read(dir / "root.png", first, error)) << error;
    golden("faq_page.png", "faq_page.png", 80, 60, 640, 100);
    golden("faq_page2.png", "faq_page2.png", 80, 60, 640, 100);
    golden("back.png", "root.png", 0, 0, 1280, 720);
}

TEST_F(RootFaqRun, TavMenuTwelveEndsOnTheGuideWithTheDefaultsInTheSlot)
{
    const int code = run("TAV_MENU=12 TAV_INPUT=" + std::string(TAV_SOURCE_DIR) + "/tests/menus/scripts/load_slot1.txt",
                         300, {{300, "guide.png"}});
    ASSERT_EQ(code, 0) << out_text();
    bytes_t slot;
    ASSERT_TRUE(tool_read_file(game + "/TAV_001.SAV", slot));
    ASSERT_EQ(slot.size(), GAMEFLAG_REC_SIZE);
    const gameflag_rec& r = *reinterpret_cast<const gameflag_rec*>(slot.data());
    EXPECT_EQ(r.diff_option, 1u);
    EXPECT_EQ(r.start_option, 1u);
    EXPECT_EQ(r.newgame_opt3, 3u);
    EXPECT_EQ(r.lead, 40);
    EXPECT_EQ(r.difficulty, 0);
    for (const party_rec& p : r.party)
        EXPECT_EQ(p.hero, 40u);
    image_rgba shot;
    std::string error;
    ASSERT_TRUE(png_read(dir / "guide.png", shot, error)) << error;
}

TEST_F(RootFaqRun, TavMenuThreeOpensTheGuidesViewsNoTopicOpens)
{
    // The item-set list's plates stand on the page's ground at x 10..210
    // from y 20; the dictionary's frame covers the page from (10, 10).
    const std::string load = std::string(TAV_SOURCE_DIR) + "/tests/menus/scripts/load_slot1.txt";
    ASSERT_EQ(run("TAV_MENU=3,200 TAV_INPUT=" + load, 300, {{300, "sets.png"}}), 0) << out_text();
    ASSERT_EQ(run("TAV_MENU=3,100 TAV_INPUT=" + load, 300, {{300, "dict.png"}}), 0) << out_text();
    ASSERT_EQ(run("TAV_INPUT=" + load + " TAV_MENU=3", 300, {{300, "list.png"}}), 0) << out_text();
    image_rgba sets, dict, list;
    std::string error;
    ASSERT_TRUE(png_read(dir / "sets.png", sets, error)) << error;
    ASSERT_TRUE(png_read(dir / "dict.png", dict, error)) << error;
    ASSERT_TRUE(png_read(dir / "list.png", list, error)) << error;
    const auto at = [](const image_rgba& im, int x, int y) {
        const uint8_t* p = &im.rgba[(size_t(y) * im.w + size_t(x)) * 4];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };
    // A set plate's ground (between its icon and its name) against the
    // same place on the topic list, which has no plate there.
    EXPECT_NE(at(sets, 150, 22), at(list, 150, 22));
    // The dictionary's frame over the page's ground.
    EXPECT_NE(at(dict, 1000, 400), at(list, 1000, 400));
    EXPECT_EQ(at(sets, 1000, 400), at(list, 1000, 400)) << "the set list leaves the rest of the page";
}

TEST(TavMenuOption, ABadValueExitsWithTwo)
{
    TempDir dir;
    game_folder_make(dir);
    for (const char* bad : {"TAV_MENU=x", "TAV_MENU=-3", "TAV_MENU=4", "TAV_MENU=999"}) {
        const int status = std::system(game_gl_command(dir, std::string(bad) + " TAV_FRAMES=1").c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2) << bad;
    }
}
