// Character progression records: parameters, caps, skills, items and party
// totals.
#include "flow/chr_prog.h"

#include <algorithm>
#include <cstring>

#include "app/vg_font.h"
#include "flow/content.h"
#include "flow/para2.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "menus/jin_tbl.h"
#include "platform/log.h"

namespace {

constexpr int ITEM_COUNT_MAX = 99;

// Gives the current job's block index, or -1 after logging, so callers must test for a negative
// value before indexing.
int job_block_of(const chr_rec& rec)
{
    if (rec.job_idx >= 0 && rec.job_idx < 8)
        return rec.job_idx;
    LogTxtPrintf("character %d: job index %d is outside 0..7\n", rec.chr_id, rec.job_idx);
    return -1;
}

// Maps a parameter number to its 32-bit word: 1 to 6 are para[0] to para[5], 17 to 26 are job
// levels 2 to 11, and 27 to 36 are job levels 61 to 70, which exist only in the v2 table. Null
// means no such word; 7 to 16 are absent here because they are 16-bit words of a job block.
int32_t* para_place(chr_rec& rec, int p)
{
    if (p >= 1 && p <= 6)
        return &rec.para[p - 1];
    const bool v2 = save_v2_on();
    if (p >= 17 && p <= 26)
        return v2 ? &rec.hero_job_lv_v2[p - 15] : &rec.hero_job_lv[p - 15];
    if (p >= 27 && p <= 36 && v2)
        return &rec.hero_job_lv_v2[p + 34];
    return nullptr;
}

// Marks are numbered from 688, so prog(692) reads prog_flag[4]. Without a save every mark counts
// as unset, and a mark below 688 would index before the array.
bool prog(int mark) { return save_rec && save_rec->prog_flag[mark - 688] != 0; }

int count_set(const uint8_t* bytes, int n)
{
    int c = 0;
    for (int i = 0; i < n; ++i)
        c += bytes[i] != 0;
    return c;
}

}  // namespace

int chr_para_get(int chr_id, int p)
{
    chr_rec* rec = chr_rec_get(chr_id);
    if (!rec)
        return 0;
    // Parameters 7 to 16 are words 0 to 9 of the current job's block, so their value changes with
    // job_idx.
    if (p >= 7 && p <= 16) {
        const int j = job_block_of(*rec);
        return j < 0 ? 0 : rec->job_blk[j][p - 7];
    }
    const int32_t* v = para_place(*rec, p);
    return v ? *v : 0;
}

// Stores the value as given, with no check against chr_para_max. Parameters 7 to 16 are cut to 16
// bits, and a number without a place is ignored.
void chr_para_set(chr_rec* rec, int p, int value)
{
    if (!rec)
        return;
    if (p >= 7 && p <= 16) {
        const int j = job_block_of(*rec);
        if (j >= 0)
            rec->job_blk[j][p - 7] = uint16_t(value);
        return;
    }
    if (int32_t* v = para_place(*rec, p))
        *v = value;
}

int chr_para_max(int chr_id, int p)
{
    if (p >= 1 && p <= 5)
        return grade_cap(chr_id);
    if (p == 6)
        return grade_cap_np(chr_id);
    if (p >= 7 && p <= 16)
        return 5;
    if (p >= 17 && p <= 36)
        return 9;
    return 0;
}

// Starting values exist for parameters 7 to 13 only. The rest give 0, which for 14 to 16 agrees
// with the zeros chr_para_job_reset writes.
int chr_para_init_get(int chr_id, int p)
{
    const chr_rec* rec = chr_rec_get(chr_id);
    if (!rec)
        return 0;
    if (p >= 7 && p <= 10)
        return rec->base4[p - 7];
    if (p >= 11 && p <= 13)
        return rec->base3[p - 11];
    return 0;
}

// Resets only the block of the current job; the other blocks keep their points.
void chr_para_job_reset(chr_rec* rec)
{
    if (!rec)
        return;
    const int j = job_block_of(*rec);
    if (j < 0)
        return;
    for (int i = 0; i < 4; ++i)
        rec->job_blk[j][i] = uint16_t(rec->base4[i]);
    for (int i = 0; i < 3; ++i)
        rec->job_blk[j][4 + i] = uint16_t(rec->base3[i]);
    for (int i = 7; i < 10; ++i)
        rec->job_blk[j][i] = 0;
}

int grade_cap_np(int chr_id)
{
    const chr_rec* rec = chr_rec_get(chr_id);
    if (!rec)
        return 0;
    // Starts at 1, or 2 with unlock2[2], and gains one each at bond levels 3 and 6. With the
    // unlock and bond 6 that is 4, and the progress mark below makes 5 the highest cap.
    int cap = (rec->unlock2[2] ? 2 : 1) + (rec->bond_lv >= 3) + (rec->bond_lv >= 6);
    // A paired character accepts either mark, but both together still add only one.
    if (chr_pair_id2(chr_id))
        cap += prog(765) || prog(692);
    else
        cap += chr_id >= 128 ? prog(765) : prog(692);
    return cap;
}

int grade_cap(int chr_id)
{
    const chr_rec* rec = chr_rec_get(chr_id);
    if (!rec)
        return 0;
    // Ranges from 5 to 7 before the progress marks. Ids below 128 can then reach 10 with three
    // marks, while paired characters and ids from 128 up have two steps and stop at 9.
    int cap = (rec->bond_lv < 5 ? 5 : 6) + (rec->grade_b != 0);
    if (chr_pair_id2(chr_id)) {
        cap += (prog(692) || prog(765)) + prog(693);
    } else if (chr_id < 128) {
        cap += prog(692) + prog(693) + prog(766);
    } else {
        cap += prog(765) + prog(766);
    }
    return cap;
}

void chr_cap_calc(chr_rec* rec)
{
    if (!rec)
        return;
    // Between 5 and 7 from the record, plus up to three for the progress flags from PROG_CAP1 on,
    // so 10 at most.
    int lv = (rec->cap_bytes[1] ? 6 : 5) + (rec->cap_bytes[2] != 0);
    if (save_rec)
        lv += count_set(&save_rec->prog_flag[PROG_CAP1], 3);
    rec->cap_lv = lv;
    // With base[11] at 0, all four bytes set give exactly 9; anything base[11] adds beyond that is
    // cut off. It reads base, so the record should be recomputed before this is called.
    rec->cap_gauge = std::min(9, 5 + rec->base[11] + count_set(&rec->cap_bytes[6], 4));
}

void chr_cap_calc_id(int chr_id) { chr_cap_calc(chr_rec_get(chr_id)); }

int chr_has_23(const chr_rec* rec)
{
    if (!rec)
        return 0;
    // The stored count is clamped to the seven places, so a bad count cannot lead the loop outside
    // them.
    const int n = std::clamp(rec->id_list_cnt, 0, 7);
    for (int i = 0; i < n; ++i)
        if (rec->id_list[i] == 23)
            return 1;
    return 0;
}

void waza_learn(int chr_id, int waza_id)
{
    chr_rec* rec = chr_rec_get(chr_id);
    if (!rec || waza_id < 0 || waza_id >= CHR_WAZA_MAX) {
        LogTxtPrintf("waza_learn: character %d, skill %d ignored\n", chr_id, waza_id);
        return;
    }
    const int n = std::clamp(rec->waza_cnt, 0, CHR_WAZA_MAX);
    // A skill already in the list is left as it is, with its level and counter.
    for (int i = 0; i < n; ++i)
        if (rec->waza_id[i] == waza_id)
            return;
    if (n >= CHR_WAZA_MAX)
        return;
    int level = 0, ctr = 0;
    // Characters 250 to 253 share what they have learned: a new skill starts from the best values
    // among the other three. Level and counter are taken separately, so level 3 with counter 10
    // and level 2 with counter 40 give level 3 with counter 40.
    if (chr_id >= 250 && chr_id <= 253) {
        for (int other = 250; other <= 253; ++other) {
            const chr_rec* o = chr_rec_get(other);
            if (other == chr_id || !o)
                continue;
            for (int i = 0; i < std::clamp(o->waza_cnt, 0, CHR_WAZA_MAX); ++i)
                if (o->waza_id[i] == waza_id) {
                    level = std::max(level, o->waza_level[i]);
                    ctr = std::max(ctr, o->waza_ctr[i]);
                }
        }
    }
    rec->waza_id[n] = waza_id;
    rec->waza_learned[n] = 1;
    rec->waza_level[n] = level;
    rec->waza_ctr[n] = ctr;
    rec->waza_cnt = n + 1;
    if (save_rec)
        save_rec->waza_seen[waza_id] = 1;
}

void waza_lv_up(void* save, int chr_id, int waza_id)
{
    if (!save || chr_id < 0 || chr_id >= CHR_REC_COUNT)
        return;
    // Works on the save passed in, not on save_rec. The id is a direct index, hence the range
    // check above.
    chr_rec& rec = static_cast<gameflag_rec*>(save)->chr[chr_id];
    for (int i = 0; i < std::clamp(rec.waza_cnt, 0, CHR_WAZA_MAX); ++i)
        if (rec.waza_id[i] == waza_id) {
            ++rec.waza_level[i];
            // The counter starts again from 0 for the new level.
            rec.waza_ctr[i] = 0;
            return;
        }
}

// --- equipped skills

int waza_equip_limit()
{
    // Gives 5 to 8; marks 699 and 716 together count once. waza_default_set uses the result minus
    // 5 as a row number, so a change of range here reaches the default rows too.
    return 5 + prog(712) + prog(713) + (prog(699) || prog(716));
}

namespace {
int equip_count(const chr_rec& rec) { return std::clamp(rec.equip_cnt, 0, CHR_EQUIP_PLACES); }
}  // namespace

// Id 0 stands for an emptied place, so asking for 0 can find one.
int waza_equip_chk(const chr_rec* rec, int waza_id)
{
    if (!rec)
        return 0;
    for (int i = 0; i < equip_count(*rec); ++i)
        if (rec->equip_waza[i] == waza_id)
            return 1;
    return 0;
}

int waza_equip_add(chr_rec* rec, int waza_id)
{
    if (!rec || waza_equip_chk(rec, waza_id))
        return 0;
    const int learned = std::clamp(rec->waza_cnt, 0, CHR_WAZA_MAX);
    // Only a skill in the learned part of the match list can be equipped.
    if (std::find(rec->waza_id, rec->waza_id + learned, waza_id) == rec->waza_id + learned)
        return 0;
    const int n = equip_count(*rec);
    // Gaps are filled first and without regard to the limit, since that does not lengthen the
    // list. Only adding at the end is held to the limit and the array size.
    for (int i = 0; i < n; ++i)
        if (rec->equip_waza[i] == 0) {
            rec->equip_waza[i] = waza_id;
            return 1;
        }
    if (n >= waza_equip_limit() || n >= CHR_EQUIP_PLACES)
        return 0;
    rec->equip_waza[n] = waza_id;
    rec->equip_cnt = n + 1;
    return 1;
}

int waza_equip_del(chr_rec* rec, int waza_id)
{
    if (!rec || !waza_equip_chk(rec, waza_id))
        return 0;
    int keep[CHR_EQUIP_PLACES];
    int kept = 0;
    // Rebuilds the list without the skill and without gaps: removing 9 from {4, 0, 9, 7} leaves
    // {4, 7} and a count of 2.
    for (int i = 0; i < equip_count(*rec); ++i)
        if (rec->equip_waza[i] != 0 && rec->equip_waza[i] != waza_id)
            keep[kept++] = rec->equip_waza[i];
    // The list area is the 40 places from dword 26; nothing past it moves.
    std::fill(rec->equip_waza, rec->equip_waza + CHR_EQUIP_PLACES, 0);
    std::copy(keep, keep + kept, rec->equip_waza);
    rec->equip_cnt = kept;
    return 1;
}

void waza_equip_clear(chr_rec* rec)
{
    if (!rec)
        return;
    rec->equip_cnt = 0;
    std::fill(rec->equip_waza, rec->equip_waza + 30, 0);
}

void waza_default_set()
{
    if (!save_rec)
        return;
    const int limit = waza_equip_limit();
    for (int id = 1; id <= 220; ++id) {
        // Covers ids 1 to 40 and 180 to 220; the ids between are not handled here.
        if (id > 40 && id < 180)
            continue;
        chr_rec& rec = save_rec->chr[id];
        if (rec.chr_id == 0)
            rec.chr_id = id;
        if (rec.waza_cnt == 0 && save_rec->diff_option == 3)
            std::fill(rec.mj_up_lv, rec.mj_up_lv + 7, 5);
        // The older save's join and release tables are read only for ids below GAMEFLAG_TEKI_BASE,
        // and the test must come before the lookups.
        const bool owned = save_v2_on() ? (save_v2->nakama_join[id] || save_v2->released[id])
                                        : id < GAMEFLAG_TEKI_BASE &&
                                              (save_rec->nakama_join[id] || save_rec->released[id]);
        if (!owned || rec.default_given)
            continue;
        // Marks the record so that defaults are given once, and a later call does not bring back
        // skills that were taken off.
        rec.default_given = 1;
        const int* row = chr_waza_def_get(id, limit - 5);
        // The row ends at -1, at 16 entries or at the equip limit. waza_equip_add still refuses
        // any skill the record has not learned.
        for (int i = 0; row && i < limit && i < 16 && row[i] != -1; ++i)
            waza_equip_add(&rec, row[i]);
    }
}

// --- items

int item_count_get(uint32_t item_id)
{
    if (!save_rec)
        return 0;
    // Only the low 12 bits name the row, so 0x1005 counts row 5.
    const uint32_t row = item_id & 0xfff;
    if (row >= uint32_t(ITEM_ROWS))
        return 0;
    // The total covers loose and equipped items as well as the entries of the plus list, and
    // item_add holds this whole sum to 99.
    int n = save_rec->item_own[row] + save_rec->item_equip[row];
    const uint32_t plus = std::min<uint32_t>(save_rec->item_plus_cnt, 100);
    for (uint32_t i = 0; i < plus; ++i)
        if (save_rec->plus[i].row == row)
            ++n;
    return n;
}

int item_add(int row)
{
    if (!save_rec)
        return 0;
    if (row < 0 || row >= ITEM_ROWS) {
        LogTxtPrintf("item_add: item row %d is outside 0..511\n", row);
        return 0;
    }
    if (item_count_get(uint32_t(row)) >= ITEM_COUNT_MAX)
        return 0;
    ++save_rec->item_own[row];
    save_rec->item_new_a[row] = 1;
    save_rec->item_new_b[row] = 1;
    // Success returns the row and refusal returns 0, so a result of 0 for row 0 does not tell the
    // two apart.
    return row;
}

// --- party totals

int chr_aff_get(int lead, int member)
{
    if (lead < 0 || member < 0 || lead >= CHR_AFF_IDS || member >= CHR_AFF_IDS)
        return 0;  // the table covers the cast's first 39 ids only
    int t = chr_aff_tbl[lead][member];
    // An entry of -1 defers to the mirrored pair. If that is -1 as well, the clamp turns it into
    // 0.
    if (t == -1)
        t = chr_aff_tbl[member][lead];
    return std::clamp(t, 0, 100);
}

namespace {

// Value 0 is kept in whole hundreds and value 5 stops at 999; the others pass unchanged.
int rated(int i, int64_t v)
{
    if (i == 0)
        return int(v / 100 * 100);
    if (i == 5)
        return int(std::min<int64_t>(v, 999));
    return int(v);
}

}  // namespace

void hensei_calc(int lead)
{
    chr_rec* l = chr_rec_get(lead);
    party_rec* p = party_cur_get();
    if (!l || !p) {
        LogTxtPrintf("hensei_calc: lead %d has no record\n", lead);
        return;
    }
    chr_cap_calc(l);
    // A count of 0 means an unset party: the members are emptied and the lead takes the hero
    // place.
    if (p->count == 0) {
        p->mark = p->count = 4;
        p->form[4] = 4;
        std::fill(std::begin(p->member), std::end(p->member), 0u);
        p->hero = uint32_t(lead);
    }
    chr_rec* team[4];
    int n = 0;
    for (uint32_t id : p->member)
        if (id != 0) {
            if (chr_rec* m = chr_rec_get(int(id)))
                team[n++] = m;
            else
                LogTxtPrintf("hensei_calc: member %u has no record\n", id);
        }
    // The lead goes in last and always, so the four places of team leave room for at most three
    // members.
    team[n++] = l;
    for (int i = 0; i < n; ++i)
        chr_cap_calc(team[i]);
    jin_default(*p, n);
    for (int k = 0; k < n; ++k) {
        chr_rec& m = *team[k];
        for (int i = 0; i < 15; ++i) {
            m.aff_rate[i] = 100;
            // Every calculation starts again from base, so repeated calls do not pile up rates.
            m.rated[i] = i == 0 ? m.base[0] / 100 * 100 : m.base[i];
        }
        std::fill(m.chr_flag, m.chr_flag + 7, 0);
        m.calc_ctr = uint8_t(m.calc_ctr + 3);
    }
    for (int k = 0; k < n; ++k)
        std::copy(team[k]->rated, team[k]->rated + 15, team[k]->rated2);
    for (int i = 0; i < 15; ++i) {
        int64_t sum = 0;
        for (int k = 0; k < n; ++k) {
            chr_rec& m = *team[k];
            int r = 100;
            if (&m != l) {
                const int a = std::min<int>(l->aff[m.chr_id & 255], 100);
                const int s = a + chr_aff_get(lead, m.chr_id);
                // s is the stored affinity plus the table value. A sum of 0 gives 50 percent, 60
                // gives 80, 100 gives 100 and 200 gives 120: below 100 each point counts half,
                // above it a fifth. The lead keeps 100.
                r = s < 100 ? 50 + s / 2 : 100 + (s - 100) / 5;
            }
            m.lead_aff_rate = r;
            // A value 0 of 1400 at 80 percent is 1120 and is stored as 1100. Totals add these
            // rounded values, not the exact ones.
            m.rated2[i] = rated(i, int64_t(m.rated[i]) * r / 100);
            sum += m.rated2[i];
        }
        l->party_total[i] = i == 0 ? int(sum / 100 * 100) : int(std::min<int64_t>(sum, 999));
    }
}

void hensei_calc_all()
{
    if (!save_rec)
        return;
    for (int id = 1; id <= 220; ++id)
        if (id <= 40 || id >= 180)
            chr_cap_calc(&save_rec->chr[id]);
    const int lead = save_rec->lead;
    if (party_rec* p = party_cur_get(); p && p->mark == 0) {
        // A count of 4 also keeps hensei_calc from taking its own branch for an unset party.
        p->mark = p->count = 4;
        std::fill(std::begin(p->member), std::end(p->member), 0u);
        p->hero = uint32_t(lead);
    }
    hensei_calc(lead);
}

int waza_cost_class(int waza_id)
{
    // Ids 1 to 5 are their own class, and 6 and 17 to 26 are class 6; these never consult the
    // skill table.
    if (waza_id >= 1 && waza_id <= 5)
        return waza_id;
    if (waza_id == 6 || (waza_id >= 17 && waza_id <= 26))
        return 6;
    return para2_waza_get(waza_id).cost_class;
}

// --- bonus parameter texts

void chr_para_text(const chr_rec* rec, int p, char* out)
{
    if (!out)
        return;
    // Emptied first, so refused input leaves an empty text and the appends below have a terminator
    // to start from. The buffer must hold the whole text, as no length is passed.
    out[0] = 0;
    if (!rec || p < 11 || p > 16 || rec->job_idx < 0 || rec->job_idx > 7)
        return;
    const int v = rec->job_blk[rec->job_idx][p - 7];
    if (p <= 13) {
        fullwidth_num_cat(out, para_card_count(p, v), 4);
        std::strcat(out, "枚");
        return;
    }
    int parts[3];
    para_bonus_parts(p, v, parts);
    static const char* const head[3] = {"テンパイ＋", "スター＋", "ＮＰ＋"};
    for (int k = 0; k < 3; ++k) {
        if (parts[k] == 0)
            continue;
        // The separator goes in only once something has been written, so parts {5, 0, 10} give the
        // first and third heads with one ＆ between them. Only the first part carries a percent
        // sign.
        if (out[0])
            std::strcat(out, "＆");
        std::strcat(out, head[k]);
        fullwidth_num_cat(out, parts[k], 1);
        if (k == 0)
            std::strcat(out, "％");
    }
}
