// Writers for the sound formats the game reads: RIFF/WAVE PCM images and Ogg
// Vorbis files, from PCM generated here (tones, silence, joined pieces).
#pragma once

#include "tools/lib/tool_io.h"

#include <cstdint>
#include <vector>

// Interleaved 16-bit PCM.
struct pcm_t {
    uint32_t rate = 44100;
    uint16_t channels = 2;
    std::vector<int16_t> samples;

    uint32_t frames() const { return channels ? static_cast<uint32_t>(samples.size() / channels) : 0; }
};

// A sine tone of `frames` frames at `freq` Hz and peak `amplitude` (0..32767).
pcm_t pcm_tone(uint32_t rate, uint16_t channels, double freq, uint32_t frames, int amplitude);
// `frames` frames of silence.
pcm_t pcm_silence(uint32_t rate, uint16_t channels, uint32_t frames);
// Appends b to a (same rate and channel count).
void pcm_append(pcm_t& a, const pcm_t& b);

// A RIFF/WAVE image: "fmt " (PCM) then "data". An 8-bit image stores the
// samples' high bytes, offset to unsigned.
bytes_t wave_write(const pcm_t& pcm, int bits = 16);

// An Ogg Vorbis file (quality -0.1..1.0, variable bit rate); empty when the
// encoder refuses the format.
bytes_t ogg_vorbis_write(const pcm_t& pcm, float quality = 0.6f);
