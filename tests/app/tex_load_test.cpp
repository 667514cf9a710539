// Pictures by label: containers decoded with their placement, plain image
// data handed to the engine as it is, the "_DL" variant in place of the
// picture, and the "_M" overlay only without a download set.
#include "app/tex.h"

#include "app/file_io.h"
#include "app/filectrl.h"
#include "app/gameflag.h"
#include "app/sys_file.h"
#include "draw_recorder.h"
#include "platform/log.h"
#include "platform/log_flush.h"
#include "platform/startup.h"
#include "temp_dir.h"
#include "tools/lib/filectrl_writer.h"
#include "tools/lib/texfile_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include <unistd.h>

namespace {
image_rgba solid(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    image_rgba im;
    im.w = w;
    im.h = h;
    for (uint32_t i = 0; i < w * h; ++i)
        im.rgba.insert(im.rgba.end(), {r, g, b, a});
    return im;
}

class TexLoadTest : public ::testing::Test {
protected:
    TempDir dir;
    draw_record* rec = nullptr;
    std::vector<std::vector<uint8_t>> uploads;  // every TGA handed to the engine
    static TexLoadTest* self;
    char cwd[4096] = {};

    void SetUp() override
    {
        self = this;
        rec = &draw_recorder_install();
        draw_link.texture_from_memory = [](const void* data, uint32_t size, int) -> CTexture* {
            const auto* b = static_cast<const uint8_t*>(data);
            self->uploads.emplace_back(b, b + size);
            if (size < 18 || b[2] != 2)
                return nullptr;  // not an image the fake engine knows
            return fake_texture_make(b[12] | b[13] << 8, b[14] | b[15] << 8);
        };
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        game_folder_set(dir.path().c_str());
        tex_clear_all();
        fileok_init();
    }
    void TearDown() override
    {
        tex_free_all();
        draw_recorder_uninstall();
        ASSERT_EQ(chdir(cwd), 0);
    }
    void item(std::vector<arc_item>& items, const char* label, const image_rgba& im, uint32_t ox = 0, uint32_t oy = 0)
    {
        arc_item it;
        it.label = label;
        std::string error;
        ASSERT_TRUE(texfile_write(im, ox, oy, true, it.data, error)) << error;
        items.push_back(it);
    }
    void open(const std::vector<arc_item>& items)
    {
        bytes_t data;
        std::string list, error;
        ASSERT_TRUE(arc_write(items, data, error)) << error;
        ASSERT_TRUE(tool_write_file(dir / "P.DAT", data));
        ASSERT_TRUE(list_write({"P.DAT"}, list, error));
        ASSERT_TRUE(tool_write_file(dir / "L.DAT", bytes_t(list.begin(), list.end())));
        cls_filectrl_init();
        ASSERT_GE(cls_filectrl_list_open("L.DAT"), 0);
    }
    // Blue, green, red, alpha of the last upload's pixel.
    std::vector<int> last_pixel(int x, int y) const
    {
        const std::vector<uint8_t>& t = uploads.back();
        const int w = t[12] | t[13] << 8;
        const uint8_t* p = &t[18 + (size_t(y) * w + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};
TexLoadTest* TexLoadTest::self;
}  // namespace

TEST_F(TexLoadTest, ContainerGivesPlacementAndSizeAndIsRecorded)
{
    std::vector<arc_item> items;
    item(items, "CID_A", solid(100, 60, 10, 20, 30, 255), 10, 20);
    arc_item plain;
    plain.label = "CID_PLAIN";
    plain.data = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    items.push_back(plain);
    open(items);

    tex_slot* a = tex_load("CID_A");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->name, "CID_A");
    EXPECT_EQ(a->width, 128u);  // the canvas holds the picture at its origin
    EXPECT_EQ(a->height, 128u);
    EXPECT_EQ(a->pic_w, 100);
    EXPECT_EQ(a->pic_h, 60);
    EXPECT_TRUE(fileok_find("CID_A"));

    // Data the engine cannot decode still gives a named slot, without texture.
    tex_slot* p = tex_load("CID_PLAIN");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->texture, nullptr);
    EXPECT_EQ(p->width, 0u);

    // Each lookup is written to the engine log with its outcome.
    FILE* const log_before = g_pHtmlLog;
    g_pHtmlLog = std::tmpfile();
    ASSERT_NE(g_pHtmlLog, nullptr);
    const int used = tex_use_count;
    EXPECT_EQ(tex_load("CID_MISSING"), nullptr);
    EXPECT_EQ(tex_use_count, used);
    tex_free(tex_load("CID_A"));
    std::string logged;
    std::rewind(g_pHtmlLog);
    for (int c; (c = std::fgetc(g_pHtmlLog)) != EOF;) logged.push_back(char(c));
    std::fclose(g_pHtmlLog);
    g_pHtmlLog = log_before;
    EXPECT_NE(logged.find("<0 CID_MISSING > "), std::string::npos) << logged;
    EXPECT_NE(logged.find("<1 CID_A > "), std::string::npos) << logged;

    tex_slot* cpu = tga_load("CID_A");
    ASSERT_NE(cpu, nullptr);
    EXPECT_EQ(cpu->cpu_image, 1);
    ASSERT_NE(cpu->tga, nullptr);
    EXPECT_EQ(cpu->texture, nullptr);
}

TEST_F(TexLoadTest, DownloadVariantReplacesThePictureAndOverlayPaintsOpaquePixels)
{
    image_rgba over = solid(8, 8, 0, 0, 0, 0);
    for (int i = 0; i < 4; ++i)  // the top-left 2 x 2 opaque white
        over.rgba[size_t((i / 2) * 8 + i % 2) * 4 + 0] = over.rgba[size_t((i / 2) * 8 + i % 2) * 4 + 1] =
            over.rgba[size_t((i / 2) * 8 + i % 2) * 4 + 2] = over.rgba[size_t((i / 2) * 8 + i % 2) * 4 + 3] = 255;
    std::vector<arc_item> items;
    item(items, "CID_B", solid(8, 8, 200, 0, 0, 255));
    item(items, "CID_B_DL", solid(8, 8, 0, 200, 0, 128));
    item(items, "CID_B_M", over);
    open(items);

    tex_slot* b = tex_load_dl("CID_B");
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->name, "CID_B_DL");
    EXPECT_TRUE(fileok_find("CID_B"));
    EXPECT_FALSE(fileok_find("CID_B_DL"));
    // The variant's green, with the overlay's white over its top-left corner
    // (colour only: the alpha stays the picture's).
    EXPECT_EQ(last_pixel(0, 0), (std::vector<int>{255, 255, 255, 128}));
    EXPECT_EQ(last_pixel(3, 3), (std::vector<int>{0, 200, 0, 128}));

    // With a download set present the overlay is not applied.
    items.push_back({"DID_DL_DAT", {1}});
    open(items);
    tex_load_dl("CID_B");
    EXPECT_EQ(last_pixel(0, 0), (std::vector<int>{0, 200, 0, 128}));
}

// A picture no archive holds gives no slot, and the line log names it once
// however often screens built again ask for it; after a fresh start of the
// table it is named again.
TEST_F(TexLoadTest, AMissingPictureIsNamedInTheLogOnce)
{
    std::vector<arc_item> items;
    item(items, "CID_HERE", solid(8, 8, 1, 2, 3, 255));
    open(items);
    const uint32_t log_was = sys_file.log_on;
    std::snprintf(g_GameFolder, sizeof g_GameFolder, "%s", dir.path().c_str());
    sys_file.log_on = 1;
    LogTxtReset();
    const auto lines_naming = [&](const std::string& label) {
        LogTxtFlush();
        FILE* f = std::fopen((dir.path() + "/LOG.TXT").c_str(), "rb");
        int n = 0;
        char line[512];
        while (f && std::fgets(line, sizeof line, f))
            n += std::string(line) == "tex: no picture " + label + "\n";
        if (f)
            std::fclose(f);
        return n;
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tex_load("CID_CHR_STAND_C150"), nullptr);
        EXPECT_EQ(tex_load("CID_MJ_FACE_NONE"), nullptr);
    }
    tex_slot* here = tex_load("CID_HERE");
    EXPECT_NE(here, nullptr);
    tex_free(here);
    EXPECT_EQ(lines_naming("CID_CHR_STAND_C150"), 1);
    EXPECT_EQ(lines_naming("CID_MJ_FACE_NONE"), 1);
    EXPECT_EQ(lines_naming("CID_HERE"), 0);
    tex_missing_forget();
    EXPECT_EQ(tex_load("CID_CHR_STAND_C150"), nullptr);
    EXPECT_EQ(lines_naming("CID_CHR_STAND_C150"), 2);
    sys_file.log_on = log_was;
    g_GameFolder[0] = 0;
}

// A damaged picture container is named by its label and the archive that
// holds it, and gives no picture.
TEST_F(TexLoadTest, ADamagedContainerIsNamedWithItsLabelAndArchive)
{
    std::vector<arc_item> items;
    item(items, "CID_CUT", solid(16, 16, 1, 2, 3, 255));
    items.back().data.resize(items.back().data.size() - 40);  // the last plane runs past the end
    open(items);
    testing::internal::CaptureStderr();
    EXPECT_EQ(tex_load("CID_CUT"), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("CID_CUT in P.DAT: CLS_TEXFILE: plane"), std::string::npos) << err;
}

// Data that is no container and that the engine cannot read either (a
// zeroed header) is named too, instead of a picture left out in silence.
TEST_F(TexLoadTest, DataTheEngineCannotReadIsNamedWithItsLabelAndArchive)
{
    std::vector<arc_item> items;
    item(items, "CID_ZEROED", solid(16, 16, 1, 2, 3, 255));
    std::fill(items.back().data.begin(), items.back().data.begin() + 64, 0);
    open(items);
    testing::internal::CaptureStderr();
    tex_slot* slot = tex_load("CID_ZEROED");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(!slot || !slot->texture);
    EXPECT_NE(err.find("CID_ZEROED in P.DAT: not a picture the engine can read"), std::string::npos) << err;
}

// While a screen keeps its targets, a picture let go of is kept: the next
// load of its label takes it back as it was (placement, size, texture) with
// nothing decoded or uploaded; another label, a picture not from tex_load
// or one freed when nothing is kept is decoded anew, and turning keeping off
// releases what was kept.
TEST_F(TexLoadTest, PicturesLetGoOfWhileKeptComeBackUndecoded)
{
    std::vector<arc_item> items;
    item(items, "CID_BG", solid(100, 60, 10, 20, 30, 255), 10, 20);
    item(items, "CID_FACE", solid(32, 32, 200, 20, 30, 255));
    open(items);

    tex_targets_keep(true);
    tex_slot* bg = tex_load("CID_BG");
    ASSERT_NE(bg, nullptr);
    const tex_slot first = *bg;
    tex_free(bg);
    const size_t uploaded = uploads.size();
    const int live = rec->live_textures;
    tex_slot* again = tex_load("CID_BG");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(uploads.size(), uploaded);
    EXPECT_EQ(rec->live_textures, live);
    EXPECT_EQ(again->texture, first.texture);
    EXPECT_STREQ(again->name, "CID_BG");
    EXPECT_EQ(again->ox, first.ox);
    EXPECT_EQ(again->oy, first.oy);
    EXPECT_EQ(again->pic_w, first.pic_w);
    EXPECT_EQ(again->width, first.width);
    EXPECT_EQ(again->in_use, 1);
    // Another label is decoded.
    tex_slot* face = tex_load("CID_FACE");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(uploads.size(), uploaded + 1);
    // A texture its owner put in place of the loaded one is not kept.
    tex_slot* made = tex_load("CID_FACE");
    ASSERT_NE(made, nullptr);
    CTexture* loaded_tex = made->texture;
    made->texture = fake_texture_make(8, 8);
    draw_link.texture_release(loaded_tex);
    tex_free(made);
    EXPECT_EQ(uploads.size(), uploaded + 2);
    tex_free(face);
    tex_free(again);
    // Turning keeping off lets go of the kept ones; loads decode again.
    const int kept = rec->live_textures;
    tex_targets_keep(false);
    EXPECT_EQ(rec->live_textures, kept - 2);
    tex_slot* fresh = tex_load("CID_BG");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(uploads.size(), uploaded + 3);
    tex_free(fresh);
    EXPECT_EQ(rec->live_textures, kept - 2);
}

// Pictures asked for ahead: one a frame at least, taken back by tex_load
// with nothing decoded, as a load would have left the slot, unknown labels
// dropped, one asked for before its turn loaded by tex_load itself, and
// those never asked for let go of after 600 frames.
TEST_F(TexLoadTest, PicturesAskedForAheadAreLoadedOverFramesAndTakenUndecoded)
{
    std::vector<arc_item> items;
    item(items, "CID_BG", solid(100, 60, 10, 20, 30, 255), 10, 20);
    item(items, "CID_FACE", solid(32, 32, 200, 20, 30, 255));
    item(items, "CID_ICON", solid(16, 16, 1, 2, 3, 255));
    open(items);

    // What a plain load gives, to compare with.
    tex_slot* plain = tex_load("CID_BG");
    ASSERT_NE(plain, nullptr);
    const tex_slot expected = *plain;
    tex_free(plain);
    const int slots = tex_use_count;

    tex_ahead("CID_BG");
    tex_ahead("CID_BG");  // asked twice, queued once
    tex_ahead("CID_NONE");
    tex_ahead("CID_FACE");
    tex_ahead("CID_ICON");
    EXPECT_EQ(tex_ahead_waiting(), 4);
    // Nothing is loaded until a frame's step; a step loads at least one and
    // no slot of the table is taken while they wait. A frame that began
    // black, asked and began a fade in (a screen set up) and a busy one load
    // none.
    size_t uploaded = uploads.size();
    EXPECT_FALSE(tex_ahead_step(false, false, true));
    EXPECT_FALSE(tex_ahead_step(true, true, true));
    EXPECT_EQ(uploads.size(), uploaded);
    EXPECT_TRUE(tex_ahead_step(false, true, true));
    EXPECT_GT(uploads.size(), uploaded);
    EXPECT_EQ(tex_use_count, slots);
    while (tex_ahead_waiting() > 0)
        ASSERT_TRUE(tex_ahead_step());
    EXPECT_FALSE(tex_ahead_step());  // the missing label was dropped

    uploaded = uploads.size();
    tex_slot* bg = tex_load("CID_BG");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(uploads.size(), uploaded);
    EXPECT_STREQ(bg->name, "CID_BG");
    EXPECT_EQ(bg->ox, expected.ox);
    EXPECT_EQ(bg->oy, expected.oy);
    EXPECT_EQ(bg->pic_w, expected.pic_w);
    EXPECT_EQ(bg->width, expected.width);
    EXPECT_EQ(bg->height, expected.height);
    EXPECT_TRUE(fileok_find("CID_BG"));
    // Taken once: a second load decodes.
    tex_slot* bg2 = tex_load("CID_BG");
    ASSERT_NE(bg2, nullptr);
    EXPECT_EQ(uploads.size(), uploaded + 1);

    // A label asked for and loaded before its turn leaves the queue.
    tex_ahead("CID_BG");
    tex_slot* bg3 = tex_load("CID_BG");
    EXPECT_EQ(uploads.size(), uploaded + 2);
    EXPECT_EQ(tex_ahead_waiting(), 0);

    // Letting go of them all leaves nothing to take.
    int live = rec->live_textures;
    tex_ahead_release();
    EXPECT_EQ(rec->live_textures, live - 2);  // CID_FACE and CID_ICON
    tex_slot* face = tex_load("CID_FACE");
    EXPECT_EQ(uploads.size(), uploaded + 3);

    // A picture loaded ahead and never asked for is let go of 600 frames on.
    tex_ahead("CID_ICON");
    EXPECT_TRUE(tex_ahead_step());
    live = rec->live_textures;
    for (int f = 0; f < 600; ++f)
        EXPECT_FALSE(tex_ahead_step());
    EXPECT_EQ(rec->live_textures, live);
    tex_ahead_step();
    EXPECT_EQ(rec->live_textures, live - 1);
    for (tex_slot* t : {bg, bg2, bg3, face})
        tex_free(t);
}

// A picture that names the hero asked for ahead is made as hero_pic_load
// makes it (the name written in, kept with its CPU image), outside the slot
// table, and taken with nothing decoded or uploaded.
TEST_F(TexLoadTest, APictureThatNamesTheHeroAskedForAheadIsTakenAsItsLoadMakesIt)
{
    std::vector<arc_item> items;
    item(items, "CID_CHRSEL_STAT_CHR_NAME", solid(256, 64, 40, 50, 60, 255));
    open(items);
    tex_slot* plain = tex_load("CID_CHRSEL_STAT_CHR_NAME");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(plain->tga, nullptr);
    const std::vector<uint8_t> plain_upload = uploads.back();
    const std::vector<uint8_t> plain_tga(plain->tga, plain->tga + plain->tga_bytes);
    tex_free(plain);
    const int slots = tex_use_count;

    // Made a step a frame: read, named, then uploaded.
    tex_ahead("CID_CHRSEL_STAT_CHR_NAME");
    size_t uploaded = uploads.size();
    for (int step = 0; step < 2; ++step) {
        EXPECT_TRUE(tex_ahead_step());
        EXPECT_EQ(uploads.size(), uploaded) << "step " << step;
        EXPECT_EQ(tex_ahead_waiting(), 1);
    }
    EXPECT_TRUE(tex_ahead_step());
    EXPECT_EQ(tex_ahead_waiting(), 0);
    EXPECT_EQ(tex_use_count, slots);
    EXPECT_EQ(uploads.back(), plain_upload);
    uploaded = uploads.size();
    tex_slot* taken = tex_load("CID_CHRSEL_STAT_CHR_NAME");
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(uploads.size(), uploaded);
    EXPECT_EQ(taken->cpu_image, 1);
    ASSERT_NE(taken->tga, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(taken->tga, taken->tga + taken->tga_bytes), plain_tga);
    EXPECT_STREQ(taken->name, "CID_CHRSEL_STAT_CHR_NAME");
    tex_free(taken);

    // One asked for by tex_load before it is made is loaded as it loads
    // one, its part made ahead let go of.
    tex_ahead("CID_CHRSEL_STAT_CHR_NAME");
    EXPECT_TRUE(tex_ahead_step());
    EXPECT_TRUE(tex_ahead_step());
    tex_slot* early = tex_load("CID_CHRSEL_STAT_CHR_NAME");
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(uploads.back(), plain_upload);
    EXPECT_EQ(std::vector<uint8_t>(early->tga, early->tga + early->tga_bytes), plain_tga);
    EXPECT_EQ(tex_ahead_waiting(), 0);
    tex_free(early);

    // One never taken is let go of with its CPU image.
    tex_ahead("CID_CHRSEL_STAT_CHR_NAME");
    for (int step = 0; step < 3; ++step)
        EXPECT_TRUE(tex_ahead_step());
    const int live = rec->live_textures;
    tex_ahead_release();
    EXPECT_EQ(rec->live_textures, live - 1);
}

// A CPU image asked for ahead (a root menu plate, the hotspot's mask) is
// made as tga_load and tga_upload make it, outside the slot table, and
// taken back by tga_load alone with its texture: no upload in the taking
// frame. tex_load does not take it (that picture has no CPU image), and one
// never taken is let go of with its CPU image and texture.
TEST_F(TexLoadTest, ACpuImageAskedForAheadIsTakenByTgaLoadWithItsTexture)
{
    std::vector<arc_item> items;
    item(items, "CID_PLATE", solid(64, 32, 90, 80, 70, 200), 4, 6);
    open(items);
    tex_slot* plain = tga_load("CID_PLATE");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(plain->tga, nullptr);
    EXPECT_EQ(plain->texture, nullptr) << "tga_load leaves the upload to its caller";
    tga_upload(plain);
    ASSERT_NE(plain->texture, nullptr);
    const std::vector<uint8_t> plain_upload = uploads.back();
    const std::vector<uint8_t> plain_tga(plain->tga, plain->tga + plain->tga_bytes);
    const int ox = plain->ox, oy = plain->oy, pic_w = plain->pic_w, pic_h = plain->pic_h;
    tex_free(plain);
    const int slots = tex_use_count;

    tga_ahead("CID_PLATE");
    EXPECT_TRUE(tex_ahead_step());
    EXPECT_EQ(tex_use_count, slots) << "made outside the slot table";
    EXPECT_EQ(uploads.back(), plain_upload);
    const size_t uploaded = uploads.size();
    tex_slot* taken = tga_load("CID_PLATE");
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(uploads.size(), uploaded) << "nothing uploaded in the taking frame";
    EXPECT_NE(taken->texture, nullptr);
    EXPECT_EQ(taken->cpu_image, 1);
    ASSERT_NE(taken->tga, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(taken->tga, taken->tga + taken->tga_bytes), plain_tga);
    EXPECT_EQ(std::vector<int>({taken->ox, taken->oy, taken->pic_w, taken->pic_h}),
              std::vector<int>({ox, oy, pic_w, pic_h}));
    EXPECT_STREQ(taken->name, "CID_PLATE");
    EXPECT_EQ(tex_use_count, slots + 1);
    tex_free(taken);

    // tex_load's picture of the label is its own load.
    tga_ahead("CID_PLATE");
    EXPECT_TRUE(tex_ahead_step());
    tex_slot* picture = tex_load("CID_PLATE");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->tga, nullptr);
    EXPECT_EQ(uploads.size(), uploaded + 2) << "the ahead one's upload, then tex_load's own";
    tex_free(picture);

    // The one never taken goes with its CPU image and texture.
    const int live = rec->live_textures;
    tex_ahead_release();
    EXPECT_EQ(rec->live_textures, live - 1);
    EXPECT_EQ(tex_ahead_waiting(), 0);

    // tga_load_uploaded: the same picture either way, uploaded once.
    for (const bool asked : {false, true}) {
        if (asked) {
            tga_ahead("CID_PLATE");
            EXPECT_TRUE(tex_ahead_step());
        }
        const size_t before = uploads.size();
        tex_slot* shown = tga_load_uploaded("CID_PLATE");
        ASSERT_NE(shown, nullptr);
        EXPECT_NE(shown->texture, nullptr);
        EXPECT_EQ(uploads.size(), before + (asked ? 0 : 1)) << asked;
        EXPECT_EQ(uploads.back(), plain_upload) << asked;
        EXPECT_EQ(std::vector<uint8_t>(shown->tga, shown->tga + shown->tga_bytes), plain_tga) << asked;
        tex_free(shown);
    }
}

// While a screen holds its pictures (the story event): what it lets go of
// comes back undecoded, a picture of tex_load_dl only to tex_load_dl (and
// asked for ahead the same way), every one marked as read again by the CPU
// composer, which takes it a frame after an ahead load; letting go of the
// hold lets go of them.
TEST_F(TexLoadTest, AHeldScreensPicturesComeBackUndecodedAndAreMarkedForTheComposer)
{
    std::vector<arc_item> items;
    item(items, "CID_BG", solid(100, 60, 10, 20, 30, 255), 10, 20);
    item(items, "CID_SCENE", solid(64, 32, 1, 2, 3, 255));
    item(items, "CID_FACE", solid(32, 32, 200, 20, 30, 255));
    open(items);
    const auto rows_before = draw_link.texture_from_rows;
    const auto for_cpu_before = draw_link.texture_for_cpu;
    static std::vector<bool> for_cpu;
    static int taken_for_cpu;
    for_cpu.clear();
    taken_for_cpu = 0;
    draw_link.texture_from_rows = [](uint32_t w, uint32_t h, const picture_rows&, int, bool cpu) -> CTexture* {
        for_cpu.push_back(cpu);
        return fake_texture_make(int(w), int(h));
    };
    draw_link.texture_for_cpu = [](CTexture*, bool) { ++taken_for_cpu; };

    tex_slot* plain = tex_load("CID_FACE");
    ASSERT_EQ(for_cpu, std::vector<bool>{false});
    tex_free(plain);
    tex_hold(true);
    tex_slot* bg = tex_load("CID_BG");
    tex_slot* scene = tex_load_dl("CID_SCENE");
    ASSERT_TRUE(bg && scene);
    EXPECT_EQ(for_cpu, (std::vector<bool>{false, true, true}));
    CTexture* const bg_texture = bg->texture;
    const int bg_ox = bg->ox;
    CTexture* const scene_texture = scene->texture;
    tex_free(bg);
    tex_free(scene);
    const int live = rec->live_textures;
    // tex_load does not take the picture tex_load_dl made, nor the other way round.
    tex_slot* as_plain = tex_load("CID_SCENE");
    EXPECT_EQ(for_cpu.size(), 4u);
    tex_slot* bg_again = tex_load("CID_BG");
    tex_slot* scene_again = tex_load_dl("CID_SCENE");
    EXPECT_EQ(for_cpu.size(), 4u);
    EXPECT_EQ(bg_again->texture, bg_texture);
    EXPECT_EQ(scene_again->texture, scene_texture);
    EXPECT_EQ(bg_again->ox, bg_ox);
    EXPECT_STREQ(scene_again->name, "CID_SCENE");
    EXPECT_TRUE(fileok_find("CID_SCENE"));
    tex_free(as_plain);
    tex_free(scene_again);

    // Asked for ahead: loaded in one frame, taken for the composer in the next.
    tex_ahead_dl("CID_FACE");
    EXPECT_TRUE(tex_ahead_step());
    EXPECT_EQ(taken_for_cpu, 0);
    tex_ahead_step();
    EXPECT_EQ(taken_for_cpu, 1);
    tex_ahead_step();
    EXPECT_EQ(taken_for_cpu, 1);
    const size_t made = for_cpu.size();
    tex_slot* face = tex_load_dl("CID_FACE");
    EXPECT_EQ(for_cpu.size(), made);

    // The hold's end lets go of the kept pictures.
    const int holding = rec->live_textures;
    tex_hold(false);
    EXPECT_EQ(rec->live_textures, holding - 2);  // CID_SCENE as tex_load made it, and by tex_load_dl
    tex_slot* bg_last = tex_load("CID_BG");
    EXPECT_EQ(for_cpu.size(), made + 1);
    EXPECT_FALSE(for_cpu.back());
    for (tex_slot* t : {bg_again, face, bg_last})
        tex_free(t);
    EXPECT_LE(rec->live_textures, live);
    draw_link.texture_from_rows = rows_before;
    draw_link.texture_for_cpu = for_cpu_before;
}

// Pictures asked for ahead for the CPU composer (a screen's first frame made
// in memory): a picture made band by band is made for it, and a frame after
// its load the composer takes its texels, or those of a CPU image's upload;
// a plain ask is neither. Letting go of them is left to the hold while a
// screen holds its pictures.
TEST_F(TexLoadTest, PicturesAskedAheadForTheCpuAreMadeForItAndTakenAFrameAfterTheirLoad)
{
    std::vector<arc_item> items;
    item(items, "CID_BG", solid(100, 60, 10, 20, 30, 255));
    item(items, "CID_PLATE", solid(32, 16, 1, 2, 3, 255));
    item(items, "CID_FACE", solid(32, 32, 200, 20, 30, 255));
    open(items);
    const auto rows_before = draw_link.texture_from_rows;
    const auto for_cpu_before = draw_link.texture_for_cpu;
    const auto release_before = draw_link.for_cpu_release;
    static std::vector<bool> made_for_cpu, taken_any;
    static int released;
    made_for_cpu.clear();
    taken_any.clear();
    released = 0;
    draw_link.texture_from_rows = [](uint32_t w, uint32_t h, const picture_rows&, int, bool cpu) -> CTexture* {
        made_for_cpu.push_back(cpu);
        return fake_texture_make(int(w), int(h));
    };
    draw_link.texture_for_cpu = [](CTexture*, bool any) { taken_any.push_back(any); };
    draw_link.for_cpu_release = [] { ++released; };

    tex_ahead("CID_FACE");
    tex_ahead("CID_BG", true);
    tga_ahead("CID_PLATE", true);
    for (int frame = 0; frame < 8; ++frame)
        tex_ahead_step();
    EXPECT_EQ(made_for_cpu, (std::vector<bool>{false, true})) << "CID_FACE, CID_BG";
    EXPECT_EQ(taken_any, (std::vector<bool>{true, true})) << "CID_BG, CID_PLATE";
    // Asked again for the CPU once loaded plainly, a picture is not taken.
    tex_ahead("CID_FACE", true);
    tex_ahead_step();
    EXPECT_EQ(taken_any.size(), 2u);
    std::vector<tex_slot*> shown = {tex_load("CID_BG"), tga_load("CID_PLATE"), tex_load("CID_FACE")};
    EXPECT_EQ(made_for_cpu.size(), 2u) << "each taken back as loaded ahead";

    tex_for_cpu_release();
    EXPECT_EQ(released, 1);
    tex_hold(true);
    tex_for_cpu_release();
    EXPECT_EQ(released, 1) << "held: the hold lets go";
    tex_hold(false);
    EXPECT_EQ(released, 2);
    for (tex_slot* t : shown)
        tex_free(t);
    draw_link.texture_from_rows = rows_before;
    draw_link.texture_for_cpu = for_cpu_before;
    draw_link.for_cpu_release = release_before;
}

// A picture larger than 2048 x 1024 asked for ahead (a glyph sheet) is
// decoded over frames and sent whole in a later one, the same rows a plain
// load sends.
TEST_F(TexLoadTest, ALargePictureAskedForAheadIsDecodedOverFramesAndSentWhole)
{
    image_rgba sheet = solid(2048, 1100, 0, 0, 0, 0);
    for (size_t i = 0; i < sheet.rgba.size(); ++i)
        sheet.rgba[i] = uint8_t(i * 7 / 5);
    std::vector<arc_item> items;
    item(items, "CID_SHEET", sheet);
    open(items);
    const auto rows_before = draw_link.texture_from_rows;
    static std::vector<std::vector<uint8_t>> sent;
    sent.clear();
    draw_link.texture_from_rows = [](uint32_t w, uint32_t h, const picture_rows& rows, int, bool) -> CTexture* {
        std::vector<uint8_t> all(size_t(w) * h * 4);
        for (uint32_t y = 0; y < h; y += 100)
            rows(y, std::min(100u, h - y), all.data() + size_t(y) * w * 4);
        sent.push_back(std::move(all));
        return fake_texture_make(int(w), int(h));
    };
    tex_slot* plain = tex_load("CID_SHEET");
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(sent.size(), 1u);
    const tex_slot expected = *plain;
    tex_free(plain);

    tex_ahead("CID_SHEET");
    int frames = 0;
    while (tex_ahead_waiting() > 0 && frames < 1000) {
        EXPECT_TRUE(tex_ahead_step());
        ++frames;
        if (tex_ahead_waiting() > 0) {
            EXPECT_EQ(sent.size(), 1u) << "nothing sent while it decodes";
        }
    }
    EXPECT_GE(frames, 2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[1] == sent[0]);
    tex_slot* sheet_slot = tex_load("CID_SHEET");
    ASSERT_NE(sheet_slot, nullptr);
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(sheet_slot->width, expected.width);
    EXPECT_EQ(sheet_slot->pic_w, expected.pic_w);
    tex_free(sheet_slot);
    draw_link.texture_from_rows = rows_before;
}
