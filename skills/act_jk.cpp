// Team draw luck (act_jk) and its curve (jk_curve).
//
// The luck words are built from bytes: a "byte of" a word is its lowest
// byte read unsigned, and sums inside min8 wrap at 256 (a base of 200 with a
// rate of 100 gives 44, not the cap). The draw code and the team set-up rely
// on those values as they are.
#include "skills/act_jk.h"

#include "mahjong/ru3_sys.h"
#include "platform/log.h"
#include "skills/hglv.h"
#include "skills/kouka.h"

namespace {

struct curve_pt {
    int32_t in, out;
};
const curve_pt curve[] = {{0, 0},     {15, 5},   {20, 10},  {30, 15},  {50, 20},
                          {70, 25},   {90, 30},  {120, 35}, {160, 40}, {200, 45},
                          {230, 50},  {300, 70}, {500, 100}, {100000, 100}};

uint32_t b8(int32_t v) { return static_cast<uint32_t>(v) & 0xFF; }
uint32_t min8(uint32_t a, uint32_t b)
{
    a &= 0xFF;
    b &= 0xFF;
    return a < b ? a : b;
}

}  // namespace

int32_t jk_curve(int32_t n)
{
    if (n < 0 || n > 100000)
        return 0;
    for (size_t i = 0; i + 1 < sizeof curve / sizeof curve[0]; ++i) {
        const curve_pt lo = curve[i], hi = curve[i + 1];
        if (n >= lo.in && n <= hi.in)
            return lo.out + (hi.out - lo.out) * (n - lo.in) / (hi.in - lo.in);
    }
    return 0;
}

int team_sub_lines(const mjbtlteam& team, int code)
{
    int count = 0;
    const int n = team_member_limit(team);
    for (int i = 0; i < n; ++i) {
        const btl_member& m = team.member[i];
        const int wn = member_waza_limit(m);
        for (int w = 0; w < wn; ++w)
            for (const waza_sub& s : m.waza[w].sub)
                if (s.code == code)
                    ++count;
    }
    return count;
}

// The referee's list of services sums this up as caps over bases plus
// bonuses; the words are worked out as the luck rules say in full (the byte
// sums above, the members' bonuses and effects, the seat when given).
void act_jk(mjbtlteam* team_p, seat_rec* seat)
{
    if (!team_p)
        return;
    mjbtlteam& team = *team_p;
    for (int32_t& b : team.jk_bonus)
        if (b > 100)
            b = 100;

    int32_t a = 0, b = 0, c = 0, d = 0;
    if (team_sub_lines(team, KT_NAKI_UP) != 0 && seat) {
        const int melds = seat->naki_cnt < 0 ? 0 : seat->naki_cnt > 4 ? 4 : seat->naki_cnt;
        a = b = c = d = 30 * melds;
    }
    if (team_sub_lines(team, KT_AGARI_UP) != 0) {
        const int32_t w = 10 * team.win_word;
        a += w, b += w, c += w, d += w;
    }
    const int n = team_member_limit(team);
    for (int i = 0; i < n; ++i) {
        const btl_member& m = team.member[i];
        if (m.luck_bonus != 0)
            a += m.luck_bonus, b += m.luck_bonus, c += m.luck_bonus, d += m.luck_bonus;
        for (int e : m.equip_kouka)
            if (e == KT_TEHAI_KAIRYOU)
                c += m.card_num[0] + m.card_num[1] + m.card_num[2];
    }

    for (int i = 0; i < 4; ++i)
        team.jk_cur[i] = team.luck_base[i];
    team.jk_cur[4] = team.jk_cur[5] = 0;
    const int32_t sums[6] = {b, c, a, d, 0, 0};
    for (int i = 0; i < 6; ++i)
        team.jk_sum[i] = sums[i];

    team.jk_rate[0] = jk_curve(team.jk_cur[0]) + team.jk_add[0] + b;
    team.jk_rate[1] = jk_curve(team.jk_cur[1]) + team.jk_add[1] + c;
    team.jk_rate[2] = jk_curve(team.jk_cur[2]) + team.jk_add[2] + a;
    team.jk_rate[3] = jk_curve(team.jk_cur[3]) + team.jk_add[3] + d;
    team.jk_rate[4] = team.jk_add[5];  // crosswise, as the draw code reads them
    team.jk_rate[5] = team.jk_add[4];

    // The two further luck words: jk_src2 holds the bases, bonuses and caps.
    for (int i = 0; i < 2; ++i)
        team.riichi_bonus[i] =
            static_cast<int32_t>(min8(b8(team.jk_src2[i]) + b8(team.jk_src2[2 + i]), b8(team.jk_src2[4 + i])));
    team.luck[5] = 0;
    DebugPrintf("act_jk %x %d %d %d %d", team.team_id, team.riichi_bonus[1], team.riichi_bonus[0],
                team.jk_src2[2], team.jk_src2[3]);

    team.luck[0] = team.jk_bonus[0] +
                   static_cast<int32_t>(min8(b8(team.jk_base[0]) + b8(team.jk_rate[0]), b8(team.jk_cap[0])));
    if (team.jk_base[1] >= 100) {
        team.luck[1] = team.jk_bonus[1] + 100;
    } else {
        // The shape luck scales the rate of word 0, not its own.
        const int32_t t = (team.deal_progress + 50) * team.jk_rate[0] / 100;
        team.luck[1] = team.jk_bonus[1] +
                       static_cast<int32_t>(min8(b8(t + static_cast<int32_t>(b8(team.jk_base[1]))), b8(team.jk_cap[1])));
    }
    const uint32_t k = team.jk_cap[2] >= 3 && team.jk_cap[2] <= 29 ? 3 : b8(team.jk_cap[2]);
    team.luck[2] = team.jk_base[2] + static_cast<int32_t>(min8(b8(team.jk_rate[2]), k)) + team.jk_bonus[2];
    team.luck[3] =
        team.jk_base[3] + static_cast<int32_t>(min8(b8(team.jk_rate[3]), b8(team.jk_cap[3]))) + team.jk_bonus[3];
    team.luck[4] = static_cast<int32_t>(min8(b8(team.jk_base[4]) + b8(team.jk_rate[4]), b8(team.jk_cap[4]))) +
                   team.jk_bonus[4];
    team.luck[5] = team.jk_bonus[5];

    hglv(team);

    if (team.jk_extra_on != 0) {
        const int32_t h = (team.jk_extra + 2) / 2;
        for (int32_t& l : team.luck)
            l += h;
    }
}
