// The tile-choice window: which kinds a draw choice offers (by draw mode and
// by the team's pending draw effects, with their uses), the cells of each
// window kind, toggling and completing a choice, cancel by kind, the window's
// limits, and the player's draw choice at the draw-choice state.
#include "table/paisel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

#include "app/hit.h"
#include "mahjong/ru3_sys.h"
#include "mahjong/yama.h"
#include "match/match_fixture.h"
#include "match/mjgamechr.h"
#include "match/seat_act.h"
#include "match/seat_human.h"
#include "match/team_rec.h"
#include "platform/input_words.h"
#include "skills/kouka.h"
#include "table/selwin.h"

namespace {

// Walks the mask from index 1, because kinds start at 1 and entry 0 stands for none. A nonzero
// entry counts as offered, so mask[2] and mask[28] set give "2,28" and an unset mask gives an
// empty string. The ascending order lets a test compare the whole mask with one literal.
std::string kinds_of(const uint8_t mask[PAISEL_KINDS])
{
    std::string s;
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        if (mask[k])
            s += (s.empty() ? "" : ",") + std::to_string(k);
    return s;
}

// Both ends are included, and lo above hi gives an empty string. The separator has to match
// kinds_of, since the two results are compared as text; a caller joining two ranges adds the comma
// between them itself.
std::string range(int lo, int hi)
{
    std::string s;
    for (int k = lo; k <= hi; ++k)
        s += (s.empty() ? "" : ",") + std::to_string(k);
    return s;
}

// A connected two-seat match with the player's actor, a full wall in kind
// order and an empty river.
struct Paisel : ConnectedMatch {
    // a is the actor whose team has cpu_flag 0, o the other one. t is a plain alias of
    // ru3_sys_cur, taken after the connection and used by the helpers to edit the wall and the
    // discard log directly.
    mjgamechr* a = nullptr;
    mjgamechr* o = nullptr;
    ru3_sys* t = nullptr;

    void SetUp() override
    {
        match_connect(MJ_LAYOUT_TWO);
        // The pool is set up only while there is none, so one left by an earlier test in the same
        // process is kept.
        if (!hit_pool)
            hit_init();
        g_KeyInputMode = 0;
        for (int i = 0; i < g_mjgamechr_cnt; ++i) {
            mjgamechr* c = g_mjgamechr[i];
            if (c && c->team && c->team->cpu_flag == 0)
                a = c;
            else if (c)
                o = c;
        }
        ASSERT_NE(a, nullptr);
        ASSERT_NE(o, nullptr);
        t = ru3_sys_cur;
        ASSERT_NE(t, nullptr);
        // Position p holds kind 1 + p / 4, copy p % 4: positions 0 to 3 are the four copies of
        // kind 1, and position 135 is copy 3 of kind 34. Copy 0 of a kind therefore comes first,
        // which the expected picks below rely on.
        for (int p = 0; p < 136; ++p)
            t->yama[p] = {hai_make(1 + p / 4, p % 4), YAMA_HIDDEN, YAMA_OWNER_WALL, 0};
        t->yama_top = 0;
        t->tumo_pos = 0;
        t->dead_pos = 122;
        t->dora_cnt = 0;
        t->sute_cnt = 0;
        t->jogai_cnt = 0;
        // The hand and the calls are emptied because several draw modes and effects derive their
        // kinds from them. A slot holding 0 is an empty slot.
        std::memset(a->seat->hai, 0, sizeof a->seat->hai);
        a->seat->naki_cnt = 0;
        // The effects live with the team's holder, the same record that effect() adds to. The list
        // and its count are cleared together so that they agree.
        btl_member& h = team_holder(*a->team);
        std::memset(h.kouka, 0, sizeof h.kouka);
        h.kouka_count = 0;
    }
    void TearDown() override
    {
        // The press is dropped and a window left open by a test is closed before the base class
        // takes the match down.
        g_BtnTrigger = 0;
        paisel_end();
        ConnectedMatch::TearDown();
    }
    // Takes the tile out of the wall into a hand slot.
    void hold(int slot, hai_code c)
    {
        a->seat->hai[slot] = c;
        // The wall entry keeps its place and its code; only its owner changes, which is enough for
        // it to stop counting as a copy left. Each code occurs once in the wall, so one entry is
        // affected.
        for (auto& e : t->yama)
            if (e.hai == c)
                e.owner = 0;
    }
    // Takes the tile out of the wall as hold does, then appends it to the log under the index of
    // the given seat. The hand is not touched, and the order of the calls is the order of the
    // river.
    void discard(const seat_rec* s, hai_code c, uint8_t kind = SUTE_NORMAL)
    {
        for (auto& e : t->yama)
            if (e.hai == c)
                e.owner = 0;
        t->sute_log[t->sute_cnt++] = {c, kind, static_cast<uint8_t>(seat_index(s)), 0};
    }
    // Type and number of uses are what the tests vary; the other arguments are the same for every
    // effect. The record is returned so that a test can check that it was added.
    kouka_rec* effect(int type, int uses)
    {
        return kouka_add(team_holder(*a->team), {}, 0, type, 150, uses, 0);
    }
    // Gives the trigger to exactly one paisel_ctrl call and clears it afterwards, so a press can't
    // act on a later frame. The answer is 0 while the choice goes on, -1 when it is cancelled, and
    // otherwise the number of cells taken.
    int frame(uint32_t trigger)
    {
        g_BtnTrigger = trigger;
        const int r = paisel_ctrl();
        g_BtnTrigger = 0;
        return r;
    }
    // The item is a cell index from 0, not a kind: in a window of all kinds, item 3 is kind 4. The
    // hover has to be set first, since the decide press acts on the hovered cell.
    int choose(int item)
    {
        selwin_hover_set(g_selwin, item);
        return frame(BTN_DECIDE);
    }
};

TEST(PaiselPlain, WithNoWindowTheChoiceIsCancelled)
{
    // This test runs without the fixture, so a window left by an earlier test has to be closed
    // here before the answer means anything.
    paisel_end();
    EXPECT_EQ(paisel_ctrl(), -1);
}

TEST_F(Paisel, KindsByDrawMode)
{
    // hand: 1m 1m 2m 5s 5s 5s, east
    for (auto [slot, c] : {std::pair{0, hai_make(1, 0)}, {1, hai_make(1, 1)}, {2, hai_make(2, 0)},
                           {3, hai_make(14, 0)}, {4, hai_make(14, 1)}, {5, hai_make(14, 2)}, {6, hai_make(28, 0)}})
        hold(slot, c);
    discard(a->seat, hai_make(20, 0));
    discard(o->seat, hai_make(30, 0));
    // The hand holds kind 1 twice, 2 and 28 once and 14 three times, so modes 18, 19 and 20 tell
    // the kinds apart by copies held. Mode 21 wants suit neighbours not in the hand: 2 gives 3, 14
    // gives 13 and 15, while 1 and 2 are each other's neighbour and drop out.
    const struct {
        int mode;
        std::string kinds;
    } cases[] = {
        {1, ""},
        {12, ""},
        {33, ""},
        {8, range(1, 9)},
        {13, range(1, 9)},
        {10, range(10, 18)},
        {9, range(19, 27)},
        {16, range(28, 34)},
        {17, "1,9,10,18,19,27," + range(28, 34)},
        {18, "2,28"},
        {19, "1"},
        {20, "14"},
        {21, "3,13,15"},  // honours are no suit
        {22, "20"},
        {23, "20,30"},
        {34, "1,2,14,28"},
        {7, range(1, 34)},
        {0, range(1, 34)},
    };
    // The array is neither initialised nor cleared between cases, so paisel_mode_mask has to write
    // the kinds it does not offer as well. Otherwise the 1 to 9 of mode 8 would still be there in
    // a later case.
    uint8_t mask[PAISEL_KINDS];
    for (const auto& c : cases) {
        paisel_mode_mask(a->team, a->seat, o->seat, c.mode, mask);
        EXPECT_EQ(kinds_of(mask), c.kinds) << "draw mode " << c.mode;
    }
}

TEST_F(Paisel, RandomKindsHaveACopyLeft)
{
    // only kinds 5, 6 and 7 have copies in the wall
    for (auto& e : t->yama)
        if (hai_kind_of(e.hai) < 5 || hai_kind_of(e.hai) > 7)
            e.owner = 0;
    uint8_t mask[PAISEL_KINDS];
    // With three kinds left in the wall the random choice has one possible result here, which
    // makes it testable as a fixed list.
    paisel_mode_mask(a->team, a->seat, o->seat, 26, mask);
    EXPECT_EQ(kinds_of(mask), "5,6,7");
    paisel_mode_mask(a->team, a->seat, o->seat, 27, mask);
    EXPECT_EQ(kinds_of(mask), "5,6,7") << "fewer kinds than asked: only those";
    // Mode 25 takes two of the three kinds. Which two is random, so the test counts entries,
    // starting at 1 to leave out the unused entry 0.
    paisel_mode_mask(a->team, a->seat, o->seat, 25, mask);
    EXPECT_EQ(std::count(mask + 1, mask + PAISEL_KINDS, 1), 2);
}

TEST_F(Paisel, PendingDrawEffectsOfferTheirKindsOnceEach)
{
    effect(16, 1);
    effect(95, 1);
    kouka_rec* twice = effect(232, 2);
    ASSERT_NE(twice, nullptr);
    effect(5, 1);  // not a draw effect
    // The uses are 1, 1 and 2, so the answer is the largest of them and not their sum of 4. It has
    // to be read before paisel_list, which spends a use of each draw effect and so lowers it.
    EXPECT_EQ(paisel_max(a), 2);

    uint8_t mask[PAISEL_KINDS] = {};
    paisel_list(a->team, a->seat, o->seat, mask);
    EXPECT_EQ(kinds_of(mask), range(10, 18) + ",32,34");
    btl_member& h = team_holder(*a->team);
    EXPECT_EQ(kouka_find(h, 16), nullptr) << "its one use is spent";
    EXPECT_EQ(kouka_find(h, 95), nullptr);
    ASSERT_NE(kouka_find(h, 232), nullptr);
    EXPECT_EQ(kouka_find(h, 232)->val, 1);
    EXPECT_NE(kouka_find(h, 5), nullptr) << "other effects stay";
    EXPECT_EQ(paisel_max(a), 1);

    // Cleared so that kinds of the first listing can't remain. This time 232 alone is left and
    // gives 34, which shows that 10 to 18 and 32 came from effects 16 and 95.
    std::memset(mask, 0, sizeof mask);
    paisel_list(a->team, a->seat, o->seat, mask);
    EXPECT_EQ(kinds_of(mask), "34");
    EXPECT_EQ(paisel_max(a), 0);
}

TEST_F(Paisel, EffectKinds)
{
    hold(0, hai_make(3, 0));
    hold(1, hai_make(3, 1));
    hold(2, hai_make(22, 0));
    discard(a->seat, hai_make(11, 0));
    discard(o->seat, hai_make(31, 0));
    a->team->suit_card[2] = 1;
    // Effect types are numbered apart from draw modes: mode 17 offers terminals and honours,
    // effect 17 offers 19 to 27. The hand (3 twice, 22 once) decides types 94 and 21, and the two
    // rivers (11 and 31) decide 99, 100 and 101.
    const struct {
        int type;
        std::string kinds;
        int may_cancel;
    } cases[] = {
        {12, "", 0},
        {17, range(19, 27), 0},
        {18, range(1, 9), 0},
        {19, range(28, 34), 0},
        {21, "22", 0},
        {94, "3", 0},
        {96, range(1, 9) + "," + range(19, 31), 0},
        {97, "32,33,34", 0},
        {99, "11", 0},
        {100, "31", 0},
        {101, "11,31", 1},
        {103, range(19, 27), 0},
        {105, range(10, 18), 0},
        {233, "28,29,30,31", 0},
    };
    for (const auto& c : cases) {
        // Cleared before each case so that the 1 set by effect 101 isn't mistaken for the answer
        // of effect 103.
        g_paisel_may_cancel = 0;
        effect(c.type, 1);
        uint8_t mask[PAISEL_KINDS] = {};
        paisel_list(a->team, a->seat, o->seat, mask);
        EXPECT_EQ(kinds_of(mask), c.kinds) << "type " << c.type;
        EXPECT_EQ(g_paisel_may_cancel, c.may_cancel) << "type " << c.type;
        // The use is spent even when the effect offers no kind, as with type 12.
        EXPECT_EQ(kouka_find(team_holder(*a->team), c.type), nullptr) << "type " << c.type;
    }
    g_paisel_may_cancel = 0;
}

TEST_F(Paisel, TheDrawChoiceOffersTheLowestCopyLeftOrABlank)
{
    hold(0, hai_make(10, 0));
    for (auto& e : t->yama)
        if (hai_kind_of(e.hai) == 12)
            e.owner = 0;
    // Mode 10 offers kinds 10 to 18, so the cell index is the kind minus 10. Copy 0 of kind 10 is
    // in the hand, so cell 0 shows copy 1. Kind 12 has no copy left, but its cell 2 remains as a
    // blank: nine cells, eight selectable.
    ASSERT_TRUE(paisel_init(a, nullptr, 1, SELWIN_K_TUMO, 10));
    selwin* w = g_selwin;
    ASSERT_EQ(w->cnt, 9);
    EXPECT_EQ(w->item[0].tile, hai_make(10, 1));
    EXPECT_EQ(w->item[2].tile, 0) << "no copy of 3s left";
    EXPECT_EQ(w->item[2].enable, 0);
    EXPECT_EQ(w->selectable, 8);
    EXPECT_EQ(a->sute_sel, -1);

    EXPECT_EQ(choose(2), 0) << "a blank cell is refused";
    EXPECT_EQ(frame(BTN_CANCEL), 0) << "a draw choice with cells left ignores cancel";
    EXPECT_EQ(choose(4), 1);
    EXPECT_EQ(a->team->xchg.pick, hai_make(14, 0));
}

TEST_F(Paisel, ToggleTwiceDeselects)
{
    ASSERT_TRUE(paisel_init(a, nullptr, 2, SELWIN_K_KINDS, 0));
    EXPECT_EQ(g_selwin->cnt, 34);
    EXPECT_EQ(choose(0), 0);
    EXPECT_EQ(g_selwin->chosen, 1);
    EXPECT_EQ(choose(0), 0);
    EXPECT_EQ(g_selwin->chosen, 0) << "chosen again: deselected";
    EXPECT_EQ(choose(3), 0);
    EXPECT_EQ(choose(33), 2) << "answers once the count is reached";
    // This window answers with kind numbers, not tile codes: cells 3 and 33 give 4 and 34. The
    // deselected cell 0 leaves no trace in take, and pick holds the last one taken.
    EXPECT_EQ(a->team->xchg.take[0], 4);
    EXPECT_EQ(a->team->xchg.take[1], 34);
    EXPECT_EQ(a->team->xchg.pick, 34);
}

TEST_F(Paisel, CancelByKind)
{
    for (int k : {1, 2, 3})
        discard(a->seat, hai_make(k, 0));

    // the own river, cancelled after two of three: the two are kept
    ASSERT_TRUE(paisel_init(a, nullptr, 3, SELWIN_K_OWN_RIVER, 0));
    ASSERT_EQ(g_selwin->cnt, 3);
    choose(0);
    choose(2);
    // The answer is the number of cells taken so far, and take holds them without a gap although
    // cell 1 was skipped.
    EXPECT_EQ(frame(BTN_CANCEL), 2);
    EXPECT_EQ(a->team->xchg.take[0], hai_make(1, 0));
    EXPECT_EQ(a->team->xchg.take[1], hai_make(3, 0));
    // without a choice it is cancelled
    ASSERT_TRUE(paisel_init(a, nullptr, 3, SELWIN_K_OWN_RIVER, 0));
    EXPECT_EQ(frame(BTN_CANCEL), -1);

    ASSERT_TRUE(paisel_init(a, nullptr, 1, SELWIN_K_KINDS, 0));
    EXPECT_EQ(frame(BTN_CANCEL), -1);

    // the draw choice: with the may-cancel word set
    ASSERT_TRUE(paisel_init(a, nullptr, 1, SELWIN_K_TUMO, 0));
    EXPECT_EQ(frame(BTN_CANCEL), 0);
    g_paisel_may_cancel = 1;
    EXPECT_EQ(frame(BTN_CANCEL), -1);
    // The cancel uses the word up, so it has to be set again for another window. The refused
    // cancel before it left this same window open.
    EXPECT_EQ(g_paisel_may_cancel, 0);

    // with no copy left of any offered kind: only blanks, and cancel works
    for (auto& e : t->yama)
        if (hai_kind_of(e.hai) >= 28)
            e.owner = 0;
    ASSERT_TRUE(paisel_init(a, nullptr, 1, SELWIN_K_TUMO, 16));
    // Mode 16 still lists its seven honour kinds without copies. With nothing selectable the
    // cancel has to work although the may-cancel word is 0, or the window could not be left.
    EXPECT_EQ(g_selwin->cnt, 7);
    EXPECT_EQ(g_selwin->selectable, 0);
    EXPECT_EQ(frame(BTN_CANCEL), -1);
}

TEST_F(Paisel, ADrawChoiceWithFewerCellsThanAskedCompletesWithWhatThereIs)
{
    for (auto& e : t->yama)
        if (hai_kind_of(e.hai) >= 28 && hai_kind_of(e.hai) != 32)
            e.owner = 0;
    ASSERT_TRUE(paisel_init(a, nullptr, 3, SELWIN_K_TUMO, 16));
    ASSERT_EQ(g_selwin->selectable, 1);
    EXPECT_EQ(frame(BTN_CANCEL), 0);
    // Three were asked for, but kind 32 is the one honour with copies, at cell 32 - 28 = 4. The
    // count needed drops to the one selectable cell, so a single choice ends it.
    EXPECT_EQ(choose(4), 1) << "the one cell there is completes the choice";
    EXPECT_EQ(a->team->xchg.pick, hai_make(32, 0));
}

TEST_F(Paisel, TheWholeDiscardLogStopsAtTheWindowsHotspots)
{
    static waza_rec w;
    std::memset(&w, 0, sizeof w);
    w.waza_id = 370;
    // Written straight into the log, so the wall still owns these tiles. Even entries belong to
    // the player and odd ones to the opponent, 35 each, and i / 34 moves to the next copy so that
    // no code repeats.
    for (int i = 0; i < 70; ++i)
        t->sute_log[t->sute_cnt++] = {hai_make(1 + i % 34, i / 34), SUTE_NORMAL,
                                      static_cast<uint8_t>(seat_index(i % 2 ? o->seat : a->seat)), 0};
    ASSERT_TRUE(paisel_init(a, &w, 1, SELWIN_K_RIVER, 0));
    EXPECT_EQ(g_selwin->cnt, PAISEL_HITS);
    EXPECT_EQ(g_selwin->hit->count, PAISEL_HITS);

    // another skill lists the own river only, and a removed or taken tile
    // is no cell
    t->sute_log[0].kind = SUTE_NORMAL | SUTE_REMOVED;
    t->sute_log[2].kind = SUTE_PON;
    w.waza_id = 1;
    ASSERT_TRUE(paisel_init(a, &w, 1, SELWIN_K_RIVER, 0));
    // Entries 0 and 2 are both the player's, so his 35 discards give 33 cells.
    EXPECT_EQ(g_selwin->cnt, 33);
    w.waza_id = 143;
    ASSERT_TRUE(paisel_init(a, &w, 1, SELWIN_K_RIVER, 0));
    // Skill 143 gives the full 35, which fits the opponent's river, where nothing was removed or
    // taken.
    EXPECT_EQ(g_selwin->cnt, 35);
}

TEST_F(Paisel, AnOpponentsHandShowsOnlyRevealedTiles)
{
    std::memset(o->seat->hai, 0, sizeof o->seat->hai);
    o->seat->hai[0] = hai_make(5, 0);
    o->seat->hai[1] = hai_make(6, 0);
    o->seat->hai[3] = hai_make(7, 0);
    std::memset(a->team->open_hai, 0, sizeof a->team->open_hai);
    // The revealed tile is entry 0 of open_hai but slot 1 of the hand, so it is matched by its
    // code and not by its slot. The empty slot 2 gives no cell, leaving three.
    a->team->open_hai[0] = hai_make(6, 0);
    ASSERT_TRUE(paisel_init(a, nullptr, 1, SELWIN_K_HAND, 0));
    ASSERT_EQ(g_selwin->cnt, 3);
    EXPECT_EQ(g_selwin->item[0].tile, 0);
    EXPECT_EQ(g_selwin->item[0].real, hai_make(5, 0));
    EXPECT_EQ(g_selwin->item[1].tile, hai_make(6, 0));
    EXPECT_EQ(choose(0), 1);
    EXPECT_EQ(a->team->xchg.pick, hai_make(5, 0)) << "the real tile under the blank";
}

TEST_F(Paisel, OnlyTileKindsOpen)
{
    EXPECT_FALSE(paisel_init(a, nullptr, 1, SELWIN_K_TURN, 0));
    EXPECT_EQ(g_selwin, nullptr);
    EXPECT_FALSE(paisel_init(nullptr, nullptr, 1, SELWIN_K_KINDS, 0));
}

// The player's draw choice at the draw-choice state.
TEST_F(Paisel, ThePlayersDrawChoice)
{
    // Clearing act_step makes the next tumo_sel_human call start over: the first call opens the
    // window and returns 0, and a later one returns 1 when the choice is over.
    act_step = {};
    a->team->tumo_sel[TUMO_SEL_COUNT] = 2;
    EXPECT_EQ(tumo_sel_human(a), 0);
    ASSERT_NE(g_selwin, nullptr);
    EXPECT_EQ(g_selwin->kind, SELWIN_K_TUMO);
    EXPECT_EQ(g_selwin->cnt, 34) << "draw mode 0 offers every kind";
    selwin_hover_set(g_selwin, 31);
    // The trigger is set by hand here because frame() would call paisel_ctrl itself, while this
    // test needs tumo_sel_human to run the window.
    g_BtnTrigger = BTN_DECIDE;
    EXPECT_EQ(tumo_sel_human(a), 1);
    g_BtnTrigger = 0;
    EXPECT_EQ(yama_next_hai(), hai_make(32, 0)) << "the chosen tile is the draw";
    EXPECT_EQ(a->team->tumo_sel[TUMO_SEL_COUNT], 1);
    EXPECT_EQ(g_selwin, nullptr);

    // a pending effect's choice, cancelled through effect 101: the decided
    // draw stands and the choice is spent
    act_step = {};
    a->team->tumo_sel[TUMO_SEL_COUNT] = 0;
    a->team->tumo_sel[TUMO_SEL_PENDING] = 1;
    a->team->tumo_sel[TUMO_SEL_MAY] = 1;
    a->team->tumo_sel[TUMO_SEL_KINDS] = 35;
    // Effect 101 offers the kinds in the rivers, so a discard is needed for the window to have a
    // cell.
    discard(a->seat, hai_make(9, 0));
    effect(101, 1);
    // Read before the window opens, so that the later comparison shows the cancel left the next
    // draw alone.
    const hai_code before = yama_next_hai();
    EXPECT_EQ(tumo_sel_human(a), 0);
    ASSERT_NE(g_selwin, nullptr);
    EXPECT_EQ(g_paisel_may_cancel, 1);
    g_BtnTrigger = BTN_CANCEL;
    EXPECT_EQ(tumo_sel_human(a), 1);
    g_BtnTrigger = 0;
    EXPECT_EQ(yama_next_hai(), before);
    EXPECT_EQ(a->team->tumo_sel[TUMO_SEL_PENDING], 0);

    // without the may-choose flag the choice is spent at once
    act_step = {};
    a->team->tumo_sel[TUMO_SEL_PENDING] = 1;
    a->team->tumo_sel[TUMO_SEL_MAY] = 0;
    EXPECT_EQ(tumo_sel_human(a), 1);
    EXPECT_EQ(g_selwin, nullptr);
    EXPECT_EQ(a->team->tumo_sel[TUMO_SEL_PENDING], 0);
    EXPECT_EQ(tumo_sel_human(a), 1) << "nothing pending";
}

}  // namespace
