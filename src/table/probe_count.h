// CountProbeStep: one slot looked at by a probe of the table's hashes.
//
// It compiles to nothing. A build that defines TALVANE_COUNT_PROBES (the
// talvane_core_counting library, for the tests that show a load's work
// growing with its entries and never with their square) counts every step,
// per thread, so that such a test can read the work of one load on its
// own thread.
#pragma once

#include <cstdint>

namespace talvane {

#ifdef TALVANE_COUNT_PROBES
inline std::uint64_t& ProbeSteps() noexcept {
  thread_local std::uint64_t steps = 0;
  return steps;
}
#endif

inline void CountProbeStep() noexcept {
#ifdef TALVANE_COUNT_PROBES
  ++ProbeSteps();
#endif
}

}  // namespace talvane
