// Equipment items on a master file of our own: prices, names and the
// description of enhanced items, stat texts, equipping with the linked
// characters' shared slots, comparison and the inventory lists; and the
// skill description texts.
#include "flow/item.h"

#include "flow/content.h"
#include "flow/para2.h"
#include "flow/save.h"
#include "flow/waza_text.h"
#include "tools/lib/para2_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Loads a small master image built in memory, then runs the item, equipment and skill text
// functions on its known rows. Tests start from a zeroed record behind save_rec, which they fill
// directly and the tested functions read and change. An item id is either a row number, which may
// also carry the wearer from bit 12 and the slot from bit 24, or ITEM_FORGED with a serial that is
// matched to an entry in save_rec->plus. Expected results follow from the rows in SetUp, so
// changing a row there means working out the tests that use it again.
class ItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        para2_writer w(256, 64, 64);
        // Rows 1 and 8 share type, rank and kind, so both cost 520, while their stats differ only
        // in kind 4, 300 against 500. The comparison test and the price tie in the sorted list
        // both rely on this.
        w.item(1).name("剣").type(6).rank(2).kind(3).stat(0, 2).stat(4, 300).waza(0, 5).waza(2, 7);
        w.item(2).name("細剣").type(2).rank(3).kind(1).price(777).stat(4, 200).stat(1, 1);
        w.item(3).name("石").type(0).rank(10).kind(16);
        w.item(4).name("宝玉").type(0).rank(1).kind(18).sell(9);
        w.item(5).name("服").type(15).rank(1).kind(5).extra(1, 7);
        w.item(6).name("鎧").type(16).rank(1).kind(5).extra(16, 7);
        w.item(7).name("盾").type(14).rank(0).kind(2).extra(0, 7);
        w.item(8).name("重い剣").type(6).rank(2).kind(3).stat(0, 2).stat(4, 500);
        w.item(9).name("変な剣").type(6).rank(12).kind(3);
        w.item(10).name("腕輪").type(18).rank(1).kind(4).stat(4, 100);
        w.item(11).name("王の剣").type(6).rank(10).kind(17);  // 1,300,000
        w.item(12).name("将の剣").type(6).rank(10).kind(16);  // 1,040,000
        w.item(13).name("兵の剣").type(6).rank(9).kind(17);   //   780,000
        w.waza(3).name("技").kind(2)
            .level(0).desc("ab＃ＮＰ増加＃c増える").line(1, 124, 0, 3).line(4, 124, 0, 5);
        // Naming skill 3 again adds further levels to the same skill, so level 0 from above stays
        // in place.
        w.waza(3).level(1).desc("ＮＰ＃ＮＰ増加＃ＵＰ").line(0, 124, 0, 120);
        w.waza(3).level(2).desc("x＃ほか＃yです");
        w.waza(3).level(3).desc("あいうえおかきくけこさしすせそたちつてと");
        w.waza(3).level(4).desc("あいうえお＃ＮＰ増加");
        const bytes_t image = w.build();
        std::string err;
        ASSERT_TRUE(para2_load_buffer(image.data(), image.size(), err)) << err;
        save_slot_no = -1;
        // The record has to be set up before the memset, which writes through save_rec. Zeroing it
        // leaves empty slots, no owned pieces and an item_plus_cnt of 0, from which forge counts
        // up.
        save_ptr_set();
        std::memset(save_rec, 0, sizeof *save_rec);
    }
    void TearDown() override { save_ptr_clear(); }
    // Appends an enhanced item to the record: serial is the number an ITEM_FORGED id carries, row
    // the master row it is based on, grade its step. The entry is reset first, so its owner is 0
    // until a test or an equip call sets it. It gets two stat pairs, kind 4 with 50 and kind 21
    // with 1. The index is not checked against the size of plus.
    void forge(uint32_t serial, uint32_t row, uint8_t grade)
    {
        item_plus& e = save_rec->plus[save_rec->item_plus_cnt++];
        e = item_plus{};
        e.serial = serial;
        e.row = row;
        e.grade = grade;
        e.pair[0] = 4;
        e.pair[1] = 50;
        e.pair[2] = 21;
        e.pair[3] = 1;
    }
};

}  // namespace

TEST_F(ItemTest, PricesAndSellValues)
{
    struct row {
        int row, price, sell;
    };
    // Without a sell value of its own a row sells for a fifth of its price, rounded down: 520
    // gives 104 and 777 gives 155. Row 2 names its price, which replaces the one worked out from
    // kind, rank and type. Row -1 gives 1 for both.
    const row rows[] = {
        {1, 400 * 130 / 100, 104},  // kind 3, rank 2, type 6
        {2, 777, 155},
        {3, 800000, 160000},        // kind 16, rank 10, type 0
        {4, 0, 9},                  // kind 18: no price, its own sell value
        {9, 0, 0},                  // a rank outside the steps
        {-1, 1, 1},
    };
    for (const row& r : rows) {
        EXPECT_EQ(item_price_row(r.row), r.price) << r.row;
        EXPECT_EQ(item_sell_row(r.row), r.sell) << r.row;
    }
    EXPECT_EQ(item_price_get(1 | (5u << 12) | (2u << 24)), 520) << "owner and slot bits do not count";

    // No entry with serial 7 exists yet, so the id is well formed but leads nowhere. Prices fall
    // back to 1, the type to 0, and the name and description to null, which callers must expect.
    const uint32_t lost = ITEM_FORGED | 7;
    EXPECT_EQ(item_price_get(lost), 1);
    EXPECT_EQ(item_sell_get(lost), 1);
    EXPECT_EQ(item_name_get(lost), nullptr);
    EXPECT_EQ(item_info_make(lost), nullptr);
    EXPECT_EQ(item_type_get(lost), 0);

    // Once the entry exists, the same id resolves to row 1. Grade 2 adds 20 percent to both
    // values: 520 becomes 624, and 104 becomes 124.8, cut to 124. The grade is also appended to
    // the name.
    forge(7, 1, 2);
    EXPECT_STREQ(item_name_get(lost), "剣＋２");
    EXPECT_EQ(item_price_get(lost), 520 * 120 / 100);
    EXPECT_EQ(item_sell_get(lost), 104 * 120 / 100);
    EXPECT_EQ(item_row_get(lost), 1);
    EXPECT_EQ(item_type_get(lost), 6);
    EXPECT_STREQ(item_name_get(2), "細剣");
}

TEST_F(ItemTest, DescriptionBlocks)
{
    const item_info* i = item_info_make(1);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->row, 1);
    EXPECT_EQ(i->price, 520);
    EXPECT_EQ(i->owner, 0);
    // Row 1 fills skill places 0 and 2 and leaves 1 empty. The description closes the gap, so
    // waza_cnt is 2 and the entries stand side by side.
    ASSERT_EQ(i->waza_cnt, 2);
    EXPECT_EQ(i->waza[0], 5);
    EXPECT_EQ(i->waza[1], 7);
    ASSERT_EQ(i->stat_cnt, 2);
    EXPECT_EQ(i->stat[0][0], 0);
    EXPECT_EQ(i->stat[1][0], 4);
    EXPECT_EQ(i->stat[1][1], 300);

    struct row {
        int item, pairs, kind;
    };
    // Selector 1 turns the extra value 7 into a stat pair of kind 21. Selectors 16 and 0 add no
    // pair although their rows hold the same value.
    const row extras[] = {{5, 1, 21}, {6, 0, 0}, {7, 0, 0}};  // selectors 1, 16 and 0
    for (const row& r : extras) {
        const item_info* e = item_info_make(uint32_t(r.item));
        ASSERT_EQ(e->stat_cnt, r.pairs) << r.item;
        if (r.pairs) {
            EXPECT_EQ(e->stat[0][0], r.kind);
            EXPECT_EQ(e->stat[0][1], 7);
        }
    }

    forge(3, 1, 2);
    // The id passed below has no owner bits, so the 16 in the description can only come from the
    // entry. The pairs set by forge appear in plus, apart from the base row's stats.
    save_rec->plus[0].owner = 16;
    const item_info* f = item_info_make(ITEM_FORGED | 3);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->owner, 16);
    EXPECT_EQ(f->plus_cnt, 2);
    EXPECT_EQ(f->plus[0][0], 4);
    EXPECT_EQ(f->plus[0][1], 50);
    EXPECT_EQ(f->plus[1][0], 21);
}

TEST_F(ItemTest, StatTexts)
{
    struct row {
        int kind, value;
        const char* want;
    };
    // The kind picks both wording and sign, so a positive 3 for kind 9 is shown as a reduction.
    // Kind 33 shows no number at all, and kinds 36 and -1 give an empty string rather than null.
    const row rows[] = {
        {1, 5, "テンパイ＋５"},          {4, 300, "点数＋３００"},        {6, 20, "チャージ力ｘ２０％"},
        {8, 3, "最大ＳＰｘ３％"},        {9, 3, "消費ＳＰ－３"},          {10, 15, "消費ＳＰ－１５％"},
        {12, 10, "鳴き麻痺攻撃＋１０％"}, {32, 4, "捨て牌毒＋４％"},       {30, 4, "捨て牌ＳＰ削り－４"},
        {21, 1, "裏ドラ＋１"},           {33, 9, "牌透視"},               {35, 1, "ポイント２倍"},
        {36, 1, ""},                     {-1, 1, ""},
    };
    for (const row& r : rows) {
        EXPECT_STREQ(item_stat_text(r.kind, r.value), r.want) << r.kind;
    }
}

TEST_F(ItemTest, EquippingMovesPiecesAndLinkedCharactersShareSlots)
{
    // Character 1 wears weapons 4 and 8 in slot 0 and clothing 16, 17.
    for (int id : {1, 250, 251, 252, 253})
        save_rec->chr[id].chr_id = id;
    // With two pieces of row 1 owned, equipping one moves it from item_own to item_equip, leaving
    // 1 and 1. Taking it off must bring back 2 and 0.
    save_rec->item_own[1] = 2;
    chr_rec& c = save_rec->chr[1];
    ASSERT_EQ(buki_equip_set(&c, 0, 1), 1);
    EXPECT_EQ(c.equip[0], 1u);
    EXPECT_EQ(save_rec->item_own[1], 1);
    EXPECT_EQ(save_rec->item_equip[1], 1);
    // Equipping works even though no piece of row 8 is owned, but then item_equip is not raised.
    // The old piece still goes back to the stock.
    ASSERT_EQ(buki_equip_set(&c, 0, 8), 1) << "the slot is emptied first";
    EXPECT_EQ(save_rec->item_own[1], 2);
    EXPECT_EQ(save_rec->item_equip[1], 0);
    EXPECT_EQ(save_rec->item_equip[8], 0) << "no piece of 8 was owned";
    // The result tells whether something was taken off: 1 for the filled slot, then 0 for the same
    // slot now empty.
    EXPECT_EQ(buki_equip_clear(&c, 0), 1);
    EXPECT_EQ(buki_equip_clear(&c, 0), 0);
    // Slot 4 is past the last slot, and a null character is refused as well; both return 0.
    EXPECT_EQ(buki_equip_set(&c, 4, 1), 0);
    EXPECT_EQ(buki_equip_set(nullptr, 0, 1), 0);

    // Slots 0, 2, 3 are one for all four linked characters; slot 1 for 250,
    // 251 and 253.
    chr_rec& a = save_rec->chr[250];
    buki_equip_set(&a, 0, 2);
    buki_equip_set(&a, 1, 7);
    for (int id = 251; id <= 253; ++id) {
        EXPECT_EQ(save_rec->chr[id].equip[0], 2u) << id;
    }
    EXPECT_EQ(save_rec->chr[251].equip[1], 7u);
    EXPECT_EQ(save_rec->chr[253].equip[1], 7u);
    EXPECT_EQ(save_rec->chr[252].equip[1], 0u);
    // Character 252 keeps slot 1 to itself in both directions: it did not receive the 7, and its
    // own 8 does not reach 250.
    buki_equip_set(&save_rec->chr[252], 1, 8);
    EXPECT_EQ(save_rec->chr[250].equip[1], 7u);

    // Forged items take their holder as owner and leave it when taken off.
    forge(9, 1, 1);
    // The owner lives in the entry, not in the id, so equipping and unequipping have to keep the
    // slot and the entry in step.
    buki_equip_set(&c, 0, ITEM_FORGED | 9);
    EXPECT_EQ(c.equip[0], ITEM_FORGED | 9);
    EXPECT_EQ(save_rec->plus[0].owner, 1u);
    buki_unequip_all(ITEM_FORGED | 9);
    EXPECT_EQ(c.equip[0], 0u);
    EXPECT_EQ(save_rec->plus[0].owner, 0u);
    // A plain item comes off only its owner's slot.
    buki_equip_set(&c, 2, 5);
    // The id spells out row 5, character 1 and slot 2, which tells the call where to take the
    // plain item off.
    buki_unequip_all(5 | (1u << 12) | (2u << 24));
    EXPECT_EQ(c.equip[2], 0u);
}

TEST_F(ItemTest, WhoMayWearWhat)
{
    // The weapon type is read from the table instead of being written out, so the rows below hold
    // for whatever type character 1 has there. It must be at least 1, as type 0 is handled
    // differently.
    const int t1 = buki_type_tbl[1][0][0];
    EXPECT_GE(t1, 1);
    struct row {
        int chr, slot, type, want;
    };
    const row rows[] = {
        {1, 0, t1, 1}, {1, 3, 18, 1}, {1, 3, 15, 0}, {1, 0, 0, 0}, {39, 0, t1, 0}, {40, 3, 18, 0},
        {1, 4, 18, 0}, {-3, 0, t1, 0}, {300, 0, t1, 0},
    };
    for (const row& r : rows) {
        // Type 0 is expected to pass this check whatever the row's want says. It is buki_equip_ok
        // that turns down item 3, which has type 0. The argument order here is character, type,
        // slot, while buki_equip_ok takes item, character, slot.
        EXPECT_EQ(buki_slot_type_ok(r.chr, r.type, r.slot), r.type == 0 ? 1 : r.want) << r.chr << " " << r.slot;
    }
    EXPECT_EQ(buki_equip_ok(10, 1, 3), 1) << "an accessory in slot 3";
    EXPECT_EQ(buki_equip_ok(10, 1, 0), 0);
    EXPECT_EQ(buki_equip_ok(3, 1, 0), 0) << "type 0 fits nowhere";
    EXPECT_EQ(buki_sub_ok(1), 1) << "character 1 has a second weapon";
    EXPECT_EQ(buki_sub_ok(4), 0);
    EXPECT_EQ(buki_sub_type_ok(1, 1), 1);
    EXPECT_EQ(buki_sub_type_ok(1, 0), 0);

    EXPECT_EQ(abi_bought_chk(17), 0);
    // Bought abilities are counted in item_count under other numbers: 17 reads entry 2, 27 reads
    // 61 and 36 reads 70. The count itself is returned, hence 3 for ability 27. Numbers 16 and 37
    // give 0.
    save_rec->item_count[2] = 1;
    save_rec->item_count[61] = 3;
    save_rec->item_count[70] = 1;
    EXPECT_EQ(abi_bought_chk(17), 1);
    EXPECT_EQ(abi_bought_chk(27), 3);
    EXPECT_EQ(abi_bought_chk(36), 1);
    EXPECT_EQ(abi_bought_chk(16), 0);
    EXPECT_EQ(abi_bought_chk(37), 0);
}

TEST_F(ItemTest, ComparingACandidateWithTheWornItem)
{
    chr_rec& c = save_rec->chr[1];
    c.chr_id = 1;
    struct row {
        uint32_t worn, candidate;
        int want;
    };
    // The result is 1 for better, 2 for worse, 3 for the same item and 0 for undecided. For worn 1
    // against candidate 2, kind 4 falls from 300 to 200, and each side has one kind the other
    // lacks (0 and 1). Those cancel out, so the shared kind decides and the result is 2.
    const row rows[] = {
        {0, 1, 1},   // an empty slot
        {1, 1, 3},   // the same item
        {1, 8, 1},   // the same kinds, one higher
        {8, 1, 2},   // one lower
        {1, 2, 2},   // one kind each of its own: 4 lower decides
        {2, 1, 1},
        {10, 2, 1},  // 4 higher and a kind of its own
        {10, 4, 0},  // nothing against the worn item's one kind: neither better nor worse
        {1, 10, 2},  // 4 lower, and the worn item has a kind of its own
        {7, 7, 3},
        {ITEM_FORGED | 2, 1, 1},  // a worn enhanced item without an entry
    };
    for (const row& r : rows) {
        c.equip[0] = r.worn;
        EXPECT_EQ(buki_cmp(r.candidate, 1, 0), r.want) << r.worn << " vs " << r.candidate;
    }
    c.equip[0] = 1;
    EXPECT_EQ(buki_cmp(ITEM_FORGED | 2, 1, 0), 0) << "a candidate without a description";
}

TEST_F(ItemTest, InventoryListAndItsSortedView)
{
    save_rec->chr[5].chr_id = 5;
    save_rec->chr[5].comp_c = 1;
    save_rec->chr[5].equip[3] = 10;
    save_rec->chr[2].chr_id = 2;
    save_rec->chr[2].equip[0] = 1;  // not counted: 2 is not a companion
    save_rec->item_own[1] = 2;
    save_rec->item_own[8] = 1;
    save_rec->item_own[10] = 1;
    save_rec->item_own[231] = 5;  // past the listed rows
    forge(4, 8, 1);
    forge(5, 1, 1);
    save_rec->plus[1].owner = 3;
    item_list_make();
    // The five entries are the piece worn by companion 5, the owned rows 1, 8 and 10 in row order,
    // and enhanced item 4. Enhanced item 5 has an owner and is left out, as is row 231.
    ASSERT_EQ(item_list.count, 5);
    EXPECT_EQ(item_list.ent[0].item_id, (3u << 24) | (5u << 12) | 10u);
    EXPECT_EQ(item_list.ent[0].owner, 5);
    EXPECT_EQ(item_list.ent[1].item_id, 1u);
    EXPECT_EQ(item_list.ent[1].count, 2);
    EXPECT_EQ(item_list.ent[1].sell, 104);
    EXPECT_EQ(item_list.ent[3].item_id, 10u);
    EXPECT_EQ(item_list.ent[4].item_id, ITEM_FORGED | 4);

    const int* w5 = buki_type_tbl[5][0];
    ASSERT_TRUE(w5[0] == 6 || w5[1] == 6 || w5[2] == 6) << "the demo equip table lets character 5 wield type 6";
    // The arguments are slot, sort key, type filter with 0 for none, and character. Row 10 drops
    // out here because its type 18 does not go in slot 0.
    item_list_sort(0, 3, 0, 5);  // by price
    ASSERT_EQ(item_list_sorted.count, 3);
    EXPECT_EQ(item_list_sorted.ent[0].item_id, ITEM_FORGED | 4) << "520 x 110 %";
    EXPECT_EQ(item_list_sorted.ent[1].item_id, 8u) << "equal price: the higher row first";
    EXPECT_EQ(item_list_sorted.ent[2].item_id, 1u);
    item_list_sort(0, 3, 2, 5);
    EXPECT_EQ(item_list_sorted.count, 0) << "type filter 2";
    item_list_sort(0, 3, 0, 1);
    EXPECT_EQ(item_list_sorted.count, 0) << "character 1 wields no type 6";
    item_list_sort(3, 0, 0, 5);
    ASSERT_EQ(item_list_sorted.count, 2);
    // Row 10 is listed twice, once worn by character 5 and once from the stock. The mask removes
    // the owner and slot bits, so the check holds whichever of the two comes first.
    EXPECT_EQ(item_list_sorted.ent[0].item_id & 0xfff, 10u);
    item_list_sort(0, 3, 20, 5);
    EXPECT_EQ(item_list_sorted.count, 0);
}

// Sorting by price keeps its order past a million: the dearest first.
TEST_F(ItemTest, DearItemsSortByTheirWholePrice)
{
    for (int row : {12, 13, 11})
        save_rec->item_own[row] = 1;
    item_list_make();
    item_list_sort(0, 3, 0, 5);
    // Were these prices to compare as equal, the rule of higher row first would give 13, 12, 11,
    // the reverse of what is expected.
    ASSERT_EQ(item_list_sorted.count, 3);
    EXPECT_EQ(item_price_get(11), 1300000);
    EXPECT_EQ(item_list_sorted.ent[0].item_id, 11u);
    EXPECT_EQ(item_list_sorted.ent[1].item_id, 12u);
    EXPECT_EQ(item_list_sorted.ent[2].item_id, 13u);
}

TEST_F(ItemTest, SkillDescriptions)
{
    struct row {
        int level;
        const char* want;
    };
    // For level 0 the marker between the two signs is replaced by the value of code 124, which is
    // 5 from the later line and not 3. The single-byte a, b and c disappear. Levels without a text
    // and levels out of range give an empty string.
    const row rows[] = {
        {0, "５増える"},         // the last line of code 124 holds 5; single bytes go
        {1, "ＮＰ１２０ＵＰ"},
        {2, "です"},             // another marker is dropped
        {4, "あいうえお"},       // a marker that never closes is dropped
        {5, ""},
        {16, ""},
        {-1, ""},
    };
    for (const row& r : rows) {
        EXPECT_STREQ(waza_setu_text(3, r.level), r.want) << r.level;
    }
    EXPECT_STREQ(waza_setu_text(63, 0), "");
    EXPECT_STREQ(waza_setu_text(9999, 0), "");

    char l[4][64];
    // 20 characters: exactly two lines of 10, four lines of 5, and 7 + 7 + 6.
    EXPECT_EQ(waza_setu_lines(3, 3, 10, l[0], l[1], l[2], l[3]), 2);
    EXPECT_STREQ(l[1], "さしすせそたちつてと");
    EXPECT_EQ(waza_setu_lines(3, 3, 20, l[0], l[1], l[2], l[3]), 1);
    EXPECT_EQ(waza_setu_lines(3, 3, 5, l[0], l[1], l[2], l[3]), 4);
    EXPECT_STREQ(l[3], "たちつてと");
    // Four lines of 4 hold 16 of the 20 characters. The last line ends at the sixteenth and the
    // rest is cut off.
    EXPECT_EQ(waza_setu_lines(3, 3, 4, l[0], l[1], l[2], l[3]), 4) << "at most four lines";
    EXPECT_STREQ(l[3], "すせそた");
    EXPECT_EQ(waza_setu_lines(3, 3, 7, l[0], l[1], l[2], l[3]), 3);
    EXPECT_STREQ(l[2], "そたちつてと");
    // An empty description still counts as one line, and that line is written as an empty string.
    EXPECT_EQ(waza_setu_lines(3, 5, 7, l[0], l[1], l[2], l[3]), 1);
    EXPECT_STREQ(l[0], "");

    // The buffer starts with text in it, so the check fails if the call returns without writing an
    // empty string.
    char out[CHR_SETU_MAX] = "x";
    chr_setu_line1(40, out);
    EXPECT_STREQ(out, "") << "no description event";
    chr_setu_line2(3, out);
    EXPECT_STREQ(out, "");
}
