// A started sound service on SDL's dummy driver with lock-step mixing, in a
// game folder of its own whose labels come from data archives written by the
// archive writers, for the tests of sound effects, music and voices.
#pragma once

#include "app/file_io.h"
#include "app/filectrl.h"
#include "app/mem_tag.h"
#include "app/sound_link.h"
#include "app/sys_file.h"
#include "app/voice.h"
#include "dsound_test.h"
#include "platform/file_layer.h"
#include "platform/game_sound.h"
#include "platform/window_proc.h"
#include "sound_test_util.h"
#include "temp_dir.h"
#include "tools/lib/filectrl_writer.h"
#include "tools/lib/sound_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

struct SoundAppFixture : ::testing::Test {
    std::unique_ptr<TempDir> dir;
    std::unique_ptr<ChangeDir> cd;
    int lists = 0;

    void SetUp() override {
        use_dummy_audio();
        shim_dsound::reset_switches();
        ShimResetModules();
        dir = std::make_unique<TempDir>();
        cd = std::make_unique<ChangeDir>(dir->path());
        game_folder_set(dir->path().c_str());
        InitSearchSlots();
        cls_filectrl_init();
        sys_file_defaults_fill(sys_file);
        sys_file.se_volume = 10;
        sys_file.bgm_volume = 10;
        sys_file.voice_volume = 10;
        g_AppActive = true;
        g_MeasuredFps = 60;  // 16 units a frame
        tags_ = mem_tag_count();
        std::memcpy(codes_, chr_code_tbl, sizeof codes_);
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
        cd.reset();
        dir.reset();
        EXPECT_EQ(shim_dsound::live_voices(), 0);
        // The voice tests name speakers of their own: the game's code
        // names, which later tests load pictures by, are given back.
        std::memcpy(chr_code_tbl, codes_, sizeof codes_);
    }
    // Defines labels in a new archive of the game folder, named by a new
    // list file (later definitions win).
    void Define(const std::vector<std::pair<std::string, bytes_t>>& labels) {
        std::vector<arc_item> items;
        for (const auto& [label, data] : labels) {
            arc_item it;
            it.label = label;
            it.data = data;
            items.push_back(it);
        }
        bytes_t arc;
        std::string list;
        std::string error;
        const std::string arcName = "TAV_SND" + std::to_string(lists) + ".DAT";
        const std::string listName = "TAV_LIST" + std::to_string(lists) + ".DAT";
        ++lists;
        ASSERT_TRUE(arc_write(items, arc, error)) << error;
        ASSERT_TRUE(list_write({arcName}, list, error)) << error;
        dir->write(arcName, arc);
        dir->write(listName, bytes_t(list.begin(), list.end()));
        ASSERT_GE(cls_filectrl_list_open(listName.c_str()), 0);
    }
    void Define(const std::string& label, const bytes_t& data) { Define({{label, data}}); }

    // Tracked blocks made since SetUp (the archive tables included).
    int TagsLive() const { return static_cast<int>(mem_tag_count()) - static_cast<int>(tags_); }
    void MarkTags() { tags_ = mem_tag_count(); }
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
    char codes_[CHR_CODE_MAX + 1][CHR_CODE_TEXT] = {};
};
