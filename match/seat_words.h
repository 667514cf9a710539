// The readers of the team words that skills write for the other side: the
// discards they force at the turn, the wrong discard, the blocked answer and
// the owner's guarded discards.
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
// - every second draw (73): the drawn tile at every second discard, for the
//   target of the skill (the owner's half is every2_guarded).
// A seat in riichi gives only its drawn tile.
int skill_word_sute(mjbtlteam& team, const seat_rec& seat, int last, const mjbtlteam* other);

// The every-second-draw turns (73): a seat that has made `turns` discards
// before this one discards on such a turn when the count is odd.
bool every2_turn(int turns);
// The owner's half of the every-second-draw counts (73): on the same turns
// the owner's discard, just made, is out of calls and ron. The referee reads
// it as it lists the seats that may take the discard.
bool every2_guarded(const mjbtlteam& team, const seat_rec& seat);

// The wrong discard (86): once, a random other tile of the hand goes instead
// of the chosen slot (not in riichi, where the word waits).
int wrong_sute_slot(mjbtlteam& team, const seat_rec& seat, int slot, int last);

// The blocked-answer mark: true once, clearing it, when a skill cancelled
// the team's next answer (a call, a ron or a robbed kan).
bool answer_blocked(mjbtlteam* team);
