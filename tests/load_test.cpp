// InitTalvane: which paths load, and that every other one fails at once
// with a null handle.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "talvane_test_support.h"

namespace talvane_test {
namespace {

TEST(Load, NullPathFails) { EXPECT_EQ(InitTalvane(nullptr), nullptr); }

// Only a regular file loads. A FIFO with no writer would block an ordinary
// open, so this test also shows that the load never waits on one.
TEST(Load, OnlyRegularFilesLoad) {
  const TempFolder folder;
  ASSERT_EQ(mkfifo(folder.PathOf("fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(folder.PathOf("folder"));
  std::filesystem::create_symlink(folder.PathOf("missing.txt"), folder.PathOf("dangling"));

  const std::vector<std::string> failing = {
      "",
      folder.PathOf("missing.txt"),
      folder.PathOf("missing-folder/resources.txt"),
      folder.PathOf("folder"),
      folder.path(),
      folder.PathOf("fifo"),
      folder.PathOf("dangling"),
      "/dev/null",
      "/dev/zero",
  };
  for (const std::string& path : failing) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Load(path), nullptr);
  }
}

TEST(Load, SymlinkToARegularFileLoads) {
  const TempFolder folder;
  const std::string target = folder.Write("resources.txt", "[Menu]\n1=Open\n");
  std::filesystem::create_symlink(target, folder.PathOf("link.txt"));
  const Handle handle = Load(folder.PathOf("link.txt"));
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(GetResourceString(handle.get(), "Menu", 1, nullptr, 0, nullptr), 1);
}

TEST(Load, UnreadableFileFails) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const TempFolder folder;
  const std::string path = folder.Write("secret.txt", "[Menu]\n1=Open\n");
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  EXPECT_EQ(Load(path), nullptr);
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
