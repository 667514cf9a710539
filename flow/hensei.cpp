// Party application, ability and equipment bonuses, the party test and the
// camp's cost totals (see hensei.h).
#include "flow/hensei.h"

#include <algorithm>

#include "flow/chr_make.h"
#include "flow/chr_prog.h"
#include "flow/content.h"
#include "flow/para2.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "platform/log.h"

namespace {

// Level cost by cost class 1..6 and level 0..10.
constexpr int waza_cost_tbl[6][11] = {
    {0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 100},     {0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 100},
    {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 100},   {0, 10, 15, 20, 25, 30, 40, 50, 60, 70, 100},
    {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 100},   {0, 20, 50, 100, 150, 200, 400, 600, 800, 1000, 3000},
};

// Price of each strengthening level by stat.
constexpr int mj_up_tbl[7][11] = {
    {0, 5, 10, 20, 30, 50, 100, 200, 300, 400, 500},     {0, 5, 10, 20, 30, 50, 100, 200, 300, 400, 500},
    {0, 5, 10, 20, 30, 50, 100, 200, 300, 400, 500},     {0, 5, 10, 20, 30, 50, 100, 200, 300, 400, 500},
    {0, 5, 10, 20, 30, 50, 100, 200, 300, 400, 500},     {0, 25, 50, 100, 200, 300, 500, 700, 1000, 1500, 2000},
    {0, 25, 50, 100, 200, 300, 500, 700, 1000, 1500, 2000},
};

// The sum is formed in 64 bits, so the addition itself cannot overflow. The cast then keeps the
// low 32 bits: a result out of range wraps and is not capped.
void add(int32_t& w, int64_t amount) { w = static_cast<int32_t>(int64_t{w} + amount); }

// These four ids exclude one another: party_add_chk refuses a pairing as soon as both sides fall
// in this range.
bool linked(int id) { return id >= 250 && id <= 253; }

// The rows every member of a party shares; false for an ability without one.
bool shared_bonus_add(chr_rec& c, int a, int mode)
{
    int32_t* b = c.bonus;
    // The result only says whether the ability has a row here; ability_bonus_add relies on false
    // to try the own rows next. Amounts stack, so two other members with abilities 34 and 147 add
    // 35 each, 70 in all, to bonus[29].
    switch (a) {
    case 26: case 146: add(b[44], 1); return true;
    case 27: case 140: add(b[45], 1); return true;
    case 28: case 144: add(b[46], 1); return true;
    case 29: case 141: add(b[47], 1); return true;
    case 31: case 142: add(b[49], 1); return true;
    case 32: case 139: add(b[50], 1); return true;
    case 30: case 145: add(b[48], 40); return true;
    case 34: case 35: case 36: case 147: case 148: add(b[29], 35); return true;
    case 37: case 38: case 39: case 149: case 150: add(b[27], 35); return true;
    case 40: case 41: case 42: case 151: case 152: case 153: add(b[28], 35); return true;
    case 43: case 154:
        add(b[27], 20);
        add(b[28], 20);
        add(b[29], 20);
        return true;
    case 48: case 143:
        add(b[10], 20);
        add(b[1], 30);
        return true;
    case 49: add(b[14], 15); return true;
    case 50: case 155: add(b[24], 1); return true;
    case 52: case 156: add(b[26], 30); return true;
    case 53: case 54: case 55: case 157: case 158: add(b[42], 15); return true;
    // This ability and 47 are split: the first amount goes to every member, the second only to the
    // holder. With 25, the holder gains 1 in bonus[20] and 15 in bonus[37], while the others gain
    // only the 1.
    case 25:
        add(b[20], 1);
        if (mode == 0)
            add(b[37], 15);
        return true;
    case 47:
        add(b[1], 15);
        if (mode == 0)
            add(b[13], 1000);
        return true;
    default: return false;
    }
}

// The rows of the record's own ability only.
void own_bonus_add(chr_rec& c, int a)
{
    int32_t* b = c.bonus;
    int32_t* base = c.base;
    // Indexed by ability minus 75, so the table needs one entry for each id from 75 to 81: ability
    // 79 reads entry 4 and adds 75 to base[13].
    static const int np_add[7] = {20, 30, 40, 50, 75, 100, 500};
    if (a >= 75 && a <= 81) {
        add(base[13], np_add[a - 75]);
        return;
    }
    // The ranges here and below turn the id into a word or an amount: 73 adds 1 to bonus[32], 90
    // adds 3 to base[14], and 120 adds 1 to bonus[22].
    if (a >= 71 && a <= 74) {
        add(b[30 + a - 71], 1);
        return;
    }
    if (a >= 88 && a <= 92) {
        add(base[14], a - 87);
        return;
    }
    if (a >= 117 && a <= 121) {
        add(b[19 + a - 117], 1);
        return;
    }
    switch (a) {
    case 21: add(b[40], 20); add(b[31], 1); break;
    case 22: add(b[39], 1); break;
    case 23: add(b[41], 10); break;
    case 24: add(b[43], 4); break;
    case 33: add(b[51], 1); break;
    case 44: add(b[53], 1); break;
    case 45: add(b[52], 1); break;
    case 46: add(b[54], 1); break;
    case 51: add(b[25], 500); break;
    case 56:
        for (int w : {0, 2, 8, 9, 11})
            add(b[w], 40);
        break;
    // The amount is read from job_stat[0] at the time of the call, so that value has to be filled
    // in before the bonuses are applied.
    case 57: add(base[0], c.job_stat[0]); add(b[21], 3); break;
    case 58: add(b[38], 5); break;
    // The target words do not follow the ids in order: 82, 83 and 84 go to words 29, 27 and 28,
    // and 85, 86 and 87 further down go to stat_w 2, 0 and 1.
    case 82: add(b[29], 50); break;
    case 83: add(b[27], 50); break;
    case 84: add(b[28], 50); break;
    case 85: add(c.stat_w[2], 1); break;
    case 86: add(c.stat_w[0], 1); break;
    case 87: add(c.stat_w[1], 1); break;
    case 93: add(b[42], 10); break;
    case 94: add(b[42], 15); break;
    case 95: add(b[42], 20); break;
    case 96: add(base[0], 25000); break;
    case 97: add(base[0], 50000); break;
    case 98: add(base[0], 100000); break;
    case 99: add(b[38], 1); break;
    case 100: add(b[38], 2); break;
    case 101: add(b[38], 3); break;
    case 102: add(b[37], 10); break;
    case 103: add(b[37], 15); break;
    case 104: add(b[40], 20); break;
    case 105: add(b[1], 10); break;
    case 106: add(b[1], 20); break;
    case 107: add(b[1], 30); break;
    case 108: add(b[7], 88); break;
    case 109: add(b[10], 88); break;
    case 110: add(b[6], 88); break;
    case 111: add(b[15], 20); break;
    case 112: add(b[16], 20); break;
    case 113: add(b[14], 20); break;
    case 114: add(b[17], 20); break;
    case 115: add(b[12], 100); break;
    case 116: add(b[18], 200); break;
    case 130: add(b[51], 1); break;
    case 131: add(b[41], 10); break;
    case 132: add(b[37], 20); break;
    case 133: add(b[19], 3); break;
    case 134: add(b[43], 4); break;
    case 135: add(b[52], 1); break;
    case 136: add(b[53], 1); break;
    case 137: add(b[30], 1); add(b[31], 1); break;
    case 138: add(b[38], 5); break;
    default: break;
    }
}

}  // namespace

void ability_bonus_add(chr_rec* rec, int ability, int mode)
{
    if (!rec || ability == 0)
        return;
    // An ability with a shared row never reaches the own rows. In mode 0, ability 96 adds 25000 to
    // base[0]; in any other mode it adds nothing, because it has no shared row.
    if (!shared_bonus_add(*rec, ability, mode) && mode == 0)
        own_bonus_add(*rec, ability);
}

void party_bonus_add(chr_rec* rec, int ex_ability, const party_rec* p)
{
    if (!rec)
        return;
    // The own ability counts even without a party row. Everything here only adds to the record, so
    // calling it twice without resetting the words in between counts the bonuses twice.
    ability_bonus_add(rec, ex_ability, 0);
    if (!p)
        return;
    // The order must match p->ex: entries 0 to 2 belong to the members and entry 3 to the hero.
    const uint32_t place[PARTY_MEMBER_PLACES] = {p->member[0], p->member[1], p->member[2], p->hero};
    for (int i = 0; i < PARTY_MEMBER_PLACES; ++i) {
        const int id = int(place[i]);
        const int a = int(p->ex[i]);
        // The record's own id is skipped because its ability was already added above in mode 0.
        // Empty places and members without an ability are skipped as well.
        if (id > 0 && id != rec->chr_id && a != 0)
            shared_bonus_add(*rec, a, 1);
    }
}

void equip_bonus_add(chr_rec* rec, int type)
{
    if (!rec)
        return;
    switch (type) {
    case 1: add(rec->base[13], 30); return;
    case 2: add(rec->base[13], 200); return;
    case 3: add(rec->base[14], 1); return;
    case 4: add(rec->base[14], 5); return;
    default: break;
    }
    // Types other than 1 to 4 are looked up as a word and an amount. A word outside 0 to 63 would
    // write beyond the bonus words, so such a row adds nothing.
    const equip_kouka_row k = equip_kouka_get(type);
    if (k.word >= 0 && k.word < 64)
        add(rec->bonus[k.word], k.amount);
}

void hensei_row_calc(party_rec* p, chr_rec* const recs[4])
{
    if (!p)
        return;
    std::fill(p->sums, p->sums + 15, 0u);
    std::fill(std::begin(p->sums_clr), std::end(p->sums_clr), 0u);
    // The sums are stored unsigned but hold signed values, so each is read back as int32_t before
    // adding. A sum of -5 plus a base value of 8 therefore gives 3.
    for (int k = 0; k < 4; ++k)
        if (recs && recs[k])
            for (int i = 0; i < 15; ++i)
                p->sums[i] = uint32_t(int64_t{int32_t(p->sums[i])} + recs[k]->base[i]);
    // The list is emptied before the formation is checked, so an invalid formation still leaves
    // valid sums and an empty list instead of old entries.
    p->extra_cnt = 0;
    std::fill(std::begin(p->extra), std::end(p->extra), 0u);
    if (p->form_idx >= uint32_t(PARTY_FORMATIONS)) {
        LogTxtPrintf("hensei_row_calc: formation %u is no formation\n", p->form_idx);
        return;
    }
    const uint32_t* abi = p->form_abi[p->form_idx];
    // Zeros are squeezed out: abilities 12, 0, 40, 0, 0, 7 become 12, 40, 7 with a count of 3.
    for (int i = 0; i < 6; ++i)
        if (abi[i] != 0)
            p->extra[p->extra_cnt++] = abi[i];
}

void hensei_set(party_rec* p, chr_rec* r)
{
    if (!p || !save_rec)
        return;
    const uint32_t place[PARTY_MEMBER_PLACES] = {p->member[0], p->member[1], p->member[2], p->hero};
    chr_rec* recs[4] = {};
    for (int i = 0; i < PARTY_MEMBER_PLACES; ++i) {
        const int id = int(place[i]);
        if (id <= 0)
            continue;
        recs[i] = r && r->chr_id == id ? r : chr_rec_get(id);
        if (!recs[i])
            LogTxtPrintf("hensei_set: member %d has no record\n", id);
    }
    // From here the work is done on the save's fixed row. The test skips a pointless self-copy
    // when the caller passes that very row.
    if (p != &save_rec->fixed_party)
        save_rec->fixed_party = *p;
    party_rec& f = save_rec->fixed_party;
    for (int i = 0; i < PARTY_MEMBER_PLACES; ++i)
        if (recs[i]) {
            // Ability and job slot go into the records before chr_rec_calc runs on them below.
            recs[i]->ex_ability = int32_t(f.ex[i]);
            recs[i]->job_slot = party_job_slot(f, recs[i]->chr_id);
        }
    // A selector beyond the table is only logged: sel_val keeps the value that came with p and the
    // rest still runs. For a valid one, the low 16 bits of the table word are kept.
    const int sel = f.sel;
    if (save_v2_on()) {
        if (sel < 256)
            f.sel_val = uint16_t(save_v2->party_sel[sel] & 0xFFFF);
        else
            LogTxtPrintf("hensei_set: selector %d is outside 0..255\n", sel);
    } else if (sel < 64) {
        f.sel_val = uint16_t(save_rec->party_sel[sel] & 0xFFFF);
    } else {
        LogTxtPrintf("hensei_set: selector %d is outside 0..63\n", sel);
    }
    p->sel_val = f.sel_val;
    for (int i = 0; i < 3; ++i)
        if (recs[i])
            chr_rec_calc(recs[i]);
    if (recs[3]) {
        // The flag is raised only for the fourth record's calculation and then put back, so the
        // state the caller had set survives.
        const uint32_t was = save_rec->fixed_party_on;
        save_rec->fixed_party_on = 1;
        chr_rec_calc(recs[3]);
        save_rec->fixed_party_on = was;
    }
    // Has to follow the calculations, since it sums the base values of the finished records.
    hensei_row_calc(&f, recs);
    // The totals were written to the fixed row only, so a separate caller row needs them copied
    // back.
    if (p != &f) {
        std::copy(f.sums, f.sums + 32, p->sums);
        std::copy(std::begin(f.sums_clr), std::end(f.sums_clr), p->sums_clr);
        p->extra_cnt = f.extra_cnt;
        std::copy(std::begin(f.extra), std::end(f.extra), p->extra);
    }
}

int party_add_chk(int a, int b)
{
    if (linked(a) && linked(b))
        return 0;
    const party_rec* p = party_cur_get();
    uint32_t place[PARTY_MEMBER_PLACES] = {};
    // Without a current party all places stay 0, which in_party ignores, so only the tests against
    // a can refuse.
    if (p) {
        place[0] = p->member[0];
        place[1] = p->member[1];
        place[2] = p->member[2];
        place[3] = p->hero;
    }
    auto in_party = [&](int id) {
        for (uint32_t m : place)
            if (m != 0 && chr_same_chk(int(m), id))
                return true;
        return false;
    };
    // A unit is accepted or refused as a whole: one conflicting member is enough. For a unit of
    // 12, 0, 30, 0 and lead 30, the empty entry is skipped and the third refuses it.
    if (const int* unit = sp_member_get(b)) {
        for (int i = 0; i < 4; ++i) {
            const int u = unit[i];
            if (u <= 0)
                continue;
            if (u == a || in_party(u) || (linked(a) && linked(u)))
                return 0;
        }
        return 1;
    }
    return b != a && !in_party(b) ? 1 : 0;
}

int waza_cost_total(const chr_rec* rec)
{
    if (!rec)
        return 0;
    int64_t total = 0;
    const int n = std::clamp(rec->waza_cnt, 0, CHR_WAZA_MAX);
    for (int i = 0; i < n; ++i) {
        // Classes above 6 are priced as class 6; 0 and below cost nothing. The table has no row
        // for class 0, hence the index c - 1.
        const int c = std::min(waza_cost_class(rec->waza_id[i]), 6);
        if (c <= 0)
            continue;
        const int l = std::clamp(rec->waza_level[i], 0, 10);
        // Adds up every level on the way, not just the one reached: class 1 at level 3 costs 0 + 3
        // + 6 + 9 = 18.
        for (int lv = 0; lv <= l; ++lv)
            total += waza_cost_tbl[c - 1][lv];
    }
    return static_cast<int>(std::min<int64_t>(total, INT32_MAX));
}

int mj_up_total(const chr_rec* rec)
{
    if (!rec)
        return 0;
    const para2_chr& r = para2_chr_get(rec->chr_id);
    int64_t total = 0;
    for (int s = 0; s < 7; ++s) {
        const int l = rec->mj_up_lv[s];
        if (l < 0)
            continue;
        const int lv = std::min(l, 10);
        // Three stats use the table price unchanged; for the others a weight of 10 gives 100
        // percent and a weight of 6 gives 80.
        const int64_t w = (s == 0 || s == 5 || s == 6) ? 100 : (int64_t{r.stat_weight[s]} + 10) * 5;
        // The reached level's price is multiplied by the level plus one, unlike the running sum in
        // waza_cost_total. Stat 1 at level 3 with weight 6 gives 80 * 20 / 100 = 16, times 4 = 64.
        // The division comes first, so fractions are dropped before multiplying.
        total += int64_t{lv + 1} * (w * mj_up_tbl[s][lv] / 100);
    }
    // A weight below -10 makes an amount negative, so the total is limited at both ends.
    return static_cast<int>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}
