// Line shapes: why the line walk read a line the way it did, in terms a
// file's author understands.
//
// WalkLines decides what every line is; nothing here decides anything
// again. These helpers only explain a decision already made: what keeps a
// line that looks like a header from being one, and what in an id text
// makes it read as something other than the number it seems to spell. The
// command-line checker turns them into diagnostics. Where a helper asks
// "would this be a header?", it asks the walk itself, so the header rule
// stays in one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "loader/id_text.h"
#include "loader/line_walk.h"

namespace talvane_cli {

using talvane::IgnoredLine;
using talvane::IsIdSpace;
using talvane::Line;

// The line walk's sink for one line: it notes a header's name.
struct HeaderProbe {
  static constexpr bool kCountLines = false;
  std::optional<std::string_view> name;
  void OnHeader(const Line&, std::string_view header_name) noexcept { name = header_name; }
  void OnEntry(const Line&, std::string_view, std::uint32_t, std::string_view) noexcept {}
  void OnIgnored(const Line&, IgnoredLine) noexcept {}
  void OnNul(std::uint64_t, std::uint64_t) noexcept {}
};

// The section name that the walk reads from `line` (one line, without its
// line end), or nothing when the walk does not take it for a header.
inline std::optional<std::string_view> HeaderNameOf(std::string_view line) noexcept {
  HeaderProbe probe;
  talvane::WalkLines(line, probe);
  return probe.name;
}

// What keeps a line that looks like a header from being one, or kNone.
enum class HeaderMiss {
  kNone,                     // the line does not look like a header at all
  kWhiteSpaceBeforeBracket,  // a tab (or other white space but the space) before "["
  kTextAfterBracket,         // something other than spaces after the last "]"
  kNoClosingBracket,         // "[" and no "]" after it
};

struct HeaderLookalike {
  HeaderMiss miss = HeaderMiss::kNone;
  std::size_t at = 0;  // offset in the line of the byte that spoils it
};

// For a line that the walk did not take for a header.
inline HeaderLookalike ExplainNonHeader(std::string_view line) noexcept {
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  const std::size_t after_spaces = i;
  while (i < line.size() && IsIdSpace(static_cast<unsigned char>(line[i]))) ++i;
  if (i == line.size() || line[i] != '[') return {};
  // The walk skips spaces only: the first other white byte is the culprit.
  if (i != after_spaces) return {HeaderMiss::kWhiteSpaceBeforeBracket, after_spaces};
  const std::size_t close = line.rfind(']');  // only white space lies before "[", so any "]" is after it
  if (close == std::string_view::npos) return {HeaderMiss::kNoClosingBracket, i};
  std::size_t after = close + 1;
  while (after < line.size() && line[after] == ' ') ++after;
  if (after < line.size()) return {HeaderMiss::kTextAfterBracket, after};
  return {};
}

// How an id text reads, when it is not the plain decimal number 0 to
// 4294967295 that it most likely means. Spaces and tabs after the number
// are harmless ("5 =Open" is id 5) and not reported.
enum class IdShape {
  kPlain,
  kEmpty,             // "=text": id 0
  kNoDigits,          // "abc", "; a": id 0
  kWraps,             // more than 4294967295, taken modulo 2^32
  kSign,              // "+5", "-1" (4294967295)
  kLeadingZeros,      // "007": id 7
  kTextAfterDigits,   // "12 apples": id 12
  kWhiteSpaceBefore,  // a tab before the digits, which the id conversion skips
};

struct IdReading {
  IdShape shape = IdShape::kPlain;
  std::size_t at = 0;  // offset in the id text of the byte that makes it so
};

inline IdReading ClassifyIdText(std::string_view text) noexcept {
  if (text.empty()) return {IdShape::kEmpty, 0};
  std::size_t i = 0;
  while (i < text.size() && IsIdSpace(static_cast<unsigned char>(text[i]))) ++i;
  const std::size_t sign_at = i;
  const bool has_sign = i < text.size() && (text[i] == '+' || text[i] == '-');
  if (has_sign) ++i;
  const std::size_t digits_at = i;
  std::uint64_t value = 0;
  bool wraps = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
    if (value > UINT32_MAX) {
      wraps = true;
      value = UINT32_MAX;  // only "more than" matters from here on
    }
  }
  const std::size_t digits_end = i;
  while (i < text.size() && IsIdSpace(static_cast<unsigned char>(text[i]))) ++i;  // i: what follows the number

  if (digits_end == digits_at) return {IdShape::kNoDigits, sign_at};
  if (wraps) return {IdShape::kWraps, digits_at};
  if (has_sign) return {IdShape::kSign, sign_at};
  if (text[digits_at] == '0' && digits_end - digits_at > 1) return {IdShape::kLeadingZeros, digits_at};
  if (i < text.size()) return {IdShape::kTextAfterDigits, i};
  if (sign_at != 0) return {IdShape::kWhiteSpaceBefore, 0};
  return {};
}

}  // namespace talvane_cli
