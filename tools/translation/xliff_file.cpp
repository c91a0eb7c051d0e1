#include "translation/xliff_file.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <utility>

#include "translation/placeholders.h"
#include "translation/xml_reader.h"

namespace talvane_cli {
namespace {

constexpr std::string_view kXliffNamespace = "urn:oasis:names:tc:xliff:document:1.2";
// What is read besides: XLIFF 1.1, which translate-toolkit's po2xliff
// writes, has the same elements and attributes as far as the import looks.
constexpr std::string_view kXliff11Namespace = "urn:oasis:names:tc:xliff:document:1.1";
constexpr std::string_view kXliffNamespacePrefix = "urn:oasis:names:tc:xliff:document:";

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

// The parts one after another. Built by appending: g++ 12 warns falsely of
// an overlapping copy in "x" + std::string&& where it inlines it (-Werror
// on the Windows build).
std::string Joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) text.append(part);
  return text;
}

// A placeholder of a text as the export marks it: where it is, how long,
// and the id of its <ph>.
struct MarkedPlaceholder {
  std::size_t offset = 0;
  std::size_t size = 0;
  std::size_t id = 0;
};

// The printf placeholders of `text` in order, as the placeholder finder
// reads them. Each begins at a "%" that is no half of a "%%" and ends
// before the next "%", so the text is cut at each such "%" and every piece
// asked alone: a number that a text takes twice ("%1$s ... %1$s") is found
// each time, and the cost stays linear.
std::vector<MarkedPlaceholder> PlaceholdersIn(std::string_view text) {
  std::vector<MarkedPlaceholder> found;
  std::size_t percent = text.find('%');
  while (percent != std::string_view::npos) {
    const std::size_t run_end = text.find_first_not_of('%', percent);
    if (run_end == std::string_view::npos) break;
    const std::size_t next = text.find('%', run_end);
    if ((run_end - percent) % 2 == 1) {  // the run's last "%" begins something
      const std::size_t start = run_end - 1;
      const std::string_view piece = text.substr(start, next == std::string_view::npos ? next : next - start);
      const PlaceholderValues values = ValuesOf(piece);
      if (!values.values.empty()) found.push_back({start, values.values.front().placeholder.spelling.size(), 0});
    }
    percent = next;
  }
  return found;
}

// `text` as element content, each placeholder as <ph id="N">, its text
// inside, so that a CAT tool shows it as a tag that its checks keep.
void WriteMarkedText(Output& out, std::string_view text, const std::vector<MarkedPlaceholder>& placeholders) {
  std::size_t done = 0;
  for (const MarkedPlaceholder& placeholder : placeholders) {
    WriteXmlText(out, text.substr(done, placeholder.offset - done), false);
    out << "<ph id=\"" << std::to_string(placeholder.id) << "\">";
    WriteXmlText(out, text.substr(placeholder.offset, placeholder.size), false);
    out << "</ph>";
    done = placeholder.offset + placeholder.size;
  }
  WriteXmlText(out, text.substr(done), false);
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
  // A translation that needs no review is approved: translate-toolkit
  // (xliff2po) and the CAT tools that look at it take it as final, not as a
  // draft.
  if (unit.target && !unit.fuzzy && !unit.previous && !unit.obsolete) out << " approved=\"yes\"";
  out << " xml:space=\"preserve\">\n";
  // The source's placeholders are numbered in order; one of the target's
  // has the id of the first of the source's with the same text that no
  // other has taken, or a number of its own after them.
  std::vector<MarkedPlaceholder> source = PlaceholdersIn(unit.source);
  for (std::size_t i = 0; i < source.size(); ++i) source[i].id = i + 1;
  out << "        <source>";
  WriteMarkedText(out, unit.source, source);
  out << "</source>\n";
  if (unit.target) {
    const std::string_view state =
        unit.fuzzy || unit.previous ? " state=\"needs-review-translation\"" : " state=\"translated\"";
    std::vector<MarkedPlaceholder> target = PlaceholdersIn(*unit.target);
    // The source's ids by text, in order, and how many of each text the
    // target has taken: no rescan, however many placeholders.
    std::vector<std::pair<std::string_view, std::size_t>> by_text;
    by_text.reserve(source.size());
    for (const MarkedPlaceholder& placeholder : source)
      by_text.emplace_back(std::string_view(unit.source).substr(placeholder.offset, placeholder.size), placeholder.id);
    std::sort(by_text.begin(), by_text.end());
    std::map<std::string_view, std::size_t> taken;
    std::size_t next_id = source.size() + 1;
    for (MarkedPlaceholder& placeholder : target) {
      const std::string_view text = std::string_view(*unit.target).substr(placeholder.offset, placeholder.size);
      const auto first = std::lower_bound(by_text.begin(), by_text.end(), std::make_pair(text, std::size_t{0}));
      const std::size_t index = static_cast<std::size_t>(first - by_text.begin()) + taken[text]++;
      placeholder.id = index < by_text.size() && by_text[index].first == text ? by_text[index].second : next_id++;
    }
    out << "        <target" << state << '>';
    WriteMarkedText(out, *unit.target, target);
    out << "</target>\n";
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
  if (!unit.target || state == "new" || state == "needs-translation") return XliffTargetState::kUntranslated;
  const bool final_state = state == "translated" || state == "signed-off" || state == "final";
  if (unit.target->empty()) {
    const bool empty_translation = final_state ? unit.approved != "no" : state.empty() && unit.approved == "yes";
    return empty_translation ? XliffTargetState::kTranslated : XliffTargetState::kUntranslated;
  }
  if (!final_state && !state.empty()) return XliffTargetState::kNeedsReview;
  return unit.approved == "no" ? XliffTargetState::kNeedsReview : XliffTargetState::kTranslated;
}

namespace {

class XliffReader final : public XmlHandler {
 public:
  XliffReader(const std::function<void(XliffUnit&&)>& take, std::string_view base) : take_(take), base_(base) {}

  bool OnStart(const XmlName& name, const std::vector<XmlAttribute>& attributes, std::uint64_t line,
               std::uint64_t column) override {
    ++depth_;
    if (alt_trans_ != 0) {
      ++alt_trans_;
      return true;
    }
    const bool xliff = name.space.empty() || name.space == kXliffNamespace || name.space == kXliff11Namespace;
    if (depth_ == 1) return Root(name, attributes, line, column);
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
    if (in_source_ || in_reference_ != 0) {  // inline elements of the source: their text is taken
      if (in_reference_ != 0) ++in_reference_;
      if (in_reference_ != 0 && xliff && name.local == "context") {
        const std::string_view* type = Attribute(attributes, "context-type");
        reference_field_ = type == nullptr         ? nullptr
                           : *type == "sourcefile" ? &reference_file_
                           : *type == "linenumber" ? &reference_line_
                                                   : nullptr;
      }
      return true;
    }
    if (!xliff) return true;
    if (name.local == "file" && !unit_open_) return File(attributes, line, column);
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
      if (const std::string_view* approved = Attribute(attributes, "approved")) unit_.approved = *approved;
      const std::string_view* restype = Attribute(attributes, "restype");
      unit_.header = restype != nullptr && *restype == "x-gettext-domain-header";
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
    if (name.local == "context-group" && depth_ == unit_depth_ + 1) {
      const std::string_view* group = Attribute(attributes, "name");
      if (group != nullptr && *group == "po-reference") {
        in_reference_ = 1;
        reference_file_.clear();
        reference_line_.clear();
      }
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
    } else if (in_reference_ != 0) {
      reference_field_ = nullptr;
      if (--in_reference_ == 0) Reference();
    } else if (unit_open_ && depth_ == unit_depth_) {
      unit_open_ = false;
      if (unit_.header) {
        // po2xliff's copy of the PO header: no unit of the base.
      } else if (base_.empty() || files_.empty() || file_names_base_) {
        take_(std::move(unit_));
      } else if (files_.size() == 1) {
        held_.push_back(std::move(unit_));  // given if this <file> is the only one
      }
    }
    --depth_;
    return true;
  }

  bool OnText(std::string_view utf8) override {
    if (alt_trans_ != 0) return true;
    if (in_target_) unit_.target->append(utf8);
    if (in_source_) unit_.source.append(utf8);
    if (reference_field_ != nullptr) reference_field_->append(utf8);
    return true;
  }

  const std::optional<XliffError>& error() const { return error_; }

  // Once the document is read: the units held back from its one <file>, or
  // the refusal of a document whose <file> elements are all for others.
  bool Finish() {
    if (files_.size() == 1) {
      for (XliffUnit& unit : held_) take_(std::move(unit));
    } else if (!base_.empty() && !chosen_ && !files_.empty()) {
      std::string names;
      constexpr std::size_t kNamed = 5;
      for (std::size_t i = 0; i < files_.size() && i < kNamed; ++i) {
        names += Joined({i == 0                   ? ""
                         : i + 1 == files_.size() ? " and "
                                                  : ", ",
                         "'", files_[i].original, "' (line ", std::to_string(files_[i].line), ")"});
      }
      constexpr std::string_view kElsewhere =
          "' (its original attribute names another file); import each with its own base, or keep only the <file> "
          "of this one";
      if (files_.size() > kNamed) names += Joined({" and ", std::to_string(files_.size() - kNamed), " more"});
      return Fail(files_.front().line, files_.front().column,
                  Joined({"the document has ", std::to_string(files_.size()), " <file> elements, for ", names,
                          ", and none is for '", base_, kElsewhere}));
    }
    return true;
  }

 private:
  static const std::string_view* Attribute(const std::vector<XmlAttribute>& attributes, std::string_view local) {
    for (const XmlAttribute& attribute : attributes) {
      if (attribute.name.space.empty() && attribute.name.local == local) return &attribute.value;
    }
    return nullptr;
  }

  // Whether a <file>'s original names the base: the same name, or the
  // same last part of a path (a tool may record either, with / or \).
  static bool NamesBase(std::string_view original, std::string_view base) {
    const auto last_part = [](std::string_view path) {
      const std::size_t cut = path.find_last_of("/\\");
      return cut == std::string_view::npos ? path : path.substr(cut + 1);
    };
    return original == base || (!original.empty() && last_part(original) == last_part(base));
  }

  bool File(const std::vector<XmlAttribute>& attributes, std::uint64_t line, std::uint64_t column) {
    const std::string_view* language = Attribute(attributes, "target-language");
    target_language_ = language != nullptr ? std::string(*language) : std::string();
    const std::string_view* original = Attribute(attributes, "original");
    files_.push_back({original != nullptr ? std::string(*original) : std::string(), line, column});
    file_names_base_ = !base_.empty() && NamesBase(files_.back().original, base_);
    if (!file_names_base_) return true;
    if (chosen_) {
      return Fail(line, column,
                  Joined({"a second <file> element for '", base_, "' (the first is on line ",
                          std::to_string(files_[*chosen_].line), "); only one can be imported"}));
    }
    chosen_ = files_.size() - 1;
    return true;
  }

  // A po-reference context group read whole (po2xliff's "#: base.txt:12"):
  // the unit's line in the base, if it names the base and a line, and it
  // is the unit's first.
  void Reference() {
    if (unit_.base_line != 0 || reference_line_.empty() || reference_line_.size() > 9) return;
    if (!base_.empty() && !NamesBase(reference_file_, base_)) return;
    std::uint64_t number = 0;
    for (const char c : reference_line_) {
      if (c < '0' || c > '9') return;
      number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    unit_.base_line = number;
  }

  // The root must be XLIFF 1.1's or 1.2's <xliff>, or one in no namespace
  // with a version 1.x; anything else is named for what it is.
  bool Root(const XmlName& name, const std::vector<XmlAttribute>& attributes, std::uint64_t line,
            std::uint64_t column) {
    const std::string_view* version = Attribute(attributes, "version");
    const std::string root = Joined({"<", name.local, ">"});
    if (name.space.starts_with(kXliffNamespacePrefix) && name.space != kXliffNamespace &&
        name.space != kXliff11Namespace) {
      return Fail(line, column,
                  Joined({"XLIFF ", name.space.substr(kXliffNamespacePrefix.size()), " is not read (its root is ", root,
                          " in the namespace '", name.space, "'); export and import XLIFF 1.2"}));
    }
    if (name.local != "xliff") return Fail(line, column, Joined({"not an XLIFF document: its root is ", root}));
    if (!name.space.empty() && name.space != kXliffNamespace && name.space != kXliff11Namespace) {
      return Fail(line, column,
                  Joined({"not an XLIFF document: its root <xliff> is in the namespace '", name.space,
                          "', not XLIFF 1.2's '", kXliffNamespace, "' (nor 1.1's)"}));
    }
    if (version != nullptr && version->substr(0, 2) != "1.") {
      return Fail(line, column, Joined({"XLIFF version ", *version, " is not read; export and import XLIFF 1.2"}));
    }
    return true;
  }

  bool Fail(std::uint64_t line, std::uint64_t column, std::string message) {
    error_ = XliffError{line, column, std::move(message)};
    return false;
  }

  struct FileElement {
    std::string original;
    std::uint64_t line = 0;
    std::uint64_t column = 0;
  };

  const std::function<void(XliffUnit&&)>& take_;
  std::string_view base_;
  std::vector<FileElement> files_;
  std::optional<std::size_t> chosen_;  // the <file> for the base
  bool file_names_base_ = false;       // the <file> open is for the base
  std::vector<XliffUnit> held_;        // of the first <file>, not for the base
  XliffUnit unit_;
  bool unit_open_ = false;
  bool in_target_ = false;
  bool in_source_ = false;
  std::string target_language_;   // of the <file> open
  std::size_t in_reference_ = 0;  // the depth inside a po-reference context group, 1 at the group
  std::string reference_file_;
  std::string reference_line_;
  std::string* reference_field_ = nullptr;  // which of the two a <context> open fills
  std::size_t depth_ = 0;
  std::size_t source_depth_ = 0;
  std::size_t unit_depth_ = 0;
  std::size_t target_depth_ = 0;
  std::size_t alt_trans_ = 0;
  std::optional<XliffError> error_;
};

}  // namespace

std::optional<XliffError> ReadXliff(std::string_view document, std::string_view base,
                                    const std::function<void(XliffUnit&&)>& take) {
  XliffReader reader(take, base);
  if (const auto error = ReadXml(document, reader)) {
    if (reader.error()) return reader.error();
    // At its line only, as the import has always told it.
    return XliffError{error->line, 0, error->refused ? error->message : "malformed XML: " + error->message};
  }
  if (!reader.Finish()) return reader.error();
  return std::nullopt;
}

std::optional<XliffError> ReadXliff(std::string_view document, std::vector<XliffUnit>* units, std::string_view base) {
  std::vector<XliffUnit> read;
  if (auto error = ReadXliff(document, base, [&](XliffUnit&& unit) { read.push_back(std::move(unit)); })) return error;
  *units = std::move(read);
  return std::nullopt;
}

}  // namespace talvane_cli
