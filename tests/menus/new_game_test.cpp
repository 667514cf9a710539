// The new game on the shell rig: the defaults of a new save, the road into
// the guide, and the option menu that no road enters.
#include "menus/new_game.h"

#include "flow/chr_make.h"
#include "menus/guide.h"
#include "menus/setu_info.h"

#include "shell_rig.h"

namespace {

// Marks up the rig's save, runs the new game's code and checks the record it leaves, in memory and
// in the slot file. The first test calls new_save_set directly, the second goes in through enter
// and run. The last two put the shell, new_init, the mode words and new_st in place by hand,
// because entering MENU_NEW runs on to the guide and passes the options by. new_st chooses what
// the next step takes up: 0 the options, 100 the help pages.
class NewGameTest : public ShellRig {};

}  // namespace

TEST_F(NewGameTest, NewSaveSetWritesTheDefaults)
{
    for (bool v2 : {false, true}) {
        SCOPED_TRACE(v2);
        save_rec->v2_on = v2;
        // Values that are not the defaults, set again on each pass, so the zeros expected below
        // can only come from new_save_set.
        save_rec->difficulty = 4;
        save_rec->party[2].member[1] = 7;
        new_save_set();
        const gameflag_rec& r = *save_rec;
        EXPECT_EQ(r.cast_list_sel, 2u);  // no "DID_VLT_ADD_V2" in the rig
        EXPECT_EQ(r.diff_option, 1u);
        EXPECT_EQ(r.start_option, 1u);
        EXPECT_EQ(r.newgame_opt3, 3u);
        EXPECT_EQ(r.newgame_opt4, 0u);
        EXPECT_EQ(r.difficulty, 0);
        EXPECT_EQ(r.first_lead, 40u);
        EXPECT_EQ(r.lead, 40);
        EXPECT_EQ(r.chr[40].comp_a, 1);
        EXPECT_EQ(r.chr[40].comp_b, 10);
        EXPECT_EQ(r.chr[40].comp_c, 1);
        // With v2_on set the companion flags are kept in the v2 block, so the same three checks
        // must read other tables.
        const uint32_t* join = v2 ? r.v2.nakama_join : r.nakama_join;
        const uint32_t* rel = v2 ? r.v2.released : r.released;
        const uint32_t* added = v2 ? r.v2.nakama_added : r.nakama_added;
        EXPECT_EQ(join[40], 1u);
        EXPECT_EQ(rel[40], 1u);
        EXPECT_EQ(added[40], 1u);
        for (const party_rec& p : r.party) {
            EXPECT_EQ(p.hero, 40u) << "the hero stands in member place 4";
            EXPECT_EQ(p.member[0], 0u);
            EXPECT_EQ(p.member[1], 0u);
            EXPECT_EQ(p.member[2], 0u);
        }
        EXPECT_EQ(r.chr[1].exists, 1);
        EXPECT_EQ(r.chr[200].exists, 1);
        EXPECT_EQ(r.chr[60].exists, 0) << "no record outside 1..40 and 180..220";
    }
}

TEST_F(NewGameTest, ANewGameEndsInTheGuideWithItsDefaultsInTheSlot)
{
    save_rec->difficulty = 2;
    enter(MENU_NEW);
    run(2);
    EXPECT_EQ(menu_mode, MENU_SETU);
    EXPECT_NE(setu_state, nullptr);
    EXPECT_EQ(new_state, nullptr);
    bytes_t slot;
    // The size check must come before the cast: a shorter file would have the fields read past the
    // end of slot.
    ASSERT_TRUE(tool_read_file(dir / "TAV_001.SAV", slot));
    ASSERT_EQ(slot.size(), GAMEFLAG_REC_SIZE);
    const auto* written = reinterpret_cast<const gameflag_rec*>(slot.data());
    EXPECT_EQ(written->difficulty, 0);
    EXPECT_EQ(written->diff_option, 1u);
    EXPECT_EQ(written->lead, 40);
}

TEST_F(NewGameTest, TheOptionMenuChoosesAndStartsIntoTheGuide)
{
    enter(MENU_NEW);  // to the guide, as every new game
    leave_menus();
    menu_shell_init();
    new_init();
    menu_mode = MENU_NEW;
    menu_shell->cur_mode = MENU_NEW;
    // Set after new_init, so the step starts at the options whatever new_init left here.
    new_st = 0;
    step();
    ASSERT_NE(new_state, nullptr);
    ASSERT_NE(new_state->group, nullptr);
    const struct {
        int item;
        uint32_t diff, start;
    } picks[] = {{4, 2, 1}, {8, 2, 4}, {2, 0, 4}, {6, 0, 0}};
    // The choices add up, so the order of the rows matters: item 8 sets the start option to 4 and
    // leaves the difficulty at item 4's 2. Items count from 1, the table from 0.
    for (const auto& p : picks) {
        const new_opt_item& it = new_opt_tbl[p.item - 1];
        click(it.x + it.w / 2, it.y + it.h / 2);
        EXPECT_EQ(save_rec->diff_option, p.diff) << p.item;
        EXPECT_EQ(save_rec->start_option, p.start) << p.item;
        EXPECT_EQ(last_sound(), 0);
    }
    // The lit cell follows the choice.
    EXPECT_EQ(new_state->item[1]->v, 66 + 190);  // item 2, difficulty 0: chosen
    // Item 3 was not chosen and stays at 66, while the chosen cell reads 256.
    EXPECT_EQ(new_state->item[2]->v, 66);
    const new_opt_item& start = new_opt_tbl[0];
    click(start.x + 10, start.y + 10);
    EXPECT_EQ(save_rec->lead, 40);
    run(6);
    EXPECT_EQ(menu_mode, MENU_SETU);
}

TEST_F(NewGameTest, HelpPagesRunBeforeTheOptions)
{
    enter(MENU_NEW);
    leave_menus();
    menu_shell_init();
    new_init();
    menu_mode = MENU_NEW;
    menu_shell->cur_mode = MENU_NEW;
    new_st = 100;
    step();
    EXPECT_NE(setu_info, nullptr);
    EXPECT_EQ(setu_info_evt, 18);
    // At most four presses, so pages that never end fail the checks below instead of hanging the
    // test.
    for (int i = 0; i < 4 && new_st != 110 && new_st != 111; ++i)
        decide();
    step();
    EXPECT_EQ(setu_info_evt, 16);
    for (int i = 0; i < 4 && new_st != 0; ++i)
        decide();
    EXPECT_EQ(new_st, 0);
    EXPECT_EQ(setu_info, nullptr);
}
