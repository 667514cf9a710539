// The referee step (see ser_main.h): the reset request, the state's action,
// the act and draw waits with their tables, the handshake states, the slot
// upkeep and the two queues.
#include "match/ser_main.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "match/mj_pkt.h"
#include "match/mjgamepkt.h"
#include "match/ser_lookup.h"
#include "match/ser_mng.h"
#include "match/ser_pkt.h"
#include "match/ten_ledger.h"
#include "platform/log.h"
#include "skills/kouka_type.h"

namespace {

struct act_row {
    int32_t s, dflt;
};
// Act states and the successor taken when every awaited answer is the state.
// 35 and 37 only raise the request; their states move on their own counts.
constexpr act_row act_table[] = {
    {35, 37},   {37, 38},   {59, 60},   {72, 73},   {79, 80},   {95, 96},   {104, 105},
    {111, 112}, {120, 121}, {123, 124}, {129, 130}, {134, 135}, {145, 156}, {151, 152},
    {170, 180}, {174, 175}, {196, 206}, {200, 201}, {226, 236}, {230, 231}, {245, 246},
    {260, 264}, {267, 269}, {276, 286}, {280, 281}, {302, 312}, {306, 307}, {328, 338},
    {332, 333}, {357, 367}, {361, 362}, {379, 389}, {383, 384},
};

constexpr int32_t jump_table[] = {
    48,  52,  61,  74,  81,  90,  97,  106, 113, 131, 146, 150, 153, 167, 171, 176, 192, 197, 202,
    222, 227, 232, 249, 271, 277, 282, 297, 303, 308, 323, 329, 334, 352, 358, 363, 376, 380, 385,
};
// Taken as jumps only from an awaited slot or the asked slot.
constexpr int32_t RON_PASS_A = 262;
constexpr int32_t RON_PASS_B = 263;

struct draw_row {
    int32_t s, next;
    bool keeps_pks;  // the successor's entry does not touch the teams' pks
};
constexpr bool D = true;
constexpr draw_row draw_table[] = {
    {26, 35},       {44, 46},       {49, 50, D},    {51, 52, D},    {55, 56, D},    {57, 58, D},
    {62, 63},       {67, 68},       {75, 76, D},    {77, 78, D},    {82, 83},       {91, 92, D},
    {93, 94, D},    {98, 99},       {107, 108, D},  {109, 110, D},  {114, 115},     {121, 144},
    {125, 126, D},  {127, 128, D},  {132, 133},     {136, 144},     {147, 148, D},  {149, 150, D},
    {154, 155},     {156, 255},     {158, 159},     {160, 161},     {163, 164},     {165, 166},
    {168, 169},     {172, 173, D},  {177, 179},     {183, 184, D},  {190, 191},     {193, 194, D},
    {194, 195, D},  {198, 199, D},  {203, 205},     {209, 210},     {220, 221, D},  {223, 224, D},
    {224, 225, D},  {228, 229, D},  {233, 235},     {239, 240},     {250, 251, D},  {253, 254, D},
    {272, 273, D},  {274, 275, D},  {278, 279, D},  {283, 285},     {289, 290, D},  {293, 294},
    {295, 296, D},  {298, 299, D},  {300, 301, D},  {304, 305, D},  {309, 311},     {315, 316, D},
    {319, 320},     {321, 322, D},  {324, 325, D},  {326, 327, D},  {330, 331, D},  {335, 337},
    {341, 342, D},  {345, 346},     {347, 348},     {348, 349, D},  {353, 354, D},  {355, 356, D},
    {359, 360, D},  {364, 366},     {370, 371, D},  {372, 373},     {377, 378, D},  {381, 382, D},
    {386, 388},     {392, 393},     {396, 397},     {400, 401, D},  {403, 404, D},  {406, 407, D},
    {409, 414},     {419, 420},     {421, 428},     {422, 428},
};

int team_count()
{
    int n = g_ser_game->team_cnt;
    return n < 0 ? 0 : n > TEAM_MAX ? TEAM_MAX : n;
}

// The awaited slots: the first registered slot alone while the all-slots
// flag is 0, else every registered slot.
int awaited_slots(ser_slot* out[TEAM_MAX])
{
    int n = 0;
    if (g_ser_game->all_slots == 0) {
        ser_slot* s = ser_reg_slot(0);
        if (s && s->in_use)
            out[n++] = s;
        return n;
    }
    for (int t = 0; t < TEAM_MAX; ++t) {
        ser_slot* s = ser_reg_slot(t);
        if (s && s->in_use)
            out[n++] = s;
    }
    return n;
}

// The client slot of the one team asked, when exactly one team has a pks
// other than 30.
ser_slot* asked_slot()
{
    const mjbtlteam* asked = nullptr;
    for (int t = 0; t < team_count(); ++t) {
        const mjbtlteam& team = g_ser_game->team[t];
        if (team.pks == PKS_NONE)
            continue;
        if (asked)
            return nullptr;
        asked = &team;
    }
    return asked ? ser_slot_find(asked->slot_id) : nullptr;
}

bool ron_pass(int32_t a) { return a == RON_PASS_A || a == RON_PASS_B; }

void registered_drop(ser_slot* s, std::initializer_list<uint32_t> cmds)
{
    for (uint32_t c : cmds)
        tpkt_drop_all_cmd(&s->ident, c);
}

void act_wait(int32_t s, int32_t dflt)
{
    ser_slot* awaited[TEAM_MAX];
    const int n = awaited_slots(awaited);
    int count = 0;
    int32_t jump = 0;
    bool asked_now = false;
    for (int i = 0; i < n; ++i) {
        ser_slot* slot = awaited[i];
        if (slot->req != SLOT_REQ_ACT) {
            slot->req = SLOT_REQ_ACT;
            slot->act_ans = 0;
            kari_mas_act_set(s);
            asked_now = true;
        } else if (slot->act_ans == s) {
            ++count;
        } else if (ser_jump_answer(slot->act_ans) || ron_pass(slot->act_ans)) {
            jump = slot->act_ans;
        }
    }
    // One sync serves every slot asked in this step: the requests change
    // only the slots, not what the sync copies.
    if (asked_now)
        ser_to_chr_sync();
    if (count == 0) {
        if (ser_slot* asked = asked_slot()) {
            // 262 and 263 are taken from the asked slot too: a computer seat
            // passing the ron stage answers in its own slot.
            if (asked->act_ans == s)
                ++count;
            else if (ser_jump_answer(asked->act_ans) || ron_pass(asked->act_ans))
                jump = asked->act_ans;
        }
    }
    if (jump) {
        g_ser_game->mst = ser_jump_enter(jump);
        return;
    }
    if (count == n && dflt != MST_DEAL_WAIT && dflt != MST_DEAL_GO)
        g_ser_game->mst = ser_default_enter(s, dflt);
}

void draw_wait(int32_t s, int32_t next, bool keeps_pks)
{
    ser_slot* awaited[TEAM_MAX];
    const int n = awaited_slots(awaited);
    int count = 0;
    bool asked_now = false;
    for (int i = 0; i < n; ++i) {
        ser_slot* slot = awaited[i];
        if (slot->req != SLOT_REQ_DRAW) {
            slot->req = SLOT_REQ_DRAW;
            slot->draw_ack = 0;
            kari_mas_draw_set(s);
            asked_now = true;
        } else if (slot->draw_ack == s) {
            ++count;
        }
    }
    if (asked_now && s != MST_ROUND_SHOW)
        ser_to_chr_sync();
    if (count == 0)
        if (ser_slot* asked = asked_slot(); asked && asked->draw_ack == s)
            ++count;
    if (count != n)
        return;

    // Successors whose entry must raise fresh requests: the next state is
    // presented or asked again, not taken as already requested.
    switch (next) {
    case 194:
        slot_req_reset();
        slot_ans_reset();
        break;
    case 221: case 224: case 254: case 296: case 322: case 348: case 349:
        slot_req_reset();
        break;
    default:
        break;
    }
    ser_draw_done_pre(next);
    g_ser_game->mst = next;
    if (next == MST_DEAL_SELECT) {
        ser_pks_all(MST_DEAL_SELECT);
        for (int t = 0; t < TEAM_MAX; ++t)
            if (ser_slot* slot = ser_reg_slot(t)) {
                registered_drop(slot, {CMD_36, CMD_37, 38, CMD_35, CMD_DRAW_REQ, CMD_DRAW_ACK, 2, CMD_CCHK});
                slot->req = SLOT_REQ_NONE;
            }
        for (int i = 0; i < n; ++i)
            ser_state_send(awaited[i], CMD_SNAP, 1);
        return;
    }
    if (next == MST_HAND_PREP) {
        ser_pks_all(MST_HAND_PREP);
        for (int t = 0; t < TEAM_MAX; ++t)
            if (ser_slot* slot = ser_reg_slot(t)) {
                slot->req = SLOT_REQ_NONE;
                registered_drop(slot, {CMD_DRAW_REQ, CMD_DRAW_ACK, 2, CMD_CCHK});
                slot->phase = 2;
                slot->phase_ack = 0;
            }
        return;
    }
    if (!keeps_pks)
        ser_pks_all(next);
    for (int t = 0; t < TEAM_MAX; ++t)
        if (ser_slot* slot = ser_reg_slot(t)) {
            registered_drop(slot, {CMD_DRAW_REQ, CMD_DRAW_ACK, 2, CMD_CCHK});
            slot->phase = 2;
            slot->phase_ack = 0;
        }
}

int registered_at(int32_t phase)
{
    int n = 0;
    for (int t = 0; t < TEAM_MAX; ++t)
        if (ser_slot* s = ser_reg_slot(t); s && s->phase == phase && s->phase_ack == phase)
            ++n;
    return n;
}

// State 10: the registered slots are driven through phases 13 and 15.
void handshake10()
{
    ser_game* g = g_ser_game;
    g->skill_phase = 0;
    if (g->team_cnt > g->reg_cnt)
        return;
    if (registered_at(13) == g->team_cnt) {
        for (int t = 0; t < TEAM_MAX; ++t)
            if (ser_slot* s = ser_reg_slot(t); s && s->phase == 13 && s->phase_ack == 13) {
                tpkt_drop_all_cmd(&s->ident, CMD_PHASE13);
                s->phase = 15;
                s->phase_ack = 0;
            }
    }
    if (registered_at(15) == g_ser_mng->seats_expected)
        g->mst = MST_SEATED;
}

// State 15: once every seat holds the full state, the match runs.
void handshake15()
{
    if (registered_at(25) != g_ser_mng->seats_expected)
        return;
    for (int t = 0; t < TEAM_MAX; ++t)
        if (ser_slot* s = ser_reg_slot(t))
            s->phase = 33;
    g_ser_game->mst = MST_HAND_START;
}

// The counter that rolled the hand back is sealed for the hand played again
// (the restored record would offer it once more).
void rollback_spent()
{
    ser_mng* m = g_ser_mng;
    const uint32_t team_id = m->rollback_team;
    const int32_t id = m->rollback_waza;
    m->rollback_team = 0;
    m->rollback_waza = 0;
    if (id <= 0 || id >= TEAM_WAZA_IDS)
        return;
    for (int t = 0; t < m->game->team_cnt && t < TEAM_MAX; ++t)
        if (m->game->team[t].team_id == team_id)
            m->game->team[t].waza_seal[id] = TEAM_CNT_HAND_CLEAR;
}

// State 26 first of all: the jump state is cleared, a pending rollback is
// applied, and the record is copied as the hand's rollback point.
void hand_start_snapshot()
{
    ser_mng* m = g_ser_mng;
    m->game->mst_jump = 0;
    if (m->rollback_req) {
        ser_rollback();
        m->rollback_req = 0;
        rollback_spent();
    }
    ser_rollback_take();
    ten_ledger_hand_mark();
}

void team_pks_only(const int32_t* team_id, int32_t state)
{
    for (int t = 0; t < team_count(); ++t)
        g_ser_game->team[t].pks = PKS_NONE;
    if (!team_id)
        return;
    for (int t = 0; t < team_count(); ++t)
        if (static_cast<int32_t>(g_ser_game->team[t].team_id) == *team_id) {
            g_ser_game->team[t].pks = state;
            return;
        }
}

}  // namespace

namespace {

// Every step asks both tables about its state: the rows by state number
// (row + 1, 0 for none), built once from the tables above.
constexpr int32_t STATE_INDEX_MAX = 512;
template <typename Row, size_t N>
constexpr std::array<uint8_t, STATE_INDEX_MAX> rows_by_state(const Row (&rows)[N])
{
    static_assert(N < 255);
    std::array<uint8_t, STATE_INDEX_MAX> at{};
    for (size_t i = N; i-- > 0;)  // the first row of a state wins, as a search would find it
        at[static_cast<size_t>(rows[i].s)] = static_cast<uint8_t>(i + 1);
    return at;
}
template <typename Row, size_t N>
constexpr bool states_fit(const Row (&rows)[N])
{
    for (const Row& r : rows)
        if (r.s < 0 || r.s >= STATE_INDEX_MAX)
            return false;
    return true;
}
static_assert(states_fit(act_table) && states_fit(draw_table), "a state beyond the index");
constexpr auto act_at = rows_by_state(act_table);
constexpr auto draw_at = rows_by_state(draw_table);

template <typename Row, size_t N>
const Row* row_of(const Row (&rows)[N], const std::array<uint8_t, STATE_INDEX_MAX>& at, int32_t s)
{
    if (s < 0 || s >= STATE_INDEX_MAX || at[static_cast<size_t>(s)] == 0)
        return nullptr;
    return &rows[at[static_cast<size_t>(s)] - 1];
}

}  // namespace

bool ser_act_state(int32_t s, int32_t* dflt)
{
    const act_row* r = row_of(act_table, act_at, s);
    if (r && dflt)
        *dflt = r->dflt;
    return r != nullptr;
}

bool ser_draw_state(int32_t s, int32_t* next, bool* keeps_pks)
{
    const draw_row* r = row_of(draw_table, draw_at, s);
    if (!r)
        return false;
    if (next)
        *next = r->next;
    if (keeps_pks)
        *keeps_pks = r->keeps_pks;
    return true;
}

bool ser_jump_answer(int32_t answer)
{
    return std::find(std::begin(jump_table), std::end(jump_table), answer) != std::end(jump_table);
}

void single(int32_t state)
{
    ser_game* g = g_ser_game;
    if (!g)
        return;
    for (int t = 0; t < team_count(); ++t)
        g->team[t].pks = PKS_NONE;
    const ru3_sys& sys = g->sys;
    const seat_rec& seat = sys.seat[sys.seki_map[sys.turn & 3] & 3];
    if (mjbtlteam* team = ser_team_by_slot_id(static_cast<uint32_t>(seat.slot_id)))
        team->pks = state;
}

void mng_waza(int32_t state)
{
    if (g_ser_game)
        team_pks_only(&g_ser_game->sys.waza_ev.a[1], state);
}

void mng_rev_waza(int32_t state)
{
    if (g_ser_game)
        team_pks_only(&g_ser_game->sys.waza_ev.b[1], state);
}

void ser_main()
{
    ser_mng* m = g_ser_mng;
    if (!m)
        return;
    ser_game* g = m->game;
    if (g->reset_req == SER_RESET_REQ) {
        g->reset_req = 0;
        for (ser_slot& s : m->slot) {
            if (!s.in_use || tpkt2_pending(&s.ident, CMD_PHASE10))
                continue;
            tpkt_drop_all_cmd(&s.ident, static_cast<uint32_t>(s.phase));
            s.phase = 10;
            s.phase_ack = 0;
        }
    }

    const int32_t s = g->mst;
    if (s > MST_HANDSHAKE)  // every team that joins has registered
        ser_team_settle();
    switch (s) {
    case MST_HANDSHAKE:
        handshake10();
        break;
    case MST_SEATED:
        handshake15();
        break;
    case MST_HAND_START:
        hand_start_snapshot();
        ser_state_action(s);
        break;
    default:
        ser_state_action(s);
        break;
    }

    int32_t next = 0;
    bool keeps = false;
    if (ser_act_state(s, &next))
        act_wait(s, next);
    else if (ser_draw_state(s, &next, &keeps))
        draw_wait(s, next, keeps);

    for (ser_slot& slot : m->slot)
        if (slot.in_use)
            ser_slot_upkeep(&slot, s);
    ser_pkt_in();
    tpkt2_send();
}
