// The match driver: set-up (the referee, one local endpoint per seat, the
// whole connection handshake), one match frame (the presentation master,
// the packet pumps, one referee step, the panels) and the exit that frees
// everything the match made. Also the client reset between hands, the final
// ranking and the table screen's set-up and release around the actors.
#pragma once

#include <cstdint>

#include "mahjong/ru3_sys.h"
#include "match/team_rec.h"

// Steps a handshake wait may take before the set-up gives up.
constexpr int MJ_CONNECT_STEP_MAX = 1000;

// The client table state the seats and the table screen work on.
extern ru3_sys* g_mj_client_sys;
// 1 when team A sits at seat 1 of a two-seat match.
extern int32_t g_mj_seat_swap;

// Creates the referee and the endpoints and completes the handshake for the
// settings' layout (2: four seats, else two), with the four static team
// records as the seats' teams. Returns when the referee has reached hand
// start. A wait that does not finish within MJ_CONNECT_STEP_MAX steps ends
// the program through fatal_error, naming the seat and the phase.
void mj_main_connect(const mj_setting& set);

// One pump of the handshake: every endpoint's channel, then one referee step.
void mj_connect_pump();

// --- The driver ------------------------------------------------------------

// Match end flag values.
enum mj_end_flag : int32_t {
    MJ_END_RUNNING = 0,
    MJ_END_REQUESTED = 1,  // the final ranking was shown: the next frame ends the match
    MJ_END_DONE = 2,
};
// Flee flag values.
enum mj_flee_flag : int32_t {
    MJ_FLEE_NONE = 0,
    MJ_FLEE_REQUESTED = 100,
    MJ_FLEE_LEAVING = 101,
};

// The driver's words that the seats and the table screen read or write.
struct mj_client_state {
    int32_t active;         // 1 from set-up until the exit has run
    int32_t end_flag;       // mj_end_flag
    int32_t flee_flag;      // mj_flee_flag
    int32_t busy;           // automatic-draw lock: set for the win and drawn-hand presentations
    int32_t panel_refresh;  // raised by every seat panel redraw: the four-seat score panels are
                            // redrawn at the end of kari_mas
    int32_t table_live;     // 1 while the table screen shows the match; 0 headless
    int32_t p4_result;      // set by the final ranking of a four-seat match
    int32_t return_scene;   // the scene a flight left
    mjbtlteam* team[TEAM_MAX];  // the static team records A..D, in this order
    mj_setting set;         // the settings copy taken at set-up
};
extern mj_client_state g_mj;

// The table-screen live flag: the drawers do nothing while it is 0, and the
// draw dispatcher then acknowledges every presentation on its first frame.
inline int32_t& g_mj_table_live = g_mj.table_live;
// Set by the final ranking of a four-seat match (the after-match screens read it).
inline int32_t& p4_result_pending = g_mj.p4_result;

// Match set-up (scene 35). Queues mj_main_exit in the free-on-exit queue.
// An allocation that fails ends the program through fatal_error.
void mj_main_init();
// One match frame (scene 36). Writes scene_no when the match ends (25) or
// the player flees (2).
void mj_main();
// Frees everything the match made; a second call does nothing.
void mj_main_exit();

// The presentation master and its two dispatchers.
void kari_mas();
void draw_wat();
void act_chr();
// Whether the draw dispatcher presents (and so acknowledges) the state;
// 421 and 422 count, though they are never acknowledged.
bool draw_has_presentation(int32_t state);

// Every static a match leaves behind, set back as a new match expects them
// (the deal builder's memory, the seats' handler state, the speech-line
// choosers, the draw memory, the skill engine's words and text buffers).
// Run by mj_main_init.
void mj_match_statics_reset();

// --- Client reset and the final ranking ------------------------------------

// The table screen's set-up and release around the table actors: display
// indexes, the table resources and the client reset (the seats' first full
// state calls mj_table_init).
void mj_table_init();
void mj_table_free();
inline void mj_table_start() { mj_table_init(); }
inline void mj_table_end() { mj_table_free(); }
// The client reset between hands: every chosen discard slot cleared,
// mj_chr_hand_reset, the table's per-hand words.
void mj_kyoku_reset();
// Every actor's per-hand words and its team copy's per-hand draw-luck words.
void mj_chr_hand_reset();
// The final ranking into the save record in use (when one is loaded): every
// seat's points and rank, ties sharing the better rank; the two-seat lost
// and won words; the four-seat result flag.
void keka();
// The ranks of n seats' points (n <= 4): the seats ordered by points,
// highest first, ties in seat order; a seat with the points of an earlier
// position takes that position's rank.
void keka_rank(const int32_t* points, int n, int32_t* rank);
