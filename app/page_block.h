// Large blocks that are mostly zero (the 19 MB save records and their work
// copies) kept out of resident memory. Zeroing gives the block's whole pages
// back to the system instead of writing them; a copy writes only the pages
// that receive a byte other than zero and gives back the others (a page in
// memory that already reads zero is left as it is). A page that is never
// written is never made resident, but on some systems reading it makes it
// so: writers of a whole block skip what page_block_absent names.
// The blocks are ordinary process memory: heap, static storage or private
// anonymous mappings.
#pragma once

#include <cstddef>
#include <vector>

// The system's page size in bytes.
size_t page_block_size();

// Whether the n bytes at block are all zero.
bool page_block_all_zero(const void* block, size_t n);

// Zeroes n bytes at block.
void page_block_zero(void* block, size_t n);

// Keeps the block's whole pages in small pages from now on and zeroes the
// block (page_block_zero). Where the C library asks for huge pages on its
// large blocks, one byte written would otherwise make 2 MB resident, and a
// record with data scattered over it all of its pages.
void page_block_small_pages(void* block, size_t n);

// Copies n bytes from src to dst (the two do not overlap).
void page_block_copy(void* dst, const void* src, size_t n);

// Copies n bytes from src to dst (the two do not overlap), writing only the
// pages of dst whose bytes differ from src: a page that already holds them
// is only read, so copying zeros onto a page never written keeps it out of
// resident memory. Pages of src that are absent (page_block_absent) read
// zero without being read, and so do absent pages of dst.
void page_block_update(void* dst, const void* src, size_t n);

// For each page that holds a byte of the n bytes at block (from the page the
// block starts in), whether it has never been written or was given back, and
// so reads as zero: neither resident nor swapped out. Reading such a page
// makes it resident on some systems, so a writer of a mostly empty block
// can write zeros for it instead. All false when the system does not say.
// Private anonymous memory only (heap, static storage): an absent page of a
// file mapping holds the file's bytes.
std::vector<bool> page_block_absent(const void* block, size_t n);

// Whether every page that holds a byte of the n bytes at block is absent
// (page_block_absent): the bytes read zero, and reading them would only
// make their pages resident. False when the system does not say.
bool page_block_untouched(const void* block, size_t n);
