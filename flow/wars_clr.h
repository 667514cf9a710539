// The wars clear bonus screen: the wars character over the wars background,
// the BP it gained and, on a first clear at a difficulty, the choice of one
// lasting bonus (two skills, the noble phantasm level, the status). The
// news runs it for the progress notice of kind 24.
#pragma once

// The choice list's state: 0 message only, 100 message before the choice,
// 110 choice open.
extern int wars_clr_st;

// A choice row's plate (490 wide): the name in 20-dot steps at x 8, a
// skill's description at y 32 in 12-dot steps, one line of 40 characters.
constexpr int WARS_CLR_ROW_W = 490, WARS_CLR_TEXT_X = 8, WARS_CLR_NAME_STEP = 20;
constexpr int WARS_CLR_DESC_Y = 32, WARS_CLR_DESC_STEP = 12, WARS_CLR_DESC_CHARS = 40;

void wars_clr_init();
// One step per frame; 1 when the screen is done.
int wars_clr_ctrl();
void wars_clr_sel_init();
void wars_clr_free();
// Hides and releases the choice list (nothing without one).
void wars_clr_box_free();

// The BP a clear count C at difficulty D gives: 3, 6, 9, 12 on a first
// clear (D 0..3), a third of it on the second to tenth; 0 for another D.
int wars_clr_bp(int d, int count);
// 1 when the choice is offered to the wars character's record: a first
// clear and fewer bonuses taken than the list holds.
int wars_clr_offered();
// The bonuses offered to character chr_id, in row order: the first n (3, or
// 4 with EXPERT open) of its two skill bonuses (the first skill of its
// default-skill rows 1 and 2, -1 for a row it lacks), the phantasm level and
// the status. Writes each row's value and bonus index; answers the row count.
int wars_clr_rows(int chr_id, int n, int* value, int* bonus);
// The current choice list for tests: rows, their values, the bonus (taken
// flag index) each row spends and taken flags.
struct wars_clr_list_t {
    int rows;
    int value[4];
    int bonus[4];
    int taken[4];
    int cur;  // the row under the pointer or the keys, -1 none
};
const wars_clr_list_t* wars_clr_list();
// Makes row i current (the pointer or the keys, in tests).
void wars_clr_list_pick(int i);
