// Packet copies of a match, recycled. Every full-state request and answer
// carries the whole game record (about 1 MB); a fresh heap block for each
// copy costs page faults on every frame. Large blocks freed here are kept in
// a small cache and handed out again for the next copy of the same size and
// tag, so the steady state of a match allocates nothing.
//
// A block from pkt_block_alloc holds unspecified bytes, as from malloc;
// callers overwrite the whole size. Cached blocks stay tracked by the
// allocation tracker until pkt_block_cache_clear releases them; the match
// teardown (ser_mng_free, mj_pkt_free) clears the cache.
#pragma once

#include <cstdint>

// Blocks below this size go straight to the tracker and the heap.
constexpr uint32_t PKT_BLOCK_CACHE_MIN = 64 * 1024;
// At most this many blocks wait in the cache; more are freed at once.
constexpr int PKT_BLOCK_CACHE_MAX = 16;

// A block of `size` bytes under `tag` (a string literal); null when out of memory.
void* pkt_block_alloc(uint32_t size, const char* tag);
// Returns a block of `size` bytes from pkt_block_alloc (or mem_tag_alloc
// with the same tag); null does nothing.
void pkt_block_free(void* block, uint32_t size, const char* tag);
// Frees every cached block.
void pkt_block_cache_clear();
// Blocks now waiting in the cache.
int pkt_block_cache_count();
// Turns the cache on (the default) or off; off clears it, and every block is
// then a fresh heap block, as before the cache (the tests compare the two).
void pkt_block_cache_enable(bool on);
