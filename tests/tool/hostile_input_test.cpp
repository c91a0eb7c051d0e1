// What a file's author, or its name, can do to the tool: file names that
// would break a diagnostic line or its JSON, ids chosen to collide in a
// hash table. The files live in memory here, so that any name can be
// given.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/tool.h"
#include "platform/file_layer.h"
#include "report/output.h"
#include "text/utf16.h"
#include "tool/run_tool.h"

namespace {

using talvane::LoadStatus;

// Files by name, in memory.
class MemoryFiles final : public talvane::FileLayer {
 public:
  explicit MemoryFiles(std::map<std::string, std::string> files) : files_(std::move(files)) {}

  LoadStatus Open(const char* path, Handle* file) noexcept override {
    const auto it = files_.find(path);
    if (it == files_.end()) return LoadStatus::kNotFound;
    open_.push_back(&it->second);
    *file = static_cast<Handle>(open_.size() - 1);
    return LoadStatus::kOk;
  }
  LoadStatus Size(Handle file, std::uint64_t* size) noexcept override {
    *size = open_[static_cast<std::size_t>(file)]->size();
    return LoadStatus::kOk;
  }
  LoadStatus ReadAll(Handle file, char* into, std::size_t size) noexcept override {
    open_[static_cast<std::size_t>(file)]->copy(into, size);
    return LoadStatus::kOk;
  }
  void Close(Handle) noexcept override {}

 private:
  std::map<std::string, std::string> files_;
  std::vector<const std::string*> open_;
};

using talvane_test::ToolResult;

ToolResult RunInMemory(MemoryFiles& files, const std::vector<std::string>& args) {
  return talvane_test::RunTalvane(args, files);
}

// A name that the output must escape, and how each form shows it.
struct NameCase {
  std::string name;
  std::string text;  // in FILE:LINE:COLUMN and in messages
  std::string json;  // the "file" member and what follows it
};

TEST(FileNames, CannotBreakADiagnosticOrItsJson) {
  const std::vector<NameCase> cases{
      // Windows paths keep their backslashes in text, where editors read them.
      {"C:\\texts\\\"de\".txt", "C:\\texts\\\"de\".txt", R"("file": "C:\\texts\\\"de\".txt", "line")"},
      {"two\nlines.txt", "two\\nlines.txt", R"("file": "two\nlines.txt", "line")"},
      {"tab\t.txt", "tab\\t.txt", R"("file": "tab\t.txt", "line")"},
      {"caf\xc3\xa9.txt", "caf\xc3\xa9.txt", "\"file\": \"caf\xc3\xa9.txt\", \"line\""},
      {"caf\xe9.txt", "caf\\xe9.txt",
       "\"file\": \"caf\xef\xbf\xbd.txt\", \"file_hex\": \"636166e92e747874\", \"line\""},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.text);
    MemoryFiles files({{c.name, "[Menu]\n1=Open\n1=Again\n"}, {"base.txt", "[Menu]\n1=Open\n2=Save\n"}});

    const ToolResult check = RunInMemory(files, {"check", c.name});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out, c.text + ":3:1: warning: duplicate entry [Menu] 1 is dropped; the entry on line 2 wins\n" +
                             c.text + ": 1 warning, 0 notes; 1 entry in 1 section\n");

    const ToolResult json = RunInMemory(files, {"check", c.name, "--format", "json"});
    EXPECT_EQ(json.out.find('\n'), json.out.size() - 1) << json.out;  // one line
    EXPECT_NE(json.out.find("{" + c.json), std::string::npos) << json.out;

    const ToolResult compare = RunInMemory(files, {"compare", "base.txt", c.name});
    EXPECT_NE(compare.out.find("entry [Menu] 2 is missing in '" + c.text + "'\n"), std::string::npos) << compare.out;
    EXPECT_NE(compare.out.find("\n" + c.text + ": 1 warning"), std::string::npos) << compare.out;

    const ToolResult missing = RunInMemory(files, {"dump", c.name + "x"});
    EXPECT_EQ(missing.err, "talvane: cannot load '" + c.text + "x': no such file\n");
  }
}

// libstdc++ hashes an integer as itself, so keys that are all multiples of
// a hash table's bucket count share one bucket. The entries of these files
// are such keys for a table of 60000 entries (62233 buckets); a compare
// that kept them in one would take minutes here, one that does not takes a
// fraction of a second.
TEST(CraftedIds, CompareMatchesEveryEntry) {
  constexpr std::uint64_t kBuckets = 62233;
  constexpr int kEntries = 60000;
  std::string base = "[Menu]\n";
  std::string translation = "[Menu]\n";
  for (std::uint64_t k = 1; k <= kEntries; ++k) {
    const std::string id = std::to_string(k * kBuckets);
    base += id + "=b %s\n";
    translation += id + "=t %d\n";
  }
  MemoryFiles files({{"base.txt", base}, {"de.txt", translation}});
  const ToolResult result = RunInMemory(files, {"compare", "base.txt", "de.txt", "--quiet"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            "de.txt: 60000 warnings, 0 notes; 60000 of the 60000 entries of 'base.txt', 0 entries not in it\n");
}

// UTF-16 is what the library cannot read: a file whose NUL, half of its
// first character or line end, ends the text before anything is read. Two
// bytes FF FE before single-byte text are no UTF-16 to the library, which
// reads the file's entries.
TEST(Utf16, IsDetectedAsTheLibraryReadsTheFile) {
  using talvane_cli::Utf16;
  struct Case {
    std::string bytes;
    std::optional<Utf16> detected;
  };
  const std::vector<Case> cases{
      {std::string("\xFF\xFE[\0M\0]\0\n\0", 10), Utf16::kLittleEndian},
      {std::string("\xFE\xFF\0[\0M\0]\0\n", 10), Utf16::kBigEndian},
      {std::string("[\0M\0", 4), Utf16::kLittleEndian},
      {std::string("\0[\0M", 4), Utf16::kBigEndian},
      {std::string("\xFF\xFE\x2D\x4E\n\0", 6), Utf16::kLittleEndian},      // U+4E2D, then LF
      {std::string("\xFF\xFE\x2D\x4E\r\0\n\0", 8), Utf16::kLittleEndian},  // CR LF
      {"\xFF\xFE[Menu]\n1=Open\n", std::nullopt},                          // no NUL at all
      {std::string("\xFF\xFE[Menu]\n1=Open\n2=x\0", 20), std::nullopt},    // a NUL lines later
      {std::string("\xFF\xFE[Me]\0", 7), std::nullopt},                    // at an even offset
      {"[Menu]\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(talvane_cli::DetectUtf16(c.bytes), c.detected);
  }
}

}  // namespace
