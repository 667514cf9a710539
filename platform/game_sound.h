// The sound service: the DirectSound objects, the audio decoder library and
// the fixed table of 64 sound slots. A slot plays through a decoder instance
// whenever the library offers the creation call, or else from a static
// DirectSound buffer filled from a RIFF/WAVE PCM image.
#pragma once

#include <string>

#include <adec.h>
#include <dsound.h>

#include "platform/file_layer.h"
#include "platform/sound_link.h"

#include <cstdint>
#include <cstdio>

using SoundSlotNo = uint32_t;
constexpr SoundSlotNo SOUND_SLOT_NONE = 0xFFFFFFFFu;
constexpr uint32_t SOUND_SLOT_DEFAULT_COUNT = 64;
constexpr int SOUND_SLOT_BUFFERS = 32;

struct CoreSound {
    uint8_t inUse;
    uint32_t refCount;
    char name[MAX_PATH];
    IDirectSoundBuffer* buffers[SOUND_SLOT_BUFFERS];
    uint32_t bufferCount;
    uint32_t pausePosition;
    uint8_t isLoop;
    uint8_t isPaused;
    FileObject* sourceFile;
    DecoderInstance* decoder;

    static SoundSlotNo CreateFromFile(const char* path);
    static SoundSlotNo CreateFromMemory(const void* data, uint32_t size);
    // Why the last create refused its sound's data (the decoder's words, or
    // that the file cannot be read); empty when it made a sound or failed
    // for another reason (no free slot, sound not started).
    static const std::string& DataFault();
    static void Release(SoundSlotNo slot);
    static bool Destroy(SoundSlotNo slot);
    static SoundSlotNo FindFree();
    static bool IsPlay(SoundSlotNo slot);
    static void Play(SoundSlotNo slot);
    static void LoopPlay(SoundSlotNo slot, int32_t loopPosition);
    static void Stop(SoundSlotNo slot);
    static void Pause(SoundSlotNo slot);
    static void SetVolume(SoundSlotNo slot, float volume);
    // Builds the master buffer from a RIFF/WAVE image of `size` bytes.
    static bool CreateWaveBuffer(IDirectSoundBuffer** buffers, const void* image, uint32_t size);
    // Finds the PCM format and the sample bytes inside an image of `size`
    // bytes; the size of the sample data, 0 when the image is refused.
    static uint32_t ParseWave(const void* image, uint32_t size, const uint8_t** samples, WAVEFORMATEX* format);
    // The buffer way's volume: 0..100 to hundredths of a decibel.
    static LONG VolumeToAttenuation(float volume);
};

class GameSound {
public:
    static bool Init();
    static void Release();
    static void WriteCapsReport(FILE* stream);
    static void LogCaps();
    static bool LoadDecoder();
};

extern uint32_t g_SoundSlotCount;
extern CoreSound* g_SoundSlots;
extern IDirectSound8* g_pDirectSound8;
extern IDirectSound* g_pDirectSound;
extern IDirectSoundBuffer* g_pPrimaryBuffer;
extern HMODULE g_hDecoderDll;
extern ADEC_INITIALIZE Adec_InitializeProc;
extern ADEC_UNINITIALIZE Adec_UninitializeProc;
extern ADEC_CREATEINSTANCEFROMFILEEX Adec_CreateInstanceFromFileExProc;
extern ADEC_CREATEINSTANCEFROMMEMORY Adec_CreateInstanceFromMemoryProc;
extern ADEC_GETLASTERROR Adec_GetLastErrorProc;
extern uint8_t g_DecoderReady;
extern CRITICAL_SECTION g_SoundLock;
