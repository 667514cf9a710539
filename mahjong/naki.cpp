// Call and win availability.
#include "mahjong/naki.h"

#include "mahjong/agari.h"
#include "mahjong/agari_quick.h"
#include "mahjong/rule_choices.h"
#include "mahjong/ten.h"
#include "mahjong/tumo.h"

#include <cstring>

hai_code hai_nth_get(const seat_rec* s, int kind, int n)
{
    for (int i = 0; i < 16; ++i)
        if (s->hai[i] && hai_kind_of(s->hai[i]) == kind && --n == 0)
            return s->hai[i];
    return 0;
}

// The hand slots holding a tile of the kind: hai_nth_get(s, kind, n)
// finds a tile exactly for n up to this count.
static int kind_held(const seat_rec* s, int kind)
{
    int n = 0;
    for (int i = 0; i < 16; ++i)
        n += s->hai[i] && hai_kind_of(s->hai[i]) == kind;
    return n;
}

static int seats_of(const ru3_sys* t) { return t->seat_num < 0 ? 0 : t->seat_num > 4 ? 4 : t->seat_num; }

// The common refusals of chi, pon and open kan on the last discard.
static bool discard_call_refused(const seat_rec* s, int own_seal)
{
    if (s->naki_skip || s->fuin[FUIN_NAKI] || s->fuin[own_seal] || s->riti)
        return true;
    const sute_ent* e = sute_last();
    if (!e || e->from == s->seat_id)
        return true;
    // A discard removed from play by a skill cannot be taken into a meld
    // (RULE_REMOVED_DISCARD_RON_ONLY; ronchk ignores the removed bit).
    return e->kind != SUTE_NORMAL && e->kind != SUTE_RITI;
}

static void kouho_add(seat_rec* s, const naki_rec& n)
{
    if (s->kouho_cnt >= 0 && s->kouho_cnt < 8)
        s->kouho[s->kouho_cnt++] = n;
}

bool tiichk(seat_rec* s)
{
    const ru3_sys* t = ru3_sys_cur;
    s->kouho_cnt = 0;
    if (discard_call_refused(s, FUIN_CHI) || yama_left() <= 0 || t->seat_num <= 0)
        return false;
    const sute_ent* e = sute_last();
    const seat_rec* from = seat_at_rec(e->from);
    if (s->ba != (from->ba + 1) % t->seat_num)
        return false;
    hai_hist_make(s);
    int k = hai_kind_of(e->hai);
    if (k < 1 || k > HAI_KIND_MAX)
        return false;
    int m = hai_chi_mask[k];
    auto add = [&](hai_code a, hai_code b, hai_code c) {
        if (a && b && c)
            kouho_add(s, {NAKI_CHI, e->from, 3, e->hai, {a, b, c, 0}});
    };
    if ((m & 4) && hai_hist[k + 1] && hai_hist[k + 2])
        add(e->hai, hai_nth_get(s, k + 1, 1), hai_nth_get(s, k + 2, 1));
    if ((m & 2) && hai_hist[k - 1] && hai_hist[k + 1])
        add(hai_nth_get(s, k - 1, 1), e->hai, hai_nth_get(s, k + 1, 1));
    if ((m & 1) && hai_hist[k - 2] && hai_hist[k - 1])
        add(hai_nth_get(s, k - 2, 1), hai_nth_get(s, k - 1, 1), e->hai);
    return s->kouho_cnt > 0;
}

bool ponchk(seat_rec* s)
{
    s->kouho_cnt = 0;
    if (discard_call_refused(s, FUIN_PON) || yama_left() <= 0)
        return false;
    const sute_ent* e = sute_last();
    int k = hai_kind_of(e->hai);
    if (kind_held(s, k) < 2)
        return false;
    hai_code a = hai_nth_get(s, k, 1), b = hai_nth_get(s, k, 2);
    kouho_add(s, {NAKI_PON, e->from, 3, e->hai, {e->hai, a, b, 0}});
    return true;
}

int minkanchk_add(seat_rec* s)
{
    if (discard_call_refused(s, FUIN_KAN) || rinshan_pos() < 0)
        return 0;
    const sute_ent* e = sute_last();
    int k = hai_kind_of(e->hai);
    if (kind_held(s, k) < 3)
        return 0;
    hai_code a = hai_nth_get(s, k, 1), b = hai_nth_get(s, k, 2), c = hai_nth_get(s, k, 3);
    kouho_add(s, {NAKI_MINKAN, e->from, 4, e->hai, {a, b, c, e->hai}});
    return 1;
}

bool minkanchk(seat_rec* s)
{
    s->kouho_cnt = 0;
    return minkanchk_add(s) != 0;
}

int kakanchk(seat_rec* s)
{
    if (s->naki_skip || s->fuin[FUIN_NAKI] || s->fuin[FUIN_KAN] || rinshan_pos() < 0)
        return 0;
    hai_code t = s->hai[tumo_slot(s)];
    if (!t || s->naki_cnt <= 0)
        return 0;
    for (int m = 0; m < s->naki_cnt && m < 4; ++m) {
        const naki_rec& n = s->naki[m];
        if (n.type == NAKI_PON && hai_kind_of(n.tiles[0]) == hai_kind_of(t)) {
            kouho_add(s, {NAKI_KAKAN, s->seat_id, 4, t, {n.tiles[0], n.tiles[1], n.tiles[2], t}});
            return 1;
        }
    }
    return 0;
}

// The kinds that complete the seat's hand with the drawn-tile slot replaced.
static void waits_of(seat_rec& copy, int slot, bool out[HAI_TABLE])
{
    for (int k = 1; k <= HAI_KIND_MAX; ++k) {
        copy.hai[slot] = static_cast<uint8_t>(k);
        agari_decompose(&copy);
        out[k] = agari_list_cnt > 0;
    }
}

int ankanchk(seat_rec* s)
{
    if (s->naki_skip || s->fuin[FUIN_NAKI] || s->fuin[FUIN_ANKAN] || rinshan_pos() < 0 || s->naki_cnt >= 4)
        return 0;
    uint8_t cnt[64] = {};
    for (int i = 0; i < 14; ++i)
        ++cnt[s->hai[i] & 63];
    int first = s->kouho_cnt, added = 0;
    for (int k = 1; k <= HAI_KIND_MAX; ++k) {
        if (cnt[k] < 4)
            continue;
        naki_rec n = {NAKI_ANKAN, 0, 4, 0, {0, 0, 0, 0}};
        int j = 0;
        for (int i = 0; i < 14 && j < 4; ++i)
            if (hai_kind_of(s->hai[i]) == k && s->hai[i])
                n.tiles[j++] = s->hai[i];
        kouho_add(s, n);
        ++added;
    }
    if (!s->riti || !added)
        return added;
    // Under riichi a closed kan may not change the set of winning kinds.
    static seat_rec copy;
    bool ref[HAI_TABLE] = {}, after[HAI_TABLE] = {};
    copy = *s;
    waits_of(copy, tumo_slot(s), ref);
    naki_rec kept[8];
    int nkept = 0;
    for (int c = first; c < s->kouho_cnt; ++c) {
        copy = *s;
        copy.naki[copy.naki_cnt] = s->kouho[c];
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 16; ++i)
                if (copy.hai[i] == s->kouho[c].tiles[j]) {
                    copy.hai[i] = 0;
                    break;
                }
        hai_sort(copy.hai);
        ++copy.naki_cnt;
        waits_of(copy, tumo_slot(&copy), after);
        if (std::memcmp(ref, after, sizeof ref) == 0)
            kept[nkept++] = s->kouho[c];
    }
    s->kouho_cnt = first;
    for (int i = 0; i < nkept; ++i)
        kouho_add(s, kept[i]);
    return s->kouho_cnt;
}

bool kanchk(seat_rec* s)
{
    s->kouho_cnt = 0;
    ankanchk(s);
    kakanchk(s);
    return s->kouho_cnt > 0;
}

int tyankanchk(seat_rec* s)
{
    const ru3_sys* t = ru3_sys_cur;
    if (s->fuin[FUIN_AGARI] || t->sute_cnt <= 0 || !t->kakan_wait)
        return 0;
    for (int m = 0; m < s->naki_cnt && m < 4; ++m)
        if (hai_kind_of(s->naki[m].tiles[0]) == hai_kind_of(t->kakan_hai))
            return 0;
    int slot = hai_first_empty(s);
    if (slot < 0)
        return 0;
    // Valued as the robbing win is scored: a ron with the kan tile.
    const uint8_t ron = s->ron, tumo = s->tumo;
    s->hai[slot] = t->kakan_hai;
    s->tyankan = 1;
    s->ron = 1;
    s->tumo = 0;
    bool ok = agari_win_chk(s);
    s->hai[slot] = 0;
    s->ron = ron;
    s->tumo = tumo;
    if (!ok)
        s->tyankan = 0;
    return ok ? 1 : 0;
}

int ronchk(seat_rec* s)
{
    const ru3_sys* t = ru3_sys_cur;
    if (s->fuin[FUIN_RON] || s->fuin[FUIN_AGARI] || t->sute_cnt <= 0 || s->ron_grd >= 2)
        return 0;
    const sute_ent* e = sute_last();
    int kind = e->kind & 127;
    if (e->from == s->seat_id || (kind != SUTE_NORMAL && kind != SUTE_RITI))
        return 0;
    int slot = hai_first_empty(s);
    if (slot < 0)
        return 0;
    // A discard whose kind is not among the waits of the tiles as they stand
    // is refused by agari_win_chk's own first test (the same counts with the
    // discard added), before it changes anything; the waits are kept for the
    // hands asked about last, and the seats' hands stand still between turns.
    if (hai_valid(e->hai) && !(agari_quick_waits_without(s, slot) >> hai_kind_of(e->hai) & 1))
        return 0;
    // Valued as the ron is scored, so a hand whose only yaku needs a
    // self-drawn tile (or a triplet the discard completes) is not offered.
    const uint8_t ron = s->ron, tumo = s->tumo;
    s->hai[slot] = e->hai;
    s->ron = 1;
    s->tumo = 0;
    bool ok = agari_win_chk(s);
    s->ron = ron;
    s->tumo = tumo;
    // Furiten: an own discard that would complete the hand with a yaku
    // (RULE_FURITEN_NEEDS_YAKU).
    for (int i = 0; ok && i < t->sute_cnt && i < 136; ++i) {
        if (t->sute_log[i].from != s->seat_id)
            continue;
        s->hai[slot] = t->sute_log[i].hai;
        if (agarichk(s))
            ok = false;  // furiten
    }
    s->hai[slot] = 0;
    return ok ? 1 : 0;
}

int tumochk(seat_rec* s)
{
    if (ru3_sys_cur->rule_mode == RULE_NO_TUMO || s->fuin[FUIN_TUMO] || s->fuin[FUIN_AGARI] || s->tumo_ban)
        return 0;
    return agari_win_chk(s) ? 1 : 0;
}

static void seat_list_clear(seat_list& l)
{
    l.cursor = 0;
    l.count = 0;
    for (int i = 0; i < 4; ++i)
        l.rec[i] = 5;
}

static void seat_list_add(seat_list& l, int rec, int pos, int mask)
{
    if (l.count < 0 || l.count >= 4)
        return;
    l.rec[l.count] = rec;
    l.pos[l.count] = pos;
    l.mask[l.count] = mask;
    ++l.count;
}

void naki_lists_clear()
{
    seat_list_clear(ru3_sys_cur->naki_list);
    seat_list_clear(ru3_sys_cur->ron_list);
}

void naki_list_make()
{
    ru3_sys* t = ru3_sys_cur;
    t->naki_no = SEAT_NONE;
    t->agari_no = SEAT_NONE;
    seat_list_clear(t->naki_list);
    const sute_ent* e = sute_last();
    if (!e)
        return;
    int n = seats_of(t);
    for (int i = 0; i < n; ++i) {
        int p = (t->oya_no + i) % n;
        int r = t->seki_map[p] & 3;
        seat_rec* s = &t->seat[r];
        std::memset(&s->naki_take, 0, sizeof s->naki_take);
        if (r == e->from)
            continue;
        int mask = 0;
        if (ronchk(s))
            mask |= MASK_RON;
        if (tiichk(s))
            mask |= MASK_CHI;
        if (ponchk(s))
            mask |= MASK_PON;
        s->kouho_cnt = 0;
        if (minkanchk_add(s))
            mask |= MASK_MINKAN;
        if (mask)
            seat_list_add(t->naki_list, r, p, mask);
    }
    seat_list_clear(t->ron_list);
    for (int i = 0; i < n; ++i) {
        int p = (t->oya_no + i) % n;
        int r = t->seki_map[p] & 3;
        if (r != e->from && ronchk(&t->seat[r]))
            seat_list_add(t->ron_list, r, p, MASK_RON);
    }
}

void tyankan_list_make()
{
    ru3_sys* t = ru3_sys_cur;
    seat_list_clear(t->naki_list);
    int n = seats_of(t);
    if (!n)
        return;
    int kan_rec = t->seki_map[t->turn % n] & 3;
    for (int i = 0; i < n; ++i) {
        int p = (t->oya_no + i) % n;
        int r = t->seki_map[p] & 3;
        if (r != kan_rec && tyankanchk(&t->seat[r]))
            seat_list_add(t->naki_list, r, p, MASK_TYANKAN);
    }
}
