// The formation page (camp page 12): a member count (2, 3 or 4) and, for
// it, one of the formations offered, stored in the current party row; the
// hovered formation's name and description show in the help line.
#pragma once

struct hit_mas;

void camp_jin_count_set(int n);
void camp_jin_mark_set();
// The help line of a formation; -1 hides it. Answers the lines shown.
int camp_jin_help_set(int formation);
// Makes the formation current and writes it into the current party row at
// dword 10 + the member count (dword 10 for a count outside 2..4).
int camp_jin_set(int formation);
// The help line's text as last set.
const char* camp_jin_help_text();

int camp_jin_count();
int camp_jin_cur();
int camp_jin_list(const int** ids);  // the formations offered now
hit_mas* camp_jin_counts();  // hit id = count
hit_mas* camp_jin_cells();   // hit id = formation
