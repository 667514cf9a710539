// LFD font sheet files: character indexes and the checked reader.
#include "engine/lfd_format.h"

#include <cctype>
#include <cstring>

// Maps 16-bit character codes to slots of the glyph index table, and takes an LFD image apart into
// checked tables. The parser reads through one ByteReader in file order, so the calls on it must
// keep that order. It tests the total size before it fills any table, then checks the record and
// sheet numbers, and moves its local image into the result last. The code ranges must end inside
// the table: 0xFC4E - 0xCA23 = 12,843, its last slot.
uint16_t lfd_code_to_index(uint16_t code)
{
    if (code <= 0x00FF)
        return code;
    if (code >= 0x8041 && code <= 0x9FFF)
        return static_cast<uint16_t>(code - 0x8041);
    if (code >= 0xC082 && code <= 0xEEFF)
        return static_cast<uint16_t>(code - 0xC082);
    if (code >= 0xEF00 && code <= 0xFC4E)
        return static_cast<uint16_t>(code - 0xCA23);
    return LFD_NO_GLYPH;
}

bool lfd_parse(const void* data, size_t size, LfdImage& out, std::string& error)
{
    ByteReader in(data, size, "LFD");
    uint8_t magic[4] = {};
    if (!in.bytes(magic, 4, "magic")) {
        error = in.error();
        return false;
    }
    if (std::toupper(magic[0]) != 'L' || std::toupper(magic[1]) != 'F' ||
        std::toupper(magic[2]) != 'D' || magic[3] != 0) {
        error = "LFD: the image does not begin with \"LFD\" and a zero byte";
        return false;
    }
    uint8_t fontSize = 0, sheetCount = 0;
    uint16_t sheetWidth = 0, sheetHeight = 0, glyphCount = 0;
    in.u8(fontSize, "font size");
    in.u8(sheetCount, "sheet count");
    in.u16(sheetWidth, "sheet width");
    in.u16(sheetHeight, "sheet height");
    in.u16(glyphCount, "glyph count");
    if (!in.ok()) {
        error = in.error();
        return false;
    }
    if (fontSize == 0) {
        error = "LFD: font size 0";
        return false;
    }
    if (sheetCount > LFD_MAX_SHEETS) {
        error = "LFD: " + std::to_string(sheetCount) + " sheets, more than " +
                std::to_string(LFD_MAX_SHEETS);
        return false;
    }
    // Two sheets and 100 glyphs need 25,700 + 64 + 1,200 = 26,964 bytes. Testing this first means
    // the glyph count cannot make the resize below ask for more records than the image holds.
    // Bytes past the needed size are accepted.
    size_t need = LFD_NAMES_OFFSET + size_t{LFD_SHEET_NAME_SIZE} * sheetCount +
                  sizeof(GlyphRecord) * glyphCount;
    if (size < need) {
        error = "LFD: " + std::to_string(sheetCount) + " sheets and " + std::to_string(glyphCount) +
                " glyphs need " + std::to_string(need) + " bytes, the image holds " +
                std::to_string(size);
        return false;
    }

    LfdImage image;
    image.fontSize = fontSize;
    image.sheetWidth = sheetWidth;
    image.sheetHeight = sheetHeight;
    in.bytes(image.glyphIndex.data(), LFD_INDEX_ENTRIES * 2, "glyph index");
    for (uint32_t i = 0; i < sheetCount; ++i) {
        const uint8_t* name = in.view(LFD_SHEET_NAME_SIZE, "sheet name");
        if (!name)
            break;
        // A name may fill all 32 bytes without a zero, so the scan is bounded by the field as well
        // as by the terminator.
        size_t n = 0;
        while (n < LFD_SHEET_NAME_SIZE && name[n])
            ++n;
        image.sheetNames.emplace_back(reinterpret_cast<const char*>(name), n);
    }
    image.records.resize(glyphCount);
    if (glyphCount)
        in.bytes(image.records.data(), sizeof(GlyphRecord) * glyphCount, "glyph records");
    if (!in.ok()) {
        error = in.error();
        return false;
    }
    for (uint32_t i = 0; i < LFD_INDEX_ENTRIES; ++i) {
        uint16_t r = image.glyphIndex[i];
        if (r != LFD_NO_GLYPH && r >= glyphCount) {
            error = "LFD: character index " + std::to_string(i) + " names record " +
                    std::to_string(r) + " of " + std::to_string(glyphCount);
            return false;
        }
    }
    for (uint32_t i = 0; i < glyphCount; ++i) {
        // Sheet numbers run from 0 to sheetCount - 1. With at most 32 sheets, a record still
        // marked 0xFF is refused here too, even if no index entry names it.
        if (image.records[i].sheet >= sheetCount) {
            error = "LFD: glyph record " + std::to_string(i) + " lies on sheet " +
                    std::to_string(image.records[i].sheet) + " of " + std::to_string(sheetCount);
            return false;
        }
    }
    out = std::move(image);
    return true;
}
