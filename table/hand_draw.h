// Hand drawing of the table screen. For now only the slot bound that the
// rules and the computer's play share with the drawers.
#pragma once

struct mjgamechr;

// 13 - 3 x the seat's meld count; 13 when the actor or its seat record is
// null. Slot loops run from 0 to this value.
int hand_last_slot(const mjgamechr* a);
