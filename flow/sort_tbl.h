// The ordered-row table of the item lists: rows of eight words that a
// screen fills (word 1 set for a row that takes part, word 2 its key), then
// links into one list in descending order of the key.
#pragma once

#include <cstdint>

constexpr int SORT_TBL_ROWS = 4096;

struct sort_tbl_row {
    int32_t link;   // the next row of the list + 1; 0 ends the list
    int32_t on;     // non-zero: the row takes part in the order
    int32_t key;
    int32_t w3;
    int32_t w[4];
};
static_assert(sizeof(sort_tbl_row) == 32);

struct sort_tbl_rec {
    sort_tbl_row row[SORT_TBL_ROWS];
    int32_t count;  // rows filled, from row 0
    int32_t head;   // the first row of the list + 1; 0 for an empty list
};

extern sort_tbl_rec sort_tbl;

// Count and head 0; in every row link and on 0, key -1,000,000, words 4..7 0.
void sort_tbl_clear();
// Links the first count rows (at most the table) in row order: each goes
// before the first listed row that takes part and has a smaller key, else at
// the end.
void sort_tbl_link();
