// The preset of the selection menus.
#include "tools/lib/save_menus.h"

#include "tools/lib/demo_chr.h"

save_writer save_menus_preset(const std::string& hero_name_cp932)
{
    constexpr uint8_t TEKI_CHOSEN = 10;  // entered and already looked at
    save_writer w = save_writer::started(hero_name_cp932, DEMO_PARTNER);
    gameflag_rec& r = w.rec();
    r.prog_flag[PROG_WARS] = 1;
    r.prog_flag[PROG_P4] = 1;
    // The skipped opponent keeps whatever state the started save gave it; the others are
    // overwritten with 10.
    for (int teki : DEMO_OPPONENTS)
        if (teki != MENUS_PRESET_NEW)
            r.chr_v2[40].teki_state[teki] = TEKI_CHOSEN;
    // The win is stored twice, in v2 and in entry 40's own record, so change both together.
    r.v2.beaten[MENUS_PRESET_BEATEN][0] = 1;
    r.chr_v2[40].wins[MENUS_PRESET_BEATEN][0] = 1;
    for (int id : MENUS_PRESET_COMPANIONS)
        w.companion(id, false);
    return w;
}
