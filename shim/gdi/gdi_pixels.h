// Shim-internal: device contexts over a block of pixels, so that the
// Direct3D stand-in's surfaces can hand out contexts that TextOutA draws
// into, as GDI draws into a surface's DIB on Windows.
#pragma once

#include "win32/win_types.h"

namespace shim::gdi {

enum class PixelLayout {
    Xrgb32,  // bytes B, G, R, then one GDI leaves alone
    Rgb24,   // bytes B, G, R
    Rgb565,  // 16-bit words
    Rgb555,  // 16-bit words, the top bit left alone
};

// A context whose drawing lands in the pixels (rows `pitch` bytes apart,
// top row first); released with ReleaseDC or DeleteDC like any other.
HDC CreatePixelDC(void* bits, int pitch, int width, int height, PixelLayout layout);

// How many FreeType faces were opened so far (tests count them).
unsigned long FacesOpened();

}  // namespace shim::gdi
