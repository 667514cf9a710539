// One texture that stands for every table texture the table has not loaded,
// so that the drawers show their elements in tests without picture files.
#pragma once

#include "app/tex.h"
#include "table/table_blk.h"

inline tex_slot fake_tex;

inline void fake_textures_on()
{
    for (tex_slot*& t : g_table_tex)
        if (!t)
            t = &fake_tex;
}

inline void fake_textures_off()
{
    for (tex_slot*& t : g_table_tex)
        if (t == &fake_tex)
            t = nullptr;
}
