// The title (scenes 16 and 17), its menu of four rows, the road into the
// save/load screen, and the preparation of a loaded or new record: the
// one-time move of the base rosters and counters into the v2 area, and the
// content sets installed since the record was last played.
#include "flow/title.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "app/bgm.h"
#include "app/boot_services.h"
#include "app/fade.h"
#include "app/filectrl.h"
#include "app/gameflag.h"
#include "app/hit.h"
#include "app/page_block.h"
#include "app/rend.h"
#include "app/se.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "flow/chr_make.h"
#include "app/dialogs.h"
#include "flow/menu_links.h"
#include "flow/menu_modes.h"
#include "flow/menu_shell.h"
#include "flow/para2.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "flow/saveload.h"
#include "flow/scene.h"
#include "match/team_rec.h"
#include "menus/yesno.h"
#include "platform/input_words.h"
#include "platform/log.h"
#include "platform/startup.h"

// Runs as a state machine: title_main steps title_st, and in the menu state title_sel_main turns a
// decided row into title_choice, which title_main maps to the next state. Loading and starting
// anew both go through the save/load screen and then call save_v2_migrate before
// add_content_apply, because the second reads the content flags the first refreshes. title_screen
// holds the sprites, textures and hit group; title_menu_free drops the menu part alone, title_free
// the background too. A cancelled or failed choice returns through TITLE_BUILD, which rebuilds the
// menu over the background still in place.
int title_st;
// 0 reads the rows and 50 leaves for the gallery; 90 has no case of its own, so the selection
// idles once a new game is chosen.
int title_sel_st;
// 0 while nothing is chosen, else 1 load, 2 end, 4 new game. title_init sets it back to 0; without
// that a rebuilt menu would leave again at once.
int title_choice;
int title_variant;
char title_name[40];
int title_new_diff;

namespace {

constexpr int V2_COUNT_CAP = 9999;
constexpr uint32_t V2_VALUE_CAP = 200;
constexpr int BOND_LV_CAP = 9;

struct title_screen_t {
    tex_slot* bg_tex;
    spr_entry* bg;
    tex_slot* sel_tex;
    spr_entry* row[TITLE_ROWS];
    hit_mas* group;
    // Survives title_free, which clears only the handles, so title_variant can alternate from one
    // visit to the next.
    int first_time_done;
};
title_screen_t title_screen;

bool both_sets() { return add_flags[0] && add_flags[1]; }

// Called on each pass of the selection so that the brightness follows the group's current row: 255
// for it, 160 for the others. Without a group no row counts as current and all are dimmed.
void rows_show(bool on)
{
    const int cur = title_screen.group ? title_screen.group->current : -1;
    for (int k = 0; k < TITLE_ROWS; ++k) {
        spr_entry* s = title_screen.row[k];
        if (!s)
            continue;
        s->visible = on ? 1 : 0;
        const uint8_t c = k == cur ? 255 : 160;
        s->colour = {c, c, c, 255};
    }
}

void list_enable(bool on)
{
    if (title_screen.group)
        title_screen.group->active = on ? 1 : 0;
}

// The wars party rows of a content set's cast, reset to the character alone.
void wars_rows_reset(int id)
{
    chr_rec* rec = chr_rec_get(id);
    if (!rec)
        return;
    if (!rec->exists)
        chr_rec_make(id);
    for (party_rec& p : rec->wars_party) {
        std::memset(&p, 0, sizeof p);
        // The memset left the other places at 0, so only the character itself stands in the row
        // when party_rec_fix gets it.
        p.mark = p.count = 4;
        p.member[0] = uint32_t(id);
        party_rec_fix(p);
    }
}

// Raises the applied flag that add_content_apply tests, so a set is applied once per record. The
// opponents are entered for the present lead only, while the wars rows are reset for the whole
// range, last included.
void content_set_apply(uint32_t& applied, const int (&opponents)[6], int first, int last)
{
    applied = 1;
    const int lead = save_rec->lead;
    for (int opp : opponents) {
        teki_entry_set(lead, opp);
        teki_entry2_set(lead, opp);
        sys_file.chr_met[opp] = 1;
    }
    for (int id = first; id <= last; ++id)
        wars_rows_reset(id);
}

// Keeps the low 16 bits without clamping: 65537 becomes 1 and -1 becomes 65535.
uint16_t low16(int32_t v) { return uint16_t(uint32_t(v) & 0xFFFF); }

// Job blocks of a cast member that never had any, from its master row; and
// the bond of its other form when that one has more.
void job_seed(int id)
{
    chr_rec* rec = chr_rec_get(id);
    if (!rec)
        return;
    // A single non-zero cell among the 8 by 7 ends the search, and the record is then left alone,
    // bond included. This is what lets the function run on every load without overwriting
    // progress.
    bool empty = true;
    for (int g = 0; g < 8 && empty; ++g)
        for (int i = 0; i < 7 && empty; ++i)
            empty = rec->job_blk[g][i] == 0;
    if (!empty)
        return;
    const para2_chr& m = para2_chr_get(id);
    for (int i = 0; i < 3; ++i)
        rec->base3[i] = m.base_a[i];
    for (int i = 0; i < 4; ++i)
        rec->base4[i] = m.base_b[i];
    // The job blocks want the four base_b values first and the three base_a values after them; all
    // eight blocks start out equal.
    const int32_t src[7] = {m.base_b[0], m.base_b[1], m.base_b[2], m.base_b[3], m.base_a[0], m.base_a[1], m.base_a[2]};
    for (int g = 0; g < 8; ++g)
        for (int i = 0; i < 7; ++i)
            rec->job_blk[g][i] = low16(src[i]);
    // A pair id of 0 means there is no other form. The points are taken over as they are, the
    // level only up to 9, so a level of 12 arrives as 9.
    const int pair = chr_pair_id2(id);
    const chr_rec* other = pair ? chr_rec_get(pair) : nullptr;
    if (other && other->bond_pt > rec->bond_pt) {
        rec->bond_pt = other->bond_pt;
        rec->bond_lv = std::min(other->bond_lv, BOND_LV_CAP);
    }
}

}  // namespace

// title_bg_init leaves title_st at TITLE_BUILD. The menu is built right here, so the state moves
// on to TITLE_MENU; otherwise the next title_main would build it a second time.
void title_scene_start()
{
    title_bg_init();
    wars_mode_flag = 0;
    title_init();
    title_st = TITLE_MENU;
}

void title_bg_init()
{
    rend_redraw_all = 0;
    mes_info_close();
    // With both sets installed the variant flips on each visit: 1 first, then 0, then 1 again.
    // With only the second set it stays 1, and without that set it starts at 0 and stays there.
    if (!title_screen.first_time_done) {
        title_variant = add_flags[1] ? 1 : 0;
        title_screen.first_time_done = 1;
    } else if (title_variant == 1 && both_sets()) {
        title_variant = 0;
    } else if (title_variant == 0 && add_flags[1]) {
        title_variant = 1;
    }
    se_one_stop();
    p4_result_pending = 0;
    menu_last_mode = -1;
    vg_font_tex_free_all();
    cgmode_list_set();
    const char* pic = both_sets() ? (title_variant ? "CID_TITLE2_W" : "CID_TITLE_W")
                                  : (title_variant ? "CID_TITLE2" : TITLE_LABEL);
    title_screen.bg_tex = tex_load(pic);
    if ((title_screen.bg = spr_new())) {
        spr_set(title_screen.bg, title_screen.bg_tex, 0, 0, 0, 0, 1280, 720, 0);
        title_screen.bg->visible = 1;
    }
    entryfree_add(title_free);
    title_st = TITLE_BUILD;
    const char* music = title_variant ? "tav_title2.ogg" : "tav_title.ogg";
    if (!bgm_chk_name(music))
        bgmset(music, 0);
}

// Frees any earlier menu before building, so it can be called with one still standing. It also
// wipes the typed name and the last choice.
void title_init()
{
    std::memset(title_name, 0, sizeof title_name);
    title_sel_st = 0;
    title_choice = 0;
    spr_name_on("title");
    title_menu_free();
    title_screen.sel_tex = tex_load(TITLE_SEL_LABEL);
    title_screen.group = hit_new(TITLE_ROWS, nullptr);
    const int dx = both_sets() ? 324 : 0, dy = both_sets() ? 19 : 0;
    if (title_screen.group)
        hit_grid_set(title_screen.group, TITLE_ROWS, 1, TITLE_ROWS, 0, 1, "TTL");
    for (int k = 0; k < TITLE_ROWS; ++k) {
        // Rows are 80 apart but their pictures are 96 high, so the pictures overlap by 16 while
        // the 80-high hit areas just meet. Row 2 sits at 128, 480, or at 452, 499 with both sets,
        // and is cut from the texture at height 192.
        const int x = 128 + dx, y = 320 + 80 * k + dy;
        if ((title_screen.row[k] = spr_new()))
            spr_set(title_screen.row[k], title_screen.sel_tex, x, y, 0, 96 * k, 384, 96, 10);
        if (title_screen.group) {
            char name[HIT_NAME];
            // The prefix given to hit_grid_set, then column and row: row 2 is TTL_0_2. It has to
            // agree with the column and row stored in the item below.
            std::snprintf(name, sizeof name, "%s_%d_%d", "TTL", 0, k);
            hit_data* item = hit_add(title_screen.group, nullptr, uint32_t(k), x, y, 384, 80, name, 0, 0, 0, 0,
                                     uint32_t(k), 0, 0, 0);
            if (item) {
                item->column = 0;
                item->row = k;
            }
            ++title_screen.group->grid_items;
        }
    }
    if (title_screen.group) {
        hit_grid_link(title_screen.group);
        title_screen.group->active = 1;
        // With the keys alone (the pointer never over a row) the menu must
        // still take the key focus, else Return and the arrows do nothing.
        title_screen.group->key_priority = 1;
    }
    rows_show(true);
    spr_name_on(nullptr);
}

void title_menu_free()
{
    // The sprites use sel_tex, so they go before it. Each pointer is nulled, since title_init and
    // title_free may both come here for the same menu.
    for (spr_entry*& s : title_screen.row) {
        spr_clear(s);
        s = nullptr;
    }
    if (title_screen.group)
        hit_free(title_screen.group);
    title_screen.group = nullptr;
    tex_free(title_screen.sel_tex);
    title_screen.sel_tex = nullptr;
}

void title_free()
{
    title_menu_free();
    spr_clear(title_screen.bg);
    title_screen.bg = nullptr;
    tex_free(title_screen.bg_tex);
    title_screen.bg_tex = nullptr;
}

void title_sel_main()
{
    switch (title_sel_st) {
    case 0: {
        // A disabled list yields no row, so nothing can be decided again after list_enable(false).
        const hit_data* cur = title_screen.group && title_screen.group->active ? hit_click_cur(title_screen.group)
                                                                                : nullptr;
        rows_show(true);
        if (!cur || !(g_BtnTrigger & BTN_DECIDE))
            break;
        se_sys_play(0);
        mj_default_set();
        switch (cur->value[0]) {
        case 0:
            list_enable(false);
            title_choice = 4;
            title_sel_st = 90;
            break;
        case 1:
            rows_show(false);
            list_enable(false);
            title_choice = 1;
            break;
        case 2:
            list_enable(false);
            title_sel_st = 50;
            break;
        case 3:
            gameend_answer = 0;
            gameend_dlg_open(g_hWnd);
            // The dialog may have brought up the input method's window: close it.
            SendMessageA(ImmGetDefaultIMEWnd(g_hWnd), WM_CLOSE, 0, 0);
            // Any other answer leaves title_choice at 0, and the menu simply carries on.
            if (gameend_answer == 1)
                title_choice = 2;
            break;
        default:
            break;
        }
        break;
    }
    case 50:
        scene_next = SCENE_CG_START;
        fade_out();
        scene_no = SCENE_FADE_WAIT;
        break;
    default:
        break;
    }
}

void title_main()
{
    switch (title_st) {
    case TITLE_BUILD:
        title_init();
        title_st = TITLE_MENU;
        break;
    case TITLE_MENU:
        title_sel_main();
        if (title_choice == 1)
            title_st = TITLE_LOAD;
        else if (title_choice == 2)
            title_st = TITLE_END;
        else if (title_choice == 4)
            title_st = TITLE_NEW;
        break;
    // Posts the close message and lets the next two states pass. If the program is still running
    // by then, TITLE_END_2 rebuilds the menu, which also clears the choice that led here.
    case TITLE_END:
        gameend_answer = 0;
        PostMessageA(g_hWnd, WM_CLOSE, 0, 0);
        title_st = TITLE_END_1;
        break;
    case TITLE_END_1:
        title_st = TITLE_END_2;
        break;
    case TITLE_END_2:
        title_init();
        title_st = TITLE_MENU;
        break;
    case TITLE_TO_MENUS:
        scene_next = SCENE_MENU_ENTER;
        fade_out();
        scene_no = SCENE_FADE_WAIT;
        break;
    case TITLE_LOAD:
        title_menu_free();
        saveload_init(0);
        title_st = TITLE_LOAD_RUN;
        break;
    case TITLE_LOAD_RUN:
        saveload_main();
        if (saveload_result_no == SAVELOAD_CHOSEN) {
            // The load calls take no slot argument, so the chosen slot must be set before them;
            // the old number is kept for the case that they fail.
            const int before = save_slot_no;
            save_slot_no = saveload_slot;
            sys_file.last_slot = uint32_t(saveload_slot);
            if (save_last_slot_exist() && save_slot_load()) {
                save_v2_migrate();
                add_content_apply();
                title_st = TITLE_TO_MENUS;
            } else {
                // Vanished or refused: the record in use stays as it was.
                LogTxtPrintf("title: slot %d could not be loaded\n", saveload_slot);
                save_slot_no = before;
                saveload_free();
                title_st = TITLE_BUILD;
            }
        } else if (saveload_result_no == SAVELOAD_CANCELLED) {
            saveload_free();
            title_st = TITLE_BUILD;
        }
        break;
    case TITLE_NEW:
        title_menu_free();
        saveload_init(1);
        title_st = TITLE_NEW_RUN;
        break;
    case TITLE_NEW_RUN:
        saveload_main();
        if (saveload_result_no == SAVELOAD_CHOSEN) {
            save_slot_no = saveload_slot;
            sys_file.last_slot = uint32_t(saveload_slot);
            title_new_diff = -1;
            // Fades out and comes back to this same scene, where TITLE_NEW_MAKE then builds the
            // record.
            scene_next = scene_no;
            fade_out();
            scene_no = SCENE_FADE_WAIT;
            title_st = TITLE_NEW_MAKE;
        } else if (saveload_result_no == SAVELOAD_CANCELLED) {
            saveload_free();
            title_st = TITLE_BUILD;
        }
        break;
    case TITLE_NEW_MAKE:
        saveload_free();
        // A new game replaces the slot's record whole: a damaged or foreign
        // file is never loaded first.
        save_ptr_set();
        save_new_game(title_new_diff, title_name);
        copy_text(sys_file.hero_name, title_name);
        save_v2_migrate();
        add_content_apply();
        // Set only after save_v2_migrate, which recognises a fresh record by started being 0. The
        // write below then carries the content sets and this flag as well.
        save_rec->started = 1;
        save_slot_write();
        scene_no = SCENE_MENU_ENTER;
        break;
    default:
        break;
    }
}

// Does nothing without a record. The content flags are refreshed on every call that finds the v2
// data label, the copying below is done only when the record still needs it.
void save_v2_migrate()
{
    if (!save_rec)
        return;
    for (int& s : cls_filectrl_selector)
        s = -1;
    if (!cls_filectrl_label_exist("DID_VLT_PARA2_DAT"))
        return;
    gameflag_rec& r = *save_rec;
    r.content_a = add_flags[0] ? 1 : 0;
    r.content_b = add_flags[1] ? 1 : 0;
    // Either the v2 area was never switched on, or the record is a game not yet started whose v2
    // marker is still 0. A started record with v2_on set is never copied again, which would
    // overwrite its v2 progress with the old counters.
    const bool migrate = r.v2_on == 0 || (r.started == 0 && r.v2.marker == 0);
    if (!migrate)
        return;
    // Marks the first set as already applied for a fresh record that has a first lead, so
    // add_content_apply passes over it.
    if (r.started == 0 && r.first_lead != 0)
        r.applied_a = 1;
    gameflag_v2& v = r.v2;
    // The copies below use the size of the old arrays, so whatever the v2 arrays hold beyond that
    // stays zero from here.
    std::memset(&v, 0, sizeof v);
    r.v2_on = 1;
    v.marker = 1;
    std::memcpy(v.cg_seen, r.cg_seen, sizeof r.cg_seen);
    std::memcpy(v.copy_5040, r.copy_5040, sizeof r.copy_5040);
    std::memcpy(v.beaten, r.beaten, sizeof r.beaten);
    std::memcpy(v.copy_11312, r.copy_11312, sizeof r.copy_11312);
    std::memcpy(v.teki_known, r.teki_known, sizeof r.teki_known);
    std::memcpy(v.nakama_join, r.nakama_join, sizeof r.nakama_join);
    std::memcpy(v.released, r.released, sizeof r.released);
    std::memcpy(v.teki_state, r.teki_state, sizeof r.teki_state);
    std::memcpy(v.nakama_added, r.nakama_added, sizeof r.nakama_added);
    std::memcpy(v.release_info, r.release_info, sizeof r.release_info);
    static_assert(sizeof r.reward == 16384);
    std::memcpy(v.reward, r.reward, sizeof r.reward);
    std::memcpy(v.party_sel, r.party_sel, sizeof r.party_sel);
    std::memcpy(v.copy_432, r.copy_432, sizeof r.copy_432);
    std::memset(v.mig_clr, 0, sizeof v.mig_clr);

    for (int id = 0; id < GAMEFLAG_TEKI_BASE; ++id) {
        chr_rec* c = chr_rec_get(id);
        chr_rec_v2* c2 = chr_rec_v2_get(id);
        if (!c || !c2)
            continue;
        // Only values that change are stored: a new game's record is mostly
        // zeros, and its untouched pages stay out of resident memory.
        const auto cap16 = [](uint16_t& at, int32_t x) {
            // The cast to unsigned comes before the cap, so a negative count ends at the cap too:
            // 12000 and -1 both become 9999. cap8 does the same with 200.
            if (const auto v = uint16_t(std::min<uint32_t>(uint32_t(x), V2_COUNT_CAP)); at != v)
                at = v;
        };
        const auto cap8 = [](uint8_t& at, int32_t x) {
            if (const auto v = uint8_t(std::min<uint32_t>(uint32_t(x), V2_VALUE_CAP)); at != v)
                at = v;
        };
        // Counters never written read zero: they are not read (that would
        // make their pages resident), and where the v2 ones were never
        // written either there is nothing to store.
        const auto untouched = [](const auto& first, const auto& last) {
            // Tests the whole span from the first array to the end of the last. The arrays copied
            // in the loop must therefore lie between fought and teki_roster in both records.
            const auto* from = reinterpret_cast<const char*>(&first);
            return page_block_untouched(from, size_t(reinterpret_cast<const char*>(&last) + sizeof last - from));
        };
        const chr_rec* from = untouched(c->fought, c->teki_roster) ? nullptr : c;
        // When the old counters are untouched but the v2 ones are not, the loop still runs and
        // stores zeros, so no stale v2 count remains.
        const bool stored = from || !untouched(c2->fought, c2->teki_roster);
        for (int k = 0; stored && k < CHR_TEKI_BASE; ++k) {
            for (int d = 0; d < CHR_DIFFS; ++d) {
                cap16(c2->fought[k][d], from ? from->fought[k][d] : 0);
                cap16(c2->wins[k][d], from ? from->wins[k][d] : 0);
                cap16(c2->losses[k][d], from ? from->losses[k][d] : 0);
                cap16(c2->matches[k][d], from ? from->matches[k][d] : 0);
            }
            cap8(c2->teki_state[k], from ? from->teki_state[k] : 0);
            cap8(c2->teki_played[k], from ? from->teki_played[k] : 0);
            cap8(c2->teki_roster[k], from ? from->teki_roster[k] : 0);
        }
        static_assert(sizeof c2->job_copy == sizeof c->hero_job_lv);
        // The job levels go to two places, the v2 record and the v2 field of the old record.
        page_block_update(c2->job_copy, c->hero_job_lv, sizeof c->hero_job_lv);
        page_block_update(c->hero_job_lv_v2, c->hero_job_lv, sizeof c->hero_job_lv);
    }
    chr_pair_sync(38);
    save_slot_write_ex(1);
}

// Leaves a record without a partner alone. The set part runs once per set, but the job seeding and
// the party clean-up run on every call and change only what needs it.
void add_content_apply()
{
    if (!save_rec || save_rec->partner == 0)
        return;
    gameflag_rec& r = *save_rec;
    if (r.content_a && !r.applied_a) {
        // The same six opponents as nodes 1 to 6 of teki_map_a, from which the links lead inward;
        // the list for the second set matches teki_map_b likewise. Change them together.
        static const int opponents[6] = {38, 3, 16, 28, 34, 37};
        content_set_apply(r.applied_a, opponents, 1, 40);
    }
    if (r.content_b && !r.applied_b) {
        static const int opponents[6] = {213, 182, 189, 206, 200, 188};
        content_set_apply(r.applied_b, opponents, 180, 220);
    }
    for (int id = 1; id <= 40; ++id)
        job_seed(id);
    for (party_rec& p : r.party) {
        // The hero is looked at last, so when a member and the hero are both forms of the shared
        // character, the member stays and the hero's place is emptied.
        uint32_t* place[PARTY_MEMBER_PLACES] = {&p.member[0], &p.member[1], &p.member[2], &p.hero};
        bool shared_seen = false;
        for (uint32_t* w : place) {
            const int id = int(*w);
            // Ids from 128 up are replaced by their base id where there is one; with a base id of
            // 0 they stay as they are.
            if (id >= 128 && chr_base_id(id))
                *w = uint32_t(chr_base_id(id));
            if (*w == 38 || *w == 213) {
                // A second form of the shared character in one row becomes
                // the empty place (0), never an id the party code would read.
                if (shared_seen)
                    *w = 0;
                shared_seen = true;
            }
        }
    }
}
