// The real program, headless, in the demo data set: the title's gallery row
// opens the gallery, a seen picture set shows its pictures in the viewer,
// and the exit entry goes back to the title. The first page is compared
// with its golden picture (TAV_UPDATE_GOLDEN=1 writes it anew). Every
// picture set of the demo data is opened and looked at on OpenGL.
#include "app/boot_services.h"
#include "app/sys_file.h"
#include "menus/cg_gallery.h"
#include "tools/lib/pic_manifest.h"
#include "game_folder.h"
#include "run_golden.h"
#include "temp_dir.h"
#include "test_paths.h"
#include "tools/lib/image_io.h"
#include "tools/lib/sys_file_writer.h"
#include "tools/lib/tool_io.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

TEST(GalleryRun, TheTitleOpensTheGalleryAPictureSetPlaysAndExitReturns)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(demo_game_folder_make(dir, error)) << error;
    const std::string game = dir / "game";
    // A system file that has seen character 3's first picture set.
    bytes_t sys = sys_file_write_defaults();
    sys[offsetof(sys_file_t, cg_seen) + 16 * 3 + 0] = 1;
    ASSERT_TRUE(tool_write_file(game + "/TAV_SYS.SAV", sys));
    const std::string script = std::string(TAV_SOURCE_DIR) + "/tests/menus/scripts/gallery.txt";
    const std::string shots = "230:" + (dir / "gallery.png") + ",290:" + (dir / "view.png") + ",430:" +
                              (dir / "title.png");
    const std::string command =
        game_gl_command(dir, "TAV_SEED=1 TAV_FRAMES=430 TAV_INPUT=" + script + " TAV_SHOT=" + shots);
    const int status = std::system(command.c_str());
    const std::vector<uint8_t> out = dir.read("out.txt");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << std::string(out.begin(), out.end());
    run_golden_check(dir / "gallery.png", "gallery.png", 0, 0, 1280, 220);
    image_rgba page, view;
    ASSERT_TRUE(png_read(dir / "gallery.png", page, error)) << error;
    ASSERT_TRUE(png_read(dir / "view.png", view, error)) << error;
    ASSERT_EQ(page.rgba.size(), view.rgba.size());
    EXPECT_NE(page.rgba, view.rgba) << "the viewer covers the page";
    image_rgba title;
    ASSERT_TRUE(png_read(dir / "title.png", title, error)) << error;
    const std::vector<uint8_t> log = dir.read("game/LOG.TXT");
    EXPECT_EQ(std::string(log.begin(), log.end()).find("gallery:"), std::string::npos);
}

namespace {

const uint8_t* pixel(const image_rgba& im, int x, int y) { return &im.rgba[(size_t(y) * im.w + size_t(x)) * 4]; }

bool near_rgb(const uint8_t* p, int r, int g, int b, int tol = 10)
{
    return std::abs(int(p[0]) - r) <= tol && std::abs(int(p[1]) - g) <= tol && std::abs(int(p[2]) - b) <= tol;
}

}  // namespace

// Every picture set of the demo data, opened from its cell on OpenGL: each
// picture fills the screen (the demo pictures are 1280 x 720 with a light
// rim on all four edges; one drawn with its whole texture, canvas and all,
// shrank into the top-left corner), and after each set closes the
// gallery's ground is as bright as before the first (it once stayed at half
// brightness).
TEST(GalleryRun, EveryPictureFillsTheScreenAndTheGroundComesBackWhole)
{
    // The entries of the demo's case (the first content set) whose rows
    // hold pictures the demo data has, in page order.
    const uint32_t flags0 = add_flags[0], flags1 = add_flags[1];
    add_flags[0] = 1;
    add_flags[1] = 0;
    cgmode_list_set();
    struct set {
        int page, column, row, chr, slot, pictures;
    };
    std::vector<set> sets;
    for (int pg = 0; pg < cg_case->page_count[0]; ++pg) {
        const cg_page_row& page = cg_case->page[cg_case->first_page[0] + pg];
        for (int i = 0; i < page.count; ++i) {
            const cg_entry& e = cg_case->entry[page.first + i];
            if (e.kind != CG_PICTURES)
                continue;
            int n = 0;
            for (int k = 0; k < CG_ROW_PICS; ++k)
                if (const char* label = cg_row_pic(e.chr, e.slot, k); label && pic_find(label))
                    ++n;
            if (n > 0)
                sets.push_back({pg, e.column, e.row, e.chr, e.slot, n});
        }
    }
    add_flags[0] = flags0;
    add_flags[1] = flags1;
    ASSERT_GE(sets.size(), 5u);

    TempDir dir;
    std::string error;
    ASSERT_TRUE(demo_game_folder_make(dir, error)) << error;
    const std::string game = dir / "game";
    bytes_t sys = sys_file_write_defaults();
    for (const set& s : sets)
        sys[offsetof(sys_file_t, cg_seen) + 16 * size_t(s.chr) + size_t(s.slot == 9 ? 0 : s.slot)] = 1;
    ASSERT_TRUE(tool_write_file(game + "/TAV_SYS.SAV", sys));
    // The title's gallery row; then each set: its page (the next-page
    // button), its cell, a shot of each picture, and a shot of the page
    // once the viewer has closed.
    std::string script = "150 move 300 510\n152 click left\n";
    std::string shots = "230:" + (dir / "page.png");
    struct shot {
        std::string file;
        bool picture;
        int set;
    };
    std::vector<shot> taken;
    int frame = 240, page = 0;
    const auto at = [&](int f, const std::string& what) { script += std::to_string(f) + " " + what + "\n"; };
    for (size_t i = 0; i < sets.size(); ++i) {
        const set& s = sets[i];
        for (; page < s.page; ++page) {
            at(frame, "move " + std::to_string(10 + 180 * 4 + 86) + " " + std::to_string(20 + 48));
            at(frame + 4, "click left");
            frame += 30;
        }
        at(frame, "move " + std::to_string(10 + 180 * s.column + 86) + " " + std::to_string(20 + 99 * s.row + 48));
        at(frame + 4, "click left");
        frame += 50;
        for (int k = 0; k < s.pictures; ++k) {
            const std::string file = dir / ("set" + std::to_string(i) + "_" + std::to_string(k) + ".png");
            shots += "," + std::to_string(frame) + ":" + file;
            taken.push_back({file, true, int(i)});
            at(frame + 4, "click left");
            frame += 40;
        }
        frame += 20;
        const std::string file = dir / ("set" + std::to_string(i) + "_closed.png");
        shots += "," + std::to_string(frame) + ":" + file;
        taken.push_back({file, false, int(i)});
        frame += 10;
    }
    ASSERT_TRUE(tool_write_file(dir / "input.txt", bytes_t(script.begin(), script.end())));
    const std::string command = game_gl_command(dir, "TAV_SEED=1 TAV_FRAMES=" + std::to_string(frame + 10) +
                                                         " TAV_INPUT=" + (dir / "input.txt") + " TAV_SHOT=" + shots);
    const int status = std::system(command.c_str());
    const std::vector<uint8_t> out = dir.read("out.txt");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << std::string(out.begin(), out.end());
    image_rgba first;
    ASSERT_TRUE(png_read(dir / "page.png", first, error)) << error;
    ASSERT_EQ(first.w, 1280u);
    // A place of the ground no cell covers.
    const uint8_t* ground = pixel(first, 1272, 8);
    for (const shot& s : taken) {
        const set& st = sets[size_t(s.set)];
        SCOPED_TRACE(testing::Message() << s.file << ": character " << st.chr << " slot " << st.slot);
        image_rgba im;
        ASSERT_TRUE(png_read(s.file, im, error)) << error;
        ASSERT_EQ(im.w, 1280u);
        ASSERT_EQ(im.h, 720u);
        if (s.picture) {
            // The rim on each edge, in the middle of it and at the far corner.
            const int places[][2] = {{0, 360}, {1279, 360}, {640, 0}, {640, 719}, {1279, 719}};
            for (const auto& p : places)
                EXPECT_TRUE(near_rgb(pixel(im, p[0], p[1]), 0xe0, 0xe0, 0xe0))
                    << "(" << p[0] << ", " << p[1] << ") is " << int(pixel(im, p[0], p[1])[0]) << ","
                    << int(pixel(im, p[0], p[1])[1]) << "," << int(pixel(im, p[0], p[1])[2]);
        } else {
            const uint8_t* p = pixel(im, 1272, 8);
            EXPECT_TRUE(near_rgb(p, ground[0], ground[1], ground[2], 4))
                << int(p[0]) << "," << int(p[1]) << "," << int(p[2]) << " for " << int(ground[0]) << ","
                << int(ground[1]) << "," << int(ground[2]);
        }
    }
    const std::vector<uint8_t> log = dir.read("game/LOG.TXT");
    EXPECT_EQ(std::string(log.begin(), log.end()).find("gallery:"), std::string::npos);
}
