// Marks for the loader's line walk: where in a text lie the bytes that
// end a line (CR, LF, and the NUL that ends the text) or may end an id
// ("=").
//
// The walk reads the whole text once: each block becomes a bit mask of
// its marks, a stretch of blocks becomes a list of where its marks lie,
// and the walk visits the list instead of scanning each line again. A
// block is as many bytes as a size_t has bits, so that a mask is a machine
// word on 32-bit builds too. With SSE2 a block takes a handful of 16-byte
// compares (platform/cpu.h). Nothing here reads outside the
// bytes it is given.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/bit_count.h"
#include "base/checks.h"
#include "platform/cpu.h"


namespace talvane {

// One bit per byte of a block, the lowest bit for its first byte.
using BlockMask = std::size_t;
inline constexpr std::size_t kBlockBytes = sizeof(BlockMask) * 8;

// The marks of the kBlockBytes bytes at `block`.
inline BlockMask MarksOf(const char* block) noexcept {
  BlockMask marks = 0;
  for (std::size_t at = 0; at < kBlockBytes; at += 16) {
    marks |= static_cast<BlockMask>(MatchMask16(block + at, '\r', '\n', '\0', '=')) << at;
  }
  return marks;
}

// The marks of the last `size` (< kBlockBytes) bytes of a text, at
// `block`: they are copied into a block padded with spaces, which are no
// marks.
inline BlockMask MarksOfTail(const char* block, std::size_t size) noexcept {
  char padded[kBlockBytes];
  std::memset(padded, ' ', kBlockBytes);
  if (size != 0) std::memcpy(padded, block, size);
  return MarksOf(padded);
}

// The walk takes the text a stretch at a time: it lists where the marks
// (CR, LF, NUL and "=") of a stretch lie, then visits them in order. A
// stretch stays in the first-level cache between the two, and the visit
// runs from mark to mark without a branch at every block's end, which a
// processor cannot foresee.
inline constexpr std::size_t kStretchBytes = 64 * kBlockBytes;

// A stretch's marks, as offsets from its start, in order.
struct StretchMarks {
  // Offsets written at once for a block: 6 for 64 bytes, about what lines
  // of ordinary length hold (an "=" and a CR LF every 40 to 60 bytes).
  static constexpr std::size_t kPerRound = kBlockBytes * 3 / 32;
  std::uint16_t offsets[kStretchBytes + kPerRound];  // room for a round past the last mark
  std::size_t count = 0;
};
static_assert(kStretchBytes <= 65536, "offsets in a stretch must fit 16 bits");

// Lists the marks of the `size` (<= kStretchBytes) bytes at `stretch`.
inline void FindMarks(const char* stretch, std::size_t size, StretchMarks& marks) noexcept {
  TALVANE_ASSERT(size <= kStretchBytes);
  constexpr BlockMask kTopBit = BlockMask{1} << (kBlockBytes - 1);
  std::size_t count = 0;
  for (std::size_t base = 0; base < size; base += kBlockBytes) {
    BlockMask bits = size - base >= kBlockBytes ? MarksOf(stretch + base) : MarksOfTail(stretch + base, size - base);
    if (bits == 0) continue;  // inside a long line
    const unsigned found = CountBits(bits);
    // Offsets are written a round at a time, whatever the block holds, so
    // that the usual block, with a few marks, takes no branch on how many;
    // what lies past `found` is overwritten or never read. (The top bit,
    // or'ed in, keeps countr_zero from testing for 0.)
    std::uint16_t* out = marks.offsets + count;
    for (unsigned round = 0; round < found; round += StretchMarks::kPerRound) {
      for (std::size_t k = 0; k < StretchMarks::kPerRound; ++k) {
        out[k] = static_cast<std::uint16_t>(base + static_cast<unsigned>(std::countr_zero(bits | kTopBit)));
        bits &= bits - 1u;
      }
      out += StretchMarks::kPerRound;
    }
    count += found;
  }
  marks.count = count;
}

}  // namespace talvane
