// The text boxes' three engine fonts (small 13, middle 20 and large 24 of
// the face "ＭＳ ゴシック"), made at start-up and freed at game end, and the
// pick by text size. Owns the three fonts and the current and previous one.
#pragma once

class CFont;

extern CFont* waku_font_small;
extern CFont* waku_font_middle;
extern CFont* waku_font_large;
extern CFont* waku_font_cur;
extern CFont* waku_font_prev;

void waku_font_init();
void waku_font_free();
// Keeps the current font as the previous one and makes current the small
// font below 15, the middle below 21, the large below 27; from 27 on the
// current font stays.
void waku_font_pick(int size);
