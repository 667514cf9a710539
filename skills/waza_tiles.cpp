// Hand, river and barred-tile routines of the skill engine. Every tile that
// enters a hand comes through a yama_swap that succeeded from the place the
// routine names (a hidden wall tile for the re-deal and the wreck); a failed
// swap leaves the slot its own tile. Tiles leave play only onto the table's
// removed-tile list.
#include <cstring>

#include "app/rand.h"
#include "mahjong/tumo.h"
#include "mahjong/yama.h"
#include "match/ser_mng.h"
#include "skills/waza_kouka.h"

// Alters hands, rivers, melds and barred tiles for skill effects. Most routines that touch the
// table use ru3_sys_cur and give up when it is null, while the river clear and the list flip make
// the server table current for their own scope. The re-deal and the wreck trade hand tiles one for
// one with hidden wall tiles, and the meld routines bring tiles back to the hand and then refresh
// the seat's hand copies. Tiles taken out of play are recorded once each, with zero, duplicates
// and a full list refused.
bool jogai_push(hai_code c)
{
    ru3_sys* t = ru3_sys_cur;
    if (!t || !c || t->jogai_cnt < 0 || t->jogai_cnt >= static_cast<int>(sizeof t->jogai))
        return false;
    for (int i = 0; i < t->jogai_cnt; ++i)
        if (t->jogai[i] == c)
            return false;
    t->jogai[t->jogai_cnt++] = c;
    return true;
}

// True only for a valid tile that is not removed and still lies hidden in the wall. The tile's
// first wall entry decides, and a tile without an entry is not live.
bool yama_live_chk(hai_code c)
{
    const ru3_sys* t = ru3_sys_cur;
    if (!t || !hai_valid(c) || jogai_chk(c))
        return false;
    for (int p = 0; p < 136; ++p)
        if (t->yama[p].hai == c)
            return t->yama[p].state == YAMA_HIDDEN;
    return false;
}

namespace {

// Makes the server table current for the scope of the object.
struct ser_table_scope {
    // Remembers whether the push succeeded, since popping without it would take away a table that
    // someone else made current.
    bool pushed = false;
    ser_table_scope() { pushed = g_ser_game && ru3_sys_push(&g_ser_game->sys); }
    ~ser_table_scope()
    {
        if (pushed)
            ru3_sys_pop();
    }
};

}  // namespace

void ser_river_clear()
{
    if (!g_ser_game)
        return;
    ser_table_scope scope;
    // jogai_push writes to ru3_sys_cur, so going on without the server table would record the
    // tiles in whatever table is current.
    if (!scope.pushed)
        return;
    ru3_sys* t = ru3_sys_cur;
    // The count is clamped because it bounds the walk through the log.
    const int cnt = t->sute_cnt < 0 ? 0 : t->sute_cnt > 136 ? 136 : t->sute_cnt;
    // The river tiles leave play; taken entries are in melds already.
    for (int i = 0; i < cnt; ++i) {
        sute_ent& e = t->sute_log[i];
        if (e.kind == SUTE_NORMAL || e.kind == SUTE_RITI)
            jogai_push(e.hai);
    }
    // The log may be wiped only now, because the loop above takes the removed tiles from it.
    std::memset(t->sute_log, 0, sizeof t->sute_log);
    t->sute_cnt = 0;
}

void ser_hai_list_flip(seat_rec* seat)
{
    if (!seat)
        return;
    ser_table_scope scope;
    hai_list_flip(seat);
}

// The seat holds a single such tile, so a second call replaces the first.
void seat_bomb_set(seat_rec* seat, hai_code c)
{
    if (!seat)
        return;
    seat->skill_value = c;
    seat->skill_flag = 1;
}

void seat_bar_clear(seat_rec* seat)
{
    if (!seat)
        return;
    seat->ban_cnt = 0;
    seat->ban_arg = 0;
    std::memset(seat->ban_hai, 0, 4);
}

void seat_bar_set(seat_rec* seat, hai_code c, int turns)
{
    if (!seat)
        return;
    const uint32_t word = c;
    // Writes four bytes at once: on a little-endian machine the tile lands in entry 0 and the next
    // three become zero, so the earlier bars there are gone.
    std::memcpy(seat->ban_hai, &word, 4);
    seat->ban_cnt = 1;
    seat->ban_arg = turns;
}

void seat_bar_add(seat_rec* seat, hai_code c, int turns)
{
    if (!seat)
        return;
    if (seat->ban_cnt >= 0 && seat->ban_cnt < static_cast<int>(sizeof seat->ban_hai))
        seat->ban_hai[seat->ban_cnt++] = c;
    // The turn count is shared by the whole list and is replaced even when the tile found no room.
    // One tile set for 3 turns and another added for 5 leaves both at 5.
    seat->ban_arg = turns;
}

int ser_phase_start_chk() { return g_ser_game && g_ser_game->skill_phase == 2 ? 1 : 0; }

namespace {

// Takes the first tile of the kind out of the list; 0 when none.
hai_code take_kind(uint8_t* list, int slots, int kind)
{
    for (int i = 0; i < slots; ++i)
        if (list[i] && hai_kind_of(list[i]) == kind) {
            const hai_code c = list[i];
            list[i] = 0;
            return c;
        }
    return 0;
}

// Emptying the slot makes sure a tile is handed out once; what is still nonzero in the list is
// what hand_redeal has left to place.
hai_code take_first(uint8_t* list, int slots)
{
    for (int i = 0; i < slots; ++i)
        if (list[i]) {
            const hai_code c = list[i];
            list[i] = 0;
            return c;
        }
    return 0;
}

// Brings one copy of the kind in from the wall for the first tile left in
// old; when the swap fails the old tile itself joins the new hand.
void swap_in(uint8_t* old, uint8_t* out, int& n, int kind)
{
    // Nothing has been taken at this point, so old stays whole and hand_redeal fills the gap from
    // it later.
    if (!yama_kind_chk(kind))
        return;
    const hai_code wall = yama_kind_find(kind);
    const hai_code own = take_first(old, 16);
    if (!own)
        return;
    // Either the wall tile or the taken tile goes out, so the hand neither gains nor loses one.
    // The liveness test comes before yama_swap, so a removed or no longer hidden tile is not
    // brought in.
    out[n++] = wall && yama_live_chk(wall) && yama_swap(own, wall) ? wall : own;
}

}  // namespace

// Rebuilds the hand as triplets and a pair, preferring kinds already held and fetching the missing
// copies from the wall. It returns 0 with the hand unchanged when the wall cannot supply enough,
// and 1 once the new hand is written. All choices are made before the first swap.
int hand_redeal(seat_rec* seat)
{
    if (!seat || !ru3_sys_cur)
        return 0;
    int cnt[HAI_TABLE] = {};
    int n = 0;
    for (int i = 0; i < 16; ++i)
        if (seat->hai[i] && hai_valid(seat->hai[i])) {
            ++cnt[hai_kind_of(seat->hai[i])];
            ++n;
        }
    // The number of triplets the concealed tiles can form: 14 tiles give 4 with two left for the
    // pair, 11 give 3.
    const int t = n / 3;
    int trip = 0;
    bool pair = false;
    int wall[HAI_TABLE] = {};
    for (int k = 1; k <= HAI_KIND_MAX; ++k) {
        const int c = cnt[k], w = wall[k] = yama_kind_count(k);
        // Counts the kinds that can reach three copies with help from the wall, such as two held
        // and one there. The test below finds kinds that reach exactly two and so can serve only
        // as the pair.
        if (c >= 3 || (c == 2 && w >= 1) || (c == 1 && w >= 2) || (c == 0 && w >= 3))
            ++trip;
        if ((c == 2 && w == 0) || (c == 1 && w == 1) || (c == 0 && w == 2))
            pair = true;
    }
    const int melds = seat->naki_cnt < 0 ? 0 : seat->naki_cnt > 4 ? 4 : seat->naki_cnt;
    // Four sets are needed, existing melds included. If no kind stops at two, one more triplet
    // kind must give the pair: with two melds, two triplet kinds suffice beside a pair kind,
    // otherwise three are needed.
    if (melds + trip < (pair ? 4 : 5))
        return 0;
    int chosen[4] = {}, have[4] = {};
    int m = 0;
    // The pass number is how many copies the hand already holds, so kinds needing the fewest swaps
    // are chosen first. It is kept in have, and 3 - have copies come from the wall later.
    for (int pass = 3; pass >= 0 && m < t && m < 4; --pass)
        for (int k = 1; k <= HAI_KIND_MAX && m < t && m < 4; ++k) {
            bool taken = false;
            for (int j = 0; j < m; ++j)
                taken |= chosen[j] == k;
            if (taken)
                continue;
            const int c = cnt[k], w = wall[k];
            const bool fit = pass == 3 ? c >= 3 : pass == 2 ? c == 2 && w >= 1 : pass == 1 ? c == 1 && w >= 2
                                                                                           : c == 0 && w >= 3;
            if (fit) {
                chosen[m] = k;
                have[m++] = pass;
            }
        }
    // Last way out without effect: no tile has been swapped yet.
    if (m < t)
        return 0;
    uint8_t old[16];
    // The work is done on a copy whose slots are emptied as tiles are used; seat->hai is written
    // only at the end.
    std::memcpy(old, seat->hai, 16);
    uint8_t out[16] = {};
    int k = 0;
    // The held copies of all chosen kinds are set aside before any swap, because swap_in gives up
    // the first tile left in old and could otherwise spend one of them.
    for (int j = 0; j < m; ++j)
        for (int c = 0; c < have[j] && k < 16; ++c)
            if (hai_code h = take_kind(old, 16, chosen[j]))
                out[k++] = h;
    for (int j = 0; j < m; ++j)
        for (int c = have[j]; c < 3 && k < 16; ++c)
            swap_in(old, out, k, chosen[j]);
    // The pair kind among what is left.
    int left[HAI_TABLE] = {};
    for (int i = 0; i < 16; ++i)
        if (old[i] && hai_valid(old[i]))
            ++left[hai_kind_of(old[i])];
    for (int j = 0; j < m; ++j)
        left[chosen[j]] = 0;
    int pk = 0, ph = 0;
    // The same preference for the pair: two held copies, then one held and one from the wall, then
    // two from the wall.
    for (int pass = 2; pass >= 0 && !pk; --pass)
        for (int q = 1; q <= HAI_KIND_MAX && !pk; ++q) {
            bool is_chosen = false;
            for (int j = 0; j < m; ++j)
                is_chosen |= chosen[j] == q;
            if (is_chosen)
                continue;
            // Counted afresh, since the swaps for the triplets have changed the wall after the
            // first count.
            const int w = yama_kind_count(q);
            if ((pass == 2 && left[q] >= 2) || (pass == 1 && left[q] == 1 && w >= 1) ||
                (pass == 0 && left[q] == 0 && w >= 2)) {
                pk = q;
                ph = pass;
            }
        }
    if (pk) {
        // The bound n keeps the hand at its size. With 13 tiles the triplets fill 12 places, so
        // only one tile of the pair kind goes in.
        for (int c = 0; c < ph && k < n; ++c)
            if (hai_code h = take_kind(old, 16, pk))
                out[k++] = h;
        for (int c = ph; c < 2 && k < n; ++c)
            swap_in(old, out, k, pk);
    }
    // Whatever the new hand still lacks stays from the old hand.
    while (k < n)
        if (hai_code h = take_first(old, 16))
            out[k++] = h;
        else
            break;
    // Tiles beyond n (never expected) are not dropped either.
    for (int i = 0; i < 16 && k < 16; ++i)
        if (old[i]) {
            out[k++] = old[i];
            old[i] = 0;
        }
    for (int pass = 0; pass < 4; ++pass)
        hai_sort(out);
    std::memcpy(seat->hai, out, 16);
    return 1;
}

// Breaks up the hand: tiles whose kinds lie far enough apart are kept, and the others are
// exchanged for random hidden wall tiles. It returns 1 on every path, including those that leave
// the hand as it was.
int hand_wreck(seat_rec* seat)
{
    if (!seat || !ru3_sys_cur)
        return 1;
    uint8_t cand[136];
    int nc = 0;
    for (int kind = 1; kind <= HAI_KIND_MAX; ++kind) {
        if (!yama_kind_pick(kind))
            continue;
        for (int copy = 0; copy < 4; ++copy) {
            const hai_code c = hai_make(kind, copy);
            // Admits only tiles that the wall reports and that are still hidden, so the swaps
            // below start from usable candidates.
            if (yama_hai_find(c) == c && yama_live_chk(c))
                cand[nc++] = c;
        }
    }
    if (nc == 0)
        return 1;  // nothing to swap in: the hand stays
    uint8_t out[16] = {};
    int k = 0;
    uint8_t redo[16] = {};
    int nr = 0;
    bool met[HAI_TABLE] = {};
    int last = -100;
    int n = 0;
    for (int i = 0; i < 16; ++i) {
        const hai_code c = seat->hai[i];
        if (!c)
            continue;
        ++n;
        const int kind = hai_kind_of(c);
        // A kept tile must lie at least three kinds above the last kept one, and the first must be
        // kind 3 or higher. Kinds 3, 4, 6, 9 in that order keep 3, 6 and 9 and send 4 to redo. A
        // lower kind following a higher one also goes to redo.
        if (hai_valid(c) && !met[kind] && kind > last + 2 && (last >= 0 || kind >= 3)) {
            met[kind] = true;
            last = kind;
            out[k++] = c;
        } else {
            redo[nr++] = c;
        }
    }
    // The modulo relies on the return above for nc equal to 0.
    uint32_t idx = rand_get() % static_cast<uint32_t>(nc);
    for (int r = 0; r < nr && k < n; ++r) {
        const hai_code t = redo[r];
        bool done = false;
        // Random probing with a limit of 2 * nc tries. A used candidate moves the index on by one,
        // while a swap attempt is followed by a random stride, which spreads the picks over the
        // wall.
        for (int tries = 0; tries < 2 * nc && !done; ++tries) {
            const uint32_t at = idx % static_cast<uint32_t>(nc);
            if (!cand[at]) {
                idx = at + 1;
                continue;
            }
            if (yama_swap(t, cand[at])) {
                out[k++] = cand[at];
                cand[at] = 0;
                done = true;
            }
            idx = at + rand_get() % 6 + 10;
        }
        // If probing found nothing, every remaining candidate is tried once in order, so the tile
        // stays only when no swap succeeds.
        for (int j = 0; j < nc && !done; ++j) {
            const uint32_t at = (idx + j) % static_cast<uint32_t>(nc);
            if (cand[at] && yama_swap(t, cand[at])) {
                out[k++] = cand[at];
                cand[at] = 0;
                done = true;
            }
        }
        if (!done)
            out[k++] = t;
    }
    for (int pass = 0; pass < 4; ++pass)
        hai_sort(out);
    // The hand is replaced only when out holds as many tiles as were counted.
    if (k == n && n > 0)
        std::memcpy(seat->hai, out, 16);
    return 1;
}

// Dissolves all melds into the concealed hand and empties the meld list.
void naki_vanish(seat_rec* seat)
{
    if (!seat || !ru3_sys_cur)
        return;
    // hai_sub receives the hand as it was before the melds are added, so this copy must come
    // first.
    std::memcpy(seat->hai_sub, seat->hai, 14);
    uint8_t list[16] = {};
    int n = 0;
    for (int i = 0; i < 16; ++i)
        if (seat->hai[i])
            list[n++] = seat->hai[i];
    const int melds = seat->naki_cnt < 0 ? 0 : seat->naki_cnt > 4 ? 4 : seat->naki_cnt;
    for (int m = 0; m < melds; ++m) {
        naki_rec& r = seat->naki[m];
        int took = 0;
        for (int j = 0; j < 4; ++j) {
            if (!r.tiles[j])
                continue;
            // Three tiles per meld return to the hand, whatever its type. The fourth tile of a kan
            // is removed from play, so 11 concealed tiles and one kan make 14.
            if (took < 3 && n < 16) {
                list[n++] = r.tiles[j];
                ++took;
            } else if (r.type == NAKI_ANKAN || r.type == NAKI_MINKAN || r.type == NAKI_KAKAN) {
                jogai_push(r.tiles[j]);
            } else if (n < 16) {
                list[n++] = r.tiles[j];
            }
        }
        std::memset(&r, 0, sizeof r);
    }
    std::memcpy(seat->hai, list, 16);
    for (int pass = 0; pass < 3; ++pass)
        hai_sort(seat->hai);
    // These copies are taken after the sort so that they match the new hand.
    std::memcpy(seat->reserved172, seat->hai, 14);
    std::memcpy(seat->hai_after, seat->hai, 14);
    seat->naki_cnt = 0;
}

// Takes back a kan: an added kan becomes a pon again, and other kans are dissolved into the hand,
// with a called tile returned to the river. Without a melded set only the hand copies are
// refreshed.
void kan_undo(seat_rec* seat)
{
    if (!seat || !ru3_sys_cur)
        return;
    std::memcpy(seat->hai_sub, seat->hai, 14);
    const int melds = seat->naki_cnt < 0 ? 0 : seat->naki_cnt > 4 ? 4 : seat->naki_cnt;
    if (melds > 0) {
        ru3_sys* t = ru3_sys_cur;
        // The kan being answered: an added kan is found by its tile, else the last meld.
        int mi = melds - 1;
        if (t->kakan_hai)
            for (int m = 0; m < melds; ++m)
                for (int j = 0; j < 4; ++j)
                    if (seat->naki[m].type == NAKI_KAKAN && seat->naki[m].tiles[j] == t->kakan_hai)
                        mi = m;
        naki_rec& r = seat->naki[mi];
        uint8_t back[4] = {};
        int nb = 0;
        if (r.type == NAKI_KAKAN) {
            // Back to the pon: the added tile returns to the hand.
            int at = 3;
            // Without a recorded added tile the meld's own r.hai is looked for; if nothing
            // matches, the last slot is used.
            for (int j = 0; j < 4; ++j)
                if (r.tiles[j] && r.tiles[j] == (t->kakan_hai ? t->kakan_hai : r.hai))
                    at = j;
            if (r.tiles[at])
                back[nb++] = r.tiles[at];
            // Closes the gap so that the pon fills slots 0 to 2: removing slot 1 from a, b, c, d
            // leaves a, c, d and an empty slot 3.
            for (int j = at; j < 3; ++j)
                r.tiles[j] = r.tiles[j + 1];
            r.tiles[3] = 0;
            r.type = NAKI_PON;
            r.count = 3;
        } else if (r.type == NAKI_ANKAN || r.type == NAKI_MINKAN) {
            for (int j = 0; j < 4; ++j) {
                const hai_code c = r.tiles[j];
                if (!c)
                    continue;
                bool called = false;
                if (r.type == NAKI_MINKAN && c == r.hai) {
                    // The called tile goes back to its river entry.
                    const int cnt = t->sute_cnt < 0 ? 0 : t->sute_cnt > 136 ? 136 : t->sute_cnt;
                    // Searched from the newest entry backwards. Restoring the kind keeps a riichi
                    // discard marked as one.
                    for (int i = cnt - 1; i >= 0 && !called; --i) {
                        sute_ent& e = t->sute_log[i];
                        if (e.hai == c && (e.kind == SUTE_MINKAN || e.kind == SUTE_RITI_MINKAN)) {
                            e.kind = e.kind == SUTE_MINKAN ? SUTE_NORMAL : SUTE_RITI;
                            e.taker = 0;
                            called = true;
                        }
                    }
                }
                // A called tile whose river entry was not found goes to the hand like the others,
                // so it is not lost.
                if (!called)
                    back[nb++] = c;
            }
            // r refers to the slot that is overwritten here, so its tiles had to be in back
            // already and r must not be read as the kan afterwards.
            for (int m = mi; m + 1 < melds; ++m)
                seat->naki[m] = seat->naki[m + 1];
            std::memset(&seat->naki[melds - 1], 0, sizeof(naki_rec));
            seat->naki_cnt = melds - 1;
        }
        uint8_t hand[16] = {};
        int n = 0;
        for (int i = 0; i < 16; ++i)
            if (seat->hai[i])
                hand[n++] = seat->hai[i];
        for (int j = 0; j < nb && n < 16; ++j)
            hand[n++] = back[j];
        // The saved hand when it holds exactly these tiles, else them sorted.
        uint8_t a[16], b[16];
        std::memcpy(a, hand, 16);
        std::memcpy(b, seat->hai_old, 16);
        // Compares the tiles regardless of order by counting each code up and down. Code 0 is
        // skipped, so differently placed empty slots do not matter.
        auto same = [&]() {
            int ca[256] = {};
            for (int i = 0; i < 16; ++i) {
                ++ca[a[i]];
                --ca[b[i]];
            }
            for (int c = 1; c < 256; ++c)
                if (ca[c])
                    return false;
            return true;
        };
        if (same()) {
            std::memcpy(seat->hai, seat->hai_old, 16);
        } else {
            hai_sort(hand);
            std::memcpy(seat->hai, hand, 16);
        }
    }
    // Done after either branch, so both copies follow the final hand, while hai_sub keeps the one
    // from before.
    std::memcpy(seat->reserved172, seat->hai, 14);
    std::memcpy(seat->hai_after, seat->hai, 14);
}
