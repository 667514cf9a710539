// CFont: Shift-JIS text drawn in software from GDI glyph bitmaps into a
// locked texture (or the locked back buffer when no texture is set), with
// 1-bit glyphs (set pixels written opaque) or 65-level grey glyphs (the whole
// glyph box replaced, the level becoming alpha).
#pragma once

#include <windows.h>
#include <d3d9.h>

#include "engine/cdeviceobject.h"

#include <cstdint>

class CTexture;

// A pixel area for the glyph writers: the rectangle (right and bottom
// exclusive), the bytes per row and the address of row 0.
struct GlyphRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    int32_t pitch;
    uint8_t* bits;
};

// Grey level 0..64 to alpha: 0, then 4g - 1.
extern const uint8_t GreyAlphaTable[65];

class CFont : public CDeviceObject {
public:
    explicit CFont(CBaseMgr* manager);
    ~CFont() override;

    void OnLostDevice() override {}
    void OnResetDevice() override {}

    virtual bool Create(const char* face, uint32_t size, bool italic, bool bold);
    // The glyph of `code` (1-bit, or grey with `grey`) into *buffer, which
    // holds `capacity` bytes; answers the data size, 0 for a glyph that is
    // not drawn (none, blank, or larger than the buffer).
    virtual uint32_t GetGlyph(HDC dc, uint32_t code, GLYPHMETRICS* metrics, uint8_t** buffer, bool grey,
                              uint32_t capacity);
    virtual bool LockTarget(uint8_t** bits, int32_t* pitch, D3DFORMAT* format, uint32_t* width, uint32_t* height);
    virtual void UnlockTarget();
    virtual void WriteGlyph1555(uint32_t colour, GlyphRect& dst, const GlyphRect& src);
    virtual void WriteGlyph565(uint32_t colour, GlyphRect& dst, const GlyphRect& src);
    virtual void WriteGlyph4444(uint32_t colour, GlyphRect& dst, const GlyphRect& src);
    virtual void WriteGlyph8888(uint32_t colour, GlyphRect& dst, const GlyphRect& src);
    virtual void WriteGreyGlyph4444(uint32_t colour, GlyphRect& dst, const GlyphRect& src);
    virtual void WriteGreyGlyph8888(uint32_t colour, GlyphRect& dst, const GlyphRect& src);
    virtual bool ClipGlyph(GlyphRect& dst, GlyphRect& src, uint32_t width, uint32_t height);
    virtual void SetTarget(CTexture* texture);
    virtual void DrawChar(int32_t x, int32_t y, uint32_t colour, uint16_t code);
    virtual void DrawCharSmooth(int32_t x, int32_t y, uint32_t colour, uint16_t code);
    virtual int32_t DrawText(int32_t x, int32_t y, uint32_t colour, const char* text);
    virtual int32_t DrawTextSmooth(int32_t x, int32_t y, uint32_t colour, const char* text);
    virtual int32_t DrawTextProportional(int32_t x, int32_t y, uint32_t colour, const char* text);
    virtual int32_t DrawTextProportionalSmooth(int32_t x, int32_t y, uint32_t colour, const char* text);
    virtual void GetCharWidths(uint16_t code, ABC* abc);
    virtual void BeginDC(bool updateOnUnlock);
    virtual void EndDC();
    virtual int32_t MeasureText(const char* text);
    virtual uint32_t GetSize() { return size; }

    HDC dc = nullptr;
    HFONT font = nullptr;
    HGDIOBJ previousFont = nullptr;
    TEXTMETRICA metrics{};
    uint32_t size = 0;
    CTexture* target = nullptr;
    uint8_t* glyphBuffer = nullptr;
    uint8_t dcOpen = 0;
    uint8_t greyTarget = 0;
    uint8_t updateOnUnlock = 0;

private:
    int32_t DrawTextWith(int32_t x, int32_t y, uint32_t colour, const char* text, bool proportional, bool grey);
    void DrawCharWith(int32_t x, int32_t y, uint32_t colour, uint16_t code, bool grey);
    // Writes one fetched glyph at (left, top) of the locked target.
    void PlaceGlyph(uint32_t colour, int32_t left, int32_t top, const GLYPHMETRICS& gm, uint32_t dataSize, bool grey,
                    uint8_t* bits, int32_t pitch, D3DFORMAT format, uint32_t width, uint32_t height);
    void FreeGlyphBuffer();

    uint32_t glyphCapacity = 0;
};
