// Failures of the file layer, injected through its interface: the loader
// must report each one, close every file it opened exactly once, and leave
// no table behind. The layer used here passes every call on to the
// system's own layer, on a real file, and breaks the one step a case names;
// the cases where the file changes between taking its size and reading it
// change the real file, so the system layer's own checks are what catch
// them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loader/loader.h"
#include "platform/file_layer.h"
#include "platform/load_status.h"
#include "table/entry_key.h"
#include "table/string_table.h"
#include "talvane_test_support.h"

namespace talvane_test {
namespace {

using talvane::FileLayer;
using talvane::LoadStatus;

constexpr char kFile[] = "[Menu]\n1=Open\n2=Save\n";

enum class Fault {
  kNone,
  kOpenFails,  // Open reports `open_status`
  kSizeFails,
  kSizeIs,             // Size reports `size` instead of the file's own
  kReadFails,          // ReadAll reports an error before reading
  kShortRead,          // ReadAll fills half the buffer, then reports an error
  kGrowsBeforeRead,    // the file gains a line between Size and ReadAll
  kShrinksBeforeRead,  // the file loses its last bytes between Size and ReadAll
};

struct LayerCase {
  std::string name;
  Fault fault = Fault::kNone;
  LoadStatus expected = LoadStatus::kOk;
  LoadStatus open_status = LoadStatus::kOk;
  std::int64_t size_change = 0;       // kSizeIs: added to the file's own size
  std::optional<std::uint64_t> size;  // kSizeIs: or this size outright
  bool reads = true;                  // whether ReadAll may be reached
};

void PrintTo(const LayerCase& c, std::ostream* out) { *out << c.name; }

class FaultyFileLayer final : public FileLayer {
 public:
  FaultyFileLayer(const LayerCase& c, std::string path) : case_(c), path_(std::move(path)) {}

  LoadStatus Open(const char* path, Handle* file) noexcept override {
    if (case_.fault == Fault::kOpenFails) return case_.open_status;
    const LoadStatus opened = system_.Open(path, file);
    if (opened == LoadStatus::kOk) ++open_files;
    return opened;
  }

  LoadStatus Size(Handle file, std::uint64_t* size) noexcept override {
    if (case_.fault == Fault::kSizeFails) return LoadStatus::kReadError;
    const LoadStatus sized = system_.Size(file, size);
    if (sized == LoadStatus::kOk && case_.fault == Fault::kSizeIs) {
      *size =
          case_.size ? *case_.size : static_cast<std::uint64_t>(static_cast<std::int64_t>(*size) + case_.size_change);
    }
    return sized;
  }

  LoadStatus ReadAll(Handle file, char* into, std::size_t size) noexcept override {
    ++reads;
    switch (case_.fault) {
      case Fault::kReadFails: return LoadStatus::kReadError;
      case Fault::kShortRead: static_cast<void>(system_.ReadAll(file, into, size / 2)); return LoadStatus::kReadError;
      case Fault::kGrowsBeforeRead: std::ofstream(path_, std::ios::app | std::ios::binary) << "3=Quit\n"; break;
      case Fault::kShrinksBeforeRead: {
        std::error_code ignored;  // the load's result shows whether it worked
        std::filesystem::resize_file(path_, sizeof kFile - 5, ignored);
        break;
      }
      default: break;
    }
    return system_.ReadAll(file, into, size);
  }

  void Close(Handle file) noexcept override {
    --open_files;
    system_.Close(file);
  }

  int open_files = 0;  // opened and not yet closed
  int reads = 0;

 private:
  const LayerCase& case_;
  const std::string path_;
  FileLayer& system_ = talvane::SystemFileLayer();
};

LayerCase Case(const std::string& name, Fault fault, LoadStatus expected) {
  LayerCase c;
  c.name = name;
  c.fault = fault;
  c.expected = expected;
  return c;
}

LayerCase OpenFails(const std::string& name, LoadStatus status) {
  LayerCase c = Case(name, Fault::kOpenFails, status);
  c.open_status = status;
  c.reads = false;
  return c;
}

LayerCase SizeIs(const std::string& name, LoadStatus expected, std::int64_t change, std::optional<std::uint64_t> size,
                 bool reads) {
  LayerCase c = Case(name, Fault::kSizeIs, expected);
  c.size_change = change;
  c.size = size;
  c.reads = reads;
  return c;
}

LayerCase SizeFails() {
  LayerCase c = Case("SizeFails", Fault::kSizeFails, LoadStatus::kReadError);
  c.reads = false;
  return c;
}

const std::vector<LayerCase> kCases = {
    Case("Undisturbed", Fault::kNone, LoadStatus::kOk),
    OpenFails("OpenFailsNotFound", LoadStatus::kNotFound),
    OpenFails("OpenFailsNoPermission", LoadStatus::kNoPermission),
    OpenFails("OpenFailsNotRegular", LoadStatus::kNotRegularFile),
    OpenFails("OpenFailsSharing", LoadStatus::kSharingViolation),
    OpenFails("OpenFailsOutOfMemory", LoadStatus::kOutOfMemory),
    OpenFails("OpenFailsOther", LoadStatus::kOpenError),
    SizeFails(),
    SizeIs("SizeOf4GiB", LoadStatus::kTooLarge, 0, std::uint64_t{1} << 32, false),
    SizeIs("SizeOfAllOnes", LoadStatus::kTooLarge, 0, UINT64_MAX, false),
    SizeIs("SizeSaysZeroForAFileWithBytes", LoadStatus::kReadError, 0, 0, true),
    SizeIs("SizeOneShortOfTheFile", LoadStatus::kReadError, -1, std::nullopt, true),
    SizeIs("SizeOneBeyondTheFile", LoadStatus::kReadError, 1, std::nullopt, true),
    Case("ReadFails", Fault::kReadFails, LoadStatus::kReadError),
    Case("ShortRead", Fault::kShortRead, LoadStatus::kReadError),
    Case("FileGrowsBetweenSizeAndRead", Fault::kGrowsBeforeRead, LoadStatus::kReadError),
    Case("FileShrinksBetweenSizeAndRead", Fault::kShrinksBeforeRead, LoadStatus::kReadError),
};

class FileLayerFaults : public testing::TestWithParam<LayerCase> {};

TEST_P(FileLayerFaults, LoadReportsTheFaultAndKeepsNothing) {
  const LayerCase& c = GetParam();
  const TempFolder folder;
  const std::string path = folder.Write("resources.txt", kFile);
  FaultyFileLayer layer(c, path);

  // A table from before: a failed load must not leave it in place.
  std::unique_ptr<talvane::StringTable> table = std::make_unique<talvane::StringTable>();
  EXPECT_EQ(talvane::LoadStringTable(path.c_str(), layer, &table), c.expected);

  EXPECT_EQ(layer.open_files, 0) << "a file was left open, or closed twice";
  if (!c.reads) {
    EXPECT_EQ(layer.reads, 0) << "read a file whose open or size had already failed";
  }
  if (c.expected != LoadStatus::kOk) {
    EXPECT_EQ(table, nullptr);
    return;
  }
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->entry_count(), 2u);
  EXPECT_EQ(table->Find(talvane::BuildEntryKey("MENU", 2)), std::optional<std::string_view>("Save"));
}

std::string LayerCaseName(const testing::TestParamInfo<LayerCase>& info) { return info.param.name; }
INSTANTIATE_TEST_SUITE_P(Faults, FileLayerFaults, testing::ValuesIn(kCases), LayerCaseName);

}  // namespace
}  // namespace talvane_test
