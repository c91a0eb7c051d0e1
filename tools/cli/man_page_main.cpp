// talvane_man: writes talvane.1 to standard output at build time, from the
// same source as `talvane --help` (help_text.cpp), so the two never
// disagree:
//
//   talvane_man FORMAT_GUIDE > talvane.1
//
// FORMAT_GUIDE is where the format guide (docs/format.md) is installed,
// for SEE ALSO to name: an absolute path, or one relative to the top
// folder of a package that may be unpacked anywhere.
//
// The page has the sections a reader of man pages looks for: NAME,
// SYNOPSIS, DESCRIPTION (one subsection a command, with its options),
// OPTIONS, EXAMPLES, EXIT STATUS and SEE ALSO.
#include <array>
#include <cstdio>
#include <span>
#include <string_view>

#include "cli/help_text.h"
#include "report/output.h"

namespace {

using talvane_cli::CommandHelp;
using talvane_cli::Output;

// Roff text: a backslash is \e, a minus sign \-, and a line never starts
// with a control character.
void WriteRoff(Output& out, std::string_view text) {
  if (!text.empty() && (text.front() == '.' || text.front() == '\'')) out << "\\&";
  for (const char c : text) {
    if (c == '\\') {
      out << "\\e";
    } else if (c == '-') {
      out << "\\-";
    } else {
      out << c;
    }
  }
}

// "talvane get" of "talvane get FILE SECTION ID ...".
std::string_view CommandName(std::string_view synopsis) {
  const std::size_t first = synopsis.find(' ');
  if (first == std::string_view::npos) return synopsis;
  return synopsis.substr(0, synopsis.find(' ', first + 1));
}

// A synopsis with the command in bold and its arguments in roman.
void WriteSynopsis(Output& out, std::string_view synopsis) {
  const std::string_view name = CommandName(synopsis);
  out << "\\fB";
  WriteRoff(out, name);
  out << "\\fR";
  WriteRoff(out, synopsis.substr(name.size()));
}

bool HasCommand(std::string_view name) {
  for (const CommandHelp& command : talvane_cli::Commands()) {
    if (CommandName(command.synopsis) == name) return true;
  }
  return false;
}

struct Example {
  std::string_view command;  // "talvane get": shown only if the tool has it
  std::string_view line;
  std::string_view text;
};

// On the example file of the sources, examples/resources.txt.
constexpr std::array<Example, 8> kExamples{{
    {"talvane get", "talvane get resources.txt Messages 10",
     "Prints the text of id 10 in the section [Messages], Are you sure? (y/n), and exits with 0."},
    {"talvane get", "talvane get resources.txt menu 99 --default \"(none)\"",
     "Section names match without regard to case; the file has no id 99 there, so this prints (none), as a host "
     "that passed that default would get it, and exits with 1."},
    {"talvane dump", "talvane dump --format tsv resources.txt",
     "Lists every entry the library keeps, one a line, with the line it came from."},
    {"talvane check", "talvane check --strict resources.txt",
     "Reports every line whose text a host would probably not get, and, with --strict, notes too: here the two "
     "lines of prose before the first header, so it exits with 1."},
    {"talvane check", "generate-texts | talvane check -", "Checks a file on its way from another program."},
    {"talvane compare", "talvane compare en.txt de.txt fr.txt",
     "Reports, for each translation, the entries it lacks or adds and the texts whose placeholders differ from "
     "en.txt."},
    {"talvane export", "talvane export en.txt de.txt -o de.po",
     "Writes a PO file for a translator's tool (Poedit, Weblate): one unit an entry of en.txt, each carrying the "
     "text of de.txt under the same section and id, if it has one."},
    {"talvane import", "talvane import en.txt de.po -o de.txt",
     "Writes de.txt laid out line for line like en.txt, each entry's text replaced by its translation from de.po; "
     "an existing de.txt is replaced only once the whole file is written."},
}};

void WriteManPage(Output& out, std::string_view version, std::string_view format_guide) {
  const std::span<const CommandHelp> commands = talvane_cli::Commands();
  out << ".TH TALVANE 1 \"\" \"Talvane " << version << "\" \"User Commands\"\n"
      << ".SH NAME\ntalvane \\- ";
  WriteRoff(out, talvane_cli::ToolSummary());
  out << "\n.SH SYNOPSIS\n.nf\n";
  for (const CommandHelp& command : commands) {
    WriteSynopsis(out, command.synopsis);
    out << '\n';
  }
  out << "\\fBtalvane \\-\\-help\\fR\n\\fBtalvane \\-\\-version\\fR\n.fi\n"
      << ".SH DESCRIPTION\n"
         "talvane reads resource files with the Talvane library's own loader, so what it says of a file is what a "
         "program that loads the file gets from it.\n";
  for (const CommandHelp& command : commands) {
    out << ".SS ";
    WriteRoff(out, CommandName(command.synopsis));
    out << "\n";
    WriteSynopsis(out, command.synopsis);
    out << "\n.PP\n";
    WriteRoff(out, command.text);
    out << '\n';
    for (const talvane_cli::OptionHelp& option : command.options) {
      out << ".TP\n.B ";
      WriteRoff(out, option.option);
      out << '\n';
      WriteRoff(out, option.text);
      out << '\n';
    }
  }
  out << ".SH OPTIONS\n.TP\n.B \\-\\-help\nprints a summary of the commands and their options.\n"
         ".TP\n.B \\-\\-version\nprints the version.\n.PP\n";
  WriteRoff(out, talvane_cli::ArgumentsNote());
  out << "\n.SH EXAMPLES\n";
  for (const Example& example : kExamples) {
    if (!HasCommand(example.command)) continue;
    out << ".PP\n.nf\n.RS\n";
    WriteRoff(out, example.line);
    out << "\n.RE\n.fi\n";
    WriteRoff(out, example.text);
    out << '\n';
  }
  out << ".SH \"EXIT STATUS\"\n";
  for (const CommandHelp& command : commands) {
    out << ".TP\n.B ";
    WriteRoff(out, CommandName(command.synopsis));
    out << '\n';
    WriteRoff(out, command.exit_status);
    out << '\n';
  }
  out << ".PP\nA usage error exits with status 2.\n"
      << ".SH \"SEE ALSO\"\n"
         ".BR msgfmt (1),\nwhose \\-\\-check compares placeholders of translations as talvane compare does, "
         "but reads them as glibc's printf does: it knows none of Microsoft's directives (it takes the I of %I64d for "
         "glibc's flag and 64 for a width).\n"
         ".PP\nThe guide to the file format:\n.IR ";
  WriteRoff(out, format_guide);
  // A relative place is one in a package that may be unpacked anywhere.
  out << (format_guide.starts_with('/') ? " ," : "\nin the folder where Talvane was unpacked,");
  out << "\nand, beside it, translation.md, on working with translation tools.\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: talvane_man FORMAT_GUIDE > talvane.1\n", stderr);
    return 2;
  }
  talvane_cli::FileOutput out(stdout);
  WriteManPage(out, TALVANE_VERSION_TEXT, argv[1]);
  return out.Flush() ? 0 : 1;
}
