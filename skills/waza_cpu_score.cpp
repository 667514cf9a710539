// How useful a usable skill is to the computer now, and whom it aims at.
//
// The verdict is 0 (reject), 1 (use) or 100 and more (use even while the
// team's pause after a skill runs). The rules go in four steps: the target
// groups by skill id, the verdict by kind, by effect type, and the final
// table by skill id with the guard test. Ids below 37, above 941 and ids in
// no table get 1 from the last step.
//
// Percentages of the starting score count as 0 when the starting score is 0
// or below (a damaged team record would otherwise divide by zero); the same
// holds for the owner's SP percentage with an SP maximum of 0 or below.
#include "skills/waza_cpu.h"

#include <array>
#include <cstdint>

#include "app/rand.h"
#include "flow/chr_group.h"
#include "flow/para2.h"
#include "flow/rand_deck_b.h"
#include "mahjong/naki.h"
#include "mahjong/ru3_sys.h"
#include "match/team_rec.h"
#include "skills/kouka.h"
#include "skills/kouka_query.h"
#include "skills/schk.h"

namespace {

// ---------------------------------------------------------------------------
// Id tables.

// Target-choice groups (step 2).
enum tgt_group : uint8_t {
    // Zero is what build leaves in the table for an id that no set lists, so such an id gets no
    // target choice and target_step passes it on.
    TG_NONE = 0,
    TG_SELF_HARM,        // 50, 361
    TG_OTHER_128,        // 78, ...
    TG_OTHER_FREE,       // 97, ...
    TG_OWN_NPC,          // 104, ...
    TG_OTHER_WAIT,       // 137, ...
    TG_OTHER_NP20,       // 143, ...
    TG_OTHER_UNCHARMED,  // 144, ...
    TG_DEBUFF_ROLL,      // 172, 173, 379
    TG_OTHER_BUFF,       // 174, ...
    TG_OWN_WAIT,         // 195, ...
    TG_208,
    TG_458,
    TG_315,
    TG_363,
    TG_OTHER_146,        // 389, 452
    TG_OTHER_171,        // 394, ...
    TG_409,
    TG_OWN_GROWING,      // 421, ...
    TG_435,
    TG_436,
    TG_443,
    TG_448,
    TG_OWN_NPC_ON,       // 451, 909
    TG_OWN_147,          // 454, 934
    TG_OWN_MATCH,        // 531, ...
    TG_OTHER_MALE,       // 578, 657
    TG_606,
    TG_660,              // 660, 661
    TG_GUARD_NOW,        // 728, 942
};

// Final verdict rows (step 8).
enum id_row : uint8_t {
    // Also the value of unlisted ids; final_step answers 1 for it through its default case.
    ROW_NONE = 0,
    ROW_NEVER,
    ROW_NO_RITI_NO_DRAW,
    ROW_GAUGE,
    ROW_LOW_SCORE,
    ROW_NO_23,
    ROW_GUARD_82,
    ROW_ROLL_C,
    ROW_ROLL_W,
    ROW_NO_ALLSTOP,
    ROW_127,
    ROW_ROLL_NP,
    ROW_137,
    ROW_OWN_DISCARDED,
    ROW_BEHIND,
    ROW_172,
    ROW_177,
    ROW_188,
    ROW_ROLL_G,
    ROW_GUARD_235,
    ROW_GUARD_83,
    ROW_DORA_OR_RITI,
    ROW_293,
    ROW_372,
    ROW_420,
    ROW_424,
    ROW_451,
    ROW_596,
    ROW_805,
    ROW_806,
    ROW_810,
    ROW_811,
    ROW_813,
    ROW_873,
};

// One table value and the ids that take it. An id must lie from 0 to ID_TABLE - 1, because build
// uses it as an index without a test.
struct id_set {
    uint8_t value;
    std::initializer_list<int> ids;
};

// Size of both lookup tables. Raise it before listing an id of 1024 or more; the tables are
// constexpr, so an index past the end stops the build instead of writing out of bounds.
constexpr int ID_TABLE = 1024;

// Flattens the sets into one byte per id, so a lookup is a single index. If an id stands in two
// sets of the same table, the later set silently wins.
template <size_t N>
constexpr std::array<uint8_t, ID_TABLE> build(const id_set (&sets)[N])
{
    std::array<uint8_t, ID_TABLE> t{};
    for (const id_set& s : sets)
        for (int id : s.ids)
            t[static_cast<size_t>(id)] = s.value;
    return t;
}

// The target table and the row table are independent, and an id may be in both. For example 143
// first needs a target from TG_OTHER_NP20 and, if kind and effect type leave it open, then needs
// an own discard through ROW_OWN_DISCARDED.
constexpr id_set tgt_sets[] = {
    {TG_SELF_HARM, {50, 361}},
    {TG_OTHER_128, {78, 282, 310, 849, 893}},
    {TG_OTHER_FREE, {97, 98, 107, 108, 118, 183, 304, 324, 350, 351, 377, 410, 439, 523, 563, 603, 653, 743}},
    {TG_OWN_NPC, {104, 242, 243, 369, 441, 444, 450, 457, 613, 624, 682, 763, 908, 920, 923, 929}},
    {TG_OTHER_WAIT, {137, 541, 560, 650, 656}},
    {TG_OTHER_NP20, {143, 240, 376, 455, 562, 746}},
    {TG_OTHER_UNCHARMED, {144, 147, 579, 670, 671, 672}},
    {TG_DEBUFF_ROLL, {172, 173, 379}},
    {TG_OTHER_BUFF, {174, 499, 638, 748}},
    {TG_OWN_WAIT, {195, 437, 667, 680}},
    {TG_208, {208}},
    {TG_458, {458}},
    {TG_315, {315, 316}},
    {TG_363, {363}},
    {TG_OTHER_146, {389, 452}},
    {TG_OTHER_171, {394, 413, 601, 858}},
    {TG_409, {409}},
    {TG_OWN_GROWING, {421, 433, 449, 571, 589, 612, 626, 627, 637, 651, 702, 754, 912, 919, 933}},
    {TG_435, {435}},
    {TG_436, {436}},
    {TG_443, {443}},
    {TG_448, {448}},
    {TG_OWN_NPC_ON, {451, 909}},
    {TG_OWN_147, {454, 934}},
    {TG_OWN_MATCH, {531, 910, 914, 922, 925, 927, 931}},
    {TG_OTHER_MALE, {578, 657}},
    {TG_606, {606}},
    {TG_660, {660, 661}},
    {TG_GUARD_NOW, {728, 942}},
};

// A row counts only for a skill that the target, kind and type steps all left open. Listing an id
// here therefore has no effect if its kind already gives a fixed verdict in kind_step.
constexpr id_set row_sets[] = {
    {ROW_NEVER, {37,  47,  57,  67,  76,  84,  93,  102, 111, 123, 133, 142, 152, 160, 170, 181, 193, 203, 213, 239,
                 250, 260, 270, 280, 289, 298, 309, 319, 328, 339, 348, 358, 366, 374, 383, 393, 408, 418, 456, 459,
                 460, 461, 462, 465, 474, 475, 485, 497, 507, 517, 528, 536, 546, 557, 567, 577, 588, 600, 610, 623,
                 634, 646, 655, 666, 679, 691, 700, 712, 723, 732, 742, 752, 762, 775, 828, 829, 886}},
    {ROW_NO_RITI_NO_DRAW,
     {38,  39,  48,  51,  68,  69,  70,  77,  80,  86,  103, 104, 109, 112, 114, 115, 124, 125, 136, 145, 156, 162,
      184, 185, 215, 224, 251, 273, 291, 329, 341, 353, 360, 369, 384, 385, 396, 409, 410, 411, 467, 468, 476, 477,
      488, 508, 509, 511, 519, 529, 538, 558, 580, 582, 592, 647, 658, 694, 701, 714, 716, 725, 736, 745, 776, 835}},
    {ROW_GAUGE, {40, 49, 106, 311, 442}},
    {ROW_LOW_SCORE, {58, 171, 244, 245, 449, 866}},
    {ROW_NO_23, {59,  64,  119, 128, 138, 147, 198, 205, 247, 265, 387, 413, 446, 478, 491, 550, 568, 591, 614,
                 630, 673, 674, 685, 705, 737, 747, 766, 769, 799, 807, 834, 844, 860, 872, 878, 888, 915}},
    {ROW_GUARD_82, {60, 79, 94, 154, 214, 223, 292, 299, 342, 443, 530, 628, 629, 668, 703, 715, 881}},
    {ROW_ROLL_C, {61, 71, 146, 197, 217, 284, 321, 412, 855}},
    {ROW_ROLL_W, {73, 837, 846}},
    {ROW_NO_ALLSTOP, {105, 139, 175, 285, 286, 294, 304, 315, 316, 320, 325, 331, 340, 368, 389, 404,
                      471, 561, 648, 649, 652, 653, 660, 661, 669, 671, 672, 681, 684, 704, 755, 756,
                      757, 791, 797, 808, 814, 819, 826, 831, 838, 847, 857, 867, 883, 884, 887, 892}},
    {ROW_127, {127}},
    {ROW_ROLL_NP, {129, 219, 240, 310, 344, 363, 376, 395, 455, 502, 746, 849, 893}},
    {ROW_137, {137}},
    {ROW_OWN_DISCARDED, {143, 164, 283, 314, 370, 423, 440, 698, 727, 895}},
    {ROW_BEHIND, {155, 243, 367, 430, 432, 489, 905, 913}},
    {ROW_172, {172, 173}},
    {ROW_177, {177, 419, 534, 605, 615, 616, 639, 640}},
    {ROW_188, {188, 302, 362, 405, 683, 697}},
    {ROW_ROLL_G, {206, 271, 764, 767}},
    {ROW_GUARD_235, {241, 252, 261, 359, 635, 636, 924}},
    {ROW_GUARD_83, {272, 378, 379, 386, 421, 435, 500, 537, 590, 778, 787}},
    {ROW_DORA_OR_RITI, {274, 532, 753}},
    {ROW_293, {293}},
    {ROW_372, {372}},
    {ROW_420, {420}},
    {ROW_424, {424, 425}},
    {ROW_451, {451}},
    {ROW_596, {596}},
    {ROW_805, {805}},
    {ROW_806, {806}},
    {ROW_810, {810}},
    {ROW_811, {811}},
    {ROW_813, {813, 836}},
    {ROW_873, {873}},
};

constexpr std::array<uint8_t, ID_TABLE> tgt_table = build(tgt_sets);
constexpr std::array<uint8_t, ID_TABLE> row_table = build(row_sets);

int tgt_group_of(int id) { return id >= 0 && id < ID_TABLE ? tgt_table[static_cast<size_t>(id)] : int{TG_NONE}; }
// Ids below 37 and above 941 take no row.
int row_of(int id) { return id >= 37 && id <= 941 ? row_table[static_cast<size_t>(id)] : int{ROW_NONE}; }

// ---------------------------------------------------------------------------
// Member and seat tests.

bool pc(const btl_member& m) { return m.chr_id == 39 || m.chr_id == 40; }
bool has(btl_member& m, int type) { return kouka_find(m, type) != nullptr; }
// One of the three effects is enough. The target groups use this to pass over a member who already
// carries one of them.
bool stopped_hard(btl_member& m) { return has(m, 143) || has(m, 144) || has(m, 138); }
bool charmed(btl_member& m) { return has(m, 139) || has(m, 140); }
bool male(const btl_member& m) { return chr_male_chk(m.chr_id) != 0; }
bool costed(const waza_rec& w) { return w.cost_type != 0; }
// np_lv is cast to signed so that the comparison with np_lv_max is a signed one. A skill without a
// cost type never counts, whatever its level fields hold.
bool growing(const waza_rec& w) { return costed(w) && static_cast<int32_t>(w.np_lv) < w.np_lv_max; }

// Tests the member's skills up to member_waza_limit and stops at the first hit; a member with a
// limit of 0 has no match.
template <class F>
bool any_skill(const btl_member& m, F f)
{
    const int n = member_waza_limit(m);
    for (int i = 0; i < n; ++i)
        if (f(m.waza[i]))
            return true;
    return false;
}

bool has_wait_skill(const btl_member& m)
{
    return any_skill(m, [](const waza_rec& w) { return w.wait != 0; });
}
bool has_np20(const btl_member& m)
{
    return any_skill(m, [](const waza_rec& w) { return costed(w) && w.np >= 20; });
}
bool has_growing(const btl_member& m) { return any_skill(m, growing); }

// This and the next two helpers accept a null seat, which reads as not in riichi, no discard made
// and a score of 0. The rules below rely on that and pass seats on unchecked.
bool riti(const seat_rec* s) { return s && s->riti; }
bool discarded(const seat_rec* s) { return s && s->turn_cnt != 0; }
int32_t score(const seat_rec* s) { return s ? s->ten : 0; }
// The own score in percent of the starting score; 0 when the starting score
// is 0 or below.
int32_t score_pct(const seat_rec* s)
{
    if (!s || s->ten_start <= 0)
        return 0;
    // The product is formed in 64 bits so that a large score cannot overflow. The division drops
    // the fraction: 12400 of 25000 gives 49, which is still below a limit of 50.
    return static_cast<int32_t>(static_cast<int64_t>(s->ten) * 100 / s->ten_start);
}
// Compares with the own starting score, not with the other seat. From a start of 25000, 23000
// counts as behind and 23100 does not.
bool behind_2000(const seat_rec* s) { return s && s->ten_start - s->ten >= 2000; }
bool dora_hidden() { return ru3_sys_cur && ru3_sys_cur->dora_hide != 0; }

// Gives 0 to 99, so roll() < p holds for p of the 100 values, never for p of 0 or below and always
// for p of 100 or more. Each call takes one value from rand_get, the same source chk_waza uses;
// adding, dropping or reordering a roll changes the later choices for a given seed.
int roll() { return static_cast<int>((rand_get() & 0xFFFF) % 100); }

// Uses counted for this skill id by the team. An id outside the array reads as unused instead of
// indexing past it.
int used(const mjbtlteam& team, int id)
{
    return id >= 0 && id < TEAM_WAZA_IDS ? team.waza_use[id] : 0;
}

// True when the team's holder has an effect of type 10 to 24, 93 to 105 or 232 to 234, both ends
// included. Other members' effects are not looked at.
bool holder_draw_effect(mjbtlteam& team)
{
    btl_member& h = team_holder(team);
    for (int t = 10; t <= 24; ++t)
        if (has(h, t))
            return true;
    for (int t = 93; t <= 105; ++t)
        if (has(h, t))
            return true;
    for (int t = 232; t <= 234; ++t)
        if (has(h, t))
            return true;
    return false;
}

// Adds np over the skills with a cost type, for all members up to the team's limit. A missing team
// sums to 0, so rules that compare two teams need no null test.
int32_t np_sum(const mjbtlteam* team)
{
    if (!team)
        return 0;
    int32_t sum = 0;
    const int n = team_member_limit(*team);
    for (int i = 0; i < n; ++i) {
        const btl_member& m = team->member[i];
        const int wn = member_waza_limit(m);
        for (int k = 0; k < wn; ++k)
            if (costed(m.waza[k]))
                sum += m.waza[k].np;
    }
    return sum;
}

// ---------------------------------------------------------------------------
// Target choice.

struct cand_list {
    // Points into the team's own member array, so the list is valid only as long as the team. Just
    // the first n entries are set. gather adds at most team_member_limit entries, and that limit
    // must not exceed TEAM_MEMBER_SLOTS.
    btl_member* m[TEAM_MEMBER_SLOTS];
    int n = 0;
};

template <class F>
cand_list gather(mjbtlteam* team, F f)
{
    cand_list c;
    // A missing team gives an empty list, so a skill aimed at an absent other team ends in the
    // caller's answer for no candidate.
    if (!team)
        return c;
    const int n = team_member_limit(*team);
    for (int i = 0; i < n; ++i)
        if (f(team->member[i]))
            c.m[c.n++] = &team->member[i];
    return c;
}

// Picks one candidate into cpu_tgt; false when there is none.
bool pick(waza_rec& w, const cand_list& c)
{
    // Leaves before the draw, which keeps the modulus below from being 0 and means that an empty
    // list uses up no random value. A list of one still draws.
    if (c.n == 0)
        return false;
    const int i = static_cast<int>((rand_get() & 0xFFFF) % static_cast<uint32_t>(c.n));
    w.cpu_tgt = member_key_of(*c.m[i]);
    return true;
}

struct ctx {
    waza_rec& w;
    mjbtlteam& own;
    seat_rec* own_seat;
    mjbtlteam* other;
    seat_rec* other_seat;
    btl_member& owner;
};

// Means that a step has not decided and the next one should. It must stay different from each real
// verdict, which is 0 or more.
constexpr int GO_ON = -1;

// With a first and a fallback candidate test: picks from the first list,
// else from the second, else answers `none`.
template <class F, class G>
int pick2(ctx& c, mjbtlteam* team, F first, G second, int none)
{
    // The second list is built only if the first is empty, so its members never compete with the
    // first group and at most one draw is made. A successful pick still answers GO_ON: having a
    // target does not yet make the skill useful.
    if (pick(c.w, gather(team, first)))
        return GO_ON;
    if (pick(c.w, gather(team, second)))
        return GO_ON;
    return none;
}

template <class F>
int pick1(ctx& c, mjbtlteam* team, F first, int none)
{
    return pick(c.w, gather(team, first)) ? GO_ON : none;
}

bool own_235(mjbtlteam& team) { return team_kouka_count(team, 235) > 0; }

// 0 with 235 on the own team, else 1 when the deal-break guards sum below 13:
// the owner's alone, or with `members` those of every own member in play.
int guard_235(ctx& c, bool members = false)
{
    // Effect 235 on the own team settles it before the guards are summed. Without it, a sum of 12
    // gives 1 and a sum of 13 gives 0.
    if (own_235(c.own))
        return 0;
    const int32_t guards = members ? team_kouka_sum_act(c.own, 81) : kouka_sum(c.owner, 81);
    return guards < 13 ? 1 : 0;
}

int target_step(ctx& c)
{
    mjbtlteam* other = c.other;
    mjbtlteam* own = &c.own;
    // The groups differ mostly in the answer for no candidate: 0 drops the skill, while GO_ON lets
    // the later steps judge it without a target.
    switch (tgt_group_of(c.w.waza_id)) {
    case TG_SELF_HARM:
        // The owner becomes the target only while carrying a debuff, and then the use is urgent.
        // Without one the skill goes on with an empty target.
        if (kouka_debuff_count(c.owner) > 0) {
            c.w.cpu_tgt = member_key_of(c.owner);
            return WAZA_CPU_URGENT;
        }
        return GO_ON;
    case TG_OTHER_128:
        return pick1(c, other, [](btl_member& m) { return !pc(m) && has(m, 128); }, 0);
    case TG_OTHER_FREE:
        // Members who are not pc are preferred; a pc member is considered only when no other is
        // free of the three stopping effects.
        return pick2(c, other, [](btl_member& m) { return !pc(m) && !stopped_hard(m); },
                     [](btl_member& m) { return pc(m) && !stopped_hard(m); }, 0);
    case TG_OWN_NPC:
        return pick1(c, own, [](btl_member& m) { return !pc(m); }, 0);
    case TG_OTHER_WAIT:
        return pick1(c, other, [](btl_member& m) { return !pc(m) && has_wait_skill(m); }, 0);
    case TG_OTHER_NP20:
        return pick1(c, other, [](btl_member& m) { return !pc(m) && has_np20(m); }, 0);
    case TG_OTHER_UNCHARMED:
        return pick2(c, other, [](btl_member& m) { return !pc(m) && !charmed(m); },
                     [](btl_member& m) { return pc(m) && !charmed(m); }, 0);
    case TG_DEBUFF_ROLL: {
        const int n = team_member_limit(c.own);
        int t = 0;
        for (int i = 0; i < n; ++i)
            t += kouka_debuff_count(c.own.member[i]);
        // Ends before the division when there is nothing to count or no member. Otherwise the
        // chance is debuffs per member in percent: one debuff among four members gives 25, four or
        // more give 100. A failed roll is no rejection, because 172 and 173 get another test in
        // ROW_172 and 379 one in ROW_GUARD_83.
        if (t == 0 || n == 0)
            return GO_ON;
        return roll() < t * 100 / n ? WAZA_CPU_URGENT : GO_ON;
    }
    case TG_OTHER_BUFF:
        // With no buffed member on the other team, the skill is dropped if the other seat is in
        // riichi; otherwise it goes on without a target.
        return pick1(c, other, [](btl_member& m) { return kouka_buff_count(m) > 0; },
                     riti(c.other_seat) ? 0 : GO_ON);
    case TG_OWN_WAIT:
        return pick1(c, own, [](btl_member& m) { return !pc(m) && has_wait_skill(m); }, 0);
    case TG_208:
        return pick1(c, other, [](btl_member& m) { return !pc(m) && !has(m, 142); }, GO_ON);
    case TG_458:
        return pick1(c, own, [](btl_member& m) { return !pc(m) && !has(m, 127) && has_growing(m); }, 0);
    case TG_315:
        // The two tests are not alike. A member who is not pc is passed over only with both 141
        // and 142, but a pc member already with 141 alone.
        return pick2(c, other,
                     [](btl_member& m) { return !pc(m) && !(has(m, 141) && has(m, 142)) && !stopped_hard(m); },
                     [](btl_member& m) { return pc(m) && !has(m, 141) && !stopped_hard(m); }, 0);
    case TG_363:
        return pick1(c, other, [](btl_member& m) { return !pc(m) && male(m) && has_np20(m); }, 0);
    case TG_OTHER_146:
        return pick1(c, other, [](btl_member& m) { return has(m, 146); }, GO_ON);
    case TG_OTHER_171:
        return pick1(c, other, [](btl_member& m) { return has(m, 171); }, GO_ON);
    case TG_409:
        return pick2(c, own, [](btl_member& m) { return kouka_debuff_count(m) > 0; },
                     [](btl_member& m) { return has(m, 147); }, GO_ON);
    case TG_OWN_GROWING:
        return pick1(c, own, [](btl_member& m) { return !pc(m) && has_growing(m); }, 0);
    case TG_435:
        return pick1(c, own, [](btl_member& m) { return has(m, 83); }, 0);
    case TG_436: {
        // The list is only tested for being empty. No member is picked, so cpu_tgt stays empty and
        // no random value is used.
        const cand_list l = gather(own, [](btl_member& m) { return kouka_debuff_count(m) > 0; });
        return l.n > 0 ? WAZA_CPU_URGENT : 0;
    }
    case TG_443:
        return pick1(c, own, [](btl_member& m) { return has(m, 82); }, 0);
    case TG_448:
        return pick1(c, own, [](btl_member& m) { return !pc(m) && !has(m, 145); }, 0);
    case TG_OWN_NPC_ON:
        return pick1(c, own, [](btl_member& m) { return !pc(m); }, GO_ON);
    case TG_OWN_147:
        return pick1(c, own, [](btl_member& m) { return has(m, 147); }, 0);
    case TG_OWN_MATCH: {
        // The id is copied out so that the lambda can choose the effects that suit this skill. If
        // nobody has a matching effect, the fallback takes a member with a skill that can still
        // grow; 910 therefore always uses the fallback.
        const int id = c.w.waza_id;
        auto match = [id](btl_member& m) {
            if (pc(m))
                return false;
            switch (id) {
            case 531: return kouka_debuff_count(m) > 0;
            case 914:
            case 927: return has(m, 3) || has(m, 128);
            case 922: return has(m, 135) || has(m, 136) || has(m, 137);
            case 925: return has(m, 138) || has(m, 139) || has(m, 143) || has(m, 141) || has(m, 142);
            case 931: return has(m, 139) || has(m, 140) || has(m, 228);
            default: return false;  // 910 matches nobody
            }
        };
        return pick2(c, own, match, [](btl_member& m) { return !pc(m) && has_growing(m); }, 0);
    }
    case TG_OTHER_MALE:
        return pick1(c, other, [](btl_member& m) { return !pc(m) && male(m) && !charmed(m); }, 0);
    case TG_606:
        return pick2(c, other, [](btl_member& m) { return !pc(m) && !has(m, 141) && !stopped_hard(m); },
                     [](btl_member& m) { return pc(m) && !has(m, 141); }, 0);
    case TG_660:
        return pick2(c, other, [](btl_member& m) { return !pc(m) && male(m) && !charmed(m); },
                     [](btl_member& m) { return !pc(m); }, GO_ON);
    case TG_GUARD_NOW:
        // This group never answers GO_ON, so 728 and 942 are settled here and neither their kind
        // nor their effect type is looked at.
        if (riti(c.other_seat))
            return 1;
        return guard_235(c);
    default: return GO_ON;
    }
}

// ---------------------------------------------------------------------------
// Verdicts by kind and by effect type.

int kind_step(ctx& c)
{
    // Read once because many kinds limit themselves by how often the team has used this id. An
    // answer of 0 or 1 here is final and keeps the skill away from the effect-type step and the id
    // rows.
    const int u = used(c.own, c.w.waza_id);
    const bool own_riti = riti(c.own_seat);
    switch (c.w.kind) {
    case 4: case 7: case 8: case 9: case 10: case 16: case 17: case 23: return 1;
    case 5:
        switch (c.w.kouka_type) {
        case 39: return 0;
        case 42:
        // Three uses, or five while the own seat is in riichi: a count of 3 gives 1 in riichi and
        // 0 otherwise.
        case 158: return u < (own_riti ? 5 : 3) ? 1 : 0;
        case 43: return u < 2 ? 1 : 0;
        case 78: return u == 0 && !own_riti ? 1 : 0;
        case 80: return own_riti ? 0 : 1;
        // Useful only while the own seat is in riichi and the other is not.
        case 81:
            if (riti(c.other_seat))
                return 0;
            return own_riti ? 1 : 0;
        case 88: {
            const seat_rec* o = c.other_seat;
            if (!o)
                return 0;
            int occupied = 0;
            for (int i = 0; i < 14; ++i)
                occupied += o->hai[i] != 0;
            const int marked = o->mark_cnt < 0 ? 0 : o->mark_cnt;
            // Accepts while fewer than 40 percent of the occupied slots are marked, written as a
            // product to avoid a division. With 13 occupied slots, 5 marks pass (500 < 520) and 6
            // do not (600). An empty hand gives 0 < 0 and is rejected.
            return marked * 100 < occupied * 40 ? 1 : 0;
        }
        // Other effect types of kind 5 are left to type_step, which looks at the effect type
        // whatever the kind.
        default: return GO_ON;
        }
    case 11: return u != 0 ? 0 : own_riti ? 0 : 1;
    case 12:
    case 14: return u < 3 ? 1 : 0;
    case 13: return 0;
    case 15: return u == 0 ? 1 : 0;
    case 18:
        if (own_riti)
            return 0;
        // The riichi test above comes first because a seat already in riichi has no use for this
        // kind; a missing own seat is rejected before ritichk can be called on it.
        return c.own_seat && ritichk(c.own_seat) ? 1 : 0;
    case 19: {
        if (u != 0)
            return 0;
        const int id = c.w.waza_id;
        // An id outside the array counts as not sealed, in the same way that used() counts it as
        // unused.
        const int32_t seal = id >= 0 && id < TEAM_WAZA_IDS ? c.own.waza_seal[id] : 0;
        return seal == 0 ? 1 : 0;
    }
    case 21:
        if (own_riti)
            return 0;
        // Below 50 the skill may be used again and again; from 50 on only its first use is
        // accepted.
        if (c.own.jk_bonus[1] < 50)
            return 1;
        return u == 0 ? 1 : 0;
    case 22:
        // In own riichi with a dora_cnt below 5, repeated use is allowed. In any other state, also
        // without a current system, one use is the limit.
        if (own_riti && ru3_sys_cur && ru3_sys_cur->dora_cnt < 5)
            return 1;
        return u == 0 ? 1 : 0;
    default: return GO_ON;
    }
}

int type_step(ctx& c)
{
    switch (c.w.kouka_type) {
    case 44: {
        if (used(c.own, c.w.waza_id) != 0)
            return 0;
        // Whole percent with the fraction dropped: 149 of 300 gives 49 and passes, 150 gives 50
        // and fails. A maximum of 0 or below reads as 0 percent and so passes.
        const int32_t pct = c.owner.sp_max > 0 ? c.owner.sp_val * 100 / c.owner.sp_max : 0;
        return pct < 50 ? 1 : 0;
    }
    case 99:
        // Open only until the first discard of either seat.
        if (discarded(c.other_seat))
            return 0;
        return discarded(c.own_seat) ? 0 : 1;
    case 105:
    case 106: return 1;
    default: return GO_ON;
    }
}

// ---------------------------------------------------------------------------
// The final verdict by skill id.

// Guard test with type t.
int guard_test(ctx& c, int t)
{
    // An effect of type t already on the owner makes a second one pointless. After that, riichi of
    // the other seat is reason enough at any score, and only then does the own score count.
    if (has(c.owner, t))
        return 0;
    if (riti(c.other_seat))
        return 1;
    const int32_t p = score_pct(c.own_seat);
    if (p >= 50)
        return 0;
    // The lower the score, the higher the limit the draw must stay under: 26 at 49 percent, 40 at
    // 20 percent, 50 at 0. A negative percentage raises it further, so -20 gives 60. This draw
    // comes from rand_deck_b_get, not from roll().
    if (rand_deck_b_get() >= 50 - p / 2)
        return 0;
    return 1;
}

// 420's first test: with the other seat not in riichi and a discard made this
// hand, false unless a roll is below `pct`.
bool early_roll_ok(ctx& c, int pct)
{
    // The roll is made only in this one case. When the answer is true without it, no random value
    // is used.
    if (!riti(c.other_seat) && (discarded(c.own_seat) || discarded(c.other_seat)))
        return roll() < pct;
    return true;
}

// The counts come from waza_cpu_score: d is the debuffs on the whole own team, g the costed skills
// of that team whose level differs from the maximum, w the owner's skills with a wait, and cw the
// owner's own part of g.
int final_step(ctx& c, int d, int g, int w, int cw)
{
    const seat_rec* own = c.own_seat;
    const seat_rec* oth = c.other_seat;
    const bool own_riti = riti(own);
    const int32_t s = score(own);
    switch (row_of(c.w.waza_id)) {
    case ROW_NEVER: return 0;
    case ROW_NO_RITI_NO_DRAW: return own_riti || holder_draw_effect(c.own) ? 0 : 1;
    case ROW_GAUGE: return c.own.gauge < 99 ? 1 : 0;
    // Under 1000 points and with no debuff on the team, the verdict is urgent, which lets gate_of
    // ignore the team's pause. A missing own seat has score 0 and falls under the same rule.
    case ROW_LOW_SCORE: return d > 0 || s >= 1000 ? 1 : WAZA_CPU_URGENT;
    case ROW_NO_23: return has(team_holder(c.own), 23) ? 0 : 1;
    case ROW_GUARD_82: return guard_test(c, 82);
    // In effect a yes or no: one such skill already gives a limit of 100, which each roll stays
    // under, and none gives 0. The roll is drawn either way.
    case ROW_ROLL_C: return roll() < cw * 100 ? 1 : 0;
    // Grows with the square of the count: 1 skill gives 10 percent, 2 give 40, 3 give 90, and 4 or
    // more are certain.
    case ROW_ROLL_W: return roll() < w * w * 10 ? 1 : 0;
    case ROW_NO_ALLSTOP: return c.other && allstop_chk(*c.other) ? 0 : 1;
    case ROW_127: return own_riti ? 0 : riti(oth) ? 1 : 0;
    // A tenth of the other team's np sum is the chance in percent, so a sum of 250 gives 25 and
    // 1000 or more is certain.
    case ROW_ROLL_NP: return roll() < np_sum(c.other) / 10 ? 1 : 0;
    case ROW_137: {
        const cand_list l = gather(c.other, [](btl_member& m) { return has_wait_skill(m); });
        return l.n > 0 ? 1 : 0;
    }
    case ROW_OWN_DISCARDED: return discarded(own) ? 1 : 0;
    case ROW_BEHIND:
        // Being 2000 behind is asked first and gives only the plain 1. The urgent verdict is left
        // for a small start: 900 left of 25000 gives 1, 900 left of 2500 gives 100 if the team has
        // no debuff.
        if (behind_2000(own))
            return 1;
        return d > 0 || s >= 1000 ? 0 : WAZA_CPU_URGENT;
    case ROW_172:
        if (dora_hidden() || behind_2000(own))
            return 1;
        // Each debuff on the own team adds 30 percent, so four make it certain and none makes it
        // impossible.
        return roll() < d * 30 ? 1 : 0;
    case ROW_177:
        if (!early_roll_ok(c, 15))
            return 0;
        return guard_235(c, true);
    case ROW_188:
        if (c.other && allstop_chk(*c.other))
            return 0;
        return riti(oth) ? 1 : 0;
    // One skill off its maximum level gives 66 percent, two or more make it certain.
    case ROW_ROLL_G: return roll() < g * 66 ? 1 : 0;
    case ROW_GUARD_235: return guard_235(c);
    case ROW_GUARD_83: return guard_test(c, 83);
    case ROW_DORA_OR_RITI: return dora_hidden() || own_riti ? 1 : 0;
    case ROW_293: return c.other && c.other->gauge >= 30 ? 1 : 0;
    case ROW_372: {
        int32_t t = np_sum(c.other) - np_sum(&c.own);
        // A lead of the own team is cut to 0, which makes the roll below fail. Otherwise each 20
        // points of difference give one percent: 400 more on the other side gives 20. A failed
        // roll still leaves the test for 44 on the other team's holder.
        if (t < 0)
            t = 0;
        if (roll() < t / 20)
            return 1;
        return c.other && has(team_holder(*c.other), 44) ? 1 : 0;
    }
    case ROW_420:
        if (!early_roll_ok(c, 10))
            return 0;
        return has(team_holder(c.own), 44) ? 0 : 1;
    case ROW_424:
        // Free while the other seat is in riichi or before anyone has discarded; afterwards a 15
        // percent roll decides.
        if (riti(oth) || (!discarded(own) && !discarded(oth)))
            return 1;
        return roll() < 15 ? 1 : 0;
    case ROW_451: return dora_hidden() ? 1 : 0;
    case ROW_596: {
        const int32_t o = score(oth);
        // With 10000 own points, 9000 on the other side gives 0 and 15000 gives 1. From 20000 on,
        // the own score must also be under half of its start: 40 percent gives 1, 50 gives 0. The
        // last comparison matters when doubling does not raise the own score, as with both scores
        // at 0, which gives 0.
        if (o < s)
            return 0;
        if (o < 2 * s)
            return 1;
        if (score_pct(own) >= 50)
            return 0;
        return o > s ? 1 : 0;
    }
    case ROW_805: return team_kouka_count(c.own, 210) == 0 ? 1 : 0;
    case ROW_806: return team_kouka_count(c.own, 211) == 0 ? 1 : 0;
    case ROW_810:
        // Needs 210 on the own team already, and then an own score of at most 50 percent of the
        // start.
        if (team_kouka_count(c.own, 210) == 0)
            return 0;
        return score_pct(own) < 51 ? 1 : 0;
    case ROW_811:
        // Needs 211 without 210 on the own team. Up to 32000 points on the other side that is
        // enough; above it, the own score must be at most 40 percent of the start.
        if (team_kouka_count(c.own, 210) != 0 || team_kouka_count(c.own, 211) == 0)
            return 0;
        if (score(oth) < 32001)
            return 1;
        return score_pct(own) < 41 ? 1 : 0;
    case ROW_813: {
        if (!early_roll_ok(c, 10))
            return 0;
        btl_member& h = team_holder(c.own);
        if (has(h, 44))
            return 0;
        return has(h, 40) ? 0 : 1;
    }
    case ROW_873: return score(oth) > s ? 1 : 0;
    default: return 1;
    }
}

}  // namespace

// Runs the steps in a fixed order and returns the first real verdict. A target may remain in
// w.cpu_tgt even when a later step rejects the skill, so the target means something only together
// with a nonzero verdict; chk_waza clears it before each call.
int waza_cpu_score(waza_rec& w, mjbtlteam& own, seat_rec* own_seat, mjbtlteam* other, seat_rec* other_seat)
{
    // A skill whose owner is not in the team can never be used by it.
    btl_member* owner = waza_owner_get(waza_key_of(w), own);
    if (!owner)
        return 0;
    // The kind is read from the parameter table here, while kind_step goes by the kind in the
    // skill record.
    if (para2_waza_get(w.waza_id).kind == 1)
        return 0;
    ctx c{w, own, own_seat, other, other_seat, *owner};

    int v = target_step(c);
    if (v != GO_ON)
        return v;
    switch (w.waza_id) {
    case 823: case 825: case 828: case 829: case 830: w.cpu_tgt = {}; break;
    default: break;
    }
    v = kind_step(c);
    if (v != GO_ON)
        return v;
    v = type_step(c);
    if (v != GO_ON)
        return v;
    // Stands after the kind and type steps, so it applies only to a 388 that they left open.
    if (w.waza_id == 388 && ru3_sys_cur && ru3_sys_cur->rule_cnt >= 3)
        return 0;

    // Gathered only now because just the final rows need them. Counting draws no random value, so
    // its place does not affect the replay of a seed.
    int d = 0, g = 0;
    const int n = team_member_limit(own);
    for (int i = 0; i < n; ++i) {
        const btl_member& m = own.member[i];
        d += kouka_debuff_count(m);
        const int wn = member_waza_limit(m);
        for (int k = 0; k < wn; ++k)
            if (costed(m.waza[k]) && static_cast<int32_t>(m.waza[k].np_lv) != m.waza[k].np_lv_max)
                ++g;
    }
    int wc = 0, cc = 0;
    const int on = member_waza_limit(*owner);
    for (int k = 0; k < on; ++k) {
        const waza_rec& s = owner->waza[k];
        wc += s.wait != 0;
        cc += costed(s) && static_cast<int32_t>(s.np_lv) != s.np_lv_max;
    }
    return final_step(c, d, g, wc, cc);
}
