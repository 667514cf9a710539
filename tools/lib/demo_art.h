// The demo pictures of the title road that say what they are: the title and
// its rows, the name-entry keyboards, the yes/no box and its buttons, and a
// plain ground for every other picture outside the manifests.
#pragma once

#include <cstdint>

#include "tools/lib/image_io.h"

// The picture of a label of the start-up and title road at its size: drawn
// art for the labels that carry words, a bare panel (with the screen's name
// where it has one) for the rest. Never the label itself.
image_rgba demo_art(const char* label, uint32_t w, uint32_t h);

// The text each title row shows, by row id (0..3).
const char* demo_title_row_text(int row);
