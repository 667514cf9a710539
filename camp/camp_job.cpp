// The jobs page.
#include "camp/camp_job.h"
#include "camp/camp_common.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/hit.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "camp/camp_cost.h"
#include "camp/camp_links.h"
#include "camp/camp_shell.h"
#include "flow/content.h"
#include "flow/gameflag_rec.h"
#include "flow/info.h"
#include "flow/job.h"
#include "flow/para2.h"
#include "flow/party_rec.h"
#include "flow/save.h"
#include "flow/waza_text.h"
#include "menus/detail_win.h"
#include "platform/input_words.h"

namespace {

// Builds the job list under its class tabs, shows the hovered job's figures and skills, and runs
// the steps that follow a decision on a row. All of this works on the one page state pg:
// camp_job_init fills it, camp_job_class_set rebuilds tabs and rows, and the panel and condition
// functions follow the hover. camp_job_main moves pg.step on by one stage a call, from the
// question through learning job skills to announcing unlocked jobs, and reads page input at
// ST_INPUT. Job states and levels come from save_rec, so the rows are rebuilt after steps that can
// change it. camp_job_exit must come before another init, which overwrites the pointers in pg.
const char* const job_names[CAMP_JOB_COUNT] = {
    "見習い剣士", "見習い魔導士", "見習い僧侶", "見習い盗賊", "見習い弓兵",
    "見習い騎手", "見習い商人", "見習い楽士", "見習い占い師", "見習い薬師",
    "剣士", "魔導士", "僧侶", "盗賊", "弓兵",
    "騎手", "商人", "楽士", "占い師", "薬師",
    "剣聖", "大魔導士", "大司教", "怪盗", "狙撃手",
    "竜騎士", "豪商", "吟遊詩人", "預言者", "錬金術師",
    "雀士", "雀豪", "雀聖", "雀王", "雀帝",
    "雀神", "雀仙", "航海士", "船長", "提督",
    "海賊", "測量士", "水先案内人", "クラス４Ａ", "クラス４Ｂ",
    "クラス４Ｃ", "クラス４Ｄ",
};

// Job ids run class by class without a gap: class 3 starts at 30 and has 7 jobs, so class 4 starts
// at 37 and ends at 47, CAMP_JOB_COUNT. These tables and job_names must change together.
constexpr int class_first[5] = {0, 10, 20, 30, 37};
constexpr int class_count[5] = {10, 10, 10, 7, 10};
// Column of a class's row plates in CID_JOB_ITA, 352 pixels apart. The last two are swapped in the
// art: class 3 reads from x 1408 and class 4 from x 1056.
constexpr int class_col[5] = {0, 1, 2, 4, 3};

constexpr int TAB_X = 24, TAB_Y = 74, TAB_W = 88, TAB_H = 38, TAB_STEP = 42;
// ROW_H is also the step between rows, so the ten rows of a full class end at 74 + 10 * 62 = 694,
// within the 720 lines of the page.
constexpr int ROW_X = 120, ROW_Y = 74, ROW_W = 336, ROW_H = 62;
constexpr int STAT_DIGITS = 6;

enum : int {
    // Must stay 0: a cleared job_page_t then starts out waiting for input.
    ST_INPUT = 0,
    ST_OPEN = 1,
    ST_POLL = 2,
    ST_LEARN = 3,
    ST_EX_NOTE = 20,
    ST_EX_WAIT = 21,
    ST_OPEN_CHK = 100,
    ST_OPEN_WAIT = 110,
    ST_DONE = 120,
};

// Sprites are made on first need, then hidden and set again rather than freed, so a null pointer
// just means not made yet. The row arrays have 12 slots, while a class fills 10 at most.
struct job_page_t {
    int step;
    int cls;
    int tab_count;
    // Class ids in tab order; they double as the hit ids of the tab group, so a clicked id can go
    // straight to camp_job_class_set.
    int tab[5];
    int job_count;
    int jobs[CAMP_JOB_CLASS_MAX];
    int row_state[CAMP_JOB_CLASS_MAX];
    int shown;
    int hover_tab, hover_job;
    int learned_before;
    hit_mas* tabs;
    hit_mas* rows;
    tex_slot* ita_tex;     // CID_JOB_ITA
    tex_slot* abi_tex;     // CID_ABI_JOB_A
    tex_slot* name_tex;    // CID_JOB_CHR_NAME
    tex_slot* waku_tex;    // CID_JOB_CHR_WAKU
    tex_slot* setu_tex;    // CID_JOB_SETU_WIN
    tex_slot* digit_tex;   // CID_CHRSEL_STAT_KAZ
    tex_slot* bg_tex;      // CID_MENU_BG_B / _BW
    spr_entry* bg;
    spr_entry* tab_spr[5];
    spr_entry* tab_cursor;
    spr_entry* row_spr[CAMP_JOB_CLASS_MAX];
    spr_entry* row_over[CAMP_JOB_CLASS_MAX];
    spr_entry* row_badge[CAMP_JOB_CLASS_MAX];
    spr_entry* row_pip[CAMP_JOB_CLASS_MAX][4];
    spr_entry* row_cursor;
    spr_entry* plate;
    spr_entry* star[16];
    spr_entry* frame;
    spr_entry* stat[5][STAT_DIGITS];
    spr_entry* stat_sign;
    spr_entry* cond_spr;
    rend_obj* cond_text;
    spr_entry* cond_text_spr;
    // The shown job's four skill groups: lists 1, 2, 3 and 5 of its work
    // record, each skill with its level.
    tex_slot* base_tex[5];  // CID_ABI_ITA_BASE_0..4
    tex_slot* icon_tex;     // CID_ICON_SKL48
    // Only the first skill_n[g] entries of skill_id[g] and skill_lv[g] count; those behind them
    // may be left from an earlier job.
    int skill_n[4];
    int skill_id[4][16];
    int skill_lv[4][16];
    spr_entry* skill_head[4];
    rend_obj* skill_text[4];
    spr_entry* skill_spr[4];
};
job_page_t pg;

constexpr int SKILL_X[4] = {527, 527, 902, 902};
constexpr int SKILL_Y[4] = {342, 608, 342, 530};
constexpr int SKILL_STEP = 78, SKILL_W = 512, SKILL_H = 80, SKILL_TEX_H = 512;

bool job_ok(int job) { return job >= 0 && job < CAMP_JOB_COUNT; }
// Answers 0, the same as a locked job, for a bad id or without a save record, so callers need no
// check of their own.
int job_state(int job) { return save_rec && job_ok(job) ? int(save_rec->job_state[job]) : 0; }
int job_level(int job) { return save_rec && job_ok(job) ? int(save_rec->job_level[job]) : 0; }

int place_in_class(int job)
{
    // The place picks the job's plate in its art column: job 33 is in class 3, which starts at 30,
    // so it uses place 3. A job without a class falls back to place 0.
    const int c = job_class_get(job);
    return c < 0 ? 0 : job - class_first[c];
}

// A column of rows of one size, step pixels apart.
hit_mas* column_group(int n, const int* ids, int x, int y0, int w, int h, int step)
{
    // The clamp keeps the four fixed arrays below from being overrun.
    n = n < 0 ? 0 : n > CAMP_JOB_CLASS_MAX ? CAMP_JOB_CLASS_MAX : n;
    int xs[CAMP_JOB_CLASS_MAX], ys[CAMP_JOB_CLASS_MAX], ws[CAMP_JOB_CLASS_MAX], hs[CAMP_JOB_CLASS_MAX];
    for (int i = 0; i < n; ++i) {
        xs[i] = x;
        ys[i] = y0 + step * i;
        ws[i] = w;
        hs[i] = h;
    }
    return camp_column_group(n, "SMS", ids, xs, ys, ws, hs);
}

void money_and_rows()
{
    // Setting the class already shown rebuilds its rows from the save record, which is how changed
    // levels and states reach the screen.
    camp_job_class_set(pg.cls);
    camp_money_draw();
}

}  // namespace

const char* camp_job_name_get(int job) { return job_ok(job) ? job_names[job] : ""; }

int camp_job_class_list(int cls, int* out)
{
    if (cls < 0 || cls > 4) {
        out[0] = -1;
        return 0;
    }
    // With the end mark, out needs one entry more than the class has jobs, 11 for the largest.
    const int n = class_count[cls];
    for (int i = 0; i < n; ++i)
        out[i] = class_first[cls] + i;
    out[n] = -1;
    return n;
}

int camp_job_tabs(int hero_job, int* out)
{
    int n = 0;
    for (int c = 0; c < 3; ++c)
        out[n++] = c;
    // Classes 0 to 2 are already listed, so a hero there adds nothing. Job 33 gives tabs 0, 1, 2,
    // 3; job 40 gives 0, 1, 2, 4. At most four entries are written.
    const int hc = job_class_get(hero_job);
    if (hc >= 3)
        out[n++] = hc;
    return n;
}

void camp_job_cond_text(int job, char* out, int cap)
{
    if (cap <= 0)
        return;
    // Emptied before the checks, so the early return leaves a valid empty text, which
    // camp_job_cond_set takes as nothing to show.
    out[0] = 0;
    if (!job_ok(job) || job_state(job) != 0)
        return;
    std::string s;
    // These six jobs unlock by a count that grows by 2 a job: job 4 asks for 2 * (4 - 3) = 2, job
    // 9 for 12. Other jobs name the two jobs to master, and stay without text if their row or
    // either id is missing.
    if (job >= 4 && job <= 9) {
        char n[16] = "";
        fullwidth_num_cat(n, 2 * (job - 3), 0);
        s = std::string("　") + "キャラを" + n + "人を倒す";
    } else if (const job_row* r = job_row_get(job); r && job_ok(r->need_a) && job_ok(r->need_b)) {
        s = std::string("　") + job_names[r->need_a] + "と" + job_names[r->need_b] + "をマスターする";
    }
    sjis_copy(out, s.c_str(), cap);
}

int camp_job_row_state(int job)
{
    // The lock is tested before the level, so a locked job reads as locked whatever level is
    // stored for it.
    if (job_state(job) == 0)
        return 0;
    return job_level(job) >= job_master_lv(job) ? 2 : 1;
}

int camp_job_row_pips(int job, int* filled)
{
    // The pip count is the mastery level itself; the filled part is held within 0 and that count,
    // so a level past mastery cannot fill more pips than there are.
    const int m = job_master_lv(job);
    const int l = job_level(job);
    *filled = l < 0 ? 0 : l > m ? m : l;
    return m;
}

int camp_job_step() { return pg.step; }
int camp_job_class() { return pg.cls; }
int camp_job_tab_count() { return pg.tab_count; }
hit_mas* camp_job_tab_group() { return pg.tabs; }
hit_mas* camp_job_row_group() { return pg.rows; }

void camp_job_class_set(int cls)
{
    // An unknown class falls back to class 0 rather than leaving the page without rows.
    if (cls < 0 || cls > 4)
        cls = 0;
    pg.cls = cls;
    // The old groups are released before their pointers are replaced by the new ones.
    camp_group_free(pg.tabs);
    camp_group_free(pg.rows);
    pg.tabs = column_group(pg.tab_count, pg.tab, TAB_X, TAB_Y, TAB_W, TAB_H, TAB_STEP);
    for (int k = 0; k < 5; ++k) {
        if (k >= pg.tab_count) {
            menu_hide(pg.tab_spr[k]);
            continue;
        }
        if (spr_entry* s = camp_spr_ensure(pg.tab_spr[k])) {
            // The tab art has the plain look at x 0 and the chosen look at x 96, with one line of
            // 48 pixels per class.
            spr_set(s, pg.abi_tex, TAB_X, TAB_Y + TAB_STEP * k, pg.tab[k] == cls ? 96 : 0, 48 * pg.tab[k], TAB_W,
                    TAB_H, 12);
            s->visible = 1;
        }
    }
    // One entry longer than the class maximum, to leave room for the end mark.
    int list[CAMP_JOB_CLASS_MAX + 1];
    pg.job_count = camp_job_class_list(cls, list);
    for (int i = 0; i < pg.job_count; ++i)
        pg.jobs[i] = list[i];
    pg.rows = column_group(pg.job_count, pg.jobs, ROW_X, ROW_Y, ROW_W, ROW_H, ROW_H);
    for (int i = 0; i < CAMP_JOB_CLASS_MAX; ++i) {
        if (i >= pg.job_count) {
            menu_hide(pg.row_spr[i]);
            menu_hide(pg.row_over[i]);
            menu_hide(pg.row_badge[i]);
            for (spr_entry* p : pg.row_pip[i])
                menu_hide(p);
            continue;
        }
        const int job = pg.jobs[i], y = ROW_Y + ROW_H * i;
        const int state = camp_job_row_state(job);
        pg.row_state[i] = state;
        if (spr_entry* s = camp_spr_ensure(pg.row_spr[i])) {
            spr_set(s, pg.ita_tex, ROW_X, y, 352 * class_col[cls], 72 * place_in_class(job), ROW_W, ROW_H, 12);
            s->visible = 1;
        }
        // The slots still hold what the previous class or state showed, so all extras are hidden
        // before those for this state are set. Without this an old badge could stay on a locked
        // row.
        menu_hide(pg.row_over[i]);
        menu_hide(pg.row_badge[i]);
        for (spr_entry* p : pg.row_pip[i])
            menu_hide(p);
        if (state == 0) {
            if (spr_entry* s = camp_spr_ensure(pg.row_over[i])) {
                // A locked row keeps its plate on layer 12 and gets this cover on layer 13 above
                // it.
                spr_set(s, pg.ita_tex, ROW_X, y, 0, 792, ROW_W, ROW_H, 13);
                s->visible = 1;
            }
        } else if (state == 2) {
            if (spr_entry* s = camp_spr_ensure(pg.row_badge[i])) {
                spr_set(s, pg.abi_tex, 348, y + 4, 192, 95, 96, 60, 13);
                s->visible = 1;
            }
        } else {
            if (spr_entry* s = camp_spr_ensure(pg.row_badge[i])) {
                spr_set(s, pg.abi_tex, 348, y + 4, 192, 0, 96, 29, 13);
                s->visible = 1;
            }
            int filled = 0;
            const int m = camp_job_row_pips(job, &filled);
            for (int p = 0; p < m && p < 4; ++p)
                if (spr_entry* s = camp_spr_ensure(pg.row_pip[i][p])) {
                    // The pips are centred on x 396, the middle of the 96-wide badge at 348. With
                    // 3 pips they start at 396 - 24 = 372 and follow at 388 and 404.
                    spr_set(s, pg.abi_tex, 396 - 8 * m + 16 * p, y + 36, p < filled ? 216 : 192, 64, 16, 16, 13);
                    s->visible = 1;
                }
        }
    }
    menu_hide(pg.row_cursor);
    menu_hide(pg.tab_cursor);
    // The remembered hovers belonged to the groups just freed; -1 makes the next hover count as
    // new.
    pg.hover_tab = pg.hover_job = -1;
}

bool camp_job_buy_chk(int job)
{
    if (!job_ok(job) || job_state(job) == 0 || job_level(job) >= job_master_lv(job))
        return false;
    // The question opened at ST_OPEN is given no job, so the choice has to be stored here before
    // that step runs.
    if (camp_work)
        camp_work->job_group = job;
    return true;
}

void camp_job_skill_draw_cb(rend_obj* o)
{
    if (!camp_text_clear(o))
        return;
    // One callback serves all four groups, so the group is found by comparing the object drawn
    // with pg.skill_text. An object that matches none draws nothing.
    int g = 0;
    while (g < 4 && pg.skill_text[g] != o)
        ++g;
    if (g == 4)
        return;
    const camp_text_style name_style{20, 12, 14, 75};
    const camp_text_style desc_style{19, 11, 13, 66, 220, 220, 220, 255};
    const camp_text_style note_style{24, 10, 12, 62, 220, 220, 220, 255};
    for (int i = 0; i < pg.skill_n[g]; ++i) {
        const int id = pg.skill_id[g][i];
        // Held within 0 and PARA2_LEVELS - 1 because it indexes m.lv below.
        const int lv = pg.skill_lv[g][i] < 0 ? 0 : pg.skill_lv[g][i] >= PARA2_LEVELS ? PARA2_LEVELS - 1 : pg.skill_lv[g][i];
        const para2_waza& m = para2_waza_get(id);
        const int y = SKILL_STEP * i;
        const int kind = m.kind;
        // Picks one of the five CID_ABI_ITA_BASE textures by skill kind: 12 and 13 take frame 1, 7
        // takes 2, 8 takes 3, 9 and 11 take 4, and other kinds take 0.
        const int frame = kind == 12 || kind == 13 ? 1 : kind == 7 ? 2 : kind == 8 ? 3 : kind == 9 || kind == 11 ? 4 : 0;
        spr_entry s{};
        spr_reset(&s);
        s.visible = 1;
        if (pg.base_tex[frame]) {
            spr_set(&s, pg.base_tex[frame], 0, y, 0, 0, 48, 48, 0);
            spr_draw(&s);
        }
        if (pg.icon_tex) {
            // The icon sheet is ten icons wide: icon 23 is at x 48 * 3 = 144, y 48 * 2 = 96. A
            // negative number uses icon 0.
            const int n = m.icon_no < 0 ? 0 : m.icon_no;
            spr_set(&s, pg.icon_tex, 13, y + 11, 48 * (n % 10), 48 * (n / 10), 48, 48, 0);
            spr_draw(&s);
        }
        camp_text_run(o, m.name, 70, y + 7, name_style);
        const char* desc = waza_setu_text(id, lv);
        // The length is in bytes, so with two bytes a character this means more than 38 full-width
        // characters.
        const bool long_desc = std::strlen(desc) > 76;
        camp_text_run(o, desc, 70, y + 25, desc_style);
        // A note of the bottom line: its label, "：" 10 dots a label
        // character on (less 2), and 6 dots further the value in full-width
        // digits with its unit.
        auto note = [&](const char* label, int x, int value, const char* unit) {
            // For a four-character label at x 70 the colon goes to 70 + 40 - 2 = 108 and the
            // digits start at 114.
            const int colon = x + 10 * int(std::strlen(label) / 2) - 2;
            camp_text_run(o, label, x, y + 54, note_style);
            camp_text_run(o, "：", colon, y + 54, note_style);
            char line[64] = "";
            fullwidth_num_cat(line, value, 0);
            std::strncat(line, unit, sizeof line - std::strlen(line) - 1);
            camp_text_run(o, line, colon + 6, y + 54, note_style);
        };
        const int interval = m.lv[lv].interval;
        if (interval != 0)
            note("使用間隔", 70, interval, "ターン");
        // The rise shown is worked out from the level index, not read from the skill: index 0
        // shows 5 and index 4 shows 9.
        if (waza_class_get(id) == 1)
            note("奥義上昇値", long_desc ? 167 : interval != 0 ? 114 : 70, lv + 5, "％");
        if (const int turns = waza_turn_get(id, lv); turns != 0)
            note("効果時間", 167, turns, "ターン");
    }
}

namespace {

// The four skill groups of a work record (or none): each group's header and
// its panels.
void skill_groups_set(const chr_rec* work)
{
    // With no record the counts stay 0, so the loop below takes the empty path for each group and
    // hides it; that is how the panel is cleared.
    const int32_t* lists[4] = {nullptr, nullptr, nullptr, nullptr};
    int counts[4] = {};
    if (work) {
        // Each cap bounds how far a list is read, and 16 is also the size of the skill arrays in
        // pg. List 4 is passed over, so group 3 pairs list5 with list_cnt[4].
        lists[0] = work->list1, counts[0] = std::min(work->list_cnt[0], 16);
        lists[1] = work->list2, counts[1] = std::min(work->list_cnt[1], 4);
        lists[2] = work->list3, counts[2] = std::min(work->list_cnt[2], 6);
        lists[3] = work->list5, counts[3] = std::min(work->list_cnt[4], 4);
    }
    for (int g = 0; g < 4; ++g) {
        int& n = pg.skill_n[g];
        n = 0;
        for (int i = 0; i < counts[g]; ++i) {
            const int id = lists[g][i];
            // Entries that are no known skill are skipped and the rest closed up, so the panels
            // have no holes. The range test has to precede the waza_lv lookup, which uses id as
            // its index.
            if (id < 1 || id >= CHR_WAZA_MAX || !para2_waza_has(id))
                continue;
            pg.skill_id[g][n] = id;
            pg.skill_lv[g][n] = work->waza_lv[id];
            ++n;
        }
        if (n == 0) {
            menu_hide(pg.skill_head[g]);
            menu_hide(pg.skill_spr[g]);
            continue;
        }
        if (spr_entry* s = camp_spr_ensure(pg.skill_head[g])) {
            spr_set(s, pg.abi_tex, SKILL_X[g] + 28, SKILL_Y[g] - 22, 0, 32 * (g + 9), 256, 24, 13);
            s->visible = 1;
        }
        // The text object is made once for a group and kept until camp_job_exit; later jobs redraw
        // into it.
        if (!pg.skill_text[g]) {
            pg.skill_text[g] = rend_new(SKILL_W, SKILL_TEX_H, "r_job_skill");
            if (pg.skill_text[g])
                pg.skill_text[g]->draw_cb = camp_job_skill_draw_cb;
        }
        if (!pg.skill_text[g])
            continue;
        // The callback reads the lists from pg, so the object is marked for redraw after they have
        // been filled.
        pg.skill_text[g]->dirty = 1;
        const int h = std::min({SKILL_STEP * (n - 1) + SKILL_H, SKILL_TEX_H, 720 - SKILL_Y[g]});
        if (spr_entry* s = camp_spr_ensure(pg.skill_spr[g])) {
            spr_set(s, pg.skill_text[g]->slot, SKILL_X[g], SKILL_Y[g], 0, 0, SKILL_W, h, 14);
            s->visible = 1;
        }
    }
}

}  // namespace

void camp_job_panel_set(int job)
{
    pg.shown = job;
    if (!job_ok(job)) {
        menu_hide(pg.plate);
        menu_hide(pg.frame);
        menu_hide(pg.stat_sign);
        for (spr_entry* s : pg.star)
            menu_hide(s);
        for (auto& row : pg.stat)
            for (spr_entry* s : row)
                menu_hide(s);
        skill_groups_set(nullptr);
        return;
    }
    static chr_rec work;
    // The record is static and keeps the last job's figures, so it is cleared before job_para_calc
    // fills it.
    std::memset(&work, 0, sizeof work);
    const int level = job_level(job);
    job_para_calc(&work, job, level);
    const int stars = level < 0 ? 0 : level > 16 ? 16 : level;
    const int name_w = 22 * int(std::strlen(job_names[job]) / 2);
    // Centres name and stars together on x 1044. A two-character name is 44 wide and three stars
    // 72, so the name starts at 1044 - 58 = 986 and the stars at 1030.
    const int x0 = 1044 - (name_w + 24 * stars) / 2;
    if (spr_entry* s = camp_spr_ensure(pg.plate)) {
        spr_set(s, pg.name_tex, x0, 90, 0, 32 * job, 191, 24, 13);
        s->visible = 1;
    }
    for (int i = 0; i < 16; ++i) {
        if (i >= stars) {
            menu_hide(pg.star[i]);
            continue;
        }
        if (spr_entry* s = camp_spr_ensure(pg.star[i])) {
            spr_set(s, camp_work ? camp_work->kizuna_tex : nullptr, x0 + name_w + 24 * i, 89, 0, 0, 26, 26, 13);
            s->visible = 1;
        }
    }
    if (spr_entry* s = camp_spr_ensure(pg.frame)) {
        spr_set(s, pg.waku_tex, 504, 62, 0, 0, 512, 80, 12);
        s->visible = 1;
    }
    for (int r = 0; r < 5; ++r) {
        for (spr_entry*& s : pg.stat[r])
            camp_spr_ensure(s);
        const int v = work.base[r];
        // A negative figure is shown as 0.
        int64_t n = v < 0 ? 0 : v;
        for (int d = 0; d < STAT_DIGITS; ++d) {
            spr_entry* s = pg.stat[r][d];
            if (!s)
                continue;
            // Digits run from the ones leftwards and stop once the rest is 0. 305 shows three
            // digits, inner zero included, and 0 still shows one because the ones place is exempt.
            if (d > 0 && n == 0) {
                s->visible = 0;
                continue;
            }
            spr_set(s, pg.digit_tex, 1127 - 14 * d, 147 + 30 * r, 0, 24 * int(n % 10), 12, 16, 13);
            s->visible = 1;
            n /= 10;
        }
    }
    if (spr_entry* s = camp_spr_ensure(pg.stat_sign)) {
        spr_set(s, pg.abi_tex, 1141, 144, 288, 0, 20, 24, 13);
        s->visible = 1;
    }
    skill_groups_set(&work);
}

void camp_job_cond_set(int job)
{
    char text[256];
    camp_job_cond_text(job, text, sizeof text);
    // No text means nothing to unlock, so window and text are both hidden; a negative id from an
    // empty hover ends here too.
    if (!text[0]) {
        menu_hide(pg.cond_spr);
        menu_hide(pg.cond_text_spr);
        return;
    }
    if (spr_entry* s = camp_spr_ensure(pg.cond_spr)) {
        spr_set(s, pg.setu_tex, 541, 247, 0, 0, 820, 64, 14);
        s->visible = 1;
    }
    if (pg.cond_text) {
        rend_text_set(pg.cond_text, vg_font20, 12, 12, 12, 20, 41, text);
        pg.cond_text->dirty = 1;
        if (spr_entry* s = camp_spr_ensure(pg.cond_text_spr)) {
            spr_set(s, pg.cond_text->slot, 541, 247, 0, 0, 820, 64, 15);
            s->visible = 1;
        }
    }
}

void camp_job_init()
{
    camp_work_t* w = camp_work;
    if (!w || !save_rec)
        return;
    // Drops the pointers without freeing what they point at, so the previous visit must have gone
    // through camp_job_exit.
    pg = job_page_t{};
    pg.hover_tab = pg.hover_job = -1;
    const party_rec* p = camp_party_cur();
    // The hero's job is read as dword 33 of the party row. A missing row or a job outside 0..46
    // counts as job 0, so the calls below get a valid id.
    int hero_job = p ? int(reinterpret_cast<const int32_t*>(p)[33]) : 0;
    if (hero_job < 0 || hero_job >= CAMP_JOB_COUNT)
        hero_job = 0;
    pg.tab_count = camp_job_tabs(hero_job, pg.tab);
    pg.cls = job_class_get(hero_job);
    // The textures are loaded before the calls at the end, which hand these slots to their
    // sprites.
    pg.ita_tex = tex_load("CID_JOB_ITA");
    pg.abi_tex = tex_load("CID_ABI_JOB_A");
    pg.name_tex = tex_load("CID_JOB_CHR_NAME");
    pg.waku_tex = tex_load("CID_JOB_CHR_WAKU");
    pg.setu_tex = tex_load("CID_JOB_SETU_WIN");
    pg.digit_tex = tex_load("CID_CHRSEL_STAT_KAZ");
    pg.bg_tex = tex_load(camp_wide ? "CID_MENU_BG_BW" : "CID_MENU_BG_B");
    for (int k = 0; k < 5; ++k) {
        char label[32];
        std::snprintf(label, sizeof label, "CID_ABI_ITA_BASE_%d", k);
        pg.base_tex[k] = tex_load(label);
    }
    pg.icon_tex = tex_load("CID_ICON_SKL48");
    if (spr_entry* s = camp_spr_ensure(pg.bg)) {
        spr_set(s, pg.bg_tex, 0, 0, 0, 0, 1280, 720, 2);
        s->visible = 1;
    }
    // Has to exist before camp_job_cond_set, which shows the window without any text if it is
    // null.
    pg.cond_text = rend_new(1024, 64, "r_job");
    camp_job_class_set(pg.cls);
    camp_job_panel_set(hero_job);
    camp_money_draw();
    camp_job_cond_set(hero_job);
}

void camp_job_main()
{
    camp_work_t* w = camp_work;
    if (!w || !save_rec)
        return;
    // Each of these steps returns, so buttons and hover further down are left alone while a
    // question or message is up.
    switch (pg.step) {
    case ST_OPEN:
        camp_cost_open(4);
        pg.step = ST_POLL;
        return;
    case ST_POLL:
        // The question changes nothing whatever the answer.
        if (camp_cost_poll() != 0)
            pg.step = ST_LEARN;
        return;
    case ST_LEARN:
        money_and_rows();
        // The count is taken before learning, so the next lines can tell the very first skills (0
        // before, more after) from later ones. Only that first time gets the extra message.
        pg.learned_before = int(save_rec->job_waza_cnt);
        job_waza_learn_all();
        pg.step = pg.learned_before == 0 && save_rec->job_waza_cnt != 0 ? ST_EX_NOTE : ST_OPEN_CHK;
        return;
    case ST_EX_NOTE:
        info_init();
        info_mes_set("ＥＸアビリティが装備可能になりました！");
        pg.step = ST_EX_WAIT;
        return;
    case ST_EX_WAIT:
    // Both waits go on to ST_OPEN_CHK, so after each announced job the check runs again until it
    // finds no further one.
    case ST_OPEN_WAIT:
        if (g_BtnTrigger & BTN_DECIDE) {
            camp_se(0);
            info_mes_off();
            pg.step = ST_OPEN_CHK;
        }
        return;
    case ST_OPEN_CHK: {
        const int job = job_open_chk();
        if (!job_ok(job)) {
            pg.step = ST_DONE;
            return;
        }
        info_init();
        const std::string text = std::string(job_class_name(job)) + "の" + job_names[job] + "が使用可能になりました！";
        info_mes_set(text.c_str());
        // Any state other than 0 counts as unlocked for the rows. It is written here, before the
        // player confirms the message.
        save_rec->job_state[job] = 2;
        camp_se(30);
        pg.step = ST_OPEN_WAIT;
        return;
    }
    case ST_DONE:
        // The rows are built again because the announcements may have unlocked jobs of the class
        // on screen.
        info_exit();
        money_and_rows();
        pg.step = ST_INPUT;
        return;
    default:
        break;
    }
    if (g_BtnTrigger & BTN_CANCEL) {
        camp_leave();
        return;
    }
    // Both hovers are read before anything is rebuilt; after a tab click the function returns, as
    // this job id belongs to the old rows.
    const int tab = camp_hover_id(pg.tabs);
    const int job = camp_hover_id(pg.rows);
    if ((g_BtnTrigger & BTN_DECIDE) && tab >= 0) {
        camp_se(0);
        camp_job_class_set(tab);
        return;
    }
    camp_hover_cursor(pg.tabs, pg.hover_tab, pg.tab_cursor, pg.abi_tex, 0, 240, TAB_W, TAB_H, 14);
    if ((g_BtnTrigger & BTN_DECIDE) && job >= 0) {
        // A successful check has stored the job, so the question can open on the next call. A
        // locked or mastered job just gets the other sound.
        if (camp_job_buy_chk(job)) {
            camp_se(0);
            pg.step = ST_OPEN;
        } else {
            camp_se(2);
        }
        return;
    }
    // The condition and panel are redone when the hover call reports true, which saves
    // recalculating the job on the other calls. Off the rows the id is negative, and both hide
    // what they show.
    if (camp_hover_cursor(pg.rows, pg.hover_job, pg.row_cursor, pg.ita_tex, 0, 720, ROW_W, ROW_H, 14)) {
        camp_job_cond_set(job);
        camp_job_panel_set(job);
    }
}

void camp_job_exit()
{
    camp_cost_close();
    info_exit();
    camp_group_free(pg.tabs);
    camp_group_free(pg.rows);
    // Sprites are cleared before the textures they were set to are freed further down.
    spr_clear(pg.bg);
    for (spr_entry* s : pg.tab_spr)
        spr_clear(s);
    spr_clear(pg.tab_cursor);
    for (int i = 0; i < CAMP_JOB_CLASS_MAX; ++i) {
        spr_clear(pg.row_spr[i]);
        spr_clear(pg.row_over[i]);
        spr_clear(pg.row_badge[i]);
        for (spr_entry* s : pg.row_pip[i])
            spr_clear(s);
    }
    spr_clear(pg.row_cursor);
    spr_clear(pg.plate);
    for (spr_entry* s : pg.star)
        spr_clear(s);
    spr_clear(pg.frame);
    for (auto& row : pg.stat)
        for (spr_entry* s : row)
            spr_clear(s);
    spr_clear(pg.stat_sign);
    spr_clear(pg.cond_spr);
    spr_clear(pg.cond_text_spr);
    if (pg.cond_text)
        pg.cond_text->release = 2;
    for (int g = 0; g < 4; ++g) {
        spr_clear(pg.skill_head[g]);
        spr_clear(pg.skill_spr[g]);
        if (pg.skill_text[g]) {
            // The object is only marked for release here, so the callback is detached first; it
            // must not draw from pg once that is cleared.
            pg.skill_text[g]->draw_cb = nullptr;
            pg.skill_text[g]->release = 2;
        }
    }
    for (tex_slot* t : {pg.ita_tex, pg.abi_tex, pg.name_tex, pg.waku_tex, pg.setu_tex, pg.digit_tex, pg.bg_tex})
        tex_free(t);
    for (tex_slot* t : pg.base_tex)
        tex_free(t);
    tex_free(pg.icon_tex);
    // Clears all pointers, so nothing freed above can be reached through pg afterwards.
    pg = job_page_t{};
    chr_view_close_all();
}
