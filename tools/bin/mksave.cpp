// mksave PRESET OUT [NAME]: writes a slot file from a named preset ("new",
// "started", "won": a won match against opponent 3 to apply, "camp": a started game with
// currencies, companions, an EX ability and a bought job for the camp, "camp2": a started
// game for the camp's seal, weapons and ship pages, "menus": a started
// game with the wars and four-player match open for the selection menus, "story_start",
// "story_progress" and "story_end": the story's first stretch, its last one before the match
// against the last opponent, and the same with that match won (tools/lib/save_story.h); the
// news presets of tools/lib/save_news.h); NAME is the hero name in UTF-8 (default "マスター").
// mksave --show FILE: prints the named fields of a slot file or a system file
// as JSON; exits 1 when the file is neither or the slot fails its check.
// mksave --story-progress IN OUT, mksave --story-end IN OUT: the story's last
// stretch, before or after the won match against the last opponent, put on
// the slot file IN (a game that has won against 3, as the playthrough's
// first run leaves it).
#include "cp932.h"
#include "tools/lib/save_news.h"
#include "tools/lib/save_story.h"
#include "tools/lib/save_writer.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--show") == 0) {
        bytes_t data;
        if (!tool_read_file(argv[2], data)) {
            std::perror(argv[2]);
            return 1;
        }
        bool valid = false;
        std::printf("%s\n", save_fields_json(data, &valid).c_str());
        return valid ? 0 : 1;
    }
    const bool story_progress = argc == 4 && std::strcmp(argv[1], "--story-progress") == 0;
    if (story_progress || (argc == 4 && std::strcmp(argv[1], "--story-end") == 0)) {
        bytes_t data;
        save_writer w;
        if (!tool_read_file(argv[2], data) || !w.read(data)) {
            std::fprintf(stderr, "mksave: %s is not a slot file\n", argv[2]);
            return 1;
        }
        if (story_progress)
            save_story_progress_apply(w);
        else
            save_story_end_apply(w);
        if (!tool_write_file(argv[3], w.bytes())) {
            std::perror(argv[3]);
            return 1;
        }
        return 0;
    }
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: mksave new|started|won|camp|camp2|menus|story_start|story_progress|story_end|%s OUT [NAME]\n       mksave --show FILE\n       mksave --story-progress|--story-end IN OUT\n", save_news_preset_names());
        return 2;
    }
    std::string name;
    if (!utf8_to_cp932(argc == 4 ? argv[3] : "\xE3\x83\x9E\xE3\x82\xB9\xE3\x82\xBF\xE3\x83\xBC", name) ||
        name.size() > 35) {
        std::fprintf(stderr, "mksave: the name must be CP932 text of at most 35 bytes\n");
        return 2;
    }
    save_writer w;
    if (!save_preset(argv[1], name, w)) {
        std::fprintf(stderr, "mksave: no preset named %s (new, started, won, camp, camp2, menus, story_start, story_progress, story_end, %s)\n", argv[1], save_news_preset_names());
        return 2;
    }
    if (!tool_write_file(argv[2], w.bytes())) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
