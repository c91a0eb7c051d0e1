#include "translation/placeholders.h"

#include <algorithm>
#include <cstdint>

#include "report/escape.h"

namespace talvane_cli {
namespace {

// No C library takes more values than this (glibc's NL_ARGMAX); a larger
// position is no placeholder.
constexpr std::size_t kMostValues = 4096;

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// The kind of the conversion `c`, or 0 when it is none.
char KindOf(char c) noexcept {
  switch (c) {
    case 'd':
    case 'i': return 'd';
    case 'o':
    case 'u':
    case 'x':
    case 'X': return 'u';
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A': return 'f';
    case 'c':
    case 's':
    case 'p':
    case 'n':
    case 'C':
    case 'S': return c;
    default: return 0;
  }
}

// Reads "N$" at `i`; returns N (0: none) and moves `i` past it.
std::size_t ReadPosition(std::string_view text, std::size_t& i) noexcept {
  std::size_t j = i;
  std::size_t n = 0;
  for (; j < text.size() && IsDigit(text[j]); ++j)
    n = std::min<std::size_t>(n * 10 + static_cast<std::size_t>(text[j] - '0'), kMostValues + 1);
  if (j == i || j >= text.size() || text[j] != '$' || n == 0 || n > kMostValues) return 0;
  i = j + 1;
  return n;
}

struct Taken {
  std::size_t position;  // 0: the next in turn
  Placeholder placeholder;
};

// Reads a width or precision of "*" or "*N$" at `i`, if there is one.
void ReadStar(std::string_view text, std::size_t& i, std::size_t percent, std::vector<Taken>& taken) {
  if (i >= text.size() || text[i] != '*') return;
  ++i;
  const std::size_t position = ReadPosition(text, i);
  taken.push_back({position, Placeholder{percent, {}, 'd', {}, position != 0}});
}

}  // namespace

PlaceholderValues ValuesOf(std::string_view text) {
  PlaceholderValues result;
  std::vector<PlaceholderValue>& values = result.values;
  std::size_t next = 1;
  std::optional<bool> numbered;  // the form of the text's first placeholder
  std::vector<Taken> taken;
  for (std::size_t percent = text.find('%'); percent != std::string_view::npos; percent = text.find('%', percent)) {
    std::size_t i = percent + 1;
    if (i < text.size() && text[i] == '%') {
      percent = i + 1;
      continue;
    }
    taken.clear();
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
    while (i < text.size() && std::string_view("hlLqjzt").find(text[i]) != std::string_view::npos &&
           i - length_at < 2) {
      ++i;
    }
    const char kind = i < text.size() ? KindOf(text[i]) : '\0';
    if (kind == 0) {  // not a placeholder: text
      percent = percent + 1;
      continue;
    }
    const std::string_view spelling = text.substr(percent, i + 1 - percent);
    taken.push_back(
        {position, Placeholder{percent, spelling, kind, text.substr(length_at, i - length_at), position != 0}});
    for (Taken& value : taken) {
      value.placeholder.spelling = spelling;
      if (!numbered) numbered = value.placeholder.positional;
      if (value.placeholder.positional != *numbered && !result.mixed) result.mixed = value.placeholder;
      values.push_back({value.position != 0 ? value.position : next++, value.placeholder});
    }
    percent = i + 1;
  }
  // By position; of a value used twice the first placeholder tells (the
  // sort keeps the text's order among equals).
  std::stable_sort(values.begin(), values.end(),
                   [](const PlaceholderValue& a, const PlaceholderValue& b) { return a.position < b.position; });
  values.erase(
      std::unique(values.begin(), values.end(),
                  [](const PlaceholderValue& a, const PlaceholderValue& b) { return a.position == b.position; }),
      values.end());
  return result;
}

std::vector<PlaceholderProblem> ComparePlaceholders(std::string_view base, std::string_view translation) {
  const PlaceholderValues base_values = ValuesOf(base);
  const PlaceholderValues translation_values = ValuesOf(translation);
  const std::vector<PlaceholderValue>& want = base_values.values;
  const std::vector<PlaceholderValue>& have = translation_values.values;
  std::vector<PlaceholderProblem> problems;
  if (translation_values.mixed) {
    PlaceholderProblem problem;
    problem.code = Code::kPlaceholderMixed;
    problem.at_placeholder = true;
    problem.offset = translation_values.mixed->offset;
    problem.translation = *translation_values.mixed;
    problems.push_back(problem);
  }
  if (want.empty() && have.empty()) return problems;

  // The same kinds in another order: the translator moved a placeholder
  // without numbering it. Both take as many values when their last
  // positions agree and as many positions are taken.
  const auto kinds = [](const std::vector<PlaceholderValue>& values) {
    std::vector<std::pair<char, std::string_view>> k;
    k.reserve(values.size());
    for (const PlaceholderValue& v : values) k.emplace_back(v.placeholder.kind, v.placeholder.length);
    std::sort(k.begin(), k.end());
    return k;
  };
  const auto last = [](const std::vector<PlaceholderValue>& values) {
    return values.empty() ? std::size_t{0} : values.back().position;
  };
  const bool reordered = last(want) == last(have) && want.size() == have.size() && kinds(want) == kinds(have);

  // Both lists by position, side by side: a position that one of them
  // lacks has kind 0 there.
  const Placeholder none;
  std::size_t wi = 0;
  std::size_t hi = 0;
  while (wi < want.size() || hi < have.size()) {
    const std::size_t position =
        std::min(wi < want.size() ? want[wi].position : SIZE_MAX, hi < have.size() ? have[hi].position : SIZE_MAX);
    const bool in_want = wi < want.size() && want[wi].position == position;
    const bool in_have = hi < have.size() && have[hi].position == position;
    const Placeholder& w = in_want ? want[wi++].placeholder : none;
    const Placeholder& h = in_have ? have[hi++].placeholder : none;
    if (w.kind == h.kind && w.length == h.length) continue;
    PlaceholderProblem problem;
    problem.value = position;
    problem.base = w;
    problem.translation = h;
    problem.at_placeholder = h.kind != 0;
    problem.offset = h.offset;
    if (h.kind == 0) {
      problem.code = Code::kPlaceholderMissing;
    } else if (w.kind == 0) {
      problem.code = Code::kPlaceholderExtra;
    } else if (reordered) {
      problem.code = Code::kPlaceholderOrder;
      problems.push_back(problem);
      break;  // one report says it
    } else {
      problem.code = Code::kPlaceholderKind;
    }
    problems.push_back(problem);
  }
  return problems;
}

void WritePlaceholderProblem(Output& out, const PlaceholderProblem& problem) {
  if (problem.code == Code::kPlaceholderMixed) {
    out << "placeholder ";
    WriteQuoted(out, problem.translation.spelling);
    out << (problem.translation.positional ? " is numbered, but the text's first is not"
                                           : " is not numbered, but the text's first is")
        << "; number every placeholder (%1$s, %2$d) or none";
  } else if (problem.code == Code::kPlaceholderMissing) {
    out << "placeholder ";
    WriteQuoted(out, problem.base.spelling);
    out << " of the base (value " << problem.value << ") is missing";
  } else if (problem.code == Code::kPlaceholderExtra) {
    out << "placeholder ";
    WriteQuoted(out, problem.translation.spelling);
    out << " (value " << problem.value << ") is not in the base, which passes no such value";
  } else if (problem.code == Code::kPlaceholderOrder) {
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
  // "50 % fait" holds "% f", a placeholder with the space flag: a percent
  // sign meant as text.
  if (problem.translation.kind != 0 && problem.code != Code::kPlaceholderMixed &&
      problem.translation.spelling.find(' ') != std::string_view::npos) {
    out << "; for a percent sign, write '%%'";
  }
}

}  // namespace talvane_cli
