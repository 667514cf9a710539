// Shim-internal: the software mixer behind DirectSound and the decoder
// streams. Every voice is read by the audio thread under the mixer lock and
// summed at 44,100 Hz stereo into the SDL device's 16-bit output; whoever
// changes a voice's state holds the same lock.
#pragma once

#include <cstdint>
#include <mutex>

namespace shim_mixer {

constexpr int RATE = 44100;

// A source of sound frames at its own sample rate.
class Voice {
public:
    virtual ~Voice() = default;
    // Reads up to `frames` stereo frames (samples in 16-bit units, as floats)
    // at the voice's own rate and returns how many it gave; fewer than asked
    // means the voice has ended (it marks itself stopped).
    virtual int Read(float* stereo, int frames) = 0;
    virtual uint32_t Rate() const = 0;
    // Whether the mixer should read this voice now.
    virtual bool Active() const = 0;

    // Linear gains of the two sides; set under the mixer lock.
    float gainLeft = 1.0f;
    float gainRight = 1.0f;

    // Forgets the frames the rate converter holds (after a jump in position).
    void Rewind() { primed_ = false; chunkLen_ = chunkPos_ = 0; phase_ = 0.0; }

private:
    friend void mix_voice(Voice& v, float* acc, int frames);
    bool NextFrame(float* frame);

    static constexpr int CHUNK = 256;
    float chunk_[CHUNK * 2] = {};
    int chunkLen_ = 0;
    int chunkPos_ = 0;
    bool primed_ = false;
    double phase_ = 0.0;
    float a_[2] = {};
    float b_[2] = {};
};

// Adds one voice's next `frames` output frames into the accumulator.
void mix_voice(Voice& v, float* acc, int frames);

std::recursive_mutex& lock();
void add(Voice* v);
void remove(Voice* v);

// Opens the SDL audio device (false when there is none); closes it.
bool open_device();
void close_device();
// At the program's end (exit() from anywhere, a fatal error among them) no
// frame comes any more: a callback waiting for one in lock step would keep
// SDL_Quit, which waits for the audio thread, from ever returning. This
// lets every such wait go (silence from then on); SDL_Quit's exit handler
// calls it first.
void release_waits();

// Gain of a DirectSound volume in hundredths of a decibel (-10000..0).
float gain_of(long volume);

}  // namespace shim_mixer
