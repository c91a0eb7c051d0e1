// Ids numbered every way a file may number them, each section read back id
// by id. A table lays out each section's ids by their shape (a run, a run
// with gaps, ids scattered over the whole range) and tells duplicates by
// another structure while it loads, so every shape must find each of its
// ids, none of their neighbours that the file lacks, and the first text of
// an id that a section files twice, also across a section opened again.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "talvane_test_support.h"

namespace talvane_test {
namespace {

struct IdShape {
  const char* name;
  std::function<std::vector<std::uint32_t>(std::minstd_rand&)> ids;  // in file order, repeats allowed
};

std::vector<std::uint32_t> Stepping(std::uint32_t first, std::uint32_t count, std::int64_t step) {
  std::vector<std::uint32_t> ids;
  for (std::uint32_t i = 0; i < count; ++i) ids.push_back(static_cast<std::uint32_t>(first + step * i));
  return ids;
}

// A random value below `bound` (0: the whole 32-bit range).
std::uint32_t Below(std::minstd_rand& r, std::uint32_t bound = 0) {
  const auto value = static_cast<std::uint32_t>(r() ^ (r() << 16));
  return bound == 0 ? value : value % bound;
}

// `count` ids spread evenly over the whole range, then one between the
// first two, then that one and the highest again.
std::vector<std::uint32_t> ScatteredThenBetween(std::uint32_t count) {
  std::vector<std::uint32_t> ids = Stepping(7, count, UINT32_MAX / count);
  ids.push_back(ids[0] + UINT32_MAX / count / 2);
  ids.push_back(ids.back());
  ids.push_back(ids[count - 1]);
  return ids;
}

const IdShape kShapes[] = {
    {"Run", [](std::minstd_rand&) { return Stepping(1, 700, 1); }},
    {"RunFromZero", [](std::minstd_rand&) { return Stepping(0, 130, 1); }},
    {"SmallGaps",
     [](std::minstd_rand& r) {
       std::vector<std::uint32_t> ids;
       for (std::uint32_t id = 5; ids.size() < 600; id += 1 + (Below(r, 10) == 0 ? Below(r, 50) : 0)) ids.push_back(id);
       return ids;
     }},
    {"WideGaps",
     [](std::minstd_rand& r) {
       std::vector<std::uint32_t> ids;
       for (std::uint32_t id = 100; ids.size() < 900; id += 1 + (Below(r, 20) == 0 ? 100 + Below(r, 900) : 0))
         ids.push_back(id);
       return ids;
     }},
    {"StepOf1000", [](std::minstd_rand&) { return Stepping(1000, 500, 1000); }},
    {"Falling", [](std::minstd_rand&) { return Stepping(5000, 800, -1); }},
    {"FallingInSteps", [](std::minstd_rand&) { return Stepping(4'000'000'000u, 300, -70); }},
    {"Scattered",
     [](std::minstd_rand& r) {
       std::vector<std::uint32_t> ids;
       for (int i = 0; i < 700; ++i) ids.push_back(Below(r));
       return ids;
     }},
    {"RangeEnds",
     [](std::minstd_rand&) {
       return std::vector<std::uint32_t>{0, UINT32_MAX, 1, UINT32_MAX - 1, 0};
     }},
    {"OneIdOverAndOver", [](std::minstd_rand&) { return std::vector<std::uint32_t>(200, 42); }},
    {"RunThenFarOutlier",
     [](std::minstd_rand&) {
       std::vector<std::uint32_t> ids = Stepping(1, 300, 1);
       ids.push_back(3'000'000'000u);
       for (std::uint32_t id : Stepping(301, 300, 1)) ids.push_back(id);
       return ids;
     }},
    // Ids far apart, rising (no set needed yet), then one between them:
    // the section's set is made at once from all of them, at the size
    // where a hash that grew only when full would have no free slot left.
    {"Scattered16ThenOneBetween", [](std::minstd_rand&) { return ScatteredThenBetween(16); }},
    {"Scattered32ThenOneBetween", [](std::minstd_rand&) { return ScatteredThenBetween(32); }},
    {"Scattered64ThenOneBetween", [](std::minstd_rand&) { return ScatteredThenBetween(64); }},
    {"Scattered128ThenOneBetween", [](std::minstd_rand&) { return ScatteredThenBetween(128); }},
    {"Scattered1024ThenOneBetween", [](std::minstd_rand&) { return ScatteredThenBetween(1024); }},
    {"Shuffled",
     [](std::minstd_rand& r) {
       std::vector<std::uint32_t> ids = Stepping(1, 900, 1);
       std::shuffle(ids.begin(), ids.end(), r);
       return ids;
     }},
    // A byte that every id shares (the lowest, then the two lowest) is
    // one the sort of a section's ids has nothing to do for; the bytes
    // above it must still be sorted.
    {"ShuffledMultiplesOf256",
     [](std::minstd_rand& r) {
       std::vector<std::uint32_t> ids = Stepping(256, 100, 256);
       std::shuffle(ids.begin(), ids.end(), r);
       return ids;
     }},
    {"ShuffledMultiplesOf65536",
     [](std::minstd_rand& r) {
       std::vector<std::uint32_t> ids = Stepping(65536, 100, 65536);
       std::shuffle(ids.begin(), ids.end(), r);
       return ids;
     }},
    {"RepeatsInsideTheRange",
     [](std::minstd_rand& r) {
       std::vector<std::uint32_t> ids = Stepping(10, 400, 3);
       for (int i = 0; i < 400; ++i) ids.push_back(10 + Below(r, 1300));
       return ids;
     }},
};

class IdShapes : public testing::TestWithParam<IdShape> {};

// Each shape in three sections: alone, opened again half-way (the second
// half after another section, which repeats some of the first half's ids),
// and interleaved with the others line by line through reopened headers.
TEST_P(IdShapes, EveryIdFindsItsFirstTextAndNoNeighbourIsInvented) {
  std::minstd_rand random(7);
  const std::vector<std::uint32_t> ids = GetParam().ids(random);
  std::map<std::pair<std::string, std::uint32_t>, std::string> expected;
  std::string file;
  const auto entry = [&](const std::string& section, std::uint32_t id, std::size_t serial) {
    const std::string text = section + "#" + std::to_string(serial);
    file += std::to_string(id) + "=" + text + "\n";
    expected.emplace(std::make_pair(section, id), text);  // the first stays
  };

  file += "[Alone]\n";
  for (std::size_t i = 0; i < ids.size(); ++i) entry("alone", ids[i], i);
  file += "[Twice]\n";
  for (std::size_t i = 0; i < ids.size() / 2; ++i) entry("twice", ids[i], i);
  file += "[Between]\n1=x\n[TWICE]\n";
  for (std::size_t i = ids.size() / 4; i < ids.size(); ++i) entry("twice", ids[i], i + ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    file += i % 2 == 0 ? "[Woven]\n" : "[Other]\n";
    entry(i % 2 == 0 ? "woven" : "other", ids[i], i);
  }
  expected.emplace(std::make_pair("between", 1u), "x");

  const TempFolder folder;
  const Handle handle = folder.LoadText(file);
  ASSERT_NE(handle, nullptr);
  char buffer[64];
  for (const auto& [key, text] : expected) {
    ASSERT_EQ(GetResourceString(handle.get(), key.first.c_str(), key.second, buffer, sizeof buffer, nullptr), 1)
        << key.first << " " << key.second;
    ASSERT_EQ(std::string(buffer), text) << key.first << " " << key.second;
    for (const std::uint32_t near : {key.second - 1, key.second + 1, key.second ^ 0x80000000u}) {
      const bool present = expected.count(std::make_pair(key.first, near)) != 0;
      ASSERT_EQ(GetResourceString(handle.get(), key.first.c_str(), near, buffer, sizeof buffer, nullptr),
                present ? 1 : 0)
          << key.first << " " << near;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, IdShapes, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<IdShape>& shape) { return std::string(shape.param.name); });

}  // namespace
}  // namespace talvane_test
