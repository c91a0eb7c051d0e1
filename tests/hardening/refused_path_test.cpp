// Paths that must never load, and must fail at once: special files that
// would block or never end, pseudo-files whose size lies, sparse files of
// 4 GiB and more, broken paths, and files without read permission.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "open_descriptors.h"
#include "talvane.h"
#include "talvane_test_support.h"

namespace talvane_test {
namespace {

namespace fs = std::filesystem;

// Each case makes its path in the test's folder (or names a system one); a
// case that this machine cannot set up is skipped.

struct RefusedPath {
  std::string name;
  // Returns the path to load, or "" with *skip saying why it cannot be made here.
  std::function<std::string(const TempFolder&, std::string* skip)> make;
};

void PrintTo(const RefusedPath& c, std::ostream* out) { *out << c.name; }

std::string Named(const char* path) { return path; }

// A system file that this machine may not have.
std::function<std::string(const TempFolder&, std::string*)> IfPresent(const char* path) {
  return [path](const TempFolder&, std::string* skip) {
    if (::access(path, F_OK) != 0) *skip = std::string(path) + " is not on this machine";
    return std::string(path);
  };
}

std::string UnixSocket(const TempFolder& folder, std::string* skip) {
  const std::string path = folder.PathOf("socket");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    *skip = "the temporary folder's path is too long for a socket";
    return "";
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    *skip = "cannot make a socket here";
    if (fd >= 0) ::close(fd);
    return "";
  }
  ::close(fd);  // the socket file stays until the folder goes
  return path;
}

std::string Fifo(const TempFolder& folder, std::string* skip) {
  const std::string path = folder.PathOf("fifo");
  if (::mkfifo(path.c_str(), 0600) != 0) {
    *skip = "cannot make a FIFO here";
    return "";
  }
  return path;
}

std::string Symlink(const TempFolder& folder, const std::string& target, std::string* skip) {
  const std::string path = folder.PathOf("link");
  std::error_code error;
  fs::create_symlink(target, path, error);
  if (error) *skip = "cannot make a symbolic link here: " + error.message();
  return error ? "" : path;
}

std::string AFile(const TempFolder& folder) { return folder.Write("file.txt", "[Menu]\n1=Open\n"); }

// A sparse file of `size` bytes that begins like a resource file.
std::string Sparse(const TempFolder& folder, std::uint64_t size, std::string* skip) {
  const std::string path = folder.Write("sparse.txt", "[Menu]\n1=Open\n");
  std::error_code error;
  fs::resize_file(path, size, error);
  if (error) *skip = "this file system cannot hold a sparse file of " + std::to_string(size) + " bytes";
  return error ? "" : path;
}

constexpr std::uint64_t k4GiB = std::uint64_t{1} << 32;

const std::vector<RefusedPath> kRefusedPaths = {
    {"Directory", [](const TempFolder& f, std::string*) { return f.path(); }},
    {"RootDirectory", [](const TempFolder&, std::string*) { return Named("/"); }},
    {"Fifo", Fifo},  // a blocking open would wait for a writer for ever
    {"SymlinkToFifo",
     [](const TempFolder& f, std::string* skip) {
       const std::string fifo = Fifo(f, skip);
       return fifo.empty() ? fifo : Symlink(f, fifo, skip);
     }},
    {"UnixSocket", UnixSocket},
    {"DevNull", [](const TempFolder&, std::string*) { return Named("/dev/null"); }},
    {"DevZero", [](const TempFolder&, std::string*) { return Named("/dev/zero"); }},  // endless
    {"DevUrandom", [](const TempFolder&, std::string*) { return Named("/dev/urandom"); }},
    // A pseudo-file whose size says 0 while reading it gives bytes.
    {"ProcFileOfSizeZero", [](const TempFolder&, std::string*) { return Named("/proc/self/status"); }},
    // A pseudo-file whose size says 4096 while it holds a few bytes.
    {"SysfsFileShorterThanItsSize", IfPresent("/sys/devices/system/cpu/online")},
    // A pseudo-file the size of the address space.
    {"ProcKcore", IfPresent("/proc/kcore")},
    {"MissingFile", [](const TempFolder& f, std::string*) { return f.PathOf("missing.txt"); }},
    {"EmptyPath", [](const TempFolder&, std::string*) { return Named(""); }},
    {"FileWithTrailingSlash", [](const TempFolder& f, std::string*) { return AFile(f) + "/"; }},
    {"PathThroughAFile", [](const TempFolder& f, std::string*) { return AFile(f) + "/x.txt"; }},
    {"DanglingSymlink", [](const TempFolder& f, std::string* skip) { return Symlink(f, f.PathOf("gone"), skip); }},
    {"SymlinkLoop", [](const TempFolder& f, std::string* skip) { return Symlink(f, f.PathOf("link"), skip); }},
    {"PathLongerThanTheSystemTakes",
     [](const TempFolder& f, std::string*) {
       std::string path = f.path();
       while (path.size() < 70000) path += "/aaaaaaaaaaaaaaaa";
       return path;
     }},
    {"SparseFileOf4GiB", [](const TempFolder& f, std::string* skip) { return Sparse(f, k4GiB, skip); }},
    {"SparseFileOver4GiB", [](const TempFolder& f, std::string* skip) { return Sparse(f, k4GiB + 1, skip); }},
    {"SparseFileOf64GiB", [](const TempFolder& f, std::string* skip) { return Sparse(f, k4GiB * 16, skip); }},
};

class RefusedPaths : public testing::TestWithParam<RefusedPath> {};

TEST_P(RefusedPaths, LoadFailsAtOnce) {
  const TempFolder folder;
  std::string skip;
  const std::string path = GetParam().make(folder, &skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  const int descriptors = OpenDescriptors();
  const TalvaneHandle handle = InitTalvane(path.c_str());
  EXPECT_EQ(handle, nullptr);
  ReleaseTalvane(handle);
  EXPECT_EQ(OpenDescriptors(), descriptors) << "a refused file was left open";
}

std::string RefusedPathName(const testing::TestParamInfo<RefusedPath>& info) { return info.param.name; }
INSTANTIATE_TEST_SUITE_P(BadInput, RefusedPaths, testing::ValuesIn(kRefusedPaths), RefusedPathName);

TEST(BadInput, SymlinkToARegularFileLoads) {
  const TempFolder folder;
  std::string skip;
  const std::string link = Symlink(folder, AFile(folder), &skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  const Handle handle = Load(link);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(GetResourceString(handle.get(), "menu", 1, nullptr, 0, nullptr), 1);
}

// Whether a file of each mode loads, for a user who owns it but is not
// root: modes without read permission fail, and the same file loads once
// it may be read.
void ExpectOnlyReadableLoads(const std::string& path) {
  for (const mode_t mode : {mode_t{0}, mode_t{S_IWUSR}, mode_t{S_IXUSR | S_IWUSR}}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    EXPECT_EQ(InitTalvane(path.c_str()), nullptr);
  }
  ASSERT_EQ(::chmod(path.c_str(), S_IRUSR), 0);
  EXPECT_NE(Load(path), nullptr);
}

TEST(BadInput, FileWithoutReadPermission) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file (FileWithoutReadPermissionAsAnotherUser covers root)";
  const TempFolder folder;
  ExpectOnlyReadableLoads(AFile(folder));
}

// Run as root, the same check in a child that has given up root for the
// owner of the file: "nobody".
TEST(BadInput, FileWithoutReadPermissionAsAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can become another user";
  constexpr uid_t kNobody = 65534;
  const TempFolder folder;
  const std::string path = AFile(folder);
  ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
    ExpectOnlyReadableLoads(path);
    ::_exit(testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a check failed in the child (its output is above); 2: cannot become nobody";
}

}  // namespace
}  // namespace talvane_test
