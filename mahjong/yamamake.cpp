// Wall building with masks: the builder tables, the pickers and the attempt
// loop (see yamamake.h).
#include "mahjong/yamamake.h"

#include "mahjong/haipai.h"
#include "mahjong/hosei.h"
#include "mahjong/rand_deck.h"
#include "mahjong/yama.h"
#include "platform/log.h"

#include <cstring>

// Builds a target hand for each team and stacks the hands into the wall. yamamake_try repeats
// yamamake until an attempt succeeds; an attempt clears the pools, sets each team's mask and
// tendencies, has haipai fill its row of haipai_buf, and checks the hands before stacking them.
// The pickers and yama_place share yama_used and yama_cnt, so a tile placed for one team is gone
// for the teams after it. Adding, dropping or reordering a draw from the random deck changes what
// the later steps get.
uint8_t yama_used[256];
uint8_t yama_cnt[256];
uint8_t yama_mask[256];
uint8_t hosei_bar[256];
int32_t mask_pct;
uint8_t haipai_buf[TEAM_MAX][HAIPAI_SLOT];
uint8_t haipai_prev[TEAM_MAX][HAIPAI_PREV_SLOT];
// yamamake_try clears this before each call of its second batch, and a successful yamamake sets it
// again.
uint8_t repeat_chk = 1;

// Both ends belong to the group. The first three rows hold nine kinds each, and random_suit draws
// only among those.
const uint8_t hai_group[5][2] = {{1, 9}, {10, 18}, {19, 27}, {28, 31}, {32, 34}};

namespace {

enum { GROUP_WINDS = 3, GROUP_DRAGONS = 4 };

bool kind_free(int k) { return k >= 1 && k <= HAI_KIND_MAX && yama_cnt[k] < 4; }

// A missing table counts as no seats. The upper clamp keeps the seat loops inside the TEAM_MAX
// rows of the hand buffers.
int seat_count()
{
    const int n = ru3_sys_cur ? ru3_sys_cur->seat_num : 0;
    return n < 0 ? 0 : n > TEAM_MAX ? TEAM_MAX : n;
}

// Blocks the codes that are no tiles, because the pickers step through all 256 values. The 0xFF
// fill makes an unbuilt slot detectable: 0xFF & 63 is 63, above HAI_KIND_MAX, so yamamake refuses
// the attempt.
void pools_reset()
{
    std::memset(yama_used, 0, sizeof yama_used);
    std::memset(yama_cnt, 0, sizeof yama_cnt);
    for (int c = 0; c < 256; ++c) {
        const int k = c & 63;
        if (k == 0 || k > HAI_KIND_MAX) {
            yama_used[c] = 1;
            yama_cnt[k] = 4;
        }
    }
    for (int s = 0; s < seat_count(); ++s)
        std::memset(haipai_buf[s], 0xFF, HAIPAI_SLOT);
}

// The tendencies and deal-luck bonus a variant asks for.
struct variant_vals {
    // yamamake writes j to tend[2], k to tend[1] and p to tend[0], and adds bonus to luck[0].
    int32_t j, k, p, bonus;
};

int random_group() { return rand_deck_a_get() % 5; }
int random_suit() { return rand_deck_a_get() % 3; }

// Leaves mask_pct as the caller set it, unlike variant_b. The numbers for p and the group are
// drawn before sel, even when the chosen case then replaces the mask.
variant_vals variant_a(const mjbtlteam& team)
{
    variant_vals v{100, 0, 0, 10};
    yamamake_mask_all(0);
    std::memset(hosei_bar, 0, sizeof hosei_bar);
    v.p = rand_deck_a_get() >= 80 ? 200 : 0;
    const int g = random_group();
    yamamake_mask_group(g, 1);
    const int sel = rand_deck_a_get() & 15;
    switch (sel) {
    case 2:
    case 4:
        yamamake_mask_all(1);
        yamamake_mask_off_ptr(hai_simple);
        v.bonus = 30;
        break;
    case 3:
        yamamake_mask_group(GROUP_WINDS, 1);
        break;
    case 5:
        yamamake_mask_group(random_group(), 1);
        break;
    case 6:
        yamamake_mask_group(GROUP_DRAGONS, 1);
        break;
    case 7:
        yamamake_mask_all(0);
        break;
    default:
        // The bit test holds here only for 10, 11, 14 and 15, since 2, 3, 6 and 7 have their own
        // cases. The extra draw may return the same group.
        if ((sel & 2) && (g == GROUP_WINDS || g == GROUP_DRAGONS))
            yamamake_mask_group(random_group(), 1);
        break;
    }
    if (team.team_no != 0)
        v.bonus = 0;
    return v;
}

variant_vals variant_b(int32_t luck)
{
    variant_vals v{30, 70, 0, 0};
    const int sel = rand_deck_a_get() & 15;
    yamamake_mask_all(0);
    std::memset(hosei_bar, 0, sizeof hosei_bar);
    switch (sel) {
    case 1: {
        yamamake_mask_all(1);
        yamamake_mask_off_ptr(hai_green);
        const int s = random_suit();
        yamamake_mask_off_range(hai_group[s][0], hai_group[s][1]);
        break;
    }
    case 4:
        yamamake_mask_all(1);
        v = {80, 40, 0, 10};
        break;
    case 5:
        yamamake_mask_all(1);
        yamamake_mask_off_ptr(hai_class);
        v = {90, 30, 0, 100};
        break;
    case 6:
        yamamake_mask_all(1);
        break;
    case 7:
        v = {200, 0, 0, 150};
        break;
    case 8:
        yamamake_mask_all(1);
        yamamake_mask_off_ptr(hai_class);
        v = {60, 80, 0, 40};
        break;
    case 9:
        yamamake_mask_all(1);
        yamamake_mask_off_ptr(hai_class);
        v = {0, 100, 30, 80};
        break;
    default:
        // sel is 0, 2, 3 or 10..15 here. For example 13 & 3 = 1 masks two suits, or just one if
        // both draws agree.
        switch (sel & 3) {
        case 0:
            yamamake_mask_group(random_suit(), 1);
            v.k = 200;
            break;
        case 1:
            yamamake_mask_group(random_suit(), 1);
            yamamake_mask_group(random_suit(), 1);
            break;
        case 2:
            for (int i = 0; i < 3; ++i)
                yamamake_mask_group(random_group(), 1);
            break;
        default: {
            const int g = random_group();
            yamamake_mask_group(g, 1);
            if (g == GROUP_WINDS || g == GROUP_DRAGONS)
                yamamake_mask_group(random_suit(), 1);
            break;
        }
        }
        break;
    }
    // Comes after the switch because the cases replace v. Luck 50 with case 9 gives 50 + 80 = 130.
    mask_pct = luck + v.bonus;
    return v;
}

}  // namespace

void yamamake_mask_all(uint8_t on) { std::memset(yama_mask, on, sizeof yama_mask); }

// Writes all four copies alike. hai_pick_mask depends on this, as it looks up yama_mask with the
// bare kind.
void yamamake_mask_group(int group, uint8_t on)
{
    if (group < 0 || group > 4)
        return;
    for (int k = hai_group[group][0]; k <= hai_group[group][1]; ++k)
        for (int c = 0; c < 4; ++c)
            yama_mask[hai_make(k, c)] = on;
}

void yamamake_mask_off_ptr(const uint8_t mask[HAI_TABLE])
{
    DebugPrintf("yamamake_mask_off_ptr %x : %x %x %x", 0, 0, 0, 0);
    for (int k = 0; k < HAI_TABLE; ++k)
        if (mask[k])
            for (int c = 0; c < 4; ++c)
                yama_mask[hai_make(k, c)] = 0;
}

void yamamake_mask_off_range(int first, int last)
{
    if (first < 0)
        first = 0;
    if (last > 63)
        last = 63;
    for (int k = first; k <= last; ++k)
        for (int c = 0; c < 4; ++c)
            yama_mask[hai_make(k, c)] = 0;
}

// Takes its three numbers before it can give up, so a refused call uses as many draws as a
// successful one.
hai_code hai_pick_mask()
{
    int kind = rand_deck_a_get() % 35;
    if (kind == 0)
        kind = 1;
    int code = (rand_deck_a_get() & 3) * 64 + kind;
    if (!(mask_pct > rand_deck_a_get()))
        return 0;
    for (int step = 0; step < 256; ++step) {
        const int k = code & 63;
        if (kind_free(k) && !yama_used[code] && (yama_mask[k] == 1 || hosei_bar[k] == 0))
            return static_cast<hai_code>(code);
        // 3 shares no factor with 256, so 256 steps visit every code once. The carry moves on to
        // the next copy: 62 + 3 = 65 is kind 1 of copy 1.
        code = (code + 3) & 255;
    }
    return 0;
}

// The first pass respects hosei_bar and the second ignores it, so a barred kind is taken rather
// than none. 0 means that no tile is free.
hai_code hai_pick_free()
{
    int kind = rand_deck_a_get() % 35;
    if (kind == 0)
        kind = 1;
    int code = (rand_deck_a_get() & 3) * 64 + kind;
    for (int step = 0; step < 256; ++step) {
        const int k = code & 63;
        if (hosei_bar[k] == 0 && kind_free(k) && !yama_used[code])
            return static_cast<hai_code>(code);
        code = (code + 3) & 255;
    }
    // 256 steps of 3 end at the starting code, so this keeps the kind and changes at most the
    // copy: 5 + 2 * 64 = 133 is kind 5 again.
    code = (code + (rand_deck_a_get() & 3) * 64) & 255;
    for (int step = 0; step < 512; ++step) {
        if (kind_free(code & 63) && !yama_used[code])
            return static_cast<hai_code>(code);
        code = (code + 3) & 255;
    }
    return 0;
}

hai_code hai_pick_copy(int kind)
{
    if (kind < 1 || kind > HAI_KIND_MAX)
        return 0;
    int c = rand_deck_a_get() & 3;
    for (int i = 0; i < 4; ++i) {
        // Advancing before the test puts the drawn copy last: a draw of 2 tries 3, 0, 1, 2.
        c = (c + 1) & 3;
        const hai_code code = hai_make(kind, c);
        if (!yama_used[code] && yama_cnt[kind] < 4)
            return code;
    }
    return 0;
}

void yama_place(uint8_t* hand, uint8_t& count, hai_code tile)
{
    if (count >= HAIPAI_TILES)
        return;
    hand[count++] = tile;
    if (tile) {
        yama_used[tile] = 1;
        ++yama_cnt[tile & 63];
    }
}

// A number is drawn only when the tests before it pass. With luck 45, a failed first draw ends the
// choice for team_no 0, which needs 50, while another team draws again for variant B.
int yamamake_variant(const mjbtlteam& team, int32_t luck, int attempt, int32_t out[4])
{
    variant_vals v{};
    int which = YAMA_VARIANT_NONE;
    if (luck >= 20 && attempt < 10 && rand_deck_a_get() < luck) {
        v = variant_a(team);
        which = YAMA_VARIANT_A;
    } else if (attempt < 10 && luck >= (team.team_no == 0 ? 50 : 40) && rand_deck_a_get() < luck) {
        v = variant_b(luck);
        which = YAMA_VARIANT_B;
    }
    out[0] = v.j;
    out[1] = v.k;
    out[2] = v.p;
    out[3] = v.bonus;
    return which;
}

// Compares slot by slot, so the same kinds in other slots do not count. The division drops the
// remainder: with four seats, 8 of 52 gives 15 and passes, while 9 gives 17 and is refused.
bool yamamake_repeat_refused(int seats)
{
    if (seats <= 0)
        return false;
    int same = 0;
    for (int s = 0; s < seats && s < TEAM_MAX; ++s)
        for (int i = 0; i < HAIPAI_TILES; ++i)
            if ((haipai_buf[s][i] & 63) == (haipai_prev[s][i] & 63))
                ++same;
    return same * 100 / (HAIPAI_TILES * seats) > 15;
}

int yamamake(mjbtlteam* const* teams, int count, int attempt)
{
    pools_reset();
    if (count < 0)
        count = 0;
    if (count > TEAM_MAX)
        count = TEAM_MAX;
    for (int t = 0; t < count; ++t) {
        mjbtlteam* team = teams ? teams[t] : nullptr;
        if (!team)
            continue;
        int32_t& deal = team->luck[0];
        int32_t& pair = team->tend[0];
        int32_t& trip = team->tend[1];
        int32_t& run = team->tend[2];
        pair = 0;
        yamamake_mask_all(0);
        std::memset(hosei_bar, 0, sizeof hosei_bar);
        mask_pct = deal;
        const int32_t luck = deal;
        if (attempt >= 10)
            deal = 0;
        const bool player = team->team_no == 0;
        DebugPrintf("act_aa %x %d %d %d %d", t, luck, trip, run, pair);

        int32_t v[4];
        // The variant is drawn even on attempts that may not apply it; the branch below then
        // replaces its mask.
        const bool chosen = yamamake_variant(*team, luck, attempt, v) != YAMA_VARIANT_NONE;
        const bool may_apply = attempt == 0 || (player && (attempt == 1 || attempt == 2));

        bool applied = false;
        int32_t saved[4] = {};
        // These values stay in the team record after the call, because only an applied variant is
        // undone.
        if (attempt >= 4) {
            run = 50;
            trip = 50;
            pair = 0;
            deal = 0;
        }
        if (attempt >= 4 || !may_apply) {
            yamamake_mask_all(1);
            std::memset(hosei_bar, 0, sizeof hosei_bar);
        } else if (chosen) {
            saved[0] = run;
            saved[1] = trip;
            saved[2] = pair;
            saved[3] = deal;
            run = v[0];
            trip = v[1];
            pair = v[2];
            deal = deal + v[3];
            applied = true;
        }
        DebugPrintf("act_a1 %x %d %d %d %d", t, deal, trip, run, pair);
        haipai(team, haipai_buf[t], attempt);
        // Without this the bonus would pile up in luck[0] from one attempt to the next.
        if (applied) {
            run = saved[0];
            trip = saved[1];
            pair = saved[2];
            deal = saved[3];
        }
    }

    // Checks every seat of the table, so a seat that got no team still holds 0xFF and fails. Both
    // refusals come before haipai_prev is replaced and before any stacking.
    const int seats = seat_count();
    for (int s = 0; s < seats; ++s)
        for (int i = 0; i < HAIPAI_TILES; ++i) {
            const int k = haipai_buf[s][i] & 63;
            if (k < 1 || k > HAI_KIND_MAX)
                return 1;
        }
    if (repeat_chk == 1 && yamamake_repeat_refused(seats))
        return 1;
    for (int s = 0; s < seats; ++s)
        std::memcpy(haipai_prev[s], haipai_buf[s], HAIPAI_TILES);
    repeat_chk = 1;
    for (int s = 0; s < seats; ++s)
        yama_stack_hand(seat_at_rec(s), haipai_prev[s]);
    return 0;
}

// Attempt 0 may apply a variant to any team, 1 and 2 only to team_no 0, and 3 and 4 to none. The
// second batch passes 10, which rules variants out and sets the deal luck to 0.
int yamamake_try(mjbtlteam* const* teams, int count)
{
    int done = -1;
    repeat_chk = 1;
    for (int a = 0; a < 5 && done < 0; ++a)
        if (yamamake(teams, count, a) == 0)
            done = a;
    for (int i = 0; i < 10 && done < 0; ++i) {
        repeat_chk = 0;
        if (yamamake(teams, count, 10) == 0)
            done = 5 + i;
    }
    for (int t = 0; t < count && t < TEAM_MAX; ++t)
        if (teams && teams[t])
            teams[t]->stack_cnt_list = 0;
    return done;
}

// A zeroed previous deal has kind 0 in each slot, which matches no real tile, so the next deal
// cannot be refused as a repeat.
void yamamake_static_reset()
{
    std::memset(haipai_prev, 0, sizeof haipai_prev);
    repeat_chk = 1;
    hosei_ring_reset();
}
