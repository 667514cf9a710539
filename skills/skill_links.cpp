// Weak stand-ins for routines that other modules provide; each block names
// its owner. A strong definition elsewhere replaces the stand-in at link time.
#include "match/referee_links.h"
#include "match/team_rec.h"

// --- referee core: team_count_down, ser_team_bind
__attribute__((weak)) int team_count_down(mjbtlteam& team)
{
    team.no_waza = 0;
    const int n = team.member_count < 0 ? 0 : team.member_count > TEAM_MEMBER_SLOTS ? TEAM_MEMBER_SLOTS : team.member_count;
    for (int i = 0; i < n; ++i) {
        btl_member& m = team.member[i];
        for (int32_t* c : {&m.stop_turn_b, &m.stop_turn, &m.drain_turn})
            if (*c != 0)
                --*c;
    }
    for (int32_t& s : team.waza_seal)
        if (s >= 1 && s <= 99)
            --s;
    for (int i = 0; i < TEAM_CNT_MAX; ++i)
        if (i != TEAM_CNT_STOP_COUNT && team.team_cnt[i] >= 1 && team.team_cnt[i] <= 99)
            --team.team_cnt[i];
    return 1;
}
__attribute__((weak)) void ser_team_bind() {}
__attribute__((weak)) mjbtlteam* ser_team_by_member(member_key key)
{
    (void)key;
    return nullptr;
}
