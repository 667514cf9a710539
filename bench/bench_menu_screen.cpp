// The menus' screens for the frame benchmarks (bench_menu_screen.h).
#include "bench_menu_screen.h"

#include "bench_folder.h"
#include "bench_text_engine.h"

#include "app/fade.h"
#include "app/gameflag.h"
#include "app/hit.h"
#include "app/rend.h"
#include "flow/data_label.h"
#include "flow/evt_content.h"
#include "flow/menu_modes.h"
#include "flow/menu_shell.h"
#include "flow/mes_dat.h"
#include "flow/scene.h"


// Runs menu modes without the main loop: start brings up engine, message data and save, enter
// selects a mode, and frame advances it and draws. The flag up_ is set right after the engine
// starts, so a later failure here is still torn down by the destructor. Control passes between
// calls through the globals scene_no, menu_mode and menu_shell.
bool bench_menu_screen::start(const bytes_t& record, std::string& error)
{
    if (!bench_screen_engine_start(error))
        return false;
    up_ = true;
    if (!mes_dat_init(data_label_read, error))
        return false;
    evt_content_fill();
    fade_init();
    entryfree_init();
    bench_save_set(record);
    return true;
}

bool bench_menu_screen::start_or_skip(benchmark::State& state, const bytes_t& record)
{
    std::string error;
    if (start(record, error))
        return true;
    state.SkipWithError(error.c_str());
    return false;
}

void bench_menu_screen::enter(int mode, int frames)
{
    scene_no = SCENE_MENU;
    menu_shell_init();
    menu_mode = mode;
    // A mode may have no table entry or no init; both are passed over.
    if (const menu_mode_ent* e = menu_mode_get(mode); e && e->init)
        e->init();
    menu_shell->cur_mode = mode;
    for (int i = 0; i < frames; ++i)
        frame();
}

void bench_menu_screen::frame()
{
    if (scene_no == SCENE_FADE_WAIT)
        scene_no = scene_next;  // fades end at once here
    // This is tested after the fade wait is resolved, so a fade leading back to the menu runs its
    // menu step in the same frame.
    if (scene_no == SCENE_MENU)
        menu_mode_main();
    hit_ctrl();
    rend_ctrl();
    bench_sprite_pass_present();
}

bench_menu_screen::~bench_menu_screen()
{
    if (!up_)
        return;
    if (menu_shell) {
        // The mode is looked up from menu_mode at this moment, and its exit runs while the shell
        // still exists.
        if (const menu_mode_ent* e = menu_mode_get(menu_mode); e && e->exit)
            e->exit();
        menu_shell_free();
    }
    entryfree_run();
    fade_free();
    bench_save_clear();
    bench_screen_engine_stop();
}
