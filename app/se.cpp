// Sound effects: 32 playing slots, 40 preloaded system sounds, the system
// sound table and the per-frame step (pause on deactivation, volume refresh,
// release of finished sounds).
#include "app/se.h"

#include "app/mem_tag.h"
#include "app/sound_link.h"
#include "app/sys_file.h"
#include "platform/log.h"
#include "platform/window_proc.h"

#include <cstdio>
#include <cstring>

// Plays sounds from a fixed set of slots. se_play loads an image for one play and its slot owns
// it, while preloaded images stay in se_pre and are only borrowed. se_ctrl releases sounds that
// have ended, which makes their slots free again, so a pointer returned by se_play may later stand
// for another sound. se_one and se_lp point into the same slots and are cleared by se_slot_free
// when their slot goes.
se_slot_t se_slot[SE_SLOT_MAX];
se_pre_t se_pre[SE_PRE_MAX];
se_slot_t* se_one = nullptr;
se_slot_t* se_lp = nullptr;
int se_vol_changed = 0;
char se_dir[256];

const char* const se_sys_tbl[SE_SYS_MAX] = {
    "SEID_SYS_OK",      "SEID_SYS_SEL",   "SEID_SYS_ERR",    "SEID_SYS_CANCEL", "SEID_SYS_YAZI",
    "SEID_SYS_PT_OK",   "SEID_MA_OK",     "SEID_MA_SEL",     "SEID_MA_ERR",     "SEID_MA_CANCEL",
    "SEID_MA_DON",      "SEID_MA_DONX",   "SEID_MA_DORA",    "SEID_MA_ORAS",    "SEID_MA_RITI",
    "SEID_MA_RYU",      "SEID_MA_MENUSEL", "SEID_MA_TEN",    "SEID_MA_TUMO",    "SEID_MA_TUMO2",
    "SEID_MA_YAKU",     "SEID_MA_YAKUX",  "SEID_MA_SUTETA",  "SEID_MA_TAOSU",   "SEID_MA_TUMORU",
    "SEID_MA_MENUOPEN", "SEID_MA_NAKI",   "SEID_MA_KUBARI",  "SEID_GET_A",      "SEID_GET_B",
    "SEID_GET_C",       "SEID_GET_D",
};

namespace {

bool se_paused = false;
bool se_active_seen = false;  // the first step only records the flag
bool se_active_last = true;

se_slot_t* se_slot_unused() {
    for (se_slot_t& s : se_slot)
        if (!s.used) return &s;
    return nullptr;
}

float se_volume_of(int kind) {
    const uint32_t v = (kind == SE_KIND_BGM ? sys_file.bgm_volume : sys_file.se_volume);
    // A setting of 7 gives 70.
    return static_cast<float>(v * 100 / 10);
}

// Starts a sound in a slot: used, playing, relative volume 100.
void se_slot_start(se_slot_t* s, SoundSlotNo sound, int kind, int loop) {
    s->sound = sound;
    s->vol = 100.0f;
    s->used = 1;
    s->playing = 1;
    // Set before playback starts, so the sound does not begin at another volume.
    CoreSound::SetVolume(sound, se_volume_of(kind));
    if (loop)
        CoreSound::LoopPlay(sound, 0);
    else
        CoreSound::Play(sound);
}

// se_play_mem: false when the platform made no sound of the image.
bool se_play_image(const void* image, uint32_t size) {
    se_slot_t* s = se_slot_unused();
    // No free slot or no image counts as success: false is kept for an image the platform rejects,
    // which se_sys_play reports as a data fault.
    if (s == nullptr || image == nullptr) return true;
    const SoundSlotNo sound = CoreSound::CreateFromMemory(image, size);
    if (sound == SOUND_SLOT_NONE) return false;
    // The image belongs to the caller; a null mem keeps se_slot_free from freeing it.
    s->mem = nullptr;
    s->size = 0;
    se_slot_start(s, sound, SE_KIND_SE, 0);
    return true;
}

}  // namespace

void se_init() {
    se_vol_changed = 0;
    se_dir[0] = '\0';
    // Slots are overwritten, not released, so sounds still playing have to go through se_free_all
    // first.
    for (se_slot_t& s : se_slot) s = se_slot_t{SOUND_SLOT_NONE, 0, 100.0f, 0, nullptr, 0};
    for (se_pre_t& p : se_pre) p = se_pre_t{0, nullptr, 0, 0};
    se_one = nullptr;
    se_lp = nullptr;
    se_paused = false;
    se_active_seen = false;
}

void se_dir_set(const char* dir) { std::snprintf(se_dir, sizeof se_dir, "%s", dir ? dir : ""); }

void se_sys_preload() {
    // Numbers not listed, such as 0 and 2, are loaded by se_play each time they are played.
    static const int kPreloaded[] = {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17, 18, 19, 20, 21, 22, 24, 25, 27};
    for (int no : kPreloaded) se_preload(no, se_sys_tbl[no]);
}

void se_preload(int no, const char* label) {
    se_pre_t* entry = nullptr;
    for (se_pre_t& p : se_pre)
        if (!p.used) {
            entry = &p;
            break;
        }
    if (entry == nullptr) return;
    uint32_t size = 0;
    void* mem = snd_label_load(label, 1024, &size);
    // A failed load still takes the entry, with a null image: se_sys_play then finds it and stays
    // silent instead of trying the load at every play.
    if (mem == nullptr) size = 0;
    *entry = se_pre_t{no, mem, size, 1};
}

void se_sys_play(int no) {
    // The hover sound of a hotspot may be -1 ("none"): numbers outside the
    // table play nothing.
    if (no < 0 || no >= SE_SYS_MAX) return;
    if (sys_file.se_on == 0) return;
    for (const se_pre_t& p : se_pre) {
        if (p.used && p.no == no) {
            if (!se_play_image(p.mem, p.size) && p.mem)
                snd_data_fault(snd_label_source(se_sys_tbl[no]));
            return;
        }
    }
    se_play(se_sys_tbl[no], 0, SE_KIND_SE);
}

void se_play_mem(const void* image, uint32_t size) { se_play_image(image, size); }

se_slot_t* se_play(const char* label, int loop, int kind) {
    const uint32_t on = (kind == SE_KIND_BGM ? sys_file.bgm_on : sys_file.se_on);
    if (on == 0) return nullptr;
    // Looked for before the load, so nothing is read when all slots are busy.
    se_slot_t* s = se_slot_unused();
    if (s == nullptr) return nullptr;
    uint32_t size = 0;
    void* mem = snd_label_load(label, 0, &size);
    if (mem == nullptr) return nullptr;
    const SoundSlotNo sound = CoreSound::CreateFromMemory(mem, size);
    if (sound == SOUND_SLOT_NONE) {
        snd_data_fault(snd_label_source(label));
        // The slot is not marked used until se_slot_start, so se_slot_free would pass it by and
        // the image has to be freed here.
        mem_tag_free(mem);
        return nullptr;
    }
    s->mem = mem;
    s->size = size;
    se_slot_start(s, sound, kind, loop);
    return s;
}

void se_play_one(const char* label) {
    // Frees the slot of the previous sound first, so the new one can take it even when all others
    // are busy. If se_play fails, se_one becomes null.
    se_slot_free(se_one);
    se_one = se_play(label, 0, SE_KIND_SE);
}

void se_one_stop() {
    se_slot_free(se_one);
    se_one = nullptr;
}

void se_lp_on(const char* label) {
    se_slot_free(se_lp);
    // The kind makes the loop follow the music switch and start at the music volume, not those of
    // the effects.
    se_lp = se_play(label, 1, SE_KIND_BGM);
}

void se_lp_off() {
    se_slot_free(se_lp);
    se_lp = nullptr;
}

void se_slot_free(se_slot_t* s) {
    // Makes a null pointer or a second call for the same slot harmless.
    if (s == nullptr || !s->used) return;
    s->used = 0;
    CoreSound::Stop(s->sound);
    CoreSound::Release(s->sound);
    s->sound = SOUND_SLOT_NONE;
    s->playing = 0;
    if (s->mem) mem_tag_free(s->mem);
    s->mem = nullptr;
    s->size = 0;
    // A pointer left behind would let the next se_play_one or se_lp_on stop whatever sound had
    // taken the slot since.
    if (se_one == s) se_one = nullptr;
    if (se_lp == s) se_lp = nullptr;
}

void se_free_all() {
    for (se_slot_t& s : se_slot)
        if (s.used) se_slot_free(&s);
}

void se_ctrl() {
    // 1. A change of the activation flag pauses or resumes every sound once.
    const bool active = g_AppActive;
    bool changed = false;
    // With run_inactive set, a change is ignored but se_active_last still follows it, so it is not
    // made up for later.
    if (sys_file.run_inactive == 0 && se_active_seen && active != se_active_last) {
        changed = true;
        se_paused = !active;
    }
    se_active_seen = true;
    se_active_last = active;

    // 2. Every sound: pause toggle on a change; otherwise volume and end.
    for (se_slot_t& s : se_slot) {
        if (!s.used) continue;
        if (changed) {
            // Pause toggles, so it must be called once per change; a call every frame would keep
            // flipping the sound.
            CoreSound::Pause(s.sound);
            continue;
        }
        // Skips the end test too, so a sound that is only paused is not taken for finished and
        // released.
        if (se_paused) continue;
        if (se_vol_changed) CoreSound::SetVolume(s.sound, static_cast<float>(sys_file.se_volume) * s.vol / 10.0f);
        if (!CoreSound::IsPlay(s.sound) && s.playing) se_slot_free(&s);
    }
    // 3.
    se_vol_changed = 0;
}
