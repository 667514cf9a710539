// The player's seat in a connected match: the discard handler waits for the
// hand cursor and discards the chosen slot; computer-only matches and
// "おまかせ" leave the choice to the computer.
#include "match/seat_human.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "app/sys_mes.h"
#include "match/mjgamechr.h"
#include "match/seat_act.h"
#include "match/team_rec.h"
#include "match_fixture.h"
#include "platform/input_words.h"
#include "table/bafu.h"
#include "table/card_win.h"
#include "table/haisel.h"
#include "table/paisel.h"
#include "mahjong/ru3_sys.h"
#include "skills/waza_xchg.h"
#include "table/selwin.h"
#include "table/selwin_win.h"
#include "table/setu_win.h"
#include "table/table_blk.h"
#include "app/spr.h"
#include "table/taisyo.h"
#include "app/waku.h"
#include "skills/member_rec.h"
#include "app/hit.h"
#include "flow/para2.h"
#include "flow/save.h"
#include "tools/lib/para2_writer.h"
#include "skills/schk.h"
#include <string>

namespace {

// Drives the discard handler frame by frame for the one seat the player owns. SetUp leaves a
// far-from-ready hand on an open turn, so a test that wants the turn window deals another hand
// before its first frame.
struct HumanSeat : ConnectedMatch {
    mjgamechr* a = nullptr;
    void SetUp() override
    {
        match_connect(MJ_LAYOUT_TWO);
        // Keeps the last character whose team is not marked as a computer team. The null checks
        // come first because a slot or its team may be empty.
        for (int i = 0; i < g_mjgamechr_cnt; ++i)
            if (g_mjgamechr[i] && g_mjgamechr[i]->team && g_mjgamechr[i]->team->cpu_flag == 0)
                a = g_mjgamechr[i];
        ASSERT_NE(a, nullptr);
        ASSERT_NE(a->seat, nullptr);
        // The handlers keep their step in shared state outside the character, so it is reset here
        // or a test would start in the middle of another's turn.
        seat_act_reset();
        serifu_line_reset();
        // no speech lines this hand
        for (int i = 0; i < g_mjgamechr_cnt; ++i)
            g_mjgamechr[i]->team->rsv_254816[0] = g_mjgamechr[i]->team->rsv_254816[1] = 1;
        // Set by hand because a computer-only match takes the choice away from the player, and
        // then no cursor would ever wait.
        g_mj.set.cpu_only = 0;
        // far from complete, no kan, no riichi
        const int kinds[14] = {1, 4, 7, 11, 14, 17, 20, 23, 26, 28, 29, 30, 31, 32};
        // A tile byte is its kind plus 64 times a copy number, and 0 is an empty slot. Slot 13
        // here becomes 32 + 64 * (13 % 3) = 96. The largest possible value, 32 + 128 = 160, still
        // fits the byte.
        std::memset(a->seat->hai, 0, sizeof a->seat->hai);
        for (int i = 0; i < 14; ++i)
            a->seat->hai[i] = static_cast<uint8_t>(kinds[i] + 64 * (i % 3));
        a->seat->tumo = 1;
        a->seat->sute_hai = 0;
        // The team's state and the character's view of it are set together. Tests that run another
        // handler change both in the same way.
        a->team->pks = a->pks_view = 145;
        // The hit pool outlives a single test, so it is created just once.
        if (!hit_pool)
            hit_init();
        g_KeyInputMode = 0;
    }
    // Replaces the hand in the given order, with slot 13 as the drawn tile of a 14-tile list. The
    // copy number comes from the slot, so equal kinds get different bytes only when their slots
    // differ modulo 3.
    void hand(std::initializer_list<int> kinds)
    {
        std::memset(a->seat->hai, 0, sizeof a->seat->hai);
        int i = 0;
        for (int k : kinds) {
            a->seat->hai[i] = static_cast<uint8_t>(k + 64 * (i % 3));
            ++i;
        }
    }
    void TearDown() override
    {
        // The input words and the match settings are globals. A button left set here would be read
        // by the first frame of the next test.
        g_BtnTrigger = g_BtnRepeat = 0;
        g_mj.set.cpu_only = 0;
        // The windows and the hand cursor are closed before the screen is released and the base
        // fixture takes the match down.
        selwin_end();
        haisel_end();
        table_screen_release();
        ConnectedMatch::TearDown();
    }
    // One frame of the discard handler with these input words.
    int32_t frame(bool first, uint32_t repeat = 0, uint32_t trigger = 0)
    {
        // Both words are written on each call, so a press lasts exactly one frame. The tests below
        // see 0 while the turn goes on, 1 for a discard, 146 for a skill, 167 for riichi and 376
        // for a win.
        g_BtnRepeat = repeat;
        g_BtnTrigger = trigger;
        return sute_act(a, first ? 1 : 0);
    }
};

// Each condition is switched alone and put back before the next, so a failure points at one cause.
// A missing character counts as not human.
TEST_F(HumanSeat, WhoDecides)
{
    EXPECT_TRUE(seat_is_human(a));
    a->sw.auto_play = 1;
    EXPECT_FALSE(seat_is_human(a)) << "おまかせ";
    a->sw.auto_play = 0;
    g_mj.set.cpu_only = 1;
    EXPECT_FALSE(seat_is_human(a)) << "a computer-only match";
    g_mj.set.cpu_only = 0;
    // A computer team's seat stays with the computer even when the match as a whole is not
    // computer-only.
    for (int i = 0; i < g_mjgamechr_cnt; ++i) {
        if (g_mjgamechr[i] != a) {
            EXPECT_FALSE(seat_is_human(g_mjgamechr[i])) << "a computer team";
        }
    }
    EXPECT_FALSE(seat_is_human(nullptr));
}

TEST_F(HumanSeat, TheDiscardWaitsForTheCursorAndDiscardsTheChosenSlot)
{
    EXPECT_EQ(frame(true), 0);
    EXPECT_EQ(a->sute_sel, 13) << "the cursor starts on the drawn tile";
    // Half a second of frames without input shows that the cursor has no short automatic answer of
    // its own.
    for (int n = 0; n < 30; ++n)
        ASSERT_EQ(frame(false), 0) << "no answer without the player";
    // Two steps left from the drawn tile: 13 to 12 to 11, hence slot 11 below.
    EXPECT_EQ(frame(false, HAISEL_BTN_LEFT), 0);
    EXPECT_EQ(frame(false, HAISEL_BTN_LEFT), 0);
    // Read before the decide, so the comparison does not depend on what the handler does to the
    // hand afterwards.
    const uint8_t chosen = a->seat->hai[11];
    EXPECT_EQ(frame(false, 0, BTN_DECIDE), 1);
    EXPECT_EQ(a->sute_sel, -1) << "no tile stays raised after the discard";
    EXPECT_EQ(a->seat->sute_hai, chosen);
    // Slot 11 is not the drawn tile, so the word that marks a discard of the drawn tile stays 0.
    EXPECT_EQ(a->team->drawn_chosen, 0);
}

// Counterpart of the test above: deciding without moving the cursor takes slot 13, and that is
// what sets drawn_chosen.
TEST_F(HumanSeat, TheDrawnTileChosenSetsItsWord)
{
    EXPECT_EQ(frame(true), 0);
    EXPECT_EQ(frame(false, 0, BTN_DECIDE), 1);
    EXPECT_EQ(a->team->drawn_chosen, 1);
    EXPECT_EQ(a->seat->sute_hai, a->seat->hai[13]);
}

TEST_F(HumanSeat, TheComputerChoosesWhenThePlayerDoesNot)
{
    const struct {
        const char* what;
        int cpu_only, auto_play;
    } cases[] = {{"a computer-only match", 1, 0}, {"おまかせ", 0, 1}};
    // Each case turns on one of the two reasons and clears the other, so either must be enough by
    // itself.
    for (const auto& c : cases) {
        g_mj.set.cpu_only = c.cpu_only;
        a->sw.auto_play = c.auto_play;
        a->seat->sute_hai = 0;
        // The computer may need more than one frame. Six calls without any input are allowed, and
        // an answer within them cannot have come from the player.
        int32_t answer = frame(true);
        for (int n = 0; n < 5 && answer == 0; ++n)
            answer = frame(false);
        EXPECT_EQ(answer, 1) << c.what;
        EXPECT_NE(a->seat->sute_hai, 0) << c.what;
    }
}

TEST_F(HumanSeat, WithNoSlotThatMayGoTheComputerChooses)
{
    // riichi with the drawn tile barred: the cursor cannot open
    a->seat->riti = 1;
    // The barred list holds whole tile bytes, copy number included. Under riichi the drawn tile is
    // the one that may go, so barring it leaves the cursor no slot to stand on.
    a->seat->ban_cnt = 1;
    a->seat->ban_hai[0] = a->seat->hai[13];
    // No button is pressed in these frames. Waiting for the player here would hang the match, so
    // the handler has to fall back to the computer.
    int32_t answer = frame(true);
    for (int n = 0; n < 5 && answer == 0; ++n)
        answer = frame(false);
    EXPECT_EQ(answer, 1);
}

// 234m 345m 456p 678s 55p: complete with the drawn tile; with a stray
// honour drawn instead, ready on the pair tile.
constexpr std::initializer_list<int> WON = {2, 3, 4, 3, 4, 5, 22, 23, 24, 15, 16, 17, 23, 23};
// Kinds run 1-9 for characters, 10-18 for bamboo, 19-27 for circles and from 28 for honours: 22,
// 23, 24 is 456p and 15, 16, 17 is 678s. READY differs from WON only in slot 13, where 32 replaces
// the second 5p of the pair.
constexpr std::initializer_list<int> READY = {2, 3, 4, 3, 4, 5, 22, 23, 24, 15, 16, 17, 23, 32};

// The turn window's command item of an id, or -1.
int com_item(int id)
{
    // No window gives the same -1 as a missing command, so callers check the result before using
    // it as an index.
    if (!g_selwin)
        return -1;
    // The class is compared as well as the id, so a row of another class that happens to carry the
    // same number is passed over.
    for (int i = 0; i < g_selwin->cnt; ++i)
        if (g_selwin->item[i].cls == SELWIN_COM && g_selwin->item[i].id == id)
            return i;
    return -1;
}

TEST_F(HumanSeat, TheTurnWindowOffersWhatTheHandMayDo)
{
    hand(WON);
    EXPECT_EQ(frame(true), 0);
    ASSERT_NE(g_selwin, nullptr);
    EXPECT_EQ(g_selwin->kind, SELWIN_K_TURN);
    const int tsumo = com_item(MJCOM_TUMO);
    ASSERT_GE(tsumo, 0);
    EXPECT_EQ(g_selwin->item[tsumo].state, SELWIN_ST_OK);
    // A command the hand cannot use is still listed, with state NONE. Being in the window
    // therefore does not mean being usable, and the state has to be checked too.
    EXPECT_EQ(g_selwin->item[com_item(MJCOM_KAN)].state, SELWIN_ST_NONE);
    EXPECT_GE(com_item(MJCOM_AUTO), 0);
    // The decide button acts on the hovered row. With no row hovered it must neither close the
    // window nor discard a tile.
    for (int n = 0; n < 10; ++n)
        ASSERT_EQ(frame(false, 0, BTN_DECIDE), 0) << "decide with nothing hovered waits";
    // Hovering is set directly in place of pointer movement. The win is then answered in the same
    // frame as the decide, with the window closed and the call recorded in tsumo_said.
    selwin_hover_set(g_selwin, tsumo);
    EXPECT_EQ(frame(false, 0, BTN_DECIDE), 376);
    EXPECT_EQ(g_selwin, nullptr);
    EXPECT_EQ(a->sw.tsumo_said, 1);

    // a hand far from anything opens no window: the cursor at once
    hand({1, 4, 7, 11, 14, 17, 20, 23, 26, 28, 29, 30, 31, 32});
    // Passing first again starts a new turn on the same seat, so the handler looks at the new hand
    // and not at the finished win.
    EXPECT_EQ(frame(true), 0);
    EXPECT_EQ(g_selwin, nullptr);
    EXPECT_EQ(a->sute_sel, 13);
}

// Declining the win costs nothing but the window: the cursor opens in the same frame as the
// cancel, and the discard then works as in any other turn.
TEST_F(HumanSeat, CancelAtTheTurnWindowGoesOnToTheDiscard)
{
    hand(WON);
    EXPECT_EQ(frame(true), 0);
    ASSERT_NE(g_selwin, nullptr);
    EXPECT_EQ(frame(false, 0, BTN_CANCEL), 0);
    EXPECT_EQ(g_selwin, nullptr);
    EXPECT_EQ(a->sute_sel, 13);
    // One step left of the drawn tile is slot 12, the other 5p of the pair.
    const uint8_t chosen = a->seat->hai[12];
    EXPECT_EQ(frame(false, HAISEL_BTN_LEFT), 0);
    EXPECT_EQ(frame(false, 0, BTN_DECIDE), 1);
    EXPECT_EQ(a->seat->sute_hai, chosen);
}

// The two steps are a loop: cancel leads from the window to the cursor and from the cursor back to
// the window, so a player who declined can still take the win.
TEST_F(HumanSeat, CancelAtTheCursorReopensTheTurnWindow)
{
    hand(WON);
    EXPECT_EQ(frame(true), 0);
    EXPECT_EQ(frame(false, 0, BTN_CANCEL), 0);
    ASSERT_EQ(g_selwin, nullptr);
    EXPECT_EQ(frame(false, 0, BTN_CANCEL), 0);
    ASSERT_NE(g_selwin, nullptr);
    EXPECT_EQ(g_selwin->kind, SELWIN_K_TURN);
}

TEST_F(HumanSeat, AutoPlayFromTheTurnWindowHandsTheTurnToTheComputer)
{
    hand(WON);
    EXPECT_EQ(frame(true), 0);
    // The hand is a complete one on purpose. The computer then has a clear best move, and its
    // answer can be told from a plain discard.
    selwin_hover_set(g_selwin, com_item(MJCOM_AUTO));
    // The computer may answer in the deciding frame or some frames later, so up to five more
    // frames are allowed.
    int32_t answer = frame(false, 0, BTN_DECIDE);
    for (int n = 0; n < 5 && answer == 0; ++n)
        answer = frame(false);
    EXPECT_EQ(a->sw.auto_play, 1);
    EXPECT_EQ(answer, 376) << "the computer takes the win";
    EXPECT_EQ(g_selwin, nullptr);
}

TEST_F(HumanSeat, RiichiChoosesOnlyADiscardThatKeepsTheHandReady)
{
    // The table sprites are needed because the arrows over the riichi candidates belong to the
    // hand's screen block, which is read further down.
    table_screen_load(MJ_LAYOUT_TWO);  // the hand's sprites: the arrows
    hand(READY);
    // Riichi needs points for the stake and tiles left to draw. Both are set here so that the
    // command's state depends on the hand alone.
    a->seat->ten = 25000;
    g_mj_client_sys->tumo_max = g_mj_client_sys->tumo_cnt + 40;  // tiles left in the wall
    EXPECT_EQ(frame(true), 0);
    ASSERT_NE(g_selwin, nullptr);
    const int riichi = com_item(MJCOM_RITI);
    ASSERT_GE(riichi, 0);
    ASSERT_EQ(g_selwin->item[riichi].state, SELWIN_ST_OK);
    selwin_hover_set(g_selwin, riichi);
    EXPECT_EQ(frame(false, 0, BTN_DECIDE), 0);
    EXPECT_EQ(g_selwin, nullptr);
    ASSERT_GE(a->sute_sel, 0);
    // every slot the cursor reaches keeps the hand ready
    for (int n = 0; n < 16; ++n) {
        EXPECT_EQ(a->seat->sute_ok[a->sute_sel], 1) << a->sute_sel;
        EXPECT_EQ(frame(false, HAISEL_BTN_LEFT), 0);
    }
    // The slot is noted before the decide, since sute_sel does not keep it after a discard.
    const int slot = a->sute_sel;
    const table_blk* b = table_blk_of(a);
    ASSERT_NE(b, nullptr);
    int arrows = 0;
    for (uint8_t f : b->riichi_flag)
        arrows += f ? 1 : 0;
    EXPECT_GT(arrows, 0) << "the candidates carry their arrows while the cursor is up";
    // Answer 167 and riti_req go together, while the tile itself is passed through sute_hai just
    // as for a plain discard.
    EXPECT_EQ(frame(false, 0, BTN_DECIDE), 167);
    EXPECT_EQ(a->seat->riti_req, 1);
    EXPECT_EQ(a->seat->sute_hai, a->seat->hai[slot]);
    EXPECT_EQ(g_haisel_riichi, 0);
    // the riichi's presentation follows: no arrow and no open cursor stay
    for (int s = 0; s < TABLE_HAND_SLOTS; ++s) {
        EXPECT_EQ(b->riichi_flag[s], 0) << s;
        EXPECT_FALSE(b->riichi_arrow[s] && b->riichi_arrow[s]->visible) << s;
    }
    EXPECT_EQ(g_bafu.hai_sel_on, 0);
}

// Under the shuffle word the riichi discard may move by up to two slots;
// where it lands off the ready hand there is no riichi and the tile goes as
// a plain discard. The shuffle's draw is moved on until both outcomes were
// seen.
TEST_F(HumanSeat, ARiichiDiscardTheShuffleMovesOffTheReadyHandIsPlain)
{
    int riichis = 0, plains = 0;
    // Stops as soon as both outcomes were seen. The limit of 40 rounds turns a shuffle that gives
    // only one of them into a failure instead of an endless loop.
    for (uint32_t round = 1; round <= 40 && !(riichis && plains); ++round) {
        SCOPED_TRACE(round);
        // Every round starts from the same random state and then makes one more draw than the
        // round before, so the run is repeatable while the shuffle still sees different numbers.
        rand_reset();
        hand(READY);
        a->seat->ten = 25000;
        // An earlier round may have declared riichi, so the request and the discard are cleared
        // before the turn starts again.
        a->seat->riti_req = 0;
        a->seat->sute_hai = 0;
        a->team->confusion = 0;
        g_mj_client_sys->tumo_max = g_mj_client_sys->tumo_cnt + 40;
        EXPECT_EQ(frame(true), 0);
        ASSERT_NE(g_selwin, nullptr);
        selwin_hover_set(g_selwin, com_item(MJCOM_RITI));
        ASSERT_EQ(frame(false, 0, BTN_DECIDE), 0);
        // The shuffle word is raised only after the riichi cursor is open, so it affects the
        // discard and not the way to it.
        a->team->confusion = 1;
        a->team->act.active = 1;  // as a riichi skill would have recorded
        for (uint32_t k = 0; k < round; ++k)
            rand_get();  // another draw for the shuffle each round
        const int32_t answer = frame(false, 0, BTN_DECIDE);
        // Finds the slot that really went by its byte. READY has no two equal bytes, since its
        // repeated kinds sit in slots with different copy numbers, and the test for zero skips
        // empty slots.
        int gone = -1;
        for (int s = 0; s < 14; ++s)
            if (a->seat->hai[s] && a->seat->hai[s] == a->seat->sute_hai)
                gone = s;
        ASSERT_GE(gone, 0);
        // The slot's own mark decides which outcome is right. Slot 12, a 5p, keeps the hand ready;
        // slot 11, an 8s, does not.
        if (a->seat->sute_ok[gone]) {
            ++riichis;
            EXPECT_EQ(answer, 167);
            EXPECT_EQ(a->seat->riti_req, 1);
        } else {
            ++plains;
            EXPECT_EQ(answer, 1);
            EXPECT_EQ(a->seat->riti_req, 0);
            EXPECT_EQ(a->team->act.active, 0) << "the riichi's skill is dropped";
        }
        // Taken down before the next round, whose turn window must open without the shuffle or a
        // recorded skill.
        a->team->confusion = 0;
        a->team->act.active = 0;
    }
    EXPECT_GT(riichis, 0);
    EXPECT_GT(plains, 0);
}

TEST_F(HumanSeat, CancelledRiichiLeavesNoDeclarationAndNoSkill)
{
    hand(READY);
    a->seat->ten = 25000;
    g_mj_client_sys->tumo_max = g_mj_client_sys->tumo_cnt + 40;
    EXPECT_EQ(frame(true), 0);
    selwin_hover_set(g_selwin, com_item(MJCOM_RITI));
    EXPECT_EQ(frame(false, 0, BTN_DECIDE), 0);
    // Set while the riichi cursor is open, so that the cancel has a recorded skill to drop.
    // Otherwise it would stay active without the riichi it belongs to.
    a->team->act.active = 1;  // as a riichi skill would have recorded
    EXPECT_EQ(frame(false, 0, BTN_CANCEL), 0);
    EXPECT_EQ(a->seat->riti_req, 0);
    EXPECT_EQ(a->team->act.active, 0);
    EXPECT_EQ(g_haisel_riichi, 0);
    ASSERT_NE(g_selwin, nullptr) << "back at the turn window";
}

// One frame of a handler with these input words.
int32_t call(seat_handler h, mjgamechr* a, bool first, uint32_t trigger = 0)
{
    // Unlike frame(), this clears the trigger after the call and leaves the repeat word alone, so
    // a test that moves the cursor through it sets g_BtnRepeat itself.
    g_BtnTrigger = trigger;
    const int32_t r = h(a, first ? 1 : 0);
    g_BtnTrigger = 0;
    return r;
}

TEST_F(HumanSeat, TheDealWindowDealsOrGivesUp)
{
    // The seat starts under computer play to show that the deal's first frame takes that away
    // again, before the player is asked anything.
    a->team->pks = a->pks_view = 35;
    a->sw.auto_play = 1;
    EXPECT_EQ(call(haipai_sel_act, a, true), 0);
    EXPECT_EQ(a->sw.auto_play, 0) << "the deal hands the seat back to the player";
    ASSERT_NE(g_selwin, nullptr);
    EXPECT_EQ(g_selwin->kind, SELWIN_K_HAIPAI);
    EXPECT_EQ(call(haipai_sel_act, a, false, BTN_CANCEL), 0) << "cancel does nothing at the deal";
    selwin_hover_set(g_selwin, com_item(MJCOM_HAIPAI));
    EXPECT_EQ(call(haipai_sel_act, a, false, BTN_DECIDE), 1);
    EXPECT_EQ(g_selwin, nullptr);

    // A flight the match allows ends the match at once; a refused one shows
    // the team running, then why it could not, each for 480 timer units
    // (30 frames at 60 a second), and deals the hand.
    const struct {
        // One row per refusal setting: 0 lets the team go, 1 and 2 hold it back with different
        // notices. A null notice marks the allowed flight, and a refused one also costs the team
        // its skills through no_waza.
        int32_t refuse, flee_flag, no_waza;
        const char* caught;
    } cases[] = {{0, MJ_FLEE_REQUESTED, 0, nullptr},
                 {1, MJ_FLEE_NONE, 1, "しかし、まわりこまれてしまった！！"},
                 {2, MJ_FLEE_NONE, 1, "大魔王からはにげられない！！"}};
    // The first notice is built from the team's name, so a known name makes the whole line
    // comparable.
    std::snprintf(a->team->name, sizeof a->team->name, "%s", "ゆうしゃ");
    sys_mes_hide();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refuse);
        g_mj.set.flee_refuse = c.refuse;
        g_mj.flee_flag = MJ_FLEE_NONE;
        a->team->no_waza = 0;
        g_giveup_script = 1;
        EXPECT_EQ(call(haipai_sel_act, a, true), 0);
        selwin_hover_set(g_selwin, com_item(MJCOM_GIVEUP));
        const int32_t r = call(haipai_sel_act, a, false, BTN_DECIDE);
        EXPECT_EQ(g_mj.flee_flag, c.flee_flag);
        EXPECT_EQ(a->team->no_waza, c.no_waza);
        // An allowed flight answers 1 in the deciding frame without opening a message, so there
        // are no notices to wait for.
        if (!c.caught) {
            EXPECT_EQ(r, 1);
            EXPECT_EQ(sys_mes.open, 0);
            continue;
        }
        EXPECT_EQ(r, 0) << "the hand waits for the notices";
        EXPECT_EQ(g_selwin, nullptr);
        for (const char* text : {"ゆうしゃたちは　にげだした・・・", c.caught}) {
            SCOPED_TRACE(text);
            EXPECT_EQ(sys_mes.open, 1);
            EXPECT_EQ(sys_mes.count, 1);
            EXPECT_STREQ(sys_mes.line[0], text);
            int frames = 0, answer = 0;
            // Runs until the handler answers or the line changes. The first notice ends by being
            // replaced, the second by the answer, and 100 frames is a stop in case neither
            // happens.
            while (answer == 0 && frames < 100 && std::strcmp(sys_mes.line[0], text) == 0) {
                answer = call(haipai_sel_act, a, false);
                ++frames;
            }
            // The timer runs 16 units a frame, so 480 units are 480 / 16 = 30 frames.
            EXPECT_EQ(frames, 30);
            // Comparing the pointers is enough because the list holds c.caught itself. Only the
            // second notice may end in the answer that deals the hand.
            EXPECT_EQ(answer, text == c.caught ? 1 : 0);
        }
        EXPECT_EQ(sys_mes.open, 0) << "the last notice is taken down with the deal";
        EXPECT_EQ(a->team->no_waza, 1);
    }
    // TearDown does not touch these words, so they are put back here for the tests that follow.
    g_giveup_script = -1;
    g_mj.set.flee_refuse = 0;
    g_mj.flee_flag = MJ_FLEE_NONE;
}

TEST_F(HumanSeat, TheDrawWaitsForTheClickAndCancelOpensTheCommandWindow)
{
    a->team->pks = a->pks_view = 123;
    EXPECT_EQ(call(tumo_act, a, true), 0);
    for (int n = 0; n < 5; ++n)
        ASSERT_EQ(call(tumo_act, a, false), 0) << "the prompt waits";
    // At the prompt cancel opens the command window, and in the window it closes it again. Neither
    // counts as an answer, so the draw itself still waits for a decide.
    EXPECT_EQ(call(tumo_act, a, false, BTN_CANCEL), 0);
    ASSERT_NE(g_selwin, nullptr);
    EXPECT_EQ(g_selwin->kind, SELWIN_K_RON);
    EXPECT_EQ(call(tumo_act, a, false, BTN_CANCEL), 0);
    EXPECT_EQ(g_selwin, nullptr) << "back at the prompt";
    EXPECT_EQ(call(tumo_act, a, false, BTN_DECIDE), 1);
}

TEST_F(HumanSeat, GuardsAndAfterDealWindowsWithNothingToUsePassAtOnce)
{
    // Pairs each state number with its handler. The state has to be set to match before the call,
    // as these handlers are called directly here.
    const struct {
        int32_t pks;
        seat_handler h;
    } cases[] = {{357, waza_ron_grd_act}, {379, waza_tumo_grd_act}, {170, waza_riti_grd_act},
                 {196, waza_ankan_grd_act}, {276, waza_naki_grd_act}, {59, waza_s_act},
                 {72, waza_kubari_act}, {104, waza_kubari2_act}};
    for (const auto& c : cases) {
        a->team->pks = a->pks_view = c.pks;
        // The answer comes on the very first frame, with no window left behind. A state with
        // nothing to offer must not stop the match for a click.
        EXPECT_EQ(call(c.h, a, true), 1) << c.pks;
        EXPECT_EQ(g_selwin, nullptr) << c.pks;
    }
}

TEST_F(HumanSeat, ASkillUsedAfterTheDealIsTheStatesSkillAnswer)
{
    static waza_rec w;
    std::memset(&w, 0, sizeof w);
    w.in_use = 1;
    a->team->pks = a->pks_view = 104;
    // First without any usable skill, where the state passes at once. The window for the next
    // steps is therefore built by hand.
    EXPECT_EQ(call(waza_kubari2_act, a, true), 1);
    // the window as it stands with a usable skill
    waza_only_init(a, SELWIN_K_KUBARI2, 0);
    // Returns the number of the new row, which is what the hover call further down needs.
    const int row = mjcom_set(g_selwin, 2, 0, SELWIN_ST_OK, 1, 0, &w, &a->team->member[0], a->team, a->seat);
    // Puts the handler at the step that waits on the open window. Calling it with first set would
    // set the state up anew instead.
    act_step.step = 100;
    EXPECT_EQ(call(waza_kubari2_act, a, false, BTN_CANCEL), 1) << "cancel: nothing used";
    // The cancel ended the window, so it is built a second time before the decide is tried.
    waza_only_init(a, SELWIN_K_KUBARI2, 0);
    mjcom_set(g_selwin, 2, 0, SELWIN_ST_OK, 1, 0, &w, &a->team->member[0], a->team, a->seat);
    act_step.step = 100;
    selwin_hover_set(g_selwin, row);
    // The state's skill answer is 10000, against 1 for nothing used, and the record in act is what
    // goes with it.
    EXPECT_EQ(call(waza_kubari2_act, a, false, BTN_DECIDE), 10000);
    EXPECT_EQ(a->team->act.active, 1);
    EXPECT_EQ(g_selwin, nullptr);
}

TEST_F(HumanSeat, ATurnSkillsTargetIsWrittenOrItsCancelClearsTheSkill)
{
    // The target window is drawn with frames from this pool, which may already have been set up by
    // an earlier test.
    if (!waku_pool[0].in_use)
        waku_init();
    static waza_rec w;
    std::memset(&w, 0, sizeof w);
    w.kind = 3;
    for (bool chosen : {true, false}) {
        SCOPED_TRACE(chosen);
        EXPECT_EQ(frame(true), 0);
        // the turn window answered -1016 for a skill that needs a target
        a->team->act.active = 1;
        a->team->act.waza = w;
        // The target list and the handler's step are set by hand to begin in the middle of the
        // turn, with the skill already recorded but its target still open.
        taisyo_sel_set(a, 0, &w, 0);
        act_step.step = 1200;
        EXPECT_EQ(frame(false), 0);
        ASSERT_GT(taisyo_rows(), 1);
        if (chosen) {
            // Row 1 stands for the team's second member, so the id written to the record must be
            // that of member[1].
            taisyo_hover_set(1);
            EXPECT_EQ(frame(false, 0, BTN_DECIDE), 146);
            EXPECT_EQ(a->team->act.active, 1);
            EXPECT_EQ(a->team->act.tgt_member, a->team->member[1].member_id);
        } else {
            // The skill was recorded before its target was known, so a cancel has to take the
            // record back as well as close the list.
            EXPECT_EQ(frame(false, 0, BTN_CANCEL), 0);
            EXPECT_EQ(a->team->act.active, 0) << "no half-set skill";
            ASSERT_NE(g_selwin, nullptr) << "back at the turn window";
            EXPECT_EQ(g_selwin->kind, SELWIN_K_TURN);
        }
        EXPECT_EQ(taisyo_rows(), 0);
    }
}

TEST_F(HumanSeat, AnIdlePlayerIsHurriedOnceAndThenChoosesAsBefore)
{
    EXPECT_EQ(frame(true), 0);
    EXPECT_EQ(frame(false), 0);
    // The limit is 30 seconds * 60 frames * 16 units = 28800. One unit below it, the next frame of
    // any length crosses it, so the key press in that frame must win over the timeout.
    a->sw.idle = 28800 - 1;  // one frame short of 30 seconds
    EXPECT_EQ(frame(false, HAISEL_BTN_LEFT), 0);
    EXPECT_EQ(act_step.timeout, 0) << "a key restarts the count";
    EXPECT_EQ(a->sw.idle, 0);
    a->sw.idle = 28800 - 1;
    EXPECT_EQ(frame(false), 0);
    EXPECT_EQ(act_step.timeout, 1) << "the hurry-up line runs";
    int n = 0;
    // Waits for the line to finish, however long it runs, but for no more than 2000 frames. No
    // frame in between may answer for the player.
    while (act_step.timeout && n++ < 2000)
        ASSERT_EQ(frame(false), 0);
    EXPECT_EQ(act_step.timeout, 0);
    EXPECT_EQ(a->sw.idle, 0);
    // The slot is read now and not assumed, since the left press above moved the cursor off the
    // drawn tile.
    const int slot = a->sute_sel;
    ASSERT_GE(slot, 0);
    const uint8_t chosen = a->seat->hai[slot];
    EXPECT_EQ(frame(false, 0, BTN_DECIDE), 1);
    EXPECT_EQ(a->seat->sute_hai, chosen);
}

// --- The discard's sub-selections -----------------------------------------

// The turn window's answer for a skill of this kind and effect type (with
// its count parameter), chosen from a skill row.
struct SubSelections : HumanSeat {
    waza_rec w{};
    int32_t use(int kind, int type, int param)
    {
        // A complete hand is dealt because it is sure to open the turn window; a hand with nothing
        // to offer goes straight to the cursor.
        hand(WON);
        std::memset(&w, 0, sizeof w);
        w.in_use = 1;
        w.kind = kind;
        w.kouka_type = type;
        w.lv_param[5] = param;
        EXPECT_EQ(frame(true), 0);
        EXPECT_NE(g_selwin, nullptr);
        // A function that returns a value cannot use the ASSERT macros, so it leaves by hand with
        // -1, which is none of the expected answers.
        if (!g_selwin)
            return -1;
        const int row = mjcom_set(g_selwin, 2, 0, SELWIN_ST_OK, 1, 0, &w, &a->team->member[0], a->team, a->seat);
        selwin_hover_set(g_selwin, row);
        return frame(false, 0, BTN_DECIDE);
    }
    void river(std::initializer_list<int> kinds)
    {
        // Replaces the whole discard log with tiles from the player's own seat. Adding 192 gives
        // copy number 3, which hand() never uses, so a river tile cannot equal a hand tile.
        ru3_sys* t = ru3_sys_cur;
        t->sute_cnt = 0;
        for (int k : kinds)
            t->sute_log[t->sute_cnt++] = {static_cast<uint8_t>(k + 192), SUTE_NORMAL,
                                          static_cast<uint8_t>(seat_index(a->seat)), 0};
    }
    int32_t pick(int item)
    {
        // Answers 0 while the window still needs more choices and 146 once the last one is made.
        selwin_hover_set(g_selwin, item);
        return frame(false, 0, BTN_DECIDE);
    }
};

TEST_F(SubSelections, AnExchangeMarksHandTilesThenTakesAsManyFromTheRiver)
{
    river({6, 9, 19});
    EXPECT_EQ(use(12, 0, 2), 0);
    ASSERT_EQ(g_selwin, nullptr) << "the hand cursor, marking";
    EXPECT_EQ(g_haisel_mode, HAISEL_MARKS);
    // Marks go on slots 13 and 12. The count parameter is 2, so the third decide, on slot 11,
    // changes nothing.
    EXPECT_EQ(frame(false, 0, BTN_DECIDE), 0);  // slot 13
    EXPECT_EQ(frame(false, HAISEL_BTN_LEFT), 0);
    EXPECT_EQ(frame(false, 0, BTN_DECIDE), 0);  // slot 12
    EXPECT_EQ(frame(false, HAISEL_BTN_LEFT), 0);
    EXPECT_EQ(frame(false, 0, BTN_DECIDE), 0);  // a third: refused
    uint8_t marked[16];
    ASSERT_EQ(haisel_marked(a, marked), 2);
    // With marks set, cancel means done marking: it leads on to the river window, which asks for
    // as many tiles as were marked.
    EXPECT_EQ(frame(false, 0, BTN_CANCEL), 0);
    ASSERT_NE(g_selwin, nullptr);
    EXPECT_EQ(g_selwin->kind, SELWIN_K_RIVER);
    EXPECT_EQ(g_selwin->need, 2);
    EXPECT_EQ(pick(0), 0);
    EXPECT_EQ(pick(2), 146);
    const waza_xchg_rec& x = a->team->xchg;
    EXPECT_EQ(x.pairs, 2);
    // The marked tiles are recorded in slot order, 12 before 13, although 13 was marked first. The
    // taken ones are river entries 0 and 2, kinds 6 and 19.
    EXPECT_EQ(x.own[0], a->seat->hai[12]);
    EXPECT_EQ(x.own[1], a->seat->hai[13]);
    EXPECT_EQ(x.take[0], 6 + 192);
    EXPECT_EQ(x.take[1], 19 + 192);
    EXPECT_EQ(a->team->act.active, 1);
    EXPECT_EQ(g_selwin, nullptr);
}

TEST_F(SubSelections, LeavingASubSelectionLeavesNoSkill)
{
    const struct {
        const char* what;
        int kind, type;
        int cancels;  // cancels from its first frame back to the turn window
    } cases[] = {
        {"an exchange without marks", 12, 0, 1},
        {"an exchange with its river choice", 13, 0, 2},
        {"the opponent's discard", 5, 42, 1},
        {"a discard-type skill's discard", 5, 19, 1},
        {"tiles to change", 5, 65, 1},
        {"stacking", 5, 124, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        river({6, 9, 19});
        ru3_sys_cur->dora_cnt = 1;
        ASSERT_EQ(use(c.kind, c.type, 2), 0);
        // The skill is already recorded while its sub-selection is open, so each way out has to
        // clear it again.
        ASSERT_EQ(a->team->act.active, 1);
        // With one mark, the first cancel goes on to the river window and the second leaves it,
        // which is why this case needs two.
        if (c.cancels == 2) {
            EXPECT_EQ(frame(false, 0, BTN_DECIDE), 0);  // one mark
        }
        for (int n = 0; n < c.cancels; ++n)
            EXPECT_EQ(frame(false, 0, BTN_CANCEL), 0);
        EXPECT_EQ(a->team->act.active, 0);
        ASSERT_NE(g_selwin, nullptr);
        EXPECT_EQ(g_selwin->kind, SELWIN_K_TURN);
        // The cursor's mode is shared, so a marking mode left behind would change the next plain
        // discard.
        EXPECT_EQ(g_haisel_mode, HAISEL_PLAIN);
    }
}

TEST_F(SubSelections, TheSkillsDiscards)
{
    // a discard-type skill of characters only: the cursor keeps to them
    EXPECT_EQ(use(5, 139, 0), 0);
    // Twenty steps go round the six allowed slots more than three times, so a cursor that slipped
    // past slot 5 would show.
    for (int n = 0; n < 20; ++n) {
        ASSERT_LE(a->sute_sel, 5) << "hand: 234m 345m, then no characters";
        frame(false, HAISEL_BTN_LEFT);
    }
    const int slot = a->sute_sel;
    // A skill used through the discard answers 1 like a plain discard, not 146. Its presence shows
    // only in act.active.
    EXPECT_EQ(frame(false, 0, BTN_DECIDE), 1);
    EXPECT_EQ(a->seat->sute_hai, a->seat->hai[slot]);
    EXPECT_EQ(a->team->act.active, 1);

    // with the drawn tile at once
    EXPECT_EQ(use(5, 68, 0), 1);
    EXPECT_EQ(a->team->drawn_chosen, 1);

    // a tenpai-with-yaku discard that keeps none: the skill is dropped, the
    // tile goes all the same
    EXPECT_EQ(use(16, 0, 0), 0);
    // The hand is swapped while the cursor is already open, so the discard is checked against a
    // hand that cannot be ready.
    hand({1, 4, 7, 11, 14, 17, 20, 23, 26, 28, 29, 30, 31, 32});
    EXPECT_EQ(frame(false, 0, BTN_DECIDE), 1);
    EXPECT_EQ(a->team->act.active, 0);
    EXPECT_EQ(a->seat->sute_hai, a->seat->hai[13]);
}

TEST_F(SubSelections, TileChoicesOfTheTurn)
{
    // the opponent's discard: one tile kind
    EXPECT_EQ(use(5, 42, 1), 0);
    ASSERT_NE(g_selwin, nullptr);
    EXPECT_EQ(g_selwin->kind, SELWIN_K_KINDS);
    // Cells count from 0 and kinds from 1, so cell 4 is recorded as kind 5.
    EXPECT_EQ(pick(4), 146);
    EXPECT_EQ(a->team->xchg.pick, 5);

    // the tile to change: one hand slot
    EXPECT_EQ(use(5, 65, 1), 0);
    EXPECT_EQ(g_haisel_mode, HAISEL_CHANGE);
    EXPECT_EQ(frame(false, 0, BTN_DECIDE), 146);
    EXPECT_EQ(a->team->xchg.pairs, 1);
    EXPECT_EQ(a->team->xchg.own[0], a->seat->hai[13]);

    // stacking: as many as the limit leaves
    river({6, 9, 19});
    // One tile is already stacked and the limit is 3, so the window asks for 3 - 1 = 2 more. They
    // are added behind the first entry, which stays in place.
    a->team->stack_cnt_list = 1;
    a->team->stack_kind[0] = 33;
    EXPECT_EQ(use(5, 124, 3), 0);
    ASSERT_NE(g_selwin, nullptr);
    EXPECT_EQ(g_selwin->kind, SELWIN_K_OWN_RIVER);
    EXPECT_EQ(g_selwin->need, 2);
    EXPECT_EQ(pick(1), 0);
    EXPECT_EQ(pick(2), 146);
    EXPECT_EQ(a->team->stack_cnt_list, 3);
    EXPECT_EQ(a->team->stack_kind[1], 9 + 192);
    EXPECT_EQ(a->team->stack_kind[2], 19 + 192);

    // a full stacking list leaves nothing to choose: the skill is refused
    EXPECT_EQ(use(5, 124, 3), 0);
    EXPECT_EQ(a->team->act.active, 0);
    ASSERT_NE(g_selwin, nullptr);
    EXPECT_EQ(g_selwin->kind, SELWIN_K_TURN);
}

TEST_F(HumanSeat, AfterTheDealAnExchangeMarksTilesButNotTheDrawnOne)
{
    if (!waku_pool[0].in_use)
        waku_init();
    a->team->pks = a->pks_view = 72;
    for (bool marked : {true, false}) {
        SCOPED_TRACE(marked);
        // The record is cleared and filled again in each pass, because the pass before leaves its
        // own result in it.
        std::memset(&a->team->act, 0, sizeof a->team->act);
        a->team->act.active = 1;
        a->team->act.waza.in_use = 1;
        a->team->act.waza.kind = 8;
        a->team->act.waza.sub[0].code = 86;
        a->team->act.waza.sub[0].val = 2;
        EXPECT_EQ(call(waza_kubari_act, a, true), 0);
        EXPECT_EQ(g_haisel_mode, HAISEL_NO_DRAWN);
        EXPECT_EQ(a->sute_sel, 12) << "the drawn tile's slot is not offered";
        // call() passes only the trigger word, so the cursor key is set and cleared around it.
        g_BtnRepeat = HAISEL_BTN_RIGHT;
        EXPECT_EQ(call(waza_kubari_act, a, false), 0);
        g_BtnRepeat = 0;
        EXPECT_EQ(a->sute_sel, 0) << "right of slot 12 wraps past the drawn tile";
        // Leaving without a mark drops the skill and passes with 1, unlike the discard's exchange,
        // which goes back to the turn window.
        if (!marked) {
            EXPECT_EQ(call(waza_kubari_act, a, false, BTN_CANCEL), 1);
            EXPECT_EQ(a->team->act.active, 0);
            continue;
        }
        // Marks slot 0, where the wrap left the cursor. The skill allows 2 tiles, but one is
        // enough for the cancel to finish with the skill answer.
        EXPECT_EQ(call(waza_kubari_act, a, false, BTN_DECIDE), 0);
        EXPECT_EQ(call(waza_kubari_act, a, false, BTN_CANCEL), 10000);
        EXPECT_EQ(a->team->xchg.pairs, 1);
        EXPECT_EQ(a->team->xchg.own[0], a->seat->hai[0]);
        EXPECT_EQ(a->team->act.active, 1);
    }
    // a kind-27 skill needs no tiles
    a->team->act.active = 1;
    a->team->act.waza.kind = 27;
    EXPECT_EQ(call(waza_kubari_act, a, true), 10000);
}

}  // namespace

namespace {

TEST_F(HumanSeat, TheHelpWindowOpensFromTheTurnWindowAndLeadsBackToTheHand)
{
    hand(WON);
    EXPECT_EQ(frame(true), 0);
    const int setu = com_item(MJCOM_SETU);
    ASSERT_GE(setu, 0);
    selwin_hover_set(g_selwin, setu);
    EXPECT_EQ(frame(false, 0, BTN_DECIDE), 0);
    EXPECT_EQ(g_selwin, nullptr);
    EXPECT_FALSE(setu_win_closed());
    for (int n = 0; n < 5; ++n)
        ASSERT_EQ(frame(false), 0) << "the help stays until it is left";
    EXPECT_EQ(frame(false, 0, BTN_CANCEL), 0);
    EXPECT_TRUE(setu_win_closed());
    // Leaving the help goes to the hand cursor, not back to the turn window it was opened from.
    EXPECT_EQ(a->sute_sel, 13) << "the hand cursor";
    EXPECT_EQ(frame(false, 0, BTN_DECIDE), 1);
}

TEST_F(HumanSeat, TheCardWindowOpensFromTheButtonOrTheCommandAndLeadsBackToTheHand)
{
    mjbtlteam& t = *a->team;
    // the card button under the hand cursor: only while the team holds a card
    EXPECT_EQ(frame(true), 0);
    t.tnp_log_cnt = 0;
    // Stands for the pointer resting on the button. With an empty card list the same decide must
    // count for the hand cursor, or the player could not discard there.
    g_bafu.auto_hover = 1;
    EXPECT_EQ(frame(false, 0, BTN_DECIDE), 1) << "no card: the decide discards";
    EXPECT_FALSE(card_win_is_open());

    t.tnp_log_cnt = 1;
    t.tnp_log[0] = {t.member[0].chr_id, 0};
    // The discard above finished that turn, so a new one is started now that the team holds a
    // card.
    EXPECT_EQ(frame(true), 0);
    g_bafu.auto_hover = 1;
    EXPECT_EQ(frame(false, 0, BTN_DECIDE), 0);
    // Cleared as soon as the window is open, so the button does not catch the presses that follow.
    g_bafu.auto_hover = 0;
    ASSERT_TRUE(card_win_is_open());
    EXPECT_EQ(frame(false, 0, BTN_CANCEL), 0);
    EXPECT_FALSE(card_win_is_open());
    EXPECT_EQ(a->sute_sel, 13) << "back to the hand cursor";
    EXPECT_EQ(t.tnp_log_cnt, 1);

    // the command of the turn window; one card is all there is to play
    hand(WON);
    t.card_word = 1;
    EXPECT_EQ(frame(true), 0);
    const int card = com_item(MJCOM_CARD);
    ASSERT_GE(card, 0);
    selwin_hover_set(g_selwin, card);
    EXPECT_EQ(frame(false, 0, BTN_DECIDE), 0);
    ASSERT_TRUE(card_win_is_open());
    card_win_hover_set(0);
    // Whether the card brings a skill is left open: both endings are accepted, and in each the
    // card must be gone and the window closed.
    const int32_t r = frame(false, 0, BTN_DECIDE);
    EXPECT_FALSE(card_win_is_open());
    EXPECT_EQ(t.tnp_log_cnt, 0);
    if (r == 0) {
        EXPECT_EQ(a->sute_sel, 13) << "played without a skill: the hand cursor";
    } else {
        EXPECT_EQ(r, 146) << "a recorded skill is the answer";
    }
    t.card_word = 0;
}

TEST_F(HumanSeat, TheCardExchangeTakesOneMarkAndCannotBeLeftEmpty)
{
    // a special move (class 4) of kind 12 on a member of character 3
    para2_writer pw(41, 10, 1);
    pw.waza(7).kind(1);
    const bytes_t file = pw.build();
    std::string err;
    ASSERT_TRUE(para2_load_buffer(file.data(), file.size(), err)) << err;
    mjbtlteam& t = *a->team;
    btl_member& m = t.member[0];
    ASSERT_EQ(waza_class_get(7), 4);
    m.in_use = 1;
    m.chr_id = 3;
    m.waza_count = 1;
    std::memset(&m.waza[0], 0, sizeof m.waza[0]);
    m.waza[0].in_use = 1;
    m.waza[0].waza_id = 7;
    m.waza[0].kind = 12;
    ru3_sys* rs = ru3_sys_cur;
    // One tile in the river gives the exchange something to take: 9 + 192 = 201.
    rs->sute_cnt = 0;
    rs->sute_log[rs->sute_cnt++] = {static_cast<uint8_t>(9 + 192), SUTE_NORMAL, a->seat->seat_id, 0};
    a->seat->turn_cnt = 2;
    // Three cards of character 3, the same character as member 0, told apart by their second
    // value.
    t.tnp_log_cnt = 3;
    for (int i = 0; i < 3; ++i)
        t.tnp_log[i] = {3, i};

    EXPECT_EQ(frame(true), 0);
    g_bafu.auto_hover = 1;
    EXPECT_EQ(frame(false, 0, BTN_DECIDE), 0);
    g_bafu.auto_hover = 0;
    ASSERT_TRUE(card_win_is_open());
    ASSERT_EQ(card_win_cur()->move_cnt, 1) << "the member's special move";
    // Each decide picks one card. The third completes the move, which closes the window and
    // records the skill.
    for (int c = 0; c < 3; ++c) {
        card_win_hover_set(c);
        EXPECT_EQ(frame(false, 0, BTN_DECIDE), 0);
    }
    EXPECT_FALSE(card_win_is_open());
    ASSERT_EQ(t.act.active, 1);
    EXPECT_EQ(t.act.waza.waza_id, 7);
    EXPECT_EQ(g_haisel_mode, HAISEL_MARKS) << "the exchange's hand cursor";
    // The cards are already spent at this point, so unlike an exchange from the turn window a
    // cancel without a mark keeps the cursor open.
    EXPECT_EQ(frame(false, 0, BTN_CANCEL), 0);
    EXPECT_EQ(g_haisel_mode, HAISEL_MARKS) << "no way out without a mark";
    EXPECT_EQ(t.act.active, 1);
    EXPECT_EQ(frame(false, 0, BTN_DECIDE), 0);  // slot 13
    EXPECT_EQ(frame(false, HAISEL_BTN_LEFT), 0);
    // The limit here is one tile, so the mark on slot 12 is refused and slot 13 stays the only
    // one.
    EXPECT_EQ(frame(false, 0, BTN_DECIDE), 0);  // a second: refused
    uint8_t marked[16];
    ASSERT_EQ(haisel_marked(a, marked), 1);
    // The same button that was refused without a mark now goes on to the river, which asks for one
    // tile.
    EXPECT_EQ(frame(false, 0, BTN_CANCEL), 0);
    ASSERT_NE(g_selwin, nullptr);
    EXPECT_EQ(g_selwin->kind, SELWIN_K_RIVER);
    EXPECT_EQ(g_selwin->need, 1);
    selwin_hover_set(g_selwin, 0);
    EXPECT_EQ(frame(false, 0, BTN_DECIDE), 146);
    EXPECT_EQ(t.xchg.pairs, 1);
    EXPECT_EQ(t.xchg.own[0], a->seat->hai[13]);
    EXPECT_EQ(t.xchg.take[0], 9 + 192);
    // The loaded data is global and would otherwise stay in place for later tests.
    para2_unload();
}

TEST_F(HumanSeat, ThePlayerChoosesTheOpponentsDiscard)
{
    mjgamechr* o = nullptr;
    for (int i = 0; i < g_mjgamechr_cnt; ++i)
        if (g_mjgamechr[i] != a)
            o = g_mjgamechr[i];
    ASSERT_NE(o, nullptr);
    // the opponent holds 1m twice, 9s once, and draws a north wind
    const int kinds[14] = {1, 1, 4, 7, 11, 14, 17, 18, 20, 23, 26, 28, 29, 31};
    std::memset(o->seat->hai, 0, sizeof o->seat->hai);
    for (int i = 0; i < 14; ++i)
        o->seat->hai[i] = static_cast<uint8_t>(kinds[i] + 64 * (i % 2));
    // A cell is the kind less one: cell 17 is kind 18, the 9s in slot 7. Cell 33 is kind 34, which
    // the hand does not hold, so the drawn tile goes.
    const struct {
        const char* what;
        int pick;      // cell (kind - 1), -1 cancel
        int slot;      // the discarded slot
    } cases[] = {
        {"a kind held twice: the last of them", 0, 1},
        {"a kind held once", 17, 7},
        {"a kind not held: the drawn tile", 33, 13},
        {"cancelled: the drawn tile", -1, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        seat_act_reset();
        o->team->opp_choose = 2;
        o->team->pks = o->pks_view = 145;
        const uint8_t keep_pick = 77;
        // A marker value. The turn's own tile choice writes this field, so the choice made for the
        // opponent must not end up there.
        a->team->xchg.pick = keep_pick;
        g_BtnTrigger = 0;
        // The handler runs for the opponent's seat while the player answers its window. The
        // request in opp_choose is used up on this first frame, so it holds for one discard.
        EXPECT_EQ(sute_act(o, 1), 0);
        ASSERT_NE(g_selwin, nullptr);
        EXPECT_EQ(g_selwin->kind, SELWIN_K_OPP);
        EXPECT_EQ(o->team->opp_choose, 0);
        int32_t r = 0;
        if (c.pick >= 0) {
            selwin_hover_set(g_selwin, c.pick);
            g_BtnTrigger = BTN_DECIDE;
        } else {
            g_BtnTrigger = BTN_CANCEL;
        }
        r = sute_act(o, 0);
        g_BtnTrigger = 0;
        EXPECT_EQ(r, 1);
        EXPECT_EQ(o->seat->sute_hai, o->seat->hai[c.slot]);
        EXPECT_EQ(g_selwin, nullptr);
        EXPECT_EQ(a->team->xchg.pick, keep_pick) << "the player's exchange record is untouched";
    }

    // handed to the computer, the player chooses nothing
    a->sw.auto_play = 1;
    seat_act_reset();
    o->team->opp_choose = 2;
    // With nobody to ask, the request is answered on the first frame and no window opens.
    EXPECT_EQ(sute_act(o, 1), 1);
    EXPECT_EQ(g_selwin, nullptr);
    EXPECT_LT(o->sute_sel, 13) << "a random slot below the drawn tile";
    a->sw.auto_play = 0;
}

}  // namespace
