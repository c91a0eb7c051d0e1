// ReadXml with XmlLite, the XML reader that comes with Windows, fed from
// memory. XmlLite gives names with their namespaces resolved and texts in
// UTF-16, made UTF-8 here. DTDs are refused, so no entity can expand.
#include <initguid.h>  // IID_IXmlReader is defined in this file
#include <objidl.h>
#include <shlwapi.h>
#include <windows.h>
#include <xmllite.h>

#include <climits>

#include "system/xml_reader.h"

namespace talvane_cli {
namespace {

std::string Utf8Of(const WCHAR* text, UINT length) {
  if (length == 0) return std::string();
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), utf8.data(), size, nullptr, nullptr);
  return utf8;
}

// Releases a COM object at the end of its scope.
template <class T>
class Released {
 public:
  Released() = default;
  Released(const Released&) = delete;
  Released& operator=(const Released&) = delete;
  ~Released() {
    if (object_ != nullptr) object_->Release();
  }
  T** out() noexcept { return &object_; }
  T* operator->() const noexcept { return object_; }
  T* get() const noexcept { return object_; }

 private:
  T* object_ = nullptr;
};

XmlName NameAt(IXmlReader* reader) {
  const WCHAR* text = nullptr;
  UINT length = 0;
  XmlName name;
  if (SUCCEEDED(reader->GetNamespaceUri(&text, &length))) name.space = Utf8Of(text, length);
  if (SUCCEEDED(reader->GetLocalName(&text, &length))) name.local = Utf8Of(text, length);
  return name;
}

// XmlLite's errors have no message text of the system's: the common ones
// are named here as expat names them, so that both builds say the same.
std::string Describe(HRESULT result) {
  switch (static_cast<unsigned long>(result)) {
    case MX_E_INPUTEND: return "no element found, or an unclosed token";
    case MX_E_ENCODING:
    case MX_E_ENCODINGSWITCH:
    case MX_E_ENCODINGSIGNATURE:
    case WC_E_ENCNAME: return "unknown encoding";
    case WC_E_ELEMENTMATCH: return "mismatched tag";
    case WC_E_UNDECLAREDENTITY: return "undefined entity";
    case WC_E_UNIQUEATTRIBUTE: return "duplicate attribute";
    case WC_E_XMLCHARACTER: return "not well-formed (invalid token)";
    case WC_E_DTDPROHIBITED: return "a document type declaration, which is not read";
    case NC_E_UNDECLAREDPREFIX: return "unbound prefix";
    case WC_E_MOREDATA: return "junk after document element";
    default: break;
  }
  char text[64];
  wsprintfA(text, "not well-formed (XmlLite error 0x%08lX)", static_cast<unsigned long>(result));
  return text;
}

}  // namespace

bool HaveXmlReader() noexcept { return true; }

std::optional<XmlError> ReadXml(std::string_view document, XmlHandler& handler) {
  if (document.size() > UINT_MAX) return XmlError{0, 0, "the document is too large"};
  Released<IStream> stream;
  *stream.out() = SHCreateMemStream(reinterpret_cast<const BYTE*>(document.data()), static_cast<UINT>(document.size()));
  if (stream.get() == nullptr) return XmlError{0, 0, "out of memory"};
  Released<IXmlReader> reader;
  HRESULT result = CreateXmlReader(IID_IXmlReader, reinterpret_cast<void**>(reader.out()), nullptr);
  if (FAILED(result)) return XmlError{0, 0, "cannot create an XML reader: " + Describe(result)};
  reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit);
  result = reader->SetInput(stream.get());
  if (FAILED(result)) return XmlError{0, 0, Describe(result)};

  const auto position = [&](std::uint64_t* line, std::uint64_t* column) {
    UINT number = 0;
    reader->GetLineNumber(&number);
    *line = number;
    reader->GetLinePosition(&number);
    *column = number;
  };
  XmlNodeType type;
  // Where a document is cut short, XmlLite (Wine's, at least) returns an
  // empty text node at one place again and again: that is the end of the
  // input. (A whole document has no empty text node.)
  std::uint64_t empty_line = 0;
  std::uint64_t empty_column = 0;
  while ((result = reader->Read(&type)) == S_OK) {
    bool go_on = true;
    if (type == XmlNodeType_Text || type == XmlNodeType_CDATA || type == XmlNodeType_Whitespace) {
      const WCHAR* value = nullptr;
      UINT length = 0;
      if (SUCCEEDED(reader->GetValue(&value, &length)) && length == 0) {
        std::uint64_t line = 0;
        std::uint64_t column = 0;
        position(&line, &column);
        if (line == empty_line && column == empty_column) {
          return XmlError{line, column, "no element found, or an unclosed token"};
        }
        empty_line = line;
        empty_column = column;
      }
    }
    switch (type) {
      case XmlNodeType_Element: {
        std::uint64_t line = 0;
        std::uint64_t column = 0;
        position(&line, &column);
        if (column > 1) --column;  // XmlLite is at the name, after the "<"
        const XmlName name = NameAt(reader.get());
        const bool empty = reader->IsEmptyElement() != FALSE;
        std::vector<XmlAttribute> attributes;
        for (HRESULT more = reader->MoveToFirstAttribute(); more == S_OK; more = reader->MoveToNextAttribute()) {
          if (reader->IsDefault()) continue;
          XmlAttribute attribute{NameAt(reader.get()), std::string()};
          if (attribute.name.space == "http://www.w3.org/2000/xmlns/") continue;  // a declaration, not an attribute
          const WCHAR* value = nullptr;
          UINT length = 0;
          if (SUCCEEDED(reader->GetValue(&value, &length))) attribute.value = Utf8Of(value, length);
          attributes.push_back(std::move(attribute));
        }
        reader->MoveToElement();
        go_on = handler.OnStart(name, attributes, line, column) && (!empty || handler.OnEnd(name));
        break;
      }
      case XmlNodeType_EndElement: go_on = handler.OnEnd(NameAt(reader.get())); break;
      case XmlNodeType_Text:
      case XmlNodeType_CDATA:
      case XmlNodeType_Whitespace: {
        const WCHAR* value = nullptr;
        UINT length = 0;
        if (SUCCEEDED(reader->GetValue(&value, &length))) go_on = handler.OnText(Utf8Of(value, length));
        break;
      }
      default: break;
    }
    if (!go_on) {
      std::uint64_t line = 0;
      std::uint64_t column = 0;
      position(&line, &column);
      return XmlError{line, column, std::string()};
    }
  }
  if (FAILED(result)) {
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    position(&line, &column);
    return XmlError{line, column, Describe(result)};
  }
  return std::nullopt;
}

}  // namespace talvane_cli
