// The real program on OpenGL, headless, in the demo data set with the
// menus preset loaded from slot 1: pointing at each opponent of the board
// and at each start partner shows the skill window beside it, its panel
// with the kind tag and the value tag drawn (not the bare frame) and a
// description under the skill's name.
#include "game_folder.h"
#include "temp_dir.h"
#include "test_paths.h"
#include "tools/lib/image_io.h"
#include "tools/lib/save_menus.h"
#include "tools/lib/tool_io.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct point {
    int x, y;
};

// The skill window's first panel: column x 976, from y 8. Its kind tag is
// drawn at (8, 1) of the panel, the first row's value tag at (202, 38) and
// the row's description from (6, 54).
constexpr int PANEL_X = 976, PANEL_Y = 8;
// The tags' ground colours in the demo picture: a free skill's kind tag and
// its charge-time tag.
constexpr uint8_t SKILL_TAG[3] = {0x2c, 0x6a, 0x3c};

const uint8_t* px(const image_rgba& im, int x, int y) { return &im.rgba[(size_t(y) * im.w + size_t(x)) * 4]; }

bool near_colour(const uint8_t* p, const uint8_t (&want)[3])
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(p[c]) - int(want[c])) > 8)
            return false;
    return true;
}

// Pixels of the box (x0, y0)-(x1, y1) near `want`, and light ones.
int count_near(const image_rgba& im, int x0, int y0, int x1, int y1, const uint8_t (&want)[3])
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += near_colour(px(im, x, y), want);
    return n;
}

int count_light(const image_rgba& im, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = px(im, x, y);
            n += p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
    return n;
}

// Runs the program on menu mode `mode`, pointing at each place in turn, and
// checks the window in the shot taken at each.
void check_hovers(int mode, const std::vector<point>& places, const char* what)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(demo_game_folder_make(dir, error)) << error;
    const std::string game = dir / "game";
    ASSERT_TRUE(tool_write_file(game + "/TAV_001.SAV", save_menus_preset("テスト").bytes()));
    std::string script;
    {
        std::ifstream in(std::string(TAV_SOURCE_DIR) + "/tests/menus/scripts/load_slot1_news.txt");
        script.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string shots;
    int frame = 380;
    for (size_t i = 0; i < places.size(); ++i, frame += 40) {
        script += std::to_string(frame) + " move " + std::to_string(places[i].x) + " " + std::to_string(places[i].y) + "\n";
        shots += (i ? "," : "") + std::to_string(frame + 30) + ":" + (dir / ("hover" + std::to_string(i) + ".png"));
    }
    const std::string script_path = dir / "hover.txt";
    ASSERT_TRUE(tool_write_file(script_path, bytes_t(script.begin(), script.end())));
    const std::string command = game_gl_command(dir, "TAV_SEED=1 TAV_FRAMES=" + std::to_string(frame) +
                                                         " TAV_MENU=" + std::to_string(mode) +
                                                         " TAV_INPUT=" + script_path + " TAV_SHOT=" + shots);
    const int status = std::system(command.c_str());
    const std::vector<uint8_t> out = dir.read("out.txt");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << std::string(out.begin(), out.end());
    for (size_t i = 0; i < places.size(); ++i) {
        SCOPED_TRACE(std::string(what) + " " + std::to_string(i));
        image_rgba im;
        ASSERT_TRUE(png_read(dir / ("hover" + std::to_string(i) + ".png"), im, error)) << error;
        ASSERT_GE(im.w, 1280u);
        // The kind tag (48 x 15) and the first row's value tag (68 x 15).
        EXPECT_GT(count_near(im, PANEL_X + 8, PANEL_Y + 1, PANEL_X + 56, PANEL_Y + 16, SKILL_TAG), 150);
        EXPECT_GT(count_near(im, PANEL_X + 202, PANEL_Y + 38, PANEL_X + 270, PANEL_Y + 53, SKILL_TAG), 200);
        // The description's first line: white text under the name.
        EXPECT_GT(count_light(im, PANEL_X + 6, PANEL_Y + 54, PANEL_X + 294, PANEL_Y + 68), 40);
    }
}

}  // namespace

TEST(SkillWindowRun, EachOpponentOfTheBoardShowsItsSkillsWithTagsAndWords)
{
    // The board's six opponents of the first set (icons 64 x 64).
    check_hovers(0, {{267, 64}, {459, 172}, {459, 388}, {267, 496}, {75, 388}, {75, 172}}, "opponent");
}

TEST(SkillWindowRun, EachStartPartnerShowsItsSkillsWithTagsAndWords)
{
    // The rows of the start partner choice (79 apart from y 40) but the
    // second: カエデ (3) joins the story's party later with no skills of her
    // own (the story's matches are played with the party as it stands).
    std::vector<point> rows;
    for (int k : {0, 2, 3, 4, 5})
        rows.push_back({240, 78 + 79 * k});
    check_hovers(30, rows, "start partner");
}
