// Screenshots by frame number for tests and automation: TAV_SHOT holds a
// list "frame:file.png[,frame:file.png...]", and the frame loop saves the
// back buffer at the end of each listed frame (frames count from 1, as the
// message pump counts them). Relative names are taken in the game folder.
// A name written "window:file.png" saves the window as it shows the frame
// instead (the picture fitted into a full screen, the menu bar; OpenGL).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct shot_request {
    uint32_t frame;
    std::string path;
};

// Parses a list; false with a message naming the bad item.
bool shot_list_parse(const char* text, std::vector<shot_request>& out, std::string& error);
// Reads TAV_SHOT (an absent or empty variable gives no shots). False with a
// message when the value is not valid.
bool shot_list_from_env(std::string& error);
// The requests that a run of `frames` frames (0: no limit) never reaches,
// each said as "TAV_SHOT: frame 500 (a.png) is past TAV_FRAMES=300".
std::vector<std::string> shot_list_unreached(const std::vector<shot_request>& list, uint32_t frames);
// The requests read from the environment.
const std::vector<shot_request>& shot_list();
// Saves the back buffer for every request of this frame; the number saved.
int shot_frame(uint32_t frame);
