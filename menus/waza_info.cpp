// The skill info window.
#include "menus/waza_info.h"

#include <cstring>
#include <initializer_list>

#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"

waza_info_t* waza_info_win;

namespace {

waza_info_t block;

const int long_waza[] = {184, 185, 294, 488, 508, 590, 628, 629, 639, 640, 648, 649, 653, 660, 661, 715, 737};

}  // namespace

int waza_long_chk(int waza_id)
{
    for (int id : long_waza)
        if (id == waza_id)
            return 1;
    return 0;
}

int waza_panel_add(waza_panel& panel, int waza_id, int level, int dim, int mark)
{
    if (panel.count < 0 || panel.count >= WAZA_PANEL_ROWS)
        return 0;
    const int i = panel.count++;
    panel.waza[i] = waza_id;
    panel.level[i] = level;
    panel.dim[i] = dim;
    panel.mark[i] = mark;
    return 1;
}

void waza_info_build()
{
    if (waza_info_win)
        return;
    std::memset(&block, 0, sizeof block);
    waza_info_win = &block;
    block.frame_tex = tex_load("CID_WAZA_INFO_BG");
    block.bonus_tex = tex_load("CID_WAZA_BB_BG");
    for (int i = 0; i < WAZA_PANELS; ++i) {
        block.frame_a[i] = spr_new();
        block.frame_b[i] = spr_new();
        block.text_spr[i] = spr_new();
        block.text[i] = rend_new(512, i == WAZA_TALL_SLOT ? 512 : 256, "w_cv_waza");
    }
    block.bonus[0] = spr_new();
    block.bonus[1] = spr_new();
    block.bonus_text = rend_new(512, 128, "w_bb_waza");
}

void waza_info_free()
{
    if (!waza_info_win)
        return;
    for (int i = 0; i < WAZA_PANELS; ++i) {
        spr_clear(block.frame_a[i]);
        spr_clear(block.frame_b[i]);
        spr_clear(block.text_spr[i]);
        if (block.text[i])
            block.text[i]->release = 2;
    }
    spr_clear(block.bonus[0]);
    spr_clear(block.bonus[1]);
    if (block.bonus_text)
        block.bonus_text->release = 2;
    tex_free(block.frame_tex);
    tex_free(block.bonus_tex);
    std::memset(&block, 0, sizeof block);
    waza_info_win = nullptr;
}

void waza_info_hide()
{
    if (!waza_info_win)
        return;
    for (int i = 0; i < WAZA_PANELS; ++i)
        for (spr_entry* s : {block.frame_a[i], block.frame_b[i], block.text_spr[i]})
            if (s)
                s->visible = 0;
    for (spr_entry* s : block.bonus)
        if (s)
            s->visible = 0;
    block.shown = 0;
}
