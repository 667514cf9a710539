// GDI fonts on FreeType: sizing, metrics, widths, glyph bitmaps in GDI's
// layout, and the handle rules (stale and foreign handles are refused).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// The game's own request: "ＭＳ ゴシック", fixed pitch, modern family.
HFONT game_font(int size, int weight = 0)
{
    return CreateFontA(size, 0, 0, 0, weight, FALSE, 0, 0, SHIFTJIS_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                       PROOF_QUALITY, FIXED_PITCH | FF_MODERN, "ＭＳ ゴシック");
}

// A device context with a font selected, released with the font.
struct FontDC {
    HFONT font = nullptr;
    HDC dc = nullptr;
    HGDIOBJ previous = nullptr;
    explicit FontDC(HFONT f) : font(f), dc(GetDC(nullptr)) { previous = SelectObject(dc, font); }
    ~FontDC()
    {
        SelectObject(dc, previous);
        ReleaseDC(nullptr, dc);
        DeleteObject(font);
    }
};

struct Glyph {
    DWORD size = 0;
    GLYPHMETRICS gm{};
    std::vector<uint8_t> data;
};

Glyph fetch(HDC dc, UINT code, UINT format)
{
    Glyph g;
    g.size = GetGlyphOutlineA(dc, code, format, &g.gm, 0, nullptr, &kIdentity);
    if (g.size != GDI_ERROR && g.size > 0) {
        g.data.assign(g.size, 0xCD);
        DWORD got = GetGlyphOutlineA(dc, code, format, &g.gm, g.size, g.data.data(), &kIdentity);
        EXPECT_EQ(got, g.size);
    }
    return g;
}

bool bit_at(const Glyph& g, UINT pitch, UINT x, UINT y)
{
    return (g.data[y * pitch + x / 8] >> (7 - x % 8)) & 1;
}

}  // namespace

TEST(GdiFont, CellHeightSizingOfTheGameFaces)
{
    // A positive height is the cell: ascent + descent. The aliased face keeps
    // the replaced face's 220:36 split, so the em equals the cell.
    struct Case {
        int height;
        LONG tm_height, ascent, descent;
    } cases[] = {
        {13, 13, 11, 2},
        {20, 20, 17, 3},
        {24, 24, 21, 3},
        {-20, 20, 17, 3},  // a negative height is the em
        {-16, 16, 14, 2},
    };
    for (const Case& c : cases) {
        FontDC f(game_font(c.height));
        ASSERT_NE(f.font, nullptr) << c.height;
        TEXTMETRICA tm{};
        ASSERT_TRUE(GetTextMetricsA(f.dc, &tm));
        EXPECT_EQ(tm.tmHeight, c.tm_height) << c.height;
        EXPECT_EQ(tm.tmAscent, c.ascent) << c.height;
        EXPECT_EQ(tm.tmDescent, c.descent) << c.height;
        EXPECT_EQ(tm.tmCharSet, SHIFTJIS_CHARSET);
        EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << "fixed pitch face";
        EXPECT_EQ(tm.tmInternalLeading, 0) << "the em fills the cell";
        char face[LF_FACESIZE];
        EXPECT_GT(GetTextFaceA(f.dc, sizeof face, face), 0);
        EXPECT_STREQ(face, "ＭＳ ゴシック");
    }
}

TEST(GdiFont, OtherFacesUseTheirOwnCellSplit)
{
    // A face outside the alias table is sized by its own ascent and descent:
    // the cell is still the requested height, the em is smaller.
    FontDC f(CreateFontA(40, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "DejaVu Sans"));
    ASSERT_NE(f.font, nullptr);
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(f.dc, &tm));
    EXPECT_EQ(tm.tmHeight, 40);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, 40);
    EXPECT_GT(tm.tmInternalLeading, 0);
}

TEST(GdiFont, AdvancesAndAbcWidthsOfFullAndHalfWidthCharacters)
{
    FontDC f(game_font(20));
    struct Case {
        UINT code;
        int advance;
        bool blank;
    } cases[] = {
        {'A', 10, false},
        {'g', 10, false},
        {0x82A0, 20, false},  // あ
        {0x8140, 20, true},   // full-width space
        {' ', 10, true},
        {0x8740, 20, false},  // ① (an NEC extension: decoded as CP932, not as plain Shift-JIS)
        {0xB1, 10, false},    // half-width katakana ｱ
    };
    for (const Case& c : cases) {
        Glyph g = fetch(f.dc, c.code, GGO_BITMAP);
        ASSERT_NE(g.size, GDI_ERROR) << std::hex << c.code;
        EXPECT_EQ(g.gm.gmCellIncX, c.advance) << std::hex << c.code;
        EXPECT_EQ(g.gm.gmCellIncY, 0);
        ABC abc{};
        ASSERT_TRUE(GetCharABCWidthsA(f.dc, c.code, c.code, &abc)) << std::hex << c.code;
        EXPECT_EQ(abc.abcA + static_cast<int>(abc.abcB) + abc.abcC, c.advance) << std::hex << c.code;
        EXPECT_EQ(abc.abcA, g.gm.gmptGlyphOrigin.x);
        if (c.blank) {
            // GDI's blank glyph: no data, a 1 x 1 box.
            EXPECT_EQ(g.size, 0u) << std::hex << c.code;
            EXPECT_EQ(g.gm.gmBlackBoxX, 1u);
            EXPECT_EQ(g.gm.gmBlackBoxY, 1u);
        } else {
            EXPECT_GT(g.size, 0u) << std::hex << c.code;
            EXPECT_EQ(abc.abcB, g.gm.gmBlackBoxX);
            EXPECT_LE(g.gm.gmBlackBoxX, 21u);
            EXPECT_LE(g.gm.gmptGlyphOrigin.y, 19);
        }
    }
}

TEST(GdiFont, OneBitGlyphsHaveDwordRowsMostSignificantBitFirst)
{
    FontDC f(game_font(24));
    for (UINT code : {UINT('A'), UINT('i'), 0x8A7DU /* 漢 */, 0x82A0U /* あ */}) {
        Glyph g = fetch(f.dc, code, GGO_BITMAP);
        ASSERT_NE(g.size, GDI_ERROR);
        const UINT w = g.gm.gmBlackBoxX, h = g.gm.gmBlackBoxY;
        const UINT pitch = (w + 31) / 32 * 4;
        ASSERT_EQ(g.size, pitch * h) << std::hex << code;
        // The ink lies in the box and nothing lies beyond it: the box's first
        // and last rows hold ink.
        std::vector<bool> row(h);
        int ink = 0;
        for (UINT y = 0; y < h; ++y)
            for (UINT x = 0; x < pitch * 8; ++x) {
                bool set = bit_at(g, pitch, x, y);
                if (x >= w) {
                    EXPECT_FALSE(set) << "bit beyond the box at " << x << "," << y;
                } else if (set) {
                    row[y] = true;
                    ++ink;
                }
            }
        EXPECT_GT(ink, static_cast<int>(w));
        EXPECT_TRUE(row.front());
        EXPECT_TRUE(row.back());
    }
}

TEST(GdiFont, GreyGlyphsHave65LevelsInDwordRows)
{
    FontDC f(game_font(24));
    Glyph g = fetch(f.dc, 0x8A7D, GGO_GRAY8_BITMAP);  // 漢
    ASSERT_NE(g.size, GDI_ERROR);
    const UINT w = g.gm.gmBlackBoxX, h = g.gm.gmBlackBoxY;
    const UINT pitch = (w + 3) & ~3u;
    ASSERT_EQ(g.size, pitch * h);
    int top = 0, partial = 0;
    for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < pitch; ++x) {
            uint8_t v = g.data[y * pitch + x];
            ASSERT_LE(v, 64);
            if (x >= w) {
                EXPECT_EQ(v, 0);
            }
            top += v == 64;
            partial += v > 0 && v < 64;
        }
    EXPECT_GT(top, 0);
    EXPECT_GT(partial, 0);
    // The grey box covers about the same place as the 1-bit one.
    Glyph mono = fetch(f.dc, 0x8A7D, GGO_BITMAP);
    EXPECT_NEAR(static_cast<int>(mono.gm.gmBlackBoxX), static_cast<int>(w), 2);
    EXPECT_NEAR(mono.gm.gmptGlyphOrigin.y, g.gm.gmptGlyphOrigin.y, 2);
}

TEST(GdiFont, RefusesWhatGdiRefuses)
{
    FontDC f(game_font(20));
    GLYPHMETRICS gm{};
    std::vector<uint8_t> small(4, 0xAB);
    ABC abc{};
    // The glyph of あ needs far more than 4 bytes: nothing is written.
    EXPECT_EQ(GetGlyphOutlineA(f.dc, 0x82A0, GGO_BITMAP, &gm, 4, small.data(), &kIdentity), GDI_ERROR);
    EXPECT_EQ(small, std::vector<uint8_t>(4, 0xAB));
    struct Case {
        const char* what;
        HDC dc;
        UINT code;
        UINT format;
        const MAT2* mat;
    } cases[] = {
        {"a lead byte with no trail byte", f.dc, 0x8200, GGO_BITMAP, &kIdentity},
        {"a code above 16 bits", f.dc, 0x182A0, GGO_BITMAP, &kIdentity},
        {"no matrix", f.dc, 'A', GGO_BITMAP, nullptr},
        {"outlines", f.dc, 'A', GGO_NATIVE, &kIdentity},
        {"a context that is not one", reinterpret_cast<HDC>(&gm), 'A', GGO_BITMAP, &kIdentity},
        {"no context", nullptr, 'A', GGO_BITMAP, &kIdentity},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetGlyphOutlineA(c.dc, c.code, c.format, &gm, 0, nullptr, c.mat), GDI_ERROR) << c.what;
    EXPECT_FALSE(GetCharABCWidthsA(f.dc, 0x8200, 0x8200, &abc));
    EXPECT_FALSE(GetCharABCWidthsA(f.dc, 'B', 'A', &abc));
    EXPECT_FALSE(GetCharABCWidthsA(reinterpret_cast<HDC>(&gm), 'A', 'A', &abc));
    EXPECT_FALSE(GetTextMetricsA(nullptr, nullptr));
    EXPECT_EQ(SelectObject(f.dc, reinterpret_cast<HGDIOBJ>(&gm)), nullptr);
    EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
}

TEST(GdiFont, DeletedFontLivesOnInTheContextThatHoldsIt)
{
    HDC dc = GetDC(nullptr);
    HFONT font = game_font(24);
    HGDIOBJ stock = SelectObject(dc, font);
    ASSERT_NE(stock, nullptr);
    EXPECT_TRUE(DeleteObject(font));
    // The handle is retired, but the context still draws with the font.
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    EXPECT_EQ(tm.tmHeight, 24);
    HDC other = GetDC(nullptr);
    EXPECT_EQ(SelectObject(other, font), nullptr);
    EXPECT_FALSE(DeleteObject(font));
    // Selecting the stock font back frees it; the context goes on with the stock font.
    EXPECT_NE(SelectObject(dc, stock), nullptr);
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    EXPECT_EQ(tm.tmHeight, 16);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 0) << "a released context is not one any more";
    EXPECT_TRUE(DeleteDC(other));
}

TEST(GdiFont, ReturnsTheFontsDescription)
{
    HFONT font = game_font(13, 1000);
    LOGFONTA lf{};
    ASSERT_EQ(GetObjectA(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfHeight, 13);
    EXPECT_EQ(lf.lfWeight, 1000);
    EXPECT_EQ(lf.lfCharSet, SHIFTJIS_CHARSET);
    EXPECT_EQ(lf.lfPitchAndFamily, FIXED_PITCH | FF_MODERN);
    EXPECT_STREQ(lf.lfFaceName, "ＭＳ ゴシック");
    DeleteObject(font);

    // A face name that fills all 32 bytes without a terminator is cut, not overrun.
    LOGFONTA wide{};
    wide.lfHeight = 16;
    std::memset(wide.lfFaceName, 'X', sizeof wide.lfFaceName);
    HFONT cut = CreateFontIndirectA(&wide);
    ASSERT_NE(cut, nullptr);
    ASSERT_GT(GetObjectA(cut, sizeof lf, &lf), 0);
    EXPECT_EQ(std::strlen(lf.lfFaceName), 31u);
    DeleteObject(cut);
}

TEST(GdiFont, BoldIsSynthesisedWhenTheFaceHasNoBold)
{
    FontDC regular(game_font(20));
    FontDC bold(game_font(20, 1000));
    Glyph r = fetch(regular.dc, 'l', GGO_BITMAP);
    Glyph b = fetch(bold.dc, 'l', GGO_BITMAP);
    EXPECT_EQ(b.gm.gmBlackBoxX, r.gm.gmBlackBoxX + 1);
    EXPECT_EQ(b.gm.gmCellIncX, r.gm.gmCellIncX + 1);
}

TEST(GdiFont, MatrixScalesTheGlyph)
{
    FontDC f(game_font(20));
    const MAT2 twice_wide = {{0, 2}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS plain{}, wide{};
    ASSERT_NE(GetGlyphOutlineA(f.dc, 0x82A0, GGO_BITMAP, &plain, 0, nullptr, &kIdentity), GDI_ERROR);
    ASSERT_NE(GetGlyphOutlineA(f.dc, 0x82A0, GGO_BITMAP, &wide, 0, nullptr, &twice_wide), GDI_ERROR);
    EXPECT_NEAR(static_cast<double>(wide.gmBlackBoxX), 2.0 * plain.gmBlackBoxX, 2.0);
    EXPECT_EQ(wide.gmBlackBoxY, plain.gmBlackBoxY);
    EXPECT_EQ(wide.gmCellIncX, 40);
}
