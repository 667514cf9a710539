// The audio decoder library: Ogg Vorbis and WAVE streams on the mixer, loop
// positions in PCM frames, file windows, and its failures.
#include <adec.h>

#include "dsound_test.h"
#include "sound_test_util.h"
#include "tools/lib/sound_writer.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

namespace {

// Holds two interfaces of one sound object, each with its own reference to release. Tests call
// Open themselves instead of leaving it to SetUp, so one of them can put a DiskAudio in place
// first.
struct AdecFixture : ::testing::Test {
    IDirectSound8* ds = nullptr;
    IDirectSound* plain = nullptr;

    void SetUp() override { use_dummy_audio(); }
    void Open() {
        shim_dsound::reset_switches();
        shim_dsound::lock_step(true);
        ASSERT_EQ(CoCreateInstance(CLSID_DirectSound8, nullptr, CLSCTX_ALL, IID_IDirectSound8,
                                   reinterpret_cast<void**>(&ds)),
                  S_OK);
        ASSERT_EQ(ds->Initialize(nullptr), DS_OK);
        ASSERT_EQ(ds->QueryInterface(IID_IDirectSound, reinterpret_cast<void**>(&plain)), S_OK);
        // Only the low byte of the result tells success, 1, from failure, 0; the mask drops the
        // rest.
        ASSERT_EQ(Adec_Initialize(0, &plain, 0, 0) & 0xff, 1u);
    }
    // The decoder library is shut down before the interface it was given is released. The pointers
    // are nulled because a test may call Close itself, and TearDown then runs it again.
    void Close() {
        Adec_Uninitialize();
        if (plain) plain->Release();
        if (ds) ds->Release();
        plain = nullptr;
        ds = nullptr;
    }
    void TearDown() override {
        Close();
        shim_dsound::reset_switches();
        // A decoder instance that a test forgot to release would show up here as a live voice.
        EXPECT_EQ(shim_dsound::live_voices(), 0);
    }
    static std::string LastError() {
        char text[ADEC_ERROR_TEXT] = {};
        Adec_GetLastError(text);
        return text;
    }
};

TEST_F(AdecFixture, LoopedOggGoesOnAtItsLoopPointOnTheDiskDriver) {
    DiskAudio disk;
    Open();
    // An intro of silence, then a body of tone; the loop point is the body's start.
    const uint32_t intro = 4410;
    // The tone's period is 44100 / 551.25 = 80 frames. Near a zero crossing it moves by about 940
    // a frame, so a loop that restarts even one frame off goes far past the limit of 64 below.
    const uint32_t body = 8820;
    pcm_t music = pcm_silence(44100, 2, intro);
    pcm_append(music, pcm_tone(44100, 2, 551.25, body, 12000));
    bytes_t ogg = ogg_vorbis_write(music);
    ASSERT_FALSE(ogg.empty());
    DecoderInstance* d = Adec_CreateInstanceFromMemory(ogg.data(), static_cast<DWORD>(ogg.size()), 1);
    ASSERT_NE(d, nullptr) << LastError();
    d->PlayLoop(-1, static_cast<int>(intro));
    // 4410 + 3 * 8820 = 30870 frames; the output is stereo, so the file must hold at least twice
    // as many samples.
    const uint32_t total = intro + body * 3;
    shim_dsound::advance(total);
    EXPECT_TRUE(d->IsPlaying());
    d->Release();
    Close();

    std::vector<int16_t> out = disk.Read();
    ASSERT_GE(out.size(), size_t(total) * 2);
    // The intro once, quiet; then the body three times over with no gap.
    EXPECT_LT(peak(out, 200, intro - 200), 300);
    for (int pass = 0; pass < 3; ++pass) {
        const size_t from = intro + pass * body;
        // A sine of amplitude 12000 has an RMS of about 8485. The 200 frames left out at each end
        // keep the codec's smearing at the edges out of the measure.
        EXPECT_NEAR(rms_left(out, from + 200, from + body - 200), 12000 / std::sqrt(2.0), 400) << pass;
        // Each pass matches the first, sample for sample (within the codec's noise).
        if (pass > 0) {
            double diff = 0;
            // The whole body is compared here, seams included, on the left channel alone.
            for (size_t i = 0; i < body; ++i) diff = std::max(diff, std::abs(double(out[(from + i) * 2]) - out[(intro + i) * 2]));
            EXPECT_LT(diff, 64) << pass;
        }
    }
}

TEST_F(AdecFixture, PlaysOnceAndPausesAndStops) {
    Open();
    shim_dsound::capture_start();
    pcm_t tone = pcm_tone(44100, 1, 441.0, 2000, 10000);
    bytes_t wave = wave_write(tone);
    DecoderInstance* d = Adec_CreateInstanceFromMemory(wave.data(), static_cast<DWORD>(wave.size()), 1);
    ASSERT_NE(d, nullptr) << LastError();
    d->SetVolume(100.0f);
    d->Play(0, 0);
    shim_dsound::advance(500);
    d->Pause();
    EXPECT_FALSE(d->IsPlaying());
    EXPECT_EQ(d->GetPosition(), 500u);
    // The output runs on during the pause, so the capture holds 500 frames of tone, 300 of
    // silence, the remaining 1500 of tone from frame 800, and 200 of silence: 2500 in all.
    shim_dsound::advance(300);
    d->Pause();  // resumes
    EXPECT_TRUE(d->IsPlaying());
    shim_dsound::advance(1700);
    EXPECT_FALSE(d->IsPlaying());  // ended after 2000 frames of sound
    std::vector<int16_t> out = shim_dsound::capture_take();
    ASSERT_EQ(out.size(), size_t(2500 * 2));
    // The source is mono and the capture stereo, so source frame i is found at out[i * 2].
    for (int i = 0; i < 500; ++i) ASSERT_EQ(out[i * 2], tone.samples[i]) << i;
    EXPECT_EQ(peak(out, 500, 800), 0);
    for (int i = 0; i < 1500; ++i) ASSERT_EQ(out[(800 + i) * 2], tone.samples[500 + i]) << i;
    EXPECT_EQ(peak(out, 2300, 2500), 0);

    // Volume 50 is -2499 hundredths of a decibel; Stop rewinds.
    d->SetVolume(50.0f);
    d->Stop();
    d->Play(0, 0);
    shim_dsound::advance(100);
    out = shim_dsound::capture_take();
    // The factor is about 0.0563, which brings the peak of 10000 down to about 563; the tolerance
    // of 1 allows for rounding. Index 0 is the restart, since the earlier take emptied the
    // capture.
    for (int i = 0; i < 100; ++i) ASSERT_NEAR(out[i * 2], tone.samples[i] * std::pow(10.0, -2499 / 2000.0), 1.0);
    d->Release();
}

TEST_F(AdecFixture, FileWindowInsideALargerFile) {
    Open();
    shim_dsound::capture_start();
    pcm_t tone = pcm_tone(44100, 2, 441.0, 1000, 8000);
    bytes_t wave = wave_write(tone);
    // The wave lies between 300 bytes of filler and 77 more, so it decodes only if both the offset
    // and the length of the window are kept.
    bytes_t file(300, 0xAB);
    file.insert(file.end(), wave.begin(), wave.end());
    file.resize(file.size() + 77, 0xCD);
    const TempDir tmp;
    const std::string& dir = tmp.path();
    const std::string path = std::string(dir) + "/Music.Dat";
    ASSERT_TRUE(tool_write_file(path, file));
    // Windows-style separators and another letter case still find the file.
    std::string winPath = std::string(dir) + "\\MUSIC.DAT";
    DecoderInstance* d = Adec_CreateInstanceFromFileEx(winPath.c_str(), 300, static_cast<DWORD>(wave.size()), 1);
    ASSERT_NE(d, nullptr) << LastError();
    d->Play(0, 0);
    shim_dsound::advance(1000);
    std::vector<int16_t> out = shim_dsound::capture_take();
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(out[i], tone.samples[i]) << i;
    d->Release();

    // A window past the end of the file, a missing file, and bytes of no known format fail with a text.
    EXPECT_EQ(Adec_CreateInstanceFromFileEx(winPath.c_str(), 300, static_cast<DWORD>(file.size()), 1), nullptr);
    EXPECT_NE(LastError().find("cannot read"), std::string::npos);
    EXPECT_EQ(Adec_CreateInstanceFromFileEx((std::string(dir) + "/none.ogg").c_str(), 0, 10, 1), nullptr);
    EXPECT_NE(LastError().find("cannot open"), std::string::npos);
    // These 300 bytes can be read, but they are all filler, so the failure comes from the format
    // check and not from the file.
    EXPECT_EQ(Adec_CreateInstanceFromFileEx(winPath.c_str(), 0, 300, 1), nullptr);
    EXPECT_NE(LastError().find("unknown sound data"), std::string::npos);
}

TEST_F(AdecFixture, RefusesDamagedData) {
    Open();
    pcm_t tone = pcm_tone(22050, 1, 441.0, 500, 8000);
    bytes_t ogg = ogg_vorbis_write(tone);
    bytes_t wave = wave_write(tone);
    // The cuts follow the layouts: an Ogg page header of 28 bytes and the 30-byte Vorbis
    // identification packet make 58; RIFF header and fmt chunk make 36, and 24 stops 4 bytes into
    // the fmt fields. Byte 20 is the format tag, bytes 16 to 19 the fmt chunk's size.
    struct Case {
        const char* what;
        bytes_t data;
    } cases[] = {
        {"Ogg cut after its first page", bytes_t(ogg.begin(), ogg.begin() + 58)},
        {"WAVE without a data chunk", bytes_t(wave.begin(), wave.begin() + 36)},
        {"WAVE cut inside its fmt chunk", bytes_t(wave.begin(), wave.begin() + 24)},
        {"WAVE that is not PCM", [&] { bytes_t w = wave; w[20] = 3; return w; }()},
        {"WAVE with a chunk size past the end", [&] { bytes_t w = wave; w[16] = 0xff; w[17] = 0xff; w[18] = 0xff; w[19] = 0x7f; return w; }()},
    };
    for (const Case& c : cases) {
        DecoderInstance* d = Adec_CreateInstanceFromMemory(c.data.data(), static_cast<DWORD>(c.data.size()), 1);
        EXPECT_EQ(d, nullptr) << c.what;
        // Reached only when damaged data was accepted; releasing it keeps the voice count in
        // TearDown from failing as well.
        if (d) d->Release();
        EXPECT_FALSE(LastError().empty()) << c.what;
    }
    // A WAVE whose data chunk claims more than there is plays what there is.
    bytes_t longer = wave;
    // The low two bytes of the data size become 65535, while 500 mono frames of 16 bits take 1000.
    longer[40] = 0xff;
    longer[41] = 0xff;
    DecoderInstance* d = Adec_CreateInstanceFromMemory(longer.data(), static_cast<DWORD>(longer.size()), 1);
    ASSERT_NE(d, nullptr);
    d->Release();
    // A pointer to a null interface and a null pointer are both refused.
    IDirectSound* none = nullptr;
    EXPECT_EQ(Adec_Initialize(0, &none, 0, 0) & 0xff, 0u);
    EXPECT_EQ(Adec_Initialize(0, nullptr, 0, 0) & 0xff, 0u);
}

}  // namespace
