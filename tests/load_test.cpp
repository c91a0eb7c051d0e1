// InitTalvane: which paths load, and that every other one fails at once
// with a null handle. What only one system has (FIFOs and devices, links,
// permissions, sharing) is in load_posix_test.cpp and windows/.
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

}  // namespace
}  // namespace talvane_test
