// The yes/no box: bounded texts, rows cut on character boundaries, the
// answers of the poll with no box and on cancel, and the box played with
// the keys over a screen whose own list had the cursor.
#include "menus/yesno.h"

#include "app/hit.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "camp/camp_cost.h"
#include "platform/input_words.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class YesnoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        spr_clear_all();
        tex_clear_all();
        rend_clear_all();
        hit_init();
        g_BtnTrigger = 0;
    }
    void TearDown() override
    {
        yesno_close();
        mes_info_close();
        g_BtnTrigger = g_BtnRepeat = 0;
        g_KeyInputMode = 0;
        spr_free_all();
        tex_free_all();
    }
    std::string repeat(const char* unit, int n)
    {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += unit;
        return s;
    }
};

bool on_boundary(const char* text)
{
    const size_t n = std::strlen(text);
    size_t at = 0;
    while (at < n) {
        const uint8_t b = uint8_t(text[at]);
        at += (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? 2 : 1;
    }
    return at == n;
}

}  // namespace

TEST_F(YesnoTest, WrappedRowsNeverSplitACharacter)
{
    const struct {
        std::string line;
        int row_chars;
        std::vector<int> lens;
    } cases[] = {
        {repeat("あ", 84), 24, {48, 48, 48, 24}},
        {repeat("あ", 60), 30, {60, 60}},
        {std::string(47, 'a') + "あい", 24, {47, 4}},  // the kanji would straddle byte 48
        {std::string(48, 'a') + "あ", 24, {48, 2}},
        {"", 24, {}},
    };
    for (const auto& c : cases) {
        int start[16], len[16];
        const int n = yesno_rows(c.line.c_str(), c.row_chars, start, len, 16);
        ASSERT_EQ(n, int(c.lens.size())) << c.line;
        int at = 0;
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(start[k], at);
            EXPECT_EQ(len[k], c.lens[size_t(k)]);
            at += len[k];
        }
    }
}

TEST_F(YesnoTest, TitleAndLinesAreCutToTheirFieldsOnBoundaries)
{
    const std::string title = repeat("題", 200);    // 400 bytes
    const std::string text = "x" + repeat("本", 150);  // 301 bytes, odd start
    const std::string extra = repeat("行", 100);
    yesno_open_lines(title.c_str(), text.c_str(), extra.c_str(), nullptr, "");
    ASSERT_NE(yesno_box, nullptr);
    EXPECT_LE(std::strlen(yesno_box->title), 255u);
    EXPECT_TRUE(on_boundary(yesno_box->title));
    EXPECT_LE(std::strlen(yesno_box->line[0]), 169u);
    EXPECT_TRUE(on_boundary(yesno_box->line[0]));
    EXPECT_EQ(std::strlen(yesno_box->line[0]), 169u);  // "x" and 84 characters
    EXPECT_EQ(yesno_box->kind[0], 1);
    EXPECT_EQ(yesno_box->kind[1], 2);
    EXPECT_EQ(yesno_box->kind[2], 0);
    EXPECT_EQ(yesno_box->line_y[1], 114);
    EXPECT_EQ(yesno_box->y, 176);
    EXPECT_EQ(yesno_box->row_len, 24);
    yesno_open_cost(1, "t", "q", nullptr, nullptr, nullptr);  // replaces the open box
    EXPECT_EQ(yesno_box->style, 11);
    EXPECT_EQ(yesno_box->row_len, 30);
}

TEST_F(YesnoTest, PollAnswers)
{
    EXPECT_EQ(yesno_poll(), 0);  // no box: no
    yesno_open("t", "q");
    EXPECT_EQ(yesno_poll(), -1);
    g_BtnTrigger = BTN_DECIDE;
    EXPECT_EQ(yesno_poll(), -1);  // nothing hovered: decide does nothing
    EXPECT_EQ(camp_cost_poll(), 0);
    EXPECT_NE(yesno_box, nullptr);
    yesno_box->hovered = 1;
    g_BtnTrigger = BTN_CANCEL;
    EXPECT_EQ(yesno_poll(), 0);  // cancel wins over a hovered yes
    g_BtnTrigger = BTN_DECIDE;
    EXPECT_EQ(yesno_poll(), 1);
    EXPECT_EQ(camp_cost_poll(), 1);
    EXPECT_EQ(yesno_box, nullptr);  // answered: closed
    yesno_close();  // nothing open: nothing happens
}

TEST_F(YesnoTest, InfoBoxIsOneBox)
{
    mes_info_party_warn();
    mes_info_box_t* first = mes_info_box;
    mes_info_party_warn();
    EXPECT_EQ(mes_info_box, first);
    mes_info_close();
    EXPECT_EQ(mes_info_box, nullptr);
    mes_info_close();
}

// Every opening's rows, a full row of full-width characters at the 20-dot
// font's step, stay inside the box's text target with the margin they
// start with, and stay readable (a step of at least 18 dots). The narrow
// boxes' 24-character rows once ran past their 512-dot target: the slot
// question lost its last two characters.
TEST_F(YesnoTest, AFullRowOfEveryOpeningStaysInsideItsBox)
{
    vg_font_init();
    ASSERT_NE(vg_font20, nullptr);
    const int step = vg_font20->pitch_w;
    const struct {
        const char* opening;
        int style, x;
    } cases[] = {
        {"yesno_open", 0, 6},          {"yesno_open_lines text", 1, 8}, {"yesno_open_lines extra", 1, 8},
        {"yesno_open_cost narrow", 10, 24}, {"yesno_open_cost wide", 11, 24},
    };
    for (const auto& c : cases) {
        yesno_build(200, c.style);
        ASSERT_NE(yesno_box, nullptr);
        const int target = yesno_text_width(c.style);
        if (yesno_box->text && yesno_box->text->slot && yesno_box->text->slot->width) {
            EXPECT_EQ(int(yesno_box->text->slot->width), target) << c.opening;
        }
        const int chars = yesno_box->row_len;
        const int room = yesno_row_room(c.style, c.x);
        const int drawn_step = chars * step > room ? step * (room * 100 / (chars * step)) / 100 : step;
        EXPECT_LE(c.x + chars * drawn_step, target - c.x) << c.opening;
        EXPECT_GE(drawn_step, 18) << c.opening;
        yesno_close();
    }
}

// A keyboard player meets the overwrite question over the slot list, whose
// row holds the cursor: the box takes the keys (the list under it stands
// still), opens with the cursor on no, Left, Right and Tab move it, Return
// answers; closed, the list is active again. With the mouse the box keeps
// having no default button.
TEST_F(YesnoTest, TheKeysMoveTheCursorBetweenTheButtonsAndAnswer)
{
    hit_mas* list = hit_new(2, nullptr);
    ASSERT_NE(list, nullptr);
    hit_add(list, nullptr, 1, 0, 0, 1280, 100, "LST_0_0", 0, 0, 0, 0, 1, 0, 0, 0);
    hit_add(list, nullptr, 2, 0, 100, 1280, 100, "LST_0_1", 0, 0, 0, 0, 2, 0, 0, 0);
    std::strcpy(list->items[0].down, "LST_0_1");
    list->current = 0;

    g_KeyInputMode = 1;
    yesno_open_lines("", "q", nullptr, nullptr, nullptr);
    ASSERT_NE(yesno_box, nullptr);
    EXPECT_EQ(list->active, 0u);
    auto frame = [](uint32_t trigger, uint32_t repeat = 0) {
        g_BtnTrigger = trigger;
        g_BtnRepeat = repeat;
        const int answer = yesno_poll();
        hit_ctrl();
        g_BtnTrigger = g_BtnRepeat = 0;
        return answer;
    };
    EXPECT_EQ(frame(0), -1);
    EXPECT_EQ(yesno_box->hovered, 0) << "the cursor opens on no";
    ASSERT_NE(yesno_box->hilite, nullptr);
    EXPECT_EQ(yesno_box->hilite->visible, 1);
    EXPECT_EQ(yesno_box->hilite->x, 402);
    const struct {
        const char* key;
        uint32_t trigger, repeat;
        int hovered;
    } steps[] = {
        {"Right", 0x8, 0x8, 1}, {"Right wraps", 0x8, 0x8, 0}, {"Left wraps", 0x4, 0x4, 1},
        {"Tab", BTN_TAB, 0, 0},  {"Tab again", BTN_TAB, 0, 1}, {"Down stays", 0x2, 0x2, 1},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(frame(s.trigger, s.repeat), -1) << s.key;
        frame(0);
        EXPECT_EQ(yesno_box->hovered, s.hovered) << s.key;
    }
    EXPECT_EQ(list->current, 0) << "the list under the box kept its row";
    EXPECT_EQ(frame(BTN_DECIDE), 1) << "Return answers yes";
    yesno_close();
    EXPECT_EQ(list->active, 1u);

    g_KeyInputMode = 0;
    g_MouseX = g_MouseY = 0;
    yesno_open_lines("", "q", nullptr, nullptr, nullptr);
    EXPECT_EQ(frame(0), -1);
    EXPECT_EQ(yesno_box->hovered, -1) << "with the mouse nothing is chosen for the player";
    EXPECT_EQ(frame(BTN_DECIDE), -1);
    yesno_close();
    hit_free(list);
}
