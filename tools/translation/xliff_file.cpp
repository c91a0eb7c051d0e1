#include "translation/xliff_file.h"

#include <functional>

#include "translation/xml_reader.h"

namespace talvane_cli {
namespace {

constexpr std::string_view kXliffNamespace = "urn:oasis:names:tc:xliff:document:1.2";

// Escapes for element content and for attribute values in double quotes.
// In an attribute a tab would be read back as a space, so it is a
// character reference there.
void WriteXmlText(Output& out, std::string_view text, bool attribute) {
  for (const char c : text) {
    switch (c) {
      case '&': out << "&amp;"; break;
      case '<': out << "&lt;"; break;
      case '>': out << "&gt;"; break;
      case '"': out << (attribute ? "&quot;" : "\""); break;
      case '\t': out << (attribute ? "&#9;" : "\t"); break;
      case '\n': out << (attribute ? "&#10;" : "\n"); break;
      case '\r': out << "&#13;"; break;
      default: out << c;
    }
  }
}

void WriteAttribute(Output& out, std::string_view name, std::string_view value) {
  out << ' ' << name << "=\"";
  WriteXmlText(out, value, true);
  out << '"';
}

void WriteElement(Output& out, std::string_view indent, std::string_view name, std::string_view attributes,
                  std::string_view text) {
  out << indent << '<' << name << attributes << '>';
  WriteXmlText(out, text, false);
  out << "</" << name << ">\n";
}

}  // namespace

std::optional<std::size_t> FirstXmlForbidden(std::string_view utf8) noexcept {
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return i;
    // U+FFFE and U+FFFF: EF BF BE, EF BF BF.
    if (c == 0xEF && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0xBF &&
        (static_cast<unsigned char>(utf8[i + 2]) == 0xBE || static_cast<unsigned char>(utf8[i + 2]) == 0xBF)) {
      return i;
    }
  }
  return std::nullopt;
}

void WriteXliffStart(Output& out, const TranslationHeader& header) {
  out << R"(<?xml version="1.0" encoding="UTF-8"?>)" << '\n'
      << R"(<xliff version="1.2" xmlns=")" << kXliffNamespace << "\">\n  <file";
  WriteAttribute(out, "original", header.original);
  WriteAttribute(out, "source-language", header.source_language);
  if (!header.language.empty()) WriteAttribute(out, "target-language", header.language);
  out << " datatype=\"plaintext\">\n    <header>\n      <tool tool-id=\"talvane\"";
  WriteAttribute(out, "tool-name", header.generator);
  out << "/>\n    </header>\n    <body>\n";
}

void WriteXliffUnit(Output& out, const TranslationUnit& unit) {
  out << "      <trans-unit";
  WriteAttribute(out, "id", unit.context);
  WriteAttribute(out, "resname", unit.context);
  if (unit.obsolete) out << " translate=\"no\"";
  out << " xml:space=\"preserve\">\n";
  WriteElement(out, "        ", "source", "", unit.source);
  if (unit.target) {
    const std::string_view state =
        unit.fuzzy || unit.previous ? " state=\"needs-review-translation\"" : " state=\"translated\"";
    WriteElement(out, "        ", "target", state, *unit.target);
  }
  for (const std::string& note : unit.notes) WriteElement(out, "        ", "note", " from=\"developer\"", note);
  for (const std::string& comment : unit.comments)
    WriteElement(out, "        ", "note", " from=\"translator\"", comment);
  if (unit.obsolete) {
    WriteElement(out, "        ", "note", " from=\"talvane\"",
                 "obsolete: the base has no such entry; kept from the translation");
  } else {
    WriteElement(out, "        ", "note", " from=\"talvane\"", "at " + unit.reference);
  }
  if (unit.previous) WriteElement(out, "        ", "note", " from=\"talvane\"", "the base text was: " + *unit.previous);
  out << "      </trans-unit>\n";
}

void WriteXliffEnd(Output& out) { out << "    </body>\n  </file>\n</xliff>\n"; }

namespace {

class XliffWriter final : public TranslationWriter {
 public:
  explicit XliffWriter(Output& out) : out_(out) {}
  void Start(const TranslationHeader& header) override { WriteXliffStart(out_, header); }
  void Unit(const TranslationUnit& unit) override { WriteXliffUnit(out_, unit); }
  void End() override { WriteXliffEnd(out_); }
  std::optional<std::size_t> FirstUncarried(std::string_view utf8) const override { return FirstXmlForbidden(utf8); }
  std::string_view WhyUncarried() const override {
    return ", which XML 1.0 cannot carry in any form; export to PO instead (--format po)";
  }

 private:
  Output& out_;
};

}  // namespace

std::unique_ptr<TranslationWriter> MakeXliffWriter(Output& out) { return std::make_unique<XliffWriter>(out); }

XliffTargetState TargetStateOf(const XliffUnit& unit) noexcept {
  const std::string_view state = unit.state;
  if (state.starts_with("needs-review")) return XliffTargetState::kNeedsReview;
  if (state == "new" || state == "needs-translation") return XliffTargetState::kUntranslated;
  return XliffTargetState::kTranslated;
}

namespace {

class XliffReader final : public XmlHandler {
 public:
  explicit XliffReader(const std::function<void(XliffUnit&&)>& take) : take_(take) {}

  bool OnStart(const XmlName& name, const std::vector<XmlAttribute>& attributes, std::uint64_t line,
               std::uint64_t column) override {
    ++depth_;
    if (alt_trans_ != 0) {
      ++alt_trans_;
      return true;
    }
    const bool xliff = name.space.empty() || name.space == kXliffNamespace;
    if (depth_ == 1) {
      if (name.local != "xliff" || !xliff)
        return Fail(line, column, "not an XLIFF 1.2 document: its root is <" + std::string(name.local) + ">");
      const std::string_view* version = Attribute(attributes, "version");
      if (version != nullptr && version->substr(0, 2) != "1.") {
        return Fail(line, column,
                    "XLIFF version " + std::string(*version) + " is not read; export and import XLIFF 1.2");
      }
      return true;
    }
    if (in_target_) {
      if (xliff && (name.local == "g" || name.local == "mrk" || name.local == "ph" || name.local == "bpt" ||
                    name.local == "ept" || name.local == "it" || name.local == "sub")) {
        return true;
      }
      if (xliff && (name.local == "x" || name.local == "bx" || name.local == "ex")) {
        return Fail(line, column,
                    "the target of " + unit_.context + " holds <" + std::string(name.local) +
                        "/>, inline markup that carries no text: a resource text cannot hold it; "
                        "write the text itself");
      }
      return Fail(line, column,
                  "the target of " + unit_.context + " holds an unknown element <" + std::string(name.local) + ">");
    }
    if (in_source_) return true;  // inline elements of the source: their text is taken
    if (!xliff) return true;
    if (name.local == "file") {
      const std::string_view* language = Attribute(attributes, "target-language");
      target_language_ = language != nullptr ? std::string(*language) : std::string();
      return true;
    }
    if (name.local == "trans-unit") {
      unit_ = XliffUnit();
      unit_open_ = true;
      unit_depth_ = depth_;
      unit_.target_language = target_language_;
      unit_.line = line;
      if (const std::string_view* resname = Attribute(attributes, "resname")) {
        unit_.context = *resname;
      } else if (const std::string_view* id = Attribute(attributes, "id")) {
        unit_.context = *id;
      }
      const std::string_view* translate = Attribute(attributes, "translate");
      unit_.obsolete = translate != nullptr && *translate == "no";
      return true;
    }
    if (!unit_open_) return true;
    if (name.local == "alt-trans") {
      alt_trans_ = 1;
      return true;
    }
    if (name.local == "source" && depth_ == unit_depth_ + 1) {
      in_source_ = true;
      source_depth_ = depth_;
      return true;
    }
    if (name.local == "target" && depth_ == unit_depth_ + 1) {
      if (unit_.target) return Fail(line, column, "a second <target> in " + unit_.context);
      in_target_ = true;
      target_depth_ = depth_;
      unit_.target.emplace();
      unit_.target_line = line;
      if (const std::string_view* state = Attribute(attributes, "state")) unit_.state = *state;
    }
    return true;
  }

  bool OnEnd(const XmlName&) override {
    if (alt_trans_ != 0) {
      --alt_trans_;
    } else if (in_target_ && depth_ == target_depth_) {
      in_target_ = false;
    } else if (in_source_ && depth_ == source_depth_) {
      in_source_ = false;
    } else if (unit_open_ && depth_ == unit_depth_) {
      unit_open_ = false;
      take_(std::move(unit_));
    }
    --depth_;
    return true;
  }

  bool OnText(std::string_view utf8) override {
    if (alt_trans_ != 0) return true;
    if (in_target_) unit_.target->append(utf8);
    if (in_source_) unit_.source.append(utf8);
    return true;
  }

  const std::optional<XliffError>& error() const { return error_; }

 private:
  static const std::string_view* Attribute(const std::vector<XmlAttribute>& attributes, std::string_view local) {
    for (const XmlAttribute& attribute : attributes) {
      if (attribute.name.space.empty() && attribute.name.local == local) return &attribute.value;
    }
    return nullptr;
  }

  bool Fail(std::uint64_t line, std::uint64_t column, std::string message) {
    error_ = XliffError{line, column, std::move(message)};
    return false;
  }

  const std::function<void(XliffUnit&&)>& take_;
  XliffUnit unit_;
  bool unit_open_ = false;
  bool in_target_ = false;
  bool in_source_ = false;
  std::string target_language_;  // of the <file> open
  std::size_t depth_ = 0;
  std::size_t source_depth_ = 0;
  std::size_t unit_depth_ = 0;
  std::size_t target_depth_ = 0;
  std::size_t alt_trans_ = 0;
  std::optional<XliffError> error_;
};

}  // namespace

std::optional<XliffError> ReadXliff(std::string_view document, const std::function<void(XliffUnit&&)>& take) {
  XliffReader reader(take);
  if (const auto error = ReadXml(document, reader)) {
    if (reader.error()) return reader.error();
    // At its line only, as the import has always told it.
    return XliffError{error->line, 0, error->refused ? error->message : "malformed XML: " + error->message};
  }
  return std::nullopt;
}

std::optional<XliffError> ReadXliff(std::string_view document, std::vector<XliffUnit>* units) {
  std::vector<XliffUnit> read;
  if (auto error = ReadXliff(document, [&](XliffUnit&& unit) { read.push_back(std::move(unit)); })) return error;
  *units = std::move(read);
  return std::nullopt;
}

}  // namespace talvane_cli
