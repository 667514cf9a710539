// Test switches of the DirectSound stand-in: refusals that reach the failure
// paths of the sound start-up, lock-step mixing so that a test decides which
// output frames are mixed between its calls, and a capture of the output.
#pragma once

#include <cstdint>
#include <vector>

namespace shim_dsound {

constexpr int OUTPUT_RATE = 44100;  // output frames per second, stereo

// SetCooperativeLevel refuses DSSCL_PRIORITY (only DSSCL_NORMAL is granted),
// or refuses every level; Initialize fails as on a machine with no sound.
void refuse_priority(bool refuse);
void refuse_cooperation(bool refuse);
void fail_initialize(bool fail);

// While on, the mixer produces output only as far as advance() allowed.
void lock_step(bool on);
// Allows `frames` more output frames and waits until they are mixed. With no
// device open the frames are mixed at once on the caller's thread.
void advance(uint32_t frames);
// Keeps a copy of everything mixed from now on; take() hands it over
// (interleaved 16-bit stereo) and empties it.
void capture_start();
std::vector<int16_t> capture_take();
void capture_stop();

// Voices (buffers and decoder streams) that exist; output frames mixed so far.
int live_voices();
uint64_t frames_mixed();
// True while an SDL audio device is open.
bool device_open();
// Frames the mixer handed to the current or last device. A device may also
// have played silence of its own before it was started, ahead of these.
uint64_t device_frames();
// Clears every switch (tests call it between cases).
void reset_switches();

}  // namespace shim_dsound
