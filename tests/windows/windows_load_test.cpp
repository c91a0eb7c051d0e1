// InitTalvane on what only Windows has: share modes, device names, and a
// 64-bit file size; and, white box, the reason the file layer gives for
// each refusal (the talvane tool's messages come from it).
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <string>
#include <vector>

#include "platform/file_layer.h"
#include "talvane_test_support.h"

namespace talvane_test {
namespace {

// An open handle that closes itself.
class WinFile {
 public:
  WinFile(const std::string& path, DWORD access, DWORD share, DWORD disposition)
      : handle_(::CreateFileA(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  WinFile(const WinFile&) = delete;
  WinFile& operator=(const WinFile&) = delete;
  ~WinFile() {
    if (is_open()) ::CloseHandle(handle_);
  }
  bool is_open() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Whether no one holds `path` open: an open that shares nothing succeeds
// only then. After every load, failed or not, the library must hold none.
bool NoOneHolds(const std::string& path) { return WinFile(path, GENERIC_READ, 0, OPEN_EXISTING).is_open(); }

bool Finds(const Handle& handle, const char* section, std::uint32_t id, const char* text) {
  char buffer[32];
  return GetResourceString(handle.get(), section, id, buffer, sizeof buffer, nullptr) == 1 &&
         std::string(buffer) == text;
}

constexpr char kFile[] = "[Menu]\r\n1=Open\r\n";

// Makes the file `size` bytes long. The new part is a hole: the file is
// sparse and costs no disk.
bool Extend(const std::string& path, LONGLONG size) {
  const WinFile file(path, GENERIC_WRITE, 0, OPEN_EXISTING);
  LARGE_INTEGER end;
  end.QuadPart = size;
  return file.is_open() && ::SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN) && ::SetEndOfFile(file.get());
}

TEST(WindowsLoad, FileHeldOpenForWritingFails) {
  const TempFolder folder;
  const std::string path = folder.Write("resources.txt", kFile);
  {
    const WinFile writer(path, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_TRUE(writer.is_open());
    EXPECT_EQ(Load(path), nullptr);
  }
  // Once the writer has let go, the same file loads, and the load holds
  // nothing open afterwards.
  const Handle handle = Load(path);
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(Finds(handle, "Menu", 1, "Open"));
  EXPECT_TRUE(NoOneHolds(path));
}

TEST(WindowsLoad, FileOthersAreReadingLoads) {
  const TempFolder folder;
  const std::string path = folder.Write("resources.txt", kFile);
  const WinFile reader(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_TRUE(reader.is_open());
  const Handle handle = Load(path);
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(Finds(handle, "Menu", 1, "Open"));
}

// The value the process's next handle gets. Windows and Wine both hand out
// the slot freed last (or the lowest free one), so this stays the same
// across calls that close every handle they open, and moves on after one
// that leaks. (Wine's GetProcessHandleCount always says 0.)
HANDLE NextHandle() {
  const HANDLE probe = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
  EXPECT_NE(probe, nullptr);
  ::CloseHandle(probe);
  return probe;
}

// Device names open like files; none of them is one, and each is closed
// again. No test macro runs between the two probes: the test framework's
// own locks take handles when first used. For the same reason one load
// runs before the first probe: in the 64-bit DLL, the first call in a
// process leaves one handle behind in the runtime for good (every later
// call, failed or not, leaves none).
TEST(WindowsLoad, DeviceNamesFail) {
  const std::vector<std::string> devices = {"NUL", "nul.txt", "CON", "CONIN$", "\\\\.\\NUL"};
  std::vector<std::string> loaded;
  ReleaseTalvane(InitTalvane(devices.front().c_str()));
  const HANDLE before = NextHandle();
  for (const std::string& device : devices) {
    for (int i = 0; i < 10; ++i) {
      if (TalvaneHandle handle = InitTalvane(device.c_str())) {
        loaded.push_back(device);
        ReleaseTalvane(handle);
      }
    }
  }
  const HANDLE after = NextHandle();
  EXPECT_TRUE(loaded.empty()) << "loaded " << loaded.front();
  EXPECT_EQ(after, before) << "a failed load left a handle open";
}

// Paths in the forms Windows hosts write them.
TEST(WindowsLoad, PathForms) {
  const TempFolder folder;
  const std::string path = folder.Write("resources.txt", kFile);
  std::string slashes = path;
  for (char& c : slashes) {
    if (c == '\\') c = '/';
  }
  for (const std::string& form : {path, slashes, "\\\\?\\" + path}) {
    SCOPED_TRACE(form);
    const Handle handle = Load(form);
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(Finds(handle, "menu", 1, "Open"));
  }
}

// A file of 4 GiB or more has a non-zero high word of its size: it fails
// whole rather than loading the part the low word names.
TEST(WindowsLoad, FileOf4GiBOrMoreFails) {
  const TempFolder folder;
  const std::string path = folder.Write("huge.txt", kFile);
  ASSERT_TRUE(Extend(path, (LONGLONG{1} << 32) + 16));  // the low word alone would say 16 bytes
  EXPECT_EQ(Load(path), nullptr);
  EXPECT_TRUE(NoOneHolds(path));
}

// A file that fits the 32-bit size but not the 32-bit address space: its
// buffer cannot be had, and the load fails cleanly, holding nothing. A
// 64-bit process has the room, and loads it.
TEST(WindowsLoad, FileLargerThanMemoryCanHoldFails) {
#if defined(_WIN64)
  GTEST_SKIP() << "a 64-bit process can hold a 3 GiB file";
#endif
  const TempFolder folder;
  const std::string path = folder.Write("large.txt", kFile);
  ASSERT_TRUE(Extend(path, LONGLONG{3} << 30));  // 3 GiB: more than a 32-bit process has free
  EXPECT_EQ(Load(path), nullptr);
  EXPECT_TRUE(NoOneHolds(path));
}

// The reason for each refusal, and that no refusal leaves the file open.
TEST(WindowsFileLayer, GivesTheReasonAndClosesOnEveryFailure) {
  using talvane::LoadStatus;
  const TempFolder folder;
  const std::string present = folder.Write("resources.txt", kFile);
  const std::string held = folder.Write("held.txt", kFile);
  std::filesystem::create_directory(folder.PathOf("folder"));
  const WinFile writer(held, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_TRUE(writer.is_open());

  struct Case {
    std::string path;
    LoadStatus expected;
  };
  const std::vector<Case> cases = {
      {present, LoadStatus::kOk},
      {folder.PathOf("missing.txt"), LoadStatus::kNotFound},
      {folder.PathOf("missing-folder\\resources.txt"), LoadStatus::kNotFound},
      {folder.PathOf("folder"), LoadStatus::kNotRegularFile},
      {"NUL", LoadStatus::kNotRegularFile},
      {held, LoadStatus::kSharingViolation},
  };
  talvane::FileLayer& files = talvane::SystemFileLayer();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    talvane::FileLayer::Handle file{};
    EXPECT_EQ(files.Open(c.path.c_str(), &file), c.expected);
    if (c.expected == LoadStatus::kOk) files.Close(file);
  }
  EXPECT_TRUE(NoOneHolds(present));
}

}  // namespace
}  // namespace talvane_test
