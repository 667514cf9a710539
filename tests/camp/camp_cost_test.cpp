// The cost dialog: titles, texts and amount lines by kind, and the answers
// of its poll.
#include "camp/camp_cost.h"
#include "camp_fixture.h"
#include "flow/item.h"
#include "flow/roster.h"

#include <cstring>

namespace {

std::string spaces12()
{
    std::string s;
    for (int i = 0; i < 12; ++i)
        s += "　";
    return s;
}

}  // namespace

TEST_F(CampTest, CostTextsByKind)
{
    open_camp();
    camp_work->chosen = 1;
    // Two triples of held, needed and left: 1500 - 21 = 1479 and 3000 - 170 = 2830. The four kinds
    // in the table show the first triple, kind 1 the second.
    const int32_t amounts[6] = {1500, 21, 1479, 3000, 170, 2830};
    std::memcpy(camp_work->cost, amounts, sizeof amounts);
    // Kinds 7 and 2 take their title from this item row, while kinds 0 and 6 take theirs from the
    // chosen character.
    camp_work->item_row = 2;
    const std::string sp = spaces12();
    const struct {
        int kind;
        std::string title, text, l1, l2, l3;
    } cases[] = {
        {0, chr_name_get(1), "種火を消費して、強化してよろしいですか？", sp + "現在の種火　　　１５００",
         sp + "必要な種火　　　　　２１", sp + "残る種火　　　　１４７９"},
        {6, chr_name_get(1), "ＱＰを消費して、強化してよろしいですか？", sp + "現在のＱＰ　　　１５００",
         sp + "必要なＱＰ　　　　　２１", sp + "残るＱＰ　　　　１４７９"},
        {7, item_name_get(2), "ＱＰを消費して、購入してよろしいですか？", sp + "現在のＱＰ　　　１５００",
         sp + "必要なＱＰ　　　　　２１", sp + "残るＱＰ　　　　１４７９"},
        {2, item_name_get(2), "ＰＴを消費して、購入してよろしいですか？", sp + "現在のＰＴ　　　１５００",
         sp + "必要なＰＴ　　　　　２１", sp + "残るＰＴ　　　　１４７９"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        camp_cost_text_t t;
        ASSERT_TRUE(camp_cost_text(c.kind, t));
        EXPECT_EQ(t.title, c.title);
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(t.line[0], c.l1);
        EXPECT_EQ(t.line[1], c.l2);
        EXPECT_EQ(t.line[2], c.l3);
        EXPECT_EQ(t.wide, 0);
    }
    // Kind 4 has a text and no lines; its text starts with "を".
    camp_cost_text_t t;
    ASSERT_TRUE(camp_cost_text(4, t));
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(std::string(t.text).rfind("を", 0), 0u);
    EXPECT_EQ(t.lines, 0);
    // Kind 1 names the break's item after the PT need.
    ASSERT_TRUE(camp_cost_text(1, t));
    EXPECT_EQ(std::string(t.text), std::string("１７０ＰＴと") + item_name_get(2) + "を１個消費して、上限解放しますか？");
    EXPECT_EQ(t.line[0], sp + "現在のＰＴ　　　３０００");
    // Kinds without a dialog, inside the range as well as outside it, must return false rather
    // than fill in a text.
    for (const int k : {5, 8, 9, 11, -1, 99})
        EXPECT_FALSE(camp_cost_text(k, t)) << k;
}

TEST_F(CampTest, CrestCostsPickTheirCurrencies)
{
    open_camp();
    const std::string sp = spaces12();
    // A need of 0 in cost[1] or cost[4] drops that currency from the question and the lines. With
    // needs 20 and 0 only the embers remain, moved to the right half.
    const struct {
        int32_t amounts[6];
        std::string text, l1;
    } cases[] = {
        {{100, 20, 80, 900, 30, 870}, "種火とＱＰを消費して、紋章を刻んでよろしいですか？",
         "現在の種火　　　　１００　現在のＱＰ　　　　９００"},
        {{100, 20, 80, 900, 0, 900}, "種火を消費して、紋章を刻んでよろしいですか？", sp + "現在の種火　　　　１００"},
        {{100, 0, 100, 900, 30, 870}, "ＱＰを消費して、紋章を刻んでよろしいですか？", sp + "現在のＱＰ　　　　９００"},
    };
    for (const auto& c : cases) {
        std::memcpy(camp_work->cost, c.amounts, sizeof c.amounts);
        camp_cost_text_t t;
        ASSERT_TRUE(camp_cost_text(10, t));
        // Stays 1 even when only one currency is shown.
        EXPECT_EQ(t.wide, 1);
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(t.line[0], c.l1);
    }
}

TEST_F(CampTest, LongNamesAreCutOnACharacterBoundary)
{
    char out[YESNO_LINE_BYTES];
    std::string label;
    for (int i = 0; i < 100; ++i)
        label += "あ";
    camp_cost_line(out, YESNO_LINE_BYTES, label.c_str(), 5, true);
    EXPECT_LE(std::strlen(out), size_t(YESNO_LINE_BYTES - 1));
    EXPECT_EQ(std::strlen(out) % 2, 0u);  // whole double-byte characters
    camp_cost_line(out, YESNO_LINE_BYTES, ("aa" + label).c_str(), 5, false);
    // The last byte is the terminator, so a two-byte character that would need bytes N-2 and N-1
    // is dropped whole. The exact length relies on YESNO_LINE_BYTES being even.
    EXPECT_EQ(std::strlen(out), size_t(YESNO_LINE_BYTES - 2));  // the straddling character is left out
}

TEST_F(CampTest, PollAnswersOnceAndCloses)
{
    open_camp();
    camp_cost_open(0);
    ASSERT_NE(yesno_box, nullptr);
    // The poll gives 0 while undecided, 1 for yes and -1 for no.
    EXPECT_EQ(camp_cost_poll(), 0);  // nothing hovered
    yesno_box->hovered = 1;
    g_BtnTrigger = BTN_DECIDE;
    camp_se_reset();
    EXPECT_EQ(camp_cost_poll(), 1);
    EXPECT_EQ(yesno_box, nullptr);
    EXPECT_EQ(camp_se_last, 0);
    // The trigger is cleared by hand, or the held decide would reach the next dialog's poll.
    g_BtnTrigger = 0;

    camp_cost_open(6);
    g_BtnTrigger = BTN_CANCEL;
    camp_se_reset();
    EXPECT_EQ(camp_cost_poll(), -1);
    EXPECT_EQ(camp_se_last, 0);
    EXPECT_EQ(yesno_box, nullptr);
    g_BtnTrigger = 0;

    // A kind that opens nothing: the next poll answers no at once.
    camp_cost_open(5);
    EXPECT_EQ(yesno_box, nullptr);
    // With no box open the answer is -1, not 0, so a caller waiting for an answer does not wait
    // forever.
    EXPECT_EQ(camp_cost_poll(), -1);
    camp_cost_close();  // nothing open: nothing happens
}
