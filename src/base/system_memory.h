// Blocks of memory for the table's large arrays: the file buffer that
// becomes the text store, the load's entry log, the layouts.
//
// Large blocks are mapped from the system itself, grown and shrunk where
// they lie, and unmapped when freed: every byte the load gives back leaves
// the process at once (platform/posix/memory_pages.cpp, platform/windows/memory_pages.cpp
// say how). glibc's malloc would serve such blocks from its heap once a few
// large ones have been freed (its mapping threshold rises), and the heap
// keeps what is freed there, so a load's transient arrays would stay in the
// host's memory; msvcrt's realloc copies a large block at every growth.
// Small blocks come from the C runtime's malloc.
#pragma once

#include <cstddef>

namespace talvane {

// `size` bytes, uninitialised, or null. A size of 0 gives null.
void* AllocateBlock(std::size_t size) noexcept;

// The block of `old_size` bytes, resized to `new_size` (not 0), its first
// min(old_size, new_size) bytes kept; or null, the block left as it was.
void* ResizeBlock(void* block, std::size_t old_size, std::size_t new_size) noexcept;

// Gives back a block of `size` bytes; null is fine.
void FreeBlock(void* block, std::size_t size) noexcept;

}  // namespace talvane
