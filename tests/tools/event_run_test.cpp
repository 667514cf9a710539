// The real program, headless, in the demo data set: TAV_EVENT=DEMO_TOUR
// plays the tour after the logo with decide pressed every second frame, the
// pointer put on the first row of the visual choice, then the title. Exit 0,
// no script error, and the screenshots show in order a background with a
// stand picture and a story line, the visual choice, the caption and the
// title's screen.
#include "test_paths.h"
#include "game_folder.h"
#include "temp_dir.h"
#include "tools/lib/demodata.h"
#include "tools/lib/image_io.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct rgb {
    int r, g, b;
};

rgb at(const image_rgba& im, int x, int y)
{
    const uint8_t* p = &im.rgba[(size_t(y) * im.w + x) * 4];
    return {p[0], p[1], p[2]};
}

int level(rgb c) { return (c.r + c.g + c.b) / 3; }
bool near(rgb a, rgb b, int d) { return std::abs(a.r - b.r) <= d && std::abs(a.g - b.g) <= d && std::abs(a.b - b.b) <= d; }

// Bright pixels (text) in a rectangle.
int bright(const image_rgba& im, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += level(at(im, x, y)) > 180;
    return n;
}

enum shot_kind { OTHER, STORY, VSEL, CAPTION, TITLE };

shot_kind classify(const image_rgba& im)
{
    const rgb corner = at(im, 50, 50), far = at(im, 1100, 50);
    // The title: the demo title picture's gold rules and its name between them.
    if (near(at(im, 200, 152), {240, 208, 112}, 12) && near(at(im, 1100, 152), {240, 208, 112}, 12) &&
        bright(im, 400, 170, 870, 260) > 50)
        return TITLE;
    // The caption: a black box in the middle over the scene, a line in it.
    if (level(at(im, 640, 150)) < 8 && level(at(im, 200, 600)) < 8 && level(corner) > 20 &&
        bright(im, 130, 74, 1150, 646) > 50)
        return CAPTION;
    // The visual choice: the cursor's light bar on row 0 over the dark band
    // the choice lays across the scene (a light figure's head beside row 0
    // has the bar's brightness but no band under it).
    if (level(at(im, 50, 150)) > level(at(im, 50, 250)) + 25 &&
        level(at(im, 430, 270)) > level(at(im, 430, 320)) + 30 && bright(im, 436, 255, 700, 290) > 30)
        return VSEL;
    // A story: the background (the same colour across a row) beside a
    // stand picture, text in the window.
    if (near(corner, far, 6) && !near(at(im, 640, 400), at(im, 1100, 400), 20) && level(corner) > 20 &&
        bright(im, 180, 555, 700, 650) > 50)
        return STORY;
    return OTHER;
}

}  // namespace

TEST(EventRun, TheTourPlaysAfterTheLogoAndTheTitleFollows)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(demo_game_folder_make(dir, error)) << error;
    {
        std::ofstream in(dir / "input.txt");
        // A player at the mouse: clicks page the text, and the pointer rests
        // off the choice until frame 600, so the choice stays up for a few
        // shots: it opens at about frame 450, a little earlier or later as
        // the sound that SE_WAIT waits for plays out in real time. (Keys
        // would put the key cursor on the choice's first row.) The pointer
        // then rests on the first row, lit, for the shots at 600 and 610
        // before the click that takes it.
        in << "1 move 640 100\n600 move 600 270\n";
        for (int f = 4; f <= 900; f += 2)
            if (f < 600 || f > 610)
                in << f << " click left\n";
    }
    std::string shots;
    std::vector<int> frames;
    for (int f = 70; f <= 900; f += f >= 380 && f < 640 ? 10 : 20)
        frames.push_back(f);
    for (int f : frames)
        shots += (shots.empty() ? "" : ",") + std::to_string(f) + ":" + dir / ("shot" + std::to_string(f) + ".png");
    const std::string command = game_gl_command(dir, "TAV_SEED=1 TAV_EVENT=DEMO_TOUR TAV_INPUT=" + (dir / "input.txt") +
                                                         " TAV_FRAMES=900 TAV_SHOT=" + shots);
    const int status = std::system(command.c_str());
    const std::vector<uint8_t> out_bytes = dir.read("out.txt");
    const std::string out(out_bytes.begin(), out_bytes.end());
    ASSERT_TRUE(WIFEXITED(status)) << out;
    ASSERT_EQ(WEXITSTATUS(status), 0) << out;
    EXPECT_EQ(out.find("DID_MES_0"), std::string::npos) << "a script error: " << out;

    std::vector<shot_kind> seen;
    for (int f : frames) {
        image_rgba im;
        ASSERT_TRUE(png_read(dir / ("shot" + std::to_string(f) + ".png"), im, error)) << error;
        const shot_kind k = classify(im);
        if (k != OTHER && (seen.empty() || seen.back() != k))
            seen.push_back(k);
    }
    // Stories come and go between the others; what matters is the order of
    // the first story, the choice, the caption and the title.
    std::vector<shot_kind> order;
    for (shot_kind k : seen)
        if (std::find(order.begin(), order.end(), k) == order.end())
            order.push_back(k);
    EXPECT_EQ(order, (std::vector<shot_kind>{STORY, VSEL, CAPTION, TITLE}));
    EXPECT_EQ(seen.back(), TITLE);
}
