// The translation's state through the round trip (export, a translator's
// editor, import, a changed base, export again), and what the import
// checks of what it brings back: stale units, placeholders, files without
// units, every refusal at once. Each case is a loss a translator or a
// manager met: a language shown as finished that was not, a draft gone, a
// translation of an old text filed without a word.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "talvane_test_support.h"
#include "tool/run_tool.h"

namespace {

using talvane_test::Contents;
using talvane_test::Escaped;
using talvane_test::RunTalvane;
using talvane_test::Show;
using talvane_test::TempFolder;
using talvane_test::ToolResult;

// Replaces the first `from` in `text` by `to` (which must be there).
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// What gettext's own msgfmt --statistics says of a PO file, or "" where
// gettext is not installed (the Windows suites run under Wine).
std::string MsgfmtStatistics(const std::string& po) {
#ifdef _WIN32
  (void)po;
  return "";
#else
  if (std::system("msgfmt --version >/dev/null 2>&1") != 0) return "";
  const std::string command = "msgfmt --statistics -o /dev/null '" + po + "' 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string said;
  std::array<char, 256> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) said += buffer.data();
  pclose(pipe);
  return said;
#endif
}

// The loop the guide gives: a template, a translator's PO with one unit
// translated, one a fuzzy draft with a comment and one empty; the import;
// the base changed; the PO updated from it. What was translated, fuzzy and
// untranslated stays so, the draft and the comment stay, a changed text
// is fuzzy with its old text, and the export from the resource file alone
// does not take the base's texts for translations.
TEST(TranslationState, TheLoopKeepsTranslatedFuzzyAndUntranslated) {
  TempFolder folder;
  const std::string texts = folder.Write("texts.txt", "[Menu]\n1=Open\n2=Save\n3=Close\n");
  const std::string pot = folder.PathOf("texts.pot");
  ASSERT_EQ(RunTalvane({"export", texts, "-o", pot}).status, 0);
  std::string translated = Replaced(Contents(pot), "msgid \"Open\"\nmsgstr \"\"", "msgid \"Open\"\nmsgstr \"Ouvrir\"");
  translated = Replaced(translated, "#: " + texts + ":3\n", "# ask the team\n#: " + texts + ":3\n#, fuzzy\n");
  translated = Replaced(translated, "msgid \"Save\"\nmsgstr \"\"", "msgid \"Save\"\nmsgstr \"Enregistrer\"");
  translated = Replaced(translated, "\"Language: \\n\"", "\"Language: fr\\n\"");
  translated = Replaced(translated, "FULL NAME <EMAIL@ADDRESS>", "Jeanne <j@example.org>");
  const std::string po = folder.Write("fr.po", translated);
  const std::string fr = folder.PathOf("fr.txt");
  const ToolResult imported = RunTalvane({"import", texts, po, "-o", fr});
  ASSERT_EQ(imported.status, 0) << Show(imported);
  EXPECT_EQ(Contents(fr), "[Menu]\n1=Ouvrir\n2=Save\n3=Close\n");
  EXPECT_EQ(imported.err, "talvane: " + po + ": 1 imported, 1 fuzzy left out, 1 untranslated, 0 stale, 0 unmatched\n");

  const std::string old_texts = folder.Write("texts-1.0.txt", Contents(texts));
  folder.Write("texts.txt", "[Menu]\n1=Open a file\n2=Save\n3=Close\n4=Quit\n");

  // From the resource file alone, a text that is the base's is a copy.
  const std::string from_resource = folder.PathOf("from_resource.po");
  const ToolResult exported = RunTalvane({"export", texts, fr, "--previous", old_texts, "-o", from_resource});
  ASSERT_EQ(exported.status, 0) << Show(exported);
  const std::string copy = Contents(from_resource);
  EXPECT_NE(copy.find("msgid \"Save\"\nmsgstr \"\"\n"), std::string::npos) << copy;
  EXPECT_NE(copy.find("msgid \"Close\"\nmsgstr \"\"\n"), std::string::npos) << copy;
  EXPECT_NE(copy.find("#, fuzzy\n#| msgid \"Open\"\nmsgctxt \"[Menu]1\"\nmsgid \"Open a file\"\nmsgstr \"Ouvrir\"\n"),
            std::string::npos)
      << copy;

  // The PO as the master of the state: written back in place.
  const ToolResult updated = RunTalvane({"export", texts, fr, "--update", po});
  ASSERT_EQ(updated.status, 0) << Show(updated);
  EXPECT_EQ(updated.out, "");
  const std::string merged = Contents(po);
  EXPECT_NE(merged.find("#, fuzzy\n#| msgid \"Open\"\nmsgctxt \"[Menu]1\"\nmsgid \"Open a file\"\nmsgstr \"Ouvrir\"\n"),
            std::string::npos)
      << merged;
  EXPECT_NE(merged.find("# ask the team\n#: " + texts +
                        ":3\n#, fuzzy\nmsgctxt \"[Menu]2\"\nmsgid \"Save\"\nmsgstr "
                        "\"Enregistrer\"\n"),
            std::string::npos)
      << merged;
  EXPECT_NE(merged.find("msgctxt \"[Menu]3\"\nmsgid \"Close\"\nmsgstr \"\"\n"), std::string::npos) << merged;
  EXPECT_NE(merged.find("msgctxt \"[Menu]4\"\nmsgid \"Quit\"\nmsgstr \"\"\n"), std::string::npos) << merged;
  EXPECT_EQ(merged.find("#~"), std::string::npos) << merged;
  EXPECT_NE(merged.find("\"Language: fr\\n\"\n"), std::string::npos) << "the translator's header is kept";
  EXPECT_NE(merged.find("\"Last-Translator: Jeanne <j@example.org>\\n\"\n"), std::string::npos) << merged;
  if (const std::string said = MsgfmtStatistics(po); !said.empty()) {
    EXPECT_EQ(said, "0 translated messages, 2 fuzzy translations, 2 untranslated messages.\n");
  }

  // Translated again, and imported: the state goes on.
  const std::string done =
      folder.Write("fr.po", Replaced(Replaced(merged, "#, fuzzy\n#| msgid \"Open\"\n", ""),
                                     "msgid \"Quit\"\nmsgstr \"\"", "msgid \"Quit\"\nmsgstr \"Quitter\""));
  ASSERT_EQ(RunTalvane({"import", texts, done, "-o", fr}).status, 0);
  EXPECT_EQ(Contents(fr), "[Menu]\n1=Ouvrir\n2=Save\n3=Close\n4=Quitter\n");
  ASSERT_EQ(RunTalvane({"export", texts, fr, "--update", po}).status, 0);
  if (const std::string said = MsgfmtStatistics(po); !said.empty()) {
    EXPECT_EQ(said, "2 translated messages, 1 fuzzy translation, 1 untranslated message.\n");
  }
}

// --update as msgmerge does it: a unit that the base no longer has is
// obsolete with its msgid; one whose text moved to another key is offered
// there as fuzzy; an obsolete unit that the base has again comes back.
TEST(TranslationState, UpdateKeepsWhatTheBaseDroppedAndOffersWhatMoved) {
  TempFolder folder;
  const std::string texts = folder.Write("texts.txt", "[Menu]\n1=Open\n[File]\n5=Save\n");
  const std::string po = folder.Write("fr.po",
                                      "msgctxt \"[Menu]2\"\nmsgid \"Save\"\nmsgstr \"Enregistrer\"\n\n"
                                      "msgctxt \"[Menu]3\"\nmsgid \"Gone\"\nmsgstr \"Parti\"\n\n"
                                      "#~ msgctxt \"[Menu]1\"\n#~ msgid \"Open\"\n#~ msgstr \"Ouvrir\"\n");
  const std::string out = folder.PathOf("new.po");
  const ToolResult updated = RunTalvane({"export", texts, "--update", po, "-o", out});
  ASSERT_EQ(updated.status, 0) << Show(updated);
  const std::string merged = Contents(out);
  EXPECT_NE(merged.find("msgctxt \"[Menu]1\"\nmsgid \"Open\"\nmsgstr \"Ouvrir\"\n"), std::string::npos) << merged;
  EXPECT_NE(merged.find("#, fuzzy\nmsgctxt \"[File]5\"\nmsgid \"Save\"\nmsgstr \"Enregistrer\"\n"), std::string::npos)
      << merged;
  EXPECT_NE(merged.find("#~ msgctxt \"[Menu]2\"\n#~ msgid \"Save\"\n#~ msgstr \"Enregistrer\"\n"), std::string::npos)
      << merged;
  EXPECT_NE(merged.find("#~ msgctxt \"[Menu]3\"\n#~ msgid \"Gone\"\n#~ msgstr \"Parti\"\n"), std::string::npos)
      << merged;
  EXPECT_EQ(merged.find("#~ msgctxt \"[Menu]1\""), std::string::npos) << merged;
  EXPECT_EQ(Contents(po).find("[File]5"), std::string::npos) << "the input PO was left as it was";
}

// --previous: an obsolete unit's msgid is the old base's text, not the
// translation, and a text that moved to another key brings its old
// translation along as a fuzzy suggestion.
TEST(TranslationState, PreviousGivesObsoleteUnitsTheirTextAndMovedTextsASuggestion) {
  TempFolder folder;
  const std::string old_texts = folder.Write("texts-1.0.txt", "[Menu]\n1=Open\n2=Save\n3=Print\n");
  const std::string texts = folder.Write("texts.txt", "[Menu]\n1=Open\n[File]\n2=Save\n");
  const std::string fr = folder.Write("fr.txt", "[Menu]\n1=Ouvrir\n2=Enregistrer\n3=Imprimer\n");
  const ToolResult exported = RunTalvane({"export", texts, fr, "--previous", old_texts});
  ASSERT_EQ(exported.status, 0) << Show(exported);
  EXPECT_NE(exported.out.find("#, fuzzy\nmsgctxt \"[File]2\"\nmsgid \"Save\"\nmsgstr \"Enregistrer\"\n"),
            std::string::npos)
      << exported.out;
  EXPECT_NE(exported.out.find("#~ msgctxt \"[Menu]3\"\n#~ msgid \"Print\"\n#~ msgstr \"Imprimer\"\n"),
            std::string::npos)
      << exported.out;
  EXPECT_NE(exported.out.find("#~ msgctxt \"[Menu]2\"\n#~ msgid \"Save\"\n#~ msgstr \"Enregistrer\"\n"),
            std::string::npos)
      << exported.out;
}

// A unit translated from a text the base no longer has is stale: named,
// and not imported without --fuzzy (PO's msgid, XLIFF's <source>).
TEST(TranslationState, AStaleUnitIsFuzzyAndNamed) {
  TempFolder folder;
  const std::string base = folder.Write("base.txt", "[Menu]\n1=Open\n2=Delete everything\n");
  const std::vector<std::pair<std::string, std::string>> files{
      {"fr.po",
       "msgctxt \"[Menu]1\"\nmsgid \"Open\"\nmsgstr \"Ouvrir\"\n\n"
       "msgctxt \"[Menu]2\"\nmsgid \"Save\"\nmsgstr \"Enregistrer\"\n"},
      {"fr.xlf",
       "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\"><file original=\"base.txt\" "
       "source-language=\"en\" datatype=\"plaintext\"><body>\n"
       "<trans-unit id=\"[Menu]1\"><source>Open</source><target>Ouvrir</target></trans-unit>\n"
       "<trans-unit id=\"[Menu]2\"><source>Sa<g id=\"1\">ve</g></source><target>Enregistrer</target></trans-unit>\n"
       "</body></file></xliff>\n"},
  };
  for (const auto& [name, content] : files) {
    SCOPED_TRACE(name);
    const std::string path = folder.Write(name, content);
    const std::string warning = path + ":" + (name == "fr.po" ? "5" : "3") +
                                ": warning: unit '[Menu]2' was translated from 'Save', but the base now says 'Delete "
                                "everything': stale, taken as fuzzy";
    const ToolResult plain = RunTalvane({"import", base, path});
    EXPECT_EQ(plain.status, 1) << Show(plain);
    EXPECT_EQ(plain.out, "[Menu]\n1=Ouvrir\n2=Delete everything\n");
    EXPECT_EQ(plain.err, warning + " (not imported)\ntalvane: " + path +
                             ": 1 imported, 1 fuzzy left out, 0 untranslated, 1 stale, 0 unmatched\n");
    const ToolResult fuzzy = RunTalvane({"import", base, path, "--fuzzy"});
    EXPECT_EQ(fuzzy.status, 1) << Show(fuzzy);
    EXPECT_EQ(fuzzy.out, "[Menu]\n1=Ouvrir\n2=Enregistrer\n");
    EXPECT_EQ(fuzzy.err.rfind(warning + " (imported, as --fuzzy asks)\n", 0), 0U) << fuzzy.err;
  }
}

// A file with no unit at all is what a failed conversion leaves: refused,
// nothing written.
TEST(TranslationState, AFileWithoutUnitsIsRefused) {
  const std::vector<std::pair<std::string, std::string>> files{
      {"empty.po", ""},
      {"header.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"},
      {"empty.xlf",
       "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\"><file original=\"b\" "
       "source-language=\"en\" datatype=\"plaintext\"><body/></file></xliff>\n"},
  };
  for (const auto& [name, content] : files) {
    SCOPED_TRACE(name);
    TempFolder folder;
    const std::string base = folder.Write("base.txt", "[Menu]\n1=Open\n");
    const std::string path = folder.Write(name, content);
    const std::string out = folder.Write("fr.txt", "old\n");
    const ToolResult result = RunTalvane({"import", base, path, "-o", out});
    EXPECT_EQ(result.status, 2) << Show(result);
    EXPECT_EQ(result.err, path + ":1: error: no unit to import: the file is empty, or holds only a header\n");
    EXPECT_EQ(Contents(out), "old\n");
  }
}

// A translation whose placeholders differ from the base's is imported with
// a warning at its line, by compare's rules, and the status says so.
TEST(TranslationState, PlaceholdersThatDifferAreWarnedOf) {
  TempFolder folder;
  const std::string base = folder.Write("base.txt", "[Menu]\n1=Save %s\n2=%d files\n");
  const std::string po = folder.Write("fr.po",
                                      "msgctxt \"[Menu]1\"\nmsgid \"Save %s\"\nmsgstr \"Enregistrer %d\"\n\n"
                                      "msgctxt \"[Menu]2\"\nmsgid \"%d files\"\nmsgstr \"%d fichiers\"\n");
  const ToolResult result = RunTalvane({"import", base, po});
  EXPECT_EQ(result.status, 1) << Show(result);
  EXPECT_EQ(result.out, "[Menu]\n1=Enregistrer %d\n2=%d fichiers\n");
  EXPECT_EQ(result.err.rfind(po + ":3: warning: the translation of [Menu]1: ", 0), 0U) << result.err;
  EXPECT_NE(result.err.find("%d"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("[Menu]2"), std::string::npos) << result.err;
}

// Every refusal of one run is told, as msgfmt lists all its errors; still
// nothing is written.
TEST(TranslationState, EveryRefusalIsToldInOneRun) {
  TempFolder folder;
  const std::string base = folder.Write("base.txt", "[Menu]\n1=Open\n2=Save\n3=Close\n");
  const std::string po = folder.Write("fr.po",
                                      "msgctxt \"[Menu]1\"\nmsgid \"Open\"\nmsgstr \"a\\nb\"\n\n"
                                      "msgctxt \"[Menu]2\"\nmsgid \"Save\"\nmsgstr \"fine\"\n\n"
                                      "msgctxt \"[Menu]3\"\nmsgid \"Close\"\nmsgstr \"c\\rd\"\n\n"
                                      "msgctxt \"[Menu]2\"\nmsgid \"Save\"\nmsgstr \"again\"\n");
  const ToolResult result = RunTalvane({"import", base, po});
  EXPECT_EQ(result.status, 2) << Show(result);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            po +
                ":3: error: the translation of [Menu]1 holds a line break (LF), which a resource text cannot hold: a "
                "text is one line\n" +
                po +
                ":11: error: the translation of [Menu]3 holds a carriage return (CR), which a resource text "
                "cannot hold: a text is one line\n" +
                po + ":13: error: a second unit for [Menu]2 (the first is on line 5)\n");
}

// A file for another language than the result is for (--language, or the
// output's name) is warned of; a region more or less is no other language.
TEST(TranslationState, AFileForAnotherLanguageIsWarnedOf) {
  TempFolder folder;
  const std::string base = folder.Write("base.txt", "[Menu]\n1=Open\n");
  const std::string po = folder.Write(
      "de.po", "msgid \"\"\nmsgstr \"Language: de\\n\"\n\nmsgctxt \"[Menu]1\"\nmsgid \"Open\"\nmsgstr \"Öffnen\"\n");
  const std::string xliff = folder.Write(
      "de.xlf",
      "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\"><file original=\"base.txt\" "
      "source-language=\"en\" target-language=\"de-AT\" datatype=\"plaintext\"><body>\n"
      "<trans-unit id=\"[Menu]1\"><source>Open</source><target>Öffnen</target></trans-unit></body></file></xliff>\n");
  struct Case {
    std::vector<std::string> args;
    std::string warning;  // "" for none
  };
  const std::vector<Case> cases{
      {{"import", base, po, "-o", folder.PathOf("fr.txt")},
       po + ":1: warning: the file is for language 'de', but the output '" + folder.PathOf("fr.txt") +
           "' names 'fr'\n"},
      {{"import", base, po, "--language", "fr"},
       po + ":1: warning: the file is for language 'de', but --language "
            "names 'fr'\n"},
      {{"import", base, po, "-o", folder.PathOf("app.de_AT.txt")}, ""},
      {{"import", base, xliff, "--language", "de_CH"},
       xliff + ":1: warning: the file is for language 'de-AT', but "
               "--language names 'de_CH'\n"},
      {{"import", base, xliff, "--language", "de"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[2] + " " + c.args[3] + " " + c.args[4]);
    const ToolResult result = RunTalvane(c.args);
    EXPECT_EQ(result.status, c.warning.empty() ? 0 : 1) << Show(result);
    EXPECT_EQ(result.err.substr(0, result.err.find("talvane: ")), c.warning);
  }
}

// What export warns of: a remark read as an entry and a section no lookup
// reaches in the base, each unit with a note for the translator, and a
// look-alike header in the translation that files its texts under the
// section above.
TEST(TranslationState, ExportWarnsOfWhatNoProgramGetsAsMeant) {
  TempFolder folder;
  const std::string base =
      folder.Write("base.txt", "[Menu]\n1=Open\n; 9=reserved for plugins\n[ Spaced ]\n1=Lost\n[Edit]\n2=Copy\n");
  const std::string de = folder.Write("de.txt", "[Menu]\n1=Öffnen\n\t[Edit]\n2=Kopieren\n");
  const ToolResult result = RunTalvane({"export", base, de});
  EXPECT_EQ(result.status, 1) << Show(result);
  EXPECT_EQ(result.err,
            de +
                ":3:1: warning: line '\\t[Edit]' is no header (white space before '['): the entries below it are "
                "filed under the section above, and exported as the translations of that section's entries "
                "(compare finds the same)\n" +
                base +
                ":3: warning: the remark '[Menu]0' has a '=' in it: it is an entry with id 0 to the library, "
                "exported as one; a translation of it is read as an entry too\n" +
                base +
                ":4: warning: the section name ' Spaced ' has spaces at its edge; lookups trim the name they "
                "are given, so no program reaches its entries: they are exported with a note\n");
  EXPECT_NE(result.out.find("#. talvane: this is a remark with '=' in it"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("#. talvane: the section name has spaces at its edge; lookups trim the name they are "
                            "given, so no program reaches this entry\n#: " +
                            base + ":5\nmsgctxt \"[ Spaced ]1\""),
            std::string::npos)
      << result.out;
}

}  // namespace
