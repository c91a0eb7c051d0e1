/*
 * Finds the values that a printf-style text takes and compares two texts by them. ValuesOf turns a
 * text into a list indexed by value, not by place in the text, so numbered placeholders may move
 * freely. ComparePlaceholders walks two such lists side by side and gives each difference a code,
 * from which WritePlaceholderProblem picks its wording. Spellings and lengths are views into the
 * texts given, so those must outlive the results.
 */
#include "placeholders.h"

#include <algorithm>

#include "escape.h"

namespace talvane_cli {
namespace {

// No C library takes more values than this (glibc's NL_ARGMAX); a larger
// position is no placeholder.
constexpr std::size_t kMostValues = 4096;

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// The kind of the conversion `c`, or 0 when it is none.
char KindOf(char c) noexcept {
  // Conversions that differ only in how they print a value share a kind: %x in place of %u is no
  // difference, while %s in place of %d is one.
  switch (c) {
    case 'd': case 'i': return 'd';
    case 'o': case 'u': case 'x': case 'X': return 'u';
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A': return 'f';
    case 'c': case 's': case 'p': case 'n': return c;
    default: return 0;
  }
}

// Reads "N$" at `i`; returns N (0: none) and moves `i` past it.
std::size_t ReadPosition(std::string_view text, std::size_t& i) noexcept {
  std::size_t j = i;
  std::size_t n = 0;
  // Capping at kMostValues + 1 on every digit keeps a long run of digits from overflowing, yet
  // leaves it too large to pass the check below.
  for (; j < text.size() && IsDigit(text[j]); ++j) n = std::min<std::size_t>(n * 10 + static_cast<std::size_t>(text[j] - '0'), kMostValues + 1);
  // Returning before `i` moves lets the caller read the digits again as a width: the 5 of "%5d"
  // has no '$' after it.
  if (j == i || j >= text.size() || text[j] != '$' || n == 0 || n > kMostValues) return 0;
  i = j + 1;
  return n;
}

// One value that a placeholder consumes. A single placeholder may have up to three: width,
// precision and the conversion itself.
struct Taken {
  std::size_t position;  // 0: the next in turn
  Placeholder placeholder;
};

// Reads a width or precision of "*" or "*N$" at `i`, if there is one.
void ReadStar(std::string_view text, std::size_t& i, std::size_t percent, std::vector<Taken>& taken) {
  if (i >= text.size() || text[i] != '*') return;
  ++i;
  const std::size_t position = ReadPosition(text, i);
  // A star takes an int, hence kind 'd' without a length. The spelling stays empty until ValuesOf
  // knows where the placeholder ends.
  taken.push_back({position, Placeholder{percent, {}, 'd', {}, position != 0}});
}

}  // namespace

std::vector<Placeholder> ValuesOf(std::string_view text) {
  std::vector<Placeholder> values;
  std::size_t next = 1;
  std::vector<Taken> taken;
  for (std::size_t percent = text.find('%'); percent != std::string_view::npos; percent = text.find('%', percent)) {
    std::size_t i = percent + 1;
    if (i < text.size() && text[i] == '%') {
      percent = i + 1;
      continue;
    }
    taken.clear();
    // Must come before the flags and the width, since "2$" stands directly after the percent sign.
    const std::size_t position = ReadPosition(text, i);
    while (i < text.size() && std::string_view("-+ #0'").find(text[i]) != std::string_view::npos) ++i;
    ReadStar(text, i, percent, taken);
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i < text.size() && text[i] == '.') {
      ++i;
      ReadStar(text, i, percent, taken);
      while (i < text.size() && IsDigit(text[i])) ++i;
    }
    const std::size_t length_at = i;
    // Two letters at most, enough for "hh" and "ll"; a third one is then no conversion, and the
    // whole is taken as text.
    while (i < text.size() && std::string_view("hlLqjzt").find(text[i]) != std::string_view::npos && i - length_at < 2) {
      ++i;
    }
    const char kind = i < text.size() ? KindOf(text[i]) : 0;
    if (kind == 0) {  // not a placeholder: text
      // Goes on just after this percent sign, not at `i`, so that a placeholder inside the part
      // already read is still found: in "% %d" the first '%' fails at the second, which then
      // starts "%d".
      percent = percent + 1;
      continue;
    }
    const std::string_view spelling = text.substr(percent, i + 1 - percent);
    taken.push_back({position, Placeholder{percent, spelling, kind, text.substr(length_at, i - length_at), position != 0}});
    // Stars were pushed before the conversion, the order in which printf takes them: "%*d" uses
    // value 1 as the width and value 2 as the number.
    for (Taken& value : taken) {
      value.placeholder.spelling = spelling;
      const std::size_t at = value.position != 0 ? value.position : next++;
      // Numbers may come in any order: "%2$s %1$d" first makes two slots and fills the second,
      // then the first. A slot that no placeholder names keeps kind 0.
      if (values.size() < at) values.resize(at);
      if (values[at - 1].kind == 0) values[at - 1] = value.placeholder;  // a value used twice: the first tells
    }
    percent = i + 1;
  }
  return values;
}

std::vector<PlaceholderProblem> ComparePlaceholders(std::string_view base, std::string_view translation) {
  const std::vector<Placeholder> want = ValuesOf(base);
  const std::vector<Placeholder> have = ValuesOf(translation);
  std::vector<PlaceholderProblem> problems;
  if (want.empty() && have.empty()) return problems;

  // The same kinds in another order: the translator moved a placeholder
  // without numbering it.
  const auto kinds = [](const std::vector<Placeholder>& values) {
    std::vector<std::pair<char, std::string_view>> k;
    for (const Placeholder& v : values) k.emplace_back(v.kind, v.length);
    std::sort(k.begin(), k.end());
    return k;
  };
  // Sorting drops the order, so "%s %d" and "%d %s" count as reordered. The loop then reports
  // value 1 once, instead of a wrong kind for both values.
  const bool reordered = want.size() == have.size() && kinds(want) == kinds(have);

  for (std::size_t i = 0; i < std::max(want.size(), have.size()); ++i) {
    const Placeholder none;
    const Placeholder& w = i < want.size() ? want[i] : none;
    const Placeholder& h = i < have.size() ? have[i] : none;
    // Also passes over a value that neither text uses, as both sides then have kind 0.
    if (w.kind == h.kind && w.length == h.length) continue;
    PlaceholderProblem problem;
    problem.value = i + 1;
    problem.base = w;
    problem.translation = h;
    // A missing placeholder has no place in the translation, so `offset` means something only when
    // this is set.
    problem.at_placeholder = h.kind != 0;
    problem.offset = h.offset;
    if (h.kind == 0) {
      problem.code = "placeholder-missing";
    } else if (w.kind == 0) {
      problem.code = "placeholder-extra";
    } else if (reordered) {
      problem.code = "placeholder-order";
      problems.push_back(problem);
      break;  // one report says it
    } else {
      problem.code = "placeholder-kind";
    }
    problems.push_back(problem);
  }
  return problems;
}

// The last branch takes every code not named above it, so a new code needs a branch of its own
// here.
void WritePlaceholderProblem(Output& out, const PlaceholderProblem& problem) {
  if (problem.code == "placeholder-missing") {
    out << "placeholder ";
    WriteQuoted(out, problem.base.spelling);
    out << " of the base (value " << problem.value << ") is missing";
  } else if (problem.code == "placeholder-extra") {
    out << "placeholder ";
    WriteQuoted(out, problem.translation.spelling);
    out << " (value " << problem.value << ") is not in the base, which passes no such value";
  } else if (problem.code == "placeholder-order") {
    out << "placeholders in another order: ";
    WriteQuoted(out, problem.translation.spelling);
    out << " takes value " << problem.value << ", which the base formats as ";
    WriteQuoted(out, problem.base.spelling);
    out << "; number them (%1$s, %2$d) to reorder";
  } else {
    out << "placeholder ";
    WriteQuoted(out, problem.translation.spelling);
    out << " (value " << problem.value << ") where the base has ";
    WriteQuoted(out, problem.base.spelling);
  }
}

}  // namespace talvane_cli
