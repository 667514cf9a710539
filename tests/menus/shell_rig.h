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
#include "flow/menu_links.h"
#include "flow/menu_modes.h"
#include "flow/menu_shell.h"
#include "flow/para2.h"
#include "flow/save.h"
#include "flow/scene.h"
#include "menus/menu_common.h"
#include "platform/input_words.h"
#include "platform/test_options.h"
#include "temp_dir.h"
#include "tools/lib/demo_skills.h"
#include "tools/lib/filectrl_writer.h"
#include "tools/lib/pic_manifest.h"
#include "tools/lib/texfile_writer.h"
#include "tools/lib/tool_io.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

// The counts of the pools a screen takes from.
struct rig_counts {
    int spr, tex, rend, hit;
    bool operator==(const rig_counts&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const rig_counts& c)
{
    return os << "{spr " << c.spr << ", tex " << c.tex << ", rend " << c.rend << ", hit " << c.hit << "}";
}

inline rig_counts rig_count_now()
{
    rig_counts c{spr_use_count, tex_use_count, 0, 0};
    for (const rend_obj& o : rend_pool)
        c.rend += o.in_use ? 1 : 0;
    if (hit_pool)
        for (int g = 0; g < HIT_MAX; ++g)
            c.hit += hit_pool[g].in_use ? 1 : 0;
    return c;
}

// The archive of the rig: the manifest's pictures, the master file and
// whatever a fixture adds. Built once per test program.
inline const bytes_t& rig_archive(const std::function<void(std::vector<arc_item>&)>& more)
{
    static bytes_t data;
    if (!data.empty())
        return data;
    std::vector<arc_item> items;
    for (const pic_entry& e : pic_manifest()) {
        arc_item it;
        it.label = e.label;
        std::string error;
        if (!texfile_write(pic_make(e), 0, 0, true, it.data, error))
            ADD_FAILURE() << e.label << ": " << error;
        items.push_back(std::move(it));
    }
    arc_item para2;
    para2.label = PARA2_LABEL;
    para2.data = demo_para2_image();
    items.push_back(std::move(para2));
    if (more)
        more(items);
    std::string error;
    if (!arc_write(items, data, error))
        ADD_FAILURE() << error;
    return data;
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
        const bytes_t& arc = rig_archive([this](std::vector<arc_item>& items) { more(items); });
        ASSERT_TRUE(tool_write_file(dir / "R.DAT", arc));
        std::string list, error;
        ASSERT_TRUE(list_write({"R.DAT"}, list, error)) << error;
        ASSERT_TRUE(tool_write_file(dir / "L.DAT", bytes_t(list.begin(), list.end())));
        cls_filectrl_init();
        ASSERT_GE(cls_filectrl_list_open("L.DAT"), 0);
        const bytes_t master = demo_para2_image();
        ASSERT_TRUE(para2_load_buffer(master.data(), master.size(), error)) << error;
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
        save_ptr_clear();
        save_slot_no = -1;
        file_io = saved_io;
        ASSERT_EQ(chdir(cwd), 0);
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
    // The pointer moves there for one frame.
    void hover(int x, int y)
    {
        point(x, y);
        step();
    }
    // A hover frame, then a decide frame.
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
