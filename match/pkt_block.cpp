#include "match/pkt_block.h"

#include <cstring>

#include "app/mem_tag.h"
#include "match/rec_watch.h"

namespace {

struct cached_block {
    void* block;
    uint32_t size;
    const char* tag;
};

cached_block g_cache[PKT_BLOCK_CACHE_MAX];
int g_cache_cnt = 0;
// The small blocks (the step-by-step packets), the last freed first.
cached_block g_small[PKT_BLOCK_SMALL_MAX];
int g_small_cnt = 0;
bool g_cache_on = true;
bool g_keep = false;

bool same_tag(const char* a, const char* b)
{
    return a == b || (a && b && std::strcmp(a, b) == 0);
}

void* cached(uint32_t size, const char* tag)
{
    // The oldest first, keeping the order of the rest: blocks freed in turn
    // (a match's team records) come back in the same turn, each to the
    // record that held it, which is mostly alike.
    if (size >= PKT_BLOCK_CACHE_MIN)
        for (int i = 0; i < g_cache_cnt; ++i)
            if (g_cache[i].size == size && same_tag(g_cache[i].tag, tag)) {
                void* block = g_cache[i].block;
                std::memmove(&g_cache[i], &g_cache[i + 1], sizeof(cached_block) * static_cast<size_t>(g_cache_cnt - i - 1));
                --g_cache_cnt;
                return block;
            }
    if (size < PKT_BLOCK_CACHE_MIN)
        for (int i = g_small_cnt - 1; i >= 0; --i)
            if (g_small[i].size == size && same_tag(g_small[i].tag, tag)) {
                void* block = g_small[i].block;
                g_small[i] = g_small[--g_small_cnt];
                return block;
            }
    return nullptr;
}

}  // namespace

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
    if (g_cache_on && size >= PKT_BLOCK_CACHE_MIN && g_cache_cnt < PKT_BLOCK_CACHE_MAX) {
        g_cache[g_cache_cnt++] = {block, size, tag};
        return;
    }
    if (g_cache_on && size < PKT_BLOCK_CACHE_MIN && g_small_cnt < PKT_BLOCK_SMALL_MAX) {
        g_small[g_small_cnt++] = {block, size, tag};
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

void pkt_block_keep(bool on)
{
    g_keep = on;
    if (!on)
        pkt_block_cache_clear();
}
