// Hotspot groups: grid links with and without wrap, key moves inside a
// group and across into another, locked groups, pixel maps, mouse after
// keys, the capacity of a group and the forced focus.
#include "app/hit.h"

#include "app/mem_tag.h"
#include "app/se.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "platform/input_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
std::vector<std::string> events;

void record(hit_data* item, int entered) { events.push_back(std::string(entered ? "+" : "-") + item->name); }

// A grid of cols x rows items of 100 x 50 at (x0, y0), linked.
hit_mas* grid(const char* name, int cols, int rows, int wrap_across, int wrap_down, int x0 = 0, int y0 = 0)
{
    hit_mas* g = hit_new(cols * rows, record);
    hit_grid_set(g, cols * rows, cols, rows, wrap_across, wrap_down, name);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            char n[32];
            std::snprintf(n, sizeof n, "%s_%d_%d", name, c, r);
            hit_data* it = hit_add(g, nullptr, uint32_t(r * cols + c + 1), x0 + c * 100, y0 + r * 50, 100, 50, n, 0,
                                   0, 0, 0, uint32_t(r * cols + c), 0, 0, 0);
            it->column = c;
            it->row = r;
            ++g->grid_items;
        }
    hit_grid_link(g);
    return g;
}

struct HitFixture : ::testing::Test {
    void SetUp() override
    {
        spr_clear_all();
        tex_clear_all();
        hit_init();
        events.clear();
        g_KeyInputMode = 1;
        g_BtnRepeat = 0;
        g_MouseX = g_MouseY = -1;
    }
    void TearDown() override
    {
        for (int g = 0; g < HIT_MAX; ++g)
            hit_free(&hit_pool[g]);
        g_KeyInputMode = 0;
        g_BtnRepeat = 0;
    }
    static void press(uint32_t dir)
    {
        g_BtnRepeat = dir;
        hit_ctrl();
        g_BtnRepeat = 0;
    }
};
}  // namespace

TEST_F(HitFixture, GridLinksFollowTheWrapSwitches)
{
    hit_mas* wrap = grid("W", 3, 2, 1, 0);
    hit_mas* flat = grid("F", 3, 2, 0, 1);
    struct row {
        hit_mas* g;
        int item;
        const char *right, *left, *down, *up;
    };
    const row rows[] = {
        {wrap, 2, "W_0_0", "W_1_0", "W_2_1", ""},
        {wrap, 3, "W_1_1", "W_2_1", "", "W_0_0"},
        {flat, 2, "", "F_1_0", "F_2_1", "F_2_1"},
        {flat, 4, "F_2_1", "F_0_1", "F_1_0", "F_1_0"},
    };
    for (const row& r : rows) {
        const hit_data& it = r.g->items[r.item];
        EXPECT_STREQ(it.right, r.right) << it.name;
        EXPECT_STREQ(it.left, r.left) << it.name;
        EXPECT_STREQ(it.down, r.down) << it.name;
        EXPECT_STREQ(it.up, r.up) << it.name;
    }
    EXPECT_EQ(hit_cell_get(wrap, 1, 1), &wrap->items[4]);
    EXPECT_EQ(hit_cell_get(wrap, 3, 0), nullptr);
}

TEST_F(HitFixture, ScriptedKeyMoves)
{
    // Each step: the group's current before, the key, what happens.
    hit_mas* a = grid("A", 3, 2, 1, 0);
    hit_mas* b = grid("B", 3, 1, 0, 0, 0, 400);
    struct step {
        hit_mas* focus;
        int current;
        uint32_t key;
        int a_after, b_after;
        const char* calls;
    };
    const step steps[] = {
        // Wrap across: right on (2, 0) comes back to (0, 0).
        {a, 2, HIT_RIGHT, 0, -1, "-A_2_0 +A_0_0"},
        // An empty neighbour keeps the item and calls nothing.
        {a, 4, HIT_DOWN, 4, -1, ""},
        // No key: the item's own name, nothing happens.
        {a, 1, 0, 1, -1, ""},
        // Left then right in one word: the later bit wins.
        {a, 1, HIT_LEFT | HIT_RIGHT, 2, -1, "-A_1_0 +A_2_0"},
    };
    for (const step& s : steps) {
        events.clear();
        a->current = s.focus == a ? s.current : -1;
        b->current = -1;
        press(s.key);
        EXPECT_EQ(a->current, s.a_after) << s.calls;
        EXPECT_EQ(b->current, s.b_after) << s.calls;
        std::string joined;
        for (const std::string& e : events)
            joined += (joined.empty() ? "" : " ") + e;
        EXPECT_EQ(joined, s.calls);
    }
}

TEST_F(HitFixture, CrossingIntoAnotherGroupByName)
{
    hit_mas* a = grid("A", 3, 2, 0, 0);
    hit_mas* b = grid("B", 3, 1, 0, 0, 0, 400);
    // A down name that only group B has (and a disabled item of B holds it).
    std::snprintf(a->items[4].down, HIT_NAME, "B_1_0");
    b->items[1].enabled = 0;
    a->current = 4;
    press(HIT_DOWN);
    EXPECT_EQ(a->current, -1);
    EXPECT_EQ(b->current, 1);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "-A_1_1");
    EXPECT_EQ(events[1], "+B_1_0");
    // A name nobody has: the item is left and nothing entered.
    events.clear();
    std::snprintf(b->items[1].right, HIT_NAME, "NOWHERE");
    press(HIT_RIGHT);
    EXPECT_EQ(b->current, -1);
    EXPECT_EQ(events, std::vector<std::string>{"-B_1_0"});
}

TEST_F(HitFixture, FocusByKeyPriorityAndLockedGroups)
{
    hit_mas* a = grid("A", 3, 2, 0, 0);
    hit_mas* b = grid("B", 3, 1, 0, 0, 0, 400);
    // No group has a current item: the highest key priority takes the focus.
    a->key_priority = 1;
    b->key_priority = 5;
    press(HIT_RIGHT);
    EXPECT_EQ(b->current, 0);
    EXPECT_EQ(a->current, -1);
    // A locked group with a current item other than 0 goes to item 0.
    b->current = -1;
    a->current = 5;
    a->key_lock = 1;
    events.clear();
    press(HIT_LEFT);
    EXPECT_EQ(a->current, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"-A_2_1", "+A_0_0"}));
    // Inactive groups are ignored.
    hit_all_off();
    events.clear();
    press(HIT_RIGHT);
    EXPECT_TRUE(events.empty());
    hit_all_pop();  // no push: every group gets its saved flag 0
    EXPECT_EQ(a->active, 0u);
}

// A screen used with the keys alone: no item is current (the pointer never
// passed over one) and no group asks for the key focus. An arrow gives the
// focus to the last active group with an enabled item: the cursor shows on
// its first item and the next Return can take it. Decide alone (no arrow)
// leaves the screen as it is.
TEST_F(HitFixture, KeysAloneReachAScreenThePointerNeverTouched)
{
    hit_mas* a = grid("A", 2, 2, 0, 0);
    hit_mas* b = grid("B", 2, 1, 0, 0, 0, 400);
    hit_mas* c = grid("C", 1, 1, 0, 0, 0, 600);
    struct step {
        const char* what;
        bool c_locked, c_off, b_items_off;
        std::vector<std::string> want;
    };
    const step steps[] = {
        {"the last active group", false, false, false, {"+C_0_0"}},
        {"a locked group is passed over", true, false, false, {"+B_0_0"}},
        {"an inactive group is passed over", false, true, false, {"+B_0_0"}},
        {"a group whose items are all disabled is passed over", false, true, true, {"+A_0_0"}},
    };
    for (const step& s : steps) {
        for (hit_mas* g : {a, b, c})
            g->current = -1;
        c->key_lock = s.c_locked ? 1 : 0;
        c->active = s.c_off ? 0 : 1;
        for (int i = 0; i < b->count; ++i)
            b->items[i].enabled = s.b_items_off ? 0 : 1;
        events.clear();
        press(0);
        EXPECT_TRUE(events.empty()) << s.what;
        press(HIT_DOWN);
        EXPECT_EQ(events, s.want) << s.what;
        // Once a group has its current item the arrows move in it.
        events.clear();
        hit_mas* focus = s.want[0][1] == 'A' ? a : s.want[0][1] == 'B' ? b : c;
        press(HIT_RIGHT);
        if (focus->count > 1) {
            EXPECT_EQ(focus->current, 1) << s.what;
        }
    }
    // A group that asks for the focus still wins over the fallback.
    for (hit_mas* g : {a, b, c})
        g->current = -1;
    c->active = 1;
    a->key_priority = 1;
    events.clear();
    press(0);
    EXPECT_EQ(events, std::vector<std::string>{"+A_0_0"});
    // So does the menu's active group, on an arrow.
    a->key_priority = 0;
    a->current = -1;
    menu_act_hit = b;
    events.clear();
    press(0);
    EXPECT_TRUE(events.empty());
    press(HIT_UP);
    EXPECT_EQ(events, std::vector<std::string>{"+B_0_0"});
    menu_act_hit = nullptr;
}

// Items placed freely (a board of 64 x 64 icons in offset rows, as the
// opponent board): each arrow reaches the nearest icon in its direction and
// stays put at an edge.
TEST_F(HitFixture, KeyNeighboursFromPlaces)
{
    struct icon {
        const char* name;
        int x, y;
    };
    const icon icons[] = {{"TOP", 235, 32}, {"L", 203, 86}, {"R", 267, 86}, {"MID", 235, 140}, {"FAR", 427, 140}};
    hit_mas* g = hit_new(5, record);
    for (const icon& i : icons)
        hit_add(g, nullptr, 1, i.x, i.y, 64, 64, i.name, 0, 0, 0, 0, 0, 0, 0, 0);
    hit_link_by_place(g);
    struct move {
        int from;
        uint32_t dir;
        const char* to;  // "" at an edge
    };
    const move moves[] = {
        {0, HIT_DOWN, "L"},   {0, HIT_UP, ""},      {0, HIT_LEFT, ""},  {1, HIT_RIGHT, "R"},
        {2, HIT_LEFT, "L"},   {2, HIT_DOWN, "MID"}, {3, HIT_UP, "L"},   {3, HIT_RIGHT, "FAR"},
        {4, HIT_LEFT, "MID"}, {4, HIT_RIGHT, ""},   {4, HIT_UP, ""},
    };
    for (const move& m : moves) {
        const hit_data& it = g->items[m.from];
        const char* got = m.dir == HIT_UP ? it.up : m.dir == HIT_DOWN ? it.down : m.dir == HIT_LEFT ? it.left : it.right;
        EXPECT_STREQ(got, m.to) << it.name << " dir " << m.dir;
    }
    // The arrows follow the links; at an edge the cursor stays.
    g->current = 0;
    press(HIT_DOWN);
    press(HIT_DOWN);
    press(HIT_RIGHT);
    EXPECT_EQ(g->current, 4);
    press(HIT_RIGHT);
    EXPECT_EQ(g->current, 4);
}

TEST_F(HitFixture, PixelMapsAndMouseAfterKeys)
{
    hit_mas* a = grid("A", 3, 2, 0, 0);
    a->current = 1;
    // The mouse takes over: the hovered item follows the pointer.
    g_KeyInputMode = 0;
    g_MouseX = 250;
    g_MouseY = 60;
    hit_ctrl();
    EXPECT_EQ(a->current, 5);
    EXPECT_EQ(events, (std::vector<std::string>{"-A_1_0", "+A_2_1"}));
    // Off every item: left.
    events.clear();
    g_MouseX = 900;
    hit_ctrl();
    EXPECT_EQ(a->current, -1);
    EXPECT_EQ(events, std::vector<std::string>{"-A_2_1"});

    // A pixel map decides over the rectangles; id 0 answers -1.
    hit_mpw_new(a);
    tex_slot* shape = tga_create(4, 2);
    uint8_t* px = tga_pixels(shape->tga);
    px[3] = 255;               // (0, 0) opaque
    px[(1 * 4 + 3) * 4 + 3] = 1;  // (3, 1) barely visible
    hit_mpw_paint(shape, a->map, 10, 20, a->map_w, a->map_h, 3);
    hit_mpw_paint(shape, a->map, 1278, 719, a->map_w, a->map_h, 6);  // clipped at the edge
    hit_mpw_paint(shape, a->map, -3, -1, a->map_w, a->map_h, 2);     // negative rows and columns skipped
    struct probe {
        int x, y, want;
    };
    const probe probes[] = {{10, 20, 2}, {13, 21, 2}, {11, 20, -1}, {50, 10, -1}, {1278, 719, 5}, {0, 0, 1},
                            {-1, 0, -1}, {1280, 5, -1}};
    for (const probe& p : probes) {
        g_MouseX = p.x;
        g_MouseY = p.y;
        EXPECT_EQ(hit_test(a), p.want) << p.x << "," << p.y;
    }
    tex_free(shape);
}

// The pixel maps live (blocks under "hit_mpw").
static int maps_held()
{
    int n = 0;
    for (int i = 0; i < MEM_TAG_MAX; ++i)
        if (const mem_tag_rec* r = mem_tag_at(i); r && r->used && std::string(r->tag) == "hit_mpw")
            ++n;
    return n;
}

// A map made ahead, or let go of, is the next one made, cleared (no id of
// the screen before answers); one more let go of meanwhile goes back at
// once, and the kept one goes back after HIT_SPARE_MAP_FRAMES frames unasked.
TEST_F(HitFixture, AMapMadeAheadOrLetGoOfIsTheNextOneMadeClearedAndGoesBackUnasked)
{
    for (int i = 0; i <= HIT_SPARE_MAP_FRAMES; ++i)
        hit_ctrl();  // whatever an earlier test left kept is gone
    const int before = maps_held();
    hit_mpw_ahead();
    EXPECT_EQ(maps_held(), before);  // made by the next frame's hit_ctrl
    hit_ctrl();
    EXPECT_EQ(maps_held(), before + 1);
    hit_mas* a = grid("A", 1, 1, 0, 0);
    hit_mpw_new(a);
    EXPECT_EQ(maps_held(), before + 1);
    EXPECT_EQ(std::count(a->map, a->map + size_t(HIT_MAP_W) * HIT_MAP_H, 0), HIT_MAP_W * HIT_MAP_H);
    tex_slot* shape = tga_create(4, 2);
    std::memset(tga_pixels(shape->tga), 255, 4 * 2 * 4);
    hit_mpw_paint(shape, a->map, 10, 20, a->map_w, a->map_h, 1);
    const uint8_t* first = a->map;
    hit_free(a);
    EXPECT_EQ(maps_held(), before + 1);

    hit_mas* b = grid("B", 1, 1, 0, 0, 300, 300);
    hit_mpw_new(b);
    EXPECT_EQ(b->map, first);
    EXPECT_EQ(std::count(b->map, b->map + size_t(HIT_MAP_W) * HIT_MAP_H, 0), HIT_MAP_W * HIT_MAP_H);
    g_KeyInputMode = 0;
    g_MouseX = 10;
    g_MouseY = 20;
    EXPECT_EQ(hit_test(b), -1);
    hit_mas* c = grid("C", 1, 1, 0, 0);
    hit_mpw_new(c);
    EXPECT_EQ(maps_held(), before + 2);
    hit_free(b);
    hit_free(c);
    EXPECT_EQ(maps_held(), before + 1);
    for (int i = 0; i < HIT_SPARE_MAP_FRAMES; ++i)
        hit_ctrl();
    EXPECT_EQ(maps_held(), before + 1);
    hit_ctrl();
    EXPECT_EQ(maps_held(), before);
    tex_free(shape);
}

TEST_F(HitFixture, CapacityIsNeverWrittenPast)
{
    hit_mas* g = hit_new(2, nullptr);
    EXPECT_NE(hit_add(g, nullptr, 1, 0, 0, 1, 1, "a", 0, 0, 0, 0, 0, 0, 0, 0), nullptr);
    EXPECT_NE(hit_add(g, nullptr, 2, 0, 0, 1, 1, "b", 0, 0, 0, 0, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(hit_add(g, nullptr, 3, 0, 0, 1, 1, "c", 0, 0, 0, 0, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(g->count, 2);
    // The pool of 64 runs out; null groups are ignored everywhere.
    int made = 1;
    while (hit_new(1, nullptr))
        ++made;
    EXPECT_EQ(made, HIT_MAX);
    EXPECT_EQ(hit_cur_get(nullptr), nullptr);
    EXPECT_EQ(hit_test(nullptr), -1);
    hit_grid_link(nullptr);
    hit_free(nullptr);
}

TEST_F(HitFixture, MovesAndSelectionsByValue)
{
    hit_mas* a = grid("A", 3, 2, 0, 0);
    EXPECT_EQ(hit_move(a, HIT_RIGHT), 0);  // no current item
    a->current = 0;
    EXPECT_EQ(hit_move(a, HIT_RIGHT), 1);
    EXPECT_EQ(hit_move(a, HIT_UP), 0);     // empty name: the current index
    EXPECT_EQ(hit_move_item(a, HIT_UP), nullptr);
    a->items[1].enabled = 0;
    EXPECT_EQ(hit_move(a, HIT_RIGHT), -1);
    hit_sel_val(a, 4);
    EXPECT_EQ(a->current, 4);
    hit_sel_val(a, 1);  // disabled: item 0
    EXPECT_EQ(a->current, 0);
    a->items[3].value[2] = 7;
    hit_sel_val3(a, 7);
    EXPECT_EQ(a->current, 3);
    hit_sel_val3(a, 9);
    EXPECT_EQ(a->current, 5);
    hit_sel_val3(a, -2);
    EXPECT_EQ(a->current, 0);
}

TEST_F(HitFixture, ForcedFocusEntersEveryFrame)
{
    hit_mas* a = grid("A", 3, 2, 0, 0);
    hit_mas* b = grid("B", 3, 1, 0, 0, 0, 400);
    b->current = 2;  // would have had the focus
    hit_ctrl_focus(a);
    EXPECT_EQ(a->current, 0);
    hit_ctrl_focus(a);
    EXPECT_EQ(events, (std::vector<std::string>{"+A_0_0", "+A_0_0"}));
    // Crossing into another group by name makes the item current there
    // without any callback.
    events.clear();
    std::snprintf(a->items[0].up, HIT_NAME, "B_0_0");
    g_BtnRepeat = HIT_UP;
    hit_ctrl_focus(a);
    g_BtnRepeat = 0;
    EXPECT_EQ(b->current, 0);
    EXPECT_EQ(a->current, -1);
    EXPECT_EQ(events, std::vector<std::string>{"-A_0_0"});
    // The disable flag stops both updates.
    hit_disable = 1;
    events.clear();
    hit_ctrl_focus(a);
    hit_ctrl();
    EXPECT_TRUE(events.empty());
    hit_disable = 0;
}

// On the frame the left button goes down, the group takes the item under
// the pointer as its current one before the screen's step reads it: a
// click on an item the pointer rests on acts on that item even where the
// keys had put the current item elsewhere (the pointer is otherwise
// followed only after the step, and the click would only light the item).
// A key that leads (pressed the frame before, or held) does not keep the
// click from its item. Without a click, or off every item, nothing moves. The
// answer says whether the click is on an item (now the current one).
TEST_F(HitFixture, AClickTakesTheItemUnderThePointerAtOnce)
{
    const struct {
        const char* what;
        uint32_t trigger;
        int key_mode;
        int x, y;
        int current;  // after the click
        bool taken;
        std::vector<std::string> events;
    } cases[] = {
        {"no click", 0, 0, 250, 60, 1, false, {}},
        {"the pointer moving", 0x100, 0, 250, 60, 1, false, {}},
        {"a left click", 0x200, 0, 250, 60, 5, true, {"-A_1_0", "+A_2_1"}},
        {"a click on the current item", 0x200, 0, 150, 20, 1, true, {}},
        {"a click while a key leads", 0x200, 1, 250, 60, 5, true, {"-A_1_0", "+A_2_1"}},
        {"a click off every item while a key leads", 0x200, 1, 900, 60, 1, false, {}},
        {"a click off every item", 0x200, 0, 900, 60, 1, false, {}},
    };
    hit_mas* a = grid("A", 3, 2, 0, 0);
    for (const auto& c : cases) {
        a->current = 1;  // where the keys left it
        events.clear();
        g_MouseX = c.x;  // (250, 60): resting on A_2_1
        g_MouseY = c.y;
        g_BtnTrigger = c.trigger;
        g_KeyInputMode = c.key_mode;
        EXPECT_EQ(hit_click_take(a), c.taken) << c.what;
        EXPECT_EQ(a->current, c.current) << c.what;
        EXPECT_EQ(events, c.events) << c.what;
    }
    g_BtnTrigger = 0;
}
