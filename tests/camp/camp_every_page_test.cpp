// Every page of the camp's table, opened by its id, run with the pointer
// swept over the screen and left: the camp gives back every sprite, picture,
// text object and hotspot group it took, and no page faults.
#include "camp/camp_shell.h"
#include "camp_fixture.h"

namespace {

struct pool_counts {
    int spr, tex, rend, hit;
    bool operator==(const pool_counts&) const = default;
};

std::ostream& operator<<(std::ostream& os, const pool_counts& c)
{
    return os << "{spr " << c.spr << ", tex " << c.tex << ", rend " << c.rend << ", hit " << c.hit << "}";
}

pool_counts counts_now()
{
    pool_counts c{spr_use_count, tex_use_count, 0, 0};
    for (const rend_obj& o : rend_pool)
        c.rend += o.in_use ? 1 : 0;
    if (hit_pool)
        for (int g = 0; g < HIT_MAX; ++g)
            c.hit += hit_pool[g].in_use ? 1 : 0;
    return c;
}

}  // namespace

TEST_F(CampTest, EveryPageGivesBackWhatItTook)
{
    own({3, 38});
    save_rec->item_tbl[2].owned = 1;
    menu_shell_init();
    for (int i = 0; i < 3; ++i)
        rend_ctrl();
    const pool_counts before = counts_now();
    for (int id = 1; id < CAMP_PAGE_IDS; ++id) {
        if (!camp_page[id].init && !camp_page[id].main)
            continue;
        SCOPED_TRACE(testing::Message() << "page " << id);
        open_camp();
        camp_page_set(id);
        EXPECT_EQ(camp_work->page, id);
        for (int y = 20; y < 720; y += 70)
            for (int x = 20; x < 1280; x += 160) {
                point(x, y);
                frame();
            }
        waz_exit();
        for (int i = 0; i < 3; ++i)
            rend_ctrl();
        EXPECT_EQ(counts_now(), before);
    }
}
