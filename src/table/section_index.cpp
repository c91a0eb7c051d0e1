#include "table/section_index.h"

#include <new>
#include <utility>

namespace talvane {

void SectionIndex::Resize(std::size_t size) {
  PodArray<Slot> old;
  old.assign_zeros(size);  // all free
  std::swap(old, slots_);
  // Sections are all distinct: each goes to the first free slot of its
  // probe.
  const auto never = [](std::uint32_t) { return false; };
  for (const Slot& slot : old) {
    if (slot.section_plus_one != 0) slots_[static_cast<std::size_t>(&Probe(slot.hash, never) - slots_.data())] = slot;
  }
}

void SectionIndex::Fit(std::size_t sections) noexcept {
  const std::size_t size = std::max<std::size_t>(16, (10 * sections + 6) / 7);
  if (size >= slots_.size() || sections == 0) return;
  try {
    Resize(size);
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace talvane
