#include "match/ser_mng.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The counts by slot id and command that cut the queue searches short stay
// in step with the holders through any mix of queueing, freeing, dropping
// by command, held acknowledgements settled into the queue, packets written
// after they were queued, and a new referee: every search answers as a walk
// over every holder would, and frees exactly what it would.
TEST_F(SerMng, QueueSearchesAnswerAsAWalkOverEveryHolderWould)
{
    const uint32_t ids[] = {71, 72, 74, 78, 289, 2161, 5, 999};
    const uint32_t cmds[] = {CMD_CCHK, CMD_PHASE10, CMD_DRAW_ACK, CMD_ACT_REQ, 62, 63, 64, 200};
    uint32_t rnd = 12345;
    auto next = [&rnd](uint32_t n) {
        rnd = rnd * 1103515245u + 12345u;
        return (rnd >> 16) % n;
    };
    auto matching = [](const tpkt_hold* hold, const pkt_ident* id, uint32_t cmd) {
        std::vector<int> at;
        for (int i = 0; i < SER_QUEUE_MAX; ++i) {
            const tpkt_hold& h = hold[i];
            if (!h.used || !h.pkt || h.size < sizeof(pkt_head))
                continue;
            const auto* p = reinterpret_cast<const pkt_head*>(h.pkt);
            if (p->cmd == cmd && (!id || p->id.slot_id == id->slot_id))
                at.push_back(i);
        }
        return at;
    };
    auto make = [&](uint32_t size) {
        auto p = packet(cmds[next(8)], ids[next(8)], std::max<uint32_t>(size, sizeof(pkt_head)));
        p.resize(size);  // shorter than a header: no search finds it
        // now and then a seat's acknowledgement of a check, which may be held
        if (next(3) == 0 && size == PKT_SHORT_SIZE) {
            auto* h = reinterpret_cast<pkt_head*>(p.data());
            h->cmd = CMD_CCHK;
            h->id.kind = PKT_KIND_EP_ACK;
        }
        return p;
    };
    const uint32_t sizes[] = {40, 68, PKT_SHORT_SIZE, 300};
    int checked = 0, counted_drops = 0;
    for (int step = 0; step < 6000; ++step) {
        ser_mng* m = g_ser_mng;
        pkt_ident id{};
        id.slot_id = ids[next(8)];
        const uint32_t cmd = cmds[next(8)];
        const pkt_ident* key = next(5) == 0 ? nullptr : &id;
        switch (next(11)) {
        case 0: case 1: {
            auto p = make(sizes[next(4)]);
            tpkt_add(p.data(), static_cast<uint32_t>(p.size()));
            break;
        }
        case 2: case 3: {
            auto p = make(sizes[next(4)]);
            tpkt2_add(p.data(), static_cast<uint32_t>(p.size()));
            break;
        }
        case 4:
            // written after it is queued, as the full state is (now and
            // then: while one is queued every search walks the holders)
            if (uint8_t* at = next(4) == 0 ? tpkt2_take(PKT_SHORT_SIZE) : nullptr) {
                auto p = make(PKT_SHORT_SIZE);
                std::memcpy(at, p.data(), p.size());
            }
            break;
        case 5:
            if (m->in_cnt > 0)
                if (tpkt_hold* h = m->in_list[next(static_cast<uint32_t>(m->in_cnt))])
                    tpkt_free(h);
            break;
        case 6:
            if (m->out_cnt > 0)
                if (tpkt_hold* h = m->out_list[next(static_cast<uint32_t>(m->out_cnt))]; h && h->used)
                    tpkt2_done(h);
            for (int i = 0; i < m->out_top && next(2); ++i)
                if (m->out_hold[i].used && m->out_hold[i].key == TPKT_KEY_UNWRITTEN)
                    tpkt2_done(&m->out_hold[i]);
            break;
        case 7: case 8: {
            // the drops free exactly the holders a walk finds (the inbound
            // search after the held acknowledgements are settled)
            if (next(2)) {
                const bool held = m->in_quick_cnt > 0;
                std::vector<int> want;
                if (!held)
                    want = matching(m->in_hold, key, cmd);
                tpkt_drop_cmd(key, cmd);
                for (int i : want)
                    EXPECT_FALSE(m->in_hold[i].used) << step;
                EXPECT_TRUE(matching(m->in_hold, key, cmd).empty()) << step;
            } else {
                const std::vector<int> want = matching(m->out_hold, key, cmd);
                if (!want.empty() && m->out_keys.unwritten == 0)
                    ++counted_drops;
                const int32_t before = m->out_cnt;
                tpkt2_drop_cmd(key, cmd);
                for (int i : want)
                    EXPECT_FALSE(m->out_hold[i].used) << step;
                EXPECT_TRUE(matching(m->out_hold, key, cmd).empty()) << step;
                if (want.empty()) {
                    EXPECT_EQ(m->out_cnt, before) << step;
                }
            }
            break;
        }
        case 9:
            ser_in_settle();
            break;
        default:
            if (next(40) == 0) {  // a new referee
                ser_mng_free();
                ser_mng_init();
            }
            break;
        }
        ASSERT_TRUE(ser_queue_keys_agree()) << step;
        for (uint32_t c : cmds) {
            EXPECT_EQ(tpkt2_pending(key, c), !matching(g_ser_mng->out_hold, key, c).empty()) << step << " " << c;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
    EXPECT_GT(counted_drops, 20) << "drops that found holders where the counts could say how many";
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
