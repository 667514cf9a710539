// The camp's cost dialog: one confirmation for every page that spends a
// currency. The caller fills camp_work's have/need/left triples, opens the
// dialog with a kind, polls it each frame, spends on a yes and refreshes.
#pragma once

#include <string>

#include "menus/yesno.h"

// The dialog's texts for a kind: title, text and three amount lines. Each is
// built bounded to the box's fields and cut on a character boundary.
struct camp_cost_text_t {
    char title[YESNO_TITLE_BYTES];
    char text[YESNO_LINE_BYTES];
    char line[3][YESNO_LINE_BYTES];
    int lines;  // 0 or 3
    int wide;   // the wide box (kind 10)
};
// False for a kind that opens nothing (5, 8, 9, above 10, below 0).
bool camp_cost_text(int kind, camp_cost_text_t& out);
// An item's name (a hero job's too: the job is named by its item row); item
// names are fixed fields, read at most the field's length. Empty for none.
std::string camp_item_name(int item_id);
// One amount line: twelve full-width spaces (when `spaces`), the label and
// the amount right-aligned in seven full-width characters.
void camp_cost_line(char* out, int cap, const char* label, int amount, bool spaces);

void camp_cost_open(int kind);
// 0 while the box is open, 1 yes, -1 no or cancel; on an answer plays
// system sound 0 and closes the box.
int camp_cost_poll();
// Closes the yes/no box and the second dialog window; safe with none open.
void camp_cost_close();

// The names the dialog titles of kinds 3 and 4 take (ship and job names are
// data of their pages).
const char* camp_ship_name_get(int ship);
const char* camp_job_name_get(int job);
