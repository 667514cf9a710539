// The party page (camp page 1): the four party rows, their member slots,
// each member's variant and EX ability, the hero's job, and the ship view
// of slot id 4 that no slot grid produces.
#pragma once

#include <cstdint>

struct party_rec;

// 0 input, 1 open the EX-ability picker, 2 picker running, 3 closing.
extern int part_sub;

constexpr int PART_SHIP_VIEW = 4;
constexpr int PART_SHIPS = 4;
constexpr int PART_WEAPON_SLOTS = 6;

// The member id of slot 0..3 of a row (slot 3 is the hero).
int part_slot_member(const party_rec& p, int slot);
// The variant byte of a character: written only for ids 1..40 and
// 180..220; false (nothing written) for any other id or a variant outside
// 0..3.
bool camp_variant_set(party_rec& p, int chr_id, int variant);

void part_sel_set(int index);
void part_slot_set(int slot);
void part_member_set(int chr_id);
void part_info_draw();
void part_totals_draw();
// Decide on variant cell 4 x slot + cell.
void part_variant_cell(int cell);
// Decide on a job of the hero's list: 1 taken, 0 refused (sound 2).
int part_job_choose(int job);
// The ship view: choose a ship (1 taken; an unowned one sounds 2) and put a
// weapon into a slot of the current ship (1 written; an unusable slot or a
// weapon not owned sounds 2).
int part_ship_choose(int ship);
int part_weapon_set(int slot, int weapon);
// A job is owned while its item count is not 0; the shown row's own job is
// owned too (the first job comes with the game, unbought).
bool part_job_owned(int job);
