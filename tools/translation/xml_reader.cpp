// ReadXml: a strict XML 1.0 reader with namespaces, in one pass over UTF-8.
//
// A document in another encoding is made UTF-8 first (after its XML
// declaration, for ISO-8859-1 and US-ASCII), with every byte sequence that
// is no character written as the byte 0xFF, which no UTF-8 holds: the pass
// then refuses it where it stands, as it refuses a character that XML
// cannot hold.
#include "translation/xml_reader.h"

#include <algorithm>
#include <map>
#include <set>

namespace talvane_cli {
namespace {

// Declare refuses to bind the default namespace or any prefix but "xml" to either of these two
// names. The prefix "xml" needs no declaration, since Resolve answers it directly.
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

constexpr std::string_view kInvalidToken = "not well-formed (invalid token)";
constexpr std::string_view kUnclosedToken = "unclosed token";
constexpr std::string_view kPartialCharacter = "partial character";
constexpr std::string_view kNoElement = "no element found";
constexpr std::string_view kJunkAfter = "junk after document element";
constexpr std::string_view kSyntaxError = "syntax error";
constexpr std::string_view kBadDeclaration = "XML declaration not well-formed";
constexpr std::string_view kDuplicateAttribute = "duplicate attribute";
constexpr std::string_view kIncorrectEncoding = "encoding specified in XML declaration is incorrect";

bool IsSpace(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Surrogates, U+FFFE, U+FFFF and values past U+10FFFF fall between or beyond the ranges.
// ReadReference relies on this: it caps an overlong number at 0x110000, which is refused here.
bool IsXmlChar(char32_t c) noexcept {
  if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
  return c <= 0xD7FF || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// XML 1.0 (fifth edition), NameStartChar and NameChar. The colon is a name
// character there; the namespace rules take it apart afterwards.
bool IsNameStart(char32_t c) noexcept {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
  // The gaps are deliberate: 0xD7 and 0xF7 are the multiplication and division signs, and 0x37E is
  // the Greek question mark, none of which may be part of a name.
  return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c) noexcept {
  if (IsNameStart(c)) return true;
  // Digits, "-" and "." may continue a name but not start one. ReadQName needs that difference to
  // refuse a local part such as the "1a" of "x:1a".
  if (c < 0x80) return (c >= '0' && c <= '9') || c == '-' || c == '.';
  return c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// The UTF-8 character at p (p < end): its length, or 0 when the bytes are
// no character (an overlong form, a surrogate, past U+10FFFF, cut short).
std::size_t DecodeUtf8(const char* p, const char* end, char32_t* out) noexcept {
  const auto b0 = static_cast<unsigned char>(p[0]);
  if (b0 < 0x80) {
    *out = b0;
    return 1;
  }
  std::size_t length = 0;
  // These bounds are for the second byte alone, where a narrower range is what shuts out overlong
  // forms, surrogates and values past U+10FFFF. ED A0 80 would be U+D800: ED lowers `high` to 9F,
  // A0 is above it, and the result is 0.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  char32_t value = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    value = b0 & 0x1Fu;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    value = b0 & 0x0Fu;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    value = b0 & 0x07u;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    // Here are continuation bytes (80 to BF), C0 and C1, which could start only overlong forms,
    // and F5 to FF. That includes kNoCharacter, so a byte that a conversion marked is refused like
    // any other bad one.
    return 0;
  }
  if (static_cast<std::size_t>(end - p) < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(p[i]);
    if (b < low || b > high) return 0;
    // From the third byte on, any continuation byte will do. For E2 82 AC the value goes from 2 to
    // 0x82 and then to 0x20AC.
    low = 0x80;
    high = 0xBF;
    value = (value << 6) | (b & 0x3Fu);
  }
  *out = value;
  return length;
}

// Whether the bytes from p to the end are the start of a UTF-8 character
// that the end cut short.
bool IsCutShort(const char* p, const char* end) noexcept {
  const auto b0 = static_cast<unsigned char>(p[0]);
  const std::size_t length = b0 >= 0xC2 && b0 <= 0xDF   ? 2
                             : b0 >= 0xE0 && b0 <= 0xEF ? 3
                             : b0 >= 0xF0 && b0 <= 0xF4 ? 4
                                                        : 0;
  // SkipCharacter asks this after a failed decode, to tell a document that ends too early from one
  // with a wrong byte. E2 82 at the very end is cut short: E2 announces three bytes, two are left,
  // and 82 is a continuation byte.
  if (length == 0 || static_cast<std::size_t>(end - p) >= length) return false;
  for (const char* q = p + 1; q < end; ++q) {
    if ((static_cast<unsigned char>(*q) & 0xC0u) != 0x80) return false;
  }
  return true;
}

// The value is not checked here, so callers pass only what can be encoded: a unit that is no
// surrogate, a joined pair, a Latin-1 byte, or a reference that passed IsXmlChar. U+00E9 takes the
// second branch and becomes C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

constexpr char kNoCharacter = '\xFF';

std::string Utf8FromUtf16(std::string_view bytes, bool big_endian) {
  std::string out;
  // This is enough for the worst case: a two-byte unit becomes at most three bytes, and a
  // surrogate pair turns four bytes into four.
  out.reserve(bytes.size() + bytes.size() / 2);
  // Reads two bytes without a check of its own, so each use below first makes sure that the second
  // byte exists.
  const auto unit_at = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return big_endian ? (char32_t{a} << 8) | b : (char32_t{b} << 8) | a;
  };
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    const char32_t unit = unit_at(i);
    if (unit < 0xD800 || unit > 0xDFFF) {
      AppendUtf8(out, unit);
    } else if (unit < 0xDC00 && i + 3 < bytes.size() && unit_at(i + 2) >= 0xDC00 && unit_at(i + 2) <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of 2 below then
      // passes the second half, which the loop would otherwise meet alone and mark as bad.
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (unit_at(i + 2) - 0xDC00));
      i += 2;
    } else {
      // Just this unit is used up, so the next one is read on its own: D800 0041 becomes the bad
      // byte followed by "A".
      out += kNoCharacter;  // a surrogate without its other half
    }
  }
  if (i < bytes.size()) out += kNoCharacter;  // half a unit at the end
  return out;
}

std::string Utf8FromLatin1(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  // A Latin-1 byte is its own code point. The cast to unsigned char matters where char is signed:
  // without it, E9 would turn into a huge number instead of U+00E9.
  for (const char c : bytes) AppendUtf8(out, static_cast<unsigned char>(c));
  return out;
}

std::string Utf8FromAscii(std::string_view bytes) {
  std::string out(bytes);
  for (char& c : out) {
    // One byte replaces one byte, so the text keeps its length and the error is reported at the
    // right column.
    if (static_cast<unsigned char>(c) >= 0x80) c = kNoCharacter;
  }
  return out;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Folds only ASCII letters and so does not depend on the locale, which suits encoding names
    // and the reserved target "xml".
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

enum class Encoding { kUtf8, kUtf16Le, kUtf16Be, kLatin1, kAscii, kUnknown };

// Plain "UTF-16" is not here and comes out as kUnknown, because it does not say the byte order.
// ReadDocument settles that name from the bytes it has seen.
Encoding NamedEncoding(std::string_view name) noexcept {
  if (EqualsIgnoringCase(name, "UTF-8")) return Encoding::kUtf8;
  if (EqualsIgnoringCase(name, "UTF-16LE")) return Encoding::kUtf16Le;
  if (EqualsIgnoringCase(name, "UTF-16BE")) return Encoding::kUtf16Be;
  if (EqualsIgnoringCase(name, "ISO-8859-1")) return Encoding::kLatin1;
  if (EqualsIgnoringCase(name, "US-ASCII")) return Encoding::kAscii;
  return Encoding::kUnknown;
}

// Reads one document and is then used up, since nothing resets its state. ReadDocument settles the
// encoding, and ReadMarkupAndText then picks a method for each piece of markup, which moves p_
// past it or sets error_ and returns false. Names are kept as views into the text being read, so
// neither the caller's buffer nor converted_ may change while elements are open.
class Reader {
 public:
  explicit Reader(XmlHandler& handler) : handler_(handler) { xml_namespace_ = &*uris_.emplace(kXmlNamespace).first; }

  std::optional<XmlError> Read(std::string_view document) {
    if (ReadDocument(document)) return std::nullopt;
    // A false result always comes by way of Fail, Refuse or Stopped, so error_ is set here. A new
    // failure path must keep to that, or the caller would take the failure for success.
    return std::move(error_);
  }

 private:
  // One element still open: its name as written (for its end tag), as
  // resolved (for OnEnd), and how many namespace bindings it made.
  struct OpenElement {
    std::string_view qname;
    const std::string* space;  // nullptr: none
    std::string_view local;
    std::size_t bindings_mark;  // undo_'s size before its declarations
    // Also true for xmlns="", which pushes a null entry onto default_ that has to be popped like
    // any other.
    bool declared_default;
  };

  // These slots are reused from tag to tag. The value is a string of its own because normalising
  // and replacing references can make it differ from the text.
  struct RawAttribute {
    std::string_view qname;
    const char* at;
    std::string value;
  };

  using Bindings = std::map<std::string, std::vector<const std::string*>, std::less<>>;

  // The place is kContent exactly while stack_ holds an element. ReadEndTag depends on this when
  // it takes the last element without looking.
  enum class Place { kProlog, kContent, kEpilog };

  bool ReadDocument(std::string_view document) {
    const auto byte = [&](std::size_t i) {
      // Past the end the result is 0x100, which equals no byte, so the tests below also hold for
      // an empty or one-byte document.
      return i < document.size() ? static_cast<unsigned char>(document[i]) : 0x100u;
    };
    const auto starts_text = [](unsigned c) { return c == '<' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    Encoding family = Encoding::kUtf8;
    bool byte_order_mark = true;
    if (byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
      Begin(document.substr(3));
    } else if (byte(0) == 0xFF && byte(1) == 0xFE) {
      family = Encoding::kUtf16Le;
      converted_ = Utf8FromUtf16(document.substr(2), false);
    } else if (byte(0) == 0xFE && byte(1) == 0xFF) {
      family = Encoding::kUtf16Be;
      converted_ = Utf8FromUtf16(document.substr(2), true);
    } else {
      byte_order_mark = false;
      // Without a byte-order mark, UTF-16 shows in its first character,
      // which is "<" or a space: one byte of it is zero (XML 1.0,
      // appendix F, for a document that starts with its declaration).
      if (byte(0) == 0 && starts_text(byte(1))) {
        family = Encoding::kUtf16Be;
        converted_ = Utf8FromUtf16(document, true);
      } else if (byte(1) == 0 && starts_text(byte(0))) {
        family = Encoding::kUtf16Le;
        converted_ = Utf8FromUtf16(document, false);
      } else {
        Begin(document);
      }
    }
    if (family != Encoding::kUtf8) Begin(converted_);

    // The character after "<?xml" decides: "<?xml-stylesheet" is an ordinary processing
    // instruction and is left to the main loop.
    if (StartsWith("<?xml") && (end_ - p_ == 5 || IsSpace(p_[5]) || p_[5] == '?')) {
      std::string_view declared;
      const char* declared_at = nullptr;
      if (!ReadDeclaration(&declared, &declared_at)) return false;
      // Empty means that no encoding was declared, as ReadDeclaration refuses an empty name. What
      // the first bytes showed then stands.
      if (!declared.empty()) {
        Encoding named = NamedEncoding(declared);
        if (named == Encoding::kUnknown && EqualsIgnoringCase(declared, "UTF-16")) {
          // "UTF-16" agrees with whichever byte order was found. If the bytes are not UTF-16 at
          // all, either order serves, since the test below refuses both.
          named = family == Encoding::kUtf8 ? Encoding::kUtf16Le : family;
        }
        if (named == Encoding::kUnknown) {
          return Refuse(declared_at, "unknown encoding '" + std::string(declared) +
                                         "': the file is read in UTF-8, UTF-16, ISO-8859-1 or US-ASCII");
        }
        const bool utf16 = named == Encoding::kUtf16Le || named == Encoding::kUtf16Be;
        // A UTF-8 byte-order mark before a declared ISO-8859-1 is a file
        // that an editor made UTF-8 and left the declaration of: refused,
        // rather than read as two characters for each accent.
        if (family == Encoding::kUtf8 ? utf16 || (byte_order_mark && named != Encoding::kUtf8) : named != family) {
          return Fail(declared_at, kIncorrectEncoding);
        }
        if (named == Encoding::kLatin1 || named == Encoding::kAscii) {
          // Only what follows the declaration is converted; the declaration itself has just been
          // read as ASCII. converted_ is still unused at this point, because a document that was
          // UTF-16 has failed the test above.
          const std::string_view rest(p_, static_cast<std::size_t>(end_ - p_));
          converted_ = named == Encoding::kLatin1 ? Utf8FromLatin1(rest) : Utf8FromAscii(rest);
          // Counts the declaration's lines and columns while mark_ still points into the old
          // buffer. The count then carries on in the new one; after the switch, the two pointers
          // could no longer be compared.
          PositionAt(p_);
          mark_ = converted_.data();
          p_ = converted_.data();
          end_ = p_ + converted_.size();
        }
      }
    }
    return ReadMarkupAndText();
  }

  // Sets where counting starts but leaves line_ and column_ alone. As the byte-order mark is cut
  // off beforehand, the first real character is at column 1.
  void Begin(std::string_view text) {
    p_ = text.data();
    end_ = p_ + text.size();
    mark_ = p_;
  }

  bool StartsWith(std::string_view literal) const noexcept {
    // The length is tested first, so that no view reaches past the end of the text.
    return static_cast<std::size_t>(end_ - p_) >= literal.size() && std::string_view(p_, literal.size()) == literal;
  }

  bool SkipSpace() noexcept {
    const char* start = p_;
    while (p_ < end_ && IsSpace(*p_)) ++p_;
    // Tells whether there was any space, which ReadStartTag and ReadDeclaration need where XML
    // requires some between two parts.
    return p_ != start;
  }

  // <?xml version="1.x" encoding="..." standalone="yes|no"?>, at the start.
  bool ReadDeclaration(std::string_view* encoding, const char** encoding_at) {
    p_ += 5;
    // Reads name="value" with optional space around the "=". On failure p_ stays at the offending
    // character, which is where the caller reports it. A "<" or ">" ends the search for the
    // closing quote, so a forgotten quote does not swallow the document.
    const auto value = [&](std::string_view name, std::string_view* out) {
      if (!StartsWith(name)) return false;
      p_ += name.size();
      SkipSpace();
      if (p_ == end_ || *p_ != '=') return false;
      ++p_;
      SkipSpace();
      if (p_ == end_ || (*p_ != '"' && *p_ != '\'')) return false;
      const char quote = *p_++;
      const char* start = p_;
      while (p_ < end_ && *p_ != quote && *p_ != '<' && *p_ != '>') ++p_;
      if (p_ == end_ || *p_ != quote) return false;
      *out = std::string_view(start, static_cast<std::size_t>(p_ - start));
      ++p_;
      return true;
    };
    std::string_view version;
    if (!SkipSpace() || !value("version", &version)) return Fail(p_, kBadDeclaration);
    // "1." and at least one digit: "1.0" and "1.1" pass, "1." and "2.0" do not.
    const bool version_ok =
        version.size() > 2 && version.substr(0, 2) == "1." &&
        std::all_of(version.begin() + 2, version.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!version_ok) return Fail(version.data(), kBadDeclaration);
    // The order is fixed: version, encoding, standalone. A part out of order, or one with no space
    // before it, is left standing where "?>" is expected and is refused there.
    bool space = SkipSpace();
    if (space && StartsWith("encoding")) {
      if (!value("encoding", encoding)) return Fail(p_, kBadDeclaration);
      const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
      const auto name_char = [&](char c) {
        return letter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
      };
      if (encoding->empty() || !letter(encoding->front()) ||
          !std::all_of(encoding->begin(), encoding->end(), name_char)) {
        return Fail(encoding->data(), kBadDeclaration);
      }
      *encoding_at = encoding->data();
      space = SkipSpace();
    }
    if (space && StartsWith("standalone")) {
      std::string_view standalone;
      if (!value("standalone", &standalone)) return Fail(p_, kBadDeclaration);
      if (standalone != "yes" && standalone != "no") return Fail(standalone.data(), kBadDeclaration);
      SkipSpace();
    }
    if (!StartsWith("?>")) return Fail(p_, kBadDeclaration);
    p_ += 2;
    return true;
  }

  // The document after its declaration: markup and text, in one loop.
  bool ReadMarkupAndText() {
    while (p_ < end_) {
      if (*p_ == '<') {
        // A "<" that is the last byte gives '\0' here and goes on to ReadStartTag, which reports
        // the unclosed token, unless the root element has already ended.
        const char next = end_ - p_ > 1 ? p_[1] : '\0';
        bool ok = false;
        if (next == '?') {
          ok = ReadProcessingInstruction();
        } else if (next == '!') {
          if (StartsWith("<!--")) {
            ok = ReadComment();
          } else if (place_ == Place::kContent && StartsWith("<![CDATA[")) {
            ok = ReadCData();
          } else if (place_ == Place::kProlog && StartsWith("<!DOCTYPE")) {
            // As no document type is accepted, no document can declare entities of its own. This
            // is why ReadReference needs to know only the five predefined ones.
            return Refuse(p_, "the file has a document type declaration (<!DOCTYPE>), which XLIFF has no use for");
          } else {
            return Fail(p_, place_ == Place::kEpilog   ? kJunkAfter
                            : place_ == Place::kProlog ? kSyntaxError
                                                       : kInvalidToken);
          }
        } else if (place_ == Place::kEpilog) {
          return Fail(p_, kJunkAfter);
        } else if (next == '/') {
          // Keeps ReadEndTag from running with an empty stack_.
          if (place_ != Place::kContent) return Fail(p_, kSyntaxError);
          ok = ReadEndTag();
        } else {
          ok = ReadStartTag();
        }
        if (!ok) return false;
      } else if (place_ == Place::kContent) {
        if (!ReadText()) return false;
      } else if (IsSpace(*p_)) {
        ++p_;
      } else {
        return Fail(p_, place_ == Place::kEpilog ? kJunkAfter : kInvalidToken);
      }
    }
    // Reached by a document with no element at all and also by one that ends while elements are
    // still open.
    if (place_ != Place::kEpilog) return Fail(p_, kNoElement);
    return true;
  }

  // Character data up to the next "<", its references replaced and its
  // line ends made LF.
  bool ReadText() {
    // Unchanged bytes are copied in runs: `run` is the start of what is not yet in text_. The
    // handler is not called here, so text broken up by references, comments or CDATA sections
    // still reaches it in one piece, from FlushText at the next tag.
    const char* run = p_;
    while (p_ < end_) {
      const auto c = static_cast<unsigned char>(*p_);
      if (c >= 0x20 && c < 0x80) {
        if (c == '<') break;
        if (c == '&') {
          text_.append(run, p_);
          if (!ReadReference(&text_)) return false;
          run = p_;
          continue;
        }
        // XML forbids a literal "]]>" in text. Written as "]]&gt;" it passes, because the
        // reference is replaced without being looked at again.
        if (c == ']' && end_ - p_ >= 3 && p_[1] == ']' && p_[2] == '>') return Fail(p_, kInvalidToken);
        ++p_;
      } else if (!Character(&run, &text_)) {
        return false;
      }
    }
    text_.append(run, p_);
    return true;
  }

  // The character at p_ outside the plain ASCII range: a line end made
  // LF, a tab, or a character of more bytes, checked; anything else is
  // refused. `run` is where the bytes not yet copied to `out` start.
  bool Character(const char** run, std::string* out) {
    const auto c = static_cast<unsigned char>(*p_);
    if (c == '\r') {
      // The bytes before the CR are copied first, then an LF stands in for it, and the run starts
      // again after the CR and an LF that may follow. A CR written as &#13; does not come this way
      // and stays a CR.
      out->append(*run, p_);
      *out += '\n';
      ++p_;
      if (p_ < end_ && *p_ == '\n') ++p_;
      *run = p_;
      return true;
    }
    // An LF, a tab or a longer character stays part of the run and is copied with it later, so
    // `run` is not moved.
    if (c == '\n' || c == '\t') {
      ++p_;
      return true;
    }
    return SkipCharacter();
  }

  // Past one character of any kind but CR, checked.
  bool SkipCharacter() {
    char32_t value = 0;
    const std::size_t length = DecodeUtf8(p_, end_, &value);
    if (length == 0 || !IsXmlChar(value)) {
      // Needs p_ < end_, as DecodeUtf8 reads the first byte at once. This is also where a byte
      // marked by a conversion turns into an error at its own position.
      return Fail(p_, length == 0 && IsCutShort(p_, end_) ? kPartialCharacter : kInvalidToken);
    }
    p_ += length;
    return true;
  }

  // A name as XML 1.0 has it (colons allowed); false when none starts here.
  bool ReadName() {
    // Reports nothing itself. If no name starts here p_ has not moved, and callers tell the end of
    // the document from a wrong character by comparing it with end_. A bad byte inside a name just
    // ends the name, and the caller then stumbles over it.
    char32_t value = 0;
    std::size_t length = p_ < end_ ? DecodeUtf8(p_, end_, &value) : 0;
    if (length == 0 || !IsNameStart(value)) return false;
    do {
      p_ += length;
      length = p_ < end_ ? DecodeUtf8(p_, end_, &value) : 0;
    } while (length != 0 && IsNameChar(value));
    return true;
  }

  // A qualified name of the namespaces: a name with at most one colon,
  // which neither starts it nor ends it, nor is followed by a digit, "-"
  // or "." (the local part is itself a name).
  bool ReadQName(std::string_view* qname) {
    const char* start = p_;
    if (!ReadName()) return Fail(p_, p_ == end_ ? kUnclosedToken : kInvalidToken);
    *qname = std::string_view(start, static_cast<std::size_t>(p_ - start));
    const std::size_t colon = qname->find(':');
    if (colon == std::string_view::npos) return true;
    char32_t first = 0;
    // The order of the tests matters: a colon at the end is ruled out before the character after
    // it is decoded. Both "a:b:c" and "x:1a" are reported at their first colon.
    if (colon == 0 || colon + 1 == qname->size() || qname->find(':', colon + 1) != std::string_view::npos ||
        DecodeUtf8(start + colon + 1, p_, &first) == 0 || !IsNameStart(first)) {
      return Fail(start + colon, kInvalidToken);
    }
    return true;
  }

  // &name; or &#number; or &#xhex;, at p_, appended to `out`.
  bool ReadReference(std::string* out) {
    const char* amp = p_++;
    if (p_ < end_ && *p_ == '#') {
      ++p_;
      const bool hex = p_ < end_ && *p_ == 'x';
      if (hex) ++p_;
      char32_t value = 0;
      const char* digits = p_;
      for (; p_ < end_; ++p_) {
        const char c = *p_;
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
          digit = static_cast<unsigned>(c - '0');
        } else if (hex && c >= 'a' && c <= 'f') {
          digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (hex && c >= 'A' && c <= 'F') {
          digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
          break;
        }
        // Capping at each step keeps the number from overflowing: 0x110000 * 16 + 15 still fits in
        // 32 bits, and once capped it stays capped. Without this, a long run of digits could wrap
        // round to a valid character. Leading zeros do no harm.
        value = std::min<char32_t>(value * (hex ? 16 : 10) + digit, 0x110000);
      }
      if (p_ == end_) return Fail(p_, kUnclosedToken);
      // The first test catches a reference without digits, "&#;" or "&#x;".
      if (p_ == digits || *p_ != ';') return Fail(p_, kInvalidToken);
      ++p_;
      if (!IsXmlChar(value)) return Fail(amp, "reference to invalid character number");
      // The character goes straight to the output and is not read as markup again: &#60; gives a
      // "<" that opens no tag, and "&#38;lt;" gives the text "&lt;".
      AppendUtf8(*out, value);
      return true;
    }
    const char* name = p_;
    if (!ReadName()) return Fail(p_, p_ == end_ ? kUnclosedToken : kInvalidToken);
    if (p_ == end_) return Fail(p_, kUnclosedToken);
    if (*p_ != ';') return Fail(p_, kInvalidToken);
    const std::string_view entity(name, static_cast<std::size_t>(p_ - name));
    ++p_;
    if (entity == "lt") {
      *out += '<';
    } else if (entity == "gt") {
      *out += '>';
    } else if (entity == "amp") {
      *out += '&';
    } else if (entity == "apos") {
      *out += '\'';
    } else if (entity == "quot") {
      *out += '"';
    } else {
      return Fail(amp, "undefined entity");
    }
    return true;
  }

  // An attribute's value after its opening quote, normalised: each
  // whitespace character written as such (CR LF as one) is a space, and
  // references are replaced.
  bool ReadAttributeValue(char quote, std::string* out) {
    // The string belongs to a reused slot in raw_ and still holds the value from an earlier tag.
    out->clear();
    const char* run = p_;
    while (true) {
      if (p_ == end_) return Fail(p_, kUnclosedToken);
      const auto c = static_cast<unsigned char>(*p_);
      if (c == static_cast<unsigned char>(quote)) break;
      if (c == '<') return Fail(p_, kInvalidToken);
      if (c == '&') {
        out->append(run, p_);
        // A tab or line end written as a reference, such as &#10;, is appended here as it is. Only
        // those written as characters become a space below.
        if (!ReadReference(out)) return false;
        run = p_;
      } else if (c == '\t' || c == '\n' || c == '\r') {
        out->append(run, p_);
        *out += ' ';
        ++p_;
        if (c == '\r' && p_ < end_ && *p_ == '\n') ++p_;
        run = p_;
      } else if (c >= 0x20 && c < 0x80) {
        ++p_;
      } else if (!SkipCharacter()) {
        return false;
      }
    }
    out->append(run, p_);
    ++p_;
    return true;
  }

  // All attributes are read before any name is resolved, since a declaration may follow the names
  // that use it, as in <a:x a:y="1" xmlns:a="u">. The order from there is fixed: Declare, Resolve,
  // ResolveAttributes, then the pending text, then OnStart.
  bool ReadStartTag() {
    const char* tag = p_++;
    std::string_view qname;
    if (!ReadQName(&qname)) return false;
    std::size_t count = 0;
    bool empty = false;
    while (true) {
      const bool space = SkipSpace();
      if (p_ == end_) return Fail(p_, kUnclosedToken);
      if (*p_ == '>') {
        ++p_;
        break;
      }
      if (*p_ == '/') {
        if (end_ - p_ < 2) return Fail(end_, kUnclosedToken);
        if (p_[1] != '>') return Fail(p_ + 1, kInvalidToken);
        p_ += 2;
        empty = true;
        break;
      }
      if (!space) return Fail(p_, kInvalidToken);
      // raw_ grows but does not shrink, so `count`, not raw_.size(), says how many slots belong to
      // this tag. The reference below is taken after any growth and is not used beyond this turn
      // of the loop, so it stays valid.
      if (count == raw_.size()) raw_.emplace_back();
      RawAttribute& attribute = raw_[count++];
      attribute.at = p_;
      if (!ReadQName(&attribute.qname)) return false;
      SkipSpace();
      if (p_ == end_) return Fail(p_, kUnclosedToken);
      if (*p_ != '=') return Fail(p_, kInvalidToken);
      ++p_;
      SkipSpace();
      if (p_ == end_) return Fail(p_, kUnclosedToken);
      if (*p_ != '"' && *p_ != '\'') return Fail(p_, kInvalidToken);
      const char quote = *p_++;
      if (!ReadAttributeValue(quote, &attribute.value)) return false;
    }
    // The new element is not on the stack yet, so kXmlMaxDepth levels are allowed and one more is
    // refused, even one written as <x/>.
    if (stack_.size() == kXmlMaxDepth) {
      return Refuse(tag, "elements are nested more than " + std::to_string(kXmlMaxDepth) + " deep");
    }
    // The size of undo_ has to be taken before Declare adds to it, or Undo would leave this
    // element's bindings in force.
    OpenElement element{qname, nullptr, qname, undo_.size(), false};
    if (!Declare(tag, count, &element) || !Resolve(tag, qname, true, &element.space, &element.local) ||
        !ResolveAttributes(tag, count)) {
      return false;
    }
    // The text before this tag belongs before it, so the handler gets it ahead of OnStart. It is
    // held back until the whole tag has been checked.
    if (!FlushText()) return false;
    name_ = {element.space != nullptr ? std::string_view(*element.space) : std::string_view(), element.local};
    const Position at = PositionAt(tag);
    if (!handler_.OnStart(name_, attributes_, at.line, at.column)) return Stopped();
    // An empty element is not pushed on stack_, so its end is reported and its bindings are undone
    // here. If it is the root, the document's content is over.
    if (empty) {
      if (!handler_.OnEnd(name_)) return Stopped();
      Undo(element);
      if (stack_.empty()) place_ = Place::kEpilog;
      return true;
    }
    stack_.push_back(element);
    place_ = Place::kContent;
    return true;
  }

  // The start tag's namespace declarations, in scope from its own name on.
  bool Declare(const char* tag, std::size_t count, OpenElement* element) {
    declared_.clear();
    bool default_seen = false;
    for (std::size_t i = 0; i < count; ++i) {
      const RawAttribute& attribute = raw_[i];
      if (attribute.qname == "xmlns") {
        if (default_seen) return Fail(attribute.at, kDuplicateAttribute);
        default_seen = true;
        if (attribute.value == kXmlNamespace || attribute.value == kXmlnsNamespace) {
          return Fail(tag, "prefix must not be bound to one of the reserved namespace names");
        }
        // xmlns="" takes elements out of the default namespace, which the null entry expresses.
        // Intern keeps a copy, because the slot's value is overwritten by a later tag.
        default_.push_back(attribute.value.empty() ? nullptr : Intern(attribute.value));
        element->declared_default = true;
      } else if (attribute.qname.substr(0, 6) == "xmlns:") {
        declared_.push_back(attribute.qname.substr(6));
      }
    }
    // A prefix declared twice must be caught here, as ResolveAttributes passes over the
    // declarations and would not see it.
    if (declared_.size() > 1) {
      std::sort(declared_.begin(), declared_.end());
      const auto twice = std::adjacent_find(declared_.begin(), declared_.end());
      if (twice != declared_.end()) {  // at the later one, after its "xmlns:"
        return Fail(std::max(twice->data(), std::next(twice)->data()) - 6, kDuplicateAttribute);
      }
    }
    for (std::size_t i = 0; i < count; ++i) {
      const RawAttribute& attribute = raw_[i];
      if (attribute.qname.substr(0, 6) != "xmlns:") continue;
      const std::string_view prefix = attribute.qname.substr(6);
      if (prefix == "xmlns") return Fail(tag, "reserved prefix (xmlns) must not be declared or undeclared");
      if (prefix == "xml") {
        if (attribute.value != kXmlNamespace) {
          return Fail(tag, "reserved prefix (xml) must not be undeclared or bound to another namespace name");
        }
        continue;  // bound as it always is
      }
      // An empty value is allowed only for the default namespace, not for a prefix.
      if (attribute.value.empty()) return Fail(tag, "must not undeclare prefix");
      if (attribute.value == kXmlNamespace || attribute.value == kXmlnsNamespace) {
        return Fail(tag, "prefix must not be bound to one of the reserved namespace names");
      }
      auto binding = bindings_.find(prefix);
      if (binding == bindings_.end()) binding = bindings_.emplace(std::string(prefix), Bindings::mapped_type()).first;
      binding->second.push_back(Intern(attribute.value));
      // Storing the iterator is sound because a std::map keeps its iterators valid while other
      // entries are added, and entries are not erased here. A prefix that went out of scope leaves
      // an empty list behind, which is why Resolve also tests for that.
      undo_.push_back(binding);
    }
    return true;
  }

  // The namespace and local part of a qualified name: an element's
  // unprefixed name is in the default namespace, an attribute's in none.
  bool Resolve(const char* tag, std::string_view qname, bool element, const std::string** space,
               std::string_view* local) {
    const std::size_t colon = qname.find(':');
    if (colon == std::string_view::npos) {
      *space = element && !default_.empty() ? default_.back() : nullptr;
      *local = qname;
      return true;
    }
    const std::string_view prefix = qname.substr(0, colon);
    *local = qname.substr(colon + 1);
    if (prefix == "xml") {
      *space = xml_namespace_;
      return true;
    }
    const auto binding = bindings_.find(prefix);
    if (binding == bindings_.end() || binding->second.empty()) return Fail(tag, "unbound prefix");
    *space = binding->second.back();
    return true;
  }

  // The attributes as the handler gets them, each name unique.
  bool ResolveAttributes(const char* tag, std::size_t count) {
    attributes_.clear();
    resolved_.clear();
    for (std::size_t i = 0; i < count; ++i) {
      const RawAttribute& attribute = raw_[i];
      if (attribute.qname == "xmlns" || attribute.qname.substr(0, 6) == "xmlns:") continue;
      const std::string* space = nullptr;
      std::string_view local;
      if (!Resolve(tag, attribute.qname, false, &space, &local)) return false;
      resolved_.push_back({space, local, attribute.at});
    }
    // Names that differ as written can be the same once resolved: a:x and b:x are duplicates if
    // both prefixes stand for one namespace. The check therefore has to wait until the prefixes
    // are known.
    if (resolved_.size() > 1) {
      // A copy is sorted because the loop below pairs resolved_ with raw_ by position and needs
      // the document's order.
      std::vector<ResolvedName> sorted = resolved_;
      std::sort(sorted.begin(), sorted.end());
      const auto twice = std::adjacent_find(sorted.begin(), sorted.end());
      if (twice != sorted.end()) return Fail(std::max(twice->at, std::next(twice)->at), kDuplicateAttribute);
    }
    std::size_t next = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const RawAttribute& attribute = raw_[i];
      // Must skip exactly what the first loop skipped, or `next` would give attributes each
      // other's names.
      if (attribute.qname == "xmlns" || attribute.qname.substr(0, 6) == "xmlns:") continue;
      const ResolvedName& name = resolved_[next++];
      const std::string_view space = name.space != nullptr ? std::string_view(*name.space) : std::string_view();
      attributes_.push_back({{space, name.local}, attribute.value});
    }
    return true;
  }

  bool ReadEndTag() {
    p_ += 2;
    const char* start = p_;
    // ReadName is enough, without the rules for colons: a name that breaks them cannot equal the
    // start tag's, which ReadQName has checked.
    if (!ReadName()) return Fail(p_, p_ == end_ ? kUnclosedToken : kInvalidToken);
    const std::string_view qname(start, static_cast<std::size_t>(p_ - start));
    SkipSpace();
    if (p_ == end_) return Fail(p_, kUnclosedToken);
    if (*p_ != '>') return Fail(p_, kInvalidToken);
    ++p_;
    const OpenElement element = stack_.back();
    // Compared as written, so </b:x> does not close <a:x>, even if both prefixes stand for the
    // same namespace.
    if (qname != element.qname) return Fail(start, "mismatched tag");
    if (!FlushText()) return false;
    name_ = {element.space != nullptr ? std::string_view(*element.space) : std::string_view(), element.local};
    if (!handler_.OnEnd(name_)) return Stopped();
    Undo(element);
    stack_.pop_back();
    if (stack_.empty()) place_ = Place::kEpilog;
    return true;
  }

  // The end of an element's namespace declarations.
  void Undo(const OpenElement& element) {
    // Each entry of undo_ stands for one namespace pushed for its prefix. Taking them back down to
    // the mark brings back what an outer element had bound.
    while (undo_.size() > element.bindings_mark) {
      undo_.back()->second.pop_back();
      undo_.pop_back();
    }
    if (element.declared_default) default_.pop_back();
  }

  bool ReadComment() {
    // Past "<!--" as a whole, so that its hyphens cannot count towards the end: "<!-->" does not
    // close itself.
    p_ += 4;
    while (true) {
      if (p_ == end_) return Fail(p_, kUnclosedToken);
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '-' && end_ - p_ > 1 && p_[1] == '-') {
        if (end_ - p_ == 2) return Fail(end_, kUnclosedToken);
        // A comment that ends in "--->" is refused here as well, since its first two hyphens are
        // followed by a third.
        if (p_[2] != '>') return Fail(p_, kInvalidToken);  // "--" within a comment
        p_ += 3;
        return true;
      }
      if ((c >= 0x20 && c < 0x80) || c == '\r') {
        ++p_;
      } else if (!SkipCharacter()) {
        return false;
      }
    }
  }

  bool ReadProcessingInstruction() {
    const char* tag = p_;
    p_ += 2;
    const char* start = p_;
    if (!ReadName()) return Fail(p_, p_ == end_ ? kUnclosedToken : kInvalidToken);
    const std::string_view target(start, static_cast<std::size_t>(p_ - start));
    if (target.find(':') != std::string_view::npos) return Fail(start, kInvalidToken);
    // Reached when something stands before the declaration, even a blank line, since ReadDocument
    // looks for it only at the very start.
    if (target == "xml") return Fail(tag, "XML or text declaration not at start of entity");
    if (EqualsIgnoringCase(target, "xml")) return Fail(start, kInvalidToken);
    // Without a space, the target must be followed at once by "?>": <?a?> is accepted, while
    // <?a+b?> is refused at the "+".
    if (!SkipSpace()) {
      if (end_ - p_ < 2) return Fail(end_, kUnclosedToken);
      if (p_[0] != '?' || p_[1] != '>') return Fail(p_, kInvalidToken);
    }
    while (true) {
      if (p_ == end_) return Fail(p_, kUnclosedToken);
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '?' && end_ - p_ > 1 && p_[1] == '>') {
        p_ += 2;
        return true;
      }
      if ((c >= 0x20 && c < 0x80) || c == '\r') {
        ++p_;
      } else if (!SkipCharacter()) {
        return false;
      }
    }
  }

  bool ReadCData() {
    // Past "<![CDATA[". Up to the first "]]>", "<" and "&" are plain text here, and line ends are
    // made LF as in ReadText. The result joins text_, so the handler cannot tell it from ordinary
    // text.
    p_ += 9;
    const char* run = p_;
    while (true) {
      if (p_ == end_) return Fail(p_, "unclosed CDATA section");
      const auto c = static_cast<unsigned char>(*p_);
      if (c == ']' && end_ - p_ >= 3 && p_[1] == ']' && p_[2] == '>') break;
      if (c >= 0x20 && c < 0x80) {
        ++p_;
      } else if (!Character(&run, &text_)) {
        return false;
      }
    }
    text_.append(run, p_);
    p_ += 3;
    return true;
  }

  bool FlushText() {
    // The handler is not called for empty text, so neither <a></a> nor an empty CDATA section
    // alone leads to OnText.
    if (text_.empty()) return true;
    const bool go_on = handler_.OnText(text_);
    text_.clear();
    return go_on || Stopped();
  }

  // Equal names share one entry, and a std::set does not move its entries. Namespaces can thus be
  // compared by address, and views of them stay valid as long as the Reader.
  const std::string* Intern(const std::string& uri) { return &*uris_.insert(uri).first; }

  struct Position {
    std::uint64_t line;
    std::uint64_t column;
  };

  // The line and column of `at`, counted on from the last place asked
  // about, so that the count goes over each byte once. Columns count
  // characters (the bytes that start one).
  Position PositionAt(const char* at) noexcept {
    // Positions have to be asked for in rising order: for a place before mark_, the loop does not
    // run and the result is that of mark_.
    for (; mark_ < at; ++mark_) {
      const auto c = static_cast<unsigned char>(*mark_);
      if (c == '\n') {
        if (!after_cr_) ++line_;
        column_ = 1;
        after_cr_ = false;
      } else if (c == '\r') {
        ++line_;
        column_ = 1;
        after_cr_ = true;
      } else {
        after_cr_ = false;
        if ((c & 0xC0u) != 0x80) ++column_;
      }
    }
    return {line_, column_};
  }

  // Returns false so that a caller can report and leave in one statement. The message is copied,
  // since some callers pass a string built on the spot.
  bool Fail(const char* at, std::string_view message) {
    const Position position = PositionAt(at);
    error_ = XmlError{position.line, position.column, std::string(message), false};
    return false;
  }

  bool Refuse(const char* at, std::string_view message) {
    Fail(at, message);
    error_->refused = true;
    return false;
  }

  bool Stopped() {
    const Position position = PositionAt(p_);
    // The empty message sets a stop asked for by the handler apart from an error in the document.
    // The position is where reading had got to, past the tag just read.
    error_ = XmlError{position.line, position.column, std::string(), false};
    return false;
  }

  struct ResolvedName {
    const std::string* space;
    std::string_view local;
    const char* at;  // where it is written
    bool operator<(const ResolvedName& other) const noexcept {
      // std::less gives unrelated pointers a consistent order, which a plain "<" does not promise.
      // The order itself means nothing; it only has to bring equal names together for
      // adjacent_find. `at` is left out, or duplicates would not compare equal.
      return space != other.space ? std::less<>()(space, other.space) : local < other.local;
    }
    bool operator==(const ResolvedName& other) const noexcept { return space == other.space && local == other.local; }
  };

  XmlHandler& handler_;
  std::string converted_;  // the document in UTF-8, where it was not
  const char* p_ = nullptr;
  const char* end_ = nullptr;
  Place place_ = Place::kProlog;

  const char* mark_ = nullptr;  // where line_ and column_ hold
  std::uint64_t line_ = 1;
  std::uint64_t column_ = 1;
  bool after_cr_ = false;

  std::set<std::string, std::less<>> uris_;  // every namespace named, once: compared by address
  const std::string* xml_namespace_ = nullptr;
  Bindings bindings_;                        // each prefix's namespaces, the innermost last
  std::vector<Bindings::iterator> undo_;     // the bindings made, in order
  std::vector<const std::string*> default_;  // the default namespace declarations in scope
  std::vector<OpenElement> stack_;

  std::string text_;  // the character data since the last tag
  std::vector<RawAttribute> raw_;
  std::vector<std::string_view> declared_;
  std::vector<ResolvedName> resolved_;
  std::vector<XmlAttribute> attributes_;
  XmlName name_;
  std::optional<XmlError> error_;
};

}  // namespace

// The handler is called while reading goes on, so it may already have received elements and text
// when an error turns up further down. A caller that gets an error should not use what its handler
// has collected. On success the result is empty.
std::optional<XmlError> ReadXml(std::string_view document, XmlHandler& handler) {
  Reader reader(handler);
  return reader.Read(document);
}

}  // namespace talvane_cli
