// The effect application engine: carries out the referee's pending skill on
// the referee's team copies and server table, and writes the owner team's
// battle-log line. Tile work runs with the server table made current through
// the table-state stack, balanced on every path.
#include <algorithm>
#include <cstring>

#include "app/rand.h"
#include "flow/rand_deck_b.h"
#include "mahjong/mati_ten.h"
#include "mahjong/tumo.h"
#include "mahjong/yama.h"
#include "match/ser_lookup.h"
#include "platform/log.h"
#include "skills/act_jk.h"
#include "skills/kouka.h"
#include "skills/kouka_query.h"
#include "skills/kouka_rate.h"
#include "skills/skill_links.h"
#include "skills/waza_list.h"
#include "skills/waza_kouka.h"

namespace {

// The working set of one run. run_find fills it, the kind, type and status stages read it and
// build the line in it, and that line is then copied into the owner team's log. w is a copy, so
// changing it does not touch the entry it was read from, while writes through the member, team and
// seat pointers take effect at once. target, other and both seats can be null; owner and own
// cannot once run_find has answered true.
struct run_ctx {
    waza_rec w;              // private copy of the skill entry
    btl_member* owner = nullptr;
    btl_member* target = nullptr;
    mjbtlteam* own = nullptr;
    mjbtlteam* other = nullptr;
    seat_rec* own_seat = nullptr;
    seat_rec* other_seat = nullptr;
    char line[WAZA_LINE_CAP];
    char bonus[WAZA_BONUS_CAP];
};

// The one instance that all helpers here use without being passed it. A second run started inside
// a stage would overwrite the first one's skill, pointers and line.
run_ctx g_run;

// Remembers whether the push succeeded, so an early return from a tile routine pops exactly what
// it pushed and a failed push pops nothing.
struct table_scope {
    bool pushed = false;
    table_scope() { pushed = g_ser_game && ru3_sys_push(&g_ser_game->sys); }
    ~table_scope()
    {
        if (pushed)
            ru3_sys_pop();
    }
};

void cat(const char* s) { sj_cat(g_run.line, sizeof g_run.line, s); }

// The record keeps the line and zeros after it: the bytes past the terminator
// must not carry what an earlier, longer line left in the run buffer.
template <size_t N>
void log_text_set(char (&dst)[N], const char* line)
{
    // Stopping at N - 1 leaves room for at least one zero. With N = 8 and a line of 10 bytes, 7
    // bytes are copied and 1 zero follows.
    const size_t n = strnlen(line, N - 1);
    std::memcpy(dst, line, n);
    std::memset(dst + n, 0, N - n);
}
void num(int n) { sj_num_cat(g_run.line, sizeof g_run.line, n); }

// The user's name and its team's "は", then how long the effect lasts:
// `lasting` from 100 turns on (the whole hand), else the turns and `counted`.
void cat_duration(const char* name, const mjbtlteam* own, int turns, const char* lasting, const char* counted)
{
    cat(name);
    team_ha_cat(g_run.line, sizeof g_run.line, own);
    // With turns 3 the line gets a full-width 3 and then `counted`; with 100 no number is written.
    if (turns >= 100) {
        cat(lasting);
    } else {
        num(turns);
        cat(counted);
    }
}

// " さらに" + bonus when the bonus text has parts.
void more_bonus(int no_dora)
{
    // Building the text may also add the bonuses to the team, so this is more than an output
    // helper, and a second call in the same run could count them twice.
    if (waza_bonus_text(&g_run.w, g_run.bonus, sizeof g_run.bonus, g_run.own, g_run.own_seat, g_waza_eng.power,
                        no_dora)) {
        cat("さらに");
        cat(g_run.bonus);
    }
}

bool in_hand(const seat_rec* s, hai_code c)
{
    // Code 0 means no tile. Without this test a search for 0 would match an empty slot.
    if (!s || !c)
        return false;
    for (int i = 0; i < 14; ++i)
        if (s->hai[i] == c)
            return true;
    return false;
}

bool in_list(const uint8_t* l, int n, hai_code c)
{
    for (int i = 0; i < n; ++i)
        if (c && l[i] == c)
            return true;
    return false;
}

// Reveals up to count indicators while dora are not hidden; each reveal that
// turned an indicator counts on the own team.
void dora_reveal(int count)
{
    table_scope scope;
    // count is often power times a skill value and may be large: 3 x 2 = 6 still ends after five
    // passes. A count of zero or less reveals nothing, and the indicators already shown lower the
    // limit further, so with three shown at most two are opened.
    for (int i = 0; i < count && i < 5; ++i) {
        if (!ru3_sys_cur || dora_hide_get())
            break;
        const int before = ru3_sys_cur->dora_cnt;
        if (before >= 5)
            break;
        // The count is compared before and after the call, so an attempt that opens nothing is not
        // credited. closing_stage later relies on dora_open_cnt to tell whether this run revealed
        // anything.
        ser_dora_open();
        if (ru3_sys_cur->dora_cnt > before && g_run.own)
            ++g_run.own->dora_open_cnt;
    }
}

int slot_hand_index(const seat_rec* s, hai_code c)
{
    // Searches 16 entries, two more than in_hand. It tests neither for a null seat nor for code 0,
    // so callers must rule out both first, or 0 would find an empty slot.
    for (int i = 0; i < 16; ++i)
        if (s->hai[i] == c)
            return i;
    return -1;
}

// Kind 8: own tiles of the exchange record for random unseen wall tiles.
int kind8_exchange()
{
    seat_rec* own = g_run.own_seat;
    seat_rec* oth = g_run.other_seat;
    mjbtlteam* team = g_run.own;
    int done = 0;
    table_scope scope;
    // The wall routines act on the current table, so nothing may be exchanged unless the referee's
    // table was pushed.
    if (!scope.pushed || !own)
        return 0;
    // hai_sub takes the hand before the exchange and hai_after the hand after it but before
    // sorting, so the two can be compared slot by slot.
    std::memcpy(own->hai_sub, own->hai, 14);
    const int pairs = std::min(waza_xchg_count(team->xchg), 14);  // a hand holds 14 at most
    for (int i = 0; i < pairs; ++i) {
        const hai_code t = team->xchg.own[i];
        const int slot = t ? slot_hand_index(own, t) : -1;
        // Skips an empty entry or a tile that is not in the hand, such as a code listed twice
        // whose first exchange already took it away.
        if (slot < 0)
            continue;
        // The mask keeps the value non-negative before the remainder. Kinds run from 1 to 34, so a
        // remainder of 0 is moved to 1.
        int k = static_cast<int>((rand_get() & 0xFFFF) % 35);
        if (k == 0)
            k = 1;
        hai_code pick = 0;
        // From kind 10 the search visits 10 to 34, then 1 to 10: 35 tries that cover every kind
        // and end on the starting one. If no kind has a usable tile, pick stays 0 and the hand
        // tile is kept.
        for (int tries = 0; tries < 35; ++tries) {  // one pass over the kinds at most
            const hai_code c = yama_kind_pick(k);
            // A candidate must lie hidden in the live wall and be neither a dora indicator nor in
            // either hand. The opponent's hai_sub is checked too, so a tile of that saved hand is
            // not handed out.
            if (c && !in_hand(own, c) && !in_hand(oth, c) && !(oth && in_list(oth->hai_sub, 14, c)) &&
                !dora_indicator_chk(c) && yama_live_chk(c)) {
                pick = c;
                break;
            }
            k = (k + 1) % 35;
            if (k == 0)
                k = 1;
        }
        // The hand changes only after the wall has accepted the swap; otherwise a code could end
        // up in two places or in none. The count shown to the players therefore holds real
        // exchanges only.
        if (pick && yama_swap(t, pick)) {
            own->hai[slot] = pick;
            ++done;
        }
    }
    std::memcpy(own->hai_after, own->hai, 14);
    for (int pass = 0; pass < 3; ++pass)
        hai_sort(own->hai);
    return done;
}

// Kinds 12 and 13: own tiles for taken tiles (river entries or wall tiles).
int exchange_pairs(bool river)
{
    seat_rec* own = g_run.own_seat;
    mjbtlteam* team = g_run.own;
    int done = 0;
    table_scope scope;
    if (!scope.pushed || !own)
        return 0;
    // Set before any pair is tried, so it stays 1 even when no exchange succeeds.
    own->yaku_flag = 1;
    std::memcpy(own->hai_sub, own->hai, 14);
    ru3_sys* t = ru3_sys_cur;
    const int pairs = std::min(waza_xchg_count(team->xchg), 14);  // a hand holds 14 at most
    for (int i = 0; i < pairs; ++i) {
        const hai_code mine = team->xchg.own[i], take = team->xchg.take[i];
        // Both halves of a pair are checked before anything moves: the own tile must be in the
        // hand and the tile to take must be named. A failed pair is skipped and the later ones
        // still run.
        const int slot = mine ? slot_hand_index(own, mine) : -1;
        if (slot < 0 || !take)
            continue;
        int entry = -1;
        if (river) {
            // Bounds the search to 0..136, the number of tiles in a full mahjong set, whatever the
            // counter holds.
            const int cnt = t->sute_cnt < 0 ? 0 : t->sute_cnt > 136 ? 136 : t->sute_cnt;
            // The first entry with the wanted code wins, and only an ordinary or a riichi discard
            // qualifies. An entry of another kind cannot be taken, and the pair is then dropped.
            for (int e = 0; e < cnt && entry < 0; ++e)
                if (t->sute_log[e].hai == take &&
                    (t->sute_log[e].kind == SUTE_NORMAL || t->sute_log[e].kind == SUTE_RITI))
                    entry = e;
            if (entry < 0)
                continue;
        } else if (!yama_live_chk(take)) {
            continue;
        }
        if (!yama_swap(mine, take))
            continue;
        // The given tile takes the exact river position of the taken one, so the discard order and
        // the entry's kind stay as they were while the two codes change places.
        own->hai[slot] = take;
        if (entry >= 0)
            t->sute_log[entry].hai = mine;
        ++done;
    }
    std::memcpy(own->hai_after, own->hai, 14);
    // A hand in riichi is left in slot order; any other hand is sorted, after hai_after has
    // recorded the unsorted result.
    if (!own->riti)
        for (int pass = 0; pass < 3; ++pass)
            hai_sort(own->hai);
    return done;
}

// Kind 28: destroyed slots take back their before-copy tiles.
bool kind28_restore()
{
    seat_rec* own = g_run.own_seat;
    if (!own)
        return false;
    bool any = false;
    // The marks only decide whether there is anything to restore. Which slots are restored follows
    // from comparing hai with hai_sub, so both must still be in the same slot order.
    for (int i = 0; i < 13; ++i)
        any |= own->slot_mark[i] != 0;
    if (!any)
        return false;
    table_scope scope;
    if (!scope.pushed)
        return false;
    for (int i = 0; i < 14; ++i) {
        // The old tile comes back only if it still lies hidden in the live wall and is not already
        // in the hand. A slot whose old tile has since been drawn or used keeps its present one.
        const hai_code now = own->hai[i], before = own->hai_sub[i];
        if (now && before && now != before && yama_live_chk(before) && !in_hand(own, before) &&
            yama_swap(now, before))
            own->hai[i] = before;
    }
    // True means that a destroyed slot was found, even if none of its tiles could be brought back.
    return true;
}

// The one-shot draw words that kind 14 sets, by effect type: type 34 the
// value-honour word with the skill's level + 1 (stored as count + 1), the
// others their own request word with 1 (the table is in record_gaps.h).
void kind14_draw_word()
{
    const int word = kind14_draw_req(g_run.w.kouka_type);
    if (word < 0)
        return;
    // Assignment replaces a request that is still standing instead of adding to it. A value-honour
    // skill of level 2 stores 3.
    g_run.own->draw_req[word] = word == DRAW_REQ_VALUE_HONOR ? g_run.w.lv + 1 : 1;
}

// Kind 18: the riichi skill's bonuses and dora.
void kind18_riichi()
{
    waza_rec& w = g_run.w;
    mjbtlteam* own = g_run.own;
    own->counter_mark = 1;
    LogTxtPrintf("#riti waza %s %d", w.name, w.kouka_type);
    // Types 8 and 11 give a flat 100 on two bonuses when their condition holds and nothing
    // otherwise; other types get the skill's own bonuses times power.
    if (w.kouka_type == 8) {
        int lo = 0, hi = 0;
        if (g_run.own_seat) {
            table_scope scope;
            mati_ten_range(g_run.own_seat);
            lo = g_run.own_seat->wait_range[1];
            hi = g_run.own_seat->wait_range[2];
        }
        // The rate must exceed the roll, so a tie fails. Without a seat the range passed in is 0
        // to 0.
        if (half_rate_get(w.lv_param[10], lo, hi) > rand_deck_b_get()) {
            own->bonus_ippatsu += 100;
            own->bonus_tsumo += 100;
        }
    } else if (w.kouka_type == 11) {
        table_scope scope;
        if (g_run.own_seat && sute_count(g_run.own_seat) <= 1) {
            own->bonus_ippatsu += 100;
            own->bonus_tsumo += 100;
        }
    } else {
        waza_bonus_add(w, own, g_waza_eng.power);
        LogTxtPrintf("#add_riti_para %d %d %d %d", w.lv_param[4], w.lv_param[1], w.lv_param[0], w.lv_param[2]);
    }
    LogTxtPrintf("#riti waza2  %d %d %d %d", own->bonus_tenpai, own->bonus_ippatsu, own->bonus_tsumo, own->luck[4]);
    // With power 3 and one indicator per step, three reveals are tried. dora_done is set next even
    // if none opened, which keeps closing_stage from trying again.
    dora_reveal(g_waza_eng.power * w.lv_param[3]);
    g_waza_eng.dora_done = 1;
    act_jk(own, g_run.own_seat);
    // State 2 says the bonuses are already handled; with state 1 closing_stage would add them a
    // second time.
    g_waza_eng.bonus_state = 2;
    if (waza_bonus_text(&w, g_run.bonus, sizeof g_run.bonus, own, g_run.own_seat, g_waza_eng.power, 0))
        cat(g_run.bonus);
}

// Kind 33: the own hand takes the kinds of the other hand it lacks.
void kind33_copy()
{
    seat_rec* own = g_run.own_seat;
    seat_rec* oth = g_run.other_seat;
    if (!own || !oth)
        return;
    table_scope scope;
    if (!scope.pushed)
        return;
    // All four copies start from the present hands and the marks are cleared, so the other hand
    // shows no change and no old destruction mark survives the copy.
    std::memcpy(own->hai_sub, own->hai, 14);
    std::memcpy(own->hai_after, own->hai, 14);
    std::memcpy(oth->hai_sub, oth->hai, 14);
    std::memcpy(oth->hai_after, oth->hai, 14);
    std::memset(own->slot_mark, 0, 14);
    int cnt[HAI_TABLE] = {};
    for (int i = 0; i < 13; ++i)
        if (hai_valid(oth->hai[i]))
            ++cnt[hai_kind_of(oth->hai[i])];
    bool marked[13] = {};
    // Each own tile uses up one tile of its kind in the other hand; a tile that finds none left
    // may be replaced. If the other hand has kinds 5, 5, 9 and the own hand 5, 9, 9, the 5 and the
    // first 9 stay, the second 9 is marked, and one 5 is left to wish for.
    for (int i = 0; i < 13; ++i) {
        const hai_code c = own->hai[i];
        if (c && hai_valid(c) && cnt[hai_kind_of(c)] > 0)
            --cnt[hai_kind_of(c)];
        else
            marked[i] = true;
    }
    int wish[13], nw = 0;
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        for (int j = 0; j < cnt[k] && nw < 13; ++j)
            wish[nw++] = k;
    int next = 0;
    for (int i = 0; i < 13 && next < nw; ++i) {
        if (!marked[i])
            continue;
        // The wish is used up even when no tile of that kind can be had. That slot then keeps its
        // own tile and the next marked slot tries the next kind, so the copy may be partial.
        const int k = wish[next++];
        const hai_code pick = yama_kind_pick(k);
        const hai_code mine = own->hai[i];
        // hai_sub is checked because earlier swaps in this loop put own tiles into the wall, and
        // those must not be drawn straight back.
        if (!pick || !mine || in_hand(own, pick) || in_list(own->hai_sub, 14, pick) || in_hand(oth, pick) ||
            dora_indicator_chk(pick) || !yama_live_chk(pick))
            continue;
        if (yama_swap(mine, pick))
            own->hai[i] = pick;
    }
    std::memcpy(own->hai_after, own->hai, 14);
    for (int pass = 0; pass < 3; ++pass)
        hai_sort(own->hai);
}

// First stage of a full run: does the work that depends on the skill's kind and starts the line. A
// kind without a case leaves the line empty for the stages after it.
void kind_stage()
{
    waza_rec& w = g_run.w;
    const char* name = g_run.owner->name;
    mjbtlteam* own = g_run.own;
    const int turns = w.lv_param[6];
    switch (w.kind) {
    case 3: {
        // Kind 3 runs the status effects right here, so the flag is cleared to keep status_stage
        // from applying them twice.
        g_waza_eng.run_sub = 0;
        char sub[WAZA_LINE_CAP] = {};
        if (waza_kouka_sub_on(&w, g_run.owner, g_run.target, sub, sizeof sub, own, g_run.other, g_run.own_seat,
                              g_run.other_seat, 0, 1)) {
            cat(w.name);
            cat("が発動！");
            cat("CR");
            cat(sub);
            act_jk(own, g_run.own_seat);
        }
        break;
    }
    case 7:
        if (g_run.owner) {
            waza_rec& ex = g_run.owner->waza_ex[2];
            // The skill is copied into the owner's extra slot, but the slot keeps its own id.
            // deal_waza_uid refers to the slot by that id, so overwriting it with the source
            // skill's id would break the link.
            const int32_t uid = ex.uniq_id;
            ex = w;
            ex.uniq_id = uid;
            own->deal_waza_uid = static_cast<uint32_t>(uid);
            own->stack_power = own->eff_pct[1];
        }
        cat(name);
        cat("は積み込んだ！！");
        waza_bonus_text(&w, g_run.bonus, sizeof g_run.bonus, own, g_run.own_seat, g_waza_eng.power, 0);
        break;
    case 8: {
        const int n = kind8_exchange();
        cat(name);
        cat("は、手持ちの牌を、");
        num(n);
        cat("枚交換した！！");
        more_bonus(0);
        break;
    }
    case 9:
    case 10:
        // The log record is passed in because a guarded attempt changes its result, so log_start
        // must have run before this stage.
        waza_hakai(w, g_run.owner, g_run.target, own, g_run.other, g_run.own_seat, g_run.other_seat, own->log,
                   g_run.line, sizeof g_run.line, g_waza_eng.power);
        break;
    case 11:
        g_run.line[0] = 0;
        break;
    case 12: {
        const int n = exchange_pairs(true);
        cat("捨て牌と手持ちの牌を、");
        num(n);
        cat("枚交換した！！");
        more_bonus(0);
        break;
    }
    case 13:
        exchange_pairs(false);
        cat(name);
        cat("は、ドラ山の牌と");
        if (waza_bonus_text(&w, g_run.bonus, sizeof g_run.bonus, own, g_run.own_seat, g_waza_eng.power, 1)) {
            cat("交換して、");
            cat(g_run.bonus);
        } else {
            cat("交換した！！");
        }
        break;
    case 14:
        kind14_draw_word();
        if (waza_bonus_text(&w, g_run.bonus, sizeof g_run.bonus, own, g_run.own_seat, g_waza_eng.power, 0))
            cat(g_run.bonus);
        break;
    case 15:
        // Adds to selections left over from earlier. closing_stage sees the higher count and does
        // not grant a type 19 skill the same selections again.
        own->tumo_sel[TUMO_SEL_COUNT] += w.lv_param[5];
        cat(name);
        team_ha_cat(g_run.line, sizeof g_run.line, own);
        cat("好きな牌が");
        num(w.lv_param[5]);
        if (waza_bonus_text(&w, g_run.bonus, sizeof g_run.bonus, own, g_run.own_seat, g_waza_eng.power, 0)) {
            cat("回選べるようになり、");
            cat(g_run.bonus);
        } else {
            cat("回選べるようになった");
        }
        break;
    case 16:
        own->counter_mark = 1;
        own->bonus_tsumo += 100;
        cat(name);
        if (own->member_count >= 2)
            cat("達");
        cat("のツモ牌に変化が起きた！！");
        more_bonus(0);
        break;
    case 17:
    case 23:
    case 25:
        own->counter_mark = 1;
        if (g_run.other)
            g_run.other->answer_block = 1;
        cat(name);
        cat("は相手の");
        cat(action_name(g_ser_game->skill_phase));
        cat("を無効化した！！CR");
        more_bonus(0);
        break;
    case 19:
        kouka_slot_set(own, &w, turns);
        cat_duration(name, own, turns, "は、相手の牌が見えるようになった！！", "回ツモる間、相手の牌が見えるようになった！！");
        more_bonus(0);
        break;
    case 20: {
        kouka_slot_set(own, &w, turns);
        // Only marks the bonuses as owed; closing_stage adds them.
        g_waza_eng.bonus_state = 1;
        cat_duration(name, own, turns, "１局の間、相手が和了った時に", "回ツモる間、相手が和了った時に");
        // Completes the sentence that cat_duration began: the case supplies what happens to the
        // points and the text after the switch ends it.
        switch (w.kouka_type) {
        case 107: cat("役満未満の点数を半減"); break;
        case 108: cat("役満以上の点数を半減"); break;
        case 28: cat("点数を半減"); break;
        case 109: cat("役満未満の点数を０点に"); break;
        case 110: cat("役満以上の点数を０点に"); break;
        case 111: cat("点数を０点に"); break;
        case 112: cat("点数をＷ役満以上を役満までに"); break;
        default: break;
        }
        cat("できるようになった！！");
        break;
    }
    case 21:
        cat(name);
        team_ha_cat(g_run.line, sizeof g_run.line, own);
        if (waza_bonus_text(&w, g_run.bonus, sizeof g_run.bonus, own, g_run.own_seat, g_waza_eng.power, 0))
            cat(g_run.bonus);
        break;
    case 22:
        dora_reveal(g_waza_eng.power * w.lv_param[3]);
        g_waza_eng.dora_done = 1;
        cat(name);
        cat("は、ドラ山を");
        num(w.lv_param[3]);
        cat("枚めくった！！");
        // The line already names the reveal, so the bonus text is asked for without its dora part.
        more_bonus(1);
        break;
    case 18:
        kind18_riichi();
        break;
    case 33:
        kind33_copy();
        cat(name);
        cat("は相手の牌を複製した！！");
        break;
    case 27:
        // The guard is only ever lengthened here: a 3-turn skill leaves a guard of 5 at 5, while 8
        // turns raise it to 8.
        kouka_slot_set(own, &w, turns);
        // the guard tile destruction reads (waza_hakai)
        if (turns > own->destroy_grd)
            own->destroy_grd = turns;
        cat_duration(name, own, turns, "配牌時に破壊されなくなった！！", "回ツモる間、配牌時の破壊されなくなった！！");
        more_bonus(0);
        break;
    case 28:
        cat(name);
        if (kind28_restore()) {
            cat("の壊れた牌が復活した！");
            more_bonus(0);
        } else {
            cat("の配牌に効果がなかった！");
        }
        break;
    default:
        break;
    }
}

void status_stage()
{
    if (!g_waza_eng.run_sub)
        return;
    char old[WAZA_LINE_CAP];
    // The line is rebuilt with the skill name in front, so the text of the earlier stages is set
    // aside and put back between that heading and the status text. When no status effect applies,
    // the line stays untouched.
    std::memcpy(old, g_run.line, sizeof old);
    char sub[WAZA_LINE_CAP] = {};
    if (!waza_kouka_sub_on(&g_run.w, g_run.owner, g_run.target, sub, sizeof sub, g_run.own, g_run.other,
                           g_run.own_seat, g_run.other_seat, 0, 0))
        return;
    g_run.line[0] = 0;
    cat(g_run.w.name);
    cat("が発動！");
    cat("CR");
    if (old[0]) {
        cat(old);
        cat("CR");
    }
    cat(sub);
    act_jk(g_run.own, g_run.own_seat);
}

void request_done(mjbtlteam* own)
{
    std::memset(&g_ser_game->req, 0, sizeof g_ser_game->req);
    std::memset(&own->act, 0, sizeof own->act);
    // An action that was set aside comes back once the current one is cleared; clearing the flag
    // makes sure it is restored only once.
    if (own->act_saved_flag) {
        own->act = own->act_saved;
        std::memset(&own->act_saved, 0, sizeof own->act_saved);
        own->act_saved_flag = 0;
    }
}

void closing_stage(int draw_count_before, int dora_before)
{
    waza_rec& w = g_run.w;
    mjbtlteam* own = g_run.own;
    // Grants the selections only if no stage has done so. With 1 before the run and lv_param[5] =
    // 2, a count still at 1 becomes 3, and a count already at 3 stays.
    if (w.kouka_type == 19 && own->tumo_sel[TUMO_SEL_COUNT] == draw_count_before)
        own->tumo_sel[TUMO_SEL_COUNT] += w.lv_param[5];
    // Must come before request_done, which clears or replaces own->act.
    own->log.se_no = static_cast<uint32_t>(own->act.se_no);
    ser_team_bind_ctx();
    mjbtlteam* other = g_run.other;
    if (g_waza_eng.stat_cut && other) {
        const int cg = w.lv_param[14], sp = w.lv_param[15], dmg = w.lv_param[17];
        if (w.lv_param[11]) {
            btl_member& m = other->member[0];
            if (cg)
                cg_cut(m, cg);
            if (sp)
                sp_cut(m, sp);
            if (dmg)
                sp_sub(m, dmg);
        } else {
            if (cg)
                team_val_b_cut(*other, cg);
            if (sp)
                team_sp_cut(*other, sp);
            if (dmg)
                team_sp_sub(*other, dmg);
        }
    }
    if (g_waza_eng.stop && w.lv_param[8] && other) {
        if (w.lv_param[11])
            stop_set(other->member[0], w.lv_param[8]);
        else
            team_stop_set(*other, w.lv_param[8]);
    }
    if (g_waza_eng.bonus_state == 1) {
        waza_bonus_add(w, own, g_waza_eng.power);
        act_jk(own, g_run.own_seat);
    }
    kouka_watch_chk(own, g_run.own_seat);
    // Fallback for skills with a dora value whose stages revealed nothing. Unlike the reveals in
    // the kind stage, this count is not multiplied by power.
    if (own->dora_open_cnt == dora_before && !g_waza_eng.dora_done)
        dora_reveal(w.lv_param[3]);
    request_done(own);
}

// A member of the team by a value of the game generator over its member
// count; null for a team without members.
btl_member* member_by_roll(mjbtlteam* t)
{
    const int n = t ? std::min<int>(t->member_count, TEAM_HOLDER_SLOT) : 0;
    if (n <= 0)
        return nullptr;
    // The mask keeps the roll non-negative. With three members, a roll of 0x10005 becomes 5 and
    // picks index 2.
    return &t->member[(rand_get() & 0xFFFF) % static_cast<uint32_t>(n)];
}

// The member the skill aims at when the request names none: a random one of
// the other team for a skill aimed at an opponent member, a random one of the
// own team for a skill aimed at a team mate (`by_aim`), else the other
// team's first member.
btl_member* default_target(bool by_aim)
{
    // Without by_aim the aim is 0, so the first member of the other team is taken and no random
    // number is used up.
    const int aim = by_aim ? waza_taisyo_type(&g_run.w) : 0;
    if (aim == 8)
        return member_by_roll(g_run.other);
    if (aim == 7)
        return member_by_roll(g_run.own);
    return g_run.other && g_run.other->member_count > 0 ? &g_run.other->member[0] : nullptr;
}

// Finds the pending (or given) skill, its owner, teams and seats; the full
// run (`by_aim`) also takes the target type of the skill's master row into
// account for its target member.
bool run_find(const waza_rec* given, bool by_aim)
{
    if (!g_ser_game)
        return false;
    // The skill is looked up again by key, so the run works with the entry the game holds now and
    // not with the values in the request.
    const waza_key key = waza_key_of(given ? *given : g_ser_game->req.waza);
    waza_rec* live = ser_waza_find(&key);
    if (!live)
        return false;
    ser_team_bind();
    g_run.owner = ser_member_by_waza(&key);
    if (!g_run.owner)
        return false;
    const member_key mk = member_key_of(*g_run.owner);
    g_run.own = ser_team_by_member(&mk);
    if (!g_run.own)
        return false;
    // Copied only once the skill, owner and team are all found. After a false answer g_run may mix
    // old and new pointers, so callers must stop there.
    g_run.w = *live;
    g_run.own_seat = ser_seat_get(g_run.own);
    g_run.other = ser_team_other(g_run.own);
    g_run.other_seat = g_run.other ? ser_seat_get(g_run.other) : nullptr;
    g_run.target = nullptr;
    if (g_ser_game->req.tgt_member)
        g_run.target = kouka_member_find(g_ser_game->req.tgt_member);
    if (!g_run.target)
        g_run.target = default_target(by_aim);
    g_run.line[0] = 0;
    g_run.bonus[0] = 0;
    return true;
}

bool nullified(const char* debug)
{
    mjbtlteam* own = g_run.own;
    // A nullified skill is finished here: the log gets its own text and result, the request and
    // action are cleared, and the caller returns 0 without running a stage.
    if (!own->kekka.nullify)
        return false;
    std::memset(&own->log, 0, sizeof own->log);
    own->log.shown = 1;
    own->log.result = WAZA_LOG_NULLIFIED;
    sj_cat(own->log.text, sizeof own->log.text, g_run.owner->name);
    sj_cat(own->log.text, sizeof own->log.text, "の");
    sj_cat(own->log.text, sizeof own->log.text, g_run.w.name);
    sj_cat(own->log.text, sizeof own->log.text, "は無効化された！！");
    std::memset(&g_ser_game->req, 0, sizeof g_ser_game->req);
    std::memset(&own->act, 0, sizeof own->act);
    DebugPrintf(debug, g_run.owner->name, g_run.w.name);
    return true;
}

void log_start()
{
    mjbtlteam* own = g_run.own;
    // Clears what the previous skill logged and presets the applied result. This has to happen
    // before the stages, since one of them may replace that result.
    std::memset(&own->log, 0, sizeof own->log);
    own->log.shown = 1;
    own->log.result = WAZA_LOG_APPLIED;
}

}  // namespace

const char* action_name(int phase)
{
    switch (phase) {
    case 6: return "リーチ";
    case 7:
    case 8: return "鳴き？";
    case 9: return "チー";
    case 10: return "ポン";
    case 11:
    case 12:
    case 13: return "カン";
    case 14: return "ロン";
    case 15: return "ツモ";
    default: return "ＸＸＸ";
    }
}

int kind14_draw_req(int kouka_type)
{
    static const struct {
        int type, word;
    } table[] = {
        {34, DRAW_REQ_VALUE_HONOR}, {35, DRAW_REQ_DORA},    {40, DRAW_REQ_SHAPE},   {41, DRAW_REQ_PAIR},
        {58, DRAW_REQ_MAN},         {59, DRAW_REQ_PIN},     {60, DRAW_REQ_SOU},     {61, DRAW_REQ_HONOR},
        {62, DRAW_REQ_WHITE},       {63, DRAW_REQ_GREEN},   {64, DRAW_REQ_RED},     {66, DRAW_REQ_TRIPLET},
        {67, DRAW_REQ_SAME_KIND},
    };
    // A type missing from the table answers -1, as 65 does between 64 and 66, and kind14_draw_word
    // then changes nothing.
    for (const auto& r : table)
        if (r.type == kouka_type)
            return r.word;
    return -1;
}

int waza_kouka_on()
{
    if (!run_find(nullptr, true))
        return 0;
    DebugPrintf("#waza_kouka_on %s %s", g_run.owner->name, g_run.w.name);
    if (nullified("#### waza_kouka_mukou %s %s"))
        return 0;
    log_start();
    mjbtlteam* own = g_run.own;
    // Saved before any stage changes the team, for the matching kouka_watch_chk in closing_stage.
    kouka_watch_save(own);
    own->counter_mark = 0;
    // Both counts are taken before the stages run, so closing_stage can tell whether a stage
    // already granted selections or opened dora.
    const int draw_before = own->tumo_sel[TUMO_SEL_COUNT];
    const int dora_before = own->dora_open_cnt;
    // The engine words are cleared for each run, but the watch word must survive and is carried
    // across. power and run_sub are set after the clearing because the stages read them.
    const int32_t watch = g_waza_eng.kouka_watch;
    g_waza_eng = {};
    g_waza_eng.kouka_watch = watch;
    g_waza_eng.power = waza_power_get(g_run.w);
    g_waza_eng.run_sub = 1;
    kind_stage();
    // The context points into g_run, so the type stage appends to or replaces the same line that
    // the kind stage began.
    const waza_run_ctx ctx{&g_run.w,       g_run.owner, g_run.target,          g_run.own,
                           g_run.other,    g_run.own_seat, g_run.other_seat,   g_run.line,
                           sizeof g_run.line, g_run.bonus, sizeof g_run.bonus};
    waza_type_stage(ctx);
    status_stage();
    // A stage may have set a result of its own; the text is the run's line.
    log_text_set(own->log.text, g_run.line);
    closing_stage(draw_before, dora_before);
    return 1;
}

void waza_kouka_run() { waza_kouka_on(); }

void waza_kouka_reset()
{
    g_waza_eng = {};
    g_run = {};
}

void waza_stat_hit(mjbtlteam& team, const int32_t* lv)
{
    const int cg = lv[14], sp = lv[15], dmg = lv[17], stop = lv[8];
    if (lv[11]) {
        btl_member& m = team.member[0];
        if (cg)
            cg_cut(m, cg);
        if (sp)
            sp_cut(m, sp);
        if (dmg)
            sp_add(m, -dmg);
        // A stop is only lengthened: a member already stopped for 3 turns keeps 3 when hit with 2.
        if (stop && m.stop_turn < stop)
            m.stop_turn = stop;
    } else {
        if (cg)
            team_val_b_cut(team, cg);
        if (sp)
            team_sp_cut(team, sp);
        if (dmg)
            team_sp_add(team, -dmg);
        if (stop)
            team_stop_set(team, stop);
    }
}

// A shorter path than waza_kouka_on: it skips the kind, type and status stages and closing_stage,
// and handles only cancelling skills and a few effect types itself. The general line written first
// stays unless one of these cases replaces it.
int waza_kouka_on_b(const waza_rec* given)
{
    if (!run_find(given, false))
        return 0;
    DebugPrintf("#waza_kouka_on %s %s", g_run.owner->name, g_run.w.name);
    if (nullified("#### waza_kouka_mukou b %s %s"))
        return 0;
    mjbtlteam* own = g_run.own;
    waza_rec& w = g_run.w;
    log_start();
    cat(g_run.owner->name);
    cat("はCR");
    cat(w.name);
    cat("をつかって、CR");
    cat(g_run.other ? g_run.other->name : "");
    cat("達にＸＸの効果！！");
    own->counter_mark = 0;
    const int draw_before = own->tumo_sel[TUMO_SEL_COUNT];
    // 0 means no cancelling and 1 cancels the opponent's action. 2 does that and also hides the
    // dora and may take back a kan.
    int flag = w.kind == 17 || w.kind == 23 || w.kind == 25 ? 1 : 0;
    switch (w.kouka_type) {
    case 82:
    case 116:
    case 122: flag = 1; break;
    case 117:
        flag = 2;
        ser_dora_hide_on();
        break;
    case 118:
        // Only requests the rollback by setting the jump state. If the skill's kind also set flag,
        // the block below replaces this text.
        g_ser_game->mst_jump = MST_ROLLBACK;
        g_run.line[0] = 0;
        cat("この局の開始まで戻す！！");
        break;
    default: break;
    }
    if (flag) {
        own->counter_mark = 1;
        mjbtlteam* other = g_run.other;
        if (other)
            other->answer_block = 1;
        g_run.line[0] = 0;
        cat(g_run.owner->name);
        cat("は相手の");
        cat(action_name(g_ser_game->skill_phase));
        cat("を無効化した！！CR");
        if (waza_cut_text(&w, g_run.target, g_run.bonus, sizeof g_run.bonus))
            cat(g_run.bonus);
        // The kan is taken back only in phases 11 and 13, although action_name uses the kan word
        // for 12 as well. kan_undo changes tiles, so the server table is made current around it.
        if ((g_ser_game->skill_phase == 11 || g_ser_game->skill_phase == 13) && flag == 2 && g_run.other_seat) {
            table_scope scope;
            kan_undo(g_run.other_seat);
        }
        if (other)
            waza_stat_hit(*other, w.lv_param);
    }
    log_text_set(own->log.text, g_run.line);
    // The same rule as in closing_stage, which this path does not call: selections are added only
    // if the count has not moved.
    if (w.kouka_type == 19 && own->tumo_sel[TUMO_SEL_COUNT] == draw_before)
        own->tumo_sel[TUMO_SEL_COUNT] += w.lv_param[5];
    own->log.se_no = static_cast<uint32_t>(own->act.se_no);
    ser_team_bind_ctx();
    request_done(own);
    return 1;
}
