// PROVISIONAL
#include "skills/skill_links.h"

// ---------------------------------------------------------------------------
// Stand-ins of the computer's reading, see-through and call-ability queries
// until the skill module answers them: only the members' own flags count
// (bonus 31 reads winning tiles, bonus 30 sees the other hands), and no call
// ability is ever given.

#include "match/team_rec.h"

namespace {
constexpr int BONUS_SEE_HANDS = 30;
constexpr int BONUS_READ_WAITS = 31;

bool member_flag(const mjbtlteam* team, int index)
{
    if (!team)
        return false;
    const int n = team->member_count < 0 ? 0 : team->member_count > TEAM_HOLDER_SLOT ? TEAM_HOLDER_SLOT : team->member_count;
    for (int i = 0; i < n; ++i)
        if (team->member[i].bonus[index])
            return true;
    return false;
}
}  // namespace

__attribute__((weak)) int32_t team_sub189_pct(mjbtlteam* team) { return member_flag(team, BONUS_READ_WAITS) ? 100 : 0; }
__attribute__((weak)) int32_t team_sub190_pct(mjbtlteam* team) { return member_flag(team, BONUS_SEE_HANDS) ? 100 : 0; }
__attribute__((weak)) int32_t naki_waza_chk(seat_rec*, mjbtlteam*) { return 0; }
