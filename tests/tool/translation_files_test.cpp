// The PO and XLIFF readers of talvane import, and the names that tie a
// unit to its entry. The XLIFF cases run natively and under Wine: both
// builds must read the same documents the same way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/translation_common.h"
#include "translation/po_file.h"
#include "translation/translation_unit.h"
#include "translation/xliff_file.h"

namespace talvane_cli {
namespace {

// A context is written "[section]id", the key that ties a unit to its resource entry. ContextOf
// and ParseContext must stay exact inverses, or an exported unit would not find its entry again on
// import.
TEST(EntryNames, ContextRoundTripsAndRejectsWhatNoEntryIsNamed) {
  struct Case {
    std::string section;
    std::uint32_t id;
  };
  // The awkward sections hold the syntax's own characters: "[a]b]5" must split at its last ']',
  // and an empty section is still a name. 4294967295 is the largest id that 32 bits hold.
  for (const Case& c : {Case{"Menu", 1}, Case{"a]b", 5}, Case{"", 0}, Case{"[x]", 4294967295u}, Case{"a=b", 12}}) {
    const auto name = ParseContext(ContextOf(c.section, c.id));
    ASSERT_TRUE(name) << ContextOf(c.section, c.id);
    EXPECT_EQ(name->section, c.section);
    EXPECT_EQ(name->id, c.id);
  }
  // Spellings that ContextOf would not write are refused, not repaired: "007" would be a second
  // name for id 7, and 4294967296 is one past the largest id and must not wrap to 0.
  for (const char* context : {"Menu1", "[Menu]", "[Menu]007", "[Menu]4294967296", "[Menu]1 ", "[Menu]-1", ""}) {
    EXPECT_FALSE(ParseContext(context)) << context;
  }
}

TEST(EntryNames, LanguageFromFileName) {
  // The language is the last dotted part before the extension, or the whole stem. '-' becomes '_',
  // and a backslash separates folders on each platform. "app" and "de_de" show that a stem of the
  // wrong shape gives "" instead of a guess.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"fr.txt", "fr"},        {"app.de.txt", "de"}, {"dir/pt_BR.txt", "pt_BR"}, {"sr-Latn.txt", "sr_Latn"},
      {"C:\\x\\it.ini", "it"}, {"base.txt", ""},     {"texts.txt", ""},          {"app.txt", ""},
      {"de_de.txt", ""},       {"fr", "fr"},
  };
  for (const auto& [path, language] : cases) EXPECT_EQ(LanguageOfFileName(path), language) << path;
}

// Uses EXPECT because gtest's ASSERT macros return without a value and so do not compile in a
// function that returns one. After a failure the caller still gets whatever entries were read.
std::vector<PoEntry> ReadPoOk(const std::string& text) {
  std::vector<PoEntry> entries;
  const auto error = ReadPo(text, &entries);
  EXPECT_FALSE(error) << error->line << ": " << error->message;
  return entries;
}

TEST(PoReader, FlagsBelongToTheirOwnEntry) {
  const auto entries = ReadPoOk(
      "#, fuzzy\n#~ msgctxt \"[M]9\"\n#~ msgid \"old\"\n#~ msgstr \"alt\"\n\n"
      "msgctxt \"[M]1\"\nmsgid \"a\"\nmsgstr \"b\"\n\n"
      "#, c-format, fuzzy\n#| msgid \"x\"\nmsgctxt \"[M]2\"\nmsgid \"c\"\nmsgstr \"d\"\n"
      "msgctxt \"[M]3\"\nmsgid \"e\"\nmsgstr \"f\"");  // no blank line between, no final line end
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_TRUE(entries[0].obsolete);
  EXPECT_TRUE(entries[0].fuzzy);
  EXPECT_FALSE(entries[1].obsolete);
  EXPECT_FALSE(entries[1].fuzzy);
  EXPECT_TRUE(entries[2].fuzzy);
  EXPECT_EQ(*entries[2].context, "[M]2");
  // With no blank line between them, the msgctxt that follows a complete msgstr is what starts the
  // new entry and clears the flags of [M]2.
  EXPECT_FALSE(entries[3].fuzzy);
  EXPECT_EQ(entries[3].msgstr, "f");
  EXPECT_EQ(entries[3].msgstr_line, 17u);
}

TEST(PoReader, LinesCountAsTheLineWalkCountsThem) {
  // BOM, then CR, CR LF and LF line ends; a string continued over lines.
  const auto entries = ReadPoOk("\xEF\xBB\xBF# c\rmsgctxt \"[M]1\"\r\nmsgid \"a\"\nmsgstr \"\"\r\"b\"\r\n\"c\"\n");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].line, 2u);
  EXPECT_EQ(entries[0].msgstr_line, 4u);
  EXPECT_EQ(entries[0].msgstr, "bc");
}

TEST(PoReader, ConvertsTheCharsetTheHeaderNames) {
  const auto entries = ReadPoOk(
      "msgid \"\"\nmsgstr \"Language: fr\\n\"\n\"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\n"
      "msgctxt \"[M]1\"\nmsgid \"Caf\xE9\"\nmsgstr \"Caf\\351 \xE9\"\n");
  // The entry with the empty msgid is the header: it sets the charset but is not handed out as a
  // unit.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].msgid, "Caf\xC3\xA9");
  // Octal 351 is 0xE9, the same byte as the raw one after it. Both come out as C3 A9, so escapes
  // have to be resolved before the charset is converted.
  EXPECT_EQ(entries[0].msgstr, "Caf\xC3\xA9 \xC3\xA9");
}

TEST(PoReader, RefusesMalformedFilesAtTheirLine) {
  struct Case {
    const char* text;
    std::uint64_t line;
  };
  const Case cases[] = {
      {"msgctxt \"[M]1\"\nmsgid \"a\"\n\nmsgctxt \"[M]2\"\n", 1},                    // msgid without msgstr
      {"msgid \"a\"\nmsgstr \"b\"\n\"c\" \"d\"\n\n\"e\"\n", 5},                      // a string continuing nothing
      {"msgid \"a\"\nmsgstr \"b\\\"\n", 2},                                          // not closed
      {"msgid \"a\"\nmsgstr \"b\" x\n", 2},                                          // text after the string
      {"msgid \"a\"\nmsgstr \"\\q\"\n", 2},                                          // no such escape
      {"msgid \"a\"\nmsgstr \"\\x\"\n", 2},                                          // \x without digits
      {"\n\nmsgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"b\"\n", 4},                // plural forms
      {"msgid \"a\"\nmsgstr \"b\"\nmsgstr \"c\"\n", 3},                              // a second msgstr
      {"msgid \"a\"\nmsgstr \"\xFF\"\n", 2},                                         // not UTF-8
      {"msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=NO-SUCH\\n\"\n", 1},  // an unknown charset
      {"msgid \"a\"\nmsgstr \"b\"\nfoo \"c\"\n", 3},                                 // no such keyword
  };
  for (const Case& c : cases) {
    std::vector<PoEntry> entries;
    const auto error = ReadPo(c.text, &entries);
    // Has to be an ASSERT, since the next line dereferences the error.
    ASSERT_TRUE(error) << c.text;
    EXPECT_EQ(error->line, c.line) << c.text << ": " << error->message;
  }
}

constexpr const char* kXliffStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<x:xliff xmlns:x=\"urn:oasis:names:tc:xliff:document:1.2\" version=\"1.2\">\n"
    "<x:file original=\"b.txt\" source-language=\"en\" datatype=\"plaintext\"><x:body>\n";
constexpr const char* kXliffEnd = "</x:body></x:file></x:xliff>\n";

TEST(XliffReader, TakesTheTextOfTheTargetAsCatToolsWriteIt) {
  const std::string document =
      std::string(kXliffStart) +
      "<x:group><x:trans-unit id=\"u1\" resname=\"[M]1\">\n"
      "<x:source>Open</x:source><x:seg-source><x:mrk mtype=\"seg\" mid=\"1\">Open</x:mrk></x:seg-source>\n"
      "<x:target state=\"signed-off\"><x:mrk mtype=\"seg\" mid=\"1\">Ou<x:g id=\"1\">v</x:g>rir</x:mrk> "
      "&amp;&lt;&#233;&#x20AC;<![CDATA[<b>]]></x:target>\n"
      "<x:alt-trans><x:target>not this</x:target></x:alt-trans></x:trans-unit></x:group>\n"
      "<x:trans-unit id=\"[M]2\"><x:source>a</x:source><x:target state=\"needs-review-l10n\">\tb </x:target>"
      "</x:trans-unit>\n"
      "<x:trans-unit id=\"[M]3\" translate=\"no\"><x:source>a</x:source></x:trans-unit>\n" +
      kXliffEnd;
  std::vector<XliffUnit> units;
  const auto error = ReadXliff(document, &units);
  ASSERT_FALSE(error) << error->line << ": " << error->message;
  ASSERT_EQ(units.size(), 3u);
  // resname wins over id: this unit's id is "u1", while the next unit has no resname and is named
  // by its id.
  EXPECT_EQ(units[0].context, "[M]1");
  // The mrk and g wrappers vanish but their text stays, references are decoded (233 is é, 20AC is
  // €) and CDATA is taken literally. The target inside alt-trans neither replaces this text nor
  // counts as a second target.
  EXPECT_EQ(*units[0].target, "Ouvrir &<\xC3\xA9\xE2\x82\xAC<b>");
  EXPECT_EQ(units[0].state, "signed-off");
  EXPECT_EQ(units[0].line, 4u);
  EXPECT_EQ(units[0].target_line, 6u);
  EXPECT_EQ(units[1].context, "[M]2");
  // White space at the edges is part of the translation and must not be trimmed.
  EXPECT_EQ(*units[1].target, "\tb ");
  EXPECT_EQ(units[1].state, "needs-review-l10n");
  // translate="no" is what marks a unit obsolete in XLIFF. Its missing target stays unset, so
  // target must be tested before it is dereferenced.
  EXPECT_TRUE(units[2].obsolete);
  EXPECT_FALSE(units[2].target);
}

TEST(XliffReader, RefusesWhatItCannotTurnIntoText) {
  struct Case {
    std::string body;
    std::uint64_t line;
  };
  // Unlike g, the elements x and bx stand for inline codes without text of their own; dropping
  // them would silently lose something from the translation. A second target and a mismatched end
  // tag are refused too, each at its own line.
  const Case cases[] = {
      {"<x:trans-unit id=\"[M]1\"><x:source>a</x:source>\n<x:target>a<x:x id=\"1\"/>b</x:target></x:trans-unit>\n", 5},
      {"<x:trans-unit id=\"[M]1\"><x:source>a</x:source>\n<x:target>a<x:bx id=\"1\"/></x:target></x:trans-unit>\n", 5},
      {"<x:trans-unit "
       "id=\"[M]1\"><x:source>a</x:source>\n\n<x:target>a</x:target><x:target>b</x:target></x:trans-unit>\n",
       6},
      {"<x:trans-unit id=\"[M]1\"><x:source>a</x:source>\n<x:target>a</x:source></x:trans-unit>\n", 5},
  };
  for (const Case& c : cases) {
    std::vector<XliffUnit> units;
    const auto error = ReadXliff(std::string(kXliffStart) + c.body + kXliffEnd, &units);
    ASSERT_TRUE(error) << c.body;
    EXPECT_EQ(error->line, c.line) << c.body << ": " << error->message;
  }
  std::vector<XliffUnit> units;
  // Another XLIFF version and another root element are errors, not documents with zero units.
  EXPECT_TRUE(ReadXliff(
      "<?xml version=\"1.0\"?>\n<xliff xmlns=\"urn:oasis:names:tc:xliff:document:2.0\" version=\"2.0\"/>", &units));
  EXPECT_TRUE(ReadXliff("<html/>", &units));
}

// One document in every encoding and with every line end the reader takes:
// the same units, at the same lines.
TEST(XliffReader, ReadsEveryEncodingAndLineEndAlike) {
  const std::string body =
      "<?xml version=\"1.0\" encoding=\"ENCODING\"?>\n"
      "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
      "<file original=\"b.txt\" source-language=\"en\" datatype=\"plaintext\"><body>\n"
      "<trans-unit id=\"[M]1\"><source>a</source>\n"
      "<target>caf\xC3\xA9\n<![CDATA[x\ny]]></target></trans-unit>\n"
      "<trans-unit resname=\"[M]\xC3\xA9\"><source>a</source><target>\xC3\xBF</target></trans-unit>\n"
      "</body></file></xliff>\n";
  const auto with = [&](std::string_view encoding, std::string_view line_end) {
    std::string document;
    for (const char c : body) {
      if (c == '\n') {
        document += line_end;
      } else {
        document += c;
      }
    }
    // Done before any transcoding, while the placeholder is still plain bytes; 8 is its length.
    document.replace(document.find("ENCODING"), 8, encoding);
    return document;
  };
  const auto utf16 = [](const std::string& utf8, bool big_endian) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
      char32_t c = static_cast<unsigned char>(utf8[i]);
      if (c >= 0xC0) {  // two bytes are all this document has
        // Joins the two bytes and steps over the second: C3 A9 gives (3 << 6) | 29 hex = E9. Such
        // values stay below 0x800, so no surrogate pairs are needed. Longer sequences in the body
        // would come out wrong.
        c = ((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
      }
      const char high = static_cast<char>(c >> 8);
      const char low = static_cast<char>(c & 0xFF);
      out += big_endian ? high : low;
      out += big_endian ? low : high;
    }
    return out;
  };
  // Works while the body keeps to characters up to U+00FF; ÿ, its highest, becomes the single byte
  // FF.
  const auto latin1 = [](const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
      const auto c = static_cast<unsigned char>(utf8[i]);
      out += c >= 0xC0 ? static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F))
                       : static_cast<char>(c);
    }
    return out;
  };
  // Without a BOM the byte order has to come from the content: the opening '<' arrives as 00 3C in
  // big endian and 3C 00 in little endian.
  const std::vector<std::pair<std::string, std::string>> documents = {
      {"UTF-8, LF", with("UTF-8", "\n")},
      {"UTF-8, CR LF, BOM", "\xEF\xBB\xBF" + with("utf-8", "\r\n")},
      {"UTF-8, CR", with("UTF-8", "\r")},
      {"UTF-16LE, BOM", "\xFF\xFE" + utf16(with("UTF-16", "\r\n"), false)},
      {"UTF-16BE, no BOM", utf16(with("UTF-16", "\n"), true)},
      {"UTF-16LE, no BOM", utf16(with("UTF-16LE", "\n"), false)},
      {"ISO-8859-1", latin1(with("ISO-8859-1", "\r\n"))},
  };
  for (const auto& [what, document] : documents) {
    std::vector<XliffUnit> units;
    const auto error = ReadXliff(document, &units);
    ASSERT_FALSE(error) << what << ": " << error->line << ": " << error->message;
    ASSERT_EQ(units.size(), 2u) << what;
    EXPECT_EQ(units[0].context, "[M]1") << what;
    // CR and CR LF reach the text as LF, inside CDATA too.
    EXPECT_EQ(*units[0].target, "caf\xC3\xA9\nx\ny") << what;
    EXPECT_EQ(units[0].line, 4u) << what;
    EXPECT_EQ(units[0].target_line, 5u) << what;
    EXPECT_EQ(units[1].context, "[M]\xC3\xA9") << what;
    EXPECT_EQ(*units[1].target, "\xC3\xBF") << what;
    EXPECT_EQ(units[1].line, 8u) << what;
  }
}

// Nesting as deep as the input is long is refused at the first element too
// deep, with its line, and in time and memory that grow with the input
// alone (the reader is a loop, not a recursion).
TEST(XliffReader, RefusesNestingPastTheLimitAtItsLine) {
  std::string document = std::string(kXliffStart) + "<x:trans-unit id=\"[M]1\"><x:source>a</x:source>\n<x:target>";
  // The elements are never closed, so a reader without the limit would fail at the end of input
  // instead; the message checked below tells the two refusals apart.
  for (int i = 0; i < 100000; ++i) document += "<x:g>";
  std::vector<XliffUnit> units;
  const auto error = ReadXliff(document, &units);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->line, 5u);
  EXPECT_EQ(error->message, "elements are nested more than 1024 deep");
}

}  // namespace
}  // namespace talvane_cli
