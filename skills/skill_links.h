// PROVISIONAL
#pragma once
#include <cstdint>
struct mjbtlteam;
struct seat_rec;
int32_t team_sub189_pct(mjbtlteam* team);
int32_t team_sub190_pct(mjbtlteam* team);
int32_t naki_waza_chk(seat_rec* seat, mjbtlteam* team);
