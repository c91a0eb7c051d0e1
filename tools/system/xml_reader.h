// XmlReader: a real XML parser behind one small interface, for the XLIFF
// import. POSIX builds use expat (tools/system/posix/xml_reader_expat.cpp),
// Windows builds the system's XmlLite (tools/system/windows/). Both report
// names with their namespaces resolved, texts in UTF-8 with entities and
// character references replaced, and line numbers as the parser counts them
// (CR LF is one line end).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvane_cli {

struct XmlName {
  std::string space;  // the namespace URI, empty for none
  std::string local;
};

struct XmlAttribute {
  XmlName name;
  std::string value;
};

// What the parser found, in document order. Each call returns whether to
// go on; a handler that returns false stops the parse (and keeps its own
// reason).
class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual bool OnStart(const XmlName& name, const std::vector<XmlAttribute>& attributes, std::uint64_t line,
                       std::uint64_t column) = 0;
  virtual bool OnEnd(const XmlName& name) = 0;
  virtual bool OnText(std::string_view utf8) = 0;
};

struct XmlError {
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  std::string message;  // empty when the handler stopped the parse
};

// Parses `document` whole. Returns nothing when it was well formed and the
// handler never stopped it.
std::optional<XmlError> ReadXml(std::string_view document, XmlHandler& handler);

// Whether this build has an XML parser at all.
bool HaveXmlReader() noexcept;

}  // namespace talvane_cli
