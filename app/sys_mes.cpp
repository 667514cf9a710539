// System messages: queue, pacing words and the event and battle layouts.
#include "app/sys_mes.h"

#include "app/act_mes.h"
#include "app/rend.h"
#include "app/voice.h"
#include "platform/log.h"

#include <cstring>

// Keeps a queue of notice lines together with the layout of the message window, and passes
// position and cursor changes on to the current act_mes window when there is one. sys_mes_cat adds
// text to the line at count, raising count finishes that line, and sys_mes_open then turns drawing
// on. The two scene inits set their layout first, then close the window and empty the queue and
// text.
sys_mes_rec sys_mes;

namespace {
void cursor_off()
{
    if (act_mes* m = act_mes_cur) {
        m->cur_on = 0;
        m->cur_shown = 0;
        if (m->cur_spr)
            m->cur_spr->visible = 0;
    }
}

void window_move(int x, int y)
{
    if (act_mes* m = act_mes_cur) {
        m->x = x;
        m->y = y;
    }
}
}  // namespace

void sys_mes_clear()
{
    sys_mes.count = 0;
    sys_mes.shown = 0;
    // Two zero bytes at the start make a line empty; older bytes behind them stay until
    // overwritten.
    for (auto& l : sys_mes.line)
        l[0] = l[1] = 0;
    sys_mes.flag_a = 1;
    sys_mes.word_a = 0;
    sys_mes.word_b = 0;
    sys_mes.flag_b = 1;
    sys_mes.word_c = 0;
}

void sys_mes_text_clear()
{
    std::memset(sys_mes.grid, 0, sizeof sys_mes.grid);
    std::memset(sys_mes.line_buf, 0, sizeof sys_mes.line_buf);
    std::memset(sys_mes.counter, 0, sizeof sys_mes.counter);
    act_mes_clear();
}

void sys_mes_cat(const char* text)
{
    if (!text || sys_mes.count < 0 || sys_mes.count >= SYS_MES_LINES)
        return;
    char* line = sys_mes.line[sys_mes.count];
    // The limit of 319 keeps the room passed on at 1 or more: a line holding 300 bytes leaves 20.
    const size_t used = strnlen(line, SYS_MES_LINE_BYTES - 1);
    sjis_copy(line + used, text, int(SYS_MES_LINE_BYTES - used));
    DebugPrintf("sys_mes %d:%s", sys_mes.count, text);
}

void sys_mes_open()
{
    voice_stop();
    // With nothing queued the call still stops the voice but opens no window.
    if (sys_mes.count >= 1) {
        sys_mes.open = 1;
        act_mes_draw_on();
    }
}

void sys_mes_close()
{
    sys_mes.open = 0;
    sys_mes.cursor = 0;
    cursor_off();
    sys_mes.rows = sys_mes.rows_default;
    act_mes_draw_off();
}

void sys_mes_cursor_off()
{
    sys_mes.cursor = 0;
    cursor_off();
}

void sys_mes_reset()
{
    sys_mes.rows = sys_mes.rows_default;
    sys_mes_clear();
}

int sys_mes_is_end()
{
    // Without a window the text counts as finished, and the queue alone decides.
    const int window_end = act_mes_cur ? act_mes_is_end() : 1;
    return window_end && sys_mes.shown >= sys_mes.count ? 1 : 0;
}

int sys_mes_pos_evt()
{
    if (sys_mes.mode == 2)
        return 0;
    sys_mes.mode = 2;
    sys_mes.pos_x = 178;
    sys_mes.pos_y = 480;
    window_move(sys_mes.pos_x, sys_mes.pos_y);
    act_mes_type_box_at(2);
    return 1;
}

void sys_mes_init_evt()
{
    sys_mes.columns = 30;
    sys_mes.rows = sys_mes.rows_default = 3;
    sys_mes.char_w = 20;
    sys_mes.char_h = 24;
    sys_mes.margin_x = sys_mes.margin_y = 8;
    sys_mes.extra_a = 288;
    sys_mes.extra_b = 80;
    // sys_mes_pos_evt does nothing while mode is 2, so the mode is reset to make it apply the
    // event position again.
    sys_mes.mode = -1;
    window_move(sys_mes.pos_x, sys_mes.pos_y);
    sys_mes_pos_evt();
    sys_mes_close();
    sys_mes.rows = sys_mes.rows_default;
    sys_mes_clear();
    sys_mes_text_clear();
}

void sys_mes_init_btl()
{
    sys_mes.columns = 24;
    sys_mes.rows = sys_mes.rows_default = 5;
    sys_mes.char_w = 20;
    sys_mes.char_h = 22;
    sys_mes.margin_x = sys_mes.margin_y = 8;
    sys_mes.extra_b = 61;
    sys_mes.pos_x = 144;
    sys_mes.pos_y = 412;
    window_move(sys_mes.pos_x, sys_mes.pos_y);
    act_mes_type_battle();
    sys_mes_close();
    sys_mes.rows = sys_mes.rows_default;
    sys_mes_clear();
    sys_mes_text_clear();
}

void sys_mes_show(const char* text)
{
    sys_mes_reset();
    sys_mes_cursor_off();
    sys_mes_cat(text);
    // The line is counted before opening, because sys_mes_open ignores an empty queue.
    ++sys_mes.count;
    sys_mes_open();
}

void sys_mes_hide()
{
    sys_mes_close();
    sys_mes_reset();
    sys_mes_text_clear();
}
