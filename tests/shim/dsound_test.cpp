// The DirectSound stand-in: buffers mixed by the shim's mixer, checked on
// the output the SDL disk driver wrote or on the mixer's capture.
#include <dsound.h>

#include "dsound_test.h"
#include "shim_hooks.h"
#include "sound_test_util.h"
#include "tools/lib/sound_writer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct DirectSoundFixture : ::testing::Test {
    IDirectSound8* ds = nullptr;

    void SetUp() override { use_dummy_audio(); }

    void Open() {
        shim_dsound::reset_switches();
        shim_dsound::lock_step(true);
        ASSERT_EQ(CoCreateInstance(CLSID_DirectSound8, nullptr, CLSCTX_ALL, IID_IDirectSound8,
                                   reinterpret_cast<void**>(&ds)),
                  S_OK);
        ASSERT_EQ(ds->Initialize(nullptr), DS_OK);
        ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    }
    void TearDown() override {
        if (ds) ds->Release();
        shim_dsound::reset_switches();
        EXPECT_EQ(shim_dsound::live_voices(), 0);
    }

    // A static buffer holding the PCM, at full volume and centred.
    IDirectSoundBuffer* MakeBuffer(const pcm_t& pcm, int bits = 16) {
        bytes_t wave = wave_write(pcm, bits);
        WAVEFORMATEX fmt;
        std::memcpy(&fmt, wave.data() + 20, 16);
        fmt.cbSize = 0;
        const DWORD bytes = pcm.frames() * fmt.nBlockAlign;
        DSBUFFERDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_LOCSOFTWARE;
        desc.dwBufferBytes = bytes;
        desc.lpwfxFormat = &fmt;
        IDirectSoundBuffer* b = nullptr;
        EXPECT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
        if (!b) return nullptr;
        void* p1;
        DWORD n1;
        void* p2;
        DWORD n2;
        EXPECT_EQ(b->Lock(0, bytes, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
        EXPECT_EQ(n1, bytes);
        std::memcpy(p1, wave.data() + 44, bytes);
        b->Unlock(p1, n1, p2, n2);
        return b;
    }
};

TEST_F(DirectSoundFixture, ToneAtAVolumeComesOutAtItsGainOnTheDiskDriver) {
    DiskAudio disk;
    Open();
    pcm_t tone = pcm_tone(44100, 2, 441.0, 8820, 20000);
    IDirectSoundBuffer* b = MakeBuffer(tone);
    ASSERT_NE(b, nullptr);
    // -2499 hundredths of a decibel (the slots' volume 50): gain 10^(-2499/2000).
    ASSERT_EQ(b->SetVolume(-2499), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    shim_dsound::advance(4410);
    ASSERT_EQ(b->SetVolume(0), DS_OK);
    shim_dsound::advance(4410 + 4410);  // the rest of the tone, then silence
    b->Release();
    ds->Release();
    ds = nullptr;

    std::vector<int16_t> out = disk.Read();
    ASSERT_GE(out.size(), size_t(13230 * 2));
    const double gain = std::pow(10.0, -2499.0 / 2000.0);
    for (size_t i = 0; i < 4410 * 2; ++i)
        ASSERT_NEAR(out[i], tone.samples[i] * gain, 1.0) << "sample " << i;
    // Full level is bit-exact.
    for (size_t i = 4410 * 2; i < 8820 * 2; ++i) ASSERT_EQ(out[i], tone.samples[i]) << "sample " << i;
    // Played once: silence after the end.
    EXPECT_EQ(peak(out, 8820, 13230), 0);
    EXPECT_NEAR(rms_left(out, 0, 4410) / rms_left(out, 4410, 8820), gain, 0.001);
}

TEST_F(DirectSoundFixture, PlayLoopStopPositionAndStatus) {
    Open();
    shim_dsound::capture_start();
    pcm_t ramp;
    ramp.channels = 1;
    for (int i = 0; i < 1000; ++i) ramp.samples.push_back(static_cast<int16_t>(i * 30 - 15000));
    IDirectSoundBuffer* b = MakeBuffer(ramp);
    ASSERT_NE(b, nullptr);
    DWORD status = 99;
    b->GetStatus(&status);
    EXPECT_EQ(status, 0u);

    // Looping: the buffer repeats from its start.
    b->Play(0, 0, DSBPLAY_LOOPING);
    b->GetStatus(&status);
    EXPECT_EQ(status, DWORD(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
    shim_dsound::advance(2500);
    DWORD play = 0;
    DWORD write = 0;
    b->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 500u * 2);  // mono 16-bit: 2 bytes a frame
    EXPECT_EQ(write, (500u + 441u) * 2);

    // Stop keeps the position; Play goes on from it, once.
    b->Stop();
    b->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    shim_dsound::advance(100);
    b->Play(0, 0, 0);
    shim_dsound::advance(700);
    b->GetStatus(&status);
    EXPECT_EQ(status, 0u);  // reached the end and stopped
    b->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 0u);

    std::vector<int16_t> out = shim_dsound::capture_take();
    ASSERT_EQ(out.size(), size_t(3300 * 2));
    for (int i = 0; i < 2500; ++i) ASSERT_EQ(out[i * 2], ramp.samples[i % 1000]) << i;
    for (int i = 2500; i < 2600; ++i) ASSERT_EQ(out[i * 2], 0) << i;
    for (int i = 0; i < 500; ++i) ASSERT_EQ(out[(2600 + i) * 2], ramp.samples[500 + i]) << i;
    for (int i = 3100; i < 3300; ++i) ASSERT_EQ(out[i * 2], 0) << i;
    // Mono feeds both sides.
    EXPECT_EQ(out[1], out[0]);
    b->Release();
}

// Under the fixed frame clock the sound runs by frames: each frame mixes
// 1/60 s, so a buffer's play position and its end fall on the same frame
// however long the frames take (here none waits at all), at the output rate
// and, through the rate converter (which reads its source a chunk ahead),
// at another. Without the clock a frame mixes nothing.
TEST_F(DirectSoundFixture, TheFrameClockMovesPlayPositionsByFrames) {
    Open();
    constexpr DWORD kPerFrame = 44100 / 60;
    const struct Case {
        int rate;
        int frames;       // sample frames in the buffer
        int endsOnFrame;  // the first frame after which it has stopped
    } cases[] = {{44100, int(kPerFrame) * 3 + 100, 4}, {22050, 2000, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        pcm_t ramp;
        ramp.rate = c.rate;
        ramp.channels = 1;
        for (int i = 0; i < c.frames; ++i) ramp.samples.push_back(static_cast<int16_t>(i % 2000 * 10 - 10000));
        IDirectSoundBuffer* b = MakeBuffer(ramp);
        ASSERT_NE(b, nullptr);
        std::vector<DWORD> runs[2];
        for (std::vector<DWORD>& positions : runs) {
            shim_sound_frame_clock(true);
            ASSERT_TRUE(shim_sound_frame_clock_on());
            b->SetCurrentPosition(0);
            ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
            for (int frame = 1; frame <= c.endsOnFrame; ++frame) {
                shim_sound_frame();
                DWORD status = 0, play = 0;
                b->GetStatus(&status);
                b->GetCurrentPosition(&play, nullptr);
                positions.push_back(play);
                EXPECT_EQ((status & DSBSTATUS_PLAYING) != 0, frame < c.endsOnFrame) << "frame " << frame;
                if (c.rate == 44100 && frame < c.endsOnFrame) {
                    EXPECT_EQ(play, frame * kPerFrame * 2);
                }
            }
        }
        EXPECT_EQ(runs[0], runs[1]);
        // Off (the test's own lock step instead): a frame mixes nothing.
        shim_dsound::lock_step(true);
        EXPECT_FALSE(shim_sound_frame_clock_on());
        b->SetCurrentPosition(200);
        b->Play(0, 0, 0);
        shim_sound_frame();
        DWORD play = 0;
        b->GetCurrentPosition(&play, nullptr);
        EXPECT_EQ(play, 200u);
        b->Stop();
        b->Release();
    }
}

TEST_F(DirectSoundFixture, PanAndEightBitAndOtherRates) {
    Open();
    shim_dsound::capture_start();
    // 8-bit mono at 22,050 Hz, panned right by 6 dB-ish (600): left attenuated.
    pcm_t tone = pcm_tone(22050, 1, 441.0, 2205, 16384);
    IDirectSoundBuffer* b = MakeBuffer(tone, 8);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->SetPan(600), DS_OK);
    b->Play(0, 0, 0);
    shim_dsound::advance(4410);
    std::vector<int16_t> out = shim_dsound::capture_take();
    double left = 0;
    double right = 0;
    for (size_t i = 100; i < 4300; ++i) {
        left += std::abs(out[i * 2]);
        right += std::abs(out[i * 2 + 1]);
    }
    EXPECT_NEAR(left / right, std::pow(10.0, -600.0 / 2000.0), 0.01);
    // Resampled to twice the length: the tone is still 441 Hz, 100 frames a period.
    EXPECT_NEAR(double(out[(100 + 25) * 2 + 1]), 16384.0, 400.0);
    b->Release();
}

TEST_F(DirectSoundFixture, RefusesBadDescriptionsAndControls) {
    Open();
    WAVEFORMATEX fmt{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwBufferBytes = 400;
    desc.lpwfxFormat = &fmt;
    IDirectSoundBuffer* b = nullptr;
    struct Case {
        const char* what;
        WAVEFORMATEX fmt;
        DWORD bytes;
        HRESULT expect;
    } cases[] = {
        {"not PCM", {3, 2, 44100, 352800, 8, 32, 0}, 400, DSERR_BADFORMAT},
        {"three channels", {1, 3, 44100, 264600, 6, 16, 0}, 402, DSERR_INVALIDPARAM},
        {"block align wrong", {1, 2, 44100, 176400, 2, 16, 0}, 400, DSERR_INVALIDPARAM},
        {"size not whole frames", {1, 2, 44100, 176400, 4, 16, 0}, 402, DSERR_INVALIDPARAM},
        {"empty", {1, 2, 44100, 176400, 4, 16, 0}, 0, DSERR_INVALIDPARAM},
    };
    for (const Case& c : cases) {
        fmt = c.fmt;
        desc.dwBufferBytes = c.bytes;
        EXPECT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), c.expect) << c.what;
        EXPECT_EQ(b, nullptr) << c.what;
    }
    // Without DSBCAPS_CTRLVOLUME the volume cannot be set.
    fmt = {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    desc.dwBufferBytes = 400;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
    EXPECT_EQ(b->SetVolume(-100), DSERR_CONTROLUNAVAIL);
    b->Release();
    desc.dwFlags = DSBCAPS_CTRLVOLUME;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
    EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
    b->Release();
}

TEST_F(DirectSoundFixture, DeviceStartUpAndCaps) {
    IDirectSound8* raw = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DirectSound8, nullptr, CLSCTX_ALL, IID_IDirectSound8,
                               reinterpret_cast<void**>(&raw)),
              S_OK);
    DSCAPS caps{};
    caps.dwSize = sizeof caps;
    EXPECT_EQ(raw->GetCaps(&caps), DSERR_UNINITIALIZED);
    EXPECT_EQ(raw->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DSERR_UNINITIALIZED);
    ASSERT_EQ(raw->Initialize(nullptr), DS_OK);
    EXPECT_EQ(raw->Initialize(nullptr), DSERR_ALREADYINITIALIZED);
    EXPECT_EQ(raw->Compact(), DSERR_PRIOLEVELNEEDED);
    shim_dsound::refuse_priority(true);
    EXPECT_EQ(raw->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DSERR_INVALIDCALL);
    EXPECT_EQ(raw->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
    ASSERT_EQ(raw->GetCaps(&caps), DS_OK);
    EXPECT_TRUE(caps.dwFlags & DSCAPS_PRIMARY16BIT);
    EXPECT_EQ(caps.dwMinSecondarySampleRate, 100u);
    EXPECT_EQ(caps.dwMaxSecondarySampleRate, 200000u);
    IDirectSound* plain = nullptr;
    ASSERT_EQ(raw->QueryInterface(IID_IDirectSound, reinterpret_cast<void**>(&plain)), S_OK);
    EXPECT_EQ(static_cast<void*>(plain), static_cast<void*>(raw));
    plain->Release();
    raw->Release();

    // Other classes are not provided; a failing device reports no driver.
    void* other = nullptr;
    const CLSID unknown = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_ALL, IID_IUnknown, &other), REGDB_E_CLASSNOTREG);
    shim_dsound::fail_initialize(true);
    ASSERT_EQ(CoCreateInstance(CLSID_DirectSound8, nullptr, CLSCTX_ALL, IID_IDirectSound8,
                               reinterpret_cast<void**>(&raw)),
              S_OK);
    EXPECT_EQ(raw->Initialize(nullptr), DSERR_NODRIVER);
    raw->Release();
}

}  // namespace
