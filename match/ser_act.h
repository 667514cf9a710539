// The referee's actions on its own table state. Each makes the server table
// current, binds the teams to their seats for the effect module, runs a few
// rules routines and makes the previous table current again. Every action
// answers at once (0, none, false) when there is no game record.
#pragma once

#include <cstdint>

#include "mahjong/ru3_sys.h"
#include "match/ser_lookup.h"
#include "match/ser_mng.h"

// The acting-seat mirror: the last acting seat an action chose (-1 none).
extern int32_t g_ser_naki_mirror;

// The pattern: push the server table, bind the teams, run f, pop.
template <typename F>
auto ser_act(F&& f, decltype(f()) none = {}) -> decltype(f())
{
    if (!g_ser_game || !ru3_sys_push(&g_ser_game->sys))
        return none;
    struct pop_at_exit {
        ~pop_at_exit() { ru3_sys_pop(); }
    } pop;
    ser_team_bind();
    return f();
}
template <typename F>
void ser_act_void(F&& f)
{
    ser_act([&] {
        f();
        return 0;
    });
}

// Hand flow.
void kyoku_prep();
void haipai_do();
void kyoku_init_ser();
void tumo_turn();
void team_turn_ser();
int sute_apply();
void turn_next();
int yama_left_ser();
bool round_end_chk();
bool bust_chk();
void hai_sort_ser();
void riti_clear_ser();
void kan_tumo_ser();
int naki_set_turn();
int naki_apply_ser();
void act_seat_keep();
void ryu_ten_ser();
void kyoku_end_ryu_ser();
void agari_ron_ser();
void agari_chankan_ser();
void agari_tumo_ser();
// A tsumo valued at its declaration and then called off by a guard: no
// winner stands and the ura indicators the valuation turned lie face down.
void agari_tumo_off_ser();
void kyoku_end_agari_ser();
// Rolls the winner's ura indicators towards the kinds it holds.
void ura_boost(int winner_pos);

// Call and win lists with their cursors.
int naki_list_ser();
int tyankan_list_ser();
bool naki_done();
int ron_list_cnt();
void naki_ask_next(int32_t state);
void ron_ask_next();
void prev_seat_ask(int32_t state);
bool naki_cur_next();
bool ron_cur_next(bool remove);
bool ron_first_find();

// Seats and teams of the server table (none for positions 100 and above).
seat_rec* ser_seat_at(int32_t pos);
mjbtlteam* ser_team_at(int32_t pos);
mjbtlteam* turn_team();
mjbtlteam* skill_user_team();
mjbtlteam* skill_target_team();
mjbtlteam* skill_done_team();
int32_t wmj();

// Skill requests.
void abi_sys_set(mjbtlteam* team);

// The redraw: the tile at the draw position is exchanged for a random hidden
// tile of another kind.
void tumo_redraw_swap();
