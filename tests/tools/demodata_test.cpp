// The demo data set: a game folder whose list file, archives and labels the
// game's own readers accept, with pictures of the listed sizes, sounds,
// music and the markers of content set A; a second build writes nothing.
#include "test_paths.h"
#include "flow/para2.h"
#include "tools/lib/demodata.h"

#include "app/boot_services.h"
#include "app/file_io.h"
#include "app/filectrl.h"
#include "app/mem_tag.h"
#include "app/texfile.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

TEST(DemoData, BuildsAFolderTheGameReadsAndRebuildsNothing)
{
    TempDir dir;
    demo_report report;
    std::string error;
    ASSERT_TRUE(demodata_build(dir.path(), TAV_SOURCE_DIR, report, error)) << error;
    EXPECT_GT(report.written, 20);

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
    EXPECT_EQ(again.kept, report.written);
}

TEST(DemoData, MissingEffectSourceIsAnError)
{
    TempDir dir;
    demo_report report;
    std::string error;
    EXPECT_FALSE(demodata_build(dir / "game", dir.path(), report, error));
    EXPECT_NE(error.find("DID_BIC_FX"), std::string::npos) << error;
}
