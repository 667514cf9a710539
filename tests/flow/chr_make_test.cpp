// Progression records made and recomputed from the demo master file, party
// places, the shared character's two forms, and match members and teams
// built from the records.
#include "flow/chr_make.h"

#include "app/sys_file.h"
#include "flow/chr_prog.h"
#include "flow/content.h"
#include "flow/para2.h"
#include "flow/save.h"
#include "flow/team_make.h"
#include "match/team_rec.h"
#include "skills/member_rec.h"
#include "tools/lib/demo_skills.h"
#include "demo_save_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

class ChrMakeTest : public DemoSaveTest {
protected:
    // Gives the skill's position in the match list, or -1. Only the first waza_cnt entries belong
    // to the list, and the position also serves to compare the order of two skills.
    int list_find(const chr_rec& c, int id)
    {
        for (int i = 0; i < c.waza_cnt; ++i)
            if (c.waza_id[i] == id)
                return i;
        return -1;
    }
};

}  // namespace

TEST_F(ChrMakeTest, MakeTakesMasterStatsOnceAndRecomputesAfter)
{
    chr_rec_make(40);
    // The reference is kept across the second chr_rec_make below, which updates the same record in
    // place.
    chr_rec& h = rec(40);
    EXPECT_EQ(h.exists, 1);
    EXPECT_EQ(h.chr_id, 40);
    const para2_chr& r = para2_chr_get(40);
    // All eight job blocks start from the same master values, cut to 16 bits.
    for (int j = 0; j < 8; ++j) {
        EXPECT_EQ(h.job_blk[j][0], r.base_b[0] & 0xFFFF);
        EXPECT_EQ(h.job_blk[j][4], r.base_a[0] & 0xFFFF);
        EXPECT_EQ(h.job_blk[j][7], 0);
    }
    // The own skill leads the match list; the extra rows stay out until
    // their unlock flags are set.
    ASSERT_GE(h.waza_cnt, 1);
    EXPECT_EQ(h.waza_id[0], chr_own_waza_get(40));
    EXPECT_EQ(list_find(h, 30), -1);
    EXPECT_EQ(h.base[6], 5);
    EXPECT_EQ(h.base[12], 100);

    // A second make keeps what the record has gained and only recomputes.
    h.waza_lv[18] = 3;
    h.unlock2[0] = 1;
    // A marker: copying the master values again would replace 77 in this block, while the flag set
    // above only shows in the list after a recompute.
    h.job_blk[2][0] = 77;
    chr_rec_make(40);
    EXPECT_EQ(h.waza_lv[18], 3);
    EXPECT_EQ(h.job_blk[2][0], 77);
    EXPECT_GE(list_find(h, 30), 0) << "the first extra row joins once its flag is set";
    EXPECT_GE(list_find(h, 21), 0);
    // The first flag alone does not admit 33; the next test sets the second flag too and finds it.
    EXPECT_EQ(list_find(h, 33), -1);
}

TEST_F(ChrMakeTest, RecomputedLevelsFollowTheSkillKind)
{
    chr_rec_make(40);
    chr_rec& h = rec(40);
    h.para[4] = 3;      // level of the kind-2 skills
    h.unlock2[0] = h.unlock2[1] = 1;
    h.bond_lv = 6;      // raises the NP cap by two
    chr_rec_calc(&h);
    const int np = grade_cap_np(40);
    EXPECT_EQ(h.para[5], np);
    EXPECT_EQ(np, 3);
    const struct {
        int id;
        int level;
        int lv_byte;
    } cases[] = {
        {21, 3, 3},   // kind 2: the kind-2 level
        {30, np, 1},  // kind 3: NP cap, level byte 1
        {33, np, 1},  // kind 4
    };
    // The list's waza_level goes by position in the list, whereas waza_lv and waza_wait go by
    // skill id. Both expected levels are 3 here, so it is the level byte, 3 against 1, that tells
    // kind 2 from the others.
    for (const auto& t : cases) {
        const int i = list_find(h, t.id);
        ASSERT_GE(i, 0) << t.id;
        EXPECT_EQ(h.waza_level[i], t.level) << t.id;
        EXPECT_EQ(h.waza_lv[t.id], t.lv_byte) << t.id;
        // The wait keeps only the low byte of the interval, read as signed: an interval of 200
        // would be stored as -56.
        EXPECT_EQ(h.waza_wait[t.id], int8_t(para2_waza_get(t.id).lv[t.level].interval & 0xFF)) << t.id;
    }
    // The kind-2 skills are written from the start of list 1, over the own
    // skill; then list 2 (NP) and list 3 (kind 5) follow.
    EXPECT_EQ(h.waza_id[0], 21);
    EXPECT_EQ(list_find(h, 20), -1);
    // The loop above has already found 21, 30 and 33, so these compare real positions; a missing
    // 35 would give -1 and fail.
    EXPECT_LT(list_find(h, 21), list_find(h, 30));
    EXPECT_LT(list_find(h, 33), list_find(h, 35));
}

TEST_F(ChrMakeTest, UnlockGroupsFillEachOther)
{
    // g1 goes into clear_cnt and g2 into unlock2 before the recompute. Empty counts take the flags
    // entry by entry, and empty flags become 1 wherever there is a count: counts 5, 2, 1, 3 stay
    // as they are and give flags 1, 1, 1, 1.
    const struct {
        int g1[4], g2[4];
        int want1[4], want2[4];
    } cases[] = {
        {{0, 0, 0, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}},
        {{5, 2, 1, 3}, {0, 0, 0, 0}, {5, 2, 1, 3}, {1, 1, 1, 1}},
        {{0, 0, 0, 0}, {1, 1, 1, 0}, {1, 1, 1, 0}, {1, 1, 1, 0}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& t : cases) {
        chr_rec& c = rec(3);
        // Every case uses the same record, so it is wiped first; the id and the exists mark must
        // then be put back by hand.
        std::memset(&c, 0, sizeof c);
        c.chr_id = 3;
        c.exists = 1;
        std::memcpy(c.clear_cnt, t.g1, sizeof t.g1);
        std::memcpy(c.unlock2, t.g2, sizeof t.g2);
        chr_rec_calc(&c);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(c.clear_cnt[i], t.want1[i]) << i;
            EXPECT_EQ(c.unlock2[i], t.want2[i]) << i;
        }
    }
}

TEST_F(ChrMakeTest, PartyPlacesRefuseTheSameCharacterAndAFullParty)
{
    party_rec* p = party_cur_get();
    ASSERT_NE(p, nullptr);
    for (int id : {40, 3, 16, 38, 28, 213})
        chr_rec_make(id);
    p->hero = 40;
    const struct {
        int id;
        int want;
    } steps[] = {{3, 0}, {3, -1}, {40, -1}, {38, 1}, {213, -1}, {16, 2}, {28, -1}};
    for (const auto& s : steps) {
        EXPECT_EQ(party_member_add(40, s.id), s.want) << s.id;
    }
    // The count includes the hero: three members and 40.
    EXPECT_EQ(p->count, 4u);
    EXPECT_EQ(p->member[1], 38u);

    // A second-set form takes its place as the first-set character.
    std::fill(std::begin(p->member), std::end(p->member), 0u);
    EXPECT_EQ(party_member_add(40, 184), 0);
    EXPECT_EQ(p->member[0], 7u);
    EXPECT_EQ(party_member_add(40, 7), -1);
    EXPECT_EQ(party_member_add(40, 184), -1);
    EXPECT_EQ(p->count, 2u);
}

TEST_F(ChrMakeTest, PairSyncCopiesProgressAndTakesTheFirstFormsStats)
{
    chr_rec_make(38);
    chr_rec_make(213);
    chr_rec& a = rec(213);
    a.bond_lv = 7;
    a.job_idx = 3;
    a.job_blk[5][2] = 9;
    a.para[1] = 4;
    // A marker value, to show that the sync replaces it. Progress goes from 213 to 38, while 213
    // itself receives the base values of 38's master entry.
    a.base3[0] = 1234;
    chr_pair_sync(213);
    const chr_rec& b = rec(38);
    EXPECT_EQ(b.bond_lv, 7);
    EXPECT_EQ(b.job_idx, 3);
    EXPECT_EQ(b.job_blk[5][2], 9);
    EXPECT_EQ(b.para[1], 4);
    EXPECT_EQ(a.base3[0], para2_chr_get(38).base_a[0] & 0xFFFF);
    EXPECT_EQ(b.chr_id, 38) << "the record keeps its own id";
}

TEST_F(ChrMakeTest, NewGameLeadsWithTheHeroAlone)
{
    save_rec->start_option = 3;
    save_rec->diff_option = 2;
    newgame_chr_set();
    EXPECT_EQ(save_rec->lead, 40u);
    EXPECT_EQ(rec(40).pt, 100);
    // Character 3 gets values in its record although it is not in the party, whose count of 1 is
    // the hero alone.
    EXPECT_EQ(rec(3).comp_b, 10);
    EXPECT_EQ(rec(40).comp_a, 1);
    const party_rec* p = party_cur_get();
    EXPECT_EQ(p->count, 1u);
    EXPECT_EQ(p->hero, 40u);
}

TEST_F(ChrMakeTest, PlayerTeamHoldsThePartyAndItsHolder)
{
    newgame_chr_set();
    chr_rec_make(3);
    // The hero's party must exist before a member can join it, so this comes after
    // newgame_chr_set.
    ASSERT_GE(party_member_add(40, 3), 0);
    auto team = std::make_unique<mjbtlteam>();
    team_make_player(*team, 40);
    EXPECT_STREQ(team->name, "チームＡ");
    EXPECT_EQ(team->cpu_flag, 0);
    ASSERT_EQ(team->member_count, 2);
    // Party members come first and the hero last. Row 7 lies outside member_count and stands for
    // the team as a whole, named after the first member rather than the hero.
    EXPECT_EQ(team->member[0].chr_id, 3);
    EXPECT_EQ(team->member[1].chr_id, 40);
    EXPECT_EQ(team->member[7].holder_mark, 1);
    EXPECT_EQ(std::string(team->member[7].name), std::string(team->member[0].name) + "達");
    // The hero carries the four fixed skills on top of its list.
    const btl_member& h = team->member[1];
    int fixed = 0;
    for (int i = 0; i < h.waza_count; ++i)
        fixed += h.waza[i].waza_id >= 459 && h.waza[i].waza_id <= 462;
    EXPECT_EQ(fixed, 4);
    // The four fixed skills are added to the match member only; the record's own list keeps its
    // length.
    EXPECT_EQ(h.waza_count, rec(40).waza_cnt + 4);
    // The row was applied: its totals are the members' base values and the
    // fixed row holds it.
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(team->sum_val[i], rec(3).base[i] + rec(40).base[i]) << i;
    }
    EXPECT_EQ(save_rec->fixed_party.member[0], 3u);
    EXPECT_EQ(save_rec->fixed_party_on, 0u);
}

TEST_F(ChrMakeTest, ComputerTeamsByDifficultyAndUnit)
{
    auto team = std::make_unique<mjbtlteam>();
    team_make_cpu(*team, 38, 3);
    EXPECT_STREQ(team->name, "チームＢ");
    EXPECT_EQ(team->cpu_flag, 1);
    ASSERT_EQ(team->member_count, 1);
    const btl_member& m = team->member[0];
    EXPECT_EQ(m.chr_id, 38);
    EXPECT_EQ(m.no_base_waza, 1);
    int ids[16];
    // The expected count comes from the same list function at the same difficulty, 3.
    EXPECT_EQ(m.waza_count, chr_waza_list_get(38, ids, 3));
    EXPECT_EQ(m.chr_flag[3], 1) << "the top difficulty cuts the level values";
    // A team of one gives row 7 the member's plain name, without the suffix a larger party gets.
    EXPECT_STREQ(team->member[7].name, m.name);

    const int* unit = sp_member_get(80);
    ASSERT_NE(unit, nullptr);
    // A unit has four places, and one holding 0 or less is empty, so the team size is the number
    // of positive ids.
    int n = 0;
    for (int i = 0; i < 4; ++i)
        n += unit[i] > 0;
    // The team object is reused on purpose: its counts and totals must be those of the new unit,
    // with nothing carried over from the single opponent.
    team_make_cpu(*team, 80, 0);
    EXPECT_EQ(team->member_count, n);
    EXPECT_EQ(team->active_count, n);
    int sum = 0;
    for (int k = 0; k < team->member_count; ++k)
        sum += team->member[k].chr_param[2][1];
    EXPECT_EQ(team->sum_val[1], sum);
}

TEST_F(ChrMakeTest, MemberSkillsAreCutByTheRecordsFlags)
{
    chr_rec_make(40);
    // Works on a copy, so the changes below do not reach the saved record.
    chr_rec c = rec(40);
    c.chr_value[9] = -50;  // disp_b 50
    c.disp_cut = 1;
    c.chr_flag[1] = 1;
    auto m = std::make_unique<btl_member>();
    chr_member_make(c, *m);
    ASSERT_GT(m->waza_count, 0);
    // Each of the two flags cuts the value to 80 percent in integer steps: 50 becomes 40, then 32.
    EXPECT_EQ(m->waza[0].disp_b, 50 * 80 / 100 * 80 / 100);
}

// A member's card words are the bonuses its current job promises on the
// character screen, kind by kind.
TEST_F(ChrMakeTest, AMembersCardWordsAreItsJobsCardBonuses)
{
    chr_rec c = rec(40);
    c.job_idx = 1;
    for (int k = 0; k < 3; ++k)
        c.job_blk[1][7 + k] = static_cast<uint16_t>(3 + 2 * k);
    auto m = std::make_unique<btl_member>();
    chr_member_make(c, *m);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        int parts[3];
        para_bonus_parts(14 + k, 3 + 2 * k, parts);
        EXPECT_EQ(m->card.tenpai[k], parts[0]);
        EXPECT_EQ(m->card.star[k], parts[1]);
        EXPECT_EQ(m->card.np[k], parts[2]);
        // Without this the three comparisons above could pass as 0 against 0.
        EXPECT_NE(parts[0] + parts[1] + parts[2], 0) << "the table gives this level something";
    }
}

TEST_F(ChrMakeTest, NewRecordsTakeTheirDefaultStatesAndCharacter19ItsRowSet)
{
    // The setting is shared by the whole program, so its value is kept and put back at the end.
    const uint8_t was = sys_file.waza_old;
    chr_rec_make(19);
    EXPECT_EQ(rec(19).waza_state[3], 2);
    EXPECT_EQ(rec(19).waza_state[4], 2);
    EXPECT_EQ(rec(19).waza_state[7], 0) << "the default rows are not the default states";
    chr_rec_make(16);
    for (int id = 0; id < CHR_WAZA_MAX; ++id) {
        ASSERT_EQ(rec(16).waza_state[id], 0) << "16 has no default states";
    }

    sys_file.waza_old = 1;
    ASSERT_NE(chr_waza_def_get(19, 0), nullptr);
    // The setting is consulted at the time of the call: the same arguments give a row starting
    // with 3 while waza_old is 1, and with 7 once it is 0.
    EXPECT_EQ(chr_waza_def_get(19, 0)[0], 3);
    sys_file.waza_old = 0;
    EXPECT_EQ(chr_waza_def_get(19, 0)[0], 7);
    EXPECT_EQ(chr_waza_def_get(19, 3)[3], 3);
    EXPECT_EQ(chr_waza_def_get(1, 0)[0], 2) << "only character 19 has a second row set";
    sys_file.waza_old = was;
}
