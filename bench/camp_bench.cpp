// The camp: one tab click (the slot and system files written, the page left
// and the next one built) and the hover preview of the party, abilities and
// featured pages (two record recomputes).
#include "bench_folder.h"

#include "app/fade.h"
#include "app/file_io.h"
#include "app/gameflag.h"
#include "app/hit.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "camp/camp_common.h"
#include "camp/camp_links.h"
#include "camp/camp_part.h"
#include "camp/camp_save.h"
#include "camp/camp_shell.h"
#include "flow/chr_make.h"
#include "flow/menu_modes.h"
#include "flow/menu_shell.h"
#include "flow/para2.h"
#include "flow/save.h"
#include "tools/lib/demo_camp.h"
#include "tools/lib/demo_skills.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

struct camp_folder : bench_folder {
    camp_folder() : bench_folder("camp", save_camp_preset(kBenchHero).bytes(), SCREENS | MASTER)
    {
        menu_shell_init();
        camp_state = CAMP_ST_BUILD;
        for (int i = 0; i < 3 && camp_state != CAMP_ST_INPUT; ++i)
            waz_main();
    }
    ~camp_folder() { waz_exit(); }
};

}  // namespace

// Goal: under 100 ms (the 19.6 MB slot write dominates).
static void BM_camp_tab_click(benchmark::State& state)
{
    camp_folder f;
    int page = CAMP_WAZA;
    for (auto _ : state) {
        camp_save_now();
        camp_page_set(page);
        page = page == CAMP_WAZA ? CAMP_OKN : CAMP_WAZA;
    }
}
BENCHMARK(BM_camp_tab_click)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two halves of a tab click apart: the save alone and the page switch
// alone.
static void BM_camp_tab_save(benchmark::State& state)
{
    camp_folder f;
    for (auto _ : state)
        camp_save_now();
}
BENCHMARK(BM_camp_tab_save)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_camp_tab_switch(benchmark::State& state)
{
    camp_folder f;
    int page = CAMP_WAZA;
    for (auto _ : state) {
        camp_page_set(page);
        page = page == CAMP_WAZA ? CAMP_OKN : CAMP_WAZA;
    }
}
BENCHMARK(BM_camp_tab_switch)->Unit(benchmark::kMillisecond)->UseRealTime();

// Goal: median under 1 ms.
static void BM_camp_hover_preview(benchmark::State& state)
{
    camp_folder f;
    const party_rec* row = camp_party_cur();
    int id = 1;
    for (auto _ : state) {
        camp_rec_preview(id, row, 0, 0);
        chr_rec_calc(chr_rec_get(40));
        id = id == 1 ? 3 : 1;
    }
}
BENCHMARK(BM_camp_hover_preview)->Unit(benchmark::kMicrosecond);

// The whole hover step of the party page: the preview and the info panel
// redrawn (picture, name plate, value lines, bonus texts, skill window).
// Goal: median under 1 ms.
static void BM_camp_part_hover_draw(benchmark::State& state)
{
    camp_folder f;
    camp_page_set(CAMP_PART);
    int id = 1;
    for (auto _ : state) {
        camp_work->hover_chr = id;
        part_info_draw();
        id = id == 1 ? 3 : 1;
    }
    camp_work->hover_chr = -1;
}
BENCHMARK(BM_camp_part_hover_draw)->Unit(benchmark::kMicrosecond);
