// Fuzz target: export and import as one round trip, on any resource file
// in any of a few encodings.
//
// What must hold for a file F that the export takes (every byte it reads a
// character of the encoding):
//   - import F (export F), the template, is F byte for byte;
//   - so is import F (export F F), every unit's text its own (and so
//     exported untranslated, the copy an import leaves), by the PO route and by the XLIFF route (where XML can carry
//     F's texts), whenever each text's bytes are the ones its characters encode to (a stateful or many-to-one encoding
//     may spell a text two ways);
//   - an export whose translations a translator replaced with other texts
//     imports as F with exactly those texts, and an emptied one keeping
//     F's text (a placeholder that differs is a warning, exit 1).
// The texts come from the input's second part, a line for each unit.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tool_fuzz_support.h"

namespace {

using talvane_cli::ResourceEncoding;
using talvane_fuzz::Require;

// Characters that a translator may type, of every width.
constexpr std::string_view kAlphabet[] = {"a",
                                          "Z",
                                          " ",
                                          "\t",
                                          "=",
                                          "[",
                                          "]",
                                          "%",
                                          "\"",
                                          "\\",
                                          "&",
                                          "<",
                                          ">",
                                          ";",
                                          "#",
                                          "~",
                                          "\xC3\xA9",
                                          "\xE2\x82\xAC",
                                          "\xD0\xB6",
                                          "\xE9\x96\x8B",
                                          "\xF0\x9F\x98\x80",
                                          "'",
                                          "1"};

// A text for a unit, from one line of the input: each byte picks a
// character, which is kept where the encoding holds it. A text whose last
// character but spaces is "]" would turn some lines into headers, which
// the import refuses: it gets one more character.
std::string TextFrom(std::string_view seed, const ResourceEncoding& encoding) {
  std::string text;
  for (const char c : seed) {
    const std::string_view character = kAlphabet[static_cast<unsigned char>(c) % std::size(kAlphabet)];
    std::string ignored;
    if (!encoding.Encode(character, &ignored)) text.append(character);
  }
  const std::size_t last = text.find_last_not_of(' ');
  if (last != std::string::npos && text[last] == ']') text += 'a';
  return text;
}

std::string PoEscaped(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '\\' || c == '"') escaped += '\\';
    escaped += c == '\t' ? std::string("\\t") : std::string(1, c);
  }
  return escaped;
}

std::string XmlEscaped(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '&') {
      escaped += "&amp;";
    } else if (c == '<') {
      escaped += "&lt;";
    } else if (c == '>') {
      escaped += "&gt;";  // "]]>" may not stand in text
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// The translations of an export replaced, in unit order: the text after
// each `open` up to the next `close`, the first `skip` of them left alone.
std::string Replaced(std::string_view file, std::string_view open, std::string_view close, std::size_t skip,
                     const std::vector<std::string>& texts) {
  std::string result;
  std::size_t at = 0;
  std::size_t count = 0;
  std::size_t next = 0;
  for (std::size_t found; (found = file.find(open, at)) != std::string_view::npos;) {
    const std::size_t begin = found + open.size();
    const std::size_t end = file.find(close, begin);
    Require(end != std::string_view::npos, "an export with a translation that does not end");
    result.append(file.substr(at, begin - at));
    if (count++ < skip) {
      result.append(file.substr(begin, end - begin));
    } else {
      Require(next < texts.size(), "an export with more units than the base has entries");
      result.append(texts[next++]);
    }
    at = end;
  }
  Require(next == texts.size(), "an export with fewer units than the base has entries");
  result.append(file.substr(at));
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const talvane_fuzz::Pieces pieces = talvane_fuzz::CutInput(talvane_fuzz::InputOf(data, size), 2);
  const std::string_view file = pieces.files[0];
  const ResourceEncoding& encoding = talvane_fuzz::EncodingFrom(pieces.options);
  talvane_fuzz::MemoryFiles files;
  files.Put("base.txt", file);
  const std::vector<std::string> in_encoding{"--encoding", encoding.name()};
  const auto tool = [&](std::vector<std::string> args) {
    args.insert(args.end(), in_encoding.begin(), in_encoding.end());
    return talvane_fuzz::RunTool(files, args);
  };
  const auto import = [&](const std::string& name, const std::string& bytes) {
    files.Put(name, bytes);
    return tool({"import", "base.txt", name});
  };

  // A warning (a remark, a section no lookup reaches) is exit 1.
  const talvane_fuzz::ToolRun pot = tool({"export", "base.txt"});
  if (pot.status == 2) return 0;  // a file the encoding does not hold
  const talvane_fuzz::ToolRun from_pot = import("fr.pot", pot.out);
  Require(from_pot.status == 0 && from_pot.out == file, "import F (export F) is not F");

  const auto base = std::make_unique<talvane_cli::ResourceFile>();
  talvane_fuzz::LoadResource(file, base.get());
  bool canonical = true;
  for (const talvane_cli::ResourceEntry& entry : base->entries) {
    std::string utf8;
    std::string again;
    canonical = canonical && !encoding.Decode(base->TextOf(entry), &utf8) && !encoding.Encode(utf8, &again) &&
                again == base->TextOf(entry);
  }
  const talvane_fuzz::ToolRun po = tool({"export", "base.txt", "base.txt"});
  Require(po.status != 2, "export F F failed where export F did not");
  if (canonical) {
    const talvane_fuzz::ToolRun from_po = import("fr.po", po.out);
    Require(from_po.status == 0 && from_po.out == file, "import F (export F F) is not F");
  }
  const talvane_fuzz::ToolRun xliff = tool({"export", "base.txt", "base.txt", "--format", "xliff"});
  if (canonical && xliff.status != 2) {
    const talvane_fuzz::ToolRun from_xliff = import("fr.xlf", xliff.out);
    Require(from_xliff.status == 0 && from_xliff.out == file, "import F (export F F --format xliff) is not F");
  }

  // Other texts, and F as they should make it.
  std::vector<std::string> texts;
  std::string expected;
  // XLIFF's empty final target is an empty translation, where PO's empty
  // msgstr is none.
  std::string expected_xliff;
  std::size_t copied = 0;
  std::string_view seeds = pieces.files[1];
  for (const talvane_cli::ResourceEntry& entry : base->entries) {
    const std::size_t line_end = seeds.find('\n');
    texts.push_back(TextFrom(seeds.substr(0, line_end), encoding));
    seeds = line_end == std::string_view::npos ? std::string_view() : seeds.substr(line_end + 1);
    const talvane_cli::EntryLine& line = base->LineOf(entry);
    expected_xliff.append(file.substr(copied, line.text_begin - copied));
    if (texts.back().empty()) {  // untranslated in PO: F's text stays
      expected.append(file.substr(copied, line.end - copied));
    } else {
      expected.append(file.substr(copied, line.text_begin - copied));
      Require(!encoding.Encode(texts.back(), &expected), "a text the encoding was found to hold");
      Require(!encoding.Encode(texts.back(), &expected_xliff), "a text the encoding was found to hold");
    }
    copied = line.end;
  }
  expected.append(file.substr(copied));
  expected_xliff.append(file.substr(copied));

  std::vector<std::string> po_texts;
  for (const std::string& text : texts) po_texts.push_back(PoEscaped(text));
  const talvane_fuzz::ToolRun from_po = import("fr.po", Replaced(pot.out, "\nmsgstr \"", "\"\n", 1, po_texts));
  // Other texts may have other placeholders: a warning (exit 1), still imported.
  Require(from_po.status != 2 && from_po.out == expected, "a PO with other texts did not import as those texts");
  // An XLIFF with a target for every unit: exported beside F with an "x"
  // before each live entry's text, as F F gives none (a translation that
  // is the base's text is untranslated).
  std::string marked;
  copied = 0;
  for (const talvane_cli::EntryLine& line : base->lines) {
    if (!line.live) continue;
    marked.append(file.substr(copied, line.text_begin - copied)).append("x");
    copied = line.text_begin;
  }
  marked.append(file.substr(copied));
  files.Put("marked.txt", marked);
  const talvane_fuzz::ToolRun marked_xliff = tool({"export", "base.txt", "marked.txt", "--format", "xliff"});
  Require((marked_xliff.status == 2) == (xliff.status == 2), "an export with other texts failed where F F did not");
  if (marked_xliff.status != 2) {
    std::vector<std::string> xml_texts;
    for (const std::string& text : texts) xml_texts.push_back(XmlEscaped(text));
    const std::string translated =
        Replaced(marked_xliff.out, "<target state=\"translated\">", "</target>", 0, xml_texts);
    const talvane_fuzz::ToolRun from_xliff = import("fr.xlf", translated);
    Require(from_xliff.status != 2 && from_xliff.out == expected_xliff,
            "an XLIFF with other texts did not import as those texts");
  }
  return 0;
}
