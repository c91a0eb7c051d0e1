// XmlReader: the XML 1.0 reader of the XLIFF import, the tool's own, so
// that every build reads a file the same way or refuses it with the same
// words. It reads from memory and is a loop over the bytes, never a
// recursion, in time linear in the document (namespace scopes and the
// check for repeated attributes are ordered maps and sorts, never rescans).
//
// Read: the XML declaration (version 1.x; encoding UTF-8, UTF-16 LE or BE,
// ISO-8859-1 or US-ASCII, any other refused as unknown), UTF-16 found by
// its byte-order mark or by the zero byte beside the first character,
// elements, attributes, character data, CDATA sections, comments and
// processing instructions (both skipped), the five predefined entities and
// character references, with lines ended and attribute values normalised
// as XML 1.0 says; namespaces (xmlns and xmlns:p, in scope until their
// element ends; an undeclared prefix refused). Refused, each with its
// line and column: anything not well formed, a byte sequence that is not a
// character of XML 1.0 in the document's encoding, a reference to one, and
// any document type declaration: XLIFF has none, and a reader that took
// one would have to choose what to do with entities that it declares
// elsewhere. Elements nested deeper than kXmlMaxDepth are refused too.
//
// The words of a refusal are expat's where expat has words for it ("mismatched
// tag", "undefined entity", ...), which is what the tool said before it
// had a reader of its own; the fuzz target fuzz/fuzz_xml_reader.cpp holds the
// two to the same reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvane_cli {

// Names and values are the reader's, valid until the call that hands them
// over returns: a namespace is written once however many names are in it.
struct XmlName {
  std::string_view space;  // the namespace URI, empty for none
  std::string_view local;
};

struct XmlAttribute {
  XmlName name;
  std::string_view value;
};

// What the reader found, in document order: each element's start (with its
// attributes, the namespace declarations left out, and the line and column
// of its "<"), its end, and the character data between two tags, in UTF-8,
// in one call. Each call returns whether to go on; a handler that returns
// false stops the reading (and keeps its own reason).
class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual bool OnStart(const XmlName& name, const std::vector<XmlAttribute>& attributes, std::uint64_t line,
                       std::uint64_t column) = 0;
  virtual bool OnEnd(const XmlName& name) = 0;
  virtual bool OnText(std::string_view utf8) = 0;
};

struct XmlError {
  std::uint64_t line = 0;    // from 1; CR LF, CR and LF each end a line
  std::uint64_t column = 0;  // from 1, in characters
  std::string message;       // empty when the handler stopped the reading
  // The document may well be well-formed XML, but holds what this reader
  // does not take: an encoding it does not know, a document type
  // declaration, too deep a nesting.
  bool refused = false;
};

inline constexpr std::size_t kXmlMaxDepth = 1024;

// Reads `document` whole. Returns nothing when it was well formed and the
// handler never stopped it.
std::optional<XmlError> ReadXml(std::string_view document, XmlHandler& handler);

}  // namespace talvane_cli
