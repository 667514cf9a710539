// The preparation of a wars (menu mode 28 while no wars is in progress):
// the wars character's party rows and the draw of the seven opponents.
#pragma once

// The stage group s (0..6) of a content case (0 set A, 1 set B, 2 both):
// its ids and count.
int wars_stage_grp(int content_case, int s, const int** ids);
// The pool the seventh opponent is drawn from; rank 3 adds 36 to set A's.
int wars_last_pool(int content_case, int rank, const int** ids);
// The content case of the save: 2 both sets, 1 set B only, else 0.
int wars_content_case();
// Makes id the wars character and sets its four wars party rows up: the
// character in slot 0, the hero in slot 3; a row without a hero job takes
// the one of the save's row of the same index and loses its EX abilities.
void wars_chr_set(int id);
// Starts a wars: the progress words, then seven opponents drawn with
// rand_get (the wars character's stage dropped, no repeats).
void wars_setup();
// The layout variant of the character grid: 1 with both sets or 46 or more
// candidates, 2 with 41 to 45, else 0; and its capacity (40 or 72).
int wars_grid_variant(int candidates, int both);
int wars_grid_capacity(int variant);
