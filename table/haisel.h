// The hand cursor of the player's discard choice: left and right move over
// the slots that may be discarded, decide chooses. The cursor is the actor's
// chosen slot (`sute_sel`), which the hand drawer shows raised. The mouse
// moves it too: when the mouse moves, the tile under it (if it may go) is
// lifted, and off the hand nothing is.
//
// A slot may be discarded when it holds a tile that is not barred; in riichi
// only the drawn tile's slot may. A barred tile is never chosen.
#pragma once

#include <cstdint>

struct mjgamechr;

// Button words of the cursor (the pad's left and right).
constexpr uint32_t HAISEL_BTN_LEFT = 0x4;
constexpr uint32_t HAISEL_BTN_RIGHT = 0x8;

// Selection modes of the cursor.
enum haisel_mode : int {
    HAISEL_PLAIN = 0,     // the discard
    HAISEL_RIICHI = 1,    // the riichi discard
    HAISEL_NO_DRAWN = 2,  // marks, the drawn tile's slot not offered
    HAISEL_MARKS = 3,     // marks (an exchange)
    HAISEL_CHANGE = 5,    // one slot to change
};
// The mode of the open cursor and the marks of its slots (1 marked); the
// marked slots are shown raised with the cursor's.
extern int g_haisel_mode;
extern uint8_t g_haisel_mark[16];
// Only slots of this suit may be chosen (hai_suit numbering), -1 any.
extern int g_haisel_suit;

// The riichi declaration's cursor: only the slots whose discard keeps the
// hand ready (the seat's `sute_ok` flags) may go. Set by haisel_open.
extern int g_haisel_riichi;

// Whether the slot may be discarded.
bool haisel_ok(const mjgamechr* a, int slot);
// The cursor's first slot: the drawn tile's when it may be discarded, else
// the nearest one below it that may; -1 when none may.
int haisel_first(const mjgamechr* a);
// The next slot that may be discarded from `cur` in direction `dir` (-1 left,
// +1 right), wrapping round the hand; `cur` when no other slot may.
int haisel_move(const mjgamechr* a, int cur, int dir);

// Opens the cursor on the actor's hand (the chosen slot := haisel_first);
// with `riichi` set, for the riichi discard (the seat's ready flags are
// filled first). False when no slot may be discarded.
bool haisel_open(mjgamechr* a, int riichi = 0);
// Opens the cursor in a mode (marks cleared), offering only tiles of the
// suit unless it is -1; false when no slot may be chosen.
bool haisel_open_mode(mjgamechr* a, int mode, int suit = -1);
// Toggles the mark of a slot, keeping at most `max` marks: 0 toggled, 1 a
// tile that may not go (unchanged), 2 one mark too many (unchanged).
int haisel_mark_toggle(mjgamechr* a, int slot, int max);
// The marked tiles in slot order; answers their count.
int haisel_marked(const mjgamechr* a, uint8_t out[16]);

// Closes the cursor's mode: plain, no marks, any suit, not for riichi.
void haisel_end();

// One frame of the cursor from this frame's input words: moves the chosen
// slot and redraws the hand; the chosen slot once decide is pressed on a
// slot that may be discarded, else -1.
int haisel_ctrl(mjgamechr* a);
// The hand slot whose tile is drawn under the screen point, or -1.
int haisel_slot_at(const mjgamechr* a, int x, int y);
