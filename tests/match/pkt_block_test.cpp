// The recycled packet blocks: which frees are kept and which blocks come
// back, large and small, the cache's bounds and its release, and a seeded
// match that gives the same game record and the same seat copies of every
// team with the cache as with a fresh heap block for every packet.
#include "match/pkt_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/mem_tag.h"
#include "match/mj_main.h"
#include "match/mjgamechr.h"
#include "match/mjgamepkt.h"
#include "match/rec_watch.h"
#include "match/ser_mng.h"
#include "match_crcs.h"
#include "tools/lib/mjsim.h"

namespace {

constexpr uint32_t BIG = PKT_BLOCK_CACHE_MIN;

struct PktBlock : ::testing::Test {
    void SetUp() override
    {
        pkt_block_cache_enable(true);
        pkt_block_cache_clear();
        blocks = mem_tag_count();
    }
    void TearDown() override
    {
        pkt_block_cache_clear();
        pkt_block_cache_enable(true);
        EXPECT_EQ(mem_tag_count(), blocks);
    }
    uint32_t blocks = 0;
};

TEST_F(PktBlock, AFreedBlockComesBackOnlyForTheSameSizeAndTag)
{
    struct reuse_case {
        uint32_t size_freed;
        const char* tag_freed;
        uint32_t size_asked;
        const char* tag_asked;
        bool same_block;
    };
    // The same text at another address is the same tag.
    static const char tpkt_elsewhere[] = "tpkt";
    const reuse_case cases[] = {
        {BIG, "tpkt2", BIG, "tpkt2", true},
        {BIG + 8, "rbuf2", BIG + 8, "rbuf2", true},
        {BIG, "tpkt2", BIG + 4, "tpkt2", false},    // another size
        {BIG, "tpkt2", BIG, "rbuf2", false},        // another tag
        {BIG - 4, "tpkt2", BIG - 4, "tpkt2", true},   // a small block, kept as well
        {100, "tpkt", 100, "tpkt", true},
        {100, "tpkt", 104, "tpkt", false},
        {100, "tpkt", 100, "rbuf2", false},
        {100, "tpkt", 100, tpkt_elsewhere, true},
        {100, "tpkt2", 100, tpkt_elsewhere, false},
    };
    for (const reuse_case& c : cases) {
        void* a = pkt_block_alloc(c.size_freed, c.tag_freed);
        ASSERT_NE(a, nullptr);
        pkt_block_free(a, c.size_freed, c.tag_freed);
        EXPECT_EQ(pkt_block_cache_count(), 1) << c.size_freed;
        void* b = pkt_block_alloc(c.size_asked, c.tag_asked);
        ASSERT_NE(b, nullptr);
        if (c.same_block) {
            EXPECT_EQ(b, a) << c.tag_asked << " " << c.size_asked;
        }
        if (!c.same_block) {
            EXPECT_NE(b, a) << c.tag_asked << " " << c.size_asked;
        }
        pkt_block_free(b, c.size_asked, c.tag_asked);
        pkt_block_cache_clear();
        EXPECT_EQ(pkt_block_cache_count(), 0);
        EXPECT_EQ(mem_tag_count(), blocks);
    }
}

TEST_F(PktBlock, TheCacheHoldsABoundedNumberAndOffFreesAtOnce)
{
    {
        std::vector<void*> small;
        for (int i = 0; i < PKT_BLOCK_SMALL_MAX + 3; ++i)
            small.push_back(pkt_block_alloc(200, "tpkt"));
        for (void* p : small)
            pkt_block_free(p, 200, "tpkt");
        EXPECT_EQ(pkt_block_cache_count(), PKT_BLOCK_SMALL_MAX);
        EXPECT_EQ(mem_tag_count(), blocks + PKT_BLOCK_SMALL_MAX);
        pkt_block_cache_clear();
    }
    std::vector<void*> held;
    for (int i = 0; i < PKT_BLOCK_CACHE_MAX + 3; ++i)
        held.push_back(pkt_block_alloc(BIG, "tpkt2"));
    for (void* p : held)
        pkt_block_free(p, BIG, "tpkt2");
    EXPECT_EQ(pkt_block_cache_count(), PKT_BLOCK_CACHE_MAX);
    EXPECT_EQ(mem_tag_count(), blocks + PKT_BLOCK_CACHE_MAX);
    // they come back in the turn they were freed in (a match's team records
    // each to the record that held it)
    void* first = pkt_block_alloc(BIG, "tpkt2");
    void* second = pkt_block_alloc(BIG, "tpkt2");
    EXPECT_EQ(first, held[0]);
    EXPECT_EQ(second, held[1]);
    pkt_block_free(first, BIG, "tpkt2");
    pkt_block_free(second, BIG, "tpkt2");
    EXPECT_EQ(pkt_block_cache_count(), PKT_BLOCK_CACHE_MAX);

    pkt_block_cache_enable(false);
    EXPECT_EQ(pkt_block_cache_count(), 0);
    EXPECT_EQ(mem_tag_count(), blocks);
    void* p = pkt_block_alloc(BIG, "tpkt2");
    pkt_block_free(p, BIG, "tpkt2");
    EXPECT_EQ(pkt_block_cache_count(), 0);
    EXPECT_EQ(mem_tag_count(), blocks);
}

// A block handed on to a second holder stays until both have freed it, in
// either order, and goes back under the tag it was taken with; with the
// cache off it is freed only then. A small block is not shared.
TEST_F(PktBlock, ASharedBlockStaysUntilItsLastHolderFreesItAndReturnsUnderItsTag)
{
    for (bool cache : {true, false})
        for (bool taker_first : {true, false}) {
            SCOPED_TRACE(testing::Message() << "cache " << cache << ", taker frees first " << taker_first);
            pkt_block_cache_enable(cache);
            auto* p = static_cast<uint8_t*>(pkt_block_alloc(BIG, "tpkt2"));
            ASSERT_NE(p, nullptr);
            std::memset(p, 0x5A, BIG);
            EXPECT_EQ(pkt_block_share(p, BIG, "tpkt2"), p);
            const char* first = taker_first ? "tpkt2" : "rbuf2";
            const char* last = taker_first ? "rbuf2" : "tpkt2";
            pkt_block_free(p, BIG, first);
            EXPECT_EQ(pkt_block_cache_count(), 0) << "the other holder keeps it";
            EXPECT_EQ(mem_tag_count(), blocks + 1);
            EXPECT_EQ(std::count(p, p + BIG, 0x5A), static_cast<long>(BIG)) << "untouched for the other holder";
            pkt_block_free(p, BIG, last);
            if (cache) {
                EXPECT_EQ(pkt_block_cache_count(), 1);
                void* other = pkt_block_alloc(BIG, "rbuf2");
                EXPECT_NE(other, p) << "not under the second holder's tag";
                pkt_block_free(other, BIG, "rbuf2");
                void* again = pkt_block_alloc(BIG, "tpkt2");
                EXPECT_EQ(again, p) << "back under the tag it was taken with";
                pkt_block_free(again, BIG, "tpkt2");
            } else {
                EXPECT_EQ(mem_tag_count(), blocks);
            }
            pkt_block_cache_clear();
        }
    uint8_t small[64];
    EXPECT_EQ(pkt_block_share(small, sizeof small, "tpkt"), nullptr);
}

TEST_F(PktBlock, ASeededMatchIsTheSameWithRecycledBlocksAsWithFreshOnes)
{
    for (int seats : {2, 4}) {
        pkt_block_cache_enable(false);
        const std::vector<uint32_t> fresh = match_crcs(seats, 21);
        pkt_block_cache_enable(true);
        const std::vector<uint32_t> recycled = match_crcs(seats, 21);
        EXPECT_GE(fresh.size(), 3u) << seats;
        EXPECT_EQ(recycled, fresh) << seats;
        EXPECT_EQ(pkt_block_cache_count(), 0) << "the match teardown empties the cache";
    }
}

TEST_F(PktBlock, BlocksKeptAcrossMatchesServeTheNextOnesAndLeaveWithTheKeeper)
{
    // Seats with team copies of their own, and seats on the referee's records
    // (whose own blocks are not watched).
    for (bool share : {false, true}) {
        SCOPED_TRACE(share ? "seats on the referee's records" : "seats with their own copies");
        mjgamechr_team_share(share);
        const std::vector<uint32_t> fresh2 = match_crcs(2, 33);
        const std::vector<uint32_t> fresh4 = match_crcs(4, 34);
        {
            const pkt_block_keeper keep;
            // each match set up in the blocks the one before left, of either layout
            // (a two-seat match after a four-seat one finds teams 3 and 4 of the
            // referee's record as the four-seat match left them)
            for (int round = 0; round < 2; ++round) {
                EXPECT_EQ(match_crcs(4, 34), fresh4) << round;
                EXPECT_GT(pkt_block_cache_count(), 0) << "kept after the match";
                EXPECT_EQ(rec_watch_count(), share ? 4 : 8) << "the seats' and the referee's team records wait watched";
                EXPECT_EQ(match_crcs(2, 33), fresh2) << round;
            }
            // the same teams again in the same blocks: every team record, the
            // referee's too, is set up without opening a page
            EXPECT_EQ(match_crcs(4, 34), fresh4);
            rec_watch_stats_reset();
            EXPECT_EQ(match_crcs(4, 34), fresh4);
            EXPECT_EQ(rec_watch_stats_get().faults, 0);
            // a zero-filled block comes back zeroed
            auto* p = static_cast<uint8_t*>(pkt_block_alloc(BIG, "zeroed"));
            std::memset(p, 0xA5, BIG);
            pkt_block_free(p, BIG, "zeroed");
            auto* q = static_cast<uint8_t*>(pkt_block_alloc_zero(BIG, "zeroed"));
            EXPECT_EQ(q, p);
            EXPECT_EQ(std::count(q, q + BIG, 0), static_cast<long>(BIG));
            pkt_block_free(q, BIG, "zeroed");
            EXPECT_GT(rec_watch_count(), 0) << "the team records wait watched";
        }
        EXPECT_EQ(pkt_block_cache_count(), 0);
        EXPECT_EQ(rec_watch_count(), 0) << "a block leaves the cache unwatched";
        EXPECT_EQ(mem_tag_count(), blocks);
    }
    mjgamechr_team_share(true);
}

}  // namespace
