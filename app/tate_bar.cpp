// Scroll bars: layout of the two bar halves and the two thumb halves, and
// the per-frame input (drag, wheel, arrows, track, keys and game buttons).
#include "app/tate_bar.h"

#include "app/hit.h"
#include "app/spr.h"
#include "app/tex.h"
#include "app/waku.h"
#include "platform/input_words.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Turns mouse, key and button input into a list position and shows it with two frame sprites and
// two thumb sprites. tate_bar_init sets the geometry, and tate_bar_ctrl gathers the input and lays
// the bar out again when the position changes. A drag lasts across calls in the bar's dragging
// flag, with tate_bar_drag and hit_disable set meanwhile. For a box's list, waku_bar_key has to
// run before waku_bar_ctrl, since it raises the hotkey bits that the latter handles.
tate_bar tate_bar_pool[TATE_BAR_POOL];
int tate_bar_drag;

namespace {
constexpr uint32_t BTN_MOUSE_LEFT = 0x200;
constexpr uint32_t STICK_R_UP = 0x10000000;
constexpr uint32_t STICK_R_DOWN = 0x20000000;
constexpr uint32_t GAME_BTN_5 = 0x100000, GAME_BTN_6 = 0x200000, GAME_BTN_7 = 0x400000, GAME_BTN_8 = 0x800000;
constexpr int SCREEN_W = 1280;

// The right and bottom edges lie outside, so an arrow and the track next to it share no row.
bool inside(const tate_rect& r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

void place(spr_entry* s, tex_slot* tex, int x, int y, int u, int v, int h, int priority)
{
    if (!s)
        return;
    spr_set(s, tex, x, y, u, v, TATE_BAR_W, h, priority);
    s->visible = 1;
}

// An empty list gives 0, which keeps the clamp bounds in order.
int last_of(const tate_bar* bar) { return std::max(bar->count - 1, 0); }
}  // namespace

void tate_bar_init(tate_bar* bar, int page, int count, int x, int y, int height, int priority)
{
    if (!bar)
        return;
    // in_use is not set here; the owner sets it, and tate_bar_free skips a bar without it.
    bar->page = page;
    bar->count = count;
    bar->priority = priority;
    bar->up = {x, y, TATE_BAR_W, TATE_BAR_ARROW_H};
    bar->down = {x, y + height - TATE_BAR_ARROW_H, TATE_BAR_W, TATE_BAR_ARROW_H};
    // With y 100 and height 200 the up arrow starts at 100, the track at 122 with 156 rows, and
    // the down arrow at 278.
    bar->track = {x, y + TATE_BAR_ARROW_H, TATE_BAR_W, height - 2 * TATE_BAR_ARROW_H};
    bar->tex = tex_load("CID_TATE_BAR");
    bar->bar_top = spr_new();
    bar->bar_bottom = spr_new();
    bar->thumb_top = spr_new();
    bar->thumb_bottom = spr_new();
    bar->pos = 0;
    tate_bar_layout(bar);
}

void tate_bar_layout(tate_bar* bar)
{
    if (!bar)
        return;
    const int T = bar->track.h, n = bar->count;
    const int x = bar->track.x;
    // The upper half is cut from the picture's top and the lower from its bottom, so both ends
    // show at different heights. An odd track gives its spare row to the lower half: 157 splits
    // into 78 and 79.
    const int top_h = TATE_BAR_ARROW_H + T / 2;
    const int bottom_h = TATE_BAR_ARROW_H + T - T / 2;
    place(bar->bar_top, bar->tex, x, bar->up.y, 0, 0, top_h, bar->priority + 1);
    place(bar->bar_bottom, bar->tex, x, bar->down.y + TATE_BAR_ARROW_H - bottom_h, 0, TATE_BAR_PIC_H - bottom_h,
          bottom_h, bar->priority + 1);

    // No positions at all: the thumb fills the track (rather than dividing
    // the track by zero).
    int L = n <= 0 ? T : T >= n ? std::max(TATE_BAR_THUMB_MIN, T / n) : TATE_BAR_THUMB_MIN;
    int offset = 0;
    // This also catches a count of 1, where n - 1 would divide by zero. With T 156 and 12
    // positions L is 32, and position 11 gives 11 * 124 / 11 = 124, so the thumb ends flush with
    // the track.
    if (T - L <= 0)
        L = T;
    else
        offset = bar->pos * (T - L) / (n - 1);
    bar->thumb_len = L;
    bar->thumb_off = offset;
    const int ty = bar->track.y + offset;
    place(bar->thumb_top, bar->tex, x, ty, TATE_BAR_THUMB_U, 0, L / 2, bar->priority + 1);
    place(bar->thumb_bottom, bar->tex, x, ty + L / 2, TATE_BAR_THUMB_U, TATE_BAR_PIC_H - (L - L / 2), L - L / 2,
          bar->priority + 1);
}

int tate_bar_ctrl(tate_bar* bar, int, int, int step, int wrap)
{
    if (!bar)
        return TATE_BAR_SAME;
    const int T = bar->track.h, n = bar->count, L = bar->thumb_len;
    const int last = last_of(bar);
    const int mx = g_MouseX, my = g_MouseY;

    // A drag takes over the whole call: wheel, arrows and keys are not read until the button is
    // let go.
    if (bar->dragging) {
        if (!(g_BtnHold & BTN_MOUSE_LEFT)) {
            bar->dragging = 0;
            tate_bar_drag = 0;
            hit_disable = 0;
            return TATE_BAR_SAME;
        }
        if (T - L < 1)
            return TATE_BAR_DRAGGING;
        // The thumb's offset when grabbed plus the mouse travel since, so the thumb doesn't jump
        // to the pointer.
        const int d = std::clamp(bar->drag_off + my - bar->drag_y, 0, T);
        // The factor 10000 keeps four decimal digits in integer maths. With T 156, L 32 and 12
        // positions, d 62 gives 5000 and then position 6; d 124 gives 12, which the clamp brings
        // to 11.
        const int pos = std::clamp(d * 10000 / (T - L) * n / 10000, 0, last);
        if (pos == bar->pos)
            return TATE_BAR_DRAGGING;
        bar->pos = pos;
        tate_bar_layout(bar);
        return TATE_BAR_MOVED;
    }

    int pos = bar->pos;
    if (mx >= 0 && mx < SCREEN_W && std::abs(g_MouseWheel) >= 60) {
        // Rounds up to whole notches of 120: 60 and 120 give one step, 121 gives two.
        const int steps = (std::abs(g_MouseWheel) + 119) / 120;
        pos += g_MouseWheel > 0 ? -steps : steps;
    }
    if (g_BtnRepeat & BTN_DECIDE) {
        if (inside(bar->up, mx, my))
            --pos;
        else if (inside(bar->down, mx, my))
            ++pos;
    }
    if (g_BtnTrigger & BTN_DECIDE) {
        const tate_rect thumb = {bar->track.x, bar->track.y + bar->thumb_off, TATE_BAR_W, L};
        // Tested before the track, which contains the thumb. Starting a drag drops the wheel steps
        // gathered in pos during this call.
        if (inside(thumb, mx, my)) {
            bar->dragging = 1;
            bar->drag_y = my;
            bar->drag_off = bar->thumb_off;
            tate_bar_drag = 1;
            hit_disable = 1;
            return TATE_BAR_DRAGGING;
        }
        if (T >= 1 && inside(bar->track, mx, my))
            pos = (my - bar->track.y) * 10000 / T * n / 10000;
    }
    // A step of 0 turns the key and button part off, as tate_bar_ctrl_cur does.
    if (step && g_KeyInputMode) {
        if (g_HotkeyRepeat & 0x1)
            pos -= step;
        if (g_HotkeyRepeat & 0x2)
            pos += step;
        if (g_HotkeyRepeat & 0x4) {
            // At the top edge the jump to the end leaves 0x4 set as the sign waku_bar_ctrl looks
            // for; an ordinary move clears it.
            if (wrap && pos <= 0) {
                pos = last;
                g_BtnRepeat &= ~0x1u;
            } else {
                g_HotkeyRepeat &= ~0x4u;
                --pos;
            }
        }
        if (g_HotkeyRepeat & 0x8) {
            if (wrap && pos >= last) {
                pos = 0;
                g_BtnRepeat &= ~0x2u;
            } else {
                g_HotkeyRepeat &= ~0x8u;
                ++pos;
            }
        }
        if (g_BtnRepeat & STICK_R_UP)
            --pos;
        if (g_BtnRepeat & STICK_R_DOWN)
            ++pos;
        if (bar->keys_5_6) {
            if (g_BtnRepeat & GAME_BTN_5)
                pos -= step;
            if (g_BtnRepeat & GAME_BTN_6)
                pos += step;
        }
        if (bar->keys_7_8) {
            if (g_BtnRepeat & GAME_BTN_7)
                pos -= step;
            if (g_BtnRepeat & GAME_BTN_8)
                pos += step;
        }
    }
    // The inputs are summed before this single clamp, so an up and a down in one call can cancel
    // out and answer TATE_BAR_SAME.
    pos = std::clamp(pos, 0, last);
    if (pos == bar->pos)
        return TATE_BAR_SAME;
    bar->pos = pos;
    tate_bar_layout(bar);
    return TATE_BAR_MOVED;
}

int tate_bar_ctrl_cur() { return menu_bar_cur ? tate_bar_ctrl(menu_bar_cur, 0, 0, 0, 0) : TATE_BAR_SAME; }

void tate_bar_free(tate_bar* bar)
{
    if (!bar || !bar->in_use)
        return;
    tex_free(bar->tex);
    spr_clear(bar->bar_top);
    spr_clear(bar->bar_bottom);
    spr_clear(bar->thumb_top);
    spr_clear(bar->thumb_bottom);
    // No later tate_bar_ctrl call would see the button released on this bar, so the shared drag
    // flags are dropped here, before the memset wipes dragging.
    if (bar->dragging) {
        tate_bar_drag = 0;
        hit_disable = 0;
    }
    std::memset(bar, 0, sizeof *bar);
}

void waku_bar_key(waku* box)
{
    if (!box || !box->in_use || !box->hit)
        return;
    hit_mas* g = box->hit;
    if (!hit_cur_get(g))
        return;
    // When hit_move answers the entry already current, the cursor had nowhere to go in the grid,
    // and the key is handed to the bar.
    if ((g_BtnRepeat & HIT_UP) && hit_move(g, HIT_UP) == g->current)
        g_HotkeyRepeat |= 0x4;
    if ((g_BtnRepeat & HIT_DOWN) && hit_move(g, HIT_DOWN) == g->current)
        g_HotkeyRepeat |= 0x8;
}

int waku_bar_ctrl(waku* box, tate_bar* bar, int, int, int, int, int* out_pos)
{
    if (!bar)
        return TATE_BAR_SAME;
    const int answer = tate_bar_ctrl(bar, 0, 0, 25, 1);
    // A wrap leaves its bit set (the move by one clears it).
    if (g_HotkeyRepeat & 0x4) {
        if (out_pos)
            *out_pos = bar->pos + 24;
        return TATE_BAR_MOVED;
    }
    if (g_HotkeyRepeat & 0x8) {
        if (box && box->in_use && box->hit)
            box->hit->current = -1;
        if (out_pos)
            *out_pos = 0;
        return TATE_BAR_MOVED;
    }
    // out_pos is written in the two branches above and nowhere else, so here it keeps the caller's
    // value.
    return answer;
}
