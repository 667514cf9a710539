// The skill info window on the shell rig: the height measures, the stop at
// eight skills a panel, and the small layout of the special-match units.
#include "menus/waza_info.h"

#include "flow/content.h"
#include "flow/waza_text.h"

#include "shell_rig.h"

namespace {

class WazaInfoTest : public ShellRig {
protected:
    void SetUp() override
    {
        ShellRig::SetUp();
        waza_info_build();
    }
    void TearDown() override
    {
        waza_info_free();
        ShellRig::TearDown();
    }
    // A skill id with a short description (at most 24 bytes) that is not
    // one of the long skills.
    static int short_skill(int after)
    {
        for (int id = after + 1; id < 1024; ++id) {
            const char* t = waza_setu_text(id, 0);
            if (!waza_long_chk(id) && (!t || std::strlen(t) <= 24))
                return id;
        }
        return 0;
    }
};

}  // namespace

TEST_F(WazaInfoTest, MeasuresOfAPanel)
{
    waza_panel p{};
    p.kind = 3;
    const int a = short_skill(0), b = short_skill(a);
    ASSERT_GT(b, 0);
    waza_panel_add(p, a, 1, 0, 0);
    waza_panel_add(p, b, 1, 0, 0);
    waza_panel_height_wrap(p, 24);
    EXPECT_EQ(p.height, 22 + 16 + 16 + 2 + 16 + 16 + 4);
    EXPECT_EQ(p.row_y[0], 38);
    EXPECT_EQ(p.row_y[1], 38 + 16 + 2 + 16);
    waza_panel_height(p);
    EXPECT_EQ(p.height, 22 + 16 + 42 + 18 + 42 + 4);
    waza_panel empty{};
    empty.kind = 2;
    waza_panel_height(empty);
    EXPECT_EQ(empty.height, 26);
    // A long skill takes 14 pixels more.
    waza_panel l{};
    l.kind = 2;
    waza_panel_add(l, 184, 0, 0, 0);
    waza_panel_height(l);
    EXPECT_EQ(l.height, 22 + 16 + 28 + 14 + 4);
}

TEST_F(WazaInfoTest, APanelStopsAtEightSkills)
{
    waza_panel p{};
    p.kind = 3;
    for (int i = 0; i < 15; ++i)
        waza_panel_add(p, 100 + i, 1, 0, 0);
    EXPECT_EQ(p.count, 8);
    EXPECT_EQ(p.waza[7], 107);
}

TEST_F(WazaInfoTest, UnitsOfThreeOrMoreAreDrawnSmallAndStayAbove596)
{
    for (int unit = 80; unit <= 173; ++unit) {
        const int* members = sp_member_get(unit);
        if (!members)
            continue;
        int n = 0;
        for (int k = 0; k < 4; ++k)
            n += members[k] > 0;
        SCOPED_TRACE(unit);
        waza_info_show_sel(unit);
        ASSERT_NE(waza_info_win, nullptr);
        const bool small = n >= 3 || unit == 107;
        for (int i = 0; i < WAZA_PANELS; ++i) {
            const waza_panel& p = waza_info_win->panel[i];
            if (!p.count || i >= 3 * n)
                continue;
            EXPECT_EQ(p.small, small ? 1 : 0);
            const int h = p.small ? p.height * 75 / 100 : p.height;
            if (small) {
                EXPECT_LT(p.y + h, 596 + 248) << "panel " << i;
            }
        }
        // Sprites of shown panels are scaled to 75 % in the small layout.
        for (int s = 0; s < WAZA_PANELS; ++s)
            if (spr_entry* t = waza_info_win->text_spr[s]; t && t->visible) {
                EXPECT_EQ(t->scale_x, small ? 75 : 100);
            }
    }
}
