// A game folder holding a small bitmap font: page A and page B of the
// 26-dot font and page A of the 20-dot font, each a solid sheet with its
// character list, so that text drawing can be checked glyph by glyph.
#pragma once

#include "app/file_io.h"
#include "app/filectrl.h"
#include "app/gameflag.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "draw_recorder.h"
#include "temp_dir.h"
#include "tools/lib/filectrl_writer.h"
#include "tools/lib/texfile_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

class FontFixture : public ::testing::Test {
protected:
    TempDir dir;
    draw_record* rec = nullptr;
    char cwd[4096] = {};

    static image_rgba sheet(uint32_t w, uint32_t h)
    {
        image_rgba im;
        im.w = w;
        im.h = h;
        im.rgba.assign(size_t(w) * h * 4, 255);
        return im;
    }
    static void add(std::vector<arc_item>& items, const char* label, const image_rgba& im)
    {
        arc_item it;
        it.label = label;
        std::string error;
        ASSERT_TRUE(texfile_write(im, 0, 0, true, it.data, error)) << error;
        items.push_back(it);
    }
    static void add_text(std::vector<arc_item>& items, const char* label, const std::string& text)
    {
        arc_item it;
        it.label = label;
        it.data.assign(text.begin(), text.end());
        items.push_back(it);
    }
    // Extra labels a test wants beside the fonts.
    virtual void more(std::vector<arc_item>&) {}

    void SetUp() override
    {
        rec = &draw_recorder_install();
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        game_folder_set(dir.path().c_str());
        tex_clear_all();
        fileok_init();
        std::vector<arc_item> items;
        add(items, "CID_FONT26A_DAT", sheet(128, 64));
        // Row 0: "　ＡＢＣ" (the space at (0, 0) is never found); row 1:
        // "麻雀１２３"; a stray LF and ASCII take no column.
        add_text(items, "DID_FONT26A_TXT", "　ＡＢＣ\r\n麻\n雀x１２３\r\n");
        add(items, "CID_FONT26B_DAT", sheet(64, 64));
        add_text(items, "DID_FONT26B_TXT", "　Ａ４\r\n");
        add(items, "CID_FONT20WA2_DAT", sheet(64, 64));
        add_text(items, "DID_FONT20WA_TXT", "　ＡＢ\r\n");
        more(items);
        bytes_t data;
        std::string list, error;
        ASSERT_TRUE(arc_write(items, data, error)) << error;
        ASSERT_TRUE(tool_write_file(dir / "P.DAT", data));
        ASSERT_TRUE(list_write({"P.DAT"}, list, error));
        ASSERT_TRUE(tool_write_file(dir / "L.DAT", bytes_t(list.begin(), list.end())));
        cls_filectrl_init();
        ASSERT_GE(cls_filectrl_list_open("L.DAT"), 0);
        vg_font_clear();
        vg_font_init();
    }
    void TearDown() override
    {
        vg_font_free_all();
        tex_free_all();
        draw_recorder_uninstall();
        ASSERT_EQ(chdir(cwd), 0);
    }
    static uint16_t ch(const char* two) { return uint16_t(uint8_t(two[0]) | uint8_t(two[1]) << 8); }
};
