// Menu mode 30: the start partner selection.
#include "menus/st_scene.h"

#include <cstdio>
#include <cstring>

#include "app/act_mes.h"
#include "app/boot_services.h"
#include "app/fade.h"
#include "app/hit.h"
#include "app/mes_log.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "flow/chr_make.h"
#include "flow/evt_run.h"
#include "flow/gameflag_rec.h"
#include "flow/menu_modes.h"
#include "flow/menu_shell.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "flow/scene.h"
#include "flow/team_make.h"
#include "menus/detail_win.h"
#include "menus/menu_common.h"
#include "menus/rank_panel.h"
#include "menus/sel_scene.h"
#include "menus/waza_info.h"
#include "menus/yesno.h"
#include "platform/input_words.h"

// Offers the partners the installed content allows, plays the chosen one's intro event and writes
// the starting state into the save record. st_init copies the content flags there first, because
// the list, the row layout and st_apply all depend on them. sel_step runs the shared states
// through st_def, while st_main handles the talk start, the match state and ST_LEAVE itself, so
// the scene ends by leaving instead of starting a match. The choice travels from input to
// intro_start and st_apply in save_rec->first_choice.
st_work_t* st_work;
int st_state;

namespace {

st_work_t st_block;
// The hovered candidate's record as the choice would make it: no candidate
// has a record of its own before the choice.
chr_rec st_preview;
// Lies outside the sel_state values, so it must stay handled in st_main and not reach sel_step.
constexpr int ST_LEAVE = 37;

const int list_a[6] = {38, 3, 16, 34, 37, 28};
const int list_b[6] = {213, 182, 189, 206, 200, 9};
// Holds the same ids as list_a and list_b but in its own order, with 213 moved to the end; a
// change to either list has to be made here too.
const int list_ab[12] = {38, 3, 16, 34, 37, 28, 182, 189, 206, 200, 9, 213};

bool both() { return save_rec && save_rec->content_a && save_rec->content_b; }

// Both layouts end above the shade at y 597: twelve rows of 44 reach 40 + 46 * 11 + 44 = 590, six
// rows of 77 reach 40 + 79 * 5 + 77 = 512.
int row_y(int k) { return 40 + (both() ? 46 : 79) * k; }

void list_draw()
{
    st_work_t& w = st_block;
    const bool ab = both();
    for (int k = 0; k < w.count; ++k) {
        const int c = w.id[k];
        const int y = row_y(k);
        st_row& r = w.row[k];
        if (spr_entry* s = r.face) {
            // Faces are indexed by character id, while the row sprites are indexed by position in
            // the list.
            tex_slot* t = w.face[c];
            const int fw = t ? int(t->width) : 100, fh = t ? int(t->height) : 77;
            // With twelve rows the face is drawn at half scale, and its place is shifted 28 left
            // and 30 up to suit the low plate.
            spr_set(s, t, ab ? 32 - 28 : 32, ab ? y - 30 : y, 0, 0, fw, fh, 9);
            if (ab) {
                s->scale_x = s->scale_y = 50;
                s->filter = 1;
            }
            s->visible = 1;
        }
        if (spr_entry* s = r.plate) {
            spr_set(s, w.plate_pic, 32, y, 0, 0, 414, ab ? 44 : 77, 8);
            s->visible = 1;
        }
        int u, v;
        if (spr_entry* s = r.name) {
            sel_chr_name_cell(c, false, u, v);
            spr_set(s, w.name_pic, ab ? 352 : 312, y + 6, u, v, 128, 24, 10);
            s->visible = 1;
        }
        if (spr_entry* s = r.title) {
            sel_chr_name_cell(c, true, u, v);
            spr_set(s, w.name_pic, ab ? 80 : 142, ab ? y + 9 : y + 38, u, v, 300, 32, 10);
            s->visible = 1;
        }
    }
}

void build()
{
    st_work_t& w = st_block;
    menu_party_mark_clear();
    // Loads faces for both id ranges, 1 to 40 and 180 to 220, whatever the list will hold; st_exit
    // drops the whole array.
    for (int id = 1; id <= 220; ++id)
        if (id <= 40 || id >= 180)
            w.face[id] = sel_chr_pic("CID_CHR_FACE_ST_%s", id);
    // The parameter panel stays hidden here; the skill info window shows the
    // hovered candidate's skills.
    para_view_build(0);
    waza_info_build();
    w.bg_pic = tex_load("CID_CHRSEL_BG_ST");
    if (menu_shell && menu_shell->bg && w.bg_pic) {
        spr_set(menu_shell->bg, w.bg_pic, 0, 0, 0, 0, int(w.bg_pic->width), int(w.bg_pic->height), 0);
        menu_shell->bg->visible = 1;
    }
    const bool ab = both();
    w.plate_pic = tex_load(ab ? "CID_CHRSEL_ST_ITA_W" : "CID_CHRSEL_ST_ITA");
    w.act_pic = tga_load(ab ? "CID_CHRSEL_ST_ITA_ACT_W" : "CID_CHRSEL_ST_ITA_ACT");
    if (w.act_pic)
        tga_upload(w.act_pic);
    w.name_pic = tex_load("CID_CHRSEL_ST_CHRNAME");
    w.count = st_list(save_rec && save_rec->content_a, save_rec && save_rec->content_b, w.id);
    // Asks for room for one item even when the list is empty.
    w.hit = hit_new(w.count > 0 ? w.count : 1, nullptr);
    if (w.hit) {
        // The rows stand in one column: Up and Down step through them.
        hit_grid_set(w.hit, w.count, 1, w.count, 0, 0, "STC");
        hit_mpw_new(w.hit);
        for (int k = 0; k < w.count; ++k) {
            const int c = w.id[k];
            const int y = row_y(k), h = ab ? 44 : 77;
            char name[HIT_NAME];
            std::snprintf(name, sizeof name, "%s_%d_%d", "STC", 0, c);
            // The item carries the character id, not the row number; hover_follow reads it back as
            // the candidate.
            if (hit_data* it = hit_add(w.hit, nullptr, uint32_t(c), 32, y, 414, h, name, 0, 0, 0, 0, uint32_t(c), 0,
                                       0, 0)) {
                // The grid fields are filled in by hand, before hit_grid_link is called below.
                it->column = 0;
                it->row = k;
                // No hover sound from the group: hover_follow plays its own when the candidate
                // changes.
                it->hover_sound = -1;
                ++w.hit->grid_items;
            }
            if (w.act_pic && w.act_pic->tga) {
                hit_mpw_paint(w.act_pic, w.hit->map, 32, y, w.hit->map_w, w.hit->map_h, uint32_t(c));
            } else if (w.hit->map) {
                // Without the plate's pixels the whole row rectangle is filled instead. The map
                // stores the id in one byte per pixel, so candidate ids have to stay below 256.
                for (int yy = y; yy < y + h; ++yy)
                    std::memset(w.hit->map + size_t(yy) * size_t(w.hit->map_w) + 32, c, 414);
            }
        }
        hit_grid_link(w.hit);
        hit_spr_off(w.hit);
        w.hit->active = 1;
    }
    w.shade = spr_new();
    if (w.shade) {
        spr_set(w.shade, nullptr, 0, 597, 0, 0, 1280, 123, 5);
        w.shade->colour = {0, 0, 0, 192};
        w.shade->visible = 1;
    }
    w.info_pic = tex_load("CID_CHRSEL_INFO_NAME");
    w.caption = spr_new();
    if (w.caption) {
        spr_set(w.caption, w.info_pic, 342, 630, 0, 120, 640, 24, 11);
        w.caption->visible = 1;
    }
    if (w.count == 0) {
        // Nothing installed to choose from: say so where the prompt stands.
        menu_hide(w.caption);
        w.note = rend_new(1024, 64, "r_st");
        if (w.note)
            rend_text_set(w.note, vg_font20, 0, 0, 20, 20, 40, st_no_content_note);
        w.note_spr = spr_new();
        if (w.note_spr && w.note) {
            spr_set(w.note_spr, w.note->slot, 342, 630, 0, 0, 1024, 64, 11);
            w.note_spr->visible = 1;
        }
    }
    for (int k = 0; k < w.count; ++k) {
        st_row& r = w.row[k];
        r.face = spr_new();
        r.plate = spr_new();
        r.name = spr_new();
        r.title = spr_new();
    }
    list_draw();
    w.cursor = spr_new();
    w.stand_spr = spr_new();
    // No candidate yet, so the first one hover_follow finds counts as a change and brings up its
    // picture and skills.
    w.hovered = -1;
    menu_money_on();
}

void view_set()
{
    st_work_t& w = st_block;
    // The old picture is hidden and dropped before anything else, so a call with no candidate just
    // clears the view.
    menu_hide(w.stand_spr);
    menu_tex_drop(w.stand);
    waza_info_hide();
    if (w.hovered < 0)
        return;
    const chr_rec* own = chr_rec_get(w.hovered);
    const chr_rec* given = nullptr;
    // given stays null when the character already has a record; otherwise the preview record
    // stands in for it.
    if (!own || !own->exists) {
        chr_rec_preview(w.hovered, &st_preview);
        given = &st_preview;
    }
    waza_info_show(w.hovered, 10, 0, given);
    w.stand = sel_chr_pic("CID_CHR_STAND_%s", w.hovered);
    if (w.stand_spr) {
        spr_set(w.stand_spr, w.stand, 95, 0, 0, 0, 1000, 576, 4);
        w.stand_spr->visible = w.stand ? 1 : 0;
    }
}

// The hovered row follows the group's current item.
void hover_follow()
{
    st_work_t& w = st_block;
    const hit_data* it = hit_cur_get(w.hit);
    int cand = -1;
    if (it && int(it->hit_id) >= 0) {
        cand = int(it->hit_id);
        // The sound and the cursor move belong to a change of row, so resting on one row does not
        // repeat them each frame.
        if (cand != w.hovered) {
            menu_se(1);
            if (w.cursor) {
                spr_set(w.cursor, w.act_pic, it->x, it->y, 0, 0, w.act_pic ? int(w.act_pic->width) : it->w,
                        w.act_pic ? int(w.act_pic->height) : it->h, 14);
                w.cursor->visible = 1;
            }
        }
    } else {
        menu_hide(w.cursor);
    }
    // Covers the change to no candidate as well: cand is then -1 and view_set only clears.
    if (cand != w.hovered) {
        w.hovered = cand;
        view_set();
        mes_info_close();
    }
}

int input()
{
    st_work_t& w = st_block;
    if (g_BtnTrigger)
        mes_info_close();
    // With nothing to choose from, decide and cancel both go back to the title. Once there are
    // candidates, cancel is not read here and only a choice leaves the input state.
    if (w.count == 0) {
        if (g_BtnTrigger & (BTN_DECIDE | BTN_CANCEL)) {
            menu_se(0);
            scene_no = SCENE_TITLE_BACK;
        }
        return SEL_INPUT;
    }
    // A click on a row chooses that row, even one the pointer reached on
    // this frame; else decide acts on the row lit before.
    if (hit_click_take(w.hit))
        hover_follow();
    if (sel_decide() && w.hovered >= 0) {
        menu_se(0);
        if (save_rec)
            save_rec->first_choice = w.hovered;
        return SEL_TALK_START;
    }
    hover_follow();
    return SEL_INPUT;
}

// The stand picture is not among these: intro_start moves it from x 95 to 0 and leaves it showing.
void hide_all()
{
    st_work_t& w = st_block;
    menu_party_win_off();
    menu_rank_sel_off();
    menu_money_off();
    menu_tab_off(MENU_ST);
    for (spr_entry* s : {w.shade, w.caption, w.cursor})
        menu_hide(s);
    for (int k = 0; k < w.count; ++k)
        for (spr_entry* s : {w.row[k].face, w.row[k].plate, w.row[k].name, w.row[k].title})
            menu_hide(s);
}

void intro_start()
{
    st_work_t& w = st_block;
    const int p = save_rec ? save_rec->first_choice : 0;
    if (save_rec) {
        // The lead has to be set before st_apply, which copies it into first_lead, the party rows
        // and the opponent entries.
        save_rec->lead = 40;
        nakama_add(40);
        save_rec->prog_flag[PROG_SETU_SHOWN] = 0;
    }
    hide_all();
    vg_font_tex_free_all();
    mes_log_clear();
    act_mes_type_wide();
    if (w.stand_spr)
        w.stand_spr->x = 0;
    waza_info_hide();
    if (p > 0 && p < 256)
        sys_file.chr_met[p] = 1;
    evt_play(st_intro_evt(p));
    st_apply();
}

// The talk and match steps are null because st_main handles SEL_TALK_START and SEL_MATCH before
// sel_step could see them.
const sel_scene_def st_def = {MENU_ST, build, input, nullptr, nullptr, nullptr, nullptr, nullptr, true};

}  // namespace

const char* const st_no_content_note = "遊べるキャラクターのデータがありません。ボタンを押すとタイトルに戻ります";

// The caller's array needs room for twelve ids. With neither flag set the answer is 0 and out is
// not written.
int st_list(int a, int b, int* out)
{
    const int* src = a && b ? list_ab : a ? list_a : b ? list_b : nullptr;
    const int n = a && b ? 12 : (a || b) ? 6 : 0;
    for (int i = 0; i < n; ++i)
        out[i] = src[i];
    return n;
}

int st_intro_evt(int partner)
{
    // Each id in list_ab has a row here, for example 9 gives event 838; an id without one answers
    // 0.
    static const int tbl[][2] = {{38, 669}, {16, 671}, {3, 672},   {34, 673},  {37, 674}, {28, 675},
                                 {213, 835}, {182, 836}, {200, 837}, {9, 838}, {189, 839}, {206, 840}};
    for (const auto& r : tbl)
        if (r[0] == partner)
            return r[1];
    return 0;
}

void st_apply()
{
    if (!save_rec)
        return;
    gameflag_rec& r = *save_rec;
    const int lead = r.lead;
    const int p = r.first_choice;
    // The second data area first: every flag below goes there.
    r.started = 1;
    // Has to stay ahead of the nakama and opponent calls below, which are meant to write to the
    // second area.
    r.v2_on = 1;
    r.difficulty = 0;
    r.cast_list_sel = 2;
    r.first_lead = uint32_t(lead);
    if (lead > 0 && lead < 256)
        sys_file.chr_met[lead] = 1;
    // The lead was made a companion before the switch, in the base area;
    // the second area gets the same flags.
    nakama_add(lead);
    static const int opp_a[6] = {38, 3, 16, 28, 34, 37};
    // Not the same as list_b: it has 188 where the candidates have 9, so the two tables are kept
    // separately.
    static const int opp_b[6] = {213, 182, 189, 206, 200, 188};
    for (int set = 0; set < 2; ++set) {
        if (!(set == 0 ? r.content_a : r.content_b))
            continue;
        for (int id : set == 0 ? opp_a : opp_b) {
            teki_new_entry_v2(lead, id);
            teki_new_entry2_v2(lead, id);
            sys_file.chr_met[id] = 1;
        }
    }
    // A partner id outside 1 to 255 skips this block, which also keeps the index into the v2 flag
    // arrays in range.
    if (chr_rec* c = p > 0 && p < 256 ? chr_rec_get(p) : nullptr) {
        c->comp_a = 1;
        c->comp_b = 10;
        c->comp_c = 1;
        r.v2.nakama_join[p] = 1;
        r.v2.nakama_added[p] = 1;
        r.v2.released[p] = 1;
        c->para[0] = 2;
        c->para[1] = 2;
        std::memset(&c->para[2], 0, 16);
    }
    // All party rows start alike: wiped, then the partner as first member and the lead as hero.
    // party_rec_fix comes last, once the fields it works on are set.
    for (party_rec& row : r.party) {
        std::memset(&row, 0, sizeof row);
        row.mark = 4;
        row.count = 4;
        row.member[0] = uint32_t(p > 0 ? p : 0);
        row.hero = uint32_t(lead);
        party_rec_fix(row);
    }
    // This adds where the lines around it assign, so a second call of st_apply would give one more
    // of the item.
    ++r.item_count[2];
    r.partner = p;
    for (int set = 0; set < 2; ++set) {
        if (!(set == 0 ? r.content_a : r.content_b))
            continue;
        (set == 0 ? r.applied_a : r.applied_b) = 1;
        // Each installed set makes records for its whole id range, not just for its candidates: 1
        // to 40 for the first, 180 to 220 for the second.
        const int first = set == 0 ? 1 : 180, last = set == 0 ? 40 : 220;
        for (int id = first; id <= last; ++id) {
            chr_rec_make(id);
            chr_rec* c = chr_rec_get(id);
            if (!c)
                continue;
            for (party_rec& row : c->wars_party) {
                row.mark = 4;
                row.count = 4;
                // In the wars rows the first member is the character the record belongs to, not
                // the chosen partner.
                row.member[0] = uint32_t(id);
                party_rec_fix(row);
            }
        }
    }
}

void st_init()
{
    if (st_work)
        return;
    st_block = st_work_t{};
    st_work = &st_block;
    st_state = SEL_BUILD;
    if (save_rec) {
        // Done here because the first st_main may already build the scene, and build picks the
        // list and the row size from these flags.
        save_rec->content_a = add_flags[0] ? 1 : 0;
        save_rec->content_b = add_flags[1] ? 1 : 0;
    }
}

void st_main()
{
    if (!st_work)
        return;
    switch (st_state) {
    case SEL_TALK_START:
        intro_start();
        // intro_start has started the event, so from the next frame sel_step runs the talk states
        // as in the other scenes.
        st_state = SEL_TALK_RUN;
        break;
    case SEL_MATCH:
        evt_stop();
        // The state it answers is dropped: ST_LEAVE takes its place, so the leave is finished
        // below under this scene's own mode.
        sel_leave_quiet();
        st_state = ST_LEAVE;
        break;
    case ST_LEAVE:
        // The state does not change here, so this is called on each frame until the scene is
        // closed.
        menu_leave_finish(MENU_ST);
        break;
    default:
        st_state = sel_step(st_def, st_state);
        break;
    }
}

void st_exit()
{
    if (!st_work)
        return;
    st_work_t& w = st_block;
    menu_rank_sel_off();
    menu_party_win_off();
    mes_info_close();
    grank_exit();
    gtalk_exit();
    waza_info_free();
    para_view_free();
    if (menu_shell && menu_shell->bg) {
        menu_shell->bg->visible = 0;
        // The background sprite belongs to the shell. It is detached only if it still shows this
        // scene's picture, and before that picture is dropped below.
        if (menu_shell->bg->tex == w.bg_pic)
            spr_tex_set(menu_shell->bg, nullptr);
    }
    hit_free(w.hit);
    w.hit = nullptr;
    // Relies on count still being the number of rows build made sprites for.
    for (int k = 0; k < w.count; ++k)
        for (spr_entry** s : {&w.row[k].face, &w.row[k].plate, &w.row[k].name, &w.row[k].title})
            menu_spr_drop(*s);
    for (spr_entry** s : {&w.cursor, &w.shade, &w.caption, &w.stand_spr, &w.note_spr})
        menu_spr_drop(*s);
    if (w.note) {
        w.note->release = 2;
        w.note = nullptr;
    }
    for (tex_slot** t : {&w.stand, &w.bg_pic, &w.plate_pic, &w.act_pic, &w.name_pic, &w.info_pic})
        menu_tex_drop(*t);
    for (tex_slot*& t : w.face)
        menu_tex_drop(t);
    // Clearing the pointer lets st_init start the scene again; st_init also resets the block and
    // the state.
    st_work = nullptr;
}
