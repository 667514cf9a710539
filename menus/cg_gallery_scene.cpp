// The CG gallery's screen, scenes 55 to 57 of the scene machine: pages of
// thumbnails in a 7 x 7 grid, the full-screen picture viewer, replays of
// story scenes through the event runner and of the endings' staff rolls.
// It runs without a save record.
#include "menus/cg_gallery.h"

#include <cstdio>

#include "app/bgm.h"
#include "app/end_roll.h"
#include "app/fade.h"
#include "app/gameflag.h"
#include "app/hit.h"
#include "app/mes_log.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "flow/evt_run.h"
#include "flow/save.h"
#include "flow/scene.h"
#include "menus/menu_common.h"
#include "platform/input_words.h"
#include "platform/log.h"

namespace {

// Size of the per-entry arrays. cgmode_init caps w.entries at this, and the loops over entries
// stop at w.entries.
constexpr int ENTRY_MAX = 350;
constexpr int PAGE_MAX = 8;
constexpr int CELL_W = 172, CELL_H = 96;
constexpr int PRIO_BACK = 0, PRIO_ENTRY = 8, PRIO_TOP = 10, PRIO_VIEW = 70;

// The numbers matter: each staff roll uses its base and the three numbers after it (520..523,
// 540..543), and cgmode_free tests the range from ST_REPLAY to ST_REPLAY_END to find a running
// replay.
enum cg_state : int {
    ST_SHOW = 0,
    ST_ACTIVATE = 1,
    ST_INPUT = 10,
    ST_VIEW_OPEN = 100,
    ST_VIEW = 101,
    ST_VIEW_CLOSE = 102,
    ST_VIEW_BACK = 103,
    ST_VIEW_NEXT = 105,
    ST_LEAVE = 200,
    ST_REPLAY = 300,
    ST_REPLAY_RUN = 301,
    ST_REPLAY_WAIT = 302,
    ST_REPLAY_END = 310,
    ST_ROLL_A = 520,
    ST_ROLL_B = 540,
};

// Everything the screen holds while it is built. The ledger owns sprites, groups, thumbnails and
// the render object; the two viewer layers are outside it and are freed by layer_free. cgmode_free
// puts the whole record back to its defaults.
struct cg_work {
    bool built;
    menu_ledger led;
    hit_mas* group[PAGE_MAX];
    spr_entry* entry[ENTRY_MAX];
    tex_slot* thumb[ENTRY_MAX];
    const char* shown[ENTRY_MAX];  // the label each entry shows
    int entries;
    spr_entry *back, *cursor, *label, *viewer;
    rend_obj* view;
    tex_slot* layer[2];  // the viewer's layers, kept until the viewer closes
    const char* view_label;
    bool kuro;
    menu_hover hover;
    int state;
    int hovered;  // global entry index, -1 none
    int pic;
    // Tells cgmode_free which roll it still has to release.
    int roll;     // 1 or 2 while a staff roll plays
};
cg_work w;

// Starts a fade and hands over to the fade scene, with the gallery's main scene as the one to go
// on with. Callers return their next state right after it, so that state is the one cgmode_main
// finds when it runs again.
void fade_wait(bool in)
{
    if (in)
        fade_in();
    else
        fade_out();
    scene_next = SCENE_CG;
    scene_no = SCENE_FADE_WAIT;
}

// Needs cg_case to be set and cg_page to be inside its table; cgmode_init sees to the first.
const cg_page_row& page_row() { return cg_case->page[cg_page]; }
hit_mas* page_group() { return cg_page >= 0 && cg_page < PAGE_MAX ? w.group[cg_page] : nullptr; }

// Takes the index over the whole table, not the one within a page. An index of -1, meaning nothing
// hovered, gives null.
const cg_entry* entry_at(int global)
{
    return global >= 0 && global < w.entries ? &cg_case->entry[global] : nullptr;
}

// Entries that have a seen state show the off picture until seen.
bool seen_kind(int kind)
{
    return kind == CG_PICTURES || kind == CG_SCENE || kind == CG_ENDING_A || kind == CG_ENDING_B;
}

// Takes a page out of play. ST_ACTIVATE has to turn a group on again before input can use it.
void group_off(hit_mas* g)
{
    if (!g)
        return;
    g->active = 0;
    g->current = -1;
    hit_spr_off(g);
}

void cursor_hide()
{
    if (w.cursor)
        w.cursor->visible = 0;
}

void mode_label_set()
{
    if (!w.label)
        return;
    w.label->u = 0;
    // The label picture holds one 32-pixel row per mode: v is 0 for pictures and 32 for scenes.
    w.label->v = 32 * cg_mode;
}

// Hides or shows the current page's entry sprites and the mode label.
void page_show(bool on)
{
    const cg_page_row& p = page_row();
    // An entry whose thumbnail did not load stays hidden even when the page is shown.
    for (int i = p.first; i < p.first + p.count && i < w.entries; ++i)
        if (w.entry[i])
            w.entry[i]->visible = on && w.thumb[i];
    if (w.label)
        w.label->visible = on;
    // Hidden in both directions; input_step brings it back once something is hovered.
    cursor_hide();
}

// Runs over all pages, so that only the thumbnails of the page drawn next are loaded at a time.
void entries_hide_all()
{
    for (int i = 0; i < w.entries; ++i) {
        if (w.entry[i])
            w.entry[i]->visible = 0;
        if (w.thumb[i])
            ledger_tex_free(w.led, w.thumb[i]);
        w.thumb[i] = nullptr;
        w.shown[i] = nullptr;
    }
}

// Draws the current page: every thumbnail freed, then this page's loaded,
// with the off picture for what has not been seen.
void page_set()
{
    entries_hide_all();
    const cg_page_row& p = page_row();
    for (int i = p.first; i < p.first + p.count && i < w.entries; ++i) {
        const cg_entry& e = cg_case->entry[i];
        // The seen state is read again at each draw, so a picture seen since the last one gets its
        // thumbnail. Buttons have no seen state and keep theirs.
        const char* label = seen_kind(e.kind) && !cg_entry_selectable(e) ? "CID_CGMODE_OFF" : e.thumb;
        w.shown[i] = label;
        w.thumb[i] = label ? ledger_tex(w.led, label) : nullptr;
        if (spr_entry* s = w.entry[i]) {
            // The 172 x 96 cells stand 180 and 99 apart: column 3, row 1 is at 550, 119.
            // cgmode_init uses the same formula for the hotspots, so both must change together.
            spr_set(s, w.thumb[i], 10 + 180 * e.column, 20 + 99 * e.row, 0, 0, CELL_W, CELL_H, PRIO_ENTRY);
            s->visible = w.thumb[i] != nullptr;
        }
    }
    cursor_hide();
    if (hit_mas* g = page_group())
        hit_spr_off(g);
    mode_label_set();
}

// Forgets the hover on our side, in the menu helper and in the group, so that a choice from before
// a page change or a viewer cannot carry over.
void hover_clear()
{
    w.hovered = -1;
    menu_hover_reset(w.hover);
    if (hit_mas* g = page_group())
        g->current = -1;
    cursor_hide();
}

// ---- the viewer ------------------------------------------------------------

void layer_free(int k)
{
    if (w.layer[k])
        tex_free(w.layer[k]);
    w.layer[k] = nullptr;
}

// The render object's callback: the first layer's picture stretched over
// the whole screen, the second at its own size, both from the top-left
// corner. A picture sits in the top-left corner of its texture, which may
// be larger (a 1280 x 720 picture in a 2048 x 1024 canvas): only the
// picture is drawn, never the canvas around it. The layers stay loaded
// until the viewer closes, so a redraw of every text object (a display
// switch) still finds the picture.
void view_draw(rend_obj* object)
{
    (void)object;
    for (int k = 0; k < 2; ++k) {
        tex_slot* t = w.layer[k];
        if (!t)
            continue;
        // A slot without a picture size falls back to the size of its texture.
        const int pw = int(t->pic_w > 0 ? t->pic_w : t->width);
        const int ph = int(t->pic_h > 0 ? t->pic_h : t->height);
        spr_entry s{};
        spr_reset(&s);
        spr_set(&s, t, 0, 0, 0, 0, k == 0 ? 1280 : pw, k == 0 ? 720 : ph, 0);
        // The sprite was set to the screen's size, so the source size is put back to the picture's
        // own. This difference does the stretching.
        if (k == 0 && pw > 0 && ph > 0) {
            s.uw = pw;
            s.vh = ph;
        }
        s.visible = 1;
        spr_draw(&s);
    }
}

void view_show(tex_slot* first, tex_slot* second, const char* label, bool kuro)
{
    // The old layers go first; the new ones must already be loaded and belong to the viewer from
    // here on.
    layer_free(0);
    layer_free(1);
    w.layer[0] = first;
    w.layer[1] = second;
    w.view_label = label;
    w.kuro = kuro;
    // Without this the render object would keep the picture drawn before.
    if (w.view)
        w.view->dirty = 1;
    if (w.viewer)
        w.viewer->visible = 1;
}

// Shows the row's picture n on the black layer, or alone. False when the
// picture cannot be loaded.
bool view_set(const char* label, bool kuro)
{
    // Loaded before anything is freed, so a failed load leaves the picture on screen as it was.
    tex_slot* pic = tex_load_dl(label);
    if (!pic)
        return false;
    // On the black layer the picture is the second layer and keeps its own size; alone it is the
    // first and fills the screen.
    if (kuro)
        view_show(tex_load("CID_KURO"), pic, label, true);
    else
        view_show(pic, nullptr, label, false);
    return true;
}

void view_free()
{
    layer_free(0);
    layer_free(1);
    w.view_label = nullptr;
    w.kuro = false;
    if (w.viewer)
        w.viewer->visible = 0;
}

// Shows the first picture of the row from index `from` on that loads; the
// index shown, or -1 past the row's end.
int view_from(const cg_entry& e, int from, bool kuro)
{
    // If picture 1 fails to load and 2 loads, a call with from = 1 answers 2. The caller stores
    // the answer, so the next step goes on from 3.
    for (int n = from; n < CG_ROW_PICS; ++n) {
        const char* label = cg_row_pic(e.chr, e.slot, n);
        if (!label)
            return -1;
        if (view_set(label, kuro))
            return n;
        LogTxtPrintf("gallery: picture %s is missing, skipped\n", label);
    }
    return -1;
}

// Tints the backdrop by grey level: 0 makes it black behind a picture, 255 gives its own colours
// back.
void back_level(uint8_t level)
{
    if (w.back)
        w.back->colour = {level, level, level, 255};
}

// ---- states ----------------------------------------------------------------

int input_step()
{
    // Taken once at the start: after a page or mode change page_group() answers the new page's
    // group, while g is still the old one that has to be turned off.
    hit_mas* g = page_group();
    const int id = menu_hover_step(w.hover, g);
    const hit_data* cur = g ? hit_cur_get(g) : nullptr;
    if (cur && w.cursor) {
        spr_set(w.cursor, w.cursor->tex, cur->x, cur->y, 0, 0, cur->w, cur->h, PRIO_TOP);
        w.cursor->visible = 1;
        // The hotspot carries the global entry index given to it in cgmode_init.
        w.hovered = int(cur->value[0]);
    } else {
        cursor_hide();
        w.hovered = -1;
    }
    if (id < 0)
        return ST_INPUT;
    // The decided id counts within the page, so the page's first entry is added: id 2 on a page
    // starting at 7 is entry 9.
    const cg_entry* e = entry_at(page_row().first + id);
    if (!e)
        return ST_INPUT;
    switch (e->kind) {
    case CG_EXIT:
        menu_se(0);
        return ST_LEAVE;
    case CG_PICTURES:
    case CG_SCENE:
        if (!cg_entry_selectable(*e))
            return ST_INPUT;
        menu_se(0);
        // The viewer and replay states look the entry up through w.hovered. It is set from the
        // decided entry, since the hover may have moved or ended in this frame.
        w.hovered = e->index;
        // The mode, not the entry's kind, chooses between viewer and replay.
        if (cg_mode == 0) {
            w.pic = 0;
            return ST_VIEW_OPEN;
        }
        return ST_REPLAY;
    case CG_MODE:
        menu_se(0);
        group_off(g);
        cg_mode_switch();
        // The new page's thumbnails have to be loaded before page_show, which shows only entries
        // that have one. Input then resumes through ST_ACTIVATE, which turns the new group on.
        page_set();
        page_show(true);
        hover_clear();
        return ST_ACTIVATE;
    case CG_ENDING_A:
    case CG_ENDING_B:
        menu_se(0);
        if (!cg_entry_selectable(*e))
            return ST_INPUT;
        w.hovered = e->index;
        return e->kind == CG_ENDING_A ? ST_ROLL_A : ST_ROLL_B;
    case CG_NEXT:
    case CG_PREV:
        menu_se(0);
        group_off(g);
        cg_page_step(e->kind == CG_NEXT ? 1 : -1);
        page_set();
        page_show(true);
        hover_clear();
        return ST_ACTIVATE;
    default:
        return ST_INPUT;
    }
}

int view_step(int state)
{
    // Still the entry chosen in input_step; w.hovered is not cleared until ST_VIEW_BACK.
    const cg_entry* e = entry_at(w.hovered);
    switch (state) {
    case ST_VIEW_OPEN: {
        group_off(page_group());
        page_show(false);
        // ST_SHOW brings the page back, so neither a missing entry nor a row without a loadable
        // picture leaves an empty screen.
        if (!e)
            return ST_SHOW;
        const bool kuro = e->slot == 0 || e->slot == 9 || e->chr == 99;
        w.pic = view_from(*e, 0, kuro);
        if (w.pic < 0)
            return ST_SHOW;
        if (kuro)
            back_level(0);
        fade_wait(true);
        return ST_VIEW;
    }
    case ST_VIEW:
        // Tests the trigger word and stays here until decide is pressed; each press moves on by
        // one picture.
        if (!(g_BtnTrigger & BTN_DECIDE))
            return ST_VIEW;
        return ST_VIEW_NEXT;
    case ST_VIEW_NEXT: {
        // A row of two pictures goes 0, 1, and the search from 2 then answers -1, which closes the
        // viewer.
        const int next = e ? view_from(*e, w.pic + 1, e->slot == 0) : -1;
        if (next < 0)
            return ST_VIEW_CLOSE;
        w.pic = next;
        return ST_VIEW;
    }
    case ST_VIEW_CLOSE:
        // The clean-up waits in its own state, so the picture is still there while the screen
        // fades out.
        fade_wait(false);
        return ST_VIEW_BACK;
    case ST_VIEW_BACK:
        // Runs after the fade-out: backdrop, layers and page change back before the fade-in shows
        // them.
        back_level(255);
        view_free();
        page_show(true);
        hover_clear();
        fade_wait(true);
        return ST_SHOW;
    default:
        return ST_SHOW;
    }
}

int replay_step(int state)
{
    switch (state) {
    case ST_REPLAY: {
        group_off(page_group());
        bgm_stop();
        mes_log_clear();
        const cg_entry* e = entry_at(w.hovered);
        const int evt_no = e ? cg_scene_event(e->chr, e->slot) : -1;
        // Without an event the end state still runs, and it restores the page and the hover.
        if (evt_no < 0)
            return ST_REPLAY_END;
        evt_start(evt_no);
        evt_mes_init();
        return ST_REPLAY_RUN;
    }
    case ST_REPLAY_RUN:
        // Any non-zero answer is a line shown or an end: the wait answers 2
        // once the event has ended, whatever its last command was.
        return evt_main() != EVT_RUNNING ? ST_REPLAY_WAIT : ST_REPLAY_RUN;
    case ST_REPLAY_WAIT:
        // Run and wait alternate: 1 goes back for the next commands, 2 ends the replay, and other
        // answers keep waiting.
        switch (evt_mes_wait()) {
        case 1:
            return ST_REPLAY_RUN;
        case 2:
            return ST_REPLAY_END;
        default:
            return ST_REPLAY_WAIT;
        }
    default:  // ST_REPLAY_END
        evt_stop();
        fade_cap_end();
        // Draws the page anew, so the thumbnails follow the seen state after the replay.
        page_set();
        hover_clear();
        fade_wait(true);
        return ST_SHOW;
    }
}

int roll_step(int state)
{
    // State 541 has base 540 and is step 1 of the second roll; 521 is the same step of the first.
    const int base = state >= ST_ROLL_B ? ST_ROLL_B : ST_ROLL_A;
    const int roll = base == ST_ROLL_B ? 2 : 1;
    switch (state - base) {
    case 0:
        group_off(page_group());
        // The page is hidden in the next step, once the fade-out has run.
        fade_wait(false);
        return base + 1;
    case 1:
        page_show(false);
        if (w.back)
            w.back->visible = 0;
        // Set for as long as the roll holds resources, so that cgmode_free can release it if the
        // gallery is freed halfway.
        w.roll = roll;
        if (roll == 1)
            end_roll_start();
        else
            end_roll2_start();
        return base + 2;
    case 2:
        // 0 means the roll is still playing, so this step repeats every frame until it ends.
        if ((roll == 1 ? end_roll_ctrl() : end_roll2_ctrl()) == 0)
            return base + 2;
        if (roll == 1)
            end_roll_free();
        else
            end_roll2_free();
        // Cleared right after the release; otherwise cgmode_free would release the roll a second
        // time.
        w.roll = 0;
        return base + 3;
    default:
        if (w.back)
            w.back->visible = 1;
        page_set();
        page_show(true);
        hover_clear();
        bgm_stop();
        if (!bgm_chk_name(cg_case->music))
            bgmset(cg_case->music, 0);
        fade_wait(true);
        return ST_SHOW;
    }
}

}  // namespace

void cgmode_init()
{
    // Releases an earlier build first, so entering twice does not leak; it does nothing when none
    // exists.
    cgmode_free();
    if (!cg_case)
        cgmode_list_set();
    save_ptr_clear();
    w.built = true;
    w.hovered = -1;
    w.entries = 0;
    // The entry count is the furthest end of any page: with both sets the last page starts at 19
    // and has 6, which gives 25.
    for (int p = 0; p < cg_case->pages; ++p) {
        const cg_page_row& r = cg_case->page[p];
        if (r.first + r.count > w.entries)
            w.entries = r.first + r.count;
    }
    if (w.entries > ENTRY_MAX) {
        LogTxtPrintf("gallery: %d entries, only %d shown\n", w.entries, ENTRY_MAX);
        w.entries = ENTRY_MAX;
    }
    w.view = ledger_rend(w.led, 1280, 720, "r_cgmode");
    if (w.view)
        w.view->draw_cb = view_draw;
    cg_mode = 0;
    // This value is written by cgmode_list_set and by cg_mode_switch when picture mode is left.
    cg_page = cg_page_memory[0];

    // Music that is already playing under this name goes on without a restart.
    if (!bgm_chk_name(cg_case->music)) {
        bgm_stop();
        bgmset(cg_case->music, 0);
    }
    w.back = ledger_spr(w.led);
    spr_set(w.back, ledger_tex(w.led, "CID_CGMODE_BACK_BG"), 0, 0, 0, 0, 1280, 720, PRIO_BACK);
    if (w.back)
        w.back->visible = 1;
    w.cursor = ledger_spr(w.led);
    spr_set(w.cursor, ledger_tex(w.led, "CID_CGMODE_SEL"), 0, 0, 0, 0, CELL_W, CELL_H, PRIO_TOP);
    w.label = ledger_spr(w.led);
    spr_set(w.label, ledger_tex(w.led, "CID_CGMODE_MODE_MOJI"), 16, 40, 0, 0, 112, 32, PRIO_TOP);
    w.viewer = ledger_spr(w.led);
    // The viewer sprite shows the render object's texture, which view_draw fills from the layers.
    // Its priority of 70 puts it above the page, the cursor and the label.
    spr_set(w.viewer, w.view ? w.view->slot : nullptr, 0, 0, 0, 0, 1280, 720, PRIO_VIEW);
    if (w.viewer)
        w.viewer->visible = 0;

    // The groups of all pages are built once and left off; a page change only turns one off and
    // another on.
    for (int p = 0; p < cg_case->pages && p < PAGE_MAX; ++p) {
        const cg_page_row& r = cg_case->page[p];
        hit_mas* g = ledger_hit(w.led, menu_hit_group(r.count, 7, 7, 1, 1, r.name, false));
        w.group[p] = g;
        for (int i = 0; i < r.count && r.first + i < w.entries; ++i) {
            const int global = r.first + i;
            const cg_entry& e = cg_case->entry[global];
            w.entry[global] = ledger_spr(w.led);
            // The index within the page becomes the id that input_step decides on, and the global
            // index becomes the value it reads as hovered. The last argument holds the seen state
            // at build time, so input_step asks cg_entry_selectable again.
            menu_hit_add(g, r.name, e.column, e.row, e.column, e.row, uint32_t(i), 10 + 180 * e.column,
                         20 + 99 * e.row, CELL_W, CELL_H, nullptr, uint32_t(global),
                         cg_entry_selectable(e) ? 1u : 0u);
        }
        menu_hit_finish(g);
        group_off(g);
    }
    entryfree_add(cgmode_free);
    mode_label_set();
    cursor_hide();
    w.state = ST_SHOW;
    // Has to come last, since it needs the entry sprites, the groups and w.entries.
    page_set();
}

void cgmode_main()
{
    if (!w.built)
        return;
    switch (w.state) {
    case ST_SHOW:
        page_show(true);
        cursor_hide();
        w.state = ST_ACTIVATE;
        break;
    case ST_ACTIVATE:
        // Input is a state of its own after this one, so the buttons work from the next frame on.
        if (hit_mas* g = page_group()) {
            g->active = 1;
            hit_spr_sync(g);
            menu_act_set(g);
        }
        w.state = ST_INPUT;
        break;
    case ST_INPUT:
        w.state = input_step();
        break;
    case ST_VIEW_OPEN:
    case ST_VIEW:
    case ST_VIEW_NEXT:
    case ST_VIEW_CLOSE:
    case ST_VIEW_BACK:
        w.state = view_step(w.state);
        break;
    case ST_LEAVE:
        group_off(page_group());
        // fade_wait is not used here because it would lead back to the gallery instead of to its
        // end scene.
        scene_next = SCENE_CG_END;
        fade_out();
        scene_no = SCENE_FADE_WAIT;
        break;
    case ST_REPLAY:
    case ST_REPLAY_RUN:
    case ST_REPLAY_WAIT:
    case ST_REPLAY_END:
        w.state = replay_step(w.state);
        break;
    default:
        // Takes the four steps of each roll; any other number falls back to showing the page.
        if ((w.state >= ST_ROLL_A && w.state <= ST_ROLL_A + 3) || (w.state >= ST_ROLL_B && w.state <= ST_ROLL_B + 3))
            w.state = roll_step(w.state);
        else
            w.state = ST_SHOW;
        break;
    }
}

void cgmode_free()
{
    if (!w.built)
        return;
    // Roll and replay are ended first, because w.roll and w.state are lost when the record is
    // reset below.
    if (w.roll == 1)
        end_roll_free();
    else if (w.roll == 2)
        end_roll2_free();
    if (w.state >= ST_REPLAY && w.state <= ST_REPLAY_END)
        evt_stop();
    view_free();
    // The callback is taken off before the ledger releases the render object, so it cannot run on
    // a gallery that is being freed.
    if (w.view)
        w.view->draw_cb = nullptr;
    // The menu's active group may be one of ours; it is cleared before the ledger frees it, or the
    // pointer would dangle.
    if (menu_act_hit)
        for (hit_mas* g : w.group)
            if (g && g == menu_act_hit)
                menu_act_set(nullptr);
    ledger_free(w.led);
    w = cg_work{};
    // The defaults leave this at 0, which is a valid entry index, so none has to be set
    // explicitly.
    w.hovered = -1;
}

void cgmode_exit()
{
    cgmode_free();
    mes_log_clear();
    scene_no = SCENE_TITLE_PREP;
}

cg_view_info cgmode_info()
{
    // Page visibility is read from the mode label, which page_show switches together with the
    // entries.
    const bool shown = w.built && w.label && w.label->visible;
    return {w.state, w.hovered, w.pic, w.view_label, shown, w.back ? w.back->colour.r : 0, w.kuro};
}

const char* cgmode_entry_label(int index)
{
    if (!w.built || !cg_case)
        return nullptr;
    // Read only after the checks above, since page_row() goes through cg_case.
    const cg_page_row& p = page_row();
    if (index < 0 || index >= p.count || p.first + index >= w.entries)
        return nullptr;
    return w.shown[p.first + index];
}
