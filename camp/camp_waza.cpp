// The abilities page and the hero's jobs page.
#include "camp/camp_waza.h"

#include <cstdio>
#include <cstring>

#include "app/hit.h"
#include "app/spr.h"
#include "app/tate_bar.h"
#include "app/tex.h"
#include "app/voice.h"
#include "camp/camp_common.h"
#include "camp/camp_cost.h"
#include "camp/camp_links.h"
#include "menus/detail_win.h"
#include "menus/setu_info.h"
#include "menus/waza_info.h"
#include "camp/camp_pages.h"
#include "camp/camp_rows.h"
#include "camp/camp_shell.h"
#include "camp/camp_waza_draw.h"
#include "flow/chr_make.h"
#include "flow/chr_prog.h"
#include "flow/item.h"
#include "flow/job.h"
#include "flow/menu_modes.h"
#include "flow/menu_shell.h"
#include "flow/party_rec.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "flow/waza_text.h"
#include "platform/input_words.h"

// Runs the page where a companion's abilities or the hero's job levels are raised. waza_row_build
// loads the rows, the buttons change their pending part, and camp_waza_page_draw recalculates the
// record with and without those changes to show both. Paid rows reach the record after the cost
// dialog, in waza_commit; allocation rows are written at once by para_alloc_step. This variable is
// the dialog state: 0 leaves input to the page, while 1..3, 11..13 and 21..23 are the paths for
// raising, limit break and buying a job, each stepped by waza_sub_step.
int camp_waza_sub;
// The job being bought, set by waza_buy and read in states 21 and 22, where it also serves as the
// index into item_count.
int waza_buy_job;

namespace {

// Hover state and drawing resources of the page. The hover fields hold -1 for nothing, except
// hover_kind, which uses 0; they are compared each frame so that sound and highlight change only
// when the target does.
struct waza_page_t {
    hit_mas* buttons;  // action buttons "SMS"
    int hover_entry;
    int hover_button;
    int hover_row;
    int hover_kind;    // 1 minus, 2 plus, 10 buy
    spr_entry* money[3][8];
    tex_slot* pb_tex;
};
waza_page_t pg;

// The character on display. It can be a face the pointer is merely over, whereas selected changes
// when a face is decided.
int shown() { return camp_work ? camp_work->chosen : 0; }

void free_group(hit_mas*& g)
{
    if (g)
        hit_free(g);
    g = nullptr;
}

bool hero_page() { return hero_id_chk(shown()); }

// Answers a reference into the save, so subtracting from it spends the money: qp for the hero,
// embers for others. save_rec must be set.
int& currency(bool hero) { return hero ? reinterpret_cast<int&>(save_rec->qp) : reinterpret_cast<int&>(save_rec->ember); }

void list_fill()
{
    camp_work_t& w = *camp_work;
    // This mode offers two characters. If the selection is not the first, it is forced to the
    // second, so it stays one of the pair.
    if (wars_mode_flag && save_rec) {
        w.chr_count = 2;
        w.chr_list[0] = save_rec->wars_camp_chr != 0 ? save_rec->wars_camp_chr : 40;
        w.chr_list[1] = save_rec->wars_chr;
        if (w.chr_list[0] != w.selected)
            w.selected = w.chosen = w.hover_chr = save_rec->wars_chr;
        return;
    }
    int list[CAMP_LIST_MAX + 1];
    const int n = camp_v2 ? nakama_list_with_hero2_v2(list) : nakama_list_with_hero2(list);
    w.chr_count = 0;
    // Copies at most CAMP_LIST_MAX entries; further ones are dropped.
    for (int i = 0; i < n && w.chr_count < CAMP_LIST_MAX; ++i)
        w.chr_list[w.chr_count++] = list[i];
}

// Rebuilds the action buttons, whose set and places depend on hero or companion and on the screen
// layout. It decides from camp_rec_after, which camp_waza_page_draw fills, so the page must be
// drawn first.
void buttons_build()
{
    free_group(pg.buttons);
    // the buttons may move: the next frame lights the one under the pointer
    pg.hover_button = -1;
    waza_button_hilite(-1, 0, 0);
    const bool hero = hero_id_chk(int(camp_rec_after.chr_id));
    const bool w = camp_wide != 0;
    struct b {
        int id, x, y, wd, h;
    };
    // Room for the larger case: three buttons and the four variant tabs. The hero uses two.
    b list[7];
    int n = 0;
    if (hero) {
        const bool ext = camp_v2 != 0;
        list[n++] = {16, ext ? (w ? 712 : 704) : (w ? 728 : 720), ext ? 633 : 403, 186, 46};
        list[n++] = {17, ext ? (w ? 712 : 704) : (w ? 728 : 720), ext ? 674 : 444, 186, 46};
    } else {
        list[n++] = {16, w ? 760 : 752, 381, 186, 46};
        list[n++] = {17, w ? 760 : 752, 422, 186, 46};
        list[n++] = {15, 1120, 414, 518, 46};
        // The variant tabs have ids 40..43 at a step of 80, so tab 2 is id 42 at x = 911 + 160 =
        // 1071.
        for (int k = 0; k < 4; ++k)
            list[n++] = {40 + k, 911 + 80 * k, 119, 80, 24};
    }
    pg.buttons = hit_new(n, nullptr);
    if (!pg.buttons)
        return;
    hit_grid_set(pg.buttons, n, n, 1, 0, 0, "SMS");
    for (int i = 0; i < n; ++i) {
        char name[HIT_NAME];
        std::snprintf(name, sizeof name, "%s_%d_%d", "SMS", 0, list[i].id);
        if (hit_data* item = hit_add(pg.buttons, nullptr, uint32_t(list[i].id), list[i].x, list[i].y, list[i].wd,
                                     list[i].h, name, 0, 0, 0, 0, uint32_t(list[i].id), 0, 0, 0)) {
            item->column = i;
            item->row = 0;
        }
        ++pg.buttons->grid_items;
    }
    hit_grid_link(pg.buttons);
    pg.buttons->active = 1;
}

// The row buttons "SCX": minus and plus per row (value 1 the kind), or one
// buy button for a hero job not bought.
void row_buttons_build()
{
    camp_work_t& w = *camp_work;
    camp_group_free(w.row_group);
    pg.hover_row = -1;
    pg.hover_kind = 0;
    waza_row_hilite(0, 0, 0, 0, 0);
    const camp_rows_t& r = w.rows;
    // Two places per row, minus and plus, and at least two when there are no rows.
    w.row_group = hit_new(2 * (r.count > 0 ? r.count : 1), nullptr);
    if (!w.row_group)
        return;
    hit_grid_set(w.row_group, 2 * r.count, 2, r.count, 0, 0, "SCX");
    const bool hero = hero_id_chk(shown());
    for (int i = 0; i < r.count; ++i) {
        // Two indexes are in play: id, x and y go by row order i, while para, cur, pend and max go
        // by the slot looked up from the row id.
        const int id = r.id[i];
        const int s = para_row_tbl(id).slot;
        int x = r.x[i], y = r.y[i];
        if (!hero && id >= 13 && id <= 17 && camp_wide)
            x += 17;
        if (hero && camp_v2)
            y -= 23;
        const int p = s >= 0 ? r.para[s] : 0;
        struct b {
            int kind, x, w;
        } bs[2];
        int nb = 0;
        // Parameter 6 gets no buttons, so its row can be shown but not stepped.
        if (p == 6)
            continue;
        // A hero job not yet bought shows the single buy button in place of minus and plus.
        if (hero && !abi_bought_chk(p)) {
            bs[nb++] = {10, x + 152, 180};
        } else if (id >= 19 && id <= 28) {
            // The allocation rows, ids 19..28, have their pair 45 further right than the other
            // rows.
            bs[nb++] = {1, x + 261, 14};
            bs[nb++] = {2, x + 277, 14};
        } else {
            bs[nb++] = {1, x + 216, 14};
            bs[nb++] = {2, x + 232, 14};
        }
        for (int k = 0; k < nb; ++k) {
            char name[HIT_NAME];
            std::snprintf(name, sizeof name, "%s_%d_%d_%d", "SCX", 0, id, bs[k].kind);
            if (hit_data* item = hit_add(w.row_group, nullptr, uint32_t(id), bs[k].x, y + 2, bs[k].w, 22, name, 0,
                                         0, 0, 0, uint32_t(id), uint32_t(bs[k].kind), 0, 0)) {
                item->column = k;
                item->row = i;
                // Both buttons of a row share its id as hit id, so the kind kept here is what
                // tells minus from plus in camp_waza_main.
                item->value[1] = uint32_t(bs[k].kind);
            }
            ++w.row_group->grid_items;
        }
    }
    hit_grid_link(w.row_group);
    w.row_group->active = 1;
}

void jobs_group_build()
{
    camp_work_t& w = *camp_work;
    camp_group_free(w.job_group_h);
    // The old group is already freed at this point, so a companion is left without a job list.
    if (!hero_id_chk(shown()))
        return;
    const bool ext = camp_v2 != 0;
    w.job_group_h = hit_new(w.job_count > 0 ? w.job_count : 1, nullptr);
    if (!w.job_group_h)
        return;
    hit_grid_set(w.job_group_h, w.job_count, 1, w.job_count, 0, 0, "SCJ");
    for (int i = 0; i < w.job_count; ++i) {
        const int job = w.job_list[i];
        char name[HIT_NAME];
        std::snprintf(name, sizeof name, "%s_%d_%d", "SCJ", 0, job);
        const int x = ext || camp_wide ? 436 : 390, wd = ext || camp_wide ? 412 : 458;
        // Rows are 25 apart: the third starts at 146 + 50 = 196, or at 173 in the extended layout.
        if (hit_data* item = hit_add(w.job_group_h, nullptr, uint32_t(job), x, 146 + 25 * i - (ext ? 23 : 0), wd,
                                     25, name, 0, 0, 0, 0, uint32_t(job), 0, 0, 0)) {
            item->column = 0;
            item->row = i;
        }
        ++w.job_group_h->grid_items;
    }
    hit_grid_link(w.job_group_h);
    w.job_group_h->active = 1;
}

// A hero job level as a record holds it (the mirror of the save's store).
int rec_para(const chr_rec& r, int p)
{
    // The index is the job id itself: parameter 17 gives 17 - 15 = 2, and 27 gives 27 + 34 = 61.
    // Parameters that match no job give 0.
    const bool v2 = save_v2_on();
    if (p >= 17 && p <= 26)
        return v2 ? r.hero_job_lv_v2[p - 15] : r.hero_job_lv[p - 15];
    if (p >= 27 && p <= 36 && v2)
        return r.hero_job_lv_v2[p + 34];
    return 0;
}

// The page goes first because buttons_build reads the record copy it leaves behind.
void redraw()
{
    camp_waza_page_draw(0);
    camp_help_hide();
    buttons_build();
    camp_money_draw();
}

// Ends a dialog path. The hero's rows are reloaded because their levels come from the save's
// store, and the record and party figures are recalculated before drawing.
void after_dialog()
{
    camp_waza_sub = 0;
    if (hero_id_chk(shown()))
        waza_row_build(shown(), 0);
    if (save_rec) {
        chr_cap_calc_id(shown());
        hensei_calc(save_rec->lead);
    }
    redraw();
}

}  // namespace

// Maps jobs 2..11 to rows 29..38 and jobs 61..70 to rows 39..48, so job 61 is row 39. Other jobs
// give -1.
int camp_job_row(int job)
{
    if (job >= 2 && job <= 11)
        return job + 27;
    if (job >= 61 && job <= 70)
        return job - 22;
    return -1;
}

// Maps the same jobs to parameters 17..26 and 27..36, so job 61 is parameter 27.
int camp_job_para(int job)
{
    if (job >= 2 && job <= 11)
        return job + 15;
    if (job >= 61 && job <= 70)
        return job - 34;
    return -1;
}

// The inverse of camp_job_row: row 39 gives 39 + 22 = 61.
int camp_row_job(int row_id)
{
    if (row_id >= 29 && row_id <= 38)
        return row_id - 27;
    if (row_id >= 39 && row_id <= 48)
        return row_id + 22;
    return -1;
}

// The level is the low 16 bits of the job's word; the upper half is masked off. Without a save or
// for an index outside the store the answer is 0.
int camp_job_level_get(int job)
{
    if (!save_rec || job < 0)
        return 0;
    if (save_v2_on() && save_v2)
        return job < 64 ? int(save_v2->party_sel[job] & 0xFFFF) : 0;
    return job < 256 ? int(save_rec->party_sel[job] & 0xFFFF) : 0;
}

void camp_job_level_set(int job, int level)
{
    if (!save_rec || job < 0)
        return;
    uint32_t* at = nullptr;
    if (save_v2_on() && save_v2)
        at = job < 64 ? &save_v2->party_sel[job] : nullptr;
    else
        at = job < 256 ? &save_rec->party_sel[job] : nullptr;
    if (at)
        *at = (*at & 0xFFFF0000u) | uint32_t(level & 0xFFFF);
}

// Makes c the shown character, a negative c meaning the selected one, and rebuilds the hit groups.
// With refresh 0 the rows are loaded again from the record or store; with refresh 1 the rows and
// their pending values stay. Hit pointers taken from the old row or job groups must not be used
// afterwards.
void waza_row_build(int c, int refresh)
{
    camp_work_t* w = camp_work;
    if (!w)
        return;
    if (c < 0)
        c = w->selected;
    w->chosen = c;
    chr_rec* rec = chr_rec_get(c);
    if (rec) {
        // The active variant is set before chr_rec_calc so that the calculation sees it.
        rec->job_slot = rec->job_idx;
        camp_list_mark(w->selected);
        chr_rec_calc(rec);
    }
    if (!refresh)
        para_rows_clear();
    if (!refresh) {
        w->rows.count = 0;
        if (hero_id_chk(c)) {
            for (int i = 0; i < w->job_count; ++i) {
                const int job = w->job_list[i];
                const int p = camp_job_para(job);
                if (p < 0)
                    continue;
                // The stored level goes into the record first, because the row below reads its
                // value back from there.
                if (rec)
                    chr_para_set(rec, p, camp_job_level_get(job));
                para_row_add(camp_job_row(job), p, chr_para_get(c, p), chr_para_max(c, p));
            }
        } else {
            // Parameters 1..16 become rows 13..28.
            for (int p = 1; p <= 16; ++p) {
                const int s = para_row_add(12 + p, p, chr_para_get(c, p), chr_para_max(c, p));
                // An allocation row is split into its starting value and what was added. Stored 5
                // with start 3 gives cur 3 and pend 2: the sum is unchanged, and minus can take
                // back the 2 but not go below the start.
                if (s >= 0 && p >= 7) {
                    const int start = chr_para_init_get(c, p);
                    w->rows.pend[s] = w->rows.cur[s] - start;
                    w->rows.cur[s] = start;
                }
            }
        }
    }
    row_buttons_build();
    jobs_group_build();
}

// Fills the three dialog figures and answers whether the money is enough. On a shortfall cost[2]
// is negative and the answer false.
bool waza_cost_chk()
{
    camp_work_t* w = camp_work;
    if (!w || !save_rec)
        return false;
    const int have = currency(hero_page());
    const int need = para_cost_sum();
    w->cost[0] = have;
    w->cost[1] = need;
    w->cost[2] = have - need;
    return have - need >= 0;
}

void waza_commit()
{
    camp_work_t* w = camp_work;
    if (!w || !save_rec)
        return;
    const int c = shown();
    chr_rec* rec = chr_rec_get(c);
    const bool hero = hero_id_chk(c);
    // Worked out again from the rows instead of trusting the dialog's figures, and taken before
    // the levels are written.
    const int need = para_cost_sum();
    int& money = currency(hero);
    if (money < need)
        return;  // the dialog was answered after the currency fell
    money -= need;
    camp_rows_t& r = w->rows;
    for (int i = 0; i < r.count; ++i) {
        const int s = para_row_tbl(r.id[i]).slot;
        if (s < 0)
            continue;
        const int p = r.para[s];
        const int v = r.cur[s] + r.pend[s];
        // Allocation parameters 7..16 match neither branch: para_alloc_step has already put them
        // in the record.
        if (!hero && p >= 1 && p <= 6) {
            chr_para_set(rec, p, v);
            r.cur[s] = v;
            r.pend[s] = 0;
        } else if (hero && p >= 17 && p <= 36) {
            chr_para_set(rec, p, v);
            // Hero levels also go to the save's store, from which waza_row_build reloads them. The
            // pending part is cleared by that reload, not here.
            camp_job_level_set(camp_row_job(r.id[i]), v);
        }
    }
    if (rec) {
        chr_rec_calc(rec);
        chr_pair_sync(c);
    }
}

// Tries one step on a copy of the record and asks whether the job points used still fit the total.
// The copy takes every row's current plus pending value, so the sum covers the whole allocation.
bool para_alloc_chk(int row_id, int dir)
{
    camp_work_t* w = camp_work;
    chr_rec* rec = w ? chr_rec_get(w->selected) : nullptr;
    if (!rec)
        return false;
    static chr_rec copy;
    std::memcpy(&copy, rec, sizeof copy);
    const camp_rows_t& r = w->rows;
    for (int i = 0; i < r.count; ++i) {
        const int s = para_row_tbl(r.id[i]).slot;
        if (s < 0)
            continue;
        int v = r.cur[s] + r.pend[s];
        // At a limit the value is left as it is, so the answer can still be true; para_row_step
        // then decides whether anything moves.
        if (r.id[i] == row_id) {
            if (dir > 0 && v < r.max[s])
                ++v;
            else if (dir < 0 && r.pend[s] > 0)
                --v;
        }
        chr_para_set(&copy, r.para[s], v);
    }
    return job_point_use(&copy, copy.job_idx) <= copy.job_pt_total;
}

// Steps an allocation row and writes the result straight to the record, with no currency and no
// dialog. Answers 1 when the row moved, so the caller knows to redraw.
int para_alloc_step(int row_id, int dir)
{
    if (!para_alloc_chk(row_id, dir))
        return 0;
    if (!para_row_step(row_id, dir))
        return 0;
    camp_work_t* w = camp_work;
    const int s = para_row_slot(row_id);
    chr_rec* rec = chr_rec_get(w->selected);
    if (rec && s >= 0) {
        chr_para_set(rec, w->rows.para[s], w->rows.cur[s] + w->rows.pend[s]);
        chr_pair_sync(w->selected);
    }
    return 1;
}

void waza_limit_break()
{
    camp_work_t* w = camp_work;
    chr_rec* rec = w ? chr_rec_get(shown()) : nullptr;
    if (!rec || !save_rec)
        return;
    // A grade outside 0..3 becomes 4, which means no further break.
    const int n = rec->grade[0] >= 0 && rec->grade[0] < 4 ? rec->grade[0] : 4;
    if (n >= 4)
        return;
    // Grade 2 needs item 14 and 200 embers and leads to grade 3, which raises the limit of
    // parameters 1..5 to 8.
    const int item = 12 + n;
    if (save_rec->item_count[item] == 0) {
        // A break needs its item: without it nothing is taken or raised.
        camp_se(2);
        return;
    }
    static const int price[4] = {10, 50, 200, 1000};
    // Both checks come before anything is taken, so a refusal leaves item, embers and grade
    // untouched.
    if (int(save_rec->ember) < price[n]) {
        camp_se(2);
        return;
    }
    --save_rec->item_count[item];
    save_rec->ember -= uint32_t(price[n]);
    rec->grade[0] = n + 1;
    // The rows on screen keep their own limits, so these are raised here along with the grade.
    camp_rows_t& r = w->rows;
    for (int i = 0; i < r.count; ++i) {
        const int s = para_row_tbl(r.id[i]).slot;
        if (s >= 0 && r.para[s] >= 1 && r.para[s] <= 5)
            r.max[s] = n + 1 + 5;
    }
    chr_rec_calc(rec);
    chr_pair_sync(shown());
    char label[256] = "";
    chr_setu_line2(shown(), label);
    if (label[0])
        voice_play(label);
}

// Carries out an action button for the selected character. Cases that break out go on to reload
// the allocation rows below; the others return on their own.
void waza_button(int id)
{
    camp_work_t* w = camp_work;
    if (!w)
        return;
    // Goes back from a merely hovered face to the selected character before acting.
    w->chosen = w->selected;
    chr_rec* rec = chr_rec_get(w->selected);
    camp_rows_t& r = w->rows;
    switch (id) {
    case 16:
        if (waza_cost_chk()) {
            camp_se(0);
            // Opens nothing itself; waza_sub_step brings up the dialog on the next frame.
            camp_waza_sub = 1;
        } else {
            camp_se(2);
        }
        return;
    case 17:
        // Only the paid rows are cleared: the allocation rows show what the
        // record stores.
        for (int i = 0; i < r.count; ++i) {
            const int rid = r.id[i];
            const int s = para_row_tbl(rid).slot;
            if (s >= 0 && ((rid >= 13 && rid <= 18) || rid >= 29))
                r.pend[s] = 0;
        }
        redraw();
        camp_se(0);
        return;
    case 15:
        if (!rec || hero_id_chk(w->selected))
            return;
        // Resets the record's allocation; the rows still hold the old values until the reload
        // below.
        chr_para_job_reset(rec);
        chr_pair_sync(w->selected);
        break;
    case 40:
    case 41:
    case 42:
    case 43:
        if (!rec || hero_id_chk(w->selected))
            return;
        // The four tabs choose variant 0..3, and the loop below then reads that variant's values.
        rec->job_idx = id - 40;
        rec->job_slot = id - 40;
        break;
    default:
        return;
    }
    // Reload the allocation rows from the variant's block.
    for (int i = 0; i < r.count; ++i) {
        const int rid = r.id[i];
        const int s = para_row_tbl(rid).slot;
        if (s < 0 || rid < 19 || rid > 28)
            continue;
        const int p = r.para[s];
        // The same split into start and added part as in waza_row_build.
        const int start = chr_para_init_get(w->selected, p);
        r.cur[s] = start;
        r.pend[s] = chr_para_get(w->selected, p) - start;
        r.max[s] = chr_para_max(w->selected, p);
    }
    camp_se(0);
    redraw();
}

// Starts buying a job: it checks the price and sets state 21, but takes no money. Answers 1 when
// the question will be asked.
int waza_buy(int row_id)
{
    const int job = camp_row_job(row_id);
    if (job < 0 || !save_rec)
        return 0;
    if (int64_t(save_rec->qp) < JOB_PRICE) {
        camp_se(2);
        return 0;
    }
    waza_buy_job = job;
    camp_se(0);
    camp_waza_sub = 21;
    return 1;
}

// Advances the dialog state by one step a frame. Each path has an opening state, a waiting state
// that stays while the poll answers 0, and a closing state that refreshes the page and returns to
// 0. The action runs on answer 1; other answers just close.
void waza_sub_step()
{
    camp_work_t* w = camp_work;
    if (!w)
        return;
    switch (camp_waza_sub) {
    case 1:
        camp_waza_sub = 2;
        camp_cost_open(hero_page() ? 6 : 0);
        break;
    case 2: {
        const int a = camp_cost_poll();
        if (a == 0)
            break;
        camp_cost_close();
        // The state moves on whatever the answer, so a commit that gives up for lack of money
        // still closes the path.
        camp_waza_sub = 3;
        if (a == 1)
            waza_commit();
        break;
    }
    case 3:
    case 23:
    case 13:
        if (camp_waza_sub == 13) {
            camp_waza_sub = 0;
            // The rows of the selected character are loaded again, as the break changed their
            // limits.
            waza_row_build(-1, 0);
            if (save_rec) {
                chr_cap_calc_id(shown());
                hensei_calc(save_rec->lead);
            }
            redraw();
        } else {
            if (camp_waza_sub == 23)
                waza_row_build(shown(), 0);
            after_dialog();
        }
        break;
    case 11: {
        chr_rec* rec = chr_rec_get(shown());
        const int n = rec ? rec->grade[0] : 4;
        if (!rec || n < 0 || n >= 4 || !save_rec || save_rec->item_count[12 + n] == 0) {
            // No item for the next break: refused before the question.
            camp_se(2);
            camp_waza_sub = 0;
            break;
        }
        static const int price[4] = {10, 50, 200, 1000};
        // Figures for this dialog go into cost[3..5], apart from the cost[0..2] used for raising
        // levels.
        w->item_row = 12 + n;
        w->cost[3] = int(save_rec->ember);
        w->cost[4] = price[n];
        w->cost[5] = int(save_rec->ember) - price[n];
        camp_waza_sub = 12;
        camp_cost_open(1);
        break;
    }
    case 12: {
        const int a = camp_cost_poll();
        if (a == 0)
            break;
        camp_cost_close();
        camp_waza_sub = 13;
        if (a == 1)
            waza_limit_break();
        break;
    }
    case 21:
        if (!save_rec)
            break;
        w->cost[0] = int(save_rec->qp);
        w->cost[1] = JOB_PRICE;
        w->cost[2] = int(save_rec->qp) - JOB_PRICE;
        w->item_row = waza_buy_job;
        camp_waza_sub = 22;
        camp_cost_open(7);
        break;
    case 22: {
        const int a = camp_cost_poll();
        if (a == 0)
            break;
        camp_cost_close();
        camp_waza_sub = 23;
        // The price is tested again when the answer arrives, and the job must be a valid index
        // before it is counted as an item.
        if (a == 1 && save_rec && int64_t(save_rec->qp) >= JOB_PRICE && waza_buy_job >= 0 && waza_buy_job < 512) {
            save_rec->qp -= JOB_PRICE;
            ++save_rec->item_count[waza_buy_job];
        }
        break;
    }
    default:
        // An unknown state returns to 0; otherwise camp_waza_main would go on ignoring all input.
        camp_waza_sub = 0;
        break;
    }
}

// Recalculates the shown character twice, as stored and with pending values, leaves the results in
// camp_rec_before and camp_rec_after, and draws money, rows, card and info window from them. c of
// 0 or less means the character already shown.
void camp_waza_page_draw(int c)
{
    camp_work_t* w = camp_work;
    if (!w)
        return;
    if (c <= 0)
        c = w->chosen;
    chr_rec* rec = chr_rec_get(c);
    if (!rec) {
        // Cleared so that later readers, such as buttons_build, do not see the previous character.
        std::memset(&camp_rec_before, 0, sizeof camp_rec_before);
        std::memset(&camp_rec_after, 0, sizeof camp_rec_after);
        return;
    }
    // The preview: the record with every pending value applied, next to the
    // record as it stands.
    static chr_rec preview;
    std::memcpy(&preview, rec, sizeof preview);
    const camp_rows_t& r = w->rows;
    for (int i = 0; i < r.count; ++i) {
        const int s = para_row_tbl(r.id[i]).slot;
        if (s >= 0)
            chr_para_set(&preview, r.para[s], r.cur[s] + r.pend[s]);
    }
    rec->ex_ability = 0;
    preview.ex_ability = 0;
    const bool hero = hero_id_chk(c);
    const party_rec* row = camp_party_cur();
    if (hero && row && save_rec) {
        // For the hero the current party row is lent to the calculation, with the hovered job and
        // its previewed level put in its place, so pointing at a job shows its effect.
        save_rec->fixed_party = *row;
        if (w->hover_job > 0) {
            save_rec->fixed_party.sel = uint16_t(w->hover_job);
            const int p = camp_job_para(w->hover_job);
            save_rec->fixed_party.sel_val = uint16_t(p > 0 ? rec_para(preview, p) : 0);
        }
        save_rec->fixed_party_on = 1;
    }
    // Both calculations run while the borrowed row is switched on, and it is switched off right
    // after, so that later calculations do not pick it up.
    chr_rec_calc(rec);
    chr_rec_calc(&preview);
    if (save_rec)
        save_rec->fixed_party_on = 0;
    std::memcpy(&camp_rec_before, rec, sizeof *rec);
    std::memcpy(&camp_rec_after, &preview, sizeof preview);

    // The currency lines: have, need and what is left (red with a minus
    // when short).
    const int have = save_rec ? camp_money_clamp(int64_t(hero ? save_rec->qp : save_rec->ember)) : 0;
    const int need = para_cost_sum();
    const int x = hero ? (camp_v2 || camp_wide ? 437 : 391) : (camp_wide ? 585 : 539);
    const int y0 = hero ? (camp_v2 || camp_wide ? 632 : 404) : 383;
    camp_amount_draw(pg.money[0], 8, pg.pb_tex, have, x + 120, y0, 0, 128, 16, 24, 16);
    // Line index and place differ: index 1, what is left, is drawn lowest, and index 2, the need,
    // between the two.
    camp_amount_draw(pg.money[1], 8, pg.pb_tex, have - need, x + 120, y0 + 48, 0, 128, 16, 24, 16);
    camp_amount_draw(pg.money[2], 8, pg.pb_tex, need, x + 120, y0 + 24, 0, 128, 16, 24, 16);
    waza_labels_draw(c, x, y0);
    waza_rows_draw();
    camp_waza_card_draw(c);
    waza_name_draw(c);
    waza_info_hide();
    if (c > 0) {
        // The window recomputes the record: the hero's with the previewed
        // job's row applied, as the preview above.
        const bool applied = hero && row && save_rec;
        // Switched on again just for this call, or the window would show figures without the
        // hovered job.
        if (applied)
            save_rec->fixed_party_on = 1;
        waza_info_show(c, 2, hero ? 2 : 0, &camp_rec_after);
        if (applied)
            save_rec->fixed_party_on = 0;
    }
}

// Sets the page up in order: the character list may change the selection, the job list has to be
// filled before waza_row_build loops over it, and the page is drawn before buttons_build.
void camp_waza_init()
{
    camp_work_t* w = camp_work;
    if (!w)
        return;
    camp_waza_sub = 0;
    pg = waza_page_t{};
    pg.hover_entry = pg.hover_button = pg.hover_row = -1;
    pg.pb_tex = tex_load("CID_ABI_NAKAMA_PB");
    camp_bg_set(camp_wide ? "CID_MENU_BG_DW" : "CID_MENU_BG_D");
    waza_draw_init();
    for (auto& line : pg.money)
        for (spr_entry*& s : line)
            s = spr_new();
    list_fill();
    if (w->selected < 1)
        w->selected = 40;
    w->chosen = w->selected;
    para_rows_clear();
    w->hover_job = -1;
    w->job_count = 0;
    // Jobs 2..11 are listed, and 61..70 as well in the extended layout, for 10 or 20 rows.
    for (int j = 2; j <= 11; ++j)
        w->job_list[w->job_count++] = j;
    if (camp_v2)
        for (int j = 61; j <= 70; ++j)
            w->job_list[w->job_count++] = j;
    camp_grid_build(w->chr_list, w->chr_count, 8, 92);
    waza_row_build(w->selected, 0);
    camp_waza_page_draw(w->chosen);
    buttons_build();
    camp_money_draw();
}

void camp_waza_main()
{
    camp_work_t* w = camp_work;
    if (!w)
        return;
    // While a dialog path is running it takes the whole frame.
    if (camp_waza_sub != 0) {
        waza_sub_step();
        return;
    }
    // The hero's job list.
    if (w->job_group_h) {
        const hit_data* d = hit_click_cur(w->job_group_h);
        const int job = d ? int(d->hit_id) : -1;
        if (job != w->hover_job) {
            if (job >= 0)
                camp_se(1);
            w->hover_job = job;
            // Uses d before waza_row_build, which frees the group d points into.
            waza_job_hilite(d ? d->x : 0, d ? d->y : 0, d ? d->w : 0, d ? d->h : 0);
            // Refresh 1 keeps the pending levels while the pointer moves over the jobs.
            waza_row_build(shown(), 1);
            camp_waza_page_draw(shown());
        }
    }
    if (g_BtnTrigger & BTN_CANCEL) {
        camp_leave();
        return;
    }
    const int entry = camp_grid_hover();
    if (entry > 0 && (g_BtnTrigger & BTN_DECIDE)) {
        camp_se(0);
        // Deciding on a face makes it the selection and reloads its rows, so unconfirmed paid
        // increases are dropped.
        w->selected = entry;
        waza_row_build(entry, 0);
        camp_waza_page_draw(entry);
        waza_scroll_set();
        buttons_build();
        camp_money_draw();
        camp_help_hide();
        return;
    }
    // The hovered face takes the list's lit cell.
    if (camp_grid_hover_changed(entry, pg.hover_entry)) {
        // Pointing at a face previews it; leaving the grid passes -1 and returns to the selected
        // character. Both reload the rows.
        waza_row_build(entry > 0 ? entry : -1, 0);
        camp_waza_page_draw(0);
        buttons_build();
    }
    // Looked up after the step above, since that may have replaced the button group.
    const hit_data* b = pg.buttons ? hit_click_cur(pg.buttons) : nullptr;
    const int button = b ? int(b->hit_id) : -1;
    if (button != pg.hover_button) {
        if (button >= 0)
            camp_se(1);
        pg.hover_button = button;
        waza_button_hilite(button, b ? b->x : 0, b ? b->y : 0);
    }
    if (b && (g_BtnTrigger & BTN_DECIDE)) {
        waza_button(int(b->hit_id));
        return;
    }
    const hit_data* rb = w->row_group ? hit_click_cur(w->row_group) : nullptr;
    const int row_kind = rb ? int(rb->value[1]) : 0, row_at = rb ? int(rb->hit_id) : -1;
    // Minus and plus share the row id, so the kind is compared too; otherwise moving between them
    // would go unnoticed.
    if (row_at != pg.hover_row || row_kind != pg.hover_kind) {
        if (rb)
            camp_se(1);
        pg.hover_row = row_at;
        pg.hover_kind = row_kind;
        waza_row_hilite(row_kind, rb ? rb->x : 0, rb ? rb->y : 0, rb ? rb->w : 0, rb ? rb->h : 0);
    }
    // Uses the repeat word, so holding the button goes on stepping the value.
    if (rb && (g_BtnRepeat & BTN_DECIDE)) {
        const int row = int(rb->hit_id);
        const int kind = int(rb->value[1]);
        if (kind == 10) {
            waza_buy(row);
            return;
        }
        const int dir = kind == 1 ? -1 : 1;
        int moved = 0;
        // Paid rows change just their pending value here; rows 19..28 go through the job point
        // check and are written at once.
        if ((row >= 13 && row <= 18) || row >= 29)
            moved = para_row_step(row, dir);
        else if (row >= 19 && row <= 28)
            moved = para_alloc_step(row, dir);
        if (moved) {
            camp_se(4);
            redraw();
        }
    }
}

// Releases the page's buttons, job list, sprites and textures, then resets pg and the dialog state
// so that the next init starts clean. The pointers live in pg, so the reset has to come last.
void camp_waza_exit()
{
    camp_work_t* w = camp_work;
    free_group(pg.buttons);
    if (w)
        camp_group_free(w->job_group_h);
    for (auto& line : pg.money)
        for (spr_entry* s : line)
            spr_clear(s);
    tex_free(pg.pb_tex);
    waza_draw_free();
    menu_list.total = -1;
    menu_scroll_bar_set();
    waza_info_hide();
    chr_view_close_all();
    camp_grid_hide();
    pg = waza_page_t{};
    camp_waza_sub = 0;
}
