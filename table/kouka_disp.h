// The names the table's status lists give the effect types, and the two
// draw callbacks that write those lists into their text targets: the team
// list of a seat (256 x 256) and the effect list of a member (512 x 128).
// The lines are worked out by plain functions so that what a list says can
// be checked without drawing.
#pragma once

#include <cstdint>

#include "app/spr.h"

struct btl_member;
struct mjbtlteam;
struct rend_obj;

constexpr int KOUKA_DISP_MAX = 236;
constexpr int STATUS_LINE_BYTES = 64;
constexpr int TEAM_STATUS_LINES = 20;    // the twentieth sits at y 236
constexpr int MEMBER_STATUS_LINES = 10;  // the tenth sits at y 116

// The display name of an effect type 0..235 ("" outside).
const char* kouka_disp_name(int type);

struct status_line {
    char text[STATUS_LINE_BYTES];  // Shift-JIS
    spr_rgba colour;
};

// The lines of a team's status list, in list order; at most `max` are
// written, the answer is how many.
int team_status_lines(mjbtlteam& team, status_line* out, int max);
// The lines of a member's effect list (good types first, then bad ones).
int member_status_lines(const btl_member& m, status_line* out, int max);

// Draws a text from x + 3 at 12 pixels a character; a text wider than a
// nonzero `width` is squeezed to fit. The colour is the text's (alpha 255).
void text_fit_draw(rend_obj* target, const char* text, int width, int x, int y, int r, int g, int b);

// Draw callbacks. The team list's object carries the team copy as owner and
// the screen position in user[0]; the member list's object the member as
// owner, the screen position in user[0] and the member index in user[1].
void team_status_cb(rend_obj* o);
void member_status_cb(rend_obj* o);
