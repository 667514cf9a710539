// The card window: what playing the cards gives (bonuses, card flags, the
// charge log, the combination skill), and the window's own flow (toggling,
// cancel, the help button, a poll with no window).
#include "table/card_win.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "app/hit.h"
#include "flow/para2.h"
#include "mahjong/ru3_sys.h"
#include "match/match_fixture.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "platform/input_words.h"
#include "skills/member_rec.h"
#include "table/bafu.h"
#include "table/kouka_draw.h"
#include "table/setu_win.h"
#include "tools/lib/para2_writer.h"

namespace {

// Builds a small skill table and a three-member team on a connected match, then plays cards from
// the team's charge log and checks what changed in the team record. Most tests go through
// play_all, which collects the log into a set, selects every card and plays it without a window.
// The last two open the window and drive it one poll at a time with frame. Both ways change the
// same team, so the log must be filled before collecting or opening, and reset brings the team
// back to its start.
constexpr int MOVE_ID = 30;   // a special move (class 4)
constexpr int FREE_ID = 31;   // a free skill (class 0)
constexpr int NP_ID = 32;     // an NP skill (class 1)
constexpr int XCHG_MOVE_ID = 33;  // a special move of kind 12

// The player's team of a two-seat match: member 0 the master (character
// 40) with the four master skills, members 1 and 2 (characters 3 and 16)
// each with a special move and a used free skill.
struct CardWin : ConnectedMatch {
    mjgamechr* a = nullptr;
    mjbtlteam* t = nullptr;

    void SetUp() override
    {
        // The kinds written to the table are not the class numbers noted above: kind 1 stands for
        // the special moves, 0 for the free skill and 3 for the NP skill. The master skills get
        // kind 0 like the free skill, which keeps them out of the special moves.
        para2_writer pw(41, 470, 1);
        pw.waza(MOVE_ID).kind(1);
        pw.waza(XCHG_MOVE_ID).kind(1);
        pw.waza(FREE_ID).kind(0);
        pw.waza(NP_ID).kind(3);
        for (int id : CARD_MASTER_IDS)
            pw.waza(id).kind(0);
        const bytes_t file = pw.build();
        std::string err;
        ASSERT_TRUE(para2_load_buffer(file.data(), file.size(), err)) << err;

        match_connect(MJ_LAYOUT_TWO);
        // The hit pool outlives a single test, so it is made only when no earlier test has left
        // one.
        if (!hit_pool)
            hit_init();
        g_KeyInputMode = 0;
        a = g_mjgamechr[0];
        ASSERT_NE(a, nullptr);
        t = a->team;
        ASSERT_NE(t, nullptr);
        reset();
    }
    // The members, an empty charge log and display queue, nothing recorded.
    void reset()
    {
        for (int i = 0; i < TEAM_MEMBER_SLOTS; ++i)
            t->member[i].in_use = 0;
        member(0, 40, {461, 460, 459, 462});
        member(1, 3, {FREE_ID, MOVE_ID, NP_ID});
        member(2, 16, {FREE_ID, MOVE_ID});
        // The team's totals are displayed under this id, apart from the members' own 101 and 102.
        t->member[7].member_id = 7000;
        t->member[7].team_id = static_cast<int32_t>(t->team_id);
        t->gauge = 0;
        t->bonus_tenpai = 0;
        t->tnp_log_cnt = 0;
        std::memset(&t->act, 0, sizeof t->act);
        kouka_draw_clear();
    }
    void TearDown() override
    {
        g_BtnTrigger = 0;
        card_win_close();
        setu_win_free();
        para2_unload();
        ConnectedMatch::TearDown();
    }
    // Rebuilds a slot from zero, so card bonuses and extra entries left by an earlier play are
    // gone. The order of ids fixes the entry numbers the tests use: for member 1, waza[0] is the
    // free skill, waza[1] the move and waza[2] the NP skill. Each skill starts marked as used,
    // with one effect line whose code is its own id, so a line can later be traced to its skill.
    void member(int slot, int chr, std::initializer_list<int> ids)
    {
        btl_member& m = t->member[slot];
        std::memset(&m, 0, sizeof m);
        m.in_use = 1;
        m.chr_id = chr;
        m.member_id = 100 + slot;
        m.team_id = static_cast<int32_t>(t->team_id);
        for (int id : ids) {
            waza_rec& w = m.waza[m.waza_count++];
            w.in_use = 1;
            w.waza_id = static_cast<int16_t>(id);
            w.use_flag = 1;
            w.sub_num = 1;
            w.sub[0].code = id;
        }
        // Slot 1 gets member id 101 and unique id 9001 here, the values that must survive when a
        // move is written into this entry.
        m.waza_ex[1].member_id = m.member_id;
        m.waza_ex[1].uniq_id = 9000 + slot;
    }
    // Each pair is a character id and a card kind. The log is replaced, not added to.
    void cards(std::initializer_list<std::pair<int, int>> log)
    {
        t->tnp_log_cnt = 0;
        for (auto [chr, kind] : log)
            t->tnp_log[t->tnp_log_cnt++] = {chr, kind};
    }
    int32_t play_all(card_win_set& set)
    {
        card_win_collect(set, t, a->seat);
        for (int i = 0; i < set.cnt; ++i)
            set.card[i].selected = 1;
        return card_win_play(set);
    }
    // Gives the first request in the queue that matches both the member and the type, or null when
    // there is none. The pointer leads into the global queue, so read it before the queue is
    // cleared or refilled.
    const kouka_draw_req* shown(int member_id, int type)
    {
        for (int i = 0; i < g_kouka_draw.count; ++i)
            if (g_kouka_draw.req[i].member_id == member_id && g_kouka_draw.req[i].type == type)
                return &g_kouka_draw.req[i];
        return nullptr;
    }
    // Without an argument the trigger is set to 0, so a press from the poll before does not count
    // twice.
    int32_t frame(uint32_t trigger = 0)
    {
        g_BtnTrigger = trigger;
        return card_win_ctrl();
    }
};

TEST_F(CardWin, CollectsCardsMovesAndMasterSkills)
{
    cards({{3, 0}, {16, 2}, {77, 1}});
    card_win_set set;
    card_win_collect(set, t, a->seat);
    ASSERT_EQ(set.cnt, 3);
    EXPECT_EQ(set.card[0].member, &t->member[1]);
    EXPECT_EQ(set.card[1].member, &t->member[2]);
    EXPECT_EQ(set.card[2].member, nullptr) << "no member has character 77";
    ASSERT_EQ(set.move_cnt, 2) << "the master's skills are no special moves";
    EXPECT_EQ(set.move[0].waza->waza_id, MOVE_ID);
    EXPECT_EQ(set.move[0].member, &t->member[1]);
    for (int k = 0; k < 4; ++k) {
        ASSERT_NE(set.master[k], nullptr);
        EXPECT_EQ(set.master[k]->waza_id, CARD_MASTER_IDS[k]);
    }
}

TEST_F(CardWin, TheCombinationOfThePlayedCards)
{
    // The rows set the choices against each other. Three cards of one kind from different members
    // give that kind's master skill, while three from one member give that member's move. When
    // both hold, the move wins and takes the master skill's line as well: 1 + 1 = 2 lines.
    const struct {
        const char* what;
        std::initializer_list<std::pair<int, int>> log;
        bool no_master;  // the master lacks its skills
        int32_t answer;
        int recorded;    // skill id in the activation record, 0 none
        int subs;        // its effect lines
    } cases[] = {
        {"one card: the plain master skill", {{3, 0}}, false, CARD_WIN_SKILL, 462, 1},
        {"two cards, no master skills", {{3, 0}, {16, 1}}, true, CARD_WIN_PLAYED, 0, 0},
        {"three of kind 1", {{3, 1}, {16, 1}, {40, 1}}, false, CARD_WIN_SKILL, 460, 1},
        {"three of kind 0", {{3, 0}, {16, 0}, {40, 0}}, false, CARD_WIN_SKILL, 461, 1},
        {"three of one member, mixed kinds", {{16, 0}, {16, 1}, {16, 2}}, false, CARD_WIN_SKILL, MOVE_ID, 1},
        {"three of one member and kind: the move with the master's lines", {{3, 2}, {3, 2}, {3, 2}}, false,
         CARD_WIN_SKILL, MOVE_ID, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The row before emptied the log, may have recorded a skill and may have taken the
        // master's skills away, so the team is built anew.
        reset();
        if (c.no_master)
            t->member[0].waza_count = 0;
        cards(c.log);
        card_win_set set;
        EXPECT_EQ(play_all(set), c.answer);
        EXPECT_EQ(t->tnp_log_cnt, 0) << "the charge log is emptied";
        EXPECT_EQ(t->act.active, c.recorded ? 1 : 0);
        if (c.recorded) {
            EXPECT_EQ(t->act.waza.waza_id, c.recorded);
            EXPECT_EQ(t->act.waza.sub_num, c.subs);
            EXPECT_EQ(t->act.tgt_team, static_cast<int32_t>(t->team_id)) << "aimed at its own team";
        }
    }
}

// The move is played from a copy in waza_ex[1]. Skill id and effect lines are written there while
// the entry's own ids stay, and the extra line goes to the copy alone.
TEST_F(CardWin, ASpecialMoveTakesTheSecondExtraEntryKeepingItsIdentity)
{
    cards({{3, 2}, {3, 2}, {3, 2}});
    card_win_set set;
    ASSERT_EQ(play_all(set), CARD_WIN_SKILL);
    const waza_rec& ex = t->member[1].waza_ex[1];
    EXPECT_EQ(ex.in_use, 1);
    EXPECT_EQ(ex.waza_id, MOVE_ID);
    EXPECT_EQ(ex.member_id, 101);
    EXPECT_EQ(ex.uniq_id, 9001);
    ASSERT_EQ(ex.sub_num, 2);
    EXPECT_EQ(ex.sub[0].code, MOVE_ID);
    EXPECT_EQ(ex.sub[1].code, 459) << "the kind-2 master skill's line follows";
    EXPECT_EQ(t->member[1].waza[1].sub_num, 1) << "the member's own entry is untouched";
}

TEST_F(CardWin, AnExchangingSpecialMoveWantsAPlainDiscardOfTheSeat)
{
    // Member 1's move is swapped for the exchanging one, both in its id and in the kind held by
    // the record.
    t->member[1].waza[1].waza_id = XCHG_MOVE_ID;
    t->member[1].waza[1].kind = 12;
    const struct {
        const char* what;
        uint8_t kind;  // the seat's discard in the log, 255 none
        int turns;
        int32_t answer;
    } cases[] = {
        {"a plain discard", SUTE_NORMAL, 3, CARD_WIN_XCHG},
        {"a riichi discard", SUTE_RITI, 3, CARD_WIN_XCHG},
        {"only a called discard", SUTE_PON, 3, CARD_WIN_SKILL},
        {"a removed discard", SUTE_NORMAL | SUTE_REMOVED, 3, CARD_WIN_SKILL},
        {"no discard", 255, 3, CARD_WIN_SKILL},
        {"no turn yet", SUTE_NORMAL, 0, CARD_WIN_SKILL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ru3_sys* rs = ru3_sys_cur;
        rs->sute_cnt = 0;
        // A row with 255 leaves the discard log empty.
        if (c.kind != 255)
            rs->sute_log[rs->sute_cnt++] = {5, c.kind, a->seat->seat_id, 0};
        a->seat->turn_cnt = static_cast<uint8_t>(c.turns);
        // One member with mixed kinds selects the move without a master line. The play uses up the
        // cards, so they are dealt again for each row.
        cards({{3, 0}, {3, 1}, {3, 0}});
        card_win_set set;
        EXPECT_EQ(play_all(set), c.answer);
    }
}

// Bonuses are picked by the card's kind and raised by that kind's percentage. Kind 0 gives tenpai
// 10 x 1.5 = 15 and star 30 x 1.5 = 45; kind 1 gives star 60 x 2 = 120. The gauge would reach 20 +
// 45 + 120 = 185 but stops at 99, so the display shows 99 - 20 = 79. Character 77 has no member
// and therefore adds no bonus.
TEST_F(CardWin, EveryPlayedCardGivesItsMembersBonuses)
{
    btl_member& m = t->member[1];
    m.card.tenpai[0] = 10;
    m.card.star[0] = 30;
    m.card.pct[0] = 50;      // x 1.5
    m.card.tenpai[1] = 0;    // skipped although scaled
    m.card.pct[1] = 100;
    m.card.star[1] = 60;
    m.card.used_cut[1] = 2;
    m.card.code = 115;
    t->gauge = 20;
    cards({{3, 0}, {3, 1}, {77, 2}});
    card_win_set set;
    play_all(set);
    EXPECT_EQ(t->bonus_tenpai, 15);
    EXPECT_EQ(t->gauge, 99) << "20 + 45 + 120, held at 99";
    // The cut of 2 is larger than the mark of 1, and the mark ends at 0, not below.
    EXPECT_EQ(m.waza[0].use_flag, 0) << "the free skill's used mark lowered";
    EXPECT_EQ(m.waza[2].use_flag, 1) << "an NP skill keeps its mark";
    ASSERT_NE(shown(101, 132), nullptr);
    EXPECT_EQ(shown(101, 132)->value, 2);
    ASSERT_NE(shown(101, 239), nullptr) << "code 115, once per card";
    ASSERT_NE(shown(7000, 1), nullptr);
    EXPECT_EQ(shown(7000, 1)->value, 15);
    ASSERT_NE(shown(7000, 113), nullptr);
    EXPECT_EQ(shown(7000, 113)->value, 79) << "the gauge actually gained";
    EXPECT_EQ(t->suit_card[0], 1);
    EXPECT_EQ(t->suit_card[1], 1);
    EXPECT_EQ(t->suit_card[2], 1) << "a card of a missing member still counts its kind";
    // Flag 3 is up here with kinds 0, 1 and 2 all played; the single card of the next test leaves
    // it down.
    EXPECT_EQ(t->suit_card[3], 1);
}

TEST_F(CardWin, CardFlagsAreThoseOfThisPlay)
{
    // Flags left from an earlier play are put up on purpose, all but the one this card sets, to
    // show that a play clears them first.
    t->suit_card[0] = t->suit_card[2] = t->suit_card[3] = 1;
    cards({{3, 1}});
    card_win_set set;
    play_all(set);
    EXPECT_EQ(t->suit_card[0], 0);
    EXPECT_EQ(t->suit_card[1], 1);
    EXPECT_EQ(t->suit_card[2], 0);
    EXPECT_EQ(t->suit_card[3], 0);
    EXPECT_EQ(g_kouka_draw.count, 0) << "no bonus, no display";
}

TEST_F(CardWin, TheWindowPlaysOnceEnoughCardsAreSelected)
{
    // With the master's skills present a play could answer CARD_WIN_SKILL; without them this mixed
    // choice ends as cards only.
    t->member[0].waza_count = 0;  // no master skills: cards only
    cards({{3, 0}, {16, 1}, {3, 2}, {16, 0}});
    card_win_init();
    ASSERT_TRUE(card_win_is_open());
    EXPECT_EQ(g_bafu.card_open, 1);
    card_win_hover_set(0);
    EXPECT_EQ(frame(BTN_DECIDE), CARD_WIN_RUNNING);
    EXPECT_EQ(card_win_cur()->card[0].selected, 1);
    EXPECT_EQ(frame(BTN_DECIDE), CARD_WIN_RUNNING);
    EXPECT_EQ(card_win_cur()->card[0].selected, 0) << "a second click takes it back";
    // Card 0 is unselected again, so cards 1 and 2 make two, and card 3 is the third that starts
    // the play.
    for (int c : {1, 2}) {
        card_win_hover_set(c);
        EXPECT_EQ(frame(BTN_DECIDE), CARD_WIN_RUNNING);
    }
    EXPECT_EQ(t->tnp_log_cnt, 4) << "nothing played before the third";
    card_win_hover_set(3);
    EXPECT_EQ(frame(BTN_DECIDE), CARD_WIN_PLAYED);
    EXPECT_FALSE(card_win_is_open()) << "played without a skill: closed";
    EXPECT_EQ(g_bafu.card_open, 0);
    // Three of the four cards were played, yet the log is emptied whole: the unselected card 0
    // goes too.
    EXPECT_EQ(t->tnp_log_cnt, 0);
    EXPECT_EQ(frame(), CARD_WIN_CLOSED) << "a poll with no window";
}

TEST_F(CardWin, CancelLeavesTheCardsAndTheHelpButtonComesBack)
{
    cards({{3, 0}, {16, 1}});
    card_win_init();
    // No card is under the cursor, so the click falls to the help button and selects nothing.
    card_win_hover_set(-1);
    card_win_help_hover_set(true);
    EXPECT_EQ(frame(BTN_DECIDE), CARD_WIN_RUNNING);
    // The help window does not come up within the click's own poll; an empty poll follows before
    // it is checked, and another one after the cancel lets the cards take over again.
    EXPECT_EQ(frame(), CARD_WIN_RUNNING);
    EXPECT_FALSE(setu_win_closed()) << "the help window is up";
    EXPECT_EQ(frame(), CARD_WIN_RUNNING);
    EXPECT_EQ(frame(BTN_CANCEL), CARD_WIN_RUNNING) << "cancel leaves the help, not the cards";
    EXPECT_EQ(frame(), CARD_WIN_RUNNING);
    EXPECT_TRUE(card_win_is_open());
    // With the help gone, the same button now reaches the card window and closes it.
    EXPECT_EQ(frame(BTN_CANCEL), CARD_WIN_CLOSED);
    EXPECT_FALSE(card_win_is_open());
    EXPECT_EQ(t->tnp_log_cnt, 2) << "nothing played";
    EXPECT_EQ(t->act.active, 0);
}

}  // namespace
