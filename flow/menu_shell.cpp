// The menu-mode shell: mode table, per-frame dispatch, mode changes with
// their autosave, mode 10's entry into the menus, and the shared sprites and
// pictures of menu_shell with their show and hide routines. Owns the mode
// words, menu_shell (one static block), the shared list values, the shell's
// current scroll bar (menu_bar_cur) and the icon slot that text boxes bind
// as their cursor (waku_icon_slot).
#include "flow/menu_shell.h"
#include "platform/test_options.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/act_mes.h"
#include "app/bgm.h"
#include "app/end_roll.h"
#include "app/fade.h"
#include "app/game_main.h"
#include "app/gameflag.h"
#include "app/mes_log.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tate_bar.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "app/voice.h"
#include "app/waku.h"
#include "camp/camp_save.h"
#include "flow/chr_prog.h"
#include "flow/content.h"
#include "flow/evt_run.h"
#include "flow/info_stand.h"
#include "flow/keka.h"
#include "flow/menu_modes.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "flow/scene.h"
#include "menus/yesno.h"
#include "platform/log.h"

// Step of MENU_ENTER in menu_mode_main: 0 runs menu_enter and starts the fade, 1 hands over to
// menu_next_mode. Both ways out set it back to 0, so the next entry starts from the beginning.
int menu_enter_st;
// The mode that opens at the end of the entry. It differs from menu_last_mode when a pending
// result or event goes first.
int menu_next_mode;
// The mode the menus reopen in. Below 0 means none yet, and menu_enter then takes MENU_ROOT.
int menu_last_mode = -1;
int menu_sel_memory = -1;
menu_list_t menu_list;
// Null while the shell is down, and the show and hide routines test it for that; otherwise it
// points at shell_block.
menu_shell_t* menu_shell;
tate_bar* menu_bar_cur;
tex_slot* waku_icon_slot;

namespace {

// menu_shell_init zeroes this block, so whatever its pointers hold must have been released by
// menu_shell_free first.
menu_shell_t shell_block;

// The mode table stores functions without parameters, so these wrappers bind the variant number.
void sp_init_1() { sp_init(1); }
void sp_init_2() { sp_init(2); }
void sp_init_3() { sp_init(3); }
void pp_init_2() { pp_init(2); }
void pp_init_3() { pp_init(3); }
// Leaving the ending mode closes the news screen too, news first.
void hcg_exit_all()
{
    info_exit();
    hcg_exit();
}

// Kept with its CPU image: every window frame is cut from it.
const char* const gamewin_pic = "CID_TEX_GAMEWIN";
// The position in this list is the index into shell_block.pic, and enum shell_pic names some of
// those positions by number. An entry put in the middle shifts the later ones, so the enum has to
// move with it.
const char* const shell_pics[] = {
    "CID_KIZUNA_ISI",        "CID_PARTY_WIN",        "CID_CHR_WAKU_BG",         "CID_CHR_WAKU_R",
    "CID_CHR_WAKU_SR",       "CID_CHR_WAKU_SSR",     "CID_RANK_SEL_BG",         "CID_VS_PARA_WIN",
    "CID_TEX_SYS_PARA",      "CID_CHRSEL_STAT_CHR_NAME", "CID_TEX_ICON_MARK_SETU", "CID_TEX_ICON_MARK",
    "CID_TEX_ICON_MARU",     "CID_TEX_ITEM_MARK",    "CID_COM_ITA",             "CID_ICON_SKL48",
    "CID_SP_ICON",           "CID_SP_ICON_V2",       "CID_SP_ICON_V3",          "CID_CHRSEL_SEL",
    "CID_CHRSEL_INFO_NAME",  "CID_CHRSEL_INFO_BG",   "CID_CHRSEL_MARK",         "CID_CHRSEL_STAT_KAZ",
    "CID_CHRSEL_PP_KAZ",     "CID_CHRSEL_FACE_BG",   "CID_VS_PARA_KAZ",         "CID_CHRSEL_VIEW_WAZA_TYPE",
    "CID_CHRSEL_BG_VS",      "CID_CHRSEL_WIN_VSX",
};
constexpr int PIC_COUNT = int(sizeof shell_pics / sizeof shell_pics[0]);
static_assert(PIC_COUNT <= 40);
enum shell_pic : int {
    PIC_RANK_SEL_BG = 6,
    PIC_VS_PARA_WIN = 7,
    PIC_SYS_PARA = 8,
    PIC_CHR_NAME = 9,
    PIC_ICON_MARK = 11,
    PIC_SP_ICON = 16,
    PIC_SP_ICON_V2 = 17,
    PIC_SP_ICON_V3 = 18,
    PIC_BG_VS = 28,
};

void hide(spr_entry* s)
{
    if (s)
        s->visible = 0;
}

// Keeps a sprite that is already held and takes a new one only for an empty slot, so showing a
// part twice uses one sprite. Callers allow for a null result.
spr_entry* take(spr_entry*& s)
{
    if (!s)
        s = spr_new();
    return s;
}

// Places one cell of a picture: x, y on the screen, u, v the cell's corner in the sheet. Colour
// and visibility are set again each time, so a sprite hidden or tinted earlier comes back plain.
void show_cell(spr_entry* s, tex_slot* tex, int x, int y, int u, int v, int w, int h, int priority)
{
    if (!s)
        return;
    spr_set(s, tex, x, y, u, v, w, h, priority);
    s->colour = {255, 255, 255, 255};
    s->visible = 1;
}

// Works on shell_block directly and nulls each slot after clearing it, so that take() fetches a
// new sprite next time instead of reusing a released one. The stand sprite is not in these lists;
// menu_shell_free clears it.
void shell_sprites_free()
{
    menu_shell_t& m = shell_block;
    spr_entry** all[] = {&m.bg, &m.bg2, &m.money_win, &m.money_label[0], &m.money_label[1],
                         &m.money_extra[0], &m.money_extra[1], &m.rank_bg, &m.rank_label, &m.rank_extra[0],
                         &m.rank_extra[1], &m.rank_extra[2], &m.row_extra, &m.party_win[0], &m.party_win[1]};
    for (spr_entry** s : all) {
        spr_clear(*s);
        *s = nullptr;
    }
    for (auto& row : m.money_digit)
        for (spr_entry*& s : row) {
            spr_clear(s);
            s = nullptr;
        }
    for (auto& cell : m.party_cell)
        for (spr_entry*& s : cell) {
            spr_clear(s);
            s = nullptr;
        }
    for (spr_entry*& s : m.row_head) {
        spr_clear(s);
        s = nullptr;
    }
}

// The music of the menus for the chosen mode.
void enter_music(int chosen)
{
    if (chosen == MENU_HCG)
        return;
    // The offset works out as word 12 of info_slot (48 / 4). When it is set the menus open in
    // silence.
    if (save_rec && save_rec->info_slot[(28072 - 28024) / 4]) {
        bgm_stop();
        return;
    }
    // The track is started only when the name check does not report it, so music already running
    // carries on across a re-entry.
    if (!bgm_chk_name("tav_chrsel.ogg"))
        bgmset("tav_chrsel.ogg", 0);
}

// Sets the met flag of each id the list function delivers. The function gets a buffer of
// CHR_REC_COUNT + 1 entries and must not write beyond it. Ids outside chr_met are skipped; its
// sizeof serves as the element count, which holds only for one-byte elements.
void mark_met(int (*list)(int*))
{
    int ids[CHR_REC_COUNT + 1];
    const int n = list(ids);
    for (int i = 0; i < n; ++i)
        if (ids[i] >= 0 && ids[i] < int(sizeof sys_file.chr_met))
            sys_file.chr_met[ids[i]] = 1;
}

// Writes the fade state directly instead of starting a fade: full black from the current tick,
// with a duration long enough to stand until something else sets the fade.
void black_hold()
{
    fade_state.mode = FADE_HOLD_BLACK;
    fade_state.elapsed = 0;
    fade_state.duration = 1000000;
    fade_state.r = fade_state.g = fade_state.b = 0;
    fade_state.done = 0;
    fade_state.step = logic_tick();
}

}  // namespace

// Null entries are skipped by the callers, so a mode may lack any step. MENU_WAZ and MENU_HCG have
// no init: menu_mode_change resets their state words instead. The sp and pp families share main
// and exit and differ only in the variant given to init. The row with mode -1 ends the search and
// must stay last.
const menu_mode_ent menu_mode_tbl[] = {
    {MENU_VS, "vs", vs_init, vs_main, vs_exit},
    {MENU_P4, "p4", p4_init, p4_main, p4_exit},
    {MENU_WAZ, "waz", nullptr, waz_main, waz_exit},
    {MENU_SETU, "setu", setu_init, setu_main, setu_exit},
    {MENU_RANK, "rank", rank_init, rank_main, rank_exit},
    {MENU_SP, "sp", sp_init_1, sp_main, sp_exit},
    {MENU_PP, "pp", pp_init_2, pp_main, pp_exit},
    {MENU_PATO, "pato", pp_init_3, pp_main, pp_exit},
    {MENU_ENTER, nullptr, nullptr, nullptr, nullptr},
    {MENU_NEW, "new", new_init, new_main, new_exit},
    {MENU_HCG, "hcg", nullptr, hcg_main, hcg_exit_all},
    {MENU_INFO, "info", info_init, info_main, info_exit},
    {MENU_KEKA, "keka", keka_init, keka_main, keka_exit},
    {MENU_PARTY, "party", party_init, party_main, party_exit},
    {MENU_EVT_LIST, nullptr, nullptr, nullptr, nullptr},
    {MENU_EVT_STEP_A, nullptr, nullptr, evt_list_init, nullptr},
    {MENU_EVT_STEP_B, nullptr, nullptr, [] { evt_list_main(); }, nullptr},
    {MENU_ROOT, "root", root_init, root_main, root_exit},
    {MENU_WARS, "wars", wars_init, wars_main, wars_exit},
    {MENU_FAQ, "faq", faq_init, faq_main, faq_exit},
    {MENU_ST, "st", st_init, st_main, st_exit},
    {MENU_SP2, "sp2", sp_init_2, sp_main, sp_exit},
    {MENU_UP, "up", sp_init_3, sp_main, sp_exit},
    {-1, nullptr, nullptr, nullptr, nullptr},
};

// A negative mode finds nothing, because the loop stops at the end row before comparing it.
// menu_mode_change relies on this while cur_mode is still -1.
const menu_mode_ent* menu_mode_get(int mode)
{
    for (const menu_mode_ent* e = menu_mode_tbl; e->mode >= 0; ++e)
        if (e->mode == mode)
            return e;
    return nullptr;
}

void menu_mode_main()
{
    switch (menu_mode) {
    // The event list takes one call per step: this one only moves on, the next runs evt_list_init
    // as the main of step A.
    case MENU_EVT_LIST:
        menu_mode = MENU_EVT_STEP_A;
        return;
    case MENU_ENTER:
        if (menu_enter_st == 0) {
            menu_enter();
            // These two modes start in the same call without the fade-in. For MENU_HCG menu_enter
            // has just set the black hold, which a fade-in would replace.
            if (menu_next_mode == MENU_KEKA || menu_next_mode == MENU_HCG) {
                menu_mode = menu_next_mode;
                menu_enter_st = 0;
                return;
            }
            // The current scene is stored as the one to follow, then the scene becomes the fade
            // wait. menu_mode stays MENU_ENTER meanwhile, and the branch below finishes the change
            // when this scene runs again.
            scene_next = scene_no;
            fade_in();
            menu_enter_st = 1;
            scene_no = SCENE_FADE_WAIT;
        } else {
            menu_mode = menu_next_mode;
            menu_enter_st = 0;
        }
        return;
    default:
        break;
    }
    const menu_mode_ent* e = menu_mode_get(menu_mode);
    if (e && e->main)
        e->main();
}

// Closes the mode recorded in cur_mode, updates the save, writes it, then opens the new mode. It
// does not write menu_mode, the word menu_mode_main dispatches on, so the caller has to set that
// itself.
void menu_mode_change(int new_mode)
{
    setu_info_close();
    if (menu_shell) {
        const menu_mode_ent* old = menu_mode_get(menu_shell->cur_mode);
        if (old && old->exit)
            old->exit();
    }
    menu_money_off();
    // Visiting a mode clears its "new" mark. This comes before the autosave so that the cleared
    // mark is stored with it.
    if (save_rec && new_mode >= 0 && new_mode < int(sizeof save_rec->mode_new))
        save_rec->mode_new[new_mode] = 0;
    if (save_rec)
        hensei_calc(save_rec->lead);
    // The camp hides the shared background, the other modes show it. Modes numbered from MENU_NEW
    // to MENU_KEKA do neither and leave cur_mode alone, so the next change looks up the exit of
    // the mode that was open before them.
    if (new_mode == MENU_WAZ) {
        menu_tab_off(MENU_WAZ);
    } else if (new_mode < MENU_NEW || new_mode > MENU_KEKA) {
        menu_tab_set(new_mode);
        waza_default_set();
    }
    // Saved after the old screen has closed and before the new one's init, so nothing that init
    // changes is part of this save.
    camp_save_now();

    const menu_mode_ent* e = menu_mode_get(new_mode);
    // The name holds just while init runs and is taken off again at the end. Modes without a tag
    // get an empty one.
    spr_name_on(e && e->tag ? e->tag : "");
    switch (new_mode) {
    case MENU_VS:
    case MENU_P4:
    case MENU_SP:
    case MENU_PP:
    case MENU_PATO:
    case MENU_SP2:
    case MENU_UP:
        menu_sel_memory = new_mode;
        break;
    case MENU_WAZ:
        // A camp that is already built is kept; otherwise state 0 makes waz_main build it.
        if (!waz_built)
            camp_state = 0;
        break;
    case MENU_RANK:
        rank_tier_start = rank_tier_get();
        break;
    case MENU_HCG:
        // There is no init for this mode, so its state machine is rewound here.
        hcg_st = 0;
        mes_log_clear();
        break;
    default:
        break;
    }
    if (e && e->init)
        e->init();
    spr_name_on(nullptr);
}

// Prepares the save, picks the mode to open, builds the shell and opens that mode. The upgrade
// check comes first because the v2 test right after it decides which character lists are read.
void menu_enter()
{
    save_upgrade_chk();
    const bool v2 = save_v2_on();
    mark_met(v2 ? nakama_list_with_hero2_v2 : nakama_list_with_hero);
    int joined[CHR_REC_COUNT + 1];
    // Opponents are marked as met only once at least one companion has joined.
    if ((v2 ? nakama_join_list_get_v2(joined) : nakama_join_list_get(joined)) > 0)
        mark_met(v2 ? teki_list_get_v2 : teki_list_get);
    if (save_rec)
        for (party_rec& p : save_rec->party)
            party_rec_fix(p);

    int chosen = menu_last_mode < 0 ? MENU_ROOT : menu_last_mode;
    // Without a save, or before the first selection has been made, that selection screen replaces
    // the remembered mode.
    if (!save_rec || save_rec->first_choice == 0) {
        chosen = MENU_ST;
        st_state = 0;
    } else {
        keka_apply();
        // The list is read a second time so that companions gained through keka_apply are marked
        // as well.
        mark_met(v2 ? nakama_list_with_hero2_v2 : nakama_list_with_hero);
    }
    hensei_calc_all();
    if (g_TestOptions.menu >= 0 && menu_mode_get(g_TestOptions.menu)) {
        // TAV_MENU: the screen under test. The second set's special-match
        // list is offered only while that set is installed (its icon sheet
        // is loaded only then): on any other save the menus keep their own
        // choice and say why.
        if (g_TestOptions.menu == MENU_SP2 && !(save_rec && save_rec->content_b))
            LogTxtPrintf("TAV_MENU: menu mode %d lists the second set's units; this save has not installed it\n",
                         MENU_SP2);
        else
            chosen = g_TestOptions.menu;
    }
    // Remembers the chosen menu before the detours below, so a pending result or event does not
    // become the mode the menus reopen in.
    menu_last_mode = chosen;
    menu_next_mode = chosen;

    // A four-player result goes before a pending event, and either one leaves the music untouched;
    // enter_music runs only for an ordinary entry.
    if (p4_result_pending)
        menu_next_mode = MENU_KEKA;
    else if (save_rec && save_rec->evt_pending[0])
        menu_next_mode = MENU_HCG;
    else
        enter_music(chosen);

    // The shell must exist before the mode change, which records the new mode in it and whose
    // screens use its pictures. A newly built shell has cur_mode -1, so no exit runs.
    menu_shell_init();
    menu_mode_change(menu_next_mode);
    if (menu_next_mode == MENU_HCG)
        black_hold();
}

namespace {

// The second icon sheet is loaded only with content_b set; otherwise its slot in pic stays null.
bool shell_pic_wanted(int i) { return i != PIC_SP_ICON_V2 || (save_rec && save_rec->content_b); }

// The menus' face of `id` into `label`; false when the id has none.
bool face_label(int id, char* label, size_t size)
{
    const char* code = chr_code_get(id);
    if (!code || !code[0])
        return false;
    std::snprintf(label, size, "CID_CHR_FACE58_%s", code);
    return true;
}

}  // namespace

// Asks ahead for the pictures that menu_shell_init loads. Both go through the same lists and the
// same shell_pic_wanted and face_label tests, so a change to one belongs in the other too. Does
// nothing once the shell is up.
void menu_shell_ahead()
{
    if (menu_shell)
        return;
    // Their set-up autosaves the slot (menu_mode_change): its copy's memory
    // is made ready behind the frames.
    save_slot_write_ahead();
    tga_ahead(gamewin_pic);
    for (int i = 0; i < PIC_COUNT; ++i)
        if (shell_pic_wanted(i))
            tex_ahead(shell_pics[i]);  // the hero's pictures are left to tex_load
    for (int id = 1; id <= MENU_FACES; ++id) {
        char label[64];
        if (face_label(id, label, sizeof label))
            tex_ahead(label);
    }
}

void menu_shell_init()
{
    if (menu_shell)
        return;
    if (save_rec)
        copy_text(sys_file.hero_name, save_rec->hero_name);
    spr_name_on("main");
    save_upgrade_chk();
    std::memset(&shell_block, 0, sizeof shell_block);
    // No mode is open yet, so the first menu_mode_change has no exit to run.
    shell_block.cur_mode = -1;
    shell_block.ret_mode = MENU_ROOT;
    vg_font_tex_free_all();
    shell_block.gamewin = tga_load_uploaded(gamewin_pic);
    // Registers the teardown, so leaving the scene releases the shell without the screens having
    // to call it.
    entryfree_add(menu_shell_free);
    menu_shell = &shell_block;

    for (int i = 0; i < PIC_COUNT; ++i) {
        if (!shell_pic_wanted(i))
            continue;
        shell_block.pic[i] = tex_load(shell_pics[i]);
    }
    for (int id = 1; id <= MENU_FACES; ++id) {
        char label[64];
        if (!face_label(id, label, sizeof label))
            continue;
        shell_block.face[id] = tex_load(label);
    }
    // Text boxes borrow this picture as their cursor. The shell owns it and nulls the slot when it
    // frees the picture.
    waku_icon_slot = shell_block.pic[PIC_ICON_MARK];
    if (spr_entry* bg = take(shell_block.bg)) {
        spr_set(bg, shell_block.pic[PIC_BG_VS], 0, 0, 0, 0, 1280, 720, 0);
        bg->visible = 1;
    }
    spr_name_on(nullptr);
}

// Takes down the screens first, then the shell's sprites, then the pictures those sprites draw
// from. The exits run whichever mode was open, so each must cope with a screen that was not
// opened. A second call returns at once.
void menu_shell_free()
{
    if (!menu_shell)
        return;
    setu_info_close();
    // Needs menu_shell still set, which is one reason the pointer is cleared only at the very end.
    menu_money_off();
    tex_free(shell_block.gamewin);
    shell_block.gamewin = nullptr;
    yesno_close();
    popwin_close();
    static void (*const exits_a[])() = {pp_exit, p4_exit, waz_exit, rank_exit, setu_exit, info_exit};
    for (void (*fn)() : exits_a)
        fn();
    // The ending (mode 13) plays an event with voices: neither outlives the shell.
    if (hcg_st != 0) {
        voice_stop();
        evt_stop();
    }
    static void (*const exits_b[])() = {root_exit, vs_exit, sp_exit, st_exit, wars_exit};
    for (void (*fn)() : exits_b)
        fn();
    waza_info_free();
    para_view_free();
    chr_view_close_all();
    keka_exit();
    party_exit();
    new_exit();
    staff_roll_free();
    act_mes_draw_off();
    voice_stop();
    if (menu_bar_cur) {
        tate_bar_free(menu_bar_cur);
        // Nulled so that menu_scroll_bar_set does not free the same bar again.
        menu_bar_cur = nullptr;
    }
    shell_sprites_free();
    info_stand_free();
    spr_clear(shell_block.stand);
    shell_block.stand = nullptr;
    for (tex_slot*& t : shell_block.pic) {
        tex_free(t);
        t = nullptr;
    }
    for (tex_slot*& t : shell_block.face) {
        tex_free(t);
        t = nullptr;
    }
    // It pointed into pic, which has just been freed.
    waku_icon_slot = nullptr;
    menu_shell = nullptr;
}

void menu_tab_set(int mode)
{
    if (!menu_shell)
        return;
    menu_shell->cur_mode = mode;
    if (menu_shell->bg)
        menu_shell->bg->visible = 1;
}

// Still records the mode, so that menu_mode_change can find its exit later, but hides both
// backgrounds.
void menu_tab_off(int mode)
{
    if (!menu_shell)
        return;
    menu_shell->cur_mode = mode;
    hide(menu_shell->bg);
    hide(menu_shell->bg2);
}

// The sprites are hidden, not freed, and stay with the shell until shell_sprites_free.
void menu_party_win_off()
{
    if (!menu_shell)
        return;
    for (auto& cell : menu_shell->party_cell)
        for (spr_entry* s : cell)
            hide(s);
    hide(menu_shell->party_win[0]);
    hide(menu_shell->party_win[1]);
}

void menu_rank_sel_off()
{
    if (!menu_shell)
        return;
    hide(menu_shell->rank_bg);
    hide(menu_shell->rank_label);
    for (spr_entry* s : menu_shell->rank_extra)
        hide(s);
}

void menu_rank_sel_on()
{
    if (!menu_shell)
        return;
    const int x = menu_shell->wide ? 1164 : 944;
    // Settings above 2 show as 2, and no save shows as 0, so the label comes from row 64, 82 or
    // 100 of the sheet.
    const int value = save_rec ? int(std::min<uint32_t>(save_rec->talk_set, 2)) : 0;
    tex_slot* tex = menu_shell->pic[PIC_RANK_SEL_BG];
    // The plate lies over the right end of the board's fourth party frame
    // (priority 9 at x 876..1004): it stands above it, whatever order the
    // sprites were taken in (at one priority the order is the pool's).
    show_cell(take(menu_shell->rank_bg), tex, x, 600, 0, 0, 164, 22, MENU_TALK_PLATE_PRIO);
    show_cell(take(menu_shell->rank_label), tex, x + 10, 602, 0, value * 18 + 64, 144, 18, MENU_TALK_PLATE_PRIO + 1);
}

void menu_money_off()
{
    if (!menu_shell)
        return;
    hide(menu_shell->money_win);
    for (spr_entry* s : menu_shell->money_label)
        hide(s);
    for (auto& row : menu_shell->money_digit)
        for (spr_entry* s : row)
            hide(s);
    hide(menu_shell->money_extra[0]);
    hide(menu_shell->money_extra[1]);
}

// Splits an amount into decimal digits, ones first: 1205 gives 5, 0, 2, 1 and returns 4. Zero
// gives a single 0. out needs room for MENU_MONEY_DIGITS entries, and digits beyond that number
// are dropped from the high end.
int menu_money_digits(uint32_t amount, int* out)
{
    int n = 0;
    do {
        out[n++] = int(amount % 10);
        amount /= 10;
    } while (amount != 0 && n < MENU_MONEY_DIGITS);
    return n;
}

void menu_money_on()
{
    if (!menu_shell || !save_rec)
        return;
    menu_shell_t& m = *menu_shell;
    show_cell(take(m.money_win), m.pic[PIC_VS_PARA_WIN], MENU_MONEY_WIN_X, 640, 0, 0, MENU_MONEY_WIN_W, 64, 20);
    // Row 0 is QP, row 1 embers; amounts, ys and label_v go by the same index.
    const uint32_t amounts[2] = {save_rec->qp, save_rec->ember};
    const int ys[2] = {645, 673};
    const int label_v[2] = {136, 168};
    for (int r = 0; r < 2; ++r) {
        show_cell(take(m.money_label[r]), m.pic[PIC_SYS_PARA], 1226, ys[r], 192, label_v[r], 48, 24, 21);
        int digits[MENU_MONEY_DIGITS];
        const int n = menu_money_digits(amounts[r], digits);
        for (int i = 0; i < MENU_MONEY_DIGITS; ++i) {
            // Places beyond the amount are hidden, or digits of an earlier, larger amount would
            // stay in front of it.
            if (i >= n) {
                hide(m.money_digit[r][i]);
                continue;
            }
            // Digit 0 is the ones place and the rest run to its left in steps of 12. Cells are 16
            // wide, so a 7 is cut from 112 in the sheet.
            show_cell(take(m.money_digit[r][i]), m.pic[PIC_SYS_PARA], MENU_MONEY_ONES_X - 12 * i, ys[r], 16 * digits[i],
                      label_v[r], 16, 24, 21);
        }
    }
}

void menu_row_off()
{
    if (!menu_shell)
        return;
    for (spr_entry* s : menu_shell->row_head)
        hide(s);
    hide(menu_shell->row_extra);
}

// Ids up to MENU_FACES have a picture each; the special ranges share sheets of small icons. An id
// in neither hides the sprite, so a reused row does not keep its former face.
void menu_face_set(spr_entry* sprite, int id, int x, int y)
{
    if (!sprite || !menu_shell)
        return;
    if (id >= 1 && id <= MENU_FACES) {
        show_cell(sprite, menu_shell->face[id], x + 1, y + 1, 0, 0, 48, 48, 10);
        return;
    }
    const struct {
        int first, last, pic;
    } ranges[] = {{80, 107, PIC_SP_ICON}, {129, 156, PIC_SP_ICON_V2}, {160, 173, PIC_SP_ICON_V3}};
    for (const auto& r : ranges) {
        if (id < r.first || id > r.last)
            continue;
        // The sheets hold three icons to a row in cells of 128 by 40. Id 84 is number 4 of the
        // first range: column 1, row 1, cut from 128, 40.
        const int k = id - r.first;
        show_cell(sprite, menu_shell->pic[r.pic], x + 1, y + 1, 128 * (k % 3), 40 * (k / 3), 100, 39, 10);
        return;
    }
    hide(sprite);
}

// Draws one run of full-width text, squeezed horizontally if it is wider than max_w; a max_w of 0
// or below sets no limit.
void menu_text_put(rend_obj* object, const char* text, int size, int max_w, int x, int y, int r, int g, int b,
                   int a, int step_w)
{
    if (!object || !text || !text[0])
        return;
    vg_font_rec* font = vg_font20;
    if (size == 16)
        font = vg_font16;
    else if (size == 19 && vg_font_table[3].used)
        font = &vg_font_table[3];
    else if (size == 14 && vg_font_table[4].used)
        font = &vg_font_table[4];
    else if (size == 19 || size == 14)
        font = vg_font16;  // their records are never filled: the font that fits their rows of 18
    if (!font)
        return;
    rend_text run{};
    // A step given by the caller wins, then the font's own pitch, then 20.
    const int step = step_w > 0 ? step_w : font->pitch_w > 0 ? font->pitch_w : 20;
    const int bytes = int(strnlen(text, REND_TEXT_BYTES - 1));
    run.x = x;
    run.y = y + 3;
    // Two bytes count as one character, as in full-width Shift-JIS. Single-byte text would be
    // measured at half its length.
    run.chars = std::max(1, bytes / 2);
    run.x_step = step;
    run.line_step = step;
    run.scale_w = run.scale_h = 100;
    const int width = bytes / 2 * step;
    if (max_w > 0 && width > max_w) {
        // Ten characters at step 20 are 200 wide; with max_w 150 the scale becomes 75 and the step
        // 15. Division rounds down, so the run does not exceed the limit. The height keeps its
        // scale of 100.
        run.scale_w = max_w * 100 / width;
        run.x_step = step * run.scale_w / 100;
    }
    sjis_copy(run.text, text, REND_TEXT_BYTES);
    run.font = font;
    run.word0 = -1;
    run.colour = {uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)};
    rend_text_draw(object, &run, 0);
}

// Rebuilds the shell's scroll bar from menu_list. A negative total only removes it. The old bar is
// given up before a new one is sought, so the shell holds one at a time.
void menu_scroll_bar_set()
{
    if (menu_list.total < 0) {
        if (menu_bar_cur)
            tate_bar_free(menu_bar_cur);
        menu_bar_cur = nullptr;
        return;
    }
    if (menu_bar_cur)
        tate_bar_free(menu_bar_cur);
    menu_bar_cur = nullptr;
    for (tate_bar& bar : tate_bar_pool) {
        if (bar.in_use)
            continue;
        bar.in_use = 1;
        menu_bar_cur = &bar;
        break;
    }
    if (!menu_bar_cur) {
        LogTxtPrintf("menu_scroll_bar_set: every scroll bar is in use\n");
        return;
    }
    // An empty list counts as one row, which keeps the upper bound of the clamp below at 0 or
    // more.
    const int count = std::max(menu_list.total, 1);
    menu_list.visible = std::max(menu_list.visible, 1);
    tate_bar_init(menu_bar_cur, 25, count, menu_list.x, menu_list.y, menu_list.height, menu_list.priority);
    menu_list.pos = std::clamp(menu_list.pos, 0, count - 1);
    // The position is set after tate_bar_init and before the layout, which places the bar from it.
    // The clamped value is also written back to menu_list.
    menu_bar_cur->pos = menu_list.pos;
    tate_bar_layout(menu_bar_cur);
}

// Picks one mark by rank: the lead first, then a member of the current party, then a character
// whose party_mark is set. The rows lie 20 apart, at 128, 148 and 168. Anyone else gets no mark.
void menu_party_mark_set(spr_entry* sprite, int id, int x, int y)
{
    if (!sprite || !menu_shell)
        return;
    int row = -1;
    const party_rec* p = party_cur_get();
    if (save_rec && id == save_rec->lead)
        row = 0;
    else if (p && id > 0 && (p->member[0] == uint32_t(id) || p->member[1] == uint32_t(id) ||
                             p->member[2] == uint32_t(id)))
        row = 1;
    else if (const chr_rec* rec = chr_rec_get(id); rec && rec->party_mark)
        row = 2;
    if (row < 0) {
        hide(sprite);
        return;
    }
    show_cell(sprite, menu_shell->pic[PIC_ICON_MARK], x, y, 96, row * 20 + 128, 16, 16, 21);
}

// Clears party_mark for the three members and the hero of the current party only; marks on other
// characters stay.
void menu_party_mark_clear()
{
    const party_rec* p = party_cur_get();
    if (!p)
        return;
    for (uint32_t id : {p->member[0], p->member[1], p->member[2], p->hero})
        if (chr_rec* rec = chr_rec_get(int(id)))
            rec->party_mark = 0;
}
