// Hotspots: every button, list entry and clickable cell is an item of a
// hotspot group. Once per frame the update moves each active group's
// current item with the mouse or, in key mode, moves the focus group's
// current item along its neighbour names, which may lead into another
// group; entering and leaving call the group's callback and entering plays
// the item's hover sound. Owns the pool of 64 groups and its globals.
#pragma once

#include <cstdint>

struct spr_entry;
struct tex_slot;
struct hit_data;
struct hit_mas;

using hit_cb = void (*)(hit_data* item, int entered);

constexpr int HIT_MAX = 64;
constexpr int HIT_NAME = 32;
constexpr int HIT_MAP_W = 1280;
constexpr int HIT_MAP_H = 720;
// A pixel map let go of, or made ahead (hit_mpw_ahead), is kept this many
// frames (hit_ctrl calls) for the next group that makes one, which takes it
// cleared.
constexpr int HIT_SPARE_MAP_FRAMES = 600;

// Direction bits of the repeat word and of hit_move.
enum hit_dir : uint32_t {
    HIT_UP = 0x1,
    HIT_DOWN = 0x2,
    HIT_LEFT = 0x4,
    HIT_RIGHT = 0x8,
};

struct hit_data {
    int32_t x, y, w, h;       // rectangle on the virtual screen
    spr_entry* sprite;        // may be null
    uint32_t value[4];        // the caller's values 1-4
    uint32_t in_use;
    uint32_t enabled;         // disabled items are neither hit nor reached by keys
    uint32_t hit_id;          // the id the item answers to in a pixel map
    uint32_t index;           // position in the group
    char name[HIT_NAME];
    char up[HIT_NAME], down[HIT_NAME], left[HIT_NAME], right[HIT_NAME];
    const char* last_target;  // the neighbour name last looked up by keys
    int32_t column, row;      // grid cell, set by the caller
    int32_t hover_sound;      // system sound played on entering; -1 none
    void* owner;              // for the caller's use
    hit_mas* group;           // the group holding the item
};

struct hit_mas {
    hit_data* items;          // tracked block "hit_data" of `capacity` items
    hit_cb callback;          // may be null
    int32_t count;
    int32_t capacity;
    int32_t current;          // -1 none
    uint32_t active;
    uint32_t saved_active;
    uint32_t key_priority;
    uint32_t in_use;
    int32_t grid_first;
    int32_t grid_size;
    int32_t grid_items;       // raised by the caller after each grid item
    int32_t columns, rows;
    uint8_t wrap_across, wrap_down;
    char grid_name[10];
    uint8_t key_lock;         // key navigation answers item 0 while set
    int32_t map_w, map_h;
    uint8_t* map;             // hit id per virtual-screen pixel, or null
};

extern hit_mas* hit_pool;  // HIT_MAX groups, allocated by hit_init
extern int hit_disable;    // while set the update does nothing
extern int hit_push_flag;
// The menu screens' active group, which hit_act_leave reads; null while no
// menu screen has one.
extern hit_mas* menu_act_hit;

void hit_init();
hit_mas* hit_new(int capacity, hit_cb callback);
void hit_free(hit_mas* group);
// Appends an item (the four words after the name are not kept). A group at
// its capacity refuses the item with a log line and answers null.
hit_data* hit_add(hit_mas* group, spr_entry* sprite, uint32_t hit_id, int x, int y, int w, int h, const char* name,
                  int unused1, int unused2, int unused3, int unused4, uint32_t v1, uint32_t v2, uint32_t v3,
                  uint32_t v4);
void hit_grid_set(hit_mas* group, int cells, int columns, int rows, int wrap_across, int wrap_down,
                  const char* grid_name);
void hit_grid_link(hit_mas* group);
// Links each item to its nearest neighbour on screen in each of the four
// directions (the nearest item whose centre lies within 45 degrees of that
// direction), for items placed freely rather than on the declared grid.
void hit_link_by_place(hit_mas* group);
hit_data* hit_cur_get(hit_mas* group);
int hit_test(hit_mas* group);
int hit_key_move(hit_mas* group);
int hit_move(hit_mas* group, uint32_t dir);
hit_data* hit_move_item(hit_mas* group, uint32_t dir);
hit_data* hit_cell_get(hit_mas* group, int column, int row);
void hit_sel_val(hit_mas* group, uint32_t v);
void hit_sel_val3(hit_mas* group, int v);
void hit_spr_off(hit_mas* group);
void hit_spr_sync(hit_mas* group);
void hit_all_off();
void hit_all_push();
void hit_all_pop();
// A modal layer (a question box, a board drawn over a screen) holds the
// other groups back while it is open, so that only the groups it makes
// afterwards answer the pointer and the keys: true when it pushed them (no
// other layer holds them back yet). Its close gives that answer back.
bool hit_modal_open();
void hit_modal_close(bool pushed);
void hit_act_leave();
void hit_mpw_new(hit_mas* group);
// A screen to come that will make a pixel map has one made ahead, its pages
// in, by the first hit_ctrl that finds no picture asked ahead left to load:
// that screen's build then takes it without faulting in 900 KB of fresh
// pages. Kept as a map let go of is.
void hit_mpw_ahead();
void hit_mpw_paint(const tex_slot* slot, uint8_t* map, int x, int y, int map_w, int map_h, uint32_t hit_id);
void hit_ctrl();
// On the frame the left button goes down, the group's current item becomes
// the one under the pointer, when there is one, whether the mouse or a key
// leads: a window that decides on its current item then acts on the item
// clicked, even where the keys had put the current item elsewhere or the
// pointer came onto the item this frame (the groups follow the pointer only
// after the screen's step). True when the click is on an item of the group
// (now the current one): a screen that keeps what it lit decides on that
// item instead.
bool hit_click_take(hit_mas* group);
// The current item as a screen that decides on it reads it: on a click's
// frame the item under the pointer (hit_click_take), else the current one.
hit_data* hit_click_cur(hit_mas* group);
void hit_ctrl_focus(hit_mas* group);
