// The selection scenes in the shell rig, with every picture of the
// manifest: each mode entered, run and left gives back every sprite,
// picture and hotspot group it took; the opponent icons answer only over
// their mask's opaque pixels.
#include "menus/shell_rig.h"

#include "flow/gameflag_rec.h"
#include "menus/vs_scene.h"

namespace {

class SelRig : public ShellRig {
protected:
    static int pictures()
    {
        int n = 0;
        for (const tex_slot& t : tex_slots)
            n += t.in_use && !t.rtex;
        return n;
    }
};

}  // namespace

TEST_F(SelRig, EachSelectionModeGivesBackWhatItTook)
{
    save_rec->content_a = 1;
    save_rec->first_choice = 3;
    for (int id = 1; id <= 6; ++id)
        save_rec->nakama_join[id] = 1;
    enter(MENU_ROOT);
    // The shell's plates take their sprites once.
    menu_money_on();
    menu_rank_sel_on();
    const int modes[] = {MENU_VS, MENU_P4, MENU_SP, MENU_SP2, MENU_UP, MENU_PP, MENU_PATO, MENU_WARS};
    for (int mode : modes) {
        SCOPED_TRACE(mode);
        const menu_mode_ent* e = menu_mode_get(mode);
        ASSERT_NE(e, nullptr);
        const int spr = spr_use_count, pics = pictures(), hits = counts().hit;
        e->init();
        menu_mode = mode;
        menu_shell->cur_mode = mode;
        run(30);
        EXPECT_EQ(menu_mode, mode) << "the mode left on its own";
        e->exit();
        EXPECT_EQ(spr_use_count, spr);
        EXPECT_EQ(pictures(), pics);
        EXPECT_EQ(counts().hit, hits);
    }
}

TEST_F(SelRig, OpponentIconsAnswerOnlyOverTheirMask)
{
    save_rec->content_a = 1;
    save_rec->first_choice = 3;
    enter(MENU_VS);
    ASSERT_NE(vs_work, nullptr);
    ASSERT_NE(vs_work->mask, nullptr);
    const vs_pos p = vs_icon_pos(0);  // opponent 38
    hover(p.x + 32, p.y + 32);
    run(1);  // the scene reads the hotspots the frame before updated
    EXPECT_EQ(vs_work->hovered, 38);
    hover(p.x, p.y);  // the plate's cut corner
    run(1);
    EXPECT_EQ(vs_work->hovered, -1);
}
