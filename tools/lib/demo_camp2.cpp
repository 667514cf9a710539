// The camp's second half in the demo data.
#include "tools/lib/demo_camp2.h"

#include "flow/gameflag_rec.h"
#include "tools/lib/demo_chr.h"
#include "tools/lib/para2_writer.h"

void demo_camp2_rows(para2_writer& w)
{
    w.item(CAMP2_SHIP_WEAPON_ROW).name("艦首砲").desc("船の正面に据える大砲").price(CAMP2_SHIP_WEAPON_PRICE);
}

save_writer save_camp2_preset(const std::string& hero_name_cp932)
{
    save_writer w = save_writer::started(hero_name_cp932, DEMO_PARTNER);
    gameflag_rec& r = w.rec();
    w.money(CAMP2_PRESET_QP, CAMP2_PRESET_EMBERS);
    for (int id : {CAMP2_BOND10, CAMP2_BOND9})
        w.chr_exists(id).companion(id, true);
    r.chr[CAMP2_BOND10].bond_lv = 10;
    r.chr[CAMP2_BOND9].bond_lv = 9;
    // Weapons: a hat and two charms owned; companion 3 wears one charm.
    r.item_own[DEMO_ITEM_HAT] = 1;
    r.item_own[DEMO_ITEM_CHARM] = 1;
    r.item_equip[DEMO_ITEM_CHARM] = 1;
    r.chr[CAMP2_BOND9].equip[3] = DEMO_ITEM_CHARM;
    // Item-table rows the items page lists (the named item rows); one is
    // held by a companion.
    for (int n : {1, DEMO_ITEM_HAT, DEMO_ITEM_CHARM}) {
        r.item_tbl[n].owned = 1;
        r.item_tbl[n].chr_id = 0;
    }
    r.item_tbl[DEMO_ITEM_HAT].chr_id = CAMP2_BOND9;
    r.job_state[5] = 2;      // one unlocked job
    r.ship_owned[0] = 2;     // the first ship bought, its first slot open
    r.ship_owned[1] = 2;
    r.ship_slot[0] = 1;
    for (int row = 0; row < 4; ++row)
        w.party_row_fixed(row);
    return w;
}
