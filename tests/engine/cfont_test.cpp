// Fonts drawn into textures and the font stack, on the in-memory device with
// real glyphs of the game's face.
#include "engine/cfont.h"
#include "engine/cfontmgr.h"
#include "engine/ctexture.h"
#include "engine/ctexturemgr.h"

#include "d3d9_shim.h"

#include "null_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace sd = shim::d3d9;

namespace {

const char* kFace = "ＭＳ ゴシック";

struct Engine : NullDevice {
    CTextureMgr* textures = nullptr;
    CFontMgr* fonts = nullptr;
    Engine() : NullDevice(128, 64, NullDevice::LOCKABLE)
    {
        textures = new CTextureMgr(dev);
        fonts = new CFontMgr(dev);
    }
    ~Engine()
    {
        delete fonts;
        delete textures;
    }
    CTexture* texture(UINT w, UINT h, D3DFORMAT f)
    {
        CTexture* t = textures->CreateOffscreenEx(w, h, 1, 0, f, D3DPOOL_MANAGED);
        EXPECT_NE(t, nullptr);
        return t;
    }
};

// The texture's pixels as 32-bit words (or 16-bit values widened).
std::vector<uint32_t> pixels(CTexture* t)
{
    void* bits = nullptr;
    uint32_t pitch = 0, w = 0, h = 0;
    D3DFORMAT f = D3DFMT_UNKNOWN;
    EXPECT_TRUE(t->Lock(nullptr, &bits, &pitch, &w, &h, &f));
    std::vector<uint32_t> out(w * h);
    const UINT bpp = (f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8) ? 4 : 2;
    for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < w; ++x) {
            uint32_t v = 0;
            std::memcpy(&v, static_cast<uint8_t*>(bits) + y * pitch + x * bpp, bpp);
            out[y * w + x] = v;
        }
    t->Unlock();
    return out;
}

struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};

// The box of the pixels that differ from `blank`, within columns [x0, x1).
Box ink(const std::vector<uint32_t>& px, int w, uint32_t blank, int x0 = 0, int x1 = 1 << 20)
{
    Box b;
    const int h = static_cast<int>(px.size()) / w;
    for (int y = 0; y < h; ++y)
        for (int x = std::max(0, x0); x < std::min(w, x1); ++x)
            if (px[static_cast<size_t>(y * w + x)] != blank) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x + 1);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y + 1);
            }
    return b;
}

}  // namespace

TEST(CFont, FixedPitchAdvancesLinesAndTabs)
{
    Engine e;
    CFont* font = e.fonts->Create(kFace, 20, false, false);
    ASSERT_NE(font, nullptr);
    CTexture* tex = e.texture(256, 128, D3DFMT_A8R8G8B8);
    font->SetTarget(tex);
    e.fonts->PushFont(font, true);
    EXPECT_EQ(font->metrics.tmHeight, 20);

    struct Case {
        const char* text;
        int32_t advance;
    } cases[] = {
        {"", 0},
        {"あ", 20},
        {"A", 10},
        {"あA", 30},
        {" ", 10},
        {"\x81\x40", 20},  // full-width space
        {"A\r\nB", 10},    // the advance of the last line
        {"\x82", 20},      // a lead byte at the end: a two-byte code, the text ends there
    };
    for (const Case& c : cases)
        EXPECT_EQ(e.fonts->DrawText(0, 0, 0xFFFFFF, c.text), c.advance) << c.text;
    // A tab moves the fixed-pitch pen by its A width and four cells, the
    // proportional pen by exactly four cells.
    ABC tab{};
    font->GetCharWidths(0x09, &tab);
    EXPECT_EQ(e.fonts->DrawText(0, 0, 0xFFFFFF, "A\tB"), 10 + tab.abcA + 80 + 10);
    EXPECT_EQ(font->DrawTextProportional(0, 0, 0xFFFFFF, "\t"), 80);

    e.fonts->PopFont();
    font->Release();
    tex->Release();
}

TEST(CFont, DrawsOneBitGlyphsWhereTheLayoutPutsThem)
{
    Engine e;
    CFont* font = e.fonts->Create(kFace, 20, false, false);
    ASSERT_NE(font, nullptr);
    CTexture* tex = e.texture(128, 64, D3DFMT_A8R8G8B8);
    font->SetTarget(tex);
    e.fonts->PushFont(font, true);

    // "A", a line break (CR LF: two lines) and "A" again: the second sits two
    // line heights lower, back at x.
    EXPECT_EQ(e.fonts->DrawText(4, 0, 0x00336699, "A\r\nA"), 10);
    std::vector<uint32_t> px = pixels(tex);
    for (uint32_t v : px)
        ASSERT_TRUE(v == 0 || v == 0xFF336699) << std::hex << v;
    Box first = ink(std::vector<uint32_t>(px.begin(), px.begin() + 128 * 30), 128, 0);
    Box second = ink(std::vector<uint32_t>(px.begin() + 128 * 30, px.end()), 128, 0);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.left, first.left);
    EXPECT_EQ(second.top + 30, first.top + 40);
    // The glyph lies in the cell: below the line top, above the baseline.
    EXPECT_GE(first.top, 0);
    EXPECT_LE(first.bottom, font->metrics.tmAscent);

    e.fonts->PopFont();
    // Draws into a fresh 64 x 32 texture and answers its pixels.
    auto draw = [&](int32_t x, int32_t y, const char* text) {
        CTexture* t = e.texture(64, 32, D3DFMT_A8R8G8B8);
        font->SetTarget(t);
        e.fonts->PushFont(font, true);
        e.fonts->DrawText(x, y, 0xFFFFFF, text);
        e.fonts->PopFont();
        font->SetTarget(nullptr);
        std::vector<uint32_t> px = pixels(t);
        t->Release();
        return px;
    };
    // A glyph straddling the left edge keeps its columns from the edge on,
    // each in its own place.
    std::vector<uint32_t> whole = draw(0, 0, "\x82\xa0"), cut = draw(-6, 0, "\x82\xa0");
    ASSERT_FALSE(ink(whole, 64, 0).empty());
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x + 6 < 64; ++x)
            ASSERT_EQ(cut[static_cast<size_t>(y * 64 + x)], whole[static_cast<size_t>(y * 64 + x + 6)]) << x << "," << y;
    // A glyph wholly outside writes nothing.
    EXPECT_TRUE(ink(draw(-40, 0, "A"), 64, 0).empty());
    EXPECT_TRUE(ink(draw(0, 40, "A"), 64, 0).empty());
    EXPECT_TRUE(ink(draw(0, -40, "A"), 64, 0).empty());

    font->Release();
    tex->Release();
}

TEST(CFont, GreyGlyphsAndSixteenBitTargets)
{
    Engine e;
    CFont* font = e.fonts->Create(kFace, 24, false, false);
    ASSERT_NE(font, nullptr);

    // Smooth text on R5G6B5 has no grey writer: it is the 1-bit text.
    CTexture* a = e.texture(64, 32, D3DFMT_R5G6B5);
    CTexture* b = e.texture(64, 32, D3DFMT_R5G6B5);
    font->SetTarget(a);
    e.fonts->PushFont(font, true);
    EXPECT_EQ(font->greyTarget, 0);
    EXPECT_EQ(e.fonts->DrawTextSmooth(2, 2, 0xFF8040, "\x8a\xbf"), 24);  // 漢
    e.fonts->PopFont();
    font->SetTarget(b);
    e.fonts->PushFont(font, true);
    e.fonts->DrawText(2, 2, 0xFF8040, "\x8a\xbf");
    e.fonts->PopFont();
    EXPECT_EQ(pixels(a), pixels(b));
    for (uint32_t v : pixels(a))
        ASSERT_TRUE(v == 0 || v == ((0xFF >> 3) << 11 | (0x80 >> 2) << 5 | (0x40 >> 3))) << std::hex << v;

    // Grey text on A4R4G4B4: the whole box written, level 64 is alpha 0xF,
    // level 0 alpha 0, the colour's top four bits per channel.
    CTexture* grey = e.texture(64, 32, D3DFMT_A4R4G4B4);
    font->SetTarget(grey);
    e.fonts->PushFont(font, true);
    EXPECT_EQ(font->greyTarget, 1);
    e.fonts->DrawTextSmooth(2, 2, 0x12345678, "\x8a\xbf");
    e.fonts->PopFont();
    int full = 0, partial = 0;
    for (uint32_t v : pixels(grey)) {
        if (v == 0)
            continue;
        EXPECT_EQ(v & 0x0FFF, 0x0357u) << std::hex << v;
        full += (v >> 12) == 0xF;
        partial += (v >> 12) > 0 && (v >> 12) < 0xF;
    }
    EXPECT_GT(full, 0);
    EXPECT_GT(partial, 0);
    font->Release();
    for (CTexture* t : {a, b, grey})
        t->Release();
}

TEST(CFont, MeasureText)
{
    Engine e;
    CFont* font = e.fonts->Create(kFace, 20, false, false);
    ASSERT_NE(font, nullptr);
    e.fonts->PushFont(font, true);
    // Each character adds A + B + C, B raised to the grey glyph's box.
    const int32_t c = font->MeasureText("C");
    EXPECT_GE(c, 10);
    EXPECT_EQ(font->MeasureText("AB\nC"), c) << "only the last line counts";
    EXPECT_EQ(font->MeasureText("\x82\xa0\x82\xa0"), 2 * font->MeasureText("\x82\xa0"));
    std::string longer(3000, 'A');
    EXPECT_EQ(font->MeasureText(longer.c_str()), 1023 * font->MeasureText("A")) << "measured on the first 1023 bytes";
    e.fonts->PopFont();
    font->Release();
}

TEST(CFont, GlyphsLargerThanTheBufferAreSkipped)
{
    Engine e;
    CFont* font = e.fonts->Create(kFace, 24, false, true);
    ASSERT_NE(font, nullptr);
    e.fonts->PushFont(font, true);
    uint8_t bytes[8];
    std::memset(bytes, 0xAB, sizeof bytes);
    uint8_t* buffer = bytes;
    GLYPHMETRICS gm{};
    // A 24-pixel glyph needs far more than 8 bytes: nothing is fetched.
    EXPECT_EQ(font->GetGlyph(font->dc, 0x82A0, &gm, &buffer, false, sizeof bytes), 0u);
    EXPECT_EQ(font->GetGlyph(font->dc, 0x82A0, &gm, &buffer, true, sizeof bytes), 0u);
    for (uint8_t b : bytes)
        EXPECT_EQ(b, 0xAB) << "the buffer is left as it was";
    uint8_t* none = nullptr;
    EXPECT_EQ(font->GetGlyph(font->dc, 0x82A0, &gm, &none, false, 1 << 20), 0u) << "no buffer";
    e.fonts->PopFont();
    font->Release();
}

TEST(CFontMgr, TheStackHoldsSixteenFontsAndReferences)
{
    Engine e;
    CFont* font = e.fonts->Create(kFace, 13, false, false);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(e.fonts->DrawText(0, 0, 0, "A"), 0) << "an empty stack draws nothing";
    e.fonts->PopFont();  // nothing to pop
    e.fonts->PushFont(nullptr, true);
    EXPECT_EQ(e.fonts->stackTop, -1);
    for (int i = 0; i < 17; ++i)
        e.fonts->PushFont(font, true);
    EXPECT_EQ(e.fonts->stackTop, 15);
    EXPECT_EQ(font->refCount, 17u) << "the 17th push took no reference";
    for (int i = 0; i < 17; ++i)
        e.fonts->PopFont();
    EXPECT_EQ(e.fonts->stackTop, -1);
    EXPECT_EQ(font->refCount, 1u);

    // Released by its creator while pushed, the font lives until popped.
    e.fonts->PushFont(font, true);
    font->Release();
    EXPECT_EQ(font->refCount, 1u);
    CTexture* tex = e.texture(64, 32, D3DFMT_A8R8G8B8);
    font->SetTarget(tex);
    EXPECT_EQ(e.fonts->DrawText(0, 0, 0xFFFFFF, "AA"), 12) << "two half cells of 13 pixels";
    e.fonts->PopFont();
    EXPECT_EQ(e.fonts->count, 0u) << "the pop took the last reference";
    tex->Release();

    // A size whose glyph buffer cannot be held leaves no font behind.
    EXPECT_EQ(e.fonts->Create(kFace, 0x40000000u, false, false), nullptr);
    EXPECT_EQ(e.fonts->Create(kFace, 0, false, false), nullptr);
    EXPECT_EQ(e.fonts->count, 0u);
}

TEST(CFontMgr, FontPrintfFormatsIntoTheTopFont)
{
    Engine e;
    g_pFontMgr = e.fonts;
    EXPECT_EQ(FontPrintf(0, 0, 0, "%d", 5), 0) << "no font pushed";
    CFont* font = e.fonts->Create(kFace, 20, false, false);
    ASSERT_NE(font, nullptr);
    CTexture* tex = e.texture(128, 32, D3DFMT_A8R8G8B8);
    font->SetTarget(tex);
    e.fonts->PushFont(font, true);
    EXPECT_EQ(FontPrintf(0, 0, 0xFFFFFF, "%s%d", "\x82\xa0", 12), 40);
    EXPECT_FALSE(ink(pixels(tex), 128, 0).empty());
    e.fonts->PopFont();
    font->Release();
    tex->Release();
    g_pFontMgr = nullptr;
}
