/*
 * Checks and times lookups against a reference table built from the file's own entries. The other
 * contenders load the same file, answer each kind of query once for checking, and are then timed
 * in turn; the medians go into the results. Runners that were loaded are released on both the
 * failing and the normal way out.
 */
#include "lookups.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "command_line.h"
#include "contenders/floor_contender.h"
#include "contenders/getline_map_contender.h"
#include "contenders/talvane_contender.h"

namespace talvane_bench {

bool MeasureLookups(const LookupPlan& plan, std::vector<std::unique_ptr<Runner>>& runners, const std::string& path,
                    const GeneratedFile& manifest, std::uint64_t entries, Results& results) {
  // The cast is unchecked: the caller must put the floor contender first in the list.
  auto& floor = static_cast<RunnerOf<FloorContender>&>(*runners[0]);
  {
    std::vector<std::pair<std::string, std::string>> pairs;
    ForEachEntry(path.c_str(),
                 [&](std::string key, std::string text) { pairs.emplace_back(std::move(key), std::move(text)); });
    floor.contender().Build(pairs);
  }
  for (std::size_t i = 1; i < runners.size(); ++i) {
    if (!runners[i]->Load(path.c_str())) {
      std::fprintf(stderr, "%s could not load %s\n", runners[i]->name(), path.c_str());
      // Only the runners before the failing one hold a loaded table.
      for (std::size_t j = 1; j < i; ++j) runners[j]->Release();
      floor.contender().Drop();
      return false;
    }
  }

  bool ok = true;
  std::map<QueryKind, std::unique_ptr<QuerySet>> sets;
  for (const QueryKind kind : kKinds) {
    sets[kind] =
        std::make_unique<QuerySet>(manifest, kind, plan.queries, plan.seed * 1000 + static_cast<std::uint64_t>(kind));
    const auto& queries = sets[kind]->queries();
    const PassResult ideal = runners[0]->Pass(queries, true);
    for (auto& runner : runners) {
      const PassResult got = runner->Pass(queries, true);  // also the warm-up
      // Hits must all be found and misses never, so a miss query that finds something fails even
      // if the checksums agree.
      const std::uint64_t want_found = kind == QueryKind::kHit ? queries.size() : 0;
      if (got.found != want_found || got.checksum != ideal.checksum) {
        const bool talvane = std::strcmp(runner->name(), TalvaneContender::kName) == 0;
        std::fprintf(stderr, "%s, %s, %s: found %llu of %llu, texts %s the ideal table's%s\n",
                     CountText(entries).c_str(), QueryKindName(kind), runner->name(),
                     static_cast<unsigned long long>(got.found), static_cast<unsigned long long>(queries.size()),
                     got.checksum == ideal.checksum ? "equal to" : "differ from",
                     talvane ? " -- FAULT" : " (a peer's own rules)");
        // Another contender's mismatch is only printed; it is still timed and does not change the
        // return value.
        if (talvane) ok = false;
      }
    }
  }

  std::map<std::pair<std::string, QueryKind>, std::vector<double>> times;
  // Repetitions are the outer loop, so a slow spell of the machine is spread over the contenders.
  // Each sample is time per query: 13,107,200 ns for 262,144 queries is 50 ns.
  for (int rep = 0; rep < plan.reps; ++rep) {
    for (const QueryKind kind : kKinds) {
      const auto& queries = sets[kind]->queries();
      for (auto& runner : runners) {
        times[{runner->name(), kind}].push_back(runner->Pass(queries, false).ns / static_cast<double>(queries.size()));
      }
    }
  }
  for (auto& runner : runners) {
    Figures& f = results.at(entries, "lf", runner->name());
    for (const QueryKind kind : kKinds) f.lookup_ns[kind] = Median(times[{runner->name(), kind}]);
    if (runner.get() != runners[0].get()) runner->Release();
  }
  floor.contender().Drop();
  return ok;
}

}  // namespace talvane_bench
