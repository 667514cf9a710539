// The four static team records, the settings block of the next match and
// their default set-up (the test teams the title scene starts with).
#include "match/team_rec.h"

#include <cstring>

mjbtlteam g_mj_team[TEAM_MAX];
mj_setting g_mj_setting;

// Fields not written here keep their old content, so a fresh team needs its record zeroed first.
// The names "X", "", "Y", "" fill slots 0 and 1 and give a count of 2.
void mj_team_default(mjbtlteam& team, int32_t cpu_flag, int32_t points, const char* name,
                     const char* const member_names[4])
{
    copy_text(team.name, name);
    team.cpu_flag = cpu_flag;
    team.points = points;
    team.member_count = 0;
    team.in_use = 1;
    for (int i = 0; i < 4; ++i) {
        const char* member_name = member_names ? member_names[i] : nullptr;
        if (!member_name || !member_name[0])
            continue;
        // Keeps player names out of slot 7, the effect holder. Four names bring the count to 4 at
        // most, so this matters only if the list grows.
        if (team.member_count >= TEAM_HOLDER_SLOT)
            break;
        copy_text(team.member[team.member_count].name, member_name);
        ++team.member_count;
    }
}

void mj_default_set()
{
    std::memset(&g_mj_setting, 0, sizeof g_mj_setting);
    g_mj_setting.team_cnt = 4;
    g_mj_setting.layout = MJ_LAYOUT_FOUR;
    g_mj_setting.skip = 0;
    // Has to come before the fills below, which do not clear old members or counters themselves.
    std::memset(g_mj_team, 0, sizeof g_mj_team);

    static const char* const names_a[4] = {"Ａ１", "Ａ２", "Ａ３", "Ａ４"};
    static const char* const names_b[4] = {"Ｂ１", "Ｂ２", "", ""};
    static const char* const names_c[4] = {"Ｃ１", "", "", ""};
    static const char* const names_d[4] = {"Ｄ１", "", "", ""};
    mj_team_default(g_mj_team[0], 0, 25000, "チームＡ", names_a);
    mj_team_default(g_mj_team[1], 1, 30000, "チームＢ", names_b);
    mj_team_default(g_mj_team[2], 1, 40000, "チームＣ", names_c);
    mj_team_default(g_mj_team[3], 1, 50000, "チームＤ", names_d);
}
