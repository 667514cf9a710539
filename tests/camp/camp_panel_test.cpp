// The items and hero pages put their window picture on the menu shell's
// panel; every other page, and the camp left, take it down again and give
// the picture back. The character panels of the party, featured and seal
// pages name their value lines on the demo pictures under them.
#include "camp/camp_common.h"
#include "camp/camp_okn.h"
#include "camp/camp_part.h"
#include "camp/camp_rows.h"
#include "camp/camp_shell.h"
#include "camp/camp_sirei.h"
#include "camp/camp_waza_draw.h"
#include "flow/chr_make.h"
#include "flow/content.h"
#include "menus/shell_rig.h"
#include "tools/lib/demo_camp.h"
#include "tools/lib/demo_chr.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

class CampPanel : public ShellRig {
protected:
    // The camp of a saved game whose companions are the hero, the partner
    // and two more.
    void camp_open()
    {
        slot_load(save_camp_preset("テスト"), {40, DEMO_PARTNER, 3, 38});
        enter(MENU_WAZ);
        ASSERT_NE(camp_work, nullptr);
    }
    // The abilities page with the partner chosen (its face clicked).
    void partner_on_abilities_page()
    {
        camp_page_set(CAMP_WAZA);
        run(2);
        click(100, 116);  // the partner's face
        run(2);
        ASSERT_EQ(int(camp_rec_after.chr_id), DEMO_PARTNER);
    }
    // A page with a face of its list under the pointer.
    void page_hovered(int page, int x, int y)
    {
        camp_page_set(page);
        run(2);
        hover(x, y);
        run(1);
    }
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
    ASSERT_NO_FATAL_FAILURE(camp_open());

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

// The party, abilities and seal pages show their own ground in the camp's
// background place, over the whole screen and under everything; the other
// pages the camp's own; a ground goes with its page and with the camp.
TEST_F(CampPanel, EachPageShowsItsOwnGroundOrTheCamps)
{
    ASSERT_NO_FATAL_FAILURE(camp_open());
    const char* const own[] = {"CID_MENU_BG_A", "CID_MENU_BG_D", "CID_MENU_BG_GX"};
    const struct {
        int page;
        const char* ground;
    } steps[] = {
        {CAMP_WAZA, "CID_MENU_BG_D"},       {CAMP_OKN, "CID_CHRSEL_BG_STAT"}, {CAMP_SIREI, "CID_MENU_BG_GX"},
        {CAMP_PART, "CID_MENU_BG_A"},       {CAMP_ITEM, "CID_CHRSEL_BG_STAT"}, {CAMP_WAZA, "CID_MENU_BG_D"},
        {CAMP_HERO, "CID_CHRSEL_BG_STAT"},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.page);
        camp_page_set(st.page);
        run(1);
        const spr_entry* g = camp_work->bg;
        ASSERT_NE(g, nullptr);
        ASSERT_NE(g->tex, nullptr);
        EXPECT_STREQ(g->tex->name, st.ground);
        EXPECT_TRUE(g->visible);
        EXPECT_EQ(g->priority, 0);
        EXPECT_EQ(g->x, 0);
        EXPECT_EQ(g->y, 0);
        EXPECT_GE(g->w, 1280);
        EXPECT_GE(g->h, 720);
        for (const char* l : own)
            EXPECT_EQ(loaded(l), std::strcmp(l, st.ground) == 0 ? 1 : 0) << l;
    }
    waz_exit();
    for (const char* l : own)
        EXPECT_EQ(loaded(l), 0) << l;
}

namespace {

// The demo set's picture of a label, made once.
const image_rgba& demo_picture(const std::string& label)
{
    static std::map<std::string, image_rgba> made;
    auto it = made.find(label);
    if (it == made.end()) {
        const pic_entry* e = pic_find(label);
        it = made.emplace(label, e ? pic_make(*e) : image_rgba{}).first;
    }
    return it->second;
}

// What the screen shows at (x, y) of the given pictures, the one of the
// highest priority that is not clear there: its pixel, or null for none.
const uint8_t* ground_at(const std::vector<spr_entry*>& sprites, int x, int y)
{
    const uint8_t* best = nullptr;
    int best_priority = -1;
    for (const spr_entry* s : sprites) {
        if (x < s->x || y < s->y || x >= s->x + s->w || y >= s->y + s->h || s->priority <= best_priority)
            continue;
        const image_rgba& image = demo_picture(s->tex->name);
        const int u = s->u + x - s->x, v = s->v + y - s->y;
        if (u < 0 || v < 0 || u >= int(image.w) || v >= int(image.h))
            continue;
        const uint8_t* p = &image.rgba[(size_t(v) * image.w + size_t(u)) * 4];
        if (p[3] == 0)
            continue;
        best = p;
        best_priority = s->priority;
    }
    return best;
}

// The visible sprites showing a picture of the demo set that `keep` keeps.
template <typename Keep>
std::vector<spr_entry*> screen_pictures(Keep keep)
{
    std::vector<spr_entry*> out;
    for (spr_entry& s : spr_pool)
        if (s.in_use && s.visible && s.tex && pic_find(s.tex->name) && keep(s))
            out.push_back(&s);
    return out;
}

// White text (the panels' light rims are greyer).
bool ink(const uint8_t* p) { return p && p[3] > 200 && p[0] > 240 && p[1] > 240 && p[2] > 240; }

// The lines of value digits drawn from a sheet: the top of each line and
// the left edge of its leftmost digit.
std::map<int, int> digit_lines(const std::vector<spr_entry*>& sheet)
{
    std::map<int, int> left;
    for (const spr_entry* s : sheet)
        if (s->w == 16 && s->h == 20 && s->u == 0) {
            auto [it, fresh] = left.emplace(s->y, s->x);
            if (!fresh)
                it->second = std::min(it->second, s->x);
        }
    return left;
}

}  // namespace

namespace {

struct box {
    int l = 1 << 20, t = 1 << 20, r = -1, b = -1;
    void add(const spr_entry* s)
    {
        l = std::min(l, s->x);
        t = std::min(t, s->y);
        r = std::max(r, s->x + s->w);
        b = std::max(b, s->y + s->h);
    }
    bool empty() const { return r < 0; }
    bool apart(const box& o) const { return r <= o.l || o.r <= l || b <= o.t || o.b <= t; }
};

// The white ink of the pictures in a rectangle of the screen.
int ink_in(const std::vector<spr_entry*>& under, int l, int t, int r, int b)
{
    int n = 0;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x)
            n += ink(ground_at(under, x, y));
    return n;
}

}  // namespace

// Each value line of a character panel has a label on the pictures under it,
// left of its digits, and nothing of the label lies under the digits; a line
// on no picture (past the backdrop's end) stands where the picture under
// the panel is drawn, or it lies on the shell's ground and is counted.
TEST_F(CampPanel, ThePanelsNameEveryValueLineTheirPicturesHold)
{
    ASSERT_NO_FATAL_FAILURE(camp_open());
    const struct {
        int page;
        int hover_x, hover_y;       // a face of the page's list
        const char* backdrop;
        const char* picture;        // the character's picture over it, or null
        int lines;                  // the value lines drawn
        int unlabelled;             // lines no picture of the page can hold
    } pages[] = {
        {CAMP_PART, 349, 137, "CID_HENSEI_CHR_INFO_BG", "CID_CHR_INFO_", 13, 0},
        {CAMP_OKN, 32, 116, "CID_HENSEI_CHR_INFO_BG3", nullptr, 13, 0},
        {CAMP_SIREI, 32, 116, "CID_SIREI_CHR_INFO_BG3", nullptr, 17, 0},
    };
    for (const auto& pg : pages) {
        SCOPED_TRACE(pg.page);
        page_hovered(pg.page, pg.hover_x, pg.hover_y);
        const int c = int(camp_rec_after.chr_id);
        ASSERT_GT(c, 0) << "no character shown";
        std::vector<spr_entry*> under = sprites_of(pg.backdrop);
        ASSERT_EQ(under.size(), 1u);
        const int left = under[0]->x;
        if (pg.picture) {
            const std::string label = std::string(pg.picture) + chr_code_get(c);
            for (spr_entry* s : sprites_of(label.c_str()))
                under.push_back(s);
            ASSERT_EQ(under.size(), 2u) << label;
        }
        if (camp_work->page_bg_tex)  // the page's own ground, under everything
            under.push_back(camp_work->bg);
        std::map<int, int> lines = digit_lines(sprites_of("CID_ABI_HENSEI_PARA"));
        if (pg.page == CAMP_OKN)  // the bond points, named apart (below)
            lines.erase(CAMP_OKN_POINTS_Y);
        ASSERT_EQ(int(lines.size()), pg.lines);
        int unlabelled = 0;
        for (const auto& [y, digits_x] : lines) {
            SCOPED_TRACE("line at y " + std::to_string(y));
            int label_ink = 0, ground = 0, under_digits = 0;
            for (int yy = y; yy < y + 20; ++yy) {
                for (int x = left + 4; x < digits_x - 4; ++x)
                    label_ink += ink(ground_at(under, x, yy));
                for (int x = digits_x; x < digits_x + 16; ++x) {
                    const uint8_t* p = ground_at(under, x, yy);
                    ground += p != nullptr;
                    under_digits += ink(p);
                }
            }
            EXPECT_EQ(under_digits, 0) << "a label lies under the digits";
            if (ground < 16 * 20) {
                ++unlabelled;
                EXPECT_EQ(label_ink, 0);
                continue;
            }
            EXPECT_GT(label_ink, 30) << "no label";
        }
        EXPECT_EQ(unlabelled, pg.unlabelled);
    }
}

// The lines of digits the pages draw from the shell's digit sheet (the
// party page's five party totals, the abilities page's five values of the
// hero) are each named left of the digits by what the screen shows there,
// and no label lies under the digits.
TEST_F(CampPanel, TheTotalsLinesAreNamedWhereTheyAreDrawn)
{
    ASSERT_NO_FATAL_FAILURE(camp_open());
    for (int page : {CAMP_PART, CAMP_WAZA}) {
        SCOPED_TRACE(page);
        camp_page_set(page);
        run(2);
        // Every picture on the screen but the digits and marks of the sheet.
        const auto digit = [](const spr_entry& s) {
            return std::strcmp(s.tex->name, "CID_MENU_PT") == 0 && s.w <= 24;
        };
        const std::vector<spr_entry*> under = screen_pictures([&](const spr_entry& s) { return !digit(s); });
        std::map<int, int> lines;  // top of a line -> its leftmost digit
        for (spr_entry* s : screen_pictures(digit))
            if (s->u == 32 && s->w == 16 && s->h == 22) {  // not the currency counters (u 0)
                auto [it, fresh] = lines.emplace(s->y, s->x);
                if (!fresh)
                    it->second = std::min(it->second, s->x);
            }
        ASSERT_EQ(lines.size(), 5u);
        for (const auto& [y, digits_x] : lines) {
            SCOPED_TRACE("line at y " + std::to_string(y));
            int label_ink = 0, under_digits = 0;
            for (int yy = y; yy < y + 20; ++yy) {
                for (int x = digits_x - 160; x < digits_x - 4; ++x)
                    label_ink += ink(ground_at(under, x, yy));
                for (int x = digits_x; x < digits_x + 16; ++x)
                    under_digits += ink(ground_at(under, x, yy));
            }
            EXPECT_GT(label_ink, 30) << "no label";
            EXPECT_EQ(under_digits, 0) << "a label lies under the digits";
        }
    }
}

// A companion on the abilities page: each of its ten stat allocation rows
// (the row's texts are the values) is named left of its values by what the
// screen shows there.
TEST_F(CampPanel, TheCompanionsStatRowsAreNamedWhereTheyAreDrawn)
{
    ASSERT_NO_FATAL_FAILURE(camp_open());
    ASSERT_NO_FATAL_FAILURE(partner_on_abilities_page());
    const std::vector<spr_entry*> under = screen_pictures([](const spr_entry&) { return true; });
    int rows = 0;
    for (int i = 0; i < camp_work->rows.count; ++i) {
        const int id = camp_work->rows.id[i];
        if (id < 19 || id > 28)
            continue;
        ++rows;
        SCOPED_TRACE(id);
        const para_row_pos pos = para_row_tbl(id);
        const int values_x = pos.x + (id >= 26 ? 80 : 112);  // where the row's texts start
        int label_ink = 0;
        for (int y = pos.y; y < pos.y + 22; ++y)
            for (int x = pos.x; x < values_x; ++x)
                label_ink += ink(ground_at(under, x, y));
        EXPECT_GT(label_ink, 30) << "no label";
    }
    EXPECT_EQ(rows, 10);
}

// A companion on the abilities page: its card covers where the rows of its
// parameters 1..6 would be named, so each of their ten lines names itself in
// its text (点, ランク) or is named on the ground between the card and its
// value's first digit (the rows write six places of 15 dots, blanks first),
// and no name lies under the digits.
TEST_F(CampPanel, TheCompanionsParameterLinesAreNamedBesideTheCard)
{
    ASSERT_NO_FATAL_FAILURE(camp_open());
    ASSERT_NO_FATAL_FAILURE(partner_on_abilities_page());
    const std::vector<spr_entry*> under = screen_pictures([](const spr_entry&) { return true; });
    const std::string blank = "\x81\x40";
    int lines = 0, self_named = 0;
    for (int i = 0; i < camp_work->rows.count; ++i) {
        const int id = camp_work->rows.id[i];
        if (id < 13 || id > 18)
            continue;
        for (const waza_row_text& t : waza_row_texts(id)) {
            SCOPED_TRACE(std::to_string(id) + " at y " + std::to_string(t.y));
            ++lines;
            size_t at = 0;
            int blanks = 0;
            for (; t.text.compare(at, 2, blank) == 0; at += 2)
                ++blanks;
            int digits = 0;
            bool word = false;
            for (size_t k = at; k + 1 < t.text.size(); k += 2) {
                const uint8_t lead = uint8_t(t.text[k]), trail = uint8_t(t.text[k + 1]);
                if (lead == 0x82 && trail >= 0x4f && trail <= 0x58)
                    ++digits;
                else if (t.text.compare(k, 2, blank) != 0)
                    word = true;
            }
            ASSERT_GT(digits, 0) << "no value";
            const int first = t.x + 15 * blanks;
            EXPECT_EQ(ink_in(under, first, t.y, first + 15 * digits, t.y + 14), 0) << "a name under the value";
            if (word) {
                ++self_named;
                continue;
            }
            EXPECT_GT(ink_in(under, t.x - 8, t.y, first, t.y + 14), 30) << "not named";
        }
    }
    EXPECT_EQ(lines, 10);
    EXPECT_EQ(self_named, 2);
}

// The abilities page's ground names a companion's rows; on the hero's view
// the hero's second ground covers them, so none of those names shows beside
// the hero's own rows (where nothing else lies over the page's ground).
TEST_F(CampPanel, TheHeroViewShowsNoneOfTheCompanionViewsNames)
{
    ASSERT_NO_FATAL_FAILURE(camp_open());
    camp_page_set(CAMP_WAZA);
    run(2);
    ASSERT_TRUE(hero_id_chk(int(camp_rec_after.chr_id)));
    ASSERT_NE(camp_work->bg, nullptr);
    ASSERT_STREQ(camp_work->bg->tex->name, "CID_MENU_BG_D");
    const std::vector<spr_entry*> under = screen_pictures([](const spr_entry&) { return true; });
    const std::vector<spr_entry*> ground = {camp_work->bg};
    int shown = 0;
    for (int y = 60; y < 720; ++y)
        for (int x = 600; x < 1280; ++x) {
            const uint8_t* own = ground_at(ground, x, y);
            shown += ink(own) && ground_at(under, x, y) == own;
        }
    EXPECT_EQ(shown, 0) << "the companion view's names show on the hero's";
}

// The featured page writes a character's bond points, a slash and the
// points the next bond level needs, on one line under the bond stones; the
// hero, who has no next level, shows a fixed mark of four pieces of the sheet
// (u 32) in place of the next step.
TEST_F(CampPanel, TheFeaturedPageShowsTheBondPointsAndTheNextStep)
{
    ASSERT_NO_FATAL_FAILURE(camp_open());
    const struct {
        int face_x;  // a face of the list
        bool hero;
    } faces[] = {{99, false}, {32, true}};
    for (const auto& f : faces) {
        SCOPED_TRACE(f.face_x);
        page_hovered(CAMP_OKN, f.face_x, 116);
        const chr_rec& a = camp_rec_after;
        ASSERT_GT(int(a.chr_id), 0);
        ASSERT_EQ(hero_id_chk(int(a.chr_id)), f.hero);
        ASSERT_LT(int(a.bond_lv), 15);
        const spr_entry* slash = nullptr;
        std::vector<const spr_entry*> digits;
        int mark = 0;
        for (const spr_entry* s : sprites_of("CID_ABI_HENSEI_PARA")) {
            if (!s->visible || s->y != CAMP_OKN_POINTS_Y)
                continue;
            if (s->u == 16 && s->v == 0)
                slash = s;
            else if (s->u == 0 && s->w == 16 && s->h == 20)
                digits.push_back(s);
            else if (s->u == 32)
                ++mark;
        }
        ASSERT_NE(slash, nullptr) << "no slash";
        // The panel's name plate names the character, the hero's too.
        const std::vector<spr_entry*> plate = sprites_of("CID_ABI_HENSEI_NAME");
        ASSERT_EQ(plate.size(), 1u);
        EXPECT_GT(ink_in(plate, plate[0]->x, plate[0]->y, plate[0]->x + plate[0]->w, plate[0]->y + plate[0]->h), 30)
            << "a blank name plate";
        // read each side's number from its digits, left to right
        std::sort(digits.begin(), digits.end(), [](const spr_entry* l, const spr_entry* r) { return l->x < r->x; });
        int before = 0, after = 0, n_before = 0, n_after = 0;
        for (const spr_entry* d : digits) {
            const int value = d->v / 22;
            if (d->x < slash->x) {
                before = before * 10 + value;
                ++n_before;
            } else {
                after = after * 10 + value;
                ++n_after;
            }
        }
        int pts = 0;
        std::memcpy(&pts, reinterpret_cast<const uint8_t*>(&a) + 53000, sizeof pts);
        EXPECT_GT(n_before, 0) << "the points are not written";
        EXPECT_EQ(before, pts);
        if (f.hero) {
            EXPECT_EQ(n_after, 0);
            EXPECT_EQ(mark, 4) << "no fixed mark in place of the next step";
        } else {
            EXPECT_GT(n_after, 0) << "the next step is not written";
            EXPECT_EQ(after, okn_bond_next(int(a.bond_lv)));
            EXPECT_EQ(mark, 0);
        }
    }
}

// The featured page writes the character's three bonus lines from its
// picture object, then its bond stones and bond points: stones and points
// keep off the bonus lines, stand on the panel's ground inside the screen,
// and each is named on it where nothing else is drawn (the stones left of
// them, the points above them), at both layouts of the stones.
TEST_F(CampPanel, TheFeaturedPagesBondLinesKeepOffTheBonusLinesAndAreNamed)
{
    ASSERT_NO_FATAL_FAILURE(camp_open());
    page_hovered(CAMP_OKN, 99, 116);  // the second face: a companion
    const int c = int(camp_rec_after.chr_id);
    ASSERT_EQ(c, DEMO_PARTNER);
    for (int level : {3, 12}) {  // ten small stones; the large one and five
        SCOPED_TRACE(level);
        chr_rec_get(c)->bond_lv = level;
        okn_info_calc();
        run(1);
        ASSERT_EQ(int(camp_rec_after.bond_lv), level);
        const std::vector<spr_entry*> backdrop = sprites_of("CID_HENSEI_CHR_INFO_BG3");
        ASSERT_EQ(backdrop.size(), 1u);
        const spr_entry* bg = backdrop[0];
        const spr_entry* band = nullptr;
        for (spr_entry* s : sprites_of("rchr"))
            if (s->v == 520)
                band = s;
        ASSERT_NE(band, nullptr) << "no bonus lines shown";
        box band_box;
        band_box.add(band);

        // What the panel draws below its value lines from the stone sheet
        // (the list's faces take marks from it too) and the digit sheet.
        box stones, points;
        std::vector<const spr_entry*> marks;
        const int last_line = CAMP_INFO_Y0 + CAMP_INFO_STEP * (CAMP_INFO_LINES - 1);
        for (const auto& [label, group] : {std::pair{"CID_KIZUNA_ISI", &stones}, {"CID_ABI_HENSEI_PARA", &points}})
            for (const spr_entry* s : sprites_of(label))
                if (s->y > last_line) {
                    group->add(s);
                    marks.push_back(s);
                }
        ASSERT_FALSE(stones.empty());
        ASSERT_FALSE(points.empty());
        EXPECT_TRUE(stones.apart(points));
        for (const spr_entry* s : marks) {
            SCOPED_TRACE("mark at " + std::to_string(s->x) + ", " + std::to_string(s->y));
            box m;
            m.add(s);
            EXPECT_TRUE(m.apart(band_box)) << "on the bonus lines";
            EXPECT_LE(s->y + s->h, 720);
            EXPECT_GE(s->x, bg->x);
            EXPECT_LE(s->x + s->w, bg->x + bg->w);
            EXPECT_LE(s->y + s->h, bg->y + bg->h) << "off the panel's ground";
            EXPECT_EQ(ink_in(backdrop, s->x, s->y, s->x + s->w, s->y + s->h), 0) << "a name under a mark";
        }
        EXPECT_GT(ink_in(backdrop, bg->x + 4, stones.t, stones.l - 2, stones.b), 30) << "the stones are not named";
        EXPECT_GT(ink_in(backdrop, points.l, points.t - CAMP_INFO_STEP, points.r, points.t - 1), 30)
            << "the points are not named";
    }
}

// The seal page's status panel: one row of ten bond stones at y 466 from
// x 794, 16 apart (filled below the level); from level 11 the large stone at
// x 762 and five small ones for levels 11 to 15; the bond points and the
// points of the next level at y 482 (a fixed mark at level 15); and every
// line of the panel, the twelve resistances too, on the panel's backdrop.
TEST_F(CampPanel, TheSealPageShowsOneRowOfBondStonesAndTheBondPoints)
{
    ASSERT_NO_FATAL_FAILURE(camp_open());
    page_hovered(CAMP_SIREI, 32, 116);
    const int c = int(camp_rec_after.chr_id);
    ASSERT_GT(c, 0);
    ASSERT_FALSE(hero_id_chk(c));
    const struct {
        int level, points;
        bool large;
        int filled;       // small stones filled
        int next;         // the points of the next level; -1: the fixed mark
    } cases[] = {
        {0, 0, false, 0, 5},     {3, 42, false, 3, 50},    {10, 300, false, 10, 330},
        {11, 340, true, 1, 390}, {13, 500, true, 3, 525},  {15, 600, true, 5, -1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.level);
        chr_rec* r = chr_rec_get(c);
        r->bond_lv = k.level;
        r->bond_pt = k.points;
        camp_sirei_list_set(c, 0);
        camp_sirei_row_set(c);
        run(1);
        const std::vector<spr_entry*> backdrop = sprites_of("CID_SIREI_CHR_INFO_BG3");
        ASSERT_EQ(backdrop.size(), 1u);
        const spr_entry* bg = backdrop[0];
        EXPECT_EQ(bg->y + bg->h, 720) << "the panel does not reach the foot of the screen";

        std::vector<const spr_entry*> small;
        const spr_entry* large = nullptr;
        for (const spr_entry* s : sprites_of("CID_KIZUNA_ISI")) {
            if (s->y != 466 || s->x < bg->x)
                continue;
            if (s->w == 32)
                large = s;
            else
                small.push_back(s);
        }
        std::sort(small.begin(), small.end(), [](const spr_entry* l, const spr_entry* r) { return l->x < r->x; });
        ASSERT_EQ(int(small.size()), k.large ? 5 : 10);
        int filled = 0;
        for (size_t i = 0; i < small.size(); ++i) {
            EXPECT_EQ(small[i]->x, 794 + 16 * int(i));
            EXPECT_EQ(small[i]->w, 16);
            filled += small[i]->u != 320;
        }
        EXPECT_EQ(filled, k.filled);
        ASSERT_EQ(large != nullptr, k.large);
        if (large) {
            EXPECT_EQ(large->x, 762);
        }

        // The points line: digits, the separator, then digits or the mark.
        const spr_entry* slash = nullptr;
        std::vector<const spr_entry*> digits;
        int mark = 0;
        for (const spr_entry* s : sprites_of("CID_ABI_HENSEI_PARA")) {
            if (s->y != 482)
                continue;
            if (s->u == 16 && s->v == 0)
                slash = s;
            else if (s->u == 0)
                digits.push_back(s);
            else if (s->u == 32)
                ++mark;
        }
        ASSERT_NE(slash, nullptr) << "no points line";
        std::sort(digits.begin(), digits.end(), [](const spr_entry* l, const spr_entry* r) { return l->x < r->x; });
        int before = 0, after = 0;
        for (const spr_entry* d : digits)
            (d->x < slash->x ? before : after) = (d->x < slash->x ? before : after) * 10 + d->v / 22;
        EXPECT_EQ(before, k.points);
        if (k.next < 0) {
            EXPECT_EQ(mark, 4);
        } else {
            EXPECT_EQ(after, k.next);
            EXPECT_EQ(mark, 0);
        }
        EXPECT_GT(ink_in(backdrop, bg->x + 4, 487, slash->x - 60, 500), 30) << "the points are not named";

        // Every digit of the panel stands on its backdrop.
        for (const spr_entry* s : sprites_of("CID_ABI_HENSEI_PARA"))
            if (s->x >= bg->x) {
                EXPECT_LE(s->y + s->h, bg->y + bg->h) << "a line below the panel at y " << s->y;
                EXPECT_LE(s->x + s->w, bg->x + bg->w);
            }
    }
}

// The party and featured pages write a character's three bonus lines (card
// counts of kinds B, Q and A) from its picture object: each is named left
// of its count on what the screen shows there, and no name lies under the
// count (four places of 12 dots from x 39 of the object, the first two
// blank below 100).
TEST_F(CampPanel, TheBonusLinesAreNamedLeftOfTheirCounts)
{
    ASSERT_NO_FATAL_FAILURE(camp_open());
    const struct {
        int page;
        int hover_x, hover_y;
    } pages[] = {{CAMP_PART, 349, 137}, {CAMP_OKN, 99, 116}};
    for (const auto& pg : pages) {
        SCOPED_TRACE(pg.page);
        page_hovered(pg.page, pg.hover_x, pg.hover_y);
        ASSERT_GT(int(camp_rec_after.chr_id), 0);
        const spr_entry* band = nullptr;
        for (spr_entry* s : sprites_of("rchr"))
            if (s->v == 520)
                band = s;
        ASSERT_NE(band, nullptr) << "no bonus lines shown";
        const std::vector<spr_entry*> under = screen_pictures([](const spr_entry&) { return true; });
        for (int k = 0; k < CAMP_BONUS_LINES; ++k) {
            SCOPED_TRACE("bonus line " + std::to_string(k));
            const int y = band->y + 7 + CAMP_INFO_STEP * k, count_x = band->x + 39;
            EXPECT_GT(ink_in(under, band->x - 8, y, count_x, y + 16), 30) << "not named";
            EXPECT_EQ(ink_in(under, count_x + 24, y - 2, count_x + 60, y + 18), 0) << "a name under the count";
        }
    }
}

// The party page lays the character's bonus lines and its bond stars below
// the value lines: no star lies on the bonus lines' band, every star stands
// on the page (inside the screen), and the stars are named.
TEST_F(CampPanel, TheBondMarksKeepOffTheBonusLines)
{
    ASSERT_NO_FATAL_FAILURE(camp_open());
    const struct {
        int page;
        int hover_x, hover_y;
        const char* marks;  // the sheet the bond marks come from
        size_t count;       // marks shown below bond level 10
    } pages[] = {
        {CAMP_PART, 349, 137, "CID_ABI_HENSEI_PARA", 10},
    };
    for (const auto& pg : pages) {
        SCOPED_TRACE(pg.page);
        page_hovered(pg.page, pg.hover_x, pg.hover_y);
        ASSERT_GT(int(camp_rec_after.chr_id), 0);
        ASSERT_LT(int(camp_rec_after.bond_lv), 10);
        const spr_entry* band = nullptr;
        for (spr_entry* s : sprites_of("rchr"))
            if (s->visible && s->v == 520)
                band = s;
        ASSERT_NE(band, nullptr) << "no bonus lines shown";
        size_t marks = 0;
        box stars;
        for (const spr_entry* s : sprites_of(pg.marks)) {
            if (!s->visible || s->v != 220 || (s->u != 24 && s->u != 40))
                continue;
            ++marks;
            stars.add(s);
            SCOPED_TRACE("mark at " + std::to_string(s->x) + ", " + std::to_string(s->y));
            const bool apart = s->y + s->h <= band->y || s->y >= band->y + band->h || s->x + s->w <= band->x ||
                               s->x >= band->x + band->w;
            EXPECT_TRUE(apart) << "a bond mark on the bonus lines";
            EXPECT_LE(s->y + s->h, 720);
        }
        EXPECT_EQ(marks, pg.count);
        // Named right of them, on the panel (the panel's edge is left of them).
        const std::vector<spr_entry*> under = screen_pictures([](const spr_entry&) { return true; });
        EXPECT_GT(ink_in(under, stars.r + 2, stars.t, band->x + band->w, stars.b), 30) << "the stars are not named";
    }
}

// The job the hero plays is the hero's even unbought (the first job comes
// with the game): the party page's job list marks its row in use with no
// not-learnt cover over it, while every other unbought job keeps its cover.
TEST_F(CampPanel, TheHerosOwnJobIsNeverCoveredAsNotLearnt)
{
    ASSERT_NO_FATAL_FAILURE(camp_open());
    const int own = int(camp_party_cur()->sel);
    ASSERT_GT(own, 0);
    save_rec->item_count[own] = 0;  // as a new game's first job
    camp_page_set(CAMP_PART);
    run(2);
    part_slot_set(3);  // the hero's place: its job list
    run(1);
    const hit_mas* jobs = camp_work->job_group_h;
    ASSERT_NE(jobs, nullptr);
    // A cover is the job sheet's band at v 832 over the row.
    auto covered = [&](int job) {
        for (int i = 0; i < jobs->count; ++i) {
            const hit_data& d = jobs->items[i];
            if (!d.in_use || int(d.hit_id) != job)
                continue;
            for (const char* sheet : {"CID_JOB_ITA", "CID_JOB_ITA_V2"})
                for (const spr_entry* s : sprites_of(sheet))
                    if (s->v == 832 && s->x == d.x && s->y == d.y)
                        return true;
        }
        return false;
    };
    int others = 0;
    for (int i = 0; i < jobs->count; ++i) {
        const int job = int(jobs->items[i].hit_id);
        if (!jobs->items[i].in_use || job == own || save_rec->item_count[job] != 0)
            continue;
        EXPECT_TRUE(covered(job)) << job;
        ++others;
    }
    EXPECT_GT(others, 0);
    EXPECT_FALSE(covered(own));
    EXPECT_EQ(part_job_choose(own), 1);
}
