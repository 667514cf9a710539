// The watch kept over automated runs (TAV_WATCHDOG=n): a run fails when the
// game stops moving for n frames while input keeps arriving (frames more
// than a thousand after the last input do not count, nor frames in which a
// screen offers a choice: it waits for the player, and may rightly ignore
// keys that choose nothing), or when the pools a screen
// takes from are not given back by the time the game is at the title again.
// A failure is written to LOG.TXT and stderr, and the program ends with its
// own exit code so the driver of the run can tell it from a normal end.
#pragma once

#include <cstdint>
#include <string>

// The counts of the pools a screen takes from.
struct pool_counts {
    int spr, tex, rend, hit;
    bool operator==(const pool_counts&) const = default;
};
pool_counts pool_counts_now();
std::string pool_counts_text(const pool_counts& c);

// Exit codes of a failed watch.
constexpr int RUN_WATCH_STALLED = 3;  // nothing moved for the watched frames while input arrived
constexpr int RUN_WATCH_POOLS = 4;    // back at the title with pools the first title did not hold

// What the watch reads to tell that the game moves: the scene, the menu
// mode, the event line, the staff roll, the referee and the presentation.
struct run_watch_mark {
    int32_t scene, mode, mode_sub;
    int32_t evt_no, evt_line, evt_view;  // evt_view: the story window hidden or the log open
    int32_t roll_mode, roll_row;
    int32_t mst, pks[4];
    int32_t kari_mode, kari_draw, kari_act;
    int32_t info_state;  // the news's state: each notice in a row is a step
    bool operator==(const run_watch_mark&) const = default;
};
run_watch_mark run_watch_mark_now();

// A wait for the player that takes no hotspot group says so in each frame
// it waits: a story line shown whole (it waits for a decide), or the story's
// window hidden or its log open (they wait for a cancel). The watch reads it
// once, at the end of the frame.
void run_watch_player_waits();

// One frame of the watch, after the scene ran: 0 to go on, else the exit code
// of the failure (already logged). Does nothing while TAV_WATCHDOG is unset.
int run_watch_frame();
// A slot file the game has just written: said on stderr while the watch is
// on, so the driver of the run can tell the slots the run saved.
void run_watch_saved(int slot);
// Forgets what the watch saw (tests, a new run in the same process).
void run_watch_reset();
