// Speech lines, the message text lookup and the play hints (see serifu.h).
#include "table/serifu.h"

#include <cstdio>
#include <cstring>

#include "app/game_main.h"
#include "app/mes_line.h"
#include "app/rand.h"
#include "app/rend.h"
#include "app/se.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "app/voice.h"
#include "flow/content.h"
#include "flow/mes_dat.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "platform/input_words.h"
#include "platform/log.h"
#include "platform/window_proc.h"
#include "table/hero_name.h"

// Keeps a small pool of speech lines and plays the current one from set-up to release. A setter
// takes a slot for the speaking seat, fills in the line type and speaker and makes the slot
// current. Calling serifu_ctrl_step once a frame then draws that line, waits for its voice, timer
// or the decide button, and frees the slot. The setters only record what to say; sprites, textures
// and voice start in serifu_draw_on.
serifu_slot g_serifu_slot[SERIFU_SLOTS];
serifu_slot* g_serifu_cur;
int32_t hint_switch;

namespace {

// The character left out of the random choice of speaker for line types below 11.
constexpr int HERO_ID = 40;

// Fixed display time (calls, talk) of a line's class: whether on and its
// wait in 60ths of a second.
bool auto_on(int cls, int& wait)
{
    // Class 2 has no fixed time; wait is left untouched, so the caller sets it beforehand.
    if (cls != 0 && cls != 1)
        return false;
    // The settings are stored the other way round from the classes: class 1 reads entry 0 and
    // class 0 reads entry 1.
    const int k = cls == 1 ? 0 : 1;
    wait = int(sys_file.disp_time[k]);
    return sys_file.disp_time_on[k] != 0;
}

serifu_slot* slot_of(mjgamechr* a)
{
    for (serifu_slot& s : g_serifu_slot)
        if (s.busy && s.owner == a)
            return &s;
    return nullptr;
}

// An owner that already holds a slot gets it back, so a new line replaces its old one instead of
// using up the pool. Null when there is no owner or no free slot.
serifu_slot* slot_take(mjgamechr* a)
{
    if (!a)
        return nullptr;
    serifu_slot* s = slot_of(a);
    return s ? s : serifu_alloc();
}

// Clamped to 0..TEAM_HOLDER_SLOT, so loops over the result stay within the local id arrays of that
// size.
int member_count(const mjbtlteam* t)
{
    if (!t)
        return 0;
    return t->member_count < 0 ? 0 : t->member_count > TEAM_HOLDER_SLOT ? TEAM_HOLDER_SLOT : t->member_count;
}

// The mask keeps the value in 0..65535, so a remainder taken from it is never a negative index.
int rand16() { return int(rand_get() & 0xFFFF); }

}  // namespace

int serifu_class(int type)
{
    if (type >= 0 && type <= 6)
        return 1;
    if (type >= 29 && type <= 32)
        return 2;
    return 0;
}

serifu_slot* serifu_alloc()
{
    for (int i = 0; i < SERIFU_SLOTS; ++i) {
        serifu_slot& s = g_serifu_slot[i];
        if (s.busy)
            continue;
        // Only busy and index are set here; the other fields keep what the last user left, and the
        // caller fills them.
        s.busy = 1;
        s.index = i;
        return &s;
    }
    return nullptr;
}

// Without a free slot nothing changes and the current line stays. Sprites of a reused slot are
// left for serifu_draw_on to release, and its state is kept until a restart.
void serifu_set_A(mjgamechr* a, int32_t type)
{
    serifu_slot* s = slot_take(a);
    if (!s)
        return;
    s->owner = a;
    s->type = type;
    s->speaker = -1;
    s->se_label[0] = 0;
    s->waza_name[0] = 0;
    g_serifu_cur = s;
}

void serifu_set_B(mjgamechr* a, int32_t speaker)
{
    serifu_set_A(a, SERIFU_TYPE_IDLE);
    // serifu_set_A resets the speaker to -1, so the speaker is written after it. The owner test
    // protects another seat's current line when no slot was free.
    if (g_serifu_cur && g_serifu_cur->owner == a)
        g_serifu_cur->speaker = speaker;
}

// Chooses among members with a character and a stop_turn of 0. With flag clear the speaker stays
// -1 and serifu_draw_on chooses later.
void serifu_set_B_rand(mjgamechr* a, int32_t flag)
{
    int speaker = -1;
    const mjbtlteam* t = a ? a->team : nullptr;
    if (flag && t) {
        int ids[TEAM_HOLDER_SLOT];
        int n = 0;
        for (int k = 0; k < member_count(t); ++k)
            if (t->member[k].chr_id != 0 && t->member[k].stop_turn == 0)
                ids[n++] = t->member[k].chr_id;
        // A team with nobody able to speak lets the line choose.
        if (n > 0)
            speaker = ids[rand16() % n];
    }
    serifu_set_B(a, speaker);
}

void serifu_set_waza(mjgamechr* a, int32_t chr_id, const char* waza_name, int32_t waza_id, int32_t se_no,
                     int32_t line_no, int32_t own_line)
{
    serifu_slot* s = slot_take(a);
    if (!s)
        return;
    s->owner = a;
    s->speaker = chr_id;
    s->waza_id = waza_id;
    s->se_no = se_no;
    std::snprintf(s->waza_name, sizeof s->waza_name, "%s", waza_name ? waza_name : "");
    // A line number past the set speaks no line (type 53 has no entry).
    const int type = line_no == 0 || own_line ? SERIFU_TYPE_SKILL + 1 : SERIFU_TYPE_SKILL + line_no;
    // Line number 3 gives type 35 and 20 gives 52, the last valid type; 21 would give 53 and is
    // stored as SERIFU_TYPES, for which no line is found.
    s->type = type < 0 || type >= SERIFU_TYPES ? SERIFU_TYPES : type;
    if (se_no != 0)
        serifu_se_label(s->se_label, int(sizeof s->se_label), se_no);
    else
        s->se_label[0] = 0;
    g_serifu_cur = s;
}

void serifu_se_label(char* out, int size, int32_t se_no)
{
    std::snprintf(out, size_t(size), "SEID_WAZA_SE_%02d", int(se_no));
}

void serifu_set_waza_dam(mjgamechr* a) { serifu_set_A(a, SERIFU_TYPE_HIT); }

void serifu_draw_ex_off(serifu_slot* s)
{
    if (!s)
        return;
    spr_clear(s->window);
    spr_clear(s->face);
    spr_clear(s->text);
    if (s->window_tex)
        tex_free(s->window_tex);
    if (s->face_tex)
        tex_free(s->face_tex);
    // The text object is only marked for release here, not freed.
    if (s->target)
        s->target->release = 2;
    s->window = s->face = s->text = nullptr;
    s->window_tex = s->face_tex = nullptr;
    s->target = nullptr;
    s->owner = s->last_owner = nullptr;
    s->type = 0;
    s->speaker = 0;
    s->state = 0;
    s->timer = 0;
    s->shown = 0;
    s->voice_on = 0;
    s->busy = 0;
    // The current pointer must not outlive its slot, since a free slot can be handed to another
    // owner.
    if (g_serifu_cur == s)
        g_serifu_cur = nullptr;
}

// The driver's form: the current line's slot.
void serifu_draw_ex_off() { serifu_draw_ex_off(g_serifu_cur); }

void serifu_draw_off()
{
    serifu_slot* s = g_serifu_cur;
    serifu_draw_ex_off(s);
    g_serifu_cur = nullptr;
}

void serifu_all_off()
{
    // Also catches slots that are not busy but still hold a sprite or text object.
    for (serifu_slot& s : g_serifu_slot)
        if (s.busy || s.window || s.face || s.text || s.target)
            serifu_draw_ex_off(&s);
    g_serifu_cur = nullptr;
}

void serifu_draw_on()
{
    serifu_slot* s = g_serifu_cur;
    if (!s)
        return;
    mjgamechr* owner = s->owner;
    const int type = s->type;
    const int speaker = s->speaker;
    s->shown = 0;
    // A reused slot may still show its previous line. Releasing it clears owner, type, speaker,
    // busy and the current pointer, so these are saved first and put back afterwards.
    if (s->window || s->face || s->text || s->target) {
        const serifu_slot keep = *s;
        serifu_draw_ex_off(s);
        s->busy = 1;
        s->index = keep.index;
        std::memcpy(s->waza_name, keep.waza_name, sizeof s->waza_name);
        std::memcpy(s->se_label, keep.se_label, sizeof s->se_label);
        s->waza_id = keep.waza_id;
        s->se_no = keep.se_no;
    }
    // Only one line is on screen at a time; busy slots not drawn yet keep waiting.
    for (serifu_slot& o : g_serifu_slot)
        if (&o != s && o.busy && (o.window || o.text))
            serifu_draw_ex_off(&o);
    s->owner = owner;
    s->type = type;
    s->speaker = speaker;
    g_serifu_cur = s;

    const mjbtlteam* t = owner ? owner->team : nullptr;
    const int n = member_count(t);
    // A team without members speaks no line.
    if (n == 0)
        return;
    int who = 0;
    if (n > 1) {
        int ids[TEAM_HOLDER_SLOT];
        int m = 0;
        // Here ids holds member indexes, not character ids. If the filter leaves nobody, or the
        // type is 11 or above, any member may be drawn.
        if (type < 11)
            for (int k = 0; k < n; ++k)
                if (t->member[k].chr_id != 0 && t->member[k].chr_id != HERO_ID)
                    ids[m++] = k;
        who = m > 0 ? ids[rand16() % m] : rand16() % n;
    }
    const int chr_id = speaker != -1 ? speaker : t->member[who].chr_id;
    const char* line = serifu_line_get(chr_id, type);
    // A speaker without this line borrows the first member's, while the face still follows chr_id.
    if (!line)
        line = serifu_line_get(t->member[0].chr_id, type);
    if (!line || !line[0])
        return;

    char text[REND_TEXT_BYTES];
    char voice[64];
    mes_line(line, text, sizeof text, voice, sizeof voice, nullptr, 0, nullptr, nullptr);
    // Reading time in 1/960 s: 40 bytes of text give (20 + 10) * 48 = 1440, or 1.5 seconds.
    s->timer = (int(std::strlen(text)) / 2 + 10) * 48;
    s->shown = 1;
    LogTxtPrintf("serifu %u team %d type %d\n", g_FramesRun, t->team_no, type);
    voice_stop();
    // If the voice does not start, voice_on stays 0 and the reading time ends the line instead.
    s->voice_on = voice[0] ? (voice_play(voice) ? 1 : 0) : 0;

    const int pos = owner ? owner->disp_no : 0;
    char label[64];
    // Positions 0..3 select backgrounds P1..P4; anything else falls back to P1.
    std::snprintf(label, sizeof label, "CID_MA_SERIFU_BG_P%d", (pos < 0 || pos > 3 ? 0 : pos) + 1);
    s->window_tex = tex_load(label);
    s->window = spr_new();
    if (s->window) {
        spr_set(s->window, s->window_tex, SERIFU_WIN_X, SERIFU_WIN_Y, 0, 0, 0, 0, 98);
        spr_tex_fit(s->window);
        s->window->visible = s->window_tex != nullptr;
    }
    s->face_tex = mj_face_load(chr_id);
    s->face = spr_new();
    if (s->face) {
        spr_set(s->face, s->face_tex, SERIFU_WIN_X, SERIFU_WIN_Y, 0, 0, 0, 0, 99);
        spr_tex_fit(s->face);
        s->face->visible = s->face_tex != nullptr;
    }
    // A full text-object pool leaves the text out.
    s->target = rend_new(512, 256, "r_serifu");
    if (s->target) {
        rend_text_set(s->target, vg_font20, 0, 0, 20, 22, 16, text);
        s->target->dirty = 1;
        s->text = spr_new();
        if (s->text) {
            spr_set(s->text, s->target->slot, SERIFU_WIN_X + 134, SERIFU_WIN_Y + 16, 0, 0, 512, 128, 100);
            s->text->visible = 1;
        }
    }
}

// A line that is set but not yet drawn does not count as busy.
int32_t serifu_busy()
{
    const serifu_slot* s = g_serifu_cur;
    return s && (s->window || s->target) ? 1 : 0;
}

int32_t serifu_ctrl_step(int32_t restart)
{
    serifu_slot* s = g_serifu_cur;
    if (!s)
        return 1;
    if (restart)
        s->state = 0;
    if (s->timer >= 0) {
        s->timer -= logic_tick();
        if (s->timer < 0)
            s->timer = 0;
    }
    int wait = 0;
    const bool autos = auto_on(serifu_class(s->type), wait);
    switch (s->state) {
    case 0:
        // A fixed time of zero skips the line entirely, including its closing sound.
        if (!s->owner || (autos && wait == 0)) {
            serifu_draw_off();
            return 1;
        }
        s->timer = 960;
        serifu_draw_on();
        // Replaces the reading time set by serifu_draw_on; 60 sixtieths become 960 ticks, one
        // second.
        if (autos)
            s->timer = wait * 16;
        // Nothing was drawn, so the line runs out almost at once but still passes through the last
        // state, where a skill's sound plays.
        if (!s->shown)
            s->timer = 1;
        s->state = 1;
        return 0;
    case 1:
        // A fixed time cuts off a voice that is still playing. Without one, a playing voice is
        // waited for even after the timer reaches 0.
        if (autos && s->timer <= 0) {
            voice_stop();
            s->state = 10;
        } else if (g_BtnTrigger & BTN_DECIDE) {
            voice_stop();
            s->state = 10;
        } else if (!s->voice_on) {
            if (s->timer <= 0)
                s->state = 10;
        } else if (voice_is_end()) {
            voice_stop();
            s->state = 10;
        }
        return 0;
    // Reached the frame after the wait ends, so the skill's sound follows the voice rather than
    // overlapping it.
    default:
        if (s->se_label[0])
            se_play_one(s->se_label);
        serifu_draw_off();
        return 1;
    }
}

int32_t serifu_ctrl() { return serifu_ctrl_step(0); }

const char* mes_line_get(int evt_no, int n) { return mes_line(evt_no, n); }

void hint_init() { hint_switch = 0; }
// The number is ignored and hint_ctrl always answers 0, so callers never wait on a hint.
void hint_set(int32_t) {}
int32_t hint_ctrl() { return 0; }

void table_talk_reset()
{
    // Pointers are dropped as they are, so a line still on screen has to be released with
    // serifu_all_off beforehand.
    std::memset(g_serifu_slot, 0, sizeof g_serifu_slot);
    g_serifu_cur = nullptr;
    hint_switch = 0;
}
