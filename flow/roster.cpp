// Rosters, opponent entries, companions and per-opponent counters.
#include "flow/roster.h"

#include <algorithm>
#include <cstring>

#include "app/sys_file.h"
#include "flow/content.h"
#include "flow/save.h"
#include "platform/log.h"

// Answers which characters are in play, owned, met or beaten, by walking fixed id lists and
// filtering them with flags in the save. State sits in two parallel areas, base and v2, and
// functions serving both ask save_v2_on() which one to use. The id lists end at -1; list builders
// fill a caller's array whose size they cannot check and return the count. An opponent's mark goes
// from 0 to 1 when met, 2 when read and 10 when chosen, held both in the save and in each
// character's record. The pair table ties together the two ids of a character present in both
// sets.
const int cast_a_list[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 37, 38, -1};
const int cast_b_list[] = {180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 193, 194, 195, 196,
197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 209, 210, 211, 212, 214, 215, 216, 217, 218, 219, 213, -1};
// 74 ids, the longest cast list: 37 of set A, then 37 of set B in an order of their own. Both ids
// of a pair can appear, such as 7 and 184.
const int cast_ab_list[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 37, 38, 213, 182, 206, 188, 200, 189, 212, 195, 198, 196,
193, 184, 180, 205, 187, 215, 186, 204, 214, 181, 201, 190, 199, 216, 210, 197, 209, 202, 218, 219, 185, 194,
203, 183, 191, 217, 211, -1};
const int roster_a_list[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 38, 37, 36, -1};
// Differs from the list above only in the place of 19, which follows 8 here.
const int roster_a2_list[] = {1, 2, 3, 4, 5, 6, 7, 8, 19, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21, 22,
23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 38, 37, 36, -1};
// Holds 12 where its partner 192 would stand, so 192 is not on this roster.
const int roster_b_list[] = {180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 12, 193, 194, 195,
196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 214, 215, 216, 217, 218,
219, 213, -1};
// Leaves out the second-set id of the table's pairs except 214, which follows its partner 34;
// chr_rate_get skips it for that reason.
const int roster_ab_list[] = {1, 2, 3, 4, 180, 181, 182, 183, 5, 6, 7, 8, 185, 186, 187, 9, 10, 11, 12, 189,
190, 191, 13, 14, 15, 16, 17, 18, 19, 195, 196, 20, 21, 22, 23, 199, 200, 201, 202, 24, 25, 26, 27, 204, 205,
206, 207, 208, 28, 29, 30, 31, 32, 33, 210, 211, 212, 34, 214, 35, 215, 37, 36, 216, 217, 218, 219, 38, 213,
-1};
const int roster_none_list[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, -1};
// Each first-set id of a pair comes before its partner, so v2_walk places a pair where its
// first-set id stands.
const int roster_v2_list[] = {1, 2, 3, 4, 180, 181, 182, 183, 5, 6, 7, 8, 184, 185, 186, 187, 9, 10, 11, 12,
192, 188, 189, 190, 191, 13, 193, 14, 15, 16, 17, 18, 194, 19, 195, 196, 20, 21, 22, 198, 23, 197, 199, 200,
201, 202, 24, 25, 26, 203, 27, 204, 205, 206, 207, 208, 28, 29, 30, 209, 31, 32, 33, 210, 211, 212, 34, 214,
215, 35, 37, 36, 216, 217, 218, 219, 38, 213, -1};
namespace {

constexpr int HERO = 40;
constexpr int HERO_B = 39;
// The last mark: teki_new_chk no longer reports an opponent as new to a character whose record
// holds it.
constexpr int STATE_CHOSEN = 10;
// This cap and the next bound the match counters that teki_play_add raises, in the base and the v2
// records.
constexpr uint32_t BASE_WIN_CAP = 999999;
constexpr int V2_WIN_CAP = 9999;

// First-set id, then second-set id. 38 and 213 are not here; only chr_pair_id2 joins them, so
// v2_walk can list both.
const int pair_tbl[][2] = {{7, 184}, {9, 188}, {12, 192}, {13, 193}, {18, 194},
                           {22, 198}, {23, 197}, {26, 203}, {30, 209}, {34, 214}};

// Guards each index into the base arrays. Callers test it last, after their null checks, so the
// log line appears only when the record exists.
bool base_id(int id, const char* what)
{
    if (id >= 0 && id < GAMEFLAG_TEKI_BASE)
        return true;
    LogTxtPrintf("%s: id %d has no place in the base area\n", what, id);
    return false;
}

bool v2_id(int id, const char* what)
{
    if (id >= 0 && id < GAMEFLAG_TEKI_V2)
        return true;
    LogTxtPrintf("%s: id %d has no place in the v2 area\n", what, id);
    return false;
}

// Appends from index n and returns the new count. The closing -1 is not copied, so a caller that
// wants a terminator adds its own.
int copy_list(const int* list, int* out, int n = 0)
{
    for (; *list >= 0; ++list)
        out[n++] = *list;
    return n;
}

// Both ends are included: 80 to 93 appends 14 ids.
int copy_range(int first, int last, int* out, int n)
{
    for (int id = first; id <= last; ++id)
        out[n++] = id;
    return n;
}

// Set A's list also answers when no save is loaded or neither content flag is set.
const int* cast_list()
{
    if (!save_rec)
        return cast_a_list;
    if (save_rec->content_a && save_rec->content_b)
        return cast_ab_list;
    if (save_rec->content_b)
        return cast_b_list;
    return cast_a_list;  // both copies of set A's list hold the same ids
}

const int* roster_order_a() { return sys_file.waza_old == 0 ? roster_a2_list : roster_a_list; }

// Joined or released either one counts as owned. It reads save_rec directly, so callers check that
// pointer first.
bool owned_base(int id)
{
    return id >= 0 && id < GAMEFLAG_TEKI_BASE && (save_rec->nakama_join[id] || save_rec->released[id]);
}

bool owned_v2(int id)
{
    return id >= 0 && id < GAMEFLAG_TEKI_V2 && (save_v2->nakama_join[id] || save_v2->released[id]);
}

bool joined_v2(int id) { return id >= 0 && id < GAMEFLAG_TEKI_V2 && save_v2->nakama_join[id]; }

// The v2 walk: the v2 roster order, ids the content rejects skipped, a pair
// shown once as its first-set id when either form qualifies.
int v2_walk(int* out, int n, bool (*qualifies)(int))
{
    int listed[GAMEFLAG_TEKI_V2] = {};
    for (const int* p = roster_v2_list; *p >= 0; ++p) {
        const int id = *p;
        // A paired id passes here whichever set is present, because chr_avail_chk accepts every
        // pair.
        if (!chr_avail_chk(id))
            continue;
        const int pair = chr_pair_id(id);
        // Both ids of a pair lead to the first-set one: 184 gives 7, and 7 gives 7 because
        // chr_base_id answers 0 for it.
        const int shown = chr_base_id(id) ? chr_base_id(id) : id;
        if (listed[shown])
            continue;
        // With only 184 owned, the walk reaches 7 first, finds its partner qualifies and lists 7;
        // at 184 the mark on 7 stops a second entry.
        if (qualifies(id) || (pair && qualifies(pair))) {
            listed[shown] = 1;
            out[n++] = shown;
        }
    }
    return n;
}

// Gives a pointer so that teki_new_clear can write through it; null means the id has no place in
// the active area.
uint32_t* global_state(int id)
{
    if (save_v2_on())
        return v2_id(id, "opponent state") ? &save_v2->teki_state[id] : nullptr;
    return base_id(id, "opponent state") ? &save_rec->teki_state[id] : nullptr;
}

}  // namespace

// Works in both directions, 7 to 184 and 184 to 7. No pair uses id 0, so 0 can mean that there is
// no partner.
int chr_pair_id(int id)
{
    for (const auto& p : pair_tbl) {
        if (p[0] == id)
            return p[1];
        if (p[1] == id)
            return p[0];
    }
    return 0;
}

// Adds 38 and 213 to the table's pairs for the sameness and availability checks, without making
// the v2 walk merge them.
int chr_pair_id2(int id)
{
    if (id == 38)
        return 213;
    if (id == 213)
        return 38;
    return chr_pair_id(id);
}

// Answers only for a second-set id: 184 gives 7, while 7 itself gives 0.
int chr_base_id(int id)
{
    for (const auto& p : pair_tbl)
        if (p[1] == id)
            return p[0];
    return 0;
}

// The three ranges hold 28, 28 and 14 ids, the same ones that the special list builders below
// append.
int chr_sp_chk(int id) { return (id >= 80 && id <= 107) || (id >= 129 && id <= 156) || (id >= 160 && id <= 173); }

// The test against 0 matters: an unpaired a has partner 0 and would otherwise count as the same as
// b = 0.
int chr_same_chk(int a, int b) { return a == b || (chr_pair_id2(a) != 0 && chr_pair_id2(a) == b); }

// Answers 0 when a is b, b's other form or a member of b's unit. Ids from 80 on are looked up as
// units; one without a unit is compared as a single character.
int chr_differ_chk(int a, int b)
{
    if (b < 80)
        return chr_same_chk(a, b) ? 0 : 1;
    const int* unit = sp_member_get(b);
    if (!unit)
        return chr_same_chk(a, b) ? 0 : 1;
    // Only positive entries are members, so empty places are passed over.
    for (int i = 0; i < 4; ++i)
        if (unit[i] > 0 && chr_same_chk(a, unit[i]))
            return 0;
    return 1;
}

int add_ab_chk() { return save_rec && save_rec->content_a && save_rec->content_b ? 1 : 0; }

int chr_avail_chk(int id)
{
    // Tested before the save pointer, so a paired id is available even with no save loaded.
    if (chr_pair_id2(id))
        return 1;
    if (!save_rec)
        return 0;
    if (id < 128)
        return save_rec->content_a ? 1 : 0;
    return save_rec->content_b ? 1 : 0;
}

// Uses the roster of the enabled content, so the answer for one id can change with it: 184 is on
// set B's roster but not on the combined one. Without a save or content flag, ids 1 to 38 qualify.
int chr_roster_chk(int id)
{
    const int* list = roster_none_list;
    if (save_rec && save_rec->content_a && save_rec->content_b)
        list = roster_ab_list;
    else if (save_rec && save_rec->content_a)
        list = roster_a_list;
    else if (save_rec && save_rec->content_b)
        list = roster_b_list;
    for (; *list >= 0; ++list)
        if (*list == id)
            return 1;
    return 0;
}

int shop_level_get()
{
    if (!save_rec || !save_rec->prog_flag[PROG_SHOP])
        return 0;
    // The highest step set wins, whatever the lower ones hold: step 5 gives level 8 and step 1
    // gives level 4. Level 1 is never returned.
    for (int k = 5; k >= 1; --k)
        if (save_rec->prog_flag[PROG_SHOP_STEP + k])
            return 3 + k;
    return save_rec->prog_flag[PROG_SHOP_STEP] ? 3 : 2;
}

int netabare_chk()
{
    if (!save_rec)
        return 0;
    const bool a = save_rec->content_a, b = save_rec->content_b;
    const bool open_a = save_rec->prog_flag[PROG_SPOILER_A], open_b = save_rec->prog_flag[PROG_SPOILER_B];
    // With both sets present both flags are needed; one open set is not enough.
    if (a && b)
        return open_a && open_b ? 1 : 0;
    if (b)
        return open_b ? 1 : 0;
    return open_a ? 1 : 0;
}

const char* chr_name_get(int id)
{
    // Without a save the hero's id goes on to the range check and the name table like any other.
    if (id == HERO && save_rec)
        return save_rec->hero_name[0] ? save_rec->hero_name : "マスター";
    if (id < 0 || id >= CHR_ID_COUNT)
        return "";
    return chr_name_tbl[id];
}

int chr_list_get(int* out) { return copy_list(cast_list(), out); }

int chr_list_get2(int* out)
{
    const int n = chr_list_get(out);
    for (int i = 0; i < n; ++i)
        netabare_chk();  // asked for every entry; every entry is kept
    return n;
}

// The output needs room for 130 ids: up to 74 from the cast and 28 for each set, 14 of them only
// once the second-half flag is set.
int chr_list_get_all(int* out)
{
    int n = chr_list_get(out);
    const bool half2 = save_rec && save_rec->prog_flag[PROG_SP_HALF2];
    if (save_rec && save_rec->content_a) {
        n = copy_range(80, 93, out, n);
        if (half2)
            n = copy_range(94, 107, out, n);
    }
    if (save_rec && save_rec->content_b) {
        n = copy_range(129, 142, out, n);
        if (half2)
            n = copy_range(143, 156, out, n);
    }
    return n;
}

// The closing 0 lies beyond the returned count, so the array needs 38 entries for the 37 ids.
int chr_list_get_a(int* out)
{
    const int n = copy_list(cast_a_list, out);
    out[n] = 0;
    return n;
}

int chr_list_get_b(int* out)
{
    const int n = copy_list(cast_b_list, out);
    out[n] = 0;
    return n;
}

// Does not look at content_a, unlike chr_list_get_all: the result is 14 ids, or 28 with the
// second-half flag.
int sp_list_get_a(int* out)
{
    int n = copy_range(80, 93, out, 0);
    if (save_rec && save_rec->prog_flag[PROG_SP_HALF2])
        n = copy_range(94, 107, out, n);
    return n;
}

int sp_list_get_b(int* out)
{
    int n = copy_range(129, 142, out, 0);
    if (save_rec && save_rec->prog_flag[PROG_SP_HALF2])
        n = copy_range(143, 156, out, n);
    return n;
}

// Gives one half at a time. The first half has 13 ids, and 93 joins as the fourteenth when sp14_a
// is set; the second is given without testing its progress flag.
int sp_list_part_a(int* out, int second)
{
    if (second)
        return copy_range(94, 107, out, 0);
    return copy_range(80, save_rec && save_rec->sp14_a ? 93 : 92, out, 0);
}

int sp_list_part_b(int* out, int second)
{
    if (second)
        return copy_range(143, 156, out, 0);
    return copy_range(129, save_rec && save_rec->sp14_b ? 142 : 141, out, 0);
}

// Five ids for each set and four more only when both are present, 14 at most.
int sp3_list_get(int* out)
{
    int n = 0;
    const bool a = save_rec && save_rec->content_a, b = save_rec && save_rec->content_b;
    if (a)
        n = copy_range(160, 164, out, n);
    if (b)
        n = copy_range(165, 169, out, n);
    if (a && b)
        n = copy_range(170, 173, out, n);
    return n;
}

int teki_list_get(int* out)
{
    int n = 0;
    // Set B's ids can lie past the end of the base array, so the bound is tested before the mark
    // is read.
    for (const int* p = cast_list(); *p >= 0; ++p)
        if (save_rec && *p < GAMEFLAG_TEKI_BASE && save_rec->teki_state[*p])
            out[n++] = *p;
    out[n] = 0;
    return n;
}

int teki_list_get_v2(int* out)
{
    int n = 0;
    for (const int* p = cast_list(); *p >= 0; ++p)
        if (save_v2 && save_v2->teki_state[*p])
            out[n++] = *p;
    out[n] = 0;
    return n;
}

int nakama_list_get(int* out) { return nakama_list_get2_base(out); }

int nakama_join_list_get(int* out)
{
    // Written before the save check so that an empty result also reads as 0 in the first entry. A
    // filled list gets no terminator; use the returned count.
    out[0] = 0;
    int n = 0;
    if (!save_rec)
        return 0;
    for (const int* p = roster_order_a(); *p >= 0; ++p)
        if (save_rec->nakama_join[*p])
            out[n++] = *p;
    return n;
}

int nakama_list_get2_base(int* out)
{
    out[0] = 0;
    int n = 0;
    if (!save_rec)
        return 0;
    // Counts released companions as well as joined ones, which is the difference from
    // nakama_join_list_get.
    for (const int* p = roster_order_a(); *p >= 0; ++p)
        if (owned_base(*p))
            out[n++] = *p;
    return n;
}

int nakama_list_get2_v2(int* out) { return save_v2 ? v2_walk(out, 0, owned_v2) : 0; }

int nakama_join_list_get_v2(int* out) { return save_v2 ? v2_walk(out, 0, joined_v2) : 0; }

int nakama_list_get2(int* out) { return save_v2_on() ? nakama_list_get2_v2(out) : nakama_list_get2_base(out); }

// The hero comes first even without a save. Companions follow in id order rather than roster
// order.
int nakama_list_with_hero(int* out)
{
    int n = 0;
    out[n++] = HERO;
    if (!save_rec)
        return n;
    for (int id = 1; id <= 38; ++id)
        if (owned_base(id))
            out[n++] = id;
    // Any one of these events brings in the second hero id; the break keeps it from being added
    // again for another.
    for (int e : {768, 772, 809, 813})
        if (save_rec->evt_seen[e]) {
            out[n++] = HERO_B;
            break;
        }
    return n;
}

int nakama_list_with_hero2(int* out)
{
    int n = 0;
    out[n++] = HERO;
    if (!save_rec)
        return n;
    // Here the second hero id depends on its released flag and stands before the companions, not
    // on the events and at the end.
    if (save_rec->released[HERO_B])
        out[n++] = HERO_B;
    for (const int* p = roster_order_a(); *p >= 0; ++p)
        if (owned_base(*p))
            out[n++] = *p;
    return n;
}

int nakama_list_with_hero2_v2(int* out)
{
    out[0] = HERO;
    // Starting the walk at 1 keeps the hero in entry 0, and the count returned includes him.
    return save_v2 ? v2_walk(out, 1, owned_v2) : 1;
}

int nakama_list_with_hero_v2(int* out)
{
    int n = 0;
    out[n++] = HERO;
    if (!save_rec || !save_v2)
        return n;
    n = v2_walk(out, n, owned_v2);
    // A special-match opponent beaten at the first difficulty brings its
    // partner along as a candidate.
    static const int sp_pair[][2] = {{131, 223}, {132, 222}, {133, 228}, {134, 227}, {136, 221},
                                     {137, 229}, {139, 224}, {140, 225}, {141, 226}, {142, 220}};
    // With character -1 the count is above 0 exactly when the save's beaten flag for difficulty 0
    // is set. The search keeps out a partner the walk has already listed.
    for (const auto& sp : sp_pair)
        if (teki_win_count_v2(-1, sp[0], 0) > 0 && std::find(out, out + n, sp[1]) == out + n)
            out[n++] = sp[1];
    if (save_rec->content_a)
        for (int e : {768, 772, 809, 813})
            if (save_rec->evt_seen[e]) {
                out[n++] = HERO_B;
                break;
            }
    return n;
}

// --- opponent entries

namespace {

// An opponent met for the first time: known, and new (state 1) in the save
// and in the character's record, wherever it is not marked yet.
template <class C>
void teki_mark_new(uint32_t& known, uint32_t& save_state, C& chr_state)
{
    // Each mark is tested by itself, because an opponent known to the save can still be new to
    // this character. A mark of 2 or 10 is left alone and never falls back to 1.
    if (!known)
        known = 1;
    if (!save_state)
        save_state = 1;
    if (!chr_state)
        chr_state = 1;
}

// The new mark seen: state 1 becomes 2 in the character's record and the save.
template <class C>
void teki_mark_read(uint32_t& save_state, C& chr_state)
{
    // Only an exact 1 moves on, so a chosen mark of 10 survives and an unmet 0 stays unmet.
    if (chr_state == 1)
        chr_state = 2;
    if (save_state == 1)
        save_state = 2;
}

}  // namespace

void teki_new_entry(int c, int id)
{
    chr_rec* rec = chr_rec_get(c);
    if (!save_rec || !rec || !base_id(id, "teki_new_entry"))
        return;
    teki_mark_new(save_rec->teki_known[id], save_rec->teki_state[id], rec->teki_state[id]);
}

void teki_new_entry2(int c, int id)
{
    chr_rec* rec = chr_rec_get(c);
    if (!save_rec || !rec || !base_id(id, "teki_new_entry2"))
        return;
    teki_mark_read(save_rec->teki_state[id], rec->teki_state[id]);
}

void teki_new_entry_v2(int c, int id)
{
    chr_rec_v2* rec = chr_rec_v2_get(c);
    if (!save_v2 || !rec || !v2_id(id, "teki_new_entry_v2"))
        return;
    teki_mark_new(save_v2->teki_known[id], save_v2->teki_state[id], rec->teki_state[id]);
}

void teki_new_entry2_v2(int c, int id)
{
    chr_rec_v2* rec = chr_rec_v2_get(c);
    if (!save_v2 || !rec || !v2_id(id, "teki_new_entry2_v2"))
        return;
    teki_mark_read(save_v2->teki_state[id], rec->teki_state[id]);
}

void teki_entry_set(int c, int id) { save_v2_on() ? teki_new_entry_v2(c, id) : teki_new_entry(c, id); }
void teki_entry2_set(int c, int id) { save_v2_on() ? teki_new_entry2_v2(c, id) : teki_new_entry2(c, id); }

// Answers 1 when the save's mark is exactly 2 and this character's is not 10. An opponent still at
// 1 is therefore not reported; teki_entry2_set has to run first.
int teki_new_chk(int c, int id)
{
    uint32_t* global = global_state(id);
    if (!global)
        return 0;
    if (save_v2_on()) {
        chr_rec_v2* rec = chr_rec_v2_get(c);
        if (!rec)
            return 0;
        // This query also writes: an opponent that is the character itself, its other form or a
        // unit containing it is marked chosen, so it never shows as new.
        if (!chr_differ_chk(c, id))
            rec->teki_state[id] = STATE_CHOSEN;
        return rec->teki_state[id] != STATE_CHOSEN && *global == 2 ? 1 : 0;
    }
    chr_rec* rec = chr_rec_get(c);
    if (!rec)
        return 0;
    if (!chr_differ_chk(c, id))
        rec->teki_state[id] = STATE_CHOSEN;
    return rec->teki_state[id] != STATE_CHOSEN && *global == 2 ? 1 : 0;
}

void teki_new_clear(int c, int id)
{
    uint32_t* global = global_state(id);
    if (!global)
        return;
    // Only a nonzero mark is raised. An unmet opponent stays 0, so teki_mark_new can still start
    // it at 1.
    if (*global)
        *global = STATE_CHOSEN;
    if (save_v2_on()) {
        if (chr_rec_v2* rec = chr_rec_v2_get(c); rec && rec->teki_state[id])
            rec->teki_state[id] = STATE_CHOSEN;
    } else if (chr_rec* rec = chr_rec_get(c); rec && rec->teki_state[id]) {
        rec->teki_state[id] = STATE_CHOSEN;
    }
}

int teki_known_chk(int id)
{
    if (save_v2_on())
        return v2_id(id, "teki_known_chk") && save_v2->teki_known[id] ? 1 : 0;
    return save_rec && base_id(id, "teki_known_chk") && save_rec->teki_known[id] ? 1 : 0;
}

// --- companions

namespace {

// A missing character record is passed over, while the callers still set the save flags. The value
// is 1 for an added companion and 10 for a released one.
void companion_words(int id, int value)
{
    if (chr_rec* rec = chr_rec_get(id)) {
        rec->comp_a = 1;
        rec->comp_b = value;
        rec->comp_c = 1;
    }
}

void flags_base(int id)
{
    if (save_rec && base_id(id, "companion"))
        save_rec->nakama_join[id] = save_rec->nakama_added[id] = save_rec->released[id] = 1;
}

void flags_v2(int id)
{
    if (save_v2 && v2_id(id, "companion"))
        save_v2->nakama_join[id] = save_v2->nakama_added[id] = save_v2->released[id] = 1;
}

}  // namespace

// Writes the base flags even while the v2 save is on; nakama_add follows the active area instead.
void nakama_add_base(int id)
{
    companion_words(id, 1);
    flags_base(id);
}

void nakama_release_base(int id)
{
    companion_words(id, 10);
    flags_base(id);
}

void nakama_add(int id)
{
    companion_words(id, 1);
    save_v2_on() ? flags_v2(id) : flags_base(id);
}

void nakama_release(int id)
{
    companion_words(id, 10);
    save_v2_on() ? flags_v2(id) : flags_base(id);
}

void sp_nakama_set_all()
{
    // 64 entries are ample, as set A's list holds at most 28.
    int sp[64];
    const int n = sp_list_get_a(sp);
    for (int i = 0; i < n; ++i) {
        chr_rec* rec = chr_rec_get(sp[i]);
        // Adding a companion again would write comp_b back to 1 and lose a released companion's
        // 10.
        if (rec && rec->comp_a == 0)
            nakama_add(sp[i]);
        // Covers 1 to 40 and 80 to 107, 68 opponents for each character.
        for (int opp = 1; opp <= 107; ++opp) {
            if (opp > 40 && opp < 80)
                continue;
            // The order matters: the first call takes an unmet 0 to 1, the second takes it to 2.
            // Reversed, the mark would stop at 1.
            teki_entry_set(sp[i], opp);
            teki_entry2_set(sp[i], opp);
        }
    }
}

// --- counters

int teki_win_count(int c, int id, int d)
{
    // A negative d means all difficulties together, so only the upper bound is refused here.
    if (!save_rec || !base_id(id, "teki_win_count") || d >= CHR_DIFFS)
        return 0;
    if (c >= 0) {
        chr_rec* rec = chr_rec_get(c);
        if (!rec)
            return 0;
        // A single character's figure comes from its own win counters, for one difficulty or
        // summed over all.
        if (d >= 0)
            return rec->wins[id][d];
        int sum = 0;
        for (int k = 0; k < CHR_DIFFS; ++k)
            sum += rec->wins[id][k];
        return sum;
    }
    // Without a character the result is no sum of wins but the number of beaten flags times the
    // cast size: two flags with a cast of 37 give 74. It is 0 exactly when no flag matched.
    int flags = 0;
    for (int k = 0; k < CHR_DIFFS; ++k)
        if ((d < 0 || k == d) && save_rec->beaten[id][k])
            ++flags;
    int cast[128];
    return flags * chr_list_get(cast);
}

// The v2 counterpart, with the same meaning for a negative c or d. Special-match ids are asked for
// through it, as in nakama_list_with_hero_v2.
int teki_win_count_v2(int c, int id, int d)
{
    if (!save_v2 || !v2_id(id, "teki_win_count_v2") || d >= CHR_DIFFS)
        return 0;
    if (c >= 0) {
        chr_rec_v2* rec = chr_rec_v2_get(c);
        if (!rec)
            return 0;
        if (d >= 0)
            return rec->wins[id][d];
        int sum = 0;
        for (int k = 0; k < CHR_DIFFS; ++k)
            sum += rec->wins[id][k];
        return sum;
    }
    int flags = 0;
    for (int k = 0; k < CHR_DIFFS; ++k)
        if ((d < 0 || k == d) && save_v2->beaten[id][k])
            ++flags;
    int cast[128];
    return flags * chr_list_get(cast);
}

void teki_play_add(int c, int k)
{
    if (!save_rec)
        return;
    const int d = save_rec->difficulty;
    // The difficulty indexes the counters directly, so a value out of range is logged and nothing
    // is counted.
    if (d < 0 || d >= CHR_DIFFS) {
        LogTxtPrintf("teki_play_add: difficulty %d is outside 0..7\n", d);
        return;
    }
    if (save_v2_on()) {
        chr_rec_v2* rec = chr_rec_v2_get(c);
        if (rec && v2_id(k, "teki_play_add") && rec->matches[k][d] < V2_WIN_CAP)
            ++rec->matches[k][d];
        return;
    }
    chr_rec* rec = chr_rec_get(c);
    // The unsigned comparison makes a negative stored count look larger than the cap, so it is
    // left as it is.
    if (rec && base_id(k, "teki_play_add") && uint32_t(rec->matches[k][d]) < BASE_WIN_CAP)
        ++rec->matches[k][d];
}

int chr_rate_get()
{
    if (!save_rec)
        return 0;
    const int* list = roster_a_list;
    if (save_rec->content_a && save_rec->content_b)
        list = roster_ab_list;
    else if (save_rec->content_b)
        list = roster_b_list;
    int taken_ids[GAMEFLAG_TEKI_V2] = {};
    int taken = 0, owned = 0;
    for (; *list >= 0; ++list) {
        const int base = chr_base_id(*list);
        // A pair counts once when its first-set id came earlier: on the combined roster 34
        // precedes 214, so 214 is skipped. On set B's roster 34 is absent and 214 counts.
        if (base && taken_ids[base])
            continue;
        taken_ids[*list] = 1;
        ++taken;
        if (owned_v2(*list))
            ++owned;
    }
    // In hundredths of a percent, rounded down: 35 owned of 70 gives 5000.
    return taken ? owned * 10000 / taken : 0;
}

int evt_rate_get(const void* save)
{
    if (!save)
        return 0;
    const gameflag_rec& r = *static_cast<const gameflag_rec*>(save);
    // With v2 off, set A's rows count whatever the content flags say and set B's never do.
    const bool use_a = r.v2_on ? r.content_a != 0 : true;
    const bool use_b = r.v2_on && r.content_b != 0;
    int pairs = 0, seen = 0;
    for (int i = 0; i < EVT_PAIR_ROWS; ++i) {
        const bool in_a = i < EVT_PAIR_ROWS_A;
        if ((in_a && !use_a) || (!in_a && !use_b))
            continue;
        ++pairs;
        const evt_pair_row& p = evt_pair_tbl[i];
        // An event number outside 0..1023 counts as unseen and is never used as an index.
        const bool a = p.evt_a >= 0 && p.evt_a < 1024 && r.evt_seen[p.evt_a];
        const bool b = p.evt_b >= 0 && p.evt_b < 1024 && r.evt_seen[p.evt_b];
        // Either event is enough, and a row with both seen still counts once. The result is per
        // thousand: 30 of 40 rows give 750.
        if (a || b)
            ++seen;
    }
    return pairs ? seen * 1000 / pairs : 0;  // no pair takes part: nothing seen
}

int rank_tier_get()
{
    if (!save_rec)
        return 1;
    // The higher tier is tested first, so tier 3 does not depend on the flag for tier 2.
    if (save_rec->prog_flag[PROG_TIER3])
        return 3;
    return save_rec->prog_flag[PROG_TIER2] ? 2 : 1;
}

int ending_evt_get(int chr_id, int number, int which)
{
    if (which >= 2)
        return -1;
    // The table ends at the first row with a negative lead. A which of 0 or less picks the first
    // event and 1 the second.
    for (const evt_pair_row* p = evt_pair_tbl; p->lead >= 0; ++p)
        if (p->chr_id == chr_id && p->number == number)
            return which <= 0 ? p->evt_a : p->evt_b;
    return -1;
}

int ending_no_get(int chr_id)
{
    // Gives the number of the character's first row, so the table's order decides when there are
    // several.
    for (const evt_pair_row* p = evt_pair_tbl; p->lead >= 0; ++p)
        if (p->chr_id == chr_id)
            return p->number;
    return -1;
}

int teki_evt_get(int lead, int opponent)
{
    if (!save_rec || opponent < 0 || opponent >= CHR_ID_COUNT)
        return 0;
    bool beaten = false;
    if (save_v2_on()) {
        beaten = teki_win_count_v2(-1, opponent, -1) != 0;
        // A win recorded only in the base area still counts, but only ids within the base range
        // may be asked for there.
        if (!beaten && opponent < CHR_TEKI_BASE)
            beaten = teki_win_count(-1, opponent, -1) != 0;
    } else if (opponent < CHR_TEKI_BASE) {
        beaten = teki_win_count(-1, opponent, -1) != 0;
    }
    const uint32_t set = save_rec->talk_set;
    // A talk_set of 1 or 2 forces table 0 or 1; with other values a beaten opponent uses table 1
    // and an unbeaten one table 0.
    const int table = set == 1 ? 0 : set == 2 ? 1 : beaten ? 1 : 0;
    int evt = talk_evt_get(table, opponent);
    // A line particular to this lead and opponent replaces the table's event, but only when it is
    // positive.
    if (const int own = talk_override_get(lead, opponent); own > 0)
        evt = own;
    return evt;
}
