/*
 * Drives one packet channel by hand and checks its bookkeeping: busy slots, acknowledgements,
 * resends, the peer phase, drops and the storage of packets by size. The fixture gives each test a
 * new endpoint for seat 0. A test puts a referee packet into a receive slot with deliver(), and
 * mj_pkt_main then handles it and sends what is pending. A slot holds one packet, so tests that
 * deliver twice run mj_pkt_main in between.
 */
#include "match/mj_pkt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/mem_tag.h"
#include "match/pkt_block.h"
#include "match_fixture.h"

namespace {

// A referee packet to the channel, put straight into its receive slot.
void deliver(mj_pkt* ch, uint32_t cmd, uint8_t kind, uint32_t arg, uint32_t size = PKT_SHORT_SIZE,
             uint32_t ep_seq = 0)
{
    std::vector<uint8_t> p(size);
    auto* h = reinterpret_cast<pkt_head*>(p.data());
    // The identity is copied first because it also contains version, kind and ep_seq, which the
    // next lines overwrite.
    h->id = ch->ident;
    h->id.version = PKT_VERSION;
    h->id.kind = kind;
    h->id.ep_seq = ep_seq;
    h->chan = kind == PKT_KIND_DATA ? PKT_CHAN_SER_DATA : PKT_CHAN_SER_ACK;
    h->cmd = cmd;
    h->arg = arg;
    // A failed ASSERT returns only from this helper; the calling test carries on.
    ASSERT_EQ(mjgamepkt_recv(p.data(), size), MJGAMEPKT_TAKEN);
}

struct Channel : ::testing::Test {
    void SetUp() override
    {
        ser_mng_init();
        ep = mjgamepkt_new(0, &g_mj_team[0]);
        ch = ep->ch;
    }
    void TearDown() override
    {
        mjgamepkt_free_all();
        ser_mng_free();
    }
    mjgamepkt* ep = nullptr;
    mj_pkt* ch = nullptr;
};

TEST_F(Channel, ABusySendSlotRefusesTheNextPacketOfItsNumber)
{
    mj_pkt_join_send(ch);
    ASSERT_TRUE(ch->send[0].in_use);
    const uint8_t* join = ch->send[0].pkt;
    mj_pkt_team_send(ch, &g_mj_team[0], 0);  // the registration also uses send slot 0
    EXPECT_EQ(ch->send[0].pkt, join);
    // The address alone proves little, as a short packet lies in the slot's own buffer and an
    // overwrite would leave the pointer the same. The command shows that the join is still there.
    EXPECT_EQ(reinterpret_cast<const pkt_head*>(ch->send[0].pkt)->cmd, CMD_JOIN);
}

TEST_F(Channel, ConnectionCheckClearsEveryPendingPacketAndIsAcknowledged)
{
    mj_pkt_join_send(ch);
    mj_pkt_main(ch);  // the join goes out and stays unacknowledged
    deliver(ch, CMD_CCHK, PKT_KIND_DATA, 0);
    mj_pkt_main(ch);
    EXPECT_EQ(ch->state, MJ_PKT_CONNECTED);
    EXPECT_FALSE(ch->send[0].in_use);
    ASSERT_TRUE(ch->send[3].in_use);
    const auto* ack = reinterpret_cast<const pkt_head*>(ch->send[3].pkt);
    EXPECT_EQ(ack->cmd, CMD_CCHK);
    EXPECT_EQ(ack->id.kind, PKT_KIND_EP_ACK);
    EXPECT_EQ(ack->trailer, 68u);
    EXPECT_EQ(ch->send[3].pkt[0], ch->send[3].pkt[68]);
}

TEST_F(Channel, ArgumentsAboveZeroMoveThePeerPhaseAcknowledgementsIncluded)
{
    deliver(ch, CMD_PHASE15, PKT_KIND_DATA, 15);
    mj_pkt_main(ch);
    EXPECT_EQ(ch->peer_phase, 15);
    // Argument 0 must leave the phase at 15; the acknowledgement after it, with 22, moves it
    // again.
    deliver(ch, CMD_PHASE13, PKT_KIND_DATA, 0);
    mj_pkt_main(ch);
    EXPECT_EQ(ch->peer_phase, 15);
    deliver(ch, CMD_DRAW_ACK, PKT_KIND_SER_ACK, 22);
    mj_pkt_main(ch);
    EXPECT_EQ(ch->peer_phase, 22);
}

TEST_F(Channel, AnAcknowledgementOfNoSentPacketChangesNoSendSlot)
{
    mj_pkt_join_send(ch);
    mj_pkt_main(ch);
    const uint32_t seq = reinterpret_cast<const pkt_head*>(ch->send[0].pkt)->id.ep_seq;
    // No packet sent here has the number seq + 7, so the join stays pending with acked at 0 until
    // the same acknowledgement arrives with its real number.
    deliver(ch, CMD_JOIN, PKT_KIND_SER_ACK, 0, PKT_SHORT_SIZE, seq + 7);
    mj_pkt_main(ch);
    EXPECT_TRUE(ch->send[0].in_use);
    EXPECT_EQ(ch->send[0].acked, 0u);
    deliver(ch, CMD_JOIN, PKT_KIND_SER_ACK, 0, PKT_SHORT_SIZE, seq);
    mj_pkt_main(ch);
    EXPECT_EQ(ch->send[0].acked, 1u);
}

TEST_F(Channel, UnacknowledgedSendSlotsAreResentEvery60Frames)
{
    mj_pkt_join_send(ch);
    std::vector<int> sent;
    // No acknowledgement is ever delivered, so the referee's input count rises at frame 0 and
    // again at 60 and 120. The next resend would fall at 180, beyond the 125 frames.
    for (int frame = 0; frame < 125; ++frame) {
        const int32_t before = g_ser_mng->in_cnt;
        mj_pkt_main(ch);
        if (g_ser_mng->in_cnt != before)
            sent.push_back(frame);
    }
    EXPECT_EQ(sent, (std::vector<int>{0, 60, 120}));
}

TEST_F(Channel, DropKeyTwoFreesEverySlotAnyOtherKeyNone)
{
    mj_pkt_join_send(ch);
    deliver(ch, CMD_PHASE13, PKT_KIND_DATA, 0);
    mj_pkt_send_drop(ch, 3, 0);
    mj_pkt_recv_drop(ch, 3, 0);
    EXPECT_TRUE(ch->send[0].in_use);
    EXPECT_TRUE(ch->recv[PKT_CHAN_SER_DATA].in_use);
    mj_pkt_send_drop(ch, 2, 0);
    mj_pkt_recv_drop(ch, 2, 0);
    EXPECT_FALSE(ch->send[0].in_use);
    EXPECT_FALSE(ch->recv[PKT_CHAN_SER_DATA].in_use);
}

TEST_F(Channel, ABusyReceiveSlotLeavesThePacketToTheResend)
{
    deliver(ch, CMD_PHASE13, PKT_KIND_DATA, 0);
    std::vector<uint8_t> p(PKT_SHORT_SIZE);
    auto* h = reinterpret_cast<pkt_head*>(p.data());
    h->id = ch->ident;
    h->chan = PKT_CHAN_SER_DATA;
    EXPECT_EQ(mjgamepkt_recv(p.data(), PKT_SHORT_SIZE), MJGAMEPKT_BUSY);
    // The receive slot is still occupied, yet the answer changes from busy to no endpoint, so the
    // address is looked up before the slot is tried.
    h->id.addr[3] = 3;
    EXPECT_EQ(mjgamepkt_recv(p.data(), PKT_SHORT_SIZE), MJGAMEPKT_NO_ENDPOINT);
}

// A channel keeps a packet whole whatever its size, sent or received: short
// ones in the slot's own buffer, longer ones in a block, which the slot's
// release gives back (and never the slot's buffer).
TEST_F(Channel, PacketsOfEverySizeAreKeptWholeAndTheirBlocksGiveBack)
{
    pkt_block_cache_clear();
    const uint32_t before = mem_tag_count();
    // PKT_STORE_OWN_MAX is the last size that fits in the slot, and one byte more must move to a
    // block.
    const struct {
        uint32_t size;
        bool own;  // in the slot's buffer
    } cases[] = {{68, true}, {84, true}, {PKT_STORE_OWN_MAX, true}, {PKT_STORE_OWN_MAX + 1, false},
                 {5668, false}, {PKT_BLOCK_CACHE_MIN + 4, false}};
    auto inside = [](const mj_pkt_slot& s) {
        const auto* at = reinterpret_cast<const uint8_t*>(&s);
        return s.pkt >= at && s.pkt < at + sizeof s;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<uint8_t> p(c.size);
        auto* h = reinterpret_cast<pkt_head*>(p.data());
        h->id = ch->ident;
        h->id.version = PKT_VERSION;
        h->chan = PKT_CHAN_SER_DATA;
        h->cmd = CMD_35;
        // The size is part of the pattern so that bytes left from another case show up: byte 80 is
        // 228 in the 84-byte packet but 180 in the 5668-byte one.
        for (uint32_t i = sizeof(pkt_head); i < c.size; ++i)
            p[i] = static_cast<uint8_t>(i * 5 + c.size);
        ASSERT_EQ(mjgamepkt_recv(p.data(), c.size), MJGAMEPKT_TAKEN);
        ASSERT_TRUE(mj_pkt_send_add(ch, p.data(), c.size));
        for (const mj_pkt_slot* s : {&ch->recv[PKT_CHAN_SER_DATA], &ch->send[PKT_CHAN_SER_DATA]}) {
            EXPECT_EQ(s->size, c.size);
            EXPECT_EQ(inside(*s), c.own);
            EXPECT_EQ(std::memcmp(s->pkt, p.data(), c.size), 0);
        }
        // a busy slot refuses the next packet and keeps its own
        p[c.size - 1] ^= 0xFF;
        EXPECT_EQ(mjgamepkt_recv(p.data(), c.size), MJGAMEPKT_BUSY);
        EXPECT_FALSE(mj_pkt_send_add(ch, p.data(), c.size));
        // The last byte of p was inverted after both slots took the packet, so a difference shows
        // that each slot holds its own copy and kept it.
        EXPECT_NE(ch->recv[PKT_CHAN_SER_DATA].pkt[c.size - 1], p[c.size - 1]);
        EXPECT_NE(ch->send[PKT_CHAN_SER_DATA].pkt[c.size - 1], p[c.size - 1]);
        // Both slots must be released in each round, or the next size would be refused as busy.
        mj_pkt_recv_drop(ch, MJ_PKT_KEY_NONE, CMD_35);
        mj_pkt_send_drop(ch, MJ_PKT_KEY_NONE, CMD_35);
        EXPECT_FALSE(ch->recv[PKT_CHAN_SER_DATA].in_use);
        EXPECT_FALSE(ch->send[PKT_CHAN_SER_DATA].in_use);
    }
    // Released blocks can wait in the cache, where they still count as allocated, so it is emptied
    // before the counts are compared.
    pkt_block_cache_clear();
    EXPECT_EQ(mem_tag_count(), before);
}

}  // namespace
