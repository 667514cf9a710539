// The button list of the selection scenes.
#include "menus/btn_list.h"

#include <cstring>

#include "app/hit.h"
#include "app/spr.h"
#include "app/tex.h"

btn_list_t* btn_list;
int btn_list_mode;

namespace {

btn_list_t block;

}  // namespace

int btn_list_set_of(int mode, int* ids)
{
    static const int set_a[] = {BTN_ID_CAMP, BTN_ID_RANK, BTN_ID_ROOT};
    static const int set_wars[] = {BTN_ID_CAMP, BTN_ID_GIVE_UP, BTN_ID_ROOT};
    static const int set_root[] = {BTN_ID_ROOT};
    const int* set = nullptr;
    int n = 0;
    switch (mode) {
    case 0: case 6: case 24: case 25: case 31: case 32:
        set = set_a, n = 3;
        break;
    case 28:
        set = set_wars, n = 3;
        break;
    case 1: case 26:
        set = set_root, n = 1;
        break;
    // -1 makes the build stop, while the default's 0 still builds a list, with no buttons in it.
    case 23: case 30:
        return -1;
    default:
        break;
    }
    for (int i = 0; i < n; ++i)
        ids[i] = set[i];
    return n;
}

namespace {
// The plates' ground (a CPU image: the hotspots' mask), the lit plate and
// the names.
const char* const bg_pic = "CID_BTN_BG";
const char* const act_pic = "CID_BTN_ACT";
const char* const name_pic = "CID_BTN_NAME";
}  // namespace

void btn_list_ahead(int mode)
{
    int ids[BTN_LIST_MAX];
    // Modes with 0 buttons are left out too, since the build loads pictures only when there is at
    // least one button.
    if (btn_list || btn_list_set_of(mode, ids) <= 0)
        return;
    tga_ahead(bg_pic);
    tex_ahead(act_pic);
    tex_ahead(name_pic);
}

void btn_list_build(int mode)
{
    if (btn_list)
        return;
    int ids[BTN_LIST_MAX];
    const int n = btn_list_set_of(mode, ids);
    if (n < 0)
        return;
    // The one static block is reused, so it is cleared before btn_list points at it. With no
    // buttons the group and the textures then stay null.
    std::memset(&block, 0, sizeof block);
    btn_list = &block;
    btn_list_mode = mode;
    btn_list_t& b = block;
    b.count = n;
    for (int i = 0; i < n; ++i)
        b.ids[i] = ids[i];
    menu_hover_reset(b.hover);
    if (n > 0) {
        for (int i = 0; i < n; ++i) {
            b.bg[i] = ledger_spr(b.ledger);
            b.name[i] = ledger_spr(b.ledger);
        }
        // Loaded through the ledger's tga call because the hit test needs the picture's pixels;
        // the other two are only drawn.
        b.bg_tex = ledger_tga(b.ledger, bg_pic);
        b.act_tex = ledger_tex(b.ledger, act_pic);
        b.name_tex = ledger_tex(b.ledger, name_pic);
        b.group = ledger_hit(b.ledger, menu_hit_group(n, 1, n, 0, 1, "ROOTC", true));
        for (int i = 0; i < n; ++i) {
            const int id = b.ids[i];
            // Buttons go down the screen in the order of the ids: the third (i = 2) is at 604 + 76
            // = 680.
            const int y = BTN_LIST_Y + BTN_LIST_STEP * i;
            if (b.bg[i]) {
                menu_spr_pic(b.bg[i], b.bg_tex, BTN_LIST_X, y, 9, BTN_LIST_W, BTN_LIST_H);
            }
            menu_hit_add(b.group, "ROOTC", 0, id, 0, i, uint32_t(id), BTN_LIST_X, y, BTN_LIST_W, BTN_LIST_H, b.bg_tex,
                         uint32_t(id), 0);
            if (b.name[i]) {
                // The caption's row in the picture follows from the id, not from the place in the
                // list: id 5 starts at v = 180.
                spr_set(b.name[i], b.name_tex, BTN_LIST_X, y, 0, 36 * id, BTN_LIST_W, BTN_LIST_H, 10);
                b.name[i]->visible = 1;
            }
        }
        menu_hit_finish(b.group);
    }
    b.hilite = ledger_spr(b.ledger);
    if (b.hilite) {
        // Place and size here are provisional; the poll sets both from the hovered button before
        // the plate matters.
        spr_set(b.hilite, b.act_tex, 0, 0, 0, 0, 16, 16, 14);
        b.hilite->visible = 0;
    }
}

int btn_list_poll()
{
    if (!btn_list)
        return -1;
    btn_list_t& b = *btn_list;
    // The step updates b.hover, which the lit plate below reads, so it has to run first.
    const int decided = menu_hover_step(b.hover, b.group);
    if (b.hilite) {
        if (b.hover.id < 0) {
            b.hilite->visible = 0;
        } else if (b.hover.changed && b.hover.item) {
            menu_spr_pic(b.hilite, b.act_tex, b.hover.item->x, b.hover.item->y, 14, BTN_LIST_W, BTN_LIST_H);
        }
    }
    return decided;
}

void btn_list_free()
{
    if (!btn_list)
        return;
    // The ledger lies inside the block and holds what the build took. Clearing the block first
    // would lose that record and leave the resources unreleased.
    ledger_free(block.ledger);
    std::memset(&block, 0, sizeof block);
    btn_list = nullptr;
}
