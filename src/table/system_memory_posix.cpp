#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

#include "table/system_memory.h"

namespace talvane {

namespace {

constexpr std::size_t kMapFrom = std::size_t{256} << 10;

bool Mapped(std::size_t size) noexcept { return size >= kMapFrom; }

// Its pages are made at once, in one call, rather than one fault at a time
// as they are first written: every block is written whole soon after.
void* Map(std::size_t size) noexcept {
  void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

}  // namespace

void* AllocateBlock(std::size_t size) noexcept {
  if (size == 0) return nullptr;
  return Mapped(size) ? Map(size) : std::malloc(size);
}

void* ResizeBlock(void* block, std::size_t old_size, std::size_t new_size) noexcept {
  if (block == nullptr) return AllocateBlock(new_size);
  if (Mapped(old_size) && Mapped(new_size)) {
    void* moved = ::mremap(block, old_size, new_size, MREMAP_MAYMOVE);
    return moved == MAP_FAILED ? nullptr : moved;
  }
  if (!Mapped(old_size) && !Mapped(new_size)) return std::realloc(block, new_size);
  // Across the threshold: a new block, the bytes copied, the old one freed.
  void* moved = AllocateBlock(new_size);
  if (moved == nullptr) return nullptr;
  std::memcpy(moved, block, old_size < new_size ? old_size : new_size);
  FreeBlock(block, old_size);
  return moved;
}

void FreeBlock(void* block, std::size_t size) noexcept {
  if (block == nullptr) return;
  if (Mapped(size)) ::munmap(block, size);
  else std::free(block);
}

}  // namespace talvane
