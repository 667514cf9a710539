// The software mixer: the voice list, the SDL audio device and its callback,
// lock-step mixing and the output capture for tests.
#include "dsound/mixer.h"

#include "dsound_test.h"
#include "shim_hooks.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <string>
#include <vector>

namespace shim_mixer {
namespace {

// Sums the registered voices into 16-bit stereo and delivers it through SDL's audio thread or
// straight on the thread of a caller that steps time itself. audio_callback and advance both end
// in mix_block, which walks g_voices under g_lock and lets mix_voice pull and resample each active
// one. In lock step g_allowed and g_produced form a running budget: advance raises the first, the
// callback mixes up to it and raises the second, and g_gateCv wakes whichever side waits. The gate
// mutex is released before mixing starts, so the code here does not nest it with g_lock.
std::recursive_mutex g_lock;
// Borrowed pointers: a voice must be removed before it is destroyed.
std::vector<Voice*> g_voices;

SDL_AudioDeviceID g_device = 0;
// The dummy driver discards its output at the pace of real time: in lock
// step the mixing is then done at once on the caller's thread instead.
bool g_discarding = false;

// Lock-step gate, guarded by g_gateMutex.
std::mutex g_gateMutex;
std::condition_variable g_gateCv;
bool g_lockStep = false;
bool g_frameClock = false;  // lock step driven by the frame clock (shim_hooks.h)
bool g_closing = false;
bool g_callbackSeen = false;
// Running totals in output frames. Without lock step g_produced runs ahead of g_allowed, so their
// unsigned difference means something only after checking that g_allowed is the larger.
uint64_t g_allowed = 0;
uint64_t g_produced = 0;
uint64_t g_deviceFrames = 0;  // frames the callback gave the current (or last) device

// Capture, guarded by g_lock.
bool g_capturing = false;
std::vector<int16_t> g_capture;

// Mixes `frames` output frames into out; holds g_lock.
void mix_block(int16_t* out, int frames) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    std::vector<float> acc(static_cast<size_t>(frames) * 2, 0.0f);
    for (Voice* v : g_voices)
        if (v->Active()) mix_voice(*v, acc.data(), frames);
    // Voices are summed as floats and limited only here, so loud voices can cancel each other
    // first; a sum of 40000 becomes 32767 instead of wrapping negative.
    for (int i = 0; i < frames * 2; ++i) {
        float s = std::nearbyint(acc[i]);
        s = std::clamp(s, -32768.0f, 32767.0f);
        out[i] = static_cast<int16_t>(s);
    }
    if (g_capturing) g_capture.insert(g_capture.end(), out, out + frames * 2);
}

void SDLCALL audio_callback(void*, Uint8* stream, int len) {
    int16_t* out = reinterpret_cast<int16_t*>(stream);
    // Four bytes make one frame: two channels of 16 bits. A request for 512 frames arrives as 2048
    // bytes.
    const int frames = len / 4;
    {
        std::lock_guard<std::mutex> gate(g_gateMutex);
        g_deviceFrames += static_cast<uint64_t>(frames);
    }
    int done = 0;
    while (done < frames) {
        int n = frames - done;
        bool silent = false;
        {
            std::unique_lock<std::mutex> gate(g_gateMutex);
            g_callbackSeen = true;
            if (g_lockStep && g_discarding) {
                silent = true;
            } else if (g_lockStep) {
                // Leaving lock step also ends the wait, and the full request is then mixed without
                // a budget.
                g_gateCv.wait(gate, [] { return g_closing || !g_lockStep || g_allowed > g_produced; });
                if (g_closing) {
                    silent = true;
                } else if (g_lockStep) {
                    // The wait ended with g_allowed above g_produced, so the subtraction cannot
                    // wrap. With 735 frames granted and requests of 512, the second callback mixes
                    // 223 here and waits for the next grant to fill its other 289.
                    n = static_cast<int>(std::min<uint64_t>(n, g_allowed - g_produced));
                }
            }
            if (g_closing) silent = true;
        }
        if (silent) {
            std::fill(out + done * 2, out + frames * 2, int16_t{0});
            return;
        }
        mix_block(out + done * 2, n);
        done += n;
        {
            std::lock_guard<std::mutex> gate(g_gateMutex);
            g_produced += static_cast<uint64_t>(n);
        }
        g_gateCv.notify_all();
    }
}

}  // namespace

// Hands out source frames one by one from a chunk of 256, refilled when used up. False means the
// voice gave nothing more, and the chunk is left empty so that the next call asks Read again.
bool Voice::NextFrame(float* frame) {
    if (chunkPos_ >= chunkLen_) {
        chunkLen_ = Read(chunk_, CHUNK);
        chunkPos_ = 0;
        if (chunkLen_ <= 0) {
            chunkLen_ = 0;
            return false;
        }
    }
    frame[0] = chunk_[chunkPos_ * 2];
    frame[1] = chunk_[chunkPos_ * 2 + 1];
    ++chunkPos_;
    return true;
}

// The caller holds g_lock and has found the voice active. A voice that ends early leaves the rest
// of acc as it was, which is silence for its share.
void mix_voice(Voice& v, float* acc, int frames) {
    const uint32_t rate = v.Rate();
    if (rate == static_cast<uint32_t>(RATE)) {
        // Same rate: straight through, so a full-level voice is bit-exact.
        float buf[Voice::CHUNK * 2];
        int done = 0;
        while (done < frames && v.Active()) {
            int want = std::min(frames - done, Voice::CHUNK);
            int got = v.Read(buf, want);
            for (int i = 0; i < got; ++i) {
                acc[(done + i) * 2] += buf[i * 2] * v.gainLeft;
                acc[(done + i) * 2 + 1] += buf[i * 2 + 1] * v.gainRight;
            }
            done += got;
            if (got < want) break;
        }
        return;
    }
    // Other rates: linear interpolation between neighbouring source frames.
    const double step = static_cast<double>(rate) / RATE;
    if (!v.primed_) {
        if (!v.NextFrame(v.a_)) return;
        // A source with a single frame holds that level instead of blending towards stale data in
        // b_.
        if (!v.NextFrame(v.b_)) std::copy(v.a_, v.a_ + 2, v.b_);
        v.primed_ = true;
        v.phase_ = 0.0;
    }
    for (int i = 0; i < frames; ++i) {
        const float t = static_cast<float>(v.phase_);
        acc[i * 2] += (v.a_[0] + (v.b_[0] - v.a_[0]) * t) * v.gainLeft;
        acc[i * 2 + 1] += (v.a_[1] + (v.b_[1] - v.a_[1]) * t) * v.gainRight;
        v.phase_ += step;
        // A voice faster than the output can pass several source frames in one step, hence a loop.
        // The fraction left in phase_ carries over to the next block, which keeps block edges
        // seamless.
        while (v.phase_ >= 1.0) {
            v.phase_ -= 1.0;
            std::copy(v.b_, v.b_ + 2, v.a_);
            if (!v.NextFrame(v.b_)) {
                v.primed_ = false;
                return;
            }
        }
    }
}

std::recursive_mutex& lock() { return g_lock; }

void add(Voice* v) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    g_voices.push_back(v);
}

// mix_block holds g_lock for its whole pass, so once this returns the audio thread no longer reads
// the voice. Repeated entries of the same voice all go.
void remove(Voice* v) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    g_voices.erase(std::remove(g_voices.begin(), g_voices.end(), v), g_voices.end());
}

void release_waits() {
    {
        std::lock_guard<std::mutex> gate(g_gateMutex);
        g_closing = true;
    }
    g_gateCv.notify_all();
}

bool open_device() {
    if (g_device != 0) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = audio_callback;
    SDL_AudioSpec have{};
    {
        std::lock_guard<std::mutex> gate(g_gateMutex);
        g_closing = false;
        g_callbackSeen = false;
        g_deviceFrames = 0;
    }
    // With no changes allowed, SDL converts to the hardware's format itself, and the callback can
    // rely on 16-bit stereo at RATE.
    g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (g_device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    g_discarding = driver != nullptr && std::string(driver) == "dummy";
    // SDL opens the device paused; starting it only now means the callback's first run already
    // sees the right g_discarding.
    SDL_PauseAudioDevice(g_device, 0);
    return true;
}

void close_device() {
    if (g_device == 0) return;
    {
        std::lock_guard<std::mutex> gate(g_gateMutex);
        g_closing = true;
    }
    // SDL_CloseAudioDevice waits for the callback to return, so one blocked on the gate must be
    // woken before it.
    g_gateCv.notify_all();
    SDL_CloseAudioDevice(g_device);
    g_device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    std::lock_guard<std::mutex> gate(g_gateMutex);
    g_closing = false;
    g_allowed = g_produced;
}

float gain_of(long volume) {
    if (volume <= -10000) return 0.0f;
    if (volume >= 0) return 1.0f;
    // Hundredths of a decibel divided by 100 and then by 20 give the exponent: -2000 is -20 dB, a
    // gain of 0.1.
    return static_cast<float>(std::pow(10.0, static_cast<double>(volume) / 2000.0));
}

}  // namespace shim_mixer

namespace shim_dsound {

using namespace shim_mixer;

void lock_step(bool on) {
    g_frameClock = false;
    {
        std::lock_guard<std::mutex> gate(g_gateMutex);
        g_lockStep = on;
        // Starts with an empty budget, so frames mixed while running freely are neither owed nor
        // counted against the next advance.
        g_allowed = g_produced;
    }
    g_gateCv.notify_all();
}

// Moves the mix on by `frames` and returns once they are mixed, by the callback in lock step on a
// real device, otherwise on this thread.
void advance(uint32_t frames) {
    bool viaDevice = false;
    {
        std::unique_lock<std::mutex> gate(g_gateMutex);
        if (g_device != 0 && g_lockStep && !g_discarding) {
            g_allowed += frames;
            viaDevice = true;
            g_gateCv.notify_all();
            // The callback may not have started yet; give it time, but never hang.
            bool ok = g_gateCv.wait_for(gate, std::chrono::seconds(60),
                                        [] { return g_produced >= g_allowed; });
            if (ok) return;
            // The device never asked for data: mix the rest here.
            frames = static_cast<uint32_t>(g_allowed - g_produced);
            g_allowed = g_produced;
            viaDevice = false;
        }
    }
    if (viaDevice) return;
    std::vector<int16_t> scratch(static_cast<size_t>(frames) * 2);
    mix_block(scratch.data(), static_cast<int>(frames));
    std::lock_guard<std::mutex> gate(g_gateMutex);
    g_produced += frames;
    // Frames mixed here count as granted too; otherwise g_allowed would lag and swallow part of
    // the next grant.
    g_allowed = std::max(g_allowed, g_produced);
}

void capture_start() {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    g_capturing = true;
    g_capture.clear();
}

// Hands over what was gathered so far and leaves an empty buffer; capturing goes on.
std::vector<int16_t> capture_take() {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    std::vector<int16_t> out;
    out.swap(g_capture);
    return out;
}

void capture_stop() {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    g_capturing = false;
    g_capture.clear();
}

int live_voices() {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    return static_cast<int>(g_voices.size());
}

uint64_t frames_mixed() {
    std::lock_guard<std::mutex> gate(g_gateMutex);
    return g_produced;
}

bool device_open() { return g_device != 0; }

uint64_t device_frames() {
    std::lock_guard<std::mutex> gate(g_gateMutex);
    return g_deviceFrames;
}

}  // namespace shim_dsound

void shim_sound_frame_clock(bool on) {
    // lock_step clears g_frameClock, so the flag has to be set after it.
    shim_dsound::lock_step(on);
    shim_mixer::g_frameClock = on;
}

bool shim_sound_frame_clock_on() { return shim_mixer::g_frameClock; }

void shim_sound_frame() {
    // One frame at 60 per second is exactly 735 output frames, so no remainder builds up.
    if (shim_mixer::g_frameClock) shim_dsound::advance(shim_mixer::RATE / 60);
}
