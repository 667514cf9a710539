// The allocation tracker: every heap block the game keeps is registered under
// a name tag in one fixed table of 8000 records, so the number and total size
// of live blocks can be shown and every block has a readable owner. Pure
// bookkeeping beside the heap: it never frees anything by itself.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int MEM_TAG_MAX = 8000;
constexpr int MEM_TAG_TEXT = 64;  // 63 characters and the terminator

struct mem_tag_rec {
    char tag[MEM_TAG_TEXT];
    void* block;
    uint32_t size;
    uint32_t used;  // 1 while the record holds a block
};

// Records a block under a tag (null records "dummy"); a longer tag is cut to
// 63 characters. With all records in use nothing is recorded.
void mem_tag_add(void* block, uint32_t size, const char* tag);
// Forgets every record of the block (duplicates too).
void mem_tag_del(void* block);
// Allocates under the global heap lock and records the block; a failed
// allocation is recorded as a null block and returns null.
void* mem_tag_alloc(uint32_t size, const char* tag);
// The same, with the block zero-filled (large blocks come zeroed from the
// system without being touched).
void* mem_tag_alloc_zero(uint32_t size, const char* tag);
// Tests: from now on every allocation under exactly this tag fails as an
// exhausted heap makes it fail (null, recorded as a null block); null ends it.
void mem_tag_fail_tag(const char* tag);
// Frees under the global heap lock and forgets the block; null is ignored.
void mem_tag_free(void* block);
// Sum of the sizes of the used records, and their number.
uint32_t mem_tag_total();
uint32_t mem_tag_count();
// The record at index i (0..MEM_TAG_MAX-1), for the statistics view and tests.
const mem_tag_rec* mem_tag_at(int i);
// Renames the tag of a recorded block (used after building an in-memory image).
void mem_tag_rename(void* block, const char* tag);
