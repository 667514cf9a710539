// A click decides the item under the pointer on every screen that chooses
// its current item: the root menu's plates, the rank rows, the opponent
// board, the four-seat choice, the camp's tabs and its face list. The
// pointer comes off one item (the one lit before) and lands on another far
// from it on the click's own frame, or one frame before it, and the screen
// acts on the item clicked, not on the one it had lit.
#include "camp/camp_common.h"
#include "camp/camp_shell.h"
#include "flow/chr_rec.h"
#include "menus/p4_scene.h"
#include "menus/rank_scene.h"
#include "menus/root_menu.h"
#include "menus/vs_scene.h"
#include "tools/lib/demo_camp.h"
#include "tools/lib/demo_chr.h"

#include "shell_rig.h"

#include <functional>
#include <utility>

namespace {

using place = std::pair<int, int>;

place centre(const hit_data& it) { return {it.x + it.w / 2, it.y + it.h / 2}; }

class ClickTake : public ShellRig {};

}  // namespace

TEST_F(ClickTake, AClickLandingOnAnItemTakesThatItemNotTheOneLitBefore)
{
    struct screen {
        const char* what;
        std::function<void()> open;
        std::function<place()> lit, clicked;  // the item lit first, the one clicked
        std::function<int()> decided, expected;
    };
    auto root_plate = [](int item) { return place{root_state->x[item] + 108, root_state->y[item] + 38}; };
    auto vs_icon = [](int id) {
        for (int k = 0; k < vs_work->count; ++k)
            if (vs_work->id[k] == id)
                return place{vs_icon_pos(k).x + 32, vs_icon_pos(k).y + 32};
        return place{-1, -1};
    };
    auto camp_open = [this](int page) {
        slot_load(save_camp_preset("テスト"), {40, DEMO_PARTNER, 3, 38});
        enter(MENU_WAZ);
        camp_page_set(page);
        run(2);
    };
    auto camp_tab = [](int id) {
        const hit_mas* g = camp_work->tab_group;
        for (int i = 0; i < g->count; ++i)
            if (int(g->items[i].hit_id) == id)
                return centre(g->items[i]);
        return place{-1, -1};
    };
    const screen screens[] = {
        {"root menu plates",
         [this] {
             save_rec->content_a = 1;
             save_rec->prog_flag[695 - 688] = 1;
             enter(MENU_ROOT);
         },
         [&] { return root_plate(1); }, [&] { return root_plate(6); },
         [] { return root_state ? root_state->next_mode : -1; }, [] { return root_item_mode(6); }},
        {"rank rows",
         [this] {
             save_rec->difficulty = 0;
             enter(MENU_RANK);
         },
         [] { return place{500, 22 + 10}; }, [] { return place{500, 22 + 200 * 2 + 10}; },
         [] { return save_rec->difficulty; }, [] { return 2; }},
        {"opponent board",
         [this] {
             save_rec->content_a = 1;
             save_rec->first_choice = 5;
             save_rec->teki_known[3] = 1;
             save_rec->last_teki = 0;
             enter(MENU_VS);
         },
         [&] { return vs_icon(38); }, [&] { return vs_icon(3); }, [] { return save_rec->last_teki; },
         [] { return 3; }},
        {"four-seat choice",
         [this] {
             for (int id = 1; id <= 6; ++id)
                 save_rec->nakama_join[id] = save_rec->nakama_added[id] = 1;
             enter(MENU_P4);
         },
         [] { return centre(p4_work->hit->items[0]); }, [] { return centre(p4_work->hit->items[5]); },
         [] { return p4_work && p4_work->picks > 0 ? p4_work->pick[0] : -1; },
         [] { return int(p4_work->hit->items[5].hit_id); }},
        {"camp tabs", [&] { camp_open(CAMP_WAZA); }, [&] { return camp_tab(CAMP_WAZA); },
         [&] { return camp_tab(CAMP_LEAVE + 1); }, [] { return camp_work ? camp_work->page : -1; },
         [] { return CAMP_LEAVE + 1; }},
        {"camp face list", [&] { camp_open(CAMP_WAZA); },
         [] { return centre(camp_work->list_group->items[0]); },
         [] { return centre(camp_work->list_group->items[camp_work->list_group->count - 1]); },
         [] { return int(camp_rec_after.chr_id); },
         [] { return int(camp_work->list_group->items[camp_work->list_group->count - 1].hit_id); }},
    };
    for (const screen& s : screens) {
        // 0: the pointer lands on the item on the click's own frame; 1: it
        // came there one frame before (the screen saw it only as lit).
        for (int rest = 0; rest <= 1; ++rest) {
            SCOPED_TRACE(testing::Message() << s.what << ", frames at rest before the click: " << rest);
            s.open();
            const place a = s.lit(), b = s.clicked();
            ASSERT_GE(a.first, 0);
            ASSERT_GE(b.first, 0);
            ASSERT_NE(a, b);
            hover(a.first, a.second);
            run(1);
            const int expected = s.expected();
            ASSERT_NE(s.decided(), expected);
            point(b.first, b.second);
            for (int i = 0; i < rest; ++i)
                step();
            step(BTN_DECIDE);
            EXPECT_EQ(s.decided(), expected);
            leave_menus();
        }
    }
}
