// Blocks of base/system_memory.h grown and shrunk through the sizes where
// their pages end (white box). A mapped block grows where it lies: on
// Windows by committing more of its reservation, on Linux by mremap. A
// byte that the block does not really have (a page left uncommitted, the
// header in front of the block left out of the count) faults when it is
// written, so each size is written at its last byte, and every byte kept
// across a growth must still read back.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/system_memory.h"

namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kHeader = 16;  // what Windows keeps in front of a mapped block

unsigned char PatternAt(std::size_t i) { return static_cast<unsigned char>((i * 131) >> 3); }

// Sizes at and around whole pages, and whole pages less the header, from
// `from` pages to `to` pages.
std::vector<std::size_t> SizesAroundPages(std::size_t from, std::size_t to, std::size_t every) {
  std::vector<std::size_t> sizes;
  for (std::size_t pages = from; pages <= to; pages += every) {
    for (const std::size_t less : {kHeader + 1, kHeader, kHeader - 1, kHeader / 2, std::size_t{1}, std::size_t{0}}) {
      sizes.push_back(pages * kPage - less);
    }
    sizes.push_back(pages * kPage + 1);
  }
  return sizes;
}

// Grows one block through `sizes`, writing each new byte, and checks all
// of them after each step; then shrinks it back through them.
void GrowAndShrinkThrough(const std::vector<std::size_t>& sizes, std::size_t first) {
  auto* block = static_cast<unsigned char*>(talvane::AllocateBlock(first));
  ASSERT_NE(block, nullptr);
  for (std::size_t i = 0; i < first; ++i) block[i] = PatternAt(i);
  std::size_t size = first;
  for (const std::size_t next : sizes) {
    block = static_cast<unsigned char*>(talvane::ResizeBlock(block, size, next));
    ASSERT_NE(block, nullptr) << size << " -> " << next;
    for (std::size_t i = size; i < next; ++i) block[i] = PatternAt(i);  // the last byte too
    const std::size_t kept = size < next ? size : next;
    for (std::size_t i = 0; i < kept; i += 61) ASSERT_EQ(block[i], PatternAt(i)) << size << " -> " << next;
    ASSERT_EQ(block[kept - 1], PatternAt(kept - 1)) << size << " -> " << next;
    size = next;
  }
  for (auto at = sizes.rbegin(); at != sizes.rend(); ++at) {
    block = static_cast<unsigned char*>(talvane::ResizeBlock(block, size, *at));
    ASSERT_NE(block, nullptr);
    size = *at;
    block[size - 1] = PatternAt(size - 1);
    ASSERT_EQ(block[0], PatternAt(0));
  }
  talvane::FreeBlock(block, size);
}

// From one page to 3 MiB, every 37 pages: across the mapping threshold of
// each system (256 KiB on Linux, 1 MiB on Windows) and past twice the size
// of the block's first mapping, where a reservation runs out and the block
// moves.
TEST(MemoryBlocks, GrowingFromMallocThroughPageEdgesKeepsEveryByte) {
  GrowAndShrinkThrough(SizesAroundPages(1, 768, 37), 100);
}

// A block mapped at once (from 1 MiB), grown a page at a time within its
// reservation: every page it gains must be committed before it is written.
TEST(MemoryBlocks, AMappedBlockGrownPageByPageHasEveryPage) {
  GrowAndShrinkThrough(SizesAroundPages(257, 500, 1), 256 * kPage);
}

// A mapped block grown in a few large steps, each within what was first
// reserved for it (Windows reserves twice the first size), every page of
// each growth written: the pages between one growth and the next must be
// committed however the block's record of them went before.
TEST(MemoryBlocks, AMappedBlockGrownInLargeStepsHasEveryPage) {
  GrowAndShrinkThrough({300 * kPage, 380 * kPage - kHeader, 440 * kPage, 510 * kPage - kHeader + 1}, 256 * kPage);
}

// Each size on its own: allocated, grown from the threshold, last byte written.
TEST(MemoryBlocks, GrownToExactlyWholePagesTheLastByteIsWritable) {
  for (const std::size_t size : SizesAroundPages(257, 520, 7)) {
    void* block = talvane::AllocateBlock(std::size_t{1} << 20);
    ASSERT_NE(block, nullptr);
    block = talvane::ResizeBlock(block, std::size_t{1} << 20, size);
    ASSERT_NE(block, nullptr) << size;
    static_cast<unsigned char*>(block)[size - 1] = 0x5a;
    static_cast<volatile unsigned char*>(block)[size - 1];
    talvane::FreeBlock(block, size);
  }
}

}  // namespace
