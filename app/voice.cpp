// Voices: the channel ring, label parsing, speaker lookup, volumes and the
// per-frame step.
#include "app/voice.h"

#include "app/filectrl.h"
#include "app/mem_tag.h"
#include "app/sound_link.h"
#include "app/sys_file.h"
#include "platform/log.h"
#include "platform/window_proc.h"

#include <cstddef>
#include <cstring>

// Plays voice lines by label on a small ring of channels, each holding a sound and the file image
// it was created from. voice_play uses the current channel and cuts off what it held; only
// voice_stop, on a line in use, moves the ring on. voice_ctrl is to run each frame: it notices
// ended lines and handles the window losing or regaining activation. voice_last points at the
// channel loaded last, and voice_is_end answers from it.
voice_ch_t voice_ch[VOICE_CH_MAX];
int voice_ch_no = 0;
voice_ch_t* voice_last = nullptr;

namespace {

constexpr int SPEAKER_SPECIAL = 9;         // plays at its own speaker volume
constexpr int SPEAKER_KIND_SCALED = 180;   // from here the kind factors apply

bool voice_paused = false;

// A speaker's volume byte (+0x1c0 + index) as the system file lays it out.
int speaker_volume_of(int speaker) {
    return reinterpret_cast<const uint8_t*>(&sys_file)[offsetof(sys_file_t, speaker_volume) + speaker];
}
bool voice_active_seen = false;
bool voice_active_last = true;

// Frees a channel's sound and image. A freed channel counts as finished, so
// that voice_is_end never waits on a line that no longer exists.
void voice_ch_free(voice_ch_t& c) {
    if (c.used) {
        c.used = 0;
        CoreSound::Stop(c.sound);
        CoreSound::Release(c.sound);
        c.sound = SOUND_SLOT_NONE;
    }
    if (c.mem) mem_tag_free(c.mem);
    c.mem = nullptr;
    c.size = 0;
    c.end = 1;
}

}  // namespace

// Overwrites the channels without releasing them, so anything loaded must first go through
// voice_free_all.
void voice_init() {
    for (voice_ch_t& c : voice_ch) c = voice_ch_t{SOUND_SLOT_NONE, 0, 100.0f, 0, 0, nullptr, 0};
    voice_ch_no = 0;
    voice_last = nullptr;
    voice_paused = false;
    voice_active_seen = false;
}

int chr_code_index(const char* code) {
    if (code == nullptr) return -1;
    // Searches downward, so the highest index wins if a code stands twice. Entry 0 is never
    // matched, so callers test for a result above 0.
    for (int i = CHR_CODE_MAX; i >= 1; --i)
        if (std::strcmp(chr_code_tbl[i], code) == 0) return i;
    return -1;
}

// Finds the kind from the text at offset 4 and the speaker code behind it. "000_MJ_AB_01" gives
// VOICE_KIND_MJ and "AB", since the code starts at 7 and ends at the next underscore. Without a
// known prefix the code is read from offset 6. The label must not be null, and code must hold
// CHR_CODE_TEXT bytes.
int voice_label_kind(const char* label, char* code) {
    static const struct {
        const char* prefix;
        int kind;
        size_t codeAt;  // 0-based offset of the code name
    } kPrefixes[] = {
        {"MJ_", VOICE_KIND_MJ, 7},   {"VLS_", VOICE_KIND_VLS, 8}, {"VLH_", VOICE_KIND_VLH, 8},
        {"VLR_", VOICE_KIND_VLR, 8}, {"VLW_", VOICE_KIND_VLW, 8},
    };
    code[0] = '\0';
    const size_t len = std::strlen(label);
    int kind = VOICE_KIND_NONE;
    size_t at = 6;
    if (len > 4) {
        for (const auto& p : kPrefixes) {
            if (std::strncmp(label + 4, p.prefix, std::strlen(p.prefix)) == 0) {
                kind = p.kind;
                at = p.codeAt;
                break;
            }
        }
    }
    // Too short for a code: code stays empty, but a kind already matched is still returned.
    if (at >= len) return kind;
    int n = 0;
    for (const char* p = label + at; *p && *p != '_' && n < CHR_CODE_TEXT - 1; ++p) code[n++] = *p;
    code[n] = '\0';
    return kind;
}

void (*voice_play_hook)(const char* label);

int voice_play(const char* label) {
    // Called before any check, so the hook also gets null or unknown labels and lines that are
    // switched off.
    if (voice_play_hook) voice_play_hook(label);
    voice_ch_t& c = voice_ch[voice_ch_no];
    // 1.
    voice_ch_free(c);
    // 2.
    cls_filectrl_fileid id;
    // The channel is already free here, so even a refused line ends the one before it.
    if (label == nullptr || !cls_filectrl_label_get(label, &id)) {
        DebugPrintf("voice no id err %s", label ? label : "");
        return 0;
    }
    // 3.
    if (sys_file.voice_on == 0) return 0;
    // 4.
    char code[CHR_CODE_TEXT];
    const int kind = voice_label_kind(label, code);
    const int speaker = chr_code_index(code);
    if (speaker > 0 && sys_file.chr_voice_off[speaker] != 0) return 0;
    // 5.
    uint32_t size = 0;
    void* mem = snd_label_load(label, 1024, &size);
    if (mem == nullptr) return 0;
    c.mem = mem;
    c.size = size;
    // Set before the sound exists. If creating it fails, end is still 1 from voice_ch_free, so
    // voice_is_end does not wait.
    voice_last = &c;
    // 6.
    const SoundSlotNo sound = CoreSound::CreateFromMemory(mem, size);
    if (sound == SOUND_SLOT_NONE) {
        snd_data_fault(snd_label_source(label));
        return 0;
    }
    // 7.
    c.sound = sound;
    // Speakers matching neither case below stay at 100; their own volume byte has no effect.
    float v = 100.0f;
    c.vol = v;
    c.used = 1;
    c.playing = 1;
    c.end = 0;
    // 8.
    if (speaker > 0) {
        const int own = speaker_volume_of(speaker);
        if (speaker == SPEAKER_SPECIAL && (kind == VOICE_KIND_MJ || kind == VOICE_KIND_VLS || kind == VOICE_KIND_VLH)) {
            v = static_cast<float>(own);
        } else if (speaker >= SPEAKER_KIND_SCALED) {
            const int master = sys_file.voice_kind_volume[0];
            int f = 100;
            if (kind == VOICE_KIND_MJ || kind == 10)
                f = master * sys_file.voice_kind_volume[2] / 100;
            else if (kind == VOICE_KIND_VLS || kind == VOICE_KIND_VLR)
                f = master * sys_file.voice_kind_volume[1] / 100;
            else if (kind == VOICE_KIND_VLH || kind == VOICE_KIND_VLW)
                f = master * sys_file.voice_kind_volume[3] / 100;
            // Whole-number division drops fractions at each step. Own volume 80, master 75 and
            // kind factor 50 give f = 37, then 80 * 37 / 100 = 29.
            v = static_cast<float>(own * f / 100) * v / 100.0f;
        }
    }
    // 9.
    const float volume = static_cast<float>(sys_file.voice_volume) * v / 10.0f;
    DebugPrintf("voice play vol %f %d %s", static_cast<double>(volume), static_cast<int>(sound), label);
    CoreSound::SetVolume(sound, volume);
    CoreSound::Play(sound);
    return 1;
}

// Leaves the image in the old channel until the ring comes back to it or voice_free_all runs. If
// the line has already ended, nothing happens and the ring does not move.
void voice_stop() {
    voice_ch_t& c = voice_ch[voice_ch_no];
    if (!c.used) return;
    c.end = 1;
    c.used = 0;
    CoreSound::Stop(c.sound);
    CoreSound::Release(c.sound);
    c.sound = SOUND_SLOT_NONE;
    voice_ch_no = (voice_ch_no + 1) % VOICE_CH_MAX;
}

int voice_is_end() {
    // Before any line has been loaded there is nothing to wait for.
    if (voice_last == nullptr) return 1;
    return voice_last->end ? 1 : 0;
}

void voice_ctrl() {
    // 1. A change of the activation flag pauses or resumes every line once.
    const bool active = g_AppActive;
    // The first call only records the state, so starting up inactive is not taken for a change.
    const bool changed = sys_file.run_inactive == 0 && voice_active_seen && active != voice_active_last;
    voice_active_seen = true;
    voice_active_last = active;
    if (changed) {
        voice_paused = !active;
        for (voice_ch_t& c : voice_ch)
            if (c.used) CoreSound::Pause(c.sound);
        return;
    }
    // While paused, no line is tested for its end, so a silent one is not marked finished.
    if (voice_paused) return;
    // 2. A line that has ended is finished and its sound released.
    for (voice_ch_t& c : voice_ch) {
        if (!c.used || CoreSound::IsPlay(c.sound)) continue;
        c.end = 1;
        if (c.playing) {
            // The image stays in mem; voice_ch_free releases it when the channel is used again.
            c.used = 0;
            CoreSound::Stop(c.sound);
            CoreSound::Release(c.sound);
            c.sound = SOUND_SLOT_NONE;
        }
    }
}

// Frees images of ended lines too, which is why mem is tested apart from used. The ring position
// is kept, unlike in voice_init.
void voice_free_all() {
    for (voice_ch_t& c : voice_ch) {
        if (c.used) {
            CoreSound::Stop(c.sound);
            CoreSound::Release(c.sound);
            c.used = 0;
        }
        c.sound = SOUND_SLOT_NONE;
        if (c.mem) mem_tag_free(c.mem);
        c.mem = nullptr;
        c.size = 0;
    }
}
