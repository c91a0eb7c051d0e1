// Ids crafted against the very mix that places an id in a section's id
// hash (IdSets::SlotIndexOf in table/id_set.h: the keyed mix of the id,
// cut to the set's size), as it would be without the table's key: every
// one of them would land in the first 64 slots of the hash at any size up
// to 2^17 slots, so one probe run would hold them all and filing them
// would cost steps in their square. With the key, each costs a few steps,
// and twice the ids cost about twice the steps. The steps are counted by
// the counting build of the library (table/probe_count.h), for both ways
// of loading: the library's own, which leaves duplicates to the sort at
// the end and so hashes no id at all, and the command-line tool's, which
// tells each duplicate as it comes and so files every id that falls
// between its section's lowest and highest in the section's id hash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "loader/loader.h"
#include "loader/table_builder.h"
#include "table/hash_key.h"
#include "table/probe_count.h"
#include "table/string_table.h"
#include "talvane_test_support.h"

namespace talvane_test {
namespace {

using Mix = std::uint64_t (*)(std::uint32_t id);

struct Placement {
  const char* name;
  Mix mix;
};
void PrintTo(const Placement& placement, std::ostream* out) { *out << placement.name; }

// What a set would place an id by if the key were dropped: the bare mix,
// or the keyed mix under a key of zeros.
const Placement kPlacements[] = {
    {"the bare mix", [](std::uint32_t id) { return talvane::MixBits(id); }},
    {"the keyed mix with a zero key", [](std::uint32_t id) { return talvane::KeyedMix(id, talvane::HashKey{}); }},
};

// `count` ids whose mix falls in [0, 64) modulo 2^17, in a scattered
// order: ids that come in rising order never need a set at all.
std::vector<std::uint32_t> CraftedIds(Mix mix, std::size_t count) {
  std::vector<std::uint32_t> ids;
  for (std::uint32_t id = 1; ids.size() < count; ++id) {
    if ((mix(id) & ((std::uint64_t{1} << 17) - 1)) < 64) ids.push_back(id);
  }
  std::shuffle(ids.begin(), ids.end(), std::mt19937(20261225));
  return ids;
}

// The text of the n-th id. (Built by appending: g++ 12 at -O2 warns falsely
// about a literal put in front of a temporary string.)
std::string TextNumber(std::size_t n) {
  std::string text = "t";
  text += std::to_string(n);
  return text;
}

// The tool's load: a sink of its own in front of the builder.
struct VerdictSink {
  static constexpr bool kCountLines = false;
  talvane::TableBuilder& builder;
  void OnHeader(const talvane::Line& line, std::string_view name) { builder.OnHeader(line, name); }
  void OnEntry(const talvane::Line& line, std::string_view id_text, std::uint32_t id, std::string_view text) {
    builder.OnEntry(line, id_text, id, text);
  }
  void OnIgnored(const talvane::Line&, talvane::IgnoredLine) noexcept {}
  void OnNul(std::uint64_t, std::uint64_t) noexcept {}
};

talvane::LoadStatus LoadTellingDuplicates(const std::string& path, std::unique_ptr<talvane::StringTable>* out) {
  auto table = std::make_unique<talvane::StringTable>();
  const talvane::LoadStatus status =
      talvane::LoadFromFile(path.c_str(), talvane::SystemFileLayer(), *table,
                            [](talvane::TableBuilder& builder) { return VerdictSink{builder}; });
  if (status == talvane::LoadStatus::kOk) *out = std::move(table);
  return status;
}

class CollidingIdProbes : public testing::TestWithParam<Placement> {};

TEST_P(CollidingIdProbes, CostAFewProbeStepsEach) {
  const TempFolder folder;
  const std::size_t counts[2] = {20'000, 40'000};
  const std::vector<std::uint32_t> ids = CraftedIds(GetParam().mix, counts[1] + 1);
  std::uint64_t steps_for[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    std::string file = "[Ids]\n";
    for (std::size_t n = 0; n < counts[i]; ++n) file += std::to_string(ids[n]) + "=" + TextNumber(n) + "\n";
    const std::string path = folder.Write("ids" + std::to_string(i) + ".txt", file);
    for (const bool telling : {false, true}) {
      SCOPED_TRACE(telling ? "duplicates told at each entry" : "duplicates left to the end");
      std::unique_ptr<talvane::StringTable> table;
      const std::uint64_t before = talvane::ProbeSteps();
      ASSERT_EQ(telling ? LoadTellingDuplicates(path, &table)
                        : talvane::LoadStringTable(path.c_str(), talvane::SystemFileLayer(), &table),
                talvane::LoadStatus::kOk);
      const std::uint64_t steps = talvane::ProbeSteps() - before;
      if (telling) steps_for[i] = steps;
      ASSERT_EQ(table->entry_count(), counts[i]);
      for (std::size_t n = 0; n < counts[i]; n += 997) {
        EXPECT_STREQ(table->Find({"ids", ids[n]}), TextNumber(n).c_str());
      }
      EXPECT_EQ(table->Find({"ids", ids[counts[i]]}), nullptr);  // crafted too, but not in this file
      EXPECT_LE(steps, 12 * counts[i]) << counts[i] << " ids";
    }
  }
  EXPECT_GT(steps_for[0], 0u);                // the tool's load did go through the id hash
  EXPECT_LE(steps_for[1], 3 * steps_for[0]);  // twice the ids: about twice the steps, never four times
}

std::string CaseName(const testing::TestParamInfo<Placement>& placement) {
  std::string name;
  for (const char* c = placement.param.name; *c != '\0'; ++c) {
    if (*c != ' ') name += *c;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Unkeyed, CollidingIdProbes, testing::ValuesIn(kPlacements), CaseName);

}  // namespace
}  // namespace talvane_test
