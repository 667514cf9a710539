// The news engine: the entry test, the build and release of the window, the
// order in which pending slots are taken, the difficulty explanation, the
// ending hand-over and the leaving. The notice families themselves live in
// flow/info_notice.cpp.
#include "flow/info.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/bgm.h"
#include "app/fade.h"
#include "app/hit.h"
#include "app/end_roll.h"
#include "app/mes_log.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "app/voice.h"
#include "flow/evt_run.h"
#include "flow/info_host.h"
#include "flow/keka.h"
#include "flow/menu_modes.h"
#include "flow/menu_shell.h"
#include "flow/save.h"
#include "flow/scene.h"
#include "flow/wars_clr.h"
#include "platform/input_words.h"
#include "platform/log.h"

// Shows pending news one item at a time, driven by info_st. info_chk tells whether anything is
// waiting, info_init builds the window and sets state 10, and each info_main call then runs one
// state. State 10 picks the first pending slot and jumps to its first state; state 0 checks again
// and either returns to 10 or leaves. Leaving changes the menu mode when the news is a mode of its
// own, and otherwise sets info_done for info_host_step, which then calls info_exit. info_ctx is
// non-null only between info_init and info_exit.
info_ctx_t* info_ctx;
int info_st;
int info_done;
info_mes_shown_t info_mes_shown;

namespace {

// The only window block: info_ctx points here or is null, so two windows cannot be open at once.
info_ctx_t info_block;

constexpr int SLOT_ENDING = info_slot_at(28072);
// The word after this one goes with it: a value of 24 there sends the slot to state 770 instead of
// 600.
constexpr int SLOT_KIND = info_slot_at(28076);

// Takes the byte number and subtracts the start of the flags, so prog(755) is prog_flag[67]. It
// dereferences save_rec, which callers must have checked first.
uint8_t& prog(int byte) { return save_rec->prog_flag[byte - 688]; }

// One pending slot of the fixed order: its flag word (null while it cannot
// be pending) and the first state of its family.
struct slot_pick {
    bool (*pending)();
    int first_state;
};

bool slot_set(int byte) { return save_rec->info_slot[info_slot_at(byte)] != 0; }

// The order is the priority, as state 10 stops at the first match. The entry for 770 must stay
// above the one for 600: both test slot 28076, and the plain test would otherwise catch it first.
// A slot still set when state 0 comes round is picked again.
const slot_pick slot_order[] = {
    {[] { return slot_set(28072); }, 1010},
    {[] { return slot_set(28076) && save_rec->info_slot[SLOT_KIND + 1] == 24; }, 770},
    {[] { return save_rec->info_setu_evt != 0; }, 20},
    {[] { return slot_set(28076); }, 600},
    {[] { return slot_set(28088); }, 2100},
    {[] { return slot_set(28048); }, 200},
    {[] { return slot_set(28032); }, 300},
    {[] { return slot_set(28040); }, 350},
    {[] { return slot_set(28024); }, 100},
    {[] { return save_rec->info_limit[0] != 0; }, 3000},
    {[] { return save_rec->info_job[0] != 0; }, 3100},
    {[] { return slot_set(28056); }, 2000},
    {[] { return slot_set(28064); }, 400},
    {[] { return slot_set(28112); }, 500},
    {[] { return slot_set(28120); }, 800},
    {[] { return slot_set(28148); }, 820},
    {[] { return slot_set(28132); }, 900},
    {[] { return slot_set(28096); }, 2300},
    {[] { return slot_set(28104); }, 2400},
    {[] { return slot_set(28160); }, 920},
    {[] { return save_rec->info_kizuna[0] != 0; }, 4000},
    {[] { return save_rec->prog_flag[699 - 688] == 1; }, 1000},
};

// The flag words info_chk looks at (the byte-699 ending and the explanation
// slot are taken only while the news runs for another reason).
constexpr int chk_slots[] = {28024, 28032, 28040, 28048, 28056, 28064, 28076, 28088, 28096,
                             28104, 28112, 28120, 28132, 28148, 28160};

void sprite_free(spr_entry*& s)
{
    spr_clear(s);
    s = nullptr;
}

void hide(spr_entry* s)
{
    if (s)
        s->visible = 0;
}

void music_voice_stop()
{
    bgm_stop();
    voice_stop();
}

bool evt_seen_any(std::initializer_list<int> events)
{
    for (int e : events)
        if (save_rec->evt_seen[e])
            return true;
    return false;
}

// Length in double-byte characters: 24 bytes count as 12, an odd last byte is dropped and null
// counts as 0.
int half_len(const char* s) { return int(std::strlen(s ? s : "")) / 2; }

// Sets a text target and shows it through a line sprite.
void line_show(int i, const char* text, int ox, int oy, int x, int y)
{
    // Needs a live info_ctx, which the callers ensure by stopping when frame_show returns false.
    // The text is recorded even when the render target or the sprite is missing.
    info_ctx_t& c = *info_ctx;
    sjis_copy(info_mes_shown.text[i], text ? text : "", int(sizeof info_mes_shown.text[i]));
    if (c.text[i]) {
        rend_text_set(c.text[i], vg_font20, ox, oy, 20, 20, 30, text ? text : "");
        c.text[i]->dirty = 1;
    }
    if (spr_entry* s = c.line[i]) {
        spr_set(s, c.text[i] ? c.text[i]->slot : nullptr, x, y, 0, 0, 640, 128, 64);
        s->colour = {255, 255, 255, 255};
        s->visible = 1;
    }
}

// The frame at its corner and the record of what is shown; false without a
// window (an ending run builds none).
bool frame_show(int layout, int x, int y)
{
    // The record is reset before the window test, so without a window it still holds the new
    // layout, with empty text.
    info_mes_shown = {};
    info_mes_shown.layout = layout;
    if (!info_ctx || !info_ctx->frame)
        return false;
    info_ctx_t& c = *info_ctx;
    // Without this, the second and third lines of an earlier message would stay visible under a
    // shorter one.
    for (spr_entry* s : c.line)
        hide(s);
    spr_set(c.frame, c.window_tex, x, y, 0, 0, 640, 256, 63);
    if (c.window_tex)
        spr_tex_fit(c.frame);
    c.frame->colour = {255, 255, 255, 255};
    c.frame->visible = 1;
    return true;
}

// The difficulty explanation of this run: the last of the marks 756..761
// that is 1 (k 68..73, events 200..205).
void setu_pick()
{
    // info_chk reports the marks only while this byte is 0. It is cleared for each new window, and
    // state 21 sets it to 1 once an explanation has been confirmed, so further marks wait for the
    // next window.
    prog(755) = 0;
    save_rec->info_setu_evt = 0;
    save_rec->info_setu_mark = 0;
    int k = 0;
    if (prog(756) == 1)
        k = 68;
    // No break, so a later mark replaces an earlier one. With bytes 757 and 760 both 1, k goes
    // from 69 to 72 and the event is 204. k equals the byte minus 688, which lets state 21 use it
    // directly as an index.
    for (int i = 0; i < 5; ++i)
        if (prog(757 + i) == 1)
            k = 69 + i;
    if (k) {
        save_rec->info_setu_mark = uint32_t(k);
        save_rec->info_setu_evt = uint32_t(200 + k - 68);
    }
}

void info_leave()
{
    if (menu_mode == MENU_INFO) {
        // A negative last mode means there is none to return to, so the root menu is used.
        const int mode = menu_last_mode < 0 ? MENU_ROOT : menu_last_mode;
        info_st = -2;  // changed once
        if (menu_shell)
            menu_shell->cur_mode = MENU_INFO;
        menu_mode_change(mode);
        menu_mode = mode;
        menu_enter_st = 0;
        return;
    }
    info_done = 1;
}

bool ending_two() { return save_rec->info_slot[SLOT_ENDING] == 2; }

void ending_step()
{
    switch (info_st) {
    case 1000:
        // The ending asked for by the explanation screen's mark: it is taken
        // once, so the mark reads as announced from here on.
        prog(699) = 2;
        // The current scene has to be stored before scene_no is overwritten two lines below.
        scene_next = scene_no;
        fade_out();
        scene_no = SCENE_FADE_WAIT;
        info_st = 1001;
        break;
    case 1001:
        if (!fade_state.done)
            break;
        if (menu_shell) {
            hide(menu_shell->bg);
            hide(menu_shell->bg2);
        }
        info_exit();
        save_rec->info_slot[SLOT_ENDING] = 1;
        mes_log_clear();
        music_voice_stop();
        // Set after info_exit, which resets info_st to 0; the other way round the ending would
        // never start.
        info_st = 1010;
        break;
    case 1010:
        // Also reached straight from state 10 when the slot was set elsewhere; a value of 2 there
        // selects the second roll.
        ending_two() ? end_roll2_start() : end_roll_start();
        info_st = 1011;
        break;
    case 1011:
        if (ending_two() ? end_roll2_ctrl() : end_roll_ctrl()) {
            ending_two() ? end_roll2_free() : end_roll_free();
            info_st = 1012;
        }
        break;
    case 1012: {
        // Read before the slot is cleared, because ending_two looks at that slot and would return
        // false afterwards.
        const bool two = ending_two();
        music_voice_stop();
        prog(two ? 774 : 753) = 1;
        save_rec->info_slot[SLOT_ENDING] = 0;
        vg_font_tex_free(vg_font26);
        prog(two ? 766 : 693) = 2;
        info_exit();
        // Hands over to hcg_main, whose state 300 plays this pair. States 202 and 222 there queue
        // the same pairs and set the same flags, so the two places must stay in step.
        save_rec->evt_pending[0] = 1;
        save_rec->evt_pending[1] = two ? 213 : 38;
        save_rec->evt_pending[2] = 2;
        mes_log_clear();
        music_voice_stop();
        menu_enter_st = 0;
        if (menu_shell)
            menu_shell->cur_mode = menu_mode;
        menu_mode_change(MENU_HCG);
        menu_mode = MENU_HCG;
        break;
    }
    default:
        break;
    }
}

}  // namespace

int info_chk()
{
    if (!save_rec)
        return 0;
    if (save_rec->info_slot[SLOT_ENDING])
        return 10;
    // This is more than a query: it also marks two characters as met from events already seen. A
    // pending ending returns earlier and skips this.
    if (!sys_file.chr_met[36] && evt_seen_any({703, 704, 769, 810}))
        sys_file.chr_met[36] = 1;
    if (!sys_file.chr_met[39] && evt_seen_any({697, 698, 768, 809}))
        sys_file.chr_met[39] = 1;
    if (prog(755) == 0)
        for (int b = 756; b <= 761; ++b)
            if (prog(b) == 1)
                return 1;
    for (int byte : chk_slots)
        if (slot_set(byte))
            return 10;
    if (save_rec->info_limit[0] || save_rec->info_job[0] || save_rec->info_kizuna[0])
        return 10;
    return 0;
}

void info_init()
{
    if (info_ctx || !save_rec)
        return;
    info_done = 0;
    std::memset(&info_block, 0, sizeof info_block);
    info_ctx = &info_block;
    info_st = 10;
    info_mes_shown = {};
    menu_row_off();
    // An ending needs no window, so no sprites are made. The cleared block leaves frame null,
    // which makes frame_show return false.
    if (save_rec->info_slot[SLOT_ENDING]) {
        mes_log_clear();
        music_voice_stop();
        return;
    }
    info_ctx_t& c = info_block;
    c.frame = spr_new();
    for (spr_entry*& s : c.line)
        s = spr_new();
    c.fifth = spr_new();
    c.window_tex = tex_load("CID_CHRSEL_INFO_ITA2");
    c.text[0] = rend_new(1024, 256, "r_info");
    c.text[1] = rend_new(1024, 256, "r_info");
    c.text[2] = rend_new(1024, 128, "r_info");
    c.bg = spr_new();
    c.bg_tex = tex_load("CID_CHRSEL_BG_INFO");
    info_bg_on();
    setu_pick();
    // Jumping to 770 here bypasses state 10, which would show the background again right after it
    // was hidden.
    if (save_rec->info_slot[SLOT_KIND] && save_rec->info_slot[SLOT_KIND + 1] == 24) {
        info_st = 770;
        hide(c.bg);
        wars_clr_init();
    }
}

void info_bg_on()
{
    if (!info_ctx || !info_ctx->bg)
        return;
    spr_set(info_ctx->bg, info_ctx->bg_tex, 0, 0, 0, 0, 1280, 720, 23);
    if (info_ctx->bg_tex)
        spr_tex_fit(info_ctx->bg);
    info_ctx->bg->colour = {255, 255, 255, 255};
    info_ctx->bg->visible = 1;
}

void info_main()
{
    if (!save_rec)
        return;
    switch (info_st) {
    case 0:
        keka_apply();
        wars_clr_free();
        if (info_chk() == 0) {
            info_st = -1;
        } else {
            info_st = 10;
            info_bg_on();
        }
        return;
    case 10:
        info_bg_on();
        // The fallback when no slot matches: the next call leaves the news.
        info_st = 10000;
        for (const slot_pick& p : slot_order)
            if (p.pending()) {
                info_st = p.first_state;
                break;
            }
        return;
    case 20:
        setu_info_open(int(save_rec->info_setu_evt));
        info_st = 21;
        return;
    case 21:
        if (!(g_BtnTrigger & BTN_DECIDE))
            return;
        // Valid marks are 68 to 73. The value 100 no longer equals 1, so neither info_chk nor
        // setu_pick takes this mark again.
        if (save_rec->info_setu_mark >= 756 - 688 && save_rec->info_setu_mark <= 761 - 688)
            save_rec->prog_flag[save_rec->info_setu_mark] = 100;
        save_rec->info_setu_evt = 0;
        save_rec->info_setu_mark = 0;
        prog(755) = 1;
        setu_info_close();
        info_st = 0;
        return;
    case 1000:
    case 1001:
    case 1010:
    case 1011:
    case 1012:
        ending_step();
        return;
    case 10000:
    case -1:
        info_leave();
        return;
    // The notice families run here, from their first states in slot_order onwards.
    default:
        info_notice_step();
        return;
    }
}

void info_exit()
{
    if (!info_ctx)
        return;
    info_ctx_t& c = *info_ctx;
    sprite_free(c.frame);
    for (spr_entry*& s : c.line)
        sprite_free(s);
    sprite_free(c.fifth);
    tex_free(c.window_tex);
    tex_free(c.spare_tex);
    for (rend_obj*& t : c.text) {
        if (t)
            t->release = 2;
        t = nullptr;
    }
    sprite_free(c.bg);
    tex_free(c.bg_tex);
    wars_clr_free();
    sprite_free(c.wars_bg);
    tex_free(c.wars_bg_tex);
    std::memset(&c, 0, sizeof c);
    info_ctx = nullptr;
    // Callers that need another state must set it after this function, since state and info_done
    // are both reset here.
    info_st = 0;
    evt_stop();
    info_done = 0;
    info_mes_shown = {};
    wars_clr_box_free();
}

void info_mes_set(const char* text)
{
    if (!frame_show(1, 320, 232))
        return;
    const int c1 = half_len(text);
    // Centres the text with 10 pixels per character: 12 characters start at 510 and, at 20 pixels
    // each, end at 750. Beyond 30 the start stays at 330, and each full 30 raises the text by 10,
    // so 45 characters give y 326.
    line_show(0, text, 0, 0, 10 * (63 - std::min(c1, 30)), 336 - 10 * (c1 / 30));
}

void info_mes_set_low(const char* text)
{
    if (!frame_show(2, 320, 432))
        return;
    const int c1 = half_len(text);
    line_show(0, text, 0, 0, 10 * (63 - std::min(c1, 30)), 536 - 10 * (c1 / 30));
}

void info_mes_set2_ofs(const char* line1, const char* line2, int dy)
{
    if (!frame_show(3, 320, 225))
        return;
    const int c1 = half_len(line1), c2 = half_len(line2);
    // Both lines start at the same x, set by the longer one: lengths 10 and 20 give 430. With dy 0
    // they stand at 329 and 351; a first line of 35 characters moves up to 319 and pushes the
    // second to 361.
    const int m = std::min(std::max(c1, c2), 30);
    const int x = 330 + 10 * (30 - m);
    const int y1 = 289 + 10 * (4 - c1 / 30) + dy;
    line_show(0, line1, 4, 4, x, y1);
    line_show(1, line2, 4, 4, x, y1 + (c1 >= 31 ? 42 : 22));
}

void info_mes_set2(const char* line1, const char* line2) { info_mes_set2_ofs(line1, line2, 0); }

void info_mes_set3(const char* line1, const char* line2, const char* line3)
{
    if (!frame_show(4, 320, 464))
        return;
    const bool has2 = line2 && line2[0], has3 = line3 && line3[0];
    // Each additional line lifts the block by 20: 528 for one, 508 for two and 488 for three. With
    // only a short first and third line, they stand at 548 and 570, leaving no gap for the missing
    // second.
    int base = has2 ? 508 : 528;
    if (has3)
        base = has2 ? 488 : 508;
    const int c1 = half_len(line1), c2 = half_len(line2);
    const int m = std::min(std::max(c1, c2), 30);
    const int x = 330 + 10 * (30 - m);
    const int step = c1 >= 31 ? 42 : 22;
    const int y1 = base + 10 * (4 - c1 / 30);
    line_show(0, line1, 4, 4, x, y1);
    int y = y1;
    if (has2) {
        y += step;
        line_show(1, line2, 4, 4, x, y);
    }
    if (has3)
        line_show(2, line3, 4, 4, x, y + step);
}

void info_mes_off()
{
    info_mes_shown = {};
    if (!info_ctx)
        return;
    hide(info_ctx->frame);
    for (spr_entry* s : info_ctx->line)
        hide(s);
    hide(info_ctx->fifth);
}

bool info_host_step(int& st)
{
    // Returns true while the news has control. st is 0 to check, 1 while running and 2 once
    // nothing is left, after which the calls return false until the host sets it to 0.
    if (st == 0) {
        if (!info_chk()) {
            st = 2;
            return false;
        }
        info_init();
        hit_all_push();
        st = 1;
    }
    if (st != 1)
        return false;
    if (!info_done) {
        info_main();
        return true;
    }
    info_exit();
    hit_all_pop();
    // Back to checking instead of straight to 2, so news that arose during this run is shown
    // before the host continues. The pop above matches the push made on opening.
    st = 0;
    return true;
}
