// The data files the game cannot start without: an archive TAV_BASE.DAT
// holding the quad effect's text under "DID_BIC_FX" and a small master
// parameter file under "DID_VLT_PARA2_DAT", the two event-script files
// holding only the "OFF" event, and the list file TAV_BOOT.DAT
// naming it, written with the project's own writers; and a whole data set
// around them, the least the game starts on.
#pragma once

#include "app/file_io.h"
#include "app/filectrl.h"
#include "app/waku.h"
#include "flow/scene.h"
#include "flow/title.h"
#include "platform/data_needs.h"
#include "test_paths.h"
#include "temp_dir.h"
#include "tools/lib/filectrl_writer.h"
#include "tools/lib/mes_writer.h"
#include "tools/lib/para2_writer.h"
#include "tools/lib/sound_writer.h"
#include "tools/lib/texfile_writer.h"
#include "tools/lib/tool_io.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// The project's own effect file (resources/DID_BIC_FX.fx).
inline std::string our_effect_text()
{
    bytes_t bytes;
    EXPECT_TRUE(tool_read_file(std::string(TAV_SOURCE_DIR) + "/resources/DID_BIC_FX.fx", bytes));
    return std::string(bytes.begin(), bytes.end());
}

// Writes the two files into `folder` of the directory ("" for its top).
inline void write_effect_archive(const TempDir& dir, const std::string& folder, const std::string& text)
{
    arc_item fx;
    fx.label = "DID_BIC_FX";
    fx.data.assign(text.begin(), text.end());
    arc_item para2;
    para2.label = PARA2_LABEL;
    para2.data = para2_writer(1, 1, 1).build();
    // The two event-script files: each only the "OFF" event.
    arc_item mes0, mes1;
    mes0.label = MES_LABEL_00;
    mes0.data = mes_writer().event("OFF", {"#END"}).build();
    mes1.label = MES_LABEL_01;
    mes1.data = mes_writer().event("OFF", {"#END"}).build();
    bytes_t archive;
    std::string list, error;
    ASSERT_TRUE(arc_write({fx, para2, mes0, mes1}, archive, error)) << error;
    ASSERT_TRUE(list_write({"TAV_BASE.DAT"}, list, error)) << error;
    dir.write(folder + "TAV_BASE.DAT", archive);
    dir.write(folder + "TAV_BOOT.DAT", list);
}

// A whole data set as small as it can be: the effect archive above, and
// beside it the other archives of the set holding every label the start
// asks of them (tiny pictures, short tones, empty character lists) and the
// first screens' pictures, all named by the list. The game starts on it.
inline void write_game_set(const TempDir& dir, const std::string& folder, const std::string& text)
{
    write_effect_archive(dir, folder, text);
    if (::testing::Test::HasFatalFailure())
        return;
    image_rgba picture;
    picture.w = picture.h = 8;
    picture.rgba.assign(8 * 8 * 4, 200);
    bytes_t picture_file, tone = wave_write(pcm_tone(22050, 1, 440.0, 200, 2000));
    std::string error;
    ASSERT_TRUE(texfile_write(picture, 0, 0, true, picture_file, error)) << error;
    const auto item = [&](const std::string& label) {
        arc_item a;
        a.label = label;
        if (label.rfind("CID_", 0) == 0)
            a.data = picture_file;
        else if (label.rfind("SEID_", 0) == 0 || label.rfind("VID_", 0) == 0)
            a.data = tone;
        else if (label.rfind("DID_FONT", 0) == 0) {
            // A font page's character list: its one character, at row 0 and
            // column 0, is never drawn (a glyph there reads as none).
            const std::string list = "〓\r\n";
            a.data.assign(list.begin(), list.end());
        }
        return a;
    };
    std::map<std::string, std::vector<arc_item>> archives;
    for (const cls_filectrl_need& need : game_data_needs())
        if (std::string(need.archive) != "TAV_BASE.DAT")
            archives[need.archive].push_back(item(need.label));
    // The first screens' pictures go with the table's: any archive of the
    // list may hold them.
    for (const char* label : {LOGO_LABEL, TITLE_LABEL, TITLE_SEL_LABEL})
        archives["TAV_TABLE.DAT"].push_back(item(label));
    for (const char* label : waku_pic_labels)
        archives["TAV_TABLE.DAT"].push_back(item(label));
    std::vector<std::string> names = {"TAV_BASE.DAT"};
    for (const auto& [name, items] : archives) {
        bytes_t archive;
        ASSERT_TRUE(arc_write(items, archive, error)) << error;
        dir.write(folder + name, archive);
        names.push_back(name);
    }
    std::string list;
    ASSERT_TRUE(list_write(names, list, error)) << error;
    dir.write(folder + "TAV_BOOT.DAT", list);
}

// Makes `dir` the game folder, writes the archive and its list there and
// opens the list, as the game's start does.
inline void open_effect_game_folder(const TempDir& dir)
{
    game_folder_set(dir.path().c_str());
    cls_filectrl_init();
    write_effect_archive(dir, "", our_effect_text());
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_EQ(cls_filectrl_list_open("TAV_BOOT.DAT"), 0);
}

// A game folder of the test's own holding the effect archive, the working
// folder from Open on while it lives.
struct EffectGameFolder {
    TempDir dir;
    std::unique_ptr<ChangeDir> cd;
    // A fatal failure when the folder cannot be written or opened.
    void Open()
    {
        cd = std::make_unique<ChangeDir>(dir.path());
        open_effect_game_folder(dir);
    }
};
