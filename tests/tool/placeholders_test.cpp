// Placeholders a translation must keep: which differences compare reports,
// and which it lets pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "translation/placeholders.h"

namespace {

using talvane_cli::ComparePlaceholders;

struct PlaceholderCase {
  const char* base;
  const char* translation;
  const char* code;    // of the first problem; "" for none
  std::size_t offset;  // in the translation, of the placeholder at fault
};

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
  for (const PlaceholderCase& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " | " + c.translation);
    const auto problems = ComparePlaceholders(c.base, c.translation);
    if (*c.code == '\0') {
      EXPECT_TRUE(problems.empty()) << talvane_cli::InfoOf(problems.front().code).name;
      continue;
    }
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(talvane_cli::InfoOf(problems.front().code).name, c.code);
    if (problems.front().at_placeholder) {
      EXPECT_EQ(problems.front().offset, c.offset);
    }
  }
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
}

// Values are kept by the positions taken, not in a slot for every position
// up to the highest: a text with %4096$d holds one value, not 4096.
TEST(Placeholders, AHighPositionTakesOneValue) {
  const auto values = talvane_cli::ValuesOf("%4096$d and %2$s").values;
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
