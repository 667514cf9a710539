// The guide (mode 3) and the FAQ (mode 29, the guide entered from the
// root): a topic list whose topics open explanation pages, and the views no
// topic opens (the skill dictionary, the item-set lists, the spoiler
// unlock), entered by their state numbers.
#pragma once

#include <cstdint>

#include "menus/menu_common.h"

// Where the help says how to go back: a strip at the page's top-right
// corner, held by the page picture below the part the page shows (from y
// GUIDE_BACK_SRC_Y). It is shown where a right click goes back: over an open
// topic's pages (back to the list) in both modes, and over the list in the
// FAQ only (back to the root; the guide's list stays on cancel).
constexpr int GUIDE_BACK_X = 848, GUIDE_BACK_Y = 8, GUIDE_BACK_W = 400, GUIDE_BACK_H = 32;
constexpr int GUIDE_BACK_SRC_Y = 720;

struct spr_entry;
struct tex_slot;
struct rend_obj;
struct hit_mas;

constexpr int SETU_TOPICS = 34;
constexpr int SETU_DICT_CELLS = 266;  // 7 columns x 38 rows
constexpr int SETU_SETS = 29;
constexpr int SETU_SET_ENTRIES = 100;

struct setu_state_t {
    menu_hover hover;
    int32_t topic_count;
    int32_t topic[SETU_TOPICS];
    int32_t top, step;
    hit_mas* group;          // "SETUC"
    spr_entry* hilite;
    spr_entry* plate[SETU_TOPICS];
    spr_entry* back_line;    // the page's "how to go back" strip, over a topic's pages
    tex_slot* ita_tex;       // topic plates
    tex_slot* sel_tex;       // "CID_CHRSEL_SETU_SEL"
    tex_slot* waza_tex;      // "CID_CHRSEL_SETU_WAZA"
    tex_slot* name_tex;      // "CID_CHRSEL_SETU_WAZA_NAME"
    rend_obj* mes;           // "w_tex_setu_mes"
    spr_entry* mes_spr;
    int32_t owned_count;
    int32_t owned[64];
    tex_slot* face_tex[64];
    // skill dictionary
    int32_t dict_count;
    int32_t dict[SETU_DICT_CELLS];
    hit_mas* dict_group;     // "WAC"
    spr_entry* dict_name[SETU_DICT_CELLS];
    spr_entry* dict_frame;
    spr_entry* dict_rule;
    spr_entry* dict_cursor;
    tex_slot* dict_frame_tex;
    menu_hover dict_hover;
    // item-set views
    hit_mas* set_group;      // "SEIS"
    hit_mas* item_group;     // "SEIX"
    rend_obj* set_text;      // "w_set_item_sel"
    rend_obj* item_text;     // "w_set_item_id"
    spr_entry* set_text_spr;
    spr_entry* item_text_spr;
    spr_entry* set_plate[17];
    spr_entry* item_plate[SETU_SET_ENTRIES];
    spr_entry* faces[64];      // the owned cast under a hovered item
    spr_entry* face_marks[64]; // their party marks
    int32_t set_total[SETU_SETS], set_seen[SETU_SETS];
    int32_t item_count;
    int32_t item_row[SETU_SET_ENTRIES], item_state[SETU_SET_ENTRIES];
    int32_t open_set;
    menu_hover set_hover, item_hover;
    menu_ledger ledger;
};
extern setu_state_t* setu_state;
extern int setu_st;    // the state of setu_main
constexpr int SETU_ST_PAGE = 11;  // setu_st while a topic's page stands
extern int setu_done;  // 1 once the player cancelled out of the topic list
// A topic's page stands and waits for the player: a decide turns to the
// next page or goes back to the topics, a cancel goes back.
bool setu_page_waits();

struct faq_state_t {
    int32_t unused;
};
extern faq_state_t* faq_state;
extern int faq_st;

// The topics of the save in use (answers the count).
int setu_topics_of(int* topics, int cap);
// The event a topic shows for the save in use, 0 for none.
int setu_topic_evt(int topic);
void setu_topic_open(int topic);
void setu_list_show();
void setu_list_hide();
// The dictionary's entries for the save in use (at most 266).
int setu_dict_entries(int* out, int cap);
// The item-set table: 29 rows of 100 entries, empty.
extern int32_t setu_item_set_tbl[SETU_SETS][SETU_SET_ENTRIES];
// Performs the spoiler unlock in the save (state 380).
void setu_unlock_apply();
