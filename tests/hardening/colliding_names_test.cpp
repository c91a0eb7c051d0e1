// The colliding-names fixture checked against itself, and a few names that
// share their hash told apart through the C interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "colliding_names.h"
#include "talvane.h"
#include "talvane_test_support.h"

namespace talvane_test {
namespace {

// Values the table's own section-name hash gave when it was unkeyed, so
// that the fixture's copy is known to be that hash: across both ends of
// the tail load, a whole word, a word and a byte, and case.
static_assert(UnkeyedNameHash("") == 0xa2e23408u);
static_assert(UnkeyedNameHash("Menu") == 0xd218da1au);
static_assert(UnkeyedNameHash("menu") == 0xd218da1au);
static_assert(UnkeyedNameHash("abcdefgh") == 0xf878fc77u);
static_assert(UnkeyedNameHash("abcdefghi") == 0x6f60a0fcu);
static_assert(UnkeyedNameHash("Main Window Title") == 0xd62850f1u);
static_assert(UnkeyedNameHash("\xe9t\xe9") == 0x1c4b9ff2u);

testing::AssertionResult ArePlainDistinctAndShare(const std::vector<std::string>& names, std::uint32_t hash) {
  std::unordered_set<std::string_view> seen;
  for (const std::string& name : names) {
    if (name.size() != kCollidingNameSize || !IsPlainSectionName(name) || UnkeyedNameHash(name) != hash ||
        !seen.insert(name).second) {
      return testing::AssertionFailure() << "\"" << Escaped(name) << "\"";
    }
  }
  return testing::AssertionSuccess();
}

TEST(CollidingNames, AreDistinctPlainNamesWithOneHash) {
  const std::vector<std::string> names = MakeCollidingNames(50'000);
  ASSERT_EQ(names.size(), 50'000u);
  EXPECT_TRUE(ArePlainDistinctAndShare(names, UnkeyedNameHash(names.front())));
  for (const std::uint32_t hash : {0u, 1u, 0xffffffffu, 0x9e3779b9u}) {
    EXPECT_TRUE(ArePlainDistinctAndShare(MakeCollidingNames(1000, hash), hash)) << hash;
  }
  const std::vector<std::string> start = MakeCollidingNames(100);
  EXPECT_TRUE(std::equal(start.begin(), start.end(), names.begin()));
}

TEST(CollidingNames, IsPlainSectionNameKeepsToTheFormat) {
  for (const std::string_view name : {"menu", "", "a b", "\x80\xff", "a\tb", "\t", "#;"}) {
    EXPECT_TRUE(IsPlainSectionName(name)) << Escaped(name);
  }
  for (const std::string_view name : {"Menu", " menu", "menu ", "a[b", "a]b", "a=b", "a\rb", "a\nb", "@Z"}) {
    EXPECT_FALSE(IsPlainSectionName(name)) << Escaped(name);
  }
  EXPECT_FALSE(IsPlainSectionName(std::string_view("a\0b", 3)));
}

// Any hash: today's, and one that takes a key the way a keyed hash would.
TEST(CollidingNames, BirthdaySearchFindsTwoNamesWithOneHash) {
  const std::vector<std::function<std::uint32_t(std::string_view)>> hashes = {
      UnkeyedNameHash,
      [](std::string_view name) { return UnkeyedNameHash("a key " + std::string(name)); },
  };
  for (const auto& hash : hashes) {
    const auto pair = FindNamesSharingHash(hash);
    ASSERT_TRUE(pair.has_value());
    EXPECT_NE(pair->first, pair->second);
    EXPECT_EQ(hash(pair->first), hash(pair->second));
    EXPECT_TRUE(IsPlainSectionName(pair->first));
    EXPECT_TRUE(IsPlainSectionName(pair->second));
  }
  // A hash with fewer values than names cannot escape.
  const auto pair = FindNamesSharingHash([](std::string_view) { return 7u; }, 2);
  ASSERT_TRUE(pair.has_value());
  EXPECT_NE(pair->first, pair->second);
  EXPECT_FALSE(FindNamesSharingHash(UnkeyedNameHash, 1).has_value());
}

// Names that each share their hash with another: three made by running the
// hash backwards, two found by the birthday search. Each is found with its
// own text, in either case, and a name of the same hash that is not in the
// file is not found, although the hash alone would match them all.
TEST(CollidingNames, NamesWithOneHashAreToldApart) {
  std::vector<std::string> names = MakeCollidingNames(4);
  const auto pair = FindNamesSharingHash(UnkeyedNameHash);
  ASSERT_TRUE(pair.has_value());
  names.insert(names.begin() + 2, {pair->first, pair->second});
  const std::string absent = names.back();
  names.pop_back();

  std::string file;
  for (std::size_t i = 0; i < names.size(); ++i) file += "[" + names[i] + "]\n1=text " + std::to_string(i) + "\n";
  const TempFolder folder;
  const Handle handle = folder.LoadText(file);
  ASSERT_NE(handle, nullptr);
  for (std::size_t i = 0; i < names.size(); ++i) {
    for (const std::string& asked : {names[i], WithUpperCase(names[i])}) {
      SCOPED_TRACE(Escaped(asked));
      SentinelBuffer buffer(32);
      EXPECT_EQ(GetResourceString(handle.get(), asked.c_str(), 1, buffer.data(), 32, "?"), 1);
      EXPECT_TRUE(HoldsExactly(buffer, Terminated("text " + std::to_string(i))));
    }
  }
  EXPECT_EQ(GetResourceString(handle.get(), absent.c_str(), 1, nullptr, 0, nullptr), 0);
  EXPECT_EQ(GetResourceString(handle.get(), WithUpperCase(absent).c_str(), 1, nullptr, 0, nullptr), 0);
}

}  // namespace
}  // namespace talvane_test
