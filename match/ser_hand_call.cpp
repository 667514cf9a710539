// Kans, calls on the discard and ron: the closed and added kan with the
// robbing of the added kan, the seats asked one at a time about the last
// discard, chi, pon and open kan, and the ron up to its settlement.
#include "match/ser_act.h"
#include "match/ser_hand.h"
#include "match/ser_main.h"
#include "match/ser_skill_links.h"
#include "match/team_books.h"

namespace {

constexpr skill_exchange ankan_exchange = {196, 15, 206, 209, naki_grd_on};
constexpr skill_exchange kakan_exchange = {226, 15, 236, 239, naki_grd_on};
constexpr skill_exchange ron_exchange = {357, 13, 367, 370, ron_grd_on};
// Chi, pon and open kan run the same states shifted by 26 and 52.
constexpr skill_exchange call_exchange[3] = {
    {276, 14, 286, 289, naki_grd_on},
    {302, 14, 312, 315, naki_grd_on},
    {328, 14, 338, 341, naki_grd_on},
};
constexpr int32_t call_phase[3] = {9, 10, 12};
// The other team's evasion against chi, pon and open kan (two seats).
int (*const call_blocks[3])(seat_rec*) = {naki_block_tii, naki_block_pon, naki_block_kan};

// The kan was declared and stands: the turn team is the skill-user
// reference, the replacement draw follows.
void kan_stands(int32_t s, int32_t next)
{
    resets();
    user_ref_team(turn_team());
    single(s);
    guard_clear_two_seats();
    go(next);
}

// The next seat of a list, or the end of the asking.
void ask_next_or(bool exhausted, int32_t again, int32_t done)
{
    slot_req_reset();
    go(exhausted ? done : again);
}

bool second_draw_back()
{
    if (game().tumo2_flag == 0)
        return false;
    game().tumo2_flag = 2;
    go(122);
    return true;
}

// Chi (k 0), pon (1) or open kan (2): state s is s0 + offset.
bool call_state(int k, int32_t s)
{
    const int32_t o = 26 * k;
    const skill_exchange& x = call_exchange[k];
    if (skill_exchange_step(x, s))
        return true;
    const int32_t r = s - o;
    switch (r) {
    case 271:
        phase_mark(call_phase[k]);
        slot_req_reset();
        go(272 + o);
        break;
    case 273:
        slot_req_reset();
        if (!two_seats() && ron_first_find()) {
            // another listed seat wins on the same discard
            act_seat_keep();
            go(352);
            break;
        }
        naki_waza_use(ser_seat_at(game().sys.naki_no));
        if (two_seats() && call_blocks[k](ser_seat_at(game().sys.naki_no))) {
            resets();
            go(274 + o);
            break;
        }
        go(286 + o);
        if (skill_avail(ser_seat_at(game().sys.naki_no), 14)) {
            waza_ev_cpu_set();
            go(276 + o);
            mng_waza(276 + o);
        }
        break;
    case 275: go(290 + o); break;
    case 286:
        resets();
        user_ref_team(ser_team_at(game().sys.naki_no));
        naki_ask_next(286 + o);
        guard_clear_two_seats();
        go(292 + o);
        break;
    case 290: go(291 + o); break;
    case 291: go(269); break;
    case 292: go(293 + o); break;
    case 294:
        go(295 + o);
        if (naki_apply_ser() == 0)
            go(269);
        slot_req_reset();
        break;
    case 296:  // the open kan's 348 is a draw; its end is 349
        slot_req_reset();
        if (!jump_taken())
            go(144);
        break;
    default:
        if (k == 2 && s == 349) {
            slot_req_reset();
            if (!jump_taken())
                go(144);
            break;
        }
        return false;
    }
    return true;
}

}  // namespace

bool hand_call_state(int32_t s)
{
    if (skill_exchange_step(ankan_exchange, s) || skill_exchange_step(kakan_exchange, s) ||
        skill_exchange_step(ron_exchange, s))
        return true;
    if (s >= 271 && s <= 296)
        return call_state(0, s);
    if (s >= 297 && s <= 322)
        return call_state(1, s);
    if (s >= 323 && s <= 349 && s != 347 && s != 348)
        return call_state(2, s);
    switch (s) {
    // closed kan
    case 192:
        phase_mark(11);
        slot_req_reset();
        go(193);
        break;
    case 195: skill_exchange_check(ankan_exchange, ser_seat_at(game().sys.turn)); break;
    case 206: kan_stands(206, 212); break;
    case 210: go(211); break;
    case 211: go(144); break;
    case 212: go(213); break;
    case 213:
        slot_req_reset();
        kan_tumo_ser();
        go(220);
        break;
    case 221: go(144); break;
    // added kan and its robbing
    case 222: go(223); break;
    case 225: skill_exchange_check(kakan_exchange, ser_seat_at(game().sys.turn)); break;
    case 236: kan_stands(236, 242); break;
    case 240: go(241); break;
    case 241: go(144); break;
    case 242: go(243); break;
    case 243:
        slot_req_reset();
        phase_mark(13);
        go(tyankan_list_ser() == 0 ? 248 : 244);
        break;
    case 244: naki_ask_next(245); go(245); break;
    case 246:
    case 247:
        if (!jump_taken())
            ask_next_or(naki_cur_next(), 244, 248);
        break;
    case 248: kan_tumo_ser(); go(253); break;
    case 249: slot_req_reset(); go(250); break;
    case 251: slot_req_reset(); go(252); break;
    case 252:
        go(398);
        agari_chankan_ser();
        prev_seat_ask(398);
        break;
    case 254: go(144); break;
    // calls on the discard
    case 258:
        if (jump_taken())
            break;
        phase_mark(7);
        go(270);
        if (naki_list_ser() > 0) {
            go(266);
            if (!two_seats() && ron_list_cnt() > 0)
                go(259);
        }
        slot_req_reset();
        break;
    case 259: ron_ask_next(); go(260); break;
    case 262:
    case 263:
    case 264:
        if (jump_taken() || second_draw_back())
            break;
        ask_next_or(ron_cur_next(s == 262), 259, 265);
        break;
    case 265:
        go(266);
        if (naki_done()) {
            slot_req_reset();
            go(270);
        }
        break;
    case 266: naki_ask_next(267); go(267); break;
    case 268:
    case 269:
        if (jump_taken() || second_draw_back())
            break;
        ask_next_or(naki_cur_next(), 266, 270);
        break;
    case 270:
        go(122);
        turn_next();
        if (yama_left_ser() < 1)
            go(408);
        break;
    // ron
    case 352:
        phase_mark(14);
        slot_req_reset();
        go(353);
        break;
    case 354: {
        slot_req_reset();
        if (two_seats() && naki_block_ron(ser_seat_at(game().sys.agari_no))) {
            resets();
            go(355);
            break;
        }
        go(367);
        if (skill_avail(ser_seat_at(game().sys.agari_no), 13)) {
            waza_ev_cpu_set();
            go(357);
            mng_waza(357);
        }
        break;
    }
    case 356: go(371); break;
    case 367:
        resets();
        user_ref_team(ser_team_at(game().sys.agari_no));
        prev_seat_ask(367);
        guard_clear_two_seats();
        go(375);
        break;
    case 371: go(374); break;
    case 373:
        slot_req_reset();
        go(398);
        agari_ron_ser();
        prev_seat_ask(398);
        jump_taken();
        break;
    case 374: go(269); break;
    case 375: go(372); break;
    default: return false;
    }
    return true;
}
