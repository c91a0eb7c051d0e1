// PendingEntries: the entries of a table that is still being loaded.
//
// While the loader files entries, the table only logs them, in file order,
// and tells a duplicate at once; the final id layouts (table/id_layout.h)
// are laid out in one go when the load is done and every section's ids are
// known.
//
// The log holds (id, text) pairs; which section they belong to is kept per
// run, a stretch of entries under one header, so that sections opened
// again cost a run each and no byte per entry.
//
// Telling a duplicate costs nothing for ids above the highest or below the
// lowest that a section holds so far, which covers ids in rising or falling
// order, however far apart. Only when an id falls between them does the
// section get a set of its ids, made once from its runs and kept from then
// on: a bitmap over its range, or, for ids so far apart that a bitmap would
// cost more than 16 bytes an id, a hash of the section's own ids, keyed like
// every hash of the table so that crafted ids cannot crowd it.
//
// A load that needs no verdict at each entry (the library's own, as against
// the command-line tool's) can leave that to the end instead: with
// DeferDuplicates, an id that falls between is logged as it is, and the sort
// that lays the section out drops every later copy of an id, keeping the one
// filed first. Scattered ids then cost no set and no hashing at all.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/pod_array.h"
#include "table/id_layout.h"
#include "table/id_set.h"

namespace talvane {

class PendingEntries {
 public:
  explicit PendingEntries(const HashKey& key) noexcept : sets_(key) {}

  // From now on Insert tells no duplicate that would need a section's id
  // set: it logs the entry and returns true, and Drain drops it.
  void DeferDuplicates() noexcept { defer_duplicates_ = true; }

  // A new section, numbered in the order of these calls. Throws
  // std::bad_alloc.
  void AddSection() { sections_.push_back(SectionState{}); }

  // Logs the entry unless (section, id) is logged already. Returns whether
  // it was logged. Throws std::bad_alloc; the load then fails whole.
  bool Insert(std::uint32_t section, std::uint32_t id, std::uint32_t text) {
    // Most entries of a file are above the highest id of their section,
    // under the header just read (the next id, or one after a gap): one log
    // entry (and no set to file it in: none yet, or duplicates deferred).
    SectionState& state = sections_[section];
    if (id > state.high && state.count != 0 && state.set >= kDeferred && last_section_ == section &&
        log_.size() < log_.capacity()) {
      log_.push_back_within_capacity(EntryRef{id, text});
      state.high = id;
      ++state.count;
      return true;
    }
    return InsertAnywhere(section, id, text);
  }

  bool Contains(std::uint32_t section, std::uint32_t id) const noexcept;
  // Where the text of (section, id) lies, or kNoText. At once for the entry
  // logged last; any other costs a pass over the section's runs.
  std::uint32_t TextOffsetOf(std::uint32_t section, std::uint32_t id) const noexcept;

  std::size_t size() const noexcept { return log_.size(); }

  // Calls `f(count, low_id, high_id)` for each section, in order, with the
  // number of distinct ids (counting those of the sections whose
  // duplicates were deferred first). Throws std::bad_alloc.
  template <class F>
  void ForEachSection(F f) {
    CountDeferred();
    for (const SectionState& s : sections_) f(s.count, s.low, s.high);
  }

  // Hands each section's pairs, sorted by id, no id twice, to
  // `lay_out(section, first, last)`, in section order, and is empty
  // afterwards. Throws std::bad_alloc.
  template <class LayOut>
  void Drain(LayOut lay_out);

 private:
  static constexpr std::uint32_t kNoSet = UINT32_MAX;
  static constexpr std::uint32_t kDeferred = UINT32_MAX - 1;  // as `set`: ids may repeat in the log
  static constexpr std::uint32_t kNoRun = UINT32_MAX;
  static constexpr std::uint32_t kNoSection = UINT32_MAX;
  struct SectionState {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    std::uint32_t count = 0;
    std::uint32_t set = kNoSet;  // its id set in sets_ once an id fell between low and high, or kDeferred
    std::uint32_t last_run = kNoRun;
  };
  struct Run {
    std::uint32_t first;          // its first entry in the log; it ends where the next run starts
    std::uint32_t previous_same;  // the section's run before this one, or kNoRun
  };

  bool InsertAnywhere(std::uint32_t section, std::uint32_t id, std::uint32_t text);
  // Sorts by id, `spare` lent as room: a radix sort, a byte at a time, for
  // sections whose ids came in any order (scattered ids are the case
  // that needs it, and a comparison sort mispredicts at every step there).
  static void SortById(PodArray<EntryRef>& items, PodArray<EntryRef>& spare);
  void MakeSet(SectionState& state);
  // Gathers a section's pairs into `into`, sorted by id, no id twice: of
  // repeated ids the one with the lowest text offset, which is the one
  // filed first, as texts are packed in file order.
  void GatherSorted(const SectionState& state, PodArray<EntryRef>& into, PodArray<EntryRef>& spare) const;
  static void DropLaterCopies(PodArray<EntryRef>& sorted) noexcept;
  // Sets `count` of every deferred section to its number of distinct ids.
  void CountDeferred();
  std::size_t RunEnd(std::size_t run) const noexcept {
    return run + 1 < runs_.size() ? runs_[run + 1].first : log_.size();
  }
  // Calls f(entry) for each logged entry of the section, last run first.
  template <class F>
  void ForEachEntry(const SectionState& state, F f) const {
    for (std::uint32_t r = state.last_run; r != kNoRun; r = runs_[r].previous_same) {
      for (std::size_t i = runs_[r].first; i < RunEnd(r); ++i) f(log_[i]);
    }
  }

  PodArray<SectionState> sections_;
  PodArray<Run> runs_;
  PodArray<EntryRef> log_;
  IdSets sets_;
  std::uint32_t last_section_ = kNoSection;  // the section of the last run
  bool defer_duplicates_ = false;
  bool counted_ = false;  // CountDeferred has run
};

template <class LayOut>
void PendingEntries::Drain(LayOut lay_out) {
  // What the load no longer needs goes before the layouts take room: the
  // id sets, and the log's unused tail (given back where it lies).
  sets_.Release();
  log_.shrink_to_fit();
  PodArray<EntryRef> scratch;
  PodArray<EntryRef> spare;
  const auto by_id = [](const EntryRef& a, const EntryRef& b) { return a.id < b.id; };
  const auto by_falling_id = [](const EntryRef& a, const EntryRef& b) { return a.id > b.id; };
  for (std::size_t s = 0; s < sections_.size(); ++s) {
    const SectionState& state = sections_[s];
    const EntryRef* first = nullptr;
    const EntryRef* last = nullptr;
    // A section under one header, numbered upwards, is laid out from the log.
    if (state.last_run != kNoRun && runs_[state.last_run].previous_same == kNoRun) {
      first = log_.begin() + runs_[state.last_run].first;
      last = log_.begin() + RunEnd(state.last_run);
    }
    // (Whether the run rises is asked once: the usual section takes one
    // pass over its part of the log before it is laid out.)
    const bool rising = first != nullptr && std::is_sorted(first, last, by_id);
    if (first != nullptr && !rising && std::is_sorted(first, last, by_falling_id)) {
      // Numbered downwards: the run, backwards.
      scratch.empty_keeping_room();
      scratch.make_room(static_cast<std::size_t>(last - first));
      for (const EntryRef* e = last; e != first;) scratch.push_back_within_capacity(*--e);
      first = scratch.begin();
      last = scratch.end();
    } else if (!rising) {
      GatherSorted(state, scratch, spare);
      first = scratch.begin();
      last = scratch.end();
    }
    lay_out(static_cast<std::uint32_t>(s), first, last);
  }
  log_.clear();
  runs_.clear();
  sections_.clear();
}

}  // namespace talvane
