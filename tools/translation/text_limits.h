// Texts that a host's buffer will cut. A host passes GetResourceString a
// buffer of a size it fixed when the base was written, and the library
// cuts a longer text to it, possibly inside a UTF-8 sequence. compare and
// status take two limits: a length in bytes that no translation may pass
// (--max-bytes N: a buffer of N + 1 bytes, the terminator included, holds
// it whole), and a factor by which a translation may outgrow its base
// (--max-growth F: 1.5 lets a 10-byte text become 15 bytes).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/diagnostic_codes.h"
#include "report/output.h"

namespace talvane_cli {

// A factor, as given: "1.5" is 15 / 10. Compared in whole numbers, so that
// no rounding and no locale decides whether a text is too long.
struct Growth {
  std::uint64_t numerator = 1;
  std::uint64_t denominator = 1;
  std::string given;  // "1.5"
};

// "2", "1.5", "0.75": digits, and at most six after one '.'; at most
// 1000000; positive. Nothing for any other text.
std::optional<Growth> ParseGrowth(std::string_view text);

struct TextLimits {
  std::optional<std::uint64_t> max_bytes;
  std::optional<Growth> max_growth;

  bool any() const noexcept { return max_bytes || max_growth; }
};

// One limit that a translation passes.
struct LengthProblem {
  Code code = Code::kTextTooLong;  // or kTextGrows
  std::uint64_t bytes = 0;         // the translation's
  std::uint64_t base_bytes = 0;
};

// What `translation` passes of `limits`, its base's text being `base`. A
// base's empty text grows by no factor: only --max-bytes holds it.
std::vector<LengthProblem> CheckLength(std::string_view base, std::string_view translation, const TextLimits& limits);

// The message for `problem`, without its entry's name.
void WriteLengthProblem(Output& out, const LengthProblem& problem, const TextLimits& limits);

}  // namespace talvane_cli
