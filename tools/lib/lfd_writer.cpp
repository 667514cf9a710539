// Writer of LFD font sheet files; every image it writes reads back with
// lfd_parse to the same tables.
#include "tools/lib/lfd_writer.h"

#include <cstring>

bool lfd_write(const LfdImage& image, bytes_t& out, std::string& error)
{
    // These checks come before any byte is laid down because the header stores the values in one
    // or two bytes each; the narrowing casts below lose nothing once they have passed.
    if (image.fontSize < 1 || image.fontSize > 255) {
        error = "font size " + std::to_string(image.fontSize) + " is outside 1 to 255";
        return false;
    }
    if (image.sheetNames.size() > LFD_MAX_SHEETS) {
        error = std::to_string(image.sheetNames.size()) + " sheets, more than 32";
        return false;
    }
    for (const std::string& name : image.sheetNames) {
        if (name.size() > LFD_SHEET_NAME_SIZE) {
            error = "sheet name \"" + name + "\" is longer than 32 bytes";
            return false;
        }
    }
    if (image.sheetWidth < 0 || image.sheetWidth > 0xFFFF || image.sheetHeight < 0 ||
        image.sheetHeight > 0xFFFF) {
        error = "sheet size " + std::to_string(image.sheetWidth) + " x " +
                std::to_string(image.sheetHeight) + " does not fit 16 bits";
        return false;
    }
    if (image.records.size() > 0xFFFF) {
        error = std::to_string(image.records.size()) + " glyph records, more than 65,535";
        return false;
    }
    // The copy of the index further down takes a fixed 12,844 x 2 = 25,688 bytes whatever the
    // vector holds, so its size has to be exact.
    if (image.glyphIndex.size() != LFD_INDEX_ENTRIES) {
        error = "the glyph index has " + std::to_string(image.glyphIndex.size()) +
                " entries, not 12,844";
        return false;
    }

    // The vector starts as zeros, which pads short sheet names and fills the header bytes that no
    // line below sets.
    bytes_t file(LFD_NAMES_OFFSET + LFD_SHEET_NAME_SIZE * image.sheetNames.size() +
                 sizeof(GlyphRecord) * image.records.size());
    std::memcpy(file.data(), "LFD", 4);
    file[4] = static_cast<uint8_t>(image.fontSize);
    file[5] = static_cast<uint8_t>(image.sheetNames.size());
    store_u16le(&file[6], static_cast<uint16_t>(image.sheetWidth));
    store_u16le(&file[8], static_cast<uint16_t>(image.sheetHeight));
    store_u16le(&file[10], static_cast<uint16_t>(image.records.size()));
    std::memcpy(&file[LFD_HEADER_SIZE], image.glyphIndex.data(), LFD_INDEX_ENTRIES * 2);
    size_t at = LFD_NAMES_OFFSET;
    for (const std::string& name : image.sheetNames) {
        std::memcpy(&file[at], name.data(), name.size());
        // Steps by the whole slot, not the name's length. After the last name `at` stands where
        // the glyph records begin.
        at += LFD_SHEET_NAME_SIZE;
    }
    // Without records `at` equals the file size, and file[at] would be past the end.
    if (!image.records.empty())
        std::memcpy(&file[at], image.records.data(), sizeof(GlyphRecord) * image.records.size());

    // The reader has the last word on the tables. `out` is replaced only after it accepts them, so
    // a failure leaves the caller's bytes alone.
    LfdImage check;
    if (!lfd_parse(file.data(), file.size(), check, error))
        return false;
    out = std::move(file);
    return true;
}
