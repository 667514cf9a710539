// The blocks of a match, recycled. Every full-state request and answer
// carries the whole game record (about 1 MB); a fresh heap block for each
// copy costs page faults on every frame. Blocks freed here are kept in a
// small cache and handed out again for the next request of the same size
// and tag, so the steady state of a match allocates nothing; the small
// packets of every step too, which spares the allocation tracker.
//
// The packet copies, the referee object with its packet buffer and the seats'
// team copies all come from here. A driver that plays many matches in a row
// (mjsim, the match bench) keeps the cache across matches, so a match's
// set-up reuses the last match's blocks instead of faulting in fresh memory.
//
// A block from pkt_block_alloc holds unspecified bytes, as from malloc;
// callers overwrite the whole size. A team record block may come back still
// watched for writes (parked, match/rec_watch.h): it is filled with
// rec_watch_copy. A block leaves the cache unwatched when it is freed. Cached blocks stay tracked by the
// allocation tracker until they are released; the match teardown
// (ser_mng_free, mj_pkt_free) calls pkt_block_match_end, which releases them
// unless the driver keeps them.
#pragma once

#include <cstdint>

// Blocks below this size are small: they wait in a cache of their own.
constexpr uint32_t PKT_BLOCK_CACHE_MIN = 64 * 1024;
// At most this many large blocks wait in the cache; more are freed at once.
constexpr int PKT_BLOCK_CACHE_MAX = 32;
// At most this many small blocks wait (a match's packets in flight).
constexpr int PKT_BLOCK_SMALL_MAX = 64;

// A block of `size` bytes under `tag` (a string literal); null when out of memory.
void* pkt_block_alloc(uint32_t size, const char* tag);
// The same, zero-filled (as mem_tag_alloc_zero).
void* pkt_block_alloc_zero(uint32_t size, const char* tag);
// Returns a block of `size` bytes from pkt_block_alloc (or mem_tag_alloc
// with the same tag); null does nothing.
void pkt_block_free(void* block, uint32_t size, const char* tag);
// Another holder of a large block from pkt_block_alloc taken under `tag`
// (a packet handed on unchanged instead of copied): the block stays until
// every holder has freed it, and then goes back under `tag` whoever frees
// it last. Null when the block is small or cannot be shared (the table of
// shared blocks is full): the caller copies it instead.
void* pkt_block_share(void* block, uint32_t size, const char* tag);
// Frees every cached block.
void pkt_block_cache_clear();
// The end of a match: frees every cached block unless they are kept.
void pkt_block_match_end();
// Blocks now waiting in the cache, large and small.
int pkt_block_cache_count();
// Turns the cache on (the default) or off; off clears it, and every block is
// then a fresh heap block, as before the cache (the tests compare the two).
void pkt_block_cache_enable(bool on);
// Keeps the cached blocks across matches (on) or releases them at each
// match's end (off, the default; turning it off clears the cache). The
// driver that turns it on turns it off when its matches are done, so no
// tracked block outlives it.
void pkt_block_keep(bool on);

// True while the cached blocks are kept across matches.
bool pkt_block_keeping();

// Most packets of a match are a header and a word or two (the connection
// checks every step and their acknowledgements, the set-up's short
// replies): a packet of at most this many bytes is kept in a buffer of the
// holder or slot that holds it, and takes no block at all.
constexpr uint32_t PKT_STORE_OWN_MAX = 96;
struct pkt_store {
    alignas(8) uint8_t own[PKT_STORE_OWN_MAX];
};

// Room for a packet of `size` bytes: the store's own buffer when it fits,
// else a block from pkt_block_alloc under `tag`; null when out of memory.
inline uint8_t* pkt_store_take(pkt_store& store, uint32_t size, const char* tag)
{
    if (size <= PKT_STORE_OWN_MAX)
        return store.own;
    return static_cast<uint8_t*>(pkt_block_alloc(size, tag));
}

// Gives back what pkt_store_take gave (null does nothing). The own buffer
// keeps its bytes until the store is taken again.
inline void pkt_store_give(const pkt_store& store, uint8_t* pkt, uint32_t size, const char* tag)
{
    if (pkt != store.own)
        pkt_block_free(pkt, size, tag);
}

// Keeps the blocks for its lifetime (a run of matches).
struct pkt_block_keeper {
    pkt_block_keeper() { pkt_block_keep(true); }
    ~pkt_block_keeper() { pkt_block_keep(false); }
    pkt_block_keeper(const pkt_block_keeper&) = delete;
    pkt_block_keeper& operator=(const pkt_block_keeper&) = delete;
};
