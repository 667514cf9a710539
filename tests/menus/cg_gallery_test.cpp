// The gallery's seen state (shown pictures, the played byte, slot 9 read
// as slot 0), selectable entries without a save record, and the page steps
// that wrap inside a mode while each mode keeps its page.
#include "menus/cg_gallery.h"

#include "app/boot_services.h"
#include "app/file_io.h"
#include "app/gameflag.h"
#include "app/sys_file.h"
#include "flow/save.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

class CgGalleryTest : public ::testing::Test {
protected:
    TempDir dir;
    char cwd[4096] = {};
    uint32_t flags0[2] = {};
    void SetUp() override
    {
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        game_folder_set("");
        fileok_init();
        std::memset(sys_file.cg_seen, 0, sizeof sys_file.cg_seen);
        flags0[0] = add_flags[0];
        flags0[1] = add_flags[1];
        add_flags[0] = 1;
        add_flags[1] = 0;
        save_ptr_clear();  // the gallery runs without a record
        cgmode_list_set();
    }
    void TearDown() override
    {
        add_flags[0] = flags0[0];
        add_flags[1] = flags0[1];
        ASSERT_EQ(chdir(cwd), 0);
    }
};

}  // namespace

TEST_F(CgGalleryTest, SeenCountsShownPicturesOrTheWholeRowOncePlayed)
{
    EXPECT_EQ(cg_row_count(3, 0), 2);
    EXPECT_EQ(cg_row_count(3, 9), 1);
    EXPECT_EQ(cg_row_count(99, 0), 0);
    EXPECT_EQ(cg_row_pic(3, 0, 1), std::string("CID_CG_C03_0_2"));
    EXPECT_EQ(cg_row_pic(3, 0, 2), nullptr);
    const struct {
        const char* what;
        const char* shown;  // a label in the shown-pictures list, or null
        int played_chr, played_slot;
        int chr, slot, seen;
    } cases[] = {
        {"nothing shown", nullptr, -1, 0, 3, 0, 0},
        {"one of two shown", "CID_CG_C03_0_2", -1, 0, 3, 0, 1},
        {"slot 9 reads slot 0", "CID_CG_C03_0_1", -1, 0, 3, 9, 1},
        {"played row counts whole", nullptr, 3, 0, 3, 0, 2},
        {"played slot 0 covers slot 9", nullptr, 3, 0, 3, 9, 2},
        {"played slot 1 is not slot 0", nullptr, 3, 1, 3, 0, 0},
        {"no row", nullptr, 99, 0, 99, 0, 0},
    };
    for (const auto& c : cases) {
        std::remove("TAV_FILE.SAV");  // no list an earlier case saved is read back
        fileok_init();
        std::memset(sys_file.cg_seen, 0, sizeof sys_file.cg_seen);
        if (c.shown)
            fileok_add(c.shown);
        if (c.played_chr >= 0)
            sys_file.cg_seen[c.played_chr][c.played_slot] = 1;
        EXPECT_EQ(cg_row_seen(c.chr, c.slot), c.seen) << c.what;
    }
}

TEST_F(CgGalleryTest, EndingsAndScenesAreSelectableOnlyOnceSeenButtonsAlways)
{
    cg_entry ending{0, CG_ENDING_A, 3, 6, 38, 2, "CID_CGMODE_ENDING_A"};
    cg_entry exit{0, CG_EXIT, 6, 0, 0, 0, "CID_CGMODE_EXIT"};
    EXPECT_FALSE(cg_entry_selectable(ending));
    EXPECT_TRUE(cg_entry_selectable(exit));
    sys_file.cg_seen[38][2] = 1;
    EXPECT_TRUE(cg_entry_selectable(ending));
}

TEST_F(CgGalleryTest, PagesWrapInsideTheModeAndEachModeKeepsItsPage)
{
    ASSERT_NE(cg_case, nullptr);
    EXPECT_EQ(cg_mode, 0);
    const int first = cg_case->first_page[0];
    EXPECT_EQ(cg_page_step(1), first);   // one picture page: wraps onto itself
    EXPECT_EQ(cg_page_step(-1), first);
    cg_mode_switch();
    EXPECT_EQ(cg_mode, 1);
    EXPECT_EQ(cg_page, cg_case->first_page[1]);
    cg_mode_switch();
    EXPECT_EQ(cg_page, first);
    // Only set B: its own music.
    add_flags[0] = 0;
    add_flags[1] = 1;
    cgmode_list_set();
    EXPECT_STREQ(cg_case->music, "tav_cgview2.ogg");
}
