// Skill bookkeeping of the teams (see team_waza.h).
#include "match/team_waza.h"

#include "flow/waza_type_group.h"

namespace {

constexpr int32_t KOUKA_RUNS_DEAL = 53;  // the deal skill that builds runs
constexpr int32_t SUB_DEAL_LEVEL = 87;   // sub-line code of the deal skill's level

}  // namespace

waza_rec* team_waza_find(mjbtlteam* team, uint32_t uniq_id)
{
    // An entry whose uniq_id is still 0 would match a search for 0, so that id is refused before
    // the walk.
    if (!team || uniq_id == 0)
        return nullptr;
    // Clamped so that a count outside 0..TEAM_MEMBER_SLOTS cannot lead the loop past the member
    // array.
    const int members = team->member_count < 0 ? 0
                        : team->member_count > TEAM_MEMBER_SLOTS ? TEAM_MEMBER_SLOTS
                                                                 : team->member_count;
    auto same = [&](const waza_rec& w) { return static_cast<uint32_t>(w.uniq_id) == uniq_id; };
    for (int m = 0; m < members; ++m) {
        btl_member& b = team->member[m];
        // The first match ends the search, so this order decides which entry is answered if an id
        // occurs twice.
        if (same(b.waza_ex[2]))
            return &b.waza_ex[2];
        for (waza_rec& w : b.waza)
            if (same(w))
                return &w;
        for (int e = 0; e < 2; ++e)
            if (same(b.waza_ex[e]))
                return &b.waza_ex[e];
    }
    return nullptr;
}

int32_t syo_waza_kind(mjbtlteam* team)
{
    if (!team || team->deal_waza_uid == 0)
        return 0;
    const waza_rec* w = team_waza_find(team, team->deal_waza_uid);
    if (!w || waza_type_group(w->kouka_type) != WAZA_GROUP_DEAL || w->kouka_type == KOUKA_RUNS_DEAL)
        return 0;
    int32_t v = 0;
    const int lines = w->sub_num < 0 ? 0 : w->sub_num > WAZA_SUB_MAX ? WAZA_SUB_MAX : w->sub_num;
    // The first line with the level code decides; without one v stays 0 and the answer is 42.
    for (int i = 0; i < lines; ++i)
        if (w->sub[i].code == SUB_DEAL_LEVEL) {
            v = w->sub[i].val;
            break;
        }
    // Levels 1..5 give 43..47. 10 gives 41 and has to be tested before the open range from 6 up,
    // which gives 40; 0 and negative values end at 42.
    if (v >= 1 && v <= 5)
        return 42 + v;
    if (v == 10)
        return 41;
    if (v >= 6)
        return 40;
    return 42;
}
