// WalkLines: the resource file format, in one place.
//
// The walk cuts the file's text into lines and tells a sink what each line
// is: a section header, an entry, or a line that is ignored and why. The
// loader's sink (TableBuilder) files the entries in a table; the
// command-line checker's sink reports on every line. Both see exactly the
// same decisions, because there is no other reader of the format.
//
// The format:
//   - The text ends at the file's end or at its first NUL byte.
//   - Lines are cut at CR and LF; a run of them is one cut, so blank lines
//     and CR LF pairs give no line at all.
//   - Leading spaces (0x20 only) are skipped; a line of nothing but spaces
//     is ignored.
//   - A header starts with "[" and its last byte that is not a space is
//     "]"; the name is everything in between, unchanged. A header is never
//     an entry, "=" or not.
//   - Any other line with a "=" is an entry, once a header has been seen:
//     the id text runs up to the first "=" (see id_text.h), the text is
//     everything after it, spaces and further "=" included.
//   - Every other line is ignored: all lines before the first header, and
//     lines without "=". There is no comment syntax.
//
// A sink provides:
//   static constexpr bool kCountLines;  // whether Line::number is kept
//   void OnHeader(const Line&, std::string_view name);
//   void OnEntry(const Line&, std::string_view id_text, std::uint32_t id, std::string_view text);
//   void OnIgnored(const Line&, IgnoredLine why);
//   void OnNul(std::uint64_t line_number, std::uint64_t column);  // text cut short by a NUL
// The views point into the walked text and hold only during the call: a
// TableBuilder packs texts over bytes that the walk has passed.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "loader/byte_scan.h"
#include "loader/id_text.h"

namespace talvane {

struct Line {
  std::string_view text;    // from its first byte (spaces included) to its line end
  std::uint64_t number = 0; // 1-based, counting LF, CR LF and lone CR alike; 0 unless kCountLines
};

enum class IgnoredLine {
  kBlank,              // only spaces
  kBeforeFirstHeader,  // whatever it holds
  kNoEquals,           // in a section, neither a header nor an entry
};

template <class Sink>
void WalkLines(std::string_view text, Sink& sink) {
  const char* p = text.data();
  const char* const found = FindNul(p, p + text.size());
  const char* const nul = found != p + text.size() ? found : nullptr;
  const char* const end = nul != nullptr ? nul : p + text.size();
  std::uint64_t number = 1;
  const char* number_start = p;  // where line `number` begins
  bool in_section = false;

  while (p < end) {
    if (IsLineEnd(*p)) {
      if constexpr (Sink::kCountLines) {
        do {
          // CR LF is one line end: its CR counts for nothing.
          if (*p == '\n' || p + 1 == end || p[1] != '\n') {
            ++number;
            number_start = p + 1;
          }
          ++p;
        } while (p < end && IsLineEnd(*p));
      } else {
        do ++p;
        while (p < end && IsLineEnd(*p));
      }
      continue;
    }

    const char* const line_start = p;
    const char* first = p;
    while (first < end && *first == ' ') ++first;
    const char* const stop = FindLineEndOrEquals(first, end);
    const char* const equals = stop < end && *stop == '=' ? stop : nullptr;
    const char* const line_end = equals != nullptr ? FindLineEnd(equals + 1, end) : stop;
    const Line line{std::string_view(line_start, static_cast<std::size_t>(line_end - line_start)),
                    Sink::kCountLines ? number : 0};
    p = line_end;

    if (first == line_end) {
      sink.OnIgnored(line, IgnoredLine::kBlank);
      continue;
    }
    if (*first == '[') {
      const char* last = line_end;  // one past the last byte that is not a space
      while (last[-1] == ' ') --last;
      if (last[-1] == ']' && last - 1 > first) {
        in_section = true;
        sink.OnHeader(line, std::string_view(first + 1, static_cast<std::size_t>(last - 1 - (first + 1))));
        continue;
      }
    }
    if (!in_section) {
      sink.OnIgnored(line, IgnoredLine::kBeforeFirstHeader);
    } else if (equals == nullptr) {
      sink.OnIgnored(line, IgnoredLine::kNoEquals);
    } else {
      const std::string_view id_text(first, static_cast<std::size_t>(equals - first));
      sink.OnEntry(line, id_text, ParseIdText(id_text),
                   std::string_view(equals + 1, static_cast<std::size_t>(line_end - equals - 1)));
    }
  }
  if (nul != nullptr) {
    sink.OnNul(Sink::kCountLines ? number : 0,
               Sink::kCountLines ? static_cast<std::uint64_t>(nul - number_start) + 1 : 0);
  }
}

}  // namespace talvane
