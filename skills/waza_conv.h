// Skill entries and the team-wide holder made from the character records at
// match set-up: the timing class of a master timing code, one skill entry
// from a master row and a character record, and the holder of a team.
#pragma once

struct btl_member;
struct chr_rec;
struct mjbtlteam;
struct waza_rec;

// Master timing code 0..20 -> timing class 0..19.
int waza_timing_class(int code);
// Appends skill waza_id at level lv as entry waza_count of the member;
// null (and nothing changed) when the member already holds 36 entries.
waza_rec* waza_conv(btl_member& m, const chr_rec& c, int waza_id, int lv);
// Fills member slot 7 of the team: zeroed, holder_mark and chr_id 1, the
// first member's name, followed by "達" when the team holds two or more.
void team_holder_make(mjbtlteam& team);
