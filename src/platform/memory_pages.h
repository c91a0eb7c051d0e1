// What base/system_memory.cpp asks of the system, one file per platform:
// platform/posix/memory_pages.cpp, platform/windows/memory_pages.cpp.
#pragma once

#include <cstddef>

namespace talvane {

// Whether a block of `size` bytes is mapped from the system rather than
// taken from malloc.
bool IsMappedSize(std::size_t size) noexcept;

// A mapping of `size` bytes, or null.
void* MapBlock(std::size_t size) noexcept;

// The mapping resized where the system can do it without a copy of ours
// (it may move), or null, the mapping left as it was.
void* RemapBlock(void* block, std::size_t old_size, std::size_t new_size) noexcept;

void UnmapBlock(void* block, std::size_t size) noexcept;

}  // namespace talvane
