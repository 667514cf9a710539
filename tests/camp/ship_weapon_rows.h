// The master rows the ship weapon tests load: the demo rows and two
// weapons, a gun (item row 40, price 1000) and a cannon (41, price 300).
#pragma once

#include "flow/para2.h"
#include "tools/lib/demo_skills.h"
#include "tools/lib/para2_writer.h"

#include <gtest/gtest.h>

#include <string>

constexpr int SHIP_GUN = 40, SHIP_CANNON = 41;

inline void ship_weapon_rows_load()
{
    para2_writer w(PARA2_CHR_ROWS, 512, PARA2_ITEM_ROWS);
    demo_skill_rows(w);
    demo_chr_rows(w);
    demo_para2_more_rows(w);
    w.item(SHIP_GUN).name("艦砲").desc("船の大砲").price(1000);
    w.item(SHIP_CANNON).name("重砲").desc("重い大砲").price(300);
    const bytes_t image = w.build();
    std::string err;
    ASSERT_TRUE(para2_load_buffer(image.data(), image.size(), err)) << err;
}
