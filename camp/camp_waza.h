// The abilities page (camp page 2): a companion's six parameters raised with
// embers and its ten stat allocations set with its own points; for the
// heroes (40, 39) the jobs page, where jobs are bought and levelled with QP.
#pragma once

// 0 input; 1..3 raise (ask, wait, refresh); 11..13 limit break; 21..23 buy
// a hero job.
extern int camp_waza_sub;
extern int waza_buy_job;  // the job being bought

constexpr int JOB_PRICE = 500;

// The save-wide level of a hero job (the v2 store while the v2 area is in
// use); jobs outside the store read 0 and are never written.
int camp_job_level_get(int job);
void camp_job_level_set(int job, int level);
// Row id and parameter of a hero job; -1 for a job outside 2..11, 61..70.
int camp_job_row(int job);
int camp_job_para(int job);
// The job of a hero row 29..48.
int camp_row_job(int row_id);

void waza_row_build(int chr_id, int refresh);
bool waza_cost_chk();
void waza_commit();
bool para_alloc_chk(int row_id, int dir);
int para_alloc_step(int row_id, int dir);
void waza_limit_break();
// The action buttons: 16 pay, 17 clear, 15 reset the variant, 40..43
// choose the variant being edited.
void waza_button(int id);
// The buy button of a hero job row: 1 when the dialog will open.
int waza_buy(int row_id);
// One frame of the sub-states (camp_waza_sub not 0).
void waza_sub_step();
void camp_waza_page_draw(int chr_id);
