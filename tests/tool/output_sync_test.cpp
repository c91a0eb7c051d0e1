// `-o` onto a regular file: the new bytes reach the disk (fsync) before the
// rename puts them in the old file's place, so that a crash leaves the old
// file or the whole new one, never an empty file under the old name. The
// calls are seen through the linker's --wrap of fsync and rename; the
// file synced is told by its inode, as it may have no name while it is
// written.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "talvane_test_support.h"
#include "tool/run_tool.h"

namespace {

// "fsync INODE", "rename INODE TO", in order.
std::vector<std::string> calls;

std::string InodeOf(const struct stat& file) { return std::to_string(file.st_dev) + ":" + std::to_string(file.st_ino); }

}  // namespace

extern "C" {
int __real_fsync(int fd);
int __real_rename(const char* from, const char* to);

int __wrap_fsync(int fd) {
  struct stat file {};
  calls.push_back("fsync " + (fstat(fd, &file) == 0 ? InodeOf(file) : "?"));
  return __real_fsync(fd);
}
int __wrap_rename(const char* from, const char* to) {
  struct stat file {};
  calls.push_back("rename " + (lstat(from, &file) == 0 ? InodeOf(file) : "?") + " " + to);
  return __real_rename(from, to);
}
}

namespace {

TEST(OutputSync, TheTemporaryFileIsSyncedBeforeItIsRenamed) {
  talvane_test::TempFolder folder;
  const std::string base = folder.Write("base.txt", "[Menu]\n1=Open\n");
  const std::string out = folder.PathOf("out.po");
  for (const bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "over an old file" : "a new file");
    if (exists) folder.Write("out.po", "old");
    calls.clear();
    const auto result = talvane_test::RunTalvane({"export", base, "-o", out});
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(calls.size(), 2u) << testing::PrintToString(calls);
    const std::string synced = calls[0].substr(6);
    EXPECT_EQ(calls[0].substr(0, 6), "fsync ");
    EXPECT_EQ(calls[1], "rename " + synced + " " + out);
  }
}

}  // namespace
