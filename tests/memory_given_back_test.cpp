// What a load takes it gives back: a host that loads and releases a file
// again and again keeps the same memory, in pages resident and in address
// space mapped. Every array of these files outgrows the size from which the
// library maps its blocks from the system (the file buffer, the entry log,
// a section's id set, the section names, the index and the id layouts),
// and most of them get there by growing out of malloc's memory; a block
// that kept its old memory, or gave back less than it held, would grow the
// process by megabytes over these cycles.
//
// Linux only (/proc/self/statm). Under the sanitizers and valgrind the
// allocator holds freed memory back on purpose, and their leak checks
// stand in for this one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "talvane_test_support.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TALVANE_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TALVANE_TEST_SANITIZED 1
#endif

namespace talvane_test {
namespace {

struct Footprint {
  std::int64_t mapped = 0;    // bytes of address space
  std::int64_t resident = 0;  // bytes in memory
};

Footprint Now() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t size_pages = 0;
  std::int64_t resident_pages = 0;
  statm >> size_pages >> resident_pages;
  const std::int64_t page = 4096;
  return Footprint{size_pages * page, resident_pages * page};
}

bool AllocatorHoldsFreedMemory() {
#ifdef TALVANE_TEST_SANITIZED
  return true;
#else
  const char* preload = std::getenv("LD_PRELOAD");
  return preload != nullptr && std::strstr(preload, "vgpreload") != nullptr;
#endif
}

// About 5 MB: 100,000 rising ids, 60,000 ids in a scattered order (a hashed
// id set), and 50,000 sections of long names (a count at which arrays that
// grow by half again hold much more room than they use).
std::string LargeFile() {
  std::string file = "[Run]\n";
  for (std::uint32_t id = 1; id <= 100'000; ++id) file += std::to_string(id) + "=run text " + std::to_string(id) + "\n";
  file += "[Scattered]\n";
  std::mt19937 random(17);
  std::vector<std::uint32_t> ids(60'000);
  for (std::uint32_t& id : ids) id = static_cast<std::uint32_t>(random());
  for (const std::uint32_t id : ids) file += std::to_string(id) + "=x\n";
  for (int section = 0; section < 50'000; ++section) {
    file += "[A section with a rather long name, number " + std::to_string(section) + "]\n1=one\n";
  }
  return file;
}

TEST(MemoryGivenBack, LoadAndReleaseThirtyTimesKeepsTheFootprintFlat) {
  if (AllocatorHoldsFreedMemory()) GTEST_SKIP() << "the allocator keeps freed memory back here";
  const TempFolder folder;
  const std::string path = folder.Write("large.txt", LargeFile());
  const auto cycle = [&] {
    const Handle handle = Load(path);
    ASSERT_NE(handle, nullptr);
    char buffer[32];
    ASSERT_EQ(GetResourceString(handle.get(), "run", 99'999, buffer, sizeof buffer, nullptr), 1);
    ASSERT_STREQ(buffer, "run text 99999");
  };
  // The first cycles settle malloc's own pools and the test's.
  for (int i = 0; i < 3; ++i) cycle();
  const Footprint before = Now();
  for (int i = 0; i < 30; ++i) cycle();
  const Footprint after = Now();
  constexpr std::int64_t kSlack = 2 << 20;
  EXPECT_LE(after.resident - before.resident, kSlack) << "resident: " << before.resident << " -> " << after.resident;
  EXPECT_LE(after.mapped - before.mapped, kSlack) << "mapped: " << before.mapped << " -> " << after.mapped;
}

}  // namespace
}  // namespace talvane_test
