// The wait hint of the hand cursor: for each hand slot whose discard keeps
// the hand ready, the tiles it would then wait on, how many copies of each
// the team has not seen, and which waits pay best. Shown above the hand for
// the slot under the cursor.
#pragma once

#include <cstdint>

struct mjgamechr;

constexpr int MACHI_SLOTS = 16;
constexpr int MACHI_WAITS = 32;
// Waits the panel shows (its sprites); a slot with more shows the first.
constexpr int MACHI_SHOWN = 16;

struct machi_rec {
    int32_t count;                 // waits (0: the discard does not keep the hand ready)
    uint8_t tiles[MACHI_WAITS];    // tile kinds
    uint8_t left[MACHI_WAITS];     // copies not seen by the team (never below 0)
    uint8_t mark[MACHI_WAITS];     // 0 none, 1 best of the slot, 2 best of all slots
    int32_t points[MACHI_WAITS];   // the best win on that wait
};
extern machi_rec g_machi[MACHI_SLOTS];

// Builds the records for the actor's hand (all cleared when the hand is not
// ready after any discard).
void machi_hint_make(mjgamechr* a);
// Shows the panel of the slot (nothing for a slot with no wait or -1).
void machi_hint_show(mjgamechr* a, int slot);
// Hides the panel and returns its sprites.
void machi_hint_hide();
// The slot shown now, or -1.
int machi_hint_shown();
