// The win's result window, its reward panel and the bond panel (see
// agari_d.h).
#include "table/agari_d.h"

#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "app/voice.h"
#include "flow/chr_rec.h"
#include "flow/chr_prog.h"
#include "flow/gameflag_rec.h"
#include "flow/item.h"
#include "flow/match_set.h"
#include "flow/menu_shell.h"
#include "flow/para2.h"
#include "flow/save.h"
#include "mahjong/ru3_sys.h"
#include "match/mj_main.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "skills/kouka.h"
#include "skills/kouka_query.h"
#include "skills/waza_list.h"
#include "table/present.h"
#include "table/serifu.h"
#include "table/table_services.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

// Points at the static g_agari_d_rec between agari_d_init and agari_d_off. The draw, reward and
// bond panel functions return at once while it is null.
agari_d_rec* g_agari_d = nullptr;
int32_t g_agari_skip = 0;

namespace {

// The win panel's pictures, in the order of its record's slots.
const char* const panel_pictures[] = {"CID_MA_YAKU_WIN",    "CID_MA_YAKU_NAME", "CID_MA_YAKU_TEN", "CID_MA_YAKU_PT_BG",
                                      "CID_MA_YAKU_PT_KAZ", "CID_MA_RESULT_BG", "CID_TEX_ITEM_MARK"};

agari_d_rec g_agari_d_rec;

constexpr int32_t QP_START = 12345678;
constexpr int32_t EMBER_START = 123456;
constexpr int YAKU_DORA = 36;
constexpr int YAKU_WIDE = 38;
constexpr int32_t LIMIT_EMBERS[8] = {16, 24, 32, 40, 48, 56, 64, 72};

constexpr int HERO = 40;
constexpr int HERO_ALT = 39;
constexpr int SUKA_X = 384;
constexpr int SUKA_STEP = 190;
constexpr int SUKA_Y = 483;
constexpr int SUKA_PRIO = 97;
constexpr int BOND_GAIN_SHOWN_MAX = 999;

// The guard words of a team the plate choice reads (first to fourth).
int32_t guard_word(const mjbtlteam& t, int n) { return t.rsv_253280[n & 3]; }

// Takes the slot by reference and nulls it, so a redraw that fills fewer slots leaves no pointer
// to a dropped sprite behind.
void sprite_drop(spr_entry*& s)
{
    spr_clear(s);
    s = nullptr;
}

// Answers null without a texture or when spr_new gives no entry. Callers store the result
// unchecked, so any sprite slot may be null.
spr_entry* sprite_put(tex_slot* tex, int x, int y, int u, int v, int w, int h, int prio)
{
    if (!tex)
        return nullptr;
    spr_entry* s = spr_new();
    if (!s)
        return nullptr;
    spr_set(s, tex, x, y, u, v, w, h, prio);
    s->visible = 1;
    return s;
}

// Digits of n laid right to left from x (the last digit there) at step
// pixels; cells from (digit x cell_w, v). Fills the sprite list from first;
// answers the next free index.
int digits_put(spr_entry** list, int first, int cap, tex_slot* tex, int32_t n, int x, int y, int step, int cell_step,
               int v, int w, int h, int prio)
{
    // Widened before negating, because the lowest int32_t has no positive counterpart in 32 bits.
    // The sign itself is not drawn.
    uint32_t m = n < 0 ? uint32_t(-int64_t(n)) : uint32_t(n);
    int i = first;
    // The body runs before the test, so 0 still gets one digit. With x 504 and step 24, 305 puts 5
    // at 504, 0 at 480 and 3 at 456. Units come first, so a full list loses the leading digits.
    do {
        if (i >= cap)
            break;
        list[i++] = sprite_put(tex, x, y, int(m % 10) * cell_step, v, w, h, prio);
        x -= step;
        m /= 10;
    } while (m);
    return i;
}

const agari_rec* winner_rec()
{
    ru3_sys* t = g_mj_client_sys;
    // A winner number outside 0..3 means there is no winning hand to show. The number then goes
    // through seki_map to find the seat.
    if (!t || t->agari_no < 0 || t->agari_no >= 4)
        return nullptr;
    return &t->seat[t->seki_map[t->agari_no] & 3].agari_sel;
}

void window_sprites_drop(agari_d_rec& d)
{
    sprite_drop(d.window);
    for (int i = 0; i < AGARI_ROWS; ++i) {
        sprite_drop(d.yaku_name[i]);
        for (spr_entry*& s : d.yaku_digit[i])
            sprite_drop(s);
    }
    for (spr_entry*& s : d.total)
        sprite_drop(s);
}

void reward_sprites_drop(agari_d_rec& d)
{
    for (spr_entry*& s : d.reward)
        sprite_drop(s);
    sprite_drop(d.item_spr);
}

void tex_drop(tex_slot*& t)
{
    if (t)
        tex_free(t);
    t = nullptr;
}

}  // namespace

int32_t agari_yaku_voice(int32_t yaku_id, int32_t fan)
{
    // The dora yaku speaks its count: fan 1 gives 62, fan 7 gives 68, and 8 or more all give 69. A
    // count below 1 falls through to 62 further down.
    if (yaku_id == YAKU_DORA && fan >= 1)
        return fan >= 8 ? 69 : 61 + fan;
    if (yaku_id < 0 || yaku_id > 54)
        return -1;
    if (yaku_id == 0 || yaku_id == 34)
        return 0;
    if (yaku_id == 1)
        return 70;
    if (yaku_id == 2)
        return 71;
    // Ids 34 and 36 have their own answers, so the offset shrinks by one after each to keep the
    // voices consecutive: 33 gives 42, 35 gives 43, 37 gives 44.
    if (yaku_id <= 33)
        return yaku_id + 9;
    if (yaku_id == 35)
        return 43;
    if (yaku_id == YAKU_DORA)
        return 62;
    return yaku_id + 7;
}

int32_t agari_limit_voice(int32_t limit_level)
{
    if (limit_level <= 0 || limit_level > 20)
        return -1;
    // Levels 1 to 11 map to voices 0 to 10. Level 12 shares voice 10 with level 11, and 13 to 20
    // all use voice 11.
    if (limit_level <= 11)
        return limit_level - 1;
    return limit_level == 12 ? 10 : 11;
}

void agari_hand_rewards(const agari_rec& r, int32_t rate, int32_t* qp, int32_t* embers)
{
    int32_t e = 0;
    const int n = std::min<int>(r.yaku_cnt, AGARI_ROWS);
    if (r.limit_level >= 5) {
        // Two runs of levels share the table: 5 to 12 and 13 to 20 both read entries 0 to 7, so
        // levels 5 and 13 each give 16. The clamp holds higher levels at the last entry.
        e = LIMIT_EMBERS[std::clamp(r.limit_level < 13 ? r.limit_level - 5 : r.limit_level - 13, 0, 7)];
    } else {
        for (int i = 0; i < n; ++i)
            e += r.yaku[i].fan;
    }
    e += n;
    int32_t q = r.points / 100;
    // A rate of 0 means unscaled, not nothing. The product is taken in 64 bits and the division
    // drops the fraction: 7 embers at rate 150 become 10.
    if (rate != 0) {
        q = int32_t(int64_t(q) * rate / 100);
        e = int32_t(int64_t(e) * rate / 100);
    }
    *qp = q;
    *embers = e;
}

int32_t agari_guard_plate(mjbtlteam& lose, const agari_rec& r)
{
    // Later checks overwrite earlier ones, so the order of the tests is the priority of the
    // plates. Moving a test changes which plate shows when several guards apply.
    int32_t plate = r.dora_cancel ? 12 : -1;
    if (guard_word(lose, 0))
        plate = 40;
    if (grd_cut_pct(lose) != 0)
        plate = team_kouka_chk(lose, 40) ? 26 : 9;
    if (team_kouka_chk(lose, 39))
        plate = 41;
    if (r.limit_level >= 5) {
        if (grd_yakuman_chk(lose))
            plate = 25;
        else if (guard_word(lose, 1))
            plate = 23;
        else if (((r.limit_level >= 6 && r.limit_level <= 12) || r.limit_level >= 14) && guard_word(lose, 2))
            plate = 37;
    } else {
        if (grd_normal_chk(lose))
            plate = 27;
        else if (guard_word(lose, 3))
            plate = 26;
        // A separate test rather than an else, so at levels 0 and 1 this plate replaces 27 or 26
        // chosen just above.
        if (r.limit_level < 2 && grd_low_chk(lose))
            plate = 36;
    }
    // A limit of 0 means no such guard. With a limit of 3, a hand of 3 han gets plate 10 and one
    // of 4 han keeps the earlier choice.
    const int limit = grd_han_limit(lose);
    if (limit != 0 && r.han <= limit)
        plate = 10;
    if (grd_all_chk(lose))
        plate = 39;
    return plate;
}

void agari_d_ahead()
{
    for (const char* label : panel_pictures)
        tex_ahead(label);
}

void agari_d_init()
{
    if (g_mj.set.layout == MJ_LAYOUT_FOUR)
        serifu_all_off();
    // An open window is taken down first, because the reset of the record below would lose its
    // texture and sprite pointers.
    if (g_agari_d)
        agari_d_off();
    g_agari_d = &g_agari_d_rec;
    g_present.win_team = nullptr;
    g_present.lose_team = nullptr;
    g_agari_skip = 0;
    agari_d_rec& d = g_agari_d_rec;
    d = agari_d_rec{};
    // Slots and picture names are paired by position, so both lists must change together; the
    // assertion checks only their lengths.
    tex_slot** const at[] = {&d.win_tex, &d.name_tex, &d.ten_tex, &d.pt_bg_tex, &d.pt_kaz_tex, &d.result_tex,
                             &d.mark_tex};
    static_assert(std::size(at) == std::size(panel_pictures));
    for (size_t i = 0; i < std::size(at); ++i)
        *at[i] = tex_load(panel_pictures[i]);
    d.item_text = rend_new(1024, 64, "r_res");
    d.match_embers = g_mj.set.ember_bonus;
    d.match_qp = g_mj.set.qp_bonus;
    d.prize_item = g_mj.set.prize_item;
    d.prize2 = g_mj.set.prize2;
    if (d.item_text) {
        d.item_text->draw_cb = agari_item_text_cb;
        // The owner word carries the item id to agari_item_text_cb, which draws nothing for id 0.
        d.item_text->user[0] = d.prize_item;
        d.item_text->dirty = 1;
    }
    // These starting values stand until agari_reward_set replaces them; agari_reward_draw shows
    // whatever the two totals hold.
    d.qp_total = QP_START;
    d.ember_total = EMBER_START;
}

void agari_d_off()
{
    if (!g_agari_d)
        return;
    // Must come while g_agari_d is still set, since suka_off returns on null and the members' face
    // textures would stay loaded.
    suka_off();
    agari_d_rec& d = *g_agari_d;
    window_sprites_drop(d);
    reward_sprites_drop(d);
    for (tex_slot** t : {&d.win_tex, &d.name_tex, &d.ten_tex, &d.pt_bg_tex, &d.pt_kaz_tex, &d.result_tex, &d.mark_tex})
        tex_drop(*t);
    if (d.item_text)
        rend_free(d.item_text);
    d = agari_d_rec{};
    g_agari_d = nullptr;
}

void agari_d_draw()
{
    if (!g_agari_d)
        return;
    agari_d_rec& d = *g_agari_d;
    // The window is rebuilt from nothing on each call, so a change to rows_shown or totals_shown
    // appears at the next draw.
    window_sprites_drop(d);
    d.window = sprite_put(d.win_tex, 320, 186, 0, 0, 640, 320, 94);
    const agari_rec* r = winner_rec();
    if (!r)
        return;
    const int rows = std::clamp<int>(std::min<int>(d.rows_shown, r->yaku_cnt), 0, AGARI_ROWS);
    for (int i = 0; i < rows; ++i) {
        const int id = r->yaku[i].id < 0 ? 0 : r->yaku[i].id;
        const int y = 198 + 26 * i;
        // The name sheet has three columns of 140 by 24 cells: id 38 is column 2, row 12, so it
        // reads from (280, 288) and takes the wider cut.
        d.yaku_name[i] = sprite_put(d.name_tex, 336, y, (id % 3) * 140, (id / 3) * 24, id == YAKU_WIDE ? 198 : 138, 22, 95);
        // A row has three digit slots, so a value of 1000 or more gets no number at all.
        if (r->yaku[i].fan < 1000)
            digits_put(d.yaku_digit[i], 0, 3, d.ten_tex, r->yaku[i].fan, 504, y, 24, 24, 0, 24, 24, 95);
    }
    // Stored here, before the totals check, for agari_reward_set and agari_rewards_pay. Both
    // therefore need at least one earlier draw with a valid winner.
    agari_hand_rewards(*r, g_mj.set.reward_rate, &d.hand_qp, &d.hand_embers);
    if (!d.totals_shown)
        return;
    int n = 0;
    d.total[n++] = sprite_put(d.ten_tex, 908, 448, 0, 48, 24, 24, 95);
    n = digits_put(d.total, n, AGARI_TOTAL_SPR, d.ten_tex, r->points, 888, 448, 20, 24, 24, 24, 24, 95);
    // A hand with a limit level shows the limit's picture in place of han and fu, level 1 being
    // cut at height 120.
    if (r->limit_level != 0) {
        if (n < AGARI_TOTAL_SPR)
            d.total[n++] = sprite_put(d.ten_tex, 786, 424, 0, (r->limit_level + 4) * 24, 146, 24, 95);
        return;
    }
    // The three numbers can together need more than the 24 slots, so the index is checked before
    // each further picture.
    if (n < AGARI_TOTAL_SPR)
        d.total[n++] = sprite_put(d.ten_tex, 908, 424, 0, 72, 24, 24, 95);
    n = digits_put(d.total, n, AGARI_TOTAL_SPR, d.ten_tex, r->han, 887, 424, 21, 24, 24, 24, 24, 95);
    if (n < AGARI_TOTAL_SPR)
        d.total[n++] = sprite_put(d.ten_tex, 908, 400, 0, 96, 24, 24, 95);
    digits_put(d.total, n, AGARI_TOTAL_SPR, d.ten_tex, r->fu, 887, 400, 21, 24, 24, 24, 24, 95);
}

void agari_reward_set()
{
    if (!g_agari_d)
        return;
    agari_d_rec& d = *g_agari_d;
    // The mode is never 0 after this call, which is what lets agari_rewards_pay act.
    d.reward_mode = d.opp_bust ? 2 : 1;
    if (d.reward_mode == 1) {
        // agari_d_init loaded the match's prize in advance. Clearing it for a single won hand
        // keeps it off the panel and out of agari_rewards_pay.
        d.prize_item = 0;
        d.prize2 = 0;
        if (d.item_text)
            d.item_text->user[0] = 0;
    }
    d.qp_total = d.hand_qp + (d.reward_mode == 2 ? d.match_qp : 0);
    d.ember_total = d.hand_embers + (d.reward_mode == 2 ? d.match_embers : 0);
    agari_reward_draw();
}

void agari_reward_draw()
{
    if (!g_agari_d)
        return;
    agari_d_rec& d = *g_agari_d;
    reward_sprites_drop(d);
    tex_slot* t = d.result_tex;
    int n = 0;
    // Four fixed pictures and two numbers of at most ten digits fill at most 24 of the 48 slots,
    // so these puts need no check.
    d.reward[n++] = sprite_put(t, 368, 428, 0, 0, 170, 42, 96);
    d.reward[n++] = sprite_put(t, 453, 435, 256, 128, 56, 30, 97);
    n = digits_put(d.reward, n, AGARI_REWARD_SPR, t, d.qp_total, 435, 435, 18, 24, 128, 20, 24, 97);
    d.reward[n++] = sprite_put(t, 572, 428, 0, 64, 170, 42, 96);
    d.reward[n++] = sprite_put(t, 657, 435, 256, 160, 56, 30, 97);
    n = digits_put(d.reward, n, AGARI_REWARD_SPR, t, d.ember_total, 639, 435, 18, 24, 160, 20, 24, 97);
    if (d.reward_mode == 2 && n < AGARI_REWARD_SPR)
        d.reward[n++] = sprite_put(t, 320, 482, 0, 288, 640, 52, 96);
    if (d.prize_item != 0) {
        if (n < AGARI_REWARD_SPR)
            d.reward[n++] = sprite_put(t, 320, 536, 0, 352, 640, 52, 96);
        if (d.item_text && d.item_text->slot) {
            d.item_spr = sprite_put(d.item_text->slot, 344, 549, 0, 0, 1024, 24, 97);
            d.item_text->user[0] = d.prize_item;
            d.item_text->dirty = 1;
        }
    }
    // Shows nothing unless suka_init has already built the party's block.
    if (d.reward_mode == 2)
        suka_draw_on();
}

void agari_item_text_cb(rend_obj* o)
{
    if (!o || !g_agari_d)
        return;
    const uint32_t id = uint32_t(o->user[0]);
    if (id == 0)
        return;
    const char* name = item_name_get(id);
    const para2_item& row = para2_item_get(item_row_get(id));
    // One byte longer than the field, leaving room for a terminator after a full description.
    char desc[sizeof row.desc + 1];
    sjis_copy(desc, row.desc, int(sizeof desc));
    char text[512];
    std::snprintf(text, sizeof text, "概念礼装：%s（%s）を入手した！", name ? name : "", desc);
    menu_text_put(o, text, 21, 600, 0, 0, 255, 255, 255, 255);
}

// --- the bond panel ---------------------------------------------------------

void suka_init(mjgamechr* winner)
{
    if (!g_agari_d || !winner || !winner->team)
        return;
    suka_block& b = g_agari_d->suka;
    // Frees the faces of an earlier party. It also resets the block, so built may only be set
    // afterwards.
    suka_off();
    b.built = 1;
    const mjbtlteam& t = *winner->team;
    const int members = std::clamp(t.member_count, 0, TEAM_HOLDER_SLOT);
    // The team index and the panel index advance separately, so a skipped hero leaves no gap: with
    // the hero first, the next two members stand at 384 and 574.
    for (int i = 0; i < members && b.count < SUKA_MEMBERS; ++i) {
        const int id = t.member[i].chr_id;
        if (id == HERO || id == HERO_ALT)
            continue;
        suka_member& m = b.m[b.count];
        m.x = SUKA_X + SUKA_STEP * b.count;
        m.y = SUKA_Y;
        m.chr_id = id;
        // A member without a character code keeps the place, level and gain but has no face
        // picture.
        if (id > 0 && id <= CHR_CODE_MAX && chr_code_tbl[id][0]) {
            char label[48];
            std::snprintf(label, sizeof label, "CID_CHR_KZN_MJ_%s", chr_code_tbl[id]);
            m.face_tex = tex_load(label);
        }
        const chr_rec* c = save_rec ? chr_rec_get(id) : nullptr;
        m.lv = c ? c->bond_lv : 0;
        // A member at the level cap is shown a gain of 0.
        m.gain = m.lv >= kizuna_lv_cap() ? 0 : g_mj.set.bond_pt;
        ++b.count;
    }
}

void suka_draw_on()
{
    if (!g_agari_d || !g_agari_d->suka.built)
        return;
    tex_slot* t = g_agari_d->result_tex;
    suka_block& b = g_agari_d->suka;
    for (int k = 0; k < b.count; ++k) {
        suka_member& m = b.m[k];
        sprite_drop(m.face);
        sprite_drop(m.plus);
        for (spr_entry*& s : m.digit)
            sprite_drop(s);
        for (spr_entry*& s : m.pip)
            sprite_drop(s);
        if (m.face_tex)
            m.face = sprite_put(m.face_tex, m.x, m.y, 0, 0, int(m.face_tex->width), int(m.face_tex->height), SUKA_PRIO);
        m.plus = sprite_put(t, m.x + 145, m.y + 18, 384, 160, 14, 14, SUKA_PRIO);
        const int32_t gain = std::clamp(m.gain, 0, BOND_GAIN_SHOWN_MAX);
        // The last digit moves right with the length so that the leading one stays at m.x + 155:
        // for 25, the 5 goes to m.x + 165 and the 2 to m.x + 155.
        const int first = m.x + 145 + (gain < 10 ? 10 : gain < 100 ? 20 : 30);
        int32_t g = gain;
        for (int i = 0; i < 3; ++i) {
            m.digit[i] = sprite_put(t, first - 10 * i, m.y + 18, 384, (g % 10) * 16, 12, 14, SUKA_PRIO);
            g /= 10;
            // Stops after the leading digit, so there are no leading zeros, yet a gain of 0 still
            // shows one digit.
            if (g == 0)
                break;
        }
        // Ten pips in two rows of five. At level 3 the first three use their own cells and the
        // other seven the shared cell at 160.
        if (m.lv < 10) {
            for (int i = 0; i < 10; ++i)
                m.pip[i] = sprite_put(t, m.x + 56 + (i % 5) * 17, m.y + 7 + (i / 5) * 17, i < m.lv ? 16 * i : 160,
                                      224, 16, 18, SUKA_PRIO);
        } else {
            // From level 10 one wide picture replaces the first ten pips, and five more stand for
            // levels 11 to 15. Level 12 lights the first two.
            m.pip[0] = sprite_put(t, m.x + 56, m.y + 7, 192, 224, 36, 34, SUKA_PRIO);
            for (int i = 0; i < 5; ++i)
                m.pip[1 + i] = sprite_put(t, m.x + 90 + (i % 3) * 17 + (i >= 3 ? 8 : 0), m.y + 7 + (i / 3) * 17,
                                          i + 10 < m.lv ? 16 * i : 160, 224, 16, 18, SUKA_PRIO);
        }
    }
}

void suka_off()
{
    if (!g_agari_d || !g_agari_d->suka.built)
        return;
    suka_block& b = g_agari_d->suka;
    for (int k = 0; k < b.count; ++k) {
        suka_member& m = b.m[k];
        sprite_drop(m.face);
        sprite_drop(m.plus);
        for (spr_entry*& s : m.digit)
            sprite_drop(s);
        for (spr_entry*& s : m.pip)
            sprite_drop(s);
        tex_drop(m.face_tex);
    }
    // Clears built as well, so suka_draw_on does nothing until the next suka_init.
    b = suka_block{};
}

// --- the rewards ----------------------------------------------------------

void agari_rewards_pay()
{
    if (!g_agari_d || g_agari_d->reward_mode == 0)
        return;
    agari_d_rec& d = *g_agari_d;
    const bool match_won = d.reward_mode == 2;
    mjbtlteam* win = g_present.win_team;
    // Summed again from the parts rather than read from ember_total and qp_total. The money
    // doubling pays the same sums twice, so the panel's totals do not include it.
    const int32_t embers = d.hand_embers + (match_won ? d.match_embers : 0);
    const int32_t qp = d.hand_qp + (match_won ? d.match_qp : 0);
    const int rounds_money = win && team_money_x2_chk(win) ? 2 : 1;
    for (int r = 0; r < rounds_money; ++r) {
        if (embers > 0)
            ember_add(uint32_t(embers));
        if (qp > 0)
            qp_add(uint32_t(qp));
    }
    if (d.prize_item != 0 && save_rec) {
        item_add(item_row_get(uint32_t(d.prize_item)));
        // The reward-table record of the last opponent at this difficulty;
        // opponents and difficulties outside the table write nothing.
        const int k = save_rec->last_teki;
        const int diff = int(save_rec->difficulty);
        uint32_t* rec = nullptr;
        // Each save layout has its own opponent bound, so the index is tested against the table it
        // will enter. The base table also serves when save_v2 is null.
        if (save_v2_on() && save_v2) {
            if (k >= 0 && k < GAMEFLAG_TEKI_V2 && diff >= 0 && diff < 8)
                rec = save_v2->reward[k][diff];
        } else if (k >= 0 && k < GAMEFLAG_TEKI_BASE && diff >= 0 && diff < 8) {
            rec = save_rec->reward[k][diff];
        }
        if (rec) {
            rec[0] = 0;
            rec[2] = 1;
        }
    }
    if (!match_won || !win)
        return;
    const int32_t bond = g_mj.set.bond_pt;
    // Only whether this sum is nonzero matters. The extra is a fixed 20 percent of the bond
    // points, rounded down: 50 points add 10, and 4 add none.
    const int32_t bonus198 = team_sub198_sum(win) + team_kouka_sum(*win, 198);
    const int rounds_exp = team_exp_x2_chk(win) ? 2 : 1;
    const int members = std::clamp(win->member_count, 0, TEAM_HOLDER_SLOT);
    for (int r = 0; r < rounds_exp; ++r)
        for (int i = 0; i < members; ++i) {
            chr_exp_add(win->member[i].chr_id, bond);
            if (bonus198 != 0)
                chr_exp_add(win->member[i].chr_id, bond * 20 / 100);
        }
    // Outside the loop, so the partner's single point is not doubled.
    if (bond != 0 && save_rec)
        chr_exp_add(save_rec->partner, 1);
}
