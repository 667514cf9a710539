// The table windows' shared sprites and flags (see bafu.h).
#include "table/bafu.h"

#include "app/spr.h"
#include "app/tex.h"
#include "match/mj_main.h"
#include "table/table_services.h"

bafu_rec g_bafu;

void bafu_init()
{
    // the previous match's exit gave everything back
    g_bafu = bafu_rec{};
    for (spr_entry*& s : g_bafu.wind_hl)
        if ((s = spr_new()))
            s->visible = 0;
    if ((g_bafu.auto_btn = spr_new()))
        g_bafu.auto_btn->visible = 0;
    g_bafu.auto_tex = g_mj.table_live ? tex_load("CID_MA_HIT_AUTO") : nullptr;
}

void bafu_end()
{
    for (spr_entry*& s : g_bafu.wind_hl)
        spr_clear(s);
    spr_clear(g_bafu.auto_btn);
    if (g_bafu.auto_tex)
        tex_free(g_bafu.auto_tex);
    g_bafu = bafu_rec{};
}
