// The demo data set holds every picture and voice the match presentations
// ask for: the 145 effect textures, the call cut-ins, the result window and
// reward sheets, the bond portraits of the demo cast and the 4 x 90 table
// voices.
#include "tools/lib/present_pictures.h"

#include "app/sys_file.h"
#include "flow/content.h"
#include "flow/demo_match.h"
#include "match/team_rec.h"
#include "table/dam_mng.h"
#include "table/present.h"
#include "flow/para2.h"
#include "table/serifu.h"
#include "tools/lib/demo_canvas.h"
#include "tools/lib/pic_manifest.h"
#include "tools/lib/demo_skills.h"
#include "tools/lib/filectrl_writer.h"
#include "tools/lib/table_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

std::set<std::string> picture_set()
{
    std::set<std::string> have;
    for (const std::string& l : demo_table_labels())
        have.insert(l);
    for (const std::string& l : demo_present_labels())
        EXPECT_TRUE(have.insert(l).second) << l << " twice";
    return have;
}

TEST(PresentPictures, EveryLabelThePresentationsAskForIsInTheSet)
{
    const std::set<std::string> have = picture_set();
    std::vector<std::string> asked;
    for (int i = 0; i < EFF_TEX_MAX; ++i)
        asked.push_back(eff_tex_label(i));
    for (int i = 1; i <= 6; ++i)
        asked.push_back("CID_EFF_CALL_" + std::to_string(i));
    for (const char* l : {"CID_MA_YAKU_WIN", "CID_MA_YAKU_NAME", "CID_MA_YAKU_TEN", "CID_MA_YAKU_PT_BG",
                          "CID_MA_YAKU_PT_KAZ", "CID_MA_RESULT_BG", "CID_TEX_ITEM_MARK"})
        asked.push_back(l);
    int ids[4];
    for (int t = 0; t < 2; ++t) {
        const int n = demo_team_cast(MJ_LAYOUT_TWO, t, ids);
        for (int k = 0; k < n; ++k)
            asked.push_back(std::string("CID_CHR_KZN_MJ_") + chr_code_get(ids[k]));
    }
    for (const std::string& l : asked)
        EXPECT_TRUE(have.count(l)) << l;
}

TEST(PresentPictures, EveryTableVoiceOfEverySetIsInTheSet)
{
    std::vector<arc_item> voices;
    demo_present_voices(voices);
    std::set<std::string> have;
    std::set<size_t> lengths;
    for (const arc_item& v : voices) {
        have.insert(v.label);
        lengths.insert(v.data.size());
    }
    EXPECT_GT(lengths.size(), 10u);
    for (uint32_t choice = 0; choice < 4; ++choice)
        for (int no = 0; no < 90; ++no) {
            char label[40];
            mj_voice_label(label, int(sizeof label), choice, no);
            EXPECT_TRUE(have.count(label)) << label;
        }
}

// Every demo skill row carries a sound the set holds and a speech line
// 1..3, so skill lines at the table speak and sound.
TEST(PresentPictures, EveryDemoSkillSoundsAndSpeaks)
{
    std::vector<arc_item> sounds;
    demo_skill_sound_items(sounds);
    std::set<std::string> have;
    for (const arc_item& s : sounds)
        EXPECT_TRUE(have.insert(s.label).second) << s.label << " twice";
    const bytes_t image = demo_para2_image();
    std::string error;
    ASSERT_TRUE(para2_load_buffer(image.data(), image.size(), error)) << error;
    for (const demo_skill_info& k : demo_skill_list()) {
        SCOPED_TRACE(k.id);
        const para2_waza& row = para2_waza_get(k.id);
        char label[32];
        serifu_se_label(label, int(sizeof label), row.mst_w[0]);
        EXPECT_TRUE(have.count(label)) << label;
        EXPECT_GE(row.mst_w[1], 1);
        EXPECT_LE(row.mst_w[1], 3);
    }
}

TEST(PresentPictures, SheetsHaveTheSizesTheDrawersCutFrom)
{
    struct tcase {
        const char* label;
        int min_w, min_h;
    };
    const tcase cases[] = {
        {"CID_MA_YAKU_WIN", 640, 320},   {"CID_MA_YAKU_NAME", 420, 19 * 24}, {"CID_MA_YAKU_TEN", 240, 25 * 24},
        {"CID_MA_RESULT_BG", 640, 404},  {"CID_EFF_TOKUGI_0", 256, 256},     {"CID_BTL_STAT_EFF_MIZU", 120, 112},
    };
    for (const tcase& c : cases) {
        const image_rgba img = demo_present_picture(c.label);
        EXPECT_GE(int(img.w), c.min_w) << c.label;
        EXPECT_GE(int(img.h), c.min_h) << c.label;
    }
    const image_rgba sheet = demo_damege_sheet();
    EXPECT_GE(int(sheet.w), 416);  // status names up to 224 + 2 x 96
    EXPECT_GE(int(sheet.h), 486);
}

// The labelled status popups (a turn's poison, burn or curse, bad; its
// regeneration, good) show a number of points, the digits from column 192
// or 208 of the popup sheet and a unit glyph from (column - 1, 384) after
// them: both colours' units are the same glyph, and it is none of the signs
// the sheet holds for its other popups (a × read as a multiplier). The
// popups stand over the team's points: their grounds (112 x 46 at (0, 352)
// and (0, 416)) hide what lies under them.
TEST(PresentPictures, TheStatusPopupsNumbersEndInAUnitOverAGroundThatHidesThePoints)
{
    const image_rgba sheet = demo_damege_sheet();
    auto cell = [&](int x, int y) {
        std::vector<uint8_t> ink;
        for (int r = y; r < y + 20; ++r)
            for (int c = x; c < x + 14; ++c)
                ink.push_back(sheet.rgba[(size_t(r) * sheet.w + c) * 4 + 3] > 128);
        return ink;
    };
    auto inked = [](const std::vector<uint8_t>& v) { return std::count(v.begin(), v.end(), 1); };
    const auto good = cell(191, 384), bad = cell(207, 384);
    EXPECT_GT(inked(good), 20) << "no unit after the good popups' numbers";
    EXPECT_EQ(good, bad) << "good and bad popups end in different units";
    for (const auto& [x, y] : {std::pair{128, 320}, std::pair{128, 352}, std::pair{128, 384}})
        EXPECT_NE(bad, cell(x, y)) << "the unit is the sign at (" << x << ", " << y << ")";
    for (int top : {352, 416})
        for (int y = top + 2; y < top + 44; y += 3)
            for (int x = 2; x < 110; x += 3)
                ASSERT_GE(sheet.rgba[(size_t(y) * sheet.w + x) * 4 + 3], 0xf0) << "the ground at (" << x << ", " << y
                                                                               << ") lets the points show through";
}

// The win's reward panels cut their unit from CID_MA_RESULT_BG (56 x 30 at
// (256, 128) and (256, 160)): each reads the currency's name as the menus
// give it, written whole in its cell.
TEST(PresentPictures, TheRewardUnitsNameTheCurrenciesAsTheMenusDo)
{
    const image_rgba sheet = demo_present_picture("CID_MA_RESULT_BG");
    const struct {
        int y;
        const char* unit;
    } cases[] = {{128, "QP"}, {160, PIC_EMBER_WORD}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        demo_canvas want(int(sheet.w), int(sheet.h));
        want.fill(0, 0, int(sheet.w), int(sheet.h), 0x00000000u);
        want.text_in(c.unit, 256, c.y, 56, 30, 0xffffffffu);
        const image_rgba w = want.rgba();
        int ink = 0, differ = 0;
        for (int y = c.y; y < c.y + 30; ++y)
            for (int x = 256; x < 312; ++x) {
                const size_t at = (size_t(y) * sheet.w + x) * 4;
                const bool wanted = w.rgba[at + 3] == 255, shown = sheet.rgba[at + 3] == 255;
                ink += wanted;
                differ += wanted != shown;
            }
        EXPECT_GT(ink, 30);
        EXPECT_EQ(differ, 0);
    }
}

}  // namespace
