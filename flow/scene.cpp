// The scene machine: one step of the current scene per frame, then the
// per-frame tail; the logo screen; the downloadable-content test.
#include "flow/scene.h"

#include "app/act_mes.h"

#include "app/bgm.h"
#include "app/fade.h"
#include "app/filectrl.h"
#include "app/gameflag.h"
#include "app/game_main.h"
#include "app/hit.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "app/file_io.h"
#include "app/vg_font.h"
#include "app/waku.h"
#include "flow/evt_boot.h"
#include "flow/evt_run.h"
#include "flow/demo_match.h"
#include "flow/para2.h"
#include "platform/data_needs.h"
#include "flow/menu_shell.h"
#include "flow/save.h"
#include "flow/title.h"
#include "match/mj_main.h"
#include "menus/cg_gallery.h"
#include "platform/log.h"

#include <cstdio>
#include <cstring>

int scene_no;
int scene_next;
uint32_t play_time_cnt;
uint32_t* play_time_record;
float game_frame_sec;
int menu_mode;
int menu_mode_sub;
logo_state_t logo_state;

namespace {
// logo_main takes logic_tick() / 16 off this per frame, so with a tick of 16 the logo holds for 30
// frames before its fade-out starts.
constexpr int LOGO_COUNT = 30;
constexpr int MENU_MODE_ROOT = 10;

// Starts a fade and parks the machine in SCENE_FADE_WAIT, which goes on to next once
// fade_state.done is set. It writes scene_no itself, so a caller that sets scene_no afterwards
// would skip the wait.
void fade_wait_start(int next, bool in)
{
    scene_next = next;
    if (in)
        fade_in();
    else
        fade_out();
    scene_no = SCENE_FADE_WAIT;
}

// Start-up: the slot buffers with the static save record, no slot chosen,
// then the master parameter file and the table's pictures, without which
// the game cannot run.
void boot_step()
{
    // Set before the work, so a scene picked by any later call of this step is not overwritten.
    scene_no = SCENE_BOOT_DONE;
    gameflag_clear();
    gameflag_init();
    gameflag_set_buf(save_static_rec());
    save_ptr_set();
    fileok_init();
    entryfree_init();
    save_ptr_clear();
    save_slot_no = -1;
    std::string err;
    // err keeps the first fault found: the pictures are checked only after the parameters have
    // loaded, and the fonts only while err is still empty.
    if (para2_load(err))
        err = game_pictures_fault();  // the table's pictures, each decoded whole
    if (err.empty())
        err = game_font_lists_fault();
    if (!err.empty()) {
        std::fprintf(stderr, "%s\n", err.c_str());
        LogTxtPrintf("%s\n", err.c_str());
        file_io.fatal(err.c_str());
    }
}

// The per-frame tail: play time, then its folding into the save record.
void scene_tail()
{
    // Play time is counted in 1/960 s: a frame of 0.025 s gives 24 units. A frame too short for
    // one whole unit gives 0 and is counted by the logic tick instead.
    uint32_t units = uint32_t(game_frame_sec * 960.0f);
    if (units == 0)
        units = uint32_t(logic_tick());
    play_time_add(units);
    act_mes_ctrl();
    evt_fx_step();
    play_time_fold();
}
}  // namespace

// Adds in 64 bits so the sum cannot wrap, then holds it at PLAY_TIME_CAP. The cap matters while
// there is no save record, because play_time_fold then leaves the counter growing.
void play_time_add(uint32_t units)
{
    const uint64_t sum = uint64_t(play_time_cnt) + units;
    play_time_cnt = sum >= PLAY_TIME_CAP ? PLAY_TIME_CAP : uint32_t(sum);
}

void play_time_fold()
{
    // The time stays in play_time_cnt and is folded in once a record is present.
    if (!play_time_record)
        return;
    uint32_t& hours = play_time_record[0];
    uint32_t& minutes = play_time_record[1];
    uint32_t& seconds = play_time_record[2];
    // Carries whole seconds upwards: 0:59:58 plus 2880 units is 61 s, so the minutes reach 60 and
    // the record becomes 1:00:01. The remainder below 960 units stays in the counter, so no time
    // is lost between frames.
    const uint32_t s = seconds + play_time_cnt / 960;
    const uint32_t m = minutes + s / 60;
    hours += m / 60;
    minutes = m % 60;
    seconds = s % 60;
    play_time_cnt %= 960;
}

void menu_scene_start()
{
    menu_mode = MENU_MODE_ROOT;
    menu_mode_sub = 0;
    scene_no = SCENE_MENU;
}

void logo_init()
{
    logo_state.tex = tex_load(LOGO_LABEL);
    logo_state.sprite = spr_new();
    // Without a sprite the logo is not drawn, but the countdown still runs and the scene moves on.
    if (spr_entry* s = logo_state.sprite) {
        spr_set(s, logo_state.tex, 0, 0, 0, 0, 0, 0, 0);
        spr_tex_fit(s);
        s->visible = 1;
    }
    logo_state.count = LOGO_COUNT;
    entryfree_add(logo_free);
}

void logo_main()
{
    // The division drops the remainder: a tick of 40 takes off 2.
    logo_state.count -= logic_tick() / 16;
    if (logo_state.count < 1)
        fade_wait_start(SCENE_LOGO_END, false);
}

// Clears both pointers because logo_free is also registered through entryfree_add, and a second
// call must not hand over a texture or sprite already released.
void logo_free()
{
    tex_free(logo_state.tex);
    logo_state.tex = nullptr;
    spr_clear(logo_state.sprite);
    logo_state.sprite = nullptr;
}

// Answers 1 as soon as one of the four labels exists. The shared file selectors are put back to -1
// before each test, so a caller that relies on their values must set them again afterwards.
int dl_chk()
{
    static const char* const found_labels[] = {"FID_DL", "FID_DL_DAT", "DID_DL"};
    for (const char* label : found_labels) {
        for (int& selector : cls_filectrl_selector)
            selector = -1;
        if (cls_filectrl_label_exist(label))
            return 1;
    }
    for (int& selector : cls_filectrl_selector)
        selector = -1;
    return cls_filectrl_label_exist("DID_DL_DAT") ? 1 : 0;
}

// Runs one case per frame: a new scene_no takes effect on the next call, and the tail runs after
// every case, fades included.
void scene_main()
{
    switch (scene_no) {
    case SCENE_BOOT:
        boot_step();
        waku_init();
        evt_boot();
        act_mes_init();
        break;
    case SCENE_BOOT_DONE:
        scene_no = SCENE_LOGO_START;
        break;
    case SCENE_FADE_WAIT:
    case SCENE_FADE_WAIT_B:
        if (fade_state.done)
            scene_no = scene_next;
        break;
    case SCENE_LOGO_START_A:
    case SCENE_LOGO_START:
        logo_init();
        fade_wait_start(SCENE_LOGO, true);
        break;
    case SCENE_LOGO:
        logo_main();
        break;
    case SCENE_LOGO_END:
        logo_free();
        entryfree_run();
        // A test event, when one begins, takes the place of the title screen.
        scene_no = evt_harness_begin() ? SCENE_EVENT_PLAY : SCENE_TITLE_PREP;
        break;
    case SCENE_TITLE_BACK:
        hit_all_off();
        // The teardown is left to SCENE_TITLE_BACK_DONE, so what it frees is still there while the
        // screen fades out.
        fade_wait_start(SCENE_TITLE_BACK_DONE, false);
        break;
    case SCENE_TITLE_BACK_DONE:
        bgm_stop();
        entryfree_run();
        evt_stop();
        scene_no = SCENE_TITLE_PREP;
        break;
    case SCENE_TITLE_PREP:
        scene_no = SCENE_SLOT_SCAN;
        break;
    case SCENE_SLOT_SCAN:
        save_slot_scan();
        scene_no = SCENE_TITLE_START;
        break;
    case SCENE_TITLE_START:
        title_scene_start();
        fade_wait_start(SCENE_TITLE, true);
        break;
    case SCENE_TITLE:
        title_main();
        break;
    case SCENE_MENU_ENTER:
        // Entering the menu is spread over several frames: the old screen's entries are freed in
        // SCENE_MENU_FREE, one frame passes in SCENE_MENU_WAIT, and only then is the menu started.
        scene_no = SCENE_MENU_FREE;
        break;
    case SCENE_MENU_FREE:
        entryfree_run();
        scene_no = SCENE_MENU_WAIT;
        break;
    case SCENE_MENU_WAIT:
        scene_no = SCENE_MENU_START;
        break;
    case SCENE_MENU_START:
        menu_scene_start();
        break;
    case SCENE_MENU:
        if (demo_match_test_start())  // TAV_MATCH
            break;
        menu_mode_main();
        break;
    case SCENE_MATCH_ENTER:
        entryfree_run();
        scene_no = SCENE_MATCH_START;
        break;
    case SCENE_MATCH_START:
        entryfree_run();
        rend_direct_switch = 0;
        // Scene and table flag are both set ahead of mj_main_init, so the start-up code already
        // sees them.
        scene_no = SCENE_MATCH;
        g_mj_table_live = 1;  // the game shows the table; tools and tests run headless
        mj_main_init();
        break;
    case SCENE_MATCH:
        mj_main();
        break;
    case SCENE_CG_START:
        entryfree_run();
        cgmode_init();
        fade_wait_start(SCENE_CG, true);
        break;
    case SCENE_CG:
        cgmode_main();
        break;
    case SCENE_EVENT_PLAY:
        if (evt_harness_main())
            title_go();
        break;
    case SCENE_CG_END:
        cgmode_exit();
        break;
    default:
        break;
    }
    scene_tail();
}
