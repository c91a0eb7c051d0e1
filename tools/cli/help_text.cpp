#include "cli/help_text.h"

#include <algorithm>

#include "cli/command_table.h"

namespace talvane_cli {
namespace {

// Writes `text` wrapped at word boundaries to lines of at most `width`
// bytes, each indented by `indent` spaces.
void WriteWrapped(Output& out, std::string_view text, std::size_t indent, std::size_t width) {
  std::size_t column = 0;
  bool line_open = false;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    if (line_open && column + 1 + word.size() > width) {
      out << '\n';
      line_open = false;
    }
    if (!line_open) {
      out << std::string_view("                                ", indent);
      column = indent;
      line_open = true;
    } else {
      out << ' ';
      ++column;
    }
    out << word;
    column += word.size();
  }
  out << '\n';
}

// A command's block of the help: its synopsis, what it does, its options
// and its exit statuses, then a blank line.
void WriteCommandBlock(Output& out, const Command& command) {
  out << "  " << Synopsis(command) << '\n';
  WriteWrapped(out, command.description, 6, 80);
  for (const Option& option : command.options) {
    out << "      " << OptionLabel(option) << ":\n";
    WriteWrapped(out, option.help, 10, 80);
  }
  out << "      Exit status:\n";
  WriteWrapped(out, command.exit_status, 10, 80);
  out << '\n';
}

}  // namespace

void WriteHelp(Output& out, std::string_view version) {
  out << "talvane " << version << ": " << kToolSummary << "\n\nUsage:\n";
  for (const Command* command : kCommands) WriteCommandBlock(out, *command);
  // "  talvane --help      this text", the briefs in a column.
  std::size_t width = 0;
  for (const ToolOption* tool_option : kToolOptions) width = std::max(width, tool_option->option.name.size());
  for (const ToolOption* tool_option : kToolOptions) {
    const std::string_view name = tool_option->option.name;
    out << "  talvane --" << name << std::string(width - name.size() + 3, ' ') << tool_option->brief << '\n';
  }
  out << '\n';
  WriteWrapped(out, kArgumentsNote, 0, 80);
}

void WriteCommandHelp(Output& out, const Command& command) {
  out << "Usage:\n";
  WriteCommandBlock(out, command);
  WriteWrapped(out, kArgumentsNote, 0, 80);
}

}  // namespace talvane_cli
