// Marks for the loader's line walk: where in a text lie the bytes that
// end a line (CR, LF, and the NUL that ends the text) or may end an id
// ("=").
//
// The walk reads the whole text once: each 64-byte block becomes bit masks
// of its marks, a stretch of blocks becomes a list of where its marks lie,
// and the walk visits the list instead of scanning each line again. A mask
// is a machine word, so a block has one on 64-bit builds and two on 32-bit
// ones. With SSE2 a block takes four 16-byte compares (platform/cpu.h).
// Nothing here reads outside the bytes it is given.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/bit_count.h"
#include "base/checks.h"
#include "platform/cpu.h"

namespace talvane {

// One bit per byte of the bytes a word covers, the lowest bit for the
// first of them.
using MarkWord = std::size_t;
inline constexpr std::size_t kWordBytes = sizeof(MarkWord) * 8;
inline constexpr std::size_t kBlockBytes = 64;
inline constexpr std::size_t kWordsPerBlock = kBlockBytes / kWordBytes;
static_assert(kBlockBytes % kWordBytes == 0 && kWordBytes % 16 == 0);

// A block's marks, word by word in the order of the bytes.
struct BlockMarks {
  MarkWord words[kWordsPerBlock];
};

// The marks of the kBlockBytes bytes at `block`.
inline BlockMarks MarksOf(const char* block) noexcept {
  BlockMarks marks{};
  for (std::size_t at = 0; at < kBlockBytes; at += 16) {
    marks.words[at / kWordBytes] |= static_cast<MarkWord>(MatchMask16(block + at, '\r', '\n', '\0', '='))
                                    << (at % kWordBytes);
  }
  return marks;
}

// The marks of the last `size` (< kBlockBytes) bytes of a text, at
// `block`: they are copied into a block padded with spaces, which are no
// marks.
inline BlockMarks MarksOfTail(const char* block, std::size_t size) noexcept {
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
  // Offsets written at once for a word: 6 for 64 bytes, about what lines
  // of ordinary length hold (an "=" and a CR LF every 40 to 60 bytes).
  static constexpr std::size_t kPerRound = kWordBytes * 3 / 32;
  std::uint16_t offsets[kStretchBytes + kPerRound];  // room for a round past the last mark
  std::size_t count = 0;
};
static_assert(kStretchBytes <= 65536, "offsets in a stretch must fit 16 bits");

// How far ahead of the block at hand FindMarks asks for the text's bytes:
// a stretch, so that the next stretch's come in while this one is read.
// The file was just read into memory, but a large one no longer lies in
// the caches; this saves about 2% of a load of the 32-bit DLL under Wine
// (1.5% at 1 KiB ahead, as much at 16 KiB).
inline constexpr std::size_t kReadAhead = kStretchBytes;

// Lists the marks of the `size` (<= kStretchBytes) bytes at `stretch`, of
// `text_left` bytes from `stretch` to the text's end; the bytes kReadAhead
// ahead of each block are asked for (platform/cpu.h) while the block is
// read, where the text goes on that far.
inline void FindMarks(const char* stretch, std::size_t size, std::size_t text_left, StretchMarks& marks) noexcept {
  TALVANE_ASSERT(size <= kStretchBytes && size <= text_left);
  constexpr MarkWord kTopBit = MarkWord{1} << (kWordBytes - 1);
  std::size_t count = 0;
  for (std::size_t base = 0; base < size; base += kBlockBytes) {
    if (text_left - base > kReadAhead) PrefetchForRead(stretch + base + kReadAhead);
    const BlockMarks block =
        size - base >= kBlockBytes ? MarksOf(stretch + base) : MarksOfTail(stretch + base, size - base);
    MarkWord any = 0;
    for (const MarkWord word : block.words) any |= word;
    if (any == 0) continue;  // inside a long line
    for (std::size_t w = 0; w < kWordsPerBlock; ++w) {
      MarkWord bits = block.words[w];
      const unsigned found = CountBits(bits);
      const std::size_t word_base = base + w * kWordBytes;
      // Offsets are written a round at a time, whatever the word holds, so
      // that the usual word, with a few marks, takes no branch on how many;
      // what lies past `found` is overwritten or never read. A word without
      // marks (one half of a block on 32-bit builds) still writes a round,
      // over room that the next marks take. (The top bit, or'ed in, keeps
      // countr_zero from testing for 0.)
      std::uint16_t* out = marks.offsets + count;
      unsigned round = 0;
      do {
        for (std::size_t k = 0; k < StretchMarks::kPerRound; ++k) {
          out[k] = static_cast<std::uint16_t>(word_base + static_cast<unsigned>(std::countr_zero(bits | kTopBit)));
          bits &= bits - 1u;
        }
        out += StretchMarks::kPerRound;
        round += StretchMarks::kPerRound;
      } while (round < found);
      count += found;
    }
  }
  marks.count = count;
}

}  // namespace talvane
