// The demo pictures of the player's decision windows: the window frames,
// the cursor bar, the member panels' frames, name strips and portraits, and
// the auto button. Drawn from the game's own tables.
#pragma once

#include <string>
#include <vector>

#include "tools/lib/image_io.h"

struct arc_item;

// Every label the set holds.
std::vector<std::string> demo_selwin_labels();
// One picture of the set by label (empty when the set has none).
image_rgba demo_selwin_picture(const std::string& label);
// Appends the pictures to an archive list; false with a message.
bool demo_selwin_items(std::vector<arc_item>& items, std::string& error);
