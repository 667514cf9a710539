// Writers of the application's data list files and data archives (plain
// entries and link entries that name an outside file of the game folder).
#pragma once

#include "tools/lib/tool_io.h"

#include <string>
#include <vector>

struct arc_item {
    std::string label;      // at most 38 characters
    bytes_t data;           // a plain entry's bytes
    std::string link;       // non-empty: a link entry naming this file of the game folder
    uint8_t attr[2] = {0, 0};
    uint16_t selector = 0;
};

// The data of a link entry naming the file: 20 zero bytes, p = 24, q = 28,
// the name and its terminator.
bytes_t arc_link_data(const std::string& name);
// An archive: the 64-byte header, the entries' data, then the directory.
// False with a message for a label that is empty or longer than 38
// characters, a link that is not a plain file name, or more than 4 GB.
bool arc_write(const std::vector<arc_item>& items, bytes_t& out, std::string& error);
// A list file naming the archives, one per line, CR-LF endings. False for an
// empty path or one holding a blank or a tab (a blank ends a list token).
bool list_write(const std::vector<std::string>& archives, std::string& out, std::string& error);
