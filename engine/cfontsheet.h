// Font sheets and text sprites. CBaseFontSheet renders every distinct
// character of a text with a CFont into up to 32 sheet textures once (or
// loads ready-made sheets from an LFD file), recording each glyph's cell;
// CFontSprite2D then draws text as screen quads through one CSprite2D list
// per sheet, CFontSprite3D as quads in a style's plane through CSprite3D
// lists. Their managers are g_pFontSprite2DMgr and g_pFontSprite3DMgr.
#pragma once

#include "engine/cbasemgr.h"
#include "engine/cdeviceobject.h"
#include "engine/lfd_format.h"

#include <cstddef>
#include <cstdint>

class CFont;
class CSprite2D;
class CSprite3D;
class CStyle;
class CTexture;
struct SpriteRect;

struct TextPoint {
    int32_t x, y;
};

class CBaseFontSheet : public CDeviceObject {
public:
    explicit CBaseFontSheet(CBaseMgr* manager);
    ~CBaseFontSheet() override;

    void OnLostDevice() override {}
    void OnResetDevice() override {}

    virtual uint16_t CodeToIndex(uint16_t code) { return lfd_code_to_index(code); }
    // Renders the text's distinct characters onto new sheets. False when a
    // sheet texture cannot be made or the text needs a 32nd sheet.
    virtual bool Build(const char* text, CFont* font, bool smooth);
    virtual bool LoadFromFile(const char* path, const char* source, uint32_t formatKind);
    // Takes an LFD image apart (refusing a short or inconsistent one with a
    // log line naming the fault) and loads its sheets: a source beginning
    // with "." is an extension added to each sheet name, any other source
    // names the LAG archive holding the sheets, no source loads no texture.
    // A sheet that cannot be loaded fails the load.
    virtual bool LoadFromImage(const void* image, size_t size, const char* source, uint32_t formatKind);
    virtual bool Rebuild(const char* text);
    // The widths of the text's first character; false when it has no glyph.
    virtual bool GetCharWidths(const char* text, int32_t* a, int32_t* cellWidth, int32_t* c);
    virtual void GetFontSize(int32_t* out) { if (out) *out = fontSize; }

    // The record of a character code, or null when it has none.
    const GlyphRecord* Glyph(uint16_t code) const;

    CFont* font = nullptr;
    GlyphRecord* glyphRecords = nullptr;
    CTexture* sheets[LFD_MAX_SHEETS] = {};
    uint16_t glyphIndex[LFD_INDEX_ENTRIES];
    int32_t sheetWidth = 0;
    int32_t sheetHeight = 0;
    int32_t sheetCount = 0;
    int32_t fontSize = 0;
    int32_t glyphCount = 0;
    uint8_t smooth = 0;

protected:
    // Records, sheets, index and sizes gone (the font stays).
    void Clear();

private:
    CTexture* NewSheet();
};

// The next character of Shift-JIS text at text[*i] (a lead byte takes the
// following byte as trail, even the terminator); *i moves past it.
uint16_t NextTextCode(const char* text, size_t length, size_t* i);

class CFontSprite2D : public CBaseFontSheet {
public:
    using CBaseFontSheet::CBaseFontSheet;
    ~CFontSprite2D() override;

    virtual bool Create(const char* text, uint32_t vertexCount, CFont* font, bool sorted, bool smooth);
    virtual bool CreateFromFile(const char* path, const char* source, uint32_t vertexCount, bool sorted,
                                uint32_t formatKind);
    virtual void DisableHalfWidth() { halfWidth = 0; }
    virtual void Resize(uint32_t vertexCount);
    virtual bool Rebuild(const char* text, uint32_t vertexCount);
    virtual void Begin(int32_t spacing);
    virtual void End();
    virtual void Render();
    virtual void DrawText(const char* text, int32_t x, int32_t y, float z, uint32_t colour);
    virtual void DrawTextProportional(const char* text, int32_t x, int32_t y, float z, uint32_t colour);
    // The text's first character; the bytes it took (0 without glyph).
    virtual int32_t DrawChar(const char* text, const SpriteRect& dst, float z, uint32_t colour);
    virtual int32_t DrawCharRotate(const char* text, const SpriteRect& dst, float z, uint32_t colour, int32_t angle);
    virtual int32_t DrawCharRotateXYZ(const char* text, const SpriteRect& dst, float z, uint32_t colour,
                                      int32_t angleX, int32_t angleY, int32_t angleZ);
    virtual void GetTextEnd(TextPoint* out, const char* text, int32_t x, int32_t y);
    virtual void GetTextEndProportional(TextPoint* out, const char* text, int32_t x, int32_t y);

    uint8_t sortSprites = 0;
    uint8_t halfWidth = 1;
    int32_t spacing = 0;
    CSprite2D* sprites[LFD_MAX_SHEETS] = {};

private:
    bool MakeSprites(uint32_t vertexCount, bool log);
    void ReleaseSprites();
};

class CFontSprite3D : public CBaseFontSheet {
public:
    using CBaseFontSheet::CBaseFontSheet;
    ~CFontSprite3D() override;

    // The longest line in columns (a tab counts 4, a two-byte character 2).
    virtual int32_t GetMaxLineLength(const char* text);
    virtual bool Create(const char* text, uint32_t vertexCount, CFont* font, bool smooth);
    virtual bool CreateFromFile(const char* path, const char* source, uint32_t vertexCount, uint32_t formatKind);
    virtual bool Rebuild(const char* text, uint32_t vertexCount);
    virtual void Begin();
    virtual void End();
    virtual void Render();
    // The text centred on the style's position in the plane of its right and
    // up axes, `height` world units per line.
    virtual void DrawText(const char* text, const CStyle* style, float height, uint32_t colour);
    virtual void DrawTextProportional(const char* text, const CStyle* style, float height, uint32_t colour);

    CSprite3D* sprites[LFD_MAX_SHEETS] = {};

private:
    bool MakeSprites(uint32_t vertexCount);
    void ReleaseSprites();
    void DrawWith(const char* text, const CStyle* style, float height, uint32_t colour, bool proportional);
};

class CFontSprite2DMgr : public CBaseMgr {
public:
    using CBaseMgr::CBaseMgr;
    virtual CFontSprite2D* Create(const char* text, uint32_t vertexCount, CFont* font, bool sorted, bool smooth);
    virtual CFontSprite2D* CreateFromFile(const char* path, const char* source, uint32_t vertexCount, bool sorted,
                                          uint32_t formatKind);
};

class CFontSprite3DMgr : public CBaseMgr {
public:
    using CBaseMgr::CBaseMgr;
    virtual CFontSprite3D* Create(const char* text, uint32_t vertexCount, CFont* font, bool smooth);
    virtual CFontSprite3D* CreateFromFile(const char* path, const char* source, uint32_t vertexCount,
                                          uint32_t formatKind);
};
