// The strengthening page: the plus/minus steps against the cap, the price
// of the raised levels, paying from the character's embers, the recomputed
// "after" figures and the pair 38/213.
#include "camp/camp_mj.h"
#include "camp/camp_sheet.h"
#include "camp_fixture.h"
#include "flow/chr_prog.h"
#include "flow/hensei.h"

namespace {

chr_rec* stats_at(int chr, int level, int cap)
{
    chr_rec* r = chr_rec_get(chr);
    for (int32_t& l : r->mj_up_lv)
        l = level;
    r->cap_lv = cap;
    return r;
}

}  // namespace

class CampMjTest : public CampTest {
protected:
    void open_page(int chr)
    {
        open_camp();
        camp_work->chosen = chr;
        camp_page_set(CAMP_MJ);
    }
    // Decide held on the plus (1) or minus (-1) half of a stat row's button.
    void press(int s, int dir)
    {
        int x = 0, y = 0;
        ASSERT_TRUE(centre(camp_work->row_group, camp_mj_kind(s), x, y));
        point(dir > 0 ? 850 : 830, y);
        g_BtnRepeat = BTN_DECIDE;
        frame(BTN_DECIDE);
        g_BtnRepeat = 0;
    }
};

TEST_F(CampMjTest, ButtonHalvesAndPendingSteps)
{
    const struct {
        int x, half;
    } halves[] = {{827, 0}, {828, -1}, {845, -1}, {846, 1}, {863, 1}, {864, 0}};
    for (const auto& h : halves)
        EXPECT_EQ(camp_mj_pm_get(h.x), h.half) << h.x;

    own({3});
    stats_at(3, 3, 5);
    open_page(3);
    ASSERT_EQ(camp_mj_stat(8), 3);
    EXPECT_EQ(camp_mj_stat(11), -1);

    // Level 3 of cap 5 takes two pluses; the third does nothing and sounds
    // nothing.
    press(0, 1);
    EXPECT_EQ(camp_se_last, 4);
    press(0, 1);
    camp_se_reset();
    press(0, 1);
    EXPECT_EQ(camp_work->rows.pend[0], 2);
    EXPECT_EQ(camp_se_last, -1);
    // Minus down to 0 pending, then nothing.
    press(0, -1);
    press(0, -1);
    camp_se_reset();
    press(0, -1);
    EXPECT_EQ(camp_work->rows.pend[0], 0);
    EXPECT_EQ(camp_se_last, -1);
    EXPECT_EQ(camp_mj_pending_add(3, 1), 0);  // not a stat row
}

TEST_F(CampMjTest, RaisingStatZeroFromZeroToOneCostsTenAndPaysFromTheEmbers)
{
    own({3});
    chr_rec* r = stats_at(3, 0, 5);
    r->pt = 10;
    open_page(3);

    // Nothing pending: refused.
    EXPECT_FALSE(camp_mj_cost_chk());
    EXPECT_EQ(camp_se_last, 2);

    press(0, 1);
    r->pt = 9;
    EXPECT_FALSE(camp_mj_cost_chk());
    EXPECT_EQ(camp_se_last, 2);
    r->pt = 10;
    ASSERT_TRUE(camp_mj_cost_chk());
    EXPECT_EQ(camp_work->cost[1], 10);
    EXPECT_EQ(camp_work->cost[2], 0);

    frame();
    ASSERT_NE(yesno_box, nullptr);
    yesno_box->hovered = 1;
    frame(BTN_DECIDE);
    frame();
    EXPECT_EQ(camp_mj_step(), 0);
    EXPECT_EQ(r->mj_up_lv[0], 1);
    EXPECT_EQ(r->pt, 0);
    EXPECT_EQ(camp_work->rows.cur[0], 1);
    EXPECT_EQ(camp_work->rows.pend[0], 0);
}

TEST_F(CampMjTest, AnswerNoKeepsTheRecordAndThePairShares)
{
    own({38});
    chr_rec* a = stats_at(38, 0, 6);
    stats_at(213, 0, 6);
    a->pt = 1000;
    open_page(38);
    press(5, 1);
    ASSERT_TRUE(camp_mj_cost_chk());
    frame();
    ASSERT_NE(yesno_box, nullptr);
    yesno_box->hovered = 0;
    frame(BTN_DECIDE);
    frame();
    EXPECT_EQ(a->mj_up_lv[5], 0);
    EXPECT_EQ(a->pt, 1000);

    ASSERT_TRUE(camp_mj_cost_chk());
    frame();
    yesno_box->hovered = 1;
    frame(BTN_DECIDE);
    frame();
    EXPECT_EQ(a->mj_up_lv[5], 1);
    EXPECT_EQ(chr_rec_get(213)->mj_up_lv[5], 1);
    EXPECT_EQ(a->pt, 1000 - 50);

    frame(BTN_CANCEL);
    EXPECT_EQ(camp_state, CAMP_ST_LEAVE);
}
