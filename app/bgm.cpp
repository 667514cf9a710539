// Background music: the channel ring, starting by name or number, fades and
// the per-frame step.
#include "app/bgm.h"

#include "app/sound_link.h"
#include "app/sys_file.h"
#include "platform/log.h"
#include "platform/window_proc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

// Plays one piece of music at a time on a ring of channels. bgmset loads and starts a piece on
// channel bgm_ch_no and points bgm_last at it; the fade calls just store a request there, and
// bgm_ctrl, stepped once per frame, turns it into volume changes. bgm_stop releases the piece and
// moves the ring on. bgm_name is emptied by a stop, which blocks fades, while bgm_last_name
// survives so that bgm_replay can start the piece again.
bgm_ch_t bgm_ch[BGM_CH_MAX];
int bgm_ch_no = 0;
bgm_ch_t* bgm_last = nullptr;
SoundSlotNo bgm_sound = SOUND_SLOT_NONE;
char bgm_name[BGM_NAME_MAX];
char bgm_last_name[BGM_NAME_MAX];
char bgm_dir[BGM_NAME_MAX];
int bgm_vol_changed = 0;

const char* const bgm_tbl[BGM_TBL_MAX] = {
    "tav_title.ogg",   "tav_chrsel.ogg", "tav_btl_1.ogg",   "tav_btl_2.ogg",   "tav_btl_3.ogg",
    "tav_btl_4.ogg",   "tav_btl_5.ogg",  "tav_btl_6.ogg",   "tav_btl_p4.ogg",  "tav_cgview.ogg",
    "tav_ending.ogg",  "tav_menu1.ogg",  "tav_menu2.ogg",   "tav_title2.ogg",  "tav_cgview2.ogg",
    "tav_ending2.ogg", "tav_btl_21.ogg", "tav_btl_22.ogg",  "tav_btl_23.ogg",
};

namespace {

bool bgm_paused = false;
bool bgm_active_seen = false;
bool bgm_active_last = true;

// A null name becomes an empty one and a long name is cut to fit, so the stored names are
// terminated in either case.
void copy_name(char* to, const char* from) { std::snprintf(to, BGM_NAME_MAX, "%s", from ? from : ""); }

float bgm_volume() { return static_cast<float>(sys_file.bgm_volume); }

// Ignored without a current piece. Length and mode are stored together with a zeroed clock, so a
// new request replaces a running fade.
void bgm_fade_start(int len, int mode) {
    if (bgm_name[0] == '\0' || bgm_last == nullptr) return;
    bgm_last->fade_start = bgm_last->vol;
    bgm_last->fade_time = 0;
    bgm_last->fade_len = len;
    bgm_last->fade_mode = mode;
}

}  // namespace

// Forgets sound slots without releasing them, so playing pieces should go through bgm_free_all
// first. With bgm_active_seen false, the first bgm_ctrl merely records the activation flag and
// cannot mistake it for a change.
void bgm_init() {
    for (bgm_ch_t& c : bgm_ch) {
        std::memset(&c, 0, sizeof c);
        c.sound = SOUND_SLOT_NONE;
        c.vol = 100.0f;
    }
    bgm_ch_no = 0;
    bgm_last = nullptr;
    bgm_sound = SOUND_SLOT_NONE;
    bgm_name[0] = '\0';
    bgm_last_name[0] = '\0';
    bgm_dir[0] = '\0';
    bgm_vol_changed = 0;
    bgm_paused = false;
    bgm_active_seen = false;
}

void bgm_dir_set(const char* dir) { copy_name(bgm_dir, dir); }

void bgmset(const char* name, int once) {
    bgm_ch_t& c = bgm_ch[bgm_ch_no];
    // 1. The current channel's piece stops.
    if (c.playing) {
        CoreSound::Stop(c.sound);
        CoreSound::Release(c.sound);
        bgm_name[0] = '\0';
        c.sound = SOUND_SLOT_NONE;
    }
    // 2. The name is remembered even with BGM off.
    copy_name(bgm_name, name);
    // With BGM off the function ends after these copies, and bgm_replay can start the piece once
    // it is on again.
    copy_name(bgm_last_name, name);
    copy_name(c.name, name);
    // 3.
    if (sys_file.bgm_on == 0) return;
    // Twice the name size is an exact fit for the longest directory, the separator, the longest
    // name and the terminator.
    char path[BGM_NAME_MAX * 2];
    if (bgm_dir[0] != '\0')
        std::snprintf(path, sizeof path, "%s\\%s", bgm_dir, c.name);
    else
        std::snprintf(path, sizeof path, "%s", c.name);
    const SoundSlotNo sound = CoreSound::CreateFromFile(path);
    DebugPrintf("###bgmset %d %s", static_cast<int>(sound), path);
    if (sound == SOUND_SLOT_NONE) {
        std::string shown = path;
        std::replace(shown.begin(), shown.end(), '\\', '/');
        snd_data_fault(shown);
        return;
    }
    c.sound = sound;
    c.vol = 100.0f;
    c.playing = 1;
    bgm_last = &c;
    bgm_sound = sound;
    c.fade_start = 100.0f;
    c.fade_time = 0;
    // A zero length cancels any fade left on the channel, since bgm_ctrl skips such channels.
    c.fade_len = 0;
    c.fade_mode = BGM_FADE_NONE;
    // The setting counts in tenths: 7 gives 70.
    CoreSound::SetVolume(sound, static_cast<float>(sys_file.bgm_volume * 100 / 10));
    if (once)
        CoreSound::Play(sound);
    else
        CoreSound::LoopPlay(sound, 0);
}

void bgm_play_no(int no) {
    if (no < 0 || no >= BGM_TBL_MAX) return;
    // Asking for the piece already current leaves it running instead of starting it over.
    if (bgm_chk_name(bgm_tbl[no])) return;
    bgmset(bgm_tbl[no], 0);
}

int bgm_chk_name(const char* name) {
    if (bgm_last == nullptr || name == nullptr) return 0;
    return std::strcmp(bgm_last->name, name) == 0 ? 1 : 0;
}

// bgm_name is cleared even when nothing plays, so later fade requests do nothing. Because bgm_last
// becomes null, bgm_play_no can start the same piece again.
void bgm_stop() {
    bgm_name[0] = '\0';
    bgm_ch_t& c = bgm_ch[bgm_ch_no];
    if (!c.playing) return;
    bgm_sound = SOUND_SLOT_NONE;
    CoreSound::Stop(c.sound);
    CoreSound::Release(c.sound);
    c.sound = SOUND_SLOT_NONE;
    c.playing = 0;
    bgm_last = nullptr;
    bgm_ch_no = (bgm_ch_no + 1) % BGM_CH_MAX;
}

// Fades need a started piece and bgmset resets the fade fields, so a fade in has to be requested
// after bgmset.
void bgm_fadein() { bgm_fade_start(BGM_FADEIN_TIME, BGM_FADE_IN); }
void bgm_fadeout_keep() { bgm_fade_start(BGM_FADEOUT_KEEP_TIME, BGM_FADE_OUT_KEEP); }
void bgm_fadeout() { bgm_fade_start(BGM_FADEOUT_TIME, BGM_FADE_OUT_STOP); }

void bgm_replay() {
    if (bgm_last_name[0] == '\0') return;
    // A local copy is needed because bgmset writes bgm_last_name from its argument, and copying a
    // buffer onto itself with snprintf is undefined.
    char name[BGM_NAME_MAX];
    copy_name(name, bgm_last_name);
    bgmset(name, 0);
}

void bgm_free_all() {
    for (bgm_ch_t& c : bgm_ch) {
        if (!c.playing) continue;
        CoreSound::Stop(c.sound);
        CoreSound::Release(c.sound);
        c.sound = SOUND_SLOT_NONE;
        c.playing = 0;
    }
    bgm_sound = SOUND_SLOT_NONE;
    bgm_name[0] = '\0';
    bgm_last = nullptr;
}

void bgm_ctrl() {
    // 1. A change of the activation flag pauses or resumes every piece once.
    const bool active = g_AppActive;
    // The flag is recorded in each call, but it counts as a change only when the game is not set
    // to run while inactive.
    const bool changed = sys_file.run_inactive == 0 && bgm_active_seen && active != bgm_active_last;
    bgm_active_seen = true;
    bgm_active_last = active;
    if (changed) {
        // The same Pause call serves both directions, so it is made once per change. Until the
        // resume the fade branch is skipped and fade clocks stand still.
        bgm_paused = !active;
        for (bgm_ch_t& c : bgm_ch)
            if (c.playing) CoreSound::Pause(c.sound);
    } else if (!bgm_paused) {
        // 2. Volume changes and fades.
        for (bgm_ch_t& c : bgm_ch) {
            if (!c.playing) continue;
            // Setting 8 with vol 100 gives 80. A running fade sets its own value further down in
            // the same pass, so it wins over this one.
            if (bgm_vol_changed) CoreSound::SetVolume(c.sound, bgm_volume() * c.vol / 10.0f);
            if (c.fade_len <= 0) continue;
            // Tested before the clock moves, so the final volume is set in one call and the fade
            // finishes in the next. With length 32 and ticks of 16, the second call reaches 32 and
            // the third ends it.
            const bool ended = c.fade_time >= c.fade_len;
            c.fade_time += snd_logic_tick();
            if (c.fade_time > c.fade_len) c.fade_time = c.fade_len;
            const float t = static_cast<float>(c.fade_time);
            const float len = static_cast<float>(c.fade_len);
            switch (c.fade_mode) {
            case BGM_FADE_IN:
                // Rises from silence: halfway, with fade_start 100 and setting 8, the volume is
                // 40.
                CoreSound::SetVolume(c.sound, t * c.fade_start / len * bgm_volume() / 10.0f);
                if (ended) c.fade_mode = BGM_FADE_DONE;
                break;
            case BGM_FADE_OUT_KEEP:
                // Falls to silence: a quarter of the way, the same numbers give 60. The piece goes
                // on playing unheard, so its slot stays in use.
                CoreSound::SetVolume(c.sound, (len - t) * c.fade_start / len * bgm_volume() / 10.0f);
                if (ended) c.fade_mode = BGM_FADE_DONE;
                break;
            case BGM_FADE_OUT_STOP:
                CoreSound::SetVolume(c.sound, (len - t) * c.fade_start / len * bgm_volume() / 10.0f);
                // bgm_stop acts on bgm_ch_no, not on c. The two agree because bgmset starts pieces
                // on that channel and bgm_stop is what moves it on.
                if (ended) bgm_stop();
                break;
            default:
                break;
            }
        }
    }
    // 3.
    bgm_vol_changed = 0;
}
