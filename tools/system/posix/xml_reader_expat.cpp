// ReadXml with expat, namespace-aware: expat hands over each name as
// "URI<separator>local" once its prefix is resolved.
#include <expat.h>

#include <algorithm>
#include <climits>

#include "system/xml_reader.h"

namespace talvane_cli {
namespace {

constexpr char kSeparator = '\x01';

XmlName SplitName(const XML_Char* name) {
  const std::string_view whole(name);
  const std::size_t cut = whole.find(kSeparator);
  if (cut == std::string_view::npos) return {std::string(), std::string(whole)};
  return {std::string(whole.substr(0, cut)), std::string(whole.substr(cut + 1))};
}

struct State {
  XML_Parser parser;
  XmlHandler& handler;
  bool stopped = false;
};

void Stop(State& state) {
  state.stopped = true;
  XML_StopParser(state.parser, XML_FALSE);
}

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  State& state = *static_cast<State*>(data);
  std::vector<XmlAttribute> list;
  for (const XML_Char** a = attributes; a[0] != nullptr; a += 2) list.push_back({SplitName(a[0]), a[1]});
  const auto line = static_cast<std::uint64_t>(XML_GetCurrentLineNumber(state.parser));
  const auto column = static_cast<std::uint64_t>(XML_GetCurrentColumnNumber(state.parser)) + 1;
  if (!state.handler.OnStart(SplitName(name), list, line, column)) Stop(state);
}

void XMLCALL OnEnd(void* data, const XML_Char* name) {
  State& state = *static_cast<State*>(data);
  if (!state.handler.OnEnd(SplitName(name))) Stop(state);
}

void XMLCALL OnText(void* data, const XML_Char* text, int length) {
  State& state = *static_cast<State*>(data);
  if (!state.handler.OnText(std::string_view(text, static_cast<std::size_t>(length)))) Stop(state);
}

}  // namespace

bool HaveXmlReader() noexcept { return true; }

std::optional<XmlError> ReadXml(std::string_view document, XmlHandler& handler) {
  auto* const parser = XML_ParserCreateNS(nullptr, kSeparator);
  if (parser == nullptr) return XmlError{0, 0, "out of memory"};
  State state{parser, handler};
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(parser, OnStart, OnEnd);
  XML_SetCharacterDataHandler(parser, OnText);
  std::optional<XmlError> error;
  // expat copies each piece it is given into a buffer of its own, so the
  // document goes in pieces rather than whole. A tag that spans pieces is
  // scanned again from its start with each one: pieces that grow with the
  // bytes read (an eighth of them, from 1 MiB) keep that linear in a long
  // tag, and the copy at an eighth of the document.
  std::size_t at = 0;
  do {
    const std::size_t grown = std::max<std::size_t>(std::size_t{1} << 20, at / 8);
    const auto piece = std::min<std::size_t>({document.size() - at, grown, INT_MAX / 2});
    const bool last = at + piece == document.size();
    if (XML_Parse(parser, document.data() + at, static_cast<int>(piece), last ? XML_TRUE : XML_FALSE) ==
        XML_STATUS_ERROR) {
      error = XmlError{static_cast<std::uint64_t>(XML_GetCurrentLineNumber(parser)),
                       static_cast<std::uint64_t>(XML_GetCurrentColumnNumber(parser)) + 1,
                       state.stopped ? std::string() : std::string(XML_ErrorString(XML_GetErrorCode(parser)))};
      break;
    }
    at += piece;
  } while (at < document.size());
  XML_ParserFree(parser);
  return error;
}

}  // namespace talvane_cli
