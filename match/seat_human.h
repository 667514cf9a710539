// The player's seat: which actor the player decides for, and the player's
// branch of the discard choice.
#pragma once

#include <cstdint>

struct mjgamechr;

// Whether the player decides for the actor: the player's team (not a
// computer team) in a match that is not computer-only, and not handed to
// the computer ("おまかせ").
bool seat_is_human(const mjgamechr* a);

// The player's discard choice, once a frame after the turn's lines and
// forced discards: the first call (`open` set) opens the hand cursor (for
// the riichi discard with `riichi` set) and reads no input; then the chosen slot once the
// player decides, else -1. With no slot that may be discarded the answer is
// -2 (the caller chooses otherwise).
int32_t seat_human_sute(mjgamechr* a, int32_t open, int32_t riichi = 0);
