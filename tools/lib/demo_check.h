// The demo set's own check, run on the archives in memory before any file of
// the set is written: a set that the game would stumble on is refused whole.
#pragma once

#include <string>
#include <vector>

#include "tools/lib/filectrl_writer.h"

// One archive of the set: its file name and items.
struct demo_archive {
    const char* name;
    const std::vector<arc_item>* items;
};

// Checks that the script files pass the script checker with every picture
// and sound looked up in all the set's archives, that no label stands in
// two archives (the game would read only the first) and that the master file
// loads. False with every fault found, one a line, in error.
bool demo_set_check(const std::vector<demo_archive>& archives, std::string& error);
