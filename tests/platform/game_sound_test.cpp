// The sound service: start-up and its failures, the decoder library and its
// absence, the 64 slots, the buffer way's playback and WAVE reader, volumes,
// and the capability report.
#include "platform/game_sound.h"

#include "dsound_test.h"
#include "sound_test_util.h"
#include "tools/lib/pack_writer.h"
#include "tools/lib/sound_writer.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// SetUp puts the process-wide state back to a known start (audio driver, shim switches, loaded
// modules, search slots, log capture), so a failure or hidden DLL arranged by one test doesn't
// reach the next. A test that needs such a condition must arrange it in its body before Start.
struct GameSoundFixture : ::testing::Test {
    void SetUp() override {
        use_dummy_audio();
        shim_dsound::reset_switches();
        ShimResetModules();
        InitSearchSlots();
        snd_log_capture(true);
    }
    void TearDown() override {
        // Several tests have released the service by now, so Release must bear a second call in a
        // row. It runs before the voice count below, which would otherwise include sounds a test
        // left open.
        GameSound::Release();
        ShimResetModules();
        shim_dsound::reset_switches();
        EXPECT_EQ(shim_dsound::live_voices(), 0);
    }
    // Lock step and capture are switched on before Init, so output moves on when mix asks for it.
    // The ASSERT leaves just this helper when it fails; the calling test carries on.
    void Start() {
        shim_dsound::lock_step(true);
        shim_dsound::capture_start();
        ASSERT_TRUE(GameSound::Init());
    }
    static bool Logged(const std::string& log, const char* text) { return log.find(text) != std::string::npos; }
};

// Drops whatever was captured earlier, advances the device by the given frames and returns what
// those frames produced. The result is interleaved stereo, two values per frame: mix(100) gives
// 200 values, and the left channel of frame i is at index i * 2.
std::vector<int16_t> mix(uint32_t frames) {
    shim_dsound::capture_take();
    shim_dsound::advance(frames);
    return shim_dsound::capture_take();
}

TEST_F(GameSoundFixture, StartsWithTheDecoderAndReleasesEverything) {
    Start();
    const std::string log = snd_log_take();
    // Each line is searched for on its own, so the test fixes which steps are logged but not their
    // order.
    for (const char* line : {"GameSoundクラスの初期化", "　■ DirectSound8オブジェクトを生成", "　■ DirectSoundオブジェクトを取得",
                             "　■ DirectSoundオブジェクトを初期化", "　■ 協調レベルを 優先レベル に設定",
                             "　■ メモリのコンパクションを実行", "　■ プライマリサウンドバッファを生成",
                             "　■ DirectSoundデバイスの性能をチェック", "sound init end\n"})
        EXPECT_TRUE(Logged(log, line)) << line;
    EXPECT_EQ(g_SoundSlotCount, 64u);
    EXPECT_EQ(g_DecoderReady, 1);
    EXPECT_NE(g_hDecoderDll, nullptr);
    EXPECT_TRUE(GameSound::LoadDecoder());  // already loaded
    GameSound::Release();
    // The globals must be null again after Release, because later code tells a stopped service
    // from a running one by them, and a second Release must find nothing to free.
    EXPECT_EQ(g_SoundSlots, nullptr);
    EXPECT_EQ(g_pDirectSound8, nullptr);
    EXPECT_EQ(g_hDecoderDll, nullptr);
    EXPECT_FALSE(shim_dsound::device_open());
}

// Calls Init directly instead of Start, since two of the three cases expect it to fail. A refused
// priority level is not fatal: the service falls back to the normal level and still starts.
TEST_F(GameSoundFixture, StartUpFailuresLeaveASilentButSafeService) {
    struct Case {
        const char* what;
        void (*arrange)();
        bool ok;
        const char* logged;
    } cases[] = {
        {"no sound device", [] { shim_dsound::fail_initialize(true); }, false, "  エラー : DirectSoundオブジェクトの生成に失敗"},
        {"no cooperation at all", [] { shim_dsound::refuse_cooperation(true); }, false, "　エラー : 協調レベルの設定に失敗"},
        {"priority refused", [] { shim_dsound::refuse_priority(true); }, true, "　■ 協調レベルを 通常レベル に設定"},
    };
    pcm_t tone = pcm_tone(44100, 2, 441.0, 100, 1000);
    bytes_t wave = wave_write(tone);
    for (const Case& c : cases) {
        // Clears the switch set by the previous case; without this the failures would pile up and
        // the last case could not succeed.
        shim_dsound::reset_switches();
        c.arrange();
        EXPECT_EQ(GameSound::Init(), c.ok) << c.what;
        EXPECT_TRUE(Logged(snd_log_take(), c.logged)) << c.what;
        // After a failed Init this must return SOUND_SLOT_NONE, and the calls below then run with
        // that value to show they do nothing. In the case that starts, the same calls work on a
        // real slot.
        const SoundSlotNo slot = CoreSound::CreateFromMemory(wave.data(), static_cast<uint32_t>(wave.size()));
        EXPECT_EQ(slot == SOUND_SLOT_NONE, !c.ok) << c.what;
        CoreSound::Play(slot);
        CoreSound::SetVolume(slot, 50.0f);
        CoreSound::Release(slot);
        EXPECT_FALSE(CoreSound::IsPlay(slot));
        GameSound::Release();
    }
}

// The result is in hundredths of a decibel and follows -(100 - volume)², so 90 gives -100 and 75
// gives -625. At 50 and 10 the table holds -2499 and -8099, one unit short of the square, so a
// change in rounding shows up here. Volumes above 100 and below 0 take the values of the ends.
TEST_F(GameSoundFixture, VolumeCurve) {
    struct Case {
        float volume;
        LONG attenuation;
    } cases[] = {{150.0f, 0}, {100.0f, 0}, {90.0f, -100}, {75.0f, -625}, {50.0f, -2499},
                 {10.0f, -8099}, {0.0f, -10000}, {-1.0f, -10000}};
    for (const Case& c : cases) EXPECT_EQ(CoreSound::VolumeToAttenuation(c.volume), c.attenuation) << c.volume;
}

// The offsets used here rest on the plain 44-byte header: "WAVE" at 8, the format chunk's size at
// 16, its format tag at 20, "data" at 36, the data size at 40 and the samples from 44.
TEST_F(GameSoundFixture, WaveReaderStaysInsideTheImage) {
    pcm_t tone = pcm_tone(22050, 1, 441.0, 11, 1000);
    const bytes_t good = wave_write(tone);  // 22 bytes of samples
    // Edits a copy, so each damaged image differs from the good one in a single byte and a refusal
    // has one possible cause.
    auto with = [&](auto change) {
        bytes_t w = good;
        change(w);
        return w;
    };
    // An odd-sized chunk with its pad byte ahead of "data".
    bytes_t odd(good.begin(), good.begin() + 36);
    put_bytes(odd, "LIST", 4);
    // The stored size is 3 and leaves out the pad byte. The reader has to step 8 + 3 + 1 = 12
    // bytes from offset 36 to land on "data" at 48; without the rounding it would look one byte
    // early.
    put_u32(odd, 3);
    put_bytes(odd, "abc", 3);
    put_u8(odd, 0);
    odd.insert(odd.end(), good.begin() + 36, good.end());
    // A 40-byte format chunk (longer than the 18-byte record).
    bytes_t longFmt(good.begin(), good.begin() + 12);
    put_bytes(longFmt, "fmt ", 4);
    put_u32(longFmt, 40);
    longFmt.insert(longFmt.end(), good.begin() + 20, good.begin() + 36);
    // Fills the chunk from 16 bytes up to its declared 40. The first two filler bytes fall on
    // cbSize, which is why that field is expected to read 0x7777; the other 22 lie beyond the
    // record and must not be written to it.
    longFmt.resize(longFmt.size() + 24, 0x77);
    longFmt.insert(longFmt.end(), good.begin() + 36, good.end());
    // "data" ahead of "fmt ".
    bytes_t dataFirst(good.begin(), good.begin() + 12);
    dataFirst.insert(dataFirst.end(), good.begin() + 36, good.end());
    dataFirst.insert(dataFirst.end(), good.begin() + 12, good.begin() + 36);
    // A size of 0 means the image is refused. The 40-byte cut ends right after the "data" tag, so
    // the reader must check for a whole 8-byte header before it reads the chunk size.
    struct Case {
        const char* what;
        bytes_t image;
        uint32_t size;
    } cases[] = {
        {"plain", good, 22},
        {"odd chunk skipped with its pad byte", odd, 22},
        {"long format chunk", longFmt, 22},
        {"not RIFF", with([](bytes_t& w) { w[0] = 'X'; }), 0},
        {"not WAVE", with([](bytes_t& w) { w[8] = 'X'; }), 0},
        {"not PCM", with([](bytes_t& w) { w[20] = 2; }), 0},
        {"data chunk longer than the image", with([](bytes_t& w) { w[40] = 200; }), 0},
        {"format chunk longer than the image", with([](bytes_t& w) { w[16] = 200; }), 0},
        {"no data chunk", bytes_t(good.begin(), good.begin() + 36), 0},
        {"data before format", dataFirst, 0},
        {"cut inside a chunk header", bytes_t(good.begin(), good.begin() + 40), 0},
        {"too short", bytes_t(good.begin(), good.begin() + 8), 0},
    };
    for (const Case& c : cases) {
        const uint8_t* samples = nullptr;
        WAVEFORMATEX format;
        // Filled with a pattern so that a field the reader leaves unset is noticed. A 16-byte
        // format chunk has no cbSize, and the reader must store 0 there itself.
        std::memset(&format, 0xEE, sizeof format);
        const uint32_t size = CoreSound::ParseWave(c.image.data(), static_cast<uint32_t>(c.image.size()), &samples, &format);
        EXPECT_EQ(size, c.size) << c.what;
        if (size) {
            EXPECT_EQ(std::memcmp(samples, good.data() + 44, 22), 0) << c.what;
            EXPECT_EQ(format.nSamplesPerSec, 22050u) << c.what;
            EXPECT_EQ(format.cbSize, c.what == std::string("long format chunk") ? 0x7777 : 0) << c.what;
        }
    }
}

TEST_F(GameSoundFixture, BufferWayPlaybackPauseStopAndEnd) {
    // The module must be hidden before Start, because the decoder library is loaded during Init.
    // Without it, creation takes the way through a sound buffer.
    ShimHideModule("Adec.dll", true);
    Start();
    EXPECT_EQ(g_hDecoderDll, nullptr);
    pcm_t ramp;
    ramp.channels = 1;
    // The values rise by 10 from -10000 to 9990 and none repeats, so one output sample tells
    // exactly which position is playing.
    for (int i = 0; i < 2000; ++i) ramp.samples.push_back(static_cast<int16_t>(i * 10 - 10000));
    bytes_t wave = wave_write(ramp);
    const SoundSlotNo a = CoreSound::CreateFromMemory(wave.data(), static_cast<uint32_t>(wave.size()));
    const SoundSlotNo b = CoreSound::CreateFromMemory(wave.data(), static_cast<uint32_t>(wave.size()));
    ASSERT_EQ(a, 0u);
    ASSERT_EQ(b, 1u);
    EXPECT_STREQ(g_SoundSlots[a].name, "CreateFromMemory");
    EXPECT_EQ(g_SoundSlots[a].decoder, nullptr);

    // Two slots from one image sound alike.
    CoreSound::Play(a);
    // 2100 frames run 100 past the end of the sound, so the buffer stops by itself and IsPlay
    // turns false without a Stop.
    std::vector<int16_t> first = mix(2100);
    EXPECT_FALSE(CoreSound::IsPlay(a));
    CoreSound::Play(b);
    std::vector<int16_t> second = mix(2100);
    EXPECT_EQ(first, second);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(first[i * 2], ramp.samples[i]);

    // Pause twice resumes from the saved position, looping again.
    CoreSound::LoopPlay(a, 0);
    mix(500);
    CoreSound::Pause(a);
    EXPECT_FALSE(CoreSound::IsPlay(a));
    // The position is kept in bytes: 500 frames of 16-bit mono are 1000.
    EXPECT_EQ(g_SoundSlots[a].pausePosition, 1000u);
    EXPECT_EQ(mix(100), std::vector<int16_t>(200, 0));
    CoreSound::Pause(a);
    // Playback goes on at frame 500, so 1500 frames are left before the loop starts over at sample
    // 0. After the 2000 frames the position is 500 again, which the next check relies on.
    std::vector<int16_t> resumed = mix(2000);
    EXPECT_EQ(resumed[0], ramp.samples[500]);
    EXPECT_EQ(resumed[1500 * 2], ramp.samples[0]);  // looped
    EXPECT_TRUE(CoreSound::IsPlay(a));

    // Play on a playing sound does not rewind it.
    CoreSound::Play(a);
    // A rewind would give sample 0, -10000, instead of sample 500, -5000.
    EXPECT_EQ(mix(1)[0], ramp.samples[500]);

    // Stop on a paused sound clears the pause: the next Pause pauses.
    CoreSound::Pause(a);
    CoreSound::Stop(a);
    EXPECT_EQ(g_SoundSlots[a].isPaused, 0);
    // Pause is a toggle driven by isPaused. Had Stop left the flag set, this call would resume the
    // sound instead of marking it paused.
    CoreSound::Pause(a);
    EXPECT_EQ(g_SoundSlots[a].isPaused, 1);
    EXPECT_FALSE(CoreSound::IsPlay(a));

    // Released slots and -1 do nothing.
    CoreSound::Release(a);
    EXPECT_TRUE(Logged(snd_log_take(), "[red]CoreSound::Release : [ No.0 ]"));
    // Covers a slot that was used and released, the no-slot value, the first index past the table,
    // and the last valid index, which was never filled.
    for (SoundSlotNo s : {a, SOUND_SLOT_NONE, SoundSlotNo(64), SoundSlotNo(63)}) {
        CoreSound::Play(s);
        CoreSound::LoopPlay(s, 0);
        CoreSound::Pause(s);
        CoreSound::SetVolume(s, 10.0f);
        CoreSound::Stop(s);
        EXPECT_FALSE(CoreSound::IsPlay(s));
        EXPECT_FALSE(CoreSound::Destroy(s));
    }
    // Ogg data needs the decoder.
    bytes_t ogg = ogg_vorbis_write(pcm_tone(44100, 2, 441.0, 4410, 1000));
    EXPECT_EQ(CoreSound::CreateFromMemory(ogg.data(), static_cast<uint32_t>(ogg.size())), SOUND_SLOT_NONE);
}

TEST_F(GameSoundFixture, ToneThroughASlotAtAVolumeOnTheDiskDriver) {
    // Set up before Start, since the driver has to be chosen before the device is opened.
    DiskAudio disk;
    ShimHideModule("Adec.dll", true);
    Start();
    pcm_t tone = pcm_tone(44100, 2, 441.0, 8820, 24000);
    bytes_t wave = wave_write(tone);
    const SoundSlotNo slot = CoreSound::CreateFromMemory(wave.data(), static_cast<uint32_t>(wave.size()));
    ASSERT_NE(slot, SOUND_SLOT_NONE);
    CoreSound::SetVolume(slot, 75.0f);  // -625: gain 0.4870
    CoreSound::Play(slot);
    shim_dsound::advance(8820);
    // Release closes the device, so the output is read back after playback has ended.
    GameSound::Release();
    std::vector<int16_t> out = disk.Read();
    ASSERT_GE(out.size(), size_t(8820 * 2));
    const double gain = std::pow(10.0, -625.0 / 2000.0);
    // A sine of amplitude 24000 has an RMS of about 16971; times the gain of 0.4870 that is about
    // 8264, and the output must match within 0.1 percent.
    EXPECT_NEAR(rms_left(out, 0, 8820) / (24000 / std::sqrt(2.0) * gain), 1.0, 0.001);
    for (size_t i = 0; i < 8820 * 2; ++i) ASSERT_NEAR(out[i], tone.samples[i] * gain, 1.0) << i;
}

TEST_F(GameSoundFixture, SixtyFifthCreationFails) {
    Start();
    pcm_t tone = pcm_tone(44100, 2, 441.0, 100, 1000);
    bytes_t ogg = ogg_vorbis_write(tone);
    // Also shows that slots are handed out from 0 upwards, as the returned number must equal the
    // loop count.
    for (uint32_t i = 0; i < 64; ++i)
        ASSERT_EQ(CoreSound::CreateFromMemory(ogg.data(), static_cast<uint32_t>(ogg.size())), i);
    snd_log_take();
    EXPECT_EQ(CoreSound::CreateFromMemory(ogg.data(), static_cast<uint32_t>(ogg.size())), SOUND_SLOT_NONE);
    const std::string log = snd_log_take();
    EXPECT_TRUE(Logged(log, "[red]空きサウンドが見つかりませんでした"));
    EXPECT_TRUE(Logged(log, "[txt]空きサウンドが見つかりませんでした\n"));
    // With one slot free in the middle of a full table, the next creation must find and reuse
    // number 10.
    CoreSound::Release(10);
    EXPECT_EQ(CoreSound::CreateFromMemory(ogg.data(), static_cast<uint32_t>(ogg.size())), 10u);
    // The body's locals are destroyed before TearDown runs, so leaving the release to the fixture
    // would be too late for the slots opened on this image.
    GameSound::Release();  // before the image goes
}

// The DLL itself loads, but the missing entry point keeps g_DecoderReady at 0. Creation must still
// go through the decoder, so it cannot depend on that flag.
TEST_F(GameSoundFixture, DecoderWithoutOneEntryPointIsNotInitialisedButCreates) {
    ShimHideExport("Adec.dll", "Adec_GetLastError", true);
    Start();
    EXPECT_EQ(g_DecoderReady, 0);
    EXPECT_FALSE(GameSound::LoadDecoder() && g_DecoderReady);
    bytes_t ogg = ogg_vorbis_write(pcm_tone(44100, 2, 441.0, 4410, 1000));
    const SoundSlotNo slot = CoreSound::CreateFromMemory(ogg.data(), static_cast<uint32_t>(ogg.size()));
    ASSERT_NE(slot, SOUND_SLOT_NONE);
    EXPECT_NE(g_SoundSlots[slot].decoder, nullptr);
    // A refused image goes the failure way, with no error text to fetch.
    const char junk[] = "not a sound at all";
    EXPECT_EQ(CoreSound::CreateFromMemory(junk, sizeof junk), SOUND_SLOT_NONE);
    EXPECT_TRUE(Logged(snd_log_take(), "Adecインターフェースの確保に失敗しました"));
    GameSound::Release();  // before the image goes
}

TEST_F(GameSoundFixture, CreatesFromFilesBothWays) {
    TempDir dir;
    // Declared after the TempDir and so destroyed before it: the working directory is dealt with
    // while the folder still exists.
    ChangeDir cd(dir.path());
    ASSERT_EQ(mkdir("bgm", 0755), 0);
    pcm_t tone = pcm_tone(44100, 2, 441.0, 4410, 8000);
    ASSERT_TRUE(tool_write_file("bgm/tav_title.ogg", ogg_vorbis_write(tone)));
    // Keeps the 44-byte header and 56 bytes of samples while the data chunk still claims 17640, so
    // the buffer way must refuse the file.
    ASSERT_TRUE(tool_write_file("bgm/cut.wav", [&] { bytes_t w = wave_write(tone); w.resize(100); return w; }()));
    ASSERT_TRUE(tool_write_file("bgm/tone.wav", wave_write(tone)));

    Start();
    SoundSlotNo slot = CoreSound::CreateFromFile("bgm\\tav_title.ogg");
    ASSERT_NE(slot, SOUND_SLOT_NONE);
    // The slot keeps the name as the caller passed it, backslash included, not the path that was
    // found on disk.
    EXPECT_STREQ(g_SoundSlots[slot].name, "bgm\\tav_title.ogg");
    EXPECT_EQ(g_SoundSlots[slot].sourceFile, nullptr);
    CoreSound::LoopPlay(slot, 0);
    EXPECT_TRUE(CoreSound::IsPlay(slot));
    std::string log = snd_log_take();
    EXPECT_TRUE(Logged(log, "[green]Success!"));
    EXPECT_TRUE(Logged(log, "snd file end 0\n"));
    EXPECT_EQ(CoreSound::CreateFromFile("bgm\\missing.ogg"), SOUND_SLOT_NONE);
    log = snd_log_take();
    EXPECT_TRUE(Logged(log, "[txt]ファイル読み込みに失敗しました\n"));
    EXPECT_TRUE(Logged(log, "snd file end -1\n"));
    // Ends the first run of the service, so the second Start has to look for the decoder again and
    // finds it hidden.
    GameSound::Release();

    // Without the decoder: WAVE files are read whole into a buffer.
    ShimHideModule("Adec.dll", true);
    Start();
    // The file was written as bgm/tone.wav, so the lookup has to ignore case.
    slot = CoreSound::CreateFromFile("BGM/TONE.WAV");
    ASSERT_NE(slot, SOUND_SLOT_NONE);
    CoreSound::Play(slot);
    std::vector<int16_t> out = mix(4410);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], tone.samples[i]);
    EXPECT_EQ(CoreSound::CreateFromFile("bgm\\tav_title.ogg"), SOUND_SLOT_NONE);
    EXPECT_EQ(CoreSound::CreateFromFile("bgm\\cut.wav"), SOUND_SLOT_NONE);
    EXPECT_TRUE(Logged(snd_log_take(), "snd file create 0\n"));
    GameSound::Release();
}

TEST_F(GameSoundFixture, MusicFromAPackArchiveEntry) {
    TempDir dir;
    ChangeDir cd(dir.path());
    pcm_t tone = pcm_tone(44100, 2, 441.0, 4410, 8000);
    const bytes_t ogg = ogg_vorbis_write(tone);
    bytes_t pack;
    std::string error;
    // The 777-byte entry comes first so that the music does not start at the head of the archive.
    // A reader that ignored the entry's offset would meet filler instead of Ogg data.
    ASSERT_TRUE(pack_write({{"readme.txt", bytes_t(777, 'x')}, {"bgm/tav_title.ogg", ogg}}, pack, error)) << error;
    dir.write("DATA.PAK", pack);
    ASSERT_TRUE(OpenPackFile("DATA.PAK"));
    Start();
    // The decoder reads the entry's window of the archive by itself.
    const SoundSlotNo slot = CoreSound::CreateFromFile("BGM\\TAV_TITLE.OGG");
    ASSERT_NE(slot, SOUND_SLOT_NONE) << snd_log_take();
    CoreSound::Play(slot);
    std::vector<int16_t> out = mix(4500);
    // Vorbis is lossy, so level is compared instead of samples, away from the ends of the tone:
    // 8000 / √2 is about 5657. The 90 frames after the tone must be exactly silent.
    EXPECT_NEAR(rms_left(out, 100, 4300), 8000 / std::sqrt(2.0), 150);
    EXPECT_EQ(peak(out, 4410, 4500), 0);
    EXPECT_FALSE(CoreSound::IsPlay(slot));
    // The sound is released before the archive is closed, because the decoder reads from the
    // archive while the slot is open.
    GameSound::Release();
    CloseSearchSlots();
}

TEST_F(GameSoundFixture, CapabilityReport) {
    FILE* f = tmpfile();
    // Called before Init on purpose: the report must then state the failure instead of asking a
    // device that isn't there. The second report goes to the same file, so the first is expected
    // at offset 0.
    GameSound::WriteCapsReport(f);
    Start();
    GameSound::WriteCapsReport(f);
    std::rewind(f);
    std::string text;
    char buf[512];
    while (std::fgets(buf, sizeof buf, f)) text += buf;
    std::fclose(f);
    EXPECT_EQ(text.find("■ DirectSoundデバイスの性能をチェック 0\n初期化に失敗しています\n"), 0u);
    EXPECT_TRUE(Logged(text, "■ DirectSoundデバイスの性能をチェック 1\n"));
    EXPECT_TRUE(Logged(text, "・１６ビット サンプリングのプライマリ バッファをサポートする\n"));
    EXPECT_FALSE(Logged(text, "・Microsoftでテストされ、認定されている"));
    EXPECT_TRUE(Logged(text, "最小サンプリング レート [0.100KHz]\n"));
    EXPECT_TRUE(Logged(text, "最大サンプリング レート [200.000KHz]\n"));
    EXPECT_TRUE(Logged(text, "空きメモリ容量 [0.000KB] \n"));
    EXPECT_TRUE(Logged(text, "ソフトウェアミキシングの必要なプロセッサ時間 [0%] \n"));
    // The engine log has the same lines, flags led by two ideographic spaces and values by three.
    const std::string log = snd_log_take();
    EXPECT_TRUE(Logged(log, "　　・ステレオのプライマリ バッファをサポートする\n"));
    EXPECT_TRUE(Logged(log, "　　　最大３Ｄバッファ数 [0] \n"));
}

}  // namespace
