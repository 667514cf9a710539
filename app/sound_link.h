// What the sound services read that the main loop will provide: the logic
// time of the current frame. Until the main loop sets it, it stays at one
// frame of a 60-frames-a-second loop.
#pragma once

#include <cstdint>

// Logic time of the current frame in units of 1/960 s.
int snd_logic_tick();
void snd_logic_tick_set(int tick);

// A label's data in a new tracked block of its size plus `extra` zeroed
// bytes, tagged with the label; null when the label is missing or cannot be
// read. The size of the data goes to *size.
void* snd_label_load(const char* label, uint32_t extra, uint32_t* size);
