// Helpers for the sound tests: the SDL "disk" audio driver writing what was
// mixed to a file, read back as 16-bit stereo frames, and measures of levels.
#pragma once

#include "dsound_test.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

// Headless audio for a test that does not ask for the disk driver: SDL's
// dummy driver (the ctest environment may not carry the variable through).
inline void use_dummy_audio() {
    const char* d = std::getenv("SDL_AUDIODRIVER");
    if (d == nullptr || std::string(d) != "disk") setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// While alive, new audio devices write raw 16-bit stereo to a temporary file
// without pacing; the driver goes back to "dummy" afterwards.
class DiskAudio {
public:
    DiskAudio() {
        char name[] = "/tmp/tav_disk_audio_XXXXXX";
        int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        path_ = name;
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
    }
    ~DiskAudio() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
        std::remove(path_.c_str());
    }
    // What the mixer gave the last device, without the silence the driver
    // wrote before the device was started (read after the device is closed).
    std::vector<int16_t> Read() const {
        std::vector<int16_t> all = ReadAll();
        const size_t mixed = static_cast<size_t>(shim_dsound::device_frames()) * 2;
        if (all.size() > mixed) all.erase(all.begin(), all.end() - mixed);
        return all;
    }
    // Everything the driver wrote.
    std::vector<int16_t> ReadAll() const {
        std::vector<int16_t> out;
        if (FILE* f = std::fopen(path_.c_str(), "rb")) {
            int16_t buf[4096];
            size_t n;
            while ((n = std::fread(buf, sizeof buf[0], 4096, f)) > 0) out.insert(out.end(), buf, buf + n);
            std::fclose(f);
        }
        return out;
    }

private:
    std::string path_;
};

// Root mean square of the left channel over frames [from, to).
inline double rms_left(const std::vector<int16_t>& stereo, size_t from, size_t to) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = from; i < to && i * 2 < stereo.size(); ++i, ++n) sum += double(stereo[i * 2]) * stereo[i * 2];
    return n ? std::sqrt(sum / n) : 0.0;
}

// Largest absolute sample (both channels) over frames [from, to).
inline int peak(const std::vector<int16_t>& stereo, size_t from, size_t to) {
    int p = 0;
    for (size_t i = from * 2; i < to * 2 && i < stereo.size(); ++i) p = std::max(p, std::abs(int(stereo[i])));
    return p;
}
