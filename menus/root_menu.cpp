// The root menu (mode 23).
#include "menus/root_menu.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "app/bgm.h"
#include "app/fade.h"
#include "app/filectrl.h"
#include "app/hit.h"
#include "app/mes_log.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "flow/content.h"
#include "flow/menu_modes.h"
#include "flow/menu_shell.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "flow/scene.h"
#include "menus/progress.h"
#include "menus/yesno.h"
#include "platform/input_words.h"
#include "platform/log.h"

// Runs the root menu as a small state machine over one static block: build, show pending news,
// take input, leave for the chosen mode. root_init clears the block and root_main then advances
// root_st one step per call. The layout tables decide which items appear and where, while
// root_item_chk decides which are open; the plates, the hotspots and the input all ask it.
// Pictures, sprites and the hotspot group belong to the block's ledger, which root_exit frees in
// one go. root_ahead asks for the same pictures early and must stay in step with root_build.
root_state_t* root_state;
// Holds an ST_ value. It lies outside the block, so root_exit leaves it as it was and root_init
// sets it back to ST_BUILD.
int root_st;

namespace {

root_state_t block;

// The usual path is BUILD, NEWS_CHK, INPUT, LEAVE. Each piece of news makes a loop through NEWS
// and NEWS_END back to NEWS_CHK.
enum : int {
    ST_BUILD = 0,
    ST_NEWS_CHK = 5,
    ST_NEWS = 8,
    ST_NEWS_END = 9,
    ST_INPUT = 10,
    ST_LEAVE = 15,
};

constexpr int PLATE_X = 20;
// The hit boxes are much taller than the 80 to 100 pixels between plates, so neighbours overlap;
// the plate picture passed with each hotspot serves as its mask.
constexpr int HIT_W = 216, HIT_H = 294;
constexpr int PLATE_W = 216, PLATE_H = 76;

// items lists the ids from the top and count says how many are used; the rest of the array is
// zero. step is the distance between plates and first_y the top of the first.
struct layout_row {
    int items[8];
    int count;
    int step;
    int first_y;
    const char* family;
};
// Indexed by root_layout, so the order must match that enum. In the second row, item 11 stands
// third: y = 82 + 2 * 90 = 262.
const layout_row layouts[4] = {
    {{1, 2, 3, 4, 5, 6}, 6, 100, 96, "CID_ROOT_ITA"},
    {{1, 2, 11, 3, 4, 5, 6}, 7, 90, 82, "CID_R2_ROOT_ITA"},
    {{1, 9, 10, 3, 4, 5, 6}, 7, 88, 96, "CID_MIX_ROOT_ITA"},
    {{1, 9, 10, 11, 3, 4, 5, 6}, 8, 80, 76, "CID_MIX_ROOT_ITA"},
};

// The picture number of an item in its family (0: none).
int plate_no(int layout, int item)
{
    // Relies on both mixed layouts coming last in the enum.
    const bool mixed = layout >= ROOT_MIXED;
    switch (item) {
    case 1: case 3: case 4: case 5: case 6:
        return item;
    case 2:
        return mixed ? 0 : 2;
    case 9:
        return mixed ? 7 : 0;
    case 10:
        return mixed ? 8 : 0;
    case 11:
        return 9;
    default:
        return 0;
    }
}

// Takes a position counted from 688, not an index: prog(694) reads prog_flag[6]. There is no range
// check, so pass 688 or more. Without a save each flag reads 0.
uint8_t prog(int byte) { return save_rec ? save_rec->prog_flag[byte - 688] : 0; }

// The featured character of the save, 1 for 0 or an id without a picture
// name.
int featured_chr()
{
    const int id = save_rec ? save_rec->partner : 0;
    if (id == 0)
        return 1;
    const char* code = id > 0 && id < 256 ? chr_code_get(id) : nullptr;
    if (!code || !code[0]) {
        LogTxtPrintf("root menu: featured character %d has no picture; character 1 is shown\n", id);
        return 1;
    }
    return id;
}

// Takes the next free status sprite and advances used; once all sprites are taken, further glyphs
// are dropped silently.
void status_glyph(int& used, int glyph, int x, int y)
{
    root_state_t& r = block;
    if (used >= ROOT_STATUS_SPRITES)
        return;
    const menu_glyphs sheet{r.kaz_tex, 0, 64, 16, 0, 12, 16};
    menu_glyph_put(r.status[used++], sheet, glyph, x, y, 4);
}

// Right-aligned: the last digit stands at x and the others 10 pixels apart to its left, so 125 at
// x 143 uses 123, 133 and 143. Ten digits hold the largest 32-bit value.
void status_number(int& used, uint32_t value, int x, int y)
{
    int digits[10];
    const int n = menu_digits_of(value, digits, 10);
    for (int i = 0; i < n; ++i)
        status_glyph(used, digits[i], x - 10 * (n - 1 - i), y);
}

// A per-mille rate: the whole part right-aligned at x, the point, the
// tenths and the rate mark.
void status_rate(int& used, int rate, int x, int y)
{
    // A negative rate is shown as 0.0. As an example, 987 at x 300 puts 98 at 290 and 300, the
    // point at 310, the 7 at 320 and the mark at 330.
    if (rate < 0)
        rate = 0;
    status_number(used, uint32_t(rate / 10), x, y);
    status_glyph(used, 10, x + 10, y);
    status_glyph(used, rate % 10, x + 20, y);
    status_glyph(used, 11, x + 30, y);
}

// The menu's pictures that are not plates: the ground behind the shell,
// the menu's own ground, the status digits.
const char* const bg0_pic = "CID_BG_00";
const char* const bg_pic = "CID_ROOT_BG";
const char* const kaz_pic = "CID_ROOT_KAZ";
// Every plate picture of the family, listed or not.
const int family_items[] = {1, 2, 3, 4, 5, 6, 9, 10, 11};

// The featured character's stand picture.
void stand_label(char (&label)[64])
{
    const char* code = chr_code_get(featured_chr());
    std::snprintf(label, sizeof label, "CID_CHR_STAND_%s", code ? code : "");
}

void hilite_hide()
{
    if (block.hilite)
        block.hilite->visible = 0;
}

}  // namespace

// --- tables -----------------------------------------------------------------

int root_layout_of()
{
    // Mixed needs both content sets. A save with set B alone gets a single layout, where item 2
    // leads to set B's mode instead.
    const bool mixed = save_rec && save_rec->content_a && save_rec->content_b;
    const bool item11 = expert_chk() && prog(775);
    return mixed ? (item11 ? ROOT_MIXED_11 : ROOT_MIXED) : (item11 ? ROOT_SECOND : ROOT_SINGLE);
}

// Copies without a capacity, so items needs room for eight. A layout out of range gives 0 and
// leaves items untouched.
int root_items_of(int layout, int* items)
{
    if (layout < 0 || layout > 3)
        return 0;
    const layout_row& l = layouts[layout];
    for (int i = 0; i < l.count; ++i)
        items[i] = l.items[i];
    return l.count;
}

const char* root_plate_label(int layout, int item, bool lit, char* out, int cap)
{
    // The picture number differs from the item id in places: item 9 in a mixed layout is number 7,
    // giving CID_MIX_ROOT_ITA_7, or CID_MIX_ROOT_ITA_ACT_7 when lit.
    const int n = layout >= 0 && layout <= 3 ? plate_no(layout, item) : 0;
    if (n == 0) {
        if (cap > 0)
            out[0] = 0;
        return out;
    }
    std::snprintf(out, size_t(cap), "%s_%s%d", layouts[layout].family, lit ? "ACT_" : "", n);
    return out;
}

// Follows root_plate_label's rules for missing items; item 11 in layout 1 gives
// CID_R2_ROOT_ITA_OFF_9. A label coming back does not mean the data has the picture, so callers
// check with cls_filectrl_label_exist.
const char* root_plate_off_label(int layout, int item, char* out, int cap)
{
    const int n = layout >= 0 && layout <= 3 ? plate_no(layout, item) : 0;
    if (n == 0) {
        if (cap > 0)
            out[0] = 0;
        return out;
    }
    std::snprintf(out, size_t(cap), "%s_OFF_%d", layouts[layout].family, n);
    return out;
}

int root_item_mode(int item)
{
    switch (item) {
    case 1: return MENU_VS;
    // Item 2 is listed in the layouts without both sets, so content_b being on there means set B
    // is the one installed.
    case 2: return save_rec && save_rec->content_b ? MENU_SP2 : MENU_SP;
    case 3: return MENU_WARS;
    case 4: return MENU_P4;
    case 5: return MENU_WAZ;
    case 6: return MENU_FAQ;
    case 9: return MENU_SP;
    case 10: return MENU_SP2;
    case 11: return MENU_UP;
    default: return -1;
    }
}

int root_item_chk(int item)
{
    switch (item) {
    case 2: return sp_unlock_get() != 0;
    case 3: return prog(694) != 0;
    case 4: return prog(695) != 0;
    case 9: return prog(692) != 0;
    case 10: return prog(765) != 0;
    // The same condition as in root_layout_of, so item 11 is open whenever its layout is chosen.
    case 11: return expert_chk() && prog(775) != 0;
    default: return 1;
    }
}

// --- build ------------------------------------------------------------------

void root_party_clean()
{
    // Emptied places become 0 and the party's count is not changed; sel_party_set skips ids of 0
    // and closes the gap when it draws.
    if (!save_rec)
        return;
    for (party_rec& p : save_rec->party)
        for (uint32_t& m : p.member) {
            // 0 is an empty place; 39 and 40 stay whichever sets are installed.
            if (m == 0 || m == 39 || m == 40)
                continue;
            if (m > 255) {
                LogTxtPrintf("root menu: party member %u is no character; the place is emptied\n", m);
                m = 0;
                continue;
            }
            // An id with a pair also stays, whatever sets are on. For the rest the id picks the
            // set: 130 is emptied when content_b is off.
            if (chr_pair_id(int(m)) != 0)
                continue;
            const bool set_on = m < 128 ? save_rec->content_a != 0 : save_rec->content_b != 0;
            if (!set_on)
                m = 0;
        }
}

void root_ahead()
{
    tex_ahead(bg0_pic);
    // The first frame, which the fade in copies and dims, is made by the CPU
    // composer of the texels of the ground, the plates, the status plate
    // and the stand picture (the ground under them is covered).
    tex_ahead(bg_pic, true);
    // Worked out afresh here and again in root_build, so a save change in between can make the
    // build want other pictures than those asked for.
    const int layout = root_layout_of();
    char label[64];
    for (int id : family_items) {
        // The plates' own pictures are CPU images (the hotspots' masks).
        if (!root_plate_label(layout, id, false, label, sizeof label)[0])
            continue;
        tga_ahead(label, true);
        tex_ahead(root_plate_label(layout, id, true, label, sizeof label));
        if (cls_filectrl_label_exist(root_plate_off_label(layout, id, label, sizeof label)))
            tex_ahead(label);
    }
    tex_ahead(kaz_pic, true);
    stand_label(label);
    tex_ahead(label, true);
    // The plates' hotspots are a pixel map.
    hit_mpw_ahead();
}

// Expects the block as root_init zeroed it. The order matters: layout before positions, pictures
// before the sprites and hotspots that use them, and the sprites before the calls that fill them.
void root_build()
{
    root_state_t& r = block;
    menu_ledger& l = r.ledger;
    menu_party_mark_clear();
    mes_log_clear();
    tex_slot* bg0 = ledger_tex(l, bg0_pic);
    if (menu_shell && menu_shell->bg) {
        menu_spr_pic(menu_shell->bg, bg0, 0, 0, 0, 1280, 720);
        if (!bg0)
            menu_shell->bg->visible = 0;
    }
    if (save_rec) {
        // Without expert_chk the rank is put back to 0 even when it is in range; the log line is
        // for values outside 0 to 7.
        if (!expert_chk() || save_rec->difficulty < 0 || save_rec->difficulty > 7) {
            if (save_rec->difficulty < 0 || save_rec->difficulty > 7)
                LogTxtPrintf("root menu: rank %d is out of range; rank 0\n", save_rec->difficulty);
            save_rec->difficulty = 0;
        }
        root_party_clean();
        const uint8_t* seen = save_rec->evt_seen;
        // The numbers are positions counted from 10288, as prog counts from 688: 10991 reads
        // evt_seen[703].
        const auto any = [&](std::initializer_list<int> bytes) {
            for (int b : bytes)
                if (seen[b - 10288])
                    return true;
            return false;
        };
        // These marks live in sys_file, not in the save. They are set here from the save's seen
        // events and not cleared again.
        uint8_t& seen744 = sys_file.chr_met[744 - 708];
        uint8_t& seen747 = sys_file.chr_met[747 - 708];
        if (!seen744 && any({10991, 10992, 11057, 11098}))
            seen744 = 1;
        if (!seen747 && any({10985, 10986, 11056, 11097}))
            seen747 = 1;
    }
    r.layout = root_layout_of();
    r.mixed = r.layout >= ROOT_MIXED;
    r.row_step = layouts[r.layout].step;
    wars_mode_flag = 0;

    r.bg_tex = ledger_tex(l, bg_pic);
    r.bg = ledger_spr(l);
    menu_spr_pic(r.bg, r.bg_tex, 0, 0, 1, 1280, 720);

    r.item_count = root_items_of(r.layout, r.item);
    // x, y and the plate pictures are indexed by item id, but plate[] and the hotspots by row.
    // Mixing the two up shifts every plate after a reordered item.
    for (int i = 0; i < r.item_count; ++i) {
        const int id = r.item[i];
        r.x[id] = PLATE_X;
        r.y[id] = layouts[r.layout].first_y + i * r.row_step;
    }
    for (int id : family_items) {
        char label[64];
        if (!root_plate_label(r.layout, id, false, label, sizeof label)[0])
            continue;
        // Loaded as a CPU image because the hotspots need its pixels; the lit and locked forms are
        // just drawn.
        r.plate_tex[id] = ledger_tga(l, label);
        r.lit_tex[id] = ledger_tex(l, root_plate_label(r.layout, id, true, label, sizeof label));
        // The locked form is the data's choice: a plate without one is dimmed.
        if (cls_filectrl_label_exist(root_plate_off_label(r.layout, id, label, sizeof label)))
            r.off_tex[id] = ledger_tex(l, label);
    }
    r.kaz_tex = ledger_tex(l, kaz_pic);
    for (spr_entry*& s : r.status)
        s = ledger_spr(l);

    r.group = ledger_hit(l, menu_hit_group(r.item_count, 1, r.item_count, 0, 1, "ROOTC", true));
    for (int i = 0; i < r.item_count; ++i) {
        const int id = r.item[i];
        r.plate[i] = ledger_spr(l);
        menu_hit_add(r.group, "ROOTC", 0, id, 0, i, uint32_t(id), r.x[id], r.y[id], HIT_W, HIT_H, r.plate_tex[id],
                     uint32_t(id), 0);
    }
    // Must follow the loop above, since it writes the enable answer into hotspots that have to
    // exist by then.
    root_plates_set();
    menu_hit_finish(r.group);
    menu_act_set(r.group);

    char label[64];
    stand_label(label);
    r.stand_tex = ledger_tex(l, label);
    r.stand = ledger_spr(l);
    menu_spr_pic(r.stand, r.stand_tex, 272, 0, 4, 1000, 576);

    r.hilite = ledger_spr(l);
    if (r.hilite) {
        spr_set(r.hilite, menu_shell ? menu_shell->pic[19] : nullptr, 0, 0, 0, 0, 16, 16, 14);
        r.hilite->visible = 0;
    }
    root_status_set();
    menu_hover_reset(r.hover);
}

// Each plate falls in one of three cases: open at full brightness, locked with its own form also
// at 255, or locked without one at ROOT_PLATE_DIM. Writing the colour each time brightens a plate
// again after it opens.
void root_plates_set()
{
    root_state_t& r = block;
    for (int i = 0; i < r.item_count; ++i) {
        const int id = r.item[i];
        const int enabled = root_item_chk(id);
        tex_slot* off = enabled ? nullptr : r.off_tex[id];
        if (spr_entry* s = r.plate[i]) {
            menu_spr_pic(s, off ? off : r.plate_tex[id], r.x[id], r.y[id], 9, PLATE_W, PLATE_H);
            const uint8_t level = enabled || off ? 255 : ROOT_PLATE_DIM;
            s->colour.r = s->colour.g = s->colour.b = level;
        }
        // Keeps the hotspot's enable value equal to what root_item_chk just answered; the count
        // guard covers a group with fewer items than rows.
        if (r.group && i < r.group->count)
            r.group->items[i].value[1] = uint32_t(enabled);
    }
}

void root_status_set()
{
    root_state_t& r = block;
    // All are hidden first, so a shorter number leaves no old digits behind.
    for (spr_entry* s : r.status)
        if (s)
            s->visible = 0;
    int used = 0;
    // Sprite 0 is used up by the plate even if it could not be made, because root_status_glyphs
    // starts reading at 1.
    if (spr_entry* plate = r.status[used++]) {
        spr_set(plate, r.kaz_tex, 8, 3, 0, 0, 380, 60, 3);
        plate->visible = 1;
    }
    const uint32_t hours = save_rec ? save_rec->play_hours : 0;
    const uint32_t minutes = save_rec ? save_rec->play_minutes : 0;
    status_number(used, hours, 143, 14);
    status_glyph(used, 12, 153, 14);
    status_glyph(used, int(minutes / 10 % 10), 163, 14);
    status_glyph(used, int(minutes % 10), 173, 14);
    status_rate(used, clear_rate_get(save_rec), 300, 14);
    const int chr_rate = save_rec ? chr_rate_get() : 0;
    // This rate has two decimals, unlike the per-mille ones: 8765 is drawn as 87, the point, 6 and
    // 5.
    status_number(used, uint32_t(chr_rate / 100), 143, 36);
    status_glyph(used, 10, 153, 36);
    status_glyph(used, chr_rate / 10 % 10, 163, 36);
    status_glyph(used, chr_rate % 10, 173, 36);
    status_glyph(used, 11, 183, 36);
    status_rate(used, save_rec ? evt_rate_get(save_rec) : 0, 300, 36);
}

// Reads the figures back from the sprites. Rows 0 and 1 are y 14 left and right, rows 2 and 3 are
// y 36. The split at x 280 still holds for a three-digit rate, whose first digit lands at 300 - 20
// = 280. glyph and x each need room for cap entries.
int root_status_glyphs(int row, int* glyph, int* x, int cap)
{
    const int y = row < 2 ? 14 : 36;
    const bool right = row % 2 == 1;
    int n = 0;
    // Sprite 0 is the plate; the glyphs follow in the order written.
    for (int i = 1; i < ROOT_STATUS_SPRITES && n < cap; ++i) {
        const spr_entry* s = block.status[i];
        if (!s || !s->visible || s->y != y || (s->x >= 280) != right)
            continue;
        // Undoes the sheet layout of status_glyph, where the cells are 16 pixels apart.
        glyph[n] = s->u / 16;
        x[n] = s->x;
        ++n;
    }
    // Left to right.
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && x[j - 1] > x[j]; --j) {
            std::swap(x[j - 1], x[j]);
            std::swap(glyph[j - 1], glyph[j]);
        }
    return n;
}

// --- input ------------------------------------------------------------------

void root_input()
{
    root_state_t& r = block;
    const int decided = menu_hover_step(r.hover, r.group);
    // The highlight is a separate sprite drawn over the plate, so it is moved only when the hover
    // changes and the plate below stays untouched.
    if (r.hover.changed) {
        hilite_hide();
        if (r.hover.id >= 0 && r.hover.item && r.hilite) {
            const int id = r.hover.id;
            tex_slot* lit = id >= 0 && id < ROOT_ITEMS ? r.lit_tex[id] : nullptr;
            // A locked plate with a locked form is lit as that form in warm
            // light: it still says it is locked and what opens it.
            tex_slot* off = id >= 0 && id < ROOT_ITEMS && !root_item_chk(id) ? r.off_tex[id] : nullptr;
            menu_spr_pic(r.hilite, off ? off : lit, r.hover.item->x, r.hover.item->y, 14, PLATE_W, PLATE_H);
            r.hilite->colour = off ? ROOT_LIT_LOCKED : spr_rgba{255, 255, 255, 255};
        }
        mes_info_close();
    }
    if (decided >= 0) {
        // Checked again at the moment of choice: a locked item gives a sound and the menu stays in
        // ST_INPUT.
        if (root_item_chk(decided)) {
            r.next_mode = root_item_mode(decided);
            menu_leave_start(r.next_mode);
            root_st = ST_LEAVE;
        } else {
            menu_se(2);
        }
    }
}

// --- the mode's routines ----------------------------------------------------

void root_init()
{
    // A second call while the menu is open must not clear the block, or the ledger would lose
    // track of what it holds.
    if (root_state)
        return;
    root_st = ST_BUILD;
    std::memset(&block, 0, sizeof block);
    root_state = &block;
}

void root_main()
{
    if (!root_state)
        return;
    // Runs ahead of the state switch, so a press closes the message in whatever state the menu is.
    if (g_BtnTrigger & (BTN_DECIDE | BTN_CANCEL))
        mes_info_close();
    switch (root_st) {
    case ST_BUILD:
        root_build();
        if (!bgm_chk_name("tav_chrsel.ogg"))
            bgmset("tav_chrsel.ogg", 0);
        if (menu_shell)
            menu_shell->ret_mode = MENU_ROOT;
        fade_in();
        // The current scene is saved before scene_no is overwritten; in the other order the fade
        // would have no scene to return to.
        scene_next = scene_no;
        scene_no = SCENE_FADE_WAIT;
        // Holds back the hotspots until the news is done. The matching hit_all_pop is in
        // ST_NEWS_CHK, on the branch without news, so several pieces of news share this one push.
        hit_all_push();
        root_st = ST_NEWS_CHK;
        break;
    case ST_NEWS_CHK:
        if (info_chk()) {
            info_init();
            root_st = ST_NEWS;
        } else {
            hit_all_pop();
            root_st = ST_INPUT;
        }
        break;
    case ST_NEWS:
        info_main();
        if (info_done)
            root_st = ST_NEWS_END;
        break;
    case ST_NEWS_END:
        info_exit();
        // The news may have opened an item while it showed.
        root_plates_set();
        // Back to the check and not straight to input, since more news may be waiting.
        root_st = ST_NEWS_CHK;
        break;
    case ST_INPUT:
        root_input();
        break;
    case ST_LEAVE:
        menu_leave_finish(MENU_ROOT);
        break;
    default:
        break;
    }
}

void root_exit()
{
    if (!root_state)
        return;
    mes_info_close();
    menu_party_win_off();
    menu_money_off();
    if (menu_shell && menu_shell->bg) {
        // The shell's sprite outlives this menu but shows a picture from its ledger, so the
        // pointer is dropped before ledger_free.
        menu_shell->bg->visible = 0;
        menu_shell->bg->tex = nullptr;
    }
    ledger_free(block.ledger);
    tex_for_cpu_release();
    menu_party_win_off();
    // Clears the pointers to what the ledger has just freed; root_status_glyphs reads the block
    // without checking root_state and then finds nothing.
    std::memset(&block, 0, sizeof block);
    root_state = nullptr;
}
