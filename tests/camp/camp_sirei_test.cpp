// The seal slots page and its seal choice panel: the seal tables, the bond
// lock, the resistances, the candidate lists per slot and filter, buying
// with yes and no, and putting a bought seal back into its slot.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "camp/camp_links.h"
#include "camp/camp_sirei.h"
#include "camp/camp_sirei_tbl.h"
#include "camp_fixture.h"
#include "flow/chr_rec.h"
#include "flow/gameflag_rec.h"

namespace {

// Candidate rows as a flat list of ids for a slot.
std::vector<int> cand_row(int slot)
{
    // Starts null so that an empty row, as slot 5 gives, still forms a valid empty range when the
    // vector is built from it.
    const int* ids = nullptr;
    const int n = seal_cand_row(slot, &ids);
    return std::vector<int>(ids, ids + n);
}

// Searches the candidate rows of slots 0 to SEAL_SLOTS - 1 in turn, so false means that no slot
// offers the seal.
bool listed_anywhere(int id)
{
    for (int s = 0; s < SEAL_SLOTS; ++s)
        for (int v : cand_row(s))
            if (v == id)
                return true;
    return false;
}

}  // namespace

TEST(SealTables, NamesGroupsAndPrices)
{
    EXPECT_STREQ(seal_name(0), "未装備");
    EXPECT_STREQ(seal_name(92), "字牌を捨てるとＮＰを５増やす");
    EXPECT_STREQ(seal_name(48), "捨て牌が索子牌の数分ＮＰ獲得量１０％増加");
    EXPECT_STREQ(seal_name(138), "捨て牌の数分ツモ切りガード４％増加");
    EXPECT_STREQ(seal_name(-1), "");
    EXPECT_STREQ(seal_name(139), "");
    // The longest name is measured through seal_name_bytes over the whole id range 0 to SEAL_COUNT
    // - 1, and the result must stay within 48.
    int longest = 0;
    for (int id = 0; id < SEAL_COUNT; ++id)
        longest = std::max(longest, seal_name_bytes(id));
    EXPECT_LE(longest, 48);

    // Group 4 is the answer for an id in no group: the empty seal 0, seal 13, and the out-of-range
    // ids -1 and 139. Being in no group does not mean having no price, as 13 still costs 600 QP.
    const struct {
        int id, group, ember, qp;
    } cases[] = {
        {0, 4, 0, 0},       {1, 3, 0, 200},     {2, 3, 300, 3000},  {5, 3, 0, 600},
        {16, 3, 1000, 5000}, {29, 0, 200, 0},   {31, 0, 200, 0},    {36, 0, 500, 0},
        {45, 0, 300, 0},    {66, 0, 300, 0},    {87, 0, 1000, 0},   {108, 0, 300, 0},
        {111, 3, 300, 2000}, {116, 3, 500, 2000}, {117, 1, 2000, 5000}, {123, 1, 2000, 5000},
        {124, 2, 4000, 8000}, {134, 2, 4000, 8000}, {135, 3, 0, 600}, {136, 3, 1000, 5000},
        {13, 4, 0, 600},    {-1, 4, 0, 0},      {139, 4, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sirusi_group_get(c.id), c.group) << c.id;
        const seal_price p = seal_price_get(c.id);
        EXPECT_EQ(p.ember, c.ember) << c.id;
        EXPECT_EQ(p.qp, c.qp) << c.id;
    }
    // The check returns the group asked about when the seal is listed under it, else -1. Seal 117
    // has group 1 as its own but passes for group 2 as well, so membership is wider than
    // sirusi_group_get tells.
    EXPECT_EQ(sirusi_group_chk(117, 2), 2);
    EXPECT_EQ(sirusi_group_chk(117, 3), -1);

    // The group rows overlap, 117 being in both 1 and 2, so these sizes must not be added up to
    // count distinct seals.
    const int sizes[] = {72, 7, 14, 42};
    for (int g = 0; g < SEAL_GROUPS; ++g) {
        const int* ids = nullptr;
        EXPECT_EQ(seal_group_row(g, &ids), sizes[g]) << g;
    }
    EXPECT_EQ(cand_row(0).size(), 33u);
    EXPECT_EQ(cand_row(4).size(), 39u);
    EXPECT_TRUE(cand_row(5).empty());

    // Never offered, though named and priced.
    for (int id : {13, 24, 47, 68, 89, 110})
        EXPECT_FALSE(listed_anywhere(id)) << id;
    // Every offered seal costs something.
    for (int s = 0; s < SEAL_SLOTS; ++s)
        for (int id : cand_row(s)) {
            // Either price may be 0 alone, as seal 29 costs embers only and seal 1 QP only, so the
            // sum is what has to be above 0.
            const seal_price p = seal_price_get(id);
            EXPECT_GT(p.ember + p.qp, 0) << id;
        }
}

// Fixture for the page and its panel. The panel keeps its filter and first row after it closes, so
// SetUp resets it to keep one test's choices out of the next.
class CampSireiTest : public CampTest {
protected:
    void SetUp() override
    {
        CampTest::SetUp();
        sirusi_reset();
    }
    chr_rec* rec(int id) { return chr_rec_get(id); }
    // Companions 3 (bond 9) and 38 (bond 10), the page on character `shown`.
    void open_page(int shown)
    {
        // Ownership and bonds are in place before the camp opens, and the selected character
        // before the switch to the page, which takes its character and lock from them. The helper
        // returns void because the ASSERT macros need that.
        own({3, 38});
        rec(3)->bond_lv = 9;
        rec(38)->bond_lv = 10;
        open_camp();
        camp_work->selected = shown;
        camp_work->chosen = shown;
        camp_page_set(CAMP_SIREI);
        ASSERT_EQ(camp_sirei_shown(), shown);
    }
    // Opens the panel on slot k of the selected character.
    void open_panel(int k)
    {
        // The click only moves the page to step 100; the panel itself is open one frame later.
        click(camp_sirei_slots(), k);
        ASSERT_EQ(camp_sirei_step(), 100);
        frame();
        ASSERT_TRUE(sirusi_is_open());
    }
    int row_of(int seal)
    {
        for (int r = 0; r < SIRUSI_ROWS; ++r)
            if (sirusi_cand(sirusi_first() + r) == seal)
                return r;
        return -1;
    }
};

TEST_F(CampSireiTest, SlotsLockBelowBondTenAndOpenAtTen)
{
    // Bond 9 is one short of the limit, so this covers the locked side of the boundary and
    // character 38, at bond 10, the open side.
    open_page(3);
    EXPECT_TRUE(camp_sirei_locked());
    ASSERT_NE(camp_sirei_slots(), nullptr);
    EXPECT_EQ(camp_sirei_slots()->active, 0u);
    // A locked slot cannot be hovered: the click reaches no slot.
    int x = 0, y = 0;
    ASSERT_TRUE(centre(camp_sirei_slots(), 0, x, y));
    point(x, y);
    frame(BTN_DECIDE);
    EXPECT_EQ(camp_sirei_step(), 0);
    EXPECT_FALSE(sirusi_is_open());

    // The page is left and entered again so that it takes up 38 and works out the lock afresh.
    camp_page_set(CAMP_PART);
    camp_work->selected = camp_work->chosen = 38;
    camp_page_set(CAMP_SIREI);
    EXPECT_FALSE(camp_sirei_locked());
    EXPECT_EQ(camp_sirei_slots()->active, 1u);
    EXPECT_STREQ(camp_sirei_slot_text(0), "未装備");
    open_panel(2);
    // Cancel takes two frames: the first puts the page at step 103, the second closes the panel
    // and returns to step 0.
    frame(BTN_CANCEL);
    EXPECT_EQ(camp_sirei_step(), 103);
    frame();
    EXPECT_EQ(camp_sirei_step(), 0);
    EXPECT_FALSE(sirusi_is_open());
}

TEST_F(CampSireiTest, ResistancesAreOneHundredLessTheLandingChance)
{
    chr_rec r;
    // Clearing the record leaves every bonus not set below at 0, which is why type 137 is expected
    // to show no resistance.
    std::memset(&r, 0, sizeof r);
    r.chr_id = 3;
    r.bonus[3] = 40;   // poison resistance: lands 60
    r.bonus[4] = -20;  // a burn weakness: lands 120, shown as 0
    r.bonus[55] = 25;  // NP gain down: lands 75
    r.bonus[56] = 100; // NP drain: lands 0
    int out[SIREI_RESISTS];
    camp_sirei_resist(r, out);
    const struct {
        int type, want;
    } cases[] = {{135, 40}, {136, 0}, {137, 0}, {128, 25}, {125, 100}};
    for (const auto& c : cases) {
        // The place of a type is looked up in sirei_resist_type, so the test does not depend on
        // the table's order. The assertion after the loop keeps a missing type from reading past
        // the end of out.
        int k = 0;
        while (k < SIREI_RESISTS && sirei_resist_type[k] != c.type)
            ++k;
        ASSERT_LT(k, SIREI_RESISTS);
        EXPECT_EQ(out[k], c.want) << c.type;
    }
}

TEST_F(CampSireiTest, CandidateListsBySlotAndFilter)
{
    open_page(38);
    // Filter 4 is the whole list, and -1 is the seal read from an empty one. Slot 0 splits
    // cleanly, 18 + 15 = 33. Slot 4 does not: filters 1, 2 and 3 hold 7 + 14 + 21 = 42 against 39
    // in all, because 117 to 119 count under both 1 and 2.
    const struct {
        int slot, filter, count, first_seal;
    } cases[] = {
        {0, 4, 33, 29}, {0, 0, 18, 29}, {0, 1, 0, -1}, {0, 3, 15, 27},
        {4, 4, 39, 117}, {4, 1, 7, 117}, {4, 2, 14, 117}, {4, 0, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " filter " << c.filter);
        sirusi_target_set(c.slot, 38);
        sirusi_filter_set(c.filter);
        sirusi_open();
        EXPECT_EQ(sirusi_count(), c.count);
        EXPECT_EQ(sirusi_cand(0), c.first_seal);
        // Seals 117..119 show on group 1's background in filters 1 and 2.
        hit_mas* rows = sirusi_rows();
        ASSERT_NE(rows, nullptr);
        int shown = 0;
        // Rows past the end of the list are out of use, so an empty filter leaves none in use and
        // a long one fills them all.
        for (int i = 0; i < rows->count; ++i)
            shown += rows->items[i].in_use ? 1 : 0;
        EXPECT_EQ(shown, std::min(c.count, SIRUSI_ROWS));
        if (c.slot == 4 && c.count > 0) {
            // This holds under filter 2 too: the seal keeps its own group whatever filter lists
            // it.
            EXPECT_EQ(sirusi_group_get(sirusi_cand(0)), 1);
        }
        sirusi_close();
    }
}

TEST_F(CampSireiTest, BuyingWithYesTakesBothPricesAndEquipsAtOnce)
{
    open_page(38);
    save_rec->ember = 2000;  // seal 117: 2000 embers and 5000 QP
    save_rec->qp = 5000;
    open_panel(4);
    ASSERT_EQ(sirusi_cand(0), 117);
    // Hovering the row previews the price: exactly enough leaves 0.
    int x = 0, y = 0;
    ASSERT_TRUE(centre(sirusi_rows(), 0, x, y));
    point(x, y);
    frame();
    // The first argument picks the currency, 0 for embers and 1 for QP; the second picks the
    // amount held (1) or what would be left after buying (2).
    EXPECT_EQ(sirusi_money(0, 1), 2000);
    EXPECT_EQ(sirusi_money(0, 2), 0);
    EXPECT_EQ(sirusi_money(1, 2), 0);
    // Row status is 0 for a seal not bought for this slot, 1 for the one in the slot and 2 for one
    // bought but not in it.
    EXPECT_EQ(sirusi_row_status(0), 0);
    EXPECT_EQ(std::string(sirusi_row_text(0)).find("必要な種火"), 0u);

    // The click leads to step 1 and the box appears a frame later. Answer 1 is yes: the payment,
    // the purchase and the equipping are all done in the frame that takes it, before the panel
    // returns to step 0.
    click(sirusi_rows(), 0);
    EXPECT_EQ(sirusi_step(), 1);
    frame();
    ASSERT_NE(yesno_box, nullptr);
    yesno_box->hovered = 1;
    frame(BTN_DECIDE);
    EXPECT_EQ(sirusi_step(), 3);
    chr_rec* r = rec(38);
    EXPECT_EQ(save_rec->ember, 0u);
    EXPECT_EQ(save_rec->qp, 0u);
    // Purchases are kept as one bit per slot: slot 4 gives 1 << 4 = 16, so bit 0, asked about
    // below for slot 0, stays clear.
    EXPECT_EQ(r->seal_bought[117], 1u << 4);
    EXPECT_EQ(r->equip_kouka[4], 117);
    EXPECT_STREQ(camp_sirei_slot_text(4), seal_name(117));
    frame();
    EXPECT_EQ(sirusi_step(), 0);
    EXPECT_EQ(sirusi_row_status(0), 1);
    EXPECT_STREQ(sirusi_row_text(0), "装備中");

    // Bought for slot 4 of 38 only.
    sirusi_target_set(0, 38);
    EXPECT_EQ(sirusi_bought_chk(117), 0);
    sirusi_target_set(4, 3);
    EXPECT_EQ(sirusi_bought_chk(117), 0);
    sirusi_target_set(4, 38);
    EXPECT_EQ(sirusi_bought_chk(117), 1);
    EXPECT_EQ(rec(3)->seal_bought[117], 0u);
}

TEST_F(CampSireiTest, TooLittleMoneyOrNoChangesNothing)
{
    open_page(38);
    // One ember short with QP to spare: plenty of one currency does not make up for the other.
    save_rec->ember = 1999;
    save_rec->qp = 1'000'000;
    open_panel(4);
    int x = 0, y = 0;
    ASSERT_TRUE(centre(sirusi_rows(), 0, x, y));
    point(x, y);
    frame();
    // Cleared after the hover, so that the sound read below comes from the refused click.
    camp_se_reset();
    frame(BTN_DECIDE);  // 117: 2000 embers
    EXPECT_EQ(camp_se_last, 2);
    EXPECT_EQ(sirusi_step(), 0);
    // The box comes a frame after an accepted click, so its absence can be judged only after this
    // frame.
    frame();
    EXPECT_EQ(yesno_box, nullptr);

    save_rec->ember = 2000;
    click(sirusi_rows(), 0);
    frame();
    ASSERT_NE(yesno_box, nullptr);
    // Answer 0 is no, and the money, the purchase bit and the slot must all stay as they were.
    yesno_box->hovered = 0;
    frame(BTN_DECIDE);
    frame();
    EXPECT_EQ(save_rec->ember, 2000u);
    EXPECT_EQ(save_rec->qp, 1'000'000u);
    EXPECT_EQ(rec(38)->seal_bought[117], 0u);
    EXPECT_EQ(rec(38)->equip_kouka[4], 0);
}

TEST_F(CampSireiTest, ABoughtSealGoesBackForFreeAndReadsEquippedAtOnce)
{
    open_page(38);
    chr_rec* r = rec(38);
    r->seal_bought[118] = 1u << 4;
    r->seal_bought[117] = 1u << 4;
    r->equip_kouka[4] = 117;
    // With both currencies at 0, putting 118 in can succeed only if nothing is charged for it.
    save_rec->ember = save_rec->qp = 0;
    open_panel(4);
    EXPECT_EQ(sirusi_row_status(0), 1);  // 117 in the slot
    EXPECT_EQ(sirusi_row_status(1), 2);  // 118 bought
    EXPECT_STREQ(sirusi_row_text(1), "変更可能");
    camp_se_reset();
    // A bought seal goes into the slot within the click itself, with no yes/no box, and the seal
    // it replaces falls back from status 1 to 2.
    click(sirusi_rows(), 1);
    EXPECT_EQ(camp_se_last, 0);
    EXPECT_EQ(r->equip_kouka[4], 118);
    EXPECT_EQ(sirusi_row_status(1), 1);
    EXPECT_EQ(sirusi_row_status(0), 2);
    EXPECT_STREQ(camp_sirei_slot_text(4), seal_name(118));
    EXPECT_EQ(save_rec->ember, 0u);
}

TEST_F(CampSireiTest, KeysStepTheFilterTabsAndStopAtTheEnds)
{
    open_page(38);
    open_panel(4);
    g_KeyInputMode = 1;
    // Tabs in order: all (4), groups 0, 1, 2, 3.
    const struct {
        uint32_t key;
        int filter, count;
    } steps[] = {
        {0x100000, 4, 39},  // left of the first tab: stays
        {0x200000, 0, 0},   {0x200000, 1, 7}, {0x200000, 2, 14}, {0x200000, 3, 21},
        {0x200000, 3, 21},  // right of the last: stays
        {0x100000, 2, 14},
    };
    for (const auto& s : steps) {
        // The key is set for a single frame and then cleared, so one entry of the table makes one
        // step.
        g_BtnRepeat = s.key;
        frame();
        g_BtnRepeat = 0;
        EXPECT_EQ(sirusi_filter(), s.filter);
        EXPECT_EQ(sirusi_count(), s.count);
    }
    // The input mode is a global, so it is put back for the tests that use the pointer.
    g_KeyInputMode = 0;
}

TEST_F(CampSireiTest, HoveringAFaceShowsItAndMovingOffShowsTheSelectedAgain)
{
    open_page(38);
    EXPECT_FALSE(camp_sirei_locked());
    int x = 0, y = 0;
    ASSERT_TRUE(centre(camp_work->list_group, 3, x, y));
    point(x, y);
    frame();
    EXPECT_EQ(camp_sirei_shown(), 3);
    EXPECT_TRUE(camp_sirei_locked());  // 3 is at bond 9
    // Off the faces, the page falls back to the selected character, which hovering never changed;
    // the lock follows the character shown.
    point(1200, 700);
    frame();
    EXPECT_EQ(camp_sirei_shown(), 38);
    EXPECT_FALSE(camp_sirei_locked());
    EXPECT_EQ(camp_work->selected, 38);
}

TEST_F(CampSireiTest, WarsModeListsTheWarsCharacterAlone)
{
    own({3, 38});
    rec(38)->bond_lv = 10;
    open_camp();
    save_rec->wars_chr = 38;
    // The flag is needed only while the page is entered, when the list is built. It is cleared
    // before the checks, and the list and selection stay on 38 although 3 is owned as well.
    wars_mode_flag = 1;
    camp_page_set(CAMP_SIREI);
    wars_mode_flag = 0;
    EXPECT_EQ(camp_work->chr_count, 1);
    EXPECT_EQ(camp_work->chr_list[0], 38);
    EXPECT_EQ(camp_work->selected, 38);
    EXPECT_EQ(camp_sirei_shown(), 38);
    EXPECT_FALSE(camp_sirei_locked());
}

TEST_F(CampSireiTest, TheFirstRowIsRememberedPerFilterAndKeptInRange)
{
    open_page(38);
    open_panel(4);  // 39 seals: positions 0..30
    // The order matters, as the last entry relies on row 12 having been stored for filter 4 before
    // the visit to filter 1. A scroll of -1 means none is made.
    const struct {
        int filter, scroll, first;
    } steps[] = {
        {4, 30, 30},  // the last position
        {4, 31, 30},  // one past: the last
        {4, 40, 0},   // further past: the top
        {4, 12, 12},
        {1, 3, 0},    // 7 seals: one position
        {4, -1, 12},  // back to all: its remembered row (no scroll)
    };
    for (const auto& s : steps) {
        // The filter is set only when it changes, so the first four entries test scrolling alone.
        if (sirusi_filter() != s.filter)
            sirusi_filter_set(s.filter);
        if (s.scroll >= 0)
            sirusi_scroll_to(s.scroll);
        EXPECT_EQ(sirusi_first(), s.first) << s.filter << " " << s.scroll;
        EXPECT_EQ(sirusi_cand(sirusi_first()), sirusi_cand(s.first));
    }
    // Closing and opening again keeps the filter and its row.
    frame(BTN_CANCEL);
    // Lets the page finish closing the panel and get back to step 0 before the slot is clicked
    // again.
    frame();
    open_panel(4);
    EXPECT_EQ(sirusi_filter(), 4);
    EXPECT_EQ(sirusi_first(), 12);
}
