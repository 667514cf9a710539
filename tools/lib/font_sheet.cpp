// Font pages for the demo data: JIS X 0208 character sets and glyph sheets
// drawn with the GDI glyph bitmaps (8-bit coverage 0..64).
#include "tools/lib/font_sheet.h"

#include <windows.h>

#include <algorithm>

namespace {
// Builds character lists as two-byte codes and draws them into glyph sheets. The list functions
// turn JIS rows and cells into Shift-JIS through sjis_of, and font_page_make gives the n-th
// character the n-th cell of the sheet and the same place in the text list. That shared order is
// what ties a picture to its character, so both are written in one loop. font_demo_draws answers
// from the same two lists.
const char* const FACE = "MS Gothic";
constexpr int SHEET_MAX = 2048;

// In each entry the size is at least 2 below the glyph box, which leaves a pixel on every side for
// the dark rim, and the box is smaller than the pitch, which keeps neighbouring cells apart.
const std::vector<font_page_spec> pages = {
    {"CID_FONT20WA2_DAT", "DID_FONT20WA_TXT", 24, 24, 28, 28, 0, 20},
    {"CID_FONT20WB2_DAT", "DID_FONT20WB_TXT", 24, 24, 28, 28, 1, 20},
    {"CID_FONT20WC2_DAT", "DID_FONT20WC_TXT", 24, 24, 28, 28, 2, 20},
    {"CID_FONT16WA2_DAT", "DID_FONT16WA_TXT", 23, 23, 28, 28, 0, 16},
    {"CID_FONT16WB2_DAT", "DID_FONT16WB_TXT", 23, 23, 28, 28, 1, 16},
    {"CID_FONT16WC2_DAT", "DID_FONT16WC_TXT", 23, 23, 28, 28, 2, 16},
    {"CID_FONT26A_DAT", "DID_FONT26A_TXT", 26, 26, 28, 28, 0, 24},
    {"CID_FONT26B_DAT", "DID_FONT26B_TXT", 26, 26, 28, 28, 1, 24},
    {"CID_FONT26C_DAT", "DID_FONT26C_TXT", 26, 26, 28, 28, 2, 24},
    {"CID_FONT12Z_DAT", "DID_FONT12B_TXT", 14, 14, 21, 21, 0, 12},
    {"CID_FONT12W_DAT", "DID_FONT12W_TXT", 14, 14, 21, 21, 0, 12},
    {"CID_FONT10B_DAT", "DID_FONT10B_TXT", 12, 12, 21, 21, 0, 10},
};

// Assigned cells of the non-kanji rows 1-8 (first, last pairs).
struct cell_run {
    int row, first, last;
};
const cell_run non_kanji[] = {
    {1, 1, 94},  {2, 1, 14},  {2, 26, 33}, {2, 42, 48}, {2, 60, 74}, {2, 82, 89}, {2, 94, 94},
    {3, 16, 25}, {3, 33, 58}, {3, 65, 90}, {4, 1, 83},  {5, 1, 86},  {6, 1, 24},  {6, 33, 56},
    {7, 1, 33},  {7, 49, 81}, {8, 1, 32},
};

// Two JIS rows share one lead byte: odd rows take the lower trails, even rows those from 0x9F. Row
// 1 cell 1 gives 0x81 0x40, row 16 cell 1 gives 0x88 0x9F. Past row 62 the lead jumps from 0x9F to
// 0xE0, over the single-byte katakana.
std::string sjis_of(int row, int cell)
{
    const int j1 = row + 0x20, j2 = cell + 0x20;
    const int s1 = ((j1 + 1) >> 1) + (j1 <= 0x5e ? 0x70 : 0xb0);
    // The step from 0x1f to 0x20 skips 0x7F, which is not a trail byte: cell 63 gives 0x7E and
    // cell 64 gives 0x80.
    const int s2 = j2 + ((j1 & 1) ? (j2 < 0x60 ? 0x1f : 0x20) : 0x7e);
    return std::string{char(s1), char(s2)};
}

UINT code_of(const std::string& ch) { return UINT(uint8_t(ch[0])) << 8 | uint8_t(ch[1]); }

const MAT2 IDENTITY = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
}  // namespace

const std::vector<font_page_spec>& font_pages() { return pages; }

std::vector<std::string> jis_level1_chars()
{
    std::vector<std::string> out;
    for (const cell_run& r : non_kanji)
        for (int c = r.first; c <= r.last; ++c)
            out.push_back(sjis_of(r.row, c));
    for (int row = 16; row <= 47; ++row)
        for (int c = 1; c <= (row == 47 ? 51 : 94); ++c)
            out.push_back(sjis_of(row, c));
    return out;
}

std::vector<std::string> jis_level2_chars()
{
    std::vector<std::string> out = {"　"};
    // The level-2 kanji: rows 48 (from cell 1) to 84 (to cell 6).
    for (int row = 48; row <= 84; ++row)
        for (int c = 1; c <= (row == 84 ? 6 : 94); ++c)
            out.push_back(sjis_of(row, c));
    // NEC's special characters (row 13: circled and Roman numbers, units).
    for (int c = 1; c <= 94; ++c)
        if ((c >= 1 && c <= 30) || (c >= 32 && c <= 54) || (c >= 63 && c <= 92))
            out.push_back(sjis_of(13, c));
    // The IBM extension kanji of CP932 (lead bytes 0xFA to 0xFC).
    for (int lead = 0xfa; lead <= 0xfc; ++lead)
        for (int trail = 0x40; trail <= 0xfc; ++trail) {
            // Leaves 367 codes: 167 under 0xFA, 188 under 0xFB and 12 under 0xFC.
            if (trail == 0x7f || (lead == 0xfa && trail < 0x55) || (lead == 0xfc && trail > 0x4b))
                continue;
            out.push_back(std::string{char(lead), char(trail)});
        }
    return out;
}

bool font_demo_draws(uint8_t lead, uint8_t trail)
{
    // Built on the first call, one flag for each two-byte code; later calls only look up.
    static const std::vector<bool> drawn = [] {
        std::vector<bool> out(65536, false);
        for (const std::vector<std::string>& list : {jis_level1_chars(), jis_level2_chars()})
            for (const std::string& ch : list)
                out[size_t(uint8_t(ch[0])) << 8 | uint8_t(ch[1])] = true;
        return out;
    }();
    return drawn[size_t(lead) << 8 | trail];
}

bool font_page_make(const font_page_spec& page, const std::vector<std::string>& chars, int columns,
                    image_rgba& sheet, std::string& list, std::string& error)
{
    columns = std::max(1, columns);
    // Rounded up, so 100 characters in 16 columns take 7 rows. An empty list still gives one blank
    // row.
    const int rows = std::max(1, int((chars.size() + size_t(columns) - 1) / size_t(columns)));
    const int w = columns * page.pitch_w, h = rows * page.pitch_h;
    // Checked before the sheet and list are touched. At a pitch of 28, 73 columns or rows (2044
    // pixels) still fit.
    if (w > SHEET_MAX || h > SHEET_MAX) {
        error = std::string(page.sheet) + ": a sheet of " + std::to_string(w) + " x " + std::to_string(h) +
                " passes 2048 pixels";
        return false;
    }
    sheet.w = uint32_t(w);
    sheet.h = uint32_t(h);
    sheet.rgba.assign(size_t(w) * h * 4, 0);
    list.clear();

    HDC dc = CreateCompatibleDC(nullptr);
    const int size = page.size > 0 ? std::min(page.size, page.glyph_h) : page.glyph_h;
    // The negative height asks for the character height without internal leading. The
    // TrueType-only choice matters because GetGlyphOutline needs an outline font, and the charset
    // makes it read the codes as Shift-JIS.
    HFONT font = CreateFontA(-size, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, OUT_TT_ONLY_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, FIXED_PITCH | FF_MODERN, FACE);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // The character's box inside the glyph cell: centred, the rest a rim.
    const int pad_x = (page.glyph_w - size) / 2, pad_y = (page.glyph_h - size) / 2;
    // One buffer roomy enough for any glyph of these sizes: one call a glyph.
    std::vector<uint8_t> bits(256 * 256);
    std::vector<int> cover(size_t(page.glyph_w) * page.glyph_h);
    for (size_t i = 0; i < chars.size(); ++i) {
        const int col = int(i % size_t(columns)), row = int(i / size_t(columns));
        if (col == 0 && i > 0)
            list += "\r\n";
        list += chars[i];
        GLYPHMETRICS gm{};
        const UINT code = code_of(chars[i]);
        const DWORD got =
            GetGlyphOutlineA(dc, code, GGO_GRAY8_BITMAP, &gm, DWORD(bits.size()), bits.data(), &IDENTITY);
        // The character is already in the list, so its cell stays transparent and the ones after
        // it keep their places.
        if (got == GDI_ERROR || got == 0)
            continue;
        // GDI pads each bitmap row to four bytes: a box 18 wide has rows of 20.
        const int pitch = int((gm.gmBlackBoxX + 3) & ~3u);
        const int cell_x = col * page.pitch_w, cell_y = row * page.pitch_h;
        const int left = pad_x + gm.gmptGlyphOrigin.x;
        // The glyph origin is measured up from the baseline, so ascent minus origin is the
        // distance from the top of the line to the box. The last term centres the line height on
        // the size. With a pad of 2, ascent 17, origin 16 and height equal to size, the box starts
        // at row 3.
        const int top = pad_y + tm.tmAscent - gm.gmptGlyphOrigin.y + (size - int(tm.tmHeight)) / 2;
        std::fill(cover.begin(), cover.end(), 0);
        for (int y = 0; y < int(gm.gmBlackBoxY); ++y) {
            const int gy = top + y;
            // Clips rows outside the glyph cell and rows beyond the bytes GDI returned.
            if (gy < 0 || gy >= page.glyph_h || size_t(y + 1) * pitch > got)
                continue;
            for (int x = 0; x < int(gm.gmBlackBoxX); ++x) {
                const int gx = left + x;
                if (gx >= 0 && gx < page.glyph_w)
                    cover[size_t(gy) * page.glyph_w + gx] = std::min<int>(bits[size_t(y) * pitch + x], 64);
            }
        }
        // White by coverage over a dark rim one pixel wide, so that light
        // text reads on light pictures too.
        for (int gy = 0; gy < page.glyph_h; ++gy)
            for (int gx = 0; gx < page.glyph_w; ++gx) {
                // The strongest coverage among the pixel and its eight neighbours. Neighbours stop
                // at the cell's edge, so a rim never reaches another glyph.
                int rim = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int ny = gy + dy, nx = gx + dx;
                        if (ny >= 0 && ny < page.glyph_h && nx >= 0 && nx < page.glyph_w)
                            rim = std::max(rim, cover[size_t(ny) * page.glyph_w + nx]);
                    }
                const int own = cover[size_t(gy) * page.glyph_w + gx];
                const int alpha = std::max(own, rim * 3 / 4);
                // Also keeps the division below from dividing by zero.
                if (alpha == 0)
                    continue;
                uint8_t* p = &sheet.rgba[(size_t(cell_y + gy) * w + cell_x + gx) * 4];
                // The colour is the share of the alpha that is the glyph's own. Full coverage
                // gives white at alpha 255; an empty pixel beside a full one gets alpha 48 of 64,
                // stored as black at 191; a half-covered one there becomes grey 170 at 191.
                p[0] = p[1] = p[2] = uint8_t(own * 255 / alpha);
                p[3] = uint8_t(alpha * 255 / 64);
            }
    }
    list += "\r\n";
    // The font must be out of the device context before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return true;
}
