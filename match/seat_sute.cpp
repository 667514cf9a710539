// The discard handler (state 145) and the speech-line choosers of the turn.
//
// Owns the choosers' per-hand memory.
#include <cstring>

#include "app/rand.h"
#include "mahjong/cpu_naki.h"
#include "mahjong/cpu_sute.h"
#include "mahjong/hai.h"
#include "mahjong/naki.h"
#include "mahjong/shape.h"
#include "match/chr_find.h"
#include "match/mj_main.h"
#include "match/mjgamechr.h"
#include "match/seat_act.h"
#include "match/seat_human.h"
#include "match/seat_words.h"
#include "match/team_rec.h"
#include "skills/kouka.h"
#include "skills/kouka_query.h"
#include "skills/kouka_rate.h"
#include "skills/kouka_type.h"
#include "skills/schk.h"
#include "skills/waza_cpu.h"
#include "table/hand_draw.h"
#include "table/hand_sute.h"
#include "table/serifu.h"
#include "table/table_services.h"

namespace {

struct serifu_memory {
    int32_t said;        // lines said this hand
    int32_t threshold;   // discards before the next mid-hand line may come
    mjgamechr* last;     // the actor that spoke last
};
serifu_memory g_serifu{0, 0, nullptr};

// The team's two per-hand speech-line flags (cleared by the team reset).
int32_t& opening_said(mjbtlteam& t) { return t.rsv_254816[0]; }
int32_t& midhand_said(mjbtlteam& t) { return t.rsv_254816[1]; }

// Steps of the discard handler.
enum sute_step : int32_t {
    STEP_START = 0,
    STEP_LINE = 5,        // a speech line runs
    STEP_WRITE = -1,      // the chosen slot is discarded, answer 1
    STEP_WRITE_PENDING = -2,  // the chosen slot is discarded, the pending answer
    // 10 and up: the player's steps (seat_human.h)
};

constexpr int32_t ANSWER_SKILL_NOW = 146;
constexpr int32_t ANSWER_RIICHI = 167;
constexpr int32_t ANSWER_ANKAN = 192;
constexpr int32_t ANSWER_KAKAN = 222;
constexpr int32_t ANSWER_TSUMO = 376;

bool two_seats() { return g_mjgamechr_cnt <= 2; }

int shape_class(const seat_rec* seat)
{
    shape_rec shape;
    hand_shape(seat, shape);
    return shape.class_no;
}

}  // namespace

// The chosen slot becomes the seat's discard; the team's drawn-tile-chosen
// word tells whether it was the drawn tile.
void sute_write(mjgamechr* a)
{
    mjbtlteam* team = a->team;
    a->sute_sel = wrong_sute_slot(*team, *a->seat, a->sute_sel, hand_last_slot(a));
    team->drawn_chosen = a->sute_sel >= 0 && a->sute_sel == hand_last_slot(a) ? 1 : 0;
    sute_hai_set(a, team, a->seat);
}

namespace {

void write_discard(mjgamechr* a) { sute_write(a); }

int32_t discard_now(mjgamechr* a, int slot)
{
    a->sute_sel = slot;
    write_discard(a);
    return 1;
}

// Starts a line and waits for it in STEP_LINE.
int32_t line_start(mjgamechr* speaker, int32_t type)
{
    serifu_set_A(speaker, type);
    serifu_ctrl_step(1);
    act_step.step = STEP_LINE;
    return 0;
}

// The forced discards of a kind or suit write the chosen tile as the
// discard at once (no shuffle) after the member value cuts: a flat amount
// off every member's first value, not below 0, then the percentage off the
// second values.
int32_t forced_tile_discard(mjgamechr* a, int slot)
{
    mjbtlteam& team = *a->team;
    if (team.sute_cut_val != 0) {
        const int n = team_member_limit(team);
        for (int i = 0; i < n; ++i) {
            btl_member& m = team.member[i];
            const int64_t v = int64_t{m.sp_val} - team.sute_cut_val;
            m.sp_val = v < 0 ? 0 : static_cast<int32_t>(v);
        }
    }
    team_val_b_cut(team, team.sute_cut_pct);
    team.sute_suit_flag = 0;
    a->sute_sel = slot;
    team.drawn_chosen = slot == hand_last_slot(a) ? 1 : 0;
    a->seat->sute_hai = a->seat->hai[slot];
    return 1;
}

// A random slot among those up to `last` that `fits` picks; -1 when none.
template <typename Fits>
int random_slot(const seat_rec* seat, int last, Fits fits)
{
    int slots[14];
    int n = 0;
    for (int i = 0; i <= last && i < 14; ++i)
        if (seat->hai[i] != 0 && fits(i))
            slots[n++] = i;
    return n > 0 ? slots[rand_get() % static_cast<uint32_t>(n)] : -1;
}

int suit_of(hai_code c) { return hai_valid(c) ? static_cast<int>(hai_suit[hai_kind_of(c)]) : static_cast<int>(SUIT_NONE); }

// The forced discards of the turn, in order; true with the answer when one
// applied. One that finds no tile (or meets riichi) falls through.
bool forced_discard(mjgamechr* a, int32_t& answer)
{
    mjbtlteam* team = a->team;
    seat_rec* seat = a->seat;
    const int last = hand_last_slot(a);
    if (team->sute_kind_flag) {
        team->sute_kind_flag = 0;
        int slot = -1;
        for (int i = last; i >= 0 && slot < 0; --i)
            if (seat->hai[i] != 0 && hai_kind_of(seat->hai[i]) == team->sute_kind)
                slot = i;
        if (slot >= 0 && !seat->riti) {
            answer = forced_tile_discard(a, slot);
            return true;
        }
    }
    if (team->sute_last_suit) {
        team->sute_last_suit = 0;
        const int suit = suit_of(sute_last_hai());
        const int slot = suit == SUIT_NONE ? -1 : random_slot(seat, last, [&](int i) { return suit_of(seat->hai[i]) == suit; });
        if (slot >= 0 && !seat->riti) {
            answer = forced_tile_discard(a, slot);
            return true;
        }
    }
    if (team->sute_suit_flag) {
        team->sute_suit_flag = 0;
        const int suit = team->sute_suit;
        const int slot = random_slot(seat, last, [&](int i) {
            return suit_of(seat->hai[i]) == suit && (!seat->riti || i == last);
        });
        if (slot >= 0) {
            answer = forced_tile_discard(a, slot);
            return true;
        }
    }
    if (team_stop_chk(*team)) {
        answer = discard_now(a, last);
        return true;
    }
    if (team_kouka_chk(*team, KT_TUMOGIRI_MUKOU)) {
        allstop_clear(*team);
    } else if (allstop_chk(*team)) {
        answer = discard_now(a, last);
        allstop_clear(*team);
        return true;
    }
    if (team->opp_choose) {
        team->opp_choose = 0;
        if (mjgamechr* o = mjgamechr_other_get(team); o && seat_is_human(o)) {
            answer = sute_opp_choice_start(a, o);
            return true;
        }
        const int slot = last > 0 ? static_cast<int>(rand_get() % static_cast<uint32_t>(last)) : last;
        answer = discard_now(a, slot);
        return true;
    }
    if (kouka47_roll(*team)) {
        answer = discard_now(a, last);
        return true;
    }
    if (team->next_tsumogiri && seat->tumo) {
        answer = discard_now(a, last);
        return true;
    }
    const mjgamechr* o = mjgamechr_other_get(team);
    if (const int slot = skill_word_sute(*team, *seat, last, o ? o->team : nullptr); slot >= 0) {
        answer = discard_now(a, slot);
        return true;
    }
    return false;
}

// The turn's kan: only with an honour candidate, never by the second actor
// of a two-seat table, and not under the thirteen-orphans plan (which a hand
// rich in terminals and honours switches to instead).
int32_t cpu_kan(mjgamechr* a)
{
    seat_rec* s = a->seat;
    if (chr2_team_chk(a->team) || a->cpu.plan == CPU_PLAN_KOKUSI || !kanchk(s))
        return 0;
    bool honour = false;
    for (int i = 0; i < s->kouho_cnt && i < 8; ++i)
        honour = honour || hai_kind_of(s->kouho[i].tiles[0]) >= HAI_TON;
    if (!honour)
        return 0;
    shape_rec shape;
    hand_shape(s, shape);
    if (shape.yaochu_var < 10 || a->cpu.plan != CPU_PLAN_NORMAL) {
        s->naki_take = s->kouho[0];
        return s->naki_take.type == NAKI_KAKAN ? ANSWER_KAKAN : ANSWER_ANKAN;
    }
    a->cpu.plan = CPU_PLAN_KOKUSI;
    return 0;
}

// The computer's turn: tsumo, kan, riichi, a discard skill, the discard.
int32_t cpu_turn(mjgamechr* a)
{
    seat_rec* s = a->seat;
    if (tumochk(s) && !naki_off_chk(a)) {
        if (!a->sw.tsumo_said) {
            a->sw.tsumo_said = 1;
            chr_team_bind();
        }
        return ANSWER_TSUMO;
    }
    if (const int32_t kan = cpu_kan(a))
        return kan;
    if (const int32_t riti = cpu_riti(a)) {
        a->sute_sel = riti - 1;
        s->riti_req = 1;
        act_step.pending = ANSWER_RIICHI;
        act_step.step = STEP_WRITE_PENDING;
        // A skill chosen at riichi rides with the riichi discard.
        if (seat_skill_choice(a, 12))
            a->team->sute_skill_mode = SUTE_SKILL_RIICHI;
        return 0;
    }
    if (two_seats() && seat_skill_choice(a, 2)) {
        mjgamechr* other = mjgamechr_other_get(a->team);
        if (cc_waza_set(&a->team->act.waza, a->team, s, other ? other->team : nullptr,
                        other ? other->seat : nullptr, a))
            return ANSWER_SKILL_NOW;
        std::memset(&a->team->act, 0, sizeof a->team->act);
    }
    a->sute_sel = cpu_sute(a);
    act_step.step = STEP_WRITE;
    return 0;
}

}  // namespace

mjgamechr* serifu_line_first()
{
    if (g_serifu.said != 0)
        return nullptr;
    for (int i = 0; i < g_mjgamechr_cnt && i < MJGAMECHR_MAX; ++i) {
        mjgamechr* a = g_mjgamechr[i];
        if (!a || !a->team || opening_said(*a->team))
            continue;
        opening_said(*a->team) = 1;
        const uint32_t chance = two_seats() ? 60 : 20;
        if (rand_get() % 100 < chance) {
            g_serifu.said = 1;
            g_serifu.threshold = static_cast<int32_t>(rand_get() & 3);
            g_serifu.last = a;
            return a;
        }
    }
    return nullptr;
}

int32_t serifu_line_pick(mjgamechr* a)
{
    if (!a || !a->team || !a->seat)
        return -1;
    const int32_t c = a->seat->turn_cnt;
    const int32_t t = g_serifu.threshold;
    int32_t r = -1;
    if (!midhand_said(*a->team) && c >= 8 && c < 14 && t + 4 <= c) {
        r = 1;
    } else {
        const int32_t extra = static_cast<int32_t>(rand_get() & 3);
        const int32_t extra2 = static_cast<int32_t>(rand_get() & 1);
        if (t + 4 + extra + extra2 <= c)
            r = static_cast<int32_t>(rand_get() % 100) < (c - t) * 20 + 25 ? 0 : -1;
    }
    if (a == g_serifu.last || a->seat->riti)
        return -1;
    if (r < 0)
        return -1;
    g_serifu.threshold = c + static_cast<int32_t>(rand_get() & 1);
    if (r == 1)
        midhand_said(*a->team) = 1;
    ++g_serifu.said;
    g_serifu.last = a;
    return r;
}

void serifu_line_reset() { g_serifu = {0, 0, nullptr}; }

int32_t sute_act(mjgamechr* a, int32_t init)
{
    if (init) {
        act_step = {};
        selwin_end();
    }
    if (act_step.timeout) {
        if (serifu_ctrl()) {
            serifu_all_off();
            act_step.timeout = 0;
            a->sw.idle = 0;
        }
        return 0;
    }
    switch (act_step.step) {
    case STEP_START: {
        para_draw_set();
        hand_draw_all();
        river_draw_all();
        chr_para_draw_all();
        if (mjgamechr* speaker = serifu_line_first())
            return line_start(speaker, 21 + shape_class(speaker->seat));
        const int32_t pick = serifu_line_pick(a);
        if (pick == 0)
            return line_start(a, 17 + static_cast<int32_t>(rand_get() & 1));
        if (pick == 1)
            return line_start(a, 24 + shape_class(a->seat));
        int32_t forced = 0;
        if (forced_discard(a, forced))
            return forced;
        a->sute_sel = -1;
        if (seat_is_human(a))
            return sute_human_start(a);
        return cpu_turn(a);
    }
    case STEP_LINE:
        if (serifu_ctrl()) {
            serifu_all_off();
            act_step.step = STEP_START;
        }
        return 0;
    case STEP_WRITE:
        write_discard(a);
        return 1;
    case STEP_WRITE_PENDING:
        write_discard(a);
        return act_step.pending;
    default:
        return act_step.step >= SUTE_HUMAN_STEP_FIRST ? sute_human_step(a) : 0;
    }
}
