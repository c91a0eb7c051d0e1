/*
 * Turns a generated file's manifest into lookup queries whose texts share one pool. The set of
 * reopened names, read back from the file itself, splits the manifest's sections in two: one maker
 * draws from those opened once, with repeats possible, the other from those reopened, without
 * repeats. Both append to a query set, which hands out pointers only when asked. The same seed and
 * input give the same draws.
 */
#include "profile_queries.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "random.h"

namespace talvane_bench {
namespace {

// Folds only A to Z, whatever the locale; other bytes pass unchanged.
std::string Folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return out;
}

// Gives indices into manifest.sections in manifest order. The names in `reopened` must already be
// folded, since only the manifest's side is folded here.
std::vector<std::size_t> SectionsWhere(const GeneratedFile& manifest, const std::set<std::string>& reopened,
                                       bool opened_twice) {
  std::vector<std::size_t> chosen;
  for (std::size_t i = 0; i < manifest.sections.size(); ++i) {
    if ((reopened.count(Folded(manifest.sections[i].name)) != 0) == opened_twice) chosen.push_back(i);
  }
  return chosen;
}

}  // namespace

void ProfileQuerySet::Add(const std::string& section, std::uint32_t id) {
  // Offsets, not pointers, are kept because a later append may reallocate the pool.
  Offsets o{pool_.size(), 0, id};
  pool_.append(section);
  pool_ += '\0';
  o.id_text = pool_.size();
  pool_.append(std::to_string(id));
  pool_ += '\0';
  offsets_.push_back(o);
}

const std::vector<ProfileQuery>& ProfileQuerySet::queries() {
  // A differing size means queries were added since the last build. Pointers handed out earlier
  // may dangle after such an Add, so all are rebuilt.
  if (queries_.size() != offsets_.size()) {
    queries_.clear();
    queries_.reserve(offsets_.size());
    for (const Offsets& o : offsets_)
      queries_.push_back(ProfileQuery{pool_.data() + o.section, pool_.data() + o.id_text, o.id});
  }
  return queries_;
}

bool ReadReopenedSections(const std::string& path, std::set<std::string>* folded_names) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return false;
  std::map<std::string, int> headers;
  std::string line;
  int c = 0;
  // The end of file is tested only after the line is handled, so a last line without a newline
  // still counts.
  while (c != EOF) {
    line.clear();
    while ((c = std::fgetc(file.get())) != EOF && c != '\n') line += static_cast<char>(c);
    if (line.empty() || line[0] != '[') continue;
    const std::size_t close = line.find(']');
    // For "[Menu_1]" close is 7, so six characters from index 1 give "menu_1" once folded.
    if (close != std::string::npos) ++headers[Folded(std::string_view(line).substr(1, close - 1))];
  }
  folded_names->clear();
  for (const auto& [name, count] : headers) {
    if (count > 1) folded_names->insert(name);
  }
  return std::ferror(file.get()) == 0;
}

void MakeOnceOpenedQueries(const GeneratedFile& manifest, const std::set<std::string>& reopened, QueryKind kind,
                           std::size_t count, std::uint64_t seed, ProfileQuerySet* out) {
  const std::vector<std::size_t> sections = SectionsWhere(manifest, reopened, false);
  // Running totals of ids, so that entries, not sections, are uniform.
  std::vector<std::uint64_t> ends;
  std::uint64_t total = 0;
  // Section sizes 3, 0, 2 give ends 3, 3, 5. Drawing n = 3 finds the first end above it, at index
  // 2, and takes id 3 - 3 = 0 there; an empty section is never picked.
  for (const std::size_t s : sections) ends.push_back(total += manifest.sections[s].ids.size());
  // Without entries, total - 1 would wrap around.
  if (total == 0) return;

  Random random(seed);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t n = random.Between(0, total - 1);
    const auto at = static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), n) - ends.begin());
    const GeneratedSection& section = manifest.sections[sections[at]];
    std::uint32_t id = section.ids[static_cast<std::size_t>(n - (at == 0 ? 0 : ends[at - 1]))];
    std::string name = section.name;
    if (kind == QueryKind::kMissAbsentId) {
      // An id near the section's own that it does not hold.
      do {
        id = static_cast<std::uint32_t>(random.Between(section.ids.front(), std::uint64_t{section.ids.back()} + 64));
      } while (std::binary_search(section.ids.begin(), section.ids.end(), id));
    } else if (kind == QueryKind::kMissUnknownSection) {
      name += 'X';  // generated names end in their serial number
    }
    out->Add(name, id);
  }
}

void MakeReopenedQueries(const GeneratedFile& manifest, const std::set<std::string>& reopened, std::size_t count,
                         std::uint64_t seed, ProfileQuerySet* out) {
  std::vector<std::pair<std::size_t, std::uint32_t>> all;
  for (const std::size_t s : SectionsWhere(manifest, reopened, true)) {
    for (const std::uint32_t id : manifest.sections[s].ids) all.emplace_back(s, id);
  }
  Random random(seed);
  // Each swap draws from position i onward, so an entry already taken cannot come up again.
  for (std::size_t i = 0; i < all.size() && i < count; ++i) {
    // A partial shuffle: the first `count` of a random order.
    std::swap(all[i], all[static_cast<std::size_t>(random.Between(i, all.size() - 1))]);
    out->Add(manifest.sections[all[i].first].name, all[i].second);
  }
}

}  // namespace talvane_bench
