// Equipment items: item ids, names with the grade suffix of an enhanced
// item, prices, the item description block, stat texts, the hero-job shop
// flags, equipping and the inventory list. (item_add and item_count_get are
// in flow/chr_prog.h.)
//
// An item_id holds the master row in bits 0..11 (or, with bit 28, the serial
// of an enhanced item); in inventory rows bits 12..23 hold the owner's
// chr_id and bits 24..27 the equipment slot.
#pragma once

#include <cstdint>

#include "flow/chr_rec.h"
#include "flow/gameflag_rec.h"

constexpr uint32_t ITEM_FORGED = 1u << 28;
constexpr int ITEM_STAT_KINDS = 36;
constexpr int ITEM_LIST_MAX = 2048;

// The description of one item (item_info_make refills one static block).
struct item_info {
    uint32_t item_id;
    int32_t row;    // base row
    int32_t owner;  // owner chr_id of an enhanced item, 0 none
    int32_t price;
    int32_t sell;
    int32_t waza_cnt;
    int32_t waza[4];
    int32_t stat_cnt;
    int32_t stat[20][2];  // {stat kind, value}
    int32_t plus_cnt;
    int32_t plus[4][2];   // the enhanced item's own pairs
};

// One row of the inventory list.
struct item_list_ent {
    uint32_t item_id;  // with owner and slot bits for an equipped piece
    int32_t owner;     // 0 for owned pieces
    int32_t count;
    int32_t sell;
    int32_t rsv;
};
static_assert(sizeof(item_list_ent) == 20);

struct item_list_rec {
    int32_t count;
    item_list_ent ent[ITEM_LIST_MAX];
};
// The inventory list (item_list_make) and the sorted list (item_list_sort).
extern item_list_rec item_list;
extern item_list_rec item_list_sorted;

// The enhanced item with this serial, or null.
item_plus* item_plus_find(uint32_t serial);
int item_row_get(uint32_t item_id);
// The row's name; an enhanced item's base name with "＋１".."＋３" (in a
// static buffer); null for an enhanced id without an entry.
const char* item_name_get(uint32_t item_id);
int item_kind_get(uint32_t item_id);
int item_type_get(uint32_t item_id);
int item_rank_get(uint32_t item_id);
int item_icon_get(uint32_t item_id);
int item_price_row(int row);
int item_sell_row(int row);
int item_price_get(uint32_t item_id);
int item_sell_get(uint32_t item_id);
// Fills and answers the static description block; null for an enhanced id
// without an entry.
const item_info* item_info_make(uint32_t item_id);
// The text of one bonus into a static buffer; an empty text for a kind
// outside 0..35.
const char* item_stat_text(int kind, int value);
// The purchase flag of the shop ability of parameter p (17..36); 0 for
// other parameters.
int abi_bought_chk(int p);

int buki_equip_ok(uint32_t item_id, int chr_id, int slot);
int buki_sub_ok(int chr_id);
int buki_sub_type_ok(int chr_id, int type);
int buki_slot_type_ok(int chr_id, int type, int slot);
// Puts an item into slot 0..3 of a record; 1 when stored.
int buki_equip_set(chr_rec* rec, int slot, uint32_t item_id);
// Empties slot 0..3 of a record; 1 when something was removed.
int buki_equip_clear(chr_rec* rec, int slot);
// The linked characters 250..253 share slots 0, 2, 3 (all four) and slot 1
// (250, 251 and 253).
void buki_share_sync(chr_rec* rec, int slot);
void buki_unequip_all(uint32_t item_id);
// A candidate against what the character wears in the slot: 3 the same
// item, 1 better (or an empty slot), 2 worse, 0 even.
int buki_cmp(uint32_t candidate, int chr_id, int slot);
void item_list_make();
// The rows of the inventory list the character may wear in the slot and
// that pass the type filter (0 all), largest key first.
void item_list_sort(int slot, int key, int filter, int chr_id);
