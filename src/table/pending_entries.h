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
// order. For an id between them, each section with two ids or more keeps
// a bitmap over its range; a section whose ids scatter so far that its
// bitmap would cost more than 16 bytes an id moves its ids to one hash of
// (section, id) pairs, keyed like every hash of the table so that crafted
// ids cannot crowd it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "table/hash_key.h"
#include "table/id_layout.h"
#include "table/pod_array.h"

namespace talvane {

class PendingEntries {
 public:
  explicit PendingEntries(const HashKey& key) noexcept : key_(key) {}

  // A new section, numbered in the order of these calls. Throws
  // std::bad_alloc.
  void AddSection() { sections_.push_back(SectionState{}); }

  // Logs the entry unless (section, id) is logged already. Returns whether
  // it was logged. Throws std::bad_alloc; the load then fails whole.
  bool Insert(std::uint32_t section, std::uint32_t id, std::uint32_t text) {
    // Most entries of a file are the next id of their section's run, under
    // the header just read: one bit and one log entry.
    SectionState& state = sections_[section];
    if (state.bits != kNone && id - state.high == 1 && runs_.back().section == section &&
        log_.size() < log_.capacity()) {
      IdBitmap& bitmap = bitmaps_[state.bits];
      if (id / 64 - bitmap.base < bitmap.words.size()) {
        bitmap.Set(id);
        log_.push_back(IdText{id, text});
        state.high = id;
        ++state.count;
        return true;
      }
    }
    return InsertAnywhere(section, id, text);
  }

  bool Contains(std::uint32_t section, std::uint32_t id) const noexcept;
  // Where the text of (section, id) lies, or kNoText. At once for the entry
  // logged last; any other costs a pass over the section's runs.
  std::uint32_t TextOf(std::uint32_t section, std::uint32_t id) const noexcept;

  std::size_t size() const noexcept { return log_.size(); }

  // Calls `f(count, low_id, high_id)` for each section, in order.
  template <class F>
  void ForEachSection(F f) const {
    for (const SectionState& s : sections_) f(s.count, s.low, s.high);
  }

  // Hands each section's pairs, sorted by id, to `lay_out(section, first,
  // last)`, in section order, and is empty afterwards. Throws
  // std::bad_alloc.
  template <class LayOut>
  void Drain(LayOut lay_out);

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  struct SectionState {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    std::uint32_t count = 0;
    std::uint32_t bits = kNone;  // its bitmap in bitmaps_; kNone: none, or its ids are hashed
    bool hashed = false;
  };
  struct Run {
    std::uint32_t section;
    std::uint32_t first;  // its first entry in the log; it ends where the next run starts
  };
  struct IdBitmap {
    std::uint32_t base = 0;  // id / 64 of words[0]
    std::vector<std::uint64_t> words;
    bool Test(std::uint32_t id) const noexcept {
      const std::uint32_t w = id / 64 - base;  // wraps below base
      return w < words.size() && ((words[w] >> (id % 64)) & 1u) != 0;
    }
    void Set(std::uint32_t id) noexcept { words[id / 64 - base] |= std::uint64_t{1} << (id % 64); }
    void Cover(std::uint32_t id);
  };

  bool InsertAnywhere(std::uint32_t section, std::uint32_t id, std::uint32_t text);
  void Mark(SectionState& state, std::uint32_t section, std::uint32_t id);
  void MoveToHash(SectionState& state, std::uint32_t section);
  std::uint64_t* HashSlot(std::uint64_t key) noexcept;
  const std::uint64_t* HashSlot(std::uint64_t key) const noexcept;
  void GrowHashIfFull();
  std::size_t RunEnd(std::size_t run) const noexcept {
    return run + 1 < runs_.size() ? runs_[run + 1].first : log_.size();
  }

  HashKey key_;
  std::vector<SectionState> sections_;
  std::vector<Run> runs_;
  PodArray<IdText> log_;
  std::vector<IdBitmap> bitmaps_;
  std::vector<std::uint64_t> hash_;  // (section << 32 | id) + 1, 0 free; at most half full
  std::size_t hashed_ = 0;
};

template <class LayOut>
void PendingEntries::Drain(LayOut lay_out) {
  std::vector<std::uint64_t>().swap(hash_);
  std::vector<IdBitmap>().swap(bitmaps_);

  // Each section's runs, in file order: counted, then placed.
  const std::size_t sections = sections_.size();
  std::vector<std::uint32_t> run_start(sections + 1, 0);
  for (const Run& run : runs_) ++run_start[run.section + 1];
  for (std::size_t s = 0; s < sections; ++s) run_start[s + 1] += run_start[s];
  std::vector<std::uint32_t> runs_of(runs_.size());
  {
    std::vector<std::uint32_t> next(run_start.begin(), run_start.end() - 1);
    for (std::size_t r = 0; r < runs_.size(); ++r) runs_of[next[runs_[r].section]++] = static_cast<std::uint32_t>(r);
  }

  std::vector<IdText> scratch;
  const auto by_id = [](const IdText& a, const IdText& b) { return a.id < b.id; };
  for (std::size_t s = 0; s < sections; ++s) {
    const std::uint32_t* const first_run = runs_of.data() + run_start[s];
    const std::uint32_t* const last_run = runs_of.data() + run_start[s + 1];
    const IdText* first = nullptr;
    const IdText* last = nullptr;
    if (last_run - first_run == 1) {
      first = log_.begin() + runs_[*first_run].first;
      last = log_.begin() + RunEnd(*first_run);
    }
    if (first == nullptr || !std::is_sorted(first, last, by_id)) {
      scratch.clear();
      for (const std::uint32_t* r = first_run; r != last_run; ++r) {
        scratch.insert(scratch.end(), log_.begin() + runs_[*r].first, log_.begin() + RunEnd(*r));
      }
      std::sort(scratch.begin(), scratch.end(), by_id);
      first = scratch.data();
      last = scratch.data() + scratch.size();
    }
    lay_out(static_cast<std::uint32_t>(s), first, last);
  }
  log_.clear();
  std::vector<Run>().swap(runs_);
  std::vector<SectionState>().swap(sections_);
}

}  // namespace talvane
