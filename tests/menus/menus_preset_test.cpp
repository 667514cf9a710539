// The selection menus' save preset (mksave "menus") read by the real menus:
// the wars and the four-player match are open on the root, one starting
// opponent shows its NEW mark and one counts as beaten, and the partner
// list holds the two companions.
#include "flow/chr_make.h"
#include "menus/list_scene.h"
#include "menus/rank_panel.h"
#include "menus/root_menu.h"
#include "menus/sp_scene.h"
#include "menus/vs_scene.h"
#include "shell_rig.h"
#include "tools/lib/demo_chr.h"
#include "tools/lib/save_menus.h"

#include <algorithm>

namespace {

class MenusPreset : public ShellRig {
protected:
    void load(const save_writer& preset)
    {
        const bytes_t rec = preset.bytes();
        std::copy(rec.begin(), rec.end(), reinterpret_cast<uint8_t*>(save_rec));
        save_ptr_set();
        for (int id : {40, DEMO_PARTNER, MENUS_PRESET_COMPANIONS[0], MENUS_PRESET_COMPANIONS[1]})
            chr_rec_make(id);
    }
};

}  // namespace

TEST_F(MenusPreset, WarsAndFourPlayerOpenOnlyWithThePreset)
{
    load(save_writer::started("テスト", DEMO_PARTNER));
    EXPECT_FALSE(root_item_chk(3));
    EXPECT_FALSE(root_item_chk(4));
    load(save_menus_preset("テスト"));
    EXPECT_TRUE(root_item_chk(3));
    EXPECT_TRUE(root_item_chk(4));
    EXPECT_EQ(root_item_mode(3), MENU_WARS);
    EXPECT_EQ(root_item_mode(4), MENU_P4);
}

TEST_F(MenusPreset, OneOpponentIsNewOneIsBeatenAndTheCompanionsJoined)
{
    load(save_menus_preset("テスト"));
    enter(MENU_VS);
    ASSERT_NE(vs_work, nullptr);
    int marked = 0;
    for (int i = 0; i < vs_work->count; ++i) {
        const spr_entry* mark = vs_work->icon[i].mark;
        const bool shown = mark && mark->visible && mark->colour.a != 0;  // an unmarked icon keeps a clear mark
        marked += shown ? 1 : 0;
        EXPECT_EQ(shown, vs_work->id[i] == MENUS_PRESET_NEW) << vs_work->id[i];
    }
    EXPECT_EQ(marked, 1);
    for (int teki : DEMO_OPPONENTS)
        EXPECT_EQ(teki_beaten_any(teki, 0), teki == MENUS_PRESET_BEATEN) << teki;
    int list[256];
    const int n = pp_list_of(2, list);
    for (int id : MENUS_PRESET_COMPANIONS)
        EXPECT_NE(std::find(list, list + n, id), list + n) << id;
}
