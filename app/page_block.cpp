// Zeroing and copying large, mostly empty blocks page by page.
#include "app/page_block.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Gives whole pages back: they read as zero from now on. Falls back to
// writing zeros where the system refuses.
void pages_drop(uint8_t* from, size_t n)
{
    if (n && ::madvise(from, n, MADV_DONTNEED) != 0)
        std::memset(from, 0, n);
}

// The page-aligned middle [first, last) of n bytes at p; empty when the block
// holds no whole page.
void whole_pages(uint8_t* p, size_t n, uint8_t*& first, uint8_t*& last)
{
    const uintptr_t page = page_block_size();
    const uintptr_t begin = uintptr_t(p), end = begin + n;
    const uintptr_t a = (begin + page - 1) & ~(page - 1), b = end & ~(page - 1);
    first = last = p;
    if (a < b) {
        first = reinterpret_cast<uint8_t*>(a);
        last = reinterpret_cast<uint8_t*>(b);
    }
}

}  // namespace

bool page_block_all_zero(const void* block, size_t n)
{
    const auto* p = static_cast<const uint8_t*>(block);
    // Compared with a block of zeros by memcmp: as quick as a loop over words
    // in a release build, and in the sanitizer build one check of the range
    // instead of one per word.
    static const uint8_t zeros[4096] = {};
    while (n) {
        const size_t k = n < sizeof zeros ? n : sizeof zeros;
        if (std::memcmp(p, zeros, k) != 0)
            return false;
        p += k;
        n -= k;
    }
    return true;
}

size_t page_block_size()
{
    static const size_t size = [] {
        const long n = ::sysconf(_SC_PAGESIZE);
        return n > 0 ? size_t(n) : size_t(4096);
    }();
    return size;
}

void page_block_zero(void* block, size_t n)
{
    if (!block || !n)
        return;
    uint8_t* p = static_cast<uint8_t*>(block);
    uint8_t *first, *last;
    whole_pages(p, n, first, last);
    if (first == last) {
        std::memset(p, 0, n);
        return;
    }
    std::memset(p, 0, size_t(first - p));
    pages_drop(first, size_t(last - first));
    std::memset(last, 0, size_t(p + n - last));
}

void page_block_small_pages(void* block, size_t n)
{
    if (!block || !n)
        return;
    uint8_t *first, *last;
    whole_pages(static_cast<uint8_t*>(block), n, first, last);
#ifdef MADV_NOHUGEPAGE
    if (first < last)
        ::madvise(first, size_t(last - first), MADV_NOHUGEPAGE);
#endif
    // A huge page already made (by a write before) goes back with the rest.
    page_block_zero(block, n);
}

void page_block_copy(void* dst, const void* src, size_t n)
{
    if (!dst || !src || !n)
        return;
    uint8_t* d = static_cast<uint8_t*>(dst);
    const uint8_t* s = static_cast<const uint8_t*>(src);
    uint8_t *first, *last;
    whole_pages(d, n, first, last);
    if (first == last) {
        std::memcpy(d, s, n);
        return;
    }
    const size_t head = size_t(first - d);
    std::memcpy(d, s, head);
    const size_t page = page_block_size();
    // Runs of pages that would receive only zeros are dropped in one call.
    // Dropping a page that is mapped costs a flush of the address space's
    // mappings (on a virtual machine about a millisecond a call); dropping
    // one that is not costs next to nothing, and reading one that is not
    // maps it (tens of microseconds there). So a page that is not in memory
    // joins the run unread, a page in memory that already reads zero is left
    // as it is, and a page that holds data joins the run.
    // The source's absent pages read zero without being read (reading one
    // would make it resident).
    constexpr size_t kAsk = 256;  // pages asked about at once
    unsigned char in_memory[kAsk];
    size_t base = 0, known = 0;  // in_memory[k] is page base + k, up to known
    const std::vector<bool> src_absent = page_block_absent(s, n);
    const uintptr_t src_first = uintptr_t(s) / page;
    const auto src_zero = [&](const uint8_t* from) {
        bool absent = true;
        for (uintptr_t q = uintptr_t(from) / page; absent && q <= (uintptr_t(from) + page - 1) / page; ++q)
            absent = src_absent[q - src_first];
        return absent || page_block_all_zero(from, page);
    };
    uint8_t* zero_run = nullptr;
    size_t index = 0;
    for (uint8_t* at = first; at < last; at += page, ++index) {
        const uint8_t* from = s + (at - d);
        if (src_zero(from)) {
            if (index >= known) {
                const size_t count = std::min(kAsk, size_t(last - at) / page);
                if (::mincore(at, count * page, in_memory) != 0)
                    std::memset(in_memory, 1, count);  // unknown: read the pages
                base = index;
                known = index + count;
            }
            if ((in_memory[index - base] & 1) && page_block_all_zero(at, page)) {
                if (zero_run) {
                    pages_drop(zero_run, size_t(at - zero_run));
                    zero_run = nullptr;
                }
            } else if (!zero_run) {
                zero_run = at;
            }
            continue;
        }
        if (zero_run) {
            pages_drop(zero_run, size_t(at - zero_run));
            zero_run = nullptr;
        }
        std::memcpy(at, from, page);
    }
    if (zero_run)
        pages_drop(zero_run, size_t(last - zero_run));
    std::memcpy(last, s + (last - d), size_t(d + n - last));
}

void page_block_update(void* dst, const void* src, size_t n)
{
    if (!dst || !src || !n)
        return;
    uint8_t* d = static_cast<uint8_t*>(dst);
    const uint8_t* s = static_cast<const uint8_t*>(src);
    const size_t page = page_block_size();
    const std::vector<bool> dst_absent = page_block_absent(d, n), src_absent = page_block_absent(s, n);
    const uintptr_t dst_first = uintptr_t(d) / page, src_first = uintptr_t(s) / page;
    while (n) {
        // Up to the next page bound of the destination.
        const size_t piece = std::min(n, page - uintptr_t(d) % page);
        // Absent pages read zero without being read.
        bool zeros = true;
        for (uintptr_t q = uintptr_t(s) / page; zeros && q <= (uintptr_t(s) + piece - 1) / page; ++q)
            zeros = src_absent[q - src_first];
        if (!zeros) {
            if (std::memcmp(d, s, piece) != 0)
                std::memcpy(d, s, piece);
        } else if (!dst_absent[uintptr_t(d) / page - dst_first] && !page_block_all_zero(d, piece)) {
            std::memset(d, 0, piece);
        }
        d += piece;
        s += piece;
        n -= piece;
    }
}

bool page_block_untouched(const void* block, size_t n)
{
    const std::vector<bool> absent = page_block_absent(block, n);
    return !absent.empty() && std::all_of(absent.begin(), absent.end(), [](bool a) { return a; });
}

std::vector<bool> page_block_absent(const void* block, size_t n)
{
    if (!block || !n)
        return {};
    const uintptr_t page = page_block_size();
    const uintptr_t first = uintptr_t(block) / page, last = (uintptr_t(block) + n - 1) / page;
    std::vector<bool> absent(last - first + 1, false);
    const int fd = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return absent;
    // One 64-bit entry a page: bit 63 resident, bit 62 swapped out.
    std::vector<uint64_t> entries(absent.size());
    const size_t want = entries.size() * sizeof(uint64_t);
    const ssize_t got = ::pread(fd, entries.data(), want, off_t(first * sizeof(uint64_t)));
    ::close(fd);
    if (got != ssize_t(want))
        return absent;
    for (size_t i = 0; i < entries.size(); ++i)
        absent[i] = ((entries[i] >> 62) & 3) == 0;
    return absent;
}
