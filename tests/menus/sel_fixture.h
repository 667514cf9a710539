// A fixture for the selection scenes: a game folder with the save record in
// place (demo master rows, content set A, the lead 40 with an empty party),
// the sprite, texture, text, hotspot, box and fade services up, the menu
// shell built, and helpers that hover, click and step frames.
#pragma once

#include "app/act_mes.h"
#include "app/fade.h"
#include "app/hit.h"
#include "app/mes_log.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/sys_mes.h"
#include "app/tex.h"
#include "app/waku.h"
#include "flow/evt_run.h"
#include "flow/evt_state.h"
#include "flow/mes_dat.h"
#include "flow/menu_shell.h"
#include "flow/para2.h"
#include "flow/save.h"
#include "flow/scene.h"
#include "menus/menu_common.h"
#include "menus/sel_scene.h"
#include "menus/yesno.h"
#include "platform/input_words.h"
#include "tools/lib/demo_skills.h"
#include "tools/lib/mes_writer.h"

#include "flow/save_fixture.h"

#include <cstring>
#include <string>
#include <vector>

class SelFixture : public SaveFolder {
protected:
    int sprites0 = 0, textures0 = 0;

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
        waku_init();
        fade_init();
        mes_log_clear();
        std::memset(&sys_mes, 0, sizeof sys_mes);
        sys_file.se_on = 0;
        sys_file.mes_speed = 10;
        sys_file.mes_instant = 1;
        act_mes_init();
        file_save_flush = 0;
        save_ptr_set();
        std::memset(save_rec, 0, sizeof *save_rec);
        save_rec->lead = 40;
        save_rec->content_a = 1;
        save_rec->first_choice = 5;
        for (party_rec& p : save_rec->party) {
            p.mark = 4;
            p.count = 4;
            p.hero = 40;
        }
        evt = evt_state_t{};
        mes_dat_reset();
        evt_label_reset();
        no_input();
        sounds().clear();
        menu_se_hook = [](int no) { sounds().push_back(no); };
        scene_no = SCENE_MENU;
        menu_shell_init();
        // The shell's plates take their sprites once, when first shown.
        menu_money_on();
        menu_rank_sel_on();
        sprites0 = spr_use_count;
        textures0 = pictures();
    }
    void TearDown() override
    {
        evt_stop();
        menu_shell_free();
        mes_info_close();
        act_mes_free();
        for (rend_obj& o : rend_pool)
            rend_free(&o);
        fade_free();
        mes_dat_free();
        no_input();
        menu_se_hook = nullptr;
        file_save_flush = 1;
        spr_free_all();
        tex_free_all();
        SaveFolder::TearDown();
    }
    static void no_input()
    {
        g_BtnTrigger = g_BtnRepeat = g_BtnHold = 0;
        g_MouseX = g_MouseY = -1;
        g_MouseWheel = 0;
    }
    // Loads events as the talk events: label i gets event number no[i].
    void talks(const std::vector<std::pair<int, mes_event>>& events)
    {
        mes_writer w0, w1;
        w0.event("OFF", {"#END"});
        for (const auto& [no, e] : events) {
            evt_label_set(no, e.label.c_str());
            w0.event(e.label, e.lines);
        }
        std::string err;
        const bytes_t b0 = w0.build(), b1 = w1.build();
        ASSERT_TRUE(mes_dat_load_buffer(0, MES_LABEL_00, b0.data(), b0.size(), err)) << err;
        ASSERT_TRUE(mes_dat_load_buffer(1, MES_LABEL_01, b1.data(), b1.size(), err)) << err;
    }
    // One frame of a menu mode's main routine: the hotspots follow the
    // pointer first, as the frame does; a fade the scene waits on is skipped.
    void frame(void (*main)(), uint32_t trigger = 0, int x = -1, int y = -1)
    {
        if (x >= 0) {
            g_MouseX = x;
            g_MouseY = y;
        }
        g_BtnTrigger = trigger;
        hit_ctrl();
        main();
        act_mes_ctrl();
        evt_fx_step();
        fade_ctrl();
        g_BtnTrigger = 0;
        if (scene_no == SCENE_FADE_WAIT && scene_next == SCENE_MENU)
            scene_no = SCENE_MENU;
    }
    // Picture slots in use (text objects give their render targets back
    // after a countdown of their own).
    static int pictures()
    {
        int n = 0;
        for (const tex_slot& t : tex_slots)
            n += t.in_use && !t.rtex;
        return n;
    }
    static std::vector<int>& sounds()
    {
        static std::vector<int> log;
        return log;
    }
    static int last_se() { return sounds().empty() ? -1 : sounds().back(); }
    static int se_count() { return int(sounds().size()); }
};
