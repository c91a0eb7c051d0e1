// Ids crafted against the very mix that places an id in a section's id
// hash, as it would be without the table's key: every one of them would
// land in the first 64 slots of the hash at any size up to 2^17 slots, so
// one probe run would hold them all and filing them would cost steps in
// their square. With the key, each costs a few steps, and twice the ids
// cost about twice the steps. The steps are counted by the counting build
// of the library (table/probe_count.h); should the id sets one day be
// made some other way, the work it counts must still stay linear.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "loader/loader.h"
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
    std::unique_ptr<talvane::StringTable> table;
    const std::uint64_t before = talvane::ProbeSteps();
    ASSERT_EQ(talvane::LoadStringTable(path.c_str(), talvane::SystemFileLayer(), &table), talvane::LoadStatus::kOk);
    steps_for[i] = talvane::ProbeSteps() - before;
    ASSERT_EQ(table->entry_count(), counts[i]);
    for (std::size_t n = 0; n < counts[i]; n += 997) {
      EXPECT_STREQ(table->Find({"ids", ids[n]}), TextNumber(n).c_str());
    }
    EXPECT_EQ(table->Find({"ids", ids[counts[i]]}), nullptr);  // crafted too, but not in this file
    EXPECT_LE(steps_for[i], 12 * counts[i]) << counts[i] << " ids";
  }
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
