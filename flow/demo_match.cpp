// The demo matches' teams and the TAV_MATCH start (see demo_match.h).
#include "flow/demo_match.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/fade.h"
#include "flow/chr_make.h"
#include "flow/chr_rec.h"
#include "flow/content.h"
#include "flow/menu_shell.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "flow/scene.h"
#include "flow/team_make.h"
#include "platform/log.h"
#include "platform/test_options.h"
#include "skills/member_rec.h"
#include "skills/waza_conv.h"

namespace {

// Builds the teams of a few fixed matches and starts one from the menus. A row's layout and
// computer-only flag go through demo_match_setup to demo_match_build, which casts each team and
// fills it member by member. The members pass through one static scratch record and one static
// scratch member, so two teams cannot be built at the same time.
const demo_match_row demo_rows[DEMO_MATCH_COUNT] = {
    {"二人打ち　対局", MJ_LAYOUT_TWO, 0},
    {"二人打ち　観戦", MJ_LAYOUT_TWO, 1},
    {"四人打ち　対局", MJ_LAYOUT_FOUR, 0},
    {"四人打ち　観戦", MJ_LAYOUT_FOUR, 1},
};

const char* const team_names[TEAM_MAX] = {"チームＡ", "チームＢ", "チームＣ", "チームＤ"};

// The skills a demo member starts with: its first default set, or for a
// character without one its first grade list.
const int* demo_skill_row(int chr_id)
{
    if (const int* r = chr_waza_def_get(chr_id, 0))
        return r;
    return chr_waza_grade_get(chr_id, 0);
}

chr_rec& work_rec()
{
    // Allocated once on the heap, as a record takes 56980 bytes; it keeps the last member's data
    // until demo_team_make zeroes it.
    static auto c = std::make_unique<chr_rec>();
    return *c;
}

btl_member& work_member()
{
    static auto m = std::make_unique<btl_member>();
    return *m;
}

}  // namespace

const demo_match_row* demo_match_row_get(int i)
{
    return i >= 0 && i < DEMO_MATCH_COUNT ? &demo_rows[i] : nullptr;
}

int demo_team_cast(int layout, int t, int ids[4])
{
    // The zeros only pad the second row and are skipped below, so team 1 gives 34 and 37 and a
    // count of 2.
    static constexpr int two[2][4] = {{40, 3, 16, 28}, {34, 37, 0, 0}};
    static constexpr int four[4] = {40, 3, 16, 28};
    int n = 0;
    if (layout == MJ_LAYOUT_FOUR) {
        if (t >= 0 && t < 4)
            ids[n++] = four[t];
        return n;
    }
    if (t < 0 || t > 1)
        return 0;
    for (int id : two[t])
        if (id > 0)
            ids[n++] = id;
    return n;
}

void demo_team_make(mjbtlteam& team, const int* chr_ids, int n, const char* name, int32_t cpu_flag,
                    int32_t points)
{
    std::memset(&team, 0, sizeof team);
    team.in_use = 1;
    std::snprintf(team.name, sizeof team.name, "%s", name ? name : "");
    team.cpu_flag = cpu_flag;
    team.points = points;
    // Stopping below TEAM_HOLDER_SLOT keeps the members out of the holder's slot.
    for (int k = 0; k < n && team.member_count < TEAM_HOLDER_SLOT; ++k) {
        const int id = chr_ids[k];
        const char* chr_name = id > 0 && id < CHR_ID_COUNT ? chr_name_tbl[id] : nullptr;
        if (!chr_name || !chr_name[0]) {
            LogTxtPrintf("demo_team_make: character %d has no name; left out\n", id);
            continue;
        }
        chr_rec& c = work_rec();
        std::memset(&c, 0, sizeof c);
        c.chr_id = id;
        // A 0 entry is skipped while a negative one ends the row: 5, 0, 7, -1 stores 5 and 7 with
        // waza_cnt 2. Without any row the count stays 0 from the memset.
        if (const int* row = demo_skill_row(id))
            for (int i = 0; i < 16 && row[i] >= 0; ++i)
                if (row[i] > 0 && row[i] < CHR_WAZA_MAX)
                    c.waza_id[c.waza_cnt++] = row[i];
        chr_member_make(c, work_member());
        std::memcpy(&team.member[team.member_count], &work_member(), sizeof(btl_member));
        ++team.member_count;
        ++team.active_count;
        // Accepted ids are above 0, so 0 means no name plate yet; the ids 0, 34, 37 give 34.
        if (team.name_chr_id == 0)
            team.name_chr_id = id;
    }
    // Comes last, when the members and both counts are in place.
    team_holder_make(team);
}

void demo_match_build(mj_setting& set, mjbtlteam team[TEAM_MAX], int layout, int32_t cpu_only)
{
    const bool four = layout == MJ_LAYOUT_FOUR;
    std::memset(&set, 0, sizeof set);
    set.team_cnt = 4;
    set.layout = four ? MJ_LAYOUT_FOUR : MJ_LAYOUT_TWO;
    set.bgm_no = four ? DEMO_BGM_FOUR : DEMO_BGM_TWO;
    set.cpu_only = cpu_only ? 1 : 0;
    if (!four) {
        // a won two-seat match shows every reward panel
        set.reward_rate = 100;
        set.prize_item = DEMO_PRIZE_ITEM;
        set.ember_bonus = DEMO_MATCH_EMBERS;
        set.qp_bonus = DEMO_MATCH_QP;
        set.bond_pt = DEMO_BOND_POINTS;
    }
    for (int t = 0; t < TEAM_MAX; ++t) {
        int ids[4];
        const int n = demo_team_cast(set.layout, t, ids);
        // With two seats, teams 2 and 3 end here; zeroing removes what an earlier match left in
        // the array.
        if (n == 0) {
            std::memset(&team[t], 0, sizeof team[t]);
            continue;
        }
        demo_team_make(team[t], ids, n, team_names[t], t == 0 ? 0 : 1, DEMO_TEAM_POINTS);
    }
}

bool demo_match_setup(int i)
{
    const demo_match_row* r = demo_match_row_get(i);
    if (!r)
        return false;
    demo_match_build(g_mj_setting, g_mj_team, r->layout, r->cpu_only);
    // The four-seat result names its seats from the record, as a four-seat
    // match up from the menus writes them: the first member of each team.
    if (r->layout == MJ_LAYOUT_FOUR && save_rec)
        for (int t = 0; t < TEAM_MAX; ++t) {
            // Each four-seat team has one member, so p4_chr becomes 40, 3, 16, 28.
            int ids[4] = {};
            save_rec->p4_chr[t] = demo_team_cast(MJ_LAYOUT_FOUR, t, ids) > 0 ? ids[0] : 0;
        }
    return true;
}

bool demo_match_test_start()
{
    const int row = g_TestOptions.match;
    if (row < 0)
        return false;
    g_TestOptions.match = -1;  // once: the menus come back after the match
    // The request is already used up, so a bad row is logged once; the scene variables are still
    // untouched and the menus carry on.
    if (!demo_match_setup(row)) {
        LogTxtPrintf("TAV_MATCH: no demo match row %d\n", row);
        return false;
    }
    menu_last_mode = MENU_VS;
    scene_next = SCENE_MATCH_ENTER;
    fade_out();
    scene_no = SCENE_FADE_WAIT;
    return true;
}
