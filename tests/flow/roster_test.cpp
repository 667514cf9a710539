// Cast lists, companions, opponent entries and the counters, on a record in
// memory (no files).
#include "flow/roster.h"

#include "flow/content.h"
#include "flow/evt_content.h"
#include "flow/mes_dat.h"
#include "flow/save.h"
#include "menus/vs_scene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

class RosterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        save_slot_no = -1;
        save_ptr_set();  // the cleared stand-in record
        wars_mode_flag = 0;
    }
    void TearDown() override { save_ptr_clear(); }
    // Runs a getter that fills an int array and returns its count, and keeps just the first n
    // values, since the rest of the buffer is uninitialised. The getter is not told the size, so
    // 300 has to be enough for whatever list is asked for.
    std::vector<int> list(int (*get)(int*))
    {
        int out[300];
        const int n = get(out);
        return std::vector<int>(out, out + n);
    }
};

}  // namespace

TEST_F(RosterTest, CastListsFollowTheInstalledContent)
{
    // With neither set flagged the cast is the same as with set A alone, and both sets together
    // give 37 + 37 = 74. The first and last values are positions in the list, not the lowest and
    // highest id: 180..213 spans 34 numbers, too few for 37 different ids.
    const struct {
        uint32_t a, b;
        size_t count;
        int first, last;
    } cases[] = {{0, 0, 37, 1, 38}, {1, 0, 37, 1, 38}, {0, 1, 37, 180, 213}, {1, 1, 74, 1, 211}};
    for (const auto& c : cases) {
        save_rec->content_a = c.a;
        save_rec->content_b = c.b;
        const std::vector<int> ids = list(chr_list_get);
        ASSERT_EQ(ids.size(), c.count) << c.a << c.b;
        EXPECT_EQ(ids.front(), c.first);
        EXPECT_EQ(ids.back(), c.last);
    }
    int out[64];
    EXPECT_EQ(sp_list_part_a(out, 0), 13);
    save_rec->sp14_a = 1;
    EXPECT_EQ(sp_list_part_a(out, 0), 14);
    EXPECT_EQ(out[13], 93);
    EXPECT_EQ(sp_list_part_b(out, 1), 14);
    EXPECT_EQ(out[0], 143);
    // The flags for both sets are still on here, left by the last row of the loop above.
    EXPECT_EQ(sp3_list_get(out), 14);  // both sets: 160..173
}

TEST_F(RosterTest, PairsAreOneCharacterInTheV2Lists)
{
    save_rec->v2_on = 1;
    save_rec->content_a = 1;
    save_v2->nakama_join[7] = 1;
    save_v2->nakama_join[184] = 1;
    save_v2->released[5] = 1;
    save_v2->nakama_join[200] = 1;  // set B is not installed
    // 7 and 184 have both joined but are two forms of one character, so the list holds 7 once. 5
    // is released without having joined: it appears here and is missing from the joined list
    // below.
    EXPECT_EQ(list(nakama_list_get2), (std::vector<int>{5, 7}));
    EXPECT_EQ(list(nakama_join_list_get_v2), (std::vector<int>{7}));
    EXPECT_EQ(list(nakama_list_with_hero2_v2), (std::vector<int>{40, 5, 7}));
    // The two forms match whichever is passed first: base id first here, set B id first in the
    // next check.
    EXPECT_TRUE(chr_same_chk(38, 213));
    EXPECT_TRUE(chr_same_chk(184, 7));
    EXPECT_FALSE(chr_same_chk(7, 9));
}

TEST_F(RosterTest, FourPlayerCandidatesOfTheV2AreaTakeTheBeatenSpecialMatchPartners)
{
    // Set B is installed in all rows, and the character who joined is 184, listed as 7 even when
    // set A is off, while 5 drops out without set A. Beating 131 adds 223 and beating 139 adds
    // 224. In the third row 142 is given first, yet 223 leads, so the result does not follow the
    // order of the wins.
    const struct {
        const char* name;
        uint32_t content_a;
        std::vector<int> beaten;  // special-match opponents beaten at difficulty 0
        int beaten_d1;            // one beaten only at difficulty 1, 0 none
        bool hero_b_event;
        std::vector<int> want;
    } cases[] = {
        {"none beaten", 1, {}, 0, false, {40, 5, 7}},
        {"one beaten", 1, {131}, 0, false, {40, 5, 7, 223}},
        {"pairs in table order", 1, {142, 131, 136}, 0, false, {40, 5, 7, 223, 221, 220}},
        {"a harder win alone counts not", 1, {}, 132, false, {40, 5, 7}},
        {"an opponent without a partner", 1, {135, 138}, 0, false, {40, 5, 7}},
        {"39 after its events", 1, {139}, 0, true, {40, 5, 7, 224, 39}},
        {"39 needs set A", 0, {139}, 0, true, {40, 7, 224}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A cleared record is needed per row; otherwise the win over 131 in the second row would
        // still add 223 to the later ones.
        save_ptr_set();
        save_rec->v2_on = 1;
        save_rec->content_a = c.content_a;
        save_rec->content_b = 1;
        save_v2->nakama_join[184] = 1;
        save_v2->released[5] = 1;
        for (int id : c.beaten)
            save_v2->beaten[id][0] = 1;
        if (c.beaten_d1)
            save_v2->beaten[c.beaten_d1][1] = 1;
        if (c.hero_b_event)
            save_rec->evt_seen[809] = 1;
        EXPECT_EQ(list(nakama_list_with_hero_v2), c.want);
        // The camp's list keeps to the owned cast.
        EXPECT_EQ(list(nakama_list_with_hero2_v2)[0], 40);
        // The same record that offers 223 or 39 in the list above must not offer them here. 39
        // lies below 220, so it needs its own test.
        for (int id : list(nakama_list_with_hero2_v2))
            EXPECT_TRUE(id < 220 && id != 39) << id;
    }
}

TEST_F(RosterTest, OpponentEntriesMoveForwardOnly)
{
    // Base and v2 data must go through the same steps: entered, announced, mark cleared.
    for (uint32_t v2 : {0u, 1u}) {
        SCOPED_TRACE(v2 ? "v2" : "base");
        save_ptr_set();
        save_rec->v2_on = v2;
        const int c = 40, id = 16;
        teki_entry2_set(c, id);  // not entered yet: stays 0
        EXPECT_EQ(teki_new_chk(c, id), 0);
        EXPECT_FALSE(teki_known_chk(id));
        teki_entry_set(c, id);
        EXPECT_TRUE(teki_known_chk(id));
        EXPECT_EQ(teki_new_chk(c, id), 0);  // entered, not announced
        teki_entry2_set(c, id);
        EXPECT_EQ(teki_new_chk(c, id), 1);  // NEW mark shown
        teki_new_clear(c, id);
        EXPECT_EQ(teki_new_chk(c, id), 0);
        // A character never meets itself or its other form.
        teki_entry_set(7, 184);
        teki_entry2_set(7, 184);
        EXPECT_EQ(teki_new_chk(7, 184), 0);
        int out[300];
        EXPECT_EQ(v2 ? teki_list_get_v2(out) : teki_list_get(out), 1);  // 184 is not in set A's cast
        // Clearing the NEW mark leaves 16 in the list. The buffer is uninitialised, so the 0 after
        // the last id is written by the getter itself.
        EXPECT_EQ(out[0], 16);
        EXPECT_EQ(out[1], 0);
    }
    // Ids past the base arrays are ignored, never written out of bounds.
    save_ptr_set();
    // The first call has an opponent id that is too large, the second a character id that is too
    // large; opponent 5 is valid, so its state shows whether the second call wrote anything.
    teki_new_entry(40, 200);
    teki_new_entry(300, 5);
    EXPECT_EQ(save_rec->teki_state[5], 0u);
    EXPECT_EQ(teki_win_count(40, 200, 0), 0);
}

TEST_F(RosterTest, WinCountsAndMatchCounts)
{
    // The second index is the difficulty, and -1 asks for all of them: 3 + 4 = 7. Character -1
    // reads the shared beaten table instead, so these wins leave it at 0.
    save_rec->chr[40].wins[16][2] = 3;
    save_rec->chr[40].wins[16][5] = 4;
    EXPECT_EQ(teki_win_count(40, 16, 2), 3);
    EXPECT_EQ(teki_win_count(40, 16, -1), 7);
    EXPECT_EQ(teki_win_count(-1, 16, 2), 0);
    save_rec->beaten[16][2] = 1;
    EXPECT_NE(teki_win_count(-1, 16, 2), 0);
    EXPECT_NE(teki_win_count(-1, 16, -1), 0);
    EXPECT_EQ(teki_win_count(-1, 16, 3), 0);

    save_rec->difficulty = 1;
    // Base counts stop at 999999: the first call goes from 999998 to the cap and the second
    // changes nothing. The v2 count has a lower cap, 9999.
    save_rec->chr[40].matches[16][1] = 999998;
    teki_play_add(40, 16);
    teki_play_add(40, 16);
    EXPECT_EQ(save_rec->chr[40].matches[16][1], 999999);
    save_rec->v2_on = 1;
    save_rec->chr_v2[40].matches[16][1] = 9999;
    teki_play_add(40, 16);
    EXPECT_EQ(save_rec->chr_v2[40].matches[16][1], 9999);
    save_rec->difficulty = 9;  // outside the table: nothing counted
    teki_play_add(40, 16);
}

TEST_F(RosterTest, CompanionsAndShares)
{
    save_rec->content_a = 1;
    save_rec->v2_on = 1;
    nakama_add(3);
    nakama_release(9);
    EXPECT_EQ(save_rec->chr[3].comp_b, 1);
    EXPECT_EQ(save_rec->chr[9].comp_b, 10);
    EXPECT_EQ(save_v2->nakama_added[9], 1u);
    EXPECT_EQ(save_rec->nakama_join[3], 0u);  // v2 data in use: the base flags stay
    // Two companions out of 38, where 10000 is the whole: 20000 / 38 gives 526, rounded down.
    EXPECT_EQ(chr_rate_get(), 2 * 10000 / 38);

    // No pair takes part: the share is 0, not a division by zero.
    save_rec->content_a = 0;
    save_rec->content_b = 0;
    // The cast list falls back to set A when neither set is flagged, but the event pairs do not,
    // so the divisor would be 0.
    EXPECT_EQ(evt_rate_get(save_rec), 0);
    save_rec->content_a = 1;
    save_rec->evt_seen[evt_pair_tbl[0].evt_b] = 1;
    EXPECT_EQ(evt_rate_get(save_rec), 1000 / EVT_PAIR_ROWS_A);
}

TEST_F(RosterTest, NamesAndShopLevel)
{
    // The hero's name in the record replaces the built-in one once it is filled in. An unknown id
    // gives an empty string, not a null pointer.
    EXPECT_STREQ(chr_name_get(40), "マスター");
    std::strcpy(save_rec->hero_name, "Hero");
    EXPECT_STREQ(chr_name_get(40), "Hero");
    EXPECT_STREQ(chr_name_get(999), "");
    EXPECT_EQ(shop_level_get(), 0);
    save_rec->prog_flag[PROG_SHOP] = 1;
    EXPECT_EQ(shop_level_get(), 2);
    save_rec->prog_flag[PROG_SHOP_STEP] = 1;
    EXPECT_EQ(shop_level_get(), 3);
    // The level follows the highest step flag, not the number of flags set: step 3 gives 3 + 3 = 6
    // although steps 1 and 2 are still off.
    save_rec->prog_flag[PROG_SHOP_STEP + 3] = 1;
    EXPECT_EQ(shop_level_get(), 6);
}

TEST_F(RosterTest, RankTiersAndPairRows)
{
    EXPECT_EQ(rank_tier_get(), 1);
    save_rec->prog_flag[PROG_TIER2] = 1;
    EXPECT_EQ(rank_tier_get(), 2);
    // The tier 2 flag stays set; the higher flag decides.
    save_rec->prog_flag[PROG_TIER3] = 1;
    EXPECT_EQ(rank_tier_get(), 3);
    // Expected values come from the table row itself, so the checks do not depend on particular
    // event numbers. Selector 0 or -1 picks evt_a and 1 picks evt_b.
    const evt_pair_row& row = evt_pair_tbl[3];
    EXPECT_EQ(ending_evt_get(row.chr_id, row.number, 0), row.evt_a);
    EXPECT_EQ(ending_evt_get(row.chr_id, row.number, -1), row.evt_a);
    EXPECT_EQ(ending_evt_get(row.chr_id, row.number, 1), row.evt_b);
    EXPECT_EQ(ending_evt_get(row.chr_id, row.number, 2), -1);  // even though the row exists
    EXPECT_EQ(ending_evt_get(row.chr_id, 99, 0), -1);
    EXPECT_EQ(ending_no_get(row.chr_id), row.number);
    EXPECT_EQ(ending_no_get(500), -1);
}

TEST_F(RosterTest, TalkBeforeAMatchFollowsWinsAndTheSetting)
{
    const int first = talk_evt_get(0, 16), second = talk_evt_get(1, 16);
    ASSERT_GT(first, 0);
    ASSERT_NE(first, second);
    // Setting 0 chooses by past wins, 1 keeps the first talk even after a win, and 2 gives the
    // later talk even without one.
    const struct {
        uint32_t setting;
        bool beaten_base;
        bool beaten_v2;
        bool v2_on;
        int want;
    } cases[] = {
        {0, false, false, false, first},
        {0, true, false, false, second},
        {1, true, false, false, first},
        {2, false, false, false, second},
        {0, false, true, false, first},   // v2 wins count only with v2 data
        {0, false, true, true, second},
        {0, true, false, true, second},   // base wins stand in for a v2 count of 0
    };
    for (const auto& c : cases) {
        std::memset(save_rec->beaten, 0, sizeof save_rec->beaten);
        std::memset(save_rec->v2.beaten, 0, sizeof save_rec->v2.beaten);
        save_rec->talk_set = c.setting;
        save_rec->v2_on = c.v2_on;
        // The base win is stored at difficulty 1 and the v2 win at 3, while the test sets no
        // current difficulty: a win at another difficulty is enough for the later talk.
        save_rec->beaten[16][1] = c.beaten_base;
        save_rec->v2.beaten[16][3] = c.beaten_v2;
        EXPECT_EQ(teki_evt_get(40, 16), c.want)
            << c.setting << " " << c.beaten_base << c.beaten_v2 << c.v2_on;
    }
    EXPECT_EQ(teki_evt_get(40, 300), 0);
    EXPECT_EQ(teki_evt_get(40, 39), 0) << "no talk for a character without one (the hero)";
}

// Every opponent set A's board and special-match lists offer has a talk for
// the first meeting and one for later ones, each a labelled event of its own
// (the demo builder refuses a label the story does not hold): no two talks
// share an event or a label.
TEST_F(RosterTest, EveryOpponentOfTheDemoBoardsHasItsTwoTalks)
{
    evt_content_fill();
    std::vector<int> opponents(vs_teki_list_a, vs_teki_list_a + VS_SET_COUNT);
    // Covers 80..107 and then 160..164; the step from 107 jumps over the ids between.
    for (int unit = 80; unit <= 164; unit = unit == 107 ? 160 : unit + 1)
        opponents.push_back(unit);
    std::set<int> events;
    std::set<std::string> labels;
    for (int id : opponents) {
        SCOPED_TRACE(id);
        for (int table : {0, 1}) {
            const int evt = talk_evt_get(table, id);
            ASSERT_GT(evt, 0);
            // insert reports false for a value already in the set, so an opponent listed twice
            // would fail here as well as two opponents sharing an event.
            EXPECT_TRUE(events.insert(evt).second) << "event " << evt << " is another talk's";
            const std::string label = evt_label_get(evt);
            EXPECT_NE(label, "");
            EXPECT_TRUE(labels.insert(label).second) << label << " is another talk's";
        }
    }
    EXPECT_EQ(events.size(), 2 * opponents.size());
}
