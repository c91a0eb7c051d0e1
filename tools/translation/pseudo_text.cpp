#include "translation/pseudo_text.h"

#include <cstdint>
#include <new>

namespace talvane_cli {
namespace {

// The look-alikes of each letter, best first: one that UTF-8 writes, one
// that the Windows code pages of Western and Central Europe hold (CP1252
// has á é í ó ú ñ ç ý š ž ƒ ð þ, CP1250 ď ĺ ŕ ţ), and the full-width form
// that the East Asian code pages hold (CP932, CP936, CP949, CP950).
// Empty: no such look-alike.
constexpr std::array<std::array<std::string_view, 3>, 52> kLookAlikes{{
    {"Á", "", "Ａ"},  {"Ḃ", "", "Ｂ"},  {"Ç", "", "Ｃ"},  {"Ď", "Ð", "Ｄ"}, {"É", "", "Ｅ"}, {"Ƒ", "", "Ｆ"},
    {"Ĝ", "Ğ", "Ｇ"}, {"Ĥ", "", "Ｈ"},  {"Í", "", "Ｉ"},  {"Ĵ", "", "Ｊ"},  {"Ķ", "", "Ｋ"}, {"Ĺ", "Ļ", "Ｌ"},
    {"Ḿ", "", "Ｍ"},  {"Ñ", "Ń", "Ｎ"}, {"Ó", "", "Ｏ"},  {"Ṕ", "Þ", "Ｐ"}, {"Ǫ", "", "Ｑ"}, {"Ŕ", "", "Ｒ"},
    {"Š", "Ś", "Ｓ"}, {"Ţ", "Ť", "Ｔ"}, {"Ú", "", "Ｕ"},  {"Ṽ", "", "Ｖ"},  {"Ŵ", "", "Ｗ"}, {"Ẋ", "", "Ｘ"},
    {"Ý", "Ÿ", "Ｙ"}, {"Ž", "", "Ｚ"},  {"á", "", "ａ"},  {"ƀ", "", "ｂ"},  {"ç", "", "ｃ"}, {"ď", "ð", "ｄ"},
    {"é", "", "ｅ"},  {"ƒ", "", "ｆ"},  {"ĝ", "ğ", "ｇ"}, {"ĥ", "", "ｈ"},  {"í", "", "ｉ"}, {"ĵ", "", "ｊ"},
    {"ķ", "", "ｋ"},  {"ĺ", "ļ", "ｌ"}, {"ḿ", "", "ｍ"},  {"ñ", "ń", "ｎ"}, {"ó", "", "ｏ"}, {"ṕ", "þ", "ｐ"},
    {"ǫ", "", "ｑ"},  {"ŕ", "", "ｒ"},  {"š", "ś", "ｓ"}, {"ţ", "ť", "ｔ"}, {"ú", "", "ｕ"}, {"ṽ", "", "ｖ"},
    {"ŵ", "", "ｗ"},  {"ẋ", "", "ｘ"},  {"ý", "ÿ", "ｙ"}, {"ž", "", "ｚ"},
}};

constexpr std::string_view kPlainLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

bool IsLetter(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// What may stand between a "%" and the letter that ends a directive, in
// any runtime's reading: a position (1$), flags, a width or precision
// (digits, *, .), and the length letters of C and of the Microsoft runtime
// (hh, l, ll, L, q, j, z, t; I, I32, I64, w). A "%" is none of them, so
// that the next "%" is read afresh, as printf reads it.
bool MayContinueDirective(char c) noexcept {
  return (c >= '0' && c <= '9') || std::string_view("$#+- '.*hlLqjztIw").find(c) != std::string_view::npos;
}

// The length of what is kept from the "%" at `at`: "%%", or the "%", all
// that may continue a directive and the letter after it. That is at least
// all a printf reads as the directive there, whichever conversions it
// knows, so the directive reads the same in the pseudo-translation; what
// it keeps beyond ("%width" keeps "%wi") is only left unaccented.
std::size_t KeptAfterPercent(std::string_view text, std::size_t at) noexcept {
  std::size_t i = at + 1;
  if (i < text.size() && text[i] == '%') return 2;
  while (i < text.size() && MayContinueDirective(text[i])) ++i;
  if (i < text.size() && IsLetter(text[i])) ++i;
  return i - at;
}

std::size_t CharacterCount(std::string_view utf8) noexcept {
  std::size_t count = 0;
  for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

}  // namespace

std::string_view PseudoAlphabet::For(char letter) const noexcept {
  const std::size_t index = kPlainLetters.find(letter);
  return index == std::string_view::npos ? std::string_view() : replacement_[index];
}

PseudoAlphabet::PseudoAlphabet(const std::function<bool(std::string_view)>& writable) {
  for (std::size_t i = 0; i < replacement_.size(); ++i) {
    replacement_[i] = kPlainLetters.substr(i, 1);
    for (const std::string_view candidate : kLookAlikes[i]) {
      if (!candidate.empty() && writable(candidate)) {
        replacement_[i] = candidate;
        break;
      }
    }
  }
}

std::string PseudoText(std::string_view utf8, const PseudoAlphabet& alphabet, unsigned expand_percent) {
  if (utf8.empty()) return {};
  const std::size_t characters = CharacterCount(utf8);
  // In 64 bits: a long text padded many times over must not wrap a 32-bit
  // size; a padding no size can hold is memory that cannot be had.
  const std::uint64_t wanted = (std::uint64_t{characters} * expand_percent + 99) / 100;
  if (wanted > SIZE_MAX / 2) throw std::bad_alloc();
  const auto padding = static_cast<std::size_t>(wanted);
  std::string result;
  result.reserve(utf8.size() * 2 + padding + 2);
  result += '[';
  for (std::size_t i = 0; i < utf8.size();) {
    const char c = utf8[i];
    if (c == '%') {
      const std::size_t kept = KeptAfterPercent(utf8, i);
      result.append(utf8.substr(i, kept));
      i += kept;
    } else if (IsLetter(c)) {
      result.append(alphabet.For(c));
      ++i;
    } else {
      result += c;
      ++i;
    }
  }
  // " !!!!": a space keeps the padding apart from the text's last word.
  if (padding == 1) result += '!';
  if (padding > 1) result.append(" ").append(padding - 1, '!');
  result += ']';
  return result;
}

}  // namespace talvane_cli
