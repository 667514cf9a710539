// The table screen's block of each table actor: the sprites that show the
// seat's hand, melds, river, status panel and member panels, the pictures
// and text targets of the seat and its members, and the table textures of
// the layout. Built once when the table screen starts and released when it
// ends; the drawers only move, re-cell, colour, show and hide the sprites.
//
// The blocks live here, one per screen position (the actor's display
// index); the actors themselves do not carry them. Owns g_table_tex, the
// blocks and the table screen's layout word.
#pragma once

#include <cstdint>

#include "table/table_lay.h"

struct mjgamechr;
struct rend_obj;
struct spr_entry;
struct tex_slot;

constexpr int TABLE_HAND_SLOTS = 14;
constexpr int TABLE_MELD_SPRITES = 7;
constexpr int TABLE_RIVER_MAX = 40;
constexpr int TABLE_POINT_DIGITS = 8;
constexpr int TABLE_GAUGE_DIGITS = 10;
constexpr int TABLE_PIPS = 12;
constexpr int TABLE_CHARGE_SPRITES = 13;
constexpr int MEMBER_ICON_SPRITES = 90;
constexpr int TABLE_MEMBER_BLKS = 8;

// The sprites, pictures and text target of one member's panel.
struct member_blk {
    spr_entry* drain_cnt[4];  // tens (or only) digit, units digit, spare, icon
    spr_entry* stop_cnt[4];
    spr_entry* sub_icon;
    spr_entry* text;
    spr_entry* window;
    spr_entry* tag;
    spr_entry* name_strip;
    spr_entry* picture;
    tex_slot* picture_tex;  // CID_CHR_BTL_P1_ / _P2_
    tex_slot* face_tex;     // CID_CHR_S_FACE_
    rend_obj* target;       // 512 x 128 member text
    int32_t popup_anchor;
    spr_entry* icon[MEMBER_ICON_SPRITES];
};

struct table_blk {
    int32_t built;
    mjgamechr* actor;
    int32_t pos;     // screen position
    int32_t layout;  // 1 two seats, 2 four seats
    const table_lay_row* lay;
    const hai_atlas* atlas[ATLAS_USES];

    spr_entry* hand[TABLE_HAND_SLOTS][2];
    spr_entry* meld[4][TABLE_MELD_SPRITES];
    spr_entry* riichi_arrow[TABLE_HAND_SLOTS];
    spr_entry* darkness[TABLE_HAND_SLOTS];
    spr_entry* push;
    spr_entry* river[TABLE_RIVER_MAX][2];  // strip, face
    spr_entry* name_plate;
    spr_entry* wind_mark;
    spr_entry* dealer_mark;
    spr_entry* turn_frame;
    spr_entry* point_digit[TABLE_POINT_DIGITS];
    spr_entry* gauge_digit[TABLE_GAUGE_DIGITS];
    spr_entry* pip[TABLE_PIPS];
    spr_entry* charge[TABLE_CHARGE_SPRITES];
    spr_entry* status;
    rend_obj* status_target;  // 256 x 256 team status list
    spr_entry* point_sign;
    spr_entry* riichi_stick;
    spr_entry* face;
    spr_entry* panel;
    spr_entry* seat_frame;
    spr_entry* plate_frame;
    spr_entry* plate_cell;
    spr_entry* auto_draw;
    spr_entry* stand;
    tex_slot* stand_tex;    // CID_CHR_STAND_B_ / _STAND_P4_
    tex_slot* face_tex;     // CID_CHR_V4_FACE_S_
    tex_slot* face_ex_tex;  // CID_CHR_V4_FACE_EX_
    int32_t member_cnt;     // member blocks built
    member_blk member[TABLE_MEMBER_BLKS];
    uint8_t riichi_flag[TABLE_HAND_SLOTS];
    // The winning kinds shown to the near seat (by kind) and whether shown.
    uint8_t ata_shown[64];
    int32_t ata_shown_on;
};

// The table textures of the layout being shown (null entries: empty).
extern tex_slot* g_table_tex[TABLE_TEX_MAX];
extern int32_t g_table_layout;

// Loads the 72 table textures of a layout (1 or 2); a missing label leaves
// its entry null. Frees the ones loaded before.
void table_tex_load(int layout);
void table_tex_free();

// The block of an actor (by its display index), or null when the actor is
// null, its index is outside 0..3 or its block is not built.
table_blk* table_blk_of(const mjgamechr* a);

// Builds the block of an actor at its display index for the layout whose
// table textures are loaded (g_table_layout), with
// its layout row and atlas sets: every sprite created hidden in a fixed
// order (spare and reserved handles left out), the seat's pictures by the
// code name of member slot 0, a member block per member below the team's
// member count. Needs the actor's team copy; does nothing for a null actor,
// an index outside the layout or a layout other than 1 and 2.
void mjgamechr_draw_init(mjgamechr* a);
// Releases everything mjgamechr_draw_init built for the actor.
void mjgamechr_draw_end(mjgamechr* a);

// The table screen's load and release for every actor of the actor list:
// the layout's table textures, then each actor's block; and the reverse.
void table_screen_load(int layout);
void table_screen_release();

// Clears every table/ static (blocks, textures, layout word) without
// releasing anything: for the match's start and exit.
void table_statics_reset();
