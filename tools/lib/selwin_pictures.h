// The demo pictures of the player's decision windows: the window frames,
// the cursor bar, the member panels' frames, name strips and portraits, and
// the auto button. Drawn from the game's own tables.
#pragma once

#include <string>
#include <vector>

struct arc_item;

// Every label the set holds.
std::vector<std::string> demo_selwin_labels();
// Appends the pictures to an archive list; false with a message.
bool demo_selwin_items(std::vector<arc_item>& items, std::string& error);
