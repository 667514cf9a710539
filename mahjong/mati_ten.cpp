// Waits and their value: every kind put in turn into a hand slot and the hand
// valued with agari_best (with its rule_mode filter and log lines). Owns no
// state; the seat records it is given are changed for the duration of a call
// and put back before it returns.
#include "mahjong/mati_ten.h"

#include "match/mjgamechr.h"

#include "app/rand.h"
#include "mahjong/agari.h"
#include "mahjong/agari_quick.h"
#include "mahjong/rand_deck.h"
#include "mahjong/ten.h"
#include "mahjong/tumo.h"
#include "mahjong/yama.h"
#include "match/mjgamechr.h"
#include "platform/log.h"

#include <bit>
#include <cstring>

namespace {

bool slot_ok(int slot) { return slot >= 0 && slot < 14; }

// Puts each kind into the slot and values the hand; a winning kind whose
// entry (the table is indexed by kind) is still 0 gets the best
// arrangement's points. The slot's tile is put back. Returns the number of
// entries set. Kinds that cannot complete the other tiles (not in the
// slot's quick waits) make no arrangement: only the others are valued.
int fill_slot(seat_rec* s, uint32_t* table, int slot, uint64_t waits)
{
    int n = 0;
    const hai_code saved = s->hai[slot];
    for (uint64_t left = waits & AGARI_QUICK_KINDS; left; left &= left - 1) {
        const int k = std::countr_zero(left);
        s->hai[slot] = static_cast<hai_code>(k);
        if (agari_best(s) && table[k] == 0 && s->agari_sel.points > 0) {
            table[k] = static_cast<uint32_t>(s->agari_sel.points);
            ++n;
        }
    }
    if (!(waits >> HAI_KIND_MAX & 1)) {
        // As the last full valuation (kind 34, no arrangement) would leave it.
        std::memset(&s->agari_sel, 0, sizeof s->agari_sel);
        agari_list_cnt = 0;
    }
    s->hai[slot] = saved;
    return n;
}

// The kind-to-points table of the seat as it stands: with 14 tiles outside
// riichi, the kinds that complete the hand in place of any one tile; else
// the kinds for the drawn-tile slot. Only kinds are written, so a table of
// `size` entries (HAI_TABLE or more) is cleared and filled.
int fill_table(seat_rec* s, uint32_t* table, int size)
{
    std::memset(table, 0, sizeof(uint32_t) * static_cast<size_t>(size));
    const int last = tumo_slot(s);
    if (!s->riti && s->hai[last]) {
        int n = 0;
        agari_quick_waits_by_kind quick;
        for (int slot = 0; slot <= last; ++slot)
            n += fill_slot(s, table, slot, quick.get(s, slot));
        return n;
    }
    return fill_slot(s, table, last, agari_quick_waits_without(s, last));
}

// A copy still in the wall, neither drawn nor shown.
bool hai_hidden(hai_code c)
{
    const ru3_sys* t = ru3_sys_cur;
    for (int p = 0; p < 136; ++p)
        if (t->yama[p].hai == c)
            return !hai_used_chk(c);
    return false;
}

hai_code lowest_hidden(int kind)
{
    for (int copy = 0; copy < 4; ++copy)
        if (hai_hidden(hai_make(kind, copy)))
            return hai_make(kind, copy);
    return 0;
}

}  // namespace

bool mati_ten_minmax(seat_rec* s, int slot)
{
    if (s->ten < 1000 || !slot_ok(slot))
        return false;
    const hai_code saved = s->hai[slot];
    bool any = false;
    agari_rec last_win = {};
    for (int k = 1; k <= HAI_KIND_MAX; ++k) {
        s->hai[slot] = static_cast<hai_code>(k);
        if (!agari_best(s))
            continue;
        const int32_t p = s->agari_sel.points;
        if (s->wait_lo[slot] == -1 || s->wait_lo[slot] > p)
            s->wait_lo[slot] = p;
        if (s->wait_hi[slot] == -1 || s->wait_hi[slot] < p)
            s->wait_hi[slot] = p;
        last_win = s->agari_sel;
        any = true;
    }
    s->hai[slot] = saved;
    if (any)
        s->agari_sel = last_win;
    return any;
}

void mati_ten_range(seat_rec* s)
{
    for (int i = 0; i < 14; ++i) {
        s->sute_ok[i] = 0;
        s->wait_lo[i] = -1;
        s->wait_hi[i] = -1;
    }
    const uint8_t tumo = s->tumo, riti = s->riti, ippatsu = s->ippatsu, turn_cnt = s->turn_cnt;
    const int8_t riti_turn = s->riti_turn;
    s->riti_turn = static_cast<int8_t>(s->turn_cnt);
    s->turn_cnt = static_cast<uint8_t>(s->turn_cnt + 1);
    s->riti = 1;
    s->ippatsu = 1;
    s->tumo = 1;
    const int last = tumo_slot(s);
    if (mati_ten_minmax(s, last))
        s->sute_ok[last] = 1;
    s->tumo = tumo;
    s->riti = riti;
    s->riti_turn = riti_turn;
    s->ippatsu = ippatsu;
    s->turn_cnt = turn_cnt;

    s->wait_range[0] = s->wait_range[1] = s->wait_range[2] = 0;
    int32_t lo = 0, hi = -1;
    bool first = true;
    for (int i = 0; i < 14; ++i) {
        if (!s->sute_ok[i])
            continue;
        if (first || s->wait_lo[i] < lo)
            lo = s->wait_lo[i];
        if (s->wait_hi[i] > hi)
            hi = s->wait_hi[i];
        first = false;
    }
    if (hi >= 0) {
        s->wait_range[0] = 1;
        s->wait_range[1] = lo;
        s->wait_range[2] = hi;
    }
}

bool tenpai_yaku_slot(seat_rec* s, int slot)
{
    if (!slot_ok(slot))
        return false;
    const hai_code saved = s->hai[slot];
    for (int k = 1; k <= HAI_KIND_MAX; ++k) {
        s->hai[slot] = static_cast<hai_code>(k);
        if (agari_best(s)) {
            s->hai[slot] = saved;
            return true;
        }
    }
    s->hai[slot] = saved;
    return false;
}

int mati_ten_get(seat_rec* s, uint32_t table[MATI_TABLE]) { return fill_table(s, table, MATI_TABLE); }

// Outside riichi with 14 tiles the slot's tile is taken out (the hand sorted
// for mati_ten_sute, left in place for mati_ten_slot) and the drawn-tile
// slot filled; otherwise only the drawn-tile slot itself can be asked about.
static int mati_ten_after(seat_rec* s, uint32_t table[MATI_TABLE], int slot, bool sort)
{
    std::memset(table, 0, sizeof(uint32_t) * MATI_TABLE);
    if (!slot_ok(slot))
        return 0;
    const int last = tumo_slot(s);
    if (!s->riti && s->hai[last]) {
        if (slot > last)
            return 0;
        uint8_t saved[16];
        std::memcpy(saved, s->hai, sizeof saved);
        int n;
        if (sort) {
            s->hai[slot] = 0;
            hai_sort(s->hai);
            n = fill_slot(s, table, last, agari_quick_waits_without(s, last));
        } else {
            n = fill_slot(s, table, slot, agari_quick_waits_without(s, slot));
        }
        std::memcpy(s->hai, saved, sizeof saved);
        return n;
    }
    if (slot != last)
        return 0;
    return fill_slot(s, table, last, agari_quick_waits_without(s, last));
}

int mati_ten_sute(seat_rec* s, uint32_t table[MATI_TABLE], int slot) { return mati_ten_after(s, table, slot, true); }

int mati_ten_slot(seat_rec* s, uint32_t table[MATI_TABLE], int slot) { return mati_ten_after(s, table, slot, false); }

// ---------------------------------------------------------------------------
// Winning-kind flags of the table actors.

// The kinds completing a seat's hand, flagged into a 256-byte table.
static void flag_waits(seat_rec* seat, uint8_t flags[MATI_TABLE])
{
    uint32_t table[HAI_TABLE];
    if (fill_table(seat, table, HAI_TABLE) == 0)
        return;  // no entry was set
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        if (table[k]) {
            flags[k] = 1;
            DebugPrintf("<<atarihai>>  %d %s\n", k, seat->name);
        }
}

void atarihai(mjgamechr* a)
{
    if (!a)
        return;
    std::memset(a->cpu.ata_other, 0, MATI_TABLE);
    for (int i = 0; i < g_mjgamechr_cnt; ++i) {
        mjgamechr* o = g_mjgamechr[i];
        if (o && o != a && o->seat && o->seat != a->seat)
            flag_waits(o->seat, a->cpu.ata_other);
    }
}

void atarihai_own(mjgamechr* a)
{
    if (!a)
        return;
    std::memset(a->cpu.ata_own, 0, MATI_TABLE);
    if (a->seat)
        flag_waits(a->seat, a->cpu.ata_own);
}

bool atarihai_chk(const mjgamechr* a, hai_code tile)
{
    return a && a->cpu.read_flag && a->cpu.ata_other[hai_kind_of(tile)] != 0;
}

int atarihai_slot_chk(const mjgamechr* a, int slot)
{
    if (!a || !a->seat || !slot_ok(slot))
        return -1;
    const hai_code c = a->seat->hai[slot];
    if (slot == tumo_slot(a->seat) && c == 0)
        return -1;
    return atarihai_chk(a, c) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// The winning-draw search.

hai_code tumo_agari_find(mjgamechr* chr, int query)
{
    seat_rec* s = chr ? chr->seat : nullptr;
    if (!s || !tenpaichk(s))
        return 0;
    // The seat is valued in place and put back whole afterwards.
    seat_rec saved;
    std::memcpy(&saved, s, sizeof saved);
    const int last = tumo_slot(s);
    bool marked[HAI_TABLE] = {};
    int marked_cnt = 0;
    constexpr int LIST_MAX = 140;
    hai_code list[LIST_MAX];
    int list_cnt = 0;
    const int r = rand_deck_a_get();
    for (int i = 0; i < 35; ++i) {
        int k = (r % 35 + i) % 35;
        if (k == 0)
            k = 1;
        if (hai_used_count(k) >= 4)
            continue;
        const hai_code low = lowest_hidden(k);
        if (!low)
            continue;
        s->hai[last] = low;
        if (!agari_best(s) || marked[k])
            continue;
        DebugPrintf("ga:%d %d %x:%s\n", i, k, low, hai_str(low));
        const agari_rec& a = s->agari_sel;
        for (int b = 0; b + 3 < a.block_cnt; b += 4)
            DebugPrintf("pt %d %s:%s:%s:%s\n", b, hai_str(a.block_hai[b][0]), hai_str(a.block_hai[b + 1][0]),
                        hai_str(a.block_hai[b + 2][0]), hai_str(a.block_hai[b + 3][0]));
        for (int y = 0; y < a.yaku_cnt && y < 32; ++y)
            DebugPrintf("yaku;%d %-18s:%d\n", y, a.yaku[y].id >= 0 && a.yaku[y].id < YAKU_COUNT ? yaku_name_tbl[a.yaku[y].id] : "",
                        a.yaku[y].fan);
        marked[k] = true;
        ++marked_cnt;
        for (int copy = 0; copy < 4 && list_cnt < LIST_MAX; ++copy)
            if (hai_hidden(hai_make(k, copy)))
                list[list_cnt++] = hai_make(k, copy);
    }
    std::memcpy(s, &saved, sizeof saved);

    hai_code found = 0;
    if (marked_cnt > 0) {
        if (query == 0) {
            const int start = static_cast<int>((rand_get() + 1) % static_cast<uint32_t>(list_cnt > 0 ? list_cnt : 1));
            for (int i = 0; i < list_cnt && !found; ++i) {
                const hai_code c = list[(start + i) % list_cnt];
                if (hai_hidden(c))
                    found = c;
            }
            if (!found) {
                int pick = rand_deck_a_get() % marked_cnt;
                for (int k = 1; k <= HAI_KIND_MAX && !found; ++k)
                    if (marked[k] && pick-- == 0) {
                        found = lowest_hidden(k);
                        if (found)
                            DebugPrintf("gx:%d %d %s\n", pick, k, hai_str(found));
                    }
            }
            for (int tries = 0; tries < 8 && !found; ++tries) {
                const int from = rand_deck_a_get() % 35;
                for (int i = 0; i < 35; ++i) {
                    const int k = (from + i) % 35;
                    if (k == 0 || !marked[k])
                        continue;
                    found = lowest_hidden(k);
                    if (found)
                        DebugPrintf("gb:%d %d %s\n", tries, k, hai_str(found));
                    break;
                }
            }
        }
        for (int k = 1; k <= HAI_KIND_MAX && !found; ++k)
            if (marked[k])
                found = lowest_hidden(k);
        if (found)
            return found;
    }

    // Fallback: the last kind whose lowest hidden copy makes any winning
    // arrangement in the drawn-tile slot.
    const hai_code slot_tile = s->hai[last];
    for (int k = 1; k <= HAI_KIND_MAX; ++k) {
        const hai_code c = lowest_hidden(k);
        if (!c)
            continue;
        s->hai[last] = c;
        if (agari_list(s) > 0)
            found = c;
    }
    s->hai[last] = slot_tile;
    return found;
}
