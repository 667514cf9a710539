// Menu mode 13: the story event that follows a match or an ending, the
// endings' staff rolls and the event after each ending, then back to the
// menus with an autosave.
#include <cstdint>

#include "app/act_mes.h"
#include "app/bgm.h"
#include "app/end_roll.h"
#include "app/mes_log.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "app/voice.h"
#include "camp/camp_save.h"
#include "flow/evt_run.h"
#include "flow/info.h"
#include "flow/menu_modes.h"
#include "flow/menu_shell.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "flow/scene.h"
#include "platform/log.h"

// Runs a story event as a state machine: each call of hcg_main performs one state of hcg_st. State
// 0 prepares, 300 picks and starts the pending event, 301 and 302 run it, and 310 ends it. From
// 310 control leaves for the menus or, while the save's ending slot is set, passes through a staff
// roll (200 to 202, or 220 to 222) that queues one more event and returns to 300. The pending
// event and the ending slot live in the save record and link these steps. hcg_exit puts the state
// back to 0.
int hcg_st;

namespace {

constexpr int EVT_COUNT = 1024;
constexpr int SLOT_ENDING = info_slot_at(28072);

void shell_bg_release()
{
    if (!menu_shell)
        return;
    for (spr_entry* s : {menu_shell->bg, menu_shell->bg2})
        if (s)
            s->visible = 0;
}

// The event of the story slot by the talk setting: 2 the second, 1 the
// first, 0 the second once the first was seen; after an ending always the
// first.
int hcg_evt_pick(int chr, int step)
{
    const int first = ending_evt_get(chr, step, 0);
    if (first < 0)
        return -1;
    if ((chr == 38 || chr == 213) && step == 2)
        return first;
    switch (save_rec->talk_set) {
    case 2:
        return ending_evt_get(chr, step, 1);
    case 1:
        return first;
    default:
        // The range test must come before the evt_seen lookup. With first at 120, an unseen 120 is
        // returned and a seen one gives the second event, whose own range is checked by hcg_play.
        return first < EVT_COUNT && save_rec->evt_seen[first] ? ending_evt_get(chr, step, 1) : first;
    }
}

void hcg_play()
{
    save_rec->evt_pending[0] = 0;
    if (!bgm_chk_name("tav_cgview.ogg"))
        bgmset("tav_cgview.ogg", 0);
    const int chr = int(save_rec->evt_pending[1]), step = int(save_rec->evt_pending[2]);
    const int e = hcg_evt_pick(chr, step);
    if (e < 0 || e >= EVT_COUNT) {
        if (e >= EVT_COUNT)
            LogTxtPrintf("hcg: event %d of (%d, %d) lies outside the events; nothing played\n", e, chr, step);
        hcg_st = 310;
        return;
    }
    if (chr >= 0 && chr < 512 && step >= 0 && step < 16)
        sys_file.cg_seen[chr][step] = 1;
    else
        LogTxtPrintf("hcg: follow-up (%d, %d) has no seen flag\n", chr, step);
    mes_log_clear();
    act_mes_type_wide();
    evt_play(e);
    // Both seen flags are set when the event starts, not when it ends, so one that is cut short
    // still counts as seen the next time hcg_evt_pick chooses.
    save_rec->evt_seen[e] = 1;
    sys_file.event_seen[e] = 1;
    save_sys_write();
    hcg_st = 301;
}

void music_voice_stop()
{
    bgm_stop();
    voice_stop();
}

}  // namespace

void hcg_main()
{
    if (!save_rec)
        return;
    switch (hcg_st) {
    case 0:
        shell_bg_release();
        vg_font_load(vg_font26);
        hcg_st = 300;
        break;
    case 300:
        hcg_play();
        break;
    case 301: {
        const int r = evt_main();
        if (r == 2)
            hcg_st = 310;
        else if (r != 0)
            hcg_st = 302;
        break;
    }
    case 302: {
        const int r = evt_mes_wait();
        if (r == 1)
            hcg_st = 301;
        else if (r == 2)
            hcg_st = 310;
        break;
    }
    case 310:
        evt_stop();
        music_voice_stop();
        if (save_rec->info_slot[SLOT_ENDING] == 0) {
            // State 330 has no case below, so further calls do nothing until hcg_exit resets it.
            hcg_st = 330;
            menu_enter_st = 0;
            if (menu_shell)
                menu_shell->cur_mode = MENU_HCG;
            menu_mode_change(MENU_ENTER);
            menu_mode = MENU_ENTER;
            vg_font_tex_free(vg_font26);
            // Saved last, after hcg_play has cleared the pending flag and the mode has changed.
            camp_save_now();
        } else {
            hcg_st = save_rec->info_slot[SLOT_ENDING] == 2 ? 220 : 200;
        }
        break;
    case 200:
    case 220:
        shell_bg_release();
        vg_font_tex_free(vg_font26);
        // prog_flag starts at byte 688, so byte 774 is index 86 and byte 753 is index 65.
        save_rec->prog_flag[(hcg_st == 220 ? 774 : 753) - 688] = 1;
        hcg_st == 220 ? end_roll2_start() : end_roll_start();
        ++hcg_st;
        break;
    case 201:
    case 221:
        if (hcg_st == 221 ? end_roll2_ctrl() : end_roll_ctrl()) {
            hcg_st == 221 ? end_roll2_free() : end_roll_free();
            ++hcg_st;
        }
        break;
    case 202:
    case 222: {
        const bool two = hcg_st == 222;
        save_rec->evt_pending[0] = 1;
        save_rec->evt_pending[1] = two ? 213 : 38;
        save_rec->evt_pending[2] = 2;
        save_rec->prog_flag[(two ? 766 : 693) - 688] = 2;
        // Clearing the slot ends the loop: when the queued event reaches 310 again, the slot reads
        // 0 and the menus follow instead of another roll.
        save_rec->info_slot[SLOT_ENDING] = 0;
        hcg_st = 300;
        break;
    }
    default:
        break;
    }
}

void hcg_exit()
{
    if (hcg_st == 0)
        return;
    hcg_st = 0;
    voice_stop();
    evt_stop();
}
