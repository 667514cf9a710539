// LFD font sheet files: the 12-byte glyph record, the character index of a
// Shift-JIS code, and the one reader that checks an LFD image's header and
// tables before anything uses them. Device-free, so the fuzz build compiles
// it alone; CBaseFontSheet loads through it and the LFD writer in tools/lib
// writes the same layout.
//
// Layout (little-endian): "LFD" and a zero byte (any letter case), font
// size u8, sheet count u8, sheet width u16, sheet height u16, glyph count
// u16, then 12,844 u16 record numbers, 32 bytes of name per sheet, and
// 12 bytes per glyph record.
#pragma once

#include "platform/records.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One glyph's cell on its sheet, the same in memory and in the file.
struct GlyphRecord {
    uint8_t sheet;      // sheet number; 0xFF in a record never filled
    uint8_t a;          // A width, low 8 bits
    uint8_t cellWidth;  // B width + 2
    uint8_t c;          // C width, low 8 bits
    uint16_t left;
    uint16_t top;
    uint16_t right;   // left + cell width
    uint16_t bottom;  // top + font size + 2
};
TAV_RECORD(GlyphRecord, 12);
TAV_OFFSET(GlyphRecord, left, 4);
TAV_OFFSET(GlyphRecord, bottom, 10);

constexpr uint32_t LFD_INDEX_ENTRIES = 12844;  // character indexes 0 to 12,843
constexpr uint16_t LFD_NO_GLYPH = 0xFFFF;      // index entry without record
constexpr uint8_t LFD_NO_SHEET = 0xFF;         // record never filled
constexpr uint32_t LFD_MAX_SHEETS = 32;
constexpr uint32_t LFD_SHEET_NAME_SIZE = 32;
constexpr size_t LFD_HEADER_SIZE = 12;
constexpr size_t LFD_NAMES_OFFSET = LFD_HEADER_SIZE + LFD_INDEX_ENTRIES * 2;  // 25,700

// The index of a 16-bit character code (a byte, or lead * 256 + trail), or
// LFD_NO_GLYPH. The ranges overlap on purpose: 0x8140 and 0x00FF share
// index 255, and files store these indexes, so the table stays as it is.
uint16_t lfd_code_to_index(uint16_t code);

// An LFD image taken apart.
struct LfdImage {
    int fontSize = 0;
    int sheetWidth = 0;
    int sheetHeight = 0;
    std::vector<uint16_t> glyphIndex = std::vector<uint16_t>(LFD_INDEX_ENTRIES, LFD_NO_GLYPH);
    std::vector<std::string> sheetNames;  // one per sheet, at most 32 bytes each
    std::vector<GlyphRecord> records;     // glyph count records
};

// Reads an LFD image. False with a message naming the fault when the image
// is short, lacks its magic, has font size 0, declares more than 32 sheets,
// or holds a record number at or past its glyph count or a record whose
// sheet number is not one of its sheets. Nothing is kept on failure.
bool lfd_parse(const void* data, size_t size, LfdImage& out, std::string& error);
