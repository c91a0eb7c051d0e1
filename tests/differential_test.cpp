// The library against the naive model, on thousands of seeded random files
// and lookups (file_maker.h makes both). Every result and every byte of
// the buffer, those after the terminator included, must agree with the
// model.
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "file_maker.h"
#include "model/talvane_model.h"
#include "talvane_test_support.h"

namespace talvane_test {
namespace {

// Each seed fixes one file and its lookups, because every choice comes from the maker's single
// generator. To replay a failure, keep the seed, `longest` and the order of the maker's calls; an
// added or moved draw changes everything after it.
void CompareWithTheModel(std::uint32_t files, int longest, int lookups_per_file) {
  constexpr std::uint32_t kLargestCapacity = 24;
  const TempFolder folder;
  std::uint32_t lookups_found = 0;

  for (std::uint32_t seed = 1; seed <= files; ++seed) {
    FileMaker maker(seed, longest);
    // Must come before the lookups: it fills the names and ids that MakeSection and MakeId draw
    // from.
    const std::string file = maker.MakeFile();
    const talvane_model::Table model = talvane_model::Load(file);
    std::vector<std::string> keys;
    for (const auto& entry : model) keys.push_back(entry.first);
    const Handle handle = folder.LoadText(file);
    ASSERT_NE(handle, nullptr) << "seed " << seed;

    for (int i = 0; i < lookups_per_file; ++i) {
      std::string section;
      std::uint32_t id = 0;
      // The empty check comes first because MakeHit picks an index below keys.size(), and with no
      // keys there is none.
      if (!keys.empty() && maker.Chance(2)) {
        std::tie(section, id) = maker.MakeHit(keys);
      } else {
        section = maker.MakeSection();
        id = maker.MakeId();
      }
      const char* default_text = maker.MakeDefault();
      // From 0 to 24 inclusive. The longest default needs 27 bytes with its terminator, so no
      // capacity here holds it whole.
      const std::uint32_t capacity = maker.MakeCapacity(kLargestCapacity);
      // Even at capacity 24, four sentinel bytes lie beyond it to show an overrun.
      SentinelBuffer expected(kLargestCapacity + 4);
      SentinelBuffer got(kLargestCapacity + 4);
      const std::int32_t expected_result =
          talvane_model::GetResourceString(&model, section.c_str(), id, expected.data(), capacity, default_text);
      const std::int32_t result =
          GetResourceString(handle.get(), section.c_str(), id, got.data(), capacity, default_text);
      lookups_found += static_cast<std::uint32_t>(expected_result);
      if (result != expected_result || got.bytes() != expected.bytes()) {
        ADD_FAILURE() << "seed " << seed << ", lookup " << i << ": section \"" << Escaped(section) << "\" id " << id
                      << " capacity " << capacity << "\n  result " << result << ", model " << expected_result
                      << "\n  buffer " << Escaped(got.bytes()) << "\n  model  " << Escaped(expected.bytes())
                      << "\n  file   " << Escaped(file);
        return;
      }
    }
  }
  // The comparison means little unless a good share of lookups hit.
  EXPECT_GT(lookups_found, files * static_cast<std::uint32_t>(lookups_per_file) / 10);
}

// At most 100 lines keeps numbered ids within 0 to 12, so duplicates are frequent.
TEST(Differential, ShortFiles) { CompareWithTheModel(3000, 40, 40); }

// Above 100 lines, numbered ids climb in runs instead.
TEST(Differential, LongFiles) { CompareWithTheModel(60, 20000, 2000); }

}  // namespace
}  // namespace talvane_test
