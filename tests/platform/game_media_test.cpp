// The media, music and MCI players, driven with stand-in graphs, a stand-in
// DirectMusic loader and a stand-in MCI device (the game itself never starts
// them).
#include "platform/game_media.h"

#include "dsound_test.h"
#include "platform/game_sound.h"
#include "sound_test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_calls;

// One object that answers as every interface the pools hold, recording calls.
struct Fake : IMediaControl, IMediaSeeking, IMediaEventEx, IDirectMusicPerformance8, IDirectMusicSegment8,
              IDirectMusicSegmentState, IDirectMusicLoader8 {
    std::string name;
    int refs = 1;
    std::vector<LONG> events;  // pending graph events
    explicit Fake(std::string n) : name(std::move(n)) {}
    virtual ~Fake() = default;

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++refs; }
    // Counts down but never deletes, because the fakes are locals of the tests. AddRef leaves no
    // record, so the lists show releases only.
    ULONG Release() override {
        g_calls.push_back(name + ".Release");
        return --refs;
    }
    HRESULT Run() override { return g_calls.push_back(name + ".Run"), S_OK; }
    HRESULT Pause() override { return S_OK; }
    HRESULT Stop() override { return g_calls.push_back(name + ".Stop"), S_OK; }
    // Records the position and its flags: "Seek0/1" is position 0 with absolute positioning. The
    // stop position is ignored.
    HRESULT SetPositions(LONGLONG* current, DWORD flags, LONGLONG*, DWORD) override {
        g_calls.push_back(name + ".Seek" + std::to_string(*current) + "/" + std::to_string(flags));
        return S_OK;
    }
    // E_ABORT on an empty queue is DirectShow's answer when no event is waiting, which lets a
    // caller that drains the queue stop.
    HRESULT GetEvent(LONG* code, LONG_PTR* p1, LONG_PTR* p2, LONG) override {
        if (events.empty()) return E_ABORT;
        *code = events.front();
        *p1 = 11;
        *p2 = 22;
        events.erase(events.begin());
        return S_OK;
    }
    HRESULT FreeEventParams(LONG code, LONG_PTR, LONG_PTR) override {
        return g_calls.push_back(name + ".Free" + std::to_string(code)), S_OK;
    }
    HRESULT SetNotifyWindow(OAEVENT, LONG, LONG_PTR) override { return S_OK; }
    // The performance's Stop, an overload of the graph's; it is recorded as StopSegment to keep
    // the two apart.
    HRESULT Stop(IDirectMusicSegment8*, IDirectMusicSegmentState*, LONG, DWORD) override {
        return g_calls.push_back(name + ".StopSegment"), S_OK;
    }
    HRESULT CloseDown() override { return g_calls.push_back(name + ".CloseDown"), S_OK; }
    HRESULT ReleaseObjectByUnknown(IUnknown*) override { return g_calls.push_back(name + ".ReleaseObject"), S_OK; }
};

Fake* g_loader = nullptr;
// Fake has several COM bases at different addresses, so the cast must pick the loader's before the
// pointer becomes void*. No reference is added: the caller takes over the one that refs starts
// with.
HRESULT make_loader(REFIID, void** object) {
    *object = static_cast<IDirectMusicLoader8*>(g_loader);
    return S_OK;
}

struct MediaTest : ::testing::Test {
    void SetUp() override {
        use_dummy_audio();
        g_calls.clear();
        snd_log_capture(true);
    }
    void TearDown() override {
        GameMedia::Release();
        GameMusic::Release();
        // Must come before the MCI handler is removed below, since closing an open device sends it
        // messages.
        MciClose();
        ShimRegisterClass(CLSID_DirectMusicLoader, nullptr);
        ShimMciSetHandler(nullptr);
        GameSound::Release();
    }
};

TEST_F(MediaTest, GraphCompletionRewindsAndLoops) {
    ASSERT_TRUE(GameMedia::Init());
    EXPECT_EQ(g_MediaCount, 64u);
    Fake looping("a");
    Fake once("b");
    // Code 3 stands for an event other than completion: it is freed but causes no stop or seek.
    // EC_COMPLETE is 1, hence "Free1".
    for (Fake* f : {&looping, &once}) f->events = {3, EC_COMPLETE};
    MediaEntry& a = g_MediaEntries[0];
    MediaEntry& b = g_MediaEntries[5];
    // Both entries start in the looping state and differ only in the field after it, 1 here and 0
    // for b. That field decides whether completion ends in Run or in the stopped state.
    a = MediaEntry{1, 1, "", nullptr, &looping, &looping, &looping, nullptr, nullptr, MEDIA_STATE_LOOPING, 1, 0};
    b = MediaEntry{1, 1, "", nullptr, &once, &once, &once, nullptr, nullptr, MEDIA_STATE_LOOPING, 0, 0};
    GameMedia::OnGraphEvent();
    EXPECT_EQ(a.state, MEDIA_STATE_LOOPING);
    EXPECT_EQ(b.state, MEDIA_STATE_STOPPED);
    const std::vector<std::string> expect = {"a.Free3", "a.Free1", "a.Stop", "a.Seek0/1", "a.Stop", "a.Seek0/1", "a.Run",
                                             "b.Free3", "b.Free1", "b.Stop", "b.Seek0/1"};
    EXPECT_EQ(g_calls, expect);
    // The fakes die with this scope, before TearDown releases the pool, so no entry may still
    // point to them.
    a = MediaEntry{};
    b = MediaEntry{};
}

TEST_F(MediaTest, EntriesGoAtTheirLastReleaseLastInterfaceFirst) {
    ASSERT_TRUE(GameMedia::Init());
    char path[] = "/tmp/tav_media_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    Fake graph("graph"), control("control"), seeking("seeking"), event("event"), audio("audio"), window("window");
    MediaEntry& e = g_MediaEntries[2];
    // Two references and, in the last field, ownership of the file. Fake holds several IUnknown
    // bases, so the casts choose which one is stored.
    e = MediaEntry{1, 2, "", static_cast<IMediaControl*>(&graph), &control, &seeking, &event,
                   static_cast<IMediaControl*>(&audio), static_cast<IMediaControl*>(&window), 0, 0, 1};
    std::strcpy(e.file, path);
    // Takes the count from 2 to 1, so no interface is touched yet.
    EXPECT_TRUE(GameMedia::ReleaseEntry(2));
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(GameMedia::ReleaseEntry(2));
    const std::vector<std::string> expect = {"window.Release", "audio.Release", "event.Release",
                                             "seeking.Release", "control.Release", "graph.Release"};
    EXPECT_EQ(g_calls, expect);
    EXPECT_EQ(e.used, 0);
    EXPECT_NE(access(path, F_OK), 0);  // the owned file was deleted
    EXPECT_FALSE(GameMedia::ReleaseEntry(2));
    EXPECT_FALSE(GameMedia::ReleaseEntry(0xFFFFFFFFu));
    // With 64 entries the last valid index is 63, so 64 is the first one out of range.
    EXPECT_FALSE(GameMedia::ReleaseEntry(64));
}

TEST_F(MediaTest, MusicNeedsADirectMusicLoader) {
    // This system has no DirectMusic.
    EXPECT_FALSE(GameMusic::Init());
    EXPECT_NE(snd_log_take().find("　エラー : DirectMusicLoaderの生成に失敗"), std::string::npos);
    GameMusic::Release();

    // With a loader standing in, and the sound service up for its DirectSound.
    shim_dsound::reset_switches();
    ASSERT_TRUE(GameSound::Init());
    Fake loader("loader");
    g_loader = &loader;
    ShimRegisterClass(CLSID_DirectMusicLoader, make_loader);
    ASSERT_TRUE(GameMusic::Init());
    EXPECT_NE(g_pMusicDirectSound, nullptr);
    Fake performance("perf"), segment("seg"), state("state");
    MusicEntry& m = g_MusicEntries[3];
    void* data = std::malloc(16);
    m = MusicEntry{1, 1, &performance, &segment, &state, data, 1};
    // Drops what Init logged, so that the log taken below covers only the release.
    snd_log_take();
    // Called here while the fakes still exist; TearDown's own call comes after they are gone.
    GameMusic::Release();
    const std::vector<std::string> expect = {"perf.StopSegment", "state.Release",   "loader.ReleaseObject",
                                             "seg.Release",      "perf.CloseDown",  "perf.Release",
                                             "loader.Release"};
    EXPECT_EQ(g_calls, expect);
    const std::string log = snd_log_take();
    EXPECT_NE(log.find("Music Destroy [ No.3 ]"), std::string::npos);
    EXPECT_LT(log.find("　■ DirectSoundを解体"), log.find("　■ DirectMusicLoaderを解体"));
}

struct MciCall {
    UINT message;
    DWORD_PTR flags;
    DWORD from;
    DWORD to;
};
std::vector<MciCall> g_mci;
MCIERROR g_mciPlayResult = 0;

// Reads params only for MCI_PLAY, the one message whose range is checked. A play is recorded
// before its result is returned, so a refused one counts too; other messages succeed.
MCIERROR fake_mci(MCIDEVICEID, UINT message, DWORD_PTR flags, DWORD_PTR params) {
    MciCall c{message, flags, 0, 0};
    if (message == MCI_PLAY) {
        const auto* p = reinterpret_cast<const MCI_PLAY_PARMS*>(params);
        c.from = p->dwFrom;
        c.to = p->dwTo;
        g_mci.push_back(c);
        return g_mciPlayResult;
    }
    g_mci.push_back(c);
    return 0;
}

// Sets up device 7 with four tracks and the range 1 to 2. Each track takes two values, its start
// at the even index. Playback thus runs from starts[1] = 1000 to starts[3] = 4000.
void open_mci(bool loop) {
    auto* tracks = static_cast<uint32_t*>(std::calloc(8, sizeof(uint32_t)));
    const uint32_t starts[4] = {0, 1000, 2500, 4000};
    for (int i = 0; i < 4; ++i) tracks[i * 2] = starts[i];
    g_Mci = MciState{7, true, false, loop, tracks, 4, 1, 2, 0, 0};
}

TEST_F(MediaTest, MciPlaysTheRangeAndReplaysWhenLooping) {
    g_mci.clear();
    g_mciPlayResult = 0;
    ShimMciSetHandler(fake_mci);
    open_mci(true);
    ASSERT_TRUE(MciPlay());
    ASSERT_EQ(g_mci.size(), 1u);
    EXPECT_EQ(g_mci[0].flags, DWORD_PTR(MCI_NOTIFY | MCI_FROM | MCI_TO));
    EXPECT_EQ(g_mci[0].from, 1000u);  // start of track 1
    EXPECT_EQ(g_mci[0].to, 4000u);    // start of the track after track 2
    EXPECT_FALSE(MciPlay());          // already playing
    MciOnNotify(MCI_NOTIFY_ABORTED, 7);
    // Neither an aborted play nor a success from device 8 may start a replay, so the count stays
    // at 1.
    MciOnNotify(MCI_NOTIFY_SUCCESSFUL, 8);  // another device
    EXPECT_EQ(g_mci.size(), 1u);
    MciOnNotify(MCI_NOTIFY_SUCCESSFUL, 7);
    EXPECT_EQ(g_mci.size(), 2u);
    EXPECT_TRUE(g_Mci.playing);
    MciClose();
    // Two plays, then the stop and the close.
    ASSERT_EQ(g_mci.size(), 4u);
    EXPECT_EQ(g_mci[2].message, UINT(MCI_STOP));
    EXPECT_EQ(g_mci[3].message, UINT(MCI_CLOSE));
    EXPECT_FALSE(g_Mci.open);

    // A play the device refuses closes it.
    g_mci.clear();
    g_mciPlayResult = 5;
    open_mci(false);
    EXPECT_FALSE(MciPlay());
    EXPECT_FALSE(g_Mci.open);
    // The refused play and the close only: no stop is sent, as nothing was playing.
    ASSERT_EQ(g_mci.size(), 2u);
    EXPECT_EQ(g_mci[1].message, UINT(MCI_CLOSE));
    // Without a device standing in, nothing can be played.
    ShimMciSetHandler(nullptr);
    // The refused play closed the device, so the state has to be set up again.
    open_mci(false);
    EXPECT_FALSE(MciPlay());
    EXPECT_FALSE(g_Mci.open);
}

}  // namespace
