// The help window of the table: a column of topic buttons; a chosen topic
// shows its text (an event's lines) page by page over the whole screen. The
// command "説明" opens it in mode 1, the card window's help button in mode 0.
// The seat handlers poll it once a frame and free it once it reports closed.
#pragma once

#include <cstdint>

constexpr int SETU_WIN_TOPICS = 8;

// The window lays the whole of its ground picture ("CID_MA_SELWIN_BG2") at
// (SETU_WIN_X, SETU_WIN_Y); the decision windows that share the picture cut
// only its frame (SETU_WIN_FRAME_W x SETU_WIN_FRAME_H from its corner). The
// line that says how the list is closed lies below the frame in the picture,
// under the topic column, so it shows in this window alone.
constexpr int SETU_WIN_X = 288, SETU_WIN_Y = 182;
constexpr int SETU_WIN_FRAME_W = 702, SETU_WIN_FRAME_H = 342;
constexpr int SETU_WIN_CLOSE_X = 192, SETU_WIN_CLOSE_Y = 342, SETU_WIN_CLOSE_W = 320, SETU_WIN_CLOSE_H = 30;

// Opens the window (nothing when one is open).
void setu_win_init(int mode);
// One frame: the topic list or the page view. Cancel on the topic list sets
// the closed flag.
void setu_win_ctrl();
// True once the player has left the window (and while none is open).
bool setu_win_closed();
// Closes the page view and frees the window.
void setu_win_free();

// The topics the window lists (their count; at most SETU_WIN_TOPICS), the
// event whose lines are a topic's text (0 for an unknown topic), and the
// topic shown in the page view (0 none).
int setu_win_topics(int out[SETU_WIN_TOPICS]);
int setu_topic_event(int topic);
int setu_win_page_topic();
// Hovers a topic button as the mouse or the keys would (-1 none).
void setu_win_hover_set(int item);
