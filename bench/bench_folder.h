// The benchmarks' game folder: a fresh folder under /tmp made the game
// folder, the system file's defaults, the save record set up in slot 1 from
// a record image, and (for the screens) the sprite, texture, text-object,
// hotspot and fade services cleared and the demo master file loaded. The
// folder is removed and the save pointers cleared when it ends.
#pragma once

#include "tools/lib/tool_io.h"

#include <string>

// The hero's name in the benches' saves: full-width, as the game's name entry
// writes it (the text drawer takes two bytes a character, so a half-width
// name puts what follows it out of step and asks for glyph sheets no player
// meets).
inline constexpr const char* kBenchHero = "ベンチ";

// A fresh folder under /tmp named after `tag`, removed with everything in it
// when it ends: two benchmark runs side by side never share one, and none is
// left behind.
class bench_temp_folder : public scratch_folder {
public:
    explicit bench_temp_folder(const char* tag) : scratch_folder(std::string("tav_") + tag + "_bench_") {}
};

struct bench_folder {
    enum : unsigned {
        SCREENS = 1,  // sprites, textures, text objects, hotspots, fade, entry-free list
        MASTER = 2,   // the demo master file
    };
    bench_temp_folder folder;
    const std::string& dir;
    bench_folder(const char* tag, const bytes_t& record, unsigned with = 0);
    ~bench_folder();
    bench_folder(const bench_folder&) = delete;
    bench_folder& operator=(const bench_folder&) = delete;
    // Writes the record image into slots 1..count of the folder.
    void slots_write(const bytes_t& record, int count) const;

private:
    unsigned with_;
};

// The save record set up in slot 1 from a record image (the game folder is
// left as it is): the flag buffer, the save pointers and the record's bytes.
void bench_save_set(const bytes_t& record);
void bench_save_clear();
