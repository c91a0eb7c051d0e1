/*
 * Packs each section's text offsets into shared arrays, as slots, a bitmap or sorted ids,
 * whichever Choose finds cheapest. The order is Plan for each section, Reserve with the totals,
 * then Add for each section, which appends and returns the range that lookups read. Plan and Add
 * both ask Choose, so the room reserved fits what is appended as long as both see the same count
 * and bounds.
 */
#include "table/id_layout.h"

#include <algorithm>
#include <new>

#include "base/checks.h"

namespace talvane {

namespace {

// Widened before subtracting: ids 0 to UINT32_MAX span 2^32, which 32 bits would wrap to 0.
std::uint64_t SpanOf(const EntryRef* first, const EntryRef* last) noexcept {
  return std::uint64_t{last[-1].id} - first->id + 1;
}

}  // namespace

// Compares sizes in bytes. Ids 1, 2, 3, 5, 6 have count 5 and span 6: slots 24, bitmap 32, sorted
// 40, so slots win. A hundred ids over a span of 1000 cost 4000, 592 and 800, so the bitmap wins.
IdLayouts::Kind IdLayouts::Choose(std::size_t count, std::uint64_t span) noexcept {
  const std::uint64_t slots = 4 * span;
  const std::uint64_t bitmap = 4 * std::uint64_t{count} + sizeof(Block) * ((span + 63) / 64);
  const std::uint64_t sorted = 8 * std::uint64_t{count};
  // Slots are the fastest to read: worth half a byte an id more.
  const std::uint64_t least = std::min(bitmap, sorted);
  // A span of 2^32 does not fit IdRange::span, so such a section has to be sorted.
  if (span <= UINT32_MAX && slots <= least + count / 2) return kSlots;
  return span <= UINT32_MAX && bitmap <= sorted ? kBitmap : kSorted;
}

void IdLayouts::Plan(std::size_t count, std::uint32_t low_id, std::uint32_t high_id, Totals* totals) noexcept {
  if (count == 0) return;
  const std::uint64_t span = std::uint64_t{high_id} - low_id + 1;
  switch (Choose(count, span)) {
    case kSlots: totals->texts += static_cast<std::size_t>(span); break;
    case kBitmap:
      totals->texts += count;
      totals->blocks += static_cast<std::size_t>((span + 63) / 64);
      break;
    case kSorted:
      totals->texts += count;
      totals->sorted_ids += count;
      break;
  }
}

void IdLayouts::Reserve(const Totals& totals) {
  // References are counted, and blocks and sorted ids placed, in 32 bits.
  if (totals.texts > UINT32_MAX || totals.blocks > kWhereMask || totals.sorted_ids > kWhereMask) {
    throw std::bad_alloc();
  }
  texts_.reserve(totals.texts);
  blocks_.reserve(totals.blocks);
  sorted_ids_.reserve(totals.sorted_ids);
}

IdRange IdLayouts::Add(const EntryRef* first, const EntryRef* last) noexcept {
  IdRange range;
  range.first = static_cast<std::uint32_t>(texts_.size());
  if (first == last) return range;  // slots, none
  const auto count = static_cast<std::size_t>(last - first);
  // Sorted by id, none twice.
  TALVANE_ASSERT(std::adjacent_find(first, last, [](const EntryRef& a, const EntryRef& b) { return a.id >= b.id; }) ==
                 last);
  const std::uint64_t span = SpanOf(first, last);
  range.low_id = first->id;
  switch (Choose(count, span)) {
    case kSlots:
      range.span = static_cast<std::uint32_t>(span);
      range.layout = std::uint32_t{kSlots} << kKindShift;
      TALVANE_ASSERT(texts_.capacity() - texts_.size() >= span);  // as Reserve made room
      texts_.resize_uninitialized(texts_.size() + static_cast<std::size_t>(span));
      // The new slots are uninitialised, so gaps are marked before the present ids overwrite
      // theirs.
      std::fill(texts_.begin() + range.first, texts_.end(), kNoText);
      for (const EntryRef* p = first; p != last; ++p) texts_[range.first + (p->id - range.low_id)] = p->text;
      break;
    case kBitmap: {
      range.span = static_cast<std::uint32_t>(span);
      range.layout = (std::uint32_t{kBitmap} << kKindShift) | static_cast<std::uint32_t>(blocks_.size());
      const std::size_t base = blocks_.size();
      TALVANE_ASSERT(blocks_.capacity() - base >= (span + 63) / 64 && texts_.capacity() - texts_.size() >= count);
      blocks_.resize_uninitialized(base + static_cast<std::size_t>((span + 63) / 64));
      std::fill(blocks_.begin() + base, blocks_.end(), Block{0, 0, 0});
      for (const EntryRef* p = first; p != last; ++p) {
        // An id 70 above low_id lands in the section's second block, at bit 6.
        const std::uint32_t index = p->id - range.low_id;
        Block& block = blocks_[base + index / 64];
        if (index % 64 < 32) block.low |= std::uint32_t{1} << (index % 64);
        else block.high |= std::uint32_t{1} << (index % 64 - 32);
        // Appended in id order, so a text's place in the section's run equals its id's rank.
        texts_.push_back(p->text);
      }
      // Blocks holding 3, 5 and 2 ids get ranks 0, 3 and 8; Find adds the bits below the id in its
      // own block.
      std::uint32_t rank = 0;
      for (std::size_t b = base; b < blocks_.size(); ++b) {
        blocks_[b].rank = rank;
        rank += CountBits(blocks_[b].low) + CountBits(blocks_[b].high);
      }
      break;
    }
    case kSorted:
      // Here span is the number of ids, which FindSorted takes as the length of its search.
      range.span = static_cast<std::uint32_t>(count);
      range.layout = (std::uint32_t{kSorted} << kKindShift) | static_cast<std::uint32_t>(sorted_ids_.size());
      TALVANE_ASSERT(sorted_ids_.capacity() - sorted_ids_.size() >= count &&
                     texts_.capacity() - texts_.size() >= count);
      for (const EntryRef* p = first; p != last; ++p) {
        sorted_ids_.push_back(p->id);
        texts_.push_back(p->text);
      }
      break;
  }
  return range;
}

// The section's ids and texts run in parallel, so the position found among the ids also picks the
// text. The search may stop at a higher id, hence the equality test.
std::uint32_t IdLayouts::FindSorted(const IdRange& range, std::uint32_t id) const noexcept {
  const std::uint32_t* const begin = sorted_ids_.data() + (range.layout & kWhereMask);
  const std::uint32_t* const end = begin + range.span;
  const std::uint32_t* const at = std::lower_bound(begin, end, id);
  if (at == end || *at != id) return kNoText;
  return texts_[range.first + static_cast<std::uint32_t>(at - begin)];
}

}  // namespace talvane
