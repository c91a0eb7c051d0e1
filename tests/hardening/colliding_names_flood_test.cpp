// A file of 200,000 sections whose names share one value of a fixed,
// unkeyed section-name hash (colliding_names.h), one entry each, between
// ordinary sections. A table that filed its names by such a hash, seeded
// only after the fact, would put all of them in one probe run: a load
// quadratic in the names (some 50 s for this 6.5 MB file in an optimised
// build) and lookups that walk the run (hundreds of microseconds each), so
// the test fails by its timeout. Keyed with the table's secret, the names
// spread like any others: random names of this shape load in milliseconds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "colliding_names.h"
#include "talvane.h"
#include "talvane_test_support.h"

namespace talvane_test {
namespace {

constexpr std::size_t kNames = 200'000;
constexpr std::size_t kAbsent = 1000;

std::string TextOf(std::size_t i) { return "text " + std::to_string(i); }

TEST(CollidingNamesFlood, TwoHundredThousandSectionsWithOneHash) {
  // The names past kNames share the hash too but stay out of the file.
  const std::vector<std::string> names = MakeCollidingNames(kNames + kAbsent);
  std::string file = "[Menu]\n1=Open\n";
  for (std::size_t i = 0; i < kNames; ++i) {
    file += "[" + names[i] + "]\n1=" + TextOf(i) + "\n";
    if (i == kNames / 2) file += "[Middle]\n7=Half way\n";
  }
  file += "[Last]\n1=Done\n";
  const TempFolder folder;
  const Handle handle = folder.LoadText(file);
  ASSERT_NE(handle, nullptr);

  for (std::size_t i = 0; i < kNames; ++i) {
    const std::string upper = WithUpperCase(names[i]);
    ASSERT_NE(upper, names[i]);
    for (const std::string* asked : {&names[i], &upper}) {
      char buffer[16];
      ASSERT_EQ(GetResourceString(handle.get(), asked->c_str(), 1, buffer, sizeof buffer, "?"), 1)
          << i << " \"" << Escaped(*asked) << "\"";
      ASSERT_EQ(std::string(buffer), TextOf(i)) << i;
    }
  }
  for (std::size_t i = kNames; i < names.size(); ++i) {
    char buffer[16];
    ASSERT_EQ(GetResourceString(handle.get(), names[i].c_str(), 1, buffer, sizeof buffer, "absent"), 0) << i;
    ASSERT_EQ(std::string(buffer), "absent");
  }
  struct Ordinary {
    const char* section;
    std::uint32_t id;
    const char* text;
  };
  for (const Ordinary& o :
       {Ordinary{"MENU", 1, "Open"}, Ordinary{"middle", 7, "Half way"}, Ordinary{"Last", 1, "Done"}}) {
    char buffer[16];
    EXPECT_EQ(GetResourceString(handle.get(), o.section, o.id, buffer, sizeof buffer, "?"), 1) << o.section;
    EXPECT_STREQ(buffer, o.text);
  }
}

}  // namespace
}  // namespace talvane_test
