// LFD font sheet files: character indexes, the writer's round trip, and the
// reader's refusal of short and hostile images.
#include "engine/lfd_format.h"
#include "tools/lib/lfd_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Codes are shifted down by a fixed amount per range: 0x8140 - 0x8041 = 255. The ranges overlap on
// purpose of the format, so different codes may share an index: 0xE59F and 0xEF40 both give
// 0x251D. The rows sit at range edges, where an off-by-one would show.
TEST(LfdFormat, CodeToIndexRangesAndSharedIndexes)
{
    struct Case {
        uint16_t code;
        uint16_t index;
    };
    const Case cases[] = {
        {0x0000, 0},      {0x0041, 0x41},   {0x00FF, 255},    {0x0100, LFD_NO_GLYPH},
        {0x8040, LFD_NO_GLYPH}, {0x8041, 0},  {0x8140, 255},    {0x8141, 256},
        {0x9FFF, 0x1FBE}, {0xA000, LFD_NO_GLYPH}, {0xC081, LFD_NO_GLYPH}, {0xC082, 0},
        {0xE59F, 0x251D}, {0xEEFF, 0x2E7D}, {0xEF00, 0x24DD}, {0xEF40, 0x251D},
        {0xFC4E, 12843},  {0xFC4F, LFD_NO_GLYPH}, {0xFFFF, LFD_NO_GLYPH},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lfd_code_to_index(c.code), c.index) << std::hex << c.code;
    // Every code maps inside the index or to no glyph.
    for (uint32_t code = 0; code <= 0xFFFF; ++code) {
        // The counter is 32 bits wide because a 16-bit one would wrap after 0xFFFF and never end
        // the loop.
        uint16_t i = lfd_code_to_index(static_cast<uint16_t>(code));
        ASSERT_TRUE(i == LFD_NO_GLYPH || i < LFD_INDEX_ENTRIES) << std::hex << code;
    }
}

// Right and bottom lie one past the cell, which is two rows taller than the font size: size 20 at
// top 0 ends at 22. The record starts zeroed, so whole records can be compared byte by byte.
GlyphRecord record(uint8_t sheet, uint16_t left, uint16_t top, uint8_t width, int size)
{
    GlyphRecord r{};
    r.sheet = sheet;
    r.a = 0xFE;  // a negative A width, kept as its low 8 bits
    r.cellWidth = width;
    r.c = 3;
    r.left = left;
    r.top = top;
    r.right = static_cast<uint16_t>(left + width);
    r.bottom = static_cast<uint16_t>(top + size + 2);
    return r;
}

// A valid image that the refusal tests spoil one detail at a time. It sits on several limits: a
// name of the full 32 characters, a glyph in the last index entry, and a record on the last sheet.
LfdImage sample()
{
    LfdImage image;
    image.fontSize = 20;
    image.sheetWidth = 128;
    image.sheetHeight = 128;
    image.sheetNames = {"font_0", std::string(32, 'n')};  // the second fills its field
    image.records = {record(0, 0, 0, 12, 20), record(0, 12, 0, 22, 20), record(1, 0, 22, 22, 20)};
    image.glyphIndex[lfd_code_to_index('A')] = 0;
    image.glyphIndex[lfd_code_to_index(0x82A0)] = 1;
    image.glyphIndex[LFD_INDEX_ENTRIES - 1] = 2;
    return image;
}

bytes_t written(const LfdImage& image)
{
    bytes_t out;
    std::string error;
    EXPECT_TRUE(lfd_write(image, out, error)) << error;
    return out;
}

// The record counts must match before the bytes are compared, or memcmp could read past the
// shorter list. The emptiness check avoids passing it null pointers.
void expect_same(const LfdImage& a, const LfdImage& b)
{
    EXPECT_EQ(a.fontSize, b.fontSize);
    EXPECT_EQ(a.sheetWidth, b.sheetWidth);
    EXPECT_EQ(a.sheetHeight, b.sheetHeight);
    EXPECT_EQ(a.sheetNames, b.sheetNames);
    EXPECT_EQ(a.glyphIndex, b.glyphIndex);
    ASSERT_EQ(a.records.size(), b.records.size());
    if (!a.records.empty()) {
        EXPECT_EQ(0, std::memcmp(a.records.data(), b.records.data(), a.records.size() * 12));
    }
}

TEST(LfdFormat, WriterRoundTripsAndLaysOutTheFile)
{
    LfdImage image = sample();
    bytes_t file = written(image);
    // The header's 12 bytes and 12844 index entries of 2 bytes make 25700; two names of 32 bytes
    // and three records of 12 bring the total to 25800.
    ASSERT_EQ(file.size(), 25700u + 32 * 2 + 12 * 3);
    EXPECT_EQ(0, std::memcmp(file.data(), "LFD\0", 4));
    EXPECT_EQ(file[4], 20);
    EXPECT_EQ(file[5], 2);
    EXPECT_EQ(load_u16le(&file[6]), 128);
    EXPECT_EQ(load_u16le(&file[10]), 3);
    EXPECT_EQ(load_u16le(&file[12 + 2 * 0x41]), 0);
    // A name shorter than its field is followed by a zero. The second name leaves no room for one,
    // so the reader has to stop at 32 characters.
    EXPECT_EQ(0, std::memcmp(&file[25700], "font_0\0", 7));
    // Skips the two names and the first record; left lies 4 bytes into a record.
    EXPECT_EQ(file[25700 + 64 + 12 + 4], 12);  // second record's left

    LfdImage back;
    std::string error;
    ASSERT_TRUE(lfd_parse(file.data(), file.size(), back, error)) << error;
    expect_same(image, back);

    // A file without sheets or glyphs is the bare header and index.
    LfdImage empty;
    empty.fontSize = 1;
    bytes_t bare = written(empty);
    EXPECT_EQ(bare.size(), 25700u);
    ASSERT_TRUE(lfd_parse(bare.data(), bare.size(), back, error)) << error;
    expect_same(empty, back);
}

TEST(LfdFormat, MagicIgnoresLetterCase)
{
    bytes_t file = written(sample());
    for (const char* magic : {"lfd", "LfD", "lFd"}) {
        // Replaces only the three letters. The zero after them stays, since the reader insists on
        // it.
        std::memcpy(file.data(), magic, 3);
        LfdImage back;
        std::string error;
        EXPECT_TRUE(lfd_parse(file.data(), file.size(), back, error)) << magic << ": " << error;
    }
}

TEST(LfdFormat, RefusesShortAndHostileImages)
{
    const bytes_t good = written(sample());
    struct Case {
        const char* what;
        std::function<void(bytes_t&)> spoil;
        const char* message;  // part of the error
    };
    // Each row breaks one thing in a good 25800-byte file and names the text the error must
    // contain, so a refusal for some other reason fails too. Offsets follow the layout: 25700 + 64
    // + 24 is the sheet byte of the third record, and sheet 2 is the first one past sheets 0 and
    // 1.
    const Case cases[] = {
        {"empty", [](bytes_t& f) { f.clear(); }, "magic"},
        {"cut in the magic", [](bytes_t& f) { f.resize(3); }, "magic"},
        {"cut in the header", [](bytes_t& f) { f.resize(11); }, "glyph count"},
        {"cut in the index", [](bytes_t& f) { f.resize(25699); }, "need 25800 bytes"},
        {"cut in the names", [](bytes_t& f) { f.resize(25700 + 40); }, "need 25800 bytes"},
        {"last byte missing", [](bytes_t& f) { f.pop_back(); }, "holds 25799"},
        {"other magic", [](bytes_t& f) { f[2] = 'E'; }, "does not begin"},
        {"magic without its zero", [](bytes_t& f) { f[3] = ' '; }, "does not begin"},
        {"font size 0", [](bytes_t& f) { f[4] = 0; }, "font size 0"},
        {"33 sheets", [](bytes_t& f) { f[5] = 33; }, "33 sheets"},
        {"255 sheets", [](bytes_t& f) { f[5] = 255; }, "255 sheets"},
        {"more glyphs than records",
         [](bytes_t& f) { store_u16le(&f[10], 0xFFFF); }, "glyphs need"},
        {"record number at the glyph count",
         [](bytes_t& f) { store_u16le(&f[12 + 2 * 7], 3); }, "names record 3 of 3"},
        {"record number far out",
         [](bytes_t& f) { store_u16le(&f[12 + 2 * 12843], 0xFFFE); }, "names record 65534"},
        {"record on the sheet count",
         [](bytes_t& f) { f[25700 + 64 + 24] = 2; }, "record 2 lies on sheet 2 of 2"},
        {"record never filled", [](bytes_t& f) { f[25700 + 64] = 0xFF; }, "sheet 255"},
    };
    for (const Case& c : cases) {
        bytes_t file = good;
        c.spoil(file);
        LfdImage out = sample();
        // Marks the output with a size that occurs in none of the files, so a partly parsed result
        // would be noticed.
        out.fontSize = 99;
        std::string error;
        EXPECT_FALSE(lfd_parse(file.data(), file.size(), out, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(out.fontSize, 99) << c.what << ": a refused image changed the output";
    }
    LfdImage out;
    std::string error;
    // A null pointer must be refused even when the size claims there are bytes to read.
    EXPECT_FALSE(lfd_parse(nullptr, 100, out, error));
}

TEST(LfdFormat, WriterRefusesWhatTheFileCannotHold)
{
    struct Case {
        const char* what;
        std::function<void(LfdImage&)> spoil;
        const char* message;
    };
    // The limits come from the field widths: the size is one byte, so 256 does not fit, and the
    // sheet sides are 16 bits, so 65536 does not. References must also resolve: with three
    // records, number 3 is the first that points nowhere.
    const Case cases[] = {
        {"font size 0", [](LfdImage& i) { i.fontSize = 0; }, "font size 0"},
        {"font size 256", [](LfdImage& i) { i.fontSize = 256; }, "font size 256"},
        {"33 sheets", [](LfdImage& i) { i.sheetNames.resize(33); }, "33 sheets"},
        {"long name", [](LfdImage& i) { i.sheetNames[0] = std::string(33, 'x'); }, "longer than 32"},
        {"wide sheet", [](LfdImage& i) { i.sheetWidth = 65536; }, "16 bits"},
        {"short index", [](LfdImage& i) { i.glyphIndex.pop_back(); }, "12843 entries"},
        {"dangling record number", [](LfdImage& i) { i.glyphIndex[5] = 3; }, "names record 3"},
        {"record off the sheets", [](LfdImage& i) { i.records[1].sheet = 2; }, "lies on sheet 2"},
    };
    for (const Case& c : cases) {
        LfdImage image = sample();
        c.spoil(image);
        // Filled beforehand so that a refused write can be seen to leave the buffer's length
        // alone.
        bytes_t out{1, 2, 3};
        std::string error;
        EXPECT_FALSE(lfd_write(image, out, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(out.size(), 3u) << c.what;
    }
}

}  // namespace
