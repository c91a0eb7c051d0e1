// XLIFF 1.2 files, written and read for the translation commands.
//
// Written: one <file> (original = the base, datatype plaintext, the source
// language, and the target language when it is known), one <trans-unit>
// per unit, named by resname (and id) "[Menu]1", with the base's text as
// <source>, the translation's as <target> (state "translated" on a unit
// approved="yes", or "needs-review-translation" when the base's text
// changed since), and the base's notes as <note>. Each printf placeholder
// is a <ph> with its text inside, numbered in the source's order; one of
// the target's has the id of the source's with the same text. An
// untranslated unit has no <target>. Units that only the translation has
// come last, with translate="no". XML 1.0 cannot carry most control
// characters at all, not even as references: the export refuses a text
// that holds one (FirstXmlForbidden).
//
// Read with the tool's XML reader (translation/xml_reader.h): XLIFF 1.2's
// and 1.1's namespaces (or none) and any prefix, <seg-source> and <mrk
// mtype="seg"> segments, inline <g>, <mrk> and the native-code elements
// <ph>, <bpt>, <ept>, <it> (their text is taken), <alt-trans> (ignored),
// groups, and every encoding the reader reads. Inline elements that carry
// no text (<x/>, <bx/>, <ex/>) stand for something the tool cannot know,
// and are refused. Of translate-toolkit's po2xliff, the line of the base
// that a unit's po-reference names, and its PO header unit, skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/output.h"
#include "translation/translation_unit.h"

namespace talvane_cli {

// The offset of the first character in `utf8` that XML 1.0 cannot hold:
// control characters other than tab, LF and CR, and U+FFFE and U+FFFF.
std::optional<std::size_t> FirstXmlForbidden(std::string_view utf8) noexcept;

// The document's start, each unit in turn, its end. The units' strings must
// hold nothing that FirstXmlForbidden finds.
void WriteXliffStart(Output& out, const TranslationHeader& header);
void WriteXliffUnit(Output& out, const TranslationUnit& unit);
void WriteXliffEnd(Output& out);
// The same as a TranslationWriter, which refuses what FirstXmlForbidden
// finds.
std::unique_ptr<TranslationWriter> MakeXliffWriter(Output& out);

struct XliffUnit {
  std::string context;          // resname, else id
  std::string source;           // the text of <source>, inline elements' text taken
  std::string target_language;  // of the <file> it is in
  // The line of the base that a po-reference context group names (as
  // translate-toolkit's po2xliff keeps a PO's "#: base.txt:12", the
  // msgctxt dropped), or 0.
  std::uint64_t base_line = 0;
  bool header = false;  // po2xliff's copy of a PO header (restype x-gettext-domain-header): never given
  std::optional<std::string> target;
  std::string state;              // the target's state attribute
  std::string approved;           // the unit's approved attribute: "yes", "no" or ""
  bool obsolete = false;          // translate="no"
  std::uint64_t line = 0;         // of <trans-unit>
  std::uint64_t target_line = 0;  // of <target>
};

// What a unit's <target> gives the import, as XLIFF 1.2 defines its
// state and the unit's approved attribute:
//   - none: no target, or "new" and "needs-translation", whatever text the
//     target holds; an empty target too, unless its state is final;
//   - a translation: a target whose state is final ("translated",
//     "signed-off", "final") or that has no state, unless approved="no";
//     an empty one so marked (or approved="yes") is an empty translation;
//   - one to review, which counts as fuzzy: every other state, which says
//     the target is not final ("needs-review-...", "needs-l10n",
//     "needs-adaptation", a state of a tool's own, "x-...", or any value
//     XLIFF does not define), and a final one with approved="no".
enum class XliffTargetState { kTranslated, kNeedsReview, kUntranslated };
XliffTargetState TargetStateOf(const XliffUnit& unit) noexcept;

using XliffError = TranslationFileError;

// `base` is the name of the resource file the units are for. A document
// with several <file> elements gives only the units of the one whose
// original names it (the same name, or the same last part of a path);
// none that does, or two, is refused, naming them. A document with one
// <file> gives its units whatever its original says. Without `base`, every
// <file>'s units.
std::optional<XliffError> ReadXliff(std::string_view document, std::vector<XliffUnit>* units,
                                    std::string_view base = {});
// The same, each unit handed to `take` as it ends (those of a lone <file>
// that does not name the base, at the end). On a malformed file, what
// `take` was given is to be dropped.
std::optional<XliffError> ReadXliff(std::string_view document, std::string_view base,
                                    const std::function<void(XliffUnit&&)>& take);

}  // namespace talvane_cli
