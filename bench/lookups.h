// The lookup passes: every contender loaded in this process, asked the
// same queries, checked against the ideal hash and then timed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "harness.h"
#include "resource_generator.h"
#include "results.h"

namespace talvane_bench {

inline constexpr QueryKind kKinds[] = {QueryKind::kHit, QueryKind::kMissAbsentId, QueryKind::kMissUnknownSection};

struct LookupPlan {
  int reps = 5;
  std::size_t queries = 1u << 18;
  std::uint64_t seed = 1;
};

// Fills lookup_ns for each runner on the "lf" file of `entries`. Returns
// false when Talvane answers differently from the floor (a fault, not a
// figure) or a contender cannot load the file.
bool MeasureLookups(const LookupPlan& plan, std::vector<std::unique_ptr<Runner>>& runners, const std::string& path,
                    const GeneratedFile& manifest, std::uint64_t entries, Results& results);

}  // namespace talvane_bench
