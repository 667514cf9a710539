// The LFD maker behind mklfd: builds font sheets for a text with the
// engine's own CBaseFontSheet::Build on the in-memory device and writes the
// LFD with its sheets as PNG files or as entries of a LAG archive.
#pragma once

#include "engine/lfd_format.h"
#include "tools/lib/image_io.h"
#include "tools/lib/tool_io.h"

#include <string>
#include <vector>

struct mklfd_options {
    std::string text;          // Shift-JIS
    std::string face = "ＭＳ ゴシック";
    int size = 24;             // 1 to 255
    bool smooth = false;
    std::string sheetBase;     // sheet names are sheetBase + two digits (at most 15 bytes in all)
};

struct mklfd_result {
    LfdImage image;                  // the records, index and sheet names
    std::vector<image_rgba> sheets;  // one picture per sheet name
    bytes_t lfd;                     // the LFD file's bytes
};

// False with a message when the options do not fit, the font cannot be
// made or the text does not fit on 31 sheets.
bool mklfd_build(const mklfd_options& options, mklfd_result& out, std::string& error);

// Writes `lfdPath` and either one PNG per sheet into `dir` (sheet name +
// ".png") or, when `lagPath` is not empty, one LAG archive of the sheets.
bool mklfd_write(const mklfd_result& result, const std::string& lfdPath, const std::string& dir,
                 const std::string& lagPath, std::string& error);
