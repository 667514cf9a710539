// The wars clear bonus screen. The choice list is a column of row plates
// from the row picture with one text target per row, a cursor plate on the
// current row and a taken mark on the bonuses already chosen; its hotspot
// group is "SKGL".
#include "flow/wars_clr.h"

#include <cstdio>
#include <cstring>

#include "app/hit.h"
#include "app/rend.h"
#include "app/se.h"
#include "app/spr.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "flow/chr_make.h"
#include "flow/content.h"
#include "flow/info.h"
#include "flow/info_stand.h"
#include "flow/para2.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "flow/waza_text.h"
#include "menus/progress.h"
#include "platform/input_words.h"
#include "platform/log.h"

// Drives wars_clr_ctrl. wars_clr_init leaves it at 0, or at 100 when a choice is offered; the
// first decide press moves 100 to 110, where it stays until a bonus is taken.
int wars_clr_st;

namespace {

constexpr int SE_OK = 0, SE_ERR = 2;
// These share the value column with skill ids, so row_text and row_draw test for them before they
// look a value up as a skill.
constexpr int VALUE_NP = 2000, VALUE_STATUS = 2001;

// The choice list: sprites, text targets and the hotspot group.
struct clr_box {
    // Set while the list exists; wars_clr_box_free, wars_clr_list and wars_clr_list_pick do
    // nothing without it.
    bool built;
    wars_clr_list_t list;
    // Row i has its top at y + first + i * row_h; with three rows, row 2 stands at 128 + 110 + 2 *
    // 144 = 526.
    int x, y, first, row_h;
    hit_mas* hit;
    tex_slot* cursor_tex;
    spr_entry* title;
    spr_entry* row[4];
    spr_entry* mark[4];
    spr_entry* text_spr[4];
    rend_obj* text[4];
    spr_entry* cursor;
} box;

chr_rec* wars_rec() { return save_rec ? chr_rec_get(save_rec->wars_chr) : nullptr; }

int taken_count(const chr_rec& r)
{
    int n = 0;
    for (int f : r.unlock2)
        n += f ? 1 : 0;
    return n;
}

// Answers -1 when the character has no such default-skill row; the bonus then still keeps its
// place in the list.
int first_waza(int chr_id, int row)
{
    const int* ids = chr_waza_def_get(chr_id, row);
    return ids ? ids[0] : -1;
}

// Places a sprite, resets it to full white and shows it. A null sprite is passed over, so callers
// need not test what spr_new gave them.
void show(spr_entry* s, tex_slot* t, int x, int y, int u, int v, int w, int h, int prio)
{
    if (!s)
        return;
    spr_set(s, t, x, y, u, v, w, h, prio);
    s->colour = {255, 255, 255, 255};
    s->visible = 1;
}

// A row draws the bonus's name in the 20-dot font and, for a skill, its
// description on the line below in the 12-dot font (one line of
// WARS_CLR_DESC_CHARS characters spans the plate).
void row_draw(rend_obj* o)
{
    if (o->text_on)
        rend_text_draw(o, &o->text, 1);
    // row_text stores the row's value here. The phantasm and status bonuses are no skills, so they
    // have a name but no description.
    const int v = o->user[0];
    if (v == VALUE_NP || v == VALUE_STATUS)
        return;
    const char* setu = waza_setu_text(v, 1);
    // Without the 12-dot font the 16-dot one stands in, still set at the 12-dot step.
    vg_font_rec* font = vg_font12z ? vg_font12z : vg_font16;
    if (!setu || !setu[0] || !font)
        return;
    rend_text_put(o, font, WARS_CLR_TEXT_X, WARS_CLR_DESC_Y, WARS_CLR_DESC_STEP, WARS_CLR_DESC_STEP,
                  WARS_CLR_DESC_CHARS, setu);
}

void row_text(int i)
{
    rend_obj* t = box.text[i];
    if (!t)
        return;
    const int v = box.list.value[i];
    const char* name = v == VALUE_NP       ? "宝具レベルを１増やす"
                       : v == VALUE_STATUS ? "ステータスを強化する"
                                           : para2_waza_get(v).name;
    rend_text_set(t, vg_font20, WARS_CLR_TEXT_X, 8, WARS_CLR_NAME_STEP, WARS_CLR_NAME_STEP,
                  v == VALUE_NP || v == VALUE_STATUS ? 22 : 40, name);
    t->user[0] = v;
    t->draw_cb = row_draw;
    t->dirty = 1;
}

void cursor_place()
{
    if (!box.cursor)
        return;
    const int i = box.list.cur;
    // With no current row (-1) the plate is hidden rather than left on the row it last marked.
    if (i < 0 || i >= box.list.rows) {
        box.cursor->visible = 0;
        return;
    }
    show(box.cursor, box.cursor_tex, box.x, box.y + box.first + i * box.row_h, 0, 0, 490, 128, 33);
}

}  // namespace

// Any count other than 1 gives the third, even 0 or one above ten; wars_clr_init keeps counts
// above ten away from here. At difficulty 2 the first clear gives 9 and a later one 3.
int wars_clr_bp(int d, int count)
{
    static const int first[4] = {3, 6, 9, 12};
    const int bp = d >= 0 && d < 4 ? first[d] : 0;
    return count == 1 ? bp : bp / 3;
}

int wars_clr_rows(int chr_id, int n, int* value, int* bonus)
{
    // The order is tied to the save: a row's position is also its index into the record's unlock2
    // flags, so moving an entry would make a pick set another bonus's flag.
    const int values[4] = {first_waza(chr_id, 1), first_waza(chr_id, 2), VALUE_NP, VALUE_STATUS};
    // Clamped to 0..4, so value and bonus need room for four entries at most.
    const int rows = n < 0 ? 0 : n > 4 ? 4 : n;
    for (int b = 0; b < rows; ++b) {
        value[b] = values[b];
        bonus[b] = b;
    }
    return rows;
}

int wars_clr_offered()
{
    const chr_rec* r = wars_rec();
    if (!r)
        return 0;
    // The limit matches the row count wars_clr_sel_init asks for. A character with three bonuses
    // taken is therefore offered a fourth once EXPERT is open.
    const int limit = expert_chk() ? 4 : 3;
    return r->clear_aux[3] == 0 && taken_count(*r) < limit ? 1 : 0;
}

void wars_clr_init()
{
    if (!info_ctx || !save_rec)
        return;
    info_ctx_t& c = *info_ctx;
    // Set before the record test, because wars_clr_free releases nothing while it is 0. Without a
    // record the state stays 0, and the next decide press ends the screen.
    c.wars_built = 1;
    c.wars_choice = 0;
    wars_clr_st = 0;
    const int w = save_rec->wars_chr;
    chr_rec* r = wars_rec();
    if (!r) {
        LogTxtPrintf("wars clear: the wars character %d has no record; nothing shown\n", w);
        return;
    }
    const bool offered = wars_clr_offered() != 0;
    c.wars_bg = spr_new();
    c.wars_bg_tex = tex_load(offered ? "CID_WARS_CLR_BG_A" : "CID_WARS_CLR_BG_B");
    show(c.wars_bg, c.wars_bg_tex, 0, 0, 0, 0, 1280, 720, 23);
    if (c.wars_bg && c.wars_bg_tex)
        spr_tex_fit(c.wars_bg);
    c.wars_row_tex = tex_load("CID_WARS_CLR_ITA");
    // The character stands 360 further right when the choice is offered; for character 210 both
    // positions move 360 left, giving 0 and -360.
    int x = offered ? 360 : 0;
    if (w == 210)
        x -= 360;
    info_stand_show("CID_CHR_STAND_C_%s", w, x, 128);
    if (offered) {
        c.wars_choice = 1;
        wars_clr_st = 100;
    }
    // Taken as unsigned, so the single test against 4 bounds the index into clear_cnt.
    const uint32_t d = save_rec->wars_diff;
    const int count = d < 4 ? r->clear_cnt[d] : 0;
    // From the eleventh clear on there is no BP message. The background, the character and an
    // offered choice are already set up and stay.
    if (count > 10)
        return;
    char text[512];
    // Must start empty, since fullwidth_num_cat appends to what the buffer holds.
    char digits[64] = "";
    fullwidth_num_cat(digits, wars_clr_bp(int(d), count), 0);
    std::snprintf(text, sizeof text, "%sのＢＰが%s増えました！", chr_name_get(w), digits);
    // Moving the mark from 1 to 2 makes this line appear only once; the bound given to strncat
    // leaves room for the terminator.
    if (r->grade_b == 1) {
        r->grade_b = 2;
        std::strncat(text, "CR強化段階の最大値が１上がりました！", sizeof text - std::strlen(text) - 1);
    }
    info_mes_set(text);
}

int wars_clr_ctrl()
{
    const bool decide = (g_BtnTrigger & BTN_DECIDE) != 0;
    switch (wars_clr_st) {
    case 0:
        if (decide) {
            info_mes_off();
            return 1;
        }
        return 0;
    // Returns without falling into the open list, so the press that closes the message is not also
    // read as a pick in the same call.
    case 100:
        if (decide) {
            wars_clr_st = 110;
            info_mes_off();
            wars_clr_sel_init();
        }
        return 0;
    case 110: {
        // The hotspot group decides the row only when it names one; otherwise the last row stays
        // current.
        if (box.hit) {
            hit_data* cur = hit_click_cur(box.hit);
            box.list.cur = cur ? int(cur->index) : box.list.cur;
        }
        cursor_place();
        const int i = box.list.cur;
        if (!decide || i < 0 || i >= box.list.rows)
            return 0;
        chr_rec* r = wars_rec();
        const int b = box.list.bonus[i];
        // The record's own flag decides, not the list's copy. chr_pair_sync comes after the write
        // so that it runs on a record that already has the new bonus.
        if (r && r->unlock2[b] == 0) {
            r->unlock2[b] = 1;
            box.list.taken[i] = 1;
            chr_pair_sync(r->chr_id);
            se_sys_play(SE_OK);
            return 1;
        }
        // The bonus was taken before or the record is gone: the list stays open for another pick.
        se_sys_play(SE_ERR);
        return 0;
    }
    default:
        return 0;
    }
}

void wars_clr_sel_init()
{
    // Comes before the early return, so a second call neither leaks the old list nor leaves it on
    // show.
    wars_clr_box_free();
    chr_rec* r = wars_rec();
    if (!r || !info_ctx)
        return;
    const int w = save_rec->wars_chr;
    std::memset(&box, 0, sizeof box);
    box.built = true;
    const int n = wars_clr_rows(w, expert_chk() ? 4 : 3, box.list.value, box.list.bonus);
    box.list.rows = n;
    // Needed after the memset, because 0 would mean that the first row is current.
    box.list.cur = -1;
    for (int i = 0; i < n; ++i)
        box.list.taken[i] = r->unlock2[box.list.bonus[i]] ? 1 : 0;
    box.x = 395;
    box.y = 128;
    // Plates are 128 high. Four rows stand at 198, 330, 462 and 594 with 4 dots between them,
    // three at 238, 382 and 526 with 16 between.
    box.first = n == 4 ? 70 : 110;
    box.row_h = n == 4 ? 132 : 144;
    info_ctx->wars_rows = n;
    info_ctx->wars_row_h = box.row_h;
    for (int i = 0; i < n; ++i) {
        info_ctx->wars_value[i] = box.list.value[i];
        info_ctx->wars_taken[i] = box.list.taken[i];
    }
    // The row picture is loaded by wars_clr_init and belongs to info_ctx, so that must run first,
    // and wars_clr_box_free does not release it. Plate, title and taken mark are cut from it at v
    // 0, 136 and 184.
    tex_slot* rows = info_ctx->wars_row_tex;
    box.cursor_tex = tex_load("CID_WARS_CLR_ITA_ACT");
    box.title = spr_new();
    show(box.title, rows, box.x, box.y + box.first - 48, 0, 136, 490, 42, 29);
    box.hit = hit_new(n, nullptr);
    if (box.hit)
        hit_grid_set(box.hit, n, 1, n, 0, 0, "SKGL");
    for (int i = 0; i < n; ++i) {
        const int ry = box.y + box.first + i * box.row_h;
        box.row[i] = spr_new();
        show(box.row[i], rows, box.x, ry, 0, 0, 490, 128, 29);
        box.text[i] = rend_new(1024, 128, "r_info");
        row_text(i);
        box.text_spr[i] = spr_new();
        // Shows the left 490 dots of the 1024-wide text target, at a priority between the plate's
        // 29 and the mark's 32.
        show(box.text_spr[i], box.text[i] ? box.text[i]->slot : nullptr, box.x, ry, 0, 0, 490, 128, 31);
        if (box.list.taken[i]) {
            box.mark[i] = spr_new();
            show(box.mark[i], rows, box.x + 336, ry + 56, 0, 184, 136, 64, 32);
        }
        if (box.hit) {
            if (hit_data* h = hit_add(box.hit, box.row[i], 0, box.x, ry, 490, 128, "SKGL", 0, 0, 0, 0, uint32_t(i),
                                      box.list.taken[i] ? 0u : 1u, 0, 0)) {
                h->column = 0;
                h->row = i;
                ++box.hit->grid_items;
            }
        }
    }
    // Linked only after the loop, when each hotspot has its column and row.
    if (box.hit)
        hit_grid_link(box.hit);
    box.cursor = spr_new();
    cursor_place();
}

void wars_clr_box_free()
{
    if (!box.built)
        return;
    // The hotspots were made on the row sprites, so the group goes before them.
    if (box.hit)
        hit_free(box.hit);
    spr_entry** sprites[] = {&box.title, &box.cursor};
    for (spr_entry** s : sprites)
        spr_clear(*s);
    // Runs over all four places; rows beyond the count and marks of untaken rows are still null
    // from the memset.
    for (int i = 0; i < 4; ++i) {
        spr_clear(box.row[i]);
        spr_clear(box.mark[i]);
        spr_clear(box.text_spr[i]);
        if (box.text[i])
            box.text[i]->release = 2;
    }
    tex_free(box.cursor_tex);
    // Also clears built, which makes a repeated call harmless.
    std::memset(&box, 0, sizeof box);
}

void wars_clr_free()
{
    // Clearing wars_built below lets the teardown run once per wars_clr_init.
    if (!info_ctx || !info_ctx->wars_built)
        return;
    info_ctx_t& c = *info_ctx;
    c.wars_built = 0;
    spr_clear(c.wars_bg);
    c.wars_bg = nullptr;
    tex_free(c.wars_bg_tex);
    c.wars_bg_tex = nullptr;
    tex_free(c.wars_row_tex);
    c.wars_row_tex = nullptr;
    info_stand_free();
    wars_clr_box_free();
}

// Points at the live list, not a copy: its contents change with the cursor and are zeroed by
// wars_clr_box_free.
const wars_clr_list_t* wars_clr_list() { return box.built ? &box.list : nullptr; }

void wars_clr_list_pick(int i)
{
    if (!box.built || i < 0 || i >= box.list.rows)
        return;
    box.list.cur = i;
    // The group is told as well, since wars_clr_ctrl prefers the group's row to box.list.cur.
    if (box.hit)
        box.hit->current = i;
}
