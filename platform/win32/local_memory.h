#pragma once
// Local memory blocks: allocations the suite can recognise again when asked to free them.
#include <cstddef>

namespace win32 {

// A zero-filled block; nullptr when out of memory.
void* local_alloc(std::size_t size);
// True when the pointer is a block from local_alloc not yet freed (its handle exists).
bool local_is_block(const void* block);
// Frees a block of ours; false when the pointer is none.
bool local_free(void* block);

}  // namespace win32
