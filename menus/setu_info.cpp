// The explanation window.
#include "menus/setu_info.h"

#include <cstring>

#include "app/act_mes.h"
#include "app/mes_line.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "flow/mes_dat.h"
#include "menus/menu_common.h"
#include "platform/log.h"

// Shows an event's text one page at a time over a full-screen picture. Opening fills one static
// block and gives its text object setu_info_draw as the draw callback. Each draw starts at
// setu_info_start and leaves it on the next page's first line, where setu_info_more looks for
// further text. There is one window at most: opening again closes the one before.
setu_info_t* setu_info;
int setu_info_evt;
int setu_info_start;
int setu_info_len = SETU_INFO_PAGE;

namespace {

setu_info_t block;
// The hero name the pages print in place of the player's.
const char* const DEFAULT_HERO = "主人公";
constexpr int LINE_BYTES = 256;
char page_line[SETU_INFO_PAGE][LINE_BYTES];
int page_count;

// An event the pages can show: a number inside the table whose row is in a
// loaded file. Any other number (the event map answers row 0 of file 0 for
// it, the "no event" row) shows an empty page.
bool evt_known(int evt)
{
    if (evt <= 0 || evt >= EVT_NO_MAX)
        return false;
    const mesx_ent e = mesx_get(evt);
    return e.slot != 0 || e.row != 0;
}

// An unknown event reads as empty lines, so setu_info_more answers 0 and a page stops at its first
// line.
const char* line_at(int n) { return evt_known(setu_info_evt) ? mes_line(setu_info_evt, n) : ""; }

void draw_line(rend_obj* o, const char* text, int k)
{
    rend_text_put(o, vg_font20, 100, 68 + 24 * k, 20, 20, 54, text);
}

}  // namespace

void setu_info_open(int evt)
{
    if (act_mes_main) {
        act_mes_layout_wide();
        act_mes_draw_off();
    }
    // Has to come before the assignments below: closing an open window sets setu_info_evt and
    // setu_info_start back to 0.
    setu_info_close();
    setu_info_len = SETU_INFO_PAGE;
    setu_info_start = 0;
    setu_info_evt = evt;
    if (evt != 0 && !evt_known(evt))
        LogTxtPrintf("explanation window: event %d is not in the event files; the page is empty\n", evt);
    std::memset(&block, 0, sizeof block);
    setu_info = &block;
    block.bg = spr_new();
    block.text_spr = spr_new();
    block.bg_tex = tex_load("CID_CHRSEL_SETU_INFO");
    block.text = rend_new(2048, 1024, "w_setu_etc");
    if (block.text) {
        block.text->draw_cb = setu_info_draw;
        block.text->user[0] = evt;
        block.text->dirty = 1;
    }
    if (block.bg) {
        spr_set(block.bg, block.bg_tex, 0, 0, 0, 0, 1280, 720, 125);
        block.bg->visible = 1;
    }
    if (block.text_spr && block.text) {
        spr_set(block.text_spr, block.text->slot, 0, 0, 0, 0, 1280, 730, 126);
        block.text_spr->visible = 1;
    }
    page_count = 0;
}

void setu_info_close()
{
    if (!setu_info)
        return;
    spr_clear(block.bg);
    spr_clear(block.text_spr);
    tex_free(block.bg_tex);
    if (block.text)
        block.text->release = 2;
    std::memset(&block, 0, sizeof block);
    setu_info = nullptr;
    setu_info_evt = 0;
    setu_info_start = 0;
    page_count = 0;
}

int setu_info_more()
{
    const char* line = line_at(setu_info_start);
    return line && line[0] ? 1 : 0;
}

// A call that draws lines moves setu_info_start on, so drawing again shows the following page, not
// the same one.
void setu_info_draw(rend_obj* o)
{
    if (o && o->slot && o->slot->texture) {
        rend_text clear{};
        rend_text_draw(o, &clear, 1);
    }
    page_count = 0;
    // The second limit guards page_line, which has SETU_INFO_PAGE rows, should setu_info_len be
    // set higher.
    for (int k = 0; k < setu_info_len && k < SETU_INFO_PAGE; ++k) {
        const char* line = line_at(setu_info_start);
        if (!line || !line[0])
            break;
        if (std::strcmp(line, "#PAGE") == 0) {
            ++setu_info_start;
            break;
        }
        char text[LINE_BYTES];
        mes_line(line, text, sizeof text, nullptr, 0, nullptr, 0, DEFAULT_HERO, nullptr);
        sjis_cut(page_line[page_count], LINE_BYTES, text, LINE_BYTES - 1);
        draw_line(o, text, k);
        ++page_count;
        ++setu_info_start;
    }
}

int setu_info_page_count() { return page_count; }

const char* setu_info_page_line(int k) { return k >= 0 && k < page_count ? page_line[k] : ""; }
