// Music on the real sound slots: starting by name and number, the BGM
// switch, fades (checked on what the disk driver wrote) and pausing.
#include "app/bgm.h"

#include "sound_app_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t FRAME = 735;  // output frames per game frame at 60 frames a second

struct BgmTest : SoundAppFixture {
    void SetUp() override {
        SoundAppFixture::SetUp();
        // A constant-level piece: a 441 Hz tone, two seconds.
        const bytes_t ogg = ogg_vorbis_write(pcm_tone(44100, 2, 441.0, 88200, 16000));
        for (const char* name : {"tav_title.ogg", "tav_menu1.ogg"}) dir->write(std::string("bgm/") + name, ogg);
        bgm_init();
        bgm_dir_set("bgm");
    }
    void TearDown() override {
        bgm_free_all();
        SoundAppFixture::TearDown();
    }
};

TEST_F(BgmTest, FadeOutReachesSilenceAfterTwoSecondsAndStopsOnTheNextFrame) {
    DiskAudio disk;
    Start();
    bgmset("tav_title.ogg", 0);
    ASSERT_NE(bgm_sound, SOUND_SLOT_NONE);
    const SoundSlotNo slot = bgm_sound;
    shim_dsound::advance(FRAME * 10);
    bgm_fadeout();
    std::vector<bool> stoppedAt(130, false);
    for (int frame = 1; frame <= 125; ++frame) {
        bgm_ctrl();
        stoppedAt[frame] = !g_SoundSlots[slot].inUse;
        shim_dsound::advance(FRAME);
    }
    GameSound::Release();
    EXPECT_FALSE(stoppedAt[120]);
    EXPECT_TRUE(stoppedAt[121]);
    EXPECT_EQ(bgm_name[0], '\0');
    EXPECT_EQ(bgm_ch_no, 1);

    std::vector<int16_t> out = disk.Read();
    ASSERT_GE(out.size(), size_t(FRAME * 135 * 2));
    const double full = rms_left(out, FRAME * 2, FRAME * 10);
    EXPECT_NEAR(full, 16000 / std::sqrt(2.0), 200);
    // Game frame k plays at the fade level (120 - k) / 120 of full volume.
    for (int k : {1, 30, 60, 90, 110, 119}) {
        const size_t from = FRAME * (10 + k - 1);
        const double level = rms_left(out, from, from + FRAME) / full;
        const double expect = std::pow(10.0, CoreSound::VolumeToAttenuation(100.0f * (120 - k) / 120) / 2000.0);
        EXPECT_NEAR(level, expect, 0.02 + expect * 0.05) << "frame " << k;
    }
    // From frame 120 on: silence.
    EXPECT_EQ(peak(out, FRAME * (10 + 119), FRAME * 135), 0);
}

TEST_F(BgmTest, StartingByNumberAndByNameAndTheSwitch) {
    Start();
    bgm_play_no(0);
    ASSERT_NE(bgm_sound, SOUND_SLOT_NONE);
    EXPECT_EQ(bgm_chk_name("tav_title.ogg"), 1);
    EXPECT_EQ(bgm_chk_name("TAV_TITLE.OGG"), 0);
    const SoundSlotNo first = bgm_sound;
    shim_dsound::advance(1000);
    // The same number again does nothing; by name it restarts.
    bgm_play_no(0);
    EXPECT_EQ(bgm_sound, first);
    EXPECT_EQ(g_SoundSlots[first].decoder->GetPosition(), 1000u);
    bgmset("tav_title.ogg", 0);
    EXPECT_EQ(SlotsInUse(), 1);
    EXPECT_EQ(g_SoundSlots[bgm_sound].decoder->GetPosition(), 0u);
    // Numbers 19 and above play nothing; a missing file plays nothing.
    bgm_play_no(19);
    bgm_play_no(-1);
    EXPECT_STREQ(bgm_name, "tav_title.ogg");
    bgm_play_no(1);
    EXPECT_EQ(SlotsInUse(), 0);
    EXPECT_STREQ(bgm_last_name, "tav_chrsel.ogg");

    // With BGM off nothing plays but the name is kept; replay after switching on plays it.
    bgm_stop();
    sys_file.bgm_on = 0;
    bgmset("tav_menu1.ogg", 0);
    EXPECT_EQ(SlotsInUse(), 0);
    sys_file.bgm_on = 1;
    bgm_replay();
    EXPECT_EQ(SlotsInUse(), 1);
    EXPECT_TRUE(CoreSound::IsPlay(bgm_sound));
    EXPECT_EQ(bgm_chk_name("tav_menu1.ogg"), 1);
    bgm_stop();
    EXPECT_EQ(bgm_chk_name("tav_menu1.ogg"), 0);
    EXPECT_EQ(SlotsInUse(), 0);
}

TEST_F(BgmTest, FadeInAndFadeOutKeepEndInTheDoneMode) {
    Start();
    bgm_fadein();  // no music: nothing
    bgmset("tav_title.ogg", 0);
    bgm_fadeout_keep();
    for (int frame = 0; frame < 90; ++frame) bgm_ctrl();  // 1440 units
    EXPECT_EQ(bgm_last->fade_mode, BGM_FADE_OUT_KEEP);
    bgm_ctrl();
    EXPECT_EQ(bgm_last->fade_mode, BGM_FADE_DONE);
    EXPECT_TRUE(CoreSound::IsPlay(bgm_sound));  // still playing, silently
    bgm_fadein();
    EXPECT_EQ(bgm_last->fade_start, 100.0f);
    for (int frame = 0; frame < 121; ++frame) bgm_ctrl();
    EXPECT_EQ(bgm_last->fade_mode, BGM_FADE_DONE);
}

TEST_F(BgmTest, DeactivationPausesTheMusic) {
    Start();
    bgmset("tav_title.ogg", 0);
    bgm_ctrl();
    g_AppActive = false;
    bgm_ctrl();
    EXPECT_FALSE(CoreSound::IsPlay(bgm_sound));
    shim_dsound::advance(500);
    g_AppActive = true;
    bgm_ctrl();
    EXPECT_TRUE(CoreSound::IsPlay(bgm_sound));
    EXPECT_EQ(g_SoundSlots[bgm_sound].decoder->GetPosition(), 0u);
}

}  // namespace
