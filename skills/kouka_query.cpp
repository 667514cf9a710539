// Team effect queries (guards, forced discards, call ability, equipment
// luck) and member and skill queries.
#include "skills/kouka_query.h"

#include <cstring>

#include "flow/para2.h"
#include "flow/rand_deck_b.h"
#include "mahjong/naki.h"
#include "mahjong/ru3_sys.h"
#include "skills/kouka.h"

namespace {

// The first live amount of a type, or `none` when absent.
int32_t first_val(btl_member& m, int type, int32_t none)
{
    const kouka_rec* k = kouka_find(m, type);
    return k ? k->val : none;
}

}  // namespace

// Stops at the first live entry, holder first. The loop skips TEAM_HOLDER_SLOT because the member
// count may reach that slot. Stopped members still count here, unlike in team_kouka_count.
int team_kouka_chk(mjbtlteam& team, int type)
{
    if (kouka_find(team_holder(team), type))
        return 1;
    const int n = team_member_limit(team);
    for (int i = 0; i < n; ++i)
        if (i != TEAM_HOLDER_SLOT && kouka_find(team.member[i], type))
            return 1;
    return 0;
}

int32_t allstop_sum(mjbtlteam& team)
{
    int32_t sum = kouka_sum(team_holder(team), KT_TUMOGIRI);
    const int n = team_member_limit(team);
    for (int i = 0; i < n; ++i)
        if (i != TEAM_HOLDER_SLOT)
            sum += kouka_sum(team.member[i], KT_TUMOGIRI);
    return sum;
}

int allstop_chk(mjbtlteam& team)
{
    // Asking the question has a side effect under immunity: allstop_word is wiped, so the forced
    // state does not return from that word once the immunity ends.
    if (team_kouka_chk(team, KT_TUMOGIRI_MUKOU)) {
        team.allstop_word = 0;
        return 0;
    }
    if (team.allstop_word != 0)
        return 1;
    return team_kouka_chk(team, KT_TUMOGIRI);
}

// Wipes the holder's first entry of the type and closes the gap. Members' entries and allstop_word
// stay, so allstop_chk can still answer 1 afterwards.
void allstop_clear(mjbtlteam& team)
{
    btl_member& h = team_holder(team);
    if (kouka_rec* k = kouka_find(h, KT_TUMOGIRI)) {
        std::memset(k, 0, sizeof *k);
        kouka_pack(h);
    }
}

int grd_han_limit(mjbtlteam& team)
{
    int32_t v = first_val(team_holder(team), KT_HAN_GUARD, -1);
    // -1 marks an absent effect, because a stored 0 means 4 here. A holder amount of 0 and one
    // member at 2 give 4 + 2 = 6.
    int limit = v < 0 ? 0 : v == 0 ? 4 : v;
    const int n = team_member_limit(team);
    for (int i = 0; i < n; ++i)
        if (i != TEAM_HOLDER_SLOT)
            limit += first_val(team.member[i], KT_HAN_GUARD, 0);
    return limit;
}

int grd_cut_pct(mjbtlteam& team)
{
    int pct = first_val(team_holder(team), KT_TEN_GUARD, 0);
    const int n = team_member_limit(team);
    for (int i = 0; i < n; ++i)
        if (i != TEAM_HOLDER_SLOT)
            pct += first_val(team.member[i], KT_TEN_GUARD, 0);
    return pct;
}

int grd_low_chk(mjbtlteam& team)
{
    // The fallback returns the raw counter, so callers must test for non-zero rather than for 1.
    return team_kouka_chk(team, KT_GRD_LOW) ? 1 : team.team_cnt[TEAM_CNT_GRD_LOW];
}

int grd_normal_chk(mjbtlteam& team)
{
    return team_kouka_chk(team, KT_GRD_NORMAL) ? 1 : team.team_cnt[TEAM_CNT_GRD_NORMAL];
}

int grd_yakuman_chk(mjbtlteam& team)
{
    return team_kouka_chk(team, KT_GRD_YAKUMAN) ? 1 : team.team_cnt[TEAM_CNT_GRD_YAKUMAN];
}

int grd_all_chk(mjbtlteam& team)
{
    // sokusi_apply raises grd_cnt, so instant stops use up this guard: with a maximum of 3 it
    // holds at counts 0 to 2.
    if (team.grd_cnt_on && team.grd_cnt < team.grd_cnt_max)
        return 1;
    return team_kouka_chk(team, KT_GRD_ALL);
}

int kouka47_roll(mjbtlteam& team)
{
    const int n = team_member_limit(team);
    // The draw stands last so that members without the effect consume no random number.
    for (int i = 0; i < n; ++i)
        if (i != TEAM_HOLDER_SLOT && kouka_find(team.member[i], KT_MIRYOU) && rand_deck_b_get() < 50)
            return 1;
    return 0;
}

uint32_t naki_waza_chk(seat_rec* seat, mjbtlteam* team)
{
    if (!seat || !team)
        return 0;
    if (!kouka_find(team_holder(*team), KT_KYOUSEI_NAKI) && team->team_cnt[TEAM_CNT_CALL_ABILITY] == 0)
        return 0;
    uint32_t calls = 0;
    if (tiichk(seat))
        calls |= 2;
    if (ponchk(seat))
        calls |= 4;
    seat->kouho_cnt = 0;
    if (minkanchk_add(seat))
        calls |= 8;
    return calls;
}

int team_equip_luck(mjbtlteam& team, const seat_rec* seat)
{
    int luck = 0;
    const int n = team_member_limit(team);
    for (int i = 0; i < n; ++i) {
        if (i == TEAM_HOLDER_SLOT)
            continue;
        const btl_member& m = team.member[i];
        // Card counts of 3, 2 and 1 give 2 * 6 = 12. In the other branch a turn count of 5 gives
        // 20, and a null seat adds nothing.
        if (m.equip_kouka[4] == 137)
            luck += 2 * (m.card_num[0] + m.card_num[1] + m.card_num[2]);
        else if (m.equip_kouka[4] == 138 && seat)
            luck += 4 * seat->turn_cnt;
    }
    return luck;
}

int waza_taisyo_type(const waza_rec* w) { return w ? para2_waza_get(w->waza_id).target : 0; }

int member_stop_chk(const btl_member& m)
{
    return m.stop_turn_b != 0 || m.stop_turn != 0 || kouka_stop_chk(m) == 1;
}

int waza_tgt_other_chk(int waza_id)
{
    return waza_id == 143 || waza_id == 314 || waza_id == 650 || waza_id == 656;
}

int digit_count(int32_t n)
{
    // Widened first because the lowest int32_t has no positive counterpart in 32 bits. The minus
    // sign takes a place too: -120 gives 3 + 1 = 4, and 0 gives 1.
    int64_t v = n < 0 ? -int64_t{n} : n;
    int digits = 1;
    while (v >= 10) {
        v /= 10;
        ++digits;
    }
    return digits + (n < 0 ? 1 : 0);
}
