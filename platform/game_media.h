// The playback services beside the sound slots: a pool of DirectShow graphs
// that loop on completion (GameMedia), a pool of DirectMusic performances
// (GameMusic) and MCI playback of a range of tracks. The engine starts each
// only when its subsystem flag is set, which this program never does; the
// pools, their release and their event handling are complete all the same.
#pragma once

#include <dmusici.h>
#include <dsound.h>
#include <dshow.h>
#include <mmsystem.h>

#include <cstdint>

constexpr uint32_t MEDIA_DEFAULT_COUNT = 64;
constexpr uint32_t MUSIC_DEFAULT_COUNT = 64;

// Media entry states.
constexpr uint16_t MEDIA_STATE_STOPPED = 0;
constexpr uint16_t MEDIA_STATE_LOOPING = 0x101;

struct MediaEntry {
    uint8_t used;
    uint32_t refCount;
    char file[MAX_PATH];       // a file the entry owns
    IUnknown* graph;           // the filter graph
    IMediaControl* control;
    IMediaSeeking* seeking;
    IMediaEventEx* event;
    IUnknown* audio;           // the graph's audio control
    IUnknown* window;          // the graph's video window
    uint16_t state;
    uint8_t loop;              // replay on completion
    uint8_t deleteFile;        // delete `file` when the entry goes
};

struct MusicEntry {
    uint8_t used;
    uint32_t refCount;
    IDirectMusicPerformance8* performance;
    IDirectMusicSegment8* segment;
    IDirectMusicSegmentState* segmentState;
    void* data;
    uint8_t playing;
};

class GameMedia {
public:
    static bool Init();
    static void Release();
    static bool ReleaseEntry(uint32_t index);
    // The WM_USER+2 handler: takes every pending graph event.
    static void OnGraphEvent();
};

class GameMusic {
public:
    static bool Init();
    static void Release();
    static bool ReleaseEntry(uint32_t index);
    static void Stop(uint32_t index);
};

// MCI playback of the tracks from the start track to the end track.
struct MciState {
    MCIDEVICEID device;
    bool open;
    bool playing;
    bool loop;
    uint32_t* tracks;       // pairs of u32 per track; the first is the track's start
    uint32_t trackCount;
    uint32_t startTrack;
    uint32_t endTrack;
    uint32_t from;          // the range last sent
    uint32_t to;
};

bool MciPlay();
void MciClose();
// The MM_MCINOTIFY handling of the window procedure.
void MciOnNotify(WPARAM wParam, LPARAM lParam);

extern uint32_t g_MediaCount;
extern MediaEntry* g_MediaEntries;
extern uint32_t g_MusicCount;
extern MusicEntry* g_MusicEntries;
extern IDirectMusicLoader8* g_pMusicLoader;
extern IDirectSound* g_pMusicDirectSound;
extern MciState g_Mci;
