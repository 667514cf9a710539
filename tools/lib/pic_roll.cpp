// The manifest's block of the staff rolls' pictures: the two title pages,
// the portrait pages' backgrounds, the name sheets and the credit-card
// sheets. A name sheet holds a 32-row strip per cast member: the name at
// x 0 (399 wide), the role at 600 (300 wide) and the voice at 400 (184
// wide), the two texts 24 rows high as the name card stacks them; row 0
// holds their two labels (80 wide). A card sheet is 448 wide: the credit
// cards' rows 0-19, then the two bands (rows 19-29 and 29-36).
#include "tools/lib/pic_manifest.h"

#include <string>

namespace {

// The cast rows the demo rolls name (cast ids 1-6).
constexpr uint32_t kFirstCast = 1, kLastCast = 6;

pic_entry name_sheet(const std::string& label, const std::string& tag)
{
    pic_entry e = pic_clear(label, 1024, 256);
    e.marks.push_back({600, 0, 80, 24, "ROLE", true});
    e.marks.push_back({400, 0, 80, 24, "VOICE", true});
    for (uint32_t r = kFirstCast; r <= kLastCast; ++r) {
        const std::string n = std::to_string(r);
        e.marks.push_back({0, 32 * r, 399, 30, tag + " CAST " + n, true});
        e.marks.push_back({600, 32 * r, 300, 24, "ROLE " + n, false});
        e.marks.push_back({400, 32 * r, 184, 24, "VOICE " + n, false});
    }
    return e;
}

pic_entry card_sheet(const std::string& label)
{
    pic_entry e = pic_clear(label, 448, 1152);
    // The credit cards: 32-row lines (a card spans several).
    for (uint32_t r = 0; r < 19; ++r)
        e.marks.push_back({0, 32 * r, 448, 30, "CREDIT LINE " + std::to_string(r), false});
    e.marks.push_back({0, 19 * 32, 448, 10 * 32, "BAND A", true});
    e.marks.push_back({0, 29 * 32, 448, 7 * 32, "BAND B", true});
    return e;
}

}  // namespace

const pic_block& pic_block_roll()
{
    static const pic_block block = [] {
        pic_block b;
        b.push_back(pic_panel("CID_TITLE_ED", 1280, 720));
        b.push_back(pic_panel("CID_TITLE2_ED", 1280, 720));
        b.push_back(pic_panel("CID_ED_BG", 1280, 720));
        b.push_back(pic_panel("CID_ED2_BG", 1280, 720));
        b.push_back(name_sheet("CID_ENDING_NAME", "ROLL1"));
        b.push_back(name_sheet("CID_ENDING2_NAME_B", "ROLL2"));
        // Roll 2's numbers from 179 start at row 0 of this sheet; the demo
        // rolls name no one there, so it is the plain sheet.
        b.push_back(pic_clear("CID_ENDING2_NAME", 1024, 256));
        b.push_back(card_sheet("CID_ENDING_NAME2"));
        b.push_back(card_sheet("CID_ENDING2_NAME2"));
        return b;
    }();
    return block;
}
