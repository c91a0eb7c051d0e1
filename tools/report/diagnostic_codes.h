// The codes of the diagnostics that check and compare write, all of them,
// in one table: each code's name, the command that writes it and its
// severity. A diagnostic is reported by its Code, so that no command can
// write a code the table lacks, and docs/format.md lists the same table
// (a test holds the two together).
//
// Codes are stable: tools match on them, not on the message, which may be
// reworded. A new diagnostic gets a new code, a row here and one in
// docs/format.md; a code is never reused for another meaning.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "report/message.h"

namespace talvane_cli {

enum class Code : unsigned char {
  // check
  kByteOrderMark,
  kDuplicateEntry,
  kEntryBeforeHeader,
  kEntryWithoutEquals,
  kHeaderLookalike,
  kIdEmpty,
  kIdLeadingZeros,
  kIdNoDigits,
  kIdSign,
  kIdTextAfterDigits,
  kIdWhiteSpace,
  kIdWraps,
  kNulByte,
  kProseIgnored,
  kRemarkEntry,
  kSectionNameSpaces,
  kSectionReopened,
  kTextEdgeSpace,
  kTextNotUtf8,
  kUtf16File,  // compare too
  // compare
  kBasePlaceholderInvalid,
  kEmptyText,
  kEncodingDiffers,
  kHeaderNotRead,
  kMissingEntry,
  kObsoleteEntry,
  kPlaceholderExtra,
  kPlaceholderInvalid,
  kPlaceholderKind,
  kPlaceholderMissing,
  kPlaceholderMixed,
  kPlaceholderOrder,
  kSameAsBase,
  kTextGrows,
  kTextTooLong,  // the last
};

struct CodeInfo {
  Code code;
  std::string_view name;
  std::string_view commands;  // "check", "compare", "check, compare"
  Severity severity;
};

inline constexpr std::array<CodeInfo, 35> kDiagnosticCodes{{
    {Code::kByteOrderMark, "byte-order-mark", "check", Severity::kWarning},
    {Code::kDuplicateEntry, "duplicate-entry", "check", Severity::kWarning},
    {Code::kEntryBeforeHeader, "entry-before-header", "check", Severity::kWarning},
    {Code::kEntryWithoutEquals, "entry-without-equals", "check", Severity::kWarning},
    {Code::kHeaderLookalike, "header-lookalike", "check", Severity::kWarning},
    {Code::kIdEmpty, "id-empty", "check", Severity::kWarning},
    {Code::kIdLeadingZeros, "id-leading-zeros", "check", Severity::kWarning},
    {Code::kIdNoDigits, "id-no-digits", "check", Severity::kWarning},
    {Code::kIdSign, "id-sign", "check", Severity::kWarning},
    {Code::kIdTextAfterDigits, "id-text-after-digits", "check", Severity::kWarning},
    {Code::kIdWhiteSpace, "id-white-space", "check", Severity::kNote},
    {Code::kIdWraps, "id-wraps", "check", Severity::kWarning},
    {Code::kNulByte, "nul-byte", "check", Severity::kWarning},
    {Code::kProseIgnored, "prose-ignored", "check", Severity::kNote},
    {Code::kRemarkEntry, "remark-entry", "check", Severity::kWarning},
    {Code::kSectionNameSpaces, "section-name-spaces", "check", Severity::kWarning},
    {Code::kSectionReopened, "section-reopened", "check", Severity::kNote},
    {Code::kTextEdgeSpace, "text-edge-space", "check", Severity::kNote},
    {Code::kTextNotUtf8, "text-not-utf8", "check", Severity::kNote},
    {Code::kUtf16File, "utf16-file", "check, compare", Severity::kWarning},
    {Code::kBasePlaceholderInvalid, "base-placeholder-invalid", "compare", Severity::kWarning},
    {Code::kEmptyText, "empty-text", "compare", Severity::kWarning},
    {Code::kEncodingDiffers, "encoding-differs", "compare", Severity::kWarning},
    {Code::kHeaderNotRead, "header-not-read", "compare", Severity::kNote},
    {Code::kMissingEntry, "missing-entry", "compare", Severity::kWarning},
    {Code::kObsoleteEntry, "obsolete-entry", "compare", Severity::kWarning},
    {Code::kPlaceholderExtra, "placeholder-extra", "compare", Severity::kWarning},
    {Code::kPlaceholderInvalid, "placeholder-invalid", "compare", Severity::kError},
    {Code::kPlaceholderKind, "placeholder-kind", "compare", Severity::kWarning},
    {Code::kPlaceholderMissing, "placeholder-missing", "compare", Severity::kWarning},
    {Code::kPlaceholderMixed, "placeholder-mixed", "compare", Severity::kWarning},
    {Code::kPlaceholderOrder, "placeholder-order", "compare", Severity::kWarning},
    {Code::kSameAsBase, "same-as-base", "compare", Severity::kNote},
    {Code::kTextGrows, "text-grows", "compare", Severity::kWarning},
    {Code::kTextTooLong, "text-too-long", "compare", Severity::kWarning},
}};

// Each code's row is at its own index.
constexpr bool CodesInOrder() noexcept {
  for (std::size_t i = 0; i < kDiagnosticCodes.size(); ++i) {
    if (static_cast<std::size_t>(kDiagnosticCodes[i].code) != i) return false;
  }
  return static_cast<std::size_t>(Code::kTextTooLong) + 1 == kDiagnosticCodes.size();
}
static_assert(CodesInOrder(), "kDiagnosticCodes has one row per Code, in the order of the enum");

constexpr const CodeInfo& InfoOf(Code code) noexcept { return kDiagnosticCodes[static_cast<std::size_t>(code)]; }

}  // namespace talvane_cli
