// The selection scenes' shared states: build and news hand-off, leaving after
// a fade, the talk before a match and its start, the rank and talk panels;
// the party frames of the one-on-one scenes; the scenes' sound log.
#include "menus/sel_scene.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "app/act_mes.h"
#include "app/bgm.h"
#include "app/fade.h"
#include "app/hit.h"
#include "app/mes_log.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "flow/content.h"
#include "flow/evt_run.h"
#include "flow/gameflag_rec.h"
#include "flow/info.h"
#include "flow/menu_modes.h"
#include "flow/menu_shell.h"
#include "flow/save.h"
#include "flow/scene.h"
#include "menus/menu_common.h"
#include "menus/rank_panel.h"
#include "menus/root_menu.h"
#include "menus/yesno.h"
#include "platform/input_words.h"

sel_talk_t sel_talk;

bool sel_decide() { return (g_BtnTrigger & BTN_DECIDE) != 0; }
bool sel_cancel() { return (g_BtnTrigger & BTN_CANCEL) != 0; }

int sel_leave_quiet()
{
    menu_next_mode = MENU_ROOT;
    if (menu_shell)
        menu_shell->req_mode = MENU_ROOT;
    fade_out();
    scene_next = scene_no;
    scene_no = SCENE_FADE_WAIT;
    return SEL_LEAVE_ROOT;
}

namespace {

// A scene built behind a fade-out (the wars set-up builds its progress face
// that way, and a scene asked for by another fades out first) would show its
// news, and then its input, on a black screen: it fades in itself.
void fade_in_if_dark()
{
    if (fade_state.mode == FADE_OUT || fade_state.mode == FADE_HOLD_BLACK)
        fade_in();
}

void talk_start(const sel_scene_def& def)
{
    if (save_rec)
        save_rec->prog_flag[PROG_SETU_SHOWN] = 0;
    if (def.talk_hide)
        def.talk_hide();
    vg_font_tex_free_all();
    mes_log_clear();
    act_mes_type_wide();
    if (def.talk_music && !bgm_chk_name(def.talk_music))
        bgmset(def.talk_music, 0);
    evt_play(sel_talk.event);
    const int met = sel_talk.met_id;
    if (met > 0 && met < int(sizeof sys_file.chr_met) && sys_file.chr_met[met] == 0)
        sys_file.chr_met[met] = 1;
}

// The root menu's pictures are still to be asked for (a screen built).
bool root_wanted;

void match_start(const sel_scene_def& def)
{
    scene_next = SCENE_MATCH_ENTER;
    fade_out();
    scene_no = SCENE_FADE_WAIT;
    evt_stop();
    if (def.match_set)
        def.match_set();
    menu_last_mode = def.mode;
}

}  // namespace

int sel_step(const sel_scene_def& def, int state)
{
    switch (state) {
    case SEL_BUILD:
        if (def.build)
            def.build();
        root_wanted = true;
        if (!bgm_chk_name("tav_chrsel.ogg"))
            bgmset("tav_chrsel.ogg", 0);
        if (def.news && info_chk()) {
            fade_in_if_dark();
            hit_all_push();
            info_init();
            return SEL_NEWS_RUN;
        }
        fade_in();
        scene_next = scene_no;
        scene_no = SCENE_FADE_WAIT;
        return def.news ? SEL_NEWS_START : SEL_INPUT;
    case SEL_NEWS_START:
        if (info_chk()) {
            hit_all_push();
            info_init();
            return SEL_NEWS_RUN;
        }
        return SEL_INPUT;
    case SEL_NEWS_NEXT:
        if (info_chk()) {
            info_init();
            return SEL_NEWS_RUN;
        }
        hit_all_pop();
        fade_in_if_dark();
        return SEL_INPUT;
    case SEL_NEWS_RUN:
        if (!info_done) {
            info_main();
            return SEL_NEWS_RUN;
        }
        info_exit();
        if (def.refresh)
            def.refresh();
        return SEL_NEWS_NEXT;
    case SEL_INPUT:
        // The player may go back to the root menu from here: its pictures
        // are asked for once the screen stands, not in the frames that build
        // it and fade it in, which draw the whole new screen.
        if (root_wanted) {
            root_wanted = false;
            root_ahead();
        }
        return def.input ? def.input() : SEL_INPUT;
    case SEL_LEAVE_ROOT:
    case SEL_LEAVE_MODE:
        menu_leave_finish(def.mode);
        return state;
    case SEL_TALK_START:
        talk_start(def);
        return SEL_TALK_RUN;
    case SEL_TALK_RUN:
        // Any non-zero answer is a line shown or an end: the wait below
        // answers 2 once the event has ended, whatever its last line was.
        return evt_main() != EVT_RUNNING ? SEL_TALK_WAIT : SEL_TALK_RUN;
    case SEL_TALK_WAIT:
        switch (evt_mes_wait()) {
        case 1:
            return SEL_TALK_RUN;
        case 2:
            return SEL_MATCH;
        default:
            return SEL_TALK_WAIT;
        }
    case SEL_MATCH:
        match_start(def);
        return SEL_MATCH;
    case SEL_RANK_OPEN:
        grank_init();
        return SEL_RANK_POLL;
    case SEL_RANK_POLL:
        return grank_ctrl() ? SEL_RANK_CLOSE : SEL_RANK_POLL;
    case SEL_RANK_CLOSE:
        grank_exit();
        menu_rank_sel_on();
        if (def.rank_closed)
            def.rank_closed();
        return SEL_INPUT;
    case SEL_GTALK_OPEN:
        gtalk_init();
        return SEL_GTALK_POLL;
    case SEL_GTALK_POLL:
        return gtalk_ctrl() ? SEL_GTALK_CLOSE : SEL_GTALK_POLL;
    case SEL_GTALK_CLOSE:
        gtalk_exit();
        menu_rank_sel_on();
        return SEL_INPUT;
    default:
        return state;
    }
}

// ---- party frames ----------------------------------------------------------

void sel_party_cell(int id, int& u, int& v)
{
    if (id < 128) {
        u = ((id - 1) % 8) * 100;
        v = ((id - 1) / 8) * 100;
    } else {
        u = ((id - 180) % 8) * 100;
        v = ((id - 180) / 8 + 5) * 100;
    }
}

namespace {

// The party frames' pictures, in the order they are loaded.
const char* const party_pics[] = {"CID_PARTY_WAKU_ACT", "CID_PARTY_WAKU_ON", "CID_PARTY_WAKU_OFF",
                                  "CID_PARTY_WAKU_NAME", "CID_SD_CHR_PARTY"};

}  // namespace

void sel_party_ahead()
{
    for (const char* label : party_pics)
        tex_ahead(label);
}

void sel_party_build(sel_party_frames& f)
{
    tex_slot** const into[] = {&f.act, &f.on, &f.off, &f.name, &f.sheet};
    static_assert(std::size(into) == std::size(party_pics));
    for (size_t i = 0; i < std::size(party_pics); ++i)
        *into[i] = tex_load(party_pics[i]);
    for (int p = 0; p < 4; ++p) {
        for (spr_entry*& s : f.member[p])
            s = spr_new();
        f.frame[p] = spr_new();
        f.tab[p] = spr_new();
    }
}

void sel_party_free(sel_party_frames& f)
{
    for (int p = 0; p < 4; ++p) {
        for (spr_entry*& s : f.member[p]) {
            spr_clear(s);
            s = nullptr;
        }
        spr_clear(f.frame[p]);
        spr_clear(f.tab[p]);
        f.frame[p] = f.tab[p] = nullptr;
    }
    for (tex_slot** t : {&f.act, &f.on, &f.off, &f.name, &f.sheet}) {
        tex_free(*t);
        *t = nullptr;
    }
}

int sel_party_frames_input(const sel_party_frames& f, spr_entry* cursor)
{
    const int mx = g_MouseX, my = g_MouseY;
    for (int p = 0; p < 4; ++p) {
        const int x = 156 + 240 * p;
        if (my < 623 || my > 722 || mx < x || mx >= x + 234)
            continue;
        if (cursor) {
            spr_set(cursor, f.act, x, 599, 0, 0, f.act ? int(f.act->width) : 128, f.act ? int(f.act->height) : 34, 14);
            cursor->colour = {255, 255, 255, 255};
            cursor->visible = 1;
        }
        if (sel_decide() && p != party_cur_index()) {
            menu_se(0);
            party_cur_set(p);
            return p;
        }
    }
    return -1;
}

void sel_party_set(sel_party_frames& f, const party_rec* rows, int cur, int x0, int step, int y)
{
    for (int p = 0; p < 4; ++p) {
        for (spr_entry* s : f.member[p])
            if (s)
                s->visible = 0;
        for (spr_entry* s : {f.frame[p], f.tab[p]})
            if (s)
                s->visible = 0;
    }
    if (!rows)
        return;
    for (int p = 0; p < 4; ++p) {
        const int x = x0 + step * p;
        if (spr_entry* s = f.frame[p]) {
            spr_set(s, p == cur ? f.on : f.off, x, y, 0, 0, 128, 34, 9);
            s->visible = 1;
        }
        if (spr_entry* s = f.tab[p]) {
            spr_set(s, f.name, x, y, 24 * p + (p == cur ? 96 : 0), 0, 24, 112, 10);
            s->visible = 1;
        }
        const party_rec& row = rows[p];
        const uint32_t ids[4] = {row.member[0], row.member[1], row.member[2], row.hero};
        const int count = row.count > 4 ? 4 : int(row.count);
        int shown = 0;
        for (int m = 0; m < count; ++m) {
            const int id = int(ids[m]);
            if (id <= 0 || id > 255)
                continue;
            int u, v;
            sel_party_cell(id, u, v);
            if (spr_entry* s = f.member[p][m]) {
                spr_set(s, f.sheet, x + 52 * shown, y + 24, u, v, 100, 100, 11 + m);
                s->visible = 1;
            }
            ++shown;
        }
    }
}

void sel_chr_name_cell(int id, bool title, int& u, int& v)
{
    const bool a = id < 128;
    u = (a ? 0 : 512) + (title ? 160 : 0);
    v = 32 * (a ? id : id - 180);
}

namespace {

// The picture label of character `id` in `format`; false when the id has none.
bool chr_label(const char* format, int id, char (&label)[64])
{
    const char* code = chr_code_get(id);
    if (!code || !code[0])
        return false;
    std::snprintf(label, sizeof label, format, code);
    return true;
}

}  // namespace

tex_slot* sel_chr_pic(const char* format, int id)
{
    char label[64];
    return chr_label(format, id, label) ? tex_load(label) : nullptr;
}

void sel_chr_pic_ahead(const char* format, int id)
{
    char label[64];
    if (chr_label(format, id, label))
        tex_ahead(label);
}
