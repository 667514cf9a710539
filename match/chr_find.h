// Finders over the table actors: from a seat record, a team, a member or a
// skill to its actor, team copy or member, the skill references of the
// client table, and the registration of the actors' teams with the effect
// module. Each answers null (or -1 where said) when nothing matches.
#pragma once

#include <cstdint>

#include "match/mjgamechr.h"

mjgamechr* mjgamechr_by_seat(const seat_rec* seat);
seat_rec* seat_by_team(const mjbtlteam* team);
mjgamechr* mjgamechr_by_team(const mjbtlteam* team);
// The team copy with the key's team id that holds the member among its
// first member-count slots, or whose team-wide holder has that id.
mjbtlteam* team_by_member(const member_key* key);
// The actor whose team holds the member (the holder is not searched).
mjgamechr* mjgamechr_by_member(const member_key* key);
// The member owning the skill: one of its regular entries or its first two
// extra entries has the key's unique id.
btl_member* member_by_waza(const waza_key* key);
// The skills named by the client table's skill-in-play and resolved-skill
// references, and the team named by its call-avoidance reference.
waza_rec* waza_cur_get();
waza_rec* waza_done_get();
mjbtlteam* kaihi_team_get();
// With at most two actors: the first team copy (actor) of another team id.
mjbtlteam* team_other_get(const mjbtlteam* team);
mjgamechr* mjgamechr_other_get(const mjbtlteam* team);
// An actor of another team, searched from a random start.
mjgamechr* mjgamechr_rand_other(const mjbtlteam* team);
// The member's slot in its team (7 for the holder), -1 when not found, 0 for
// a null key.
int member_no_get(const member_key* key);
btl_member* member_by_id(int32_t team_id, int32_t member_id);
btl_member* member_find(int32_t member_id);
// Registers the actors' team copies and seat records with the effect module.
void chr_team_bind();
