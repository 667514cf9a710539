// The computer's exchange planning. Owns the give-up flags; the exchange
// choice lives in the table actor.
#include "mahjong/cpu_chg.h"

#include "app/rand.h"
#include "mahjong/agari.h"
#include "mahjong/cpu_sute.h"
#include "mahjong/mati_ten.h"
#include "mahjong/shape.h"
#include "mahjong/tumo.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"

#include <cstring>

// Plans tile exchanges for a computer seat from the shape of its hand and the log of discards.
// cpu_chg_pick asks the discard chooser for a slot and, by whether one comes back, turns to
// cpu_river_agari or cpu_river_kae, both of which read rivers through river_of. cpu_chg_sel stands
// apart and only fills these flags. State passes through the actor: sute_sel carries the discard
// chooser's slot and is cleared again, and chg is reset before a new choice is recorded in it.
int32_t cpu_chg_flag[14];

namespace {

// A hand that wins as it stands, unless a rule or a bar keeps it from
// winning by itself.
bool wins_now(seat_rec* s)
{
    // These bars come before agarichk, so a complete hand that may not win by itself goes on to
    // exchange planning like an unfinished one.
    if (ru3_sys_cur->rule_mode == RULE_NO_TUMO || s->tumo_ban || s->fuin[FUIN_TUMO] || s->fuin[FUIN_AGARI])
        return false;
    return agarichk(s);
}

// The tiles of a seat's river (record index rec), in log order.
int river_of(int rec, hai_code out[136])
{
    const ru3_sys* t = ru3_sys_cur;
    int n = 0;
    for (int i = 0; i < t->sute_cnt && i < 136; ++i) {
        const sute_ent& e = t->sute_log[i];
        // The mask drops the top bit of the log kind. Removed entries are skipped, so an index
        // into out counts the tiles kept here, not log entries; cpu_river_agari records such an
        // index.
        const int kind = e.kind & 127;
        if (e.from == rec && !(e.kind & SUTE_REMOVED) && (kind == 0 || kind == SUTE_NORMAL || kind == SUTE_RITI))
            out[n++] = e.hai;
    }
    return n;
}

// The walks over all kinds from a value of the game generator + 1, 0 read
// as 1 (each kind visited once).
void kind_walk(int order[HAI_KIND_MAX])
{
    // Thirty-five steps in a row meet every remainder, and 0 and 1 both stand for kind 1, so
    // `seen` drops the second. From remainder 33 the walk goes 33, 34, 1, 2 and on up to 32.
    const uint32_t v = rand_get() + 1;
    bool seen[HAI_TABLE] = {};
    int n = 0;
    for (int i = 0; i < 35 && n < HAI_KIND_MAX; ++i) {
        int k = static_cast<int>((v + static_cast<uint32_t>(i)) % 35);
        if (k == 0)
            k = 1;
        if (!seen[k]) {
            seen[k] = true;
            order[n++] = k;
        }
    }
    // Needed only when v + i wraps past 32 bits during the walk: the remainders jump there and
    // some kinds would be missed.
    for (int k = 1; n < HAI_KIND_MAX; ++k)
        if (!seen[k])
            order[n++] = k;
}

int num_at(const uint8_t h[HAI_TABLE], int k, int d)
{
    // The number, not the kind, is range-checked, so a neighbour never crosses into the next suit:
    // from a 9 with d = 1 the answer is 0 and not the count of the following suit's 1.
    const int n = hai_num[k] + d;
    return n >= 1 && n <= 9 ? h[k + d] : 0;
}

}  // namespace

void cpu_chg_sel(seat_rec* s, int32_t limit)
{
    // Cleared before the null test and the limit test, so flags of an earlier call never outlive
    // an early return.
    std::memset(cpu_chg_flag, 0, sizeof cpu_chg_flag);
    if (!s)
        return;
    shape_rec shape;
    hand_shape(s, shape);
    int kinds[13];
    bool kept[13] = {};
    uint8_t h[HAI_TABLE] = {};
    for (int i = 0; i < 13; ++i) {
        kinds[i] = hai_valid(s->hai[i]) ? hai_kind_of(s->hai[i]) : 0;
        ++h[kinds[i]];
    }
    // Empty or invalid slots were counted under 0; that count must not pass for a held kind.
    h[0] = 0;
    if (limit >= 20)
        return;
    // Marks the lowest unkept slots of the kind, so repeated calls for one kind protect further
    // copies rather than the same slot again.
    auto keep = [&](int kind, int count) {
        for (int i = 0; i < 13 && count > 0; ++i)
            if (!kept[i] && kinds[i] == kind) {
                kept[i] = true;
                --count;
            }
    };
    // The three cases exclude each other: towards orphans one tile of each class 0 kind stays,
    // towards pairs two of each paired kind (a third copy may go), and otherwise the tiles of the
    // listed blocks stay.
    if (shape.yaochu_var >= 10) {
        for (int k = 1; k <= HAI_KIND_MAX; ++k)
            if (h[k] && hai_class[k] == 0)
                keep(k, 1);
    } else if (shape.toitu_cnt >= 4) {
        for (int k = 1; k <= HAI_KIND_MAX; ++k)
            if (h[k] >= 2)
                keep(k, 2);
    } else {
        for (const shape_suit& sec : shape.suit)
            for (int b = 0; b < sec.block_cnt && b < SHAPE_BLOCK_MAX; ++b) {
                const shape_block& blk = sec.block[b];
                if (blk.type != SHAPE_PAIR && blk.type != SHAPE_RUN && blk.type != SHAPE_TRIPLET &&
                    blk.type != SHAPE_PARTIAL)
                    continue;
                for (int j = 0; j < 4; ++j)
                    if (blk.tiles[j])
                        keep(blk.tiles[j], 1);
            }
    }
    int flagged = 0;
    for (int i = 0; i < 13 && flagged < limit; ++i)
        if (kinds[i] && !kept[i]) {
            cpu_chg_flag[i] = 1;
            ++flagged;
        }
}

hai_code cpu_river_agari(mjgamechr* a, int32_t slot)
{
    if (!a || !a->seat || !a->team || slot < 0 || slot > 13)
        return 0;
    seat_rec* s = a->seat;
    if (wins_now(s))
        return 0;
    uint32_t table[MATI_TABLE];
    if (mati_ten_slot(s, table, slot) == 0)
        return 0;
    int best = 0;
    // The strict comparison leaves ties to the lowest kind.
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        if (table[k] > (best ? table[best] : 0))
            best = k;

    // The seat's own river is searched first, as number 0. With at most two actors the first one
    // of another team adds its river as number 2.
    int recs[2], river_no[2], n = 0;
    recs[n] = s->seat_id;
    river_no[n++] = 0;
    if (g_mjgamechr_cnt <= 2)
        for (int i = 0; i < g_mjgamechr_cnt; ++i) {
            const mjgamechr* o = g_mjgamechr[i];
            if (o && o->team && o->seat && o->team->team_id != a->team->team_id) {
                recs[n] = o->seat->seat_id;
                river_no[n++] = 2;
                break;
            }
        }
    hai_code river[136];
    // The first pass looks for the best wait in both rivers; only if neither has it does the
    // second take any waited kind. A lesser wait in the own river thus never beats the best one in
    // the other.
    for (int pass = 0; pass < 2; ++pass)
        for (int r = 0; r < n; ++r) {
            const int len = river_of(recs[r], river);
            for (int p = 0; p < len; ++p) {
                const int k = hai_kind_of(river[p]);
                if (pass == 0 ? k != best : (k < 1 || k > HAI_KIND_MAX || !table[k]))
                    continue;
                a->chg = {river_no[r], p, slot};
                return river[p];
            }
        }
    return 0;
}

int32_t cpu_river_kae(seat_rec* s, int32_t limit, uint8_t* want, uint8_t* give)
{
    if (!s || !want || !give)
        return 0;
    const int last = tumo_slot(s);
    uint8_t h0[HAI_TABLE] = {}, h[HAI_TABLE];
    for (int i = 0; i <= last; ++i)
        if (hai_valid(s->hai[i]))
            ++h0[hai_kind_of(s->hai[i])];
    std::memcpy(h, h0, sizeof h);
    bool removed[HAI_TABLE] = {};
    for (int k = 1; k <= HAI_KIND_MAX; ++k) {
        // Only kinds held once can be given away: honours, and suit tiles with nothing held within
        // two numbers. They leave h, so the wants below are built on the rest.
        if (h0[k] != 1)
            continue;
        const bool lone = hai_suit[k] == SUIT_JI || (!num_at(h0, k, -2) && !num_at(h0, k, -1) &&
                                                      !num_at(h0, k, 1) && !num_at(h0, k, 2));
        if (lone) {
            h[k] = 0;
            removed[k] = true;
        }
    }

    int triplet_want[HAI_TABLE] = {}, link_want[HAI_TABLE] = {};
    for (int k = HAI_TON; k <= HAI_TYUN; ++k)
        if (h[k] == 2)
            ++triplet_want[k];
    for (int k = 1; k <= 27; ++k)
        if (h[k] == 2 && !num_at(h, k, -1) && !num_at(h, k, 1))
            ++triplet_want[k];
    // Each single asks for the tiles that make a run with a neighbour. With 3 and 5 held, both ask
    // for the 4, so link_want is 2 and up to two copies are taken; 4 and 5 give 2 each to the 3
    // and the 6.
    for (int k = 1; k <= 27; ++k) {
        if (h[k] != 1)
            continue;
        const int n = hai_num[k];
        if (n <= 7) {
            if (h[k + 2] && !h[k + 1])
                ++link_want[k + 1];
            if (h[k + 1] && !h[k + 2])
                ++link_want[k + 2];
        }
        if (n >= 3) {
            if (h[k - 2] && !h[k - 1])
                ++link_want[k - 1];
            if (h[k - 1] && !h[k - 2])
                ++link_want[k - 2];
        }
        if (n >= 2 && n <= 8) {
            if (!h[k - 1] && h[k + 1])
                ++link_want[k - 1];
            if (h[k - 1] && !h[k + 1])
                ++link_want[k + 1];
        }
    }

    uint8_t river_tbl[256] = {};
    hai_code river[136];
    const int len = river_of(s->seat_id, river);
    for (int p = 0; p < len; ++p)
        ++river_tbl[river[p]];

    int wants = 0;
    // Each taken code is counted down in river_tbl, so one river tile cannot be listed twice, even
    // when a kind is wanted by both tables.
    auto take = [&](int k) {
        for (int copy = 3; copy >= 0; --copy) {
            const hai_code c = hai_make(k, copy);
            if (river_tbl[c]) {
                --river_tbl[c];
                if (wants < CPU_CHG_LIST_MAX)
                    want[wants++] = c;
                return;
            }
        }
    };
    int order[HAI_KIND_MAX];
    kind_walk(order);
    for (int k : order)
        if (triplet_want[k])
            take(k);
    // Triplet wants were listed first, so they survive when the returned number cuts the list
    // short.
    kind_walk(order);
    for (int k : order)
        for (int w = 0; w < link_want[k]; ++w)
            take(k);

    int gives = 0;
    kind_walk(order);
    for (int k : order) {
        if (!removed[k])
            continue;
        for (int copy = 0; copy < 4; ++copy) {
            const hai_code c = hai_make(k, copy);
            for (int i = 0; i <= last; ++i)
                if (s->hai[i] == c && gives < CPU_CHG_LIST_MAX)
                    give[gives++] = c;
        }
    }
    // Entries are matched by index, so the shorter list sets the number; a negative limit gives 0.
    int32_t n = wants < gives ? wants : gives;
    return n < limit ? n : (limit < 0 ? 0 : limit);
}

int32_t cpu_chg_pick(mjgamechr* a, int32_t limit, uint8_t* want, uint8_t* give)
{
    if (!a || !a->seat || !a->team || !want || !give)
        return 0;
    a->chg = {-1, -1, -1};
    seat_rec* s = a->seat;
    if (wins_now(s))
        return 0;
    // Preset to -1 so that a slot found below can only come from this call of cpu_sute_tenpai.
    a->sute_sel = -1;
    cpu_sute_tenpai(a);
    const int slot = a->sute_sel;
    if (slot >= 0) {
        // The slot was only a probe; it is cleared so that planning leaves no discard chosen. If
        // no river tile fits, the answer is 0 and cpu_river_kae is not tried.
        a->sute_sel = -1;
        const hai_code tile = cpu_river_agari(a, slot);
        if (!tile)
            return 0;
        want[0] = tile;
        give[0] = s->hai[slot];
        return 1;
    }
    if (s->riti)
        return 0;
    return cpu_river_kae(s, limit, want, give);
}
