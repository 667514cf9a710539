// The camp shell: building and leaving the camp, the tab bar, the page
// switch, the currency counters and the frame states.
#include "camp/camp_shell.h"

#include <cstdio>
#include <cstring>

#include "app/bgm.h"
#include "app/fade.h"
#include "app/hit.h"
#include "app/rend.h"
#include "app/se.h"
#include "app/spr.h"
#include "app/tate_bar.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "camp/camp_common.h"
#include "camp/camp_buki.h"
#include "camp/camp_cost.h"
#include "camp/camp_links.h"
#include "camp/camp_save.h"
#include "menus/detail_win.h"
#include "menus/setu_info.h"
#include "menus/waza_info.h"
#include "camp/camp_pages.h"
#include "flow/chr_make.h"
#include "flow/chr_prog.h"
#include "flow/content.h"
#include "flow/info.h"
#include "flow/job.h"
#include "flow/menu_links.h"
#include "flow/menu_modes.h"
#include "flow/menu_shell.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "flow/scene.h"
#include "menus/menu_common.h"
#include "menus/yesno.h"
#include "platform/input_words.h"
#include "platform/log.h"
#include "platform/test_options.h"

// Runs the camp as a state machine and keeps one block of shared data for its pages. waz_main
// builds the camp through waz_init, loops over pending news, then calls camp_input on each frame
// until camp_leave asks for the way out. camp_input either handles a tab click or hands the frame
// to the main routine of the current page. camp_page_set swaps pages: it releases what the pages
// share, runs the old page's exit, rebuilds the tab bar and then runs the new page's init.
// waz_exit releases what is held and clears camp_work, whose null value tells the other routines
// that the camp is closed.
camp_work_t* camp_work;
int camp_wide;
int camp_v2;
int camp_se_last = -1;
int camp_se_count;
int camp_state;
int waz_built;

namespace {

// Static storage behind camp_work. waz_init and waz_exit both zero it whole, so a pointer still
// held here when either runs is lost without being released.
camp_work_t work_block;

constexpr int TAB_W = 112, TAB_H = 45, TAB_Y = 6;

// The first tab stands apart from the rest: tabs 0, 1 and 2 land at x = 4, 188 and 348, then every
// 160 pixels.
int tab_x(int i) { return i == 0 ? 4 : 4 + 160 * i + 24; }

void page_exit(int id)
{
    // The range test makes the first switch harmless, because the page is still -1 then and there
    // is nothing to leave.
    if (id < 0 || id >= CAMP_PAGE_IDS)
        return;
    // Ids 9..11 have no page of their own and leave through the party page.
    if (id >= 9 && id <= 11)
        id = CAMP_PART;
    if (camp_page[id].exit)
        camp_page[id].exit();
}

// Whether the tab bar offers the current page.
bool page_offered(const camp_work_t& w)
{
    for (int i = 0; i < w.tab_count; ++i)
        if (w.tab_id[i] == w.page)
            return true;
    return false;
}

// Reads w.page, so camp_page_set must store the new page before calling this. When it returns
// early tab_group stays null, which camp_input takes as no tab under the pointer; the tab sprites
// were already hidden by camp_page_set.
void tab_bar_build()
{
    camp_work_t& w = *camp_work;
    camp_group_free(w.tab_group);
    // A page no tab offers lays its face grid and detail window where the
    // bar would stand, and is left by cancel: it shows no bar, and nothing
    // hidden answers a click there.
    if (!page_offered(w))
        return;
    w.tab_group = hit_new(CAMP_TABS_MAX, nullptr);
    if (w.tab_group)
        hit_grid_set(w.tab_group, w.tab_count, w.tab_count, 0, 1, 0, "SMD");
    for (int i = 0; i < w.tab_count; ++i) {
        const int id = w.tab_id[i];
        const int x = tab_x(i);
        if (w.tab_group) {
            char name[HIT_NAME];
            // The hit id is the page id itself, which camp_input passes straight to camp_page_set.
            // The page with id 2 gets the name "SMD_0_2".
            std::snprintf(name, sizeof name, "%s_%d_%d", "SMD", 0, id);
            if (hit_data* item = hit_add(w.tab_group, nullptr, uint32_t(id), x, TAB_Y, TAB_W, TAB_H, name, 0, 0, 0,
                                         0, uint32_t(id), 0, 0, 0)) {
                item->column = i;
                item->row = 0;
            }
            ++w.tab_group->grid_items;
        }
        // Sprites outlive a rebuild and are taken just once per tab; waz_exit clears them.
        if (!w.tab_spr[i])
            w.tab_spr[i] = spr_new();
        if (w.tab_spr[i]) {
            // The sheet has one 48-pixel row per page id, with the current page's look at u = 128.
            // Page 6 therefore reads v = 288, and adding a page id needs a row at 48 times that
            // id.
            spr_set(w.tab_spr[i], w.tab_tex, x, TAB_Y, id == w.page ? 128 : 0, 48 * id, TAB_W, TAB_H, 12);
            w.tab_spr[i]->visible = 1;
        }
    }
    if (w.tab_group) {
        // The grid has no rows: linking makes no key links for it.
        hit_grid_link(w.tab_group);
        w.tab_group->active = 1;
    }
}

// Chooses the list by camp_v2, so that flag must be set first. A page may replace this list with
// its own, as the seal slots page does in its init.
void chr_list_fill()
{
    camp_work_t& w = *camp_work;
    int list[CAMP_LIST_MAX + 1] = {};
    const int n = camp_v2 ? nakama_list_with_hero2_v2(list) : nakama_list_with_hero2(list);
    w.chr_count = 0;
    for (int i = 0; i < n && w.chr_count < CAMP_LIST_MAX; ++i)
        w.chr_list[w.chr_count++] = list[i];
}

void pictures_load()
{
    camp_work_t& w = *camp_work;
    w.tab_tex = tex_load("CID_MENU_BTN");
    w.pt_tex = tex_load("CID_MENU_PT");
    w.hit_tex = tex_load("CID_ABI_MENU_HIT");
    w.sita_tex = tex_load("CID_CHR_SITA");
    w.kizuna_tex = tex_load("CID_KIZUNA_ISI");
    w.mini_tex = tex_load(camp_wide == 1   ? "CID_CHR_WAKU_MINI_XW"
                          : camp_wide == 2 ? "CID_CHR_WAKU_MINI_XW2"
                                           : "CID_CHR_WAKU_MINI_X");
    for (int i = 0; i < w.chr_count; ++i) {
        const int id = w.chr_list[i];
        // face_tex is indexed by character id, not by list position, so ids outside 1..255 are
        // skipped. An id already loaded is skipped too, since a second load would overwrite the
        // held pointer.
        if (id <= 0 || id >= CAMP_LIST_MAX || w.face_tex[id])
            continue;
        const char* code = chr_code_get(id);
        if (!code || !code[0])
            continue;
        char label[64];
        std::snprintf(label, sizeof label, "CID_CHR_FACE46_%s", code);
        w.face_tex[id] = tex_load(label);
    }
}

void pictures_free()
{
    camp_work_t& w = *camp_work;
    // Also covers textures loaded outside pictures_load: bg_tex from waz_init, panel_tex from
    // camp_panel_show and page_bg_tex from camp_bg_set.
    tex_slot** slots[] = {&w.tab_tex,  &w.pt_tex,     &w.hit_tex, &w.sita_tex,
                          &w.mini_tex, &w.kizuna_tex, &w.bg_tex,  &w.panel_tex, &w.page_bg_tex};
    for (tex_slot** s : slots) {
        tex_free(*s);
        *s = nullptr;
    }
    for (tex_slot*& t : w.face_tex) {
        tex_free(t);
        t = nullptr;
    }
}

}  // namespace

// Rows are found by position, so their order must follow the page ids of camp_page_no, and unused
// ids (0, 9 to 11 and 15) need their empty rows to keep the later ones in place.
const camp_page_ent camp_page[CAMP_PAGE_IDS] = {
    {nullptr, nullptr, nullptr, nullptr},
    {"part", camp_part_init, camp_part_main, camp_part_exit},
    {"waza", camp_waza_init, camp_waza_main, camp_waza_exit},
    {"okn", camp_okn_init, camp_okn_main, camp_okn_exit},
    {nullptr, camp_hist_init, camp_hist_main, camp_hist_exit},
    {"hero", camp_hero_init, camp_hero_main, camp_hero_exit},
    {"sirei", camp_sirei_init, camp_sirei_main, camp_sirei_exit},
    {"mj", camp_mj_init, camp_mj_main, camp_mj_exit},
    {"item", camp_item_init, camp_item_main, camp_item_exit},
    {nullptr, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
    {"jin", camp_jin_init, camp_jin_main, camp_jin_exit},
    {"buki", camp_buki_init, camp_buki_main, camp_buki_exit},
    {"skl", camp_skl_init, camp_skl_main, camp_skl_exit},
    {nullptr, nullptr, nullptr, nullptr},
    {"job", camp_job_init, camp_job_main, camp_job_exit},
    {"fune", camp_fune_init, camp_fune_main, camp_fune_exit},
};

int camp_first_page()
{
    // TAV_MENU=2,page: the page under test, on the first opening only.
    const int page = g_TestOptions.menu_page;
    // Cleared as soon as it is read, so a later opening falls through to the party page even when
    // the option named a page that was refused.
    g_TestOptions.menu_page = -1;
    if (page > 0 && page < CAMP_PAGE_IDS && (camp_page[page].init || camp_page[page].main))
        return page;
    return CAMP_PART;
}

// In this file and on the seal slots page, 0 goes with an accepted decide or cancel, 1 with a
// hover change and 2 with a refused decide.
void camp_se(int no)
{
    menu_se(no);
    camp_se_last = no;
    ++camp_se_count;
}

void camp_se_reset()
{
    camp_se_last = -1;
    camp_se_count = 0;
}

// Takes the pointer by reference so it can null it. That lets camp_page_set and waz_exit both
// release the same group without freeing it twice.
void camp_group_free(hit_mas*& group)
{
    if (group)
        hit_free(group);
    group = nullptr;
}

int camp_hover_id(hit_mas* group)
{
    const hit_data* d = group ? hit_click_cur(group) : nullptr;
    return d ? int(d->hit_id) : -1;
}

bool camp_hover_cursor(hit_mas* group, int& last, spr_entry*& cursor, tex_slot* tex, int u, int v, int w, int h,
                       int priority)
{
    const hit_data* d = group ? hit_cur_get(group) : nullptr;
    const int id = d ? int(d->hit_id) : -1;
    // With last at -1 and nothing hovered this returns at once, so an unused cursor sprite is not
    // even created.
    if (id == last)
        return false;
    last = id;
    if (!d) {
        menu_hide(cursor);
        return true;
    }
    camp_se(1);
    if (spr_entry* s = camp_spr_ensure(cursor)) {
        // The given size counts only when both w and h are above 0; with w = 114 and h = 0 the
        // item's own width and height are both used.
        spr_set(s, tex, d->x, d->y, u, v, w > 0 && h > 0 ? w : d->w, w > 0 && h > 0 ? h : d->h, priority);
        s->visible = 1;
    }
    return true;
}

hit_mas* camp_column_group(int n, const char* grid, const int* ids, const int* x, const int* y, const int* w,
                           const int* h)
{
    n = n > 0 ? n : 0;
    // An empty or negative count still gets a group with room for one item, so the caller receives
    // a valid group without items rather than null. The caller owns it and gives it back through
    // camp_group_free.
    hit_mas* g = hit_new(n > 0 ? n : 1, nullptr);
    if (!g)
        return nullptr;
    hit_grid_set(g, n, 1, n, 0, 0, grid);
    for (int i = 0; i < n; ++i) {
        char name[HIT_NAME];
        std::snprintf(name, sizeof name, "%s_%d_%d", grid, 0, ids[i]);
        if (hit_data* item = hit_add(g, nullptr, uint32_t(ids[i]), x[i], y[i], w[i], h[i], name, 0, 0, 0, 0,
                                     uint32_t(ids[i]), 0, 0, 0)) {
            item->column = 0;
            item->row = i;
        }
        ++g->grid_items;
    }
    hit_grid_link(g);
    g->active = 1;
    return g;
}

// Takes 64 bits so that a large amount is clamped before it is narrowed to int: 1,250,000 becomes
// 999,999.
int camp_money_clamp(int64_t amount)
{
    if (amount < 0)
        return 0;
    return amount > 999999 ? 999999 : int(amount);
}

int camp_wide_calc(int set_a, int set_b, int count)
{
    int wide = 0;
    if (set_a)
        wide = set_b ? 1 : 0;
    // Reached with an effect only when set_b is on alone: up to 40 characters give 0, 41 or 42
    // give 2, and 43 or more give 1. Both sets together keep the 1 from above, and set_a alone
    // keeps 0.
    if (!(set_a && set_b) && set_b && count > 40)
        wide = count <= 42 ? 2 : 1;
    return wide;
}

// The order written is the order on screen. With v2 on and wars off the result is 0, 1, 2, 6, 3,
// so out needs room for five entries.
int camp_tabs_build(int v2, int wars, int32_t* out)
{
    int n = 0;
    out[n++] = CAMP_LEAVE;
    out[n++] = CAMP_PART;
    out[n++] = CAMP_WAZA;
    if (v2)
        out[n++] = CAMP_SIREI;
    if (!wars)
        out[n++] = CAMP_OKN;
    return n;
}

// Works before the camp is open by asking party_cur_index. An index outside 0..3 falls back to row
// 0. In wars mode the row belongs to the wars character's record, or to the common parties if that
// record is not found. The result points into the save data, so writing through it changes the
// save.
party_rec* camp_party_cur()
{
    if (!save_rec)
        return nullptr;
    const int idx = camp_work ? camp_work->party_idx : party_cur_index();
    const int i = idx >= 0 && idx < 4 ? idx : 0;
    if (wars_mode_flag) {
        if (chr_rec* c = chr_rec_get(save_rec->wars_chr))
            return &c->wars_party[i];
    }
    return &save_rec->party[i];
}

void waz_init()
{
    spr_name_on("stam");
    hensei_calc_all();
    setu_info_close();
    menu_money_off();

    std::memset(&work_block, 0, sizeof work_block);
    camp_work = &work_block;
    camp_buki_reset();
    // The order matters from here: the flag selects the character list, the list's count decides
    // camp_wide, and pictures_load further down needs both the list and camp_wide.
    camp_v2 = save_v2_on();
    chr_list_fill();
    camp_wide = save_rec ? camp_wide_calc(int(save_rec->content_a), int(save_rec->content_b), camp_work->chr_count)
                         : 0;

    waza_info_build();
    if (menu_shell)
        menu_hide(menu_shell->bg2);
    camp_work->rchr = rend_new(256, 1024, "rchr");

    spr_name_on("sta1");
    job_waza_learn_all();

    camp_work_t& w = *camp_work;
    // -1 stands for no page, so page_exit ignores it and camp_input runs no page routine. The
    // hover fields below need -1 as well, because the zero left by memset would be a valid id such
    // as the leave tab.
    w.page = -1;
    w.chosen = save_rec ? save_rec->lead : 0;
    w.party_idx = party_cur_index();
    const party_rec* p = camp_party_cur();
    // Reads the 32-bit word at byte 132 of the party row, which is index 33; the layout of
    // party_rec must keep that offset.
    w.job_view = p ? int(reinterpret_cast<const int32_t*>(p)[132 / 4]) : 0;
    w.tab_hover = -1;
    w.hover_chr = w.hover_slot = w.hover_job = -1;
    w.edit_slot = -1;
    w.selected = -1;

    w.bg_tex = tex_load("CID_CHRSEL_BG_STAT");
    w.bg = spr_new();
    if (w.bg) {
        spr_set(w.bg, w.bg_tex, 0, 0, 0, 0, 0, 0, 0);
        // The zero sizes passed to spr_set are replaced here by the size of the picture.
        spr_tex_fit(w.bg);
        w.bg->visible = 1;
    }
    w.help = rend_new(1024, 256, "r_setu");
    w.help_spr = spr_new();
    pictures_load();

    spr_name_on("sta8");
    w.tab_count = camp_tabs_build(camp_v2, wars_mode_flag, w.tab_id);
    w.tab_hilite = spr_new();

    spr_name_on("stax");
    // Must follow the tab list and the pictures, since the switch builds the tab bar from both and
    // then runs the page's init.
    camp_page_set(camp_first_page());
    spr_name_on("sta9");
    camp_money_draw();
    spr_name_on(nullptr);
}

// Handles one state per call, so each change of camp_state takes effect on the next call.
void waz_main()
{
    switch (camp_state) {
    case CAMP_ST_BUILD:
        waz_init();
        waz_built = 1;
        if (!bgm_chk_name("tav_chrsel.ogg"))
            bgmset("tav_chrsel.ogg", 0);
        fade_in();
        // Stays in force through the whole news loop. The one matching pop is in CAMP_ST_NEWS, on
        // the call that finds no more news, so it is reached even when there was none to show.
        hit_all_push();
        camp_state = CAMP_ST_NEWS;
        break;
    case CAMP_ST_NEWS:
        if (info_chk()) {
            info_init();
            camp_state = CAMP_ST_NEWS_RUN;
        } else {
            hit_all_pop();
            camp_state = CAMP_ST_INPUT;
        }
        break;
    case CAMP_ST_NEWS_RUN:
        info_main();
        if (info_done)
            camp_state = CAMP_ST_NEWS_CLOSE;
        break;
    case CAMP_ST_NEWS_CLOSE:
        info_exit();
        // Goes back to the check instead of on to input, so several news items are shown one after
        // another.
        camp_state = CAMP_ST_NEWS;
        break;
    case CAMP_ST_INPUT:
        camp_input();
        break;
    case CAMP_ST_LEAVE: {
        // The screen that opened the camp left its own mode in the shell.
        const int ret = menu_shell ? menu_shell->ret_mode : MENU_ROOT;
        // Accepts the stored mode only if it is not negative, is not the camp itself and has an
        // entry in the mode table; otherwise the root menu is opened.
        const int to = ret >= 0 && ret != MENU_WAZ && menu_mode_get(ret) ? ret : MENU_ROOT;
        if (menu_shell) {
            menu_shell->req_mode = to;
            menu_shell->cur_mode = MENU_WAZ;
        }
        menu_mode_change(to);
        menu_mode = to;
        if (menu_shell)
            menu_shell->ret_mode = MENU_ROOT;
        break;
    }
    default:
        break;
    }
}

void camp_leave()
{
    camp_se(0);
    camp_state = CAMP_ST_LEAVE;
    // The scene must be copied before scene_no is overwritten below; in the other order scene_next
    // would hold the fade wait itself.
    scene_next = scene_no;
    fade_out();
    scene_no = SCENE_FADE_WAIT;
}

void camp_sel_return()
{
    camp_se(0);
    menu_sel_return();
}

// A decide on a tab takes the whole frame: the current page's main is not run, so the same click
// cannot also act on the page.
void camp_input()
{
    camp_work_t* w = camp_work;
    if (!w)
        return;
    const hit_data* cur = w->tab_group ? hit_click_cur(w->tab_group) : nullptr;
    const int tab = cur ? int(cur->hit_id) : -1;
    if (cur && (g_BtnTrigger & BTN_DECIDE)) {
        if (tab == CAMP_LEAVE) {
            camp_leave();
            return;
        }
        int owned[CAMP_LIST_MAX + 1];
        // Only the count matters here; the array is just the buffer the call fills. With no owned
        // character the tab is refused and the page stays.
        if (tab == CAMP_WAZA && nakama_list_get2(owned) <= 0) {
            camp_se(2);
            return;
        }
        // Saves before the switch. Clicking the tab of the current page also saves, although
        // camp_page_set then returns without doing anything.
        camp_save_now();
        camp_se(0);
        camp_page_set(tab);
        return;
    }
    if (tab != w->tab_hover) {
        if (cur) {
            camp_se(1);
            if (w->tab_hilite) {
                // The lit cell is 120 x 46, slightly larger than the 112 x 45 tab it covers. The
                // leave tab has its own cell at u = 0.
                spr_set(w->tab_hilite, w->tab_tex, cur->x, cur->y, tab == 0 ? 0 : 128, 336, 120, 46, 25);
                w->tab_hilite->visible = 1;
            }
        } else {
            menu_hide(w->tab_hilite);
        }
        w->tab_hover = tab;
    }
    // Held in a local so that the closing sprite name below still pairs with the opening one if
    // the page's main switches to another page.
    const int page = w->page;
    if (page >= 0 && page < CAMP_PAGE_IDS && camp_page[page].main) {
        if (page == CAMP_SIREI)
            spr_name_on("sia lp");
        camp_page[page].main();
        if (page == CAMP_SIREI)
            spr_name_on("sia lpe");
    }
}

void camp_page_set(int id)
{
    camp_work_t* w = camp_work;
    if (!w || id == w->page || id < 0 || id >= CAMP_PAGE_IDS)
        return;
    camp_cost_close();
    camp_help_hide();
    menu_party_mark_clear();
    // The camp's two fonts load each sheet when a text first needs one of
    // its glyphs: loading every sheet here held sheets no page draws from.

    camp_group_free(w->list_group);
    camp_group_free(w->row_group);
    camp_group_free(w->job_group_h);
    camp_panel_hide();

    page_exit(w->page);
    // Restores the shell's background after the old page is gone and before init, where the new
    // page may set its own.
    camp_bg_set(nullptr);

    w->page = id;
    for (spr_entry* s : w->tab_spr)
        menu_hide(s);
    menu_hide(w->tab_hilite);
    // Forgets the hovered tab along with its highlight; otherwise a tab still under the pointer
    // would count as unchanged and stay unlit.
    w->tab_hover = -1;
    tab_bar_build();

    spr_name_on(camp_page[id].tag ? camp_page[id].tag : "");
    if (camp_page[id].init)
        camp_page[id].init();
    spr_name_on(nullptr);
}

void camp_money_draw()
{
    camp_work_t* w = camp_work;
    if (!w || !save_rec)
        return;
    const int amount[2] = {camp_money_clamp(int64_t(save_rec->ember)), camp_money_clamp(int64_t(save_rec->qp))};
    const int label_v[2] = {264, 288}, label_h[2] = {26, 22}, y[2] = {8, 30};
    for (int k = 0; k < 2; ++k) {
        if (!w->money_label[k])
            w->money_label[k] = spr_new();
        if (w->money_label[k]) {
            spr_set(w->money_label[k], w->pt_tex, 1226, y[k], 0, label_v[k], 48, label_h[k], 20);
            w->money_label[k]->visible = 1;
        }
        int v = amount[k];
        for (int d = 0; d < CAMP_MONEY_DIGITS; ++d) {
            spr_entry*& s = w->money_digit[k][d];
            if (!s)
                s = spr_new();
            if (!s)
                continue;
            // Hides leading places, while d > 0 keeps one digit for an amount of 0. For 1203 the
            // digits 3, 0, 2, 1 go to x = 1212, 1198, 1184 and 1170; the inner zero is shown
            // because v is still 120 there, and the fifth place is hidden.
            if (d > 0 && v == 0) {
                s->visible = 0;
                continue;
            }
            spr_set(s, w->pt_tex, 1212 - 14 * d, y[k], 0, (v % 10) * 24, 16, 22, 20);
            s->visible = 1;
            v /= 10;
        }
    }
}

void camp_help_set(const char* text)
{
    camp_work_t* w = camp_work;
    if (!w)
        return;
    if (w->help) {
        // Null text is drawn as an empty string. The window still appears then; camp_help_hide is
        // what takes it down.
        rend_text_set(w->help, vg_font20, 4, 4, 20, 20, 40, text ? text : "");
        w->help->dirty = 1;
    }
    if (w->help_spr && w->help) {
        spr_set(w->help_spr, w->help->slot, 268, 570, 0, 0, 820, 64, 12);
        w->help_spr->visible = 1;
    }
}

void camp_bg_set(const char* label, int width, int priority)
{
    camp_work_t* w = camp_work;
    if (!w || !w->bg)
        return;
    // The old page picture is freed while the sprite still refers to it, so the spr_set below must
    // follow without a return in between. If the new label does not load, that line falls back to
    // the shell's picture.
    tex_free(w->page_bg_tex);
    w->page_bg_tex = label ? tex_load(label) : nullptr;
    spr_set(w->bg, w->page_bg_tex ? w->page_bg_tex : w->bg_tex, 0, 0, 0, 0, 0, 0, priority);
    spr_tex_fit(w->bg);
    if (width > 0 && w->bg->w > width)
        w->bg->w = w->bg->uw = width;
    w->bg->visible = 1;
}

void camp_help_hide()
{
    if (camp_work)
        menu_hide(camp_work->help_spr);
}

void camp_panel_show(const char* label)
{
    camp_work_t* w = camp_work;
    if (!w || !menu_shell)
        return;
    // Frees the previous panel texture first, so showing one panel after another does not lose the
    // earlier one.
    camp_panel_hide();
    w->panel_tex = tex_load(label);
    if (w->panel_tex)
        camp_put(menu_shell->bg2, w->panel_tex, 0, 0, 0, 0, 1024, 576, 6);
}

void camp_panel_hide()
{
    if (menu_shell)
        menu_hide(menu_shell->bg2);
    if (camp_work) {
        tex_free(camp_work->panel_tex);
        camp_work->panel_tex = nullptr;
    }
}

void camp_chr_view()
{
    camp_work_t* w = camp_work;
    if (!w || !save_rec)
        return;
    const int id = w->hover_chr > 0 ? w->hover_chr : w->chosen;
    // Capacities and the lead's party are recomputed before the window opens, so that it shows
    // values matching the latest changes.
    if (chr_rec* r = chr_rec_get(id))
        chr_cap_calc(r);
    hensei_calc(save_rec->lead);
    // The protagonist page's picture cell and the items page's face grid
    // lie where the other pages leave the window's place at the top left:
    // there it stands right of the camp's panel, under the counters.
    const bool right = w->page == CAMP_HERO || w->page == CAMP_ITEM;
    chr_view_open(0, id, right ? CAMP_VIEW_RIGHT_X : 0, right ? CAMP_VIEW_RIGHT_Y : 0, 100, 0, nullptr);
}

void camp_grid_mark(int chr_id)
{
    camp_list_mark(chr_id);
}

// Pages, groups and sprites are released while camp_work is still valid, because the page exits
// and the hide routines read it. Only then is the block cleared.
void waz_exit()
{
    camp_work_t* w = camp_work;
    if (!w)
        return;
    chr_view_close_all();
    menu_hide(w->bg);
    yesno_close();
    popwin_close();
    // The skill window is built on entry; it goes with the camp.
    waza_info_free();
    camp_cost_close();
    setu_info_close();
    camp_help_hide();
    // Runs the exit of each page, opened or not, so a page's exit must cope with having nothing to
    // release. Ids 9 to 11 are left out because page_exit would map them to the party page again.
    for (int id = 1; id < CAMP_PAGE_IDS; ++id)
        if (id < 9 || id > 11)
            page_exit(id);
    camp_group_free(w->list_group);
    camp_group_free(w->row_group);
    camp_group_free(w->job_group_h);
    camp_group_free(w->tab_group);
    spr_clear(w->bg);
    spr_clear(w->help_spr);
    spr_clear(w->tab_hilite);
    for (spr_entry* s : w->tab_spr)
        spr_clear(s);
    for (spr_entry* s : w->money_label)
        spr_clear(s);
    for (auto& row : w->money_digit)
        for (spr_entry* s : row)
            spr_clear(s);
    camp_grid_free();
    camp_panel_hide();
    pictures_free();
    if (w->help)
        w->help->release = 2;
    if (w->rchr)
        w->rchr->release = 2;
    menu_list.total = -1;
    menu_scroll_bar_set();
    menu_party_win_off();
    menu_row_off();
    std::memset(&work_block, 0, sizeof work_block);
    camp_work = nullptr;
    waz_built = 0;
    // Back to the build state, so the next call of waz_main opens the camp from the start.
    camp_state = CAMP_ST_BUILD;
}
