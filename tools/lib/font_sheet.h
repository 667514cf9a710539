// Writer of bitmap-font pages: a glyph sheet (white, alpha = coverage) drawn
// through the GDI fonts, and its character list (CR LF rows, "　" at row 0,
// column 0, where the game never finds a character).
#pragma once

#include "tools/lib/image_io.h"

#include <cstdint>
#include <string>
#include <vector>

// One page as the game's font table names it.
struct font_page_spec {
    const char* sheet;  // CID_FONT..._DAT
    const char* list;   // DID_FONT..._TXT
    int glyph_w, glyph_h;
    int pitch_w, pitch_h;
    int page;  // 0 page A, 1 B, 2 C
    int size;  // the font's size: the step text is drawn at, and the
               // height of the characters drawn in the glyph cell
};

// The pages of the game's six bitmap fonts, page A first within each.
const std::vector<font_page_spec>& font_pages();

// JIS X 0208's non-kanji and level-1 kanji as CP932 characters (two bytes
// each), "　" first.
std::vector<std::string> jis_level1_chars();
// The level-2 kanji, and CP932's own rows (the NEC special characters and
// the IBM extension kanji), "　" first.
std::vector<std::string> jis_level2_chars();

// Whether the demo fonts (both lists above) draw a two-byte character.
bool font_demo_draws(uint8_t lead, uint8_t trail);

// Draws the characters on a sheet of `columns` per row (glyphs of the
// page's size at its pitch) and writes the matching list. Each character is
// drawn at the font's size, centred in its glyph cell with a dark rim, so
// that text stepped at the size keeps its characters apart. False when the
// sheet would pass 2048 pixels either way.
bool font_page_make(const font_page_spec& page, const std::vector<std::string>& chars, int columns,
                    image_rgba& sheet, std::string& list, std::string& error);
