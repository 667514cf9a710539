// CFont: GDI fonts drawn into textures. Each character is rasterised by GDI
// on every draw; the glyph buffer (size x size x 4 bytes) is the only memory
// a font owns besides its GDI font, and no glyph larger than it is copied.
#include "engine/cfont.h"

#include "engine/ctexture.h"
#include "platform/game3d.h"
#include "platform/engine_lock.h"
#include "platform/log.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Draws text by having GDI rasterise a character into glyphBuffer and copying its pixels into the
// locked target, which is a texture or, without one, the back buffer. Create makes the font and
// the buffer, SetTarget picks the texture, and BeginDC has to follow both: it selects the font,
// reads the metrics and decides whether the target takes grey glyphs. A draw call then locks the
// target, runs GetGlyph and PlaceGlyph, and unlocks it again. MeasureText and GetCharWidths need
// the open context as well, and EndDC gives it back.
const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// Tells whether a byte starts a two-byte Shift-JIS character. The gap from 0xA0 to 0xDF holds the
// half-width katakana, which are single bytes.
bool is_lead_byte(uint8_t c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFE);
}

// These are the formats PlaceGlyph has a grey writer for. A format added here without a writer
// there would lose its smooth text.
bool grey_capable(D3DFORMAT f)
{
    return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8 || f == D3DFMT_A4R4G4B4 || f == D3DFMT_X4R4G4B4;
}

// Widths GDI gives for one character; zero where GDI has none.
struct CharWidths {
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
};

CharWidths char_widths(HDC dc, uint32_t code)
{
    CharWidths w;
    ABC abc{};
    if (GetCharABCWidthsA(dc, code, code, &abc)) {
        w.a = abc.abcA;
        w.b = static_cast<int32_t>(abc.abcB);
        w.c = abc.abcC;
    }
    GLYPHMETRICS gm{};
    // With no buffer GDI only reports the metrics. The black box replaces a smaller B width, and
    // is the sole source of b where the ABC widths are not available.
    if (GetGlyphOutlineA(dc, code, GGO_GRAY8_BITMAP, &gm, 0, nullptr, &kIdentity) != GDI_ERROR)
        w.b = std::max(w.b, static_cast<int32_t>(gm.gmBlackBoxX));
    return w;
}

}  // namespace

// Turns the 65 coverage levels of GGO_GRAY8_BITMAP, 0 to 64, into alpha from 0 to 255.
const uint8_t GreyAlphaTable[65] = {
    0,   3,   7,   11,  15,  19,  23,  27,  31,  35,  39,  43,  47,  51,  55,  59,  63,
    67,  71,  75,  79,  83,  87,  91,  95,  99,  103, 107, 111, 115, 119, 123, 127, 131,
    135, 139, 143, 147, 151, 155, 159, 163, 167, 171, 175, 179, 183, 187, 191, 195, 199,
    203, 207, 211, 215, 219, 223, 227, 231, 235, 239, 243, 247, 251, 255,
};

CFont::CFont(CBaseMgr* manager) : CDeviceObject(manager) {}

// Besides the GDI font and the buffer, the reference that SetTarget took on the texture is given
// back here.
CFont::~CFont()
{
    HtmlLogRed("CFont Destruct");
    HtmlLogBreak();
    if (glyphBuffer) {
        DeleteObject(font);
        FreeGlyphBuffer();
    } else if (font) {
        DeleteObject(font);  // a font without its buffer still gives its GDI font back
    }
    font = nullptr;
    SetTarget(nullptr);
}

void CFont::FreeGlyphBuffer()
{
    EngineLockGuard lock;
    delete[] glyphBuffer;
    glyphBuffer = nullptr;
    glyphCapacity = 0;
}

bool CFont::Create(const char* face, uint32_t fontSize, bool italic, bool bold)
{
    HtmlLogPrint(" : フォントバッファ用メモリ確保 : ");
    if (glyphBuffer)
        FreeGlyphBuffer();
    // A size whose buffer cannot be held (or that no GDI font has) fails
    // here rather than wrapping around in the product.
    const uint64_t bytes = static_cast<uint64_t>(fontSize) * fontSize * 4;
    // The limit is 64 MiB, which a size of 4096 meets exactly (4096 x 4096 x 4); 4097 fails. The
    // product is formed in 64 bits, so it cannot wrap before the test.
    if (fontSize > 0 && bytes <= (64u << 20)) {
        EngineLockGuard lock;
        glyphBuffer = new (std::nothrow) uint8_t[bytes]();
    }
    if (!glyphBuffer) {
        HtmlLogRed("フォントバッファ用メモリの確保に失敗");
        HtmlLogBreak();
        return false;
    }
    glyphCapacity = static_cast<uint32_t>(bytes);
    HtmlLogPrint(" } ");
    font = CreateFontA(static_cast<int>(fontSize), 0, 0, 0, bold ? 1000 : 0, italic ? TRUE : FALSE, 0, 0,
                       SHIFTJIS_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FIXED_PITCH | FF_MODERN,
                       face);
    size = fontSize;
    HtmlLogPrint("FONT FACE [ %s ] : FONT SIZE [ %u ] : ", face ? face : "", fontSize);
    // No GDI font means nothing could be drawn: that is a failure, not a
    // font that silently draws in whatever the context had.
    return font != nullptr;
}

// Asks GDI twice: first for the byte count, then for the bitmap. The result is the number of bytes
// in the buffer, or 0 for a failure, a glyph with no pixels such as a blank, or one larger than
// the capacity. gm may still be filled when 0 comes back.
uint32_t CFont::GetGlyph(HDC hdc, uint32_t code, GLYPHMETRICS* gm, uint8_t** buffer, bool grey, uint32_t capacity)
{
    const UINT format = grey ? GGO_GRAY8_BITMAP : GGO_BITMAP;
    const DWORD needed = GetGlyphOutlineA(hdc, code, format, gm, 0, nullptr, &kIdentity);
    if (needed == GDI_ERROR || needed == 0 || needed > capacity || !buffer || !*buffer)
        return 0;
    const DWORD got = GetGlyphOutlineA(hdc, code, format, gm, needed, *buffer, &kIdentity);
    return got == needed ? needed : 0;
}

// The outputs are written only on success, and a true result has to be paired with UnlockTarget.
bool CFont::LockTarget(uint8_t** bits, int32_t* pitch, D3DFORMAT* format, uint32_t* width, uint32_t* height)
{
    void* b = nullptr;
    uint32_t p = 0, w = 0, h = 0;
    D3DFORMAT f = D3DFMT_UNKNOWN;
    const bool locked = target ? target->Lock(nullptr, &b, &p, &w, &h, &f) : Game3D::LockBackBuffer(&b, &p, &f, &w, &h);
    if (!locked || !b)
        return false;
    *bits = static_cast<uint8_t*>(b);
    *pitch = static_cast<int32_t>(p);
    *width = w;
    *height = h;
    *format = f;
    return true;
}

void CFont::UnlockTarget()
{
    if (target) {
        target->Unlock();
        // updateOnUnlock comes from BeginDC, so with it set the texture is updated after each draw
        // call, not once at EndDC.
        if (updateOnUnlock)
            target->UpdateTexture();
        return;
    }
    if (!g_BackBufferLocked)
        return;
    IDirect3DDevice9* device = GetDevice();
    IDirect3DSurface9* surface = nullptr;
    // GetBackBuffer adds a reference to the surface, hence the Release after unlocking.
    if (device && device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface) == D3D_OK && surface) {
        surface->UnlockRect();
        surface->Release();
    }
    g_BackBufferLocked = false;
}

// ---- glyph writers ----

namespace {

// The leftmost pixel is the highest bit: column 10 is in byte 1, shifted down by 5.
bool bit_set(const uint8_t* row, int32_t col)
{
    return (row[col / 8] >> (7 - col % 8)) & 1;
}

}  // namespace

// Only set bits are written, so the background shows between the strokes. The caller's alpha is
// replaced by 255.
void CFont::WriteGlyph8888(uint32_t colour, GlyphRect& dst, const GlyphRect& src)
{
    const uint32_t value = colour | 0xFF000000u;
    for (int32_t row = src.top; row < src.bottom; ++row) {
        // Row src.top lands on dst.top, so a glyph clipped at the top starts with its first
        // visible row; columns work the same way.
        uint8_t* out = dst.bits + static_cast<ptrdiff_t>(dst.top + row - src.top) * dst.pitch;
        const uint8_t* in = src.bits + static_cast<ptrdiff_t>(row) * src.pitch;
        for (int32_t col = src.left; col < src.right; ++col)
            if (bit_set(in, col))
                std::memcpy(out + static_cast<ptrdiff_t>(dst.left + col - src.left) * 4, &value, 4);
    }
}

namespace {

void write16_bits(GlyphRect& dst, const GlyphRect& src, uint16_t value)
{
    for (int32_t row = src.top; row < src.bottom; ++row) {
        uint8_t* out = dst.bits + static_cast<ptrdiff_t>(dst.top + row - src.top) * dst.pitch;
        const uint8_t* in = src.bits + static_cast<ptrdiff_t>(row) * src.pitch;
        for (int32_t col = src.left; col < src.right; ++col)
            if (bit_set(in, col))
                std::memcpy(out + static_cast<ptrdiff_t>(dst.left + col - src.left) * 2, &value, 2);
    }
}

uint32_t r8(uint32_t c) { return (c >> 16) & 0xFF; }
uint32_t g8(uint32_t c) { return (c >> 8) & 0xFF; }
uint32_t b8(uint32_t c) { return c & 0xFF; }

}  // namespace

// Drops the low bits of each channel: 0xFF8040 gives 31, 32 and 8, packed as 0xFC08.
void CFont::WriteGlyph565(uint32_t colour, GlyphRect& dst, const GlyphRect& src)
{
    write16_bits(dst, src, static_cast<uint16_t>((r8(colour) >> 3) << 11 | (g8(colour) >> 2) << 5 | (b8(colour) >> 3)));
}

// The top bit is the alpha and is set for opaque pixels: 0xFF8040 becomes 0xFE08.
void CFont::WriteGlyph1555(uint32_t colour, GlyphRect& dst, const GlyphRect& src)
{
    write16_bits(dst, src,
                 static_cast<uint16_t>(0x8000 | (r8(colour) >> 3) << 10 | (g8(colour) >> 3) << 5 | (b8(colour) >> 3)));
}

// Keeps the high four bits of each channel under a full alpha: 0xFF8040 becomes 0xFF84.
void CFont::WriteGlyph4444(uint32_t colour, GlyphRect& dst, const GlyphRect& src)
{
    write16_bits(dst, src,
                 static_cast<uint16_t>(0xF000 | (r8(colour) >> 4) << 8 | (g8(colour) >> 4) << 4 | (b8(colour) >> 4)));
}

// Writes the whole box without blending, coverage 0 included, so a box laid over an earlier glyph
// replaces its pixels. Coverage becomes the alpha and the colour stays whole: level 32 of 0xFF8040
// gives 0x7FFF8040. The min keeps the table index within 64.
void CFont::WriteGreyGlyph8888(uint32_t colour, GlyphRect& dst, const GlyphRect& src)
{
    for (int32_t row = src.top; row < src.bottom; ++row) {
        uint8_t* out = dst.bits + static_cast<ptrdiff_t>(dst.top + row - src.top) * dst.pitch;
        const uint8_t* in = src.bits + static_cast<ptrdiff_t>(row) * src.pitch;
        for (int32_t col = src.left; col < src.right; ++col) {
            const uint32_t value = static_cast<uint32_t>(GreyAlphaTable[std::min<uint8_t>(in[col], 64)]) << 24 |
                                   (colour & 0x00FFFFFF);
            std::memcpy(out + static_cast<ptrdiff_t>(dst.left + col - src.left) * 4, &value, 4);
        }
    }
}

void CFont::WriteGreyGlyph4444(uint32_t colour, GlyphRect& dst, const GlyphRect& src)
{
    const uint16_t rgb = static_cast<uint16_t>((r8(colour) >> 4) << 8 | (g8(colour) >> 4) << 4 | (b8(colour) >> 4));
    for (int32_t row = src.top; row < src.bottom; ++row) {
        uint8_t* out = dst.bits + static_cast<ptrdiff_t>(dst.top + row - src.top) * dst.pitch;
        const uint8_t* in = src.bits + static_cast<ptrdiff_t>(row) * src.pitch;
        for (int32_t col = src.left; col < src.right; ++col) {
            // The alpha's high four bits move to the top of the pixel: level 32 is 0x7F, which
            // leaves 0x7000 over the colour.
            const uint16_t value =
                static_cast<uint16_t>((GreyAlphaTable[std::min<uint8_t>(in[col], 64)] & 0xF0) << 8 | rgb);
            std::memcpy(out + static_cast<ptrdiff_t>(dst.left + col - src.left) * 2, &value, 2);
        }
    }
}

// Cuts both rectangles by the same amount, so pixels keep their places. On a target 100 wide, a
// box from -3 to 9 starts at source column 3, and one from 95 to 110 loses its last 10 columns.
// False means the box lies wholly outside; a box that only touches an edge comes back empty with
// true, which PlaceGlyph tests for itself.
bool CFont::ClipGlyph(GlyphRect& dst, GlyphRect& src, uint32_t width, uint32_t height)
{
    const int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    if (dst.left < 0) {
        src.left -= dst.left;
        dst.left = 0;
    }
    if (dst.right > w) {
        src.right += w - dst.right;
        dst.right = w;
    }
    if (dst.top < 0) {
        src.top -= dst.top;
        dst.top = 0;
    }
    if (dst.bottom > h) {
        src.bottom += h - dst.bottom;
        dst.bottom = h;
    }
    return dst.right >= dst.left && dst.bottom >= dst.top;
}

void CFont::SetTarget(CTexture* texture)
{
    // The new reference is taken before the old one goes, so setting the same texture again cannot
    // destroy it in between.
    if (texture)
        texture->AddRef();
    if (target)
        target->Release();
    target = texture;
}

void CFont::BeginDC(bool update)
{
    EndDC();  // an open context is given back, not lost
    dcOpen = 1;
    dc = GetDC(GetFocusWindow());
    previousFont = SelectObject(dc, font);
    metrics = TEXTMETRICA{};
    GetTextMetricsA(dc, &metrics);
    updateOnUnlock = update ? 1 : 0;
    // Fixed here for the whole session: a target set after BeginDC does not change the answer.
    // Without a texture it is 0, so the smooth calls fall back to plain glyphs on the back buffer.
    greyTarget = target && grey_capable(target->Format()) ? 1 : 0;
}

void CFont::EndDC()
{
    if (!dcOpen)
        return;
    dcOpen = 0;
    // The old font goes back before the context is released, so our font is no longer selected in
    // it.
    if (previousFont)
        SelectObject(dc, previousFont);
    ReleaseDC(GetFocusWindow(), dc);
    dc = nullptr;
    previousFont = nullptr;
}

void CFont::GetCharWidths(uint16_t code, ABC* abc)
{
    if (!abc)
        return;
    *abc = ABC{};
    GetCharABCWidthsA(dc, code, code, abc);
    GLYPHMETRICS gm{};
    // B is widened to the black box, as char_widths does for the drawing calls.
    if (GetGlyphOutlineA(dc, code, GGO_GRAY8_BITMAP, &gm, 0, nullptr, &kIdentity) != GDI_ERROR)
        abc->abcB = std::max(abc->abcB, gm.gmBlackBoxX);
}

// ---- drawing ----

void CFont::PlaceGlyph(uint32_t colour, int32_t left, int32_t top, const GLYPHMETRICS& gm, uint32_t dataSize, bool grey,
                       uint8_t* bits, int32_t pitch, D3DFORMAT format, uint32_t width, uint32_t height)
{
    if (dataSize == 0 || gm.gmBlackBoxY == 0)
        return;  // nothing GDI could draw: skipped without writing
    const int32_t boxW = static_cast<int32_t>(gm.gmBlackBoxX), boxH = static_cast<int32_t>(gm.gmBlackBoxY);
    // GDI pads glyph rows to four bytes, so the pitch comes from the data size: a grey box of 13 x
    // 10 has 160 bytes, 16 a row.
    const int32_t srcPitch = static_cast<int32_t>((dataSize / gm.gmBlackBoxY) & ~3u);
    // The rows the data holds must cover the box, or the writer would read
    // past the glyph.
    const int32_t needPitch = grey ? boxW : (boxW + 7) / 8;
    if (srcPitch < needPitch || static_cast<uint64_t>(srcPitch) * boxH > dataSize)
        return;
    // top is the baseline, and the glyph's origin gives the height of its upper edge above it:
    // baseline 34 and origin 12 put the first row at 22. The source is glyphBuffer, so GetGlyph
    // must have filled it just before.
    GlyphRect dst{left, top - gm.gmptGlyphOrigin.y, left + boxW, top - gm.gmptGlyphOrigin.y + boxH, pitch, bits};
    GlyphRect src{0, 0, boxW, boxH, srcPitch, glyphBuffer};
    if (!ClipGlyph(dst, src, width, height))
        return;
    if (src.left >= src.right || src.top >= src.bottom)
        return;
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        // The grey flag has to match the format GetGlyph was asked for, since one holds a byte per
        // pixel and the other a bit.
        grey ? WriteGreyGlyph8888(colour, dst, src) : WriteGlyph8888(colour, dst, src);
        break;
    case D3DFMT_R5G6B5:
        if (!grey)
            WriteGlyph565(colour, dst, src);
        break;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        if (!grey)
            WriteGlyph1555(colour, dst, src);
        break;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        grey ? WriteGreyGlyph4444(colour, dst, src) : WriteGlyph4444(colour, dst, src);
        break;
    default:
        break;  // no writer for this format: the glyph is skipped
    }
}

// Shared by the four text calls; the target stays locked over the whole string. Proportional text
// sets glyphs side by side by their B width, fixed text by the cell, and blanks and control codes
// only move the pen. The result is the pen's distance from x, which a line break resets, so for
// several lines it is the width of the last.
int32_t CFont::DrawTextWith(int32_t x, int32_t y, uint32_t colour, const char* text, bool proportional, bool grey)
{
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    uint32_t width = 0, height = 0;
    if (!LockTarget(&bits, &pitch, &format, &width, &height))
        return 0;
    if (!text || !*text) {
        // The target is already locked at this point, so even an empty text has to unlock it.
        UnlockTarget();
        return 0;
    }
    const int32_t cell = metrics.tmHeight;
    const size_t length = std::strlen(text);
    int32_t pen = x;
    size_t i = 0;
    while (i < length) {
        uint32_t code = static_cast<uint8_t>(text[i]);
        if (is_lead_byte(static_cast<uint8_t>(code))) {
            code = code << 8 | static_cast<uint8_t>(text[i + 1]);  // the terminator counts as a trail byte
            // After a lone lead byte at the end, i passes length by one and the loop stops.
            i += 2;
        } else {
            i += 1;
        }
        const CharWidths w = char_widths(dc, code);
        if (code == 0x0A || code == 0x0D) {
            pen = x;
            y += cell;
        } else if (code == 0x09) {
            pen += proportional ? 4 * cell : w.a + 4 * cell;
        } else if (code == 0x08 && proportional) {
            pen -= cell;
        } else if (code == 0x20) {
            pen += proportional ? cell / 2 : w.a + cell / 2;
        } else if (code == 0x8140) {
            // 0x8140 is the full-width space of Shift-JIS: one cell, twice the ASCII space.
            pen += proportional ? cell : w.a + cell;
        } else {
            GLYPHMETRICS gm{};
            const uint32_t data = GetGlyph(dc, code, &gm, &glyphBuffer, grey, glyphCapacity);
            // Fixed text keeps the A width as the gap before the glyph; proportional text drops
            // it, and PlaceGlyph gets the pen itself.
            const int32_t left = proportional ? pen : pen + w.a;
            PlaceGlyph(colour, left, y + metrics.tmAscent, gm, data, grey, bits, pitch, format, width, height);
            if (proportional)
                pen += w.b;
            else
                pen += code > 0xFF ? cell : cell / 2;
        }
    }
    UnlockTarget();
    return pen - x;
}

int32_t CFont::DrawText(int32_t x, int32_t y, uint32_t colour, const char* text)
{
    return DrawTextWith(x, y, colour, text, false, false);
}

// greyTarget was settled in BeginDC; where it is 0 the text is drawn with plain glyphs instead of
// being skipped.
int32_t CFont::DrawTextSmooth(int32_t x, int32_t y, uint32_t colour, const char* text)
{
    if (!greyTarget)
        return DrawText(x, y, colour, text);
    return DrawTextWith(x, y, colour, text, false, true);
}

int32_t CFont::DrawTextProportional(int32_t x, int32_t y, uint32_t colour, const char* text)
{
    return DrawTextWith(x, y, colour, text, true, false);
}

int32_t CFont::DrawTextProportionalSmooth(int32_t x, int32_t y, uint32_t colour, const char* text)
{
    if (!greyTarget)
        return DrawTextProportional(x, y, colour, text);
    return DrawTextWith(x, y, colour, text, true, true);
}

// Draws one character with no pen and no widths: x is the left edge of the black box itself, y the
// top of the line.
void CFont::DrawCharWith(int32_t x, int32_t y, uint32_t colour, uint16_t code, bool grey)
{
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    uint32_t width = 0, height = 0;
    if (!LockTarget(&bits, &pitch, &format, &width, &height))
        return;
    GLYPHMETRICS gm{};
    const uint32_t data = GetGlyph(dc, code, &gm, &glyphBuffer, grey, glyphCapacity);
    PlaceGlyph(colour, x, y + metrics.tmAscent, gm, data, grey, bits, pitch, format, width, height);
    UnlockTarget();
}

void CFont::DrawChar(int32_t x, int32_t y, uint32_t colour, uint16_t code)
{
    DrawCharWith(x, y, colour, code, false);
}

void CFont::DrawCharSmooth(int32_t x, int32_t y, uint32_t colour, uint16_t code)
{
    if (!greyTarget) {
        DrawChar(x, y, colour, code);
        return;
    }
    DrawCharWith(x, y, colour, code, true);
}

// Adds up GDI's A, B and C widths, unlike the cell steps of DrawText, so the two can differ for
// the same string. A line break sets the sum back to 0, which leaves the width of the last line.
int32_t CFont::MeasureText(const char* text)
{
    // Zero-filled and copied one byte short, so the text stays terminated and a lead byte at the
    // end reads the terminator as its trail byte.
    char work[1024] = {};
    if (text)
        std::strncpy(work, text, sizeof work - 1);  // longer texts are measured on their first 1023 bytes
    const int32_t cell = metrics.tmHeight;
    const size_t length = std::strlen(work);
    int32_t width = 0;
    size_t i = 0;
    while (i < length) {
        uint32_t code = static_cast<uint8_t>(work[i]);
        if (is_lead_byte(static_cast<uint8_t>(code))) {
            code = code << 8 | static_cast<uint8_t>(work[i + 1]);
            i += 2;
        } else {
            i += 1;
        }
        const CharWidths w = char_widths(dc, code);
        if (code == 0x0A || code == 0x0D)
            width = 0;
        else if (code == 0x09)
            width += w.a + 4 * cell;
        else if (code == 0x08)
            width += w.a - cell;
        else if (code == 0x20)
            width += w.a + cell / 2;
        else if (code == 0x8140)
            width += w.a + cell;
        else
            width += w.a + w.b + w.c;
    }
    return width;
}
