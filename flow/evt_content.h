// The event content of this game: the labels of its events (evt_label_tbl)
// and its script flags (evt_flag_tbl), entered at start-up before the
// script files load, and read by the script checker too.
#pragma once

// Event numbers the game's own tables name.
enum evt_demo_no : int {
    EVT_NO_OFF = 0,
    EVT_NO_SETU_RULE = 1,
    EVT_NO_SETU_START = 3,
    EVT_NO_DEMO_TOUR = 900,
    EVT_NO_CG_C03_SCENE = 912,  // the story scene the gallery replays
};
// Script flag numbers of the story.
constexpr int EVT_FLAG_DEMO_MET = 3;
constexpr int EVT_FLAG_DEMO_C03_WON = 4;  // raised by the follow-up of the first win against 3

// Empties both label tables and enters the game's labels and flags.
void evt_content_fill();
