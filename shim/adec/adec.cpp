// The audio decoder library: Ogg Vorbis (libvorbisfile) and RIFF/WAVE PCM
// streams played as voices of the shim's mixer. Each instance owns or borrows
// the bytes it decodes: a file window is read whole at creation, a memory
// block stays the caller's and must outlive the instance.
#include <adec.h>

#include "dsound/mixer.h"

#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Guards g_lastError alone, apart from the mixer lock, so set_error and Adec_GetLastError can run
// on different threads.
std::mutex g_errorMutex;
std::string g_lastError;
IDirectSound* g_directSound = nullptr;

void set_error(const std::string& text) {
    std::lock_guard<std::mutex> hold(g_errorMutex);
    g_lastError = text;
}

// Volume 0..100 to hundredths of a decibel, about -(100 - v)^2.
long volume_to_db100(float v) {
    // With x = 100 - v, 100^log10(x) equals x squared: v = 50 gives about -2500, that is -25 dB,
    // and v = 0 gives about -10000. At v = 100 the logarithm is minus infinity and the power 0, so
    // full volume comes out as 0.
    if (v > 100.0f) return 0;
    if (v < 0.0f) return -10000;
    const float x = 100.0f - v;
    const float e = std::log10(x);
    const float p = std::pow(100.0f, e);
    return -static_cast<long>(p);
}

// Built byte by byte, so p needs no alignment and the host's byte order does not matter. The top
// byte is widened before its shift, since a value of 128 or more would overflow a signed int.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// A window of bytes the vorbisfile callbacks read from.
struct ByteWindow {
    const uint8_t* data = nullptr;
    size_t size = 0;
    // Stays within 0..size: window_seek refuses anything outside and window_read advances by no
    // more than what is left.
    size_t pos = 0;
};

// Counts whole items as fread does: with 10 bytes left, a request for 4096 items of size 1 returns
// 10 and the next returns 0, which vorbisfile takes as the end.
size_t window_read(void* ptr, size_t size, size_t count, void* source) {
    auto* w = static_cast<ByteWindow*>(source);
    if (size == 0) return 0;
    size_t items = (w->size - w->pos) / size;
    if (items > count) items = count;
    std::memcpy(ptr, w->data + w->pos, items * size);
    w->pos += items * size;
    return items;
}

// A refused seek leaves pos where it was. Landing exactly on size is allowed, because vorbisfile
// seeks to the end and asks window_tell for the length.
int window_seek(void* source, ogg_int64_t offset, int whence) {
    auto* w = static_cast<ByteWindow*>(source);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(w->pos)
                                                                    : static_cast<ogg_int64_t>(w->size);
    ogg_int64_t to = base + offset;
    if (to < 0 || to > static_cast<ogg_int64_t>(w->size)) return -1;
    w->pos = static_cast<size_t>(to);
    return 0;
}

long window_tell(void* source) { return static_cast<long>(static_cast<ByteWindow*>(source)->pos); }

// One object with two users: the caller's thread drives the DecoderInstance methods while the
// mixer pulls samples through Read. Both work on the same flags and positions, so the control
// methods take the mixer lock. The object must stay at its address, since vf_ keeps a pointer to
// window_.
class Stream final : public DecoderInstance, public shim_mixer::Voice {
public:
    // Takes the bytes (owned when `owned` is not empty); false with the
    // error text set when they are neither Ogg Vorbis nor PCM WAVE.
    bool Open(std::vector<uint8_t> owned, const uint8_t* data, size_t size) {
        owned_ = std::move(owned);
        // window_ points into owned_ when there are owned bytes, so owned_ must not be changed
        // after this.
        window_.data = owned_.empty() ? data : owned_.data();
        window_.size = owned_.empty() ? size : owned_.size();
        window_.pos = 0;
        if (window_.size >= 4 && std::memcmp(window_.data, "OggS", 4) == 0) return OpenOgg();
        if (window_.size >= 12 && std::memcmp(window_.data, "RIFF", 4) == 0 &&
            std::memcmp(window_.data + 8, "WAVE", 4) == 0)
            return OpenWave();
        set_error("unknown sound data: neither Ogg Vorbis nor RIFF/WAVE");
        return false;
    }

    ~Stream() {
        // Leaves the mixer before the decoder is cleared; in the other order a mixer pass could
        // read from a cleared vf_.
        shim_mixer::remove(this);
        if (ogg_) ov_clear(&vf_);
    }

    BOOL IsPlaying() override {
        Guard hold(shim_mixer::lock());
        return playing_ && !paused_;
    }
    // Continues after a pause, and leaves the position alone when already playing; it starts from
    // the top only after Stop or after the sound has run out.
    BOOL Play(int, int) override {
        Guard hold(shim_mixer::lock());
        RewindIfStopped();
        looping_ = false;
        paused_ = false;
        playing_ = true;
        return TRUE;
    }
    BOOL PlayLoop(int, int loopPosition) override {
        Guard hold(shim_mixer::lock());
        RewindIfStopped();
        // A loop start outside the sound falls back to the beginning: with 1000 frames, 400 is
        // kept, while 1000 or -1 becomes 0.
        loopFrame_ = loopPosition > 0 && static_cast<uint64_t>(loopPosition) < totalFrames_ ? loopPosition : 0;
        looping_ = true;
        paused_ = false;
        playing_ = true;
        return TRUE;
    }
    BOOL Stop() override {
        Guard hold(shim_mixer::lock());
        playing_ = false;
        paused_ = false;
        // The rewind waits for the next play: the caller may free a memory
        // block right after stopping and releasing.
        rewindPending_ = true;
        // GetPosition reports 0 at once, although the decoder itself still stands at the old place
        // until RewindIfStopped moves it.
        frame_ = 0;
        return TRUE;
    }
    BOOL Pause() override {
        Guard hold(shim_mixer::lock());
        // A toggle: a second call resumes. On a stopped sound it changes nothing and still answers
        // TRUE.
        if (paused_)
            paused_ = false;
        else if (playing_)
            paused_ = true;
        return TRUE;
    }
    BOOL SetVolume(float volume) override {
        Guard hold(shim_mixer::lock());
        gainLeft = gainRight = shim_mixer::gain_of(volume_to_db100(volume));
        return TRUE;
    }
    DWORD GetPosition() override {
        Guard hold(shim_mixer::lock());
        // Counted in frames at the stream's own rate, as handed to the mixer, not in milliseconds;
        // after a loop it goes back to the loop start.
        return static_cast<DWORD>(frame_);
    }
    void Release() override { delete this; }

    // Voice: on the mixer thread, under the mixer lock.
    int Read(float* out, int frames) override {
        // Fills out with interleaved stereo, hence got * 2. If 512 frames are wanted and 100
        // remain, a looping sound seeks and adds 412 from the loop start; one that does not loop
        // stops and returns 100.
        int got = 0;
        bool jumped = false;
        while (got < frames) {
            int n = ogg_ ? ReadOgg(out + got * 2, frames - got) : ReadWave(out + got * 2, frames - got);
            if (n > 0) {
                got += n;
                frame_ += static_cast<uint64_t>(n);
                jumped = false;
                continue;
            }
            // The end (or a damaged stream): loop or stop.
            if (looping_ && !jumped && totalFrames_ > 0) {
                SeekFrame(loopFrame_, false);
                jumped = true;  // a loop that yields nothing at once ends the sound
                continue;
            }
            playing_ = false;
            // Ready at the top for the next play. The seek is internal, so the last frames held by
            // the rate converter are not dropped.
            SeekFrame(0, false);
            break;
        }
        return got;
    }
    uint32_t Rate() const override { return rate_; }
    bool Active() const override { return playing_ && !paused_; }

private:
    bool OpenOgg() {
        // No close callback: the bytes belong to owned_ or to the caller, so ov_clear frees only
        // the decoder's own state.
        ov_callbacks cb{window_read, window_seek, nullptr, window_tell};
        int r = ov_open_callbacks(&window_, &vf_, nullptr, 0, cb);
        if (r != 0) {
            set_error("Ogg Vorbis stream could not be opened (error " + std::to_string(r) + ")");
            return false;
        }
        // Set before the format check, so that the destructor clears vf_ even when the format is
        // refused.
        ogg_ = true;
        vorbis_info* vi = ov_info(&vf_, -1);
        if (vi == nullptr || vi->rate < 100 || vi->rate > 200000 || vi->channels < 1) {
            set_error("Ogg Vorbis stream has no usable format");
            return false;
        }
        rate_ = static_cast<uint32_t>(vi->rate);
        ogg_int64_t total = ov_pcm_total(&vf_, -1);
        // An unknown length counts as 0, and Read then never loops the sound.
        totalFrames_ = total > 0 ? static_cast<uint64_t>(total) : 0;
        return true;
    }

    bool OpenWave() {
        const uint8_t* d = window_.data;
        const size_t size = window_.size;
        // Skips the RIFF tag, its length and the WAVE tag; chunks follow, each with an 8-byte
        // header.
        size_t at = 12;
        bool haveFormat = false;
        while (at + 8 <= size) {
            const uint32_t len = le32(d + at + 4);
            const size_t body = at + 8;
            const size_t avail = size - body;
            if (std::memcmp(d + at, "fmt ", 4) == 0) {
                if (len < 16 || avail < 16) break;
                const uint16_t tag = le16(d + body);
                channels_ = le16(d + body + 2);
                rate_ = le32(d + body + 4);
                bits_ = le16(d + body + 14);
                if (tag != 1 || (channels_ != 1 && channels_ != 2) || (bits_ != 8 && bits_ != 16) ||
                    rate_ < 100 || rate_ > 200000) {
                    set_error("WAVE data is not 8- or 16-bit PCM in one or two channels");
                    return false;
                }
                haveFormat = true;
            } else if (std::memcmp(d + at, "data", 4) == 0) {
                if (!haveFormat) break;
                dataStart_ = body;
                // A data chunk that claims more than the file holds is cut to what is there, then
                // to whole frames: 1003 bytes of 16-bit stereo (align_ 4) give 1000 bytes, 250
                // frames. The format check before it keeps align_ from being 0.
                size_t bytes = len < avail ? len : avail;
                align_ = channels_ * bits_ / 8;
                dataBytes_ = bytes - bytes % align_;
                totalFrames_ = dataBytes_ / align_;
                return true;
            }
            // Chunks are padded to an even length: one of 5 bytes with its body at 20 puts the
            // next header at 26. The test against at catches a sum that wrapped round.
            const size_t next = body + static_cast<size_t>(len) + (len & 1);
            if (next <= at || next > size) break;
            at = next;
        }
        set_error("WAVE data has no PCM format chunk followed by a data chunk");
        return false;
    }

    int ReadOgg(float* out, int frames) {
        for (;;) {
            float** pcm = nullptr;
            int link = 0;
            long n = ov_read_float(&vf_, &pcm, frames, &link);
            // A hole is a gap in the data with more to come, so reading goes on; other errors end
            // the sound like a normal end.
            if (n == OV_HOLE) continue;
            if (n <= 0) return 0;
            // Chained streams may change their channel count from link to link, so it is asked for
            // the link just decoded.
            vorbis_info* vi = ov_info(&vf_, link);
            const int ch = vi ? vi->channels : 1;
            for (long i = 0; i < n; ++i) {
                // Vorbis samples of about -1..1 are scaled to the 16-bit range that ReadWave also
                // delivers.
                const float l = pcm[0][i] * 32768.0f;
                const float r = (ch > 1 ? pcm[1][i] : pcm[0][i]) * 32768.0f;
                out[i * 2] = l;
                out[i * 2 + 1] = r;
            }
            return static_cast<int>(n);
        }
    }

    int ReadWave(float* out, int frames) {
        int got = 0;
        while (got < frames && wavePos_ + align_ <= dataBytes_) {
            const uint8_t* p = window_.data + dataStart_ + wavePos_;
            float l;
            float r;
            if (bits_ == 16) {
                l = static_cast<float>(static_cast<int16_t>(le16(p)));
                r = channels_ == 2 ? static_cast<float>(static_cast<int16_t>(le16(p + 2))) : l;
            } else {
                // 8-bit WAVE samples are unsigned with silence at 128: 0 becomes -32768 and 255
                // becomes 32512.
                l = static_cast<float>((p[0] - 128) * 256);
                r = channels_ == 2 ? static_cast<float>((p[1] - 128) * 256) : l;
            }
            out[got * 2] = l;
            out[got * 2 + 1] = r;
            ++got;
            wavePos_ += align_;
        }
        return got;
    }

    void RewindIfStopped() {
        // Carries out the rewind that Stop left pending; the caller must hold the mixer lock.
        if (rewindPending_) SeekFrame(0);
        rewindPending_ = false;
    }

    // Moves to a frame; `external` when the jump comes from outside the
    // mixer, so the rate converter drops the frames it holds.
    void SeekFrame(uint64_t frame, bool external = true) {
        if (ogg_)
            ov_pcm_seek(&vf_, static_cast<ogg_int64_t>(frame));
        else
            wavePos_ = frame * align_ <= dataBytes_ ? frame * align_ : 0;
        frame_ = frame;
        if (external) Rewind();
    }

    std::vector<uint8_t> owned_;
    ByteWindow window_;
    bool ogg_ = false;
    OggVorbis_File vf_{};
    uint32_t rate_ = 44100;
    uint16_t channels_ = 2;
    uint16_t bits_ = 16;
    size_t align_ = 4;
    size_t dataStart_ = 0;
    size_t dataBytes_ = 0;
    size_t wavePos_ = 0;
    uint64_t totalFrames_ = 0;
    uint64_t frame_ = 0;
    uint64_t loopFrame_ = 0;
    bool playing_ = false;
    bool looping_ = false;
    bool paused_ = false;
    bool rewindPending_ = false;
};

// Takes over s: a failed Open deletes it and leaves its error text. The mixer gets the stream only
// once it is open, so Read never meets a half-opened one.
DecoderInstance* finish(Stream* s, std::vector<uint8_t> owned, const uint8_t* data, size_t size) {
    if (s == nullptr) {
        set_error("out of memory");
        return nullptr;
    }
    if (!s->Open(std::move(owned), data, size)) {
        delete s;
        return nullptr;
    }
    shim_mixer::add(s);
    return s;
}

}  // namespace

extern "C" {

DWORD Adec_Initialize(DWORD, IDirectSound** directSound, DWORD, DWORD) {
    if (directSound == nullptr || *directSound == nullptr) {
        set_error("no DirectSound object");
        return 0;
    }
    g_directSound = *directSound;
    return 1;
}

void Adec_Uninitialize() { g_directSound = nullptr; }

DecoderInstance* Adec_CreateInstanceFromFileEx(const char* path, DWORD offset, DWORD size, DWORD) {
    if (path == nullptr || size == 0) {
        set_error("no file or an empty window");
        return nullptr;
    }
    char host[4096];
    FILE* f = win_path_to_host(path, host, sizeof host) ? std::fopen(host, "rb") : nullptr;
    if (f == nullptr) {
        set_error(std::string("cannot open ") + path);
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long length = ok ? std::ftell(f) : -1;
    // Added in 64 bits, since two DWORDs could wrap past 4 GiB. A window reaching beyond the
    // file's end is refused, not shortened.
    ok = ok && length >= 0 && static_cast<uint64_t>(offset) + size <= static_cast<uint64_t>(length);
    if (ok) {
        try {
            bytes.resize(size);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    ok = ok && std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0 &&
         std::fread(bytes.data(), 1, size, f) == size;
    std::fclose(f);
    if (!ok) {
        set_error(std::string("cannot read ") + std::to_string(size) + " bytes at " + std::to_string(offset) +
                  " of " + path);
        return nullptr;
    }
    return finish(new (std::nothrow) Stream(), std::move(bytes), nullptr, 0);
}

DecoderInstance* Adec_CreateInstanceFromMemory(const void* data, DWORD size, DWORD) {
    if (data == nullptr || size == 0) {
        set_error("no data");
        return nullptr;
    }
    // The empty vector makes Open use the caller's pointer without copying the block.
    return finish(new (std::nothrow) Stream(), {}, static_cast<const uint8_t*>(data), size);
}

void Adec_GetLastError(char* text) {
    if (text == nullptr) return;
    std::lock_guard<std::mutex> hold(g_errorMutex);
    // text must have room for ADEC_ERROR_TEXT bytes; a longer message is cut and still terminated.
    // Success does not clear the message, so it may stem from an earlier call.
    std::snprintf(text, ADEC_ERROR_TEXT, "%s", g_lastError.c_str());
}

}  // extern "C"
