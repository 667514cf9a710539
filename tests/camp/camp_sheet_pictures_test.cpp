// The demo set's camp sheets keep their words where the pages leave them
// visible: a job row's name left of the state label and pips the jobs page
// lays over the row, a ship card's name above the price and buy button, the
// weapons page's sort keys in both forms, the strengthening rows' labels
// clear of the items page's cell grounds, and the detail windows' figure
// without a name of its own under the window's name strip.
#include "camp/camp_job.h"
#include "flow/content.h"
#include "tools/lib/demo_chr.h"
#include "tools/lib/pic_manifest.h"
#include "tools/lib/present_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// White text pixels of the picture in the box [l, r) x [t, b).
int ink_in(const image_rgba& im, int l, int t, int r, int b)
{
    int n = 0;
    for (int y = t; y < b && y < int(im.h); ++y)
        for (int x = l; x < r && x < int(im.w); ++x) {
            const uint8_t* p = &im.rgba[(size_t(y) * im.w + size_t(x)) * 4];
            n += p[3] > 200 && p[0] > 240 && p[1] > 240 && p[2] > 240;
        }
    return n;
}

// The demo set's picture of a label, made once.
const image_rgba& made(const std::string& label)
{
    static std::map<std::string, image_rgba> pictures;
    auto it = pictures.find(label);
    if (it == pictures.end()) {
        const pic_entry* e = pic_find(label);
        EXPECT_NE(e, nullptr) << label;
        it = pictures.emplace(label, e ? pic_make(*e) : image_rgba{}).first;
    }
    return it->second;
}

}  // namespace

TEST(CampSheetPictures, WordsLieWhereThePagesLeaveThemVisible)
{
    struct box {
        std::string label;
        int l, t, r, b;
        bool words;  // some text in the box, or none at all
    };
    std::vector<box> cases;
    // Job rows: class c in column {0, 1, 2, 4, 3}[c] of 352, row i at 72 i;
    // the page lays the label and pips over the cell from x 228.
    static const int column[5] = {0, 1, 2, 4, 3};
    for (int cls = 0; cls < 5; ++cls) {
        int jobs[CAMP_JOB_CLASS_MAX + 1];
        const int n = camp_job_class_list(cls, jobs);
        for (int i = 0; i < n; ++i) {
            const int x = 352 * column[cls], y = 72 * i;
            cases.push_back({"CID_JOB_ITA", x, y, x + 224, y + 62, true});
            cases.push_back({"CID_JOB_ITA", x + 228, y, x + 336, y + 62, false});
        }
    }
    // The cover of a job not learnt, as the job page shows it (336 x 62 at
    // (0, 792)): its word and nothing of the party page's below it.
    cases.push_back({"CID_JOB_ITA", 240, 792, 336, 834, true});
    cases.push_back({"CID_JOB_ITA", 0, 836, 336, 854, false});
    // The job panel's header: a caption on its left, the right end (under
    // the job's name plate, centred on x 1044 of the screen) clear of words.
    cases.push_back({"CID_JOB_CHR_WAKU", 0, 10, 256, 70, true});
    cases.push_back({"CID_JOB_CHR_WAKU", 256, 0, 512, 80, false});
    // The strengthening page's money box names its three lines of digits.
    for (int line = 0; line < 3; ++line)
        cases.push_back({"CID_CHRSEL_STAT_COM_WAZA_EX", 4, 1 + 20 * line, 116, 20 + 20 * line, true});
    // Ship cards: the price label and the buy button cover y 35 on.
    for (int k = 0; k < 4; ++k) {
        const std::string card = "CID_FUNE_C_" + std::to_string(k);
        cases.push_back({card, 0, 0, 160, 35, true});
        cases.push_back({card, 0, 35, 160, 91, false});
    }
    // Sort keys 1, 3 and 5: plain at x 0, current at x 64.
    for (int key : {1, 3, 5})
        for (int x : {0, 64})
            cases.push_back({"CID_TEX_SORT_BG", x, 32 + 20 * key, x + 56, 50 + 20 * key, true});
    // The items page's cell grounds (136 x 25 by state, from y 0) carry no
    // word: the strengthening rows' labels start at row 4 (y 80).
    cases.push_back({"CID_CHRSEL_STAT_COM", 0, 0, 118, 75, false});
    for (int kind = 4; kind <= 10; ++kind)
        cases.push_back({"CID_CHRSEL_STAT_COM", 0, 20 * kind, 116, 20 * kind + 19, true});
    // The figure of every character of the cast: no name.
    for (int id : demo_picture_cast())
        if (const char* code = chr_code_get(id); code && code[0])
            cases.push_back({std::string("CID_CHR_S_SD_00_") + code, 0, 0, 128, 128, false});

    for (const box& c : cases) {
        const image_rgba& im = made(c.label);
        const int n = ink_in(im, c.l, c.t, c.r, c.b);
        if (c.words)
            EXPECT_GT(n, 20) << c.label << " (" << c.l << ", " << c.t << ")";
        else
            EXPECT_EQ(n, 0) << c.label << " (" << c.l << ", " << c.t << ")";
    }
}

namespace {

// The rows [top, bottom) of the box that hold white text.
std::pair<int, int> ink_rows(const image_rgba& im, int l, int t, int r, int b)
{
    int top = b, bottom = t;
    for (int y = t; y < b; ++y)
        if (ink_in(im, l, y, r, y + 1) > 0) {
            top = std::min(top, y);
            bottom = y + 1;
        }
    return {top, bottom};
}

}  // namespace

// The weapons page's sort keys stand side by side: each label is as tall
// as the others (the longest once came out smaller), and each fits its
// 56-dot button (nothing in the last column). The item marks give every
// type filter and item icon a word, the compare arrows a tag, and the
// table's result screen shows the same sheet.
// The job panel's header reads as a frame: a gold rim along its top and
// bottom and down its left side, fading out to the right, where the job's
// name plate stands over it.
TEST(CampSheetPictures, TheJobPanelHeaderIsARimmedBandOpenToTheRight)
{
    const image_rgba& head = made("CID_JOB_CHR_WAKU");
    ASSERT_EQ(head.w, 512u);
    ASSERT_EQ(head.h, 80u);
    auto px = [&](uint32_t x, uint32_t y) { return &head.rgba[(size_t(y) * head.w + x) * 4]; };
    auto gold = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = px(x, y);
        return p[3] == 255 && p[0] > 180 && p[1] > 130 && p[2] < 100;
    };
    for (uint32_t x : {0u, 100u, 300u}) {
        EXPECT_TRUE(gold(x + 4, 10)) << x;
        EXPECT_TRUE(gold(x + 4, 69)) << x;
    }
    for (uint32_t y : {20u, 40u, 60u})
        EXPECT_TRUE(gold(0, y)) << y;
    EXPECT_EQ(px(4, 4)[3], 0) << "clear round the band";
    EXPECT_GT(px(200, 40)[3], px(500, 40)[3]) << "the band fades out to the right";
    EXPECT_LT(px(508, 40)[3], 64);
}

// The job rows' mastery pips are laid 16 apart: each cell keeps a clear
// margin round its pip, so two in a row read as two, not one grey bar.
TEST(CampSheetPictures, MasteryPipsStandApart)
{
    const image_rgba& a = made("CID_ABI_JOB_A");
    auto alpha = [&](uint32_t x, uint32_t y) { return a.rgba[(size_t(y) * a.w + x) * 4 + 3]; };
    for (uint32_t u : {192u, 216u}) {
        SCOPED_TRACE(u);
        EXPECT_EQ(alpha(u, 72), 0);
        EXPECT_EQ(alpha(u + 15, 72), 0);
        EXPECT_EQ(alpha(u + 8, 64), 0);
        EXPECT_EQ(alpha(u + 8, 72), 255);
    }
}

// A hovered list row (weapons, ship slots, seal slots, job rows) shows:
// the row cursor is a tint that lets the row's words through, not clear.
TEST(CampSheetPictures, TheRowCursorTintsTheHoveredRow)
{
    const image_rgba& hit = made("CID_ABI_MENU_HIT");
    for (uint32_t y : {160u, 175u, 191u})
        for (uint32_t x : {0u, 57u, 113u}) {
            const uint8_t a = hit.rgba[(size_t(y) * hit.w + x) * 4 + 3];
            EXPECT_GT(a, 32) << x << ", " << y;
            EXPECT_LT(a, 160) << x << ", " << y;
        }
}

TEST(CampSheetPictures, TheWeaponsPageSortKeysMatchAndItsMarksAreDrawn)
{
    const image_rgba& sort = made("CID_TEX_SORT_BG");
    std::vector<int> heights;
    for (int key : {1, 3, 5}) {
        // Every key ends in 順: its glyph, the label's last ten inked columns.
        int right = 0;
        for (int x = 0; x < 56; ++x)
            if (ink_in(sort, x, 32 + 20 * key, x + 1, 50 + 20 * key) > 0)
                right = x + 1;
        const auto [top, bottom] = ink_rows(sort, right - 10, 32 + 20 * key, right, 50 + 20 * key);
        heights.push_back(bottom - top);
        EXPECT_EQ(ink_in(sort, 55, 32 + 20 * key, 56, 50 + 20 * key), 0) << key;
    }
    EXPECT_GE(heights[0], 10);
    EXPECT_EQ(heights[0], heights[1]);
    EXPECT_EQ(heights[1], heights[2]);

    const image_rgba& marks = made("CID_TEX_ITEM_MARK");
    for (int t = 0; t < 20; ++t) {
        const int x = 20 * (t % 8), y = 20 * (t / 8);
        EXPECT_GT(ink_in(marks, x + 2, y + 2, x + 18, y + 18), 10) << "type " << t;
        EXPECT_GT(ink_in(marks, x + 2, y + 102, x + 18, y + 118), 10) << "icon " << t;
    }
    for (int m = 0; m < 4; ++m)
        EXPECT_GT(ink_in(marks, 160 + 16 * m, 200, 176 + 16 * m, 216), 5) << "arrow " << m + 1;
    const image_rgba shown = demo_present_picture("CID_TEX_ITEM_MARK");
    EXPECT_EQ(shown.w, marks.w);
    EXPECT_EQ(shown.rgba, marks.rgba);
}
