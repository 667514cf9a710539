// The hero name entry's keys, deletion, finishing and voicing, without the
// screen (the keys are pressed as name_entry_main does for a hovered key).
#include "flow/name_entry.h"
#include "platform/game_input.h"
#include "platform/input_words.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

int key(int column, int row)
{
    for (int k = 0; k < NAME_KEYS; ++k)
        if (name_key_tbl[k].column == column && name_key_tbl[k].row == row)
            return k;
    return -1;
}

// Keys by their hiragana text, or by function letter for "#x".
int key_of(const char* text)
{
    for (int k = 0; k < NAME_KEYS; ++k)
        if (std::strcmp(name_key_tbl[k].kana[0], text) == 0)
            return k;
    return -1;
}

std::string typed() { return name_entry_text(); }

class NameEntryTest : public ::testing::Test {
protected:
    char out[NAME_BYTES + 8] = {};
    void SetUp() override { name_entry_start(out); }
    void type(const char* text)
    {
        const int k = key_of(text);
        ASSERT_GE(k, 0) << text;
        name_entry_press(k);
    }
};

}  // namespace

TEST_F(NameEntryTest, KeyTableCoversEveryPlaceOnce)
{
    for (int column = 0; column <= 10; ++column)
        for (int row = 0; row <= 5; ++row)
            EXPECT_GE(key(column, row), 0) << column << "," << row;
    EXPECT_EQ(std::string(name_key_tbl[key(10, 5)].kana[0]), "#F");
    EXPECT_EQ(name_key_tbl[key(10, 0)].w, 82);
    EXPECT_EQ(name_key_tbl[key(5, 0)].x, 242);
    EXPECT_EQ(name_key_tbl[key(4, 5)].y, 96 + 24 * 5);
    EXPECT_EQ(std::string(name_key_tbl[key(0, 1)].kana[1]), "カ");
}

TEST_F(NameEntryTest, SixCharactersThenTheSixthIsReplaced)
{
    for (const char* c : {"あ", "い", "う", "え", "お", "か"})
        type(c);
    EXPECT_EQ(name_entry.cursor, 5);
    type("き");
    EXPECT_EQ(typed(), "あいうえおき");
    EXPECT_EQ(name_entry.cursor, 5);

    char six[NAME_BYTES + 8] = "なまえをいれ";
    name_entry_start(six);
    EXPECT_EQ(name_entry.cursor, 5);  // on the sixth slot
    EXPECT_EQ(typed(), "なまえをいれ");
    type("ん");
    EXPECT_EQ(typed(), "なまえをいん");
}

TEST_F(NameEntryTest, AnEmptyNameCannotFinishAndOneCharacterDoes)
{
    type("#F");
    EXPECT_EQ(name_entry.state, NAME_BUILD);
    type("た");
    type("#F");
    EXPECT_EQ(name_entry.state, NAME_FINISH);
    name_entry_main();
    EXPECT_EQ(name_entry.done, 1);
    EXPECT_STREQ(out, "た");
    EXPECT_EQ(name_entry.output, nullptr);
}

TEST_F(NameEntryTest, VoicingMarksFollowTheKanaRows)
{
    const struct {
        const char* start;
        int mode;
        const char* want;
    } cases[] = {
        {"か", 0, "が"}, {"が", 0, "が"}, {"か", 1, "か"},   {"は", 1, "ぱ"}, {"ば", 1, "ぱ"}, {"ぱ", 1, "ぱ"},
        {"ぱ", 0, "ば"}, {"ウ", 0, "ヴ"}, {"あ", 0, "あ"},   {"あか", 0, "あが"}, {"", 0, ""},
    };
    for (const auto& c : cases) {
        char buf[NAME_BYTES + 8] = {};
        std::strcpy(buf, c.start);
        name_entry_start(buf);
        name_kana_conv(c.mode);
        EXPECT_EQ(typed(), c.want) << c.start << " mode " << c.mode;
    }
    name_entry_start(out);
    type("か");
    type("#A");
    EXPECT_EQ(typed(), "が");
}

TEST_F(NameEntryTest, PageChangeKeepsTheName)
{
    type("さ");
    type("#D");
    EXPECT_EQ(name_entry.page, 1);
    type("さ");  // the same key on the katakana page
    EXPECT_EQ(typed(), "さサ");
    type("#D");
    type("さ");
    EXPECT_EQ(typed(), "さサさ");
}

TEST_F(NameEntryTest, DeleteAtTheLastSlotClearsItThenMovesBack)
{
    for (const char* c : {"あ", "い", "う", "え", "お", "か"})
        type(c);
    type("#E");
    EXPECT_EQ(typed(), "あいうえお");
    EXPECT_EQ(name_entry.cursor, 5);
    type("#E");
    EXPECT_EQ(typed(), "あいうえ");
    EXPECT_EQ(name_entry.cursor, 4);
    for (int i = 0; i < 8; ++i)
        name_entry_delete();  // never below the first slot
    EXPECT_EQ(typed(), "");
    EXPECT_EQ(name_entry.cursor, 0);
}

TEST_F(NameEntryTest, StartingNameTakesWholeCharactersOnly)
{
    char odd[32];
    std::memset(odd, 0, sizeof odd);
    std::strcpy(odd, "あいうえおかきくけ");  // nine characters: six are taken
    name_entry_start(odd);
    EXPECT_EQ(typed(), "あいうえおか");
    char half[8] = {'\x82', '\xa0', '\x82', 0};  // a lone lead byte at the end
    name_entry_start(half);
    EXPECT_EQ(typed(), "あ");
    EXPECT_EQ(name_entry.cursor, 1);
}

// BackSpace deletes as cancel does (Escape, the second game button, a right
// click), once per press: a key held over frames deletes on its first frame
// only, and nothing is deleted with the cursor on the first slot.
TEST_F(NameEntryTest, BackSpaceDeletesAsCancelDoesOncePerPress)
{
    struct Frame {
        uint32_t trigger;  // the button words' new presses
        bool back_now, back_before;
    };
    const struct {
        const char* what;
        const char* start;
        std::vector<Frame> frames;
        const char* left;
    } cases[] = {
        {"Escape", "あいう", {{0x800, false, false}}, "あい"},
        {"a right click", "あいう", {{0x400, false, false}}, "あい"},
        {"a BackSpace tap", "あいう", {{0, true, false}}, "あい"},
        {"BackSpace held over three frames", "あいう", {{0, true, false}, {0, true, true}, {0, true, true}}, "あい"},
        {"two BackSpace taps", "あいう", {{0, true, false}, {0, false, true}, {0, true, false}}, "あ"},
        {"BackSpace on the first slot", "", {{0, true, false}}, ""},
        {"no key", "あいう", {{0, false, false}}, "あいう"},
    };
    for (const auto& c : cases) {
        char start[NAME_BYTES + 8] = {};
        std::strcpy(start, c.start);
        name_entry_start(start);
        name_entry.state = NAME_INPUT;
        for (const Frame& f : c.frames) {
            g_BtnTrigger = f.trigger;
            g_KeyState[DIK_BACK] = f.back_now;
            g_KeyStateBefore[DIK_BACK] = f.back_before;
            name_entry_main();
        }
        EXPECT_EQ(typed(), c.left) << c.what;
    }
    g_BtnTrigger = 0;
    g_KeyState[DIK_BACK] = g_KeyStateBefore[DIK_BACK] = 0;
}
