// The target and rule lists of the player's skills (see taisyo.h).
//
// Owns the request, the pick and the two list windows.
#include "table/taisyo.h"

#include <cstring>

#include "app/hit.h"
#include "app/se.h"
#include "app/waku.h"
#include "mahjong/ru3_sys.h"
#include "match/mj_main.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "platform/input_words.h"
#include "skills/member_rec.h"

// Lets the player pick a team member or a table rule from a list window. A request is filled in by
// sub_sel_set or taisyo_sel_set, after which sub_sel_ctrl is called repeatedly until it answers
// nonzero. Its step field moves from 0 (open the windows) through 1 (read the buttons) to 2
// (finished, windows freed). The choice is left in g_sub_sel_pick, and a chosen rule is also
// written to the client's table state.
sub_sel_rec g_sub_sel;
sub_sel_pick_rec g_sub_sel_pick;
const int32_t rule_list[RULE_LIST_CNT] = {1, 2, 5, 6, 7, 8, 9};

namespace {

constexpr int SE_OK = 0;
constexpr int SE_ERR = 2;
constexpr int SE_MA_CANCEL = 9;
constexpr int PRIO_LIST = 88;
constexpr int PRIO_RULE_NOW = 86;

waku* g_list = nullptr;      // the target or rule list
waku* g_rule_now = nullptr;  // the current rule
int32_t g_result = 0;        // 0 running, 1 chosen, -1 cancelled
// Rows in the open list; also the bound for a chosen row.
int32_t g_rows = 0;
// The team whose members the list shows, kept so that the chosen row indexes the same array that
// was listed.
mjbtlteam* g_listed = nullptr;

// Counts characters rather than bytes, so names of different lengths line up: a name of 3
// characters gets 8 spaces, one of 11 or more gets none.
void pad_name(char* out, size_t cap, const char* name)
{
    // the name padded with full-width spaces to 10 characters, then one more
    char buf[64] = "";
    std::strncat(buf, name ? name : "", 40);
    int chars = 0;
    // The two ranges are Shift-JIS lead bytes, which make a two-byte character. The test of p[1]
    // stops a lone lead byte at the end from stepping over the terminator.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(buf); *p; ++chars)
        p += ((*p >= 0x81 && *p <= 0x9f) || (*p >= 0xe0 && *p <= 0xfc)) && p[1] ? 2 : 1;
    std::strncpy(out, buf, cap - 1);
    // strncpy writes no terminator when the source fills the space.
    out[cap - 1] = 0;
    for (int c = chars; c < 11 && std::strlen(out) + 2 < cap; ++c)
        std::strcat(out, "　");
}

waku* list_open(int rows, int item_w, const char* bg, const char* title, int y, int cur_w, const char* group)
{
    waku* b = waku_new();
    if (!b)
        return nullptr;
    waku_list_grid_set(b, 20, 1, rows, 0, 0, item_w);
    waku_pos_set(b, 512, y);
    waku_bg_set(b, bg);
    waku_title_set(b, title);
    // Asks for at least one hit item even with no rows.
    b->hit = hit_new(rows > 0 ? rows : 1, waku_item_cb);
    if (b->hit)
        b->hit->key_priority = 70;
    waku_mes_new(b, (rows + 3) * 288);
    waku_hit_init(b, group);
    waku_cur_set(b, "CID_MA_SELWIN_BAR");
    b->cur_w = cur_w;
    b->cur_h = 20;
    return b;
}

// Called after the items have been added, as the last step of opening a list.
void list_show(waku* b)
{
    if (!b)
        return;
    if (b->hit) {
        hit_grid_link(b->hit);
        // With key input the first row starts as the current one.
        if (g_KeyInputMode && b->hit->count > 0)
            b->hit->current = 0;
    }
    waku_title_draw(b);
    waku_prio_set(b, PRIO_LIST);
    waku_draw_on(b);
}

// Gives the row under the cursor, or -1 without a list or a hit; callers still check the upper
// bound.
int hovered_row()
{
    if (!g_list || !g_list->hit)
        return -1;
    const hit_data* h = hit_click_cur(g_list->hit);
    return h ? static_cast<int>(h->value[0]) : -1;
}

void target_start()
{
    g_sub_sel_pick = {};
    g_result = 0;
    // Frees the windows of an earlier request before their pointers are overwritten.
    taisyo_win_free();
    mjbtlteam* t = g_sub_sel.target ? g_sub_sel.target->team : nullptr;
    g_listed = t;
    // At most 7 members are listed. No target gives 0 rows, no window opens, and target_step then
    // answers as cancelled.
    g_rows = t ? (t->member_count < 7 ? t->member_count : 7) : 0;
    if (g_rows <= 0)
        return;
    g_list = list_open(g_rows, 13, "CID_MA_WIN_BG_WAKU", "対象を選択してください。", 208, 240, "TGT");
    if (!g_list)
        return;
    for (int i = 0; i < g_rows; ++i) {
        const btl_member& m = t->member[i];
        char text[96];
        pad_name(text, sizeof text, m.name);
        // The text colour is a shared global, so it is saved and put back around each item;
        // otherwise the grey would carry over to the next member.
        const spr_rgba keep = waku_text_colour;
        const bool off = m.out_of_action != 0;
        if (off)
            waku_text_colour = {0x7f, 0x7f, 0x7f, 0xff};
        waku_item_add(g_list, i, static_cast<uint32_t>(i), 0, text);
        waku_text_colour = keep;
        if (off && g_list->hit && i < g_list->hit->count)
            g_list->hit->items[i].value[1] = 1;  // may not be chosen
    }
    list_show(g_list);
}

// 0 running, else the result.
int target_step()
{
    if (g_rows <= 0 || !g_list)
        return -1;  // nothing to list: as cancelled
    // Cancel is tested before decide, so it wins when both arrive in the same frame.
    if (g_BtnTrigger & BTN_CANCEL) {
        se_sys_play(SE_MA_CANCEL);
        return -1;
    }
    if (!(g_BtnTrigger & BTN_DECIDE))
        return 0;
    const int row = hovered_row();
    if (row < 0 || row >= g_rows)
        return 0;
    // A member out of action only sounds the error; the list stays open for another choice.
    if (g_list->hit->items[row].value[1]) {
        se_sys_play(SE_ERR);
        return 0;
    }
    se_sys_play(SE_OK);
    // Points into the team's own member array, so it is valid only as long as that team.
    g_sub_sel_pick.member = &g_listed->member[row];
    g_sub_sel_pick.team = nullptr;
    return 1;
}

void rule_start()
{
    g_sub_sel_pick = {};
    g_result = 0;
    taisyo_win_free();
    g_rule_now = waku_new();
    // This window is only informative: if it cannot be made, the list still opens.
    if (g_rule_now) {
        waku_text_grid_set(g_rule_now, 12, 1);
        waku_pos_set(g_rule_now, 512, 136);
        waku_bg_set(g_rule_now, "CID_MA_WIN_BG_WAKU_RULE2");
        waku_title_set(g_rule_now, "現在のルール設定");
        waku_mes_new(g_rule_now, 4608);
        const int now = g_mj_client_sys ? g_mj_client_sys->rule_mode : 0;
        char text[64] = "　";
        // The range check guards the name table. The 4 bytes held back leave room for the leading
        // full-width space and the terminator.
        if (now >= 0 && now <= 9)
            std::strncat(text, rule_mode_name[now], sizeof text - 4);
        waku_mes_put(g_rule_now, text);
        waku_title_draw(g_rule_now);
        waku_prio_set(g_rule_now, PRIO_RULE_NOW);
        waku_draw_on(g_rule_now);
    }
    g_rows = RULE_LIST_CNT;
    g_list = list_open(RULE_LIST_CNT, 12, "CID_MA_WIN_BG_WAKU_RULE", "ルールの選択", 216, 220, "RUL");
    if (!g_list)
        return;
    for (int i = 0; i < RULE_LIST_CNT; ++i)
        waku_item_add(g_list, i, static_cast<uint32_t>(i), 0, rule_mode_name[rule_list[i]]);
    list_show(g_list);
}

int rule_step()
{
    if (!g_list)
        return -1;
    if (g_BtnTrigger & BTN_CANCEL) {
        se_sys_play(SE_MA_CANCEL);
        return -1;
    }
    if (!(g_BtnTrigger & BTN_DECIDE))
        return 0;
    const int row = hovered_row();
    if (row < 0 || row >= RULE_LIST_CNT)
        return 0;
    se_sys_play(SE_OK);
    // A row is not a rule number: row 2 stands for rule 5.
    g_sub_sel_pick.rule = rule_list[row];
    if (g_mj_client_sys) {
        g_mj_client_sys->rule_mode = rule_list[row];
        // Counts each choice, even when the same rule is picked again.
        ++g_mj_client_sys->rule_cnt;
    }
    return 1;
}

}  // namespace

void sub_sel_set(mjgamechr* a, int kind)
{
    // Clearing the whole request also returns step to 0, so the next sub_sel_ctrl call opens the
    // windows.
    g_sub_sel = {};
    g_sub_sel.kind = kind;
    g_sub_sel.actor = a;
    g_sub_sel.team = a ? a->team : nullptr;
}

int taisyo_sel_set(mjgamechr* a, int member_no, waza_rec* w, int target_type)
{
    sub_sel_set(a, SUB_SEL_TARGET);
    g_sub_sel.waza = w;
    g_sub_sel.waza_id = w ? w->waza_id : 0;
    g_sub_sel.member_no = member_no;
    // By default the actor's own team is listed; only target type 8 changes this.
    g_sub_sel.target = a;
    if (target_type == 8) {
        // an opponent: the other actor of a two-seat table; at four seats
        // there is no one to list
        g_sub_sel.target = nullptr;
        if (g_mjgamechr_cnt <= 2)
            for (int i = 0; i < g_mjgamechr_cnt; ++i)
                if (g_mjgamechr[i] && g_mjgamechr[i] != a)
                    g_sub_sel.target = g_mjgamechr[i];
    }
    return 1;
}

// Answers 0 while the player is choosing, -1 when a target was picked and 1 when there is nothing
// more to do.
int sub_sel_ctrl()
{
    sub_sel_rec& r = g_sub_sel;
    switch (r.kind) {
    case 11: case 12: case 14: case 18: case 20:
        return 1;  // these commands change nothing at the table
    case SUB_SEL_RULE:
        if (r.step == 0) {
            rule_start();
            r.step = 1;
            return 0;
        }
        if (r.step == 1) {
            const int res = rule_step();
            if (res == 0)
                return 0;
            // Choice and cancel both end here with 1, since rule_step has already stored the
            // chosen rule.
            taisyo_win_free();
            r.step = 2;
        }
        return 1;
    case SUB_SEL_TARGET: {
        if (r.step == 0) {
            target_start();
            r.step = 1;
            return 0;
        }
        if (r.step == 1) {
            // Kept in a global so that a call made at step 2 repeats the same answer.
            g_result = target_step();
            if (g_result == 0)
                return 0;
            taisyo_win_free();
            r.step = 2;
        }
        // The sign differs from target_step: there 1 means chosen and -1 cancelled, here -1
        // reports the choice.
        if (g_result == 1 && g_sub_sel_pick.member)
            return -1;
        // A cancelled target also clears the team's pending action.
        if (r.team)
            std::memset(&r.team->act, 0, sizeof r.team->act);
        g_sub_sel_pick = {};
        return 1;
    }
    default:
        return 1;
    }
}

void taisyo_win_free()
{
    if (g_list)
        waku_free(g_list);
    if (g_rule_now)
        waku_free(g_rule_now);
    // Clearing the pointers allows repeated calls and makes taisyo_rows answer 0.
    g_list = nullptr;
    g_rule_now = nullptr;
}

int taisyo_rows() { return g_list ? g_rows : 0; }

void taisyo_hover_set(int row)
{
    if (g_list && g_list->hit && row < g_list->hit->count)
        g_list->hit->current = row;
}
