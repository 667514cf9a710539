// The end of a hand: tsumo with its skill exchange, the win settlement
// shared by tsumo, ron and a robbed kan, the exhaustive draw, the choice
// between the next hand and the end of the match, and the rollback.
#include "mahjong/yama.h"
#include "match/ser_act.h"
#include "match/ser_hand.h"
#include "match/ser_main.h"
#include "match/ser_pkt.h"
#include "match/score_xfer.h"
#include "match/ser_skill_links.h"
#include "match/team_books.h"

namespace {

constexpr skill_exchange tumo_exchange = {379, 22, 389, 392, tumo_grd_on};

void next_hand_prep()
{
    kyoku_init_ser();
    ser_act_void([] { yama_reset(); });
    go(MST_HAND_START);
}

}  // namespace

bool hand_end_state(int32_t s)
{
    if (skill_exchange_step(tumo_exchange, s))
        return true;
    switch (s) {
    case 376:
        slot_req_reset();
        go(377);
        phase_mark(15);
        break;
    case 378:
        slot_req_reset();
        go(389);
        if (skill_avail(ser_seat_at(game().sys.agari_no), 22)) {
            waza_ev_cpu_set();
            go(379);
            mng_waza(379);
        }
        break;
    case 389:
        resets();
        user_ref_team(turn_team());
        single(389);
        guard_clear_two_seats();
        go(395);
        break;
    case 393: go(394); break;
    case 394:
        // the win is off: the seat goes back to its discard
        agari_tumo_off_ser();
        go(144);
        break;
    case 395: go(396); break;
    case 397: go(398); slot_req_reset(); break;
    case 398:
        go(399);
        slot_req_reset();
        phase_mark(16);
        break;
    case 399: go(400); break;
    case 401:
        slot_req_reset();
        ser_act_void([] { score_xfer(); });
        go(403);
        break;
    case 404: go(405); break;
    case 405: slot_req_reset(); go(406); break;
    case 407:
        kyoku_end_agari_ser();
        riti_clear_ser();
        go(415);
        break;
    case 408:
        slot_req_reset();
        go(409);
        single(409);
        ryu_ten_ser();
        break;
    case 414:
        kyoku_end_ryu_ser();
        go(415);
        break;
    case 415:
        resets();
        ser_pks_all(PKS_NONE);
        if (bust_chk())
            go(421);
        else if (round_end_chk())
            go(422);
        else
            next_hand_prep();
        break;
    case MST_ROLLBACK:
        g_ser_mng->rollback_req = 1;
        game().mst_jump = 0;
        go(419);
        resets();
        break;
    case 420:
        resets();
        ser_pks_all(PKS_NONE);
        next_hand_prep();
        break;
    default: return false;
    }
    return true;
}
