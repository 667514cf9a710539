// The jobs page: names, classes and tabs, unlock conditions, the rank-up
// question (which changes nothing) and the unlock announcements one at a
// time.
#include "app/se.h"
#include "camp/camp_job.h"
#include "camp_fixture.h"
#include "flow/gameflag_rec.h"
#include "flow/info.h"
#include "flow/job.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

void job_set(int job, int state, int level)
{
    save_rec->job_state[job] = uint32_t(state);
    save_rec->job_level[job] = uint32_t(level);
}

std::string cond(int job)
{
    char text[256];
    camp_job_cond_text(job, text, sizeof text);
    return text;
}

}  // namespace

TEST_F(CampTest, JobTables)
{
    EXPECT_STREQ(camp_job_name_get(0), "見習い剣士");
    EXPECT_STREQ(camp_job_name_get(43), "クラス４Ａ");
    EXPECT_STREQ(camp_job_name_get(46), "クラス４Ｄ");
    for (int bad : {-1, 47, 1000})
        EXPECT_STREQ(camp_job_name_get(bad), "") << bad;
    for (int j = 0; j < 43; ++j)
        EXPECT_STRNE(camp_job_name_get(j), "") << j;

    const struct {
        int cls, count, first;
    } classes[] = {{0, 10, 0}, {1, 10, 10}, {2, 10, 20}, {3, 7, 30}, {4, 10, 37}, {5, 0, -1}, {-1, 0, -1}};
    for (const auto& c : classes) {
        int list[CAMP_JOB_CLASS_MAX + 1];
        EXPECT_EQ(camp_job_class_list(c.cls, list), c.count) << c.cls;
        EXPECT_EQ(list[0], c.first) << c.cls;
        EXPECT_EQ(list[c.count], -1) << c.cls;
    }

    const struct {
        int hero_job, count, last;
    } tabs[] = {{5, 3, 2}, {25, 3, 2}, {32, 4, 3}, {40, 4, 4}, {-3, 3, 2}};
    for (const auto& t : tabs) {
        int out[5];
        EXPECT_EQ(camp_job_tabs(t.hero_job, out), t.count) << t.hero_job;
        EXPECT_EQ(out[t.count - 1], t.last) << t.hero_job;
    }
}

TEST_F(CampTest, JobConditionsAndChecks)
{
    for (int j = 0; j < CAMP_JOB_COUNT; ++j)
        job_set(j, 0, 0);
    EXPECT_EQ(cond(6), "　キャラを６人を倒す");
    EXPECT_EQ(cond(9), "　キャラを１２人を倒す");
    EXPECT_EQ(cond(0), "");
    EXPECT_EQ(cond(10), "　見習い剣士と見習い商人をマスターする");
    EXPECT_EQ(cond(35), "");
    EXPECT_EQ(cond(47), "");
    job_set(6, 1, 0);
    EXPECT_EQ(cond(6), "");  // unlocked: no condition

    open_camp();
    const struct {
        int job, state, level;
        bool ok;
        int row, filled, pips;
    } checks[] = {
        {6, 0, 0, false, 0, 0, 2},   // locked
        {6, 2, 2, false, 2, 2, 2},   // mastered
        {6, 2, 1, true, 1, 1, 2},
        {10, 1, 1, true, 1, 1, 3},   // one filled pip of three
        {47, 2, 0, false, 0, 0, 0},  // outside the jobs
    };
    for (const auto& c : checks) {
        SCOPED_TRACE(c.job);
        if (c.job < CAMP_JOB_COUNT)
            job_set(c.job, c.state, c.level);
        camp_work->job_group = -5;
        EXPECT_EQ(camp_job_buy_chk(c.job), c.ok);
        EXPECT_EQ(camp_work->job_group, c.ok ? c.job : -5);
        EXPECT_EQ(camp_job_row_state(c.job), c.row);
        int filled = -1;
        EXPECT_EQ(camp_job_row_pips(c.job, &filled), c.pips);
        EXPECT_EQ(filled, c.filled);
    }
}

TEST_F(CampTest, JobRankUpAnnouncesUnlockedJobsOneAtATime)
{
    for (int j = 0; j < CAMP_JOB_COUNT; ++j)
        job_set(j, 0, 0);
    // Jobs 0, 4 and 6 mastered: 10 (0 and 6), 14 (4 and 0) and 16 (6 and 4)
    // unlock.
    job_set(0, 2, 2);
    job_set(4, 2, 2);
    job_set(6, 2, 2);
    job_set(2, 2, 1);
    const uint32_t qp = save_rec->qp, ember = save_rec->ember;
    open_camp();
    camp_page_set(CAMP_JOB);
    EXPECT_EQ(camp_job_class(), 0);
    EXPECT_EQ(camp_job_tab_count(), 3);

    // A locked job sounds 2 and opens nothing.
    camp_se_reset();
    click(camp_job_row_group(), 8);
    EXPECT_EQ(camp_se_last, 2);
    EXPECT_EQ(camp_job_step(), 0);

    // The rank-up question on job 2: answered yes, it changes nothing.
    click(camp_job_row_group(), 2);
    ASSERT_EQ(camp_job_step(), 1);
    frame();
    ASSERT_NE(yesno_box, nullptr);
    EXPECT_STREQ(yesno_box->title, camp_job_name_get(2));
    yesno_box->hovered = 1;
    frame(BTN_DECIDE);
    EXPECT_EQ(save_rec->job_level[2], 1u);
    EXPECT_EQ(save_rec->qp, qp);
    EXPECT_EQ(save_rec->ember, ember);

    // The learned skills, then the announcements: one job per decide, each
    // with sound 30 and its state set to 2.
    for (int f = 0; f < 4 && camp_job_step() != 110; ++f)
        frame();
    ASSERT_EQ(camp_job_step(), 110);
    EXPECT_EQ(camp_se_last, 30);
    EXPECT_EQ(save_rec->job_state[10], 2u);
    EXPECT_EQ(save_rec->job_state[14], 1u);
    frame();  // waits for a decide
    EXPECT_EQ(camp_job_step(), 110);
    frame(BTN_DECIDE);
    frame();
    EXPECT_EQ(camp_job_step(), 110);
    EXPECT_EQ(save_rec->job_state[14], 2u);
    EXPECT_EQ(save_rec->job_state[16], 1u);  // 6 and 4: the third, still waiting
    frame(BTN_DECIDE);
    frame();
    EXPECT_EQ(save_rec->job_state[16], 2u);
    frame(BTN_DECIDE);
    frame();
    EXPECT_EQ(camp_job_step(), 120);
    frame();
    EXPECT_EQ(camp_job_step(), 0);
    EXPECT_EQ(info_ctx, nullptr);

    // Class tab 1 shows jobs 10..19, 10 now on its way to mastery.
    click(camp_job_tab_group(), 1);
    EXPECT_EQ(camp_job_class(), 1);
    EXPECT_EQ(camp_job_row_state(10), 1);

    frame(BTN_CANCEL);
    EXPECT_EQ(camp_state, CAMP_ST_LEAVE);
}

// The first confirmation after which learned job skills are counted shows
// the EX-ability notice, and only once: the unlock announcements (each with
// "SEID_GET_C") follow it, and a later confirmation goes straight to them.
TEST_F(CampTest, JobExNoticeShowsOnceBeforeTheAnnouncements)
{
    const std::string notice = "ＥＸアビリティが装備可能になりました！";
    for (int j = 0; j < CAMP_JOB_COUNT; ++j)
        job_set(j, 0, 0);
    job_set(0, 2, 2);
    job_set(6, 2, 2);  // 0 and 6 mastered: job 10 unlocks
    job_set(2, 2, 1);
    open_camp();
    camp_page_set(CAMP_JOB);
    // No job skill counted yet; the confirmation's count finds one learned.
    save_rec->job_waza_cnt = 0;
    save_rec->job_waza[5] = 1;

    // Runs the confirmation of job 2 answered yes up to the first step that
    // waits for a decide; answers the steps passed.
    auto confirm = [&] {
        std::vector<int> steps;
        click(camp_job_row_group(), 2);
        frame();
        EXPECT_NE(yesno_box, nullptr);
        if (yesno_box)
            yesno_box->hovered = 1;
        frame(BTN_DECIDE);
        for (int f = 0; f < 6 && camp_job_step() != 21 && camp_job_step() != 110; ++f) {
            frame();
            steps.push_back(camp_job_step());
        }
        return steps;
    };

    camp_se_reset();
    confirm();
    ASSERT_EQ(camp_job_step(), 21);
    EXPECT_EQ(std::string(info_mes_shown.text[0]), notice);
    // The byte set above and the point absorb (66) the open job 6 teaches.
    EXPECT_EQ(save_rec->job_waza_cnt, 2u);
    EXPECT_EQ(save_rec->job_waza[66], 1);
    EXPECT_NE(camp_se_last, 30);
    EXPECT_NE(save_rec->job_state[10], 2u);  // not announced before the notice is gone
    frame();
    EXPECT_EQ(camp_job_step(), 21);  // waits for a decide

    frame(BTN_DECIDE);
    EXPECT_EQ(camp_se_last, 0);
    frame();
    ASSERT_EQ(camp_job_step(), 110);
    ASSERT_EQ(camp_se_last, 30);
    EXPECT_STREQ(se_sys_tbl[camp_se_last], "SEID_GET_C");
    EXPECT_EQ(save_rec->job_state[10], 2u);
    EXPECT_NE(std::string(info_mes_shown.text[0]), notice);
    frame(BTN_DECIDE);
    frame();
    EXPECT_EQ(camp_job_step(), 120);
    frame();
    ASSERT_EQ(camp_job_step(), 0);

    // Job 4 mastered as well: job 14 unlocks; the notice is not shown again.
    job_set(4, 2, 2);
    camp_se_reset();
    const std::vector<int> steps = confirm();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), 21), 0);
    ASSERT_EQ(camp_job_step(), 110);
    EXPECT_EQ(camp_se_last, 30);
    EXPECT_EQ(save_rec->job_state[14], 2u);
    EXPECT_NE(std::string(info_mes_shown.text[0]), notice);
}
