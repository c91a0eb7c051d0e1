// A file built so that every id of a section would land in one cluster of
// a section's id hash if that hash were fixed: a million ids whose murmur3
// finaliser takes one of 512 values in its low 21 bits (the mask of a table
// for a million ids), found by running the finaliser backwards. A table
// that probed linearly through such a cluster would spend time quadratic in
// the ids on it, some twenty minutes for this 14 MB file, and fail here by
// the test's timeout. The table seeds its hashes per table, so these ids
// must load like any others, in about a second.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "talvane.h"
#include "talvane_test_support.h"

namespace talvane_test {
namespace {

constexpr std::uint32_t kIds = 1'000'000;
constexpr unsigned kLowBits = 21;

// x ^= x >> shift, undone.
constexpr std::uint32_t UndoXorShift(std::uint32_t x, unsigned shift) {
  std::uint32_t y = x;
  for (unsigned done = shift; done < 32; done += shift) y = x ^ (y >> shift);
  return y;
}

// The inverse of an odd number modulo 2^32, by Newton's iteration.
constexpr std::uint32_t InverseOf(std::uint32_t odd) {
  std::uint32_t inverse = odd;
  for (int i = 0; i < 5; ++i) inverse *= 2u - odd * inverse;
  return inverse;
}

constexpr std::uint32_t MixId(std::uint32_t h) {
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return h;
}

constexpr std::uint32_t UnmixId(std::uint32_t h) {
  h = UndoXorShift(h, 16);
  h *= InverseOf(0xc2b2ae35u);
  h = UndoXorShift(h, 13);
  h *= InverseOf(0x85ebca6bu);
  return UndoXorShift(h, 16);
}
static_assert(UnmixId(MixId(123456789u)) == 123456789u);

TEST(CollidingIds, AMillionIdsInOneHashCluster) {
  std::vector<std::uint32_t> ids;
  std::string file = "[Flood]\n";
  for (std::uint32_t i = 0; i < kIds; ++i) {
    ids.push_back(UnmixId(((i >> 9) << kLowBits) | (i & 511u)));
    file += std::to_string(ids.back()) + "=" + std::to_string(i) + "\n";
  }
  const TempFolder folder;
  const Handle handle = folder.LoadText(file);
  ASSERT_NE(handle, nullptr);
  for (std::uint32_t i = 0; i < kIds; i += 9973) {
    char buffer[16];
    ASSERT_EQ(GetResourceString(handle.get(), "flood", ids[i], buffer, sizeof buffer, "?"), 1);
    EXPECT_EQ(std::string(buffer), std::to_string(i));
  }
  // An absent id of the same cluster (the file's ids stop at 1953 << 21).
  EXPECT_EQ(GetResourceString(handle.get(), "flood", UnmixId((2000u << kLowBits) | 5u), nullptr, 0, nullptr), 0);
}

}  // namespace
}  // namespace talvane_test
