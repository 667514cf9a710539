// GameMedia, GameMusic and MCI playback: the pools and their release, graph
// completion with looping, and MCI replay on notification.
#include "platform/game_media.h"

#include "platform/engine_lock.h"
#include "platform/game_sound.h"
#include "platform/sound_link.h"
#include "platform/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Runs two pools of reference-counted playback entries, DirectShow graphs and DirectMusic
// performances, plus one MCI device playing a range of tracks. Each pool's Init allocates a zeroed
// array, in which a zero `used` marks a free slot, and its Release pushes the entries out through
// ReleaseEntry before freeing that array. Completion arrives from outside: OnGraphEvent drains the
// graphs' event queues and MciOnNotify handles the end of an MCI play, and both restart playback
// when the loop flag is set. The state is global, and the entry points return early while their
// array is null or the device is not open.
uint32_t g_MediaCount = 0;
MediaEntry* g_MediaEntries = nullptr;
uint32_t g_MusicCount = 0;
MusicEntry* g_MusicEntries = nullptr;
IDirectMusicLoader8* g_pMusicLoader = nullptr;
IDirectSound* g_pMusicDirectSound = nullptr;
MciState g_Mci = {};

namespace {

void* alloc_zeroed(size_t size) {
    EngineLockGuard hold;
    // A size of 0 becomes 1, because calloc may answer a zero-size request with null, which
    // callers take for a failure.
    return std::calloc(1, size ? size : 1);
}

void free_block(void* block) {
    EngineLockGuard hold;
    std::free(block);
}

// Takes the pointer by reference and nulls it, so releasing the same field twice is harmless.
template <typename T>
void release(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// Stops a graph and seeks it back to its start.
void rewind_graph(MediaEntry& e) {
    if (e.control) e.control->Stop();
    LONGLONG start = 0;
    // Only the current position moves; the stop position stays as it was.
    if (e.seeking) e.seeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
}

}  // namespace

// ---------------------------------------------------------------- GameMedia

bool GameMedia::Init() {
    snd_html_heading("GameMediaクラスの初期化");
    snd_html_bold("メディア用メモリ確保");
    snd_html_break();
    // A count set before Init is kept; 0 selects the default of 64.
    if (g_MediaCount == 0) g_MediaCount = MEDIA_DEFAULT_COUNT;
    g_MediaEntries = static_cast<MediaEntry*>(alloc_zeroed(sizeof(MediaEntry) * g_MediaCount));
    if (g_MediaEntries == nullptr) {
        snd_html_red("　　　メディア用メモリの確保に失敗");
        snd_html_break();
        return false;
    }
    return true;
}

void GameMedia::OnGraphEvent() {
    if (g_MediaEntries == nullptr) return;
    for (uint32_t i = 0; i < g_MediaCount; ++i) {
        MediaEntry& e = g_MediaEntries[i];
        if (!e.used || e.event == nullptr) continue;
        LONG code = 0;
        LONG_PTR p1 = 0;
        LONG_PTR p2 = 0;
        // The zero timeout makes GetEvent fail at once on an empty queue, which ends the loop
        // without blocking the caller.
        while (SUCCEEDED(e.event->GetEvent(&code, &p1, &p2, 0))) {
            // Every event's parameters must be freed, so this comes before the codes other than
            // EC_COMPLETE are skipped.
            e.event->FreeEventParams(code, p1, p2);
            if (code != EC_COMPLETE) continue;
            rewind_graph(e);
            // DirectShow does not stop a graph by itself on completion, so a graph that does not
            // loop ends here, stopped and rewound.
            e.state = MEDIA_STATE_STOPPED;
            if (e.loop) {
                rewind_graph(e);
                if (e.control) e.control->Run();
                e.state = MEDIA_STATE_LOOPING;
            }
        }
    }
}

bool GameMedia::ReleaseEntry(uint32_t index) {
    if (g_MediaEntries == nullptr || index == 0xFFFFFFFFu || index >= g_MediaCount) return false;
    MediaEntry& e = g_MediaEntries[index];
    if (!e.used) return false;
    // With a count of 2 this leaves 1 and the entry lives on; with 1 it reaches 0 and the teardown
    // follows. A count already at 0 does not wrap and is torn down too.
    if (e.refCount > 0) --e.refCount;
    if (e.refCount > 0) return true;
    release(e.window);
    release(e.audio);
    release(e.event);
    release(e.seeking);
    release(e.control);
    release(e.graph);
    // The file goes only after the graph is released, since Windows can refuse to delete a file
    // that is still open.
    if (e.deleteFile && e.file[0] != '\0') std::remove(e.file);
    // Clearing `used` frees the slot and makes a second release of the same index return false.
    std::memset(&e, 0, sizeof e);
    return true;
}

void GameMedia::Release() {
    snd_html_heading("GameMediaクラスの解放");
    if (g_MediaEntries == nullptr) return;
    for (uint32_t i = 0; i < g_MediaCount; ++i) {
        // Forcing the count to 1 makes the single ReleaseEntry call final, however many references
        // were held.
        g_MediaEntries[i].refCount = 1;
        ReleaseEntry(i);
    }
    free_block(g_MediaEntries);
    g_MediaEntries = nullptr;
}

// ---------------------------------------------------------------- GameMusic

bool GameMusic::Init() {
    snd_html_heading("GameMusicクラスの初期化");
    snd_html_bold("ミュージック用メモリ確保");
    snd_html_break();
    if (g_MusicCount == 0) g_MusicCount = MUSIC_DEFAULT_COUNT;
    g_MusicEntries = static_cast<MusicEntry*>(alloc_zeroed(sizeof(MusicEntry) * g_MusicCount));
    if (g_MusicEntries == nullptr) {
        snd_html_red("　　　ミュージック用メモリの確保に失敗");
        snd_html_break();
        return false;
    }
    if (FAILED(CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_ALL, IID_IDirectMusicLoader8,
                                reinterpret_cast<void**>(&g_pMusicLoader)))) {
        g_pMusicLoader = nullptr;
        snd_html_red("　エラー : DirectMusicLoaderの生成に失敗");
        snd_html_break();
        return false;
    }
    snd_html_print("　■ DirectMusicオブジェクトを生成");
    snd_html_break();
    // DirectSound is optional here: without it Init still succeeds and the pointer stays null. A
    // successful query adds a reference, which Release gives back.
    if (g_pDirectSound8 != nullptr &&
        FAILED(g_pDirectSound8->QueryInterface(IID_IDirectSound, reinterpret_cast<void**>(&g_pMusicDirectSound))))
        g_pMusicDirectSound = nullptr;
    return true;
}

void GameMusic::Stop(uint32_t index) {
    if (g_MusicEntries == nullptr || index >= g_MusicCount) return;
    MusicEntry& e = g_MusicEntries[index];
    if (!e.used || !e.playing) return;
    // Time 0 stops the segment at once; the segment state must still be held here, as it names
    // what to stop.
    if (e.performance) e.performance->Stop(nullptr, e.segmentState, 0, 0);
    release(e.segmentState);
    e.playing = 0;
}

bool GameMusic::ReleaseEntry(uint32_t index) {
    if (g_MusicEntries == nullptr || index == 0xFFFFFFFFu || index >= g_MusicCount) return false;
    MusicEntry& e = g_MusicEntries[index];
    if (!e.used) return false;
    if (e.refCount > 0) --e.refCount;
    if (e.refCount > 0) return true;
    // Stopping comes first, while the performance and the segment state still exist.
    Stop(index);
    // The loader can keep its own reference to a loaded object, so it has to let go as well as the
    // entry.
    if (g_pMusicLoader && e.segment) g_pMusicLoader->ReleaseObjectByUnknown(e.segment);
    release(e.segmentState);
    release(e.segment);
    if (e.data) free_block(e.data);
    // DirectMusic requires CloseDown before the last reference to a performance is released.
    if (e.performance) e.performance->CloseDown();
    release(e.performance);
    std::memset(&e, 0, sizeof e);
    return true;
}

void GameMusic::Release() {
    snd_html_heading("GameMusicクラスの解放");
    if (g_MusicEntries != nullptr) {
        for (uint32_t i = 0; i < g_MusicCount; ++i) {
            g_MusicEntries[i].refCount = 1;
            // Unused slots return false and so are not logged.
            if (ReleaseEntry(i)) {
                snd_html_print("Music Destroy [ No.%u ]", i);
                snd_html_break();
            }
        }
        free_block(g_MusicEntries);
        g_MusicEntries = nullptr;
    }
    // The two shared interfaces are released even when the entry array was never allocated.
    if (g_pMusicDirectSound) {
        release(g_pMusicDirectSound);
        snd_html_print("　■ DirectSoundを解体");
        snd_html_break();
    }
    if (g_pMusicLoader) {
        release(g_pMusicLoader);
        snd_html_print("　■ DirectMusicLoaderを解体");
        snd_html_break();
    }
}

// ---------------------------------------------------------------- MCI

bool MciPlay() {
    if (!g_Mci.open || g_Mci.playing) return false;
    // The range runs from the start track's start to the start of the track
    // after the end track; a table too short for that plays nothing.
    if (g_Mci.tracks == nullptr || g_Mci.startTrack >= g_Mci.trackCount || g_Mci.endTrack + 1 >= g_Mci.trackCount) {
        MciClose();
        return false;
    }
    g_Mci.from = g_Mci.tracks[g_Mci.startTrack * 2];
    // Each track takes two values, hence the doubled index. For tracks 1 to 2 the range runs from
    // tracks[2] to tracks[6], which needs a trackCount of at least 4.
    g_Mci.to = g_Mci.tracks[(g_Mci.endTrack + 1) * 2];
    MCI_PLAY_PARMS play;
    play.dwCallback = reinterpret_cast<DWORD_PTR>(g_hWnd);
    play.dwFrom = g_Mci.from;
    play.dwTo = g_Mci.to;
    // With MCI_NOTIFY the call returns without waiting for the end, which is later reported to
    // g_hWnd as MM_MCINOTIFY.
    if (mciSendCommandA(g_Mci.device, MCI_PLAY, MCI_NOTIFY | MCI_FROM | MCI_TO, reinterpret_cast<DWORD_PTR>(&play)) == 0) {
        g_Mci.playing = true;
        return true;
    }
    // A play that cannot start closes the device and drops the track table, so the device must be
    // opened again before another attempt.
    MciClose();
    return false;
}

void MciClose() {
    if (!g_Mci.open) return;
    MCI_GENERIC_PARMS generic{};
    if (g_Mci.playing) {
        g_Mci.playing = false;
        mciSendCommandA(g_Mci.device, MCI_STOP, 0, reinterpret_cast<DWORD_PTR>(&generic));
    }
    mciSendCommandA(g_Mci.device, MCI_CLOSE, 0, reinterpret_cast<DWORD_PTR>(&generic));
    free_block(g_Mci.tracks);
    g_Mci.tracks = nullptr;
    g_Mci.trackCount = 0;
    g_Mci.open = false;
}

void MciOnNotify(WPARAM wParam, LPARAM lParam) {
    // Aborted, superseded and failed plays are ignored, so stopping the device does not set off a
    // replay.
    if (!g_Mci.open || static_cast<MCIDEVICEID>(lParam) != g_Mci.device || wParam != MCI_NOTIFY_SUCCESSFUL) return;
    // This must be cleared before the replay, because MciPlay refuses to start while `playing` is
    // set.
    g_Mci.playing = false;
    if (g_Mci.loop) MciPlay();
}
