// A pseudo-translation of one text: what a program shows before any real
// translation exists, so that its testers see which texts it takes from the
// resource file, which it builds itself, where a longer text is cut and
// where a character outside ASCII is garbled.
//
// "Save %s?" becomes "[Šávé %s? !!!]": each ASCII letter is replaced by a
// look-alike (an accented letter, or a full-width one where the code page
// has no accented one), the text is padded with " !!!" so that it is longer
// by a share of its characters, as translations often are, and bracketed so
// that a cut text lacks its "]". Each printf placeholder (%d, %-5.2f,
// %1$s, %I64d, "% s" with its space flag) and each "%%" is kept as it is,
// and so is everything that is not an ASCII letter. An empty text stays
// empty: a program that shows nothing for it shows nothing still.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace talvane_cli {

// The replacement of each ASCII letter, chosen once for a code page.
class PseudoAlphabet {
 public:
  // For each letter, the first of its look-alikes that `writable` (called
  // with one character in UTF-8) accepts, else the letter itself.
  explicit PseudoAlphabet(const std::function<bool(std::string_view)>& writable);

  // What `letter` (an ASCII letter) becomes.
  std::string_view For(char letter) const noexcept;

 private:
  std::array<std::string_view, 52> replacement_{};  // A-Z, then a-z
};

// The pseudo-translation of `utf8` (valid UTF-8), padded by
// `expand_percent` of its characters (rounded up), in UTF-8.
std::string PseudoText(std::string_view utf8, const PseudoAlphabet& alphabet, unsigned expand_percent);

}  // namespace talvane_cli
