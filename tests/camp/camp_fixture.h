// A camp on a fresh game in a slot folder: the demo master rows, the shared
// menu plates built, the camp built by its first frame, and helpers that
// point at and click places of the virtual screen.
#pragma once

#include "app/fade.h"
#include "app/file_io.h"
#include "app/gameflag.h"
#include "app/hit.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "camp/camp_shell.h"
#include "flow/chr_make.h"
#include "flow/menu_shell.h"
#include "flow/menu_modes.h"
#include "flow/para2.h"
#include "flow/save.h"
#include "flow/scene.h"
#include "menus/yesno.h"
#include "platform/input_words.h"
#include "tools/lib/demo_skills.h"

#include "flow/save_fixture.h"

#include <gtest/gtest.h>

#include <string>

class CampTest : public SaveFolder {
protected:
    void SetUp() override
    {
        SaveFolder::SetUp();
        const bytes_t image = demo_para2_image();
        std::string err;
        ASSERT_TRUE(para2_load_buffer(image.data(), image.size(), err)) << err;
        spr_clear_all();
        tex_clear_all();
        rend_clear_all();
        hit_init();
        fade_init();
        entryfree_init();
        file_save_flush = 0;
        save_slot_no = 1;
        save_ptr_set();
        save_new_game(1, "テスト");
            g_BtnTrigger = g_BtnRepeat = g_BtnHold = 0;
        g_KeyInputMode = 0;
        camp_se_reset();
    }
    void TearDown() override
    {
        waz_exit();
        yesno_close();
        entryfree_run();
        g_BtnTrigger = g_BtnRepeat = g_BtnHold = 0;
        file_save_flush = 1;
        fade_free();
        spr_free_all();
        tex_free_all();
        para2_unload();
        SaveFolder::TearDown();
    }
    // Owned companions: joined the party in the record, with their records
    // made.
    void own(std::initializer_list<int> ids)
    {
        for (int id : ids)
            if (id > 0 && id < int(sizeof save_rec->nakama_join / sizeof save_rec->nakama_join[0])) {
                save_rec->nakama_join[id] = 1;
                chr_rec_make(id);
            }
    }
    // The shell and the camp's first frames, up to input.
    void open_camp()
    {
        menu_shell_init();
        menu_shell->cur_mode = MENU_WAZ;
        menu_mode = MENU_WAZ;
        camp_state = CAMP_ST_BUILD;
        for (int i = 0; i < 3 && camp_state != CAMP_ST_INPUT; ++i)
            waz_main();
        ASSERT_EQ(camp_state, CAMP_ST_INPUT);
        ASSERT_NE(camp_work, nullptr);
    }
    void point(int x, int y)
    {
        g_MouseX = x;
        g_MouseY = y;
        hit_ctrl();
    }
    // The centre of an item of a group.
    static bool centre(hit_mas* g, int id, int& x, int& y)
    {
        if (!g)
            return false;
        for (int i = 0; i < g->count; ++i)
            if (g->items[i].in_use && int(g->items[i].hit_id) == id) {
                x = g->items[i].x + g->items[i].w / 2;
                y = g->items[i].y + g->items[i].h / 2;
                return true;
            }
        return false;
    }
    // Points at the item of a group and runs one frame with decide pressed.
    void click(hit_mas* g, int id, void (*step)() = camp_input)
    {
        int x = 0, y = 0;
        ASSERT_TRUE(centre(g, id, x, y)) << "no item " << id;
        point(x, y);
        g_BtnTrigger = BTN_DECIDE;
        g_BtnRepeat = BTN_DECIDE;
        step();
        g_BtnTrigger = g_BtnRepeat = 0;
    }
    void frame(uint32_t trigger = 0)
    {
        g_BtnTrigger = trigger;
        camp_input();
        g_BtnTrigger = 0;
    }
    // Cancel on a page no tab offers: sound 0 and back to the selection
    // scene entered last, or the root while none was; the camp's own leave
    // (fade and its opener's mode) is not taken.
    void expect_cancel_returns(int page)
    {
        const struct {
            int memory, want;
        } cases[] = {{-1, MENU_ROOT}, {MENU_VS, MENU_VS}, {MENU_P4, MENU_P4}};
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "page " << page << ", remembered mode " << c.memory);
            open_camp();
            camp_page_set(page);
            ASSERT_EQ(camp_work->page, page);
            menu_sel_memory = c.memory;
            camp_se_reset();
            frame(BTN_CANCEL);
            EXPECT_EQ(menu_shell->cur_mode, c.want);
            EXPECT_NE(camp_state, CAMP_ST_LEAVE);
            EXPECT_EQ(camp_se_last, 0);
            waz_exit();
        }
    }
    bool slot_file() { return !read(slot_name(1)).empty(); }
    void drop_slot_file() { std::remove((dir / slot_name(1)).c_str()); }
};
