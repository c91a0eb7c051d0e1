// Placeholders a translation must keep: which differences compare reports,
// and which it lets pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "placeholders.h"

namespace {

using talvane_cli::ComparePlaceholders;

struct PlaceholderCase {
  const char* base;
  const char* translation;
  const char* code;     // of the first problem; "" for none
  std::size_t offset;   // in the translation, of the placeholder at fault
};

TEST(Placeholders, DifferencesThatBreakTheHostAndThoseThatDoNot) {
  const std::vector<PlaceholderCase> cases{
      {"Open %s", "Ouvrir %s", "", 0},
      {"%d files", "%i fichiers", "", 0},                    // %i and %d are one kind
      {"%x", "%X", "", 0},
      {"100%% done", "fertig", "", 0},                        // %% is text
      {"%-10s|%5.2f", "%s|%.1f", "", 0},                      // flags, width, precision
      {"%1$s in %2$s", "%2$s dans %1$s", "", 0},              // positional, reordered
      {"%s of %d", "%2$d von %1$s", "", 0},                   // numbered against the base's order
      {"Save %s", "Sichern", "placeholder-missing", 0},
      {"Save", "Sichern %s", "placeholder-extra", 8},
      {"%d%%", "%s%%", "placeholder-kind", 0},
      {"%ld", "%d", "placeholder-kind", 0},                   // the length is part of the kind
      {"%d of %s", "%s von %d", "placeholder-order", 0},
      {"%*d", "%d", "placeholder-missing", 0},                // the star takes a value of its own
      {"%s", "%1$s %1$s", "", 0},                             // one value used twice
  };
  for (const PlaceholderCase& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " | " + c.translation);
    const auto problems = ComparePlaceholders(c.base, c.translation);
    if (*c.code == '\0') {
      EXPECT_TRUE(problems.empty()) << problems.front().code;
      continue;
    }
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems.front().code, c.code);
    if (problems.front().at_placeholder) {
      EXPECT_EQ(problems.front().offset, c.offset);
    }
  }
}

TEST(Placeholders, AHugeTextIsReadOnce) {
  std::string base;
  for (int i = 0; i < 100000; ++i) base += "%s ";
  EXPECT_TRUE(ComparePlaceholders(base, base).empty());
  EXPECT_EQ(ComparePlaceholders(base, base + "%d").size(), 1u);
}

}  // namespace
