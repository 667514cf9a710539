// The gallery's seen state (shown pictures, the played byte, slot 9 read
// as slot 0), selectable entries without a save record, and the page steps
// that wrap inside a mode while each mode keeps its page, and each content
// case's page table with its buttons and endings.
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
#include <utility>
#include <vector>

namespace {

// Each test runs inside its own temporary folder, so the seen list it saves by relative name stays
// out of the working directory.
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
        // add_flags is global, so the old values are kept here and put back in TearDown for
        // whichever test runs next.
        flags0[0] = add_flags[0];
        flags0[1] = add_flags[1];
        add_flags[0] = 1;
        add_flags[1] = 0;
        save_ptr_clear();  // the gallery runs without a record
        // Has to follow the flags, because they decide which content case becomes cg_case.
        cgmode_list_set();
    }
    void TearDown() override
    {
        add_flags[0] = flags0[0];
        add_flags[1] = flags0[1];
        // Leaves the temporary folder before the dir member is destroyed.
        ASSERT_EQ(chdir(cwd), 0);
    }
};

}  // namespace

TEST_F(CgGalleryTest, SeenCountsShownPicturesOrTheWholeRowOncePlayed)
{
    EXPECT_EQ(cg_row_count(3, 0), 2);
    EXPECT_EQ(cg_row_count(3, 9), 1);
    EXPECT_EQ(cg_row_count(99, 0), 0);
    // The index counts from 0 while the labels count from 1, so index 1 is the label ending in 2
    // and index 2 is already past the row.
    EXPECT_EQ(cg_row_pic(3, 0, 1), std::string("CID_CG_C03_0_2"));
    EXPECT_EQ(cg_row_pic(3, 0, 2), nullptr);
    // Slot 9 has one picture of its own, but its seen count is taken from slot 0. Once slot 0 was
    // played, slot 9 therefore reports 2. For character 99 the played byte is set, yet the result
    // stays 0 because there is no row to count.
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
        // Runs after the file is removed so that the list in memory starts empty again; otherwise
        // a picture from the previous case would still count.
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
    // The fields run index, kind, column, row, then the character and slot looked up in cg_seen,
    // here 38 and 2. Setting that one byte is what unlocks the ending.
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
    // The steps below assume exactly two picture pages; with another count the wrap would come
    // elsewhere.
    ASSERT_EQ(cg_case->page_count[0], 2);
    EXPECT_EQ(cg_page_step(1), first + 1);
    EXPECT_EQ(cg_page_step(1), first);  // wraps inside the picture pages
    EXPECT_EQ(cg_page_step(-1), first + 1);
    cg_mode_switch();
    EXPECT_EQ(cg_mode, 1);
    EXPECT_EQ(cg_page, cg_case->first_page[1]);
    EXPECT_EQ(cg_page_step(1), cg_case->first_page[1]);  // one scene page: wraps onto itself
    cg_mode_switch();
    // The last step back left the picture mode on its second page, and the round trip through the
    // scene mode must return there rather than to the first.
    EXPECT_EQ(cg_page, first + 1);
    // Only set B: its own music.
    add_flags[0] = 0;
    add_flags[1] = 1;
    // Changing the flags alone does not switch the case; the list has to be set again.
    cgmode_list_set();
    EXPECT_STREQ(cg_case->music, "tav_cgview2.ogg");
}

TEST_F(CgGalleryTest, EachCaseHasItsPagesWithTheButtonsOnRowZeroAndItsEndings)
{
    const struct {
        int a, b;
        int pages[2];  // picture and scene pages
        // Each ending appears only when its set is on. With both sets on, they share row 5 of the
        // second scene page.
        std::vector<std::pair<int, int>> ending_a, ending_b;  // (column, row) on the last scene page
    } cases[] = {
        {1, 0, {2, 1}, {{3, 6}}, {}},
        {0, 0, {2, 1}, {{3, 6}}, {}},
        {0, 1, {2, 1}, {}, {{0, 6}}},
        {1, 1, {2, 2}, {{3, 5}}, {{4, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "sets " << c.a << c.b);
        add_flags[0] = uint32_t(c.a);
        add_flags[1] = uint32_t(c.b);
        cgmode_list_set();
        ASSERT_NE(cg_case, nullptr);
        EXPECT_EQ(cg_case->page_count[0], c.pages[0]);
        EXPECT_EQ(cg_case->page_count[1], c.pages[1]);
        // The loop uses c.pages to tell picture pages from scene pages, so a differing total ends
        // the test here.
        ASSERT_EQ(cg_case->pages, c.pages[0] + c.pages[1]);
        int index = 0;
        for (int p = 0; p < cg_case->pages; ++p) {
            SCOPED_TRACE(p);
            const cg_page_row& page = cg_case->page[p];
            EXPECT_EQ(page.first, index) << "the pages lie one after the other in the table";
            index += page.count;
            // Picture pages come first in the table. With pages {2, 1}, p 0 and 1 are mode 0 and p
            // 2 is mode 1.
            const int mode = p < c.pages[0] ? 0 : 1;
            // A mode with a single page has nowhere to turn to, so it must carry no previous or
            // next button.
            const bool paged = c.pages[mode] > 1;
            // Indexed by entry kind, so a kind numbered 9 or higher needs a larger array.
            std::vector<std::pair<int, int>> at[9];
            for (int i = 0; i < page.count; ++i) {
                const cg_entry& e = cg_case->entry[page.first + i];
                // The index is the position in the whole table, not within the page.
                EXPECT_EQ(e.index, page.first + i);
                at[e.kind].push_back({e.column, e.row});
            }
            if (paged) {
                EXPECT_EQ(at[CG_PREV], (std::vector<std::pair<int, int>>{{3, 0}}));
                EXPECT_EQ(at[CG_NEXT], (std::vector<std::pair<int, int>>{{4, 0}}));
            } else {
                EXPECT_TRUE(at[CG_PREV].empty());
                EXPECT_TRUE(at[CG_NEXT].empty());
            }
            EXPECT_EQ(at[CG_MODE], (std::vector<std::pair<int, int>>{{5, 0}}));
            EXPECT_EQ(at[CG_EXIT], (std::vector<std::pair<int, int>>{{6, 0}}));
            const bool last = p == cg_case->pages - 1;
            // A named empty vector is needed because a conditional expression cannot take a bare
            // {} as a branch.
            const std::vector<std::pair<int, int>> none;
            EXPECT_EQ(at[CG_ENDING_A], last ? c.ending_a : none);
            EXPECT_EQ(at[CG_ENDING_B], last ? c.ending_b : none);
        }
    }
    // Ending B has its row: selectable once its roll was seen.
    const cg_entry ending_b{0, CG_ENDING_B, 0, 6, 213, 2, "CID_CGMODE_ENDING_B"};
    EXPECT_FALSE(cg_entry_selectable(ending_b));
    sys_file.cg_seen[213][2] = 1;
    EXPECT_TRUE(cg_entry_selectable(ending_b));
}
