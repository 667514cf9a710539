// The watch of automated runs. Owns its counters.
#include "flow/run_watch.h"

#include "app/end_roll.h"
#include "app/hit.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "flow/evt_state.h"
#include "flow/info.h"
#include "flow/scene.h"
#include "flow/title.h"
#include "match/mj_main.h"
#include "match/mjgamepkt.h"
#include "match/ser_mng.h"
#include "menus/guide.h"
#include "table/bafu.h"
#include "platform/input_words.h"
#include "platform/log.h"
#include "platform/test_options.h"

#include <cstdio>

namespace {
// Frames after an input during which the game still counts as being played.
constexpr uint32_t kInputRecent = 1000;

struct watch_state {
    run_watch_mark last{};
    bool have_mark = false;
    uint32_t still = 0;         // frames since the mark last changed, counted while input is recent
    uint32_t input_age = UINT32_MAX;  // frames since input last arrived
    int32_t prev_mouse_x = 0, prev_mouse_y = 0;
    bool at_title = false;
    bool have_baseline = false;
    pool_counts baseline{};
    bool player_waits = false;  // said in this frame by a wait for the player
};
watch_state w;

bool input_arrived()
{
    const bool moved = g_MouseX != w.prev_mouse_x || g_MouseY != w.prev_mouse_y;
    w.prev_mouse_x = g_MouseX;
    w.prev_mouse_y = g_MouseY;
    return g_BtnTrigger != 0 || g_HotkeyTrigger != 0 || g_MouseWheel != 0 || moved;
}

// A screen that offers choices (an active hotspot group with an item the
// pointer or the keys can take) is waiting for the player: keys and clicks
// it does not answer (Return with nothing chosen, Escape on the root menu)
// are no sign that it is stuck. The hand cursor of the player's discard is
// such a choice too, though it takes no hotspot group: the table waits for
// a tile to be pointed at and decided, and keys that choose none leave it
// standing; so is the draw prompt, which waits for a decide, and a page of
// the guide, which waits for a decide or a cancel, a notice of the news on
// show, which waits for a decide, and a story line shown whole (or the
// story's window hidden), which says so itself. Only a screen that offers
// nothing and stands still while input arrives is.
bool offers_choice(bool player_waits)
{
    if (player_waits)
        return true;
    if (g_mj_table_live && (g_bafu.hai_sel_on || g_bafu.push_on))
        return true;
    if (setu_page_waits())
        return true;
    if (info_st != 0 && info_mes_shown.layout != 0)
        return true;
    if (hit_disable || !hit_pool)
        return false;
    for (int g = 0; g < HIT_MAX; ++g) {
        const hit_mas& group = hit_pool[g];
        if (!group.in_use || !group.active || !group.items)
            continue;
        for (int i = 0; i < group.count; ++i)
            if (group.items[i].in_use && group.items[i].enabled)
                return true;
    }
    return false;
}

int fail(int code, const std::string& why)
{
    LogTxtPrintf("run watch: %s\n", why.c_str());
    std::fprintf(stderr, "run watch: %s\n", why.c_str());
    g_TestOptions.fault_exit = code;
    return code;
}
}  // namespace

pool_counts pool_counts_now()
{
    pool_counts c{spr_use_count, tex_use_count, 0, 0};
    for (const rend_obj& o : rend_pool)
        c.rend += o.in_use ? 1 : 0;
    if (hit_pool)
        for (int g = 0; g < HIT_MAX; ++g)
            c.hit += hit_pool[g].in_use ? 1 : 0;
    return c;
}

std::string pool_counts_text(const pool_counts& c)
{
    char line[96];
    std::snprintf(line, sizeof line, "sprites %d, textures %d, text objects %d, hotspot groups %d", c.spr, c.tex,
                  c.rend, c.hit);
    return line;
}

run_watch_mark run_watch_mark_now()
{
    run_watch_mark m{};
    m.scene = scene_no;
    m.mode = menu_mode;
    m.mode_sub = menu_mode_sub;
    m.evt_no = evt.evt_no;
    m.evt_line = evt.line;
    m.evt_view = evt.view_state;
    m.roll_mode = g_end_roll.mode;
    m.roll_row = g_end_roll.row;
    m.info_state = info_st;
    if (g_ser_game) {
        m.mst = g_ser_game->mst;
        for (int t = 0; t < 4; ++t)
            m.pks[t] = g_ser_game->team[t].pks;
    }
    if (g_kari_mas) {
        m.kari_mode = g_kari_mas->mode;
        m.kari_draw = g_kari_mas->draw_state;
        m.kari_act = g_kari_mas->act_state;
    }
    return m;
}

int run_watch_frame()
{
    const uint32_t limit = g_TestOptions.watchdog;
    const bool player_waits = w.player_waits;
    w.player_waits = false;
    if (limit == 0)
        return 0;

    // The pools: the first time the title's menu stands is the baseline;
    // every later return to it must find the same counts. The title scene's
    // own steps (the slot screens, the fade before a new game is made) are
    // no return: they hold the slot screen's sprites by right.
    const bool at_title = scene_no == SCENE_TITLE && title_st == TITLE_MENU;
    if (at_title && !w.at_title) {
        const pool_counts now = pool_counts_now();
        if (!w.have_baseline) {
            w.baseline = now;
            w.have_baseline = true;
        } else if (!(now == w.baseline)) {
            w.at_title = at_title;
            return fail(RUN_WATCH_POOLS, "back at the title with " + pool_counts_text(now) + "; the first title had " +
                                             pool_counts_text(w.baseline));
        }
    }
    w.at_title = at_title;

    // A screen left alone may wait as long as it likes: only frames within
    // a while of the last input count.
    if (input_arrived())
        w.input_age = 0;
    else if (w.input_age != UINT32_MAX)
        ++w.input_age;
    const run_watch_mark now = run_watch_mark_now();
    if (!w.have_mark || !(now == w.last)) {
        w.last = now;
        w.have_mark = true;
        w.still = 0;
        return 0;
    }
    if (offers_choice(player_waits))
        w.still = 0;
    else if (w.input_age <= kInputRecent)
        ++w.still;
    if (w.still >= limit) {
        char why[192];
        std::snprintf(why, sizeof why,
                      "nothing moved for %u frames while input arrived and no choice was offered (scene %d, menu mode "
                      "%d/%d, event %d line %d, referee %d)",
                      w.still, now.scene, now.mode, now.mode_sub, now.evt_no, now.evt_line, now.mst);
        return fail(RUN_WATCH_STALLED, why);
    }
    return 0;
}

void run_watch_saved(int slot)
{
    if (g_TestOptions.watchdog != 0)
        std::fprintf(stderr, "run watch: saved slot %d\n", slot);
}

void run_watch_player_waits() { w.player_waits = true; }

void run_watch_reset() { w = watch_state{}; }
