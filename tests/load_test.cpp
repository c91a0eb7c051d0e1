// InitTalvane: which paths load, and that every other one fails at once
// with a null handle. What only one system has (FIFOs and devices, links,
// permissions, sharing) is in load_posix_test.cpp and windows/.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "talvane_test_support.h"

namespace talvane_test {
namespace {

TEST(Load, NullPathFails) { EXPECT_EQ(InitTalvane(nullptr), nullptr); }

// A path that names no file, or a folder, fails.
TEST(Load, MissingFilesAndFoldersFail) {
  const TempFolder folder;
  std::filesystem::create_directory(folder.PathOf("folder"));
  const std::vector<std::string> failing = {
      "",
      folder.PathOf("missing.txt"),
      folder.PathOf("missing-folder/resources.txt"),
      folder.PathOf("folder"),
      folder.path(),
  };
  for (const std::string& path : failing) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Load(path), nullptr);
  }
}

// Files that hold no entry load all the same: a host gets a handle whose
// every lookup gives the default.
TEST(Load, FilesWithoutEntriesGiveAnEmptyTable) {
  const std::vector<std::string> files = {
      "",
      "\n\r\n",
      "1=Open\nno header here\n",
      "[Menu]\n",
      "[Menu]\nno equals\n",
      std::string("\0[Menu]\n1=Open\n", 15),
  };
  const TempFolder folder;
  for (const std::string& file : files) {
    SCOPED_TRACE("file \"" + Escaped(file) + "\"");
    const Handle handle = folder.LoadText(file);
    ASSERT_NE(handle, nullptr);
    for (const char* section : {"", "Menu"}) {
      for (const std::uint32_t id : {0u, 1u}) {
        SentinelBuffer buffer(8);
        EXPECT_EQ(GetResourceString(handle.get(), section, id, buffer.data(), 8, "?"), 0);
        EXPECT_TRUE(HoldsExactly(buffer, Terminated("?")));
      }
    }
  }
}

TEST(Load, PathWithHighBytesLoads) {
  const TempFolder folder;
  const std::string path = folder.Write("r\xC3\xA9sum\xC3\xA9 [1].txt", "[Menu]\n1=Open\n");
  const Handle handle = Load(path);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(GetResourceString(handle.get(), "Menu", 1, nullptr, 0, nullptr), 1);
}

// Files of a few hundred thousand entries, a few megabytes: every array of
// the load (file buffer, entry log, id sets, layouts) outgrows the size
// from which blocks are mapped from the system and grows where it lies,
// page by page, on every system. Every text must be found whole.
TEST(Load, FilesOfHundredsOfThousandsOfEntriesLoadWhole) {
  struct Shape {
    const char* name;
    std::uint32_t entries;
    std::uint32_t (*id)(std::uint32_t serial);
    std::uint32_t per_section;
  };
  const Shape shapes[] = {
      {"rising", 400'000, [](std::uint32_t n) { return n + 1; }, 400'000},
      {"scattered", 300'000, [](std::uint32_t n) { return (n + 1) * 2'654'435'761u; },
       300'000},  // odd: no two alike, none 0
      {"falling, 100 a section", 200'000, [](std::uint32_t n) { return 1'000'000 - n % 100; }, 100},
  };
  const TempFolder folder;
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    std::string file;
    for (std::uint32_t n = 0; n < shape.entries; ++n) {
      if (n % shape.per_section == 0) file += "[Section " + std::to_string(n / shape.per_section) + "]\r\n";
      file += std::to_string(shape.id(n)) + "=text number " + std::to_string(n) + "\r\n";
    }
    const Handle handle = folder.LoadText(file);
    ASSERT_NE(handle, nullptr);
    char buffer[32];
    for (std::uint32_t n = 0; n < shape.entries; ++n) {
      const std::string section = "section " + std::to_string(n / shape.per_section);
      ASSERT_EQ(GetResourceString(handle.get(), section.c_str(), shape.id(n), buffer, sizeof buffer, nullptr), 1) << n;
      ASSERT_EQ(std::string(buffer), "text number " + std::to_string(n));
    }
    EXPECT_EQ(GetResourceString(handle.get(), "section 0", 0, buffer, sizeof buffer, nullptr), 0);
  }
}

}  // namespace
}  // namespace talvane_test
