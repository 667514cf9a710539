// The table's help window (see setu_win.h). The page view is the menus'
// explanation window (setu_info).
#include "table/setu_win.h"

#include <cstdio>
#include <cstring>

#include "app/boot_services.h"
#include "app/hit.h"
#include "app/rend.h"
#include "app/se.h"
#include "app/spr.h"
#include "app/tex.h"
#include "menus/setu_info.h"
#include "platform/input_words.h"

namespace {

// Runs a topic list and a page view as one small state machine over a single global record. Init
// fills the record with topics, textures, sprites and hit areas; each control call then handles
// one step, and opening or closing a page takes a call of its own. The closed flag only reports
// that the player is done: the record and its resources stay held until the free call.
enum setu_step : int32_t { ST_LIST = 0, ST_OPEN = 10, ST_PAGE = 11, ST_CLOSE = 12, ST_CLOSE_BOTH = 13 };

constexpr int SE_OK = 0;
constexpr int SE_SEL = 1;
constexpr int BTN_W = 320, BTN_CELL_H = 48;

struct setu_win_rec {
    bool open;
    int32_t mode;
    int32_t closed;
    int32_t step;
    int32_t hover;   // topic item, -1 none
    int32_t page_topic;
    hit_mas* hit;
    spr_entry* bar;
    spr_entry* button[SETU_WIN_TOPICS];
    spr_entry* bg;
    int32_t cnt;
    int32_t topic[SETU_WIN_TOPICS];
    tex_slot* tex_btn;   // "CID_CHRSEL_SETU_ITA3": one 320x48 cell per topic
    tex_slot* tex_sel;   // "CID_CHRSEL_SETU_SEL"
    tex_slot* tex_bg;    // "CID_MA_SELWIN_BG2"
};
setu_win_rec g_setu{};

// Topic number to the event that holds its text.
constexpr int topic_evt[11] = {0, 206, 207, 208, 1017, 1018, 1020, 827, 828, 832, 833};

int item_x() { return 480; }
// Mode 1 lists eight topics and mode 0 five, so mode 1 starts higher and packs tighter: its last
// row is at 188 + 41 * 7 = 475, against 212 + 51 * 4 = 416. The pitch equals item_h(), so the hit
// areas meet without gaps.
int item_y(int i) { return g_setu.mode ? 188 + 41 * i : 212 + 51 * i; }
int item_h() { return g_setu.mode ? 41 : 51; }

void topics_show(bool on)
{
    for (int i = 0; i < g_setu.cnt; ++i)
        if (g_setu.button[i])
            g_setu.button[i]->visible = on && g_setu.tex_btn != nullptr;
    if (g_setu.bg)
        g_setu.bg->visible = on && g_setu.tex_bg != nullptr;
    // Only hiding touches the bar; showing the list again leaves it to hover_follow to bring it
    // back.
    if (!on && g_setu.bar)
        g_setu.bar->visible = 0;
}

void hover_follow()
{
    const hit_data* h = g_setu.hit ? hit_click_cur(g_setu.hit) : nullptr;
    // value[1] is read as the row number that setu_win_init passed to hit_add. No hit, or a row
    // beyond the list, gives -1.
    const int item = h && static_cast<int>(h->value[1]) < g_setu.cnt ? static_cast<int>(h->value[1]) : -1;
    // Leaving when nothing changed makes the sound play once per move instead of on every frame.
    if (item == g_setu.hover)
        return;
    g_setu.hover = item;
    spr_entry* bar = g_setu.bar;
    if (item < 0) {
        if (bar)
            bar->visible = 0;
        return;
    }
    se_sys_play(SE_SEL);
    if (bar) {
        // The bar repeats the hovered topic's own button cell, at priority 88 against 86 for the
        // buttons. Topic 3 is cut from y = 3 * 48 = 144 of the texture.
        spr_set(bar, g_setu.tex_btn, item_x(), item_y(item), 0, g_setu.topic[item] * BTN_CELL_H, BTN_W, BTN_CELL_H,
                88);
        bar->visible = g_setu.tex_btn != nullptr;
    }
}

}  // namespace

int setu_topic_event(int topic) { return topic >= 1 && topic <= 10 ? topic_evt[topic] : 0; }

void setu_win_init(int mode)
{
    if (g_setu.open)
        return;
    // Zeroing the record also selects ST_LIST and clears the closed flag. Hover needs its own -1
    // below, because 0 is a real row.
    g_setu = setu_win_rec{};
    g_setu.open = true;
    g_setu.mode = mode ? 1 : 0;
    g_setu.hover = -1;
    g_setu.tex_bg = tex_load("CID_MA_SELWIN_BG2");
    if ((g_setu.bg = spr_new())) {
        const int w = g_setu.tex_bg && g_setu.tex_bg->pic_w > 0 ? g_setu.tex_bg->pic_w : 704;
        const int h = g_setu.tex_bg && g_setu.tex_bg->pic_h > 0 ? g_setu.tex_bg->pic_h : 344;
        spr_set(g_setu.bg, g_setu.tex_bg, SETU_WIN_X, SETU_WIN_Y, 0, 0, w, h, 85);
    }
    g_setu.tex_btn = tex_load("CID_CHRSEL_SETU_ITA3");
    g_setu.tex_sel = tex_load("CID_CHRSEL_SETU_SEL");

    int n = 0;
    // Mode 1 puts three topics ahead of the common five, which fills topic[] exactly (3 + 5 = 8).
    // One more topic would need a larger SETU_WIN_TOPICS.
    if (g_setu.mode) {
        g_setu.topic[n++] = 6;
        g_setu.topic[n++] = add_flags[1] ? 9 : 7;
        g_setu.topic[n++] = add_flags[1] ? 10 : 8;
    }
    for (int t = 1; t <= 5; ++t)
        g_setu.topic[n++] = t;
    g_setu.cnt = n;

    g_setu.hit = hit_new(SETU_WIN_TOPICS, nullptr);
    if (g_setu.hit)
        hit_grid_set(g_setu.hit, n, 1, n, 1, 1, "SETUC");
    for (int i = 0; i < n; ++i) {
        if (g_setu.hit) {
            char name[HIT_NAME];
            std::snprintf(name, sizeof name, "%s_%d_%d", "SETUC", 0, i);
            if (hit_data* h = hit_add(g_setu.hit, nullptr, 0, item_x(), item_y(i), BTN_W, item_h(), name, 0, 0, 0,
                                      0, static_cast<uint32_t>(g_setu.topic[i]), static_cast<uint32_t>(i), 0, 0)) {
                h->column = 0;
                h->row = i;
                ++g_setu.hit->grid_items;
            }
        }
        if ((g_setu.button[i] = spr_new()))
            spr_set(g_setu.button[i], g_setu.tex_btn, item_x(), item_y(i), 0, g_setu.topic[i] * BTN_CELL_H, BTN_W,
                    BTN_CELL_H, 86);
    }
    if (g_setu.hit) {
        g_setu.hit->key_priority = 50;
        hit_grid_link(g_setu.hit);
        // With key input the list starts on its first row, unless a row is already current.
        if (g_KeyInputMode && g_setu.hit->count > 0 && g_setu.hit->current < 0)
            g_setu.hit->current = 0;
        hit_spr_off(g_setu.hit);
    }
    if ((g_setu.bar = spr_new())) {
        spr_set(g_setu.bar, g_setu.tex_sel, item_x(), item_y(0), 0, 0, 16, 16, 86);
        g_setu.bar->visible = 0;
    }
    topics_show(true);
}

void setu_win_ctrl()
{
    if (!g_setu.open)
        return;
    switch (g_setu.step) {
    case ST_LIST:
        // Cancel is tested first, so it wins over a decide pressed in the same frame.
        if (g_BtnTrigger & BTN_CANCEL) {
            g_setu.closed = 1;
            return;
        }
        hover_follow();
        // hover_follow has already run, so decide acts on this frame's row. The test for hover >=
        // 0 matters because ST_OPEN uses it as an index unchecked.
        if ((g_BtnTrigger & BTN_DECIDE) && g_setu.hover >= 0)
            g_setu.step = ST_OPEN;
        return;
    case ST_OPEN:
        se_sys_play(SE_OK);
        topics_show(false);
        g_setu.page_topic = g_setu.topic[g_setu.hover];
        setu_info_open(setu_topic_event(g_setu.page_topic));
        g_setu.step = ST_PAGE;
        return;
    case ST_PAGE:
        if (g_BtnTrigger & BTN_DECIDE) {
            // While more text remains, decide marks the text dirty and stays on the page; after
            // the last part it closes the page.
            if (setu_info_more()) {
                if (setu_info && setu_info->text)
                    setu_info->text->dirty = 1;
            } else {
                g_setu.step = ST_CLOSE;
            }
        }
        // This comes after the decide branch and overrides its step when both buttons are pressed.
        // Both close steps run the same code.
        if (g_BtnTrigger & BTN_CANCEL)
            g_setu.step = (g_BtnTrigger & BTN_DECIDE) ? ST_CLOSE_BOTH : ST_CLOSE;
        return;
    case ST_CLOSE:
    case ST_CLOSE_BOTH:
        setu_info_close();
        g_setu.page_topic = 0;
        topics_show(true);
        // Forgetting the row makes hover_follow see a change on the next list frame, so the bar
        // returns even if the cursor has not moved.
        g_setu.hover = -1;
        if (g_setu.bar)
            g_setu.bar->visible = 0;
        g_setu.step = ST_LIST;
        return;
    default:
        g_setu.step = ST_LIST;
        return;
    }
}

bool setu_win_closed() { return !g_setu.open || g_setu.closed != 0; }

void setu_win_free()
{
    if (!g_setu.open)
        return;
    setu_info_close();
    if (g_setu.hit)
        hit_free(g_setu.hit);
    for (spr_entry*& s : g_setu.button)
        spr_clear(s);
    spr_clear(g_setu.bar);
    spr_clear(g_setu.bg);
    for (tex_slot* t : {g_setu.tex_btn, g_setu.tex_sel, g_setu.tex_bg})
        if (t)
            tex_free(t);
    // Clearing the record drops the released handles and the open flag, so a second free returns
    // at once and init can run again.
    g_setu = setu_win_rec{};
}

int setu_win_topics(int out[SETU_WIN_TOPICS])
{
    // With no window open the count is 0 and out is left untouched.
    for (int i = 0; i < g_setu.cnt; ++i)
        out[i] = g_setu.topic[i];
    return g_setu.open ? g_setu.cnt : 0;
}

int setu_win_page_topic() { return g_setu.page_topic; }

void setu_win_hover_set(int item)
{
    // Only the hit area's current item moves here; g_setu.hover is left for hover_follow to
    // update. There is no lower bound, so -1 passes through as no item.
    if (g_setu.hit && item < g_setu.hit->count)
        g_setu.hit->current = item;
}
