// The demo story: the two event-script files built from the text under
// tools/story/ (checked first with the script checker, and for an event of
// each label of the game's event table: a broken story is refused), and the pictures, sound effects and voices it shows and plays.
#pragma once

#include <string>
#include <vector>

#include "tools/lib/filectrl_writer.h"

// Adds the script files and pictures to `base`, the sound effects to `se`
// and the voices to `voices`. False with every fault named when the story
// does not pass the checker or cannot be read.
bool demo_story_items(const std::string& source_dir, std::vector<arc_item>& base, std::vector<arc_item>& se,
                      std::vector<arc_item>& voices, std::string& error);
