// Hotspot groups: items, grids and their neighbour names, mouse hits and
// pixel maps, key navigation and the per-frame update.
#include "app/hit.h"

#include "app/mem_tag.h"
#include "app/se.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "platform/input_words.h"
#include "platform/log.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

// Keeps hotspot groups in a fixed pool and turns pointer position or arrow keys into one item left
// and one entered. hit_new claims a free slot, hit_add fills it, and hit_ctrl then updates the
// current indexes before the callbacks hear of the change. Slot order matters: when several groups
// could lead, the loops below settle it by position in the pool. Popups hold groups back through
// active and saved_active, and pixel maps pass between groups through a single spare.
hit_mas* hit_pool;
int hit_disable;
// Set between hit_all_push and hit_all_pop. There is one saved_active per group, so hit_modal_open
// reads this to avoid a second push over the saved states.
int hit_push_flag;

namespace {
// Clears the whole field first, so the copy ends in a zero even when src fills it: at most 31
// bytes are taken. A null src gives an empty name.
void name_copy(char* dst, const char* src)
{
    std::memset(dst, 0, HIT_NAME);
    if (src)
        std::memcpy(dst, src, strnlen(src, HIT_NAME - 1));
}

bool usable(const hit_mas* g) { return g && g->in_use; }

// The range check lets callers pass a current of -1, or an index into a group since freed, and get
// null back.
hit_data* item_at(hit_mas* g, int i) { return usable(g) && i >= 0 && i < g->count ? &g->items[i] : nullptr; }

// With duplicate names the item added first wins. A disabled item counts as absent, so the answer
// may be -1 even though the name exists. The caller has already checked the group.
int find_enabled_by_name(const hit_mas* g, const char* name)
{
    for (int i = 0; i < g->count; ++i)
        if (g->items[i].enabled && std::strcmp(g->items[i].name, name) == 0)
            return i;
    return -1;
}

const char* neighbour_name(hit_data* item, uint32_t dir)
{
    // A later bit wins over an earlier one.
    const char* chosen = item->name;
    if (dir & HIT_UP)
        chosen = item->up;
    if (dir & HIT_DOWN)
        chosen = item->down;
    if (dir & HIT_LEFT)
        chosen = item->left;
    if (dir & HIT_RIGHT)
        chosen = item->right;
    return chosen;
}

// Neighbour of the current item in the given directions (hit_key_move and
// hit_move share it).
int neighbour_index(hit_mas* g, uint32_t dir, bool keep_target)
{
    // The answer here is item 0, not -1. key_step relies on it: a focus group with no current item
    // gets its first item lit this way, without needing a direction.
    if (!usable(g) || g->key_lock || g->current < 0 || g->current >= g->count)
        return 0;
    hit_data* cur = &g->items[g->current];
    const char* chosen = neighbour_name(cur, dir);
    // Points into the current item's own name fields, so it lives as long as the items do.
    // key_step reads it when the lookup below fails; hit_move leaves it alone, so asking about a
    // move does not disturb key navigation.
    if (keep_target)
        cur->last_target = chosen;
    // An empty name is a dead end and keeps the current item. A name not found among this group's
    // enabled items gives -1, which key_step takes as a way into another group.
    if (!chosen[0])
        return g->current;
    return find_enabled_by_name(g, chosen);
}

// One side of a change, held as group and index and looked up at each use. The default pair means
// no item, and call then does nothing.
struct pair {
    hit_mas* group = nullptr;
    int index = -1;
    hit_data* item() const { return group ? item_at(group, index) : nullptr; }
};

void enter_sound(const hit_data* item)
{
    if (item->hover_sound >= 0 && sys_file.se_on)
        se_sys_play(item->hover_sound);
}

void call(const pair& p, int entered)
{
    hit_data* item = p.item();
    if (item && p.group->callback)
        p.group->callback(item, entered);
}

// The item left and the one entered hear of it; the one entered sounds.
void announce(const pair& left, const pair& entered)
{
    // The item left hears first, so a callback that shows shared state for the entered item is not
    // undone by the leaving one. The entered item is looked up again for the sound, since a
    // callback may have freed its group.
    call(left, 0);
    call(entered, 1);
    if (hit_data* item = entered.item())
        enter_sound(item);
}

// Mouse mode: every active group follows the pointer.
void mouse_step(pair& left, pair& entered)
{
    // One left and one entered are kept for all groups, so a later slot overwrites an earlier one.
    // Moving from an item of slot 2 to one of slot 5 fills left from 2 and entered from 5; if
    // slots 1 and 3 both gain an item, only slot 3's is announced, though both change current.
    for (int g = 0; g < HIT_MAX; ++g) {
        hit_mas* group = &hit_pool[g];
        if (!group->in_use || !group->active)
            continue;
        const int r = hit_test(group);
        if (r == group->current)
            continue;
        const int old = group->current;
        group->current = r;
        if (r >= 0)
            entered = {group, r};
        if (old >= 0)
            left = {group, old};
    }
}

// Key mode on the focus group. With `quiet_cross` an item reached in
// another group becomes current without being entered.
void key_step(hit_mas* focus, pair& left, pair& entered, bool quiet_cross)
{
    const int r = hit_key_move(focus);
    if (r == focus->current)
        return;
    if (r >= 0) {
        if (focus->current >= 0)
            left = {focus, focus->current};
        entered = {focus, r};
        focus->current = r;
        return;
    }
    // Read before current is cleared, because current is the index used to reach the item holding
    // the name.
    const char* target = focus->current >= 0 ? focus->items[focus->current].last_target : nullptr;
    if (focus->current >= 0)
        left = {focus, focus->current};
    focus->current = -1;
    if (!target || !target[0])
        return;
    // Looks for the name in all active groups, the first in pool order winning. When none has it,
    // the focus group is left with no current item and only the leaving is announced.
    for (int g = 0; g < HIT_MAX; ++g) {
        hit_mas* group = &hit_pool[g];
        if (!group->in_use || !group->active)
            continue;
        for (int i = 0; i < group->count; ++i)
            if (std::strcmp(group->items[i].name, target) == 0) {
                group->current = i;
                // With quiet_cross the new group's current changes but no enter call or sound
                // follows from this step.
                if (!quiet_cross)
                    entered = {group, i};
                return;
            }
    }
}
}  // namespace

namespace {

// A pixel map let go of is kept a while for the next group that makes one:
// a screen left for another frees its map a frame before the next screen's
// build makes its own, which would otherwise be 900 KB of fresh pages
// faulted in inside that build's frame.
uint8_t* spare_map;
// Counts hit_ctrl calls since the spare was let go of or made, and is compared with
// HIT_SPARE_MAP_FRAMES.
int spare_map_frames;
bool spare_map_clear;  // zeroed whole since it was let go of, its pages in
bool spare_map_wanted;  // asked for ahead, made once the pictures asked ahead are in

// Takes ownership of the map: the caller must not use it afterwards. Only one spare is held, so a
// second map is freed at once. A kept one still has its old ids painted in, hence the cleared flag
// is dropped.
void map_let_go(uint8_t* map)
{
    if (!map)
        return;
    if (spare_map) {
        mem_tag_free(map);
        return;
    }
    spare_map = map;
    spare_map_frames = 0;
    spare_map_clear = false;
}

}  // namespace

void hit_init()
{
    // The pool is allocated once and zeroed in place on later calls, so its address stays the
    // same. Zeroing does not go through hit_free, which is what releases a group's items and map.
    if (!hit_pool)
        hit_pool = static_cast<hit_mas*>(mem_tag_alloc_zero(sizeof(hit_mas) * HIT_MAX, "hit_mas"));
    else
        std::memset(hit_pool, 0, sizeof(hit_mas) * HIT_MAX);
    hit_disable = 0;
    hit_push_flag = 0;
}

// Takes the first free slot, so a freed group's address can come back as a new group. A capacity
// of 0 is allowed and gives a group whose hit_add calls are all refused.
hit_mas* hit_new(int capacity, hit_cb callback)
{
    if (!hit_pool || capacity < 0)
        return nullptr;
    for (int g = 0; g < HIT_MAX; ++g) {
        hit_mas* group = &hit_pool[g];
        if (group->in_use)
            continue;
        std::memset(group, 0, sizeof *group);
        group->items = capacity > 0
                           ? static_cast<hit_data*>(mem_tag_alloc_zero(uint32_t(sizeof(hit_data) * capacity), "hit_data"))
                           : nullptr;
        // Leaves before in_use is set, so the slot stays free after a failed allocation.
        if (capacity > 0 && !group->items)
            return nullptr;
        // The zeroed block would otherwise name system sound 0; -1 means none.
        for (int i = 0; i < capacity; ++i)
            group->items[i].hover_sound = -1;
        group->in_use = 1;
        group->capacity = capacity;
        group->current = -1;
        group->callback = callback;
        group->active = 1;
        return group;
    }
    return nullptr;
}

void hit_free(hit_mas* group)
{
    if (!usable(group))
        return;
    // Must come before the items are freed and the slot is zeroed, since it walks the items to
    // hide their sprites. The sprites themselves are not freed here.
    hit_spr_off(group);
    mem_tag_free(group->items);
    map_let_go(group->map);
    // Otherwise hit_act_leave and the arrow fallback in hit_ctrl would go on using this slot, even
    // after hit_new had given it to another group.
    if (menu_act_hit == group)
        menu_act_hit = nullptr;
    std::memset(group, 0, sizeof *group);
}

hit_data* hit_add(hit_mas* group, spr_entry* sprite, uint32_t hit_id, int x, int y, int w, int h, const char* name,
                  int, int, int, int, uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4)
{
    if (!usable(group))
        return nullptr;
    if (group->count >= group->capacity) {
        LogTxtPrintf("hit_add: group of %d items is full, \"%s\" refused\n", group->capacity, name ? name : "");
        return nullptr;
    }
    // The array has a fixed capacity and never moves, so the returned pointer stays good until
    // hit_free.
    hit_data* item = &group->items[group->count];
    std::memset(item, 0, sizeof *item);
    item->in_use = 1;
    item->enabled = 1;
    item->index = uint32_t(group->count);
    item->sprite = sprite;
    item->hit_id = hit_id;
    item->x = x;
    item->y = y;
    item->w = w;
    item->h = h;
    name_copy(item->name, name);
    item->value[0] = v1;
    item->value[1] = v2;
    item->value[2] = v3;
    item->value[3] = v4;
    item->hover_sound = -1;
    item->group = group;
    ++group->count;
    return item;
}

void hit_grid_set(hit_mas* group, int cells, int columns, int rows, int wrap_across, int wrap_down,
                  const char* grid_name)
{
    if (!usable(group))
        return;
    // The grid starts at the next item to be added, so call this before adding its cells. With 3
    // items already in the group, grid_first is 3. grid_items restarts at 0 and the caller raises
    // it per cell.
    group->grid_first = group->count;
    group->grid_size = cells;
    group->grid_items = 0;
    group->columns = columns;
    group->rows = rows;
    group->wrap_across = uint8_t(wrap_across != 0);
    group->wrap_down = uint8_t(wrap_down != 0);
    std::memset(group->grid_name, 0, sizeof group->grid_name);
    if (grid_name)
        std::memcpy(group->grid_name, grid_name, strnlen(grid_name, sizeof group->grid_name - 1));
}

void hit_link_by_place(hit_mas* group)
{
    if (!usable(group))
        return;
    for (int i = 0; i < group->count; ++i) {
        hit_data& it = group->items[i];
        const int cx = it.x * 2 + it.w, cy = it.y * 2 + it.h;  // doubled centres
        char* fields[4] = {it.up, it.down, it.left, it.right};
        const int dirs[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
        for (int d = 0; d < 4; ++d) {
            int best = -1;
            int64_t best_score = 0;
            for (int j = 0; j < group->count; ++j) {
                if (j == i)
                    continue;
                const hit_data& o = group->items[j];
                const int ox = o.x * 2 + o.w - cx, oy = o.y * 2 + o.h - cy;
                // Splits the offset into distance along the direction and distance off it. For
                // 100x40 items at (0,0) and (200,30) the doubled offset is (400,60): right gives
                // along 400, across 60 and a score of 460, while down gives along 60, across 400
                // and is refused.
                const int along = ox * dirs[d][0] + oy * dirs[d][1];
                const int across = std::abs(ox * dirs[d][1] + oy * dirs[d][0]);
                if (along <= 0 || across > along)
                    continue;
                const int64_t score = int64_t(along) + int64_t(across);
                // The strict comparison keeps the earlier item on a tie.
                if (best < 0 || score < best_score)
                    best = j, best_score = score;
            }
            // Writes all four names, replacing earlier links; a direction with no candidate
            // becomes empty, which neighbour_index treats as staying put.
            std::snprintf(fields[d], HIT_NAME, "%s", best >= 0 ? group->items[best].name : "");
        }
    }
}

void hit_grid_link(hit_mas* group)
{
    if (!usable(group))
        return;
    const int first = group->grid_first;
    // Clamped to the items really present: grid_first 3 and grid_items 12 in a group of 10 items
    // gives 10.
    const int last = first + group->grid_items < group->count ? first + group->grid_items : group->count;
    const int cols = group->columns, rows = group->rows;
    auto cell = [&](int c, int r) -> hit_data* {
        hit_data* found = nullptr;
        for (int i = first; i < last; ++i)
            if (group->items[i].column == c && group->items[i].row == r)
                found = &group->items[i];  // the last one found wins
        return found;
    };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            hit_data* item = cell(c, r);
            if (!item)
                continue;
            // At an edge the neighbour is the far cell of the same row or column when wrapping is
            // on. With 4 columns, column 3 leads right to column 0. Empty cells are not skipped: a
            // gap gives null.
            const hit_data* right = c + 1 < cols ? cell(c + 1, r) : group->wrap_across ? cell(0, r) : nullptr;
            const hit_data* left = c > 0 ? cell(c - 1, r) : group->wrap_across ? cell(cols - 1, r) : nullptr;
            const hit_data* down = r + 1 < rows ? cell(c, r + 1) : group->wrap_down ? cell(c, 0) : nullptr;
            const hit_data* up = r > 0 ? cell(c, r - 1) : group->wrap_down ? cell(c, rows - 1) : nullptr;
            // A missing neighbour leaves the name as it was, so links the caller set to lead out
            // of the grid survive.
            if (right)
                name_copy(item->right, right->name);
            if (left)
                name_copy(item->left, left->name);
            if (down)
                name_copy(item->down, down->name);
            if (up)
                name_copy(item->up, up->name);
        }
}

hit_data* hit_cur_get(hit_mas* group) { return usable(group) ? item_at(group, group->current) : nullptr; }

int hit_test(hit_mas* group)
{
    if (!usable(group))
        return -1;
    const int mx = g_MouseX, my = g_MouseY;
    // A group with a map ignores its items' rectangles altogether.
    if (group->map) {
        if (mx < 0 || my < 0 || mx >= group->map_w || my >= group->map_h)
            return -1;
        // One byte per pixel, row after row: at width 1280 the pointer (10,2) reads byte 2570.
        // Because 0 means no item, usable ids run from 1 to 255.
        const uint32_t id = group->map[size_t(my) * group->map_w + mx];
        if (id == 0)
            return -1;
        for (int i = 0; i < group->count; ++i)
            if (group->items[i].enabled && group->items[i].hit_id == id)
                return i;
        return -1;
    }
    for (int i = 0; i < group->count; ++i) {
        const hit_data& it = group->items[i];
        // The right and bottom edges are outside: x 100 with w 50 is hit from 100 to 149. Where
        // items overlap, the one added first wins.
        if (it.enabled && mx >= it.x && mx < it.x + it.w && my >= it.y && my < it.y + it.h)
            return i;
    }
    return -1;
}

int hit_key_move(hit_mas* group) { return neighbour_index(group, g_BtnRepeat & 0xf, true); }

int hit_move(hit_mas* group, uint32_t dir) { return neighbour_index(group, dir, false); }

hit_data* hit_move_item(hit_mas* group, uint32_t dir)
{
    const int i = hit_move(group, dir);
    // Null covers both no movement and a neighbour name that this group cannot resolve, such as
    // one leading into another group.
    if (!usable(group) || i < 0 || i == group->current)
        return nullptr;
    return item_at(group, i);
}

hit_data* hit_cell_get(hit_mas* group, int column, int row)
{
    if (!usable(group))
        return nullptr;
    // Searches the whole group, not just the grid, and takes the first enabled match. hit_add
    // leaves column and row at 0, so items never given a cell count as cell (0,0).
    for (int i = 0; i < group->count; ++i)
        if (group->items[i].enabled && group->items[i].column == column && group->items[i].row == row)
            return &group->items[i];
    return nullptr;
}

void hit_sel_val(hit_mas* group, uint32_t v)
{
    if (!usable(group))
        return;
    // Item 0 is the fallback when no enabled item carries v. The selection is silent: no callback
    // or sound.
    group->current = 0;
    for (int i = 0; i < group->count; ++i)
        if (group->items[i].enabled && group->items[i].value[0] == v) {
            group->current = i;
            return;
        }
}

void hit_sel_val3(hit_mas* group, int v)
{
    if (!usable(group))
        return;
    for (int i = 0; i < group->count; ++i)
        if (group->items[i].enabled && group->items[i].value[2] == uint32_t(v)) {
            group->current = i;
            return;
        }
    // With no match, a v of 0 or more picks the last item and a negative one the first.
    group->current = v >= 0 && group->count > 0 ? group->count - 1 : 0;
}

void hit_spr_off(hit_mas* group)
{
    if (!usable(group))
        return;
    for (int i = 0; i < group->count; ++i)
        if (spr_entry* s = group->items[i].sprite)
            s->visible = 0;
}

void hit_spr_sync(hit_mas* group)
{
    if (!usable(group))
        return;
    // All the group's sprites follow one condition, whether any item is current, not just the
    // current item's own.
    const uint8_t show = group->current >= 0;
    for (int i = 0; i < group->count; ++i)
        if (spr_entry* s = group->items[i].sprite)
            s->visible = show;
}

void hit_all_off()
{
    if (!hit_pool)
        return;
    for (int g = 0; g < HIT_MAX; ++g)
        if (hit_pool[g].in_use)
            hit_pool[g].active = 0;
}

void hit_all_push()
{
    if (!hit_pool)
        return;
    for (int g = 0; g < HIT_MAX; ++g)
        if (hit_pool[g].in_use) {
            // Overwrites the saved state, so a second push before the pop would save zeros. Layers
            // go through hit_modal_open, which refuses that.
            hit_pool[g].saved_active = hit_pool[g].active;
            hit_pool[g].active = 0;
        }
    hit_push_flag = 1;
}

void hit_all_pop()
{
    if (!hit_pool)
        return;
    // Groups made since the push have saved_active 0 from hit_new, so the pop switches them off; a
    // layer normally frees its own groups.
    for (int g = 0; g < HIT_MAX; ++g)
        if (hit_pool[g].in_use)
            hit_pool[g].active = hit_pool[g].saved_active;
    hit_push_flag = 0;
}

bool hit_modal_open()
{
    // A layer opened inside another gets false, and its close then leaves the groups held back
    // until the outer one closes.
    if (!hit_pool || hit_push_flag)
        return false;
    hit_all_push();
    return true;
}

void hit_modal_close(bool pushed)
{
    if (pushed)
        hit_all_pop();
}

void hit_act_leave()
{
    hit_mas* group = menu_act_hit;
    if (!usable(group))
        return;
    // The callback runs while the item is still current; the index is cleared after it.
    if (hit_data* item = hit_cur_get(group))
        if (group->callback)
            group->callback(item, 0);
    group->current = -1;
}

void hit_mpw_new(hit_mas* group)
{
    if (!usable(group))
        return;
    spare_map_wanted = false;  // the screen came first
    const bool clear = !group->map && spare_map && spare_map_clear;
    uint8_t* map = group->map ? group->map : std::exchange(spare_map, nullptr);
    if (!map)
        map = static_cast<uint8_t*>(mem_tag_alloc_zero(HIT_MAP_W * HIT_MAP_H, "hit_mpw"));
    else if (!clear)
        std::memset(map, 0, size_t(HIT_MAP_W) * HIT_MAP_H);
    group->map = map;
    // If no map could be had, the size is 0 and hit_test falls back to the rectangles.
    group->map_w = group->map ? HIT_MAP_W : 0;
    group->map_h = group->map ? HIT_MAP_H : 0;
}

void hit_mpw_ahead() { spare_map_wanted = true; }

void hit_mpw_paint(const tex_slot* slot, uint8_t* map, int x, int y, int map_w, int map_h, uint32_t hit_id)
{
    if (!map || !slot || !slot->tga)
        return;
    const int iw = tga_width(slot->tga), ih = tga_height(slot->tga);
    const uint8_t* px = tga_pixels(slot->tga);
    // Clips the picture to the map's far edges: at y 700 on a 720-row map, a 50-row picture paints
    // 20 rows. Rows and columns before 0 are skipped in the loops.
    const int rows = std::min({map_h - y, map_h, ih});
    const int cols = std::min({map_w - x, map_w, iw});
    for (int r = 0; r < rows; ++r) {
        if (y + r < 0)
            continue;
        for (int c = 0; c < cols; ++c) {
            if (x + c < 0)
                continue;
            // Any alpha but 0 claims the pixel, and transparent pixels keep the id painted
            // earlier, so later pictures win where they overlap. The id is cut to a byte, so it
            // must fit 1 to 255.
            if (px[(size_t(r) * iw + c) * 4 + 3] != 0)
                map[size_t(y + r) * map_w + (x + c)] = uint8_t(hit_id);
        }
    }
}

void hit_ctrl()
{
    // Runs ahead of the hit_disable test, so the spare ages even while the update is off. It is
    // freed on the 601st call.
    if (spare_map && ++spare_map_frames > HIT_SPARE_MAP_FRAMES) {
        mem_tag_free(spare_map);
        spare_map = nullptr;
    }
    // A map asked for ahead is made in the first frame with no picture
    // asked ahead left to load (not in the frame that asked, which sets
    // the loads going), written whole: a map the screen before let go of
    // has pages it never touched, and fresh ones are none of them in yet.
    if (spare_map_wanted && tex_ahead_waiting() == 0) {
        spare_map_wanted = false;
        if (!spare_map)
            spare_map = static_cast<uint8_t*>(mem_tag_alloc(HIT_MAP_W * HIT_MAP_H, "hit_mpw"));
        if (spare_map && !spare_map_clear)
            std::memset(spare_map, 0, size_t(HIT_MAP_W) * HIT_MAP_H);
        spare_map_clear = spare_map != nullptr;
        spare_map_frames = 0;
    }
    if (hit_disable || !hit_pool)
        return;
    pair left, entered;
    if (!g_KeyInputMode) {
        mouse_step(left, entered);
    } else {
        hit_mas* focus = nullptr;
        // The last slot with a current item wins, so a group in a later slot takes the keys from
        // earlier ones.
        for (int g = 0; g < HIT_MAX; ++g)
            if (hit_pool[g].in_use && hit_pool[g].active && hit_pool[g].current >= 0)
                focus = &hit_pool[g];
        if (!focus) {
            // Starting at 0 with a strict comparison means priority 0 never asks for the focus and
            // a tie goes to the earlier slot: priorities 0, 5, 5 choose the second group.
            uint32_t best = 0;
            for (int g = 0; g < HIT_MAX; ++g) {
                hit_mas* group = &hit_pool[g];
                if (group->in_use && group->active && !group->key_lock && group->key_priority > best) {
                    best = group->key_priority;
                    focus = group;
                }
            }
        }
        // A screen used with the keys alone has no current item until the
        // pointer passes over one; when no group asks for the key focus, an
        // arrow gives it to the menu's active group, else to the last active
        // group (in pool order, as for the current item) with an item the keys
        // can reach, so the arrows never do nothing on a screen that has
        // hotspots. Decide alone keeps doing nothing there: nothing is chosen
        // that the player has not seen under the cursor.
        const bool arrow = (g_BtnRepeat & 0xf) != 0;
        if (!focus && arrow && menu_act_hit && menu_act_hit->in_use && menu_act_hit->active && !menu_act_hit->key_lock &&
            menu_act_hit->count > 0)
            focus = menu_act_hit;
        for (int g = HIT_MAX - 1; arrow && !focus && g >= 0; --g) {
            hit_mas* group = &hit_pool[g];
            if (!group->in_use || !group->active || group->key_lock)
                continue;
            for (int i = 0; i < group->count && !focus; ++i)
                if (group->items[i].enabled)
                    focus = group;
        }
        if (!focus)
            return;
        key_step(focus, left, entered, false);
    }
    announce(left, entered);
}

bool hit_click_take(hit_mas* group)
{
    // A click is the pointer's even while a key leads (one pressed the frame
    // before, or still held): it would otherwise decide the item the keys
    // lit, or nothing where they lit none, and not the one clicked.
    if (hit_disable || !usable(group) || !group->active || !(g_BtnTrigger & 0x200))
        return false;
    const int r = hit_test(group);
    if (r < 0)
        return false;
    // Already lit, so it was announced before; the click counts without a second callback or
    // sound.
    if (r == group->current)
        return true;
    pair left, entered;
    if (group->current >= 0)
        left = {group, group->current};
    entered = {group, r};
    // Set here so that the mouse update later in the frame finds no change and does not announce
    // the item again.
    group->current = r;
    announce(left, entered);
    return true;
}

hit_data* hit_click_cur(hit_mas* group)
{
    // The answer is not needed: a click that hits nothing leaves current as it was, and that item
    // is returned.
    hit_click_take(group);
    return hit_cur_get(group);
}

void hit_ctrl_focus(hit_mas* group)
{
    if (hit_disable || !usable(group))
        return;
    pair left, entered;
    if (g_KeyInputMode) {
        // Gives key_step a starting item, so an arrow in this same call already moves on from item
        // 0.
        if (group->current < 0)
            group->current = 0;
        key_step(group, left, entered, true);
        call(left, 0);
    } else {
        // Moves all active groups, not just the one passed in; the item entered is not announced
        // from this pair.
        mouse_step(left, entered);
        call(left, 0);
    }
    // Unlike announce, this calls the callback with 1 on each call while the group has a current
    // item, not only when it changes.
    if (hit_data* item = hit_cur_get(group)) {
        if (group->callback)
            group->callback(item, 1);
        se_sys_play(item->hover_sound);
    }
}
