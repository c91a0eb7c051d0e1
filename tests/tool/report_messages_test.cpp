// What compare and dump say, word for word, about texts that are hard to
// show: placeholders of every shape, texts empty on both sides, quotes cut
// at their limit, bytes that are not UTF-8. The files live in memory, so
// that every message can be written out whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/file_layer.h"
#include "talvane_test_support.h"
#include "tool/memory_files.h"
#include "tool/run_tool.h"

namespace {

using talvane_test::Escaped;
using talvane_test::ToolResult;

using talvane_test::MemoryFiles;

// `compare base.txt fr.txt` on one entry, [M] 1, with these texts: what it
// reports about the entry (the summary line left out).
std::string CompareOne(const std::string& base_text, const std::string& translation_text) {
  MemoryFiles files({{"base.txt", "[M]\n1=" + base_text + "\n"}, {"fr.txt", "[M]\n1=" + translation_text + "\n"}});
  const ToolResult result = talvane_test::RunTalvane({"compare", "base.txt", "fr.txt"}, files);
  std::string out = result.out;
  const std::size_t summary = out.find("fr.txt: ");
  EXPECT_NE(summary, std::string::npos) << out;
  out.erase(summary);
  EXPECT_EQ(result.status, out.find(": warning: ") != std::string::npos ? 1 : 0) << out;
  return out;
}

TEST(CompareMessages, PlaceholdersOfEveryShape) {
  struct Case {
    const char* base;
    const char* translation;
    std::string said;
  };
  const std::vector<Case> cases{
      {"%a", "x", "fr.txt:2:3: warning: [M] 1: placeholder '%a' of the base (value 1) is missing\n"},
      {"%a of %s", "%s of %A",
       "fr.txt:2:3: warning: [M] 1: placeholders in another order: '%s' takes value 1, which the base formats as "
       "'%a'; number them (%1$s, %2$d) to reorder\n"},
      {"%lld", "%d", "fr.txt:2:3: warning: [M] 1: placeholder '%d' (value 1) where the base has '%lld'\n"},
      {"%d", "%lld", "fr.txt:2:3: warning: [M] 1: placeholder '%lld' (value 1) where the base has '%d'\n"},
      {"%hhu", "%hu", "fr.txt:2:3: warning: [M] 1: placeholder '%hu' (value 1) where the base has '%hhu'\n"},
      {"%.*s", "%s",
       "fr.txt:2:3: warning: [M] 1: placeholder '%s' (value 1) where the base has '%.*s'\n"
       "fr.txt:2:3: warning: [M] 1: placeholder '%.*s' of the base (value 2) is missing\n"},
      {"%.*s", "x %.*s", ""},
      {"%*.*f", "%.*f",
       "fr.txt:2:3: warning: [M] 1: placeholder '%.*f' (value 2) where the base has '%*.*f'\n"
       "fr.txt:2:3: warning: [M] 1: placeholder '%*.*f' of the base (value 3) is missing\n"},
      {"%s et %s", "%s et %2$s",
       "fr.txt:2:9: warning: [M] 1: placeholder '%2$s' is numbered, but the text's first is not; number every "
       "placeholder (%1$s, %2$d) or none\n"},
      {"%s et %s", "\xc3\xa9t\xc3\xa9 %2$s et %s",
       "fr.txt:2:17: warning: [M] 1: placeholder '%s' is not numbered, but the text's first is; number every "
       "placeholder (%1$s, %2$d) or none\n"},
      {"Save %s", "Sichern", "fr.txt:2:3: warning: [M] 1: placeholder '%s' of the base (value 1) is missing\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " | " + c.translation);
    EXPECT_EQ(CompareOne(c.base, c.translation), c.said);
  }
}

TEST(CompareMessages, EmptyTexts) {
  EXPECT_EQ(CompareOne("", ""), "");  // nothing to translate, nothing the same
  EXPECT_EQ(CompareOne("Open", ""), "fr.txt:2:3: warning: entry [M] 1 has an empty text; the base has 'Open'\n");
  EXPECT_EQ(CompareOne("", "x"), "");
  EXPECT_EQ(CompareOne("Open", "Open"),
            "fr.txt:2:3: note: [M] 1: text is the same as the base's, 'Open' (not translated yet?)\n");
}

// A quote shows at most 40 bytes, never part of a character, and escapes
// its own quote mark.
TEST(CompareMessages, QuotesAreCutAtACharacterAndEscaped) {
  const std::string emoji = "\xf0\x9f\x98\x80";
  struct Case {
    std::string text;
    std::string shown;  // between the quotes, before any "..."
    bool cut;
  };
  const std::vector<Case> cases{
      {"it's ", "it\\'s ", false},
      {std::string(40, 'a'), std::string(40, 'a'), false},
      {std::string(41, 'a'), std::string(40, 'a'), true},
      {std::string(36, 'a') + emoji + "z", std::string(36, 'a') + emoji, true},  // ends at the limit
      {std::string(37, 'a') + emoji, std::string(37, 'a'), true},                // 3 of its 4 bytes fit
      {std::string(38, 'a') + emoji, std::string(38, 'a'), true},
      {std::string(39, 'a') + emoji, std::string(39, 'a'), true},
      {std::string(39, 'a') + "\xc3\xa9", std::string(39, 'a'), true},
      {std::string(38, 'a') + "\xe2\x82\xac", std::string(38, 'a'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Escaped(c.text));
    std::string said = "fr.txt:2:3: warning: entry [M] 1 has an empty text; the base has '";
    said += c.shown;
    said += c.cut ? "...'\n" : "'\n";
    EXPECT_EQ(Escaped(CompareOne(c.text, "")), Escaped(said));
  }
}

// A header the walk did not read explains missing entries only where some
// are missing.
TEST(CompareMessages, AHiddenHeaderIsBlamedOnlyForEntriesThatAreMissing) {
  MemoryFiles files({{"base.txt", "[Menu]\n1=Open\n2=Save\n"},
                     {"all.txt", "[Menu]\n1=Ouvrir\n2=Enregistrer\n[Menu] old\n3=x\n"},
                     {"some.txt", "[Menu] x\n1=Ouvrir\n[Menu]\n2=Enregistrer\n"}});
  const ToolResult all = talvane_test::RunTalvane({"compare", "base.txt", "all.txt"}, files);
  EXPECT_EQ(all.out,
            "all.txt:5:1: warning: entry [Menu] 3 is not in the base 'base.txt' (obsolete, or a mistyped section or "
            "id)\nall.txt: 1 warning, 0 notes; 2 of the 2 entries of 'base.txt', 1 entry not in it\n");
  const ToolResult some = talvane_test::RunTalvane({"compare", "base.txt", "some.txt"}, files);
  EXPECT_EQ(some.out,
            "base.txt:2:1: warning: entry [Menu] 1 is missing in 'some.txt'\n"
            "some.txt:1:8: note: '[Menu]' is not read as a section header (text after ']'); that may be why 1 entry "
            "of [Menu] is missing (talvane check explains the line)\n"
            "some.txt: 1 warning, 1 note; 1 of the 2 entries of 'base.txt', 0 entries not in it\n");
}

// dump --format json stays UTF-8: a byte sequence that is no character
// (an overlong form, a value past U+10FFFF, a surrogate) shows as U+FFFD,
// with the bytes beside it in hex.
TEST(DumpMessages, JsonStaysUtf8) {
  struct Case {
    std::string text;
    std::string json;
  };
  const std::string r = "\xef\xbf\xbd";
  const std::vector<Case> cases{
      {"a\xe0\x80\xaf"
       "b",
       "\"text\": \"a" + r + r + r + "b\", \"text_hex\": \"61e080af62\"}"},
      {"a\xf4\x90\x80\x80"
       "b",
       "\"text\": \"a" + r + r + r + r + "b\", \"text_hex\": \"61f490808062\"}"},
      {"\xc0\xaf", "\"text\": \"" + r + r + "\", \"text_hex\": \"c0af\"}"},
      {"\xed\xa0\x80", "\"text\": \"" + r + r + r + "\", \"text_hex\": \"eda080\"}"},
      {"\xf4\x8f\xbf\xbf \xe0\xa0\x80", "\"text\": \"\xf4\x8f\xbf\xbf \xe0\xa0\x80\"}"},  // the largest, the smallest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Escaped(c.text));
    MemoryFiles files({{"t.txt", "[M]\n1=" + c.text + "\n"}});
    const ToolResult result = talvane_test::RunTalvane({"dump", "t.txt", "--format", "json"}, files);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(Escaped(result.out), Escaped("[\n  {\"line\": 2, \"section\": \"M\", \"id\": 1, " + c.json + "\n]\n"));
  }
}

}  // namespace
