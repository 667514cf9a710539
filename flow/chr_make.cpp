// Creation and recomputation of the progression records (see chr_make.h).
#include "flow/chr_make.h"

#include <algorithm>
#include <cstring>

#include "flow/chr_prog.h"
#include "flow/content.h"
#include "flow/hensei.h"
#include "flow/job.h"
#include "flow/para2.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "menus/progress.h"
#include "platform/log.h"

namespace {

// Rate in percent of each rank word 0..5.
constexpr int rank_rate[6] = {200, 160, 100, 33, 10, 0};

// Gauge bonus of a bond level 0..16.
constexpr int bond_gauge[17] = {0, 10, 20, 20, 30, 30, 30, 40, 50, 60, 60, 80, 80, 120, 120, 210, 210};

int set_count(const int32_t* w, int n)
{
    int c = 0;
    for (int i = 0; i < n; ++i)
        c += w[i] != 0;
    return c;
}

void set_all(int32_t* w, int n)
{
    for (int i = 0; i < n; ++i)
        w[i] = 1;
}

// Keeps the two unlock groups in step: once one group is complete, the other is filled with ones.
// With expert_chk() at 0 the first three words are matched on their own, so clear_cnt {1, 1, 1, 0}
// turns unlock2 {1, 0, 0, 0} into {1, 1, 1, 0} and leaves its fourth word alone.
void unlock_groups(chr_rec& c)
{
    int32_t* g1 = c.clear_cnt;
    int32_t* g2 = c.unlock2;
    if (set_count(g2, 4) == 4 && set_count(g1, 4) < 4)
        set_all(g1, 4);
    if (set_count(g1, 4) == 4 && set_count(g2, 4) < 4)
        set_all(g2, 4);
    if (g1[3] == 0 && g2[3] != 0 && set_count(g2, 3) == 3 && set_count(g1, 3) < 3)
        set_all(g1, 3);
    if (expert_chk() == 0) {
        const int a = set_count(g1, 3);
        if (a == 3 && set_count(g2, 3) < 3)
            set_all(g2, 3);
        if (set_count(g2, 3) == 3 && a < 3)
            set_all(g1, 3);
    }
}

// The master row id of a character: the heroes take the look chosen in the
// party row.
int row_id(const chr_rec& c, const party_rec* p)
{
    if ((c.chr_id != 39 && c.chr_id != 40) || !p)
        return c.chr_id;
    const int look = p->sel;
    // Looks 2 to 11 give rows 41 to 50, looks 61 to 70 give rows 51 to 60, and looks 12 to 60
    // already are row ids. Any other look falls back to the character's own id.
    if (look >= 2 && look <= 11)
        return look + 39;
    if (look >= 61 && look <= 70)
        return look - 10;
    if (look >= 12 && look <= 60)
        return look;
    return c.chr_id;
}

void row_put(chr_rec& c, const int* row)
{
    if (!row)
        return;
    // A row holds up to 16 ids and ends early at the first value below 1.
    for (int i = 0; i < 16 && row[i] >= 1; ++i)
        chr_skill_list_put(c, row[i]);
}

// A fixed party in the save takes precedence over the current one.
const party_rec* calc_party()
{
    if (save_rec && save_rec->fixed_party_on)
        return &save_rec->fixed_party;
    return party_cur_get();
}

// The mask keeps each value within 16 bits, so the later copy of base3 and base4 into the 16-bit
// job blocks loses nothing.
void base_stats_from(chr_rec& c, int master_id)
{
    const para2_chr& r = para2_chr_get(master_id);
    for (int i = 0; i < 3; ++i)
        c.base3[i] = r.base_a[i] & 0xFFFF;
    for (int i = 0; i < 4; ++i)
        c.base4[i] = r.base_b[i] & 0xFFFF;
}

// Only 1 to 99 counts as a rate: a val_a of 100 gives 0, and so do kind 9 and kinds 11 to 13
// whatever their value. lv indexes the level table directly, so the caller must clamp it first.
int use_rate(const para2_waza& r, int lv)
{
    const int u = r.lv[lv].line[0].val_a;
    const bool rated = r.kind != 9 && !(r.kind >= 11 && r.kind <= 13) && u > 0 && u < 100;
    return rated ? u : 0;
}

}  // namespace

void job_chr_calc(chr_rec* rec, const party_rec* party)
{
    chr_rec& c = *rec;
    const para2_chr& r = para2_chr_get(row_id(c, party));
    // Rank 2 in every place makes the rates below come out as rank_rate[2], which is 100 percent.
    std::fill(std::begin(c.rank), std::end(c.rank), 2);
    std::fill(std::begin(c.job_stat), std::end(c.job_stat), 0);
    std::fill(std::begin(c.job_bonus), std::end(c.job_bonus), 0);
    std::fill(c.base, c.base + 15, 0);
    // The boost raises the five job stats by a fifth, and adds 5 to word 14 and 20 to word 13.
    // Records with cpu_rec set do not get it.
    const bool boosted = c.cpu_rec == 0 && c.unlock2[3] != 0;
    for (int s = 0; s < 5; ++s) {
        const int grow = s == 0 ? c.para[0] : c.para[1];
        // Stat 0 grows with para[0], the other four with para[1]. For stat 0, a base of 1000, a
        // growth of 7 and a para[0] of 35 give 1245, boosted 1494, stored as 1400. The boost must
        // come before the rounding to hundreds, or the result would no longer be a whole hundred.
        int64_t v = int64_t{r.job_base[s]} + int64_t{grow} * r.job_grow[s];
        if (boosted)
            v = v * 120 / 100;
        if (s == 0)
            v = v / 100 * 100;
        c.job_stat[s] = static_cast<int32_t>(v);
    }
    // Record words may hold anything a damaged file gives; sums are taken
    // wide and wrap as the stored words do.
    c.job_stat[14] = static_cast<int32_t>(int64_t{c.para[2]} + r.charge_base + (boosted ? 5 : 0) +
                                          (c.bond_lv >= 12 ? 2 : 0) + (c.bond_lv >= 14 ? 4 : 0));
    // The bond level is clamped because it indexes the table. Level 13 gives 120, and a para[3] of
    // 2 adds 20, so the word is 140, or 160 when boosted.
    c.job_stat[13] = static_cast<int32_t>(bond_gauge[std::clamp(c.bond_lv, 0, 16)] + int64_t{c.para[3]} * 10 +
                                          (boosted ? 20 : 0) + (c.chr_id == 218 ? 20 : 0));
    c.job_stat[6] += 5;
    c.job_stat[12] += 100;
    for (int i = 0; i < 15; ++i)
        c.base[i] = static_cast<int32_t>(int64_t{c.job_stat[i]} + c.job_bonus[i]);
    for (int i = 0; i < 8; ++i)
        c.rate[i] = rank_rate[std::clamp(c.rank[i], 0, 5)];
    std::fill(std::begin(c.stat_w), std::end(c.stat_w), 0);
    c.para_w[0] = r.rec_w[0];
    c.para_w[1] = r.rec_w[1];
    int slot = c.job_slot;
    // A slot outside 0 to 7 would read past the job blocks, so it is logged and slot 0 is used,
    // for the stat words and for the points used.
    if (slot < 0 || slot > 7) {
        LogTxtPrintf("job_chr_calc: chr %d job slot %d is no slot\n", c.chr_id, slot);
        slot = 0;
    }
    // Block words 0 to 3 are the base4 values and go to stat words 12 to 15, words 4 to 6 are the
    // base3 values and go to 0 to 2. Words 7 to 9 are added to the master row's own figures, and
    // word 8 feeds both stat words 7 and 8.
    const uint16_t* b = c.job_blk[slot];
    for (int i = 0; i < 4; ++i)
        c.stat_w[12 + i] = b[i];
    for (int i = 0; i < 3; ++i)
        c.stat_w[i] = b[4 + i];
    c.stat_w[3] = static_cast<int32_t>(int64_t{b[7]} + r.add_stat3);
    c.stat_w[7] = static_cast<int32_t>(int64_t{b[8]} + r.add_stat7[0]);
    c.stat_w[8] = static_cast<int32_t>(int64_t{b[8]} + r.add_stat7[1]);
    c.stat_w[11] = static_cast<int32_t>(int64_t{b[9]} + r.add_stat11);
    c.job_pt_total = job_point_total(&c);
    c.job_pt_used = job_point_use(&c, slot);
}

void chr_skill_list_put(chr_rec& c, int waza_id)
{
    // The range and the existence of the row are checked before the row is read.
    if (waza_id < 1 || waza_id >= CHR_WAZA_MAX || !para2_waza_has(waza_id))
        return;
    const int kind = para2_waza_get(waza_id).kind;
    // list_no is one less than the number in the list's name. The caps given below are also the
    // lengths that chr_rec_calc appends, so the two must change together.
    auto put = [&](int32_t* list, int list_no, int cap) {
        if (c.list_cnt[list_no] < cap)
            list[c.list_cnt[list_no]++] = waza_id;
    };
    if (kind == 2)
        put(c.list1, 0, 16);
    else if (kind == 3 || kind == 4)
        put(c.list2, 1, 4);
    else if (kind == 5)
        put(c.list3, 2, 6);
}

void chr_skill_lists_clear(chr_rec& c)
{
    std::fill(std::begin(c.list_cnt), std::end(c.list_cnt), 0);
    std::fill(std::begin(c.list1), std::end(c.list1), 0);
    std::fill(std::begin(c.list2), std::end(c.list2), 0);
    std::fill(std::begin(c.list3), std::end(c.list3), 0);
    std::fill(std::begin(c.list4), std::end(c.list4), 0);
    std::fill(std::begin(c.list5), std::end(c.list5), 0);
}

// The order of steps matters. The unlock groups settle first, because unlock2 decides both the
// extra rows and the boost in job_chr_calc; the lists must be full before the match list is built
// from them, and the rated values are copied from base at the end.
void chr_rec_calc(chr_rec* rec)
{
    if (!rec)
        return;
    chr_rec& c = *rec;
    const party_rec* party = calc_party();
    unlock_groups(c);

    chr_skill_lists_clear(c);
    std::fill(std::begin(c.calc_clr), std::end(c.calc_clr), 0);
    const int master = row_id(c, party);
    const int own = chr_own_waza_get(master);
    c.list1[0] = own > 0 ? own : 0;
    c.own_cnt = 1;

    // The second default row is used only if it exists, and then needs row2_flag or a bond level
    // of 5 or more.
    const bool second = chr_waza_def_get(master, 1) && (c.row2_flag != 0 || c.bond_lv >= 5);
    row_put(c, chr_waza_def_get(master, second ? 1 : 0));
    // This save switch opens both extra rows whatever the record has unlocked.
    const bool all_extra = save_rec && save_rec->extra_all != 0;
    if (c.unlock2[0] != 0 || all_extra)
        row_put(c, chr_waza_extra_get(master, 0));
    if (c.unlock2[1] != 0 || all_extra)
        row_put(c, chr_waza_extra_get(master, 1));

    job_chr_calc(&c, party);

    c.waza_cnt = 0;
    // Zero entries are skipped, so the match list has no gaps and its order is that of the calls
    // below.
    auto append = [&](const int32_t* list, int n) {
        for (int i = 0; i < n; ++i)
            if (list[i] != 0 && c.waza_cnt < CHR_WAZA_MAX)
                c.waza_id[c.waza_cnt++] = list[i];
    };
    append(c.list1, 16);
    append(c.list4, 4);
    append(c.list2, 4);
    append(c.list3, 6);
    append(c.list5, 4);
    c.base[6] = 5;
    c.base[12] = 100;

    const int np_cap = grade_cap_np(c.chr_id);
    // Parameter 6 is not raised by hand: each recomputation sets it to its cap.
    c.para[5] = np_cap;
    for (int n = 0; n < c.waza_cnt; ++n) {
        const int id = c.waza_id[n];
        if (id < 1 || id >= CHR_WAZA_MAX)
            continue;
        const para2_waza& r = para2_waza_get(id);
        int lv;
        // Kind 2 follows para[4]. Kinds 3 and 4 keep a stored level of 1 but play at the cap just
        // computed. Other kinds keep the level the record already holds.
        if (r.kind == 2) {
            lv = c.para[4];
            c.waza_lv[id] = static_cast<int8_t>(lv);
        } else if (r.kind == 3 || r.kind == 4) {
            c.waza_lv[id] = 1;
            lv = np_cap;
        } else {
            lv = c.waza_lv[id];
        }
        // waza_level goes by position in the match list, while waza_lv, waza_rate and waza_wait go
        // by skill id.
        c.waza_level[n] = lv;
        // Stored levels may lie outside the level table, so only the clamped value is used as an
        // index.
        const int blk = std::clamp(lv, 0, PARA2_LEVELS - 1);
        c.waza_rate[id] = static_cast<int8_t>(use_rate(r, blk));
        c.waza_wait[id] = static_cast<int8_t>(r.lv[blk].interval & 0xFF);
    }

    // Cleared so that nothing from an earlier recomputation is left when the bonuses are added
    // again.
    std::fill(std::begin(c.bonus), std::end(c.bonus), 0);
    for (int32_t e : c.equip_kouka)
        equip_bonus_add(&c, e);
    party_bonus_add(&c, c.ex_ability, party);
    std::copy(c.base, c.base + 15, c.rated);
}

namespace {

// A record's first values: the id, base stats from the master row and the
// default skill states.
void rec_first_values(chr_rec& c, int chr_id)
{
    c.chr_id = chr_id;
    c.exists = 1;
    c.grade[0] = c.grade[1] = 0;
    chr_skill_lists_clear(c);
    std::fill(std::begin(c.waza_state), std::end(c.waza_state), 0);
    std::fill(std::begin(c.waza_lv), std::end(c.waza_lv), 0);
    // Skills in this row start in state 2. An id too large for the state table is passed over and
    // does not end the row.
    if (const int* row = chr_waza_state_get(chr_id))
        for (int i = 0; i < 16 && row[i] >= 1; ++i)
            if (row[i] < CHR_WAZA_MAX)
                c.waza_state[row[i]] = 2;
    base_stats_from(c, chr_id);
    // All job blocks start from the same base values, in the layout that chr_para_job_reset
    // restores: four words of base4, then three of base3.
    for (auto& blk : c.job_blk) {
        for (int i = 0; i < 4; ++i)
            blk[i] = static_cast<uint16_t>(c.base4[i]);
        for (int i = 0; i < 3; ++i)
            blk[4 + i] = static_cast<uint16_t>(c.base3[i]);
    }
}

}  // namespace

void chr_rec_make(int chr_id)
{
    chr_rec* rec = chr_rec_get(chr_id);
    if (!rec) {
        LogTxtPrintf("chr_rec_make: chr %d has no record\n", chr_id);
        return;
    }
    // Only a record not yet made gets first values, so calling this again keeps progress and just
    // recomputes.
    if (rec->exists == 0)
        rec_first_values(*rec, chr_id);
    chr_rec_calc(rec);
}

void chr_rec_preview(int chr_id, chr_rec* out)
{
    if (!out)
        return;
    // rec_first_values sets only some fields; the rest, such as the bond level and unlocks, must
    // be zero for a fresh character.
    std::memset(out, 0, sizeof *out);
    rec_first_values(*out, chr_id);
    chr_rec_calc(out);
}

int chr_waza_list_get(int chr_id, int* out, int k)
{
    const int* row = chr_waza_grade_get(chr_id, k);
    if (!row || !out)
        return 0;
    int n = 0;
    // Here only a negative value ends the row, so an entry of 0 is copied and counted.
    while (n < 16 && row[n] >= 0) {
        out[n] = row[n];
        ++n;
    }
    return n;
}

void chr_pair_sync(int chr_id)
{
    if (chr_id != 38 && chr_id != 213)
        return;
    chr_rec* from = chr_rec_get(chr_id);
    chr_rec* to = chr_rec_get(chr_id == 38 ? 213 : 38);
    if (!from || !to)
        return;
    // Copies raw bytes by offset. Several blocks run past the named field, as with the 12 bytes
    // from bond_lv, so moving fields within chr_rec changes what is shared.
    auto copy = [&](size_t offset, size_t bytes) {
        std::memcpy(reinterpret_cast<uint8_t*>(to) + offset,
                    reinterpret_cast<const uint8_t*>(from) + offset, bytes);
    };
    copy(offsetof(chr_rec, bond_lv), 12);
    copy(offsetof(chr_rec, job_idx), 16);
    copy(offsetof(chr_rec, grade_b), 4);
    copy(offsetof(chr_rec, mj_up_lv), 40 * 4);
    copy(offsetof(chr_rec, para), 32 * 4);
    copy(53296, 64 * 4);
    copy(offsetof(chr_rec, unlock2), 40 * 4);
    copy(offsetof(chr_rec, job_blk), sizeof from->job_blk);
    copy(offsetof(chr_rec, clear_cnt), 8 * 4);
    // Both forms take their base stats from row 38, including the one copied from.
    base_stats_from(*from, 38);
    base_stats_from(*to, 38);
}

void newgame_chr_set()
{
    if (!save_rec)
        return;
    save_rec->lead = 40;
    nakama_add(40);
    chr_rec_make(40);
    if (chr_rec* hero = chr_rec_get(40))
        if (save_rec->diff_option >= 1 && save_rec->diff_option <= 3)
            hero->pt = 100;
    if (save_rec->start_option == 3)
        for (int id = 1; id <= 38; ++id)
            if (id != 40)
                nakama_release(id);
    if (party_rec* p = party_cur_get()) {
        std::fill(std::begin(p->member), std::end(p->member), 0u);
        p->hero = 40;
        p->count = 1;
    }
    // Runs last, because it equips only characters who have joined or been released.
    waza_default_set();
}

int party_member_add(int lead, int chr_id)
{
    party_rec* p = party_cur_get();
    if (!p || chr_id <= 0)
        return -1;
    // The second-set form of a paired character plays as its first-set id,
    // as the lists show it.
    if (const int first = chr_base_id(chr_id))
        chr_id = first;
    // The index in this order is the return value: 0 to 2 for the member places, 3 for the hero
    // place.
    uint32_t* place[PARTY_MEMBER_PLACES] = {&p->member[0], &p->member[1], &p->member[2], &p->hero};
    // All places are compared before any is filled, so a duplicate further on is still found when
    // an earlier place is free.
    for (uint32_t* w : place)
        if (*w != 0 && chr_same_chk(int(*w), chr_id))
            return -1;
    for (int i = 0; i < PARTY_MEMBER_PLACES; ++i)
        if (*place[i] == 0) {
            *place[i] = uint32_t(chr_id);
            int n = 0;
            for (uint32_t* w : place)
                n += *w != 0;
            // The count must be set before hensei_calc, which takes a count of 0 for an unset
            // party and would empty the member places again.
            p->count = uint32_t(n);
            hensei_calc(lead);
            return i;
        }
    return -1;
}
