// The demo set's menu pictures read as the game's own: no placeholder words,
// lit forms that let the plate under them read, stand pictures as wide as
// the rows read them, every page the staff rolls show, a name and pictures
// for every character a player can meet, members laid close that keep to
// their step, and places that say which.
#include "app/end_roll.h"
#include "app/tga_text.h"
#include "cp932.h"
#include "test_paths.h"
#include "flow/content.h"
#include "flow/para2.h"
#include "flow/waza_text.h"
#include "flow/roster.h"
#include "flow/saveload.h"
#include "menus/cg_gallery.h"
#include "menus/detail_win.h"
#include "menus/guide.h"
#include "menus/sp_scene.h"
#include "menus/wars_prep.h"
#include "tools/lib/demo_art.h"
#include "tools/lib/demo_chr.h"
#include "tools/lib/demodata.h"
#include "tools/lib/demo_flow.h"
#include "tools/lib/demo_skills.h"
#include "tools/lib/demo_story.h"
#include "tools/lib/image_io.h"
#include "tools/lib/pic_manifest.h"
#include "tools/lib/present_pictures.h"
#include "tools/lib/selwin_pictures.h"
#include "tools/lib/table_pictures.h"
#include "tools/lib/tool_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A run of three or more Latin letters (a label or an English caption): the
// texts a player reads are Japanese; the few Latin units are two letters.
bool reads_as_placeholder(const std::string& text)
{
    int run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {  // a double-byte character: skip its second byte
            run = 0;
            ++i;
            continue;
        }
        run = std::isalpha(c) ? run + 1 : 0;
        if (run >= 3)
            return true;
    }
    return false;
}

uint8_t alpha_at(const image_rgba& image, uint32_t x, uint32_t y)
{
    return image.rgba[(size_t(y) * image.w + x) * 4 + 3];
}

// The relative luminance of a colour, and the contrast of two of them (the
// text colour against its ground reads at 4.5 to 1 or more).
double luminance(double r, double g, double b)
{
    auto lin = [](double c) {
        c /= 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

}  // namespace

namespace {

using set_words = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Every picture the demo set holds, drawn with the text watcher on: the
// words each one writes, by label (a batch builder's words under its name).
set_words draw_demo_set_words()
{
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    std::vector<std::string> said;
    tga_text_watch([](const char* text, void* user) { static_cast<std::vector<std::string>*>(user)->push_back(text); },
                   &said);
    const auto file = [&](const std::string& label) {
        if (!said.empty())
            out.push_back({label, std::move(said)});
        said.clear();
    };
    std::vector<demo_picture> loose = demo_pictures();
    for (const demo_picture& p : demo_flow_pictures())
        loose.push_back(p);
    for (const demo_picture& p : loose) {
        if (pic_find(p.label))
            continue;  // the manifest draws it
        demo_picture_image(p.label, p.w, p.h);
        file(p.label);
    }
    for (const pic_entry& e : pic_manifest()) {
        pic_make(e);
        file(e.label);
    }
    for (const std::string& label : demo_table_labels()) {
        demo_table_picture(label);
        file(label);
    }
    std::vector<arc_item> items, se, voices;
    std::string error;
    EXPECT_TRUE(demo_selwin_items(items, error)) << error;
    file("the selection windows' pictures");
    EXPECT_TRUE(demo_present_items(items, error)) << error;
    file("the presentations' pictures");
    EXPECT_TRUE(demo_story_items(TAV_SOURCE_DIR, items, se, voices, error)) << error;
    file("the story's pictures");
    tga_text_watch(nullptr, nullptr);
    return out;
}

// The same, drawn once for the tests that read it (drawing the whole set
// takes most of a minute).
const set_words& demo_set_words()
{
    static const set_words words = draw_demo_set_words();
    return words;
}

}  // namespace

TEST(DemoPictures, NoPictureSaysAPlaceholderInLatinLetters)
{
    for (const pic_entry& e : pic_manifest()) {
        for (const std::string& t : e.texts)
            EXPECT_FALSE(reads_as_placeholder(t)) << e.label << " says \"" << t << "\"";
        for (const pic_mark& m : e.marks)
            EXPECT_FALSE(reads_as_placeholder(m.text)) << e.label << " says \"" << m.text << "\"";
    }
    // what every picture of the set writes, whichever builder draws it
    const set_words& words = demo_set_words();
    EXPECT_GT(words.size(), 100u) << "the watcher saw the builders' words";
    for (const auto& [label, texts] : words)
        for (const std::string& t : texts)
            if (!(label == "CID_LOGO" && t == "TAV")) {  // the game's own name on its logo
                EXPECT_FALSE(reads_as_placeholder(t)) << label << " says \"" << t << "\"";
            }
}

namespace {

// A Shift-JIS text with a mark after each character (a lead byte takes the
// next one), so that a word is found only where its characters stand.
std::string by_chars(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        out += text[i];
        if (((b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc)) && i + 1 < text.size())
            out += text[++i];
        out += '\x01';
    }
    return out;
}

// The word of a text of ours that the screens no longer use for its thing,
// or empty: a skill is スキル (勇気技 is the team skill's own name and stays),
// the one-shot riichi line reads リーチ１発, the ranks are ＥＡＳＹ to ＥＸＰＥＲＴ
// (the screens' ランク is the kind, not a number), a skill's interval is
// 使用間隔.
std::string retired_word(const std::string& text)
{
    const std::string t = by_chars(text);
    const std::string keep = by_chars("勇気技");
    const std::string skill = by_chars("技");
    for (size_t at = t.find(skill); at != std::string::npos; at = t.find(skill, at + 1))
        if (at + skill.size() < keep.size() || t.compare(at + skill.size() - keep.size(), keep.size(), keep) != 0)
            return "技";
    for (const char* w : {"リーチ1発", "ランク1", "ランク2", "ランク3", "ランク4", "ランク5", "ランク１", "ランク２",
                          "ランク３", "ランク４", "ランク５"})
        if (t.find(by_chars(w)) != std::string::npos)
            return w;
    if (text == "チャージ")
        return text;
    return "";
}

}  // namespace

// One word for one thing in everything the demo set says: its pictures,
// its story, guide and help pages, its skills' names and texts.
TEST(DemoPictures, NoDemoTextUsesARetiredWord)
{
    ASSERT_EQ(retired_word("技の結果"), "技");
    ASSERT_EQ(retired_word("勇気技はチームのスキル"), "");
    ASSERT_EQ(retired_word("ランク２"), "ランク２");
    for (const auto& [label, texts] : demo_set_words())
        for (const std::string& t : texts)
            EXPECT_EQ(retired_word(t), "") << label << " says \"" << t << "\"";

    std::string story;
    for (const char* f : {"mes_00.txt", "mes_01.txt"}) {
        bytes_t data;
        ASSERT_TRUE(tool_read_file(std::string(TAV_SOURCE_DIR) + "/tools/story/" + f, data)) << f;
        story.append(data.begin(), data.end());
    }
    story += demo_talk_greetings({});
    size_t line_no = 0;
    for (size_t at = 0; at < story.size(); ++line_no) {
        const size_t end = std::min(story.find('\n', at), story.size());
        const std::string line = utf8_to_cp932(story.substr(at, end - at));
        EXPECT_EQ(retired_word(line), "") << "story line " << line_no << ": " << story.substr(at, end - at);
        at = end + 1;
    }

    const bytes_t image = demo_para2_image();
    std::string error;
    ASSERT_TRUE(para2_load_buffer(image.data(), image.size(), error)) << error;
    for (const demo_skill_info& k : demo_skill_list()) {
        EXPECT_EQ(retired_word(para2_waza_get(k.id).name), "") << k.id;
        for (int lv = 0; lv < PARA2_LEVELS; ++lv) {
            EXPECT_EQ(retired_word(waza_setu_text(k.id, lv)), "") << k.id << " level " << lv;
            EXPECT_EQ(retired_word(waza_landed_text(k.id, lv)), "") << k.id << " level " << lv;
        }
    }
    para2_unload();
}

// The lit forms laid over a row whose name and text lie under them: a rim
// the eye finds and a see-through middle, so the hovered row still reads.
TEST(DemoPictures, LitFormsOverTextLeaveTheTextReadable)
{
    for (const char* label : {"CID_CHRSEL_ST_ITA_ACT", "CID_CHRSEL_ST_ITA_ACT_W", "CID_WARS_CLR_ITA_ACT",
                              "CID_CHRSEL_WARS_ITA_ACT", "CID_WARS_CHR_ACT", "CID_WARS_CHR_ACT_W", "CID_CV_CHR_ACT",
                              "CID_CGMODE_SEL", "CID_RANK_ITA_ACT", "CID_BTN_ACT",
                              "CID_PARTY_WAKU_ACT"}) {
        const pic_entry* e = pic_find(label);
        ASSERT_NE(e, nullptr) << label;
        const image_rgba image = pic_make(*e);
        EXPECT_LT(alpha_at(image, image.w / 2, image.h / 2), 128) << label << ": the middle hides the row";
        EXPECT_EQ(alpha_at(image, image.w / 2, 1), 255) << label << ": no rim along the top";
        EXPECT_GT(alpha_at(image, image.w / 2, image.h / 2), 0) << label << ": the middle is no hit area";
    }
}

// A stand picture is read up to 1000 wide. The opponent board stands it
// at x 110 beside board A and at x -110 beside board B (at x 745), with the
// hovered opponent's card over its feet: the figure stands whole between
// the two boards and its name clear of the card. The wars stand it at x 92
// with their grid to x 386: no name under the grid. The news stands it at
// (0, 0) under its 640 x 256 window, whichever of its four places the
// message takes: the name reads above all of them.
TEST(DemoPictures, StandPicturesHoldOneFigureAcrossTheWidthTheRowsRead)
{
    // The news window's top-left corner by layout (one line, low, two
    // lines, three lines).
    const int news_at[][2] = {{320, 232}, {320, 432}, {320, 225}, {320, 464}};
    const pic_entry* board = pic_find("CID_CHRSEL_BG_CV_ITA");
    ASSERT_NE(board, nullptr);
    const int board_a_end = int(board->w), board_b_x = 745;
    int stands = 0;
    for (const pic_entry& e : pic_manifest()) {
        if (e.label.rfind("CID_CHR_STAND_", 0) != 0 || e.label.rfind("CID_CHR_STAND_C_", 0) == 0)
            continue;
        ++stands;
        ASSERT_GE(e.w, 1000u) << e.label;
        const int id = pic_chr_id(e.label);
        const image_rgba image = pic_make(e);
        uint32_t figure = 0, under_a = 0, under_b = 0, name_left = 0, name_right = 0, name_carded = 0,
                 name_under_news = 0;
        for (uint32_t y = 0; y < image.h; ++y)
            for (uint32_t x = 0; x < image.w; ++x) {
                if (alpha_at(image, x, y) == 0)
                    continue;
                ++figure;
                under_a += int(x) + 110 < board_a_end;
                under_b += int(x) - 110 >= board_b_x || x >= 1000;
                const uint8_t* p = &image.rgba[(size_t(y) * image.w + x) * 4];
                if (p[3] == 255 && p[0] > 240 && p[1] > 240 && p[2] > 240) {
                    (x + 92 < 386 ? name_left : name_right) += 1;
                    for (const int shift : {110, -110}) {
                        const int card = para_view_x(shift > 0 ? 1 : 180), sx = int(x) + shift;
                        name_carded += sx >= card && sx < card + 426 && y >= 497 && y < 611;
                    }
                    for (const auto& w : news_at)
                        name_under_news += int(x) >= w[0] && int(x) < w[0] + 640 && int(y) >= w[1] && int(y) < w[1] + 256;
                }
            }
        EXPECT_GT(figure, 0u) << e.label;
        EXPECT_GT(id, 0) << e.label;
        EXPECT_EQ(under_a, 0u) << e.label << ": the figure stands under board A";
        EXPECT_EQ(under_b, 0u) << e.label << ": the figure stands under board B or past the rows";
        EXPECT_EQ(name_carded, 0u) << e.label << ": the name lies under the opponent's card";
        EXPECT_EQ(name_left, 0u) << e.label << ": the name lies under the lists";
        EXPECT_EQ(name_under_news, 0u) << e.label << ": the name lies under a news window";
        EXPECT_GT(name_right, 50u) << e.label << ": no name";
    }
    EXPECT_GE(stands, 9);
}

// The special list stands the hovered unit's members side by side, each a
// stand picture at the scene's own place and priority, with the unit's card
// over their feet: every member's name reads, clear of the card, of the
// screen's edges and of the members drawn over it. (Unit 91 stands its
// third member where its first stands, wholly behind it: that member is
// left out.)
TEST(DemoPictures, TheSpecialListShowsEveryMembersName)
{
    std::vector<int> units;
    for (int unit = 80; unit <= 164; unit = unit == 107 ? 160 : unit + 1)
        units.push_back(unit);
    std::vector<std::pair<int, image_rgba>> made;
    const auto stand_of = [&](int chr) -> const image_rgba& {
        for (const auto& m : made)
            if (m.first == chr)
                return m.second;
        const pic_entry* e = pic_find(std::string("CID_CHR_STAND_") + chr_code_get(chr));
        made.emplace_back(chr, e ? pic_make(*e) : image_rgba{});
        return made.back().second;
    };
    for (int unit : units) {
        SCOPED_TRACE("unit " + std::to_string(unit));
        int ids[4];
        const int n = sp_stand_ids(unit, ids);
        ASSERT_GT(n, 0);
        int xs[4], prios[4];
        for (int k = 0; k < n; ++k)
            sp_stand_place(unit, n, k, xs[k], prios[k]);
        const int card = para_view_x(unit);
        for (int k = 0; k < n; ++k) {
            bool hidden_whole = false;
            for (int j = 0; j < n; ++j)
                hidden_whole |= j != k && xs[j] == xs[k] && prios[j] > prios[k];
            if (hidden_whole)
                continue;
            const image_rgba& me = stand_of(ids[k]);
            ASSERT_GT(me.w, 0u) << "no stand picture of " << ids[k];
            uint32_t ink = 0, covered = 0;
            for (uint32_t y = 0; y < me.h; ++y)
                for (uint32_t x = 0; x < me.w && x < 1000; ++x) {
                    const uint8_t* p = &me.rgba[(size_t(y) * me.w + x) * 4];
                    if (!(p[3] == 255 && p[0] > 240 && p[1] > 240 && p[2] > 240))
                        continue;
                    ++ink;
                    const int sx = xs[k] + int(x);
                    bool over = sx < 0 || sx >= 1280 || (sx >= card && sx < card + 426 && y >= 497 && y < 611);
                    for (int j = 0; j < n && !over; ++j) {
                        if (j == k || prios[j] <= prios[k])
                            continue;
                        const image_rgba& other = stand_of(ids[j]);
                        const int ox = sx - xs[j];
                        over = ox >= 0 && ox < int(other.w) && ox < 1000 && alpha_at(other, uint32_t(ox), y) != 0;
                    }
                    covered += over;
                }
            EXPECT_GT(ink, 50u) << "member " << ids[k] << " has no name";
            EXPECT_LE(covered * 50, ink) << "member " << ids[k] << "'s name is covered: " << covered << " of " << ink;
        }
    }
}

// Every page the two staff rolls show is in the set.
TEST(DemoPictures, TheStaffRollsFindEveryPageTheyShow)
{
    std::vector<std::string> held;
    for (const demo_picture& p : demo_pictures())
        held.push_back(p.label);
    for (int roll : {1, 2}) {
        int count = 0;
        const end_roll_row* rows = end_roll_script(roll, &count);
        ASSERT_GT(count, 0);
        for (int i = 0; i < count; ++i)
            if (rows[i].picture) {
                EXPECT_TRUE(pic_find(rows[i].picture) ||
                            std::find(held.begin(), held.end(), rows[i].picture) != held.end())
                    << "roll " << roll << " row " << i << " shows " << rows[i].picture;
            }
    }
}

// The four-seat pick slots: each seat's cell says whose seat it is in its
// corner and leaves the picked face under it to be seen; the face leaves
// its name to the slot's name plate.
TEST(DemoPictures, FourSeatPickSlotsSayWhoseSeatEachIs)
{
    const pic_entry* upper = pic_find("CID_CHRSELV4_CHR_BG_UE");
    const pic_entry* lower = pic_find("CID_CHRSELV4_CHR_BG_SITA");
    ASSERT_TRUE(upper && lower);
    const image_rgba over = pic_make(*upper), under = pic_make(*lower);
    for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t y = 136 * k;
        EXPECT_EQ(alpha_at(over, 144, y + 66), 0) << "seat " << k << ": the face is covered";
        EXPECT_EQ(alpha_at(under, 144, y + 66), 255) << "seat " << k << ": no ground";
        uint32_t tag = 0;
        for (const pic_mark& m : upper->marks)
            tag += m.y >= y && m.y + m.h <= y + 132 && !m.text.empty();
        EXPECT_EQ(tag, 1u) << "seat " << k << " has no tag of its own";
    }
    const pic_entry* face = pic_find("CID_CHR_V4_SEL_FACE_" + std::string(chr_code_get(DEMO_PARTNER)));
    ASSERT_NE(face, nullptr);
    const image_rgba pick = pic_make(*face);
    // Where the name plate (116 x 20 at 152, 102) lies, the face shows its
    // figure, not a name of its own on a dark band.
    EXPECT_EQ(alpha_at(pick, 190, 110), 255);
}

// The wars grid: the clear marks (a hollow and a full star) lie on each
// member's cell from 50 rows down; the member's figure and name keep above
// them, and the two marks are told apart.
TEST(DemoPictures, WarsGridMarksReadOverTheMembers)
{
    const pic_entry* sheet = pic_find("CID_SD_CHR_WARS");
    const pic_entry* stars = pic_find("CID_WARS_CHR_HOSI");
    ASSERT_TRUE(sheet && stars);
    const image_rgba members = pic_make(*sheet);
    for (int id : demo_picture_cast()) {
        if (id >= 40)
            continue;
        const uint32_t u = uint32_t(id - 1) % 8 * 80, v = uint32_t(id - 1) / 8 * 80;
        uint32_t above = 0, under = 0;
        for (uint32_t y = 0; y < 80; ++y)
            for (uint32_t x = 0; x < 80; ++x)
                (y < 50 ? above : under) += alpha_at(members, u + x, v + y) != 0;
        EXPECT_GT(above, 0u) << "character " << id << " has no figure";
        EXPECT_EQ(under, 0u) << "character " << id << " lies under its clear marks";
    }
    const image_rgba marks = pic_make(*stars);
    uint32_t hollow = 0, full = 0;
    for (uint32_t y = 0; y < 20; ++y)
        for (uint32_t x = 0; x < 20; ++x) {
            hollow += alpha_at(marks, x, y) != 0;
            full += alpha_at(marks, x, 48 + y) != 0;
        }
    EXPECT_GT(hollow, 0u);
    EXPECT_GT(full, hollow) << "the cleared mark does not stand out";
}

// The member sheets whose members a screen lays closer than a cell apart
// (the party band 52 dots, the save rows 110): each figure and its name
// keep to that step in the middle of the cell, so no member covers the
// name of the one beside it.
TEST(DemoPictures, MembersLaidCloseKeepToTheStepTheyAreLaidAt)
{
    const struct {
        const char* label;
        uint32_t cell, step;
    } sheets[] = {{"CID_SD_CHR_PARTY", 100, 52}, {"CID_SD_CHR_SAVE", 180, 110}};
    for (const auto& s : sheets) {
        const pic_entry* e = pic_find(s.label);
        ASSERT_NE(e, nullptr) << s.label;
        const image_rgba image = pic_make(*e);
        for (int id : demo_picture_cast()) {
            if (id >= 40)
                continue;
            const uint32_t u = uint32_t(id - 1) % 8 * s.cell, v = uint32_t(id - 1) / 8 * s.cell;
            uint32_t left = s.cell, right = 0;
            for (uint32_t y = 0; y < s.cell; ++y)
                for (uint32_t x = 0; x < s.cell; ++x)
                    if (alpha_at(image, u + x, v + y) != 0) {
                        left = std::min(left, x);
                        right = std::max(right, x + 1);
                    }
            ASSERT_LT(left, right) << s.label << ": character " << id << " has no figure";
            EXPECT_LE(right - left, s.step) << s.label << ": character " << id << " is wider than its step";
        }
    }
}

// The formation dolls: each member's doll is a figure with its number,
// not a bare digit, and no two dolls look alike.
TEST(DemoPictures, FormationDollsAreFiguresToldApart)
{
    const pic_entry* sheet = pic_find("CID_CHRSEL_JIN_DOLL");
    ASSERT_NE(sheet, nullptr);
    const image_rgba dolls = pic_make(*sheet);
    std::vector<uint32_t> bodies;
    for (uint32_t d = 0; d < 4; ++d) {
        const uint32_t x = 64 * d + 20, y = 36;  // the middle of the body
        EXPECT_EQ(alpha_at(dolls, x, y), 255) << "doll " << d << " has no body";
        bodies.push_back(*reinterpret_cast<const uint32_t*>(&dolls.rgba[(size_t(y) * dolls.w + x) * 4]));
    }
    std::sort(bodies.begin(), bodies.end());
    EXPECT_EQ(std::unique(bodies.begin(), bodies.end()), bodies.end()) << "two dolls share a colour";
}

// The ship page writes a price's digits and its currency mark across the
// price plate (0, 32, 114 x 24): the plate carries no word under them.
TEST(DemoPictures, ThePricePlateLeavesRoomForThePrice)
{
    const pic_entry* kaz = pic_find("CID_FUNE_ITA_KAZ");
    ASSERT_NE(kaz, nullptr);
    for (const pic_mark& m : kaz->marks)
        if (m.x < 114 && m.x + m.w > 0 && m.y < 32 + 24 && m.y + m.h > 32) {
            EXPECT_TRUE(m.text.empty()) << "\"" << m.text << "\" lies under the price";
        }
}

// Sheets whose cells a screen reads by a place or a difficulty name it
// (where the placeholder showed the cell's number, 0 for the first).
TEST(DemoPictures, CellsReadByPlaceOrDifficultyNameIt)
{
    const struct {
        const char* label;
        std::vector<std::string> texts;
    } sheets[] = {{"CID_MA_P4_RANK", {"１位", "２位", "３位", "４位"}},
                  {"CID_CHRSEL_STAT_HIS_NAME2",
                   {"ＥＡＳＹで勝った相手", "ＮＯＲＭＡＬで勝った相手", "ＨＡＲＤで勝った相手",
                    "ＥＸＰＥＲＴで勝った相手"}}};
    for (const auto& s : sheets) {
        const pic_entry* e = pic_find(s.label);
        ASSERT_NE(e, nullptr) << s.label;
        EXPECT_EQ(e->texts, s.texts) << s.label;
    }
    // The rank screen names each row's difficulty as the history does,
    // in its small label (0, 528 + 40 r) and its large one (680, 128 r).
    const pic_entry* rank = pic_find("CID_CHRSEL_RANK_MODE");
    ASSERT_NE(rank, nullptr);
    const char* const difficulty[4] = {"ＥＡＳＹ", "ＮＯＲＭＡＬ", "ＨＡＲＤ", "ＥＸＰＥＲＴ"};
    for (uint32_t r = 0; r < 4; ++r) {
        int named = 0;
        for (const pic_mark& m : rank->marks)
            named += m.text == difficulty[r] && ((m.x == 0 && m.y == 528 + 40 * r) || (m.x == 680 && m.y / 128 == r));
        EXPECT_EQ(named, 2) << difficulty[r];
    }
}

// The gallery's buttons and thumbnails: every one a page shows says what it
// does or whose picture it opens.
TEST(DemoPictures, EveryGalleryButtonAndThumbnailSaysWhatItIs)
{
    cgmode_list_set();
    ASSERT_NE(cg_case, nullptr);
    std::vector<std::string> labels = {"CID_CGMODE_OFF"};
    for (int p = 0; p < cg_case->pages; ++p)
        for (int i = cg_case->page[p].first; i < cg_case->page[p].first + cg_case->page[p].count; ++i)
            labels.push_back(cg_case->entry[i].thumb);
    EXPECT_GT(labels.size(), 10u);
    for (const std::string& label : labels) {
        const pic_entry* e = pic_find(label);
        ASSERT_NE(e, nullptr) << label;
        EXPECT_TRUE(!e->texts.empty() && !e->texts[0].empty()) << label << " says nothing";
    }
}

// Every character a player of the demo can meet: the cast of set A (the
// story's opponents and companions, and the wars, which draw opponents from
// all of it, 36 with them), the hero, and the members of the special-match
// units set A offers (the two lists and the third list's first five, where
// guests of the other cast stand). Each has a name of its own (no numbered
// placeholder), a colour of its own, a title, its pictures in every family
// the screens and the table read by code name, and its row of the table's
// name sheet and card of the charge log where the table reads them.
TEST(DemoPictures, EveryCharacterAPlayerCanMeetHasANameAndPictures)
{
    std::set<int> met = {39, 40};
    for (const int* id = cast_a_list; *id >= 0; ++id)
        met.insert(*id);
    for (int unit = 80; unit <= 164; unit = unit == 107 ? 160 : unit + 1)
        if (const int* members = sp_member_get(unit))
            for (int k = 0; k < 4; ++k)
                if (members[k] > 0)
                    met.insert(members[k]);
    EXPECT_TRUE(met.count(197)) << "unit 161 brings 197";
    for (int s = 0; s < 7; ++s) {
        const int* ids = nullptr;
        const int n = wars_stage_grp(0, s, &ids);
        met.insert(ids, ids + n);
    }
    for (int rank : {0, 3}) {
        const int* ids = nullptr;
        const int n = wars_last_pool(0, rank, &ids);
        met.insert(ids, ids + n);
    }
    EXPECT_TRUE(met.count(36)) << "the wars' last pool holds 36";
    const std::vector<int>& cast = demo_picture_cast();
    const std::vector<std::string> table = demo_table_labels(), present = demo_present_labels();
    const image_rgba plates = demo_table_picture("CID_MA_CHR_NAME"), cards = demo_table_picture("CID_CARD_SD_B");
    const image_rgba move_faces = demo_selwin_picture("CID_CARD_SD_A");
    // Opaque and white (a name's ink) texels of a box of a sheet.
    const auto ink = [](const image_rgba& sheet, uint32_t x0, uint32_t y0, uint32_t w, uint32_t h) {
        std::pair<uint32_t, uint32_t> n{0, 0};
        for (uint32_t y = y0; y < y0 + h && y < sheet.h; ++y)
            for (uint32_t x = x0; x < x0 + w && x < sheet.w; ++x) {
                const uint8_t* p = &sheet.rgba[(size_t(y) * sheet.w + x) * 4];
                n.first += p[3] == 255;
                n.second += p[3] == 255 && p[0] > 200 && p[1] > 200 && p[2] > 200;
            }
        return n;
    };
    std::set<std::string> names;
    std::set<uint32_t> colours;
    for (int id : met) {
        SCOPED_TRACE("character " + std::to_string(id));
        const std::string name = chr_name_tbl[id];
        EXPECT_FALSE(name.empty());
        EXPECT_NE(name.rfind("キャラ", 0), 0u) << "a numbered placeholder";
        EXPECT_NE(name.rfind("ユニット", 0), 0u) << "a numbered placeholder";
        if (id != 39 && id != 40) {
            EXPECT_TRUE(names.insert(name).second) << "a name two characters share";
        }
        EXPECT_TRUE(colours.insert(pic_chr_colour(id)).second) << "a colour two characters share";
        EXPECT_NE(pic_chr_title(id), nullptr);
        EXPECT_NE(std::find(cast.begin(), cast.end(), id), cast.end()) << "not in the demo's picture cast";
        const std::string code = chr_code_get(id);
        for (const char* family : {"CID_CHR_STAND_", "CID_CHR_STAND_C_", "CID_CHR_S_SD_00_", "CID_CHR_FACE32_",
                                   "CID_CHR_FACE40_", "CID_CHR_FACE46_", "CID_CHR_FACE58_", "CID_CHR_PARTY_",
                                   "CID_CHR_INFO_"}) {
            const pic_entry* e = pic_find(family + code);
            ASSERT_NE(e, nullptr) << family << code;
            const image_rgba image = pic_make(*e);
            uint32_t seen = 0;
            for (uint32_t y = 0; y < image.h; ++y)
                for (uint32_t x = 0; x < image.w; ++x)
                    seen += alpha_at(image, x, y) != 0;
            EXPECT_GT(seen, 0u) << family << code << " is blank";
        }
        for (const char* family : {"CID_CHR_STAND_B_", "CID_CHR_STAND_P4_", "CID_CHR_V4_FACE_S_", "CID_CHR_V4_FACE_EX_",
                                   "CID_CHR_BTL_P1_", "CID_CHR_BTL_P2_", "CID_CHR_S_FACE_", "CID_MJ_FACE_"})
            EXPECT_NE(std::find(table.begin(), table.end(), family + code), table.end()) << family << code;
        EXPECT_NE(std::find(present.begin(), present.end(), "CID_CHR_KZN_MJ_" + code), present.end());
        // The seat's name plate (160 x 20, a row of 20) and the score
        // panel's name (168 x 23 at x 256, a row of 24); the other cast's
        // from x 512, row id - 180. The charge log's card: 41 x 61 at (61
        // col + 10, 61 row), eight a row, the other cast from row 5.
        const bool other = id >= 128;
        const uint32_t side = other ? 512 : 0, row = uint32_t(other ? id - 180 : id);
        for (const auto& [x, y, w, h] : {std::array<uint32_t, 4>{side, 20 * row, 160, 20},
                                         std::array<uint32_t, 4>{side + 256, 24 * row, 168, 23}}) {
            const auto [opaque, white] = ink(plates, x, y, w, h);
            EXPECT_EQ(opaque, w * h) << "the table's name sheet at (" << x << ", " << y << ") is not a plate";
            EXPECT_GT(white, 20u) << "the table's name sheet at (" << x << ", " << y << ") says nothing";
        }
        if (id != 39 && id != 40) {
            const uint32_t n = uint32_t(other ? id - 180 : id - 1);
            const uint32_t cx = 61 * (n % 8) + 10, cy = 61 * (n / 8 + (other ? 5 : 0));
            // the card is laid in its character's colour, darkened under the name
            const uint32_t colour = (pic_chr_colour(id) >> 1) & 0x7f7f7fu;
            uint32_t own = 0;
            for (uint32_t y = cy; y < cy + 61 && y < cards.h; ++y)
                for (uint32_t x = cx; x < cx + 41; ++x)
                    own += std::memcmp(&cards.rgba[(size_t(y) * cards.w + x) * 4],
                                       std::array<uint8_t, 4>{uint8_t(colour >> 16), uint8_t(colour >> 8),
                                                              uint8_t(colour), 255}
                                           .data(),
                                       4) == 0;
            EXPECT_GT(own, 200u) << "the charge log's card at (" << cx << ", " << cy << ") is not in its colour";
            // The special-move window's face: 102 x 156 at (156 col + 27,
            // 156 row), eight a row, the other cast from row 5.
            const uint32_t fx = 156 * (n % 8) + 27, fy = 156 * (n / 8 + (other ? 5 : 0));
            EXPECT_GT(ink(move_faces, fx, fy, 102, 156).second, 20u)
                << "the special-move window's face at (" << fx << ", " << fy << ") says no name";
        }
    }
}

// The special-match units a player meets: set A's list once its map is
// cleared (the two halves, and 93, offered after the first thirteen), and
// the third list at expert rank (160..164 with set A alone). Each has a
// name of its own wherever a screen reads one, an icon in its members'
// colours, and its members' stand pictures. The name strips are laid as
// their readers read them: the opponent card of the special matches at row
// id - 80 of its own strip (id - 160 of the third list's), the information
// panel at (256, 24 (id - 80)), so no unit reads a character's name.
TEST(DemoPictures, EverySpecialMatchUnitHasANameAndPictures)
{
    std::set<int> first_list = {93};
    for (int second : {0, 1}) {
        int ids[64];
        const int n = sp_list_part_a(ids, second);
        first_list.insert(ids, ids + n);
    }
    ASSERT_EQ(first_list.size(), 28u);
    const struct {
        std::set<int> units;
        int first;
        const char *strip, *icons;
        bool panel;  // the information panel names it
    } lists[] = {{first_list, 80, "CID_CHRSEL_VIEW_PARA_NAME_SP", "CID_SP_ICON", true},
                 {{160, 161, 162, 163, 164}, 160, "CID_CHRSEL_VIEW_PARA_NAME_UP", "CID_SP_ICON_V3", false}};
    std::set<std::string> names;
    for (int id = 1; id <= 40; ++id)
        names.insert(chr_name_tbl[id]);
    // The name in the box (x, y, w, h) of a sheet: its one mark there.
    const auto name_at = [](const char* label, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
        const pic_entry* e = pic_find(label);
        std::vector<std::string> found;
        for (const pic_mark& m : e ? e->marks : std::vector<pic_mark>{})
            if (!m.text.empty() && m.x < x + w && m.x + m.w > x && m.y < y + h && m.y + m.h > y)
                found.push_back(m.text);
        return found.size() == 1 ? found[0] : std::to_string(found.size()) + " names";
    };
    for (const auto& list : lists) {
        const pic_entry* icons = pic_find(list.icons);
        ASSERT_NE(icons, nullptr) << list.icons;
        const image_rgba sheet = pic_make(*icons);
        const auto colour_count = [&](uint32_t colour, uint32_t x0, uint32_t y0, uint32_t w, uint32_t h) {
            uint32_t own = 0;
            for (uint32_t y = y0; y < y0 + h; ++y)
                for (uint32_t x = x0; x < x0 + w; ++x) {
                    const uint8_t* p = &sheet.rgba[(size_t(y) * sheet.w + x) * 4];
                    own += p[3] == 255 && p[0] == (colour >> 16 & 0xff) && p[1] == (colour >> 8 & 0xff) &&
                           p[2] == (colour & 0xff);
                }
            return own;
        };
        for (int id : list.units) {
            SCOPED_TRACE("unit " + std::to_string(id));
            const std::string name = chr_name_tbl[id];
            EXPECT_FALSE(reads_as_placeholder(name));
            EXPECT_NE(name.rfind("ユニット", 0), 0u) << "a numbered placeholder";
            EXPECT_TRUE(names.insert(name).second) << "a name a character or another unit has";
            const uint32_t n = uint32_t(id - list.first);
            EXPECT_EQ(name_at(list.strip, 0, 25 * n, 320, 25), name) << "the opponent card";
            if (list.panel) {
                EXPECT_EQ(name_at("CID_CHRSEL_VIEW_PARA_NAME", 256, 24 * n, 240, 24), name) << "the information panel";
            }
            EXPECT_EQ(name_at(list.icons, 128 * (n % 3), 40 * (n / 3), 100, 39), name) << "the list's icon";
            const int* members = sp_member_get(id);
            ASSERT_NE(members, nullptr);
            for (int k = 0; k < 4; ++k)
                if (members[k] > 0) {
                    const uint32_t colour = pic_chr_colour(members[k]);
                    EXPECT_GT(colour_count(colour, 128 * (n % 3), 40 * (n / 3), 100, 39), 100u)
                        << "the icon lacks member " << members[k];
                    EXPECT_GT(colour_count(colour, 512 + 40 * (n % 3), 40 * (n / 3), 40, 40), 100u)
                        << "the face lacks member " << members[k];
                    // The small faces of the first six lie on the icons of
                    // the 25th and 28th and those of the 7th to 15th on the
                    // list frame (y 416..460), which keep their place.
                    const int small_y = 344 + 28 * (n / 3);
                    if (n >= 6 && (small_y >= 416 + 45 || small_y + 28 <= 416)) {
                        EXPECT_GT(colour_count(colour, 28 * (n % 3), 344 + 28 * (n / 3), 28, 28), 100u)
                            << "the small face lacks member " << members[k];
                    }
                }
            int stand[4];
            const int shown = sp_stand_ids(id, stand);
            ASSERT_GT(shown, 0);
            for (int k = 0; k < shown; ++k)
                EXPECT_NE(pic_find(std::string("CID_CHR_STAND_") + chr_code_get(stand[k])), nullptr)
                    << "no stand picture of " << stand[k];
        }
        // The list's frame (0, 416, 106 x 45), under the icon: a rim over
        // the small faces that share its place, clear right of them.
        EXPECT_EQ(alpha_at(sheet, 95, 438), 0) << list.icons;
        for (const uint32_t x : {20u, 53u, 100u})
            EXPECT_EQ(alpha_at(sheet, x, 416), 255) << list.icons << ": no rim at x " << x;
    }
}

// Marks a page lays over a face or a member's picture (the selected
// character's rim in the camp lists, the party page's class frames) leave
// the picture under them showing: clear inside, drawn at their edge.
TEST(DemoPictures, MarksOverAFaceOrAMemberLeaveItShowing)
{
    const struct {
        const char* label;
        uint32_t x, y, w, h;  // the region a page draws over the picture
    } marks[] = {
        {"CID_CHR_SITA", 128, 0, 64, 70},           {"CID_CHR_SITA", 128, 72, 55, 59},
        {"CID_CHR_SITA", 192, 72, 60, 70},          {"CID_CHR_WAKU_HENSEI_X", 0, 0, 242, 103},
        {"CID_CHR_WAKU_HENSEI_X", 0, 108, 242, 103}, {"CID_CHR_WAKU_HENSEI_X", 0, 216, 242, 103},
        {"CID_CHR_WAKU_HENSEI_X", 0, 324, 242, 103}, {"CID_CHR_WAKU_HENSEI_X", 256, 0, 200, 103},
        // the abilities page's card frames, drawn with the card's figure in
        // the card's top left 160 x 368 (the ember lines stand right of it,
        // the skill panels below)
        {"CID_CHR_WAKU_TATE_A1", 0, 0, 160, 368},    {"CID_CHR_WAKU_TATE_B1", 0, 0, 160, 368},
        {"CID_CHR_WAKU_TATE_C1", 0, 0, 160, 368},    {"CID_CHR_WAKU_TATE_OFF", 0, 0, 160, 368},
    };
    for (const auto& m : marks) {
        SCOPED_TRACE(std::string(m.label) + " at " + std::to_string(m.x) + ", " + std::to_string(m.y));
        const pic_entry* e = pic_find(m.label);
        ASSERT_NE(e, nullptr);
        const image_rgba image = pic_make(*e);
        uint32_t edge = 0, inside = 0;
        for (uint32_t y = m.y; y < m.y + m.h; ++y)
            for (uint32_t x = m.x; x < m.x + m.w; ++x) {
                const bool at_edge = x < m.x + 3 || y < m.y + 3 || x >= m.x + m.w - 3 || y >= m.y + m.h - 3;
                (at_edge ? edge : inside) += alpha_at(image, x, y) != 0;
            }
        EXPECT_EQ(inside, 0u) << "covers the picture under it";
        EXPECT_GT(edge, 2 * (m.w + m.h)) << "no rim";
    }
    // The card's figure and frames leave the rest of the card clear: the
    // ember lines (from x 539 of the screen, the card at x 376) and the skill
    // panels (from y 472, the card at y 102) show whole.
    std::vector<std::string> card = {"CID_CHR_WAKU_TATE_A1", "CID_CHR_WAKU_TATE_B1", "CID_CHR_WAKU_TATE_C1",
                                     "CID_CHR_WAKU_TATE_OFF", std::string("CID_CHR_TATE_") + chr_code_get(1)};
    for (const std::string& label : card) {
        SCOPED_TRACE(label);
        const pic_entry* e = pic_find(label);
        ASSERT_NE(e, nullptr);
        const image_rgba image = pic_make(*e);
        uint32_t outside = 0, figure = 0;
        for (uint32_t y = 0; y < image.h; ++y)
            for (uint32_t x = 0; x < image.w; ++x)
                (x >= 539 - 376 || y >= 472 - 102 ? outside : figure) += alpha_at(image, x, y) != 0;
        EXPECT_EQ(outside, 0u) << "the card covers the ember lines or the skill panels";
        EXPECT_GT(figure, 0u);
    }
    // The seal page's lock, at (0, 0), over the leave tab (above y 56) and
    // the first faces of the list (from (8, 92)).
    const pic_entry* lock = pic_find("CID_MENU_MASK_SIRUSI");
    ASSERT_NE(lock, nullptr);
    const image_rgba image = pic_make(*lock);
    uint32_t over = 0, word = 0;
    for (uint32_t y = 0; y < image.h; ++y)
        for (uint32_t x = 0; x < image.w; ++x)
            (y < 56 || (y >= 92 && x >= 8) ? over : word) += alpha_at(image, x, y) != 0;
    EXPECT_EQ(over, 0u) << "the lock covers the leave tab or a face";
    EXPECT_GT(word, 0u);
}

// The featured and seal pages draw a character from its 256-dot cell of one
// sheet (eight a row, cell id - 1): every character of set A and the heroes
// stands in its own cell, in its own colour.
TEST(DemoPictures, ThePanelPictureSheetShowsEachCharacterInItsCell)
{
    const pic_entry* e = pic_find("CID_SD_CHR_INFO");
    ASSERT_NE(e, nullptr);
    const image_rgba image = pic_make(*e);
    for (int id = 1; id <= 40; ++id) {
        SCOPED_TRACE("character " + std::to_string(id));
        const uint32_t colour = pic_chr_colour(id);
        const uint32_t x0 = 256 * uint32_t((id - 1) % 8), y0 = 256 * uint32_t((id - 1) / 8);
        ASSERT_LE(y0 + 256, image.h);
        uint32_t own = 0;
        for (uint32_t y = y0; y < y0 + 256; ++y)
            for (uint32_t x = x0; x < x0 + 256; ++x) {
                const uint8_t* p = &image.rgba[(size_t(y) * image.w + x) * 4];
                own += p[3] == 255 && p[0] == (colour >> 16 & 0xff) && p[1] == (colour >> 8 & 0xff) &&
                       p[2] == (colour & 0xff);
            }
        EXPECT_GT(own, 256u * 256u / 8) << "the cell does not show the character";
    }
}

// The party, featured and seal pages draw the character's picture and name
// plate 14 dots into their panel's 256-dot backdrop: nothing of either may
// stand in the last 14 columns of its 256-dot cell, which lie past the
// backdrop's right edge.
TEST(DemoPictures, TheCharacterPanelsPicturesEndInsideTheirBackdrop)
{
    auto past_edge = [](const image_rgba& image, uint32_t x0, uint32_t y0, uint32_t h) {
        uint32_t n = 0;
        for (uint32_t y = y0; y < y0 + h && y < image.h; ++y)
            for (uint32_t x = x0 + 256 - 14; x < x0 + 256 && x < image.w; ++x)
                n += image.rgba[(size_t(y) * image.w + x) * 4 + 3] != 0;
        return n;
    };
    const pic_entry* sheet = pic_find("CID_SD_CHR_INFO");
    const pic_entry* names = pic_find("CID_ABI_HENSEI_NAME");
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(names, nullptr);
    const image_rgba pictures = pic_make(*sheet), plates = pic_make(*names);
    for (int id = 1; id <= 40; ++id) {
        SCOPED_TRACE("character " + std::to_string(id));
        EXPECT_EQ(past_edge(pictures, 256 * uint32_t((id - 1) % 8), 256 * uint32_t((id - 1) / 8), 256), 0u);
        EXPECT_EQ(past_edge(plates, 0, 24 * uint32_t(id), 23), 0u);
        const char* code = chr_code_get(id);
        if (const pic_entry* own = code && code[0] ? pic_find(std::string("CID_CHR_INFO_") + code) : nullptr) {
            EXPECT_EQ(past_edge(pic_make(*own), 0, 0, 256), 0u) << "the party page's picture";
        }
    }
}

// The staff rolls' portrait pages: each character's stand picture, named by
// its code name, and its row of the name sheet with its name and title;
// the card, drawn over the picture's top left, lies where the figure
// leaves the picture clear, so the texts read.
TEST(DemoPictures, TheStaffRollsNameAndShowEveryCharacterOfTheirPortraitPages)
{
    for (int roll : {1, 2}) {
        int count = 0, portraits = 0;
        const end_roll_row* rows = end_roll_script(roll, &count);
        for (int i = 0; i < count; ++i) {
            const int chr = rows[i].chr_a;
            if (!rows[i].picture || chr < 0)
                continue;
            SCOPED_TRACE("roll " + std::to_string(roll) + " character " + std::to_string(chr));
            ++portraits;
            EXPECT_EQ(rows[i].chr_b, -1) << "one portrait a page: the stand pictures hold one figure";
            const char* sheet = nullptr;
            const int row = end_roll_name_row(roll, chr, &sheet);
            ASSERT_GE(row, 0);
            const pic_entry* names = pic_find(sheet);
            ASSERT_NE(names, nullptr) << sheet;
            ASSERT_GE(names->h, uint32_t(32 * row + 32)) << sheet << " has no row " << row;
            bool named = false, titled = false;
            for (const pic_mark& m : names->marks) {
                named |= m.x == 0 && m.y == uint32_t(32 * row) && m.text == pic_chr_label(chr);
                titled |= m.x == 600 && m.y == uint32_t(32 * row) && m.text == pic_chr_title(chr);
            }
            EXPECT_TRUE(named);
            EXPECT_TRUE(titled);
            const pic_entry* stand = pic_find(std::string("CID_CHR_STAND_") + chr_code_get(chr));
            ASSERT_NE(stand, nullptr);
            const image_rgba figure = pic_make(*stand);
            // The card's texts: the name strip, the two labels, the title
            // row and the short voice line, in the picture's own place.
            const uint32_t card[][4] = {{0, 0, 399, 32}, {32, 32, 80, 56}, {112, 32, 300, 24}, {112, 56, 88, 20}};
            uint32_t covered = 0;
            for (const auto& r : card)
                for (uint32_t y = r[1]; y < r[1] + r[3]; ++y)
                    for (uint32_t x = r[0]; x < r[0] + r[2]; ++x)
                        covered += alpha_at(figure, x, y) != 0;
            EXPECT_EQ(covered, 0u) << "the card's texts lie over the figure";
            uint32_t shown = 0;
            for (uint32_t y = 0; y < figure.h; ++y)
                for (uint32_t x = 0; x < figure.w; ++x)
                    shown += alpha_at(figure, x, y) != 0;
            EXPECT_GT(shown, figure.w * figure.h / 8) << "the portrait shows little of a figure";
        }
        EXPECT_GE(portraits, 9) << "roll " << roll;
    }
}

// The wars bonus window (300 x 96 drawn) writes its rows in 12-dot text
// from (16, 21), grey (128) while a bonus is not earned and light yellow
// once it is: both read against the ground under them (a contrast of at
// least 4.5 to 1).
TEST(DemoPictures, TheBonusWindowsRowsReadOnItsGround)
{
    const pic_entry* e = pic_find("CID_WAZA_BB_BG");
    ASSERT_NE(e, nullptr);
    const image_rgba image = pic_make(*e);
    const auto lum = luminance;
    const auto ratio = contrast;
    const double grey = lum(128, 128, 128), lit = lum(255, 255, 192);
    for (uint32_t y = 20; y < 90; ++y)
        for (uint32_t x = 16; x < 290; ++x) {
            const uint8_t* p = &image.rgba[(size_t(y) * image.w + x) * 4];
            ASSERT_EQ(p[3], 255) << x << ", " << y;
            const double ground = lum(p[0], p[1], p[2]);
            ASSERT_GE(ratio(grey, ground), 4.5) << "grey text at " << x << ", " << y;
            ASSERT_GE(ratio(lit, ground), 4.5) << "lit text at " << x << ", " << y;
        }
}

// Each picture has one home: none of the title road's and the menu
// shell's pictures is one the menus' manifest draws too.
TEST(DemoPictures, TheFlowPicturesLeaveTheManifestsToIt)
{
    for (const demo_picture& p : demo_flow_pictures())
        EXPECT_EQ(pic_find(p.label), nullptr) << p.label;
}

// The help's page shows no word about going back in the part the list
// lies on (in the guide a right click there does nothing); its strip that
// says so lies below that part, for the screen to lay where it is true.
TEST(DemoPictures, TheHelpPageSaysHowToGoBackOnlyInItsStrip)
{
    for (const char* label : {"CID_FAQ_BG", "CID_FAQ_BG3"}) {
        SCOPED_TRACE(label);
        const pic_entry* e = pic_find(label);
        ASSERT_NE(e, nullptr);
        const image_rgba image = pic_make(*e);
        ASSERT_GE(image.h, uint32_t(GUIDE_BACK_SRC_Y + GUIDE_BACK_H));
        auto white = [&](uint32_t l, uint32_t t, uint32_t w, uint32_t h) {
            int n = 0;
            for (uint32_t y = t; y < t + h; ++y)
                for (uint32_t x = l; x < l + w; ++x) {
                    const uint8_t* p = &image.rgba[(size_t(y) * image.w + x) * 4];
                    n += p[0] > 200 && p[1] > 200 && p[2] > 200 && p[3] > 200;
                }
            return n;
        };
        EXPECT_EQ(white(GUIDE_BACK_X, GUIDE_BACK_Y, GUIDE_BACK_W, GUIDE_BACK_H), 0);
        EXPECT_GT(white(0, GUIDE_BACK_SRC_Y, GUIDE_BACK_W, GUIDE_BACK_H), 100);
    }
}

// The wars clear bonus's rows lie over the standing figure: their ground
// hides it (no see-through plate under the bonus's words), and with four
// rows, laid from (395, 128 + 70 + 132 r) 128 high, the last row's ground
// ends on the screen.
TEST(DemoPictures, TheWarsClearRowsHideTheFigureAndEndOnTheScreen)
{
    const pic_entry* e = pic_find("CID_WARS_CLR_ITA");
    ASSERT_NE(e, nullptr);
    const image_rgba image = pic_make(*e);
    uint32_t ground_h = 0;
    for (uint32_t y = 0; y < 128; ++y)
        if (alpha_at(image, 245, y) > 0)
            ground_h = y + 1;
    EXPECT_LE(128 + 70 + 3 * 132 + int(ground_h), 720);
    EXPECT_GE(ground_h, 100u);
    for (uint32_t y = 0; y < ground_h; ++y)
        for (uint32_t x = 0; x < 490; ++x)
            ASSERT_EQ(alpha_at(image, x, y), 255) << x << ", " << y;
    const pic_entry* lit = pic_find("CID_WARS_CLR_ITA_ACT");
    ASSERT_NE(lit, nullptr);
    EXPECT_LE(lit->h, ground_h);
}

// The opponent card (board, partner and special-match hovers) cuts its tags,
// star and unit from the sheets at these places: each one says what the
// figure beside it is, where the blank cells left a bare number.
TEST(DemoPictures, TheOpponentCardSaysWhatItsFiguresAre)
{
    const struct {
        const char* label;
        uint32_t x, y, w, h;
        const char* text;
    } cuts[] = {
        {"CID_CHRSEL_VIEW_PARA_TEN", 32, 64, 48, 26, "強さ"}, {"CID_CHRSEL_VIEW_PARA_TEN", 32, 96, 24, 24, "★"},
        {"CID_CHRSEL_VIEW_PARA_TEN", 32, 32, 48, 26, "点数"}, {"CID_CHRSEL_VIEW_PARA_TEN", 32, 0, 26, 26, "点"},
        {"CID_KIZUNA_ISI", 288, 64, 48, 24, "未勝利"},
    };
    for (const auto& c : cuts) {
        SCOPED_TRACE(std::string(c.label) + " at " + std::to_string(c.x) + ", " + std::to_string(c.y));
        const pic_entry* e = pic_find(c.label);
        ASSERT_NE(e, nullptr);
        const auto m = std::find_if(e->marks.begin(), e->marks.end(), [&](const pic_mark& k) {
            return k.x == c.x && k.y == c.y && k.w == c.w && k.h == c.h;
        });
        ASSERT_NE(m, e->marks.end()) << "nothing drawn where the card cuts";
        EXPECT_EQ(m->text, c.text);
        // the points digits keep their column (0, 24 d), 20 wide
        EXPECT_GE(m->x, 20u);
    }
    const image_rgba ten = pic_make(*pic_find("CID_CHRSEL_VIEW_PARA_TEN"));
    int ink = 0;
    for (uint32_t y = 64; y < 90; ++y)
        for (uint32_t x = 32; x < 80; ++x)
            ink += ten.rgba[(size_t(y) * ten.w + x) * 4] > 200 ? 1 : 0;
    EXPECT_GT(ink, 20) << "the strength tag is drawn";
}

// The bond stones, drawn at half size from 32-dot cells: every level's lit
// stone (32 i, 0) is the same stone, solid across its cell; the stone not
// yet earned (320, 0) is a rim round a dim middle, so a row of ten reads
// as the level at a glance; the large stone (384, 0) is solid too.
TEST(DemoPictures, TheBondStonesReadAsStonesLitOrNot)
{
    const pic_entry* e = pic_find("CID_KIZUNA_ISI");
    ASSERT_NE(e, nullptr);
    const image_rgba image = pic_make(*e);
    const auto solid = [&](uint32_t x0, uint32_t y0, uint32_t size) {
        uint32_t n = 0;
        for (uint32_t y = y0 + size / 4; y < y0 + 3 * size / 4; ++y)
            for (uint32_t x = x0 + size / 4; x < x0 + 3 * size / 4; ++x)
                n += alpha_at(image, x, y) == 255;
        return n * 4 / (size * size / 4);  // quarters of the middle that are solid
    };
    const auto pixel = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = &image.rgba[(size_t(y) * image.w + x) * 4];
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    };
    for (uint32_t i = 0; i < 10; ++i) {
        SCOPED_TRACE("stone " + std::to_string(i));
        EXPECT_EQ(solid(32 * i, 0, 32), 4u);
        uint32_t differ = 0;
        for (uint32_t y = 0; y < 32; ++y)
            for (uint32_t x = 0; x < 32; ++x)
                differ += pixel(32 * i + x, y) != pixel(x, y);
        EXPECT_EQ(differ, 0u) << "not the same stone as the first level's";
    }
    EXPECT_EQ(solid(320, 0, 32), 0u) << "the stone not earned looks lit";
    uint32_t rim = 0;
    for (uint32_t k = 0; k < 24; ++k)
        rim += (alpha_at(image, 320 + k, 5) == 255) + (alpha_at(image, 321, 4 + k) == 255);
    EXPECT_EQ(rim, 48u) << "the stone not earned has no rim";
    // A row lays the stones 16 dots apart at half size and ends its tenth
    // at its panel's edge: every stone keeps to the left 24 columns of its
    // cell, the last 8 clear.
    for (uint32_t i = 0; i <= 10; ++i) {
        uint32_t past = 0;
        for (uint32_t y = 0; y < 32; ++y)
            for (uint32_t x = 24; x < 32; ++x)
                past += alpha_at(image, 32 * i + x, y) != 0;
        EXPECT_EQ(past, 0u) << "stone cell " << i << " draws past its 24th column";
    }
    EXPECT_EQ(solid(384, 0, 64), 4u);
}

// The party page's ground (one picture per party) names the four party
// tabs where the page reads them, the shown party's lit, and says how a
// member is put into a slot in the band the page leaves free between the
// camp's tabs (to y 50) and the party tabs (from y 70); between the party
// tabs and the first slot (y 114) it names the allocation cells' column
// (x 272, 23 wide).
TEST(DemoPictures, ThePartyGroundNamesItsTabsAndSaysHowToFillASlot)
{
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE("party " + std::to_string(n));
        const pic_entry* e = pic_find("CID_HENSEI_CHR_SET" + std::to_string(n));
        ASSERT_NE(e, nullptr);
        int hints = 0, columns = 0;
        std::set<uint32_t> lit, plain;
        for (const pic_mark& m : e->marks) {
            if (m.text.empty()) {  // the dark band under the words and tabs
                EXPECT_GE(m.y, 50u);
                EXPECT_LE(m.y + m.h, 114u);
                EXPECT_LE(m.x + m.w, 694u) << "under the info backdrop";
                continue;
            }
            if (m.y >= 95 && m.y + m.h <= 114) {
                ++columns;
                EXPECT_EQ(m.text, "配分");
                EXPECT_LE(m.x, 272u);
                EXPECT_GE(m.x + m.w, 272u + 23);
                continue;
            }
            if (m.y >= 70 && m.y + m.h <= 95) {
                EXPECT_GE(m.x, 38u);
                EXPECT_LE(m.x + m.w, 38u + 128 * 4);
                static const char* const digit[4] = {"１", "２", "３", "４"};
                const uint32_t k = (m.x - 38) / 128;
                ASSERT_LT(k, 4u);
                EXPECT_EQ(m.text, std::string("パーティ") + digit[k]);
                (m.fill == 0xffb08018u ? lit : plain).insert(k);
                continue;
            }
            ++hints;
            EXPECT_GE(m.y, 50u);
            EXPECT_LE(m.y + m.h, 70u);
            EXPECT_LE(m.x + m.w, 694u) << "under the info backdrop";
            EXPECT_NE(m.text.find("仲間"), std::string::npos);
        }
        EXPECT_EQ(hints, 1);
        EXPECT_EQ(columns, 1);
        EXPECT_EQ(lit, std::set<uint32_t>{uint32_t(n - 1)});
        EXPECT_EQ(plain.size(), 3u);
    }
}

// The news lays its window's canvas (640 x 256) at y 225, 232, 432 or 464:
// the box and all it says end inside the screen, clear of its foot, at the
// lowest place too.
TEST(DemoPictures, TheNewsWindowEndsAboveTheScreensFootWhereverItStands)
{
    const pic_entry* e = pic_find("CID_CHRSEL_INFO_ITA2");
    ASSERT_NE(e, nullptr);
    const image_rgba news = pic_make(*e);
    ASSERT_EQ(news.h, 256u);
    uint32_t bottom = 0;  // one past the last row with anything in it
    for (uint32_t y = 0; y < news.h; ++y)
        for (uint32_t x = 0; x < news.w; ++x)
            if (news.rgba[(size_t(y) * news.w + x) * 4 + 3] != 0)
                bottom = y + 1;
    EXPECT_LE(464 + bottom, 720u - 24) << "the lowest window touches the screen's foot";
    EXPECT_GE(464 + bottom, 464u + 168) << "the lowest window's three lines (to y 632) lie inside it";
}

// Plates and buttons that say what to do in the room their screen leaves
// them: the new game's slot plate (what to choose, how the plate goes), the
// slot rows (how the list is left: the rows cover the whole screen), the
// gallery's not-yet-seen entry and its heading by mode, the news window's
// foot, the rank and talk panels' questions and their rows' labels; the
// name entry's key cursor leaves the neighbouring key readable; the boxes
// that open over other screens hide what lies under them.
TEST(DemoPictures, PlatesSayWhatToDoInTheRoomTheScreenLeaves)
{
    const auto manifest = [](const char* label) {
        const pic_entry* e = pic_find(label);
        return e ? pic_make(*e) : image_rgba{};
    };
    const image_rgba plate = demo_art("CID_SAVELOAD_INFO_BG", 512, 128);
    // The slot rows cover the screen; each row's foot is open and the
    // ground says it once, through the last row's.
    const image_rgba row = demo_art("CID_SAVE_ITA", 1280, 180);
    const image_rgba load_ground = demo_art("CID_LOAD_BG", 1280, 720);
    for (uint32_t y = 161; y < 178; ++y)
        for (uint32_t x = 2; x < 1278; ++x)
            ASSERT_EQ(alpha_at(row, x, y), 0) << "the slot row's foot is covered at " << x << ", " << y;
    const image_rgba off = manifest("CID_CGMODE_OFF");
    const image_rgba heading = manifest("CID_CGMODE_MODE_MOJI");
    const image_rgba board = manifest("CID_RANK_ITA");
    const image_rgba ranks = manifest("CID_RANK_NAME");
    const image_rgba news = manifest("CID_CHRSEL_INFO_ITA2");
    const image_rgba talks = manifest("CID_CHRSEL_TALK_BG");
    const image_rgba talk_frame = manifest("CID_TALK_WAKU");
    const image_rgba wars_ground = manifest("CID_CHRSEL_BG_WARS");
    const image_rgba help_list = manifest("CID_FAQ_BG");
    const image_rgba help_list2 = manifest("CID_FAQ_BG3");
    const image_rgba prompts = manifest("CID_CHRSEL_INFO_NAME");
    const image_rgba log_bar = demo_mes_picture("CID_TEX_MES_BAR", 64, 720);
    const image_rgba party_on = manifest("CID_PARTY_WAKU_ON");
    const image_rgba party_off = manifest("CID_PARTY_WAKU_OFF");
    const image_rgba party_tabs = manifest("CID_PARTY_WAKU_NAME");
    const image_rgba party_sp1 = manifest("CID_PARTY_WAKU_SP_1");
    const image_rgba party_sp4 = manifest("CID_PARTY_WAKU_SP_4");
    const struct {
        const char* what;
        const image_rgba& image;
        uint32_t x0, y0, x1, y1;
        bool gold;
        int least;
    } cases[] = {
        {"new game plate: what to choose", plate, 8, 24, 504, 64, false, 200},
        {"new game plate: how it goes", plate, 8, 72, 504, 104, true, 100},
        {"slot screen: how the list is left, under the last row", load_ground, 372, 700, 752, 719, true, 100},
        {"gallery: an entry not seen yet says so", off, 8, 52, 164, 90, false, 100},
        {"gallery heading: pictures", heading, 0, 0, 112, 32, false, 50},
        {"gallery heading: scenes", heading, 0, 32, 112, 64, false, 50},
        {"news window: how it goes on", news, 440, PIC_NEWS_BOX_H - 28, 630, PIC_NEWS_BOX_H - 6, false, 50},
        {"rank panel: what it asks", board, 135, 6, 1159, 36, false, 300},
        {"rank panel: the first rank's locked units say so", board, 1030, 262, 1260, 296, false, 200},
        {"rank panel: the second rank's locked units say so", board, 1030, 518, 1260, 552, false, 200},
        {"talk panel: what it asks", talk_frame, 407, 24, 881, 60, false, 300},
        {"talk panel: first row", talks, 0, 0, 474, 108, false, 300},
        {"talk panel: second row", talks, 0, 128, 474, 236, false, 300},
        {"talk panel: third row", talks, 0, 256, 474, 364, false, 300},
        {"talk panel: first row, current", talks, 512, 0, 986, 108, false, 300},
        {"talk panel: second row, current", talks, 512, 128, 986, 236, false, 300},
        {"talk panel: third row, current", talks, 512, 256, 986, 364, false, 300},
        {"rank panel: first row's label", ranks, 0, 0, 192, 32, false, 50},
        {"rank panel: second row's label", ranks, 0, 32, 192, 64, false, 50},
        {"rank panel: first row's label, current", ranks, 0, 64, 192, 96, false, 50},
        {"rank panel: second row's label, current", ranks, 0, 96, 192, 128, false, 50},
        {"wars: how they are left", wars_ground, 848, 8, 1248, 40, false, 300},
        // (the strip the screen lays in the help page's top-right corner)
        {"help list: how it is left", help_list, 0, 720, 400, 752, false, 300},
        {"help list, second set: how it is left", help_list2, 0, 720, 400, 752, false, 300},
        {"message log: the track says how the view is closed", log_bar, 0, 40, 21, 248, false, 300},
        {"four players, first pick", prompts, 0, 24, 360, 48, false, 300},
        {"four players, last pick", prompts, 0, 96, 360, 120, false, 300},
        // the board's guide and talk plates cover the top and the right of
        // some bands' plates: what a band is stands on its tab below row 25
        {"party band: the first party's tab, waiting", party_tabs, 0, 26, 24, 112, false, 80},
        {"party band: the fourth party's tab, waiting", party_tabs, 72, 26, 96, 112, false, 80},
        {"party band: the first party's tab, current", party_tabs, 96, 26, 120, 112, false, 100},
        {"party band: the fourth party's tab, current", party_tabs, 168, 26, 192, 112, false, 100},
        {"special match: the first party's plate", party_sp1, 0, 0, 128, 34, false, 150},
        {"special match: the last party's plate", party_sp4, 0, 0, 128, 34, false, 150},
    };
    for (const auto& c : cases) {
        ASSERT_GE(c.image.w, c.x1) << c.what;
        ASSERT_GE(c.image.h, c.y1) << c.what;
        int n = 0;
        for (uint32_t y = c.y0; y < c.y1; ++y)
            for (uint32_t x = c.x0; x < c.x1; ++x) {
                const uint8_t* p = &c.image.rgba[(size_t(y) * c.image.w + x) * 4];
                n += p[0] > 200 && (c.gold ? p[2] < 160 : p[2] > 200) ? 1 : 0;
            }
        EXPECT_GT(n, c.least) << c.what;
    }
    // The party plates write nothing: the board's talk plate covers the
    // right of one band's plate and its guide plate all but the bottom rows
    // of two others, so a word there would show cut; the tabs' tops lie
    // under the guide plate too.
    for (const image_rgba* plate : {&party_on, &party_off})
        for (uint32_t y = 0; y < 34; ++y)
            for (uint32_t x = 0; x < 128; ++x) {
                const uint8_t* p = &plate->rgba[(size_t(y) * plate->w + x) * 4];
                ASSERT_FALSE(p[0] > 200 && p[2] > 200) << "a party plate writes at (" << x << ", " << y << ")";
            }
    for (uint32_t y = 0; y < 25; ++y)
        for (uint32_t x = 0; x < 192; ++x) {
            const uint8_t* p = &party_tabs.rgba[(size_t(y) * party_tabs.w + x) * 4];
            ASSERT_FALSE(p[0] > 200 && p[2] > 200) << "a party tab writes under the guide plate at (" << x << ", " << y
                                                   << ")";
        }
    // The log's thumb covers the whole track while the log fits the view:
    // its top says the same, in dark ink on its light ground.
    int thumb_ink = 0;
    for (uint32_t y = 4; y < 212; ++y)
        for (uint32_t x = 32; x < 53; ++x)
            thumb_ink += log_bar.rgba[(size_t(y) * log_bar.w + x) * 4] < 80 ? 1 : 0;
    EXPECT_GT(thumb_ink, 300) << "the log's thumb says nothing";
    // The four-player scene shows no other picture of its own before the
    // first pick: each of its prompts (rows 1..4) says how to go back.
    const pic_entry* prompt_rows = pic_find("CID_CHRSEL_INFO_NAME");
    ASSERT_TRUE(prompt_rows);
    ASSERT_GE(prompt_rows->texts.size(), 5u);
    for (size_t row = 1; row <= 4; ++row)
        EXPECT_NE(prompt_rows->texts[row].find(pic_back_words), std::string::npos)
            << "four-player prompt " << row << ": " << prompt_rows->texts[row];
    // The rank panel's face frames are rims: the face and name under each
    // show through.
    for (const uint32_t fx : {64u, 128u}) {
        const uint32_t size = fx == 64 ? 48 : 32;
        EXPECT_EQ(alpha_at(ranks, fx + size / 2, 128), 255) << "frame at x " << fx << ": no rim";
        for (uint32_t y = 128 + 3; y < 128 + size - 3; ++y)
            for (uint32_t x = fx + 3; x < fx + size - 3; ++x)
                ASSERT_EQ(alpha_at(ranks, x, y), 0) << "frame at x " << fx << " covers (" << x << ", " << y << ")";
    }
    // The boxes and plates that open over another screen's words hide them
    // (the slot rows' lines showed through the overwrite question).
    for (const auto& [label, w, h] : {std::tuple{"CID_YESNO_BG", 540u, 220u}, std::tuple{"CID_YESNO_BG2", 760u, 260u},
                                      std::tuple{"CID_MES_INFO_ITA", 640u, 128u},
                                      std::tuple{"CID_SAVELOAD_INFO_BG", 512u, 128u}}) {
        const image_rgba box = demo_art(label, w, h);
        for (uint32_t y = 4; y < h - 4; y += 8)
            for (uint32_t x = 4; x < w - 4; x += 8)
                ASSERT_EQ(alpha_at(box, x, y), 255) << label << " lets what lies under it show at (" << x << ", "
                                                    << y << ")";
    }
    // The name entry's key cursor stands 24 dots left of the hovered key,
    // over the right half of its neighbour (keys 42 wide, letters in their
    // middle 20): it keeps to its last ten columns.
    const image_rgba arrow = demo_art("CID_VLT_YAZI20", 24, 24);
    int arrow_ink = 0;
    for (uint32_t y = 0; y < 24; ++y)
        for (uint32_t x = 0; x < 24; ++x)
            if (alpha_at(arrow, x, y)) {
                ++arrow_ink;
                EXPECT_GE(x, 14u) << "the key cursor reaches the neighbouring key's letter at (" << x << ", " << y
                                  << ")";
            }
    EXPECT_GT(arrow_ink, 40);
    // The slot row's line lies clear of a full preview: every label and
    // digit cell, the name (20 dots from (200, 9), up to 12 characters) and
    // the party's faces from x 760.
    saveload_preview full{};
    full.exists = full.ok = 1;
    full.hours = 9999;
    full.minutes = 59;
    full.evt_rate = full.item_rate = 1000;
    full.qp = full.ember = 4000000000u;
    for (uint32_t& v : full.sums)
        v = 4000000000u;
    full.date = {2026, 28, 12, 59, 59, 23};
    saveload_cell cells[SAVELOAD_CELLS];
    for (int k = 0; k < 4; ++k) {
        const int n = saveload_row_cells(k, full, cells, SAVELOAD_CELLS);
        ASSERT_GT(n, 20);
        std::vector<saveload_cell> taken(cells, cells + n);
        taken.push_back({200, 9, 0, 0, 240, 20});
        taken.push_back({760, 0, 0, 0, 520, 180});
        for (const saveload_cell& t : taken)
            EXPECT_FALSE(t.x < 752 && t.x + t.w > 372 && t.y < 178 && t.y + t.h > 158)
                << "row " << k << ": the line covers the cell at (" << t.x << ", " << t.y << ")";
    }
}

// A screen's own ground may carry its name; the menus' shared ground lies
// under the partner and four-seat choices, the four-player result and every
// menu that keeps the shell's ground, so a name on it would misname most of
// them. Inside its rim a ground without words is one colour a row.
TEST(DemoPictures, OnlyAScreensOwnGroundNamesTheScreen)
{
    const struct {
        const char* label;
        bool named;
    } cases[] = {{"CID_CHRSEL_BG_VS", false}, {"CID_LOAD_BG", true}, {"CID_SAVE_BG", true}, {"CID_VLT_NAME_BG", true}};
    for (const auto& c : cases) {
        const image_rgba g = demo_art(c.label, 1280, 720);
        ASSERT_EQ(g.w, 1280u) << c.label;
        int marked_rows = 0;
        for (uint32_t y = 1; y + 1 < g.h; ++y) {
            const uint8_t* row = &g.rgba[size_t(y) * g.w * 4];
            for (uint32_t x = 2; x + 1 < g.w; ++x)
                if (std::memcmp(row + 4 * x, row + 4, 4) != 0) {
                    ++marked_rows;
                    break;
                }
        }
        if (c.named)
            EXPECT_GT(marked_rows, 8) << c.label << " names no screen";
        else
            EXPECT_EQ(marked_rows, 0) << c.label << " carries words or marks";
    }
}

// Frames laid over what they frame are clear inside, so the thing framed
// shows: the party screen's candidate frame over a face, the special-match
// list frame over a unit's icon (no other icon's pixels inside it), the
// four-seat seat and turn frames over the hand and the melds (their rims
// keep to the top 112 of the 144 rows a seat shows: the tiles start at
// row 115).
TEST(DemoPictures, FramesOverWhatTheyFrameAreClearInside)
{
    const auto clear_inside = [](const image_rgba& image, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
        uint32_t n = 0;
        for (uint32_t yy = y; yy < y + h; ++yy)
            for (uint32_t xx = x; xx < x + w; ++xx)
                n += alpha_at(image, xx, yy) != 0;
        return n;
    };
    const struct {
        const char* label;
        uint32_t x, y, w, h;  // the inside that must be clear
    } cases[] = {
        {"CID_CHRSEL_FACE_BG", 128 + 2, 2, 44, 44},
        {"CID_SP_ICON", 2, 416 + 2, 102, 41},
        {"CID_SP_ICON_V2", 2, 416 + 2, 102, 41},
        {"CID_MA_V4_BG_UE_EX", 0, 112, 144, 32},         // seat 0's cell below its rim
        {"CID_MA_V4_BG_UE_EX", 0, 200 * 3 + 112, 144, 32},  // seat 3's
        {"CID_MA_V4_BG_UE_EX", 0, 800 + 112, 144, 32},   // the turn frame
        {"CID_MA_V4_BG_UE_EX", 4, 800 + 4, 136, 104},    // and inside it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        image_rgba image;
        if (const pic_entry* e = pic_find(c.label))
            image = pic_make(*e);
        else
            image = demo_table_picture(c.label);
        ASSERT_GE(image.w, c.x + c.w);
        ASSERT_GE(image.h, c.y + c.h);
        EXPECT_EQ(clear_inside(image, c.x, c.y, c.w, c.h), 0u);
    }
    // The frame itself is there: its rim is opaque.
    const pic_entry* faces = pic_find("CID_CHRSEL_FACE_BG");
    ASSERT_NE(faces, nullptr);
    const image_rgba image = pic_make(*faces);
    EXPECT_EQ(alpha_at(image, 128, 24), 255);
    EXPECT_EQ(alpha_at(image, 128 + 47, 24), 255);
}

// A root plate that opens later has a locked form: its caption and the
// line saying what opens it read on its ground (a contrast of at least 4.5
// to 1, the line at least 12 dots high), and the open plate does not say
// it.
TEST(DemoPictures, ALockedRootPlateReadsAndOnlyItSaysWhatOpensIt)
{
    const auto lum = [](const uint8_t* p) { return luminance(p[0], p[1], p[2]); };
    const auto ratio = contrast;
    const struct {
        const char* family;
        std::vector<int> locked;
    } families[] = {{"CID_ROOT_ITA", {2, 3, 4}}, {"CID_R2_ROOT_ITA", {2, 3, 4}}, {"CID_MIX_ROOT_ITA", {3, 4, 7, 8}}};
    for (const auto& f : families)
        for (int n : f.locked) {
            const std::string off = std::string(f.family) + "_OFF_" + std::to_string(n);
            const std::string open = std::string(f.family) + "_" + std::to_string(n);
            SCOPED_TRACE(off);
            const pic_entry* e = pic_find(off);
            const pic_entry* o = pic_find(open);
            ASSERT_NE(e, nullptr);
            ASSERT_NE(o, nullptr);
            const image_rgba image = pic_make(*e);
            ASSERT_EQ(image.w, o->w);
            ASSERT_EQ(image.h, o->h);
            const uint8_t* ground = &image.rgba[(size_t(image.h / 2) * image.w + 3 + image.h / 3) * 4];
            // The text of each half: its clearest dot against the ground, and
            // the rows it spans.
            for (const bool lower : {false, true}) {
                double best = 1;
                int top = -1, bottom = -1;
                const uint32_t y0 = lower ? image.h / 2 + 2 : 0, y1 = lower ? image.h : image.h / 2 + 2;
                for (uint32_t y = y0; y < y1; ++y)
                    for (uint32_t x = 0; x < image.w; ++x) {
                        const uint8_t* p = &image.rgba[(size_t(y) * image.w + x) * 4];
                        if (p[3] != 255)
                            continue;
                        const double r = ratio(lum(p), lum(ground));
                        best = std::max(best, r);
                        if (r >= 3) {
                            top = top < 0 ? int(y) : top;
                            bottom = int(y);
                        }
                    }
                EXPECT_GE(best, 4.5) << (lower ? "what opens it" : "the caption");
                EXPECT_GE(bottom - top + 1, 12) << (lower ? "what opens it" : "the caption");
            }
            // The locked form's line in its own colour; none of it on the
            // open plate.
            const auto lines = [](const image_rgba& im) {
                int k = 0;
                for (size_t i = 0; i < im.rgba.size(); i += 4)
                    k += im.rgba[i] > 200 && im.rgba[i + 1] > 180 && im.rgba[i + 2] < 170 && im.rgba[i + 3] == 255;
                return k;
            };
            EXPECT_GT(lines(image), 50);
            EXPECT_EQ(lines(pic_make(*o)), 0);
        }
}

// The party page's job plates of a v2 game: a job not learnt is covered
// and its word stands at the plate's right end, where no job name reaches
// (the word once lay over the middle of the name).
TEST(DemoPictures, TheLockedJobsWordStandsClearOfTheJobsName)
{
    const pic_entry* e = pic_find("CID_JOB_ITA_V2");
    ASSERT_NE(e, nullptr);
    const image_rgba image = pic_make(*e);
    const auto at = [&](uint32_t x, uint32_t y) { return &image.rgba[(size_t(y) * image.w + x) * 4]; };
    // The word's columns in the cover (rows 832..863).
    uint32_t word_left = 336;
    for (uint32_t y = 832; y < 864; ++y)
        for (uint32_t x = 0; x < 336; ++x)
            if (std::memcmp(at(x, y), at(1, 833), 3) != 0)
                word_left = std::min(word_left, x);
    ASSERT_LT(word_left, 336u);
    for (uint32_t r = 0; r < 20; ++r) {
        uint32_t name_right = 0;
        for (uint32_t y = 32 * r; y < 32 * r + 32; ++y)
            for (uint32_t x = 0; x < 336; ++x)
                if (std::memcmp(at(x, y), at(1, 32 * r + 1), 3) != 0)
                    name_right = std::max(name_right, x);
        EXPECT_GT(name_right, 0u) << "row " << r;
        EXPECT_LT(name_right + 4, word_left) << "row " << r;
    }
}

// The cells the screens and the table cut out of their sheets at fixed
// places: each holds something to see, so no screen shows a hole where a
// mark belongs.
TEST(DemoPictures, EveryCellTheScreensCutOutHoldsAPicture)
{
    const struct {
        const char* label;
        uint32_t u, v, w, h;
        const char* what;
    } cells[] = {
        {"CID_KIZUNA_ISI", 128, 64, 64, 16, "the skill window's mark of a skill its bond upgrades"},
        {"CID_KIZUNA_ISI", 128, 96, 128, 16, "the skill window's cover of a skill not learnt"},
        {"CID_KIZUNA_ISI", 0, 64, 24, 24, "the card's clear mark, not cleared"},
        {"CID_KIZUNA_ISI", 0, 88, 24, 24, "the card's clear mark, cleared"},
        {"CID_KIZUNA_ISI", 64, 48, 16, 16, "the camp rows' badge of party 1"},
        {"CID_KIZUNA_ISI", 64, 64, 16, 16, "the camp rows' badge of party 2"},
        {"CID_KIZUNA_ISI", 64, 80, 16, 16, "the camp rows' badge of party 3"},
        {"CID_KIZUNA_ISI", 64, 96, 16, 16, "the camp rows' badge of party 4"},
        {"CID_KIZUNA_ISI", 288, 64, 48, 24, "the opponent card's mark of an opponent not yet beaten"},
        {"CID_KIZUNA_ISI", 0, 0, 32, 32, "a bond stone"},
        {"CID_KIZUNA_ISI", 320, 0, 32, 32, "the bond stone not yet earned"},
        {"CID_KIZUNA_ISI", 384, 0, 64, 64, "the large bond stone"},
        {"CID_ABI_MENU_HIT", 0, 160, 114, 32, "the camp's lit row"},
        {"CID_ABI_MENU_HIT", 224, 0, 68, 74, "the camp lists' lit face cell"},
        {"CID_ABI_MENU_HIT", 128, 160, 136, 32, "the party page's lit party tab"},
        {"CID_ABI_MENU_HIT", 288, 128, 256, 118, "the party page's lit slot"},
        {"CID_ABI_MENU_HIT", 544, 0, 160, 91, "the ship page's lit card"},
        {"CID_ABI_MENU_HIT", 544, 96, 320, 80, "the party page's lit EX button"},
        {"CID_MA_TEN", 0, 264, 24, 24, "the table's points unit"},
        {"CID_MA_TEN", 24, 264, 24, 24, "the table's points unit after the small digits"},
    };
    std::vector<std::pair<std::string, image_rgba>> made;
    for (const auto& c : cells) {
        SCOPED_TRACE(std::string(c.label) + ": " + c.what);
        auto at = std::find_if(made.begin(), made.end(), [&](const auto& m) { return m.first == c.label; });
        if (at == made.end()) {
            const pic_entry* e = pic_find(c.label);
            at = made.insert(made.end(), {c.label, e ? pic_make(*e) : demo_table_picture(c.label)});
        }
        const image_rgba& image = at->second;
        ASSERT_LE(c.u + c.w, image.w);
        ASSERT_LE(c.v + c.h, image.h);
        // A mark that shows: at least a tenth of the cell is drawn (a lit
        // form's tint counts).
        uint32_t seen = 0;
        for (uint32_t y = c.v; y < c.v + c.h; ++y)
            for (uint32_t x = c.u; x < c.u + c.w; ++x)
                seen += alpha_at(image, x, y) >= 32;
        EXPECT_GE(seen * 10, c.w * c.h) << seen << " of " << c.w * c.h << " dots drawn";
    }
}

// The hero's pictures carry a stand-in name ("あなた") that the game writes
// over with the typed name as it loads them (hero_name_cells): every
// picture that names the hero has cells there, and the stand-in lies in
// them, where the game clears it.
TEST(DemoPictures, TheHerosStandInNameLiesWhereTheGameWritesTheTypedName)
{
    const std::string hero_name = pic_chr_label(HERO_NAME_CHR);
    const auto names_hero = [&](const pic_entry& e) {
        // the four-seat choice's seat plates say whose seat it is: "あなた"
        // there is the player's seat, whoever sits in it
        if (e.label == "CID_CHRSELV4_CHR_BG_UE")
            return false;
        if (std::find(e.texts.begin(), e.texts.end(), hero_name) != e.texts.end())
            return true;
        for (const pic_mark& m : e.marks)
            if (m.text == hero_name)
                return true;
        const int id = pic_chr_id(e.label);
        return (id == 39 || id == HERO_NAME_CHR) && e.shape == pic_shape::panel && e.texts.empty() && !e.bare;
    };
    std::vector<std::pair<std::string, image_rgba>> pictures;
    for (const pic_entry& e : pic_manifest())
        if (names_hero(e))
            pictures.emplace_back(e.label, pic_make(e));
    const std::string code = chr_code_get(HERO_NAME_CHR);
    for (const char* label : {"CID_CHR_STAND_P4_", "CID_CHR_STAND_B_", "CID_CHR_BTL_P1_", "CID_CHR_BTL_P2_"})
        pictures.emplace_back(label + code, demo_table_picture(label + code));
    for (const char* label : {"CID_CARD_SD_B", "CID_MA_CHR_NAME", "CID_MA_WIN_CHR_NAME"})
        pictures.emplace_back(label, demo_table_picture(label));
    EXPECT_GT(pictures.size(), 20u);
    for (const auto& [label, image] : pictures) {
        SCOPED_TRACE(label);
        hero_name_cell cells[4];
        const int n = hero_name_cells(label.c_str(), int(image.w), int(image.h), cells, 4);
        ASSERT_GT(n, 0) << "the game writes no name into " << label;
        // some cell holds the stand-in's white strokes inside its rim
        uint32_t ink = 0;
        for (int i = 0; i < n; ++i)
            for (int y = std::max(cells[i].y + 1, 0); y < std::min(cells[i].y + cells[i].h - 1, int(image.h)); ++y)
                for (int x = std::max(cells[i].x + 1, 0); x < std::min(cells[i].x + cells[i].w - 1, int(image.w));
                     ++x) {
                    const uint8_t* p = &image.rgba[(size_t(y) * image.w + x) * 4];
                    ink += p[0] > 200 && p[1] > 200 && p[2] > 200 && p[3] > 200;
                }
        EXPECT_GT(ink, 10u) << "no stand-in name in the cells of " << label;
    }
}
