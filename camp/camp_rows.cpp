// The camp's parameter rows and the marks of its character list.
#include "camp/camp_rows.h"

#include <cstring>

#include "app/spr.h"
#include "camp/camp_common.h"
#include "camp/camp_pages.h"
#include "flow/party_rec.h"
#include "camp/camp_shell.h"
#include "flow/chr_prog.h"
#include "flow/menu_shell.h"
#include "flow/roster.h"
#include "flow/save.h"

// Maps camp row ids to a value slot and a screen position, and keeps the open rows with their
// current, pending and maximum values in camp_work. Rows are cleared, then added, then stepped,
// and the price of the pending levels is summed from the cost table; nothing here moves a pending
// value into the current one. The rest sets the scroll bar for the chosen character and tints,
// marks and badges the faces of the character grid.
para_row_pos para_row_tbl(int id)
{
    static const int y13[6] = {123, 148, 273, 298, 323, 348};
    static const int y49[4] = {392, 468, 544, 620};
    if (id == 11)
        return {14, 194, 278};
    if (id == 12)
        return {15, 738, 448};
    // Slots are shared between id ranges: 13, 29 and 49 all give slot 0. Two rows with the same
    // slot cannot be open together, as the later add overwrites the earlier one's values.
    if (id >= 13 && id <= 18)
        return {id - 13, 537, y13[id - 13]};
    // Slots 6 to 15, 25 apart: id 21 gives slot 8 at y 152 + 50 = 202.
    if (id >= 19 && id <= 28)
        return {id - 13, 916, 152 + 25 * (id - 19)};
    if (id >= 29 && id <= 48)
        return {id - 29, 505, 146 + 25 * (id - 29)};
    if (id >= 49 && id <= 52)
        return {id - 49, 194, y49[id - 49]};
    // These ids, like 61 to 88 below, get a slot but no position of their own. The slots run on
    // from the four above: 53 gives 4 and 88 gives 39.
    if (id >= 53 && id <= 58)
        return {id - 49, 0, 0};
    if (id == 59)
        return {10, 836, 545};
    if (id == 60)
        return {11, 836, 621};
    if (id >= 61 && id <= 88)
        return {id - 49, 0, 0};
    return {-1, 0, 0};
}

bool hero_id_chk(int chr_id) { return chr_id == 40 || chr_id == 39; }

// Zeroing empties the list through count. The maximum is then set to 10, since a 0 there would
// make para_row_step refuse a raise.
void para_rows_clear()
{
    if (!camp_work)
        return;
    camp_rows_t& r = camp_work->rows;
    std::memset(&r, 0, sizeof r);
    for (int32_t& m : r.max)
        m = 10;
}

// Id and position go in at the list index, the values at the table slot, so the two must not be
// mixed up. A repeated id is not detected: it would be listed twice and priced twice.
int para_row_add(int row_id, int para, int cur, int max)
{
    if (!camp_work)
        return -1;
    camp_rows_t& r = camp_work->rows;
    const para_row_pos pos = para_row_tbl(row_id);
    if (pos.slot < 0 || pos.slot >= CAMP_ROWS_MAX || r.count >= CAMP_ROWS_MAX)
        return -1;
    r.id[r.count] = row_id;
    r.x[r.count] = pos.x;
    r.y[r.count] = pos.y;
    ++r.count;
    r.para[pos.slot] = para;
    r.cur[pos.slot] = cur;
    r.pend[pos.slot] = 0;
    r.max[pos.slot] = max;
    return pos.slot;
}

int para_row_slot(int row_id)
{
    if (!camp_work)
        return -1;
    const camp_rows_t& r = camp_work->rows;
    for (int i = 0; i < r.count && i < CAMP_ROWS_MAX; ++i)
        if (r.id[i] == row_id) {
            const int s = para_row_tbl(row_id).slot;
            return s >= 0 && s < CAMP_ROWS_MAX ? s : -1;
        }
    return -1;
}

// Moves only the pending value, by one whatever the size of dir, so lowering stops at the current
// value. With cur 3 and max 5 two raises succeed and the third returns 0.
int para_row_step(int row_id, int dir)
{
    const int s = para_row_slot(row_id);
    if (s < 0 || dir == 0)
        return 0;
    camp_rows_t& r = camp_work->rows;
    if (dir > 0) {
        if (r.cur[s] + r.pend[s] >= r.max[s])
            return 0;
        ++r.pend[s];
        return 1;
    }
    if (r.pend[s] <= 0)
        return 0;
    --r.pend[s];
    return 1;
}

// Keeps the result within 0 to 6, because para_cost_sum uses it as a row index of the price table.
int para_row_class(int para)
{
    if (para == PARA_COST_FLAT)
        return 3;
    const int c = waza_cost_class(para);
    if (c < 0)
        return 0;
    return c > 6 ? 6 : c;
}

// Prices each pending level by itself: cur 2 with 3 pending adds the prices of levels 3, 4 and 5.
int para_cost_sum()
{
    if (!camp_work)
        return 0;
    const camp_rows_t& r = camp_work->rows;
    int sum = 0;
    for (int i = 0; i < r.count && i < CAMP_ROWS_MAX; ++i) {
        const int id = r.id[i];
        // Ids 19 to 28 are left out here, so a pending value in them costs nothing.
        if (!((id >= 3 && id <= 18) || id >= 29))
            continue;
        const int s = para_row_tbl(id).slot;
        if (s < 0 || s >= CAMP_ROWS_MAX || r.pend[s] <= 0)
            continue;
        const int c = para_row_class(r.para[s]);
        // Levels outside 0 to 10 are skipped, which keeps the table index in range.
        for (int L = r.cur[s] + 1; L <= r.cur[s] + r.pend[s]; ++L)
            if (L >= 0 && L <= 10)
                sum += waza_cost_tbl[c][L];
    }
    return sum;
}

void waza_scroll_set()
{
    if (!camp_work)
        return;
    const chr_rec* rec = chr_rec_get(camp_work->chosen);
    const int n = rec ? int(rec->waza_cnt) : 0;
    // 22 rows fit, so the bar starts at 23 entries. total is the number of rows beyond the window:
    // 30 entries give 8.
    if (n >= 23) {
        const int id = camp_work->chosen;
        menu_list.x = 1077;
        menu_list.y = 88;
        menu_list.height = 464;
        menu_list.visible = 22;
        menu_list.total = n - 22 > 1 ? n - 22 : 1;
        menu_list.pos = id >= 0 && id < 256 ? camp_work->scroll_pos[id] : 0;
        menu_list.priority = 15;
    } else {
        menu_list.total = -1;
    }
    menu_scroll_bar_set();
}

// --- the character list's marks

namespace {

bool in_list(const int* list, int n, int id)
{
    for (int i = 0; i < n; ++i)
        if (list[i] == id)
            return true;
    return false;
}

}  // namespace

void camp_list_mark(int chr_id)
{
    if (!camp_work || !save_rec)
        return;
    // Faces of characters neither the lead nor owned are tinted; the marker
    // goes to the last place of the selected character.
    int last = -1;
    for (int i = 0; i < camp_grid.count; ++i) {
        const int id = camp_grid.ids[i];
        const spr_rgba c = camp_list_avail(id) ? spr_rgba{255, 255, 255, 255} : spr_rgba{255, 128, 128, 255};
        if (camp_grid.face[i])
            camp_grid.face[i]->colour = c;
        if (camp_grid.frame[i])
            camp_grid.frame[i]->colour = c;
        if (id == chr_id)
            last = i;
    }
    if (!camp_grid.marker)
        camp_grid.marker = spr_new();
    if (spr_entry* m = camp_grid.marker) {
        if (last >= 0) {
            // camp_wide picks the marker's cell: 96 wide at (128, 0) for 0, 60 wide at (128, 72)
            // for 1 and at (192, 72) for 2.
            const int u = camp_wide == 2 ? 192 : 128, v = camp_wide ? 72 : 0, w = camp_wide ? 60 : 96;
            spr_set(m, camp_work->sita_tex, camp_grid.x[last], camp_grid.y[last], u, v, w, 72, 16);
            m->visible = 1;
        } else {
            m->visible = 0;
        }
    }
    // camp_party_badge_set only turns badges on, so the old ones must be hidden before it runs.
    for (spr_entry* b : camp_grid.badge)
        if (b)
            b->visible = 0;
    camp_party_badge_set();
}

void camp_party_badge_set()
{
    if (!camp_work || !save_rec)
        return;
    int used = 0;
    for (int p = 0; p < 4; ++p) {
        const party_rec* row = &save_rec->party[p];
        // In this mode the rows come from the wars_chr record; if that record is missing, the
        // save's own rows stay in use.
        if (wars_mode_flag)
            if (chr_rec* c = chr_rec_get(save_rec->wars_chr))
                row = &c->wars_party[p];
        const uint32_t slots[4] = {row->member[0], row->member[1], row->member[2], row->hero};
        for (const uint32_t m : slots) {
            if (int(m) <= 0)
                continue;
            // The last place of a repeated character wins, the same place the marker takes.
            int at = -1;
            for (int i = 0; i < camp_grid.count; ++i)
                if (camp_grid.ids[i] == int(m))
                    at = i;
            if (at < 0 || used >= 16)
                continue;
            spr_entry*& b = camp_grid.badge[used++];
            if (!b)
                b = spr_new();
            if (!b)
                continue;
            // The offset grows with the party, so a character in several parties shows its badges
            // side by side: with camp_wide 0, party 0 sits at 5 and party 2 at 33.
            const int dx = camp_wide == 1 ? 2 + 12 * p : camp_wide == 2 ? 4 + 13 * p : 5 + 14 * p;
            const int dy = camp_wide == 1 ? 41 : camp_wide == 2 ? 51 : 56;
            spr_set(b, camp_work->kizuna_tex, camp_grid.x[at] + dx, camp_grid.y[at] + dy, 64, 48 + 16 * p, 16, 16,
                    15);
            b->visible = 1;
        }
    }
}

// Whether a character of the list shows untinted: the lead or owned.
bool camp_list_avail(int chr_id)
{
    if (!save_rec)
        return false;
    // The lead counts as available even when the owned list lacks it.
    if (chr_id == save_rec->lead)
        return true;
    int owned[CAMP_LIST_MAX + 1];
    const int n = nakama_list_get2(owned);
    return in_list(owned, n, chr_id);
}
