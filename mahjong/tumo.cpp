// Draws, replacement draws, discards, dora indicators and the hand order.
#include "mahjong/tumo.h"

#include "mahjong/rule_choices.h"
#include "mahjong/yama.h"

#include <cstring>

// Moves tiles between the wall, the hands and the discard log of the table in ru3_sys_cur, and
// keeps the counters in step. A live draw takes the place at tumo_pos and a replacement draw a
// place counted from dead_pos; both demand YAMA_HIDDEN and mark the place taken, so one place is
// not dealt twice. Drawn tiles land behind the sorted hand, where tumo_slot looks for them.
// Discards are appended to sute_log, which the river counts and the tile removal read back. Draws
// and discards run their checks before the first write, so a false answer leaves the state as it
// was.
static int wrap136(int p) { return ((p % 136) + 136) % 136; }

void hai_sort(uint8_t hand[14])
{
    // Every tile of a valid kind: the tiles by kind, then copy, the empty
    // slots at the end.
    uint8_t out[14] = {};
    int n = 0;
    bool odd = false;
    for (int i = 0; i < 14; ++i) {
        const hai_code c = hand[i];
        if (!c)
            continue;
        if (!hai_valid(c)) {
            // The first pass writes only to out, so breaking off here leaves hand intact for the
            // second method below.
            odd = true;
            break;
        }
        // Kind and copy form one comparable number: kind 5, copy 2 gives 5 * 4 + 2 = 22, which
        // sorts before kind 6, copy 0 at 24.
        const int key = hai_kind_of(c) << 2 | hai_copy_of(c);
        int j = n++;
        for (; j > 0 && (hai_kind_of(out[j - 1]) << 2 | hai_copy_of(out[j - 1])) > key; --j)
            out[j] = out[j - 1];
        out[j] = c;
    }
    if (!odd) {
        std::memcpy(hand, out, 14);
        return;
    }
    // A byte of kind 0 or above 34 is present: pack the non-zero bytes to the
    // front and order them by kind alone (stable), leaving the bytes of kind
    // 0 at the places packing gave them.
    n = 0;
    std::memset(out, 0, sizeof out);
    for (int i = 0; i < 14; ++i)
        if (hand[i])
            out[n++] = hand[i];
    // idx keeps the places of the tiles with a non-zero kind and val the tiles themselves; once
    // val is sorted they return to those same places. Packed kinds 7, 0, 3 become 3, 0, 7.
    int idx[14];
    uint8_t val[14];
    int m = 0;
    for (int i = 0; i < n; ++i)
        if (hai_kind_of(out[i]) != 0) {
            idx[m] = i;
            val[m++] = out[i];
        }
    for (int i = 1; i < m; ++i) {
        uint8_t v = val[i];
        int j = i;
        // The strict comparison stops at an equal kind, which is what keeps tiles of one kind in
        // their packed order.
        while (j > 0 && hai_kind_of(val[j - 1]) > hai_kind_of(v)) {
            val[j] = val[j - 1];
            --j;
        }
        val[j] = v;
    }
    for (int i = 0; i < m; ++i)
        out[idx[i]] = val[i];
    std::memset(hand, 0, 14);
    std::memcpy(hand, out, n);
}

void hai_sort_all()
{
    for (int r = 0; r < ru3_sys_cur->seat_num && r < 4; ++r)
        hai_sort(ru3_sys_cur->seat[r].hai);
}

int hai_first_empty(const seat_rec* s)
{
    for (int i = 0; i < 16; ++i)
        if (!s->hai[i])
            return i;
    return -1;
}

int hai_last_used(const seat_rec* s)
{
    for (int i = 15; i >= 0; --i)
        if (s->hai[i])
            return i;
    return -1;
}

// Sorts the hand, then puts the tile into the first empty slot.
static void hand_take(seat_rec* seat, hai_code tile)
{
    // Sorting first closes the gaps, so the first empty slot is the one right after the last tile.
    // With one meld the ten remaining tiles fill slots 0 to 9 and the new tile goes to 10, the
    // slot tumo_slot gives; it stays unsorted there until the next sort.
    hai_sort(seat->hai);
    int slot = hai_first_empty(seat);
    if (slot >= 0)
        seat->hai[slot] = tile;
}

bool tumo_set(seat_rec* seat)
{
    ru3_sys* t = ru3_sys_cur;
    int p = wrap136(t->tumo_pos);
    yama_ent& e = t->yama[p];
    if (e.state != YAMA_HIDDEN || hai_first_empty(seat) < 0)
        return false;
    e.state = YAMA_TAKEN;
    e.owner = seat->seat_id;
    t->tumo_pos = wrap136(p + 1);
    ++t->tumo_cnt;
    seat->tyankan = 0;
    seat->tumo = 1;
    seat->naki_skip = 0;
    hand_take(seat, e.hai);
    return true;
}

// A position the live wall will still draw from this hand.
static bool live_draw_pos(int p)
{
    const ru3_sys* t = ru3_sys_cur;
    int left = yama_left();
    if (left <= 0)
        return false;
    // The distance is measured forward around the ring. With tumo_pos 130 and 10 tiles left, place
    // 2 is 8 steps ahead and still to be drawn, while place 4 is 10 steps ahead and is not.
    return wrap136(p - t->tumo_pos) < left;
}

int rinshan_pos()
{
    const ru3_sys* t = ru3_sys_cur;
    // Offsets 132 to 135 are the four places just before dead_pos on the ring, tried in rising
    // order; the fallback then walks down from 131 to 117.
    for (int j = 0; j < 4; ++j) {
        int p = wrap136(t->dead_pos + 132 + j);
        if (t->yama[p].state == YAMA_HIDDEN && !live_draw_pos(p))
            return p;
    }
    // Further back, only places the live wall will never reach this hand.
    for (int j = 0; j < 15; ++j) {
        int p = wrap136(t->dead_pos + 131 - j);
        if (t->yama[p].state == YAMA_HIDDEN && !live_draw_pos(p))
            return p;
    }
    return -1;
}

static void dora_turn_next()
{
    ru3_sys* t = ru3_sys_cur;
    if (t->dora_cnt >= 5 || t->dora_cnt < 0)
        return;
    // Indicators sit on every second place from dead_pos, so the third one (dora_cnt 2) is at
    // dead_pos + 4.
    int p = wrap136(t->dead_pos + 2 * t->dora_cnt);
    if (hai_use_count(hai_kind_of(t->yama[p].hai)) >= 5)
        hai_copy_fix();
    // Marking the indicator taken keeps tumo_set and rinshan_pos from handing it out, since both
    // accept only hidden places.
    t->yama[p].state = YAMA_TAKEN;
    ++t->dora_cnt;
}

// The replacement draw. With no hidden place left nothing is drawn: every
// other place holds a tile already in play or still to be drawn, and taking
// it would put one tile in two places (the kan calls are refused before
// that, so play never gets here). The replacement tile is a self-drawn
// tile (RULE_RINSHAN_IS_TSUMO).
bool kan_tumo(seat_rec* seat)
{
    ru3_sys* t = ru3_sys_cur;
    int p = rinshan_pos();
    if (p < 0 || hai_first_empty(seat) < 0)
        return false;
    seat->rinshan = 1;
    if (RULE_RINSHAN_IS_TSUMO)
        seat->tumo = 1;
    // Only the kind is read before hai_copy_fix can run; the tile itself is read from the wall
    // afterwards, so the hand gets whatever code the place holds by then. tumo_pos and tumo_cnt
    // stay unchanged, as this draw does not come from the live end.
    int kind = hai_kind_of(t->yama[p].hai);
    if (hai_use_count(kind) >= 4 || !yama_kind_pick(kind))
        hai_copy_fix();
    yama_ent& e = t->yama[p];
    e.state = YAMA_TAKEN;
    e.owner = seat->seat_id;
    hand_take(seat, e.hai);
    dora_turn_next();
    return true;
}

void dora_open() { dora_turn_next(); }

bool sute_set(seat_rec* seat, hai_code tile, int riti)
{
    ru3_sys* t = ru3_sys_cur;
    if (!tile || t->sute_cnt < 0 || t->sute_cnt >= 136)
        return false;
    bool held = false;
    for (int i = 0; i < 16; ++i)
        if (seat->hai[i] == tile) {
            seat->hai[i] = 0;
            held = true;
        }
    if (!held)
        return false;
    if (riti) {
        ++seat->riti_cnt;
        seat->ten -= 1000;
        seat->riti = 1;
        // Both values are stored before the counters advance: riti_turn is the turn of this very
        // discard, and riti_sute is the index its entry gets in sute_log below.
        seat->riti_turn = static_cast<int8_t>(seat->turn_cnt);
        seat->riti_sute = t->sute_cnt;
        seat->ippatsu = 1;
        bool called = false;
        for (int r = 0; r < t->seat_num && r < 4; ++r)
            if (t->seat[r].naki_cnt > 0)
                called = true;
        // A call by any seat, or an earlier discard of its own, costs the seat the double riichi;
        // otherwise w_riti_ok keeps the value it had.
        if (called || seat->turn_cnt != 0)
            seat->w_riti_ok = 0;
        ++t->riti_bou;
    }
    ++seat->turn_cnt;
    ++seat->sute_cnt_all;
    seat->yaku_flag = 0;
    seat->tumo = 0;
    seat->rinshan = 0;
    seat->first_turn = 0;
    t->sute_log[t->sute_cnt++] = {tile, static_cast<uint8_t>(riti ? SUTE_RITI : SUTE_NORMAL), seat->seat_id, 0};
    // This runs for every seat after each discard, riichi or not, and moves only a ron_grd of 1 on
    // to 2; other values stay.
    for (int r = 0; r < t->seat_num && r < 4; ++r)
        if (t->seat[r].ron_grd == 1)
            t->seat[r].ron_grd = 2;
    return true;
}

int sute_list(const seat_rec* seat, uint32_t out[136])
{
    const ru3_sys* t = ru3_sys_cur;
    int n = 0;
    for (int i = 0; i < t->sute_cnt && i < 136; ++i) {
        const sute_ent& e = t->sute_log[i];
        if (e.from == seat->seat_id) {
            // Each log entry is handed out as its four raw bytes, in log order and whatever its
            // kind, so called and removed discards are listed too.
            uint32_t v;
            std::memcpy(&v, &e, 4);
            out[n++] = v;
        }
    }
    return n;
}

int sute_suit_count(const seat_rec* seat, int suit)
{
    const ru3_sys* t = ru3_sys_cur;
    int n = 0;
    for (int i = 0; i < t->sute_cnt && i < 136; ++i) {
        const sute_ent& e = t->sute_log[i];
        // The top bit is masked off before the comparison, so a kind of 129 counts as 1 here,
        // whereas sute_count compares the whole byte and passes over it.
        int k = e.kind & 127;
        if (e.from == seat->seat_id && (k == 1 || k == 7) && hai_kind_of(e.hai) <= HAI_KIND_MAX &&
            hai_suit[hai_kind_of(e.hai)] == suit)
            ++n;
    }
    return n;
}

int sute_count(const seat_rec* seat)
{
    const ru3_sys* t = ru3_sys_cur;
    int n = 0;
    for (int i = 0; i < t->sute_cnt && i < 136; ++i) {
        const sute_ent& e = t->sute_log[i];
        if (e.from == seat->seat_id && (e.kind == 0 || e.kind == 1 || e.kind == 7))
            ++n;
    }
    return n;
}

static void jogai_add(hai_code tile)
{
    ru3_sys* t = ru3_sys_cur;
    // Once 160 tiles are listed, further ones are dropped without notice.
    if (t->jogai_cnt >= 0 && t->jogai_cnt < 160)
        t->jogai[t->jogai_cnt++] = tile;
}

void sute_remove(hai_code tile)
{
    ru3_sys* t = ru3_sys_cur;
    if (!tile)
        return;
    // Only a tile lying in a river leaves play, and only once.
    for (int i = 0; i < t->sute_cnt && i < 136; ++i)
        if (t->sute_log[i].hai == tile && (t->sute_log[i].kind == SUTE_NORMAL || t->sute_log[i].kind == SUTE_RITI)) {
            t->sute_log[i].kind |= SUTE_REMOVED;
            jogai_add(tile);
            return;
        }
}

bool hai_chg_tumo(seat_rec* seat, hai_code tile)
{
    if (!tile)
        return false;
    bool held = false;
    for (int i = 0; i < 16; ++i)
        if (seat->hai[i] == tile) {
            seat->hai[i] = 0;
            held = true;
        }
    if (!held)
        return false;
    jogai_add(tile);
    // The tile has already left its slot, so even a full hand has room for the draw. The result of
    // tumo_set is not passed on: true means that the tile was removed.
    tumo_set(seat);
    return true;
}

bool hai_chg_tumo(seat_rec* seat)
{
    if (!seat)
        return false;
    const hai_code drawn = seat->hai[tumo_slot(seat)];
    return drawn ? hai_chg_tumo(seat, drawn) : false;
}

void hai_list_flip(seat_rec* seat)
{
    // mark_hai is both input and output, so the matches are noted here before it is wiped. For a
    // hand A, B, C with B marked, the new list is A, C; marks that match no hand tile simply
    // vanish.
    bool marked[14] = {};
    int n = seat->mark_cnt < 0 ? 0 : seat->mark_cnt > 16 ? 16 : seat->mark_cnt;
    for (int i = 0; i < 14; ++i)
        for (int j = 0; j < n; ++j)
            if (seat->hai[i] && seat->hai[i] == seat->mark_hai[j])
                marked[i] = true;
    std::memset(seat->mark_hai, 0, sizeof seat->mark_hai);
    int m = 0;
    for (int i = 0; i < 14; ++i)
        if (!marked[i] && seat->hai[i])
            seat->mark_hai[m++] = seat->hai[i];
    seat->mark_cnt = m;
}

void tyankan_clear()
{
    ru3_sys* t = ru3_sys_cur;
    t->kakan_wait = 0;
    t->kakan_hai = 0;
    for (int r = 0; r < 4; ++r)
        t->seat[r].tyankan = 0;
}

bool sute_ban_chk(const seat_rec* seat, hai_code tile)
{
    // The count is clamped to the 16 entries. Whole tile codes are compared, so banning one copy
    // does not ban the other copies of its kind.
    int n = seat->ban_cnt < 0 ? 0 : seat->ban_cnt > 16 ? 16 : seat->ban_cnt;
    for (int i = 0; i < n; ++i)
        if (seat->ban_hai[i] == tile)
            return true;
    return false;
}

int hai_suit_count(const seat_rec* seat, int suit)
{
    int n = 0;
    auto count = [&](hai_code c) {
        if (c && hai_kind_of(c) <= HAI_KIND_MAX && hai_suit[hai_kind_of(c)] == suit)
            ++n;
    };
    for (int i = 0; i < 16; ++i)
        count(seat->hai[i]);
    // Melds count tile by tile, so a kan adds four and a triplet three; the empty fourth place is
    // skipped by the zero test in count.
    int melds = seat->naki_cnt < 0 ? 0 : seat->naki_cnt > 4 ? 4 : seat->naki_cnt;
    for (int m = 0; m < melds; ++m)
        for (int j = 0; j < 4; ++j)
            count(seat->naki[m].tiles[j]);
    return n;
}
