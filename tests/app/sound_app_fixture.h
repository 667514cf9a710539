// A started sound service on SDL's dummy driver with lock-step mixing, for
// the tests of sound effects, music and voices.
#pragma once

#include "app/mem_tag.h"
#include "app/sound_link.h"
#include "dsound_test.h"
#include "platform/game_sound.h"
#include "sound_test_util.h"
#include "tools/lib/sound_writer.h"

#include <gtest/gtest.h>

struct SoundAppFixture : ::testing::Test {
    void SetUp() override {
        use_dummy_audio();
        shim_dsound::reset_switches();
        ShimResetModules();
        snd_label_clear();
        snd_app_active_set(true);
        snd_logic_tick_set(16);
        snd_sys_set_u8(SYS_SE_ON, 1);
        snd_sys_set_u8(SYS_BGM_ON, 1);
        snd_sys_set_u8(SYS_VOICE_ON, 1);
        snd_sys_set_u32(SYS_RUN_INACTIVE, 0);
        snd_sys_set_u32(SYS_SE_VOLUME, 10);
        snd_sys_set_u32(SYS_BGM_VOLUME, 10);
        snd_sys_set_u32(SYS_VOICE_VOLUME, 10);
        tags_ = mem_tag_count();
    }
    void Start(bool withDecoder = true) {
        if (!withDecoder) ShimHideModule("Adec.dll", true);
        shim_dsound::lock_step(true);
        shim_dsound::capture_start();
        ASSERT_TRUE(GameSound::Init());
    }
    void TearDown() override {
        GameSound::Release();
        ShimResetModules();
        shim_dsound::reset_switches();
        snd_label_clear();
        EXPECT_EQ(shim_dsound::live_voices(), 0);
    }
    // Tracked blocks made since SetUp.
    int TagsLive() const { return static_cast<int>(mem_tag_count()) - static_cast<int>(tags_); }
    // Slots of the sound service in use.
    static int SlotsInUse() {
        int n = 0;
        for (uint32_t i = 0; i < g_SoundSlotCount; ++i) n += g_SoundSlots[i].inUse ? 1 : 0;
        return n;
    }
    // A WAVE image of a tone `frames` long.
    static bytes_t Tone(uint32_t frames, int amplitude = 10000) {
        return wave_write(pcm_tone(44100, 2, 441.0, frames, amplitude));
    }
    // The master buffer's volume of a buffer-way slot.
    static LONG VolumeOf(SoundSlotNo slot) {
        LONG v = 1;
        if (slot < g_SoundSlotCount && g_SoundSlots[slot].buffers[0]) g_SoundSlots[slot].buffers[0]->GetVolume(&v);
        return v;
    }

private:
    uint32_t tags_ = 0;
};
