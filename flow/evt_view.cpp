// The event runner's pictures, choice windows and caption.
#include "flow/evt_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/bgm.h"
#include "app/game_main.h"
#include "app/hit.h"
#include "app/mes_line.h"
#include "app/spr.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "app/waku.h"
#include "flow/evt_run.h"
#include "flow/evt_state.h"
#include "flow/mes_dat.h"
#include "flow/mes_parse.h"
#include "platform/input_words.h"

// Turns the event runner's requests into sprites and windows: pictures live in evt_layers, choices
// and captions in one window each. The picture calls load a texture into a layer's sprite, take
// placement and one-shot order flags from evt, and may note the layer in evt's alpha group so that
// one call can fade the noted layers together. evt_mes_init has to run before them, because
// without layers they return at once; evt_mes_free gives the layers back. A caption goes through
// open, one add per line, then step until it answers true.
evt_layers_t evt_layers;
waku* evt_sel_win;
waku* evt_cap_win;

// CG unlocks of the demo story (CG indexes stay below 16).
const evt_cg_row evt_cg_tbl[] = {
    {900, 1, 0},
    {-1, 0, 0},
};

namespace {

// Higher numbers draw on top. Slots add their index 0..7, which keeps the groups apart: lowered
// background 25, lowered stands 26..33, background 37, slots 38..45, raised slots 50..57, then the
// white overlay at 127 and the windows at 140.
constexpr int PRIO_BG = 37, PRIO_BG_BELOW = 25, PRIO_SLOT = 38, PRIO_ABOVE = 50, PRIO_STAND_BELOW = 26;
constexpr int PRIO_OVERLAY = 127;
constexpr int PRIO_WINDOW = 140;
constexpr spr_rgba WHITE = {255, 255, 255, 255};

// Null stands both for no layers and for a slot outside 0..7, so callers need one test before they
// touch a sprite.
evt_layer_slot* slot_at(int slot)
{
    if (!evt_layers.on || slot < 0 || slot >= EVT_PIC_SLOTS)
        return nullptr;
    return &evt_layers.slot[slot];
}

// Loads a picture into a sprite (its old texture released).
void put(spr_entry* s, tex_slot*& tex, const char* label, int x, int y, int prio, bool dl = false)
{
    if (!s)
        return;
    // tex refers to the layer's own pointer, so the old texture is released and its place refilled
    // here; a layer slot holds one main texture at a time.
    tex_free(tex);
    tex = dl ? tex_load_dl(label) : tex_load(label);
    spr_set(s, tex, x, y, 0, 0, 0, 0, prio);
    spr_tex_fit(s);
    // Whatever tint or fade the sprite went through before, a new picture starts untinted and
    // opaque.
    s->colour = WHITE;
    s->visible = 1;
}

void record(int cmd, int slot)
{
    // Layers are noted only while recording is on, and entries past 32 are dropped without a
    // report. Slot -1 stands for the background.
    if (!evt.alpha_rec || evt.alpha_cnt >= EVT_ALPHA_MAX)
        return;
    evt.alpha[evt.alpha_cnt++] = evt_alpha_ent{cmd, slot};
}

// Clamps before narrowing to a byte: a fade that overshoots to 260 would otherwise wrap to 4 and
// turn nearly transparent.
void set_alpha(spr_entry* s, int a)
{
    if (s)
        s->colour.a = uint8_t(std::clamp(a, 0, 255));
}

// Caption lines.
constexpr int CAP_TEXT = 256;
char cap_text[EVT_CAP_ROWS][CAP_TEXT];
// How far each row has appeared, from 0 hidden to 128 full.
int cap_reveal[EVT_CAP_ROWS];
// cap_phase: 0 lays out, 1 brings in the rows, 2 holds, 3 fades out. cap_final runs 0..128 during
// phase 3.
int cap_phase, cap_row, cap_top, cap_final;

void cap_draw()
{
    if (!evt_cap_win)
        return;
    waku_mes_clr(evt_cap_win);
    for (int i = 0; i < evt.cap_lines; ++i) {
        // Reveal 64 gives alpha 128 and reveal 128 gives 255 after the cap. The final fade scales
        // that down: at cap_final 64 a full row has alpha 127, at 128 it has 0 and is skipped.
        const int a = std::min(255, cap_reveal[i] * 2) * (128 - cap_final) / 128;
        if (a <= 0)
            continue;
        // Centres the row at 20 pixels a character: 20 characters take 400 pixels and start at x
        // 312.
        const int x = (1024 - evt.cap_len[i] * 20) / 2;
        waku_mes_add(evt_cap_win, x, cap_top + i * 24, 255, 255, 255, a, cap_text[i]);
    }
}

}  // namespace

namespace {

// Lines looked at ahead of the runner for the pictures they show.
constexpr int kAheadLines = 32;

// Whether a picture layer of the event shows the picture `label`.
bool layer_shows(const char* label)
{
    const auto named = [label](const tex_slot* t) { return t && std::strcmp(t->name, label) == 0; };
    if (named(evt_layers.bg_tex))
        return true;
    for (const evt_layer_slot& s : evt_layers.slot)
        if (named(s.tex) || named(s.sub_tex[0]) || named(s.sub_tex[1]))
            return true;
    return false;
}

void ask(const char* label, bool dl = false)
{
    if (layer_shows(label))
        return;
    if (dl)
        tex_ahead_dl(label);
    else
        tex_ahead(label);
}

// The pictures (and the choice windows' glyph sheets) the line shows.
void line_ahead(const char* line)
{
    std::string arg;
    const int id = mes_line_cmd(line, &arg);
    char label[EVT_LABEL_TEXT];
    evt_pic_label(arg.c_str(), label, sizeof label);
    const bool named = !arg.empty();
    switch (id) {
    case CMD_BG:
        if (named)
            ask(label, true);
        return;
    case CMD_WCG:
    case CMD_WCGS:
    case CMD_MWCG:
        // These commands use the white picture besides their own, hence the fall-through to the
        // named one.
        ask("CID_SIRO");
        [[fallthrough]];
    case CMD_XCG:
    case CMD_MXCG:
    case CMD_STM:
    case CMD_STL:
    case CMD_STR:
        if (named)
            ask(label);
        return;
    case CMD_CFL:
    case CMD_WFL:
    case CMD_WHITE_IN:
    case CMD_WHITE_OUT:
    case CMD_MWFL:
        ask("CID_SIRO");
        return;
    case CMD_SEL:
    case CMD_VSEL:
    case CMD_KEN_MAKE: {
        if (id == CMD_VSEL) {
            ask("CID_VSEL_BG");
            ask("CID_VSEL_ACT");
        }
        const char* colon = std::strchr(line, ':');
        vg_font_ahead(vg_font20, colon ? colon + 1 : "");
        return;
    }
    default:
        // The range tests rely on the command numbers from CG0 to CG3, and from CG0_AIN to
        // CG3_AOUT, being consecutive.
        if (named && ((id >= CMD_CG0 && id <= CMD_CG3) || (id >= CMD_CG0_AIN && id <= CMD_CG3_AOUT)))
            ask(label);
        return;
    }
}

// The line the runner stood on when the lines were last looked at.
int seen_evt = -1, seen_line = -1;

}  // namespace

void evt_view_ahead()
{
    if (!evt_layers.on || (evt.evt_no == seen_evt && evt.line == seen_line))
        return;
    seen_evt = evt.evt_no;
    seen_line = evt.line;
    const int end = std::min(mes_line_count(evt.evt_no), evt.line + kAheadLines);
    for (int n = std::max(evt.line, 0); n < end; ++n)
        line_ahead(mes_line(evt.evt_no, n));
}

void evt_mes_init()
{
    // Gives back the layers of an earlier event first, so a second call without evt_mes_free leaks
    // nothing.
    evt_mes_free();
    spr_name_on("evt_mes");
    evt_layers.bg = spr_new();
    evt_layers.top = spr_new();
    for (evt_layer_slot& s : evt_layers.slot) {
        s.main = spr_new();
        s.sub[0] = spr_new();
        s.sub[1] = spr_new();
    }
    spr_tag_mode = 0;
    evt_layers.on = 1;
    // Forgets the last position, so an event replayed from the same line is looked at again.
    seen_evt = seen_line = -1;
    // The effects show the event's pictures again and again: they stay
    // loaded until the event's layers go.
    tex_hold(true);
}

void evt_mes_free()
{
    if (!evt_layers.on)
        return;
    tex_free(evt_layers.bg_tex);
    spr_clear(evt_layers.bg);
    spr_clear(evt_layers.top);
    for (evt_layer_slot& s : evt_layers.slot) {
        tex_free(s.tex);
        tex_free(s.sub_tex[0]);
        tex_free(s.sub_tex[1]);
        spr_clear(s.main);
        spr_clear(s.sub[0]);
        spr_clear(s.sub[1]);
    }
    // Clears all pointers and the on mark together; a second call then returns at the top and
    // frees nothing twice.
    evt_layers = evt_layers_t{};
    tex_hold(false);
}

void evt_view_bg(const char* label)
{
    if (!evt_layers.on)
        return;
    int prio = PRIO_BG;
    // One-shot: cleared on use, so the next background returns to the normal order.
    if (evt.below) {
        prio = PRIO_BG_BELOW;
        evt.below = 0;
    }
    put(evt_layers.bg, evt_layers.bg_tex, label, 0, 0, prio, true);
    record(CMD_BG, -1);
}

void evt_view_bg_off()
{
    if (!evt_layers.on)
        return;
    if (evt_layers.bg)
        evt_layers.bg->visible = 0;
    tex_free(evt_layers.bg_tex);
    // put releases whatever this pointer holds, so it must not keep naming a texture already
    // freed.
    evt_layers.bg_tex = nullptr;
}

void evt_view_bg_black()
{
    // Unlike evt_view_bg, this neither uses up evt.below nor joins the alpha group.
    if (evt_layers.on)
        put(evt_layers.bg, evt_layers.bg_tex, "CID_KURO", 0, 0, PRIO_BG, true);
}

void evt_view_cg(int slot, const char* label)
{
    evt_layer_slot* s = slot_at(slot);
    if (!s)
        return;
    int prio = PRIO_SLOT + slot;
    if (evt.above) {
        prio = PRIO_ABOVE + slot;
        evt.above = 0;
    }
    // sd_flag moves the picture in and down to y 100; win_type_flag picks the other x, for example
    // 230 instead of 370.
    const int x = evt.sd_flag ? (evt.win_type_flag ? 230 : 370) : (evt.win_type_flag ? 100 : 0);
    const int y = evt.sd_flag ? 100 : 0;
    put(s->main, s->tex, label, x, y, prio);
    record(CMD_CG0 + slot, slot);
}

void evt_view_stand(int slot, const char* label)
{
    evt_layer_slot* s = slot_at(slot);
    if (!s)
        return;
    int prio = PRIO_SLOT + slot;
    if (evt.below) {
        prio = PRIO_STAND_BELOW + slot;
        evt.below = 0;
    }
    // Tested after below, so above wins when both are set; both are used up, even when the label
    // turns out empty.
    if (evt.above) {
        prio = PRIO_ABOVE + slot;
        evt.above = 0;
    }
    const int x = slot == 1 ? -256 : slot == 3 ? 256 : 0;
    // An empty label or the bare prefix takes the figure away. The texture stays, and since alpha
    // is now 0, evt_view_show alone will not bring it back into sight.
    if (!label || !label[0] || std::strcmp(label, "CID_") == 0) {
        if (s->main) {
            s->main->visible = 0;
            s->main->colour.a = 0;
        }
        return;
    }
    put(s->main, s->tex, label, x, 0, prio);
    record(CMD_STM, slot);
}

void evt_view_slot_off(int slot, bool release)
{
    evt_layer_slot* s = slot_at(slot);
    if (!s)
        return;
    if (s->main)
        s->main->visible = 0;
    // Without release the texture stays in the slot, which is what lets evt_view_show bring the
    // picture back.
    if (release) {
        tex_free(s->tex);
        s->tex = nullptr;
    }
}

void evt_view_show(int slot)
{
    evt_layer_slot* s = slot_at(slot);
    if (s && s->main && s->tex)
        s->main->visible = 1;
}

void evt_view_alpha(int slot, int alpha)
{
    if (evt_layer_slot* s = slot_at(slot))
        set_alpha(s->main, alpha);
}

void evt_view_white(int slot)
{
    evt_layer_slot* s = slot_at(slot);
    if (!s)
        return;
    put(s->main, s->tex, "CID_SIRO", 0, 0, PRIO_OVERLAY);
}

// Values are narrowed without clamping, so they must be 0..255. put resets the colour to white, so
// tint after loading.
void evt_view_tint(int slot, int r, int g, int b)
{
    evt_layer_slot* s = slot_at(slot);
    if (!s || !s->main)
        return;
    s->main->colour.r = uint8_t(r);
    s->main->colour.g = uint8_t(g);
    s->main->colour.b = uint8_t(b);
}

void evt_view_sub_alpha(int slot, int alpha)
{
    if (evt_layer_slot* s = slot_at(slot)) {
        set_alpha(s->sub[0], alpha);
        // The second sub-sprite stays fainter: alpha 255 gives it 160, alpha 128 gives it 80.
        set_alpha(s->sub[1], alpha * 160 / 255);
    }
}

void evt_view_sub_off(int slot)
{
    evt_layer_slot* s = slot_at(slot);
    if (!s)
        return;
    for (int i = 0; i < 2; ++i) {
        if (s->sub[i])
            s->sub[i]->visible = 0;
        tex_free(s->sub_tex[i]);
        s->sub_tex[i] = nullptr;
    }
}

void evt_view_move_to_bg_slot()
{
    evt_layer_slot* from = slot_at(3);
    evt_layer_slot* to = slot_at(0);
    if (!from || !to)
        return;
    // Slot 0's old texture goes first, then ownership moves across. Slot 3's pointer must be
    // cleared, or both slots would free the same texture later. Slot 0's sprite keeps its colour
    // and alpha, since put is not used.
    tex_free(to->tex);
    to->tex = from->tex;
    from->tex = nullptr;
    if (from->main)
        from->main->visible = 0;
    if (to->main) {
        spr_set(to->main, to->tex, 0, 0, 0, 0, 0, 0, PRIO_SLOT);
        spr_tex_fit(to->main);
        to->main->visible = to->tex != nullptr;
    }
}

void evt_view_group_alpha(int alpha)
{
    // Entries stay recorded, so a fade can call this with a new alpha on each step. A slot noted
    // twice just gets the same value again.
    for (int i = 0; i < evt.alpha_cnt; ++i) {
        const evt_alpha_ent& e = evt.alpha[i];
        if (e.slot < 0) {
            if (evt_layers.on)
                set_alpha(evt_layers.bg, alpha);
            continue;
        }
        evt_view_alpha(e.slot, alpha);
        if (evt.sd_flag)
            evt_view_sub_alpha(e.slot, alpha);
    }
}

void evt_view_hide_all()
{
    if (!evt_layers.on)
        return;
    if (evt_layers.bg)
        evt_layers.bg->visible = 0;
    if (evt_layers.top)
        evt_layers.top->visible = 0;
    for (evt_layer_slot& s : evt_layers.slot)
        for (spr_entry* p : {s.main, s.sub[0], s.sub[1]})
            if (p)
                p->visible = 0;
}

void evt_view_clear_all()
{
    if (!evt_layers.on)
        return;
    // Hides before freeing, so no visible sprite is left on a released texture. Sub-sprite
    // textures stay until evt_view_sub_off or evt_mes_free.
    evt_view_hide_all();
    tex_free(evt_layers.bg_tex);
    evt_layers.bg_tex = nullptr;
    for (evt_layer_slot& s : evt_layers.slot) {
        tex_free(s.tex);
        s.tex = nullptr;
    }
}

void evt_sel_open(int kind)
{
    evt_sel_close();
    // At least one row is built even for an empty choice; evt_sel_answer refuses it because it
    // checks against sel_cnt.
    const int rows = std::clamp(evt.sel_cnt, 1, EVT_SEL_MAX);
    waku* b = waku_new();
    if (!b)
        return;
    evt_sel_win = b;
    if (kind == 1) {
        waku_text_grid_set(b, 62, 24);
        b->fixed_w = 1280;
        b->fixed_h = 520;
        waku_resize(b);
        b->frame_on = 0;
        waku_pos_set(b, 0, 200);
        waku_bg_set(b, "CID_VSEL_BG");
        waku_cur_set(b, "CID_VSEL_ACT");
        b->columns = 1;
        b->rows = rows;
        b->item_count = rows;
        b->hit = hit_new(rows, waku_item_cb);
        waku_mes_new(b, 8192);
        waku_hit_init(b, "EVTVSEL");
        for (int i = 0; i < rows; ++i) {
            // Rows are 96 pixels apart: row 2 has its hit area at y 242 and its text at 253.
            waku_hit_add(b, i, uint32_t(i), 0, 430, 40, 422, 50 + 96 * i);
            waku_str_draw(b, 437, 61 + 96 * i, evt.sel_text[i], 0);
        }
    } else {
        int width = 1;
        // Width counts two-byte characters, rounded up, plus 2: a longest option of 15 bytes gives
        // 8 + 2 = 10, so x is 520 - 20 = 500. Four rows give y 320, or 256 for kind 2.
        for (int i = 0; i < rows; ++i)
            width = std::max(width, int(std::strlen(evt.sel_text[i]) + 1) / 2);
        width += 2;
        waku_list_grid_set(b, 20, 1, rows, 0, 0, width);
        const int x = ((62 - width) * 20) / 2 - 20;
        const int y = ((36 - rows) * 20) / 2 - (kind == 2 ? 64 : 0);
        waku_pos_set(b, x, y);
        b->hit = hit_new(rows, waku_item_cb);
        waku_mes_new(b, 8192);
        waku_hit_init(b, "EVTSEL");
        for (int i = 0; i < rows; ++i) {
            // The text colour is shared by all drawing, so it is put back after each row;
            // otherwise the grey would spread to later text.
            const spr_rgba keep = waku_text_colour;
            if (kind == 2 && !evt.sel_enable[i])
                waku_text_colour = {128, 128, 128, 255};
            waku_item_add(b, i, uint32_t(i), 0, evt.sel_text[i]);
            waku_text_colour = keep;
        }
    }
    waku_prio_set(b, PRIO_WINDOW);
    waku_draw_on(b);
}

void evt_sel_close()
{
    if (!evt_sel_win)
        return;
    waku_free(evt_sel_win);
    evt_sel_win = nullptr;
}

int evt_sel_answer()
{
    if (!evt_sel_win || !evt_sel_win->hit || !(g_BtnTrigger & BTN_DECIDE))
        return -1;
    const hit_data* item = hit_click_cur(evt_sel_win->hit);
    if (!item)
        return -1;
    const int row = int(item->index);
    // Bounds come before the sel_enable read. The enable test covers all kinds, though only kind 2
    // shows a disabled row in grey.
    if (row < 0 || row >= evt.sel_cnt || row >= EVT_SEL_MAX || !evt.sel_enable[row])
        return -1;
    return row;
}

void evt_cap_open()
{
    evt_cap_close();
    std::memset(cap_text, 0, sizeof cap_text);
    std::memset(cap_reveal, 0, sizeof cap_reveal);
    // The counters are reset before the window is made, so lines must be added after opening. If
    // no window can be made, evt_cap_step still runs through its phases and ends.
    evt.cap_lines = 0;
    cap_phase = cap_row = cap_top = cap_final = 0;
    evt.cap_timer = 0;
    waku* b = waku_new();
    if (!b)
        return;
    evt_cap_win = b;
    waku_text_grid_set(b, 40, EVT_CAP_ROWS);
    b->fixed_w = 1024;
    b->fixed_h = 576;
    waku_resize(b);
    b->frame_on = 0;
    waku_pos_set(b, 128, 72);
    waku_bg_set(b, "CID_KURO");
    waku_mes_new(b, 16384);
    waku_prio_set(b, PRIO_WINDOW);
    waku_draw_on(b);
}

void evt_cap_add(const char* line)
{
    if (evt.cap_lines >= EVT_CAP_ROWS) {
        evt_script_error("caption longer than 24 rows", line);
        return;
    }
    char voice[64], name[64];
    mes_line(line, cap_text[evt.cap_lines], CAP_TEXT, voice, sizeof voice, name, sizeof name, nullptr, nullptr);
    // Counts two-byte characters, the unit that both centring and reading time use.
    evt.cap_len[evt.cap_lines] = int(std::strlen(cap_text[evt.cap_lines]) / 2);
    ++evt.cap_lines;
}

bool evt_cap_step()
{
    // A slow frame counts as 10 ticks at most. Holding decide adds 1000, enough to finish a row of
    // up to 80 characters, the hold or the fade in one step.
    int s = std::min(logic_tick(), 10);
    if (g_BtnHold & BTN_DECIDE)
        s += 1000;
    evt.cap_timer += s;
    switch (cap_phase) {
    case 0:
        // Centres the block vertically: 4 lines leave 20 rows free and start at y 240.
        cap_top = (EVT_CAP_ROWS - evt.cap_lines) * 24 / 2;
        // With no lines it goes straight to the hold, since phase 1 would work on a row that was
        // never added.
        cap_phase = evt.cap_lines > 0 ? 1 : 2;
        cap_row = 0;
        evt.cap_timer = 0;
        break;
    case 1:
        cap_reveal[cap_row] = std::min(128, cap_reveal[cap_row] + 4 * s);
        // A row of 10 characters holds the next one back for 150 ticks, while its own reveal takes
        // 32.
        if (evt.cap_timer >= evt.cap_len[cap_row] * 12 + 30) {
            // Needed for very short rows, which can run out of time before the reveal reaches 128.
            cap_reveal[cap_row] = 128;
            evt.cap_timer = 0;
            if (++cap_row >= evt.cap_lines)
                cap_phase = 2;
        }
        break;
    case 2:
        if (evt.cap_timer >= 180) {
            // The phase changes in the same step, so the music fade is asked for once.
            bgm_fadeout_keep();
            cap_phase = 3;
        }
        break;
    case 3:
        cap_final = std::min(128, cap_final + 2 * s);
        if (cap_final >= 128) {
            // Phase and cap_final are left as they are, so a further call closes nothing and
            // answers true again.
            evt_cap_close();
            return true;
        }
        break;
    default:
        return true;
    }
    cap_draw();
    return false;
}

void evt_cap_close()
{
    if (!evt_cap_win)
        return;
    waku_free(evt_cap_win);
    evt_cap_win = nullptr;
}

const char* evt_cap_line(int row) { return row >= 0 && row < EVT_CAP_ROWS ? cap_text[row] : ""; }
