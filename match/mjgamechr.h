// PROVISIONAL (replaced by the owner's header on merge)
#pragma once
#include "mahjong/cpu_sute.h"
#include "mahjong/ru3_sys.h"
#include "match/team_rec.h"
struct mjgamechr {
    int32_t team_no;
    int32_t disp_no;
    int32_t local;
    mjbtlteam* team;
    seat_rec* seat;
    cpu_work cpu;
    cpu_chg_choice chg;
};
extern mjgamechr* mjgamechr_list[4];
extern int mjgamechr_cnt;
int naki_off_chk(const mjgamechr* a);
int chr2_team_chk(const mjbtlteam* team);
