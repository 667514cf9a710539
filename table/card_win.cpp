// The card window (see card_win.h).
#include "table/card_win.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/hit.h"
#include "app/rend.h"
#include "app/se.h"
#include "app/spr.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "flow/content.h"
#include "flow/save.h"
#include "flow/waza_text.h"
#include "mahjong/ru3_sys.h"
#include "match/mjgamechr.h"
#include "match/skill_charge.h"
#include "match/team_rec.h"
#include "platform/input_words.h"
#include "skills/hglv.h"
#include "skills/kouka.h"
#include "skills/member_rec.h"
#include "skills/schk.h"
#include "skills/waza_kouka.h"
#include "table/bafu.h"
#include "table/kouka_draw.h"
#include "table/setu_win.h"
#include "table/table_blk.h"
#include "table/table_lay.h"

namespace {

// Runs the card picker as a small state machine over one static record, g_card. Opening collects
// the team's logged cards, special moves and master skills into a card_win_set, then takes the
// textures, sprites, text target and hit areas. A control call advances the current step: it
// follows the pointer, toggles cards and, once enough are chosen, hands the set to card_win_play,
// which changes the team's counters and records the resulting skill. The set holds pointers into
// the team, so the team must outlive the open window. g_bafu.card_open is raised and lowered
// together with the record's open flag.
constexpr int SE_OK = 0;
constexpr int SE_MENU_OPEN = 25;

constexpr int MASTER_CHR_A = 39, MASTER_CHR_B = 40;
constexpr int HOLDER_SLOT = 7;  // the team-wide holder of team effects
constexpr int GAUGE_MAX = 99;

// Layout: the box, the cards' origin inside it, one card cell.
constexpr int WIN_X = 287, WIN_Y = 184;
// Sprites add this origin to their positions, but the text callback does not, because the text
// sprite itself sits at the origin. Card i starts at x = 327 + 128 * i, so card 4 is at 839.
constexpr int ORG_X = WIN_X + 40, ORG_Y = WIN_Y + 54;
constexpr int CARD_PITCH = 128, CARD_W = 112, CARD_H = 178;
// The drawn face is narrower than its texture cell: face_cell skips 27 pixels at the left of the
// 156-pixel cell, and 102 are shown.
constexpr int FACE_W = 102, FACE_H = 156, FACE_CELL = 156;
constexpr int ROW_Y = 184, ROW_H = 28;
// The help button and its highlight.
constexpr int HELP_X0 = 830, HELP_X1 = 979, HELP_Y0 = 194, HELP_Y1 = 224;

// Frame, face, mark and text overlap at the same place, so they take consecutive priorities. A new
// layer between two of them means renumbering the later ones.
constexpr int PRIO_BG = 85, PRIO_CARD = 86, PRIO_FACE = 87, PRIO_MARK = 88, PRIO_TEXT = 89;
constexpr int PRIO_CURSOR = PRIO_BG + 25, PRIO_HELP = PRIO_BG + 102;

// The help button moves CS_CARDS to CS_HELP_OPEN, the next control call opens the help window and
// moves to CS_HELP, and its closing leads back to CS_CARDS.
enum card_step : int32_t { CS_CARDS = 0, CS_HELP_OPEN = 10, CS_HELP = 20 };

// A value-initialised record means closed: null handles, no cards, step CS_CARDS. Drawing and
// release test the handles, so a texture or sprite that could not be had stays null while the
// window runs.
struct card_win_rec {
    bool open;
    int32_t step;
    // Collected once at opening and kept until closing; it also carries the selected flags, so
    // later changes to the charge log do not reach the window.
    card_win_set set;
    int32_t hover;       // card under the cursor, -1 none
    bool help_hover;
    bool help_forced;    // a test holds the help button hovered
    hit_mas* hit;
    rend_obj* text;
    tex_slot* tex_ita;   // "CID_CARD_ITA": frames at (128 k, 0), the mark at (384, 0)
    tex_slot* tex_face;  // "CID_CARD_SD_A"
    tex_slot* tex_move[CARD_WIN_MOVES];
    tex_slot* tex_bg;
    tex_slot* tex_act;
    spr_entry* bg;
    spr_entry* cursor;
    spr_entry* help;
    spr_entry* text_spr;
    spr_entry* frame[CARD_WIN_CARDS];
    spr_entry* face[CARD_WIN_CARDS];
    spr_entry* mark[CARD_WIN_CARDS];
    spr_entry* pic[CARD_WIN_MOVES + 3][3];  // three pictures a row
};
card_win_rec g_card{};

int clamp_gauge(int v) { return std::clamp(v, 0, GAUGE_MAX); }

// Raises v by pct percent with integer division, so fractions are dropped: 5 with pct 50 gives 5 *
// 150 / 100 = 7. A pct of 0 returns v unchanged.
int scaled(int v, int pct) { return pct ? v * (pct + 100) / 100 : v; }

// Answers the first member in use with that character, or null. The last member slot is left out
// of the search, as it is in card_win_collect.
btl_member* member_by_chr(mjbtlteam* team, int chr_id)
{
    for (int i = 0; i < TEAM_MEMBER_SLOTS - 1; ++i) {
        btl_member& m = team->member[i];
        if (m.in_use && m.chr_id == chr_id)
            return &m;
    }
    return nullptr;
}

bool master_chr(int chr_id) { return chr_id == MASTER_CHR_A || chr_id == MASTER_CHR_B; }

// Lowers the used mark of the member's skills (only class 0 with `free_only`).
void used_lower(btl_member& m, bool free_only)
{
    // The count is clamped before it indexes the fixed skill array, so a value out of range can
    // neither read past the end nor start a bad loop.
    const int n = std::clamp(m.waza_count, 0, MEMBER_WAZA_MAX);
    for (int i = 0; i < n; ++i) {
        waza_rec& w = m.waza[i];
        // A mark already at zero is skipped, so repeated lowering stops at 0 and does not reach
        // -1.
        if (!w.in_use || w.use_flag == 0)
            continue;
        if (free_only && waza_class_get(w.waza_id) != 0)
            continue;
        --w.use_flag;
    }
}

// One played card's bonuses; adds to the totals of the team-wide displays.
void card_give(card_win_set& set, const card_win_card& c, int* tenpai_sum, int* gauge_sum)
{
    btl_member* m = c.member;
    if (!m || c.kind < 0 || c.kind > 2)
        return;  // a card whose member left the team gives nothing
    mjbtlteam& t = *set.team;
    const member_card_words& cw = m->card;
    const int k = c.kind;
    // The percentage belongs to the card's kind, so the same member can give differently scaled
    // bonuses for two cards.
    const int pct = cw.pct[k];
    if (cw.tenpai[k]) {
        const int v = scaled(cw.tenpai[k], pct);
        t.bonus_tenpai += v;
        *tenpai_sum += v;
    }
    auto gauge_add = [&](int v) {
        // Measures what the clamp really let through, so the display shows the true gain: a gauge
        // of 95 with 10 added stops at 99 and reports 4. With several cards the sum therefore
        // matches the change of the gauge.
        const int before = t.gauge;
        t.gauge = clamp_gauge(t.gauge + v);
        *gauge_sum += t.gauge - before;
    };
    if (cw.star[k])
        gauge_add(scaled(cw.star[k], pct));
    // The display gets np_add's answer and not the amount asked for.
    if (cw.np[k])
        kouka_draw_set(*m, 124, np_add(set.seat, *m, scaled(cw.np[k], pct)), 0);
    if (cw.used_cut[k]) {
        used_lower(*m, true);
        kouka_draw_set(*m, 132, cw.used_cut[k], 0);
    }
    // Extras tied to the member's card code, given whatever the card's kind and on top of the
    // bonuses above. They are fixed amounts: code 114 asks np_add for 10 without applying the
    // percentage.
    switch (cw.code) {
    case 113:
        used_lower(*m, false);
        kouka_draw_set(*m, 132, 1, 0);
        break;
    case 114:
        kouka_draw_set(*m, 124, np_add(set.seat, *m, 10), 0);
        break;
    case 115:
        // The member's effects of category 239 are removed before the display for that same number
        // is set.
        kouka_cat_del(*m, 239);
        kouka_draw_set(*m, 239, 1, 0);
        break;
    default:
        break;
    }
    // Counted once per played card, so two cards of one member add this sum twice, within the
    // gauge's limit.
    if (const int32_t g = waza_sub_sum(*m, 178))
        gauge_add(g);
}

// A discard of the seat that no call took, still in the log.
bool seat_has_plain_discard(const seat_rec* s)
{
    const ru3_sys* t = ru3_sys_cur;
    if (!t || !s)
        return false;
    // The log is read up to 136 entries, the number of tiles in a full mahjong set, even if the
    // count is larger.
    const int n = std::clamp(t->sute_cnt, 0, 136);
    for (int i = 0; i < n; ++i) {
        const sute_ent& e = t->sute_log[i];
        const int k = e.kind & 0x7f;
        // Bit 0x80 marks a discard taken by a call, and the low seven bits hold its kind. A kind
        // of 0x81 is therefore kind 1 but taken, and does not count.
        if (e.from == s->seat_id && !(e.kind & 0x80) && (k == 0 || k == 1 || k == 7))
            return true;
    }
    return false;
}

// --- the window's sprites ----------------------------------------------------

void sprite_put(spr_entry*& s, tex_slot* tex, int x, int y, int u, int v, int w, int h, int prio)
{
    // The sprite is taken on first use and kept through the reference, so later calls move the
    // same one. If none can be had the pointer stays null and the next call tries again.
    if (!s)
        s = spr_new();
    if (!s)
        return;
    spr_set(s, tex, x, y, u, v, w, h, prio);
    // A sprite without its texture stays hidden, yet keeps its place and size.
    s->visible = tex != nullptr;
}

// Finds the top left of a character's face in a sheet eight cells wide. Character 20 gives column
// 3, row 2, so u = 3 * 156 + 27 = 495 and v = 312. Numbers from 180 start at row 5, so 183 gives u
// = 495 and v = 780. Other numbers fall back to the first cell.
void face_cell(int chr_id, int* u, int* v)
{
    int col = 0, row = 0;
    if (chr_id >= 1 && chr_id <= 128) {
        col = (chr_id - 1) % 8;
        row = (chr_id - 1) / 8;
    } else if (chr_id >= 180) {
        col = (chr_id - 180) % 8;
        row = (chr_id - 180) / 8 + 5;
    }
    *u = col * FACE_CELL + 27;
    *v = row * FACE_CELL;
}

// Draws one run of text at a position inside the text target. Passing clear wipes the target
// first, so it must be true for just the first run of a redraw or the earlier lines vanish.
void row_text(rend_obj* o, int x, int y, int chars, const char* text, bool clear)
{
    rend_text run{};
    run.scale_w = run.scale_h = 100;
    run.font = vg_font12z;
    run.word0 = -1;
    run.colour = {255, 255, 255, 255};
    run.x = x;
    run.y = y;
    run.x_step = 12;
    run.line_step = 14;
    run.chars = chars;
    sjis_copy(run.text, text, REND_TEXT_BYTES);
    rend_text_draw(o, &run, clear ? 1 : 0);
}

// The bonus lines of each card and the special moves' and master skills'
// descriptions, into the window's text target.
void card_win_text_cb(rend_obj* o)
{
    const card_win_set& set = g_card.set;
    // Stays true until something has been drawn, so the first run, whichever it is, clears the old
    // picture.
    bool clear = true;
    for (int i = 0; i < set.cnt; ++i) {
        const card_win_card& c = set.card[i];
        if (!c.member || c.kind < 0 || c.kind > 2)
            continue;
        const member_card_words& cw = c.member->card;
        const int vals[3] = {cw.tenpai[c.kind], cw.star[c.kind], cw.np[c.kind]};
        static const char* const head[3] = {"テンパイ＋", "スター＋", "ＮＰ＋"};
        // Lines are stacked upwards from y = 160 in steps of 14, and a zero bonus takes no line. A
        // card with its first and third bonus has them at 160 and 146, with no gap.
        int y = 160;
        for (int l = 0; l < 3; ++l) {
            if (!vals[l])
                continue;
            char line[64] = "";
            sj_cat(line, sizeof line, head[l]);
            sj_num_cat(line, sizeof line, vals[l]);
            if (l == 0)
                sj_cat(line, sizeof line, "％");
            row_text(o, CARD_PITCH * i + 4, y, 9, line, clear);
            clear = false;
            y -= 14;
        }
    }
    // Rows are numbered as in cards_show, moves first and then the master skills present. The two
    // loops must keep the same order, or a description lands beside another skill's pictures.
    int row = 0;
    for (int i = 0; i < set.move_cnt; ++i, ++row) {
        const waza_rec* w = set.move[i].waza;
        const char* setu = w ? waza_setu_text(w->waza_id, w->lv) : nullptr;
        row_text(o, 388, ROW_Y + ROW_H * row, 22, setu ? setu : "", clear);
        clear = false;
    }
    // The fourth master skill gets no row, since it is used without a combination.
    for (int k = 0; k < 3; ++k) {
        const waza_rec* w = set.master[k];
        if (!w)
            continue;
        const char* setu = waza_setu_text(w->waza_id, w->lv);
        row_text(o, 44, ROW_Y + ROW_H * row++, 22, setu ? setu : "", clear);
        clear = false;
    }
    // With nothing to write, an empty run is still drawn so the target does not keep its old
    // contents.
    if (clear) {
        rend_text empty{};
        rend_text_draw(o, &empty, 1);
    }
}

// Hiding keeps the sprites, so showing again after the help window takes no new ones. Selection
// marks are rebuilt from the set and so survive the trip.
void cards_show(bool on)
{
    const card_win_set& set = g_card.set;
    for (int i = 0; i < set.cnt; ++i) {
        const int x = ORG_X + CARD_PITCH * i;
        if (!on) {
            for (spr_entry* s : {g_card.frame[i], g_card.face[i], g_card.mark[i]})
                if (s)
                    s->visible = 0;
            continue;
        }
        const card_win_card& c = set.card[i];
        // The kind picks the frame at u = 0, 128 or 256. The clamp keeps a bad kind from reaching
        // the mark's cell at 384.
        sprite_put(g_card.frame[i], g_card.tex_ita, x, ORG_Y, CARD_PITCH * std::clamp(c.kind, 0, 2), 0, CARD_W,
                   CARD_H, PRIO_CARD);
        int u = 0, v = 0;
        face_cell(c.chr_id, &u, &v);
        sprite_put(g_card.face[i], g_card.tex_face, x + 5, ORG_Y + 6, u, v, FACE_W, FACE_H, PRIO_FACE);
        sprite_put(g_card.mark[i], g_card.tex_ita, x, ORG_Y, 384, 0, CARD_W, CARD_H, PRIO_MARK);
        if (g_card.mark[i])
            g_card.mark[i]->visible = c.selected && g_card.tex_ita;
    }
    int row = 0;
    // This texture is one of the table's shared ones and not the window's, so card_win_close does
    // not free it.
    tex_slot* icons = g_table_tex[TT_PARTS];
    for (int i = 0; i < set.move_cnt; ++i, ++row)
        for (int p = 0; p < 3; ++p) {
            // These rows are placed again even when hiding, and the visible flag afterwards
            // decides. The move's one texture is repeated three times, 22 pixels apart.
            sprite_put(g_card.pic[row][p], g_card.tex_move[i], ORG_X + 320 + 22 * p, ORG_Y + ROW_Y + ROW_H * row, 0,
                       0, 20, ROW_H - 2, PRIO_CARD);
            if (g_card.pic[row][p])
                g_card.pic[row][p]->visible = on && g_card.tex_move[i];
        }
    // A missing master skill takes no row, so the later ones move up. Its icon column still
    // follows k, 16 pixels per kind, and not the row.
    for (int k = 0; k < 3; ++k) {
        if (!set.master[k])
            continue;
        for (int p = 0; p < 3; ++p) {
            sprite_put(g_card.pic[row][p], icons, ORG_X + 14 * p, ORG_Y + ROW_Y + ROW_H * row, 16 * k, 256, 12, 18,
                       PRIO_CARD);
            if (g_card.pic[row][p])
                g_card.pic[row][p]->visible = on && icons;
        }
        ++row;
    }
    if (g_card.bg)
        g_card.bg->visible = on && g_card.tex_bg;
    if (g_card.text_spr)
        g_card.text_spr->visible = on && g_card.text;
    if (g_card.cursor && !on)
        g_card.cursor->visible = 0;
    if (g_card.help && !on)
        g_card.help->visible = 0;
    // Asks for a redraw through card_win_text_cb, which fills the target from the current set.
    if (g_card.text)
        g_card.text->dirty = 1;
}

void hover_follow()
{
    // The hit area's value[1] holds the card index that card_win_init stored. Anything not below
    // the card count becomes -1, so hover can index the set once it has been tested for -1.
    const hit_data* h = g_card.hit ? hit_click_cur(g_card.hit) : nullptr;
    const int item = h && static_cast<int>(h->value[1]) < g_card.set.cnt ? static_cast<int>(h->value[1]) : -1;
    g_card.hover = item;
    if (!g_card.cursor)
        return;
    if (item < 0) {
        g_card.cursor->visible = 0;
        return;
    }
    // The highlight uses its picture's own size when that is known, and the card's size otherwise.
    const int w = g_card.tex_act && g_card.tex_act->pic_w > 0 ? std::min(g_card.tex_act->pic_w, 2046) : CARD_W;
    const int hgt = g_card.tex_act && g_card.tex_act->pic_h > 0 ? std::min(g_card.tex_act->pic_h, 2046) : CARD_H;
    spr_set(g_card.cursor, g_card.tex_act, ORG_X + CARD_PITCH * item, ORG_Y, 0, 0, w, hgt, PRIO_CURSOR);
    g_card.cursor->visible = g_card.tex_act != nullptr;
}

void help_follow()
{
    // The hover box includes its edges and is slightly larger than the highlight, which covers 834
    // to 976 across and 198 to 221 down.
    g_card.help_hover = g_card.help_forced ||
                        (g_MouseX >= HELP_X0 && g_MouseX <= HELP_X1 && g_MouseY >= HELP_Y0 && g_MouseY <= HELP_Y1);
    if (!g_card.help)
        return;
    spr_set(g_card.help, nullptr, 834, 198, 0, 0, 142, 23, PRIO_HELP);
    g_card.help->colour = {0x00, 0xff, 0xff, 0x80};
    g_card.help->blend = 2;
    g_card.help->visible = g_card.help_hover;
}

// Used around the help window, so that the cards under it do not take part in hit handling while
// it is up.
void hits_enable(bool on)
{
    if (!g_card.hit)
        return;
    g_card.hit->active = on ? 1 : 0;
}

}  // namespace

// Starts from an empty set, so a null team leaves no cards, moves or skills. The log entries are
// copied, but members and skills are pointers into the team and go stale if those slots are
// reused.
void card_win_collect(card_win_set& set, mjbtlteam* team, seat_rec* seat)
{
    set = card_win_set{};
    set.team = team;
    set.seat = seat;
    if (!team)
        return;
    const int n = std::clamp(team->tnp_log_cnt, 0, CARD_WIN_CARDS);
    for (int i = 0; i < n; ++i) {
        card_win_card& c = set.card[set.cnt++];
        c.chr_id = team->tnp_log[i].chr_id;
        c.kind = team->tnp_log[i].kind;
        // The card is kept even when its member is gone; it can still be chosen and counts towards
        // its kind, while card_give skips it.
        c.member = member_by_chr(team, c.chr_id);
    }
    for (int i = 0; i < TEAM_MEMBER_SLOTS - 1; ++i) {
        btl_member& m = team->member[i];
        if (!m.in_use)
            continue;
        const int wn = std::clamp(m.waza_count, 0, MEMBER_WAZA_MAX);
        if (master_chr(m.chr_id)) {
            // The first match for an id is kept, so a second copy of the same skill, here or on
            // the other master character, changes nothing.
            for (int j = 0; j < wn; ++j)
                for (int k = 0; k < 4; ++k)
                    if (m.waza[j].in_use && m.waza[j].waza_id == CARD_MASTER_IDS[k] && !set.master[k])
                        set.master[k] = &m.waza[j];
            continue;
        }
        // Members past the third with a special move are left out, since the rows and textures
        // have room for three.
        if (set.move_cnt >= CARD_WIN_MOVES)
            continue;
        // Without a break in the loop, the last skill of class 4 in the member's list is the one
        // taken.
        waza_rec* move = nullptr;
        for (int j = 0; j < wn; ++j)
            if (m.waza[j].in_use && waza_class_get(m.waza[j].waza_id) == 4)
                move = &m.waza[j];
        if (move)
            set.move[set.move_cnt++] = {m.chr_id, move, &m};
    }
}

int32_t card_win_play(card_win_set& set)
{
    mjbtlteam& t = *set.team;
    // The flags describe one play, so those from the last play are cleared first.
    for (int32_t& f : t.suit_card)
        f = 0;
    int per_kind[3] = {};
    int per_move[CARD_WIN_MOVES] = {};
    for (int i = 0; i < set.cnt; ++i) {
        const card_win_card& c = set.card[i];
        if (!c.selected)
            continue;
        if (c.kind >= 0 && c.kind <= 2)
            ++per_kind[c.kind];
        // Moves are matched by character number, so a card counts for the member's move even
        // though its kind may differ from the others.
        for (int j = 0; j < set.move_cnt; ++j)
            if (set.move[j].chr_id == c.chr_id)
                ++per_move[j];
    }
    for (int k = 0; k < 3; ++k)
        if (per_kind[k])
            t.suit_card[k] = 1;
    // The fourth flag means that all three kinds were played together.
    if (per_kind[0] && per_kind[1] && per_kind[2])
        t.suit_card[3] = 1;

    // Searches from kind 2 down to 0 and stops at the first kind with three cards that has a
    // master skill. From the window at most three cards are chosen, so one kind at most can
    // qualify.
    waza_rec* master = nullptr;
    for (int k = 2; k >= 0 && !master; --k)
        if (per_kind[k] >= CARD_WIN_PLAY)
            master = set.master[k];
    waza_rec* move = nullptr;
    btl_member* move_member = nullptr;
    for (int j = 0; j < set.move_cnt; ++j)
        if (per_move[j] >= CARD_WIN_PLAY) {
            move = set.move[j].waza;
            move_member = set.move[j].member;
        }

    // Emptying the log here does not lose the cards, because the loop below reads the copies in
    // the set.
    t.tnp_log_cnt = 0;
    int tenpai_sum = 0, gauge_sum = 0;
    for (int i = 0; i < set.cnt; ++i)
        if (set.card[i].selected)
            card_give(set, set.card[i], &tenpai_sum, &gauge_sum);
    // The team-wide gains are shown once as sums on the holder slot, not once per card.
    const btl_member& holder = t.member[HOLDER_SLOT];
    if (tenpai_sum)
        kouka_draw_set(holder, 1, tenpai_sum, 0);
    if (gauge_sum)
        kouka_draw_set(holder, 113, gauge_sum, 0);
    hglv(t);

    // Without a special move the kind's master skill is used, or else the fourth one. If the team
    // has neither, only the bonuses were given.
    if (!move || !move_member) {
        if (!master)
            master = set.master[3];
        if (!master)
            return CARD_WIN_PLAYED;
        cc_set_waza(*master, t, &t, nullptr, 0);
        return CARD_WIN_SKILL;
    }
    // The special move takes the member's second extra entry, keeping its
    // identity; the master skill's effect lines follow its own.
    waza_rec& ex = move_member->waza_ex[1];
    // The three ids are saved because the whole-record copy below overwrites them with those of
    // the member's own skill. The original skill stays unchanged, since the additions go into this
    // copy.
    const int32_t member_id = ex.member_id, team_id = ex.team_id, uniq_id = ex.uniq_id;
    ex = *move;
    ex.member_id = member_id;
    ex.team_id = team_id;
    ex.uniq_id = uniq_id;
    ex.in_use = 1;
    if (master)
        for (int i = 0; i < master->sub_num && ex.sub_num < WAZA_SUB_MAX; ++i)
            ex.sub[ex.sub_num++] = master->sub[i];
    cc_set_waza(ex, t, &t, nullptr, 0);
    // An exchange needs a discard of this seat that is still there to take back, so without one
    // the skill is answered as an ordinary one.
    if (ex.kind == 12 && set.seat && set.seat->turn_cnt != 0 && seat_has_plain_discard(set.seat))
        return CARD_WIN_XCHG;
    return CARD_WIN_SKILL;
}

void card_win_init(mjgamechr* a)
{
    if (g_card.open)
        return;
    if (!a)
        a = g_mjgamechr_cnt > 0 ? g_mjgamechr[0] : nullptr;
    if (!a || !a->team)
        return;
    // Reset after the checks above, so a refused call leaves an open window's handles untouched.
    g_card = card_win_rec{};
    g_card.open = true;
    g_card.hover = -1;
    card_win_collect(g_card.set, a->team, a->seat);
    g_bafu.card_open = 1;
    se_sys_play(SE_MENU_OPEN);

    g_card.tex_ita = tex_load("CID_CARD_ITA");
    g_card.tex_face = tex_load("CID_CARD_SD_A");
    g_card.tex_bg = tex_load("CID_CARD_BG");
    g_card.tex_act = tex_load("CID_CARD_ITA_ACT");
    // A character without a code keeps a null texture, and its row then shows text without
    // pictures.
    for (int i = 0; i < g_card.set.move_cnt; ++i) {
        const char* code = chr_code_get(g_card.set.move[i].chr_id);
        if (!code || !code[0])
            continue;
        char label[96];
        std::snprintf(label, sizeof label, "CID_SD_CARD_%s", code);
        g_card.tex_move[i] = tex_load(label);
    }
    // Fallback size for a background whose picture size is not known.
    const int bw = g_card.tex_bg && g_card.tex_bg->pic_w > 0 ? g_card.tex_bg->pic_w : 706;
    const int bh = g_card.tex_bg && g_card.tex_bg->pic_h > 0 ? g_card.tex_bg->pic_h : 420;
    sprite_put(g_card.bg, g_card.tex_bg, WIN_X, WIN_Y, 0, 0, bw, bh, PRIO_BG);
    if ((g_card.text = rend_new(1024, 512, "card_win"))) {
        g_card.text->draw_cb = card_win_text_cb;
        g_card.text->owner = &g_card;
        sprite_put(g_card.text_spr, g_card.text->slot, ORG_X, ORG_Y, 0, 0, 1024, 512, PRIO_TEXT);
    }
    g_card.cursor = spr_new();
    g_card.help = spr_new();

    const int n = g_card.set.cnt;
    if ((g_card.hit = hit_new(CARD_WIN_CARDS, nullptr)) && n > 0) {
        // One row of n columns. The names built below, such as SKGL_2_0, repeat this prefix with
        // column and row, so the two must change together.
        hit_grid_set(g_card.hit, n, n, 1, 1, 1, "SKGL");
        for (int i = 0; i < n; ++i) {
            char name[HIT_NAME];
            std::snprintf(name, sizeof name, "%s_%d_%d", "SKGL", i, 0);
            if (hit_data* h = hit_add(g_card.hit, nullptr, 0, ORG_X + CARD_PITCH * i, ORG_Y, CARD_W, CARD_H, name, 0,
                                      0, 0, 0, static_cast<uint32_t>(i), static_cast<uint32_t>(i), 0, 0)) {
                h->column = i;
                h->row = 0;
                ++g_card.hit->grid_items;
            }
        }
        g_card.hit->key_priority = 50;
        hit_grid_link(g_card.hit);
        // With key input the first card starts as current, so there is something to move from.
        if (g_KeyInputMode && g_card.hit->count > 0 && g_card.hit->current < 0)
            g_card.hit->current = 0;
        hit_spr_off(g_card.hit);
    }
    cards_show(true);
}

// To be called once a frame, since it reads button triggers. After CARD_WIN_SKILL or CARD_WIN_XCHG
// the window is still open with its cards selected, and another call could play them again, so the
// caller closes it first.
int32_t card_win_ctrl()
{
    if (!g_card.open)
        return CARD_WIN_CLOSED;
    switch (g_card.step) {
    case CS_CARDS: {
        // Cancel is tested before decide, so pressing both in one frame leaves without playing.
        if (g_BtnTrigger & BTN_CANCEL) {
            g_bafu.auto_hover = 0;
            card_win_close();
            return CARD_WIN_CLOSED;
        }
        hover_follow();
        help_follow();
        if (!(g_BtnTrigger & BTN_DECIDE))
            return CARD_WIN_RUNNING;
        card_win_set& set = g_card.set;
        // A card under the cursor wins over the help button.
        if (g_card.hover >= 0) {
            se_sys_play(SE_OK);
            set.card[g_card.hover].selected ^= 1;
            if (g_card.mark[g_card.hover])
                g_card.mark[g_card.hover]->visible = set.card[g_card.hover].selected && g_card.tex_ita;
            int chosen = 0;
            for (int i = 0; i < set.cnt; ++i)
                chosen += set.card[i].selected ? 1 : 0;
            // With four cards in the log three must be chosen, with two both. The play starts on
            // the press that reaches the number, with no further question, and a second press on a
            // card before that takes it back.
            if (chosen < std::min<int>(set.cnt, CARD_WIN_PLAY))
                return CARD_WIN_RUNNING;
            const int32_t r = card_win_play(set);
            if (r == CARD_WIN_PLAYED) {
                g_bafu.auto_hover = 0;
                card_win_close();
            }
            return r;
        }
        if (g_card.help_hover) {
            se_sys_play(SE_OK);
            g_card.help_hover = g_card.help_forced = false;
            if (g_card.help)
                g_card.help->visible = 0;
            g_card.step = CS_HELP_OPEN;
        }
        return CARD_WIN_RUNNING;
    }
    // The cards are hidden and their hit areas switched off before the help window opens over the
    // same place.
    case CS_HELP_OPEN:
        cards_show(false);
        hits_enable(false);
        setu_win_init(0);
        g_card.step = CS_HELP;
        return CARD_WIN_RUNNING;
    case CS_HELP:
        setu_win_ctrl();
        if (!setu_win_closed())
            return CARD_WIN_RUNNING;
        // The help window is released before the cards return, and selections made earlier still
        // stand.
        setu_win_free();
        cards_show(true);
        hits_enable(true);
        g_card.step = CS_CARDS;
        return CARD_WIN_RUNNING;
    default:
        g_card.step = CS_CARDS;
        return CARD_WIN_RUNNING;
    }
}

// Does nothing when closed, so the discard handler and the match's end may both call it.
void card_win_close()
{
    if (!g_card.open)
        return;
    // Leaving in the middle of help must release that window too, as the step that would do it no
    // longer runs.
    if (g_card.step != CS_CARDS)
        setu_win_free();
    if (g_card.hit)
        hit_free(g_card.hit);
    // Sprites go before the textures they point to.
    for (spr_entry* s : {g_card.bg, g_card.cursor, g_card.help, g_card.text_spr})
        if (s)
            spr_clear(s);
    for (int i = 0; i < CARD_WIN_CARDS; ++i)
        for (spr_entry* s : {g_card.frame[i], g_card.face[i], g_card.mark[i]})
            if (s)
                spr_clear(s);
    for (auto& row : g_card.pic)
        for (spr_entry* s : row)
            if (s)
                spr_clear(s);
    for (tex_slot* t : {g_card.tex_ita, g_card.tex_face, g_card.tex_bg, g_card.tex_act})
        if (t)
            tex_free(t);
    for (tex_slot* t : g_card.tex_move)
        if (t)
            tex_free(t);
    if (g_card.text)
        g_card.text->release = 2;
    // Clearing the record drops the released handles, so a second close cannot release them again.
    g_card = card_win_rec{};
    g_bafu.card_open = 0;
}

bool card_win_is_open() { return g_card.open; }

// Points into the static record: the contents change as cards are toggled and are emptied at
// closing.
const card_win_set* card_win_cur() { return g_card.open ? &g_card.set : nullptr; }

// An index at or past the number of hit areas is ignored, while -1 is let through to mean no card.
void card_win_hover_set(int card)
{
    if (g_card.hit && card < g_card.hit->count)
        g_card.hit->current = card;
}

// Holds until it is switched off, help is opened by a press, or the record is reset by opening or
// closing.
void card_win_help_hover_set(bool on) { g_card.help_forced = on; }
