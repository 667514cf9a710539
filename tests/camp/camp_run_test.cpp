// The camp run headless on the demo data from its own mksave preset, the
// way a player goes through it: a companion placed, its EX ability chosen
// in the picker, a parameter raised and paid, the hero's page, a featured
// character chosen, and back out; the slot file then holds every change.
#include "app/file_io.h"
#include "camp/camp_exabi.h"
#include "camp/camp_part.h"
#include "camp/camp_rows.h"
#include "camp/camp_shell.h"
#include "camp/camp_waza.h"
#include "flow/chr_make.h"
#include "flow/chr_prog.h"
#include "flow/party_rec.h"
#include "menus/shell_rig.h"
#include "menus/yesno.h"
#include "tools/lib/demo_camp.h"
#include "tools/lib/demo_chr.h"

#include <algorithm>

namespace {

class CampRun : public ShellRig {
protected:
    // The centre of the item answering to id in a group.
    static bool centre(const hit_mas* g, int id, int& x, int& y)
    {
        if (!g)
            return false;
        for (int i = 0; i < g->count; ++i)
            if (g->items[i].in_use && int(g->items[i].hit_id) == id) {
                x = g->items[i].x + g->items[i].w / 2;
                y = g->items[i].y + g->items[i].h / 2;
                return true;
            }
        return false;
    }
    void click_item(const hit_mas* g, int id)
    {
        int x = 0, y = 0;
        ASSERT_TRUE(centre(g, id, x, y)) << "no item " << id;
        click(x, y);
    }
    // The active group whose first item's name starts with the tag.
    static hit_mas* group_of(const char* tag)
    {
        for (int g = 0; g < HIT_MAX; ++g)
            if (hit_pool[g].in_use && hit_pool[g].active && hit_pool[g].count > 0 &&
                std::strncmp(hit_pool[g].items[0].name, tag, std::strlen(tag)) == 0)
                return &hit_pool[g];
        return nullptr;
    }
    void answer_yes()
    {
        ASSERT_NE(yesno_box, nullptr);
        ASSERT_NE(yesno_box->group, nullptr);
        click_item(yesno_box->group, 1);
    }
    void tab(int id) { click_item(camp_work->tab_group, id); }
};

}  // namespace

TEST_F(CampRun, APlayerGoesThroughTheCamp)
{
    slot_load(save_camp_preset("テスト"), {40, DEMO_PARTNER, 3, 38});
    enter(MENU_WAZ);
    ASSERT_EQ(camp_state, CAMP_ST_INPUT);
    ASSERT_NE(camp_work, nullptr);
    // The party page's own ground in the camp's background place.
    EXPECT_NE(sprite_at("CID_MENU_BG_A", 0, 0), nullptr);
    EXPECT_EQ(sprite_at("CID_CHRSEL_BG_STAT", 0, 0), nullptr);
    // The second area is in use: the seals tab stands before the featured one.
    EXPECT_EQ(std::vector<int>(camp_work->tab_id, camp_work->tab_id + camp_work->tab_count),
              (std::vector<int>{0, 1, 2, 6, 3}));

    // The partner into slot 0.
    click_item(camp_work->list_group, DEMO_PARTNER);
    EXPECT_EQ(camp_party_cur()->member[0], uint32_t(DEMO_PARTNER));

    // The picker on slot 0's EX icon, and the partner's own ability.
    click(246, 201);
    ASSERT_TRUE(run_until([] { return part_sub == 2; }, 3));
    hit_mas* rows = group_of("SKGL");
    ASSERT_NE(rows, nullptr);
    click_item(rows, 21);
    ASSERT_TRUE(run_until([] { return part_sub == 0; }, 3));
    EXPECT_EQ(camp_party_cur()->ex[0], 21u);

    // The abilities page: the partner's parameter 1 raised by one and paid.
    tab(CAMP_WAZA);
    ASSERT_EQ(camp_work->page, CAMP_WAZA);
    click_item(camp_work->list_group, DEMO_PARTNER);
    ASSERT_EQ(camp_work->selected, DEMO_PARTNER);
    const int before = chr_para_get(DEMO_PARTNER, 1);
    int px = 0, py = 0;
    for (int i = 0; i < camp_work->row_group->count; ++i) {
        const hit_data& d = camp_work->row_group->items[i];
        if (int(d.hit_id) == 13 && d.value[1] == 2) {
            px = d.x + d.w / 2;
            py = d.y + d.h / 2;
        }
    }
    ASSERT_GT(px, 0);
    hover(px, py);
    hover(px, py);  // the page follows the pointer leaving the list
    camp_work->rows.max[0] = before + 1;  // room for one level
    {
        const hit_data* cur = hit_cur_get(camp_work->row_group);
        ASSERT_NE(cur, nullptr) << px << "," << py;
        EXPECT_EQ(int(cur->hit_id), 13);
        EXPECT_EQ(int(cur->value[1]), 2);
    }
    decide();
    EXPECT_EQ(last_sound(), 4);
    const int need = para_cost_sum();
    ASSERT_GT(need, 0);
    hover(0, 700);
    click(752 + 93, 381 + 23);  // pay
    ASSERT_TRUE(run_until([] { return yesno_box != nullptr; }, 3));
    answer_yes();
    ASSERT_TRUE(run_until([] { return camp_waza_sub == 0; }, 3));
    EXPECT_EQ(int(save_rec->ember), CAMP_PRESET_EMBERS - need);
    EXPECT_EQ(chr_para_get(DEMO_PARTNER, 1), before + 1);

    // The hero's page lists the jobs.
    click_item(camp_work->list_group, 40);
    EXPECT_EQ(camp_work->selected, 40);
    EXPECT_NE(camp_work->job_group_h, nullptr);

    // The featured character.
    tab(CAMP_OKN);
    ASSERT_EQ(camp_work->page, CAMP_OKN);
    click_item(camp_work->list_group, 3);
    EXPECT_EQ(save_rec->partner, 3);

    // Leave: back at the root, the slot file holds it all.
    tab(CAMP_LEAVE);
    ASSERT_TRUE(run_until([] { return menu_mode == MENU_ROOT; }, 5));
    EXPECT_EQ(camp_work, nullptr);
    file_save_wait();  // the autosave is written behind the frames
    bytes_t file;
    ASSERT_TRUE(tool_read_file(dir / "TAV_001.SAV", file));
    ASSERT_EQ(file.size(), GAMEFLAG_REC_SIZE);
    const gameflag_rec& r = *reinterpret_cast<const gameflag_rec*>(file.data());
    EXPECT_EQ(r.party[0].member[0], uint32_t(DEMO_PARTNER));
    EXPECT_EQ(r.party[0].ex[0], 21u);
    EXPECT_EQ(int(r.ember), CAMP_PRESET_EMBERS - need);
    EXPECT_EQ(r.partner, 3);
}
