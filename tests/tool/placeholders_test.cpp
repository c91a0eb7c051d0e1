// Placeholders a translation must keep: which differences compare reports,
// and which it lets pass; directives that a runtime misreads; every
// directive that the documents list, read as Microsoft's runtime and as a
// POSIX one read it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "translation/placeholders.h"

namespace {

using talvane_cli::ComparePlaceholders;
using talvane_cli::PrintfDialect;

struct PlaceholderCase {
  const char* base;
  const char* translation;
  const char* code;    // of the first problem; "" for none
  std::size_t offset;  // in the translation, of the placeholder at fault
  PrintfDialect dialect = PrintfDialect::kMsvc;
};

void ExpectCases(const std::vector<PlaceholderCase>& cases) {
  for (const PlaceholderCase& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " | " + c.translation +
                 (c.dialect == PrintfDialect::kPosix ? " (posix)" : " (msvc)"));
    const auto problems = ComparePlaceholders(c.base, c.translation, c.dialect);
    if (*c.code == '\0') {
      EXPECT_TRUE(problems.empty()) << talvane_cli::InfoOf(problems.front().code).name;
      continue;
    }
    if (problems.empty()) {
      ADD_FAILURE() << "no problem, where " << c.code << " was expected";
      continue;
    }
    EXPECT_EQ(talvane_cli::InfoOf(problems.front().code).name, c.code);
    if (problems.front().at_placeholder) {
      EXPECT_EQ(problems.front().offset, c.offset);
    }
  }
}

TEST(Placeholders, DifferencesThatBreakTheHostAndThoseThatDoNot) {
  const std::vector<PlaceholderCase> cases{
      {"Open %s", "Ouvrir %s", "", 0},
      {"%d files", "%i fichiers", "", 0},  // %i and %d are one kind
      {"%x", "%X", "", 0},
      {"100%% done", "fertig", "", 0},            // %% is text
      {"%-10s|%5.2f", "%s|%.1f", "", 0},          // flags, width, precision
      {"%1$s in %2$s", "%2$s dans %1$s", "", 0},  // positional, reordered
      {"%s of %d", "%2$d von %1$s", "", 0},       // numbered against the base's order
      {"Save %s", "Sichern", "placeholder-missing", 0},
      {"Save", "Sichern %s", "placeholder-extra", 8},
      {"%d%%", "%s%%", "placeholder-kind", 0},
      {"%ld", "%d", "placeholder-kind", 0},  // the length is part of the kind
      {"%d of %s", "%s von %d", "placeholder-order", 0},
      {"%*d", "%d", "placeholder-missing", 0},             // the star takes a value of its own
      {"%s", "%1$s %1$s", "", 0},                          // one value used twice
      {"%s et %s", "%2$s et %s", "placeholder-mixed", 8},  // numbered and plain in one text
      {"%1$s in %2$s", "%1$s dans %s", "placeholder-mixed", 10},
      {"%s", "%S", "placeholder-kind", 0},  // a wide string is another kind
      {"%c", "%C", "placeholder-kind", 0},
      {"%d done", "%d % fait", "placeholder-extra", 3},          // "% f": the space flag
      {"%4096$d", "%4096$d", "", 0},                             // the largest position there is
      {"%4096$d %1$s", "%1$s %4095$d", "placeholder-extra", 5},  // by position: 4095 first
  };
  ExpectCases(cases);
}

// A directive that a runtime would misread: printf prints it as text
// (glibc) or stops the program (Microsoft's runtime takes it for an
// invalid argument). In a text whose base is a format (it has a
// placeholder or %%), it is a fault at its "%".
TEST(Placeholders, BrokenDirectivesInAFormat) {
  const std::vector<PlaceholderCase> cases{
      {"Progress: %d %%", "Progression : %d %", "placeholder-invalid", 17},  // a lone % at the end
      {"%zu elements", "%z\xC3\xA9l\xC3\xA9ments", "placeholder-invalid", 0},
      {"Size %d %%", "Taille %d %", "placeholder-invalid", 10},
      {"Done: 100%%", "Fertig: 100%", "placeholder-invalid", 11},  // %% alone makes a format
      {"%d", "%d %-5", "placeholder-invalid", 3},                  // the end inside a width
      {"%s", "%1$", "placeholder-invalid", 0},
      {"%d", "%d%!", "placeholder-invalid", 2},
      {"%d", "%0$d", "placeholder-invalid", 0},  // there is no value 0
      {"%d", "%lllu", "placeholder-invalid", 0},
      {"%d", "%qd", "placeholder-invalid", 0},  // BSD's quad: neither runtime's
      {"%d", "%qd", "placeholder-invalid", 0, PrintfDialect::kPosix},
      {"%d", "%m", "placeholder-invalid", 0, PrintfDialect::kPosix},  // glibc's alone
      {"Done: 100%", "Fertig: 100 %", "", 0},         // a base without a directive is no format: its % is text
      {"%d %%", "%d % %", "placeholder-invalid", 3},  // C has "%%" alone: "% %" is undefined
      {"%d %%", "%d %5%", "placeholder-invalid", 3, PrintfDialect::kPosix},
  };
  ExpectCases(cases);
}

// A base's own broken directives are found as a translation's are, so
// that compare can warn about them at the base's line.
TEST(Placeholders, ABaseIsAFormatWhenItHasADirective) {
  const auto broken = talvane_cli::ValuesOf("Copied %d of %d %", PrintfDialect::kMsvc);
  EXPECT_TRUE(broken.format);
  ASSERT_EQ(broken.broken.size(), 1u);
  EXPECT_EQ(broken.broken[0].offset, 16u);
  EXPECT_EQ(broken.broken[0].spelling, "%");
  EXPECT_TRUE(talvane_cli::ValuesOf("100%% sure", PrintfDialect::kMsvc).format);
  const auto text = talvane_cli::ValuesOf("100% sure? 50%", PrintfDialect::kMsvc);  // "% s" is a placeholder
  EXPECT_TRUE(text.format);
  EXPECT_FALSE(talvane_cli::ValuesOf("Done: 100%", PrintfDialect::kMsvc).format);
  EXPECT_FALSE(talvane_cli::ValuesOf("%zé", PrintfDialect::kMsvc).format);
}

// Every directive docs/format.md lists, as the runtime of each dialect
// reads it. Microsoft's: I64 is long long, I32 int, I the size of a
// pointer; in its narrow printf %hs and %s are a char string, %ls %ws
// and %S a wide one, and so for %c and %C.
TEST(Placeholders, EachRuntimesDirectives) {
  constexpr PrintfDialect kPosix = PrintfDialect::kPosix;
  const std::vector<PlaceholderCase> cases{
      {"%I64d bytes", "octets", "placeholder-missing", 0},  // dropped
      {"%I64d bytes", "%I64d octets", "", 0},
      {"%I64d bytes", "%lld octets", "", 0},  // one type, two spellings
      {"%I64d bytes", "%d octets", "placeholder-kind", 0},
      {"%I64u", "%I64x", "", 0},
      {"%I64i %I64o %I64X", "%lli %llo %llX", "", 0},
      {"%I32d", "%d", "", 0},
      {"%I32u", "%u", "", 0},
      {"%I32u", "%I64u", "placeholder-kind", 0},
      {"%Id", "%Id", "", 0},
      {"%Id", "%d", "placeholder-kind", 0},
      {"%Iu", "%Iu", "", 0},
      {"%Iu", "%lu", "placeholder-kind", 0},
      {"%d", "%I6d", "placeholder-invalid", 0},
      {"%hs", "%s", "", 0},
      {"%hs", "%ls", "placeholder-kind", 0},
      {"%ls", "%S", "", 0},
      {"%ws", "%ls", "", 0},
      {"%ws", "%s", "placeholder-kind", 0},
      {"%S", "%hs", "placeholder-kind", 0},
      {"%C", "%lc", "", 0},
      {"%C", "%wc", "", 0},
      {"%C", "%c", "placeholder-kind", 0},
      {"%hc", "%c", "", 0},
      {"%d", "%'d", "placeholder-invalid", 0},       // no grouping flag
      {"%d %n", "%d %n", "placeholder-invalid", 3},  // refused unless the program allows it
      {"%u %o %x %X", "%X %x %o %u", "", 0},         // one kind
      {"%i", "%u", "placeholder-kind", 0},
      {"%p", "%p", "", 0},
      {"%p", "%s", "placeholder-kind", 0},
      {"%hd %ld %lld", "%hd %ld %lld", "", 0},
      {"%hd", "%d", "placeholder-kind", 0},
      {"%zu %td %jd %hhd", "%zu %td %jd %hhd", "", 0},
      {"%zu", "%tu", "placeholder-kind", 0},
      {"%f", "%lf", "", 0},  // l does nothing to a double
      {"%f", "%Lf", "placeholder-kind", 0},
      {"%F %a %A %e %G", "%f %e %g %E %a", "", 0},
      // A POSIX runtime knows none of Microsoft's lengths, but its own
      // grouping flag and %n; %S and %C are %ls and %lc there too.
      {"%d", "%I64d", "placeholder-invalid", 0, kPosix},
      {"%s", "%ws", "placeholder-invalid", 0, kPosix},
      {"%d", "%'d", "", 0, kPosix},
      {"%d %n", "%d %n", "", 0, kPosix},
      {"%ls", "%S", "", 0, kPosix},
      {"%C", "%lc", "", 0, kPosix},
      {"%S", "%s", "placeholder-kind", 0, kPosix},
      {"%s", "%hs", "placeholder-kind", 0, kPosix},  // C leaves it undefined
  };
  ExpectCases(cases);
}

TEST(Placeholders, MessagesSayWhatToWrite) {
  const auto message = [](const char* base, const char* translation) {
    const auto problems = ComparePlaceholders(base, translation);
    if (problems.empty()) return std::string("no problem");
    talvane_cli::StringOutput out;
    talvane_cli::WritePlaceholderProblem(out, problems.front());
    return out.text();
  };
  EXPECT_EQ(
      message("%d done", "%d % fait"),
      "placeholder '% f' (value 2) is not in the base, which passes no such value; for a percent sign, write '%%'");
  EXPECT_EQ(
      message("%d %d", "%d sur %d, 50 % sur"),
      "placeholder '% s' (value 3) is not in the base, which passes no such value; for a percent sign, write '%%'");
  EXPECT_EQ(message("%d %d", "%d % d"), "no problem");  // the space flag is a look
  EXPECT_EQ(message("%s", "%S"), "placeholder '%S' (value 1) where the base has '%s'");
  EXPECT_EQ(message("%s et %s", "%2$s et %s"),
            "placeholder '%s' is not numbered, but the text's first is; number every placeholder (%1$s, %2$d) or none");
  EXPECT_EQ(message("Size %d %%", "Taille %d %"),
            "'%' at the end of the text is an unfinished printf directive; for a percent sign, write '%%'");
  EXPECT_EQ(message("%zu elements", "%z\xC3\xA9l\xC3\xA9ments"),
            "'%z\xC3\xA9' is not a printf directive: '\xC3\xA9' is no conversion; for a percent sign, write '%%'");
  EXPECT_EQ(message("%d %n", "%d %n"),
            "'%n' is refused by Microsoft's printf, which stops the program there unless it allows %n "
            "(_set_printf_count_output)");
}

// Values are kept by the positions taken, not in a slot for every position
// up to the highest: a text with %4096$d holds one value, not 4096.
TEST(Placeholders, AHighPositionTakesOneValue) {
  const auto values = talvane_cli::ValuesOf("%4096$d and %2$s", PrintfDialect::kMsvc).values;
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].position, 2u);
  EXPECT_EQ(values[1].position, 4096u);
  const auto problems = ComparePlaceholders("%4096$d", "%4095$d");
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(talvane_cli::InfoOf(problems[0].code).name, "placeholder-extra");
  EXPECT_EQ(problems[0].value, 4095u);
  EXPECT_EQ(talvane_cli::InfoOf(problems[1].code).name, "placeholder-missing");
  EXPECT_EQ(problems[1].value, 4096u);
}

TEST(Placeholders, AHugeTextIsReadOnce) {
  std::string base;
  for (int i = 0; i < 100000; ++i) base += "%s ";
  EXPECT_TRUE(ComparePlaceholders(base, base).empty());
  EXPECT_EQ(ComparePlaceholders(base, base + "%d").size(), 1u);
}

}  // namespace
