// Menu modes 8 and 9: the partner selection.
#include "menus/sp_scene.h"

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
#include "menus/list_scene.h"
#include "menus/menu_common.h"
#include "menus/pp_view.h"
#include "menus/rank_panel.h"
#include "menus/sel_scene.h"
#include "menus/yesno.h"
#include "platform/input_words.h"

// Drives the partner selection as a state machine: pp_init asks for a build, and pp_main hands
// pp_def and the current state to sel_step, which answers the next state. build lists and places
// the candidates, input moves the highlight and stores the choice in pp_block, and talk_hide and
// match_set use that choice. pp_work is non-null from pp_init to pp_exit and serves as the open
// flag.
list_scene_t* pp_work;
int pp_state;

namespace {

list_scene_t pp_block;

// Falls back to character 40 when no save is loaded.
int lead() { return save_rec ? save_rec->lead : 40; }

void list_draw()
{
    list_scene_t& w = pp_block;
    tex_slot* frame = menu_shell ? menu_shell->pic[25] : nullptr;
    for (int i = 0; i < w.count; ++i) {
        const int id = w.id[i];
        list_cell& c = w.cell[i];
        menu_face_set(c.icon, id, w.x[i], w.y[i]);
        if (c.frame) {
            spr_set(c.frame, frame, w.x[i], w.y[i], 0, 0, 48, 48, 9);
            c.frame->visible = 1;
        }
        if (c.mark) {
            spr_set(c.mark, w.mark_pic, w.x[i], w.y[i], 0, 0, 48, 48, 11);
            c.mark->visible = teki_new_chk(lead(), id) ? 1 : 0;
        }
    }
}

// A build after a panel first gives back what the previous build took.
void build()
{
    list_scene_t& w = pp_block;
    list_release(w);
    menu_party_mark_clear();
    btn_list_build(w.variant == 3 ? MENU_PATO : MENU_PP);
    list_bg(w, "CID_CHRSEL_BG_VS");
    w.mark_pic = tex_load("CID_CHRSEL_MARK");
    int list[256];
    const int n = pp_list_of(w.variant, list);
    w.count = 0;
    // Ids outside 1..255 are logged and skipped, so count can end up below n.
    for (int i = 0; i < n && w.count < 256; ++i)
        if (list[i] > 0 && list[i] < 256)
            w.id[w.count++] = list[i];
        else
            list_skip_log("pp", list[i]);
    // Positions depend on the final count because the rows are centred, so this waits until the
    // filtering is done.
    for (int i = 0; i < w.count; ++i)
        pp_cell_at(i, w.count, w.x[i], w.y[i]);
    // Fewer than 10 candidates make one row, with at least one column for an empty list. From 10
    // on there are two rows, rounded up: 11 gives 6 columns.
    const int cols = w.count < 10 ? (w.count > 0 ? w.count : 1) : (w.count + 1) / 2;
    list_cells_build(w, "VSC", cols, w.count < 10 ? 1 : 2, 88, 51);
    w.band_pic = tex_load(w.wide ? "CID_VS_CHR_BG_B" : "CID_VS_CHR_BG_A");
    list_band(w, 527, 128);
    // A single row places the title as if it held at least 8 cells, so 3 candidates still give x
    // 288.
    const int x_title = w.count < 10 ? (1280 - 88 * (w.count > 8 ? w.count : 8)) / 2 : (w.count ? w.x[0] : 0);
    list_title(w, x_title + 4, 534);
    list_draw();
    pp_view_build();
    w.cursor = spr_new();
    w.hovered = -1;
    menu_money_on();
    menu_rank_sel_on();
}

// Shows the figure and skills of the hovered candidate. With hovered at -1 both are just cleared.
void view_set()
{
    list_scene_t& w = pp_block;
    list_stands_free(w);
    if (w.hovered >= 0)
        list_stand_show(w, 0, w.hovered, 0, 4);
    pp_view_set(w.hovered);
}

// Reads one frame of input and returns the state to go to next; SEL_INPUT means stay here.
int input()
{
    list_scene_t& w = pp_block;
    if (g_BtnTrigger)
        mes_info_close();
    btn_list_poll();
    if (sel_cancel()) {
        menu_leave_start(MENU_ROOT);
        return SEL_LEAVE_ROOT;
    }
    // A click on a candidate chooses that one, even one the pointer reached
    // on this frame; else decide acts on the one lit before.
    if (hit_click_take(w.hit) && list_hover(w, 88, 51))
        view_set();
    if (sel_decide() && w.hovered >= 0) {
        const int id = w.hovered;
        // A refused partner leaves chosen and the save record untouched.
        if (!party_add_chk(lead(), id)) {
            menu_se(2);
            mes_info_party_warn();
            return SEL_INPUT;
        }
        menu_se(0);
        w.chosen = id;
        if (save_rec) {
            save_rec->last_teki = id;
            // Ids from 128 up set the other kind: 130 gives kind_a 0, kind_b 1 and kind_no 3,
            // while 20 gives 1, 0 and 1.
            const bool b = id >= 128;
            save_rec->kind_a = b ? 0 : 1;
            save_rec->kind_b = b ? 1 : 0;
            save_rec->kind_no = b ? 3 : 1;
        }
        return SEL_TALK_START;
    }
    if (list_hover(w, 88, 51))
        view_set();
    // The rank zone is tested first: it lies over the talk zone.
    const int mx = g_MouseX, my = g_MouseY;
    // Both zones share these 22 rows, the height given to the cursor rectangles.
    if (my < 600 || my > 621)
        return SEL_INPUT;
    const int shift = w.wide ? 220 : 0;
    if (mx >= 952 + shift && mx <= 1115 + shift) {
        list_cursor_rect(w, 952 + shift, 600, 164, 22);
        if (sel_decide()) {
            menu_se(0);
            return SEL_RANK_OPEN;
        }
    } else if (mx >= 944 + shift && mx <= 1107 + shift) {
        // The rank zone takes x 952..1115 first, so without the shift this branch is reached for x
        // 944..951.
        list_cursor_rect(w, 944 + shift, 600, 164, 22);
        if (sel_decide()) {
            menu_se(0);
            return SEL_GTALK_OPEN;
        }
    }
    return SEL_INPUT;
}

// Clears the screen for the talk and passes the event and the chosen partner on through sel_talk.
void talk_hide()
{
    list_scene_t& w = pp_block;
    list_hide_all(w);
    pp_view_hide();
    btn_list_free();
    teki_new_clear(lead(), w.chosen);
    sel_talk.event = teki_evt_get(lead(), w.chosen);
    sel_talk.met_id = w.chosen;
}

void match_set()
{
    mj_set_vs(lead(), pp_block.chosen);
    teki_play_add(lead(), pp_block.chosen);
}

void refresh() { list_draw(); }

// The companion's talk plays over the menu music.
sel_scene_def pp_def = {MENU_PP, build, input, refresh, talk_hide, nullptr, match_set, nullptr, true};

}  // namespace

// Variant 3 lists the companions, the others the join list; out needs room for the whole list, as
// no size is passed.
int pp_list_of(int variant, int* out)
{
    const bool v2 = save_v2_on();
    if (variant == 3)
        return v2 ? nakama_list_get2_v2(out) : nakama_list_get(out);
    return v2 ? nakama_join_list_get_v2(out) : nakama_join_list_get(out);
}

void pp_cell_at(int i, int n, int& x, int& y)
{
    if (n < 10) {
        x = (1280 - 88 * n) / 2 + 88 * i;
        y = 591;
        return;
    }
    const int c = (n + 1) / 2;
    const int x0 = (1280 - 88 * c) / 2;
    // With an odd count the second row is one short and moves right by half a cell. For n = 11 the
    // rows start at 376, and i = 6 lands at x 420, y 617.
    x = x0 + 88 * (i % c) + (i >= c && n % 2 ? 44 : 0);
    y = i < c ? 566 : 617;
}

// Resets the state without drawing; the first pp_main step does the build.
void pp_init(int variant)
{
    if (pp_work)
        return;
    pp_block = list_scene_t{};
    pp_block.variant = variant;
    pp_work = &pp_block;
    pp_state = SEL_BUILD;
}

void pp_main()
{
    if (!pp_work)
        return;
    // Both values are taken before sel_step, which replaces the state and may change the mode.
    const int before = pp_state;
    const int mode_before = menu_last_mode;
    pp_state = sel_step(pp_def, pp_state);
    // The match leaves the mode to return to as it was.
    if (before == SEL_MATCH)
        menu_last_mode = mode_before;
    // After a panel the scene is built again, so it follows a new rank.
    if (before == SEL_RANK_CLOSE || before == SEL_GTALK_CLOSE)
        pp_state = SEL_BUILD;
}

void pp_exit()
{
    if (!pp_work)
        return;
    btn_list_free();
    menu_rank_sel_off();
    menu_party_win_off();
    mes_info_close();
    list_release(pp_block);
    pp_view_free();
    grank_exit();
    gtalk_exit();
    pp_state = SEL_BUILD;
    pp_work = nullptr;
}
