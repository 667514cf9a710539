/*
 * Steps the referee's main state machine one ser_main call at a time and checks when a wait state
 * ends and where it goes. A test sets mst and the teams' pks, runs one step to send the request,
 * puts in an answer or acknowledgement, and runs another step to see the move. Action waits are
 * answered through the slots or act_sta_end, draw waits through draw_sta_end. Further cases cover
 * the hand start's snapshot and rollback, and the helpers that choose which team is asked.
 */
#include "match/ser_main.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "match/chr_find.h"
#include "match_fixture.h"

namespace {

// Counts the outbound packets of a command by walking every holder, since used holders need not be
// next to each other.
int queued(uint32_t cmd)
{
    int n = 0;
    for (int i = 0; i < SER_QUEUE_MAX; ++i) {
        const tpkt_hold& h = g_ser_mng->out_hold[i];
        if (h.used && h.pkt && reinterpret_cast<const pkt_head*>(h.pkt)->cmd == cmd)
            ++n;
    }
    return n;
}

// Clears the mark of every other team as well, so the wait hangs on this one team alone.
void ask_only(int team_no, int32_t state)
{
    for (int t = 0; t < g_ser_game->team_cnt; ++t)
        g_ser_game->team[t].pks = t == team_no ? state : PKS_NONE;
}

using ActWait = ConnectedMatch;

TEST_F(ActWait, AComputerAnswerInItsOwnSlotCompletes)
{
    match_connect(1);
    g_ser_game->mst = 59;
    ask_only(1, 59);
    ser_main();
    EXPECT_EQ(g_ser_game->mst, 59);
    EXPECT_EQ(ser_reg_slot(0)->req, SLOT_REQ_ACT);
    EXPECT_EQ(g_kari_mas->mode, 2);
    EXPECT_EQ(g_kari_mas->act_state, 59);
    // Answering with the state's own number takes the default move, here 59 to 60.
    act_sta_end(g_mjgamechr[1]->team, 59);
    ser_main();
    EXPECT_EQ(g_ser_game->mst, 60);
}

TEST_F(ActWait, AJumpBeatsADefaultInTheSameStep)
{
    match_connect(1);
    g_ser_game->mst = 59;
    ask_only(1, 59);
    ser_main();
    // Both answers are in before the next step: 59 alone would lead to 60, but the jump to 61 wins
    // whichever slot holds it.
    ser_reg_slot(0)->act_ans = 61;
    ser_reg_slot(1)->act_ans = 59;
    ser_main();
    EXPECT_EQ(g_ser_game->mst, 61);
}

TEST_F(ActWait, RonPassAnswersAreTakenFromTheAskedSlot)
{
    for (int32_t answer : {262, 263}) {
        match_connect(1);
        g_ser_game->mst = 260;
        ask_only(1, 260);
        ser_main();
        ser_reg_slot(1)->act_ans = answer;
        ser_main();
        EXPECT_EQ(g_ser_game->mst, answer);
        match_release();
    }
}

TEST_F(ActWait, AnAnswerOutsideTheListsIsNotTaken)
{
    match_connect(1);
    g_ser_game->mst = 59;
    ask_only(1, 59);
    ser_main();
    ser_reg_slot(1)->act_ans = 60;  // the default's number is not an answer
    for (int i = 0; i < 5; ++i)
        ser_main();
    EXPECT_EQ(g_ser_game->mst, 59);
}

// Runs every state from 11 up that either table knows. With nobody to wait for, a single step must
// reach the table's next state, and a draw state also marks the teams with that state unless the
// table says it keeps their marks.
TEST(WaitTables, WithNoSlotAndNoAskedTeamEveryWaitMovesInOneStep)
{
    ser_mng_init();
    g_ser_game->team_cnt = 2;
    int acts = 0, draws = 0;
    for (int32_t s = 11; s <= MST_MAX; ++s) {
        int32_t next = 0;
        bool keeps = false;
        const bool act = ser_act_state(s, &next);
        const bool draw = !act && ser_draw_state(s, &next, &keeps);
        if (!act && !draw)
            continue;
        g_ser_game->mst = s;
        ser_pks_all(PKS_NONE);
        ser_main();
        if (act && (next == MST_DEAL_WAIT || next == MST_DEAL_GO)) {
            EXPECT_EQ(g_ser_game->mst, s) << s;  // 35 and 37 move on their own counts
        } else {
            EXPECT_EQ(g_ser_game->mst, next) << s;
            if (draw) {
                EXPECT_EQ(g_ser_game->team[0].pks, keeps ? PKS_NONE : next) << s;
            }
        }
        acts += act;
        draws += draw;
    }
    // The totals pin the size of both tables, so adding or removing a wait state means updating
    // them here.
    EXPECT_EQ(acts, 33);
    EXPECT_EQ(draws, 88);
    ser_mng_free();
}

using DrawWait = ConnectedMatch;

TEST_F(DrawWait, TwoDrawStatesInARowEachWaitForTheirOwnAcknowledgement)
{
    match_connect(1);
    g_ser_game->mst = 193;
    ser_pks_all(PKS_NONE);
    ser_main();
    EXPECT_EQ(g_kari_mas->mode, 1);
    EXPECT_EQ(g_kari_mas->draw_state, 193);
    draw_sta_end(193);
    ser_main();
    ASSERT_EQ(g_ser_game->mst, 194);
    ser_main();
    EXPECT_EQ(g_kari_mas->mode, 1);
    EXPECT_EQ(g_kari_mas->draw_state, 194);
    // The acknowledgement of 193 must not count for 194, so this step without a new one stays put.
    ser_main();
    EXPECT_EQ(g_ser_game->mst, 194);
    draw_sta_end(194);
    ser_main();
    EXPECT_EQ(g_ser_game->mst, 195);
}

TEST_F(DrawWait, HandStartSendsOneSnapshotPerAwaitedSlotWhichTheSeatApplies)
{
    match_connect(1);
    ASSERT_EQ(g_ser_game->mst, MST_HAND_START);
    ser_main();
    EXPECT_EQ(g_kari_mas->draw_state, MST_HAND_START);
    draw_sta_end(MST_HAND_START);
    // the referee's record moves on after the seats' copies were refreshed
    g_ser_game->sys.honba = 4;
    g_ser_game->team[1].gauge = 55;
    ser_main();
    EXPECT_EQ(g_ser_game->mst, MST_DEAL_SELECT);
    for (int t = 0; t < 2; ++t)
        EXPECT_EQ(g_ser_game->team[t].pks, MST_DEAL_SELECT);
    EXPECT_EQ(queued(CMD_SNAP), 1);
    // A nonzero value, so that the check for 0 below shows that applying the snapshot reset it.
    g_draw_cur = 26;
    for (int i = 0; i < g_mjgamepkt_cnt; ++i)
        mj_pkt_main(g_mjgamepkt[i]->ch);
    EXPECT_EQ(g_mj_client_sys->honba, 4);
    EXPECT_EQ(mjgamechr_by_team(&g_ser_game->team[1])->team->gauge, 55);
    EXPECT_EQ(g_draw_cur, 0);
}

TEST_F(DrawWait, HandStartAppliesAPendingRollbackThenTakesTheNewCopy)
{
    match_connect(1);
    ser_main();  // the copy of the hand start
    std::vector<uint8_t> start(sizeof(ser_game));
    std::memcpy(start.data(), g_ser_game, sizeof(ser_game));
    g_ser_game->mst = 156;
    g_ser_game->team[0].points = 1;
    g_ser_game->sys.tumo_cnt = 30;
    g_ser_game->mst_jump = 416;
    // The restore has to come before the new copy is taken. In the other order the copy would hold
    // the changes made above, such as the 30 in tumo_cnt.
    g_ser_mng->rollback_req = 1;
    g_ser_game->mst = MST_HAND_START;
    ser_main();
    EXPECT_EQ(g_ser_mng->rollback_req, 0);
    EXPECT_EQ(g_ser_game->team[0].points, g_mj_team[0].points);
    EXPECT_EQ(g_ser_game->sys.tumo_cnt, 0);
    // Compares only the bytes ahead of the team array, which must again equal the first hand
    // start's.
    EXPECT_EQ(std::memcmp(&g_ser_mng->rollback, start.data(), offsetof(ser_game, team)), 0);
}

TEST_F(ActWait, SingleAndSkillAskersMarkOneTeam)
{
    match_connect(2);
    g_ser_game->sys.turn = 2;
    single(145);
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(g_ser_game->team[t].pks, t == 2 ? 145 : PKS_NONE) << t;
    // mng_waza asks the team whose id is in a, and mng_rev_waza the one in b. Each call also
    // clears the mark the one before it left.
    g_ser_game->sys.waza_ev.a[1] = static_cast<int32_t>(g_ser_game->team[3].team_id);
    g_ser_game->sys.waza_ev.b[1] = static_cast<int32_t>(g_ser_game->team[1].team_id);
    mng_waza(59);
    EXPECT_EQ(g_ser_game->team[3].pks, 59);
    EXPECT_EQ(g_ser_game->team[2].pks, PKS_NONE);
    mng_rev_waza(63);
    EXPECT_EQ(g_ser_game->team[1].pks, 63);
    EXPECT_EQ(g_ser_game->team[3].pks, PKS_NONE);
}

}  // namespace
