/*
 * Builds two query lists, one of names filed last and one of absent names with the same hash, then
 * times both against one loaded table. The name strings own the text that the queries point into,
 * so they must stay unchanged until the last pass. Each pass also counts its hits, and these
 * counts decide the return value.
 */
#include "colliding_lookups.h"

#include <string>
#include <vector>

#include "colliding_names.h"
#include "contenders/talvane_contender.h"
#include "harness.h"

namespace talvane_bench {
namespace {

struct NameQuery {
  const char* section;
  std::uint32_t id;
};

// Nanoseconds per call over one pass; counts the calls that found a text.
double TimePass(TalvaneContender& talvane, const std::vector<NameQuery>& queries, std::uint64_t* found) {
  char buffer[kBufferCapacity];
  std::uint64_t hits = 0;
  const std::int64_t start = NowNs();
  for (const NameQuery& q : queries)
    hits += static_cast<std::uint64_t>(talvane.Find(q, buffer, kBufferCapacity, kDefaultText));
  const std::int64_t stop = NowNs();
  *found = hits;
  // The division needs at least one query; the caller rejects zero calls before it builds the
  // lists.
  return static_cast<double>(stop - start) / static_cast<double>(queries.size());
}

}  // namespace

bool MeasureCollidingLookups(const char* path, std::uint64_t sections, std::size_t calls, int reps,
                             CollidingLookups* out) {
  *out = CollidingLookups{};
  if (sections == 0 || calls == 0) return false;
  // The file's names in file order, then as many again that it lacks.
  const std::uint64_t late = std::min<std::uint64_t>(sections, 1000);
  std::vector<std::string> names;
  CollidingNames family;
  // Next() has no way to skip ahead, so the earlier names are made and thrown away. With 5000
  // sections, late is 1000: names 4000 to 4999 are kept as hits, 5000 to 5999 as misses.
  for (std::uint64_t i = 0; i < sections + late; ++i) {
    std::string name = family.Next();
    if (i >= sections - late) names.push_back(std::move(name));
  }
  std::vector<NameQuery> hits;
  std::vector<NameQuery> misses;
  for (std::size_t i = 0; i < calls; ++i) {
    hits.push_back(NameQuery{names[i % late].c_str(), 1});
    misses.push_back(NameQuery{names[late + i % late].c_str(), 1});
  }

  TalvaneContender talvane;
  if (!talvane.Load(path)) return false;
  std::vector<double> hit_ns;
  std::vector<double> miss_ns;
  bool right = true;
  for (int rep = 0; rep < reps + 1; ++rep) {  // the first pass warms up
    std::uint64_t found = 0;
    const double hit = TimePass(talvane, hits, &found);
    // Checked on the warm-up pass too. A wrong count does not stop the run: the medians are still
    // filled in and only the return value turns false.
    right = right && found == hits.size();
    const double miss = TimePass(talvane, misses, &found);
    right = right && found == 0;
    if (rep == 0) continue;
    hit_ns.push_back(hit);
    miss_ns.push_back(miss);
  }
  talvane.Release();
  *out = CollidingLookups{true, sections, Median(hit_ns), Median(miss_ns)};
  return right;
}

}  // namespace talvane_bench
