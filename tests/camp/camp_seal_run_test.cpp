// The real program, headless, on the demo data from the camp2 preset: the
// root's camp plate, the seals tab; companion 38 (bond 10) is chosen, its
// fifth slot opened, the panel's first seal bought with yes, the party tab
// saves and cancel leaves for the root. The slot file holds the money
// spent, the bought bit and the seal. TAV_MENU=2,13 shows the weapons page with companion 3's
// accessories. The seal panel and the weapons list are compared with
// their golden pictures (TAV_UPDATE_GOLDEN=1 writes them anew).
#include "flow/chr_rec.h"
#include "flow/gameflag_rec.h"
#include "game_folder.h"
#include "menus/run_golden.h"
#include "temp_dir.h"
#include "test_paths.h"
#include "tools/lib/demo_camp2.h"
#include "tools/lib/image_io.h"
#include "tools/lib/tool_io.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class CampProgramRun : public DemoFolderSuite {
protected:
    void SetUp() override
    {
        for (const char* name : {"TAV_001.SAV", "TAV_SYS.SAV"})
            std::remove((game + "/" + name).c_str());
        ASSERT_TRUE(tool_write_file(game + "/TAV_001.SAV", save_camp2_preset("テスト").bytes()));
    }
    int run(const std::string& page, const char* script, int frames, const std::vector<std::pair<int, std::string>>& shots)
    {
        std::string list;
        for (const auto& s : shots)
            list += (list.empty() ? "" : ",") + std::to_string(s.first) + ":" + (dir / s.second);
        const std::string command = game_gl_command(
            dir, "TAV_SEED=1 TAV_FRAMES=" + std::to_string(frames) + (page.empty() ? "" : " TAV_MENU=2," + page) +
                     " TAV_INPUT=" +
                     std::string(TAV_SOURCE_DIR) + "/tests/camp/scripts/" + script + " TAV_SHOT=" + list);
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string out_text()
    {
        const std::vector<uint8_t> out = dir.read("out.txt");
        return std::string(out.begin(), out.end());
    }
};

}  // namespace

TEST_F(CampProgramRun, ASealBoughtWithYesIsInTheSlotFile)
{
    const int code = run("", "seal_run.txt", 500,
                         {{346, "camp_sirei.png"}, {386, "camp_sirusi.png"}, {410, "bought.png"}, {500, "left.png"}});
    ASSERT_EQ(code, 0) << out_text();
    run_golden_check(dir / "camp_sirusi.png", "camp_sirusi.png", 0, 0, 400, 720);
    bytes_t slot;
    ASSERT_TRUE(tool_read_file(game + "/TAV_001.SAV", slot));
    ASSERT_EQ(slot.size(), GAMEFLAG_REC_SIZE);
    const gameflag_rec& r = *reinterpret_cast<const gameflag_rec*>(slot.data());
    EXPECT_EQ(r.ember, 0u);
    EXPECT_EQ(r.qp, 0u);
    const chr_rec& c = r.chr[CAMP2_BOND10];
    EXPECT_EQ(c.seal_bought[117], 1u << 4);
    EXPECT_EQ(c.equip_kouka[4], 117);
    EXPECT_EQ(r.chr[CAMP2_BOND9].seal_bought[117], 0u);
}

TEST_F(CampProgramRun, TheWeaponsPageListsACompanionsAccessories)
{
    const int code = run("13", "buki_run.txt", 340, {{340, "camp_buki.png"}});
    ASSERT_EQ(code, 0) << out_text();
    run_golden_check(dir / "camp_buki.png", "camp_buki.png", 498, 10, 346, 558);
}

// The jobs page (TAV_MENU=2,16) on a slot with job 5 open: pointing at the
// job shows its panel with the skills it teaches (its two free skills under
// the free skills' header, with their names and descriptions); pointing at
// job 0, which teaches none, shows no skill group.
TEST_F(CampProgramRun, TheJobsPageShowsTheSkillsOfThePointedJob)
{
    const int code = run("16", "job_run.txt", 390, {{340, "camp_job.png"}, {390, "camp_job_none.png"}});
    ASSERT_EQ(code, 0) << out_text();
    image_rgba with, none;
    std::string error;
    ASSERT_TRUE(png_read(dir / "camp_job.png", with, error)) << error;
    ASSERT_TRUE(png_read(dir / "camp_job_none.png", none, error)) << error;
    ASSERT_EQ(with.w, 1280u);
    ASSERT_EQ(none.w, 1280u);
    auto at = [](const image_rgba& i, int x, int y) {
        const uint8_t* p = &i.rgba[(size_t(y) * i.w + size_t(x)) * 4];
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    };
    // The header's plate left of its caption, and the panel rows' text:
    // the first panel's lines differ from the page behind them.
    EXPECT_EQ(at(with, 560, 332), 0x305070u);
    EXPECT_NE(at(none, 560, 332), 0x305070u);
    int differ = 0;
    for (int y = 342; y < 500; ++y)
        for (int x = 527; x < 820; ++x)
            differ += at(with, x, y) != at(none, x, y);
    EXPECT_GT(differ, 2000) << "the two panels";
}
