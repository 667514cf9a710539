// Fuzz target of the event scripts: the input is a script file. When the
// file passes the loader's checks, each of its events (at most eight) is
// given a label and played through the runner for a bounded number of
// frames, with decide pressed on the frames the input's last bytes choose
// and the choice pointer on a row they choose. No frame may crash, and no
// call of the runner may fail to return.
#include "tools/lib/fuzz_targets.h"

#include <cstring>
#include <string>

#include "app/act_mes.h"
#include "app/fade.h"
#include "app/game_main.h"
#include "app/hit.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/sys_mes.h"
#include "app/tex.h"
#include "app/waku.h"
#include "flow/evt_run.h"
#include "flow/evt_state.h"
#include "flow/mes_dat.h"
#include "flow/mes_parse.h"
#include "flow/save.h"
#include "platform/input_words.h"
#include "tools/lib/mes_writer.h"

namespace {

constexpr int EVENTS_MAX = 8;
constexpr int FRAMES_PER_EVENT = 200;

void quiet(const char*, const char*) {}

void services_once()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    spr_clear_all();
    tex_clear_all();
    hit_init();
    waku_init();
    fade_init();
    act_mes_init();
    game_frame_fps = 60;
}

int run_events(const uint8_t* data, size_t size)
{
    services_once();
    static std::vector<uint8_t> record(GAMEFLAG_REC_SIZE);
    std::string err;
    evt_label_reset();
    mes_dat_reset();
    if (!mes_dat_load_buffer(0, MES_LABEL_00, data, size, err))
        return 0;
    const mes_file* f = mes_file_get(0);
    const int events = f->evt_cnt < EVENTS_MAX ? f->evt_cnt : EVENTS_MAX;
    for (int i = 0; i < events; ++i) {
        uint8_t row[12];
        std::memcpy(row, f->base + f->evt_ofs + size_t(i) * 12, 12);
        uint32_t label_ofs;
        std::memcpy(&label_ofs, row + 8, 4);
        evt_label_set(100 + i, reinterpret_cast<const char*>(f->base + label_ofs));
    }
    if (!mes_dat_load_buffer(0, MES_LABEL_00, data, size, err))
        return 0;
    std::fill(record.begin(), record.end(), 0);
    gameflag_rec* saved = save_rec;
    save_rec = reinterpret_cast<gameflag_rec*>(record.data());
    evt_script_error_sink = quiet;
    const uint8_t pace = size ? data[size - 1] : 0;
    const int every = 1 + pace % 5;
    const int row_pick = size > 1 ? data[size - 2] % EVT_SEL_MAX : 0;
    for (int i = 0; i < events; ++i) {
        evt = evt_state_t{};
        evt_play(100 + i);
        int state = 0;
        for (int frame = 0; frame < FRAMES_PER_EVENT; ++frame) {
            g_BtnTrigger = frame % every == 0 ? BTN_DECIDE : 0;
            if (evt_sel_win && evt_sel_win->hit)
                evt_sel_win->hit->current = row_pick < evt_sel_win->hit->count ? row_pick : 0;
            const int r = state ? evt_mes_wait() : evt_main();
            if (!state && r == EVT_LINE)
                state = 1;
            else if (state && r == 1)
                state = 0;
            else if ((state && r == 2) || (!state && r != EVT_RUNNING && r != EVT_LINE))
                break;
            act_mes_ctrl();
            evt_fx_step();
            fade_ctrl();
        }
        evt_stop();
    }
    g_BtnTrigger = 0;
    evt_script_error_sink = nullptr;
    save_rec = saved;
    mes_dat_free();
    return 0;
}

std::vector<bytes_t> seeds_events()
{
    std::vector<bytes_t> out;
    out.push_back(mes_writer()
                      .event("A", {"#BG:X", "#STM:Y", "line", "#VSEL:a:b", "#VSEL_0", "zero", "#VSEL_1", "one",
                                   "#VEND", "#CALL:B", "#WAIT:30", "#END"})
                      .event("B", {"#CFL:1:2:3:0", "#MWFL:2", "#MXCG:Z", "#MWAIT", "b", "#CALL:A"})
                      .build());
    out.push_back(mes_writer()
                      .event("C", {"#TYPE_OP", "c1", "c2", "#TYPE_OP_END", "after", "#FADEOUT_END"})
                      .event("D", {"#PSEL", "p", "#PEND", "#YOME_SEL", "#SEL_LOOP", "#FSEL:F", "#FSEL_1", "#FEND",
                                   "#ALPHA_SET", "#BG:Q", "#ALPHA_IN", "#EXIT"})
                      .build());
    return out;
}

}  // namespace

const fuzz_target* fuzz_target_events()
{
    static const fuzz_target t = {"events", run_events, seeds_events};
    return &t;
}
