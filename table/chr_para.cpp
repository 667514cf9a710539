// The seats' status panels (see chr_para.h).
#include "table/chr_para.h"

#include <cstring>

#include "app/rend.h"
#include "app/spr.h"
#include "flow/para2.h"
#include "flow/save.h"
#include "mahjong/ru3_sys.h"
#include "match/mj_main.h"
#include "match/mjgamechr.h"
#include "match/ser_lookup.h"
#include "match/team_rec.h"
#include "skills/schk.h"
#include "table/hud.h"
#include "table/table_blk.h"
#include "table/table_services.h"

namespace {

// Refreshes the seats' status panels by moving, recutting and showing sprites that the table block
// already holds; it creates and frees none. chr_para_draw sets one actor's panel: shared marks
// first, then, at the two-seat table alone, points, gauge, guard pips and charge log, with
// member_panel_draw called per member. Members draw from a fixed pool of icon sprites through
// icon_take, so drawing order decides who goes without when it runs out. Elements of varying
// number are hidden first and shown again as needed, and text is redrawn by marking its target
// dirty.
void hide(spr_entry* s)
{
    if (s)
        s->visible = 0;
}

// Places a sprite on a cell of a texture, white; shown when the texture is.
void put(spr_entry* s, tex_slot* tex, int x, int y, int u, int v, int w, int h, int priority)
{
    // A null sprite is accepted, which lets callers pass icon_take's answer straight in once the
    // pool is empty.
    if (!s)
        return;
    spr_set(s, tex, x, y, u, v, w, h, priority);
    // Put back to white because the icon sprites are handed out anew on each draw, and one that
    // was greyed for an unusable skill may now be a digit.
    s->colour = spr_rgba{255, 255, 255, 255};
    s->visible = tex != nullptr;
}

// Hands out a member panel's icon sprites in order; past the last one the
// element is not drawn.
struct icon_take {
    // Held by reference, while the used count belongs to this object. Passing the object by value
    // would hand the same sprites out twice.
    member_blk& m;
    int used = 0;
    spr_entry* next() { return used < MEMBER_ICON_SPRITES ? m.icon[used++] : nullptr; }
};

// Two-digit counters (turns stopped, turns drained) show 99 from 100 up.
int counter_shown(int32_t v) { return v < 0 ? 0 : v > 99 ? 99 : v; }

void turn(spr_entry* s, int r)
{
    if (s)
        s->angle = r;
}

}  // namespace

void chr_para_draw(mjgamechr* a)
{
    // Without a block, seat, layout or running game nothing is touched, so the sprites stay as the
    // last draw left them.
    table_blk* pb = table_blk_of(a);
    if (!pb || !a->seat || !pb->lay || !ru3_sys_cur)
        return;
    table_blk& b = *pb;
    const seat_rec& seat = *a->seat;
    const lay_rec* rec = b.lay->rec;
    const int P = b.pos;
    const bool four = b.layout == 2;
    // the match redraws the four-seat score panels at the end of its frame
    ++g_mj.panel_refresh;
    // The number of digits changes between draws: without this, a score falling from 10000 to 9000
    // would keep its old fifth digit.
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
    // Offsets in pixels that go with the turn of each position, added to the place lay_rec_put has
    // just set.
    static constexpr int move[4][2] = {{0, 0}, {-64, -48}, {-112, 16}, {-48, 64}};
    const int R = four ? rot[P & 3] : 0;
    hide(b.panel);
    hide(b.turn_frame);
    if (four && b.panel) {
        // The four panel backgrounds follow one another in the texture list, so the position is
        // added to the first.
        lay_rec_put(b.panel, g_table_tex[TT_PANEL_BG + P], rec[LAY_PANEL], 0);
        b.panel->x += move[P & 3][0];
        b.panel->y += move[P & 3][1];
        turn(b.panel, R);
    }
    // The low two bits of the turn counter name the seat whose turn it is.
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
            // Placed exactly like the seat frame, then switched to another part of the same
            // texture and raised one priority so it lies over it.
            lay_rec_put(b.turn_frame, g_table_tex[TT_SEAT_FRAME], rec[LAY_SEAT_FRAME], P);
            b.turn_frame->u = 0;
            b.turn_frame->v = 800;
            b.turn_frame->priority = rec[LAY_SEAT_FRAME].priority + 1;
            turn(b.turn_frame, R);
        }
        const int c = a->team ? a->team->name_chr_id : 0;
        lay_rec_put(b.name_plate, g_table_tex[TT_CHR_NAME], rec[LAY_NAME], 0);
        if (b.name_plate) {
            // Names are 20 pixels high in two columns: character 12 is at (0, 240), character 185
            // at (512, 100). Without a team, number 0 picks the first cell.
            b.name_plate->u = c >= 128 ? 512 : 0;
            b.name_plate->v = c >= 128 ? 20 * (c - 180) : 20 * c;
            b.name_plate->w = b.name_plate->uw = 160;
            b.name_plate->h = b.name_plate->vh = 20;
            turn(b.name_plate, R);
            // The seat whose turn it is gets its name tinted by taking out the red.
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
        // The stick is not among the sprites hidden at the top, so it must be hidden here once the
        // seat's riichi is over.
        hide(b.riichi_stick);
    }
    // What follows belongs to the two-seat table, and the four-seat panels take no members, gauge
    // or log from here.
    if (four)
        return;

    // Points: the sign, the digits from the lowest, a minus left of them. A
    // score past seven digits shows 9,999,999 (the eight sprites are full).
    long long v = seat.ten;
    // N selects the cells for a negative score, which lie 24 pixels to the right. The value is
    // held in a long long so that turning even the lowest 32-bit score positive cannot overflow.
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
    // Runs at least once, so a score of 0 shows one digit. For -1300 the digits 0, 0, 3, 1 stand
    // at d.x, then 16, 32 and 48 pixels left of it, and the minus follows at 64.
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
    // The minus needs a sprite of its own, so it is drawn if the digits left one free.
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
    para_gauge_place g{};
    para_gauge_at(P, g);
    // Two digits fill two steps and a single one is centred between them. With a step of 16, 45
    // puts the 5 at g.x + 16 and the 4 at g.x, while 5 alone stands at g.x + 8.
    int X = G > 9 ? g.step : g.step / 2;
    int i = 0;
    do {
        X -= g.step;
        spr_entry* s = b.gauge_digit[i];
        lay_rec_put(s, g_table_tex[TT_TEN], d, G % 10);
        if (s) {
            s->x = g.x + g.step + X;
            s->y = g.y;
        }
        G /= 10;
        ++i;
    } while (G > 0 && i < 2);

    for (int m = 0; m < b.member_cnt; ++m)
        member_panel_draw(a, m);

    // The far seat's payment-guard pips: the used ones last.
    if (P == 1 && a->team && a->team->grd_cnt_on) {
        for (spr_entry* s : b.pip)
            hide(s);
        const int used = a->team->grd_cnt;
        for (int i = 0; i < TABLE_PIPS; ++i)
            put(b.pip[i], g_table_tex[TT_PARTS], 16 + 16 * i, 4, i < TABLE_PIPS - used ? 80 : 64, 256, 16, 16, 33);
    }

    // The near seat's charge log, oldest first, and the frame under the
    // automatic-draw button.
    if (P == 0 && a->team) {
        const mjbtlteam& t = *a->team;
        // The log shows five cards at most. Card i uses sprites 2 * i for its frame and 2 * i + 1
        // for its face, and the last sprite of the array is the button's frame.
        const int n = t.tnp_log_cnt < 0 ? 0 : t.tnp_log_cnt > 5 ? 5 : t.tnp_log_cnt;
        for (int i = 0; i < n; ++i) {
            const int c = t.tnp_log[i].chr_id;
            const int kind = t.tnp_log[i].kind;
            put(b.charge[2 * i], g_table_tex[TT_PARTS], 1038 + 48 * i, 514, (kind + 5) * 64, 216, 45, 72, 33);
            int u = 0, v = 0;
            // A character without a face cell leaves the frame empty, since the face sprite was
            // hidden at the start.
            if (para_card_face_cell(c, u, v))
                put(b.charge[2 * i + 1], g_table_tex[TT_CARD_SD], 1040 + 48 * i, 519, u, v, 41, 61, 34);
        }
        put(b.charge[TABLE_CHARGE_SPRITES - 1], g_table_tex[TT_PARTS], 1164, 612, 384, 288, 100, 100, 33);
    }
}

// Finds a small card face in a sheet eight cells wide. Character 20 gives column 3, row 2, so u =
// 193 and v = 122; numbers from 180 start at row 5, so 183 gives u = 193 and v = 305. Other
// numbers answer false and leave u and v alone.
bool para_card_face_cell(int c, int& u, int& v)
{
    if (c < 1 || (c >= 128 && c < 180))
        return false;
    const int row = c < 128 ? (c - 1) / 8 : (c - 180) / 8 + 5;
    const int col = c < 128 ? (c - 1) % 8 : (c - 180) % 8;
    u = col * 61 + 10;
    v = row * 61;
    return true;
}

// Works out the gauge's place from the two-seat layout, so moving the points moves the gauge too.
// The near seat's left digit is at d.x - 146 and the far seat's at d.x + 78. Other positions
// answer false with out unchanged.
bool para_gauge_at(int pos, para_gauge_place& out)
{
    const table_lay_row* row = pos == 0 || pos == 1 ? table_lay_get(1, pos) : nullptr;
    if (!row)
        return false;
    const lay_rec& d = row->rec[LAY_POINT_DIGIT];
    // the gauge stands off the points' units digit
    const int ox = pos == 0 ? -130 : 94, oy = -8;
    out = {d.x + ox - 16, d.y + oy, 16, d.w, d.h};
    return true;
}

void chr_para_draw_all()
{
    for (int i = 0; i < g_mjgamechr_cnt && i < MJGAMECHR_MAX; ++i)
        chr_para_draw(g_mjgamechr[i]);
}

namespace {

// Level pip places of an NP skill by its highest level (1..5).
constexpr int LV_PIP[5][5][2] = {
    {{15, 8}},
    {{11, 8}, {20, 8}},
    {{11, 11}, {20, 11}, {15, 2}},
    {{10, 11}, {20, 11}, {10, 2}, {20, 2}},
    {{6, 11}, {15, 11}, {24, 11}, {10, 2}, {20, 2}},
};

// Effects that keep a member from using any skill.
constexpr int SKILL_STOP_TYPES[] = {138, 139, 140, 143, 144};

// The member's own states are tested first, then the effects still live. One hit is enough to grey
// every skill icon of the member.
bool member_skill_stopped(const btl_member& who)
{
    if (who.out_of_action || who.stop_turn || who.stop_turn_b)
        return true;
    const int n = who.kouka_count < 0 ? 0 : who.kouka_count > MEMBER_KOUKA_MAX ? MEMBER_KOUKA_MAX : who.kouka_count;
    for (int i = 0; i < n; ++i)
        if (kouka_live(who.kouka[i]))
            for (int t : SKILL_STOP_TYPES)
                if (who.kouka[i].type == t)
                    return true;
    return false;
}

// Digits of a value from the lowest, each 8 pixels left of the one before.
void digits_put(icon_take& take, int32_t v, int x, int y, int u, int w, int priority)
{
    // Negative values show as 0. The loop runs at least once and takes one sprite per digit, so
    // 120 uses three.
    if (v < 0)
        v = 0;
    do {
        put(take.next(), g_table_tex[TT_PARTS], x, y, u, 16 * (v % 10), w, 15, priority);
        v /= 10;
        x -= 8;
    } while (v > 0);
}

void skill_icons_draw(icon_take& take, const btl_member& who, int P, int X0, int Y1)
{
    const int n = who.waza_count < 0 ? 0 : who.waza_count > MEMBER_WAZA_MAX ? MEMBER_WAZA_MAX : who.waza_count;
    // The skills shown are counted beforehand because the number of columns must be known before
    // the first is placed.
    int shown = 0;
    for (int i = 0; i < n; ++i) {
        const int c = waza_class_get(who.waza[i].waza_id);
        if (c == 0 || c == 1)
            ++shown;
    }
    // Up to six skills fill rows of three; from seven on, rows of five begin two columns further
    // left. With seven skills, the sixth opens row 1 at column -2.
    const int cols = shown < 7 ? 3 : 5;
    const int shift = cols == 5 ? 2 : 0;
    const bool stopped = member_skill_stopped(who);
    const member_key key{who.member_id, who.team_id};
    // A stopped member gets no team here, which makes the skills below unusable without asking
    // schk.
    mjbtlteam* owner_team = stopped ? nullptr : ser_team_by_member(&key);
    tex_slot* parts = g_table_tex[TT_PARTS];
    int j = 0;
    for (int i = 0; i < n; ++i) {
        const waza_rec& w = who.waza[i];
        const int cls = waza_class_get(w.waza_id);
        if (cls != 0 && cls != 1)
            continue;
        const int row = j / cols, col = j % cols - shift;
        ++j;
        const int Xs = X0 + (P == 0 ? 94 : 97) + 35 * col;
        const int Ys = Y1 + 3 + 29 * row;
        const int usable = !stopped && owner_team && schk(w, *owner_team) == SCHK_OK ? 1 : 0;
        int I = para2_waza_get(w.waza_id).table_icon;
        // Brings the icon number into 0 to 7 for any input. C++ keeps the sign in a remainder,
        // hence the last step: 20 becomes 4 and -3 becomes 5.
        if (I > 7)
            I -= 8;
        I %= 8;
        if (I < 0)
            I += 8;
        const spr_rgba grey{128, 128, 128, 255};
        if (cls == 0) {
            spr_entry* icon = take.next();
            put(icon, parts, Xs + 3, Ys, (5 + usable) * 32, 32 * I, 32, 32, 13);
            if (icon && !usable)
                icon->colour = grey;
            if (w.dis_turn)
                put(take.next(), g_table_tex[TT_ICON_SKL28], Xs + 3, Ys, 0, 0, 28, 28, 14);
            if (w.wait) {
                put(take.next(), parts, Xs + 9, Ys + 5, 80, 160, 20, 15, 15);
                // A two-digit wait starts four pixels further right than a single digit, because
                // digits_put goes on to the left from there, which keeps both centred.
                digits_put(take, w.wait, w.wait > 9 ? Xs + 17 : Xs + 13, Ys + 16, 80, 12, 15);
            }
        } else {
            spr_entry* icon = take.next();
            put(icon, parts, Xs, Ys, 224 + 40 * usable, 40 * I, 40, 40, 13);
            if (icon && !usable)
                icon->colour = grey;
            if (w.dis_turn)
                put(take.next(), g_table_tex[TT_ICON_SKL28], Xs, Ys, 0, 0, 28, 28, 14);
            // LV_PIP has rows for one to five pips. With 0 the loop does not run, so the index
            // pips - 1 is not used.
            const int pips = w.np_lv_max < 0 ? 0 : w.np_lv_max > 5 ? 5 : w.np_lv_max;
            for (int p = 0; p < pips; ++p)
                put(take.next(), parts, Xs + LV_PIP[pips - 1][p][0], Ys + 2 + LV_PIP[pips - 1][p][1],
                    p < int(w.np_lv) ? 16 : 0, 288, 8, 8, 15);
            // Added when the level has reached its highest, over the row of filled pips.
            if (int32_t(w.np_lv) >= w.np_lv_max)
                put(take.next(), parts, Xs + 4, Ys + 28, 32, 288, 28, 14, 16);
            put(take.next(), parts, Xs + 24, Ys + 22, 16, 160, 16, 15, 15);
            digits_put(take, w.np, Xs + 16, Ys + 22, 16, 10, 15);
        }
    }
}

// A counter of one or two digits with its icon.
void counter_put(spr_entry* const (&c)[4], int32_t value, int x_one, int x_icon, int y, int u, int icon_v)
{
    // Capped at 99 because there are two digit sprites, c[0] and c[1]; c[3] holds the icon. A
    // single digit leaves c[1] as member_panel_draw hid it. Digits are 24 pixels apart in the
    // texture, so 37 reads rows 72 and 168.
    const int v = counter_shown(value);
    tex_slot* tex = g_table_tex[TT_MAHI];
    if (v < 10) {
        put(c[0], tex, x_one, y, u, 24 * v, 12, 16, 17);
    } else {
        put(c[0], tex, x_one, y, u, 24 * (v / 10), 12, 16, 17);
        put(c[1], tex, x_one + 8, y, u, 24 * (v % 10), 12, 16, 17);
    }
    put(c[3], tex, x_icon, y, 32, icon_v, 24, 24, 17);
}

// The member panel's sub icon, card pips, skill icons and counters.
void member_marks_draw(member_blk& m, const btl_member& who, int P, int X0, int Y1)
{
    int32_t sub_icon = 0;
    // Reads the last but one 32-bit word of the work table. Copying the bytes avoids reading the
    // table through a pointer of another type.
    std::memcpy(&sub_icon, who.work_tbl + sizeof who.work_tbl - 2 * sizeof(int32_t), sizeof sub_icon);
    if (sub_icon)
        put(m.sub_icon, g_table_tex[TT_SUB_ICON], X0 + 96, Y1, 32, 72, 16, 16, 13);

    // The card pips and the skill icons share this one pool. The pips come first, so if sprites
    // run short it is the later skills that lose theirs.
    icon_take take{m};
    const int Xp = P == 0 ? X0 + 204 : X0 + 34;
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < who.card_num[r]; ++i)
            put(take.next(), g_table_tex[TT_PARTS], Xp + 12 * i, Y1 + 9 + 19 * r, 16 * r, 256, 11, 17, 15);

    skill_icons_draw(take, who, P, X0, Y1);

    // The drain counter takes the stop counter's place when that is absent, with its digits at X0
    // + 105. When both show, it moves 40 pixels left to X0 + 65.
    int X2 = X0 + 121;
    if (who.stop_turn != 0) {
        counter_put(m.stop_cnt, who.stop_turn, X0 + 105, X0 + 85, Y1 + 2, 0, 24);
        X2 = X0 + 81;
    }
    if (who.drain_turn != 0)
        counter_put(m.drain_cnt, who.drain_turn, X2 - 16, X2 - 36, Y1 + 2, 16, 48);
}

}  // namespace

// Checks its arguments itself, so it can redraw one member alone. k is both the panel's number and
// the member's slot in the team.
void member_panel_draw(mjgamechr* a, int k)
{
    table_blk* pb = table_blk_of(a);
    if (!pb || !a->team || k < 0 || k >= pb->member_cnt || !pb->lay)
        return;
    table_blk& b = *pb;
    member_blk& m = b.member[k];
    const btl_member& who = a->team->member[k];
    const int P = b.pos;
    // Counters and icons are hidden first, since member_marks_draw shows what applies now and
    // leaves the rest.
    for (spr_entry* s : m.icon)
        hide(s);
    for (spr_entry* s : m.stop_cnt)
        hide(s);
    for (spr_entry* s : m.drain_cnt)
        hide(s);
    hide(m.sub_icon);
    const lay_rec& r4 = b.lay->rec[LAY_PANEL];
    // Member places hang on the seat panel's layout entry, 85 pixels apart downwards: member 2
    // begins 344 below it.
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
        // At the far seat, characters 220 to 229 have their picture set 18 pixels higher than the
        // others.
        const int py = P == 1 && who.chr_id >= 220 && who.chr_id <= 229 ? Y1 - 56 : Y1 - 38;
        spr_set(m.picture, m.picture_tex, P == 0 ? X0 - 32 : X0 + 146, py, 0, 0, 0, 0, 11);
        // The size was passed as zero above, so the sprite takes its size from the picture here.
        spr_tex_fit(m.picture);
        m.picture->visible = m.picture_tex != nullptr;
    }
    if (m.tag) {
        // The tag normally follows the member's slot, 96 pixels per slot. Character 40 at the near
        // seat takes the cell at 288 from any slot.
        const int u = P == 0 && who.chr_id == 40 ? 288 : 96 * k;
        spr_set(m.tag, g_table_tex[TT_PARTS], P == 0 ? X0 + 200 : X0 + 31, Y1 + 5, u, P == 0 ? 320 : 384, 72, 62, 12);
        m.tag->visible = m.tag->tex != nullptr;
    }
    member_marks_draw(m, who, P, X0, Y1);
}
