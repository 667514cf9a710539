// The demo data set: a game folder built from generated content only (no
// file from any other game) with the project's own writers: the list file
// and the archives of content set A, the effect file, placeholder pictures
// of the right sizes that show their own label, short sounds, music loops
// and a system file with a display preset. Incremental: a file whose
// content would not change is not written again, and music files that
// exist are kept.
#pragma once

#include "tools/lib/filectrl_writer.h"
#include "tools/lib/image_io.h"
#include "tools/lib/tool_io.h"

#include <cstdint>
#include <string>
#include <vector>

// One picture of the set: its label and size.
struct demo_picture {
    const char* label;
    uint32_t w, h;
};
// Every picture the set holds ("CID_LOGO" first).
const std::vector<demo_picture>& demo_pictures();

// The picture of a label outside the manifests at its size: the logo, the
// message window's and text boxes' parts, or the title road's art
// (demo_art.h).
image_rgba demo_picture_image(const char* label, uint32_t w, uint32_t h);
// The text boxes' pictures (frame, title underline, list and text cursor)
// and the scroll bar's.
image_rgba demo_box_picture(const char* label, uint32_t w, uint32_t h);
// The message window's pictures: panels ("CID_MES_WIN", "CID_MES_WIN_BOX",
// "CID_MES_WIN_BTL"), the button sheet "CID_MES_ICON", the page cursor
// "CID_MES_PAGE" and the log's bar "CID_TEX_MES_BAR".
// What the message log view's bar says: how the view is closed.
extern const char* const mes_log_close_words;
image_rgba demo_mes_picture(const char* label, uint32_t w, uint32_t h);
// A spoken-line stand-in (a WAVE image) by number.
bytes_t demo_voice(int n);
// The 24 labels of the bitmap fonts: a sheet and a character list per page.
bool demo_font_items(std::vector<arc_item>& items, std::string& error);
// The logo: the game's name on a dark field, with its label below.
image_rgba demo_logo();

// Builds or refreshes the set in a folder (made when missing). The folder of
// the project's sources gives resources/. False with a message on failure.
struct demo_report {
    int written = 0;  // files written
    int kept = 0;     // files already up to date
};
bool demodata_build(const std::string& game_dir, const std::string& source_dir, demo_report& report,
                    std::string& error);
// The set's archives in memory, made and checked as demodata_build makes
// them (the source folder gives resources/).
struct demo_set {
    std::vector<arc_item> base, se, voices, table;  // TAV_BASE, TAV_SE, TAV_VOI, TAV_TABLE
};
bool demo_set_items(const std::string& source_dir, demo_set& set, std::string& error);
// Every picture of the set's archives as LABEL.png in a folder (made when
// missing), each at its own size, to look at; `written` counts them.
bool demo_pictures_write(const std::string& folder, const std::string& source_dir, int& written,
                         std::string& error);
