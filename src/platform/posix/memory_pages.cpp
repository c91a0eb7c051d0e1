// On Linux, a block from 256 KiB on is its own mapping, grown and shrunk
// where it lies by mremap (the kernel moves pages, not bytes).
#include <sys/mman.h>

#include "platform/memory_pages.h"

namespace talvane {

bool IsMappedSize(std::size_t size) noexcept { return size >= (std::size_t{256} << 10); }

// Its pages are made at once, in one call, rather than one fault at a time
// as they are first written: every block is written whole soon after.
void* MapBlock(std::size_t size) noexcept {
  void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

void* RemapBlock(void* block, std::size_t old_size, std::size_t new_size) noexcept {
  void* moved = ::mremap(block, old_size, new_size, MREMAP_MAYMOVE);
  return moved == MAP_FAILED ? nullptr : moved;
}

void UnmapBlock(void* block, std::size_t size) noexcept { ::munmap(block, size); }

}  // namespace talvane
