/*
 * Picks heap or mapped pages from a block's size alone and keeps no record of the choice, so
 * callers must pass back the exact size last allocated or resized to.
 */
#include "base/system_memory.h"

#include <cstdlib>
#include <cstring>

#include "base/checks.h"
#include "platform/memory_pages.h"

namespace talvane {

void* AllocateBlock(std::size_t size) noexcept {
  if (size == 0) return nullptr;
  return IsMappedSize(size) ? MapBlock(size) : std::malloc(size);
}

void* ResizeBlock(void* block, std::size_t old_size, std::size_t new_size) noexcept {
  TALVANE_ASSERT(new_size != 0);
  TALVANE_ASSERT(block != nullptr || old_size == 0);
  if (block == nullptr) return AllocateBlock(new_size);
  if (IsMappedSize(old_size) && IsMappedSize(new_size)) {
    // A refused remap falls through to the copy below, whereas a failed realloc returns null at
    // once, the old block intact.
    if (void* resized = RemapBlock(block, old_size, new_size)) return resized;
  } else if (!IsMappedSize(old_size) && !IsMappedSize(new_size)) {
    return std::realloc(block, new_size);
  }
  // Across the threshold, or a mapping that cannot be resized: a new block,
  // the bytes copied, the old one freed.
  void* moved = AllocateBlock(new_size);
  if (moved == nullptr) return nullptr;
  // The smaller size keeps the copy inside both blocks.
  std::memcpy(moved, block, old_size < new_size ? old_size : new_size);
  FreeBlock(block, old_size);
  return moved;
}

void FreeBlock(void* block, std::size_t size) noexcept {
  if (block == nullptr) return;
  // A wrong size here could hand mapped pages to std::free.
  if (IsMappedSize(size)) UnmapBlock(block, size);
  else std::free(block);
}

}  // namespace talvane
