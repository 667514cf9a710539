#include "match/ser_mng.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/mem_tag.h"
#include "match/pkt_block.h"
#include "match/ser_pkt.h"

namespace {

struct SerMng : ::testing::Test {
    void SetUp() override { ser_mng_init(); }
    void TearDown() override { ser_mng_free(); }

    static std::vector<uint8_t> packet(uint32_t cmd, uint32_t slot_id, uint32_t size = 84)
    {
        std::vector<uint8_t> p(size);
        auto* h = reinterpret_cast<pkt_head*>(p.data());
        h->cmd = cmd;
        h->id.slot_id = slot_id;
        h->id.version = PKT_VERSION;
        return p;
    }
};

TEST_F(SerMng, CreationSetsTheFixedSlotIdsAndPointers)
{
    ASSERT_NE(g_ser_mng, nullptr);
    EXPECT_EQ(g_ser_game, g_ser_mng->game);
    EXPECT_EQ(g_ser_game, &g_ser_mng->rec);
    EXPECT_EQ(g_ser_mng->status, 4);
    EXPECT_EQ(g_ser_mng->next_seq, 10000u);
    EXPECT_EQ(g_ser_mng->slot_cap, 16);
    EXPECT_EQ(g_ser_mng->out_buf_size, 2112656u);
    const uint32_t ids[16] = {71, 72, 73, 74, 75, 76, 77, 78, 289, 833, 1377, 1633, 529, 1073, 1617, 2161};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(g_ser_mng->slot[i].index, i);
        EXPECT_EQ(g_ser_mng->slot[i].slot_id, ids[i]);
        EXPECT_EQ(g_ser_mng->slot[i].in_use, 0);
    }
    ser_mng_free();
    EXPECT_EQ(g_ser_mng, nullptr);
    EXPECT_EQ(g_ser_game, nullptr);
    ser_mng_free();  // a second release does nothing
    ser_mng_init();
}

TEST_F(SerMng, ReleaseFreesEveryQueuedCopy)
{
    ser_mng_free();
    const uint32_t before = mem_tag_count();
    ser_mng_init();
    for (int i = 0; i < 5; ++i) {
        auto p = packet(1, 71);
        ASSERT_TRUE(tpkt_add(p.data(), static_cast<uint32_t>(p.size())));
        ASSERT_TRUE(tpkt2_add(p.data(), static_cast<uint32_t>(p.size())));
    }
    ser_mng_free();
    EXPECT_EQ(mem_tag_count(), before);
    ser_mng_init();
}

// A packet is queued whole whatever its size: short ones in their holder's
// own buffer, longer ones in a block of their own, and the release of the
// referee gives back every block, and never a holder's buffer.
TEST_F(SerMng, PacketsOfEverySizeAreQueuedWholeAndTheirBlocksGiveBack)
{
    ser_mng_free();
    pkt_block_cache_clear();
    const uint32_t before = mem_tag_count();
    ser_mng_init();
    ser_mng* m = g_ser_mng;
    const struct {
        uint32_t size;
        bool own;  // in the holder's buffer
    } cases[] = {{68, true}, {84, true}, {PKT_STORE_OWN_MAX, true}, {PKT_STORE_OWN_MAX + 1, false},
                 {5668, false}, {PKT_BLOCK_CACHE_MIN + 4, false}};
    auto inside = [](const tpkt_hold* h) {
        const auto* at = reinterpret_cast<const uint8_t*>(h);
        return h->pkt >= at && h->pkt < at + sizeof *h;
    };
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.size << " bytes, round " << round);
            auto p = packet(29, 71, c.size);
            for (uint32_t i = sizeof(pkt_head); i < c.size; ++i)
                p[i] = static_cast<uint8_t>(i * 7 + c.size + round);
            ASSERT_TRUE(tpkt_add(p.data(), c.size));
            ASSERT_TRUE(tpkt2_add(p.data(), c.size));
            for (const tpkt_hold* h : {m->in_list[m->in_cnt - 1], m->out_list[m->out_cnt - 1]}) {
                ASSERT_NE(h, nullptr);
                EXPECT_EQ(h->size, c.size);
                EXPECT_EQ(inside(h), c.own);
                EXPECT_EQ(std::memcmp(h->pkt, p.data(), c.size), 0);
            }
            // the first round frees each at once: the next case takes the same holders
            if (round == 0) {
                tpkt_free(m->in_list[m->in_cnt - 1]);
                tpkt2_done(m->out_list[m->out_cnt - 1]);
            }
        }
    ser_mng_free();
    pkt_block_cache_clear();
    EXPECT_EQ(mem_tag_count(), before);
    ser_mng_init();
}

TEST_F(SerMng, InboundQueueKeepsGapsUntilItEmpties)
{
    ser_mng* m = g_ser_mng;
    const uint32_t ids[3] = {71, 72, 71};
    for (uint32_t id : ids) {
        auto p = packet(29, id);
        ASSERT_TRUE(tpkt_add(p.data(), static_cast<uint32_t>(p.size())));
    }
    tpkt_hold* middle = m->in_list[1];
    tpkt_free(middle);
    EXPECT_EQ(m->in_list[1], nullptr);
    EXPECT_NE(m->in_list[2], nullptr);
    EXPECT_EQ(m->in_cnt, 3);
    auto p = packet(13, 73);
    ASSERT_TRUE(tpkt_add(p.data(), static_cast<uint32_t>(p.size())));
    EXPECT_NE(m->in_list[1], nullptr);  // the gap is filled first
    EXPECT_EQ(m->in_cnt, 3);

    // dropping by command and slot id frees exactly those holders
    auto key = packet(29, 71);
    tpkt_drop_cmd(&reinterpret_cast<pkt_head*>(key.data())->id, 29);
    EXPECT_EQ(m->in_list[0], nullptr);
    EXPECT_NE(m->in_list[1], nullptr);
    EXPECT_EQ(m->in_list[2], nullptr);
    EXPECT_EQ(m->in_cnt, 3);
    tpkt_drop_cmd(nullptr, 13);
    EXPECT_EQ(m->in_cnt, 0);
}

TEST_F(SerMng, The257thInboundPacketIsDropped)
{
    ser_mng* m = g_ser_mng;
    auto p = packet(29, 71);
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(tpkt_add(p.data(), static_cast<uint32_t>(p.size()))) << i;
    EXPECT_FALSE(tpkt_add(p.data(), static_cast<uint32_t>(p.size())));
    EXPECT_EQ(m->in_cnt, 256);
    // a gap does not lower the count: the queue stays full until it empties
    tpkt_free(m->in_list[7]);
    EXPECT_FALSE(tpkt_add(p.data(), static_cast<uint32_t>(p.size())));
    tpkt_drop_cmd(nullptr, 29);
    EXPECT_EQ(m->in_cnt, 0);
    EXPECT_TRUE(tpkt_add(p.data(), static_cast<uint32_t>(p.size())));
}

TEST_F(SerMng, OutboundHoldersAreReusedAfterTheyFinish)
{
    ser_mng* m = g_ser_mng;
    auto p = packet(13, 72);
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 256; ++i)
            ASSERT_TRUE(tpkt2_add(p.data(), static_cast<uint32_t>(p.size()))) << round << "/" << i;
        EXPECT_FALSE(tpkt2_add(p.data(), static_cast<uint32_t>(p.size())));
        tpkt2_drop_cmd(nullptr, 13);
        EXPECT_EQ(m->out_cnt, 0);
    }
}

TEST_F(SerMng, RollbackRestoresTheHandStartByteForByte)
{
    ser_game* g = g_ser_game;
    g->mst = 26;
    g->team_cnt = 2;
    std::strcpy(g->team[0].name, "A");
    g->team[0].points = 25000;
    g->team[1].gauge = 10;
    g->sys.tumo_cnt = 5;
    std::memcpy(&g_ser_mng->rollback, g, sizeof *g);
    std::vector<uint8_t> start(reinterpret_cast<uint8_t*>(g), reinterpret_cast<uint8_t*>(g) + sizeof *g);

    g->mst = 156;
    g->team[0].points = 17000;
    g->team[1].gauge = 0;
    g->team[1].waza_use[12] = 1;
    g->team[3].team_cnt[5] = 9;
    g->sys.tumo_cnt = 40;
    g->sys.seat[1].hai[3] = 77;
    g->req.active = 1;
    ser_rollback();
    EXPECT_EQ(std::memcmp(g, start.data(), sizeof *g), 0);
    EXPECT_EQ(g->mst, 26);
}

TEST_F(SerMng, SlotClearsTouchRegisteredSlotsOnly)
{
    ser_mng* m = g_ser_mng;
    ser_game* g = g_ser_game;
    for (int i : {0, 3, 5}) {
        m->slot[i].in_use = 1;
        m->slot[i].registered = 1;
        m->slot[i].req = 31;
        m->slot[i].act_ans = 60;
        m->slot[i].draw_ack = 26;
    }
    g->slot_idx[0] = 3;
    g->slot_idx[1] = 5;
    g->reg_cnt = 2;
    slot_top_reset();
    EXPECT_EQ(m->slot[3].req, -1);
    EXPECT_EQ(m->slot[3].act_ans, 0);
    EXPECT_EQ(m->slot[5].req, 31);
    slot_req_reset();
    EXPECT_EQ(m->slot[5].req, -1);
    EXPECT_EQ(m->slot[5].act_ans, 60);
    EXPECT_EQ(m->slot[0].req, 31);  // joined but not registered
    slot_ans_reset();
    EXPECT_EQ(m->slot[5].act_ans, 0);
    EXPECT_EQ(m->slot[5].draw_ack, 0);
    EXPECT_EQ(m->slot[0].act_ans, 60);
}

}  // namespace
