// What skills and status effects do to the characters, shown at the table:
// the popups over a character (placed, drawn, aged and freed), the status
// display queue turned into popups once a frame, the short picture
// animations (frame lists, the call cut-in, healing, ailments) and the 145
// effect textures they draw with. Owns the animation requests, the effect
// textures and the animation phase; the popup records and the display
// queue are kouka_draw's.
#pragma once

#include <cstdint>

#include "match/team_rec.h"
#include "skills/member_rec.h"

struct dam_popup;
struct rend_obj;
struct spr_entry;
struct tex_slot;

constexpr int EFF_TEX_MAX = 145;
constexpr int EFF_REQ_MAX = 64;

// One animation request.
struct eff_req {
    int32_t active;
    int32_t type;  // 1..21 frame list, 32 call cut-in, 48 healing, 53 ailment
    int32_t step[2];
    int32_t hold;  // set: not run
    btl_member* member;
    int32_t x, y;
    int32_t age;  // 1/960 s (frames at 60 a second for the cut-in)
    int32_t frame;
    int32_t started;
    int64_t param;
    spr_entry* sprite[4];
    tex_slot* tex[3];
    rend_obj* text;
};

extern eff_req g_eff_req[EFF_REQ_MAX];
extern tex_slot* g_eff_tex[EFF_TEX_MAX];

// The label of effect texture i, null outside 0..144.
const char* eff_tex_label(int i);
// Effect texture i, loaded again by its label when it is missing.
tex_slot* eff_tex_get(int i);

// The popup kind of a status-effect type (0 none), before the label check.
int32_t kouka_popup_kind(int32_t type);
// The status display queue turned into popups, then the per-skill charges
// marked as shown.
void kouka_draw_mng();

// Placement of a popup: stacked over its character (index of total), and
// the grouped places (auras, labels, per-skill cells).
void dam_place(dam_popup& p, int index, int total);
void dam_place_grp(dam_popup& p);
// Places a popup dam_set has just filled: the group-0 stack re-laid out with
// it on top, or its grouped place.
void dam_place_new(dam_popup& p);
// Draws a popup (its sprites are taken on its first draw); shake: this frame
// shakes the shaking kinds.
void dam_draw(dam_popup& p, int shake);
void dam_free(dam_popup& p);

// The head of one skill-result record: what dam_set_res reads of it.
struct waza_res_rec {
    int32_t rsv0[2];
    int32_t member_id;
    int32_t rsv1[3];
    int32_t kind;  // 1..14
    int32_t value_a;
    int32_t value_b;
    int32_t rsv2[6];
    int32_t anim;       // animation type of kind 14
    int8_t second;      // the second value
    uint8_t rsv3;
    uint8_t plain;      // plain-number flag
    uint8_t rsv4;
    uint8_t extra;      // extra-popup flag
    uint8_t rsv5;
    uint8_t extra_sel;  // extra-popup selector
    uint8_t rsv6;
};
static_assert(sizeof(waza_res_rec) == 72, "skill-result record head");

// The popups (and animation) of one skill-result record.
void dam_set_res(const waza_res_rec& r);

// A team's skill-result area holds its record count and, from the start of
// its record bytes, records of WAZA_RES_STRIDE bytes each: the 72-byte head
// above and the words after it. 49 records fill the area exactly.
constexpr size_t WAZA_RES_STRIDE = 164;
constexpr int WAZA_RES_MAX = int(sizeof(waza_kekka_rec::rec) / WAZA_RES_STRIDE);
static_assert(WAZA_RES_MAX * WAZA_RES_STRIDE == sizeof(waza_kekka_rec::rec), "records fill the area");
// dam_set_res for every result record of the team, in record order. A count
// outside 0..WAZA_RES_MAX reads no record past the area: a negative count
// shows nothing, a larger one the records the area holds.
void dam_set_team(const mjbtlteam& team);

// Animations.
void eff_anchor_set(btl_member& m);
void eff_set(btl_member& m, int32_t type, int64_t param);
eff_req* eff_req_alloc();
eff_req* eff_req_add(btl_member* m, int32_t type, int32_t x, int32_t y, int64_t param);
void eff_req_free(eff_req& r);
void eff_req_mng();
// The frame list of a frame-list animation type: count frames of
// (texture index, duration in frames); 0 frames for an empty or unknown type.
int eff_frame_list(int32_t type, const int16_t (**frames)[2]);
