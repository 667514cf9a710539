// The seats' status panels (see chr_para.h).
#include "table/chr_para.h"

#include "app/rend.h"
#include "app/spr.h"
#include "mahjong/ru3_sys.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "table/hud.h"
#include "table/table_blk.h"
#include "table/table_services.h"

namespace {

void hide(spr_entry* s)
{
    if (s)
        s->visible = 0;
}

void turn(spr_entry* s, int r)
{
    if (s)
        s->angle = r;
}

}  // namespace

void chr_para_draw(mjgamechr* a)
{
    table_blk* pb = table_blk_of(a);
    if (!pb || !a->seat || !pb->lay || !ru3_sys_cur)
        return;
    table_blk& b = *pb;
    const seat_rec& seat = *a->seat;
    const lay_rec* rec = b.lay->rec;
    const int P = b.pos;
    const bool four = b.layout == 2;
    ++g_hud.panel_redraw;
    for (spr_entry* s : b.point_digit)
        hide(s);
    for (spr_entry* s : b.gauge_digit)
        hide(s);
    for (spr_entry* s : b.charge)
        hide(s);

    // The team's status list, written by its text callback.
    if (!four && b.status && b.status_target) {
        b.status_target->dirty = 1;
        spr_set(b.status, b.status_target->slot, P == 0 ? 1024 : 0, 0, 0, 0, 256, 256, 17);
        b.status->visible = b.status_target->slot != nullptr;
    }

    // Panel, rotated at the four-seat table.
    static constexpr int rot[4] = {0, 49152, 32768, 16384};
    static constexpr int move[4][2] = {{0, 0}, {-64, -48}, {-112, 16}, {-48, 64}};
    const int R = four ? rot[P & 3] : 0;
    hide(b.panel);
    hide(b.turn_frame);
    if (four && b.panel) {
        lay_rec_put(b.panel, g_table_tex[TT_PANEL_BG + P], rec[LAY_PANEL], 0);
        b.panel->x += move[P & 3][0];
        b.panel->y += move[P & 3][1];
        turn(b.panel, R);
    }
    const bool at_turn = (ru3_sys_cur->turn & 3) == seat.seat_id;
    if (four) {
        lay_rec_put(b.face, b.face_tex, rec[LAY_FACE], 0);
        if (b.face) {
            b.face->w = b.face->uw = 144;
            b.face->h = b.face->vh = 96;
        }
        turn(b.face, R);
        lay_rec_put(b.seat_frame, g_table_tex[TT_SEAT_FRAME], rec[LAY_SEAT_FRAME], P);
        turn(b.seat_frame, R);
        if (at_turn && b.turn_frame) {
            lay_rec_put(b.turn_frame, g_table_tex[TT_SEAT_FRAME], rec[LAY_SEAT_FRAME], P);
            b.turn_frame->u = 0;
            b.turn_frame->v = 800;
            b.turn_frame->priority = rec[LAY_SEAT_FRAME].priority + 1;
            turn(b.turn_frame, R);
        }
        const int c = a->team ? a->team->name_chr_id : 0;
        lay_rec_put(b.name_plate, g_table_tex[TT_CHR_NAME], rec[LAY_NAME], 0);
        if (b.name_plate) {
            b.name_plate->u = c >= 128 ? 512 : 0;
            b.name_plate->v = c >= 128 ? 20 * (c - 180) : 20 * c;
            b.name_plate->w = b.name_plate->uw = 160;
            b.name_plate->h = b.name_plate->vh = 20;
            turn(b.name_plate, R);
            if (at_turn) {
                b.name_plate->colour.r = 0;
                b.name_plate->colour.g = 255;
                b.name_plate->colour.b = 255;
            }
        }
    }
    lay_rec_put(b.dealer_mark, g_table_tex[TT_OYAKO], rec[LAY_DEALER], seat.oya ? 1 : 0);
    turn(b.dealer_mark, R);
    lay_rec_put(b.wind_mark, g_table_tex[TT_MUKI], rec[LAY_WIND], seat.ba & 3);
    turn(b.wind_mark, R);
    if (seat.riti) {
        lay_rec_put(b.riichi_stick, g_table_tex[TT_RITI], rec[LAY_RIICHI], 0);
        turn(b.riichi_stick, R);
    } else {
        hide(b.riichi_stick);
    }
    if (four)
        return;

    // Points: the sign, the digits from the lowest, a minus left of them. A
    // score past seven digits shows 9,999,999 (the eight sprites are full).
    long long v = seat.ten;
    const int N = v < 0 ? 1 : 0;
    if (v < 0)
        v = -v;
    if (v > PARA_POINTS_MAX)
        v = PARA_POINTS_MAX;
    lay_rec_put(b.point_sign, g_table_tex[TT_TEN], rec[LAY_POINT_SIGN], 0);
    if (b.point_sign)
        b.point_sign->u += 24 * N;
    const lay_rec& d = rec[LAY_POINT_DIGIT];
    int k = 0;
    do {
        spr_entry* s = b.point_digit[k];
        lay_rec_put(s, g_table_tex[TT_TEN], d, int(v % 10));
        if (s) {
            s->x = d.x - 16 * k;
            s->u += 24 * N;
        }
        v /= 10;
        ++k;
    } while (v > 0 && k < TABLE_POINT_DIGITS);
    if (N && k < TABLE_POINT_DIGITS) {
        spr_entry* s = b.point_digit[k];
        lay_rec_put(s, g_table_tex[TT_TEN], d, 10);
        if (s) {
            s->x = d.x - 16 * k;
            s->u += 24;
        }
    }

    // Team gauge.
    int G = a->team ? a->team->gauge : 0;
    G = G < 0 ? 0 : G > 99 ? 99 : G;
    const int ox = P == 0 ? -130 : 94, oy = -8;
    int X = G > 9 ? 16 : 8;
    int i = 0;
    do {
        X -= 16;
        spr_entry* s = b.gauge_digit[i];
        lay_rec_put(s, g_table_tex[TT_TEN], d, G % 10);
        if (s) {
            s->x = d.x + ox + X;
            s->y = d.y + oy;
        }
        G /= 10;
        ++i;
    } while (G > 0 && i < 2);

    for (int m = 0; m < b.member_cnt; ++m)
        member_panel_draw(a, m);
}

void chr_para_draw_all()
{
    for (int i = 0; i < g_mjgamechr_cnt && i < MJGAMECHR_MAX; ++i)
        chr_para_draw(g_mjgamechr[i]);
}

void member_panel_draw(mjgamechr* a, int k)
{
    table_blk* pb = table_blk_of(a);
    if (!pb || !a->team || k < 0 || k >= pb->member_cnt || !pb->lay)
        return;
    table_blk& b = *pb;
    member_blk& m = b.member[k];
    const btl_member& who = a->team->member[k];
    const int P = b.pos;
    for (spr_entry* s : m.icon)
        hide(s);
    const lay_rec& r4 = b.lay->rec[LAY_PANEL];
    const int X0 = r4.x - (P == 0 ? 19 : 23);
    const int Y0 = r4.y + 174 + 85 * k;
    const int Y1 = Y0 + 4;
    if (m.text && m.target) {
        m.target->dirty = 1;
        spr_set(m.text, m.target->slot, X0, Y0, 0, 0, 512, 128, r4.priority + 4);
        m.text->visible = m.target->slot != nullptr;
    }
    if (m.window) {
        spr_set(m.window, g_table_tex[TT_CHR_WIN], X0, Y1, 0, P == 0 ? 0 : 80, 320, 72, 10);
        m.window->visible = m.window->tex != nullptr;
    }
    if (m.picture) {
        const int py = P == 1 && who.chr_id >= 220 && who.chr_id <= 229 ? Y1 - 56 : Y1 - 38;
        spr_set(m.picture, m.picture_tex, P == 0 ? X0 - 32 : X0 + 146, py, 0, 0, 0, 0, 11);
        spr_tex_fit(m.picture);
        m.picture->visible = m.picture_tex != nullptr;
    }
    if (m.tag) {
        const int u = P == 0 && who.chr_id == 40 ? 288 : 96 * k;
        spr_set(m.tag, g_table_tex[TT_PARTS], P == 0 ? X0 + 200 : X0 + 31, Y1 + 5, u, P == 0 ? 320 : 384, 72, 62, 12);
        m.tag->visible = m.tag->tex != nullptr;
    }
}
