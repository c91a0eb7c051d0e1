/*
 * Renders the command table as one roff page, written straight to the output from top to bottom.
 * WriteManPage fixes the order of the sections and walks kCommands anew for the synopsis, the
 * descriptions, the examples and the exit statuses. Texts from the declarations pass through
 * WriteRoff to be escaped, while the requests and font changes around them are written as they
 * are.
 */
#include "cli/man_page.h"

#include "cli/command_table.h"

namespace talvane_cli {
namespace {

// Roff text: a backslash is \e, a minus sign \-, and a line never starts
// with a control character.
void WriteRoff(Output& out, std::string_view text) {
  // The text may begin a line, where roff would take either character for a request; \& has no
  // width and moves it from first place. Only the front is checked, so the text must hold no line
  // breaks.
  if (!text.empty() && (text.front() == '.' || text.front() == '\'')) out << "\\&";
  for (const char c : text) {
    if (c == '\\') {
      out << "\\e";
    } else if (c == '-') {
      // A bare '-' may be set as a hyphen, and an option copied from the page would then not work.
      out << "\\-";
    } else {
      out << c;
    }
  }
}

void WriteBold(Output& out, std::string_view text) {
  // Written outside WriteRoff, which would escape the backslash and print the font change as text.
  out << "\\fB";
  WriteRoff(out, text);
  out << "\\fR";
}

// A synopsis with the command in bold and its arguments in roman.
void WriteSynopsis(Output& out, const Command& command) {
  const std::string synopsis = Synopsis(command);
  // Counts unescaped bytes, 8 + 3 = 11 for "get", so the synopsis is cut before WriteRoff
  // lengthens it.
  const std::size_t name = std::string_view("talvane ").size() + command.name.size();
  WriteBold(out, std::string_view(synopsis).substr(0, name));
  WriteRoff(out, std::string_view(synopsis).substr(name));
}

void WriteCommandName(Output& out, const Command& command) {
  out << "talvane ";
  WriteRoff(out, command.name);
}

// ".TP", the term in bold, then its paragraph.
void WriteTaggedParagraph(Output& out, std::string_view term, std::string_view text) {
  // .TP takes the next line as the tag, so the line break after the term is what starts the
  // indented paragraph.
  out << ".TP\n.B ";
  WriteRoff(out, term);
  out << '\n';
  WriteRoff(out, text);
  out << '\n';
}

}  // namespace

void WriteManPage(Output& out, std::string_view version, std::string_view format_guide) {
  out << R"(.TH TALVANE 1 "" "Talvane )" << version << R"(" "User Commands")"
      << "\n.SH NAME\n";
  WriteRoff(out, "talvane - ");
  WriteRoff(out, kToolSummary);
  // .nf stops filling, so each synopsis keeps its own line until .fi.
  out << "\n.SH SYNOPSIS\n.nf\n";
  for (const Command* command : kCommands) {
    WriteSynopsis(out, *command);
    out << '\n';
  }
  for (const ToolOption* tool_option : kToolOptions) {
    WriteBold(out, "talvane --" + std::string(tool_option->option.name));
    out << '\n';
  }
  out << ".fi\n"
      << ".SH DESCRIPTION\n"
         "talvane reads resource files with the Talvane library's own loader, so what it says of a file is what a "
         "program that loads the file gets from it.\n";
  for (const Command* command : kCommands) {
    out << ".SS ";
    WriteCommandName(out, *command);
    out << "\n";
    WriteSynopsis(out, *command);
    // Without .PP the description would be filled into the synopsis line.
    out << "\n.PP\n";
    WriteRoff(out, command->description);
    out << '\n';
    for (const Option& option : command->options) WriteTaggedParagraph(out, OptionLabel(option), option.help);
  }
  out << ".SH OPTIONS\n";
  for (const ToolOption* tool_option : kToolOptions) {
    WriteTaggedParagraph(out, "--" + std::string(tool_option->option.name), tool_option->option.help);
  }
  out << ".PP\n";
  WriteRoff(out, kArgumentsNote);
  out << "\n.SH EXAMPLES\n";
  for (const Command* command : kCommands) {
    for (const Example& example : command->examples) {
      out << ".PP\n.nf\n.RS\n";
      WriteRoff(out, example.line);
      out << "\n.RE\n.fi\n";
      WriteRoff(out, example.text);
      out << '\n';
    }
  }
  out << ".SH \"EXIT STATUS\"\n";
  for (const Command* command : kCommands) {
    out << ".TP\n.B ";
    WriteCommandName(out, *command);
    out << '\n';
    WriteRoff(out, command->exit_status);
    out << '\n';
  }
  out << ".PP\nA usage error exits with status 2.\n"
      << ".SH \"SEE ALSO\"\n"
         ".BR msgfmt (1),\nwhose \\-\\-check compares placeholders of translations as talvane compare does, "
         "but reads them as glibc's printf does: it knows none of Microsoft's directives (it takes the I of %I64d for "
         "glibc's flag and 64 for a width).\n"
         ".PP\nThe guide to the file format:\n.IR ";
  // .IR alternates italic and roman and joins its arguments without a space, so " ," puts a roman
  // comma right after an absolute path. For a relative one the line break ends the request.
  WriteRoff(out, format_guide);
  // A relative place is one in a package that may be unpacked anywhere.
  out << (format_guide.starts_with('/') ? " ," : "\nin the folder where Talvane was unpacked,");
  out << "\nand, beside it, translation.md, on working with translation tools.\n";
}

}  // namespace talvane_cli
