// The allocation tracker's table: capacity, duplicates and reuse.
#include "app/mem_tag.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {
// Distinct fake addresses; the tracker never dereferences them.
void* fake_block(uintptr_t n) { return reinterpret_cast<void*>(0x100000 + n * 16); }

// The tracker's table outlives a single test, so it is emptied on both sides of each one; the
// checks on exact counts and on slots 0 and 3 rely on starting from nothing.
class MemTagTest : public ::testing::Test {
protected:
    void SetUp() override { clear_all(); }
    void TearDown() override { clear_all(); }
    static void clear_all()
    {
        // Deleting by address clears every record of that block, so a later duplicate already
        // reads as unused when the loop gets to it.
        for (int i = 0; i < MEM_TAG_MAX; ++i) {
            const mem_tag_rec* rec = mem_tag_at(i);
            if (rec->used)
                mem_tag_del(rec->block);
        }
    }
};
}  // namespace

TEST_F(MemTagTest, FullTableRecordsNothingMore)
{
    for (uintptr_t i = 0; i < MEM_TAG_MAX; ++i)
        mem_tag_add(fake_block(i), 10, "blk");
    // The literal also pins MEM_TAG_MAX: changing the table's size fails here.
    EXPECT_EQ(mem_tag_count(), 8000u);
    mem_tag_add(fake_block(9000), 10, "one too many");
    EXPECT_EQ(mem_tag_count(), 8000u);
    // 8000 records of 10 bytes; the refused one adds nothing to the total.
    EXPECT_EQ(mem_tag_total(), 80000u);
}

TEST_F(MemTagTest, DeleteClearsEveryDuplicateAndFreedRecordIsReusedFirst)
{
    mem_tag_add(fake_block(1), 100, "ser_mng");
    mem_tag_add(fake_block(2), 200, "mj_pkt");
    mem_tag_add(fake_block(1), 100, "ser_mng");
    mem_tag_add(fake_block(3), 300, nullptr);
    EXPECT_EQ(mem_tag_count(), 4u);
    EXPECT_EQ(std::string(mem_tag_at(3)->tag), "dummy");

    // Takes out slots 0 and 2 together: 700 bytes booked, less 2 x 100, leaves 500.
    mem_tag_del(fake_block(1));
    EXPECT_EQ(mem_tag_count(), 2u);
    EXPECT_EQ(mem_tag_total(), 500u);
    mem_tag_del(fake_block(42));  // not recorded: no change
    EXPECT_EQ(mem_tag_count(), 2u);

    mem_tag_add(fake_block(4), 1, "ru3_sys");
    EXPECT_EQ(mem_tag_at(0)->block, fake_block(4));  // the middle hole, from the front
}

TEST_F(MemTagTest, LongTagsAreCutAndAllocFreeKeepTheBooks)
{
    std::string long_tag(100, 'x');
    void* p = mem_tag_alloc(64, long_tag.c_str());
    ASSERT_NE(p, nullptr);
    // 63 of the 100 characters are kept.
    EXPECT_EQ(std::string(mem_tag_at(0)->tag), std::string(63, 'x'));
    EXPECT_EQ(mem_tag_total(), 64u);
    mem_tag_free(p);
    mem_tag_free(nullptr);
    EXPECT_EQ(mem_tag_count(), 0u);

    // A zeroed block is booked the same way.
    auto* z = static_cast<uint8_t*>(mem_tag_alloc_zero(4096, "zero"));
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(mem_tag_total(), 4096u);
    // ASSERT stops at the first nonzero byte instead of reporting up to 4096 failures.
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(z[i], 0) << i;
    mem_tag_free(z);
    EXPECT_EQ(mem_tag_count(), 0u);
}
