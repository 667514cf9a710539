// Shared by the sound services: the logic time of the last frame, and label
// loads into tracked blocks.
#pragma once

#include <cstdint>
#include <string>

// Screen-timer units (1/960 s) of the last frame, from the measured frame
// rate: a rate of 0 or of 55 and more counts as 60, one below 15 as 12.
int snd_logic_tick();

// A label's data in a new tracked block of its size plus `extra` zeroed
// bytes, tagged with the label; null when the label is missing or cannot be
// read. The size of the data goes to *size.
void* snd_label_load(const char* label, uint32_t extra, uint32_t* size);

// After a sound that could not be made: when the platform refused its data,
// says once a run, on the standard error stream and in LOG.TXT, what was
// being loaded ("SEID_SYS_OK in TAV_SE.DAT", "bgm/tav_title.ogg") and why.
void snd_data_fault(const std::string& source);
// The label and the archive that holds it, as snd_data_fault names it.
std::string snd_label_source(const char* label);
