// The weapons page's list: the inventory list (item_list_make) and its sorted
// view for one character and slot (item_list_sort), which every decide on
// the page rebuilds. A full inventory: every item row owned, every
// companion wearing four pieces, and the hundred enhanced items unworn.
#include "flow/item.h"
#include "flow/para2.h"
#include "flow/save.h"
#include "tools/lib/para2_writer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

struct full_inventory {
    full_inventory()
    {
        para2_writer w(256, 64, PARA2_ITEM_ROWS);
        // Weapons of the types character 5 wields in slot 0 (6, 12, 4),
        // and accessories.
        const int types[] = {6, 12, 4, 18, 15, 1};
        for (int row = 1; row <= 230; ++row)
            w.item(row).name("品").type(types[row % 6]).rank(row % 11).kind(row % 16).price(100 + row);
        image = w.build();
        std::string err;
        para2_load_buffer(image.data(), image.size(), err);
        save_slot_no = -1;
        save_ptr_set();
        std::memset(save_rec, 0, sizeof *save_rec);
        for (int row = 1; row <= 230; ++row)
            save_rec->item_own[row] = uint8_t(1 + row % 9);
        for (int c = 1; c < 200; ++c) {
            chr_rec& r = save_rec->chr[c];
            r.chr_id = c;
            r.comp_c = 1;
            for (int s = 0; s < 4; ++s)
                r.equip[s] = uint32_t(1 + (c * 4 + s) % 230);
        }
        save_rec->item_plus_cnt = 100;
        for (int i = 0; i < 100; ++i) {
            save_rec->plus[i].serial = uint32_t(i + 1);
            save_rec->plus[i].row = uint32_t(1 + i * 2);
            save_rec->plus[i].grade = 1;
        }
    }
    ~full_inventory()
    {
        save_ptr_clear();
        para2_unload();
    }
    bytes_t image;
};

}  // namespace

// Goal: median under 1 ms for one make and one sort.
static void BM_item_list_make_sort(benchmark::State& state)
{
    full_inventory inv;
    int key = 0;
    for (auto _ : state) {
        item_list_make();
        item_list_sort(0, key, 0, 5);
        benchmark::DoNotOptimize(item_list_sorted.count);
        key = key == 5 ? 0 : key + 1;
    }
    state.counters["listed"] = item_list.count;
}
BENCHMARK(BM_item_list_make_sort)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
