// The selection window core and its items (see selwin.h).
//
// Owns the current window.
#include "table/selwin.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "app/hit.h"
#include "app/mem_tag.h"
#include "app/rend.h"
#include "app/se.h"
#include "app/spr.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "flow/content.h"
#include "flow/para2.h"
#include "flow/save.h"
#include "flow/waza_text.h"
#include "flow/waza_type_group.h"
#include "mahjong/ru3_sys.h"
#include "match/chr_find.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "platform/input_words.h"
#include "skills/hglv.h"
#include "skills/kouka.h"
#include "skills/member_rec.h"
#include "skills/schk.h"
#include "table/bafu.h"
#include "table/kouka_disp.h"
#include "table/machi_hint.h"
#include "table/table_blk.h"
#include "table/table_lay.h"
#include "table/table_services.h"
#include "table/tile_put.h"

// Builds, draws and tears down the window in which a command, a skill or a tile is picked.
// selwin_init makes the window, selwin_hit_init gives it hit cells, mjcom_set appends the items
// and selwin_hit_link joins the cells, in that order, because an item gets a cell only if the hit
// set already exists. selwin_step then runs per frame, moves the hover and returns the decided
// item's index. g_selwin is the current window: selwin_make_current ends the previous one and
// selwin_end frees it. Pictures come from a cache that outlives the windows, so a window gives
// them back through picture_release.
selwin* g_selwin = nullptr;

namespace {

// System sounds of the windows.
constexpr int SE_SEL = 1;
// The check mark of a chosen tile.
constexpr int TT_MARK_PAI_NO = 29;

// Indexed by command id and in step with k_setu, so a new command needs an entry at the same place
// in both. sjis_chars measures these labels, so they must reach the program as Shift-JIS.
const char* const k_label[MJCOM_COUNT] = {
    "",         "配牌する", "撤退する", "リーチ",   "ツモ",     "チー",  "ポン",       "カン",
    "ロン",     "チャンカン", "おまかせ", "スカウト", "並び替え", "勇気技", "作戦",       "光の玉",
    "わざ",     "いれかえ", "オーダー", "？？？",   "サブリーダー", "カード", "説明",
};

// The one-line explanation of each command, which selwin_setu_runs shows while the command is
// hovered.
const char* const k_setu[MJCOM_COUNT] = {
    "",
    "配牌を開始します",
    "対戦をやめて、キャラクター選択画面にもどります",
    "リーチします",
    "ツモします",
    "チーします",
    "ポンします",
    "カンします",
    "ロンします",
    "チャンカンします",
    "ＣＰＵにまかせます",
    "スカウトの対象を選択します",
    "パーティの並び替えをします",
    "勇気を消費するスキルを選択して使用します",
    "作戦を設定してＣＰＵにまかせます",
    "光の玉",
    "わざ",
    "いれかえ",
    "オーダーを変更します",
    "？？？",
    "サブリーダーを設定して、台詞を固定化します",
    "カードを消費して、組み合わせの効果を発動します",
    "説明",
};

spr_entry* sprite() { return spr_new(); }

// Takes the pointer by reference and nulls it, so freeing the same field twice does nothing the
// second time.
void sprite_free(spr_entry*& s)
{
    if (s)
        spr_clear(s);
    s = nullptr;
}

// The windows' pictures (frames, bar, name strip, members' portraits) are
// loaded by the first window of a match that shows them and kept until the
// table goes: a window opens at nearly every turn, and loading them again
// at each opening made those frames the table's slowest.
struct held_picture {
    // A label of 64 bytes or more does not fit with its terminator, and picture_get then leaves
    // that picture out of the cache.
    char label[64];
    tex_slot* tex;
    CTexture* texture;  // what the slot held when it was kept
    // Whether the slot still holds the picture (all slots freed at once
    // leave the entry behind).
    bool valid() const { return tex->in_use && tex->texture == texture && std::strcmp(tex->name, label) == 0; }
};
// Once the entries are used up, further pictures still load but belong to the window that asked
// for them and are freed with it.
constexpr int kHeldPictures = 24;
held_picture held[kHeldPictures];
int held_count = 0;

bool picture_held(const tex_slot* t)
{
    // This decides who owns a slot. An entry whose slot was freed or reused fails valid(), so it
    // cannot claim a picture that another holder now has in the same slot.
    for (int i = 0; i < held_count; ++i)
        if (held[i].tex == t && held[i].valid())
            return true;
    return false;
}

// The picture by label (made by `load`); kept for the match while there is
// room.
tex_slot* picture_get(const char* label, tex_slot* (*load)(const char*) = tex_load)
{
    for (int i = 0; i < held_count; ++i)
        if (std::strcmp(held[i].label, label) == 0) {
            if (held[i].valid())
                return held[i].tex;
            // The stale entry is overwritten by the last one, as order does not matter here. The
            // loop must stop at once, because index i now holds a different picture; the label is
            // then loaded afresh below.
            held[i] = held[--held_count];
            break;
        }
    tex_slot* t = load(label);
    if (t && held_count < kHeldPictures && std::strlen(label) < sizeof held[0].label) {
        held_picture& h = held[held_count++];
        std::snprintf(h.label, sizeof h.label, "%s", label);
        h.tex = t;
        // The texture is remembered beside the slot so that valid() notices when the slot has been
        // given another picture since.
        h.texture = t->texture;
    }
    return t;
}

// A window lets go of a picture: one the match keeps stays.
void picture_release(tex_slot*& t)
{
    // Calling tex_free directly on a cached picture would leave later windows with a dead entry,
    // so the cache is asked first.
    if (t && !picture_held(t))
        tex_free(t);
    t = nullptr;
}

// Whether the window shows the picture.
bool window_uses(const selwin* w, const tex_slot* t)
{
    if (!w || !t)
        return false;
    if (w->tex_sys == t || w->tex_chr == t || w->tex_name == t || w->tex_frame == t || w->tex_bar == t)
        return true;
    for (const selwin_panel& p : w->com)
        if (p.portrait_tex == t)
            return true;
    for (const selwin_panel& p : w->chr)
        if (p.portrait_tex == t)
            return true;
    return false;
}

void target_release(rend_obj*& o)
{
    // The object is not freed here: its release field is set, and the caller's pointer is dropped
    // so that a second call does nothing.
    if (o)
        o->release = 2;
    o = nullptr;
}

// The kinds laid out as a grid of tiles. selwin_init takes the 36 by 64 cell and the tile frame
// from this, and selwin_cur_draw the frame's offset, so a kind added here changes all of them
// together.
bool tile_kind(int kind)
{
    return (kind >= 6 && kind <= 11) || kind == 21 || kind == 25 || kind == 26;
}

// The character count of a Shift-JIS label (a double-byte character is one).
int sjis_chars(const char* s)
{
    int n = 0;
    // A lead byte takes its follower with it, so the bytes 83 8A 41 (hex) count as two characters.
    // The p[1] test keeps a lead byte at the very end from stepping over the terminator; it counts
    // as one.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++n)
        p += ((*p >= 0x81 && *p <= 0x9f) || (*p >= 0xe0 && *p <= 0xfc)) && p[1] ? 2 : 1;
    return n;
}

void panel_free(selwin_panel& p)
{
    sprite_free(p.frame);
    sprite_free(p.portrait);
    sprite_free(p.name);
    picture_release(p.portrait_tex);
    target_release(p.status);
    sprite_free(p.status_spr);
    for (spr_entry*& c : p.card)
        sprite_free(c);
    // Zeroing comes last, because it wipes the handles that the calls above need. It also makes a
    // second free of the same panel harmless.
    p = {};
}

// Gives back just what the item made for itself. Its waza, member and team pointers are borrowed
// and stay untouched.
void item_free(selwin_item& it)
{
    sprite_free(it.text);
    for (spr_entry*& s : it.mark)
        sprite_free(s);
    for (spr_entry*& s : it.face)
        sprite_free(s);
    for (spr_entry*& s : it.small)
        sprite_free(s);
    target_release(it.label);
}

// The command panel of a command: found by its command or added (-1 full).
int com_panel(selwin* w, int id)
{
    for (int i = 0; i < w->com_cnt; ++i)
        if (w->com[i].key == id)
            return i;
    if (w->com_cnt >= SELWIN_COM_PANELS)
        return -1;
    const int i = w->com_cnt++;
    selwin_panel& p = w->com[i];
    p.in_use = 1;
    p.key = id;
    const int six = w->com_cols == 6;
    const int cw = six ? 112 : 136;
    // The row of plates is centred from the column count, then moved 4 left. With two columns of
    // 136 it starts at (1280 - 272) / 2 = 504, so plate 1 stands at 504 + 136 - 4 = 636. com_cols
    // must therefore be set before the first command is added.
    p.x = (six ? 300 : (1280 - w->com_cols * cw) / 2) + i * cw - 4;
    p.y = w->y;
    p.column = i;
    p.row = 0;
    // The plate's picture belongs to the four-seat table. With two seats the panel still exists,
    // without a frame, because the label and the bar take their position from it.
    if (selwin_four()) {
        p.frame = sprite();
        if (p.frame) {
            spr_set(p.frame, w->tex_sys, p.x + 3, p.y - 2, 0, 0, 130, 30, 86);
            p.frame->visible = w->tex_sys != nullptr;
        }
    }
    return i;
}

// The member panel's status: a mark per card the member holds (B, then Q,
// then A, six a row from the bottom) and the effect lines it carries.
void chr_panel_status(selwin_panel& p, const btl_member& m)
{
    if ((p.status = rend_new(256, 128, "chr_st"))) {
        p.status->draw_cb = chr_panel_cb;
        // The member is not copied: chr_panel_cb reads it through this pointer when the target is
        // drawn, so it has to stay in place as long as the panel does. The callback casts it back
        // to const.
        p.status->owner = const_cast<btl_member*>(&m);
        p.status->dirty = 1;
        p.status_spr = sprite();
        if (p.status_spr) {
            spr_set(p.status_spr, p.status->slot, p.x, p.y, 0, 0, 256, 128, 89);
            p.status_spr->visible = 1;
        }
    }
    tex_slot* parts = g_table_tex[TT_PARTS];
    int n = 0;
    for (int k = 0; k < 3; ++k) {
        const int cards = m.card_num[k] < 0 ? 0 : m.card_num[k];
        // n runs on over all three kinds, so the marks form one sequence. Mark 7 is the second of
        // the second row: x + 30 + 11 and y + 100 - 18. Marks beyond SELWIN_PANEL_CARDS are
        // dropped.
        for (int c = 0; c < cards && n < SELWIN_PANEL_CARDS; ++c, ++n) {
            spr_entry* s = p.card[n] = sprite();
            if (!s)
                continue;
            spr_set(s, parts, p.x + 30 + (n % 6) * 11, p.y + 100 - (n / 6) * 18, 16 * k, 256, 12, 18, 90);
            s->visible = parts != nullptr;
        }
    }
}

// The member panel of a member index (-1 full).
int chr_panel(selwin* w, int member_no, const btl_member* m)
{
    for (int i = 0; i < w->chr_cnt; ++i)
        if (w->chr[i].key == member_no)
            return i;
    if (w->chr_cnt >= SELWIN_CHR_PANELS)
        return -1;
    const int i = w->chr_cnt++;
    selwin_panel& p = w->chr[i];
    p.in_use = 1;
    p.key = member_no;
    // Panels fill two columns, and the third and fourth go 122 lower: panel 3 stands at x 641 and
    // 153 below the window's top. The positions are distinct for four panels, which is as many
    // members as selwin_waza_list passes.
    p.x = (i % 2 == 0) ? 289 : 641;
    p.y = w->y + 31 + (i >= 2 ? 122 : 0);
    p.frame = sprite();
    if (p.frame) {
        spr_set(p.frame, w->tex_sys, p.x, p.y, 0, 0, 350, 120, 86);
        p.frame->visible = w->tex_sys != nullptr;
    }
    // Without a member the panel is just its frame. With one, a missing portrait still leaves a
    // sprite, kept invisible.
    if (m) {
        const char* code = chr_code_get(m->chr_id);
        if (code && code[0]) {
            char label[96];
            std::snprintf(label, sizeof label, "CID_CHR_BTL_COM_%s", code);
            p.portrait_tex = picture_get(label);
        }
        p.portrait = sprite();
        if (p.portrait) {
            spr_set(p.portrait, p.portrait_tex, p.x, p.y - 1, 0, 0, 60, 120, 87);
            p.portrait->visible = p.portrait_tex != nullptr;
        }
        // The name strip covers ids 1..40 and 128..220; other ids show none.
        const int id = m->chr_id;
        // Names run backwards in the picture, 24 dots each: id 40 is at column 0 and id 1 at 39 *
        // 24 = 936, while id 128 is at 92 * 24 = 2208 in the lower row. A col of -1 means no name,
        // and the sprite is then never set up.
        int col = -1, row = 0;
        if (id >= 1 && id <= 40) {
            col = (40 - id) * 24;
        } else if (id >= 128 && id <= 220) {
            col = (220 - id) * 24;
            row = 128;
        }
        p.name = sprite();
        if (p.name && col >= 0) {
            spr_set(p.name, w->tex_name, p.x + 1, p.y + 2, col, row, 25, 120, 88);
            p.name->visible = w->tex_name != nullptr;
        }
        chr_panel_status(p, *m);
    }
    return i;
}

void label_set(selwin* w, selwin_item& it, const char* text)
{
    it.label = rend_new(256, 256, "com_ss");
    it.text = sprite();
    if (!it.label || !it.text)
        return;
    // Width at the full step of 16. A label of 12 characters is 192 wide, over the 176 limit, so
    // its glyphs are scaled to 17600 / 192 = 91 percent and mjcom_label_step narrows the spacing
    // to match.
    const int width = sjis_chars(text) * 16;
    rend_text_set(it.label, vg_font16, 0, 0, mjcom_label_step(width), 20, 32, text);
    if (width > 176)
        it.label->text.scale_w = 17600 / width;
    uint8_t rgb[3];
    selwin_state_colour(it.state, rgb);
    // A stopped member's skills take their own colour over the one for the item's state, and
    // stop_turn is tested before stop_turn_b. Commands keep the state's colour.
    if (it.cls != SELWIN_COM && it.waza) {
        if (it.member && it.member->stop_turn)
            rgb[0] = 64, rgb[1] = 128, rgb[2] = 64;
        else if (it.member && it.member->stop_turn_b)
            rgb[0] = 64, rgb[1] = 255, rgb[2] = 64;
    }
    it.label->text.colour = {rgb[0], rgb[1], rgb[2], 255};
    it.label->dirty = 1;
    // Labels start 19 in, which on skill rows leaves room for the icon or face that waza_row_draw
    // puts at the row's start. Commands in the six-column layout were already centred by mjcom_set
    // and are not shifted.
    const int dx = (it.cls == SELWIN_COM && w->com_cols == 6) ? 0 : 19;
    spr_set(it.text, it.label->slot, it.x + dx, it.y, 0, 0, w->cell_w, w->cell_h, 89);
    it.text->visible = 1;
}

// The sprites of a skill row: riichi marks, icon or face, NP figures.
// The owner's small face: the member picture of the owner's table actor.
tex_slot* owner_face(const selwin_item& it)
{
    const mjgamechr* owner = it.team ? mjgamechr_by_team(it.team) : nullptr;
    const table_blk* b = owner ? table_blk_of(owner) : nullptr;
    if (!b || !it.member)
        return nullptr;
    // The slot is found by address, so it.member must point into it.team's own array; a copy of
    // the member would find no face. The same index then picks the member's block on the table.
    for (int m = 0; m < TABLE_MEMBER_BLKS && m < TEAM_MEMBER_SLOTS; ++m)
        if (&it.team->member[m] == it.member)
            return b->member[m].face_tex;
    return nullptr;
}

// Adds the pictures beside a skill's label. mark[0] and mark[1] are the riichi pair, mark[2] is
// the icon or face, and the figures share it.small in the order they are drawn.
void waza_row_draw(selwin* w, selwin_item& it)
{
    if (!it.waza)
        return;
    if (waza_type_group(it.waza->kouka_type) == WAZA_GROUP_RIICHI) {
        for (int k = 0; k < 2; ++k) {
            it.mark[k] = sprite();
            if (it.mark[k]) {
                spr_set(it.mark[k], g_table_tex[TT_RITI], it.x - 2 + 15 * k, it.y, 40, 40, 16, 20, 90);
                it.mark[k]->visible = g_table_tex[TT_RITI] != nullptr;
            }
        }
    }
    tex_slot* parts = g_table_tex[TT_PARTS];
    const int cls = waza_class_get(it.waza->waza_id);
    // The skill's icon in the member panels (lit when the owner may use it
    // now), the owner's face in the plain grid.
    if ((it.mark[2] = sprite())) {
        spr_entry* s = it.mark[2];
        if (w->panel_mode) {
            // Whatever the table holds, the result is brought into 0 to 7: 10 becomes 2, and -3
            // becomes 5. A plain remainder would leave negative values negative and point above
            // the picture.
            int icon = para2_waza_get(it.waza->waza_id).table_icon;
            if (icon >= 8)
                icon -= 8;
            icon = ((icon % 8) + 8) % 8;
            const bool usable = it.state == SELWIN_ST_OK;
            spr_set(s, parts, it.x, it.y, (cls == 1 ? 384 : 320) + (usable ? 32 : 0), icon * 24, 20, 20, 91);
            s->visible = parts != nullptr;
            if (!usable)
                s->colour.r = s->colour.g = s->colour.b = 128;
        } else {
            tex_slot* face = owner_face(it);
            spr_set(s, face, it.x + 1, it.y + 2, 0, 0, 16, 16, 91);
            s->visible = face != nullptr;
        }
    }
    int n = 0;
    // Takes the next slot of it.small for one figure. When the slots run out the figure is
    // dropped, which is why the loops below also test n.
    auto small = [&](tex_slot* tex, int u, int v, int sw, int sh, int x, int y) {
        if (n >= SELWIN_SMALL)
            return;
        spr_entry* s = it.small[n++] = sprite();
        if (!s)
            return;
        spr_set(s, tex, x, y, u, v, sw, sh, 92);
        s->visible = tex != nullptr;
    };
    if (it.waza->dis_turn)
        small(g_table_tex[TT_ICON_SKL28], 0, 0, 28, 24, it.x, it.y);
    if (it.waza->cost_type == 0 && it.waza->wait) {
        small(parts, 32, 176, 24, 16, it.x + 24, it.y);
        int v = it.waza->wait;
        // Digits are put from the units leftwards, 8 apart. For 12 the 2 stands at it.x + 52 and
        // the 1 at it.x + 44, where a single digit would stand too.
        int x = it.x + (v >= 10 ? 60 : 52) - 8;
        for (; v > 0 && n < SELWIN_SMALL; v /= 10, x -= 8)
            small(parts, 32, 16 * (v % 10), 10, 15, x, it.y);
    }
    if (cls == 1) {
        small(parts, 64, 160, 16, 16, it.x + 192, it.y + 5);
        // the NP, right-aligned before the mark
        int v = it.waza->np < 0 ? 0 : it.waza->np;
        int x = it.x + 192 - 12;
        // Tested at the end so that an NP of 0 still shows one digit. For 150 the digits stand at
        // it.x + 180, 170 and 160, from the units up.
        do {
            small(parts, 64, 16 * (v % 10), 12, 15, x, it.y + 3);
            v /= 10;
            x -= 10;
        } while (v > 0 && n < SELWIN_SMALL);
        int bars[8];
        const int cnt = selwin_np_bars(it.waza->np, it.waza->np_lv_max, bars, 8);
        for (int b = 0; b < cnt && n < SELWIN_SMALL; ++b) {
            const int x = it.x + 210 + 5 * b;
            if (bars[b] >= 100) {
                small(parts, 16, 304, 8, 16, x, it.y + 6);
                continue;
            }
            // The empty bar goes down first and the fill over it. bars[b] is the fill's height in
            // dots: at 4 it covers it.y + 13 up to it.y + 17, taken from the foot of the filled
            // picture.
            small(parts, 0, 304, 8, 16, x, it.y + 6);
            // a bar partly filled: the fill rises from its foot
            if (bars[b] >= 1)
                small(parts, 8, 315 - bars[b], 8, bars[b], x, it.y + 17 - bars[b]);
        }
    }
}

// A running ban or seal in turns: "１局" from 200, "∞" from 100, else the
// turns (full-width, `width` digits) and "ターン".
void ban_turns_cat(char* text, int32_t turns, int width)
{
    // The larger limit has to be tested first, since 200 would also pass the test for 100. The
    // text is appended without a bound, so the caller's buffer needs room for it.
    if (turns >= 200) {
        std::strcat(text, "１局");
    } else if (turns >= 100) {
        std::strcat(text, "∞");
    } else {
        fullwidth_num_cat(text, turns, width);
        std::strcat(text, "ターン");
    }
}

int32_t ban_max(std::initializer_list<int32_t> v)
{
    int32_t m = 0;
    for (int32_t x : v)
        m = x > m ? x : m;
    return m;
}

void setu_cb(rend_obj* o)
{
    selwin* w = o ? static_cast<selwin*>(o->owner) : nullptr;
    if (!w)
        return;
    // The text is worked out again from w->hover at each draw and is not stored in the window, so
    // a change of text needs no more than the target's dirty flag.
    rend_text runs[SELWIN_SETU_RUNS];
    const int n = selwin_setu_runs(w, w->hover, runs, SELWIN_SETU_RUNS);
    for (int i = 0; i < n; ++i)
        rend_text_draw(o, &runs[i], i == 0);
}

}  // namespace

// Gives the longest of the bans that bear on a command, from the seat and from its team: a seat
// ban of 2 turns on chi with a team seal of 5 gives 5. Riichi looks at the seat alone. A null seat
// or team counts as no ban, and commands not listed give 0.
int32_t mjcom_ban_turns(int id, const seat_rec* seat, mjbtlteam* team)
{
    auto ban = [&](int b) -> int32_t { return seat ? seat->fuin[b] : 0; };
    auto seal = [&](int kind) -> int32_t { return team ? team_seal_turns(*team, kind) : 0; };
    switch (id) {
    case MJCOM_RITI: return ban(FUIN_RITI);
    case MJCOM_TUMO:
        return ban_max({ban(FUIN_TUMO), ban(FUIN_AGARI), seal(TEAM_CNT_SEAL_TUMO), seal(TEAM_CNT_BAN_AGARI)});
    case MJCOM_CHI:
        return ban_max({ban(FUIN_CHI), ban(FUIN_NAKI), seal(TEAM_CNT_SEAL_CHI), seal(TEAM_CNT_BAN_NAKI)});
    case MJCOM_PON:
        return ban_max({ban(FUIN_PON), ban(FUIN_NAKI), seal(TEAM_CNT_SEAL_PON), seal(TEAM_CNT_BAN_NAKI)});
    case MJCOM_KAN:
        return ban_max({ban(FUIN_ANKAN), ban(FUIN_KAN), ban(FUIN_NAKI), seal(TEAM_CNT_SEAL_KAN),
                        seal(TEAM_CNT_BAN_NAKI)});
    case MJCOM_RON:
        return ban_max({ban(FUIN_RON), ban(FUIN_AGARI), seal(TEAM_CNT_SEAL_RON), seal(TEAM_CNT_BAN_AGARI)});
    default: return 0;
    }
}

namespace {

// What a right click or Escape does in a window of the kind.
enum class leave_kind { none, close, pass };

// The long hint and the short caption both go through this one mapping, so they agree on which
// windows can be left and how. A kind that is not listed gets neither text.
leave_kind leave_of(int kind)
{
    switch (kind) {
    case SELWIN_K_TURN: return leave_kind::close;
    case SELWIN_K_RON: case SELWIN_K_TYANKAN: case SELWIN_K_RON_GRD: case SELWIN_K_NAKI_GRD: case SELWIN_K_GRD:
    case SELWIN_K_TUMO_GRD: case SELWIN_K_RITI_GRD:
        return leave_kind::pass;
    default: return leave_kind::none;
    }
}

constexpr int CAPTION_STEP = 16;  // the caption's font and character step

}  // namespace

const char* selwin_leave_hint(int kind)
{
    switch (leave_of(kind)) {
    case leave_kind::close: return "右クリックかＥＳＣキーで閉じて、捨てる牌を選びます";
    case leave_kind::pass: return "右クリックかＥＳＣキーで見送ります";
    default: return nullptr;
    }
}

const char* selwin_leave_caption(int kind)
{
    switch (leave_of(kind)) {
    case leave_kind::close: return "右クリック・ＥＳＣ：閉じる";
    case leave_kind::pass: return "右クリック・ＥＳＣ：見送り";
    default: return nullptr;
    }
}

// Judges by the first candidate alone, and the three kinds of kan share one text. It gives null
// without a seat or a candidate, and selwin_setu_runs then writes nothing.
const char* selwin_naki_call_setu(const selwin* w)
{
    const mjgamechr* a = w ? w->actor : nullptr;
    const seat_rec* s = a ? a->seat : nullptr;
    if (!s || s->kouho_cnt < 1)
        return nullptr;
    switch (s->kouho[0].type) {
    case NAKI_CHI: return mjcom_setu(MJCOM_CHI);
    case NAKI_PON: return mjcom_setu(MJCOM_PON);
    case NAKI_ANKAN: case NAKI_MINKAN: case NAKI_KAKAN: return mjcom_setu(MJCOM_KAN);
    default: return nullptr;
    }
}

void selwin_caption_box(const selwin* w, int& x, int& y, int& width, int& height)
{
    const char* text = w ? selwin_leave_caption(w->kind) : nullptr;
    // The closing caption has 13 characters, so it is 208 wide and starts at 636 - 104 = 532.
    // Without a caption the width is 0.
    width = text ? sjis_chars(text) * CAPTION_STEP : 0;
    height = CAPTION_STEP + 1;
    // centred under the row of command plates (they stand 2 dots above the
    // window's top and are 30 tall), the plates' row centred at 636
    x = 636 - width / 2;
    y = (w ? w->y : 0) + 29;
}

int selwin_setu_runs(selwin* w, int item, rend_text out[], int max)
{
    // With max at least 1 the first run cannot fail, which is why the branches below use their
    // first run unchecked. Later runs may be null when the array is full and have to be tested.
    if (!w || !out || max < 1)
        return 0;
    int n = 0;
    auto run = [&](int x, int y, int chars, int line_step) -> rend_text* {
        if (n >= max)
            return nullptr;
        rend_text& r = out[n++];
        r = {};
        r.scale_w = r.scale_h = 100;
        r.font = vg_font20;
        r.word0 = -1;
        r.colour = {255, 255, 255, 255};
        r.x_step = 20;
        r.x = x;
        r.y = y;
        r.chars = chars;
        r.line_step = line_step;
        return &r;
    };
    // the four-seat caption, last
    auto caption = [&]() {
        // Returns the run count whether or not a caption was added, so the exits below can simply
        // return its result. The caption is written lower in the same target, at SELWIN_CAPTION_V,
        // where selwin_setu_draw points a sprite of its own.
        const char* text = selwin_four() ? selwin_leave_caption(w->kind) : nullptr;
        if (!text)
            return n;
        if (rend_text* r = run(0, SELWIN_CAPTION_V, 30, CAPTION_STEP)) {
            r->font = vg_font16;
            r->x_step = CAPTION_STEP;
            sjis_copy(r->text, text, REND_TEXT_BYTES);
        }
        return n;
    };
    if (w->kind == SELWIN_K_NAKI) {
        // The call-variant window's caption: the call being made and how to
        // go back to the call window.
        const char* call = selwin_naki_call_setu(w);
        if (!call)
            return 0;
        rend_text* r = run(0, 0, 30, 20);
        sjis_copy(r->text, call, REND_TEXT_BYTES);
        if (rend_text* back = run(0, SELWIN_NAKI_BACK_Y, 30, CAPTION_STEP)) {
            back->font = vg_font16;
            back->x_step = CAPTION_STEP;
            sjis_copy(back->text, SELWIN_NAKI_BACK, REND_TEXT_BYTES);
        }
        return n;
    }
    // An index past the end gets no hint, unlike -1, which stands for nothing hovered. Both still
    // get the four-seat caption.
    if (item < 0 || item >= w->cnt) {
        // Nothing under the cursor: how the window is left, in the panel
        // where it lies inside the window (two seats).
        const char* hint = item < 0 && !selwin_four() ? selwin_leave_hint(w->kind) : nullptr;
        if (hint) {
            rend_text* r = run(0, 6, 30, 20);
            sjis_copy(r->text, hint, REND_TEXT_BYTES);
        }
        return caption();
    }
    const selwin_item& it = w->item[item];
    if (it.cls == SELWIN_COM) {
        mjbtlteam* team = it.team ? it.team : w->team;
        const int32_t ban = mjcom_ban_turns(it.id, w->actor ? w->actor->seat : nullptr, team);
        // A banned command is set to 15 characters a line with a step of 40, where the usual
        // layout has 30 and 20.
        rend_text* r = ban ? run(0, 6, 15, 40) : run(0, 6, 30, 20);
        sjis_copy(r->text, mjcom_setu(it.id), REND_TEXT_BYTES);
        if (ban) {
            char tail[64] = "　封印";
            ban_turns_cat(tail, ban, 2);
            const size_t len = std::strlen(r->text);
            // The ban is appended behind the explanation with just the bytes that are left, so a
            // long text is cut and does not overrun the run.
            sjis_copy(r->text + len, tail, int(REND_TEXT_BYTES - len));
        }
        return caption();
    }
    if (!it.waza)
        return caption();
    const waza_rec& wz = *it.waza;
    rend_text* name = run(0, 2, 30, 20);
    sjis_copy(name->text, wz.name, REND_TEXT_BYTES);
    // The name keeps within 240 pixels.
    const int name_w = sjis_chars(wz.name) * 20;
    // A name of 15 characters would be 300 wide; it gets a scale of 80 and a step of 16, and 15 *
    // 16 is 240 again. Scale and step must change together or the letters would overlap or spread.
    if (name_w > 240) {
        name->scale_w = 24000 / name_w;
        name->x_step = 20 * name->scale_w / 100;
    }
    char cost[64] = "";
    switch (wz.cost_type) {
    case WAZA_COST_FREE:
        std::strcpy(cost, "使用間隔　");
        fullwidth_num_cat(cost, wz.wait_init, 2);
        std::strcat(cost, "ターン　　");
        break;
    case WAZA_COST_NP_400: std::strcpy(cost, "必要なＮＰ４００固定"); break;
    case WAZA_COST_NP_ALL: std::strcpy(cost, wz.np_lv >= 1 ? "必要なＮＰ全て" : "必要なＮＰ１００以上"); break;
    default: break;
    }
    if (cost[0]) {
        if (rend_text* r = run(240, 4, 30, 20))
            std::strcpy(r->text, cost);
    }
    if (wz.dis_turn) {
        if (rend_text* seal = run(448, 54, 30, 20)) {
            std::strcpy(seal->text, "封印中");
            ban_turns_cat(seal->text, wz.dis_turn, 0);
            seal->colour = {48, 48, 255, 255};
        }
    }
    // Skills of class 1 are described at their NP level, the others at their ordinary level.
    const char* setu = waza_setu_text(wz.waza_id, waza_class_get(wz.waza_id) == 1 ? wz.np_lv : wz.lv);
    if (setu && setu[0]) {
        if (rend_text* d = run(10, 26, 38, 20))
            sjis_copy(d->text, setu, REND_TEXT_BYTES);
    }
    return caption();
}

// Read afresh at each call and not kept in the window. Placement, frames, hint and caption depend
// on it, so the number of actors should not change while a window is open.
bool selwin_four() { return g_mjgamechr_cnt > 2; }

bool selwin_panel_kind(int kind)
{
    return (kind >= 1 && kind <= 4) || (kind >= 13 && kind <= 20) || (kind >= 22 && kind <= 24);
}

// An unknown id gives an empty string and not null, so callers can measure and copy the result
// unchecked.
const char* mjcom_label(int id) { return id > 0 && id < MJCOM_COUNT ? k_label[id] : ""; }
const char* mjcom_setu(int id) { return id > 0 && id < MJCOM_COUNT ? k_setu[id] : ""; }

int mjcom_label_step(int width)
{
    if (width <= 176)
        return 16;
    // Both divisions round down, so the label stays inside 176: 12 characters are 192 wide, which
    // gives 91 percent, a step of 14 and 168 in all.
    return 16 * (17600 / width) / 100;
}

// Splits the NP into bars of 100: a full bar is 100, a part-filled one is tenths rounded up, an
// empty one 0. An NP of 135 over three bars gives 100, 4 and 0. The rounding makes even 1 NP show,
// and 99 gives 10, which stays apart from a full bar's 100.
int selwin_np_bars(int32_t np, int bars, int out[], int max)
{
    int n = 0;
    int32_t left = np;
    for (int b = 0; b < bars && n < max; ++b) {
        if (left >= 100)
            out[n++] = 100;
        else
            out[n++] = left >= 1 ? (left + 9) / 10 : 0;
        left -= 100;
    }
    return n;
}

void selwin_state_colour(int state, uint8_t rgb[3])
{
    static const uint8_t k[6][3] = {{128, 128, 128}, {255, 255, 255}, {224, 16, 16},
                                    {255, 160, 0},   {32, 160, 255},  {255, 0, 255}};
    // States outside the table fall back to the first row, grey.
    const int s = state >= 0 && state <= 5 ? state : 0;
    std::memcpy(rgb, k[s], 3);
}

// Makes a window but does not show it as the current one; that is selwin_make_current's part. The
// memory starts zeroed, so com_cols and asked are 0 until the caller sets them, which must happen
// before items are added. Null comes back when the allocation fails.
selwin* selwin_init(mjgamechr* a, int kind)
{
    auto* w = static_cast<selwin*>(mem_tag_alloc_zero(sizeof(selwin), "selwin"));
    if (!w)
        return nullptr;
    w->actor = a;
    w->team = a ? a->team : nullptr;
    w->kind = kind;
    if (w->team)
        hglv(*w->team);
    const bool com = selwin_panel_kind(kind);
    w->tex_sys = picture_get("CID_MA_WIN_BG_SYS");
    w->tex_chr = picture_get("CID_MA_WIN_BG_CHR");
    if (com)
        w->tex_name = picture_get("CID_MA_WIN_CHR_NAME");
    w->alt_frame = (kind < 1 || kind >= 4) ? 1 : 0;
    w->tex_frame = picture_get(w->alt_frame ? "CID_MA_SELWIN_BG2" : "CID_MA_SELWIN_BG");
    w->tex_bar = picture_get("CID_MA_SELWIN_BAR");
    w->setu = rend_new(1024, 512, "r_setu");
    if (w->setu) {
        w->setu->draw_cb = setu_cb;
        // setu_cb finds the window through this pointer and reads its kind, hover and items at
        // draw time.
        w->setu->owner = w;
    }
    w->setu_bg = sprite();
    w->setu_text = sprite();
    w->frame = sprite();
    w->spare = sprite();
    w->bar = sprite();
    w->caption = sprite();

    // The defaults describe the plain list of two columns; the tile and yuuki kinds replace them
    // below. mjcom_set places items from these numbers, so they must be final before the first
    // item.
    w->w = 702;
    w->h = 342;
    w->cell_w = 180;
    w->cell_h = 20;
    w->step_x = 180;
    w->step_y = 22;
    w->cols = 2;
    w->rows = 20;
    if (tile_kind(kind)) {
        w->cell_w = w->step_x = 36;
        w->cell_h = w->step_y = 64;
        w->margin_x = w->margin_y = 24;
        w->cols = 9;
        // Nine tiles a row, so kinds 10 and 11 have 36 cells and the other tile kinds 54.
        // selwin_hit_init sizes the hit grid from the same cols and rows.
        w->rows = (kind == 10 || kind == 11) ? 4 : 6;
    } else if (kind == SELWIN_K_YUUKI) {
        w->cell_w = w->step_x = 240;
        w->cell_h = w->step_y = 20;
        w->rows = 14;
    }
    w->panel_mode = com ? 1 : 0;
    w->x = 289;
    w->y = 182;
    if (selwin_four())
        w->y = (com ? 214 : 182) + 40;
    // Index 0 is a real item, so nothing hovered needs -1; the zeroed memory would otherwise mean
    // the first item.
    w->hover = -1;
    w->naki_hover = -1;
    if (w->frame) {
        spr_set(w->frame, w->tex_frame, w->x, w->y, 0, 0, w->w, w->h, 85);
        // At four seats a command window goes without the big frame, as its commands stand on
        // plates of their own.
        w->frame->visible = w->tex_frame != nullptr && !(com && selwin_four());
    }
    if (w->bar) {
        if (tile_kind(kind))  // the frame round a tile shows over the tiles
            spr_set(w->bar, w->tex_bar, w->x, w->y, 337, 56, 40, 66, 92);
        else
            spr_set(w->bar, w->tex_bar, w->x, w->y, 0, 0, w->cell_w, w->cell_h, 88);
        w->bar->visible = 0;
    }
    return w;
}

// Frees what the window owns but leaves g_selwin as it is, so the current window has to go through
// selwin_end. Fields that were never filled are null and pass through harmlessly.
void selwin_free(selwin* w)
{
    if (!w)
        return;
    picture_release(w->tex_sys);
    picture_release(w->tex_chr);
    picture_release(w->tex_name);
    picture_release(w->tex_frame);
    picture_release(w->tex_bar);
    sprite_free(w->setu_bg);
    sprite_free(w->setu_text);
    sprite_free(w->frame);
    sprite_free(w->spare);
    sprite_free(w->bar);
    sprite_free(w->caption);
    target_release(w->setu);
    if (w->hit)
        hit_free(w->hit);
    for (int i = 0; i < w->cnt && i < SELWIN_ITEMS; ++i)
        item_free(w->item[i]);
    // Walks the whole array and not just com_cnt entries, which is harmless because unused panels
    // are still zero.
    for (selwin_panel& p : w->com)
        panel_free(p);
    for (selwin_panel& p : w->chr)
        panel_free(p);
    if (w->naki_hit)
        hit_free(w->naki_hit);
    sprite_free(w->naki_frame);
    for (spr_entry*& s : w->naki_tile)
        sprite_free(s);
    mem_tag_free(w);
}

void selwin_end()
{
    // the hand's wait hint goes with any window
    machi_hint_hide();
    selwin* w = g_selwin;
    // The global is cleared before the window is freed, so it does not point at freed memory in
    // between. With no current window this still hides the wait hint and resets win_open.
    g_selwin = nullptr;
    g_bafu.win_open = 0;
    selwin_free(w);
}

void selwin_pictures_free()
{
    // A picture the open window shows becomes the window's own.
    for (int i = 0; i < held_count; ++i)
        if (held[i].valid() && !window_uses(g_selwin, held[i].tex))
            tex_free(held[i].tex);
    // With the list emptied, picture_held no longer finds the pictures the open window uses, so
    // that window's own picture_release frees them when it closes.
    selwin_pictures_forget();
}

// Drops the entries without freeing any texture, so it fits a moment when the slots have already
// been freed. Use selwin_pictures_free while the cache still owns them.
void selwin_pictures_forget()
{
    std::memset(held, 0, sizeof held);
    held_count = 0;
}

int selwin_pictures_held() { return held_count; }

void selwin_make_current(selwin* w)
{
    // Passing the window that is already current keeps it, where ending it would free the very
    // window being installed. Passing null just ends the present one.
    if (g_selwin && g_selwin != w)
        selwin_end();
    g_selwin = w;
    g_bafu.win_open = w != nullptr;
}

hit_mas* selwin_hit_init(selwin* w)
{
    if (!w)
        return nullptr;
    w->hit = hit_new(SELWIN_HITS, nullptr);
    if (!w->hit)
        return nullptr;
    w->hit->key_priority = 50;
    if (w->panel_mode) {
        const int cols = w->com_cols > 0 ? w->com_cols : 2;
        // Panel windows with commands get 20 rows, as the members' skills lie below the command
        // row in the same grid; without command columns the grid is 2 by 10.
        const int rows = w->com_cols > 0 ? 20 : 10;
        hit_grid_set(w->hit, cols * rows, cols, rows, 1, 1, "MJS");
    } else {
        hit_grid_set(w->hit, w->cols * w->rows, w->cols, w->rows, 1, 1, "MJS");
    }
    return w->hit;
}

void selwin_hit_link(selwin* w)
{
    if (!w || !w->hit)
        return;
    hit_grid_link(w->hit);
    // Member panels use grid columns 0 and 1, so commands from column 2 on have no member column
    // beneath them. Their down key takes the target of cell (1,1), or that cell itself when it has
    // no down target.
    if (w->panel_mode && w->com_cols > 2) {
        hit_data* link = hit_cell_get(w->hit, 1, 1);
        if (link) {
            for (int c = 2; c < w->com_cols; ++c)
                if (hit_data* h = hit_cell_get(w->hit, c, 0))
                    std::memcpy(h->down, link->down[0] ? link->down : link->name, sizeof h->down);
        }
    }
    // the keys start on the first item
    if (g_KeyInputMode && w->hit->count > 0 && w->hit->current < 0)
        w->hit->current = 0;
    hit_spr_off(w->hit);
    // until an item is hovered the panel says how the window is left (at
    // two seats, where it lies inside the window; at four its panel would
    // cover the side rivers while a call is decided)
    if (w->hover < 0)
        selwin_setu_draw(w, -1);
}

void selwin_cur_draw(selwin* w, const hit_data* h, spr_entry* bar, int item)
{
    if (!w || !h || !bar || item < 0 || item >= w->cnt)
        return;
    const selwin_item& it = w->item[item];
    if (!w->panel_mode) {
        if (tile_kind(w->kind)) {
            // The frame is 40 by 66 and the cell 36 by 64, so stepping back 2 and 1 leaves the
            // same margin on opposite sides. Other plain windows keep the position selwin_step
            // gave the bar.
            bar->x = h->x - 2;
            bar->y = h->y - 1;
        }
        return;
    }
    if (it.cls == SELWIN_COM) {
        // The bar keeps to the command's plate: it is measured from the
        // plate, whose cell the label is centred in, not from the label's
        // own cell, which moves with the label's length.
        int x = h->x, y = h->y;
        // The hit cell's position is the fallback if no plate carries the command's id.
        for (int i = 0; i < w->com_cnt; ++i)
            if (w->com[i].key == it.id) {
                x = w->com[i].x;
                y = w->com[i].y;
            }
        if (w->com_cols == 6) {
            bar->x = x;
            bar->y = y + 4;
            bar->w = 112;
        } else {
            bar->x = x + 31;
            bar->y = y + 4;
            bar->w = 96;
        }
        bar->h = 20;
        // The part of the picture used follows the bar's width, so the 96 and 112 wide bars are
        // cut from it and not stretched.
        bar->uw = bar->w;
        bar->vh = 20;
    } else {
        bar->x = h->x;
        bar->y = h->y;
        bar->w = 240;
        bar->h = 18;
        bar->uw = 210;
        bar->vh = 20;
    }
}

// Sets which sprites show and marks the target for drawing. The item passed here decides just the
// visibility; the words come from w->hover in setu_cb, so the hover must be updated before this is
// called, as selwin_step does.
void selwin_setu_draw(selwin* w, int item)
{
    if (!w)
        return;
    const bool four = selwin_four();
    // Four seats: the caption on how the window is left stands under the
    // command plates whatever is hovered (the panel's text target carries
    // it in its lower rows).
    const bool caption = four && w->setu && selwin_leave_caption(w->kind) != nullptr;
    if (w->caption) {
        int x, y, cw, ch;
        selwin_caption_box(w, x, y, cw, ch);
        spr_set(w->caption, w->setu ? w->setu->slot : nullptr, x, y, 0, SELWIN_CAPTION_V, cw, ch, 90);
        w->caption->visible = caption;
    }
    // An item shows its text unless it is a panel or has a kind from 5 to 20. With nothing hovered
    // the panel shows at two seats alone, and just for windows that have a hint.
    const bool show = item >= 0 ? item < w->cnt && w->item[item].cls != SELWIN_PANEL &&
                                      !(w->item[item].kind >= 5 && w->item[item].kind <= 20)
                                : selwin_leave_hint(w->kind) != nullptr && !four;
    if (!show) {
        if (w->setu_bg)
            w->setu_bg->visible = 0;
        if (w->setu_text)
            w->setu_text->visible = 0;
        // The caption lives in the same target as the hidden text, so that target still has to be
        // drawn again.
        if (caption)
            w->setu->dirty = 1;
        return;
    }
    const int x = four ? 380 : 298, y = four ? 304 : 459;
    if (w->setu_bg) {
        spr_set(w->setu_bg, g_table_tex[TT_TALK_INFO], x, y, 0, 0, 800, 80, 89);
        // the two-seat table keeps the panel hidden
        w->setu_bg->visible = four && g_table_tex[TT_TALK_INFO] != nullptr;
    }
    if (w->setu_text && w->setu) {
        // the text shows at both tables
        spr_set(w->setu_text, w->setu->slot, x + 2, y + 2, 0, 0, 800, 80, 90);
        w->setu_text->visible = 1;
    }
    if (w->setu)
        w->setu->dirty = 1;
}

void tile_fit(spr_entry* face, spr_entry* edge, int width)
{
    if (!face || face->w <= width || face->w <= 0)
        return;
    // The height is worked out first, because it needs the old width: a face of 48 by 72 fitted to
    // 36 becomes 54 tall. Faces already narrow enough are left alone, so a tile is not enlarged.
    face->h = face->h * width / face->w;
    face->w = width;
    if (edge && edge->w > 0) {
        // The edge hangs directly under the face, so it follows the shortened height before being
        // scaled itself.
        edge->y = face->y + face->h;
        edge->h = edge->h * width / edge->w;
        edge->w = width;
    }
}

void selwin_hai_draw(mjgamechr* a, uint8_t tile, int x, int y, spr_entry* face, spr_entry* edge)
{
    const table_blk* b = table_blk_of(a);
    const hai_atlas* set = b ? b->atlas[ATLAS_USE_HAND] : nullptr;
    if (!set) {
        tile_hide(face);
        tile_hide(edge);
        return;
    }
    const int c = hai_cell_tbl[tile];
    tile_put(face, *set, c, x, y, 91);
    // Tile 0 takes another edge cell than the rest. The edge starts where the face ends and lies
    // one priority beneath it.
    tile_put(edge, *set, tile ? 35 : 36, x, y + cell_h(*set, c), 90);
}

int selwin_item_hit(const selwin* w, int item)
{
    if (!w || !w->hit)
        return -1;
    for (int i = 0; i < w->hit->count; ++i)
        if (static_cast<int>(w->hit->items[i].value[0]) == item)
            return i;
    return -1;
}

void selwin_hover_set(selwin* w, int item)
{
    if (w && w->hit)
        w->hit->current = selwin_item_hit(w, item);
}

// Runs once a frame and returns the decided item's index, SELWIN_CANCEL or SELWIN_IDLE. Cancel is
// tested first, so it wins over a decision made in the same frame and leaves the hover as it was.
int selwin_step(selwin* w)
{
    if (!w)
        return SELWIN_IDLE;
    if (g_BtnTrigger & BTN_CANCEL)
        return SELWIN_CANCEL;
    // A click decides the item under the pointer on its own frame; it would
    // otherwise only light an item the pointer came onto this frame, or one
    // the keys had left elsewhere.
    const hit_data* h = w->hit ? hit_click_cur(w->hit) : nullptr;
    const int idx = h && static_cast<int>(h->value[0]) < w->cnt ? static_cast<int>(h->value[0]) : -1;
    // Sound, bar and text are touched on a change alone; otherwise the sound would start again in
    // each frame the pointer rests on an item.
    if (idx != w->hover) {
        w->hover = idx;
        if (idx >= 0) {
            if (w->bar) {
                w->bar->x = h->x;
                w->bar->y = h->y;
                w->bar->visible = w->tex_bar != nullptr;
            }
            se_sys_play(SE_SEL);
            selwin_cur_draw(w, h, w->bar, idx);
            selwin_setu_draw(w, idx);
        } else {
            if (w->bar)
                w->bar->visible = 0;
            selwin_setu_draw(w, -1);
        }
    }
    // Tested after the hover update, so a click on a newly reached item returns that item and not
    // the one before.
    if ((g_BtnTrigger & BTN_DECIDE) && w->hover >= 0)
        return w->hover;
    return SELWIN_IDLE;
}

// --- Items -----------------------------------------------------------------

int mjcom_com_state(int kind, int id, int state, int enable, const seat_rec* seat, const mjbtlteam* team)
{
    int s = state;
    // A negative state asks for the default to be worked out here, while 0 and above is taken as
    // given. The order command is open in kinds 1, 2 and 12, and there it still depends on enable.
    if (s < 0) {
        if (id == MJCOM_SCOUT || id == MJCOM_HATENA)
            s = SELWIN_ST_NONE;
        else if (id == MJCOM_ORDER && kind != 1 && kind != 2 && kind != 12)
            s = SELWIN_ST_NONE;
        else
            s = enable ? SELWIN_ST_OK : SELWIN_ST_NONE;
    }
    // Bans come after the state is chosen, so they override even one the caller gave.
    if (seat) {
        const uint8_t* f = seat->fuin;
        bool ban = false;
        switch (id) {
        case MJCOM_RITI: ban = f[FUIN_RITI]; break;
        case MJCOM_TUMO: ban = f[FUIN_TUMO] || f[FUIN_AGARI]; break;
        case MJCOM_CHI: ban = f[FUIN_NAKI] || f[FUIN_CHI]; break;
        case MJCOM_PON: ban = f[FUIN_NAKI] || f[FUIN_PON]; break;
        case MJCOM_KAN:
            // The general call ban stops a kan just in the SELWIN_K_RON window; elsewhere the two
            // kan bans alone count.
            ban = f[FUIN_ANKAN] || f[FUIN_KAN] || (kind == SELWIN_K_RON && f[FUIN_NAKI]);
            break;
        case MJCOM_RON: ban = f[FUIN_NAKI] || f[FUIN_AGARI] || f[FUIN_RON]; break;
        case MJCOM_TYANKAN: ban = f[FUIN_NAKI] || f[FUIN_CHI]; break;
        default: break;
        }
        if (ban)
            s = SELWIN_ST_OFF;
    }
    // Tested last, so it replaces whatever was decided above, a ban included.
    if (id == MJCOM_YUUKI && team && team->no_waza)
        s = SELWIN_ST_BLOCKED;
    return s;
}

int mjcom_waza_state(int asked, int riti_group, int riti_ok, int other_riti, int32_t seal, int32_t dis_turn,
                     int kouka_type)
{
    // Later tests override earlier ones: a skill that is allowed but sealed shows as sealed, and
    // one that also has dis_turn set shows as off.
    int s = asked == 0 ? SELWIN_ST_NONE : asked == 2 ? SELWIN_ST_BLOCKED : SELWIN_ST_OK;
    // Riichi skills need riti_ok, and those of type 10 need the other side to be in riichi as
    // well. The test applies just to skills that were otherwise usable.
    if (s == SELWIN_ST_OK && riti_group && (!riti_ok || (kouka_type == 10 && !other_riti)))
        s = SELWIN_ST_BLOCKED;
    // 1000 divides the two kinds of seal: 999 is still a plain seal, 1000 is one for the hand.
    if (seal != 0)
        s = seal < 1000 ? SELWIN_ST_SEALED : SELWIN_ST_SEALED_HAND;
    if (dis_turn != 0)
        s = SELWIN_ST_OFF;
    return s;
}

int mjcom_set(selwin* w, int item_kind, int id, int state, int enable, int riti_ok, waza_rec* waza,
              btl_member* member, mjbtlteam* team, seat_rec* seat)
{
    if (!w || w->cnt >= SELWIN_ITEMS)
        return -1;
    // Tested before anything is made, since an item without a cell could not be hovered or
    // decided.
    if (w->hit && w->hit->count >= w->hit->capacity)
        return -1;
    const int index = w->cnt;
    selwin_item& it = w->item[index];
    it = {};
    it.kind = item_kind;
    it.id = id;
    it.enable = enable;
    it.waza = waza;
    it.member = member;
    it.team = team;
    // The kind selects the class: 1 is a command, 2 or -5 to -20 a skill, 3 a tile, and the rest
    // are panels. The negative range also carries the row within a member's panel.
    const bool is_waza = item_kind == 2 || (item_kind <= -5 && item_kind >= -20);
    if (item_kind == 1) {
        it.cls = SELWIN_COM;
        it.state = mjcom_com_state(w->kind, id, state, enable, seat, team);
    } else if (is_waza) {
        it.cls = SELWIN_WAZA;
        // A state given by the caller is final and skips the tests below; a missing skill record
        // counts as not available.
        if (state >= 0 || !waza) {
            it.state = state >= 0 ? state : SELWIN_ST_NONE;
        } else {
            chr_team_bind();
            const int asked = mjc(w->asked ? w->asked : w->kind, *waza);
            const mjgamechr* other = team ? mjgamechr_other_get(team) : nullptr;
            const int other_riti = other && other->seat ? other->seat->riti : 0;
            // The id is checked against the seal table before it is used as an index, and ids
            // outside it count as unsealed.
            const int32_t seal = team && waza->waza_id >= 0 && waza->waza_id < TEAM_WAZA_IDS
                                     ? team->waza_seal[waza->waza_id]
                                     : 0;
            it.state = mjcom_waza_state(asked, waza_type_group(waza->kouka_type) == WAZA_GROUP_RIICHI, riti_ok,
                                        other_riti, seal, waza->dis_turn, waza->kouka_type);
        }
    } else if (item_kind == 3) {
        it.cls = SELWIN_TILE;
        it.state = state >= 0 ? state : 0;
        it.tile = static_cast<uint8_t>(id);
    } else {
        it.cls = SELWIN_PANEL;
        it.state = state >= 0 ? state : SELWIN_ST_NONE;
    }

    // placement
    int col = 0, row = 0;
    it.w = w->cell_w;
    it.h = w->cell_h;
    if (w->panel_mode && it.cls == SELWIN_COM) {
        const int p = com_panel(w, id);
        // Giving up here leaks nothing: sprites are made further down, and cnt has not been
        // raised, so the next item reuses this slot.
        if (p < 0)
            return -1;
        selwin_panel& pn = w->com[p];
        const int chars = sjis_chars(mjcom_label(id));
        if (w->com_cols == 6) {
            // Centres the label on its plate: 3 characters start (112 - 51) / 2 = 30 in. From 7
            // characters on there is no room left to centre, so the label starts at the plate's
            // edge.
            it.x = chars < 7 ? pn.x + (112 - chars * 17) / 2 : pn.x;
            it.w = 112;
        } else {
            it.x = pn.x + (130 - chars * 20) / 2;
            it.w = 136;
        }
        it.y = pn.y + 4;
        it.h = 28;
        col = pn.column;
        row = 0;
    } else if (w->panel_mode && item_kind <= -5 && item_kind >= -20 && member && team) {
        int member_no = 0;
        for (int m = 0; m < TEAM_MEMBER_SLOTS; ++m)
            if (&team->member[m] == member)
                member_no = m;
        const int p = chr_panel(w, member_no, member);
        if (p < 0)
            return -1;
        selwin_panel& pn = w->chr[p];
        // Undoes the coding of selwin_waza_list: kind -5 is row 0 and -8 is row 3, which lies 18 *
        // 3 + 4 = 58 below the panel's top.
        const int r = -5 - item_kind;
        it.x = pn.x + 104;
        it.y = pn.y + 18 * r + 4;
        it.w = 220;
        it.h = 18;
        col = p % 2;
        // Grid row 0 belongs to the commands. The upper pair of panels starts at row 1 and the
        // lower pair at row 9, so row 3 of panel 2 is grid row 12 in column 0.
        row = (p / 2) * 8 + 1 + r;
    } else {
        // Filled line by line: with nine columns item 10 lands in column 1 of row 1.
        col = index % w->cols;
        row = index / w->cols;
        it.x = w->x + w->margin_x + col * w->step_x;
        it.y = w->y + w->margin_y + row * w->step_y;
    }
    it.column = col;
    it.row = row;

    if (it.cls == SELWIN_TILE) {
        it.face[0] = sprite();
        it.face[1] = sprite();
        selwin_hai_draw(w->actor, it.tile, it.x, it.y, it.face[0], it.face[1]);
        // Has to follow the drawing, which puts the tile at its natural size; this shrinks face
        // and edge to the cell.
        tile_fit(it.face[0], it.face[1], w->cell_w);
        it.mark[0] = sprite();
        if (it.mark[0])
            spr_set(it.mark[0], g_table_tex[TT_MARK_PAI_NO], it.x - 2, it.y + 12, 0, 0, 40, 40, 92);
    } else {
        label_set(w, it, it.cls == SELWIN_COM ? mjcom_label(id) : waza ? waza->name : "");
        if (it.cls == SELWIN_WAZA)
            waza_row_draw(w, it);
    }

    if (w->hit) {
        char name[HIT_NAME];
        // The name carries the grid position behind the same prefix that selwin_hit_init passes to
        // hit_grid_set, so the two have to be changed together.
        std::snprintf(name, sizeof name, "%s_%d_%d", "MJS", col, row);
        if (hit_data* h = hit_add(w->hit, nullptr, 0, it.x, it.y, it.w, it.h, name, 0, 0, 0, 0,
                                  static_cast<uint32_t>(index), 0, 0, 0)) {
            h->column = col;
            h->row = row;
            ++w->hit->grid_items;
        }
    }
    ++w->cnt;
    return index;
}

// Adds the skills of up to four members, and does nothing at the four-seat table. At two seats
// each skill becomes an item of its member's panel, or of the plain grid without panels.
void selwin_waza_list(selwin* w, mjbtlteam* team, int riti_ok, seat_rec* seat)
{
    if (!w || !team || selwin_four())
        return;
    const int members = team->member_count < 4 ? team->member_count : 4;
    // The panels are made before any skill, so they stand in member order and a member without
    // skills has one too.
    if (w->panel_mode)
        for (int m = 0; m < members; ++m)
            if (team->member[m].in_use)
                chr_panel(w, m, &team->member[m]);
    for (int m = 0; m < members; ++m) {
        btl_member& mb = team->member[m];
        if (!mb.in_use)
            continue;
        int row = 0;
        // Two passes put the skills of class 0 before those of class 1, while row counts on
        // through both.
        for (int cls = 0; cls <= 1; ++cls) {
            for (int i = 0; i < mb.waza_count && i < MEMBER_WAZA_MAX; ++i) {
                waza_rec& wz = mb.waza[i];
                if (!wz.in_use || waza_class_get(wz.waza_id) != cls)
                    continue;
                // The row is coded into the item kind, -5 for the first. Kinds below -20 would no
                // longer count as skills in mjcom_set, so rows after the sixteenth are skipped.
                const int kind = w->panel_mode ? -5 - row : 2;
                if (kind < -20)
                    continue;
                mjcom_set(w, kind, 0, -1, 1, riti_ok, &wz, &mb, team, seat);
                ++row;
            }
        }
    }
}

void chr_panel_cb(rend_obj* o)
{
    if (!o)
        return;
    rend_text empty{};
    empty.colour = {255, 255, 255, 255};
    // The empty run is drawn before the member is tested, so it is drawn even when there is no
    // member to describe.
    rend_text_draw(o, &empty, 1);
    const auto* m = static_cast<const btl_member*>(o->owner);
    if (!m)
        return;
    status_line lines[MEMBER_STATUS_LINES];
    const int n = member_status_lines(*m, lines, MEMBER_STATUS_LINES);
    // Lines are 12 apart from y 3, so the third one stands at 27.
    for (int i = 0; i < n; ++i)
        text_fit_draw(o, lines[i].text, 76, 28, 3 + 12 * i, lines[i].colour.r, lines[i].colour.g, lines[i].colour.b);
}
