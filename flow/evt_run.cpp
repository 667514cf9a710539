// The event runner: stepping through lines, the stop rules, the run-time
// action of each command, the effect kinds, the wait after a line, the
// timed-effect queue and the play list.
#include "flow/evt_run.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/act_mes.h"
#include "app/bgm.h"
#include "app/fade.h"
#include "app/game_main.h"
#include "app/mes_log.h"
#include "app/se.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/sys_mes.h"
#include "app/tex.h"
#include "app/voice.h"
#include "flow/evt_skip.h"
#include "flow/evt_view.h"
#include "flow/mes_dat.h"
#include "flow/mes_parse.h"
#include "flow/run_watch.h"
#include "flow/save.h"
#include "flow/scene.h"
#include "platform/input_words.h"

namespace {

// Tested against the held buttons, so it acts on every frame while the key is down; decide, cancel
// and the middle button are tested against the trigger word instead.
constexpr uint32_t BTN_SKIP_HELD = 0x4000;  // Ctrl
constexpr uint32_t BTN_MOUSE_MIDDLE = 0x800;

bool decide_pressed() { return (g_BtnTrigger & BTN_DECIDE) != 0; }
bool cancel_pressed() { return (g_BtnTrigger & BTN_CANCEL) != 0; }
bool skip_held() { return (g_BtnHold & BTN_SKIP_HELD) != 0; }

// Without a save record the write is dropped silently, so events can also run before a slot
// exists. The offset is not checked here: callers bound it.
void save_byte_set(uint32_t ofs, uint8_t v)
{
    if (uint8_t* s = evt_save())
        s[ofs] = v;
}

// The index counts 4-byte words, so word 10 lands at byte 40. memcpy keeps the access valid
// whatever the alignment of the byte buffer.
void save_dw_set(uint32_t dw, int32_t v)
{
    if (uint8_t* s = evt_save())
        std::memcpy(s + dw * 4, &v, 4);
}

// Reads as 0 when there is no record, the same as a word that was never set.
int32_t save_dw_get(uint32_t dw)
{
    int32_t v = 0;
    if (const uint8_t* s = evt_save())
        std::memcpy(&v, s + dw * 4, 4);
    return v;
}

// Only a zero byte is raised to 1; a byte that already holds another value keeps it. Numbers
// outside 0..EVT_NO_MAX-1 are ignored.
void mark_seen(int n)
{
    uint8_t* s = evt_save();
    if (s && n >= 0 && n < EVT_NO_MAX && s[SAVE_EVT_SEEN_OFS + n] == 0)
        s[SAVE_EVT_SEEN_OFS + n] = 1;
}

const char* cur_line() { return mes_line(evt.evt_no, evt.line); }

bool has_line(int n) { return n >= 0 && n < mes_line_count(evt.evt_no); }

// A VSEL answer was taken in this event and the line lies in its branch.
bool in_taken_branch()
{
    // The test for an answer of 0 or more is needed because branch and answer both start at -1 and
    // would otherwise match. The event number is compared so that a choice made in a caller does
    // not count inside an event it called.
    return evt.vsel_open && evt.vsel_answer >= 0 && evt.vsel_branch == evt.vsel_answer &&
           evt.sel_evt == evt.evt_no;
}

// Effect progress: 0..255 over d ticks; a length of 0 is at its end at once.
int progress(int timer, int d)
{
    if (d <= 0)
        return 255;
    // With d = 480, timer 240 gives 240 * 255 / 480 = 127 and timer 480 gives 255. The product is
    // 64-bit because a timer above about 8.4 million times 255 would not fit in an int.
    return std::min(255, int(int64_t(timer) * 255 / d));
}

// The end of the event: back to the caller of a CALL, or the end code.
// Answers true when the event goes on in the caller.
bool event_return()
{
    // Takes the newest return address off the stack. The stored line is already the one after the
    // CALL, so the caller must not step the index again. At depth 0 nothing changes.
    if (evt.call_depth > 0) {
        --evt.call_depth;
        evt.evt_no = evt.call[evt.call_depth].evt_no;
        evt.line = evt.call[evt.call_depth].line;
        return true;
    }
    return false;
}

// The stored code is sticky: evt_main and evt_mes_wait check it first and do no more work until
// evt_start resets the state.
int event_end(int code)
{
    evt.end_code = code;
    return code;
}

// A non-zero kind blocks the script: evt_main then only calls fx_advance and runs no lines until
// the kind is back to 0. The start flag marks the first frame for kinds 1 and 9.
void fx_start(int kind)
{
    evt.fx_kind = kind;
    evt.fx_timer = 0;
    evt.fx_start = 1;
}

// Advances the running effect by one frame.
void fx_advance()
{
    const int ticks = logic_tick();
    // The plain wait counts down, unlike the other kinds. Its length is loaded on the first frame,
    // which already uses up its own ticks, and a decide press ends it early.
    if (evt.fx_kind == 1) {
        if (evt.fx_start) {
            evt.fx_start = 0;
            evt.fx_timer = evt.wait_time;
        }
        evt.fx_timer -= ticks;
        if (decide_pressed())
            evt.fx_timer = 0;
        if (evt.fx_timer <= 0)
            evt.fx_kind = 0;
        return;
    }
    evt.fx_timer += ticks;
    const int t = evt.fx_timer;
    switch (evt.fx_kind) {
    // Waits for the single sound effect to finish. A missing sound object counts as finished, so
    // the script cannot hang on it.
    case 2:
        if (!se_one || !se_one->used || act_mes_waits_skipped())
            evt.fx_kind = 0;
        break;
    // The new picture fades in on slot 3 over the old background and is moved to the background
    // slot only at full alpha, which frees slot 3 for the next one.
    case 3: {
        const int a = progress(t, 480);
        evt_view_alpha(3, a);
        if (a >= 255) {
            evt_view_move_to_bg_slot();
            evt.fx_kind = 0;
        }
        break;
    }
    // The white sheet on slot 3 fades away. Kind 4 takes a fixed 480 ticks, kind 5 takes
    // flash_time * 16, so a flash_time of 10 lasts 160 ticks.
    case 4:
    case 5: {
        const int a = progress(t, evt.fx_kind == 4 ? 480 : evt.flash_time * 16);
        evt_view_alpha(3, 255 - a);
        if (a >= 255) {
            evt_view_slot_off(3, true);
            evt_view_show(0);
            evt.fx_kind = 0;
        }
        break;
    }
    // The tint of slot 4 goes back to full white at the end, or the next white effect on this slot
    // would keep the colour a CFL gave it.
    case 6: {
        const int a = progress(t, evt.flash_time * 16);
        evt_view_alpha(4, 255 - a);
        if (a >= 255) {
            evt_view_slot_off(4, true);
            evt_view_tint(4, 255, 255, 255);
            evt.fx_kind = 0;
        }
        break;
    }
    // The sheet stays up at full alpha after the effect ends; nothing here turns slot 4 off.
    case 7: {
        const int a = progress(t, evt.flash_time * 16);
        evt_view_alpha(4, a);
        if (a >= 255)
            evt.fx_kind = 0;
        break;
    }
    case 8: {
        const int a = progress(t, 480);
        evt_view_sub_alpha(evt.fx_slot, 255 - a);
        if (a >= 255) {
            evt_view_sub_off(evt.fx_slot);
            evt.fx_kind = 0;
        }
        break;
    }
    // Lasts exactly two frames whatever the tick count: the first clears the start flag, the
    // second ends the effect.
    case 9:
        if (evt.fx_start)
            evt.fx_start = 0;
        else
            evt.fx_kind = 0;
        break;
    case 28:
    case 29: {
        const int a = progress(t, evt.alpha_time * 16);
        evt_view_alpha(evt.fx_slot, evt.fx_kind == 28 ? a : 255 - a);
        if (a >= 255) {
            if (evt.fx_kind == 29)
                evt_view_slot_off(evt.fx_slot, true);
            evt.fx_kind = 0;
        }
        break;
    }
    // The end of a group fade also clears alpha_rec. While that is set, picture commands only load
    // their picture and start no fade of their own.
    case 30:
    case 31: {
        const int a = progress(t, evt.alpha_time * 16);
        evt_view_group_alpha(evt.fx_kind == 30 ? a : 255 - a);
        if (a >= 255) {
            evt.fx_kind = 0;
            evt.alpha_rec = 0;
        }
        break;
    }
    // The kinds without an animation, such as 10 and 16 to 19, hold the script until decide is
    // pressed.
    default:
        if (decide_pressed())
            evt.fx_kind = 0;
        break;
    }
}

// A line shown in the window (or queued as a system message).
int show_story_line(const char* line)
{
    // In system mode the line is added to the system message instead of the window, and lines past
    // SYS_MES_LINES are not added.
    act_mes* m = act_mes_cur;
    if (m && m->sys_mode) {
        if (sys_mes.count < SYS_MES_LINES) {
            sys_mes_cat(line);
            ++sys_mes.count;
        }
    } else {
        act_mes_clear();
        act_mes_draw_on();
        act_mes_line(line);
    }
    // Acts once: the flag is spent on the first line shown, and the window's auto delay starts
    // again from 0.
    if (evt.auto_flag && m) {
        evt.auto_flag = 0;
        m->auto_wait = 0;
    }
    return EVT_LINE;
}

void window_box()
{
    if (act_mes_cur)
        act_mes_type_box();
}

// A window-type command after the event's first line. TYPE_W only moves
// the pictures aside; the window keeps its type.
void apply_type(int id)
{
    // cap_state 1 makes the stop rules collect story lines as captions instead of showing them;
    // TYPE_OP_END sets 2, which plays the collected captions until evt_cap_step reports the end.
    switch (id) {
    case CMD_TYPE_OP:
        evt.win_type_flag = 0;
        window_box();
        evt.cap_state = 1;
        evt_cap_open();
        break;
    case CMD_TYPE_OP_END:
        evt.cap_state = 2;
        break;
    case CMD_TYPE_I:
    case CMD_TYPE_N:
    case CMD_TYPE_C:
        evt.win_type_flag = 0;
        window_box();
        break;
    case CMD_TYPE_W:
        evt.win_type_flag = 1;
        break;
    case CMD_TYPE_R:
        evt.win_type_flag = 1;
        window_box();
        break;
    case CMD_TYPE_DQ:
        evt.win_type_flag = 0;
        sys_mes_init_evt();
        break;
    default: break;
    }
}

// Rests on the window-type ids forming one unbroken range in the enum; a new type must be placed
// between these two ends.
bool is_type_cmd(int id) { return id >= CMD_TYPE_OP && id <= CMD_TYPE_DQ; }

// Answers true when the call was taken (the line index is then set).
bool call_event(int target, const char* line)
{
    // A target out of range is passed over without a message, and the runner goes on with the line
    // after the CALL.
    if (target < 0 || target >= EVT_NO_MAX)
        return false;
    // Checked before any state changes, so a refused call leaves the caller's position intact.
    if (evt.call_depth >= EVT_CALL_DEPTH) {
        evt_script_error("CALL nested more than 8 deep", line);
        return false;
    }
    evt.call[evt.call_depth++] = evt_call_ret{evt.evt_no, evt.line + 1};
    evt.evt_no = target;
    evt.line = 0;
    evt_first_line();
    // The called event is to be skipped: the screen is cleared and the return address just pushed
    // is taken off at once. The answer is still true, because the line index is already set for
    // the caller.
    if (evt.type_h_skip) {
        evt_view_hide_all();
        evt_view_bg_black();
        act_mes_clear();
        act_mes_draw_off();
        evt.type_h_skip = 0;
        event_return();
    }
    return true;
}

// The stop rules after a stopping command. The line index is already on the
// line to show.
int stop_rules(int id)
{
    // The order of these rules matters: the first one that applies decides the frame, and whatever
    // stays pending is looked at again at a later stop.
    if (id == CMD_EXIT)
        return event_end(EVT_EXIT);
    if (evt.fx_kind || evt.sel_state || evt.mwait)
        return EVT_RUNNING;
    // A story line reaches this point with the index still on it, so it is stepped here after
    // being collected. Other stopping commands have already moved the index.
    if (evt.cap_state == 1) {
        if (id == CMD_STORY) {
            evt_cap_add(cur_line());
            ++evt.line;
        }
        return EVT_RUNNING;
    }
    // The index is left alone, so a story line met while the captions play is parsed again once
    // they are over.
    if (evt.cap_state == 2) {
        if (evt_cap_step())
            evt.cap_state = 0;
        return EVT_RUNNING;
    }
    if (evt.shop)
        return EVT_SHOP;
    // The request becomes a phase that evt_main waits on. After the fade 10 ends the event or
    // returns to its caller, while 11 goes on with the next lines.
    if (evt.fade_req == 10 || evt.fade_req == 11) {
        fade_out();
        evt.fade_phase = evt.fade_req;
        evt.fade_req = 0;
        return EVT_RUNNING;
    }
    // These fades are started without waiting for them: control falls through, so the next story
    // line can appear while the screen is still fading.
    if (evt.fade_req == 1 || evt.fade_req == 2) {
        if (evt.fade_req == 1)
            fade_in();
        else
            fade_out();
        evt.fade_req = 0;
    }
    // Starts the cross-over armed by TALKSET (1) or CAPSET (10). Both become 20, the state in
    // which evt_main lowers the captured picture's alpha frame by frame.
    if (evt.talk_mode) {
        if (evt.talk_mode == 10)
            fade_cap_set();
        evt.talk_mode = 20;
        return EVT_RUNNING;
    }
    // Gives up one frame only, then the script goes on.
    if (evt.pause) {
        evt.pause = 0;
        return EVT_RUNNING;
    }
    // Held back while a CALL is open. The flag stays set, so it takes effect at a stop in the
    // outermost event.
    if (evt.type_h && evt.call_depth == 0)
        return EVT_TYPE_H;
    if (evt.ending >= 1 && evt.ending <= 3)
        return EVT_ENDING1 + evt.ending - 1;
    const char* line = cur_line();
    if (evt.drawn) {
        evt.drawn = 0;
        if (line[0] && !(line[0] == '#' && std::strncmp(line, "#END", 4) == 0 && line[4] != 'I'))
            return EVT_LINE;
        if (event_return())
            return EVT_RUNNING;
        return event_end(EVT_ENDED);
    }
    if (!line[0]) {
        if (event_return())
            return EVT_RUNNING;
        return event_end(EVT_ENDED);
    }
    // A command after a stopping command runs at the next step: it is never
    // shown as a story line.
    if (line[0] == '#')
        return EVT_RUNNING;
    return show_story_line(line);
}

// Acts on one parsed line. Answers -1 to go on with the next line, or the
// command id to stop with (the line index already moved as the stop needs).
int act(int id, const char* line)
{
    // Two more answers exist: -2 ends the event, and -3 means the position has been set already,
    // so run_lines must parse there without stepping.
    switch (id) {
    case CMD_END:
        if (event_return())
            return -3;
        return -2;
    case CMD_STORY:
        return id;  // shown by the stop rules, index left on it
    case CMD_EXIT:
        ++evt.line;
        return id;
    case CMD_BG:
        evt_view_bg(evt.pic_label);
        break;
    case CMD_BG_OFF:
        evt_view_bg_off();
        break;
    case CMD_XCG:
    case CMD_WCG:
    case CMD_WCGS:
        evt_view_cg(evt.pic_slot, evt.pic_label);
        // Inside a group fade the picture is only loaded and the script goes on; the later
        // ALPHA_IN or ALPHA_OUT fades the whole group.
        if (evt.alpha_rec)
            break;
        // The starting look is set before the effect begins: transparent for XCG, which fades in,
        // covered by white for the other two, which are uncovered.
        if (id == CMD_XCG) {
            evt_view_alpha(3, 0);
            fx_start(3);
        } else {
            evt_view_white(3);
            fx_start(id == CMD_WCG ? 4 : 5);
        }
        ++evt.line;
        return id;
    case CMD_STM:
    case CMD_STL:
    case CMD_STR:
        evt_view_stand(evt.pic_slot, evt.pic_label);
        break;
    case CMD_STM_OFF:
    case CMD_STL_OFF:
    case CMD_STR_OFF:
        evt_view_slot_off(evt.pic_slot, false);
        break;
    // Takes down slots 1 to 3 at once, leaving the background (0) and the overlay (4).
    case CMD_STZ_OFF:
        for (int s = 1; s <= 3; ++s)
            evt_view_slot_off(s, false);
        break;
    case CMD_SDM_DETH:
    case CMD_SDL_DETH:
    case CMD_SDR_DETH:
        evt.fx_slot = evt.pic_slot;
        fx_start(8);
        ++evt.line;
        return id;
    case CMD_CG_CLR:
        evt_view_clear_all();
        break;
    case CMD_CFL:
    case CMD_WFL:
    case CMD_WHITE_IN:
    case CMD_WHITE_OUT:
        // WHITE_OUT starts transparent and rises to full white; the others start at full alpha and
        // fade away. The tint comes after the white sheet is set up because it colours that sheet.
        evt_view_white(4);
        if (id == CMD_CFL)
            evt_view_tint(4, evt.cfl_r, evt.cfl_g, evt.cfl_b);
        if (id == CMD_WHITE_OUT)
            evt_view_alpha(4, 0);
        fx_start(id == CMD_WHITE_OUT ? 7 : 6);
        ++evt.line;
        return id;
    // Only arms the cross-over. Lines go on running until a stopping command such as TALKIN, so
    // the pictures of the new scene can be changed in between.
    case CMD_TALKSET:
        evt.talk_mode = 1;
        break;
    case CMD_CAPSET:
        evt.talk_mode = 10;
        break;
    // Does nothing itself: it stops so that the stop rules see the armed talk_mode and start the
    // cross-over.
    case CMD_TALKIN:
    case CMD_CAPIN:
        ++evt.line;
        return id;
    case CMD_TALKOUT:
    case CMD_CAPOUT:
        fade_cap_out();
        ++evt.line;
        return id;
    case CMD_CAPCLR:
        fade_cap_clr();
        break;
    case CMD_CAPGET:
        fade_cap_get();
        break;
    case CMD_FADESET:
        evt.pause = 1;
        break;
    case CMD_FADEIN:
    case CMD_FADEOUT:
    case CMD_FADEOUT_BK:
    case CMD_FADEOUT_END:
        evt.fade_req = id == CMD_FADEIN ? 1 : id == CMD_FADEOUT ? 2 : id == CMD_FADEOUT_BK ? 11 : 10;
        ++evt.line;
        return id;
    case CMD_FADE_CLR:
        fade_clr();
        break;
    case CMD_BGM:
    case CMD_BGM_FADE_IN:
        // A negative number means no tune is named, and the music playing now is left as it is.
        if (evt.bgm_no >= 0) {
            bgm_play_no(evt.bgm_no);
            if (id == CMD_BGM_FADE_IN)
                bgm_fadein();
        }
        break;
    case CMD_BGM_OFF:
        bgm_stop();
        break;
    case CMD_BGM_FADE_OUT:
        bgm_fadeout();
        break;
    case CMD_BGM_REPLAY:
        bgm_replay();
        break;
    case CMD_BGM_AUTOSTOP_OFF:
    case CMD_BGM_AUTOSTOP_ON:
        save_dw_set(SAVE_BGM_AUTOSTOP_DW, id == CMD_BGM_AUTOSTOP_ON ? 1 : 0);
        break;
    case CMD_SE:
        se_play_one(evt.se_label);
        break;
    // SE_WAIT plays its own sound first; SE_MATI waits for the one that is already playing.
    case CMD_SE_WAIT:
    case CMD_SE_MATI:
        if (id == CMD_SE_WAIT)
            se_play_one(evt.se_label);
        fx_start(2);
        ++evt.line;
        return id;
    case CMD_SE_LP_ON:
        se_lp_on(evt.se_label);
        break;
    case CMD_SE_LP_OFF:
        se_lp_off();
        break;
    case CMD_TYPE_H:
        evt.type_h = 1;
        ++evt.line;
        return id;
    case CMD_DRAW:
        evt.drawn = 1;
        ++evt.line;
        return id;
    case CMD_MES_OFF:
    case CMD_MES_CLR:
        if (act_mes_cur && act_mes_cur->type == 1)
            sys_mes_reset();
        act_mes_clear();
        if (id == CMD_MES_OFF)
            act_mes_draw_off();
        break;
    case CMD_TITLE_GO:
        title_go();
        break;
    case CMD_SEL:
    case CMD_KEN_MAKE:
    case CMD_VSEL:
        // A choice window without rows could never be answered, so the command is reported and
        // passed over.
        if (evt.sel_cnt <= 0) {
            evt_script_error("a choice without options", line);
            break;
        }
        // Remembers which event owns the choice, for the branch test and for the jump back in
        // VSEL_LOOP.
        evt.sel_evt = evt.evt_no;
        if (id == CMD_VSEL) {
            evt.sel_state = 2;
            // The branch stays closed with no answer until sel_poll stores the chosen row, so an
            // earlier VSEL's answer cannot select a branch of this one.
            evt.vsel_open = 0;
            evt.vsel_branch = -1;
            evt.vsel_answer = -1;
            if (evt.vsel_ex)
                evt_sel_open(2);
            else
                evt_sel_open(1);
        } else {
            evt.sel_state = 1;
            evt_sel_open(0);
        }
        ++evt.line;
        return id;
    case CMD_SEL_LOOP:
        evt_script_error("SEL_LOOP: a SEL answer leads nowhere", line);
        break;
    case CMD_VSEL_LOOP:
        if (!in_taken_branch()) {
            evt_script_error("VSEL_LOOP outside a taken choice branch", line);
            break;
        }
        evt_sel_close();
        evt.evt_no = evt.sel_evt;
        evt.line = evt.sel_line;  // the VSEL line runs again
        return -3;
    // Restarts the event from its first line without evt_first_line, so a window type on that line
    // is now handled by apply_type.
    case CMD_YOME_SEL:
        if (!in_taken_branch()) {
            evt_script_error("YOME_SEL outside a taken choice branch", line);
            break;
        }
        evt.line = 0;
        return -3;
    case CMD_VEND:
        evt.vsel_open = 0;
        break;
    case CMD_PEND:
        break;
    case CMD_FEND:
        break;
    case CMD_EVENT_FLAG_ON:
    case CMD_EVENT_FLAG_OFF:
    case CMD_EVENT_FLAG_END:
        // Flag numbers above the limit would write past the flag area of the record and are
        // reported; negative ones, meaning no flag, are ignored silently.
        if (evt.flag_no >= EVT_FLAG_MAX) {
            evt_script_error("flag number 128 or more", line);
            break;
        }
        // ON stores 1, OFF stores 0 and END stores 100, so a flag that has been ended can be told
        // from one that is merely raised.
        if (evt.flag_no >= 0)
            save_byte_set(SAVE_EVT_FLAG_OFS + evt.flag_no,
                          id == CMD_EVENT_FLAG_ON ? 1 : id == CMD_EVENT_FLAG_OFF ? 0 : 100);
        break;
    case CMD_SAVE_STOP_ON:
    case CMD_SAVE_STOP_OFF:
        save_dw_set(SAVE_SAVE_STOP_DW, id == CMD_SAVE_STOP_ON ? 1 : 0);
        break;
    // Appended behind the events already queued; list_next reads the count when the current event
    // is over, so even the last event of a list can extend it.
    case CMD_M_ADD:
        evt_list_add(evt.target_evt);
        break;
    case CMD_WAIT:
        fx_start(1);
        ++evt.line;
        return id;
    // run_lines returns EVT_LINE for this id directly, without asking the stop rules.
    case CMD_EVT_CHK_END:
        ++evt.line;
        return id;
    case CMD_NAME_INPUT:
        evt_script_error("NAME_INPUT waits for an answer nothing gives", line);
        break;
    case CMD_TENSYOKU:
        fx_start(9);
        ++evt.line;
        return id;
    case CMD_SAKABA:
    case CMD_TOUGI:
    case CMD_VS_A:
    case CMD_VS_B:
    case CMD_GOUSEI:
        fx_start(id == CMD_SAKABA ? 10 : id == CMD_TOUGI ? 16 : id == CMD_VS_A ? 17 : id == CMD_VS_B ? 18 : 19);
        ++evt.line;
        return id;
    case CMD_WORLD_BGM:
        save_dw_set(SAVE_WORLD_BGM_DW, evt.bgm_no);
        break;
    case CMD_MCLR:
        evt_fx_clear();
        break;
    // The script is held until the timed-effect queue has been emptied, which evt_main sees as a
    // write index of 0.
    case CMD_MWAIT:
        ++evt.line;
        evt.mwait = 1;
        return id;
    case CMD_MEND:
        // Steps through the queued entries instead of dropping them unplayed as MCLR does. The
        // guard bounds the loop, so an entry that does not finish cannot hold the frame.
        for (int guard = 0; evt.fx_write > 0 && guard < EVT_FX_MAX * 4; ++guard) {
            evt_fx_ent& e = evt.fx[evt.fx_read];
            e.timer = 1 << 28;  // to its end at once
            evt_fx_step();
        }
        evt_fx_clear();
        break;
    // A taken call has set the new position, so it must not be stepped; a refused one falls
    // through to the line after it.
    case CMD_CALL:
        if (call_event(evt.target_evt, line))
            return -3;
        break;
    case CMD_ALPHA_SET:
        break;
    case CMD_ALPHA_IN:
    case CMD_ALPHA_OUT:
        ++evt.line;
        // Set to transparent before the effect starts, so the group is not seen at full strength
        // for a frame.
        if (id == CMD_ALPHA_IN)
            evt_view_group_alpha(0);
        fx_start(id == CMD_ALPHA_IN ? 30 : 31);
        return id;
    default:
        if (is_type_cmd(id)) {
            apply_type(id);
            break;
        }
        if (id >= CMD_CG0 && id <= CMD_CG3) {
            evt_view_cg(evt.pic_slot, evt.pic_label);
            break;
        }
        if (id >= CMD_CG0_OFF && id <= CMD_CG3_OFF) {
            evt_view_slot_off(evt.pic_slot, false);
            break;
        }
        // Telling the two apart by CMD_CG3_AIN alone needs the AIN ids to lie below the AOUT ids
        // in the enum.
        if ((id >= CMD_CG0_AIN && id <= CMD_CG3_AIN) || (id >= CMD_CG0_AOUT && id <= CMD_CG3_AOUT)) {
            evt_view_cg(evt.pic_slot, evt.pic_label);
            if (evt.alpha_rec)
                break;
            evt.fx_slot = evt.pic_slot;
            if (id <= CMD_CG3_AIN)
                evt_view_alpha(evt.pic_slot, 0);
            fx_start(id <= CMD_CG3_AIN ? 28 : 29);
            ++evt.line;
            return id;
        }
        if (id >= CMD_PSEL && id <= CMD_PSEL_LES2) {
            // Nothing answers a party choice: its branches are passed over.
            evt_script_error("party choice waits for an answer nothing gives", line);
            evt.psel_answer = -2;
            break;
        }
        // Ids with no run-time action end up here and the next line follows.
        break;
    }
    return -1;
}

// Runs as many lines as it can in one frame and leaves only at a stop or at the event's end.
// Returning from a CALL is no stop: the caller's next line runs in the same frame.
int run_lines()
{
    for (;;) {
        // Reading past the last line ends the event, in a branch or not.
        if (!has_line(evt.line)) {
            if (event_return())
                continue;
            return event_end(EVT_ENDED);
        }
        const char* line = cur_line();
        // Each line is parsed before the mask is asked, also in a branch that is passed over; a
        // masked line is then stepped without being acted on.
        const int id = mes_parse(line);
        if (mes_branch_masked()) {
            ++evt.line;
            continue;
        }
        // Comes after the mask test, so an empty line inside a masked branch does not end the
        // event.
        if (!line[0]) {
            if (event_return())
                continue;
            return event_end(EVT_ENDED);
        }
        const int r = act(id, line);
        if (r == -2)
            return event_end(EVT_ENDED);
        if (r == -3)
            continue;
        if (r == -1) {
            ++evt.line;
            continue;
        }
        if (r == CMD_EVT_CHK_END)
            return EVT_LINE;
        return stop_rules(r);
    }
}

// The choice window's answer.
void sel_poll()
{
    // A negative row means no answer yet. For a VSEL the row becomes the branch number: the second
    // row, 1, opens branch 1.
    const int row = evt_sel_answer();
    if (row < 0)
        return;
    se_sys_play(0);
    evt_sel_close();
    if (evt.sel_state == 2) {
        evt.vsel_answer = row;
        evt.vsel_open = 1;
        evt.vsel_ex = 0;
    }
    evt.sel_state = 0;
}

}  // namespace

void evt_fx_clear()
{
    evt.fx_read = 0;
    evt.fx_write = 0;
    std::memset(evt.fx, 0, sizeof evt.fx);
}

// The write index grows until the queue is emptied as a whole, so the limit covers the entries
// added since the last clear, finished ones included. A null label leaves the text empty and a
// long one is cut to the buffer.
bool evt_fx_add(int cls, int kind, int duration, const char* label)
{
    if (evt.fx_write >= EVT_FX_MAX) {
        evt_script_error("the timed-effect queue is full (64 entries)", cur_line());
        return false;
    }
    evt_fx_ent& e = evt.fx[evt.fx_write++];
    e = evt_fx_ent{};
    e.cls = cls;
    e.kind = kind;
    e.duration = duration;
    if (label)
        std::snprintf(e.label, sizeof e.label, "%s", label);
    return true;
}

// Only the entry at the read index runs, so queued effects play one after another. An entry goes
// from step 0 (set up) to 1 (running) to 2 (done).
void evt_fx_step()
{
    if (evt.fx_read >= evt.fx_write) {
        if (evt.fx_write)
            evt_fx_clear();
        return;
    }
    evt_fx_ent& e = evt.fx[evt.fx_read];
    int ticks = logic_tick();
    // Skip mode or a held skip key makes the effects run ten times as fast instead of dropping
    // them.
    if ((act_mes_cur && act_mes_cur->btn_mode == ACT_MES_BTN_SKIP) || skip_held())
        ticks *= 10;
    // The set-up frame adds no ticks, so an effect begins at its true starting alpha.
    if (e.step == 0) {
        e.step = 1;
        // A sound is done as soon as it has started; the queue does not wait for it to end.
        if (e.cls == 1) {
            se_play_one(e.label);
            e.step = 2;
        } else if (e.kind == 2) {
            evt_view_cg(0, e.label);
            evt_view_white(3);
        } else if (e.kind == 3) {
            evt_view_cg(3, e.label);
            evt_view_alpha(3, 0);
        } else if (e.kind == 4) {
            evt_view_white(4);
        }
    } else {
        e.timer += ticks;
    }
    if (e.step == 1) {
        // Kind 3 has a fixed length. For kind 4 with duration 30, d is 480; at timer 240 progress
        // is 127 and the sheet's alpha 255 - 127 = 128.
        const int d = e.kind == 3 ? 480 : e.duration * 16;
        const int a = progress(e.timer, d);
        if (e.kind == 2 || e.kind == 4) {
            const int slot = e.kind == 2 ? 3 : 4;
            evt_view_alpha(slot, 255 - a);
            if (a >= 255) {
                evt_view_slot_off(slot, true);
                e.step = 2;
            }
        } else if (e.kind == 3) {
            evt_view_alpha(3, a);
            if (a >= 255) {
                evt_view_move_to_bg_slot();
                e.step = 2;
            }
        } else {
            // An unknown kind finishes at once, so it cannot block the entries behind it.
            e.step = 2;
        }
    }
    // Emptying after the last entry brings the write index back to 0, which is what releases MWAIT
    // and gives the queue its full room again.
    if (e.step == 2 && ++evt.fx_read >= evt.fx_write)
        evt_fx_clear();
}

// Runs on entry to an event, by start or by CALL. It expects evt_no and line to be set already.
void evt_first_line()
{
    mark_seen(evt.evt_no);
    // The table ends at a negative event number, and only the first row for this event counts.
    for (const evt_cg_row* r = evt_cg_tbl; r->evt_no >= 0; ++r)
        if (r->evt_no == evt.evt_no) {
            evt.cg_row = r->row;
            evt.cg_index = r->index;
            // Row 0 means no picture. The bounds keep the index inside the seen tables: row 2,
            // index 3 gives 2 * 32 + 3 = 67.
            if (evt.cg_row != 0 && evt.cg_index >= 0 && evt.cg_index < 16 && evt.cg_row > 0 && evt.cg_row < 512) {
                const uint32_t idx = uint32_t(evt.cg_row) * 32 + uint32_t(evt.cg_index);
                // The record holds one of two layouts, chosen by its flag word; the system file is
                // marked in both cases, so the picture stays known across save slots.
                if (save_dw_get(SAVE_V2_FLAG_DW))
                    save_byte_set(SAVE_V2_OFS + idx + 8, 1);
                else
                    save_byte_set(SAVE_CG_SEEN_OFS + idx, 1);
                sys_file.cg_seen[evt.cg_row][evt.cg_index] = 1;
            }
            break;
        }
    // Only a window-type command is taken here; any other first line is
    // parsed once, by the runner, so its arguments act once.
    const int first = evt.line;
    const char* line = mes_line(evt.evt_no, first);
    int id = -1;
    if (line[0] == '#') {
        // The name is what stands between # and the colon, or the rest of the line when there is
        // none. It is looked up first, so that only a window type gets parsed here.
        const char* colon = std::strchr(line, ':');
        const std::string name(line + 1, colon ? size_t(colon - line - 1) : std::strlen(line + 1));
        const int row = mes_cmd_find(name.c_str());
        if (row >= 0 && is_type_cmd(mes_cmd_tbl[row].id))
            id = mes_parse(line);
    }
    if (is_type_cmd(id)) {
        switch (id) {
        case CMD_TYPE_W:
        case CMD_TYPE_H:
            // The wide window; the pictures keep their places.
            if (act_mes_cur)
                act_mes_type_wide();
            break;
        // sys_mode makes show_story_line collect this event's lines as a system message.
        case CMD_TYPE_R:
        case CMD_TYPE_C:
            evt.win_type_flag = id == CMD_TYPE_R ? 1 : 0;
            if (act_mes_cur) {
                act_mes_cur->sys_mode = 1;
                act_mes_layout_box();
            }
            break;
        case CMD_TYPE_DQ:
            evt.win_type_flag = 0;
            sys_mes_init_evt();
            break;
        default:
            apply_type(id);
            break;
        }
        // The window type has been used up, so the runner begins with the line after it.
        evt.line = first + 1;
    }
    // evt_main and evt_mes_wait both test this flag and together let the event end without running
    // its lines; call_event uses it to go straight back to the caller.
    if (sys_file.script_skip && id == CMD_TYPE_H)
        evt.type_h_skip = 1;
}

// Resets the whole event state except what must outlive one event: the effect times, the play
// list, the last sound label, the tune number and the picture position. A new field that has to
// survive must be copied out and back here.
void evt_start(int n)
{
    // Must come before the reset, while the state still describes the open choice window.
    evt_sel_close();
    const int flash = evt.flash_time, alpha = evt.alpha_time;
    int list[EVT_LIST_MAX];
    std::memcpy(list, evt.list, sizeof list);
    const int list_cnt = evt.list_cnt, list_idx = evt.list_idx, list_state = evt.list_state;
    char se_label[EVT_LABEL_TEXT];
    std::memcpy(se_label, evt.se_label, sizeof se_label);
    const int bgm_no = evt.bgm_no, cg_row = evt.cg_row, cg_index = evt.cg_index;
    evt = evt_state_t{};
    evt.flash_time = flash;
    evt.alpha_time = alpha;
    std::memcpy(evt.list, list, sizeof list);
    evt.list_cnt = list_cnt;
    evt.list_idx = list_idx;
    evt.list_state = list_state;
    std::memcpy(evt.se_label, se_label, sizeof se_label);
    evt.bgm_no = bgm_no;
    evt.cg_row = cg_row;
    evt.cg_index = cg_index;
    // -1 stands for none in these fields, because 0 is a valid branch, answer, event and flag
    // number.
    evt.vsel_branch = evt.vsel_answer = -1;
    evt.fsel_flag = -1;
    evt.psel_branch = evt.psel_answer = -1;
    evt.target_evt = -1;
    evt.flag_no = -1;
    evt.ext_id = -1;
    evt.evt_no = n;
    evt.line = 0;
    evt_skip_override = 0;
    if (act_mes_cur)
        evt.auto_flag = act_mes_cur->btn_mode == ACT_MES_BTN_AUTO ? 1 : 0;
    mark_seen(n);
    evt_first_line();
}

// Drops the tune number that evt_start carries over, so a tune named by an earlier event is not
// taken for this one's.
void evt_play(int n)
{
    evt_start(n);
    evt.type_h = 0;
    evt.bgm_no = -1;
    evt_mes_init();
}

// Shuts down what an event can leave running: queued effects, window, choice, captions and sounds.
// Position and play list are not touched.
void evt_stop()
{
    evt_fx_clear();
    act_mes_clear();
    act_mes_draw_off();
    evt_mes_free();
    evt_sel_close();
    evt_cap_close();
    se_lp_off();
    se_one_stop();
    evt.call_depth = 0;
    evt.vsel_open = evt.fsel_open = evt.psel_open = 0;
    evt.sel_state = 0;
}

// One frame of the script. The checks are gates in a fixed order: each pending wait returns before
// run_lines, so no line runs until all of them are clear.
int evt_main()
{
    if (evt.end_code)
        return evt.end_code;
    evt_view_ahead();
    // Answers as if a line were shown; the caller then asks evt_mes_wait, which answers 2, and the
    // event is over.
    if (evt.type_h_skip)
        return EVT_LINE;
    if (evt.mwait) {
        if (evt.fx_write > 0)
            return EVT_RUNNING;
        evt.mwait = 0;
    }
    // Even on the frame in which the effect ends no line runs; the script goes on with the next
    // frame.
    if (evt.fx_kind) {
        fx_advance();
        return EVT_RUNNING;
    }
    if (evt.fade_phase) {
        // The pictures are hidden only once the fade is done, so they do not vanish in view of the
        // player.
        if (!fade_state.done)
            return EVT_RUNNING;
        const int phase = evt.fade_phase;
        evt.fade_phase = 0;
        evt_view_hide_all();
        if (phase == 10) {
            act_mes_clear();
            if (event_return())
                return EVT_RUNNING;
            return event_end(EVT_FADE_END);
        }
    }
    if (evt.talk_mode == 20) {
        const int step = 2 * logic_tick();
        // Compared before subtracting, so the 8-bit alpha cannot wrap below 0. With 8 ticks a
        // frame the step is 16, and a full 255 ends on the 16th frame.
        if (fade_state.capture_alpha > step) {
            fade_state.capture_alpha = uint8_t(fade_state.capture_alpha - step);
            return EVT_RUNNING;
        }
        fade_cap_end();
        evt.talk_mode = 0;
        return EVT_RUNNING;
    }
    if (evt.sel_state == 1 || evt.sel_state == 2) {
        sel_poll();
        return EVT_RUNNING;
    }
    if (evt.cap_state == 2) {
        if (evt_cap_step())
            evt.cap_state = 0;
        return EVT_RUNNING;
    }
    return run_lines();
}

// One frame of waiting on a shown line. Answers 0 to keep waiting, 1 when the position has moved
// and evt_main should run again, 2 when the event is over.
int evt_mes_wait()
{
    if (evt.end_code || evt.retry || evt.type_h_skip)
        return 2;
    evt_view_ahead();
    act_mes* m = act_mes_cur;
    // One state serves both the hidden window and the open log; cancel leaves either, and the line
    // cannot advance meanwhile.
    if (evt.view_state) {
        run_watch_player_waits();
        mes_log_ctrl();
        if (cancel_pressed()) {
            mes_log_close();
            act_mes_draw_on();
            evt.view_state = 0;
        }
        return 0;
    }
    const bool decide = decide_pressed();
    if (m) {
        evt.auto_flag = m->auto_state == 0 && m->btn_mode == ACT_MES_BTN_AUTO ? 1 : 0;
        // This press only stops auto mode; returning here keeps it from also advancing the line.
        if (decide && m->auto_state == 1 && m->btn_mode == ACT_MES_BTN_AUTO) {
            m->auto_state = -1;
            act_mes_draw_on();
            return 0;
        }
    }
    // Until the line is fully out, the hide, log, voice and advance inputs below are not looked
    // at.
    if (!act_mes_is_end())
        return 0;
    run_watch_player_waits();
    int ready = 0;
    if (m && m->btn_mode == ACT_MES_BTN_AUTO && !decide) {
        // A voiced line that waits for its voice goes on when the voice ends; otherwise the delay
        // must have run out on two frames before the line advances.
        if (m->voice[0] && m->voice_wait)
            ready = voice_is_end();
        else if (m->auto_timer >= m->auto_wait && ++evt.auto_cnt >= 2) {
            evt.auto_cnt = 0;
            ready = 1;
        }
    }
    if (cancel_pressed()) {
        se_sys_play(0);
        act_mes_draw_off();
        evt.view_state = 1;
        return 0;
    }
    if (decide && act_mes_voice_btn()) {
        act_mes_voice_replay();
        return 0;
    }
    // A log request: decide with either of the window's button words on the
    // log button (its requested mode, or the pointer resting on it: a click
    // there opens the log, it does not go on to the next line), the wheel,
    // or the middle button.
    const bool on_log = m && (m->btn_mode == ACT_MES_BTN_LOG || m->btn_hover == ACT_MES_BTN_LOG);
    if (m && ((decide && on_log) || g_MouseWheel != 0 || (g_BtnTrigger & BTN_MOUSE_MIDDLE))) {
        // The request is cleared, or the log would count as asked for again after it is closed.
        m->btn_mode = ACT_MES_BTN_NONE;
        act_mes_draw_off();
        mes_log_open();
        evt.view_state = 1;
        return 0;
    }
    if (skip_held())
        act_mes_click();
    if (!decide && !skip_held() && !ready)
        return 0;
    // The index still stands on the line just read, so it is stepped here. A return to a caller
    // needs no step, as its address is already past the CALL.
    if (has_line(evt.line + 1)) {
        ++evt.line;
        return 1;
    }
    if (event_return())
        return 1;
    evt.end_code = EVT_ENDED;
    return 2;
}

// list_state is left alone, so list_next can set 1000 and then empty the list without losing that
// answer.
void evt_list_clear()
{
    std::memset(evt.list, 0, sizeof evt.list);
    evt.list_cnt = 0;
    evt.list_idx = 0;
}

// An event number out of range or a full list is ignored without a message.
void evt_list_add(int n)
{
    if (n < 0 || n >= EVT_NO_MAX || evt.list_cnt >= EVT_LIST_MAX)
        return;
    evt.list[evt.list_cnt++] = n;
}

namespace {
// Starts the play list's next event, or ends the list (emptied).
void list_next()
{
    ++evt.list_idx;
    if (evt.list_idx >= evt.list_cnt) {
        evt.list_state = 1000;
        evt_list_clear();
        return;
    }
    // evt_start keeps the list and its index, so the position in the list survives the reset.
    evt_start(evt.list[evt.list_idx]);
    evt.type_h = 0;
    evt.bgm_no = -1;
    evt_mes_init();
    evt.list_state = 0;
}
}  // namespace

void evt_list_init()
{
    sys_mes_clear();
    sys_mes_close();
    voice_stop();
    menu_mode = 22;
    evt.list_idx = 0;
    evt.list_state = 0;
    // An empty list counts as played to its end at once, so a caller waiting for 1000 does not
    // hang.
    if (evt.list_cnt <= 0) {
        evt.list_state = 1000;
        return;
    }
    // Started directly, because list_next would step the index first and miss entry 0.
    evt_start(evt.list[0]);
    evt.type_h = 0;
    evt.bgm_no = -1;
    evt_mes_init();
}

// State 0 runs the script, 1 waits on a shown line, 1100 to 1104 follow a TYPE_H stop, and 1000 is
// the end, which stays until a new list is started.
int evt_list_main()
{
    switch (evt.list_state) {
    case 0: {
        const int r = evt_main();
        if (r == EVT_FADE_END || r == EVT_ENDED || r == EVT_EXIT)
            list_next();
        else if (r == EVT_TYPE_H)
            evt.list_state = 1100;
        else if (r != EVT_RUNNING)
            evt.list_state = 1;
        break;
    }
    case 1: {
        const int r = evt_mes_wait();
        if (r == 1)
            evt.list_state = 0;
        else if (r == 2)
            list_next();
        break;
    }
    // One state per frame: 1100, 1101, 1102, 1103, 1104, or straight from 1101 to 1104 when
    // scripts are skipped.
    case 1100:
    case 1102:
    case 1103:
        ++evt.list_state;
        break;
    case 1101:
        evt.list_state = sys_file.script_skip ? 1104 : 1102;
        break;
    case 1104:
        // Both files are written before the next event starts, so the marks made so far are stored
        // first.
        save_slot_write();
        save_sys_write();
        list_next();
        break;
    default:
        break;
    }
    return evt.list_state;
}
