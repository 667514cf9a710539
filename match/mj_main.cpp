// The seats' connection at match set-up (see mj_main.h).
#include "match/mj_main.h"

#include <cstdio>

#include "app/boot_services.h"
#include "match/mjgamepkt.h"
#include "match/ser_main.h"
#include "match/ser_mng.h"
#include "match/ser_pkt.h"

ru3_sys* g_mj_client_sys = nullptr;
int32_t g_mj_seat_swap = 0;

namespace {

// Pumps until the condition holds; past the budget the set-up cannot go on.
template <class Done>
void pump_until(Done done, int seat, const char* phase)
{
    for (int step = 0; !done(); ++step) {
        if (step >= MJ_CONNECT_STEP_MAX) {
            char text[160];
            std::snprintf(text, sizeof text, "mj_main_init: seat %d did not reach %s within %d steps", seat,
                          phase, MJ_CONNECT_STEP_MAX);
            fatal_error(text);
            return;
        }
        mj_connect_pump();
    }
}

}  // namespace

void mj_connect_pump()
{
    for (int i = 0; i < g_mjgamepkt_cnt && i < MJGAMEPKT_MAX; ++i)
        if (g_mjgamepkt[i])
            mj_pkt_main(g_mjgamepkt[i]->ch);
    ser_main();
}

void mj_main_connect(const mj_setting& set)
{
    if (!ru3_sys_cur)
        ru3_sys_alloc();
    g_mj_client_sys = ru3_sys_cur;

    ser_mng_init();
    for (int i = 0; i < 3; ++i)
        ser_main();

    const bool four = set.layout == MJ_LAYOUT_P4;
    const int seats = four ? 4 : 2;
    for (int seat = 0; seat < seats; ++seat) {
        mjgamepkt* ep = mjgamepkt_new(seat, &g_mj_team[seat]);
        if (!ep) {
            fatal_error("mj_main_init: no memory for a seat's endpoint");
            return;
        }
        mj_pkt_join_send(ep->ch);
        pump_until([&] { return ep->ch->state == MJ_PKT_CONNECTED; }, seat, "the connection (join)");
    }

    ser_game* g = g_ser_game;
    g->mst = MST_HANDSHAKE;
    g->reset_req = SER_RESET_REQ;
    g->all_slots = 0;
    const int32_t layout = four ? MJ_LAYOUT_P4 : MJ_LAYOUT_VS;
    const int32_t teams = four ? 4 : 2;
    g->layout = layout;
    g->team_cnt = teams;
    ser_game_reset(layout, teams);
    g_ser_mng->seats_expected = teams;
    g_ser_mng->layout = layout;
    pump_until([] { return mj_pkt_peer_phase() == 10; }, 0, "phase 10");

    for (int seat = 0; seat < seats; ++seat) {
        mj_pkt_team_send(g_mjgamepkt[seat]->ch, &g_mj_team[seat], seat);
        pump_until([&] { return g_mj_team[seat].pks == 13; }, seat, "phase 13 (team registration)");
    }
    pump_until([] { return mj_pkt_peer_phase() == 15; }, 0, "phase 15");

    g_mj_seat_swap = 0;
    if (!four && g_mj_team[0].seat_swap) {
        g_mj_seat_swap = 1;
        ser_seki_set(1, 0);
    } else {
        ser_seki_set(0, 1);
    }
    pump_until([] { return g_ser_game->mst == MST_HAND_START; }, 0, "hand start (full state)");
}
