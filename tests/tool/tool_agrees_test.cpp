// The tool against the library and the naive model, on random files made of
// the pieces that resource files go wrong with:
//   - `get` prints what GetResourceString writes, and exits 0 or 1 as it returns;
//   - `dump` lists exactly the model's table, in file order;
//   - `check --strict` reports every line that the model ignores, and every
//     dropped duplicate with the line of the entry that wins; without
//     --strict it says the same but for the notes on prose.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "cli/tool.h"
#include "model/talvane_model.h"
#include "platform/file_layer.h"
#include "report/output.h"
#include "talvane_test_support.h"
#include "tool/run_tool.h"

namespace {

using talvane_test::TempFolder;

using talvane_test::RunTalvane;
using talvane_test::ToolResult;

// The reference points into `from`, so the vector must outlive its use, and it must not be empty,
// since size() - 1 would wrap around. RandomLine may pass a temporary vector because its return
// value is copied out before the temporary dies.
template <class T>
const T& Pick(std::mt19937& random, const std::vector<T>& from) {
  return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
}

// "a=b" makes a header that holds an equals sign, so a reader that looked for '=' before the
// brackets would take it for an entry.
const std::vector<std::string> kSectionNames{"Menu", "MENU", "menu", " Menu ", "", "Main Menu", "a=b", "Caf\xc3\xa9"};
// 4294967297 is 2^32 + 1, one of the spellings that do not fit the 32-bit id a lookup takes.
const std::vector<std::string> kIdTexts{"1", "2", "3", "007", "-1", "+2", "\t3", "abc", "", "4294967297", "12 x", "2 "};
const std::vector<std::string> kTexts{"Open", " Save ", "", "x=y", "Caf\xc3\xa9", "tab\there", "back\\slash", "\"q\""};

// One line of a random file, without its line end.
std::string RandomLine(std::mt19937& random) {
  // Of ten equally likely numbers, two give a well-formed header, one a line close to a header,
  // one a line without '=', and the other six an entry. Headers stay frequent enough for sections
  // to come back and keys to repeat.
  switch (std::uniform_int_distribution<int>(0, 9)(random)) {
    case 0:
    case 1: return "[" + Pick(random, kSectionNames) + "]";
    // By the rules the check test applies below, "  [Menu]  " is a header, "\t[Menu]" is not
    // because spaces alone are trimmed, and "; a=b" is an entry once a section is open, since it
    // holds an '='.
    case 2: return Pick(random, std::vector<std::string>{"\t[Menu]", "[Menu] ; x", "[Menu", "  [Menu]  ", "; a=b"});
    case 3: return Pick(random, std::vector<std::string>{"no equals", "   ", "; remark", "Menu]"});
    default: return Pick(random, kIdTexts) + "=" + Pick(random, kTexts);
  }
}

// A file of `lines` random lines; with `lf_only`, every line ends in LF and
// the file has no NUL, so that line numbers are plain to count.
std::string RandomFile(std::mt19937& random, int lines, bool lf_only) {
  const std::vector<std::string> ends{"\n", "\r\n", "\r", "\n\n"};
  std::string file;
  for (int i = 0; i < lines; ++i) {
    file += RandomLine(random);
    file += lf_only ? std::string("\n") : Pick(random, ends);
  }
  // About one file in five gets a NUL, anywhere from before the first byte to after the last.
  if (!lf_only && std::uniform_int_distribution<int>(0, 4)(random) == 0) {
    file.insert(std::uniform_int_distribution<std::size_t>(0, file.size())(random), 1, '\0');
  }
  return file;
}

TEST(ToolAgrees, GetPrintsWhatTheLibraryWrites) {
  TempFolder folder;
  // Fixed seeds repeat the same files and lookups from run to run, so a failure can be reproduced.
  // An added or removed draw shifts everything drawn after it.
  std::mt19937 random(20261222);
  const std::vector<std::string> sections{"Menu",      "  menu ", "MENU",    " Menu ",      "",      "   ",
                                          "Main Menu", "a=b",     "nothing", "Caf\xc3\xa9", "Menu\t"};
  const std::vector<std::uint32_t> ids{0, 1, 2, 3, 7, 12, 4294967295u, 99};
  for (int file_number = 0; file_number < 30; ++file_number) {
    const std::string path = folder.Write("random.txt", RandomFile(random, 25, false));
    const talvane_test::Handle handle = talvane_test::Load(path);
    ASSERT_NE(handle, nullptr);
    for (int lookup = 0; lookup < 20; ++lookup) {
      const std::string& section = Pick(random, sections);
      const std::uint32_t id = Pick(random, ids);
      std::vector<std::string> args{"get", path, section, std::to_string(id)};
      // Kept apart from the text because a drawn default may itself be empty: "--default" with an
      // empty text is matched with "" in the library call, no option with a null pointer.
      const bool has_default = random() % 2 == 0;
      const bool has_capacity = random() % 2 == 0;
      const std::string default_text = has_default ? Pick(random, kTexts) : "";
      std::uint32_t capacity = 1 << 16;  // no limit, as far as these texts go
      if (has_default) args.insert(args.end(), {"--default", default_text});
      if (has_capacity) {
        // Small enough to cut most of these texts, and 0 leaves no room even for the terminator.
        capacity = std::uniform_int_distribution<std::uint32_t>(0, 8)(random);
        args.insert(args.end(), {"--capacity", std::to_string(capacity)});
      }
      std::string buffer(capacity, '\0');
      const int found = GetResourceString(handle.get(), section.c_str(), id, buffer.data(), capacity,
                                          has_default ? default_text.c_str() : nullptr);
      // The buffer starts as all NULs, so a call that writes nothing reads as an empty text. At
      // capacity 0 there is no NUL to find, and substr up to npos gives the empty string as well.
      const std::string written = buffer.substr(0, buffer.find('\0'));
      const std::string expected_out = found == 1 || has_default ? written + "\n" : "";

      const ToolResult result = RunTalvane(args);
      SCOPED_TRACE("file " + std::to_string(file_number) + ", section '" + talvane_test::Escaped(section) + "', id " +
                   std::to_string(id));
      // A default changes what is printed but not the status: a miss still exits 1.
      EXPECT_EQ(result.status, found == 1 ? 0 : 1);
      EXPECT_EQ(talvane_test::Escaped(result.out), talvane_test::Escaped(expected_out));
      // A miss without a default says so on stderr, and nothing else does.
      EXPECT_EQ(result.err.empty(), found == 1 || has_default) << result.err;
    }
  }
}

// Undoes the TSV escaping of dump.
std::string Unescape(const std::string& field) {
  std::string bytes;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      bytes += field[i];
      continue;
    }
    const char c = field[++i];
    if (c == 't') bytes += '\t';
    else if (c == 'n') bytes += '\n';
    else if (c == 'r') bytes += '\r';
    else if (c == '\\') bytes += '\\';
    else if (c == 'x') {
      // For `\x1F` the index is on the x, so the digits are the next two characters; skipping 2
      // here and 1 in the loop lands after them.
      bytes += static_cast<char>(std::stoi(field.substr(i + 1, 2), nullptr, 16));
      i += 2;
    }
  }
  return bytes;
}

// Yields one piece more than there are separators: "a\n" gives "a" and "", and an empty text gives
// one empty piece. Callers rely on that last piece when they stop one short of the end.
std::vector<std::string> Split(const std::string& text, char at) {
  std::vector<std::string> pieces(1);
  for (const char c : text) {
    if (c == at) pieces.emplace_back();
    else pieces.back() += c;
  }
  return pieces;
}

TEST(ToolAgrees, DumpListsTheModelsTable) {
  TempFolder folder;
  std::mt19937 random(7);
  for (int file_number = 0; file_number < 40; ++file_number) {
    const std::string file = RandomFile(random, 30, false);
    const std::string path = folder.Write("random.txt", file);
    const ToolResult result = RunTalvane({"dump", path, "--format", "tsv"});
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> rows = Split(result.out, '\n');
    ASSERT_EQ(rows.front(), "line\tsection\tid\ttext");
    ASSERT_EQ(rows.back(), "");  // the last row's line end
    talvane_model::Table dumped;
    std::uint64_t previous_line = 0;
    for (std::size_t r = 1; r + 1 < rows.size(); ++r) {
      // Split first, unescape after: a tab inside a text, as in "tab\there", must arrive escaped
      // or the row would have more than four fields.
      const std::vector<std::string> fields = Split(rows[r], '\t');
      ASSERT_EQ(fields.size(), 4u) << rows[r];
      const std::uint64_t line = std::stoull(fields[0]);
      EXPECT_GT(line, previous_line) << "not in file order: " << rows[r];
      previous_line = line;
      const auto id = static_cast<std::uint32_t>(std::stoul(fields[2]));
      EXPECT_TRUE(dumped.emplace(talvane_model::EntryKey(Unescape(fields[1]), id), Unescape(fields[3])).second)
          << "listed twice: " << rows[r];
    }
    EXPECT_EQ(dumped, talvane_model::Load(file)) << "file " << file_number << ": " << talvane_test::Escaped(file);
  }
}

TEST(ToolAgrees, CheckReportsEveryIgnoredLineAndEveryDuplicate) {
  TempFolder folder;
  std::mt19937 random(99);
  for (int file_number = 0; file_number < 40; ++file_number) {
    const std::string file = RandomFile(random, 30, true);
    const std::string path = folder.Write("random.txt", file);
    const ToolResult result = RunTalvane({"check", path, "--strict"});
    ASSERT_NE(result.status, 2) << result.err;
    std::string without_prose;
    for (const std::string& diagnostic : Split(result.out, '\n')) {
      // Diagnostics go on with a line number right after the colon, the summary with a space, and
      // that space tells them apart.
      if (diagnostic.empty() || diagnostic.rfind(path + ": ", 0) == 0) continue;  // the summary counts differ
      if (diagnostic.find(": note: text before the first section header is ignored") != std::string::npos) continue;
      if (diagnostic.find(": note: line without '=' is ignored") != std::string::npos) continue;
      without_prose += diagnostic + "\n";
    }
    const ToolResult plain = RunTalvane({"check", path});
    // Cutting at the last "path: " removes the summary, so what is left must match in wording and
    // in order.
    EXPECT_EQ(plain.out.substr(0, plain.out.rfind(path + ": ")), without_prose);

    // What check must say, by the model's rules, line by line.
    std::set<std::string> must_say;  // "LINE:" prefixes of a warning, or "LINE:duplicate:WINNER"
    std::map<std::string, std::size_t> first_line_of_key;
    bool in_section = false;
    std::string section;
    const std::vector<std::string> lines = Split(file, '\n');
    for (std::size_t n = 1; n < lines.size(); ++n) {  // the piece after the last LF is empty
      const std::string& raw = lines[n - 1];
      const std::size_t first = raw.find_first_not_of(' ');
      if (first == std::string::npos) continue;
      const std::string line = raw.substr(first);
      const std::size_t last = line.find_last_not_of(' ');
      // Tested before the search for '=', so "[a=b]" opens a section. Spaces after the bracket are
      // skipped but those inside are kept: "[ Menu ]  " has last = 7 and gives " Menu ".
      if (line[0] == '[' && line[last] == ']' && last > 0) {
        in_section = true;
        section = line.substr(1, last - 1);
        continue;
      }
      const std::size_t equals = line.find('=');
      // An entry-like line before the first header counts as ignored too, '=' or not.
      if (!in_section || equals == std::string::npos) {
        must_say.insert(std::to_string(n) + ":");
        continue;
      }
      const std::string key = talvane_model::EntryKey(section, talvane_model::IdFromText(line.substr(0, equals)));
      const auto [winner, added] = first_line_of_key.emplace(key, n);
      if (!added) must_say.insert(std::to_string(n) + ":duplicate:" + std::to_string(winner->second));
    }

    std::set<std::string> said;
    for (const std::string& diagnostic : Split(result.out, '\n')) {
      if (diagnostic.rfind(path + ":", 0) != 0) continue;
      const std::string rest = diagnostic.substr(path.size() + 1);
      const std::string line = rest.substr(0, rest.find(':'));
      if (rest.find(": warning: ") == std::string::npos && rest.find(": note: ") == std::string::npos) continue;
      said.insert(line + ":");
      const std::size_t duplicate = rest.find("duplicate entry ");
      const std::size_t wins = rest.find("the entry on line ");
      if (duplicate != std::string::npos && wins != std::string::npos) {
        said.insert(line + ":duplicate:" + rest.substr(wins + 18, rest.find(' ', wins + 18) - (wins + 18)));
      }
    }
    for (const std::string& expected : must_say) {
      if (expected.find(":duplicate:") == std::string::npos) {
        EXPECT_TRUE(said.count(expected))
            << "no warning for line " << expected << " of " << talvane_test::Escaped(file) << "\n"
            << result.out;
      } else {
        EXPECT_TRUE(said.count(expected)) << "no duplicate warning " << expected << " in\n" << result.out;
      }
    }
    // Every duplicate that check names is one the model drops.
    for (const std::string& reported : said) {
      if (reported.find(":duplicate:") != std::string::npos) {
        EXPECT_TRUE(must_say.count(reported)) << reported;
      }
    }
  }
}

}  // namespace
