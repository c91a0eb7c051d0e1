// Section names that share a hash, and the key that keeps files from
// choosing them.
//
// A table finds a section by the keyed hash of its folded name and then
// compares the names themselves. Two names that share the hash must still
// be told apart: with the table's key fixed, a birthday search finds two
// such names (sharing both the part of the hash that picks the slot and
// the part that a section keeps), and each must keep its own texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

#include "colliding_names.h"
#include "loader/loader.h"
#include "table/probe_count.h"
#include "table/section_hash.h"
#include "table/string_table.h"
#include "talvane_test_support.h"

namespace talvane_test {
namespace {

constexpr talvane::HashKey kFixedKey{0x0123456789abcdefull, 0xfedcba9876543210ull};

// Two distinct names whose hashes under `key` agree in the top 32 bits and
// in the low `slot_bits` bits.
std::pair<std::string, std::string> NamesSharingAHash(const talvane::HashKey& key, unsigned slot_bits) {
  std::unordered_map<std::uint64_t, std::string> seen;
  const std::uint64_t mask = ~std::uint64_t{0} << 32 | ((std::uint64_t{1} << slot_bits) - 1);
  for (std::uint64_t serial = 0;; ++serial) {
    std::string name = "sect" + std::to_string(serial);
    const std::uint64_t part = talvane::HashSectionName(name, key) & mask;
    const auto [at, added] = seen.emplace(part, name);
    if (!added) return {at->second, name};
  }
}

TEST(SectionNames, TwoNamesSharingTheHashKeepTheirOwnTexts) {
  // A table of two sections has an index of 16 slots.
  const auto [first, second] = NamesSharingAHash(kFixedKey, 4);
  ASSERT_NE(first, second);
  talvane::StringTable table(kFixedKey);
  char texts[] = "one\0two";
  talvane::ByteBuffer store;
  ASSERT_TRUE(store.Allocate(sizeof texts));
  std::copy(texts, texts + sizeof texts, store.data());
  table.AdoptTexts(std::move(store));
  const auto a = table.AddSection(first);
  const auto b = table.AddSection(second);
  EXPECT_NE(a, b);
  EXPECT_TRUE(table.Insert(a, 1, 0));
  EXPECT_TRUE(table.Insert(b, 1, 4));  // the same id: not a duplicate, another section
  EXPECT_EQ(table.AddSection(second), b);
  table.Finish(sizeof texts);

  ASSERT_NE(table.Find({first, 1}), nullptr);
  ASSERT_NE(table.Find({second, 1}), nullptr);
  EXPECT_STREQ(table.Find({first, 1}), "one");
  EXPECT_STREQ(table.Find({second, 1}), "two");
  std::string shouted = second;
  for (char& c : shouted) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  EXPECT_STREQ(table.Find({shouted, 1}), "two");
  EXPECT_EQ(table.Find({first + "x", 1}), nullptr);
}

// Names that an unkeyed hash would pile into one probe run: the work of
// filing them, counted in probe steps, grows with their number and stays
// a few steps a name, where one run would cost steps in their square.
TEST(SectionNames, NamesCraftedToShareAnUnkeyedHashCostAFewProbeStepsEach) {
  const TempFolder folder;
  std::uint64_t steps_for[2] = {0, 0};
  const std::size_t counts[2] = {20'000, 40'000};
  const std::vector<std::string> names = MakeCollidingNames(counts[1]);
  for (int i = 0; i < 2; ++i) {
    std::string file;
    for (std::size_t n = 0; n < counts[i]; ++n) file += "[" + names[n] + "]\n1=x\n";
    const std::string path = folder.Write("flood" + std::to_string(i) + ".txt", file);
    std::unique_ptr<talvane::StringTable> table;
    const std::uint64_t before = talvane::ProbeSteps();
    ASSERT_EQ(talvane::LoadStringTable(path.c_str(), talvane::SystemFileLayer(), &table), talvane::LoadStatus::kOk);
    ASSERT_EQ(table->section_count(), counts[i]);
    steps_for[i] = talvane::ProbeSteps() - before;
    EXPECT_LE(steps_for[i], 12 * counts[i]) << counts[i] << " names";
  }
  EXPECT_LE(steps_for[1], 3 * steps_for[0]);  // twice the names: about twice the steps, never four times
}

TEST(SectionNames, EveryTableDrawsAKeyOfItsOwn) {
  const talvane::HashKey a = talvane::NewHashKey();
  const talvane::HashKey b = talvane::NewHashKey();
  EXPECT_FALSE(a.k0 == b.k0 && a.k1 == b.k1);
  // And the key reaches the hash: the same name hashes apart under two keys.
  EXPECT_NE(talvane::HashSectionName("menu", a), talvane::HashSectionName("menu", b));
  EXPECT_EQ(talvane::HashSectionName("MeNu", a), talvane::HashSectionName("menu", a));
}

}  // namespace
}  // namespace talvane_test
