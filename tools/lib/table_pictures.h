// The demo data set's pictures and voices of the match table, drawn from
// the game's own layout tables: the 72-label lists of both layouts (tile
// sheet with all thirteen atlas sets outlined and each face naming its kind,
// digit strips, plates and panels with their cells numbered), the info and
// speech windows, the round-name plates, and per character of the demo cast
// its standing pictures, faces, battle pictures, name-sheet rows and cards;
// plus a short voice clip, of differing lengths, for each built-in speech
// line.
#pragma once

#include <string>
#include <vector>

#include "tools/lib/image_io.h"

struct arc_item;

// Every table label the set holds, once each.
std::vector<std::string> demo_table_labels();
// The pictures (texture files) of the table.
bool demo_table_items(std::vector<arc_item>& items, std::string& error);
// The voice clips of the built-in speech lines of the demo cast.
void demo_table_voices(std::vector<arc_item>& items);
// The picture of one table label (for tests and the contact sheet).
image_rgba demo_table_picture(const std::string& label);
