// The demo story: the two event-script files built from the text under
// tools/story/ (checked first with the script checker, and for an event of
// each label of the game's event table: a broken story is refused), and the pictures, sound effects and voices it shows and plays.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "tools/lib/filectrl_writer.h"

// Adds the script files and pictures to `base`, the sound effects to `se`
// and the voices to `voices`. False with every fault named when the story
// does not pass the checker or cannot be read.
bool demo_story_items(const std::string& source_dir, std::vector<arc_item>& base, std::vector<arc_item>& se,
                      std::vector<arc_item>& voices, std::string& error);

// The plain greetings before a match the story adds to its first file: a
// block for each talk of the game's talk table whose label is not among
// `written`, in the form of the written ones (the opponent stood, greeting
// the player by name; for a special-match unit its first member, naming the
// unit). In UTF-8, as the story's files are kept.
std::string demo_talk_greetings(const std::set<std::string>& written);
