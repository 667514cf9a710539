// The allocation tracker: owns the static table of 8000 tag records.
#include "app/mem_tag.h"

#include "platform/engine_lock.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static mem_tag_rec g_mem_tag[MEM_TAG_MAX];
static bool g_mem_tag_ready = false;
// Every record below it is in use: the search for a free record starts there.
static int g_mem_tag_low = 0;
// The block of each record, packed for the searches (a record's 80 bytes
// would be read for one pointer): `free_rec` marks a record not in use, so
// the null block of a failed allocation stays a block like any other.
static void* g_mem_tag_block[MEM_TAG_MAX];
static char g_mem_tag_free_mark;
static void* const free_rec = &g_mem_tag_free_mark;
// The records in use chained by their block's hash, so that forgetting a
// block (every record of it) reads only its chain.
constexpr int MEM_TAG_HASH_BITS = 14;
static int16_t g_mem_tag_head[1 << MEM_TAG_HASH_BITS];  // first record of the chain, or -1
static int16_t g_mem_tag_next[MEM_TAG_MAX];              // next record of the same chain, or -1
static_assert(MEM_TAG_MAX <= INT16_MAX);

static int mem_tag_hash(const void* block)
{
    uint64_t x = reinterpret_cast<uintptr_t>(block);
    x ^= x >> 17;
    x *= 0x9E3779B97F4A7C15ull;
    return static_cast<int>(x >> (64 - MEM_TAG_HASH_BITS));
}

static void mem_tag_ready()
{
    if (!g_mem_tag_ready) {
        std::memset(g_mem_tag, 0, sizeof g_mem_tag);
        for (void*& b : g_mem_tag_block)
            b = free_rec;
        for (int16_t& h : g_mem_tag_head)
            h = -1;
        g_mem_tag_low = 0;
        g_mem_tag_ready = true;
    }
}

static void mem_tag_set_text(mem_tag_rec& rec, const char* tag)
{
    if (!tag)
        tag = "dummy";
    size_t n = strnlen(tag, MEM_TAG_TEXT - 1);
    std::memcpy(rec.tag, tag, n);
    rec.tag[n] = '\0';
}

void mem_tag_add(void* block, uint32_t size, const char* tag)
{
    mem_tag_ready();
    for (int i = g_mem_tag_low; i < MEM_TAG_MAX; ++i) {
        if (g_mem_tag_block[i] == free_rec) {
            mem_tag_rec& rec = g_mem_tag[i];
            g_mem_tag_low = i + 1;
            g_mem_tag_block[i] = block;
            int16_t& head = g_mem_tag_head[mem_tag_hash(block)];
            g_mem_tag_next[i] = head;
            head = static_cast<int16_t>(i);
            rec.block = block;
            rec.size = size;
            rec.used = 1;
            mem_tag_set_text(rec, tag);
            return;
        }
    }
}

void mem_tag_del(void* block)
{
    mem_tag_ready();
    for (int16_t* link = &g_mem_tag_head[mem_tag_hash(block)]; *link >= 0;) {
        const int i = *link;
        if (g_mem_tag_block[i] != block) {
            link = &g_mem_tag_next[i];
            continue;
        }
        *link = g_mem_tag_next[i];
        g_mem_tag[i].used = 0;
        g_mem_tag_block[i] = free_rec;
        if (i < g_mem_tag_low)
            g_mem_tag_low = i;
    }
}

// The tag whose allocations fail (tests); empty: none.
static char g_mem_tag_fail[MEM_TAG_TEXT];

void mem_tag_fail_tag(const char* tag)
{
    g_mem_tag_fail[0] = '\0';
    if (tag)
        std::snprintf(g_mem_tag_fail, sizeof g_mem_tag_fail, "%s", tag);
}

static bool mem_tag_fails(const char* tag)
{
    return g_mem_tag_fail[0] && tag && std::strcmp(tag, g_mem_tag_fail) == 0;
}

void* mem_tag_alloc(uint32_t size, const char* tag)
{
    void* block = nullptr;
    if (!mem_tag_fails(tag)) {
        EngineLockGuard lock;
        block = std::malloc(size ? size : 1);
    }
    mem_tag_add(block, size, tag);
    return block;
}

void* mem_tag_alloc_zero(uint32_t size, const char* tag)
{
    void* block = nullptr;
    if (!mem_tag_fails(tag)) {
        EngineLockGuard lock;
        block = std::calloc(size ? size : 1, 1);
    }
    mem_tag_add(block, size, tag);
    return block;
}

void mem_tag_free(void* block)
{
    if (!block)
        return;
    mem_tag_del(block);
    EngineLockGuard lock;
    std::free(block);
}

uint32_t mem_tag_total()
{
    mem_tag_ready();
    uint32_t total = 0;
    for (const mem_tag_rec& rec : g_mem_tag)
        if (rec.used)
            total += rec.size;
    return total;
}

uint32_t mem_tag_count()
{
    mem_tag_ready();
    uint32_t count = 0;
    for (const mem_tag_rec& rec : g_mem_tag)
        if (rec.used)
            ++count;
    return count;
}

const mem_tag_rec* mem_tag_at(int i)
{
    mem_tag_ready();
    if (i < 0 || i >= MEM_TAG_MAX)
        return nullptr;
    return &g_mem_tag[i];
}

void mem_tag_rename(void* block, const char* tag)
{
    mem_tag_ready();
    for (mem_tag_rec& rec : g_mem_tag)
        if (rec.used && rec.block == block)
            mem_tag_set_text(rec, tag);
}
