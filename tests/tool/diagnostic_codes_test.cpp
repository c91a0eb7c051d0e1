// The diagnostic codes that the tool writes (report/diagnostic_codes.h)
// and the table of them in docs/format.md are the same: every code with
// its command and severity, none more in either.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "report/diagnostic_codes.h"

#ifndef TALVANE_SOURCE_DIR
#error "TALVANE_SOURCE_DIR: the source tree, whose format guide is read"
#endif

namespace {

using Row = std::tuple<std::string, std::string, std::string>;  // code, command, severity

TEST(DiagnosticCodes, TheFormatGuideListsEveryCodeOfTheTool) {
  std::set<Row> in_code;
  for (const talvane_cli::CodeInfo& info : talvane_cli::kDiagnosticCodes) {
    EXPECT_TRUE(in_code.emplace(info.name, info.commands, talvane_cli::NameOf(info.severity)).second) << info.name;
  }

  std::ifstream in(std::string(TALVANE_SOURCE_DIR) + "/docs/format.md", std::ios::binary);
  ASSERT_TRUE(in) << "docs/format.md";
  std::set<Row> in_guide;
  std::string line;
  bool in_section = false;
  while (std::getline(in, line)) {
    if (line.starts_with("## ")) in_section = line == "## Diagnostic codes";
    // | `code` | command | severity | the finding |
    if (!in_section || !line.starts_with("| `")) continue;
    std::istringstream cells(line.substr(1));
    std::string code;
    std::string command;
    std::string severity;
    std::getline(cells, code, '|');
    std::getline(cells, command, '|');
    std::getline(cells, severity, '|');
    const auto trim = [](std::string text) {
      text.erase(0, text.find_first_not_of(" `"));
      text.erase(text.find_last_not_of(" `") + 1);
      return text;
    };
    EXPECT_TRUE(in_guide.emplace(trim(code), trim(command), trim(severity)).second) << line;
  }
  EXPECT_EQ(in_guide, in_code);
}

}  // namespace
