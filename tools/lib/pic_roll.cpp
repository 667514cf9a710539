// The manifest's block of the staff rolls' pictures: the two title pages,
// the picture pages and portrait backgrounds the roll scripts show, the name
// sheets and the credit-card sheets. A name sheet holds a 32-row strip per
// cast member: the name at x 0 (399 wide), the title at 600 (300 wide) and
// the voice at 400 (184 wide), the texts 24 rows high as the name card
// stacks them; row 0 holds their two labels (80 wide). A card sheet is 448
// wide: the credit cards' rows 0-19, then the two bands (rows 19-29 and
// 29-36).
#include "tools/lib/pic_manifest.h"

#include "app/end_roll.h"
#include "flow/content.h"

#include <set>
#include <string>

namespace {

// The characters a roll's portrait pages show (numbers below 128, which
// both rolls' name sheets hold by number).
std::set<int> roll_cast(int roll)
{
    std::set<int> cast;
    int count = 0;
    const end_roll_row* rows = end_roll_script(roll, &count);
    for (int i = 0; i < count; ++i)
        for (int chr : {rows[i].chr_a, rows[i].chr_b})
            if (chr > 0 && chr < 100)  // band numbers are 107 and up
                cast.insert(chr);
    return cast;
}

// A name sheet: a row for each character the roll shows, as tall as its
// last row needs.
pic_entry name_sheet(const std::string& label, int roll)
{
    const std::set<int> cast = roll_cast(roll);
    const uint32_t rows = cast.empty() ? 1 : uint32_t(*cast.rbegin()) + 1;
    pic_entry e = pic_clear(label, 1024, (32 * rows + 255) / 256 * 256);
    e.marks.push_back({600, 0, 80, 24, "称号", true});
    e.marks.push_back({400, 0, 80, 24, "ＣＶ", true});
    for (int id : cast) {
        const uint32_t y = 32 * uint32_t(id);
        e.marks.push_back({0, y, 399, 30, pic_chr_label(id), true});
        const char* title = pic_chr_title(id);
        e.marks.push_back({600, y, 300, 24, title ? title : "", false});
        // Short and low, left of where the portrait's head comes under
        // the card.
        e.marks.push_back({400, y, 96, 20, "ボイスなし", false});
    }
    return e;
}

// The credit cards' lines: the roll shows them in cards of rows 0-3, 3-10,
// 10-13, 13-16 and 16-19 (the second roll: 0-3, 3-10 and 10-19).
const char* const kCreditLines[19] = {
    "デモデータ版", "制作スタッフ", "",                                   // 0-3
    "企画・原案", "ＴＡＶ制作室", "", "シナリオ", "ＴＡＶ制作室", "", "",  // 3-10
    "プログラム", "ＴＡＶ制作室", "",                                     // 10-13
    "グラフィック", "ＴＡＶ制作室", "",                                   // 13-16
    "音楽・効果音", "ＴＡＶサウンド", "",                                 // 16-19
};

// The two bands a page of the roll shows alone: the thanks (rows 19-29)
// and the closing words (rows 29-36).
const char* const kBandA[10] = {"", "スペシャルサンクス", "", "テストプレイの皆さん", "", "デモを遊んでくれたあなた",
                                "", "", "", ""};
const char* const kBandB[7] = {"", "", "ご遊戯", "ありがとうございました", "", "", ""};

pic_entry card_sheet(const std::string& label)
{
    pic_entry e = pic_clear(label, 448, 1152);
    for (uint32_t r = 0; r < 19; ++r)
        e.marks.push_back({0, 32 * r, 448, 30, kCreditLines[r], false});
    e.marks.push_back({0, 19 * 32, 448, 10 * 32, "", true, 0xe0203040u});
    for (uint32_t r = 0; r < 10; ++r)
        e.marks.push_back({0, (19 + r) * 32, 448, 30, kBandA[r], false});
    e.marks.push_back({0, 29 * 32, 448, 7 * 32, "", true, 0xe0302030u});
    for (uint32_t r = 0; r < 7; ++r)
        e.marks.push_back({0, (29 + r) * 32, 448, 30, kBandB[r], false});
    return e;
}

// A roll's title page: the game's name and the roll's, above the place
// the credit cards fade in and out.
pic_entry title_page(const std::string& label, const char* roll)
{
    pic_entry e = pic_panel(label, 1280, 720);
    e.marks.push_back({0, 140, 1280, 72, "麻雀ＴＡＶ", false});
    e.marks.push_back({0, 228, 1280, 40, roll, false});
    return e;
}

const char* const kDigits[10] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};

}  // namespace

const pic_block& pic_block_roll()
{
    static const pic_block block = [] {
        pic_block b;
        b.push_back(title_page("CID_TITLE_ED", "スタッフロール"));
        b.push_back(title_page("CID_TITLE2_ED", "スタッフロール　第二部"));
        b.push_back(pic_panel("CID_ED_BG", 1280, 720));
        b.push_back(pic_panel("CID_ED2_BG", 1280, 720));
        b.push_back(name_sheet("CID_ENDING_NAME", 1));
        b.push_back(name_sheet("CID_ENDING2_NAME_B", 2));
        // Roll 2's numbers from 179 start at row 0 of this sheet; the demo
        // rolls name no one there, so it is the plain sheet.
        b.push_back(pic_clear("CID_ENDING2_NAME", 1024, 256));
        b.push_back(card_sheet("CID_ENDING_NAME2"));
        b.push_back(card_sheet("CID_ENDING2_NAME2"));
        // The picture pages of both scripts: a page of memories each,
        // numbered in the order each roll shows them.
        std::set<std::string> seen = {"CID_TITLE_ED", "CID_TITLE2_ED", "CID_ED_BG", "CID_ED2_BG", "CID_LOGO"};
        for (int roll : {1, 2}) {
            int count = 0, page = 0;
            const end_roll_row* rows = end_roll_script(roll, &count);
            for (int i = 0; i < count; ++i) {
                if (!rows[i].picture || !seen.insert(rows[i].picture).second)
                    continue;
                ++page;
                std::string number = page >= 10 ? kDigits[page / 10 % 10] : "";
                number += kDigits[page % 10];
                b.push_back(pic_say(pic_panel(rows[i].picture, 1280, 720),
                                    {"旅の思い出", (roll == 1 ? "第一部　その" : "第二部　その") + number}));
            }
        }
        return b;
    }();
    return block;
}
