// The match result step and the unlocks after a win, on a record in memory.
#include "flow/keka.h"

#include "app/sys_file.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "flow/unlock.h"

#include <gtest/gtest.h>

namespace {

// Sets up a save record in memory, marks a match as won or lost or raises single flags, and checks
// what keka_apply and the unlock checks make of them. keka_apply uses up the result flag, updates
// the totals and character records, and fills the news slots; in wars mode a win goes to the
// campaign instead. The unlock checks read the beaten flags, so those must be set before the call.
// With v2_on set, part of the counting moves to save_v2 and the v2 character records.
class KekaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        save_slot_no = -1;
        save_ptr_set();
        // This flag and the replay option are globals outside the record, so setting up a new
        // record does not reset them. TearDown clears the flag again so that it cannot leak into
        // later tests.
        wars_mode_flag = 0;
        sys_file.replay_option[1] = 0;
        save_rec->content_a = 1;
        save_rec->lead = 40;
        save_rec->difficulty = 1;
        save_rec->party[0].hero = 40;
    }
    void TearDown() override
    {
        wars_mode_flag = 0;
        save_ptr_clear();
    }
    // Takes the byte position in the record, with prog_flag starting at 688, so prog(695) is
    // prog_flag[7]. A position below 688 would index before the array.
    uint8_t& prog(int byte) { return save_rec->prog_flag[byte - 688]; }
    // Takes a byte position too, but the slots are four bytes wide: info(28076) is info_slot[13].
    // Positions must therefore be 28024 plus a multiple of 4.
    uint32_t& info(int byte) { return save_rec->info_slot[(byte - 28024) / 4]; }
    // Marks the ids from first to last, both included, as beaten at difficulty index d. It writes
    // the base flags only; tests of the v2 flags set save_v2->beaten themselves.
    void beat_all(int first, int last, int d)
    {
        for (int id = first; id <= last; ++id)
            save_rec->beaten[id][d] = 1;
    }
};

}  // namespace

TEST_F(KekaTest, ALossCountsOnlyTheLossAndThePlay)
{
    for (uint32_t v2 : {0u, 1u}) {
        SCOPED_TRACE(v2 ? "v2" : "base");
        // Each pass needs a new record, or lose_total would already be 1 when the second pass
        // begins. The fields from SetUp are then filled in again.
        save_ptr_set();
        save_rec->v2_on = v2;
        save_rec->lead = 40;
        save_rec->difficulty = 1;
        save_rec->last_teki = 3;
        save_rec->match_lost = 1;
        save_rec->evt_pending[0] = 1;
        info(28024) = 1;
        // The slot holds a value no step here would produce, so an unwanted write to the news
        // shows up.
        info(28028) = 9;
        keka_apply();
        EXPECT_EQ(save_rec->match_lost, 0u);
        EXPECT_EQ(save_rec->result_applied, 1u);
        EXPECT_EQ(save_rec->lose_total, 1u);
        EXPECT_EQ(save_rec->win_total, 0u);
        if (v2) {
            EXPECT_EQ(chr_rec_v2_get(40)->losses[3][1], 1);
            EXPECT_EQ(chr_rec_v2_get(40)->teki_played[3], 1);
        } else {
            EXPECT_EQ(chr_rec_get(40)->losses[3][1], 1);
            EXPECT_EQ(chr_rec_get(40)->teki_played[3], 1);
        }
        EXPECT_EQ(save_rec->evt_pending[0], 1u);  // news and story untouched
        EXPECT_EQ(info(28028), 9u);
        EXPECT_EQ(save_rec->beaten[3][1], 0);
    }
}

TEST_F(KekaTest, AWinCountsReleasesAndRaisesTheStorySlot)
{
    save_rec->last_teki = 3;
    save_rec->match_won = 1;
    save_rec->party[0].member[0] = 5;
    save_rec->party[0].member[1] = 7;
    info(28120) = 1;  // the clear news is not cleared by a win
    info(28048) = 4;
    save_rec->info_limit[0] = 3;
    // The counter starts at its cap, so the win must leave it alone while the other counters still
    // go up.
    chr_rec_get(40)->wins[3][1] = 999999;
    keka_apply();
    const chr_rec* c = chr_rec_get(40);
    EXPECT_EQ(save_rec->match_won, 0u);
    EXPECT_EQ(save_rec->result_applied, 1u);
    EXPECT_EQ(save_rec->beaten[3][1], 1);
    EXPECT_EQ(c->win_total, 1);
    EXPECT_EQ(c->win_diff[1], 1);
    EXPECT_EQ(c->fought[3][1], 1);
    EXPECT_EQ(c->wins[3][1], 999999);  // capped
    EXPECT_EQ(c->teki_played[3], 1);
    EXPECT_EQ(save_rec->win_total, 1u);
    EXPECT_EQ(save_rec->released[3], 1u);
    EXPECT_EQ(save_rec->release_info[3], 1u);
    EXPECT_EQ(chr_rec_get(3)->comp_c, 1);
    // Member words 3..5: the second member and the hero count, not the first.
    EXPECT_EQ(chr_rec_get(5)->party_win, 0);
    EXPECT_EQ(chr_rec_get(7)->party_win, 1);
    EXPECT_EQ(chr_rec_get(40)->party_win, 1);
    // The story slot takes three words: the raised flag, the opponent 3, and the follow step
    // worked out for that opponent.
    EXPECT_EQ(save_rec->evt_pending[0], 1u);
    EXPECT_EQ(save_rec->evt_pending[1], 3u);
    EXPECT_EQ(save_rec->evt_pending[2], uint32_t(keka_follow_step(3)));
    EXPECT_EQ(info(28032), 1u);  // the release news
    EXPECT_EQ(info(28036), 3u);
    EXPECT_EQ(info(28048), 0u);
    EXPECT_EQ(save_rec->info_limit[0], 0u);
    EXPECT_EQ(info(28120), 1u);
}

TEST_F(KekaTest, AWinInTheV2FormCountsEveryMemberAndTheV2Fields)
{
    save_rec->v2_on = 1;
    // The record's difficulty is 1, yet the flags and wins for this opponent are expected at index
    // 2.
    save_rec->last_teki = 165;  // counted at difficulty index 2
    save_rec->match_won = 1;
    save_rec->party[0].member[0] = 5;
    keka_apply();
    EXPECT_EQ(save_v2->beaten[165][2], 1);
    EXPECT_EQ(chr_rec_v2_get(40)->wins[165][2], 1);
    EXPECT_EQ(chr_rec_v2_get(40)->fought[165][2], 1);
    // win_total and party_win stay in the base character record even in the v2 form, while wins,
    // fought and teki_played go to the v2 one. Unlike in the base form, the first member counts
    // here.
    EXPECT_EQ(chr_rec_get(40)->win_total, 1);
    EXPECT_EQ(chr_rec_get(5)->party_win, 1);
    EXPECT_EQ(chr_rec_v2_get(40)->teki_played[165], 1);
}

TEST_F(KekaTest, AWarsWinRunsTheCampaignInsteadOfTheRecord)
{
    wars_mode_flag = 1;
    save_rec->last_teki = 3;
    save_rec->match_won = 1;
    save_rec->wars_chr = 5;
    save_rec->wars_diff = 2;
    const int teki[7] = {3, 16, 28, 34, 37, 38, 1};
    for (int i = 0; i < 7; ++i)
        save_rec->wars_teki[i] = teki[i];
    // The six other opponents are already beaten, so the win over opponent 3 in place 0 completes
    // the campaign.
    for (int i = 1; i < 7; ++i)
        save_rec->wars_beaten[i] = 1;
    chr_rec_get(5)->clear_cnt[2] = 4;
    keka_apply();
    EXPECT_EQ(save_rec->beaten[3][1], 0);
    EXPECT_EQ(chr_rec_get(40)->wins[3][1], 0);
    EXPECT_EQ(save_rec->evt_pending[0], 0u);
    EXPECT_EQ(save_rec->wars_beaten[0], 1u);
    EXPECT_EQ(save_rec->wars_cleared, 1u);
    EXPECT_EQ(chr_rec_get(5)->clear_cnt[2], 5);
    // The clear count rises from 4 to 5, while clear_aux[3] ends at 4, the count before this
    // clear.
    EXPECT_EQ(chr_rec_get(5)->clear_aux[3], 4);
    EXPECT_EQ(chr_rec_get(5)->grade_b, 1);
    EXPECT_EQ(info(28076), 1u);  // news code 24: wars cleared
    EXPECT_EQ(info(28080), 24u);
}

TEST_F(KekaTest, WarsCampaignMarksAndCaps)
{
    const int teki[8] = {3, 16, 28, 34, 37, 38, 1, 99};
    for (int i = 0; i < 8; ++i)
        save_rec->wars_teki[i] = teki[i];
    save_rec->wars_chr = 5;
    save_rec->wars_diff = 0;
    wars_win_set(99);  // in the eighth place: not one of the seven
    EXPECT_EQ(save_rec->wars_beaten[7], 0u);
    for (int i = 0; i < 6; ++i)
        wars_win_set(teki[i]);
    // Six wins open the last stage but do not clear the campaign; only the seventh, over opponent
    // 1, raises wars_cleared.
    EXPECT_EQ(save_rec->wars_open, 1u);
    EXPECT_EQ(save_rec->wars_cleared, 0u);
    // A count of 99 is the cap, so the clear that follows leaves it unchanged.
    chr_rec_get(5)->clear_cnt[0] = 99;
    wars_win_set(1);
    EXPECT_EQ(save_rec->wars_cleared, 1u);
    EXPECT_EQ(chr_rec_get(5)->clear_cnt[0], 99);
    EXPECT_EQ(chr_rec_get(5)->clear_aux[3], 99);
}

TEST_F(KekaTest, NewsSlotsTakeTheEarliestCandidate)
{
    save_rec->teki_state[9] = 1;
    save_rec->teki_state[4] = 1;
    save_rec->release_info[12] = 1;
    save_rec->release_info[6] = 1;
    // No match result is set, yet the news slots are filled. The lowest id wins in each group: 4
    // before 9, and 6 before 12.
    keka_apply();
    EXPECT_EQ(info(28024), 1u);
    EXPECT_EQ(info(28028), 4u);
    EXPECT_EQ(info(28032), 1u);
    EXPECT_EQ(info(28036), 6u);
    save_rec->teki_state[2] = 1;
    keka_apply();  // a filled slot keeps its first candidate
    EXPECT_EQ(info(28028), 4u);
}

TEST_F(KekaTest, V2PairReleasedTogetherIsAnnouncedOnce)
{
    save_rec->v2_on = 1;
    save_v2->release_info[7] = 1;
    save_v2->release_info[184] = 1;
    keka_apply();
    // Ids 7 and 184 form a pair. The news names 184, and 7 goes straight to 2, the value of an
    // announced mark, so it gets no news of its own.
    EXPECT_EQ(save_v2->release_info[7], 2u);
    EXPECT_EQ(info(28036), 184u);
}

TEST_F(KekaTest, NewsCodeRulesAndTheContentOffset)
{
    // The code depends on the raised byte, such as 25 for 696 and 21 for 695. It gains 1000 only
    // when the v2 form is on and both content sets are present: byte 696 gives 1025 then, but 25
    // with v2 off or with set A alone.
    const struct {
        uint32_t v2, a, b;
        int byte;
        uint8_t value;
        uint32_t code;
    } cases[] = {
        {0, 1, 0, 696, 1, 25}, {1, 1, 0, 696, 1, 25}, {1, 1, 1, 696, 1, 1025}, {1, 0, 1, 769, 1, 125},
        {0, 1, 0, 695, 1, 21}, {0, 1, 1, 696, 1, 25}, {1, 1, 1, 767, 1, 1128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "byte " << c.byte << " v2 " << c.v2 << " sets " << c.a << c.b);
        // A filled slot keeps its first code, so each case needs an empty record.
        save_ptr_set();
        save_rec->v2_on = c.v2;
        save_rec->content_a = c.a;
        save_rec->content_b = c.b;
        save_rec->prog_flag[c.byte - 688] = c.value;
        keka_apply();
        EXPECT_EQ(info(28076), 1u);
        EXPECT_EQ(info(28080), c.code);
    }
}

TEST_F(KekaTest, DifficultyClearOfACharacter)
{
    int cast[256];
    const int n = chr_list_get(cast);
    chr_rec* c = chr_rec_get(5);
    EXPECT_EQ(chr_clear_chk(5), 0);
    // The character's own id is left out, as a clear does not ask for a win over oneself.
    for (int i = 0; i < n; ++i)
        if (cast[i] != 5)
            c->wins[cast[i]][1] = 1;
    for (int id = 80; id <= 92; ++id)
        c->wins[id][1] = 1;
    // The result is the index in cap_bytes to be marked, 6 plus the difficulty, so difficulty 1
    // gives 7. It is 0 when nothing new is cleared or the byte is already set.
    EXPECT_EQ(chr_clear_chk(5), 7);
    c->cap_bytes[6] = 1;  // difficulty 0 marked: still 7
    EXPECT_EQ(chr_clear_chk(5), 7);
    c->cap_bytes[7] = 1;
    EXPECT_EQ(chr_clear_chk(5), 0);
    c->cap_bytes[8] = c->cap_bytes[9] = 1;
    EXPECT_EQ(chr_clear_chk(5), 0);
    // The second half of the special opponents counts once it is open.
    c->cap_bytes[7] = 0;
    // With byte 724 set, the wins over opponents 80 to 92 no longer suffice, so the unmarked
    // difficulty 1 still gives 0.
    prog(724) = 1;
    EXPECT_EQ(chr_clear_chk(5), 0);
}

TEST_F(KekaTest, AllBeatenNeedsTheCastAtIndex2AndEverySpecialOpponent)
{
    int cast[256];
    const int n = chr_list_get(cast);
    for (int i = 0; i < n; ++i)
        save_rec->beaten[cast[i]][2] = 1;
    EXPECT_EQ(all_beaten_chk(), 0);
    beat_all(80, 93, 0);
    EXPECT_EQ(all_beaten_chk(), 1);
    // Raising this mark asks for more opponents than 80 to 93. It is lowered again below so that
    // the last check fails only because of the missing cast member.
    prog(701) = 1;
    EXPECT_EQ(all_beaten_chk(), 0);
    prog(701) = 0;
    save_rec->beaten[cast[0]][2] = 0;
    EXPECT_EQ(all_beaten_chk(), 0);
}

TEST_F(KekaTest, MapUnlocksEnterNeighboursAndRaiseMarks)
{
    // Node 1 (opponent 38) neighbours nodes 7 and 8: opponents 14 and 32.
    save_rec->beaten[38][0] = 1;
    win_unlock_chk_a(38);
    EXPECT_EQ(save_rec->teki_state[14], 1u);
    EXPECT_EQ(save_rec->teki_state[32], 1u);
    // The new opponents are entered in the lead character's record as well as in the common one.
    EXPECT_EQ(chr_rec_get(40)->teki_state[14], 1);
    EXPECT_EQ(prog(695), 0);
    // Together with 38 these make four opponents beaten at difficulty 0, which raises byte 695 but
    // not yet 694.
    const int more[] = {3, 34, 28};
    for (int id : more)
        save_rec->beaten[id][0] = 1;
    win_unlock_chk_a(3);
    EXPECT_EQ(prog(695), 1);
    EXPECT_EQ(prog(694), 0);
    // Node numbers start at 1. Beating the whole map at difficulties 0 and 1 raises further marks,
    // while 765 stays down.
    for (int node = 1; node < TEKI_MAP_NODES; ++node) {
        save_rec->beaten[teki_map_a[node]][0] = 1;
        save_rec->beaten[teki_map_a[node]][1] = 1;
    }
    prog(695) = 2;  // announced marks stay announced
    win_unlock_chk_a(9);
    EXPECT_EQ(prog(695), 2);
    EXPECT_EQ(prog(694), 1);
    EXPECT_EQ(prog(692), 1);
    EXPECT_EQ(prog(696), 1);
    EXPECT_EQ(prog(697), 1);
    EXPECT_EQ(prog(765), 0);
    win_unlock_chk_a(999);  // on no node: marks only
}

TEST_F(KekaTest, SpecialMatchUnlocksInOrder)
{
    beat_all(80, 91, 0);
    sp_unlock_chk_a(80);
    EXPECT_EQ(save_rec->sp14_a, 0u);
    beat_all(92, 92, 0);
    sp_unlock_chk_a(80);
    EXPECT_EQ(save_rec->sp14_a, 1u);
    EXPECT_EQ(save_rec->expert_a, 0u);  // EXPERT needs opponent 93 too
    EXPECT_EQ(prog(693), 0);
    save_rec->beaten[93][0] = 1;
    sp_unlock_chk_a(93);
    EXPECT_EQ(save_rec->expert_a, 1u);
    EXPECT_EQ(prog(693), 1);
    EXPECT_EQ(prog(698), 0);
    // These fourteen wins are at difficulty index 1, not 0 as above, and they count for the mark
    // as well.
    beat_all(94, 107, 1);
    sp_unlock_chk_a(94);
    EXPECT_EQ(prog(698), 1);
    // Set B's ids go to set B's words, on the v2 flags.
    save_rec->v2_on = 1;
    // The thirteen ids 129 to 141 play the part that 80 to 92 play in set A: they open sp14_b but
    // leave expert_b shut.
    for (int id = 129; id <= 141; ++id)
        save_v2->beaten[id][0] = 1;
    sp_unlock_chk_a(129);
    EXPECT_EQ(save_rec->sp14_b, 1u);
    EXPECT_EQ(save_rec->expert_b, 0u);
}

TEST_F(KekaTest, TheEndingMarkFillsTheAllBeatenNews)
{
    prog(693) = 1;
    keka_apply();
    EXPECT_EQ(info(28072), 1u);
    save_ptr_set();
    save_rec->v2_on = 1;
    // Byte 766 is set B's ending mark. It fills the same slot as 693 does, but with 2 instead of
    // 1, so the record is renewed in between to empty the slot.
    save_rec->prog_flag[766 - 688] = 1;
    keka_apply();
    EXPECT_EQ(info(28072), 2u);
}
