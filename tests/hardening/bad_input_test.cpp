// Files and arguments that a host should never pass, and that must still
// neither crash, hang, leak nor read without end: special files, huge and
// odd files, and hostile lookups. Everything goes through the C interface.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "model_lookups.h"
#include "talvane.h"
#include "talvane_test_support.h"

namespace talvane_test {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Paths that never load. Each case makes its path in the test's folder (or
// names a system one); a case that this machine cannot set up is skipped.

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
    {"SymlinkToFifo", [](const TempFolder& f, std::string* skip) {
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
    {"PathLongerThanTheSystemTakes", [](const TempFolder& f, std::string*) {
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
  const TalvaneHandle handle = InitTalvane(path.c_str());
  EXPECT_EQ(handle, nullptr);
  ReleaseTalvane(handle);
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

// ---------------------------------------------------------------------------
// Huge files. The handle answers by the rules however large a line, a name
// or a text is, and however many headers there are.

constexpr std::size_t k100MB = 100u << 20;

// The copy of a found text of `length` bytes at capacities that fit it and cut it.
void ExpectLongTextCopies(TalvaneHandle handle, const char* section, char byte, std::size_t length) {
  std::string buffer(length + 2, kSentinel);
  ASSERT_EQ(GetResourceString(handle, section, 1, buffer.data(), static_cast<std::uint32_t>(buffer.size()), "?"), 1);
  EXPECT_EQ(buffer.find_first_not_of(byte), length);
  EXPECT_EQ(buffer[length], '\0');
  EXPECT_EQ(buffer[length + 1], kSentinel);

  SentinelBuffer cut(8);
  EXPECT_EQ(GetResourceString(handle, section, 1, cut.data(), 5, "?"), 1);
  EXPECT_TRUE(HoldsExactly(cut, std::string(4, byte) + '\0'));
}

TEST(HugeFiles, OneLineOf100MBWithoutAHeaderLoadsEmpty) {
  const TempFolder folder;
  // Lines that make each scan of the line walk run to the very end.
  for (const char byte : {'x', ' ', '=', '['}) {
    SCOPED_TRACE(std::string("a line of '") + byte + "'");
    const Handle handle = folder.LoadText(std::string(k100MB, byte));
    ASSERT_NE(handle, nullptr);
    SentinelBuffer buffer(8);
    EXPECT_EQ(GetResourceString(handle.get(), "", 0, buffer.data(), 8, nullptr), 0);
    EXPECT_EQ(GetResourceString(handle.get(), "x", 0, buffer.data(), 8, nullptr), 0);
    EXPECT_TRUE(HoldsExactly(buffer, ""));
  }
}

TEST(HugeFiles, EntryTextOf100MB) {
  const TempFolder folder;
  const Handle handle = folder.LoadText("[Big]\n1=" + std::string(k100MB, 't'));
  ASSERT_NE(handle, nullptr);
  ExpectLongTextCopies(handle.get(), "big", 't', k100MB);
}

TEST(HugeFiles, HeaderNameOf100MB) {
  const TempFolder folder;
  const std::string name(k100MB, 'N');
  const Handle handle = folder.LoadText("[" + name + "]   \r\n1=found\n");
  ASSERT_NE(handle, nullptr);
  std::string lower(k100MB, 'n');
  SentinelBuffer buffer(8);
  EXPECT_EQ(GetResourceString(handle.get(), lower.c_str(), 1, buffer.data(), 8, "?"), 1);
  EXPECT_TRUE(HoldsExactly(buffer, Terminated("found")));
  lower.back() = 'x';  // one byte off at the very end
  EXPECT_EQ(GetResourceString(handle.get(), lower.c_str(), 1, nullptr, 0, nullptr), 0);
}

TEST(HugeFiles, AMillionHeaders) {
  constexpr int kHeaders = 1'000'000;
  struct Case {
    const char* name;
    std::function<std::string(int)> header;  // the lines for header i
    std::function<std::optional<std::string>(int)> text_of_1;  // what section "s<i>" id 1 finds
  };
  const std::vector<Case> cases = {
      {"distinct headers, no entries", [](int i) { return "[s" + std::to_string(i) + "]\n"; },
       [](int) { return std::optional<std::string>(); }},
      {"distinct headers, one entry each",
       [](int i) { return "[S" + std::to_string(i) + "]\n1=text " + std::to_string(i) + "\n"; },
       [](int i) { return std::optional<std::string>("text " + std::to_string(i)); }},
      {"one header a million times", [](int i) { return "[s0]\r\n1=" + std::to_string(i) + "\r\n"; },
       [](int i) { return i == 0 ? std::optional<std::string>("0") : std::nullopt; }},
  };
  const TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file;
    for (int i = 0; i < kHeaders; ++i) file += c.header(i);
    const Handle handle = folder.LoadText(file);
    ASSERT_NE(handle, nullptr);
    for (int i = 0; i < kHeaders; i += 9973) {
      const std::string section = "s" + std::to_string(i);
      const std::optional<std::string> want = c.text_of_1(i);
      char buffer[32];
      ASSERT_EQ(GetResourceString(handle.get(), section.c_str(), 1, buffer, sizeof buffer, "<none>"),
                want ? 1 : 0) << section;
      EXPECT_EQ(std::string(buffer), want.value_or("<none>")) << section;
    }
  }
}

// ---------------------------------------------------------------------------
// Odd bytes. The naive model is the judge: on each file, every entry it
// files and its neighbours must be answered by the library exactly as by
// the model.

void ExpectSameAsModel(const TempFolder& folder, const std::string& file, std::vector<Lookup> extra = {}) {
  std::vector<Lookup> lookups = LookupsCovering(file);
  lookups.insert(lookups.end(), extra.begin(), extra.end());
  const Handle handle = folder.LoadText(file);
  ASSERT_NE(handle, nullptr) << Escaped(file.substr(0, 64));
  const std::uint32_t capacity = CapacityFor(file);
  EXPECT_EQ(LibraryAnswers(handle.get(), lookups, capacity), ModelAnswers(file, lookups, capacity))
      << Escaped(file.substr(0, 64));
}

TEST(OddBytes, FilesOfNulBytes) {
  const TempFolder folder;
  const std::vector<std::string> files = {
      std::string(1, '\0'),
      std::string(1 << 20, '\0'),
      std::string("[Menu]\n1=Open\n") + std::string(1000, '\0') + "[More]\n1=unread\n",
      std::string("[Menu]\n1=Op\0en\n2=Save\n", 22),
      std::string("[Me\0nu]\n1=Open\n", 15),
      std::string("\0[Menu]\n1=Open\n", 15),
  };
  for (const std::string& file : files) {
    ExpectSameAsModel(folder, file, {{"Menu", 1}, {"Menu", 2}, {"Me", 1}, {"More", 1}});
  }
}

TEST(OddBytes, EveryByteValue) {
  const TempFolder folder;
  std::string ascending;
  for (int b = 0; b < 256; ++b) ascending += static_cast<char>(b);
  const std::string from_one = ascending.substr(1) + ascending.substr(0, 1);
  ExpectSameAsModel(folder, ascending);  // a NUL first: nothing is read
  ExpectSameAsModel(folder, "[S]\n1=" + from_one + "\n[S]\n2=after\n", {{"S", 1}, {"S", 2}});

  // Each byte value in a header name, an id text and a text, in turn.
  for (int b = 1; b < 256; ++b) {
    const std::string c(1, static_cast<char>(b));
    const std::string file = "[s" + c + "]\n1=t" + c + "\n" + c + "2=x\n[" + c + "]\n" + c + "=y" + c + "\n";
    ExpectSameAsModel(folder, file, {{"s" + c, 1}, {c, 0}, {c, 2}, {"s", 1}});
  }

  // Every byte value but NUL, shuffled, many times over.
  std::string shuffled = ascending.substr(1);
  std::mt19937 random(20261222);
  for (int round = 0; round < 64; ++round) {
    std::string file = "[";
    for (int copy = 0; copy < 8; ++copy) {
      std::shuffle(shuffled.begin(), shuffled.end(), random);
      file += shuffled;
    }
    ExpectSameAsModel(folder, file);
  }
}

// ---------------------------------------------------------------------------
// Hostile lookups on an ordinary handle.

class HostileLookups : public testing::Test {
 protected:
  void SetUp() override {
    handle_ = folder_.LoadText("[Menu]\n1=Open\n[]\n1=empty name\n[" + long_name_ + "]\n1=long name\n");
    ASSERT_NE(handle_, nullptr);
  }
  const TempFolder folder_;
  const std::string long_name_ = std::string(1 << 20, 'L');
  Handle handle_;
};

TEST_F(HostileLookups, SectionArgumentOfAMegabyte) {
  const std::string spaces(1 << 20, ' ');
  struct Case {
    std::string section;
    std::string want;
  };
  const std::vector<Case> cases = {
      {std::string(1 << 20, 'm'), "<none>"},
      {long_name_, "long name"},
      {std::string(1 << 20, 'l'), "long name"},
      {spaces + long_name_ + spaces, "long name"},
      {long_name_ + "L", "<none>"},
      {long_name_.substr(1), "<none>"},
      {spaces, "empty name"},
      {spaces + "MENU" + spaces, "Open"},
      {spaces + "\t" + spaces, "<none>"},
  };
  for (const Case& c : cases) {
    SentinelBuffer buffer(16);
    const std::int32_t found = GetResourceString(handle_.get(), c.section.c_str(), 1, buffer.data(), 12, "<none>");
    EXPECT_EQ(found, c.want == "<none>" ? 0 : 1) << c.want;
    EXPECT_TRUE(HoldsExactly(buffer, Terminated(c.want)));
  }
}

// The capacity is the host's word, and only the bytes the copy rule names
// are written, however large it says the buffer is.
TEST_F(HostileLookups, CapacityFarLargerThanTheText) {
  SentinelBuffer buffer(64);
  EXPECT_EQ(GetResourceString(handle_.get(), "Menu", 1, buffer.data(), UINT32_MAX, "?"), 1);
  EXPECT_TRUE(HoldsExactly(buffer, Terminated("Open")));
  EXPECT_EQ(GetResourceString(handle_.get(), "Menu", 2, buffer.data(), UINT32_MAX, "a default"), 0);
  EXPECT_TRUE(HoldsExactly(buffer, Terminated("a default")));
}

TEST_F(HostileLookups, DefaultTextOfAMegabyte) {
  const std::string long_default(1 << 20, 'd');
  SentinelBuffer small(16);
  EXPECT_EQ(GetResourceString(handle_.get(), "Menu", 9, small.data(), 8, long_default.c_str()), 0);
  EXPECT_TRUE(HoldsExactly(small, std::string(7, 'd') + '\0'));

  SentinelBuffer whole(long_default.size() + 8);
  EXPECT_EQ(GetResourceString(handle_.get(), "Menu", 9, whole.data(), UINT32_MAX, long_default.c_str()), 0);
  EXPECT_TRUE(HoldsExactly(whole, Terminated(long_default)));
}

// A host may hand the buffer itself in as the section or the default.
TEST_F(HostileLookups, ArgumentsThatShareTheBuffer) {
  char buffer[16] = " menu ";
  EXPECT_EQ(GetResourceString(handle_.get(), buffer, 1, buffer, sizeof buffer, "?"), 1);
  EXPECT_STREQ(buffer, "Open");
  std::strcpy(buffer, "fallback");
  EXPECT_EQ(GetResourceString(handle_.get(), "Menu", 2, buffer, sizeof buffer, buffer), 0);
  EXPECT_STREQ(buffer, "fallback");
  EXPECT_EQ(GetResourceString(handle_.get(), "Menu", 2, buffer, 4, buffer), 0);
  EXPECT_STREQ(buffer, "fal");
}

TEST_F(HostileLookups, NullArgumentsWriteNothing) {
  SentinelBuffer buffer(16);
  EXPECT_EQ(GetResourceString(handle_.get(), "Menu", 1, nullptr, 100, "?"), 1);
  EXPECT_EQ(GetResourceString(handle_.get(), "Menu", 2, nullptr, UINT32_MAX, "?"), 0);
  EXPECT_EQ(GetResourceString(handle_.get(), nullptr, 1, buffer.data(), 16, "?"), 0);
  EXPECT_EQ(GetResourceString(nullptr, "Menu", 1, buffer.data(), 16, "?"), 0);
  EXPECT_EQ(GetResourceString(handle_.get(), "Menu", 2, buffer.data(), 16, nullptr), 0);
  EXPECT_TRUE(HoldsExactly(buffer, ""));
  ReleaseTalvane(nullptr);
  EXPECT_EQ(InitTalvane(nullptr), nullptr);
}

}  // namespace
}  // namespace talvane_test
