// The message window: cells and grid, layouts, the typewriter with its
// markers, reveal-all, the box type's scrolling, the buttons and drawing.
#include "app/act_mes.h"

#include "app/draw_link.h"
#include "app/game_main.h"
#include "app/mem_tag.h"
#include "app/mes_line.h"
#include "app/mes_log.h"
#include "app/rend.h"
#include "app/se.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "app/voice.h"
#include "flow/evt_skip.h"
#include "platform/input_words.h"
#include "platform/log.h"
#include "platform/sjis.h"

#include <algorithm>
#include <cstring>

// Turns story lines into character cells and plays them out over time. act_mes_line splits a line,
// writes its units through cell_put at put_row/put_col and starts the voice. act_mes_ctrl, stepped
// once per frame, moves a second position, read_row/read_col, after the first and marks the cells
// it passes as revealed; text_draw_cb then paints the marked cells into the text object. A page is
// complete once the read position catches up with the write position, and page_cnt counts on from
// there for the cursor and act_mes_is_end. Functions that change a window without being handed one
// work on act_mes_cur, so that pointer must be set first.
act_mes* act_mes_cur;
act_mes* act_mes_main;
tex_slot* act_mes_tex_wide;
tex_slot* act_mes_tex_box;
tex_slot* act_mes_tex_btl;
tex_slot* act_mes_tex_icon;
tex_slot* act_mes_tex_page;
int act_mes_x_ofs;
int act_mes_log_layout;

namespace {
constexpr int TEXT_W = 2048, TEXT_H = 256;
constexpr int PRIORITY = 63;
// Ceiling for page_cnt. act_mes_is_end asks for 11 at the most (speed 10 plus 1), so the counter
// can still satisfy it after it stops rising.
constexpr int PAGE_COUNT_MAX = 20;
constexpr uint32_t GAME_BTN_3 = 0x40000, GAME_BTN_7 = 0x400000, GAME_BTN_8 = 0x800000;

// The array bound of 3 accepts exactly two bytes and the terminator, so the bracket literals in
// act_mes_line compile only where literals are encoded as Shift-JIS. The first byte goes low: "SI"
// becomes 0x4953, the same order unit_of gives for bytes read from text.
constexpr uint16_t unit(const char (&s)[3]) { return uint16_t(uint8_t(s[0]) | uint8_t(s[1]) << 8); }
constexpr uint16_t U_SI = unit("SI"), U_WA = unit("WA"), U_CL = unit("CL"), U_CR = unit("CR");

uint16_t unit_of(const char* p) { return uint16_t(uint8_t(p[0]) | uint8_t(p[1]) << 8); }

// The four digits after a marker, from the next two units (0 when they
// are not digits).
int marker_number(const uint16_t* u)
{
    // Two digits come from each unit: "01" then "20" takes n from 0 to 1 to 120. If the second
    // unit is no digit pair, the first pair stands alone, so "05" before a kanji gives 5.
    int n = 0;
    for (int i = 0; i < 2; ++i) {
        if (!u[i])
            return n;
        const int a = u[i] & 0xff, b = u[i] >> 8;
        if (a < '0' || a > '9' || b < '0' || b > '9')
            return n;
        n = n * 100 + (a - '0') * 10 + (b - '0');
    }
    return n;
}

bool is_marker(uint16_t c) { return c == U_CR || c == U_CL || c == U_SI || c == U_WA; }

// The clamp keeps 10 - speed from going negative in the typewriter interval, whatever the system
// file holds. Auto mode reads its own setting.
int speed_of(const act_mes* m)
{
    const uint32_t s = m->btn_mode == ACT_MES_BTN_AUTO ? sys_file.mes_auto_speed : sys_file.mes_speed;
    return int(std::min<uint32_t>(s, 10));
}

// A font set on the window wins. Otherwise the glyph size decides: 20 in the box and battle
// layouts gives vg_font20, 26 in the wide one gives vg_font26.
vg_font_rec* font_of(const act_mes* m)
{
    if (m->font)
        return m->font;
    return m->glyph < 21 ? vg_font20 : vg_font26;
}

// Sprites start hidden; sprites_show makes them visible once the window is shown.
spr_entry* sprite_new(const char* tag)
{
    spr_entry* s = spr_new();
    if (s) {
        spr_name_set(s, tag);
        s->visible = 0;
    }
    return s;
}

void text_draw_cb(rend_obj* o);

// A long run of plain ints, so a swapped pair compiles without complaint. x and y place the window
// on the screen, while the text, cursor and button places are offsets from that corner.
void layout_set(act_mes* m, int w, int h, int x, int y, int tx, int ty, int cur_on, int cx, int cy, int columns,
                int x_step, int line_step, int rows, int buttons_off, int glyph)
{
    m->w = w;
    m->h = h;
    m->x = x;
    m->y = y;
    m->text_x = tx;
    m->text_y = ty;
    m->cur_on = cur_on;
    m->cur_x = cx;
    m->cur_y = cy;
    m->columns = columns;
    m->x_step = x_step;
    m->line_step = line_step;
    m->rows = rows;
    m->buttons_off = buttons_off;
    m->glyph = glyph;
}

void buttons_at(act_mes* m, int x0, int y0)
{
    for (int i = 0; i < ACT_MES_BUTTONS; ++i) {
        m->btn_rect[i][0] = x0 + 120 * i;
        m->btn_rect[i][1] = y0;
        m->btn_rect[i][2] = 120;
        m->btn_rect[i][3] = 40;
    }
}

void wide_layout(act_mes* m)
{
    // 32 columns of 26 pixels make a text area 832 wide, starting at screen x 184. The buttons
    // then run from x 606 to 1086 in steps of 120.
    layout_set(m, 1280, 172, 0, 548, 184, 9, 0, 0, 0, 32, 26, 26, 4, 0, 26);
    buttons_at(m, 606, 30);
    m->type = 0;
    m->battle = 0;
}

void box_layout(act_mes* m)
{
    // Buttons are off here, so btn_rect keeps whatever the previous layout left in it;
    // hovered_button tests buttons_off before it reads the places.
    layout_set(m, 620, 120, 330, 592, 8, 8, 1, 300, 86, 30, 20, 26, 3, 1, 20);
    m->type = 1;
    m->battle = 0;
}

// The battle box has no button places of its own; its buttons sit in a
// row along the top edge, right-aligned, above the box.
void battle_layout(act_mes* m)
{
    layout_set(m, 640, 120, 320, 466, 8, 8, 0, 308, 108, 31, 20, 20, 5, 0, 20);
    // 640 - 480 puts the first button at x 160 in the window, so the fourth ends at 640, the right
    // edge. The -40 lifts the row by exactly one button height.
    buttons_at(m, 640 - 4 * 120, -40);
    // Battle shares type 1 with the box and therefore its scrolling; the battle flag selects the
    // picture in type_image.
    m->type = 1;
    m->battle = 1;
}

// The grid holds pointers into cells, so both must be wiped together. Both positions return to the
// top left, which makes the page count as complete until new text is put in.
void grid_clear(act_mes* m)
{
    std::memset(m->cells, 0, sizeof m->cells);
    std::memset(m->grid, 0, sizeof m->grid);
    m->cell_cur = 0;
    m->put_col = m->put_row = 0;
    m->read_col = m->read_row = 0;
}

void row_move(act_mes* m, int row)
{
    m->put_row = row;
    m->put_col = m->type == 1 && m->wrap_indent && row >= 2 ? 1 : 0;
}

// Enters one unit at the write position. `state` 1 or 2.
act_mes_cell* cell_put(act_mes* m, uint16_t code, int state)
{
    // The position can run past the grid because row_move sets no limit. Such units are dropped
    // and logged once until row_dropped is cleared, but a CL still brings the position back to the
    // top so that later text lands again.
    if (m->put_row >= ACT_MES_ROWS || m->put_col >= ACT_MES_COLS) {
        if (!m->row_dropped)
            LogTxtPrintf("act_mes: text past row %d dropped\n", ACT_MES_ROWS - 1);
        m->row_dropped = 1;
        if (code == U_CL)
            m->put_row = m->put_col = 0;
        return nullptr;
    }
    act_mes_cell* c = &m->cells[m->cell_cur];
    // Cells are handed out as a ring of 512. A page has to stay within that number for each grid
    // slot to keep its own character.
    m->cell_cur = (m->cell_cur + 1) % ACT_MES_CELLS;
    *c = {};
    c->code = code;
    // Position is fixed here from the layout and offset of the moment, so a later layout change
    // does not move the cell. With x_step 26 and offset 26, column 2 lands at 78. The clamp stops
    // a negative offset from wrapping in the unsigned field.
    c->x = uint16_t(std::max(0, m->x_step * m->put_col + act_mes_x_ofs));
    c->y = uint16_t(std::max(0, m->line_step * m->put_row));
    c->state = uint8_t(state);
    // CR and CL take a grid slot like characters do, because read_advance needs to meet them to
    // make the same jump.
    m->grid[m->put_row][m->put_col] = c;
    ++m->put_col;
    if (code == U_CL) {
        m->put_row = 0;
        m->put_col = 0;
    } else if (code == U_CR || m->put_col >= m->columns) {
        row_move(m, m->put_row + 1);
    }
    return c;
}

void units_add(act_mes* m, const uint16_t* u, int state)
{
    // Cues attach to the last cell put in this call. A sound met before the first cell waits in
    // pending_sound for it; a pause met there has nothing to hold on to and is dropped.
    act_mes_cell* prev = nullptr;
    int pending_sound = 0;
    for (; *u; ++u) {
        if (*u == U_SI) {
            const int n = marker_number(u + 1);
            // Skips the two number units, whether or not they are digits, but stops short of the
            // terminator so that the loop's own ++u cannot step over it.
            u += (u[1] ? 1 : 0) + (u[1] && u[2] ? 1 : 0);
            if (prev)
                prev->sound = uint16_t(n);
            else
                pending_sound = n;
            continue;
        }
        if (*u == U_WA) {
            // The number counts sixtieths of a second: WA0060 gives 60 * 16 = 960 ticks of 1/960
            // s, one second. With waits skipped, or during log layout, the cell stores 0.
            const int n = marker_number(u + 1);
            u += (u[1] ? 1 : 0) + (u[1] && u[2] ? 1 : 0);
            if (prev)
                prev->wait = act_mes_waits_skipped() || act_mes_log_layout ? 0 : uint32_t(n) * 16;
            continue;
        }
        act_mes_cell* c = cell_put(m, *u, state);
        if (!c)
            continue;
        if (pending_sound) {
            c->sound = uint16_t(pending_sound);
            pending_sound = 0;
        }
        prev = c;
    }
}

void dirty(act_mes* m)
{
    if (m->text)
        m->text->dirty = 1;
}

// The read position is compared with the write position as row first, then column. Running off the
// last grid row also ends the page, which bounds the search in reveal_one.
bool page_done(const act_mes* m)
{
    return m->read_row > m->put_row || (m->read_row == m->put_row && m->read_col >= m->put_col) ||
           m->read_row >= ACT_MES_ROWS;
}

// The box type's scroll: every row moves up by one; the rows that stay
// visible come back as shown, the rest still to be revealed.
void box_scroll(act_mes* m)
{
    struct saved {
        act_mes_cell cell;
        int row, col;
    };
    // The cells are copied out first because grid_clear wipes the array the grid points into.
    // Being static, the buffer serves one scroll at a time. Row 0 is not copied and so disappears.
    static saved keep[ACT_MES_CELLS];
    int n = 0;
    for (int r = 1; r <= std::min(m->put_row, ACT_MES_ROWS - 1); ++r)
        for (int c = 0; c < ACT_MES_COLS && n < ACT_MES_CELLS; ++c)
            if (act_mes_cell* p = m->grid[r][c])
                keep[n++] = {*p, r - 1, c};
    // Not negative: reveal_one scrolls only while the page is unfinished and read_row has reached
    // rows, so put_row is at least 1.
    const int put_row = m->put_row - 1, put_col = m->put_col;
    grid_clear(m);
    for (int i = 0; i < n; ++i) {
        act_mes_cell* c = &m->cells[m->cell_cur];
        m->cell_cur = (m->cell_cur + 1) % ACT_MES_CELLS;
        *c = keep[i].cell;
        c->y = uint16_t(std::max(0, int(c->y) - m->line_step));
        // The texture is wiped through clear_req, so the rows that stay must be revealed and
        // painted again at their new height.
        c->revealed = c->drawn = 0;
        // With 3 visible rows, the old rows 1 and 2 become 0 and 1 with state 2 and return at
        // once; the old row 3 becomes row 2 with state 1 and is typed out.
        c->state = keep[i].row < m->rows - 1 ? 2 : 1;
        m->grid[keep[i].row][keep[i].col] = c;
    }
    m->put_row = put_row;
    m->put_col = put_col;
    // Reading restarts at the top so that the kept rows pass through reveal_one again.
    // refill_phase tells act_mes_ctrl to run through them without the typewriter delay.
    m->read_row = m->read_col = 0;
    m->refill_phase = 1;
    m->refill_cnt = 0;
    m->clear_req = 1;
    dirty(m);
}

// Has to mirror the way cell_put moves the write position, wrapping at the same column; if the two
// differ, the reader looks in slots that were not filled.
void read_advance(act_mes* m, uint16_t code)
{
    if (code == U_CR) {
        ++m->read_row;
        m->read_col = 0;
    } else if (code == U_CL) {
        m->read_row = m->read_col = 0;
    } else if (++m->read_col >= std::min(std::max(m->columns, 1), ACT_MES_COLS)) {
        ++m->read_row;
        m->read_col = 0;
    }
}

// Reveals the next character. Answers 1 when nothing could be revealed
// (page complete, stopped or waiting).
int reveal_one(act_mes* m)
{
    for (;;) {
        // page_cnt is tested first, so a completed page stays completed until act_mes_clear, even
        // if more units are added meanwhile.
        if (m->page_cnt || m->stop || m->wait > 0)
            return 1;
        if (page_done(m)) {
            m->page_cnt = 1;
            return 1;
        }
        // Scrolling happens when the reader reaches the first row below the visible ones, not when
        // the writer does. The loop then starts over, since both positions have changed.
        if (m->type == 1 && m->read_row >= m->rows && m->rows > 0) {
            box_scroll(m);
            continue;
        }
        act_mes_cell* c = m->read_col < ACT_MES_COLS ? m->grid[m->read_row][m->read_col] : nullptr;
        // An empty slot means the rest of the row is unused. act_mes_newline and the gap under a
        // name move down without a CR cell, and this is how the reader follows them.
        if (!c) {
            ++m->read_row;
            m->read_col = 0;
            continue;
        }
        if (c->state == 0) {
            read_advance(m, c->code);
            continue;
        }
        // Revealing only marks the cell; text_draw_cb paints it later. A marker counts as one step
        // too, so a CR takes one typewriter interval.
        c->revealed = 1;
        c->drawn = 0;
        dirty(m);
        if (c->wait)
            m->wait = int32_t(c->wait);
        if (c->sound)
            se_sys_play(c->sound);
        read_advance(m, c->code);
        return 0;
    }
}

void text_draw_cb(rend_obj* o)
{
    act_mes* m = static_cast<act_mes*>(o->owner);
    if (!m)
        return;
    // The clear must come before the painting loop, or it would wipe the characters drawn in the
    // same call.
    if (m->clear_req && o->slot && o->slot->texture)
        draw_link.texture_clear(o->slot->texture, 0);
    m->clear_req = 0;
    const bool all = rend_direct_on();
    rend_text run{};
    run.chars = 1;
    run.x_step = m->x_step;
    run.line_step = m->line_step;
    run.scale_w = run.scale_h = 100;
    run.font = font_of(m);
    run.word0 = -1;
    run.colour = m->colour;
    for (act_mes_cell& c : m->cells) {
        // The texture keeps what was painted, so a cell is normally drawn once. While
        // rend_direct_on() answers true, all revealed cells are drawn again in each call.
        if (!c.revealed || (c.drawn && !all) || !c.code)
            continue;
        c.drawn = 1;
        if (is_marker(c.code))
            continue;
        run.x = c.x;
        run.y = c.y;
        // The unit goes back to two bytes in text order; run was zero-initialised, so the string
        // ends after them.
        run.text[0] = char(c.code & 0xff);
        run.text[1] = char(c.code >> 8);
        rend_text_draw(o, &run, 0);
    }
}

void button_pictures(act_mes* m)
{
    const bool voice_on = m->voice_handle && !voice_is_end();
    for (int i = 0; i < ACT_MES_BUTTONS; ++i) {
        spr_entry* s = m->btn_spr[i];
        if (!s)
            continue;
        bool active = i == ACT_MES_BTN_VOICE ? voice_on : m->btn_mode == i;
        // Four picture columns: 0 plain, 1 hovered, 2 active, 3 both. A hovered, active auto
        // button (index 1) takes u 384 and v 40. The voice button is active while its voice still
        // plays, the others while btn_mode equals their index.
        const int state = (m->btn_hover == i ? 1 : 0) + (active ? 2 : 0);
        s->u = 128 * state;
        s->v = 40 * i;
    }
}

void sprites_place(act_mes* m)
{
    const int p = m->priority;
    spr_set(m->win_spr, m->image, m->x, m->y, 0, 0, m->w, m->h, p);
    // The text sprite takes the window's size, not the texture's 2048 x 256, so just that part of
    // the texture is shown.
    spr_set(m->text_spr, m->text ? m->text->slot : nullptr, m->x + m->text_x, m->y + m->text_y, 0, 0, m->w, m->h,
            p + 1);
    spr_set(m->cur_spr, act_mes_tex_page, m->x + m->cur_x, m->y + m->cur_y, 0, 0, 32, 32, p + 1);
    for (int i = 0; i < ACT_MES_BUTTONS; ++i)
        spr_set(m->btn_spr[i], act_mes_tex_icon, m->x + m->btn_rect[i][0], m->y + m->btn_rect[i][1], 0, 40 * i,
                m->btn_rect[i][2], m->btn_rect[i][3], p + 1);
    // Must follow the placing above, which sets every button back to picture column 0.
    button_pictures(m);
}

void sprites_show(act_mes* m, bool on)
{
    if (m->win_spr)
        m->win_spr->visible = on;
    if (m->text_spr)
        m->text_spr->visible = on;
    if (m->cur_spr)
        m->cur_spr->visible = on && m->cur_on && m->cur_shown;
    const bool buttons = on && !m->buttons_off && !m->log_win;
    for (spr_entry* s : m->btn_spr)
        if (s)
            s->visible = buttons;
}

void redraw(act_mes* m)
{
    sprites_place(m);
    sprites_show(m, m->shown);
}

// Edges are half open, so x 120 of one button already belongs to its right neighbour and two
// adjoining buttons cannot both match. The index equals the act_mes_button value.
int hovered_button(const act_mes* m)
{
    if (m->buttons_off || m->log_win)
        return -1;
    for (int i = 0; i < ACT_MES_BUTTONS; ++i) {
        const int x = m->x + m->btn_rect[i][0], y = m->y + m->btn_rect[i][1];
        if (g_MouseX >= x && g_MouseX < x + m->btn_rect[i][2] && g_MouseY >= y && g_MouseY < y + m->btn_rect[i][3])
            return i;
    }
    return -1;
}

void type_image(act_mes* m)
{
    m->image = m->type == 0 ? act_mes_tex_wide : m->battle ? act_mes_tex_btl : act_mes_tex_box;
    redraw(m);
}
}  // namespace

int act_mes_waits_skipped() { return sys_file.mes_wait_skip && !evt_skip_override; }

void act_mes_init()
{
    if (act_mes_main)
        return;
    act_mes_x_ofs = 0;
    act_mes_log_layout = 0;
    act_mes_main = static_cast<act_mes*>(mem_tag_alloc_zero(sizeof(act_mes), "act_mes"));
    if (!act_mes_main)
        return;
    // The reset runs before the pictures are loaded, so the window has no image until type_image
    // sets it at the end.
    act_mes_reset(act_mes_main, 0);
    act_mes_tex_icon = tex_load("CID_MES_ICON");
    act_mes_tex_wide = tex_load("CID_MES_WIN");
    act_mes_tex_box = tex_load("CID_MES_WIN_BOX");
    act_mes_tex_btl = tex_load("CID_MES_WIN_BTL");
    act_mes_tex_page = tex_load("CID_MES_PAGE");
    type_image(act_mes_main);
}

void act_mes_reset(act_mes* m, int log_win)
{
    if (!m)
        return;
    // Forgets the text object and sprites without releasing them, so a window already in use has
    // to go through act_mes_sprite_free first. The window also becomes the current one, log
    // windows included.
    std::memset(m, 0, sizeof *m);
    act_mes_cur = m;
    m->log_win = log_win;
    m->text = rend_new(TEXT_W, TEXT_H, "r_cgmes");
    if (m->text) {
        m->text->draw_cb = text_draw_cb;
        m->text->owner = m;
    }
    m->win_spr = sprite_new("mes_win");
    m->text_spr = sprite_new("mes_mes");
    m->cur_spr = sprite_new("mes_cur");
    if (!log_win)
        for (spr_entry*& s : m->btn_spr)
            s = sprite_new("mes_btn");
    m->priority = PRIORITY;
    m->btn_mode = ACT_MES_BTN_NONE;
    m->btn_hover = -1;
    m->colour = {255, 255, 255, 255};
    wide_layout(m);
    m->image = act_mes_tex_wide;
    m->clear_req = 1;
    redraw(m);
}

// Switches layout and picture but leaves cells alone. Text already entered keeps the old spacing,
// so the type is chosen before the line.
void act_mes_type_wide()
{
    if (act_mes* m = act_mes_cur) {
        wide_layout(m);
        type_image(m);
    }
}

void act_mes_type_box()
{
    if (act_mes* m = act_mes_cur) {
        box_layout(m);
        type_image(m);
    }
}

void act_mes_type_box_chk() { act_mes_type_box(); }

void act_mes_type_box_at(int code)
{
    act_mes* m = act_mes_cur;
    if (!m)
        return;
    box_layout(m);
    // Codes 0 to 3 pick a height from the table and -1 shares the height of code 2. Any other code
    // keeps the box layout's own place, 330, 592.
    static const int ys[] = {0, 300, 572, 296};
    if (code >= 0 && code <= 3) {
        m->x = 328;
        m->y = ys[code];
    } else if (code == -1) {
        m->x = 328;
        m->y = 572;
    }
    type_image(m);
}

void act_mes_type_battle()
{
    if (act_mes* m = act_mes_cur) {
        battle_layout(m);
        type_image(m);
    }
}

int act_mes_type_get() { return act_mes_cur ? act_mes_cur->type : 0; }

void act_mes_layout_wide() { act_mes_type_wide(); }

void act_mes_layout_box() { act_mes_type_box(); }

// Resets the text and reveal state but keeps layout, visibility, button mode, name and voice, so
// the window can take the next page as it stands. The x offset is shared by all windows and is
// zeroed too.
void act_mes_clear()
{
    act_mes* m = act_mes_cur;
    if (!m)
        return;
    grid_clear(m);
    m->wait = 0;
    m->page_cnt = 0;
    m->cur_shown = 0;
    m->stop = 0;
    m->first_line = 0;
    m->refill_phase = 0;
    m->row_dropped = 0;
    m->clear_req = 1;
    act_mes_x_ofs = 0;
    if (m->cur_spr)
        m->cur_spr->visible = 0;
    dirty(m);
}

void act_mes_units_add(const uint16_t* units)
{
    // Units that arrive while a scrolled box is being refilled get state 2 and appear together
    // with the kept rows.
    if (act_mes_cur && units)
        units_add(act_mes_cur, units, act_mes_cur->refill_phase ? 2 : 1);
}

void act_mes_text_add(const char* text)
{
    if (!act_mes_cur || !text)
        return;
    uint16_t units[ACT_MES_CELLS + 1];
    int n = 0;
    for (const char* p = text; *p && n < ACT_MES_CELLS;) {
        // Takes double-byte characters and pairs that begin with a capital or digit; other single
        // bytes, such as spaces, are skipped. "SI0012" gives the units SI, 00 and 12. Testing p[1]
        // keeps a lone last byte from pairing with the terminator.
        if (p[1] && (sjis_lead(uint8_t(*p)) || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9'))) {
            units[n++] = unit_of(p);
            p += 2;
        } else {
            ++p;
        }
    }
    units[n] = 0;
    act_mes_units_add(units);
}

void act_mes_newline()
{
    if (act_mes* m = act_mes_cur)
        row_move(m, m->put_row + 1);
}

void act_mes_line(const char* line)
{
    act_mes* m = act_mes_cur;
    if (!m || !line)
        return;
    uint16_t text[ACT_MES_TEXT / 2];
    char voice[ACT_MES_TEXT], name[ACT_MES_TEXT];
    int n = mes_line_split(line, text, ACT_MES_TEXT / 2, voice, sizeof voice, name, sizeof name, m->type,
                           m->columns);
    // Keeps room for the terminator whatever length the split answers.
    n = std::clamp(n, 0, ACT_MES_TEXT / 2 - 1);
    text[n] = 0;
    m->row_dropped = 0;
    const bool named = name[0] && m->type == 0;
    if (named) {
        // first_line makes act_mes_ctrl show the name row in one go instead of typing it. The name
        // is written with offset 0, the body below it further in.
        m->first_line = 1;
        m->wrap_indent = 1;
        act_mes_x_ofs = 0;
        act_mes_text_add(name);
    }
    const uint16_t* body = text;
    if (!act_mes_log_layout) {
        if (named) {
            // Leaves one empty row between name and body and insets the body by 26 pixels, one
            // wide column. Log layout skips this and the bracket removal, so there the body
            // follows the name directly.
            m->put_row += 2;
            m->put_col = 0;
            act_mes_x_ofs = 26;
        }
        // The closing bracket goes first, while n still indexes from the start of text. A line
        // holding just an opening bracket ends up as an empty body.
        if (n > 0 && text[n - 1] == unit("」"))
            text[--n] = 0;
        if (n > 0 && text[0] == unit("「")) {
            ++body;
            --n;
        }
    }
    act_mes_units_add(body);
    sjis_copy(m->name, name, sizeof m->name);
    sjis_copy(m->voice, voice, sizeof m->voice);
    // Log windows feed lines through here as well; without the test, viewing the log would add to
    // it.
    if (!m->log_win)
        mes_log_add(line);
    // The previous line's voice is cut even when the new line has none. The label was copied into
    // m->voice beforehand, so a voice suppressed by skip mode can still be replayed.
    voice_stop();
    m->voice_handle = 0;
    if (!m->log_win && m->voice[0] && m->btn_mode != ACT_MES_BTN_SKIP && !act_mes_waits_skipped())
        m->voice_handle = voice_play(m->voice);
    m->auto_timer = 0;
    // Auto mode's waiting time grows with the text: 20 units at auto speed 5 give 20 * 10 * 16 =
    // 3200 ticks, about 3.3 seconds. n no longer counts the removed brackets.
    m->auto_wait = n * (15 - int(std::min<uint32_t>(sys_file.mes_auto_speed, 10))) * 16;
}

// Repeats reveal_one until it refuses, so it also halts after a cell with a pause. Lines put in
// during log layout store no pauses and run through to the end of the page.
int act_mes_reveal_all(act_mes* m)
{
    if (!m)
        return 0;
    int n = 0;
    for (int i = 0; i < ACT_MES_CELLS - 1; ++i) {
        if (reveal_one(m))
            break;
        ++n;
    }
    return n;
}

void act_mes_ctrl()
{
    act_mes* m = act_mes_cur;
    if (!m || !m->shown || m->log_open)
        return;
    const int step = logic_tick();
    // An inline pause holds up everything, buttons and timers included, and clicks made during it
    // are discarded rather than saved for later.
    if (m->wait > 0) {
        m->wait = std::max(0, m->wait - step);
        m->click = 0;
        return;
    }
    m->auto_timer += step;
    m->reveal_timer += step;
    if (m->page_cnt) {
        if (m->page_cnt < PAGE_COUNT_MAX)
            ++m->page_cnt;
        if (m->cur_on && !m->cur_shown) {
            m->cur_shown = 1;
            if (m->cur_spr)
                m->cur_spr->visible = 1;
        }
    }
    const int hover = hovered_button(m);
    const bool decide = (g_BtnTrigger & BTN_DECIDE) != 0;
    const bool click = m->click || decide;
    // Reveal-all.
    bool all = false;
    // Skip mode completes the page without a click. A click on the auto button is left out because
    // it changes the mode and does not ask for the rest of the text.
    if (!m->page_cnt) {
        if (m->btn_mode == ACT_MES_BTN_SKIP)
            all = true;
        else if (click && hover != ACT_MES_BTN_AUTO)
            all = true;
    }
    if (m->btn_mode != ACT_MES_BTN_AUTO) {
        if (sys_file.mes_instant)
            all = true;
    } else if (click && hover != ACT_MES_BTN_AUTO) {
        // A click elsewhere ends auto mode. The auto button is excepted because the button code
        // below toggles it; clearing the mode here first would make that toggle switch auto back
        // on.
        m->btn_mode = ACT_MES_BTN_NONE;
    }
    // Typewriter.
    if (m->reveal_timer >= (10 - speed_of(m)) * 16) {
        // At speed 5 a character is due every 80 ticks, 1/12 second; at speed 10 one comes with
        // each call. The timer restarts from 0, so time left over is not made up with extra
        // characters.
        reveal_one(m);
        m->reveal_timer = 0;
    }
    if (m->refill_phase) {
        // After a scroll, runs through the kept rows (state 2) in the same frame and stops at the
        // first cell still to be typed.
        while (!m->page_cnt && !m->stop && m->wait <= 0 && !page_done(m)) {
            const act_mes_cell* c = m->read_col < ACT_MES_COLS ? m->grid[m->read_row][m->read_col] : nullptr;
            if (c && c->state != 2)
                break;
            if (reveal_one(m))
                break;
            ++m->refill_cnt;
        }
        m->refill_phase = 0;
    }
    if (m->first_line) {
        // The empty slot after the name, or the move to row 1 when the name fills the row, ends
        // the loop.
        while (m->read_row == 0 && m->read_col < ACT_MES_COLS && m->grid[0][m->read_col] && !reveal_one(m)) {
        }
        m->first_line = 0;
    }
    if (all)
        act_mes_reveal_all(m);
    // Buttons and keys.
    const int old_mode = m->btn_mode, old_hover = m->btn_hover;
    m->btn_hover = hover;
    // Leaving skip mode is tested before the buttons, so pressing the skip button while skipping
    // ends it instead of also reaching the toggle below.
    if (m->btn_mode == ACT_MES_BTN_SKIP && (decide || (g_BtnHold & BTN_CANCEL))) {
        m->btn_mode = ACT_MES_BTN_NONE;
    } else if (!decide) {
        if (g_BtnTrigger & GAME_BTN_8)
            m->btn_mode = m->btn_mode == ACT_MES_BTN_AUTO ? ACT_MES_BTN_NONE : ACT_MES_BTN_AUTO;
        else if (g_BtnTrigger & GAME_BTN_7)
            m->btn_mode = m->btn_mode == ACT_MES_BTN_SKIP ? ACT_MES_BTN_NONE : ACT_MES_BTN_SKIP;
        else if ((g_BtnTrigger & GAME_BTN_3) && m->voice[0])
            act_mes_voice_replay();
    } else if (hover == ACT_MES_BTN_LOG) {
        // Merely records the request; the log is not opened here. A press on the voice button has
        // no branch either and is reported by act_mes_voice_btn.
        m->btn_mode = ACT_MES_BTN_LOG;
    } else if (hover == ACT_MES_BTN_SKIP || hover == ACT_MES_BTN_AUTO) {
        m->btn_mode = m->btn_mode == hover ? ACT_MES_BTN_NONE : hover;
    }
    if (m->btn_mode != old_mode || m->btn_hover != old_hover)
        redraw(m);
    // Needed even without a redraw, because a voice can end while mode and hover stay the same.
    button_pictures(m);
    m->click = 0;
}

void act_mes_click()
{
    if (act_mes_cur)
        act_mes_cur->click = 1;
}

// Answers 1 without a window, so a caller waiting for the end is not held up. Otherwise the page
// must be complete and then held: at speed 5 until page_cnt reaches 6, while skip mode and instant
// text need no hold.
int act_mes_is_end()
{
    const act_mes* m = act_mes_cur;
    if (!m)
        return 1;
    if (!m->page_cnt)
        return 0;
    if (m->btn_mode == ACT_MES_BTN_SKIP || sys_file.mes_instant)
        return 1;
    return m->page_cnt >= speed_of(m) + 1;
}

void act_mes_draw_on()
{
    act_mes* m = act_mes_cur;
    if (!m)
        return;
    m->shown = 1;
    redraw(m);
    dirty(m);
}

void act_mes_draw_off()
{
    act_mes* m = act_mes_cur;
    if (!m)
        return;
    if (m->log_open)
        mes_log_close();
    // Closing the log can change the current window, so the pointer is read again before it is
    // used.
    m = act_mes_cur;
    m->shown = 0;
    m->btn_mode = ACT_MES_BTN_NONE;
    m->btn_hover = -1;
    sprites_show(m, false);
}

int act_mes_voice_btn()
{
    const act_mes* m = act_mes_cur;
    return m && m->voice[0] && hovered_button(m) == ACT_MES_BTN_VOICE ? 1 : 0;
}

// A line without a voice leaves the handle as it was and returns that old value.
int act_mes_voice_replay()
{
    act_mes* m = act_mes_cur;
    if (!m)
        return 0;
    if (m->voice[0])
        m->voice_handle = voice_play(m->voice);
    return m->voice_handle;
}

// Ends with the whole window zeroed, layout included, so act_mes_reset has to run before the
// window is used again.
void act_mes_sprite_free()
{
    act_mes* m = act_mes_cur;
    if (!m)
        return;
    m->shown = 0;
    m->log_open = 0;
    if (m->text)
        m->text->release = 2;
    spr_clear(m->win_spr);
    spr_clear(m->text_spr);
    spr_clear(m->cur_spr);
    for (spr_entry* s : m->btn_spr)
        spr_clear(s);
    std::memset(m, 0, sizeof *m);
}

void act_mes_free()
{
    if (!act_mes_main)
        return;
    mes_log_close();
    // act_mes_sprite_free works on the current window, so the main one is selected after the log
    // is closed and before its memory goes. Clearing the pointers afterwards lets act_mes_init
    // build everything anew.
    act_mes_cur = act_mes_main;
    act_mes_sprite_free();
    mem_tag_free(act_mes_main);
    act_mes_main = nullptr;
    act_mes_cur = nullptr;
    for (tex_slot** t : {&act_mes_tex_wide, &act_mes_tex_box, &act_mes_tex_btl, &act_mes_tex_icon, &act_mes_tex_page}) {
        tex_free(*t);
        *t = nullptr;
    }
}
