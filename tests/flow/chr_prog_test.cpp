// Progression records: parameters with and without v2 data, caps, learned
// and equipped skills, items, and party totals.
#include "flow/chr_prog.h"

#include "flow/content.h"
#include "flow/para2.h"
#include "tools/lib/para2_writer.h"
#include "flow/save.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class ChrProgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        save_slot_no = -1;
        save_ptr_set();
        wars_mode_flag = 0;
    }
    void TearDown() override { save_ptr_clear(); }
    chr_rec& rec(int id) { return save_rec->chr[id]; }
};

}  // namespace

TEST_F(ChrProgTest, ParametersLieWhereTheV2CopyCarriesThem)
{
    chr_rec& c = rec(40);
    c.job_idx = 2;
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&c);
    auto word = [&](size_t at) {
        int32_t v;
        std::memcpy(&v, raw + at, 4);
        return v;
    };
    const struct {
        int p;
        bool v2;
        size_t at;  // byte of the record, -1 for none
    } cases[] = {
        {1, false, 53168}, {6, false, 53188}, {17, false, 53364 + 4 * 17}, {26, false, 53364 + 4 * 26},
        {17, true, 55384 + 4 * 17}, {26, true, 55384 + 4 * 26}, {27, true, 55580 + 4 * 27},
        {36, true, 55580 + 4 * 36},
    };
    for (const auto& k : cases) {
        save_rec->v2_on = k.v2;
        chr_para_set(&c, k.p, 100 + k.p);
        EXPECT_EQ(word(k.at), 100 + k.p) << "parameter " << k.p << (k.v2 ? " v2" : "");
        EXPECT_EQ(chr_para_get(40, k.p), 100 + k.p);
    }
    // The v2 copy of the 32 words at 53424 carries parameters 17..26 over.
    save_rec->v2_on = 0;
    chr_para_set(&c, 17, 7);
    std::memcpy(&c.hero_job_lv_v2[0], &c.hero_job_lv[0], sizeof c.hero_job_lv);
    save_rec->v2_on = 1;
    EXPECT_EQ(chr_para_get(40, 17), 7);
    // Without v2 data parameters 27..36 read 0 and take no writes.
    save_rec->v2_on = 0;
    chr_para_set(&c, 30, 5);
    EXPECT_EQ(chr_para_get(40, 30), 0);
    // Parameters 7..16 are the current job block's.
    chr_para_set(&c, 7, 4);
    chr_para_set(&c, 16, 3);
    EXPECT_EQ(c.job_blk[2][0], 4);
    EXPECT_EQ(c.job_blk[2][9], 3);
    c.job_idx = 12;  // outside the eight blocks: nothing read or written
    chr_para_set(&c, 8, 5);
    EXPECT_EQ(chr_para_get(40, 8), 0);
    const int maxes[][2] = {{0, 0}, {7, 5}, {16, 5}, {17, 9}, {36, 9}, {37, 0}};
    for (const auto& m : maxes)
        EXPECT_EQ(chr_para_max(40, m[0]), m[1]) << m[0];
    EXPECT_EQ(chr_para_get(40, 0), 0);
    EXPECT_EQ(chr_para_get(40, 37), 0);
    EXPECT_EQ(chr_para_get(999, 1), 0);
}

TEST_F(ChrProgTest, CapsFollowBondsFlagsAndProgress)
{
    chr_rec& c = rec(5);
    EXPECT_EQ(grade_cap(5), 5);
    EXPECT_EQ(grade_cap_np(5), 1);
    c.bond_lv = 6;
    c.grade_b = 1;
    c.unlock2[2] = 1;
    EXPECT_EQ(grade_cap(5), 7);
    EXPECT_EQ(grade_cap_np(5), 4);
    save_rec->prog_flag[PROG_MAP_A] = 1;
    save_rec->prog_flag[PROG_ENDING2] = 1;
    EXPECT_EQ(grade_cap(5), 9);
    EXPECT_EQ(grade_cap_np(5), 5);

    c.cap_bytes[1] = 1;
    c.cap_bytes[6] = 1;
    c.base[11] = 7;
    save_rec->prog_flag[PROG_CAP2] = 1;
    chr_cap_calc(&c);
    EXPECT_EQ(c.cap_lv, 7);
    EXPECT_EQ(c.cap_gauge, 9);
}

TEST_F(ChrProgTest, LearnedAndEquippedSkills)
{
    chr_rec& c = rec(3);
    waza_learn(3, 12);
    waza_learn(3, 12);  // already there: nothing changes
    waza_learn(3, 5000);  // no such skill: ignored
    EXPECT_EQ(c.waza_cnt, 1);
    EXPECT_EQ(save_rec->waza_seen[12], 1);
    for (int id = 13; id <= 17; ++id)
        waza_learn(3, id);
    waza_lv_up(save_rec, 3, 13);
    EXPECT_EQ(c.waza_level[1], 1);

    EXPECT_EQ(waza_equip_add(&c, 99), 0);  // not learned
    for (int id = 12; id <= 16; ++id)
        EXPECT_EQ(waza_equip_add(&c, id), 1);
    EXPECT_EQ(waza_equip_add(&c, 12), 0);  // already equipped
    EXPECT_EQ(waza_equip_add(&c, 17), 0);  // the limit of 5
    // Removing one keeps the order and touches nothing past the 40 places.
    c.default_given = 77;
    c.equip[0] = 0x1234;
    EXPECT_EQ(waza_equip_del(&c, 13), 1);
    EXPECT_EQ(c.equip_cnt, 4);
    EXPECT_EQ(c.equip_waza[0], 12);
    EXPECT_EQ(c.equip_waza[1], 14);
    EXPECT_EQ(c.equip_waza[4], 0);
    EXPECT_EQ(c.default_given, 77);
    EXPECT_EQ(c.equip[0], 0x1234u);
    EXPECT_EQ(waza_equip_add(&c, 17), 1);
    EXPECT_EQ(waza_equip_del(&c, 99), 0);
    save_rec->prog_flag[PROG_EQUIP1] = 1;
    save_rec->prog_flag[PROG_SPOILER_A] = 1;
    EXPECT_EQ(waza_equip_limit(), 7);
}

TEST_F(ChrProgTest, DefaultSetsAreGivenOnceToOwnedCharacters)
{
    save_rec->v2_on = 1;
    save_v2->nakama_join[1] = 1;
    chr_rec& c = rec(1);
    for (int id : {2, 7, 8})
        waza_learn(1, id);
    waza_default_set();  // limit 5: the first row
    EXPECT_EQ(c.default_given, 1);
    EXPECT_EQ(c.equip_cnt, 2);
    EXPECT_EQ(rec(2).chr_id, 2);
    EXPECT_EQ(rec(2).default_given, 0);  // not owned
    waza_equip_del(&c, 7);
    waza_default_set();
    EXPECT_EQ(c.equip_cnt, 1);  // given once
}

TEST_F(ChrProgTest, ItemsStayInsideTheirRows)
{
    EXPECT_EQ(item_add(3), 3);
    EXPECT_EQ(save_rec->item_own[3], 1);
    EXPECT_EQ(save_rec->item_new_a[3], 1);
    save_rec->item_equip[3] = 98;
    EXPECT_EQ(item_add(3), 0);  // 99 counted
    const uint8_t before = save_rec->item_new_a[0];
    EXPECT_EQ(item_add(512), 0);
    EXPECT_EQ(item_add(-1), 0);
    EXPECT_EQ(save_rec->item_new_a[0], before);
    EXPECT_EQ(save_rec->item_new_b[0], 0);
}

TEST_F(ChrProgTest, PartyTotalsWeighMembersByAffinity)
{
    save_rec->lead = 40;
    party_rec& p = save_rec->party[0];
    // A lead alone: its own values, value 0 in whole hundreds.
    rec(40).chr_id = 40;
    rec(40).base[0] = 12345;
    rec(40).base[5] = 1500;
    rec(40).base[3] = 7;
    hensei_calc_all();
    EXPECT_EQ(p.count, 4u);
    EXPECT_EQ(p.form[1], 1u);
    EXPECT_EQ(rec(40).party_total[0], 12300);
    EXPECT_EQ(rec(40).party_total[5], 999);
    EXPECT_EQ(rec(40).party_total[3], 7);

    // A member with bond 60 and a table entry of its own: the rate from
    // their sum (ids past the table have no entry).
    const int m = 5;
    rec(m).chr_id = m;
    rec(m).base[3] = 100;
    p.member[0] = m;
    rec(40).aff[m] = 60;
    hensei_calc(40);
    EXPECT_EQ(rec(m).lead_aff_rate, 50 + (60 + 0) / 2);  // 40 has no row in the table
    EXPECT_EQ(rec(40).party_total[3], 7 + 100 * 80 / 100);
    p.member[1] = 999;  // no such record: left out
    hensei_calc(40);
    EXPECT_EQ(rec(40).party_total[3], 87);
}

TEST_F(ChrProgTest, PartyTotalsKeepTheFormationsChosenForOtherSizes)
{
    save_rec->lead = 40;
    rec(40).chr_id = 40;
    party_rec& p = save_rec->party[0];
    // A new row: each size its first formation.
    hensei_calc_all();
    EXPECT_EQ(p.form[1], 1u);
    EXPECT_EQ(p.form[4], 16u);
    // Three- and four-member formations chosen, then a lead alone whose size
    // has none: the chosen ones stay.
    p.form[1] = 0;
    p.form[3] = 11;
    p.form[4] = 21;
    hensei_calc(40);
    EXPECT_EQ(p.form[1], 1u);
    EXPECT_EQ(p.form[2], 4u);
    EXPECT_EQ(p.form[3], 11u);
    EXPECT_EQ(p.form[4], 21u);
}

TEST_F(ChrProgTest, SkillCostClasses)
{
    para2_writer w(1, 40, 1);
    w.waza(30).cost_class(4);
    const bytes_t image = w.build();
    std::string err;
    ASSERT_TRUE(para2_load_buffer(image.data(), image.size(), err)) << err;
    const int cases[][2] = {{1, 1}, {5, 5}, {6, 6}, {17, 6}, {26, 6}, {30, 4}, {27, 0}, {900, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(waza_cost_class(c[0]), c[1]) << c[0];
    para2_unload();
}
