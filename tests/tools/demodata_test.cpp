// The demo data set: a game folder whose list file, archives and labels the
// game's own readers accept, with pictures of the listed sizes, sounds,
// music and the markers of content set A; a second build writes nothing.
#include "test_paths.h"
#include "demo_cache.h"
#include "flow/content.h"
#include "flow/mes_dat.h"
#include "flow/mes_parse.h"
#include "flow/para2.h"
#include "tools/lib/demodata.h"
#include "tools/lib/demo_story.h"
#include "tools/lib/demo_flow.h"
#include "tools/lib/image_io.h"
#include "tools/lib/present_pictures.h"
#include "tools/lib/table_pictures.h"
#include "tools/lib/pic_manifest.h"
#include "menus/vs_scene.h"
#include "cp932.h"
#include "tools/lib/demo_check.h"
#include "tools/lib/demo_skills.h"
#include "tools/lib/tool_io.h"

#include "app/boot_services.h"
#include "app/file_io.h"
#include "app/filectrl.h"
#include "app/mem_tag.h"
#include "app/texfile.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include <sys/stat.h>

TEST(DemoData, BuildsAFolderTheGameReadsAndRebuildsNothing)
{
    // The set the builder made into an empty folder for this build tree,
    // copied (not linked: a rebuild that writes must not write into the
    // cache) into a folder of this test's own.
    std::string cache, error;
    ASSERT_TRUE(demo_cache_folder(cache, error)) << error;
    TempDir dir;
    std::vector<std::string> files;
    demo_cache_detail::list_files(cache, "", files);
    EXPECT_GT(files.size(), 20u);
    for (const std::string& name : files) {
        bytes_t bytes;
        ASSERT_TRUE(tool_read_file(cache + "/" + name, bytes)) << name;
        const size_t slash = name.rfind('/');
        if (slash != std::string::npos)
            ::mkdir((dir / name.substr(0, slash)).c_str(), 0777);
        ASSERT_TRUE(tool_write_file(dir / name, bytes)) << name;
    }

    game_folder_set(dir.path().c_str());
    data_set_check();
    EXPECT_EQ(add_flags[0], 1u);  // content set A is installed
    EXPECT_EQ(add_flags[1], 0u);

    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    cls_filectrl_init();
    EXPECT_GE(cls_filectrl_list_open("TAV_BOOT.DAT"), 0);
    for (const demo_picture& p : demo_pictures()) {
        void* data = cls_filectrl_load(p.label);
        ASSERT_NE(data, nullptr) << p.label;
        const uint32_t size = cls_filectrl_load_size;
        ASSERT_TRUE(texfile_check(data, size)) << p.label;
        texfile_place place{};
        uint8_t* tga = texfile_to_tga(data, size, &place);
        ASSERT_NE(tga, nullptr) << p.label;
        EXPECT_EQ(place.w, int32_t(p.w)) << p.label;
        EXPECT_EQ(place.h, int32_t(p.h)) << p.label;
        // Not blank: the label's text stands out from the panel.
        const uint8_t* px = tga + 18;
        int bright = 0;
        for (uint32_t i = 0; i < p.w * p.h; ++i)
            bright += px[i * 4 + 1] > 200;
        EXPECT_GT(bright, 50) << p.label;
        mem_tag_free(tga);
        mem_tag_free(data);
    }
    for (const char* label : {"DID_BIC_FX", "SEID_SYS_OK", "SEID_GET_D"}) {
        void* data = cls_filectrl_load(label);
        EXPECT_NE(data, nullptr) << label;
        mem_tag_free(data);
    }
    // The master file that start-up reads at its first step.
    ASSERT_TRUE(para2_load());
    EXPECT_TRUE(para2_waza_has(388));
    EXPECT_EQ(para2_waza_get(8).kind, 3);
    para2_unload();
    void* fx = cls_filectrl_load("DID_BIC_FX");
    ASSERT_NE(fx, nullptr);
    EXPECT_NE(std::strstr(static_cast<const char*>(fx), "TShader"), nullptr);
    mem_tag_free(fx);
    for (const char* label : {"FID_DL", "FID_DL_DAT", "DID_DL", "DID_DL_DAT"})
        EXPECT_FALSE(cls_filectrl_label_exist(label)) << label;
    EXPECT_TRUE(file_exist("bgm\\tav_title.ogg"));
    EXPECT_TRUE(file_exist("TAV_SYS.SAV"));
    ASSERT_EQ(chdir(cwd), 0);

    demo_report again;
    ASSERT_TRUE(demodata_build(dir.path(), TAV_SOURCE_DIR, again, error)) << error;
    EXPECT_EQ(again.written, 0);
    EXPECT_EQ(size_t(again.kept), files.size());
}

// The folder of pictures to look at holds every picture of the set, from
// every builder, each as the game reads it.
TEST(DemoData, ThePicturesFolderHoldsEveryPictureOfTheSet)
{
    TempDir dir;
    int written = 0;
    std::string error;
    const std::string folder = dir / "pictures";
    ASSERT_TRUE(demo_pictures_write(folder, TAV_SOURCE_DIR, written, error)) << error;
    std::set<std::string> labels;
    for (const demo_picture& p : demo_pictures())
        labels.insert(p.label);
    for (const demo_picture& p : demo_flow_pictures())
        labels.insert(p.label);
    for (const pic_entry& e : pic_manifest())
        labels.insert(e.label);
    for (const std::string& l : demo_table_labels())
        labels.insert(l);
    for (const std::string& l : demo_present_labels())
        labels.insert(l);
    EXPECT_GT(size_t(written), labels.size()) << "the story's pictures are missing";
    for (const std::string& l : labels) {
        struct stat st{};
        EXPECT_EQ(::stat((folder + "/" + l + ".png").c_str(), &st), 0) << l;
    }
    // One read back: the picture at its own size, pixel for pixel.
    const pic_entry* isi = pic_find("CID_KIZUNA_ISI");
    ASSERT_NE(isi, nullptr);
    image_rgba back;
    ASSERT_TRUE(png_read(folder + "/CID_KIZUNA_ISI.png", back, error)) << error;
    const image_rgba made = pic_make(*isi);
    EXPECT_EQ(back.w, made.w);
    EXPECT_EQ(back.h, made.h);
    EXPECT_TRUE(back.rgba == made.rgba);
}

TEST(DemoData, MissingEffectSourceIsAnError)
{
    TempDir dir;
    demo_report report;
    std::string error;
    EXPECT_FALSE(demodata_build(dir / "game", dir.path(), report, error));
    EXPECT_NE(error.find("DID_BIC_FX"), std::string::npos) << error;
}

namespace {

// A source folder holding the effect file and the demo story, with one
// change made to the story's first file.
void broken_source(const TempDir& src, const std::string& from, const std::string& to)
{
    const std::string root = TAV_SOURCE_DIR;
    for (const char* name : {"resources/DID_BIC_FX.fx", "tools/story/mes_00.txt", "tools/story/mes_01.txt"}) {
        bytes_t data;
        ASSERT_TRUE(tool_read_file(root + "/" + name, data)) << name;
        std::string text(data.begin(), data.end());
        if (std::strcmp(name, "tools/story/mes_00.txt") == 0) {
            const size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        }
        src.write(name, bytes_t(text.begin(), text.end()));
    }
}

}  // namespace

// A story the game would stumble on is refused before any file of the set is
// written, and the reason names what is wrong.
TEST(DemoData, ABrokenStoryIsRefusedBeforeAnythingIsWritten)
{
    const struct {
        const char* what;
        const char* from;
        const char* to;
        const char* said;
    } cases[] = {
        {"an event of the game's table no script defines", "*INTRO_C03\n", "",
         "event 672 INTRO_C03 of the game's event table is in no script file"},
        {"a command the game does not know", "#TYPE_OP_END\n", "#TYPE_OPX_END\n", "unknown command"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir src, out;
        broken_source(src, c.from, c.to);
        demo_report report;
        std::string error;
        EXPECT_FALSE(demodata_build(out / "game", src.path(), report, error));
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
        EXPECT_EQ(report.written, 0);
        struct stat st;
        EXPECT_NE(::stat((out / "game").c_str(), &st), 0) << "the folder was made";
    }
}

// The check of the whole set: a picture a script shows must be in some
// archive, a label in only one, and the master file must load.
TEST(DemoData, TheSetCheckFindsUnresolvedLabelsTwiceHeldLabelsAndABadMasterFile)
{
    // A small set: the story, the voices it names, the cast's stand
    // pictures of the rest of the set (its plain greetings stand them) and
    // the master file.
    auto set_of = [](const std::string& from, const std::string& to, std::vector<arc_item>& base,
                     std::vector<arc_item>& se, std::vector<arc_item>& voices) {
        TempDir src;
        broken_source(src, from, to);
        std::string error;
        ASSERT_TRUE(demo_story_items(src.path(), base, se, voices, error)) << error;
        for (const char* v : {"VID_VLS_C01_A_001", "VID_VLS_C01_A_002"})
            voices.push_back({v, bytes_t(8, 0)});
        for (const pic_entry& e : pic_manifest())
            if (e.label.rfind("CID_CHR_STAND_C", 0) == 0 &&
                std::none_of(base.begin(), base.end(), [&](const arc_item& i) { return i.label == e.label; }))
                base.push_back({e.label, bytes_t(4, 0)});
        base.push_back({PARA2_LABEL, demo_para2_image()});
    };
    std::vector<arc_item> base, se, voices;
    set_of("*INTRO_C03\n", "*INTRO_C03\n", base, se, voices);
    std::string error;
    ASSERT_TRUE(demo_set_check({{"B", &base}, {"S", &se}, {"V", &voices}}, error)) << error;

    {
        std::vector<arc_item> b, s, v;
        set_of("#XCG:DEMO_CG01\n", "#XCG:DEMO_CG09\n", b, s, v);
        EXPECT_FALSE(demo_set_check({{"B", &b}, {"S", &s}, {"V", &v}}, error));
        EXPECT_NE(error.find("picture CID_DEMO_CG09 is in no archive"), std::string::npos) << error;
    }
    {
        std::vector<arc_item> twice = {{"CID_BG_04", bytes_t(4, 0)}};
        EXPECT_FALSE(demo_set_check({{"B", &base}, {"S", &se}, {"V", &voices}, {"T", &twice}}, error));
        EXPECT_NE(error.find("label CID_BG_04 is in both B and T"), std::string::npos) << error;
    }
    {
        std::vector<arc_item> cut = base;
        for (arc_item& i : cut)
            if (i.label == PARA2_LABEL)
                i.data.resize(16);
        EXPECT_FALSE(demo_set_check({{"B", &cut}, {"S", &se}, {"V", &voices}}, error));
        EXPECT_NE(error.find("the master file does not load"), std::string::npos) << error;
    }
}

// Every opponent the board, the special-match lists or the four-seat list
// can offer has a talk before the match, at the first and at a later
// meeting: its event is in the story (written there, or the plain greeting
// the builder adds), stands the speaker (the opponent, or a special-match
// unit's first member) and lets the speaker speak under its name.
TEST(DemoData, EveryTalkBeforeAMatchShowsItsSpeaker)
{
    bytes_t data;
    ASSERT_TRUE(tool_read_file(std::string(TAV_SOURCE_DIR) + "/tools/story/mes_00.txt", data));
    std::string text(data.begin(), data.end());
    std::vector<arc_item> base, se, voices;
    std::string error;
    ASSERT_TRUE(demo_story_items(TAV_SOURCE_DIR, base, se, voices, error)) << error;
    std::set<std::string> written;
    for (size_t at = text.find("\n*"); at != std::string::npos; at = text.find("\n*", at + 1))
        written.insert(text.substr(at + 2, text.find_first_of("\r\n", at + 2) - at - 2));
    text += demo_talk_greetings(written);

    std::vector<int> opponents(vs_teki_list_a, vs_teki_list_a + VS_SET_COUNT);
    for (int unit = 80; unit <= 164; unit = unit == 107 ? 160 : unit + 1)
        opponents.push_back(unit);
    for (int id : opponents)
        for (int table : {0, 1}) {
            SCOPED_TRACE("opponent " + std::to_string(id) + " table " + std::to_string(table));
            const int evt = talk_evt_get(table, id);
            ASSERT_GT(evt, 0) << "no talk";
            const std::string label = evt_label_get(evt);
            ASSERT_FALSE(label.empty());
            const size_t at = text.find("\n*" + label + "\n");
            ASSERT_NE(at, std::string::npos) << label << " is not in the story";
            const size_t end = text.find("\n*", at + 1);
            const std::string block = text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
            const int* members = sp_member_get(id);
            const int speaker = members ? members[0] : id;
            const size_t stm = block.find("#STM:");
            ASSERT_NE(stm, std::string::npos) << "the speaker is not stood";
            char picture[64];
            evt_pic_label(block.substr(stm + 5, block.find('\n', stm) - stm - 5).c_str(), picture, sizeof picture);
            const std::string stood = picture;
            EXPECT_TRUE(pic_find(stood) ||
                        std::any_of(base.begin(), base.end(), [&](const arc_item& i) { return i.label == stood; }))
                << stood << " is not in the set";
            EXPECT_EQ(std::atoi(stood.c_str() + stood.rfind('C') + 1), speaker) << stood << " stands someone else";
            EXPECT_NE(block.find("\n" + cp932_to_utf8(std::string(chr_name_tbl[speaker]) + "「")), std::string::npos)
                << "the speaker does not speak under its name";
            // The first talk also plays at a rematch after a loss, so it
            // greets no stranger; the second follows the player's win.
            if (table == 0)
                EXPECT_EQ(block.find(cp932_to_utf8("はじめまして")), std::string::npos) << block;
            else
                EXPECT_NE(block.find(cp932_to_utf8("負け")), std::string::npos) << block;
        }
}
