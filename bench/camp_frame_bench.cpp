// The camp on the OpenGL back end (llvmpipe, two threads), in process with
// the demo data and the camp's save preset: process CPU time of one frame
// (screen step, hotspot update, text pass, sprite pass, present) of the camp
// entered as the menus enter it, on its first page and on the party page.
// Goal: a frame at most 25 % over 16.7 ms.
#include "bench_folder.h"
#include "bench_text_engine.h"

#include "app/draw_link.h"
#include "app/fade.h"
#include "app/gameflag.h"
#include "app/hit.h"
#include "app/rend.h"
#include "app/spr.h"
#include "camp/camp_common.h"
#include "camp/camp_part.h"
#include "camp/camp_shell.h"
#include "flow/data_label.h"
#include "flow/evt_content.h"
#include "flow/menu_modes.h"
#include "flow/menu_shell.h"
#include "flow/mes_dat.h"
#include "flow/para2.h"
#include "flow/scene.h"
#include "platform/game3d.h"
#include "tools/lib/demo_camp.h"
#include "tools/lib/demo_skills.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

struct camp_frame_fixture {
    bool up = false;
    bool in_camp = false;

    bool start(std::string& error)
    {
        ::setenv("LP_NUM_THREADS", "2", 1);
        if (!bench_text_engine_start(error))
            return false;
        up = true;
        const bytes_t image = demo_para2_image();
        if (!para2_load_buffer(image.data(), image.size(), error))
            return false;
        if (!mes_dat_init(data_label_read, error))
            return false;
        evt_content_fill();
        fade_init();
        entryfree_init();
        bench_save_set(save_camp_preset("Bench").bytes());
        scene_no = SCENE_MENU;
        menu_shell_init();
        menu_mode = MENU_WAZ;
        if (const menu_mode_ent* e = menu_mode_get(MENU_WAZ); e && e->init)
            e->init();
        menu_shell->cur_mode = MENU_WAZ;
        in_camp = true;
        // The camp builds its page over the first frames.
        for (int i = 0; i < 10; ++i)
            frame();
        if (camp_state != CAMP_ST_INPUT) {
            error = "the camp did not reach its input state";
            return false;
        }
        return true;
    }
    void frame()
    {
        if (scene_no == SCENE_FADE_WAIT)
            scene_no = scene_next;  // fades end at once here
        if (scene_no == SCENE_MENU)
            menu_mode_main();
        hit_ctrl();
        rend_ctrl();
        if (draw_link.begin_frame()) {
            spr_draw_all();
            fade_draw();
            draw_link.end_frame();
        }
        Game3D::Present();
    }
    ~camp_frame_fixture()
    {
        if (!up)
            return;
        if (in_camp && menu_shell) {
            if (const menu_mode_ent* e = menu_mode_get(menu_mode); e && e->exit)
                e->exit();
            menu_shell_free();
        }
        entryfree_run();
        fade_free();
        para2_unload();
        bench_save_clear();
        bench_text_engine_stop();
    }
};

void camp_frame(benchmark::State& state, int page)
{
    camp_frame_fixture f;
    std::string error;
    if (!f.start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    if (page >= 0) {
        camp_page_set(page);
        for (int i = 0; i < 5; ++i)
            f.frame();
    }
    for (auto _ : state)
        f.frame();
    state.counters["sprites"] = double(spr_use_count);
}

void BM_CampFrameFirstPage(benchmark::State& state) { camp_frame(state, -1); }
void BM_CampFramePartyPage(benchmark::State& state) { camp_frame(state, CAMP_PART); }
BENCHMARK(BM_CampFrameFirstPage)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CampFramePartyPage)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
