// What a file's author, or its name, can do to the tool: file names that
// would break a diagnostic line or its JSON, ids chosen to collide in a
// hash table. The files live in memory here, so that any name can be
// given.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "cli/tool.h"
#include "platform/file_layer.h"
#include "report/output.h"
#include "text/utf16.h"
#include "tool/memory_files.h"
#include "tool/run_tool.h"

namespace {

using talvane_test::MemoryFiles;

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

    // export and import tell of files by the same rule.
    MemoryFiles translation({{c.name, "[Menu]\n1=Open\n"},
                             {c.name + ".bad", "[Menu]\n1=Caf\xe9\n"},
                             {c.name + ".po", "msgctxt \"[Help]1\"\nmsgid \"Open\"\nmsgstr \"Ouvrir\"\n"}});
    const ToolResult exported = RunInMemory(translation, {"export", c.name + ".bad"});
    EXPECT_EQ(exported.status, 2);
    EXPECT_EQ(exported.err, c.text +
                                ".bad:2:6: error: byte 0xE9 is not UTF-8; name the file's encoding with "
                                "--encoding (such as --encoding CP1252)\n");
    const ToolResult imported = RunInMemory(translation, {"import", c.name, c.name + ".po"});
    EXPECT_EQ(imported.status, 1);
    EXPECT_EQ(imported.err, c.text + ".po:1: warning: unit '[Help]1' matches no entry of '" + c.text +
                                "'; it is not imported\n" + "talvane: " + c.text +
                                ".po: 0 imported, 0 fuzzy left out, 0 untranslated, 0 stale, 1 unmatched\n");
  }
}

// What import says of a translation file shows its bytes escaped, as check
// shows a resource file's: a carriage return cannot rewrite the line, an
// escape sequence cannot reach the terminal.
TEST(ImportMessages, ShowTheFilesBytesEscaped) {
  const std::string kUnmatched =
      "talvane: units.po: 0 imported, 0 fuzzy left out, 0 untranslated, 0 stale, 1 unmatched\n";
  struct Case {
    std::string po;
    std::string err;
  };
  const std::vector<Case> cases{
      {"msgctxt \"[Menu\\r]2\"\nmsgid \"Open\"\nmsgstr \"Ouvrir\"\n",
       "units.po:1: warning: unit '[Menu\\r]2' matches no entry of 'base.txt'; it is not imported\n" + kUnmatched},
      {"msgctxt \"[\\033[31mMenu]1\"\nmsgid \"Open\"\nmsgstr \"Ouvrir\"\n",
       "units.po:1: warning: unit '[\\x1b[31mMenu]1' matches no entry of 'base.txt'; it is not imported\n" +
           kUnmatched},
      {"msgctxt \"[Menu]1\"\nmsgid \"Open\"\nmsgstr \"\\\x1b[2J\"\n",
       "units.po:3:9: error: invalid escape sequence '\\\\x1b'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.po);
    MemoryFiles files({{"base.txt", "[Menu]\n1=Open\n"}, {"units.po", c.po}});
    const ToolResult result = RunInMemory(files, {"import", "base.txt", "units.po"});
    EXPECT_EQ(result.err, c.err);
  }
}

// libstdc++ hashes an integer as itself, so keys that are all multiples of
// a hash table's bucket count share one bucket, and every insert walks
// them all: a set or map of the ids a file's author chose makes its
// command quadratic unless it is keyed (resource/key_code.h). Each command
// that builds one runs here on one section of N ids that are multiples of
// the bucket count such a container has once it holds N keys, and on ids
// of the same length that do not collide; the crafted file must take no
// more than 3 times as long, at 20,000 ids and at 40,000 (a quadratic
// container takes 50 to 200 times as long there). Each time is the
// shortest of three, the two files taking turns, so that a busy machine
// cannot fail it.
std::size_t BucketsAfterInserting(std::size_t keys) {
  std::unordered_set<std::uint64_t> set;
  for (std::uint64_t key = 0; key < keys; ++key) set.insert(key);
  return set.bucket_count();
}

struct CraftedIdsCase {
  std::string command;
  std::vector<std::string> args;  // after the command; the files are base.txt and units.po
  int status;
};

TEST(CraftedIds, EveryCommandTakesTimeLinearInTheEntries) {
  const std::vector<CraftedIdsCase> cases{
      {"check", {"base.txt"}, 0},
      {"dump", {"base.txt"}, 0},
      {"compare", {"base.txt", "base.txt"}, 0},
      {"status", {"base.txt", "base.txt", "units.po"}, 0},
      {"export", {"base.txt"}, 0},
      {"import", {"base.txt", "units.po", "--untranslated", "omit"}, 0},
  };
  for (const std::size_t entries : {std::size_t{20000}, std::size_t{40000}}) {
    const std::uint64_t buckets = BucketsAfterInserting(entries);
    // Crafted: k * buckets, all in one bucket. Plain: k * (buckets + 1),
    // each in a bucket of its own, and as long.
    std::vector<std::map<std::string, std::string>> files;
    for (const std::uint64_t step : {buckets, buckets + 1}) {
      std::string base = "[Menu]\n";
      std::string units;
      for (std::uint64_t k = 1; k <= entries; ++k) {
        const std::string id = std::to_string(k * step);
        base += id + "=Text\n";
        units += "msgctxt \"[Menu]" + id + "\"\nmsgid \"Text\"\nmsgstr \"\"\n\n";
      }
      files.push_back({{"base.txt", base}, {"units.po", units}});
    }
    for (const CraftedIdsCase& c : cases) {
      SCOPED_TRACE(c.command + " at " + std::to_string(entries) + " ids");
      std::vector<std::string> args{c.command};
      args.insert(args.end(), c.args.begin(), c.args.end());
      std::array<double, 2> shortest{1e9, 1e9};  // crafted, plain
      for (int round = 0; round < 3; ++round) {
        for (std::size_t kind = 0; kind < 2; ++kind) {
          MemoryFiles memory(files[kind]);
          const auto start = std::chrono::steady_clock::now();
          const ToolResult result = RunInMemory(memory, args);
          const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
          ASSERT_EQ(result.status, c.status) << result.err;
          shortest[kind] = std::min(shortest[kind], took.count());
        }
      }
      EXPECT_LE(shortest[0], 3 * shortest[1]) << "crafted " << shortest[0] << " s, plain " << shortest[1] << " s";
    }
  }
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
