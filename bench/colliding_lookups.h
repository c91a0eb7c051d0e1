// Lookups on the colliding-names file: the names filed last (which sit at
// the end of their shared probe run, if the table keeps one) and absent
// names of the same hash (which walk all of it), each asked with id 1.
#pragma once

#include <cstdint>

namespace talvane_bench {

struct CollidingLookups {
  bool measured = false;
  std::uint64_t names = 0;       // sections in the file
  double late_hit_ns = 0;        // per call
  double same_hash_miss_ns = 0;  // per call
};

// Loads `path`, a colliding-names file of `sections` sections (as
// WriteHostileFile made it), with Talvane and times `calls` lookups of each
// kind (median of `reps` passes). False when a lookup answers wrongly or
// the file does not load.
bool MeasureCollidingLookups(const char* path, std::uint64_t sections, std::size_t calls, int reps,
                             CollidingLookups* out);

}  // namespace talvane_bench
