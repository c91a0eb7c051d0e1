#include "translation/placeholders.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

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
    case 'C': return 'c';
    case 's':
    case 'S': return 's';
    case 'p':
    case 'n': return c;
    default: return 0;
  }
}

std::string_view FlagsOf(PrintfDialect dialect) noexcept {
  return dialect == PrintfDialect::kMsvc ? std::string_view("-+ #0") : std::string_view("-+ #0'");
}

// Reads a length at `i`, as written ("I64", "hh", "l"), and moves `i`
// past it.
std::string_view ReadLength(std::string_view text, std::size_t& i, PrintfDialect dialect) noexcept {
  const std::string_view rest = text.substr(i);
  std::size_t n = 0;
  if (rest.starts_with("hh") || rest.starts_with("ll")) {
    n = 2;
  } else if (!rest.empty() && std::string_view("hlLjzt").find(rest[0]) != std::string_view::npos) {
    n = 1;
  } else if (dialect == PrintfDialect::kMsvc) {
    if (rest.starts_with("I64") || rest.starts_with("I32")) {
      n = 3;
    } else if (rest.starts_with('I') || rest.starts_with('w')) {
      n = 1;
    }
  }
  i += n;
  return rest.substr(0, n);
}

// The length that tells the type of `kind`'s value, in one spelling for
// each type (placeholders.h), from the length `written` before the
// conversion `conversion`. Only Microsoft's runtime has an "h" for a char
// string: C leaves %hs undefined.
std::string_view TypeLength(char kind, char conversion, std::string_view written, PrintfDialect dialect) noexcept {
  switch (kind) {
    case 'c':
    case 's':
      if (written.empty()) return conversion == 'C' || conversion == 'S' ? "l" : "";
      if (written == "h" && dialect == PrintfDialect::kMsvc) return "";
      if (written == "l" || written == "w") return "l";
      return written;
    case 'f': return written == "l" ? std::string_view() : written;
    default:
      if (written == "I64") return "ll";
      if (written == "I32") return "";
      return written;
  }
}

// The bytes of the character that begins at text[i]: one, or a whole
// UTF-8 sequence, cut at the end of the text.
std::size_t CharacterSize(std::string_view text, std::size_t i) noexcept {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t n = 1;
  if (lead >= 0xF0) {
    n = 4;
  } else if (lead >= 0xE0) {
    n = 3;
  } else if (lead >= 0xC0) {
    n = 2;
  }
  std::size_t size = 1;
  while (size < n && i + size < text.size() && (static_cast<unsigned char>(text[i + size]) & 0xC0) == 0x80) ++size;
  return size;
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
  std::size_t position = 0;  // 0: the next in turn
  Placeholder placeholder;
};

// The values that one directive takes: one for each "*" (of the width and
// of the precision), then its own. In place, as a compare reads every text
// of two files.
struct TakenValues {
  std::array<Taken, 3> values;
  std::size_t size = 0;

  void Add(const Taken& taken) noexcept { values[size++] = taken; }
  std::span<Taken> All() noexcept { return {values.data(), size}; }
};

// Reads a width or precision of "*" or "*N$" at `i`, if there is one.
void ReadStar(std::string_view text, std::size_t& i, std::size_t percent, TakenValues& taken) {
  if (i >= text.size() || text[i] != '*') return;
  ++i;
  const std::size_t position = ReadPosition(text, i);
  taken.Add({position, Placeholder{percent, {}, 'd', {}, position != 0}});
}

// Reads every directive of `text`; with kValues, the values that its
// placeholders take too.
template <bool kValues>
PlaceholderValues Scan(std::string_view text, PrintfDialect dialect) {
  PlaceholderValues result;
  std::vector<PlaceholderValue>& values = result.values;
  std::size_t next = 1;
  std::optional<bool> numbered;  // the form of the text's first placeholder
  TakenValues taken;
  const std::string_view flags = FlagsOf(dialect);
  for (std::size_t percent = text.find('%'); percent != std::string_view::npos; percent = text.find('%', percent)) {
    std::size_t i = percent + 1;
    taken.size = 0;
    const std::size_t position = ReadPosition(text, i);
    while (i < text.size() && flags.find(text[i]) != std::string_view::npos) ++i;
    ReadStar(text, i, percent, taken);
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i < text.size() && text[i] == '.') {
      ++i;
      ReadStar(text, i, percent, taken);
      while (i < text.size() && IsDigit(text[i])) ++i;
    }
    const std::string_view length = ReadLength(text, i, dialect);
    if (i >= text.size()) {
      result.broken.push_back({percent, text.substr(percent), {}, BrokenDirective::Why::kUnfinished});
      break;
    }
    // "%%" alone: C leaves "% %" or "%5%" undefined (glibc prints a "%").
    if (text[i] == '%' && i == percent + 1) {
      result.format = true;
      percent = i + 1;
      continue;
    }
    const char kind = KindOf(text[i]);
    if (kind == 0 || (kind == 'n' && dialect == PrintfDialect::kMsvc)) {
      const std::size_t end = i + CharacterSize(text, i);
      result.broken.push_back({percent, text.substr(percent, end - percent), text.substr(i, end - i),
                               kind == 0 ? BrokenDirective::Why::kNoConversion : BrokenDirective::Why::kRefused});
      percent = text[i] == '%' ? i : end;  // a "%" at fault may begin a directive of its own
      continue;
    }
    result.format = true;
    if constexpr (!kValues) {
      percent = i + 1;
      continue;
    }
    const std::string_view spelling = text.substr(percent, i + 1 - percent);
    taken.Add(
        {position, Placeholder{percent, spelling, kind, TypeLength(kind, text[i], length, dialect), position != 0}});
    if (values.empty()) values.reserve(4);
    for (Taken& value : taken.All()) {
      value.placeholder.spelling = spelling;
      if (!numbered) numbered = value.placeholder.positional;
      if (value.placeholder.positional != *numbered && !result.mixed) result.mixed = value.placeholder;
      values.push_back({value.position != 0 ? value.position : next++, value.placeholder});
    }
    percent = i + 1;
  }
  // By position; of a value used twice the first placeholder tells (the
  // sort keeps the text's order among equals). Most texts are in order
  // already, and the sort would take a buffer.
  const auto by_position = [](const PlaceholderValue& a, const PlaceholderValue& b) { return a.position < b.position; };
  if (!std::is_sorted(values.begin(), values.end(), by_position)) {
    std::stable_sort(values.begin(), values.end(), by_position);
  }
  values.erase(
      std::unique(values.begin(), values.end(),
                  [](const PlaceholderValue& a, const PlaceholderValue& b) { return a.position == b.position; }),
      values.end());
  return result;
}

}  // namespace

PlaceholderValues ValuesOf(std::string_view text, PrintfDialect dialect) { return Scan<true>(text, dialect); }

PlaceholderValues FormatOf(std::string_view text, PrintfDialect dialect) { return Scan<false>(text, dialect); }

std::vector<PlaceholderProblem> ComparePlaceholders(std::string_view base, std::string_view translation,
                                                    PrintfDialect dialect) {
  const PlaceholderValues base_values = ValuesOf(base, dialect);
  const PlaceholderValues translation_values = ValuesOf(translation, dialect);
  const std::vector<PlaceholderValue>& want = base_values.values;
  const std::vector<PlaceholderValue>& have = translation_values.values;
  std::vector<PlaceholderProblem> problems;
  if (base_values.format) {
    for (const BrokenDirective& broken : translation_values.broken) {
      PlaceholderProblem problem;
      problem.code = Code::kPlaceholderInvalid;
      problem.at_placeholder = true;
      problem.offset = broken.offset;
      problem.broken = broken;
      problems.push_back(problem);
    }
  }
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
  if (problem.code == Code::kPlaceholderInvalid) {
    WriteBrokenDirective(out, problem.broken);
    return;
  }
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

void WriteBrokenDirective(Output& out, const BrokenDirective& broken) {
  WriteQuoted(out, broken.spelling);
  switch (broken.why) {
    case BrokenDirective::Why::kUnfinished: out << " at the end of the text is an unfinished printf directive"; break;
    case BrokenDirective::Why::kNoConversion:
      out << " is not a printf directive: ";
      WriteQuoted(out, broken.character);
      out << " is no conversion";
      break;
    case BrokenDirective::Why::kRefused:
      out << " is refused by Microsoft's printf, which stops the program there unless it allows %n "
             "(_set_printf_count_output)";
      return;
  }
  out << "; for a percent sign, write '%%'";
}

}  // namespace talvane_cli
