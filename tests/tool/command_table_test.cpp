// The command table (cli/command_table.h) is the one source of a command's
// options: `talvane CMD --help`, the man page and the parser must each show
// or take exactly the options it declares, in its order, by every name it
// gives them (an alias such as -o too).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cli/command_table.h"
#include "cli/man_page.h"
#include "report/output.h"
#include "tool/run_tool.h"

namespace {

using talvane_cli::Command;
using talvane_cli::kCommands;
using talvane_cli::Option;
using talvane_test::RunTalvane;

std::vector<std::string> DeclaredLabels(const Command& command) {
  std::vector<std::string> labels;
  for (const Option& option : command.options) labels.push_back(talvane_cli::OptionLabel(option));
  return labels;
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

// What a line of roff reads as: "\-" a minus, fonts dropped.
std::string Unroff(std::string text) {
  for (const std::string_view escape : {"\\fB", "\\fR"}) {
    for (std::size_t at = text.find(escape); at != std::string::npos; at = text.find(escape)) text.erase(at, 3);
  }
  for (std::size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at + 1)) text.erase(at, 1);
  return text;
}

struct Rendered {
  std::string synopsis;
  std::vector<std::string> options;
};

// `talvane CMD --help`: the synopsis line, and the options it lists
// ("      -o OUT, --output OUT:").
Rendered FromHelp(const Command& command) {
  const auto result = RunTalvane({std::string(command.name), "--help"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  Rendered rendered;
  const std::vector<std::string> lines = Lines(result.out);
  if (lines.size() > 1) rendered.synopsis = lines[1].substr(std::min<std::size_t>(2, lines[1].size()));
  for (const std::string& line : lines) {
    if (line.starts_with("      -") && line.ends_with(":")) rendered.options.push_back(line.substr(6, line.size() - 7));
  }
  return rendered;
}

// The command's subsection of the man page: the synopsis after ".SS", and
// each option of ".TP\n.B OPTION".
Rendered FromManPage(const Command& command) {
  talvane_cli::StringOutput page;
  talvane_cli::WriteManPage(page, "0", "/doc/format.md");
  const std::vector<std::string> lines = Lines(page.text());
  Rendered rendered;
  const std::string heading = ".SS talvane " + std::string(command.name);
  std::size_t i = 0;
  while (i < lines.size() && lines[i] != heading) ++i;
  if (i + 1 >= lines.size()) {
    ADD_FAILURE() << "the man page has no " << heading;
    return rendered;
  }
  rendered.synopsis = Unroff(lines[i + 1]);
  for (i += 2; i < lines.size() && !lines[i].starts_with(".SS ") && !lines[i].starts_with(".SH "); ++i) {
    if (lines[i] == ".TP" && i + 1 < lines.size() && lines[i + 1].starts_with(".B ")) {
      rendered.options.push_back(Unroff(lines[i + 1].substr(3)));
    }
  }
  return rendered;
}

TEST(CommandTable, HelpAndManPageListEachCommandsDeclaredOptions) {
  for (const Command* command : kCommands) {
    SCOPED_TRACE(command->name);
    const std::vector<std::string> declared = DeclaredLabels(*command);
    const std::string synopsis = talvane_cli::Synopsis(*command);
    for (const Rendered& rendered : {FromHelp(*command), FromManPage(*command)}) {
      EXPECT_EQ(rendered.options, declared);
      EXPECT_EQ(rendered.synopsis, synopsis);
    }
    for (const Option& option : command->options) {
      const std::string shown = option.alias != '\0' ? std::string{'-', option.alias} : "--" + std::string(option.name);
      EXPECT_NE(synopsis.find("[" + shown + (option.takes_value() ? " " : "]")), std::string::npos)
          << "the synopsis does not show " << shown;
    }
  }
}

// Every name of every declared option is taken as that option, with its
// value: what is left to complain about is the positional that is missing.
TEST(CommandTable, TheParserTakesEveryDeclaredOptionByEachOfItsNames) {
  for (const Command* command : kCommands) {
    ASSERT_FALSE(command->positionals.empty());
    const std::string missing = "talvane: missing " + std::string(command->positionals.front().name) + " (usage: ";
    for (const Option& option : command->options) {
      const std::string name(command->name);
      const std::string long_form = "--" + std::string(option.name);
      std::vector<std::vector<std::string>> forms;
      if (option.takes_value()) {
        forms = {{name, long_form, "x"}, {name, long_form + "=x"}};
        if (option.alias != '\0') forms.push_back({name, std::string{'-', option.alias}, "x"});
      } else {
        forms = {{name, long_form}};
        if (option.alias != '\0') forms.push_back({name, std::string{'-', option.alias}});
      }
      for (const auto& args : forms) {
        SCOPED_TRACE(testing::PrintToString(args));
        const auto result = RunTalvane(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.err.starts_with(missing)) << result.err;
      }
      if (option.takes_value()) {
        const auto result = RunTalvane({name, long_form});
        EXPECT_TRUE(result.err.starts_with("talvane: option '" + long_form + "' needs a value")) << result.err;
      } else {
        const auto result = RunTalvane({name, long_form + "=x"});
        EXPECT_TRUE(result.err.starts_with("talvane: option '" + long_form + "' takes no value")) << result.err;
      }
    }
  }
}

// `talvane --help` is every command's own help, one after the other.
TEST(CommandTable, TheWholeHelpHoldsEachCommandsHelp) {
  const auto whole = RunTalvane({"--help"});
  ASSERT_EQ(whole.status, 0);
  std::size_t from = 0;
  for (const Command* command : kCommands) {
    SCOPED_TRACE(command->name);
    std::string own = RunTalvane({std::string(command->name), "-h"}).out;
    ASSERT_TRUE(own.starts_with("Usage:\n"));
    own.erase(0, own.find('\n') + 1);
    own.erase(own.find("\n\n") + 2);  // up to the note on arguments, which the whole help has once
    const std::size_t at = whole.out.find(own, from);
    ASSERT_NE(at, std::string::npos) << own;
    from = at + own.size();
  }
}

}  // namespace
