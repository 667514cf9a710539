// Sound effects on the real sound slots.
#include "app/se.h"

#include "sound_app_fixture.h"

namespace {

struct SeTest : SoundAppFixture {
    void SetUp() override {
        SoundAppFixture::SetUp();
        se_init();
    }
    void TearDown() override {
        se_free_all();
        for (se_pre_t& p : se_pre)
            if (p.mem) mem_tag_free(p.mem);
        SoundAppFixture::TearDown();
    }
    static int Used() {
        int n = 0;
        for (const se_slot_t& s : se_slot) n += s.used;
        return n;
    }
};

TEST_F(SeTest, ThirtyThirdSoundIsRefusedAndEndedSoundsAreReleased) {
    Start();
    Define({{"SEID_LONG", Tone(44100)}, {"SEID_SHORT", Tone(441)}});
    MarkTags();
    for (int i = 0; i < 31; ++i) ASSERT_NE(se_play("SEID_LONG", 0, SE_KIND_SE), nullptr) << i;
    se_slot_t* shortOne = se_play("SEID_SHORT", 0, SE_KIND_SE);
    ASSERT_NE(shortOne, nullptr);
    EXPECT_EQ(se_play("SEID_LONG", 0, SE_KIND_SE), nullptr);
    EXPECT_EQ(Used(), 32);
    EXPECT_EQ(TagsLive(), 32);  // each slot owns its image
    // The short one ends; the next step releases it and its image.
    shim_dsound::advance(1000);
    se_ctrl();
    EXPECT_EQ(Used(), 31);
    EXPECT_EQ(shortOne->used, 0);
    EXPECT_EQ(shortOne->sound, SOUND_SLOT_NONE);
    EXPECT_EQ(TagsLive(), 31);
    EXPECT_EQ(SlotsInUse(), 31);
    EXPECT_NE(se_play("SEID_LONG", 0, SE_KIND_SE), nullptr);
    se_free_all();
    EXPECT_EQ(TagsLive(), 0);
    EXPECT_EQ(SlotsInUse(), 0);
}

TEST_F(SeTest, SwitchesRefuseNewSoundsButStopNone) {
    Start();
    Define("SEID_A", Tone(44100));
    se_slot_t* playing = se_play("SEID_A", 0, SE_KIND_SE);
    ASSERT_NE(playing, nullptr);
    sys_file.se_on = 0;
    EXPECT_EQ(se_play("SEID_A", 0, SE_KIND_SE), nullptr);
    EXPECT_TRUE(CoreSound::IsPlay(playing->sound));
    // Kind 2 follows the BGM switch instead.
    se_slot_t* event = se_play("SEID_A", 1, SE_KIND_BGM);
    ASSERT_NE(event, nullptr);
    sys_file.bgm_on = 0;
    EXPECT_EQ(se_play("SEID_A", 1, SE_KIND_BGM), nullptr);
    sys_file.se_on = 1;
    EXPECT_NE(se_play("SEID_A", 0, SE_KIND_SE), nullptr);
    // A missing label plays nothing and keeps nothing.
    const int before = TagsLive();
    EXPECT_EQ(se_play("SEID_NONE", 0, SE_KIND_SE), nullptr);
    EXPECT_EQ(TagsLive(), before);
}

TEST_F(SeTest, DeactivationPausesEverySoundOnceAndReactivationResumes) {
    Start();
    Define("SEID_A", Tone(44100));
    se_slot_t* a = se_play("SEID_A", 0, SE_KIND_SE);
    se_slot_t* b = se_play("SEID_A", 1, SE_KIND_SE);
    ASSERT_TRUE(a && b);
    se_ctrl();  // the first step only notes the flag
    g_AppActive = false;
    se_ctrl();
    EXPECT_FALSE(CoreSound::IsPlay(a->sound));
    EXPECT_FALSE(CoreSound::IsPlay(b->sound));
    se_ctrl();  // still inactive: no second toggle, and paused sounds are not released
    EXPECT_EQ(Used(), 2);
    EXPECT_FALSE(CoreSound::IsPlay(a->sound));
    g_AppActive = true;
    se_ctrl();
    EXPECT_TRUE(CoreSound::IsPlay(a->sound));
    EXPECT_TRUE(CoreSound::IsPlay(b->sound));

    // With the keep-running switch nothing pauses.
    sys_file.run_inactive = 1;
    g_AppActive = false;
    se_ctrl();
    EXPECT_TRUE(CoreSound::IsPlay(a->sound));
}

TEST_F(SeTest, SystemSoundsPreloadedOrByLabel) {
    Start(false);  // buffer way, so the volume can be read back
    // Number 1 is preloaded; number 0 is loaded when played.
    Define({{"SEID_SYS_SEL", Tone(4410)}, {"SEID_SYS_OK", Tone(4410)}});
    MarkTags();
    se_sys_preload();
    int preloaded = 0;
    for (const se_pre_t& p : se_pre) preloaded += p.used;
    EXPECT_EQ(preloaded, 21);
    EXPECT_EQ(TagsLive(), 1);  // only the label that exists holds a block
    sys_file.se_volume = 5;
    se_sys_play(1);
    ASSERT_EQ(Used(), 1);
    EXPECT_EQ(se_slot[0].mem, nullptr);  // plays from the preloaded image
    EXPECT_EQ(VolumeOf(se_slot[0].sound), CoreSound::VolumeToAttenuation(50.0f));
    se_sys_play(0);
    EXPECT_EQ(Used(), 2);
    EXPECT_NE(se_slot[1].mem, nullptr);
    // Numbers outside the table, and preloaded labels that do not exist, play nothing.
    se_sys_play(-1);
    se_sys_play(32);
    se_sys_play(3);
    EXPECT_EQ(Used(), 2);
    // A volume change reaches playing sounds on the next step.
    sys_file.se_volume = 9;
    se_vol_changed = 1;
    se_ctrl();
    EXPECT_EQ(VolumeOf(se_slot[0].sound), CoreSound::VolumeToAttenuation(90.0f));
    EXPECT_EQ(se_vol_changed, 0);
}

TEST_F(SeTest, RememberedOneShotAndLoopingSounds) {
    Start();
    Define("SEID_A", Tone(44100));
    se_play_one("SEID_A");
    se_slot_t* first = se_one;
    ASSERT_NE(first, nullptr);
    se_play_one("SEID_A");
    EXPECT_EQ(Used(), 1);  // the earlier one-shot was released
    se_lp_on("SEID_A");
    ASSERT_NE(se_lp, nullptr);
    EXPECT_EQ(Used(), 2);
    se_one_stop();
    EXPECT_EQ(se_one, nullptr);
    se_lp_off();
    EXPECT_EQ(se_lp, nullptr);
    EXPECT_EQ(Used(), 0);
    EXPECT_EQ(SlotsInUse(), 0);
}

}  // namespace
