// The partner selection's view of the hovered companion: the skill groups
// by kind, the plates' levels by rank, the right window's picture rules,
// the seen bytes, and the information panel's stars and points, on the
// shell rig with the menus preset.
#include "app/bgm.h"
#include "flow/chr_make.h"
#include "flow/para2.h"
#include "menus/pp_view.h"
#include "menus/sp_scene.h"
#include "shell_rig.h"
#include "tools/lib/demo_chr.h"
#include "tools/lib/save_menus.h"

#include <string>

// Checks the hovered companion's skill view first through its rule functions alone, then through
// the running partner menu. The rig loads the menus preset and gives three skills of companion 38
// known kinds for the length of a test. hover_companion needs MENU_PP entered first, as it looks
// the companion up in pp_work; pp_view_get and pp_view_plate then tell what the view shows. The
// last test goes on from the hover to the choice.
TEST(PpView, GroupsLevelsAndRightWindowRules)
{
    // The kinds do not run in group order: 10 belongs with 6 and 7, and 11 with 9. 5 and 14 lie
    // just outside the grouped kinds and give -1.
    const struct {
        int kind, group;
    } kinds[] = {{6, 0}, {7, 0}, {10, 0}, {8, 1}, {9, 2}, {11, 2}, {12, 3}, {13, 3}, {5, -1}, {14, -1}, {0, -1}};
    for (const auto& k : kinds)
        EXPECT_EQ(pp_skill_group(k.kind), k.group) << k.kind;
    const int levels[] = {2, 5, 8, 10, 11, 0};
    for (int rank = 0; rank < 6; ++rank)
        EXPECT_EQ(pp_skill_level(rank), levels[rank]) << rank;
    EXPECT_EQ(pp_skill_level(-1), 0);
    // In these rows a B name spells out b, c and d, while an A name ends in c: 0, 2, 3 gives A2,
    // and 1, 1, 2, which gets no B name, gives A1.
    const struct {
        int b, c, d;
        const char* want;  // null: the previous choice stays
    } rules[] = {
        {0, 1, 0, "CID_CHRSEL_VIEW_ABI_WIN_A1"},   {0, 2, 3, "CID_CHRSEL_VIEW_ABI_WIN_A2"},
        {1, 1, 0, "CID_CHRSEL_VIEW_ABI_WIN_B110"}, {1, 1, 1, "CID_CHRSEL_VIEW_ABI_WIN_B111"},
        {1, 2, 0, "CID_CHRSEL_VIEW_ABI_WIN_B120"}, {1, 2, 2, "CID_CHRSEL_VIEW_ABI_WIN_B122"},
        {1, 1, 2, "CID_CHRSEL_VIEW_ABI_WIN_A1"},   {2, 0, 0, nullptr},
        {1, 0, 0, nullptr},                         {0, 3, 0, nullptr},
    };
    for (const auto& r : rules) {
        const char* got = pp_right_window(r.b, r.c, r.d);
        // A std::string cannot be built from a null pointer, so null becomes the empty string on
        // both sides.
        EXPECT_EQ(got ? std::string(got) : "", r.want ? std::string(r.want) : "") << r.b << r.c << r.d;
    }
}

namespace {

class PpViewRig : public ShellRig {
protected:
    // Casts the const away so that a test can change the entry itself; whatever it changes has to
    // be put back.
    para2_waza* waza(int id) { return const_cast<para2_waza*>(&para2_waza_get(id)); }
    uint8_t kind0[3] = {};
    void SetUp() override
    {
        ShellRig::SetUp();
        const bytes_t rec = save_menus_preset("テスト").bytes();
        std::copy(rec.begin(), rec.end(), reinterpret_cast<uint8_t*>(save_rec));
        // Called once the preset's bytes are in place, and before the character records are made.
        // Records made ahead of the copy would be overwritten by it.
        save_ptr_set();
        for (int id : {40, DEMO_PARTNER, MENUS_PRESET_COMPANIONS[0], MENUS_PRESET_COMPANIONS[1]})
            chr_rec_make(id);
        // Companion 38's skills 53, 54 and 55 (its grade rows) as a group
        // A, B and C skill.
        const int ids[3] = {53, 54, 55};
        const uint8_t kinds[3] = {6, 8, 9};
        for (int k = 0; k < 3; ++k) {
            // The old kind must be kept before the next line replaces it. By pp_skill_group the
            // new kinds 6, 8 and 9 fall into groups 0, 1 and 2.
            kind0[k] = waza(ids[k])->kind;
            waza(ids[k])->kind = kinds[k];
        }
    }
    void TearDown() override
    {
        // The same order as in SetUp, since kind0 pairs with the ids by position only.
        const int ids[3] = {53, 54, 55};
        for (int k = 0; k < 3; ++k)
            waza(ids[k])->kind = kind0[k];
        ShellRig::TearDown();
    }
    void hover_companion()
    {
        ASSERT_NE(pp_work, nullptr);
        int at = -1;
        for (int i = 0; i < pp_work->count; ++i)
            if (pp_work->id[i] == 38)
                at = i;
        // If 38 is not listed, at is still -1 and would index before the start of x and y.
        ASSERT_GE(at, 0);
        hover(pp_work->x[at] + 20, pp_work->y[at] + 20);
        step();
    }
};

}  // namespace

TEST_F(PpViewRig, TheHoveredCompanionShowsItsSkillsAtTheRankAndItsPanel)
{
    // Each rank adds one of the three skills. At rank 1 the groups after the first hold 1, 0, 0,
    // for which pp_right_window has no name; at rank 2 they hold 1, 1, 0, which gives B110.
    const struct {
        int rank;
        int group[4];
        const char* right;
        int level;
    } cases[] = {
        {0, {1, 0, 0, 0}, "CID_CHRSEL_VIEW_ABI_WIN_A6", 2},  // no rule: the first choice
        {1, {1, 1, 0, 0}, "CID_CHRSEL_VIEW_ABI_WIN_A6", 5},
        {2, {1, 1, 1, 0}, "CID_CHRSEL_VIEW_ABI_WIN_B110", 8},
    };
    for (const auto& c : cases) {
        save_rec->difficulty = c.rank;
        // Cleared for each case, or skill 53, seen at rank 0, would still be marked at rank 1.
        std::memset(save_rec->waza_seen, 0, sizeof save_rec->waza_seen);
        leave_menus();
        enter(MENU_PP);
        hover_companion();
        const pp_view_state s = pp_view_get();
        EXPECT_EQ(s.chr, 38);
        for (int g = 0; g < 4; ++g)
            EXPECT_EQ(s.group[g], c.group[g]) << c.rank << " " << g;
        const int plates = c.group[0] + c.group[1] + c.group[2] + c.group[3];
        EXPECT_EQ(s.plates, plates);
        EXPECT_STREQ(s.win[0], "CID_CHRSEL_VIEW_ABI_WIN_A1");
        EXPECT_STREQ(s.win[1], c.right);
        for (int k = 0; k < plates; ++k) {
            const pp_plate* p = pp_view_plate(k);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->level, c.level);
            EXPECT_EQ(save_rec->waza_seen[p->waza], 1) << p->waza;
            EXPECT_TRUE(p->plate->visible);
        }
        const para2_chr& m = para2_chr_get(38);
        EXPECT_EQ(s.points, m.cpu_val3[c.rank]);
        // The stars are held to 0..12: a table value of 15 would show 12, and -1 would show 0.
        EXPECT_EQ(s.stars, std::min(12, std::max(0, m.cpu_val1[c.rank])));
        EXPECT_TRUE(s.beaten_mark);
    }
    // Nothing hovered: the view is hidden.
    hover(5, 5);
    step();
    EXPECT_EQ(pp_view_get().plates, 0);
    EXPECT_EQ(pp_view_get().win[0], nullptr);
}

TEST_F(PpViewRig, ChoosingACompanionKeepsTheMenuMusicForItsTalk)
{
    save_rec->difficulty = 0;
    leave_menus();
    enter(MENU_PP);
    const std::string before = bgm_last_name;
    // Two empty names would compare equal below and prove nothing about the music.
    ASSERT_FALSE(before.empty());
    hover_companion();
    decide();
    for (int k = 0; k < 4; ++k)
        step();
    // Shows that the choice was taken, so the unchanged music is not just the result of a press
    // that did nothing.
    EXPECT_EQ(save_rec->last_teki, 38);
    EXPECT_EQ(std::string(bgm_last_name), before);
}
