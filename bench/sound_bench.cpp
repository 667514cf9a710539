// The sound mixer: one second of output with many buffers playing (half of
// them resampled from 22,050 Hz) and with an Ogg Vorbis music stream.
#include <adec.h>
#include <dsound.h>

#include "dsound_test.h"
#include "tools/lib/sound_writer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The benchmarks here open a Device, start their sound sources once and then time
// shim_dsound::advance(44100) alone, so filling buffers, encoding the music and releasing stay
// outside the measured loop. Device picks SDL's dummy audio driver and turns lock step on before
// it creates the DirectSound object, and it releases that object before turning lock step off.
// Buffers and music are released by hand at the end of a benchmark, while the Device still lives.
struct Device {
    IDirectSound8* ds = nullptr;
    Device() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        shim_dsound::lock_step(true);
        CoCreateInstance(CLSID_DirectSound8, nullptr, CLSCTX_ALL, IID_IDirectSound8, reinterpret_cast<void**>(&ds));
        ds->Initialize(nullptr);
    }
    ~Device() {
        ds->Release();
        shim_dsound::lock_step(false);
    }
    IDirectSoundBuffer* Buffer(uint32_t rate, uint16_t channels) {
        pcm_t pcm = pcm_tone(rate, channels, 440.0, rate, 8000);
        // Two bytes a sample: 22050 Hz mono gives blocks of 2 bytes and 44100 bytes a second,
        // 44100 Hz stereo blocks of 4 and 176400.
        WAVEFORMATEX fmt{WAVE_FORMAT_PCM, channels, rate, rate * channels * 2u, static_cast<WORD>(channels * 2), 16, 0};
        DSBUFFERDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN;
        desc.dwBufferBytes = static_cast<DWORD>(pcm.samples.size() * 2);
        desc.lpwfxFormat = &fmt;
        IDirectSoundBuffer* b = nullptr;
        ds->CreateSoundBuffer(&desc, &b, nullptr);
        void* p1;
        DWORD n1;
        b->Lock(0, 0, &p1, &n1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
        std::memcpy(p1, pcm.samples.data(), n1);
        b->Unlock(p1, n1, nullptr, 0);
        b->SetVolume(-600);
        return b;
    }
};

void BM_mix_second_of_buffers(benchmark::State& state) {
    Device dev;
    std::vector<IDirectSoundBuffer*> buffers;
    for (int i = 0; i < state.range(0); ++i) {
        // Even buffers are 44100 Hz stereo and odd ones 22050 Hz mono, so Arg(1) has one stereo
        // buffer only and Arg(8) four of each.
        buffers.push_back(dev.Buffer(i % 2 ? 22050 : 44100, static_cast<uint16_t>(i % 2 ? 1 : 2)));
        buffers.back()->Play(0, 0, DSBPLAY_LOOPING);
    }
    for (auto _ : state) shim_dsound::advance(44100);
    for (IDirectSoundBuffer* b : buffers) b->Release();
}
BENCHMARK(BM_mix_second_of_buffers)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_mix_second_of_ogg_music(benchmark::State& state) {
    Device dev;
    IDirectSound* plain = dev.ds;
    Adec_Initialize(0, &plain, 0, 0);
    const bytes_t ogg = ogg_vorbis_write(pcm_tone(44100, 2, 440.0, 44100 * 3, 12000));
    DecoderInstance* music = Adec_CreateInstanceFromMemory(ogg.data(), static_cast<DWORD>(ogg.size()), 1);
    music->PlayLoop(-1, 0);
    for (auto _ : state) shim_dsound::advance(44100);
    music->Release();
    Adec_Uninitialize();
}
BENCHMARK(BM_mix_second_of_ogg_music)->Unit(benchmark::kMillisecond);

}  // namespace
