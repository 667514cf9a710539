// Creation and recomputation of the progression records, the grade skill
// lists, the two forms of the shared character, the cast of a new game and
// party places.
#pragma once

#include "flow/chr_rec.h"

// Creates the record of chr_id on first use (base stats from the master row,
// default states), then recomputes it. An id without a record is ignored.
void chr_rec_make(int chr_id);
// The record chr_rec_make would create for chr_id, made in out and not in
// the save: what a character not yet met would bring (the start partner
// screen shows its skills before the choice).
void chr_rec_preview(int chr_id, chr_rec* out);
// Recomputes a record: unlock groups, skill lists from the default and extra
// rows, the job part, the match skill list with levels, rates and waits, and
// the rated values.
void chr_rec_calc(chr_rec* rec);
// Empties the five skill lists and their counts.
void chr_skill_lists_clear(chr_rec& c);
// Puts a skill into the list of its kind: kind 2 list 1, kinds 3 and 4 list
// 2, kind 5 list 3; other kinds, unknown skills and full lists take nothing.
void chr_skill_list_put(chr_rec& c, int waza_id);
// The job part of the recomputation: job stats, charge, base values, rates
// and the stat words from the party's job slot.
void job_chr_calc(chr_rec* rec, const party_rec* party);
// Copies the ids of the character's grade-k skill row (k 0..4) into out (16
// places) and returns the count; 0 for an id or grade without a row.
int chr_waza_list_get(int chr_id, int* out, int k);
// Copies the shared progression of character 38 or 213 onto the other form.
void chr_pair_sync(int chr_id);
// The cast of a new game: the hero leads a party of one.
void newgame_chr_set();
// Puts chr_id into the first free member place of the current party; -1 when
// the character (or its other form) is already there or no place is free.
int party_member_add(int lead, int chr_id);
