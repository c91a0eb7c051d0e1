// InitTalvane on what only POSIX systems have: FIFOs, devices, symbolic
// links and permission bits.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "talvane_test_support.h"

namespace talvane_test {
namespace {

// Only a regular file loads. A FIFO with no writer would block an ordinary
// open, so this test also shows that the load never waits on one.
TEST(Load, SpecialFilesFail) {
  const TempFolder folder;
  ASSERT_EQ(mkfifo(folder.PathOf("fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink(folder.PathOf("missing.txt"), folder.PathOf("dangling"));

  const std::vector<std::string> failing = {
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

}  // namespace
}  // namespace talvane_test
