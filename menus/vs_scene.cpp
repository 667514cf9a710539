// Menu mode 0: the opponent selection scene.
#include "menus/vs_scene.h"

#include <cstdio>
#include <cstring>

#include "app/hit.h"
#include "app/spr.h"
#include "app/tex.h"
#include "flow/gameflag_rec.h"
#include "flow/hensei.h"
#include "flow/match_set.h"
#include "flow/menu_modes.h"
#include "flow/menu_shell.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "menus/btn_list.h"
#include "menus/detail_win.h"
#include "menus/menu_common.h"
#include "menus/rank_panel.h"
#include "menus/waza_info.h"
#include "menus/yesno.h"
#include "platform/input_words.h"
#include "platform/log.h"

// Runs the opponent selection as a state machine over one shared block. vs_init clears the block
// and asks for the pictures ahead, vs_main hands the state and vs_def's callbacks to sel_step each
// call, and vs_exit frees what build made. In the input state, hover_follow turns the pointer into
// an opponent id in hovered, which drives the stand picture, the info panels and the board filter.
// A decide copies that id to chosen, which the talk and the match setup then read. Ids below 128
// belong to the first set and the rest to the second, a split used throughout.
const int vs_teki_list_a[VS_SET_COUNT] = {38, 3,  34, 28, 16, 37, 14, 32, 7,  20, 6,  12, 13,
                                          22, 24, 31, 11, 5,  4,  21, 30, 10, 23, 17, 25, 33,
                                          2,  19, 27, 15, 8,  1,  35, 29, 26, 18, 9};
// Paired by index with vs_teki_pos, as list A is, so reordering a list moves icons on the board.
// The ids stay below 256 because they index the face table and are written to the hit map as
// single bytes.
const int vs_teki_list_b[VS_SET_COUNT] = {213, 182, 206, 188, 200, 189, 212, 195, 198, 196, 193, 184, 180,
                                          205, 187, 215, 186, 204, 214, 181, 201, 190, 199, 216, 210, 197,
                                          209, 202, 218, 219, 185, 194, 203, 183, 191, 217, 211};
// One layout serves both sets: entry 1 puts id 3 at (427, 140) and id 182 at (1173, 140), as
// vs_icon_pos adds 746 for the second set.
const vs_pos vs_teki_pos[VS_SET_COUNT] = {
    {235, 32},  {427, 140}, {427, 356}, {235, 464}, {43, 356},  {43, 140},  {203, 86},  {267, 86},
    {363, 140}, {395, 194}, {395, 302}, {363, 356}, {267, 410}, {203, 410}, {107, 356}, {75, 302},
    {75, 194},  {107, 140}, {235, 140}, {299, 140}, {331, 194}, {363, 248}, {331, 302}, {299, 356},
    {235, 356}, {171, 356}, {139, 302}, {107, 248}, {139, 194}, {171, 140}, {267, 194}, {299, 248},
    {267, 302}, {203, 302}, {171, 248}, {203, 194}, {235, 248},
};

// Null whenever the scene is closed; init, main and exit test it to know whether they have work to
// do.
vs_work_t* vs_work;
int vs_state;

namespace {

vs_work_t vs_block;

// Without a save the lead falls back to 40, so the allowed and known checks still get an id.
int lead() { return save_rec ? save_rec->lead : 40; }
bool set_a() { return save_rec && save_rec->content_a; }
bool set_b() { return save_rec && save_rec->content_b; }

// The screen's own pictures: the faces of the characters with one, the
// ground, the icon frame, each half's board for a set that is on (shown only
// then), the info line.
constexpr const char* kFaceFormat = "CID_CHR_FACE_CV_%s";
// Ids 41 to 179 get no face picture; their slots in the face table stay null.
bool face_id(int id) { return id <= 40 || id >= 180; }
const char* const bg_pic = "CID_CHRSEL_BG_CV";
const char* const frame_pic = "CID_CV_CHR_BG";
const char* const mask_pic = "CID_CV_CHR_ACT";  // a CPU image: the icons' hotspot mask and the cursor
const char* const info_pics[2] = {"CID_CHRSEL_INFO_BG", "CID_CHRSEL_INFO_NAME"};
const char* board_pic(int k)
{
    // Null when set k is off. A lone set uses the common board picture, whichever set it is, while
    // two sets together use one picture for each half.
    if (!(k ? set_b() : set_a()))
        return nullptr;
    if (!(set_a() && set_b()))
        return "CID_CHRSEL_BG_CV_ITA";
    return k ? "CID_CHRSEL_BG_CV_ITA2B" : "CID_CHRSEL_BG_CV_ITA2A";
}

// Goes by count, so before build has filled the list it does nothing.
void icons_hide()
{
    for (int i = 0; i < vs_block.count; ++i)
        for (spr_entry* s : {vs_block.icon[i].face, vs_block.icon[i].frame, vs_block.icon[i].mark})
            menu_hide(s);
}

// Touches only visibility, so the greying and the mark's alpha from vs_icon_set survive a hide and
// show.
void icon_show(int i, bool on)
{
    for (spr_entry* s : {vs_block.icon[i].face, vs_block.icon[i].frame, vs_block.icon[i].mark})
        if (s)
            s->visible = on ? 1 : 0;
}

void hover_view()
{
    // The previous stand picture is hidden and dropped before anything else, because w.stand is
    // about to be overwritten and nothing else holds that slot. With nothing hovered the function
    // ends with all panels hidden.
    vs_work_t& w = vs_block;
    menu_hide(w.stand_spr);
    menu_tex_drop(w.stand);
    waza_info_hide();
    para_view_hide();
    if (w.hovered < 0)
        return;
    waza_info_show_unit(w.hovered, 0);
    para_view_show(w.hovered);
    w.stand = sel_chr_pic("CID_CHR_STAND_%s", w.hovered);
    if (w.stand_spr && w.stand) {
        // The picture moves 110 to the right for a first-set opponent and 110 to the left for a
        // second-set one, towards the half that vs_board_filter empties when both sets are on.
        spr_set(w.stand_spr, w.stand, w.hovered < 128 ? 110 : -110, 0, 0, 0, int(w.stand->width),
                int(w.stand->height), 4);
        w.stand_spr->visible = 1;
    }
}

void all_off()
{
    // Clears the screen for the talk. The party frames and button list are freed, but the icon
    // sprites and pictures are only hidden and last until vs_exit.
    vs_work_t& w = vs_block;
    menu_party_win_off();
    menu_money_off();
    menu_rank_sel_off();
    sel_party_free(w.party);
    btn_list_free();
    icons_hide();
    for (spr_entry* s : {w.band, w.info_bg, w.info_line, w.cursor, w.board[0], w.board[1]})
        menu_hide(s);
    menu_tab_off(MENU_VS);
}

// The order matters: the id list must be complete before the hotspots are sized, and the sprites,
// faces and ids must exist before vs_icon_set draws them.
void build()
{
    vs_work_t& w = vs_block;
    menu_party_mark_clear();
    std::memset(w.face, 0, sizeof w.face);
    const bool a = set_a(), b = set_b();
    // The range spans both lists, 1 to 38 and 180 to 219, and faces are loaded whichever sets are
    // on.
    for (int id = 1; id <= 220; ++id)
        if (face_id(id))
            w.face[id] = sel_chr_pic(kFaceFormat, id);
    w.bg_pic = tex_load(bg_pic);
    if (menu_shell && menu_shell->bg && w.bg_pic) {
        // The ground is drawn on the menu shell's own sprite, not one of this scene's, which is
        // why vs_exit detaches the picture rather than dropping the sprite.
        spr_set(menu_shell->bg, w.bg_pic, 0, 0, 0, 0, int(w.bg_pic->width), int(w.bg_pic->height), 0);
        menu_shell->bg->visible = 1;
    }
    btn_list_build(MENU_VS);
    waza_info_build();
    para_view_build(0);
    w.frame_pic = tex_load(frame_pic);
    w.mask = tga_load_uploaded(mask_pic);
    w.cursor = spr_new();
    for (int k = 0; k < 2; ++k)
        w.board_pic[k] = board_pic(k) ? tex_load(board_pic(k)) : nullptr;
    for (int k = 0; k < 2; ++k) {
        w.board[k] = spr_new();
        if (w.board[k] && w.board_pic[k])
            spr_set(w.board[k], w.board_pic[k], k ? 745 : 0, 0, 0, 0, int(w.board_pic[k]->width),
                    int(w.board_pic[k]->height), 7);
    }
    // The first set must go in before the second: vs_icon_pos takes index 37 and up as the second
    // set when the first is on. Both together give 74 candidates.
    w.count = 0;
    if (a)
        for (int id : vs_teki_list_a)
            w.id[w.count++] = id;
    if (b)
        for (int id : vs_teki_list_b)
            w.id[w.count++] = id;

    // With no set on, the count is 0 and room for one hotspot is asked for instead.
    w.hit = hit_new(w.count > 0 ? w.count : 1, nullptr);
    if (w.hit) {
        hit_grid_set(w.hit, w.count, w.count, 1, 0, 0, "CVC");
        hit_mpw_new(w.hit);
    }
    w.band = spr_new();
    if (w.band) {
        spr_set(w.band, nullptr, 0, 597, 0, 0, 1280, 123, 5);
        w.band->colour = {0, 0, 0, 192};
        w.band->visible = 1;
    }
    for (int i = 0; i < w.count; ++i) {
        const int id = w.id[i];
        const vs_pos p = vs_icon_pos(i);
        vs_icon& ic = w.icon[i];
        ic.face = spr_new();
        ic.frame = spr_new();
        ic.mark = spr_new();
        // Without the hotspot group the icons are still created and drawn, but get no hotspots.
        if (!w.hit)
            continue;
        char name[HIT_NAME];
        std::snprintf(name, sizeof name, "%s_%d_%d", "CVC", 0, id);
        if (hit_data* it =
                hit_add(w.hit, nullptr, uint32_t(id), p.x, p.y, 64, 64, name, 0, 0, 0, 0, uint32_t(id), 0, 0, 0)) {
            // The cells lie off the declared row: their key neighbours come
            // from their places on the board (below).
            it->column = 0;
            it->row = id;
            // hover_follow plays the hover sound itself when the lit opponent changes.
            it->hover_sound = -1;
            ++w.hit->grid_items;
        }
        if (w.mask && w.mask->tga) {
            // The map holds an opponent id per pixel, painted through the mask's shape, so
            // overlapping square cells need not answer over their corners.
            hit_mpw_paint(w.mask, w.hit->map, p.x, p.y, w.hit->map_w, w.hit->map_h, uint32_t(id));
        } else if (w.hit->map) {
            // Without its mask picture an icon answers over its whole cell.
            for (int y = p.y; y < p.y + 64 && y < w.hit->map_h; ++y)
                for (int x = p.x; x < p.x + 64 && x < w.hit->map_w; ++x)
                    w.hit->map[size_t(y) * size_t(w.hit->map_w) + size_t(x)] = uint8_t(id);
        }
    }
    if (w.hit) {
        // The plain grid links come first and the links by place second, since the group was
        // declared as a single row that does not match the board.
        hit_grid_link(w.hit);
        hit_link_by_place(w.hit);
        hit_spr_off(w.hit);
        w.hit->active = 1;
    }
    sel_party_build(w.party);
    w.stand_spr = spr_new();
    vs_icon_set();
    w.info_pic[0] = tex_load(info_pics[0]);
    w.info_pic[1] = tex_load(info_pics[1]);
    w.info_bg = spr_new();
    w.info_line = spr_new();
    if (w.info_bg) {
        spr_set(w.info_bg, w.info_pic[0], 342, 598, 0, 0, 368, 26, 10);
        w.info_bg->visible = 1;
    }
    if (w.info_line) {
        spr_set(w.info_line, w.info_pic[1], 342, 598, 0, 0, 368, 24, 11);
        w.info_line->visible = 1;
    }
    if (w.cursor)
        spr_set(w.cursor, nullptr, 0, 0, 0, 0, 16, 16, 14);
    // Nothing is lit yet, so the first icon the pointer meets counts as a change and fills the
    // panels.
    w.hovered = -1;
    menu_money_on();
    menu_rank_sel_on();
    vs_party_set();
    if (w.board[0])
        w.board[0]->visible = a ? 1 : 0;
    if (w.board[1])
        w.board[1]->visible = b ? 1 : 0;
}

// A decide on the hovered opponent: refused, or the talk chosen and the
// opponent and match kind written at once.
int decide()
{
    // Returns the next state. The caller has already made sure that hovered is a real id, since
    // nothing here rejects -1.
    vs_work_t& w = vs_block;
    const int id = w.hovered;
    // The party check comes first and explains itself with a message; an opponent that is merely
    // not known gives only the refusal sound. Either way the scene stays in input and chosen is
    // untouched.
    if (!party_add_chk(lead(), id)) {
        menu_se(2);
        mes_info_party_warn();
        return SEL_INPUT;
    }
    if (!teki_known_chk(id)) {
        menu_se(2);
        return SEL_INPUT;
    }
    menu_se(0);
    w.chosen = id;
    if (save_rec) {
        save_rec->last_teki = id;
        // For example, id 213 stores kind_a 0, kind_b 1 and kind_no 3, while id 38 stores 1, 0 and
        // 1.
        const bool b = id >= 128;
        save_rec->kind_a = b ? 0 : 1;
        save_rec->kind_b = b ? 1 : 0;
        save_rec->kind_no = b ? 3 : 1;
    }
    return SEL_TALK_START;
}

void hover_follow()
{
    // Sound, cursor and panels change only when the id differs from the last one, so the stand
    // picture is not reloaded on every frame.
    vs_work_t& w = vs_block;
    const hit_data* it = hit_cur_get(w.hit);
    int cand = -1;
    // The id is read as signed, so a hotspot id with its top bit set counts as no opponent.
    if (it && int(it->hit_id) >= 0) {
        cand = int(it->hit_id);
        if (cand != w.hovered) {
            menu_se(1);
            if (w.cursor) {
                spr_set(w.cursor, w.mask, it->x, it->y, 0, 0, w.mask ? int(w.mask->width) : 64,
                        w.mask ? int(w.mask->height) : 64, 14);
                w.cursor->visible = 1;
            }
        }
    } else {
        // The cursor is shared with the talk plate and party frames; plates_step runs after this
        // and may show it again.
        menu_hide(w.cursor);
    }
    if (cand != w.hovered) {
        // hovered must be set before hover_view, which reads it. Closing the message afterwards
        // removes a refusal that concerned the previous opponent.
        w.hovered = cand;
        vs_board_filter(cand);
        hover_view();
        mes_info_close();
    }
}

// The talk plate and the party frames, outside the hotspot groups.
void plates_step()
{
    vs_work_t& w = vs_block;
    const int mx = g_MouseX, my = g_MouseY;
    // The far edges are excluded, so the area is x 944 to 1107 and y 600 to 621, exactly the 164
    // by 22 cursor drawn over it.
    if (my >= 600 && my < 622 && mx >= 944 && mx < 1108) {
        if (w.cursor) {
            spr_set(w.cursor, nullptr, 944, 600, 0, 0, 164, 22, 14);
            w.cursor->colour = {0, 255, 255, 128};
            w.cursor->visible = 1;
        }
        if (sel_decide()) {
            menu_se(0);
            vs_state = SEL_GTALK_OPEN;
        }
        return;
    }
    // The party rows and the icon greying are redone together, because the icons depend on
    // party_add_chk.
    if (sel_party_frames_input(w.party, w.cursor) >= 0) {
        vs_party_set();
        vs_icon_set();
    }
}

int input()
{
    vs_work_t& w = vs_block;
    // Either key closes an open message first, and then still has its usual effect below.
    if (sel_decide() || sel_cancel())
        mes_info_close();
    const int button = btn_list_poll();
    if (button == BTN_ID_RANK) {
        menu_se(0);
        return SEL_RANK_OPEN;
    }
    if (button == BTN_ID_ROOT || button == BTN_ID_CAMP) {
        // The return mode is stored before the leave is started.
        if (menu_shell)
            menu_shell->ret_mode = menu_next_mode;
        menu_leave_start(button == BTN_ID_CAMP ? MENU_WAZ : MENU_ROOT);
        return SEL_LEAVE_MODE;
    }
    if (sel_cancel()) {
        menu_leave_start(MENU_ROOT);
        return SEL_LEAVE_ROOT;
    }
    // A click on an opponent chooses that one, even one the pointer reached
    // on this frame; else decide acts on the one lit before.
    if (hit_click_take(w.hit))
        hover_follow();
    if (sel_decide() && w.hovered >= 0)
        return decide();
    // Set before plates_step, which may overwrite it with the talk-open state; whichever value
    // stands at the end is returned.
    vs_state = SEL_INPUT;
    hover_follow();
    plates_step();
    return vs_state;
}

void talk_hide()
{
    // Relies on decide having stored chosen, from which the talk's event and met id are filled in.
    vs_work_t& w = vs_block;
    all_off();
    teki_new_clear(lead(), w.chosen);
    waza_info_hide();
    para_view_hide();
    // The stand picture loses its 110 offset before the talk.
    if (w.stand_spr)
        w.stand_spr->x = 0;
    sel_talk.event = teki_evt_get(lead(), w.chosen);
    sel_talk.met_id = w.chosen;
}

void match_set()
{
    // Uses the chosen opponent rather than the hovered one, which may have changed or gone by now.
    mj_set_vs(lead(), vs_block.chosen);
    teki_play_add(lead(), vs_block.chosen);
}

void refresh()
{
    vs_party_set();
    vs_icon_set();
}

// The entries are matched by position, so they must keep the order of sel_scene_def's fields.
const sel_scene_def vs_def = {
    MENU_VS, build, input, refresh, talk_hide, "tav_menu1.ogg", match_set, nullptr, true,
};

}  // namespace

vs_pos vs_icon_pos(int i)
{
    // With both sets on, index 40 is second-set entry 3, at (235 + 746, 464) = (981, 464). With
    // only the second set on, index 3 gives the same place, so a board does not move when the
    // other set is absent.
    const bool a = set_a();
    const bool in_b = i >= (a ? VS_SET_COUNT : 0);
    const int k = in_b && a ? i - VS_SET_COUNT : i;
    // An index beyond the 37 places yields (0, 0) instead of reading past the table.
    if (k < 0 || k >= VS_SET_COUNT)
        return {0, 0};
    vs_pos p = vs_teki_pos[k];
    if (in_b)
        p.x += 746;
    return p;
}

void vs_icon_set()
{
    // Every icon ends up visible, so hiding done by vs_board_filter lasts only until the next
    // call.
    vs_work_t& w = vs_block;
    icons_hide();
    tex_slot* mark = menu_shell ? menu_shell->pic[22] : nullptr;
    for (int i = 0; i < w.count; ++i) {
        const int id = w.id[i];
        const vs_pos p = vs_icon_pos(i);
        vs_icon& ic = w.icon[i];
        // A disallowed opponent greys both face and frame; one that is allowed but not known greys
        // the face alone.
        const bool allowed = party_add_chk(lead(), id) != 0;
        const bool known = teki_known_chk(id) != 0;
        if (spr_entry* s = ic.face) {
            tex_slot* t = w.face[id];
            spr_set(s, t, p.x, p.y, 0, 0, t ? int(t->width) : 64, t ? int(t->height) : 64, 10);
            s->colour = allowed && known ? spr_rgba{255, 255, 255, 255} : spr_rgba{64, 64, 64, 255};
            s->visible = 1;
        }
        if (spr_entry* s = ic.frame) {
            tex_slot* t = w.frame_pic;
            spr_set(s, t, p.x, p.y, 0, 0, t ? int(t->width) : 64, t ? int(t->height) : 64, 9);
            s->colour = allowed ? spr_rgba{255, 255, 255, 255} : spr_rgba{64, 64, 64, 255};
            s->visible = 1;
        }
        if (spr_entry* s = ic.mark) {
            spr_set(s, mark, p.x, p.y, 0, 0, 48, 48, 11);
            // The mark sprite stays visible and is switched through its alpha, 255 for new and 0
            // otherwise.
            s->colour = {255, 255, 255, uint8_t(teki_new_chk(lead(), id) ? 255 : 0)};
            s->visible = 1;
        }
    }
}

void vs_board_filter(int id)
{
    vs_work_t& w = vs_block;
    // With a single set there is no other half to hide, so nothing changes.
    if (!(set_a() && set_b()))
        return;
    // Hovering id 213 leaves only board 1 and the icons from 128 up; an id of 0 or less, such as
    // -1 for no hover, brings back both halves.
    for (int k = 0; k < 2; ++k)
        if (w.board[k])
            w.board[k]->visible = id > 0 ? (k == (id < 128 ? 0 : 1)) : 1;
    for (int i = 0; i < w.count; ++i)
        icon_show(i, id <= 0 || (w.id[i] < 128) == (id < 128));
}

void vs_party_set()
{
    // Without a save the frames are given a null party.
    sel_party_set(vs_block.party, save_rec ? save_rec->party : nullptr, party_cur_index(), 156, 240, 599);
}

namespace {

// The build's pictures and text targets asked for ahead, in its order: it
// comes after the menus' fade, a few frames on.
void vs_ahead()
{
    // Must use the same ids and name format as build for the early requests to be of use. The
    // stand picture is missing here because it depends on the hover.
    for (int id = 1; id <= 220; ++id)
        if (face_id(id))
            sel_chr_pic_ahead(kFaceFormat, id);
    tex_ahead(bg_pic);
    btn_list_ahead(MENU_VS);
    waza_info_ahead();
    para_view_ahead(0);
    tex_ahead(frame_pic);
    tga_ahead(mask_pic);
    for (int k = 0; k < 2; ++k)
        if (board_pic(k))
            tex_ahead(board_pic(k));
    sel_party_ahead();
    for (const char* label : info_pics)
        tex_ahead(label);
}

}  // namespace

void vs_init()
{
    // A second init while the scene is open is ignored, which keeps the pointers in the block from
    // being wiped before they are freed.
    if (vs_work)
        return;
    vs_state = SEL_BUILD;
    vs_block = vs_work_t{};
    vs_work = &vs_block;
    vs_ahead();
}

void vs_main()
{
    if (!vs_work)
        return;
    // input also writes vs_state directly, but returns that same value, so this assignment keeps
    // it.
    vs_state = sel_step(vs_def, vs_state);
}

void vs_exit()
{
    if (!vs_work)
        return;
    vs_work_t& w = vs_block;
    vs_state = SEL_BUILD;
    sel_party_free(w.party);
    menu_rank_sel_off();
    btn_list_free();
    menu_party_win_off();
    mes_info_close();
    if (menu_shell && menu_shell->bg) {
        menu_shell->bg->visible = 0;
        // The shell's sprite loses its picture only if it still shows this scene's ground. This
        // comes before the ground is dropped below, so the sprite is not left pointing at it.
        if (menu_shell->bg->tex == w.bg_pic)
            spr_tex_set(menu_shell->bg, nullptr);
    }
    hit_free(w.hit);
    w.hit = nullptr;
    menu_spr_drop(w.stand_spr);
    menu_tex_drop(w.stand);
    // Depends on count still being what build left, since only that many icons were given sprites.
    for (int i = 0; i < w.count; ++i)
        for (spr_entry** s : {&w.icon[i].face, &w.icon[i].frame, &w.icon[i].mark})
            menu_spr_drop(*s);
    for (spr_entry** s : {&w.band, &w.info_bg, &w.info_line, &w.board[0], &w.board[1], &w.cursor})
        menu_spr_drop(*s);
    // Pictures go after the sprites that draw them.
    for (tex_slot** t : {&w.bg_pic, &w.board_pic[0], &w.board_pic[1], &w.frame_pic, &w.mask, &w.info_pic[0], &w.info_pic[1]})
        menu_tex_drop(*t);
    for (tex_slot*& t : w.face)
        menu_tex_drop(t);
    grank_exit();
    gtalk_exit();
    para_view_free();
    waza_info_free();
    // Cleared last, marking the scene closed so that a later vs_init starts afresh.
    vs_work = nullptr;
}
