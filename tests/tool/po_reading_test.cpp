// What talvane import reads from a PO file, held to what gettext's own
// tools read from it: the charset the header's Content-Type names, the
// bytes of that charset as its characters (a second byte that is a
// backslash or a quote in ASCII is no escape and no end), and the files
// gettext refuses. Each case is one the import once read otherwise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "talvane_test_support.h"
#include "tool/run_tool.h"

namespace {

using talvane_test::Escaped;
using talvane_test::RunTalvane;
using talvane_test::Show;
using talvane_test::TempFolder;
using talvane_test::ToolResult;

std::string Header(const std::string& charset) {
  return "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=" + charset + "\\n\"\n\n";
}

// A PO file whose charset has characters of two bytes, the second of which
// can be 0x5C ('\' in ASCII) or 0x22 ('"'): each is read by its characters,
// as gettext reads it, and only the backslashes and quotes that are
// characters of their own are escapes and ends. A byte written as an
// escape is a byte of the charset, as in gettext.
TEST(PoCharsets, ASecondByteIsNeverABackslashOrAQuote) {
  struct Case {
    const char* charset;
    std::string msgstr;  // the bytes between the quotes, as in the file
    std::string text;    // what the import writes, in UTF-8
  };
  const std::vector<Case> cases{
      {"CP932", "\x95\x5C", "\xE8\xA1\xA8"},                                  // 表, refused before
      {"CP932", "\x95\x5C\\\"\x97\x5C\\\\", "\xE8\xA1\xA8\"\xE4\xBA\x88\\"},  // 表\"予\\ , escapes around
      {"CP932", "\x83\x5Cx41X", "\xE3\x82\xBDx41X"},                          // ソx41X, once read as アX
      {"CP932", "\\203\\134 \\x41", "\xE3\x82\xBD A"},                        // escaped bytes of CP932
      {"CP932", "\xB1\\\\", "\xEF\xBD\xB1\\"},                                // a one-byte ｱ, then \\ .
      {"SHIFT_JIS", "\x95\x5C!", "\xE8\xA1\xA8!"},                            // 表
      {"BIG5", "\xB3\x5C\xA5\x5C", "\xE8\xA8\xB1\xE5\x8A\x9F"},               // 許功
      {"GBK", "\x95\x5C", "\xE6\x98\x9E"},                                    // 昞
      {"CP1252", "caf\xE9\\\"", "caf\xC3\xA9\""},                             // no such characters
      {"UTF-8", "\xE8\xA1\xA8\\\"", "\xE8\xA1\xA8\""},                        // nor in UTF-8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.charset) + " " + Escaped(c.msgstr));
    TempFolder folder;
    const std::string base = folder.Write("base.txt", "[Menu]\n1=Open\n2=Save\n");
    const std::string po =
        folder.Write("ja.po", Header(c.charset) + "msgctxt \"[Menu]1\"\nmsgid \"Open\"\nmsgstr \"" + c.msgstr +
                                  "\"\n\nmsgctxt \"[Menu]2\"\nmsgid \"Save\"\nmsgstr \"x\"\n");
    const ToolResult result = RunTalvane({"import", base, po});
    EXPECT_EQ(result.status, 0) << Show(result);
    EXPECT_EQ(Escaped(result.out), Escaped("[Menu]\n1=" + c.text + "\n2=x\n")) << Show(result);
  }
}

// The charset is the one the Content-Type field names: "charset=" in
// another field's value (a project named so) is that field's text.
TEST(PoCharsets, TheCharsetIsTheContentTypes) {
  TempFolder folder;
  const std::string base = folder.Write("base.txt", "[Menu]\n1=Open\n");
  const std::string po = folder.Write(
      "fr.po",
      "msgid \"\"\nmsgstr \"\"\n\"Project-Id-Version: charset=x.txt\\n\"\n"
      "\"Content-Type: text/plain; charset=CP1252\\n\"\n\nmsgctxt \"[Menu]1\"\nmsgid \"Open\"\nmsgstr \"Ouvr\xE9\"\n");
  const ToolResult result = RunTalvane({"import", base, po});
  EXPECT_EQ(result.status, 0) << Show(result);
  EXPECT_EQ(result.out, "[Menu]\n1=Ouvr\xC3\xA9\n");

  // A base named so exports and imports again: its name is not written
  // into a header field, where gettext's tools would take it for the
  // charset.
  const std::string named = folder.Write("charset=x.txt", "[Menu]\n1=Open\n");
  const std::string exported = folder.PathOf("t.pot");
  const ToolResult exporting = RunTalvane({"export", named, "-o", exported});
  ASSERT_EQ(exporting.status, 0) << Show(exporting);
  const ToolResult imported = RunTalvane({"import", named, exported});
  EXPECT_EQ(imported.status, 0) << Show(imported);
  EXPECT_EQ(imported.out, "[Menu]\n1=Open\n");
  const ToolResult again = RunTalvane({"export", named});
  const std::size_t entry = again.out.find("msgid \"\"");
  const std::string header = again.out.substr(entry, again.out.find("\n\n") - entry);
  EXPECT_EQ(header.find("charset=x"), std::string::npos) << header;
}

// A byte that is no character is told with what named the charset: the
// header, a header that names none, or no header at all.
TEST(PoCharsets, ABadByteIsToldWithWhatNamedTheCharset) {
  struct Case {
    std::string head;
    const char* said;
  };
  const std::vector<Case> cases{
      {"", "byte 0xE9 is not UTF-8, and the file has no header entry to name another charset"},
      {"msgid \"\"\nmsgstr \"Language: fr\\n\"\n\n",
       "byte 0xE9 is not UTF-8, and the header names no other charset (Content-Type: text/plain; charset=...)"},
      {Header("UTF-8"), "byte 0xE9 is not a character in UTF-8, the charset the header names"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    TempFolder folder;
    const std::string base = folder.Write("base.txt", "[Menu]\n1=Open\n");
    const std::string po = folder.Write("fr.po", c.head + "msgctxt \"[Menu]1\"\nmsgid \"Open\"\nmsgstr \"Ouvr\xE9\"\n");
    const ToolResult result = RunTalvane({"import", base, po});
    EXPECT_EQ(result.status, 2) << Show(result);
    EXPECT_NE(result.err.find(c.said), std::string::npos) << Show(result);
  }
}

// What gettext refuses as a fatal error, the import refuses at the same
// line: an entry of live and obsolete (#~) lines, and a comment inside an
// entry (a flag there once marked the entry after it).
TEST(PoGettext, RefusesWhatGettextRefuses) {
  struct Case {
    const char* what;
    std::string entries;  // after the header, from line 5
    int line;
    const char* said;
  };
  const std::vector<Case> cases{
      {"an obsolete msgstr after a live msgid", "msgctxt \"[Menu]1\"\nmsgid \"Open\"\n#~ msgstr \"OLD\"\n", 7,
       "inconsistent use of #~"},
      {"a live msgstr after an obsolete msgid", "#~ msgctxt \"[Menu]1\"\n#~ msgid \"Open\"\nmsgstr \"NEW\"\n", 7,
       "inconsistent use of #~"},
      {"an obsolete string continuing a live msgstr",
       "msgctxt \"[Menu]1\"\nmsgid \"Open\"\nmsgstr \"Ouv\"\n#~ \"rir\"\n", 8, "inconsistent use of #~"},
      {"a live string continuing an obsolete msgstr",
       "#~ msgctxt \"[Menu]1\"\n#~ msgid \"Open\"\n#~ msgstr \"Ouv\"\n\"rir\"\n", 8, "inconsistent use of #~"},
      {"a flag between msgctxt and msgid",
       "msgctxt \"[Menu]1\"\n#, fuzzy\nmsgid \"Open\"\nmsgstr \"Ouvrir\"\n\n"
       "msgctxt \"[Menu]2\"\nmsgid \"Save\"\nmsgstr \"Enregistrer\"\n",
       6, "a comment inside an entry"},
      {"a comment between msgid and msgstr", "msgctxt \"[Menu]1\"\nmsgid \"Open\"\n# note\nmsgstr \"Ouvrir\"\n", 7,
       "a comment inside an entry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const std::string base = folder.Write("base.txt", "[Menu]\n1=Open\n2=Save\n");
    const std::string po = folder.Write("fr.po", Header("UTF-8") + c.entries);
    const ToolResult result = RunTalvane({"import", base, po});
    EXPECT_EQ(result.status, 2) << Show(result);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind(po + ":" + std::to_string(c.line) + ":", 0), 0u) << Show(result);
    EXPECT_NE(result.err.find(c.said), std::string::npos) << Show(result);
  }
}

// What gettext takes, the import takes alike: blank lines inside an entry,
// and a flag above a blank line, which still marks the entry below it.
TEST(PoGettext, TakesWhatGettextTakes) {
  TempFolder folder;
  const std::string base = folder.Write("base.txt", "[Menu]\n1=Open\n2=Save\n3=Quit\n");
  const std::string po = folder.Write("fr.po", Header("UTF-8") +
                                                   "msgctxt \"[Menu]1\"\n\nmsgid \"Open\"\n\nmsgstr \"Ouvrir\"\n\n"
                                                   "#, fuzzy\n\nmsgctxt \"[Menu]2\"\nmsgid \"Save\"\nmsgstr \"Enr\"\n\n"
                                                   "#~ msgctxt \"[Menu]3\"\n#~ msgid \"Quit\"\n#~ msgstr \"Q\"\n"
                                                   "msgctxt \"[Menu]3\"\nmsgid \"Quit\"\nmsgstr \"Quitter\"\n");
  const ToolResult result = RunTalvane({"import", base, po});
  EXPECT_EQ(result.status, 0) << Show(result);
  EXPECT_EQ(result.out, "[Menu]\n1=Ouvrir\n2=Save\n3=Quitter\n");
}

}  // namespace
