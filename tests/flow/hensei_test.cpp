// Party application and totals, ability and equipment bonuses, the party
// test, job points and unlocks, bonus-parameter texts, the camp's cost
// totals and the ordered-row table.
#include "flow/hensei.h"

#include "flow/chr_make.h"
#include "flow/chr_prog.h"
#include "flow/content.h"
#include "flow/job.h"
#include "flow/para2.h"
#include "flow/save.h"
#include "flow/sort_tbl.h"
#include "tools/lib/demo_skills.h"
#include "demo_save_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Exercises the party code against the demo save: tests either fill a blank or copied character
// record and pass it to one function, or edit the save's own records, run the recomputation and
// read the results back. The functions work on shared state, chiefly save_rec with its party, job
// and progress fields, and the sort_tbl global. A loop over rows therefore clears the shared
// fields it uses before each row, or works on a fresh record, so that one row's result cannot leak
// into the next.
class HenseiTest : public DemoSaveTest {
protected:
    // Gives the live current party and not a copy, so an edit made through it is seen by functions
    // that take no party argument, such as party_add_chk.
    party_rec& party() { return *party_cur_get(); }
};

}  // namespace

TEST_F(HenseiTest, EquipmentEffectsAddTheirBonus)
{
    struct row {
        int type;
        int base13, base14;  // NP and NP per draw
        int word, amount;    // bonus word raised (-1 none)
    };
    // Types 15 and 26 raise the same word 11 by 40 and by 999, so the amount belongs to the type
    // and not to the word. The rows with word -1 and zero bases, such as 0, 27, 134 and -5, must
    // leave the record untouched.
    const row rows[] = {
        {1, 30, 0, -1, 0},  {2, 200, 0, -1, 0}, {3, 0, 1, -1, 0},  {4, 0, 5, -1, 0},
        {5, 0, 0, 1, 40},   {15, 0, 0, 11, 40}, {16, 0, 0, 1, 999}, {26, 0, 0, 11, 999},
        {135, 0, 0, 55, 40}, {136, 0, 0, 56, 40}, {0, 0, 0, -1, 0},  {27, 0, 0, -1, 0},
        {134, 0, 0, -1, 0}, {-5, 0, 0, -1, 0},
    };
    for (const row& r : rows) {
        // A new zeroed record for each type, so that a nonzero value can come only from this one
        // call.
        auto c = std::make_unique<chr_rec>();
        equip_bonus_add(c.get(), r.type);
        EXPECT_EQ(c->base[13], r.base13) << r.type;
        EXPECT_EQ(c->base[14], r.base14) << r.type;
        // Checks the untouched words as well as the raised one. A row with word -1 matches no
        // index, so all 64 must stay 0.
        for (int w = 0; w < 64; ++w) {
            EXPECT_EQ(c->bonus[w], w == r.word ? r.amount : 0) << "type " << r.type << " word " << w;
        }
    }
}

TEST_F(HenseiTest, OwnAbilitiesCountOnlyForTheirHolderSharedOnesForEveryMember)
{
    struct row {
        int ability;
        // 0 adds the ability as its holder gets it, 1 as another member gets it. Ability 75 gives
        // 20 in mode 0 and nothing in mode 1, while 26 still reaches the others.
        int mode;
        // The two loops below share this field: 113 means base[13], and as the bonus loop stops at
        // 63 it then expects every bonus word to be 0.
        int word;   // bonus word, or 100 + n for base value n
        int amount;
    };
    const row rows[] = {
        {75, 0, 113, 20},    {75, 1, -1, 0},      {81, 0, 113, 500},  {90, 0, 114, 3},
        {96, 0, 100, 25000}, {22, 0, 39, 1},      {22, 1, -1, 0},     {26, 1, 44, 1},
        {146, 1, 44, 1},     {30, 1, 48, 40},     {36, 1, 29, 35},    {153, 0, 28, 35},
        {25, 1, 20, 1},      {47, 1, 1, 15},      {117, 0, 19, 1},    {121, 0, 23, 1},
        {71, 0, 30, 1},      {115, 0, 12, 100},   {0, 0, -1, 0},      {200, 0, -1, 0},
    };
    for (const row& r : rows) {
        auto c = std::make_unique<chr_rec>();
        ability_bonus_add(c.get(), r.ability, r.mode);
        for (int w = 0; w < 64; ++w) {
            EXPECT_EQ(c->bonus[w], w == r.word ? r.amount : 0) << "ability " << r.ability << " word " << w;
        }
        for (int i = 0; i < 15; ++i) {
            EXPECT_EQ(c->base[i], 100 + i == r.word ? r.amount : 0) << "ability " << r.ability << " base " << i;
        }
    }
    // The two shared rows with a part of their own holder's.
    auto c = std::make_unique<chr_rec>();
    // In mode 1 these two abilities raise only words 20 and 1. In mode 0 they raise words 37 and
    // 13 too, and both calls add into the same record.
    ability_bonus_add(c.get(), 25, 0);
    ability_bonus_add(c.get(), 47, 0);
    EXPECT_EQ(c->bonus[20], 1);
    EXPECT_EQ(c->bonus[37], 15);
    EXPECT_EQ(c->bonus[1], 15);
    EXPECT_EQ(c->bonus[13], 1000);
}

TEST_F(HenseiTest, PartyBonusesTakeOwnAbilityAndOtherMembersSharedOnes)
{
    party_rec p{};
    p.member[0] = 3;
    p.member[1] = 16;
    p.hero = 40;
    // The ex slots run parallel to the members, and index 3 belongs to the hero.
    p.ex[0] = 75;  // NP +20: only for its own holder
    p.ex[1] = 26;  // shared: bonus word 44
    p.ex[3] = 26;
    auto c = std::make_unique<chr_rec>();
    c->chr_id = 40;
    // Record 40 is the hero, so ex[3] is passed as its own ability and gives word 44 its first
    // point. The same ability in ex[1] gives the second, and 75 in ex[0] gives nothing, as it is
    // not shared.
    party_bonus_add(c.get(), int(p.ex[3]), &p);
    EXPECT_EQ(c->base[13], 0) << "another member's own ability adds nothing";
    EXPECT_EQ(c->bonus[44], 2) << "its own slot and member 16's shared row";

    // Ability 75 in the record's own slot raises NP through the recomputation.
    chr_rec_make(40);
    // Taken before the ability is set, so the checks below measure the gain and do not depend on
    // the character's own NP.
    const int np = rec(40).base[13];
    rec(40).ex_ability = 75;
    chr_rec_calc(&rec(40));
    EXPECT_EQ(rec(40).base[13], np + 20);
    EXPECT_EQ(rec(40).rated[13], np + 20);
    // Effect type 2 is worth 200 NP, which comes on top of the ability's 20 and makes the 220
    // expected below.
    rec(40).equip_kouka[4] = 2;
    chr_rec_calc(&rec(40));
    EXPECT_EQ(rec(40).rated[13], np + 220) << "the equipment effect adds to the rated value too";
}

TEST_F(HenseiTest, ApplyingARowRecomputesItsMembersWithTheirSlotsAndAbilities)
{
    for (int id : {40, 3, 16})
        chr_rec_make(id);
    // A copy of the current row. hensei_set writes its results into the row it is given, so sums,
    // sel_val and the extra list are read from p afterwards.
    party_rec p = party();
    p.member[0] = 3;
    p.member[1] = 16;
    p.member[2] = 0;
    p.hero = 40;
    p.ex[0] = 22;
    p.ex[3] = 75;
    p.job_slot[3] = 2;
    p.sel = 5;
    // Only the low half comes out as sel_val: 0x00070009 gives 9, and the 7 above it is left out.
    save_rec->party_sel[5] = 0x00070009;
    p.form_idx = 1;
    // The filled cells are 0, 2 and 5, with gaps between them. The extra list must come out
    // packed, as 131, 132, 133 with a count of 3.
    p.form_abi[1][0] = 131;
    p.form_abi[1][2] = 132;
    p.form_abi[1][5] = 133;
    // Entry 4 of a job block ends up in stat_w[0]. The value sits in block 2 only, so reading 4
    // there proves that job_slot[3] was taken for character 3.
    rec(3).job_blk[2][4] = 4;

    // An edited copy of a member's record may be passed beside the row. It is recomputed and
    // summed in place of the saved record 16, which must keep its old block.
    auto edited = std::make_unique<chr_rec>(rec(16));
    edited->job_blk[0][0] = 9;
    hensei_set(&p, edited.get());

    EXPECT_EQ(save_rec->fixed_party_on, 0u) << "the fixed row is in force only while the hero is recomputed";
    EXPECT_EQ(save_rec->fixed_party.member[0], 3u);
    EXPECT_EQ(save_rec->fixed_party.sel_val, 9);
    EXPECT_EQ(p.sel_val, 9);
    EXPECT_EQ(rec(3).ex_ability, 22);
    EXPECT_EQ(rec(3).job_slot, 2);
    EXPECT_EQ(rec(3).stat_w[0], 4) << "member 3 plays its job slot 2";
    EXPECT_EQ(rec(40).ex_ability, 75);
    EXPECT_EQ(edited->job_slot, 0);
    EXPECT_EQ(rec(16).job_blk[0][0], para2_chr_get(16).base_b[0]) << "the edited copy stands in for 16";
    EXPECT_EQ(edited->stat_w[12], 9);
    // Each total is the sum over the three filled places. Member 2 is 0 and adds nothing.
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(int(p.sums[i]), rec(3).base[i] + edited->base[i] + rec(40).base[i]) << i;
    }
    EXPECT_EQ(p.extra_cnt, 3u);
    EXPECT_EQ(p.extra[0], 131u);
    EXPECT_EQ(p.extra[1], 132u);
    EXPECT_EQ(p.extra[2], 133u);

    // A formation index outside the rows leaves the extra list empty.
    p.form_idx = 12;
    // One pointer for each place in the row, with the hero last. A null place is skipped:
    // member[1] still names 16, yet the new total holds only 3 and 40, which also shows that the
    // sums start afresh.
    chr_rec* recs[4] = {&rec(3), nullptr, nullptr, &rec(40)};
    hensei_row_calc(&p, recs);
    EXPECT_EQ(p.extra_cnt, 0u);
    EXPECT_EQ(int(p.sums[0]), rec(3).base[0] + rec(40).base[0]);
}

TEST_F(HenseiTest, WhoMayJoinTheParty)
{
    // A reference and not a copy, because party_add_chk reads the current party itself.
    party_rec& p = party();
    p.member[0] = 38;
    p.member[1] = 0;
    p.member[2] = 7;
    p.hero = 40;
    struct row {
        int lead, b, want;
    };
    // The lead is checked as well as the members: 250 with 251 and 251 with 253 are refused though
    // none of them is in the party, while 250 with 3 passes.
    const row rows[] = {
        {40, 1, 1},    {40, 40, 0},  {40, 38, 0},  {40, 213, 0},  // the other form of a member
        {40, 184, 0},  {40, 9, 1},   {40, 188, 1}, {250, 251, 0}, {251, 253, 0}, {250, 3, 1},
    };
    for (const row& r : rows) {
        EXPECT_EQ(party_add_chk(r.lead, r.b), r.want) << r.lead << " " << r.b;
    }
    // Units: any of the unit's characters in the party, or the lead itself.
    EXPECT_EQ(party_add_chk(40, 80), 1) << "34, 23, 2, 15: none in the party";
    EXPECT_EQ(party_add_chk(40, 84), 0) << "10, 7: 7 is a member";
    EXPECT_EQ(party_add_chk(34, 80), 0) << "34 leads";
    p.member[2] = 0;
    // The same call was refused while 7 was a member, so that member alone was the obstacle.
    EXPECT_EQ(party_add_chk(40, 84), 1);
    // The two-form rule works from both sides: here the other form is already a member and the
    // plain id asks to join.
    p.member[1] = 193;  // the other form of 13
    EXPECT_EQ(party_add_chk(40, 13), 0);
}

TEST_F(HenseiTest, JobPointsEarnedAndSpent)
{
    chr_rec_make(3);
    chr_rec& c = rec(3);
    const int slot = 1;
    EXPECT_EQ(job_point_use(&c, slot), 0) << "a block that holds the base stats costs nothing";
    // Raising one value from 3 to 5 costs T(5) - T(3) = 15 - 6.
    c.base4[0] = 3;
    c.job_blk[slot][0] = 5;
    // Entries 1 to 3 are set to base4, 4 to 6 to base3 and 7 to 9 to zero, so they cost nothing
    // and entry 0 alone makes the price.
    for (int i = 1; i < 4; ++i)
        c.job_blk[slot][i] = uint16_t(c.base4[i]);
    for (int i = 0; i < 3; ++i)
        c.job_blk[slot][4 + i] = uint16_t(c.base3[i]);
    c.job_blk[slot][7] = c.job_blk[slot][8] = c.job_blk[slot][9] = 0;
    EXPECT_EQ(job_point_use(&c, slot), 9);
    // Below the base of 3 the difference would be T(1) - T(3) = 1 - 6 = -5, which is held to 0.
    c.job_blk[slot][0] = 1;
    EXPECT_EQ(job_point_use(&c, slot), 0) << "never below 0";
    c.job_blk[slot][9] = 60000;  // a damaged block: no table overrun
    EXPECT_GT(job_point_use(&c, slot), 0);
    // A block index out of range and a null record both cost 0.
    EXPECT_EQ(job_point_use(&c, 8), 0);
    EXPECT_EQ(job_point_use(nullptr, 0), 0);

    struct row {
        int id;
        int bond;
        int clears[4];
        int marks[4];  // progress bytes set
        int want;
    };
    // The expected sums fit bond level, plus (k + 1) x (clears + 2) for each nonzero counter k,
    // plus the marks. Two clears in counter 0 give 4 and three in counter 1 give 2 x 5; fifteen in
    // counter 3 count as ten and give 4 x 12. Mark 692 is worth 5 and 698 is worth 20.
    const row rows[] = {
        {3, 0, {0, 0, 0, 0}, {}, 0},
        {3, 4, {1, 0, 0, 0}, {}, 4 + 3},
        {3, 0, {0, 0, 0, 15}, {}, 4 * 12},  // clears count to 10
        {3, 0, {2, 3, 0, 0}, {692, 698}, 4 + 2 * 5 + 5 + 20},
        {3, 0, {}, {765, 766}, 0},          // the second area's marks are not 3's
        {190, 0, {}, {765, 766}, 15},
        {38, 0, {}, {765, 693}, 15},         // a character with two forms takes either
        {213, 1, {}, {692}, 6},
    };
    for (const row& r : rows) {
        // The flags belong to the whole save, so marks of the previous row would otherwise still
        // count.
        std::memset(save_rec->prog_flag, 0, sizeof save_rec->prog_flag);
        auto c2 = std::make_unique<chr_rec>();
        c2->chr_id = r.id;
        c2->bond_lv = r.bond;
        for (int k = 0; k < 4; ++k)
            c2->clear_cnt[k] = r.clears[k];
        // Unused places in marks are 0 and are skipped. The byte array starts at number 688, so
        // mark 692 is byte 4.
        for (int m : r.marks)
            if (m)
                save_rec->prog_flag[m - 688] = 1;
        EXPECT_EQ(job_point_total(c2.get()), r.want) << r.id;
    }

    // The recomputation stores both for the party's job slot.
    std::memset(save_rec->prog_flag, 0, sizeof save_rec->prog_flag);
    c.bond_lv = 2;
    c.job_slot = slot;
    // Undoes the 60000 put in above, leaving entry 0 as the raised value.
    c.job_blk[slot][9] = 0;
    c.job_blk[slot][0] = 5;
    std::fill(std::begin(c.clear_cnt), std::end(c.clear_cnt), 0);
    chr_rec_calc(&c);
    EXPECT_EQ(c.job_pt_total, 2);
    EXPECT_EQ(c.job_pt_used, job_point_use(&c, slot));
}

TEST_F(HenseiTest, JobsOpenWhenBothPrerequisitesAreMastered)
{
    struct row {
        int a_lv, b_lv;  // levels of jobs 0 and 6 (mastery 2)
        bool b_open;
        uint32_t want;   // state of job 10
    };
    // Level 2 is enough and a higher one counts as well. In the third row both levels suffice, but
    // job 6 is not open, so job 10 stays shut.
    const row rows[] = {{2, 2, true, 1}, {2, 1, true, 0}, {3, 5, false, 0}, {9, 2, true, 1}};
    for (const row& r : rows) {
        // Both tables are cleared for each row, since job 10 keeps the state 1 it was given when
        // it opened.
        std::memset(save_rec->job_state, 0, sizeof save_rec->job_state);
        std::memset(save_rec->job_level, 0, sizeof save_rec->job_level);
        save_rec->job_state[0] = 2;
        save_rec->job_state[6] = r.b_open ? 2 : 0;
        save_rec->job_level[0] = uint32_t(r.a_lv);
        save_rec->job_level[6] = uint32_t(r.b_lv);
        const int first = job_open_chk();
        EXPECT_EQ(save_rec->job_state[10], r.want) << r.a_lv << " " << r.b_lv;
        // The return value is the id of the job that opened, or -1 if none did.
        EXPECT_EQ(first, r.want ? 10 : -1);
    }
    // Jobs without a pair never open, however much is mastered.
    for (int j = 0; j < JOB_COUNT; ++j) {
        // With every other job already in state 2, the six closed below are the only ones the call
        // could still open.
        save_rec->job_state[j] = 2;
        save_rec->job_level[j] = 9;
    }
    for (int j : {1, 9, 30, 36, 37, 46})
        save_rec->job_state[j] = 0;
    EXPECT_EQ(job_open_chk(), -1);
    for (int j : {1, 9, 30, 36, 37, 46}) {
        EXPECT_EQ(save_rec->job_state[j], 0u) << j;
    }

    EXPECT_STREQ(job_class_name(0), "ＣｌａｓｓⅠ");
    EXPECT_STREQ(job_class_name(19), "ＣｌａｓｓⅡ");
    EXPECT_STREQ(job_class_name(30), "ＣｌａｓｓＥＸ");
    EXPECT_STREQ(job_class_name(46), "ＣｌａｓｓⅣ");
    // 46 is the last job with a class name; an id on either side of the range gives an empty text
    // and not a null pointer.
    EXPECT_STREQ(job_class_name(47), "");
    EXPECT_STREQ(job_class_name(-1), "");
}

TEST_F(HenseiTest, AJobOfAWorkRecordAndItsSkills)
{
    chr_rec_make(40);
    // A work copy, so that trying a job does not alter the saved record, which is compared with it
    // below.
    auto w = std::make_unique<chr_rec>(rec(40));
    const job_row& r = *job_row_get(12);
    job_para_calc(w.get(), 12, 3);  // class 1: effective level 3 + 2
    EXPECT_EQ(w->job_work_id, 12);
    // grade keeps the plain level 3, while the skill levels take the effective level 5.
    EXPECT_EQ(w->grade[1], 3);
    EXPECT_EQ(w->waza_lv[1], 5);
    EXPECT_EQ(w->waza_lv[942], 5);
    // Value 0 grows in a straight line: the kind itself is the gain per effective level, taken
    // five times here.
    EXPECT_EQ(w->job_stat[0], r.base[0] + r.grow_kind[0] * 5);
    // Value 1 grows by a table: the entries for levels 0 to 5 are added, both ends included, so
    // six entries go on top of the base.
    int s1 = r.base[1];
    for (int l = 0; l <= 5; ++l)
        s1 += job_grow_get(r.grow_kind[1])[l];
    EXPECT_EQ(w->job_stat[1], s1);
    EXPECT_EQ(w->base[1], s1);
    EXPECT_EQ(w->waza_cnt, rec(40).waza_cnt) << "the match list is not touched";
    EXPECT_EQ(w->list_cnt[0], 0);

    // Mastered jobs add their bonuses.
    save_rec->job_state[3] = 2;
    save_rec->job_level[3] = 2;
    job_para_calc(w.get(), 12, 3);
    for (int s = 0; s < 5; ++s) {
        EXPECT_EQ(w->job_bonus[s], job_row_get(3)->master[s]) << s;
    }

    auto before = std::make_unique<chr_rec>(*w);
    // An id outside the jobs must leave the record as it was, so all its bytes are compared and
    // not just the job fields.
    job_para_calc(w.get(), 47, 1);
    EXPECT_EQ(std::memcmp(w.get(), before.get(), sizeof *w), 0) << "no job, no change";

    // Job 0 teaches nothing; job 3, opened above, teaches its free skill.
    save_rec->job_state[0] = 1;
    // Marks a skill as learned beforehand. The call returns only the one new skill, while the
    // stored count covers all the marks and so becomes 2.
    save_rec->job_waza[7] = 1;
    EXPECT_EQ(job_waza_learn_all(), 1);
    EXPECT_EQ(save_rec->job_waza_cnt, 2u);
}

// A job's work record lists the skills the job teaches, each in the list of
// its kind at the job's effective level; the learning takes the free skills
// of list 1 once; the hero who plays the job holds the same skills.
TEST_F(HenseiTest, AJobListsItsSkillsTheHeroPlaysThemAndTheLearningTakesTheFreeOnes)
{
    chr_rec_make(40);
    struct row {
        int job, level;
        std::vector<int> list1, list2, list3;  // free, NP, passive
    };
    const row rows[] = {
        {3, 1, {46}, {}, {18}},        // 見習い盗賊: 牌交換, 透視眼
        {11, 0, {72}, {33}, {}},       // 見習い魔導士: スキル封じ, 宝具
        {22, 2, {55}, {8, 30}, {}},    // 大司教 (the hero's job 63), class 2: level + 5
        {2, 0, {}, {}, {}},            // the hero's first job: none
        {12, 3, {}, {}, {}},           // no hero job: none
    };
    for (const row& r : rows) {
        auto w = std::make_unique<chr_rec>(rec(40));
        job_para_calc(w.get(), r.job, r.level);
        // Effective level by class: jobs below 10 add nothing, 10 to 19 add 2, and from 20 on 5.
        // Job 11 at level 0 gives 2, and job 22 at level 2 gives 7.
        const int e = r.level + (r.job >= 20 ? 5 : r.job >= 10 ? 2 : 0);
        // Only the first list_cnt entries of a list are valid, so each is cut to its own count
        // before it is compared.
        const std::vector<int> got1(w->list1, w->list1 + w->list_cnt[0]);
        const std::vector<int> got2(w->list2, w->list2 + w->list_cnt[1]);
        const std::vector<int> got3(w->list3, w->list3 + w->list_cnt[2]);
        EXPECT_EQ(got1, r.list1) << r.job;
        EXPECT_EQ(got2, r.list2) << r.job;
        EXPECT_EQ(got3, r.list3) << r.job;
        EXPECT_EQ(w->list_cnt[3] + w->list_cnt[4], 0) << r.job;
        for (int id : r.list1)
            EXPECT_EQ(w->waza_lv[id], e) << r.job << " " << id;
    }

    // The hero who plays job 3 holds its skills in the match list.
    party().sel = 3;
    chr_rec_calc(&rec(40));
    const std::vector<int> list(rec(40).waza_id, rec(40).waza_id + rec(40).waza_cnt);
    // The match list holds both kinds together: the free skill 46 and the passive 18.
    EXPECT_NE(std::find(list.begin(), list.end(), 46), list.end());
    EXPECT_NE(std::find(list.begin(), list.end(), 18), list.end());
    party().sel = 2;
    chr_rec_calc(&rec(40));
    EXPECT_EQ(std::count(rec(40).waza_id, rec(40).waza_id + rec(40).waza_cnt, 46), 0) << "the first job has none";

    // Learning: nothing while no job is open; job 3 opened teaches 46 once
    // (its passive 18 is not learned), and the count of learned skills
    // follows.
    EXPECT_EQ(job_waza_learn_all(), 0);
    EXPECT_EQ(save_rec->job_waza_cnt, 0u);
    // Opening the job is enough; no job level is set before its skill can be learned.
    save_rec->job_state[3] = 2;
    EXPECT_EQ(job_waza_learn_all(), 1);
    EXPECT_EQ(save_rec->job_waza[46], 1);
    EXPECT_EQ(save_rec->job_waza[18], 0);
    EXPECT_EQ(save_rec->job_waza_cnt, 1u);
    EXPECT_EQ(job_waza_learn_all(), 0) << "learned once";
    EXPECT_EQ(save_rec->job_waza_cnt, 1u);
}

TEST_F(HenseiTest, BondLevelsRaiseChargeAndGauge)
{
    chr_rec_make(3);
    chr_rec& c = rec(3);
    struct row {
        int bond, charge_add, gauge;
    };
    // Charge and gauge rise at different levels: from 11 to 12 the charge gains 2 while the gauge
    // stays at 80. Level 40 gives the same as 16.
    const row rows[] = {{0, 0, 0}, {1, 0, 10}, {11, 0, 80}, {12, 2, 80}, {14, 6, 120}, {16, 6, 210}, {40, 6, 210}};
    for (const row& r : rows) {
        c.bond_lv = r.bond;
        chr_rec_calc(&c);
        // The bond part comes on top of para[2] and the character's charge_base, so only the last
        // term changes from row to row.
        EXPECT_EQ(c.job_stat[14], c.para[2] + para2_chr_get(3).charge_base + r.charge_add) << r.bond;
        // Each point of para[3] is worth 10 of gauge, added to the bond part.
        EXPECT_EQ(c.job_stat[13], r.gauge + c.para[3] * 10) << r.bond;
    }
}

TEST_F(HenseiTest, BonusParameterTexts)
{
    auto c = std::make_unique<chr_rec>();
    // Selects the block the texts read, so the levels below must be written to job_blk[2].
    c->job_idx = 2;
    struct row {
        int p, level;
        const char* want;
    };
    const row rows[] = {
        {11, 0, "　　　０枚"},
        {11, 3, "　　　６枚"},
        {12, 9, "　　　９枚"},
        {13, 200, "　　　５枚"},  // levels past the table read as its last
        {14, 0, ""},
        {14, 1, "テンパイ＋５％"},
        {14, 3, "テンパイ＋１５％＆スター＋１"},
        {15, 3, "スター＋３＆ＮＰ＋１０"},
        {16, 9, "テンパイ＋２０％＆スター＋２＆ＮＰ＋１００"},
        {10, 3, ""},
        {17, 3, ""},
    };
    for (const row& r : rows) {
        // Parameters 7 to 16 map to block entries 0 to 9. The guard keeps 17 from being written to
        // an entry 10; its text is expected to be empty.
        if (r.p >= 7 && r.p <= 16)
            c->job_blk[2][r.p - 7] = uint16_t(r.level);
        char out[CHR_PARA_TEXT_MAX];
        // Filled with a letter, so that a text left unwritten or without its end mark fails the
        // comparison.
        std::memset(out, 'x', sizeof out);
        chr_para_text(c.get(), r.p, out);
        EXPECT_STREQ(out, r.want) << r.p << " " << r.level;
    }
    // Starts non-empty, so the check proves that a null record still has an empty text written for
    // it.
    char out[CHR_PARA_TEXT_MAX] = "x";
    chr_para_text(nullptr, 11, out);
    EXPECT_STREQ(out, "");
    c->job_idx = 9;
    chr_para_text(c.get(), 11, out);
    EXPECT_STREQ(out, "") << "a job index outside the blocks";
}

TEST_F(HenseiTest, CampCostTotals)
{
    auto c = std::make_unique<chr_rec>();
    c->chr_id = 3;
    EXPECT_EQ(waza_cost_total(c.get()), 0);
    c->waza_cnt = 3;
    c->waza_id[0] = 2;   // class 2
    c->waza_level[0] = 3;
    c->waza_id[1] = 6;   // class 6
    c->waza_level[1] = 2;
    c->waza_id[2] = 17;  // class 6
    c->waza_level[2] = 99;  // held to 10
    // Each skill costs the sum of its class's steps from 0 up to its level: 24 for class 2 at
    // level 3, 70 for class 6 at level 2, and 6320 for class 6 at level 10, which makes 6414.
    EXPECT_EQ(waza_cost_total(c.get()), (0 + 4 + 8 + 12) + (0 + 20 + 50) +
                                            (0 + 20 + 50 + 100 + 150 + 200 + 400 + 600 + 800 + 1000 + 3000));

    // -1 stands for no level at all. 0 already counts as one step, which is why level 2 is charged
    // three times below.
    std::fill(std::begin(c->mj_up_lv), std::end(c->mj_up_lv), -1);
    EXPECT_EQ(mj_up_total(c.get()), 0);
    c->mj_up_lv[0] = 2;  // weight 100: 3 x 10
    c->mj_up_lv[1] = 1;  // weight (11 + 10) x 5 = 105: 2 x (105 x 5 / 100)
    c->mj_up_lv[6] = 3;  // weight 100: 4 x 100
    // Pins the weight that the worked sum rests on, so a change in the character table shows here
    // first.
    EXPECT_EQ(para2_chr_get(3).stat_weight[1], 11);
    // The division drops the fraction before the steps are multiplied: 105 x 5 / 100 gives 5, so
    // the middle part is 10 and the total 440.
    EXPECT_EQ(mj_up_total(c.get()), 30 + 2 * 5 + 400);
}

TEST_F(HenseiTest, OrderedRowsLinkByDescendingKey)
{
    sort_tbl_clear();
    EXPECT_EQ(sort_tbl.row[4095].key, -1000000);
    // Rows 1 and 3 share the key 9 and must come out in that order, followed by 7, 5 and 1.
    const int keys[] = {5, 9, 1, 9, 7};
    for (int i = 0; i < 5; ++i) {
        sort_tbl.row[i].on = 1;
        sort_tbl.row[i].key = keys[i];
    }
    sort_tbl.count = 5;
    sort_tbl_link();
    std::vector<int> order;
    // Links are row numbers plus one, so that 0 can end the chain; hence the at - 1 on each
    // access.
    for (int at = sort_tbl.head; at != 0; at = sort_tbl.row[at - 1].link)
        order.push_back(at - 1);
    EXPECT_EQ(order, (std::vector<int>{1, 3, 4, 0, 2})) << "equal keys keep their row order";

    // A count past the table is held to it.
    sort_tbl_clear();
    sort_tbl.count = 5000;
    sort_tbl_link();
    int n = 0;
    // The second condition stops the walk if the links should ever form a ring.
    for (int at = sort_tbl.head; at != 0 && n < 5000; at = sort_tbl.row[at - 1].link)
        ++n;
    EXPECT_EQ(n, SORT_TBL_ROWS);
    // The table is global, so it is left cleared for whoever uses it next.
    sort_tbl_clear();
}

TEST_F(HenseiTest, UnitStrengthRowsAndEquipLists)
{
    EXPECT_EQ(unit_para_get(80, 0), &unit_para_tbl_a[0]);
    // The first range starts at unit 80 and has 28 rows for each rank, so unit 107 at rank 7 is
    // row 27 + 28 x 7 = 223, the last that this lookup reaches.
    EXPECT_EQ(unit_para_get(107, 7), &unit_para_tbl_a[27 + 28 * 7]);
    EXPECT_EQ(unit_para_get(129, 1), &unit_para_tbl_b[28]);
    // This range starts at 160, as 173 gives row 13, and a rank of 99 is ignored instead of
    // refused.
    EXPECT_EQ(unit_para_get(173, 99), &unit_para_tbl_c[13]) << "the third range has no rank";
    EXPECT_EQ(unit_para_get(80, 8), nullptr);
    // 108 is the first id past the first range and has no row.
    EXPECT_EQ(unit_para_get(108, 0), nullptr);
    for (const unit_para_row& r : unit_para_tbl_a) {
        EXPECT_GE(r.lv_next, 1);
    }

    // Opponent strength rows: two halves of the ids, eight ranks, 16 wars rows.
    ASSERT_NE(teki_para_row_get(0, 0), nullptr);
    // 133 is 128 + 5, the same place in the second half as id 5 in the first.
    EXPECT_NE(teki_para_row_get(5, 3), teki_para_row_get(133, 3)) << "ids from 128 on have their own table";
    EXPECT_NE(teki_para_row_get(255, 7), nullptr);
    EXPECT_EQ(teki_para_row_get(256, 0), nullptr);
    EXPECT_EQ(teki_para_row_get(-1, 0), nullptr);
    EXPECT_EQ(teki_para_row_get(3, 8), nullptr);
    EXPECT_NE(teki_wars_row_get(15), nullptr);
    EXPECT_EQ(teki_wars_row_get(16), nullptr);
    for (int id = 0; id < 256; ++id)
        for (int rank = 0; rank < TEKI_PARA_RANKS; ++rank) {
            const teki_para_row& r = *teki_para_row_get(id, rank);
            ASSERT_TRUE(r.lv_next >= 1 && r.grade >= 0 && r.grade <= 4) << id << " " << rank;
        }

    // The cast wears slot 0 weapons of 1..9 and 12, a second weapon of 1, 13
    // or 14, clothing of 15..17 and accessory 18; nobody else wears anything.
    for (int id = 0; id < CHR_ID_COUNT; ++id)
        for (int s = 0; s < BUKI_SLOTS; ++s) {
            int n = 0;
            // A value below 1 ends the list early, so n counts only the types in front of it.
            for (int t : buki_type_tbl[id][s]) {
                if (t < 1)
                    break;
                ++n;
                ASSERT_TRUE(id >= 1 && id <= 38) << id;
                if (s == 0) {
                    EXPECT_TRUE((t >= 1 && t <= 9) || t == 12) << id;
                }
                if (s == 1) {
                    EXPECT_TRUE(t == 1 || t == 13 || t == 14) << id;
                }
                if (s == 2) {
                    EXPECT_TRUE(t >= 15 && t <= 17) << id;
                }
                if (s == 3) {
                    EXPECT_EQ(t, 18) << id;
                }
            }
            // Each cast member must have a type in every slot except 1, as the second weapon is
            // optional.
            if (id >= 1 && id <= 38 && s != 1) {
                EXPECT_GE(n, 1) << id << " slot " << s;
            }
            if (s == 1) {
                EXPECT_LE(n, 1);
            }
            if (s == 3 && id >= 1 && id <= 38) {
                EXPECT_EQ(n, 1);
            }
        }
}

TEST_F(HenseiTest, SkillWindowTablesStayInsideThemselves)
{
    // The dictionary ends with a value below -99 and holds only skill ids
    // and separators.
    int n = 0;
    // The end value is the only thing that stops this walk, so a wrong entry has to end the test
    // at once. Values from -99 to -1 are separators, and 0 is neither a separator nor a skill id.
    for (; waza_dict_tbl[n] >= -99; ++n) {
        ASSERT_TRUE(waza_dict_tbl[n] < 0 || (waza_dict_tbl[n] >= 1 && waza_dict_tbl[n] < CHR_WAZA_MAX)) << n;
    }
    EXPECT_GT(n, 0);
    EXPECT_EQ(waza_kind_icon_get(-1), 0);
    EXPECT_EQ(waza_kind_icon_get(19), 0);
    // 18 is the last kind with an icon; 19 and -1 fall back to 0.
    EXPECT_EQ(waza_kind_icon_get(18), 18);
    ASSERT_NE(waza_up_get(40), nullptr);
    EXPECT_EQ(waza_up_get(16), nullptr);
    EXPECT_EQ(chr_extra_waza_get(16), 0);
    EXPECT_GT(chr_extra_waza_get(40), 0);
}
