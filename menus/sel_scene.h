// The pattern the selection scenes (opponent, special match, partner, wars)
// share: state 0 builds and starts the music, 5, 6 and 8 hand the screen to
// the news window with every hotspot group pushed, 10 takes input, 15 and 18
// leave after a fade, 20 to 35 play the talk before a match and start it, and
// 200-220 and 300-320 run the rank and talk panels. Each scene gives its own
// steps (build, input, refresh after news, hiding before the talk, the match
// set-up) and the talk's event, music and return mode; this file runs the
// states. It also holds the four party frames of the one-on-one scenes and
// the sound log the scenes' tests read.
#pragma once

#include <cstdint>

struct spr_entry;
struct tex_slot;

enum sel_state : int {
    SEL_BUILD = 0,
    SEL_NEWS_START = 5,
    SEL_NEWS_NEXT = 6,
    SEL_NEWS_RUN = 8,
    SEL_INPUT = 10,
    SEL_LEAVE_ROOT = 15,
    SEL_LEAVE_MODE = 18,
    SEL_TALK_START = 20,
    SEL_TALK_RUN = 30,
    SEL_TALK_WAIT = 31,
    SEL_MATCH = 35,
    SEL_RANK_OPEN = 200,
    SEL_RANK_POLL = 210,
    SEL_RANK_CLOSE = 220,
    SEL_GTALK_OPEN = 300,
    SEL_GTALK_POLL = 310,
    SEL_GTALK_CLOSE = 320,
};

// What a scene gives the pattern. Null steps are skipped.
struct sel_scene_def {
    int mode;                 // the scene's own menu mode: the mode re-entered after the match
    void (*build)();          // state 0
    int (*input)();           // state 10: the next state
    void (*refresh)();        // after the news: party frames and icons
    void (*talk_hide)();      // state 20: hide the screen before the talk
    const char* talk_music;   // the music of the talk
    void (*match_set)();      // state 35: set the match up
    void (*rank_closed)();    // after the rank panel closed
    bool news;                // the scene hands the screen to the news window
};

// The talk chosen on decide: its event and the opponent met.
struct sel_talk_t {
    int event;
    int met_id;  // the system file's met byte of this id is set; 0 none
};
extern sel_talk_t sel_talk;

// One frame of a scene in `state`; answers the next state.
int sel_step(const sel_scene_def& def, int state);

// Leaving for the root after a fade, without a sound (the four-player
// scene's cancel); answers state 15. The other scenes leave through
// menu_leave_start.
int sel_leave_quiet();

// Decide and cancel as the scenes read them this frame.
bool sel_decide();
bool sel_cancel();

// The four party frames shown along the bottom of the one-on-one scenes
// ("vs" on row y 599, "wars" on its own rows).
struct sel_party_frames {
    tex_slot* act;
    tex_slot* on;
    tex_slot* off;
    tex_slot* name;
    tex_slot* sheet;
    spr_entry* member[4][4];
    spr_entry* frame[4];
    spr_entry* tab[4];
};
void sel_party_build(sel_party_frames& f);
// Asks for the party frames' pictures ahead (tex_ahead), for a build a few
// frames on.
void sel_party_ahead();
void sel_party_free(sel_party_frames& f);
// Shows the four rows of `rows` at (x0 + step x p, y); `cur` is lit.
struct party_rec;
void sel_party_set(sel_party_frames& f, const party_rec* rows, int cur, int x0, int step, int y);
// The cell of a character on the member sheet (100 x 100 cells).
void sel_party_cell(int id, int& u, int& v);
// The pointer over the four frames at (156 + 240 p, 623..722): the frame
// cursor shows on the hovered one, and deciding on a row other than the
// current one makes it current (with the decide sound). The row made
// current, or -1.
int sel_party_frames_input(const sel_party_frames& f, spr_entry* cursor);

// The cell of a character's name (128 x 24) or title (300 x 32) on the
// name sheet "CID_CHRSEL_ST_CHRNAME".
void sel_chr_name_cell(int id, bool title, int& u, int& v);

// Code-name pictures: label filled with the character's code name; null when
// the character has none.
tex_slot* sel_chr_pic(const char* format, int id);
// The same picture asked for ahead (tex_ahead).
void sel_chr_pic_ahead(const char* format, int id);
