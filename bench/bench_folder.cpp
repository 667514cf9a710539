// The benchmarks' game folder (bench_folder.h).
#include "bench_folder.h"

#include "app/fade.h"
#include "app/file_io.h"
#include "app/gameflag.h"
#include "app/hit.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "flow/para2.h"
#include "flow/save.h"
#include "tools/lib/demo_skills.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Points the game's save globals at a record image and wraps that in an object that sets up and
// tears down the services a benchmark asks for. The pointers are set before the image is copied
// through save_rec, and the copy checks no length, so the image must fit the record. The
// constructor sets the game folder first and the save last; the destructor repeats the same flag
// tests.
void bench_save_set(const bytes_t& record)
{
    gameflag_clear();
    gameflag_init();
    gameflag_set_buf(save_static_rec());
    save_slot_no = 1;
    save_ptr_set();
    std::copy(record.begin(), record.end(), reinterpret_cast<uint8_t*>(save_rec));
}

void bench_save_clear()
{
    save_ptr_clear();
    save_slot_no = -1;
}

bench_folder::bench_folder(const char* tag, const bytes_t& record, unsigned with)
    : folder(tag), dir(folder.path()), with_(with)
{
    game_folder_set(dir.c_str());
    sys_file_defaults_fill(sys_file);
    if (with & SCREENS) {
        spr_clear_all();
        tex_clear_all();
        rend_clear_all();
        hit_init();
        fade_init();
        entryfree_init();
    }
    if (with & MASTER) {
        const bytes_t image = demo_para2_image();
        std::string err;
        para2_load_buffer(image.data(), image.size(), err);
    }
    bench_save_set(record);
}

bench_folder::~bench_folder()
{
    if (with_ & SCREENS) {
        // The entry-free list and the fade go before the sprite and texture pools are emptied.
        entryfree_run();
        fade_free();
        spr_free_all();
        tex_free_all();
    }
    if (with_ & MASTER)
        para2_unload();
    bench_save_clear();
    // The folder member is destroyed after this body, so the game folder is reset while the
    // directory still exists.
    game_folder_set("");
}

void bench_folder::slots_write(const bytes_t& record, int count) const
{
    for (int n = 1; n <= count; ++n)
        tool_write_file(dir + "/TAV_00" + std::to_string(n) + ".SAV", record);
}
