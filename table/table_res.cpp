// The table screen's resources around the match: the table textures loaded
// when the table screen shows the match (the driver then builds each
// actor's block), the windows' render targets kept for the next window while
// it stands, everything released at its end, and every table/ static
// cleared at the match's set-up and exit.
#include "app/tex.h"
#include "app/vg_font.h"
#include "match/mj_main.h"
#include "table/table_blk.h"
#include "table/table_services.h"
#include "table/hud.h"
#include "table/present.h"
#include "table/selwin.h"
#include "table/serifu.h"
#include "table/talk_info.h"

void mj_table_res_load(int32_t layout)
{
    // Headless matches (tests, the match simulator) show nothing.
    if (!g_mj_table_live)
        return;
    table_tex_load(layout);
    // The members' status panels write in the small font from the first
    // skill charge on: its one-page sheet is loaded with the table, not in
    // the frame of the first line. (The card window's font, which most
    // matches never show, stays loaded on demand: a sheet is 4 MB.)
    vg_font_load(vg_font12w);
    tex_targets_keep(true);
}

void mj_table_res_free()
{
    serifu_all_off();
    talk_info_draw_off();
    agari_d_off();
    selwin_pictures_free();
    table_screen_release();
    tex_targets_keep(false);
}

void mj_table_work_clear()
{
    table_statics_reset();
    selwin_pictures_forget();
    table_talk_reset();
    hud_reset();
    talk_info_reset();
    present_reset();
}
