// Match members and teams from character records (see team_make.h).
#include "flow/team_make.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "flow/chr_make.h"
#include "flow/chr_prog.h"
#include "flow/content.h"
#include "flow/hensei.h"
#include "flow/para2.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "match/team_rec.h"
#include "menus/jin_tbl.h"
#include "platform/log.h"
#include "skills/member_rec.h"
#include "skills/waza_conv.h"

namespace {

void name_set(btl_member& m, int chr_id)
{
    std::memset(m.name, 0, sizeof m.name);
    std::strncpy(m.name, chr_name_get(chr_id), sizeof m.name - 1);
}

bool unit_id_chk(int id) { return (id >= 80 && id <= 107) || (id >= 129 && id <= 156) || (id >= 160 && id <= 173); }

// Gives the first line's value only when it lies in 1..99 and the kind is neither 9 nor 11 to 13;
// otherwise 0, so a value of 100 also becomes 0.
int use_rate(const para2_waza& r, int lv)
{
    const int u = r.lv[lv].line[0].val_a;
    const bool rated = r.kind != 9 && !(r.kind >= 11 && r.kind <= 13) && u > 0 && u < 100;
    return rated ? u : 0;
}

// Member and record buffers are large; one work copy each serves every call.
btl_member& work_member()
{
    // The contents last only until the next use, so the team builders copy the member out before
    // making another.
    static auto m = std::make_unique<btl_member>();
    return *m;
}

chr_rec& work_rec()
{
    static auto c = std::make_unique<chr_rec>();
    return *c;
}

}  // namespace

// Builds a match member from a character record, overwriting all of m. The flags and values are
// copied first, then waza_conv is run for each skill, and the percentage cuts come last because
// they go over the finished skill list.
int chr_member_make(const chr_rec& c, btl_member& m)
{
    std::memset(&m, 0, sizeof m);
    m.in_use = 1;
    m.chr_id = c.chr_id;
    m.no_base_waza = c.cpu_rec;
    name_set(m, c.chr_id);
    m.sp_drain = c.cap_gauge;
    for (int i = 0; i < 7; ++i)
        m.chr_flag[i] = c.chr_flag[i];
    for (int i = 0; i < 8; ++i)
        m.chr_byte[i] = static_cast<uint8_t>(c.rate[i]);
    std::copy(c.bonus, c.bonus + MEMBER_BONUS_MAX, m.bonus);
    std::copy(c.equip_kouka, c.equip_kouka + MEMBER_EQUIP_MAX, m.equip_kouka);
    // The same three values fill both halves of card_num: entry 0 equals entry 3, and so on.
    for (int i = 0; i < 3; ++i)
        m.card_num[i] = m.card_num[3 + i] = c.stat_w[i];
    std::copy(c.stat_w + 3, c.stat_w + 16, m.stat_w);
    // what a played card of each kind gives: the bonuses of the current job
    if (c.job_idx >= 0 && c.job_idx < 8)
        for (int k = 0; k < 3; ++k) {
            int parts[3];
            para_bonus_parts(14 + k, c.job_blk[c.job_idx][7 + k], parts);
            m.card.tenpai[k] = parts[0];
            m.card.star[k] = parts[1];
            m.card.np[k] = parts[2];
        }
    std::copy(c.chr_value, c.chr_value + 64, m.chr_value);
    std::copy(c.base, c.base + 16, m.chr_param[0]);
    std::copy(c.aff_rate, c.aff_rate + 16, m.chr_param[1]);
    std::copy(c.rated, c.rated + 16, m.chr_param[2]);
    m.sp_val = m.sp_max = m.chr_param[2][5];

    const int n = std::clamp(c.waza_cnt, 0, CHR_WAZA_MAX);
    for (int i = 0; i < n; ++i) {
        const int id = c.waza_id[i];
        // The id indexes waza_lv below, so it has to be checked first; a bad one is logged and
        // skipped, and the rest still convert.
        if (id < 0 || id >= CHR_WAZA_MAX) {
            LogTxtPrintf("chr_member_make: chr %d skill %d is no skill\n", c.chr_id, id);
            continue;
        }
        waza_conv(m, c, id, c.waza_lv[id]);
    }
    // Only records with cpu_rec at 0 get these extra skills, added at level 0; cpu_chr_make sets
    // it to 1, so its members go without.
    if (m.no_base_waza == 0) {
        if (c.chr_id == 39 || c.chr_id == 40) {
            for (int id = 459; id <= 462; ++id)
                waza_conv(m, c, id, 0);
        } else if (const int own = chr_own_waza_get(c.chr_id); own > 0) {
            waza_conv(m, c, own, 0);
        }
    }
    for (int i = 0; i < m.waza_count; ++i) {
        waza_rec& w = m.waza[i];
        // The two cuts of disp_b compound in whole numbers: 100 becomes 80, then 64.
        if (c.disp_cut != 0)
            w.disp_b = w.disp_b * 80 / 100;
        if (m.chr_flag[1] != 0)
            w.disp_b = w.disp_b * 80 / 100;
        if (m.chr_flag[3] != 0)
            w.lv_val = w.lv_val * 80 / 100;
    }
    std::memset(m.work_tbl, 0, sizeof m.work_tbl);
    return 0;
}

// Builds a computer-controlled character from nothing: c is filled first, then m is made from it.
// The level and job values must be in c before job_chr_calc, and the flags before chr_member_make,
// which copies them.
void cpu_chr_make(chr_rec& c, int chr_id, int d, btl_member& m, int level, int job_lv, int stat_a,
                  int stat_b, int grade, int unit_id, int np_lv)
{
    std::memset(&c, 0, sizeof c);
    c.chr_id = chr_id;
    c.cpu_rec = 1;
    c.cap_lv = 10;
    c.cap_gauge = 5;
    static constexpr int grade_pair[4][2] = {{1, 0}, {2, 5}, {3, 8}, {4, 9}};
    // Any d above 3 shares the last grade pair, so 6 gives 4 and 9.
    const int g = std::clamp(d, 0, 3);
    c.grade[0] = grade_pair[g][0];
    c.grade[1] = grade_pair[g][1];
    c.level = std::min(level, 9);
    c.para[1] = level;
    c.para[4] = job_lv;
    c.para[0] = c.para[2] = c.para[3] = 0;
    c.para[5] = np_lv;
    job_chr_calc(&c, nullptr);

    int ids[16];
    const int n = chr_waza_list_get(chr_id, ids, grade);
    // Only the table lookups use the clamped level; the record keeps job_lv as given.
    const int blk = std::clamp(job_lv, 0, PARA2_LEVELS - 1);
    for (int i = 0; i < n; ++i) {
        const int id = ids[i];
        if (id < 1 || id >= CHR_WAZA_MAX)
            continue;
        // Two layouts are filled side by side: waza_id, waza_learned and waza_level are packed by
        // position, while waza_lv, waza_rate and waza_wait are indexed by skill id.
        c.waza_id[c.waza_cnt] = id;
        c.waza_learned[c.waza_cnt] = 1;
        c.waza_level[c.waza_cnt] = job_lv;
        ++c.waza_cnt;
        const para2_waza& r = para2_waza_get(id);
        c.waza_lv[id] = static_cast<int8_t>(job_lv);
        c.waza_rate[id] = static_cast<int8_t>(use_rate(r, blk));
        c.waza_wait[id] = static_cast<int8_t>(r.lv[blk].interval & 0xFF);
        // Building an opponent also changes the save record: each skill it is given is marked as
        // seen.
        if (save_rec)
            save_rec->waza_seen[id] = 1;
    }
    // Written after job_chr_calc so that these two values stand, and before the loop that carries
    // base into rated.
    c.job_stat[13] = c.base[13] = stat_a;
    c.job_stat[14] = c.base[14] = stat_b;
    for (int s = 0; s < 15; ++s) {
        c.aff_rate[s] = 100;
        int v = c.base[s];
        // Value 0 is rounded down to whole hundreds, 1250 to 1200; value 5 is held to 999 and
        // later becomes the member's sp_max.
        if (s == 0)
            v = v / 100 * 100;
        if (s == 5)
            v = std::min(v, 999);
        c.rated[s] = c.rated2[s] = v;
        c.calc_ctr = static_cast<uint8_t>(c.calc_ctr + 3);
        c.chr_flag[0] = 0;
    }
    // The steps add up: a unit opponent at d 3 ends with flags 1, 2 and 3 at 2, 2 and 1, and at d
    // 2 with 1, 1 and 0. In chr_member_make a non-zero flag 1 cuts disp_b and flag 3 cuts lv_val.
    if (unit_id_chk(unit_id) && d >= 2)
        ++c.chr_flag[1];
    if (d >= 2)
        ++c.chr_flag[2];
    if (d >= 3) {
        ++c.chr_flag[1];
        ++c.chr_flag[2];
        ++c.chr_flag[3];
    }
    chr_member_make(c, m);
    m.in_use = 1;
    m.chr_id = chr_id;
    name_set(m, chr_id);
}

void team_make_cpu(mjbtlteam& team, int opponent, int d)
{
    std::memset(&team, 0, sizeof team);
    std::strncpy(team.name, "チームＢ", sizeof team.name - 1);
    team.cpu_flag = 1;
    team.team_id = 1;
    team.opponent_id = opponent;
    // Clamped for the eight table columns; cpu_chr_make still receives the raw d.
    const int dd = std::clamp(d, 0, 7);
    const para2_chr& r = para2_chr_get(opponent);
    team.team_val[0] = r.cpu_val1[dd];
    team.team_val[1] = r.cpu_val2[dd];
    team.team_val[2] = r.cpu_val3[dd];
    team.team_val[3] = 0;
    // Stays null outside wars mode or for an opponent that is no unit; the values then come from
    // the parameter table and the difficulty.
    const int* row = wars_mode_flag && unit_id_chk(opponent) ? teki_para_get(opponent, dd) : nullptr;
    if (row) {
        for (int i = 0; i < 4; ++i)
            team.team_val[i] = row[i];
    }
    // A higher first value gives a lower tier: 0 and 1 give 2, 2 and 3 give 1, 4 and up give 0.
    team.cpu_tier = team.team_val[0] < 2 ? 2 : team.team_val[0] < 4 ? 1 : 0;

    int members[4] = {opponent, 0, 0, 0};
    // A unit's list replaces all four places, the opponent's own included; without a list the
    // opponent plays alone.
    if (const int* unit = unit_id_chk(opponent) ? sp_member_get(opponent) : nullptr)
        std::copy(unit, unit + 4, members);
    // Level, job level, the two stat values and the grade of the members:
    // from the unit's wars row, else from the difficulty.
    const int level = row ? row[4] : std::clamp(team.team_val[0], 1, 9);
    const int job_lv = row ? row[5] : dd;
    const int stat_a = row ? row[6] : 0;
    const int stat_b = row ? row[7] : 0;
    const int grade = row ? row[8] : std::min(dd, 4);
    for (int id : members) {
        if (id <= 0 || team.member_count >= TEAM_HOLDER_SLOT)
            continue;
        cpu_chr_make(work_rec(), id, d, work_member(), level, job_lv, stat_a, stat_b, grade, opponent,
                     grade_cap_np(id));
        std::memcpy(&team.member[team.member_count], &work_member(), sizeof(btl_member));
        ++team.member_count;
        ++team.active_count;
    }
    // Sums the rated values of the members, so it has to follow the loop that fills them.
    for (int k = 0; k < team.member_count; ++k)
        for (int i = 0; i < 32; ++i)
            team.sum_val[i] += team.member[k].chr_param[2][i];
    team_holder_make(team);
}

void team_make_player(mjbtlteam& team, int lead)
{
    party_rec* p = party_cur_get();
    std::memset(&team, 0, sizeof team);
    std::strncpy(team.name, "チームＡ", sizeof team.name - 1);
    team.team_id = 1;
    // With no current party the team has no members from records, but team_holder_make still runs
    // on it.
    if (!p) {
        team_holder_make(team);
        return;
    }
    // Closes the gaps in the party record itself: members 5, 0, 7 and hero 9 become 5, 7, 9 and 0,
    // so the hero can move into a member place. It comes before hensei_set, so the calculation
    // works on the packed party.
    uint32_t* place[PARTY_MEMBER_PLACES] = {&p->member[0], &p->member[1], &p->member[2], &p->hero};
    int n = 0;
    for (uint32_t* w : place)
        if (*w != 0)
            *place[n++] = *w;
    for (int i = n; i < PARTY_MEMBER_PLACES; ++i)
        *place[i] = 0;
    hensei_set(p);
    hensei_calc(lead);

    // The formation is looked up by party size, so n must be final here. The sums are read after
    // hensei_calc for the same reason.
    jin_default(*p, n);
    team.formation = int32_t(p->form[n]);
    team.team_val[0] = int32_t(p->sums[0]);
    for (int i = 0; i < 32; ++i)
        team.sum_val[i] = int32_t(p->sums[i]);
    // Compared while still unsigned, so a huge count becomes 32 and not a negative number.
    const int extra = int(std::min<uint32_t>(p->extra_cnt, 32));
    for (int i = 0; i < extra && team.extra_cnt < 32; ++i)
        team.extra[team.extra_cnt++] = int32_t(p->extra[i]);

    for (int i = 0; i < n; ++i) {
        const chr_rec* c = chr_rec_get(int(*place[i]));
        // A member without a record is left out, so member_count can end below n.
        if (!c) {
            LogTxtPrintf("team_make_player: member %u has no record\n", *place[i]);
            continue;
        }
        chr_member_make(*c, work_member());
        std::memcpy(&team.member[team.member_count], &work_member(), sizeof(btl_member));
        ++team.member_count;
        ++team.active_count;
    }
    team_holder_make(team);
}
