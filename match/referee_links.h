// Referee services that the skills call and that the referee core provides.
#pragma once

struct mjbtlteam;

// The per-turn countdown of a team's counters (members' turn counters,
// per-skill seal counters, team counters 1..99 except 23); answers 1.
int team_count_down(mjbtlteam& team);
// Registers the referee's team copies and their seats with the effect module.
void ser_team_bind();

struct member_key;
// The referee's team copy that holds the member (the holder slot not
// searched); null when none.
mjbtlteam* ser_team_by_member(member_key key);
