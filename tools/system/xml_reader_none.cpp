// ReadXml in a build without an XML parser (expat was not found): the
// XLIFF import says so rather than read XML by guesswork.
#include "system/xml_reader.h"

namespace talvane_cli {

bool HaveXmlReader() noexcept { return false; }

std::optional<XmlError> ReadXml(std::string_view, XmlHandler&) {
  return XmlError{0, 0, "this build of talvane has no XML parser (it was built without expat)"};
}

}  // namespace talvane_cli
