// The strengthening page.
#include "camp/camp_mj.h"

#include "app/spr.h"
#include "app/tex.h"
#include "camp/camp_common.h"
#include "camp/camp_cost.h"
#include "camp/camp_links.h"
#include "camp/camp_pages.h"
#include "camp/camp_sheet.h"
#include "camp/camp_shell.h"
#include "flow/chr_make.h"
#include "flow/chr_prog.h"
#include "flow/hensei.h"
#include "flow/save.h"
#include "menus/detail_win.h"
#include "platform/input_words.h"

namespace {

// Lets the player raise seven stats of the chosen character with points, previewing the result and
// the price before paying. The levels being edited are in camp_work->rows as a current and a
// pending part, and pg holds the figures and sprites. Clicks change the pending part,
// camp_mj_row_set recalculates and redraws, camp_mj_cost_chk stores the price and starts the
// question, and camp_mj_apply writes levels and points to the record. Choosing a character starts
// the pending levels again from 0, and camp_mj_row_set has to follow to show them.
constexpr int CMD_CONFIRM = 16, CMD_CLEAR = 17;
// Kind of each stat row, which is also its hit id and its line in the label art. Rows 3 and 4 hold
// kinds 8 and 7, out of order, so a kind must go through camp_mj_stat and never by subtracting 4.
constexpr int kinds[CAMP_MJ_STATS] = {4, 5, 6, 8, 7, 9, 10};
const char* const help_text[CAMP_MJ_STATS] = {"点数", "ハイパイ", "テンパイ", "リーチ１発", "ツモアガリ", "最大ＳＰ", "チャージ力"};
constexpr int PM_X = 828, PM_MID = 846, PM_END = 864;
constexpr int DIGITS = 8;

struct mj_page_t {
    int step;
    int before[CAMP_MJ_STATS];
    int after[CAMP_MJ_STATS];
    spr_entry* label[CAMP_MJ_STATS];
    // Second index 0 is the figure as it stands, 1 the figure with the pending levels.
    spr_entry* value[CAMP_MJ_STATS][2][DIGITS];
    spr_entry* arrow[CAMP_MJ_STATS];
    spr_entry* pm[CAMP_MJ_STATS];
    spr_entry* ex;
    spr_entry* money[3][DIGITS];
    tex_slot* ex_tex;   // CID_CHRSEL_STAT_COM_WAZA_EX
    tex_slot* pb_tex;   // CID_ABI_NAKAMA_PB (digits)
};
mj_page_t pg;

// Reads camp_work unchecked, so callers test it first; a non-null chosen_rec() also proves it is
// there.
camp_rows_t& model() { return camp_work->rows; }
chr_rec* chosen_rec() { return camp_work ? chr_rec_get(camp_work->chosen) : nullptr; }

// The record's figures as they stand and, recomputed, with every stat at
// its current plus pending level; the record itself is put back.
void values_calc()
{
    chr_rec* rec = chosen_rec();
    for (int s = 0; s < CAMP_MJ_STATS; ++s)
        pg.before[s] = pg.after[s] = 0;
    if (!rec)
        return;
    // The calculation works on the live record, so the whole of it is saved here and put back at
    // the end. Otherwise the preview would stay in the record unpaid.
    static chr_rec keep;
    keep = *rec;
    for (int s = 0; s < CAMP_MJ_STATS; ++s)
        pg.before[s] = rec->job_stat[s];
    const camp_rows_t& m = model();
    for (int s = 0; s < CAMP_MJ_STATS; ++s)
        rec->mj_up_lv[s] = m.cur[s] + m.pend[s];
    chr_rec_calc(rec);
    for (int s = 0; s < CAMP_MJ_STATS; ++s)
        pg.after[s] = rec->job_stat[s];
    *rec = keep;
}

// need = price of the raised levels - price of the record's.
int need_calc()
{
    const chr_rec* rec = chosen_rec();
    if (!rec)
        return 0;
    // Priced on a copy, so the record is not touched. If its levels cost 300 in all and the raised
    // ones 450, the need is 150; with nothing pending it is 0.
    static chr_rec copy;
    copy = *rec;
    const camp_rows_t& m = model();
    for (int s = 0; s < CAMP_MJ_STATS; ++s)
        copy.mj_up_lv[s] = m.cur[s] + m.pend[s];
    return mj_up_total(&copy) - mj_up_total(rec);
}

void money_draw()
{
    const chr_rec* rec = chosen_rec();
    const int have = rec ? rec->pt : 0, need = need_calc();
    // The third amount is what would be left, and is negative when the points do not cover the
    // need.
    const int amounts[3] = {have, need, have - need};
    for (int k = 0; k < 3; ++k) {
        for (spr_entry*& s : pg.money[k])
            camp_spr_ensure(s);
        camp_amount_draw(pg.money[k], DIGITS, pg.pb_tex, amounts[k], 1044, 14 + 20 * k, 0, 128, 16, 24, 16);
    }
}

}  // namespace

int camp_mj_kind(int s) { return s >= 0 && s < CAMP_MJ_STATS ? kinds[s] : -1; }

int camp_mj_stat(int kind)
{
    // The reverse of camp_mj_kind: kind 8 gives row 3, and an unknown kind gives -1.
    for (int s = 0; s < CAMP_MJ_STATS; ++s)
        if (kinds[s] == kind)
            return s;
    return -1;
}

int camp_mj_before(int s) { return s >= 0 && s < CAMP_MJ_STATS ? pg.before[s] : 0; }
int camp_mj_after(int s) { return s >= 0 && s < CAMP_MJ_STATS ? pg.after[s] : 0; }
int camp_mj_step() { return pg.step; }

int camp_mj_pm_get(int x)
{
    // The ends are exclusive: x 845 is still minus, 846 is plus, and 864 is neither.
    if (x >= PM_X && x < PM_MID)
        return -1;
    if (x >= PM_MID && x < PM_END)
        return 1;
    return 0;
}

void camp_mj_chr_set(int chr_id)
{
    camp_work_t* w = camp_work;
    if (!w)
        return;
    w->chosen = chr_id;
    w->selected = chr_id;
    camp_grid_mark(chr_id);
    camp_rows_t& m = model();
    // Drops pending levels of the character shown before, so they cannot be paid for by the new
    // one.
    m = camp_rows_t{};
    const chr_rec* rec = chosen_rec();
    m.count = CAMP_MJ_STATS;
    for (int s = 0; s < CAMP_MJ_STATS; ++s) {
        m.id[s] = kinds[s];
        m.para[s] = s;
        m.cur[s] = rec ? rec->mj_up_lv[s] : 0;
        m.pend[s] = 0;
        // All stats share the record's cap_lv. Without a record the limit is 0, so no level can be
        // added.
        m.max[s] = rec ? rec->cap_lv : 0;
    }
    camp_chr_view();
}

void camp_mj_row_set()
{
    // Has to come first, since the figures drawn below are read from pg.before and pg.after.
    values_calc();
    const camp_rows_t& m = model();
    for (int k = 0; k < CAMP_MJ_STATS; ++k) {
        const int x = CAMP_SHEET_ROW_X, y = CAMP_SHEET_ROW_Y + CAMP_SHEET_ROW_H * k;
        if (spr_entry* s = camp_spr_ensure(pg.label[k])) {
            spr_set(s, camp_sheet.com_tex, x, y, 0, 20 * kinds[k], 116, 19, 12);
            s->visible = 1;
        }
        for (int half = 0; half < 2; ++half) {
            const int v = half ? pg.after[k] : pg.before[k];
            const int ones = (half ? x + 296 : x + 172) - 12;
            for (spr_entry*& s : pg.value[k][half])
                camp_spr_ensure(s);
            camp_digits_v(pg.value[k][half], DIGITS, camp_sheet.kaz_tex, v < 0 ? 0 : v, ones, y, 0, 24, 12, 20, 12,
                          13);
        }
        if (spr_entry* s = camp_spr_ensure(pg.arrow[k])) {
            spr_set(s, camp_sheet.com_tex, x + 204, y, 120, 0, 20, 20, 13);
            s->visible = 1;
        }
        if (spr_entry* s = camp_spr_ensure(pg.pm[k])) {
            spr_set(s, camp_sheet.com_tex, x + 324, y, 140, 0, 36, 20, 13);
            s->visible = 1;
        }
        camp_sheet_pips(k, x + 368, y, m.cur[k], m.pend[k], m.max[k]);
    }
    camp_sheet_pips_hide_from(CAMP_MJ_STATS);
    money_draw();
}

int camp_mj_pending_add(int kind, int delta)
{
    const int s = camp_mj_stat(kind);
    if (s < 0 || !camp_work)
        return 0;
    camp_rows_t& m = model();
    const int cur = m.cur[s] < 0 ? 0 : m.cur[s];
    // With current level 3 and limit 5, two raises are accepted and a third answers 0. Lowering
    // takes back pending levels only, never those already paid for.
    if (delta > 0 && cur + m.pend[s] < m.max[s]) {
        ++m.pend[s];
        return 1;
    }
    if (delta < 0 && m.pend[s] > 0) {
        --m.pend[s];
        return 1;
    }
    return 0;
}

bool camp_mj_cost_chk()
{
    const chr_rec* rec = chosen_rec();
    const int need = need_calc();
    if (!rec || need == 0) {
        camp_se(2);
        return false;
    }
    // These three amounts outlive the call: camp_mj_apply takes cost[2] as the new points, so it
    // must follow a successful check with the pending levels unchanged.
    camp_work->cost[0] = rec->pt;
    camp_work->cost[1] = need;
    camp_work->cost[2] = rec->pt - need;
    if (camp_work->cost[2] < 0) {
        camp_se(2);
        return false;
    }
    camp_se(0);
    pg.step = 1;
    return true;
}

void camp_mj_apply()
{
    chr_rec* rec = chosen_rec();
    if (!rec || !camp_work)
        return;
    camp_rows_t& m = model();
    for (int s = 0; s < CAMP_MJ_STATS; ++s) {
        const int cur = m.cur[s] < 0 ? 0 : m.cur[s];
        // Rows without pending levels leave the record's level alone. Clearing pend afterwards
        // keeps a second call from adding the same levels again.
        if (m.pend[s] > 0) {
            m.cur[s] = cur + m.pend[s];
            rec->mj_up_lv[s] = m.cur[s];
        }
        m.pend[s] = 0;
    }
    rec->pt = camp_work->cost[2];
    chr_pair_sync(camp_work->chosen);
}

void camp_mj_init()
{
    camp_work_t* w = camp_work;
    if (!w || !save_rec)
        return;
    pg = mj_page_t{};
    camp_cost_close();
    if (w->chosen < 1)
        w->chosen = save_rec->lead;
    pg.ex_tex = tex_load("CID_CHRSEL_STAT_COM_WAZA_EX");
    pg.pb_tex = tex_load("CID_ABI_NAKAMA_PB");
    camp_sheet_owned_fill();
    const int cmds[] = {CMD_CONFIRM, CMD_CLEAR};
    camp_sheet_build(cmds, 2);
    // The kinds become the hit ids of the rows, which is why the main loop passes a hovered row on
    // as a kind.
    camp_sheet_rows_build(kinds, CAMP_MJ_STATS, "SCOM");
    if (spr_entry* s = camp_spr_ensure(pg.ex)) {
        spr_set(s, pg.ex_tex, 896, 14, 0, 0, 120, 64, 12);
        s->visible = 1;
    }
    // Fills the rows model, which camp_mj_row_set then reads, so the order matters.
    camp_mj_chr_set(w->chosen);
    camp_mj_row_set();
}

namespace {

void redraw_after_pay()
{
    camp_mj_row_set();
    camp_chr_view();
}

}  // namespace

void camp_mj_main()
{
    camp_work_t* w = camp_work;
    if (!w || !save_rec)
        return;
    // While this step answers true the page takes no other input, so the levels cannot change
    // between the price check and the payment.
    if (camp_sheet_cost_step(pg.step, w->chosen, camp_mj_apply, redraw_after_pay))
        return;
    if (g_BtnTrigger & BTN_CANCEL) {
        camp_leave();
        return;
    }
    if (const int chr = camp_sheet_grid_step(); chr > 0) {
        camp_mj_chr_set(chr);
        camp_mj_row_set();
        return;
    }
    const int cmd = camp_sheet_cmd_hover();
    const int row = camp_sheet_row_hover();
    if ((g_BtnTrigger & BTN_DECIDE) && cmd >= 0) {
        if (cmd == CMD_CONFIRM) {
            camp_mj_cost_chk();
        } else if (cmd == CMD_CLEAR) {
            for (int32_t& p : model().pend)
                p = 0;
            camp_se(0);
            camp_mj_row_set();
        }
        return;
    }
    camp_sheet_cmd_hover_step(cmd);
    // Uses the repeat word, so holding the button keeps changing the level, while the commands
    // above need a fresh press.
    if ((g_BtnRepeat & BTN_DECIDE) && row >= 0) {
        const int pm = camp_mj_pm_get(g_MouseX);
        if (pm != 0 && camp_mj_pending_add(row, pm)) {
            camp_mj_row_set();
            camp_se(4);
        }
        if (g_BtnTrigger & BTN_DECIDE)
            return;
    }
    if (camp_sheet_row_hover_step()) {
        // Off the rows camp_mj_stat finds no match and answers -1, which hides the help line.
        const int s = camp_mj_stat(row);
        if (s >= 0)
            camp_help_set(help_text[s]);
        else
            camp_help_hide();
    }
}

void camp_mj_exit()
{
    camp_cost_close();
    for (int k = 0; k < CAMP_MJ_STATS; ++k) {
        spr_clear(pg.label[k]);
        for (auto& half : pg.value[k])
            for (spr_entry* s : half)
                spr_clear(s);
        spr_clear(pg.arrow[k]);
        spr_clear(pg.pm[k]);
    }
    for (auto& line : pg.money)
        for (spr_entry* s : line)
            spr_clear(s);
    spr_clear(pg.ex);
    tex_free(pg.ex_tex);
    tex_free(pg.pb_tex);
    pg = mj_page_t{};
    camp_help_hide();
    chr_view_close_all();
    camp_sheet_free();
}
