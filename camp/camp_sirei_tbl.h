// The seal tables: the 139 seal names, the candidate rows of the five slots,
// the four seal groups the panel's filter tabs show, and the prices by
// price class. A seal id is 0..138; 0 is the empty slot.
#pragma once

constexpr int SEAL_COUNT = 139;
constexpr int SEAL_SLOTS = 5;
constexpr int SEAL_GROUPS = 4;   // groups 0..3; a seal in none is group 4
constexpr int SEAL_FILTER_ALL = 4;

struct seal_price {
    int ember, qp;
};

// The seal's name ("未装備" for 0); "" outside 0..138.
const char* seal_name(int id);
// The name's length in bytes (0 outside 0..138).
int seal_name_bytes(int id);
// The seals offered in a slot, in display order; answers the count (0 for a
// slot outside 0..4).
int seal_cand_row(int slot, const int** ids);
// The ids of group g (0..3); answers the count (0 for another g).
int seal_group_row(int g, const int** ids);
// The first group listing the seal, 4 when none does (or the id is outside
// 0..138).
int sirusi_group_get(int id);
// g when the seal is in group g's list, else -1.
int sirusi_group_chk(int id, int g);
// The seal's price class (0..19); -1 outside 0..138.
int seal_price_class(int id);
// The seal's price; {0, 0} for a negative id, and for an id past 138.
seal_price seal_price_get(int id);
