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
// variation of slot 0, the story scene of slot 2 and the two endings.
const cg_list_row demo_list[] = {
    {3, 0, {"CID_CG_C03_0_1", "CID_CG_C03_0_2"}},
    {3, 1, {"CID_CG_C03_1_1"}},
    {3, 9, {"CID_CG_C03_9_1"}},
    {3, 2, {"CID_CG_C03_2_1"}},
    {16, 0, {"CID_CG_C16_0_1", "CID_CG_C16_0_2"}},
    {16, 1, {"CID_CG_C16_1_1"}},
    {28, 0, {"CID_CG_C28_0_1"}},
    {38, 2, {"CID_CG_C38_2_1"}},
    {213, 2, {"CID_CG_C213_2_1"}},
    {-1, 0, {}},
};

// Every page opens with its buttons on row 0: previous page at column 3 and
// next page at column 4 (on a mode of more than one page), the mode switch
// at 5 and the exit at 6. Thumbnails are the 172 x 96 "CID_CGS_*" pictures.
#define CG_BUTTONS(first, mode_pic)                                                                    \
    {first, CG_PREV, 3, 0, 0, 0, "CID_CGMODE_PAGE_FRONT"}, {first + 1, CG_NEXT, 4, 0, 0, 0, "CID_CGMODE_PAGE_NEXT"}, \
        {first + 2, CG_MODE, 5, 0, 0, 0, mode_pic}, {first + 3, CG_EXIT, 6, 0, 0, 0, "CID_CGMODE_EXIT"}
#define CG_BUTTONS_ONE(first, mode_pic) \
    {first, CG_MODE, 5, 0, 0, 0, mode_pic}, {first + 1, CG_EXIT, 6, 0, 0, 0, "CID_CGMODE_EXIT"}

// The two picture pages every case shows (entries 0..13).
#define CG_PICTURE_PAGES                                                                                    \
    CG_BUTTONS(0, "CID_CGMODE_MODE_SEAN"), {4, CG_PICTURES, 0, 1, 3, 0, "CID_CGS_C03_0"},                \
        {5, CG_PICTURES, 1, 1, 3, 1, "CID_CGS_C03_1"}, {6, CG_PICTURES, 2, 1, 3, 9, "CID_CGS_C03_9"},          \
        CG_BUTTONS(7, "CID_CGMODE_MODE_SEAN"), {11, CG_PICTURES, 0, 1, 16, 0, "CID_CGS_C16_0"},          \
        {12, CG_PICTURES, 1, 1, 16, 1, "CID_CGS_C16_1"}, {13, CG_PICTURES, 2, 1, 28, 0, "CID_CGS_C28_0"}

// Set A only, or none: one scene page with ending A at column 3, row 6.
const cg_entry entry_a[] = {
    CG_PICTURE_PAGES,
    CG_BUTTONS_ONE(14, "CID_CGMODE_MODE_CG"),
    {16, CG_SCENE, 0, 1, 3, 2, "CID_CGS_C03_2"},
    {17, CG_ENDING_A, 3, 6, 38, 2, "CID_CGMODE_ENDING_A"},
};
const cg_page_row pages_a[] = {{0, 7, "CG1M"}, {7, 7, "CG2M"}, {14, 4, "CG3M"}};

// Set B only: one scene page with ending B at column 0, row 6.
const cg_entry entry_b[] = {
    CG_PICTURE_PAGES,
    CG_BUTTONS_ONE(14, "CID_CGMODE_MODE_CG"),
    {16, CG_SCENE, 0, 1, 3, 2, "CID_CGS_C03_2"},
    {17, CG_ENDING_B, 0, 6, 213, 2, "CID_CGMODE_ENDING_B"},
};
const cg_page_row pages_b[] = {{0, 7, "CG1M"}, {7, 7, "CG2M"}, {14, 4, "CG3M"}};

// Both sets: two scene pages, the endings A and B at columns 3 and 4 of
// row 5 of the last.
const cg_entry entry_ab[] = {
    CG_PICTURE_PAGES,
    CG_BUTTONS(14, "CID_CGMODE_MODE_CG"),
    {18, CG_SCENE, 0, 1, 3, 2, "CID_CGS_C03_2"},
    CG_BUTTONS(19, "CID_CGMODE_MODE_CG"),
    {23, CG_ENDING_A, 3, 5, 38, 2, "CID_CGMODE_ENDING_A"},
    {24, CG_ENDING_B, 4, 5, 213, 2, "CID_CGMODE_ENDING_B"},
};
const cg_page_row pages_ab[] = {{0, 7, "CG1M"}, {7, 7, "CG2M"}, {14, 5, "CG3M"}, {19, 6, "CG4M"}};

#undef CG_PICTURE_PAGES
#undef CG_BUTTONS_ONE
#undef CG_BUTTONS

// The story scenes the scene entries replay.
const cg_scene_row demo_scenes[] = {
    {3, 2, EVT_NO_CG_C03_SCENE, -1, 0},
    {-1, 0, -1, -1, 0},
};

const cg_case_t cases[3] = {
    {0, demo_list, entry_a, pages_a, 3, {0, 2}, {2, 1}, "tav_cgview.ogg"},
    {1, demo_list, entry_b, pages_b, 3, {0, 2}, {2, 1}, "tav_cgview2.ogg"},
    {2, demo_list, entry_ab, pages_ab, 4, {0, 2}, {2, 2}, "tav_cgview.ogg"},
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
