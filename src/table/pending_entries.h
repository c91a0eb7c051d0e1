// PendingEntries: the entries of a table that is still being loaded.
//
// While the loader files entries, the table only logs them, in file order,
// and tells a duplicate at once; the final id layouts (table/id_layout.h)
// are laid out in one go when the load is done and every section's ids are
// known.
//
// Telling a duplicate costs nothing for the ids of ordinary files: an id
// above the highest or below the lowest that its section holds so far is
// new, and that covers ids in rising or falling order. Only an id that
// falls between needs a look-up, in a hash of every (section, id) logged,
// which is built the first time that happens (keyed like every hash of the
// table, so crafted ids cannot crowd it).
#pragma once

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
  void AddSection() { sections_.push_back(IdBounds{}); }

  // Logs the entry unless (section, id) is logged already. Returns whether
  // it was logged. Throws std::bad_alloc, logging nothing.
  bool Insert(std::uint32_t section, std::uint32_t id, std::uint32_t text);

  // Where the text of (section, id) lies, or kNoText (table/id_layout.h).
  // May build the hash of logged entries, so it is no reader to share
  // between threads; the table is filled by one thread. Throws
  // std::bad_alloc.
  std::uint32_t TextOf(std::uint32_t section, std::uint32_t id);

  std::size_t size() const noexcept { return log_.size(); }
  std::size_t section_count() const noexcept { return sections_.size(); }
  std::size_t section_size(std::uint32_t section) const noexcept { return sections_[section].count; }

  // The log, sorted by section and then id, for the final layout; the
  // object is spent afterwards but for Release.
  PodArray<FiledEntry>& SortedLog();
  void Release() noexcept;

 private:
  struct IdBounds {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    std::uint32_t count = 0;
  };

  std::uint32_t* SlotFor(std::uint32_t section, std::uint32_t id) noexcept;
  void BuildHash();
  void GrowHashIfFull();

  HashKey key_;
  std::vector<IdBounds> sections_;
  PodArray<FiledEntry> log_;
  std::vector<std::uint32_t> hash_;  // log index + 1, 0 free; empty until needed
};

}  // namespace talvane
