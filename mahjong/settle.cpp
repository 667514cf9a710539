// Applying calls, settling wins and exhaustive draws, the end of a hand, and
// the riichi tests.
#include "mahjong/agari.h"
#include "mahjong/naki.h"
#include "mahjong/rule_choices.h"
#include "mahjong/ten.h"
#include "mahjong/tumo.h"
#include "platform/log.h"

#include <cstring>

// Changes the table held in ru3_sys_cur as a hand proceeds: a call moves tiles from hand to meld,
// and a win or draw becomes new scores. Settlement runs in two stages: agari_ten_pay or
// ryu_ten_set leaves each playing seat's result in ten_new, and the matching kyoku_end function
// then copies it into ten and moves the counters on. The payment step reads the winner's
// agari_sel, so the hand has to be valued first. The riichi tests at the end try hands against the
// tenpai checks and feed no score.
static int seats_of(const ru3_sys* t) { return t->seat_num < 0 ? 0 : t->seat_num > 4 ? 4 : t->seat_num; }

// True when every tile of the call that does not come from the discard is
// in the seat's hand.
static bool call_tiles_held(const seat_rec* s, const naki_rec* call, hai_code from_river)
{
    int n = call->count == 3 ? 3 : 4;
    bool river_used = false;
    for (int j = 0; j < n; ++j) {
        hai_code c = call->tiles[j];
        if (!hai_valid(c))
            return false;
        // The discard stands in for one tile of the call only; a second tile with the same code
        // must be found in the hand.
        if (!river_used && c == from_river) {
            river_used = true;
            continue;
        }
        bool held = false;
        for (int i = 0; i < 16; ++i)
            if (s->hai[i] == c)
                held = true;
        if (!held)
            return false;
    }
    return true;
}

// Returns 1 when the call was applied and 0 when it was refused. The refusals all come before the
// first write, so a refused call leaves the seat and table as they were.
int naki_set(seat_rec* s, const naki_rec* call)
{
    ru3_sys* t = ru3_sys_cur;
    if (!call || !call->type || !call->tiles[0] || call->type > NAKI_KAKAN)
        return 0;
    // An added kan upgrades an existing meld, so it needs one and is allowed with four; other
    // calls need a free meld slot.
    if (call->type == NAKI_KAKAN ? (s->naki_cnt < 1 || s->naki_cnt > 4) : s->naki_cnt >= 4)
        return 0;
    const sute_ent* last = sute_last();
    const bool from_discard = call->type == NAKI_CHI || call->type == NAKI_PON || call->type == NAKI_MINKAN;
    if (from_discard && !last)
        return 0;
    naki_rec* target = nullptr;
    hai_code kan_tile = 0;
    if (call->type == NAKI_KAKAN) {
        // The added tile is read from the hand slot given by tumo_slot, not from the call.
        kan_tile = s->hai[tumo_slot(s)];
        // Only a pon can become an added kan.
        for (int m = 0; m < s->naki_cnt; ++m)
            if (s->naki[m].type == NAKI_PON)
                for (int j = 0; j < 3; ++j)
                    if (hai_kind_of(s->naki[m].tiles[j]) == hai_kind_of(kan_tile) && kan_tile)
                        target = &s->naki[m];
        for (int field = 0; field < 3 && !target; ++field)
            for (int m = 0; m < s->naki_cnt; ++m)
                if (s->naki[m].type == NAKI_PON && s->naki[m].tiles[field] == call->tiles[field])
                    target = &s->naki[m];
        if (!target || !kan_tile)
            return 0;
    } else if (!call_tiles_held(s, call, from_discard ? last->hai : 0)) {
        return 0;
    }
    // A closed kan keeps the tumo mark; the other calls drop it.
    if (call->type != NAKI_ANKAN)
        s->tumo = 0;
    std::memcpy(s->hai_old, s->hai, sizeof s->hai);
    const naki_rec* written;
    // The new meld is written at index naki_cnt, but the count is raised only further down, once
    // the hand has been cleared of its tiles.
    if (call->type != NAKI_KAKAN) {
        s->naki[s->naki_cnt] = *call;
        written = &s->naki[s->naki_cnt];
        t->kakan_wait = 0;
    } else {
        target->type = NAKI_KAKAN;
        target->tiles[3] = kan_tile;
        // Under this rule the count stays as it was although tiles[3] is filled, so the type is
        // what tells an added kan from a pon.
        if (!RULE_ADDED_KAN_KEEPS_COUNT)
            target->count = 4;
        // Keeps the added tile available for a win on it: agari_ten_set puts kakan_hai in the
        // winner's hand while kakan_wait is set.
        t->kakan_wait = 1;
        t->kakan_hai = kan_tile;
        written = target;
    }
    int n = call->count == 3 ? 3 : 4;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < 16; ++i)
            if (s->hai[i] && s->hai[i] == written->tiles[j])
                s->hai[i] = 0;
    hai_sort(s->hai);
    if (s->hai[14] || s->hai[15]) {
        // Slots 14 and 15 are outside the order; keep the hand packed.
        uint8_t all[16];
        int k = 0;
        for (int i = 0; i < 16; ++i)
            if (s->hai[i])
                all[k++] = s->hai[i];
        std::memset(s->hai, 0, sizeof s->hai);
        std::memcpy(s->hai, all, k);
    }
    const int seats = seats_of(t);
    // A closed kan takes no discard, so it returns before the turn, naki_flag and tumo_ban are
    // touched; w_riti_ok also stays.
    if (call->type == NAKI_ANKAN) {
        ++s->naki_cnt;
        for (int r = 0; r < seats; ++r) {
            t->seat[r].first_turn = 0;
            t->seat[r].ippatsu = 0;
        }
        return 1;
    }
    if (from_discard) {
        sute_ent* e = sute_last();
        // The removed flag shares the byte with the discard kind. It is masked off to test for a
        // riichi discard and put back afterwards; a called riichi discard gets a kind 6 higher.
        uint8_t removed = e->kind & SUTE_REMOVED;
        bool riti = (e->kind & 127) == SUTE_RITI;
        uint8_t kind = call->type == NAKI_CHI ? SUTE_CHI : call->type == NAKI_PON ? SUTE_PON : SUTE_MINKAN;
        if (riti)
            kind = static_cast<uint8_t>(kind + 6);
        e->kind = static_cast<uint8_t>(kind | removed);
        e->taker = s->seat_id;
    }
    t->turn = s->seki;
    t->naki_flag = 1;
    if (call->type == NAKI_CHI || call->type == NAKI_PON)
        s->tumo_ban = 1;
    // An added kan reuses the slot of its pon, so the number of melds does not change.
    if (call->type != NAKI_KAKAN)
        ++s->naki_cnt;
    // A call ends every first go-around and every ippatsu. A double riichi
    // already declared stands: only the seats still to declare lose it.
    for (int r = 0; r < seats; ++r) {
        t->seat[r].first_turn = 0;
        if (!t->seat[r].riti)
            t->seat[r].w_riti_ok = 0;
        t->seat[r].ippatsu = 0;
    }
    return 1;
}

// Values the winner's hand with the winning tile placed temporarily in the first slot after the
// last used one. A tile from an added kan takes precedence over the last discard, and the slot is
// emptied again after agari_best.
void agari_ten_set()
{
    ru3_sys* t = ru3_sys_cur;
    seat_rec* w = agari_seat();
    if (!w)
        return;
    int slot = hai_last_used(w) + 1;
    bool added = false;
    if (slot < 16) {
        if (t->kakan_wait) {
            w->hai[slot] = t->kakan_hai;
            added = true;
        } else if (w->ron && t->sute_cnt > 0) {
            w->hai[slot] = sute_last_hai();
            added = true;
        }
    }
    agari_best(w);
    if (added)
        w->hai[slot] = 0;
}

// Splits a non-dealer's self-drawn win of p points into the dealer's share d and the share n of
// each other payer. For 7700 the rounded rule gives n = 8099 / 400 * 100 = 2000 and d = 7899 / 200
// * 100 = 3900.
void tsumo_shares(int p, int& d, int& n)
{
    if (RULE_TSUMO_SHARES_ROUNDED) {
        // Each non-dealer a quarter, the dealer a half, both rounded up to 100.
        n = (p + 399) / 400 * 100;
        d = (p + 199) / 200 * 100;
        return;
    }
    static const int table[12][3] = {
        {1000, 500, 300}, {1300, 700, 400}, {1600, 800, 400}, {2000, 1000, 500},
        {2300, 1200, 600}, {2600, 1300, 700}, {3200, 1600, 800}, {3900, 2000, 1000},
        {4500, 2300, 1200}, {5200, 2600, 1300}, {6400, 3200, 1600}, {7700, 3900, 2000},
    };
    for (const auto& row : table)
        if (row[0] == p) {
            d = row[1];
            n = row[2];
            return;
        }
    // Values outside the table split exactly when they are multiples of 400: 8000 gives n = 2000
    // and d = 4000.
    n = p / 400 * 100;
    d = p - 2 * n;
}

// Through the payment branches ten_new holds only the change in score; the last loop adds ten to
// turn it into the new score.
void agari_ten_pay()
{
    ru3_sys* t = ru3_sys_cur;
    seat_rec* w = agari_seat();
    if (!w)
        return;
    const int seats = seats_of(t);
    for (int r = 0; r < seats; ++r) {
        seat_rec& s = t->seat[r];
        s.ten_old = s.ten;
        s.ten_agari = 0;
        s.ten_bonus = 0;
        s.ten_new = 0;
    }
    // A hand that values at nothing is no win: nobody pays, no counter or
    // riichi stick moves, and the scores stay as they were.
    if (w->agari_sel.points <= 0) {
        LogTxtPrintf("agari_ten_pay: the win of seat %d values at %d points; nothing is paid\n", seat_index(w),
                  static_cast<int>(w->agari_sel.points));
        for (int r = 0; r < seats; ++r)
            t->seat[r].ten_new = t->seat[r].ten;
        return;
    }
    if (w->riti)
        for (int k = 0; k < t->dora_cnt && k < 5; ++k)
            t->ura_open[k] = 1;
    const sute_ent* last = sute_last();
    // A win on the very discard that declared riichi gives the declarer the 1000 points back. This
    // has to come before riti_bou is read below, or the winner would collect that stick too.
    if (w->ron && last && !w->tyankan) {
        seat_rec* d = seat_at_rec(last->from);
        if (d->riti && d->riti_turn + 1 == d->turn_cnt) {
            --d->riti_cnt;
            if (t->riti_bou)
                --t->riti_bou;
            d->ten += 1000;
        }
    }
    const int P = w->agari_sel.points, H = t->honba, S = t->riti_bou;
    // With two seats the other seat, index ^ 1, pays the full value even on a self-draw. For P =
    // 7700, H = 2 and S = 1 it loses 8300 and the winner gains 9300.
    if (seats == 2 && RULE_VS_LOSER_PAYS_ALL) {
        seat_rec* o = &t->seat[seat_index(w) ^ 1];
        o->ten_old = o->ten;
        o->ten_agari = -P;
        o->ten_bonus = -300 * H;
        o->ten_new = -(P + 300 * H);
        w->ten_old = w->ten;
        w->ten_agari = P;
        w->ten_bonus = 1000 * S + 300 * H;
        w->ten_new = P + 300 * H + 1000 * S;
    } else if (w->tyankan || (w->ron && last)) {
        // When an added kan is robbed, the payer is the seat whose turn it is, because naki_set
        // gave the turn to the kan's caller.
        seat_rec* d = w->tyankan ? turn_seat() : seat_at_rec(last->from);
        d->ten_new = -(P + 300 * H);
        w->ten_new = P + 300 * H + 1000 * S;
    } else if (w->oya != 0) {
        int dd, nn;
        tsumo_shares(P, dd, nn);
        for (int r = 0; r < seats; ++r) {
            seat_rec& s = t->seat[r];
            if (&s == w)
                continue;
            // An oya of 0 marks the dealer. With four seats, P = 7700 and H = 1, the dealer pays
            // 4000 and the two others 2100 each, matching the winner's 8200 before sticks.
            s.ten_new = s.oya == 0 ? -(dd + 100 * H) : -(nn + 100 * H);
        }
        w->ten_new = dd + 2 * nn + 300 * H + 1000 * S;
    } else {
        // Rounds up to a multiple of 300 so that a third is a whole hundred: 11600 becomes 11700,
        // or 3900 from each payer.
        int p3 = (P + 299) / 300 * 300;
        for (int r = 0; r < seats; ++r)
            if (&t->seat[r] != w)
                t->seat[r].ten_new = -(p3 / 3 + 100 * H);
        w->ten_new = p3 + 300 * H + 1000 * S;
    }
    for (int r = 0; r < seats; ++r)
        t->seat[r].ten_new += t->seat[r].ten;
}

// Needs ten_new filled in by agari_ten_pay. A dealer's win keeps the deal and adds a counter;
// otherwise the deal passes and honba returns to 0, and passing the last seat advances bakaze.
void kyoku_end_agari()
{
    ru3_sys* t = ru3_sys_cur;
    seat_rec* w = agari_seat();
    const int seats = seats_of(t);
    for (int r = 0; r < seats; ++r)
        t->seat[r].ten = t->seat[r].ten_new;
    if (w && w->oya == 0) {
        ++t->honba;
    } else if (seats > 0) {
        ++t->oya_no;
        t->honba = 0;
        if (t->oya_no >= seats) {
            ++t->bakaze;
            t->oya_no = 0;
        }
    }
    ++t->kyoku_cnt;
}

// Finds the tenpai seats and works out the draw payments into ten_new, leaving ten alone.
// ryu_kekka ends as 1 with the dealer tenpai, 2 without, and 3 when a seat would be left at zero
// or below.
void ryu_ten_set()
{
    ru3_sys* t = ru3_sys_cur;
    for (seat_rec& s : t->seat)
        s.tenpai = 0;
    t->ryu_kekka = 3;
    const int seats = seats_of(t);
    int tenpai = 0;
    bool dealer_tenpai = false;
    for (int r = 0; r < seats; ++r) {
        seat_rec& s = t->seat[r];
        s.tenpai = hand_valid(&s) && (tenpaichk_kokusi(&s) || tenpaichk_7toitu(&s) || tenpaichk_normal(&s));
        s.ten_new = s.ten;
        tenpai += s.tenpai;
        if (s.tenpai && s.oya == 0)
            dealer_tenpai = true;
    }
    t->ryu_kekka = dealer_tenpai ? 1 : 2;
    int pay[4] = {};
    // Nothing is paid when nobody or everybody is tenpai, which also keeps both divisions below
    // from dividing by zero.
    if (tenpai > 0 && tenpai < seats) {
        if (seats == 2) {
            int payers = seats - tenpai;
            for (int r = 0; r < seats; ++r)
                pay[r] = t->seat[r].tenpai ? 1000 * payers / tenpai : -1000;
        } else {
            // With four seats, one tenpai seat gets 3000 from three paying 1000; two get 1500 each
            // from two paying 1500; three get 1000 each from one paying 3000.
            for (int r = 0; r < seats; ++r)
                pay[r] = t->seat[r].tenpai ? 3000 / tenpai : -(3000 / (seats - tenpai));
        }
    }
    for (int r = 0; r < seats; ++r) {
        seat_rec& s = t->seat[r];
        s.ten_new = s.ten + pay[r];
        s.ten_ryu = s.ten_new;
        if (s.ten_new <= 0)
            t->ryu_kekka = 3;
    }
}

void kyoku_end_ryu()
{
    ru3_sys* t = ru3_sys_cur;
    for (int r = 0; r < seats_of(t); ++r)
        t->seat[r].ten = t->seat[r].ten_new;
    // Only result 1 adds a counter, so a score at or below zero blocks it even when the dealer is
    // tenpai.
    if (t->ryu_kekka == 1)
        ++t->honba;
    ++t->kyoku_cnt;
}

// The seat needs 1000 points for the stick, no riichi yet and a tile left in the wall. Closed kans
// are allowed; any other meld rules it out.
bool ritichk(seat_rec* s)
{
    if (ru3_sys_cur->rule_mode == RULE_NO_RITI || s->ten < 1000 || s->riti || s->fuin[FUIN_RITI] ||
        yama_left() < 1)
        return false;
    for (int m = 0; m < s->naki_cnt && m < 4; ++m)
        if (s->naki[m].type != NAKI_ANKAN)
            return false;
    return tenpaichk(s);
}

// Removes one tile at a time, packs the rest and tests for tenpai. sute_ok follows the original
// slot positions, and the return value counts flagged slots, so equal tiles count separately.
int tenpai_sute_flags(seat_rec* s)
{
    uint8_t saved[14];
    std::memcpy(saved, s->hai, 14);
    std::memset(s->sute_ok, 0, 14);
    int n = 0;
    for (int i = 0; i < 14; ++i)
        if (saved[i])
            n = i + 1;
    int flagged = 0;
    // Taken while the hand is still whole, since the loop overwrites it with trial hands; the
    // saved copy is put back at the end.
    const bool valid = hand_valid(s);
    for (int i = 0; i < n && valid; ++i) {
        std::memset(s->hai, 0, 14);
        int k = 0;
        for (int j = 0; j < 14; ++j)
            if (j != i && saved[j])
                s->hai[k++] = saved[j];
        if (tenpaichk_kokusi(s) || tenpaichk_7toitu(s) || tenpaichk_normal(s)) {
            s->sute_ok[i] = 1;
            ++flagged;
        }
    }
    std::memcpy(s->hai, saved, 14);
    return flagged;
}

bool yakuhai_chk(const seat_rec* s, hai_code tile)
{
    // The low six bits hold the kind, so other bits of the tile code do not affect the match.
    int k = tile & 63;
    return k == HAI_TON + ru3_sys_cur->bakaze || k == HAI_TON + s->ba || (k >= HAI_HAKU && k <= HAI_TYUN);
}

// Has to run after agari_ten_pay, which pays the winner from riti_bou. Scores are not touched.
void riti_clear()
{
    ru3_sys* t = ru3_sys_cur;
    t->riti_bou = 0;
    for (seat_rec& s : t->seat)
        s.riti_cnt = 0;
}
