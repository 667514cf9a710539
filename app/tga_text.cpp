// Text into an in-memory TGA through the GDI glyph bitmaps (8-bit coverage,
// 0..64, rows DWORD-aligned as GDI lays them out).
#include "app/tga_text.h"

#include "app/tex.h"
#include "platform/sjis.h"

#include <windows.h>

#include <vector>

namespace {
// Measures a line of text or blends it into a TGA image, using glyph bitmaps from GDI. Both entry
// points end in text_run, which walks the characters, moves a pen by each glyph's advance and
// touches pixels only when it has an image, so a measured width equals the drawn one. Drawing
// first hands the text to the watcher, which stays set until the next tga_text_watch.
const char* const FACE = "MS Gothic";

// The next CP932 character code of the text, advancing it.
UINT next_char(const char*& p)
{
    const uint8_t lead = uint8_t(*p++);
    if (sjis_lead(lead)) {
        // The lead byte goes into the high half, as GetGlyphOutlineA takes it: bytes 82 A0 give
        // 0x82A0. A lead byte right before the terminator is returned alone, so the walk never
        // steps past the end.
        if (*p)
            return UINT(lead) << 8 | uint8_t(*p++);
    }
    return lead;
}

struct font_dc {
    HDC dc;
    HFONT font;
    HGDIOBJ old;
    TEXTMETRICA tm;
    explicit font_dc(int height)
    {
        dc = CreateCompatibleDC(nullptr);
        // A negative height asks GDI for that character height; a positive one would mean the cell
        // height.
        font = CreateFontA(-height, 0, 0, 0, FW_BOLD, 0, 0, 0, SHIFTJIS_CHARSET, OUT_TT_ONLY_PRECIS,
                           CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, FIXED_PITCH | FF_MODERN, FACE);
        old = SelectObject(dc, font);
        tm = {};
        GetTextMetricsA(dc, &tm);
    }
    ~font_dc()
    {
        // GDI does not delete a font that is still selected, so the old one goes back first.
        SelectObject(dc, old);
        DeleteObject(font);
        DeleteDC(dc);
    }
};

const MAT2 IDENTITY = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// Draws (or, without an image, measures) the text.
int text_run(uint8_t* tga, int x, int y, const char* text, int height, uint32_t argb)
{
    if (!text || height <= 0)
        return 0;
    font_dc f(height);
    const int iw = tga ? tga_width(tga) : 0;
    const int ih = tga ? tga_height(tga) : 0;
    const uint8_t cb = uint8_t(argb), cg = uint8_t(argb >> 8), cr = uint8_t(argb >> 16), ca = uint8_t(argb >> 24);
    int pen = x;
    std::vector<uint8_t> bits;
    for (const char* p = text; *p;) {
        const UINT code = next_char(p);
        GLYPHMETRICS gm{};
        // The sizing call also fills gm, so measuring needs no bitmap. A blank glyph needs 0 bytes
        // but still advances the pen.
        const DWORD need = GetGlyphOutlineA(f.dc, code, GGO_GRAY8_BITMAP, &gm, 0, nullptr, &IDENTITY);
        if (need == GDI_ERROR)
            continue;
        if (tga && need > 0) {
            bits.assign(need, 0);
            GetGlyphOutlineA(f.dc, code, GGO_GRAY8_BITMAP, &gm, need, bits.data(), &IDENTITY);
            // Rows are padded to 4 bytes: a 13-pixel box has a pitch of 16.
            const int pitch = int((gm.gmBlackBoxX + 3) & ~3u);
            const int left = pen + gm.gmptGlyphOrigin.x;
            // The glyph origin is measured up from the baseline: y 10, ascent 20 and origin 15 put
            // the top row at 15.
            const int top = y + f.tm.tmAscent - gm.gmptGlyphOrigin.y;
            uint8_t* pixels = tga_pixels(tga);
            for (int row = 0; row < int(gm.gmBlackBoxY); ++row) {
                const int py = top + row;
                if (py < 0 || py >= ih || size_t(row + 1) * pitch > bits.size())
                    continue;
                for (int col = 0; col < int(gm.gmBlackBoxX); ++col) {
                    const int px = left + col;
                    if (px < 0 || px >= iw)
                        continue;
                    const int cover = bits[size_t(row) * pitch + col] * 255 / 64;
                    if (!cover)
                        continue;
                    uint8_t* d = pixels + (size_t(py) * iw + px) * 4;
                    // Coverage 32 of 64 scales to 127; with alpha 128 the blend weight k becomes
                    // 63.
                    const int k = cover * ca / 255;
                    d[0] = uint8_t((cb * k + d[0] * (255 - k)) / 255);
                    d[1] = uint8_t((cg * k + d[1] * (255 - k)) / 255);
                    d[2] = uint8_t((cr * k + d[2] * (255 - k)) / 255);
                    d[3] = uint8_t(k + d[3] * (255 - k) / 255);
                }
            }
        }
        pen += gm.gmCellIncX;
    }
    return pen - x;
}
}  // namespace

int tga_text_width(const char* text, int height) { return text_run(nullptr, 0, 0, text, height, 0); }

namespace {
tga_text_watcher watch_fn = nullptr;
void* watch_user = nullptr;
}  // namespace

void tga_text_watch(tga_text_watcher watcher, void* user)
{
    watch_fn = watcher;
    watch_user = user;
}

int tga_text_draw(uint8_t* tga, int x, int y, const char* text, int height, uint32_t argb)
{
    if (watch_fn && text)
        watch_fn(text, watch_user);
    return text_run(tga, x, y, text, height, argb);
}
