// Equipment items (see item.h).
#include "flow/item.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/vg_font.h"
#include "flow/content.h"
#include "flow/para2.h"
#include "flow/save.h"
#include "platform/log.h"

// Resolves item ids to rows of the para2 item table and derives names, prices, descriptions and
// stat texts from them, then moves pieces between the save's stock counters and the equipment
// slots. An id with ITEM_FORGED goes through item_plus_find to reach its base row; other ids carry
// the row directly. Equipping keeps three things in step: the slot in the chr_rec, the own/equip
// counters of a plain row and the owner field of an enhanced entry. For the inventory,
// item_list_make must run before item_list_sort, which filters and orders what the first one
// collected.
item_list_rec item_list;
item_list_rec item_list_sorted;

namespace {

// Percent applied to a price step, indexed by item type 0..19; type 12 doubles the step, type 15
// takes 65 percent of it.
constexpr int type_factor[20] = {100, 100, 90, 70, 95, 110, 130, 120, 85, 105,
                                 115, 125, 200, 160, 115, 65, 80, 150, 100, 100};
// Base prices by rank 0..10. Kinds 0..15 share the first row, kind 16 takes the second and kind 17
// the third.
constexpr int price_step[3][11] = {
    {10, 100, 400, 1500, 6000, 12000, 25000, 50000, 100000, 200000, 300000},
    {2, 200, 800, 2400, 9000, 18000, 40000, 85000, 180000, 400000, 800000},
    {3, 300, 1500, 4000, 15000, 30000, 60000, 120000, 300000, 600000, 1000000},
};

// Indexed by stat kind, so the order is fixed: 0..17 match the stat columns of a table row and
// 21..35 its ex_sel 1..15.
const char* const stat_name[ITEM_STAT_KINDS] = {
    "リーチ１発", "テンパイ", "ハイパイ", "ツモアガリ", "点数", "チャージ力", "チャージ力", "最大ＳＰ", "最大ＳＰ",
    "消費ＳＰ", "消費ＳＰ", "ＳＰ回復量", "鳴き麻痺攻撃", "鳴き毒攻撃", "麻痺レジスト", "毒レジスト",
    "最大ゲージＬＶ", "初期ゲージＬＶ", "いろいろ", "かず", "最大値", "裏ドラ", "毎ツモＳＰ回復", "毎局ＳＰ回復",
    "ドラ捨てＳＰ回復", "ドラツモＳＰ回復", "鳴きＳＰ回復", "鳴きゲージアップ", "ドラ捨てゲージアップ",
    "ドラ持ちゲージアップ", "捨て牌ＳＰ削り", "捨て牌麻痺", "捨て牌毒", "牌透視", "危険牌察知", "ポイント２倍",
};

bool forged(uint32_t id) { return (id & ITEM_FORGED) != 0; }

bool linked(int id) { return id >= 250 && id <= 253; }

// The plain row of an id, or -1 for an enhanced id without an entry.
int row_of(uint32_t id)
{
    if (!forged(id))
        return int(id & 0xfff);
    const item_plus* e = item_plus_find(id & 0xfff);
    return e ? int(e->row & 0xfff) : -1;
}

// An enhanced id without an entry falls back to row 0, so the getters built on this answer with
// row 0's values instead of failing.
const para2_item& row_rec(uint32_t id)
{
    const int r = row_of(id);
    return para2_item_get(r < 0 ? 0 : r);
}

// A slot list of the equip table: entries up to the first below 1.
bool slot_lists(int chr_id, int slot, int type)
{
    // The bounds are tested before the table is indexed, and a type below 1 is refused because
    // such values end a list.
    if (chr_id < 0 || chr_id >= CHR_ID_COUNT || slot < 0 || slot >= BUKI_SLOTS || type < 1)
        return false;
    for (int t : buki_type_tbl[chr_id][slot]) {
        if (t < 1)
            return false;
        if (t == type)
            return true;
    }
    return false;
}

// Slot 1 of the linked characters stays closed until the PROG_LINKED_SUB flag is set, and without
// a save; other characters have no such condition.
bool slot1_open(int chr_id) { return !linked(chr_id) || (save_rec && save_rec->prog_flag[PROG_LINKED_SUB] != 0); }

// The pieces owned (not equipped) and equipped of a plain row, or null for
// a row outside the arrays.
uint8_t* own_of(int row) { return save_rec && row >= 0 && row < ITEM_ROWS ? &save_rec->item_own[row] : nullptr; }
// Uses the same bounds as own_of, so when one answers non-null for a row the other does too;
// buki_equip_clear and buki_equip_set test one pointer and rely on this for the other.
uint8_t* equip_of(int row)
{
    return save_rec && row >= 0 && row < ITEM_ROWS ? &save_rec->item_equip[row] : nullptr;
}

// Ignores the owner and slot bits, so an inventory id matches the bare id in a slot. The forged
// bit has to agree because serial 5 and row 5 have the same low bits.
bool same_item(uint32_t a, uint32_t b) { return forged(a) == forged(b) && (a & 0xfff) == (b & 0xfff); }

int grade_pct(const item_plus& e) { return e.grade == 1 ? 110 : e.grade == 2 ? 120 : e.grade == 3 ? 130 : 100; }

// Fixed assignment of types to slots, applied by item_list_sort on top of the per-character table.
// Type 1 is the one type that fits two slots.
bool slot_fits(int type, int slot)
{
    if (type >= 2 && type <= 12)
        return slot == 0;
    if (type == 1)
        return slot == 0 || slot == 1;
    if (type == 13 || type == 14)
        return slot == 1;
    if (type >= 15 && type <= 17)
        return slot == 2;
    if (type == 18)
        return slot == 3;
    if (type == 19)
        return slot == 4;
    return false;
}

}  // namespace

item_plus* item_plus_find(uint32_t serial)
{
    if (!save_rec)
        return nullptr;
    // The stored count is capped at 100, so a damaged save cannot stretch the search beyond that
    // many entries.
    const uint32_t n = std::min<uint32_t>(save_rec->item_plus_cnt, 100);
    for (uint32_t i = 0; i < n; ++i)
        if (save_rec->plus[i].serial == serial)
            return &save_rec->plus[i];
    return nullptr;
}

int item_row_get(uint32_t item_id) { return std::max(row_of(item_id), 0); }

// A plain id answers the table's own name, an enhanced id a shared buffer that the next enhanced
// name overwrites; copy the text before asking for another.
const char* item_name_get(uint32_t item_id)
{
    if (!forged(item_id))
        return para2_item_get(int(item_id & 0xfff)).name;
    const item_plus* e = item_plus_find(item_id & 0xfff);
    if (!e)
        return nullptr;
    static char buf[sizeof(para2_item::name) + 8];
    static const char* const suffix[4] = {"", "＋１", "＋２", "＋３"};
    const para2_item& r = para2_item_get(int(e->row & 0xfff));
    // The precision stops the read at the end of the name field even when no terminator is stored
    // there. A grade above 3 gets no suffix.
    std::snprintf(buf, sizeof buf, "%.*s%s", int(sizeof r.name), r.name, suffix[e->grade <= 3 ? e->grade : 0]);
    return buf;
}

int item_kind_get(uint32_t item_id) { return row_rec(item_id).kind; }
int item_type_get(uint32_t item_id) { return row_rec(item_id).type; }
int item_rank_get(uint32_t item_id) { return row_rec(item_id).rank; }
int item_icon_get(uint32_t item_id) { return row_rec(item_id).icon; }

// A price stored in the row wins; otherwise it is the step for kind and rank times the type's
// percent. Kind 3, rank 4, type 6 gives 6000 * 130 / 100 = 7800. A negative row costs 1, and a
// kind, rank or type outside the tables gives 0.
int item_price_row(int row)
{
    if (row < 0)
        return 1;
    const para2_item& r = para2_item_get(row);
    if (r.price != 0)
        return r.price;
    if (r.kind < 0 || r.kind > 17)
        return 0;
    if (r.rank < 0 || r.rank > 10 || r.type < 0 || r.type > 19) {
        LogTxtPrintf("item row %d: rank %d or type %d is outside the price tables\n", row, r.rank, r.type);
        return 0;
    }
    const int step = price_step[r.kind <= 15 ? 0 : r.kind - 15][r.rank];
    return int(int64_t{step} * type_factor[r.type] / 100);
}

// Without a sell value of its own a row sells for a fifth of its price, rounded down: 7800 gives
// 1560.
int item_sell_row(int row)
{
    if (row < 0)
        return 1;
    const para2_item& r = para2_item_get(row);
    return r.sell != 0 ? r.sell : item_price_row(row) / 5;
}

// An enhanced item costs its base row's price raised by 10, 20 or 30 percent for grade 1, 2 or 3:
// 7800 at grade 2 becomes 9360. An id without an entry costs 1.
int item_price_get(uint32_t item_id)
{
    if (!forged(item_id))
        return item_price_row(int(item_id & 0xfff));
    const item_plus* e = item_plus_find(item_id & 0xfff);
    if (!e)
        return 1;
    return int(int64_t{item_price_row(int(e->row & 0xfff))} * grade_pct(*e) / 100);
}

int item_sell_get(uint32_t item_id)
{
    if (!forged(item_id))
        return item_sell_row(int(item_id & 0xfff));
    const item_plus* e = item_plus_find(item_id & 0xfff);
    if (!e)
        return 1;
    // Scales the base row's sell value, not the enhanced price; 1560 at grade 3 gives 2028. The
    // product is formed in 64 bits so that a large table value cannot overflow it.
    return int(int64_t{item_sell_row(int(e->row & 0xfff))} * grade_pct(*e) / 100);
}

// The block is cleared and refilled on each call, so a pointer from an earlier call then shows the
// newer item. buki_cmp therefore sums up one item before it asks for the next.
const item_info* item_info_make(uint32_t item_id)
{
    static item_info info;
    info = item_info{};
    const item_plus* e = forged(item_id) ? item_plus_find(item_id & 0xfff) : nullptr;
    if (forged(item_id) && !e)
        return nullptr;
    info.item_id = item_id;
    info.row = row_of(item_id);
    info.owner = e ? int32_t(e->owner) : 0;
    info.price = item_price_get(item_id);
    info.sell = item_sell_get(item_id);
    const para2_item& r = para2_item_get(info.row);
    for (int32_t w : r.waza)
        if (w != 0)
            info.waza[info.waza_cnt++] = w;
    // The column number is the stat kind, and zero columns are dropped. With the extra bonus below
    // at most 19 pairs are written, which fits the 20 of info.stat.
    for (int k = 0; k < 18; ++k)
        if (r.stat[k] != 0) {
            info.stat[info.stat_cnt][0] = k;
            info.stat[info.stat_cnt][1] = r.stat[k];
            ++info.stat_cnt;
        }
    // Selector 1..15 becomes stat kind 21..35, so selector 1 is shown as "裏ドラ". Unlike the columns
    // above, it is listed even with a value of 0.
    if (r.ex_sel >= 1 && r.ex_sel <= 15) {
        info.stat[info.stat_cnt][0] = 20 + r.ex_sel;
        info.stat[info.stat_cnt][1] = r.ex_val;
        ++info.stat_cnt;
    }
    // Each grade step brings one {kind, value} pair; grade 2 reads pair[0..3]. The limit of 3
    // guards against a larger stored grade.
    if (e)
        for (int i = 0; i < std::min<int>(e->grade, 3); ++i) {
            info.plus[i][0] = e->pair[2 * i];
            info.plus[i][1] = e->pair[2 * i + 1];
            ++info.plus_cnt;
        }
    return &info;
}

// The kind decides the sign and the unit around the value. The buffer is shared, so a text lasts
// until the next call.
const char* item_stat_text(int kind, int value)
{
    static char buf[128];
    buf[0] = 0;
    if (kind < 0 || kind >= ITEM_STAT_KINDS)
        return buf;
    const char* name = stat_name[kind];
    auto num = [&](const char* sign, const char* tail) {
        std::strcat(buf, sign);
        fullwidth_num_cat(buf, value, 1);
        std::strcat(buf, tail);
    };
    // Both kinds are costs and carry a minus sign: kind 9 is a flat amount, kind 10 a percentage.
    if (kind == 9 || kind == 10) {
        std::strcpy(buf, "消費ＳＰ");
        num("－", kind == 10 ? "％" : "");
    } else if (kind == 30) {
        std::strcpy(buf, name);
        num("－", "");
    } else if (kind >= 33) {
        // Kinds 33..35 are effects that are simply present, so the name stands without a number.
        std::strcpy(buf, name);
    } else if (kind == 6 || kind == 8) {
        // Kinds 6 and 8 share their names with the flat bonuses 5 and 7; the "ｘ" and "％" tell them
        // apart.
        std::strcpy(buf, name);
        num("ｘ", "％");
    } else if ((kind >= 12 && kind <= 15) || kind == 31 || kind == 32) {
        std::strcpy(buf, name);
        num("＋", "％");
    } else {
        std::strcpy(buf, name);
        num("＋", "");
    }
    return buf;
}

// Two parameter ranges map to two stretches of item_count: 17..26 to entries 2..11 and 27..36 to
// entries 61..70.
int abi_bought_chk(int p)
{
    if (!save_rec)
        return 0;
    if (p >= 17 && p <= 26)
        return int(save_rec->item_count[p - 15]);
    if (p >= 27 && p <= 36)
        return int(save_rec->item_count[p + 34]);
    return 0;
}

// The item's type must be in the character's list for the slot, and slot 1 must also be open.
// Ownership is not looked at.
int buki_equip_ok(uint32_t item_id, int chr_id, int slot)
{
    const int type = item_type_get(item_id);
    if (type < 1 || !slot_lists(chr_id, slot, type))
        return 0;
    return slot != 1 || slot1_open(chr_id) ? 1 : 0;
}

// A first entry below 1 means an empty type list, so such a character has no slot 1 at all.
int buki_sub_ok(int chr_id)
{
    if (chr_id < 0 || chr_id >= CHR_ID_COUNT || buki_type_tbl[chr_id][1][0] < 1)
        return 0;
    return slot1_open(chr_id) ? 1 : 0;
}

int buki_sub_type_ok(int chr_id, int type) { return slot1_open(chr_id) && slot_lists(chr_id, 1, type) ? 1 : 0; }

int buki_slot_type_ok(int chr_id, int type, int slot)
{
    // Type 0 passes for any character and slot, before the other tests; it is the value
    // item_list_sort takes as "no filter".
    if (type == 0)
        return 1;
    if (slot == 1 && !slot1_open(chr_id))
        return 0;
    return slot_lists(chr_id, slot, type) ? 1 : 0;
}

// Copies only the slot value. Counters and the owner field stay as they are, so a piece shared by
// the linked characters is counted once.
void buki_share_sync(chr_rec* rec, int slot)
{
    if (!rec || !linked(rec->chr_id) || slot < 0 || slot > 3)
        return;
    for (int id = 250; id <= 253; ++id) {
        chr_rec* o = chr_rec_get(id);
        if (!o || o == rec)
            continue;
        // Character 252 keeps a slot 1 of its own: it neither receives nor passes on that slot.
        if (slot == 1 && (id == 252 || rec->chr_id == 252))
            continue;
        o->equip[slot] = rec->equip[slot];
    }
}

int buki_equip_clear(chr_rec* rec, int slot)
{
    if (!rec || slot < 0 || slot > 3 || rec->equip[slot] == 0)
        return 0;
    // The id is kept before the slot is zeroed, since the counters or the owner are settled from
    // it afterwards.
    const uint32_t id = rec->equip[slot];
    rec->equip[slot] = 0;
    buki_share_sync(rec, slot);
    if (forged(id)) {
        if (item_plus* e = item_plus_find(id & 0xfff))
            e->owner = 0;
    } else if (uint8_t* eq = equip_of(int(id & 0xfff)); eq && *eq > 0) {
        // The piece moves back to stock only when the equip counter is above 0; otherwise the
        // unsigned byte would wrap and a piece would appear from nowhere.
        --*eq;
        ++*own_of(int(id & 0xfff));
    }
    return 1;
}

// Does not test whether the character may wear the item (buki_equip_ok does) and does not take it
// off another wearer (buki_unequip_all does).
int buki_equip_set(chr_rec* rec, int slot, uint32_t item_id)
{
    if (!rec || slot < 0 || slot > 3)
        return 0;
    // The old piece goes back first, so putting on the same plain row again finds it in stock and
    // leaves the counters unchanged.
    buki_equip_clear(rec, slot);
    if (forged(item_id)) {
        // Drops the owner and slot bits that an inventory id may carry; a slot holds just the
        // forged bit and the serial.
        rec->equip[slot] = item_id & (ITEM_FORGED | 0xfff);
        if (item_plus* e = item_plus_find(item_id & 0xfff))
            e->owner = uint32_t(rec->chr_id);
    } else {
        const int row = int(item_id & 0xfff);
        rec->equip[slot] = uint32_t(row);
        if (uint8_t* own = own_of(row); own && *own > 0) {
            --*own;
            ++*equip_of(row);
        }
    }
    buki_share_sync(rec, slot);
    return 1;
}

// The owner bits of an inventory id name the wearer, and there one matching slot is cleared. A
// plain id without a match ends here, as other wearers of that row hold different pieces. An
// enhanced item is unique, so the records are searched for its serial.
void buki_unequip_all(uint32_t item_id)
{
    const int owner = int((item_id >> 12) & 0xfff);
    if (chr_rec* o = owner ? chr_rec_get(owner) : nullptr)
        for (int s = 0; s < 4; ++s)
            if (o->equip[s] != 0 && same_item(o->equip[s], item_id)) {
                buki_equip_clear(o, s);
                return;
            }
    if (!forged(item_id))
        return;
    for (int id = 0; id < CHR_REC_COUNT; ++id)
        if (chr_rec* r = chr_rec_get(id))
            for (int s = 0; s < 4; ++s)
                if (r->equip[s] != 0 && same_item(r->equip[s], item_id))
                    buki_equip_clear(r, s);
}

int buki_cmp(uint32_t candidate, int chr_id, int slot)
{
    const chr_rec* rec = chr_rec_get(chr_id);
    if (!rec || slot < 0 || slot > 3)
        return 0;
    const uint32_t worn = rec->equip[slot];
    if (worn != 0 && same_item(worn, candidate))
        return 3;
    if (worn == 0)
        return 1;
    // Row stats and enhancement pairs of the same kind are added together, while has[] separates a
    // kind that is absent from one whose sum is 0.
    int64_t sum[2][ITEM_STAT_KINDS] = {};
    bool has[2][ITEM_STAT_KINDS] = {};
    const uint32_t ids[2] = {candidate, worn};
    for (int i = 0; i < 2; ++i) {
        const item_info* info = item_info_make(ids[i]);
        // A candidate that cannot be described counts as even, while a worn item that cannot be
        // described loses to the candidate.
        if (!info)
            return i == 0 ? 0 : 1;
        auto put = [&](int kind, int value) {
            if (kind >= 0 && kind < ITEM_STAT_KINDS) {
                sum[i][kind] += value;
                has[i][kind] = true;
            }
        };
        for (int k = 0; k < info->stat_cnt; ++k)
            put(info->stat[k][0], info->stat[k][1]);
        for (int k = 0; k < info->plus_cnt; ++k)
            put(info->plus[k][0], info->plus[k][1]);
    }
    // Kinds found on both items are compared by value, a larger number counting as better whatever
    // the kind. Kinds found on one item are only counted, in own_c and own_w.
    int better = 0, worse = 0, own_c = 0, own_w = 0;
    for (int k = 0; k < ITEM_STAT_KINDS; ++k) {
        if (has[0][k] && has[1][k]) {
            better += sum[0][k] > sum[1][k];
            worse += sum[0][k] < sum[1][k];
        } else {
            own_c += has[0][k];
            own_w += has[1][k];
        }
    }
    if (better == worse && own_c == own_w)
        return 0;
    // With equally many unshared kinds the majority decides: 2 better and 1 worse gives 1. With
    // unequal numbers the shared kinds must agree, so the same 2 against 1 gives 0.
    if (own_c == own_w)
        return better > worse ? 1 : 2;
    if (worse > 0 && better == 0)
        return 2;
    if (worse > 0)
        return 0;
    return better > 0 ? 1 : 0;
}

// Collects worn pieces first, then plain stock, then enhanced items without an owner. Entries past
// ITEM_LIST_MAX are dropped.
void item_list_make()
{
    item_list.count = 0;
    if (!save_rec)
        return;
    auto push = [&](uint32_t id, int owner, int count, int sell) {
        if (item_list.count >= ITEM_LIST_MAX)
            return;
        item_list.ent[item_list.count++] = {id, owner, count, sell, 0};
    };
    for (int c = 0; c < CHR_REC_COUNT; ++c) {
        const chr_rec& r = save_rec->chr[c];
        if (r.comp_c == 0)
            continue;
        for (int s = 0; s < 4; ++s) {
            const uint32_t e = r.equip[s];
            if (e == 0)
                continue;
            // Shifted by 24, the 16 lands on bit 28, which is ITEM_FORGED. Serial 7 in slot 2 of
            // character 5 becomes 0x12005007.
            const uint32_t slot_bits = uint32_t(s) | (forged(e) ? 16u : 0u);
            push((slot_bits << 24) | (uint32_t(c & 0xfff) << 12) | (e & 0xfff), c, 1,
                 item_sell_get(e & (ITEM_FORGED | 0xfff)));
        }
    }
    for (int row = 1; row <= 230; ++row)
        if (save_rec->item_own[row] != 0)
            push(uint32_t(row), 0, save_rec->item_own[row], item_sell_row(row));
    const uint32_t n = std::min<uint32_t>(save_rec->item_plus_cnt, 100);
    // Enhanced items with an owner are skipped here because they enter the list through the
    // wearer's slot.
    for (uint32_t i = 0; i < n; ++i)
        if (save_rec->plus[i].owner == 0) {
            const uint32_t id = (save_rec->plus[i].serial & 0xfff) | ITEM_FORGED;
            push(id, 0, 1, item_sell_get(id));
        }
}

// Builds one number per entry with the main criterion in the high bits and the row as tie-breaker
// in the low ones. Keys other than 0, 1, 3 and 5 sort by row alone.
void item_list_sort(int slot, int key, int filter, int chr_id)
{
    struct keyed {
        uint64_t key;  // wide: a price of 2,000,000 shifted past a row number overflows 32 bits
        int index;
    };
    static keyed keys[ITEM_LIST_MAX];
    int n = 0;
    const int count = std::clamp(item_list.count, 0, ITEM_LIST_MAX);
    for (int i = 0; i < count; ++i) {
        const item_list_ent& e = item_list.ent[i];
        const uint32_t id = e.item_id & (ITEM_FORGED | 0xfff);
        const int type = item_type_get(id);
        if (!buki_equip_ok(id, chr_id, slot) || type < 1 || type > 19 || !slot_fits(type, slot))
            continue;
        if (filter != 0 && filter != type)
            continue;
        const uint64_t r = uint64_t(item_row_get(id));
        uint64_t k = r;
        // Higher rank comes first, then lower type: rank 3, type 5 gives 3095. Types stay below
        // 1000, so they cannot cross into another rank.
        if (key == 0 || key == 1)
            k = (uint64_t(uint32_t(item_rank_get(id) * 1000 - type + 100)) << 16) + r;
        else if (key == 3)
            k = (uint64_t(uint32_t(item_price_get(id))) << 12) + r;
        else if (key == 5)
            k = (uint64_t(uint32_t(100 - type)) << 16) + r;
        keys[n++] = {k, i};
    }
    // Stable, so pieces with equal keys keep the order of item_list, worn ones ahead of stock.
    std::stable_sort(keys, keys + n, [](const keyed& a, const keyed& b) { return a.key > b.key; });
    item_list_sorted.count = n;
    for (int i = 0; i < n; ++i)
        item_list_sorted.ent[i] = item_list.ent[keys[i].index];
}
