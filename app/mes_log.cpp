// The message log and its view: six log windows, the "MCM" rows, the
// scroll bar with its thumb, drag, wheel, keys and game buttons, the
// hovered line's highlight and voice replay.
#include "app/mes_log.h"

#include "app/hit.h"
#include "app/rend.h"
#include "app/se.h"
#include "app/tex.h"
#include "app/voice.h"
#include "platform/input_words.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Keeps the story lines in a fixed array and shows six of them through a scrolling view.
// mes_log_add appends; mes_log_open saves the story window's state and builds the view;
// mes_log_ctrl turns input into a new top line, which mes_log_show lays out; mes_log_close puts
// the story window back. They share mes_log_v, whose pos ties rows to log indexes, and
// act_mes_cur, the window the act_mes calls work on. Row work points act_mes_cur at a row's
// window, so opening, showing and closing end by handing it back to the story window.
mes_log_block mes_log;
mes_log_view mes_log_v;

namespace {
constexpr int BAR_X = 1259, BAR_W = 21;
constexpr int TRACK_Y = 38, TRACK_H = 600;
constexpr int DOWN_Y = 682, ARROW_H = 38;
// Six rows end at 18 + 6 * 112 = 690, and a row's width stops at x 1259, where the bar starts, so
// a point is never on both.
constexpr int ROW_Y = 18, ROW_H = 112, ROW_W = 1259;
constexpr uint32_t BTN_MOUSE_LEFT = 0x200;
constexpr uint32_t GAME_BTN_5 = 0x100000, GAME_BTN_6 = 0x200000, GAME_BTN_7 = 0x400000, GAME_BTN_8 = 0x800000;
// The most lines the log has held since it was last cleared: past them every
// line is still zero.
int lines_written;

spr_entry* sprite(tex_slot* tex, int x, int y, int u, int v, int w, int h, int priority, spr_rgba colour)
{
    spr_entry* s = spr_new();
    if (!s)
        return nullptr;
    spr_set(s, tex, x, y, u, v, w, h, priority);
    s->colour = colour;
    s->visible = 1;
    return s;
}

int story_priority()
{
    const act_mes* story = mes_log_v.story;
    return story ? story->priority : 63;
}

// Leaves act_mes_cur on the row's window; mes_log_show sets it back once all rows are done.
void row_layout(mes_log_win& r, int row)
{
    act_mes* w = &r.win;
    act_mes_cur = w;
    act_mes_clear();
    w->y = ROW_Y + ROW_H * row;
    const mes_log_entry& e = mes_log.line[r.index];
    // Raised around this one call only, so that lines laid out later in the story window are not
    // treated as log lines.
    act_mes_log_layout = 1;
    act_mes_line(e.text);
    act_mes_log_layout = 0;
    act_mes_reveal_all(w);
    // The label is known only after act_mes_line has gone through the text, so the tint and the
    // entry's voiced mark have to wait until here.
    const bool voiced = w->voice[0] != 0;
    mes_log.line[r.index].voiced = voiced ? 1 : 0;
    w->colour = voiced ? spr_rgba{255, 192, 192, 255} : spr_rgba{255, 255, 255, 255};
    act_mes_draw_on();
}

void thumb_place()
{
    mes_log_view& v = mes_log_v;
    mes_log_thumb(mes_log.count, v.pos, &v.thumb_len, &v.thumb_ofs);
    // The thumb is drawn as two pieces, one from the top of the texture and one from its bottom,
    // so both ends keep their shape at any length. An odd length gives the extra pixel to the
    // lower piece: 85 becomes 42 and 43.
    const int half = v.thumb_len / 2, rest = v.thumb_len - half;
    const int y = TRACK_Y + v.thumb_ofs;
    const int p = story_priority() + 2;
    if (v.thumb_top)
        spr_set(v.thumb_top, v.bar, BAR_X, y, 32, 0, BAR_W, half, p);
    if (v.thumb_bottom)
        spr_set(v.thumb_bottom, v.bar, BAR_X, y + half, 32, 720 - rest, BAR_W, rest, p);
}

bool move_to(int pos)
{
    mes_log_view& v = mes_log_v;
    const int count = mes_log.count;
    // From five lines on, the last line may be scrolled up to the top row, leaving the rows under
    // it empty; shorter logs stay at 0.
    pos = count < 5 ? 0 : std::clamp(pos, 0, std::max(count - 1, 0));
    if (pos == v.pos)
        return false;
    v.pos = pos;
    mes_log_show();
    return true;
}

// The position of a thumb offset d in the track.
int pos_of(int d, int len)
{
    const int room = TRACK_H - len;
    if (room < 1)
        return mes_log_v.pos;
    return (d * 10000 / room) * mes_log.count / 10000;
}

bool inside(int x, int y, int w, int h) { return g_MouseX >= x && g_MouseX < x + w && g_MouseY >= y && g_MouseY < y + h; }
}  // namespace

void mes_log_clear()
{
    // Only the lines written since the last clear: the rest of the megabyte
    // was never touched, and zeroing it would fault its pages in (a screen's
    // build that clears the log paid some 5 ms for that).
    std::memset(mes_log.line, 0, sizeof(mes_log_entry) * size_t(lines_written));
    mes_log.count = 0;
    lines_written = 0;
}

void mes_log_add(const char* line)
{
    if (!line)
        return;
    // At 1008 lines the oldest 512 go at once: 496 move to the front and the new line takes index
    // 496. Log indexes held from before then name other lines.
    if (mes_log.count >= MES_LOG_LINES) {
        std::memmove(&mes_log.line[0], &mes_log.line[MES_LOG_KEEP],
                     sizeof(mes_log_entry) * (MES_LOG_LINES - MES_LOG_KEEP));
        mes_log.count -= MES_LOG_KEEP;
    }
    mes_log_entry& e = mes_log.line[mes_log.count];
    std::memset(&e, 0, sizeof e);
    e.used = 1;
    sjis_copy(e.text, line, MES_LOG_TEXT);
    ++mes_log.count;
    // Never lowered by the drop above, because the moved lines leave old copies beyond the count
    // that mes_log_clear still has to zero.
    lines_written = std::max(lines_written, mes_log.count);
}

void mes_log_thumb(int count, int pos, int* len, int* ofs)
{
    int l = TRACK_H, o = 0;
    if (count >= MES_LOG_VIEW_ROWS) {
        l = std::max(32, TRACK_H / count);
        // Divides by count - 1 because that is the last position: with 20 lines, position 19 gives
        // 568, and the 32-pixel thumb ends exactly at 600. The row test keeps the divisor at 5 or
        // more.
        o = (TRACK_H - l) * pos / (count - 1);
    }
    if (len)
        *len = l;
    if (ofs)
        *ofs = o;
}

void mes_log_open()
{
    act_mes* story = act_mes_cur;
    mes_log_view& v = mes_log_v;
    if (!story || v.open || story->log_win)
        return;
    act_mes_draw_off();
    // The null sprite pointers this leaves tell mes_log_show to create the sprites.
    std::memset(&v, 0, sizeof v);
    v.open = 1;
    v.story = story;
    story->log_open = 1;
    v.story_type = story->type;
    v.story_battle = story->battle;
    v.story_x = story->x;
    v.story_y = story->y;
    v.story_put_col = story->put_col;
    v.story_put_row = story->put_row;
    // Zero would mean that row 0 is already hovered, and its first hover would pass without sound
    // or highlight.
    v.hover = -1;
    v.bar = tex_load("CID_TEX_MES_BAR");
    const int p = story->priority;
    v.highlight = sprite(nullptr, 0, 0, 0, 0, ROW_W, ROW_H, p + 1, {255, 0, 0, 128});
    if (v.highlight)
        v.highlight->visible = 0;
    v.group = hit_new(MES_LOG_VIEW_ROWS, nullptr);
    hit_grid_set(v.group, MES_LOG_VIEW_ROWS, 1, MES_LOG_VIEW_ROWS, 1, 0, "MCM");
    for (int row = 0; row < MES_LOG_VIEW_ROWS && v.group; ++row) {
        char name[HIT_NAME];
        std::snprintf(name, sizeof name, "MCM_%02d", row);
        hit_data* item = hit_add(v.group, nullptr, uint32_t(row), 0, ROW_Y + ROW_H * row, ROW_W, ROW_H, name, 0, 0,
                                 0, 0, uint32_t(row), 0, 0, 0);
        if (item) {
            item->column = 0;
            item->row = row;
            ++v.group->grid_items;
        }
    }
    hit_grid_link(v.group);
    hit_spr_off(v.group);
    if (v.group)
        v.group->active = 1;
    for (int row = 0; row < MES_LOG_VIEW_ROWS; ++row) {
        mes_log_win& r = v.row[row];
        act_mes_reset(&r.win, 1);
        r.win.text_x = 120;
        r.win.text_y = 16;
        r.win.y = ROW_Y + ROW_H * row;
        r.in_use = 1;
        r.index = -1;
    }
    act_mes_cur = story;
    // Opens on the newest lines: with 20 lines the top one is 14 and the last row shows 19.
    v.pos = std::max(mes_log.count - MES_LOG_VIEW_ROWS, 0);
    mes_log_show();
}

act_mes* mes_log_find(int index)
{
    // A closed view has index 0 in its rows and a free row has -1, so both in_use and the sign are
    // tested to keep them from matching.
    for (mes_log_win& r : mes_log_v.row)
        if (r.in_use && r.index == index && index >= 0)
            return &r.win;
    return nullptr;
}

void mes_log_show()
{
    mes_log_view& v = mes_log_v;
    if (!v.open)
        return;
    const int p = story_priority();
    if (!v.back)
        v.back = sprite(nullptr, 0, 0, 0, 0, 1280, 720, p - 1, {0, 0, 0, 128});
    if (!v.track)
        v.track = sprite(v.bar, BAR_X, 0, 0, 0, BAR_W, 720, p + 1, {255, 255, 255, 255});
    if (!v.thumb_top)
        v.thumb_top = sprite(v.bar, BAR_X, TRACK_Y, 32, 0, BAR_W, 1, p + 2, {255, 255, 255, 255});
    if (!v.thumb_bottom)
        v.thumb_bottom = sprite(v.bar, BAR_X, TRACK_Y, 32, 0, BAR_W, 1, p + 2, {255, 255, 255, 255});
    // Which lines show, and which window keeps its line.
    bool wanted[MES_LOG_VIEW_ROWS] = {};
    bool kept[MES_LOG_VIEW_ROWS] = {};
    for (int row = 0; row < MES_LOG_VIEW_ROWS; ++row) {
        const int index = v.pos + row;
        wanted[row] = index < mes_log.count;
    }
    for (int w = 0; w < MES_LOG_VIEW_ROWS; ++w) {
        mes_log_win& r = v.row[w];
        const int row = r.index - v.pos;
        if (r.index >= 0 && row >= 0 && row < MES_LOG_VIEW_ROWS && wanted[row] && !kept[row]) {
            kept[row] = true;
            r.win.y = ROW_Y + ROW_H * row;
            act_mes_cur = &r.win;
            act_mes_draw_on();
        } else {
            r.index = -1;
        }
    }
    for (int row = 0; row < MES_LOG_VIEW_ROWS; ++row) {
        if (!wanted[row] || kept[row])
            continue;
        // A free window is always found, since there are as many windows as rows and each kept row
        // holds just one.
        for (mes_log_win& r : v.row)
            if (r.index < 0) {
                r.index = v.pos + row;
                row_layout(r, row);
                break;
            }
    }
    for (mes_log_win& r : v.row)
        if (r.index < 0) {
            act_mes_cur = &r.win;
            act_mes_clear();
            act_mes_draw_off();
        }
    act_mes_cur = v.story;
    thumb_place();
}

void mes_log_ctrl()
{
    mes_log_view& v = mes_log_v;
    if (!v.open)
        return;
    if (g_BtnTrigger & BTN_CANCEL) {
        mes_log_close();
        return;
    }
    const int count = mes_log.count;
    const bool decide = (g_BtnTrigger & BTN_DECIDE) != 0;
    if (v.drag) {
        const int room = TRACK_H - v.thumb_len;
        if (room >= 1) {
            // Adds the mouse's travel to the offset the thumb had when grabbed, so the thumb does
            // not jump to the pointer.
            const int d = std::clamp(v.drag_ofs + g_MouseY - v.drag_y, 0, TRACK_H);
            const int pos = std::clamp((d * 10000 / room) * count / 10000, 0, std::max(count - 1, 0));
            if (pos != v.pos) {
                v.pos = pos;
                mes_log_show();
            }
        }
        if (!(g_BtnHold & BTN_MOUSE_LEFT))
            v.drag = 0;
        return;
    }
    hit_data* cur = v.group ? hit_cur_get(v.group) : nullptr;
    int hover = cur ? int(cur->value[0]) : -1;
    int step = 0;
    bool jump = false;
    int target = v.pos;
    if (g_MouseWheel > 0)
        step = -1;
    else if (g_MouseWheel < 0)
        step = 1;
    if (g_KeyInputMode && hover >= 0) {
        if ((g_BtnRepeat & HIT_UP) && hover == 0)
            step = -1;
        if ((g_BtnRepeat & HIT_DOWN) && hover == MES_LOG_VIEW_ROWS - 1)
            step = 1;
    }
    // Later tests overwrite earlier ones: these buttons beat the wheel and the keys, and a click
    // on an arrow beats them all.
    if (g_BtnRepeat & GAME_BTN_5)
        step = -1;
    if (g_BtnRepeat & GAME_BTN_6)
        step = 1;
    if (g_BtnRepeat & GAME_BTN_7)
        step = -5;
    if (g_BtnRepeat & GAME_BTN_8)
        step = 5;
    if (decide) {
        if (inside(BAR_X, 0, BAR_W, ARROW_H)) {
            step = -1;
        } else if (inside(BAR_X, DOWN_Y, BAR_W, ARROW_H)) {
            step = 1;
        } else if (inside(BAR_X, TRACK_Y + v.thumb_ofs, BAR_W, v.thumb_len)) {
            // Tested before the track, which contains the thumb. Movement starts with the next
            // call, through the drag branch above.
            v.drag = 1;
            v.drag_y = g_MouseY;
            v.drag_ofs = v.thumb_ofs;
            return;
        } else if (inside(BAR_X, TRACK_Y, BAR_W, TRACK_H)) {
            // With no room to move the thumb a track click changes nothing.
            if (TRACK_H - v.thumb_len >= 1) {
                jump = true;
                target = pos_of(g_MouseY - TRACK_Y, v.thumb_len);
            }
        }
    }
    if (jump)
        move_to(target);
    else if (step)
        move_to(v.pos + step);
    if (g_KeyInputMode && hover < 0 && v.group)
        hit_ctrl_focus(v.group);
    // Read again because scrolling or the focus call may have changed the current item.
    cur = v.group ? hit_cur_get(v.group) : nullptr;
    hover = cur ? int(cur->value[0]) : -1;
    if (hover != v.hover) {
        v.hover = hover;
        if (hover >= 0) {
            se_sys_play(1);
            if (v.highlight) {
                v.highlight->y = ROW_Y + ROW_H * hover;
                v.highlight->visible = 1;
            }
        }
    }
    if (hover < 0 && v.highlight)
        v.highlight->visible = 0;
    if (decide && hover >= 0) {
        // Uses the position after any scrolling in this call. An empty row has no window with that
        // index, so nothing plays.
        const int index = v.pos + hover;
        if (act_mes* w = mes_log_find(index))
            if (w->voice[0])
                w->voice_handle = voice_play(w->voice);
    }
}

void mes_log_close()
{
    mes_log_view& v = mes_log_v;
    if (!v.open)
        return;
    for (mes_log_win& r : v.row) {
        if (!r.in_use)
            continue;
        act_mes_cur = &r.win;
        act_mes_sprite_free();
        r.in_use = 0;
        r.index = -1;
    }
    tex_free(v.bar);
    for (spr_entry* s : {v.back, v.highlight, v.track, v.thumb_top, v.thumb_bottom})
        spr_clear(s);
    hit_free(v.group);
    act_mes* story = v.story;
    act_mes_cur = story;
    if (story) {
        story->log_open = 0;
        if (v.story_type == 0)
            act_mes_type_wide();
        else if (v.story_battle)
            act_mes_type_battle();
        else
            act_mes_type_box();
        // Written after the type call, so the saved position and put column and row are what
        // remains, whatever that call sets.
        story->x = v.story_x;
        story->y = v.story_y;
        story->put_col = v.story_put_col;
        story->put_row = v.story_put_row;
    }
    std::memset(&v, 0, sizeof v);
}
