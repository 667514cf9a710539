// Writer of LFD font sheet files (engine/lfd_format.h gives the layout).
#pragma once

#include "engine/lfd_format.h"
#include "tools/lib/tool_io.h"

#include <string>

// The LFD image of `image`. False with a message when a field does not fit
// the file: font size outside 1 to 255, more than 32 sheets, a sheet name
// longer than 32 bytes, a sheet size or glyph count above 65,535, an index
// that is not 12,844 entries, or tables the reader would refuse.
bool lfd_write(const LfdImage& image, bytes_t& out, std::string& error);
