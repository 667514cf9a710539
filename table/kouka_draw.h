// The two entries through which the skills feed the table's effect displays:
// the status-effect display queue (kouka_draw_set, 128 requests) and the
// popups over a character (dam_set, 64 popups). This module only queues and
// fills the records; the table screen places, draws and frees them.
//
// Owns the static queue g_kouka_draw and the popup array g_dam_popup.
#pragma once

#include <cstdint>

#include "skills/member_rec.h"

struct spr_entry;

constexpr int KOUKA_DRAW_MAX = 128;
constexpr int DAM_POPUP_MAX = 64;
constexpr int DAM_POPUP_SPRITES = 11;
constexpr int DAM_LIFE = 640;        // 1/960 s of a normal popup
constexpr int DAM_LIFE_GROUP = 960;  // of a grouped popup

// One queued status-effect display.
struct kouka_draw_req {
    int32_t team_id;
    int32_t member_id;
    int32_t type;   // effect type 1..245
    int32_t value;  // amount of the change
    int32_t param;  // 1: a change the per-skill charge display may skip
};

struct kouka_draw_queue {
    int32_t count;
    kouka_draw_req req[KOUKA_DRAW_MAX];
};

// Popup kinds that dam_set is given by the skills.
enum dam_kind : int32_t {
    DAM_AURA_GOOD = 11,
    DAM_AURA_BAD = 12,
    DAM_LABEL_GOOD = 13,
    DAM_LABEL_BAD = 14,
    DAM_LABEL_GOOD_NUM = 15,  // regeneration and healing numbers
    DAM_LABEL_BAD_NUM = 16,   // damage numbers
};

// One popup over a character.
struct dam_popup {
    int32_t active;
    int32_t number;
    int32_t kind;    // 1..20
    int32_t life;    // 1/960 s left
    int32_t second;  // style flag, or the cell index of a grouped popup
    int32_t reserved;
    int32_t group;   // 0 stacked, 1 aura, 2 and 3 labels
    int32_t member_id;
    int32_t team_id;
    int32_t x, y;
    int32_t slot;
    int32_t drawn;
    int32_t jitter_x, jitter_y;
    int32_t far;
    int32_t age;
    int32_t param;   // effect type or other parameter of the caller
    spr_entry* sprites[DAM_POPUP_SPRITES];
};

extern kouka_draw_queue g_kouka_draw;
extern dam_popup g_dam_popup[DAM_POPUP_MAX];

// Every active popup lies in g_dam_popup[0, dam_popup_span()): dam_set
// widens the span to the entry it takes, a pass that found none active from
// n on narrows it (dam_popup_span_trim), and popups written by other means
// (a saved set copied back) must widen it to the whole array
// (dam_popup_span_reset), so that a pass over the span sees them all.
int dam_popup_span();
void dam_popup_span_trim(int n);
void dam_popup_span_reset();

// Appends a display request; for types 124 and 125 a request already queued
// for the same member and type takes the value instead. Nothing when the
// queue is full (callers test kouka_draw_count first).
void kouka_draw_set(const btl_member& member, int type, int value, int param);
int kouka_draw_count();
void kouka_draw_clear();

// Starts a popup in the first inactive record: number, kind, member key,
// second, param, life and placement group (kinds 11, 12, 17..20 group 1,
// 13..16 group 2, others 0), placed over its character (dam_place_new).
// Returns it, or null when all 64 are active. A popup of a member that no
// table actor holds is kept but never drawn.
dam_popup* dam_set(int number, member_key member, int kind, int second, int param);
void dam_clear_all();
