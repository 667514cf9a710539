// The jobs page (camp page 16): the hero's jobs by class, each row locked,
// on its way to mastery (level pips) or mastered; the unlock condition of a
// locked job, the hovered job's panel, and the rank-up question followed by
// the job skills learned and the newly unlocked jobs announced one by one.
#pragma once

constexpr int CAMP_JOB_COUNT = 47;
constexpr int CAMP_JOB_CLASS_MAX = 12;

// The name of job 0..46; an empty text outside.
const char* camp_job_name_get(int job);
// The jobs of a class (-1 ended); answers the count.
int camp_job_class_list(int cls, int* out);
// The class tabs for the hero's job on entry: 0, 1, 2 and that job's class
// when it is 3 or 4; answers the count.
int camp_job_tabs(int hero_job, int* out);
// The unlock condition of a job (empty for none, an unlocked job, or an id
// outside 0..46) into out (at least 128 bytes).
void camp_job_cond_text(int job, char* out, int cap);

void camp_job_class_set(int cls);
// True, and the job remembered for the question, for an unlocked job below
// its mastery level; false for a locked or mastered job or a bad id.
bool camp_job_buy_chk(int job);
void camp_job_panel_set(int job);
// Draws the panels of one of the shown job's skill groups: per skill its
// class frame and icon, name, description at its level, use interval, NP
// rise and effect turns.
struct rend_obj;
void camp_job_skill_draw_cb(rend_obj* o);
void camp_job_cond_set(int job);

// Row state as built: 0 locked, 1 on its way (pips), 2 mastered; and the
// pips filled of a row.
int camp_job_row_state(int job);
int camp_job_row_pips(int job, int* filled);
int camp_job_step();
int camp_job_class();
int camp_job_tab_count();
// The page's hotspot groups (both "SMS"): class tabs and job rows.
struct hit_mas;
hit_mas* camp_job_tab_group();
hit_mas* camp_job_row_group();
