// The lookups the benchmark asks every contender, prepared before any
// timing: the same queries, in the same order, for each of them.
//
// A query carries what each kind of contender needs, so that none of them
// prepares anything while it is timed: the section name as a host would
// pass it (in a case of its own), the id as a number, the id as decimal
// text for the peers that key by text, and the whole folded key ("menu_1")
// for the ideal hash. The texts lie in one pool in query order, so walking
// the queries streams through memory and leaves the caches to the tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "resource_generator.h"

namespace talvane_bench {

enum class QueryKind {
  kHit,           // an entry that exists
  kMissAbsentId,  // a section that exists, an id that does not
  kMissUnknownSection,
};

const char* QueryKindName(QueryKind kind);

struct Query {
  const char* section;  // NUL-terminated
  const char* id_text;  // NUL-terminated decimal
  const char* key;      // NUL-terminated folded key
  std::uint32_t key_length;
  std::uint32_t id;
};

class QuerySet {
 public:
  // `count` queries of `kind` on the file that `manifest` describes.
  QuerySet(const GeneratedFile& manifest, QueryKind kind, std::size_t count, std::uint64_t seed);
  QuerySet(const QuerySet&) = delete;
  QuerySet& operator=(const QuerySet&) = delete;

  const std::vector<Query>& queries() const { return queries_; }

 private:
  std::string pool_;
  std::vector<Query> queries_;
};

// The folded key of (section, id), as the table files it: "menu_1".
std::string FoldedKey(std::string_view section, std::uint32_t id);

}  // namespace talvane_bench
