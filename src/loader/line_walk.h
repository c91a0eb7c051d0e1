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
// and may provide, to be told of headers before their lines come:
//   void OnHeaderAhead(std::string_view name);
// The views point into the walked text and hold only during the call: a
// TableBuilder packs texts over bytes that the walk has passed. A sink may
// write over the bytes of the lines it has been given, but never over a
// line end or anything after the line at hand, which the walk has looked
// at already (see byte_scan.h).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "loader/byte_scan.h"
#include "loader/id_text.h"

namespace talvane {

struct Line {
  std::string_view text;     // from its first byte (spaces included) to its line end
  std::uint64_t number = 0;  // 1-based, counting LF, CR LF and lone CR alike; 0 unless kCountLines
};

enum class IgnoredLine {
  kBlank,              // only spaces
  kBeforeFirstHeader,  // whatever it holds
  kNoEquals,           // in a section, neither a header nor an entry
};

// A sink told of headers ahead: one that files sections in a hash index
// wants each name early, as a slot of a large index is a cache miss and
// the walk can ask for many at once where lines come one at a time.
template <class Sink>
concept LooksAhead = requires(Sink& sink, std::string_view name) {
  sink.OnHeaderAhead(name);
};

// The walk itself. It reads the text once, a stretch at a time (see
// byte_scan.h), and visits only the bytes that may matter: line ends, "="
// signs (the first of a line ends its id text) and the first NUL, which
// ends the text. A line is read once its end is known, so the sink sees
// the lines in file order and the NUL last, exactly as if the text had
// been cut at the NUL before the walk.
template <class Sink>
class LineWalker {
 public:
  explicit LineWalker(Sink& sink) noexcept : sink_(sink) {}

  void Walk(std::string_view text) {
    const char* const begin = text.data();
    text_end_ = begin + text.size();
    line_start_ = begin;
    number_start_ = begin;
    StretchMarks marks;
    for (std::size_t at = 0; at < text.size(); at += kStretchBytes) {
      const char* const stretch = begin + at;
      FindMarks(stretch, std::min(kStretchBytes, text.size() - at), text.size() - at, marks);
      if constexpr (LooksAhead<Sink>) {
        // Only where headers are dense: the first stretch, and after one
        // that held a header every 256 bytes or more. The hint costs a
        // visit to every mark of the stretch; an ordinary file, or one of
        // sections of 20 short lines, then pays nothing for it.
        if (at == 0 || headers_read_ >= headers_before_stretch_ + kDenseHeaders) TellHeadersAhead(stretch, marks);
        headers_before_stretch_ = headers_read_;
      }
      for (std::size_t i = 0; i < marks.count; ++i) {
        const char* const mark = stretch + marks.offsets[i];
        const char byte = *mark;
        if (byte == '=') {
          if (equals_ == nullptr) equals_ = mark;
        } else if (byte != '\0') {
          EndLine(mark);
        } else {
          ReadLine(mark);
          sink_.OnNul(Sink::kCountLines ? number_ : 0,
                      Sink::kCountLines ? static_cast<std::uint64_t>(mark - number_start_) + 1 : 0);
          return;
        }
      }
    }
    ReadLine(text_end_);
  }

 private:
  // At a CR or LF: the line before it, if any, is complete.
  void EndLine(const char* line_end) {
    ReadLine(line_end);
    line_start_ = line_end + 1;
    equals_ = nullptr;
    if constexpr (Sink::kCountLines) {
      // CR LF is one line end: its CR counts for nothing.
      if (*line_end == '\n' || line_end + 1 == text_end_ || line_end[1] != '\n') {
        ++number_;
        number_start_ = line_end + 1;
      }
    }
  }

  // Tells the sink the name of each header line that starts right after a
  // line end of the stretch and ends within it, in file order, before any
  // of the stretch's lines is read. A hint only: a header with leading
  // spaces, or across the stretch's end, is not told ahead, and the sink
  // gets OnHeader for every header all the same.
  void TellHeadersAhead(const char* stretch, const StretchMarks& marks) {
    for (std::size_t i = 0; i < marks.count; ++i) {
      const char* const mark = stretch + marks.offsets[i];
      if (*mark == '=') continue;
      if (*mark == '\0') return;
      const char* const first = mark + 1;
      if (first == text_end_ || *first != '[') continue;
      std::size_t end = i + 1;
      while (end < marks.count && stretch[marks.offsets[end]] == '=') ++end;
      if (end == marks.count) return;
      if (const auto name = HeaderName(first, stretch + marks.offsets[end])) sink_.OnHeaderAhead(*name);
      i = end - 1;
    }
  }

  // The name of the header line whose first byte that is not a space is
  // the "[" at `first`, if it is a header.
  static std::optional<std::string_view> HeaderName(const char* first, const char* line_end) noexcept {
    const char* last = line_end;  // one past the last byte that is not a space
    while (last[-1] == ' ') --last;
    if (last[-1] != ']' || last - 1 <= first) return std::nullopt;
    return std::string_view(first + 1, static_cast<std::size_t>(last - 1 - (first + 1)));
  }

  // Reads [line_start_, line_end), if it is not empty (as between the two
  // bytes of a CR LF), and tells the sink. The test stays here, where it
  // is inlined, and costs no call.
  void ReadLine(const char* line_end) {
    if (line_start_ != line_end) ReadNonEmptyLine(line_end);
  }

  void ReadNonEmptyLine(const char* line_end) {
    const char* const line_start = line_start_;
    const Line line{std::string_view(line_start, static_cast<std::size_t>(line_end - line_start)),
                    Sink::kCountLines ? number_ : 0};
    const char* first = line_start;
    while (first < line_end && *first == ' ') ++first;
    if (first == line_end) {
      sink_.OnIgnored(line, IgnoredLine::kBlank);
      return;
    }
    if (*first == '[') {
      if (const auto name = HeaderName(first, line_end)) {
        in_section_ = true;
        ++headers_read_;
        sink_.OnHeader(line, *name);
        return;
      }
    }
    if (!in_section_) {
      sink_.OnIgnored(line, IgnoredLine::kBeforeFirstHeader);
    } else if (equals_ == nullptr) {
      sink_.OnIgnored(line, IgnoredLine::kNoEquals);
    } else {
      const std::string_view id_text(first, static_cast<std::size_t>(equals_ - first));
      // Most id texts are a few digits, read faster as one word, which
      // needs a word's worth of the text from the id's start.
      const std::optional<std::uint32_t> short_id =
          static_cast<std::size_t>(text_end_ - first) >= kShortDigitsRead ? ParseShortDigits(id_text) : std::nullopt;
      sink_.OnEntry(line, id_text, short_id ? *short_id : ParseIdText(id_text),
                    std::string_view(equals_ + 1, static_cast<std::size_t>(line_end - equals_ - 1)));
    }
  }

  static constexpr std::size_t kDenseHeaders = kStretchBytes / 256;

  Sink& sink_;
  const char* text_end_ = nullptr;      // the walked text's end, NUL or not
  const char* line_start_ = nullptr;    // first byte of the line being read
  const char* equals_ = nullptr;        // its first "=", once seen
  std::uint64_t number_ = 1;            // the line being read, when counted
  const char* number_start_ = nullptr;  // where line `number_` begins
  bool in_section_ = false;
  std::size_t headers_read_ = 0;            // header lines read so far
  std::size_t headers_before_stretch_ = 0;  // as many, when the stretch at hand began
};

template <class Sink>
void WalkLines(std::string_view text, Sink& sink) {
  LineWalker<Sink>(sink).Walk(text);
}

}  // namespace talvane
