// A strict check of JSON text (RFC 8259): one value, then nothing but
// white space; strings of valid UTF-8 (no overlong form, no surrogate, no
// code point past U+10FFFF) without raw control characters; escapes only
// those JSON has, \u with four hex digits and surrogates in pairs.
#pragma once

#include <cstddef>
#include <string_view>

namespace talvane_fuzz {

// Recursive descent over a borrowed view, with one cursor, at_, that only moves forward. Valid
// drives it: Value picks a parser from the next byte, and Object and Array call Value again for
// what they hold. The first mismatch returns false through every level and leaves the cursor where
// it stopped, so each call of Valid starts a new object. Nothing is decoded for the caller or
// stored, so repeated keys in an object pass.
class JsonCheck {
 public:
  static bool Valid(std::string_view text) {
    JsonCheck check(text);
    check.Space();
    if (!check.Value(0)) return false;
    check.Space();
    return check.at_ == text.size();
  }

 private:
  // Bounds the recursion, and so the stack. The outermost value has depth 0, so 257 nested arrays
  // pass if the innermost is empty, while a value inside that one would be at depth 257 and fails.
  static constexpr int kMaxDepth = 256;

  explicit JsonCheck(std::string_view text) : text_(text) {}

  bool Done() const { return at_ >= text_.size(); }
  // Needs !Done(). The cast keeps bytes from 0x80 up above ASCII in comparisons where char is
  // signed.
  unsigned char Peek() const { return static_cast<unsigned char>(text_[at_]); }
  void Space() {
    while (!Done() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) ++at_;
  }
  bool Take(char c) {
    if (Done() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  bool Word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool Value(int depth) {
    if (Done() || depth > kMaxDepth) return false;
    switch (Peek()) {
      case '{': return Object(depth);
      case '[': return Array(depth);
      case '"': return String();
      case 't': return Word("true");
      case 'f': return Word("false");
      case 'n': return Word("null");
      default: return Number();
    }
  }

  bool Object(int depth) {
    ++at_;
    Space();
    if (Take('}')) return true;
    for (;;) {
      Space();
      // String() steps over its first byte unchecked, so the quote must be seen here.
      if (Done() || Peek() != '"' || !String()) return false;
      Space();
      if (!Take(':')) return false;
      Space();
      if (!Value(depth + 1)) return false;
      Space();
      if (Take('}')) return true;
      // After a comma the loop demands another key, so {"a":1,} fails.
      if (!Take(',')) return false;
    }
  }

  bool Array(int depth) {
    ++at_;
    Space();
    if (Take(']')) return true;
    for (;;) {
      Space();
      if (!Value(depth + 1)) return false;
      Space();
      if (Take(']')) return true;
      if (!Take(',')) return false;
    }
  }

  bool Digits() {
    const std::size_t start = at_;
    while (!Done() && Peek() >= '0' && Peek() <= '9') ++at_;
    return at_ > start;
  }

  bool Number() {
    Take('-');
    if (Take('0')) {
      // A leading zero stands alone: 0 and -0.5 pass, 01 does not.
      if (!Done() && Peek() >= '0' && Peek() <= '9') return false;
    } else if (!Digits()) {
      return false;
    }
    if (Take('.') && !Digits()) return false;
    if (!Done() && (Peek() == 'e' || Peek() == 'E')) {
      ++at_;
      // At most one sign is taken, so 1e+-5 fails at Digits().
      if (!Take('+')) Take('-');
      if (!Digits()) return false;
    }
    return true;
  }

  int Hex4() {
    // at_ never passes the end, so the subtraction cannot wrap.
    if (text_.size() - at_ < 4) return -1;
    int value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      int digit;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else {
        return -1;
      }
      value = value * 16 + digit;
    }
    return value;
  }

  // One UTF-8 character at the cursor, of two bytes or more.
  bool Utf8() {
    const unsigned char lead = Peek();
    std::size_t length;
    unsigned long code;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07;
    } else {
      return false;
    }
    if (text_.size() - at_ < length) return false;
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(text_[at_ + i]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // The least code point that needs this length. E0 9F BF decodes to 0x7FF, below 0x800, and is
    // refused as overlong.
    const unsigned long least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    at_ += length;
    return true;
  }

  bool String() {
    ++at_;
    for (;;) {
      if (Done()) return false;
      const unsigned char c = Peek();
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20) return false;
      if (c >= 0x80) {
        if (!Utf8()) return false;
        continue;
      }
      ++at_;
      if (c != '\\') continue;
      if (Done()) return false;
      const char e = text_[at_++];
      if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' || e == 't') continue;
      if (e != 'u') return false;
      const int unit = Hex4();
      if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        if (!Take('\\') || !Take('u')) return false;
        const int low = Hex4();
        // Hex4's -1 for bad digits also falls below 0xDC00.
        if (low < 0xDC00 || low > 0xDFFF) return false;
      }
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace talvane_fuzz
