// Tile destruction (kinds 9 and 10): chosen tiles of the other seat's closed
// hand are replaced by hidden wall tiles that do not connect with the rest of
// that hand, unless the other team is guarded. The replaced slots stay marked
// as destroyed; the before-copy keeps the old tiles for the restoring skill.
#include <cstring>

#include "app/rand.h"
#include "flow/rand_deck_b.h"
#include "mahjong/tumo.h"
#include "mahjong/yama.h"
#include "match/ser_mng.h"
#include "platform/log.h"
#include "skills/kouka.h"
#include "skills/waza_kouka.h"

namespace {

// A piercing skill is not stopped by destroy_grd, only by effect 235 on the other team, and it
// ignores the protection count. The owner's effect 145, one of the listed ids or a slot_kouka of
// 126 is enough.
bool pierces(const waza_rec& w, btl_member* owner)
{
    if (owner && kouka_find(*owner, 145))
        return true;
    for (int id : {209, 398, 513, 596, 695, 738, 862})
        if (w.waza_id == id)
            return true;
    return w.slot_kouka == 126;
}

// These ids strike the largest group of the hand, by suit or empty, instead of slots chosen at
// random.
bool suit_mode(const waza_rec& w)
{
    for (int id : {88, 352, 695, 724, 817, 868, 889, 940})
        if (w.waza_id == id)
            return true;
    return false;
}

// Value of the first sub-entry with code 85, or 0 without one. The caller uses it in two ways: as
// the number of tiles to spare in suit mode, and as the most tiles to mark otherwise.
int sub85(const waza_rec& w)
{
    for (const waza_sub& s : w.sub)
        if (s.code == 85)
            return s.val;
    return 0;
}

bool any_member_has(mjbtlteam& team, int type)
{
    const int n = team_member_limit(team);
    for (int i = 0; i < n; ++i)
        if (kouka_find(team.member[i], type))
            return true;
    // The holder is asked separately in case the effect is there and not on a member the loop
    // reached.
    return kouka_find(team_holder(team), type) != nullptr;
}

bool held(const uint8_t* l, int n, hai_code c)
{
    for (int i = 0; i < n; ++i)
        if (l[i] == c)
            return true;
    return false;
}

// Forbids the kinds that would connect with kind k.
void forbid_around(uint8_t forb[256], int k)
{
    if (k < 1 || k > HAI_KIND_MAX)
        return;
    if (hai_suit[k] == SUIT_JI) {
        forb[28 + ((k - 26) % 7)] = 1;
        return;
    }
    // Marks up to two numbers on either side: 5 forbids 3, 4, 6 and 7, while 1 forbids only 2 and
    // 3. The range test keeps k + d from running into the neighbouring suit. The kind itself is
    // not marked, since the caller excludes kinds in hand through cnt.
    const int v = hai_num[k];
    for (int d = -2; d <= 2; ++d)
        if (d && v + d >= 1 && v + d <= 9)
            forb[k + d] = 1;
}

}  // namespace

void waza_hakai(const waza_rec& w, btl_member* owner, btl_member* target, mjbtlteam* own, mjbtlteam* other,
                seat_rec* own_seat, seat_rec* oth, waza_log_rec& log, char* line, size_t cap, int power)
{
    // The push stands last so that it happens only when everything else is present. From here on
    // each way out must call ru3_sys_pop.
    if (!own || !other || !own_seat || !oth || !g_ser_game || !ru3_sys_push(&g_ser_game->sys))
        return;
    const bool pierce = pierces(w, owner);
    const bool stopped = pierce ? any_member_has(*other, 235) : other->destroy_grd > 0;
    if (stopped) {
        // Old marks are wiped so that a guarded attempt shows no destroyed slot. The tiles of both
        // hands are left as they are.
        std::memset(oth->slot_mark, 0, sizeof oth->slot_mark);
        line[0] = 0;
        sj_cat(line, cap, target ? target->name : "");
        sj_cat(line, cap, "は、牌の破壊を防いだ！！");
        log.result = WAZA_LOG_GUARDED;
        ru3_sys_pop();
        return;
    }
    std::memcpy(own_seat->hai_sub, own_seat->hai, 14);
    std::memcpy(own_seat->hai_after, own_seat->hai, 14);
    for (int pass = 0; pass < 3; ++pass)
        hai_sort(own_seat->hai);

    int prot = 0;
    if (kouka_find(team_holder(*other), 60)) {
        prot = 100;
    } else {
        // The sums must be read before the effects are deleted below. With a nonzero sum of 210,
        // effects 8 and 81 protect without being used up.
        prot = team_kouka_sum_act(*other, 81) + team_kouka_sum_act(*other, 8);
        if (team_kouka_sum_act(*other, 210) == 0) {
            team_kouka_del(*other, 8);
            team_kouka_del(*other, 81);
        }
        if (any_member_has(*other, 235)) {
            team_kouka_del(*other, 235);
            prot = 100;
        }
        if (any_member_has(*other, 9)) {
            team_kouka_del(*other, 9);
            prot = 14;
        }
    }
    // Comes after the deletions, so the other team's guards are spent even though they do not help
    // against a piercing skill.
    if (pierce)
        prot = 0;

    // Taken before the first swap, with slot numbers that match slot_mark.
    std::memcpy(oth->hai_sub, oth->hai, 14);
    std::memset(oth->slot_mark, 0, 14);
    uint8_t* mark = oth->slot_mark;
    const int p = own->eff_pct[0];
    if (suit_mode(w)) {
        int cls[5] = {};
        // Empty slots are counted as class 4, so the five counts add up to 14 and the largest is
        // never 0. That guarantees at least one entry in top for the draw below.
        for (int i = 0; i < 14; ++i)
            ++cls[oth->hai_sub[i] ? hai_suit[hai_kind_of(oth->hai_sub[i]) % HAI_TABLE] % 5 : 4];
        int best = 0;
        for (int c = 0; c < 5; ++c)
            best = cls[c] > best ? cls[c] : best;
        int top[5], nt = 0;
        for (int c = 0; c < 5; ++c)
            if (cls[c] == best)
                top[nt++] = c;
        const int chosen = top[rand_get() % static_cast<uint32_t>(nt)];
        int failures = 0;
        for (int i = 0; i < 13; ++i) {
            const hai_code c = oth->hai_sub[i];
            const int ci = c ? hai_suit[hai_kind_of(c) % HAI_TABLE] % 5 : 4;
            if (ci != chosen)
                continue;
            if (rand_deck_b_get() > p)
                ++failures;
            else if (oth->hai[i])  // an empty slot is never destroyed
                mark[i] = 1;
        }
        const int v = sub85(w);
        if (v != 0)
            for (int i = 0, left = v - failures; i < 13 && left > 0; ++i)
                if (mark[i]) {
                    mark[i] = 0;
                    --left;
                }
    } else {
        int n = sub85(w);
        for (int r = 0; r < 13; ++r) {
            if (rand_deck_b_get() > p)
                continue;
            const int start = rand_deck_b_get() % 13;
            // 30 steps go round the 13 slots more than twice, so a free occupied slot is found if
            // there is one. Once n is used up the rounds still run and draw, but mark nothing.
            for (int s = 0; s < 30; ++s) {
                const int i = (start + s) % 13;
                if (!mark[i] && oth->hai[i]) {
                    if (n > 0) {
                        mark[i] = 1;
                        --n;
                    }
                    break;
                }
            }
        }
    }
    // Kind 10 takes each occupied slot among the first 13 and overrides the marks chosen above.
    if (w.kind == 10)
        for (int i = 0; i < 13; ++i)
            mark[i] = oth->hai[i] ? 1 : 0;
    // Each point of protection lifts one mark, searching onward from a random slot: 5 marks and 3
    // points leave 2. With at most 13 marks, a value of 13 or more lifts them all.
    for (int k = 0; k < prot && k < 100; ++k) {
        const int r = static_cast<int>(rand_get() % 13);
        for (int s = 0; s < 14; ++s) {
            const int i = (r + s) % 13;
            if (mark[i]) {
                mark[i] = 0;
                break;
            }
        }
    }

    uint8_t forb[256] = {}, cnt[256] = {};
    int m = 0;
    // Only tiles that stay are counted. The kinds about to be replaced must not restrict their own
    // replacements.
    for (int i = 0; i < 13; ++i) {
        if (mark[i]) {
            ++m;
            continue;
        }
        if (oth->hai[i])
            ++cnt[hai_kind_of(oth->hai[i])];
    }
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        if (cnt[k])
            forbid_around(forb, k);
    // Testing hai_sub as well keeps a tile just removed from one slot from coming back in another.
    auto acceptable = [&](hai_code c) {
        return c && !held(own_seat->hai, 14, c) && !held(oth->hai, 14, c) && !held(oth->hai_sub, 14, c) &&
               !dora_indicator_chk(c) && yama_live_chk(c);
    };
    for (int i = 0; i < 13; ++i) {
        if (!mark[i])
            continue;
        const hai_code t = oth->hai[i];
        bool done = false;
        for (int attempt = 0; attempt < 100 && !done; ++attempt) {
            int k = static_cast<int>(rand_get() % 35);
            hai_code pick = 0;
            // The limit is the number of marked slots times power, so 3 marks at power 5 try up to
            // 15 kinds. The kind number wraps from 34 to 1, since 0 is no kind.
            for (int tries = 0; tries < m * power && !pick; ++tries, ++k) {
                k %= 35;
                if (k == 0)
                    k = 1;
                if (forb[k] || cnt[k])
                    continue;
                const hai_code c = yama_kind_pick(k);
                if (acceptable(c))
                    pick = c;
            }
            for (int tries = 0; tries < 35 && !pick; ++tries, ++k) {  // one pass without the forbidden test
                k %= 35;
                if (k == 0)
                    k = 1;
                const hai_code c = yama_kind_pick(k);
                if (acceptable(c))
                    pick = c;
            }
            if (!pick)
                break;  // no unseen tile anywhere: the slot keeps its tile
            // A refused swap leaves the slot unchanged and starts a new attempt from another
            // random kind, up to 100 in all.
            if (!yama_swap(t, pick))
                continue;
            oth->hai[i] = pick;
            const int pk = hai_kind_of(pick);
            // The new tile now counts as part of the hand, so later slots avoid its kind and its
            // neighbours too.
            ++cnt[pk];
            forbid_around(forb, pk);
            done = true;
        }
    }
    // Copied before sorting, so that its slots still line up with slot_mark and hai_sub.
    std::memcpy(oth->hai_after, oth->hai, 14);
    for (int pass = 0; pass < 3; ++pass)
        hai_sort(oth->hai);
    bool marked = false;
    for (int i = 0; i < 13; ++i)
        marked |= mark[i] != 0;
    line[0] = 0;
    sj_cat(line, cap, owner ? owner->name : "");
    sj_cat(line, cap, marked ? "は相手の牌を破壊した！！" : "は相手の牌を破壊しようとしたが防がれた！！");
    ru3_sys_pop();
}
