// The protagonist page: choosing the lead and the first member place.
#include "camp/camp_hero.h"
#include "camp/camp_links.h"
#include "camp_fixture.h"
#include "flow/party_rec.h"

#include <cstring>

TEST_F(CampTest, HeroSlotSelector)
{
    const int tbl[][2] = {{5, 0}, {9, 1}, {10, 2}, {11, 3}, {12, 0}, {-1, 0}, {0, 0}};
    for (const auto& t : tbl)
        EXPECT_EQ(camp_hero_slot(t[0]), t[1]) << t[0];
}

TEST_F(CampTest, HeroChoiceByRowMark)
{
    own({3, 38});
    struct {
        uint32_t mark;
        uint32_t before[4];  // members 0..2, hero place
        uint32_t after[4];
    } rows[] = {
        // Not set up: a row of four, the new lead in place 0 and the hero place.
        {0, {7, 8, 9, 1}, {38, 0, 0, 38}},
        // Set up by the player (1) or the normal state (4): only place 0 changes.
        {1, {3, 5, 6, 1}, {38, 5, 6, 1}},
        {4, {3, 5, 6, 1}, {38, 5, 6, 1}},
    };
    for (const auto& r : rows) {
        open_camp();
        party_rec* p = party_cur_get();
        ASSERT_NE(p, nullptr);
        p->mark = r.mark;
        for (int i = 0; i < 3; ++i)
            p->member[i] = r.before[i];
        p->hero = r.before[3];
        const party_rec kept = *p;
        const int lead = save_rec->lead;
        // A party row other than the first is shown on the party page.
        camp_work->party_idx = 2;

        // Entering writes nothing, whatever the mark.
        camp_page_set(CAMP_HERO);
        EXPECT_EQ(std::memcmp(&kept, p, sizeof kept), 0) << r.mark;
        EXPECT_EQ(save_rec->lead, lead);
        EXPECT_EQ(camp_hero_selector(), 5);
        // The camp's party index, which the party page reads, is left alone.
        EXPECT_EQ(camp_work->party_idx, 2);

        click(camp_work->list_group, 38);
        EXPECT_EQ(save_rec->lead, 38) << r.mark;
        EXPECT_EQ(camp_work->chosen, 38);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(p->member[i], r.after[i]) << r.mark << " place " << i;
        EXPECT_EQ(p->hero, r.after[3]) << r.mark;
        if (r.mark == 0) {
            EXPECT_EQ(p->mark, 4u);
            EXPECT_EQ(p->count, 4u);
        }
        EXPECT_EQ(camp_se_last, 0);

        // Deciding the picture cell keeps place 0 selected.
        click(camp_hero_cells(), 5);
        EXPECT_EQ(camp_hero_selector(), 5);
        // The party page opens on the row it showed before.
        camp_page_set(CAMP_PART);
        EXPECT_EQ(camp_work->party_idx, 2);
        waz_exit();
    }
}

TEST_F(CampTest, HeroCancelGoesBackToTheLastSelectionSceneOrTheRoot)
{
    own({3});
    expect_cancel_returns(CAMP_HERO);
}
