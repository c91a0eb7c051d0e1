/*
 * Files the entries that the header's inline fast path passes on, answers lookups while the load
 * is running, and sorts a section's entries for layout. Entries go into one shared log, and each
 * section chains its runs backwards through it, so every pass over a section meets its newest run
 * first. Bounds settle most duplicate questions; an id between them needs the section's set, or
 * waits for the sort if duplicates are deferred.
 */
#include "table/pending_entries.h"

#include <algorithm>
#include <new>
#include <utility>

namespace talvane {

bool PendingEntries::InsertAnywhere(std::uint32_t section, std::uint32_t id, std::uint32_t text) {
  SectionState& state = sections_[section];
  const bool between = state.count != 0 && id <= state.high && id >= state.low;
  // A section holding 10 and 20 refuses either at once, lets 25 through as new, and needs more
  // than its bounds only for 15.
  if (between && (state.count == 1 || id == state.low || id == state.high)) return false;
  // Log positions and run numbers are kept in 32 bits, and run numbers must stay below kNoRun,
  // which ends a chain.
  if (log_.size() >= UINT32_MAX - 1 || runs_.size() >= kNoRun - 1) throw std::bad_alloc();
  if (between && state.set == kNoSet) {
    if (defer_duplicates_) state.set = kDeferred;
    else MakeSet(state);
  }
  // An empty section's bounds are placeholder zeros, so its first id sets both.
  const std::uint32_t low = state.count == 0 ? id : std::min(state.low, id);
  const std::uint32_t high = state.count == 0 ? id : std::max(state.high, id);
  // One probe tells a duplicate and files a new id.
  if (state.set != kNoSet && state.set != kDeferred && !sets_.Add(state.set, id, state.count, low, high)) return false;
  // Room for both arrays is taken before either grows, so a failed allocation cannot leave a run
  // without its entry.
  log_.make_room(log_.size() + 1);
  if (last_section_ != section) runs_.make_room(runs_.size() + 1);

  if (last_section_ != section) {
    // The run starts at the log's present size, so it must be recorded before the entry is pushed.
    runs_.push_back(Run{static_cast<std::uint32_t>(log_.size()), state.last_run});
    state.last_run = static_cast<std::uint32_t>(runs_.size() - 1);
    last_section_ = section;
  }
  log_.push_back(EntryRef{id, text});
  state.low = low;
  state.high = high;
  ++state.count;
  return true;
}

void PendingEntries::SortById(PodArray<EntryRef>& items, PodArray<EntryRef>& spare) {
  if (items.size() < 64) {
    std::sort(items.begin(), items.end(), [](const EntryRef& a, const EntryRef& b) { return a.id < b.id; });
    return;
  }
  // One pass counts all four bytes: reordering the items later leaves these counts unchanged.
  std::size_t counts[4][256] = {};
  for (const EntryRef& item : items) {
    for (unsigned byte = 0; byte < 4; ++byte) ++counts[byte][(item.id >> (8 * byte)) & 0xffu];
  }
  spare.resize_uninitialized(items.size());
  for (unsigned byte = 0; byte < 4; ++byte) {
    std::size_t* const count = counts[byte];
    if (count[(items[0].id >> (8 * byte)) & 0xffu] == items.size()) continue;  // one value: nothing moves
    std::size_t at = 0;
    // Turns counts into starting positions: 2, 0, 3 become 0, 2, 2.
    for (std::size_t value = 0; value < 256; ++value) at += std::exchange(count[value], at);
    // Going forwards keeps equal bytes in their earlier order, which preserves the work of the
    // lower-byte passes.
    for (const EntryRef& item : items) spare[count[(item.id >> (8 * byte)) & 0xffu]++] = item;
    std::swap(items, spare);
  }
}

void PendingEntries::GatherSorted(const SectionState& state, PodArray<EntryRef>& into,
                                  PodArray<EntryRef>& spare) const {
  into.empty_keeping_room();
  into.make_room(state.count);
  ForEachEntry(state, [&](const EntryRef& e) { into.push_back(e); });
  SortById(into, spare);
  if (state.set == kDeferred) DropLaterCopies(into);
}

// Equal ids are neighbours here but in no promised text order, hence the minimum: texts 40 and 10
// under one id leave 10.
void PendingEntries::DropLaterCopies(PodArray<EntryRef>& sorted) noexcept {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (kept != 0 && sorted[kept - 1].id == sorted[i].id) {
      sorted[kept - 1].text = std::min(sorted[kept - 1].text, sorted[i].text);
    } else {
      sorted[kept++] = sorted[i];
    }
  }
  sorted.resize_uninitialized(kept);
}

void PendingEntries::CountDeferred() {
  if (counted_) return;
  counted_ = true;
  PodArray<EntryRef> scratch;
  PodArray<EntryRef> spare;
  for (SectionState& state : sections_) {
    if (state.set != kDeferred) continue;
    GatherSorted(state, scratch, spare);
    state.count = static_cast<std::uint32_t>(scratch.size());
  }
}

// The section's ids so far, from its runs: made the first time an id falls
// between its lowest and highest.
void PendingEntries::MakeSet(SectionState& state) {
  const std::uint32_t set = sets_.Make();
  std::uint32_t count = 0;
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  ForEachEntry(state, [&](const EntryRef& e) {
    low = count == 0 ? e.id : std::min(low, e.id);
    high = count == 0 ? e.id : std::max(high, e.id);
    sets_.Add(set, e.id, count++, low, high);
  });
  // Stored only once filled, so the section never points to a partial set.
  state.set = set;
}

bool PendingEntries::Contains(std::uint32_t section, std::uint32_t id) const noexcept {
  const SectionState& state = sections_[section];
  if (state.count == 0 || id > state.high || id < state.low) return false;
  if (state.count == 1 || id == state.low || id == state.high) return true;
  if (state.set != kNoSet && state.set != kDeferred) return sets_.Contains(state.set, id);
  // A reader that asks before the load has filed any id between: the load
  // makes the set at the first such id, so this pass comes once a section.
  bool found = false;
  ForEachEntry(state, [&](const EntryRef& e) { found = found || e.id == id; });
  return found;
}

std::uint32_t PendingEntries::TextOffsetOf(std::uint32_t section, std::uint32_t id) const noexcept {
  if (!Contains(section, id)) return kNoText;
  if (last_section_ == section && log_.back().id == id) return log_.back().text;
  std::uint32_t text = kNoText;
  ForEachEntry(sections_[section], [&](const EntryRef& e) {
    // The first filed, where duplicates were deferred and the log may
    // hold an id more than once: its text lies lowest.
    if (e.id == id && e.text < text) text = e.text;
  });
  return text;
}

}  // namespace talvane
