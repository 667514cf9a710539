// The benchmarks' text engine (bench_text_engine.h).
#include "bench_folder.h"
#include "bench_text_engine.h"

#include "test_paths.h"
#include "app/act_mes.h"
#include "app/draw_link.h"
#include "app/draw_link_engine.h"
#include "app/fade.h"
#include "app/filectrl.h"
#include "app/game_main.h"
#include "app/gameflag.h"
#include "app/hit.h"
#include "app/mem_tag.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "d3d9_shim.h"
#include "flow/para2.h"
#include "platform/engine_start.h"
#include "platform/file_layer.h"
#include "platform/game3d.h"
#include "platform/game_quad.h"
#include "platform/startup.h"
#include "tools/lib/demo_skills.h"
#include "tools/lib/demodata.h"
#include "tools/lib/engine_scenes.h"
#include "tools/lib/font_sheet.h"
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

// Brings the game's drawing up in layers: the device, then the text engine with demo data and
// fonts, then the master file for whole screens. Each layer has its own stop, which undoes its
// part before calling the one below. A separate pair opens the engine scene, and the last function
// draws one frame. State lives in the engine's globals, so one set-up must be stopped before
// another starts.
bool bench_text_engine_start(std::string& error, bool gl)
{
    // The engine works from this folder until the process ends.
    static const bench_temp_folder folder("text_engine");
    // The folder is static, so a second start rebuilds the demo data in the same place.
    const std::string& game = folder.path();
    demo_report report;
    if (!demodata_build(game, TAV_SOURCE_DIR, report, error))
        return false;
    if (::chdir(game.c_str()) != 0) {
        error = "cannot enter the demo folder";
        return false;
    }
    if (!bench_device_start(1280, 720, gl, error))
        return false;
    rend_clear_all();
    hit_init();
    fileok_init();
    cls_filectrl_init();
    // The name is relative, so it depends on the chdir above and on the empty base path set by the
    // device start.
    cls_filectrl_list_open("TAV_BOOT.DAT");
    vg_font_clear();
    vg_font_init();
    return true;
}

void bench_text_engine_stop()
{
    // Text objects, fonts, sprites and textures are all freed while the device still exists; the
    // device goes last.
    act_mes_free();
    for (rend_obj& o : rend_pool)
        rend_free(&o);
    vg_font_free_all();
    spr_free_all();
    tex_free_all();
    bench_device_stop();
}

bool bench_screen_engine_start(std::string& error)
{
    ::setenv("LP_NUM_THREADS", "2", 1);
    if (!bench_text_engine_start(error))
        return false;
    const bytes_t image = demo_para2_image();
    if (para2_load_buffer(image.data(), image.size(), error))
        return true;
    // The caller gets false and has nothing to stop, so the text engine already running is taken
    // down here.
    bench_text_engine_stop();
    return false;
}

void bench_screen_engine_stop()
{
    para2_unload();
    bench_text_engine_stop();
}

bool bench_device_start(int w, int h, bool gl, std::string& error, bool quad_effect)
{
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The back end must be chosen before Game3D::Init creates the device.
    shim::d3d9::SetBackend(gl ? shim::d3d9::Backend::GL : shim::d3d9::Backend::Null);
    sys_file_defaults_fill(sys_file);
    g_hWnd = nullptr;
    g_ScreenWidth = g_WindowWidth = w;
    g_ScreenHeight = g_WindowHeight = h;
    // The virtual size stays fixed whatever w and h are: a 1920 x 1080 back buffer is 1.5 times it
    // each way.
    g_VirtualWidth = 1280;
    g_VirtualHeight = 720;
    g_Windowed = true;
    g_SubsystemFlags = 0;
    SetFileBasePath("");
    // Start is tried only after Init succeeds; a failure of either also drops the back end choice,
    // so it does not carry into the next start.
    if (!Game3D::Init() || !Game3D::Start()) {
        Game3D::Release();
        shim::d3d9::ClearBackendChoice();
        error = gl ? "no OpenGL device here" : "no device";
        return false;
    }
    CreateSurfaceMgr();
    CreateTextureMgr();
    CreatePrimitive2DMgr();
    if (quad_effect) {
        std::ifstream in(std::string(TAV_SOURCE_DIR) + "/resources/DID_BIC_FX.fx", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The block holds exactly the text's bytes with no terminator, so g_QuadEffectSize must go
        // with it. Both are set before Game::Init, which builds the effect.
        g_QuadEffectData = mem_tag_alloc(uint32_t(text.size()), "DID_BIC_FX");
        std::memcpy(g_QuadEffectData, text.data(), text.size());
        g_QuadEffectSize = uint32_t(text.size());
        if (!Game::Init()) {
            // The managers exist by now, so the full stop is needed here, not the short release
            // used above.
            bench_device_stop();
            error = "the quad effect does not build";
            return false;
        }
    } else {
        Game::Reset();  // the quad buffer (plain sprites need no effect)
    }
    draw_link_connect_engine();
    spr_clear_all();
    tex_clear_all();
    return true;
}

void bench_device_stop()
{
    // The link is cut first, then things are released in reverse order of creation, with the
    // device after all that was made on it.
    draw_link_reset();
    Game::Release();  // the quad buffer, effect and effect text
    ReleaseEngineManagers();
    Game3D::Release();
    shim::d3d9::ClearBackendChoice();
}

bool bench_engine_scene_open(benchmark::State& state)
{
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    shim::d3d9::SetBackend(shim::d3d9::Backend::GL);
    std::string error;
    if (engine_scene_open(1280, 720, error))
        return true;
    // A failed open leaves only the back end choice to undo here.
    shim::d3d9::ClearBackendChoice();
    state.SkipWithError(error.c_str());
    return false;
}

void bench_engine_scene_close()
{
    engine_scene_close();
    shim::d3d9::ClearBackendChoice();
}

void bench_sprite_pass_present()
{
    // When no frame can begin, drawing and end_frame are both skipped, but the present still runs.
    // The fade is drawn after the sprites so that it covers them.
    if (draw_link.begin_frame()) {
        spr_draw_all();
        fade_draw();
        draw_link.end_frame();
    }
    Game3D::Present();
}
