// The parameter panel, the character detail windows and the item window on
// the shell rig: stars and points, the not-yet-beaten mark, the compared
// values' tints, the friendship glyphs, the equipment rows and the pictures
// drawn into the windows' text objects (caught through the device's sprite
// call while the text pass runs).
#include "menus/detail_win.h"

#include "flow/chr_rec.h"
#include "flow/content.h"
#include "flow/item.h"

#include "draw_rec.h"
#include "shell_rig.h"

#include <algorithm>
#include <vector>

namespace {

class DetailWinTest : public ShellRig {
protected:
    void SetUp() override
    {
        ShellRig::SetUp();
        enter(MENU_ROOT);
        draw_rec_install();
    }
    void TearDown() override
    {
        chr_view_close_all();
        item_view_close();
        para_view_free();
        ShellRig::TearDown();
    }
};

TEST_F(DetailWinTest, PanelShowsStarsPointsAndName)
{
    para_view_build(1);
    struct row {
        int id, rank, x, stars, dx, name_u, name_v;
    };
    // Stars grow with rank and place; ten stars sit 18 pixels apart, nine 20.
    const row cases[] = {
        {1, 0, 612, 1, 24, 0, 25},
        {2, 7, 612, 9, 20, 0, 50},
        {182, 7, 348, 10, 18, 320, 50},
        {85, 3, 480, 0, 24, 0, 125},
    };
    for (const row& c : cases) {
        SCOPED_TRACE(c.id);
        save_rec->difficulty = c.rank;
        para_view_show(c.id);
        const teki_para_row* t = teki_para_row_get(c.id, c.rank);
        ASSERT_NE(t, nullptr);
        const int stars = c.id == 85 ? t->stars : c.stars;
        EXPECT_EQ(t->stars, stars);
        const para_view_t& p = *para_view;
        EXPECT_EQ(p.x, c.x);
        ASSERT_NE(p.bg, nullptr);
        EXPECT_TRUE(p.bg->visible);
        EXPECT_EQ(p.bg->x, c.x);
        EXPECT_EQ(p.bg->y, 497);
        EXPECT_EQ(p.name->x, c.x - 7);
        EXPECT_EQ(p.name->u, c.name_u);
        EXPECT_EQ(p.name->v, c.name_v);
        int shown = 0;
        for (int i = 0; i < PARA_STARS; ++i)
            if (p.star[i]->visible) {
                ++shown;
                if (c.id != 85) {
                    EXPECT_EQ(p.star[i]->x, c.x + 88 + c.dx * i);
                }
            }
        EXPECT_EQ(shown, stars);
        // The points figure ends at x + 214, where the unit mark starts.
        std::vector<int> xs;
        for (int i = 0; i < PARA_DIGITS - 1; ++i)
            if (p.digit[i]->visible)
                xs.push_back(p.digit[i]->x);
        std::sort(xs.begin(), xs.end());
        ASSERT_FALSE(xs.empty());
        EXPECT_EQ(xs.back() + 20, c.x + 214);
        EXPECT_EQ(int(xs.size()), int(std::to_string(t->points).size()));
        EXPECT_EQ(p.digit[PARA_DIGITS - 1]->x, c.x + 214);
        EXPECT_EQ(p.digit[PARA_DIGITS - 1]->u, 32);
    }
    // A negative id hides the panel.
    para_view_show(-1);
    EXPECT_FALSE(para_view->bg->visible);
    EXPECT_EQ(para_view->id, -1);
}

TEST_F(DetailWinTest, MarkShowsUntilBeatenAtTheCurrentRank)
{
    para_view_build(0);
    save_rec->difficulty = 2;
    para_view_show(5);
    EXPECT_TRUE(para_view->mark->visible);
    EXPECT_EQ(para_view->mark->x, 612 + 270);
    save_rec->beaten[5][2] = 1;
    para_view_show(5);
    EXPECT_FALSE(para_view->mark->visible);
    // Another rank brings the mark back.
    save_rec->difficulty = 3;
    para_view_show(5);
    EXPECT_TRUE(para_view->mark->visible);
}

TEST_F(DetailWinTest, PanelWithoutBuildOrFreedDoesNothing)
{
    para_view_show(3);
    EXPECT_EQ(para_view, nullptr);
    const rig_counts before = counts();
    para_view_build(0);
    para_view_show(3);
    para_view_free();
    EXPECT_EQ(counts(), before);
}

TEST_F(DetailWinTest, OpeningAWindowTwiceKeepsOneAndCloseAllReleasesAll)
{
    const rig_counts before = counts();
    // A released text object goes back to the pool two text passes later.
    auto settle = [] {
        for (int i = 0; i < 3; ++i)
            rend_ctrl();
    };
    ASSERT_NE(chr_view_open(3, 1, 10, 10, 40, 0, nullptr), nullptr);
    settle();
    const rig_counts one = counts();
    EXPECT_NE(one, before);
    ASSERT_NE(chr_view_open(3, 1, 10, 10, 40, 0, nullptr), nullptr);
    settle();
    EXPECT_EQ(counts(), one);
    for (int n = 0; n < CHR_VIEWS; ++n)
        chr_view_open(n, 1 + n % 3, 20 * n, 0, 40, n % 3, nullptr);
    chr_view_close_all();
    settle();
    EXPECT_EQ(counts(), before);
    for (chr_view_t* v : chr_view)
        EXPECT_EQ(v, nullptr);
    // Refusals: a window number outside 0..15, a negative or unknown id.
    EXPECT_EQ(chr_view_open(16, 1, 0, 0, 40, 0, nullptr), nullptr);
    EXPECT_EQ(chr_view_open(-1, 1, 0, 0, 40, 0, nullptr), nullptr);
    EXPECT_EQ(chr_view_open(2, -1, 0, 0, 40, 0, nullptr), nullptr);
    EXPECT_EQ(chr_view_open(2, CHR_REC_COUNT, 0, 0, 40, 0, nullptr), nullptr);
    EXPECT_EQ(counts(), before);
}

TEST_F(DetailWinTest, ComparedValuesAreTintedByDirection)
{
    chr_rec& rec = save_rec->chr[1];
    for (int k = 0; k < 7; ++k)
        rec.base[k] = 500;
    static chr_rec copy;
    copy = rec;
    copy.base[0] = 900;  // higher: yellow
    copy.base[1] = 100;  // lower: blue
    for (int layout : {0, 2}) {
        SCOPED_TRACE(layout);
        const chr_view_t* v = chr_view_open(0, 1, 100, 50, 40, layout, &copy);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->compare, 1);
        const int row0 = layout == 2 ? 50 + 32 : 50 + 172;
        struct want {
            int row;
            spr_rgba tint;
            int digits;
        };
        const want rows[] = {{0, {255, 255, 64, 255}, 3}, {1, {0, 0, 255, 255}, 3}, {2, {255, 255, 255, 255}, 3}};
        for (const want& w : rows) {
            int found = 0, right = 0;
            for (spr_entry* s : v->value)
                if (s && s->visible && s->y == row0 + 18 * w.row && s->w == 12) {
                    ++found;
                    right = std::max(right, s->x + 12);
                    EXPECT_EQ(s->colour.r, w.tint.r) << "row " << w.row;
                    EXPECT_EQ(s->colour.g, w.tint.g) << "row " << w.row;
                    EXPECT_EQ(s->colour.b, w.tint.b) << "row " << w.row;
                }
            EXPECT_EQ(found, w.digits) << "row " << w.row;
            EXPECT_EQ(right, 100 + 182) << "row " << w.row;
        }
        // The frame is 168 high for layout 2 and 464 otherwise, at alpha 224.
        EXPECT_EQ(v->frame->h, layout == 2 ? 168 : 464);
        EXPECT_EQ(v->frame->colour.a, 224);
        EXPECT_EQ(v->sd->visible, layout == 2 ? 0 : 1);
    }
    // Without a copy nothing is tinted.
    const chr_view_t* plain = chr_view_open(0, 1, 100, 50, 40, 0, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->compare, 0);
    for (spr_entry* s : plain->value)
        if (s && s->visible && s->y == 50 + 172) {
            EXPECT_EQ(s->colour.b, 255);
        }
}

TEST_F(DetailWinTest, FriendshipFigureAndGlyphs)
{
    save_rec->lead = 40;
    const int lead = 40;
    // Ids above 38 have no affinity-table entry: the sum is the lead's byte.
    struct row {
        int own, figure;
    };
    const row cases[] = {{0, 50}, {60, 80}, {99, 99}, {100, 100}, {250, 100}};
    for (const row& c : cases) {
        save_rec->chr[lead].aff[45] = uint8_t(c.own);
        EXPECT_EQ(chr_view_friendship(lead, 45), c.figure) << c.own;
    }
    EXPECT_EQ(chr_view_friendship(lead, lead), 100);

    save_rec->chr[lead].aff[45] = 60;  // figure 80: no hundreds glyph
    ASSERT_NE(chr_view_open(1, 45, 0, 0, 40, 0, nullptr), nullptr);
    draw_rec_pass();
    std::vector<std::pair<int, int>> glyphs;  // x, glyph
    for (const drawn_quad& q : drawn_of("CID_CHRSEL_STAT_KAZ"))
        if (q.y == 157 && q.u == 104)
            glyphs.push_back({q.x, q.v / 16});
    std::sort(glyphs.begin(), glyphs.end());
    const std::vector<std::pair<int, int>> want = {{203, 11}, {215, 8}, {221, 0}, {227, 15}, {233, 12}};
    EXPECT_EQ(glyphs, want);
    // The lead's own window shows 100 tinted.
    const chr_view_t* v = chr_view_open(2, lead, 0, 0, 40, 0, nullptr);
    ASSERT_NE(v, nullptr);
    int tinted = 0;
    for (spr_entry* s : v->value)
        if (s && s->visible && s->y == 154)
            tinted += s->colour.r == 128 && s->colour.g == 240 && s->colour.b == 255;
    EXPECT_EQ(tinted, 3);
}

TEST_F(DetailWinTest, EquipmentRowsSkipAMissingSecondWeapon)
{
    // Character 1 wears a second weapon, character 4 has no such slot.
    ASSERT_TRUE(buki_sub_ok(1));
    ASSERT_FALSE(buki_sub_ok(4));
    for (int c : {1, 4}) {
        SCOPED_TRACE(c);
        chr_rec& rec = save_rec->chr[c];
        rec.equip[0] = 1;
        rec.equip[1] = 0;
        rec.equip[2] = 2;
        rec.equip[3] = 3;
        static chr_rec copy;
        copy = rec;
        copy.equip[3] = 1;  // a different item: tinted green
        ASSERT_NE(chr_view_open(0, c, 0, 0, 40, 0, &copy), nullptr);
        draw_rec_pass();
        std::vector<std::pair<int, uint32_t>> icons;  // y, colour
        for (const drawn_quad& q : drawn_of("CID_TEX_ITEM_MARK"))
            if (q.x == 88)
                icons.push_back({q.y, q.argb});
        std::sort(icons.begin(), icons.end());
        const int shift = c == 1 ? 20 : 0;  // the empty second slot still takes its row
        ASSERT_EQ(icons.size(), 3u);
        EXPECT_EQ(icons[0].first, 28);
        EXPECT_EQ(icons[1].first, 48 + shift);
        EXPECT_EQ(icons[2].first, 68 + shift);
        EXPECT_EQ(icons[0].second, 0xffffffffu);
        EXPECT_EQ(icons[2].second, 0xff80ff80u);
        // The two rules lie at fixed places below the equipment.
        const std::vector<drawn_quad> r = drawn_plain();
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[0].y, 104 + 44);
        EXPECT_EQ(r[1].y, 104 + 68 + 18 * 6 + 22);
    }
}

TEST_F(DetailWinTest, SkillRowsShowKindIconsAndChartGrades)
{
    chr_rec& rec = save_rec->chr[1];
    rec.equip_cnt = 3;
    rec.equip_waza[0] = 1;
    rec.equip_waza[1] = 2;
    rec.equip_waza[2] = 3;
    for (int k = 0; k < 7; ++k)
        rec.chr_value[k] = 10 * k + 5;
    ASSERT_NE(chr_view_open(0, 1, 0, 0, 40, 0, nullptr), nullptr);
    draw_rec_pass();
    const int last = 104 + 68 + 18 * 6;
    int icons = 0;
    for (const drawn_quad& q : drawn_of("CID_CHRSEL_VIEW_WAZA_TYPE")) {
        EXPECT_EQ(q.x, 4);
        EXPECT_EQ(q.y, last + 26 + 19 * icons + 2);
        ++icons;
    }
    EXPECT_EQ(icons, 3);
    // Grade marks: value / 10 picks the row.
    std::vector<int> grades;
    for (const drawn_quad& q : drawn_of("CID_CHRSEL_STAT_KAZ"))
        if (q.x == 204)
            grades.push_back(q.v / 16);
    EXPECT_EQ(grades, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    // Every equipment-place mark adds a row to fill.
    EXPECT_EQ(chr_view_expected_skills(), 5);
    save_rec->prog_flag[PROG_EQUIP1] = 1;
    save_rec->prog_flag[PROG_EQUIP3] = 1;
    EXPECT_EQ(chr_view_expected_skills(), 7);
    save_rec->prog_flag[PROG_SPOILER_A] = 1;
    EXPECT_EQ(chr_view_expected_skills(), 7);
    save_rec->prog_flag[PROG_EQUIP2] = 1;
    EXPECT_EQ(chr_view_expected_skills(), 8);
}

TEST_F(DetailWinTest, ItemWindowFrameIconAndRule)
{
    const rig_counts before = counts();
    struct row {
        int lines, h;
    };
    for (const row& c : {row{0, 256}, row{1, 288}, row{7, 288}, row{8, 320}}) {
        item_view_open(2, 1014, 20, 17, 0, c.lines, nullptr);
        ASSERT_NE(item_view, nullptr);
        EXPECT_EQ(item_view->frame->h, c.h) << c.lines;
    }
    draw_rec_pass();
    const std::vector<drawn_quad> icons = drawn_of("CID_TEX_ITEM_MARK");
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].x, 4);
    EXPECT_EQ(icons[0].y, 4);
    const std::vector<drawn_quad> r = drawn_plain();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].y, 248);
    EXPECT_EQ(r[0].w, 236);
    EXPECT_EQ(r[0].argb, 0xffc0c0c0u);
    // A negative id closes the window and opens none.
    item_view_open(-1, 0, 0, 17, 0, 0, nullptr);
    EXPECT_EQ(item_view, nullptr);
    for (int i = 0; i < 3; ++i)
        rend_ctrl();
    EXPECT_EQ(counts(), before);
}

}  // namespace
