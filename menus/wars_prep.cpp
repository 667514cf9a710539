// The wars preparation: stage groups, the last-opponent pools, the wars
// character's party rows and the draw of a new wars.
#include "menus/wars_prep.h"

#include <cstring>

#include "app/rand.h"
#include "flow/chr_make.h"
#include "flow/gameflag_rec.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "platform/log.h"

namespace {

// Holds the opponent tables of the wars and draws a new run from them. wars_content_case reduces
// the save's two content flags to 0, 1 or 2, and that number selects the tables. wars_chr_set
// stores the player's character and prepares its party rows; it has to come before wars_setup,
// which reads that character. The draw takes one opponent from each of seven groups, leaves one
// group out, and fills the seventh place from a larger pool. The grid functions at the end are
// independent of the save.
struct grp {
    int n;
    int id[9];
};
// The leading number must match the ids listed: unused places are zero, and a draw reaching them
// would give opponent 0.
const grp stage_a[7] = {{4, {1, 2, 3, 4}},          {5, {5, 6, 7, 8, 19}},       {4, {9, 10, 11, 12}},
                        {6, {13, 14, 15, 16, 17, 18}}, {4, {20, 21, 22, 23}},   {4, {24, 25, 26, 27}},
                        {6, {28, 29, 30, 31, 32, 33}}};
// Some groups mix in first-set ids, such as 9 and 11 in the third, so an id below 128 does not
// imply that the first set is on.
const grp stage_b[7] = {{4, {180, 181, 182, 183}},         {4, {7, 185, 186, 187}},   {5, {9, 11, 189, 190, 191}},
                        {4, {13, 18, 195, 196}},           {6, {22, 23, 199, 200, 201, 202}},
                        {4, {26, 204, 205, 206}},          {4, {30, 210, 211, 212}}};
// Each group is the union of the matching groups above with shared ids listed once: 9 and 11
// appear in both third groups, giving 7 ids rather than 9. The last group fills all nine places.
const grp stage_ab[7] = {{8, {1, 2, 3, 4, 180, 181, 182, 183}},      {8, {5, 6, 7, 8, 19, 185, 186, 187}},
                         {7, {9, 10, 11, 12, 189, 190, 191}},         {8, {13, 14, 15, 16, 17, 18, 195, 196}},
                         {8, {20, 21, 22, 23, 199, 200, 201, 202}},   {7, {24, 25, 26, 27, 204, 205, 206}},
                         {9, {28, 29, 30, 31, 32, 33, 210, 211, 212}}};
// 36 stands last on purpose of the count: wars_last_pool returns 37 to leave it out and 38 to
// include it.
const int pool_a[38] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                        20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 37, 38, 36};
const int pool_b[41] = {180, 181, 182, 183, 7,   185, 186, 187, 9,   11,  12,  189, 190, 191,
                        13,  18,  195, 196, 22,  23,  199, 200, 201, 202, 26,  204, 205, 206,
                        207, 208, 30,  210, 211, 212, 34,  215, 216, 217, 218, 219, 213};
const int pool_ab[68] = {1,   2,   3,   4,   180, 181, 182, 183, 5,   6,   7,   8,   185, 186, 187, 9,   10,
                         11,  12,  189, 190, 191, 13,  14,  15,  16,  17,  18,  19,  195, 196, 20,  21,  22,
                         23,  199, 200, 201, 202, 24,  25,  26,  27,  204, 205, 206, 207, 208, 28,  29,  30,
                         31,  32,  33,  210, 211, 212, 34,  215, 35,  37,  36,  216, 217, 218, 219, 38,  213};

}  // namespace

int wars_content_case()
{
    // Case 0 covers a missing save and no set at all, as well as the first set alone.
    if (!save_rec)
        return 0;
    if (save_rec->content_a && save_rec->content_b)
        return 2;
    return save_rec->content_b ? 1 : 0;
}

int wars_stage_grp(int content_case, int s, const int** ids)
{
    // The count is 0 for a stage outside 0 to 6, so a caller that uses it as a divisor must keep
    // to that range, as wars_setup does.
    if (s < 0 || s > 6) {
        *ids = nullptr;
        return 0;
    }
    const grp& g = content_case == 2 ? stage_ab[s] : content_case == 1 ? stage_b[s] : stage_a[s];
    *ids = g.id;
    return g.n;
}

int wars_last_pool(int content_case, int rank, const int** ids)
{
    if (content_case == 2) {
        *ids = pool_ab;
        return 68;
    }
    if (content_case == 1) {
        *ids = pool_b;
        return 41;
    }
    *ids = pool_a;
    // The rank matters only in this case; the other two pools are offered whole at every rank.
    return rank == 3 ? 38 : 37;
}

void wars_chr_set(int id)
{
    if (!save_rec)
        return;
    // The record is looked up before anything is written, so a failed choice leaves the previous
    // character in place.
    chr_rec* rec = chr_rec_get(id);
    if (!rec) {
        LogTxtPrintf("wars: character %d has no record; not chosen\n", id);
        return;
    }
    save_rec->wars_chr = id;
    for (int r = 0; r < 4; ++r) {
        party_rec& row = rec->wars_party[r];
        row.count = 4;
        row.mark = 4;
        row.member[0] = uint32_t(id);
        row.member[1] = row.member[2] = 0;
        row.hero = 40;
        row.hero_id = 40;
        // Only a row without a job slot for 40 takes it from the save's party row of the same
        // number, and only then is ex cleared; a row already set up keeps both.
        if (party_job_slot(row, 40) == 0) {
            row.job_slot[40] = party_job_slot(save_rec->party[r], 40);
            std::memset(row.ex, 0, sizeof row.ex);
        }
        // The hero of the save (39 or 40) takes the hero's place.
        party_rec_fix(row);
    }
}

void wars_setup()
{
    if (!save_rec)
        return;
    gameflag_rec& r = *save_rec;
    r.wars_head = 1;
    r.wars_cleared = 0;
    r.wars_w90640 = 0;
    r.wars_w90644 = 0;
    r.wars_open = 0;
    r.wars_camp_chr = 40;
    int previous[6];
    // Copied before the words are cleared below. Only the six group draws are remembered, not the
    // seventh opponent from the pool.
    for (int k = 0; k < 6; ++k)
        previous[k] = r.wars_teki[k];
    // The sixteen opponent words and the sixteen beaten words.
    std::memset(reinterpret_cast<uint8_t*>(&r) + 90660, 0, 64);
    // Both clears go by byte offset, 64 bytes for sixteen four-byte words, so they depend on the
    // layout of gameflag_rec staying as it is.
    std::memset(reinterpret_cast<uint8_t*>(&r) + 90724, 0, 64);

    const int cc = wars_content_case();
    const int chr = r.wars_chr;
    int pick[7];
    int dropped = -1;
    for (int s = 0; s < 7; ++s) {
        const int* ids;
        const int n = wars_stage_grp(cc, s, &ids);
        pick[s] = ids[rand_get() % uint32_t(n)];
        // A pick equal to one from the last run is drawn again once for that entry, which makes
        // repeats rarer but not impossible: in a group of four the new draw returns the same id
        // one time in four.
        for (int p : previous)
            if (pick[s] == p)
                pick[s] = ids[rand_get() % uint32_t(n)];
        // The group holding the player's own character is the one left out.
        for (int k = 0; k < n; ++k)
            if (ids[k] == chr)
                dropped = s;
    }
    // A character in no group, such as 34 in case 0, leaves out a random one, so exactly six picks
    // always remain.
    if (dropped < 0)
        dropped = int(rand_get() % 7);
    bool taken[256] = {};
    // Marking the player's character keeps it out of the pool draw too; the range test guards the
    // table index.
    if (chr > 0 && chr < 256)
        taken[chr] = true;
    int out = 0;
    for (int s = 0; s < 7; ++s) {
        if (s == dropped)
            continue;
        taken[pick[s]] = true;
        // The six picks fill places 0 to 5 in stage order, leaving place 6 for the pool.
        r.wars_teki[out++] = pick[s];
    }
    const int* pool;
    const int pn = wars_last_pool(cc, int(r.wars_diff), &pool);
    // Starts at a random place and walks forward past taken ids, wrapping at the end: with 37 ids,
    // a taken entry 36 is followed by entry 0.
    int at = int(rand_get() % uint32_t(pn));
    // Every pool holds more ids than the seven taken, so one pass finds one.
    for (int step = 0; step < pn; ++step, at = (at + 1) % pn)
        if (!taken[pool[at]]) {
            r.wars_teki[6] = pool[at];
            break;
        }
}

int wars_grid_variant(int candidates, int both)
{
    // 40 candidates give variant 0, 41 to 45 give 2, and 46 or more give 1, as does both at any
    // count.
    if (both || candidates >= 46)
        return 1;
    return candidates >= 41 ? 2 : 0;
}

// Variant 0 holds exactly the 40 candidates at which wars_grid_variant stops choosing it.
int wars_grid_capacity(int variant) { return variant == 0 ? 40 : 72; }
