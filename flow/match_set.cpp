// Match set-up from the menus: the settings block (music, reward rate, prize
// item and money bonus) and the four team records of a one-on-one or
// four-player match, the outcome words of the save reset
// for the result step; and the bond points, bond levels, PT grant and reward
// items that the after-match steps and the news hand out.
#include "flow/match_set.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "app/rand.h"
#include "flow/chr_prog.h"
#include "flow/para2.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "flow/team_make.h"
#include "match/team_rec.h"
#include "platform/log.h"

const int kizuna_step_tbl[KIZUNA_STEP_COUNT] = {5, 15, 30, 50, 75, 105, 140, 180, 225, 275, 330, 390, 455, 525, 600, 999};

namespace {

constexpr int64_t COUNT_CAP = 999999;
constexpr int PT_GRANT = 10000;
constexpr int OPPONENT_GUARDED = 85;  // armed payment guard of 12 uses
constexpr int GUARD_USES = 12;

// The record's double-bond word (byte 21628).
constexpr int CHR_BOND_DOUBLE = (21628 - 21488) / 4;
static_assert(offsetof(chr_rec, chr_value) + 4 * CHR_BOND_DOUBLE == 21628);

int32_t capped_add(int32_t value, int64_t add)
{
    return int32_t(std::min<int64_t>(int64_t(value) + add, COUNT_CAP));
}

void team_identity(mjbtlteam& t, const char* name, int plate, int cpu)
{
    t.in_use = 1;
    copy_text(t.name, name);
    t.name_chr_id = plate;
    t.points = MJ_START_POINTS;
    t.cpu_flag = cpu;
}

bool in_range(int id, int lo, int hi) { return id >= lo && id <= hi; }

// Music and reward rate of a one-on-one match against k.
void vs_music_rate(int k)
{
    mj_setting& s = g_mj_setting;
    s.bgm_no = k < 128 ? MJ_BGM_NORMAL : MJ_BGM_V2;
    if (wars_mode_flag) {
        const uint32_t w = save_rec->wars_diff;
        s.reward_rate = w == 0 ? 100 : w == 1 ? 150 : w == 2 ? 200 : 250;
        s.bgm_no = save_rec->wars_open ? MJ_BGM_WARS_LAST : MJ_BGM_WARS;
        return;
    }
    const bool d0 = save_rec->difficulty == 0;
    s.reward_rate = d0 ? 100 : 200;
    if (in_range(k, 80, 107) || in_range(k, 129, 156) || in_range(k, 160, 173))
        s.reward_rate = d0 ? 150 : 250;
    if (k == 93)
        s.bgm_no = MJ_BGM_SP_BOSS;
    else if (in_range(k, 80, 107))
        s.bgm_no = MJ_BGM_SP;
    else if (in_range(k, 129, 156))
        s.bgm_no = MJ_BGM_SP_V2;
    if (in_range(k, 160, 173)) {
        s.bgm_no = save_rec->content_b ? MJ_BGM_SP3 : MJ_BGM_SP_BOSS;
        s.reward_rate = 400;
    }
    if (k == 131 || k == 132)
        s.bgm_no = MJ_BGM_SP_BOSS;
    if (k == 142)
        s.bgm_no = MJ_BGM_SP3;
}

// The match's money bonus, paid with the win that busts the opponent: the
// opponent's reward base at this difficulty, divided by the lead's wins
// against it plus one (at most 5). The same amount in embers and in QP.
void vs_bonus_set(int lead, int k)
{
    mj_setting& s = g_mj_setting;
    s.ember_bonus = s.qp_bonus = 0;
    const int d = int(save_rec->difficulty);
    if (wars_mode_flag || k <= 0 || d < 0 || d >= 8)
        return;
    int wins = 0;
    if (save_v2_on())
        wins = k < GAMEFLAG_TEKI_V2 ? teki_win_count_v2(lead, k, d) : 0;
    else
        wins = k < GAMEFLAG_TEKI_BASE ? teki_win_count(lead, k, d) : 0;
    const int32_t base = para2_chr_get(k).reward_base[d];
    if (base > 0)
        s.ember_bonus = s.qp_bonus = base / std::clamp(wins + 1, 1, 5);
}

}  // namespace

int kizuna_lv_cap() { return save_v2_on() ? 15 : 10; }

void mj_set_vs(int lead, int k)
{
    if (!save_rec) {
        LogTxtPrintf("mj_set_vs: no save record\n");
        return;
    }
    save_rec->match_kind = 1;
    save_rec->match_won = save_rec->match_lost = save_rec->result_applied = 0;
    std::fill(std::begin(save_rec->final_rank), std::end(save_rec->final_rank), -1);

    std::memset(&g_mj_setting, 0, sizeof g_mj_setting);
    g_mj_setting.team_cnt = 2;
    g_mj_setting.layout = MJ_LAYOUT_TWO;
    g_mj_setting.skip = 0;
    g_mj_setting.reward_rate = 100;
    g_mj_setting.prize_item = wars_mode_flag ? 0 : teki_item_get(k);
    g_mj_setting.bond_pt = 0;
    save_rec->play_total = uint32_t(std::min<int64_t>(int64_t(save_rec->play_total) + 1, COUNT_CAP));
    vs_music_rate(k);
    vs_bonus_set(lead, k);

    std::memset(g_mj_team, 0, sizeof g_mj_team);
    mjbtlteam& a = g_mj_team[0];
    mjbtlteam& b = g_mj_team[1];
    team_make_player(a, lead);
    team_make_cpu(b, k, save_rec->difficulty);
    // The team builders start from cleared records: the identity words of
    // the match go on top of what they filled. The computer team keeps the
    // points its builder gave it.
    const int32_t b_points = b.points;
    team_identity(a, "チームＡ", lead, 0);
    team_identity(b, "チームＢ", k, 1);
    if (b_points > 0)
        b.points = b_points;

    for (int i = 0; i < a.member_count && i < TEAM_HOLDER_SLOT; ++i)
        if (a.member[i].chr_id == 38 || a.member[i].chr_id == 213)
            save_rec->pair_last = uint32_t(a.member[i].chr_id);
    if (k == OPPONENT_GUARDED) {
        b.grd_cnt_on = 1;
        b.grd_cnt = 0;
        b.grd_cnt_max = GUARD_USES;
    }
    g_mj_setting.bond_pt = b.team_val[3];
    g_mj_setting.derived = b.team_val[0] * b.team_val[0];
}

void mj_set_p4(int a, int b, int c, int d)
{
    if (!save_rec) {
        LogTxtPrintf("mj_set_p4: no save record\n");
        return;
    }
    const int ids[TEAM_MAX] = {a, b, c, d};
    for (int i = 0; i < TEAM_MAX; ++i)
        save_rec->p4_chr[i] = ids[i];
    std::fill(std::begin(save_rec->final_point), std::end(save_rec->final_point), 0);
    save_rec->match_kind = 0;
    save_rec->match_won = save_rec->match_lost = save_rec->result_applied = 0;

    std::memset(&g_mj_setting, 0, sizeof g_mj_setting);
    g_mj_setting.team_cnt = 4;
    g_mj_setting.layout = MJ_LAYOUT_FOUR;
    g_mj_setting.skip = 0;
    g_mj_setting.bgm_no = MJ_BGM_P4;

    std::memset(g_mj_team, 0, sizeof g_mj_team);
    static const char* const names[TEAM_MAX] = {"チームＡ", "チームＢ", "チームＣ", "チームＤ"};
    for (int i = 0; i < TEAM_MAX; ++i)
        team_identity(g_mj_team[i], names[i], ids[i], i == 0 ? 0 : 1);
    static const int flag_below[3] = {25, 50, 33};
    for (int i = 0; i < 3; ++i)
        if (int(rand_get() & 0xffff) % 100 < flag_below[i])
            g_mj_team[i + 1].rand_flag = 1;
    for (int i = 0; i < TEAM_MAX; ++i) {
        mjbtlteam& t = g_mj_team[i];
        t.member[0].in_use = 1;
        t.member[0].chr_id = ids[i];
        t.member_count = t.active_count = 1;
    }
    std::fill(std::begin(save_rec->final_rank), std::end(save_rec->final_rank), -1);
}

void chr_exp_add(int id, int points)
{
    if (id <= 0)
        return;
    chr_rec* rec = chr_rec_get(id);
    if (!rec)
        return;
    const int64_t factor = rec->chr_value[CHR_BOND_DOUBLE] || chr_has_23(rec) ? 200 : 100;
    rec->bond_pt = capped_add(rec->bond_pt, int64_t(points) * factor / 100);
}

void kizuna_lv_step(int id)
{
    chr_rec* rec = chr_rec_get(id);
    if (!rec)
        return;
    const int lv = rec->bond_lv;
    if (lv < 0 || lv >= kizuna_lv_cap() || lv >= KIZUNA_STEP_COUNT)
        return;
    if (kizuna_step_tbl[lv] <= rec->bond_pt) {
        rec->bond_lv = lv + 1;
        rec->bond_pt = kizuna_step_tbl[lv];
    }
}

void chr_pt_add_all()
{
    int ids[CHR_REC_COUNT];
    const int n = chr_list_get(ids);
    for (int i = 0; i < n; ++i)
        if (chr_rec* rec = chr_rec_get(ids[i]); rec && rec->comp_a)
            rec->pt = capped_add(rec->pt, PT_GRANT);
}

int chr_kizuna_item_get(int id) { return para2_chr_get(id).ex_ability; }

int teki_item_get(int k)
{
    if (!save_rec)
        return 0;
    if (save_v2_on()) {
        if (k < 0 || k >= GAMEFLAG_TEKI_V2)
            return 0;
        if (save_v2->reward[k][0][2])
            return 0;
    } else if (k >= 0 && k < GAMEFLAG_TEKI_BASE) {
        if (save_rec->reward[k][0][2])
            return 0;
    }
    return para2_chr_get(k).teki_item;
}
