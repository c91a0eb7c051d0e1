// Files of odd bytes: NULs anywhere, and every byte value in every part of
// a line. The naive model is the judge: on each file, every entry it files
// and its neighbours must be answered by the library exactly as by the model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "model_lookups.h"
#include "talvane.h"
#include "talvane_test_support.h"

namespace talvane_test {
namespace {

void ExpectSameAsModel(const TempFolder& folder, const std::string& file, std::vector<Lookup> extra = {}) {
  std::vector<Lookup> lookups = LookupsCovering(file);
  lookups.insert(lookups.end(), extra.begin(), extra.end());
  const Handle handle = folder.LoadText(file);
  ASSERT_NE(handle, nullptr) << Escaped(file.substr(0, 64));
  const std::uint32_t capacity = CapacityFor(file);
  EXPECT_EQ(LibraryAnswers(handle.get(), lookups, capacity), ModelAnswers(file, lookups, capacity))
      << Escaped(file.substr(0, 64));
}

TEST(OddBytes, FilesOfNulBytes) {
  const TempFolder folder;
  const std::vector<std::string> files = {
      std::string(1, '\0'),
      std::string(1 << 20, '\0'),
      std::string("[Menu]\n1=Open\n") + std::string(1000, '\0') + "[More]\n1=unread\n",
      std::string("[Menu]\n1=Op\0en\n2=Save\n", 22),
      std::string("[Me\0nu]\n1=Open\n", 15),
      std::string("\0[Menu]\n1=Open\n", 15),
  };
  for (const std::string& file : files) {
    ExpectSameAsModel(folder, file, {{"Menu", 1}, {"Menu", 2}, {"Me", 1}, {"More", 1}});
  }
}

TEST(OddBytes, EveryByteValue) {
  const TempFolder folder;
  std::string ascending;
  for (int b = 0; b < 256; ++b) ascending += static_cast<char>(b);
  const std::string from_one = ascending.substr(1) + ascending.substr(0, 1);
  ExpectSameAsModel(folder, ascending);  // a NUL first: nothing is read
  ExpectSameAsModel(folder, "[S]\n1=" + from_one + "\n[S]\n2=after\n", {{"S", 1}, {"S", 2}});

  // Each byte value in a header name, an id text and a text, in turn.
  for (int b = 1; b < 256; ++b) {
    const std::string c(1, static_cast<char>(b));
    const std::string file = "[s" + c + "]\n1=t" + c + "\n" + c + "2=x\n[" + c + "]\n" + c + "=y" + c + "\n";
    ExpectSameAsModel(folder, file, {{"s" + c, 1}, {c, 0}, {c, 2}, {"s", 1}});
  }

  // Every byte value but NUL, shuffled, many times over.
  std::string shuffled = ascending.substr(1);
  std::mt19937 random(20261222);
  for (int round = 0; round < 64; ++round) {
    std::string file = "[";
    for (int copy = 0; copy < 8; ++copy) {
      std::shuffle(shuffled.begin(), shuffled.end(), random);
      file += shuffled;
    }
    ExpectSameAsModel(folder, file);
  }
}

}  // namespace
}  // namespace talvane_test
