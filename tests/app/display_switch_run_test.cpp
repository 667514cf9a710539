// The real program, headless on the OpenGL device, in the demo data set on
// the stand-in's 1920 x 1080 desktop, with the boot dialog's full screen at
// the desktop's size: the menu's display switch takes the 1280 x 720 window
// to full screen, where the window shows the whole 1920 x 1080 picture (no
// row under the menu bar when it comes down, none cut at the bottom), and
// back to the window, twice over. TAV_SHOT takes the back buffer and the
// window as shown at the same frames.
#include "game_folder.h"
#include "temp_dir.h"
#include "test_paths.h"
#include "tools/lib/image_io.h"
#include "tools/lib/sys_file_writer.h"
#include "tools/lib/tool_io.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

class DisplaySwitchRun : public DemoFolderSuite {
protected:
    image_rgba shot(const std::string& name)
    {
        image_rgba image;
        std::string error;
        EXPECT_TRUE(png_read(dir / name, image, error)) << name << ": " << error;
        return image;
    }
    std::string out_text()
    {
        const std::vector<uint8_t> out = dir.read("out.txt");
        return std::string(out.begin(), out.end());
    }
};

// The mean of one channel over a box of a picture.
double box_mean(const image_rgba& p, int x0, int y0, int w, int h, int channel)
{
    double sum = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            sum += p.rgba[(size_t(y) * p.w + size_t(x)) * 4 + size_t(channel)];
    return sum / (double(w) * h);
}

// The window shows the back buffer scaled by sx across and sy down from
// (left, top), over the rows of the window from `from_row` down: box means of
// 40-dot boxes of the back buffer against the same boxes scaled in the window.
void expect_shows(const image_rgba& window, const image_rgba& back, double sx, double sy, int left, int top,
                  int from_row, const char* what)
{
    int boxes = 0, off = 0;
    for (int by = 0; by + 40 <= int(back.h); by += 40)
        for (int bx = 0; bx + 40 <= int(back.w); bx += 40) {
            const int wx = left + int(bx * sx), wy = top + int(by * sy), ww = int(40 * sx), wh = int(40 * sy);
            if (wy < from_row || wy + wh > int(window.h) || wx + ww > int(window.w))
                continue;
            ++boxes;
            for (int c = 0; c < 3; ++c)
                if (std::abs(box_mean(back, bx, by, 40, 40, c) - box_mean(window, wx + 1, wy + 1, ww - 2, wh - 2, c)) >
                    6.0) {
                    ++off;
                    break;
                }
        }
    EXPECT_GT(boxes, 100) << what;
    // A picture squeezed by a few rows resamples the text's edges: a box in a
    // hundred may differ there.
    EXPECT_LE(off, sx == 1.0 && sy == 1.0 ? 0 : boxes / 100) << what << ": " << off << " of " << boxes
                                                               << " boxes differ";
}

}  // namespace

TEST_F(DisplaySwitchRun, FullScreenShowsTheWholePictureScaledAndTheSwitchComesBack)
{
    ASSERT_TRUE(tool_write_file(game + "/TAV_SYS.SAV", sys_file_write_preset()));
    // The pointer rests in the middle; at the top the menu bar comes down
    // over the full screen, and its display switch goes back to the window.
    dir.write("input.txt",
              "dialog VLT_KIDOU_EX radio 1114\ndialog VLT_KIDOU_EX press 1\n"
              "90 move 640 400\n100 menu 0x800b\n"
              "160 move 640 2\n190 menu 0x800b\n200 move 640 400\n"
              "240 menu 0x800b\n270 move 640 2\n290 menu 0x800b\n300 move 640 400\n");
    // At each frame the back buffer and the window as shown.
    std::string shots;
    for (const auto& [frame, name] : {std::pair{140, "full"}, std::pair{180, "bar"}, std::pair{230, "back"},
                                      std::pair{265, "again"}, std::pair{330, "back2"}})
        shots += std::to_string(frame) + ":" + (dir / (std::string(name) + "_bb.png")) + "," +
                 std::to_string(frame) + ":window:" + (dir / (std::string(name) + ".png")) + ",";
    const std::string command = game_gl_command(
        dir, "TAV_SEED=1 TAV_FRAMES=330 TAV_INPUT=" + (dir / "input.txt") + " TAV_SHOT=" + shots);
    const int status = std::system(command.c_str());
    ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << out_text();

    // Full screen: the window is the desktop and shows the back buffer of
    // its size whole; with the menu bar down, the picture lies below the bar,
    // its shape kept, and loses no row at the bottom.
    for (const char* name : {"full", "again"}) {
        const image_rgba full = shot(std::string(name) + ".png"), back = shot(std::string(name) + "_bb.png");
        ASSERT_EQ(full.w, 1920u) << name;
        ASSERT_EQ(full.h, 1080u) << name;
        expect_shows(full, back, 1.0, 1.0, 0, 0, 0, name);
    }
    const image_rgba bar = shot("bar.png"), bar_bb = shot("bar_bb.png");
    ASSERT_EQ(bar.w, 1920u);
    ASSERT_EQ(bar.h, 1080u);
    // Below the bar the picture keeps its shape: 1060 rows, as many columns
    // as that shape gives, centred (bars of 18 dots at its sides).
    expect_shows(bar, bar_bb, 1060.0 / 1080.0, 1060.0 / 1080.0, 18, 20, 20, "full screen below the menu bar");
    for (int x : {0, 17, 1903, 1919})
        EXPECT_LT(box_mean(bar, x, 500, 1, 40, 0) + box_mean(bar, x, 500, 1, 40, 1) + box_mean(bar, x, 500, 1, 40, 2),
                  3.0)
            << "a bar at the side, column " << x;

    // Back in the window: the bar above the 1280 x 720 picture, one to one.
    for (const auto& [name, bb] : {std::pair{"back.png", "back_bb.png"}, std::pair{"back2.png", "back2_bb.png"}}) {
        const image_rgba window = shot(name), back = shot(bb);
        ASSERT_EQ(window.w, 1280u) << name;
        ASSERT_EQ(window.h, 740u) << name;
        expect_shows(window, back, 1.0, 1.0, 0, 20, 20, name);
    }
}

// A start that asks for full screen (the boot dialog's forced full screen on
// the desktop's own size) opens in a window and switches at the end of its
// third frame. Alt+Return is no switch: the window stays as it is (Return
// under Alt is only the key).
TEST_F(DisplaySwitchRun, AFullScreenStartSwitchesOnTheThirdFrameAndAltReturnSwitchesNothing)
{
    ASSERT_TRUE(tool_write_file(game + "/TAV_SYS.SAV", sys_file_write_preset()));
    dir.write("input.txt",
              "dialog VLT_KIDOU_EX radio 1047\ndialog VLT_KIDOU_EX check 1051 1\ndialog VLT_KIDOU_EX press 1\n"
              "10 move 640 400\n20 down Left Alt\n21 press Return\n24 up Left Alt\n");
    std::string shots;
    for (int frame : {3, 4, 30})
        shots += std::to_string(frame) + ":window:" + (dir / ("w" + std::to_string(frame) + ".png")) + ",";
    const std::string command = game_gl_command(
        dir, "TAV_SEED=1 TAV_FRAMES=32 TAV_INPUT=" + (dir / "input.txt") + " TAV_SHOT=" + shots);
    const int status = std::system(command.c_str());
    ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << out_text();
    // A 1920 x 1080 window has the menu bar's 20 rows above its picture; the
    // full screen is the desktop.
    const struct {
        const char* name;
        unsigned h;
    } frames[] = {{"w3.png", 1100}, {"w4.png", 1080}, {"w30.png", 1080}};
    for (const auto& f : frames) {
        const image_rgba window = shot(f.name);
        EXPECT_EQ(window.w, 1920u) << f.name;
        EXPECT_EQ(window.h, f.h) << f.name;
    }
}

namespace {

// The rows of a picture from `top` down.
image_rgba rows_from(const image_rgba& p, uint32_t top)
{
    image_rgba out;
    out.w = p.w;
    out.h = p.h > top ? p.h - top : 0;
    out.rgba.assign(p.rgba.begin() + std::ptrdiff_t(size_t(top) * p.w * 4), p.rgba.end());
    return out;
}

}  // namespace

// The small-window presets: the window's picture is the whole 1280 x 720
// picture scaled into its client area. Full screen shows that same picture
// filling the screen (not the small picture in the screen's top-left
// corner), below the menu bar with its shape kept when the bar comes down,
// and the window comes back small, showing what it showed before.
TEST_F(DisplaySwitchRun, ASmallWindowGoesToFullScreenWholeAndComesBackSmall)
{
    struct Preset {
        const char* radio;
        int w, h;  // the small window's client area
    };
    for (const Preset& p : {Preset{"1042", 640, 360}, Preset{"1044", 1024, 576}}) {
        SCOPED_TRACE(p.w);
        ASSERT_TRUE(tool_write_file(game + "/TAV_SYS.SAV", sys_file_write_preset()));
        const std::string mid = std::to_string(p.w / 2) + " " + std::to_string(p.h / 2);
        dir.write("input.txt", std::string("dialog VLT_KIDOU_EX radio ") + p.radio +
                                   "\ndialog VLT_KIDOU_EX press 1\n"
                                   "140 move " + mid + "\n160 menu 0x800b\n230 move 640 2\n270 menu 0x800b\n"
                                   "280 move " + mid + "\n");
        // The title at rest, the pointer on none of its buttons.
        std::string shots;
        for (const auto& [frame, name] : {std::pair{150, "small"}, std::pair{220, "full"}, std::pair{260, "bar"},
                                          std::pair{330, "back"}})
            shots += std::to_string(frame) + ":window:" + (dir / (std::string(name) + ".png")) + ",";
        shots += "260:" + (dir / "bar_bb.png");
        const std::string command = game_gl_command(
            dir, "TAV_SEED=1 TAV_FRAMES=340 TAV_INPUT=" + (dir / "input.txt") + " TAV_SHOT=" + shots);
        const int status = std::system(command.c_str());
        ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << out_text();

        const image_rgba small = shot("small.png"), back = shot("back.png");
        ASSERT_EQ(small.w, uint32_t(p.w));
        ASSERT_EQ(small.h, uint32_t(p.h + 20)) << "the client area below the menu bar";
        const image_rgba picture = rows_from(small, 20);
        const image_rgba full = shot("full.png");
        ASSERT_EQ(full.w, 1920u);
        ASSERT_EQ(full.h, 1080u);
        const double s = 1920.0 / p.w;
        expect_shows(full, picture, s, s, 0, 0, 0, "full screen, the whole picture");
        // Under the bar: the whole 1280 x 720 back buffer, its shape kept, as
        // the 1280 x 720 screen mode shows it (1244 x 700 below the bar's 20
        // rows, bars of 18 at its sides), scaled by 1.5 onto this desktop and
        // centred in the rows below the bar.
        const image_rgba bar = shot("bar.png"), bar_bb = shot("bar_bb.png");
        ASSERT_EQ(bar_bb.w, 1280u);
        ASSERT_EQ(bar_bb.h, 720u);
        expect_shows(bar, bar_bb, 1.5 * 1244 / 1280, 1.5 * 700 / 720, 27, 25, 25, "full screen below the menu bar");
        for (int x : {0, 25, 1895, 1919})
            EXPECT_LT(box_mean(bar, x, 500, 1, 40, 0) + box_mean(bar, x, 500, 1, 40, 1) + box_mean(bar, x, 500, 1, 40, 2),
                      3.0)
                << "a bar at the side, column " << x;
        ASSERT_EQ(back.w, small.w) << "the window comes back small";
        ASSERT_EQ(back.h, small.h);
        expect_shows(back, picture, 1.0, 1.0, 0, 20, 20, "the window again");
    }
}
