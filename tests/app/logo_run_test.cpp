// The real program, headless, in the demo data set: the logo fades in,
// stands at full brightness, fades out into the title's screen, a click on
// the title's gallery row leads to the gallery, the screenshots asked for in
// TAV_SHOT are written, and the game exits 0.
#include "test_paths.h"
#include "game_folder.h"
#include "temp_dir.h"
#include "tools/lib/demodata.h"
#include "tools/lib/pic_manifest.h"
#include "tools/lib/image_io.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {
// Mean brightness (0..255) of a rectangle.
double mean_level(const image_rgba& image, int x0, int y0, int x1, int y1)
{
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1 && y < int(image.h); ++y)
        for (int x = x0; x < x1 && x < int(image.w); ++x) {
            const uint8_t* p = &image.rgba[(size_t(y) * image.w + x) * 4];
            sum += (p[0] + p[1] + p[2]) / 3.0;
            ++n;
        }
    return n ? sum / n : 0;
}
}  // namespace

TEST(LogoRun, LogoFadesInStandsAndFadesOutIntoTheTitle)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(demo_game_folder_make(dir, error)) << error;

    // A shot of every second frame through the logo (a loaded machine
    // measures a low frame rate, and the logo then takes fewer frames), and
    // the last frame.
    std::string shots;
    std::vector<int> frames;
    for (int f = 2; f <= 60; f += 2)
        frames.push_back(f);
    frames.push_back(200);
    for (int f : frames)
        shots += (shots.empty() ? "" : ",") + std::to_string(f) + ":" + dir / ("shot" + std::to_string(f) + ".png");
    // The title's third row (the gallery) stands at (128, 480), 384 x 80.
    dir.write("input.txt", "120 move 300 500\n130 click left\n");
    const std::string command = game_gl_command(
        dir, "TAV_FRAMES=200 TAV_INPUT=" + (dir / "input.txt") + " TAV_SHOT=" + shots);
    const int status = std::system(command.c_str());
    const std::vector<uint8_t> out = dir.read("out.txt");
    ASSERT_TRUE(WIFEXITED(status)) << std::string(out.begin(), out.end());
    ASSERT_EQ(WEXITSTATUS(status), 0) << std::string(out.begin(), out.end());

    // The logo's "TAV" at full brightness, as the picture holds it.
    const image_rgba logo = demo_logo();
    const double full = mean_level(logo, 500, 270, 780, 430);
    ASSERT_GT(full, 60);

    int bright = 0, fading = 0, black = 0;
    std::vector<double> levels;
    for (int f : frames) {
        image_rgba shot;
        ASSERT_TRUE(png_read(dir / ("shot" + std::to_string(f) + ".png"), shot, error)) << f << ": " << error;
        ASSERT_EQ(shot.w, 1280u);
        ASSERT_EQ(shot.h, 720u);
        const double level = mean_level(shot, 500, 270, 780, 430);
        levels.push_back(level);
        if (f == 200)
            continue;
        if (std::fabs(level - full) < full * 0.05)
            ++bright;
        else if (level > full * 0.1 && level < full * 0.9)
            ++fading;
        else if (level < 2)
            ++black;
    }
    std::string trace;
    for (size_t i = 0; i < frames.size(); ++i)
        trace += std::to_string(frames[i]) + ":" + std::to_string(int(levels[i])) + " ";
    EXPECT_GE(bright, 3) << trace;   // the logo stands for half a second
    EXPECT_GE(fading, 2) << trace;   // fading in and fading out
    EXPECT_GE(black, 1) << trace;    // black before the logo and between the scenes
    // The last frame shows the gallery's screen, not the logo.
    image_rgba last;
    ASSERT_TRUE(png_read(dir / "shot200.png", last, error)) << error;
    EXPECT_GT(mean_level(last, 0, 0, 1280, 720), 10) << trace;
    // The gallery's background fills the page below its entries: a region
    // there matches the demo picture (the mean level alone cannot tell it
    // from the logo).
    const pic_entry* back = pic_find("CID_CGMODE_BACK_BG");
    ASSERT_NE(back, nullptr);
    const image_rgba want = pic_make(*back);
    int off = 0;
    for (int y = 420; y < 520; ++y)
        for (int x = 300; x < 400; ++x) {
            const uint8_t* g = &last.rgba[(size_t(y) * last.w + x) * 4];
            const uint8_t* w = &want.rgba[(size_t(y) * want.w + x) * 4];
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(g[c]) - int(w[c])) > 8) {
                    ++off;
                    break;
                }
        }
    EXPECT_LE(off, 100) << "the last frame is not the gallery's background in " << off << " pixels; " << trace;
}
