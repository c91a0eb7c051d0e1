// IdLayouts: where each section's ids lead, once the load is done.
//
// Every text of the table has one 32-bit reference, its offset in the text
// store; a section's references lie side by side in one shared array, in
// the order of their ids. What tells an id's place in that run depends on
// how the section numbers its texts, and each section gets the layout that
// costs it least:
//   - slots:  ids in a run, or nearly (1, 2, 3, 5, 6, ...): one slot per
//             id from the lowest to the highest, an absent id's slot marked
//             empty. A lookup reads one slot.
//   - bitmap: runs with wide gaps: one bit per id from the lowest to the
//             highest, in blocks of 64 that carry the count of ids before
//             them, so an id's rank is one block and a popcount.
//   - sorted: ids scattered over the 32-bit range: the ids themselves,
//             sorted, searched by halving.
// A slot costs 4 bytes per id of the range, a bitmap 12 bytes per 64 ids of
// the range plus 4 per id present, sorted ids 8 per id present.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "base/bit_count.h"
#include "base/pod_array.h"

namespace talvane {

// The text offset that marks an empty slot; no text starts there, as a
// store never reaches 4 GiB.
inline constexpr std::uint32_t kNoText = UINT32_MAX;

// One section's ids, as a lookup reads them.
struct IdRange {
  std::uint32_t first = 0;   // the section's first reference
  std::uint32_t low_id = 0;  // its lowest id
  std::uint32_t span = 0;    // slots and bitmap: ids from low_id on that the layout covers; sorted: ids present
  std::uint32_t layout = 0;  // the kind, in the top two bits, and where its bitmap blocks or sorted ids start
};

// One entry as the load logs it and the layouts take it: its id, and where
// its text starts in the text store.
struct EntryRef {
  std::uint32_t id;
  std::uint32_t text;  // offset in the text store
};

class IdLayouts {
 public:
  // The text offset filed under `id`, or kNoText.
  std::uint32_t Find(const IdRange& range, std::uint32_t id) const noexcept {
    const std::uint32_t index = id - range.low_id;  // wraps for ids below low_id
    switch (range.layout >> kKindShift) {
      case kSlots: return index < range.span ? texts_[range.first + index] : kNoText;
      case kBitmap: {
        if (index >= range.span) return kNoText;
        const Block& block = blocks_[(range.layout & kWhereMask) + index / 64];
        const std::uint64_t bits = (std::uint64_t{block.high} << 32) | block.low;
        const std::uint64_t below = (std::uint64_t{1} << (index % 64)) - 1;
        if (((bits >> (index % 64)) & 1u) == 0) return kNoText;
        return texts_[range.first + block.rank + CountBits(bits & below)];
      }
      default: return FindSorted(range, id);
    }
  }

  // Sizes the arrays for the sections still to come: `texts` references
  // and so on, as Plan adds them up. Throws std::bad_alloc.
  struct Totals {
    std::size_t texts = 0;
    std::size_t blocks = 0;
    std::size_t sorted_ids = 0;
  };
  static void Plan(std::size_t count, std::uint32_t low_id, std::uint32_t high_id, Totals* totals) noexcept;
  void Reserve(const Totals& totals);

  // Lays out one section's entries, sorted by id, with no id twice.
  // Reserve must have made room for them.
  IdRange Add(const EntryRef* first, const EntryRef* last) noexcept;

 private:
  enum Kind : std::uint32_t { kSlots = 0, kBitmap = 1, kSorted = 2 };
  static constexpr unsigned kKindShift = 30;
  static constexpr std::uint32_t kWhereMask = (std::uint32_t{1} << kKindShift) - 1;

  struct Block {
    std::uint32_t rank;  // ids present in the blocks before this one
    std::uint32_t low;   // bits 0-31: ids rank * 64 + 0 .. 31 from low_id
    std::uint32_t high;  // bits 32-63
  };

  static Kind Choose(std::size_t count, std::uint64_t span) noexcept;
  std::uint32_t FindSorted(const IdRange& range, std::uint32_t id) const noexcept;

  PodArray<std::uint32_t> texts_;  // every section's text offsets
  PodArray<Block> blocks_;
  PodArray<std::uint32_t> sorted_ids_;
};

}  // namespace talvane
