#include "match/pkt_block.h"

#include <cstring>

#include "app/mem_tag.h"
#include "match/rec_watch.h"

namespace {

struct cached_block {
    void* block;
    uint32_t size;
    int tag;  // tag_id of the block's tag
};

cached_block g_cache[PKT_BLOCK_CACHE_MAX];
int g_cache_cnt = 0;
// The small blocks (the step-by-step packets), the last freed first.
cached_block g_small[PKT_BLOCK_SMALL_MAX];
int g_small_cnt = 0;
bool g_cache_on = true;
bool g_keep = false;

// Tags by their text: equal numbers for equal texts (0 for none), so that
// the cache searches compare numbers instead of strings. The literals seen
// are remembered by address; a tag text is looked up by its characters only
// the first time an address is seen.
constexpr int TAG_MAX = 64;
const char* g_tag_text[TAG_MAX];  // number i + 1
int g_tag_cnt = 0;
struct tag_seen {
    const char* at;
    int id;
};
tag_seen g_tag_seen[TAG_MAX];
int g_tag_seen_cnt = 0;

// The last address asked for by its low bits, in front of the list.
tag_seen g_tag_fast[16];

int tag_id(const char* tag)
{
    if (!tag)
        return 0;
    tag_seen& fast = g_tag_fast[reinterpret_cast<uintptr_t>(tag) / 4 % 16];
    if (fast.at == tag)
        return fast.id;
    for (int i = 0; i < g_tag_seen_cnt; ++i)
        if (g_tag_seen[i].at == tag) {
            fast = g_tag_seen[i];
            return fast.id;
        }
    int id = 0;
    for (int i = 0; i < g_tag_cnt && !id; ++i)
        if (std::strcmp(g_tag_text[i], tag) == 0)
            id = i + 1;
    if (!id) {
        if (g_tag_cnt == TAG_MAX)
            return -1;  // more texts than the table holds: such blocks are not cached
        g_tag_text[g_tag_cnt++] = tag;
        id = g_tag_cnt;
    }
    if (g_tag_seen_cnt < TAG_MAX)
        g_tag_seen[g_tag_seen_cnt++] = {tag, id};
    fast = {tag, id};
    return id;
}

void* cached(uint32_t size, const char* tag_text)
{
    const int tag = tag_id(tag_text);
    if (tag < 0)
        return nullptr;
    // The oldest first, keeping the order of the rest: blocks freed in turn
    // (a match's team records) come back in the same turn, each to the
    // record that held it, which is mostly alike.
    if (size >= PKT_BLOCK_CACHE_MIN)
        for (int i = 0; i < g_cache_cnt; ++i)
            if (g_cache[i].size == size && g_cache[i].tag == tag) {
                void* block = g_cache[i].block;
                std::memmove(&g_cache[i], &g_cache[i + 1], sizeof(cached_block) * static_cast<size_t>(g_cache_cnt - i - 1));
                --g_cache_cnt;
                return block;
            }
    if (size < PKT_BLOCK_CACHE_MIN)
        for (int i = g_small_cnt - 1; i >= 0; --i)
            if (g_small[i].size == size && g_small[i].tag == tag) {
                void* block = g_small[i].block;
                g_small[i] = g_small[--g_small_cnt];
                return block;
            }
    return nullptr;
}

// Blocks with more than one holder: the holders besides the first, and the
// tag the block was taken under.
constexpr int SHARED_MAX = 16;
struct shared_block {
    void* block;
    int extra;
    const char* tag;
};
shared_block g_shared[SHARED_MAX];
int g_shared_cnt = 0;  // entries in use: the frees of unshared blocks skip the table

shared_block* shared_find(const void* block)
{
    for (shared_block& e : g_shared)
        if (e.block == block)
            return &e;
    return nullptr;
}

}  // namespace

void* pkt_block_share(void* block, uint32_t size, const char* tag)
{
    if (!block || size < PKT_BLOCK_CACHE_MIN)
        return nullptr;
    shared_block* e = shared_find(block);
    if (!e) {
        e = shared_find(nullptr);
        if (!e)
            return nullptr;
        *e = shared_block{block, 0, tag};
        ++g_shared_cnt;
    }
    ++e->extra;
    return block;
}

void* pkt_block_alloc(uint32_t size, const char* tag)
{
    if (void* block = cached(size, tag))
        return block;
    return mem_tag_alloc(size, tag);
}

void* pkt_block_alloc_zero(uint32_t size, const char* tag)
{
    if (void* block = cached(size, tag)) {
        std::memset(block, 0, size);
        return block;
    }
    return mem_tag_alloc_zero(size, tag);
}

void pkt_block_free(void* block, uint32_t size, const char* tag)
{
    if (!block)
        return;
    if (shared_block* e = g_shared_cnt > 0 ? shared_find(block) : nullptr) {
        if (e->extra > 0) {
            --e->extra;  // another holder keeps it
            return;
        }
        tag = e->tag;  // the last holder: back under the tag it was taken with
        *e = shared_block{};
        --g_shared_cnt;
    }
    const int id = g_cache_on ? tag_id(tag) : -1;
    if (id >= 0 && size >= PKT_BLOCK_CACHE_MIN && g_cache_cnt < PKT_BLOCK_CACHE_MAX) {
        g_cache[g_cache_cnt++] = {block, size, id};
        return;
    }
    if (id >= 0 && size < PKT_BLOCK_CACHE_MIN && g_small_cnt < PKT_BLOCK_SMALL_MAX) {
        g_small[g_small_cnt++] = {block, size, id};
        return;
    }
    rec_watch_remove_within(block, size);
    mem_tag_free(block);
}

void pkt_block_cache_clear()
{
    for (int i = 0; i < g_cache_cnt; ++i) {
        rec_watch_remove_within(g_cache[i].block, g_cache[i].size);
        mem_tag_free(g_cache[i].block);
    }
    g_cache_cnt = 0;
    for (int i = 0; i < g_small_cnt; ++i)
        mem_tag_free(g_small[i].block);
    g_small_cnt = 0;
}

void pkt_block_match_end()
{
    if (!g_keep)
        pkt_block_cache_clear();
}

int pkt_block_cache_count() { return g_cache_cnt + g_small_cnt; }

void pkt_block_cache_enable(bool on)
{
    g_cache_on = on;
    if (!on)
        pkt_block_cache_clear();
}

bool pkt_block_keeping() { return g_keep && g_cache_on; }

void pkt_block_keep(bool on)
{
    g_keep = on;
    if (!on)
        pkt_block_cache_clear();
}
