// The explanation window: a full-screen page of an event's text, 25 lines
// a page, a "#PAGE" line ending a page early. The guide, the news and the
// new game page through it; the shell closes it on every mode change.
#pragma once

struct rend_obj;
struct spr_entry;
struct tex_slot;

constexpr int SETU_INFO_PAGE = 25;

struct setu_info_t {
    spr_entry* bg;
    spr_entry* text_spr;
    tex_slot* bg_tex;   // "CID_CHRSEL_SETU_INFO"
    rend_obj* text;     // "w_setu_etc", 2048 x 1024
};
// Null while closed.
extern setu_info_t* setu_info;
extern int setu_info_evt;    // the event shown
extern int setu_info_start;  // the index of the next page's first line
extern int setu_info_len;    // the page length, 25

void setu_info_open(int evt);
void setu_info_close();
// 1 when the event has a non-empty line at the current page start.
int setu_info_more();
// The text object's draw callback: one page.
void setu_info_draw(rend_obj* object);
// The lines the last page drew, after the line split (for the tests): their
// count, and line k ("" outside).
int setu_info_page_count();
const char* setu_info_page_line(int k);
