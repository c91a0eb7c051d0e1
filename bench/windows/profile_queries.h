// The lookups that the Windows benchmark asks both contenders, prepared
// before any timing.
//
// The profile API keys by text, so each query carries the id as decimal
// text next to the number Talvane takes, and the section name as the file
// spells it in its header: both contenders fold case themselves, and
// neither is asked to do more than the other.
//
// The two read a section that is opened a second time differently (the
// profile API may answer from its first header only), so the queries that
// time and check them stay in sections opened once, where every id is
// there once and their rules agree. The sections opened twice are asked
// apart, to show where the answers part.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "queries.h"
#include "resource_generator.h"

namespace talvane_bench {

struct ProfileQuery {
  const char* section;  // NUL-terminated, as in the file's header
  const char* id_text;  // NUL-terminated decimal
  std::uint32_t id;
};

// The queries' texts lie in one pool in query order.
class ProfileQuerySet {
 public:
  ProfileQuerySet() = default;
  ProfileQuerySet(const ProfileQuerySet&) = delete;
  ProfileQuerySet& operator=(const ProfileQuerySet&) = delete;

  void Add(const std::string& section, std::uint32_t id);
  // The queries, once the last one is added (the pool no longer moves).
  const std::vector<ProfileQuery>& queries();

 private:
  struct Offsets {
    std::size_t section, id_text;
    std::uint32_t id;
  };
  std::string pool_;
  std::vector<Offsets> offsets_;
  std::vector<ProfileQuery> queries_;
};

// The folded names of the sections whose header appears more than once in
// the file at `path` (read whole); false when it cannot be read.
bool ReadReopenedSections(const std::string& path, std::set<std::string>* folded_names);

// `count` queries of `kind`, uniform over the entries of the sections that
// are opened once.
void MakeOnceOpenedQueries(const GeneratedFile& manifest, const std::set<std::string>& reopened, QueryKind kind,
                           std::size_t count, std::uint64_t seed, ProfileQuerySet* out);

// Up to `count` of the ids of the sections opened twice (all of them when
// they are fewer), spelt as in the section's first header.
void MakeReopenedQueries(const GeneratedFile& manifest, const std::set<std::string>& reopened, std::size_t count,
                         std::uint64_t seed, ProfileQuerySet* out);

}  // namespace talvane_bench
