// On Windows, a block from 1 MiB on is reserved from the system at twice
// its size and committed only as far as it is used, so that it grows in
// place, page by page, as the load's log does; msvcrt's realloc would copy
// it at every growth. Shrinking decommits the tail, which gives its memory
// back at once. Should the address space not hold twice the size (a 32-bit
// process and a large file), the block is reserved at its size. A header in
// front of the block says how much is reserved and committed; the block
// itself starts 16 bytes in, so it stays 16-byte aligned.
#include <windows.h>

#include <cstdint>

#include "platform/memory_pages.h"

namespace talvane {

namespace {

constexpr std::size_t kHeader = 16;
constexpr std::size_t kPage = 4096;

struct Reservation {
  std::size_t reserved;   // bytes of address space from the header on
  std::size_t committed;  // bytes of it committed
};

std::size_t PagesFor(std::size_t bytes) noexcept { return (bytes + kPage - 1) / kPage * kPage; }

Reservation* HeaderOf(void* block) noexcept {
  return reinterpret_cast<Reservation*>(static_cast<char*>(block) - kHeader);
}

}  // namespace

bool IsMappedSize(std::size_t size) noexcept { return size >= (std::size_t{1} << 20); }

void* MapBlock(std::size_t size) noexcept {
  if (size > SIZE_MAX / 2 - kHeader - kPage) return nullptr;
  const std::size_t needed = PagesFor(size + kHeader);
  std::size_t reserved = PagesFor(2 * size + kHeader);
  void* base = VirtualAlloc(nullptr, reserved, MEM_RESERVE, PAGE_NOACCESS);
  if (base == nullptr) {
    reserved = needed;
    base = VirtualAlloc(nullptr, reserved, MEM_RESERVE, PAGE_NOACCESS);
    if (base == nullptr) return nullptr;
  }
  if (VirtualAlloc(base, needed, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
    VirtualFree(base, 0, MEM_RELEASE);
    return nullptr;
  }
  auto* header = static_cast<Reservation*>(base);
  header->reserved = reserved;
  header->committed = needed;
  return static_cast<char*>(base) + kHeader;
}

void* RemapBlock(void* block, std::size_t, std::size_t new_size) noexcept {
  Reservation* const header = HeaderOf(block);
  char* const base = reinterpret_cast<char*>(header);
  if (new_size > SIZE_MAX - kHeader - kPage) return nullptr;
  const std::size_t needed = PagesFor(new_size + kHeader);
  if (needed > header->reserved) return nullptr;
  if (needed > header->committed) {
    if (VirtualAlloc(base + header->committed, needed - header->committed, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
      return nullptr;
    }
  } else if (needed < header->committed) {
    VirtualFree(base + needed, header->committed - needed, MEM_DECOMMIT);
  }
  header->committed = needed;
  return block;
}

void UnmapBlock(void* block, std::size_t) noexcept { VirtualFree(HeaderOf(block), 0, MEM_RELEASE); }

}  // namespace talvane
