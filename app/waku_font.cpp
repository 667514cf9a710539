// Engine fonts of the text boxes.
#include "app/waku_font.h"

#include "app/draw_link.h"

// Creates the three text fonts through the draw link and moves a shared current pointer among them
// by size; picks rely on the init having run, since they only copy these pointers.
CFont* waku_font_small;
CFont* waku_font_middle;
CFont* waku_font_large;
CFont* waku_font_cur;
CFont* waku_font_prev;

namespace {
const char* const FACE = "ＭＳ ゴシック";
}

void waku_font_init()
{
    waku_font_small = draw_link.font_create(FACE, 13);
    waku_font_middle = draw_link.font_create(FACE, 20);
    waku_font_large = draw_link.font_create(FACE, 24);
    waku_font_cur = waku_font_middle;
    waku_font_prev = nullptr;
}

void waku_font_free()
{
    draw_link.font_release(waku_font_small);
    draw_link.font_release(waku_font_middle);
    draw_link.font_release(waku_font_large);
    waku_font_small = waku_font_middle = waku_font_large = nullptr;
    // These two only alias the fonts released above, so they are cleared and not released
    // themselves.
    waku_font_cur = waku_font_prev = nullptr;
}

void waku_font_pick(int size)
{
    waku_font_prev = waku_font_cur;
    // Size 14 picks small, 20 middle, 26 large.
    if (size < 15)
        waku_font_cur = waku_font_small;
    else if (size < 21)
        waku_font_cur = waku_font_middle;
    else if (size < 27)
        waku_font_cur = waku_font_large;
}
