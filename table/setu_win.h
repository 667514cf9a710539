// The help window of the table: a column of topic buttons; a chosen topic
// shows its text (an event's lines) page by page over the whole screen. The
// command "説明" opens it in mode 1, the card window's help button in mode 0.
// The seat handlers poll it once a frame and free it once it reports closed.
#pragma once

#include <cstdint>

constexpr int SETU_WIN_TOPICS = 8;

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
