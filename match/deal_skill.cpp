// Deal-time team skills: the timing table, the finder and the order.
#include "match/deal_skill.h"

#include <cstring>

#include "app/rand.h"
#include "match/ser_lookup.h"
#include "match/ser_mng.h"
#include "match/team_books.h"
#include "skills/schk.h"

namespace {

constexpr int KT_DEAL_SKIP = 126;  // the deal skip: its team goes first

int team_count()
{
    const int n = g_ser_game ? g_ser_game->team_cnt : 0;
    return n < 0 ? 0 : n > TEAM_MAX ? TEAM_MAX : n;
}

bool timing_fits(int t, const waza_rec& w) { return w.timing == t || haipai_time_ok(t, w.timing); }

bool usable(mjbtlteam& team) { return schk(team.act.waza, team) == SCHK_OK; }

// The order roll's score of a team: half its first deal-target word plus a
// draw below that half.
int order_score(const mjbtlteam& team)
{
    const int h = team.luck[0] / 2;
    if (h == 0)
        return 0;
    return h + static_cast<int>(rand_get() & 0xFFFF) % h;
}

}  // namespace

int haipai_time_ok(int t, int u)
{
    static constexpr struct {
        int asked;
        int also[6];
    } table[] = {
        {2, {1, 3, 4, 5, 12, 17}}, {3, {1, 2, 3, 12}}, {4, {17}},
        {6, {1, 7, 12, 13, 14}},   {8, {1}},           {18, {18}},
    };
    for (const auto& row : table) {
        if (row.asked != t)
            continue;
        for (int v : row.also)
            if (v != 0 && v == u)
                return 1;
    }
    return 0;
}

int dealskill_find(int t)
{
    for (int k = 0; k < team_count(); ++k) {
        mjbtlteam& team = g_ser_game->team[k];
        if (team.act.active) {
            if (timing_fits(t, team.act.waza) && usable(team))
                return static_cast<int>(team.team_id);
        } else if ((t == 4 || t == 18) && team_cpu_list(&team, t == 4 ? 16 : 24)) {
            return static_cast<int>(team.team_id);
        }
    }
    return 0;
}

int haipai_team(int t)
{
    if (!g_ser_game)
        return 0;
    ser_game& g = *g_ser_game;
    g.deal_cur = 0;
    g.deal_cnt = 0;
    for (int32_t& n : g.deal_team)
        n = 0;

    int skip = -1;
    for (int k = 0; k < team_count() && skip < 0; ++k) {
        mjbtlteam& team = g.team[k];
        if (team.act.active && team.act.waza.kouka_type == KT_DEAL_SKIP &&
            timing_fits(t, team.act.waza) && usable(team))
            skip = k;
    }

    int first = -1;  // the team of a pending deal skip, whatever its timing
    for (int k = 0; k < team_count(); ++k) {
        mjbtlteam& team = g.team[k];
        if (team.act.active && skip >= 0 && skip != k) {
            // cancelled for this deal: no skill until the next turn's countdown
            std::memset(&team.act, 0, sizeof team.act);
            std::memset(&team.log, 0, sizeof team.log);
            team.act_saved_flag = 0;
            team.no_waza = 1;
        } else if (team.act.active) {
            if (team.act.waza.kouka_type == KT_DEAL_SKIP)
                first = k;
            if (timing_fits(t, team.act.waza) && usable(team))
                g.deal_team[g.deal_cnt++] = k;
        } else if (t == 4 && team.act.waza.kouka_type != KT_DEAL_SKIP && team_cpu_list(&team, 16)) {
            g.deal_team[g.deal_cnt++] = k;
        }
    }

    // Only teams 0 and 1 take part in the roll; later entries keep team order.
    if (g.deal_cnt >= 2) {
        const int s0 = order_score(g.team[0]);
        const int s1 = order_score(g.team[1]);
        if (s0 < s1) {
            g.deal_team[0] = 1;
            g.deal_team[1] = 0;
        }
        if (first == 0 || first == 1) {
            g.deal_team[0] = first;
            g.deal_team[1] = 1 - first;
        }
    }
    return g.deal_cnt;
}
