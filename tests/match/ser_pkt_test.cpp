#include "match/ser_pkt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "match/pkt_block.h"
#include "match_fixture.h"

namespace {

// The full state queued with this sequence number, as its holder has it.
const uint8_t* queued_full_state(uint32_t seq)
{
    const uint8_t* pkt = nullptr;
    for (int i = 0; i < g_ser_mng->out_top; ++i) {
        const tpkt_hold& h = g_ser_mng->out_hold[i];
        if (h.used && h.pkt && h.size == sizeof(pkt_full) && reinterpret_cast<const pkt_head*>(h.pkt)->id.ser_seq == seq)
            pkt = h.pkt;
    }
    return pkt;
}

// The luck words the table's set-up resets in a seat's own team copy.
constexpr size_t LUCK_LO = 59970 * 4, LUCK_HI = 60006 * 4;

// A full state sent after the referee's team records moved on (bytes past
// the members' start changed, the luck words aside, and request words
// 300 + team), with the block the queue takes for it holding other bytes:
// the packet as queued.
const uint8_t* full_state_over_stale_block(ser_slot* slot, uint32_t cmd, uint32_t arg)
{
    void* old = pkt_block_alloc(sizeof(pkt_full), "tpkt2");
    std::memset(old, 0xA5, sizeof(pkt_full));
    pkt_block_free(old, sizeof(pkt_full), "tpkt2");
    for (int t = 0; t < g_ser_game->team_cnt; ++t) {
        auto* bytes = reinterpret_cast<uint8_t*>(&g_ser_game->team[t]);
        for (size_t at = offsetof(mjbtlteam, member) + 13u * t; at < sizeof(mjbtlteam); at += 4099)
            if (at < LUCK_LO || at >= LUCK_HI)
                bytes[at] = static_cast<uint8_t>(bytes[at] + 1 + t);
        g_ser_game->team[t].pks = 300 + t;
    }
    const uint32_t seq = g_ser_mng->next_seq;
    ser_state_send(slot, cmd, arg);
    return queued_full_state(seq);
}

// `body(share, layout)` on a match connected in either layout, the seats on
// either kind of team record; sharing is back on after.
template <class Body>
void each_record_kind_and_layout(Body body)
{
    for (bool share : {false, true})
        for (int layout : {1, 2}) {
            SCOPED_TRACE(testing::Message() << (share ? "shared records" : "own copies") << ", layout " << layout);
            mjgamechr_team_share(share);
            match_connect(layout);
            body(share, layout);
            match_release();
        }
    mjgamechr_team_share(true);
}

std::vector<uint8_t> inbound(const pkt_ident& id, uint32_t cmd, uint32_t size, uint8_t kind = PKT_KIND_DATA)
{
    std::vector<uint8_t> p(size);
    auto* h = reinterpret_cast<pkt_head*>(p.data());
    h->id = id;
    h->id.version = PKT_VERSION;
    h->id.kind = kind;
    h->cmd = cmd;
    return p;
}

int queued(const tpkt_hold* holders, uint32_t cmd)
{
    int n = 0;
    for (int i = 0; i < SER_QUEUE_MAX; ++i)
        if (holders[i].used && holders[i].pkt && reinterpret_cast<const pkt_head*>(holders[i].pkt)->cmd == cmd)
            ++n;
    return n;
}

using SerPkt = ConnectedMatch;

TEST_F(SerPkt, EveryPacketBuiltTakesTheNextSequenceAcknowledgementsIncluded)
{
    match_connect(1);
    ser_slot* slot = ser_reg_slot(0);
    const uint32_t seq = g_ser_mng->next_seq;
    ser_cmd_send(slot, CMD_PHASE13, 0);
    auto pkt = inbound(slot->ident, CMD_DRAW_ACK, 72);
    ASSERT_TRUE(tpkt_add(pkt.data(), 72));
    ser_pkt_in();  // command 29 is acknowledged
    ser_state_send(slot, CMD_SNAP, 1);
    EXPECT_EQ(g_ser_mng->next_seq, seq + 3);
}

// The set-up's full state of a two-team match: zero where teams three and
// four would be; the teams whole for seats that keep copies of their own,
// their slot ids and request words for seats on the referee's records (the
// rest of those is never read, see the next test).
TEST_F(SerPkt, TwoTeamFullStateIsZeroWhereTeamsThreeAndFourWouldBe)
{
    for (bool share : {false, true}) {
        SCOPED_TRACE(share ? "shared records" : "own copies");
        mjgamechr_team_share(share);
        match_connect(1);
        g_ser_game->team[1].pks = 77;
        const uint32_t seq = g_ser_mng->next_seq;
        ser_state_send(ser_reg_slot(0), CMD_FULL, 0);
        // the packet as queued for the seat
        const auto* p = reinterpret_cast<const pkt_full*>(queued_full_state(seq));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->head.cmd, CMD_FULL);
        EXPECT_EQ(p->all_ones, 0xFFFFFFFFu);
        EXPECT_EQ(p->team_cnt, 2u);
        EXPECT_EQ(p->layout, 1u);
        EXPECT_EQ(std::memcmp(&p->sys, &g_ser_game->sys, sizeof p->sys), 0);
        if (!share) {
            EXPECT_EQ(std::memcmp(&p->team[1], &g_ser_game->team[1], sizeof(mjbtlteam)), 0);
        }
        EXPECT_EQ(p->team[1].slot_id, g_ser_game->team[1].slot_id);
        EXPECT_EQ(p->team[1].pks, 77);
        EXPECT_EQ(p->ident[1].slot_id, ser_reg_slot(1)->slot_id);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(p);
        auto zero = [&](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i)
                if (bytes[i])
                    return false;
            return true;
        };
        EXPECT_TRUE(zero(offsetof(pkt_full, team) + 2 * sizeof(mjbtlteam), offsetof(pkt_full, ident)));
        EXPECT_TRUE(zero(offsetof(pkt_full, ident) + 2 * sizeof(pkt_ident), sizeof(pkt_full)));
        match_release();
    }
    mjgamechr_team_share(true);
}

// The hand-start snapshot read by the seats that exist, on either kind of
// team record, after the referee's records moved on and with the queue's
// block holding other bytes: every seat ends with the referee's teams and
// request words.
TEST_F(SerPkt, ASnapshotBringsEverySeatTheRefereesTeamsWhateverItsBlockHeld)
{
    each_record_kind_and_layout([](bool share, int layout) {
        ASSERT_GT(g_mjgamechr_cnt, 1);
        const int teams = g_ser_game->team_cnt;
        const uint8_t* pkt = full_state_over_stale_block(ser_reg_slot(layout == 1 ? 1 : 3), CMD_SNAP, 1);
        ASSERT_NE(pkt, nullptr);
        mj_chr_snap_set(pkt, sizeof(pkt_full));
        int seen = 0;
        for (int a = 0; a < g_mjgamechr_cnt; ++a) {
            const mjgamechr* chr = g_mjgamechr[a];
            for (int t = 0; t < teams; ++t) {
                if (ser_reg_slot(t)->slot_id != chr->ident.slot_id)
                    continue;
                ++seen;
                EXPECT_EQ(mjgamechr_team_is_referees(chr), share) << t;
                EXPECT_EQ(std::memcmp(chr->team, &g_ser_game->team[t], sizeof(mjbtlteam)), 0) << t;
                EXPECT_EQ(chr->pks_view, 300 + t) << t;
            }
        }
        EXPECT_EQ(seen, teams);
    });
}

// The set-up's full state read by a seat with no actors yet, built in a
// block holding other bytes, after the referee's records moved on: the
// actors it makes hold the referee's teams (their own copies, but for the
// luck words the table's set-up resets in a copy) and request words.
TEST_F(SerPkt, ASetUpFullStateMakesActorsWithTheRefereesTeamsWhateverItsBlockHeld)
{
    each_record_kind_and_layout([](bool share, int) {
        mjgamechr_free_all();
        const int teams = g_ser_game->team_cnt;
        const uint8_t* pkt = full_state_over_stale_block(ser_reg_slot(0), CMD_FULL, 0);
        ASSERT_NE(pkt, nullptr);
        mj_chr_state_set(pkt, sizeof(pkt_full));
        ASSERT_EQ(g_mjgamechr_cnt, teams);
        for (int t = 0; t < teams; ++t) {
            const mjgamechr* chr = g_mjgamechr[t];
            ASSERT_EQ(chr->ident.slot_id, ser_reg_slot(t)->slot_id) << t;
            EXPECT_EQ(mjgamechr_team_is_referees(chr), share) << t;
            EXPECT_EQ(chr->pks_view, 300 + t) << t;
            const auto* got = reinterpret_cast<const uint8_t*>(chr->team);
            const auto* want = reinterpret_cast<const uint8_t*>(&g_ser_game->team[t]);
            EXPECT_EQ(std::memcmp(got, want, LUCK_LO), 0) << t;
            EXPECT_EQ(std::memcmp(got + LUCK_HI, want + LUCK_HI, sizeof(mjbtlteam) - LUCK_HI), 0) << t;
        }
    });
}

TEST_F(SerPkt, AnUnacknowledgedPacketIsDeliveredEvery61Steps)
{
    match_connect(1);
    tpkt2_drop_cmd(nullptr, CMD_CCHK);
    mj_pkt* ch = g_mjgamepkt[1]->ch;
    ser_cmd_send(ser_reg_slot(1), CMD_PHASE13, 0);
    std::vector<int> delivered;
    for (int step = 0; step < 130; ++step) {
        tpkt2_send();
        mj_pkt_slot& r = ch->recv[PKT_CHAN_SER_DATA];
        if (r.in_use) {
            delivered.push_back(step);
            mj_pkt_recv_free(ch, PKT_CHAN_SER_DATA);  // taken, never acknowledged
        }
    }
    EXPECT_EQ(delivered, (std::vector<int>{0, 61, 122}));
}

TEST_F(SerPkt, APacketForAMissingEndpointIsFinishedNotResentForever)
{
    match_connect(1);
    ser_slot* slot = ser_reg_slot(0);
    pkt_ident nowhere = slot->ident;
    nowhere.addr[3] = 9;  // no seat 8
    auto p = inbound(nowhere, CMD_PHASE13, PKT_SHORT_SIZE);
    ASSERT_TRUE(tpkt2_add(p.data(), PKT_SHORT_SIZE));
    EXPECT_EQ(queued(g_ser_mng->out_hold, CMD_PHASE13), 1);
    tpkt2_send();
    EXPECT_EQ(queued(g_ser_mng->out_hold, CMD_PHASE13), 0);
}

TEST_F(SerPkt, AcknowledgementOfTeamAcceptedLeavesPhase13)
{
    match_connect(1);
    ser_slot* slot = ser_reg_slot(1);
    ser_pkt_head(&slot->ident, g_ser_mng->out_buf, PKT_TEAM_OK_SIZE, CMD_TEAM_OK);
    ASSERT_TRUE(tpkt2_add(g_ser_mng->out_buf, PKT_TEAM_OK_SIZE));
    auto ack = inbound(slot->ident, CMD_TEAM_OK, PKT_SHORT_SIZE, PKT_KIND_EP_ACK);
    ASSERT_TRUE(tpkt_add(ack.data(), PKT_SHORT_SIZE));
    ser_pkt_in();
    EXPECT_EQ(slot->phase, 13);
    EXPECT_EQ(slot->phase_ack, 0);
    EXPECT_EQ(queued(g_ser_mng->out_hold, CMD_TEAM_OK), 0);
    EXPECT_EQ(g_ser_mng->in_cnt, 0);
}

TEST_F(SerPkt, MalformedPacketsChangeNothing)
{
    match_connect(1);
    ser_slot* slot = ser_reg_slot(0);
    const pkt_ident id = slot->ident;
    tpkt2_drop_cmd(nullptr, CMD_CCHK);

    struct bad {
        const char* what;
        uint32_t cmd, size;
        uint32_t word_off, word;  // a payload word to set, off 0 for none
    } const cases[] = {
        {"shorter than a header", CMD_DRAW_ACK, 40, 0, 0},
        {"draw acknowledgement without its state", CMD_DRAW_ACK, 68, 0, 0},
        {"act answer without the table image", CMD_ACT_ANS, 72, 68, 145},
        {"team registration cut short", CMD_TEAM, PKT_TEAM_SIZE - 1, 0, 0},
        {"team number 4", CMD_TEAM, PKT_TEAM_SIZE, PKT_TEAM_NO_OFF, 4},
        {"team number -2", CMD_TEAM, PKT_TEAM_SIZE, PKT_TEAM_NO_OFF, static_cast<uint32_t>(-2)},
        {"table update cut short", CMD_TABLE, PKT_TABLE_SIZE - 4, 0, 0},
        {"team update cut short", CMD_TEAM_UPD, 68 + 1000, 0, 0},
        {"join cut short", CMD_JOIN, 80, 0, 0},
    };
    const ser_game before = *g_ser_game;
    ser_slot slots_before[SER_SLOT_MAX];
    std::memcpy(slots_before, g_ser_mng->slot, sizeof slots_before);
    const int32_t joined = g_ser_mng->joined;
    const int32_t out = g_ser_mng->out_cnt;
    for (const bad& c : cases) {
        std::vector<uint8_t> p(c.size);
        const uint32_t head = c.size < sizeof(pkt_head) ? c.size : sizeof(pkt_head);
        pkt_head h{};
        h.id = id;
        h.id.version = PKT_VERSION;
        h.cmd = c.cmd;
        std::memcpy(p.data(), &h, head);
        if (c.word_off && c.word_off + 4 <= c.size)
            store_u32le(p.data() + c.word_off, c.word);
        ASSERT_TRUE(tpkt_add(p.data(), c.size)) << c.what;
        ser_pkt_in();
        EXPECT_EQ(std::memcmp(&before, g_ser_game, sizeof before), 0) << c.what;
        EXPECT_EQ(std::memcmp(slots_before, g_ser_mng->slot, sizeof slots_before), 0) << c.what;
        EXPECT_EQ(g_ser_mng->joined, joined) << c.what;
        EXPECT_EQ(g_ser_mng->in_cnt, 0) << c.what;
        EXPECT_EQ(g_ser_mng->out_cnt, out) << c.what;
    }
}

TEST_F(SerPkt, CommandsNoSeatSendsAreHandledAsProtocol)
{
    match_connect(1);
    ser_slot* slot = ser_reg_slot(1);
    const pkt_ident id = slot->ident;
    tpkt2_drop_cmd(nullptr, CMD_CCHK);

    auto p29 = inbound(id, CMD_DRAW_ACK, 72);
    store_u32le(p29.data() + 68, 156);
    ASSERT_TRUE(tpkt_add(p29.data(), 72));
    ser_pkt_in();
    EXPECT_EQ(slot->draw_ack, 156);
    EXPECT_EQ(queued(g_ser_mng->out_hold, CMD_DRAW_ACK), 1);  // the acknowledgement

    // an act answer carries the seat's table state and team copies
    std::vector<uint8_t> p32(5672 + 2 * sizeof(mjbtlteam));
    auto* h = reinterpret_cast<pkt_head*>(p32.data());
    h->id = id;
    h->id.version = PKT_VERSION;
    h->cmd = CMD_ACT_ANS;
    store_u32le(p32.data() + 68, 146);
    ru3_sys table = g_ser_game->sys;
    table.honba = 6;
    std::memcpy(p32.data() + 72, &table, sizeof table);
    mjbtlteam team = g_ser_game->team[1];
    team.points = 999;
    std::memcpy(p32.data() + 5672 + sizeof(mjbtlteam), &team, sizeof team);
    ASSERT_TRUE(tpkt_add(p32.data(), static_cast<uint32_t>(p32.size())));
    ser_pkt_in();
    EXPECT_EQ(slot->act_ans, 146);
    EXPECT_EQ(g_ser_game->sys.honba, 6);
    EXPECT_EQ(g_ser_game->team[1].points, 999);

    auto p38 = inbound(id, CMD_TEAM_UPD, PKT_TEAM_UPD_SIZE);
    team.points = 777;
    std::memcpy(p38.data() + 68, &team, sizeof team);
    ASSERT_TRUE(tpkt_add(p38.data(), PKT_TEAM_UPD_SIZE));
    ser_pkt_in();
    EXPECT_EQ(g_ser_game->team[1].points, 777);

    auto p17 = inbound(id, CMD_TABLE, PKT_TABLE_SIZE);
    table.honba = 9;
    std::memcpy(p17.data() + 68, &table, sizeof table);
    ASSERT_TRUE(tpkt_add(p17.data(), PKT_TABLE_SIZE));
    ser_pkt_in();
    EXPECT_EQ(g_ser_game->sys.honba, 9);
    EXPECT_EQ(ser_reg_slot(0)->phase, 25);
    EXPECT_EQ(slot->phase, 25);

    auto p16 = inbound(id, CMD_FULL_REQ, 68);
    ASSERT_TRUE(tpkt_add(p16.data(), 68));
    ser_pkt_in();
    EXPECT_EQ(queued(g_ser_mng->out_hold, CMD_FULL_REQ), 1);

    auto p4 = inbound(id, CMD_RESET, 68);
    ASSERT_TRUE(tpkt_add(p4.data(), 68));
    ser_pkt_in();
    EXPECT_EQ(g_ser_mng->status, 4);
    EXPECT_EQ(g_ser_mng->seats_expected, 0);
    EXPECT_EQ(g_ser_mng->joined, 0);
    EXPECT_EQ(g_ser_mng->in_cnt, 0);
}

TEST_F(SerPkt, RegistrationCountsEachSlotAndNumberOnce)
{
    ser_mng_init();
    ser_game_reset(2, 4);
    ser_mng* m = g_ser_mng;
    for (int i : {0, 1}) {
        m->slot[i].in_use = 1;
        m->joined = i + 1;
    }
    auto team = std::make_unique<mjbtlteam>();
    team->member_count = 1;
    team->active_count = 1;
    ser_team_join(&m->slot[0], 0, team.get());
    ser_team_join(&m->slot[0], 0, team.get());  // the same number again: no second count
    EXPECT_EQ(g_ser_game->reg_cnt, 1);
    ser_team_join(&m->slot[0], -1, team.get());  // already registered: nothing
    EXPECT_EQ(g_ser_game->reg_cnt, 1);
    ser_team_join(&m->slot[1], -1, team.get());  // the next free number
    EXPECT_EQ(g_ser_game->reg_cnt, 2);
    EXPECT_EQ(ser_reg_slot(1), &m->slot[1]);
    EXPECT_EQ(g_ser_game->team[1].team_no, 1);
    EXPECT_EQ(g_ser_game->team[1].team_id, m->slot[1].slot_id + 3840);
    EXPECT_EQ(g_ser_game->team[0].team_id, m->slot[0].slot_id + 3840);

    // a reset for the next set-up forgets every registration
    ser_game_reset(1, 2);
    EXPECT_EQ(g_ser_game->mst, MST_HANDSHAKE);
    EXPECT_EQ(g_ser_game->reg_cnt, 0);
    EXPECT_EQ(ser_reg_slot(0), nullptr);
    EXPECT_EQ(g_ser_game->team[0].team_id, 0u);
}

TEST_F(SerPkt, AJoinBeyondSixteenSlotsIsIgnored)
{
    match_connect(1);
    pkt_ident id{};
    id.addr[0] = 192;
    for (int i = 0; i < 16; ++i) {
        auto p = inbound(id, CMD_JOIN, PKT_JOIN_SIZE);
        ASSERT_TRUE(tpkt_add(p.data(), PKT_JOIN_SIZE));
        ser_pkt_in();
    }
    EXPECT_EQ(g_ser_mng->joined, 16);
    for (const ser_slot& s : g_ser_mng->slot)
        EXPECT_EQ(s.in_use, 1);
    const int replies = queued(g_ser_mng->out_hold, CMD_JOIN_REPLY);
    auto p = inbound(id, CMD_JOIN, PKT_JOIN_SIZE);
    ASSERT_TRUE(tpkt_add(p.data(), PKT_JOIN_SIZE));
    ser_pkt_in();
    EXPECT_EQ(g_ser_mng->joined, 16);
    EXPECT_EQ(queued(g_ser_mng->out_hold, CMD_JOIN_REPLY), replies);
    EXPECT_EQ(g_ser_mng->in_cnt, 0);
}

TEST_F(SerPkt, EndpointRefusesBadJoinRepliesAndTeamCounts)
{
    match_connect(1);
    mj_pkt* ch = g_mjgamepkt[0]->ch;
    const pkt_ident before = ch->ident;
    const int32_t index = ch->slot_index;
    std::vector<uint8_t> reply(PKT_JOIN_REPLY_SIZE);
    auto* h = reinterpret_cast<pkt_head*>(reply.data());
    h->id = ch->ident;
    h->id.version = PKT_VERSION;
    h->chan = PKT_CHAN_SER_DATA;
    h->cmd = CMD_JOIN_REPLY;
    store_u32le(reply.data() + 68, 999);
    store_u32le(reply.data() + 72, 16);
    ASSERT_EQ(mjgamepkt_recv(reply.data(), PKT_JOIN_REPLY_SIZE), MJGAMEPKT_TAKEN);
    mj_pkt_main(ch);
    EXPECT_EQ(ch->slot_index, index);
    EXPECT_EQ(std::memcmp(&before, &ch->ident, sizeof before), 0);
    EXPECT_FALSE(ch->recv[PKT_CHAN_SER_DATA].in_use);

    // a full state with five teams makes no actors
    mjgamechr_free_all();
    std::vector<uint8_t> full(sizeof(pkt_full));
    auto* p = reinterpret_cast<pkt_full*>(full.data());
    p->team_cnt = 5;
    mj_chr_state_set(full.data(), static_cast<uint32_t>(full.size()));
    EXPECT_EQ(g_mjgamechr_cnt, 0);
}

}  // namespace

// Acknowledgements of connection checks held outside the inbound queue
// leave it as queueing each on arrival does: the packets after them take
// the same places (gaps included) and are handled in the same order, and
// the checks they answer are dropped.
TEST_F(SerPkt, HeldCheckAcknowledgementsKeepTheQueuesOrder)
{
    enum op_kind { ACK, DRAW_ACK, DROP_CHECKS, TAKE };
    struct op {
        op_kind kind;
        int team;     // the slot's team
        int32_t arg;  // the draw acknowledgement's state
    };
    struct order_case {
        const char* what;
        bool holds;  // some acknowledgement arrives while the queue is empty
        std::vector<op> ops;
    };
    const order_case cases[] = {
        {"two held, then data", true, {{ACK, 0, 0}, {ACK, 1, 0}, {DRAW_ACK, 0, 44}, {TAKE, 0, 0}}},
        {"the first held one dropped: its gap is filled", true, {{ACK, 0, 0}, {ACK, 1, 0}, {DROP_CHECKS, 0, 0},
                                                           {DRAW_ACK, 1, 44}, {DRAW_ACK, 1, 46}, {TAKE, 0, 0}}},
        {"a drop that matches none", true, {{ACK, 0, 0}, {DROP_CHECKS, 1, 0}, {DRAW_ACK, 1, 44}, {TAKE, 0, 0}}},
        {"the same slot twice", true, {{ACK, 1, 0}, {ACK, 1, 0}, {ACK, 0, 0}, {TAKE, 0, 0}, {ACK, 0, 0}, {TAKE, 0, 0}}},
        {"data first, the acknowledgements queued", false, {{DRAW_ACK, 0, 46}, {ACK, 0, 0}, {ACK, 1, 0}, {TAKE, 0, 0}}},
    };
    struct seen {
        std::vector<int64_t> steps;  // after every operation: the queue and the slots
        int held = 0;                // the most acknowledgements held at once
    };
    auto play = [&](const order_case& c, bool hold) {
        match_connect(1);
        ser_in_hold_enable(hold);
        seen s;
        for (int t = 0; t < 2; ++t)
            ser_cchk_send(ser_reg_slot(t));
        for (const op& o : c.ops) {
            const ser_slot* slot = ser_reg_slot(o.team);
            switch (o.kind) {
            case ACK: {
                auto p = inbound(slot->ident, CMD_CCHK, PKT_SHORT_SIZE, PKT_KIND_EP_ACK);
                EXPECT_TRUE(tpkt_add(p.data(), PKT_SHORT_SIZE));
                break;
            }
            case DRAW_ACK: {
                auto p = inbound(slot->ident, CMD_DRAW_ACK, 72);
                store_i32le(p.data() + 68, o.arg);
                EXPECT_TRUE(tpkt_add(p.data(), 72));
                break;
            }
            case DROP_CHECKS: tpkt_drop_cmd(&slot->ident, CMD_CCHK); break;
            case TAKE: ser_pkt_in(); break;
            }
            s.held = std::max(s.held, g_ser_mng->in_quick_cnt);
            if (o.kind == ACK || o.kind == DROP_CHECKS)
                continue;  // the queue is looked at where nothing can be held: after data and after taking
            const ser_mng* m = g_ser_mng;
            s.steps.push_back(m->in_cnt);
            for (int i = 0; i < m->in_cnt; ++i) {
                const tpkt_hold* h = m->in_list[i];
                const pkt_head* ph = h ? reinterpret_cast<const pkt_head*>(h->pkt) : nullptr;
                s.steps.push_back(ph ? int64_t{ph->cmd} << 32 | ph->id.slot_id : -1);
            }
            for (int t = 0; t < 2; ++t) {
                s.steps.push_back(ser_reg_slot(t)->draw_ack);
                s.steps.push_back(tpkt2_pending(&ser_reg_slot(t)->ident, CMD_CCHK));
            }
        }
        ser_in_hold_enable(true);
        match_release();
        return s;
    };
    for (const order_case& c : cases) {
        SCOPED_TRACE(c.what);
        const seen queued = play(c, false);
        const seen held = play(c, true);
        EXPECT_EQ(held.steps, queued.steps);
        EXPECT_GT(queued.steps.size(), 4u);
        EXPECT_EQ(queued.held, 0);
        EXPECT_EQ(held.held > 0, c.holds);
    }
}
