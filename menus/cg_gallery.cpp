// The CG gallery's lists, seen state and pages. The lists here are the demo
// cast's; their labels follow the pictures the demo data builds.
#include "menus/cg_gallery.h"

#include "app/boot_services.h"
#include "app/gameflag.h"
#include "app/sys_file.h"
#include "flow/evt_content.h"

const cg_case_t* cg_case;
int cg_mode;
int cg_page;
int cg_page_memory[2];

namespace {

// The demo cast's rows: two pictures of slot 0, one of slot 1, the slot-9
// variation of slot 0 and the story scene of slot 2.
const cg_list_row demo_list[] = {
    {3, 0, {"CID_CG_C03_0_1", "CID_CG_C03_0_2"}},
    {3, 1, {"CID_CG_C03_1_1"}},
    {3, 9, {"CID_CG_C03_9_1"}},
    {3, 2, {"CID_CG_C03_2_1"}},
    {16, 0, {"CID_CG_C16_0_1", "CID_CG_C16_0_2"}},
    {16, 1, {"CID_CG_C16_1_1"}},
    {28, 0, {"CID_CG_C28_0_1"}},
    {38, 2, {"CID_CG_C38_2_1"}},
    {-1, 0, {}},
};

// One picture page and the scene page with ending A. Thumbnails are the
// 172 x 96 "CID_CGS_*" pictures.
const cg_entry demo_entry[] = {
    {0, CG_MODE, 5, 0, 0, 0, "CID_CGMODE_MODE_SEAN"},
    {1, CG_EXIT, 6, 0, 0, 0, "CID_CGMODE_EXIT"},
    {2, CG_PICTURES, 0, 1, 3, 0, "CID_CGS_C03_0"},
    {3, CG_PICTURES, 1, 1, 3, 1, "CID_CGS_C03_1"},
    {4, CG_PICTURES, 2, 1, 3, 9, "CID_CGS_C03_9"},
    {5, CG_PICTURES, 3, 1, 16, 0, "CID_CGS_C16_0"},
    {6, CG_PICTURES, 4, 1, 16, 1, "CID_CGS_C16_1"},
    {7, CG_PICTURES, 5, 1, 28, 0, "CID_CGS_C28_0"},
    {8, CG_MODE, 5, 0, 0, 0, "CID_CGMODE_MODE_CG"},
    {9, CG_EXIT, 6, 0, 0, 0, "CID_CGMODE_EXIT"},
    {10, CG_SCENE, 0, 1, 3, 2, "CID_CGS_C03_2"},
    {11, CG_ENDING_A, 3, 6, 38, 2, "CID_CGMODE_ENDING_A"},
};

// The story scenes the scene entries replay.
const cg_scene_row demo_scenes[] = {
    {3, 2, EVT_NO_CG_C03_SCENE, -1, 0},
    {-1, 0, -1, -1, 0},
};
const cg_page_row demo_pages[] = {{0, 8, "CG1M"}, {8, 4, "CG3M"}};

// Every content case plays the same demo pages here; the cases keep their
// own music.
const cg_case_t cases[3] = {
    {0, demo_list, demo_entry, demo_pages, 2, {0, 1}, {1, 1}, "tav_cgview.ogg"},
    {1, demo_list, demo_entry, demo_pages, 2, {0, 1}, {1, 1}, "tav_cgview2.ogg"},
    {2, demo_list, demo_entry, demo_pages, 2, {0, 1}, {1, 1}, "tav_cgview.ogg"},
};

const cg_list_row* row_of(int chr, int slot)
{
    if (!cg_case)
        cgmode_list_set();
    for (const cg_list_row* r = cg_case->list; r->chr >= 0; ++r)
        if (r->chr == chr && r->slot == slot)
            return r;
    return nullptr;
}

}  // namespace

void cgmode_list_set()
{
    const bool a = add_flags[0] != 0, b = add_flags[1] != 0;
    cg_case = &cases[a && b ? 2 : b ? 1 : 0];
    cg_mode = 0;
    cg_page = cg_case->first_page[0];
    cg_page_memory[0] = cg_case->first_page[0];
    cg_page_memory[1] = cg_case->first_page[1];
}

int cg_row_count(int chr, int slot)
{
    const cg_list_row* r = row_of(chr, slot);
    int n = 0;
    while (r && n < CG_ROW_PICS && r->pic[n] && r->pic[n][0])
        ++n;
    return n;
}

const char* cg_row_pic(int chr, int slot, int n)
{
    if (n < 0 || n >= cg_row_count(chr, slot))
        return nullptr;
    return row_of(chr, slot)->pic[n];
}

int cg_row_seen(int chr, int slot)
{
    if (slot == 9)
        slot = 0;
    const int n = cg_row_count(chr, slot);
    if (n == 0)
        return 0;
    if (chr >= 0 && chr < 512 && slot >= 0 && slot < 16 && sys_file.cg_seen[chr][slot])
        return n;
    int seen = 0;
    for (int k = 0; k < n; ++k)
        seen += fileok_find(cg_row_pic(chr, slot, k)) ? 1 : 0;
    return seen;
}

int cg_scene_event(int chr, int slot)
{
    for (const cg_scene_row* r = demo_scenes; r->chr >= 0; ++r)
        if (r->chr == chr && r->slot == slot)
            return r->event;
    return -1;
}

bool cg_entry_selectable(const cg_entry& e)
{
    switch (e.kind) {
    case CG_PICTURES:
    case CG_SCENE:
    case CG_ENDING_A:
    case CG_ENDING_B:
        return cg_row_seen(e.chr, e.slot) != 0;
    default:
        return true;
    }
}

int cg_page_step(int dir)
{
    if (!cg_case)
        cgmode_list_set();
    const int first = cg_case->first_page[cg_mode], count = cg_case->page_count[cg_mode];
    if (count <= 0)
        return cg_page;
    cg_page = first + ((cg_page - first + (dir >= 0 ? 1 : -1)) % count + count) % count;
    return cg_page;
}

void cg_mode_switch()
{
    if (!cg_case)
        cgmode_list_set();
    cg_page_memory[cg_mode] = cg_page;
    cg_mode = 1 - cg_mode;
    cg_page = cg_page_memory[cg_mode];
}
