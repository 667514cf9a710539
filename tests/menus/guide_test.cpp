// The guide, the FAQ and the explanation pages on the shell rig: the topic
// lists and their events, paging by 25 lines and at "#PAGE", the hero name
// on the pages, leaving the FAQ, and the views no topic opens (the skill
// dictionary, the item-set lists, the spoiler unlock).
#include "menus/guide.h"

#include "app/sys_file.h"
#include "flow/item.h"
#include "menus/detail_win.h"
#include "platform/test_options.h"
#include "menus/setu_info.h"
#include "menus/yesno.h"

#include "shell_rig.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

class GuideTest : public ShellRig {
protected:
    void data(bool v2, int a, int b)
    {
        save_rec->v2_on = v2;
        save_rec->content_a = uint32_t(a);
        save_rec->content_b = uint32_t(b);
    }
    // The lines of the page the explanation window shows now.
    static std::vector<std::string> page()
    {
        if (setu_info && setu_info->text)
            setu_info_draw(setu_info->text);
        std::vector<std::string> lines;
        for (int k = 0; k < setu_info_page_count(); ++k)
            lines.push_back(setu_info_page_line(k));
        return lines;
    }
    static std::string sjis(const char* utf8_text) { return utf8_text; }
    // The centre of a topic's plate.
    static std::pair<int, int> topic_at(int i) { return {480 + 160, setu_state->top + i * setu_state->step + 20}; }
};

}  // namespace

TEST_F(GuideTest, TopicListsAndTheirEventsFollowTheSavesData)
{
    const struct {
        bool v2;
        int a, b;
        int count, top, step, last;
        int evt5, evt7, evt10, evt16, evt_last;
    } cases[] = {
        {false, 1, 0, 14, 66, 42, 14, 819, 821, 824, 203, 828},
        {true, 1, 0, 17, 10, 41, 17, 819, 821, 831, 202, 205},
        {true, 0, 1, 17, 10, 41, 18, 830, 821, 831, 202, 200},
        {true, 1, 1, 17, 10, 41, 19, 203, 204, 831, 202, 201},
        {true, 0, 0, 17, 10, 41, 17, 819, 821, 831, 202, 205},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v2 << c.a << c.b);
        data(c.v2, c.a, c.b);
        enter(MENU_SETU);
        ASSERT_NE(setu_state, nullptr);
        ASSERT_EQ(setu_state->topic_count, c.count);
        EXPECT_EQ(setu_state->topic[0], 1);
        EXPECT_EQ(setu_state->topic[c.count - 1], c.last);
        EXPECT_EQ(setu_state->plate[0]->y, c.top);
        EXPECT_EQ(setu_state->plate[1]->y, c.top + c.step);
        EXPECT_EQ(setu_state->plate[1]->x, 480);
        EXPECT_EQ(setu_state->plate[1]->v, 48 * setu_state->topic[1]);
        EXPECT_EQ(setu_topic_evt(5), c.evt5);
        EXPECT_EQ(setu_topic_evt(7), c.evt7);
        EXPECT_EQ(setu_topic_evt(10), c.evt10);
        EXPECT_EQ(setu_topic_evt(16), c.evt16);
        EXPECT_EQ(setu_topic_evt(c.last), c.evt_last);
        EXPECT_EQ(setu_topic_evt(20), 0);
        leave_menus();
    }
}

TEST_F(GuideTest, PagesHoldTwentyFiveLinesOrEndAtAPageMark)
{
    setu_info_open(815);  // 33 lines: the first 25 fill a page
    std::vector<std::string> p = page();
    ASSERT_EQ(p.size(), 25u);
    EXPECT_EQ(p[24], "決定で次の頁へ。右クリック・ＥＳＣで、一覧に戻ります。") << "a page says how to go on";
    EXPECT_EQ(setu_info_more(), 1);
    p = page();
    ASSERT_EQ(p.size(), 8u);
    EXPECT_EQ(p[0], "【麻雀の基本】（２／２）") << "a page says its number";
    EXPECT_EQ(p[7], "決定か右クリック・ＥＳＣで、一覧に戻ります。") << "the last page says how to go back";
    EXPECT_EQ(setu_info_more(), 0);

    setu_info_open(816);  // "#PAGE" is its fifth line
    p = page();
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(setu_info_more(), 1);
    p = page();
    ASSERT_GE(p.size(), 2u);
    EXPECT_EQ(p[1], "パーティの組み方は、キャンプの『編成』で変えられます。");

    std::strcpy(sys_file.hero_name, "ユウキ");
    setu_info_open(817);
    p = page();
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[1], "主人公は、パーティの最後の一人で、いつも卓に着きます。");
    EXPECT_STREQ(sys_file.hero_name, "ユウキ");

    // An event number outside the table shows an empty page.
    for (int bad : {-1, 5000, 0}) {
        setu_info_open(bad);
        EXPECT_TRUE(page().empty());
        EXPECT_EQ(setu_info_more(), 0);
    }
    setu_info_close();
    setu_info_close();
    EXPECT_EQ(setu_info, nullptr);
}

// Every topic any list can open (the guide's and the FAQ's under each data
// set, the table's help window opens some of the same) explains something:
// a title, then more than a placeholder line, every line within the
// 54 characters the page draws before it would run into the next row, and
// the last page says how to go back to the list. Brackets are 『』 there:
// a line's first 「 or ： ends a speaker's name, and the name is not shown.
TEST_F(GuideTest, EveryTopicsPagesExplainFitTheirRowsAndEndWithTheWayBack)
{
    std::set<int> events;
    for (const auto& d : {std::tuple{false, 1, 0}, {true, 1, 0}, {true, 0, 1}, {true, 1, 1}}) {
        data(std::get<0>(d), std::get<1>(d), std::get<2>(d));
        for (int t = 1; t <= 19; ++t)
            if (const int e = setu_topic_evt(t))
                events.insert(e);
    }
    ASSERT_EQ(events.size(), 26u);
    std::set<std::string> titles;
    for (int e : events) {
        SCOPED_TRACE(e);
        setu_info_open(e);
        std::vector<std::string> all;
        for (int guard = 0; guard < 8; ++guard) {
            const std::vector<std::string> p = page();
            ASSERT_FALSE(p.empty()) << "an empty page";
            all.insert(all.end(), p.begin(), p.end());
            if (!setu_info_more())
                break;
        }
        ASSERT_GE(all.size(), 4u) << "a title and too little to explain";
        EXPECT_EQ(all.front().rfind("【", 0), 0u) << all.front();
        EXPECT_TRUE(titles.insert(all.front()).second) << "two topics share the title " << all.front();
        for (const std::string& line : all) {
            EXPECT_LE(line.size(), 2u * 54) << line;
            EXPECT_EQ(line.find("見本"), std::string::npos) << line;
            EXPECT_EQ(line.find("行目です"), std::string::npos) << line;
            // (a 「 or ： read as the end of a speaker's name drops what was before it)
            EXPECT_NE(line.rfind("「", 0), 0u) << line;
        }
        EXPECT_EQ(all.back(), "決定か右クリック・ＥＳＣで、一覧に戻ります。");
    }
    setu_info_close();
}

// The four-seat topic, under every data set, opens a page of this save's
// own (not one titled for a set it lacks) that says what opens four-seat
// play and what its command window holds.
TEST_F(GuideTest, TheFourSeatTopicsPageSaysWhatOpensItAndWhatItsWindowHolds)
{
    for (const auto& d : {std::tuple{false, 1, 0}, {true, 1, 0}, {true, 0, 1}, {true, 1, 1}, {true, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << std::get<0>(d) << std::get<1>(d) << std::get<2>(d));
        data(std::get<0>(d), std::get<1>(d), std::get<2>(d));
        setu_info_open(setu_topic_evt(12));
        std::vector<std::string> all;
        for (int guard = 0; guard < 8; ++guard) {
            const std::vector<std::string> p = page();
            all.insert(all.end(), p.begin(), p.end());
            if (!setu_info_more())
                break;
        }
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(all.front().find("（二）"), std::string::npos) << all.front();
        EXPECT_NE(all.front().find("四人打ち"), std::string::npos) << all.front();
        for (const char* line : {"マップの相手を四人倒すと、メニューに出ます。",
                                 "命令の窓は、ツモ・リーチ・カン・おまかせだけです（仲間のスキルはありません）。"})
            EXPECT_NE(std::find(all.begin(), all.end(), line), all.end()) << line;
    }
    setu_info_close();
}

TEST_F(GuideTest, TheFaqShowsATopicsPagesCancelClosesThemAndLeavesForTheRoot)
{
    data(false, 1, 0);
    enter(MENU_FAQ);
    ASSERT_NE(setu_state, nullptr);
    auto [x, y] = topic_at(0);
    click(x, y);
    run(1);
    ASSERT_NE(setu_info, nullptr);
    EXPECT_EQ(setu_info_evt, 815);
    EXPECT_EQ(setu_state->plate[0]->visible, 0);
    // The pages show the strip that says how to go back (from below the
    // part of the page picture the list shows), in the top-right corner,
    // over their own ground.
    const spr_entry* page = setu_state->plate[SETU_TOPICS - 1];
    const spr_entry* back = setu_state->back_line;
    ASSERT_NE(back, nullptr);
    ASSERT_NE(setu_info->bg, nullptr);
    EXPECT_EQ(page->visible, 0);
    EXPECT_EQ(back->visible, 1);
    EXPECT_EQ(back->tex, page->tex);
    EXPECT_EQ(back->layer, setu_info->bg->layer);
    EXPECT_GT(back->priority, setu_info->text_spr->priority);
    EXPECT_EQ(std::vector<int>({back->x, back->y, back->u, back->v, back->uw, back->vh}),
              std::vector<int>({848, 8, 0, 720, 400, 32}));
    decide();  // the second page
    EXPECT_NE(setu_info, nullptr);
    EXPECT_EQ(back->visible, 1);
    decide();  // no more: back to the list
    run(1);
    EXPECT_EQ(setu_info, nullptr);
    EXPECT_EQ(setu_state->plate[0]->visible, 1);
    EXPECT_EQ(page->visible, 1);
    EXPECT_EQ(back->visible, 1) << "in the FAQ a right click leaves the list too";
    // Cancel on the first of two pages goes back to the list at once.
    click(x, y);
    run(1);
    ASSERT_NE(setu_info, nullptr);
    cancel();
    run(1);
    EXPECT_EQ(setu_info, nullptr);
    EXPECT_EQ(setu_state->plate[0]->visible, 1);
    EXPECT_EQ(menu_mode, MENU_FAQ) << "the cancel that closed the pages does not leave the FAQ too";
    cancel();
    EXPECT_EQ(scene_no, SCENE_FADE_WAIT);
    EXPECT_EQ(last_sound(), 0);
    run(2);
    EXPECT_EQ(menu_mode, MENU_ROOT);
    EXPECT_EQ(setu_state, nullptr);
}

TEST_F(GuideTest, CancelInTheGuideOnlySetsTheDoneFlag)
{
    enter(MENU_SETU);
    // Nothing on the list says a right click goes back: here it does not.
    ASSERT_NE(setu_state, nullptr);
    ASSERT_NE(setu_state->back_line, nullptr);
    EXPECT_EQ(setu_state->back_line->visible, 0);
    cancel();
    run(3);
    EXPECT_EQ(setu_done, 1);
    EXPECT_EQ(menu_mode, MENU_SETU);
    EXPECT_NE(setu_state, nullptr);
    EXPECT_EQ(scene_no, SCENE_MENU);
    EXPECT_EQ(setu_state->back_line->visible, 0);
    // A topic's pages do go back to the list on a right click, and say so.
    auto [x, y] = topic_at(0);
    click(x, y);
    run(1);
    ASSERT_NE(setu_info, nullptr);
    EXPECT_EQ(setu_state->back_line->visible, 1);
    cancel();
    run(1);
    EXPECT_EQ(setu_info, nullptr);
    EXPECT_EQ(setu_state->back_line->visible, 0);
}

TEST_F(GuideTest, RefusingAnyUnlockQuestionWritesNothing)
{
    enter(MENU_SETU);
    const struct {
        int yes_before;   // questions answered yes first
        uint32_t answer;  // then: BTN_CANCEL, or decide on no
    } cases[] = {{0, BTN_CANCEL}, {0, BTN_DECIDE}, {1, BTN_DECIDE}, {2, BTN_CANCEL}, {2, BTN_DECIDE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.yes_before << " " << c.answer);
        const std::vector<uint8_t> before = save_base();
        setu_st = 300;
        run(1);
        ASSERT_NE(yesno_box, nullptr);
        for (int k = 0; k < c.yes_before; ++k) {
            click(690 + 90, yesno_box->y + 168 + 22);  // yes
            ASSERT_NE(yesno_box, nullptr);
        }
        if (c.answer == BTN_DECIDE)
            click(402 + 90, yesno_box->y + 168 + 22);  // no
        else
            cancel();
        run(1);
        EXPECT_EQ(setu_st, 0);
        EXPECT_EQ(yesno_box, nullptr);
        EXPECT_TRUE(save_changes(before).empty());
        EXPECT_EQ(menu_mode, MENU_SETU);
    }
}

TEST_F(GuideTest, ThreeYesesUnlockTheSpoilersAndHandOverToTheNews)
{
    enter(MENU_SETU);
    setu_st = 300;
    run(1);
    for (int k = 0; k < 3; ++k) {
        ASSERT_NE(yesno_box, nullptr) << k;
        click(690 + 90, yesno_box->y + 168 + 22);
    }
    run(1);
    EXPECT_EQ(save_rec->prog_flag[716 - 688], 2);
    EXPECT_EQ(save_rec->prog_flag[699 - 688], 10);
    EXPECT_EQ(save_rec->prog_flag[724 - 688], 1);
    EXPECT_EQ(menu_mode, MENU_INFO);
    EXPECT_EQ(menu_last_mode, 0);
    EXPECT_EQ(setu_state, nullptr);
}

TEST_F(GuideTest, TheDictionaryFillsAtMost266CellsOnItsGrid)
{
    int entries[SETU_DICT_CELLS + 8];
    const int n = setu_dict_entries(entries, SETU_DICT_CELLS);
    EXPECT_LE(n, SETU_DICT_CELLS);
    enter(MENU_SETU);
    setu_st = 100;
    run(1);
    EXPECT_EQ(setu_st, 101);
    ASSERT_NE(setu_state->dict_group, nullptr);
    EXPECT_EQ(setu_state->dict_group->count, n);
    if (n > 8) {
        EXPECT_EQ(setu_state->dict_group->items[8].x, 20 + 176);
        EXPECT_EQ(setu_state->dict_group->items[8].y, 16 + 17);
        EXPECT_STREQ(setu_state->dict_group->items[8].name, "WAC_1_1");
    }
    // An unseen skill's name is drawn dark.
    save_rec->prog_flag[699 - 688] = 0;
    for (int i = 0; i < n; ++i)
        if (setu_state->dict[i] == 0) {
            EXPECT_EQ(setu_state->dict_name[i]->colour.r, 32);
        }
    hover(20 + 176 + 10, 16 + 17 + 8);
    EXPECT_EQ(setu_state->dict_hover.id, n > 8 ? 8 : -1);
    cancel();
    run(1);
    EXPECT_EQ(setu_st, 0);
    EXPECT_EQ(setu_state->plate[0]->visible, 1);
}

TEST_F(GuideTest, ItemSetViewsOverTheEmptyTableCountNothing)
{
    enter(MENU_SETU);
    setu_st = 200;
    run(1);
    EXPECT_EQ(setu_st, 210);
    ASSERT_NE(setu_state->set_group, nullptr);
    EXPECT_EQ(setu_state->set_group->count, 17);
    for (int set = 0; set < SETU_SETS; ++set) {
        EXPECT_EQ(setu_state->set_total[set], 0);
        EXPECT_EQ(setu_state->set_seen[set], 0);
    }
    click(110, 20 + 32 * 3 + 16);  // set 4
    EXPECT_EQ(setu_st, 220);
    EXPECT_EQ(setu_state->open_set, 4);
    EXPECT_EQ(setu_state->item_count, 0);
    cancel();
    EXPECT_EQ(setu_st, 210);
    cancel();
    run(1);
    EXPECT_EQ(setu_st, 0);
    EXPECT_EQ(setu_state->plate[0]->visible, 1);
}

TEST_F(GuideTest, AnItemSetListsItsItemsAndAHoveredItemShowsItsWindowAndWhoCanWearIt)
{
    // A fixture set 4: demo rows with a kind (enough for a second column),
    // a row without one and an upgraded id the save does not list (both
    // left out).
    std::vector<int> rows;
    int kindless = -1;
    for (int row = 1; row < ITEM_ROWS; ++row) {
        if (item_kind_get(uint32_t(row)) == 0) {
            if (kindless < 0 && item_type_get(uint32_t(row)) == 0)
                kindless = row;
        } else if (rows.size() < 22) {
            rows.push_back(row);
        }
    }
    ASSERT_GE(rows.size(), 3u);
    static int32_t saved[SETU_SETS][SETU_SET_ENTRIES];
    std::memcpy(saved, setu_item_set_tbl, sizeof saved);
    std::memset(setu_item_set_tbl, 0, sizeof setu_item_set_tbl);
    int k = 0;
    for (int row : rows)
        setu_item_set_tbl[4][k++] = row;
    if (kindless > 0)
        setu_item_set_tbl[4][k++] = kindless;
    setu_item_set_tbl[4][k++] = (1 << 28) | 7;
    save_rec->item_new_b[rows[0]] = 1;  // seen
    save_rec->item_new_a[rows[1]] = 1;  // owned
    save_rec->prog_flag[699 - 688] = 0;
    save_rec->prog_flag[716 - 688] = 0;
    for (int id : {1, 3, 16, 19, 28, 34, 37, 38})
        save_rec->nakama_join[id] = 1;

    enter(MENU_SETU);
    setu_st = 200;
    run(1);
    ASSERT_EQ(setu_st, 210);
    EXPECT_EQ(setu_state->set_total[4], int(rows.size()));
    EXPECT_EQ(setu_state->set_seen[4], 1);
    ASSERT_GT(setu_state->owned_count, 0);

    click(110, 20 + 32 * 3 + 16);  // set 4
    ASSERT_EQ(setu_st, 220);
    ASSERT_EQ(setu_state->item_count, int(rows.size()));
    EXPECT_EQ(setu_state->item_state[0], 1);
    EXPECT_EQ(setu_state->item_state[1], 2);
    for (int i = 0; i < setu_state->item_count; ++i) {
        const spr_entry* plate = setu_state->item_plate[i];
        ASSERT_NE(plate, nullptr);
        EXPECT_EQ(plate->x, 214 + 200 * (i / 20)) << i;
        EXPECT_EQ(plate->y, 10 + 32 * (i % 20)) << i;
        EXPECT_EQ(plate->visible, 1);
    }

    // Each item hovered in turn (the last in the second column): the window
    // stands at (1014, 20) unless the item is unknown, and the owned cast's
    // faces lie in rows of 7 from (1024, 272), lit for those who can wear it.
    int lit = 0, grey = 0;
    for (int i : {0, 1, int(rows.size()) - 1}) {
        SCOPED_TRACE(i);
        hover(214 + 200 * (i / 20) + 100, 10 + 32 * (i % 20) + 16);
        ASSERT_EQ(setu_state->item_hover.id, i);
        const bool known = setu_state->item_state[i] != 0;
        ASSERT_EQ(item_view != nullptr, known);
        if (known) {
            EXPECT_EQ(item_view->x, 1014);
            EXPECT_EQ(item_view->y, 20);
        }
        for (int f = 0; f < setu_state->owned_count; ++f) {
            const spr_entry* face = setu_state->faces[f];
            ASSERT_NE(face, nullptr);
            EXPECT_EQ(face->visible, 1);
            EXPECT_EQ(face->x, 1024 + 32 * (f % 7));
            EXPECT_EQ(face->y, 272 + 32 * (f / 7));
            bool wears = false;
            for (int slot = 0; slot < 4; ++slot)
                wears = wears || buki_equip_ok(uint32_t(rows[size_t(i)]), setu_state->owned[f], slot);
            EXPECT_EQ(face->colour.r, wears ? 255 : 64) << setu_state->owned[f];
            ++(wears ? lit : grey);
        }
    }
    EXPECT_GT(lit, 0);
    EXPECT_GT(grey, 0);
    // Away from the items: no window, no faces.
    hover(700, 700);
    EXPECT_EQ(item_view, nullptr);
    for (int f = 0; f < setu_state->owned_count; ++f)
        EXPECT_EQ(setu_state->faces[f]->visible, 0);
    // Cancel over an item closes its window, its faces and the list.
    hover(314, 26);
    ASSERT_NE(item_view, nullptr);
    cancel();
    EXPECT_EQ(setu_st, 210);
    EXPECT_EQ(item_view, nullptr);
    EXPECT_EQ(setu_state->faces[0]->visible, 0);
    EXPECT_EQ(setu_state->item_plate[0]->visible, 0);
    cancel();
    run(1);
    EXPECT_EQ(setu_st, 0);
    std::memcpy(setu_item_set_tbl, saved, sizeof saved);
}

TEST_F(GuideTest, TheMenuOptionOpensTheGuideOnAViewOnce)
{
    const struct {
        const char* value;
        bool ok;
        int view;
    } cases[] = {{"3,100", true, 100}, {"3,200", true, 200}, {"3,300", true, 300}, {"3", true, -1},
                 {"3,150", false, 0},  {"3,0", false, 0},    {"3,400", false, 0}, {"4,100", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        setenv("TAV_MENU", c.value, 1);
        std::string why;
        EXPECT_EQ(test_options_from_env(&why), c.ok) << why;
        if (c.ok) {
            EXPECT_EQ(g_TestOptions.menu, 3);
            EXPECT_EQ(g_TestOptions.guide_view, c.view);
            EXPECT_EQ(g_TestOptions.menu_page, -1);
        }
    }
    unsetenv("TAV_MENU");
    g_TestOptions = TestOptions{};
    g_TestOptions.guide_view = 200;
    enter(MENU_SETU);
    run(1);
    EXPECT_EQ(setu_st, 210);
    EXPECT_EQ(g_TestOptions.guide_view, -1);
    g_TestOptions = TestOptions{};
}

TEST_F(GuideTest, EnterThirtyFramesAndLeaveGivesEveryElementBack)
{
    menu_shell_init();
    for (int mode : {MENU_SETU, MENU_FAQ}) {
        SCOPED_TRACE(mode);
        const rig_counts before = counts();
        enter(mode);
        run(30);
        if (const menu_mode_ent* e = menu_mode_get(mode))
            e->exit();
        for (int i = 0; i < 3; ++i)
            rend_ctrl();
        EXPECT_EQ(counts(), before);
    }
}
