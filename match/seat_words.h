// The seats' readers of the team words that skills write for the other
// side: the discards they force at the turn, the wrong discard and the
// blocked answer.
#pragma once

#include "match/team_rec.h"

struct seat_rec;

// The discard the team's skill words force, after the forced discards of
// the effects; -1 when none does. `last` is the drawn-tile slot, `other` the
// team that named the tile. In order:
// - counter trigger (effect type 42): the last slot holding the trigger
//   tile's kind (the owner's named kind when no tile was chosen) becomes the
//   discard and the trigger's values hit the team; once, found or not;
// - discard trigger (158): the same with the other team's named kind;
// - forced tsumogiri count (125): the drawn tile, one count used;
// - every second draw (73): the drawn tile at every second discard.
// A seat in riichi gives only its drawn tile.
int skill_word_sute(mjbtlteam& team, const seat_rec& seat, int last, const mjbtlteam* other);

// The wrong discard (86): once, a random other tile of the hand goes instead
// of the chosen slot (not in riichi, where the word waits).
int wrong_sute_slot(mjbtlteam& team, const seat_rec& seat, int slot, int last);

// The blocked-answer mark: true once, clearing it, when a skill cancelled
// the team's next answer (a call, a ron or a robbed kan).
bool answer_blocked(mjbtlteam* team);
