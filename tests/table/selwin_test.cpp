// The selection windows: item states and their colours, NP bars, label
// squeezing, the answers of the polls by window kind, item and state, the
// limits of a window, its place at both tables, and the polls with no
// window.
#include "table/selwin.h"

#include <gtest/gtest.h>

#include <iterator>

#include <cstdlib>
#include <cstring>

#include "app/hit.h"
#include "app/mem_tag.h"
#include "app/rend.h"
#include "app/spr.h"
#include "mahjong/ru3_sys.h"
#include "match/match_fixture.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "platform/input_words.h"
#include "table/hud.h"
#include "table/selwin_win.h"
#include "table/table_lay.h"

namespace {

// Each row asks mjcom_com_state for one command. Kind 2 is the own turn and kind 3 the call
// window, so the same ban can count in one and not in the other: FUIN_NAKI turns kan off for kind
// 3 but leaves it selectable for kind 2.
TEST(SelwinItems, CommandStates)
{
    // A state of -1 leaves the state to be worked out from enable, the bans and no_waza. Another
    // value is handed back as it is: the last row passes 4 with enable 0 and still gets its seal
    // state. A fuin of -1 means that no ban is set.
    const struct {
        const char* what;
        int kind, id, state, enable, fuin;
        int32_t no_waza;
        int expected;
    } cases[] = {
        {"enabled", 2, MJCOM_TUMO, -1, 1, -1, 0, SELWIN_ST_OK},
        {"not enabled", 2, MJCOM_TUMO, -1, 0, -1, 0, SELWIN_ST_NONE},
        {"a win ban disables tsumo", 2, MJCOM_TUMO, -1, 1, FUIN_AGARI, 0, SELWIN_ST_OFF},
        {"a tsumo ban", 2, MJCOM_TUMO, -1, 1, FUIN_TUMO, 0, SELWIN_ST_OFF},
        {"a riichi ban", 2, MJCOM_RITI, -1, 1, FUIN_RITI, 0, SELWIN_ST_OFF},
        {"a call ban on chi", 3, MJCOM_CHI, -1, 1, FUIN_NAKI, 0, SELWIN_ST_OFF},
        {"a chi ban leaves pon", 3, MJCOM_PON, -1, 1, FUIN_CHI, 0, SELWIN_ST_OK},
        {"the call ban bars kan in the call window", 3, MJCOM_KAN, -1, 1, FUIN_NAKI, 0, SELWIN_ST_OFF},
        {"but not at the own turn", 2, MJCOM_KAN, -1, 1, FUIN_NAKI, 0, SELWIN_ST_OK},
        {"a ron ban", 3, MJCOM_RON, -1, 1, FUIN_RON, 0, SELWIN_ST_OFF},
        {"scout is never selectable", 1, MJCOM_SCOUT, -1, 1, -1, 0, SELWIN_ST_NONE},
        {"nor ？？？", 1, MJCOM_HATENA, -1, 1, -1, 0, SELWIN_ST_NONE},
        {"order at the turn", 2, MJCOM_ORDER, -1, 1, -1, 0, SELWIN_ST_OK},
        {"order in the call window", 3, MJCOM_ORDER, -1, 1, -1, 0, SELWIN_ST_NONE},
        {"勇気技 without skills", 2, MJCOM_YUUKI, -1, 1, -1, 1, SELWIN_ST_BLOCKED},
        {"a given state stays", 2, MJCOM_AUTO, 4, 0, -1, 0, SELWIN_ST_SEALED_HAND},
    };
    // The seat is built anew and zeroed for each row, so a ban set for one case cannot reach the
    // next.
    for (const auto& c : cases) {
        seat_rec seat{};
        if (c.fuin >= 0)
            seat.fuin[c.fuin] = 1;
        // Static storage zeroes the team once, before the first case. The object is shared by the
        // rows, so a field that a row varies must be written in every pass, as no_waza is here.
        static mjbtlteam team;
        team.no_waza = c.no_waza;
        EXPECT_EQ(mjcom_com_state(c.kind, c.id, c.state, c.enable, &seat, &team), c.expected) << c.what;
    }
}

// The rows fix an order of precedence. Disabled turns beat a seal, and a seal beats the answer of
// the timing check: a seal of 1000 with dis_turn 2 gives OFF, and a seal of 999 on a refused skill
// still gives SEALED.
TEST(SelwinItems, SkillStates)
{
    // For asked, 0 hides the skill, 1 lets the other checks decide and 2 blocks it. The seal
    // changes its meaning at 1000: 999 still counts as sealed for turns, 1000 as sealed for the
    // hand. Type 10 needs other_riti even when the player's own riti_ok is set.
    const struct {
        const char* what;
        int asked, riti_group, riti_ok, other_riti;
        int32_t seal, dis_turn;
        int type, expected;
    } cases[] = {
        {"usable", 1, 0, 0, 0, 0, 0, 5, SELWIN_ST_OK},
        {"refused by its timing", 0, 0, 0, 0, 0, 0, 5, SELWIN_ST_NONE},
        {"blocked by the situation", 2, 0, 0, 0, 0, 0, 5, SELWIN_ST_BLOCKED},
        {"a riichi skill without riichi", 1, 1, 0, 0, 0, 0, 5, SELWIN_ST_BLOCKED},
        {"a riichi skill with riichi", 1, 1, 1, 0, 0, 0, 5, SELWIN_ST_OK},
        {"type 10 needs the other in riichi", 1, 1, 1, 0, 0, 0, 10, SELWIN_ST_BLOCKED},
        {"type 10 with the other in riichi", 1, 1, 1, 1, 0, 0, 10, SELWIN_ST_OK},
        {"sealed for 3 turns", 1, 0, 0, 0, 3, 0, 5, SELWIN_ST_SEALED},
        {"sealed at 1000: for the hand", 1, 0, 0, 0, 1000, 0, 5, SELWIN_ST_SEALED_HAND},
        {"a seal shows even when refused", 0, 0, 0, 0, 999, 0, 5, SELWIN_ST_SEALED},
        {"disabled turns win", 1, 0, 0, 0, 1000, 2, 5, SELWIN_ST_OFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mjcom_waza_state(c.asked, c.riti_group, c.riti_ok, c.other_riti, c.seal, c.dis_turn, c.type),
                  c.expected)
            << c.what;
}

TEST(SelwinItems, ColoursBarsAndLabels)
{
    uint8_t rgb[3];
    selwin_state_colour(SELWIN_ST_SEALED, rgb);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[1], 160);
    EXPECT_EQ(rgb[2], 0);
    selwin_state_colour(SELWIN_ST_BLOCKED, rgb);
    EXPECT_EQ(rgb[0], 224);
    EXPECT_EQ(rgb[1], 16);
    selwin_state_colour(SELWIN_ST_OFF, rgb);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[1], 0);
    EXPECT_EQ(rgb[2], 255);

    int bars[8];
    // Each 100 NP fill one bar, which then reads 100. What is left over is counted in tens,
    // rounded up, so 250 NP give 100, 100 and 5. A reader of the array has to tell the two scales
    // apart.
    ASSERT_EQ(selwin_np_bars(250, 3, bars, 8), 3);
    EXPECT_EQ(bars[0], 100);
    EXPECT_EQ(bars[1], 100);
    EXPECT_EQ(bars[2], 5) << "(50 + 9) / 10";
    // No NP still yields one entry per bar, each 0. The return value counts the entries written,
    // not the filled bars.
    ASSERT_EQ(selwin_np_bars(0, 2, bars, 8), 2);
    EXPECT_EQ(bars[0], 0);
    EXPECT_EQ(bars[1], 0);
    // Twelve bars are asked for, but the array has room for eight. The last argument caps what is
    // written, and the return value is the capped count.
    EXPECT_EQ(selwin_np_bars(900, 12, bars, 8), 8) << "never past the room given";

    // The argument is the label's width at 16 pixels a character, not its number of characters. 11
    // * 16 = 176 just fits and keeps the step of 16; for twelve, 176 / 12 is cut down to 14, which
    // makes the label 168 wide.
    EXPECT_EQ(mjcom_label_step(11 * 16), 16) << "eleven characters fit";
    EXPECT_EQ(mjcom_label_step(12 * 16), 14) << "twelve are squeezed to 176 pixels";
    EXPECT_STREQ(mjcom_label(MJCOM_TYANKAN), "チャンカン");
    EXPECT_STREQ(mjcom_setu(MJCOM_AUTO), "ＣＰＵにまかせます");
    // The ids 0 and MJCOM_COUNT have no label. The answer is an empty string and not null, so the
    // text can go straight into strlen or a drawing call.
    EXPECT_STREQ(mjcom_label(0), "");
    EXPECT_STREQ(mjcom_label(MJCOM_COUNT), "");
}

// A skill's kind and effect type select both the poll's answer and how its use is recorded. Among
// the kinds listed, kind 5 is the one whose answer depends on the type; the others are tried with
// type 0. A record of 0 goes with the answer 0, for a skill that does nothing at the turn.
TEST(SelwinItems, TurnSkillAnswers)
{
    const struct {
        int kind, type;
        int32_t answer;
        int record;
    } cases[] = {
        {3, 0, 146, 2},   {22, 0, 146, 2},  {5, 2, 146, 2},   {5, 160, 146, 2}, {5, 19, -500, 1},
        {5, 42, -400, 1}, {5, 43, 146, 1},  {5, 65, -620, 1}, {5, 68, -650, 2}, {5, 76, -610, 1},
        {5, 77, -640, 1}, {5, 124, -630, 1}, {5, 159, -1023, 1}, {5, 1, 0, 0},  {12, 0, -300, 1},
        {13, 0, -300, 1}, {15, 0, -500, 1}, {16, 0, -600, 1}, {18, 0, -100, 1}, {29, 0, 0, 0},
        {31, 0, 0, 0},
    };
    // The -1 is a value the functions do not give in any row, so the check also catches a path
    // that answers without writing record. This matters for the rows that expect 0 in both.
    for (const auto& c : cases) {
        int record = -1;
        EXPECT_EQ(turn_waza_answer(c.kind, c.type, &record), c.answer) << c.kind << "/" << c.type;
        EXPECT_EQ(record, c.record) << c.kind << "/" << c.type;
    }
    // The same pairs can differ from the turn table above. Kind 15 answers 146 here and -500
    // there, and kind 5 with type 1 answers 146 with record 1 here but 0 with record 0 there. A
    // change to one function must not be copied blindly to the other.
    const struct {
        int kind, type;
        int32_t answer;
        int record;
    } yuuki[] = {
        {15, 0, 146, 2}, {5, 39, 146, 2}, {5, 42, -400, 1}, {5, 51, -550, 1}, {5, 139, -500, 1},
        {12, 0, -300, 1}, {16, 0, -600, 1}, {18, 0, -100, 1}, {5, 1, 146, 1}, {30, 0, 146, 1},
    };
    for (const auto& c : yuuki) {
        int record = -1;
        EXPECT_EQ(yuuki_waza_answer(c.kind, c.type, &record), c.answer) << c.kind << "/" << c.type;
        EXPECT_EQ(record, c.record) << c.kind << "/" << c.type;
    }
}

TEST(SelwinPolls, WithNoWindowEachPollAnswersItsDefault)
{
    // The window is a global, so one left open by an earlier test would be polled instead. Closing
    // comes first, and it must also cope with there being none.
    selwin_end();
    EXPECT_EQ(waza_haipai_ctrl(), 1);
    EXPECT_EQ(tumo_waza_ctrl(), 1);
    EXPECT_EQ(ronsel_ctrl(), 1);
    EXPECT_EQ(tyankan_win_ctrl(), 1);
    EXPECT_EQ(waza_grd_ctrl(), 1);
    EXPECT_EQ(yuuki_win_ctrl(), 1);
    // Zero is what nakisel_ctrl answers while a window is open and undecided, so it cannot also
    // stand for having no window. The -1 is the same answer that a cancel gives.
    EXPECT_EQ(nakisel_ctrl(), -1) << "never 0: the handler would wait for ever";
}

// A connected match with the player's team at seat record 0.
struct Windows : ConnectedMatch {
    // The character played by hand, null until open() has run. It belongs to the connected match,
    // so it must be looked up again after a match_release.
    mjgamechr* a = nullptr;
    // A failed ASSERT in here returns from open() alone and not from the test that called it,
    // which then goes on with whatever a holds.
    void open(int layout)
    {
        match_connect(layout);
        // The pool is a global that can already exist from an earlier open(), even within one
        // test, so it is set up once and then reused.
        if (!hit_pool)
            hit_init();
        g_KeyInputMode = 0;
        // The loop does not stop at a match, so if several teams were played by hand, the last one
        // listed would be taken.
        for (int i = 0; i < g_mjgamechr_cnt; ++i)
            if (g_mjgamechr[i] && g_mjgamechr[i]->team && g_mjgamechr[i]->team->cpu_flag == 0)
                a = g_mjgamechr[i];
        ASSERT_NE(a, nullptr);
    }
    // The order matters: the window was opened for a character of the match, so it is closed
    // before the base class takes the match down. Clearing the trigger keeps a press set by a test
    // from reaching the next one.
    void TearDown() override
    {
        g_BtnTrigger = 0;
        selwin_end();
        ConnectedMatch::TearDown();
    }
    // Gives the index of a command in the current window, or -1 if the window does not list it.
    // The class is compared as well as the id because ids repeat between classes: tile items are
    // numbered from 1 too, and skill rows are added with id 0.
    int item(int id) const
    {
        for (int i = 0; i < g_selwin->cnt; ++i)
            if (g_selwin->item[i].cls == SELWIN_COM && g_selwin->item[i].id == id)
                return i;
        return -1;
    }
    // Hovers the item and presses decide: the poll's answer.
    int32_t choose(int i, int32_t (*poll)())
    {
        // The hover is set directly, without a pointer position, and the press lasts for this one
        // poll. The poll may close the window, so g_selwin can be null afterwards, as it is once
        // giving up is confirmed.
        selwin_hover_set(g_selwin, i);
        g_BtnTrigger = BTN_DECIDE;
        const int32_t r = poll();
        g_BtnTrigger = 0;
        return r;
    }
    // A skill row with a given state and skill.
    int skill_row(waza_rec& w, int state)
    {
        btl_member& m = a->team->member[0];
        // Class 2 is a skill row, here for the first member of the player's team. The item keeps a
        // pointer to w and not a copy: the tests change w after adding the row and expect the new
        // answer. So w has to outlive the window, which is why the callers make it static.
        return mjcom_set(g_selwin, 2, 0, state, 1, 0, &w, &m, a->team, a->seat);
    }
};

// The call-variant window says which call its candidates make and how to go
// back to the call window, left of the candidates' column and inside the
// window, at both tables; without a candidate it says nothing.
void call_variant_captions(mjgamechr* a)
{
    // The caption depends on the type alone. The three kinds of kan share one text, and the tiles
    // stay the same for every type, even where they would not form that call.
    const struct {
        uint8_t type;
        const char* call;
    } calls[] = {{NAKI_CHI, "チーします"}, {NAKI_PON, "ポンします"}, {NAKI_MINKAN, "カンします"},
                 {NAKI_ANKAN, "カンします"}, {NAKI_KAKAN, "カンします"}};
    seat_rec* s = a->seat;
    for (const auto& c : calls) {
        SCOPED_TRACE(c.call);
        s->kouho_cnt = 2;
        s->kouho[0] = {c.type, 1, 3, 2, {2, 2, 2, 0}};
        s->kouho[1] = {c.type, 1, 3, 3, {3, 3, 3, 0}};
        // Opening the window again replaces the one from the previous pass, so w and the sprites
        // read from it are good for one pass only.
        nakisel_init(a);
        selwin* w = g_selwin;
        ASSERT_NE(w, nullptr);
        rend_text runs[SELWIN_SETU_RUNS];
        ASSERT_EQ(selwin_setu_runs(w, -1, runs, SELWIN_SETU_RUNS), 2);
        EXPECT_STREQ(runs[0].text, c.call);
        EXPECT_STREQ(runs[1].text, SELWIN_NAKI_BACK);
        const spr_entry* caption = w->setu_text;
        ASSERT_NE(caption, nullptr);
        ASSERT_NE(w->setu, nullptr);
        EXPECT_TRUE(caption->visible);
        EXPECT_GE(caption->x, w->x);
        EXPECT_GE(caption->y, w->y);
        EXPECT_LE(caption->y + caption->h, w->y + w->h);
        // each line whole across the sprite
        EXPECT_GE(caption->w, 16 * 16);  // the second line's 16 characters at 16 dots
        EXPECT_GE(caption->h, SELWIN_NAKI_BACK_Y + 16);
        // clear of the highlight frame, 8 dots left of the cells
        ASSERT_NE(w->naki_hit, nullptr);
        EXPECT_LE(caption->x + caption->w, w->naki_hit->items[0].x - 8);
    }
    // Emptying the count leaves the old candidates in the array. The window still opens, and the
    // caption has to go by the count, or it would name the call of a stale entry.
    s->kouho_cnt = 0;
    nakisel_init(a);
    ASSERT_NE(g_selwin, nullptr);
    rend_text runs[SELWIN_SETU_RUNS];
    EXPECT_EQ(selwin_setu_runs(g_selwin, -1, runs, SELWIN_SETU_RUNS), 0);
    // With nothing to say, the text sprite may be absent or merely hidden; both pass.
    EXPECT_FALSE(g_selwin->setu_text && g_selwin->setu_text->visible);
}

TEST_F(Windows, TheCallVariantWindowIsCaptionedWithItsCallAtTwoSeats)
{
    open(MJ_LAYOUT_TWO);
    call_variant_captions(a);
}

TEST_F(Windows, TheCallVariantWindowIsCaptionedWithItsCallAtFourSeats)
{
    open(MJ_LAYOUT_FOUR);
    call_variant_captions(a);
}

TEST_F(Windows, OneWindowAtATimeAndNothingLeftWhenClosed)
{
    open(MJ_LAYOUT_TWO);
    // The count is taken after open(), so the blocks of the match and the hit pool are part of the
    // baseline. Two windows are then opened and one selwin_end is called; a first window that was
    // not freed would leave the count above it.
    const uint32_t blocks = mem_tag_count();
    tumo_waza_init(a);
    selwin* first = g_selwin;
    ASSERT_NE(first, nullptr);
    ronsel_init(a);
    ASSERT_NE(g_selwin, nullptr);
    EXPECT_EQ(g_selwin->kind, SELWIN_K_RON);
    selwin_end();
    EXPECT_EQ(g_selwin, nullptr);
    EXPECT_EQ(mem_tag_count(), blocks) << "the first window was freed when the second opened";
}

TEST_F(Windows, FramesAndPlacesByKindAndTable)
{
    open(MJ_LAYOUT_TWO);
    const struct {
        int kind, alt, y;
    } two[] = {{1, 0, 182}, {2, 0, 182}, {3, 0, 182}, {4, 1, 182}, {6, 1, 182}, {20, 1, 182}};
    // These windows come straight from selwin_init and are not made current. selwin_end therefore
    // does not know them, and each pass has to free its own.
    for (const auto& c : two) {
        selwin* w = selwin_init(a, c.kind);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->alt_frame, c.alt) << c.kind;
        EXPECT_EQ(w->y, c.y) << c.kind;
        EXPECT_EQ(w->x, 289);
        selwin_free(w);
    }
    // A tile window is a grid of 9 by 4 cells, 36 in all, which has room for the 34 kinds of tile.
    // At 36 dots a cell, the nine columns take 324 dots.
    selwin* tiles = selwin_init(a, SELWIN_K_TUMO);
    EXPECT_EQ(tiles->cols, 9);
    EXPECT_EQ(tiles->rows, 4);
    EXPECT_EQ(tiles->cell_w, 36);
    selwin_free(tiles);
}

TEST_F(Windows, TheFourSeatTableLowersTheWindowsAndListsNoSkills)
{
    // The two-seat windows checked above stand at y 182. At four seats the turn window stands at
    // 254, which is 72 lower, and the river window at 222, which is 40 lower.
    open(MJ_LAYOUT_FOUR);
    selwin* turn = selwin_init(a, SELWIN_K_TURN);
    EXPECT_EQ(turn->y, 254);
    EXPECT_EQ(turn->frame->visible, 0) << "no frame for the command windows";
    selwin_free(turn);
    selwin* tile = selwin_init(a, SELWIN_K_RIVER);
    EXPECT_EQ(tile->y, 222);
    selwin_free(tile);

    tumo_waza_init(a);
    for (int i = 0; i < g_selwin->cnt; ++i)
        EXPECT_EQ(g_selwin->item[i].cls, SELWIN_COM) << "no skill rows at four seats";
    EXPECT_EQ(item(MJCOM_CARD), -1);
    EXPECT_EQ(item(MJCOM_SETU), -1);
    // the explanation panel lies over the side rivers here: it waits for a
    // hovered command, even in a call window
    ronsel_init(a);
    // The panel's sprites do exist here and are hidden, so the visible flag is what has to be
    // tested, not the pointer.
    ASSERT_NE(g_selwin->setu_text, nullptr);
    EXPECT_EQ(g_selwin->setu_text->visible, 0);
    EXPECT_EQ(g_selwin->setu_bg->visible, 0);
}

// The cursor bar lies on the hovered command's plate and over its label,
// whatever the label's length: the deal window and the four-seat turn
// window (four command columns), the two-seat turn window (six).
TEST_F(Windows, TheBarLiesOnTheHoveredCommandsPlate)
{
    // Goes through every command of the current window, hovers it and compares the bar with the
    // plate of the same id. The plate limits come from the column count: with four columns and a
    // plate at x 100, the bar must lie between 103 and 233; with six, between 100 and 212.
    const auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        ASSERT_NE(g_selwin, nullptr);
        const bool six = g_selwin->com_cols == 6;
        int checked = 0;
        for (int i = 0; i < g_selwin->cnt; ++i) {
            const selwin_item& it = g_selwin->item[i];
            if (it.cls != SELWIN_COM)
                continue;
            SCOPED_TRACE(mjcom_label(it.id));
            const selwin_panel* plate = nullptr;
            for (int p = 0; p < g_selwin->com_cnt; ++p)
                if (g_selwin->com[p].key == it.id)
                    plate = &g_selwin->com[p];
            ASSERT_NE(plate, nullptr);
            selwin_hover_set(g_selwin, i);
            // The step comes after the hover and before the measuring, so that the window can
            // bring its bar to the new item.
            selwin_step(g_selwin);
            const spr_entry* bar = g_selwin->bar;
            ASSERT_NE(bar, nullptr);
            // the plate: 130 wide from 3 in (112 from 0 with six columns)
            const int left = plate->x + (six ? 0 : 3), right = plate->x + (six ? 112 : 133);
            EXPECT_GE(bar->x, left);
            EXPECT_LE(bar->x + bar->w, right);
            EXPECT_EQ(bar->y, it.y) << "level with the label";
            // Halving the byte length assumes labels made of two-byte characters throughout. Five
            // characters are 10 bytes and 5 * 16 = 80 dots wide; a single-byte character in a
            // label would upset the count.
            const int chars = int(std::strlen(mjcom_label(it.id))) / 2;
            const int label_w = chars * mjcom_label_step(16 * chars);
            // With four columns the label starts 19 dots right of the item's x, with six at the x
            // itself. The tolerance of 8 below is half a character.
            const int label_mid = it.x + (six ? 0 : 19) + label_w / 2, bar_mid = bar->x + bar->w / 2;
            EXPECT_LE(std::abs(label_mid - bar_mid), 8) << label_mid << " " << bar_mid;
            ++checked;
        }
        // Without a lower bound, a window that lists no commands would pass the loop unchecked.
        EXPECT_GE(checked, 3);
    };
    open(MJ_LAYOUT_TWO);
    waza_haipai_init(a);
    check("deal window");
    tumo_waza_init(a);
    check("two-seat turn window");
    // The window goes before the match it was opened for, and the second open() then looks up the
    // character of the new match.
    selwin_end();
    match_release();
    open(MJ_LAYOUT_FOUR);
    tumo_waza_init(a);
    check("four-seat turn window");
}

// At four seats the explanation panel would cover the side rivers, so a
// window that a right click or Escape leaves says so in a caption under its
// command plates, from its opening and while a command is hovered: in the
// gap the plates leave above the round plate, clear of the three other
// seats' rivers (the called tile is the last of one of them).
TEST_F(Windows, AtFourSeatsACaptionUnderTheCommandsSaysHowToLeave)
{
    open(MJ_LAYOUT_FOUR);
    const lay_rec* hud = hud_lay_get(MJ_LAYOUT_FOUR);
    ASSERT_NE(hud, nullptr);
    const int round_plate_top = hud[9].y;
    const int left_river = table_lay_get(MJ_LAYOUT_FOUR, 3)->rec[LAY_RIVER].x;   // its tiles lie left of x
    const int right_river = table_lay_get(MJ_LAYOUT_FOUR, 1)->rec[LAY_RIVER].x;  // right of x
    const int top_river = table_lay_get(MJ_LAYOUT_FOUR, 2)->rec[LAY_RIVER].y;    // above y
    const struct {
        void (*init)(mjgamechr*);
        const char* caption;  // null: none
    } cases[] = {
        {waza_haipai_init, nullptr},  // cancel does nothing at the deal
        {tumo_waza_init, "右クリック・ＥＳＣ：閉じる"},
        {ronsel_init, "右クリック・ＥＳＣ：見送り"},
        {tyankan_win_init, "右クリック・ＥＳＣ：見送り"},
    };
    for (const auto& c : cases) {
        c.init(a);
        ASSERT_NE(g_selwin, nullptr);
        selwin* w = g_selwin;
        SCOPED_TRACE(w->kind);
        ASSERT_NE(w->caption, nullptr);
        // -1 stands for no hovered item and 0 for the first item. Both are tried because the
        // caption has to stay while the explanation comes and goes.
        for (int hovered : {-1, 0}) {
            SCOPED_TRACE(hovered);
            selwin_setu_draw(w, hovered);
            rend_text runs[SELWIN_SETU_RUNS];
            const int n = selwin_setu_runs(w, hovered, runs, SELWIN_SETU_RUNS);
            if (!c.caption) {
                EXPECT_EQ(w->caption->visible, 0);
                EXPECT_EQ(n, hovered < 0 ? 0 : 1) << "a hovered command keeps its explanation";
                continue;
            }
            // The caption is the last run, so at least one run must exist before n - 1 is used as
            // an index.
            ASSERT_GE(n, 1);
            const rend_text& last = runs[n - 1];
            EXPECT_STREQ(last.text, c.caption);
            EXPECT_EQ(n, hovered < 0 ? 1 : 2) << "no panel hint, a hovered command's explanation first";
            ASSERT_EQ(w->caption->visible, 1);
            EXPECT_EQ(w->setu_text->visible, hovered < 0 ? 0 : 1) << "the panel waits for a hovered command";
            // the sprite shows the caption's run, whole
            const spr_entry& sp = *w->caption;
            // The sprite shows a strip of the text picture, so its v has to be the y of the
            // caption's run. Both captions have 13 characters, 26 bytes, which makes the strip 13
            // steps wide.
            EXPECT_EQ(sp.v, last.y);
            EXPECT_EQ(sp.w, int(std::strlen(c.caption)) / 2 * last.x_step);
            EXPECT_GE(sp.h, last.x_step) << "as tall as a character";
            EXPECT_LE(sp.w, 30 * last.x_step);
            // where it stands: under every command plate, above the round
            // plate and the hovered explanation, clear of the rivers
            for (int i = 0; i < w->com_cnt; ++i)
                if (const spr_entry* plate = w->com[i].frame) {
                    EXPECT_GE(sp.y, plate->y + plate->h) << "command plate " << i;
                }
            EXPECT_LE(sp.y + sp.h, round_plate_top);
            // The explanation limits the caption only while an item is hovered; with none, its
            // text is hidden and its place does not matter.
            if (hovered >= 0) {
                EXPECT_LE(sp.y + sp.h, w->setu_text->y);
            }
            EXPECT_GE(sp.y, top_river);
            EXPECT_GE(sp.x, left_river);
            EXPECT_LE(sp.x + sp.w, right_river);
        }
    }
}

// A member panel marks each card the member holds, B cards first, six a row
// from the bottom, and its status text shows the member's effect lines.
TEST_F(Windows, AMemberPanelMarksTheMembersCards)
{
    open(MJ_LAYOUT_TWO);
    btl_member& m = a->team->member[0];
    // Seven cards of three types: two with u 0, one with u 16 and four with u 32. The marks stand
    // 11 dots apart from x 30; the first six fill the row at y 100, and the seventh starts again
    // at x 30 in a row 18 dots higher.
    m.card_num[0] = 2;
    m.card_num[1] = 1;
    m.card_num[2] = 4;
    tumo_waza_init(a);
    ASSERT_NE(g_selwin, nullptr);
    waza_rec w{};
    w.in_use = 1;
    g_selwin->panel_mode = 1;
    ASSERT_GE(mjcom_set(g_selwin, -5, 0, SELWIN_ST_OK, 1, 0, &w, &m, a->team, a->seat), 0);
    const selwin_panel* p = nullptr;
    for (int i = 0; i < g_selwin->chr_cnt; ++i)
        if (g_selwin->chr[i].key == 0)
            p = &g_selwin->chr[i];
    ASSERT_NE(p, nullptr);
    const struct {
        int dx, dy, u;
    } marks[] = {{30, 100, 0}, {41, 100, 0}, {52, 100, 16}, {63, 100, 32},
                 {74, 100, 32}, {85, 100, 32}, {30, 82, 32}};
    for (int i = 0; i < int(std::size(marks)); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(p->card[i], nullptr);
        EXPECT_EQ(p->card[i]->x, p->x + marks[i].dx);
        EXPECT_EQ(p->card[i]->y, p->y + marks[i].dy);
        EXPECT_EQ(p->card[i]->u, marks[i].u);
        EXPECT_EQ(p->card[i]->v, 256);
    }
    // The slot after the last card must stay null, which shows that the marks end with the seven
    // cards held.
    EXPECT_EQ(p->card[7], nullptr);
    ASSERT_NE(p->status, nullptr);
    // The callback gets nothing but the sprite, so the member it describes has to hang on owner.
    EXPECT_EQ(p->status->owner, &m);
    EXPECT_EQ(p->status->draw_cb, &chr_panel_cb);
    chr_panel_cb(p->status);  // draws the lines of a member without effects
}

TEST_F(Windows, TheTurnWindowMarksTheKindsOfItsKanCandidates)
{
    open(MJ_LAYOUT_TWO);
    // Kinds 5 and 28 are held four times and the six others once, so exactly two kinds can make a
    // concealed kan.
    const int kinds[14] = {5, 5, 5, 5, 11, 12, 13, 20, 21, 22, 28, 28, 28, 28};
    std::memset(a->seat->hai, 0, sizeof a->seat->hai);
    // A tile byte holds the kind in the low six bits and the copy number times 64 above it. The
    // four tiles of kind 5 become 5, 69, 133 and 197. Those of kind 28 start at index 10 and get
    // copies 2, 3, 0 and 1, still all different.
    for (int i = 0; i < 14; ++i)
        a->seat->hai[i] = static_cast<uint8_t>(kinds[i] + 64 * (i % 4));
    // a wall with a replacement tile to draw
    ru3_sys* t = ru3_sys_cur;
    // 34 kinds of four copies fill the 136 places: p / 4 runs from 0 to 33, which gives the kinds
    // 1 to 34. With dead_pos at 122, the last 14 places form the dead wall.
    for (int p = 0; p < 136; ++p)
        t->yama[p] = {hai_make(1 + p / 4, p % 4), YAMA_HIDDEN, YAMA_OWNER_WALL, 0};
    t->yama_top = 0;
    t->tumo_pos = 0;
    t->dead_pos = 122;
    a->seat->tumo = 1;
    a->sw.kan_mark[7] = 1;  // left from an earlier turn
    tumo_waza_init(a);
    ASSERT_NE(g_selwin, nullptr);
    // All 36 marks are compared, not just the two expected ones, so the mark left on 7 fails the
    // test unless opening the window clears the old marks.
    for (int k = 0; k < 36; ++k)
        EXPECT_EQ(a->sw.kan_mark[k], k == 5 || k == 28 ? 1 : 0) << k;
}

TEST_F(Windows, AWindowTakesAtMost64Items)
{
    open(MJ_LAYOUT_TWO);
    selwin* w = selwin_init(a, SELWIN_K_RIVER);
    // Once it is current, the window is freed by the selwin_end in TearDown. The hit areas are set
    // up before the first item because each item added also takes one.
    selwin_make_current(w);
    selwin_hit_init(w);
    int added = 0;
    // The ids run from 1 to 34 and then repeat, so a duplicate tile takes a place of its own. Of
    // the 80 tries, 64 succeed and the other 16 get a negative answer.
    for (int n = 0; n < 80; ++n)
        if (mjcom_set(w, 3, 1 + n % 34, 1, 1, 0, nullptr, nullptr, a->team, a->seat) >= 0)
            ++added;
    EXPECT_EQ(added, SELWIN_ITEMS);
    EXPECT_EQ(w->cnt, SELWIN_ITEMS);
    // The hit areas must stop at the same count as the items, or a hovered index could point past
    // the item list.
    EXPECT_EQ(w->hit->count, SELWIN_ITEMS);
}

TEST_F(Windows, TheTurnWindowTakesASealedCommandTheCallWindowRefusesIt)
{
    open(MJ_LAYOUT_TWO);
    tumo_waza_init(a);
    int i = item(MJCOM_AUTO);
    ASSERT_GE(i, 0);
    // The state is written into the item directly, so the case depends on no real seal. It is a
    // command that the turn poll accepts in this state.
    g_selwin->item[i].state = SELWIN_ST_SEALED_HAND;
    EXPECT_EQ(choose(i, tumo_waza_ctrl), 1);
    EXPECT_EQ(a->sw.auto_play, 1);
    // The flag lives in the character and not in the window, so opening the next window would not
    // be a reason for it to go back to 0.
    a->sw.auto_play = 0;

    ronsel_init(a);
    i = item(MJCOM_RON);
    g_selwin->item[i].state = SELWIN_ST_SEALED_HAND;
    EXPECT_EQ(choose(i, ronsel_ctrl), 0) << "refused, the window stays";
    EXPECT_NE(g_selwin, nullptr);
    g_selwin->item[i].state = SELWIN_ST_OK;
    EXPECT_EQ(choose(i, ronsel_ctrl), 352);
}

// What a right click or Escape answers in each window, and what the window
// says of it until an item is hovered: a player who does not want the call
// or the riichi offered must learn there how to go on without it.
TEST_F(Windows, CancelByWindow)
{
    open(MJ_LAYOUT_TWO);
    const struct {
        void (*init)(mjgamechr*);
        int32_t (*poll)();
        int32_t answer;
        const char* hint;  // null: the panel stays hidden
    } cases[] = {
        {waza_haipai_init, waza_haipai_ctrl, 0, nullptr},  // cancel does nothing at the deal
        {tumo_waza_init, tumo_waza_ctrl, 2, "右クリックかＥＳＣキーで閉じて、捨てる牌を選びます"},
        {ronsel_init, ronsel_ctrl, 1, "右クリックかＥＳＣキーで見送ります"},
        {tyankan_win_init, tyankan_win_ctrl, 1, "右クリックかＥＳＣキーで見送ります"},
    };
    for (const auto& c : cases) {
        c.init(a);
        ASSERT_NE(g_selwin, nullptr);
        SCOPED_TRACE(g_selwin->kind);
        rend_text runs[SELWIN_SETU_RUNS];
        const int n = selwin_setu_runs(g_selwin, -1, runs, SELWIN_SETU_RUNS);
        ASSERT_NE(g_selwin->setu_text, nullptr);
        if (!c.hint) {
            EXPECT_EQ(n, 0);
            EXPECT_EQ(g_selwin->setu_text->visible, 0);
        } else {
            ASSERT_EQ(n, 1);
            EXPECT_STREQ(runs[0].text, c.hint);
            EXPECT_LE(int(std::strlen(c.hint)) / 2, runs[0].chars) << "the hint keeps to one line";
            EXPECT_EQ(g_selwin->setu_text->visible, 1);
        }
        g_BtnTrigger = BTN_CANCEL;
        EXPECT_EQ(c.poll(), c.answer);
        g_BtnTrigger = 0;
    }
    // The cancel answers -1 here, since 1 is what this poll gives when a candidate is taken. The
    // press left in g_BtnTrigger is cleared by TearDown.
    nakisel_init(a);
    g_BtnTrigger = BTN_CANCEL;
    EXPECT_EQ(nakisel_ctrl(), -1);
}

TEST_F(Windows, SkillAnswersAndWhatTheyRecord)
{
    open(MJ_LAYOUT_TWO);
    static waza_rec w;
    std::memset(&w, 0, sizeof w);
    w.in_use = 1;
    std::strcpy(w.name, "テスト");

    // a turn skill the table lacks: 0, nothing recorded
    tumo_waza_init(a);
    w.kind = 5;
    w.kouka_type = 1;
    int i = skill_row(w, SELWIN_ST_OK);
    EXPECT_EQ(choose(i, tumo_waza_ctrl), 0);
    EXPECT_EQ(a->team->act.active, 0);

    // effect 159: recorded at the turn, not in the call window
    w.kouka_type = 159;
    EXPECT_EQ(choose(i, tumo_waza_ctrl), -1023);
    EXPECT_EQ(a->team->act.active, 1);
    // The record is cleared by hand so that the check after the call window sees that poll's
    // effect alone.
    std::memset(&a->team->act, 0, sizeof a->team->act);
    ronsel_init(a);
    i = skill_row(w, SELWIN_ST_OK);
    EXPECT_EQ(choose(i, ronsel_ctrl), -1023);
    EXPECT_EQ(a->team->act.active, 0);

    // a blocked skill is refused and keeps the window
    w.kouka_type = 2;
    // A skill answer leaves the window open: the call window from the step before is still current
    // and takes another row.
    const int blocked = skill_row(w, SELWIN_ST_BLOCKED);
    EXPECT_EQ(choose(blocked, ronsel_ctrl), 0);
    EXPECT_NE(g_selwin, nullptr);
    EXPECT_EQ(a->team->act.active, 0);

    // the guard windows: only state 1, answering their state
    const struct {
        // With a guard of 0 the answer is fixed by the kind, such as 358 or 10000. Otherwise the
        // poll hands back the guard value given to waza_only_init: 277 goes in and 277 comes out.
        int kind;
        int32_t guard, answer;
    } guards[] = {{SELWIN_K_RON_GRD, 0, 358}, {SELWIN_K_TUMO_GRD, 0, 380}, {SELWIN_K_NAKI_GRD, 277, 277},
                  {SELWIN_K_GRD, 197, 197},   {SELWIN_K_RITI_GRD, 171, 171}, {SELWIN_K_KUBARI, 0, 2},
                  {SELWIN_K_KUBARI2, 0, 2},   {SELWIN_K_NOW, 0, 10000}};
    for (const auto& g : guards) {
        std::memset(&a->team->act, 0, sizeof a->team->act);
        waza_only_init(a, g.kind, g.guard);
        // The sealed row is tried first because its refusal keeps the window, which the usable row
        // then joins. Both rows share w, so the state alone makes the difference.
        const int sealed = skill_row(w, SELWIN_ST_SEALED_HAND);
        EXPECT_EQ(choose(sealed, waza_grd_ctrl), 0) << g.kind;
        const int ok = skill_row(w, SELWIN_ST_OK);
        EXPECT_EQ(choose(ok, waza_grd_ctrl), g.answer) << g.kind;
        EXPECT_EQ(a->team->act.active, 1) << g.kind;
    }
}

TEST_F(Windows, TheDealWindowAndTheGiveUpQuestion)
{
    open(MJ_LAYOUT_TWO);
    waza_haipai_init(a);
    const int give_up = item(MJCOM_GIVEUP);
    ASSERT_GE(give_up, 0);
    // The script answers the give-up question in the player's place: 0 refuses and 1 confirms. It
    // is a global, so it is put back to -1 afterwards; otherwise later questions would be answered
    // too.
    g_giveup_script = 0;
    EXPECT_EQ(choose(give_up, waza_haipai_ctrl), 0) << "refused: the window stays";
    EXPECT_NE(g_selwin, nullptr);
    g_giveup_script = 1;
    EXPECT_EQ(choose(give_up, waza_haipai_ctrl), 20);
    EXPECT_EQ(g_selwin, nullptr) << "confirmed: the window closes itself";
    g_giveup_script = -1;

    waza_haipai_init(a);
    EXPECT_EQ(choose(item(MJCOM_SETU), waza_haipai_ctrl), -1022);
    waza_haipai_init(a);
    // Going on with the deal answers 1, the same as polling with no window, so for the caller both
    // lead onward.
    EXPECT_EQ(choose(item(MJCOM_HAIPAI), waza_haipai_ctrl), 1);
}

TEST_F(Windows, TheCallVariantWindowWritesTheChosenCandidate)
{
    open(MJ_LAYOUT_TWO);
    seat_rec* s = a->seat;
    s->kouho_cnt = 2;
    s->kouho[0] = {NAKI_CHI, 1, 3, 2, {1, 2, 3, 0}};
    // The two candidates differ in their first tile, 1 against 2, so tiles[0] is enough to show
    // which one was copied to naki_take.
    s->kouho[1] = {NAKI_CHI, 1, 3, 2, {2, 3, 4, 0}};
    nakisel_init(a);
    ASSERT_NE(g_selwin, nullptr);
    ASSERT_NE(g_selwin->naki_hit, nullptr);
    EXPECT_EQ(g_selwin->naki_hit->count, 2);
    // Without a press the poll answers 0 and keeps waiting. The current index is then set
    // directly, in place of a pointer over the second candidate.
    EXPECT_EQ(nakisel_ctrl(), 0);
    g_selwin->naki_hit->current = 1;
    g_BtnTrigger = BTN_DECIDE;
    EXPECT_EQ(nakisel_ctrl(), 1);
    EXPECT_EQ(s->naki_take.tiles[0], 2);
}


}  // namespace

// The explanation of the hovered item: a call or win command names its
// longest running ban (the seat's ban bytes or the team-wide seals), a skill
// its cost line and, while disabled, its seal note.
TEST_F(Windows, TheExplanationShowsBansCostsAndSeals)
{
    open(MJ_LAYOUT_TWO);
    tumo_waza_init(a);
    ASSERT_NE(g_selwin, nullptr);
    // Finds a run by its exact position, as the number and order of the runs vary with the skill.
    // Null means that nothing is written there, which is how a missing seal note is recognised.
    auto run_at = [](const rend_text* runs, int n, int x, int y) -> const rend_text* {
        for (int i = 0; i < n; ++i)
            if (runs[i].x == x && runs[i].y == y)
                return &runs[i];
        return nullptr;
    };
    rend_text runs[SELWIN_SETU_RUNS];

    // The number of turns selects the wording: 3 is padded to two places, 12 fills them, 150 is
    // shown as endless and 200 as lasting for the hand. A ban counts only for the commands it
    // covers, so a pon ban adds nothing to ron.
    const struct {
        const char* what;
        int id;
        int fuin;      // ban byte set, or -1
        int cnt;       // team seal counter set, or -1
        int32_t turns;
        const char* text;
    } coms[] = {
        {"a riichi ban", MJCOM_RITI, FUIN_RITI, -1, 3, "リーチします　封印　３ターン"},
        {"a win ban bars tsumo", MJCOM_TUMO, FUIN_AGARI, -1, 12, "ツモします　封印１２ターン"},
        {"a team-wide win seal bars ron", MJCOM_RON, -1, TEAM_CNT_BAN_AGARI, 150, "ロンします　封印∞"},
        {"a call ban of the hand", MJCOM_CHI, FUIN_NAKI, -1, 200, "チーします　封印１局"},
        {"a team-wide kan seal", MJCOM_KAN, -1, TEAM_CNT_SEAL_KAN, 7, "カンします　封印　７ターン"},
        {"a pon ban leaves ron", MJCOM_RON, FUIN_PON, -1, 4, "ロンします"},
        {"no ban on おまかせ", MJCOM_AUTO, FUIN_RITI, -1, 5, "ＣＰＵにまかせます"},
    };
    // one item of each class, retold case by case
    const int com = mjcom_set(g_selwin, 1, MJCOM_RITI, -1, 1, 0, nullptr, nullptr, a->team, a->seat);
    ASSERT_GE(com, 0);
    for (const auto& c : coms) {
        SCOPED_TRACE(c.what);
        // Bans come from two places, the seat's bytes and the team's counters. Both are cleared
        // before each case, because the longest one is shown and an old 200 would hide a new 7.
        std::memset(a->seat->fuin, 0, sizeof a->seat->fuin);
        std::memset(a->team->team_cnt, 0, sizeof a->team->team_cnt);
        if (c.fuin >= 0)
            a->seat->fuin[c.fuin] = uint8_t(c.turns);
        if (c.cnt >= 0)
            a->team->team_cnt[c.cnt] = c.turns;
        // The same row is given another command id in each case, as the explanation is worked out
        // from the item anew at every call.
        g_selwin->item[com].id = c.id;
        ASSERT_EQ(selwin_setu_runs(g_selwin, com, runs, SELWIN_SETU_RUNS), 1);
        EXPECT_STREQ(runs[0].text, c.text);
        // A ban note is appended to the plain explanation, so a longer text means that one is
        // shown. Such a text is set 15 characters to a line instead of 30, with twice the line
        // step; the riichi text with its ban has 14 and stays on one line.
        const bool ban = std::strlen(c.text) > std::strlen(mjcom_setu(c.id));
        EXPECT_EQ(runs[0].chars, ban ? 15 : 30);
        EXPECT_EQ(runs[0].line_step, ban ? 40 : 20);
    }
    std::memset(a->seat->fuin, 0, sizeof a->seat->fuin);
    std::memset(a->team->team_cnt, 0, sizeof a->team->team_cnt);

    static waza_rec w;
    std::memset(&w, 0, sizeof w);
    const int skill = skill_row(w, SELWIN_ST_OK);
    ASSERT_GE(skill, 0);
    // A free skill shows its interval, padded like the turns above. WAZA_COST_NP_ALL reads as 100
    // or more while np_lv is 0 and as all NP at the levels 1 and 2 tried here. The seal note
    // follows dis_turn: 4 gives turns, 150 endless and 230 the hand.
    const struct {
        const char* what;
        int32_t cost_type, wait_init, dis_turn;
        uint16_t np_lv;
        const char* cost;
        const char* seal;  // null: no seal note
    } skills[] = {
        {"a free skill", WAZA_COST_FREE, 3, 0, 0, "使用間隔　　３ターン　　", nullptr},
        {"a long interval", WAZA_COST_FREE, 12, 0, 0, "使用間隔　１２ターン　　", nullptr},
        {"a fixed NP cost", WAZA_COST_NP_400, 0, 0, 0, "必要なＮＰ４００固定", nullptr},
        {"an NP skill below a level", WAZA_COST_NP_ALL, 0, 0, 0, "必要なＮＰ１００以上", nullptr},
        {"an NP skill at a level", WAZA_COST_NP_ALL, 0, 0, 2, "必要なＮＰ全て", nullptr},
        {"sealed for turns", WAZA_COST_FREE, 2, 4, 0, "使用間隔　　２ターン　　", "封印中４ターン"},
        {"sealed for good", WAZA_COST_NP_400, 0, 150, 0, "必要なＮＰ４００固定", "封印中∞"},
        {"sealed for the hand", WAZA_COST_NP_ALL, 0, 230, 1, "必要なＮＰ全て", "封印中１局"},
    };
    for (const auto& c : skills) {
        SCOPED_TRACE(c.what);
        // The row points at w, so refilling w changes the skill it shows. The whole record is
        // wiped first, or a dis_turn from the previous case would bring up a seal note.
        std::memset(&w, 0, sizeof w);
        w.in_use = 1;
        std::strcpy(w.name, "テスト");
        w.cost_type = c.cost_type;
        w.wait_init = c.wait_init;
        w.dis_turn = c.dis_turn;
        w.np_lv = c.np_lv;
        const int n = selwin_setu_runs(g_selwin, skill, runs, SELWIN_SETU_RUNS);
        const rend_text* name = run_at(runs, n, 0, 2);
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name->text, "テスト");
        const rend_text* cost = run_at(runs, n, 240, 4);
        ASSERT_NE(cost, nullptr);
        EXPECT_STREQ(cost->text, c.cost);
        const rend_text* seal = run_at(runs, n, 448, 54);
        if (!c.seal) {
            EXPECT_EQ(seal, nullptr);
            continue;
        }
        ASSERT_NE(seal, nullptr);
        EXPECT_STREQ(seal->text, c.seal);
        EXPECT_EQ(seal->colour.r, 48);
        EXPECT_EQ(seal->colour.g, 48);
        EXPECT_EQ(seal->colour.b, 255);
    }

    // the panel's callback draws the hovered item's runs
    selwin_hover_set(g_selwin, skill);
    // The callback is called by hand, with no frame drawn, and takes the item from the window's
    // hover, which therefore has to be set first.
    if (g_selwin->setu)
        g_selwin->setu->draw_cb(g_selwin->setu);
}
