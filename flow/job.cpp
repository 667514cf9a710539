// Classes and jobs (see job.h).
#include "flow/job.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "flow/chr_make.h"
#include "flow/content.h"
#include "flow/para2.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "platform/log.h"

namespace {

// Computes what a job gives the hero: its opening conditions, stats, skills and the points to
// spend. Progress lives in the save as job_state and job_level; mastered combines the two and
// feeds both the opening of further jobs and the permanent bonuses. job_para_calc writes a job's
// values into a chr_rec, and job_waza_learn runs it on a copy to find the skills to record in
// job_waza. The two point functions read only a record and the progress flags.
constexpr int class_lv_ofs[5] = {0, 2, 5, 5, 5};
constexpr int class_master_lv[5] = {2, 3, 4, 4, 4};
// Indexed by rank 0..5, a lower rank giving a higher rate. job_para_calc sets each rank to 2, so
// it ends up with 100.
constexpr int rank_rate[6] = {200, 160, 100, 33, 10, 0};
constexpr int tri[10] = {0, 1, 3, 6, 10, 15, 21, 28, 36, 45};

bool mastered(int job)
{
    return save_rec && job >= 0 && job < JOB_COUNT && save_rec->job_state[job] != 0 &&
           save_rec->job_level[job] >= uint32_t(job_master_lv(job));
}

// Takes numbers that start at 688, so 692 reads prog_flag[4]; a smaller number would index before
// the array.
bool mark(int byte) { return save_rec && save_rec->prog_flag[byte - 688] != 0; }

// Triangular cost of a parameter value; values past 9 cost as 9 does plus
// the steps above it, so a damaged block cannot read past the table.
int64_t tri_cost(int64_t v)
{
    if (v <= 0)
        return 0;
    if (v <= 9)
        return tri[v];
    return v * (v + 1) / 2;
}

}  // namespace

// Index 3 is the EX class (jobs 30..36) and index 4 is class Ⅳ (37 and up), the order that the
// class tables and names follow.
int job_class_get(int job)
{
    if (job < 0 || job >= JOB_COUNT)
        return -1;
    return job < 10 ? 0 : job < 20 ? 1 : job < 30 ? 2 : job < 37 ? 3 : 4;
}

int job_master_lv(int job)
{
    const int c = job_class_get(job);
    return c < 0 ? 0 : class_master_lv[c];
}

const char* job_class_name(int job)
{
    static char buf[256];
    static const char* const names[5] = {"ＣｌａｓｓⅠ", "ＣｌａｓｓⅡ", "ＣｌａｓｓⅢ", "ＣｌａｓｓＥＸ",
                                         "ＣｌａｓｓⅣ"};
    const int c = job_class_get(job);
    std::strcpy(buf, c < 0 ? "" : names[c]);
    return buf;
}

// Opens jobs whose two required jobs are mastered, then answers the lowest job in state 1. That
// job is answered again on each call until its state is changed elsewhere. A negative requirement
// keeps a job from being opened here.
int job_open_chk()
{
    if (!save_rec)
        return -1;
    for (int j = 0; j < JOB_COUNT; ++j) {
        const job_row* r = job_row_get(j);
        if (save_rec->job_state[j] != 0 || r->need_a < 0 || r->need_b < 0)
            continue;
        if (mastered(r->need_a) && mastered(r->need_b))
            save_rec->job_state[j] = 1;
    }
    for (int j = 0; j < JOB_COUNT; ++j)
        if (save_rec->job_state[j] == 1)
            return j;
    return -1;
}

// Overwrites ranks, skill lists, stats and rates of the record, so pass a copy if the original is
// still needed.
void job_para_calc(chr_rec* work, int job, int level)
{
    const job_row* r = job_row_get(job);
    if (!work || !r)
        return;
    chr_rec& c = *work;
    c.job_work_id = job;
    c.grade[1] = level;
    std::fill(std::begin(c.rank), std::end(c.rank), 2);
    // The offset continues the count across classes: class index 0 is mastered at level 2, and
    // class index 1 starts at 0 + 2 = 2.
    const int e = level + class_lv_ofs[job_class_get(job)];
    chr_skill_lists_clear(c);
    for (int id = 1; id <= 942; ++id)
        c.waza_lv[id] = static_cast<int8_t>(e);
    // The job's own skills, each in the list of its kind at level e: the
    // jobs page shows lists 1, 2, 3 and 5, and the learning takes list 1.
    if (const int* ids = job_waza_get(job))
        for (int i = 0; i < 16 && ids[i] >= 1; ++i)
            chr_skill_list_put(c, ids[i]);
    std::fill(std::begin(c.job_stat), std::end(c.job_stat), 0);
    std::fill(std::begin(c.job_bonus), std::end(c.job_bonus), 0);
    std::fill(c.base, c.base + 15, 0);
    c.job_stat[0] = static_cast<int32_t>(int64_t{r->base[0]} + int64_t{r->grow_kind[0]} * e);
    // Stat 0 grows linearly, while these add up a step table from entry 0 through e inclusive; e =
    // 5 adds six steps.
    for (int s = 1; s < 5; ++s) {
        int64_t v = r->base[s];
        if (const int* steps = job_grow_get(r->grow_kind[s]))
            for (int l = 0; l <= e && l < JOB_GROW_STEPS; ++l)
                v += steps[l];
        c.job_stat[s] = static_cast<int32_t>(v);
    }
    // Each mastered job adds its bonus whichever job is being computed, including that job itself.
    for (int k = 0; k < JOB_COUNT; ++k)
        if (mastered(k))
            for (int s = 0; s < 5; ++s)
                c.job_bonus[s] += job_row_get(k)->master[s];
    for (int i = 0; i < 15; ++i)
        c.base[i] = static_cast<int32_t>(int64_t{c.job_stat[i]} + c.job_bonus[i]);
    for (int i = 0; i < 8; ++i)
        c.rate[i] = rank_rate[std::clamp(c.rank[i], 0, 5)];
}

int job_point_total(const chr_rec* rec)
{
    if (!rec)
        return 0;
    int64_t total = rec->bond_lv;
    // Each clear kind weighs its position times the capped count plus 2: 4 clears of the third
    // kind give 3 * (4 + 2) = 18.
    for (int k = 0; k < 4; ++k)
        if (rec->clear_cnt[k] != 0)
            total += (k + 1) * (std::min(rec->clear_cnt[k], 10) + 2);
    static const int low[4] = {692, 693, 697, 698};
    static const int high[4] = {765, 766, 767, 768};
    const int id = rec->chr_id;
    for (int i = 0; i < 4; ++i) {
        // The marks are worth 5, 10, 15 and 20 points. A pair character may earn one through
        // either flag, but it counts once.
        bool on;
        if (chr_pair_id2(id))
            on = mark(low[i]) || mark(high[i]);
        else
            on = mark(id < 128 ? low[i] : high[i]);
        if (on)
            total += 5 * (i + 1);
    }
    return static_cast<int>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

// Charges the ten values of the slot by triangular cost and takes off the cost of the values in
// base3 and base4. A 4 costs 10; with a 2 in base3 the use is 10 - 3 = 7. It never drops below 0.
int job_point_use(const chr_rec* rec, int slot)
{
    if (!rec || slot < 0 || slot > 7)
        return 0;
    int64_t used = 0;
    for (int i = 0; i < 10; ++i)
        used += tri_cost(rec->job_blk[slot][i]);
    for (int v : rec->base3)
        used -= tri_cost(v);
    for (int v : rec->base4)
        used -= tri_cost(v);
    return static_cast<int>(std::clamp<int64_t>(used, 0, INT32_MAX));
}

int job_waza_learn(int job)
{
    chr_rec* hero = chr_rec_get(40);
    if (!hero || !save_rec || job_class_get(job) < 0)
        return 0;
    // The calculation overwrites the record it is given, so the hero's own record is left out of
    // it.
    auto work = std::make_unique<chr_rec>(*hero);
    job_para_calc(work.get(), job, int(save_rec->job_level[job]));
    int learned = 0;
    auto learn = [&](int id) {
        if (id >= 1 && id < CHR_WAZA_MAX && save_rec->job_waza[id] == 0) {
            save_rec->job_waza[id] = 1;
            ++learned;
        }
    };
    // Skills from list 1 are learned only when job_teach is set, those from list 5 without that
    // test. The count limits match the list sizes read here.
    for (int i = 0; i < std::clamp(work->list_cnt[0], 0, 16); ++i)
        if (para2_waza_get(work->list1[i]).job_teach != 0)
            learn(work->list1[i]);
    for (int i = 0; i < std::clamp(work->list_cnt[4], 0, 4); ++i)
        learn(work->list5[i]);
    return learned;
}

int job_waza_learn_all()
{
    if (!save_rec)
        return 0;
    int total = 0;
    for (int j = 0; j < 30; ++j)
        if (save_rec->job_state[j] != 0)
            total += job_waza_learn(j);
    // job_waza_learn sets flags but leaves the stored count alone, so the count is rebuilt here
    // from the flags, including those set by earlier calls.
    int set = 0;
    for (uint8_t b : save_rec->job_waza)
        set += b != 0;
    save_rec->job_waza_cnt = uint32_t(set);
    return total;
}
