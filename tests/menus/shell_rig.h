// The shell rig shared by tests/menus and tests/camp: the real menu-mode
// shell run in-process on the null device, in a game folder whose archive
// holds every picture of the manifest (tools/lib/pic_manifest.h), the demo
// master file and the guide's events, with a fresh save record in slot 1.
// A test drives it with input words and pointer moves, one frame at a time,
// and reads the pools, the save, the sprites and the system sounds.
//
//     class RootTest : public ShellRig {};
//     TEST_F(RootTest, X) { enter(MENU_ROOT); click(120, 150); ... }
//
// Fades are skipped: a frame that finds the scene machine in its fade wait
// goes straight on to the next scene. Nothing here times anything.
#pragma once

#include "app/draw_link.h"
#include "app/fade.h"
#include "app/file_io.h"
#include "app/filectrl.h"
#include "app/gameflag.h"
#include "app/hit.h"
#include "app/mes_log.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "flow/data_label.h"
#include "flow/evt_content.h"
#include "flow/menu_links.h"
#include "flow/mes_dat.h"
#include "flow/menu_modes.h"
#include "flow/menu_shell.h"
#include "flow/para2.h"
#include "flow/run_watch.h"
#include "flow/chr_make.h"
#include "flow/save.h"
#include "flow/scene.h"
#include "menus/menu_common.h"
#include "platform/input_words.h"
#include "platform/test_options.h"
#include "temp_dir.h"
#include "test_paths.h"
#include "tools/lib/demo_skills.h"
#include "tools/lib/save_writer.h"
#include "tools/lib/filectrl_writer.h"
#include "tools/lib/mes_writer.h"
#include "tools/lib/pic_manifest.h"
#include "tools/lib/texfile_writer.h"
#include "tools/lib/tool_io.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <initializer_list>
#include <vector>

// The counts of the pools a screen takes from.
using rig_counts = pool_counts;
inline std::ostream& operator<<(std::ostream& os, const rig_counts& c)
{
    return os << "{spr " << c.spr << ", tex " << c.tex << ", rend " << c.rend << ", hit " << c.hit << "}";
}

inline rig_counts rig_count_now() { return pool_counts_now(); }

// The manifest's pictures as archive items. Drawing and encoding them is
// the slow part of a rig, so the items are kept in the build folder under a
// name that changes with the manifest, written once (through a rename, so
// concurrent test programs never read half a file) and read back after.
inline std::vector<arc_item> rig_picture_items()
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (const pic_entry& e : pic_manifest()) {
        for (char c : e.label)
            mix(uint8_t(c));
        for (uint32_t v : {e.w, e.h, uint32_t(e.shape), e.cell_w, e.cell_h, e.step_x, e.step_y, e.cells, e.origin_x,
                           e.origin_y, e.frame_x, e.frame_y})
            mix(v);
    }
    char name[64];
    std::snprintf(name, sizeof name, "/menu_rig_%016llx.dat", static_cast<unsigned long long>(h));
    const std::string path = std::string(TAV_BINARY_DIR) + name;
    std::vector<arc_item> items;
    bytes_t cached;
    if (tool_read_file(path, cached)) {
        // Label, size, bytes, repeated.
        size_t at = 0;
        auto word = [&](uint32_t& v) {
            if (at + 4 > cached.size())
                return false;
            std::memcpy(&v, cached.data() + at, 4);
            at += 4;
            return true;
        };
        uint32_t len = 0;
        bool ok = true;
        while (ok && at < cached.size()) {
            arc_item it;
            ok = word(len) && at + len <= cached.size();
            if (!ok)
                break;
            it.label.assign(reinterpret_cast<const char*>(cached.data() + at), len);
            at += len;
            ok = word(len) && at + len <= cached.size();
            if (!ok)
                break;
            it.data.assign(cached.begin() + long(at), cached.begin() + long(at + len));
            at += len;
            items.push_back(std::move(it));
        }
        if (ok && items.size() == pic_manifest().size())
            return items;
        items.clear();
    }
    bytes_t out;
    auto put = [&](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    };
    for (const pic_entry& e : pic_manifest()) {
        arc_item it;
        it.label = e.label;
        std::string error;
        if (!texfile_write(pic_make(e), 0, 0, true, it.data, error))
            ADD_FAILURE() << e.label << ": " << error;
        const uint32_t ln = uint32_t(it.label.size()), dn = uint32_t(it.data.size());
        put(&ln, 4);
        put(it.label.data(), ln);
        put(&dn, 4);
        put(it.data.data(), dn);
        items.push_back(std::move(it));
    }
    const std::string temp = path + "." + std::to_string(::getpid());
    if (tool_write_file(temp, out))
        std::rename(temp.c_str(), path.c_str());
    return items;
}

// The archive of the rig: the manifest's pictures, the demo story's event
// files, the master file and whatever a fixture adds. It is written once
// into the build folder under a name made from its content's checksum (the
// game folder of each test links to it), so a test program pays for it
// once and the tests after it only link.
inline const std::string& rig_archive_path(const std::function<void(std::vector<arc_item>&)>& more)
{
    static std::string path;
    if (!path.empty())
        return path;
    std::vector<arc_item> items = rig_picture_items();
    // The two event-script files of the demo story (the guide's pages).
    for (const char* file : {"mes_00", "mes_01"}) {
        bytes_t text;
        if (!tool_read_file(std::string(TAV_SOURCE_DIR) + "/tools/story/" + file + ".txt", text))
            ADD_FAILURE() << file << ": cannot read";
        mes_writer w;
        std::string err;
        if (!mes_text_parse(std::string(text.begin(), text.end()), w, err))
            ADD_FAILURE() << file << ": " << err;
        arc_item it;
        it.label = std::strcmp(file, "mes_00") == 0 ? MES_LABEL_00 : MES_LABEL_01;
        it.data = w.build();
        items.push_back(std::move(it));
    }
    arc_item para2;
    para2.label = PARA2_LABEL;
    para2.data = demo_para2_image();
    items.push_back(std::move(para2));
    if (more)
        more(items);
    bytes_t data;
    std::string error;
    if (!arc_write(items, data, error))
        ADD_FAILURE() << error;
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : data)
        h = (h ^ b) * 1099511628211ull;
    char name[64];
    std::snprintf(name, sizeof name, "/menu_rig_%016llx.arc", static_cast<unsigned long long>(h));
    path = std::string(TAV_BINARY_DIR) + name;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || size_t(st.st_size) != data.size()) {
        const std::string temp = path + "." + std::to_string(::getpid());
        if (tool_write_file(temp, data))
            std::rename(temp.c_str(), path.c_str());
    }
    return path;
}

// A device of record only: textures know their size and nothing is drawn,
// so text objects run their draw callbacks and pictures have sizes.
struct rig_texture {
    int w, h;
};
inline void rig_device_install()
{
    draw_link.texture_from_memory = [](const void* data, uint32_t size, int) -> CTexture* {
        const auto* b = static_cast<const uint8_t*>(data);
        if (size < 18 || b[2] != 2)
            return nullptr;
        return reinterpret_cast<CTexture*>(new rig_texture{b[12] | b[13] << 8, b[14] | b[15] << 8});
    };
    draw_link.texture_render_target = [](int w, int h, int) {
        return reinterpret_cast<CTexture*>(new rig_texture{w, h});
    };
    draw_link.texture_offscreen = draw_link.texture_render_target;
    draw_link.texture_release = [](CTexture* t) { delete reinterpret_cast<rig_texture*>(t); };
    draw_link.texture_width = [](CTexture* t) { return t ? reinterpret_cast<rig_texture*>(t)->w : 0; };
    draw_link.texture_height = [](CTexture* t) { return t ? reinterpret_cast<rig_texture*>(t)->h : 0; };
    draw_link.square_textures_only = []() { return false; };
}

class ShellRig : public ::testing::Test {
protected:
    TempDir dir;
    char cwd[4096] = {};
    file_io_services saved_io{};
    // System sounds played through menu_se since the test began.
    static std::vector<int>& sounds()
    {
        static std::vector<int> log;
        return log;
    }
    int32_t mouse_x = 0, mouse_y = 0;

    // Extra archive items of a test program (the same for all its tests:
    // the archive is built once).
    virtual void more(std::vector<arc_item>&) {}

    void SetUp() override
    {
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        game_folder_set("");
        saved_io = file_io;
        file_io.sleep = [](DWORD) {};
        file_io.message_box = [](const char*, const char*) {};
        sys_file_defaults_fill(sys_file);
        const std::string& arc = rig_archive_path([this](std::vector<arc_item>& items) { more(items); });
        ASSERT_EQ(::symlink(arc.c_str(), (dir / "R.DAT").c_str()), 0) << arc;
        std::string list, error;
        ASSERT_TRUE(list_write({"R.DAT"}, list, error)) << error;
        ASSERT_TRUE(tool_write_file(dir / "L.DAT", bytes_t(list.begin(), list.end())));
        cls_filectrl_init();
        ASSERT_GE(cls_filectrl_list_open("L.DAT"), 0);
        evt_content_fill();
        ASSERT_TRUE(mes_dat_init(data_label_read, error)) << error;
        const bytes_t master = demo_para2_image();
        ASSERT_TRUE(para2_load_buffer(master.data(), master.size(), error)) << error;
        rig_device_install();
        spr_clear_all();
        tex_clear_all();
        rend_clear_all();
        hit_init();
        fade_init();
        entryfree_init();
        gameflag_clear();
        gameflag_init();
        gameflag_set_buf(save_static_rec());
        file_save_flush = 0;
        save_slot_no = 1;
        save_ptr_set();
        save_new_game(1, "テスト");
        wars_mode_flag = 0;
        menu_last_mode = -1;
        menu_enter_st = 0;
        p4_result_pending = 0;
        g_BtnTrigger = g_BtnRepeat = g_BtnHold = 0;
        g_KeyInputMode = 0;
        sounds().clear();
        menu_se_hook = [](int no) { sounds().push_back(no); };
        g_TestOptions.menu = -1;
    }
    void TearDown() override
    {
        leave_menus();
        menu_se_hook = nullptr;
        g_BtnTrigger = g_BtnRepeat = g_BtnHold = 0;
        file_save_flush = 1;
        fade_free();
        spr_free_all();
        tex_free_all();
        rend_clear_all();
        draw_link_reset();
        save_ptr_clear();
        save_slot_no = -1;
        file_io = saved_io;
        ASSERT_EQ(chdir(cwd), 0);
    }

    // Puts a slot record in the game's record, with the records of the
    // listed characters made.
    void slot_load(const save_writer& w, std::initializer_list<int> chr_ids)
    {
        const bytes_t& rec = w.bytes();
        std::copy(rec.begin(), rec.end(), reinterpret_cast<uint8_t*>(save_rec));
        save_ptr_set();
        for (int id : chr_ids)
            chr_rec_make(id);
    }
    // Enters the menus on a mode: the shell is built and the mode runs its
    // first frames up to where it takes input.
    void enter(int mode)
    {
        scene_no = SCENE_MENU;
        if (!menu_shell)
            menu_shell_init();
        menu_mode = mode;
        if (const menu_mode_ent* e = menu_mode_get(mode); e && e->init)
            e->init();
        menu_shell->cur_mode = mode;
        run(3);
    }
    // Leaves the menus: the current mode's exit, then the shell is freed.
    void leave_menus()
    {
        if (!menu_shell)
            return;
        if (const menu_mode_ent* e = menu_mode_get(menu_mode); e && e->exit)
            e->exit();
        menu_shell_free();
        entryfree_run();
        for (int i = 0; i < 3; ++i)
            rend_ctrl();
    }
    // One frame: the input words, the scene step, the hotspot update, the
    // text pass. trigger is this frame's pressed buttons.
    void step(uint32_t trigger = 0)
    {
        g_BtnTrigger = trigger;
        g_BtnRepeat = trigger;
        g_MouseX = mouse_x;
        g_MouseY = mouse_y;
        if (scene_no == SCENE_FADE_WAIT)
            scene_no = scene_next;
        if (scene_no == SCENE_MENU)
            menu_mode_main();
        hit_ctrl();
        rend_ctrl();
        g_BtnTrigger = 0;
        g_BtnRepeat = 0;
    }
    void run(int frames)
    {
        for (int i = 0; i < frames; ++i)
            step();
    }
    bool run_until(const std::function<bool()>& done, int max_frames)
    {
        for (int i = 0; i < max_frames; ++i) {
            if (done())
                return true;
            step();
        }
        return done();
    }
    void point(int x, int y)
    {
        g_KeyInputMode = 0;
        mouse_x = x;
        mouse_y = y;
    }
    // The pointer moves there and stays two frames: the hotspot update at
    // the end of the first moves the group's current item, and the screen
    // sees it in the second (as in the game, where the screens run before
    // the hotspot update).
    void hover(int x, int y)
    {
        point(x, y);
        step();
        step();
    }
    // A hover, then a decide frame.
    void click(int x, int y)
    {
        hover(x, y);
        step(BTN_DECIDE);
    }
    void decide() { step(BTN_DECIDE); }
    void cancel() { step(BTN_CANCEL); }

    rig_counts counts() const { return rig_count_now(); }
    int last_sound() const { return sounds().empty() ? -1 : sounds().back(); }

    // A copy of the save's base area and the bytes that differ from it.
    std::vector<uint8_t> save_base() const
    {
        const auto* p = reinterpret_cast<const uint8_t*>(save_rec);
        return std::vector<uint8_t>(p, p + GAMEFLAG_CHR_POS);
    }
    std::vector<size_t> save_changes(const std::vector<uint8_t>& before) const
    {
        std::vector<size_t> at;
        const auto* p = reinterpret_cast<const uint8_t*>(save_rec);
        for (size_t i = 0; i < before.size(); ++i)
            if (p[i] != before[i])
                at.push_back(i);
        return at;
    }

    // The visible sprite showing a picture (by slot name) whose top-left
    // corner is (x, y), or null.
    static spr_entry* sprite_at(const char* label, int x, int y)
    {
        for (spr_entry& s : spr_pool)
            if (s.in_use && s.visible && s.x == x && s.y == y && s.tex && std::strcmp(s.tex->name, label) == 0)
                return &s;
        return nullptr;
    }
    // Every visible sprite showing the picture.
    static std::vector<spr_entry*> sprites_of(const char* label)
    {
        std::vector<spr_entry*> out;
        for (spr_entry& s : spr_pool)
            if (s.in_use && s.visible && s.tex && std::strcmp(s.tex->name, label) == 0)
                out.push_back(&s);
        return out;
    }
};
