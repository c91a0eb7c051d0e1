#include <cstdlib>

#include "table/system_memory.h"

namespace talvane {

// msvcrt's heap maps large blocks from the system by itself and gives
// them back when they are freed.
void* AllocateBlock(std::size_t size) noexcept { return size == 0 ? nullptr : std::malloc(size); }

void* ResizeBlock(void* block, std::size_t, std::size_t new_size) noexcept { return std::realloc(block, new_size); }

void FreeBlock(void* block, std::size_t) noexcept { std::free(block); }

}  // namespace talvane
