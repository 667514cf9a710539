// The new game (mode 12).
#include "menus/new_game.h"

#include <cstring>

#include "app/fade.h"
#include "app/filectrl.h"
#include "app/hit.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "app/voice.h"
#include "camp/camp_save.h"
#include "flow/chr_make.h"
#include "flow/menu_modes.h"
#include "flow/menu_shell.h"
#include "flow/save.h"
#include "flow/scene.h"
#include "flow/waza_text.h"
#include "menus/setu_info.h"
#include "platform/input_words.h"

// Sets up a new save and hands over to the guide, one state step per new_main call. new_init
// clears the shared block, writes the defaults through new_save_set and starts at ST_BEGIN. Two
// steps later to_guide changes the menu mode, and ST_DONE then makes the guide current. The option
// states use the same block: new_opt_build creates the pictures and hit areas, option_input turns
// a decided item into a setting, and new_opt_draw shows the result. new_st lives outside the
// block, so it outlasts new_exit.
new_state_t* new_state;
int new_st;

const new_opt_item new_opt_tbl[NEW_OPT_ITEMS] = {
    {1, 0, 1000, 50, 228, 66},
    {2, 0, 968, 211, 320, 190},
    {2, 1, 648, 211, 320, 190},
    {2, 2, 328, 211, 320, 190},
    {2, 3, 8, 211, 320, 190},
    {3, 0, 968, 491, 320, 190},
    {3, 1, 648, 491, 320, 190},
    {3, 4, 328, 491, 320, 190},
    {3, 5, 8, 491, 320, 190},
};

namespace {

// Static storage for the screen. new_state points here while the screen is open and is null
// otherwise; the functions below work on the block directly, so its contents count only between
// new_init and new_exit.
new_state_t block;
int voice_pending;

// Three chains run through these numbers: 200, 201, 202 goes straight to the guide; 10, 11, 20,
// 21, 22 does so after the start button; 100, 101, 110, 111 shows two explanations and ends in 0,
// the option input.
enum : int {
    ST_INPUT = 0,
    ST_START = 10,
    ST_VOICE = 11,
    ST_FADE = 20,
    ST_LEAVE_OPT = 21,
    ST_OPT_DONE = 22,
    ST_HELP_A = 100,
    ST_HELP_A_WAIT = 101,
    ST_HELP_B = 110,
    ST_HELP_B_WAIT = 111,
    ST_BEGIN = 200,
    ST_CHANGE = 201,
    ST_DONE = 202,
};

// To the guide: the mode change, then a fade-in.
void to_guide()
{
    if (menu_shell)
        menu_shell->cur_mode = MENU_NEW;
    menu_mode_change(MENU_SETU);
    fade_in();
    // scene_next has to take the current scene before scene_no is overwritten; swapped, both would
    // hold SCENE_FADE_WAIT and the scene to return to would be lost.
    scene_next = scene_no;
    scene_no = SCENE_FADE_WAIT;
}

void to_guide_done()
{
    menu_mode = MENU_SETU;
    if (menu_shell)
        menu_shell->cur_mode = MENU_SETU;
}

// Writes the value twice: the block's copy is what new_opt_draw compares against, the record's
// copy is what gets saved. Without a save record the copy in the block still changes.
void set_diff(int v)
{
    block.diff = v;
    if (save_rec)
        save_rec->diff_option = uint32_t(v);
}

void set_start(int v)
{
    block.start = v;
    if (save_rec)
        save_rec->start_option = uint32_t(v);
}

void option_input()
{
    new_state_t& n = block;
    // The hit ids are the table indexes given in new_opt_build, so a decided id reads its row
    // directly: id 4 is {2, 3, ...} and ends in set_diff(3). A negative id means nothing was
    // decided.
    const int decided = menu_hover_step(n.hover, n.group);
    if (n.hover.changed && n.hilite) {
        if (n.hover.id >= 0 && n.hover.item) {
            const new_opt_item& it = new_opt_tbl[n.hover.id];
            spr_set(n.hilite, n.act_tex, it.x, it.y, 0, it.kind == 1 ? 0 : 200, it.w, it.h, 16);
            n.hilite->colour.a = 192;
            n.hilite->visible = 1;
        } else {
            n.hilite->visible = 0;
        }
    }
    if (decided >= 0) {
        menu_se(0);
        const new_opt_item& it = new_opt_tbl[decided];
        if (it.kind == 1) {
            if (save_rec)
                save_rec->first_lead = 40, save_rec->lead = 40;
            newgame_chr_set();
            new_st = ST_START;
        } else if (it.kind == 2) {
            set_diff(it.value);
        } else {
            set_start(it.value);
        }
        // Redrawn after the setting has changed, because the lit cell is worked out from the
        // block's current values.
        new_opt_draw();
    }
}

// One explanation page per decide until the event has no more.
void help_step(int evt, int wait_state, int next)
{
    // The first call opens the event and moves to the wait state, so a decide press is only looked
    // at from the next call on. Event 18 thus runs 100, 101 and, once closed, 110.
    if (new_st != wait_state) {
        setu_info_open(evt);
        new_st = wait_state;
        return;
    }
    if (g_BtnTrigger & BTN_DECIDE) {
        menu_se(0);
        if (setu_info_more()) {
            if (setu_info && setu_info->text)
                setu_info->text->dirty = 1;
        } else {
            setu_info_close();
            new_st = next;
        }
    }
}

}  // namespace

void new_save_set()
{
    if (!save_rec)
        return;
    gameflag_rec& r = *save_rec;
    r.cast_list_sel = cls_filectrl_label_exist("DID_VLT_ADD_V2") ? 1 : 2;
    r.diff_option = 1;
    r.start_option = 1;
    r.newgame_opt3 = 3;
    r.newgame_opt4 = 0;
    // The block's copies follow the record here, so the option pictures and the save start from
    // the same choice.
    block.diff = 1;
    block.start = 1;
    r.difficulty = 0;
    r.first_lead = 40;
    r.lead = 40;
    chr_rec& hero = r.chr[40];
    hero.comp_a = 1;
    hero.comp_b = 10;
    hero.comp_c = 1;
    // The join flags exist in two sets, and v2_on tells which one this record uses; character 40
    // is entered in that set only.
    if (r.v2_on) {
        r.v2.nakama_join[40] = 1;
        r.v2.released[40] = 1;
        r.v2.nakama_added[40] = 1;
    } else {
        r.nakama_join[40] = 1;
        r.released[40] = 1;
        r.nakama_added[40] = 1;
    }
    // Character 40 is made here too, after its comp fields and join flags were set above. Ids 41
    // to 179 are passed over.
    for (int id = 1; id <= 40; ++id)
        chr_rec_make(id);
    for (int id = 180; id <= 220; ++id)
        chr_rec_make(id);
    // Each party row is wiped and then holds character 40 as its one member. party_rec_fix comes
    // last because it works on the filled row.
    for (party_rec& p : r.party) {
        std::memset(&p, 0, sizeof p);
        p.mark = 4;
        p.count = 1;
        p.member[0] = 40;
        party_rec_fix(p);
    }
    // Written last, so that the slot receives all the defaults set above.
    save_slot_write();
}

void new_opt_build()
{
    new_state_t& n = block;
    menu_ledger& l = n.ledger;
    n.opt_tex = ledger_tex(l, "CID_NEW_OPT");
    n.act_tex = ledger_tex(l, "CID_NEW_OPT_ACT");
    n.count = NEW_OPT_ITEMS;
    // Everything created here goes through the ledger, which lets new_exit release it with a
    // single call.
    n.group = ledger_hit(l, menu_hit_group(NEW_OPT_ITEMS, NEW_OPT_ITEMS, 1, 1, 0, "NEWOPT", false));
    for (int i = 0; i < NEW_OPT_ITEMS; ++i) {
        const new_opt_item& it = new_opt_tbl[i];
        menu_hit_add(n.group, "NEWOPT", 0, i, i, 0, uint32_t(i), it.x, it.y, it.w, it.h, nullptr, uint32_t(i), 0);
        n.item[i] = ledger_spr(l);
    }
    menu_hit_finish(n.group);
    menu_act_set(n.group);
    n.hilite = ledger_spr(l);
    if (n.hilite)
        n.hilite->visible = 0;
    menu_hover_reset(n.hover);
    new_opt_draw();
}

void new_opt_draw()
{
    new_state_t& n = block;
    for (int i = 0; i < NEW_OPT_ITEMS; ++i) {
        spr_entry* s = n.item[i];
        if (!s)
            continue;
        const new_opt_item& it = new_opt_tbl[i];
        // The start button gets -1 and is never lit. With diff at 1, the row {2, 1, ...} is lit
        // and its v becomes 66 + 190 = 256, while the other difficulty items stay at 66.
        const int chosen = it.kind == 2 ? n.diff : it.kind == 3 ? n.start : -1;
        const bool lit = it.kind != 1 && chosen == it.value;
        // Our picture: the start button across the top row, then one cell
        // per option value, plain in the upper half and lit in the lower.
        const int u = it.kind == 1 ? 0 : 256 * (it.value % 4);
        const int v = it.kind == 1 ? 0 : 66 + (lit ? 190 : 0);
        spr_set(s, n.opt_tex, it.x, it.y, u, v, it.w, it.kind == 1 ? it.h : 190, 10);
        s->visible = 1;
    }
}

// Does nothing while the screen is open, so a repeated call cannot wipe a block whose ledger still
// holds resources.
void new_init()
{
    if (new_state)
        return;
    new_st = ST_INPUT;
    std::memset(&block, 0, sizeof block);
    new_state = &block;
    if (menu_shell && menu_shell->bg) {
        menu_shell->bg->visible = 0;
        menu_shell->bg->tex = nullptr;
    }
    new_st = ST_BEGIN;
    if (save_rec) {
        save_rec->diff_option = 1;
        save_rec->start_option = 1;
        save_rec->newgame_opt3 = 3;
        save_rec->newgame_opt4 = 0;
        save_rec->difficulty = 0;
    }
    // Set here as well because new_save_set returns before touching the block when there is no
    // save record.
    block.diff = 1;
    block.start = 1;
    new_save_set();
}

void new_main()
{
    // The mode change of states 201 and 21 runs new_exit, so the handle is
    // null in the frame that makes the guide current.
    if (!new_state && new_st != ST_DONE && new_st != ST_OPT_DONE)
        return;
    switch (new_st) {
    case ST_BEGIN:
        new_st = ST_CHANGE;
        break;
    case ST_CHANGE:
        // Must be ST_DONE by the next call: to_guide leaves new_state null, and the guard above
        // lets only the two done states through.
        new_st = ST_DONE;
        to_guide();
        break;
    case ST_DONE:
        to_guide_done();
        break;
    case ST_INPUT:
        // The group is null after new_init, so the menu is built on the first input call and kept
        // afterwards.
        if (!block.group)
            new_opt_build();
        option_input();
        break;
    case ST_START: {
        char line[256] = {};
        chr_setu_line1(save_rec ? save_rec->lead : 40, line);
        voice_pending = 0;
        camp_save_now();
        new_st = ST_VOICE;
        break;
    }
    case ST_VOICE:
        // With voice_pending at 0 the state moves on at once; otherwise it stays until
        // voice_is_end reports true.
        if (!voice_pending || voice_is_end())
            new_st = ST_FADE;
        break;
    case ST_FADE:
        fade_out();
        scene_next = scene_no;
        scene_no = SCENE_FADE_WAIT;
        new_st = ST_LEAVE_OPT;
        break;
    case ST_LEAVE_OPT:
        new_st = ST_OPT_DONE;
        to_guide();
        break;
    case ST_OPT_DONE:
        to_guide_done();
        break;
    case ST_HELP_A:
    case ST_HELP_A_WAIT:
        help_step(18, ST_HELP_A_WAIT, ST_HELP_B);
        break;
    case ST_HELP_B:
    case ST_HELP_B_WAIT:
        help_step(16, ST_HELP_B_WAIT, ST_INPUT);
        break;
    default:
        break;
    }
}

void new_exit()
{
    if (!new_state)
        return;
    // The ledger lies inside the block, so it has to be freed before the memset wipes the handles
    // it keeps.
    ledger_free(block.ledger);
    menu_row_off();
    menu_party_win_off();
    std::memset(&block, 0, sizeof block);
    new_state = nullptr;
}
