// The skill info window on the shell rig: the height measures, the stop at
// eight skills a panel, and the small layout of the special-match units.
#include "menus/waza_info.h"

#include "flow/chr_make.h"
#include "flow/chr_rec.h"
#include "flow/content.h"
#include "flow/waza_text.h"
#include "app/vg_font.h"
#include "tools/lib/demodata.h"

#include "camp/camp_shell.h"
#include "draw_rec.h"
#include "shell_rig.h"

#include <functional>

namespace {

// Fixture for the window on the shell rig. The window is built once for each test and reused by
// every show call in it, so pointers into waza_info_win->panel read the newest contents after
// another show.
class WazaInfoTest : public ShellRig {
protected:
    void SetUp() override
    {
        ShellRig::SetUp();
        waza_info_build();
    }
    // The window goes first, while the rig it was built on still stands.
    void TearDown() override
    {
        waza_info_free();
        ShellRig::TearDown();
    }
    // A skill id with a short description (at most 24 bytes) that is not
    // one of the long skills.
    static int short_skill(int after)
    {
        // Searches upward from the id after the given one, so passing the last result back yields
        // a different skill. A skill without a text counts as short. 0 means none was found, and
        // callers that need a real skill have to check for it.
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
    // Wrapped at 24, each short skill takes 16 + 16, with 2 between skills. The first row is at 22
    // + 16 = 38, the second 34 lower at 72, and the panel ends at 72 + 16 + 4 = 92.
    waza_panel_height_wrap(p, 24);
    EXPECT_EQ(p.height, 22 + 16 + 16 + 2 + 16 + 16 + 4);
    EXPECT_EQ(p.row_y[0], 38);
    EXPECT_EQ(p.row_y[1], 38 + 16 + 2 + 16);
    // Measuring again without wrapping replaces the height: the same two skills now need 144.
    waza_panel_height(p);
    EXPECT_EQ(p.height, 22 + 16 + 42 + 18 + 42 + 4);
    waza_panel empty{};
    empty.kind = 2;
    // With no skills, only the 22 at the top and the 4 at the bottom are left.
    waza_panel_height(empty);
    EXPECT_EQ(empty.height, 26);
    // A long skill takes 14 pixels more.
    waza_panel l{};
    l.kind = 2;
    // Skill 184 is one of the long ones. A kind 2 skill takes 28 where kind 3 takes 42, and the
    // extra 14 makes the panel 84 high.
    waza_panel_add(l, 184, 0, 0, 0);
    waza_panel_height(l);
    EXPECT_EQ(l.height, 22 + 16 + 28 + 14 + 4);
}

TEST_F(WazaInfoTest, APanelStopsAtEightSkills)
{
    waza_panel p{};
    p.kind = 3;
    // Fifteen are offered and the first eight stay, 100 to 107. A later add is dropped without
    // overwriting the last row.
    for (int i = 0; i < 15; ++i)
        waza_panel_add(p, 100 + i, 1, 0, 0);
    EXPECT_EQ(p.count, 8);
    EXPECT_EQ(p.waza[7], 107);
}

TEST_F(WazaInfoTest, UnitsOfThreeOrMoreAreDrawnSmallAndStayAbove596)
{
    for (int unit = 80; unit <= 173; ++unit) {
        const int* members = sp_member_get(unit);
        // Numbers in the range that are no unit give null and are passed over.
        if (!members)
            continue;
        // Empty member slots hold no positive id, so this is the real size of the unit, which
        // decides the layout together with its number.
        int n = 0;
        for (int k = 0; k < 4; ++k)
            n += members[k] > 0;
        SCOPED_TRACE(unit);
        waza_info_show_sel(unit);
        ASSERT_NE(waza_info_win, nullptr);
        // Forced small too: two members of 143..156 or 160..173.
        const bool pair_small = n == 2 && ((unit >= 143 && unit <= 156) || (unit >= 160 && unit <= 173));
        const bool small = n >= 3 || unit == 107 || pair_small;
        // Each member owns three panels in a row, so a unit of two uses slots 0 to 5. Slots past
        // those are not held to this unit's layout.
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

namespace {

// The row of a skill in the shown panels, or null.
const waza_panel* panel_with(int waza_id, int& row)
{
    for (const waza_panel& p : waza_info_win->panel)
        for (int i = 0; i < p.count; ++i)
            if (p.waza[i] == waza_id) {
                row = i;
                return &p;
            }
    return nullptr;
}

}  // namespace

TEST_F(WazaInfoTest, SkillsTheGivenRecordLacksAreDimAndUpgradableOnesMarked)
{
    // The window lists the recomputed record's skills and dims those the
    // record it was given does not hold (as the bonus skills before they are
    // chosen).
    chr_rec_make(40);
    chr_rec& rec = save_rec->chr[40];
    rec.unlock2[0] = rec.unlock2[1] = 1;  // both extra rows: four skills
    // The flags do nothing to the skill list until the record is calculated again.
    chr_rec_calc(&rec);
    ASSERT_GE(rec.waza_cnt, 2);
    static chr_rec given;
    given = rec;
    // Takes the first skill out by moving the others down one place: A B C D becomes B C D. The
    // last slot still holds D, but the lowered count keeps it out. The saved record is not
    // touched, so the window can still list A and dim it.
    const int missing = given.waza_id[0];
    for (int k = 1; k < given.waza_cnt; ++k)
        given.waza_id[k - 1] = given.waza_id[k];
    --given.waza_cnt;
    waza_info_show(40, 0, 0, &given);
    int listed = 0, row = -1;
    for (const waza_panel& p : waza_info_win->panel)
        for (int i = 0; i < p.count; ++i) {
            ++listed;
            EXPECT_EQ(p.dim[i], p.waza[i] == missing ? 1 : 0) << p.waza[i];
        }
    // Without these two checks the loop would also pass on an empty window, or on one that left
    // the missing skill out and dimmed nothing.
    EXPECT_GT(listed, 1);
    ASSERT_NE(panel_with(missing, row), nullptr);
    // Given the full record, nothing is dimmed.
    waza_info_show(40, 0, 0, &rec);
    for (const waza_panel& p : waza_info_win->panel)
        for (int i = 0; i < p.count; ++i)
            EXPECT_EQ(p.dim[i], 0) << p.waza[i];

    // A skill with an upgrade of the character's is marked while the record
    // has not finished its upgrades (no second row, bond level below 5); the
    // hero's row pairs 2 with 30 and 3 with 33.
    struct step {
        int waza, row2, bond, mark;
    };
    // Bond level 4 still marks a skill and 5 does not; a second row ends the mark even at level 0.
    // Skill 30 is itself an upgrade, and 0 is no skill, so neither is marked.
    const step steps[] = {
        {2, 0, 0, 1}, {3, 0, 4, 1}, {2, 0, 5, 0}, {2, 1, 0, 0}, {30, 0, 0, 0}, {0, 0, 0, 0},
    };
    for (const step& c : steps) {
        static chr_rec r;
        // Each step starts again from the full record, so only the second-row flag and the bond
        // level differ between steps.
        r = rec;
        r.row2_flag = c.row2;
        r.bond_lv = c.bond;
        EXPECT_EQ(waza_up_mark_chk(40, c.waza, r), c.mark) << c.waza << " " << c.row2 << " " << c.bond;
    }
    EXPECT_EQ(waza_up_mark_chk(2, 2, rec), 0);  // a character without an upgrade row
}

TEST_F(WazaInfoTest, ModeTwoPutsPanelsSideBySide)
{
    chr_rec_make(1);
    struct row {
        int wide, v2, layout, x, y, row_len5;
    };
    // The layout number and the two camp words pick the corner together. The wide camp moves the
    // row from x 372 to 418 and shortens the text rows of panel 2 to 20. In layout 2 the second
    // area moves it from (561, 504) to (866, 439).
    const row cases[] = {
        {0, 0, 0, 372, 472, 0},
        {1, 0, 0, 418, 472, 20},
        {0, 0, 2, 561, 504, 0},
        {0, 1, 2, 866, 439, 0},
    };
    // Both words are globals that other tests read too, so they are put back at the end.
    const int saved_wide = camp_wide, saved_v2 = camp_v2;
    for (const row& c : cases) {
        SCOPED_TRACE(c.x);
        camp_wide = c.wide;
        camp_v2 = c.v2;
        waza_info_show(1, 2, c.layout, nullptr);
        ASSERT_GT(waza_info_win->shown, 0);
        std::vector<const waza_panel*> shown;
        // Kind 1 is left out, since its panel does not stand in this row.
        for (const waza_panel& p : waza_info_win->panel)
            if (p.count && (p.kind == 2 || p.kind == 3 || p.kind == 5))
                shown.push_back(&p);
        ASSERT_FALSE(shown.empty());
        for (size_t i = 0; i < shown.size(); ++i) {
            // Panels are 300 wide with 2 between them: from 372 the next ones stand at 674 and
            // 976.
            EXPECT_EQ(shown[i]->x, c.x + 302 * int(i));
            EXPECT_EQ(shown[i]->y, c.y);
        }
        EXPECT_EQ(waza_info_win->panel[2].row_len, c.row_len5);
    }
    camp_wide = saved_wide;
    camp_v2 = saved_v2;
}

TEST_F(WazaInfoTest, ModeOneStacksFromEightyFiveWithGapsOfThree)
{
    chr_rec_make(1);
    waza_info_show(1, 1, 0, nullptr);
    std::vector<const waza_panel*> col;
    // Collected by kind and not by slot, because the column is stacked in the order 1, 2, 3, 5.
    // The test on x keeps out panels that stand elsewhere.
    for (int kind : {1, 2, 3, 5})
        for (const waza_panel& p : waza_info_win->panel)
            if (p.count && p.kind == kind && p.x == 976)
                col.push_back(&p);
    ASSERT_GE(col.size(), 2u);
    EXPECT_EQ(col[0]->y, 85);
    // The next panel starts 3 below the end of the one above, so a first panel of 84 at y 85 puts
    // the second at 172. The measured height must be right before the column is laid.
    for (size_t i = 1; i < col.size(); ++i)
        EXPECT_EQ(col[i]->y, col[i - 1]->y + col[i - 1]->height + 3);
}

TEST_F(WazaInfoTest, PanelDrawsHeaderKindTagsMarksAndTheDimmedBar)
{
    enter(MENU_ROOT);
    // The recorder has to be in place before the panel is shown and drawn, since the checks read
    // the quads it caught.
    draw_rec_install();
    struct row {
        int kind, row_len, dim, mark, tag_x, tag_v, bar_x;
    };
    // tag_x -1: no value tag; bar_x -1: no dimmed bar.
    const row cases[] = {
        {2, 0, 0, 1, 202, 0, -1},
        {2, 0, 1, 0, -1, 0, 186},
        {3, 0, 0, 0, 204, 16, -1},
        {3, 0, 1, 1, -1, 0, 186},
        {5, 0, 0, 0, -1, 0, -1},
        {5, 0, 1, 0, -1, 0, 186},
        {5, 20, 1, 0, -1, 0, 140},
    };
    for (const row& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " dim " << c.dim << " len " << c.row_len);
        static waza_panel p;
        p = waza_panel{};
        p.kind = c.kind;
        p.row_len = c.row_len;
        waza_panel_add(p, 1, 0, c.dim, c.mark);
        // Measuring fills row_y, which places the tags, so it comes before the show.
        waza_panel_height(p);
        // The panel stands at x 976 on the screen, yet its header is expected at (8, 1): the quads
        // are drawn into the panel's own text object and count from its corner.
        p.x = 976, p.y = 8;
        waza_panel_show(0, p);
        draw_rec_pass();
        const int r = p.row_y[0];
        const auto bg = drawn_of("CID_WAZA_INFO_BG");
        const auto isi = drawn_of("CID_KIZUNA_ISI");
        // The header tag of the kind.
        ASSERT_FALSE(bg.empty());
        EXPECT_EQ(bg[0].x, 8);
        EXPECT_EQ(bg[0].y, 1);
        EXPECT_EQ(bg[0].u, 352);
        // The header picture has one row of 16 for each kind, so kind 5 is taken from v 80.
        EXPECT_EQ(bg[0].v, 16 * c.kind);
        int tags = 0;
        for (const drawn_quad& q : bg)
            if (q.u == 416) {
                ++tags;
                EXPECT_EQ(q.x, c.tag_x);
                EXPECT_EQ(q.v, c.tag_v);
                EXPECT_EQ(q.y, r);
            }
        // The checks inside the loop pass when nothing was drawn at all, so the number of tags is
        // tested as well. The bars and marks below are counted for the same reason.
        EXPECT_EQ(tags, c.tag_x < 0 ? 0 : 1);
        int bars = 0, marks = 0;
        for (const drawn_quad& q : isi) {
            if (q.u == 128 && q.v == 96) {
                ++bars;
                EXPECT_EQ(q.x, c.bar_x);
                EXPECT_EQ(q.w, 128);
                EXPECT_EQ(q.h, 16);
            }
            if (q.u == 128 && q.v == 64) {
                ++marks;
                EXPECT_EQ(q.x, 142);
            }
        }
        EXPECT_EQ(bars, c.bar_x < 0 ? 0 : 1);
        EXPECT_EQ(marks, c.mark);
    }
}

// Runs without the fixture: the placing works on a plain array of measured panels and needs no
// window.
TEST(WazaSelPlace, MembersPanelsFollowTheColumnRulesOfTheirUnit)
{
    // Heights are the measured ones (0: an empty panel); small panels count
    // at 75 %. A panel whose (scaled) height added to y reaches 596 moves on.
    struct at {
        int x, y;
    };
    struct row {
        const char* rule;
        int unit, m;
        std::vector<int> heights;
        int small;
        std::vector<at> places;  // one for each panel; empty panels not checked
    };
    // Full size, gap 4: 6 + 100 + 4 = 110, then 110 + 200 + 4 = 314. There a height of 282 reaches
    // 596 and moves, while 281 ends at 595 and stays. Small, gap 3: a height of 100 counts as 75,
    // so the tops are 6, 84 and 162; 200 counts as 150 and gives 6, 159 and 312. Four members use
    // gap 4, which gives 6, 160 and 314.
    const std::vector<row> cases = {
        {"a lone member stacks at x 4 from y 6 with gaps of 4", 200, 1, {100, 200, 100}, 0, {{4, 6}, {4, 110}, {4, 314}}},
        {"its kind-5 panel reaching 596 goes to 976", 200, 1, {100, 200, 282}, 0, {{4, 6}, {4, 110}, {976, 6}}},
        {"one short of 596 it stays", 200, 1, {100, 200, 281}, 0, {{4, 6}, {4, 110}, {4, 314}}},
        {"an empty panel takes no room", 200, 1, {100, 0, 100}, 0, {{4, 6}, {0, 0}, {4, 110}}},
        {"the second of two members stands at 976", 81, 2, {100, 100, 100, 100, 100, 100}, 0,
         {{4, 6}, {4, 110}, {4, 214}, {976, 6}, {976, 110}, {976, 214}}},
        {"two members' long kind-5 panels share the middle column", 81, 2, {200, 300, 200, 200, 300, 200}, 0,
         {{4, 6}, {4, 210}, {676, 6}, {976, 6}, {976, 210}, {676, 210}}},
        {"a pair below 143 is not forced small", 142, 2, {100, 100, 100, 100, 100, 100}, 0,
         {{4, 6}, {4, 110}, {4, 214}, {976, 6}, {976, 110}, {976, 214}}},
        {"a pair of 143..156 is small, its second member at 1052", 144, 2, {100, 100, 100, 100, 100, 100}, 1,
         {{4, 6}, {4, 84}, {4, 162}, {1052, 6}, {1052, 84}, {1052, 162}}},
        {"a pair of 160..173 likewise", 170, 2, {100, 100, 100, 100, 100, 100}, 1,
         {{4, 6}, {4, 84}, {4, 162}, {1052, 6}, {1052, 84}, {1052, 162}}},
        {"unit 107 is always small", 107, 2, {100, 100, 100, 100, 100, 100}, 1,
         {{4, 6}, {4, 84}, {4, 162}, {1052, 6}, {1052, 84}, {1052, 162}}},
        {"three members run on; the third moves to 1052", 82, 3, {200, 200, 200, 200, 200, 200, 200, 200, 200}, 1,
         {{4, 6}, {4, 159}, {4, 312}, {232, 6}, {232, 159}, {232, 312}, {1052, 6}, {1052, 159}, {1052, 312}}},
        {"the second member's kind-3 panel moves one column", 82, 3, {200, 200, 200, 40, 200, 200, 200, 200, 200}, 1,
         {{4, 6}, {4, 159}, {4, 312}, {4, 465}, {232, 6}, {232, 159}, {1052, 6}, {1052, 159}, {1052, 312}}},
        {"for 145 it skips one more; the third member stays in 1052", 145, 3,
         {200, 200, 200, 40, 200, 200, 200, 200, 200}, 1,
         {{4, 6}, {4, 159}, {4, 312}, {4, 465}, {1052, 6}, {1052, 159}, {1052, 312}, {824, 6}, {824, 159}}},
        {"for 88 the second member's kind-5 panel skips one more", 88, 3,
         {200, 200, 200, 40, 40, 200, 200, 200, 200}, 1,
         {{4, 6}, {4, 159}, {4, 312}, {4, 465}, {4, 498}, {1052, 6}, {1052, 159}, {1052, 312}, {824, 6}}},
        {"a forced pair's skip stops at the last column, which then runs on", 144, 2,
         {200, 200, 200, 600, 600, 200}, 1, {{4, 6}, {4, 159}, {4, 312}, {1052, 6}, {824, 6}, {824, 459}}},
        {"four members: gap 4, last column 820", 83, 4,
         {200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200}, 1,
         {{4, 6}, {4, 160}, {4, 314}, {232, 6}, {232, 160}, {232, 314}, {1052, 6}, {1052, 160}, {1052, 314},
          {820, 6}, {820, 160}, {820, 314}}},
        {"four members skip nothing, even for 143", 143, 4,
         {200, 200, 200, 40, 200, 200, 200, 200, 200, 200, 200, 200}, 1,
         {{4, 6}, {4, 160}, {4, 314}, {4, 468}, {232, 6}, {232, 160}, {1052, 6}, {1052, 160}, {1052, 314},
          {820, 6}, {820, 160}, {820, 314}}},
    };
    for (const row& c : cases) {
        SCOPED_TRACE(c.rule);
        // Each member brings three panels, and heights and places are read with the same index. A
        // case with the wrong number of entries stops here before it can read past an end.
        ASSERT_EQ(c.heights.size(), size_t(3 * c.m));
        ASSERT_EQ(c.places.size(), c.heights.size());
        waza_panel panels[WAZA_PANELS] = {};
        for (size_t i = 0; i < c.heights.size(); ++i) {
            // The kind stays 0 in every panel, so the placing has to go by slot: the first, second
            // and third of a member stand for kinds 2, 3 and 5.
            panels[i].count = c.heights[i] > 0 ? 1 : 0;
            panels[i].height = c.heights[i];
        }
        waza_sel_place(c.unit, c.m, panels);
        for (size_t i = 0; i < c.heights.size(); ++i) {
            // `small` is set on empty panels too, but their place is left open.
            EXPECT_EQ(panels[i].small, c.small) << "panel " << i;
            if (!panels[i].count)
                continue;
            EXPECT_EQ(panels[i].x, c.places[i].x) << "panel " << i;
            EXPECT_EQ(panels[i].y, c.places[i].y) << "panel " << i;
        }
    }
}

TEST_F(WazaInfoTest, ASmallPanelKeepsItsTopLeftCornerAndItsTextOnTheFrame)
{
    // Sprites scale about their centre; the drawn pictures of a small
    // panel start at the panel's place, the lower half at 75 % of half the
    // height below it, and the text where the frame starts.
    for (int small : {0, 1}) {
        SCOPED_TRACE(small);
        static waza_panel p;
        // The panel is static, so the second round has to clear what the first one added.
        p = waza_panel{};
        p.kind = 2;
        waza_panel_add(p, short_skill(0), 0, 0, 0);
        waza_panel_height_wrap(p, 24);
        p.small = small;
        p.x = 232, p.y = 100;
        waza_panel_show(0, p);
        const int s = small ? 75 : 100;
        // A sprite's x is that of its unscaled picture. Scaled to 75 %, a width of 300 leaves 225
        // and a margin of 37 on each side, so x has to be 195 for the picture to start at 232. A
        // panel that passed its own x to the sprite would be drawn too far right.
        const auto left = [&](const spr_entry* e) { return e->x + (e->w - e->w * s / 100) / 2; };
        const auto top = [&](const spr_entry* e) { return e->y + (e->h - e->h * s / 100) / 2; };
        const spr_entry* a = waza_info_win->frame_a[0];
        const spr_entry* b = waza_info_win->frame_b[0];
        const spr_entry* t = waza_info_win->text_spr[0];
        EXPECT_EQ(a->scale_x, s);
        EXPECT_EQ(t->scale_x, s);
        for (const spr_entry* e : {a, b, t})
            EXPECT_NEAR(left(e), 232, 1);
        EXPECT_NEAR(top(a), 100, 1);
        EXPECT_NEAR(top(t), 100, 1);
        // The lower frame starts at the scaled half height: a panel of 92 gives 46, or 34 when
        // small, so the two halves meet without a gap.
        EXPECT_NEAR(top(b), 100 + p.height / 2 * s / 100, 1);
    }
}

TEST_F(WazaInfoTest, AnOpponentsPanelsStackInItsColumnOrStandSideBySide)
{
    // Opponents below 128 in the right column, the others in the left one
    // (outside the wars); layout 1 lays the shown panels side by side toward
    // the middle of the screen, never off it.
    int tried = 0;
    for (const bool low : {true, false}) {
        int id = -1;
        // Which panels an opponent shows can depend on the rank, so ranks are tried until someone
        // has two. The search stops with save_rec->difficulty at the rank that matched, and the
        // shows below rely on it.
        for (int rank = 0; rank < 8 && id < 0; ++rank) {
            save_rec->difficulty = rank;
            for (int c = low ? 1 : 180; c < (low ? 128 : 256) && id < 0; ++c) {
                waza_info_show_unit(c, 0);
                if (waza_info_win->shown >= 2)
                    id = c;
            }
        }
        if (id < 0)
            continue;  // the demo's cast has no such opponent
        ++tried;
        SCOPED_TRACE(id);
        const int column = low ? 976 : 4;
        waza_info_show_unit(id, 0);
        std::vector<const waza_panel*> shown;
        for (int k = 0; k < 3; ++k)
            if (waza_info_win->panel[k].count)
                shown.push_back(&waza_info_win->panel[k]);
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown[0]->y, 8);
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i]->x, column);
            if (i > 0) {
                EXPECT_EQ(shown[i]->y, shown[i - 1]->y + shown[i - 1]->height + 4);
            }
        }
        // The pointers collected above lead into the window's own panels, so after this call they
        // read the places of the new layout.
        waza_info_show_unit(id, 1);
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i]->y, 8);
            // The first panel keeps its column and the others go inward: 976, 674, 372 from the
            // right, or 4, 306, 608 from the left.
            EXPECT_EQ(shown[i]->x, low ? 976 - 302 * int(i) : 4 + 302 * int(i));
            EXPECT_GE(shown[i]->x, 0);
            EXPECT_LE(shown[i]->x + 300, 1280);
        }
    }
    // One side may lack a fitting opponent, but not both, or nothing would have been tested.
    EXPECT_GE(tried, 1);
}

// Every screen that shows the window, for every member of the demo's cast
// it can show: each panel stands on the screen, and everything drawn into
// its text object (names, values, marks, every description line) lies on
// the panel's frame. Descriptions of two lines or more once ran under the
// last row's frame, and a hero's panels beside the job list off the
// screen's right edge.
TEST_F(WazaInfoTest, EveryPanelOfEveryCastMemberHoldsItsTextOnEveryScreen)
{
    enter(MENU_ROOT);
    // The demo's fonts beside the rig's archive: the glyphs are drawn.
    {
        std::vector<arc_item> fonts;
        std::string error;
        ASSERT_TRUE(demo_font_items(fonts, error)) << error;
        bytes_t data;
        ASSERT_TRUE(arc_write(fonts, data, error)) << error;
        // The fonts are packed into an archive with its own list, and the list is opened before
        // vg_font_init so that the fonts can be found. Without glyphs the panels would hold
        // pictures only and the check on text would fail.
        ASSERT_TRUE(tool_write_file(dir / "F.DAT", data));
        std::string list;
        ASSERT_TRUE(list_write({"F.DAT"}, list, error)) << error;
        ASSERT_TRUE(tool_write_file(dir / "F.LST", bytes_t(list.begin(), list.end())));
        ASSERT_GE(cls_filectrl_list_open("F.LST"), 0);
    }
    vg_font_init();
    ASSERT_NE(vg_font12z, nullptr);
    draw_rec_install();
    std::vector<int> cast;
    for (int c = 1; c <= 40; ++c)
        if (const char* code = chr_code_get(c); code && code[0]) {
            // The records are made first, because several screens below hand &save_rec->chr[c] to
            // the window.
            chr_rec_make(c);
            cast.push_back(c);
        }
    ASSERT_GE(cast.size(), 10u);
    std::vector<int> units;
    for (int u = 80; u <= 173; ++u)
        if (sp_member_get(u))
            units.push_back(u);
    // One screen: the ids it can show, the globals its layout reads, and the call it makes. `ids`
    // points at the vectors in this test, which have to outlive the table.
    struct screen {
        const char* name;
        const std::vector<int>* ids;
        int wide, v2, wars;
        std::function<void(int)> show;
    };
    std::vector<int> opponents;
    // Leaves out 80..107, 129..156 and 160..173. Ids of the special-match units lie in these
    // ranges, and the units go through their own screen below.
    for (int c = 1; c < 256; ++c)
        if (c < 80 || (c > 107 && c < 129) || (c > 156 && c < 160) || c > 173)
            opponents.push_back(c);
    const std::vector<screen> screens = {
        {"start partner", &cast, 0, 0, 0, [](int c) { waza_info_show(c, 10, 0, nullptr); }},
        {"wars member", &cast, 0, 0, 1, [](int c) { waza_info_show(c, 0, 30, &save_rec->chr[c]); }},
        {"camp party", &cast, 0, 0, 0, [](int c) { waza_info_show(c, 1, 0, &save_rec->chr[c]); }},
        {"camp featured, seals", &cast, 0, 0, 0, [](int c) { waza_info_show(c, 1, 1, nullptr); }},
        {"camp abilities", &cast, 0, 0, 0, [](int c) { waza_info_show(c, 2, c == 39 || c == 40 ? 2 : 0, &save_rec->chr[c]); }},
        {"camp abilities wide", &cast, 1, 0, 0, [](int c) { waza_info_show(c, 2, c == 39 || c == 40 ? 2 : 0, &save_rec->chr[c]); }},
        {"camp abilities second area", &cast, 0, 1, 0, [](int c) { waza_info_show(c, 2, c == 39 || c == 40 ? 2 : 0, &save_rec->chr[c]); }},
        {"opponent board", &opponents, 0, 0, 0, [](int c) { waza_info_show_unit(c, 0); }},
        {"opponent side by side", &opponents, 0, 0, 0, [](int c) { waza_info_show_unit(c, 1); }},
        {"wars opponent", &opponents, 0, 0, 1, [](int c) { waza_info_show_unit(c, 100); }},
        {"special match", &units, 0, 0, 0, [](int c) { waza_info_show_sel(c); }},
    };
    const int wide0 = camp_wide, v20 = camp_v2;
    int panels = 0, long_rows = 0;
    for (const screen& sc : screens) {
        // Set before the show, because the window chooses its places from these words while it is
        // filled.
        camp_wide = sc.wide;
        camp_v2 = sc.v2;
        wars_mode_flag = sc.wars;
        for (int rank : {0, 7}) {
            save_rec->difficulty = rank;
            for (int id : *sc.ids) {
                sc.show(id);
                // Each show needs its own pass; otherwise the recorded quads would belong to the
                // panels shown before.
                draw_rec_pass();
                for (int s = 0; s < WAZA_PANELS; ++s) {
                    const rend_obj* o = waza_info_win->text[s];
                    const spr_entry* frame = waza_info_win->frame_a[s];
                    // A hidden frame means the slot is not used for this id. Without an owner
                    // there is no panel to measure against.
                    if (!o || !frame || !frame->visible || !o->owner)
                        continue;
                    // The text object keeps its panel as an untyped owner pointer, so the panel
                    // checked is the one really drawn there, whatever its slot.
                    const waza_panel& p = *static_cast<const waza_panel*>(o->owner);
                    SCOPED_TRACE(testing::Message() << sc.name << " rank " << rank << " id " << id << " kind "
                                                    << p.kind << " slot " << s);
                    ++panels;
                    const int scale = p.small ? 75 : 100;
                    EXPECT_GE(p.x, 0);
                    EXPECT_GE(p.y, 0);
                    EXPECT_LE(p.x + 300 * scale / 100, 1280);
                    EXPECT_LE(p.y + p.height * scale / 100, 720);
                    ASSERT_NE(o->slot, nullptr);
                    // Compared unscaled: the text is drawn at full size, and the sprite shrinks it
                    // afterwards.
                    EXPECT_LE(p.height, int(o->slot->height));  // the text object holds the panel
                    // A row length of 0 stands for the usual 24. Counting descriptions of more
                    // than one line shows at the end that the difficult case did come up.
                    for (int i = 0; i < p.count; ++i)
                        long_rows += waza_setu_lines(p.waza[i], p.level[i], p.row_len ? p.row_len : 24, nullptr,
                                                     nullptr, nullptr, nullptr) > 1;
                    int quads = 0, glyphs = 0;
                    for (const drawn_quad& q : drawn()) {
                        // The pass records quads for every target, so those of other panels are
                        // dropped by comparing the texture.
                        if (!o->slot || q.target != o->slot->texture)
                            continue;
                        ++quads;
                        // The window's pictures (tags, marks, the bar of a
                        // skill not learnt) are laid at fixed places and
                        // may end in clear dots: their rows count.
                        const bool picture = q.tex && std::strncmp(q.tex->name, "CID_", 4) == 0 &&
                                             std::strncmp(q.tex->name, "CID_FONT", 8) != 0;
                        glyphs += !picture;
                        // Text has to end inside the 300 pixels, while a picture only has to start
                        // there. The lower edge holds for both, against the unscaled height.
                        EXPECT_TRUE(q.x >= 0 && q.y >= 0 && (picture ? q.x < 300 : q.x + q.w <= 300) &&
                                    q.y + q.h <= p.height)
                            << "drawn at (" << q.x << ", " << q.y << ") " << q.w << " x " << q.h << " on a panel of "
                            << p.height;
                    }
                    // A panel whose text went missing would pass every check on places, so at
                    // least one glyph is required.
                    EXPECT_GT(glyphs, 0);
                }
            }
        }
    }
    camp_wide = wide0;
    camp_v2 = v20;
    wars_mode_flag = 0;
    EXPECT_GT(panels, 100);
    EXPECT_GT(long_rows, 0);  // the cast has descriptions of more than one line
}
