// Messages: every line the tool writes about a file, and every line it
// writes to standard error, in one of two forms:
//
//   FILE:LINE:COLUMN: SEVERITY: MESSAGE   about a place in a file (no
//                                         COLUMN when it is 0)
//   talvane: MESSAGE                      about the run
//
// FILE is written as WriteFileName writes names, and MESSAGE is escaped as
// a name is: a tab, a line end, any other control byte and every byte that
// is not UTF-8 as \t, \n, \r or \xHH, while backslashes and quotes stand
// for themselves (a message's quotes are the tool's own). So no file name
// and no byte a message shows from a file can break the line, or reach a
// terminal as a control sequence. Text that a message has escaped already
// (check quotes texts with WriteQuoted) passes unchanged.
#pragma once

#include <concepts>
#include <cstdint>
#include <string_view>

#include "report/output.h"

namespace talvane_cli {

enum class Severity { kError, kWarning, kNote };

// "error", "warning", "note".
std::string_view NameOf(Severity severity) noexcept;

void WriteFileMessage(Output& out, std::string_view file, std::uint64_t line, std::uint64_t column, Severity severity,
                      std::string_view message);

void WriteToolMessage(Output& out, std::string_view message);

// The same, with `message(Output&)` writing the message.
template <class Message>
void WriteToolMessage(Output& out, Message&& message) requires std::invocable<Message&, Output&> {
  StringOutput text;
  message(static_cast<Output&>(text));
  WriteToolMessage(out, std::string_view(text.text()));
}

}  // namespace talvane_cli
