// Zeroing and copying large, mostly empty blocks: the bytes are always those
// of memset and memcpy, and pages that hold only zeros are not resident.
#include "app/page_block.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A private anonymous mapping of `pages` pages, every page written.
struct mapping {
    size_t size;
    uint8_t* p;
    explicit mapping(size_t pages) : size(pages * page_block_size())
    {
        void* m = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        p = m == MAP_FAILED ? nullptr : static_cast<uint8_t*>(m);
        if (p)
            std::memset(p, 0xA5, size);
    }
    ~mapping()
    {
        if (p)
            ::munmap(p, size);
    }
    // Resident pages among [first, first + n).
    int resident(size_t first, size_t n) const
    {
        std::vector<unsigned char> in(n);
        if (::mincore(p + first * page_block_size(), n * page_block_size(), in.data()) != 0)
            return -1;
        int count = 0;
        for (unsigned char c : in)
            count += c & 1;
        return count;
    }
};

// Two mappings of four pages, both given back: they read zero and are not
// resident.
struct blank_pair {
    mapping block{4}, source{4};
    blank_pair()
    {
        page_block_zero(block.p, block.size);
        page_block_zero(source.p, source.size);
    }
};

}  // namespace

TEST(PageBlock, ZeroAndCopyGiveTheBytesOfMemsetAndMemcpy)
{
    const size_t page = page_block_size();
    struct block_case {
        const char* what;
        size_t offset;  // from a page start
        size_t size;
        std::vector<size_t> set;  // source bytes that are not zero
    };
    const block_case cases[] = {
        {"empty", 0, 0, {}},
        {"one byte", 7, 1, {0}},
        {"inside one page", 100, 300, {0, 299}},
        {"page aligned, all zero", 0, 4 * page, {}},
        {"page aligned, first and last bytes", 0, 4 * page, {0, 4 * page - 1}},
        {"unaligned, each page's edges", 1, 5 * page + 9,
         {0, page - 2, page - 1, page, 2 * page + 17, 3 * page - 1, 5 * page + 8}},
        {"unaligned, a zero run between set pages", page - 3, 9 * page, {2, 3, 6 * page, 9 * page - 1}},
    };
    mapping src(12), dst(12);
    ASSERT_TRUE(src.p && dst.p);
    // What the copy writes over: every page holding data, or every other
    // page already zero (runs to give back start on data and pass over zeros).
    auto fill_dst = [&](bool every_other_zero) {
        std::memset(dst.p, 0xA5, dst.size);
        if (every_other_zero)
            for (size_t at = page; at + page <= dst.size; at += 2 * page)
                std::memset(dst.p + at, 0, page);
    };
    for (const block_case& c : cases) {
        for (bool every_other_zero : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (every_other_zero ? ", over every other page zero" : ""));
            std::memset(src.p, 0, src.size);
            for (size_t at : c.set)
                src.p[c.offset + at] = uint8_t(0x11 + at % 200);
            // Both copies give memcpy's bytes; nothing outside the block is touched.
            for (auto copy : {page_block_copy, page_block_update}) {
                fill_dst(every_other_zero);
                const uint8_t before = c.offset ? dst.p[c.offset - 1] : 0, after = dst.p[c.offset + c.size];
                copy(dst.p + c.offset, src.p + c.offset, c.size);
                EXPECT_EQ(std::memcmp(dst.p + c.offset, src.p + c.offset, c.size), 0);
                if (c.offset) {
                    EXPECT_EQ(dst.p[c.offset - 1], before);
                }
                EXPECT_EQ(dst.p[c.offset + c.size], after);
            }

            std::memset(dst.p, 0xA5, dst.size);
            page_block_zero(dst.p + c.offset, c.size);
            for (size_t at = 0; at < c.size; ++at)
                ASSERT_EQ(dst.p[c.offset + at], 0) << at;
            if (c.offset) {
                EXPECT_EQ(dst.p[c.offset - 1], 0xA5);
            }
            EXPECT_EQ(dst.p[c.offset + c.size], 0xA5);
        }
    }
    page_block_zero(nullptr, 10);
    page_block_copy(nullptr, src.p, 10);
    page_block_copy(dst.p, nullptr, 10);
    page_block_update(nullptr, src.p, 10);
    page_block_update(dst.p, nullptr, 10);
}

TEST(PageBlock, AnUpdateWritesOnlyThePagesThatDiffer)
{
    // The block is read-only but for page 2: writing any other page would
    // fault, so the update must only read the pages that already match.
    const size_t page = page_block_size();
    mapping block(4), source(4);
    ASSERT_TRUE(block.p && source.p);
    std::memset(block.p, 0, block.size);
    std::memset(source.p, 0, source.size);
    source.p[2 * page + 5] = 7;
    ASSERT_EQ(::mprotect(block.p, 2 * page, PROT_READ), 0);
    ASSERT_EQ(::mprotect(block.p + 3 * page, page, PROT_READ), 0);
    page_block_update(block.p + 1, source.p + 1, block.size - 2);
    EXPECT_EQ(block.p[2 * page + 5], 7);
    EXPECT_EQ(std::memcmp(block.p, source.p, block.size), 0);
    ASSERT_EQ(::mprotect(block.p, block.size, PROT_READ | PROT_WRITE), 0);
}

TEST(PageBlock, PagesThatHoldOnlyZerosAreGivenBack)
{
    const size_t page = page_block_size();
    mapping block(64), source(64);
    ASSERT_TRUE(block.p && source.p);
    ASSERT_EQ(block.resident(0, 64), 64);

    page_block_zero(block.p, block.size);
    EXPECT_EQ(block.resident(0, 64), 0);

    // A source with two pages that hold data: only those two become resident.
    std::memset(source.p, 0, source.size);
    source.p[5 * page + 1] = 1;
    source.p[40 * page + page - 1] = 2;
    std::memset(block.p, 0xA5, block.size);
    page_block_copy(block.p, source.p, block.size);
    EXPECT_EQ(block.resident(0, 64), 2);
    EXPECT_EQ(block.resident(5, 1), 1);
    EXPECT_EQ(block.resident(40, 1), 1);
    EXPECT_EQ(block.p[5 * page + 1], 1);
    EXPECT_EQ(block.p[40 * page + page - 1], 2);

    // Copied over a block whose pages were given back: the copy reads none
    // of them, so they stay out of memory.
    page_block_zero(block.p, block.size);
    page_block_copy(block.p, source.p, block.size);
    EXPECT_EQ(block.resident(0, 64), 2);
    EXPECT_EQ(std::memcmp(block.p, source.p, block.size), 0);
}

TEST(PageBlock, AnUpdateReadsNoPageThatWasNeverWritten)
{
    // Pages given back read zero without being read: the source is made
    // unreadable, so reading it would fault.
    const size_t page = page_block_size();
    blank_pair pair;
    mapping &block = pair.block, &source = pair.source;
    ASSERT_TRUE(block.p && source.p);
    EXPECT_TRUE(page_block_untouched(source.p + 1, source.size - 2));
    ASSERT_EQ(::mprotect(source.p, source.size, PROT_NONE), 0);

    // Neither side written: nothing is read or written.
    ASSERT_EQ(::mprotect(block.p, block.size, PROT_NONE), 0);
    page_block_update(block.p + 1, source.p + 1, block.size - 2);
    ASSERT_EQ(::mprotect(block.p, block.size, PROT_READ | PROT_WRITE), 0);
    EXPECT_EQ(block.resident(0, 4), 0);

    // A written destination takes the source's zeros, the source unread.
    block.p[page + 9] = 3;
    block.p[3 * page] = 4;
    EXPECT_FALSE(page_block_untouched(block.p, block.size));
    page_block_update(block.p + 1, source.p + 1, block.size - 2);
    EXPECT_EQ(block.resident(0, 4), 2);
    EXPECT_TRUE(page_block_all_zero(block.p, block.size));  // reading may make the rest resident
    ASSERT_EQ(::mprotect(source.p, source.size, PROT_READ | PROT_WRITE), 0);
    EXPECT_EQ(source.resident(0, 4), 0);
}

TEST(PageBlock, ACopyReadsNoSourcePageThatWasNeverWritten)
{
    // The source's pages never written are made unreadable: reading one
    // would fault (and on some systems make it resident).
    const size_t page = page_block_size();
    blank_pair pair;
    mapping &block = pair.block, &source = pair.source;
    ASSERT_TRUE(block.p && source.p);
    source.p[page + 5] = 9;
    ASSERT_EQ(::mprotect(source.p, page, PROT_NONE), 0);
    ASSERT_EQ(::mprotect(source.p + 2 * page, 2 * page, PROT_NONE), 0);
    block.p[3 * page + 1] = 4;  // a page that takes zeros
    page_block_copy(block.p, source.p, block.size);
    EXPECT_EQ(block.resident(0, 4), 1);
    ASSERT_EQ(::mprotect(source.p, source.size, PROT_READ | PROT_WRITE), 0);
    EXPECT_EQ(std::memcmp(block.p, source.p, block.size), 0);
}

// A block the C library asked huge pages for: once kept in small pages, a
// byte written makes one page resident, not the 2 MB around it, and what
// the block held before reads zero.
TEST(PageBlock, ABlockKeptInSmallPagesMakesOnePageResidentForAByte)
{
    constexpr size_t kHuge = 2u << 20;
    const size_t page = page_block_size();
    // Four huge pages' worth, the block starting on a huge page's bound.
    void* m = ::mmap(nullptr, 5 * kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(m, MAP_FAILED);
    auto* block = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(m) + kHuge - 1) & ~(kHuge - 1));
    const size_t n = 4 * kHuge;
#ifdef MADV_HUGEPAGE
    ::madvise(block, n, MADV_HUGEPAGE);
#endif
    block[5] = 1;  // a write before: a huge page where the system gives them
    page_block_small_pages(block, n);
    block[kHuge + 3 * page + 9] = 7;
    std::vector<unsigned char> in(n / page);
    ASSERT_EQ(::mincore(block, n, in.data()), 0);
    size_t resident = 0;
    for (unsigned char c : in)
        resident += c & 1;
    EXPECT_EQ(resident, 1u);
    EXPECT_EQ(block[kHuge + 3 * page + 9], 7);
    EXPECT_EQ(block[5], 0);
    ::munmap(m, 5 * kHuge);
}
