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

// A referee block the cache kept from the last match holds that match's
// bytes: the first hand start's copy fills the whole rollback copy (which
// is not cleared first; the stale-bytes match test covers the record).
TEST_F(SerMng, TheFirstTakeFillsTheWholeRollbackCopyWhateverTheBlockHeld)
{
    ser_mng_free();
    const pkt_block_keeper keep;
    void* old = pkt_block_alloc(sizeof(ser_mng), "ser_mng");
    ASSERT_NE(old, nullptr);
    std::memset(old, 0xA5, sizeof(ser_mng));
    pkt_block_free(old, sizeof(ser_mng), "ser_mng");
    ser_mng_init();
    ASSERT_EQ(static_cast<void*>(g_ser_mng), old);
    ser_game* g = g_ser_game;
    EXPECT_EQ(g->team[2].points, 0);
    EXPECT_EQ(g_ser_mng->rollback_req, 0);
    g->mst = 26;
    g->team[1].points = 25000;
    g->team[3].waza_use[12] = 1;
    g->sys.tumo_cnt = 5;
    ser_rollback_take();
    EXPECT_EQ(std::memcmp(&g_ser_mng->rollback, g, sizeof *g), 0);
    ser_mng_free();
    ser_mng_init();  // for the fixture's release, with the cache kept no more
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
