// The referee's actions on the server table state (see ser_act.h).
#include "match/ser_act.h"

#include <cstring>

#include "app/rand.h"
#include "mahjong/naki.h"
#include "mahjong/tumo.h"
#include "mahjong/yama.h"
#include "mahjong/yamamake.h"
#include "match/card_effects.h"
#include "match/seat_words.h"
#include "match/ser_lookup.h"
#include "match/ser_skill_links.h"
#include "match/team_books.h"
#include "skills/act_jk.h"
#include "skills/kouka_query.h"
#include "skills/team_turn.h"

// A copy of the table's naki_no kept outside the table state. The functions that build a list or
// ask a seat refresh it through mirror_keep, and naki_apply_ser puts it back if the table's value
// has changed since; -1 without a game.
int32_t g_ser_naki_mirror = -1;

namespace {

int team_count()
{
    const int n = g_ser_game->team_cnt;
    return n < 0 ? 0 : n > TEAM_MAX ? TEAM_MAX : n;
}

int seats(const ru3_sys& t)
{
    const int n = t.seat_num;
    return n < 1 ? 1 : n > 4 ? 4 : n;
}

// Turns a table position into a seat record through seki_map; the two numberings may differ, so a
// position must not index t.seat directly. A position outside the range, such as SEAT_NONE, gives
// null.
seat_rec* seat_at(ru3_sys& t, int32_t pos)
{
    if (pos < 0 || pos >= SEAT_NONE)
        return nullptr;
    return &t.seat[t.seki_map[pos & 3] & 3];
}

mjbtlteam* team_of(const seat_rec* seat)
{
    return seat ? ser_team_by_slot_id(static_cast<uint32_t>(seat->slot_id)) : nullptr;
}

void mirror_keep() { g_ser_naki_mirror = g_ser_game ? g_ser_game->sys.naki_no : -1; }

mjbtlteam* team_by_id(int32_t id)
{
    if (!g_ser_game || id == 0)
        return nullptr;
    for (int t = 0; t < team_count(); ++t)
        if (static_cast<int32_t>(g_ser_game->team[t].team_id) == id)
            return &g_ser_game->team[t];
    return nullptr;
}

// The entry at the cursor, or the last one when the cursor is past the end;
// an empty list names nobody.
int list_entry(const seat_list& l)
{
    if (l.count <= 0)
        return -1;
    // With 3 entries and the cursor at 3 this names entry 2, so callers that must not touch the
    // last seat again have to test the cursor themselves, as cur_next does.
    const int n = l.count > 8 ? 8 : l.count;
    return l.cursor < 0 ? 0 : l.cursor >= n ? n - 1 : l.cursor;
}

void pks_all_none()
{
    for (int t = 0; t < team_count(); ++t)
        g_ser_game->team[t].pks = 30;
}

void ask_at(seat_list& l, int32_t state)
{
    ru3_sys& t = g_ser_game->sys;
    // Resetting all teams first leaves at most one team with the asked state. On an empty list the
    // reset still happens, but naki_no keeps its old value.
    pks_all_none();
    const int i = list_entry(l);
    if (i < 0)
        return;
    t.naki_no = l.pos[i];
    if (l.rec[i] >= 0 && l.rec[i] < team_count())
        g_ser_game->team[l.rec[i]].pks = state;
}

// Cursor step shared by both lists: a seat in riichi that let a ron pass may
// not ron again until its next discard.
bool cur_next(seat_list& l)
{
    ru3_sys& t = g_ser_game->sys;
    if (l.count <= 0)
        return true;
    const int i = list_entry(l);
    // The cursor test is needed because list_entry falls back to the last entry past the end,
    // which would mark that seat for a pass it did not make now.
    if ((l.mask[i] & MASK_RON) && l.cursor < l.count) {
        seat_rec& s = t.seat[l.rec[i] & 3];
        if (s.riti)
            s.ron_grd = 1;
    }
    ++l.cursor;
    return l.cursor >= l.count;
}

// The common path of the three kinds of win. The ron and tyankan marks and the wall exchanges of
// ura_boost come before agari_ten_set, so that the score is worked out with them in place; the
// payment comes last.
void winner_score(int32_t pos, bool ron, bool chankan)
{
    ru3_sys& t = *ru3_sys_cur;
    t.agari_no = pos;
    seat_rec* w = seat_at(t, pos);
    if (!w)
        return;
    if (ron)
        w->ron = 1;
    if (chankan)
        w->tyankan = 1;
    ura_boost(pos);
    agari_ten_set();
    agari_ten_pay();
}

}  // namespace

seat_rec* ser_seat_at(int32_t pos) { return g_ser_game ? seat_at(g_ser_game->sys, pos) : nullptr; }
mjbtlteam* ser_team_at(int32_t pos) { return team_of(ser_seat_at(pos)); }
mjbtlteam* turn_team() { return g_ser_game ? ser_team_at(g_ser_game->sys.turn) : nullptr; }
mjbtlteam* skill_user_team() { return g_ser_game ? team_by_id(g_ser_game->sys.waza_ev.a[1]) : nullptr; }
mjbtlteam* skill_target_team() { return g_ser_game ? team_by_id(g_ser_game->sys.waza_ev.b[1]) : nullptr; }
mjbtlteam* skill_done_team() { return g_ser_game ? team_by_id(g_ser_game->sys.waza_ev.c[1]) : nullptr; }

int32_t wmj()
{
    const mjbtlteam* team = turn_team();
    if (!team || team->act.active == 0)
        return 0;
    return team->act.waza.kouka_type;
}

void abi_sys_set(mjbtlteam* team)
{
    if (!g_ser_game || !team)
        return;
    // The whole request is copied to the game, then its user is written to the event's a words.
    // a[1] is the team id by which skill_user_team finds the team again.
    g_ser_game->req = team->act;
    int32_t* a = g_ser_game->sys.waza_ev.a;
    a[0] = 1;
    a[1] = team->act.waza.team_id;
    a[2] = team->act.waza.member_id;
    a[3] = team->act.waza.uniq_id;
}

void kyoku_prep()
{
    ser_act_void([] {
        for (int t = 0; t < team_count(); ++t)
            act_jk(&g_ser_game->team[t], ser_seat_get(&g_ser_game->team[t]));
        yama_reset();
    });
}

void haipai_do()
{
    ser_act_void([] {
        // The table starts as nulls, so slots past the team count stay null. The wall has to be
        // built before the deal, and the dora is opened after it.
        mjbtlteam* teams[TEAM_MAX] = {};
        for (int t = 0; t < team_count(); ++t)
            teams[t] = &g_ser_game->team[t];
        yamamake_try(teams, team_count());
        haipai_kubari();
        dora_open();
    });
}

void kyoku_init_ser()
{
    ser_act_void([] {
        kyoku_init();
        ser_team_bind();
        for (int t = 0; t < team_count(); ++t)
            team_reset(&g_ser_game->team[t], ser_seat_get(&g_ser_game->team[t]));
    });
}

void tumo_turn()
{
    ser_act_void([] {
        if (seat_rec* s = seat_at(*ru3_sys_cur, ru3_sys_cur->turn))
            tumo_set(s);
    });
}

void team_turn_ser()
{
    ser_act_void([] {
        seat_rec* s = seat_at(*ru3_sys_cur, ru3_sys_cur->turn);
        if (!s)
            return;
        if (ru3_sys_cur->mode != MJ_LAYOUT_P4)
            if (mjbtlteam* team = team_of(s))
                team_turn(*team, s);
        s->tumo_ban = 0;
        // A countdown in turns: a ban_arg of 2 becomes 1 at the seat's next turn and 0 at the one
        // after, when the ban list is emptied. A ban_arg already at 0 runs no countdown and leaves
        // the list alone.
        if (s->ban_arg != 0) {
            --s->ban_arg;
            if (s->ban_arg == 0) {
                s->ban_cnt = 0;
                s->ban_hai[0] = 0;
            }
        }
    });
}

int sute_apply()
{
    return ser_act([] {
        seat_rec* s = seat_at(*ru3_sys_cur, ru3_sys_cur->turn);
        if (!s)
            return 0;
        int result = 0;
        // The tile is read once up front and handed to the gauge, the card effects and the discard
        // itself. The returned value comes from waza_done_set and not from the discard; it stays 0
        // when the seat has no team.
        const hai_code tile = s->sute_hai;
        if (mjbtlteam* team = team_of(s)) {
            if (ru3_sys_cur->dora_hide == 0)
                team_dora_gauge(team, tile);
            result = waza_done_set(*team, s);
            card_sute_set(team, s, tile);
            if (s->riti_req)
                team_gauge_charge(team);
        }
        // riti_req must last until this call, which takes it to tell a riichi discard from a plain
        // one. It is cleared right after so that the next discard does not declare again, and the
        // hand is sorted once the tile has been handled.
        sute_set(s, tile, s->riti_req);
        s->riti_req = 0;
        hai_sort(s->hai);
        return result;
    });
}

void turn_next()
{
    if (!g_ser_game)
        return;
    ru3_sys& t = g_ser_game->sys;
    // Wraps at the seat count: with four seats, turn 3 is followed by 0.
    t.turn = static_cast<uint8_t>(((t.turn + 1) & 255) % seats(t));
}

int yama_left_ser() { return g_ser_game ? g_ser_game->sys.tumo_max - g_ser_game->sys.tumo_cnt : 0; }
bool round_end_chk() { return g_ser_game && g_ser_game->sys.bakaze == 2; }

bool bust_chk()
{
    if (!g_ser_game)
        return false;
    const ru3_sys& t = g_ser_game->sys;
    // A score of exactly 0 already counts as bust.
    for (int r = 0; r < seats(t); ++r)
        if (t.seat[r].ten <= 0)
            return true;
    return false;
}

void hai_sort_ser() { ser_act_void([] { hai_sort_all(); }); }
void riti_clear_ser() { ser_act_void([] { riti_clear(); }); }

void kan_tumo_ser()
{
    ser_act_void([] {
        if (seat_rec* s = seat_at(*ru3_sys_cur, ru3_sys_cur->turn))
            kan_tumo(s);
        tyankan_clear();
    });
}

int naki_set_turn()
{
    return ser_act([] {
        seat_rec* s = seat_at(*ru3_sys_cur, ru3_sys_cur->turn);
        return s ? naki_set(s, &s->naki_take) : 0;
    });
}

int naki_apply_ser()
{
    return ser_act([] {
        ru3_sys& t = *ru3_sys_cur;
        // The seat asked last is the one whose call is carried out, so naki_no is brought back to
        // the mirror before the seat is looked up.
        if (g_ser_naki_mirror != t.naki_no)
            t.naki_no = g_ser_naki_mirror;
        seat_rec* s = seat_at(t, t.naki_no);
        if (!s || s->naki_take.type == 0)
            s = nullptr;
        if (!s) {
            const int n = seats(t);
            // When the asked seat has no call stored, the first seat with one is taken, starting
            // at the dealer: with oya_no 2 and four seats the order is 2, 3, 0, 1. If none has a
            // call the result is 0.
            for (int i = 0; i < n && !s; ++i) {
                seat_rec* c = seat_at(t, (t.oya_no + i) % n);
                if (c && c->naki_take.type != 0)
                    s = c;
            }
        }
        return s ? naki_set(s, &s->naki_take) : 0;
    });
}

void act_seat_keep()
{
    // Keeps the asked seat in agari_no, where later questions, which overwrite naki_no, do not
    // reach it; prev_seat_ask reads it from there.
    ser_act_void([] { ru3_sys_cur->agari_no = ru3_sys_cur->naki_no; });
}

void ryu_ten_ser() { ser_act_void([] { ryu_ten_set(); }); }

void kyoku_end_ryu_ser()
{
    ser_act_void([] {
        ru3_sys& t = *ru3_sys_cur;
        // Read before kyoku_end_ryu runs, so the dealer test below rests on the result as it stood
        // at the draw.
        const int32_t result = t.ryu_kekka;
        kyoku_end_ryu();
        if (result == 2) {
            ++t.oya_no;
            // When the deal passes the last seat, the round wind goes up and the deal returns to
            // seat 0. round_end_chk reports the end once bakaze is 2.
            if (t.oya_no >= seats(t)) {
                ++t.bakaze;
                t.oya_no = 0;
            }
        }
    });
}

void agari_ron_ser()
{
    ser_act_void([] { winner_score(ru3_sys_cur->naki_no, true, false); });
}

void agari_chankan_ser()
{
    ser_act_void([] { winner_score(ru3_sys_cur->naki_no, true, true); });
}

void agari_tumo_ser()
{
    ser_act_void([] { winner_score(ru3_sys_cur->turn, false, false); });
}

namespace {

// The wall exchanges of the last ura chance, so that a win called off after
// it can put the wall back as it was.
struct ura_swaps_t {
    int n = 0;
    hai_code a[5] = {}, b[5] = {};
} g_ura_swaps;

}  // namespace

void agari_tumo_off_ser()
{
    ser_act_void([] {
        ru3_sys& t = *ru3_sys_cur;
        // Undone last first, since a later exchange may have moved a tile of an earlier one. The
        // count ends at 0, so a second call exchanges nothing.
        while (g_ura_swaps.n > 0) {
            --g_ura_swaps.n;
            yama_swap(g_ura_swaps.a[g_ura_swaps.n], g_ura_swaps.b[g_ura_swaps.n]);
        }
        // The ura chance the win bought with the two-seat gauge is taken
        // back with the win: the gauge is not emptied at the next hand.
        const seat_rec* w = seat_at(t, t.agari_no);
        if (w && g_ser_game && g_ser_game->layout == MJ_LAYOUT_VS && w->seat_id < team_count())
            g_ser_game->team[w->seat_id].gauge_clear = 0;
        t.agari_no = SEAT_NONE;
        std::memset(t.ura_open, 0, sizeof t.ura_open);
    });
}

void kyoku_end_agari_ser()
{
    ser_act_void([] {
        ru3_sys& t = *ru3_sys_cur;
        // With two teams the other side is simply the next position: for a winner at 1, (1 + 1) %
        // 2 gives 0. The effects are cleared before kyoku_end_agari closes the hand.
        if (team_count() < 3)
            agari_kouka_clear(team_of(seat_at(t, t.agari_no)),
                              team_of(seat_at(t, (t.agari_no + 1) % seats(t))));
        kyoku_end_agari();
    });
}

// May exchange the hidden tiles under the shown dora indicators for ones that make the winner's
// own tiles dora, then marks them open. It has to run before scoring, and it records its exchanges
// for agari_tumo_off_ser.
void ura_boost(int winner_pos)
{
    // Forgets the exchanges of an earlier win, which must not be undone in this one's place.
    g_ura_swaps.n = 0;
    ru3_sys* cur = ru3_sys_cur;
    if (!cur)
        return;
    ru3_sys& t = *cur;
    seat_rec* w = seat_at(t, winner_pos);
    if (!w)
        return;
    int held[HAI_TABLE] = {};
    for (int i = 0; i < 14; ++i)
        if (hai_valid(w->hai[i]))
            ++held[hai_kind_of(w->hai[i])];
    for (int m = 0; m < 4 && m < w->naki_cnt; ++m)
        for (int k = 0; k < w->naki[m].count && k < 4; ++k)
            if (hai_valid(w->naki[m].tiles[k]))
                ++held[hai_kind_of(w->naki[m].tiles[k])];
    int kinds[HAI_TABLE];
    int n = 0;
    // Lists the held kinds from the most copies to the fewest, lower kind numbers first among
    // equals, so the exchanges that would pay most are tried first. Counts above 4 join the first
    // pass.
    for (int times = 4; times >= 1; --times)
        for (int k = 1; k <= HAI_KIND_MAX; ++k)
            if (held[k] == times || (times == 4 && held[k] > 4))
                kinds[n++] = k;

    int32_t chance = 0;
    if (g_ser_game && w->seat_id < team_count()) {
        mjbtlteam& team = g_ser_game->team[w->seat_id];
        if (g_ser_game->layout == MJ_LAYOUT_VS) {
            // The chance is in percent and grows with the square of the gauge: 10 gives 100 / 6 =
            // 16, and 25 gives 104, which no roll can miss.
            chance = team.gauge * team.gauge / 6;
            team.gauge_clear = 1;
        } else {
            for (int m = 0; m < team.member_count && m < TEAM_MEMBER_SLOTS; ++m)
                chance += team.member[m].chr_value[CHR_VALUE_URA_BONUS];
            chance += team.luck[4];
        }
    }
    int next = 0;
    const int shown = t.dora_cnt < 0 ? 0 : t.dora_cnt > 5 ? 5 : t.dora_cnt;
    for (int k = 0; k < shown; ++k) {
        hai_code copy = 0;
        // Goes on to the next held kind until one has an indicator tile to offer. next moves on
        // even if the roll then fails, so a kind is not tried twice; once the list runs out, copy
        // stays 0 and nothing is exchanged.
        while (next < n && !copy) {
            const int indicator = dora_prev[kinds[next]];
            copy = indicator ? yama_kind_pick(indicator) : 0;
            ++next;
        }
        const int32_t roll = static_cast<int32_t>(rand_get() % 100);
        if (roll < chance && copy) {
            // The hidden tile sits one place after its indicator, and the indicators lie two
            // apart: for k = 1 this is dead_pos + 3, wrapped around the 136 tiles.
            const int pos = (t.dead_pos + 2 * k + 1) % 136;
            const hai_code ura = t.yama[pos].hai;
            if (yama_swap(copy, ura) && g_ura_swaps.n < 5) {
                g_ura_swaps.a[g_ura_swaps.n] = copy;
                g_ura_swaps.b[g_ura_swaps.n] = ura;
                ++g_ura_swaps.n;
            }
        }
        // Halved after each indicator, whether or not the exchange came off: 60 becomes 30, then
        // 15, 7 and 3.
        chance /= 2;
    }
    for (int k = 0; k < shown; ++k)
        t.ura_open[k] = 1;
}

namespace {

// The last discard is out of calls and ron: its seat's team owns the
// every-second-draw counts and it fell on one of their turns.
bool discard_guarded()
{
    const sute_ent* e = sute_last();
    if (!e)
        return false;
    // Finds the team that sits where the discard came from. The answer relies on that seat's
    // turn_cnt having passed the discard, so this belongs after sute_set.
    for (int k = 0; k < 4; ++k) {
        const mjbtlteam* team = ser_team_get(k);
        const seat_rec* seat = team ? ser_seat_get(team) : nullptr;
        if (seat && team->seat_no == e->from)
            return every2_guarded(*team, *seat);
    }
    return false;
}

}  // namespace

int naki_list_ser()
{
    const int n = ser_act([] {
        naki_list_make();
        // The guard is applied once the lists are made, and before the count is read for the
        // answer.
        if (discard_guarded())
            naki_lists_clear();
        ru3_sys_cur->naki_list.cursor = 0;
        ru3_sys_cur->ron_list.cursor = 0;
        return ru3_sys_cur->naki_list.count;
    });
    mirror_keep();
    return n;
}

int tyankan_list_ser()
{
    const int n = ser_act([] {
        tyankan_list_make();
        ru3_sys_cur->naki_list.cursor = 0;
        return ru3_sys_cur->naki_list.count;
    });
    mirror_keep();
    return n;
}

bool naki_done()
{
    if (!g_ser_game)
        return true;
    const seat_list& l = g_ser_game->sys.naki_list;
    // An empty list counts as done, as does having no game.
    return l.count <= 0 || l.cursor >= l.count;
}

int ron_list_cnt() { return g_ser_game ? g_ser_game->sys.ron_list.count : 0; }

void naki_ask_next(int32_t state)
{
    if (!g_ser_game)
        return;
    ask_at(g_ser_game->sys.naki_list, state);
    mirror_keep();
}

void ron_ask_next()
{
    if (!g_ser_game)
        return;
    ask_at(g_ser_game->sys.ron_list, 260);
    mirror_keep();
}

void prev_seat_ask(int32_t state)
{
    if (!g_ser_game)
        return;
    pks_all_none();
    // Asks the seat held in agari_no, not the one at a list cursor, and leaves naki_no and the
    // mirror untouched.
    const int32_t r = g_ser_game->sys.agari_no;
    if (seat_rec* s = ser_seat_at(r))
        if (s->seat_id < team_count())
            g_ser_game->team[s->seat_id].pks = state;
}

bool naki_cur_next() { return g_ser_game ? cur_next(g_ser_game->sys.naki_list) : true; }

bool ron_cur_next(bool remove)
{
    if (!g_ser_game)
        return true;
    seat_list& ron = g_ser_game->sys.ron_list;
    // Also drops the seat from the call list, by record number. This must come before cur_next,
    // because list_entry picks the seat by the cursor that cur_next moves.
    if (remove && ron.count > 0) {
        const int32_t rec = ron.rec[list_entry(ron)];
        seat_list& naki = g_ser_game->sys.naki_list;
        const int n = naki.count > 8 ? 8 : naki.count;
        for (int i = 0; i < n; ++i)
            if (naki.rec[i] == rec) {
                // Closes the gap in all three arrays together: removing entry 1 of 3 moves entry 2
                // down to 1 and leaves a count of 2.
                for (int j = i; j + 1 < n; ++j) {
                    naki.rec[j] = naki.rec[j + 1];
                    naki.pos[j] = naki.pos[j + 1];
                    naki.mask[j] = naki.mask[j + 1];
                }
                --naki.count;
                break;
            }
    }
    return cur_next(ron);
}

bool ron_first_find()
{
    const bool found = ser_act([] {
        ru3_sys& t = *ru3_sys_cur;
        const seat_list& l = t.ron_list;
        const int n = l.count > 8 ? 8 : l.count;
        // Looks from the cursor on for another seat than the one in naki_no that can ron. The
        // cursor itself does not move; only naki_no changes, and the mirror follows it.
        for (int i = l.cursor < 0 ? 0 : l.cursor; i < n; ++i)
            if (l.pos[i] != t.naki_no && ronchk(&t.seat[l.rec[i] & 3])) {
                t.naki_no = l.pos[i];
                return true;
            }
        return false;
    });
    mirror_keep();
    return found;
}

void tumo_redraw_swap()
{
    ser_act_void([] {
        ru3_sys& t = *ru3_sys_cur;
        rand_get();
        // The double remainder keeps the index in 0 to 135 even for a negative position: -1 gives
        // 135.
        const hai_code own = t.yama[((t.tumo_pos % 136) + 136) % 136].hai;
        hai_code chosen = 0;
        // The loop draws a number on all 35 passes, even after a tile is chosen, so a call takes
        // 36 random numbers whatever the outcome. Leaving it early would shift the later random
        // results.
        for (int i = 0; i < 35; ++i) {
            int k = static_cast<int>((rand_get() & 0xffff) % 35);
            if (k == 0)
                k = 1;
            // Passes over the kind already due to be drawn and kinds with all four copies used.
            if (chosen || k == hai_kind_of(own) || hai_used_count(k) >= 4)
                continue;
            // Counts down without stopping, so the lowest unused copy wins: with copies 0 and 2
            // unused, copy 0 is taken. The copy number sits above the kind's six bits, so kind 5,
            // copy 2 is 5 + 128 = 133.
            for (int copy = 3; copy >= 0; --copy) {
                const hai_code c = static_cast<hai_code>(k | (copy << 6));
                if (!hai_used_chk(c))
                    chosen = c;
            }
        }
        if (chosen)
            yama_swap(chosen, own);
    });
}
