// Classes and jobs: the unlock of jobs by their prerequisites, the job part
// of a work record, the job points of a character, and the learning of job
// skills (the free skills a job's work record lists).
#pragma once

#include "flow/chr_rec.h"

// Class 0..4 of a job (jobs 0..9, 10..19, 20..29, 30..36, 37..46); -1
// outside 0..46.
int job_class_get(int job);
// The level at which a job counts as mastered: 2, 3 or 4 by class; 0
// outside 0..46.
int job_master_lv(int job);
// The class name of a job into a static buffer; an empty text outside 0..46.
const char* job_class_name(int job);
// Unlocks every locked job whose two prerequisites are unlocked and
// mastered; answers the lowest job in state 1, or -1.
int job_open_chk();
// Fills the job part of a work record for job j at level L, its skill lists
// holding the skills the job teaches. A job outside 0..46 changes nothing.
void job_para_calc(chr_rec* work, int job, int level);
// The job points a character has earned: bond level, wars clears and four
// progress marks.
int job_point_total(const chr_rec* rec);
// The job points the block of job slot j costs above the record's base
// stats (never below 0); 0 for a slot outside 0..7.
int job_point_use(const chr_rec* rec, int slot);
// Learns the skills job j teaches at the save's level of j; answers the
// number newly learned.
int job_waza_learn(int job);
// job_waza_learn for every opened job 0..29, then the count of learned skill
// bytes into the save; answers the total newly learned.
int job_waza_learn_all();
