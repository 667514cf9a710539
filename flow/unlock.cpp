// Unlocks after a won match: the opponent map, the progress marks of the
// two content sets and the wars campaign.
#include "flow/unlock.h"

#include <cstddef>

#include "flow/roster.h"
#include "flow/save.h"
#include "platform/log.h"

// Turns recorded wins into unlocks. The checks count beaten opponents afresh from the save record
// each time, so a win must be recorded before they are called. Each set is described by a
// set_marks row, which lets win_unlock and sp_unlock serve both sets with the same code. The two
// maps share one link table, so a node number means the same position in either; node 0 is a
// filler without links.
const int teki_map_a[TEKI_MAP_NODES] = {0,  38, 3,  34, 28, 16, 37, 14, 32, 7,  20, 6,  12,
                                        13, 22, 24, 31, 11, 5,  4,  21, 30, 10, 23, 17, 25,
                                        33, 2,  19, 27, 15, 8,  1,  35, 29, 26, 18, 9};
const int teki_map_b[TEKI_MAP_NODES] = {0,   213, 182, 206, 188, 200, 189, 212, 195, 198, 196, 193, 184,
                                        180, 205, 187, 215, 186, 204, 214, 181, 201, 190, 199, 216, 210,
                                        197, 209, 202, 218, 219, 185, 194, 203, 183, 191, 217, 211};
// Neighbours by node number, ended by -1; the end mark is needed because unused places hold 0,
// which would read as a node. Links run both ways, so a new one must be entered in both rows.
// Nodes 1 to 6 are the outer ring and 37 the centre.
const int teki_map_link[TEKI_MAP_NODES][TEKI_MAP_LINKS] = {
    {-1},
    {7, 8, -1},
    {9, 10, -1},
    {11, 12, -1},
    {13, 14, -1},
    {15, 16, -1},
    {17, 18, -1},
    {1, 19, 8, 30, -1},
    {1, 19, 7, 20, -1},
    {2, 21, 10, 20, -1},
    {2, 21, 9, 22, -1},
    {3, 23, 12, 22, -1},
    {3, 23, 11, 24, -1},
    {4, 25, 14, 24, -1},
    {4, 25, 13, 26, -1},
    {5, 27, 16, 26, -1},
    {5, 27, 15, 28, -1},
    {6, 29, 18, 28, -1},
    {6, 29, 17, 30, -1},
    {7, 8, 20, 31, 36, 30, -1},
    {8, 19, 31, 21, 9, -1},
    {9, 10, 22, 32, 31, 20, -1},
    {10, 21, 32, 23, 11, -1},
    {11, 12, 24, 33, 32, 22, -1},
    {12, 23, 33, 25, 13, -1},
    {13, 14, 26, 34, 33, 24, -1},
    {14, 25, 34, 27, 15, -1},
    {15, 16, 28, 35, 34, 26, -1},
    {16, 27, 35, 29, 17, -1},
    {17, 18, 30, 36, 35, 28, -1},
    {18, 29, 36, 19, 7, -1},
    {19, 20, 21, 32, 36, 37, -1},
    {21, 22, 23, 33, 31, 37, -1},
    {23, 24, 25, 34, 32, 37, -1},
    {25, 26, 27, 35, 33, 37, -1},
    {27, 28, 29, 36, 34, 37, -1},
    {29, 30, 19, 31, 35, 37, -1},
    {31, 32, 33, 34, 35, 36, -1},
};

namespace {

constexpr int WARS_CLEAR_CAP = 99;
constexpr uint32_t WARS_CLEAR_SLOTS = 7;

// The marks each content set raises (save byte 688 + k).
struct set_marks {
    const int* map;
    int all_beaten[2];  // with every map opponent beaten
    int all_beaten_d1;  // with every map opponent beaten at difficulty index 1
    int sp_first, sp_boss, sp_second;  // special opponents: 80, 93, 94 for set A
    uint32_t gameflag::*sp14;
    uint32_t gameflag::*expert;
    int ending;
    int second_half;
};
const set_marks marks_a = {teki_map_a, {PROG_MAP_A, PROG_SP_A}, PROG_BONUS_A1, 80, 93, 94,
                           &gameflag::sp14_a, &gameflag::expert_a, PROG_ENDING1, PROG_BONUS_A2};
const set_marks marks_b = {teki_map_b, {PROG_MAP_B, PROG_SP_B}, PROG_BONUS_B1, 129, 142, 143,
                           &gameflag::sp14_b, &gameflag::expert_b, PROG_ENDING2, PROG_BONUS_B2};

// Raises a mark from 0 only, so a mark that has since moved to another value is not set back to 1.
void mark_raise(int k)
{
    if (save_rec->prog_flag[k] == 0)
        save_rec->prog_flag[k] = 1;
}

void win_unlock(const set_marks& s, int id)
{
    if (!save_rec)
        return;
    int cast[CHR_REC_COUNT];
    const bool cast_any = chr_list_get(cast) > 0;
    // b counts opponents beaten at all, d1 those beaten at difficulty index 1. Without a cast d1
    // stays 0 and its mark cannot be raised.
    int b = 0, d1 = 0;
    for (int node = 1; node < TEKI_MAP_NODES; ++node) {
        const int opp = s.map[node];
        b += teki_beaten_chk(opp);
        if (cast_any)
            d1 += teki_beaten_at(opp, 1);
    }
    if (b >= 4)
        mark_raise(PROG_P4);
    if (b >= 7)
        mark_raise(PROG_WARS);
    if (b >= TEKI_MAP_NODES - 1) {
        mark_raise(s.all_beaten[0]);
        mark_raise(s.all_beaten[1]);
    }
    if (d1 >= TEKI_MAP_NODES - 1)
        mark_raise(s.all_beaten_d1);

    // The marks above depend on totals alone; the links need the beaten opponent's node. An id
    // that is not on the map opens nothing, nor does 0, which finds the filler node.
    int node = -1;
    for (int n = 0; n < TEKI_MAP_NODES; ++n)
        if (s.map[n] == id)
            node = n;
    if (node < 0)
        return;
    const int lead = save_rec->lead;
    // Beating 38, node 1 of set A, opens nodes 7 and 8, which are 14 and 32. In set B the same
    // step leads from 213 to 212 and 195.
    for (int i = 0; i < TEKI_MAP_LINKS && teki_map_link[node][i] >= 0; ++i)
        teki_entry_set(lead, s.map[teki_map_link[node][i]]);
}

// Both ends are included; a negative d accepts a win at any difficulty.
bool all_beaten(int first, int last, int d)
{
    for (int id = first; id <= last; ++id)
        if (!(d < 0 ? teki_beaten_chk(id) : teki_beaten_at(id, d)))
            return false;
    return true;
}

// For set A, beating 80 to 92 sets sp14, and 93 on top of them sets expert and the ending mark.
// Both can happen in one call, since sp14 is read again after it is set.
void sp_unlock(const set_marks& s)
{
    if (!save_rec)
        return;
    uint32_t& sp14 = save_rec->*s.sp14;
    uint32_t& expert = save_rec->*s.expert;
    if (sp14 == 0 && all_beaten(s.sp_first, s.sp_boss - 1, -1))
        sp14 = 1;
    if (expert == 0 && sp14 != 0 && all_beaten(s.sp_first, s.sp_boss, -1)) {
        expert = 1;
        mark_raise(s.ending);
    }
    int cast[CHR_REC_COUNT];
    // Fourteen opponents, 94 to 107 for set A, each beaten at difficulty index 1. This does not
    // depend on sp14 or expert.
    if (chr_list_get(cast) > 0 && all_beaten(s.sp_second, s.sp_second + 13, 1))
        mark_raise(s.second_half);
}

}  // namespace

int teki_beaten_chk(int id)
{
    // The v2 counters are asked first. Ids from GAMEFLAG_TEKI_BASE up stop there, while lower ids
    // may still count through the old counters.
    if (save_v2_on() && teki_win_count_v2(-1, id, -1))
        return 1;
    if (save_v2_on() && id >= GAMEFLAG_TEKI_BASE)
        return 0;
    return teki_win_count(-1, id, -1) ? 1 : 0;
}

// Reads the beaten flags, not the win counters. With v2 on, a flag in either area is enough; an id
// or difficulty out of range gives 0.
int teki_beaten_at(int id, int d)
{
    if (!save_rec || d < 0 || d >= CHR_DIFFS)
        return 0;
    if (save_v2_on() && id >= 0 && id < GAMEFLAG_TEKI_V2 && save_v2->beaten[id][d])
        return 1;
    return id >= 0 && id < GAMEFLAG_TEKI_BASE && save_rec->beaten[id][d] ? 1 : 0;
}

void win_unlock_chk_a(int id)
{
    if (id >= GAMEFLAG_TEKI_BASE) {
        win_unlock_chk_b(id);
        return;
    }
    win_unlock(marks_a, id);
}

void win_unlock_chk_b(int id) { win_unlock(marks_b, id); }

void sp_unlock_chk_a(int id)
{
    if (id >= GAMEFLAG_TEKI_BASE) {
        sp_unlock_chk_b();
        return;
    }
    sp_unlock(marks_a);
}

void sp_unlock_chk_b() { sp_unlock(marks_b); }

void wars_win_set(int id)
{
    if (!save_rec)
        return;
    int pos = -1;
    for (int i = 0; i < WARS_TEKI_USED; ++i)
        if (save_rec->wars_teki[i] == id)
            pos = i;
    if (pos >= 0)
        save_rec->wars_beaten[pos] = 1;
    int m = 0;
    for (int i = 0; i < WARS_TEKI_USED; ++i)
        m += save_rec->wars_beaten[i] ? 1 : 0;
    // One short of the full list opens the last stage; the clear below needs every entry beaten.
    if (m == WARS_TEKI_USED - 1)
        save_rec->wars_open = 1;
    if (m != WARS_TEKI_USED)
        return;
    save_rec->wars_cleared = 1;
    chr_rec* rec = chr_rec_get(save_rec->wars_chr);
    const uint32_t d = save_rec->wars_diff;
    if (!rec)
        return;
    // The clear counts by difficulty run on into the words after them, up to
    // the count before the latest clear.
    static_assert(offsetof(chr_rec, clear_aux) == offsetof(chr_rec, clear_cnt) + 16);
    // Slots 0 to 3 are clear_cnt and 4 to 6 fall on clear_aux[0] to [2], so difficulty 5 counts in
    // clear_aux[1]. A slot 7 would be clear_aux[3], which holds the earlier count.
    if (d >= WARS_CLEAR_SLOTS) {
        LogTxtPrintf("wars_win_set: wars difficulty %u has no clear count\n", d);
        return;
    }
    int32_t* counts = rec->clear_cnt;
    // Stored before the increment: a third clear leaves 2 here and 3 in the counter. At 99 the
    // counter stops and both read 99.
    rec->clear_aux[3] = counts[d];
    if (counts[d] < WARS_CLEAR_CAP)
        ++counts[d];
    if (rec->grade_b == 0)
        rec->grade_b = 1;
}
