// Scripted seats playing hands through the real referee: the connected
// match of match_fixture.h, every draw acknowledged at once, every act
// answered from a script keyed by state, and the tile check, the points
// check and the watchdog after every referee step.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mahjong/naki.h"
#include "mahjong/tumo.h"
#include "match/ser_act.h"
#include "match_fixture.h"
#include "tools/lib/match_check.h"

struct hand_harness {
    // What a seat answers at an act state. Return -1 for the plain answer:
    // deal now at 35, the drawn tile discarded at 145 (or tsumo when
    // `win_when_possible`), ron when possible at 260/267 with
    // `win_when_possible`, else the state itself (the default).
    std::function<int32_t(int32_t state, int team)> script;
    // Run once per hand when the deal is done (state 68): crafted hands and
    // wall are written into the server table here.
    std::function<void(ru3_sys&)> after_deal;
    // Run after every step (a script may write the jump state here).
    std::function<void()> each_step;
    bool win_when_possible = false;
    std::vector<int32_t> trace;  // every state the referee stood in, in order
    int64_t total = 0;           // the points of the table at match start
    std::string fault;
    match_watchdog dog{300, "hand_harness_dump.bin"};
    bool dealt = false;
    bool walled = false;

    static ru3_sys& sys() { return g_ser_game->sys; }
    static seat_rec* client_seat_at(int pos)
    {
        ru3_sys* c = g_mj_client_sys;
        return c ? &c->seat[c->seki_map[pos & 3] & 3] : nullptr;
    }

    int asked_team(int32_t state) const
    {
        for (int t = 0; t < g_ser_game->team_cnt; ++t)
            if (g_ser_game->team[t].pks == state)
                return t;
        return -1;
    }

    bool can_tsumo()
    {
        ru3_sys_push(&sys());
        const bool ok = tumochk(ser_seat_at(sys().turn)) != 0;
        ru3_sys_pop();
        return ok;
    }

    int32_t plain_answer(int32_t s)
    {
        if (s == 145) {
            if (win_when_possible && can_tsumo())
                return 376;
            seat_rec* c = client_seat_at(sys().turn);
            const int slot = hai_last_used(c);
            c->sute_hai = slot >= 0 ? c->hai[slot] : 0;
            c->riti_req = 0;
            return 145;
        }
        if (win_when_possible && (s == 260 || s == 267)) {
            const seat_list& l = s == 260 ? sys().ron_list : sys().naki_list;
            if (l.count > 0 && l.cursor < l.count && (l.mask[l.cursor] & MASK_RON))
                return 352;
        }
        return s;
    }

    void answer()
    {
        if (!g_kari_mas)
            return;
        if (g_kari_mas->mode == 1) {
            draw_sta_end(g_kari_mas->draw_state);
            return;
        }
        if (g_kari_mas->mode != 2)
            return;
        const int32_t s = g_kari_mas->act_state;
        if (s != g_ser_game->mst)
            return;
        g_kari_mas->mode = 0;
        if (s == MST_DEAL_SELECT) {
            for (int i = 0; i < g_mjgamechr_cnt; ++i)
                ser_team_haipai_go(g_mjgamechr[i]->team);
            return;
        }
        const int t = asked_team(s);
        int32_t a = script ? script(s, t) : -1;
        if (a < 0)
            a = plain_answer(s);
        act_sta_end(&g_ser_game->team[t < 0 ? 0 : t], a);
    }

    // One referee step with the answers before it and the checks after it.
    bool step()
    {
        answer();
        ser_main();
        const int32_t s = g_ser_game->mst;
        if (trace.empty() || trace.back() != s)
            trace.push_back(s);
        if (s == MST_HAND_START || s == MST_DEAL_SELECT)
            dealt = false;
        if (s == 69 && !dealt) {
            dealt = true;
        }
        if (s == 68 && !dealt && after_deal) {
            after_deal(sys());
            dealt = true;
        }
        if (total == 0)
            for (int r = 0; r < sys().seat_num && r < 4; ++r)
                total += sys().seat[r].ten;
        if (each_step)
            each_step();
        // the match's first wall is laid by the first hand preparation (a
        // rollback to the first hand's start takes the table back before it)
        walled = sys().yama[0].hai != 0;
        if (std::string f = walled ? tile_places_fault(&sys()) : std::string{}; !f.empty())
            fault = "tiles at " + std::to_string(s) + ": " + f;
        else if (std::string p = points_ledger_fault(&sys(), total); !p.empty())
            fault = "points at " + std::to_string(s) + ": " + p;
        else if (!dog.step())
            fault = "watchdog: " + dog.report();
        return fault.empty();
    }

    // Steps until the referee stands in `stop` (or one of the final states),
    // a check fails or the budget runs out.
    bool run_to(int32_t stop, int budget = 20000)
    {
        for (int i = 0; i < budget; ++i) {
            if (!step())
                return false;
            const int32_t s = g_ser_game->mst;
            if (s == stop || s == MST_END)
                return s == stop;
        }
        fault = "step budget spent at " + std::to_string(g_ser_game->mst);
        return false;
    }

    bool passed(std::initializer_list<int32_t> path) const
    {
        auto it = trace.begin();
        for (int32_t s : path) {
            it = std::find(it, trace.end(), s);
            if (it == trace.end())
                return false;
        }
        return true;
    }
};
