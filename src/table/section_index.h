// SectionIndex: sections by the keyed hash of their folded name, in one
// open-addressing array that probes linearly.
//
// A slot keeps the hash beside the section's number, so a probe compares
// hashes within the array and reaches a section (and its name) only when
// they agree. The hash also places a slot, by multiplying it into the
// array's size: any size serves, so the array can be cut to fit exactly,
// seven slots filled in ten, once the last section is known.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "base/checks.h"
#include "base/pod_array.h"
#include "platform/cpu.h"
#include "table/probe_count.h"

namespace talvane {

class SectionIndex {
 public:
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t section_plus_one = 0;  // 0: free
  };

  // The slot that holds a section of this hash for which same(section) is
  // true, or the free slot where it would go. The index must have a slot.
  template <class Same>
  const Slot& Probe(std::uint32_t hash, Same same) const noexcept {
    TALVANE_ASSERT(!slots_.empty());
    const std::size_t size = slots_.size();
    auto i = static_cast<std::size_t>((std::uint64_t{hash} * size) >> 32);  // as in Prefetch
    for (;;) {
      CountProbeStep();
      const Slot& slot = slots_[i];
      if (slot.section_plus_one == 0 || (slot.hash == hash && same(slot.section_plus_one - 1))) return slot;
      if (++i == size) i = 0;
    }
  }

  bool empty() const noexcept { return slots_.empty(); }

  // Asks the processor to fetch the slot where a probe for `hash` starts.
  void Prefetch(std::uint32_t hash) const noexcept {
    if (!slots_.empty())
      PrefetchForRead(&slots_[static_cast<std::size_t>((std::uint64_t{hash} * slots_.size()) >> 32)]);
  }

  // Makes room for one section more, keeping at most seven slots in ten
  // filled. Throws std::bad_alloc, leaving the index as it was.
  void ReserveOneMore(std::size_t sections) {
    if (10 * (sections + 1) > 7 * slots_.size()) Resize(std::max<std::size_t>(16, 2 * slots_.size()));
    TALVANE_ASSERT(10 * (sections + 1) <= 7 * slots_.size());
  }
  // Cuts the array to fit `sections`. Never fails: without the memory for
  // the smaller array, the index stays as it is.
  void Fit(std::size_t sections) noexcept;

  // Files section `section` under `hash` in the free slot that Probe found.
  void Fill(const Slot& free_slot, std::uint32_t hash, std::uint32_t section) noexcept {
    TALVANE_ASSERT(&free_slot >= slots_.begin() && &free_slot < slots_.end() && free_slot.section_plus_one == 0);
    slots_[static_cast<std::size_t>(&free_slot - slots_.data())] = Slot{hash, section + 1};
  }

 private:
  void Resize(std::size_t size);

  PodArray<Slot> slots_;
};

}  // namespace talvane
