// Out of memory at every allocation of a load, one at a time.
//
// For each file, allocation number N of InitTalvane fails, for N = 1, 2, ...
// until a load gets through without reaching N. Each disturbed load must
// come back as null (or, where the library copes with the failure, as a
// handle that answers exactly like an undisturbed one), let no exception
// out, and leave no block behind. The load that gets through must answer
// exactly like an undisturbed one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "allocation_faults.h"
#include "model_lookups.h"
#include "talvane.h"
#include "talvane_test_support.h"

namespace talvane_test {
namespace {

using talvane_faults::AllocationWindow;
using talvane_faults::Tally;

struct FaultFile {
  std::string name;
  std::string bytes;
};

void PrintTo(const FaultFile& f, std::ostream* out) { *out << f.name; }

std::string ManySections(int count) {
  std::string file;
  for (int i = 0; i < count; ++i) file += "[Section" + std::to_string(i) + "]\n1=one\n2=two\n";
  return file;
}

std::string ScatteredIds() {
  std::string file = "[Dense]\n";
  for (int id = 1; id <= 300; ++id) file += std::to_string(id) + "=dense " + std::to_string(id) + "\n";
  // Ids far apart and one below the first: the section's ids leave their
  // bitmap for the hash while loading, and end up sorted.
  file += "[Sparse]\n5=five\n4000000000=big\n1000=thousand\n2=two\n";
  for (int id = 0; id < 100; ++id) file += std::to_string(id * 7919) + "=p\n";
  return file;
}

const std::vector<FaultFile> kFiles = {
    {"Typical",
     "Before any header=ignored\n[Menu]\n1=Open\n2=Save\n3=Save as...\n\n[Messages]\r\n1=Welcome\r\n"
     "10=Are you sure?\r\n[menu]\n1=dropped duplicate\n4=Quit\n[]\n7=empty name\n"},
    {"Empty", ""},
    {"NoHeader", "1=a\n2=b\n"},
    {"ScatteredIds", ScatteredIds()},
    {"ManySections", ManySections(300)},
    {"LongNameAndText", "[" + std::string(5000, 'N') + "]\n1=" + std::string(100000, 't') + "\n"},
    // Large enough that malloc maps the file buffer from the system.
    {"FiveMegabytes", "[Big]\n1=" + std::string(5 << 20, 'b') + "\n2=two\n[Small]\n1=one\n"},
    // Mapped, then nearly all of it given back by mremap: the texts are a
    // few bytes.
    {"FiveMegabytesMostlyIgnored", std::string(5 << 20, '-') + "\n[Small]\n1=one\n2=two\n"},
};

class AllocationFaults : public testing::TestWithParam<FaultFile> {};

// InitTalvane with nothing allowed to escape.
TalvaneHandle InitCatching(const std::string& path) {
  try {
    return InitTalvane(path.c_str());
  } catch (...) {
    ADD_FAILURE() << "an exception escaped InitTalvane";
    return nullptr;
  }
}

TEST_P(AllocationFaults, EveryAllocationOfALoadFailsCleanly) {
  const FaultFile& file = GetParam();
  const TempFolder folder;
  const std::string path = folder.Write("resources.txt", file.bytes);
  const std::vector<Lookup> lookups = LookupsCovering(file.bytes);
  const std::uint32_t capacity = CapacityFor(file.bytes);

  std::vector<Answer> undisturbed;
  {
    const Handle handle = Load(path);
    ASSERT_NE(handle, nullptr);
    undisturbed = LibraryAnswers(handle.get(), lookups, capacity);
    ASSERT_EQ(undisturbed, ModelAnswers(file.bytes, lookups, capacity));
  }

  std::uint64_t points_failed = 0;
  std::uint64_t coped = 0;
  for (std::uint64_t fail_at = 1;; ++fail_at) {
    ASSERT_LT(fail_at, 1'000'000u) << "the load never got through";
    AllocationWindow window(fail_at);
    const TalvaneHandle handle = InitCatching(path);
    const Tally load = window.Close();
    SCOPED_TRACE("allocation " + std::to_string(fail_at) + " of " + std::to_string(load.calls) + " failed");

    if (!load.failed) {
      ASSERT_NE(handle, nullptr);
      EXPECT_EQ(LibraryAnswers(handle, lookups, capacity), undisturbed);
      ReleaseTalvane(handle);
      break;
    }
    ++points_failed;
    if (handle == nullptr) {
      EXPECT_EQ(load.live, 0) << "blocks left behind by a failed load";
      EXPECT_EQ(load.mapped, 0) << "bytes left mapped by a failed load";
      continue;
    }
    ++coped;
    EXPECT_EQ(LibraryAnswers(handle, lookups, capacity), undisturbed);
    AllocationWindow release;
    ReleaseTalvane(handle);
    const Tally released = release.Close();
    EXPECT_EQ(load.live + released.live, 0) << "blocks left behind by a load and its release";
    EXPECT_EQ(load.mapped + released.mapped, 0) << "bytes left mapped by a load and its release";
  }
  std::printf("[ faults   ] %s: %llu allocation points failed in turn; the load coped with %llu of them\n",
              file.name.c_str(), static_cast<unsigned long long>(points_failed),
              static_cast<unsigned long long>(coped));
  RecordProperty("allocation_points_failed", std::to_string(points_failed));
}

TEST_P(AllocationFaults, ReleaseGivesBackEverythingTheLoadTook) {
  const TempFolder folder;
  const std::string path = folder.Write("resources.txt", GetParam().bytes);
  AllocationWindow window;
  const TalvaneHandle handle = InitTalvane(path.c_str());
  ASSERT_NE(handle, nullptr);
  ReleaseTalvane(handle);
  const Tally tally = window.Close();
  EXPECT_EQ(tally.live, 0);
  EXPECT_EQ(tally.mapped, 0);
}

std::string FaultFileName(const testing::TestParamInfo<FaultFile>& info) { return info.param.name; }
INSTANTIATE_TEST_SUITE_P(Files, AllocationFaults, testing::ValuesIn(kFiles), FaultFileName);

// A lookup allocates nothing: not for a hit, a miss, a cut copy, a default,
// nor for a section argument of a megabyte.
TEST(LookupAllocations, NoLookupAllocates) {
  const TempFolder folder;
  const Handle handle = folder.LoadText("[Menu]\n1=Open\n2=" + std::string(1000, 's') + "\n");
  ASSERT_NE(handle, nullptr);
  const std::string long_section(1 << 20, 'm');
  const std::string padded_section = std::string(1 << 19, ' ') + "MENU" + std::string(1 << 19, ' ');
  std::string buffer(2048, '\0');
  char* const into = buffer.data();

  AllocationWindow window;
  for (std::uint32_t capacity : {0u, 1u, 3u, 2048u}) {
    GetResourceString(handle.get(), "Menu", 1, into, capacity, "?");
    GetResourceString(handle.get(), " menu ", 2, into, capacity, "?");
    GetResourceString(handle.get(), "Menu", 3, into, capacity, "a default");
    GetResourceString(handle.get(), "Other", 1, into, capacity, nullptr);
    GetResourceString(handle.get(), long_section.c_str(), 1, into, capacity, "?");
    GetResourceString(handle.get(), padded_section.c_str(), 2, into, capacity, "?");
  }
  const Tally lookups = window.Close();
  EXPECT_EQ(lookups.calls, 0u);
}

// Files that can never load are refused before any file-sized block is
// asked for: a sparse file of 4 GiB or more, and endless devices.
TEST(LoadAllocations, RefusedFilesTakeNoFileSizedBlock) {
  const TempFolder folder;
  std::vector<std::string> paths = {"/dev/zero", "/dev/urandom", "/dev/null"};
  for (const std::uint64_t size : {std::uint64_t{1} << 32, (std::uint64_t{1} << 32) + 1, std::uint64_t{5} << 30}) {
    const std::string path = folder.PathOf("sparse-" + std::to_string(size));
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    std::error_code error;
    std::filesystem::resize_file(path, size, error);
    if (error)
      GTEST_SKIP() << "this file system cannot hold a sparse file of " << size << " bytes: " << error.message();
    paths.push_back(path);
  }
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    AllocationWindow window;
    const TalvaneHandle handle = InitTalvane(path.c_str());
    const Tally load = window.Close();
    EXPECT_EQ(handle, nullptr);
    ReleaseTalvane(handle);
    EXPECT_LT(load.largest, std::size_t{1} << 20);
    EXPECT_EQ(load.live, 0);
    EXPECT_EQ(load.mapped, 0);
  }
}

}  // namespace
}  // namespace talvane_test
