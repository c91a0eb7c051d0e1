/*
 * Turns the growth factor's text into an exact fraction, tests a translation's byte length against
 * whichever limits are set, and words the message for each one passed. The messages read the
 * limits again, so a problem must be written with the same TextLimits that found it.
 */
#include "translation/text_limits.h"

namespace talvane_cli {

std::optional<Growth> ParseGrowth(std::string_view text) {
  constexpr std::size_t kMostDecimals = 6;
  constexpr std::uint64_t kLargest = 1000000;
  Growth growth{0, 1, std::string(text)};
  bool point = false;
  bool digits = false;
  std::size_t decimals = 0;
  for (const char c : text) {
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    // A second '.' ends up here too and is refused.
    if (c < '0' || c > '9') return std::nullopt;
    if (point && ++decimals > kMostDecimals) return std::nullopt;
    digits = true;
    growth.numerator = growth.numerator * 10 + static_cast<std::uint64_t>(c - '0');
    if (point) growth.denominator *= 10;
    // Tested at each digit, once the denominator has grown with it: the numerator stays at most
    // 10^12, so the next digit cannot wrap it. "999999.5" compares 9999995 with 1000000 * 10 and
    // passes.
    if (growth.numerator > kLargest * growth.denominator) return std::nullopt;
  }
  if (!digits || growth.numerator == 0) return std::nullopt;
  return growth;
}

std::vector<LengthProblem> CheckLength(std::string_view base, std::string_view translation, const TextLimits& limits) {
  std::vector<LengthProblem> problems;
  const std::uint64_t bytes = translation.size();
  const std::uint64_t base_bytes = base.size();
  if (limits.max_bytes && bytes > *limits.max_bytes) problems.push_back({Code::kTextTooLong, bytes, base_bytes});
  // bytes / base_bytes > numerator / denominator, in whole numbers: a text
  // is under 4 GiB and the factor's terms under 10^13, so neither side
  // wraps.
  if (limits.max_growth && base_bytes != 0 &&
      bytes * limits.max_growth->denominator > base_bytes * limits.max_growth->numerator) {
    // Equality is allowed: with 1.5 and a 10-byte base, 15 bytes compare 150 with 150 and pass, 16
    // compare 160 and land here.
    problems.push_back({Code::kTextGrows, bytes, base_bytes});
  }
  return problems;
}

void WriteLengthProblem(Output& out, const LengthProblem& problem, const TextLimits& limits) {
  out << "the text is " << problem.bytes << " bytes, ";
  if (problem.code == Code::kTextTooLong) {
    out << "more than --max-bytes " << *limits.max_bytes << ": a host's buffer of " << (*limits.max_bytes + 1)
        << " bytes cuts it, perhaps inside a character";
    return;
  }
  out << "more than " << limits.max_growth->given << " times the base's " << problem.base_bytes
      << " (--max-growth): a buffer sized for the base's text cuts it";
}

}  // namespace talvane_cli
