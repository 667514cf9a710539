// The tile-choice window of the player's seat: a selection window of a tile
// kind whose items are tile cells (the next draw, tiles of a river, dora
// indicators, tile kinds, an opponent's hand). The player toggles cells
// until the needed count is chosen; the window then writes the chosen tiles
// into the team (the exchange record's take list, in item order, and its
// chosen-tile word).
//
// The kind masks (35 bytes, index = tile kind 1..34, entry 0 unused) say
// which tile kinds a draw choice offers: by the draw mode of the choice, or
// for draw mode 35 by the team's pending draw effects (`paisel_list`).
#pragma once

#include <cstdint>

struct mjbtlteam;
struct mjgamechr;
struct seat_rec;
struct selwin;
struct waza_rec;

constexpr int PAISEL_KINDS = 35;
// Hotspots of a tile-choice window: a window never lists more cells.
constexpr int PAISEL_HITS = 50;

// Set by the listing of draw effect 101: the draw choice may be cancelled.
// Cleared when a window opens and by paisel_end.
extern int32_t g_paisel_may_cancel;

// Opens the window of `kind` (6, 9, 10, 11, 21, 25 or 26) for the actor, the
// skill whose choice it is (or null), the count to choose and, for kind 10,
// the draw mode. False (no window) for another kind or without the table.
bool paisel_init(mjgamechr* a, waza_rec* w, int need, int kind, int draw_mode);
// One frame of the current window: -1 cancelled (or no window), 0 still
// open, or the chosen count once it reaches the needed count (stored).
int paisel_ctrl();
// Frees the current window and clears the may-cancel word.
void paisel_end();
// Writes the window's selected tiles into the actor's team.
void paisel_store();
// Shows the check mark on every selected cell.
void paisel_mark_draw(selwin* w);

// The kinds a draw choice of `draw_mode` offers to the actor's seat (`own`;
// `other` the opposing seat, or null). Draw mode 35 lists the team's pending
// draw effects through paisel_list. Writes mask[1..34] (0 or 1).
void paisel_mode_mask(mjbtlteam* team, seat_rec* own, seat_rec* other, int draw_mode,
                      uint8_t mask[PAISEL_KINDS]);
// Marks into mask[1..34] the kinds of the team's pending draw effects (the
// team-wide holder's live draw-type effects) and consumes one use of each:
// an effect left at 0 uses is cleared. Entries already set stay set.
void paisel_list(mjbtlteam* team, seat_rec* own, seat_rec* other, uint8_t mask[PAISEL_KINDS]);
// The most choices a pending draw effect of the actor's team grants (at
// least 1 when any is pending), 0 when none.
int paisel_max(mjgamechr* a);
