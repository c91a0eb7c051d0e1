/*
 * Turns translation units into gettext PO text and parses PO text back into entries. Writing goes
 * straight to an Output, with each string escaped so that it fits on one line. Reading splits the
 * file into lines, gathers keywords and strings into one pending entry, and hands it on once the
 * next entry, a blank line, a comment or the end of the file closes it. Entries must reach the
 * caller in UTF-8, so those read before the header entry wait until it names the charset. PoReader
 * therefore needs Read first and then End, which releases entries still waiting and reports a
 * conversion failure; a syntax error stops the reading at once.
 */
#include "translation/po_file.h"

#include <functional>

#include "text/ascii.h"
#include "text/bom.h"
#include "text/hex.h"

#include "text/resource_encoding.h"

namespace talvane_cli {
namespace {

// ---- Writing ----------------------------------------------------------

// A string as a PO string's contents: the escapes that gettext reads,
// named where C names them, and octal for the other control bytes.
void WritePoString(Output& out, std::string_view text) {
  out << '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': out << "\\\\"; continue;
      case '"': out << "\\\""; continue;
      case '\t': out << "\\t"; continue;
      case '\n': out << "\\n"; continue;
      case '\r': out << "\\r"; continue;
      case '\a': out << "\\a"; continue;
      case '\b': out << "\\b"; continue;
      case '\f': out << "\\f"; continue;
      case '\v': out << "\\v"; continue;
      default: break;
    }
    // Bytes from 0x80 up are written unchanged, which keeps UTF-8 sequences whole.
    if (byte < 0x20 || byte == 0x7F) {
      // Three digits even for a small byte: ESC (0x1B) becomes \033. With fewer, a digit that
      // follows in the text would be read as part of the escape.
      const char octal[4] = {'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + ((byte >> 3) & 7)),
                             static_cast<char>('0' + (byte & 7))};
      out << std::string_view(octal, 4);
    } else {
      out << c;
    }
  }
  out << '"';
}

// A comment line's text: no line end can be in it, and a control byte
// would only confuse an editor.
void WriteCommentText(Output& out, std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    out << (byte < 0x20 && c != '\t' ? ' ' : c);
  }
}

// The whole text goes on the keyword's own line, as WritePoString turns its line ends into \n
// escapes.
void WriteKeyword(Output& out, std::string_view prefix, std::string_view keyword, std::string_view text) {
  out << prefix << keyword << ' ';
  WritePoString(out, text);
  out << '\n';
}

}  // namespace

// Writes the opening comment and the header entry. With kept_fields the old header is carried over
// field by field; without them a fresh one is made, with gettext's usual blanks for the translator
// to fill in.
void WritePoHeader(Output& out, const TranslationHeader& header) {
  out << "# " << (header.template_only ? "Texts of " : "Translation of ");
  WriteCommentText(out, header.original);
  out << (header.template_only ? ", to translate.\n" : ".\n");
  // An empty msgid without a msgctxt is what marks the header entry, here and in PoReader::Finish.
  // The fields follow as quoted strings that continue this msgstr, one on each line.
  out << "msgid \"\"\nmsgstr \"\"\n";
  // The fields' values are strings inside a string: written through
  // WritePoString, less its quotes.
  StringOutput fields;
  const auto add = [&](std::string_view name, std::string_view value) {
    StringOutput escaped;
    WritePoString(escaped, std::string(name) + ": " + std::string(value) + "\n");
    fields << escaped.text() << '\n';
  };
  if (!header.kept_fields.empty()) {
    // The translator's header, as --update found it: its fields in their
    // order, but for what this file now is.
    bool content_type = false;
    std::string_view rest = header.kept_fields;
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      const std::string_view line = rest.substr(0, end);
      // The last field may lack its line end; rest then becomes empty, which ends the loop.
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      const std::size_t colon = line.find(':');
      const std::string_view name = line.substr(0, colon);
      // A line without a colon is no field, but it is kept as it stands; only empty lines are
      // dropped.
      if (colon == std::string_view::npos) {
        if (!line.empty()) {
          StringOutput escaped;
          WritePoString(escaped, std::string(line) + "\n");
          fields << escaped.text() << '\n';
        }
      } else if (name == "Content-Type") {
        // The old charset can't be kept: the text is now written in UTF-8, and a reader converts
        // by what this field says.
        add(name, "text/plain; charset=UTF-8");
        content_type = true;
      } else if (name == "Language" && !header.language.empty()) {
        // With no language given, this case is passed over and the last one keeps the translator's
        // own value.
        add(name, header.language);
      } else if (name == "X-Generator") {
        // Replaced only where the old header had it; unlike Content-Type, it is not added when
        // absent.
        add(name, header.generator);
      } else {
        // add puts one space after the colon itself, so the value's own leading spaces go:
        // "Language:de" and "Language:  de" both become "Language: de".
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        add(name, value);
      }
    }
    if (!content_type) add("Content-Type", "text/plain; charset=UTF-8");
    out << fields.text();
    return;
  }
  add("Project-Id-Version", header.original);
  add("Report-Msgid-Bugs-To", "");
  add("PO-Revision-Date", "YEAR-MO-DA HO:MI+ZONE");
  add("Last-Translator", "FULL NAME <EMAIL@ADDRESS>");
  add("Language-Team", "LANGUAGE <LL@li.org>");
  add("Language", header.language);
  add("MIME-Version", "1.0");
  add("Content-Type", "text/plain; charset=UTF-8");
  add("Content-Transfer-Encoding", "8bit");
  add("X-Generator", header.generator);
  out << fields.text();
}

// Writes one entry in the order that the reader relies on: comments, flags and the previous msgid
// come before the first keyword, which is where ReadKeyword collects them. An obsolete unit keeps
// only its translator comments and its three strings, the latter behind "#~ ".
void WritePoUnit(Output& out, const TranslationUnit& unit) {
  // The blank line ends the entry before it.
  out << '\n';
  const std::string_view prefix = unit.obsolete ? "#~ " : "";
  for (const std::string& comment : unit.comments) {
    // An empty comment is a bare "#", without a trailing space; ReadComment takes both forms.
    out << (comment.empty() ? "#" : "# ");
    WriteCommentText(out, comment);
    out << '\n';
  }
  if (!unit.obsolete) {
    for (const std::string& note : unit.notes) {
      out << "#. ";
      WriteCommentText(out, note);
      out << '\n';
    }
    out << "#: ";
    WriteCommentText(out, unit.reference);
    out << '\n';
    // A previous source means that the translation was made for another text, so the entry is
    // marked fuzzy even if the unit itself isn't.
    const bool fuzzy = unit.fuzzy || unit.previous.has_value();
    if (fuzzy || unit.c_format) {
      // Both flags give "#, fuzzy, c-format"; with neither, there is no flag line.
      out << "#, " << (fuzzy ? "fuzzy" : "") << (fuzzy && unit.c_format ? ", " : "")
          << (unit.c_format ? "c-format" : "") << '\n';
    }
    if (unit.previous) WriteKeyword(out, "#| ", "msgid", *unit.previous);
  }
  // Written even when the context is empty: a unit with an empty source would otherwise read back
  // as the header entry.
  WriteKeyword(out, prefix, "msgctxt", unit.context);
  WriteKeyword(out, prefix, "msgid", unit.source);
  // A missing target and an empty one look the same in the file; gettext takes an empty msgstr as
  // untranslated.
  WriteKeyword(out, prefix, "msgstr", unit.target ? *unit.target : std::string());
}

namespace {

// Adapts the two functions above to TranslationWriter. It keeps no state between units, so End has
// nothing to finish, and it holds only a reference to the output, which must outlive it.
class PoWriter final : public TranslationWriter {
 public:
  explicit PoWriter(Output& out) : out_(out) {}
  void Start(const TranslationHeader& header) override { WritePoHeader(out_, header); }
  void Unit(const TranslationUnit& unit) override { WritePoUnit(out_, unit); }
  void End() override {}
  // No text has a character to report: WritePoString escapes a byte or passes it through, but
  // refuses none.
  std::optional<std::size_t> FirstUncarried(std::string_view) const override { return std::nullopt; }
  std::string_view WhyUncarried() const override { return {}; }

 private:
  Output& out_;
};

}  // namespace

std::unique_ptr<TranslationWriter> MakePoWriter(Output& out) { return std::make_unique<PoWriter>(out); }

// ---- Reading ----------------------------------------------------------

namespace {

// A place in one physical line, without its line end. peek may be called only while done is false.
struct Cursor {
  std::string_view line;
  std::size_t at = 0;
  std::uint64_t number = 0;
  std::size_t column_base = 0;  // bytes of the physical line before `line` (a "#~ " prefix, a BOM)

  bool done() const { return at >= line.size(); }
  char peek() const { return line[at]; }
  void SkipSpace() {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\f' || line[at] == '\v')) ++at;
  }
  // Counted from 1 and in bytes, not characters. After a three-byte UTF-8 byte order mark, the
  // first column is 4.
  std::uint64_t column() const { return column_base + at + 1; }
};

bool IsOctal(char c) { return c >= '0' && c <= '7'; }
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // The -1 lets callers test for a hex digit and get its value with the same function.
  return -1;
}

// Reads the quoted strings at the cursor, as gettext's lexer reads them
// (several on one line are one string, as over several lines), and
// appends their bytes.
std::optional<PoError> ReadString(Cursor& cursor, std::string* out) {
  // Success is nullopt. On an error, the bytes read so far have already been appended to out.
  cursor.SkipSpace();
  if (cursor.done() || cursor.peek() != '"') return PoError{cursor.number, cursor.column(), "expected a quoted string"};
  ++cursor.at;
  for (;;) {
    if (cursor.done()) return PoError{cursor.number, cursor.column(), "string not closed before the end of the line"};
    // A closing quote may be followed by another string on the same line: "ab" "cd" gives abcd. If
    // none follows, the cursor goes back to this quote, and the test below ends the string there.
    if (cursor.line[cursor.at] == '"') {
      const std::size_t closed = cursor.at++;
      cursor.SkipSpace();
      if (!cursor.done() && cursor.peek() == '"') {
        ++cursor.at;
        continue;
      }
      cursor.at = closed;
    }
    if (cursor.done()) return PoError{cursor.number, cursor.column(), "string not closed before the end of the line"};
    const char c = cursor.line[cursor.at];
    if (c == '"') {
      ++cursor.at;
      break;
    }
    if (c != '\\') {
      out->push_back(c);
      ++cursor.at;
      continue;
    }
    // Kept so that an error points at the backslash and not at the character after it.
    const std::uint64_t escape_column = cursor.column();
    ++cursor.at;
    if (cursor.done()) return PoError{cursor.number, escape_column, "a backslash at the end of the line"};
    const char e = cursor.line[cursor.at++];
    switch (e) {
      case 'a': out->push_back('\a'); continue;
      case 'b': out->push_back('\b'); continue;
      case 'f': out->push_back('\f'); continue;
      case 'n': out->push_back('\n'); continue;
      case 'r': out->push_back('\r'); continue;
      case 't': out->push_back('\t'); continue;
      case 'v': out->push_back('\v'); continue;
      case '\\':
      case '"': out->push_back(e); continue;
      default: break;
    }
    if (IsOctal(e)) {
      auto value = static_cast<unsigned>(e - '0');
      // At most three octal digits in all, so \1012 is \101 (65, "A") followed by the character 2.
      for (int k = 0; k < 2 && !cursor.done() && IsOctal(cursor.peek()); ++k) {
        value = value * 8 + static_cast<unsigned>(cursor.line[cursor.at++] - '0');
      }
      // Three digits can exceed a byte: \777 is 511 and is cut to 255.
      out->push_back(static_cast<char>(value & 0xFF));
      continue;
    }
    // Without a hex digit after it, \x falls through to the invalid escape below.
    if (e == 'x' && !cursor.done() && HexValue(cursor.peek()) >= 0) {
      unsigned value = 0;
      while (!cursor.done() && HexValue(cursor.peek()) >= 0) {
        // Takes as many hex digits as follow and keeps the low byte: \x141 gives 0x41, and \x41B
        // gives 0x1B, not "A" and "B".
        value = (value * 16 + static_cast<unsigned>(HexValue(cursor.line[cursor.at++]))) & 0xFF;
      }
      out->push_back(static_cast<char>(value));
      continue;
    }
    return PoError{cursor.number, escape_column, std::string("invalid escape sequence '\\") + e + "'"};
  }
  // Only white space may follow the last quote.
  cursor.SkipSpace();
  if (!cursor.done()) return PoError{cursor.number, cursor.column(), "unexpected text after the string"};
  return std::nullopt;
}

enum class Field { kNone, kContext, kId, kIdPlural, kStr };

// The entry being read, filled one keyword at a time. target points into this same object, so a
// Pending must not be copied or moved while its target is in use; Finish replaces it with a fresh
// one, whose target is null.
struct Pending {
  PoEntry entry;
  // A flag of its own, as an empty msgid is valid: the header entry has one.
  bool has_id = false;
  bool has_str = false;
  bool plural = false;
  // Where the plural forms began; Finish refuses them and reports this line.
  std::uint64_t plural_line = 0;
  Field last = Field::kNone;
  std::string* target = nullptr;  // where a continued string goes
  std::string ignored;            // msgid_plural, msgstr[1]...
};

// From "text/plain; charset=ISO-8859-2\n" this takes "ISO-8859-2": the 8 skips "charset=", and a
// line end, semicolon or space stops it. A header that names no charset counts as UTF-8.
std::string HeaderCharset(std::string_view header) {
  const std::size_t at = header.find("charset=");
  if (at == std::string_view::npos) return "UTF-8";
  std::size_t end = at + 8;
  while (end < header.size() && header[end] != '\n' && header[end] != ';' && header[end] != ' ') ++end;
  return std::string(header.substr(at + 8, end - at - 8));
}

// Reads a PO file line by line into entries, as gettext's parser does.
class PoReader {
 public:
  std::optional<PoError> Read(std::string_view file) {
    std::size_t at = 0;
    std::uint64_t number = 0;
    if (StartsWithUtf8ByteOrderMark(file)) at = kUtf8ByteOrderMark.size();
    // The test of number lets an empty file through once, so it takes the same way out as any
    // other.
    while (at < file.size() || number == 0) {
      ++number;
      std::size_t end = at;
      while (end < file.size() && file[end] != '\n' && file[end] != '\r') ++end;
      // Only the first line starts after a byte order mark, so only its columns are shifted.
      Cursor cursor{file.substr(at, end - at), 0, number, number == 1 ? at : 0};
      at = end + LineEndLength(file, end);
      if (end >= file.size() && cursor.line.empty()) break;
      if (auto error = ReadLine(cursor)) return error;
    }
    // The last entry may have no blank line after it to end it.
    return Finish();
  }

  explicit PoReader(const std::function<void(PoEntry&&)>& take) : take_(take) {}

  std::string header;  // the header entry's msgstr

  // The entries still waiting for the charset: with no header, UTF-8. Then
  // the first failure to convert, if any.
  std::optional<PoError> End() {
    // With no header entry, nothing has decided the charset yet. If a charset could not be opened,
    // encoding_ is empty too, but that error must stand and not be replaced by a second decision.
    if (!encoding_ && !converted_error_) Decide("UTF-8");
    return converted_error_;
  }

 private:
  // One physical line: a comment, a blank line, a continued string, or a
  // keyword with its string.
  std::optional<PoError> ReadLine(Cursor& cursor) {
    bool obsolete = false;
    cursor.SkipSpace();
    if (!cursor.done() && cursor.peek() == '#') {
      const std::string_view rest = cursor.line.substr(cursor.at);
      // "#~|" holds the previous text of an obsolete entry; ReadComment passes over it.
      if (!rest.starts_with("#~") || rest.starts_with("#~|")) return ReadComment(rest);
      obsolete = true;
      cursor.at += 2;
      cursor.SkipSpace();
    }
    if (cursor.done()) {
      // A bare "#~" is not a blank line and leaves the entry open.
      if (obsolete) return std::nullopt;
      if (auto error = Finish()) return error;
      // A "#, fuzzy" followed by a blank line marks nothing, while gathered comments and a
      // previous msgid stay for the next entry.
      fuzzy_flag_ = false;
      return std::nullopt;
    }
    if (cursor.peek() == '"') {
      if (pending_.target == nullptr) {
        return PoError{cursor.number, cursor.column(), "a string that continues no keyword"};
      }
      return ReadString(cursor, pending_.target);
    }
    // A quote ends the keyword too, so msgid"text" is read without a space.
    std::size_t word_end = cursor.at;
    while (word_end < cursor.line.size() && cursor.line[word_end] != ' ' && cursor.line[word_end] != '\t' &&
           cursor.line[word_end] != '"') {
      ++word_end;
    }
    const std::string_view keyword = cursor.line.substr(cursor.at, word_end - cursor.at);
    const std::uint64_t keyword_column = cursor.column();
    cursor.at = word_end;
    // Must come before ReadString: it closes the entry before, if that is complete, and points
    // target at the string to fill.
    if (auto error = ReadKeyword(keyword, cursor.number, keyword_column, obsolete)) return error;
    return ReadString(cursor, pending_.target);
  }

  // A comment ends an entry that has its msgstr; "#, fuzzy" marks the next.
  std::optional<PoError> ReadComment(std::string_view rest) {
    // Between msgid and msgstr a comment ends nothing; its text goes to the next entry, since this
    // one has already collected its own.
    if (pending_.has_str) {
      if (auto error = Finish()) return error;
    }
    if (rest.starts_with("#|")) return ReadPrevious(rest);
    if (rest == "#" || rest.starts_with("# ") || rest.starts_with("#\t")) {
      comments_.emplace_back(rest.substr(rest.size() > 1 ? 2 : 1));
      return std::nullopt;
    }
    // Other comments, such as "#." notes and "#:" references, are not kept.
    if (!rest.starts_with("#,")) return std::nullopt;
    std::string_view flags = rest.substr(2);
    while (!flags.empty()) {
      const std::size_t comma = flags.find(',');
      std::string_view flag = flags.substr(0, comma);
      while (!flag.empty() && (flag.front() == ' ' || flag.front() == '\t')) flag.remove_prefix(1);
      while (!flag.empty() && (flag.back() == ' ' || flag.back() == '\t')) flag.remove_suffix(1);
      // Other flags, c-format among them, are skipped.
      if (flag == "fuzzy") fuzzy_flag_ = true;
      if (comma == std::string_view::npos) break;
      flags.remove_prefix(comma + 1);
    }
    return std::nullopt;
  }

  // "#| msgid", and the strings that continue it: the text the next
  // entry's translation was made for. "#| msgctxt" is passed over. A
  // malformed one is only a comment, as an editor may write anything there.
  std::optional<PoError> ReadPrevious(std::string_view rest) {
    // Starts after "#|". The line number is 0 because errors found here are dropped.
    Cursor cursor{rest, 2, 0, 0};
    cursor.SkipSpace();
    std::string text;
    // The space or quote is part of the test so that msgid_plural does not match.
    if (rest.substr(cursor.at).starts_with("msgid ") || rest.substr(cursor.at).starts_with("msgid\"")) {
      cursor.at += 5;
      // ReadString returns nothing on success, hence the negation.
      if (!ReadString(cursor, &text)) previous_ = std::move(text);
      previous_open_ = previous_.has_value();
    } else if (!cursor.done() && cursor.peek() == '"') {
      // Read into a buffer of its own, so a malformed string adds no part of itself to previous_.
      if (previous_open_ && !ReadString(cursor, &text)) previous_->append(text);
    } else {
      // Closed here so that strings continuing a "#| msgctxt" are not appended to the previous
      // msgid.
      previous_open_ = false;
    }
    return std::nullopt;
  }

  // A keyword, its string still to be read into pending_.target.
  std::optional<PoError> ReadKeyword(std::string_view keyword, std::uint64_t number, std::uint64_t column,
                                     bool obsolete) {
    // Runs at an entry's first keyword, msgctxt or else msgid, and moves to it the comments, flag
    // and previous text gathered so far. The line of that keyword becomes the entry's line in
    // error messages.
    const auto start_entry = [&]() {
      pending_.entry.line = number;
      pending_.entry.obsolete = obsolete;
      pending_.entry.fuzzy = fuzzy_flag_;
      pending_.entry.comments = std::move(comments_);
      pending_.entry.previous = std::move(previous_);
      fuzzy_flag_ = false;
      comments_.clear();
      // A moved-from optional still holds a value; without the reset, the next entry would seem to
      // have a previous text.
      previous_.reset();
      previous_open_ = false;
    };
    if (keyword == "msgctxt") {
      // A msgctxt after a msgstr starts a new entry even without a blank line between them.
      if (pending_.has_str || pending_.has_id) {
        if (!pending_.has_str) return PoError{number, column, "msgctxt where msgstr was expected"};
        if (auto error = Finish()) return error;
      }
      if (pending_.entry.context) return PoError{number, column, "a second msgctxt"};
      start_entry();
      // Set before its string is read, so that an empty context differs from none.
      pending_.entry.context.emplace();
      pending_.target = &*pending_.entry.context;
    } else if (keyword == "msgid") {
      if (pending_.has_str) {
        if (auto error = Finish()) return error;
      } else if (pending_.has_id) {
        return PoError{number, column, "msgid where msgstr was expected"};
      }
      // After a msgctxt the entry has already started; starting it again would overwrite its
      // comments and fuzzy mark with the emptied ones.
      if (!pending_.entry.context) start_entry();
      pending_.has_id = true;
      pending_.target = &pending_.entry.msgid;
    } else if (keyword == "msgid_plural") {
      if (!pending_.has_id || pending_.has_str) return PoError{number, column, "msgid_plural without msgid"};
      pending_.plural = true;
      pending_.plural_line = number;
      pending_.ignored.clear();
      pending_.target = &pending_.ignored;
    } else if (keyword == "msgstr" || keyword.starts_with("msgstr[")) {
      return ReadMsgstr(keyword, number, column);
    } else {
      return PoError{number, column,
                     "syntax error: expected a keyword (msgctxt, msgid, msgstr), a string or a comment"};
    }
    return std::nullopt;
  }

  std::optional<PoError> ReadMsgstr(std::string_view keyword, std::uint64_t number, std::uint64_t column) {
    if (!pending_.has_id) return PoError{number, column, "msgstr without msgid"};
    // msgstr[0] and the like are read only for their syntax. Several may follow one another, and
    // Finish then refuses the entry.
    if (keyword != "msgstr") {
      if (!pending_.plural) {
        pending_.plural = true;
        pending_.plural_line = number;
      }
      pending_.ignored.clear();
      pending_.target = &pending_.ignored;
    } else {
      if (pending_.has_str) return PoError{number, column, "a second msgstr"};
      pending_.entry.msgstr_line = number;
      pending_.target = &pending_.entry.msgstr;
    }
    // Set as soon as the keyword is seen. From here on, a comment, a msgctxt or a msgid closes the
    // entry.
    pending_.has_str = true;
    return std::nullopt;
  }

  // Ends the pending entry, if there is one: the header entry gives the
  // charset, any other is kept.
  std::optional<PoError> Finish() {
    // Blank lines and comments alone leave nothing pending.
    if (!pending_.has_id && !pending_.entry.context) return std::nullopt;
    if (!pending_.has_str) return PoError{pending_.entry.line, 1, "an entry without msgstr"};
    if (pending_.plural) {
      return PoError{pending_.plural_line, 1,
                     "plural forms (msgid_plural, msgstr[N]) are not supported: a resource entry has one text"};
    }
    // Only the first such entry is the header; a later one is handled as an ordinary entry. It
    // need not be the first in the file, as entries before it wait.
    if (!pending_.entry.context && pending_.entry.msgid.empty() && !pending_.entry.obsolete && !header_seen_) {
      header_seen_ = true;  // the header entry
      header = pending_.entry.msgstr;
      // Works on the raw bytes, since the charset must be known before anything can be converted.
      // It also sends out the waiting entries, so the file's order is kept.
      Decide(HeaderCharset(pending_.entry.msgstr));
      // In UTF-8 as the units are; a header the charset does not hold is
      // read as none.
      std::string utf8;
      if (encoding_ && !encoding_->Decode(header, &utf8)) {
        header = std::move(utf8);
      } else {
        header.clear();
      }
    } else if (encoding_) {
      Give(std::move(pending_.entry));
    } else if (!converted_error_) {
      // Without a header entry, every entry collects here until End.
      waiting_.push_back(std::move(pending_.entry));
    }
    // Clears target as well, so a string that follows without a keyword is an error.
    pending_ = Pending();
    return std::nullopt;
  }

  // The charset is known: the entries read before it go out.
  void Decide(std::string name) {
    const std::string upper = ToAsciiUpper(name);
    if (upper == "CHARSET" || upper == "ASCII" || upper == "US-ASCII") name = "UTF-8";  // the template's placeholder
    encoding_ = ResourceEncoding::Open(name);
    // From here on, either encoding_ or converted_error_ is set. Give tests the error first and so
    // does not use an empty encoding_.
    if (!encoding_) {
      converted_error_ = PoError{1, 1, "the header names the charset '" + name + "', which this system cannot convert"};
    }
    for (PoEntry& entry : waiting_) Give(std::move(entry));
    // A new vector, as clear would keep the old one's memory for the rest of the reading.
    waiting_ = std::vector<PoEntry>();
  }

  // Its strings in UTF-8, checked as they are or converted from the
  // charset the header names, to the caller; after the first that fails,
  // none (the rest of the file is still read for its syntax).
  void Give(PoEntry&& entry) {
    if (converted_error_) return;
    // Pointers to the entry's own strings, so that each is converted in place; null stands for an
    // optional string that is absent.
    std::vector<std::string*> texts{entry.context ? &*entry.context : nullptr, &entry.msgid, &entry.msgstr,
                                    entry.previous ? &*entry.previous : nullptr};
    for (std::string& comment : entry.comments) texts.push_back(&comment);
    for (std::string* text : texts) {
      if (text == nullptr) continue;
      std::string utf8;
      if (const auto bad = encoding_->Decode(*text, &utf8)) {
        // Only the msgstr has a line of its own; for the other strings and the comments, the
        // entry's first line must do.
        const std::uint64_t line = text == &entry.msgstr ? entry.msgstr_line : entry.line;
        converted_error_ =
            PoError{line, 1,
                    "byte " + HexByte(static_cast<unsigned char>((*text)[*bad])) + " is not a character in " +
                        encoding_->name() + ", the charset the header names"};
        return;
      }
      *text = std::move(utf8);
    }
    take_(std::move(entry));
  }

  // Only a reference: the caller's function must outlive the reader.
  const std::function<void(PoEntry&&)>& take_;
  std::vector<PoEntry> waiting_;  // read before the charset is known
  bool header_seen_ = false;
  std::optional<ResourceEncoding> encoding_;
  // Held back until End, so a syntax error later in the file is reported in its place.
  std::optional<PoError> converted_error_;
  bool fuzzy_flag_ = false;
  std::vector<std::string> comments_;    // for the next entry
  std::optional<std::string> previous_;  // the same
  bool previous_open_ = false;           // a "#|" string continues previous_
  Pending pending_;
};

}  // namespace

std::optional<PoError> ReadPo(std::string_view file, const std::function<void(PoEntry&&)>& take) {
  std::string header;
  return ReadPo(file, take, &header);
}

// On a syntax error, *header is left as it was; on a conversion error it is still set. Entries
// passed to take before either error are not taken back.
std::optional<PoError> ReadPo(std::string_view file, const std::function<void(PoEntry&&)>& take, std::string* header) {
  PoReader reader(take);
  if (auto error = reader.Read(file)) return error;
  auto error = reader.End();
  *header = std::move(reader.header);
  return error;
}

std::string PoHeaderField(std::string_view header, std::string_view name) {
  for (std::size_t at = 0; at < header.size();) {
    std::size_t end = header.find('\n', at);
    if (end == std::string_view::npos) end = header.size();
    std::string_view line = header.substr(at, end - at);
    at = end + 1;
    // The colon must follow the name directly, so "Language" does not match "Language-Team:
    // German". The size test comes first to keep the index inside the line.
    if (line.size() <= name.size() || !line.starts_with(name) || line[name.size()] != ':') continue;
    line.remove_prefix(name.size() + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    return std::string(line);
  }
  // An absent field and an empty one give the same result.
  return "";
}

// Collects into a local list, so *entries changes only when the whole file was read without an
// error.
std::optional<PoError> ReadPo(std::string_view file, std::vector<PoEntry>* entries) {
  std::vector<PoEntry> read;
  if (auto error = ReadPo(file, [&](PoEntry&& entry) { read.push_back(std::move(entry)); })) return error;
  *entries = std::move(read);
  return std::nullopt;
}

}  // namespace talvane_cli
