// The audio decoder library ("Adec.dll"): decodes Ogg Vorbis and RIFF/WAVE
// PCM data from a file window or a memory block and plays it as a stream on
// the DirectSound stand-in. The program reaches it through LoadLibrary and
// GetProcAddress by the five entry-point names below.
//
// Meanings fixed by this library:
// - the flag given to the two creation calls is ignored (the program gives 1);
// - Play(0, 0) plays once from the current position (the start, after a
//   Stop or the end of the sound); PlayLoop(-1, loop) plays endlessly and
//   goes on at PCM frame `loop` each time the end is reached (a position
//   past the end means the start);
// - Pause toggles: it pauses a playing sound, keeping its position, and
//   resumes a paused one; IsPlaying answers false while paused;
// - SetVolume takes 0..100 on the same curve as the sound slots' buffers
//   (about -(100 - v)^2 hundredths of a decibel).
#pragma once

#include <dsound.h>

class DecoderInstance {
public:
    virtual BOOL IsPlaying() = 0;
    virtual BOOL Play(int from, int reserved) = 0;
    virtual BOOL PlayLoop(int count, int loopPosition) = 0;
    virtual BOOL Stop() = 0;
    virtual BOOL Pause() = 0;
    virtual BOOL SetVolume(float volume) = 0;
    // The current play position in PCM frames (not used by the sound slots).
    virtual DWORD GetPosition() = 0;
    virtual void Release() = 0;

protected:
    ~DecoderInstance() = default;
};

using ADEC_INITIALIZE = DWORD (*)(DWORD reserved, IDirectSound** directSound, DWORD reserved2, DWORD reserved3);
using ADEC_UNINITIALIZE = void (*)();
using ADEC_CREATEINSTANCEFROMFILEEX = DecoderInstance* (*)(const char* path, DWORD offset, DWORD size, DWORD flag);
using ADEC_CREATEINSTANCEFROMMEMORY = DecoderInstance* (*)(const void* data, DWORD size, DWORD flag);
using ADEC_GETLASTERROR = void (*)(char* text);

// The entry points; the program looks them up by name rather than calling
// them directly, so that a missing library or entry point takes its path.
extern "C" {
DWORD Adec_Initialize(DWORD reserved, IDirectSound** directSound, DWORD reserved2, DWORD reserved3);
void Adec_Uninitialize();
DecoderInstance* Adec_CreateInstanceFromFileEx(const char* path, DWORD offset, DWORD size, DWORD flag);
DecoderInstance* Adec_CreateInstanceFromMemory(const void* data, DWORD size, DWORD flag);
// Copies the text of the last failure into a 512-byte buffer.
void Adec_GetLastError(char* text);
}

constexpr int ADEC_ERROR_TEXT = 512;
