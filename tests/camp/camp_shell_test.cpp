// The camp shell: the tab list and layout variant, tab clicks and their
// saves, leaving to the opener, the page switch releasing the groups pages
// keep, and the currency counters.
#include "camp/camp_links.h"
#include "camp/camp_part.h"
#include "camp_fixture.h"
#include "menus/detail_win.h"

#include <vector>

TEST(CampTables, TabListsBySecondAreaAndWarsMode)
{
    const struct {
        int v2, wars;
        std::vector<int> tabs;
    } cases[] = {
        {1, 0, {0, 1, 2, 6, 3}},
        {0, 0, {0, 1, 2, 3}},
        {1, 1, {0, 1, 2, 6}},
        {0, 1, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        int32_t out[CAMP_TABS_MAX] = {};
        const int n = camp_tabs_build(c.v2, c.wars, out);
        EXPECT_EQ(std::vector<int>(out, out + n), c.tabs) << c.v2 << " " << c.wars;
    }
}

TEST(CampTables, LayoutVariant)
{
    const struct {
        int a, b, n, wide;
    } cases[] = {
        {1, 1, 10, 1},  {1, 1, 45, 1},  {1, 0, 45, 0},  {0, 0, 45, 0}, {0, 1, 40, 0},
        {0, 1, 41, 2},  {0, 1, 42, 2},  {0, 1, 43, 1},  {0, 1, 80, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(camp_wide_calc(c.a, c.b, c.n), c.wide) << c.a << c.b << " " << c.n;
}

TEST(CampTables, PageTableNamesTheTagsAndSkipsNine11)
{
    EXPECT_STREQ(camp_page[CAMP_PART].tag, "part");
    EXPECT_STREQ(camp_page[CAMP_WAZA].tag, "waza");
    EXPECT_STREQ(camp_page[CAMP_OKN].tag, "okn");
    EXPECT_STREQ(camp_page[CAMP_SIREI].tag, "sirei");
    EXPECT_STREQ(camp_page[CAMP_FUNE].tag, "fune");
    for (int id = 9; id <= 11; ++id)
        EXPECT_EQ(camp_page[id].init, nullptr);
    for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 14, 16, 17}) {
        EXPECT_NE(camp_page[id].init, nullptr) << id;
        EXPECT_NE(camp_page[id].main, nullptr) << id;
        EXPECT_NE(camp_page[id].exit, nullptr) << id;
    }
}

TEST(CampTables, MoneyShownWithinSixDigits)
{
    EXPECT_EQ(camp_money_clamp(-5), 0);
    EXPECT_EQ(camp_money_clamp(0), 0);
    EXPECT_EQ(camp_money_clamp(999999), 999999);
    EXPECT_EQ(camp_money_clamp(4000000000LL), 999999);
}

TEST_F(CampTest, BuildsWithTheBarOfTheRecord)
{
    save_rec->v2_on = 0;
    open_camp();
    EXPECT_EQ(camp_work->page, CAMP_PART);
    EXPECT_EQ(std::vector<int>(camp_work->tab_id, camp_work->tab_id + camp_work->tab_count),
              (std::vector<int>{0, 1, 2, 3}));
    ASSERT_NE(camp_work->tab_group, nullptr);
    EXPECT_EQ(camp_work->tab_group->count, 4);
    // The tabs sit at x 4, 188, 348, 508 and show their own picture row.
    const int xs[4] = {4, 188, 348, 508};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(camp_work->tab_group->items[i].x, xs[i]);
        EXPECT_EQ(camp_work->tab_group->items[i].y, 6);
        EXPECT_STREQ(camp_work->tab_group->items[i].name,
                     (std::string("SMD_0_") + std::to_string(camp_work->tab_id[i])).c_str());
    }
    EXPECT_EQ(camp_work->chosen, save_rec->lead);
}

TEST_F(CampTest, TabClicksSaveAndTheAbilitiesTabNeedsACompanion)
{
    open_camp();
    drop_slot_file();
    // No companion owned: the abilities tab is refused and nothing is saved.
    click(camp_work->tab_group, CAMP_WAZA);
    EXPECT_EQ(camp_se_last, 2);
    EXPECT_EQ(camp_work->page, CAMP_PART);
    EXPECT_FALSE(slot_file());

    // The current tab saves and changes nothing else.
    click(camp_work->tab_group, CAMP_PART);
    EXPECT_EQ(camp_se_last, 0);
    EXPECT_EQ(camp_work->page, CAMP_PART);
    EXPECT_TRUE(slot_file());

    own({1});
    drop_slot_file();
    click(camp_work->tab_group, CAMP_WAZA);
    EXPECT_EQ(camp_work->page, CAMP_WAZA);
    EXPECT_TRUE(slot_file());
    // The new bar marks its current tab.
    EXPECT_EQ(camp_work->tab_group->count, 4);
}

// A page no tab offers lays its own faces and windows over the bar's
// place: it shows no bar, and a click where a tab stood changes nothing.
// An offered page brings the bar back.
TEST_F(CampTest, PagesNoTabOffersShowNoBar)
{
    own({1});
    open_camp();
    const auto bar_shown = [] {
        int n = 0;
        for (const spr_entry* s : camp_work->tab_spr)
            n += s && s->visible ? 1 : 0;
        return n;
    };
    EXPECT_EQ(bar_shown(), camp_work->tab_count);
    int tab_x = 0, tab_y = 0;
    ASSERT_TRUE(centre(camp_work->tab_group, CAMP_WAZA, tab_x, tab_y));
    for (int page : {4, 5, 7, 8, 12, 13, 14, 16, 17}) {
        SCOPED_TRACE(page);
        camp_page_set(page);
        EXPECT_EQ(camp_work->page, page);
        EXPECT_EQ(camp_work->tab_group, nullptr);
        EXPECT_EQ(bar_shown(), 0);
        point(tab_x, tab_y);
        frame(BTN_DECIDE);
        EXPECT_EQ(camp_work->page, page);
        // The detail window, where a page opens one: at the top left, and on
        // the protagonist and items pages, whose picture cell and faces lie
        // there, right of the panel.
        const bool right = page == CAMP_HERO || page == CAMP_ITEM;
        if (right) {
            ASSERT_NE(chr_view[0], nullptr);
        }
        if (chr_view[0]) {
            EXPECT_EQ(chr_view[0]->x, right ? 1024 : 0);
            EXPECT_EQ(chr_view[0]->y, right ? 60 : 0);
        }
    }
    camp_page_set(CAMP_PART);
    ASSERT_NE(camp_work->tab_group, nullptr);
    EXPECT_EQ(bar_shown(), camp_work->tab_count);
}

TEST_F(CampTest, LeavingWithNoOpenerGoesToTheRoot)
{
    // A camp opened with no screen before it (TAV_MENU=2) has the shell's
    // default; the selection scenes' own returns are driven through them in
    // tests/menus/sel_rig_test.cpp.
    open_camp();
    click(camp_work->tab_group, CAMP_LEAVE);
    EXPECT_EQ(camp_state, CAMP_ST_LEAVE);
    EXPECT_EQ(scene_no, SCENE_FADE_WAIT);
    scene_no = SCENE_MENU;
    waz_main();
    EXPECT_EQ(menu_mode, MENU_ROOT);
    EXPECT_EQ(camp_work, nullptr);
    EXPECT_EQ(waz_built, 0);
    if (const menu_mode_ent* e = menu_mode_get(MENU_ROOT); e && e->exit)
        e->exit();
    menu_shell_free();
}

TEST_F(CampTest, CancelOnThePartyPageLeavesTheCamp)
{
    open_camp();
    frame(BTN_CANCEL);
    EXPECT_EQ(camp_state, CAMP_ST_LEAVE);
    EXPECT_EQ(camp_se_last, 0);
}

TEST_F(CampTest, SwitchReleasesTheKeptGroupsOnce)
{
    own({1, 3});
    open_camp();
    ASSERT_NE(camp_work->list_group, nullptr);  // the party page's grid
    camp_page_set(CAMP_WAZA);
    EXPECT_NE(camp_work->list_group, nullptr);
    EXPECT_NE(camp_work->row_group, nullptr);
    camp_page_set(CAMP_OKN);
    EXPECT_EQ(camp_work->row_group, nullptr);
    camp_page_set(CAMP_JIN);  // a page that keeps nothing in the camp's block
    EXPECT_EQ(camp_work->list_group, nullptr);
    EXPECT_EQ(camp_work->row_group, nullptr);
    EXPECT_EQ(camp_work->job_group_h, nullptr);
    // Every group of the pool the pages took is free again but the tabs' and
    // the formation page's own two.
    int used = 0;
    for (int g = 0; g < HIT_MAX; ++g)
        used += hit_pool[g].in_use ? 1 : 0;
    EXPECT_LE(used, 2 + 2);
    waz_exit();
    waz_exit();  // closed: nothing happens
    EXPECT_EQ(camp_work, nullptr);
}

TEST_F(CampTest, PartyIndexOutsideTheRowsReadsAsZero)
{
    save_rec->party_cur = 5;
    open_camp();
    EXPECT_EQ(camp_work->party_idx, 0);
    EXPECT_EQ(camp_party_cur(), &save_rec->party[0]);
    EXPECT_EQ(save_rec->party_cur, 0u);  // the page chose row 0
}

TEST_F(CampTest, CountersClampWhatTheyShow)
{
    save_rec->ember = 1500;
    save_rec->qp = 5000000;
    open_camp();
    camp_money_draw();
    // Embers: four digits from x 1212 leftwards; the QP counter stops at six.
    int shown[2] = {};
    for (int k = 0; k < 2; ++k)
        for (spr_entry* s : camp_work->money_digit[k])
            shown[k] += s && s->visible ? 1 : 0;
    EXPECT_EQ(shown[0], 4);
    EXPECT_EQ(shown[1], 6);
    EXPECT_EQ(camp_work->money_digit[0][0]->x, 1212);
    EXPECT_EQ(camp_work->money_digit[0][3]->x, 1212 - 42);
}

// What the menu shell relies on: mode 2 runs waz_main and waz_exit, the
// change into it restarts the build, the built flag follows the camp, and
// the party rows are where the shell and the selection scenes read them.
TEST_F(CampTest, ServicesTheShellUses)
{
    const menu_mode_ent* e = menu_mode_get(MENU_WAZ);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->main, &waz_main);
    EXPECT_EQ(e->exit, &waz_exit);
    menu_shell_init();
    menu_shell->cur_mode = MENU_ROOT;
    menu_mode_change(MENU_WAZ);
    menu_mode = MENU_WAZ;
    EXPECT_EQ(camp_state, CAMP_ST_BUILD);
    EXPECT_EQ(waz_built, 0);
    menu_mode_main();
    EXPECT_EQ(waz_built, 1);
    EXPECT_NE(camp_work, nullptr);
    // The row the camp shows is the save's current row.
    EXPECT_EQ(camp_party_cur(), party_cur_get());
    menu_shell->cur_mode = MENU_WAZ;
    menu_mode_change(MENU_ROOT);
    EXPECT_EQ(waz_built, 0);
    EXPECT_EQ(camp_work, nullptr);
    EXPECT_EQ(camp_state, CAMP_ST_BUILD);
    menu_mode = MENU_ROOT;
    if (const menu_mode_ent* r = menu_mode_get(MENU_ROOT); r && r->exit)
        r->exit();
}
