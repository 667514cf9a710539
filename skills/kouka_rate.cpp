// Landing chance of a harmful effect (kouka_rate): the caster's boosting
// effects and bonuses times the target's resisting ones.
#include "skills/kouka_rate.h"

#include "flow/chr_group.h"
#include "flow/para2.h"
#include "skills/kouka.h"

namespace {

// The lists of one effect type: A caster effect types, B caster bonus
// indexes, C target effect types (negative: the type raises the chance),
// D target bonus indexes. 0 ends a list.
struct rate_row {
    // A row for a single type leaves the second place 0.
    int types[2];
    int a[5];
    int b[3];
    int c[13];
    int d[4];
};

// The rows for 144/212, 228, 125/126 and 128 do not list 147, so the immunity in kouka_rate has no
// effect on those types.
const rate_row rate_rows[] = {
    {{135, 0}, {170, 185, 169}, {14}, {147, 202, 200, 164, 179, -171}, {3, 1}},
    {{136, 0}, {170, 185, 169}, {14}, {147, 203, 200, 164, 179, -171}, {4, 1}},
    {{137, 0}, {170, 185, 169}, {14}, {147, 204, 200, 164, 179, -171}, {5, 1}},
    {{138, 0}, {170, 185, 169}, {17, 14}, {147, 166, 182, 206, 200, 164, 179, -171}, {6, 1}},
    {{139, 140},
     {226, 170, 185, 169},
     {15, 14},
     {147, 181, 166, 182, 167, 205, 206, -228, 200, 164, 179, -171},
     {2, 7, 1}},
    {{141, 0}, {170, 185, 169}, {14}, {147, 183, 199, 200, 164, 179, -171}, {8, 1}},
    {{142, 0}, {170, 185, 169}, {14}, {147, 184, 200, 164, 179, -171}, {9, 1}},
    {{143, 0}, {170, 185, 169}, {14}, {206, 147, 200, 164, 179, -171}, {11, 1}},
    {{171, 172}, {170, 185, 169}, {14}, {147, 200, 164, 179, -171}, {1}},
    {{208, 209}, {170, 185, 169}, {14}, {147, 200, 164, 179, -171}, {1}},
    {{144, 212}, {168}, {16}, {-172, 180, 213}, {10}},
    {{228, 0}, {226}, {}, {166, 182, 167}, {}},
    {{125, 126}, {}, {}, {}, {56}},
    {{128, 0}, {}, {}, {}, {55}},
};

const rate_row* rate_row_of(int type)
{
    // The lower bound matters: type 0 would otherwise match the empty second place of the first
    // row.
    if (type < 1 || type > 228)
        return nullptr;
    for (const rate_row& r : rate_rows)
        if (r.types[0] == type || r.types[1] == type)
            return &r;
    return nullptr;
}

int bonus_at(const btl_member& m, int index)
{
    return index >= 0 && index < MEMBER_BONUS_MAX ? m.bonus[index] : 0;
}

}  // namespace

int32_t kouka_rate(btl_member* caster, btl_member* target, int type)
{
    if (type == KT_GUARD_A || type == KT_GUARD_B)
        return 100;
    // A target that fails the male check cannot be hit at all, whatever the boosts; a null target
    // passes on to the table.
    if (type == KT_SOKUSI_M && target && !chr_male_chk(target->chr_id))
        return 0;
    const rate_row* row = rate_row_of(type);
    if (!row)
        return 100;

    // Both sides start at 100 and are percentages. Boosts add up before the multiplication, so two
    // of 20 give 140, not 144. A null caster stays at 100.
    int32_t cast = 100;
    if (caster) {
        for (int t : row->a)
            if (t != 0)
                cast += kouka_sum(*caster, t) + waza_sub_sum(*caster, t);
        for (int b : row->b)
            if (b != 0)
                cast += bonus_at(*caster, b);
    }

    int32_t tgt = 100;
    // For instant stop the character's own table value replaces the base of 100, and the resisting
    // effects are taken from that.
    if ((type == KT_SOKUSI || type == KT_SOKUSI_M) && target)
        tgt = para2_chr_get(target->chr_id).rec_w[1];
    bool immune = false;
    if (target) {
        for (int c : row->c) {
            if (c == 0)
                break;
            const int t = c < 0 ? -c : c;
            const int32_t v = kouka_sum(*target, t) + waza_sub_sum(*target, t);
            tgt += c < 0 ? v : -v;
            // Immunity needs a live status effect; a skill line with code 147 merely lowers the
            // chance through v. The flag is left on the target as a record that the immunity was
            // what stopped the effect.
            if (t == KT_JAKUTAI_MUKOU && kouka_find(*target, t)) {
                target->imm_hit_147 = 1;
                immune = true;
            }
        }
        for (int d : row->d)
            if (d != 0)
                tgt -= bonus_at(*target, d);
    }
    if (immune)
        return 0;
    // Resistance over 100 must not turn the chance negative. With cast 120 and tgt 50 the result
    // is 60; with tgt 100 it is 120, so callers must accept values above 100.
    if (tgt < 0)
        tgt = 0;
    return tgt * cast / 100;
}

// Works on a 64-bit value so that the sum or difference made by the callers cannot overflow before
// it is brought into 0..sp_max.
static int32_t clamp_sp(const btl_member& m, int64_t v)
{
    if (v > m.sp_max)
        v = m.sp_max;
    if (v < 0)
        v = 0;
    return static_cast<int32_t>(v);
}

void sp_add(btl_member& m, int n) { m.sp_val = clamp_sp(m, int64_t{m.sp_val} + n); }
void sp_sub(btl_member& m, int n) { m.sp_val = clamp_sp(m, int64_t{m.sp_val} - n); }
void sp_cut(btl_member& m, int percent)
{
    // The cut is a share of the current value, not of sp_max, and the share is rounded down: 99
    // cut by 50 loses 49 and keeps 50.
    m.sp_val = clamp_sp(m, int64_t{m.sp_val} - int64_t{m.sp_val} * percent / 100);
}
void cg_cut(btl_member& m, int percent)
{
    const int64_t v = int64_t{m.c_gauge} - int64_t{m.c_gauge} * percent / 100;
    m.c_gauge = v < 0 ? 0 : static_cast<int32_t>(v);
}
void stop_set(btl_member& m, int n)
{
    // The longer stop wins and turns are not added: 3 left and a new 2 stays 3. drain_set follows
    // the same rule.
    if (m.stop_turn < n)
        m.stop_turn = n;
}
void drain_set(btl_member& m, int n)
{
    if (m.drain_turn < n)
        m.drain_turn = n;
}

template <typename F>
static void each_member(mjbtlteam& team, F f)
{
    // Unlike the effect loops, this one has no test for TEAM_HOLDER_SLOT and visits each slot
    // below the limit.
    const int n = team_member_limit(team);
    for (int i = 0; i < n; ++i)
        f(team.member[i]);
}

void team_sp_add(mjbtlteam& team, int n) { each_member(team, [n](btl_member& m) { sp_add(m, n); }); }
void team_sp_sub(mjbtlteam& team, int n) { each_member(team, [n](btl_member& m) { sp_sub(m, n); }); }
void team_sp_cut(mjbtlteam& team, int p) { each_member(team, [p](btl_member& m) { sp_cut(m, p); }); }
void team_val_b_cut(mjbtlteam& team, int p) { each_member(team, [p](btl_member& m) { cg_cut(m, p); }); }
void team_stop_set(mjbtlteam& team, int n) { each_member(team, [n](btl_member& m) { stop_set(m, n); }); }
// Resets stop_turn alone. stop_turn_b and stopping effects remain, so member_stop_chk may still
// report the member as stopped.
void team_stop_clear(mjbtlteam& team) { each_member(team, [](btl_member& m) { m.stop_turn = 0; }); }
void team_drain_clear(mjbtlteam& team) { each_member(team, [](btl_member& m) { m.drain_turn = 0; }); }
