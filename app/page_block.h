// Large blocks that are mostly zero (the 19 MB save records and their work
// copies) kept out of resident memory. Zeroing gives the block's whole pages
// back to the system instead of writing them; a copy writes only the pages
// that receive a byte other than zero and gives back the others (a page in
// memory that already reads zero is left as it is). A page that is never
// written is never made resident, and reading it costs no memory.
// The blocks are ordinary process memory: heap, static storage or private
// anonymous mappings.
#pragma once

#include <cstddef>

// The system's page size in bytes.
size_t page_block_size();

// Zeroes n bytes at block.
void page_block_zero(void* block, size_t n);

// Copies n bytes from src to dst (the two do not overlap).
void page_block_copy(void* dst, const void* src, size_t n);
