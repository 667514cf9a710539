// The ordered-row table (see sort_tbl.h).
#include "flow/sort_tbl.h"

#include <algorithm>
#include <iterator>

#include "platform/log.h"

sort_tbl_rec sort_tbl;

void sort_tbl_clear()
{
    sort_tbl.count = 0;
    sort_tbl.head = 0;
    for (sort_tbl_row& r : sort_tbl.row) {
        r.link = 0;
        r.on = 0;
        r.key = -1000000;
        std::fill(std::begin(r.w), std::end(r.w), 0);
    }
}

void sort_tbl_link()
{
    int n = sort_tbl.count;
    // A count outside the table is logged and cut for this pass only, so the links stay inside the
    // row array; sort_tbl.count itself is left as it was.
    if (n < 0 || n > SORT_TBL_ROWS) {
        LogTxtPrintf("sort_tbl_link: %d rows, the table holds %d\n", n, SORT_TBL_ROWS);
        n = std::clamp(n, 0, SORT_TBL_ROWS);
    }
    sort_tbl.head = 0;
    for (int i = 0; i < n; ++i) {
        sort_tbl_row& r = sort_tbl.row[i];
        int32_t* at = &sort_tbl.head;  // the link that will point at row i
        while (*at != 0) {
            const sort_tbl_row& next = sort_tbl.row[*at - 1];
            // The strict comparison keeps equal keys in row order: keys 5, 9, 5 link as rows 1, 0,
            // 2. Rows that are off are stepped over.
            if (next.on != 0 && next.key < r.key)
                break;
            at = &sort_tbl.row[*at - 1].link;
        }
        r.link = *at;
        *at = i + 1;
    }
}
