// Writers of the engine's file formats: LZSS files and PACK archives.
#pragma once

#include "tools/lib/tool_io.h"

#include <string>
#include <vector>

// The LZSS coded stream alone (no header), decodable with the engine's ring.
bytes_t lzss_encode_stream(const uint8_t* data, size_t size);
// A whole LZSS file: "LZSS", the decoded size, the stream.
bytes_t lzss_encode_file(const bytes_t& data);

struct pack_item {
    std::string name;  // as the game asks for it: "/" or "\\", any letter case
    bytes_t data;      // stored as it is (it may itself be an LZSS file)
};

// A PACK archive of the items, directory sorted by name CRC. False with a
// message when two names share a CRC (the lookup could not tell them apart),
// a name is empty or too long, or the archive would pass 4 GB.
bool pack_write(const std::vector<pack_item>& items, bytes_t& out, std::string& error);
