// The EX-ability picker.
#include "camp/camp_exabi.h"

#include <cstdio>
#include <cstring>

#include "app/hit.h"
#include "app/spr.h"
#include "app/tate_bar.h"
#include "app/tex.h"
#include "camp/camp_common.h"
#include "camp/camp_shell.h"
#include "flow/chr_make.h"
#include "flow/job.h"
#include "flow/para2.h"
#include "flow/party_rec.h"
#include "flow/save.h"
#include "platform/input_words.h"
#include "platform/log.h"

int exabi_list[EXABI_LIST_MAX];
int exabi_len;
int exabi_filter = 3;
int exabi_pos[4];

namespace {

struct exabi_t {
    bool open;
    hit_mas* rows;
    hit_mas* tabs;
    tate_bar bar;
    bool bar_on;
    spr_entry* backdrop;
    tex_slot* pics[4];
    int row_index;  // list index under the pointer, -1 none
    int row_id;
};
exabi_t ex;

// The tab order left to right.
const int tab_filter[4] = {3, 1, 2, 0};

bool bound(int id) { return (id >= 21 && id <= 60) || (id >= 130 && id <= 159); }

int owned(int id) { return save_rec && id > 0 && id < 512 ? int(save_rec->item_count[id]) : 0; }

int slot_member(const party_rec& p, int slot)
{
    return slot >= 0 && slot < 3 ? int(p.member[slot]) : slot == 3 ? int(p.hero) : 0;
}

void free_group(hit_mas*& g)
{
    if (g)
        hit_free(g);
    g = nullptr;
}

void win_build()
{
    const int pos = exabi_pos_fix(exabi_pos[exabi_filter & 3], exabi_len);
    exabi_pos[exabi_filter & 3] = pos;
    free_group(ex.rows);
    const bool w = camp_wide != 0;
    const int x0 = (w ? 274 : 320) + 4, y0 = 108 + 32;
    const int shown = exabi_len < EXABI_ROWS ? exabi_len : EXABI_ROWS;
    ex.rows = hit_new(EXABI_ROWS, nullptr);
    if (ex.rows) {
        hit_grid_set(ex.rows, shown, 1, shown, 0, 0, "SKGL");
        for (int r = 0; r < shown && pos + r < exabi_len; ++r) {
            const int id = exabi_list[pos + r];
            if (id <= 0)
                continue;
            char name[HIT_NAME];
            std::snprintf(name, sizeof name, "%s_%d_%d", "SKGL", 0, pos + r);
            if (hit_data* item = hit_add(ex.rows, nullptr, uint32_t(id), x0, y0 + 60 * r, w ? 374 : 328, 60, name,
                                         0, 0, 0, 0, uint32_t(id), uint32_t(pos + r), 0, 0)) {
                item->column = 0;
                item->row = r;
                item->value[1] = uint32_t(pos + r);
            }
            ++ex.rows->grid_items;
        }
        hit_grid_link(ex.rows);
        ex.rows->active = 1;
    }
    free_group(ex.tabs);
    ex.tabs = hit_new(4, nullptr);
    if (ex.tabs) {
        hit_grid_set(ex.tabs, 4, 4, 1, 0, 0, "SKGT");
        const int tx = w ? 307 : 322;
        for (int i = 0; i < 4; ++i) {
            char name[HIT_NAME];
            std::snprintf(name, sizeof name, "%s_%d_%d", "SKGT", 0, tab_filter[i]);
            if (hit_data* item = hit_add(ex.tabs, nullptr, uint32_t(tab_filter[i]), tx + 82 * i, 112, 80, 24, name,
                                         0, 0, 0, 0, uint32_t(tab_filter[i]), 0, 0, 0)) {
                item->column = i;
                item->row = 0;
            }
            ++ex.tabs->grid_items;
        }
        hit_grid_link(ex.tabs);
        ex.tabs->active = 1;
    }
}

void bar_set()
{
    if (ex.bar_on)
        tate_bar_free(&ex.bar);
    std::memset(&ex.bar, 0, sizeof ex.bar);
    const int count = exabi_len - 8 > 1 ? exabi_len - 8 : 1;
    LogTxtPrintf("sklmake_coin_sel_on_list_bar a %x\n", unsigned(count));
    tate_bar_init(&ex.bar, EXABI_ROWS, count, 644, 140, 540, 25);
    ex.bar.in_use = 1;
    ex.bar.pos = exabi_pos[exabi_filter & 3];
    ex.bar_on = true;
    LogTxtPrintf("sklmake_coin_sel_on_list_bar b %d %d\n", ex.bar.pos, count);
}

}  // namespace

int exabi_class(int id)
{
    if (bound(id))
        return 0;
    if (id >= 71 && id <= 104)
        return 1;
    if (id >= 105 && id <= 121)
        return 2;
    return 3;
}

int exabi_pos_fix(int pos, int len)
{
    const int count = len - 8 > 1 ? len - 8 : 1;
    if (pos < 0)
        return 0;
    if (pos >= count)
        return pos == count ? (count - 1 > 0 ? count - 1 : 0) : 0;
    return pos;
}

int exabi_list_build(int filter, int slot)
{
    exabi_len = 0;
    exabi_list[exabi_len++] = 1;
    const party_rec* p = party_cur_get();
    const int member = p ? slot_member(*p, slot) : 0;
    const int own = member > 0 ? para2_chr_get(member).ex_ability : 0;
    for (int cls = 0; cls < 3; ++cls) {
        if (filter != 3 && filter != cls)
            continue;
        int lo[2] = {21, 130}, hi[2] = {60, 159}, parts = 2;
        if (cls == 1) {
            lo[0] = 71;
            hi[0] = 104;
            parts = 1;
        } else if (cls == 2) {
            lo[0] = 105;
            hi[0] = 121;
            parts = 1;
        }
        for (int k = 0; k < parts; ++k)
            for (int id = lo[k]; id <= hi[k] && exabi_len < EXABI_LIST_MAX; ++id) {
                // A slot with a member keeps only that member's own bound
                // ability; an empty slot keeps any.
                if (cls == 0 && member > 0 && id != own)
                    continue;
                if (owned(id))
                    exabi_list[exabi_len++] = id;
            }
    }
    return exabi_len;
}

void exabi_filter_set(int filter)
{
    exabi_filter = filter & 3;
    exabi_list_build(exabi_filter, camp_work ? camp_work->exabi_slot : 0);
    win_build();
    bar_set();
}

void exabi_open()
{
    job_waza_learn_all();
    if (chr_rec* hero = chr_rec_get(40))
        chr_rec_calc(hero);
    ex = exabi_t{};
    ex.open = true;
    ex.row_index = ex.row_id = -1;
    const bool w = camp_wide != 0;
    ex.pics[0] = tex_load("CID_ABIEX_SORT");
    ex.pics[1] = tex_load(w ? "CID_ABIEX_BG_W" : "CID_ABIEX_BG");
    ex.pics[2] = tex_load(w ? "CID_ABI_ITA_BASE_ACT_W" : "CID_ABI_ITA_BASE_ACT");
    ex.pics[3] = tex_load("CID_VLT_MENU_ITEM_SORT_BG1");
    ex.backdrop = spr_new();
    if (ex.backdrop) {
        spr_set(ex.backdrop, nullptr, w ? 274 : 320, 110, 0, 0, w ? 390 : 344, 594, 19);
        ex.backdrop->colour = {0, 0, 0, 255};
        ex.backdrop->visible = 1;
    }
    exabi_filter_set(exabi_filter);
}

int exabi_main()
{
    if (!ex.open)
        return -1;
    if (ex.bar_on) {
        const int r = tate_bar_ctrl(&ex.bar, 0, 0, 1, 0);
        if (r == TATE_BAR_MOVED) {
            if (camp_scroll_sound_step(g_BtnHold))
                camp_se(0);
            exabi_pos[exabi_filter & 3] = ex.bar.pos;
            win_build();
            return 0;
        }
        if (r == TATE_BAR_DRAGGING || ex.bar.dragging)
            return 0;
    }
    const hit_data* tab = ex.tabs ? hit_cur_get(ex.tabs) : nullptr;
    if (tab && (g_BtnTrigger & BTN_DECIDE)) {
        camp_se(0);
        exabi_filter_set(int(tab->hit_id));
        return 0;
    }
    if (g_BtnTrigger & BTN_CANCEL)
        return -1;
    const hit_data* cur = ex.rows ? hit_cur_get(ex.rows) : nullptr;
    ex.row_index = cur ? int(cur->value[1]) : -1;
    ex.row_id = cur ? int(cur->hit_id) : -1;
    if (cur && (g_BtnTrigger & BTN_DECIDE)) {
        camp_se(0);
        exabi_choose(int(cur->hit_id));
        return 1;
    }
    return 0;
}

void exabi_choose(int id)
{
    party_rec* p = party_cur_get();
    if (!p)
        return;
    const int slot = camp_work ? camp_work->exabi_slot : 0;
    party_ex_set(*p, slot, id);
    party_ex_fix(*p);
}

void exabi_close()
{
    if (!ex.open)
        return;
    for (tex_slot* t : ex.pics)
        tex_free(t);
    spr_clear(ex.backdrop);
    free_group(ex.rows);
    free_group(ex.tabs);
    if (ex.bar_on)
        tate_bar_free(&ex.bar);
    ex = exabi_t{};
}
