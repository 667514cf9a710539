// The ship page (camp page 17): four ships, bought for 1000 embers and made
// current once owned, and the six weapon slots of the current ship.
#pragma once

struct hit_mas;

constexpr int CAMP_SHIPS = 4;
constexpr int CAMP_SHIP_SLOTS = 6;
constexpr int CAMP_SHIP_PRICE = 1000;

int camp_fune_ship();  // the current ship
int camp_fune_slot();  // the current weapon slot
int camp_fune_step();
void camp_fune_ship_set(int ship);
void camp_fune_slot_set(int slot);
// Remembers the ship and fills the cost triple; true when the embers cover
// the price. A ship outside 0..3 is refused.
bool camp_fune_ship_buy_chk(int ship);
// The ship cards and buy buttons (hit id = ship, value[1] 1 for a buy
// button) and the slot tabs "SCK" (hit id = slot); null while closed.
hit_mas* camp_fune_ships();
hit_mas* camp_fune_slots();
