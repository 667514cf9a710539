// One entry point per reader of outside data, for the fuzz programs (fuzz/,
// built with clang and libFuzzer) and for the test that replays their seed
// corpus with bounded random mutations. Each takes any bytes and must never
// crash, hang or touch memory it does not own.
#pragma once

#include "tools/lib/tool_io.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct fuzz_target {
    const char* name;
    int (*run)(const uint8_t* data, size_t size);
    std::vector<bytes_t> (*seeds)();  // a small corpus made by the writers
};

// LZSS files (DecodeIfLzss), PACK archives (OpenPackFile and lookups), data
// archives (list open, labels, loads, links), picture containers
// (texfile_to_tga), LAG archives (lag_decode), list file tokens, LFD font
// sheet files (lfd_parse), X files, save records, event scripts, the master
// parameter rows, the system file, the picture codecs, the sound decoder,
// the gallery record, registry.txt, the input script, a save slot on disk,
// the effect source and the engine's animation keys.
const std::vector<fuzz_target>& fuzz_targets();
const fuzz_target* fuzz_target_named(const std::string& name);

// LFD files made by mklfd's builder (tools/lib/mklfd.cpp), seeds of the lfd
// target.
std::vector<bytes_t> lfd_seeds_made();
