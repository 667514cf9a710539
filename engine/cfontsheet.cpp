// Font sheets: glyphs rendered once into sheet textures or loaded from LFD
// files, and the 2D and 3D text sprites that draw from them.
#include "engine/cfontsheet.h"

#include "engine/cfont.h"
#include "engine/csprite2d.h"
#include "engine/csprite3d.h"
#include "engine/cstyle.h"
#include "engine/ctexture.h"
#include "engine/ctexturemgr.h"
#include "platform/engine_lock.h"
#include "platform/engine_start.h"
#include "platform/file_layer.h"
#include "platform/game3d.h"
#include "platform/log.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Turns text into textured glyph quads. Build draws each distinct character with a CFont into
// sheet textures, while LoadFromImage takes sheets and records from an LFD image; both fill
// glyphIndex, which leads from a character's table index to a GlyphRecord naming its sheet and
// rectangle. The 2D and 3D classes keep one sprite per sheet under the same number, so the
// record's sheet also picks the sprite to draw with. The sheets therefore have to be in place
// before MakeSprites runs. Allocations, textures, 2D sprites and 3D sprites are guarded by
// separate locks.
bool is_lead_byte(uint8_t c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFE);
}

uint32_t max_texture_width()
{
    // 4096 is used while the adapter caps hold 0; otherwise Build would clamp its sheets to a
    // width of zero.
    return g_AdapterInfo.caps.maxTextureWidth ? g_AdapterInfo.caps.maxTextureWidth : 4096;
}

uint32_t max_texture_height()
{
    return g_AdapterInfo.caps.maxTextureHeight ? g_AdapterInfo.caps.maxTextureHeight : 4096;
}

bool is_line_break(uint16_t code) { return code == 0x0A || code == 0x0D; }

}  // namespace

// Reads the character at *i and moves *i past it. A lead byte and the byte after it join into one
// code, first byte high: 0x82 0xA0 gives 0x82A0 and moves by 2, while 0x41 stays 0x41 and moves by
// 1. text[length] must be readable, as it is in a NUL-terminated string: a lead byte in last place
// pairs with the terminator and leaves *i at length + 1, so callers loop on i < length.
uint16_t NextTextCode(const char* text, size_t length, size_t* i)
{
    uint16_t code = static_cast<uint8_t>(text[*i]);
    if (is_lead_byte(static_cast<uint8_t>(code)) && *i + 1 <= length) {
        code = static_cast<uint16_t>(code << 8 | static_cast<uint8_t>(text[*i + 1]));
        *i += 2;
    } else {
        *i += 1;
    }
    return code;
}

// ---- CBaseFontSheet ----

CBaseFontSheet::CBaseFontSheet(CBaseMgr* manager) : CDeviceObject(manager)
{
    // The table needs this mark from the start, since an entry of 0 means record 0 and not a
    // missing glyph.
    std::fill(std::begin(glyphIndex), std::end(glyphIndex), LFD_NO_GLYPH);
}

CBaseFontSheet::~CBaseFontSheet()
{
    Clear();
    if (font) {
        font->Release();
        font = nullptr;
    }
}

// Drops the glyphs and sheets but keeps the font and the smooth flag, which Rebuild hands back to
// Build. Pointers are nulled and counts zeroed, so a second call finds nothing left to free.
void CBaseFontSheet::Clear()
{
    {
        EngineLockGuard lock;
        delete[] glyphRecords;
        glyphRecords = nullptr;
    }
    {
        CriticalSectionGuard guard(g_TextureMgrLock);
        for (CTexture*& s : sheets) {
            if (s)
                s->Release();
            s = nullptr;
        }
    }
    std::fill(std::begin(glyphIndex), std::end(glyphIndex), LFD_NO_GLYPH);
    sheetWidth = sheetHeight = sheetCount = fontSize = glyphCount = 0;
}

// Goes from code to record in two steps: lfd_code_to_index gives the table slot, and glyphIndex
// gives the record number. Null means the code has no slot, the character was not placed, or the
// number is not below glyphCount, which keeps the array read in range.
const GlyphRecord* CBaseFontSheet::Glyph(uint16_t code) const
{
    const uint16_t index = lfd_code_to_index(code);
    if (index == LFD_NO_GLYPH || !glyphRecords)
        return nullptr;
    const uint16_t record = glyphIndex[index];
    if (record == LFD_NO_GLYPH || record >= glyphCount)
        return nullptr;
    return &glyphRecords[record];
}

// The size comes from sheetWidth and sheetHeight, so Build sets both before the first call.
// Answers null without a texture manager.
CTexture* CBaseFontSheet::NewSheet()
{
    HtmlLogPrint("　");
    CriticalSectionGuard guard(g_TextureMgrLock);
    return g_pTextureMgr ? g_pTextureMgr->CreateOffscreen(static_cast<uint32_t>(sheetWidth),
                                                          static_cast<uint32_t>(sheetHeight),
                                                          FORMAT_KIND_ANY_UNCOMPRESSED_FIRST)
                         : nullptr;
}

// Packs the glyphs into rows one cell high, with a cursor per row holding its next free x. Each
// new character is tried from row 0 down and goes into the first row with room; when no row has
// any, a new sheet is started and the earlier one takes no more glyphs. Characters without a table
// index are skipped, though their bytes still count in the size estimate. A false result can leave
// the sheet partly filled until the next Clear.
bool CBaseFontSheet::Build(const char* text, CFont* newFont, bool smoothGlyphs)
{
    if (!text || !newFont)
        return false;
    Clear();
    smooth = smoothGlyphs ? 1 : 0;
    // AddRef comes before the old font's Release because Rebuild passes in the same font; in the
    // other order its last reference could be dropped first.
    newFont->AddRef();
    if (font)
        font->Release();
    font = newFont;
    {
        EngineLockGuard lock;
        // One record per table index is enough, as an index gets a record at most once.
        glyphRecords = new (std::nothrow) GlyphRecord[LFD_INDEX_ENTRIES]();
    }
    if (!glyphRecords)
        return false;
    for (uint32_t i = 0; i < LFD_INDEX_ENTRIES; ++i)
        glyphRecords[i].sheet = LFD_NO_SHEET;

    const int32_t size = static_cast<int32_t>(font->GetSize());
    // The glyph is drawn one pixel in from the cell's left and top, so the two extra pixels form a
    // border around it that separates it from its neighbours.
    const int32_t cell = size + 2;
    const size_t length = std::strlen(text);
    const uint64_t area = static_cast<uint64_t>(length) * static_cast<uint64_t>(cell) * static_cast<uint64_t>(cell);
    uint64_t side = 1;
    // Finds the smallest power of two whose square holds one square cell per byte of text. 100
    // bytes at size 16 need 100 * 18 * 18 = 32400 pixels, so side doubles past 128 (16384) to 256
    // (65536). Two-byte characters are counted twice, which makes the estimate larger than needed.
    while (side * side < area)
        side *= 2;
    // Each side is clamped to the adapter's limit; glyphs that then do not fit go on to further
    // sheets.
    sheetWidth = static_cast<int32_t>(std::min<uint64_t>(side, max_texture_width()));
    sheetHeight = static_cast<int32_t>(std::min<uint64_t>(side, max_texture_height()));
    fontSize = size;
    // A height of 256 with an 18-pixel cell gives 14 rows and leaves 4 pixels unused at the
    // bottom.
    const int32_t rows = cell > 0 ? sheetHeight / cell : 0;
    // One cursor per row of the sheet, however many rows it has.
    std::vector<int32_t> cursors(static_cast<size_t>(std::max(rows, 0)), 0);

    // A sheet that cannot be made fails the build, so the font never draws
    // without a target (which would be the back buffer).
    CTexture* current = NewSheet();
    if (!current)
        return false;
    sheets[0] = current;
    sheetCount = 1;

    size_t i = 0;
    while (i < length) {
        const uint16_t code = NextTextCode(text, length, &i);
        const uint16_t index = lfd_code_to_index(code);
        // The target is set before BeginDC, and each character gets its own open context. The
        // EndDC at the end of the pass closes whichever one was opened last, here or on a new
        // sheet.
        font->SetTarget(current);
        font->BeginDC(false);
        ABC abc{};
        font->GetCharWidths(code, &abc);
        // abcB is the width of the inked part alone, and the 2 is its left and right border. The
        // space before and after it, abcA and abcC, goes into the record instead of the sheet.
        const int32_t w = static_cast<int32_t>(abc.abcB) + 2;
        // A character placed before needs no room: it is settled at once,
        // so a repeat never opens a new sheet.
        bool settled = index == LFD_NO_GLYPH || glyphIndex[index] != LFD_NO_GLYPH;
        int32_t row = 0;
        while (!settled) {
            // The comparison is strict: on a sheet 256 wide, a cell of 12 still fits with the
            // cursor at 243 but not at 244.
            if (row < rows && cursors[row] + w < sheetWidth) {
                if (glyphIndex[index] == LFD_NO_GLYPH) {
                    GlyphRecord& r = glyphRecords[glyphCount];
                    const int32_t left = cursors[row], top = row * cell;
                    if (smooth)
                        font->DrawCharSmooth(left + 1, top + 1, 0xFFFFFFFF, code);
                    else
                        font->DrawChar(left + 1, top + 1, 0xFFFFFFFF, code);
                    // sheetCount - 1 is the number of the sheet being filled, and later also the
                    // number of the sprite that draws from it.
                    r.sheet = static_cast<uint8_t>(sheetCount - 1);
                    r.a = static_cast<uint8_t>(abc.abcA);
                    r.cellWidth = static_cast<uint8_t>(w);
                    r.c = static_cast<uint8_t>(abc.abcC);
                    r.left = static_cast<uint16_t>(left);
                    r.top = static_cast<uint16_t>(top);
                    r.right = static_cast<uint16_t>(left + w);
                    r.bottom = static_cast<uint16_t>(top + cell);
                    // From here on a repeat of this character counts as settled and is not drawn
                    // again.
                    glyphIndex[index] = static_cast<uint16_t>(glyphCount);
                    ++glyphCount;
                    cursors[row] += w;
                }
                settled = true;
            } else if (row + 1 < rows) {
                ++row;
            } else {
                // Full: a new sheet, the drawing context reopened on it.
                font->EndDC();
                // The context is already closed at this point, so the two failure exits below only
                // have to unset the target.
                std::fill(cursors.begin(), cursors.end(), 0);
                if (sheetCount + 1 >= static_cast<int32_t>(LFD_MAX_SHEETS)) {
                    font->SetTarget(nullptr);
                    return false;
                }
                current = NewSheet();
                if (!current) {
                    font->SetTarget(nullptr);
                    return false;
                }
                sheets[sheetCount++] = current;
                // The same character is tried again from the top of the new sheet. One too wide
                // even for an empty sheet keeps opening sheets until the limit above fails the
                // build.
                row = 0;
                font->SetTarget(current);
                font->BeginDC(false);
            }
        }
        font->EndDC();
    }
    // The font may be used elsewhere after the build, so it must not keep a sheet as its target.
    font->SetTarget(nullptr);
    // The glyphs were drawn with updateOnUnlock false; each sheet gets a single UpdateTexture once
    // all of them are in place.
    for (int32_t s = 0; s < sheetCount; ++s)
        sheets[s]->UpdateTexture();
    return true;
}

// Parses before clearing, so an image that does not parse leaves the current glyphs in place,
// while later failures end in Clear and an empty sheet. With a null source no textures are loaded:
// the records are taken and the sheet pointers stay null. The font is not touched, so Rebuild
// afterwards still depends on one kept from an earlier Build.
bool CBaseFontSheet::LoadFromImage(const void* image, size_t size, const char* source, uint32_t formatKind)
{
    LfdImage lfd;
    std::string error;
    if (!lfd_parse(image, size, lfd, error)) {
        HtmlLogRed("%s", error.c_str());
        HtmlLogBreak();
        return false;
    }
    Clear();
    fontSize = lfd.fontSize;
    sheetWidth = lfd.sheetWidth;
    sheetHeight = lfd.sheetHeight;
    sheetCount = static_cast<int32_t>(lfd.sheetNames.size());
    for (size_t s = 0; source && s < lfd.sheetNames.size(); ++s) {
        HtmlLogPrint("　");
        CriticalSectionGuard guard(g_TextureMgrLock);
        // Leaving the loop is enough, because the check after it finds the null sheets and fails
        // the load.
        if (!g_pTextureMgr)
            break;
        // A source that starts with a dot is an ending put after each sheet name, so the name "a"
        // with ".bmp" loads "a.bmp". Any other source goes to CreateFromLAG together with the
        // sheet name.
        if (source[0] == '.') {
            const std::string file = lfd.sheetNames[s] + source;
            sheets[s] = g_pTextureMgr->CreateFromFile(file.c_str(), formatKind, 0);
        } else {
            sheets[s] = g_pTextureMgr->CreateFromLAG(source, lfd.sheetNames[s].c_str(), formatKind);
        }
    }
    for (int32_t s = 0; source && s < sheetCount; ++s) {
        if (!sheets[s]) {
            HtmlLogRed("LFD: the sheet \"%s\" could not be loaded", lfd.sheetNames[static_cast<size_t>(s)].c_str());
            HtmlLogBreak();
            Clear();
            return false;
        }
    }
    std::copy(lfd.glyphIndex.begin(), lfd.glyphIndex.end(), glyphIndex);
    {
        EngineLockGuard lock;
        glyphRecords = new (std::nothrow) GlyphRecord[std::max<size_t>(lfd.records.size(), 1)];
    }
    if (!glyphRecords) {
        Clear();
        return false;
    }
    std::copy(lfd.records.begin(), lfd.records.end(), glyphRecords);
    glyphCount = static_cast<int32_t>(lfd.records.size());
    return true;
}

bool CBaseFontSheet::LoadFromFile(const char* path, const char* source, uint32_t formatKind)
{
    void* data = nullptr;
    uint32_t size = 0;
    if (!path || !LoadFileData(path, &data, &size))
        return false;
    const bool ok = LoadFromImage(data, size, source, formatKind);
    EngineLockGuard lock;
    // The buffer is freed whether or not the image was accepted; the index table and records have
    // been copied into this object's own arrays by then.
    FreeAllocated(data);
    return ok;
}

// Needs a font kept from Build. The new text replaces the former character set instead of adding
// to it, since Build clears first.
bool CBaseFontSheet::Rebuild(const char* text)
{
    if (!font)
        return false;
    return Build(text, font, smooth != 0);
}

// Looks at the first character only. Null outputs are skipped, and a false result writes none of
// them. In a built sheet cellWidth includes the border, so a glyph with 10 inked pixels answers
// 12.
bool CBaseFontSheet::GetCharWidths(const char* text, int32_t* a, int32_t* cellWidth, int32_t* c)
{
    if (!text || !*text)
        return false;
    size_t i = 0;
    const GlyphRecord* g = Glyph(NextTextCode(text, std::strlen(text), &i));
    if (!g)
        return false;
    if (a)
        *a = g->a;
    if (cellWidth)
        *cellWidth = g->cellWidth;
    if (c)
        *c = g->c;
    return true;
}

// ---- CFontSprite2D ----

CFontSprite2D::~CFontSprite2D()
{
    HtmlLogRed("CFontSprite2D Destruct [%s]", name);
    HtmlLogBreak();
    // The sprites go first; the base destructor releases the sheet textures after this body has
    // run.
    ReleaseSprites();
}

// Covers all slots instead of the first sheetCount, because Rebuild calls it when Build has
// already set a new sheet count.
void CFontSprite2D::ReleaseSprites()
{
    CriticalSectionGuard guard(g_Sprite2DMgrLock);
    for (CSprite2D*& s : sprites) {
        if (s)
            s->Release();
        s = nullptr;
    }
}

// Makes one sprite per sheet under the sheet's number. Slots are overwritten without a Release, so
// old sprites must go through ReleaseSprites first. On failure the sprites made so far stay in
// their slots until ReleaseSprites frees them.
bool CFontSprite2D::MakeSprites(uint32_t vertexCount, bool log)
{
    for (int32_t s = 0; s < sheetCount; ++s) {
        if (log)
            HtmlLogPrint("　");
        CriticalSectionGuard guard(g_Sprite2DMgrLock);
        sprites[s] = g_pSprite2DMgr ? g_pSprite2DMgr->Create(vertexCount, 1, sortSprites != 0) : nullptr;
        if (!sprites[s])
            return false;
        sprites[s]->AttachTexture(0, sheets[s]);
    }
    return true;
}

bool CFontSprite2D::Create(const char* text, uint32_t vertexCount, CFont* withFont, bool sorted, bool smoothGlyphs)
{
    HtmlLogPrint(" : Texture {");
    HtmlLogBreak();
    if (!Build(text, withFont, smoothGlyphs)) {
        HtmlLogRed("Failed!");
        HtmlLogBreak();
        return false;
    }
    HtmlLogBreak();
    HtmlLogPrint("} Sprite {");
    HtmlLogBreak();
    // Stored before MakeSprites, which reads it, and kept so that Rebuild makes its sprites with
    // the same setting.
    sortSprites = sorted ? 1 : 0;
    if (!MakeSprites(vertexCount, true))
        return false;
    HtmlLogPrint("} : SHEET COUNT [ %u ] : ", static_cast<unsigned>(sheetCount));
    return true;
}

bool CFontSprite2D::CreateFromFile(const char* path, const char* source, uint32_t vertexCount, bool sorted,
                                   uint32_t formatKind)
{
    HtmlLogPrint(" : Texture {");
    HtmlLogBreak();
    if (!LoadFromFile(path, source, formatKind)) {
        HtmlLogRed("Failed!");
        HtmlLogBreak();
        return false;
    }
    HtmlLogBreak();
    HtmlLogPrint("} Sprite {");
    HtmlLogBreak();
    sortSprites = sorted ? 1 : 0;
    if (!MakeSprites(vertexCount, true))
        return false;
    HtmlLogPrint("} : SHEET COUNT [ %u ] : ", static_cast<unsigned>(sheetCount));
    return true;
}

bool CFontSprite2D::Rebuild(const char* text, uint32_t vertexCount)
{
    if (!CBaseFontSheet::Rebuild(text))
        return false;
    // The rebuilt sheets are new textures and may differ in number, so the sprites are made anew
    // instead of being reused.
    ReleaseSprites();
    return MakeSprites(vertexCount, false);
}

void CFontSprite2D::Resize(uint32_t vertexCount)
{
    for (CSprite2D* s : sprites)
        if (s)
            s->Resize(vertexCount);
}

// The spacing holds for DrawText and GetTextEnd until the next Begin; the proportional forms do
// not use it.
void CFontSprite2D::Begin(int32_t newSpacing)
{
    for (CSprite2D* s : sprites)
        if (s)
            s->Begin();
    spacing = newSpacing;
}

void CFontSprite2D::End()
{
    for (CSprite2D* s : sprites)
        if (s)
            s->End();
}

void CFontSprite2D::Render()
{
    for (CSprite2D* s : sprites)
        if (s)
            s->Render();
}

namespace {

// SpriteRect takes a position and a size, not two corners: left 20 and right 32 become x 20 and
// width 12.
SpriteRect glyph_source(const GlyphRecord& g)
{
    return {static_cast<float>(g.left), static_cast<float>(g.top), static_cast<float>(g.right - g.left),
            static_cast<float>(g.bottom - g.top)};
}

}  // namespace

// Fixed-pitch layout, where the pen moves by the cell whatever the glyph's width. With size 16 and
// spacing 2 the cell is 18: a tab moves 72, a space 9, a backspace 18 to the left, and a character
// without a glyph leaves a gap of 18. Carriage return and line feed each break the line, so a pair
// of them moves down twice.
void CFontSprite2D::DrawText(const char* text, int32_t x, int32_t y, float z, uint32_t colour)
{
    if (!text)
        return;
    const float cell = static_cast<float>(fontSize + spacing);
    float pen = static_cast<float>(x);
    const size_t length = std::strlen(text);
    size_t i = 0;
    while (i < length) {
        const uint16_t code = NextTextCode(text, length, &i);
        if (is_line_break(code)) {
            pen = static_cast<float>(x);
            y += fontSize;
        } else if (code == 0x09) {
            pen += 4 * cell;
        } else if (code == 0x08) {
            pen -= cell;
        } else if (code == 0x20) {
            pen += cell * 0.5f;
        } else if (const GlyphRecord* g = Glyph(code)) {
            const SpriteRect src = glyph_source(*g);
            // The pen can stand on half a pixel after a half-cell step, so it is cut to a whole
            // one before the bearing is added. The size is that of the source, so glyphs are not
            // scaled.
            const SpriteRect dst{static_cast<float>(g->a + static_cast<int32_t>(pen)), static_cast<float>(y), src.w,
                                 src.h};
            if (CSprite2D* s = sprites[g->sheet])
                s->Draw(dst, z, &src, colour, 1);
            // Single-byte codes take half a cell only when halfWidth is set.
            pen += (code <= 0xFF && halfWidth) ? cell * 0.5f : cell;
        } else {
            pen += cell;
        }
    }
}

// The pen follows each glyph's own width, and neither the spacing nor the left bearing is used. A
// built glyph with 10 inked pixels has a cellWidth of 12, so it is drawn at pen + 1 and moves the
// pen by 13. A character without a glyph moves it by half the font size, rounded down.
void CFontSprite2D::DrawTextProportional(const char* text, int32_t x, int32_t y, float z, uint32_t colour)
{
    if (!text)
        return;
    const float size = static_cast<float>(fontSize);
    float pen = static_cast<float>(x);
    const size_t length = std::strlen(text);
    size_t i = 0;
    while (i < length) {
        const uint16_t code = NextTextCode(text, length, &i);
        if (is_line_break(code)) {
            pen = static_cast<float>(x);
            y += fontSize;
        } else if (code == 0x09) {
            pen += 4 * size;
        } else if (code == 0x08) {
            pen -= size;
        } else if (code == 0x20) {
            pen += size * 0.5f;
        } else if (const GlyphRecord* g = Glyph(code)) {
            const SpriteRect src = glyph_source(*g);
            const SpriteRect dst{static_cast<float>(static_cast<int32_t>(pen) + 1), static_cast<float>(y), src.w, src.h};
            if (CSprite2D* s = sprites[g->sheet])
                s->Draw(dst, z, &src, colour, 1);
            pen += static_cast<float>(g->cellWidth + 1);
        } else {
            pen += static_cast<float>(fontSize / 2);
        }
    }
}

// Answers the pen position after the last character, not the extent of the text: a line break
// sends x back to the start, so earlier, longer lines leave no trace. Null text counts as empty
// and answers the starting point, and out may be null.
void CFontSprite2D::GetTextEnd(TextPoint* out, const char* text, int32_t x, int32_t y)
{
    const float cell = static_cast<float>(fontSize + spacing);
    float pen = static_cast<float>(x);
    const size_t length = text ? std::strlen(text) : 0;
    size_t i = 0;
    while (i < length) {
        const uint16_t code = NextTextCode(text, length, &i);
        if (is_line_break(code)) {
            pen = static_cast<float>(x);
            y += fontSize + spacing;
        } else if (code == 0x09) {
            pen += 4 * cell;
        } else if (code == 0x08) {
            pen -= cell;
        } else if (code == 0x20) {
            pen += cell * 0.5f;
        } else if (Glyph(code)) {
            pen += (code <= 0xFF && halfWidth) ? cell * 0.5f : cell;
        } else {
            pen += cell;
        }
    }
    if (out)
        *out = {static_cast<int32_t>(pen), y};
}

// Takes glyph widths from the records, so a cellWidth of 12 moves the pen by 13 and the spacing
// given to Begin plays no part. As in GetTextEnd, x belongs to the last line only.
void CFontSprite2D::GetTextEndProportional(TextPoint* out, const char* text, int32_t x, int32_t y)
{
    const float size = static_cast<float>(fontSize);
    float pen = static_cast<float>(x);
    const size_t length = text ? std::strlen(text) : 0;
    size_t i = 0;
    while (i < length) {
        const uint16_t code = NextTextCode(text, length, &i);
        if (is_line_break(code)) {
            pen = static_cast<float>(x);
            y += fontSize;
        } else if (code == 0x09) {
            pen += 4 * size;
        } else if (code == 0x08) {
            pen -= size;
        } else if (code == 0x20) {
            pen += static_cast<float>(fontSize / 2);
        } else if (const GlyphRecord* g = Glyph(code)) {
            pen += static_cast<float>(g->cellWidth + 1);
        } else {
            pen += static_cast<float>(fontSize / 2);
        }
    }
    if (out)
        *out = {static_cast<int32_t>(pen), y};
}

namespace {

// The glyph of the text's first character and the bytes that character takes.
const GlyphRecord* first_glyph(const CBaseFontSheet& sheet, const char* text, int32_t* bytes)
{
    // *bytes is left as the caller set it, which is 0 in the draws below.
    if (!text || !*text)
        return nullptr;
    size_t i = 0;
    const uint16_t code = NextTextCode(text, std::strlen(text), &i);
    *bytes = code > 0xFF ? 2 : 1;
    return sheet.Glyph(code);
}

}  // namespace

// Draws the first character stretched to dst and answers the bytes it took, 2 or 1, so a caller
// can step through a string. 0 means nothing was drawn, for empty text, a missing glyph or a
// missing sprite; a loop then has to move on by its own means.
int32_t CFontSprite2D::DrawChar(const char* text, const SpriteRect& dst, float z, uint32_t colour)
{
    int32_t bytes = 0;
    const GlyphRecord* g = first_glyph(*this, text, &bytes);
    if (!g || !sprites[g->sheet])
        return 0;
    const SpriteRect src = glyph_source(*g);
    sprites[g->sheet]->Draw(dst, z, &src, colour, 1);
    return bytes;
}

// Same lookup and answer as DrawChar, with the angle handed to the sprite unchanged.
int32_t CFontSprite2D::DrawCharRotate(const char* text, const SpriteRect& dst, float z, uint32_t colour,
                                      int32_t angle)
{
    int32_t bytes = 0;
    const GlyphRecord* g = first_glyph(*this, text, &bytes);
    if (!g || !sprites[g->sheet])
        return 0;
    const SpriteRect src = glyph_source(*g);
    sprites[g->sheet]->DrawRotate(dst, z, &src, colour, angle, 1, 0.0f, 0.0f);
    return bytes;
}

// Same lookup and answer as DrawChar; the three angles go to the sprite as given.
int32_t CFontSprite2D::DrawCharRotateXYZ(const char* text, const SpriteRect& dst, float z, uint32_t colour,
                                         int32_t angleX, int32_t angleY, int32_t angleZ)
{
    int32_t bytes = 0;
    const GlyphRecord* g = first_glyph(*this, text, &bytes);
    if (!g || !sprites[g->sheet])
        return 0;
    const SpriteRect src = glyph_source(*g);
    sprites[g->sheet]->DrawRotateXYZ(dst, z, &src, colour, angleX, angleY, angleZ, 1);
    return bytes;
}

// ---- CFontSprite3D ----

CFontSprite3D::~CFontSprite3D()
{
    HtmlLogRed("CFontSprite3D Destruct [%s]", name);
    HtmlLogBreak();
    ReleaseSprites();
}

void CFontSprite3D::ReleaseSprites()
{
    CriticalSectionGuard guard(g_Sprite3DMgrLock);
    for (CSprite3D*& s : sprites) {
        if (s)
            s->Release();
        s = nullptr;
    }
}

// As with the 2D sprites, old ones must be released before this runs, and those made before a
// failure stay until ReleaseSprites.
bool CFontSprite3D::MakeSprites(uint32_t vertexCount)
{
    for (int32_t s = 0; s < sheetCount; ++s) {
        CriticalSectionGuard guard(g_Sprite3DMgrLock);
        sprites[s] = g_pSprite3DMgr ? g_pSprite3DMgr->Create(vertexCount, 1) : nullptr;
        if (!sprites[s])
            return false;
        sprites[s]->AttachTexture(0, sheets[s]);
    }
    return true;
}

// Measures the longest line in half-width units: each byte counts 1, so a two-byte character
// counts 2, and a tab counts 4. The sequence A, B, tab, C gives 7. Only a line feed starts a new
// count, and null text gives 0.
int32_t CFontSprite3D::GetMaxLineLength(const char* text)
{
    int32_t longest = 0, line = 0;
    for (const char* p = text; p && *p; ++p) {
        if (*p == 0x0A) {
            line = 0;
            continue;
        }
        line += *p == 0x09 ? 4 : 1;
        longest = std::max(longest, line);
    }
    return longest;
}

bool CFontSprite3D::Create(const char* text, uint32_t vertexCount, CFont* withFont, bool smoothGlyphs)
{
    HtmlLogBlue("CFontSprite3D::Create");
    if (!Build(text, withFont, smoothGlyphs)) {
        HtmlLogRed("Failed!");
        HtmlLogBreak();
        return false;
    }
    // This exit writes no log line of its own; create_text_sprite reports the failure when the
    // call comes through the manager.
    if (!MakeSprites(vertexCount))
        return false;
    HtmlLogPrint(" : SHEET COUNT [ %u ] : ", static_cast<unsigned>(sheetCount));
    HtmlLogGreen("Success!");
    HtmlLogBreak();
    return true;
}

bool CFontSprite3D::CreateFromFile(const char* path, const char* source, uint32_t vertexCount, uint32_t formatKind)
{
    HtmlLogBlue("CFontSprite3D::CreateFromFile");
    if (!LoadFromFile(path, source, formatKind)) {
        HtmlLogRed("Failed!");
        HtmlLogBreak();
        return false;
    }
    if (!MakeSprites(vertexCount))
        return false;
    HtmlLogPrint(" : SHEET COUNT [ %u ] : ", static_cast<unsigned>(sheetCount));
    HtmlLogGreen("Success!");
    HtmlLogBreak();
    return true;
}

bool CFontSprite3D::Rebuild(const char* text, uint32_t vertexCount)
{
    if (!CBaseFontSheet::Rebuild(text))
        return false;
    // Build has replaced the sheets, so each sprite is made again and attached to a new one.
    ReleaseSprites();
    return MakeSprites(vertexCount);
}

void CFontSprite3D::Begin()
{
    for (CSprite3D* s : sprites)
        if (s)
            s->Begin();
}

void CFontSprite3D::End()
{
    for (CSprite3D* s : sprites)
        if (s)
            s->End();
}

void CFontSprite3D::Render()
{
    for (CSprite3D* s : sprites)
        if (s)
            s->Render();
}

void CFontSprite3D::DrawText(const char* text, const CStyle* style, float height, uint32_t colour)
{
    DrawWith(text, style, height, colour, false);
}

void CFontSprite3D::DrawTextProportional(const char* text, const CStyle* style, float height, uint32_t colour)
{
    DrawWith(text, style, height, colour, true);
}

// Places each glyph as a quad in space. The pen runs in font pixels on the text's own plane, k
// turns pixels into world units, and the matrix rows carry the result around the style's position.
// A fontSize of 0, as Clear leaves it, draws nothing, which also keeps the divisions by size
// valid. The caller's style is copied and never changed.
void CFontSprite3D::DrawWith(const char* text, const CStyle* style, float height, uint32_t colour, bool proportional)
{
    if (!text || !style || fontSize <= 0)
        return;
    CStyle work;
    work.Set(*style);
    // The matrix is built with the position at zero; p keeps the real one and is added back for
    // each glyph's centre.
    const float p[3] = {work.position[0], work.position[1], work.position[2]};
    work.position[0] = work.position[1] = work.position[2] = 0.0f;
    work.TurnAround();
    work.Update();
    // The matrix has to be copied here, between the two TurnAround calls, because the sprites are
    // drawn with work as it stands after the second one.
    const CMatrix m = work.world;
    work.TurnAround();
    work.Update();

    const float size = static_cast<float>(fontSize);
    // With size 16 and height 2, k is 0.125, and a cell 12 pixels wide becomes 1.5 units wide.
    const float k = height / size;
    // Centres the longest line: 8 single-byte characters at size 16 are 8 * 8 = 64 pixels wide,
    // and -0.25 * 16 * 8 starts them at -32. Shorter lines start at the same x, so they are not
    // centred one by one.
    const float startX = -0.25f * size * static_cast<float>(GetMaxLineLength(text));
    float penX = startX, penY = 0.5f * size;
    const size_t length = std::strlen(text);
    size_t i = 0;
    while (i < length) {
        const uint16_t code = NextTextCode(text, length, &i);
        if (is_line_break(code)) {
            // The proportional text moves its lines upward.
            penY += proportional ? size : -size;
            penX = startX;
        } else if (code == 0x09) {
            penX += 4 * size;
        } else if (code == 0x08) {
            penX += size;
        } else if (code == 0x20) {
            penX += 0.5f * size;
        } else if (const GlyphRecord* g = Glyph(code)) {
            const int32_t w = g->right - g->left, h = g->bottom - g->top;
            // lx is the middle of the quad, so half the cell width is added to the pen; only the
            // fixed-pitch form adds the left bearing too.
            const float lx = proportional ? (penX + static_cast<float>(w / 2)) * k
                                          : (static_cast<float>(g->a) + penX + static_cast<float>(w / 2)) * k;
            const float ly = proportional ? penY * k : (penY + static_cast<float>(h / 2)) * k;
            float centre[3];
            // This is the row vector (lx, ly, 0, 1) times m, plus p. Row 2 drops out because the
            // text lies in its plane at z = 0.
            for (int c = 0; c < 3; ++c)
                centre[c] = p[c] + lx * m.At(0, c) + ly * m.At(1, c) + m.At(3, c);
            const SpriteRect src = glyph_source(*g);
            const float quadHeight = proportional ? height + static_cast<float>(h / 2) : height;
            if (CSprite3D* s = sprites[g->sheet])
                s->Draw(&work, centre[0], centre[1], centre[2], static_cast<float>(w) * height / size, quadHeight,
                        &src, colour, 1);
            // At size 16 the fixed pitch moves 16 for a two-byte code and 8 for a single-byte one;
            // a proportional cell 12 wide moves 13.
            if (proportional)
                penX += static_cast<float>(w + 1);
            else
                penX += code > 0xFF ? size : static_cast<float>(fontSize / 2);
        } else {
            penX += proportional ? 0.5f * size : size;
        }
    }
}

// ---- managers ----

namespace {

// The common path of the four manager calls: allocate, run the creator, and on failure release the
// object and answer null, so callers never see one half made. The lock covers the allocation
// alone, and call runs outside it, where the build and load steps take their own locks. T must be
// constructible from a CBaseMgr pointer, and call is not run when the allocation fails.
template <typename T, typename Call>
T* create_text_sprite(CBaseMgr* mgr, const char* title, Call call)
{
    T* p = nullptr;
    {
        EngineLockGuard lock;
        p = new (std::nothrow) T(mgr);
    }
    HtmlLogBlue("%s", title);
    if (!p || !call(p)) {
        HtmlLogRed("Failed!");
        HtmlLogBreak();
        if (p)
            p->Release();
        return nullptr;
    }
    HtmlLogGreen("Success!");
    HtmlLogBreak();
    return p;
}

}  // namespace

CFontSprite2D* CFontSprite2DMgr::Create(const char* text, uint32_t vertexCount, CFont* font, bool sorted, bool smooth)
{
    // Capturing by reference is enough, as create_text_sprite runs the lambda before it returns
    // and does not keep it.
    return create_text_sprite<CFontSprite2D>(
        this, "CFontSprite2D::Create", [&](CFontSprite2D* p) { return p->Create(text, vertexCount, font, sorted, smooth); });
}

CFontSprite2D* CFontSprite2DMgr::CreateFromFile(const char* path, const char* source, uint32_t vertexCount,
                                                bool sorted, uint32_t formatKind)
{
    return create_text_sprite<CFontSprite2D>(this, "CFontSprite2D::Create", [&](CFontSprite2D* p) {
        return p->CreateFromFile(path, source, vertexCount, sorted, formatKind);
    });
}

CFontSprite3D* CFontSprite3DMgr::Create(const char* text, uint32_t vertexCount, CFont* font, bool smooth)
{
    return create_text_sprite<CFontSprite3D>(
        this, "CFontSprite3D::Create", [&](CFontSprite3D* p) { return p->Create(text, vertexCount, font, smooth); });
}

CFontSprite3D* CFontSprite3DMgr::CreateFromFile(const char* path, const char* source, uint32_t vertexCount,
                                                uint32_t formatKind)
{
    return create_text_sprite<CFontSprite3D>(this, "CFontSprite3D::Create", [&](CFontSprite3D* p) {
        return p->CreateFromFile(path, source, vertexCount, formatKind);
    });
}
