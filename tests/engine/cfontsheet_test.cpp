// Font sheets and text sprites on the in-memory device with real glyphs of
// the game's face: the build's placement and sizes, its limits, LFD loads
// through the checked reader, and the quads the text sprites push.
#include "engine/cfontsheet.h"

#include "d3d9_shim.h"
#include "engine/cfont.h"
#include "engine/cfontmgr.h"
#include "engine/csprite2d.h"
#include "engine/csprite3d.h"
#include "engine/ctexture.h"
#include "engine/ctexturemgr.h"
#include "platform/engine_start.h"
#include "platform/game3d.h"
#include "tools/lib/lfd_writer.h"
#include "tools/lib/mklfd.h"
#include "platform/file_layer.h"
#include "test_paths.h"

#include "null_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace sd = shim::d3d9;

namespace {

// The cell heights, advances and ink checked below are those of this face, so changing it means
// rechecking the expected numbers.
const char* kFace = "ＭＳ ゴシック";

// Installs the globals that the sheet, font and sprite code reads, and takes them down again at
// the end of the test. It must be declared before anything is created from its managers, and the
// tests release their sheets, sprites and fonts while it is still alive.
struct Engine : NullDevice {
    CTextureMgr* textures = nullptr;
    CFontMgr* fonts = nullptr;
    Engine() : NullDevice(64, 64, NullDevice::LOCKABLE)
    {
        g_pDevice = dev;
        // The format report the texture kinds choose from.
        savedFormats = g_AdapterInfo.formats;
        // With a single format in the report, A8R8G8B8 is the only one the texture kinds can
        // choose, which is why pixels() can read four bytes per pixel.
        g_AdapterInfo.formats.textureFormatCount = 1;
        g_AdapterInfo.formats.textureFormats[0] = D3DFMT_A8R8G8B8;
        textures = new CTextureMgr(dev);
        fonts = new CFontMgr(dev);
        g_pTextureMgr = textures;
        g_pSprite2DMgr = new CSprite2DMgr(dev);
        g_pSprite3DMgr = new CSprite3DMgr(dev);
        g_pFontSprite2DMgr = new CFontSprite2DMgr(dev);
        g_pFontSprite3DMgr = new CFontSprite3DMgr(dev);
    }
    ~Engine()
    {
        // Several tests lower these limits, and a failed ASSERT leaves a test before its own
        // reset. Zero stands for no limit in these tests, so the next test starts unrestricted.
        g_AdapterInfo.caps.maxTextureWidth = g_AdapterInfo.caps.maxTextureHeight = 0;
        // The managers go in the reverse order of their creation: text sprites before the sprite
        // lists they hold, and textures last, because sheets and lists refer to them.
        delete g_pFontSprite3DMgr;
        delete g_pFontSprite2DMgr;
        delete g_pSprite3DMgr;
        delete g_pSprite2DMgr;
        g_pFontSprite3DMgr = nullptr;
        g_pFontSprite2DMgr = nullptr;
        g_pSprite3DMgr = nullptr;
        g_pSprite2DMgr = nullptr;
        g_pTextureMgr = nullptr;
        // Deleted through the fixture's own pointers, so it makes no difference if a test has
        // changed g_pTextureMgr.
        delete fonts;
        delete textures;
        g_pDevice = nullptr;
        g_AdapterInfo.formats = savedFormats;
    }
    AdapterFormatReport savedFormats{};
};

// A font that counts its drawing-context opens and closes.
struct CountingFont : CFont {
    using CFont::CFont;
    // The two counts are equal exactly when each open was followed by a close that found the
    // context open.
    int begins = 0, ends = 0;
    void BeginDC(bool update) override
    {
        ++begins;
        CFont::BeginDC(update);
    }
    void EndDC() override
    {
        // A close with nothing open is not counted. The flag has to be read before the base call,
        // which leaves the context closed.
        if (dcOpen)
            ++ends;
        CFont::EndDC();
    }
};

// Copies a texture into a tightly packed array, so that pixel (x, y) is out[y * width + x]
// whatever the pitch is. The checks are EXPECT because ASSERT cannot be used in a function that
// returns a value.
std::vector<uint32_t> pixels(CTexture* t, uint32_t* width)
{
    void* bits = nullptr;
    uint32_t pitch = 0, w = 0, h = 0;
    D3DFORMAT f = D3DFMT_UNKNOWN;
    EXPECT_TRUE(t->Lock(nullptr, &bits, &pitch, &w, &h, &f));
    EXPECT_EQ(f, D3DFMT_A8R8G8B8);
    std::vector<uint32_t> out(size_t(w) * h);
    // Copied row by row, since the pitch may be larger than the four bytes per pixel that the
    // width needs.
    for (uint32_t y = 0; y < h; ++y)
        std::memcpy(&out[size_t(y) * w], static_cast<uint8_t*>(bits) + size_t(y) * pitch, size_t(w) * 4);
    t->Unlock();
    *width = w;
    return out;
}

// Records the 2D quads a text sprite pushes.
struct Recorder2D : CSprite2D {
    using CSprite2D::CSprite2D;
    std::vector<Vertex2D> pushed;
    bool Push(const Vertex2D* v, uint32_t count) override
    {
        // The count is in triangles, three vertices each. A glyph's quad is two triangles, so one
        // character adds 6 vertices, and character n starts at index 6 * n.
        pushed.insert(pushed.end(), v, v + 3 * count);
        return true;
    }
};

struct Recorder3D : CSprite3D {
    using CSprite3D::CSprite3D;
    std::vector<Vertex3D> pushed;
    bool Push(const Vertex3D* v, uint32_t count) override
    {
        // Counted as in the 2D recorder: 3 vertices per triangle, 6 per glyph. The base Push is
        // not called, so the vertices end up only here.
        pushed.insert(pushed.end(), v, v + 3 * count);
        return true;
    }
};

}  // namespace

TEST(CBaseFontSheet, BuildPlacesEachDistinctCharacterOnce)
{
    Engine e;
    CFont* font = e.fonts->Create(kFace, 20, false, false);
    ASSERT_NE(font, nullptr);
    CBaseFontSheet* sheet = new CBaseFontSheet(e.textures);
    ASSERT_TRUE(sheet->Build("AAB", font, false));
    // One reference belongs to the test and one to the sheet, which keeps the font for a later
    // Rebuild.
    EXPECT_EQ(font->refCount, 2u);
    EXPECT_EQ(sheet->glyphCount, 2);
    EXPECT_EQ(sheet->sheetCount, 1);
    EXPECT_EQ(sheet->fontSize, 20);
    // 3 bytes of 22 x 22 cells need 1452 pixels: a 64 x 64 sheet.
    EXPECT_EQ(sheet->sheetWidth, 64);
    // The next smaller square, 32 x 32, has only 1024 pixels, fewer than the 1452 needed. The
    // estimate counts the bytes of the text, so the repeated A adds to it although it gets no
    // second cell.
    EXPECT_EQ(sheet->sheetHeight, 64);
    const GlyphRecord* a = sheet->Glyph('A');
    const GlyphRecord* b = sheet->Glyph('B');
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->sheet, 0);
    EXPECT_EQ(a->left, 0);
    EXPECT_EQ(a->top, 0);
    EXPECT_EQ(a->bottom, 22);
    EXPECT_EQ(a->right, a->left + a->cellWidth);
    // Cells sit side by side without a gap: B's left edge is A's right edge.
    EXPECT_EQ(b->left, a->cellWidth);
    EXPECT_EQ(b->top, 0);
    EXPECT_EQ(sheet->Glyph('C'), nullptr);
    int32_t aw = 0, cell = 0, cw = 0;
    EXPECT_TRUE(sheet->GetCharWidths("B", &aw, &cell, &cw));
    EXPECT_EQ(cell, b->cellWidth);
    // The width outputs may be null; the return value alone tells whether the character has a
    // glyph.
    EXPECT_FALSE(sheet->GetCharWidths("C", nullptr, nullptr, nullptr));
    int32_t size = 0;
    sheet->GetFontSize(&size);
    EXPECT_EQ(size, 20);

    // Each glyph's cell holds exactly what CFont::DrawChar writes at (1, 1)
    // of an empty texture of the sheet's size, in opaque white.
    uint32_t w = 0;
    const std::vector<uint32_t> sheetPixels = pixels(sheet->sheets[0], &w);
    for (const char* ch : {"A", "B"}) {
        const GlyphRecord* g = sheet->Glyph(static_cast<uint8_t>(*ch));
        CTexture* alone = e.textures->CreateOffscreen(64, 64, FORMAT_KIND_ANY_UNCOMPRESSED_FIRST);
        ASSERT_NE(alone, nullptr);
        font->SetTarget(alone);
        font->BeginDC(false);
        font->DrawChar(1, 1, 0xFFFFFFFF, static_cast<uint8_t>(*ch));
        font->EndDC();
        font->SetTarget(nullptr);
        uint32_t aloneW = 0;
        const std::vector<uint32_t> want = pixels(alone, &aloneW);
        int inked = 0;
        for (int y = 0; y < g->bottom - g->top; ++y)
            for (int x = 0; x < g->right - g->left; ++x) {
                // Coordinates inside the cell are moved by the cell's corner to find the pixel on
                // the sheet, while the lone glyph is read from the corner of its own texture.
                const uint32_t got = sheetPixels[size_t(g->top + y) * w + g->left + x];
                ASSERT_EQ(got, want[size_t(y) * aloneW + x]) << ch << " " << x << "," << y;
                inked += got != 0;
            }
        // Without this check two blank images would count as a match.
        EXPECT_GT(inked, 0) << ch;
        alone->Release();
    }

    // Rebuild keeps the font and makes new sheets for the new text.
    ASSERT_TRUE(sheet->Rebuild("0123456789"));
    // Rebuild takes no font argument. It uses the one the sheet already holds, so the count stays
    // at 2 instead of growing.
    EXPECT_EQ(font->refCount, 2u);
    EXPECT_EQ(sheet->glyphCount, 10);
    EXPECT_EQ(sheet->Glyph('A'), nullptr);
    // 10 bytes at 20 pixels need 4840 pixels: 128 x 128, five rows of 22.
    EXPECT_EQ(sheet->sheetWidth, 128);
    // Rows start at multiples of the 22-pixel cell height: 0, 22, 44 and so on.
    EXPECT_EQ(sheet->Glyph('9')->top % 22, 0);
    sheet->Release();
    EXPECT_EQ(font->refCount, 1u);
    font->Release();
}

TEST(CBaseFontSheet, BuildOpensOneDrawingContextPerCharacter)
{
    Engine e;
    CountingFont* font = new CountingFont(e.fonts);
    ASSERT_TRUE(font->Create(kFace, 20, false, false));
    CBaseFontSheet* sheet = new CBaseFontSheet(e.textures);
    // Four characters that need room: each opens and closes the context once.
    ASSERT_TRUE(sheet->Build("ABAC", font, false));
    // ABAC has three distinct letters but four opens: the repeated A opens the context too,
    // because the sheet still has room when it is reached.
    EXPECT_EQ(font->begins, 4);
    EXPECT_EQ(font->ends, 4);
    EXPECT_EQ(font->dcOpen, 0);
    // The build detaches its sheet texture from the font when it is done, so the font holds no
    // target between builds.
    EXPECT_EQ(font->target, nullptr);

    // Narrow sheets fill up: each new sheet reopens the context on itself,
    // and every open is closed.
    g_AdapterInfo.caps.maxTextureWidth = 32;
    g_AdapterInfo.caps.maxTextureHeight = 32;
    font->begins = font->ends = 0;
    ASSERT_TRUE(sheet->Build("ABCDEFGH", font, false));
    EXPECT_GT(sheet->sheetCount, 1);
    // One open per character, plus one for each sheet after the first. With 4 sheets, for example,
    // that would be 8 + 3 = 11.
    EXPECT_EQ(font->begins, 8 + sheet->sheetCount - 1);
    EXPECT_EQ(font->ends, font->begins);
    for (int32_t s = 0; s < sheet->sheetCount; ++s)
        EXPECT_NE(sheet->sheets[s], nullptr);
    sheet->Release();
    font->Release();
}

TEST(CBaseFontSheet, ARepeatedCharacterNeedsNoRoomOnAFullSheet)
{
    Engine e;
    CFont* font = e.fonts->Create(kFace, 20, false, false);
    ASSERT_NE(font, nullptr);
    CBaseFontSheet* sheet = new CBaseFontSheet(e.textures);
    g_AdapterInfo.caps.maxTextureWidth = 32;
    g_AdapterInfo.caps.maxTextureHeight = 32;
    // The longest run of distinct characters that exactly fills its last
    // sheet: one more distinct character opens a new one, a repeat must not.
    const std::string letters = "ABCDEFGHIJKLMNOP";
    std::string full;
    int32_t sheets = 0;
    // Builds the first k letters and then the first k + 1. When the extra letter raises the sheet
    // count, the k letters had filled their last sheet. The bound on k keeps k + 1 within the
    // string, and the same sheet object is rebuilt each time.
    for (size_t k = 1; k < letters.size() && full.empty(); ++k) {
        ASSERT_TRUE(sheet->Build(letters.substr(0, k).c_str(), font, false));
        const int32_t now = sheet->sheetCount;
        ASSERT_TRUE(sheet->Build(letters.substr(0, k + 1).c_str(), font, false));
        if (sheet->sheetCount > now) {
            full = letters.substr(0, k);
            sheets = now;
        }
    }
    // Guards the test itself: without a found boundary the check below would prove nothing.
    ASSERT_FALSE(full.empty());
    // After the first copy of the run the last sheet is full, and everything that follows is a
    // repeat. If the run were AB, the text would be ABAAB. The sheet count must therefore match
    // that of the run alone.
    ASSERT_TRUE(sheet->Build((full + "A" + full).c_str(), font, false));
    EXPECT_EQ(sheet->sheetCount, sheets);
    g_AdapterInfo.caps.maxTextureWidth = g_AdapterInfo.caps.maxTextureHeight = 0;
    sheet->Release();
    font->Release();
}

TEST(CBaseFontSheet, BuildRefusesWhatItCannotPlace)
{
    Engine e;
    CFont* font = e.fonts->Create(kFace, 20, false, false);
    ASSERT_NE(font, nullptr);
    CBaseFontSheet* sheet = new CBaseFontSheet(e.textures);
    // A sheet narrower than any cell: every character asks for a new sheet
    // until the 32nd, which ends the build with false (and no 33rd slot).
    g_AdapterInfo.caps.maxTextureWidth = 8;
    g_AdapterInfo.caps.maxTextureHeight = 8;
    EXPECT_FALSE(sheet->Build("A", font, false));
    // The count stays at the 31 sheets reached before the refused request, so it can still be read
    // after the failure.
    EXPECT_EQ(sheet->sheetCount, 31);
    // A failed build must detach the target as well, or the font would keep pointing at a sheet
    // texture it does not own.
    EXPECT_EQ(font->target, nullptr);
    g_AdapterInfo.caps.maxTextureWidth = g_AdapterInfo.caps.maxTextureHeight = 0;

    // No sheet texture: false, and the font never draws without a target.
    g_pTextureMgr = nullptr;
    EXPECT_FALSE(sheet->Build("A", font, false));
    g_pTextureMgr = e.textures;
    EXPECT_EQ(font->target, nullptr);
    EXPECT_FALSE(sheet->Build(nullptr, font, false));
    EXPECT_FALSE(sheet->Build("A", nullptr, false));
    sheet->Release();
    font->Release();
}

TEST(CBaseFontSheet, TallSheetsKeepARowCursorForEveryRow)
{
    Engine e;
    // Cells are the font size plus 2 pixels high, so size 1 gives 3-pixel rows, and 4096 / 3
    // leaves room for 1365 of them.
    CFont* font = e.fonts->Create(kFace, 1, false, false);
    ASSERT_NE(font, nullptr);
    // One-pixel text on an 8-pixel-wide, 4096-high sheet has 1365 rows of
    // three pixels; 3100 distinct characters (two or three to a row) fill
    // more than 1024 of them. Codes without an index pad the text to the
    // length that asks for a 4096 side.
    g_AdapterInfo.caps.maxTextureWidth = 8;
    std::string text;
    // Each lead byte offers 188 trail bytes, 0x40 to 0xFC without 0x7F. The limit of 6200 bytes
    // stops the loops at 3100 two-byte characters, within the 17th lead byte.
    for (int lead = 0x88; lead <= 0x9F && text.size() < 6200; ++lead)
        for (int trail = 0x40; trail <= 0xFC && text.size() < 6200; ++trail) {
            // 0x7F is not a valid trail byte in Shift-JIS.
            if (trail == 0x7F)
                continue;
            text += static_cast<char>(lead);
            text += static_cast<char>(trail);
        }
    // At 9 pixels per byte, 470000 bytes ask for 4230000 pixels, just above the 4194304 of a 2048
    // x 2048 sheet, so the side becomes 4096. The padding has no glyph index and so adds no
    // records.
    while (text.size() < 470000)
        text += "\xFD\x40";
    CBaseFontSheet* sheet = new CBaseFontSheet(e.textures);
    ASSERT_TRUE(sheet->Build(text.c_str(), font, false));
    // Only the width limit was set, so the width is cut to 8 while the height keeps the full 4096.
    EXPECT_EQ(sheet->sheetWidth, 8);
    EXPECT_EQ(sheet->sheetHeight, 4096);
    EXPECT_EQ(sheet->glyphCount, 3100);
    int32_t lowest = 0;
    for (int32_t i = 0; i < sheet->glyphCount; ++i)
        lowest = std::max<int32_t>(lowest, sheet->glyphRecords[i].top);
    // Dividing a top by the 3-pixel row height gives its row number. Even at three characters to a
    // row, 3100 of them need 1034 rows, so rows numbered 1024 and above are in use.
    EXPECT_GE(lowest / 3, 1024);
    // At two characters to a row, 3100 would need 1550 rows, more than the 1365 of one sheet but
    // well within two.
    EXPECT_LE(sheet->sheetCount, 2);
    sheet->Release();
    font->Release();
}

TEST(CBaseFontSheet, LoadsCheckedImagesOnly)
{
    Engine e;
    LfdImage img;
    img.fontSize = 20;
    img.sheetWidth = 64;
    img.sheetHeight = 64;
    img.sheetNames = {"sheet0"};
    img.records.push_back(GlyphRecord{0, 1, 12, 0, 0, 0, 12, 22});
    // This cell starts at x = 12, where the first one ends, and is 22 wide, so its right edge is
    // 34.
    img.records.push_back(GlyphRecord{0, 2, 22, 0, 12, 0, 34, 22});
    img.glyphIndex[lfd_code_to_index('A')] = 0;
    img.glyphIndex[lfd_code_to_index(0x82A0)] = 1;
    bytes_t bytes;
    std::string error;
    ASSERT_TRUE(lfd_write(img, bytes, error)) << error;

    CBaseFontSheet* sheet = new CBaseFontSheet(e.textures);
    // With a null source the records and the index are loaded but no sheet texture is, which is
    // enough for measuring text.
    ASSERT_TRUE(sheet->LoadFromImage(bytes.data(), bytes.size(), nullptr, 0));
    EXPECT_EQ(sheet->fontSize, 20);
    EXPECT_EQ(sheet->sheetCount, 1);
    EXPECT_EQ(sheet->glyphCount, 2);
    EXPECT_EQ(sheet->sheets[0], nullptr);  // no source: no texture
    ASSERT_NE(sheet->Glyph(0x82A0), nullptr);
    EXPECT_EQ(sheet->Glyph(0x82A0)->left, 12);
    int32_t a = 0;
    EXPECT_TRUE(sheet->GetCharWidths("A", &a, nullptr, nullptr));
    EXPECT_EQ(a, 1);

    // Lower-case magic is accepted.
    bytes_t lower = bytes;
    lower[0] = 'l';
    lower[1] = 'f';
    lower[2] = 'd';
    EXPECT_TRUE(sheet->LoadFromImage(lower.data(), lower.size(), nullptr, 0));

    // A short image, or a record number past the glyph count, is refused
    // and leaves nothing half-loaded.
    struct Bad {
        const char* what;
        bytes_t image;
    };
    bytes_t wild = bytes;
    // Skips the 12 bytes in front of the index table and then two bytes per entry to reach the
    // entry for 'A'. It now names record 7, while the image holds only records 0 and 1.
    wild[12 + 2 * lfd_code_to_index('A')] = 7;
    const Bad bad[] = {{"short", bytes_t(bytes.begin(), bytes.end() - 1)}, {"record past count", wild}, {"empty", {}}};
    for (const Bad& b : bad) {
        EXPECT_FALSE(sheet->LoadFromImage(b.image.data(), b.image.size(), nullptr, 0)) << b.what;
    }
    // A sheet that cannot be loaded fails the load.
    EXPECT_FALSE(sheet->LoadFromImage(bytes.data(), bytes.size(), ".png", FORMAT_KIND_TEXTURE32));
    // The glyphs of the earlier successful loads must be gone too: a failed load leaves the sheet
    // empty, not in its previous state.
    EXPECT_EQ(sheet->glyphCount, 0);
    EXPECT_EQ(sheet->Glyph('A'), nullptr);
    EXPECT_FALSE(sheet->LoadFromFile("no such file.lfd", nullptr, 0));
    sheet->Release();
}

TEST(CFontSprite2D, TextAdvancesAndQuads)
{
    Engine e;
    CFont* font = e.fonts->Create(kFace, 20, false, false);
    ASSERT_NE(font, nullptr);
    CFontSprite2D* text = g_pFontSprite2DMgr->Create("BA\x82\xa0", 64, font, false, false);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->sheetCount, 1);
    // Swap in a recording list for sheet 0.
    Recorder2D* rec = new Recorder2D(g_pSprite2DMgr);
    rec->AttachTexture(0, text->sheets[0]);
    // The text sprite takes over the recorder's only reference in place of the released list.
    // Releasing the text also ends the recorder, so rec must not be used after that.
    text->sprites[0]->Release();
    text->sprites[0] = rec;

    const GlyphRecord* b = text->Glyph('B');
    const GlyphRecord* a = text->Glyph('A');
    const GlyphRecord* hira = text->Glyph(0x82A0);
    ASSERT_TRUE(a && b && hira);
    text->Begin(0);
    text->DrawText("BA\x82\xa0", 100, 50, 0.5f, 0xFF00FF00);
    // Three characters at 6 vertices each; their first vertices are at 0, 6 and 12.
    ASSERT_EQ(rec->pushed.size(), 18u);
    // Half-width letters advance half a cell (10), the kana a full one.
    EXPECT_EQ(rec->pushed[0].x, 100 + b->a);
    EXPECT_EQ(rec->pushed[6].x, 110 + a->a);
    EXPECT_EQ(rec->pushed[12].x, 120 + hira->a);
    EXPECT_EQ(rec->pushed[0].y, 50);
    EXPECT_EQ(rec->pushed[2].y, 50 + 22);
    // Vertices 0 and 1 are the ends of the quad's top edge, and vertex 2 lies on its bottom edge.
    EXPECT_EQ(rec->pushed[1].x - rec->pushed[0].x, b->cellWidth);
    EXPECT_EQ(rec->pushed[0].z, 0.5f);
    EXPECT_EQ(rec->pushed[0].diffuse, 0xFF00FF00u);
    // Texture coordinates are the cell's pixel edges divided by the sheet size, with no half-texel
    // shift.
    EXPECT_FLOAT_EQ(rec->pushed[0].tu0, float(b->left) / float(text->sheetWidth));
    EXPECT_FLOAT_EQ(rec->pushed[2].tv0, float(b->bottom) / float(text->sheetHeight));

    struct Case {
        const char* text;
        int32_t spacing;
        bool half;
        TextPoint end;
    };
    // Pen positions after the text, starting from (0, 0). A full cell advances 20 plus the
    // spacing, so the kana ends at 22. A half-width letter advances half of both, 10 + 1 = 11, and
    // with half width off it advances like the kana. A line feed returns x to 0 and goes down 20.
    const Case cases[] = {
        {"\x82\xa0", 2, true, {22, 0}},
        {"A", 2, true, {11, 0}},
        {"A", 2, false, {22, 0}},
        {"\xFD\x40", 0, true, {20, 0}},  // no index: a full cell
        {"\xA0\x41", 0, true, {30, 0}},  // 0xA0 has no glyph here (a cell), 'A' is half
        {"A\nA", 0, true, {10, 20}},
        {"\t", 0, true, {80, 0}},
        {"AB\b", 0, true, {0, 0}},
        {" ", 0, true, {10, 0}},
    };
    for (const Case& c : cases) {
        text->Begin(c.spacing);
        text->halfWidth = c.half ? 1 : 0;
        TextPoint end{};
        text->GetTextEnd(&end, c.text, 0, 0);
        EXPECT_EQ(end.x, c.end.x) << c.text << " spacing " << c.spacing;
        // Only a line break changes y, so the spacing is added just for cases that end below the
        // first line.
        EXPECT_EQ(end.y, c.end.y + (c.end.y ? c.spacing : 0)) << c.text;
    }
    // The last case left half width on, so the check below sees a real change.
    text->DisableHalfWidth();
    EXPECT_EQ(text->halfWidth, 0);

    // Proportional: each glyph at pen + 1, advancing its cell and one.
    text->Begin(0);
    rec->pushed.clear();
    text->DrawTextProportional("BA", 0, 0, 0, 0);
    ASSERT_EQ(rec->pushed.size(), 12u);
    EXPECT_EQ(rec->pushed[0].x, 1);
    // After B the pen is at cellWidth + 1, and A is drawn one pixel further on.
    EXPECT_EQ(rec->pushed[6].x, b->cellWidth + 2);
    TextPoint end{};
    text->GetTextEndProportional(&end, "BA \xFD\x40", 0, 0);
    // B and A advance by their cells plus one; the space and the code without an index take 10
    // each. In the fixed-width cases above, that same code took a full 20.
    EXPECT_EQ(end.x, b->cellWidth + 1 + a->cellWidth + 1 + 10 + 10);

    // Single characters: bytes taken, 0 without glyph.
    rec->pushed.clear();
    EXPECT_EQ(text->DrawChar("\x82\xa0", {0, 0, 22, 22}, 0, 0), 2);
    EXPECT_EQ(text->DrawChar("A", {0, 0, 22, 22}, 0, 0), 1);
    EXPECT_EQ(text->DrawCharRotate("B", {0, 0, 22, 22}, 0, 0, 100), 1);
    EXPECT_EQ(text->DrawCharRotateXYZ("B", {0, 0, 22, 22}, 0, 0, 1, 2, 3), 1);
    EXPECT_EQ(text->DrawChar("Z", {0, 0, 22, 22}, 0, 0), 0);
    EXPECT_EQ(text->DrawChar("", {0, 0, 22, 22}, 0, 0), 0);
    // The four calls that found a glyph pushed 6 vertices each, and the two that returned 0 pushed
    // nothing.
    EXPECT_EQ(rec->pushed.size(), 24u);

    text->Release();
    font->Release();
}

TEST(CFontSprite3D, LinesCentreOnTheStyle)
{
    Engine e;
    CFont* font = e.fonts->Create(kFace, 20, false, false);
    ASSERT_NE(font, nullptr);
    CFontSprite3D* text = g_pFontSprite3DMgr->Create("\x82\xa0", 64, font, false);
    ASSERT_NE(text, nullptr);
    Recorder3D* rec = new Recorder3D(g_pSprite3DMgr);
    text->sprites[0]->Release();
    text->sprites[0] = rec;

    // The longest line counts, in half-width columns: two kana make 4, and the tab brings the line
    // to 8.
    EXPECT_EQ(text->GetMaxLineLength("ab\n\x82\xa0\x82\xa0\t"), 8);
    EXPECT_EQ(text->GetMaxLineLength(""), 0);

    CStyle style;
    style.position[0] = 100;
    // The style has to be updated after its position is set and before the text is drawn with it.
    style.Update();
    const GlyphRecord* g = text->Glyph(0x82A0);
    ASSERT_NE(g, nullptr);
    text->Begin();
    text->DrawText("\x82\xa0", &style, 2.0f, 0xFFFFFFFF);
    ASSERT_EQ(rec->pushed.size(), 6u);
    // One line of two columns: the pen starts 10 left of the centre; the
    // glyph's centre lies at (A + pen + w / 2) world units scaled by 2/20,
    // turned half about the up axis (x mirrored) and moved to the style.
    const int32_t w = g->right - g->left, h = g->bottom - g->top;
    // The text size of 2 world units is spread over the 20-pixel font size, so one font pixel is
    // 0.1 units.
    const float k = 2.0f / 20.0f;
    const float cx = 100 - (g->a - 10 + w / 2) * k, cy = (10 + h / 2) * k;
    // Vertices 0 and 2 are opposite corners, so their mean is the centre of the quad.
    const float midX = (rec->pushed[0].x + rec->pushed[2].x) / 2, midY = (rec->pushed[0].y + rec->pushed[2].y) / 2;
    EXPECT_NEAR(midX, cx, 1e-4);
    EXPECT_NEAR(midY, cy, 1e-4);
    // The quad is as high as the requested size, 2.0, and not the 22-pixel cell height times the
    // scale, which would be 2.2. Its width does follow the cell, as the next check shows.
    EXPECT_NEAR(rec->pushed[0].y - rec->pushed[2].y, 2.0f, 1e-4);
    EXPECT_NEAR(std::abs(rec->pushed[0].x - rec->pushed[2].x), w * k, 1e-4);
    text->End();

    // A text without glyphs pushes nothing.
    rec->pushed.clear();
    text->DrawTextProportional("\xFD\x40 \t", &style, 2.0f, 0);
    EXPECT_TRUE(rec->pushed.empty());
    text->Release();
    font->Release();
}

TEST(FontSpriteMgr, FailedCreationsLeaveNothing)
{
    Engine e;
    CFont* font = e.fonts->Create(kFace, 20, false, false);
    ASSERT_NE(font, nullptr);
    // With 8-pixel sheets no cell at this size fits, so the build inside each Create fails and
    // must be undone.
    g_AdapterInfo.caps.maxTextureWidth = g_AdapterInfo.caps.maxTextureHeight = 8;
    EXPECT_EQ(g_pFontSprite2DMgr->Create("A", 16, font, false, false), nullptr);
    EXPECT_EQ(g_pFontSprite3DMgr->Create("A", 16, font, false), nullptr);
    g_AdapterInfo.caps.maxTextureWidth = g_AdapterInfo.caps.maxTextureHeight = 0;
    EXPECT_EQ(g_pFontSprite2DMgr->CreateFromFile("missing.lfd", nullptr, 16, false, 0), nullptr);
    EXPECT_EQ(g_pFontSprite3DMgr->CreateFromFile("missing.lfd", nullptr, 16, 0), nullptr);
    // An empty list head means that a failed creation has unlinked its half-made object, and the
    // sprite lists made for it are gone too.
    EXPECT_EQ(g_pFontSprite2DMgr->head, nullptr);
    EXPECT_EQ(g_pFontSprite3DMgr->head, nullptr);
    EXPECT_EQ(g_pSprite2DMgr->head, nullptr);
    // The test's own reference is the only one left, so the failed builds gave theirs back.
    EXPECT_EQ(font->refCount, 1u);
    font->Release();
}

TEST(Mklfd, SheetsReloadFromPngFilesAndFromALagArchive)
{
    mklfd_options options;
    options.text = "BA\x82\xa0 BA";
    options.size = 20;
    options.sheetBase = "mklfdtest";
    mklfd_result made;
    std::string error;
    ASSERT_TRUE(mklfd_build(options, made, error)) << error;
    ASSERT_EQ(made.sheets.size(), 1u);
    EXPECT_EQ(made.image.records.size(), 4u);  // B, A, the kana and the space
    const std::string dir = TAV_BINARY_DIR;
    ASSERT_TRUE(mklfd_write(made, dir + "/mklfdtest.lfd", dir, "", error)) << error;
    // The same result is written twice: above with an empty archive name, leaving the sheets as
    // separate picture files, and here with the sheets packed into one archive.
    ASSERT_TRUE(mklfd_write(made, dir + "/mklfdtest_lag.lfd", dir, dir + "/mklfdtest.lag", error)) << error;

    Engine e;
    CloseSearchSlots();
    // The loads below name the LFD files without a folder, so they resolve against this path. Both
    // file settings are put back at the end of the test.
    SetFileBasePath(dir.c_str());
    CFont* font = e.fonts->Create(kFace, 20, false, false);
    ASSERT_NE(font, nullptr);
    // The reference: a sheet built directly from the same text, face and size, which each reloaded
    // one must equal in records, index, pixels and quads.
    CFontSprite2D* built = g_pFontSprite2DMgr->Create(options.text.c_str(), 64, font, false, false);
    ASSERT_NE(built, nullptr);
    struct Source {
        const char* lfd;
        std::string source;
    };
    const Source sources[] = {{"mklfdtest.lfd", ".png"}, {"mklfdtest_lag.lfd", dir + "/mklfdtest.lag"}};
    for (const Source& src : sources) {
        CFontSprite2D* loaded =
            g_pFontSprite2DMgr->CreateFromFile(src.lfd, src.source.c_str(), 64, false, FORMAT_KIND_TEXTURE32);
        ASSERT_NE(loaded, nullptr) << src.lfd;
        ASSERT_EQ(loaded->glyphCount, built->glyphCount);
        // Each glyph record takes 12 bytes.
        EXPECT_EQ(std::memcmp(loaded->glyphRecords, built->glyphRecords, 12 * size_t(built->glyphCount)), 0);
        EXPECT_EQ(std::memcmp(loaded->glyphIndex, built->glyphIndex, sizeof built->glyphIndex), 0);
        EXPECT_EQ(loaded->fontSize, 20);
        ASSERT_NE(loaded->sheets[0], nullptr);
        uint32_t wl = 0, wb = 0;
        EXPECT_EQ(pixels(loaded->sheets[0], &wl), pixels(built->sheets[0], &wb)) << src.lfd;
        // Both draw the same quads.
        std::vector<Vertex2D> drawn[2];
        CFontSprite2D* both[2] = {built, loaded};
        for (int k = 0; k < 2; ++k) {
            Recorder2D* rec = new Recorder2D(g_pSprite2DMgr);
            rec->AttachTexture(0, both[k]->sheets[0]);
            // The real list is only set aside, not released. It goes back before the recorder is
            // released, so each text sprite still owns its own list when it ends.
            CSprite2D* kept = both[k]->sprites[0];
            both[k]->sprites[0] = rec;
            both[k]->Begin(0);
            // The literal is split because a hex escape takes in every hex digit that follows, so
            // a B written directly after \xa0 would become part of the number.
            both[k]->DrawText("A\x82\xa0" "B", 10, 20, 0, 0xFFFFFFFF);
            // Copied, because the recorder and its vertices end with the Release below.
            drawn[k] = rec->pushed;
            both[k]->sprites[0] = kept;
            rec->Release();
        }
        ASSERT_EQ(drawn[0].size(), 18u);
        EXPECT_EQ(std::memcmp(drawn[0].data(), drawn[1].data(), drawn[0].size() * sizeof(Vertex2D)), 0) << src.lfd;
        loaded->Release();
    }
    built->Release();
    font->Release();
    CloseSearchSlots();
    SetFileBasePath("");
}
