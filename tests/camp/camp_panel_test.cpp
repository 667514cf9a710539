// The items and hero pages put their window picture on the menu shell's
// panel; every other page, and the camp left, take it down again and give
// the picture back.
#include "camp/camp_shell.h"
#include "flow/chr_make.h"
#include "menus/shell_rig.h"
#include "tools/lib/demo_camp.h"
#include "tools/lib/demo_chr.h"

#include <algorithm>
#include <cstring>

namespace {

class CampPanel : public ShellRig {
protected:
    static int loaded(const char* label)
    {
        int n = 0;
        for (const tex_slot& t : tex_slots)
            if (t.in_use && std::strcmp(t.name, label) == 0)
                ++n;
        return n;
    }
};

const char* const WAZA = "CID_CHRSEL_WIN_STAT_WAZA";
const char* const HERO = "CID_CHRSEL_WIN_STAT_HERO";

}  // namespace

TEST_F(CampPanel, TheItemsAndHeroPagesShowTheirWindowAndTheOtherPagesNone)
{
    slot_load(save_camp_preset("テスト"), {40, DEMO_PARTNER, 3, 38});
    enter(MENU_WAZ);
    ASSERT_NE(camp_work, nullptr);

    const struct {
        int page;
        const char* shown;  // null: no window
    } steps[] = {
        {CAMP_ITEM, WAZA}, {CAMP_HERO, HERO}, {CAMP_ITEM, WAZA}, {CAMP_PART, nullptr},
        {CAMP_HERO, HERO}, {CAMP_WAZA, nullptr},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.page);
        camp_page_set(s.page);
        run(1);
        for (const char* label : {WAZA, HERO}) {
            const bool want = s.shown && std::strcmp(s.shown, label) == 0;
            EXPECT_EQ(sprites_of(label).size(), want ? 1u : 0u) << label;
            EXPECT_EQ(loaded(label), want ? 1 : 0) << label;
        }
        if (!s.shown)
            continue;
        const spr_entry* panel = sprite_at(s.shown, 0, 0);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel, menu_shell->bg2);
        EXPECT_EQ(panel->priority, 6);
        EXPECT_EQ(panel->w, 1024);
        EXPECT_EQ(panel->h, 576);
    }

    // Leaving the camp from the hero page gives the window back.
    camp_page_set(CAMP_HERO);
    ASSERT_EQ(loaded(HERO), 1);
    waz_exit();
    EXPECT_EQ(loaded(HERO), 0);
    EXPECT_TRUE(sprites_of(HERO).empty());
}
