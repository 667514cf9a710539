// The two staff rolls of the endings. Each is started once, stepped once a
// frame until it reports done (it ends by itself or on decide), then freed.
#pragma once

void end_roll_start();
// 1 when the roll has ended or decide was pressed, else 0.
int end_roll_ctrl();
void end_roll_free();
void end_roll2_start();
int end_roll2_ctrl();
void end_roll2_free();
// Frees whichever roll runs (nothing when none does): for a screen that
// leaves while a roll plays.
void staff_roll_free();

// ---- the rolls' scripts and state, for the page drawing and tests ----

struct rend_obj;

// One row of a roll's script. Times are in the roll clock's frames.
struct end_roll_row {
    int start, fade_in, hold, fade_out;
    int kind;           // 3 page fading in, 4 page shown at once, 1 end of the roll
    int mode;           // draw mode (4)
    int fade_out_kind;  // 2: the page fades out
    const char* picture;  // full-screen picture label, or null
    // Portraits by character number (-1 none): the stand picture
    // "CID_CHR_STAND_<code name>" (chr_code_tbl). A band number as chr_a
    // draws a band.
    int chr_a, chr_b;
    int unused0, unused1;
    int card_ax, card_ay, card_bx, card_by;  // name-card positions
};

constexpr int END_ROLL_DONE = 1000;

struct end_roll_state {
    int roll;           // 1 or 2, 0 when no roll runs
    int mode;           // 0 start, 1 wait for the row, 100/101 fade-in, 200 hold, 300 fade-out, 1000 done
    int row;
    int tt, tt_prev;    // roll clock (frames)
    int ts;             // time in the current mode (frames)
    int card, card_phase, card_timer, card_alpha;
    int page_alpha;
};
extern end_roll_state g_end_roll;

// The script of roll 1 or 2 and its row count.
const end_roll_row* end_roll_script(int roll, int* count);
// Roll clock frames from the elapsed clock's milliseconds.
int end_roll_clock(int ms);
// The row of a name sheet that holds a character's name card in a roll, and
// which sheet ("CID_ENDING_NAME", "CID_ENDING2_NAME" or
// "CID_ENDING2_NAME_B"); -1 when the number has no row (no card drawn).
int end_roll_name_row(int roll, int chr, const char** sheet);
// The draw callbacks of "r_end_a".
void end_roll_draw(rend_obj* object);
void end_roll2_draw(rend_obj* object);
