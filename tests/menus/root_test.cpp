// The root menu on the shell rig: its four layouts and where each item
// leads, the status glyphs, the hover and refusal of disabled plates, hits
// only over a plate's opaque pixels, and the clean-up of the save on entry.
#include "menus/root_menu.h"

#include "flow/content.h"
#include "flow/info.h"
#include "flow/roster.h"
#include "menus/progress.h"
#include "menus/yesno.h"

#include "shell_rig.h"

namespace {

class RootTest : public ShellRig {
protected:
    void flags(int a, int b, bool item11)
    {
        save_rec->content_a = uint32_t(a);
        save_rec->content_b = uint32_t(b);
        save_rec->expert_a = item11;
        save_rec->expert_b = item11;
        save_rec->prog_flag[775 - 688] = item11;
    }
    // The centre of a listed item's plate.
    static std::pair<int, int> plate_centre(int item)
    {
        return {root_state->x[item] + 108, root_state->y[item] + 38};
    }
};

}  // namespace

TEST_F(RootTest, FourLayoutsListTheirPlatesAndLeadToTheirModes)
{
    const struct {
        int a, b;
        bool item11;
        std::vector<int> items;
        int first_y, step;
        std::vector<const char*> labels;
    } cases[] = {
        {1, 0, false, {1, 2, 3, 4, 5, 6}, 96, 100,
         {"CID_ROOT_ITA_1", "CID_ROOT_ITA_2", "CID_ROOT_ITA_3", "CID_ROOT_ITA_4", "CID_ROOT_ITA_5", "CID_ROOT_ITA_6"}},
        {1, 0, true, {1, 2, 11, 3, 4, 5, 6}, 82, 90,
         {"CID_R2_ROOT_ITA_1", "CID_R2_ROOT_ITA_2", "CID_R2_ROOT_ITA_9", "CID_R2_ROOT_ITA_3", "CID_R2_ROOT_ITA_4",
          "CID_R2_ROOT_ITA_5", "CID_R2_ROOT_ITA_6"}},
        {1, 1, false, {1, 9, 10, 3, 4, 5, 6}, 96, 88,
         {"CID_MIX_ROOT_ITA_1", "CID_MIX_ROOT_ITA_7", "CID_MIX_ROOT_ITA_8", "CID_MIX_ROOT_ITA_3",
          "CID_MIX_ROOT_ITA_4", "CID_MIX_ROOT_ITA_5", "CID_MIX_ROOT_ITA_6"}},
        {1, 1, true, {1, 9, 10, 11, 3, 4, 5, 6}, 76, 80,
         {"CID_MIX_ROOT_ITA_1", "CID_MIX_ROOT_ITA_7", "CID_MIX_ROOT_ITA_8", "CID_MIX_ROOT_ITA_9",
          "CID_MIX_ROOT_ITA_3", "CID_MIX_ROOT_ITA_4", "CID_MIX_ROOT_ITA_5", "CID_MIX_ROOT_ITA_6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << c.b << c.item11);
        flags(c.a, c.b, c.item11);
        save_rec->prog_flag[694 - 688] = 0;  // wars locked
        save_rec->prog_flag[695 - 688] = 1;  // four-player open
        enter(MENU_ROOT);
        ASSERT_NE(root_state, nullptr);
        ASSERT_EQ(root_state->item_count, int(c.items.size()));
        for (size_t i = 0; i < c.items.size(); ++i) {
            const int id = c.items[i];
            EXPECT_EQ(root_state->item[i], id);
            const spr_entry* plate = root_state->plate[i];
            ASSERT_NE(plate, nullptr);
            EXPECT_EQ(plate->x, 20);
            EXPECT_EQ(plate->y, c.first_y + int(i) * c.step);
            ASSERT_NE(plate->tex, nullptr);
            // A locked plate shows its locked form (the rig holds every
            // demo picture) at full colour.
            std::string label = c.labels[i];
            if (!root_item_chk(id))
                label.insert(label.rfind('_') + 1, "OFF_");
            EXPECT_EQ(plate->tex->name, label) << id;
            EXPECT_EQ(plate->colour.r, 255) << id;
        }
        EXPECT_EQ(root_item_chk(3), 0);
        EXPECT_EQ(root_item_chk(4), 1);
        leave_menus();
    }
    const struct {
        int item, b, mode;
    } modes[] = {{1, 0, 0}, {2, 0, 6}, {2, 1, 31}, {3, 0, 28}, {4, 0, 1}, {5, 0, 2},
                 {6, 0, 29}, {9, 0, 6}, {10, 0, 31}, {11, 0, 32}};
    for (const auto& m : modes) {
        save_rec->content_b = uint32_t(m.b);
        EXPECT_EQ(root_item_mode(m.item), m.mode) << m.item;
    }
}

TEST_F(RootTest, StatusGlyphsShowPlayTimeAndRates)
{
    flags(1, 0, false);
    save_rec->play_hours = 0;
    save_rec->play_minutes = 5;
    int ids[CHR_REC_COUNT + 1];
    const int n = chr_list_get_a(ids);
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i)
        save_rec->beaten[ids[i]][2] = 1;
    ASSERT_EQ(clear_rate_get(save_rec), 1000);
    enter(MENU_ROOT);
    int glyph[16], x[16];
    const int time_n = root_status_glyphs(0, glyph, x, 16);
    EXPECT_EQ(std::vector<int>(glyph, glyph + time_n), (std::vector<int>{0, 12, 0, 5}));
    EXPECT_EQ(std::vector<int>(x, x + time_n), (std::vector<int>{143, 153, 163, 173}));
    const int rate_n = root_status_glyphs(1, glyph, x, 16);
    EXPECT_EQ(std::vector<int>(glyph, glyph + rate_n), (std::vector<int>{1, 0, 0, 10, 0, 11}));
    EXPECT_EQ(std::vector<int>(x, x + rate_n), (std::vector<int>{280, 290, 300, 310, 320, 330}));
    leave_menus();

    save_rec->play_hours = 123;
    save_rec->play_minutes = 47;
    enter(MENU_ROOT);
    const int more = root_status_glyphs(0, glyph, x, 16);
    EXPECT_EQ(std::vector<int>(glyph, glyph + more), (std::vector<int>{1, 2, 3, 12, 4, 7}));
    EXPECT_EQ(x[0], 123);
}

TEST_F(RootTest, ADisabledPlateHoversAndRefusesAndAnEnabledOneLeadsAway)
{
    flags(1, 0, false);
    save_rec->prog_flag[694 - 688] = 0;
    enter(MENU_ROOT);
    ASSERT_EQ(root_item_chk(3), 0);
    sounds().clear();
    auto [x3, y3] = plate_centre(3);
    hover(x3, y3);
    EXPECT_EQ(root_state->hover.id, 3);
    EXPECT_EQ(sounds(), std::vector<int>{1});
    ASSERT_NE(root_state->hilite, nullptr);
    EXPECT_EQ(root_state->hilite->visible, 1);
    // A locked plate is lit as its locked form, in warm light: it still
    // says what opens it.
    EXPECT_STREQ(root_state->hilite->tex->name, "CID_ROOT_ITA_OFF_3");
    EXPECT_EQ(root_state->hilite->colour.b, ROOT_LIT_LOCKED.b);
    decide();
    EXPECT_EQ(sounds(), (std::vector<int>{1, 2}));
    EXPECT_EQ(menu_mode, MENU_ROOT);
    EXPECT_EQ(scene_no, SCENE_MENU);
    // Cancel does nothing on the root.
    cancel();
    EXPECT_EQ(menu_mode, MENU_ROOT);
    EXPECT_NE(root_state, nullptr);
    // A decide key in the frame the cursor reaches the FAQ plate only
    // lights it; the next decide leads there after the fade.
    hover(700, 300);  // away from every plate
    EXPECT_EQ(root_state->hover.id, -1);
    auto [x6, y6] = plate_centre(6);
    point(x6, y6);
    step();
    step(BTN_DECIDE & ~0x200u);
    EXPECT_EQ(menu_mode, MENU_ROOT);
    EXPECT_EQ(root_state->hover.id, 6);
    EXPECT_STREQ(root_state->hilite->tex->name, "CID_ROOT_ITA_ACT_6");
    EXPECT_EQ(root_state->hilite->colour.b, 255);
    decide();
    EXPECT_EQ(sounds().back(), 0);
    EXPECT_EQ(scene_no, SCENE_FADE_WAIT);
    run(2);
    EXPECT_EQ(menu_mode, MENU_FAQ);
    EXPECT_EQ(root_state, nullptr);
}

TEST_F(RootTest, TheMouseHitsAPlateOnlyOverItsOpaquePixels)
{
    flags(1, 0, false);
    enter(MENU_ROOT);
    const int y1 = root_state->y[1];
    // The plate's cut corner, and the gap below the plate inside its hit
    // rectangle: nothing is hovered and the highlight hides.
    hover(128, y1 + 38);
    EXPECT_EQ(root_state->hover.id, 1);
    hover(21, y1);
    EXPECT_EQ(root_state->hover.id, -1);
    EXPECT_EQ(root_state->hilite->visible, 0);
    hover(128, y1 + 90);
    EXPECT_EQ(root_state->hover.id, -1);
    hover(128, y1 + 100 + 38);
    EXPECT_EQ(root_state->hover.id, 2);
}

TEST_F(RootTest, EntryCleansThePartyRankAndFeaturedCharacter)
{
    flags(1, 0, false);
    save_rec->difficulty = 3;  // no EXPERT: back to 0
    party_rec& p = save_rec->party[0];
    p.member[0] = 185;  // content set B, not installed
    p.member[1] = 40;
    p.member[2] = 900;  // no character at all
    save_rec->party[1].member[0] = 3;
    save_rec->partner = 0;
    enter(MENU_ROOT);
    EXPECT_EQ(save_rec->difficulty, 0);
    EXPECT_EQ(p.member[0], chr_pair_id(185) ? 185u : 0u);
    EXPECT_EQ(p.member[1], 40u);
    EXPECT_EQ(p.member[2], 0u);
    EXPECT_EQ(save_rec->party[1].member[0], 3u);
    ASSERT_NE(root_state->stand, nullptr);
    EXPECT_STREQ(root_state->stand->tex->name, (std::string("CID_CHR_STAND_") + chr_code_get(1)).c_str());
    EXPECT_EQ(root_state->stand->x, 272);
    leave_menus();

    for (int bad : {-4, 256, 100000}) {
        save_rec->partner = bad;
        save_rec->difficulty = 99;
        save_rec->expert_a = 1;
        enter(MENU_ROOT);
        EXPECT_EQ(save_rec->difficulty, 0);
        ASSERT_NE(root_state->stand->tex, nullptr) << bad;
        EXPECT_STREQ(root_state->stand->tex->name, (std::string("CID_CHR_STAND_") + chr_code_get(1)).c_str());
        leave_menus();
    }
}

TEST_F(RootTest, EnterThirtyFramesAndLeaveGivesEveryElementBack)
{
    flags(1, 1, true);
    menu_shell_init();
    const rig_counts before = counts();
    enter(MENU_ROOT);
    run(30);
    root_exit();
    for (int i = 0; i < 3; ++i)
        rend_ctrl();
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(menu_act_hit, nullptr);
}

// The news may open an item while it shows (the four-player table, the
// wars): once the news is done the plate reads open and leads to its mode,
// without leaving the menu first. Before, it stayed locked until the menu
// was entered again.
TEST_F(RootTest, APlateTheNewsOpensReadsOpenOnceTheNewsIsDone)
{
    const struct {
        uint32_t kind;
        int item, byte, mode;
    } cases[] = {{21, 4, 695, MENU_P4}, {22, 3, 694, MENU_WARS}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        flags(1, 0, false);
        save_rec->prog_flag[c.byte - 688] = 0;
        save_rec->info_slot[info_slot_at(28076)] = 1;
        save_rec->info_slot[info_slot_at(28080)] = c.kind;
        enter(MENU_ROOT);
        ASSERT_NE(root_state, nullptr);
        int at = -1;
        for (int i = 0; i < root_state->item_count; ++i)
            if (root_state->item[i] == c.item)
                at = i;
        ASSERT_GE(at, 0);
        EXPECT_NE(std::string(root_state->plate[at]->tex->name).find("_OFF_"), std::string::npos);
        point(700, 300);  // away from every plate
        for (int i = 0; i < 600 && root_st != 10; ++i)
            step(i % 8 == 0 ? BTN_DECIDE : 0);
        ASSERT_EQ(root_st, 10);
        EXPECT_NE(root_item_chk(c.item), 0);
        EXPECT_EQ(std::string(root_state->plate[at]->tex->name).find("_OFF_"), std::string::npos);
        EXPECT_EQ(root_state->plate[at]->colour.r, 255);
        EXPECT_EQ(root_state->group->items[at].value[1], 1u);
        auto [x, y] = plate_centre(c.item);
        point(x, y);
        step();
        step();
        decide();
        EXPECT_EQ(sounds().back(), 0);
        run(3);
        EXPECT_EQ(menu_mode, c.mode);
        leave_menus();
    }
}
