// The table's head-up display (see hud.h).
#include "table/hud.h"

#include <cstring>

#include "app/spr.h"
#include "app/tex.h"
#include "mahjong/ru3_sys.h"
#include "match/mj_main.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "table/table_blk.h"
#include "table/tile_put.h"

// Keeps the sprites of the table's status display (stick counters, wind, tiles left, dora stacks,
// four-seat score panels, name plate) in step with the match state. g_hud holds the sprites, the
// plate textures, the layout row in use and the panel order. para_draw_init picks the layout row
// and creates the sprites, para_draw_set refills them from ru3_sys_cur, and para_draw_end frees
// them. The score panels run apart from that: v4_ten_sort settles the order, then v4_ten_draw
// paints it. The rname plate creates its sprites and textures on demand and gives them back in
// rname_draw_off.
hud_state g_hud;

namespace {

// The arguments come in another order than the fields: size and priority precede the source
// position and cell steps, so that plain rows can leave the last four at 0.
constexpr lay_rec R(int x, int y, int w, int h, int p, int u = 0, int v = 0, int du = 0, int dv = 0)
{
    return {x, y, u, v, w, h, du, dv, p};
}
// Callers address the records by position, so both layouts must keep one order: 0 dora, 1-4 and
// 5-8 the two counters (stick, times sign, units, tens), 9 wind, 11-14 tiles left (ground, name,
// units, tens).
constexpr lay_rec hud_rows[2][15] = {
    {R(12, 504, 0, 0, 21), R(165, 630, 32, 8, 29, 0, 16), R(197, 630, 8, 8, 29, 80, 0), R(213, 622, 8, 16, 29, 0, 0, 8, 0),
     R(205, 622, 8, 16, 29, 0, 0, 8, 0), R(165, 650, 32, 8, 29, 0, 24), R(197, 650, 8, 8, 29, 80, 0),
     R(213, 642, 8, 16, 29, 0, 0, 8, 0), R(205, 642, 8, 16, 29, 0, 0, 8, 0), R(20, 615, 128, 72, 24, 0, 0, 0, 72),
     R(20, 615, 0, 0, 25), R(1088, 653, 56, 56, 26), R(1104, 659, 48, 48, 27), R(1120, 677, 10, 16, 27, 0, 0, 0, 16),
     R(1104, 677, 10, 16, 27, 0, 0, 0, 16)},
    {R(520, 380, 0, 0, 21), R(684, 444, 32, 8, 29, 0, 16), R(716, 444, 8, 8, 29, 80, 0), R(732, 436, 8, 16, 29, 0, 0, 8, 0),
     R(724, 436, 8, 16, 29, 0, 0, 8, 0), R(684, 460, 32, 8, 29, 0, 24), R(716, 460, 8, 8, 29, 80, 0),
     R(732, 452, 8, 16, 29, 0, 0, 8, 0), R(724, 452, 8, 16, 29, 0, 0, 8, 0), R(520, 302, 64, 64, 24, 0, 0, 64, 0),
     R(520, 302, 0, 0, 25), R(680, 380, 56, 56, 26), R(696, 388, 48, 48, 27), R(712, 412, 10, 16, 27, 0, 0, 0, 16),
     R(696, 412, 10, 16, 27, 0, 0, 0, 16)},
};

void hide(spr_entry* s)
{
    if (s)
        s->visible = 0;
}

// Taken by reference so that the slot itself becomes null, which the drawing code reads as no
// sprite.
void sprite_free(spr_entry*& s)
{
    spr_clear(s);
    s = nullptr;
}

// The layout row and the match state are dereferenced without further tests once this holds.
bool live() { return g_mj_table_live && g_hud.built && g_hud.lay && ru3_sys_cur; }

void put(spr_entry* s, int tex, int rec, int n)
{
    if (g_hud.lay)
        lay_rec_put(s, g_table_tex[tex], g_hud.lay[rec], n);
}

// A counter: stick picture, times sign, units, tens (tens hidden below 10).
void counter_put(spr_entry* const* s, int tex, int rec, int value)
{
    put(s[0], tex, rec, 0);
    put(s[1], tex, rec + 1, 0);
    int tens = 0, units = 0;
    hud_two_digits(value, tens, units);
    put(s[2], tex, rec + 2, units);
    if (value < 10)
        hide(s[3]);
    else
        put(s[3], tex, rec + 3, tens);
}

// The actor count is not trusted to stay within the array, so both bounds are tested.
const mjgamechr* actor_at(int i) { return i >= 0 && i < g_mjgamechr_cnt && i < MJGAMECHR_MAX ? g_mjgamechr[i] : nullptr; }

// A missing actor or seat counts as 0 points, so ranking still works with empty places.
int points_of(int i)
{
    const mjgamechr* a = actor_at(i);
    return a && a->seat ? a->seat->ten : 0;
}

}  // namespace

// Layouts are numbered from 1, the rows from 0; other layouts have no row.
const lay_rec* hud_lay_get(int layout)
{
    return layout == 1 ? hud_rows[0] : layout == 2 ? hud_rows[1] : nullptr;
}

// Clamps to 0..99 first: -3 gives 0 and 0, 42 gives 4 and 2, 120 gives 9 and 9.
void hud_two_digits(int value, int& tens, int& units)
{
    if (value < 0)
        value = 0;
    if (value > 99)
        value = 99;
    tens = value / 10;
    units = value % 10;
}

// Drops the pointers without freeing anything, so para_draw_end must come first if sprites exist.
// The order must stay a permutation of 0..3; left at zero, all four panels would show actor 0.
void hud_reset()
{
    std::memset(&g_hud, 0, sizeof g_hud);
    for (int i = 0; i < 4; ++i)
        g_hud.order[i] = i;
}

// An unknown layout returns before the old display is touched. Otherwise the old sprites are freed
// first, so a second call rebuilds without losing any.
void para_draw_init()
{
    if (g_table_layout != 1 && g_table_layout != 2)
        return;
    para_draw_end();
    // Must follow para_draw_end, which sets the row to null.
    g_hud.lay = hud_lay_get(g_table_layout);
    for (auto& st : g_hud.dora)
        for (spr_entry*& s : st)
            s = spr_new();
    for (spr_entry*& s : g_hud.counter)
        s = spr_new();
    g_hud.wind = spr_new();
    for (spr_entry*& s : g_hud.nokori)
        s = spr_new();
    if (g_table_layout == 2)
        for (auto& p : g_hud.panel)
            for (spr_entry*& s : p)
                s = spr_new();
    mati_draw_init();
    for (int i = 0; i < 4; ++i)
        g_hud.order[i] = i;
    g_hud.built = 1;
}

// Frees the panels whatever the current layout is, since g_table_layout may have changed after
// they were made. The name plate goes too, with its textures.
void para_draw_end()
{
    for (auto& st : g_hud.dora)
        for (spr_entry*& s : st)
            sprite_free(s);
    for (spr_entry*& s : g_hud.counter)
        sprite_free(s);
    sprite_free(g_hud.wind);
    for (spr_entry*& s : g_hud.nokori)
        sprite_free(s);
    for (auto& p : g_hud.panel)
        for (spr_entry*& s : p)
            sprite_free(s);
    mati_draw_end();
    rname_draw_off();
    g_hud.built = 0;
    g_hud.lay = nullptr;
}

// Overwrites the pointers without freeing; para_draw_init has already run mati_draw_end through
// para_draw_end.
void mati_draw_init()
{
    for (spr_entry*& s : g_hud.mati_frame)
        s = spr_new();
    for (spr_entry*& s : g_hud.mati)
        s = spr_new();
    g_hud.mati_count[0] = g_hud.mati_count[1] = 0;
}

void mati_draw_end()
{
    for (spr_entry*& s : g_hud.mati_frame)
        sprite_free(s);
    for (spr_entry*& s : g_hud.mati)
        sprite_free(s);
}

// Repeats the whole placement from the match state on each call, so nothing needs to track what
// changed.
void para_draw_set()
{
    if (!live())
        return;
    const ru3_sys& t = *ru3_sys_cur;
    const int turn_seat = t.turn & 3;
    if (g_table_layout == 2) {
        if (spr_entry* col = g_table_bg_sprite(TT_BG_NAKA)) {
            // The column picture holds four strips side by side, 250 wide, one per seat: seat 2
            // starts at u 500.
            spr_set(col, g_table_tex[TT_BG_NAKA], 1030, 0, 250 * turn_seat, 0, 250, 720, 3);
            col->visible = g_table_tex[TT_BG_NAKA] != nullptr;
        }
        for (int i = 0; i < g_mjgamechr_cnt && i < MJGAMECHR_MAX; ++i) {
            table_blk* b = table_blk_of(g_mjgamechr[i]);
            if (!b || !b->stand)
                continue;
            // Size 0 is a placeholder until spr_tex_fit. Every actor's stand is placed, but it
            // shows only when its seat has the turn.
            spr_set(b->stand, b->stand_tex, 1030, 0, 0, 0, 0, 0, 4);
            spr_tex_fit(b->stand);
            const seat_rec* seat = g_mjgamechr[i]->seat;
            b->stand->visible = b->stand_tex && seat && seat->seat_id == turn_seat;
        }
    } else if (table_blk* b = table_blk_of(actor_at(1)); b && b->stand) {
        spr_set(b->stand, b->stand_tex, 0, 0, 0, 0, 1024, 512, 7);
        b->stand->visible = b->stand_tex != nullptr;
    }
    counter_put(g_hud.counter, TT_BOW, 1, t.riti_bou);
    counter_put(g_hud.counter + 4, TT_BOW, 5, t.honba);
    put(g_hud.wind, TT_BA_BG, 9, t.bakaze & 3);
    // The four-seat picture has one 224 x 64 row for each pair of dealer and round wind, so the
    // source set by the layout record is replaced. Dealer 2 in round wind 1 gives row 2 + 4 = 6, v
    // 384.
    if (g_table_layout == 2 && g_hud.wind) {
        g_hud.wind->u = 0;
        g_hud.wind->v = 64 * ((t.oya_no & 3) + 4 * (t.bakaze & 3));
        g_hud.wind->w = g_hud.wind->uw = 224;
        g_hud.wind->h = g_hud.wind->vh = 64;
    }
    put(g_hud.nokori[0], TT_NOKORI_BG, 11, 0);
    put(g_hud.nokori[1], TT_NOKORI_NAME, 12, 0);
    // A switched-off count shows 0. The flag is therefore tested again below, or that 0 would pass
    // for a nearly empty wall and start the plate load.
    const int left = g_hud.nokori_on ? t.tumo_max - t.tumo_cnt : 0;
    // The wall's last tiles: a drawn hand's plate may be shown any moment.
    if (g_hud.nokori_on && left <= 2)
        rname_ahead();
    int tens = 0, units = 0;
    hud_two_digits(left, tens, units);
    put(g_hud.nokori[2], TT_NOKORI_KAZ, 13, units);
    if (left < 10)
        hide(g_hud.nokori[3]);
    else
        put(g_hud.nokori[3], TT_NOKORI_KAZ, 14, tens);
    if (g_hud.dora_on)
        dora_draw();
}

// The state's hide flag wins over the stacks, and sprites from an earlier draw have to be hidden
// explicitly.
void dora_draw()
{
    if (!live())
        return;
    if (ru3_sys_cur->dora_hide) {
        dora_hide();
        return;
    }
    for (int k = 0; k < HUD_DORA_STACKS; ++k)
        dora_stack_draw(k);
}

void dora_hide()
{
    for (auto& st : g_hud.dora)
        for (spr_entry* s : st)
            hide(s);
}

// Draws stack k as three tile cells placed one below the other, each by the height of the one
// before.
void dora_stack_draw(int k)
{
    if (k < 0 || k >= HUD_DORA_STACKS || !g_hud.lay || !ru3_sys_cur)
        return;
    spr_entry* const* s = g_hud.dora[k];
    for (int i = 0; i < 3; ++i)
        hide(s[i]);
    const hai_atlas& set = *hai_atlas_get(ATLAS_F);
    const ru3_sys& t = *ru3_sys_cur;
    const lay_rec& r = g_hud.lay[0];
    const int x = r.x + k * cell_w(set, 35);
    const int p = r.priority;
    // The remainder of a negative number is negative in C++, so 136 is added and reduced again: -3
    // becomes 133.
    const int dead = ((t.dead_pos % 136) + 136) % 136;
    // Stacks lie two wall tiles apart and wrap at the wall's end: dead 130 with k 4 reads tile 2.
    // The tile after it, read next, is the one beneath.
    const int ind = hai_cell_tbl[t.yama[(dead + 136 + 2 * k) % 136].hai];
    const int under = hai_cell_tbl[t.yama[(dead + 137 + 2 * k) % 136].hai];
    // 0 is a stack not yet turned, 1 has its indicator open, 2 also shows the tile beneath.
    const int state = k >= t.dora_cnt ? 0 : t.ura_open[k] ? 2 : 1;
    // Rows go by state, from top to bottom. -1 stands for the indicator and -2 for the tile
    // beneath; other values are atlas cells used as they are.
    static constexpr int cells[3][3] = {{0, 36, 36}, {-1, 35, 36}, {-1, -2, 35}};
    // With the tile beneath open the whole stack starts 10 dots higher.
    int y = state == 2 ? r.y - 10 : r.y;
    for (int i = 0; i < 3; ++i) {
        const int c = cells[state][i] == -1 ? ind : cells[state][i] == -2 ? under : cells[state][i];
        tile_put(s[i], set, c, x, y, p);
        y += cell_h(set, c);
    }
}

void auto_tumo_draw(mjgamechr* a)
{
    table_blk* b = table_blk_of(a);
    if (!b || !b->auto_draw)
        return;
    // Hidden before the tests, so each early return below leaves the button off. It shows for the
    // near seat once riichi is declared or requested, while the table is not busy.
    hide(b->auto_draw);
    if (g_mj.busy || !a->seat || b->pos != 0)
        return;
    if (!a->seat->riti && !a->seat->riti_req)
        return;
    const int x = b->layout == 1 ? 1022 : 913;
    const int y = b->layout == 1 ? 616 : 636;
    // cells: off, off hovered, on, on hovered
    const int c = (a->sw.auto_toggle ? 2 : 0) + (a->sw.auto_hover ? 1 : 0);
    // Cells are 32 apart though 24 wide: switched on and hovered is cell 3, u 96.
    spr_set(b->auto_draw, g_table_tex[TT_AUTO_TUMO], x, y, 32 * c, 0, 24, 82, 24);
    b->auto_draw->visible = b->auto_draw->tex != nullptr;
}

constexpr const char* kRnameFrameLabel = "CID_MA_RWAKU";
constexpr const char* kRnameCellLabel = "CID_MA_RNAME";

// Asks early for the textures rname_load will want, skipping those already held.
void rname_ahead()
{
    if (!g_hud.plate_frame_tex)
        tex_ahead(kRnameFrameLabel);
    if (!g_hud.plate_cell_tex)
        tex_ahead(kRnameCellLabel);
}

// Held textures are kept, so repeated plates load nothing. A picture put in the frame's place by
// rname_pic_on also counts as held; rname_draw_off must run before the normal frame can return.
void rname_load()
{
    if (!g_hud.plate_frame_tex)
        g_hud.plate_frame_tex = tex_load(kRnameFrameLabel);
    if (!g_hud.plate_cell_tex)
        g_hud.plate_cell_tex = tex_load(kRnameCellLabel);
}

// A negative n leaves any plate on screen as it was.
void rname_draw_on(int n)
{
    if (n < 0)
        return;
    rname_load();
    spr_clear(g_hud.plate_frame);
    spr_clear(g_hud.plate_cell);
    g_hud.plate_frame = spr_new();
    g_hud.plate_cell = spr_new();
    if (g_hud.plate_frame) {
        spr_set(g_hud.plate_frame, g_hud.plate_frame_tex, RNAME_X, RNAME_Y, 0, 0, RNAME_FRAME_W, RNAME_FRAME_H, 104);
        g_hud.plate_frame->visible = 1;
    }
    if (g_hud.plate_cell) {
        // Names run down the sheet, 14 to a column: n 30 is column 2, row 2.
        spr_set(g_hud.plate_cell, g_hud.plate_cell_tex, RNAME_X + RNAME_CELL_IN, RNAME_Y + RNAME_CELL_IN,
                RNAME_CELL_W * (n / 14), RNAME_CELL_H * (n % 14), RNAME_CELL_W, RNAME_CELL_H, 105);
        g_hud.plate_cell->visible = 1;
    }
}

// Shows a whole picture at the screen's origin, using the frame's sprite and texture slots. The
// name cell is left untouched.
void rname_pic_on(const char* label)
{
    if (g_hud.plate_frame_tex)
        tex_free(g_hud.plate_frame_tex);
    g_hud.plate_frame_tex = label ? tex_load(label) : nullptr;
    const tex_slot* t = g_hud.plate_frame_tex;
    // The picture's own size is preferred, as the texture may be larger; a missing picture gives
    // 0.
    const int w = t ? (t->pic_w > 0 ? t->pic_w : int(t->width)) : 0;
    const int h = t ? (t->pic_h > 0 ? t->pic_h : int(t->height)) : 0;
    sprite_free(g_hud.plate_frame);
    g_hud.plate_frame = spr_new();
    if (g_hud.plate_frame) {
        spr_set(g_hud.plate_frame, g_hud.plate_frame_tex, 0, 0, 0, 0, w, h, 104);
        g_hud.plate_frame->visible = 1;
    }
}

// The masks keep any position inside its table: pos 1 gives (657, 309) with four seats and (457,
// 109) with two.
void rname_seat_place(int layout, int pos, int& x, int& y)
{
    static constexpr int place2[2][2] = {{457, 509}, {457, 109}};
    static constexpr int place4[4][2] = {{457, 509}, {657, 309}, {457, 109}, {257, 309}};
    const int* at = layout == 2 ? place4[pos & 3] : place2[pos & 1];
    x = at[0];
    y = at[1];
}

// Sprites go before the textures they point to.
void rname_draw_off()
{
    sprite_free(g_hud.plate_frame);
    sprite_free(g_hud.plate_cell);
    if (g_hud.plate_frame_tex)
        tex_free(g_hud.plate_frame_tex);
    if (g_hud.plate_cell_tex)
        tex_free(g_hud.plate_cell_tex);
    g_hud.plate_frame_tex = g_hud.plate_cell_tex = nullptr;
}

// k is a place in g_hud.order, not an actor index. Scores 300, 250, 250, 200 rank 0, 1, 1, 2.
int v4_ten_rank(int k)
{
    if (k < 0 || k > 3)
        return 3;
    const int mine = points_of(g_hud.order[k]);
    // Dense: the number of distinct higher scores.
    int higher[4];
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        const int p = points_of(g_hud.order[i]);
        if (p <= mine)
            continue;
        bool seen = false;
        for (int j = 0; j < n; ++j)
            seen = seen || higher[j] == p;
        if (!seen)
            higher[n++] = p;
    }
    return n > 3 ? 3 : n;
}

void v4_ten_sort()
{
    if (g_table_layout != 2 || !g_mj_table_live)
        return;
    // v4_ten_rank reads through the order, so it is reset to make rank[i] the rank of actor i.
    for (int i = 0; i < 4; ++i)
        g_hud.order[i] = i;
    int rank[4];
    for (int i = 0; i < 4; ++i)
        rank[i] = v4_ten_rank(i);
    int out[4];
    int n = 0;
    bool placed[4] = {};
    // Taking actors by rising index within a rank keeps tied players in a steady order.
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < 4; ++i)
            if (rank[i] == r && !placed[i]) {
                out[n++] = i;
                placed[i] = true;
            }
    for (int i = 0; i < 4; ++i)
        if (!placed[i])
            out[n++] = i;
    std::memcpy(g_hud.order, out, sizeof out);
}

void v4_ten_draw()
{
    if (g_table_layout != 2 || !g_mj_table_live || !g_hud.built)
        return;
    // Starts at 0, so when all scores are negative the gaps are measured from 0 and even the
    // leader shows one.
    int top = 0;
    for (int i = 0; i < 4; ++i)
        top = points_of(i) > top ? points_of(i) : top;
    for (int r = 0; r < 4; ++r) {
        spr_entry* const* s = g_hud.panel[r];
        for (int i = 0; i < HUD_PANEL_SPRITES; ++i)
            hide(s[i]);
        const int a = g_hud.order[r];
        const mjgamechr* actor = actor_at(a);
        const int Y = 44 + 168 * r;
        // Sprites are handed out in call order, so what a given sprite shows varies with the
        // actor. When the row runs out, show returns null.
        int k = 0;
        auto show = [&](tex_slot* tex, int x, int y, int u, int v, int w, int h, int p) -> spr_entry* {
            spr_entry* sp = k < HUD_PANEL_SPRITES ? s[k++] : nullptr;
            if (!sp)
                return nullptr;
            spr_set(sp, tex, x, y, u, v, w, h, p);
            sp->visible = tex != nullptr;
            return sp;
        };
        show(g_table_tex[TT_V4_TEN_BG + (a & 3)], 13, Y, 0, 0, 224, 160, 30);
        if (const table_blk* b = table_blk_of(actor); b && b->face_ex_tex) {
            spr_entry* f = show(b->face_ex_tex, 13, Y, 0, 0, 0, 0, 31);
            spr_tex_fit(f);
        }
        // Ids from 128 up use a second name column whose row 0 is id 180.
        const int c = actor && actor->team ? actor->team->name_chr_id : 0;
        if (c >= 128)
            show(g_table_tex[TT_CHR_NAME], 73, Y + 4, 768, 24 * (c - 180), 168, 23, 31);
        else
            show(g_table_tex[TT_CHR_NAME], 73, Y + 4, 256, 24 * c, 168, 23, 31);
        show(g_table_tex[TT_V4_TEN_KAZ], 167, Y + 50, 64, 64 * v4_ten_rank(r), 63, 58, 31);
        const int P = points_of(a);
        const bool neg = P < 0;
        auto tint = [&](spr_entry* sp) {
            if (sp && neg) {
                sp->colour.r = 0;
                sp->colour.g = 0;
                sp->colour.b = 255;
            }
        };
        tint(show(g_table_tex[TT_V4_TEN_KAZ], 213, Y + 120, 32, 220, 18, 18, 31));
        // 0 points show one digit "0".
        long long v = neg ? -static_cast<long long>(P) : P;
        int x = 197;
        // Digits go from the units leftwards. Stopping 8 sprites short leaves room for the sign,
        // the gap's label and end glyph, four gap digits and the gap's own sign.
        do {
            tint(show(g_table_tex[TT_V4_TEN_KAZ], x, Y + 120, 32, 20 * int(v % 10), 18, 18, 31));
            v /= 10;
            x -= 16;
        } while (v > 0 && k < HUD_PANEL_SPRITES - 8);
        if (neg)
            tint(show(g_table_tex[TT_V4_TEN_KAZ], x, Y + 120, 32, 200, 18, 18, 31));
        if (P < top) {
            show(g_table_tex[TT_V4_TEN_KAZ], 21, Y + 140, 128, 0, 96, 20, 31);
            show(g_table_tex[TT_V4_TEN_KAZ], 213, Y + 140, 0, 220, 16, 16, 31);
            // Widened before subtracting, since a high top less a negative score could overflow
            // int. Top 320 against 250 gives 70: 0 at x 199, 7 at 185, sign at 171.
            long long d = static_cast<long long>(top) - P;
            int dx = 199;
            do {
                show(g_table_tex[TT_V4_TEN_KAZ], dx, Y + 140, 0, 20 * int(d % 10), 16, 16, 31);
                d /= 10;
                dx -= 14;
            } while (d > 0 && k < HUD_PANEL_SPRITES - 1);
            show(g_table_tex[TT_V4_TEN_KAZ], dx, Y + 140, 0, 200, 16, 16, 31);
        }
    }
}
