// Differential fuzz target: the tool's XML reader (tools/translation/
// xml_reader.h) against expat, on the same bytes. Where both read the
// input, they must report the same elements (names with their namespaces),
// the same attributes in the same order, and the same character data
// between two tags; otherwise both must refuse it.
//
// Where the reader departs from expat on purpose, the input is let through
// when it is one of these cases, and only then:
//   - a document type declaration: expat reads it, the reader refuses it;
//   - a version in the XML declaration that is not "1." and digits, which
//     expat does not look at;
//   - a UTF-8 byte-order mark before a declared ISO-8859-1 or US-ASCII,
//     which expat reads in the declared encoding;
//   - elements nested deeper than kXmlMaxDepth;
//   - U+00AA, U+00B5 and U+00BA (ª, µ, º) in a name, in ISO-8859-1 or
//     UTF-16: expat's table of the first 256 characters has them for name
//     characters, which neither edition of XML does, nor expat itself in
//     UTF-8;
//   - a name character of XML 1.0's fifth edition outside ASCII that the
//     first edition's tables, which expat keeps, do not have.
//
//   build/fuzz/bin/talvane_fuzz_xml_reader -dict=fuzz/xml_reader.dict NEW_DIR fuzz/corpus/xml_reader
#include <expat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "translation/xml_reader.h"

namespace {

using talvane_fuzz::Fail;
using talvane_fuzz::Require;

constexpr char kSeparator = '\x01';  // no character of XML: never in a URI or a name

// The events of one reading, as one list of strings.
struct Events {
  std::vector<std::string> list;
  std::string text;
  std::size_t depth = 0;
  std::size_t deepest = 0;

  void Flush() {
    if (!text.empty()) Push('T', text);
    text.clear();
  }
  void Start(const std::string& element, const std::vector<std::string>& attributes) {
    Flush();
    std::string event = element;
    for (const std::string& attribute : attributes) event += "\x02" + attribute;
    Push('S', event);
    deepest = std::max(deepest, ++depth);
  }
  void End(const std::string& element) {
    Flush();
    Push('E', element);
    --depth;
  }
  // One event: its kind, then what it carries. (Built by appending: g++ 12
  // at -O2 warns falsely of an overlapping copy in "E" + std::string&&.)
  void Push(char kind, const std::string& what) {
    std::string event(1, kind);
    event += what;
    list.push_back(std::move(event));
  }
};

// "URI<sep>local", or "<sep>local" in no namespace, as expat writes a
// namespaced name once the separator is added where it has none.
std::string ExpatName(const XML_Char* name) {
  const std::string whole(name);
  return whole.find(kSeparator) == std::string::npos ? kSeparator + whole : whole;
}

std::string OurName(const talvane_cli::XmlName& name) {
  return std::string(name.space) + kSeparator + std::string(name.local);
}

struct ExpatRun {
  Events events;
  bool doctype = false;
  bool ok = false;
  XML_Error error = XML_ERROR_NONE;
  std::size_t error_offset = 0;
};

void XMLCALL ExpatStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto& run = *static_cast<ExpatRun*>(data);
  std::vector<std::string> list;
  for (const XML_Char** a = attributes; a[0] != nullptr; a += 2) list.push_back(ExpatName(a[0]) + "\x03" + a[1]);
  run.events.Start(ExpatName(name), list);
}

void XMLCALL ExpatEnd(void* data, const XML_Char* name) { static_cast<ExpatRun*>(data)->events.End(ExpatName(name)); }

void XMLCALL ExpatText(void* data, const XML_Char* text, int length) {
  static_cast<ExpatRun*>(data)->events.text.append(text, static_cast<std::size_t>(length));
}

void XMLCALL ExpatDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  static_cast<ExpatRun*>(data)->doctype = true;
}

ExpatRun RunExpat(std::string_view input) {
  ExpatRun run;
  const XML_Parser parser = XML_ParserCreateNS(nullptr, kSeparator);
  Require(parser != nullptr, "expat: no parser");
  XML_SetUserData(parser, &run);
  XML_SetElementHandler(parser, ExpatStart, ExpatEnd);
  XML_SetCharacterDataHandler(parser, ExpatText);
  XML_SetStartDoctypeDeclHandler(parser, ExpatDoctype);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  run.ok = XML_Parse(parser, input.data(), static_cast<int>(input.size()), XML_TRUE) == XML_STATUS_OK;
  if (run.ok) {
    run.events.Flush();
  } else {
    run.error = XML_GetErrorCode(parser);
    run.error_offset = static_cast<std::size_t>(XML_GetCurrentByteIndex(parser));
  }
  XML_ParserFree(parser);
  return run;
}

class OurRun final : public talvane_cli::XmlHandler {
 public:
  bool OnStart(const talvane_cli::XmlName& name, const std::vector<talvane_cli::XmlAttribute>& attributes,
               std::uint64_t line, std::uint64_t column) override {
    Require(line >= 1 && column >= 1, "reader: a start without its line and column");
    std::vector<std::string> list;
    for (const auto& a : attributes) list.push_back(OurName(a.name) + "\x03" + std::string(a.value));
    events.Start(OurName(name), list);
    return true;
  }
  bool OnEnd(const talvane_cli::XmlName& name) override {
    events.End(OurName(name));
    return true;
  }
  bool OnText(std::string_view utf8) override {
    Require(!utf8.empty(), "reader: empty character data");
    events.text.append(utf8);
    return true;
  }

  Events events;
};

bool IsUtf16(std::string_view input) {
  if (input.size() < 2) return false;
  const auto a = static_cast<unsigned char>(input[0]);
  const auto b = static_cast<unsigned char>(input[1]);
  return (a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF) || (a == 0) != (b == 0);
}

// The input as ASCII would read it: UTF-16 by its low bytes.
std::string AsAscii(std::string_view input) {
  if (!IsUtf16(input)) return std::string(input);
  std::string ascii;
  const bool big = input[0] == 0 || static_cast<unsigned char>(input[0]) == 0xFE;
  for (std::size_t i = big ? 1 : 0; i < input.size(); i += 2) ascii += input[i];
  return ascii;
}

// Whether the XML declaration names a version other than "1." and digits.
bool OddVersion(std::string_view input) {
  const std::string head = AsAscii(input);
  std::size_t at = head.find("version");
  if (at == std::string::npos) return false;
  at = head.find_first_of("\"'", at);
  if (at == std::string::npos) return false;
  const std::size_t close = head.find(head[at], at + 1);
  if (close == std::string::npos) return false;
  const std::string version = head.substr(at + 1, close - at - 1);
  if (version.size() < 3 || version.compare(0, 2, "1.") != 0) return true;
  return version.find_first_not_of("0123456789", 2) != std::string::npos;
}

bool IsFifthEditionNameChar(char32_t c) {
  if (c < 0x80) return false;
  return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x37D) ||
         (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x203F && c <= 0x2040) ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF) || c == 0xB7;
}

// The character at `offset` of the input, read as UTF-16, UTF-8 or else
// one byte of ISO-8859-1.
char32_t CharacterAt(std::string_view input, std::size_t offset) {
  if (offset >= input.size()) return 0;
  if (IsUtf16(input)) {
    if (offset + 1 >= input.size()) return 0;
    const bool big = input[0] == 0 || static_cast<unsigned char>(input[0]) == 0xFE;
    const auto unit = [&](std::size_t i) {
      const auto a = static_cast<unsigned char>(input[i]);
      const auto b = static_cast<unsigned char>(input[i + 1]);
      return big ? char32_t{a} << 8 | b : char32_t{b} << 8 | a;
    };
    const char32_t first = unit(offset);
    if (first >= 0xD800 && first < 0xDC00 && offset + 3 < input.size()) {
      return 0x10000 + ((first - 0xD800) << 10) + (unit(offset + 2) - 0xDC00);
    }
    return first;
  }
  const auto b0 = static_cast<unsigned char>(input[offset]);
  const std::size_t length = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 1;
  if (length == 1 || offset + length > input.size()) return b0;
  char32_t c = b0 & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(input[offset + i]);
    if ((b & 0xC0) != 0x80) return b0;
    c = c << 6 | (b & 0x3F);
  }
  return c;
}

bool StartsWithUtf8Mark(std::string_view input) { return input.substr(0, 3) == "\xEF\xBB\xBF"; }

bool HasExpatsOwnNameCharacters(std::string_view input) {
  const auto odd = [](char32_t c) { return c == 0xAA || c == 0xB5 || c == 0xBA; };
  if (IsUtf16(input)) {
    for (std::size_t i = 0; i + 1 < input.size(); i += 2) {
      if (odd(CharacterAt(input, i))) return true;
    }
    return false;
  }
  std::string ascii = AsAscii(input);
  for (char& c : ascii) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return ascii.find("ISO-8859-1") != std::string::npos && input.find_first_of("\xAA\xB5\xBA") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const ExpatRun expat = RunExpat(input);
  OurRun ours;
  const auto error = talvane_cli::ReadXml(input, ours);
  if (error) {
    Require(!error->message.empty(), "reader: a refusal without words");
    Require(error->line >= 1 && error->column >= 1, "reader: a refusal without its line and column");
  }
  if (expat.doctype) {
    Require(error.has_value(), "reader: read a document type declaration");
    return 0;
  }
  if (expat.ok && !error) {
    ours.events.Flush();
    Require(ours.events.list == expat.events.list, "the reader and expat read different events");
    return 0;
  }
  if (!expat.ok && error) return 0;  // both refuse, each in its own words
  if (expat.ok) {
    const std::string& message = error->message;
    if (message == "XML declaration not well-formed" && OddVersion(input)) return 0;
    if (message == "encoding specified in XML declaration is incorrect" && StartsWithUtf8Mark(input)) return 0;
    if (error->refused && expat.events.deepest > talvane_cli::kXmlMaxDepth) return 0;
    if (message == "not well-formed (invalid token)" && HasExpatsOwnNameCharacters(input)) return 0;
    std::fprintf(stderr, "reader: %s (line %llu, column %llu)\n", message.c_str(),
                 static_cast<unsigned long long>(error->line), static_cast<unsigned long long>(error->column));
    Fail("the reader refused what expat read");
  }
  if (expat.error == XML_ERROR_INVALID_TOKEN && IsFifthEditionNameChar(CharacterAt(input, expat.error_offset))) {
    return 0;
  }
  std::fprintf(stderr, "expat: %s at byte %zu\n", XML_ErrorString(expat.error), expat.error_offset);
  Fail("the reader read what expat refused");
}
