// Voices on the real sound slots: label parsing, speakers, mutes, volumes,
// the channel ring and the end of a line.
#include "app/voice.h"

#include "sound_app_fixture.h"

#include <cstddef>
#include <cstring>

namespace {

// Speaker volumes as the system file lays them out: +0x1c0 + speaker index.
void set_speaker_volume(int speaker, uint8_t v) {
    reinterpret_cast<uint8_t*>(&sys_file)[offsetof(sys_file_t, speaker_volume) + speaker] = v;
}

struct VoiceTest : SoundAppFixture {
    void SetUp() override {
        SoundAppFixture::SetUp();
        voice_init();
        std::memset(chr_code_tbl, 0, sizeof chr_code_tbl);
        std::strcpy(chr_code_tbl[3], "AKI");
        std::strcpy(chr_code_tbl[9], "NINE");
        std::strcpy(chr_code_tbl[200], "KAZU");
        std::strcpy(chr_code_tbl[201], "KAZU");  // the higher index wins
        for (int i = 1; i <= CHR_CODE_MAX; ++i) {
            set_speaker_volume(i, 100);
            sys_file.chr_voice_off[i] = 0;
        }
        const uint8_t kinds[4] = {100, 91, 90, 92};
        for (int i = 0; i < 4; ++i) sys_file.voice_kind_volume[i] = kinds[i];
    }
    void TearDown() override {
        voice_free_all();
        SoundAppFixture::TearDown();
    }
};

TEST_F(VoiceTest, LabelsGiveKindAndCodeName) {
    struct Case {
        const char* label;
        int kind;
        const char* code;
    } cases[] = {
        {"VID_MJ_AKI_001", VOICE_KIND_MJ, "AKI"},
        {"VID_VLS_KAZU_A_012", VOICE_KIND_VLS, "KAZU"},
        {"VID_VLH_AKI_B_001", VOICE_KIND_VLH, "AKI"},
        {"VID_VLR_AKI_A_001", VOICE_KIND_VLR, "AKI"},
        {"VID_VLW_AKI_B_001", VOICE_KIND_VLW, "AKI"},
        {"VID_MJ_SYS_01_002", VOICE_KIND_MJ, "SYS"},
        {"VID_XXAKI_001", VOICE_KIND_NONE, "AKI"},  // unknown prefix: from character 7
        {"VID_MJ_ABCDEFGHIJKLMNOPQRST_1", VOICE_KIND_MJ, "ABCDEFGHIJKLMNOP"},
        {"VID_", VOICE_KIND_NONE, ""},
        {"VID_MJ_", VOICE_KIND_MJ, ""},
    };
    for (const Case& c : cases) {
        char code[CHR_CODE_TEXT];
        EXPECT_EQ(voice_label_kind(c.label, code), c.kind) << c.label;
        EXPECT_STREQ(code, c.code) << c.label;
    }
    EXPECT_EQ(chr_code_index("AKI"), 3);
    EXPECT_EQ(chr_code_index("KAZU"), 201);
    EXPECT_EQ(chr_code_index("NOBODY"), -1);
}

TEST_F(VoiceTest, VolumesBySpeakerAndKind) {
    Start(false);  // buffer way: the volume reads back from the buffer
    sys_file.voice_volume = 8;
    set_speaker_volume(9, 103);  // what start-up writes for speaker 9
    set_speaker_volume(201, 50);
    struct Case {
        const char* label;
        float volume;  // 0..100
    } cases[] = {
        {"VID_MJ_AKI_001", 80.0f},               // speakers below 180 play at v = 100
        {"VID_MJ_UNKNOWN_001", 80.0f},           // unknown speaker: full
        {"VID_VLS_NINE_A_001", 8 * 103 / 10.0f},  // speaker 9: its own byte (above 100: full level)
        {"VID_VLR_NINE_A_001", 80.0f},           // kind 11 is not one of speaker 9's kinds
        {"VID_MJ_KAZU_001", 8 * (50 * 90 / 100) / 10.0f},
        {"VID_VLS_KAZU_A_001", 8 * (50 * 91 / 100) / 10.0f},
        {"VID_VLW_KAZU_B_001", 8 * (50 * 92 / 100) / 10.0f},
        {"VID_XXKAZU_001", 8 * 50 / 10.0f},      // no kind: factor 100
    };
    for (const Case& c : cases) {
        Define(c.label, Tone(4410));
        ASSERT_EQ(voice_play(c.label), 1) << c.label;
        EXPECT_EQ(VolumeOf(voice_last->sound), CoreSound::VolumeToAttenuation(c.volume)) << c.label;
    }
}

TEST_F(VoiceTest, MutedSpeakerAndSwitchLeaveTheLineFinished) {
    Start();
    Define("VID_MJ_AKI_001", Tone(4410));
    EXPECT_EQ(voice_is_end(), 1);
    sys_file.chr_voice_off[3] = 1;
    EXPECT_EQ(voice_play("VID_MJ_AKI_001"), 0);
    EXPECT_EQ(voice_is_end(), 1);
    sys_file.chr_voice_off[3] = 0;
    sys_file.voice_on = 0;
    EXPECT_EQ(voice_play("VID_MJ_AKI_001"), 0);
    EXPECT_EQ(voice_is_end(), 1);
    EXPECT_EQ(SlotsInUse(), 0);
}

TEST_F(VoiceTest, AnInterruptedLineThatIsNotReplacedCountsAsFinished) {
    Start();
    Define("VID_MJ_AKI_001", Tone(44100));
    ASSERT_EQ(voice_play("VID_MJ_AKI_001"), 1);
    EXPECT_EQ(voice_is_end(), 0);
    // The next line does not exist: the cut line must not be waited on forever.
    struct Case {
        const char* what;
        void (*arrange)();
        const char* label;
    } cases[] = {
        {"missing label", [] {}, "VID_MJ_AKI_999"},
        {"voices off", [] { sys_file.voice_on = 0; }, "VID_MJ_AKI_001"},
        {"speaker muted", [] { sys_file.chr_voice_off[3] = 1; }, "VID_MJ_AKI_001"},
    };
    for (const Case& c : cases) {
        sys_file.voice_on = 1;
        sys_file.chr_voice_off[3] = 0;
        ASSERT_EQ(voice_play("VID_MJ_AKI_001"), 1) << c.what;
        c.arrange();
        EXPECT_EQ(voice_play(c.label), 0) << c.what;
        for (int frame = 0; frame < 3; ++frame) voice_ctrl();
        EXPECT_EQ(voice_is_end(), 1) << c.what;
        EXPECT_EQ(SlotsInUse(), 0) << c.what;
    }
    // An image the sound slots refuse leaves the line finished as well.
    sys_file.voice_on = 1;
    sys_file.chr_voice_off[3] = 0;
    ASSERT_EQ(voice_play("VID_MJ_AKI_001"), 1);
    Define("VID_MJ_AKI_002", {'j', 'u', 'n', 'k'});
    EXPECT_EQ(voice_play("VID_MJ_AKI_002"), 0);
    EXPECT_EQ(voice_is_end(), 1);
}

TEST_F(VoiceTest, RingCutAndEndOfALine) {
    Start();
    Define("VID_MJ_AKI_001", Tone(4410));
    MarkTags();
    ASSERT_EQ(voice_play("VID_MJ_AKI_001"), 1);
    EXPECT_EQ(voice_last, &voice_ch[0]);
    // A new line cuts the previous one on the same channel.
    ASSERT_EQ(voice_play("VID_MJ_AKI_001"), 1);
    EXPECT_EQ(voice_last, &voice_ch[0]);
    EXPECT_EQ(SlotsInUse(), 1);
    EXPECT_EQ(TagsLive(), 1);
    // voice_stop moves on to the next channel; the image stays until reused.
    voice_stop();
    EXPECT_EQ(voice_ch_no, 1);
    EXPECT_EQ(voice_is_end(), 1);
    EXPECT_EQ(TagsLive(), 1);
    ASSERT_EQ(voice_play("VID_MJ_AKI_001"), 1);
    EXPECT_EQ(voice_last, &voice_ch[1]);
    EXPECT_EQ(voice_is_end(), 0);
    // Played to its end: the step finishes and releases it.
    voice_ctrl();
    EXPECT_EQ(voice_is_end(), 0);
    shim_dsound::advance(5000);
    voice_ctrl();
    EXPECT_EQ(voice_is_end(), 1);
    EXPECT_EQ(voice_ch[1].used, 0);
    EXPECT_EQ(SlotsInUse(), 0);
    voice_free_all();
    EXPECT_EQ(TagsLive(), 0);
}

TEST_F(VoiceTest, DeactivationPausesTheLine) {
    Start();
    Define("VID_MJ_AKI_001", Tone(4410));
    ASSERT_EQ(voice_play("VID_MJ_AKI_001"), 1);
    voice_ctrl();
    g_AppActive = false;
    voice_ctrl();
    shim_dsound::advance(5000);
    voice_ctrl();
    EXPECT_EQ(voice_is_end(), 0);  // paused, not ended
    g_AppActive = true;
    voice_ctrl();
    shim_dsound::advance(5000);
    voice_ctrl();
    EXPECT_EQ(voice_is_end(), 1);
}

}  // namespace
