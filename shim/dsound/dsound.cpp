// DirectSound 8 on the shim's mixer: the device object, the primary buffer
// (a format record; the mixer's output format is fixed) and static secondary
// buffers, each of which is a voice of the mixer.
#include <dsound.h>

#include "dsound/mixer.h"
#include "win32/ref_counted.h"
#include "dsound_test.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

using shim_mixer::Voice;
using Guard = std::lock_guard<std::recursive_mutex>;

// Implements the DirectSound COM objects on top of a software mixer. A device object must be
// initialised before it creates buffers; the first one initialised opens the output device and the
// last one destroyed closes it. A secondary buffer registers with the mixer when constructed, and
// the mixer pulls frames from it through Read, while the caller's play, stop, seek, volume and pan
// calls change its state under the same mixer lock. Duplicates share sample bytes but have their
// own position and play state. The flags starting here force chosen device calls to fail until
// they are reset.
bool g_refusePriority = false;
bool g_refuseCooperation = false;
bool g_failInitialize = false;
int g_openDevices = 0;  // initialised device objects holding the SDL device

// A format that passes has a block align of 1, 2 or 4, for example 2 channels * 16 bits / 8 = 4.
// The secondary buffer divides by the block align, so it must only be built from a format accepted
// here.
bool valid_pcm(const WAVEFORMATEX& f) {
    if (f.wFormatTag != WAVE_FORMAT_PCM) return false;
    if (f.nChannels != 1 && f.nChannels != 2) return false;
    if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return false;
    if (f.nSamplesPerSec < DSBFREQUENCY_MIN || f.nSamplesPerSec > DSBFREQUENCY_MAX) return false;
    return f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

// QueryInterface of an object that answers IUnknown and two interface ids
// (the same id twice for one) as its interface `Interface`.
template <typename Interface>
HRESULT answer_as(Interface* self, REFIID riid, void** object, REFIID first, REFIID second) {
    if (object == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == first || riid == second) {
        // The caller receives its own reference and must release it.
        self->AddRef();
        *object = self;
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// Any other size is refused, including the 0 of a descriptor whose dwSize was never filled in.
bool valid_desc_size(DWORD size) {
    // 36 bytes where pointers are 32 bits wide, 40 here.
    return size == 36 || size == sizeof(DSBUFFERDESC);
}

// A secondary buffer: its bytes in its own format, a play position and the
// play, loop, volume and pan state. Duplicates share the bytes.
class SoundBuffer final : public shim::RefCounted<IDirectSoundBuffer>, public Voice {
public:
    SoundBuffer(const WAVEFORMATEX& format, DWORD flags, std::shared_ptr<std::vector<uint8_t>> data)
        : format_(format), flags_(flags), data_(std::move(data)) {
        // Only the fixed structure is kept, without extra format bytes, so the stored size of
        // those must be zero.
        format_.cbSize = 0;
        // Registration comes last, when all members have their values, because the mixer thread
        // may use the voice from here on.
        shim_mixer::add(this);
    }
    // Unregisters before the members are destroyed, so the mixer does not keep a pointer to a
    // voice whose data is gone.
    ~SoundBuffer() override { shim_mixer::remove(this); }

    HRESULT QueryInterface(REFIID riid, void** object) override {
        // Passing the object as IDirectSoundBuffer matters: the class also derives from Voice, and
        // the caller must get the address of the COM base.
        return answer_as<IDirectSoundBuffer>(this, riid, object, IID_IDirectSoundBuffer, IID_IDirectSoundBuffer);
    }

    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override {
        Guard hold(shim_mixer::lock());
        if (play) *play = pos_;
        if (write) {
            // The write cursor runs 10 ms ahead of the play position, rounded down to a whole
            // frame and wrapped at the end. At 88200 bytes per second and 4-byte frames, 882
            // becomes 220 frames, or 880 bytes.
            const DWORD ahead = (format_.nAvgBytesPerSec / 100) / format_.nBlockAlign * format_.nBlockAlign;
            *write = Size() ? (pos_ + ahead) % Size() : 0;
        }
        return DS_OK;
    }
    HRESULT GetFormat(LPWAVEFORMATEX format, DWORD bytes, DWORD* written) override {
        // A null format is a size query, and then the size output is required.
        if (format == nullptr) {
            if (written == nullptr) return DSERR_INVALIDPARAM;
            *written = sizeof(WAVEFORMATEX);
            return DS_OK;
        }
        // A short destination gets a truncated copy: 16 bytes hold everything before cbSize.
        const DWORD n = bytes < sizeof(WAVEFORMATEX) ? bytes : sizeof(WAVEFORMATEX);
        std::memcpy(format, &format_, n);
        if (written) *written = n;
        return DS_OK;
    }
    HRESULT GetVolume(LONG* volume) override {
        if (volume == nullptr) return DSERR_INVALIDPARAM;
        // Volume can be read or set only if the buffer was created with volume control; pan
        // follows the same rule with its own flag.
        if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
        *volume = volume_;
        return DS_OK;
    }
    HRESULT GetPan(LONG* pan) override {
        if (pan == nullptr) return DSERR_INVALIDPARAM;
        if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
        *pan = pan_;
        return DS_OK;
    }
    HRESULT GetStatus(DWORD* status) override {
        if (status == nullptr) return DSERR_INVALIDPARAM;
        // Looping is reported only together with playing, so a stopped buffer returns 0 even if it
        // was last played as a loop.
        Guard hold(shim_mixer::lock());
        *status = (playing_ ? DSBSTATUS_PLAYING : 0) | (playing_ && looping_ ? DSBSTATUS_LOOPING : 0);
        return DS_OK;
    }
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* part1, DWORD* bytes1, LPVOID* part2, DWORD* bytes2,
                 DWORD flags) override {
        if (part1 == nullptr || bytes1 == nullptr) return DSERR_INVALIDPARAM;
        Guard hold(shim_mixer::lock());
        const DWORD size = Size();
        // Replaces the caller's offset with the write cursor. GetCurrentPosition takes the mixer
        // lock again, which works because the mutex is recursive.
        if (flags & DSBLOCK_FROMWRITECURSOR) GetCurrentPosition(nullptr, &offset);
        if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
        if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
        uint8_t* base = data_->data();
        // A region that runs past the end is split in two. With size 1000, offset 800 and 300
        // bytes, the first part is 200 bytes at 800 and the second 100 bytes at the start. Both
        // point straight into the sample data, so Unlock has nothing to copy back.
        const DWORD first = bytes < size - offset ? bytes : size - offset;
        *part1 = base + offset;
        *bytes1 = first;
        const DWORD rest = bytes - first;
        if (part2) *part2 = rest ? base : nullptr;
        if (bytes2) *bytes2 = rest;
        // A region that wraps needs both second-part outputs; one that does not wrap may leave
        // them null.
        if (rest && (part2 == nullptr || bytes2 == nullptr)) return DSERR_INVALIDPARAM;
        return DS_OK;
    }
    HRESULT Play(DWORD, DWORD, DWORD flags) override {
        Guard hold(shim_mixer::lock());
        // Play continues from the current position without rewinding. On a buffer that is already
        // playing it only changes the loop setting.
        looping_ = (flags & DSBPLAY_LOOPING) != 0;
        playing_ = true;
        return DS_OK;
    }
    HRESULT SetCurrentPosition(DWORD position) override {
        Guard hold(shim_mixer::lock());
        if (position >= Size()) return DSERR_INVALIDPARAM;
        // Rounds down to a frame boundary, so 1003 with 4-byte frames becomes 1000. Read depends
        // on this to keep channels and sample bytes in step.
        pos_ = position - position % format_.nBlockAlign;
        Rewind();
        return DS_OK;
    }
    HRESULT SetFormat(LPCWAVEFORMATEX) override { return DSERR_INVALIDCALL; }
    HRESULT SetVolume(LONG volume) override {
        if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
        Guard hold(shim_mixer::lock());
        volume_ = volume;
        // Gains are recomputed under the same lock as the volume change, so the mixer does not see
        // one without the other.
        UpdateGains();
        return DS_OK;
    }
    HRESULT SetPan(LONG pan) override {
        if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
        if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
        Guard hold(shim_mixer::lock());
        pan_ = pan;
        UpdateGains();
        return DS_OK;
    }
    HRESULT Stop() override {
        Guard hold(shim_mixer::lock());
        playing_ = false;
        return DS_OK;
    }
    HRESULT Unlock(LPVOID, DWORD, LPVOID, DWORD) override { return DS_OK; }

    // Voice: read on the mixer thread under the mixer lock.
    int Read(float* out, int frames) override {
        const uint8_t* bytes = data_->data();
        const DWORD size = Size();
        const int align = format_.nBlockAlign;
        int got = 0;
        while (got < frames) {
            // Tests for a whole remaining frame, which keeps the reads of p[0] to p[3] below
            // inside the data.
            if (pos_ + align > size) {
                if (!looping_) {
                    playing_ = false;
                    pos_ = 0;
                    break;
                }
                pos_ = 0;
            }
            const uint8_t* p = bytes + pos_;
            float l;
            float r;
            if (format_.wBitsPerSample == 16) {
                // Joins the little-endian bytes and restores the sign through the 16-bit cast: FF
                // FF is 65535 as an int and -1 as a sample.
                l = static_cast<float>(static_cast<int16_t>(p[0] | (p[1] << 8)));
                r = format_.nChannels == 2 ? static_cast<float>(static_cast<int16_t>(p[2] | (p[3] << 8))) : l;
            } else {
                // 8-bit samples are unsigned around 128 and are scaled to the 16-bit range: 0
                // gives -32768, 128 gives 0 and 255 gives 32512.
                l = static_cast<float>((static_cast<int>(p[0]) - 128) * 256);
                // Mono sends the same sample to both sides, so the output is stereo for either
                // channel count.
                r = format_.nChannels == 2 ? static_cast<float>((static_cast<int>(p[1]) - 128) * 256) : l;
            }
            out[got * 2] = l;
            out[got * 2 + 1] = r;
            ++got;
            pos_ += align;
        }
        // Handles a request that ends exactly at the end of the data. If a 400-byte buffer of
        // 2-byte frames is asked for 200 frames, the loop exits with the position at 400, which
        // must return to 0 at once to stay a valid offset for GetCurrentPosition.
        if (playing_ && pos_ >= size) {
            if (looping_) {
                pos_ = 0;
            } else {
                // The last frame was read: the buffer has reached its end.
                playing_ = false;
                pos_ = 0;
            }
        }
        // Fewer frames than requested means a non-looping buffer ran out; the rest of the output
        // is left untouched.
        return got;
    }
    // Read does not resample, so this is the rate of the frames it delivers.
    uint32_t Rate() const override { return format_.nSamplesPerSec; }
    bool Active() const override { return playing_; }

    // The copy shares the bytes, so data written through one buffer is heard in the other, and the
    // bytes live until the last sharer is destroyed. It starts stopped at position 0 and takes
    // over only volume and pan.
    SoundBuffer* Duplicate() const {
        auto* copy = new (std::nothrow) SoundBuffer(format_, flags_, data_);
        if (copy) {
            copy->volume_ = volume_;
            copy->pan_ = pan_;
            // The gains are derived values that the constructor does not compute, so they must
            // follow the copied volume and pan.
            copy->UpdateGains();
        }
        return copy;
    }

private:
    DWORD Size() const { return static_cast<DWORD>(data_->size()); }
    // Pan only attenuates the opposite side. Volume -600 with pan 1000 gives left -1600 and right
    // -600; with pan -1000 the two swap. At both extremes the sum reaches -20000, below
    // DSBVOLUME_MIN, and is passed to gain_of as it is.
    void UpdateGains() {
        gainLeft = shim_mixer::gain_of(static_cast<long>(volume_) - (pan_ > 0 ? pan_ : 0));
        gainRight = shim_mixer::gain_of(static_cast<long>(volume_) + (pan_ < 0 ? pan_ : 0));
    }

    WAVEFORMATEX format_;
    DWORD flags_;
    std::shared_ptr<std::vector<uint8_t>> data_;
    // Byte offset of the next frame to read. Outside Read it is a multiple of the block align and
    // below the buffer size.
    DWORD pos_ = 0;
    bool playing_ = false;
    bool looping_ = false;
    LONG volume_ = 0;
    LONG pan_ = 0;
};

// The primary buffer: it only records the format asked for; the mixer's
// output stays 44,100 Hz 16-bit stereo and SDL converts for the device.
class PrimaryBuffer final : public shim::RefCounted<IDirectSoundBuffer> {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override {
        return answer_as<IDirectSoundBuffer>(this, riid, object, IID_IDirectSoundBuffer, IID_IDirectSoundBuffer);
    }
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override {
        if (play) *play = 0;
        if (write) *write = 0;
        return DS_OK;
    }
    HRESULT GetFormat(LPWAVEFORMATEX format, DWORD bytes, DWORD* written) override {
        // Unlike a secondary buffer, a null format is an error here and not a size query.
        if (format == nullptr) return DSERR_INVALIDPARAM;
        const DWORD n = bytes < sizeof(WAVEFORMATEX) ? bytes : sizeof(WAVEFORMATEX);
        std::memcpy(format, &format_, n);
        if (written) *written = n;
        return DS_OK;
    }
    HRESULT GetVolume(LONG* volume) override { return volume ? (*volume = 0, DS_OK) : DSERR_INVALIDPARAM; }
    HRESULT GetPan(LONG* pan) override { return pan ? (*pan = 0, DS_OK) : DSERR_INVALIDPARAM; }
    // The status is constant, because Play and Stop on the primary buffer change no state.
    HRESULT GetStatus(DWORD* status) override {
        if (status == nullptr) return DSERR_INVALIDPARAM;
        *status = DSBSTATUS_PLAYING | DSBSTATUS_LOOPING;
        return DS_OK;
    }
    // There are no primary bytes to hand out, so this is refused at any cooperative level.
    HRESULT Lock(DWORD, DWORD, LPVOID*, DWORD*, LPVOID*, DWORD*, DWORD) override { return DSERR_PRIOLEVELNEEDED; }
    HRESULT Play(DWORD, DWORD, DWORD flags) override {
        // The primary buffer accepts only looping playback.
        return (flags & DSBPLAY_LOOPING) ? DS_OK : DSERR_INVALIDPARAM;
    }
    HRESULT SetCurrentPosition(DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT SetFormat(LPCWAVEFORMATEX format) override {
        if (format == nullptr || !valid_pcm(*format)) return DSERR_BADFORMAT;
        // Kept only for GetFormat to return.
        format_ = *format;
        format_.cbSize = 0;
        return DS_OK;
    }
    HRESULT SetVolume(LONG volume) override {
        // The value is range-checked and then dropped, so GetVolume keeps returning 0. Pan behaves
        // the same way.
        return (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) ? DSERR_INVALIDPARAM : DS_OK;
    }
    HRESULT SetPan(LONG pan) override { return (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) ? DSERR_INVALIDPARAM : DS_OK; }
    HRESULT Stop() override { return DS_OK; }
    HRESULT Unlock(LPVOID, DWORD, LPVOID, DWORD) override { return DS_OK; }

private:
    // The format reported until SetFormat succeeds: 22050 Hz * 4 bytes per frame = 88200 bytes per
    // second.
    WAVEFORMATEX format_{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
};

class DirectSound final : public shim::RefCounted<IDirectSound8> {
public:
    ~DirectSound() override {
        // The short circuit matters: an object that was never initialised did not raise the count
        // and must not lower it.
        if (initialized_ && --g_openDevices == 0) shim_mixer::close_device();
    }

    HRESULT QueryInterface(REFIID riid, void** object) override {
        return answer_as<IDirectSound8>(this, riid, object, IID_IDirectSound, IID_IDirectSound8);
    }

    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) override {
        if (outer != nullptr) return DSERR_NOAGGREGATION;
        if (desc == nullptr || buffer == nullptr || !valid_desc_size(desc->dwSize)) return DSERR_INVALIDPARAM;
        *buffer = nullptr;
        if (!initialized_) return DSERR_UNINITIALIZED;
        if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
            // A primary buffer takes neither a size nor a format from the descriptor; its format
            // is set later through SetFormat.
            if (desc->dwBufferBytes != 0 || desc->lpwfxFormat != nullptr) return DSERR_INVALIDPARAM;
            auto* primary = new (std::nothrow) PrimaryBuffer();
            if (primary == nullptr) return DSERR_OUTOFMEMORY;
            *buffer = primary;
            return DS_OK;
        }
        if (desc->lpwfxFormat == nullptr) return DSERR_INVALIDPARAM;
        WAVEFORMATEX format;
        // Copies the whole structure including cbSize, so the caller's format must be at least
        // that long.
        std::memcpy(&format, desc->lpwfxFormat, sizeof format);
        // A format other than PCM and a malformed PCM format return different error codes, so this
        // test comes before the full check.
        if (format.wFormatTag != WAVE_FORMAT_PCM) return DSERR_BADFORMAT;
        if (!valid_pcm(format)) return DSERR_INVALIDPARAM;
        // The size must be a whole number of frames: 1002 bytes with 4-byte frames leaves 2 and is
        // refused. The format check above has already ruled out a zero divisor.
        if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX ||
            desc->dwBufferBytes % format.nBlockAlign != 0)
            return DSERR_INVALIDPARAM;
        std::shared_ptr<std::vector<uint8_t>> data;
        // The allocation may throw, and the exception must become an HRESULT before it leaves a
        // COM method.
        try {
            data = std::make_shared<std::vector<uint8_t>>(desc->dwBufferBytes, uint8_t{0});
        } catch (const std::bad_alloc&) {
            return DSERR_OUTOFMEMORY;
        }
        auto* sound = new (std::nothrow) SoundBuffer(format, desc->dwFlags, std::move(data));
        if (sound == nullptr) return DSERR_OUTOFMEMORY;
        *buffer = sound;
        return DS_OK;
    }

    HRESULT GetCaps(LPDSCAPS caps) override {
        if (caps == nullptr || caps->dwSize != sizeof(DSCAPS)) return DSERR_INVALIDPARAM;
        if (!initialized_) return DSERR_UNINITIALIZED;
        std::memset(caps, 0, sizeof *caps);
        // The memset also cleared the size that the caller had filled in, so it is written back.
        caps->dwSize = sizeof(DSCAPS);
        // Mixed in software: primary formats of every kind, any rate, and no
        // hardware buffers or memory.
        caps->dwFlags = DSCAPS_PRIMARYMONO | DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY8BIT | DSCAPS_PRIMARY16BIT |
                        DSCAPS_CONTINUOUSRATE;
        caps->dwMinSecondarySampleRate = DSBFREQUENCY_MIN;
        caps->dwMaxSecondarySampleRate = DSBFREQUENCY_MAX;
        caps->dwPrimaryBuffers = 1;
        return DS_OK;
    }

    HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* duplicate) override {
        if (original == nullptr || duplicate == nullptr) return DSERR_INVALIDPARAM;
        *duplicate = nullptr;
        if (!initialized_) return DSERR_UNINITIALIZED;
        // Tells the two buffer classes apart at run time; a primary buffer yields null and cannot
        // be duplicated.
        auto* source = dynamic_cast<SoundBuffer*>(original);
        if (source == nullptr) return DSERR_INVALIDCALL;
        SoundBuffer* copy = source->Duplicate();
        if (copy == nullptr) return DSERR_OUTOFMEMORY;
        *duplicate = copy;
        return DS_OK;
    }

    HRESULT SetCooperativeLevel(HWND, DWORD level) override {
        if (!initialized_) return DSERR_UNINITIALIZED;
        // The range test relies on the cooperative levels being consecutive values.
        if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
        if (g_refuseCooperation) return DSERR_INVALIDCALL;
        // A refused call returns before the assignment, so the previous level stays in force.
        if (level >= DSSCL_PRIORITY && g_refusePriority) return DSERR_INVALIDCALL;
        level_ = level;
        return DS_OK;
    }

    HRESULT Compact() override {
        if (!initialized_) return DSERR_UNINITIALIZED;
        // Succeeds only after a level of DSSCL_PRIORITY or higher has been set.
        return level_ >= DSSCL_PRIORITY ? DS_OK : DSERR_PRIOLEVELNEEDED;
    }

    HRESULT Initialize(LPCGUID) override {
        if (initialized_) return DSERR_ALREADYINITIALIZED;
        // Checked before the device is opened, so a forced failure leaves the device and the count
        // alone.
        if (g_failInitialize) return DSERR_NODRIVER;
        // Only the first initialised object opens the device. If that fails, nothing has changed
        // and Initialize can be called again.
        if (g_openDevices == 0 && !shim_mixer::open_device()) return DSERR_NODRIVER;
        ++g_openDevices;
        initialized_ = true;
        return DS_OK;
    }

private:
    bool initialized_ = false;
    // Zero lies below DSSCL_NORMAL and means that no level has been set yet.
    DWORD level_ = 0;
};

}  // namespace

// Called by CoCreateInstance for CLSID_DirectSound8.
HRESULT shim_dsound_create(REFIID riid, void** object) {
    auto* ds = new (std::nothrow) DirectSound();
    if (ds == nullptr) return E_OUTOFMEMORY;
    HRESULT hr = ds->QueryInterface(riid, object);
    // Drops the creation reference. On success the one added by QueryInterface remains with the
    // caller, who must still call Initialize; on failure this destroys the object.
    ds->Release();
    return hr;
}

namespace shim_dsound {

// Affects later SetCooperativeLevel calls on every device, for DSSCL_PRIORITY and above; a level
// already granted is kept.
void refuse_priority(bool refuse) { g_refusePriority = refuse; }
void refuse_cooperation(bool refuse) { g_refuseCooperation = refuse; }
void fail_initialize(bool fail) { g_failInitialize = fail; }

// Also turns off lock step and stops capture. The count of open devices is left alone, because
// live device objects still depend on it.
void reset_switches() {
    g_refusePriority = false;
    g_refuseCooperation = false;
    g_failInitialize = false;
    lock_step(false);
    capture_stop();
}

}  // namespace shim_dsound
