#include "queries.h"

#include <algorithm>

#include "random.h"

namespace talvane_bench {
namespace {

char FoldChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// The name in a case of the query's own, as a host that spells it its way
// would pass it: the table must fold, whatever the file said.
std::string RandomCase(Random& random, const std::string& name) {
  std::string out = name;
  const auto style = random.Between(0, 2);
  for (char& c : out) {
    const char lower = FoldChar(c);
    if (lower < 'a' || lower > 'z') continue;
    if (style == 0) c = lower;
    else if (style == 1) c = static_cast<char>(lower - ('a' - 'A'));
    // style 2 keeps the file's spelling
  }
  return out;
}

// Picks an entry uniformly over all entries, not over sections.
class EntryPicker {
 public:
  explicit EntryPicker(const GeneratedFile& manifest) : manifest_(manifest) {
    std::uint64_t total = 0;
    for (const GeneratedSection& s : manifest.sections) {
      total += s.ids.size();
      ends_.push_back(total);
    }
  }
  std::pair<std::size_t, std::uint32_t> Pick(Random& random) const {
    const std::uint64_t n = random.Between(0, ends_.back() - 1);
    const auto section = static_cast<std::size_t>(std::upper_bound(ends_.begin(), ends_.end(), n) - ends_.begin());
    const std::uint64_t first = section == 0 ? 0 : ends_[section - 1];
    return {section, manifest_.sections[section].ids[static_cast<std::size_t>(n - first)]};
  }

 private:
  const GeneratedFile& manifest_;
  std::vector<std::uint64_t> ends_;  // running totals of ids per section
};

}  // namespace

const char* QueryKindName(QueryKind kind) {
  switch (kind) {
    case QueryKind::kHit: return "hit";
    case QueryKind::kMissAbsentId: return "miss_id";
    case QueryKind::kMissUnknownSection: return "miss_section";
  }
  return "?";
}

std::string FoldedKey(std::string_view section, std::uint32_t id) {
  std::string key;
  key.reserve(section.size() + 11);
  for (char c : section) key += FoldChar(c);
  key += '_';
  key += std::to_string(id);
  return key;
}

QuerySet::QuerySet(const GeneratedFile& manifest, QueryKind kind, std::size_t count, std::uint64_t seed) {
  Random random(seed);
  const EntryPicker picker(manifest);
  struct Offsets {
    std::size_t section, id_text, key;
    std::uint32_t key_length, id;
  };
  std::vector<Offsets> offsets;
  offsets.reserve(count);
  auto put = [this](const std::string& text) {
    const std::size_t at = pool_.size();
    pool_.append(text);
    pool_ += '\0';
    return at;
  };

  for (std::size_t i = 0; i < count; ++i) {
    auto [section_index, id] = picker.Pick(random);
    const GeneratedSection& section = manifest.sections[section_index];
    std::string name = RandomCase(random, section.name);
    if (kind == QueryKind::kMissAbsentId) {
      // An id near the section's own that it does not hold.
      do {
        id = static_cast<std::uint32_t>(random.Between(section.ids.front(), std::uint64_t{section.ids.back()} + 64));
      } while (std::binary_search(section.ids.begin(), section.ids.end(), id));
    } else if (kind == QueryKind::kMissUnknownSection) {
      // Generated names end in their serial number, so one ending in a
      // letter names no section of the file.
      name += 'X';
    }
    const std::string key = FoldedKey(name, id);
    Offsets o{};
    o.section = put(name);
    o.id_text = put(std::to_string(id));
    o.key = put(key);
    o.key_length = static_cast<std::uint32_t>(key.size());
    o.id = id;
    offsets.push_back(o);
  }

  // The pool is complete: now its addresses hold.
  queries_.reserve(count);
  for (const Offsets& o : offsets) {
    queries_.push_back(
        Query{pool_.data() + o.section, pool_.data() + o.id_text, pool_.data() + o.key, o.key_length, o.id});
  }
}

}  // namespace talvane_bench
